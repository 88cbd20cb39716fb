// The check that forms show their texts whole, on controls made too small and just large enough
// (measured in the forms' font, never shown, so no window is checked on its own).
#include <plat/Controls.h>
#include <plat/Fonts.h>
#include <plat/Form.h>
#include <plat/ListView.h>
#include <plat/Pictures.h>
#include <plat/testing/EventPump.h>
#include <plat/testing/GuiTest.h>
#include <plat/testing/TextFit.h>

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTreeView>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

struct Case {
    const char* name;
    std::function<QWidget*(QWidget* parent, const QString& text)> make;
};

TEST(TextFit, EveryKindOfControlIsMeasuredInItsFont)
{
    plat::testing::ensureApplication();
    const QString text = QStringLiteral("System Description");
    const std::vector<Case> cases = {
        {"label", [](QWidget* p, const QString& t) { return new QLabel(t, p); }},
        {"status panel",
         [](QWidget* p, const QString& t) {
             auto* s = new plat::StatusPanel(p);
             s->setText(t.toStdString());
             return s;
         }},
        {"panel",
         [](QWidget* p, const QString& t) {
             auto* s = new plat::Panel(p);
             s->setCaption(t.toStdString());
             return s;
         }},
        {"button", [](QWidget* p, const QString& t) { return new QPushButton("&" + t, p); }},
        {"check box", [](QWidget* p, const QString& t) { return new QCheckBox(t, p); }},
        {"radio button", [](QWidget* p, const QString& t) { return new QRadioButton(t, p); }},
        {"group box", [](QWidget* p, const QString& t) { return new QGroupBox(t, p); }},
        {"combo box",
         [](QWidget* p, const QString& t) {
             auto* c = new QComboBox(p);
             c->addItems({t, "x"});
             return c;
         }},
    };
    const int textWidth = QFontMetrics(plat::formFont()).horizontalAdvance(text);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget window;
        window.setWindowTitle("Window");
        window.resize(400, 200);
        QWidget* w = c.make(&window, text);
        w->setObjectName("Control");
        // One pixel narrower than the text alone.
        w->setGeometry(10, 10, textWidth - 1, 40);
        std::vector<plat::testing::CutText> cuts = plat::testing::cutTexts(window);
        ASSERT_EQ(cuts.size(), 1u);
        EXPECT_EQ(cuts[0].window, "Window");
        EXPECT_EQ(cuts[0].control, "Control");
        EXPECT_EQ(cuts[0].text, "System Description");
        EXPECT_GE(cuts[0].needed, textWidth);
        // Roomy: nothing cut.
        w->setGeometry(10, 10, textWidth + 60, 40);
        EXPECT_TRUE(plat::testing::cutTexts(window).empty());
        // Its parent ends before the text does.
        auto* box = new QWidget(&window);
        box->setGeometry(0, 0, textWidth / 2, 60);
        w->setParent(box);
        w->show();
        EXPECT_EQ(plat::testing::cutTexts(window).size(), 1u);
        // Hidden controls are not looked at.
        w->hide();
        EXPECT_TRUE(plat::testing::cutTexts(window).empty());
    }
}

// A box of choices shows whichever the device's value picks: its widest choice must fit, not only
// the one shown now. What an editable box shows is what is typed.
TEST(TextFit, AChoiceBoxMustHoldItsWidestChoice)
{
    plat::testing::ensureApplication();
    QWidget window;
    window.resize(400, 100);
    auto* combo = new QComboBox(&window);
    combo->setObjectName("Combo_GrapAddrFilterMode");
    combo->addItems({"forwardAllGrpAddr", "forwardAllUnregGrpAddr", "filterAllUnregGrpAddr"});
    const int widest = QFontMetrics(combo->font()).horizontalAdvance("forwardAllUnregGrpAddr");
    combo->setGeometry(10, 10, widest, 22);
    const std::vector<plat::testing::CutText> cuts = plat::testing::cutTexts(window);
    ASSERT_EQ(cuts.size(), 1u);
    EXPECT_EQ(cuts[0].text, "forwardAllUnregGrpAddr");
    combo->setGeometry(10, 10, widest + 60, 22);
    EXPECT_TRUE(plat::testing::cutTexts(window).empty());
    combo->setGeometry(10, 10, widest, 22);
    combo->setEditable(true);
    combo->setEditText("forward");
    EXPECT_TRUE(plat::testing::cutTexts(window).empty());
}

// A box that shows no choice, or an empty edit, shows why it holds no value (a value of a type its
// row cannot show): that text is cut where the control is too narrow, and only while it is shown.
TEST(TextFit, AnEmptyTextIsCutWhereItsControlIsTooNarrow)
{
    plat::testing::ensureApplication();
    const QString why = QStringLiteral("The agent answered OCTET STRING");
    QWidget window;
    window.resize(500, 100);
    auto* combo = new QComboBox(&window);
    combo->setObjectName("CB_SourcePort");
    combo->addItems({"Port1", "Port22"});
    combo->setPlaceholderText(why);
    combo->setCurrentIndex(-1);
    auto* edit = new QLineEdit(&window);
    edit->setObjectName("ED_Name");
    edit->setPlaceholderText(why);
    const int text = QFontMetrics(combo->font()).horizontalAdvance(why);
    combo->setGeometry(10, 10, text, 22);
    edit->setGeometry(10, 40, text, 22);
    std::vector<plat::testing::CutText> cuts = plat::testing::cutEmptyTexts(window);
    ASSERT_EQ(cuts.size(), 2u);
    EXPECT_EQ(cuts[0].control + cuts[1].control, "CB_SourcePortED_Name");
    EXPECT_EQ(cuts[0].text, why.toStdString());
    // A choice or a value shows in place of the empty text.
    combo->setCurrentIndex(1);
    edit->setText("x");
    EXPECT_TRUE(plat::testing::cutEmptyTexts(window).empty());
    combo->setCurrentIndex(-1);
    edit->clear();
    combo->setGeometry(10, 10, text + 60, 22);
    edit->setGeometry(10, 40, text + 20, 22);
    cuts = plat::testing::cutEmptyTexts(window);
    EXPECT_TRUE(cuts.empty()) << plat::testing::describe(cuts[0]);
}

TEST(TextFit, WrappedLabelsMustFitInHeight)
{
    plat::testing::ensureApplication();
    QWidget window;
    auto* label = new QLabel("Get:Timeout!.Request:Encryption Authentication Mode and more words", &window);
    label->setWordWrap(true);
    label->setGeometry(0, 0, 120, 14);
    EXPECT_EQ(plat::testing::cutTexts(window).size(), 1u);
    label->setGeometry(0, 0, 120, label->heightForWidth(120));
    EXPECT_TRUE(plat::testing::cutTexts(window).empty());
}

// Where controls stand: a fault per overlap of siblings, control outside its parent (a group's
// caption counts as outside), list column narrower than its caption or cells, and low panel.
TEST(TextFit, GeometryFaultsAreFoundWhereControlsStand)
{
    plat::testing::ensureApplication();
    QWidget window;
    window.resize(400, 300);
    auto* list = new QWidget(&window);
    list->setObjectName("LV_List");
    list->setGeometry(8, 8, 300, 200);
    auto* edit = new QLabel("VLAN ID", &window);
    edit->setObjectName("LB_VLANID");
    edit->setGeometry(8, 190, 100, 20);
    std::vector<std::string> faults = plat::testing::geometryFaults(window);
    ASSERT_EQ(faults.size(), 1u);
    EXPECT_NE(faults[0].find("LV_List and LB_VLANID overlap"), std::string::npos) << faults[0];
    // Side by side, edge to edge: no overlap.
    list->setGeometry(8, 8, 300, 182);
    EXPECT_TRUE(plat::testing::geometryFaults(window).empty());
    // Beyond the parent's right edge.
    edit->setGeometry(380, 250, 40, 20);
    faults = plat::testing::geometryFaults(window);
    ASSERT_EQ(faults.size(), 1u);
    EXPECT_NE(faults[0].find("LB_VLANID 380,250 40x20 lies outside its parent"), std::string::npos) << faults[0];
    edit->setGeometry(320, 190, 40, 20);

    // A control over a group's caption.
    auto* group = new QGroupBox("Static Forwarding Table", &window);
    group->setObjectName("GB_Static");
    group->setGeometry(8, 215, 380, 80);
    auto* inGroup = new QWidget(group);
    inGroup->setObjectName("LV_InGroup");
    inGroup->setGeometry(8, 2, 200, 40);
    faults = plat::testing::geometryFaults(window);
    ASSERT_EQ(faults.size(), 1u) << faults[0];
    EXPECT_NE(faults[0].find("LV_InGroup"), std::string::npos) << faults[0];
    inGroup->move(8, 30);
    EXPECT_TRUE(plat::testing::geometryFaults(window).empty());
    delete group;

    // A panel lower than its caption's line.
    auto* panel = new plat::Panel(&window);
    panel->setObjectName("SlotPanel");
    panel->setCaption("1000BASE-T");
    panel->setGeometry(320, 8, 70, 8);
    EXPECT_EQ(plat::testing::geometryFaults(window).size(), 1u);
    panel->setGeometry(320, 8, 75, 30);
    EXPECT_TRUE(plat::testing::geometryFaults(window).empty());
}

TEST(TextFit, ListColumnsMustHoldTheirCaptionsAndCells)
{
    plat::testing::ensureApplication();
    QWidget window;
    window.resize(400, 300);
    auto* list = plat::newReportList(&window, "LV_Interfaces");
    list->setGeometry(8, 8, 380, 200);
    list->addColumn("Interface Type", 30);
    list->addColumn("Index", 60);
    plat::ListItem* item = list->items().add();
    item->setCaption("1");
    item->setSubItems({"1"});
    std::vector<std::string> faults = plat::testing::geometryFaults(window);
    ASSERT_EQ(faults.size(), 1u);
    EXPECT_NE(faults[0].find("LV_Interfaces column 0 caption \"Interface Type\""), std::string::npos) << faults[0];
    // The width the list gives for a text holds it.
    list->setColumnWidth(0, list->widthForText("Interface Type"));
    EXPECT_TRUE(plat::testing::geometryFaults(window).empty()) << plat::testing::geometryFaults(window)[0];
    list->setColumnWidth(0, 200);
    item->setCaption("ethernet-csmacd and then a type longer than the column");
    faults = plat::testing::geometryFaults(window);
    ASSERT_EQ(faults.size(), 1u);
    EXPECT_NE(faults[0].find("cells need"), std::string::npos) << faults[0];
}

// A shown list cuts a column's caption where the list ends: one that ends past it is named.
TEST(TextFit, AColumnCaptionPastTheListsEdgeIsCut)
{
    plat::testing::ensureApplication();
    plat::Form form;
    form.setCaption("IGMP");
    form.setClientSize(400, 300);
    auto* list = plat::newReportList(form.client(), "LV_IGMPCtrl");
    list->addColumn("Querier Version", list->widthForText("Querier Version"));
    list->addColumn("IGMP State", list->widthForText("IGMP State"));
    list->items().add()->setCaption("v2Querier");
    list->items().item(0)->setSubItems({"Enabled"});
    const int columns = list->columnWidth(0) + list->columnWidth(1);
    QTreeView* view = list->reportView();
    // The header lies over the list's view once the list is laid out at its size.
    auto laidOut = [&](int width) {
        list->setGeometry(8, 8, width, 150);
        return plat::testing::processEventsUntil([&] {
            return list->width() == width && view->header()->viewport()->width() == view->viewport()->width() &&
                   view->viewport()->width() < width;
        });
    };
    form.showForm();
    ASSERT_TRUE(laidOut(columns + 60));
    const int frame = list->width() - view->viewport()->width();
    EXPECT_TRUE(plat::testing::captionsPastListEdge(form).empty());
    ASSERT_TRUE(laidOut(columns + frame - 10));
    std::vector<std::string> faults = plat::testing::captionsPastListEdge(form);
    ASSERT_EQ(faults.size(), 1u);
    EXPECT_NE(faults[0].find("LV_IGMPCtrl column 1 caption \"IGMP State\" ends at"), std::string::npos) << faults[0];
    ASSERT_TRUE(laidOut(columns + frame));
    faults = plat::testing::captionsPastListEdge(form);
    EXPECT_TRUE(faults.empty()) << faults[0];
    form.hide();
}

// A shown list needs room for a row and an edit for a character: sized to nothing, or clipped to
// less by its parent, it is a fault even though the other checks leave controls of no size out.
TEST(TextFit, ShownListsAndEditsNeedRoomForWhatTheyHold)
{
    plat::testing::ensureApplication();
    plat::Form form;
    form.setCaption("Room");
    form.setClientSize(400, 300);
    QWidget* page = new QWidget(form.client());
    page->setGeometry(0, 0, 400, 300);
    auto* list = plat::newReportList(page, "LV_Rows");
    list->addColumn("Index", 60);
    list->items().add()->setCaption("1");
    auto* edit = new QLineEdit(page);
    edit->setObjectName("ED_Name");
    auto* memo = new QPlainTextEdit(page);
    memo->setObjectName("Memo_Information");
    auto roomy = [&] {
        list->setGeometry(8, 8, 300, 150);
        edit->setGeometry(8, 170, 120, 22);
        memo->setGeometry(8, 200, 300, 60);
    };
    roomy();
    form.showForm();
    plat::testing::processEvents(10);
    EXPECT_TRUE(plat::testing::geometryFaults(form).empty()) << plat::testing::geometryFaults(form)[0];
    struct Case {
        const char* name;
        std::function<void()> squeeze;
        const char* fault;
    } cases[] = {
        {"list of no width", [&] { list->resize(0, 150); }, "LV_Rows shows 0x"},
        {"list as low as its header", [&] { list->resize(300, list->reportView()->header()->height() + 2); },
         "less than one row"},
        {"edit of no width", [&] { edit->resize(0, 22); }, "ED_Name shows 0x"},
        {"edit lower than a character", [&] { edit->resize(120, 6); }, "less than one character"},
        {"memo cut off by its parent", [&] { page->resize(400, 195); }, "Memo_Information shows 0x0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.squeeze();
        plat::testing::processEvents(0);
        std::vector<std::string> faults = plat::testing::geometryFaults(form);
        // (A control its parent cuts off also lies outside it.)
        std::erase_if(faults, [](const std::string& f) { return f.find("of what it holds") == std::string::npos; });
        ASSERT_EQ(1u, faults.size());
        EXPECT_NE(std::string::npos, faults[0].find(c.fault)) << faults[0];
        page->resize(400, 300);
        roomy();
    }
    // A hidden window shows nothing: its controls are not measured.
    list->resize(0, 150);
    form.hide();
    EXPECT_TRUE(plat::testing::geometryFaults(form).empty());
}

// A form first shown beyond the screen's edge comes back inside its available area.
TEST(TextFit, FormsOpenInsideTheScreen)
{
    plat::testing::ensureApplication();
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    plat::Form form;
    form.setClientSize(300, 200);
    form.move(area.right() - 100, area.bottom() - 50);
    form.showForm();
    EXPECT_TRUE(plat::testing::processEventsUntil([&] { return area.contains(form.frameGeometry()); }))
        << form.frameGeometry().x() << "," << form.frameGeometry().y();
    EXPECT_TRUE(plat::testing::geometryFaults(form).empty());
    form.move(area.right() - 100, area.bottom() - 50);
    EXPECT_EQ(plat::testing::geometryFaults(form).size(), 1u);
    // Back inside before it goes, so that the check on hiding finds nothing.
    form.move(area.topLeft());
    form.hide();
}

// Every window carries its program's icon: a form of its own, a form in a multiple-document area
// (on the frame the area draws), a message box; a window with another icon is reported.
TEST(TextFit, WindowsCarryTheProgramsIcon)
{
    plat::testing::ensureApplication();
    plat::useProgramIcon(); // (a test before may have taken it away)
    ASSERT_FALSE(QGuiApplication::windowIcon().isNull());
    plat::Form main;
    auto* area = new QMdiArea(main.client());
    plat::Form child;
    child.setMdiParent(area);
    QMessageBox box;
    for (QWidget* w : {static_cast<QWidget*>(&main), static_cast<QWidget*>(&child), static_cast<QWidget*>(&box)})
        EXPECT_EQ("", plat::testing::iconFault(*w));
    QImage other(32, 32, QImage::Format_ARGB32);
    other.fill(Qt::blue);
    box.setWindowIcon(QIcon(QPixmap::fromImage(other)));
    EXPECT_NE("", plat::testing::iconFault(box));
    qobject_cast<QMdiSubWindow*>(child.parentWidget())->setWindowIcon(QIcon(QPixmap::fromImage(other)));
    EXPECT_NE("", plat::testing::iconFault(child));
}

} // namespace
