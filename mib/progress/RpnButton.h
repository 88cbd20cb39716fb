#pragma once
// A flat colour button: light and flat while idle, raised while the mouse is over it, sunken while
// pressed. A click (left button released while pressed and hot) gives its modal result to the
// owning form, then runs OnClick. It has no keyboard activation.
#include <plat/Color.h>

#include <QWidget>

#include <functional>
#include <string>

namespace mibprogress {

class TRpnButton : public QWidget {
    Q_OBJECT
public:
    explicit TRpnButton(QWidget* parent = nullptr);

    std::string Caption() const { return caption_; }
    void SetCaption(const std::string& text);
    plat::TColor NormalColor() const { return normal_; }
    void SetNormalColor(plat::TColor c);
    plat::TColor HighlightedColor() const { return highlighted_; }
    void SetHighlightedColor(plat::TColor c);
    int ModalResult() const { return modalResult_; }
    void SetModalResult(int mr) { modalResult_ = mr; }

    bool Hot() const { return hot_; }
    bool Pressed() const { return pressed_; }

    // Sets the owning form's modal result (also 0), then runs OnClick.
    void Click();
    std::function<void(QObject* sender)> OnClick;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    std::string caption_ = "RpnButton";
    plat::TColor normal_ = 10724259;
    plat::TColor highlighted_ = 5066061;
    int modalResult_ = 0;
    bool hot_ = false;
    bool pressed_ = false;
};

// The keyboard's answers to a form of flat buttons, which take no focus: Return clicks `onReturn`
// (an ordinary button that has the focus presses itself instead) and Escape clicks `onEscape`; either
// may be null. A key the control with the focus takes is left to it.
void AnswerReturnAndEscape(QWidget* form, TRpnButton* onReturn, TRpnButton* onEscape);

} // namespace mibprogress
