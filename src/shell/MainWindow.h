#pragma once

#include <QHash>
#include <QMainWindow>

class QAction;
class QIcon;
class QActionGroup;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;

namespace lodrin {

class Database;
class DataBinder;
class DataGrid;
class Table;

// The register of accommodation places: a grid over the places table with a
// detail panel, a quick search in the current order, four orders, a record
// counter, and the actions from which every other window is reached.
class Tfrm_Main : public QMainWindow
{
    Q_OBJECT
public:
    explicit Tfrm_Main(Database &db, QWidget *parent = nullptr);
    ~Tfrm_Main() override;

    Table &places() const { return *m_tbl; }
    Database &database() const { return m_db; }
    QAction *action(const QString &name) const { return m_actions.value(name); }

    // The register's own actions.
    void newPlace();
    void editPlace();
    void deletePlace();
    void chooseOrder(QAction *orderAction);
    void writeToContact();

protected:
    bool event(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    QAction *makeAction(const QString &name, const QString &caption, const QString &category,
                        const QKeySequence &shortcut, const QIcon &icon, void (Tfrm_Main::*slot)());
    void createActions();
    QWidget *buildTopBand();
    QWidget *buildSearchBar();
    QWidget *buildDetailPanel();
    void buildMenus();
    void buildStatusBar();
    void quickSearch(const QString &text);
    void updateCounter();
    // Runs the place editor over the pending row until it is stored or given up.
    void runEditor();
    void openLink(const QString &field);
    void showLinks();

    QList<QPair<QLabel *, QString>> m_links;

    Database &m_db;
    Table *m_tbl;
    DataGrid *m_grid = nullptr;
    DataBinder *m_detail = nullptr;
    QLineEdit *m_search = nullptr;
    QActionGroup *m_orders = nullptr;
    QHash<QString, QAction *> m_actions;
    QLabel *m_panels[4] = {};
    QLabel *m_titleStrip = nullptr;
    QMenu *m_gridMenu = nullptr;
    bool m_shown = false;
};

} // namespace lodrin
