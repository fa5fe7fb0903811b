#include "PlaceDetailPanel.h"

#include "DataBinder.h"
#include "Look.h"
#include "Seged.h"
#include "Table.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace lodrin {

PlaceDetailPanel::PlaceDetailPanel(Table &places, QWidget *parent)
    : QWidget(parent), m_places(places), m_binder(new DataBinder(&places, this))
{
    setObjectName(QStringLiteral("detailPanel"));
    setFixedHeight(182);

    auto value = [this](const char *field, bool bold = false) {
        return m_binder->valueLabel(QString::fromLatin1(field), bold);
    };
    auto link = [this](const char *field) { return this->link(QString::fromLatin1(field)); };
    auto box = [](const QString &title) {
        auto *g = new QGroupBox(title);
        auto *grid = new QGridLayout(g);
        grid->setContentsMargins(6, 2, 6, 2);
        grid->setVerticalSpacing(0);
        grid->setHorizontalSpacing(6);
        return std::pair{g, grid};
    };

    auto [general, g1] = box(QStringLiteral("Általános"));
    g1->addWidget(value("ugyfel_nev", true), 0, 0, 1, 4);
    g1->addWidget(look::captionLabel(QStringLiteral("ssz.")), 1, 0);
    g1->addWidget(value("sorszam"), 1, 1);
    g1->addWidget(look::captionLabel(QStringLiteral("ter.")), 1, 2);
    g1->addWidget(value("terulet_nev"), 1, 3);
    g1->setColumnStretch(3, 1);

    auto addressBox = [&](const QString &title, const char *country, const char *postcode, const char *city,
                          const char *street) {
        auto [g, grid] = box(title);
        auto *line = new QHBoxLayout;
        line->setSpacing(8);
        line->addWidget(value(country));
        line->addWidget(value(postcode));
        line->addWidget(value(city), 1);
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
        grid->addWidget(look::captionLabel(QStringLiteral("mobil 1.")), 1, 0);
        grid->addWidget(value(mobile), 1, 1);
        grid->addWidget(look::captionLabel(QStringLiteral("mobil 2.")), 1, 2);
        grid->addWidget(value(mobile2), 1, 3);
        grid->addWidget(look::captionLabel(QStringLiteral("telefon")), 2, 0);
        grid->addWidget(value(phone), 2, 1);
        grid->addWidget(look::captionLabel(QStringLiteral("fax")), 2, 2);
        grid->addWidget(value(fax), 2, 3);
        grid->addWidget(look::captionLabel(QStringLiteral("email")), 3, 0);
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
    g6->addWidget(value("bankszamla"), 0, 1, 1, 3);
    g6->addWidget(look::captionLabel(QStringLiteral("létszám")), 1, 0);
    g6->addWidget(value("letszam"), 1, 1);
    g6->addWidget(look::captionLabel(QStringLiteral("ü.csekk")), 1, 2);
    g6->addWidget(value("udulesicsekk"), 1, 3);
    g6->addWidget(look::captionLabel(QStringLiteral("tól - ig")), 2, 0);
    auto *season = new QHBoxLayout;
    season->setSpacing(4);
    // Room for "00.00" each, so that neither end of the season is cut.
    for (const char *end : {"tol", "ig"}) {
        QLabel *l = value(end);
        l->setMinimumWidth(l->fontMetrics().horizontalAdvance(QStringLiteral("00.00 ")));
        season->addWidget(l);
        if (end[0] == 't')
            season->addWidget(new QLabel(QStringLiteral("-")));
    }
    season->addStretch();
    g6->addLayout(season, 2, 1, 1, 3);
    g6->addWidget(look::captionLabel(QStringLiteral("jutalék%")), 3, 0);
    g6->addWidget(value("jutalek", true), 3, 1);
    g6->addWidget(look::captionLabel(QStringLiteral("össz.díj")), 4, 0);
    g6->addWidget(value("ossz_dij", true), 4, 1);
    g6->addWidget(look::captionLabel(QStringLiteral("össz.jut.")), 5, 0);
    g6->addWidget(value("ossz_jut", true), 5, 1);
    g6->addWidget(link("honlap"), 6, 0, 1, 4);

    auto *services = new QPlainTextEdit;
    services->setObjectName(QStringLiteral("memoSzolgaltatas"));
    services->setReadOnly(true);
    services->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    services->setFont(look::fixedPitchFont());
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
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(2, 0, 2, 2);
    row->addLayout(left, 3);
    row->addLayout(middle, 3);
    row->addWidget(other, 2);
    // The memo takes what is left at the right edge.
    row->addWidget(services, 2);

    connect(&m_places, &Dataset::currentChanged, this, &PlaceDetailPanel::showLinks);
    connect(&m_places, &Dataset::fieldChanged, this, &PlaceDetailPanel::showLinks);
    showLinks();
}

QLabel *PlaceDetailPanel::link(const QString &field)
{
    auto *l = new QLabel;
    l->setObjectName(QStringLiteral("lnk_") + field);
    l->setCursor(Qt::PointingHandCursor);
    l->setTextFormat(Qt::RichText);
    connect(l, &QLabel::linkActivated, this, [this, field] { emit linkActivated(field); });
    m_links.append({l, field});
    return l;
}

void PlaceDetailPanel::showLinks()
{
    for (const auto &[label, field] : std::as_const(m_links)) {
        const QString v = NullStr(m_places.value(field)).toHtmlEscaped();
        label->setText(v.isEmpty() ? QString()
                                   : QStringLiteral("<a href=\"#\" style=\"color:#0000ff;\">%1</a>").arg(v));
    }
}

} // namespace lodrin
