#pragma once

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <functional>

namespace lodrin::test {

// Runs `step` on the next modal window that opens (the call that opens it
// runs exec(), so the step must be queued before that call).
inline void whenModal(std::function<void(QWidget *)> step, int triesLeft = 200)
{
    QTimer::singleShot(10, [step = std::move(step), triesLeft]() mutable {
        QWidget *modal = QApplication::activeModalWidget();
        // Active too, so that the focus it set on showing is in place.
        if (modal && modal->isVisible() && QApplication::activeWindow() == modal)
            step(modal);
        else if (triesLeft > 0)
            whenModal(std::move(step), triesLeft - 1);
    });
}

} // namespace lodrin::test
