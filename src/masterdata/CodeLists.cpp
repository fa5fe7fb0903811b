/*
 * Runs several small code lists through one shared list window. A constant Member holds what
 * differs between them, describe() turns it into a ListDescription, and the entry functions hand
 * that to ListWindow::runForKey and return its result.
 */
#include "masterdata/CodeLists.h"

#include "masterdata/CodeListEditor.h"
#include "platform/ListWindow.h"

namespace lodrin {
namespace {

// One member of the code-list family.
struct Member
{
    QString name;          // the window's name; the editor adds "_Szerkeszt"
    QString caption;
    QString table;         // the key field bears the table's name
    QString nameField;
    QString title;         // grid column title and editor label
    QString editorCaption;
    bool numbered;         // the program gives the key (MAX+1) before the editor opens
};

// Derives the whole window from one member. The name field is at once the only column, the sort
// order and the search field, and the table's name doubles as the key field: for tipus the key is
// tipus and the name tipus_nev.
ListDescription describe(const Member &m)
{
    ListDescription d;
    d.objectName = m.name;
    d.caption = m.caption;
    d.table = m.table;
    d.orderFields = {m.nameField};
    d.columns = {{m.nameField, m.title}};
    d.keyField = m.table;
    d.nameField = m.nameField;
    d.findField = m.nameField;
    if (m.numbered)
        d.numberedKey = NumberedColumn{m.table, m.table, QStringLiteral("azonosítót"), QStringLiteral("az új sor")};
    // The member is captured by value, so the factory does not depend on how long the reference
    // passed in lives. The editor's object name is composed here, for example
    // frm_TorzsTipus_Szerkeszt.
    d.editor = [m](ListWindow &list) -> RecordEditor * {
        auto *editor = new CodeListEditor(list.table(), m.editorCaption, m.title, m.nameField, &list);
        editor->setObjectName(m.name + QStringLiteral("_Szerkeszt"));
        return editor;
    };
    return d;
}

// Built on the first call and kept until the program ends, so the reference returned stays valid.
// This is the one member with `numbered` set.
const Member &tipus()
{
    static const Member m{QStringLiteral("frm_TorzsTipus"), QStringLiteral("Szálláshely típusok"),
                          QStringLiteral("tipus"), QStringLiteral("tipus_nev"), QStringLiteral("típus"),
                          QStringLiteral("Szálláshely típus"), true};
    return m;
}

const Member &terulet()
{
    static const Member m{QStringLiteral("frm_TorzsTerulet"), QStringLiteral("Területek"),
                          QStringLiteral("terulet"), QStringLiteral("terulet_nev"), QStringLiteral("terület"),
                          QStringLiteral("Terület"), false};
    return m;
}

// The table is fizmod, so the key field is fizmod too, although the window is named Fiztip.
const Member &fiztip()
{
    static const Member m{QStringLiteral("frm_TorzsFiztip"), QStringLiteral("Fizetési típusok"),
                          QStringLiteral("fizmod"), QStringLiteral("fizmod_nev"), QStringLiteral("fizetési mód"),
                          QStringLiteral("Fizetési módok"), false};
    return m;
}

} // namespace

int TorzsTipusNyit(Database &db, int initialKey, bool choose, QWidget *parent)
{
    return ListWindow::runForKey(db, describe(tipus()), initialKey, choose, nullptr, parent);
}

// Differs from TorzsTipusNyit only in passing the address of `name`, where that one passes null
// because its caller wants no name back.
int TorzsTipusNyitNev(Database &db, int initialKey, bool choose, QString &name, QWidget *parent)
{
    return ListWindow::runForKey(db, describe(tipus()), initialKey, choose, &name, parent);
}

int TorzsTeruletNyit(Database &db, int initialKey, bool choose, QWidget *parent)
{
    return ListWindow::runForKey(db, describe(terulet()), initialKey, choose, nullptr, parent);
}

int TorzsTeruletNyitNev(Database &db, int initialKey, bool choose, QString &name, QWidget *parent)
{
    return ListWindow::runForKey(db, describe(terulet()), initialKey, choose, &name, parent);
}

int TorzsFiztipNyit(Database &db, int initialKey, bool choose, QWidget *parent)
{
    return ListWindow::runForKey(db, describe(fiztip()), initialKey, choose, nullptr, parent);
}

} // namespace lodrin
