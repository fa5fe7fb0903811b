#pragma once

#include "datastore/UserSqlConnection.h"

#include <QDialog>
#include <QHash>

#include <functional>

class QAction;
class QLabel;
class QTabWidget;
class QsciScintilla;

namespace lodrin {

class DataGrid;
class PagedQuery;

// The free query window: any SQL typed, loaded from or saved to a file, run
// against the store; a query's result in a read-only grid, read a page at a
// time, that the delimited export can write out. The first rows show at once
// whatever the result's size; the count of all rows follows under the grid. Statements run on a
// connection of the window's own (UserSqlConnection), opened at the first run;
// while one runs the window keeps answering, and "Megállít" (Esc) stops it.
class Tfrm_SQL : public QDialog
{
    Q_OBJECT
public:
    explicit Tfrm_SQL(Database &db, QWidget *parent = nullptr);
    ~Tfrm_SQL() override;

    QAction *action(const QString &name) const { return m_actions.value(name); }
    PagedQuery &result() const { return *m_result; }

    // "Új SQL", "SQL megnyitása", "SQL mentése", "SQL lekérdezés", "Megállít".
    void newSql();
    void openSql();
    void saveSql();
    void run();
    void stop();

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;

private:
    void createActions();
    // The text to run: the editor's selection if there is one, else all of it.
    QString statement() const;
    void setRunning(bool running);
    void closeResult();
    void showResult();
    // Waits for the count of all rows (the window answers meanwhile); false,
    // with the reason in `error`, when it failed or was stopped.
    bool countResult(QString *error);
    void showCount();
    void editorCommand(const std::function<void(QsciScintilla *)> &command);
    void copyResultRows();
    QString sqlFolder() const;

    Database &m_db;
    UserSqlConnection m_connection;
    PagedQuery *m_result;
    QTabWidget *m_pages;
    QsciScintilla *m_editor;
    DataGrid *m_grid;
    QLabel *m_rowCount;
    QHash<QString, QAction *> m_actions;
    QString m_fileName;
    bool m_changedData = false;
    bool m_shown = false;
    bool m_running = false;
    bool m_runningBeforeLongRead = false;
};

// Opens the free query window modally over `parent` and frees it afterwards.
void SzabadLekerdezesNyit(Database &db, QWidget *parent = nullptr);

} // namespace lodrin
