// The map window's stored form (its drawing, its object records, the settings of its row and its
// background picture) and the main window's commands that reach into an open map: device labels,
// deleted devices, the device menu's colour and stacking.
#include "TopologyForm.h"

#include <algorithm>
#include <cmath>

namespace netmgr {

using namespace plat::draw;

bool TTopologyForm::SetBackgroundPicture(const std::string& ext, std::vector<std::uint8_t> file)
{
    QImage picture;
    if (!picture.loadFromData(file.data(), static_cast<int>(file.size())))
        return false;
    BackgroundFileExt = ext;
    BackgroundFileData = std::move(file);
    BackgroundImage = std::move(picture);
    TopologyDrawbox->InvalidatePictures();
    return true;
}

void TTopologyForm::PrepareStore()
{
    EndTextEdit();
    // Deleted device nodes leave the database with this save: an undo no longer brings them back.
    UndoRecords.clear();
    UndoTreeNodes.clear();
    RemoveUnusedCreators();
}

MapStoredForm TTopologyForm::StoredForm()
{
    MapStoredForm form;
    TopologyRow& row = form.Row;
    row.TopologyID = TopologyID;
    row.MapID = TopologyMapID;
    row.ImageObjectInfo = TopologyDrawbox->SaveToBytes();
    TRecordList records = NewShapeRecordList();
    for (const auto& s : ShapeObjects) {
        s->UpdateData();
        records.Add(EncodeShapeRecord(s->GetData()));
    }
    row.ObjectGroupInfo = records.SaveToBytes();
    row.BackgroundWidth = BackgroundWidth;
    row.BackgroundHeight = BackgroundHeight;
    row.BackgroundColor = TopologyDrawbox->Color();
    row.ViewScale = ViewScale;
    row.Grid = GridOn;
    form.BackgroundFileExt = BackgroundFileExt;
    form.BackgroundFile = BackgroundFileData;
    return form;
}

void TTopologyForm::LoadStoredForm(const MapStoredForm& form)
{
    const TopologyRow& row = form.Row;
    // The creators first, so that the drawing gives its looks to them under the stored numbers.
    RestoreCreators();
    if (!row.ImageObjectInfo.empty())
        TopologyDrawbox->LoadFromBytes(row.ImageObjectInfo);
    TopologyID = row.TopologyID;
    // The map objects find their drawing objects now, not at the first paint.
    ShapeObjects.clear();
    BuildShapeObjects();
    ObjectsPredefined = true;
    BackgroundWidth = row.BackgroundWidth;
    BackgroundHeight = row.BackgroundHeight;
    MapCreator->ModifyGenerator([&](Generator& g) {
        g.width = BackgroundWidth;
        g.height = BackgroundHeight;
    });
    // A scale the drawing cannot show is taken as the nearest one it can.
    const float scale = row.ViewScale;
    ViewScale = std::isfinite(scale) && scale > 0
                    ? std::clamp(scale, float(TcdDrawbox::kMinScale), float(TcdDrawbox::kMaxScale))
                    : 1.0f;
    GridOn = row.Grid;
    TopologyDrawbox->SetColor(row.BackgroundColor);
    if (!form.BackgroundFileExt.empty())
        SetBackgroundPicture(form.BackgroundFileExt, form.BackgroundFile);
    BackgroundObject = nullptr;
    TopologyLayerModule->AllObjects([this](TcdObject* o) {
        if (o->Creator() == MapCreator)
            BackgroundObject = o;
    });
}

void TTopologyForm::RemoveDeviceFromMap(int deviceID)
{
    auto device = std::find_if(ShapeObjects.begin(), ShapeObjects.end(),
                               [deviceID](const auto& s) { return s->GetObjectID() == deviceID; });
    if (device == ShapeObjects.end())
        return;
    EndTextEdit();
    OrvantoShapeObject* shape = device->get();
    TcdObject* point = shape->GetConnectPoint();
    // The device's links: objects whose main drawing object hangs on its connection point.
    auto goes = [&](const OrvantoShapeObject& s) {
        if (&s == shape)
            return true;
        const TcdObject* m = s.GetMainObject();
        return point && m && s.GetKind() != Text &&
               (m->Master() == point || m->GetMaster() == point || m->GetMaster2() == point);
    };
    TopologyLayerModule->UnmarkAll();
    for (std::size_t i = 0; i < ShapeObjects.size(); ++i)
        if (goes(*ShapeObjects[i])) {
            ShapeObjects[i]->UpdateData();
            ShapeObjects[i]->GetData().ListIndex = static_cast<int>(i);
        }
    for (TcdObject* o : {point, shape->GetLabel()})
        if (o && TopologyLayerModule->Contains(o))
            TopologyLayerModule->MarkObject(o);
    for (auto it = ShapeObjects.begin(); it != ShapeObjects.end();) {
        if (!goes(**it)) {
            ++it;
            continue;
        }
        if (TcdObject* m = (*it)->GetMainObject(); m && TopologyLayerModule->Contains(m))
            TopologyLayerModule->MarkObject(m);
        if (EditedShape == it->get())
            EditedShape = nullptr;
        if (ContextObject == it->get())
            ContextObject = nullptr;
        std::erase(linkTargets_, it->get());
        it = ShapeObjects.erase(it);
    }
    TopologyLayerModule->DeleteObjects();
    SelectedObjects.clear();
    TopologyDrawbox->viewport()->update();
}

void TTopologyForm::SetDeviceLabel(int deviceID, const std::string& text)
{
    for (const auto& s : ShapeObjects)
        if (s->GetObjectID() == deviceID && s->GetLabel()) {
            s->GetLabel()->SetText(text);
            s->PlaceLabel();
        }
    TopologyDrawbox->viewport()->update();
}

void TTopologyForm::ColorSelectedObjects(std::int32_t color)
{
    for (TcdObject* o : SelectedObjects) {
        TcdCreator* c = TopologyLayerModule->Contains(o) ? o->Creator() : nullptr;
        if (!c || c == LinePoint || c == NodeText || c == PublicUDFText)
            continue;
        c->ModifyGenerator([color](Generator& g) { g.fontColor = g.brushColor = g.penColor = color; });
        TopologyDrawbox->viewport()->update();
    }
}

void TTopologyForm::StackSelectedObjects(bool toFront)
{
    for (TcdObject* o : SelectedObjects) {
        if (!TopologyLayerModule->Contains(o))
            continue;
        if (toFront)
            TopologyLayerModule->BringToFront(o);
        else
            TopologyLayerModule->SendToBack(o);
    }
    TopologyDrawbox->viewport()->update();
}

} // namespace netmgr
