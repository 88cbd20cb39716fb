/*
 * Builds the window in which a topology map is drawn and turns drops, tool gestures and stored
 * records into map objects. ShapeObjects is the shared list that ties drawing objects to their
 * labels, connection points and device IDs; new objects enter it through Append. The first
 * activation restores the creators of a stored map, and the first paint then builds the map
 * objects from the same records and clears them, so that order must hold. Drawing tools produce a
 * template object that a handler replaces with the lasting one. Right and double clicks work on
 * the marks and on that list.
 */
#include "TopologyForm.h"

#include <netmgr/core/data/NodeIcons.h>
#include <netmgr/ui/DrawToolForm.h>
#include <netmgr/ui/logic/MapMenuRules.h>
#include <netmgr/ui/logic/MenuRules.h>
#include <netmgr/views/TreeViewForm.h>
#include <plat/Dialogs.h>
#include <plat/ListView.h>
#include <plat/Mdi.h>
#include <plat/Menus.h>
#include <plat/QtText.h>
#include <plat/TreeView.h>

#include <QAction>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

namespace netmgr {

using namespace plat::draw;

namespace {

// Numbers of the window's own creators; creators made for single objects take numbers above.
enum DesignCreator : int {
    // Records name a drawing object by creator number and object number. Reordering or inserting
    // values here would make stored maps find the wrong creators.
    LinePointNo = 1,
    ConPointNo,
    ConPointsCreatorNo,
    MapCreatorNo,
    CLineNo,
    VirLineDeNo,
    VirtualShapeLinesNo,
    VirPictureLinesNo,
    DomainLinesNo,
    NodeTextNo,
    PublicUDFTextNo,
    StringTextNo,
};

constexpr int kLabelEditLength = 30;
// BuildPopupMenu uses these numbers as item names and BuildContextMenu looks the items up by the
// same text, so both must keep reading this one list.
constexpr int kFontSizes[] = {36, 42, 48, 54, 60, 66};

// The picture of a network: a cloud-like outline, drawn once.
QImage NetworkPicture()
{
    // Painted on the first call and shared afterwards, so repeated painting of networks costs no
    // new drawing.
    static const QImage picture = [] {
        QImage img(120, 80, QImage::Format_ARGB32);
        img.fill(Qt::transparent);
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(40, 70, 140), 3));
        p.setBrush(QColor(200, 220, 250));
        p.drawRoundedRect(QRectF(4, 14, 112, 52), 26, 26);
        p.setPen(QPen(QColor(40, 70, 140), 2));
        for (int x : {30, 60, 90})
            p.drawLine(x, 30, x, 50);
        p.drawLine(20, 40, 100, 40);
        return img;
    }();
    return picture;
}

// Style 1 and any value not listed give a solid pen.
std::uint8_t PenStyleOf(int lineStyle)
{
    switch (lineStyle) {
    case 2: return psDash;
    case 3: return psDot;
    case 4: return psDashDot;
    default: return psSolid;
    }
}

} // namespace

// The order of construction matters: the creators need the drawbox, the text editor needs its
// viewport, and the callbacks need the popup items. doCreate comes last so that the handlers
// assigned here are in place by then.
TTopologyForm::TTopologyForm(MapWindowHost& main, QWidget* owner) : TMapWindow(owner), main_(main), view_(main)
{
    setObjectName("TopologyForm");
    resize(700, 500);
    TopologyDrawbox = new TcdDrawbox(client());
    TopologyDrawbox->setObjectName("TopologyDrawbox");
    auto* layout = new QVBoxLayout(client());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(TopologyDrawbox);
    TopologyDrawbox->SetBoxSize(3000, 3000);
    TopologyDrawbox->SetGridVisible(false);
    TopologyDrawbox->SetShadow(10, 7, 0x808080);
    TopologyDrawbox->SetPictureResolver([this](const PictureRef& ref) { return ResolvePicture(ref); });
    TopologyLayerModule = TopologyDrawbox->LayerModule();
    // These are the three kinds of step that UndoClick can have the drawing take back: moves,
    // deletes and pastes.
    TopologyLayerModule->SetUndoFunction(unMove | unDelete | unPaste);
    BuildDesign();
    BuildPopupMenu();

    // The editor is a child of the viewport, so StartTextEdit has to convert drawing coordinates
    // with LogToScreen before it places it.
    TextEdit = new QLineEdit(TopologyDrawbox->viewport());
    TextEdit->setObjectName("TextEdit");
    TextEdit->setFrame(false);
    TextEdit->setMaxLength(kLabelEditLength);
    TextEdit->hide();
    TextEdit->installEventFilter(this);

    // Every drag is accepted while it hovers; TopologyDrawboxDragDrop decides by the source
    // whether the drop does anything.
    TopologyDrawbox->OnDragOver = [](QObject*, QObject*, int, int, bool& accept) { accept = true; };
    TopologyDrawbox->OnDragDrop = [this](QObject*, QObject* source, int x, int y) {
        TopologyDrawboxDragDrop(source, x, y);
    };
    TopologyDrawbox->OnPredefineObjects = [this](QObject*) { Predefine(); };
    TopologyDrawbox->OnMouseDown = [this](QObject*, Qt::MouseButton, Qt::KeyboardModifiers, int x, int y) {
        // A press in the drawing ends an open label edit first, so the typed text is stored before
        // the press has any other effect.
        if (EditedText) {
            EndTextEdit();
            TextEdit->move(-50, TextEdit->y());
        }
        // The press is kept twice: in drawing coordinates, where a paste places its objects, and
        // in global screen coordinates, where the menus open.
        MouseDownPoint = {x, y};
        MouseDownScreenPoint = TopologyDrawbox->viewport()->mapToGlobal(TopologyDrawbox->LogToScreen({x, y}));
    };

    // Creation: the caption the new-topology dialog left; the open sets TopologyID and MapID.
    OnCreate = [this](QObject*) {
        Activated = ObjectsPredefined = GridOn = false;
        FoundObjectNo = -1;
        setCaption(" Topology of " + main_.NewTopologyName());
    };
    OnActivate = [this](QObject*) { FormActivate(); };
    OnClose = [this](QObject*, plat::CloseAction& action) {
        // The label being typed has to reach its object before the question, or a save made from
        // there would miss it.
        EndTextEdit();
        // Unsaved edits are saved or dropped as the user says; a failed save keeps the map open.
        if (!main_.ConfirmMapClose(*this)) {
            action = plat::caNone;
            return;
        }
        action = plat::caFree;
        FormClose();
    };
    ConnectEditing();
    ConnectStyles();
    doCreate();
}

TTopologyForm::~TTopologyForm()
{
    // The map objects refer to drawing objects: they go first.
    ShapeObjects.clear();
    EditedShape = nullptr;
    ContextObject = nullptr;
}

// Creators that others refer to come first: LinePoint before the link creators and ConPoint before
// DomainLines. The handlers set here turn template objects into lasting ones, so each Vir creator
// serves as a tool and does not keep what it draws.
void TTopologyForm::BuildDesign()
{
    auto points = [this](int number, const char* name) {
        auto* c = new TcdPoints(this);
        c->setObjectName(name);
        c->SetDrawForm(TopologyDrawbox, number);
        return c;
    };
    LinePoint = points(LinePointNo, "LinePoint");
    LinePoint->SetZOrder(2);
    ConPoint = points(ConPointNo, "ConPoint");
    // The connection point is one unit in size, with pen and brush clear. Links reach it through
    // the picture or label of its owner, as CLineObjectFound and CreateLinkObject arrange.
    ConPoint->ModifyGenerator([](Generator& g) {
        g.width = g.height = 1;
        g.options |= goDontFind;
        g.penStyle = psClear;
        g.brushStyle = bsClear;
    });
    ConPoint->SetZOrder(2);
    ConPoint->OnObjectSetData = [this](QObject*, TcdObject* o) { TopologyLayerModule->SendToBack(o); };
    // The point refers to the middle of its master, less 3 units each way: a master at left 50
    // with a width of 100 gives x = 50 + 50 - 3 = 97.
    ConPoint->OnCalcRefPoint = [](QObject*, TcdObject* master, QPoint& ref) {
        const DrawRect r = master->GetRect();
        ref = {r.Left + r.Width() / 2 - 3, r.Top + r.Height() / 2 - 3};
    };
    ConPointsCreator = points(ConPointsCreatorNo, "ConPointsCreator");
    MapCreator = points(MapCreatorNo, "MapCreator");
    MapCreator->SetLayer(1);
    MapCreator->SetZOrder(5);
    MapCreator->ModifyGenerator([](Generator& g) {
        g.options |= goStretchPicture | goDontFind;
        // The picture is a reference that ResolvePicture answers with BackgroundImage, so the
        // image itself is held by the window and not by the generator.
        g.picture = {PictureKind::Background, 0};
        g.width = g.height = 100;
    });

    auto line = [this](int number, const char* name) {
        auto* c = new TLineDepends(this);
        c->setObjectName(name);
        c->SetMasterObject(LinePoint);
        c->SetDrawForm(TopologyDrawbox, number);
        // The link creators made here share one rule for what a link end may attach to;
        // CreateLinkObject and PasteObjects hand the same callback to the creators they make.
        c->OnObjectFound = [this](QObject*, TcdObject* o, bool& accept) { CLineObjectFound(o, accept); };
        return c;
    };
    CLine = line(CLineNo, "CLine");
    VirLineDe = line(VirLineDeNo, "VirLineDe");
    VirLineDe->ModifyGenerator([](Generator& g) { g.penWidth = 7; });
    VirLineDe->OnObjectSetData = [this](QObject*, TcdObject* o) { CreateLinkObject(o); };

    auto lines = [this](int number, const char* name) {
        auto* c = new TcdLines(this);
        c->setObjectName(name);
        c->SetDrawForm(TopologyDrawbox, number);
        return c;
    };
    VirtualShapeLines = lines(VirtualShapeLinesNo, "VirtualShapeLines");
    VirtualShapeLines->ModifyGenerator([](Generator& g) { g.brushStyle = bsClear; });
    VirtualShapeLines->OnObjectSetData = [this](QObject*, TcdObject* o) { CreateShapeObject(o); };
    VirPictureLines = lines(VirPictureLinesNo, "VirPictureLines");
    VirPictureLines->ModifyGenerator([](Generator& g) {
        g.picture = {PictureKind::Network, 0};
        g.options |= goStretchPicture;
        g.brushStyle = bsClear;
    });
    VirPictureLines->OnObjectSetData = [this](QObject*, TcdObject* o) { CreateDomainObject(o); };
    DomainLines = lines(DomainLinesNo, "DomainLines");
    DomainLines->ModifyGenerator([](Generator& g) {
        g.picture = {PictureKind::Network, 0};
        g.options |= goStretchPicture;
        g.brushStyle = bsClear;
        g.penStyle = psClear;
    });
    // The slave gives each domain its connection point. VirPictureLines has none, because what it
    // draws is a template that CreateDomainObject replaces.
    DomainLines->SetSlaveObject(ConPoint);

    auto text = [this](int number, const char* name, int height, std::uint8_t align) {
        auto* c = new TcdText(this);
        c->setObjectName(name);
        c->ModifyGenerator([&](Generator& g) {
            g.fontName = "Arial";
            g.fontHeight = height;
            g.alignment = align;
            g.brushStyle = bsClear;
        });
        c->SetDrawForm(TopologyDrawbox, number);
        return c;
    };
    NodeText = text(NodeTextNo, "NodeText", 30, taCenter);
    NodeText->OnObjectSetData = [this](QObject*, TcdObject* o) {
        // labelNode_ is set by PlaceDevice just while it creates a label. At other times it is
        // null and the text stays as given.
        if (labelNode_)
            o->SetText(labelNode_->GetAliasName());
    };
    PublicUDFText = text(PublicUDFTextNo, "PublicUDFText", 40, taLeftTop);
    StringText = text(StringTextNo, "StringText", 50, taLeftTop);
    StringText->OnObjectSetData = [this](QObject*, TcdObject* o) { AddTextObject(o); };

    TopologyMarkMove = new TMarkMove(TopologyDrawbox, this);
    TopologyMarkMove->SetLineFindDistance(8);
    TopologyMarkMove->OnObjectClick = [this](QObject*, TcdObject* o) {
        // A click on a label does not select the device: ShapeOf also finds the owner of a label,
        // so the main object is compared again.
        if (OrvantoShapeObject* s = ShapeOf(o); s && s->GetMainObject() == o && s->GetObjectID() > 0)
            SelectInTree(s->GetObjectID(), 1);
    };
    TopologyMarkMove->OnObjectDblClick = [this](QObject*, TcdObject* o) { TopologyMarkMoveObjectDblClick(o); };
    TopologyMarkMove->OnObjectClickR = [this](QObject*, TcdObject* o) { TopologyMarkMoveObjectClickR(o); };
    MultiSelect1 = new TMultiSelect(TopologyDrawbox, this);
    // Activated last so that the window starts with marking and moving as its tool.
    TopologyMarkMove->Activate();
}

// The first number of a row is its depth: rows with 1 belong to the submenu row above them. The
// second value is the name under which PopupItem finds the action, so renaming it here breaks the
// lookups elsewhere.
void TTopologyForm::BuildPopupMenu()
{
    using namespace plat::menu;
    TopologyPopupMenu = new QMenu(this);
    TopologyPopupMenu->setObjectName("TopologyPopupMenu");
    // The rows take the c_str pointers of these strings, so the strings must outlive them. The
    // static vector is filled once and not changed again, which keeps the pointers valid.
    static const std::vector<std::string> sizes = [] {
        std::vector<std::string> out;
        for (int size : kFontSizes)
            out.push_back(std::to_string(size));
        return out;
    }();
    std::vector<plat::MenuEntry> rows = {
        {0, "Copy", "Copy"},
        {0, "Paste", "Paste"},
        {0, "Undo", "Undo"},
        {0, "Delete", "Delete"},
        {0, nullptr, "-"},
        {0, "BringToFront", "Bring To Front"},
        {0, "SendToBack", "Send To Back"},
        {0, "Color", "Color"},
        {0, "FontSize", "Font Size", {}, kSubmenu},
    };
    for (const std::string& size : sizes)
        rows.push_back({1, size.c_str(), size.c_str(), {}, kCheckable});
    rows.insert(rows.end(), {
                                {1, "Customed", "Customed", {}, kCheckable},
                                {0, "LineStyle", "Line Style", {}, kSubmenu},
                                {1, "LineSolid", "Solid"},
                                {1, "LineDot", "Dot"},
                                {1, "LineDash", "Dash"},
                                {1, "LineDotDash", "DotDash"},
                                {1, "Line2", "2"},
                                {1, "Line3", "3"},
                                {1, "Line4", "4"},
                                {1, "Line5", "5"},
                                {1, "Line6", "6"},
                                {0, "ShapeStyle", "Shape Style", {}, kSubmenu},
                                {1, "BrushSolid", "Solid"},
                                {1, "BrushCross", "Cross"},
                                {1, "BrushDiagCross", "DiagCross"},
                                {1, "BrushHorizontal", "Horizontal"},
                                {1, "BrushVertical", "Vertical"},
                                {1, "BrushFDiagonal", "FDiagonal"},
                                {1, "BrushClear", "Clear"},
                                {0, "Shape", "Shape", {}, kSubmenu},
                                {1, "ShapeRectangle", "Rectangle"},
                                {1, "ShapeCircle", "Circle"},
                                {1, "ShapeRoundRec", "RoundRec"},
                                {1, "ShapeEllipse", "Ellipse"},
                                {0, nullptr, "-"},
                                {0, "NewBackgroundPicture", "New Background Picture"},
                                {0, "ModifyBackgroundSize", "Modify Background Size"},
                                {0, "RemoveBackgroundPicture", "Remove Background Picture"},
                                {0, "BackgroundColor", "Background Color"},
                                {0, "Grid", "Grid", {}, kCheckable},
                            });
    plat::buildMenu(TopologyPopupMenu, rows, &popupItems_);
}

// An unknown name gives null. Several callers use the result without a test, so the names they ask
// for have to stay in the table of BuildPopupMenu.
QAction* TTopologyForm::PopupItem(const std::string& name) const
{
    auto it = popupItems_.find(name);
    return it == popupItems_.end() ? nullptr : it->second;
}

// Pictures are kept as a kind and a number and looked up when asked for. Any reference that cannot
// be resolved, such as an icon number out of range, gives an empty image.
QImage TTopologyForm::ResolvePicture(const PictureRef& ref) const
{
    switch (ref.kind) {
    case PictureKind::Icon: {
        const auto& items = main_.Icons().Items();
        if (ref.id < 0 || ref.id >= static_cast<int>(items.size()))
            return {};
        // The bitmap is preferred and the icon is used when there is none.
        NodePicture p = items[ref.id]->GetBitmap() ? items[ref.id]->GetBitmap() : items[ref.id]->GetIcon();
        return p ? *p : QImage();
    }
    case PictureKind::UserObject:
        // Record 0 is left out, so record i belongs to item i - 1: an ID found in record 3 takes
        // the picture of Items[2]. DropUserObject applies the same shift the other way round.
        for (int i = 1; i < main_.UserObjects().Records.Count(); ++i)
            if (DecodeUserObjectRecord(main_.UserObjects().Records.Item<kSmallRecordSize>(i)).Id == ref.id) {
                if (i - 1 < static_cast<int>(main_.UserObjects().Items.size()))
                    if (auto* pic = qobject_cast<UserObjectPicture*>(main_.UserObjects().Items[i - 1]))
                        return pic->Image();
                return {};
            }
        return {};
    case PictureKind::Network: return NetworkPicture();
    case PictureKind::Background: return BackgroundImage;
    default: return {};
    }
}

// ---- lookups ----------------------------------------------------------------------------------------

bool TTopologyForm::IsDeviceOnMap(int deviceID) const
{
    return std::any_of(ShapeObjects.begin(), ShapeObjects.end(),
                       [deviceID](const auto& s) { return s->GetObjectID() == deviceID; });
}

// The old marks go even when the device is not on this map; nothing is marked then.
void TTopologyForm::MarkDevice(int deviceID)
{
    TopologyLayerModule->UnmarkAll();
    for (const auto& s : ShapeObjects)
        if (s->GetObjectID() == deviceID) {
            if (s->GetMainObject())
                TopologyLayerModule->MarkObject(s->GetMainObject());
            break;
        }
    TopologyDrawbox->viewport()->update();
}

void TTopologyForm::ShowDeviceIcon(int deviceID, int imageIndex)
{
    // An icon number outside the list is ignored and the picture shown now stays.
    if (imageIndex < 0 || imageIndex >= main_.Icons().Count())
        return;
    const PictureRef icon{PictureKind::Icon, imageIndex};
    for (const auto& s : ShapeObjects) {
        TcdObject* o = s->GetMainObject();
        // The picture to compare with is the object's own or, if that is empty, the one of its
        // creator, since PlaceDevice puts the icon into the creator and not into the object.
        if (s->GetKind() != Device || s->GetObjectID() != deviceID || !o)
            continue;
        // A picture already shown stays as it is (the map keeps its stored form).
        const PictureRef shown =
            o->Picture().empty() && o->Creator() ? o->Creator()->GetGenerator().picture : o->Picture();
        if (shown != icon)
            o->SetPicture(icon);
    }
    TopologyDrawbox->viewport()->update();
}

// The wide lookup: main object, label and text all lead to the map object. Use MapObjectOf where a
// label must not stand for its owner.
OrvantoShapeObject* TTopologyForm::ShapeOf(const TcdObject* o) const
{
    if (!o)
        return nullptr;
    for (const auto& s : ShapeObjects)
        if (s->GetMainObject() == o || s->GetLabel() == o || s->GetTextObject() == o)
            return s.get();
    return nullptr;
}

// Mode 0 looks for a map node by its map ID; any other mode looks for a device node, but only
// under this topology. An ID that is not found leaves the tree selection as it was.
void TTopologyForm::SelectInTree(int id, int mode)
{
    if (!main_.TreePane())
        return;
    plat::TreeView* tree = main_.TreePane()->Tree();
    // In mode 0 the node selected so far is noted as the current one first, and it stays so if the
    // search finds nothing.
    if (mode == 0 && tree->items().count() > 0)
        main_.SetCurrentTreeNode(tree->selected());
    for (int i = 0; i < tree->items().count(); ++i) {
        plat::TreeNode* node = tree->items().item(i);
        CNode* r = RecordOf(node);
        if (!r)
            continue;
        const bool match = mode == 0 ? !r->IsDevice() && r->GetMapID() == id
                                     : r->IsDevice() && r->GetDeviceID() == id && r->GetParentMapID() == TopologyMapID;
        if (!match)
            continue;
        main_.SetCurrentNode(r);
        // Selecting a device leaves the current domain and map untouched; a map node sets them
        // too.
        if (mode == 0) {
            main_.SetCurrentDomainNode(node);
            main_.SetCurrentTreeNode(node);
            main_.SetCurrentMapID(r->GetMapID());
        }
        tree->setSelected(node);
        tree->update();
        main_.UpdateMenus(r, false);
        return;
    }
}

// ---- activation, first paint -------------------------------------------------------------------------

void TTopologyForm::FormActivate()
{
    for (const char* item : {"Window1", "Topology2", "View3"})
        if (QAction* a = main_.Item(item))
            a->setEnabled(true);
    UpdateZoomMenu();
    EnableDrawTools();
    main_.SetActivePane(TopologyPaneCode);
    const QMdiSubWindow* sub = mdiSubWindow();
    // As an MDI child the window's state is that of its frame, so the subwindow is asked when
    // there is one.
    if (sub ? sub->isMaximized() : isMaximized())
        for (const char* item : {"MinimizeAll1", "Cascade1", "TileHorizontally1", "TileVertically1"})
            if (QAction* a = main_.Item(item))
                a->setChecked(false);
    if (BackgroundObject) {
        if (QAction* a = PopupItem("RemoveBackgroundPicture"))
            a->setEnabled(true);
        PopupItem("ModifyBackgroundSize")->setEnabled(true);
        // With a background picture the grid is not offered, neither in the popup nor in the main
        // menu.
        PopupItem("Grid")->setVisible(false);
        main_.Item("Grid1")->setEnabled(false);
    } else {
        main_.Item("Grid1")->setEnabled(true);
    }
    if (main_.ListPane())
        main_.ListPane()->List()->clearSelection();
    SelectInTree(TopologyMapID, 0);
    main_.SetActivePane(TopologyPaneCode);
    if (Activated)
        return;
    // Paste stays off until a right click lets BuildContextMenu work out whether there is
    // something to paste.
    PopupItem("Paste")->setEnabled(false);
    if (QMdiSubWindow* w = mdiSubWindow())
        w->showMaximized();
    else
        showMaximized();
    Activated = true;
    RestoreCreators();
}

void TTopologyForm::RestoreCreators()
{
    // Guards against a second run, which would make the creators again and throw away the map
    // objects built since.
    if (creatorsRestored_)
        return;
    creatorsRestored_ = true;
    ShapeObjects.clear();
    // The looks of a stored map: one creator per record.
    const MapDesignCreators design{ConPoint, LinePoint, CLine};
    // Creators come before objects because a record finds its drawing objects by creator number.
    // The records are left in place here; BuildShapeObjects still needs them.
    for (int i = 0; i < main_.ShapeRecords().Count(); ++i)
        RestoreCreator(DecodeShapeRecord(main_.ShapeRecords().Item<kShapeRecordSize>(i)), *TopologyDrawbox, this,
                       design, main_.UserObjects().Records);
}

// Clears the records at the end, so RestoreCreators has to have read them by then. The list
// belongs to the host, and emptying it keeps these records from being built a second time.
void TTopologyForm::BuildShapeObjects()
{
    for (int i = 0; i < main_.ShapeRecords().Count(); ++i)
        ShapeObjects.push_back(OrvantoShapeObject::RestoreFromRecord(
            DecodeShapeRecord(main_.ShapeRecords().Item<kShapeRecordSize>(i)), *TopologyLayerModule));
    main_.ShapeRecords().Clear();
}

void TTopologyForm::Predefine()
{
    TopologyLayerModule->InvalidateRestoreRect();
    TopologyDrawbox->InvalidateBox();
    // The drawing may ask for this repeatedly, but the map objects are built on the first call
    // alone. The background, the icons and the grid are brought up to date each time.
    if (!ObjectsPredefined) {
        BuildShapeObjects();
        ObjectsPredefined = true;
    }
    // Reset so that a background removed since the last call is not kept as a stale pointer.
    BackgroundObject = nullptr;
    TopologyLayerModule->AllObjects([this](TcdObject* o) {
        if (o->Creator() == MapCreator)
            BackgroundObject = o;
    });
    // The devices of the selected node show their current icons on the maps. (Only the maps: the
    // list pane's Disconnect mark is for devices found silent, not for every device of a map.)
    if (main_.TreePane())
        if (plat::TreeNode* selected = main_.TreePane()->Tree()->selected())
            for (int i = 0; i < selected->count(); ++i)
                if (CNode* child = RecordOf(selected->item(i)))
                    main_.ShowDeviceOnMaps(child->GetDeviceID(), child->GetImageIndex());
    PopupItem("Grid")->setChecked(GridOn);
    main_.Item("Grid1")->setChecked(GridOn);
    TopologyDrawbox->SetGridVisible(GridOn);
}

// The exact comparison of floats works because the five listed scales have exact binary values. A
// scale such as 1.1, reached with the keys, matches none and ticks Customed1.
void TTopologyForm::UpdateZoomMenu()
{
    static const std::pair<float, const char*> zooms[] = {
        {0.5f, "N501"}, {0.75f, "N751"}, {1.0f, "N1001"}, {1.25f, "N1251"}, {1.5f, "N1501"}};
    const char* match = "Customed1";
    for (const auto& [scale, name] : zooms)
        if (ViewScale == scale)
            match = name;
    for (const char* name : {"N501", "N751", "N1001", "N1251", "N1501", "Customed1"})
        if (QAction* a = main_.Item(name))
            a->setChecked(std::string(name) == match);
}

// Sets the scale as given; the limits of 0.5 and 3.0 belong to the keyboard steps in
// TopologyDrawboxKeyUp.
void TTopologyForm::SetViewScale(double scale)
{
    ViewScale = static_cast<float>(scale);
    TopologyDrawbox->SetScale(scale);
}

void TTopologyForm::EnableDrawTools()
{
    if (main_.DrawTools())
        main_.DrawTools()->EnableTools();
}

// ---- placing objects --------------------------------------------------------------------------------

TcdLines* TTopologyForm::NewPictureCreator(const PictureRef& picture)
{
    auto* c = new TcdLines(this);
    c->SetSlaveObject(ConPoint);
    c->ModifyGenerator([&](Generator& g) {
        g.shapeType = stRectangle;
        g.options |= goStretchPicture;
        g.picture = picture;
        g.brushStyle = bsClear;
        g.penStyle = psClear;
    });
    c->SetDrawForm(TopologyDrawbox);
    return c;
}

// Returns the first object whose master is the given one. For a picture or shape that is its
// connection point; null means it has none, and links cannot be led to it.
TcdObject* TTopologyForm::SlaveOf(TcdObject* master) const
{
    if (!master)
        return nullptr;
    TcdObject* found = nullptr;
    TopologyLayerModule->AllObjects([&](TcdObject* o) {
        if (!found && o->Master() == master)
            found = o;
    });
    return found;
}

// Call it after the main object has been made, since it searches the layer for the connection
// point that came with it.
std::unique_ptr<OrvantoShapeObject> TTopologyForm::MapObjectOn(TcdObject* main, TcdCreator* creator, MapObjectKind kind,
                                                               int objectID) const
{
    auto object = std::make_unique<OrvantoShapeObject>(main, creator);
    object->SetKind(kind);
    object->SetObjectID(objectID);
    object->SetConnectPoint(SlaveOf(main));
    return object;
}

// The list takes ownership. The returned pointer stays good when the list grows, because the list
// holds unique_ptrs, and ends when the map object is removed.
OrvantoShapeObject* TTopologyForm::Append(std::unique_ptr<OrvantoShapeObject> object)
{
    object->UpdateData();
    ShapeObjects.push_back(std::move(object));
    EnableDrawTools();
    TopologyDrawbox->viewport()->update();
    return ShapeObjects.back().get();
}

OrvantoShapeObject* TTopologyForm::PlaceDevice(const CNode& node, QPoint pictureAt, QPoint labelAt)
{
    TcdLines* creator = NewPictureCreator({PictureKind::Icon, node.GetImageIndex()});
    TcdObject* picture = creator->SetNewObj(pictureAt, pictureAt + QPoint(100, 100));
    // NodeText's callback reads labelNode_ while SetNewText runs. It is cleared right after, so no
    // later text picks up this node's name or a pointer to a node that has gone.
    labelNode_ = &node;
    TcdObject* label = NodeText->SetNewText(labelAt, node.GetAliasName());
    labelNode_ = nullptr;
    auto object = MapObjectOn(picture, creator, Device, node.GetDeviceID());
    object->SetLabel(label);
    object->SetIconIndex(node.GetImageIndex());
    return Append(std::move(object));
}

// The source is recognised by its address: first the list pane, then the user objects, then the
// tree. A tree drop also requires the tree pane to be the one with the selection; anything else is
// ignored.
void TTopologyForm::TopologyDrawboxDragDrop(QObject* source, int x, int y)
{
    if (!source)
        return;
    if (main_.ListPane() && source == main_.ListPane()->List()) {
        DropFromList(x, y);
        return;
    }
    for (std::size_t k = 0; k < main_.UserObjects().Items.size(); ++k)
        if (source == main_.UserObjects().Items[k]) {
            DropUserObject(static_cast<int>(k), x, y);
            return;
        }
    if (main_.TreePane() && source == main_.TreePane()->Tree() && main_.SelectionPaneCode() == TreePaneCode)
        DropFromTree(x, y);
}

void TTopologyForm::DropFromList(int x, int y)
{
    auto* tree = dynamic_cast<views::TreeViewForm*>(main_.TreePane());
    if (!tree)
        return;
    // The clipboard of the tree's host is used as the list of devices to place. It holds copies of
    // the records, so the list rows are not needed after the first loop.
    std::vector<CNode>& clipboard = tree->Host().ClipboardNodes;
    plat::ListView* list = main_.ListPane()->List();
    // A refusal empties the clipboard, so the devices gathered before the offending row are not
    // placed either.
    auto refuse = [&](const std::string& message) {
        plat::ShowMessage(message);
        list->clearSelection();
        clipboard.clear();
    };
    // Without a selected row the clipboard is left as it is, and the devices already in it are
    // placed.
    if (list->selected()) {
        clipboard.clear();
        bool first = true;
        for (int i = 0; i < list->items().count(); ++i) {
            plat::ListItem* item = list->items().item(i);
            if (!item->selected())
                continue;
            const CNode* row = static_cast<const CNode*>(item->data());
            if (!row)
                continue;
            if (!row->IsDevice()) {
                refuse(first ? "Can not paste domains in Topology" : "Can not paste domain in Topology");
                return;
            }
            if (IsDeviceOnMap(row->GetDeviceID())) {
                refuse("The device " + row->GetAliasName() + " had been in this topology already");
                return;
            }
            clipboard.push_back(*row);
            first = false;
        }
    }
    int i = 0;
    for (const CNode& node : clipboard) {
        if (!node.IsDevice())
            continue;
        // Devices go side by side, 100 units apart: the third has i = 2 and lands at x + 210. The
        // index counts placed devices, so skipped entries leave no gap.
        const int left = x + 100 * i + 10;
        const int length = static_cast<int>(node.GetAliasName().size());
        PlaceDevice(node, {left, y}, {left + 50 - 4 * length, y + 102});
        ++i;
    }
    clipboard.clear();
    SelectInTree(TopologyMapID, 0);
}

void TTopologyForm::DropUserObject(int position, int x, int y)
{
    // Item k belongs to record k + 1, so the last allowed position is two less than the record
    // count. With 4 records, positions 0 to 2 are accepted.
    if (position + 1 >= main_.UserObjects().Records.Count())
        return;
    const int id = DecodeUserObjectRecord(main_.UserObjects().Records.Item<kSmallRecordSize>(position + 1)).Id;
    TcdLines* creator = NewPictureCreator({PictureKind::UserObject, id});
    TcdObject* picture = creator->SetNewObj({x, y}, {x + 100, y + 100});
    TcdObject* label = PublicUDFText->SetNewText({x + 20, y + 102}, "NewObj");
    auto object = MapObjectOn(picture, creator, UserDefined, -1);
    object->SetPictureNo(id);
    object->SetLabel(label);
    object->PlaceLabel();
    Append(std::move(object));
}

void TTopologyForm::DropFromTree(int x, int y)
{
    plat::TreeView* tree = main_.TreePane()->Tree();
    plat::TreeNode* selected = tree->selected();
    CNode* node = RecordOf(selected);
    if (!node)
        return;
    // A node dragged from under this very topology is already on the map, so the drop ends without
    // a message.
    if (selected->parent() && RecordOf(selected->parent()) && RecordOf(selected->parent())->GetMapID() == TopologyMapID)
        return;
    if (!node->IsDevice())
        return;
    if (IsDeviceOnMap(node->GetDeviceID())) {
        plat::ShowMessage("The device " + node->GetAliasName() + " had been in this domain already");
        return;
    }
    plat::TreeNode* topology = nullptr;
    for (int i = 0; i < tree->items().count() && !topology; ++i)
        if (CNode* r = RecordOf(tree->items().item(i)); r && !r->IsDevice() && r->GetMapID() == TopologyMapID)
            topology = tree->items().item(i);
    if (topology) {
        // The topology gets its own copy of the record, marked NodeNew so that closing without a
        // save removes it again. The dragged node stays where it was.
        auto copy = std::make_unique<CNode>(*node);
        copy->SetParentMapID(TopologyMapID);
        copy->SetChangeState(NodeNew);
        copy->SetInUse(false);
        // The tree pane takes ownership before the tree item is given the pointer, so the item
        // does not refer to a record without an owner.
        CNode* added = main_.TreePane()->Adopt(std::move(copy));
        plat::TreeNode* item = tree->items().addChildObject(topology, added->GetAliasName(), added);
        item->setImageIndex(added->GetImageIndex());
        item->setSelectedIndex(added->GetImageIndex());
    }
    const int length = static_cast<int>(node->GetAliasName().size());
    // The picture is placed from the dragged node itself, so it appears even when the tree has no
    // node for this topology.
    PlaceDevice(*node, {x, y}, {x + 50 - 4 * length, y + 102})->PlaceLabel();
}

// ---- drawing tools ----------------------------------------------------------------------------------

void TTopologyForm::ArmShapeTool(int shapeType)
{
    VirtualShapeLines->ModifyGenerator(
        [shapeType](Generator& g) { g.shapeType = static_cast<std::uint8_t>(shapeType); });
    VirtualShapeLines->Activate();
}

void TTopologyForm::ArmDomainTool()
{
    VirPictureLines->Activate();
}

// Without the tool window a width of 7 is used. A style from 1 to 4 forces the width to 1: style 2
// with width 5 draws a dashed line of width 1. CreateLinkObject relies on this, since it keeps a
// pen style only at width 1.
void TTopologyForm::ArmLinkTool()
{
    const int style = main_.DrawTools() ? main_.DrawTools()->LineStyle : 0;
    const int width = main_.DrawTools() ? main_.DrawTools()->LineWidth : 7;
    VirLineDe->ModifyGenerator([&](Generator& g) {
        g.penWidth = width;
        if (style >= 1 && style <= 4) {
            g.penStyle = PenStyleOf(style);
            g.penWidth = 1;
        }
    });
    LinkToolArmed = true;
    FoundObjectNo = FoundCreatorNo = -1;
    // Targets noted during an earlier gesture must not catch the ends of the next link.
    linkTargets_.clear();
    VirLineDe->Activate();
}

// A style of 1 or more sets the width to 1 and ignores the one given; a style below 1 means a
// solid line of the given width.
void TTopologyForm::SetLinkPen(int lineStyle, int width)
{
    VirLineDe->ModifyGenerator([&](Generator& g) {
        g.penWidth = lineStyle >= 1 ? 1 : width;
        g.penStyle = lineStyle >= 1 ? PenStyleOf(lineStyle) : std::uint8_t(psSolid);
    });
    LinkToolArmed = true;
    linkTargets_.clear();
    VirLineDe->Activate();
}

void TTopologyForm::ActivateTextTool()
{
    StringText->Activate();
}

void TTopologyForm::ActivateMultiSelect()
{
    MultiSelect1->Activate();
}

void TTopologyForm::ActivateMarkMove()
{
    TopologyMarkMove->Activate();
}

// The map object met is remembered in linkTargets_ and the hit itself refused. CreateLinkObject
// later compares the ends of the finished line with those remembered objects.
void TTopologyForm::CLineObjectFound(TcdObject* o, bool& accept)
{
    // A link end on a map object's picture or label goes to that object's connection point.
    OrvantoShapeObject* s = ShapeOf(o);
    if (s && s->GetConnectPoint() && (s->GetMainObject() == o || s->GetLabel() == o)) {
        FoundObjectNo = o->Number();
        FoundCreatorNo = o->CreatorNo();
        linkTargets_.push_back(s);
        accept = false;
        return;
    }
    FoundObjectNo = FoundCreatorNo = -1;
    TcdCreator* c = o->Creator();
    // Besides connection points and free ends, a link may attach to another line made by CLine.
    accept = c == ConPoint || c == ConPointsCreator || c == LinePoint || c == CLine;
}

void TTopologyForm::CreateShapeObject(TcdObject* templ)
{
    // Rectangle and shape are read first, because the template is removed from the layer before
    // the lasting object is made.
    const DrawRect r = templ->GetRect();
    const std::uint8_t shape = VirtualShapeLines->GetGenerator().shapeType;
    TopologyLayerModule->Remove(templ);
    auto* creator = new TcdLines(this);
    creator->SetSlaveObject(ConPoint);
    creator->ModifyGenerator([&](Generator& g) {
        g.shapeType = shape;
        g.brushColor = main_.DrawTools() ? static_cast<DrawColor>(main_.DrawTools()->BrushColor) : 0xFFFFFF;
        g.brushStyle = bsClear;
    });
    creator->SetDrawForm(TopologyDrawbox);
    TcdObject* o = creator->SetNewObj(QPoint(r.Left, r.Top), QPoint(r.Right, r.Bottom));
    Append(MapObjectOn(o, creator, Shape, -1));
    // Armed again so that several shapes can be drawn in a row.
    VirtualShapeLines->Activate();
}

void TTopologyForm::CreateDomainObject(TcdObject* templ)
{
    const DrawRect r = templ->GetRect();
    TopologyLayerModule->Remove(templ);
    // All domains come from the one DomainLines creator, which is why PasteObjects makes no
    // separate creator for them.
    TcdObject* o = DomainLines->SetNewObj(QPoint(r.Left, r.Top), QPoint(r.Right, r.Bottom));
    Append(MapObjectOn(o, DomainLines, Domain, -1));
    VirPictureLines->Activate();
}

// Replaces the drawn template by a link with its own creator. Ends that lie on a remembered map
// object move to that object's connection point; the template and the ends given up are removed
// after both ends are settled.
void TTopologyForm::CreateLinkObject(TcdObject* templ)
{
    const Generator band = VirLineDe->GetGenerator();
    auto* creator = new TLineDepends(this);
    creator->SetMasterObject(LinePoint);
    creator->OnObjectFound = VirLineDe->OnObjectFound;
    creator->ModifyGenerator([&](Generator& g) {
        g.penWidth = band.penWidth;
        // Pen styles other than solid are kept at width 1 alone; a wider line is made solid.
        g.penStyle = band.penWidth == 1 ? band.penStyle : std::uint8_t(psSolid);
    });
    creator->SetDrawForm(TopologyDrawbox);
    // Each end: a connection point, a free end or a point links attach to is kept; an end the
    // gesture made on a map object's picture or label goes to that object's connection point.
    std::vector<TcdObject*> gone{templ};
    auto endFor = [&](TcdObject* end) -> TcdObject* {
        const QPoint at = end->RefPoint();
        for (OrvantoShapeObject* target : linkTargets_) {
            for (TcdObject* part : {target->GetMainObject(), target->GetLabel()}) {
                if (!part)
                    continue;
                // The edges count as inside. An end at (150,120) on a picture from (100,100) to
                // (200,200) is given up, and the link uses the picture's connection point.
                const DrawRect r = part->GetRect();
                if (end->Creator() == LinePoint && at.x() >= r.Left && at.x() <= r.Right && at.y() >= r.Top &&
                    at.y() <= r.Bottom) {
                    gone.push_back(end);
                    return target->GetConnectPoint();
                }
            }
        }
        TcdCreator* c = end->Creator();
        if (c == LinePoint || c == ConPoint || c == ConPointsCreator)
            return end;
        // An end that stands on something else, such as another line, gets a new end point of this
        // creator at the same spot.
        return creator->NewEndPoint(at);
    };
    TcdObject* a = endFor(templ->GetMaster());
    TcdObject* b = endFor(templ->GetMaster2());
    linkTargets_.clear();
    LinkToolArmed = true;
    FoundObjectNo = FoundCreatorNo = -1;
    for (TcdObject* o : gone)
        TopologyLayerModule->Remove(o);
    // Equal ends mean that both lay on the same map object. No link is made then, and the template
    // has already been removed.
    if (!a || !b || a == b)
        return;
    TcdObject* link = creator->LinkNewObj(a, b);
    TopologyLayerModule->SendToBack(link);
    Append(MapObjectOn(link, creator, Link, -1));
    VirLineDe->Activate();
}

void TTopologyForm::AddTextObject(TcdObject* templ)
{
    const QPoint at = templ->GetPos();
    TopologyLayerModule->Remove(templ);
    // Each text gets its own creator, so a change of font or colour applies to that text alone.
    auto* creator = new TcdText(this);
    creator->ModifyGenerator([](Generator& g) {
        g.fontName = "Arial";
        g.fontHeight = 50;
        g.fontColor = 0x000000;
        g.brushStyle = bsClear;
    });
    creator->SetDrawForm(TopologyDrawbox);
    TcdObject* text = creator->SetNewText(at, "Text");
    text->Repaint();
    Append(std::make_unique<OrvantoShapeObject>(text, Text));
    // One text per use of the tool (only the shape and domain tools stay armed): the next click
    // selects again.
    TopologyMarkMove->Activate();
}

// ---- double click, label edit ---------------------------------------------------------------------

void TTopologyForm::RunDeviceModule(int deviceID)
{
    // Selecting the node also makes its record the current one in the host, which the check below
    // reads.
    SelectInTree(deviceID, 1);
    // Only an SNMP device has a module program; another one starts nothing and says nothing.
    const CNode* node = main_.CurrentRecord();
    // The ID is compared again because a device that is not found in the tree leaves some other
    // record current, and that one's module must not be started.
    if (node && node->IsDevice() && node->GetDeviceID() == deviceID && node->GetDeviceType() != 0)
        main_.RunDeviceModule(*node);
}

// A device starts its module, an object with a label opens it for editing, and one without gets a
// new label that is opened at once. Texts that are no main object are handled after the loop.
void TTopologyForm::TopologyMarkMoveObjectDblClick(TcdObject* o)
{
    for (const auto& s : ShapeObjects) {
        if (s->GetMainObject() != o)
            continue;
        if (s->GetKind() == Device) {
            RunDeviceModule(s->GetObjectID());
            return;
        }
        if (s->GetLabel()) {
            // A label whose object has a positive ID shows the name of a node, so it is not opened
            // here.
            if (s->GetObjectID() <= 0)
                StartTextEdit(s->GetLabel(), s.get(), 1);
            return;
        }
        const DrawRect r = o->GetRect();
        const int cx = r.Left + r.Width() / 2 - 40;
        const bool isLine = o->Class() == CreatorClass::LineDepends;
        // On a link the label goes to mid-height; below other objects it goes 5 units under the
        // edge. With left 100 and width 100 it starts at x = 110.
        const QPoint at = isLine ? QPoint(cx, r.Top + r.Height() / 2) : QPoint(cx, r.Top + r.Height() + 5);
        TcdObject* label = PublicUDFText->SetNewText(at, s->GetKind() == Domain ? "Network" : "ObjectText");
        s->SetLabel(label);
        s->PlaceLabel();
        StartTextEdit(label, s.get(), 3);
        return;
    }
    if (o->Class() == CreatorClass::Text)
        StartTextEdit(o, ShapeOf(o), 1);
}

// Lays a line edit over the text and hides the drawn one until EndTextEdit shows it again. Font
// and box are scaled from drawing units to pixels by fixed factors, so they approximate the drawn
// text.
void TTopologyForm::StartTextEdit(TcdObject* text, OrvantoShapeObject* shape, int widthFactor)
{
    EditedText = text;
    // A free text has no label to place again after the edit, so it is edited without a map
    // object.
    EditedShape = shape && shape->GetKind() != Text ? shape : nullptr;
    const Generator g = text->Creator() ? text->Creator()->GetGenerator() : Generator();
    QFont font(plat::toQ(g.fontName));
    if (g.fontHeight > 0)
        font.setPixelSize(std::max(1, g.fontHeight * 5 / 13));
    else
        font.setPointSize(std::max(1, static_cast<int>(g.fontSize * 0.35)));
    TextEdit->setFont(font);
    QPalette pal = TextEdit->palette();
    // The colour keeps red in its lowest byte, then green, then blue.
    pal.setColor(QPalette::Text, QColor(g.fontColor & 0xFF, (g.fontColor >> 8) & 0xFF, (g.fontColor >> 16) & 0xFF));
    TextEdit->setPalette(pal);
    const DrawRect r = text->GetRect();
    // A text 160 units wide gives 60 pixels plus the width factor. Boxes of one pixel or less are
    // widened to 20 so that the editor can be seen.
    int w = static_cast<int>(r.Width() * 0.375) + widthFactor;
    int h = static_cast<int>(r.Height() * 0.375) + 1;
    if (w <= 1)
        w = 20;
    if (h <= 1)
        h = 20;
    QPoint at = TopologyDrawbox->LogToScreen({r.Left, r.Top});
    std::string shown = text->GetText();
    // A blank text gives no usable box, so the editor becomes a square of 20 pixels near its
    // middle: for a width of 100, 19 pixels to the right less half the square.
    if (plat::toQ(shown).trimmed().isEmpty()) {
        shown = " ";
        w = h = 20;
        at.setX(static_cast<int>(r.Width() / 2 * 5 / 13) + at.x() - 10);
    }
    if (widthFactor == 3)
        at.setX(at.x() - 2);
    text->HideObject();
    TextEdit->setText(plat::toQ(shown));
    TextEdit->setGeometry(at.x(), at.y(), w, h);
    TextEdit->show();
    TextEdit->setFocus();
    TextEdit->setCursorPosition(0);
}

// Does nothing when no edit is open, so the mouse press, the Enter key and the closing window can
// all call it.
void TTopologyForm::EndTextEdit()
{
    if (!EditedText)
        return;
    TextEdit->hide();
    TcdObject* text = EditedText;
    OrvantoShapeObject* shape = EditedShape;
    // Both pointers are cleared before processEvents runs below. An event handled there may call
    // this method again, and it then finds no open edit and returns.
    EditedText = nullptr;
    EditedShape = nullptr;
    text->ShowObject();
    text->SetText(plat::fromQ(TextEdit->text()));
    QCoreApplication::processEvents();
    // The processed events may have taken the text out of the layer, so it is looked up again
    // before the label is placed.
    if (shape && TopologyLayerModule->Contains(text))
        shape->PlaceLabel();
    TopologyDrawbox->viewport()->update();
}

// Each key release writes the text into the drawing and fits the editor to the new width: 200
// units give 0.375 * 200 + 6 = 81 pixels. Enter also ends the edit.
void TTopologyForm::TextEditKeyUp(int key)
{
    if (!EditedText)
        return;
    EditedText->SetText(plat::fromQ(TextEdit->text()));
    TextEdit->resize(static_cast<int>(0.375 * EditedText->GetRect().Width() + 6), TextEdit->height());
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        TextEdit->move(-50, TextEdit->y());
        EndTextEdit();
    }
    TextEdit->update();
}

bool TTopologyForm::eventFilter(QObject* watched, QEvent* event)
{
    // The key release is only observed; it still goes on to the base class, so the editor handles
    // its keys as usual.
    if (watched == TextEdit && event->type() == QEvent::KeyRelease)
        TextEditKeyUp(static_cast<QKeyEvent*>(event)->key());
    return TMapWindow::eventFilter(watched, event);
}

// ---- context menu -----------------------------------------------------------------------------------

void TTopologyForm::TopologyMarkMoveObjectClickR(TcdObject*)
{
    SelectInTree(TopologyMapID, 0);
    if (BuildContextMenu())
        TopologyPopupMenu->popup(MouseDownScreenPoint);
    // QMenu::popup returns without waiting for a choice, so the selection is in place before Copy
    // or Delete can be picked from the menu.
    SelectedObjects = TopologyLayerModule->GetMarkSave();
}

// Counts what is marked, lets ComputeMapMenuState turn the counts into item states, and applies
// them to both menus. False means the device menu has been opened in place of the popup.
bool TTopologyForm::BuildContextMenu()
{
    ui::MapMenuFacts facts;
    facts.Objects = static_cast<int>(ShapeObjects.size());
    const std::vector<TcdObject*> marks = TopologyLayerModule->GetMarkSave();
    facts.Marked = !marks.empty();
    for (const auto& s : ShapeObjects) {
        // With several matches the last one becomes the context object, which the font size ticks
        // below refer to.
        for (TcdObject* m : marks) {
            const int kind = s->GetKind();
            if (kind == Text && s->GetTextObject() == m)
                ++facts.Texts;
            else if ((kind == Link || kind == Shape || kind == Domain) && s->GetMainObject() == m)
                ++(kind == Link ? facts.Links : kind == Shape ? facts.Shapes : facts.Networks);
            else if (kind == Device && s->GetMainObject() == m) {
                ++facts.Devices;
                SelectInTree(s->GetObjectID(), 1);
            } else
                continue;
            ContextObject = s.get();
            ContextKind = kind;
        }
    }
    // Paste can draw on two node clipboards, the one of the tree's host and the one of the main
    // window, so their sizes are added up.
    if (auto* tree = dynamic_cast<views::TreeViewForm*>(main_.TreePane())) {
        facts.ClipboardNodes = tree->Host().ClipboardNodes.size();
        for (const CNode& c : tree->Host().ClipboardNodes)
            facts.ClipboardHasDomain |= !c.IsDevice();
    }
    // The node clipboard the paste reads.
    facts.ClipboardNodes += main_.Clipboard().size();
    facts.CopiedObjects = !CopiedObjects.empty();
    facts.Background = BackgroundObject != nullptr;
    facts.BackgroundShown = facts.Background && BackgroundObject->Visible();

    const ui::MapMenuState state = ui::ComputeMapMenuState(facts);
    // Shown and Enabled are optional: a value that is not set leaves the item as it was. Names
    // without an action are passed over.
    auto apply = [](QAction* a, const ui::ItemState& s) {
        if (!a)
            return;
        if (s.Shown)
            a->setVisible(*s.Shown);
        if (s.Enabled)
            a->setEnabled(*s.Enabled);
    };
    for (const auto& [name, s] : state.Popup)
        apply(PopupItem(name), s);
    for (const auto& [name, s] : state.Main)
        apply(main_.Item(name), s);
    if (state.DeviceMenu) {
        main_.PopupDeviceMenu(MouseDownScreenPoint);
        return false;
    }
    if (PopupItem("FontSize")->isVisible() && ContextObject && ContextObject->GetTextObject()) {
        TcdCreator* c = ContextObject->GetTextObject()->Creator();
        const int height = c ? c->GetGenerator().fontHeight : 0;
        // Exactly the size in use is ticked. A text of height 50 matches none of the listed sizes,
        // so all of them are cleared.
        for (int size : kFontSizes)
            PopupItem(std::to_string(size))->setChecked(size == height);
    }
    return true;
}

} // namespace netmgr
