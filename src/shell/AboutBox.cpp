/*
 * Lays out the fixed about dialog in pixel coordinates, without layouts. The constructor nests a
 * raised panel in the dialog, fills it with the picture and with text labels made by the local
 * helper, and puts the OK button below it. Positions are relative to the direct parent, so moving
 * the panel moves its contents, while a longer text does not enlarge its label.
 */
#include "shell/AboutBox.h"

#include "platform/Icons.h"
#include "datastore/MakerInfo.h"
#include "datastore/Version.h"
#include "platform/WindowPlacement.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

namespace lodrin {
namespace {

const QColor kMoneyGreen(192, 220, 192);
const QColor kCream(255, 251, 240);

// Creates a label at a fixed place and returns it for further changes of font or wrapping; the
// parent owns it. Without a background argument the colour is invalid and the palette is left
// alone.
QLabel *label(QWidget *parent, const char *name, const QString &text, const QRect &at, Qt::Alignment align,
              const QColor &background = QColor())
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setGeometry(at);
    l->setAlignment(align);
    if (background.isValid()) {
        // A label does not paint its Window colour unless it fills its own background. The text
        // turns black with it, so it stays readable on the pale colour under a dark system
        // palette.
        l->setAutoFillBackground(true);
        QPalette p = l->palette();
        p.setColor(QPalette::Window, background);
        p.setColor(QPalette::WindowText, Qt::black);
        l->setPalette(p);
    }
    return l;
}

} // namespace

Tfrm_Nevjegy::Tfrm_Nevjegy(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frm_Nevjegy"));
    setWindowTitle(QStringLiteral("Névjegy"));
    placeOnFirstShow(this);
    setFixedSize(319, 343);

    auto *panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    panel->setLineWidth(2);
    // The panel leaves 319 - 8 - 303 = 8 pixels free on the right, as on the left, and ends at y
    // 298, above the button at 308.
    panel->setGeometry(8, 8, 303, 290);

    auto *picturePanel = new QFrame(panel);
    picturePanel->setObjectName(QStringLiteral("PicturePanel"));
    picturePanel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    picturePanel->setGeometry(8, 8, 72, 72);
    picturePanel->setAutoFillBackground(true);
    QPalette pp = picturePanel->palette();
    pp.setColor(QPalette::Window, QColor(0, 0, 128));
    picturePanel->setPalette(pp);
    auto *picture = new QLabel(picturePanel);
    picture->setObjectName(QStringLiteral("ProgramIcon"));
    picture->setPixmap(logoPixmap(64));
    // (72 - 64) / 2 = 4 centres the picture in its panel.
    picture->setGeometry(4, 4, 64, 64);
    picture->setAlignment(Qt::AlignCenter);

    QLabel *product = label(panel, "ProductName", QStringLiteral("Morvelt\nV") + QString::fromLatin1(kVersion),
                            QRect(88, 8, 207, 40), Qt::AlignRight | Qt::AlignVCenter, kMoneyGreen);
    QFont big = product->font();
    big.setBold(true);
    big.setPointSize(big.pointSize() + 2);
    product->setFont(big);
    label(panel, "Copyright", QStringLiteral("Zemlar, 2004–2025"), QRect(88, 56, 207, 24),
          Qt::AlignRight | Qt::AlignVCenter);

    QLabel *comments = label(panel, "Comments",
                             QStringLiteral("Szálláshelyek, foglalások, jutalékok, megjegyzések és dokumentumok "
                                            "nyilvántartása egy kis utazási iroda számára."),
                             QRect(8, 88, 287, 64), Qt::AlignLeft | Qt::AlignTop);
    comments->setWordWrap(true);

    QLabel *title = label(panel, "Title", QStringLiteral("Lodrin – szálláshely-nyilvántartás"), QRect(8, 158, 287, 22),
                          Qt::AlignCenter, kCream);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    label(panel, "ContactHeading", QStringLiteral("Elérhetőség"), QRect(8, 188, 287, 20), Qt::AlignCenter, kCream)
        ->setFont(bold);
    // Both parts are filled in by one arg call, so a percent sign and digit inside the first would
    // not be taken for a place marker.
    label(panel, "Contact",
          QStringLiteral("Zemlar\n%1\n%2").arg(QString::fromUtf8(maker::kSupportAddress),
                                             QString::fromUtf8(maker::kWebPage)),
          QRect(8, 212, 287, 70), Qt::AlignHCenter | Qt::AlignTop);

    auto *ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("OKButton"));
    // (319 - 75) / 2 = 122 centres the button in the dialog.
    ok->setGeometry(122, 308, 75, 25);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}

} // namespace lodrin
