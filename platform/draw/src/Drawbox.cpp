// The drawing box and its layer module.
#include "plat/draw/Drawbox.h"

#include <plat/Color.h>
#include <plat/Events.h>

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGraphicsScene>
#include <QKeyEvent>
#include <QMetaObject>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QStyleOptionGraphicsItem>

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace plat::draw {

// The grid lies above the background layer and beneath the objects of layer 0.
class GridItem : public QGraphicsItem {
public:
    // Layer 1 items get z values counted up from 0 and layer 0 items from 1,000,000. Object
    // numbers end at 65535, so 500,000 stays clear of both ranges.
    explicit GridItem(const TcdDrawbox* box) : box_(box) { setZValue(0.5e6); }
    QRectF boundingRect() const override { return QRectF(0, 0, box_->BoxWidth(), box_->BoxHeight()); }
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget*) override
    {
        // Pen width 0 and the cosmetic flag keep the lines one pixel wide at every scale, although
        // the painter works in drawing units.
        QPen pen(toQColor(box_->GridColor()), 0);
        pen.setCosmetic(true);
        painter->setPen(pen);
        const int step = box_->GridSize();
        QRectF area = boundingRect().intersected(option->exposedRect);
        // Starts at the first multiple of the step inside the area, so the lines stay tied to the
        // drawing's origin and not to the painted part. With a step of 50 and a left edge of 120,
        // ceil(2.4) * 50 gives 150.
        for (double x = std::ceil(area.left() / step) * step; x <= area.right(); x += step)
            painter->drawLine(QPointF(x, area.top()), QPointF(x, area.bottom()));
        for (double y = std::ceil(area.top() / step) * step; y <= area.bottom(); y += step)
            painter->drawLine(QPointF(area.left(), y), QPointF(area.right(), y));
    }
    void resized() { prepareGeometryChange(); }

private:
    const TcdDrawbox* box_;
};

// ---- TLayerModule -----------------------------------------------------------------------------

TLayerModule::TLayerModule(TcdDrawbox* box) : box_(box) {}

// Both numbers are cut to 16 bits before comparing, so a creator number of -1 and one of 65535
// name the same creator. Layer 0 is searched before layer 1, and an object whose creator is gone
// is not found.
TcdObject* TLayerModule::FindObject(int creatorNo, int objectNo) const
{
    const auto c = static_cast<std::uint16_t>(creatorNo & 0xFFFF);
    const auto n = static_cast<std::uint16_t>(objectNo & 0xFFFF);
    for (const auto& layer : layers_)
        for (TcdObject* o : layer)
            if (o->number_ == n && static_cast<std::uint16_t>(o->creatorNo_) == c && o->creator_)
                return o;
    return nullptr;
}

// Sets `layer` only when the object is found; on -1 it is left untouched, so callers must test the
// result before they use it.
int TLayerModule::indexOf(const TcdObject* object, int& layer) const
{
    for (int l = 0; l < 2; ++l) {
        auto it = std::find(layers_[l].begin(), layers_[l].end(), object);
        if (it != layers_[l].end()) {
            layer = l;
            return static_cast<int>(it - layers_[l].begin());
        }
    }
    return -1;
}

bool TLayerModule::Contains(const TcdObject* object) const
{
    int layer;
    return object && indexOf(object, layer) >= 0;
}

void TLayerModule::MarkObject(TcdObject* object)
{
    // Marks hold plain pointers to objects that lie in a layer, each one once. takeOut drops the
    // mark when the object leaves.
    if (object && Contains(object) && !IsMarked(object)) {
        marks_.push_back(object);
        object->update();
    }
}

void TLayerModule::UnMarkObject(TcdObject* object)
{
    auto it = std::find(marks_.begin(), marks_.end(), object);
    if (it != marks_.end()) {
        marks_.erase(it);
        object->update();
    }
}

void TLayerModule::UnmarkAll()
{
    std::vector<TcdObject*> was;
    // The list is emptied before the repaints are asked for, so IsMarked already answers false for
    // the old marks.
    was.swap(marks_);
    for (TcdObject* o : was)
        o->update();
}

bool TLayerModule::IsMarked(const TcdObject* object) const
{
    return std::find(marks_.begin(), marks_.end(), object) != marks_.end();
}

void TLayerModule::AllObjects(const std::function<void(TcdObject*)>& visit) const
{
    // A copy: the visitor may change the layers.
    std::vector<TcdObject*> all(layers_[1]);
    // Layer 1 comes before layer 0, so the visit runs from the back of the drawing to the front.
    all.insert(all.end(), layers_[0].begin(), layers_[0].end());
    for (TcdObject* o : all)
        visit(o);
}

int TLayerModule::ObjectCount() const
{
    return static_cast<int>(layers_[0].size() + layers_[1].size());
}

// Makes the scene's stacking follow the list order: index 3 becomes z 3 in layer 1 and 1,000,003
// in layer 0. Needed after any change in the middle of a list.
void TLayerModule::restack(int layer)
{
    const double base = layer == 1 ? 0.0 : 1.0e6;
    for (std::size_t i = 0; i < layers_[layer].size(); ++i)
        layers_[layer][i]->setZValue(base + static_cast<double>(i));
}

void TLayerModule::insert(TcdObject* object, int layer, int index)
{
    auto& list = layers_[layer];
    object->layer_ = layer;
    // An index of -1, or one at or past the end, appends. An index inside the list shifts the
    // objects behind it, so the whole layer is restacked.
    if (index < 0 || index >= static_cast<int>(list.size())) {
        list.push_back(object);
        object->setZValue((layer == 1 ? 0.0 : 1.0e6) + static_cast<double>(list.size() - 1));
    } else {
        list.insert(list.begin() + index, object);
        restack(layer);
    }
    // An item already in a scene is not added again.
    if (!object->scene())
        box_->scene_->addItem(object);
}

// Takes the object off the screen and out of the marks, but does not free it: removeItem gives up
// the scene's ownership and the object stays in the box's objects_. This is what lets an undo step
// bring it back.
void TLayerModule::takeOut(TcdObject* object)
{
    int layer;
    int i = indexOf(object, layer);
    if (i < 0)
        return;
    UnMarkObject(object);
    layers_[layer].erase(layers_[layer].begin() + i);
    if (object->scene())
        box_->scene_->removeItem(object);
}

void TLayerModule::DeleteObjects()
{
    // The marked objects, their slaves and the lines that lose an end.
    std::vector<TcdObject*> gone;
    auto isGone = [&](const TcdObject* o) { return o && std::find(gone.begin(), gone.end(), o) != gone.end(); };
    for (TcdObject* o : marks_)
        gone.push_back(o);
    // Repeats until a pass finds nothing new, because the loss can spread: a marked master takes
    // its slave with it, and the slave takes a line ending there. If the line is visited before
    // the slave, only the next pass catches it.
    bool grew = true;
    while (grew) {
        grew = false;
        AllObjects([&](TcdObject* o) {
            if (!isGone(o) && (isGone(o->master_) || isGone(o->end1_) || isGone(o->end2_))) {
                gone.push_back(o);
                grew = true;
            }
        });
    }
    if (gone.empty())
        return;
    UndoStep step;
    step.kind = unDelete;
    // Layer and index are noted for the whole group before anything is taken out, since each
    // removal shifts the indexes behind it.
    for (int l = 0; l < 2; ++l)
        for (std::size_t i = 0; i < layers_[l].size(); ++i)
            if (isGone(layers_[l][i]))
                step.deleted.push_back({layers_[l][i], l, static_cast<int>(i)});
    for (const Place& p : step.deleted)
        takeOut(p.object);
    marks_.clear();
    setUndo(std::move(step));
    box_->viewport()->update();
}

// Unlike DeleteObjects, this records no undo step and leaves the one already held as it is.
void TLayerModule::Remove(TcdObject* object)
{
    if (!Contains(object))
        return;
    takeOut(object);
    box_->viewport()->update();
}

void TLayerModule::SendToBack(TcdObject* object)
{
    int layer;
    int i = indexOf(object, layer);
    // Covers both an object in no layer (-1) and one already at the back (0). Objects change
    // places only within their own layer.
    if (i <= 0)
        return;
    layers_[layer].erase(layers_[layer].begin() + i);
    layers_[layer].insert(layers_[layer].begin(), object);
    restack(layer);
}

void TLayerModule::BringToFront(TcdObject* object)
{
    int layer;
    int i = indexOf(object, layer);
    if (i < 0)
        return;
    layers_[layer].erase(layers_[layer].begin() + i);
    layers_[layer].push_back(object);
    restack(layer);
}

void TLayerModule::InvalidateRestoreRect()
{
    box_->scene_->update();
    box_->viewport()->update();
}

// `before` holds the rectangles from before the move, which Undo puts back. An empty list leaves
// the earlier undo step in place.
void TLayerModule::recordMove(std::vector<std::pair<TcdObject*, DrawRect>> before)
{
    if (before.empty())
        return;
    UndoStep step;
    step.kind = unMove;
    step.moved = std::move(before);
    setUndo(std::move(step));
}

void TLayerModule::setUndo(UndoStep step)
{
    // At most one step is held. The old step is dropped even when the new kind is not enabled in
    // undoKinds_, because it no longer describes the latest change.
    undo_.clear();
    if (undoKinds_ & step.kind)
        undo_.push_back(std::move(step));
}

// Opens a group that collects pasted objects until EndPaste turns them into a single undo step.
// Starting again before EndPaste discards what was collected.
void TLayerModule::BeginPaste()
{
    pasting_ = UndoStep{};
    pasting_->kind = unPaste;
}

void TLayerModule::EndPaste()
{
    if (!pasting_)
        return;
    UndoStep step = std::move(*pasting_);
    pasting_.reset();
    // A paste that made nothing keeps the earlier undo step.
    if (!step.pasted.empty())
        setUndo(std::move(step));
}

bool TLayerModule::Undo()
{
    if (undo_.empty())
        return false;
    // The step is moved out and the store emptied before it is applied, so an undo cannot be run
    // twice and there is no redo.
    UndoStep step = std::move(undo_.back());
    undo_.clear();
    switch (step.kind) {
    case unMove:
        // Objects that have left the layers since the move are passed over.
        for (auto& [o, r] : step.moved)
            if (Contains(o))
                o->SetRect(r);
        break;
    case unDelete:
        // Back to their places, front-most last so every index is valid again.
        std::sort(step.deleted.begin(), step.deleted.end(), [](const Place& a, const Place& b) {
            return a.layer != b.layer ? a.layer < b.layer : a.index < b.index;
        });
        // An object whose creator has gone since the deletion is not brought back.
        for (const Place& p : step.deleted)
            if (p.object->creator_)
                insert(p.object, p.layer, p.index);
        // A second loop, because objectMoved looks for slaves and lines in the layers; the whole
        // group must be back before they can be placed.
        for (const Place& p : step.deleted)
            if (p.object->creator_)
                box_->objectMoved(p.object);
        break;
    case unPaste:
        // The pasted objects leave the layers but are still held in objects_; one that has already
        // left is ignored by takeOut.
        for (TcdObject* o : step.pasted)
            takeOut(o);
        break;
    }
    InvalidateRestoreRect();
    return true;
}

// Lets go of the items without freeing them. Marks, undo step and paste group hold plain pointers,
// so this must run before the owner empties objects_.
void TLayerModule::clear()
{
    for (auto& layer : layers_) {
        for (TcdObject* o : layer)
            if (o->scene())
                box_->scene_->removeItem(o);
        layer.clear();
    }
    marks_.clear();
    undo_.clear();
    pasting_.reset();
}

// ---- TcdDrawbox -------------------------------------------------------------------------------

TcdDrawbox::TcdDrawbox(QWidget* parent)
    : QGraphicsView(parent), scene_(new QGraphicsScene(this)), layers_(new TLayerModule(this))
{
    // Without an index, adding and moving items costs no upkeep, while a lookup has to go through
    // the items.
    scene_->setItemIndexMethod(QGraphicsScene::NoIndex);
    setScene(scene_);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setTransformationAnchor(QGraphicsView::NoAnchor);
    setDragMode(QGraphicsView::NoDrag);
    setAcceptDrops(true);
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    setViewportUpdateMode(QGraphicsView::FullViewportUpdate);
    scene_->setSceneRect(0, 0, settings_.width, settings_.height);
    grid_ = new GridItem(this);
    grid_->setVisible(false);
    scene_->addItem(grid_);
    applyTransform();
}

TcdDrawbox::~TcdDrawbox()
{
    // Tools and creators can outlive the box, so their pointer back to it is cleared first.
    for (TcdTool* t : tools_)
        t->box_ = nullptr;
    tools_.clear();
    creators_.clear();
    // The layers are emptied before the objects are freed, so neither the scene nor the layer
    // module is left with pointers to them.
    layers_->clear();
    objects_.clear();
    ownCreators_.clear();
    // The scene is a child of the view and still exists here. Deleting the grid takes it out of
    // the scene, so the scene does not delete it a second time.
    delete grid_;
}

// tool_ and lastTool_ do not own what they point to, so a tool that goes away must be dropped from
// both as well as from the set.
void TcdDrawbox::toolGone(TcdTool* tool)
{
    tools_.erase(tool);
    if (tool_ == tool)
        tool_ = nullptr;
    if (lastTool_ == tool)
        lastTool_ = nullptr;
}

void TcdDrawbox::creatorGone(TcdCreator* creator)
{
    // Searches by pointer and not by number, and takes the next iterator from erase so that the
    // loop survives the removal.
    for (auto it = creators_.begin(); it != creators_.end();)
        it = it->second == creator ? creators_.erase(it) : std::next(it);
    // Other creators may still name this one as their slave or end-point creator; those links are
    // cut before it disappears.
    for (auto& [n, c] : creators_) {
        if (c->slave_ == creator)
            c->slave_ = nullptr;
        if (auto* line = dynamic_cast<TLineDepends*>(c); line && line->masterCreator_ == creator)
            line->masterCreator_ = nullptr;
    }
    // Its objects leave the layers but are not freed, since the undo step or the clipboard may
    // still point to them. The null creator_ makes FindObject, Undo and Paste pass over them.
    for (auto& o : objects_) {
        if (o->creator_ != creator)
            continue;
        layers_->takeOut(o.get());
        o->creator_ = nullptr;
    }
    toolGone(creator);
}

void TcdDrawbox::SetBoxSize(int width, int height)
{
    // The box is kept at least 1 by 1 unit.
    settings_.width = std::max(1, width);
    settings_.height = std::max(1, height);
    scene_->setSceneRect(0, 0, settings_.width, settings_.height);
    grid_->resized();
}

void TcdDrawbox::applyTransform()
{
    // At scale 1 one pixel covers kUnitsPerPixel drawing units; a larger scale magnifies.
    const double k = scale_ / kUnitsPerPixel;
    setTransform(QTransform::fromScale(k, k));
}

void TcdDrawbox::SetScale(double scale)
{
    // std::clamp would let NaN through, as its comparisons are all false. Infinities are ignored
    // too and do not jump to a limit.
    if (!std::isfinite(scale))
        return;
    scale_ = std::clamp(scale, kMinScale, kMaxScale);
    applyTransform();
}

QPoint TcdDrawbox::LogToScreen(QPoint p) const
{
    return wholeUnits(viewportTransform().map(QPointF(p)));
}

QPoint TcdDrawbox::ScreenToLog(QPoint p) const
{
    return wholeUnits(toUnits(QPointF(p)));
}

// Undoes scale and scrolling together and keeps the fractions, which the tools receive; wholeUnits
// is applied only where integers are wanted.
QPointF TcdDrawbox::toUnits(QPointF viewPos) const
{
    return viewportTransform().inverted().map(viewPos);
}

void TcdDrawbox::SetColor(DrawColor c)
{
    settings_.color = c;
    InvalidateBox();
}

void TcdDrawbox::SetGridVisible(bool on)
{
    settings_.gridVisible = on;
    grid_->setVisible(on);
    InvalidateBox();
}

void TcdDrawbox::SetGridSize(int units)
{
    // GridItem::paint steps by this value: zero would draw no lines and a negative step would keep
    // its loops running without end.
    settings_.gridSize = std::max(2, units);
    InvalidateBox();
}

void TcdDrawbox::SetShadow(int dx, int dy, DrawColor color)
{
    settings_.shadowDx = dx;
    settings_.shadowDy = dy;
    settings_.shadowColor = color;
    InvalidateBox();
}

void TcdDrawbox::InvalidateBox()
{
    scene_->update();
    viewport()->update();
}

void TcdDrawbox::SetPictureResolver(std::function<QImage(const PictureRef&)> resolver)
{
    // Pictures from the earlier resolver are dropped from the cache, so the new one is asked for
    // every reference again.
    resolver_ = std::move(resolver);
    InvalidatePictures();
}

void TcdDrawbox::InvalidatePictures()
{
    pictures_.clear();
    InvalidateBox();
}

// The object's own picture wins over its creator's. The result refers to the cache or to a shared
// empty image, so it must not be kept across InvalidatePictures.
const QImage& TcdDrawbox::pictureOf(const TcdObject* object)
{
    static const QImage none;
    PictureRef ref = object->picture_;
    if (ref.empty() && object->creator_)
        ref = object->creator_->GetGenerator().picture;
    if (ref.empty() || !resolver_)
        return none;
    auto key = std::make_pair(static_cast<int>(ref.kind), ref.id);
    auto it = pictures_.find(key);
    // The resolver is asked once for each kind and id. An empty answer is cached as well, so a
    // picture that turns up later shows only after InvalidatePictures.
    if (it == pictures_.end())
        it = pictures_.emplace(key, resolver_(ref)).first;
    return it->second;
}

TcdCreator* TcdDrawbox::FindCreator(int number) const
{
    auto it = creators_.find(number);
    return it == creators_.end() ? nullptr : it->second;
}

std::vector<TcdCreator*> TcdDrawbox::Creators() const
{
    std::vector<TcdCreator*> out;
    for (auto& [n, c] : creators_)
        out.push_back(c);
    return out;
}

int TcdDrawbox::NextCreatorNumber() const
{
    // One above the highest number in use; gaps are not filled. Creators 0, 1 and 7 give 8, and an
    // empty box gives 0.
    int n = creators_.empty() ? 0 : creators_.rbegin()->first + 1;
    if (n > INT16_MAX)
        throw DrawError("no creator number is left");
    return n;
}

void TcdDrawbox::setTool(TcdTool* tool)
{
    if (tool == tool_)
        return;
    // lastTool_ keeps the latest real tool: going from no tool to a tool does not overwrite it.
    if (tool_)
        lastTool_ = tool_;
    tool_ = tool;
    viewport()->update();
}

std::vector<std::uint16_t> TcdDrawbox::takeNumbers(int n)
{
    std::vector<std::uint16_t> out;
    // With nextNumber_ at 65534, a request for 2 gives 65534 and 65535 and leaves 65536. A request
    // for 3 does not fit and goes to the search below.
    if (nextNumber_ + static_cast<std::uint32_t>(n) - 1 <= kMaxObjectNumber) {
        for (int i = 0; i < n; ++i)
            out.push_back(static_cast<std::uint16_t>(nextNumber_++));
        return out;
    }
    // From now on the quick path fails for every request of one or more, so later calls search
    // too. Numbers not yet handed out at the end of the range are found by that search.
    nextNumber_ = kMaxObjectNumber + 1;
    // Numbers ran out: the lowest numbers no object uses that may still come back.
    std::vector<bool> used(kMaxObjectNumber + 1, false);
    layers_->AllObjects([&](TcdObject* o) { used[o->number_] = true; });
    // Deleted objects that Undo can restore keep their numbers reserved; otherwise two objects
    // could end up with the same one.
    for (const auto& step : layers_->undo_)
        for (const auto& p : step.deleted)
            used[p.object->number_] = true;
    for (std::uint32_t k = 1; k <= kMaxObjectNumber && static_cast<int>(out.size()) < n; ++k)
        if (!used[k])
            out.push_back(static_cast<std::uint16_t>(k));
    if (static_cast<int>(out.size()) < n)
        throw DrawError(fmt::format("The drawing holds {} objects: no object can be added", kMaxObjectNumber));
    return out;
}

void TcdDrawbox::placeSlave(TcdObject* slave)
{
    TcdObject* m = slave->master_;
    if (!m || !slave->creator_)
        return;
    const Generator& g = slave->creator_->GetGenerator();
    DrawRect r = m->rect_;
    // Centres the slave on its master, with its size taken from the generator. A master at left
    // 100 and 40 wide with a slave 8 wide gives 100 + 20 - 4 = 116. OnCalcRefPoint can replace
    // this corner before it is used.
    QPoint ref(r.Left + r.Width() / 2 - g.width / 2, r.Top + r.Height() / 2 - g.height / 2);
    if (slave->creator_->OnCalcRefPoint)
        slave->creator_->OnCalcRefPoint(slave->creator_, m, ref);
    slave->rect_ = {ref.x(), ref.y(), ref.x() + g.width, ref.y() + g.height};
    slave->placeItem();
}

void TcdDrawbox::placeLine(TcdObject* line)
{
    // An end without an object keeps its stored point. The rectangle holds the two ends in order
    // and is not normalised: ends at (300, 200) and (100, 50) give a Right smaller than Left.
    QPoint a = line->end1_ ? line->end1_->RefPoint() : QPoint(line->rect_.Left, line->rect_.Top);
    QPoint b = line->end2_ ? line->end2_->RefPoint() : QPoint(line->rect_.Right, line->rect_.Bottom);
    line->rect_ = {a.x(), a.y(), b.x(), b.y()};
    line->placeItem();
}

void TcdDrawbox::objectMoved(TcdObject* object)
{
    std::vector<TcdObject*> moved{object};
    // Slaves are placed first and added to `moved`, because the lines in the second pass take
    // their ends from the slaves' new positions.
    layers_->AllObjects([&](TcdObject* o) {
        if (o->master_ == object) {
            placeSlave(o);
            moved.push_back(o);
        }
    });
    layers_->AllObjects([&](TcdObject* o) {
        if (o->cls_ == CreatorClass::LineDepends && o != object &&
            (std::find(moved.begin(), moved.end(), o->end1_) != moved.end() ||
             std::find(moved.begin(), moved.end(), o->end2_) != moved.end()))
            placeLine(o);
    });
}

DrawingData TcdDrawbox::Snapshot() const
{
    DrawingData d;
    d.box = settings_;
    d.nextNumber = nextNumber_;
    for (auto& [n, c] : creators_) {
        CreatorData cd;
        cd.number = c->number_;
        cd.cls = c->cls_;
        cd.gen = c->gen_;
        cd.layer = static_cast<std::uint8_t>(c->layer_);
        cd.zOrder = c->zOrder_;
        // A link to a creator that belongs to another box, or to none, is stored as kNoCreator,
        // since its number would mean nothing in this drawing.
        if (c->slave_ && c->slave_->box_ == this)
            cd.slave = c->slave_->number_;
        if (auto* line = dynamic_cast<const TLineDepends*>(c);
            line && line->masterCreator_ && line->masterCreator_->box_ == this)
            cd.master = line->masterCreator_->number_;
        cd.createBoxObjects = c->createBoxObjects_;
        d.creators.push_back(std::move(cd));
    }
    // A reference to an object outside the layers becomes 0. Such an object is not stored, and
    // DecodeDrawing refuses references to missing objects.
    auto ref = [this](const TcdObject* o) -> std::uint16_t { return o && layers_->Contains(o) ? o->number_ : 0; };
    // Layer 1 goes first and each list runs from back to front, the order DrawingData::objects
    // asks for and LoadFromBytes relies on when it appends.
    for (int l : {1, 0})
        for (TcdObject* o : layers_->layers_[l]) {
            ObjectData od;
            od.number = o->number_;
            od.creator = o->creatorNo_;
            od.layer = static_cast<std::uint8_t>(l);
            od.visible = o->isVisible();
            od.left = o->rect_.Left;
            od.top = o->rect_.Top;
            od.right = o->rect_.Right;
            od.bottom = o->rect_.Bottom;
            od.text = o->text_;
            od.picture = o->picture_;
            od.master = ref(o->master_);
            od.end1 = ref(o->end1_);
            od.end2 = ref(o->end2_);
            d.objects.push_back(std::move(od));
        }
    return d;
}

std::vector<std::uint8_t> TcdDrawbox::SaveToBytes() const
{
    return EncodeDrawing(Snapshot());
}

// Removes the objects and starts numbering at 1 again; the creators stay. The layers and the
// clipboard drop their pointers before objects_ frees what they point to.
void TcdDrawbox::Clear()
{
    layers_->clear();
    clipboard_.clear();
    objects_.clear();
    nextNumber_ = 1;
    viewport()->update();
}

void TcdDrawbox::LoadFromBytes(std::span<const std::uint8_t> bytes)
{
    // Decoding and the check of creator kinds come before Clear, so a FormatError from either
    // leaves the current drawing untouched.
    DrawingData d = DecodeDrawing(bytes);
    for (const CreatorData& c : d.creators)
        if (TcdCreator* have = FindCreator(c.number); have && have->cls_ != c.cls)
            throw FormatError(fmt::format("stored creator {} is of another kind than the drawing's", c.number));

    Clear();
    settings_ = d.box;
    scene_->setSceneRect(0, 0, settings_.width, settings_.height);
    grid_->resized();
    grid_->setVisible(settings_.gridVisible);
    for (const CreatorData& c : d.creators) {
        TcdCreator* have = FindCreator(c.number);
        // A creator the program already registered under this number is kept and given the stored
        // looks. Otherwise one of the stored kind is made, and the box owns it through
        // ownCreators_.
        if (!have) {
            std::unique_ptr<TcdCreator> made;
            switch (c.cls) {
            case CreatorClass::Points: made = std::make_unique<TcdPoints>(); break;
            case CreatorClass::Lines: made = std::make_unique<TcdLines>(); break;
            case CreatorClass::Text: made = std::make_unique<TcdText>(); break;
            case CreatorClass::LineDepends: made = std::make_unique<TLineDepends>(); break;
            }
            have = made.get();
            have->SetDrawForm(this, c.number);
            ownCreators_.push_back(std::move(made));
        }
        have->gen_ = c.gen;
        have->layer_ = c.layer;
        have->zOrder_ = c.zOrder;
        have->createBoxObjects_ = c.createBoxObjects;
    }
    // Links need a pass of their own, because a slave or end-point creator may come later in the
    // list than the creator that names it.
    for (const CreatorData& c : d.creators) {
        TcdCreator* have = FindCreator(c.number);
        have->slave_ = c.slave == kNoCreator ? nullptr : FindCreator(c.slave);
        if (auto* line = dynamic_cast<TLineDepends*>(have))
            line->masterCreator_ = c.master == kNoCreator ? nullptr : FindCreator(c.master);
    }
    std::map<std::uint16_t, TcdObject*> byNumber;
    for (const ObjectData& od : d.objects) {
        TcdCreator* c = FindCreator(od.creator);
        auto made = std::unique_ptr<TcdObject>(new TcdObject(this, c, od.number));
        TcdObject* o = made.get();
        o->rect_ = {od.left, od.top, od.right, od.bottom};
        o->text_ = od.text;
        o->picture_ = od.picture;
        o->setVisible(od.visible);
        objects_.push_back(std::move(made));
        // -1 appends, so the stored back-to-front order becomes the stacking order.
        layers_->insert(o, od.layer, -1);
        byNumber[od.number] = o;
    }
    // Masters and line ends are joined once every object exists, as they may be stored after the
    // object that refers to them. Rectangles stay as stored and are not worked out again.
    for (const ObjectData& od : d.objects) {
        TcdObject* o = byNumber[od.number];
        o->master_ = od.master ? byNumber[od.master] : nullptr;
        o->end1_ = od.end1 ? byNumber[od.end1] : nullptr;
        o->end2_ = od.end2 ? byNumber[od.end2] : nullptr;
    }
    nextNumber_ = d.nextNumber;
    pictures_.clear();
    // The first paint after loading picks this up and calls OnPredefineObjects once.
    predefinePending_ = true;
    InvalidateBox();
}

void TcdDrawbox::CopyMarked()
{
    // Holds pointers to the marked objects, not copies, so Paste reproduces them as they are at
    // the time of pasting.
    clipboard_ = layers_->GetMarkSave();
}

std::vector<TcdObject*> TcdDrawbox::Paste()
{
    std::vector<TcdObject*> sources;
    // Objects deleted since the copy, or left without a creator, are passed over.
    for (TcdObject* o : clipboard_)
        if (layers_->Contains(o) && o->creator_)
            sources.push_back(o);
    if (sources.empty())
        return {};
    QPoint offset(50, 50);
    if (OnPaste)
        OnPaste(this, offset);
    // Numbers are taken before anything is created, so when none are left the exception leaves
    // layers, marks and undo step as they were.
    std::vector<std::uint16_t> numbers = takeNumbers(static_cast<int>(sources.size()));
    std::map<TcdObject*, TcdObject*> copyOf;
    std::vector<TcdObject*> made;
    layers_->BeginPaste();
    for (std::size_t i = 0; i < sources.size(); ++i) {
        TcdObject* s = sources[i];
        auto c = std::unique_ptr<TcdObject>(new TcdObject(this, s->creator_, numbers[i]));
        TcdObject* o = c.get();
        o->rect_ = {s->rect_.Left + offset.x(), s->rect_.Top + offset.y(), s->rect_.Right + offset.x(),
                    s->rect_.Bottom + offset.y()};
        o->text_ = s->text_;
        o->picture_ = s->picture_;
        objects_.push_back(std::move(c));
        layers_->insert(o, s->layer_, -1);
        layers_->pasting_->pasted.push_back(o);
        copyOf[s] = o;
        made.push_back(o);
    }
    for (TcdObject* s : sources) {
        TcdObject* o = copyOf[s];
        // A link to an object that was copied too goes to its copy; any other link keeps the
        // original, and null stays null. If a line is copied with only its first end, the new line
        // runs from the copied end to the original second one.
        auto map = [&](TcdObject* r) { return copyOf.count(r) ? copyOf[r] : r; };
        o->master_ = map(s->master_);
        o->end1_ = map(s->end1_);
        o->end2_ = map(s->end2_);
        if (o->master_)
            placeSlave(o);
        if (o->end1_ || o->end2_)
            placeLine(o);
    }
    layers_->EndPaste();
    layers_->UnmarkAll();
    for (TcdObject* o : made)
        layers_->MarkObject(o);
    InvalidateBox();
    return made;
}

// ---- events -----------------------------------------------------------------------------------

void TcdDrawbox::mousePressEvent(QMouseEvent* e)
{
    setFocus(Qt::MouseFocusReason);
    const QPointF p = toUnits(e->position());
    const QPoint u = wholeUnits(p);
    // A handler may destroy the box; the QPointer then turns null and nothing more of the box is
    // touched.
    QPointer<TcdDrawbox> self(this);
    if (OnMouseDown)
        OnMouseDown(this, e->button(), e->modifiers(), u.x(), u.y());
    // tool_ is read after the handler has run, so a tool chosen in OnMouseDown already receives
    // this press.
    if (self && tool_)
        tool_->toolPress(e->button(), e->modifiers(), p);
    if (self)
        viewport()->update();
}

void TcdDrawbox::mouseMoveEvent(QMouseEvent* e)
{
    const QPointF p = toUnits(e->position());
    const QPoint u = wholeUnits(p);
    QPointer<TcdDrawbox> self(this);
    if (OnMouseMove)
        OnMouseMove(this, e->modifiers(), u.x(), u.y());
    if (self && tool_)
        tool_->toolMove(e->buttons(), p);
    if (self)
        viewport()->update();
}

void TcdDrawbox::mouseReleaseEvent(QMouseEvent* e)
{
    const QPointF p = toUnits(e->position());
    const QPoint u = wholeUnits(p);
    QPointer<TcdDrawbox> self(this);
    // Here the tool goes first, the reverse of a press, so OnMouseUp sees the drawing with the
    // tool's work finished.
    if (tool_)
        tool_->toolRelease(e->button(), p);
    if (self && OnMouseUp)
        OnMouseUp(this, e->button(), e->modifiers(), u.x(), u.y());
    if (self)
        viewport()->update();
}

void TcdDrawbox::mouseDoubleClickEvent(QMouseEvent* e)
{
    if (tool_ && e->button() == Qt::LeftButton)
        tool_->toolDoubleClick(toUnits(e->position()));
}

void TcdDrawbox::keyReleaseEvent(QKeyEvent* e)
{
    // A key held down sends repeated releases as well; only the real one reaches the handler.
    if (e->isAutoRepeat())
        return;
    int key = e->key();
    if (OnKeyUp)
        OnKeyUp(this, key, e->modifiers());
}

void TcdDrawbox::dragEnterEvent(QDragEnterEvent* e)
{
    dragMoveEvent(e);
}

void TcdDrawbox::dragMoveEvent(QDragMoveEvent* e)
{
    const QPoint u = wholeUnits(toUnits(e->position()));
    // Without an OnDragOver handler the drag is refused.
    bool accept = false;
    if (OnDragOver)
        OnDragOver(this, plat::dragSource(e->mimeData()), u.x(), u.y(), accept);
    if (accept)
        e->acceptProposedAction();
    else
        e->ignore();
}

void TcdDrawbox::dropEvent(QDropEvent* e)
{
    const QPoint u = wholeUnits(toUnits(e->position()));
    QPointer<TcdDrawbox> self(this);
    if (OnDragDrop)
        OnDragDrop(this, plat::dragSource(e->mimeData()), u.x(), u.y());
    // The source is told that the drag ended only if the box survived OnDragDrop.
    if (self)
        plat::notifyEndDrag(e->mimeData(), this, e->position().toPoint());
    // Reports to the source that no action was taken, so a source that removes its data after a
    // move keeps it, while accept() marks the event as handled.
    e->setDropAction(Qt::IgnoreAction);
    e->accept();
}

void TcdDrawbox::paintEvent(QPaintEvent* e)
{
    QGraphicsView::paintEvent(e);
    // The flag is cleared before the call is queued, so further paints do not queue it again.
    // Queuing lets the handler run after painting, when it may change the drawing, and the call is
    // dropped if the box is destroyed first.
    if (predefinePending_) {
        predefinePending_ = false;
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (OnPredefineObjects)
                    OnPredefineObjects(this);
            },
            Qt::QueuedConnection);
    }
}

void TcdDrawbox::drawBackground(QPainter* painter, const QRectF& rect)
{
    // Fills everything with grey and then the box's own area with its colour, so the grey shows
    // only beyond the box's edges.
    painter->fillRect(rect, QColor(0x80, 0x80, 0x80));
    QRectF box(0, 0, settings_.width, settings_.height);
    painter->fillRect(box.intersected(rect), toQColor(settings_.color));
}

void TcdDrawbox::drawForeground(QPainter* painter, const QRectF&)
{
    if (!tool_)
        return;
    // The dashed rubber shapes are drawn in drawing units over all items; the cosmetic pen keeps
    // them one pixel wide at any scale.
    QPen pen(Qt::black, 0, Qt::DashLine);
    pen.setCosmetic(true);
    painter->setPen(pen);
    painter->setBrush(Qt::NoBrush);
    if (auto r = tool_->rubberRect())
        painter->drawRect(*r);
    if (auto l = tool_->rubberLine())
        painter->drawLine(*l);
}

} // namespace plat::draw
