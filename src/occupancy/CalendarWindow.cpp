/*
 * Draws one place's month as a row of nights with a bar per stay below it, in a window that steps
 * through the months. Tfrm_Foglaltsag::showMonth reads the place and its stays and hands them to
 * MonthView::show, which works out the guests per night and a lane for each stay. Painting,
 * tooltips and double clicks share the geometry of nightRect and stayRect, so what is drawn is
 * also what the mouse hits. A double click goes back to the window as a booking key, and the month
 * is read again once the callback returns. Printing uses the same guests and stays as the view.
 */
#include "occupancy/CalendarWindow.h"

#include "datastore/Format.h"
#include "platform/Dialogs.h"
#include "platform/Icons.h"
#include "platform/PlaceWindowParts.h"
#include "platform/ShortcutPriority.h"
#include "platform/WindowPlacement.h"
#include "reports/ReportActions.h"

#include <QAction>
#include <QHelpEvent>
#include <QLabel>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QToolBar>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>

#include <algorithm>

namespace lodrin {
namespace {

// Pixel heights, stacked from the top: margin 6, header 34, cell 38 and gap 4 put lane 0 at y =
// 82, and each further lane 26 lower, so lane 1 is at 108.
constexpr int kHeaderHeight = 34; // the day and its weekday
constexpr int kCellHeight = 38;   // guests / capacity
constexpr int kLaneHeight = 22;
constexpr int kLaneGap = 4;
constexpr int kMargin = 6;

// Both tables start on Monday and are indexed by dayOfWeek() - 1, since QDate counts Monday as 1
// and Sunday as 7.
const char *const kWeekdays[] = {"H", "K", "Sze", "Cs", "P", "Szo", "V"};
const char *const kWeekdayNames[] = {"hétfő", "kedd", "szerda", "csütörtök", "péntek", "szombat", "vasárnap"};

// The switch has no default, so a compiler that checks enums can point out a value it lacks; such
// a value would get an empty text.
QString fullnessText(occupancy::Fullness f)
{
    switch (f) {
    case occupancy::Fullness::Free: return QStringLiteral("szabad");
    case occupancy::Fullness::Partly: return QStringLiteral("részben foglalt");
    case occupancy::Fullness::Full: return QStringLiteral("tele");
    case occupancy::Fullness::Over: return QStringLiteral("túlfoglalt");
    case occupancy::Fullness::Unknown: return QStringLiteral("foglalt");
    }
    return QString();
}

// A capacity of 0 or less counts as not stated: 3 guests of 8 read "3/8", without a capacity just
// "3".
QString guestsText(int guests, int capacity)
{
    return capacity > 0 ? QStringLiteral("%1/%2").arg(guests).arg(capacity) : QString::number(guests);
}

QString monthLabel(const QDate &first)
{
    // The Hungarian locale is named outright, so the month does not follow the system's language.
    return QStringLiteral("%1. %2").arg(first.year()).arg(QLocale(QLocale::Hungarian).standaloneMonthName(first.month()));
}

} // namespace

// The cells and the legend both take their colours from here, so a change keeps them matched.
QColor fullnessColour(occupancy::Fullness fullness)
{
    switch (fullness) {
    case occupancy::Fullness::Free: return QColor(250, 250, 250);
    case occupancy::Fullness::Partly: return QColor(198, 239, 206);
    case occupancy::Fullness::Full: return QColor(255, 214, 102);
    case occupancy::Fullness::Over: return QColor(242, 120, 120);
    case occupancy::Fullness::Unknown: return QColor(214, 226, 240);
    }
    return QColor(Qt::white);
}

MonthView::MonthView(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("monthView"));
    setBackgroundRole(QPalette::Base);
    setAutoFillBackground(true);
    setMouseTracking(true);
    // Room for a booker's name on a bar of two nights in the longest month.
    setMinimumWidth(31 * 38 + 2 * kMargin);
}

// Replaces the whole state of the view; it does not make the widget visible. m_lanes runs parallel
// to m_stays and m_guests is read by night index, so the three must change together.
void MonthView::show(const QDate &first, int nights, const occupancy::Place &place, const QList<occupancy::Stay> &stays)
{
    m_first = first;
    m_nights = nights;
    m_place = place;
    m_stays = stays;
    m_guests = occupancy::guestsPerNight(stays, first, nights);
    // Each stay in the first lane whose last stay has left by its arrival.
    m_lanes.clear();
    // Holds for each lane the departure of its last stay. With stays 1–4, 2–6 and 4–7, the first
    // takes lane 0, the second lane 1 because 4 is after 2, and the third lane 0 again, since a
    // departure day is free for the next arrival. Stays out of arrival order would still not
    // overlap but could need more lanes.
    QList<QDate> laneFree;
    for (const occupancy::Stay &s : std::as_const(m_stays)) {
        int lane = 0;
        while (lane < laneFree.size() && laneFree.at(lane) > s.arrival)
            ++lane;
        if (lane == laneFree.size())
            laneFree.append(s.departure);
        else
            laneFree[lane] = s.departure;
        m_lanes.append(lane);
    }
    // As tall as its lanes; the window scrolls a busy month.
    setMinimumHeight(sizeHint().height());
    // The size hint depends on m_lanes, so the layout is told of it only after the lanes are set.
    updateGeometry();
    update();
}

// Kept fractional so that rounding does not add up across the month; 0 before a month is set
// avoids dividing by zero.
double MonthView::columnWidth() const
{
    return m_nights > 0 ? double(width() - 2 * kMargin) / m_nights : 0;
}

// Both edges are rounded from the same product, so neighbouring columns meet without gaps. At a
// width of 1190 and 30 nights a column is 39.27 wide: the left edges fall at 0, 39, 78, 117 and
// 157 past the margin, making the fourth column 40 wide and the first three 39.
QRect MonthView::nightRect(int index) const
{
    const double w = columnWidth();
    const int left = kMargin + int(index * w);
    return QRect(left, kMargin + kHeaderHeight, int((index + 1) * w) - int(index * w), kCellHeight);
}

// Clips the stay to the month and ends the bar before the departure day's column. For a month
// starting 1 May, a stay from 29 April to 3 May gives from = -2, raised to 0, and to = 2, so it
// covers the first two nights. The bar is inset by 2 pixels on each side, which can leave a width
// of 0 or less for a stay with no night in the month.
QRect MonthView::stayRect(int index) const
{
    const occupancy::Stay &s = m_stays.at(index);
    const qint64 from = std::max<qint64>(m_first.daysTo(s.arrival), 0);
    const qint64 to = std::min<qint64>(m_first.daysTo(s.departure), m_nights);
    const double w = columnWidth();
    const int top = kMargin + kHeaderHeight + kCellHeight + kLaneGap + m_lanes.at(index) * (kLaneHeight + kLaneGap);
    const int left = kMargin + int(from * w) + 2;
    return QRect(left, top, int(to * w) - int(from * w) - 4, kLaneHeight);
}

// Returns an index into m_stays, or -1 when no bar is under the point.
int MonthView::stayAt(const QPoint &point) const
{
    for (int i = 0; i < m_stays.size(); ++i)
        if (stayRect(i).contains(point))
            return i;
    return -1;
}

QSize MonthView::sizeHint() const
{
    // Lanes count from 0, hence the + 1. A month without stays still gets the room of one lane,
    // 114 pixels in all; two lanes make it 140.
    const int lanes = m_lanes.isEmpty() ? 1 : *std::max_element(m_lanes.cbegin(), m_lanes.cend()) + 1;
    return QSize(31 * 38 + 2 * kMargin,
                 2 * kMargin + kHeaderHeight + kCellHeight + kLaneGap + lanes * (kLaneHeight + kLaneGap));
}

void MonthView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const QColor grid(200, 200, 200);
    QFont small = font();
    small.setPointSizeF(font().pointSizeF() * 0.85);
    QFont bold = font();
    bold.setBold(true);
    const QDate today = QDate::currentDate();
    for (int n = 0; n < m_nights; ++n) {
        const QDate night = m_first.addDays(n);
        const QRect cell = nightRect(n);
        const QRect head(cell.left(), kMargin, cell.width(), kHeaderHeight);
        const bool weekend = night.dayOfWeek() >= 6;
        // Today's colour wins over the weekend's when both apply.
        p.fillRect(head, night == today ? QColor(166, 202, 240) : weekend ? QColor(236, 236, 236) : palette().base().color());
        p.setPen(palette().text().color());
        p.setFont(bold);
        p.drawText(head.adjusted(0, 2, 0, -kHeaderHeight / 2), Qt::AlignCenter, QString::number(night.day()));
        p.setFont(small);
        p.drawText(head.adjusted(0, kHeaderHeight / 2, 0, -2), Qt::AlignCenter,
                   QString::fromUtf8(kWeekdays[night.dayOfWeek() - 1]));
        const occupancy::Fullness f = occupancy::fullness(m_guests.at(n), m_place.capacity);
        p.fillRect(cell, fullnessColour(f));
        // An overbooked night is also set in bold dark red, so it does not rest on the background
        // colour alone.
        p.setFont(f == occupancy::Fullness::Over ? bold : font());
        p.setPen(f == occupancy::Fullness::Over ? QColor(120, 0, 0) : palette().text().color());
        // An empty night reads "0/8" when the capacity is 8 but stays blank when no capacity is
        // stated.
        if (m_guests.at(n) > 0 || m_place.capacity > 0)
            p.drawText(cell, Qt::AlignCenter, guestsText(m_guests.at(n), m_place.capacity));
        p.setPen(grid);
        // A one-pixel outline reaches one pixel past the rectangle's width and height, so it is
        // shrunk to stay inside the cell.
        p.drawRect(cell.adjusted(0, 0, -1, -1));
    }
    // The loop above leaves the painter with the last cell's font, which may be bold.
    p.setFont(font());
    for (int i = 0; i < m_stays.size(); ++i) {
        const QRect bar = stayRect(i);
        if (bar.width() <= 0)
            continue;
        p.setPen(QColor(40, 80, 140));
        p.setBrush(QColor(120, 160, 215));
        p.drawRoundedRect(bar, 4, 4);
        p.setPen(Qt::white);
        const occupancy::Stay &s = m_stays.at(i);
        const QString text = QStringLiteral("%1 (%2 fő)").arg(s.bookerName.isEmpty() ? QStringLiteral("?") : s.bookerName).arg(s.guests);
        // The 10 pixels taken from the width are the 6 and 4 of the text's margins; change them
        // together or names are cut in the wrong place.
        p.drawText(bar.adjusted(6, 0, -4, 0), Qt::AlignVCenter | Qt::AlignLeft,
                   p.fontMetrics().elidedText(text, Qt::ElideRight, bar.width() - 10));
    }
}

// The tooltip depends on the position within the widget, so it is built here: first from a stay's
// bar, otherwise from the night cell under the pointer. The day header has no tip, and where
// nothing matches, an earlier one is hidden.
bool MonthView::event(QEvent *event)
{
    if (event->type() != QEvent::ToolTip)
        return QWidget::event(event);
    const QPoint at = static_cast<QHelpEvent *>(event)->pos();
    QString tip;
    if (const int i = stayAt(at); i >= 0) {
        const occupancy::Stay &s = m_stays.at(i);
        // The booking number is padded with zeros to five digits: 42 reads 00042.
        tip = QStringLiteral("%1. sz. foglalás\n%2\n%3 – %4, %5 fő")
                  .arg(s.number, 5, 10, QLatin1Char('0'))
                  .arg(s.bookerName, format::shortDate(s.arrival), format::shortDate(s.departure))
                  .arg(s.guests);
    } else {
        for (int n = 0; n < m_nights && tip.isEmpty(); ++n)
            if (nightRect(n).contains(at))
                tip = QStringLiteral("%1 éjszakája: %2 vendég, férőhely: %3")
                          .arg(format::shortDate(m_first.addDays(n)))
                          .arg(m_guests.at(n))
                          .arg(m_place.capacity > 0 ? QString::number(m_place.capacity) : QStringLiteral("nincs megadva"));
    }
    if (tip.isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(static_cast<QHelpEvent *>(event)->globalPos(), tip, this);
    return true;
}

void MonthView::mouseDoubleClickEvent(QMouseEvent *event)
{
    // Sends the booking's key, not the index. The window's handler may reread the month and
    // replace m_stays during the signal, so the index must not be used after it.
    if (const int i = stayAt(event->position().toPoint()); i >= 0)
        emit stayActivated(m_stays.at(i).booking);
}

Tfrm_Foglaltsag::Tfrm_Foglaltsag(Database &db, int placeKey, const QDate &month, OpenBooking openBooking, QWidget *parent)
    : QDialog(parent), m_db(db), m_placeKey(placeKey), m_openBooking(std::move(openBooking)), m_view(new MonthView(this)),
      m_title(new QLabel(this))
{
    setObjectName(QStringLiteral("frm_Foglaltsag"));
    setWindowTitle(QStringLiteral("Foglaltság"));
    placeOnFirstShow(this, Placement::CentredOverOwner);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

    QAction *aElozo = windowAction(this, QStringLiteral("aElozo"), QStringLiteral("Előző hónap"), Qt::Key_PageUp,
                                   QIcon());
    QAction *aKovetkezo = windowAction(this, QStringLiteral("aKovetkezo"), QStringLiteral("Következő hónap"),
                                       Qt::Key_PageDown, QIcon());
    QAction *aMa = windowAction(this, QStringLiteral("aMa"), QStringLiteral("Ez a hónap"), Qt::Key_Home, QIcon());
    const ReportActions out = reportActions(this, [this](report::Output how) { output(how); });
    QAction *aBezar = windowAction(this, QStringLiteral("aBezar"), QStringLiteral("Bezár"), Qt::Key_Escape,
                                   icon(IconId::Close));
    aElozo->setText(QStringLiteral("◀ Előző hónap"));
    aKovetkezo->setText(QStringLiteral("Következő hónap ▶"));
    // m_first is the first of a month, so stepping by months lands on a first again, across a
    // year's end too.
    connect(aElozo, &QAction::triggered, this, [this] { showMonth(m_first.addMonths(-1)); });
    connect(aKovetkezo, &QAction::triggered, this, [this] { showMonth(m_first.addMonths(1)); });
    connect(aMa, &QAction::triggered, this, [this] { showMonth(QDate::currentDate()); });
    connect(aBezar, &QAction::triggered, this, &QDialog::accept);
    // Without a callback a double click does nothing. With one, the month is read again after it
    // returns, so a changed booking shows at once.
    connect(m_view, &MonthView::stayActivated, this, [this](qint64 booking) {
        if (!m_openBooking)
            return;
        m_openBooking(booking, this);
        showMonth(m_first);
    });

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    QToolBar *bar = iconToolBar(this, {{out.print, out.preview, out.pdf}, {aBezar}});
    bar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    layout->addWidget(bar);
    auto *heading = new QHBoxLayout;
    heading->setContentsMargins(8, 6, 8, 0);
    auto *previous = new QToolButton(this);
    // The button takes over the action's text and triggers it, so clicking does the same as the
    // key.
    previous->setDefaultAction(aElozo);
    previous->setToolButtonStyle(Qt::ToolButtonTextOnly);
    auto *next = new QToolButton(this);
    next->setDefaultAction(aKovetkezo);
    next->setToolButtonStyle(Qt::ToolButtonTextOnly);
    m_title->setObjectName(QStringLiteral("lbl_honap"));
    m_title->setTextFormat(Qt::RichText);
    heading->addWidget(previous);
    heading->addWidget(m_title, 1, Qt::AlignCenter);
    heading->addWidget(next);
    layout->addLayout(heading);
    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("scrollMonth"));
    // The view fills the area's width, while its minimum height, set by the lanes, brings up
    // vertical scrolling. With no horizontal bar, the area itself has to be at least as wide as
    // the view's minimum of 1190 pixels.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(m_view);
    scroll->setMinimumWidth(m_view->minimumWidth());
    layout->addWidget(scroll, 1);
    auto *legend = new QLabel(this);
    legend->setObjectName(QStringLiteral("lbl_jelmagyarazat"));
    QStringList keys;
    // Unknown is worded differently here than in the report: the legend says that the capacity is
    // missing, the report that the night is taken.
    for (auto f : {occupancy::Fullness::Free, occupancy::Fullness::Partly, occupancy::Fullness::Full,
                   occupancy::Fullness::Over, occupancy::Fullness::Unknown})
        keys << QStringLiteral("<span style=\"background:%1\">&nbsp;&nbsp;&nbsp;&nbsp;</span> %2")
                    .arg(fullnessColour(f).name(), f == occupancy::Fullness::Unknown ? QStringLiteral("férőhely nélkül")
                                                                                   : fullnessText(f));
    legend->setText(keys.join(QStringLiteral(" &nbsp; ")) + QStringLiteral(" &nbsp; — PgUp/PgDn: hónapok, dupla kattintás: a foglalás"));
    legend->setContentsMargins(8, 4, 8, 6);
    layout->addWidget(legend);

    ShortcutPriority::install(this);
    // Comes last because it fills the title and the view built above. Its result is not needed
    // here: after a failed first read, month() stays invalid.
    showMonth(month);
}

QAction *Tfrm_Foglaltsag::action(const QString &name) const
{
    return findChild<QAction *>(name, Qt::FindDirectChildrenOnly);
}

// Accepts any day of the month wanted. Everything is read into locals and taken over only when
// both reads succeed, so a failure reports the error and leaves the month on screen, and m_first
// with it, as it was. The place is read again each time, so a changed name or capacity shows too.
bool Tfrm_Foglaltsag::showMonth(const QDate &day)
{
    const QDate first(day.year(), day.month(), 1);
    occupancy::Reader reader(m_db);
    occupancy::Place place;
    QList<occupancy::Stay> stays;
    QString error;
    if (!reader.place(m_placeKey, &place, &error)
        || !reader.stays(m_placeKey, first, first.addMonths(1), &stays, &error)) {
        HibaUzenet(error, this);
        return false;
    }
    m_first = first;
    m_place = place;
    m_stays = stays;
    m_view->show(first, first.daysInMonth(), place, stays);
    // The label is rich text, so the name is escaped; otherwise a "<" or "&" in it would be taken
    // as markup.
    m_title->setText(QStringLiteral("<b>%1</b> &nbsp; %2 &nbsp; <span style=\"color:#555\">férőhely: %3</span>")
                         .arg(place.name.toHtmlEscaped(), monthLabel(first),
                              place.capacity > 0 ? QStringLiteral("%1 fő").arg(place.capacity) : QStringLiteral("nincs megadva")));
    return true;
}

// Builds one row per night of the month on screen without reading the database for the stays
// again. The values in each row must keep the order of the column names given to rows.
void Tfrm_Foglaltsag::output(report::Output how)
{
    ComputedRows rows({QStringLiteral("datum"), QStringLiteral("nap"), QStringLiteral("vendeg"), QStringLiteral("ferohely"),
                       QStringLiteral("allapot"), QStringLiteral("foglalok")});
    const QVector<int> &guests = m_view->guests();
    for (int n = 0; n < guests.size(); ++n) {
        const QDate night = m_first.addDays(n);
        QStringList bookers;
        // A stay is listed on each night it covers, so the same booker can appear in several rows.
        for (const occupancy::Stay &s : std::as_const(m_stays))
            if (s.covers(night))
                bookers << QStringLiteral("%1 (%2)").arg(s.bookerName).arg(s.guests);
        rows.append({night, QString::fromUtf8(kWeekdayNames[night.dayOfWeek() - 1]), guests.at(n),
                     m_place.capacity > 0 ? QVariant(m_place.capacity) : QVariant(),
                     fullnessText(occupancy::fullness(guests.at(n), m_place.capacity)),
                     bookers.join(QStringLiteral(", "))});
    }
    outputReport(
        m_db, [&](const Agency &agency) { return TqrFoglaltsag(agency, m_place.name, monthLabel(m_first)); }, rows, how,
        this);
}

void FoglaltsagNyit(Database &db, int placeKey, Tfrm_Foglaltsag::OpenBooking openBooking, QWidget *parent)
{
    Tfrm_Foglaltsag window(db, placeKey, QDate::currentDate(), std::move(openBooking), parent);
    // An invalid month means the first read failed; showMonth has already told the user, so the
    // window is dropped without a second message.
    if (window.month().isValid())
        window.exec();
}

} // namespace lodrin
