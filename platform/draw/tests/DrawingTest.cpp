// The drawing layer: numbering, marks, undo, links, stacking, finding, looks (pixels), the stored
// drawing and the scale.
#include <plat/draw/Drawbox.h>
#include <plat/testing/GuiTest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>

#include <gtest/gtest.h>

using namespace plat::draw;

namespace {

// A drawing box with the creators a map window has from its design.
struct Drawing {
    // The application must exist before the first widget, so ensureApplication comes first. The
    // numbers given to SetDrawForm are the creator keys that the tests pass to FindObject, so
    // changing one here breaks those lookups.
    Drawing()
    {
        plat::testing::ensureApplication();
        box = std::make_unique<TcdDrawbox>();
        box->setFrameShape(QFrame::NoFrame);
        box->resize(900, 700);
        LinePoint = new TcdPoints(&owner);
        LinePoint->SetDrawForm(box.get(), 1);
        ConPoint = new TcdPoints(&owner);
        ConPoint->SetDrawForm(box.get(), 2);
        // A connection point is one unit square and hidden from the search, so a click on a box's
        // centre reaches the box and not the point.
        ConPoint->ModifyGenerator([](Generator& g) {
            g.width = g.height = 1;
            g.options |= goDontFind;
        });
        Label = new TcdText(&owner);
        Label->SetDrawForm(box.get(), 3);
        Boxes = new TcdLines(&owner);
        Boxes->SetDrawForm(box.get(), 10);
        // A box made by Boxes brings a ConPoint object along, which takes the next number: box n
        // has point n + 1. The FindObject(2, n + 1) lookups below rely on this.
        Boxes->SetSlaveObject(ConPoint);
        Links = new TLineDepends(&owner);
        Links->SetDrawForm(box.get(), 11);
        Links->SetMasterObject(LinePoint);
    }
    TLayerModule& lm() { return *box->LayerModule(); }
    // Lists the object numbers from the back of the drawing to the front, so a test can compare
    // the whole stacking at once.
    std::vector<std::uint16_t> order()
    {
        std::vector<std::uint16_t> n;
        lm().AllObjects([&](TcdObject* o) { n.push_back(o->Number()); });
        return n;
    }
    QObject owner;
    std::unique_ptr<TcdDrawbox> box;
    TcdPoints* LinePoint;
    TcdPoints* ConPoint;
    TcdText* Label;
    TcdLines* Boxes;
    TLineDepends* Links;
};

// sendEvent returns once the widget has handled the event, so no event loop has to run between
// steps. button is the one that changed, buttons are those held afterwards: a move has NoButton
// and Left, a release Left and NoButton.
void mouse(QWidget* w, QEvent::Type type, QPoint pos, Qt::MouseButton button, Qt::MouseButtons buttons)
{
    QMouseEvent e(type, QPointF(pos), w->mapToGlobal(QPointF(pos)), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

// The events go to the viewport, the child of a scroll area that receives the mouse. The halfway
// point gives the tool a move on the way as well as one at the end.
void drag(TcdDrawbox& box, QPoint from, QPoint to)
{
    QWidget* vp = box.viewport();
    mouse(vp, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    mouse(vp, QEvent::MouseMove, (from + to) / 2, Qt::NoButton, Qt::LeftButton);
    mouse(vp, QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
    mouse(vp, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
}

// The box is shown and its events are processed before the grab, so that pending layout work is
// done.
QImage grabBox(TcdDrawbox& box)
{
    box.show();
    plat::testing::processEvents(20);
    return box.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// Takes x and y in drawing units. The mask drops the alpha byte, so results compare with plain
// 0xRRGGBB values.
QRgb pixelAt(const QImage& img, TcdDrawbox& box, int x, int y)
{
    QPoint s = box.LogToScreen({x, y});
    return img.pixel(s) & 0xFFFFFF;
}

} // namespace

// Follows the numbers as they are handed out: box n, its connection point n + 1, label n + 2. The
// box spans 100 to 200, so its centre is 150 and the one-unit point covers 150 to 151.
TEST(Drawing, NumbersSlavesLabelsAndFindObject)
{
    Drawing d;
    TcdObject* b = d.Boxes->SetNewObj({100, 100}, {200, 200});
    TcdObject* label = d.Label->SetNewText({120, 202}, "Router");
    ASSERT_TRUE(b && label);
    const int n = b->Number();
    TcdObject* point = d.lm().FindObject(2, n + 1);
    ASSERT_NE(point, nullptr);
    EXPECT_EQ(point->Master(), b);
    EXPECT_EQ(point->GetRect(), (DrawRect{150, 150, 151, 151})); // centred on its master
    EXPECT_EQ(label->Number(), n + 2);
    EXPECT_EQ(d.lm().FindObject(10, n), b);
    EXPECT_EQ(d.lm().FindObject(3, n + 2), label);
    // Keys compare on their low 16 bits; a wrong creator finds nothing.
    EXPECT_EQ(d.lm().FindObject(10 + 65536, n + 65536), b);
    EXPECT_EQ(d.lm().FindObject(3, n), nullptr);
    // The first call of a box creator takes a corner; the second makes the box.
    EXPECT_EQ(d.Boxes->SetNewObj(QPoint(0, 0)), nullptr);
    // This box runs from the corner held since the first call. That call made no object and used
    // no number, so the box gets n + 3.
    TcdObject* second = d.Boxes->SetNewObj(QPoint(50, 40));
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->GetRect(), (DrawRect{0, 0, 50, 40}));
    EXPECT_EQ(second->Number(), n + 3);
}

TEST(Drawing, MarkListKeepsMarkingOrder)
{
    Drawing d;
    TcdObject* a = d.Boxes->SetNewObj({0, 0}, {10, 10});
    TcdObject* b = d.Boxes->SetNewObj({20, 0}, {30, 10});
    TcdObject* c = d.Boxes->SetNewObj({40, 0}, {50, 10});
    // The marking order differs from the order of making, so a list sorted by number or stacking
    // would fail here.
    d.lm().MarkObject(c);
    d.lm().MarkObject(a);
    d.lm().MarkObject(b);
    d.lm().MarkObject(a); // once only
    EXPECT_EQ(d.lm().GetMarkSave(), (std::vector<TcdObject*>{c, a, b}));
    d.lm().UnMarkObject(a);
    EXPECT_EQ(d.lm().GetMarkSave(), (std::vector<TcdObject*>{c, b}));
    d.lm().UnmarkAll();
    EXPECT_TRUE(d.lm().GetMarkSave().empty());
}

TEST(Drawing, LinksFollowTheirBoxesAndDeleteMoveAndPasteUndo)
{
    Drawing d;
    TcdObject* a = d.Boxes->SetNewObj({100, 100}, {200, 200});
    TcdObject* b = d.Boxes->SetNewObj({500, 100}, {600, 200});
    TcdObject* pa = d.lm().FindObject(2, a->Number() + 1);
    TcdObject* pb = d.lm().FindObject(2, b->Number() + 1);
    // The first call holds pa as the start and returns null; the second supplies the other end and
    // makes the link.
    TcdObject* link = d.Links->LinkNewObjTo(pa);
    EXPECT_EQ(link, nullptr);
    link = d.Links->LinkNewObjTo(pb);
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->GetMaster(), pa);
    EXPECT_EQ(link->GetMaster2(), pb);
    // A link's rectangle holds its two ends, here (150, 150) and (550, 150), so a level line has
    // height 0.
    EXPECT_EQ(link->GetRect(), (DrawRect{150, 150, 550, 150}));

    // A moved box takes its connection point and the link's end along.
    b->MoveBy(0, 300);
    EXPECT_EQ(pb->GetRect().Top, 450);
    EXPECT_EQ(link->GetRect(), (DrawRect{150, 150, 550, 450}));

    // Delete the first box: its point and the link go with it; undo brings all three back with
    // their numbers and places.
    const auto before = d.order();
    // a, pa and link are used again after the delete: deleted objects stay alive for Undo, which
    // puts back the same objects and not copies.
    d.lm().MarkObject(a);
    d.lm().DeleteObjects();
    EXPECT_EQ(d.lm().FindObject(10, a->Number()), nullptr);
    EXPECT_FALSE(d.lm().Contains(link));
    EXPECT_FALSE(d.lm().Contains(pa));
    EXPECT_TRUE(d.lm().Contains(b));
    ASSERT_TRUE(d.lm().Undo());
    EXPECT_EQ(d.order(), before);
    EXPECT_EQ(d.lm().FindObject(11, link->Number()), link);
    EXPECT_EQ(link->GetRect(), (DrawRect{150, 150, 550, 450}));

    // A move by the mark-and-move tool is undone to the old rectangles.
    TMarkMove mm(d.box.get());
    mm.Activate();
    d.box->show();
    int started = 0, ended = 0;
    mm.OnObjectStartMove = [&](QObject*, TcdObject*) { ++started; };
    mm.OnObjectEndMove = [&](QObject*, TcdObject*) { ++ended; };
    // 30 and 15 pixels are 80 and 40 units at 100 %.
    drag(*d.box, d.box->LogToScreen({120, 180}), d.box->LogToScreen({120, 180}) + QPoint(30, 15));
    EXPECT_EQ(started, 1);
    EXPECT_EQ(ended, 1);
    // 100 + 80 = 180 and 100 + 40 = 140. The link's first end sits on the box's centre and goes
    // from 150 to 230.
    EXPECT_EQ(a->GetRect(), (DrawRect{180, 140, 280, 240}));
    EXPECT_EQ(link->GetRect().Left, 230);
    ASSERT_TRUE(d.lm().Undo());
    EXPECT_EQ(a->GetRect(), (DrawRect{100, 100, 200, 200}));
    EXPECT_EQ(link->GetRect().Left, 150);

    // The box's own paste at the offset its event gives, undone.
    d.lm().UnmarkAll();
    // CopyMarked works on the marks, so b has to be the one marked object here.
    d.lm().MarkObject(b);
    d.box->CopyMarked();
    d.box->OnPaste = [](QObject*, QPoint& off) { off = QPoint(30, 40); };
    auto pasted = d.box->Paste();
    ASSERT_EQ(pasted.size(), 1u);
    EXPECT_EQ(pasted[0]->GetRect(), (DrawRect{530, 440, 630, 540}));
    EXPECT_GT(pasted[0]->Number(), link->Number());
    ASSERT_TRUE(d.lm().Undo());
    EXPECT_FALSE(d.lm().Contains(pasted[0]));
    EXPECT_EQ(d.order(), before);
    // The delete, the tool's move and the paste were one undo step apiece and are now used up.
    // SetNewObj and the direct MoveBy of b left no step behind.
    EXPECT_FALSE(d.lm().Undo());

    // Objects made between BeginPaste and EndPaste are one paste.
    d.lm().BeginPaste();
    TcdObject* c = d.Boxes->SetNewObj({0, 0}, {10, 10});
    d.lm().EndPaste();
    ASSERT_TRUE(d.lm().Undo());
    EXPECT_FALSE(d.lm().Contains(c));
    EXPECT_EQ(d.lm().FindObject(2, c->Number() + 1), nullptr);
}

TEST(Drawing, StackingCommandsAndRemove)
{
    Drawing d;
    TcdObject* a = d.Boxes->SetNewObj({0, 0}, {10, 10});
    TcdObject* b = d.Boxes->SetNewObj({0, 0}, {10, 10});
    TcdPoints background(&d.owner);
    background.SetDrawForm(d.box.get());
    background.SetLayer(1);
    TcdObject* bg = background.SetNewObj(QPoint(0, 0));
    const std::uint16_t A = a->Number(), PA = A + 1, B = b->Number(), PB = B + 1, BG = bg->Number();
    // Layer 1 lies beneath layer 0.
    EXPECT_EQ(d.order(), (std::vector<std::uint16_t>{BG, A, PA, B, PB}));
    // Both commands move one object within its layer: b goes beneath A yet stays above BG, and its
    // connection point PB keeps its place relative to the others.
    d.lm().SendToBack(b);
    EXPECT_EQ(d.order(), (std::vector<std::uint16_t>{BG, B, A, PA, PB}));
    d.lm().BringToFront(b);
    EXPECT_EQ(d.order(), (std::vector<std::uint16_t>{BG, A, PA, PB, B}));
    EXPECT_LT(bg->zValue(), a->zValue());
    EXPECT_LT(a->zValue(), b->zValue());
    // A point creator's new size resizes its objects (the background picture).
    background.ModifyGenerator([](Generator& g) {
        g.width = 2400;
        g.height = 1800;
    });
    EXPECT_EQ(bg->GetRect(), (DrawRect{0, 0, 2400, 1800}));
    // Remove takes out a alone and its point PA stays, whereas DeleteObjects takes the point
    // along.
    d.lm().Remove(a);
    d.lm().Remove(a); // no longer in a layer: nothing
    EXPECT_EQ(d.order(), (std::vector<std::uint16_t>{BG, PA, PB, B}));
}

TEST(Drawing, MarkMoveFindsLinesWithinEightUnits)
{
    Drawing d;
    TcdObject* p1 = d.Links->NewEndPoint({100, 500});
    TcdObject* p2 = d.Links->NewEndPoint({900, 500});
    TcdObject* line = d.Links->LinkNewObj(p1, p2);
    TMarkMove mm(d.box.get());
    // The line lies at y = 500, so 508 and 492 are exactly 8 units off and still hit, while 509
    // and 491 miss. x = 500 keeps both end points far away.
    EXPECT_EQ(mm.ObjectAt({500, 508}), line);
    EXPECT_EQ(mm.ObjectAt({500, 492}), line);
    EXPECT_EQ(mm.ObjectAt({500, 509}), nullptr);
    EXPECT_EQ(mm.ObjectAt({500, 491}), nullptr);
    // Not findable: the connection points.
    TcdObject* b = d.Boxes->SetNewObj({0, 0}, {100, 100});
    // The box's point sits at (50, 50), just 2.5 units away on both axes, and the search still
    // returns the box.
    EXPECT_EQ(mm.ObjectAt({47.5, 47.5}), b);
}

TEST(Drawing, EveryLookIsDrawnAsSet)
{
    Drawing d;
    d.box->SetScale(1.0);
    const int Red = 0xFF0000, Blue = 0x0000FF, White = 0xFFFFFF;
    // The look belongs to the creator and is shared by its objects, so each shape needs a creator
    // of its own. At scale 1.0 a unit is 3/8 pixel, which makes a shape 150 by 90 pixels.
    auto shape = [&](int x, int y, std::uint8_t type, std::uint8_t brush, int penWidth = 1,
                     std::uint8_t pen = psSolid) {
        auto* c = new TcdLines(&d.owner);
        c->SetDrawForm(d.box.get());
        c->ModifyGenerator([&](Generator& g) {
            g.shapeType = type;
            g.brushStyle = brush;
            g.brushColor = 0xFF0000; // blue as 0x00BBGGRR
            g.penColor = 0x0000FF;   // red
            g.penWidth = penWidth;
            g.penStyle = pen;
        });
        return c->SetNewObj({x, y}, {x + 400, y + 240});
    };
    shape(0, 0, stRectangle, bsSolid);
    shape(500, 0, stEllipse, bsSolid);
    shape(1000, 0, stCircle, bsSolid);
    shape(1500, 0, stRoundRect, bsSolid);
    shape(0, 400, stRectangle, bsClear, 24);
    shape(500, 400, stRectangle, bsHorizontal);
    shape(1000, 400, stRectangle, bsVertical);
    auto* dashed = new TLineDepends(&d.owner);
    dashed->SetDrawForm(d.box.get());
    dashed->SetMasterObject(d.LinePoint);
    dashed->ModifyGenerator([](Generator& g) {
        g.penStyle = psDash;
        g.penWidth = 16;
        g.penColor = 0x0000FF;
    });
    dashed->LinkNewObj(d.Links->NewEndPoint({0, 900}), d.Links->NewEndPoint({1800, 900}));
    auto* solid = new TLineDepends(&d.owner);
    solid->SetDrawForm(d.box.get());
    solid->SetMasterObject(d.LinePoint);
    solid->ModifyGenerator([](Generator& g) {
        g.penWidth = 16;
        g.penColor = 0x0000FF;
    });
    solid->LinkNewObj(d.Links->NewEndPoint({0, 1000}), d.Links->NewEndPoint({1800, 1000}));
    // The end points would paint over the lines, so they get neither pen nor brush. The change
    // also reaches points already made.
    d.LinePoint->ModifyGenerator([](Generator& g) {
        g.options |= goDontFind;
        g.brushStyle = bsClear;
        g.penStyle = psClear;
    });

    QImage img = grabBox(*d.box);
    // Brush and shape types.
    EXPECT_EQ(pixelAt(img, *d.box, 200, 120), Blue);
    EXPECT_EQ(pixelAt(img, *d.box, 10, 10), Blue); // a rectangle fills its corner
    EXPECT_EQ(pixelAt(img, *d.box, 700, 120), Blue);
    EXPECT_EQ(pixelAt(img, *d.box, 512, 12), White);   // an ellipse leaves it
    // A circle 240 units across, centred in the shape, covers 1080 to 1320 and leaves x = 1020
    // white.
    EXPECT_EQ(pixelAt(img, *d.box, 1020, 120), White); // a circle keeps to the short side
    EXPECT_EQ(pixelAt(img, *d.box, 1200, 120), Blue);
    EXPECT_EQ(pixelAt(img, *d.box, 1506, 6), White); // rounded corners
    EXPECT_EQ(pixelAt(img, *d.box, 1510, 120), Blue);
    // A clear brush shows the pen only: red border 24 units wide, white inside.
    EXPECT_EQ(pixelAt(img, *d.box, 200, 400), Red);
    EXPECT_EQ(pixelAt(img, *d.box, 200, 520), White);
    // Hatches: horizontal lines give one colour along a row, both along a column.
    auto colours = [&](QPoint from, QPoint step, int n) {
        std::set<QRgb> seen;
        for (int i = 0; i < n; ++i)
            seen.insert(pixelAt(img, *d.box, from.x() + i * step.x(), from.y() + i * step.y()));
        return seen;
    };
    EXPECT_EQ(colours({620, 500}, {0, 1}, 40), (std::set<QRgb>{QRgb(Blue), QRgb(White)}));
    EXPECT_EQ(colours({1120, 500}, {1, 0}, 40), (std::set<QRgb>{QRgb(Blue), QRgb(White)}));
    // Pen styles: a dashed line breaks, a solid one does not.
    EXPECT_EQ(colours({100, 900}, {3, 0}, 400), (std::set<QRgb>{QRgb(Red), QRgb(White)}));
    // 400 samples 3 units apart run from x = 100 to 1297, clear of the ends at 0 and 1800.
    EXPECT_EQ(colours({100, 1000}, {3, 0}, 400), (std::set<QRgb>{QRgb(Red)}));

    // Fonts: colour, height and name.
    auto* text = new TcdText(&d.owner);
    text->SetDrawForm(d.box.get());
    text->ModifyGenerator([](Generator& g) {
        g.fontName = "DejaVu Sans";
        g.fontHeight = 120;
        g.fontColor = 0x00FF00;
    });
    TcdObject* t = text->SetNewText({0, 1200}, "WWWW");
    img = grabBox(*d.box);
    DrawRect r = t->GetRect();
    // Pure green reads the same in both byte orders. Letter edges may be blended, so the set is
    // asked for this one colour and not compared whole.
    EXPECT_EQ(colours({r.Left, r.Top + r.Height() / 2}, {1, 0}, r.Width()).count(0x00FF00), 1u);
    const int height120 = r.Height(), width = r.Width();
    text->ModifyGenerator([](Generator& g) { g.fontHeight = 60; });
    text->ObjectShape(t);
    EXPECT_LT(t->GetRect().Height(), height120);
    // The height goes back to 120 so that the font name is the one difference. Both fonts need to
    // be installed: if both names fell back to one font, the widths would be equal.
    text->ModifyGenerator([](Generator& g) {
        g.fontHeight = 120;
        g.fontName = "DejaVu Sans Mono";
    });
    text->ObjectShape(t);
    EXPECT_NE(t->GetRect().Width(), width);
}

TEST(Drawing, StoredDrawingReopensExactly)
{
    Drawing d;
    d.box->SetColor(0x00E0E0);
    d.box->SetGridVisible(true);
    TcdObject* a = d.Boxes->SetNewObj({100, 100}, {200, 200});
    auto* own = new TcdLines(&d.owner);
    // Numbers 20, 21, 22 and 30 are unknown to the second window, so LoadFromBytes has to make
    // these creators itself.
    own->SetDrawForm(d.box.get(), 20);
    own->SetSlaveObject(d.ConPoint);
    own->ModifyGenerator([](Generator& g) {
        g.shapeType = stRoundRect;
        g.brushStyle = bsDiagCross;
        g.brushColor = 0x123456;
        g.picture = {PictureKind::Icon, 7};
        g.options = goStretchPicture | goShadow;
    });
    TcdObject* b = own->SetNewObj({400, 100}, {520, 180});
    auto* link = new TLineDepends(&d.owner);
    link->SetDrawForm(d.box.get(), 21);
    link->SetMasterObject(d.LinePoint);
    link->ModifyGenerator([](Generator& g) {
        g.penStyle = psDashDot;
        g.penWidth = 7;
        g.penColor = 0x0000FF;
    });
    link->LinkNewObj(d.lm().FindObject(2, a->Number() + 1), d.lm().FindObject(2, b->Number() + 1));
    link->LinkNewObj(d.Links->NewEndPoint({700, 700}), d.lm().FindObject(2, b->Number() + 1));
    auto* text = new TcdText(&d.owner);
    text->SetDrawForm(d.box.get(), 22);
    text->ModifyGenerator([](Generator& g) {
        g.fontName = "DejaVu Serif";
        g.fontHeight = 50;
        g.alignment = taCenter;
    });
    TcdObject* hidden = text->SetNewText({30, 600}, "Free text");
    hidden->HideObject();
    d.Label->SetNewText({120, 202}, "Label");
    TcdPoints background(&d.owner);
    background.SetDrawForm(d.box.get(), 30);
    background.SetLayer(1);
    background.ModifyGenerator([](Generator& g) {
        g.picture = {PictureKind::Background, 0};
        g.width = 2000;
    });
    background.SetNewObj(QPoint(0, 0));
    a->SetPicture({PictureKind::UserObject, 3});
    // Puts b beneath older objects, so the stored stacking differs from the number order.
    d.lm().SendToBack(b);
    // Deleted objects keep their numbers from being given again.
    d.lm().MarkObject(d.Boxes->SetNewObj({0, 0}, {5, 5}));
    d.lm().DeleteObjects();

    const auto bytes = d.box->SaveToBytes();

    // A window that has only its design creators: the stored run-time creators come back with
    // their numbers, and saving again gives the same bytes.
    Drawing e;
    int predefined = 0;
    e.box->OnPredefineObjects = [&](QObject*) { ++predefined; };
    e.box->LoadFromBytes(bytes);
    EXPECT_EQ(e.box->SaveToBytes(), bytes);
    EXPECT_EQ(e.box->Snapshot(), d.box->Snapshot());
    ASSERT_NE(e.box->FindCreator(21), nullptr);
    EXPECT_EQ(e.box->FindCreator(21)->Class(), CreatorClass::LineDepends);
    EXPECT_EQ(e.box->FindCreator(20)->GetGenerator(), own->GetGenerator());
    // The first link was made right after b and its point, so it has b's number + 2.
    TcdObject* la = e.lm().FindObject(21, b->Number() + 2);
    ASSERT_NE(la, nullptr);
    EXPECT_EQ(la->GetMaster(), e.lm().FindObject(2, a->Number() + 1));
    EXPECT_FALSE(e.lm().FindObject(22, hidden->Number())->Visible());
    EXPECT_EQ(e.lm().FindObject(3, hidden->Number() + 1)->GetText(), "Label");
    // Links made after the load still follow: moving the box moves the end.
    e.lm().FindObject(20, b->Number())->MoveBy(10, 0);
    EXPECT_EQ(la->GetRect().Right, d.lm().FindObject(21, la->Number())->GetRect().Right + 10);

    // The predefine event fires once, at the first paint after the load.
    EXPECT_EQ(predefined, 0);
    // Loading does not fire the event. This grab paints the box and fires it, and the forced
    // second paint must not fire it again.
    grabBox(*e.box);
    e.box->viewport()->update();
    plat::testing::processEvents(30);
    EXPECT_EQ(predefined, 1);

    // New objects continue the numbering past the deleted one.
    TcdObject* next = e.Boxes->SetNewObj({0, 0}, {5, 5});
    // nextNumber lies past the box deleted before saving, so the drawing has to store the counter
    // itself and not derive it from the highest number in use.
    EXPECT_EQ(next->Number(), d.box->Snapshot().nextNumber);
}

TEST(Drawing, DamagedDrawingsAreRefusedWhole)
{
    Drawing d;
    d.Boxes->SetNewObj({0, 0}, {10, 10});
    const auto good = d.box->SaveToBytes();
    // Overwrites bytes in a copy and keeps the length, so at + with.size() must stay within good.
    auto patched = [&](std::size_t at, std::vector<std::uint8_t> with) {
        auto b = good;
        std::copy(with.begin(), with.end(), b.begin() + static_cast<std::ptrdiff_t>(at));
        return b;
    };
    auto truncated = good;
    truncated.pop_back();
    auto longer = good;
    longer.push_back(0);
    // The offset comes to 47. It starts with the four-byte format mark and the two-byte version
    // that the cases below change, and it must follow any change to the fields stored before the
    // creator count.
    const std::size_t creatorCountAt = 4 + 2 + 4 * 4 + 1 + 4 * 5 + 4;
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
    };
    // Four 0xFF bytes make the count -1. The last two cases check that the data must end exactly
    // where the drawing does.
    const Case cases[] = {
        {"empty", {}},
        {"another format", patched(0, {'X'})},
        {"unknown version", patched(4, {2, 0})},
        {"negative creator count", patched(creatorCountAt, {0xFF, 0xFF, 0xFF, 0xFF})},
        {"one byte short", truncated},
        {"a byte too many", longer},
    };
    Drawing e;
    TcdObject* keep = e.Boxes->SetNewObj({5, 5}, {50, 50});
    const auto before = e.box->SaveToBytes();
    for (const Case& c : cases) {
        // The drawing must save to the same bytes after each refusal, so a failed load may leave
        // no partial change behind.
        EXPECT_THROW(e.box->LoadFromBytes(c.bytes), FormatError) << c.what;
        EXPECT_EQ(e.box->SaveToBytes(), before) << c.what;
    }
    // Checks the object itself: a drawing rebuilt with equal contents would pass the byte
    // comparison too.
    EXPECT_TRUE(e.lm().Contains(keep));
    // A stored creator whose number the window uses for another kind is refused too.
    auto* clash = new TcdText(&e.owner);
    clash->SetDrawForm(e.box.get(), 30);
    auto* boxes = new TcdLines(&d.owner);
    boxes->SetDrawForm(d.box.get(), 30);
    // Number 30 is a text creator in e and a line creator in the stored drawing. The clash shows
    // when the stored creators are matched with those of the window.
    EXPECT_THROW(e.box->LoadFromBytes(d.box->SaveToBytes()), FormatError);
    EXPECT_TRUE(e.lm().Contains(keep));
}

TEST(Drawing, DraggedObjectsLandOnWholeUnitsAtEveryScale)
{
    // A pixel is 8 / (3 * scale) units, about 2.13 at 1.25 and 3.56 at 0.75, so a drag in pixels
    // gives fractions of a unit that have to be rounded.
    for (double scale : {1.25, 0.75}) {
        Drawing d;
        d.box->SetScale(scale);
        TcdObject* a = d.Boxes->SetNewObj({100, 100}, {200, 200});
        TMarkMove mm(d.box.get());
        mm.Activate();
        d.box->show();
        const QPoint from = d.box->LogToScreen({150, 150});
        const QPoint to = from + QPoint(37, 23);
        drag(*d.box, from, to);
        const QPointF exact = d.box->viewportTransform().inverted().map(QPointF(to)) -
                              d.box->viewportTransform().inverted().map(QPointF(from));
        const DrawRect moved = a->GetRect();
        // At 1.25 the 37 pixels are 78.93 units and Left becomes 179; at 0.75 they are 131.56 and
        // it becomes 232.
        EXPECT_EQ(moved.Left, 100 + std::lround(exact.x())) << scale;
        EXPECT_EQ(moved.Top, 100 + std::lround(exact.y())) << scale;
        EXPECT_EQ(moved.Width(), 100);
        Drawing e;
        // The second box has the other scale: the rectangles are in drawing units, so the scale of
        // the view must not alter them.
        e.box->SetScale(scale == 1.25 ? 0.75 : 1.25);
        e.box->LoadFromBytes(d.box->SaveToBytes());
        EXPECT_EQ(e.lm().FindObject(10, a->Number())->GetRect(), moved) << scale;
        EXPECT_EQ(e.lm().FindObject(2, a->Number() + 1)->GetRect(), d.lm().FindObject(2, a->Number() + 1)->GetRect());
    }
}

TEST(Drawing, ScaleAndLogToScreenAgree)
{
    Drawing d;
    for (double scale : {0.5, 1.25, 3.0}) {
        d.box->SetScale(scale);
        EXPECT_DOUBLE_EQ(d.box->GetScale(), scale);
        const QPoint s = d.box->LogToScreen({800, 1600});
        // At 1.25 the point (800, 1600) gives (375, 750). All three scales give whole pixels here,
        // so the way back can be exact.
        EXPECT_EQ(s, QPoint(std::lround(800 * scale * 3 / 8), std::lround(1600 * scale * 3 / 8))) << scale;
        EXPECT_EQ(d.box->ScreenToLog(s), QPoint(800, 1600)) << scale;
    }
    // Scales outside 0.5 to 3.0 are set to the nearer limit and not refused.
    d.box->SetScale(3.5);
    EXPECT_DOUBLE_EQ(d.box->GetScale(), 3.0);
    d.box->SetScale(0.2);
    EXPECT_DOUBLE_EQ(d.box->GetScale(), 0.5);
}

TEST(Drawing, NumbersRunOutSafely)
{
    Drawing d;
    TcdObject* first = nullptr;
    // A LinePoint object has no slave and takes a single number, so the loop uses up 1 to 65535,
    // and 0 is not given out.
    for (int i = 0; i < 65535; ++i) {
        TcdObject* o = d.LinePoint->SetNewObj(QPoint(i % 1000, i / 1000));
        if (i == 0)
            first = o;
    }
    EXPECT_EQ(d.lm().ObjectCount(), 65535);
    EXPECT_THROW(d.LinePoint->SetNewObj(QPoint(0, 0)), DrawError);
    EXPECT_THROW(d.Boxes->SetNewObj({0, 0}, {1, 1}), DrawError);
    // A refused creation must leave no object behind, also for a box, which brings a point along.
    EXPECT_EQ(d.lm().ObjectCount(), 65535);
    // Past 65535 the lowest free number is taken; a deleted object that undo may bring back
    // keeps its number.
    d.lm().MarkObject(d.lm().FindObject(1, 10));
    d.lm().DeleteObjects();
    // Remove frees number 1 at once, while the deleted object 10 still holds its number. So one
    // number is free: the next object gets 1 and the one after it is refused.
    d.lm().Remove(first);
    TcdObject* again = d.LinePoint->SetNewObj(QPoint(0, 0));
    EXPECT_EQ(again->Number(), 1);
    EXPECT_THROW(d.LinePoint->SetNewObj(QPoint(0, 0)), DrawError);
}

TEST(Drawing, FreedCreatorTakesItsObjectsOutOfTheDrawing)
{
    Drawing d;
    auto* own = new TcdLines(&d.owner);
    own->SetDrawForm(d.box.get());
    TcdObject* a = own->SetNewObj({0, 0}, {10, 10});
    TcdObject* b = own->SetNewObj({20, 0}, {30, 10});
    d.lm().MarkObject(b);
    d.lm().DeleteObjects();
    delete own;
    EXPECT_FALSE(d.lm().Contains(a));
    // a outlives its creator and can still be read; its pointer to the creator is cleared and not
    // left dangling.
    EXPECT_EQ(a->Creator(), nullptr);
    // The undo step still exists and counts as done, though b does not come back.
    ASSERT_TRUE(d.lm().Undo());
    EXPECT_FALSE(d.lm().Contains(b)); // its creator is gone: it stays away
    // The stored drawing stays readable.
    Drawing e;
    EXPECT_NO_THROW(e.box->LoadFromBytes(d.box->SaveToBytes()));
}

TEST(Drawing, ToolsMakeObjectsWithTheMouse)
{
    Drawing d;
    d.box->show();
    TMarkMove mm(d.box.get());
    TMultiSelect multi(d.box.get());
    TcdObject* a = d.Boxes->SetNewObj({100, 100}, {200, 200});
    TcdObject* b = d.Boxes->SetNewObj({300, 100}, {400, 200});
    d.Boxes->SetNewObj({1000, 1000}, {1100, 1100});

    // The multi-select frame marks what lies wholly inside and gives the mouse back to the last
    // tool.
    mm.Activate();
    multi.Activate();
    drag(*d.box, d.box->LogToScreen({50, 50}), d.box->LogToScreen({450, 250}));
    // The connection points of a and b lie inside the frame too but are not marked. mm reports
    // what multi marked, so the two tools share one mark list.
    EXPECT_EQ(mm.GetMarkSave(), (std::vector<TcdObject*>{a, b}));
    EXPECT_EQ(d.box->ActiveTool(), &mm);

    // A box tool draws between the press and the release.
    std::vector<TcdObject*> made;
    d.Boxes->OnObjectSetData = [&](QObject*, TcdObject* o) { made.push_back(o); };
    d.Boxes->Activate();
    drag(*d.box, d.box->LogToScreen({600, 600}), d.box->LogToScreen({800, 700}));
    ASSERT_EQ(made.size(), 1u);
    const DrawRect r = made[0]->GetRect();
    // A pixel is 8/3 units, so the mouse cannot hit every unit: 700 lies at pixel 262.5, and
    // rounding shifts the edge by 1.33 units. Hence the tolerance of 2.
    EXPECT_NEAR(r.Left, 600, 2);
    EXPECT_NEAR(r.Bottom, 700, 2);

    // The link tool asks about the objects under its ends: a refused box gets a free end point,
    // an accepted connection point becomes the end.
    std::vector<TcdObject*> asked;
    d.Links->OnObjectFound = [&](QObject*, TcdObject* o, bool& accept) {
        asked.push_back(o);
        accept = o->Creator() != d.Boxes;
    };
    TcdObject* line = nullptr;
    d.Links->OnObjectSetData = [&](QObject*, TcdObject* o) { line = o; };
    // The link tool can reach the connection points once they are findable, and 20 units give the
    // mouse something to hit.
    d.ConPoint->ModifyGenerator([](Generator& g) {
        g.options &= ~goDontFind;
        g.width = g.height = 20;
    });
    d.Links->Activate();
    const QPoint point = d.lm().FindObject(2, b->Number() + 1)->RefPoint();
    drag(*d.box, d.box->LogToScreen({120, 120}), d.box->LogToScreen(point));
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(asked.front(), a);
    // The press lies in a, which the handler refuses, so the tool makes a free end there through
    // its master object LinePoint.
    EXPECT_EQ(line->GetMaster()->Creator(), d.LinePoint);
    EXPECT_EQ(line->GetMaster2(), d.lm().FindObject(2, b->Number() + 1));
    b->MoveBy(0, 100);
    // The end at b is the lower one, at 250 after the move against 120 for the free end, so it is
    // the line's Bottom.
    EXPECT_EQ(line->GetRect().Bottom, line->GetMaster2()->RefPoint().y());
}

TEST(Drawing, EveryPenAndBrushStyleDrawsItsOwnPattern)
{
    Drawing d;
    std::vector<TcdObject*> brushes, pens;
    // The loops run over the style values from 0, so brushes[s] and pens[s] hold the object with
    // style s. This needs bsDiagCross and psClear to be the last values of their kinds.
    for (int b = 0; b <= bsDiagCross; ++b) {
        auto* c = new TcdLines(&d.owner);
        c->SetDrawForm(d.box.get());
        c->ModifyGenerator([&](Generator& g) {
            g.brushStyle = static_cast<std::uint8_t>(b);
            g.brushColor = 0x000000;
            g.penStyle = psClear;
        });
        brushes.push_back(c->SetNewObj({200 * b, 0}, {200 * b + 160, 160}));
    }
    for (int p = 0; p <= psClear; ++p) {
        auto* c = new TLineDepends(&d.owner);
        c->SetDrawForm(d.box.get());
        c->ModifyGenerator([&](Generator& g) {
            g.penStyle = static_cast<std::uint8_t>(p);
            g.penWidth = 8;
        });
        pens.push_back(
            c->LinkNewObj(d.Links->NewEndPoint({0, 300 + 100 * p}), d.Links->NewEndPoint({1600, 300 + 100 * p})));
    }
    auto* wide = new TLineDepends(&d.owner);
    wide->SetDrawForm(d.box.get());
    // 40 units are 15 pixels and the 8 units of the other pens are 3, which gives the ratio of 5
    // checked below.
    wide->ModifyGenerator([](Generator& g) { g.penWidth = 40; });
    TcdObject* wideLine = wide->LinkNewObj(d.Links->NewEndPoint({0, 1000}), d.Links->NewEndPoint({1600, 1000}));
    d.LinePoint->ModifyGenerator([](Generator& g) {
        g.penStyle = psClear;
        g.brushStyle = bsClear;
    });

    QImage img = grabBox(*d.box);
    // Cuts out the picture of one object. For a box, pad trims all four sides: 0 to 160 with pad
    // 20 gives 20 to 140. For a level line Top equals Bottom, so pad trims just the ends and the
    // strip reaches 30 units up and down, enough for the 40-unit line.
    auto area = [&](TcdObject* o, int pad) {
        DrawRect r = o->GetRect();
        QPoint a = d.box->LogToScreen({r.Left + pad, std::min(r.Top, r.Bottom) - (r.Top == r.Bottom ? 30 : -pad)});
        QPoint b = d.box->LogToScreen({r.Right - pad, std::max(r.Top, r.Bottom) + (r.Top == r.Bottom ? 30 : -pad)});
        return img.copy(QRect(a, b));
    };
    auto dark = [](const QImage& part) {
        int n = 0;
        for (int y = 0; y < part.height(); ++y)
            for (int x = 0; x < part.width(); ++x)
                n += qGray(part.pixel(x, y)) < 128;
        return n;
    };
    // Each brush style and each pen style gives a picture none of the others gives.
    std::set<QByteArray> seen;
    auto bytes = [](const QImage& i) {
        return QByteArray(reinterpret_cast<const char*>(i.constBits()), i.sizeInBytes());
    };
    // insert().second is false when an earlier style gave the same pixels.
    for (TcdObject* o : brushes)
        EXPECT_TRUE(seen.insert(bytes(area(o, 20))).second) << o->Creator()->GetGenerator().brushStyle;
    EXPECT_EQ(dark(area(brushes[bsClear], 20)), 0);
    const int solidBrush = dark(area(brushes[bsSolid], 20));
    EXPECT_EQ(solidBrush, area(brushes[bsSolid], 20).width() * area(brushes[bsSolid], 20).height());
    seen.clear();
    for (TcdObject* o : pens)
        EXPECT_TRUE(seen.insert(bytes(area(o, 100))).second) << o->Creator()->GetGenerator().penStyle;
    EXPECT_EQ(dark(area(pens[psClear], 100)), 0);
    // Width in drawing units: 40 units draw five times the rows of 8.
    EXPECT_NEAR(double(dark(area(wideLine, 100))) / dark(area(pens[psSolid], 100)), 5.0, 1.0);

    // A font given by point size when no height is set.
    auto* text = new TcdText(&d.owner);
    text->SetDrawForm(d.box.get());
    text->ModifyGenerator([](Generator& g) {
        g.fontHeight = 0;
        g.fontSize = 18;
    });
    TcdObject* t = text->SetNewText({0, 1200}, "Size");
    const int small = t->GetRect().Height();
    text->ModifyGenerator([](Generator& g) { g.fontSize = 36; });
    // The rectangle is measured again at twice the point size; asking for more than 1.5 times the
    // height leaves room for rounding in the font's metrics.
    text->ObjectShape(t);
    EXPECT_GT(t->GetRect().Height(), small * 3 / 2);
}
