#include "plat/Controls.h"

#include <plat/ImageList.h>
#include <plat/QtText.h>

#include <QAction>
#include <QComboBox>
#include <QEvent>
#include <QHelpEvent>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiSubWindow>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QProxyStyle>
#include <QResizeEvent>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>

#include <algorithm>

namespace plat {

namespace {

// Keeps a parent's anchored controls at their designed distances to its edges.
class AnchorKeeper : public QObject {
public:
    explicit AnchorKeeper(QWidget* parent) : QObject(parent), parent_(parent)
    {
        setObjectName("plat_anchors");
        parent->installEventFilter(this);
    }
    void add(QWidget* control, int anchors, QSize designed)
    {
        if (designed.isValid() && !designed_.isValid())
            designed_ = designed;
        for (Entry& e : entries_)
            if (e.control == control) {
                if (e.isPlaced && e.control) {
                    // Its place as the old anchors made it, in the designed parent.
                    e.designed = follow(e.control->geometry(), e.anchors, e.growth, -1);
                    e.placed = e.control->geometry();
                }
                e.anchors = anchors;
                return;
            }
        entries_.push_back(Entry{control, anchors, control->geometry(), false, {}, {}});
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == parent_ && event->type() == QEvent::Resize) {
            if (!designed_.isValid()) {
                // A parent first resized to nothing (laid out while hidden) is not the size its
                // controls were placed for.
                if (parent_->size().isEmpty())
                    return false;
                designed_ = parent_->size();
            }
            for (Entry& e : entries_)
                place(e);
        }
        return false;
    }

private:
    struct Entry {
        QPointer<QWidget> control;
        int anchors = 0;
        QRect designed; // the control's geometry in the designed parent
        // Where it was last placed (a place of no width or height too), and the parent's growth then.
        bool isPlaced = false;
        QRect placed;
        QSize growth;
    };
    // `r` moved and sized as the anchors make it follow a parent grown by `growth` (dx, dy); with
    // `sign` -1 the other way, from the grown parent back to the designed one.
    static QRect follow(QRect r, int anchors, QSize growth, int sign)
    {
        const int dx = sign * growth.width();
        const int dy = sign * growth.height();
        if ((anchors & akLeft) && (anchors & akRight))
            r.setWidth(std::max(0, r.width() + dx));
        else if (anchors & akRight)
            r.moveLeft(r.left() + dx);
        if ((anchors & akTop) && (anchors & akBottom))
            r.setHeight(std::max(0, r.height() + dy));
        else if (anchors & akBottom)
            r.moveTop(r.top() + dy);
        return r;
    }
    void place(Entry& e)
    {
        // A control moved to another parent is placed there.
        if (!e.control || e.control->parentWidget() != parent_)
            return;
        if (!e.isPlaced) {
            // Not placed yet: where the program put it is where it stands in the designed parent.
            e.designed = e.control->geometry();
        } else if (e.control->geometry() != e.placed) {
            // Moved or sized by the program since: its new place holds for the parent's size then.
            e.designed = follow(e.control->geometry(), e.anchors, e.growth, -1);
        }
        const QSize growth(parent_->width() - designed_.width(), parent_->height() - designed_.height());
        e.control->setGeometry(follow(e.designed, e.anchors, growth, 1));
        e.isPlaced = true;
        e.placed = e.control->geometry();
        e.growth = growth;
    }

    QWidget* parent_;
    QSize designed_;
    std::vector<Entry> entries_;
};

} // namespace

void setAnchors(QWidget* control, int anchors, QSize designedParent)
{
    QWidget* parent = control ? control->parentWidget() : nullptr;
    if (!parent)
        return;
    auto* keeper = parent->findChild<AnchorKeeper*>("plat_anchors", Qt::FindDirectChildrenOnly);
    if (!keeper)
        keeper = new AnchorKeeper(parent);
    keeper->add(control, anchors, designedParent);
}

void widenToShow(QWidget* control, int width)
{
    QWidget* parent = control ? control->parentWidget() : nullptr;
    if (!parent)
        return;
    // The width it was made with, and the one this gave it last: a control its owner resized
    // since is made with its width now.
    constexpr const char* kMadeWidth = "plat_madeWidth";
    constexpr const char* kShownWidth = "plat_shownWidth";
    const QVariant made = control->property(kMadeWidth);
    const bool widened = made.isValid() && control->property(kShownWidth).toInt() == control->width();
    const int madeWidth = widened ? made.toInt() : control->width();
    if (!widened && width <= madeWidth)
        return;
    const QRect at = control->geometry();
    const QList<QWidget*> siblings = parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    int margin = at.left();
    for (const QWidget* s : siblings)
        if (!s->isHidden() && !s->isWindow())
            margin = std::min(margin, s->x());
    int right = parent->width() - std::max(margin, 0);
    // A control beside it (overlapping its rows) that starts beyond the width it was made with.
    constexpr int kGap = 4;
    for (const QWidget* s : siblings) {
        if (s == control || s->isHidden() || s->isWindow())
            continue;
        const QRect r = s->geometry();
        if (r.bottom() >= at.top() && r.top() <= at.bottom() && r.left() >= at.left() + madeWidth)
            right = std::min(right, r.left() - kGap);
    }
    const int room = std::max(madeWidth, right - at.left());
    const int shown = std::clamp(width, madeWidth, room);
    control->setProperty(kMadeWidth, madeWidth);
    control->setProperty(kShownWidth, shown);
    control->resize(shown, at.height());
}

// ---- Shape ----

Shape::Shape(QWidget* parent) : QWidget(parent)
{
    resize(65, 65);
}

void Shape::setShape(ShapeType type)
{
    shape_ = type;
    update();
}

void Shape::setBrushColor(TColor c)
{
    brushColor_ = c;
    update();
}

void Shape::setBrushStyle(BrushStyle s)
{
    brushStyle_ = s;
    update();
}

void Shape::setPenColor(TColor c)
{
    penColor_ = c;
    update();
}

void Shape::setPenWidth(int w)
{
    penWidth_ = std::max(0, w);
    update();
}

void Shape::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, shape_ >= stRoundRect);
    if (penWidth_ > 0)
        p.setPen(QPen(toQColor(penColor_, &palette()), penWidth_));
    else
        p.setPen(Qt::NoPen);
    if (brushStyle_ == bsSolid)
        p.setBrush(toQColor(brushColor_, &palette()));
    else
        p.setBrush(Qt::NoBrush);
    // The pen is drawn inside the control's rectangle.
    const int half = penWidth_ / 2;
    QRect r = rect().adjusted(half, half, -half - (penWidth_ > 0 ? 1 : 0), -half - (penWidth_ > 0 ? 1 : 0));
    const bool square = shape_ == stSquare || shape_ == stRoundSquare || shape_ == stCircle;
    if (square) {
        const int side = std::min(r.width(), r.height());
        r = QRect(r.left() + (r.width() - side) / 2, r.top() + (r.height() - side) / 2, side, side);
    }
    switch (shape_) {
    case stRectangle:
    case stSquare: p.drawRect(r); break;
    case stRoundRect:
    case stRoundSquare: {
        const qreal radius = std::min(r.width(), r.height()) / 4.0;
        p.drawRoundedRect(r, radius, radius);
        break;
    }
    case stEllipse:
    case stCircle: p.drawEllipse(r); break;
    }
}

// ---- Panel ----

Panel::Panel(QWidget* parent) : QFrame(parent)
{
    setBevelOuter(bvRaised);
}

void Panel::setCaption(const std::string& text)
{
    caption_ = text;
    update();
}

void Panel::setBevelInner(BevelCut b)
{
    inner_ = b;
    update();
}

void Panel::setBevelOuter(BevelCut b)
{
    outer_ = b;
    setFrameShape(b == bvNone ? QFrame::NoFrame : QFrame::Panel);
    setFrameShadow(b == bvLowered ? QFrame::Sunken : QFrame::Raised);
    update();
}

void Panel::setColor(TColor c)
{
    QPalette pal = palette();
    pal.setColor(QPalette::Window, toQColor(c, &pal));
    setPalette(pal);
    setAutoFillBackground(true);
}

void Panel::paintEvent(QPaintEvent* event)
{
    QFrame::paintEvent(event);
    QPainter p(this);
    if (inner_ != bvNone) {
        const QRect r = contentsRect().adjusted(1, 1, -2, -2);
        p.setPen(palette().color(inner_ == bvRaised ? QPalette::Light : QPalette::Dark));
        p.drawLine(r.topLeft(), r.topRight());
        p.drawLine(r.topLeft(), r.bottomLeft());
        p.setPen(palette().color(inner_ == bvRaised ? QPalette::Dark : QPalette::Light));
        p.drawLine(r.bottomLeft(), r.bottomRight());
        p.drawLine(r.topRight(), r.bottomRight());
    }
    if (!caption_.empty()) {
        p.setPen(palette().color(QPalette::WindowText));
        p.drawText(contentsRect(), Qt::AlignCenter, toQ(caption_));
    }
}

// ---- StaticText ----

namespace {

// The room QLabel leaves for a plain text on its line: the contents less its margins and a framed
// label's indent of half an "x".
int plainTextRoom(const QLabel& label)
{
    const QFontMetrics fm = label.fontMetrics();
    const int indent = label.indent() >= 0      ? label.indent()
                       : label.frameWidth() > 0 ? fm.horizontalAdvance(QLatin1Char('x')) / 2
                                                : 0;
    return label.contentsRect().width() - 2 * label.margin() - indent;
}

} // namespace

StaticText::StaticText(QWidget* parent) : QLabel(parent)
{
    setFrameShape(QFrame::NoFrame);
}

void StaticText::setElidesLongText(bool on)
{
    elides_ = on;
    update();
}

QString StaticText::shownText() const
{
    const QString whole = text();
    if (!elides_ || wordWrap() || textFormat() == Qt::RichText ||
        (textFormat() == Qt::AutoText && Qt::mightBeRichText(whole)) || whole.contains(QLatin1Char('\n')))
        return whole;
    const QFontMetrics fm = fontMetrics();
    const int room = plainTextRoom(*this);
    return fm.horizontalAdvance(whole) <= room ? whole : fm.elidedText(whole, Qt::ElideRight, std::max(room, 0));
}

bool StaticText::event(QEvent* event)
{
    // A text shown cut is read whole in its tool tip (unless the program gave it another).
    if (event->type() == QEvent::ToolTip && toolTip().isEmpty() && shownText() != text()) {
        QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), text(), this);
        return true;
    }
    return QLabel::event(event);
}

void StaticText::paintEvent(QPaintEvent* event)
{
    const QString shown = shownText();
    if (shown == text()) {
        QLabel::paintEvent(event);
        return;
    }
    // As QLabel draws a plain text, with the shortened one.
    QPainter painter(this);
    drawFrame(&painter);
    const int indent = contentsRect().width() - 2 * margin() - plainTextRoom(*this);
    QRect area = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    const Qt::Alignment align = QStyle::visualAlignment(layoutDirection(), alignment());
    if (align & Qt::AlignLeft)
        area.setLeft(area.left() + indent);
    if (align & Qt::AlignRight)
        area.setRight(area.right() - indent);
    style()->drawItemText(&painter, area, int(align), palette(), isEnabled(), shown, foregroundRole());
}

// ---- StatusBar ----

StatusPanel::StatusPanel(QWidget* parent) : QLabel(parent)
{
    setFrameShape(QFrame::Panel);
    setFrameShadow(QFrame::Sunken);
    setTextFormat(Qt::PlainText);
}

std::string StatusPanel::text() const
{
    return fromQ(whole_);
}

void StatusPanel::setText(const std::string& text, size_t keptWhole)
{
    // A query sets the same text on every reply: measuring it again would change nothing (a new
    // width or font fits it again on its own).
    QString whole = toQ(text);
    const qsizetype kept = toQ(text.substr(0, keptWhole)).size();
    if (whole == whole_ && kept == keptWhole_)
        return;
    whole_ = std::move(whole);
    keptWhole_ = kept;
    showFitted();
}

void StatusPanel::resizeEvent(QResizeEvent* event)
{
    QLabel::resizeEvent(event);
    if (!wordWrap())
        oneLine_ = event->size().height();
    showFitted();
}

void StatusPanel::changeEvent(QEvent* event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        showFitted();
}

namespace {
// What a status bar keeps above and below its panels.
constexpr int kStatusBarRoom = 4;
} // namespace

void StatusPanel::showFitted()
{
    const QFontMetrics fm = fontMetrics();
    const int room = plainTextRoom(*this);
    QString shown = whole_;
    bool wrap = false;
    // A text of several lines (a result and its totals) shows every line, each cut at its end
    // where it is longer than the panel; the panel grows by them as by wrapped lines.
    if (whole_.contains(QLatin1Char('\n'))) {
        QStringList fitted = whole_.split(QLatin1Char('\n'));
        for (QString& line : fitted)
            line = fm.elidedText(line, Qt::ElideRight, std::max(room, 0));
        shown = fitted.join(QLatin1Char('\n'));
        wrap = true;
    } else if (fm.horizontalAdvance(whole_) > room) {
        const QString start = whole_.left(keptWhole_);
        const QString rest = whole_.mid(keptWhole_);
        const int restRoom = room - fm.horizontalAdvance(start);
        if (start.isEmpty()) {
            shown = fm.elidedText(whole_, Qt::ElideRight, room);
        } else if (restRoom >= fm.horizontalAdvance(QChar(0x2026))) {
            shown = start + fm.elidedText(rest, Qt::ElideRight, restRoom);
        } else {
            // An outcome longer than the panel (a refusal with its reason) is never cut: it wraps
            // onto further lines, and what follows it gets a line of its own, shortened.
            wrap = true;
            shown = start + "\n" + fm.elidedText(rest.trimmed(), Qt::ElideRight, std::max(room, 0));
        }
    }
    setWordWrap(wrap);
    setToolTip(shown == whole_ ? QString() : whole_);
    if (shown != QLabel::text())
        QLabel::setText(shown);
    // The panel grows by the lines it needs beyond its one, as the label lays them out at its
    // width, and its window with it: what the form shows above the status bar keeps its room.
    // Measured from the panel's height when it was last laid out for one line, not from its
    // height now; before its window is first laid out it has none, and the font's line stands in. It is held at exactly
    // that height: a wrapped label's own size hint guesses its lines for a width of its own, and the bar would follow
    // that rather than what the window grew by.
    int grown = 0;
    if (wrap) {
        const int frame = height() - contentsRect().height();
        const int needed = heightForWidth(width());
        grown = std::max(0, needed - (oneLine_ > 0 ? oneLine_ : fm.height() + frame));
        setFixedHeight(needed);
    } else {
        setMinimumHeight(0);
        setMaximumHeight(QWIDGETSIZE_MAX);
    }
    // The status bar takes its height from its panels' size hints, not their least heights: it
    // is given the wrapped lines and the room it keeps around a panel.
    if (auto* bar = qobject_cast<QStatusBar*>(parentWidget()))
        bar->setMinimumHeight(wrap ? minimumHeight() + kStatusBarRoom : 0);
    if (grown != grown_) {
        const int delta = grown - grown_;
        grown_ = grown;
        QWidget* w = parentWidget();
        while (w && !qobject_cast<QMainWindow*>(w))
            w = w->parentWidget();
        if (w) {
            const QSize size(w->width(), w->height() + delta);
            if (w->minimumSize() == w->maximumSize())
                w->setFixedSize(size);
            else
                w->resize(size);
            if (auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget()))
                sub->adjustSize();
        }
    }
}

StatusBar::StatusBar(QWidget* parent) : QStatusBar(parent)
{
    setSizeGripEnabled(false);
}

StatusPanel* StatusBar::addPanel(int width)
{
    // As in the class library, the last panel runs to the end of the bar (its width is the least
    // it gets); the panel that was last until now goes back to its own width.
    if (!panels_.empty() && widths_.back() >= 0) {
        StatusPanel* before = panels_.back();
        const bool shown = !before->isHidden();
        removeWidget(before);
        before->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
        before->setFixedWidth(widths_.back());
        insertWidget(panelCount() - 1, before, 0);
        before->setVisible(shown);
    }
    auto* p = new StatusPanel(this);
    // A long text is cut at the bar's end; it never widens the window.
    p->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    p->setMinimumWidth(std::max(width, 0));
    insertWidget(panelCount(), p, 1);
    panels_.push_back(p);
    widths_.push_back(width);
    return p;
}

StatusPanel* StatusBar::panel(int i) const
{
    if (i < 0 || i >= panelCount())
        return nullptr;
    return panels_[static_cast<size_t>(i)];
}

void StatusBar::setSimpleText(const std::string& text)
{
    if (!simple_) {
        simple_ = new StatusPanel(this);
        simple_->setFrameShape(QFrame::NoFrame);
        simple_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        addWidget(simple_, 1);
        simple_->hide();
    }
    simple_->setText(text);
}

void StatusBar::setSimplePanel(bool on)
{
    if (on && !simple_)
        setSimpleText({});
    for (StatusPanel* p : panels_)
        p->setVisible(!on);
    if (simple_)
        simple_->setVisible(on);
}

// ---- BusyIndicator ----

BusyIndicator::BusyIndicator(QWidget* parent) : QWidget(parent), timer_(new QTimer(this))
{
    timer_->setInterval(80);
    connect(timer_, &QTimer::timeout, this, [this] {
        step_ = (step_ + 1) % 12;
        update();
    });
}

void BusyIndicator::setActive(bool on)
{
    if (on)
        timer_->start();
    else
        timer_->stop();
    update();
}

bool BusyIndicator::active() const
{
    return timer_->isActive();
}

QSize BusyIndicator::sizeHint() const
{
    return {48, 48};
}

void BusyIndicator::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const int side = std::min(width(), height());
    p.translate(width() / 2.0, height() / 2.0);
    const qreal dot = side / 10.0;
    const QColor base = palette().color(QPalette::Highlight);
    for (int i = 0; i < 12; ++i) {
        QColor c = base;
        // The dot at the current step is solid; the trail fades.
        const int age = (step_ - i + 12) % 12;
        c.setAlphaF(active() ? std::max(0.15, 1.0 - age / 12.0) : 0.3);
        p.setPen(Qt::NoPen);
        p.setBrush(c);
        p.save();
        p.rotate(i * 30.0);
        p.drawEllipse(QPointF(0, -side / 2.0 + dot), dot, dot);
        p.restore();
    }
}

QAction* addToolButton(QToolBar* bar, const ImageList* images, int imageIndex, const std::string& hint,
                       const NotifyEvent& onClick)
{
    QAction* a = bar->addAction(images ? images->icon(imageIndex) : QIcon(), toQ(hint));
    a->setToolTip(toQ(hint));
    if (onClick)
        QObject::connect(a, &QAction::triggered, bar, [a, onClick] { onClick(a); });
    return a;
}

// ---- UpDown ----

UpDown::UpDown(QWidget* parent, QLineEdit* associate, int minimum, int maximum, int position)
    : QWidget(parent), associate_(associate), minimum_(minimum), maximum_(maximum), position_(position)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto arrow = [this, column](Qt::ArrowType type, int delta) {
        auto* b = new QToolButton(this);
        b->setArrowType(type);
        b->setAutoRepeat(true);
        b->setFixedSize(16, 11);
        column->addWidget(b);
        connect(b, &QToolButton::clicked, this, [this, delta] { step(delta); });
        return b;
    };
    up_ = arrow(Qt::UpArrow, 1);
    down_ = arrow(Qt::DownArrow, -1);
}

void UpDown::step(int delta)
{
    int from = position_;
    if (associate_) {
        bool ok = false;
        const int typed = associate_->text().toInt(&ok);
        if (ok)
            from = typed;
    }
    const int value = std::clamp(from + delta, minimum_, maximum_);
    bool allow = true;
    if (OnChanging)
        OnChanging(this, value, allow);
    if (!allow)
        return;
    position_ = value;
    if (associate_)
        associate_->setText(QString::number(value));
}

namespace {

// The application's style with another character for hidden edit text.
class PasswordCharStyle : public QProxyStyle {
public:
    explicit PasswordCharStyle(QChar mask) : mask_(mask) {}
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* answer) const override
    {
        if (hint == SH_LineEdit_PasswordCharacter)
            return mask_.unicode();
        return QProxyStyle::styleHint(hint, option, widget, answer);
    }

private:
    QChar mask_;
};

} // namespace

void setPasswordChar(QLineEdit* edit, QChar mask)
{
    if (!edit)
        return;
    if (mask.isNull()) {
        edit->setEchoMode(QLineEdit::Normal);
        return;
    }
    auto* style = edit->findChild<PasswordCharStyle*>(QString(), Qt::FindDirectChildrenOnly);
    if (!style) {
        style = new PasswordCharStyle(mask);
        style->setParent(edit);
        // The edit reads its character again when its style changes.
        edit->setStyle(style);
    }
    edit->setEchoMode(QLineEdit::Password);
}

void setEditableAsTyped(QComboBox* combo)
{
    if (!combo)
        return;
    combo->setEditable(true);
    combo->setCompleter(nullptr);
}

} // namespace plat
