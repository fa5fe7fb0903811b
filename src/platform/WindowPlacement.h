#pragma once

class QRect;
class QWidget;

namespace lodrin {

// Where a window opens: centred on the free area of its screen, or over the
// window it belongs to (its parent's window; the screen when it has none).
enum class Placement { CentredOnScreen, CentredOverOwner };

// Places `window` the first time it is shown, as it is about to appear: it
// has taken its size by then, and is not yet on the screen, so it shows once,
// in its place.
void placeOnFirstShow(QWidget *window, Placement placement = Placement::CentredOnScreen);

// Centres the window's frame (where the platform already knows it) on `area`.
void centreFrame(QWidget *window, const QRect &area);

} // namespace lodrin
