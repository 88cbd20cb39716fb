#pragma once
// A port button of a switch's front panel (the class library's speed button): it shows whether
// it is down, and tells its panel of clicks and double-clicks; the panel decides which button is
// down. It has a meta-object of its own, so that qobject_cast and findChildren tell it from the
// other tool buttons of a window (a tool bar's).
#include <QToolButton>

#include <functional>

namespace modules {

class TPortButton : public QToolButton {
    Q_OBJECT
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
