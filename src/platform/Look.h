#pragma once

#include <QColor>
#include <QFont>
#include <QString>

class QDateEdit;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace lodrin::look {

// The program's shared looks, so that every window agrees.

// Memos of notes and services: Courier New where it exists, else the
// system's fixed-pitch font.
QFont fixedPitchFont();

// The small grey caption in front of a value of a detail panel.
QLabel *captionLabel(const QString &text);

// A find-as-you-type box: money-green background, bold text.
void makeFindBox(QLineEdit *edit);

// A date picker with up-down buttons and no calendar, in Hungarian date form.
// Tab (and so Enter) leaves it at once instead of stepping through its year,
// month and day; the arrow keys still move between them.
QDateEdit *datePicker(const QString &objectName, QWidget *parent);

// "OK" and "Mégsem" at the right of a row, named btnOK and btnMegsem.
// Neither is a default button: Enter moves between controls and must never
// store or discard.
QHBoxLayout *okCancelRow(QWidget *parent, QPushButton **ok, QPushButton **cancel);

// An editor window of a fixed size: `body` (its pages) over the OK/Mégsem row.
void layOutEditor(QWidget *window, QWidget *body, QPushButton **ok, QPushButton **cancel);

} // namespace lodrin::look
