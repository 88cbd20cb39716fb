/*
 * Ties drawing objects to the record that describes them and rebuilds both sides from stored data.
 * While a map is open the drawing is the source: UpdateData copies numbers and looks from it into
 * the record. On loading, RestoreCreator first makes the creators under their stored numbers, and
 * RestoreFromRecord then finds the drawing objects by creator and object number. The record must
 * be refreshed before it is saved or used for relinking, because those numbers are the only way
 * back to the objects.
 */
#include "OrvantoShapeObject.h"

#include <plat/Dialogs.h>

namespace netmgr {

using namespace plat::draw;

OrvantoShapeObject::OrvantoShapeObject(Object* mainObject, TcdCreator*) : MainObject(mainObject) {}

OrvantoShapeObject::OrvantoShapeObject(Object* object, MapObjectKind kind)
{
    Data.Kind = kind;
    if (kind == Text) {
        // A free text has no main object, so PlaceLabel leaves it where it is.
        TextObject = object;
        Data.ObjectID = -1;
    } else {
        MainObject = object;
    }
}

std::unique_ptr<OrvantoShapeObject> OrvantoShapeObject::RestoreFromRecord(const OrvantoShapeObjectData& r,
                                                                          const TLayerModule& dm)
{
    std::unique_ptr<OrvantoShapeObject> o(new OrvantoShapeObject());
    // Only fields that UpdateData cannot read from the drawing are copied; numbers, colours and
    // fonts come from the objects found below. The object pointers must therefore be set before
    // UpdateData runs.
    o->Data.ObjectID = r.ObjectID;
    o->Data.Kind = r.Kind;
    if (r.Kind == Device)
        o->Data.IconIndex = r.IconIndex;
    o->Data.PictureNo = r.PictureNo;
    o->MainObject = dm.FindObject(r.MainCreatorNo, r.MainObjectNo);
    if (Object* label = dm.FindObject(r.LabelCreatorNo, r.LabelObjectNo)) {
        if (r.Kind == Text) {
            o->TextObject = label;
        } else {
            o->Label = label;
            label->ShowObject();
        }
    }
    o->ConnectPoint = dm.FindObject(r.ConnectCreatorNo, r.ConnectObjectNo);
    o->UpdateData();
    return o;
}

// Only the object number is recorded here. The creator number follows in UpdateData, and a lookup
// needs both.
void OrvantoShapeObject::SetLabel(Object* label)
{
    Label = label;
    if (label)
        Data.LabelObjectNo = label->Number();
}

// Looks set through the setters last only until this runs: for a Link, for example, the pen width
// is overwritten with that of its creator.
void OrvantoShapeObject::UpdateData()
{
    if (MainObject) {
        Data.MainObjectNo = MainObject->Number();
        Data.MainCreatorNo = MainObject->CreatorNo();
        if (TcdCreator* c = MainObject->Creator()) {
            const Generator& g = c->GetGenerator();
            switch (Data.Kind) {
            case Link:
                Data.PenWidth = g.penWidth;
                Data.PenStyle = g.penStyle;
                Data.Color = g.penColor;
                break;
            case Shape:
                Data.ShapeType = g.shapeType;
                Data.BrushStyle = g.brushStyle;
                // The record has one colour for a shape: the outline's when the brush is clear,
                // otherwise the fill's. RestoreCreator makes the same choice in reverse.
                Data.Color = g.brushStyle == bsClear ? g.penColor : g.brushColor;
                break;
            case Device:
            case UserDefined: Data.Color = g.penColor; break;
            default: break;
            }
        } else {
            plat::ShowMessage(kShapeDataErrorText);
        }
    }
    auto fontFrom = [this](Object* text, bool withName) {
        Data.LabelObjectNo = text->Number();
        Data.LabelCreatorNo = text->CreatorNo();
        if (TcdCreator* c = text->Creator()) {
            const Generator& g = c->GetGenerator();
            Data.FontColor = g.fontColor;
            Data.FontHeight = g.fontHeight;
            Data.FontSize = g.fontSize;
            if (withName)
                Data.FontName = g.fontName;
        }
    };
    if (Label)
        fontFrom(Label, false);
    // A free text uses the same label fields of the record as a label does, and it alone also
    // records the font name.
    if (TextObject)
        fontFrom(TextObject, true);
    if (ConnectPoint) {
        Data.ConnectObjectNo = ConnectPoint->Number();
        Data.ConnectCreatorNo = ConnectPoint->CreatorNo();
    }
}

void OrvantoShapeObject::RelinkObjects(const TLayerModule& dm)
{
    if (Object* m = dm.FindObject(Data.MainCreatorNo, Data.MainObjectNo))
        MainObject = m;
    if (Object* l = dm.FindObject(Data.LabelCreatorNo, Data.LabelObjectNo)) {
        if (Data.Kind == Text)
            TextObject = l;
        else
            Label = l;
    }
    if (Object* c = dm.FindObject(Data.ConnectCreatorNo, Data.ConnectObjectNo))
        ConnectPoint = c;
}

void OrvantoShapeObject::PlaceLabel()
{
    if (!Label || !MainObject || Data.Kind == Text)
        return;
    const DrawRect m = MainObject->GetRect();
    const DrawRect l = Label->GetRect();
    // A main object at left 100, top 50, 32 wide and 32 high with a label 60 wide gives x = 100 +
    // 16 - 30 = 86. For a Device y is 50 + 32 + 2 = 84, for a Link 50 + 16 = 66, for a Shape 58.
    const int x = m.Left + m.Width() / 2 - l.Width() / 2;
    int y;
    switch (Data.Kind) {
    case UserDefined:
    case Device: y = m.Top + m.Height() + 2; break;
    case Link:
    case Domain: y = m.Top + m.Height() / 2; break;
    case Shape: y = m.Top + m.Height() / 2 - 8; break;
    default: return;
    }
    Label->SetPos(x, y);
    Label->ShowObject();
    Label->Repaint();
}

void OrvantoShapeObject::HideLabel()
{
    if (Label)
        Label->HideObject();
}

TcdCreator* RestoreCreator(const OrvantoShapeObjectData& r, TcdDrawbox& box, QObject* owner,
                           const MapDesignCreators& design, const TRecordList& userObjectRecords)
{
    const int number = r.Kind == Text ? r.LabelCreatorNo : r.MainCreatorNo;
    CreatorClass cls;
    switch (r.Kind) {
    case UserDefined:
    case Device:
    case Shape: cls = CreatorClass::Lines; break;
    case Link: cls = CreatorClass::LineDepends; break;
    case Text: cls = CreatorClass::Text; break;
    default: return nullptr;
    }
    if (number < INT16_MIN || number > INT16_MAX)
        return nullptr;
    // Records can share a creator number, so an existing creator of the right class is returned as
    // it is, without taking this record's looks.
    if (TcdCreator* have = box.FindCreator(number))
        return have->Class() == cls ? have : nullptr;

    TcdCreator* c = nullptr;
    Generator g;
    switch (r.Kind) {
    case UserDefined:
    case Device: {
        c = new TcdLines(owner);
        c->SetSlaveObject(design.ConPoint);
        g.shapeType = stRectangle;
        g.options |= goStretchPicture;
        g.penColor = r.Color;
        if (r.Kind == Device) {
            g.picture = {PictureKind::Icon, r.IconIndex};
        } else {
            // The search starts at index 1, so the list's first record is not compared.
            for (int j = 1; j < userObjectRecords.Count(); ++j)
                if (DecodeUserObjectRecord(userObjectRecords.Item<kSmallRecordSize>(j)).Id == r.PictureNo) {
                    g.picture = {PictureKind::UserObject, r.PictureNo};
                    break;
                }
        }
        break;
    }
    case Shape:
        c = new TcdLines(owner);
        c->SetSlaveObject(design.ConPoint);
        g.shapeType = r.ShapeType;
        g.brushStyle = r.BrushStyle;
        if (r.BrushStyle == bsClear)
            g.penColor = r.Color;
        else
            g.brushColor = r.Color;
        break;
    case Link: {
        auto* line = new TLineDepends(owner);
        if (design.CLine)
            line->OnObjectFound = design.CLine->OnObjectFound;
        line->SetMasterObject(design.LinePoint);
        g.penStyle = r.PenStyle;
        g.penWidth = r.PenWidth;
        g.penColor = r.Color;
        c = line;
        break;
    }
    case Text:
        c = new TcdText(owner);
        g.brushStyle = bsClear;
        g.fontHeight = r.FontHeight;
        g.fontSize = r.FontSize;
        g.fontColor = r.FontColor;
        break;
    }
    // The creator goes onto the box under the stored number, not a new one, since the drawing and
    // the records refer to it by that number.
    c->SetGenerator(g);
    c->SetDrawForm(&box, number);
    return c;
}

} // namespace netmgr
