#pragma once

#include "report/ReportDescription.h"

#include <QFont>
#include <QFontMetricsF>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class QPainter;

namespace lodrin::report {

// What the layout draws, in millimetres from the page's top-left corner.
// Text arrives already broken into lines, so every output shows the same lines.
class PageCanvas
{
public:
    virtual ~PageCanvas() = default;

    virtual void beginPage(int pageNumber) = 0;
    virtual void text(const QRectF &rect, const QString &text, const ReportFont &font, Qt::Alignment alignment) = 0;
    virtual void rule(const QPointF &from, double length, double thickness, const QColor &color) = 0;
    virtual void endPage() = 0;
};

// A QFont for a report font at true size on a device of `dpi`.
QFont qtFont(const ReportFont &font, double dpi);

// Draws onto a painter whose device has the given resolution (QPdfWriter,
// QPrinter, QImage): millimetres are turned into device units here.
class PainterCanvas : public PageCanvas
{
public:
    // `newPage` runs between pages (QPagedPaintDevice::newPage); may be empty.
    PainterCanvas(QPainter &painter, double dpi, std::function<void()> newPage = {});

    void beginPage(int pageNumber) override;
    void text(const QRectF &rect, const QString &text, const ReportFont &font, Qt::Alignment alignment) override;
    void rule(const QPointF &from, double length, double thickness, const QColor &color) override;
    void endPage() override {}

private:
    struct Face
    {
        ReportFont font;
        QFont qfont;
        QFontMetricsF metrics;
    };

    double px(double mm) const { return mm * m_dpi / 25.4; }
    // The face set on the painter, built the first time it is asked for.
    const Face &face(const ReportFont &font);

    QPainter &m_painter;
    double m_dpi;
    std::function<void()> m_newPage;
    bool m_first = true;
    std::vector<Face> m_faces;
    int m_current = -1; // the face set on the painter
    bool m_ruled = true; // the painter holds a rule's pen, or none of ours yet
};

// Keeps what was drawn, page by page: for tests and for the preview's page count.
class RecordingCanvas : public PageCanvas
{
public:
    struct Item
    {
        enum class Kind { Text, Rule } kind;
        QRectF rect; // a rule: its start point and length as width
        QString text;
        ReportFont font;
        Qt::Alignment alignment;
    };
    struct Page
    {
        int number = 0;
        QList<Item> items;
        // The texts in drawing order.
        QStringList texts() const;
        // The first text item whose text equals (or, with `prefix`, starts with) `text`.
        const Item *find(const QString &text, bool prefix = false) const;
    };

    void beginPage(int pageNumber) override;
    void text(const QRectF &rect, const QString &text, const ReportFont &font, Qt::Alignment alignment) override;
    void rule(const QPointF &from, double length, double thickness, const QColor &color) override;
    void endPage() override {}

    const QList<Page> &pages() const { return m_pages; }

private:
    QList<Page> m_pages;
};

} // namespace lodrin::report
