#pragma once

#include "platform/RecordEditor.h"

class QLineEdit;
class QPlainTextEdit;
class QTabWidget;

namespace lodrin {

// The editor of one booker: the name, address and contacts on the page
// "Általános adatok", the free-text note on "Megjegyzés". Leaving the
// postcode edit fills the city from the postcode directory.
class Tfrm_TorzsFoglalo_Szerkeszt : public RecordEditor
{
    Q_OBJECT
public:
    Tfrm_TorzsFoglalo_Szerkeszt(Table &table, QWidget *parent);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    QTabWidget *m_pages;
    QLineEdit *m_postcode = nullptr;
};

} // namespace lodrin
