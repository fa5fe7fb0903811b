/*
 * Shows the current place as one row of group boxes with a memo at the right, all at a fixed
 * height. The constructor builds everything and binds the plain values through the binder, which
 * keeps them up to date. Link labels take another path: they are collected in m_links and filled
 * by showCurrent(), which runs after the binder on each change of the table. Clicking a link only
 * emits linkActivated with the field's name; opening it is left to whoever listens.
 */
#include "places/PlaceDetailPanel.h"

#include "platform/DataBinder.h"
#include "platform/DatasetModel.h"
#include "platform/ElidedLabel.h"
#include "platform/Look.h"
#include "datastore/Seged.h"
#include "datastore/Table.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QVBoxLayout>

namespace lodrin {

namespace {

// Height in pixels of both the content and the panel without its scroll bar. The two must agree,
// since the vertical scroll bar is switched off and taller content would be cut.
constexpr int kHeight = 182;

} // namespace

PlaceDetailPanel::PlaceDetailPanel(Table &places, QWidget *parent)
    : QScrollArea(parent), m_places(places), m_binder(new DataBinder(&places, this))
{
    setObjectName(QStringLiteral("detailPanel"));

    // Values are cut to the share of the panel their place gets: their
    // length never moves the layout nor widens the window.
    auto value = [this](const char *field, bool bold = false) {
        return m_binder->valueLabel(QString::fromLatin1(field), bold);
    };
    // Numbers and codes are not cut unless longer than their widest usual value.
    auto whole = [&](const char *field, const char *widest, bool bold = false) {
        ElidedLabel *l = value(field, bold);
        l->setWidest(QString::fromUtf8(widest));
        return l;
    };
    // The this-> is needed: the lambda's own name hides the member function inside its
    // initializer.
    auto link = [this](const char *field) { return this->link(QString::fromLatin1(field)); };
    auto box = [](const QString &title) {
        // Created without a parent; the box gets one when its layout is put into the content
        // widget. Both pointers are returned because the caller fills the grid but places the box.
        auto *g = new QGroupBox(title);
        auto *grid = new QGridLayout(g);
        grid->setContentsMargins(6, 2, 6, 2);
        grid->setVerticalSpacing(0);
        grid->setHorizontalSpacing(6);
        return std::pair{g, grid};
    };

    auto [general, g1] = box(QStringLiteral("Általános"));
    // Kept as a member because showCurrent() overwrites it when the row cannot be read.
    m_name = value("ugyfel_nev", true);
    // The left column's width: a usual name whole.
    m_name->setMinimumWidth(m_name->fontMetrics().averageCharWidth() * 28);
    g1->addWidget(m_name, 0, 0, 1, 4);
    g1->addWidget(look::captionLabel(QStringLiteral("ssz.")), 1, 0);
    g1->addWidget(whole("sorszam", "00000"), 1, 1);
    g1->addWidget(look::captionLabel(QStringLiteral("ter.")), 1, 2);
    g1->addWidget(value("terulet_nev"), 1, 3);
    // Spare width is shared 1 to 3, so the area name gets three quarters of it and the number one
    // quarter.
    g1->setColumnStretch(1, 1);
    g1->setColumnStretch(3, 3);

    auto addressBox = [&](const QString &title, const char *country, const char *postcode, const char *city,
                          const char *street) {
        auto [g, grid] = box(title);
        // The first line has a layout of its own so that its three parts ignore the caption column
        // below. They share the spare width 2 : 1 : 4, which gives the town four sevenths.
        auto *line = new QHBoxLayout;
        line->setSpacing(8);
        line->addWidget(value(country), 2);
        line->addWidget(whole(postcode, "000000"), 1);
        line->addWidget(value(city), 4);
        grid->addLayout(line, 0, 0, 1, 2);
        grid->addWidget(look::captionLabel(QStringLiteral("cím")), 1, 0);
        grid->addWidget(value(street), 1, 1);
        grid->setColumnStretch(1, 1);
        return g;
    };
    auto *address = addressBox(QStringLiteral("Cím adatok"), "cim_orszag", "cim_irsz", "cim_varos", "cim_cim");
    auto *mailing = addressBox(QStringLiteral("Levelezési cím"), "lev_orszag", "lev_irsz", "lev_varos", "lev_cim");

    auto personBox = [&](const QString &title, const QString &nameCaption, const char *name, const char *mobile,
                         const char *mobile2, const char *phone, const char *fax, const char *mail) {
        auto [g, grid] = box(title);
        grid->addWidget(look::captionLabel(nameCaption), 0, 0);
        grid->addWidget(value(name), 0, 1, 1, 3);
        // Only a sample for measuring; the four number labels reserve the width of this text and
        // never show it.
        const char *number = "+36 30 000 0000";
        grid->addWidget(look::captionLabel(QStringLiteral("mobil 1.")), 1, 0);
        grid->addWidget(whole(mobile, number), 1, 1);
        grid->addWidget(look::captionLabel(QStringLiteral("mobil 2.")), 1, 2);
        grid->addWidget(whole(mobile2, number), 1, 3);
        grid->addWidget(look::captionLabel(QStringLiteral("telefon")), 2, 0);
        grid->addWidget(whole(phone, number), 2, 1);
        grid->addWidget(look::captionLabel(QStringLiteral("fax")), 2, 2);
        grid->addWidget(whole(fax, number), 2, 3);
        grid->addWidget(look::captionLabel(QStringLiteral("email")), 3, 0);
        // Made by link() instead of value(), so showCurrent() fills it and not the binder.
        grid->addWidget(link(mail), 3, 1, 1, 3);
        grid->setColumnStretch(1, 1);
        grid->setColumnStretch(3, 1);
        return g;
    };
    auto *contact = personBox(QStringLiteral("Kapcsolattartó"), QStringLiteral("kapcsolattartó"), "kapcsolat", "kapcs_mobil",
                              "kapcs_mobil2", "kapcs_telefon", "kapcs_fax", "kapcs_emil");
    auto *owner = personBox(QStringLiteral("Tulajdonos"), QStringLiteral("tulajdonos"), "tulajdonos", "tul_mobil",
                            "tul_mobil2", "tul_telefon", "tul_fax", "tul_emil");

    auto [other, g6] = box(QStringLiteral("Egyebek"));
    other->setObjectName(QStringLiteral("grpEgyebek"));
    g6->addWidget(look::captionLabel(QStringLiteral("bankszámla")), 0, 0);
    g6->addWidget(whole("bankszamla", "00000000-00000000-00000000"), 0, 1, 1, 3);
    g6->addWidget(look::captionLabel(QStringLiteral("létszám")), 1, 0);
    g6->addWidget(whole("letszam", "0000"), 1, 1);
    g6->addWidget(look::captionLabel(QStringLiteral("ü.csekk")), 1, 2);
    g6->addWidget(whole("udulesicsekk", "N"), 1, 3);
    g6->addWidget(look::captionLabel(QStringLiteral("tól - ig")), 2, 0);
    auto *season = new QHBoxLayout;
    season->setSpacing(4);
    for (const char *end : {"tol", "ig"}) {
        season->addWidget(whole(end, "00.00 "));
        // True for "tol" only, which puts the dash between the two ends and not after the second.
        if (end[0] == 't')
            season->addWidget(new QLabel(QStringLiteral("-")));
    }
    season->addStretch();
    g6->addLayout(season, 2, 1, 1, 3);
    g6->addWidget(look::captionLabel(QStringLiteral("jutalék%")), 3, 0);
    g6->addWidget(whole("jutalek", "00,00%", true), 3, 1);
    g6->addWidget(look::captionLabel(QStringLiteral("össz.díj")), 4, 0);
    g6->addWidget(whole("ossz_dij", "000 000 000", true), 4, 1);
    g6->addWidget(look::captionLabel(QStringLiteral("össz.jut.")), 5, 0);
    g6->addWidget(whole("ossz_jut", "000 000 000", true), 5, 1);
    g6->addWidget(link("honlap"), 6, 0, 1, 4);
    g6->setColumnStretch(1, 2);
    g6->setColumnStretch(3, 1);

    auto *services = new QPlainTextEdit;
    services->setObjectName(QStringLiteral("memoSzolgaltatas"));
    services->setReadOnly(true);
    // With the bar always there the text area keeps its width, so lines wrap at the same place
    // whether the text is short or long.
    services->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    services->setFont(look::fixedPitchFont());
    // Tab passes over the memo, while a click still lets the user select and copy from it.
    services->setFocusPolicy(Qt::ClickFocus);
    m_binder->bind(services, QStringLiteral("szolgaltatas"));

    auto *left = new QVBoxLayout;
    left->setSpacing(0);
    left->addWidget(general);
    left->addWidget(address);
    left->addWidget(mailing);
    auto *middle = new QVBoxLayout;
    middle->setSpacing(0);
    middle->addWidget(contact);
    middle->addWidget(owner);
    auto *content = new QWidget;
    content->setFixedHeight(kHeight);
    auto *row = new QHBoxLayout(content);
    row->setContentsMargins(2, 0, 2, 2);
    // The groups keep their widths; the memo takes what is left at the right edge.
    row->addLayout(left);
    row->addLayout(middle);
    row->addWidget(other);
    // The only item in the row with a stretch factor, so extra window width goes here.
    row->addWidget(services, 1);

    // A window narrower than the groups' least width scrolls the panel sideways.
    setWidget(content);
    // The content follows the panel's width but is not squeezed below its minimum size hint; from
    // that point on it scrolls.
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFixedHeight(kHeight);

    // After the binder has shown the row (it connected first). A closed
    // table (after an archive) leaves nothing to show nor to open.
    for (auto signal : {&Dataset::currentChanged, &Dataset::stateChanged})
        connect(&m_places, signal, this, &PlaceDetailPanel::showCurrent);
    // Covers a value changed within the same row, for example an e-mail address being set, when
    // the current row itself stays.
    connect(&m_places, &Dataset::fieldChanged, this, &PlaceDetailPanel::showCurrent);
    // The signals report later changes only, so the row already current is shown here.
    showCurrent();
}

// Makes a label that acts as a link, named after its field ("lnk_honlap"), and registers it in
// m_links so that showCurrent() fills it. The field name is captured by copy, because the click
// comes long after this call has returned.
ElidedLabel *PlaceDetailPanel::link(const QString &field)
{
    auto *l = new ElidedLabel;
    l->setObjectName(QStringLiteral("lnk_") + field);
    l->setLink(true);
    connect(l, &ElidedLabel::linkActivated, this, [this, field] { emit linkActivated(field); });
    m_links.append({l, field});
    return l;
}

// Refills the link labels from the current row and blanks them when the row is unreadable. The
// name label is written only in the unreadable case; otherwise it keeps what the binder put there,
// which is why this has to run after the binder. Called the other way round, the binder could
// replace the notice.
void PlaceDetailPanel::showCurrent()
{
    // A row that could not be read says so, as its grid row does; its
    // values are blank, not those of a place.
    const bool unread = m_places.isRowUnreadable(m_places.currentIndex());
    if (unread)
        m_name->setValue(DatasetModel::unreadableText());
    for (const auto &[label, field] : std::as_const(m_links))
        label->setValue(unread ? QString() : NullStr(m_places.value(field)));
}

void PlaceDetailPanel::resizeEvent(QResizeEvent *event)
{
    // The base class lays out the viewport first; the height is adjusted afterwards.
    QScrollArea::resizeEvent(event);
    // The scroll bar goes below the groups, which keep their whole height.
    const bool scrolls = width() < widget()->minimumSizeHint().width();
    // Changing the height brings another resize event, but the test looks at the width alone, so
    // the second pass arrives at the same height and it settles. With a bar 14 pixels high the
    // panel is 182 + 14 = 196 when it scrolls and 182 when it does not.
    setFixedHeight(kHeight + (scrolls ? horizontalScrollBar()->sizeHint().height() : 0));
}

} // namespace lodrin
