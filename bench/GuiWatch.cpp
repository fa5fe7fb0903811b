/*
 * An application object that times paint events as it delivers them, and answers questions from
 * that list. A measurement calls start(), causes the input, lets settle() run the events, then
 * reads the figures, all counted from the same start.
 */
#include "GuiWatch.h"

#include <QWidget>

#include <algorithm>

namespace lodrin::bench {
namespace {

int &withOffscreen(int &argc)
{
    // Has to happen before QApplication's constructor runs, which picks the platform; hence the
    // detour through its first argument.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    return argc;
}

QString nameOf(const QObject *o)
{
    if (!o)
        return QString();
    return o->objectName().isEmpty() ? QString::fromLatin1(o->metaObject()->className()) : o->objectName();
}

} // namespace

GuiWatch::GuiWatch(int &argc, char **argv) : QApplication(withOffscreen(argc), argv)
{
    m_clock.start();
}

void GuiWatch::start()
{
    m_paints.clear();
    m_clock.restart();
}

bool GuiWatch::notify(QObject *receiver, QEvent *event)
{
    if (event->type() != QEvent::Paint || !receiver->isWidgetType())
        return QApplication::notify(receiver, event);
    const double start = nowMs();
    const bool done = QApplication::notify(receiver, event);
    // Appended after delivery, so the list is ordered by the end of the paints and firstPaintEndMs
    // can stop at its first match.
    m_paints.push_back({nameOf(receiver), nameOf(receiver->parent()), start, nowMs()});
    return done;
}

double GuiWatch::paintMs() const
{
    double total = 0;
    for (const Paint &p : m_paints)
        total += p.endMs - p.startMs;
    return total;
}

double GuiWatch::lastPaintEndMs() const
{
    double last = 0;
    for (const Paint &p : m_paints)
        last = std::max(last, p.endMs);
    return last;
}

double GuiWatch::firstPaintEndMs(const QString &widget, const QString &parent) const
{
    for (const Paint &p : m_paints)
        if (p.widget == widget && p.parent == parent)
            return p.endMs;
    return -1;
}

void GuiWatch::settle(int quietMs, int limitMs)
{
    QElapsedTimer total;
    total.start();
    QElapsedTimer quiet;
    quiet.start();
    std::size_t seen = m_paints.size();
    while (quiet.elapsed() < quietMs && total.elapsed() < limitMs) {
        processEvents(QEventLoop::AllEvents, 5);
        // Each new paint starts the quiet time afresh: with 80 ms, a paint at 60 puts the end at
        // about 140. Something that repaints forever is stopped by `limitMs`.
        if (m_paints.size() != seen) {
            seen = m_paints.size();
            quiet.restart();
        }
    }
}

double medianOf(const std::function<double()> &work, int runs)
{
    // The figure of this first run is dropped; `runs` must be at least 1.
    work();
    std::vector<double> figures;
    for (int i = 0; i < runs; ++i)
        figures.push_back(work());
    std::sort(figures.begin(), figures.end());
    return figures[figures.size() / 2];
}

} // namespace lodrin::bench
