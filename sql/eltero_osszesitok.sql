-- Szálláshelyek, amelyeknek tárolt összesítője (össz. díj, össz. jutalék) eltér
-- a foglalásaik összegétől.
SELECT u.sorszam, u.ugyfel_nev, u.ossz_dij, COALESCE(SUM(f.ossz_dij), 0) AS foglalasok_dija,
       u.ossz_jut, COALESCE(SUM(f.ossz_jut), 0) AS foglalasok_jutaleka
FROM ugyfel u LEFT JOIN foglalas f ON f.ugyfel = u.ugyfel
GROUP BY u.ugyfel
HAVING ABS(COALESCE(u.ossz_dij, 0) - COALESCE(SUM(f.ossz_dij), 0)) > 0.005
    OR ABS(COALESCE(u.ossz_jut, 0) - COALESCE(SUM(f.ossz_jut), 0)) > 0.005
ORDER BY u.sorszam
