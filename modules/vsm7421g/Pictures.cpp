/*
 * Draws the panel's pictures with QPainter instead of loading image files. ChassisPicture paints
 * the background that TPanelForm puts under its buttons and LED strips, so its coordinates must
 * match the positions used there. PortGlyphPicture paints one connector symbol on a transparent
 * ground. Both return a new pixmap on each call and keep no state; within each, later shapes cover
 * earlier ones, so the drawing order matters.
 */
#include "Pictures.h"

#include <QLinearGradient>
#include <QPainter>

namespace vsm7421g {

QPixmap ChassisPicture()
{
    QPixmap pixmap(629, 113);
    // This colour remains visible outside the rounded corners of the face.
    pixmap.fill(QColor(0x70, 0x40, 0x40)); // the panel colour, 0x404070 as BGR
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient face(0, 0, 0, 113);
    face.setColorAt(0, QColor(0x88, 0x88, 0x98));
    face.setColorAt(1, QColor(0x50, 0x50, 0x60));
    p.setBrush(face);
    p.setPen(QPen(QColor(0x20, 0x20, 0x28), 2));
    // The pen is 2 wide and reaches 1 pixel beyond the rectangle, so the outline runs exactly from
    // 0 to 629 and from 0 to 113.
    p.drawRoundedRect(QRectF(1, 1, 627, 111), 4, 4);
    // Mounting ears with their screw holes.
    p.setBrush(QColor(0x60, 0x60, 0x70));
    // The ears mirror each other: the left one starts at 4, the right one ends at 625, 4 short of
    // the width.
    for (int x : {4, 605}) {
        p.drawRect(x, 6, 20, 101);
        p.setBrush(QColor(0x20, 0x20, 0x20));
        p.drawEllipse(QPointF(x + 10, 20), 4, 4);
        p.drawEllipse(QPointF(x + 10, 93), 4, 4);
        // Puts the ear colour back for the second pass, as the holes changed the brush.
        p.setBrush(QColor(0x60, 0x60, 0x70));
    }
    // The LED field, the two slot bays and the port block.
    p.setPen(QPen(QColor(0x18, 0x18, 0x20), 1));
    p.setBrush(QColor(0x70, 0x40, 0x40));
    // Spans x 30 to 266 and y 14 to 106, enough for the longest LED strips, which end at 98 + 164
    // = 262.
    p.drawRect(30, 14, 236, 92);
    p.setBrush(QColor(0x30, 0x30, 0x38));
    p.drawRect(296, 26, 66, 32);
    p.drawRect(296, 75, 66, 32);
    p.drawRect(376, 28, 250, 70);
    p.setPen(QColor(0xE8, 0xE8, 0xF0));
    QFont font = p.font();
    font.setPixelSize(9);
    p.setFont(font);
    p.drawText(QRect(30, 2, 236, 12), Qt::AlignLeft | Qt::AlignVCenter, "PWR      CONSOLE   GIGA");
    p.drawText(QRect(296, 14, 66, 12), Qt::AlignCenter, "SLOT 1");
    p.drawText(QRect(296, 63, 66, 12), Qt::AlignCenter, "SLOT 2");
    font.setPixelSize(11);
    font.setBold(true);
    p.setFont(font);
    p.drawText(QRect(380, 100, 240, 12), Qt::AlignRight | Qt::AlignVCenter, "VSM-7421G");
    return pixmap;
}

// A glyph value without a case would give an empty, transparent 20 x 20 pixmap.
QPixmap PortGlyphPicture(PortGlyph glyph)
{
    const int width = glyph == PortGlyph::FiberSc ? 40 : 20;
    QPixmap pixmap(width, 20);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x10, 0x10, 0x10), 1));
    switch (glyph) {
    case PortGlyph::Utp:
        // An RJ-45 socket: the opening with its latch notch and the contacts.
        p.setBrush(QColor(0x20, 0x20, 0x20));
        p.drawRect(2, 3, 15, 14);
        p.setBrush(QColor(0x90, 0x90, 0x90));
        p.drawRect(6, 13, 7, 4);
        p.setPen(QColor(0xD0, 0xB0, 0x40));
        // Six contacts, at x = 4, 6, 8, 10, 12 and 14.
        for (int x = 4; x <= 15; x += 2)
            p.drawLine(x, 5, x, 8);
        break;
    // The braces give `shell` its own scope; without them the later case labels would jump past
    // its initialisation, which C++ forbids.
    case PortGlyph::Aui: {
        // A 15-pin D-sub.
        p.setBrush(QColor(0x50, 0x50, 0x58));
        const QPointF shell[] = {{1, 5}, {19, 5}, {16, 15}, {4, 15}};
        p.drawPolygon(shell, 4);
        p.setBrush(QColor(0xD0, 0xB0, 0x40));
        // The dots lie at x = 4.5, 7.25, 10, 12.75 and 15.5, centred on the 20-pixel glyph.
        for (int i = 0; i < 5; ++i)
            p.drawEllipse(QPointF(4.5 + i * 2.75, 8.5), 0.8, 0.8);
        break;
    }
    case PortGlyph::Mtrj:
        p.setBrush(QColor(0x30, 0x30, 0x30));
        p.drawRect(3, 4, 14, 12);
        p.setBrush(QColor(0x70, 0xA0, 0xE0));
        p.drawEllipse(QPointF(7, 10), 2, 2);
        p.drawEllipse(QPointF(13, 10), 2, 2);
        break;
    case PortGlyph::FiberSc:
        // Two square SC receptacles side by side.
        for (int x : {4, 22}) {
            p.setBrush(QColor(0x30, 0x50, 0x90));
            p.drawRect(x, 3, 14, 14);
            p.setBrush(QColor(0xE0, 0xE0, 0xE0));
            p.drawEllipse(QPointF(x + 7, 10), 2.5, 2.5);
        }
        break;
    case PortGlyph::Bnc:
        p.setBrush(QColor(0xB0, 0xB0, 0xB8));
        // Three circles around one centre, painted from the largest to the smallest so that each
        // leaves a ring of the one before.
        p.drawEllipse(QPointF(10, 10), 8, 8);
        p.setBrush(QColor(0x30, 0x30, 0x30));
        p.drawEllipse(QPointF(10, 10), 4, 4);
        p.setBrush(QColor(0xD0, 0xB0, 0x40));
        p.drawEllipse(QPointF(10, 10), 1.2, 1.2);
        break;
    }
    return pixmap;
}

} // namespace vsm7421g
