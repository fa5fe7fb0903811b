/*
 * Edits the agency's single row in a modal form. TulajdonosSzerkeszt opens the table, puts its
 * first row or a new one into editing, and only then builds the form, whose edits are bound to
 * that row. Validation reads the table, not the widgets. Whatever was not stored is cancelled
 * before the table is closed.
 */
#include "reports/AgencyEditor.h"

#include "platform/DataBinder.h"
#include "platform/Dialogs.h"
#include "datastore/Seged.h"
#include "datastore/Table.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

namespace lodrin {

Tfrm_Tulajdonos::Tfrm_Tulajdonos(Table &table, QWidget *parent)
    : RecordEditor(table, QStringLiteral("Az iroda adatai"), parent)
{
    setObjectName(QStringLiteral("frm_Tulajdonos"));
    auto *grid = new QGridLayout;
    body()->addLayout(grid);
    const int charWidth = fontMetrics().averageCharWidth();
    const struct { const char *field, *label; int chars; } edits[] = {
        {"tulajdonos", "iroda neve", 50}, {"irsz", "irányítószám", 7}, {"varos", "város", 25},
        {"cim", "cím", 50},               {"telefon", "telefon", 25},  {"mobil", "mobil", 25},
        {"fax", "fax", 25},               {"adoszam", "adószám", 13},  {"bankszamlaszam", "bankszámlaszám", 28},
    };
    int row = 0;
    for (const auto &e : edits) {
        // One name serves as column, object name and binding, so it must match the table's column.
        const QString field = QString::fromLatin1(e.field);
        auto *edit = new QLineEdit(this);
        edit->setObjectName(field);
        // With an average character of 6 pixels, the 50 characters of the name give 50 × 6 + 12 =
        // 312 pixels.
        edit->setFixedWidth(e.chars * charWidth + 12);
        auto *caption = new QLabel(QString::fromUtf8(e.label), this);
        caption->setBuddy(edit);
        grid->addWidget(caption, row, 0);
        grid->addWidget(edit, row, 1, Qt::AlignLeft);
        binder()->bind(edit, field);
        if (row == 0)
            setInitialFocus(edit);
        ++row;
    }
    body()->addSpacing(8);
}

// NULL, empty and all-blank names are refused alike, and the form is told so by false.
bool Tfrm_Tulajdonos::validate()
{
    // The name is the table's key, and what heads every printout.
    if (!NullStr(table().value(QStringLiteral("tulajdonos"))).trimmed().isEmpty())
        return true;
    HibaUzenet(QStringLiteral("Az iroda nevét meg kell adni."), this);
    return false;
}

bool TulajdonosSzerkeszt(Database &db, QWidget *parent)
{
    Table table(db, QStringLiteral("tulajdonos"));
    table.setOrderFields({QStringLiteral("tulajdonos")});
    if (!table.open()) {
        HibaUzenet(table.lastError(), parent);
        return false;
    }
    table.first();
    if (!(table.isEmpty() ? table.insert() : table.edit())) {
        HibaUzenet(table.lastError(), parent);
        return false;
    }
    Tfrm_Tulajdonos editor(table, parent);
    const bool stored = editor.exec() == QDialog::Accepted;
    // Closing the form without storing can leave the insert or edit begun above still pending.
    if (!stored && table.isEditing())
        table.cancel();
    table.close();
    return stored;
}

} // namespace lodrin
