#pragma once

#include "platform/RecordEditor.h"

class QLineEdit;

namespace lodrin {

// The editor of one user: the name, bound to the row, and the password typed
// twice. The stored password is never shown: both password boxes start empty
// and OK always needs the password, which is stored hashed.
class Tfrm_FelhasznaloSzerkeszt : public RecordEditor
{
    Q_OBJECT
public:
    Tfrm_FelhasznaloSzerkeszt(Table &table, QWidget *parent);

protected:
    bool validate() override;
    void storeFailed(const QString &engineMessage) override;
    void showEvent(QShowEvent *event) override;

private:
    QLineEdit *m_name;
    QLineEdit *m_password;
    QLineEdit *m_again;
};

} // namespace lodrin
