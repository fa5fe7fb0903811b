/*
 * Draws the program's icons and logo with QPainter instead of loading pictures. icon() has
 * render() make a pixmap for each size, and render() scales the painter so that draw() can work in
 * one set of coordinates. Every pixmap gets a new painter, so pens and brushes do not carry over
 * from one icon to the next, but within an icon they do, and later shapes cover earlier ones: the
 * order of calls matters. Being pixmaps, they need the GUI application to exist first.
 */
#include "platform/Icons.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace lodrin {
namespace {

const QColor kInk(0x2b, 0x4a, 0x6f);    // navy outlines
const QColor kAccent(0x3f, 0x8f, 0xd2); // blue fills
const QColor kGreen(0x2e, 0x9d, 0x5b);
const QColor kRed(0xcc, 0x3b, 0x3b);
const QColor kPaper(0xfb, 0xfb, 0xf7);
const QColor kGold(0xe8, 0xb3, 0x2e);

// Everything is drawn on a 24 × 24 grid and scaled.
void draw(QPainter &p, IconId id)
{
    // Each case starts with this pen and no brush; a case that changes the pen and wants this one
    // back must set it again.
    QPen ink(kInk, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(ink);
    // Outlined with whatever pen is set, and leaves the paper brush behind.
    auto sheet = [&p](QRectF r) {
        p.setBrush(kPaper);
        p.drawRoundedRect(r, 1.5, 1.5);
    };
    // Lines are 3.5 apart: lines(7, 7, 7, 3) draws at y 7, 10.5 and 14, from x 7 to 14.
    auto lines = [&p](qreal x, qreal y, qreal w, int n) {
        for (int i = 0; i < n; ++i)
            p.drawLine(QPointF(x, y + i * 3.5), QPointF(x + w, y + i * 3.5));
    };
    // The white outline sets the badge off from the sheet under it. The pen stays white
    // afterwards.
    auto badge = [&p](QColor c, QPointF centre) {
        p.setPen(QPen(Qt::white, 1.2));
        p.setBrush(c);
        p.drawEllipse(centre, 5.2, 5.2);
    };
    // A sheet with a round badge at its corner, the pen set for the badge's sign.
    auto badgedSheet = [&](QColor c) {
        sheet({4, 2, 13, 18});
        lines(7, 7, 7, 3);
        badge(c, {17, 17});
        p.setPen(QPen(Qt::white, 1.8));
    };
    // The handle starts 0.72 r from the centre on both axes, about 1.02 r away, so it begins at
    // the rim. For centre (10, 10) and r 6 it runs from 14.32 to 20.2 on each axis.
    auto magnifier = [&p, &ink](QPointF c, qreal r) {
        p.setPen(ink);
        p.setBrush(QColor(0xdd, 0xee, 0xfb));
        p.drawEllipse(c, r, r);
        p.setPen(QPen(kInk, 2.6, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(c + QPointF(r * 0.72, r * 0.72), c + QPointF(r * 1.7, r * 1.7));
    };

    switch (id) {
    case IconId::New:
        badgedSheet(kGreen);
        // The arms reach 3 from the badge's centre at (17, 17), inside its radius of 5.2.
        p.drawLine(QPointF(17, 14), QPointF(17, 20));
        p.drawLine(QPointF(14, 17), QPointF(20, 17));
        break;
    case IconId::Edit: {
        sheet({3, 3, 13, 18});
        lines(6, 8, 7, 3);
        p.setBrush(kGold);
        QPolygonF pencil{{21, 6}, {23, 8}, {13, 18}, {10, 19}, {11, 16}};
        p.drawPolygon(pencil);
        break;
    }
    case IconId::Delete:
        badgedSheet(kRed);
        // 2.2 on each axis is about 3.1 along the diagonal, nearly the reach of the plus sign
        // above.
        p.drawLine(QPointF(14.8, 14.8), QPointF(19.2, 19.2));
        p.drawLine(QPointF(19.2, 14.8), QPointF(14.8, 19.2));
        break;
    case IconId::Refresh: {
        p.setPen(QPen(kGreen, 2.4, Qt::SolidLine, Qt::RoundCap));
        p.setBrush(Qt::NoBrush);
        // Qt counts angles in sixteenths of a degree, anticlockwise from three o'clock: the arc
        // runs from 30° to 310° and leaves a gap of 80° on the right. The arrowhead sits at the
        // 30° end.
        p.drawArc(QRectF(4, 4, 16, 16), 30 * 16, 280 * 16);
        p.setBrush(kGreen);
        p.setPen(Qt::NoPen);
        p.drawPolygon(QPolygonF{{15, 2.5}, {21.5, 6.5}, {14.5, 10}});
        break;
    }
    case IconId::Search:
        magnifier({10, 10}, 6);
        break;
    case IconId::DetailSearch:
        sheet({2, 2, 12, 16});
        lines(5, 6, 6, 3);
        // Drawn last so that the lens covers the corner of the sheet.
        magnifier({15, 14}, 4.5);
        break;
    case IconId::Filter: {
        p.setBrush(kAccent);
        p.drawPolygon(QPolygonF{{3, 4}, {21, 4}, {14, 12}, {14, 20}, {10, 18}, {10, 12}});
        break;
    }
    case IconId::Order: {
        p.setPen(QPen(kInk, 2, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(7, 4), QPointF(7, 20));
        p.drawLine(QPointF(3.5, 16.5), QPointF(7, 20));
        p.drawLine(QPointF(10.5, 16.5), QPointF(7, 20));
        // Back to the thinner pen for the bars, which get shorter downwards: 8, 6 and 4.
        p.setPen(ink);
        p.setBrush(kAccent);
        p.drawRect(QRectF(13, 4, 8, 3));
        p.drawRect(QRectF(13, 10.5, 6, 3));
        p.drawRect(QRectF(13, 17, 4, 3));
        break;
    }
    case IconId::Label: {
        p.setBrush(kGold);
        QPainterPath tag;
        tag.moveTo(3, 11);
        tag.lineTo(11, 3);
        tag.lineTo(21, 3);
        tag.lineTo(21, 13);
        tag.lineTo(13, 21);
        tag.closeSubpath();
        p.drawPath(tag);
        p.setBrush(kPaper);
        // The hole is painted in the paper colour, not cut out, so it does not show the
        // background.
        p.drawEllipse(QPointF(17, 7), 1.8, 1.8);
        break;
    }
    case IconId::Mail:
    case IconId::Newsletter: {
        // The back sheet must be drawn first, for the envelope to cover most of it.
        if (id == IconId::Newsletter) {
            p.setBrush(QColor(0xdd, 0xee, 0xfb));
            p.drawRect(QRectF(5, 3, 17, 11));
        }
        p.setBrush(kPaper);
        const QRectF r = id == IconId::Mail ? QRectF(2.5, 5.5, 19, 13) : QRectF(2, 8, 17, 12);
        p.drawRect(r);
        // The flap goes from corner to corner through a point 1.5 below the middle: (12, 13.5) for
        // Mail.
        p.drawPolyline(QPolygonF{r.topLeft(), QPointF(r.center().x(), r.center().y() + 1.5), r.topRight()});
        break;
    }
    case IconId::Attach: {
        p.setPen(QPen(kInk, 1.8, Qt::SolidLine, Qt::RoundCap));
        p.setBrush(Qt::NoBrush);
        QPainterPath clip;
        clip.moveTo(15, 7);
        clip.lineTo(15, 17);
        // A negative sweep runs clockwise: from (15, 17.5) round the bottom to (9, 17.5). arcTo()
        // joins the path to the arc's start with a line, which closes the half unit left after
        // (15, 17).
        clip.arcTo(QRectF(9, 14, 6, 7), 0, -180);
        clip.lineTo(9, 5);
        // Clockwise again, this time over the top, from (9, 5.5) to (18, 5.5).
        clip.arcTo(QRectF(9, 2, 9, 7), 180, -180);
        clip.lineTo(18, 16);
        p.drawPath(clip);
        break;
    }
    case IconId::Notes:
        p.setBrush(QColor(0xff, 0xf1, 0x9c));
        p.drawRect(QRectF(4, 3, 16, 18));
        lines(7, 8, 10, 4);
        break;
    case IconId::Print:
        sheet({7, 2, 10, 8});
        p.setBrush(kAccent);
        p.drawRoundedRect(QRectF(3, 9, 18, 9), 2, 2);
        // One sheet is drawn before the body and this one after it, so the paper seems to go in
        // behind and come out in front.
        sheet({7, 14, 10, 8});
        lines(9, 17, 6, 2);
        break;
    case IconId::Bookings: {
        sheet({3, 5, 18, 16});
        p.setBrush(kRed);
        p.drawRect(QRectF(3, 5, 18, 4.5));
        p.setPen(QPen(kInk, 1.8, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(8, 3), QPointF(8, 7));
        p.drawLine(QPointF(16, 3), QPointF(16, 7));
        // No outline, as it would fill much of such small squares.
        p.setPen(Qt::NoPen);
        p.setBrush(kAccent);
        // Columns start at 6, 10.5 and 15 and rows at 12 and 16, so the last square ends at (17.8,
        // 18.6), inside the sheet.
        for (int r = 0; r < 2; ++r)
            for (int c = 0; c < 3; ++c)
                p.drawRect(QRectF(6 + c * 4.5, 12 + r * 4, 2.8, 2.6));
        break;
    }
    case IconId::Settings: {
        p.setBrush(kAccent);
        QPainterPath gear;
        // Sixteen corners 22.5° apart, by turns 10 and 7.5 from the centre, give eight teeth.
        for (int i = 0; i < 16; ++i) {
            const qreal a = i * M_PI / 8;
            const qreal r = (i % 2 == 0) ? 10 : 7.5;
            const QPointF pt(12 + r * std::cos(a), 12 + r * std::sin(a));
            // The first corner has to be a moveTo(), or the outline would start from the path's
            // origin at (0, 0).
            i == 0 ? gear.moveTo(pt) : gear.lineTo(pt);
        }
        gear.closeSubpath();
        p.drawPath(gear);
        p.setBrush(kPaper);
        p.drawEllipse(QPointF(12, 12), 3.2, 3.2);
        break;
    }
    case IconId::Help:
    case IconId::Important: {
        p.setBrush(id == IconId::Help ? kAccent : kGold);
        if (id == IconId::Help)
            p.drawEllipse(QPointF(12, 12), 9.5, 9.5);
        else
            p.drawPolygon(QPolygonF{{12, 2.5}, {22, 20.5}, {2, 20.5}});
        QFont f = p.font();
        f.setBold(true);
        // In pixels, so the sign scales with the grid; a size in points would also depend on the
        // device's resolution.
        f.setPixelSize(13);
        p.setFont(f);
        p.setPen(id == IconId::Help ? Qt::white : kInk);
        // The box is centred on y 12 for the circle but on 15 for the triangle, whose centre of
        // mass lies at 14.5.
        p.drawText(QRectF(0, id == IconId::Help ? 2 : 5, 24, 20), Qt::AlignCenter,
                   id == IconId::Help ? QStringLiteral("?") : QStringLiteral("!"));
        break;
    }
    case IconId::Web:
        p.setBrush(QColor(0xdd, 0xee, 0xfb));
        p.drawEllipse(QPointF(12, 12), 9.5, 9.5);
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QPointF(12, 12), 4.5, 9.5);
        p.drawLine(QPointF(2.5, 12), QPointF(21.5, 12));
        // At 5 above or below the centre the circle is about 8.1 wide to each side, so lines
        // reaching 7.5 end just inside the rim.
        p.drawLine(QPointF(4.5, 7), QPointF(19.5, 7));
        p.drawLine(QPointF(4.5, 17), QPointF(19.5, 17));
        break;
    case IconId::News: {
        p.setBrush(kGold);
        QPolygonF star;
        for (int i = 0; i < 10; ++i) {
            // y grows downwards, so -90° is the top: the first point is (12, 2.5), and the others
            // follow every 36°, outer and inner by turns.
            const qreal a = -M_PI / 2 + i * M_PI / 5;
            const qreal r = i % 2 == 0 ? 10 : 4.2;
            star << QPointF(12 + r * std::cos(a), 12.5 + r * std::sin(a));
        }
        p.drawPolygon(star);
        break;
    }
    case IconId::Close: {
        p.setBrush(QColor(0xc9, 0xa2, 0x7c));
        p.drawRect(QRectF(4, 3, 11, 18));
        p.setPen(QPen(kRed, 2.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawLine(QPointF(12, 12), QPointF(21, 12));
        p.drawPolyline(QPolygonF{{18, 8.5}, {21.5, 12}, {18, 15.5}});
        break;
    }
    case IconId::Accept:
        p.setPen(QPen(kGreen, 3.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPolyline(QPolygonF{{4, 12.5}, {10, 18.5}, {20.5, 5.5}});
        break;
    case IconId::Users:
        p.setBrush(kAccent);
        p.drawEllipse(QPointF(12, 8), 4.5, 4.5);
        // Only the upper half of the ellipse is drawn, down to y 20.5; the whole would reach 27.5
        // and leave the grid.
        p.drawChord(QRectF(4, 13.5, 16, 14), 0, 180 * 16);
        break;
    case IconId::Copy:
        sheet({3, 3, 11, 14});
        // The second sheet covers part of the first, so only this one gets lines.
        sheet({9, 8, 11, 14});
        lines(11.5, 12.5, 6, 2);
        break;
    case IconId::Pdf:
        // A page with a red band: a document written out, not a copy.
        sheet({5, 2, 14, 20});
        lines(8, 6, 8, 3);
        p.setBrush(kRed);
        p.drawRoundedRect(QRectF(3, 13, 18, 6.5), 1.5, 1.5);
        break;
    case IconId::Choose:
        p.setBrush(kPaper);
        p.drawRoundedRect(QRectF(2.5, 6.5, 19, 11), 2, 2);
        p.setBrush(kInk);
        // The dots are at x 7.5, 12 and 16.5, even about the middle of the frame.
        for (int i = 0; i < 3; ++i)
            p.drawEllipse(QPointF(7.5 + i * 4.5, 12), 1.2, 1.2);
        break;
    }
}

QPixmap render(IconId id, int size)
{
    QPixmap pm(size, size);
    // A new pixmap's contents are undefined until filled, and the icon needs a clear background.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // Pen widths scale as well: the 1.6 outline is 3.2 pixels wide at size 48 and about 1.1 at 16.
    p.scale(size / 24.0, size / 24.0);
    draw(p, id);
    return pm;
}

} // namespace

QIcon icon(IconId id)
{
    QIcon out;
    // Each size is drawn afresh, which keeps the edges sharper than shrinking one large picture
    // would.
    for (int size : {16, 24, 32, 48})
        out.addPixmap(render(id, size));
    return out;
}

QPixmap logoPixmap(int size)
{
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // The logo has a grid of its own, 48 × 48, so these coordinates do not fit draw().
    p.scale(size / 48.0, size / 48.0);
    // A roof over a door, with the waves of a lake under it.
    p.setPen(Qt::NoPen);
    p.setBrush(kAccent);
    p.drawRoundedRect(QRectF(1, 1, 46, 46), 8, 8);
    p.setBrush(kPaper);
    p.drawPolygon(QPolygonF{{24, 7}, {40, 21}, {36, 21}, {36, 33}, {12, 33}, {12, 21}, {8, 21}});
    p.setBrush(kRed);
    // Drawn after the house so that the roof covers its upper edges.
    p.drawPolygon(QPolygonF{{24, 5}, {42, 21}, {38, 21}, {24, 9}, {10, 21}, {6, 21}});
    p.setBrush(kInk);
    // The door ends at y 33, level with the foot of the house.
    p.drawRect(QRectF(21, 24, 6, 9));
    p.setPen(QPen(kPaper, 2.2, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    for (int row = 0; row < 2; ++row) {
        QPainterPath wave;
        const qreal y = 38 + row * 5;
        wave.moveTo(8, y);
        // Four arcs of 8 units take the wave from x 8 to 40. A curve rises half as far as its
        // control point, so the crests stand 1.5 above y.
        for (int k = 0; k < 4; ++k)
            wave.quadTo(QPointF(12 + k * 8, y - 3), QPointF(16 + k * 8, y));
        p.drawPath(wave);
    }
    return pm;
}

} // namespace lodrin
