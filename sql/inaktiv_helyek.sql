-- Inaktív szálláshelyek a kapcsolattartójukkal és az utolsó foglalásuk napjával.
SELECT u.sorszam, u.ugyfel_nev, u.kapcsolat, u.kapcs_telefon, u.kapcs_emil, MAX(f.dat_tol) AS utolso_erkezes
FROM ugyfel u LEFT JOIN foglalas f ON f.ugyfel = u.ugyfel
WHERE u.aktiv = 'N'
GROUP BY u.ugyfel
ORDER BY u.ugyfel_nev
