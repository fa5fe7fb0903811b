#pragma once

#include <QList>
#include <QPair>
#include <QWidget>

class QLabel;

namespace lodrin {

class DataBinder;
class Table;

// The register's detail panel: every column of the current place, read-only,
// in six groups, with the services memo at the right edge. The e-mail
// addresses and the web page show as links; clicking one emits
// linkActivated with its field.
class PlaceDetailPanel : public QWidget
{
    Q_OBJECT
public:
    explicit PlaceDetailPanel(Table &places, QWidget *parent = nullptr);

signals:
    void linkActivated(const QString &field);

private:
    QLabel *link(const QString &field);
    void showLinks();

    Table &m_places;
    DataBinder *m_binder;
    QList<QPair<QLabel *, QString>> m_links;
};

} // namespace lodrin
