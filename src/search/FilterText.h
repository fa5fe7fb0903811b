#pragma once

#include <QString>

namespace lodrin::search {

// The register's filter text for the ticked conditions of the filter window:
// "(terulet=K)", "(tipus=K)" and "(aktiv='I')" in this order, joined by
// " and "; empty when nothing is ticked. The keys are written in decimal as
// they are, 0 included (nothing chosen).
QString szuroSzoveg(bool terulet, int teruletKulcs, bool tipus, int tipusKulcs, bool csakAktiv);

} // namespace lodrin::search
