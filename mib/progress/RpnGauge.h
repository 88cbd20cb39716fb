#pragma once
// A flat progress gauge: a framed bar filled to the share of Progress within MinValue..MaxValue.
// It takes no clicks and repaints at once when the filled percentage changes.
#include <plat/Color.h>

#include <QWidget>

#include <cstdint>
#include <stdexcept>

class QPainter;

namespace mibprogress {

// The class library's invalid-operation error (a property set outside its allowed range).
class EInvalidOperation : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class TRpnGauge : public QWidget {
    Q_OBJECT
public:
    explicit TRpnGauge(QWidget* parent = nullptr);

    std::int32_t MinValue() const { return minValue_; }
    std::int32_t MaxValue() const { return maxValue_; }
    std::int32_t Progress() const { return progress_; }
    plat::TColor ForeColor() const { return foreColor_; }
    plat::TColor BackColor() const { return backColor_; }
    plat::TColor Color() const { return color_; }

    // A minimum above the maximum (or a maximum below the minimum) raises EInvalidOperation,
    // except while the gauge is being loaded (setLoading), when property order does not matter.
    void SetMinValue(std::int32_t value);
    void SetMaxValue(std::int32_t value);
    // Clamped to MinValue..MaxValue; never fails.
    void SetProgress(std::int32_t value);
    void SetForeColor(plat::TColor c);
    void SetBackColor(plat::TColor c);
    void SetColor(plat::TColor c);
    void setLoading(bool loading) { loading_ = loading; }

    // (Progress - MinValue) * 100 / (MaxValue - MinValue), truncated; 0 for an empty range.
    int FilledPercent() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void DrawFrame(QPainter& p) const;
    void DrawBar(QPainter& p) const;

    std::int32_t minValue_ = 0;
    std::int32_t maxValue_ = 100;
    std::int32_t progress_ = 0;
    plat::TColor foreColor_ = 0x00C7C7C7;
    plat::TColor backColor_ = plat::clGray;
    plat::TColor color_ = plat::clBtnFace;
    bool loading_ = false;
};

} // namespace mibprogress
