#pragma once

// What the GUI benchmarks measure: the paint events of every widget, counted
// and timed as the application delivers them (before and after each, which a
// plain event filter cannot see), on the offscreen platform. An operation is
// timed from its input to the end of the last paint it caused.

#include <QApplication>
#include <QElapsedTimer>
#include <QString>

#include <functional>
#include <vector>

namespace lodrin::bench {

class GuiWatch : public QApplication
{
public:
    // Sets the offscreen platform unless another one is asked for.
    GuiWatch(int &argc, char **argv);

    struct Paint
    {
        QString widget;  // the painted widget's object name, or its class
        QString parent;  // the same of its parent
        double startMs;  // since start()
        double endMs;
    };

    // Forgets the paints so far; times count from here.
    void start();
    const std::vector<Paint> &paints() const { return m_paints; }
    // Time spent inside paint events since start().
    double paintMs() const;
    // When the last paint ended, since start(); 0 when nothing painted.
    double lastPaintEndMs() const;
    // When the first paint of a widget named `widget` whose parent is named
    // `parent` ended (a view's rows: "qt_scrollarea_viewport" in the view);
    // -1 when there was none.
    double firstPaintEndMs(const QString &widget, const QString &parent) const;
    // Since start().
    double nowMs() const { return double(m_clock.nsecsElapsed()) / 1e6; }
    // Runs events until nothing has painted for `quietMs` (at most `limitMs`).
    void settle(int quietMs = 80, int limitMs = 5000);

    bool notify(QObject *receiver, QEvent *event) override;

private:
    QElapsedTimer m_clock;
    std::vector<Paint> m_paints;
};

// The median of `runs` runs of `work`, each returning its own figure, after
// one untimed run.
double medianOf(const std::function<double()> &work, int runs);

} // namespace lodrin::bench
