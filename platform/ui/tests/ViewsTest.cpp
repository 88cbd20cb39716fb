#include <plat/ImageList.h>
#include <plat/ListView.h>
#include <plat/TreeView.h>
#include <plat/testing/GuiTest.h>

#include <QDropEvent>
#include <QHeaderView>
#include <QListView>
#include <QMimeData>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QTreeView>
#include <QWindow>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using namespace plat;

class ViewsTest : public ::testing::Test {
protected:
    void SetUp() override { plat::testing::ensureApplication(); }
};

namespace {

// The texts a report view shows, row by row, read back from the view's model.
std::vector<std::vector<std::string>> shownRows(const ListView& lv)
{
    std::vector<std::vector<std::string>> rows;
    const QAbstractItemModel* m = lv.reportView()->model();
    for (int r = 0; r < m->rowCount(); ++r) {
        std::vector<std::string> row;
        for (int c = 0; c < m->columnCount(); ++c)
            row.push_back(m->index(r, c).data().toString().toStdString());
        rows.push_back(row);
    }
    return rows;
}

std::vector<std::string> preorder(const TreeView& tv)
{
    std::vector<std::string> out;
    for (int i = 0; i < tv.items().count(); ++i)
        out.push_back(tv.items().item(i)->text());
    return out;
}

// Pictures of one colour each, red, green and blue, at indexes 0, 1 and 2.
void addColorImages(ImageList& images)
{
    for (Qt::GlobalColor c : {Qt::red, Qt::green, Qt::blue}) {
        QPixmap p(16, 16);
        p.fill(c);
        images.add(p);
    }
}

// The colour a tree node's picture shows in the view (one of addColorImages's).
QColor shownColor(TreeNode* n)
{
    return n->qtItem()->icon(0).pixmap(16, 16).toImage().pixelColor(8, 8);
}

} // namespace

TEST_F(ViewsTest, ReportListShowsCaptionsAndSubItemsAndReportsSelectAndUnselect)
{
    ListView lv;
    lv.resize(400, 200);
    lv.setViewStyle(vsReport);
    lv.setRowSelect(true);
    lv.addColumn("Name", 120);
    lv.addColumn("Location", 100);
    lv.addColumn("Role", 0); // hidden
    lv.addColumn("Company", 80);
    int data1 = 1, data2 = 2;
    ListItem* a = lv.items().add();
    a->setCaption("switch-1");
    a->setSubItems({"Lab", "Core", "Corvane"});
    a->setData(&data1);
    ListItem* b = lv.items().add();
    b->setCaption("ap-7");
    b->addSubItem("Hall");
    b->setSubItem(2, "Skylane");
    b->setData(&data2);
    lv.show();

    EXPECT_EQ(shownRows(lv), (std::vector<std::vector<std::string>>{{"switch-1", "Lab", "Core", "Corvane"},
                                                                    {"ap-7", "Hall", "", "Skylane"}}));
    EXPECT_EQ(lv.reportView()->model()->headerData(1, Qt::Horizontal).toString().toStdString(), "Location");
    EXPECT_TRUE(lv.reportView()->header()->isSectionHidden(2));
    EXPECT_EQ(lv.columnWidth(2), 0);
    EXPECT_EQ(lv.columnWidth(0), 120);

    std::vector<std::pair<std::string, bool>> events;
    lv.OnSelectItem = [&](QObject* sender, ListItem* item, bool selected) {
        EXPECT_EQ(sender, &lv);
        events.emplace_back(item->caption(), selected);
    };
    // The user clicks the second row, then the first.
    QTreeView* view = lv.reportView();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(view->model()->index(1, 0)).center());
    EXPECT_EQ(lv.selected(), b);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(view->model()->index(0, 0)).center());
    EXPECT_EQ(events, (std::vector<std::pair<std::string, bool>>{{"ap-7", true}, {"ap-7", false}, {"switch-1", true}}));
    EXPECT_EQ(lv.selected(), a);
    EXPECT_EQ(static_cast<int*>(lv.selected()->data()), &data1);
    EXPECT_TRUE(a->selected());
    EXPECT_FALSE(b->selected());
    // OnClick sees the selection as the click left it: the line clicked, or none after a click on
    // the empty area below the lines.
    std::vector<ListItem*> clicked;
    lv.OnClick = [&](QObject*) { clicked.push_back(lv.selected()); };
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(view->model()->index(1, 0)).center());
    const QPoint empty(10, view->viewport()->height() - 3);
    ASSERT_FALSE(view->indexAt(empty).isValid());
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, empty);
    EXPECT_EQ(clicked, (std::vector<ListItem*>{b, nullptr}));
    EXPECT_EQ(lv.selected(), nullptr);
    lv.OnClick = nullptr;
    a->setSelected(true);

    // The focus mark alone moves without touching the selection.
    events.clear();
    b->setFocused();
    EXPECT_TRUE(b->focused());
    EXPECT_FALSE(b->selected());
    EXPECT_EQ(lv.itemFocused(), b);
    EXPECT_EQ(lv.selected(), a);
    EXPECT_TRUE(events.empty());

    // Deleting the selected item leaves a consistent list.
    events.clear();
    a->remove();
    EXPECT_EQ(lv.items().count(), 1);
    EXPECT_EQ(lv.items().item(0), b);
    EXPECT_EQ(b->index(), 0);
    EXPECT_EQ(lv.selected(), nullptr);
    for (const auto& e : events)
        EXPECT_EQ(e.first, "ap-7");
}

TEST_F(ViewsTest, ItemsAddedAtOnceFollowTheListInOneInsertion)
{
    ListView lv;
    lv.setViewStyle(vsReport);
    lv.addColumn("OID", 100);
    lv.addColumn("Value", 100);
    ListItem* first = lv.items().add();
    first->setCaption("1.3.6.1");
    first->addSubItem("one");
    lv.setSelected(first);
    std::vector<std::pair<int, int>> inserted;
    QObject::connect(lv.reportView()->model(), &QAbstractItemModel::rowsInserted,
                     [&](const QModelIndex&, int from, int to) { inserted.emplace_back(from, to); });

    lv.items().addItems({});
    EXPECT_TRUE(inserted.empty());
    lv.items().addItems({{"1.3.6.2", {"two"}}, {"1.3.6.3", {}}, {"1.3.6.4", {"four", "more"}}});
    EXPECT_EQ(inserted, (std::vector<std::pair<int, int>>{{1, 3}}));
    EXPECT_EQ(shownRows(lv), (std::vector<std::vector<std::string>>{
                                 {"1.3.6.1", "one"}, {"1.3.6.2", "two"}, {"1.3.6.3", ""}, {"1.3.6.4", "four"}}));
    ASSERT_EQ(lv.items().count(), 4);
    EXPECT_EQ(lv.items().item(3)->index(), 3);
    EXPECT_EQ(lv.items().item(3)->subItem(1), "more");
    EXPECT_EQ(lv.selected(), first);
    // An item added at once changes like any other.
    lv.items().item(2)->setSubItem(0, "three");
    EXPECT_EQ(shownRows(lv)[2], (std::vector<std::string>{"1.3.6.3", "three"}));

    // Put in at the top, with images and data, in one insertion; the selection stays on its item.
    int data = 0;
    inserted.clear();
    lv.items().insertItems(0, {{"1.3.6.0", {"zero"}, 2, &data}, {"1.3.6.0.1", {}}});
    EXPECT_EQ(inserted, (std::vector<std::pair<int, int>>{{0, 1}}));
    ASSERT_EQ(lv.items().count(), 6);
    EXPECT_EQ(lv.items().item(0)->imageIndex(), 2);
    EXPECT_EQ(lv.items().item(0)->data(), &data);
    EXPECT_EQ(lv.items().item(1)->imageIndex(), -1);
    EXPECT_EQ(shownRows(lv)[1], (std::vector<std::string>{"1.3.6.0.1", ""}));
    EXPECT_EQ(lv.selected(), first);
    EXPECT_EQ(first->index(), 2);

    // The tail taken out in one removal: the selection stays while its item does, and goes with it
    // (no neighbour is selected in its place).
    std::vector<std::pair<int, int>> removed;
    QObject::connect(lv.reportView()->model(), &QAbstractItemModel::rowsRemoved,
                     [&](const QModelIndex&, int from, int to) { removed.emplace_back(from, to); });
    lv.items().removeFrom(6);
    lv.items().removeFrom(4);
    EXPECT_EQ(removed, (std::vector<std::pair<int, int>>{{4, 5}}));
    EXPECT_EQ(lv.selected(), first);
    lv.items().removeFrom(2);
    EXPECT_EQ(removed.back(), std::make_pair(2, 3));
    EXPECT_EQ(lv.items().count(), 2);
    EXPECT_EQ(lv.selected(), nullptr);
}

namespace {

// Counts the paint events a widget gets.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(QWidget* w) { w->installEventFilter(this); }
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        paints += e->type() == QEvent::Paint;
        return false;
    }
};

// A report list of two columns, shown at 300 x 200.
void ShowReportList(ListView& lv)
{
    lv.setViewStyle(vsReport);
    lv.addColumn("Index", 60);
    lv.addColumn("Value", 100);
    lv.resize(300, 200);
    lv.show();
    ASSERT_TRUE(plat::testing::processEventsUntil([&] { return lv.windowHandle() && lv.windowHandle()->isExposed(); }))
        << "the list shown";
}

// Rows numbered `from` on, each with a value.
std::vector<NewListItem> rows(int from, int n)
{
    std::vector<NewListItem> out;
    for (int i = from; i < from + n; ++i)
        out.push_back({std::to_string(i), {"value " + std::to_string(i)}});
    return out;
}

} // namespace

TEST_F(ViewsTest, HeldPaintsDrawThePageOnlyWhenItChanged)
{
    ListView lv;
    ASSERT_NO_FATAL_FAILURE(ShowReportList(lv));
    QWidget* page = lv.reportView()->viewport();
    QScrollBar* bar = lv.reportView()->verticalScrollBar();
    PaintCounter counter(page);
    auto paintsOfTick = [&] {
        QCoreApplication::processEvents();
        counter.paints = 0;
        lv.paintHeld();
        QCoreApplication::processEvents();
        return counter.paints;
    };

    // The owner is told once that the held page needs drawing, until it is drawn.
    int changes = 0;
    lv.OnHeldPageChange = [&](QObject*) { ++changes; };
    lv.setPaintsHeld(true);
    EXPECT_GT(paintsOfTick(), 0) << "the page is drawn once held";
    EXPECT_EQ(paintsOfTick(), 0) << "nothing changed";
    // The first rows land on the page, and so do the ones that fill it.
    lv.items().addItems(rows(0, 3));
    EXPECT_GT(paintsOfTick(), 0);
    lv.items().addItems(rows(3, 100));
    EXPECT_GT(paintsOfTick(), 0);
    paintsOfTick(); // the scroll bar that came narrowed the page
    EXPECT_EQ(paintsOfTick(), 0);
    // Rows below a full page move the scroll bar alone.
    const int range = bar->maximum();
    changes = 0;
    lv.items().addItems(rows(103, 100));
    EXPECT_EQ(paintsOfTick(), 0);
    EXPECT_EQ(changes, 0);
    EXPECT_GT(bar->maximum(), range);
    EXPECT_EQ(lv.items().count(), 203);
    // What the user does on the page is drawn at the next tick.
    bar->setValue(bar->maximum());
    lv.items().item(201)->setSubItem(0, "changed too");
    EXPECT_EQ(changes, 1);
    EXPECT_GT(paintsOfTick(), 0);
    lv.items().item(200)->setSubItem(0, "changed");
    EXPECT_EQ(changes, 2);
    EXPECT_GT(paintsOfTick(), 0);
    lv.setSelected(lv.items().item(201));
    EXPECT_GT(paintsOfTick(), 0);
    EXPECT_EQ(paintsOfTick(), 0);
    // Released, the list draws as it changes.
    lv.setPaintsHeld(false);
    counter.paints = 0;
    QCoreApplication::processEvents();
    EXPECT_GT(counter.paints, 0);
    counter.paints = 0;
    changes = 0;
    lv.items().item(202)->setSubItem(0, "again");
    QCoreApplication::processEvents();
    EXPECT_GT(counter.paints, 0);
    EXPECT_EQ(changes, 0);
}

TEST_F(ViewsTest, ScrollBarIsDrawnAgainOnlyWhenWhatItShowsChanges)
{
    ListView lv;
    ASSERT_NO_FATAL_FAILURE(ShowReportList(lv));
    QScrollBar* bar = lv.reportView()->verticalScrollBar();
    PaintCounter counter(bar);
    // Lets the view lay its rows out and draw what it has to: the layout it has put off is made
    // now and the drawing it asked for is done (waiting a while alone leaves both to a loaded
    // machine's pace).
    auto settle = [&] {
        QTest::qWait(20);
        lv.reportView()->doItemsLayout();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    };
    auto paintsOf = [&](const std::function<void()>& change) {
        settle();
        counter.paints = 0;
        change();
        settle();
        return counter.paints;
    };
    // A change the bar must show: drawn again once the view has laid it out, which a loaded
    // machine may take longer than one settle to do.
    auto drawnAgainAfter = [&](const std::function<void()>& change) {
        settle();
        counter.paints = 0;
        change();
        return plat::testing::processEventsUntil([&] { return counter.paints > 0; });
    };
    // The bar as the window shows it.
    auto shown = [&] {
        return lv.screen()->grabWindow(lv.winId()).toImage().copy(QRect(bar->mapTo(&lv, QPoint(0, 0)), bar->size()));
    };

    lv.items().addItems(rows(0, 20));
    settle();
    ASSERT_TRUE(bar->isVisible());
    EXPECT_TRUE(drawnAgainAfter([&] { lv.items().addItems(rows(20, 10)); })) << "the slider got shorter";
    // Thousands of rows on: the slider has its least length and stays at the top.
    lv.items().addItems(rows(30, 3000));
    settle();
    const QImage before = shown();
    EXPECT_EQ(paintsOf([&] { lv.items().addItems(rows(3030, 500)); }), 0) << "nothing the bar shows changed";
    EXPECT_GT(bar->maximum(), 3000);
    // What the window shows is what the bar draws now.
    bar->repaint();
    EXPECT_EQ(shown(), before);
    // Moving the slider, and rows that move it off the end, draw it again.
    EXPECT_TRUE(drawnAgainAfter([&] { bar->setValue(bar->maximum()); }));
    EXPECT_TRUE(drawnAgainAfter([&] { lv.items().addItems(rows(3530, 1000)); }));
    EXPECT_LT(bar->value(), bar->maximum());
}

TEST_F(ViewsTest, MultiSelectWalksTheSelectedItemsInOrder)
{
    ListView lv;
    lv.setViewStyle(vsReport);
    lv.setMultiSelect(true);
    lv.addColumn("Name", 100);
    std::vector<ListItem*> items;
    for (const char* n : {"a", "b", "c", "d"}) {
        items.push_back(lv.items().add());
        items.back()->setCaption(n);
    }
    items[3]->setSelected(true);
    items[1]->setSelected(true);
    EXPECT_EQ(lv.selCount(), 2);
    EXPECT_EQ(lv.selected(), items[1]);
    EXPECT_EQ(lv.nextSelected(items[1]), items[3]);
    EXPECT_EQ(lv.nextSelected(items[3]), nullptr);
    items[1]->setSelected(false);
    EXPECT_EQ(lv.selected(), items[3]);

    // Keys reach the list in every style; a handler swallows a key by zeroing it.
    std::vector<int> keys;
    lv.OnKeyUp = [&](QObject*, int& key, Qt::KeyboardModifiers) { keys.push_back(key); };
    lv.OnKeyDown = [&](QObject*, int& key, Qt::KeyboardModifiers) {
        if (key == Qt::Key_Down)
            key = 0;
    };
    lv.show();
    ListItem* focused = lv.itemFocused();
    ASSERT_NE(focused, nullptr);
    QTest::keyClick(lv.view(), Qt::Key_Delete);
    QTest::keyClick(lv.view(), Qt::Key_Down);
    EXPECT_EQ(keys, (std::vector<int>{Qt::Key_Delete, Qt::Key_Down}));
    EXPECT_EQ(lv.itemFocused(), focused) << "the swallowed key did not move the focus";
}

// With no current line (the lines read again while the list has the focus) each key goes where
// it says: End to the last line, PageDown a page down from the top, Home and the arrows to the
// first line.
TEST_F(ViewsTest, KeysWithNoCurrentLineGoWhereTheySay)
{
    ListView lv;
    lv.setViewStyle(vsReport);
    lv.setRowSelect(true);
    lv.addColumn("Name", 100);
    lv.resize(200, 160);
    lv.show();
    const int count = 40;
    const struct {
        const char* name;
        Qt::Key key;
        int row; // -1: the last line; -2: a line past the first, short of the last
    } cases[] = {{"End", Qt::Key_End, -1},  {"PageDown", Qt::Key_PageDown, -2},
                 {"Home", Qt::Key_Home, 0}, {"Down", Qt::Key_Down, 0},
                 {"Up", Qt::Key_Up, 0},     {"PageUp", Qt::Key_PageUp, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        lv.view()->setFocus();
        lv.items().clear();
        for (int i = 0; i < count; ++i)
            lv.items().add()->setCaption("line " + std::to_string(i));
        ASSERT_EQ(nullptr, lv.selected());
        ASSERT_FALSE(lv.reportView()->currentIndex().isValid());
        QTest::keyClick(lv.view(), c.key);
        ListItem* chosen = lv.selected();
        ASSERT_NE(nullptr, chosen);
        if (c.row == -2) {
            EXPECT_GT(chosen->index(), 0);
            EXPECT_LT(chosen->index(), count - 1);
        } else {
            EXPECT_EQ(c.row < 0 ? count - 1 : c.row, chosen->index());
        }
    }
}

// A list whose first column is hidden (no width): the keys move the chosen line, from no current
// line and from a line the program chose, not only the focus frame.
TEST_F(ViewsTest, KeysMoveTheLineWhenTheFirstColumnIsHidden)
{
    ListView lv;
    lv.setViewStyle(vsReport);
    lv.setRowSelect(true);
    lv.addColumn("", 0);
    lv.addColumn("Name", 100);
    lv.resize(200, 160);
    lv.show();
    for (int i = 0; i < 5; ++i) {
        ListItem* item = lv.items().add();
        item->setCaption(std::to_string(i));
        item->addSubItem("line " + std::to_string(i));
    }
    lv.view()->setFocus();
    QTest::keyClick(lv.view(), Qt::Key_Down);
    ASSERT_NE(nullptr, lv.selected());
    EXPECT_EQ(0, lv.selected()->index());
    QTest::keyClick(lv.view(), Qt::Key_Down);
    ASSERT_NE(nullptr, lv.selected());
    EXPECT_EQ(1, lv.selected()->index());
    lv.setSelected(lv.items().item(3));
    QTest::keyClick(lv.view(), Qt::Key_Down);
    ASSERT_NE(nullptr, lv.selected());
    EXPECT_EQ(4, lv.selected()->index());
}

TEST_F(ViewsTest, SortKeepsSelectionAndEveryStyleShowsTheItems)
{
    ListView lv;
    ImageList small(16, 16), large(32, 32);
    QPixmap red(16, 16);
    red.fill(Qt::red);
    small.add(red);
    large.add(red);
    lv.setSmallImages(&small);
    lv.setLargeImages(&large);
    lv.addColumn("Name", 100);
    lv.addColumn("IP", 100);
    const std::vector<std::pair<std::string, std::string>> rows = {
        {"gamma", "10.0.0.3"}, {"alpha", "10.0.0.10"}, {"beta", "10.0.0.2"}};
    for (const auto& [name, ip] : rows) {
        ListItem* it = lv.items().add();
        it->setCaption(name);
        it->addSubItem(ip);
        it->setImageIndex(0);
    }
    ListItem* beta = lv.items().item(2);
    lv.setSelected(beta);
    lv.alphaSort();
    std::vector<std::string> captions;
    for (int i = 0; i < lv.items().count(); ++i)
        captions.push_back(lv.items().item(i)->caption());
    EXPECT_EQ(captions, (std::vector<std::string>{"alpha", "beta", "gamma"}));
    EXPECT_EQ(lv.selected(), beta);
    EXPECT_EQ(beta->index(), 1);

    int clicked = -1;
    lv.OnColumnClick = [&](QObject*, int column) { clicked = column; };
    lv.setViewStyle(vsReport);
    lv.resize(300, 200);
    lv.show();
    QHeaderView* header = lv.reportView()->header();
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(1) + 10, header->height() / 2));
    EXPECT_EQ(clicked, 1);
    const QFontMetrics fm = lv.reportView()->fontMetrics();
    lv.setColumnWidth(1, ListView::kWidthOfTexts);
    EXPECT_GE(lv.columnWidth(1), fm.horizontalAdvance("10.0.0.10"));
    lv.items().item(0)->setSubItem(0, "10.0.0.10 (with a rather long description)");
    EXPECT_TRUE(plat::testing::processEventsUntil([&] {
        return lv.columnWidth(1) >= fm.horizontalAdvance("10.0.0.10 (with a rather long description)");
    })) << "the column widened to the longer text: "
        << lv.columnWidth(1);
    lv.setColumnWidth(1, 60);
    EXPECT_EQ(lv.columnWidth(1), 60);
    lv.customSort([](const ListItem* a, const ListItem* b) {
        // By the last number of the address, numerically.
        auto last = [](const ListItem* i) { return std::stoi(i->subItem(0).substr(i->subItem(0).rfind('.') + 1)); };
        return last(a) - last(b);
    });
    EXPECT_EQ(lv.items().item(0)->caption(), "beta");
    EXPECT_EQ(lv.items().item(2)->caption(), "alpha");

    for (ViewStyle style : {vsIcon, vsSmallIcon, vsList, vsReport}) {
        lv.setViewStyle(style);
        EXPECT_EQ(lv.view()->isVisible(), true) << style;
        EXPECT_EQ(lv.view()->model()->rowCount(), 3) << style;
        EXPECT_FALSE(lv.view()->model()->index(0, 0).data(Qt::DecorationRole).isNull()) << style;
        EXPECT_EQ(lv.selected(), beta) << "the selection is shared by every style";
    }
    EXPECT_EQ(lv.view(), lv.reportView());
    lv.setViewStyle(vsIcon);
    EXPECT_EQ(lv.view(), lv.iconView());
    EXPECT_EQ(lv.iconView()->viewMode(), QListView::IconMode);
}

// Under large icons a caption wider than its cell goes on over a second line at its blanks; the cells
// widen for a word ("CompanyGroup" stays whole), and only a word wider than the widest cell breaks
// inside. Nothing is cut short with an ellipsis.
TEST_F(ViewsTest, IconCaptionsBreakInsteadOfBeingCut)
{
    ListView lv;
    ImageList large(32, 32);
    QPixmap blank(32, 32);
    blank.fill(Qt::white);
    large.add(blank);
    lv.setLargeImages(&large);
    lv.iconView()->setWordWrap(true);
    for (const char* caption : {"Ethernet", "CompanyGroup", "Corvane Technology Incorporated",
                                "CorvaneTechnologyIncorporatedWorldwideNetworks"}) {
        ListItem* it = lv.items().add();
        it->setCaption(caption);
        it->setImageIndex(0);
    }
    lv.setViewStyle(vsIcon);
    lv.resize(400, 200);
    lv.show();
    plat::testing::processEvents(20);
    QListView* view = lv.iconView();
    ASSERT_LT(view->fontMetrics().horizontalAdvance("CompanyGroup"), view->gridSize().width() - 4);
    ASSERT_GT(view->fontMetrics().horizontalAdvance("CorvaneTechnologyIncorporatedWorldwideNetworks"),
              view->gridSize().width());
    const QImage shot = view->viewport()->grab().toImage();
    // The lines of text drawn under the item's icon.
    auto lines = [&](int row) {
        const QRect r = view->visualRect(view->model()->index(row, 0));
        int count = 0;
        bool inLine = false;
        for (int y = r.top() + 34; y <= r.bottom() && y < shot.height(); ++y) {
            bool ink = false;
            for (int x = std::max(r.left(), 0); x <= r.right() && x < shot.width() && !ink; ++x)
                ink = qGray(shot.pixel(x, y)) < 128;
            count += ink && !inLine;
            inLine = ink;
        }
        return count;
    };
    EXPECT_EQ(lines(0), 1);
    EXPECT_EQ(lines(1), 1) << "\"CompanyGroup\" whole, on one line";
    EXPECT_GE(lines(2), 2);
    EXPECT_GE(lines(3), 2) << "a word wider than any cell is broken, not cut";
    EXPECT_EQ(lv.items().item(1)->caption(), "CompanyGroup");
}

TEST_F(ViewsTest, TreeItemsFollowPreorderAfterInsertsDeletesAndMoves)
{
    TreeView tv;
    int rootData = 0, ethernetData = 1, deviceData = 2;
    TreeNode* root = tv.items().addChildObject(nullptr, "Root", &rootData);
    TreeNode* ethernet = tv.items().addChildObject(root, "Ethernet", &ethernetData);
    TreeNode* company = tv.items().addChild(root, "CompanyGroup");
    TreeNode* net = tv.items().addChild(ethernet, "10.0.0.0");
    tv.items().addChildObject(net, "switch-1", &deviceData);
    tv.items().addChild(company, "Corvane");
    TreeNode* topo = tv.items().addChild(root, "Topology");
    EXPECT_EQ(preorder(tv), (std::vector<std::string>{"Root", "Ethernet", "10.0.0.0", "switch-1", "CompanyGroup",
                                                      "Corvane", "Topology"}));
    EXPECT_EQ(tv.items().count(), 7);
    EXPECT_EQ(tv.items().item(3)->level(), 3);
    EXPECT_EQ(tv.items().item(3)->parent(), net);
    EXPECT_EQ(net->absoluteIndex(), 2);
    EXPECT_EQ(root->count(), 3);
    EXPECT_EQ(root->item(1), company);
    EXPECT_EQ(company->nextSibling(), topo);
    EXPECT_EQ(tv.items().item(7), nullptr);

    // Insert before a sibling, add a first child: indexes move accordingly.
    tv.items().insert(company, "Favorite");
    tv.items().addChildFirst(net, "router");
    EXPECT_EQ(preorder(tv), (std::vector<std::string>{"Root", "Ethernet", "10.0.0.0", "router", "switch-1", "Favorite",
                                                      "CompanyGroup", "Corvane", "Topology"}));

    // Deleting a subtree frees its nodes but leaves their data alone.
    ethernet->remove();
    EXPECT_EQ(preorder(tv), (std::vector<std::string>{"Root", "Favorite", "CompanyGroup", "Corvane", "Topology"}));
    EXPECT_EQ(deviceData, 2);
    EXPECT_EQ(ethernetData, 1);
    EXPECT_EQ(root->count(), 3);

    // Moving a node and sorting children.
    topo->moveTo(company, naAddChildFirst);
    EXPECT_EQ(preorder(tv), (std::vector<std::string>{"Root", "Favorite", "CompanyGroup", "Topology", "Corvane"}));
    company->alphaSort();
    EXPECT_EQ(preorder(tv), (std::vector<std::string>{"Root", "Favorite", "CompanyGroup", "Corvane", "Topology"}));
    root->moveTo(company, naAddChild); // below itself: refused
    EXPECT_EQ(tv.items().item(0), root);

    tv.items().clear();
    EXPECT_EQ(tv.items().count(), 0);
    EXPECT_EQ(tv.items().firstNode(), nullptr);
}

TEST_F(ViewsTest, TreeSelectionEventsImagesAndVeto)
{
    TreeView tv;
    ImageList images(16, 16);
    addColorImages(images);
    tv.setImages(&images);
    TreeNode* root = tv.items().addChild(nullptr, "Root");
    TreeNode* a = tv.items().addChild(root, "A");
    TreeNode* b = tv.items().addChild(root, "B");
    a->setImageIndex(0);
    a->setSelectedIndex(1);
    root->expand();
    EXPECT_TRUE(root->expanded());

    std::vector<std::string> changes;
    tv.OnChange = [&](QObject*, TreeNode* n) { changes.push_back(n ? n->text() : "-"); };
    bool allowB = false;
    tv.OnChanging = [&](QObject*, TreeNode* n, bool& allow) { allow = n != b || allowB; };

    tv.setSelected(a);
    EXPECT_EQ(tv.selected(), a);
    EXPECT_TRUE(a->selected());
    EXPECT_EQ(shownColor(a), QColor(Qt::green)) << "a selected node shows its selected image";

    tv.setSelected(b);
    EXPECT_EQ(tv.selected(), a) << "OnChanging vetoed";
    allowB = true;
    tv.setSelected(b);
    EXPECT_EQ(tv.selected(), b);
    EXPECT_EQ(shownColor(a), QColor(Qt::red));
    EXPECT_EQ(changes, (std::vector<std::string>{"A", "B"}));

    // Deleting the selected node reports the new selection, never the deleted one.
    changes.clear();
    b->remove();
    for (const auto& c : changes)
        EXPECT_NE(c, "B");
    EXPECT_NE(tv.selected(), b);
}

TEST_F(ViewsTest, ChildrenAddedAtOnceJoinTheTreeAsAddedOneByOne)
{
    TreeView tv;
    ImageList images(16, 16);
    addColorImages(images);
    tv.setImages(&images);
    int first = 1, second = 2;
    TreeNode* root = tv.items().addChild(nullptr, "Root");
    TreeNode* domain = tv.items().addChild(root, "10.0.0.0");
    tv.items().addChild(root, "Favorite");
    tv.items().addChild(domain, "router");
    tv.items().addChildObjects(domain, {});
    tv.items().addChildObjects(domain, {{"switch-1", &first, 0, 1}, {"switch-2", &second, 2, 2}});
    EXPECT_EQ(preorder(tv),
              (std::vector<std::string>{"Root", "10.0.0.0", "router", "switch-1", "switch-2", "Favorite"}));
    TreeNode* s1 = domain->item(1);
    ASSERT_NE(s1, nullptr);
    EXPECT_EQ(s1->data(), &first);
    EXPECT_EQ(s1->parent(), domain);
    EXPECT_EQ(s1->absoluteIndex(), 3);
    EXPECT_EQ(s1->imageIndex(), 0);
    EXPECT_EQ(s1->selectedIndex(), 1);
    EXPECT_EQ(domain->item(2)->data(), &second);
    EXPECT_EQ(shownColor(s1), QColor(Qt::red)) << "a node that is not selected shows its image";
    EXPECT_EQ(shownColor(domain->item(2)), QColor(Qt::blue));
    tv.setSelected(s1);
    EXPECT_EQ(shownColor(s1), QColor(Qt::green)) << "and its selected image once selected";

    tv.items().addChildObjects(nullptr, {{"Second root"}});
    EXPECT_EQ(tv.items().item(tv.items().count() - 1)->text(), "Second root");
    EXPECT_EQ(tv.items().item(tv.items().count() - 1)->level(), 0);
}

// A node's text and picture reach the view's model, and each real change is announced once, as
// for any tree item; an item without them shows nothing.
TEST_F(ViewsTest, TreeNodeTextAndPictureChangesReachTheModel)
{
    TreeView tv;
    ImageList images(16, 16);
    addColorImages(images);
    tv.setImages(&images);
    TreeNode* root = tv.items().addChild(nullptr, "Root");
    TreeNode* leaf = tv.items().addChild(root, "old");
    std::vector<std::pair<QTreeWidgetItem*, int>> announced;
    QObject::connect(&tv, &QTreeWidget::itemChanged,
                     [&](QTreeWidgetItem* item, int column) { announced.emplace_back(item, column); });
    const QModelIndex index = tv.model()->index(0, 0, tv.model()->index(0, 0));
    leaf->setText("new");
    EXPECT_EQ(index.data(Qt::DisplayRole).toString(), "new");
    EXPECT_EQ(index.data(Qt::EditRole).toString(), "new");
    EXPECT_EQ(leaf->qtItem()->text(0), "new");
    leaf->setText("new"); // no change
    leaf->setImageIndex(1);
    EXPECT_EQ(qvariant_cast<QIcon>(index.data(Qt::DecorationRole)).pixmap(16, 16).toImage().pixelColor(8, 8),
              QColor(Qt::green));
    ASSERT_EQ(announced.size(), 2u);
    EXPECT_EQ(announced[0], std::make_pair(leaf->qtItem(), 0));
    EXPECT_EQ(announced[1], std::make_pair(leaf->qtItem(), 0));
    // Other roles and columns stay with the item itself.
    leaf->qtItem()->setToolTip(0, "tip");
    EXPECT_EQ(index.data(Qt::ToolTipRole).toString(), "tip");
    EXPECT_EQ(announced.size(), 3u);
    EXPECT_FALSE(leaf->qtItem()->data(1, Qt::DisplayRole).isValid());
    tv.items().addChild(root, "");
    EXPECT_EQ(root->item(1)->text(), "");
}

TEST_F(ViewsTest, DropOnTreeNamesTheSourceControlOnlyForOwnDrags)
{
    ListView lv;
    lv.setViewStyle(vsReport);
    lv.addColumn("Name", 100);
    lv.items().add()->setCaption("switch-1");
    lv.setAutoDrag(true);
    TreeView tv;
    tv.resize(200, 200);
    TreeNode* domain = tv.items().addChild(nullptr, "Ethernet");
    tv.show();

    std::vector<std::string> seen;
    tv.OnDragOver = [&](QObject* sender, QObject* source, QPoint pos, bool& accept) {
        accept = source == &lv;
        seen.push_back(std::string("over ") + (source == &lv ? "list" : "none"));
        EXPECT_EQ(sender, &tv);
        EXPECT_EQ(tv.nodeAt(pos), domain);
    };
    tv.OnDragDrop = [&](QObject*, QObject* source, QPoint pos) {
        seen.push_back(std::string("drop ") + (source == &lv ? "list" : "none"));
        EXPECT_EQ(tv.nodeAt(pos), domain);
    };
    // The source hears where its rows went, after the target's own handler.
    lv.OnEndDrag = [&](QObject* sender, QObject* target, QPoint pos) {
        seen.push_back(std::string("end ") + (target == &tv ? "on tree" : "elsewhere"));
        EXPECT_EQ(sender, &lv);
        EXPECT_EQ(tv.nodeAt(pos), domain);
    };

    const QPoint at = tv.visualItemRect(domain->qtItem()).center();
    auto dragTo = [&](QMimeData* mime) {
        QDragEnterEvent enter(at, Qt::MoveAction, mime, Qt::LeftButton, {});
        QCoreApplication::sendEvent(tv.viewport(), &enter);
        const bool accepted = enter.isAccepted();
        QDropEvent drop(QPointF(at), Qt::MoveAction, mime, Qt::LeftButton, {});
        QCoreApplication::sendEvent(tv.viewport(), &drop);
        return accepted;
    };
    QAbstractItemModel* m = lv.reportView()->model();
    std::unique_ptr<QMimeData> own(m->mimeData({m->index(0, 0)}));
    EXPECT_TRUE(dragTo(own.get()));

    // Data of the same kind from elsewhere (another process) never names a control; refused
    // over the tree, it is not dropped either.
    QMimeData foreign;
    foreign.setData(own->formats().front(), "0123456789abcdef");
    EXPECT_FALSE(dragTo(&foreign));
    EXPECT_EQ(seen, (std::vector<std::string>{"over list", "drop list", "end on tree", "over none"}));
    EXPECT_EQ(tv.items().count(), 1) << "the tree moves nothing by itself";
}
