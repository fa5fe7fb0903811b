/*
 * Describes the user list as data, its table, single column, captions and editor, and hands that
 * description to the general list window, which does the rest.
 */
#include "users/UserAdmin.h"

#include "platform/ListWindow.h"
#include "users/UserEditor.h"

namespace lodrin {
namespace {

ListDescription describe()
{
    ListDescription d;
    d.objectName = QStringLiteral("frm_Felhasznalo");
    d.caption = QStringLiteral("Felhasználók adatai");
    d.table = QStringLiteral("felhasznalo"); // key order: by user name
    d.columns = {{QStringLiteral("felhasznalo"), QStringLiteral("Felhasználó")}};
    d.keyField = QStringLiteral("felhasznalo");
    d.nameField = QStringLiteral("felhasznalo");
    d.size = QSize(300, 360);
    d.captionNew = QStringLiteral("Új Felhasználó");
    d.captionDelete = QStringLiteral("Töröl");
    d.enterInGridEdits = true;
    // The editor works on the list's own table, so it edits the row the list stands on, and it has
    // the list as its parent.
    d.editor = [](ListWindow &list) -> RecordEditor * { return new Tfrm_FelhasznaloSzerkeszt(list.table(), &list); };
    return d;
}

} // namespace

void FelhasznaloNyit(Database &db, QWidget *parent)
{
    ListWindow::run(db, describe(), false, {}, {}, parent);
}

} // namespace lodrin
