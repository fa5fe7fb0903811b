#pragma once

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QToolButton;

namespace lodrin {

class Database;
class Table;

// The filter window ("Szűrés"): type, area and active conditions, turned into
// the register's filter text. Nothing is remembered from an earlier use.
class Tfrm_Szur : public QDialog
{
    Q_OBJECT
public:
    explicit Tfrm_Szur(Database &db, QWidget *parent = nullptr);

    // The filter text of the ticked conditions.
    QString szuroSzoveg() const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void chooseType();
    void chooseArea();

    Database &m_db;
    int m_terulet = 0;
    int m_tipus = 0;
    QCheckBox *m_useType;
    QLineEdit *m_typeName;
    QCheckBox *m_useArea;
    QLineEdit *m_areaName;
    QCheckBox *m_activeOnly;
    bool m_focused = false;
};

// Shows the filter window modally. True, with `filterText` set, when the user
// pressed "Szűrés"; false, and `filterText` untouched, otherwise.
bool SzuroFeltetel(Database &db, QString &filterText, QWidget *owner);

// The register's filter switch (the action "Szűrés"): with a filter in force
// it is removed at once; otherwise SzuroFeltetel asks for one and, when given,
// it is put in force. Returns whether a filter is in force afterwards, which
// is the action's checked state. A filter the table refuses is reported.
bool SzuresValtas(Table &places, Database &db, QWidget *owner);

} // namespace lodrin
