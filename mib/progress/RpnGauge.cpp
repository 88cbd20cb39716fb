/*
 * Draws a framed progress bar and keeps its value inside a range. The setters check or clamp what
 * they get, store it and repaint at once. Painting reads the state back through FilledPercent, on
 * which both the bar's width and the choice to repaint after a progress change rest.
 */
#include "RpnGauge.h"

#include <QPainter>
#include <QPixmap>

#include <fmt/format.h>

namespace mibprogress {

TRpnGauge::TRpnGauge(QWidget* parent) : QWidget(parent)
{
    // Opaque and deaf to the mouse, as a graphic control that takes no clicks.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    resize(145, 26);
}

void TRpnGauge::SetMinValue(std::int32_t value)
{
    if (value == minValue_)
        return;
    // Checked before anything changes, so a refused value leaves the gauge as it was. A minimum
    // equal to the maximum passes and gives an empty range.
    if (value > maxValue_ && !loading_)
        throw EInvalidOperation(fmt::format("Value must be between {} and {}", -2147483647, maxValue_ - 1));
    minValue_ = value;
    if (progress_ < value)
        progress_ = value;
    repaint();
}

void TRpnGauge::SetMaxValue(std::int32_t value)
{
    if (value == maxValue_)
        return;
    if (value < minValue_ && !loading_)
        throw EInvalidOperation(fmt::format("Value must be between {} and {}", minValue_ + 1, 2147483647));
    maxValue_ = value;
    if (progress_ > value)
        progress_ = value;
    repaint();
}

void TRpnGauge::SetProgress(std::int32_t value)
{
    if (value < minValue_)
        value = minValue_;
    else if (value > maxValue_)
        value = maxValue_;
    if (value == progress_)
        return;
    // The percentage is taken on both sides of the assignment: in 0..1000, a step from 1 to 9
    // stays at 0 % and paints nothing.
    const int before = FilledPercent();
    progress_ = value;
    if (FilledPercent() != before)
        repaint();
}

void TRpnGauge::SetForeColor(plat::TColor c)
{
    if (c != foreColor_) {
        foreColor_ = c;
        repaint();
    }
}

void TRpnGauge::SetBackColor(plat::TColor c)
{
    if (c != backColor_) {
        backColor_ = c;
        repaint();
    }
}

void TRpnGauge::SetColor(plat::TColor c)
{
    if (c != color_) {
        color_ = c;
        repaint();
    }
}

int TRpnGauge::FilledPercent() const
{
    // Subtracted as double, since -2147483647..2147483647 spans 4294967294, more than an int32
    // holds.
    const double range = static_cast<double>(maxValue_) - minValue_;
    if (range == 0)
        return 0;
    return static_cast<int>((static_cast<double>(progress_) - minValue_) * 100.0 / range);
}

void TRpnGauge::DrawFrame(QPainter& p) const
{
    const int w = width(), h = height();
    QPen pen(plat::toQColor(foreColor_), 2);
    p.setPen(pen);
    p.setBrush(plat::toQColor(backColor_));
    p.drawRect(QRect(QPoint(0, 0), QPoint(w - 2, h - 2)));
    pen.setColor(plat::toQColor(backColor_));
    p.setPen(pen);
    p.drawPolyline(QPolygon({QPoint(2, h - 1), QPoint(w - 1, h - 1), QPoint(w - 1, 2)}));
    pen.setColor(plat::toQColor(color_));
    p.setPen(pen);
    p.drawLine(QPoint(w - 1, 2), QPoint(w - 1, 0));
    p.drawLine(QPoint(2, h - 1), QPoint(0, h - 1));
}

void TRpnGauge::DrawBar(QPainter& p) const
{
    const int h = height();
    const int percent = FilledPercent();
    // At the default width of 145, 50 % gives 50 * 143 / 100 = 71.5, cut to 71.
    const int barWidth = static_cast<int>(percent * (width() - 2) / 100.0);
    if (barWidth <= 0)
        return;
    p.fillRect(QRect(QPoint(0, 0), QPoint(barWidth, h - 2)), plat::toQColor(foreColor_));
    QPen pen(Qt::white, 2);
    p.setPen(pen);
    p.drawPolyline(QPolygon({QPoint(0, h - 2), QPoint(0, 0), QPoint(barWidth, 0)}));
    // The bar's right edge is black only while there is something left to fill.
    pen.setColor(percent < 100 ? QColor(Qt::black) : plat::toQColor(backColor_));
    p.setPen(pen);
    p.drawLine(QPoint(barWidth, 0), QPoint(barWidth, h - 2));
    pen.setColor(plat::toQColor(backColor_));
    p.setPen(pen);
    p.drawLine(QPoint(barWidth, h - 2), QPoint(0, h - 2));
}

void TRpnGauge::paintEvent(QPaintEvent*)
{
    // Drawn off-screen first, then copied in one piece.
    QPixmap buffer(size());
    {
        // The inner scope ends this painter before the pixmap is copied. The frame goes first
        // because its filled rectangle would cover the bar.
        QPainter p(&buffer);
        DrawFrame(p);
        DrawBar(p);
    }
    QPainter(this).drawPixmap(0, 0, buffer);
}

} // namespace mibprogress
