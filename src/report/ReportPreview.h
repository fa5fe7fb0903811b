#pragma once

#include "report/ReportPrinting.h"

#include <QDialog>
#include <QList>

class QAction;
class QLabel;
class QScrollArea;
class QTimer;

namespace lodrin::report {

class ReportLayout;
class PageView;

// Asks where to save the report as PDF (its title proposed as the name) and
// writes it there; a failure is shown to the user. False when cancelled or
// failed.
bool savePdfAs(ReportLayout &layout, QWidget *owner);

// The modal print preview, titled with the report title: page navigation,
// zoom, print and save as PDF. The first page shows as soon as it is laid
// out; the rest are laid out while the user looks, and only the page on the
// screen is ever drawn.
class ReportPreview : public QDialog
{
    Q_OBJECT
public:
    ReportPreview(ReportLayout &layout, QWidget *parent = nullptr, const QList<PreviewAction> &actions = {});
    ~ReportPreview() override;

    int currentPage() const { return m_page; }
    // Pages known so far, and whether that is all of them.
    int pageCount() const;
    bool layoutComplete() const;
    void showPage(int index);
    double zoom() const { return m_zoom; }
    void setZoom(double zoom);

    void savePdf();
    void print();

private:
    void layoutMore();
    // Rows of the report could not be read: says so and closes; false while they can.
    bool stopIfFailed();
    void updateStatus();
    QAction *addAction(const QString &name, const QString &text, const QKeySequence &key, void (ReportPreview::*slot)());

    ReportLayout &m_layout;
    PageView *m_view;
    QScrollArea *m_scroll;
    QLabel *m_status;
    QTimer *m_layoutTimer;
    int m_page = 0;
    double m_zoom = 1.0;
    bool m_stopped = false; // the rows failed, and the user was told
};

} // namespace lodrin::report
