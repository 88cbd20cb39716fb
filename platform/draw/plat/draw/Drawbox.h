#pragma once
// The vector drawing layer of the topology maps, on Qt's graphics view.
//
//   TcdDrawbox    the drawing surface: a scene of drawing objects in whole drawing units (one
//                 screen pixel is 8/3 units at 100 %), scale 0.5 .. 3.0, grid, colour, shadows,
//                 mouse, key, drag-and-drop and paste events, load and save to bytes.
//   TLayerModule  the drawing's objects in two layers (layer 1 beneath layer 0), found by
//                 (creator number, object number); the mark list; delete, stacking, undo.
//   TcdCreator    makes objects and holds their looks (Generator): TcdPoints (point objects of a
//                 fixed size), TcdLines (boxes between two corners), TcdText (texts) and
//                 TLineDepends (lines whose ends follow the objects they are linked to).
//   TMarkMove, TMultiSelect   the mark-and-move and rubber-band selection tools.
//
// Creators carry explicit numbers (signed 16-bit, unique in their drawing box); objects are
// numbered by the drawing from 1 and numbers are never reused while numbers are left (past 65535
// the lowest free number is taken). Objects are owned by the drawing box: deleted or removed ones
// stay allocated until the drawing is cleared or loaded again, so a pointer kept by a caller never
// points to another object; Contains() tells whether it is still in a layer.
#include "DrawingData.h"

#include <QGraphicsItem>
#include <QGraphicsView>
#include <QImage>
#include <QObject>
#include <QPoint>

#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <vector>

class QGraphicsScene;

namespace plat::draw {
class GridItem;
}

namespace plat::draw {

class TcdCreator;
class TcdDrawbox;
class TLineDepends;

// Left, Top, Right, Bottom in drawing units.
struct DrawRect {
    int Left = 0, Top = 0, Right = 0, Bottom = 0;
    int Width() const { return Right - Left; }
    int Height() const { return Bottom - Top; }
    bool operator==(const DrawRect&) const = default;
};

// A position in drawing units rounded to whole units (the one rounding of a mouse position).
inline QPoint wholeUnits(QPointF p)
{
    return {static_cast<int>(std::lround(p.x())), static_cast<int>(std::lround(p.y()))};
}

// A drawing error the caller shows (a full drawing, a creator number in use ...).
class DrawError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class TcdObject : public QGraphicsItem {
public:
    ~TcdObject() override;

    std::uint16_t Number() const { return number_; }
    // The creator that made the object; null once that creator was freed.
    TcdCreator* Creator() const { return creator_; }
    std::int16_t CreatorNo() const { return creatorNo_; }
    int Layer() const { return layer_; }
    CreatorClass Class() const { return cls_; }

    DrawRect GetRect() const { return rect_; }
    // Top-left corner (the position of a text).
    QPoint GetPos() const { return {rect_.Left, rect_.Top}; }
    // Moves the object to a new rectangle (a text keeps its measured size); slaves and lines that
    // depend on it follow.
    void SetRect(const DrawRect& r);
    void SetPos(int x, int y);
    void MoveBy(int dx, int dy);

    std::string GetText() const { return text_; }
    // Sets the text of a text object and measures it again.
    void SetText(const std::string& text);

    bool Visible() const { return isVisible(); }
    void SetVisible(bool on);
    void ShowObject() { SetVisible(true); }
    void HideObject() { SetVisible(false); }
    void Repaint() { update(); }

    // A slave's master object (the box a connection point belongs to).
    TcdObject* Master() const { return master_; }
    // The two end objects of a line.
    TcdObject* GetMaster() const { return end1_; }
    TcdObject* GetMaster2() const { return end2_; }

    // The object's own picture (none: its creator's).
    void SetPicture(const PictureRef& ref);
    PictureRef Picture() const { return picture_; }

    // The point lines attach to: the centre of the rectangle.
    QPoint RefPoint() const;
    // Distance in drawing units from the object to a point (0 inside a box or text).
    double DistanceTo(QPointF p) const;

    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

private:
    friend class TcdDrawbox;
    friend class TLayerModule;
    friend class TcdCreator;
    friend class TLineDepends;
    friend class TMarkMove;
    friend class TMultiSelect;
    TcdObject(TcdDrawbox* box, TcdCreator* creator, std::uint16_t number);
    void placeItem();
    void measureText();
    TcdDrawbox* box_;
    TcdCreator* creator_;
    std::int16_t creatorNo_;
    CreatorClass cls_;
    std::uint16_t number_;
    int layer_ = 0;
    DrawRect rect_;
    std::string text_;
    PictureRef picture_;
    TcdObject* master_ = nullptr;
    TcdObject* end1_ = nullptr;
    TcdObject* end2_ = nullptr;
};

// A mouse tool of the drawing box. Positions are in drawing units (fractions while dragging).
class TcdTool {
public:
    virtual ~TcdTool();
    // Makes this the drawing box's current tool.
    void Activate();
    TcdDrawbox* DrawForm() const { return box_; }

protected:
    friend class TcdDrawbox;
    virtual void toolPress(Qt::MouseButton button, Qt::KeyboardModifiers shift, QPointF p) {}
    virtual void toolMove(Qt::MouseButtons buttons, QPointF p) {}
    virtual void toolRelease(Qt::MouseButton button, QPointF p) {}
    virtual void toolDoubleClick(QPointF p) {}
    // Rubber band or marking frame drawn over the drawing, in drawing units (none when empty).
    virtual std::optional<QLineF> rubberLine() const { return std::nullopt; }
    virtual std::optional<QRectF> rubberRect() const { return std::nullopt; }
    void attachTo(TcdDrawbox* box);
    TcdDrawbox* box_ = nullptr;
};

// (sender, object)
using ObjectEvent = std::function<void(QObject* sender, TcdObject* object)>;
// (sender, object, accept): a line creator asks whether an object may be a line end.
using ObjectFoundEvent = std::function<void(QObject* sender, TcdObject* object, bool& accept)>;
// (sender, master object, reference point): where a slave object of `master` is placed.
using CalcRefPointEvent = std::function<void(QObject* sender, TcdObject* master, QPoint& ref)>;

class TcdCreator : public QObject, public TcdTool {
    Q_OBJECT
public:
    ~TcdCreator() override;

    // Puts the creator on a drawing box under an explicit number (the box's next free number when
    // none is given); throws DrawError when the number is taken.
    void SetDrawForm(TcdDrawbox* box, std::optional<int> number = std::nullopt);
    std::int16_t Number() const { return number_; }
    CreatorClass Class() const { return cls_; }

    const Generator& GetGenerator() const { return gen_; }
    // Replaces the looks; every object of the creator is redrawn.
    void SetGenerator(const Generator& gen);
    // Changes the looks in place: creator->ModifyGenerator([](Generator& g) { g.penWidth = 4; }).
    void ModifyGenerator(const std::function<void(Generator&)>& change);

    // The creator whose object is made together with each object of this one (numbered + 1).
    void SetSlaveObject(TcdCreator* slave) { slave_ = slave; }
    TcdCreator* SlaveObject() const { return slave_; }
    void SetLayer(int layer) { layer_ = layer == 1 ? 1 : 0; }
    int Layer() const { return layer_; }
    void SetZOrder(int z) { zOrder_ = z; }
    int ZOrder() const { return zOrder_; }
    void SetCreateBoxObjects(bool on) { createBoxObjects_ = on; }
    bool CreateBoxObjects() const { return createBoxObjects_; }

    // The objects this creator has in the layers, in drawing order.
    std::vector<TcdObject*> Objects() const;

    // Makes an object at a point (points, texts) or, for a box creator, takes the first corner at
    // the first call and makes the box at the second. Returns the new object (null after a first
    // corner). Throws DrawError when the drawing is full.
    virtual TcdObject* SetNewObj(QPoint p);
    // A box between two corners (any creator but a line creator).
    TcdObject* SetNewObj(QPoint a, QPoint b);
    // Measures a text object again after its looks changed.
    void ObjectShape(TcdObject* object);

    ObjectEvent OnObjectSetData;    // every new object, made by code or by the mouse
    ObjectFoundEvent OnObjectFound; // line creators: may this object be a line end?
    CalcRefPointEvent OnCalcRefPoint;

protected:
    TcdCreator(CreatorClass cls, QObject* owner);
    TcdObject* makeObject(const DrawRect& rect, const std::string& text = {});
    void toolPress(Qt::MouseButton button, Qt::KeyboardModifiers shift, QPointF p) override;
    void toolMove(Qt::MouseButtons buttons, QPointF p) override;
    void toolRelease(Qt::MouseButton button, QPointF p) override;
    std::optional<QRectF> rubberRect() const override;

    friend class TcdDrawbox;
    friend class TcdObject;
    CreatorClass cls_;
    std::int16_t number_ = 0;
    Generator gen_;
    TcdCreator* slave_ = nullptr;
    int layer_ = 0;
    int zOrder_ = 0;
    bool createBoxObjects_ = false;
    std::optional<QPoint> firstCorner_;
    std::optional<QPointF> dragStart_, dragNow_;
};

class TcdPoints : public TcdCreator {
    Q_OBJECT
public:
    explicit TcdPoints(QObject* owner = nullptr) : TcdCreator(CreatorClass::Points, owner) {}
};

class TcdLines : public TcdCreator {
    Q_OBJECT
public:
    explicit TcdLines(QObject* owner = nullptr) : TcdCreator(CreatorClass::Lines, owner) {}
};

class TcdText : public TcdCreator {
    Q_OBJECT
public:
    explicit TcdText(QObject* owner = nullptr) : TcdCreator(CreatorClass::Text, owner) {}
    // A text object at a point (the text "Text" when none is given by SetNewObj(QPoint)).
    TcdObject* SetNewObj(QPoint p) override { return SetNewText(p, "Text"); }
    TcdObject* SetNewText(QPoint p, const std::string& text);
};

class TLineDepends : public TcdCreator {
    Q_OBJECT
public:
    explicit TLineDepends(QObject* owner = nullptr) : TcdCreator(CreatorClass::LineDepends, owner) {}
    // The creator that makes free end points (a press on empty space or on a refused object).
    void SetMasterObject(TcdCreator* points) { masterCreator_ = points; }
    TcdCreator* MasterObject() const { return masterCreator_; }
    // The first call takes the line's first end, the second makes the line to the second end and
    // returns it (null after the first call).
    TcdObject* LinkNewObjTo(TcdObject* end);
    // A line between two ends at once.
    TcdObject* LinkNewObj(TcdObject* end1, TcdObject* end2);
    // A free end point at a position (made by the master creator).
    TcdObject* NewEndPoint(QPoint p);
    // Lines are made by linking, not at a point.
    TcdObject* SetNewObj(QPoint) override { return nullptr; }

protected:
    void toolPress(Qt::MouseButton button, Qt::KeyboardModifiers shift, QPointF p) override;
    void toolMove(Qt::MouseButtons buttons, QPointF p) override;
    void toolRelease(Qt::MouseButton button, QPointF p) override;
    std::optional<QRectF> rubberRect() const override { return std::nullopt; }
    std::optional<QLineF> rubberLine() const override;

private:
    friend class TcdDrawbox;
    TcdObject* endAt(QPointF p);
    TcdCreator* masterCreator_ = nullptr;
    TcdObject* firstEnd_ = nullptr;
    std::optional<QPointF> lineStart_, lineNow_;
};

enum UndoKind : unsigned { unMove = 1, unDelete = 2, unPaste = 4 };

class TLayerModule : public QObject {
    Q_OBJECT
public:
    // The object with that creator and object number (low 16 bits of each), or null.
    TcdObject* FindObject(int creatorNo, int objectNo) const;
    // True while the object is in a layer (it was neither deleted nor removed). Only compares
    // addresses: safe for a pointer to any object the drawing ever made.
    bool Contains(const TcdObject* object) const;

    void MarkObject(TcdObject* object);
    void UnMarkObject(TcdObject* object);
    void UnmarkAll();
    bool IsMarked(const TcdObject* object) const;
    // The marked objects in marking order.
    const std::vector<TcdObject*>& GetMarkSave() const { return marks_; }

    // Visits every object of the layers, layer 1 first, each from back to front.
    void AllObjects(const std::function<void(TcdObject*)>& visit) const;
    int ObjectCount() const;

    // Deletes the marked objects (undoable); lines whose ends go are deleted with them.
    void DeleteObjects();
    // Takes an object out of its layer without undo; nothing for an object in no layer.
    void Remove(TcdObject* object);
    void SendToBack(TcdObject* object);
    void BringToFront(TcdObject* object);
    // Redraws the whole drawing.
    void InvalidateRestoreRect();

    // Which operations undo takes back (unMove | unDelete | unPaste).
    void SetUndoFunction(unsigned kinds) { undoKinds_ = kinds; }
    unsigned UndoFunction() const { return undoKinds_; }
    bool CanUndo() const { return !undo_.empty(); }
    // Takes back the last move, delete or paste: moved objects return to their rectangles,
    // deleted ones come back with their numbers and stacking places (except those whose creator
    // was freed meanwhile), pasted ones go. True when something was taken back.
    bool Undo();
    // Objects made between BeginPaste and EndPaste form one paste that Undo takes back.
    void BeginPaste();
    void EndPaste();

private:
    friend class TcdDrawbox;
    friend class TcdObject;
    friend class TcdCreator;
    friend class TLineDepends;
    friend class TMarkMove;
    friend class TMultiSelect;
    explicit TLayerModule(TcdDrawbox* box);
    struct Place {
        TcdObject* object;
        int layer;
        int index;
    };
    struct UndoStep {
        UndoKind kind = unMove;
        std::vector<std::pair<TcdObject*, DrawRect>> moved;
        std::vector<Place> deleted;
        std::vector<TcdObject*> pasted;
    };
    void insert(TcdObject* object, int layer, int index);
    int indexOf(const TcdObject* object, int& layer) const;
    void takeOut(TcdObject* object);
    void restack(int layer);
    void recordMove(std::vector<std::pair<TcdObject*, DrawRect>> before);
    void setUndo(UndoStep step);
    void clear();

    TcdDrawbox* box_;
    std::vector<TcdObject*> layers_[2];
    std::vector<TcdObject*> marks_;
    unsigned undoKinds_ = unMove | unDelete | unPaste;
    std::vector<UndoStep> undo_; // at most one step
    std::optional<UndoStep> pasting_;
};

class TMarkMove : public QObject, public TcdTool {
    Q_OBJECT
public:
    explicit TMarkMove(TcdDrawbox* box, QObject* owner = nullptr);
    // Lines are found within this many drawing units of the mouse.
    void SetLineFindDistance(int units) { lineDistance_ = units; }
    int LineFindDistance() const { return lineDistance_; }
    // The object the mouse would find at a point (top-most first; lines within the distance).
    TcdObject* ObjectAt(QPointF p) const;

    ObjectEvent OnObjectClick;
    ObjectEvent OnObjectClickR;
    ObjectEvent OnObjectDblClick;
    ObjectEvent OnObjectStartMove;
    ObjectEvent OnObjectEndMove;

    // The marked objects in marking order (the layer module's mark list).
    const std::vector<TcdObject*>& GetMarkSave() const;

protected:
    void toolPress(Qt::MouseButton button, Qt::KeyboardModifiers shift, QPointF p) override;
    void toolMove(Qt::MouseButtons buttons, QPointF p) override;
    void toolRelease(Qt::MouseButton button, QPointF p) override;
    void toolDoubleClick(QPointF p) override;

private:
    int lineDistance_ = 8;
    std::optional<QPointF> start_;
    TcdObject* pressed_ = nullptr;
    bool moving_ = false;
    std::vector<std::pair<TcdObject*, DrawRect>> before_;
};

class TMultiSelect : public QObject, public TcdTool {
    Q_OBJECT
public:
    explicit TMultiSelect(TcdDrawbox* box, QObject* owner = nullptr);

protected:
    void toolPress(Qt::MouseButton button, Qt::KeyboardModifiers shift, QPointF p) override;
    void toolMove(Qt::MouseButtons buttons, QPointF p) override;
    void toolRelease(Qt::MouseButton button, QPointF p) override;
    std::optional<QRectF> rubberRect() const override;

private:
    std::optional<QPointF> start_, now_;
};

// (sender, button, shift, x, y) in drawing units.
using DrawMouseEvent =
    std::function<void(QObject* sender, Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y)>;
using DrawMoveEvent = std::function<void(QObject* sender, Qt::KeyboardModifiers shift, int x, int y)>;
// (sender, key, shift): key is a Qt::Key value.
using DrawKeyEvent = std::function<void(QObject* sender, int& key, Qt::KeyboardModifiers shift)>;
// (sender, source control, x, y, accept) and (sender, source control, x, y), in drawing units.
using DrawDragOverEvent = std::function<void(QObject* sender, QObject* source, int x, int y, bool& accept)>;
using DrawDragDropEvent = std::function<void(QObject* sender, QObject* source, int x, int y)>;
// (sender, offset): the handler sets the offset of the pasted copy in drawing units.
using DrawPasteEvent = std::function<void(QObject* sender, QPoint& offset)>;
using DrawNotifyEvent = std::function<void(QObject* sender)>;

class TcdDrawbox : public QGraphicsView {
    Q_OBJECT
public:
    static constexpr double kUnitsPerPixel = 8.0 / 3.0;
    static constexpr double kMinScale = 0.5;
    static constexpr double kMaxScale = 3.0;

    explicit TcdDrawbox(QWidget* parent = nullptr);
    ~TcdDrawbox() override;

    TLayerModule* LayerModule() const { return layers_.get(); }

    void SetBoxSize(int width, int height);
    int BoxWidth() const { return settings_.width; }
    int BoxHeight() const { return settings_.height; }
    // Scale 1.0 = 100 %; clamped to 0.5 .. 3.0.
    void SetScale(double scale);
    double GetScale() const { return scale_; }
    // A drawing position as a position in the drawing box's window, and back (rounded to units).
    QPoint LogToScreen(QPoint p) const;
    QPoint ScreenToLog(QPoint p) const;

    void SetColor(DrawColor c);
    DrawColor Color() const { return settings_.color; }
    void SetGridVisible(bool on);
    bool GridVisible() const { return settings_.gridVisible; }
    void SetGridSize(int units);
    int GridSize() const { return settings_.gridSize; }
    DrawColor GridColor() const { return settings_.gridColor; }
    void SetShadow(int dx, int dy, DrawColor color);
    void InvalidateBox();

    // Resolves picture references (icons, user-defined objects, the network picture, the
    // background); an empty image draws nothing. Changing it redraws every picture.
    void SetPictureResolver(std::function<QImage(const PictureRef&)> resolver);
    // Resolves pictures again (after the program's pictures changed).
    void InvalidatePictures();

    // Creators on the box, by number.
    TcdCreator* FindCreator(int number) const;
    std::vector<TcdCreator*> Creators() const;
    // The lowest number above every creator's.
    int NextCreatorNumber() const;

    TcdTool* ActiveTool() const { return tool_; }
    TcdTool* LastTool() const { return lastTool_; }

    // The whole drawing as bytes, and back. A damaged drawing throws FormatError and leaves the
    // drawing as it was. Stored creators whose number is on the box give their looks to that
    // creator; the others are made anew and owned by the box. The predefine event fires once at
    // the first paint of the box and once at the first paint after each load.
    std::vector<std::uint8_t> SaveToBytes() const;
    void LoadFromBytes(std::span<const std::uint8_t> bytes);
    DrawingData Snapshot() const;
    // Empties the drawing (objects, marks, undo) and restarts the numbering.
    void Clear();

    // The box's own copy and paste of the marked objects; the paste asks OnPaste for the offset
    // ((50, 50) unless the handler changes it) and can be undone.
    void CopyMarked();
    std::vector<TcdObject*> Paste();

    DrawMouseEvent OnMouseDown;
    DrawMoveEvent OnMouseMove;
    DrawMouseEvent OnMouseUp;
    DrawKeyEvent OnKeyUp;
    DrawDragOverEvent OnDragOver;
    DrawDragDropEvent OnDragDrop;
    DrawPasteEvent OnPaste;
    DrawNotifyEvent OnPredefineObjects;

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dragMoveEvent(QDragMoveEvent* e) override;
    void dropEvent(QDropEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void drawBackground(QPainter* painter, const QRectF& rect) override;
    void drawForeground(QPainter* painter, const QRectF& rect) override;

private:
    friend class TcdObject;
    friend class TcdCreator;
    friend class TcdTool;
    friend class TLayerModule;
    friend class TLineDepends;
    friend class TMarkMove;
    friend class TMultiSelect;
    std::vector<std::uint16_t> takeNumbers(int n);
    void toolGone(TcdTool* tool);
    void objectMoved(TcdObject* object);
    void placeSlave(TcdObject* slave);
    void placeLine(TcdObject* line);
    void creatorGone(TcdCreator* creator);
    const QImage& pictureOf(const TcdObject* object);
    QPointF toUnits(QPointF viewPos) const;
    void applyTransform();
    void setTool(TcdTool* tool);

    QGraphicsScene* scene_;
    GridItem* grid_ = nullptr;
    std::unique_ptr<TLayerModule> layers_;
    std::map<int, TcdCreator*> creators_;
    std::vector<std::unique_ptr<TcdCreator>> ownCreators_; // made by a load
    std::vector<std::unique_ptr<TcdObject>> objects_;      // every object the drawing made
    std::set<TcdTool*> tools_;
    std::uint32_t nextNumber_ = 1;
    BoxSettings settings_;
    double scale_ = 1.0;
    std::function<QImage(const PictureRef&)> resolver_;
    std::map<std::pair<int, std::int32_t>, QImage> pictures_;
    TcdTool* tool_ = nullptr;
    TcdTool* lastTool_ = nullptr;
    bool predefinePending_ = true;
    std::vector<TcdObject*> clipboard_;
};

} // namespace plat::draw
