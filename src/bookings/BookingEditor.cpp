/*
 * Edits one booking in a modal dialog and stores it with the totals of its place. The free
 * functions at the end start an insert or an edit on a booking cursor, then run the dialog on that
 * pending row. Most controls reach the row through the binder, while the two date pickers are
 * loaded by loadDates() and written back by confirm(). Leaving certain controls triggers the
 * derived amounts. The opener cancels the pending row unless the dialog was accepted, so a change
 * to how the window closes must keep that result right.
 */
#include "bookings/BookingEditor.h"

#include "masterdata/BookersRegister.h"
#include "datastore/Database.h"
#include "occupancy/Occupancy.h"
#include "platform/DataBinder.h"
#include "platform/Dialogs.h"
#include "platform/EditorBehaviour.h"
#include "platform/Look.h"
#include "datastore/Seged.h"
#include "datastore/Table.h"
#include "platform/WindowPlacement.h"

#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QVBoxLayout>

namespace lodrin {

// The payment mode table and the binder are Qt children of the dialog and are created in the
// initialiser list, because buildBookingPage() already binds controls through both.
Tfrm_Foglal_Szerkeszt::Tfrm_Foglal_Szerkeszt(Table &bookings, Table &places, QWidget *parent)
    : QDialog(parent), m_bookings(bookings), m_places(places),
      m_payModes(new Table(bookings.database(), QStringLiteral("fizmod"), this)), m_binder(new DataBinder(&bookings, this))
{
    setObjectName(QStringLiteral("frm_Foglal_Szerkeszt"));
    setWindowTitle(QStringLiteral("Foglalás"));
    placeOnFirstShow(this);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    m_payModes->setOrderFields({QStringLiteral("fizmod")});
    // A payment list that cannot be opened is reported, yet the window is still built, so the
    // other fields of the booking stay within reach.
    if (!m_payModes->open())
        HibaUzenet(m_payModes->lastError(), this);

    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("pages"));
    m_pages->addTab(buildBookingPage(), QStringLiteral("Foglalás"));
    auto *memo = new QPlainTextEdit(this);
    memo->setObjectName(QStringLiteral("megjegyzes"));
    memo->setFont(look::fixedPitchFont());
    memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memo->setProperty(EditorBehaviour::kNoHighlight, true);
    m_binder->bind(memo, QStringLiteral("megjegyzes"));
    m_pages->addTab(memo, QStringLiteral("Megjegyzés"));

    QPushButton *ok = nullptr;
    QPushButton *cancel = nullptr;
    look::layOutEditor(this, m_pages, &ok, &cancel);
    // OK goes to confirm() and not to accept(), so that a refused commit, a No to the warning or a
    // failed store can leave the window open.
    connect(ok, &QPushButton::clicked, this, &Tfrm_Foglal_Szerkeszt::confirm);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    EditorBehaviour::install(this);
}

Tfrm_Foglal_Szerkeszt::~Tfrm_Foglal_Szerkeszt()
{
    // Closed by hand here, since the table object itself lives on until QObject deletes the
    // dialog's children, after this body has run.
    m_payModes->close();
}

// The field name serves twice, as the object name of the edit and as the row field the binder ties
// it to. The caller still has to place the edit in a layout.
QLineEdit *Tfrm_Foglal_Szerkeszt::boundEdit(const QString &field, QWidget *parent)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(field);
    m_binder->bind(edit, field);
    return edit;
}

QWidget *Tfrm_Foglal_Szerkeszt::buildBookingPage()
{
    auto *page = new QWidget(this);

    auto *number = boundEdit(QStringLiteral("foglalaz"), page);
    auto *booker = boundEdit(QStringLiteral("foglalo_nev"), page);
    // The number is drawn and the booker chosen before the window opens, so both are shown in bold
    // but can be neither typed in nor reached by focus.
    for (QLineEdit *e : {number, booker}) {
        e->setReadOnly(true);
        e->setFocusPolicy(Qt::NoFocus);
        QFont bold = e->font();
        bold.setBold(true);
        e->setFont(bold);
    }
    // The pickers get no binding here. Whoever adds code that reads dat_tol or dat_ig from the row
    // while the window is open must remember that confirm() writes them at the end.
    m_from = look::datePicker(QStringLiteral("dat_tol"), page);
    m_to = look::datePicker(QStringLiteral("dat_ig"), page);
    auto *nights = boundEdit(QStringLiteral("nap"), page);
    auto *adults = boundEdit(QStringLiteral("letszam_felnott"), page);
    auto *children = boundEdit(QStringLiteral("letszam_gyerek"), page);
    auto *payMode = new QComboBox(page);
    payMode->setObjectName(QStringLiteral("fizmod"));
    m_binder->bindLookup(payMode, QStringLiteral("fizmod"), m_payModes, QStringLiteral("fizmod"),
                         QStringLiteral("fizmod_nev"));
    auto *rate = boundEdit(QStringLiteral("jutalek"), page);
    m_charge = boundEdit(QStringLiteral("ossz_dij"), page);
    auto *commission = boundEdit(QStringLiteral("ossz_jut"), page);
    m_deposit = boundEdit(QStringLiteral("ar_fogl"), page);
    auto *onSite = boundEdit(QStringLiteral("ar_helyszin"), page);

    number->setMaximumWidth(70);
    for (QLineEdit *e : {nights, adults, children})
        e->setMaximumWidth(50);

    auto *grid = new QGridLayout(page);
    grid->setVerticalSpacing(6);
    // Each control takes a pair of grid columns, caption first, and the span widens the control
    // alone. The booker, added at column 2 with span 3, has its caption in column 2 and its edit
    // across columns 3 to 5.
    auto add = [&](const QString &label, QWidget *control, int row, int column, int span = 1) {
        grid->addWidget(new QLabel(label, page), row, column);
        grid->addWidget(control, row, column + 1, 1, span);
    };
    add(QStringLiteral("sorszám"), number, 0, 0);
    add(QStringLiteral("ügyfél"), booker, 0, 2, 3);
    add(QStringLiteral("tól"), m_from, 1, 0);
    add(QStringLiteral("ig"), m_to, 1, 2);
    add(QStringLiteral("éjszaka"), nights, 1, 4);
    add(QStringLiteral("felnőtt"), adults, 2, 0);
    add(QStringLiteral("gyermek"), children, 2, 2);
    add(QStringLiteral("fiz.mód"), payMode, 2, 4);
    add(QStringLiteral("jutalék%"), rate, 3, 0);
    add(QStringLiteral("össz.díj"), m_charge, 3, 2);
    add(QStringLiteral("össz.jut"), commission, 3, 4);
    add(QStringLiteral("előleg"), m_deposit, 4, 2);
    add(QStringLiteral("helyszínen"), onSite, 4, 4);
    grid->setRowStretch(5, 1);
    grid->setColumnMinimumWidth(3, 120);
    grid->setColumnMinimumWidth(5, 140);

    // Tab follows this list from pair to pair. The number and the booker are left out because they
    // refuse focus; a new input control has to be added here as well as to the grid.
    const QList<QWidget *> order{m_from, m_to, nights, adults, children, payMode, rate, m_charge, commission, m_deposit, onSite};
    for (int i = 1; i < order.size(); ++i)
        setTabOrder(order.at(i - 1), order.at(i));

    // Installed after the binder's own filter, so these run first and hand
    // the control's text to the row before computing from it.
    for (QWidget *w : {static_cast<QWidget *>(m_to), static_cast<QWidget *>(m_charge), static_cast<QWidget *>(m_deposit)})
        w->installEventFilter(this);
    return page;
}

// Call it once the row is pending and holds its dates. A date edit has no blank state, so today
// stands in for a missing date, and OK then stores today into the row.
void Tfrm_Foglal_Szerkeszt::loadDates()
{
    const QDate from = m_bookings.value(QStringLiteral("dat_tol")).toDate();
    const QDate to = m_bookings.value(QStringLiteral("dat_ig")).toDate();
    m_from->setDate(from.isValid() ? from : QDate::currentDate());
    m_to->setDate(to.isValid() ? to : QDate::currentDate());
}

// Works from the pickers, as the row receives their dates in confirm() only. Arrival on 10 July
// and departure on 13 July give 3.
void Tfrm_Foglal_Szerkeszt::computeNights()
{
    m_bookings.setValue(QStringLiteral("nap"), m_from->date().daysTo(m_to->date()));
}

// The rate is a percentage: a charge of 80 000 at 12 gives 80 000 * 0.12 = 9 600. Both values come
// from the row, so a freshly typed charge has to be committed first, as eventFilter() does.
void Tfrm_Foglal_Szerkeszt::computeCommission()
{
    const double charge = NullFloat(m_bookings.value(QStringLiteral("ossz_dij")));
    const double rate = NullFloat(m_bookings.value(QStringLiteral("jutalek")));
    m_bookings.setValue(QStringLiteral("ossz_jut"), charge * (rate / 100.0));
}

// Charge less deposit, both read from the row: 80 000 with 20 000 paid in advance leaves 60 000 to
// pay on site. The deposit must be committed before the call.
void Tfrm_Foglal_Szerkeszt::computeBalance()
{
    const double charge = NullFloat(m_bookings.value(QStringLiteral("ossz_dij")));
    const double deposit = NullFloat(m_bookings.value(QStringLiteral("ar_fogl")));
    m_bookings.setValue(QStringLiteral("ar_helyszin"), charge - deposit);
}

bool Tfrm_Foglal_Szerkeszt::eventFilter(QObject *watched, QEvent *event)
{
    // Every time the focus leaves for another control, changed or not.
    if (DataBinder::leavesControl(event) && m_bookings.isEditing()) {
        // The end date needs no commit, because computeNights() asks the picker. For the two
        // amounts the commit stands first in the condition: a text the binder refuses leaves the
        // derived field as it was.
        if (watched == m_to)
            computeNights();
        else if (watched == m_charge && m_binder->commit(m_charge))
            computeCommission();
        else if (watched == m_deposit && m_binder->commit(m_deposit))
            computeBalance();
    }
    // The event is passed on in each case, so the focus change itself goes ahead whatever was
    // computed.
    return QDialog::eventFilter(watched, event);
}

// The steps build on each other: typed values into the row, then the dates, then the occupancy
// question, which reads the guests from the row, then the store. Any step that fails returns with
// the window still open.
void Tfrm_Foglal_Szerkeszt::confirm()
{
    if (!m_binder->commit())
        return;
    m_bookings.setValue(QStringLiteral("dat_tol"), m_from->date());
    m_bookings.setValue(QStringLiteral("dat_ig"), m_to->date());
    if (!acceptOccupancy())
        return;
    QString error;
    QString notice;
    // For a new booking m_old keeps its initial value, since setOldAmounts() is called just for an
    // edit.
    if (!storeBookingWithTotals(m_bookings, m_places, m_old, &error, &notice)) {
        // The row is pending again with what was typed: correct it or give up.
        HibaUzenet(QStringLiteral("A foglalás mentése nem sikerült:\n") + error, this);
        return;
    }
    // A notice comes with a successful store, so it is shown and the window closes all the same.
    if (!notice.isEmpty())
        InfoUzenet(notice, this);
    accept();
}

bool Tfrm_Foglal_Szerkeszt::acceptOccupancy()
{
    occupancy::Draft draft;
    // A key is passed for an existing booking alone; a row being inserted leaves draft.booking at
    // its default.
    if (m_bookings.state() == Dataset::State::Edit)
        draft.booking = NullInt(m_bookings.value(QStringLiteral("foglalas")));
    draft.place = NullInt(m_bookings.value(QStringLiteral("ugyfel")));
    draft.booker = NullInt(m_bookings.value(QStringLiteral("foglalo")));
    draft.arrival = m_from->date();
    draft.departure = m_to->date();
    // Adults and children count alike towards the capacity: 2 and 1 make 3 guests.
    draft.guests = NullInt(m_bookings.value(QStringLiteral("letszam_felnott")))
                   + NullInt(m_bookings.value(QStringLiteral("letszam_gyerek")));
    occupancy::Findings findings;
    QString error;
    const QString caption = QStringLiteral("Foglaltság");
    // A warning, never a block: a check that could not read asks too.
    if (!occupancy::check(m_bookings.database(), draft, &findings, &error))
        return Kerdez(error + QStringLiteral("\n\nMenti a foglalást a foglaltság ellenőrzése nélkül?"), caption, this);
    // Without findings the question is skipped by the short circuit and the store goes on unasked.
    return findings.isEmpty() || Kerdez(occupancy::warningText(findings), caption, this);
}

void Tfrm_Foglal_Szerkeszt::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The page comes first, then the focus, because the arrival picker sits on page 0 and could
    // not take focus while the note page covers it.
    m_pages->setCurrentIndex(0);
    m_from->setFocus(Qt::OtherFocusReason);
}

void Tfrm_Foglal_Szerkeszt::keyPressEvent(QKeyEvent *event)
{
    // Esc and Enter do not close this window; only its buttons and frame do.
    switch (event->key()) {
    case Qt::Key_Escape:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // QDialog would reject on Esc and press a default button on Enter. Accepting the event
        // also keeps the key from travelling on to the parent widget.
        event->accept();
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

// The booker, the number and the empty list are dealt with before append() or edit(), so those
// early returns leave no pending row behind.
void FoglalSzerkesztNyit(Database &db, Table &bookings, Table &places, bool isNew, int placeKey, QWidget *parent)
{
    int booker = -1;
    if (isNew) {
        booker = TorzsFoglaloNyit(db, -1, true, parent);
        if (booker == -1)
            return;
    } else if (!bookings.isOpen() || bookings.isEmpty()) {
        return;
    }

    int code = 0;
    if (isNew) {
        QString error;
        // No value means the number could not be worked out; the reason is in the error text.
        const std::optional<int> next = KovetkezoFoglalaz(db, &error);
        if (!next) {
            HibaUzenet(error, parent);
            return;
        }
        code = *next;
    }

    // Lives on the stack, so a failed append() or edit() below destroys it without its ever being
    // shown.
    Tfrm_Foglal_Szerkeszt editor(bookings, places, parent);
    if (isNew) {
        if (!bookings.append()) {
            HibaUzenet(bookings.lastError(), parent);
            return;
        }
        const QDate today = QDate::currentDate();
        // The payment mode is not among the defaults and stays for the user to pick. The field
        // names are plain ASCII, which fromLatin1() below relies on.
        const std::pair<const char *, QVariant> defaults[] = {
            {"foglalo", booker},
            {"ugyfel", placeKey},
            {"dat_tol", today},
            {"dat_ig", today},
            {"nap", 1},
            {"letszam_felnott", 1},
            {"letszam_gyerek", 0},
            {"jutalek", places.value(QStringLiteral("jutalek"))}, // a blank rate stays blank
            {"ossz_dij", 0.0},
            {"ossz_jut", 0.0},
            {"ar_helyszin", 0.0},
            {"ar_fogl", 0.0},
            {"foglalaz", code},
        };
        for (const auto &[field, value] : defaults)
            bookings.setValue(QString::fromLatin1(field), value);
    } else {
        if (!bookings.edit()) {
            HibaUzenet(bookings.lastError(), parent);
            return;
        }
        // The amounts as stored, which edit() has just read afresh.
        editor.setOldAmounts(amountsOf(bookings));
    }
    // Has to wait until here: before append() the cursor would still give the dates of another
    // booking.
    editor.loadDates();
    // Cancel and the window frame both end up here with the row pending. After an accepted dialog
    // confirm() has already stored it.
    if (editor.exec() != QDialog::Accepted)
        bookings.cancel();
}

// Uses a booking cursor of its own, limited to the place by prepareBookings(), so no list's
// position moves. The key is looked up as a row id, and the cursor is closed again after the
// editor returns.
void FoglalasSzerkesztKulcs(Database &db, Table &places, qint64 bookingKey, QWidget *parent)
{
    const int placeKey = NullInt(places.value(QStringLiteral("ugyfel")));
    Table bookings(db, QStringLiteral("foglalas"));
    prepareBookings(bookings, placeKey);
    if (!bookings.open()) {
        HibaUzenet(bookings.lastError(), parent);
        return;
    }
    if (bookings.moveToRowId(bookingKey))
        FoglalSzerkesztNyit(db, bookings, places, false, placeKey, parent);
    else
        HibaUzenet(QStringLiteral("A foglalást közben törölték."), parent);
    bookings.close();
}

} // namespace lodrin
