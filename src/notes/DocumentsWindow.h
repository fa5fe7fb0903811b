#pragma once

#include <QDialog>

class QLabel;
class QMenu;

namespace lodrin {

class DataGrid;
class Database;
class Table;

// The documents attached to one place ("Csatolt dokumentumok"): links to
// files elsewhere on the disk, by full path, with the current link's path
// under the grid; a click on it opens the file. Attaching stores the link at
// once; removing a link leaves the file alone.
class Tfrm_Megj : public QDialog
{
    Q_OBJECT
public:
    // Lists the links of the place `placeKey`; when they cannot be read,
    // links() is not open and its lastError() tells why.
    Tfrm_Megj(Database &db, Table &places, int placeKey, QWidget *parent = nullptr);
    ~Tfrm_Megj() override;

    Table &links() const { return *m_links; }
    DataGrid *grid() const { return m_grid; }
    QAction *action(const QString &name) const;

    void attach();
    void removeLink();
    void openDocument();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:

    int m_placeKey;
    Table *m_links;
    DataGrid *m_grid = nullptr;
    QLabel *m_path = nullptr;
};

// Shows the documents of the place on which `places` stands, modally, and
// returns when the user closes the window. An empty register has no place
// and shows nothing.
void showAttachedDocuments(Database &db, Table &places, QWidget *parent = nullptr);

} // namespace lodrin
