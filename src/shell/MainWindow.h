#pragma once

#include "shell/RegisterWindow.h"

#include <QHash>
#include <QMainWindow>

class QAction;
class QActionGroup;
class QLabel;
class QLineEdit;

namespace lodrin {

class Database;
class DataGrid;
struct ActionList;
class Table;

// The register of accommodation places: a grid over the places table with a
// detail panel, a quick search in the current order, four orders, a record
// counter, and the actions (RegisterActions) from which every other window
// is reached.
class Tfrm_Main : public QMainWindow, public RegisterWindow
{
    Q_OBJECT
public:
    // `user` is the login name of the user who logged in.
    Tfrm_Main(Database &db, const QString &user, QWidget *parent = nullptr);
    ~Tfrm_Main() override;

    Table &places() const override { return *m_tbl; }
    Database &database() const override { return m_db; }
    QString user() const override { return m_user; }
    QAction *action(const QString &name) const override { return m_actions.value(name); }
    QWidget *widget() override { return this; }

    void chooseOrder(QAction *orderAction);
    // Selects the whole quick-search text and puts the focus there.
    void focusQuickSearch() override;
    void setVisible(bool visible) override;

protected:
    bool event(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void createActions();
    QWidget *buildTopBand();
    QWidget *buildSearchBar();
    void buildMenus();
    void buildStatusBar();
    template<typename Container> void fill(Container *target, const ActionList &list) const;
    void quickSearch(const QString &text);
    void updateCounter();
    // Actions on the current place are on only while there is one to act on.
    void updateActionStates();
    void placeWindow();

    Database &m_db;
    QString m_user;
    Table *m_tbl;
    DataGrid *m_grid = nullptr;
    QLineEdit *m_search = nullptr;
    QActionGroup *m_orders = nullptr;
    QHash<QString, QAction *> m_actions;
    QList<QAction *> m_placeActions;
    QLabel *m_panels[4] = {};
    bool m_shown = false;
    bool m_placed = false;
};

} // namespace lodrin
