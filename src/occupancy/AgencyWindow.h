#pragma once

#include "report/ReportPrinting.h"
#include "occupancy/OccupancyReports.h"
#include "platform/DatasetModel.h"

#include <QDate>
#include <QDialog>
#include <QHash>
#include <QVector>

class QDateEdit;
class QSpinBox;
class QTableView;

namespace lodrin {

class Database;
class Table;

// The places of a cursor with a column per night after their name and
// capacity: each cell the night's guests against the capacity, coloured by
// how full it is. Places and cells are read on demand, a block of rows at a
// time as the view reaches them, so a register of any size scrolls as a
// screen's worth costs.
class AgencyModel : public DatasetModel
{
    Q_OBJECT
public:
    AgencyModel(Database &db, Table *places, QObject *parent = nullptr);

    void setPeriod(const QDate &first, int nights);
    QDate first() const { return m_first; }
    int nights() const { return m_nights; }
    // The place's guests on night `night` (0 from first()); reads its block when needed.
    int guests(int row, int night) const;
    int capacity(int row) const;
    // How many places' nights are held now: what was read for the view.
    int rowsRead() const;

    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    static constexpr int kBlockRows = 64;
    static constexpr int kFixedColumns = 2; // name and capacity

private:
    struct Block
    {
        QVector<int> cells; // rows × nights
        QVector<int> capacities;
    };
    const Block *block(int row) const;
    void forget();

    Database &m_db;
    Table *m_places;
    QDate m_first;
    int m_nights = 0;
    mutable QHash<int, Block> m_blocks;
    mutable bool m_readFailed = false;
};

// "Iroda foglaltsága": the places of the register in its order and under
// its filter, a column per night of a period. Ctrl+PgUp and Ctrl+PgDn step
// the period by its length (PgUp and PgDn page the places); print, preview
// and PDF take the places shown.
class Tfrm_IrodaFoglaltsag : public QDialog
{
    Q_OBJECT
public:
    // Opens its own cursor with `places`' order and filter; when it cannot,
    // isOpen() is false and error() tells why.
    Tfrm_IrodaFoglaltsag(Database &db, const Table &places, const QDate &first, int nights, QWidget *parent = nullptr);
    ~Tfrm_IrodaFoglaltsag() override;

    bool isOpen() const;
    QString error() const;
    AgencyModel *model() const { return m_model; }
    QTableView *view() const { return m_view; }
    void output(report::Output how);
    void stepPeriod(int direction);

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void applyPeriod();

    Database &m_db;
    Table *m_places;
    AgencyModel *m_model = nullptr;
    QTableView *m_view = nullptr;
    QDateEdit *m_from = nullptr;
    QSpinBox *m_nights = nullptr;
};

// Shows the agency's occupancy from the first of the current month over the
// places of `places` (the register), modally; a failure is told to the user.
void IrodaFoglaltsagNyit(Database &db, const Table &places, QWidget *parent = nullptr);

} // namespace lodrin
