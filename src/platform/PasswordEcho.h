#pragma once

class QLineEdit;

namespace lodrin {

// Makes `edit` a password box that shows '*' for every character typed,
// whatever mask character the current style would draw.
void showStars(QLineEdit *edit);

} // namespace lodrin
