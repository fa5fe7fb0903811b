-- Megrendelők a foglalásaik számával és összegével, a legtöbbet foglalók elöl.
SELECT m.foglalo_nev, m.cim_varos, m.telefon, m.emil,
       COUNT(f.foglalas) AS foglalasok, SUM(f.ossz_dij) AS dij
FROM foglalo m LEFT JOIN foglalas f ON f.foglalo = m.foglalo
GROUP BY m.foglalo
ORDER BY foglalasok DESC, m.foglalo_nev
