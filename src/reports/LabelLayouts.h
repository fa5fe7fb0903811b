#pragma once

#include "reports/Labels.h"
#include "platform/RecordEditor.h"

class QWidget;

namespace lodrin {

class Database;

// The label layout list `Tfrm_TorzsCimke` (the code-list pattern without a
// find box), starting on the layout whose name equals `initialName` ignoring
// case (else the first in name order). When a layout is accepted in
// choose-one mode, `layout` takes its values (NULL as empty or 0); otherwise
// only `layout.name` is emptied. True when a layout was accepted.
bool TorzsCimkeNyit(Database &db, const QString &initialName, bool choose, LabelLayout &layout,
                    QWidget *parent = nullptr);

// The layout editor: refuses a layout that cannot make a label sheet.
class Tfrm_TorzsCimke_Szerkeszt : public RecordEditor
{
    Q_OBJECT
public:
    Tfrm_TorzsCimke_Szerkeszt(Table &table, QWidget *parent);

protected:
    bool validate() override;
};

} // namespace lodrin
