#pragma once
// A port button of a switch's front panel (the class library's speed button): it shows whether
// it is down, and tells its panel of clicks and double-clicks; the panel decides which button is
// down.
#include <QToolButton>

#include <functional>

namespace modules {

class TPortButton : public QToolButton {
public:
    explicit TPortButton(QWidget* parent);
    int Tag = 0;
    int GroupIndex = 0;
    std::function<void(TPortButton*)> OnClick;
    std::function<void(TPortButton*)> OnDblClick;
    bool Down() const { return isChecked(); }
    void SetDown(bool down) { setChecked(down); }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
};

} // namespace modules
