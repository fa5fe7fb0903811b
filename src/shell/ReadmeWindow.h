#pragma once

#include <QDialog>

namespace lodrin {

// "Fontos információk": what the user must know about the program, as one
// read-only, scrolling text on cream, centred on the desktop.
class Tfrm_Readme : public QDialog
{
    Q_OBJECT
public:
    explicit Tfrm_Readme(QWidget *parent = nullptr);
};

} // namespace lodrin
