#pragma once
// Controls of the class library that Qt has no direct counterpart for: shapes (LEDs), panels with
// a caption and bevels that host controls created at run time, static texts, status bars with
// panels of given widths, an animated busy indicator, up-down arrows that step a number in an edit,
// and tool buttons from image lists.
//
// Used as they are from Qt: QLineEdit (edit), QPlainTextEdit (memo), QComboBox, QCheckBox,
// QRadioButton, QPushButton (button), QToolButton (speed button), QLabel (label), QProgressBar,
// QTabWidget (page control), QGroupBox, QScrollArea (scroll box), QMenu, QToolBar, QTimer.
#include "Color.h"
#include "Events.h"

#include <QFrame>
#include <QLabel>
#include <QStatusBar>
#include <QWidget>

#include <functional>
#include <string>
#include <vector>

class QAction;
class QComboBox;
class QLineEdit;
class QTimer;
class QToolBar;
class QToolButton;

namespace plat {

class ImageList;

// The edges of its parent a control keeps its distance to when the parent is resized (the class
// library's Anchors): anchored left and right it grows with the parent's width, right only it moves
// with the right edge; the same for top and bottom.
enum Anchor : int { akLeft = 1, akTop = 2, akRight = 4, akBottom = 8 };
constexpr int akAll = akLeft | akTop | akRight | akBottom;
// `designedParent`: the parent's size the control's geometry was made for; when invalid, the
// parent's size at its next resize (its first layout) is taken as designed.
void setAnchors(QWidget* control, int anchors, QSize designedParent = QSize());

// Widens a control placed by its geometry to `width`, so that a text it shows is seen whole: at
// most as far as its parent has room at its right (clear of the controls beside it, and as far
// from the parent's right edge as the leftmost control is from its left edge), and never
// narrower than it was made. A later call with a smaller width gives back the width it had.
void widenToShow(QWidget* control, int width);

enum ShapeType { stRectangle, stSquare, stRoundRect, stRoundSquare, stEllipse, stCircle };
enum BrushStyle { bsSolid, bsClear };

// A filled geometric shape (the front panels' LEDs).
class Shape : public QWidget {
    Q_OBJECT
public:
    explicit Shape(QWidget* parent = nullptr);
    void setShape(ShapeType type);
    ShapeType shape() const { return shape_; }
    void setBrushColor(TColor c);
    TColor brushColor() const { return brushColor_; }
    void setBrushStyle(BrushStyle s);
    BrushStyle brushStyle() const { return brushStyle_; }
    void setPenColor(TColor c);
    TColor penColor() const { return penColor_; }
    void setPenWidth(int w);
    int penWidth() const { return penWidth_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ShapeType shape_ = stRectangle;
    TColor brushColor_ = clWhite;
    BrushStyle brushStyle_ = bsSolid;
    TColor penColor_ = clBlack;
    int penWidth_ = 1;
};

enum BevelCut { bvNone, bvLowered, bvRaised };

// A panel: a caption centred in it, inner and outer bevels, a colour; children placed at fixed
// positions or by a layout.
class Panel : public QFrame {
    Q_OBJECT
public:
    explicit Panel(QWidget* parent = nullptr);
    void setCaption(const std::string& text);
    std::string caption() const { return caption_; }
    void setBevelInner(BevelCut b);
    void setBevelOuter(BevelCut b);
    BevelCut bevelInner() const { return inner_; }
    BevelCut bevelOuter() const { return outer_; }
    void setColor(TColor c);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::string caption_;
    BevelCut inner_ = bvNone;
    BevelCut outer_ = bvRaised;
};

// A label with a sunken border (the class library's static text, a control of its own kind).
// One that shows values (setElidesLongText) shows a one-line text longer than its room cut at
// its end with "…" and offers the whole text as its tool tip; its text() stays whole.
class StaticText : public QLabel {
    Q_OBJECT
public:
    explicit StaticText(QWidget* parent = nullptr);
    void setElidesLongText(bool on);
    bool elidesLongText() const { return elides_; }
    // What it shows of its text: the whole text, or the start of one it elides.
    QString shownText() const;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    bool elides_ = false;
};

// One panel of a status bar. A text longer than the panel is cut at its end, so that it reads
// from its start as far as there is room (the outcome, then the request it answers); the whole
// text is its tool tip.
// An outcome longer than the panel is never shortened: it wraps, and the panel and its window
// grow by the lines it takes. So they do for a text of several lines, each line cut at its end.
class StatusPanel : public QLabel {
    Q_OBJECT
public:
    explicit StatusPanel(QWidget* parent = nullptr);
    std::string text() const; // the whole text
    // `keptWhole`: the length of the text's start that is never shortened (a request's outcome);
    // what follows it is cut at its end instead, as far as the panel has room for that
    // start.
    void setText(const std::string& text, size_t keptWhole = 0);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void showFitted();
    QString whole_;
    qsizetype keptWhole_ = 0;
    int grown_ = 0;   // the height the panel took on for a wrapped outcome
    int oneLine_ = 0; // its height as laid out for one line (0: not laid out yet)
};

// A status bar whose panels have fixed widths; the last one runs to the end of the bar.
class StatusBar : public QStatusBar {
    Q_OBJECT
public:
    explicit StatusBar(QWidget* parent = nullptr);
    StatusPanel* addPanel(int width);
    int panelCount() const { return static_cast<int>(panels_.size()); }
    StatusPanel* panel(int i) const; // null when out of range
    // With simple text on, the bar shows one text over all panels.
    void setSimpleText(const std::string& text);
    void setSimplePanel(bool on);

private:
    std::vector<StatusPanel*> panels_;
    std::vector<int> widths_; // as added; -1 = no width of its own
    StatusPanel* simple_ = nullptr;
};

// An animated busy indicator in place of the AVI animations: a turning ring of dots.
class BusyIndicator : public QWidget {
    Q_OBJECT
public:
    explicit BusyIndicator(QWidget* parent = nullptr);
    void setActive(bool on); // play or stop
    bool active() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QTimer* timer_;
    int step_ = 0;
};

// Up and down arrows beside an edit that step the number it holds within [minimum, maximum]. A
// text that is no number steps from the last position.
class UpDown : public QWidget {
    Q_OBJECT
public:
    UpDown(QWidget* parent, QLineEdit* associate, int minimum, int maximum, int position);
    int position() const { return position_; }
    // As a click on the up (+1) or down (-1) arrow.
    void step(int delta);
    QToolButton* upButton() const { return up_; }
    QToolButton* downButton() const { return down_; }
    // Before a step: the value the edit will show; clearing `allow` keeps the old one.
    std::function<void(QObject* sender, int value, bool& allow)> OnChanging;

private:
    QLineEdit* associate_;
    QToolButton* up_;
    QToolButton* down_;
    int minimum_;
    int maximum_;
    int position_;
};

// Adds a tool button showing image `imageIndex` of `images` with the hint as tool tip.
QAction* addToolButton(QToolBar* bar, const ImageList* images, int imageIndex, const std::string& hint,
                       const NotifyEvent& onClick = {});

// The class library's PasswordChar: the edit shows `mask` in place of each character; a null
// character shows the text itself.
void setPasswordChar(QLineEdit* edit, QChar mask);

// Makes the combo box editable, taking what the user types as typed. An editable QComboBox
// completes a typed text to a longer entry of its list and selects the rest, which Tab or leaving
// the box then takes (10.0.0.1 typed after 10.0.0.12 was used becomes 10.0.0.12), and takes an
// entry that differs in case alone for the text typed: that completion is not made. An entry of
// the list replaces the text only when the user chooses it (the drop-down list, the arrow keys).
void setEditableAsTyped(QComboBox* combo);

} // namespace plat
