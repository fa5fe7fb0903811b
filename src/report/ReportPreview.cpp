/*
 * Shows a report one page at a time while the rest is laid out in the background. The constructor
 * lays out the first page, then a timer calls layoutMore() until the layout is complete.
 * Navigation and zoom end in showPage(), which extends the layout as far as the wanted page needs
 * and passes page and resolution to the PageView, which draws from the layout at each paint.
 * Unreadable rows can come to light in any of these steps, and stopIfFailed() closes the dialog
 * for all of them. The layout is held by reference, so it must outlive the dialog.
 */
#include "report/ReportPreview.h"

#include "platform/Dialogs.h"
#include "report/PageCanvas.h"
#include "report/ReportLayout.h"
#include "report/ReportOutput.h"

#include <QAction>
#include <QElapsedTimer>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

#include <utility>

namespace lodrin::report {

// One page, drawn at the preview's zoom straight from the layout.
class PageView : public QWidget
{
public:
    // `drawn` is called after each drawing of the page.
    PageView(ReportLayout &layout, std::function<void()> drawn, QWidget *parent)
        : QWidget(parent), m_layout(layout), m_drawn(std::move(drawn))
    {
        setObjectName(QStringLiteral("pageView"));
    }

    void setPage(int page, double dpi)
    {
        m_page = page;
        m_dpi = dpi;
        const QSizeF mm = m_layout.description().pageSize;
        setFixedSize(int(mm.width() * dpi / 25.4 + 0.5), int(mm.height() * dpi / 25.4 + 0.5));
        // Moving to another page at the same zoom leaves the size unchanged, and so would cause no
        // repaint by itself.
        update();
    }

protected:
    // The result of drawPage() is not needed: without such a page the white paper stays. `m_drawn`
    // runs while the painter is still active, so it must not open or close windows directly.
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::white);
        painter.setRenderHint(QPainter::Antialiasing);
        PainterCanvas canvas(painter, m_dpi);
        m_layout.drawPage(m_page, canvas);
        m_drawn();
    }

private:
    ReportLayout &m_layout;
    std::function<void()> m_drawn;
    int m_page = 0;
    double m_dpi = 96;
};

ReportPreview::ReportPreview(ReportLayout &layout, QWidget *parent, const QList<PreviewAction> &actions)
    : QDialog(parent), m_layout(layout)
{
    setObjectName(QStringLiteral("frm_Preview"));
    setWindowTitle(layout.description().title);
    resize(900, 760);

    auto *bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("previewBar"));
    // A null slot means the action is connected further down, where it is looked up by its object
    // name.
    const auto add = [&](const char *name, const char *text, const QKeySequence &key, void (ReportPreview::*slot)()) {
        bar->addAction(addAction(QString::fromLatin1(name), QString::fromUtf8(text), key, slot));
    };
    add("aElso", "Első oldal", QKeySequence(Qt::CTRL | Qt::Key_Home), nullptr);
    add("aElozo", "Előző oldal", QKeySequence(Qt::Key_PageUp), nullptr);
    add("aKovetkezo", "Következő oldal", QKeySequence(Qt::Key_PageDown), nullptr);
    add("aUtolso", "Utolsó oldal", QKeySequence(Qt::CTRL | Qt::Key_End), nullptr);
    bar->addSeparator();
    add("aNagyit", "Nagyítás", QKeySequence(Qt::CTRL | Qt::Key_Plus), nullptr);
    add("aKicsinyit", "Kicsinyítés", QKeySequence(Qt::CTRL | Qt::Key_Minus), nullptr);
    add("aTeljesOldal", "Teljes oldal", QKeySequence(), nullptr);
    bar->addSeparator();
    add("aNyomtat", "Nyomtatás", QKeySequence(Qt::CTRL | Qt::Key_P), &ReportPreview::print);
    add("aPdf", "PDF mentés", QKeySequence(Qt::CTRL | Qt::Key_S), &ReportPreview::savePdf);
    for (const PreviewAction &extra : actions) {
        QAction *a = addAction(extra.name, extra.text, QKeySequence(), nullptr);
        // `run` is copied into the lambda, so the caller's list need not live as long as the
        // dialog.
        connect(a, &QAction::triggered, this, [this, run = extra.run] { run(this); });
        bar->addAction(a);
    }
    add("aBezar", "Bezár", QKeySequence(Qt::Key_Escape), nullptr);
    // findChild() gives null for an unknown name, so the names here must match those passed to
    // add(). An extra action must not reuse one of them, or the lookup could find the wrong
    // action.
    connect(findChild<QAction *>(QStringLiteral("aElso")), &QAction::triggered, this, [this] { showPage(0); });
    connect(findChild<QAction *>(QStringLiteral("aElozo")), &QAction::triggered, this, [this] { showPage(m_page - 1); });
    connect(findChild<QAction *>(QStringLiteral("aKovetkezo")), &QAction::triggered, this,
            [this] { showPage(m_page + 1); });
    // The last page is known only once the whole report is laid out, so this waits for it. The
    // timer finds nothing left to do at its next tick and stops.
    connect(findChild<QAction *>(QStringLiteral("aUtolso")), &QAction::triggered, this, [this] {
        m_layout.layoutAll();
        showPage(pageCount() - 1);
    });
    connect(findChild<QAction *>(QStringLiteral("aNagyit")), &QAction::triggered, this, [this] { setZoom(m_zoom * 1.25); });
    connect(findChild<QAction *>(QStringLiteral("aKicsinyit")), &QAction::triggered, this,
            [this] { setZoom(m_zoom / 1.25); });
    connect(findChild<QAction *>(QStringLiteral("aTeljesOldal")), &QAction::triggered, this, [this] {
        // Zoom is the viewport height, less 8 pixels, over the page height at zoom 1. A 297 mm
        // page at 96 dpi is 1122.5 pixels, so a 700 pixel viewport gives 692 / 1122.5, about 0.62.
        // The width is not considered.
        const double fit = (m_scroll->viewport()->height() - 8) / (m_layout.description().pageSize.height() * logicalDpiY() / 25.4);
        setZoom(fit);
    });
    connect(findChild<QAction *>(QStringLiteral("aBezar")), &QAction::triggered, this, &QDialog::reject);

    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("pageStatus"));
    bar->addSeparator();
    bar->addWidget(m_status);

    // Rows are read as a page is drawn: one that cannot be read stops the
    // preview once the painting is over.
    m_view = new PageView(
        layout,
        [this] {
            // Queued, because a message or reject() has no place inside a paint event. With the
            // dialog as receiver, a pending call is dropped if the dialog is destroyed first.
            if (!m_layout.failure().isEmpty())
                QMetaObject::invokeMethod(this, [this] { stopIfFailed(); }, Qt::QueuedConnection);
        },
        this);
    m_scroll = new QScrollArea(this);
    m_scroll->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_scroll->setBackgroundRole(QPalette::Dark);
    m_scroll->setWidget(m_view);

    auto *box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);
    box->addWidget(bar);
    box->addWidget(m_scroll, 1);

    // The first page now; the rest a slice at a time between the user's events.
    m_layout.layoutNextPage();
    m_layoutTimer = new QTimer(this);
    m_layoutTimer->setInterval(0);
    connect(m_layoutTimer, &QTimer::timeout, this, &ReportPreview::layoutMore);
    if (!m_layout.isComplete())
        m_layoutTimer->start();
    // Comes last, as showPage() uses the view and the status label.
    showPage(0);
}

ReportPreview::~ReportPreview() = default;

// The action becomes a child of the dialog, which is what lets findChild() reach it. This method
// hides QWidget's own of the same name, hence the qualified call that ties the shortcut to the
// dialog.
QAction *ReportPreview::addAction(const QString &name, const QString &text, const QKeySequence &key,
                                  void (ReportPreview::*slot)())
{
    auto *a = new QAction(text, this);
    a->setObjectName(name);
    a->setShortcut(key);
    a->setShortcutContext(Qt::WindowShortcut);
    if (slot)
        connect(a, &QAction::triggered, this, slot);
    QWidget::addAction(a);
    return a;
}

int ReportPreview::pageCount() const
{
    return m_layout.pagesLaidOut();
}

bool ReportPreview::layoutComplete() const
{
    return m_layout.isComplete();
}

void ReportPreview::layoutMore()
{
    QElapsedTimer slice;
    slice.start();
    // The time is checked before each page, so a slice can run past 30 ms by the length of one
    // page.
    while (slice.elapsed() < 30 && m_layout.layoutNextPage()) {
    }
    if (m_layout.isComplete())
        m_layoutTimer->stop();
    // A failure also ends the loop above, so it is checked at every tick, before the status is
    // touched.
    if (stopIfFailed())
        return;
    updateStatus();
}

// Any index is accepted. With 2 pages laid out, index 5 lays out up to 4 more; if the report turns
// out to have 4 pages, the clamp gives 3. Stepping back from the first page asks for -1 and gives
// 0.
void ReportPreview::showPage(int index)
{
    while (index >= pageCount() && m_layout.layoutNextPage()) {
    }
    // The constructor calls this before the dialog is visible, when reject() would not keep a
    // later exec() from showing it. A failure found then is left to the first paint or timer tick.
    if (isVisible() && stopIfFailed())
        return;
    // The inner max keeps the upper bound at 0 when there are no pages, since clamp() needs bounds
    // in order.
    m_page = std::clamp(index, 0, std::max(0, pageCount() - 1));
    // Zoom scales the resolution: 96 dpi at 1.25 is 120 dpi, which makes a 210 mm page 992 pixels
    // wide.
    m_view->setPage(m_page, logicalDpiY() * m_zoom);
    updateStatus();
}

bool ReportPreview::stopIfFailed()
{
    const QString failure = m_layout.failure();
    if (failure.isEmpty())
        return false;
    // Told once, however many paintings found it.
    if (!std::exchange(m_stopped, true)) {
        // The flag is already set and the timer stops before the message, so a call arriving while
        // it is shown returns true without a second one.
        m_layoutTimer->stop();
        HibaUzenet(failure, this);
        reject();
    }
    return true;
}

// The limits also hold for repeated steps: from 1.0, seven steps of 1.25 give 4.77 and the eighth
// stops at 5.0.
void ReportPreview::setZoom(double zoom)
{
    m_zoom = std::clamp(zoom, 0.2, 5.0);
    showPage(m_page);
}

// Pages are counted from 1 here. The trailing dots mark a count that may still grow: "1. oldal /
// 3…" while laying out, "1. oldal / 12" when done.
void ReportPreview::updateStatus()
{
    m_status->setText(QStringLiteral("  %1. oldal / %2%3")
                          .arg(m_page + 1)
                          .arg(pageCount())
                          .arg(m_layout.isComplete() ? QString() : QStringLiteral("…")));
}

// Cancelling returns false silently, while a failed write shows its message first.
bool savePdfAs(ReportLayout &layout, QWidget *owner)
{
    FileDialogOptions options;
    options.caption = QStringLiteral("PDF mentés");
    options.filter = QStringLiteral("PDF dokumentumok (*.pdf)");
    options.proposedName = layout.description().title + QStringLiteral(".pdf");
    options.defaultSuffix = QStringLiteral("pdf");
    const std::optional<QString> path = chooseSaveFile(options, owner);
    if (!path)
        return false;
    QString error;
    if (!writePdf(layout, *path, &error)) {
        HibaUzenet(QStringLiteral("A PDF fájl nem menthető: %1").arg(error), owner);
        return false;
    }
    return true;
}

void ReportPreview::savePdf()
{
    savePdfAs(m_layout, this);
    // Writing the file lays out the remaining pages, so the page count may have changed.
    updateStatus();
}

void ReportPreview::print()
{
    printReport(m_layout, this);
    updateStatus();
}

} // namespace lodrin::report
