/*
 * Builds the edit dialog of one place and carries values between its controls and the current row
 * of the places table. Each bound control is tied by field name to a DataBinder and bears that
 * name as its object name, by which the code finds it again. Typed text reaches the row when its
 * edit loses the focus, when OK is pressed or before a copy button does its work. The copy buttons
 * and the postcode lookup change the row, not the controls, and the binder shows the result when
 * the table signals it. The table must be editing, since the binder writes nothing otherwise.
 */
#include "places/PlaceEditor.h"

#include "datastore/Beall.h"
#include "platform/DataBinder.h"
#include "platform/EditorBehaviour.h"
#include "platform/Icons.h"
#include "platform/Look.h"
#include "datastore/PostcodeLookup.h"
#include "datastore/Table.h"
#include "platform/WindowPlacement.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace lodrin {

// The two name lists and the binder are children of the dialog and go with it; the places table is
// only referenced and must outlive it. The lists are opened before the general page is built,
// because bindLookup fills each combo box from its list at once.
Tfrm_Szerkeszt::Tfrm_Szerkeszt(Table &places, QWidget *parent)
    : QDialog(parent), m_places(places), m_types(new Table(places.database(), QStringLiteral("tipus"), this)),
      m_areas(new Table(places.database(), QStringLiteral("terulet"), this)), m_binder(new DataBinder(&places, this))
{
    setObjectName(QStringLiteral("frm_Szerkeszt"));
    setWindowTitle(QStringLiteral("Szerkesztés"));
    placeOnFirstShow(this, Placement::CentredOverOwner);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    // The combo boxes list the names in key order.
    m_types->open();
    m_areas->open();

    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("pages"));
    // This page must stay the first tab: showEvent selects index 0 and then focuses the name edit
    // on it.
    m_pages->addTab(buildGeneralPage(), QStringLiteral("Általános adatok"));
    // Field names are plain ASCII, but the titles hold accented letters and so are read as UTF-8.
    for (const auto &[field, title] : {std::pair{"megjegyzes", "Megjegyzés"}, std::pair{"szolgaltatas", "Szolgáltatás"}}) {
        auto *memo = new QPlainTextEdit(this);
        memo->setObjectName(QString::fromLatin1(field));
        memo->setFont(look::fixedPitchFont());
        memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        m_binder->bind(memo, QString::fromLatin1(field));
        m_pages->addTab(memo, QString::fromUtf8(title));
    }

    QPushButton *ok = nullptr;
    QPushButton *cancel = nullptr;
    look::layOutEditor(this, m_pages, &ok, &cancel);
    // A refused value keeps the window open; the binder has reported it and returns the focus to
    // the edit concerned.
    connect(ok, &QPushButton::clicked, this, [this] {
        if (commitEdits())
            accept();
    });
    // Cancel commits nothing, but values written as the focus left their edits are already in the
    // row, so the caller has to discard the row to undo them.
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    EditorBehaviour::install(this);
}

Tfrm_Szerkeszt::~Tfrm_Szerkeszt() = default;

// Makes the six groups and binds their controls, then adds the copy buttons, the postcode filter,
// the layout and the tab order, in that order. The later steps search the groups by object name or
// creation order, so they need the controls to be there.
QWidget *Tfrm_Szerkeszt::buildGeneralPage()
{
    auto *page = new QWidget(this);
    auto *grid = new QGridLayout(page);

    struct Row
    {
        const char *label;
        const char *field;
    };
    // One group: a caption, then label/edit rows in tab order.
    auto group = [this](const QString &title, std::initializer_list<Row> rows) {
        // The box has no parent yet; the page's grid adopts it further down. The edits are its
        // children from the start, so findChild on the box works before that.
        auto *box = new QGroupBox(title);
        auto *form = new QGridLayout(box);
        form->setVerticalSpacing(3);
        int r = 0;
        for (const Row &row : rows) {
            auto *edit = new QLineEdit(box);
            edit->setObjectName(QString::fromLatin1(row.field));
            m_binder->bind(edit, QString::fromLatin1(row.field));
            form->addWidget(new QLabel(QString::fromUtf8(row.label), box), r, 0);
            form->addWidget(edit, r, 1);
            ++r;
        }
        // The empty row below the last edit takes the spare height and keeps the edits together at
        // the top. With four rows the edits are in 0 to 3 and the stretch is on row 4, which the
        // copy button's position counts on.
        form->setRowStretch(r, 1);
        return box;
    };

    // "Általános": name, the two lookups, capacity, season, web page, holiday cheques.
    auto *general = new QGroupBox(QStringLiteral("Általános"));
    {
        auto *form = new QGridLayout(general);
        form->setVerticalSpacing(3);
        auto *name = new QLineEdit(general);
        name->setObjectName(QStringLiteral("ugyfel_nev"));
        QFont bold = name->font();
        bold.setBold(true);
        name->setFont(bold);
        m_binder->bind(name, QStringLiteral("ugyfel_nev"));
        auto *type = new QComboBox(general);
        type->setObjectName(QStringLiteral("tipus"));
        // The row stores the key from the list, while the combo box shows the name that belongs to
        // it.
        m_binder->bindLookup(type, QStringLiteral("tipus"), m_types, QStringLiteral("tipus"), QStringLiteral("tipus_nev"));
        auto *area = new QComboBox(general);
        area->setObjectName(QStringLiteral("terulet"));
        m_binder->bindLookup(area, QStringLiteral("terulet"), m_areas, QStringLiteral("terulet"),
                             QStringLiteral("terulet_nev"));
        auto *capacity = new QLineEdit(general);
        capacity->setObjectName(QStringLiteral("letszam"));
        m_binder->bind(capacity, QStringLiteral("letszam"));
        auto *from = new QLineEdit(general);
        from->setObjectName(QStringLiteral("tol"));
        m_binder->bind(from, QStringLiteral("tol"));
        auto *to = new QLineEdit(general);
        to->setObjectName(QStringLiteral("ig"));
        m_binder->bind(to, QStringLiteral("ig"));
        auto *web = new QLineEdit(general);
        web->setObjectName(QStringLiteral("honlap"));
        m_binder->bind(web, QStringLiteral("honlap"));
        auto *cheque = new QCheckBox(QStringLiteral("üdülési csekk"), general);
        cheque->setObjectName(QStringLiteral("udulesicsekk"));
        m_binder->bind(cheque, QStringLiteral("udulesicsekk"));
        // These three share one grid row with their labels, in columns 0 to 5, so they are kept
        // narrow; the other controls span columns 1 to 5.
        for (QLineEdit *e : {capacity, from, to})
            e->setMaximumWidth(60);

        form->addWidget(new QLabel(QStringLiteral("szálláshely")), 0, 0);
        form->addWidget(name, 0, 1, 1, 5);
        form->addWidget(new QLabel(QStringLiteral("típus")), 1, 0);
        form->addWidget(type, 1, 1, 1, 5);
        form->addWidget(new QLabel(QStringLiteral("terület")), 2, 0);
        form->addWidget(area, 2, 1, 1, 5);
        form->addWidget(new QLabel(QStringLiteral("létszám")), 3, 0);
        form->addWidget(capacity, 3, 1);
        form->addWidget(new QLabel(QStringLiteral("tól")), 3, 2);
        form->addWidget(from, 3, 3);
        form->addWidget(new QLabel(QStringLiteral("ig")), 3, 4);
        form->addWidget(to, 3, 5);
        form->addWidget(new QLabel(QStringLiteral("honlap")), 4, 0);
        form->addWidget(web, 4, 1, 1, 5);
        form->addWidget(cheque, 5, 1, 1, 5);
    }

    auto *address = group(QStringLiteral("Cím adatok"),
                          {{"ország", "cim_orszag"}, {"irsz", "cim_irsz"}, {"város", "cim_varos"}, {"cím", "cim_cim"}});
    auto *mailing = group(QStringLiteral("Levelezési cím"), {{"ország", "lev_orszag"},
                                                             {"lev.irsz", "lev_irsz"},
                                                             {"lev.város", "lev_varos"},
                                                             {"lev.cím", "lev_cim"}});
    auto *contact = group(QStringLiteral("Kapcsolattartó"), {{"kapcsolattartó", "kapcsolat"},
                                                              {"mobil 1.", "kapcs_mobil"},
                                                              {"mobil 2.", "kapcs_mobil2"},
                                                              {"telefon", "kapcs_telefon"},
                                                              {"fax", "kapcs_fax"},
                                                              {"email", "kapcs_emil"}});
    auto *owner = group(QStringLiteral("Tulajdonos"), {{"tulajdonos", "tulajdonos"},
                                                        {"tul.mobil 1.", "tul_mobil"},
                                                        {"tul.mobil 2.", "tul_mobil2"},
                                                        {"tul.telefon", "tul_telefon"},
                                                        {"tul.fax", "tul_fax"},
                                                        {"tul.email", "tul_emil"}});
    auto *commission = group(QStringLiteral("Jutalék"), {{"jutalék %", "jutalek"},
                                                          {"össz.díj", "ossz_dij"},
                                                          {"össz.jutalék", "ossz_jut"},
                                                          {"bankszámla", "bankszamla"}});
    // The lookup relies on group() naming each edit after its field: a name missing from the rows
    // above would give a null pointer here. The mark is set before the constructor installs
    // EditorBehaviour.
    for (const char *name : {"ossz_dij", "ossz_jut"})
        commission->findChild<QLineEdit *>(QString::fromLatin1(name))->setProperty(EditorBehaviour::kNoHighlight, true);

    // The copy buttons: a glyph at the right end of their group, no caption;
    // the last tab stop of their group, so that copying works from the keyboard.
    auto copyButton = [](QGroupBox *box, const char *name) {
        auto *b = new QToolButton(box);
        b->setObjectName(QString::fromLatin1(name));
        b->setIcon(icon(IconId::Copy));
        b->setAutoRaise(true);
        b->setFocusPolicy(Qt::StrongFocus);
        // The cast holds because group() gives every box it makes a QGridLayout.
        auto *form = static_cast<QGridLayout *>(box->layout());
        // rowCount() includes the empty stretch row, so the last edit is two below the count: four
        // address rows give 5 and row 3, six contact rows give 7 and row 5. Column 2 lies to the
        // right of labels and edits.
        form->addWidget(b, form->rowCount() - 2, 2, Qt::AlignRight);
        return b;
    };
    connect(copyButton(address, "btnCimMasol"), &QToolButton::clicked, this, &Tfrm_Szerkeszt::copyAddress);
    connect(copyButton(contact, "btnKapcsMasol"), &QToolButton::clicked, this, &Tfrm_Szerkeszt::copyContact);

    // Qt calls the filter installed last first, so the dialog sees the focus leave before the
    // binder's own filter does. That is why eventFilter commits the edit itself before it looks up
    // the city.
    for (QLineEdit *e : {address->findChild<QLineEdit *>(QStringLiteral("cim_irsz")),
                         mailing->findChild<QLineEdit *>(QStringLiteral("lev_irsz"))})
        e->installEventFilter(this);

    grid->addWidget(general, 0, 0);
    grid->addWidget(address, 1, 0);
    grid->addWidget(mailing, 2, 0);
    grid->addWidget(contact, 0, 1);
    // The owner group has six rows and spans two grid rows, beside both address groups. Row 3
    // stays empty and takes the spare height.
    grid->addWidget(owner, 1, 1, 2, 1);
    grid->addWidget(commission, 0, 2);
    grid->setRowStretch(3, 1);
    grid->setColumnMinimumWidth(0, 320);
    grid->setColumnMinimumWidth(1, 320);
    grid->setColumnMinimumWidth(2, 330);

    // Tab order: the groups one after the other, each in its own order.
    QWidget *previous = nullptr;
    // findChildren returns the controls in the order they were created, so creation order within a
    // group is its tab order, with the copy button last. Labels and the inner parts of compound
    // controls are skipped. This has to follow the grid calls above, because setTabOrder needs
    // both widgets in the same window.
    for (QGroupBox *box : {general, address, mailing, contact, owner, commission}) {
        for (QWidget *w : box->findChildren<QWidget *>()) {
            if (w->focusPolicy() == Qt::NoFocus || qobject_cast<QLabel *>(w) || w->parentWidget() != box)
                continue;
            if (previous)
                setTabOrder(previous, w);
            previous = w;
        }
    }
    return page;
}

// Starts each showing on the first page with the focus in the name edit. The page is switched
// first, since a control on a hidden page cannot take the focus.
void Tfrm_Szerkeszt::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    m_pages->setCurrentIndex(0);
    findChild<QLineEdit *>(QStringLiteral("ugyfel_nev"))->setFocus();
}

// Fills in the city when the focus leaves a postcode edit. The event itself is passed on, so the
// edit and the binder still get it.
bool Tfrm_Szerkeszt::eventFilter(QObject *watched, QEvent *event)
{
    if (DataBinder::leavesControl(event)) {
        // The postcode edit's text is in the row first, then its city is looked up.
        auto *edit = static_cast<QLineEdit *>(watched);
        // A refused postcode starts no lookup. An edit left unchanged also counts as committed, so
        // the lookup runs then too.
        if (m_binder->commit(edit)) {
            // The object name picks the pair: lev_irsz fills lev_varos, and the other edit,
            // cim_irsz, fills cim_varos.
            const bool mailing = edit->objectName() == QLatin1String("lev_irsz");
            fillCityFromPostcode(m_places, mailing ? QStringLiteral("lev_irsz") : QStringLiteral("cim_irsz"),
                                 mailing ? QStringLiteral("lev_varos") : QStringLiteral("cim_varos"), Beall().AlapVaros);
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Goes through all bound edits and memos in binding order and stops at the first refusal; values
// written before that stay in the row.
bool Tfrm_Szerkeszt::commitEdits()
{
    return m_binder->commit();
}

// Copies the address to the mailing address through the row. The commit comes first so that text
// still being typed is copied as well; if it is refused, nothing is copied.
void Tfrm_Szerkeszt::copyAddress()
{
    if (!commitEdits())
        return;
    // Each target is overwritten whatever it held, and an empty source field is copied like a
    // filled one.
    for (const auto &[from, to] : {std::pair{"cim_orszag", "lev_orszag"}, std::pair{"cim_irsz", "lev_irsz"},
                                   std::pair{"cim_varos", "lev_varos"}, std::pair{"cim_cim", "lev_cim"}})
        m_places.setValue(QString::fromLatin1(to), m_places.value(QString::fromLatin1(from)));
    findChild<QLineEdit *>(QStringLiteral("lev_orszag"))->setFocus();
}

// Does for the contact and the owner what copyAddress does for the addresses: commit, copy six
// fields within the row, then move the focus to the first field filled.
void Tfrm_Szerkeszt::copyContact()
{
    if (!commitEdits())
        return;
    for (const auto &[from, to] :
         {std::pair{"kapcsolat", "tulajdonos"}, std::pair{"kapcs_mobil", "tul_mobil"},
          std::pair{"kapcs_mobil2", "tul_mobil2"}, std::pair{"kapcs_telefon", "tul_telefon"},
          std::pair{"kapcs_fax", "tul_fax"}, std::pair{"kapcs_emil", "tul_emil"}})
        m_places.setValue(QString::fromLatin1(to), m_places.value(QString::fromLatin1(from)));
    findChild<QLineEdit *>(QStringLiteral("tulajdonos"))->setFocus();
}

} // namespace lodrin
