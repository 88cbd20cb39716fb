// Map objects and their stored records: the 80-byte record, the record lists, restoring a map from
// its drawing and records, label placement, and a picture of a map.
#include <netmgr/views/maps/OrvantoShapeObject.h>
#include <plat/Form.h>
#include <plat/testing/GuiTest.h>
#include <plat/testing/ScriptedResponder.h>

#include <QPainter>

#include <gtest/gtest.h>

using namespace plat::draw;
using namespace netmgr;

namespace {

// Strips spaces and newlines, then reads the digits in pairs, so a fixture can be grouped by
// field: "02 0a" gives the bytes 2 and 10. A single digit left at the end is dropped, and a pair
// that std::stoi cannot read as hex throws.
std::vector<std::uint8_t> fromHex(std::string hex)
{
    std::erase_if(hex, [](char c) { return c == ' ' || c == '\n'; });
    std::vector<std::uint8_t> out;
    // The 1 is added to i, not taken from size(), because size() is unsigned: for an empty text
    // size() - 1 would wrap to a huge limit, while this test is false at once and gives no bytes.
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        out.push_back(static_cast<std::uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return out;
}

// Neighbouring fields get different values, so two fields swapped by the encoder show up against
// kTwoRecordsHex. PictureNo keeps its default, which that text shows as zero bytes.
OrvantoShapeObjectData deviceRecord()
{
    OrvantoShapeObjectData d;
    d.Kind = Device;
    d.ObjectID = 17;
    d.MainObjectNo = 5;
    d.MainCreatorNo = 40;
    d.LabelObjectNo = 7;
    d.LabelCreatorNo = 12;
    d.ConnectObjectNo = 6;
    d.ConnectCreatorNo = 9;
    d.PenWidth = 1;
    d.PenStyle = 3;
    // Four different bytes prove the byte order: 0x00112233 must be stored lowest byte first, as
    // 33 22 11 00.
    d.Color = 0x00112233;
    d.ShapeType = 4;
    d.BrushStyle = 7;
    d.IconIndex = 14;
    d.FontColor = 0x80;
    d.FontHeight = 30;
    d.FontSize = 8;
    d.ListIndex = 2;
    return d;
}

OrvantoShapeObjectData textRecord()
{
    OrvantoShapeObjectData d;
    d.Kind = Text;
    // A negative id checks that the slot is signed: -1 is stored as ff ff ff ff and has to come
    // back as -1.
    d.ObjectID = -1;
    d.LabelObjectNo = 9;
    d.LabelCreatorNo = 41;
    d.FontHeight = 50;
    return d;
}

// Two records (a device, a text) from a list of capacity 4, as stored.
const char* const kTwoRecordsHex =
    "02000000 04000000"
    // device: reserved, Kind, ObjectID, MainObjectNo, MainCreatorNo, LabelObjectNo, LabelCreatorNo,
    // ConnectObjectNo, ConnectCreatorNo, PictureNo, PenWidth, PenStyle + 3 zero bytes, Color,
    // ShapeType, BrushStyle, 2 zero bytes, reserved, IconIndex, FontColor, FontHeight, FontSize, ListIndex
    "00000000 02000000 11000000 05000000 28000000 07000000 0c000000 06000000 09000000 00000000"
    "01000000 03000000 33221100 04070000 00000000 0e000000 80000000 1e000000 08000000 02000000"
    // text
    "00000000 06000000 ffffffff 00000000 00000000 09000000 29000000 00000000 00000000 00000000"
    "00000000 00000000 00000000 00000000 00000000 00000000 00000000 32000000 00000000 00000000";

// A map window's design creators on a drawing box, and map objects made the way the window makes
// them.
struct MapWindow {
    // Later creators lean on earlier members: design() passes the box on, CLine takes LinePoint as
    // its master and DomainLines takes ConPoint as its slave. In another order these would receive
    // pointers that are still null or not yet set.
    MapWindow()
    {
        // Qt cannot construct a widget before the application object exists, so this comes ahead
        // of the drawing box.
        plat::testing::ensureApplication();
        box = std::make_unique<TcdDrawbox>();
        box->setFrameShape(QFrame::NoFrame);
        box->resize(1000, 760);
        // The numbers are fixed by hand so that two MapWindow objects use the same number for the
        // same role. Records written from one window can then name creators that the other window
        // also has.
        LinePoint = design<TcdPoints>(1);
        ConPoint = design<TcdPoints>(2);
        ConPoint->ModifyGenerator([](Generator& g) {
            g.width = g.height = 1;
            g.options |= goDontFind;
        });
        // Gives the middle of m's box, less 3 in both directions: a box from (100, 100) to (200,
        // 200) gives 100 + 50 - 3 = 147 for x and for y.
        ConPoint->OnCalcRefPoint = [](QObject*, TcdObject* m, QPoint& ref) {
            DrawRect r = m->GetRect();
            ref = QPoint(r.Left + r.Width() / 2 - 3, r.Top + r.Height() / 2 - 3);
        };
        CLine = design<TLineDepends>(3);
        CLine->SetMasterObject(LinePoint);
        // The handler captures this, so the MapWindow has to stay where it is for as long as a
        // creator can call it.
        CLine->OnObjectFound = [this](QObject*, TcdObject*, bool&) { ++found; };
        DomainLines = design<TcdLines>(4);
        // With ConPoint as its slave, a new box brings a connect point along, which fill() then
        // looks up under the box's number plus one.
        DomainLines->SetSlaveObject(ConPoint);
        DomainLines->ModifyGenerator([](Generator& g) {
            g.picture = {PictureKind::Network, 0};
            g.options |= goStretchPicture;
        });
        NodeText = design<TcdText>(5);
        NodeText->ModifyGenerator([](Generator& g) {
            g.fontHeight = 30;
            g.alignment = taCenter;
        });
        PublicUDFText = design<TcdText>(6);
        PublicUDFText->ModifyGenerator([](Generator& g) { g.fontHeight = 40; });
        MapCreator = design<TcdPoints>(7);
        MapCreator->SetLayer(1);
        MapCreator->ModifyGenerator([](Generator& g) {
            g.picture = {PictureKind::Background, 0};
            g.options |= goStretchPicture | goDontFind;
            g.width = 2600;
            g.height = 2000;
        });
        // Both registry records are for object 4, so PictureNo 4 resolves to a picture and the 9
        // used further down does not.
        userObjects.Add(EncodeUserObjectRecord({4, 1, 0}));
        userObjects.Add(EncodeUserObjectRecord({4, 1, 2}));
    }
    template <class C>
    C* design(int number)
    {
        auto* c = new C(&owner);
        c->SetDrawForm(box.get(), number);
        return c;
    }
    MapDesignCreators designCreators() const { return {ConPoint, LinePoint, CLine}; }
    // Picture, colours and brush sit in the creator's Generator, not in the object, so an object
    // with looks of its own needs a creator of its own. No number is passed here, unlike in
    // design(); code that needs it reads it back from the creator.
    TcdLines* ownBox(std::function<void(Generator&)> looks)
    {
        auto* c = new TcdLines(&owner);
        c->SetDrawForm(box.get());
        c->SetSlaveObject(ConPoint);
        c->ModifyGenerator(looks);
        return c;
    }
    OrvantoShapeObject& add(std::unique_ptr<OrvantoShapeObject> o)
    {
        // The vector may move its pointers when it grows, but the objects stay on the heap, so the
        // returned reference survives later calls. fill() relies on this when it uses d1 and d2
        // after adding more objects.
        ShapeObjects.push_back(std::move(o));
        return *ShapeObjects.back();
    }
    OrvantoShapeObject& device(int id, int icon, QPoint at, const std::string& alias)
    {
        // The order of creation fixes the object numbers: if the picture is n, the connect point
        // made with it is n + 1 and the label made next is n + 2. Creating anything in between
        // would break the two lookups below.
        TcdObject* pic = ownBox([&](Generator& g) {
                             g.picture = {PictureKind::Icon, icon};
                             g.options |= goStretchPicture;
                             g.penColor = 0x000080;
                         })->SetNewObj(at, at + QPoint(100, 100));
        // A first guess at centring, at 4 units for half a character: "core-router" has 11
        // characters, so x is 100 + 50 - 44 = 106. PlaceLabel() sets the final place. The cast
        // keeps the sum signed; with size_t it would turn unsigned.
        TcdObject* label = NodeText->SetNewText({at.x() + 50 - 4 * int(alias.size()), at.y() + 102}, alias);
        auto& o = add(std::make_unique<OrvantoShapeObject>(pic));
        o.SetKind(Device);
        o.SetObjectID(id);
        o.SetConnectPoint(box->LayerModule()->FindObject(ConPoint->Number(), pic->Number() + 1));
        o.SetLabel(box->LayerModule()->FindObject(NodeText->Number(), pic->Number() + 2));
        // Proves the n + 2 rule: the label found by number must be the object that SetNewText()
        // returned.
        EXPECT_EQ(o.GetLabel(), label);
        o.SetIconIndex(icon);
        // Has to follow SetKind() and SetLabel(), because the place depends on the kind and
        // without a label nothing is moved.
        o.PlaceLabel();
        return o;
    }
    OrvantoShapeObject& shape(QPoint at, std::uint8_t type, std::uint8_t brush, DrawColor colour)
    {
        TcdObject* s = ownBox([&](Generator& g) {
                           g.shapeType = type;
                           g.brushStyle = brush;
                           g.brushColor = colour;
                           // Black differs from the brush colours that the tests pass, so a record
                           // shows which of the two colours was stored.
                           g.penColor = 0x000000;
                       })->SetNewObj(at, at + QPoint(160, 110));
        auto& o = add(std::make_unique<OrvantoShapeObject>(s, Shape));
        o.SetObjectID(-1);
        o.SetConnectPoint(box->LayerModule()->FindObject(ConPoint->Number(), s->Number() + 1));
        return o;
    }
    OrvantoShapeObject& link(TcdObject* from, TcdObject* to, std::uint8_t style, int width)
    {
        // Each link gets its own creator, because pen style, width and colour are kept there. No
        // OnObjectFound handler is set on it, which matters for the check of the restored link.
        auto* c = new TLineDepends(&owner);
        c->SetDrawForm(box.get());
        c->SetMasterObject(LinePoint);
        c->ModifyGenerator([&](Generator& g) {
            g.penStyle = style;
            g.penWidth = width;
            g.penColor = 0x008000;
        });
        auto& o = add(std::make_unique<OrvantoShapeObject>(c->LinkNewObj(from, to), Link));
        o.SetObjectID(-1);
        return o;
    }
    OrvantoShapeObject& text(QPoint at, const std::string& s)
    {
        auto* c = new TcdText(&owner);
        c->SetDrawForm(box.get());
        c->ModifyGenerator([](Generator& g) {
            g.fontHeight = 50;
            g.fontColor = 0x800000;
            g.fontName = "DejaVu Serif";
        });
        return add(std::make_unique<OrvantoShapeObject>(c->SetNewText(at, s), Text));
    }
    // A map with an object of every kind.
    void fill()
    {
        // The order of these calls is the index that the tests use: 0 and 1 are devices, 2 the
        // user-defined object, 3 the domain, 4 and 5 shapes, 6 and 7 links, 8 the text. Add new
        // objects at the end.
        auto& d1 = device(17, 6, {100, 100}, "core-router");
        auto& d2 = device(18, 7, {700, 100}, "edge");
        TcdObject* udf = ownBox([](Generator& g) {
                             g.picture = {PictureKind::UserObject, 4};
                             g.options |= goStretchPicture;
                         })->SetNewObj({100, 500}, {200, 600});
        auto& u = add(std::make_unique<OrvantoShapeObject>(udf));
        u.SetKind(UserDefined);
        u.SetObjectID(-1);
        u.SetPictureNo(4);
        u.SetConnectPoint(box->LayerModule()->FindObject(ConPoint->Number(), udf->Number() + 1));
        u.SetLabel(PublicUDFText->SetNewText({120, 602}, "NewObj"));
        u.PlaceLabel();
        // The domain comes from the shared DomainLines and not from ownBox(), so its creator
        // already exists in a fresh window and needs no restoring.
        TcdObject* dom = DomainLines->SetNewObj({700, 500}, {900, 650});
        auto& dm = add(std::make_unique<OrvantoShapeObject>(dom, Domain));
        dm.SetObjectID(-1);
        dm.SetConnectPoint(box->LayerModule()->FindObject(ConPoint->Number(), dom->Number() + 1));
        shape({400, 800}, stEllipse, bsClear, 0x00FF00);
        shape({700, 800}, stRoundRect, bsCross, 0xFF0000);
        link(d1.GetConnectPoint(), d2.GetConnectPoint(), psDash, 1);
        // The second end hangs on a free end point at (500, 400), not on an object, which covers
        // links that lead to an empty spot.
        link(u.GetConnectPoint(), CLine->NewEndPoint({500, 400}), psSolid, 10);
        text({1000, 300}, "Server room");
        // The background is drawn but gets no OrvantoShapeObject, so it adds no record: nine
        // records stand for the nine entries above.
        MapCreator->SetNewObj(QPoint(0, 0));
    }
    TRecordList records()
    {
        TRecordList list = NewShapeRecordList();
        for (auto& o : ShapeObjects) {
            // Brings the looks and numbers from the drawing into the object's data. Encoding
            // without it would store whatever the data held before.
            o->UpdateData();
            list.Add(EncodeShapeRecord(o->GetData()));
        }
        return list;
    }

    // Members are destroyed from the last to the first, so the map objects go first, then the
    // drawing box, and owner, which was given to the creators, goes last. Moving a member changes
    // that order.
    QObject owner;
    std::unique_ptr<TcdDrawbox> box;
    TcdPoints *LinePoint, *ConPoint, *MapCreator;
    TLineDepends* CLine;
    TcdLines* DomainLines;
    TcdText *NodeText, *PublicUDFText;
    std::vector<std::unique_ptr<OrvantoShapeObject>> ShapeObjects;
    TRecordList userObjects = NewSmallRecordList();
    int found = 0;
};

} // namespace

TEST(MapRecords, StoredRecordLayout)
{
    TRecordList list = NewShapeRecordList();
    // An empty list is stored as its count alone, four bytes. The capacity follows only when there
    // are records, which makes the header eight bytes long.
    EXPECT_EQ(list.SaveToBytes(), fromHex("00000000"));
    list.Add(EncodeShapeRecord(deviceRecord()));
    list.Add(EncodeShapeRecord(textRecord()));
    const auto bytes = list.SaveToBytes();
    // Eight bytes of header and two records of 80 make 168; the two free places of the capacity of
    // 4 take no room.
    EXPECT_EQ(bytes.size(), 8u + 80u * 2);
    EXPECT_EQ(bytes, fromHex(kTwoRecordsHex));

    // Decode, encode: the same bytes; FontName is not stored.
    TRecordList again = NewShapeRecordList();
    again.LoadFromBytes(bytes);
    EXPECT_EQ(DecodeShapeRecord(again.Item<80>(0)), deviceRecord());
    EXPECT_EQ(DecodeShapeRecord(again.Item<80>(1)), textRecord());
    EXPECT_EQ(again.SaveToBytes(), bytes);
    OrvantoShapeObjectData named = textRecord();
    named.FontName = "Arial";
    EXPECT_EQ(EncodeShapeRecord(named), EncodeShapeRecord(textRecord()));

    // Whatever the reserved slots hold changes nothing, and they are written as 0.
    ShapeRecord r = EncodeShapeRecord(deviceRecord());
    // Bytes 0 to 3 are the first slot and 56 to 59 the fifteenth, the two that the layout above
    // calls reserved. The padding after PenStyle and BrushStyle is not touched here.
    for (int i : {0, 1, 2, 3, 56, 57, 58, 59})
        r[i] = 0xA5;
    EXPECT_EQ(DecodeShapeRecord(r), deviceRecord());
    EXPECT_EQ(EncodeShapeRecord(DecodeShapeRecord(r)), EncodeShapeRecord(deviceRecord()));

    // Three records from a list of capacity 4.
    TRecordList three = NewShapeRecordList();
    for (int i = 0; i < 3; ++i)
        three.Add(EncodeShapeRecord(deviceRecord()));
    EXPECT_EQ(three.Capacity(), 4);
    // 8 + 3 * 80 = 248: the count decides the length, not the capacity.
    EXPECT_EQ(three.SaveToBytes().size(), 248u);

    // User-defined object records: header and object, reserved slots 0.
    const SmallRecord u = EncodeUserObjectRecord({3, 1, 2});
    EXPECT_EQ(std::vector<std::uint8_t>(u.begin(), u.end()), fromHex("00000000 03000000 01000000 02000000 00000000"));
    EXPECT_EQ(DecodeUserObjectRecord(u), (UserObjectRecord{3, 1, 2}));
}

TEST(MapRecords, DamagedBlobsAreRefused)
{
    // Appends zeroed record bytes to a header, so a case can have a fitting length and be wrong in
    // the header alone.
    auto blob = [](std::string head, std::size_t recordBytes) {
        auto b = fromHex(head);
        b.resize(b.size() + recordBytes, 0);
        return b;
    };
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
    };
    const Case cases[] = {
        {"3 bytes", fromHex("010000")},
        {"negative count", blob("feffffff 04000000", 0)},
        {"count beyond the length", blob("03000000 04000000", 160)},
        {"capacity below the count", blob("02000000 01000000", 160)},
    };
    // The header numbers are stored lowest byte first, so feffffff is -2. A count of 3 needs 240
    // bytes and gets 160; in the last case the 160 bytes do fit the count of 2, and the capacity
    // of 1 is the one fault.
    for (const Case& c : cases) {
        TRecordList list = NewShapeRecordList();
        EXPECT_THROW(list.LoadFromBytes(c.bytes), FormatError) << c.what;
        // A refused blob must leave the list empty, not filled with the records read before the
        // error.
        EXPECT_EQ(list.Count(), 0) << c.what;
    }
}

TEST(MapRecords, RecordsTakeTheirLooksFromTheDrawing)
{
    MapWindow w;
    w.fill();
    TRecordList list = w.records();
    ASSERT_EQ(list.Count(), 9);
    EXPECT_EQ(list.SaveToBytes().size(), 8u + 80u * 9);
    auto rec = [&](int i) { return DecodeShapeRecord(list.Item<80>(i)); };
    const auto device = rec(0);
    EXPECT_EQ(device.Kind, Device);
    EXPECT_EQ(device.ObjectID, 17);
    EXPECT_EQ(device.IconIndex, 6);
    EXPECT_EQ(device.Color, 0x000080);
    EXPECT_EQ(device.ConnectObjectNo, device.MainObjectNo + 1);
    EXPECT_EQ(device.LabelObjectNo, device.MainObjectNo + 2);
    EXPECT_EQ(device.LabelCreatorNo, w.NodeText->Number());
    EXPECT_EQ(device.FontHeight, 30);
    EXPECT_EQ(rec(2).PictureNo, 4);
    EXPECT_EQ(rec(2).LabelCreatorNo, w.PublicUDFText->Number());
    EXPECT_EQ(rec(3).Kind, Domain);
    EXPECT_EQ(rec(3).MainCreatorNo, w.DomainLines->Number());
    // A clear brush stores the pen colour, any other the brush colour.
    EXPECT_EQ(rec(4).Color, 0x000000);
    EXPECT_EQ(rec(4).ShapeType, stEllipse);
    EXPECT_EQ(rec(5).Color, 0xFF0000);
    EXPECT_EQ(rec(5).BrushStyle, bsCross);
    EXPECT_EQ(rec(5).ShapeType, stRoundRect);
    EXPECT_EQ(rec(6).PenStyle, psDash);
    EXPECT_EQ(rec(6).Color, 0x008000);
    EXPECT_EQ(rec(7).PenWidth, 10);
    // Links are given no connect point of their own, so this number stays 0.
    EXPECT_EQ(rec(7).ConnectObjectNo, 0);
    // A text has no main object: its own numbers go into the label fields.
    const OrvantoShapeObjectData text = rec(8);
    EXPECT_EQ(text.Kind, Text);
    EXPECT_EQ(text.ObjectID, -1);
    EXPECT_EQ(text.MainObjectNo, 0);
    EXPECT_EQ(text.LabelObjectNo, w.ShapeObjects[8]->GetTextObject()->Number());
    EXPECT_EQ(text.LabelCreatorNo, w.ShapeObjects[8]->GetTextObject()->CreatorNo());
    EXPECT_EQ(text.FontHeight, 50);
    EXPECT_EQ(text.FontColor, 0x800000);
    // Read from the object's data and not from the decoded record, because the stored form has no
    // place for the font name.
    EXPECT_EQ(w.ShapeObjects[8]->GetData().FontName, "DejaVu Serif");
}

// Window w plays the saved session and v the one that opens it. They share no objects, so the
// comparisons go by number, rectangle, looks and stored bytes, and a pointer of w never has to
// match one of v.
TEST(MapRecords, MapReopensFromItsDrawingAndRecords)
{
    MapWindow w;
    w.fill();
    // A value other than 0 goes into the blob, so that the last comparison can tell whether
    // restoring brings it back.
    w.ShapeObjects[2]->GetData().ListIndex = 5;
    const std::vector<std::uint8_t> drawing = w.box->SaveToBytes();
    const std::vector<std::uint8_t> blob = w.records().SaveToBytes();

    // The window opens: records read, creators restored in record order, drawing loaded, map
    // objects rebuilt.
    MapWindow v;
    TRecordList MapRecordList = NewShapeRecordList();
    MapRecordList.LoadFromBytes(blob);
    for (int i = 0; i < MapRecordList.Count(); ++i) {
        const auto r = DecodeShapeRecord(MapRecordList.Item<80>(i));
        TcdCreator* c = RestoreCreator(r, *v.box, &v.owner, v.designCreators(), v.userObjects);
        if (r.Kind == Domain) {
            // A domain's creator, DomainLines, is already part of v, so there is nothing to make
            // and null is the right answer.
            EXPECT_EQ(c, nullptr);
            continue;
        }
        ASSERT_NE(c, nullptr) << i;
        // A text has no main object and keeps its creator's number in the label field, hence the
        // choice by kind.
        EXPECT_EQ(c->Number(), r.Kind == Text ? r.LabelCreatorNo : r.MainCreatorNo) << i;
        // The looks the record carries; the drawing brings the rest.
        const Generator& g = c->GetGenerator();
        if (r.Kind == Link)
            EXPECT_EQ(std::tuple(g.penStyle, g.penWidth, g.penColor), std::tuple(r.PenStyle, r.PenWidth, r.Color)) << i;
        if (r.Kind == Shape)
            EXPECT_EQ(std::tuple(g.shapeType, g.brushStyle, r.BrushStyle == bsClear ? g.penColor : g.brushColor),
                      std::tuple(r.ShapeType, r.BrushStyle, r.Color))
                << i;
        if (r.Kind == Device)
            EXPECT_EQ(g.picture, (PictureRef{PictureKind::Icon, r.IconIndex})) << i;
        if (r.Kind == Text)
            EXPECT_EQ(std::tuple(g.fontHeight, g.fontColor), std::tuple(r.FontHeight, r.FontColor)) << i;
    }
    v.box->LoadFromBytes(drawing);
    for (TcdCreator* c : w.box->Creators())
        EXPECT_EQ(v.box->FindCreator(c->Number())->GetGenerator(), c->GetGenerator()) << c->Number();
    // A second pass, after the drawing is loaded: a record names its objects by number, and they
    // can be found only once the layer module holds them.
    for (int i = 0; i < MapRecordList.Count(); ++i)
        v.ShapeObjects.push_back(
            OrvantoShapeObject::RestoreFromRecord(DecodeShapeRecord(MapRecordList.Item<80>(i)), *v.box->LayerModule()));
    MapRecordList.Clear();

    ASSERT_EQ(v.ShapeObjects.size(), w.ShapeObjects.size());
    for (std::size_t i = 0; i < v.ShapeObjects.size(); ++i) {
        auto& a = *w.ShapeObjects[i];
        auto& b = *v.ShapeObjects[i];
        // Maps null to -1, so that two missing objects compare equal and a missing one differs
        // from a present one.
        auto num = [](TcdObject* o) { return o ? int(o->Number()) : -1; };
        EXPECT_EQ(num(b.GetMainObject()), num(a.GetMainObject())) << i;
        EXPECT_EQ(num(b.GetLabel()), num(a.GetLabel())) << i;
        EXPECT_EQ(num(b.GetTextObject()), num(a.GetTextObject())) << i;
        EXPECT_EQ(num(b.GetConnectPoint()), num(a.GetConnectPoint())) << i;
        if (b.GetMainObject())
            EXPECT_EQ(b.GetMainObject()->GetRect(), a.GetMainObject()->GetRect()) << i;
    }
    EXPECT_EQ(v.ShapeObjects[0]->GetData().IconIndex, 6);
    EXPECT_TRUE(v.ShapeObjects[0]->GetLabel()->Visible());
    EXPECT_EQ(v.ShapeObjects[0]->GetLabel()->GetText(), "core-router");
    // The text restores as its text object, not as a label.
    EXPECT_EQ(v.ShapeObjects[8]->GetMainObject(), nullptr);
    EXPECT_EQ(v.ShapeObjects[8]->GetLabel(), nullptr);
    EXPECT_EQ(v.ShapeObjects.back()->GetTextObject()->GetText(), "Server room");
    // A restored link keeps the window's found-object handler.
    auto* restoredLink = dynamic_cast<TLineDepends*>(v.ShapeObjects[6]->GetMainObject()->Creator());
    ASSERT_NE(restoredLink, nullptr);
    // link() sets no handler, so one found here can only have come from the CLine that was handed
    // over through designCreators().
    EXPECT_TRUE(static_cast<bool>(restoredLink->OnObjectFound));
    EXPECT_EQ(restoredLink->MasterObject(), v.LinePoint);
    // The drawing and the records are stored again unchanged (ListIndex is not restored).
    EXPECT_EQ(v.box->SaveToBytes(), drawing);
    // The blob held 5, while v rebuilt its object without it. Setting w back to 0 leaves the two
    // sides equal in the other fields too.
    w.ShapeObjects[2]->GetData().ListIndex = 0;
    EXPECT_EQ(v.records().SaveToBytes(), w.records().SaveToBytes());
}

TEST(MapRecords, RestoringKeepsWhatNoLongerResolvesEmpty)
{
    MapWindow w;
    w.fill();
    // Called for its side effect: it refreshes the data that is copied on the next line.
    w.records();
    OrvantoShapeObjectData r = w.ShapeObjects[0]->GetData();
    r.LabelObjectNo = 4000;  // no such label
    r.ConnectCreatorNo = 99; // no such creator
    auto o = OrvantoShapeObject::RestoreFromRecord(r, *w.box->LayerModule());
    // The references are resolved one by one, so a missing label or creator does not cost the
    // object its picture.
    EXPECT_EQ(o->GetMainObject(), w.ShapeObjects[0]->GetMainObject());
    EXPECT_EQ(o->GetLabel(), nullptr);
    EXPECT_EQ(o->GetConnectPoint(), nullptr);
    // Relinking keeps what it cannot find.
    o->SetConnectPoint(w.ShapeObjects[0]->GetConnectPoint());
    o->RelinkObjects(*w.box->LayerModule());
    EXPECT_EQ(o->GetConnectPoint(), w.ShapeObjects[0]->GetConnectPoint());

    // A user-defined object whose id no registry record has restores a creator without picture.
    OrvantoShapeObjectData udf = w.ShapeObjects[2]->GetData();
    MapWindow v;
    // 200 is not among the numbers 1 to 7 that the window took, so a new creator is made under it.
    // The next case uses 201 to get a fresh one again.
    udf.MainCreatorNo = 200;
    TcdCreator* c = RestoreCreator(udf, *v.box, &v.owner, v.designCreators(), v.userObjects);
    EXPECT_EQ(c->GetGenerator().picture, (PictureRef{PictureKind::UserObject, 4}));
    udf.MainCreatorNo = 201;
    udf.PictureNo = 9;
    c = RestoreCreator(udf, *v.box, &v.owner, v.designCreators(), v.userObjects);
    EXPECT_TRUE(c->GetGenerator().picture.empty());
    // A number the window uses for another kind of creator gives none.
    udf.MainCreatorNo = v.NodeText->Number();
    EXPECT_EQ(RestoreCreator(udf, *v.box, &v.owner, v.designCreators(), v.userObjects), nullptr);
}

TEST(MapRecords, UnreadableLooksAreReported)
{
    MapWindow w;
    w.fill();
    OrvantoShapeObject& dev = *w.ShapeObjects[0];
    dev.UpdateData();
    // A copy, not a reference, since UpdateData() works on the same data and the old values are
    // needed afterwards.
    const OrvantoShapeObjectData before = dev.GetData();
    delete dev.GetMainObject()->Creator();
    plat::testing::ScriptedResponder responder;
    // The answer is queued before the call, because the message appears while UpdateData() is
    // still running.
    responder.answerMessage(plat::mrOk, kShapeDataErrorText);
    dev.UpdateData();
    EXPECT_EQ(responder.messageTexts(), std::vector<std::string>{kShapeDataErrorText});
    EXPECT_EQ(dev.GetData().Color, before.Color);
    EXPECT_EQ(dev.GetData().LabelObjectNo, before.LabelObjectNo);
}

TEST(MapRecords, PlaceLabelByKind)
{
    MapWindow w;
    auto* labels = w.design<TcdPoints>(50);
    labels->ModifyGenerator([](Generator& g) {
        g.width = 40;
        g.height = 20;
    });
    auto* boxes = w.design<TcdLines>(51);
    struct Case {
        int kind;
        DrawRect expected;
    };
    // The main object is 100 wide and 60 high at (200, 300).
    const Case cases[] = {
        {Device, {230, 362, 270, 382}}, {UserDefined, {230, 362, 270, 382}}, {Link, {230, 330, 270, 350}},
        {Domain, {230, 330, 270, 350}}, {Shape, {230, 322, 270, 342}},       {Text, {0, 0, 40, 20}},
    };
    // The label is 40 by 20, so it starts at 200 + 50 - 20 = 230. Devices and user-defined objects
    // have it 2 under the bottom, 362; links and domains at the middle, 330; shapes 8 above that,
    // 322. A text's label stays where it was.
    for (const Case& c : cases) {
        TcdObject* main = boxes->SetNewObj({200, 300}, {300, 360});
        TcdObject* label = labels->SetNewObj(QPoint(0, 0));
        // Hidden first, so that a visible label afterwards proves that PlaceLabel() showed it.
        label->HideObject();
        OrvantoShapeObject o(main);
        o.SetKind(c.kind);
        o.SetLabel(label);
        o.PlaceLabel();
        EXPECT_EQ(label->GetRect(), c.expected) << c.kind;
        EXPECT_EQ(label->Visible(), c.kind != Text) << c.kind;
    }
    // Without a label nothing happens; odd widths truncate toward zero.
    OrvantoShapeObject none(boxes->SetNewObj({0, 0}, {10, 10}));
    none.SetKind(Device);
    none.PlaceLabel();
    TcdObject* odd = boxes->SetNewObj({0, 0}, {101, 61});
    TcdObject* label = labels->SetNewObj(QPoint(0, 0));
    OrvantoShapeObject o(odd);
    o.SetKind(Shape);
    o.SetLabel(label);
    o.PlaceLabel();
    // 101 / 2 is 50, less half the label's 40 gives 30; below, 61 / 2 is 30, less 8 gives 22.
    EXPECT_EQ(label->GetRect().Left, 30);
    EXPECT_EQ(label->GetRect().Top, 22);
    o.HideLabel();
    EXPECT_FALSE(label->Visible());
}

TEST(MapRecords, PictureOfAMap)
{
    MapWindow w;
    // A plain ground with a thin frame and a text in the middle: a sample a quarter of the way in
    // hits neither and returns the ground's exact colour.
    auto icon = [](QColor colour, const char* text) {
        QImage img(48, 48, QImage::Format_RGB32);
        img.fill(colour);
        QPainter p(&img);
        p.setPen(Qt::white);
        p.drawRect(4, 4, 39, 39);
        p.drawText(img.rect(), Qt::AlignCenter, text);
        return img;
    };
    w.box->SetPictureResolver([&](const PictureRef& ref) -> QImage {
        switch (ref.kind) {
        case PictureKind::Icon: return icon(ref.id == 6 ? QColor(30, 90, 160) : QColor(40, 130, 60), "SW");
        case PictureKind::UserObject: return icon(QColor(160, 80, 20), "U");
        case PictureKind::Network: return icon(QColor(90, 90, 90), "NET");
        case PictureKind::Background: {
            // A tenth of MapCreator's 2600 by 2000, so stretching keeps the proportions.
            QImage bg(260, 200, QImage::Format_RGB32);
            bg.fill(QColor(236, 242, 250));
            QPainter p(&bg);
            p.setPen(QColor(200, 210, 230));
            for (int x = 0; x < 260; x += 20)
                p.drawLine(x, 0, x + 60, 200);
            return bg;
        }
        default: return {};
        }
    });
    w.box->SetGridVisible(true);
    w.fill();
    std::uint8_t styles[] = {psSolid, psDash, psDot, psDashDot, psDashDotDot};
    for (int i = 0; i < 5; ++i)
        w.link(w.CLine->NewEndPoint({1300, 100 + 80 * i}), w.CLine->NewEndPoint({1700, 100 + 80 * i}), styles[i], 1);
    // Four shapes to a row: style 5 stands at x 100 + 200 * 1 = 300 and y 1100 + 160 * 1 = 1260.
    for (int b = 0; b <= bsDiagCross; ++b)
        w.shape({100 + 200 * (b % 4), 1100 + 160 * (b / 4)}, stRectangle, std::uint8_t(b), 0x00A0FF);
    w.box->SetScale(1.25);
    w.box->show();
    plat::testing::processEvents(50);
    EXPECT_TRUE(plat::testing::grabToPng(*w.box, plat::testing::outputDir() + "/maps_drawing.png"));

    // Each icon is drawn over its object's box, the thick link between its ends, and the background
    // where nothing else is.
    const QImage shot = w.box->viewport()->grab().toImage();
    struct Sample {
        QPoint at; // drawing units
        QColor colour;
    } samples[] = {
        {{125, 125}, QColor(30, 90, 160)},  // core-router's icon 6
        {{725, 125}, QColor(40, 130, 60)},  // edge's icon 7
        {{125, 525}, QColor(160, 80, 20)},  // the user object
        {{325, 475}, QColor(0, 128, 0)},    // the 10-wide link from the user object to (500, 400)
        {{30, 980}, QColor(236, 242, 250)}, // the background picture
    };
    // Icon samples lie 25 units in from the corner of a 100-unit box. The link's sample is halfway
    // between the user object's centre (150, 550) and the free end (500, 400), that is (325, 475).
    for (const Sample& s : samples) {
        const QPoint px = w.box->LogToScreen(s.at);
        ASSERT_TRUE(shot.rect().contains(px)) << s.at.x() << "," << s.at.y();
        // Compared by name, which leaves out alpha and the way the colour was specified.
        EXPECT_EQ(shot.pixelColor(px).name().toStdString(), s.colour.name().toStdString())
            << s.at.x() << "," << s.at.y();
    }
}
