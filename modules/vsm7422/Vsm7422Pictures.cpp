/*
 * Paints the panel images at run time with QPainter. Each picture function makes its own pixmap,
 * fills it completely so that no undefined pixels remain, paints from back to front and returns
 * it. They share no state; the two that carry text use drawLabel. QPixmap needs an existing
 * QGuiApplication, so none of them can serve as a static initialiser.
 */
#include "Vsm7422Pictures.h"

#include <QLinearGradient>
#include <QPainter>

namespace vsm7422 {

namespace {

// Text takes its colour from the painter's current pen, so set the pen first. The size is in
// pixels, not points, so the text does not grow with the screen's DPI. Size and weight stay set in
// the painter afterwards.
void drawLabel(QPainter& p, const QRect& r, const char* text, int pixels, bool bold, int flags = Qt::AlignCenter)
{
    QFont font = p.font();
    font.setPixelSize(pixels);
    font.setBold(bold);
    p.setFont(font);
    p.drawText(r, flags, QString::fromUtf8(text));
}

} // namespace

QPixmap FrontPanelPicture()
{
    QPixmap pixmap(682, 128);
    pixmap.fill(Qt::white);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient face(0, 0, 0, 128);
    face.setColorAt(0, QColor(0x6A, 0x6E, 0x78));
    face.setColorAt(1, QColor(0x3C, 0x3F, 0x48));
    p.setBrush(face);
    p.setPen(QPen(QColor(0x18, 0x18, 0x20), 2));
    p.drawRoundedRect(QRectF(1, 1, 680, 126), 4, 4);
    // Mounting ears with their screw holes.
    p.setPen(QPen(QColor(0x18, 0x18, 0x20), 1));
    // Each ear is 22 wide: x 3 to 25 and 657 to 679, the same 3-pixel margin at both ends of the
    // 682.
    for (int x : {3, 657}) {
        p.setBrush(QColor(0x58, 0x5C, 0x66));
        p.drawRect(x, 5, 22, 118);
        p.setBrush(QColor(0x20, 0x20, 0x20));
        p.drawEllipse(QPointF(x + 11, 22), 4, 4);
        p.drawEllipse(QPointF(x + 11, 106), 4, 4);
    }
    // The port block, the LED rows above and below it, and the slot bay.
    p.setBrush(QColor(0x26, 0x28, 0x2E));
    p.drawRect(128, 32, 344, 74);
    p.drawRect(477, 33, 192, 70);
    p.setPen(QColor(0xE8, 0xE8, 0xF0));
    drawLabel(p, QRect(32, 96, 14, 10), "P", 8, true);
    drawLabel(p, QRect(32, 106, 14, 10), "C", 8, true);
    drawLabel(p, QRect(30, 12, 96, 18), "VSM-7422", 13, true, Qt::AlignLeft | Qt::AlignVCenter);
    drawLabel(p, QRect(30, 30, 96, 14), "Stackable Switch", 9, false, Qt::AlignLeft | Qt::AlignVCenter);
    drawLabel(p, QRect(128, 106, 344, 12), "10/100BASE-TX  1 - 24", 9, false);
    drawLabel(p, QRect(477, 106, 192, 12), "SLOT 1", 9, false);
    return pixmap;
}

QPixmap SlotModulePicture(int width, int height, const char* title, bool copper)
{
    QPixmap pixmap(width, height);
    pixmap.fill(QColor(0x30, 0x32, 0x3A));
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(copper ? QColor(0x90, 0x90, 0x98) : QColor(0x50, 0x90, 0xD0), 1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(1, 1, width - 3, height - 3);
    p.setPen(QColor(0xE8, 0xE8, 0xF0));
    drawLabel(p, QRect(24, height - 15, width - 48, 13), title, 9, true, Qt::AlignLeft | Qt::AlignVCenter);
    drawLabel(p, QRect(4, 4, 30, 12), "LNK", 7, false, Qt::AlignLeft | Qt::AlignVCenter);
    return pixmap;
}

QPixmap PortButtonPicture(bool odd, int width, int height)
{
    QPixmap pixmap(width, height);
    pixmap.fill(QColor(0x26, 0x28, 0x2E));
    QPainter p(&pixmap);
    p.setPen(QPen(QColor(0x10, 0x10, 0x10), 1));
    // An RJ-45 socket whose latch notch faces the outer edge of its row.
    p.setBrush(QColor(0x14, 0x14, 0x14));
    p.drawRect(2, 2, width - 5, height - 5);
    p.setBrush(QColor(0x90, 0x90, 0x90));
    const int notchWidth = width / 3;
    p.drawRect((width - notchWidth) / 2, odd ? 2 : height - 7, notchWidth, 4);
    p.setPen(QColor(0xD0, 0xB0, 0x40));
    // Contact pins on every second pixel, opposite the notch: at height 30 an odd port's run from
    // y 22 to 25, an even port's from 5 to 8.
    for (int x = 5; x < width - 5; x += 2)
        p.drawLine(x, odd ? height - 8 : 5, x, odd ? height - 5 : 8);
    return pixmap;
}

} // namespace vsm7422
