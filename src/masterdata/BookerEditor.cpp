/*
 * Builds a two-page editor for one row of the table it is given, binding each edit to the field
 * whose name it bears. The constructor fills the first page from a list of field definitions and
 * the second with the note. After that an event filter on the postcode edit does the only active
 * work: it commits the typed postcode and starts the city lookup.
 */
#include "masterdata/BookerEditor.h"

#include "datastore/Beall.h"
#include "platform/DataBinder.h"
#include "datastore/PostcodeLookup.h"
#include "datastore/Table.h"

#include <QFocusEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QVBoxLayout>

namespace lodrin {
namespace {

struct EditDef
{
    const char *field;
    const char *label;
    int chars; // visible width
};

// The order here is the order of the rows on the page, and the first entry gets the initial focus.
// Labels are read as UTF-8 because of their accented letters.
const EditDef kEdits[] = {
    {"foglalo_nev", "név", 40}, {"cim_irsz", "irsz.", 7},  {"cim_varos", "város", 25}, {"cim_cim", "cím", 40},
    {"mobil", "mobil", 20},     {"telefon", "telefon", 20}, {"emil", "e-mail", 40},
};

} // namespace

Tfrm_TorzsFoglalo_Szerkeszt::Tfrm_TorzsFoglalo_Szerkeszt(Table &table, QWidget *parent)
    : RecordEditor(table, QStringLiteral("Szállás kereső"), parent)
{
    setObjectName(QStringLiteral("frm_TorzsFoglalo_Szerkeszt"));
    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("pages"));
    body()->addWidget(m_pages);

    auto *general = new QWidget(m_pages);
    general->setObjectName(QStringLiteral("tabAltalanos"));
    auto *grid = new QGridLayout(general);
    const int charWidth = fontMetrics().averageCharWidth();
    QLineEdit *first = nullptr;
    int row = 0;
    for (const EditDef &def : kEdits) {
        const QString field = QString::fromLatin1(def.field);
        auto *edit = new QLineEdit(general);
        edit->setObjectName(field);
        // At an average of 7 pixels a character the postcode edit becomes 7 * 7 + 12 = 61 pixels
        // wide.
        edit->setFixedWidth(def.chars * charWidth + 12);
        auto *label = new QLabel(QString::fromUtf8(def.label), general);
        label->setBuddy(edit);
        grid->addWidget(label, row, 0);
        grid->addWidget(edit, row, 1, Qt::AlignLeft);
        ++row;
        binder()->bind(edit, field);
        if (field == QLatin1String("cim_irsz")) {
            m_postcode = edit;
            edit->installEventFilter(this);
        }
        if (!first)
            first = edit;
    }
    // The empty row below the last edit takes the spare height, so the edits stay together at the
    // top.
    grid->setRowStretch(row, 1);
    m_pages->addTab(general, QStringLiteral("Általános adatok"));

    auto *notePage = new QWidget(m_pages);
    notePage->setObjectName(QStringLiteral("tabMegjegyzes"));
    auto *noteLayout = new QVBoxLayout(notePage);
    auto *memo = new QPlainTextEdit(notePage);
    memo->setObjectName(QStringLiteral("megjegyzes"));
    memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    noteLayout->addWidget(memo);
    binder()->bind(memo, QStringLiteral("megjegyzes"));
    m_pages->addTab(notePage, QStringLiteral("Megjegyzés"));

    setInitialFocus(first);
}

void Tfrm_TorzsFoglalo_Szerkeszt::showEvent(QShowEvent *event)
{
    // Every showing starts on the first page, where the edit with the initial focus lies,
    // whichever page was open before.
    m_pages->setCurrentIndex(0);
    RecordEditor::showEvent(event);
}

bool Tfrm_TorzsFoglalo_Szerkeszt::eventFilter(QObject *watched, QEvent *event)
{
    // The order of the tests matters: commit() runs only while the table is being edited, and the
    // lookup only after it returned true, so a postcode that was not committed leaves the city
    // alone.
    if (watched == m_postcode && event->type() == QEvent::FocusOut) {
        // Switching to another window or opening a menu leaves the edit in place.
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        // The postcode typed goes into the row first, then its city is looked up.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason && table().isEditing()
            && binder()->commit(m_postcode))
            fillCityFromPostcode(table(), QStringLiteral("cim_irsz"), QStringLiteral("cim_varos"), Beall().AlapVaros);
    }
    return RecordEditor::eventFilter(watched, event);
}

} // namespace lodrin
