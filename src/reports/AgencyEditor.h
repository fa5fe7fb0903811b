#pragma once

#include "platform/RecordEditor.h"

class QWidget;

namespace lodrin {

class Database;

// The editor of the agency's own data, the one row of `tulajdonos` that
// every report prints in its header (the first in `tulajdonos` order; made
// when the table has none).
class Tfrm_Tulajdonos : public RecordEditor
{
    Q_OBJECT
public:
    Tfrm_Tulajdonos(Table &table, QWidget *parent);

protected:
    bool validate() override;
};

// Shows the editor modally; true when the data was stored.
bool TulajdonosSzerkeszt(Database &db, QWidget *parent = nullptr);

} // namespace lodrin
