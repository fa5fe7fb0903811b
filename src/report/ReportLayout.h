#pragma once

#include "report/ReportDescription.h"

#include <QDateTime>
#include <QHash>
#include <QStringList>
#include <QVariant>
#include <QVector>

namespace lodrin::report {

class PageCanvas;
class RowSource;

// Lays a report description out over its rows, a page at a time. Only the
// state at the start of each page is kept (row, group, running sums), so any
// laid-out page can be drawn again without holding its contents, and a long
// report can be shown while the rest is still being laid out.
class ReportLayout
{
public:
    ReportLayout(const ReportDescription &description, RowSource &rows, const QDateTime &printedAt);

    const ReportDescription &description() const { return m_desc; }

    // Lays out one more page; false once every page is laid out.
    bool layoutNextPage();
    void layoutAll();
    bool isComplete() const { return m_complete; }
    // Why the report cannot be made (its rows could not be read), in
    // Hungarian with the engine's message; empty while it can. The layout
    // stops at the page where its rows failed.
    QString failure() const;
    int pagesLaidOut() const { return m_pageCount; }

    // Draws page `index` (from 0), laying out up to it first; false when
    // the report has no such page.
    bool drawPage(int index, PageCanvas &canvas);
    // Lays out and draws every page in order, each page once; the page count.
    int render(PageCanvas &canvas);

    // Text broken into the lines it prints as, in a column `width` mm wide.
    static QStringList wrap(const QString &text, const ReportFont &font, double width);
    // The height of one line of the font, in millimetres.
    static double lineHeight(const ReportFont &font);
    // The width of a line of text in the font, in millimetres.
    static double textWidth(const QString &text, const ReportFont &font);
    // The font at the largest size (at most its own) that prints `text` in `width` mm.
    static ReportFont fitted(const QString &text, const ReportFont &font, double width);

private:
    // Lines printed so far of each growing element of a band, by element
    // index; empty before the band starts.
    using Progress = QVector<int>;
    // The lines of each growing element of a band for a row, by element index.
    using BandLines = QVector<QStringList>;

    struct Cursor
    {
        int row = 0;
        QVariant group;
        bool groupOpen = false;
        QHash<int, double> sums;
        bool summaryDone = false;
        // The band that the previous page ended in the middle of.
        Progress carried;
    };

    // Lays out (and with a canvas, draws) the page starting at `start`;
    // returns the state after it.
    Cursor runPage(Cursor cursor, PageCanvas *canvas, int pageNumber);
    bool atEnd(const Cursor &cursor);
    BandLines bandLines(const Band &band, int row);
    // The height of the rest of a band after `from`: all of it when `from` is empty.
    double restHeight(const Band &band, const BandLines &lines, const Progress &from);
    // How far the lines of a band after `from` reach in `room` mm; false when
    // not a line more fits, or (for a band's start) its other elements do not.
    bool split(const Band &band, const BandLines &lines, const Progress &from, double room, Progress *to);
    // Draws the part of a band from `from` to `to` (an empty `to`: to its end).
    // Its other elements print with its start, those anchored to its bottom with its end.
    void drawBand(const Band &band, const BandLines &lines, const Progress &from, const Progress &to, double x,
                  double y, double height, int row, const Cursor &cursor, int pageNumber, PageCanvas &canvas);
    QString elementText(const Element &e, int row, const Cursor &cursor, int pageNumber);
    QString fieldText(const QString &field, int row);
    int field(const QString &name);

    ReportDescription m_desc;
    RowSource &m_rows;
    QDateTime m_printedAt;
    int m_rowCount = 0;
    int m_groupField = -1;
    QVector<int> m_sumFields;
    QHash<QString, int> m_fieldIndexes;
    QVector<Cursor> m_starts; // the state at the start of each laid-out page, and of the next one
    int m_pageCount = 0;
    bool m_complete = false;
};

} // namespace lodrin::report
