// How the objects of a topology map look and what lies behind them: stacking order, colours, line
// and shape styles, font sizes, the background picture with its size, the background colour and
// the grid.
#include "MapDialogs.h"
#include "TopologyForm.h"

#include <netmgr/core/data/TopologyStore.h>
#include <plat/Dialogs.h>
#include <plat/Paths.h>
#include <plat/QtText.h>

#include <QAction>
#include <QCoreApplication>
#include <QFileInfo>

namespace netmgr {

using namespace plat::draw;

namespace {

// Description and pattern pairs separated by bars. The patterns list the same two types that
// ModifyBackground1Click accepts by suffix after the choice; a type added here has to be added to
// that check too.
constexpr const char* kBackgroundFilter = "JPEG Image File (*.jpg)|*.jpg|BMP (*.bmp)|*.bmp";

} // namespace

void TTopologyForm::ConnectStyles()
{
    // The items are looked up by name while this runs, so the popup menu must hold them before the
    // handlers can be connected.
    auto on = [this](const std::string& name, std::function<void()> handler) {
        connect(PopupItem(name), &QAction::triggered, this, [handler = std::move(handler)] { handler(); });
    };
    on("BringToFront", [this] { BringToFront1Click(); });
    on("SendToBack", [this] { SendToBack1Click(); });
    on("Color", [this] { Color1Click(); });
    for (int size : {36, 42, 48, 54, 60, 66})
        on(std::to_string(size), [this, size] { SetFontSize(size); });
    on("Customed", [this] { Customed1Click(); });
    // A style item passes width 1, so choosing one after a width item makes the line thin again.
    // The width items further down pass no style and leave the current one.
    const std::pair<const char*, std::uint8_t> pens[] = {
        {"LineSolid", psSolid}, {"LineDot", psDot}, {"LineDash", psDash}, {"LineDotDash", psDashDot}};
    // The init capture copies the style: the array is local while the handlers live on, and C++17
    // does not let a lambda capture a structured binding by name.
    for (const auto& [name, style] : pens)
        on(name, [this, style = style] { SetLineStyle(style, 1); });
    // The width items "2" to "6" select the pen widths 4 to 16.
    for (int item = 2; item <= 6; ++item)
        on("Line" + std::to_string(item), [this, width = 3 * item - 2] { SetLineStyle(std::nullopt, width); });
    const std::pair<const char*, std::uint8_t> brushes[] = {
        {"BrushSolid", bsSolid},         {"BrushCross", bsCross},
        {"BrushDiagCross", bsDiagCross}, {"BrushHorizontal", bsHorizontal},
        {"BrushVertical", bsVertical},   {"BrushFDiagonal", bsFDiagonal},
        {"BrushClear", bsClear}};
    for (const auto& [name, style] : brushes)
        on(name, [this, style = style] { SetShapeStyle(style); });
    on("NewBackgroundPicture", [this] { ModifyBackground1Click(); });
    on("ModifyBackgroundSize", [this] { ModifyBackgroundPictureClick(); });
    on("RemoveBackgroundPicture", [this] { RemoveBackgroundPicture1Click(); });
    on("BackgroundColor", [this] { BackgroundColor1Click(); });
    on("Grid", [this] { Grid1Click(); });
}

TcdObject* TTopologyForm::ContextDrawObject() const
{
    if (!ContextObject)
        return nullptr;
    // A Text is drawn by its text object, so style commands must reach that object's creator and
    // not the main object's.
    return ContextObject->GetKind() == Text ? ContextObject->GetTextObject() : ContextObject->GetMainObject();
}

TcdCreator* TTopologyForm::ContextCreator() const
{
    const TcdObject* o = ContextDrawObject();
    return o ? o->Creator() : nullptr;
}

// ---- stacking -------------------------------------------------------------------------------------------

namespace {

// The selection with the labels of its map objects appended, so that they end above them.
std::vector<TcdObject*> WithLabels(const std::vector<TcdObject*>& selection,
                                   const std::vector<std::unique_ptr<OrvantoShapeObject>>& shapes)
{
    // Labels go into a copy because the loop walks the selection itself; appending to the vector
    // being walked could invalidate its iterators. A Text is skipped.
    std::vector<TcdObject*> out = selection;
    for (TcdObject* o : selection)
        for (const auto& s : shapes)
            if (s->GetKind() != Text && s->GetMainObject() == o && s->GetLabel())
                out.push_back(s->GetLabel());
    return out;
}

} // namespace

void TTopologyForm::SendToBack1Click()
{
    Restack(false);
}

void TTopologyForm::BringToFront1Click()
{
    Restack(true);
}

void TTopologyForm::Restack(bool toFront)
{
    // Texts go back first and to the front last, so labels and texts end above their objects.
    SelectedObjects = WithLabels(SelectedObjects, ShapeObjects);
    // To the front the passes run with texts = false, then true; to the back with true, then
    // false. The objects moved last end outermost, so in both directions the texts stay above the
    // pictures and lines.
    for (bool texts : {!toFront, toFront})
        for (TcdObject* o : SelectedObjects)
            if ((o->Class() == CreatorClass::Text) == texts) {
                if (toFront)
                    TopologyLayerModule->BringToFront(o);
                else
                    TopologyLayerModule->SendToBack(o);
            }
    TopologyDrawbox->InvalidateBox();
}

// ---- colour, lines, shapes, fonts -------------------------------------------------------------------------

void TTopologyForm::Color1Click()
{
    // The dialog starts with the pen colour of the first selected object, or with 0 when nothing
    // is selected or that object has no creator.
    const TcdCreator* first = SelectedObjects.empty() ? nullptr : SelectedObjects.front()->Creator();
    const std::optional<plat::TColor> chosen = plat::colorDialog(this, first ? first->GetGenerator().penColor : 0);
    if (!chosen)
        return;
    for (TcdObject* o : SelectedObjects) {
        TcdCreator* c = o->Creator();
        // These creators are shared by many points and labels. Changing their generator would
        // recolour the labels of the whole map and not just the selected ones.
        if (!c || c == LinePoint || c == NodeText || c == PublicUDFText)
            continue;
        const OrvantoShapeObject* s = MapObjectOf(o);
        if (!s)
            continue;
        // The colour goes to the part that shows: the font of a text, the fill of a shape or
        // network, but its outline when the brush is bsClear, since a clear fill has no colour to
        // see. Other kinds, such as links, take it as pen colour.
        c->ModifyGenerator([&](Generator& g) {
            switch (s->GetKind()) {
            case Text: g.fontColor = *chosen; break;
            case Shape:
            case Domain: (g.brushStyle == bsClear ? g.penColor : g.brushColor) = *chosen; break;
            default: g.penColor = *chosen; break;
            }
        });
        TopologyDrawbox->InvalidateBox();
    }
}

// Works on the object the context menu was opened on, not on the whole selection as the colour
// command does. The item "Line3" arrives here with width 3 * 3 - 2 = 7 and no style, so only the
// width changes.
void TTopologyForm::SetLineStyle(std::optional<std::uint8_t> penStyle, int width)
{
    TcdCreator* c = ContextCreator();
    if (!c)
        return;
    c->ModifyGenerator([&](Generator& g) {
        g.penWidth = width;
        if (penStyle)
            g.penStyle = *penStyle;
    });
    if (TcdObject* o = ContextDrawObject())
        o->Repaint();
    TopologyDrawbox->InvalidateBox();
}

void TTopologyForm::SetShapeStyle(std::uint8_t brushStyle)
{
    TcdCreator* c = ContextCreator();
    if (!c)
        return;
    // A solid fill also sets the outline back to width 1; the other fills keep the width chosen
    // before.
    c->ModifyGenerator([&](Generator& g) {
        g.brushStyle = brushStyle;
        if (brushStyle == bsSolid)
            g.penWidth = 1;
    });
    TopologyDrawbox->InvalidateBox();
}

void TTopologyForm::SetFontSize(int height)
{
    TcdCreator* c = ContextCreator();
    TcdObject* o = ContextDrawObject();
    if (!c || !o)
        return;
    c->ModifyGenerator([height](Generator& g) { g.fontHeight = height; });
    c->ObjectShape(o);
    c->SetCreateBoxObjects(true);
    // The text stays the same. It is set again only after the new height is in the generator, so
    // this must not move above ModifyGenerator.
    o->SetText(o->GetText());
    o->Repaint();
    TopologyDrawbox->InvalidateBox();
}

void TTopologyForm::Customed1Click()
{
    TFontSizeForm dialog(*this, this);
    dialog.showModal();
}

// ---- background -------------------------------------------------------------------------------------------

void TTopologyForm::ModifyBackground1Click()
{
    if (!view_.ActiveMapWindow()) {
        plat::ShowMessage("Current Active Form Not a TopologyForm");
        return;
    }
    plat::FileDialogRequest request;
    request.filter = kBackgroundFilter;
    request.initialDir = plat::fromQ(QCoreApplication::applicationDirPath());
    const std::optional<std::string> file = plat::fileDialog(this, request);
    if (!file)
        return;
    // The new picture stays apart until its format is accepted and its size confirmed: a refused
    // or cancelled picture never replaces the background the map shows and the save stores.
    std::vector<std::uint8_t> bytes;
    // Stays null both when the file cannot be read within kMaxPictureBytes and when its bytes are
    // no picture, so the one isNull check below covers both cases.
    QImage picture;
    if (std::string data; plat::readFile(*file, data, nullptr, kMaxPictureBytes)) {
        bytes.assign(data.begin(), data.end());
        picture.loadFromData(reinterpret_cast<const uchar*>(data.data()), static_cast<int>(data.size()));
    }
    if (picture.isNull()) {
        plat::ShowMessage("Load background picture file  error  ");
        return;
    }
    // Only the last suffix counts, in lower case: "Plan.JPG" gives ".jpg" and is accepted, while
    // "plan.jpeg" gives ".jpeg" and is refused, although it may have loaded as a picture. A name
    // without suffix gives "." and is refused too.
    const std::string ext = plat::fromQ("." + QFileInfo(plat::toQ(*file)).suffix().toLower());
    if (ext != ".bmp" && ext != ".jpg") {
        plat::ShowMessage("File format error (only .bmp and .jpg.)");
        return;
    }
    // Must be cleared before the dialog opens: the flag is a member, and a cancel from an earlier
    // call would otherwise end this one as well.
    BackgroundSizeCancelled = false;
    {
        TSetBackgroundWidthHeightForm dialog(*this, picture.size(), this);
        dialog.showModal();
    }
    // The order matters: after a cancel SetBackgroundPicture is not called, so the old picture's
    // bytes and image stay. The bytes are moved from here and must not be used afterwards.
    if (BackgroundSizeCancelled || !SetBackgroundPicture(ext, std::move(bytes)))
        return;
    BackgroundFileName = *file;
    MapCreator->ModifyGenerator([this](Generator& g) {
        g.picture = {PictureKind::Background, 0};
        g.width = BackgroundWidth;
        g.height = BackgroundHeight;
    });
    // The reference {Background, 0} is the same for every background picture, so it does not show
    // that the image behind it has changed; the drawing surface has to be told.
    TopologyDrawbox->InvalidatePictures();
    // An existing background object is reused, so the map keeps a single one. The layer is asked
    // as well because the pointer alone does not prove that the object is still on the map.
    if (!BackgroundObject || !TopologyLayerModule->Contains(BackgroundObject))
        BackgroundObject = MapCreator->SetNewObj(QPoint(0, 0));
    // Needed for a reused object, which RemoveBackgroundPicture1Click may have hidden.
    BackgroundObject->ShowObject();
    // The surface only grows, so objects near its edge keep their place: a box of 1200 x 900 with
    // a picture of 800 x 1000 becomes 1200 x 1000.
    TopologyDrawbox->SetBoxSize(std::max(TopologyDrawbox->BoxWidth(), BackgroundWidth),
                                std::max(TopologyDrawbox->BoxHeight(), BackgroundHeight));
    TopologyDrawbox->InvalidateBox();
    // A background picture switches the grid off in the popup menu, the main window and the
    // drawing together. The main window's item also stays disabled until the picture is removed.
    PopupItem("Grid")->setChecked(false);
    if (QAction* grid = view_.Item("Grid1")) {
        grid->setChecked(false);
        grid->setEnabled(false);
    }
    GridOn = false;
    TopologyDrawbox->SetGridVisible(false);
    EndBackgroundCommand();
}

// Ends both setting and removing a picture. The undo records and tree nodes are dropped together
// with the Undo item, so objects deleted before a background command can no longer be brought back
// by Undo.
void TTopologyForm::EndBackgroundCommand()
{
    PopupItem("Undo")->setEnabled(false);
    SelectedObjects.clear();
    UndoRecords.clear();
    UndoTreeNodes.clear();
}

void TTopologyForm::ModifyBackgroundPictureClick()
{
    TModifyBackgroundPictureForm dialog(*this, this);
    dialog.showModal();
}

void TTopologyForm::RemoveBackgroundPicture1Click()
{
    // The object is only hidden and the pointer kept, so the next chosen picture can show the same
    // object again.
    if (BackgroundObject)
        BackgroundObject->HideObject();
    TopologyDrawbox->InvalidateBox();
    if (QAction* grid = view_.Item("Grid1"))
        grid->setEnabled(true);
    EndBackgroundCommand();
    PopupItem("Grid")->setVisible(true);
}

std::int32_t TTopologyForm::DrawingColor() const
{
    return TopologyDrawbox->Color();
}

void TTopologyForm::SetDrawingColor(std::int32_t color)
{
    TopologyDrawbox->SetColor(color);
}

void TTopologyForm::BackgroundColor1Click()
{
    if (const std::optional<plat::TColor> chosen = plat::colorDialog(this, DrawingColor()))
        SetDrawingColor(*chosen);
}

// Sets the state, the drawing and the popup item, but not the main window's item; Grid1Click does
// that itself before calling here.
void TTopologyForm::ShowGrid(bool on)
{
    GridOn = on;
    TopologyDrawbox->SetGridVisible(on);
    PopupItem("Grid")->setChecked(on);
}

void TTopologyForm::Grid1Click()
{
    QAction* mainGrid = view_.Item("Grid1");
    // The new state comes from the main window's item, or from GridOn when there is none. It is
    // not read from the popup item, which ShowGrid sets to match afterwards.
    const bool on = mainGrid ? !mainGrid->isChecked() : !GridOn;
    if (mainGrid)
        mainGrid->setChecked(on);
    ShowGrid(on);
    if (mainGrid && PopupItem("Grid")->isEnabled())
        mainGrid->setEnabled(true);
}

} // namespace netmgr
