// A data-described form against a real agent: the builder makes the named widgets, the first read
// shows the agent's values, Set writes what was typed (read back with snmpget), and a table with
// a row limit refuses a new row beyond it without a request.
#include <devlib/controls/CvSnmpOIDsControl.h>
#include <devlib/core/CvFormRecord.h>
#include <modules/common/FormDescription.h>
#include <plat/Controls.h>
#include <plat/Form.h>
#include <plat/ListView.h>
#include <plat/testing/GuiTest.h>
#include <plat/testing/ScriptedResponder.h>
#include <plat/testing/TextFit.h>
#include <tests/support/TestSupport.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>

using namespace modules;
using namespace devlib;

namespace {

using namespace std::chrono_literals;

OidDescriptor SystemOIDs[] = {{"1.3.6.1.2.1.1.4", "Contact", CV_TYPE_OCTETS, CV_ACCESS_READWRITE},
                              {"1.3.6.1.2.1.1.5", "Name", CV_TYPE_OCTETS, CV_ACCESS_READWRITE},
                              {"1.3.6.1.2.1.1.6", "Location", CV_TYPE_OCTETS, CV_ACCESS_READWRITE},
                              {}};
const EditorSpec kSystemEditors[] = {{0, EditorKind::Edit, "ED_Contact", "Contact"},
                                     {1, EditorKind::Edit, "ED_Name", "Name"},
                                     {2, EditorKind::Edit, "ED_Location", "Location"},
                                     {}};
const RuleSpec kSystemRules[] = {{1, 31}, {}};
const ButtonSpec kSystemButtons[] = {{"BT_Refresh", "Refresh", ButtonRole::Refresh},
                                     {"BT_Set", "Set", ButtonRole::Set},
                                     {"BT_Close", "Close", ButtonRole::Close},
                                     {}};

// The interfaces table with a limit of one row fewer than the agent has; the index edit names the
// row to write.
OidDescriptor InterfaceOIDs[] = {{"", "Index", CV_TYPE_INTEGER, CV_ACCESS_INDEX},
                                 {"1.3.6.1.2.1.2.2.1.2", "Description", CV_TYPE_OCTETS, CV_ACCESS_READ},
                                 {"1.3.6.1.2.1.2.2.1.7", "Admin", CV_TYPE_INTEGER, CV_ACCESS_READWRITE},
                                 {}};
const EditorSpec kInterfaceEditors[] = {
    {0, EditorKind::Edit, "ED_Index", "Index"}, {2, EditorKind::Edit, "ED_Admin", "Admin"}, {}};
const ButtonSpec kInterfaceButtons[] = {
    {"BT_IfRefresh", "Refresh", ButtonRole::Refresh}, {"BT_IfSet", "Set", ButtonRole::Set}, {}};

const ControlSpec kControls[] = {{"SystemControl", ControlKind::Edits, SystemOIDs, CV_MODE_SCALAR, 0, 1,
                                  CV_FLAG_SCALAR0, nullptr, "System", kSystemEditors, kSystemRules, kSystemButtons},
                                 {"InterfaceControl", ControlKind::Listview, InterfaceOIDs, CV_MODE_TABLE_LIMITED, 1, 1,
                                  CV_FLAG_SIZE_CAPTIONS | CV_FLAG_SIZE_VALUES | CV_FLAG_OWN_INSTANCE, "LV_Interfaces",
                                  "Interfaces", kInterfaceEditors, nullptr, kInterfaceButtons},
                                 {}};
const FormSpec kDemoForm = {"Demo Form", 560, 400, kControls};

class FormBuilderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        plat::testing::ensureApplication();
        CreateSnmpSession("127.0.0.1", "public", "private");
    }
    void TearDown() override { DestroySnmpSession(); }
};

TEST_F(FormBuilderTest, DemoFormReadsSetsAndKeepsItsRowLimit)
{
    orvtest::Snmpd agent; // the system group is writable: the configuration sets none of it
    ASSERT_TRUE(orvtest::waitFor([] { return orvtest::udpPortBound(161); }, 60s));

    plat::Form form;
    BuiltForm built = BuildForm(&form, kDemoForm);
    EXPECT_EQ("Demo Form", form.caption());
    auto* name = qobject_cast<QLineEdit*>(built.widget("ED_Name"));
    auto* location = qobject_cast<QLineEdit*>(built.widget("ED_Location"));
    auto* memo = qobject_cast<QPlainTextEdit*>(built.widget("Memo_Information"));
    ASSERT_TRUE(name && location && memo);
    CvSnmpOIDsVisualControl* system = built.control("SystemControl");
    ASSERT_TRUE(plat::testing::processEventsUntil([&] { return system->Idle(); }, 120s));
    const auto shownName =
        orvtest::snmpTool("snmpget", {"-v1", "-c", "public", "-Oqv", "127.0.0.1", "1.3.6.1.2.1.1.5.0"});
    EXPECT_EQ(shownName.out, "\"" + name->text().toStdString() + "\"\n");
    EXPECT_TRUE(memo->toPlainText().contains("Get:Ok!.Request:System."));

    // Set writes what was typed; snmpget reads it back.
    plat::testing::typeText(location, "Rack 7");
    ASSERT_TRUE(plat::testing::clickButton(*form.client(), "Set"));
    ASSERT_TRUE(plat::testing::processEventsUntil([&] { return system->Idle(); }, 120s));
    EXPECT_TRUE(memo->toPlainText().contains("Set:Ok!.")) << memo->toPlainText().toStdString();
    auto got = orvtest::snmpTool("snmpget", {"-v1", "-c", "public", "-Oqv", "127.0.0.1", "1.3.6.1.2.1.1.6.0"});
    EXPECT_NE(std::string::npos, got.out.find("Rack 7")) << got.out << got.err;

    // The second page reads when it is selected; the list holds its one allowed row.
    auto* pages = built.widget("PageControl");
    ASSERT_NE(nullptr, pages);
    QMetaObject::invokeMethod(pages, "setCurrentIndex", Q_ARG(int, 1));
    CvSnmpOIDsVisualControl* interfaces = built.control("InterfaceControl");
    ASSERT_TRUE(plat::testing::processEventsUntil([&] { return interfaces->Idle(); }, 120s));
    auto* list = dynamic_cast<plat::ListView*>(built.widget("LV_Interfaces"));
    ASSERT_NE(nullptr, list);
    ASSERT_GE(list->items().count(), 1);

    // A new index over the limit: "Too many items!", and no request goes out.
    plat::testing::typeText(qobject_cast<QLineEdit*>(built.widget("ED_Index")), "999");
    plat::testing::typeText(qobject_cast<QLineEdit*>(built.widget("ED_Admin")), "2");
    ASSERT_TRUE(plat::testing::clickButton(*built.widget("TS_InterfaceControl"), "Set"));
    ASSERT_TRUE(plat::testing::processEventsUntil([&] { return interfaces->Idle(); }, 120s));
    EXPECT_EQ(-4, interfaces->LastResult().status);
    EXPECT_TRUE(memo->toPlainText().contains("Set:Too many items!."));

    QMetaObject::invokeMethod(pages, "setCurrentIndex", Q_ARG(int, 0));
    ASSERT_TRUE(plat::testing::processEventsUntil([&] { return system->Idle(); }, 120s));
    form.show();
    EXPECT_TRUE(plat::testing::grabToPng(form, plat::testing::outputDir() + "/modules-DemoForm.png"));
}

} // namespace

namespace {

OidDescriptor EntryOIDs[] = {{"1.3.6.1.4.1.32473.11.24.4.1.1.2", "MAC", CV_TYPE_MAC, CV_ACCESS_READ},
                             {"1.3.6.1.4.1.32473.11.24.4.1.1.3", "Ports", CV_TYPE_BINARY, CV_ACCESS_READWRITE},
                             {"1.3.6.1.4.1.32473.11.24.4.1.1.4", "Cost", CV_TYPE_INTEGER, CV_ACCESS_READWRITE},
                             {}};
const EditorSpec kEntryEditors[] = {
    {1, EditorKind::PortMap, "CK_P"}, {2, EditorKind::Edit, "ED_Cost", "Cost", true, "LB_Cost"}, {}};
OidDescriptor ModeOIDs[] = {{"1.3.6.1.4.1.32473.11.24.5.1.2", "Mode", CV_TYPE_INTEGER, CV_ACCESS_READWRITE}, {}};
const EditorSpec kModeEditors[] = {{0, EditorKind::Edit, "ED_Mode", "Mode", false, "LB_Mode"}, {}};
const ControlSpec kSharedPage[] = {{.name = "Entries",
                                    .table = EntryOIDs,
                                    .mode = CV_MODE_TABLE,
                                    .listName = "LV_Entries",
                                    .statusName = "Entries",
                                    .editors = kEntryEditors,
                                    .countName = "ST_EntryCount"},
                                   {.name = "Mode",
                                    .kind = ControlKind::Edits,
                                    .table = ModeOIDs,
                                    .flags = CV_FLAG_SCALAR0,
                                    .statusName = "Mode",
                                    .editors = kModeEditors,
                                    .samePage = true},
                                   {}};

TEST(FormBuilderLayout, ControlsShareAPageAndPortMapsShowThePortsPresent)
{
    plat::testing::ensureApplication();
    plat::Form form;
    FormSpec spec{"Shared", 600, 480, kSharedPage, "Memo_Shared"};
    spec.readAtCreate = false;
    std::vector<uint8_t> present(26, 1);
    present[24] = present[25] = 0; // no second slot
    const BuiltForm built = BuildForm(&form, spec, {}, &present);
    // One page: no page control; both controls built, the count under its own name.
    EXPECT_EQ(nullptr, built.widget("PageControl"));
    EXPECT_NE(nullptr, built.control("Entries"));
    EXPECT_NE(nullptr, built.control("Mode"));
    EXPECT_NE(nullptr, built.widget("ST_EntryCount"));
    EXPECT_EQ(nullptr, built.widget("ST_Count"));
    // The 26 boxes, the second slot's hidden; a hidden editor's label is hidden with it.
    for (int p = 1; p <= 26; ++p) {
        QWidget* box = built.widget("CK_P" + std::to_string(p));
        ASSERT_NE(nullptr, box) << p;
        EXPECT_EQ(p <= 24, box->isVisibleTo(&form)) << p;
    }
    EXPECT_FALSE(built.widget("LB_Cost")->isVisibleTo(&form));
    EXPECT_TRUE(built.widget("LB_Mode")->isVisibleTo(&form));
    // The shared control's editors sit below the port map.
    EXPECT_GT(built.widget("ED_Mode")->geometry().top(), built.widget("CK_P23")->parentWidget()->geometry().bottom());
}

// A group of single values shows only its editors' labels: status lines name its rows by them, as
// the captions show them (without a range, a colon or a shortcut mark); a row with a hidden editor
// keeps its name.
OidDescriptor NamedByLabelOIDs[] = {
    {"1.3.6.1.4.1.32473.11.28.2.7.1.2", "swIGMPTimeout", CV_TYPE_INTEGER, CV_ACCESS_READWRITE},
    {"1.3.6.1.4.1.32473.11.28.2.7.1.1", "PreambleType", CV_TYPE_INTEGER, CV_ACCESS_READWRITE},
    {"1.3.6.1.4.1.32473.11.28.2.7.1.3", "Hello Time", CV_TYPE_INTEGER, CV_ACCESS_READWRITE},
    {"1.3.6.1.4.1.32473.11.28.2.7.1.4", "swL2PortState", CV_TYPE_INTEGER, CV_ACCESS_READWRITE},
    {"1.3.6.1.4.1.32473.11.28.2.7.1.5", "Filtering & Snooping", CV_TYPE_INTEGER, CV_ACCESS_READWRITE},
    {}};
const EditorSpec kNamedByLabelEditors[] = {{0, EditorKind::Edit, "ED_Timer", "Age-out  Timer (30-9999)"},
                                           {1, EditorKind::Combo, "CB_Preamble", "Preamble Type :"},
                                           {2, EditorKind::Edit, "ED_Hello", "Hello (1-10)"},
                                           {3, EditorKind::Check, "CK_State", "CK_State", true},
                                           {4, EditorKind::Check, "CK_Snoop", "IP &Filtering && Snooping"},
                                           {}};
const ControlSpec kNamedByLabelPage[] = {{.name = "Named",
                                          .kind = ControlKind::Edits,
                                          .table = NamedByLabelOIDs,
                                          .flags = CV_FLAG_SCALAR0,
                                          .statusName = "Named",
                                          .editors = kNamedByLabelEditors},
                                         {}};

TEST(FormBuilderLayout, FieldsNamedByObjectNamesAreNamedByTheirLabels)
{
    plat::testing::ensureApplication();
    plat::Form form;
    FormSpec spec{"Named", 520, 300, kNamedByLabelPage, "Memo_Named"};
    spec.readAtCreate = false;
    BuildForm(&form, spec);
    EXPECT_EQ("Age-out Timer, Preamble Type, Hello, swL2PortState, IP Filtering & Snooping",
              devlib::FieldNames(NamedByLabelOIDs, {0, 1, 2, 3, 4}));
}

// Escape closes a built form shown modally as Cancel does, from whichever editor has the focus;
// a form that is not modal stays open.
TEST(FormBuilderLayout, EscapeClosesAModalFormAsCancelDoes)
{
    plat::testing::ensureApplication();
    auto escape = [](QWidget* target) {
        QKeyEvent key(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(target, &key);
    };
    plat::Form form;
    FormSpec spec{"Named", 520, 300, kNamedByLabelPage, "Memo_Named"};
    spec.readAtCreate = false;
    const BuiltForm built = BuildForm(&form, spec);
    form.show();
    escape(built.widget("ED_Timer"));
    EXPECT_TRUE(form.isVisible());
    plat::testing::ScriptedResponder r;
    bool ran = false;
    r.onModal([&](QWidget&) {
        ran = true;
        escape(built.widget("ED_Timer"));
        EXPECT_FALSE(form.isVisible());
        if (form.isVisible()) // not closed: ended here, not by the test's time limit
            form.setModalResult(plat::mrOk);
    });
    EXPECT_EQ(plat::mrCancel, form.showModal());
    EXPECT_TRUE(ran);
    EXPECT_FALSE(form.isVisible());
}

OidDescriptor DescriptionOIDs[] = {{"1.3.6.1.2.1.1.1", "System Description", CV_TYPE_OCTETS, CV_ACCESS_READ}, {}};
const EditorSpec kDescriptionEditors[] = {{0, EditorKind::Static, "ST_SystemDescription", "System Description"}, {}};
const ControlSpec kDescriptionPage[] = {{.name = "General",
                                         .kind = ControlKind::Edits,
                                         .table = DescriptionOIDs,
                                         .flags = CV_FLAG_SCALAR0,
                                         .statusName = "General Information",
                                         .editors = kDescriptionEditors},
                                        {}};

TEST(FormBuilderLayout, StaticTextsHoldALongValueOfTheAgent)
{
    plat::testing::ensureApplication();
    plat::Form form;
    FormSpec spec{"System Configuration", 600, 470, kDescriptionPage, "Memo_SystemConfig"};
    spec.readAtCreate = false;
    const BuiltForm built = BuildForm(&form, spec);
    auto* description = qobject_cast<plat::StaticText*>(built.widget("ST_SystemDescription"));
    ASSERT_NE(nullptr, description);
    // As long as the devices give (80 characters): whole.
    const std::string usual = "VSM-7421G Stackable Switch, 22 Ports, 100FX Slot, Gigabit Slot, Firmware 2.10.07";
    description->setText(QString::fromStdString(usual));
    form.show();
    plat::testing::processEvents(0);
    EXPECT_EQ(description->shownText().toStdString(), usual);
    for (const plat::testing::CutText& cut : plat::testing::cutTexts(form))
        ADD_FAILURE() << plat::testing::describe(cut);
    // As long as a description may be (255 characters): shown cut (whole in its tool tip), its text
    // whole.
    std::string longest = usual;
    while (longest.size() < 255)
        longest += ", stack member " + std::to_string(longest.size());
    longest.resize(255);
    description->setText(QString::fromStdString(longest));
    EXPECT_TRUE(description->shownText().endsWith(QChar(0x2026)));
    EXPECT_EQ(longest, description->text().toStdString());
    for (const plat::testing::CutText& cut : plat::testing::cutTexts(form))
        ADD_FAILURE() << plat::testing::describe(cut);
}

// A list that gives room to the fields under it keeps its height as its form grows and shrinks:
// it grows in width only, never down over those fields.
TEST(FormBuilderLayout, AListShortenedForTheFieldsUnderItKeepsAboveThem)
{
    plat::testing::ensureApplication();
    plat::Form form;
    form.setBorderStyle(plat::bsSizeable);
    FormSpec spec{"Demo Form", 560, 400, kControls};
    spec.readAtCreate = false;
    const BuiltForm built = BuildForm(&form, spec);
    QWidget* list = built.widget("LV_Interfaces");
    QWidget* fields = built.widget("ED_Index");
    ShortenList(list, 60);
    const int height = list->height();
    // The list's page in front: a page behind is sized when it comes to the front.
    qobject_cast<QTabWidget*>(built.widget("PageControl"))->setCurrentIndex(1);
    form.show();
    plat::testing::processEvents(0);
    const int width = list->width();
    for (const QSize& size : {QSize(560, 400), QSize(700, 520), QSize(560, 400)}) {
        form.setClientSize(size.width(), size.height());
        plat::testing::processEvents(0);
        EXPECT_EQ(height, list->height()) << size.width();
        EXPECT_EQ(size.width() - 560, list->width() - width) << size.width();
        EXPECT_LT(list->geometry().bottom(), fields->y()) << size.width();
        for (const std::string& fault : plat::testing::geometryFaults(form))
            ADD_FAILURE() << fault;
    }
}

} // namespace
