/*
 * Shows how full each place is, night by night: one row per place, one column per night behind the
 * name and the capacity. The dialog owns its places cursor and the period controls; AgencyModel
 * reads guest counts in blocks of rows when a cell first asks for them and keeps them. A new
 * period, a re-read of the places or a changed booking drops the kept blocks, and the next paint
 * reads them again. Printing takes its figures from the same model, so it agrees with the grid.
 */
#include "occupancy/AgencyWindow.h"

#include "datastore/Database.h"
#include "datastore/Format.h"
#include "datastore/Seged.h"
#include "datastore/Table.h"
#include "occupancy/CalendarWindow.h"
#include "occupancy/Occupancy.h"
#include "platform/Dialogs.h"
#include "platform/Icons.h"
#include "platform/Look.h"
#include "platform/PlaceWindowParts.h"
#include "platform/ShortcutPriority.h"
#include "platform/WindowPlacement.h"
#include "reports/ReportActions.h"

#include <QAction>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QSpinBox>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

namespace lodrin {
namespace {

const QString kKey = QStringLiteral("ugyfel");
const QString kName = QStringLiteral("ugyfel_nev");
const QString kCapacity = QStringLiteral("letszam");
// Monday comes first: Qt's dayOfWeek() runs from 1 for Monday to 7 for Sunday, so the index is
// that number less one.
const char *const kWeekdays[] = {"H", "K", "Sze", "Cs", "P", "Szo", "V"};
// Blocks kept at most: several screens up and down, whatever the register's size.
constexpr int kBlocksKept = 64;

// With a capacity of 8, three guests give "3/8" and none give "0/8". Without a capacity, three
// give "3" and none leave the cell empty.
QString cellText(int guests, int capacity)
{
    if (capacity > 0)
        return QStringLiteral("%1/%2").arg(guests).arg(capacity);
    return guests > 0 ? QString::number(guests) : QString();
}

} // namespace

AgencyModel::AgencyModel(Database &db, Table *places, QObject *parent)
    : DatasetModel(places, {{kName, QStringLiteral("szálláshely")}, {kCapacity, QStringLiteral("fh.")}}, parent),
      m_db(db), m_places(places)
{
    // Rows read again or moved, or another desk's booking: the nights are read anew.
    connect(places, &Dataset::rowsReset, this, &AgencyModel::forget);
    // Capacities are kept with the guests, so a changed place drops its whole block. Only that
    // row's night cells are announced as changed.
    connect(places, &Dataset::rowChanged, this, [this](int row) {
        m_blocks.remove(row / kBlockRows);
        emit dataChanged(index(row, kFixedColumns), index(row, columnCount() - 1));
    });
    connect(&db, &Database::tableChanged, this, [this](const RowChange &change) {
        // Every block goes, whichever booking changed, because the change is not traced to its
        // place.
        if (change.table == QLatin1String("foglalas")) {
            forget();
            // With no rows the last index would be row -1, so nothing is announced.
            if (rowCount() > 0)
                emit dataChanged(index(0, kFixedColumns), index(rowCount() - 1, columnCount() - 1));
        }
    });
}

// The number of columns changes with the nights, which calls for a full model reset. The kept
// cells are addressed by the number of nights, so they have to go in the same step.
void AgencyModel::setPeriod(const QDate &first, int nights)
{
    beginResetModel();
    m_first = first;
    m_nights = nights;
    m_blocks.clear();
    endResetModel();
}

// Clearing the failure mark as well lets the next cell that is asked for try the database again.
void AgencyModel::forget()
{
    m_blocks.clear();
    m_readFailed = false;
}

// Counts the places in the blocks now kept, not all that were ever read.
int AgencyModel::rowsRead() const
{
    int rows = 0;
    for (const Block &b : m_blocks)
        rows += int(b.capacities.size());
    return rows;
}

// Finds the block that holds a row, reading it on first use, and gives null when the read fails.
// The pointer leads into m_blocks, so it is good only until the blocks next change; guests() and
// capacity() use it at once and do not keep it.
const AgencyModel::Block *AgencyModel::block(int row) const
{
    const int number = row / kBlockRows;
    if (auto it = m_blocks.constFind(number); it != m_blocks.cend())
        return &*it;
    // Without this test, each cell painted after a failure would run the failing query again.
    if (m_readFailed)
        return nullptr;
    const int keyField = m_places->fieldIndex(kKey);
    const int capacityField = m_places->fieldIndex(kCapacity);
    // The last block is cut off at the rows available, so it may be shorter than the others.
    const int end = std::min(int(number + 1) * kBlockRows, m_places->availableCount());
    QList<int> keys;
    Block b;
    for (int r = number * kBlockRows; r < end; ++r) {
        keys.append(NullInt(m_places->valueAt(r, keyField)));
        // A negative capacity counts as 0, which cellText() treats as no capacity given.
        b.capacities.append(std::max(0, NullInt(m_places->valueAt(r, capacityField))));
    }
    QString error;
    // The keys go in by row order, and guests() relies on the cells coming back in that order,
    // m_nights of them for each place.
    if (!occupancy::Reader(m_db).guests(keys, m_first, m_nights, &b.cells, &error)) {
        // Said once, after the paint that asked; the cells stay blank until
        // the rows are read again.
        m_readFailed = true;
        QMetaObject::invokeMethod(
            const_cast<AgencyModel *>(this), [this, error] { HibaUzenet(error, qobject_cast<QWidget *>(parent())); },
            Qt::QueuedConnection);
        return nullptr;
    }
    // A full cache is emptied as a whole rather than block by block; the blocks in view are simply
    // read again. This happens before the insert, so the block returned below stays in place.
    if (m_blocks.size() >= kBlocksKept)
        m_blocks.clear();
    return &*m_blocks.insert(number, std::move(b));
}

// Cells lie row after row: with 30 nights, night 5 of the block's third row is at 2 * 30 + 5 = 65.
// An unreadable block counts as 0 guests.
int AgencyModel::guests(int row, int night) const
{
    const Block *b = block(row);
    return b ? b->cells.value((row % kBlockRows) * m_nights + night) : 0;
}

int AgencyModel::capacity(int row) const
{
    const Block *b = block(row);
    return b ? b->capacities.value(row % kBlockRows) : 0;
}

// Cells have no children, so a valid parent has no columns.
int AgencyModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : kFixedColumns + m_nights;
}

QVariant AgencyModel::data(const QModelIndex &index, int role) const
{
    // Rows past those available go to the base class too, so that no block is read for them.
    if (!index.isValid() || index.column() < kFixedColumns || index.row() >= m_places->availableCount())
        return DatasetModel::data(index, role);
    const int night = index.column() - kFixedColumns;
    switch (role) {
    case Qt::DisplayRole:
        return cellText(guests(index.row(), night), capacity(index.row()));
    case Qt::BackgroundRole:
        // Each role asks for guests and capacity again. That is cheap, because after the first
        // request the block comes from the cache.
        return fullnessColour(occupancy::fullness(guests(index.row(), night), capacity(index.row())));
    case Qt::ForegroundRole:
        // Only an overbooked night gets dark red text; the others keep the view's own colour.
        if (occupancy::fullness(guests(index.row(), night), capacity(index.row())) == occupancy::Fullness::Over)
            return QColor(120, 0, 0);
        return QVariant();
    case Qt::TextAlignmentRole:
        return QVariant(Qt::AlignCenter);
    case Qt::ToolTipRole:
        return QStringLiteral("%1 éjszakája: %2 vendég")
            .arg(format::shortDate(m_first.addDays(night)))
            .arg(guests(index.row(), night));
    default:
        return QVariant();
    }
}

QVariant AgencyModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Vertical || section < kFixedColumns)
        return DatasetModel::headerData(section, orientation, role);
    const QDate night = m_first.addDays(section - kFixedColumns);
    switch (role) {
    case Qt::DisplayRole:
        // A Wednesday the 15th reads "15" over "Sze": dayOfWeek() is 3, so the index is 2. The
        // period has to start on a valid date, as dayOfWeek() is 1 to 7 only then.
        return QStringLiteral("%1\n%2").arg(night.day()).arg(QString::fromUtf8(kWeekdays[night.dayOfWeek() - 1]));
    case Qt::ToolTipRole:
        return format::shortDate(night);
    case Qt::BackgroundRole:
        // Days 6 and 7, Saturday and Sunday, get a grey header.
        return night.dayOfWeek() >= 6 ? QVariant(QColor(236, 236, 236)) : QVariant();
    default:
        return QVariant();
    }
}

// Order, filter and the filter's on or off state are copied once, so later changes to the
// register's cursor do not reach this window. If the cursor does not open, the constructor stops
// early with no model or view, and the opener has to test isOpen() before running the window.
Tfrm_IrodaFoglaltsag::Tfrm_IrodaFoglaltsag(Database &db, const Table &places, const QDate &first, int nights,
                                           QWidget *parent)
    : QDialog(parent), m_db(db), m_places(new Table(db, QStringLiteral("ugyfel"), this))
{
    setObjectName(QStringLiteral("frm_IrodaFoglaltsag"));
    setWindowTitle(QStringLiteral("Iroda foglaltsága"));
    placeOnFirstShow(this, Placement::CentredOverOwner);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    resize(1100, 620);

    // The register's order and filter on a cursor of our own, which reads
    // the three fields shown only.
    m_places->setOrderFields(places.orderFields());
    m_places->setFilter(places.filter());
    m_places->setFiltered(places.isFiltered());
    if (!m_places->open())
        return; // the opener reports it and shows nothing
    // The key is no column of the grid, but block() needs it to ask for the guests.
    m_places->showFields({kKey, kName, kCapacity});

    QAction *aElozo = windowAction(this, QStringLiteral("aElozo"), QStringLiteral("Előző időszak"),
                                   QKeySequence(Qt::CTRL | Qt::Key_PageUp), QIcon());
    QAction *aKovetkezo = windowAction(this, QStringLiteral("aKovetkezo"), QStringLiteral("Következő időszak"),
                                       QKeySequence(Qt::CTRL | Qt::Key_PageDown), QIcon());
    const ReportActions out = reportActions(this, [this](report::Output how) { output(how); });
    QAction *aBezar = windowAction(this, QStringLiteral("aBezar"), QStringLiteral("Bezár"), Qt::Key_Escape, icon(IconId::Close));
    connect(aElozo, &QAction::triggered, this, [this] { stepPeriod(-1); });
    connect(aKovetkezo, &QAction::triggered, this, [this] { stepPeriod(1); });
    connect(aBezar, &QAction::triggered, this, &QDialog::accept);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(iconToolBar(this, {{out.print, out.preview, out.pdf}, {aBezar}}));

    auto *period = new QHBoxLayout;
    period->setContentsMargins(8, 6, 8, 6);
    m_from = look::datePicker(QStringLiteral("tol"), this);
    // Date and nights are set before their signals are connected further down; applyPeriod() needs
    // the model and the view, which do not exist yet.
    m_from->setDate(first);
    m_nights = new QSpinBox(this);
    m_nights->setObjectName(QStringLiteral("ejszakak"));
    // The box holds any number passed in within 1 to 92. At least one night means that
    // stepPeriod() always moves the date.
    m_nights->setRange(1, 92);
    m_nights->setValue(nights);
    m_nights->setSuffix(QStringLiteral(" éjszaka"));
    period->addWidget(new QLabel(QStringLiteral("tól"), this));
    period->addWidget(m_from);
    period->addWidget(m_nights);
    period->addSpacing(16);
    period->addWidget(new QLabel(QStringLiteral("Ctrl+PgUp / Ctrl+PgDn: előző / következő időszak"), this));
    period->addStretch(1);
    layout->addLayout(period);

    m_model = new AgencyModel(db, m_places, this);
    m_view = new QTableView(this);
    m_view->setObjectName(QStringLiteral("grid"));
    m_view->setModel(m_model);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->setWordWrap(false);
    // One height for every row: the view never measures a row it does not show.
    m_view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_view->verticalHeader()->setDefaultSectionSize(m_view->fontMetrics().height() + 6);
    m_view->verticalHeader()->setFixedWidth(14);
    m_view->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_view->horizontalHeader()->setDefaultSectionSize(44);
    layout->addWidget(m_view, 1);
    connect(m_from, &QDateEdit::dateChanged, this, &Tfrm_IrodaFoglaltsag::applyPeriod);
    connect(m_nights, &QSpinBox::valueChanged, this, &Tfrm_IrodaFoglaltsag::applyPeriod);
    // Nothing has signalled yet, so the first period is handed to the model by this call.
    applyPeriod();

    ShortcutPriority::install(this);
}

// The cursor itself is a child of the dialog and is deleted after this body has run.
Tfrm_IrodaFoglaltsag::~Tfrm_IrodaFoglaltsag()
{
    m_places->close();
}

bool Tfrm_IrodaFoglaltsag::isOpen() const
{
    return m_places->isOpen();
}

QString Tfrm_IrodaFoglaltsag::error() const
{
    return m_places->lastError();
}

// Both controls are read whichever of them changed. The widths of the name and capacity columns
// are set again because setPeriod() resets the model.
void Tfrm_IrodaFoglaltsag::applyPeriod()
{
    m_model->setPeriod(m_from->date(), m_nights->value());
    m_view->setColumnWidth(0, 220);
    m_view->setColumnWidth(1, 40);
}

void Tfrm_IrodaFoglaltsag::stepPeriod(int direction)
{
    // Moves by the length shown, not by the month: 31 nights from 1 March lead to 1 April, and the
    // next step to 2 May. Setting the date emits dateChanged, which calls applyPeriod().
    m_from->setDate(m_from->date().addDays(qint64(direction) * m_nights->value()));
}

void Tfrm_IrodaFoglaltsag::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The keys move through the places; the period is a click away.
    if (m_view)
        m_view->setFocus(Qt::OtherFocusReason);
}

void Tfrm_IrodaFoglaltsag::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    // There is no view when the cursor could not be opened. The 1 added covers a row cut off at
    // the bottom: 500 pixels at 22 a row give 22 + 1 = 23 rows.
    if (m_view)
        m_places->showRows(m_view->viewport()->height() / m_view->verticalHeader()->defaultSectionSize() + 1);
}

void Tfrm_IrodaFoglaltsag::output(report::Output how)
{
    // The places shown, from the first row in view to the last.
    const int top = std::max(0, m_view->rowAt(0));
    // rowAt() gives -1 when the rows end above the bottom edge, and the last row is then taken.
    // With no rows at all, top is 0 and bottom is -1, so the loop adds nothing.
    int bottom = m_view->rowAt(m_view->viewport()->height() - 1);
    if (bottom < 0)
        bottom = m_model->rowCount() - 1;
    // The values of each row below have to follow this order: name, capacity, then n0, n1 and so
    // on, one per night.
    QStringList fields{QStringLiteral("nev"), QStringLiteral("letszam")};
    for (int n = 0; n < m_model->nights(); ++n)
        fields << QStringLiteral("n%1").arg(n);
    ComputedRows rows(fields);
    const int nameField = m_places->fieldIndex(kName);
    for (int r = top; r <= bottom; ++r) {
        const int capacity = m_model->capacity(r);
        // A place without a capacity gets an empty field instead of a 0.
        QVector<QVariant> row{m_places->valueAt(r, nameField), capacity > 0 ? QVariant(capacity) : QVariant()};
        for (int n = 0; n < m_model->nights(); ++n)
            row << cellText(m_model->guests(r, n), capacity);
        rows.append(row);
    }
    const QDate first = m_model->first();
    const int nights = m_model->nights();
    // The lambda refers to locals of this method, so it may be called only until output() returns.
    outputReport(
        m_db, [&](const Agency &agency) { return TqrIrodaFoglaltsag(agency, first, nights); }, rows, how, this);
}

// Opens on the current month: the period starts on its first day and has as many nights as the
// month has days, 30 in April for instance.
void IrodaFoglaltsagNyit(Database &db, const Table &places, QWidget *parent)
{
    const QDate today = QDate::currentDate();
    Tfrm_IrodaFoglaltsag window(db, places, QDate(today.year(), today.month(), 1), today.daysInMonth(), parent);
    if (!window.isOpen()) {
        HibaUzenet(window.error(), parent);
        return;
    }
    window.exec();
}

} // namespace lodrin
