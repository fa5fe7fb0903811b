/*
 * Lists the stored label layouts, lets the user edit or choose one, and hands the choice back as a
 * LabelLayout. The list window is driven by a description and two callbacks, one to place the
 * cursor and one to read the accepted row. Both that reading and the editor's validation turn a
 * table row into a layout through the same function, so what is checked is what will be printed
 * with.
 */
#include "reports/LabelLayouts.h"

#include "platform/DataBinder.h"
#include "platform/Dialogs.h"
#include "platform/ListWindow.h"
#include "datastore/Seged.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

namespace lodrin {
namespace {

// The values are matched to the struct by position: name, top margin, side margin, height,
// columns. A NULL number becomes 0, which labelLayoutProblem accepts for a margin but refuses for
// the height or the column count.
LabelLayout layoutOf(const Table &table)
{
    return LabelLayout{NullStr(table.value(QStringLiteral("cimke"))), NullFloat(table.value(QStringLiteral("felsomargo"))),
                       NullFloat(table.value(QStringLiteral("szelsomargo"))),
                       NullFloat(table.value(QStringLiteral("cimkemagas"))), NullInt(table.value(QStringLiteral("oszlop")))};
}

ListDescription describeLabelLayouts()
{
    ListDescription d;
    d.objectName = QStringLiteral("frm_TorzsCimke");
    d.caption = QStringLiteral("Címkék");
    d.table = QStringLiteral("cimke");
    d.orderFields = {QStringLiteral("cimke")};
    d.columns = {{QStringLiteral("cimke"), QStringLiteral("címke")},
                 {QStringLiteral("felsomargo"), QStringLiteral("felső")},
                 {QStringLiteral("szelsomargo"), QStringLiteral("szélső")},
                 {QStringLiteral("cimkemagas"), QStringLiteral("magas")},
                 {QStringLiteral("oszlop"), QStringLiteral("oszlop")}};
    d.columnChars = {20, 8, 8, 8};
    d.keyField = QStringLiteral("cimke");
    d.nameField = QStringLiteral("cimke");
    d.size = QSize(460, 400);
    // The editor works on the list's own table, so it edits the row the list stands on, and the
    // list is its parent.
    d.editor = [](ListWindow &list) -> RecordEditor * { return new Tfrm_TorzsCimke_Szerkeszt(list.table(), &list); };
    return d;
}

} // namespace

bool TorzsCimkeNyit(Database &db, const QString &initialName, bool choose, LabelLayout &layout, QWidget *parent)
{
    const bool accepted = ListWindow::run(
        db, describeLabelLayouts(), choose,
        [&](Table &table) {
            if (initialName.isEmpty())
                return;
            // Only a search that failed is reported; the list opens in either case.
            if (const Located found = table.locate(QStringLiteral("cimke"), initialName, Table::CaseInsensitive);
                found.isFailed())
                HibaUzenet(found.error(), parent);
        },
        [&layout](Table &table) { layout = layoutOf(table); }, parent);
    // CimkeValasztNyomtat recognises a refused choice by this empty name; the other values stay as
    // the caller had them.
    if (!accepted)
        layout.name.clear();
    return accepted;
}

Tfrm_TorzsCimke_Szerkeszt::Tfrm_TorzsCimke_Szerkeszt(Table &table, QWidget *parent)
    : RecordEditor(table, QStringLiteral("Címke szerkesztés"), parent)
{
    setObjectName(QStringLiteral("frm_TorzsCimke_Szerkeszt"));
    auto *grid = new QGridLayout;
    body()->addLayout(grid);
    const int charWidth = fontMetrics().averageCharWidth();
    // Each field takes two grid rows, caption above edit, so the rows here go in steps of two: the
    // top margin has its caption in row 2 and its edit in row 3. The name spans both columns.
    const struct { const char *field, *label; int row, column, span, chars; } edits[] = {
        {"cimke", "címke", 0, 0, 2, 30},
        {"felsomargo", "felső margó", 2, 0, 1, 10},
        {"szelsomargo", "szélső margó", 2, 1, 1, 10},
        {"cimkemagas", "címke magasság", 4, 0, 1, 10},
        {"oszlop", "oszlopok száma", 4, 1, 1, 10},
    };
    for (const auto &e : edits) {
        const QString field = QString::fromLatin1(e.field);
        auto *edit = new QLineEdit(this);
        edit->setObjectName(field);
        edit->setMinimumWidth(e.chars * charWidth + 12);
        auto *caption = new QLabel(QString::fromUtf8(e.label), this);
        caption->setBuddy(edit);
        if (field == QLatin1String("cimke")) {
            QFont bold = caption->font();
            bold.setBold(true);
            caption->setFont(bold);
            setInitialFocus(edit);
        }
        grid->addWidget(caption, e.row, e.column, 1, e.span);
        grid->addWidget(edit, e.row + 1, e.column, 1, e.span);
        binder()->bind(edit, field);
    }
    body()->addSpacing(8);
}

bool Tfrm_TorzsCimke_Szerkeszt::validate()
{
    // Uses the same check as CimkeNyomtat, so a layout refused there cannot be stored from here.
    const QString problem = labelLayoutProblem(layoutOf(table()));
    if (problem.isEmpty())
        return true;
    HibaUzenet(QStringLiteral("Ezzel a címke elrendezéssel nem lehet nyomtatni: %1").arg(problem), this);
    return false;
}

} // namespace lodrin
