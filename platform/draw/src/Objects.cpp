// Drawing objects, creators and tools.
#include <plat/Color.h>
#include <plat/draw/Drawbox.h>

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QPointer>

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace plat::draw {
namespace {

// A nonzero fontHeight wins over fontSize, and its sign is dropped. With neither given, the size
// is 30.
int fontPixels(const Generator& g)
{
    if (g.fontHeight > 0)
        return g.fontHeight;
    if (g.fontHeight < 0)
        return -g.fontHeight;
    // Integer steps from left to right, each division truncating: size 10 gives 960 / 72 = 13,
    // then 104 / 3 = 34. Regrouping the factors would change text sizes.
    if (g.fontSize > 0)
        return g.fontSize * 96 / 72 * 8 / 3;
    return 30;
}

QFont fontOf(const Generator& g)
{
    QFont f(QString::fromStdString(g.fontName));
    f.setPixelSize(std::max(1, fontPixels(g)));
    return f;
}

// Values without a case of their own are drawn solid.
Qt::PenStyle qtPenStyle(std::uint8_t s)
{
    switch (s) {
    case psDash: return Qt::DashLine;
    case psDot: return Qt::DotLine;
    case psDashDot: return Qt::DashDotLine;
    case psDashDotDot: return Qt::DashDotDotLine;
    case psClear: return Qt::NoPen;
    default: return Qt::SolidLine;
    }
}

Qt::BrushStyle qtBrushStyle(std::uint8_t s)
{
    switch (s) {
    case bsClear: return Qt::NoBrush;
    case bsHorizontal: return Qt::HorPattern;
    case bsVertical: return Qt::VerPattern;
    case bsFDiagonal: return Qt::FDiagPattern;
    case bsBDiagonal: return Qt::BDiagPattern;
    case bsCross: return Qt::CrossPattern;
    case bsDiagCross: return Qt::DiagCrossPattern;
    default: return Qt::SolidPattern;
    }
}

// A pen of `width` drawing units; at least one screen pixel wide.
QPen penOf(const Generator& g, QPainter* painter)
{
    QPen pen(toQColor(g.penColor), g.penWidth, qtPenStyle(g.penStyle));
    double k = painter->worldTransform().m11();
    // m11 is the horizontal scale, so this compares the width on the device: 2 units at scale 0.25
    // make half a pixel, and the cosmetic pen of width 0 keeps the line visible.
    if (g.penWidth * k < 1.0) {
        pen.setWidth(0);
        pen.setCosmetic(true);
    }
    // A flat cap ends the line exactly at its end point, where a square cap would run on by half
    // the pen width.
    pen.setCapStyle(Qt::FlatCap);
    return pen;
}

// Projects p onto the line through a and b, clamps the foot to the segment and measures from
// there. For a = (0,0), b = (10,0), p = (13,4), t is 1.3, clamped to 1, and the distance is 5. A
// segment of zero length counts as the point a.
double segmentDistance(QPointF p, QPointF a, QPointF b)
{
    QPointF ab = b - a;
    double len2 = ab.x() * ab.x() + ab.y() * ab.y();
    double t = len2 > 0 ? ((p - a).x() * ab.x() + (p - a).y() * ab.y()) / len2 : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    QPointF q = a + t * ab - p;
    return std::sqrt(q.x() * q.x() + q.y() * q.y());
}

} // namespace

// ---- TcdObject --------------------------------------------------------------------------------

TcdObject::TcdObject(TcdDrawbox* box, TcdCreator* creator, std::uint16_t number)
    : box_(box), creator_(creator), creatorNo_(creator->Number()), cls_(creator->Class()), number_(number),
      layer_(creator->Layer())
{}

TcdObject::~TcdObject() = default;

void TcdObject::placeItem()
{
    prepareGeometryChange();
    update();
}

// Derives the size of a text from its font and keeps the top left corner. Empty text gets width 0
// but still a full line's height. Other classes and objects without a creator are left as they
// are.
void TcdObject::measureText()
{
    if (cls_ != CreatorClass::Text || !creator_)
        return;
    QFontMetrics fm(fontOf(creator_->GetGenerator()));
    int w = text_.empty() ? 0 : fm.horizontalAdvance(QString::fromStdString(text_));
    rect_.Right = rect_.Left + w;
    rect_.Bottom = rect_.Top + fm.height();
    placeItem();
}

void TcdObject::SetRect(const DrawRect& r)
{
    // A text takes only the new position: its size follows from font and content, so the right and
    // bottom passed in are ignored.
    if (cls_ == CreatorClass::Text) {
        int w = rect_.Width(), h = rect_.Height();
        rect_ = {r.Left, r.Top, r.Left + w, r.Top + h};
    } else {
        rect_ = r;
    }
    placeItem();
    // Reported once the rectangle is final, so the box sees the new position.
    box_->objectMoved(this);
}

void TcdObject::SetPos(int x, int y)
{
    SetRect({x, y, x + rect_.Width(), y + rect_.Height()});
}

void TcdObject::MoveBy(int dx, int dy)
{
    SetRect({rect_.Left + dx, rect_.Top + dy, rect_.Right + dx, rect_.Bottom + dy});
}

// For classes other than Text the string is stored and the rectangle stays, because measureText
// returns at once.
void TcdObject::SetText(const std::string& text)
{
    text_ = text;
    measureText();
    box_->objectMoved(this);
}

void TcdObject::SetVisible(bool on)
{
    setVisible(on);
}

void TcdObject::SetPicture(const PictureRef& ref)
{
    picture_ = ref;
    update();
}

// The centre in whole units, with halves truncated: Left 10 and width 5 give 12. LinkNewObj places
// the ends of a line here.
QPoint TcdObject::RefPoint() const
{
    return {rect_.Left + rect_.Width() / 2, rect_.Top + rect_.Height() / 2};
}

// For a line this is the distance to the segment itself, otherwise to the rectangle, with 0 inside
// and on the border. The hit tests depend on that 0. For a rectangle from (0,0) to (10,10), the
// point (13,14) is 3 and 4 away, hence 5.
double TcdObject::DistanceTo(QPointF p) const
{
    if (cls_ == CreatorClass::LineDepends)
        return segmentDistance(p, QPointF(rect_.Left, rect_.Top), QPointF(rect_.Right, rect_.Bottom));
    double l = std::min(rect_.Left, rect_.Right), r = std::max(rect_.Left, rect_.Right);
    double t = std::min(rect_.Top, rect_.Bottom), b = std::max(rect_.Top, rect_.Bottom);
    double dx = p.x() < l ? l - p.x() : (p.x() > r ? p.x() - r : 0.0);
    double dy = p.y() < t ? t - p.y() : (p.y() > b ? p.y() - b : 0.0);
    return std::sqrt(dx * dx + dy * dy);
}

// Leaves room around the rectangle for the pen, the marks and the shadow. The shadow offsets count
// by absolute value on all sides, so their sign does not matter. Drawing further out in paint()
// needs a larger margin here.
QRectF TcdObject::boundingRect() const
{
    double l = std::min(rect_.Left, rect_.Right), r = std::max(rect_.Left, rect_.Right);
    double t = std::min(rect_.Top, rect_.Bottom), b = std::max(rect_.Top, rect_.Bottom);
    double margin = 40;
    if (creator_)
        margin += std::abs(creator_->GetGenerator().penWidth);
    margin += std::abs(box_->settings_.shadowDx) + std::abs(box_->settings_.shadowDy);
    return QRectF(l - margin, t - margin, r - l + 2 * margin, b - t + 2 * margin);
}

void TcdObject::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    // Pen, brush and font all come from the creator's generator, so nothing can be drawn without
    // it.
    if (!creator_)
        return;
    const Generator& g = creator_->GetGenerator();
    // Not normalized yet: for a line the two corners are its ends, and sorting them would flip
    // lines that rise to the right.
    QRectF r(QPointF(rect_.Left, rect_.Top), QPointF(rect_.Right, rect_.Bottom));
    painter->setRenderHint(QPainter::Antialiasing, false);
    switch (cls_) {
    case CreatorClass::LineDepends:
        painter->setPen(penOf(g, painter));
        painter->drawLine(r.topLeft(), r.bottomRight());
        break;
    case CreatorClass::Text: {
        painter->setFont(fontOf(g));
        painter->setPen(toQColor(g.fontColor));
        int flags = g.alignment == taCenter ? Qt::AlignCenter : (Qt::AlignLeft | Qt::AlignTop);
        const QString text = QString::fromStdString(text_);
        // A text stands on its own ground, as the class library's canvas writes text: its brush
        // colour, or the drawing's colour with a clear brush. A link or a picture beneath a
        // label does not run through its letters.
        if (!text.isEmpty()) {
            // Measured with the same flags as drawText below, so the ground follows centred text
            // and text that runs over the rectangle.
            const QRectF ground = painter->boundingRect(r.normalized(), flags | Qt::TextDontClip, text);
            // Only a solid brush supplies the ground colour; pattern brushes get the drawing's
            // colour just like a clear one.
            const DrawColor colour = g.brushStyle == bsSolid ? g.brushColor : box_->settings_.color;
            painter->fillRect(ground, toQColor(colour));
        }
        painter->drawText(r.normalized(), flags | Qt::TextDontClip, text);
        break;
    }
    case CreatorClass::Points:
    case CreatorClass::Lines: {
        r = r.normalized();
        const QImage& picture = box_->pictureOf(this);
        // Tells whether a picture is named, not whether an image is there. If one is named but its
        // image is null, neither shape nor picture is drawn.
        bool hasPicture = !(picture_.empty() && g.picture.empty());
        // Drawn first, so that the shape or picture covers it.
        if (g.options & goShadow) {
            painter->setPen(Qt::NoPen);
            painter->setBrush(toQColor(box_->settings_.shadowColor));
            painter->drawRect(r.translated(box_->settings_.shadowDx, box_->settings_.shadowDy));
        }
        if (!hasPicture) {
            painter->setPen(penOf(g, painter));
            painter->setBrush(QBrush(toQColor(g.brushColor), qtBrushStyle(g.brushStyle)));
            QRectF s = r;
            // The circle takes the shorter side as diameter and sits in the centre: in 100 x 60 it
            // is 60 wide and starts 20 from the left.
            if (g.shapeType == stCircle) {
                double d = std::min(r.width(), r.height());
                s = QRectF(r.center().x() - d / 2, r.center().y() - d / 2, d, d);
            }
            double radius = std::min(s.width(), s.height()) / 4;
            if (g.shapeType == stEllipse || g.shapeType == stCircle)
                painter->drawEllipse(s);
            else if (g.shapeType == stRoundRect)
                painter->drawRoundedRect(s, radius, radius);
            else
                painter->drawRect(s);
        }
        if (!picture.isNull()) {
            QRectF target = r;
            // Without stretching, the picture keeps its own size, converted from pixels to drawing
            // units, and starts at the top left; it may be larger than the rectangle.
            if (!(g.options & goStretchPicture))
                target = QRectF(r.topLeft(), QSizeF(picture.width() * TcdDrawbox::kUnitsPerPixel,
                                                    picture.height() * TcdDrawbox::kUnitsPerPixel));
            painter->setRenderHint(QPainter::SmoothPixmapTransform, true);
            painter->drawImage(target, picture);
        }
        break;
    }
    }
    if (box_->layers_->IsMarked(this)) {
        double k = painter->worldTransform().m11();
        // Half the side of a mark in drawing units, chosen to give 3 pixels at any scale: at scale
        // 0.5 it is 6 units, so the square is 12 units or 6 pixels wide.
        double h = k > 0 ? 3.0 / k : 3.0;
        painter->setPen(Qt::NoPen);
        painter->setBrush(Qt::black);
        for (QPointF c : {QPointF(rect_.Left, rect_.Top), QPointF(rect_.Right, rect_.Top),
                          QPointF(rect_.Left, rect_.Bottom), QPointF(rect_.Right, rect_.Bottom)})
            painter->drawRect(QRectF(c.x() - h, c.y() - h, 2 * h, 2 * h));
    }
}

// ---- tools ------------------------------------------------------------------------------------

TcdTool::~TcdTool()
{
    // The box keeps plain pointers to its tools, so a dying tool must sign off. The derived parts
    // are already destroyed here, so virtual calls no longer reach their overrides.
    if (box_)
        box_->toolGone(this);
}

// Leaves the old box before entering the new one. Null only detaches, and the present box changes
// nothing.
void TcdTool::attachTo(TcdDrawbox* box)
{
    if (box_ == box)
        return;
    if (box_)
        box_->toolGone(this);
    box_ = box;
    if (box_)
        box_->tools_.insert(this);
}

void TcdTool::Activate()
{
    if (box_)
        box_->setTool(this);
}

// ---- TcdCreator -------------------------------------------------------------------------------

TcdCreator::TcdCreator(CreatorClass cls, QObject* owner) : QObject(owner), cls_(cls)
{
    // With a clear brush, paint() lays text on the drawing's own colour.
    if (cls == CreatorClass::Text)
        gen_.brushStyle = bsClear;
}

TcdCreator::~TcdCreator()
{
    // Done here and not left to ~TcdTool, because the object is still a whole TcdCreator at this
    // point.
    if (box_)
        box_->creatorGone(this);
}

// Puts the creator on a box under a given or the next free number. All checks come before the
// first change, so a throw leaves the creator where it was.
void TcdCreator::SetDrawForm(TcdDrawbox* box, std::optional<int> number)
{
    if (!box)
        throw DrawError("a creator needs a drawing box");
    if (box_ == box && (!number || *number == number_))
        return;
    int n = number ? *number : box->NextCreatorNumber();
    if (n < INT16_MIN || n > INT16_MAX)
        throw DrawError(fmt::format("creator number {} is out of range", n));
    if (box->FindCreator(n))
        throw DrawError(fmt::format("creator number {} is already in use", n));
    // Must precede the change of number_, so that the old box still sees the number the creator
    // was registered under.
    if (box_)
        box_->creatorGone(this);
    number_ = static_cast<std::int16_t>(n);
    attachTo(box);
    box->creators_[n] = this;
}

void TcdCreator::SetGenerator(const Generator& gen)
{
    // Compared before gen_ is overwritten; afterwards the difference would be lost.
    const bool resized = gen.width != gen_.width || gen.height != gen_.height;
    gen_ = gen;
    if (!box_)
        return;
    // After a change of size, Points objects without a master keep their top left corner and take
    // the new size, and slaves are placed anew. The others keep their rectangle.
    for (TcdObject* o : Objects()) {
        if (resized && cls_ == CreatorClass::Points && !o->master_) {
            // Point objects take the creator's size (a background follows its new size).
            o->SetRect({o->rect_.Left, o->rect_.Top, o->rect_.Left + gen_.width, o->rect_.Top + gen_.height});
        } else if (resized && o->master_) {
            box_->placeSlave(o);
            box_->objectMoved(o);
        } else {
            o->placeItem();
        }
    }
    box_->viewport()->update();
}

void TcdCreator::ModifyGenerator(const std::function<void(Generator&)>& change)
{
    // Works on a copy, so that SetGenerator can still compare old and new size.
    Generator g = gen_;
    change(g);
    SetGenerator(g);
}

// Returns a snapshot, so callers can move objects without being inside the walk over the layers.
// Without a box it is empty.
std::vector<TcdObject*> TcdCreator::Objects() const
{
    std::vector<TcdObject*> out;
    if (box_)
        box_->layers_->AllObjects([&](TcdObject* o) {
            if (o->creator_ == this)
                out.push_back(o);
        });
    return out;
}

// The common way to make an object, with its slave if there is one; only linked lines are made
// elsewhere. Events come last, when number, rectangle, layer and slave are all in place.
TcdObject* TcdCreator::makeObject(const DrawRect& rect, const std::string& text)
{
    if (!box_)
        throw DrawError("the creator is on no drawing box");
    // A slave is made only if its creator is on the same box, and never for texts or lines.
    bool withSlave = slave_ && slave_->box_ == box_ && cls_ != CreatorClass::LineDepends && cls_ != CreatorClass::Text;
    // Both numbers are taken before either object exists, so a failure here leaves no master
    // without its slave.
    std::vector<std::uint16_t> numbers = box_->takeNumbers(withSlave ? 2 : 1);
    auto made = std::unique_ptr<TcdObject>(new TcdObject(box_, this, numbers[0]));
    TcdObject* o = made.get();
    o->rect_ = rect;
    o->text_ = text;
    // From here on the box owns the object; the layers and the callers hold plain pointers.
    box_->objects_.push_back(std::move(made));
    box_->layers_->insert(o, layer_, -1);
    if (cls_ == CreatorClass::Text)
        o->measureText();
    TcdObject* slave = nullptr;
    if (withSlave) {
        auto s = std::unique_ptr<TcdObject>(new TcdObject(box_, slave_, numbers[1]));
        slave = s.get();
        slave->master_ = o;
        box_->objects_.push_back(std::move(s));
        box_->layers_->insert(slave, slave_->layer_, -1);
        // Needs master_ set, since a slave is placed relative to its master.
        box_->placeSlave(slave);
    }
    if (box_->layers_->pasting_) {
        box_->layers_->pasting_->pasted.push_back(o);
        if (slave)
            box_->layers_->pasting_->pasted.push_back(slave);
    }
    QPointer<TcdCreator> self(this);
    if (OnObjectSetData)
        OnObjectSetData(this, o);
    if (slave && slave->creator_ && slave->creator_->OnObjectSetData)
        slave->creator_->OnObjectSetData(slave->creator_, slave);
    return o;
}

// A Lines creator needs two calls: the first stores a corner and returns null, the second makes
// the object. Other creators place one of their generator's size with its top left at p.
TcdObject* TcdCreator::SetNewObj(QPoint p)
{
    if (cls_ == CreatorClass::Lines) {
        if (!firstCorner_) {
            firstCorner_ = p;
            return nullptr;
        }
        QPoint a = *firstCorner_;
        firstCorner_.reset();
        return SetNewObj(a, p);
    }
    return makeObject({p.x(), p.y(), p.x() + gen_.width, p.y() + gen_.height});
}

// The corners may come in any order: (50,10) and (20,40) give Left 20, Top 10, Right 50, Bottom
// 40. A corner still pending from the one-point form is dropped.
TcdObject* TcdCreator::SetNewObj(QPoint a, QPoint b)
{
    if (cls_ == CreatorClass::LineDepends)
        return nullptr;
    firstCorner_.reset();
    return makeObject({std::min(a.x(), b.x()), std::min(a.y(), b.y()), std::max(a.x(), b.x()), std::max(a.y(), b.y())});
}

// Measures a text again, for instance after a change of font. Null and objects of other creators
// are ignored.
void TcdCreator::ObjectShape(TcdObject* object)
{
    if (object && object->creator_ == this) {
        object->measureText();
        if (box_)
            box_->objectMoved(object);
    }
}

void TcdCreator::toolPress(Qt::MouseButton button, Qt::KeyboardModifiers, QPointF p)
{
    if (button != Qt::LeftButton)
        return;
    // Lines objects are drawn by dragging and made on release; the others appear at once on the
    // press.
    if (cls_ == CreatorClass::Lines) {
        dragStart_ = dragNow_ = p;
        return;
    }
    SetNewObj(wholeUnits(p));
}

void TcdCreator::toolMove(Qt::MouseButtons, QPointF p)
{
    if (dragStart_)
        dragNow_ = p;
}

void TcdCreator::toolRelease(Qt::MouseButton button, QPointF p)
{
    if (!dragStart_ || button != Qt::LeftButton)
        return;
    QPointF a = *dragStart_;
    // Ended before SetNewObj, whose events may look at the tool while no drag should be pending.
    dragStart_.reset();
    dragNow_.reset();
    const QPoint pa = wholeUnits(a), pb = wholeUnits(p);
    // Compared in whole units, so a drag that leaves no width or no height makes no object.
    if (pa.x() == pb.x() || pa.y() == pb.y())
        return;
    SetNewObj(pa, pb);
}

std::optional<QRectF> TcdCreator::rubberRect() const
{
    if (dragStart_ && dragNow_)
        return QRectF(*dragStart_, *dragNow_).normalized();
    return std::nullopt;
}

// ---- TcdText ----------------------------------------------------------------------------------

TcdObject* TcdText::SetNewText(QPoint p, const std::string& text)
{
    // Starts with an empty rectangle at p; makeObject then measures the text.
    return makeObject({p.x(), p.y(), p.x(), p.y()}, text);
}

// ---- TLineDepends -----------------------------------------------------------------------------

TcdObject* TLineDepends::LinkNewObjTo(TcdObject* end)
{
    // The first call stores an end and returns null, the second links. A null passed first leaves
    // nothing stored, so the next call counts as the first again.
    if (!firstEnd_) {
        firstEnd_ = end;
        return nullptr;
    }
    TcdObject* first = firstEnd_;
    // Cleared before linking, so a throw from LinkNewObj leaves no stale first end.
    firstEnd_ = nullptr;
    return LinkNewObj(first, end);
}

TcdObject* TLineDepends::LinkNewObj(TcdObject* end1, TcdObject* end2)
{
    if (!end1 || !end2 || !box_ || !box_->layers_->Contains(end1) || !box_->layers_->Contains(end2))
        throw DrawError("a line needs two ends in the drawing");
    QPoint a = end1->RefPoint(), b = end2->RefPoint();
    // The ends are known before the set-data event runs.
    std::vector<std::uint16_t> numbers = box_->takeNumbers(1);
    auto made = std::unique_ptr<TcdObject>(new TcdObject(box_, this, numbers[0]));
    TcdObject* o = made.get();
    // The rectangle runs from the first end to the second and may be inverted. paint() and
    // DistanceTo() read its corners as the line's ends.
    o->rect_ = {a.x(), a.y(), b.x(), b.y()};
    o->end1_ = end1;
    o->end2_ = end2;
    box_->objects_.push_back(std::move(made));
    box_->layers_->insert(o, layer_, -1);
    if (box_->layers_->pasting_)
        box_->layers_->pasting_->pasted.push_back(o);
    if (OnObjectSetData)
        OnObjectSetData(this, o);
    return o;
}

TcdObject* TLineDepends::NewEndPoint(QPoint p)
{
    if (!masterCreator_)
        throw DrawError("the line creator has no end-point creator");
    const Generator& g = masterCreator_->GetGenerator();
    // Centres the new object on p: with width 30 and x = 100 its left edge is 85.
    return masterCreator_->SetNewObj(QPoint(p.x() - g.width / 2, p.y() - g.height / 2));
}

// Finds the object a line should end at, or makes a free end. Candidates are collected first, so
// OnObjectFound runs outside the walk over the layers.
TcdObject* TLineDepends::endAt(QPointF p)
{
    const QPoint ip = wholeUnits(p);
    TcdObject* found = nullptr;
    std::vector<TcdObject*> candidates;
    box_->layers_->AllObjects([&](TcdObject* o) {
        // Lines count within 8 units, because they are too thin to hit exactly; other objects must
        // contain the point.
        if (o->Visible() && o->creator_ && o->DistanceTo(p) <= (o->cls_ == CreatorClass::LineDepends ? 8.0 : 0.0))
            candidates.push_back(o);
    });
    // Goes backwards, since the object drawn last lies on top. Lines of this creator are passed
    // over, and the first other object decides.
    for (auto it = candidates.rbegin(); it != candidates.rend() && !found; ++it) {
        TcdObject* o = *it;
        if (o->creator_ == this)
            continue;
        // goDontFind only sets the default; the handler can turn it either way.
        bool accept = !(o->creator_->GetGenerator().options & goDontFind);
        if (OnObjectFound)
            OnObjectFound(this, o, accept);
        if (accept)
            found = o;
        else
            break; // the object under the mouse was refused: a free end is made
    }
    return found ? found : NewEndPoint(ip);
}

void TLineDepends::toolPress(Qt::MouseButton button, Qt::KeyboardModifiers, QPointF p)
{
    if (button != Qt::LeftButton)
        return;
    lineStart_ = lineNow_ = p;
}

void TLineDepends::toolMove(Qt::MouseButtons, QPointF p)
{
    if (lineStart_)
        lineNow_ = p;
}

void TLineDepends::toolRelease(Qt::MouseButton button, QPointF p)
{
    if (!lineStart_ || button != Qt::LeftButton)
        return;
    QPointF a = *lineStart_;
    lineStart_.reset();
    lineNow_.reset();
    // A move shorter than one unit counts as a click and makes neither ends nor a line.
    if (std::hypot(p.x() - a.x(), p.y() - a.y()) < 1.0)
        return;
    // endAt runs event handlers that may delete this tool, so `self` is tested before any member
    // is used again.
    QPointer<TLineDepends> self(this);
    TcdObject* e1 = endAt(a);
    if (!self)
        return;
    TcdObject* e2 = endAt(p);
    if (!self || e1 == e2)
        return;
    firstEnd_ = nullptr;
    LinkNewObj(e1, e2);
}

std::optional<QLineF> TLineDepends::rubberLine() const
{
    if (lineStart_ && lineNow_)
        return QLineF(*lineStart_, *lineNow_);
    return std::nullopt;
}

// ---- TMarkMove --------------------------------------------------------------------------------

TMarkMove::TMarkMove(TcdDrawbox* box, QObject* owner) : QObject(owner)
{
    attachTo(box);
}

const std::vector<TcdObject*>& TMarkMove::GetMarkSave() const
{
    // A static empty list gives the returned reference something lasting to point to when there is
    // no box.
    static const std::vector<TcdObject*> none;
    return box_ ? box_->LayerModule()->GetMarkSave() : none;
}

// Searches from the top down and skips what is hidden, has no creator or carries goDontFind.
// Returns null over empty ground.
TcdObject* TMarkMove::ObjectAt(QPointF p) const
{
    if (!box_)
        return nullptr;
    std::vector<TcdObject*> all;
    box_->layers_->AllObjects([&](TcdObject* o) { all.push_back(o); });
    for (auto it = all.rbegin(); it != all.rend(); ++it) {
        TcdObject* o = *it;
        if (!o->Visible() || !o->creator_ || (o->creator_->GetGenerator().options & goDontFind))
            continue;
        double limit = 0.0;
        if (o->cls_ == CreatorClass::LineDepends)
            limit = std::max<double>(lineDistance_, o->creator_->GetGenerator().penWidth / 2.0);
        if (o->DistanceTo(p) <= limit)
            return o;
    }
    return nullptr;
}

void TMarkMove::toolPress(Qt::MouseButton button, Qt::KeyboardModifiers shift, QPointF p)
{
    TLayerModule* lm = box_->LayerModule();
    TcdObject* o = ObjectAt(p);
    pressed_ = o;
    moving_ = false;
    start_.reset();
    if (button == Qt::RightButton) {
        // A right click on a marked object keeps the whole selection, on an unmarked one makes it
        // the only mark, and on empty ground clears all. The event follows in each case, with null
        // over empty ground.
        if (o && !lm->IsMarked(o)) {
            lm->UnmarkAll();
            lm->MarkObject(o);
        } else if (!o) {
            lm->UnmarkAll();
        }
        if (OnObjectClickR)
            OnObjectClickR(this, o);
        return;
    }
    if (button != Qt::LeftButton)
        return;
    if (!o) {
        lm->UnmarkAll();
        return;
    }
    // Shift toggles the object. A plain click on a marked object leaves the marks alone, so that a
    // group can be dragged by any of its members.
    if (shift & Qt::ShiftModifier) {
        if (lm->IsMarked(o))
            lm->UnMarkObject(o);
        else
            lm->MarkObject(o);
    } else if (!lm->IsMarked(o)) {
        lm->UnmarkAll();
        lm->MarkObject(o);
    }
    start_ = p;
    if (OnObjectClick)
        OnObjectClick(this, o);
}

void TMarkMove::toolMove(Qt::MouseButtons buttons, QPointF p)
{
    if (!start_ || !(buttons & Qt::LeftButton))
        return;
    // One rounding of the whole move: positions never drift with the scale.
    const QPoint delta = wholeUnits(p - *start_);
    const int dx = delta.x(), dy = delta.y();
    if (!moving_) {
        // Until the pointer has moved by a whole unit the press remains a click, and no move
        // events are sent.
        if (dx == 0 && dy == 0)
            return;
        moving_ = true;
        QPointer<TMarkMove> self(this);
        if (OnObjectStartMove)
            OnObjectStartMove(this, pressed_);
        // The start handler may delete the tool or take it off the box. The marks are read only
        // after it, so its changes to them count.
        if (!self || !box_)
            return;
        // What moves: the marked objects that are not lines or slaves, and the free ends of
        // marked lines.
        before_.clear();
        // Skips null, slaves, lines and objects already listed; an end shared by two marked lines
        // is therefore moved once.
        auto add = [&](TcdObject* o) {
            if (o && !o->master_ && o->cls_ != CreatorClass::LineDepends &&
                std::none_of(before_.begin(), before_.end(), [o](auto& e) { return e.first == o; }))
                before_.emplace_back(o, o->rect_);
        };
        for (TcdObject* o : box_->layers_->GetMarkSave()) {
            if (o->cls_ == CreatorClass::LineDepends) {
                add(o->end1_);
                add(o->end2_);
            } else {
                add(o);
            }
        }
    }
    // Each step starts from the rectangle saved at the beginning, not from the last one: with Left
    // 100, a dx of 3 and then 5 gives 103 and 105, not 108.
    for (auto& [o, r] : before_)
        o->SetRect({r.Left + dx, r.Top + dy, r.Right + dx, r.Bottom + dy});
}

void TMarkMove::toolRelease(Qt::MouseButton button, QPointF p)
{
    if (button != Qt::LeftButton || !start_)
        return;
    // Applies the release position, which may differ from the last move reported.
    toolMove(Qt::LeftButton, p);
    start_.reset();
    if (!moving_)
        return;
    moving_ = false;
    // Hands over the rectangles from before the move. The clear() after it gives the moved-from
    // list a known state.
    box_->layers_->recordMove(std::move(before_));
    before_.clear();
    if (OnObjectEndMove)
        OnObjectEndMove(this, pressed_);
}

void TMarkMove::toolDoubleClick(QPointF p)
{
    TcdObject* o = ObjectAt(p);
    if (o && OnObjectDblClick)
        OnObjectDblClick(this, o);
}

// ---- TMultiSelect -----------------------------------------------------------------------------

TMultiSelect::TMultiSelect(TcdDrawbox* box, QObject* owner) : QObject(owner)
{
    attachTo(box);
}

void TMultiSelect::toolPress(Qt::MouseButton button, Qt::KeyboardModifiers shift, QPointF p)
{
    if (button != Qt::LeftButton)
        return;
    // With Shift the frame adds to the present marks.
    if (!(shift & Qt::ShiftModifier))
        box_->layers_->UnmarkAll();
    start_ = now_ = p;
}

void TMultiSelect::toolMove(Qt::MouseButtons, QPointF p)
{
    if (start_)
        now_ = p;
}

void TMultiSelect::toolRelease(Qt::MouseButton button, QPointF p)
{
    if (!start_ || button != Qt::LeftButton)
        return;
    QRectF frame = QRectF(*start_, p).normalized();
    start_.reset();
    now_.reset();
    std::vector<TcdObject*> inside;
    box_->layers_->AllObjects([&](TcdObject* o) {
        if (!o->Visible() || !o->creator_ || (o->creator_->GetGenerator().options & goDontFind))
            return;
        // Normalized because a line's corners may be inverted. The frame has to enclose the whole
        // rectangle; touching it is not enough.
        QRectF r = QRectF(QPointF(o->rect_.Left, o->rect_.Top), QPointF(o->rect_.Right, o->rect_.Bottom)).normalized();
        if (frame.contains(r))
            inside.push_back(o);
    });
    // Marks only after the walk over the layers has ended.
    for (TcdObject* o : inside)
        box_->layers_->MarkObject(o);
    // Gives way to lastTool_ when that is another tool, so a frame selection lasts for one drag.
    if (box_->lastTool_ && box_->lastTool_ != this)
        box_->lastTool_->Activate();
}

std::optional<QRectF> TMultiSelect::rubberRect() const
{
    if (start_ && now_)
        return QRectF(*start_, *now_).normalized();
    return std::nullopt;
}

} // namespace plat::draw
