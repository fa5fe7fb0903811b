#pragma once

#include <QDialog>

class QCheckBox;
class QLineEdit;

namespace lodrin {

// The settings dialog: default city, full screen at start, data folder.
// OK copies the three values into the settings record; nothing is checked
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
};

} // namespace lodrin
