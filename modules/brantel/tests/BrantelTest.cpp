// Brantel's forms against the simulated VSM-7422: the port lists of the start, each form's first
// reads and values, its writes read back with snmpget, and the checks of its input.
#include <devlib/controls/CvSnmpOIDsListviewControl.h>
#include <devlib/core/CvSnmpControl.h>
#include <modules/brantel/BrantelForms.h>
#include <modules/brantel/Mainform.h>
#include <modules/common/tests/ListFormCases.h>
#include <plat/Controls.h>
#include <plat/ListView.h>
#include <plat/Rtl.h>
#include <plat/testing/GuiTest.h>
#include <plat/testing/ScriptedResponder.h>
#include <plat/testing/TextFit.h>
#include <plat/testing/UserInput.h>
#include <tests/support/TestSupport.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <sstream>

namespace brantel::testing {
namespace {

using namespace std::chrono_literals;
using plat::testing::processEventsUntil;

constexpr const char* kAgent = "1.3.6.1.4.1.32473.12.1";
constexpr const char* kCommon = "1.3.6.1.4.1.32473.12.2";

bool formIdle(const TBrantelForm* f)
{
    for (const auto& [name, control] : f->Built.controls)
        if (!control->Idle())
            return false;
    return true;
}

template <typename T>
T* widget(const TBrantelForm* f, const char* name)
{
    T* w = qobject_cast<T*>(f->Widget(name));
    EXPECT_NE(nullptr, w) << name;
    return w;
}

plat::ListView* listOf(const TBrantelForm* f)
{
    for (const auto& [name, control] : f->Built.controls)
        if (auto* lv = dynamic_cast<devlib::CvSnmpOIDsListviewControl*>(control))
            return lv->List();
    return nullptr;
}

void selectRow(const TBrantelForm* f, const std::string& key)
{
    plat::ListView* list = listOf(f);
    plat::ListItem* item = list ? list->findCaption(key) : nullptr;
    ASSERT_NE(nullptr, item) << key;
    list->setSelected(item);
    if (list->OnClick)
        list->OnClick(list);
}

void typeInto(QLineEdit* edit, const std::string& value)
{
    edit->setFocus();
    edit->clear();
    plat::testing::typeText(edit, value);
    plat::testing::leave(edit);
}

void typeAddress(const TBrantelForm* f, const char* prefix, const std::string& dotted)
{
    std::istringstream in(dotted);
    std::string part;
    for (int i = 1; std::getline(in, part, '.'); ++i)
        typeInto(widget<QLineEdit>(f, (std::string(prefix) + std::to_string(i)).c_str()), part);
}

void click(TBrantelForm* f, const char* button)
{
    f->Button(button)->click();
    ASSERT_TRUE(processEventsUntil([&] { return formIdle(f); }, 20s));
}

std::string agentValue(const std::string& oid)
{
    std::string v = orvtest::snmpGetValue(oid);
    if (v.size() >= 2 && v.front() == '"' && v.back() == '"')
        v = v.substr(1, v.size() - 2);
    return v;
}

class BrantelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        plat::testing::ensureApplication();
        setenv("XDG_RUNTIME_DIR", runtime.path().c_str(), 1);
        setenv("ORV_USER_DIR", runtime.file("user").c_str(), 1);
        agent = std::make_unique<orvtest::SimSwitch>("vsm7422");
        modules::ModuleArguments args;
        args.address = "127.0.0.1";
        args.readCommunity = "public";
        args.writeCommunity = "private";
        main = std::make_unique<TMain_Form>(args);
    }
    void TearDown() override
    {
        main.reset();
        devlib::DestroySnmpSession();
        agent.reset();
    }
    template <typename T>
    std::unique_ptr<T> open(const char* table)
    {
        std::unique_ptr<T> f(dynamic_cast<T*>(CreateBrantelForm(table, *main)));
        EXPECT_NE(nullptr, f) << table;
        if (f) {
            f->showForm();
            EXPECT_TRUE(processEventsUntil([&] { return formIdle(f.get()); }, 20s));
        }
        return f;
    }

    orvtest::TempDir runtime;
    std::unique_ptr<orvtest::SimSwitch> agent;
    std::unique_ptr<TMain_Form> main;
};

TEST_F(BrantelTest, PortListsFollowTheEntityAndTrunkTables)
{
    EXPECT_EQ("CorvaneCreatorForm", main->caption());
    const devlib::OidLabel* ports = main->PortOptions.Entries();
    ASSERT_EQ(27, devlib::CountOptions(ports));
    EXPECT_STREQ("All Port", ports[0].label);
    EXPECT_EQ(1, ports[1].value);
    EXPECT_STREQ("Port 1", ports[1].label);
    EXPECT_STREQ("S1P2", ports[26].label);
    EXPECT_EQ(2, main->SlotPortsShown);
    // Trunk 1 (enabled) holds ports 1 and 2; trunk 2 (disabled) holds S1P1.
    const devlib::OidLabel* free = main->FreePortOptions.Entries();
    ASSERT_EQ(25, devlib::CountOptions(free));
    EXPECT_STREQ("Port 3", free[1].label);
    EXPECT_EQ(3, free[1].value);
    EXPECT_EQ(1, devlib::IndexOfLabel(free, "S1P1") > 0 ? 1 : 0);
    EXPECT_EQ((std::vector<std::string>{"Port 1", "Port 2"}), TrunkMemberNames("C0000000"));
    EXPECT_EQ((std::vector<std::string>{"S1P1"}), TrunkMemberNames("00000080"));
    EXPECT_EQ((std::vector<std::string>{"Port 9"}), TrunkMemberNames("0080"));
    EXPECT_EQ(nullptr, CreateBrantelForm("brantel_trap", *main));
}

struct FormCase {
    const char* table;
    const char* caption;
    std::vector<std::string> reads;
    std::string rowKey;
    int cell;
    std::string value;
    std::function<void(TBrantelForm*)> write;
    std::vector<std::pair<std::string, std::string>> written;
};

std::vector<FormCase> formCases()
{
    const std::string a = kAgent, c = kCommon;
    return {
        {"Brantel_BasicInfo",
         "Basic Info Table : ",
         {a + ".1.1.0", a + ".1.2.1."},
         "1",
         0,
         "RFC1213 MIB-II",
         nullptr,
         {}},
        {"Brantel_IGMPInfo", "IGMP Information Table : ", {c + ".3.7.1."}, "1", 1, "01005E010101", nullptr, {}},
        {"Brantel_IGMPQueryInfo", "IGMP Query Information Table : ", {c + ".3.5.1."}, "2", 0, "20", nullptr, {}},
        {"Brantel_Trap",
         "Trap Receiver Table : ",
         {a + ".4.1.1.", "1.3.6.1.4.1.32473.11.36.2.5.2.13.0"},
         "192.168.0.6",
         0,
         "traps",
         [](TBrantelForm* f) {
             typeAddress(f, "Edit_IP", "10.0.0.9");
             typeInto(widget<QLineEdit>(f, "Edit_CmmStr"), "mgr");
             click(f, "Set");
         },
         {{a + ".4.1.1.2.10.0.0.9", "mgr"}, {a + ".4.1.1.3.10.0.0.9", "3"}}},
        {"Brantel_BasicConf",
         "Basic Configure Table : ",
         {a + ".2.1.1."},
         "3",
         3,
         "switch.cfg",
         [](TBrantelForm* f) {
             selectRow(f, "3");
             typeInto(widget<QLineEdit>(f, "ED_SwFile"), "new.cfg");
             plat::testing::tick(widget<QCheckBox>(f, "CK_ActiveStatus"), true);
             click(f, "Button1");
         },
         {{a + ".2.1.1.5.3", "new.cfg"}, {a + ".2.1.1.8.3", "3"}, {a + ".2.1.1.3.3", "192.168.0.2"}}},
        {"Brantel_IPConf",
         "IP Configure Table :",
         {a + ".3.3.0"},
         "",
         0,
         "Manual",
         [](TBrantelForm* f) {
             plat::testing::choose(widget<QComboBox>(f, "Combo_IPMethod"), "DHCP");
             click(f, "BT_Set");
         },
         {{a + ".3.3.0", "4"}, {"1.3.6.1.4.1.32473.11.36.2.5.2.3.0", "255.255.255.0"}}},
        {"Brantel_PortTrunk",
         "Port Trunk Table :",
         {c + ".1.3.1."},
         "1",
         0,
         "T1",
         [](TBrantelForm* f) {
             selectRow(f, "1");
             plat::testing::tick(widget<QCheckBox>(f, "CB_3"), true);
             click(f, "Button1");
         },
         {{c + ".1.3.1.4.1", "E0 00 00 00"}, {c + ".1.3.1.5.1", "1"}}},
        {"Brantel_IGMP",
         "IGMP Control Table :",
         {c + ".3.3.1."},
         "1",
         0,
         "125",
         [](TBrantelForm* f) {
             typeInto(widget<QLineEdit>(f, "ED_VID"), "5");
             typeInto(widget<QLineEdit>(f, "ED_Interval"), "100");
             typeInto(widget<QLineEdit>(f, "ED_MaxResponse"), "10");
             typeInto(widget<QLineEdit>(f, "ED_Robustness"), "3");
             click(f, "BT_Add");
         },
         {{c + ".3.3.1.1.5", "5"}, {c + ".3.3.1.2.5", "100"}, {c + ".3.3.1.4.5", "3"}, {c + ".3.3.1.7.5", "4"}}},
        {"Brantel_PortMirror",
         "Port Mirror Table:",
         {c + ".2.2.1.2.1"},
         "",
         0,
         "Port 3",
         [](TBrantelForm* f) {
             plat::testing::choose(widget<QComboBox>(f, "Combo_SourcePort"), "Port 5");
             click(f, "BT_Set");
         },
         {{c + ".2.2.1.2.1", "5"}, {c + ".2.2.1.3.1", "4"}}},
    };
}

// Opens a form, waits for its first reads and checks its caption, its reads and a value it shows.
std::unique_ptr<TBrantelForm> openAndCheck(const FormCase& fc, const TSwitchPorts& sw, const orvtest::SimSwitch* agent)
{
    const size_t logged = agent ? agent->log().size() : 0;
    std::unique_ptr<TBrantelForm> f(dynamic_cast<TBrantelForm*>(CreateBrantelForm(fc.table, sw)));
    EXPECT_NE(nullptr, f);
    if (!f)
        return f;
    f->showForm();
    EXPECT_TRUE(processEventsUntil([&] { return formIdle(f.get()); }, 20s));
    EXPECT_EQ(std::string(fc.caption) + "127.0.0.1", f->caption());
    const auto log = agent ? agent->log() : std::vector<std::string>();
    for (const std::string& read : agent ? fc.reads : std::vector<std::string>()) {
        bool asked = false;
        for (size_t i = logged; i < log.size(); ++i)
            asked = asked || (log[i].find("\"type\":\"get") != std::string::npos &&
                              log[i].find("\"oid\":\"" + read) != std::string::npos);
        EXPECT_TRUE(asked) << read;
    }
    if (!fc.rowKey.empty()) {
        plat::ListItem* row = listOf(f.get())->findCaption(fc.rowKey);
        EXPECT_NE(nullptr, row);
        if (row)
            EXPECT_EQ(fc.value, row->subItem(fc.cell));
    } else {
        const char* combo = std::string(fc.table) == "Brantel_IPConf" ? "Combo_IPMethod" : "Combo_SourcePort";
        EXPECT_EQ(fc.value, widget<QComboBox>(f.get(), combo)->currentText().toStdString());
    }
    return f;
}

TEST_F(BrantelTest, EveryFormReadsShowsAndWritesItsObjects)
{
    for (const FormCase& fc : formCases()) {
        SCOPED_TRACE(fc.table);
        std::unique_ptr<TBrantelForm> f = openAndCheck(fc, *main, agent.get());
        ASSERT_NE(nullptr, f);
        const std::string png = plat::testing::outputDir() + "/Brantel-" + f->objectName().toStdString() + ".png";
        EXPECT_TRUE(plat::testing::grabToPng(*f, png));
        if (fc.write) {
            plat::testing::ScriptedResponder r;
            fc.write(f.get());
            EXPECT_TRUE(r.messages().empty());
            // The newest line of the status (a field the Set left out stays named before it).
            const std::string status = f->StatusText();
            const size_t kept = status.rfind(".  ");
            const std::string newest = kept == std::string::npos ? status : status.substr(kept + 3);
            EXPECT_TRUE(newest.rfind("Get:Ok!", 0) == 0 || newest.rfind("Set:Ok!", 0) == 0) << status;
            for (const auto& [oid, value] : fc.written)
                EXPECT_EQ(value, agentValue(oid).substr(0, value.size())) << oid;
        }
    }
}

// The status line in the forms at their designed sizes: a line longer than the window reads from
// its outcome on and is cut at its end; the whole line stays the panel's text and tool tip, and
// the window keeps its size.
TEST_F(BrantelTest, LongStatusLinesAreCutAtTheirEnd)
{
    for (const char* table : {"Brantel_IPConf", "Brantel_PortTrunk", "Brantel_PortMirror", "Brantel_Trap"}) {
        SCOPED_TRACE(table);
        std::unique_ptr<TBrantelForm> f = open<TBrantelForm>(table);
        ASSERT_NE(nullptr, f);
        auto* panel = qobject_cast<plat::StatusPanel*>(f->StatusPanel());
        ASSERT_NE(nullptr, panel);
        const QSize designed = f->size();
        const std::string time = plat::FormatDateTime("hh:nn:ss ampm", plat::Now());
        const std::string line =
            "Set:Can't write read-only object in filed(Port Trunk Member List, Port Trunk Master Port)!"
            ".Request:Port Trunk Information Table.Received at " +
            time + ".";
        panel->setText(line);
        plat::testing::processEvents(0);
        const std::string shown = panel->QLabel::text().toStdString();
        EXPECT_EQ(line, panel->text());
        EXPECT_EQ(line, panel->toolTip().toStdString());
        EXPECT_EQ(0u, shown.rfind("Set:Can't write", 0)) << shown;
        const std::string ellipsis = "\u2026";
        ASSERT_GT(shown.size(), ellipsis.size());
        EXPECT_EQ(shown.size() - ellipsis.size(), shown.rfind(ellipsis)) << shown;
        EXPECT_EQ(0u, line.rfind(shown.substr(0, shown.size() - ellipsis.size()), 0)) << shown;
        EXPECT_LE(panel->fontMetrics().horizontalAdvance(panel->QLabel::text()), panel->contentsRect().width());
        EXPECT_TRUE(plat::testing::cutTexts(*f).empty());
        EXPECT_EQ(designed, f->size());
        const std::string png =
            plat::testing::outputDir() + "/Brantel-status-" + f->objectName().toStdString() + ".png";
        EXPECT_TRUE(plat::testing::grabToPng(*f, png));
    }
}

TEST_F(BrantelTest, TrunkChecksAndTakenPorts)
{
    auto f = open<TPortTrunkForm>("Brantel_PortTrunk");
    ASSERT_NE(nullptr, f);
    ASSERT_EQ(26u, f->PortBoxes.size());
    EXPECT_TRUE(f->PortBoxes[25]->isVisibleTo(f.get()));
    selectRow(f.get(), "1");
    EXPECT_TRUE(f->PortBoxes[0]->isChecked() && f->PortBoxes[0]->isEnabled());
    EXPECT_TRUE(f->PortBoxes[1]->isChecked());
    EXPECT_FALSE(f->PortBoxes[24]->isEnabled()); // S1P1 belongs to trunk 2
    EXPECT_TRUE(f->PortBoxes[2]->isEnabled());

    struct Case {
        std::vector<int> front;
        std::vector<int> slot;
        const char* message;
    };
    const Case cases[] = {{{1, 2, 3, 4, 5, 6, 7, 8, 9}, {}, "The trunk member can't over eight!"},
                          {{1, 2}, {25}, "The Media Type must be the same!"}};
    for (const Case& c : cases) {
        for (QCheckBox* box : f->PortBoxes)
            plat::testing::tick(box, false);
        for (int p : c.front)
            plat::testing::tick(f->PortBoxes[size_t(p - 1)], true);
        for (int s : c.slot)
            plat::testing::tick(f->PortBoxes[size_t(s)], true);
        const size_t sets = agent->requests("set", kCommon).size();
        plat::testing::ScriptedResponder r;
        r.answerMessage(plat::mrOk, c.message);
        f->Button1Click();
        EXPECT_EQ(0, r.pending()) << c.message;
        EXPECT_EQ(sets, agent->requests("set", kCommon).size());
    }
    // Eight front ports without the slot ports pass (S1P1 is trunk 2's: the user cannot tick it,
    // so neither slot port goes with them); the state box writes 2 when cleared.
    for (QCheckBox* box : f->PortBoxes)
        plat::testing::tick(box, false);
    for (int p = 1; p <= 8; ++p)
        plat::testing::tick(f->PortBoxes[size_t(p - 1)], true);
    plat::testing::tick(widget<QCheckBox>(f.get(), "CK_State"), false);
    click(f.get(), "Button1");
    EXPECT_EQ("FF 00 00 00", agentValue(std::string(kCommon) + ".1.3.1.4.1").substr(0, 11));
    EXPECT_EQ("2", agentValue(std::string(kCommon) + ".1.3.1.5.1"));
}

TEST_F(BrantelTest, MirrorTrapsIgmpAndIpChecks)
{
    {
        auto f = open<TPortMirrorForm>("Brantel_PortMirror");
        auto* target = widget<QComboBox>(f.get(), "Combo_TargetPort");
        auto* source = widget<QComboBox>(f.get(), "Combo_SourcePort");
        EXPECT_EQ(-1, target->findText("Port 1")); // a trunk member: source only
        EXPECT_NE(-1, source->findText("Port 1"));
        plat::testing::choose(source, "Port 4");
        plat::testing::ScriptedResponder r;
        r.answerMessage(plat::mrOk, "The target port can't be the same as the source port!");
        f->BT_SetClick();
        EXPECT_EQ(0, r.pending());
        plat::testing::tick(widget<QCheckBox>(f.get(), "CK_Status"), true);
        plat::testing::choose(source, "Port 6");
        click(f.get(), "BT_Set");
        EXPECT_EQ("1", agentValue(std::string(kCommon) + ".2.2.1.5.1"));
    }
    {
        auto f = open<TTrap_Receiver>("Brantel_Trap");
        EXPECT_FALSE(f->Button("Remove")->isVisible());
        selectRow(f.get(), "192.168.0.5");
        EXPECT_TRUE(f->Button("Remove")->isVisible());
        EXPECT_EQ("192", f->Edit_IP[0]->text().toStdString());
        click(f.get(), "Remove");
        EXPECT_EQ("2", agentValue(std::string(kAgent) + ".4.1.1.3.192.168.0.5"));
        f->ReceiverControl->List()->clearSelection();
        f->TrapListViewClick();
        EXPECT_FALSE(f->Button("Remove")->isVisible());
        EXPECT_TRUE(f->Edit_IP[0]->text().isEmpty());
        plat::testing::ScriptedResponder r;
        r.answerMessage(plat::mrOk, "Please Enter IP Address !");
        f->SetClick();
        EXPECT_EQ(0, r.pending());
    }
    {
        auto f = open<TIGMPForm>("Brantel_IGMP");
        typeInto(widget<QLineEdit>(f.get(), "ED_MaxResponse"), "12");
        selectRow(f.get(), "2");
        EXPECT_TRUE(f->Button("BT_Remove")->isVisible());
        EXPECT_FALSE(f->Button("BT_Add")->isVisible());
        click(f.get(), "BT_Remove");
        EXPECT_EQ("6", agentValue(std::string(kCommon) + ".3.3.1.7.2"));
        EXPECT_TRUE(widget<QLineEdit>(f.get(), "ED_VID")->text().isEmpty());
        // The form empties the VLAN ID, interval and robustness; Max Response shows again what
        // the user had entered before the line was chosen.
        EXPECT_EQ("12", widget<QLineEdit>(f.get(), "ED_MaxResponse")->text().toStdString());
    }
    {
        auto f = open<TBasicConfigForm>("Brantel_BasicConf");
        selectRow(f.get(), "1");
        EXPECT_FALSE(widget<QComboBox>(f.get(), "Combo_LoadType")->isEnabled());
        selectRow(f.get(), "3");
        EXPECT_TRUE(widget<QComboBox>(f.get(), "Combo_LoadType")->isEnabled());
        // After a Set and its re-read no entry is selected: Set writes nothing.
        click(f.get(), "Button1");
        ASSERT_EQ(nullptr, listOf(f.get())->selected());
        const size_t sets = agent->requests("set", kAgent).size();
        ASSERT_LT(0u, sets);
        click(f.get(), "Button1");
        EXPECT_EQ(sets, agent->requests("set", kAgent).size());
    }
    {
        auto f = open<TIPConfForm>("Brantel_IPConf");
        plat::testing::choose(widget<QComboBox>(f.get(), "Combo_IPMethod"), 2);
        f->Combo_IPMethodChange();
        // The address edits hide with their captions.
        for (const char* name : {"PL_IP", "PL_SubNet", "PL_Gateway", "Label_IP", "Label_SubNet", "Label_Gateway"})
            EXPECT_FALSE(f->Widget(name)->isVisible()) << name;
        const size_t sets = agent->requests("set", kAgent).size();
        struct Case {
            std::vector<QLineEdit*>* edits;
            const char* text;
        };
        for (const Case& c : {Case{&f->ED_Gateway, "Don't leave empty field in Gateway address!"},
                              Case{&f->ED_SubNet, "Don't leave empty field in Subnet address!"},
                              Case{&f->ED_IP, "Don't leave empty field in IP address!"}}) {
            c.edits->at(3)->clear();
            f->BT_SetClick();
            EXPECT_EQ(c.text, qobject_cast<plat::StatusPanel*>(f->StatusPanel())->text());
        }
        EXPECT_EQ(sets, agent->requests("set", kAgent).size());
    }
}

// Every value of the mirror entry answered in a type its field does not take: the form shows
// none of them (no port, no direction, the box partly ticked), and Set sends nothing and says
// why, naming each field once, rather than comparing two ports nobody knows.
TEST_F(BrantelTest, MirrorWithNoValueKnownNamesTheFieldsItCouldNotWrite)
{
    const std::string entry = std::string(kCommon) + ".2.2.1.";
    for (int column = 2; column <= 5; ++column)
        ASSERT_EQ("ok", agent->control("set " + entry + std::to_string(column) + ".1 6 1.3.6.1.4.1.32473.99"));
    auto f = open<TPortMirrorForm>("Brantel_PortMirror");
    for (const char* name : {"Combo_SourcePort", "Combo_TargetPort", "Combo_Direction"})
        EXPECT_EQ(-1, widget<QComboBox>(f.get(), name)->currentIndex()) << name;
    auto* box = widget<QCheckBox>(f.get(), "CK_Status");
    EXPECT_EQ(Qt::PartiallyChecked, box->checkState());
    plat::testing::ScriptedResponder r;
    const size_t sets = agent->requests("set", entry).size();
    click(f.get(), "BT_Set");
    EXPECT_TRUE(r.messages().empty()) << r.messageTexts().front();
    EXPECT_EQ(sets, agent->requests("set", entry).size());
    const std::string status = qobject_cast<plat::StatusPanel*>(f->StatusPanel())->text();
    EXPECT_EQ(0u, status.find("Set:No value was read whole or entered in field(")) << status;
    // Each named by the label beside its editor, not by its object's name.
    for (const char* field : {"Source Port", "Target Port", "Mirror Direction", "Mirroring Status"}) {
        const size_t at = status.find(field);
        EXPECT_NE(std::string::npos, at) << field << ": " << status;
        EXPECT_EQ(std::string::npos, status.find(field, at + 1)) << field << ": " << status;
    }
}

// A receiver added by the form gets its community and state, not its address column: a step of
// the walk that follows answers the address of the next line and the community and state of the
// new one. The new receiver is listed on a line of its own, its address the row's index, and every line
// takes only what the agent answered at its own instance, so a Remove of the next line, in a
// later opening of the hidden form, sends its own state and no other line's community.
TEST_F(BrantelTest, ATrapLineHoldsOnlyWhatItsOwnInstanceAnswered)
{
    const std::string address = std::string(kAgent) + ".4.1.1.1.", community = std::string(kAgent) + ".4.1.1.2.",
                      state = std::string(kAgent) + ".4.1.1.3.";
    auto f = open<TTrap_Receiver>("Brantel_Trap");
    ASSERT_NE(nullptr, f);
    for (size_t i = 0; i < 4; ++i)
        typeInto(f->Edit_IP[i], std::vector<std::string>{"10", "77", "9", "23"}[i]);
    typeInto(widget<QLineEdit>(f.get(), "Edit_CmmStr"), "rec0");
    click(f.get(), "Set");
    ASSERT_EQ("rec0", agentValue(community + "10.77.9.23"));
    ASSERT_NE("10.77.9.23", agentValue(address + "10.77.9.23"));
    plat::ListItem* line = listOf(f.get())->findCaption("192.168.0.5");
    ASSERT_NE(nullptr, line);
    EXPECT_EQ("public", line->subItem(0));
    const plat::ListItem* added = listOf(f.get())->items().item(line->index() - 1);
    ASSERT_NE(nullptr, added);
    EXPECT_EQ("10.77.9.23", added->caption());
    EXPECT_EQ("rec0", added->subItem(0));

    // Closed (hidden) and opened again, the line chosen and removed: the Sets it made.
    auto remove = [&]() {
        EXPECT_TRUE(f->closeForm());
        f->showForm();
        EXPECT_TRUE(processEventsUntil([&] { return formIdle(f.get()); }, 20s));
        selectRow(f.get(), "192.168.0.5");
        EXPECT_NE("rec0", widget<QLineEdit>(f.get(), "Edit_CmmStr")->text().toStdString());
        const size_t before = agent->requests("set", kAgent).size();
        click(f.get(), "Remove");
        const std::vector<std::string> sets = agent->requests("set", kAgent);
        for (size_t i = before; i < sets.size(); ++i)
            EXPECT_EQ(std::string::npos, sets[i].find("rec0")) << sets[i];
        EXPECT_EQ("public", agentValue(community + "192.168.0.5"));
        return sets.size() - before;
    };
    EXPECT_EQ(1u, remove()) << f->StatusText();
    EXPECT_EQ("2", agentValue(state + "192.168.0.5"));
}

// A receiver added with its community left empty is created whole: its Set carries the empty
// community beside the state, typed into a fresh form or over a chosen line (whose community the
// edit lets go of), and the status names no field.
TEST_F(BrantelTest, ANewReceiverWithItsCommunityLeftEmptyIsCreatedWhole)
{
    const std::string community = std::string(kAgent) + ".4.1.1.2.", state = std::string(kAgent) + ".4.1.1.3.";
    auto f = open<TTrap_Receiver>("Brantel_Trap");
    ASSERT_NE(nullptr, f);
    for (const char* chosen : {static_cast<const char*>(nullptr), "192.168.0.5"}) {
        SCOPED_TRACE(chosen ? chosen : "fresh");
        const std::string address = chosen ? "10.77.9.25" : "10.77.9.24";
        if (chosen)
            selectRow(f.get(), chosen);
        typeAddress(f.get(), "Edit_IP", address);
        EXPECT_TRUE(widget<QLineEdit>(f.get(), "Edit_CmmStr")->text().isEmpty());
        const size_t before = agent->requests("set", kAgent).size();
        click(f.get(), "Set");
        const std::vector<std::string> sets = agent->requests("set", kAgent);
        ASSERT_EQ(before + 1, sets.size()) << f->StatusText();
        EXPECT_NE(std::string::npos,
                  sets.back().find("{\"oid\":\"" + community + address + "\",\"type\":4,\"value\":\"\""))
            << sets.back();
        EXPECT_NE(std::string::npos,
                  sets.back().find("{\"oid\":\"" + state + address + "\",\"type\":2,\"value\":\"3\""))
            << sets.back();
        EXPECT_EQ(std::string::npos, f->StatusText().find("field(")) << f->StatusText();
    }
    EXPECT_EQ("public", agentValue(community + "192.168.0.5"));

    // The address of a listed receiver typed with no line chosen names a receiver the switch
    // holds: its community, left empty, is not written over, and the status names it.
    f->ReceiverControl->List()->clearSelection();
    f->TrapListViewClick();
    typeAddress(f.get(), "Edit_IP", "192.168.0.6");
    click(f.get(), "Set");
    EXPECT_EQ("traps", agentValue(community + "192.168.0.6"));
    EXPECT_EQ("3", agentValue(state + "192.168.0.6"));
    EXPECT_NE(std::string::npos, f->StatusText().find("field(Community String)")) << f->StatusText();
}

// A receiver whose address column the agent does not answer is listed with the address its index
// says, and that address typed names it: Add/Modify with the community left empty keeps the
// receiver's community (named as not written when no line was chosen, sent as read from the
// chosen line).
TEST_F(BrantelTest, AReceiverWithoutItsAddressColumnIsNamedByItsIndex)
{
    const std::string receiver = std::string(kAgent) + ".4.1.1.";
    const std::string address = "10.2.2.11";
    const struct {
        const char* name;
        bool choose; // the line chosen by a click before the address is typed
    } cases[] = {{"typed", false}, {"line chosen", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ("ok", agent->control("set " + receiver + "2." + address + " 4 alarm"));
        ASSERT_EQ("ok", agent->control("set " + receiver + "3." + address + " 2 3"));
        auto f = open<TTrap_Receiver>("Brantel_Trap");
        ASSERT_NE(nullptr, f);
        plat::ListItem* line = listOf(f.get())->findCaption(address);
        ASSERT_NE(nullptr, line) << f->StatusText();
        EXPECT_EQ("alarm", line->subItem(0));
        if (c.choose) {
            selectRow(f.get(), address);
            EXPECT_EQ("alarm", widget<QLineEdit>(f.get(), "Edit_CmmStr")->text().toStdString());
        } else {
            typeAddress(f.get(), "Edit_IP", address);
        }
        const size_t before = agent->requests("set", kAgent).size();
        click(f.get(), "Set");
        const std::vector<std::string> sets = agent->requests("set", kAgent);
        ASSERT_EQ(before + 1, sets.size()) << f->StatusText();
        if (c.choose) {
            EXPECT_NE(std::string::npos,
                      sets.back().find(receiver + "2." + address + "\",\"type\":4,\"value\":\"alarm\""))
                << sets.back();
        } else {
            EXPECT_EQ(std::string::npos, sets.back().find(receiver + "2." + address)) << sets.back();
            EXPECT_NE(std::string::npos, f->StatusText().find("field(Community String)")) << f->StatusText();
        }
        EXPECT_EQ("alarm", agentValue(receiver + "2." + address));
        EXPECT_EQ("3", agentValue(receiver + "3." + address));
    }
}

// The list's empty part clicked, as a user lets go of the chosen line.
void clickEmptyArea(TBrantelForm* f)
{
    QTreeView* rows = listOf(f)->reportView();
    const QPoint empty(rows->viewport()->width() / 2, rows->viewport()->height() - 4);
    ASSERT_FALSE(rows->indexAt(empty).isValid());
    QTest::mouseClick(rows->viewport(), Qt::LeftButton, {}, empty);
    ASSERT_TRUE(processEventsUntil([&] { return formIdle(f); }, 20s));
}

// The community typed for a new receiver is that receiver's alone. After its Add/Modify, the
// address of a receiver the switch holds typed with the community left empty (the edits emptied
// by a click beside the lines, or the address typed over the one just added) keeps that
// receiver's community: it is not written, empty or "zz", and the status names it.
TEST_F(BrantelTest, ACommunityTypedForOneReceiverGoesToNoOther)
{
    const std::string community = std::string(kAgent) + ".4.1.1.2.";
    const struct {
        const char* name;
        bool emptied; // the list's empty part clicked after the first Add/Modify
        const char* address;
        const char* kept;
    } cases[] = {{"emptied", true, "192.168.0.5", "public"}, {"typed over", false, "192.168.0.6", "traps"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto f = open<TTrap_Receiver>("Brantel_Trap");
        ASSERT_NE(nullptr, f);
        typeAddress(f.get(), "Edit_IP", "10.2.2.14");
        typeInto(widget<QLineEdit>(f.get(), "Edit_CmmStr"), "zz");
        click(f.get(), "Set");
        ASSERT_EQ("zz", agentValue(community + "10.2.2.14"));
        if (c.emptied) {
            clickEmptyArea(f.get());
            ASSERT_TRUE(widget<QLineEdit>(f.get(), "Edit_CmmStr")->text().isEmpty());
        }
        typeAddress(f.get(), "Edit_IP", c.address);
        const size_t before = agent->requests("set", kAgent).size();
        click(f.get(), "Set");
        const std::vector<std::string> sets = agent->requests("set", kAgent);
        ASSERT_EQ(before + 1, sets.size()) << f->StatusText();
        EXPECT_EQ(std::string::npos, sets.back().find(community + c.address)) << sets.back();
        EXPECT_EQ(c.kept, agentValue(community + c.address));
        EXPECT_NE(std::string::npos, f->StatusText().find("field(Community String)")) << f->StatusText();
        ASSERT_EQ("ok", agent->control("unset " + community + "10.2.2.14"));
        ASSERT_EQ("ok", agent->control("unset " + std::string(kAgent) + ".4.1.1.3.10.2.2.14"));
    }
}

// The varbinds of a Set's log line under `prefix`, as "OID=value" joined by " ".
std::string setVarbinds(const std::string& line, const std::string& prefix)
{
    std::string out;
    for (size_t at = line.find("\"oid\":\"" + prefix); at != std::string::npos;
         at = line.find("\"oid\":\"" + prefix, at + 1)) {
        const size_t o = at + 7;
        const size_t v = line.find("\"value\":\"", o) + 9;
        out += (out.empty() ? "" : " ") + line.substr(o, line.find('"', o) - o) + "=" +
               line.substr(v, line.find('"', v) - v);
    }
    return out;
}

// An agent that keeps no VLAN ID column (an index is often not to be read): every line is listed
// by its index, and no Set writes the column, which such an agent refuses. The row's index says
// the VLAN; a Set, a Remove and an Add write the other fields of that row alone.
TEST_F(BrantelTest, IgmpNeverWritesItsIndexColumn)
{
    const std::string igmp = std::string(kCommon) + ".3.3.1.";
    for (const char* vid : {"1", "2"})
        ASSERT_EQ("ok", agent->control("unset " + igmp + "1." + vid));
    auto f = open<TIGMPForm>("Brantel_IGMP");
    ASSERT_NE(nullptr, f);
    ASSERT_NE(nullptr, listOf(f.get())->findCaption("1")) << f->StatusText();
    auto lastSet = [&](size_t before) {
        const std::vector<std::string> sets = agent->requests("set", igmp);
        EXPECT_EQ(before + 1, sets.size()) << f->StatusText();
        return sets.size() > before ? setVarbinds(sets.back(), igmp) : std::string();
    };
    const struct {
        const char* name;
        std::function<void()> press;
        std::string sent;
    } cases[] = {
        {"Set",
         [&] {
             selectRow(f.get(), "1");
             typeInto(widget<QLineEdit>(f.get(), "ED_Interval"), "200");
             click(f.get(), "BT_Set");
         },
         igmp + "2.1=200 " + igmp + "3.1=10 " + igmp + "4.1=2 " + igmp + "6.1=4 " + igmp + "7.1=1"},
        {"Remove",
         [&] {
             selectRow(f.get(), "2");
             click(f.get(), "BT_Remove");
         },
         igmp + "2.2=125 " + igmp + "3.2=10 " + igmp + "4.2=2 " + igmp + "6.2=4 " + igmp + "7.2=6"},
        {"Add",
         [&] {
             clickEmptyArea(f.get());
             typeInto(widget<QLineEdit>(f.get(), "ED_VID"), "7");
             typeInto(widget<QLineEdit>(f.get(), "ED_Interval"), "90");
             typeInto(widget<QLineEdit>(f.get(), "ED_MaxResponse"), "12");
             typeInto(widget<QLineEdit>(f.get(), "ED_Robustness"), "3");
             plat::testing::choose(widget<QComboBox>(f.get(), "CB_QuerierVersion"), "v2Querier");
             click(f.get(), "BT_Add");
         },
         igmp + "2.7=90 " + igmp + "3.7=12 " + igmp + "4.7=3 " + igmp + "6.7=4 " + igmp + "7.7=4"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const size_t before = agent->requests("set", igmp).size();
        c.press();
        EXPECT_EQ(c.sent, lastSet(before));
        EXPECT_EQ(std::string::npos, f->StatusText().find("No such")) << f->StatusText();
    }
    EXPECT_EQ("200", agentValue(igmp + "2.1"));
}

// A sparse IGMP control table whose later VLAN answers first in another type: every VLAN the
// switch holds is listed.
TEST_F(BrantelTest, IgmpListsEveryVlanWhenALaterOneAnswersFirstInAnotherType)
{
    auto f = open<TIGMPForm>("Brantel_IGMP");
    ASSERT_NE(nullptr, f);
    modules::testing::CheckEveryHeldEntryListed(f->IgmpControl, *agent);
}

// A list form shows each column's caption whole: nothing fixes the form's width, which is as wide as
// its list's columns need.
TEST_F(BrantelTest, ListFormsShowEveryCaptionWhole)
{
    for (const char* table : {"Brantel_IGMP", "Brantel_BasicConf", "Brantel_BasicInfo", "Brantel_Trap",
                              "Brantel_PortTrunk", "Brantel_IGMPInfo", "Brantel_IGMPQueryInfo"}) {
        SCOPED_TRACE(table);
        auto f = open<TBrantelForm>(table);
        ASSERT_NE(nullptr, f);
        for (const std::string& fault : plat::testing::captionsPastListEdge(*f))
            ADD_FAILURE() << fault;
    }
}

// A Remove the agent refused leaves the line chosen: the Set pressed after it writes the line as
// read with what the user changed, never the Remove's "destroy".
TEST_F(BrantelTest, ASetAfterARefusedRemoveSendsNoRemove)
{
    const std::string igmp = std::string(kCommon) + ".3.3.1.";
    auto f = open<TIGMPForm>("Brantel_IGMP");
    ASSERT_NE(nullptr, f);
    selectRow(f.get(), "2");
    ASSERT_EQ("ok", agent->control("error " + igmp + "7.2 5"));
    click(f.get(), "BT_Remove");
    ASSERT_EQ("ok", agent->control("error off"));
    ASSERT_EQ(0u, f->StatusText().rfind("Set:", 0)) << f->StatusText();
    ASSERT_NE(nullptr, listOf(f.get())->selected());
    ASSERT_TRUE(f->Button("BT_Set")->isVisibleTo(f.get()));
    typeInto(widget<QLineEdit>(f.get(), "ED_Interval"), "150");
    const size_t before = agent->requests("set", igmp).size();
    click(f.get(), "BT_Set");
    const std::vector<std::string> sets = agent->requests("set", igmp);
    ASSERT_EQ(before + 1, sets.size()) << f->StatusText();
    const std::string sent = setVarbinds(sets.back(), igmp);
    EXPECT_NE(std::string::npos, sent.find(igmp + "2.2=150")) << sent;
    EXPECT_NE(std::string::npos, sent.find(igmp + "7.2=2")) << sent;
    EXPECT_EQ("2", agentValue(igmp + "7.2"));
}

// The outcome of a Set stays in the status line until the user acts again: the read that follows
// a Set adds its line after it and never puts an "Ok" in place of a refusal or of a field left out.
TEST_F(BrantelTest, TheOutcomeOfASetStaysInTheStatus)
{
    const std::string receiver = std::string(kAgent) + ".4.1.1.";
    auto f = open<TTrap_Receiver>("Brantel_Trap");
    ASSERT_NE(nullptr, f);
    const struct {
        const char* name;
        const char* address;
        const char* community; // null: left empty
        const char* error;     // the agent refuses a Set of this object (null: none)
        const char* outcome;   // how the status begins
    } cases[] = {{"refused", "10.2.2.15", "c1", "2.10.2.2.15 17", "Set:"},
                 {"withheld", "192.168.0.6", nullptr, nullptr, "Set:Not written"},
                 {"written", "10.2.2.16", "c2", nullptr, "Set:Ok!"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        clickEmptyArea(f.get());
        if (c.error)
            ASSERT_EQ("ok", agent->control("error " + receiver + c.error));
        typeAddress(f.get(), "Edit_IP", c.address);
        typeInto(widget<QLineEdit>(f.get(), "Edit_CmmStr"), c.community ? c.community : "");
        click(f.get(), "Set");
        ASSERT_EQ("ok", agent->control("error off"));
        // The read after a Set has ended too.
        ASSERT_TRUE(processEventsUntil([&] { return formIdle(f.get()); }, 20s));
        const std::string status = f->StatusText();
        EXPECT_EQ(0u, status.rfind(c.outcome, 0)) << status;
        if (std::string(c.outcome) == "Set:")
            EXPECT_EQ(std::string::npos, status.find("Ok!")) << status;
        if (!c.community)
            EXPECT_NE(std::string::npos, status.find("field(Community String)")) << status;
    }
}

// Editors with no line chosen show nothing: no load type before a software file is chosen or
// once it is let go of, no querier version and no response time for a new VLAN. What nobody
// chose for the new VLAN is not written, and the status names it.
TEST_F(BrantelTest, EditorsWithNoLineChosenShowNothing)
{
    {
        auto f = open<TBasicConfigForm>("Brantel_BasicConf");
        auto* loadType = widget<QComboBox>(f.get(), "Combo_LoadType");
        EXPECT_EQ(-1, loadType->currentIndex()) << loadType->currentText().toStdString();
        selectRow(f.get(), "3");
        EXPECT_NE(-1, loadType->currentIndex());
        clickEmptyArea(f.get());
        EXPECT_EQ(-1, loadType->currentIndex()) << loadType->currentText().toStdString();
    }
    const std::string igmp = std::string(kCommon) + ".3.3.1.";
    auto f = open<TIGMPForm>("Brantel_IGMP");
    EXPECT_EQ("", widget<QLineEdit>(f.get(), "ED_MaxResponse")->text().toStdString());
    auto* querier = widget<QComboBox>(f.get(), "CB_QuerierVersion");
    EXPECT_EQ(-1, querier->currentIndex()) << querier->currentText().toStdString();
    typeInto(widget<QLineEdit>(f.get(), "ED_VID"), "9");
    typeInto(widget<QLineEdit>(f.get(), "ED_Interval"), "90");
    typeInto(widget<QLineEdit>(f.get(), "ED_MaxResponse"), "11");
    typeInto(widget<QLineEdit>(f.get(), "ED_Robustness"), "2");
    const size_t before = agent->requests("set", igmp).size();
    click(f.get(), "BT_Add");
    const std::vector<std::string> sets = agent->requests("set", igmp);
    ASSERT_EQ(before + 1, sets.size()) << f->StatusText();
    EXPECT_EQ(igmp + "2.9=90 " + igmp + "3.9=11 " + igmp + "4.9=2 " + igmp + "7.9=4", setVarbinds(sets.back(), igmp));
    EXPECT_NE(std::string::npos, f->StatusText().find("field(Querier Version)")) << f->StatusText();
}

// A trunk line shows in its editors what it holds and nothing else: an empty name is an empty
// edit (not "(NULL)"), and a state answered in a wrong type is a box that shows neither state yet
// stays open: left so it writes nothing, clicked it writes the state the user gave.
TEST_F(BrantelTest, ATrunkLineShowsOnlyWhatItHolds)
{
    const std::string trunk = std::string(kCommon) + ".1.3.1.";
    ASSERT_EQ("ok", agent->control("set " + trunk + "2.1 4 "));
    ASSERT_EQ("ok", agent->control("set " + trunk + "5.1 4 up"));
    auto f = open<TPortTrunkForm>("Brantel_PortTrunk");
    ASSERT_NE(nullptr, f);
    auto* name = widget<QLineEdit>(f.get(), "ED_Name");
    auto* state = widget<QCheckBox>(f.get(), "CK_State");
    const struct {
        const char* name;
        bool click;      // the user clicks the state box
        const char* set; // the state sent (null: none)
    } cases[] = {{"left as shown", false, nullptr}, {"clicked", true, "1"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        selectRow(f.get(), "1");
        EXPECT_EQ("", name->text().toStdString());
        EXPECT_EQ(Qt::PartiallyChecked, state->checkState());
        EXPECT_TRUE(state->isEnabled());
        if (c.click)
            plat::testing::tick(state, true);
        const size_t before = agent->requests("set", kCommon).size();
        click(f.get(), "Button1");
        const std::vector<std::string> sets = agent->requests("set", kCommon);
        ASSERT_EQ(before + 1, sets.size()) << f->StatusText();
        const size_t at = sets.back().find(trunk + "5.1\"");
        if (c.set)
            EXPECT_NE(std::string::npos, sets.back().find(trunk + "5.1\",\"type\":2,\"value\":\"" + c.set + "\""))
                << sets.back();
        else
            EXPECT_EQ(std::string::npos, at) << sets.back();
        click(f.get(), "BT_Get");
    }
}

// An address answered in a type its edits do not take shows them empty: Set says the real
// reason, that the field's value is not known, not that the user left an address empty.
TEST_F(BrantelTest, AnAddressAnsweredInAWrongTypeIsNamedAsNotKnown)
{
    ASSERT_EQ("ok", agent->control("set " + std::string(kAgent) + ".2.1.1.3.3 4 tftp-host"));
    ASSERT_EQ("ok", agent->control("set 1.3.6.1.4.1.32473.11.36.2.5.2.2.0 4 host"));
    {
        auto f = open<TBasicConfigForm>("Brantel_BasicConf");
        selectRow(f.get(), "3");
        click(f.get(), "Button1");
        EXPECT_EQ(std::string::npos, f->StatusText().find("Don't leave empty field")) << f->StatusText();
        EXPECT_NE(std::string::npos, f->StatusText().find("field(File Address)")) << f->StatusText();
    }
    {
        auto f = open<TIPConfForm>("Brantel_IPConf");
        click(f.get(), "BT_Set");
        EXPECT_EQ(std::string::npos, f->StatusText().find("Don't leave empty field")) << f->StatusText();
        EXPECT_NE(std::string::npos, f->StatusText().find("field(IP Address)")) << f->StatusText();
    }
}

// A click on the list's empty area lets the chosen line go: the buttons that need a line hide on
// the IGMP table as the trap receivers' Remove does. A line whose state the agent answered in a
// wrong type shows its box partly ticked (no value) while it is chosen; let go, the entry's box
// stays open.
TEST_F(BrantelTest, AnEmptyAreaClickHidesTheButtonsThatNeedALine)
{
    ASSERT_EQ("ok", agent->control("set " + std::string(kCommon) + ".3.3.1.7.2 6 1.3.6.1.4.1.32473.99"));
    struct Case {
        const char* table;
        const char* line;
        std::vector<const char*> lineButtons;
        const char* entryButton; // shown without a line (none: null)
    };
    for (const Case& c : {Case{"Brantel_IGMP", "2", {"BT_Set", "BT_Remove"}, "BT_Add"},
                          Case{"Brantel_Trap", "192.168.0.5", {"Remove"}, nullptr}}) {
        SCOPED_TRACE(c.table);
        auto f = open<TBrantelForm>(c.table);
        ASSERT_NE(nullptr, f);
        plat::ListView* list = listOf(f.get());
        QTreeView* rows = list->reportView();
        plat::ListItem* item = list->findCaption(c.line);
        ASSERT_NE(nullptr, item);
        const QRect line = rows->visualRect(rows->model()->index(item->index(), 0));
        ASSERT_TRUE(rows->viewport()->rect().contains(line.center()));
        auto clickAt = [&](QPoint at) {
            QTest::mouseClick(rows->viewport(), Qt::LeftButton, {}, at);
            ASSERT_TRUE(processEventsUntil([&] { return formIdle(f.get()); }, 20s));
        };
        clickAt(line.center());
        ASSERT_EQ(item, list->selected());
        for (const char* b : c.lineButtons)
            EXPECT_TRUE(f->Button(b)->isVisibleTo(f.get())) << b;
        auto* box = qobject_cast<QCheckBox*>(f->Widget("CK_IGMP"));
        if (box) {
            EXPECT_EQ(Qt::PartiallyChecked, box->checkState());
            EXPECT_TRUE(box->isEnabled());
        }
        const QPoint empty(line.center().x(), rows->viewport()->height() - 4);
        ASSERT_FALSE(rows->indexAt(empty).isValid());
        clickAt(empty);
        EXPECT_EQ(nullptr, list->selected());
        for (const char* b : c.lineButtons)
            EXPECT_FALSE(f->Button(b)->isVisibleTo(f.get())) << b;
        if (c.entryButton)
            EXPECT_TRUE(f->Button(c.entryButton)->isVisibleTo(f.get())) << c.entryButton;
        if (box)
            EXPECT_TRUE(box->isEnabled());
    }
}

TEST(BrantelStartTest, WithoutAnAddressNothingReachesTheAgent)
{
    plat::testing::ensureApplication();
    orvtest::SimSwitch agent("vsm7422");
    modules::ModuleArguments args;
    args.readCommunity = "public";
    args.writeCommunity = "private";
    {
        TMain_Form main(args);
        std::unique_ptr<TBrantelForm> f(dynamic_cast<TBrantelForm*>(CreateBrantelForm("Brantel_IGMPQueryInfo", main)));
        ASSERT_NE(nullptr, f);
        ASSERT_TRUE(processEventsUntil([&] { return formIdle(f.get()); }, 20s));
        EXPECT_FALSE(f->StatusText().empty());
        EXPECT_EQ(std::string::npos, f->StatusText().find("Ok!"));
    }
    devlib::DestroySnmpSession();
    EXPECT_TRUE(agent.log().empty());
}

TEST(BrantelSnmpsimTest, EveryFormShowsTheDataFileServedBySnmpsimd)
{
    plat::testing::ensureApplication();
    orvtest::TempDir data;
    std::filesystem::copy_file(orvtest::SimSwitch::dataFile("vsm7422"), data.file("public.snmprec"));
    orvtest::SnmpSim sim(data.path());
    modules::ModuleArguments args;
    args.address = "127.0.0.1";
    args.readCommunity = "public";
    args.writeCommunity = "private";
    {
        TMain_Form main(args);
        EXPECT_EQ(27, devlib::CountOptions(main.PortOptions.Entries()));
        for (const FormCase& fc : formCases()) {
            SCOPED_TRACE(fc.table);
            openAndCheck(fc, main, nullptr);
        }
    }
    devlib::DestroySnmpSession();
}

// After a failed read the IP Set writes nothing, the addresses typed included, until a read
// succeeds; then it writes them with the management VLAN as read.
TEST_F(BrantelTest, AfterAFailedReadTheIpSetWritesNothingUntilARead)
{
    ASSERT_EQ("ok", agent->control("silent on"));
    auto f = open<TIPConfForm>("Brantel_IPConf");
    ASSERT_EQ("ok", agent->control("silent off"));
    auto typeAll = [&] {
        typeAddress(f.get(), "ED_IP", "192.168.0.20");
        typeAddress(f.get(), "ED_SubNet", "255.255.0.0");
        typeAddress(f.get(), "ED_Gateway", "192.168.0.1");
        plat::testing::choose(widget<QComboBox>(f.get(), "Combo_IPMethod"), "Manual");
    };
    typeAll();
    click(f.get(), "BT_Set");
    EXPECT_TRUE(agent->requests("set", kAgent).empty());
    EXPECT_EQ(0u, modules::testing::FormStatusText(f->Built).rfind("Set:The last read failed: nothing was written", 0))
        << modules::testing::FormStatusText(f->Built);
    click(f.get(), "BT_Get");
    typeAll();
    click(f.get(), "BT_Set");
    const auto sets = agent->requests("set", kAgent);
    ASSERT_EQ(1u, sets.size());
    EXPECT_NE(std::string::npos, sets[0].find("1.3.6.1.4.1.32473.11.36.2.5.2.5.0"));
    EXPECT_EQ("255.255.0.0", agentValue("1.3.6.1.4.1.32473.11.36.2.5.2.3.0"));
}

// Every list form that writes: nothing without a selected line (Port Trunk used to empty trunk 4,
// the last line read), the selected line's row with one; the trap receivers and the IGMP table
// name the row in their own edits, which must hold a whole index. After a Remove the buttons
// follow the selection, which the new read took away.
TEST_F(BrantelTest, ListFormsWriteOnlyTheRowTheUserChose)
{
    using modules::testing::ListFormCase;
    auto tftpAddress = [](modules::TSettingsForm* f) {
        for (int i = 1; i <= 4; ++i)
            if (auto* e = qobject_cast<QLineEdit*>(f->Widget("ED_TFTPServerIP" + std::to_string(i))))
                plat::testing::type(e, i == 1 ? "10" : "1");
    };
    struct Case {
        const char* table;
        ListFormCase check;
    };
    const Case cases[] = {
        {"Brantel_PortTrunk", {"Port Trunk", "TrunkControl", "Button1", "1", "1"}},
        {"Brantel_BasicConf", {"Basic Configure", "SwFileControl", "Button1", "2", "2", tftpAddress}},
        // No entry selected, the address edits empty with the others: refused as no row.
        {"Brantel_BasicConf", {"Basic Configure", "SwFileControl", "Button1", "3", "3"}},
        {"Brantel_IGMP", {"IGMP Control", "IgmpControl", "BT_Set", "1", "1"}},
        {"Brantel_IGMP", {"IGMP Control", "IgmpControl", "BT_Remove", "2", "2"}},
        {"Brantel_Trap", {"Trap Receiver", "ReceiverControl", "Remove", "192.168.0.6", "192.168.0.6"}},
    };
    for (const Case& c : cases) {
        auto f = open<TBrantelForm>(c.table);
        ASSERT_NE(nullptr, f);
        modules::testing::CheckListFormCase(f.get(), *agent, c.check);
        if (std::string(c.check.button) == "BT_Remove") {
            ASSERT_TRUE(processEventsUntil([&] { return f->Button("BT_Add")->isVisibleTo(f.get()); }, 20s));
            EXPECT_FALSE(f->Button("BT_Set")->isVisibleTo(f.get()));
            EXPECT_FALSE(f->Button("BT_Remove")->isVisibleTo(f.get()));
        }
    }
}

} // namespace
} // namespace brantel::testing
