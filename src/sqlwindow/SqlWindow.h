#pragma once

#include <QDialog>
#include <QHash>

#include <functional>

class QAction;
class QTabWidget;
class QVBoxLayout;
class QsciScintilla;

namespace lodrin {

class Database;
class DataGrid;
class PagedQuery;

// The free query window: any SQL typed, loaded from or saved to a file, run
// against the store; a query's result in a read-only grid, read a page at a
// time, that the delimited export can write out.
class Tfrm_SQL : public QDialog
{
    Q_OBJECT
public:
    explicit Tfrm_SQL(Database &db, QWidget *parent = nullptr);
    ~Tfrm_SQL() override;

    QAction *action(const QString &name) const { return m_actions.value(name); }
    PagedQuery &result() const { return *m_result; }

    // "Új SQL", "SQL megnyitása", "SQL mentése", "SQL lekérdezés".
    void newSql();
    void openSql();
    void saveSql();
    void run();

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;

private:
    void createActions();
    void closeResult();
    void showResult();
    void editorCommand(const std::function<void(QsciScintilla *)> &command);
    void copyResultRows();
    QString sqlFolder() const;

    Database &m_db;
    PagedQuery *m_result;
    QTabWidget *m_pages;
    QsciScintilla *m_editor;
    QVBoxLayout *m_resultLayout;
    DataGrid *m_grid = nullptr;
    QHash<QString, QAction *> m_actions;
    QString m_fileName;
    bool m_changedData = false;
    bool m_shown = false;
};

// Opens the free query window modally over `parent` and frees it afterwards.
void SzabadLekerdezesNyit(Database &db, QWidget *parent = nullptr);

} // namespace lodrin
