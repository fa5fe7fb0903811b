#pragma once

#include "platform/DatasetModel.h"
#include "platform/Icons.h"
#include "datastore/Seged.h"
#include "datastore/Table.h"

#include <QDialog>
#include <QKeySequence>
#include <QSize>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <optional>

class QAction;
class QLineEdit;
class QMenu;
class QToolBar;

namespace lodrin {

class DataGrid;
class Database;
class ListWindow;
class RecordEditor;

// What makes one list window different from another: everything else
// (actions, keys, find box, choose-one mode, entry steps) is shared.
struct ListDescription
{
    QString objectName;   // the window's name, for tests and for the windows that open it
    QString caption;
    QString table;
    QStringList orderFields; // empty: the table's key order
    QString indexName;       // an order by index name instead of fields
    QList<DatasetModel::Column> columns;
    QList<int> columnChars;  // width of each column but the last, in average characters
    QString keyField;
    QString nameField;       // what the name variants of the entry routines hand back
    QString findField;       // empty: no find box and no "Kereső"
    QSize size{380, 440};

    // Action captions; the user and label lists name some of them differently.
    QString captionNew = QStringLiteral("Új sor");
    QString captionEdit = QStringLiteral("Szerkeszt");
    QString captionDelete = QStringLiteral("Sor törlése");
    QString captionFind = QStringLiteral("Kereső");
    QString captionAccept = QStringLiteral("Elfogad");
    QString captionClose = QStringLiteral("Bezár");

    // Enter in the grid runs "Szerkeszt" when not choosing (the user list).
    bool enterInGridEdits = false;

    // Set when the program numbers the key of a new row: MAX+1 as the row
    // starts, claimed as it is stored (claimNumber). Unset when the table
    // fills the key itself.
    std::optional<NumberedColumn> numberedKey;

    // Makes the editor of the list's current row (a child of the list window).
    std::function<RecordEditor *(ListWindow &list)> editor;

    // What one list does beyond the shared actions (a booker's history): on
    // the tool bar and the pop-up menu after "Sor törlése", with its key.
    struct Action
    {
        QString name; // the QAction's object name
        QString caption;
        IconId image;
        QKeySequence key;
        std::function<void(ListWindow &list)> run;
    };
    QList<Action> actions;
};

// The list window of every code list and register: a read-only grid over one
// table, an optional find-as-you-type box, a tool bar and a grid pop-up menu
// of the same actions, and a choose-one mode (Valaszt) in which Enter or a
// double click accepts the current row. Action shortcuts win over keys typed
// into the window's controls.
class ListWindow : public QDialog
{
    Q_OBJECT
public:
    ListWindow(Database &db, ListDescription description, QWidget *parent = nullptr);
    ~ListWindow() override;

    const ListDescription &description() const { return m_desc; }
    Database &database() const { return m_db; }
    Table &table() const { return *m_table; }
    DataGrid *grid() const { return m_grid; }
    QLineEdit *findBox() const { return m_find; }
    QToolBar *toolBar() const { return m_toolBar; }
    QMenu *popupMenu() const { return m_popup; }

    QAction *aUj() const { return m_aUj; }
    QAction *aSzerkeszt() const { return m_aSzerkeszt; }
    QAction *aTorol() const { return m_aTorol; }
    QAction *aKeres() const { return m_aKeres; } // null without a find box
    QAction *aElfogad() const { return m_aElfogad; }
    QAction *aBezar() const { return m_aBezar; }
    // One of the description's own actions, by name; null when there is none.
    QAction *action(const QString &name) const;

    // Choose-one mode: "Elfogad" is enabled and shown exactly then.
    bool valaszt() const { return m_valaszt; }
    void setValaszt(bool on);

    // The entry steps of every list: makes the window, opens the table, lets
    // `position` pick the starting row, shows the window modally and, when a
    // row was accepted, lets `accepted` read it. The table is closed and the
    // window freed on every way out. True when a row was accepted.
    static bool run(Database &db, const ListDescription &description, bool choose,
                    const std::function<void(Table &)> &position, const std::function<void(Table &)> &accepted,
                    QWidget *parent = nullptr);
    // The steps for a list with an integer key: starts on the row whose key
    // equals `initialKey` (else on the first row), returns the accepted row's
    // key (NULL as 0) and, when `name` is given, sets it to the row's name
    // (NULL as empty); −1 and `name` untouched when nothing was accepted.
    static int runForKey(Database &db, const ListDescription &description, int initialKey, bool choose,
                         QString *name = nullptr, QWidget *parent = nullptr);

public slots:
    void newRow();
    void editRow();
    void deleteRow();
    void focusFind();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QAction *makeAction(const QString &name, const QString &caption, IconId image,
                        const QList<QKeySequence> &keys);
    // The description's own actions, made and connected.
    QList<QAction *> ownActions();
    void runEditor();
    void find(const QString &text);

    Database &m_db;
    ListDescription m_desc;
    Table *m_table;
    DataGrid *m_grid = nullptr;
    QLineEdit *m_find = nullptr;
    QToolBar *m_toolBar = nullptr;
    QMenu *m_popup = nullptr;
    QAction *m_aUj = nullptr;
    QAction *m_aSzerkeszt = nullptr;
    QAction *m_aTorol = nullptr;
    QAction *m_aKeres = nullptr;
    QAction *m_aElfogad = nullptr;
    QAction *m_aBezar = nullptr;
    bool m_valaszt = false;
};

} // namespace lodrin
