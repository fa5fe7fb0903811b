-- Szálláshelyenként a foglalások díja és jutaléka egy időszakban (az érkezés napja szerint).
-- Az időszak két határát a két dátum átírásával lehet megadni (ÉÉÉÉ-HH-NN).
SELECT u.sorszam, u.ugyfel_nev, COUNT(f.foglalas) AS foglalasok,
       SUM(f.ossz_dij) AS dij, SUM(f.ossz_jut) AS jutalek
FROM ugyfel u JOIN foglalas f ON f.ugyfel = u.ugyfel
WHERE f.dat_tol BETWEEN '2026-01-01' AND '2026-12-31'
GROUP BY u.ugyfel
ORDER BY jutalek DESC
