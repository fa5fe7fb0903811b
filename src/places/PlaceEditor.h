#pragma once

#include <QDialog>

class QTabWidget;

namespace lodrin {

class DataBinder;
class Table;

// The edit window of one place. It works on the register's current row in
// place: the caller has started the insert or the edit, and stores or
// discards the row after the window closes. The editor itself stores nothing.
class Tfrm_Szerkeszt : public QDialog
{
    Q_OBJECT
public:
    explicit Tfrm_Szerkeszt(Table &places, QWidget *parent = nullptr);
    ~Tfrm_Szerkeszt() override;

    // Puts what the focused edit holds into the row; false when it was refused.
    bool commitEdits();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *buildGeneralPage();
    void copyAddress();
    void copyContact();

    Table &m_places;
    Table *m_types;
    Table *m_areas;
    DataBinder *m_binder;
    QTabWidget *m_pages;
};

} // namespace lodrin
