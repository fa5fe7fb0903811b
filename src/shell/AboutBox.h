#pragma once

#include <QDialog>

namespace lodrin {

// "Névjegy": the program's about box, a fixed dialog centred on the screen.
class Tfrm_Nevjegy : public QDialog
{
    Q_OBJECT
public:
    explicit Tfrm_Nevjegy(QWidget *parent = nullptr);
};

} // namespace lodrin
