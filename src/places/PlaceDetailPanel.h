#pragma once

#include <QList>
#include <QPair>
#include <QScrollArea>

namespace lodrin {

class DataBinder;
class ElidedLabel;
class Table;

// The register's detail panel: every column of the current place, read-only,
// in six groups, with the services memo at the right edge. The e-mail
// addresses and the web page show as links; clicking one emits
// linkActivated with its field. Its layout is fixed: long values are cut
// (whole in their tooltips), and a window too narrow for the groups scrolls
// the panel sideways.
class PlaceDetailPanel : public QScrollArea
{
    Q_OBJECT
public:
    explicit PlaceDetailPanel(Table &places, QWidget *parent = nullptr);

signals:
    void linkActivated(const QString &field);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    ElidedLabel *link(const QString &field);
    void showCurrent();

    Table &m_places;
    DataBinder *m_binder;
    ElidedLabel *m_name = nullptr;
    QList<QPair<ElidedLabel *, QString>> m_links;
};

} // namespace lodrin
