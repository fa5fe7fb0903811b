/*
 * Describes the bookers list for the shared list window and runs it. The description names the
 * table, its columns and its key, and carries a factory for the editor; the entry function adds
 * the caller's actions and returns what runForKey gives.
 */
#include "masterdata/BookersRegister.h"

#include "masterdata/BookerEditor.h"
#include "platform/ListWindow.h"

namespace lodrin {
namespace {

ListDescription describe()
{
    ListDescription d;
    d.objectName = QStringLiteral("frm_TorzsFoglalo");
    d.caption = QStringLiteral("Szállás keresők");
    d.table = QStringLiteral("foglalo");
    d.orderFields = {QStringLiteral("foglalo")};
    d.columns = {{QStringLiteral("foglalo_nev"), QStringLiteral("név")},
                 {QStringLiteral("cim_irsz"), QStringLiteral("irsz.")},
                 {QStringLiteral("cim_varos"), QStringLiteral("város")},
                 {QStringLiteral("cim_cim"), QStringLiteral("cím")},
                 {QStringLiteral("mobil"), QStringLiteral("mobil")},
                 {QStringLiteral("telefon"), QStringLiteral("telefon")},
                 {QStringLiteral("emil"), QStringLiteral("e-mail")}};
    d.columnChars = {22, 6, 14, 22, 14, 14};
    d.keyField = QStringLiteral("foglalo");
    d.nameField = QStringLiteral("foglalo_nev");
    d.findField = QStringLiteral("foglalo_nev");
    d.size = QSize(860, 460);
    // The editor works on the list's own table instead of opening a second one, and has the list
    // window as its parent.
    d.editor = [](ListWindow &list) -> RecordEditor * { return new Tfrm_TorzsFoglalo_Szerkeszt(list.table(), &list); };
    return d;
}

} // namespace

int TorzsFoglaloNyit(Database &db, int initialKey, bool choose, QWidget *parent, QList<ListDescription::Action> actions)
{
    // describe() builds a new description on each call, so the actions added here affect this
    // opening only.
    ListDescription description = describe();
    description.actions = std::move(actions);
    return ListWindow::runForKey(db, description, initialKey, choose, nullptr, parent);
}

} // namespace lodrin
