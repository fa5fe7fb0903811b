#pragma once

#include <QIcon>
#include <QPixmap>

namespace lodrin {

// The program's own icon set, drawn in code so that a bare machine without
// any icon theme shows the same flat, two-colour glyphs.
enum class IconId {
    New, Edit, Delete, Refresh, Search, DetailSearch, Filter, Order, Label, Mail, Attach, Notes, Print,
    Bookings, Newsletter, Settings, Help, Important, Web, News, Close, Accept, Users, Copy, Choose, Pdf,
};

QIcon icon(IconId id);
// The picture at the top left of the main window.
QPixmap logoPixmap(int size);

} // namespace lodrin
