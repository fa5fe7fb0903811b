#pragma once

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QSpinBox;

namespace lodrin {

// The settings dialog: default city, full screen at start, data folder, and
// the arrivals' days and whether they open after the login. OK copies the values into the settings record; nothing is checked
// and nothing is written to the file before the program ends.
class Tfrm_Beallit : public QDialog
{
    Q_OBJECT
public:
    explicit Tfrm_Beallit(QWidget *parent = nullptr);

protected:
    void showEvent(QShowEvent *event) override;

private:
    QLineEdit *m_city;
    QCheckBox *m_fullScreen;
    QLineEdit *m_folder;
    QSpinBox *m_arrivalDays;
    QCheckBox *m_arrivalsAtLogin;
};

} // namespace lodrin
