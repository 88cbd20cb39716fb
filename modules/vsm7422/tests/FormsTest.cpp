// The model's own forms against the simulated switch: each form's first reads and the values it
// shows, its Set (read back with snmpget), its input rules and what differs between the forms.
#include "Vsm7422Fixture.h"

#include <devlib/controls/CvSnmpOIDsListviewControl.h>
#include <modules/common/tests/ListFormCases.h>
#include <modules/vsm7422/Vsm7422Forms.h>
#include <modules/vsm7422/Vsm7422MainForm.h>
#include <plat/Controls.h>
#include <plat/ListView.h>
#include <plat/testing/GuiTest.h>
#include <plat/testing/ScriptedResponder.h>
#include <plat/testing/TextFit.h>
#include <plat/testing/UserInput.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFontInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace vsm7422::testing {
namespace {

using plat::testing::processEventsUntil;

// Every control of a form idle.
bool formIdle(const TSettingsForm* f)
{
    for (const auto& [name, control] : f->Built.controls)
        if (!control->Idle())
            return false;
    return true;
}

template <typename T>
T* widget(const TSettingsForm* f, const char* name)
{
    T* w = qobject_cast<T*>(f->Widget(name));
    EXPECT_NE(nullptr, w) << name;
    return w;
}

std::string text(const TSettingsForm* f, const char* name)
{
    QWidget* w = f->Widget(name);
    if (auto* label = qobject_cast<QLabel*>(w))
        return label->text().toStdString();
    if (auto* edit = qobject_cast<QLineEdit*>(w))
        return edit->text().toStdString();
    if (auto* combo = qobject_cast<QComboBox*>(w))
        return combo->currentText().toStdString();
    return "?";
}

// Selects the list row whose caption is `key` as a click would.
plat::ListItem* selectRow(plat::ListView* list, const std::string& key)
{
    plat::ListItem* item = list->findCaption(key);
    EXPECT_NE(nullptr, item) << key;
    if (item) {
        list->setSelected(item);
        if (list->OnClick)
            list->OnClick(list);
    }
    return item;
}

void typeInto(QLineEdit* edit, const std::string& value)
{
    edit->setFocus();
    edit->clear();
    plat::testing::typeText(edit, value);
    plat::testing::leave(edit);
}

void click(TSettingsForm* f, const char* button)
{
    QPushButton* b = f->Button(button);
    ASSERT_NE(nullptr, b) << button;
    b->click();
    ASSERT_TRUE(processEventsUntil([&] { return formIdle(f); }, 20s));
}

struct FormCase {
    const char* menu;
    const char* className; // the PNG's name
    const char* caption;
    std::vector<std::string> reads;            // OID prefixes the first reads ask for (after the switch's prefix)
    const char* shown;                         // a widget, or "LIST:<row key>:<cell>"
    std::string value;                         // what it shows from the data file
    std::function<void(TSettingsForm*)> write; // null: the form writes nothing
    std::vector<std::pair<std::string, std::string>> written; // object, value read back
};

using FormsTest = SwitchTest;

TEST_F(FormsTest, EveryFormReadsShowsAndWritesItsObjects)
{
    ASSERT_TRUE(open());
    const FormCase cases[] = {
        {"General1",
         "BWGeneralForm",
         " General Info Table : ",
         {".1.1.0", ".2.0"},
         "ST_GEPBw",
         "1000",
         [](TSettingsForm* f) {
             plat::testing::choose(widget<QComboBox>(f, "Combo_GrapAddrFilterMode"), "filterAllUnregGrpAddr");
             click(f, "Button1");
         },
         {{".2.0", "4"}}},
        {"DeviceInformation1",
         "DeviceInfoForm",
         "Device Info Table : ",
         {".5.1.1.0"},
         "ST_ConsoleStatus",
         "not-in-use",
         nullptr,
         {}},
        {"DeviceControl1",
         "DeviceCtrlForm",
         "Device Control Table : ",
         {".5.2.2.0", ".5.2.13.0"},
         "ED_Threshold",
         "1000",
         [](TSettingsForm* f) {
             plat::testing::tick(widget<QCheckBox>(f, "CK_STP"), false);
             plat::testing::tick(widget<QCheckBox>(f, "CK_Authentication"), false);
             click(f, "Button2");
         },
         {{".5.2.6.0", "2"}, {".5.2.13.0", "2"}, {".5.2.2.0", "192.168.0.10"}}},
        {"IngrPortBwControl1",
         "BWIngrPortForm",
         "Ingress Port  Table : ",
         {".1.3.3.1."},
         "LIST:5:2",
         "20",
         [](TSettingsForm* f) {
             typeInto(widget<QLineEdit>(f, "ED_PortIndex"), "7");
             typeInto(widget<QLineEdit>(f, "ED_RequestUnit"), "10");
             click(f, "BT_Add");
         },
         {{".1.3.3.1.4.7", "10"}, {".1.3.3.1.6.7", "3"}}},
        {"EgressPortBwControl1",
         "BWEgressPortForm",
         "Egress Port  Table : ",
         {".1.4.3.1."},
         "LIST:2:2",
         "8",
         [](TSettingsForm* f) {
             selectRow(dynamic_cast<TBWPortForm*>(f)->List, "2");
             typeInto(widget<QLineEdit>(f, "ED_RequestUnit"), "9");
             click(f, "BT_Set");
         },
         {{".1.4.3.1.4.2", "9"}, {".1.4.3.1.6.2", "3"}}},
        {"PortInformation1",
         "PortInfoForm",
         "Port Information Table : ",
         {".6.1.1."},
         "LIST:25:3",
         "full-1Gigabps",
         nullptr,
         {}},
        {"PortControl1",
         "PortFlowCtrlForm",
         "Port Ctrol Table : ",
         {".6.2.1."},
         "LIST:3:0",
         "enabled",
         [](TSettingsForm* f) {
             selectRow(f->ListControl("PortCtrlControl")->List(), "3");
             plat::testing::tick(widget<QCheckBox>(f, "CK_AdminState"), false);
             click(f, "Button1");
         },
         {{".6.2.1.2.3", "2"}, {".6.2.1.3.3", "2"}, {".6.2.1.4.3", "3"}, {".6.2.1.5.3", "1"}}},
        {"PortLockManagement1",
         "PortLockForm",
         "Port Security Table : ",
         {".4.1.1."},
         "LIST:4:0",
         "4",
         [](TSettingsForm* f) {
             selectRow(f->ListControl("PortLockControl")->List(), "4");
             typeInto(widget<QLineEdit>(f, "ED_MaxLearnAddr"), "7");
             plat::testing::tick(widget<QCheckBox>(f, "CK_AdminState"), true);
             click(f, "Button1");
         },
         {{".4.1.1.2.4", "7"}, {".4.1.1.4.4", "2"}}},
        {"PortLockManagement1",
         "PortLockForm",
         "Port Security Table : ",
         {".4.1.1."},
         "LIST:4:2",
         "enable",
         [](TSettingsForm* f) {
             selectRow(f->ListControl("PortLockControl")->List(), "4");
             plat::testing::tick(widget<QCheckBox>(f, "CK_AdminState"), false);
             click(f, "Button1");
         },
         {{".4.1.1.4.4", "3"}}},
        {"CosManagement1",
         "CosForm",
         "Cos Table : ",
         {".3.1.0", ".3.2.1."},
         "Combo_CosMethod",
         "roundRobin",
         [](TSettingsForm* f) {
             selectRow(f->ListControl("QueueControl")->List(), "2");
             typeInto(widget<QLineEdit>(f, "ED_MaxPacket"), "55");
             plat::testing::choose(widget<QComboBox>(f, "Combo_CosMethod"), "strict");
             click(f, "Button1");
         },
         {{".3.2.1.2.2", "55"}, {".3.2.1.3.2", "40"}, {".3.1.0", "2"}}},
        {"IGMPInformation1",
         "IgmpInfoForm",
         "IGMP Information Table : ",
         {"/.12.2.3.7.1."},
         "LIST:1:1",
         "01005E010101",
         nullptr,
         {}},
        {"DiffServSetting1",
         "DiffForm",
         "DiffServ Setting Table : ",
         {".7.1.1."},
         "LIST:1:2",
         "10",
         [](TSettingsForm* f) {
             auto* diff = dynamic_cast<TDiffForm*>(f);
             selectRow(diff->LV_DiffServ, "3");
             plat::testing::choose(diff->Combo_DiffServType, 1);
             diff->Combo_DiffServTypeChange();
             plat::testing::choose(diff->Combo_Mode, "Force-Overwrite");
             typeInto(diff->ED_Value, "63");
             click(f, "Button2");
         },
         {{".7.1.1.2.3", "2"}, {".7.2.1.2.3", "1"}, {".7.2.1.3.3", "63"}}},
    };
    for (const FormCase& c : cases) {
        SCOPED_TRACE(c.menu);
        const size_t logged = agent->log().size();
        QAction* item = form->Menu(c.menu);
        ASSERT_NE(nullptr, item);
        item->trigger();
        auto* f = form->findChild<TSettingsForm*>(c.className);
        if (!f)
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->objectName() == c.className && w->isVisible())
                    f = dynamic_cast<TSettingsForm*>(w);
        ASSERT_NE(nullptr, f);
        ASSERT_TRUE(processEventsUntil([&] { return formIdle(f); }, 20s));
        EXPECT_EQ(std::string(c.caption) + "127.0.0.1", f->caption());
        const auto log = agent->log();
        for (const std::string& read : c.reads) {
            const std::string prefix = read[0] == '/' ? "1.3.6.1.4.1.32473" + read.substr(1) : oid(read);
            bool asked = false;
            for (size_t i = logged; i < log.size(); ++i)
                asked = asked || (log[i].find("\"type\":\"get") != std::string::npos &&
                                  log[i].find("\"oid\":\"" + prefix) != std::string::npos);
            EXPECT_TRUE(asked) << prefix;
        }
        const std::string shown = c.shown;
        if (shown.rfind("LIST:", 0) == 0) {
            const size_t colon = shown.find(':', 5);
            plat::ListView* list = nullptr;
            for (const auto& [name, control] : f->Built.controls)
                if (auto* lv = dynamic_cast<devlib::CvSnmpOIDsListviewControl*>(control); lv && !lv->List()->isHidden())
                    list = lv->List();
            ASSERT_NE(nullptr, list);
            plat::ListItem* row = list->findCaption(shown.substr(5, colon - 5));
            ASSERT_NE(nullptr, row);
            EXPECT_EQ(c.value, row->subItem(std::stoi(shown.substr(colon + 1))));
        } else {
            EXPECT_EQ(c.value, text(f, c.shown));
        }
        EXPECT_TRUE(plat::testing::grabToPng(*f, plat::testing::outputDir() + "/vsm7422-" + c.className + ".png"));
        if (c.write) {
            plat::testing::ScriptedResponder r;
            c.write(f);
            EXPECT_TRUE(r.messages().empty()) << (r.messages().empty() ? "" : r.messages()[0].text);
            EXPECT_EQ(0u, f->StatusText().rfind("Set:Ok!", 0) == 0 || f->StatusText().find("Get:Ok!") == 0 ? 0u : 1u)
                << f->StatusText();
            for (const auto& [object, value] : c.written)
                EXPECT_EQ(value, agentValue(object)) << object;
        }
        f->closeForm();
        processEventsUntil([] { return false; }, 50ms);
    }
}

// Opens a form from its menu item and waits for its first reads.
template <typename T>
T* openForm(TMain_Form* form, const char* item, T*& global)
{
    form->Menu(item)->trigger();
    T* f = global;
    EXPECT_NE(nullptr, f);
    if (f)
        EXPECT_TRUE(processEventsUntil([&] { return formIdle(f); }, 20s));
    return f;
}

size_t varbinds(const std::string& line)
{
    size_t n = 0;
    for (size_t at = line.find("\"oid\""); at != std::string::npos; at = line.find("\"oid\"", at + 1))
        ++n;
    return n;
}

TEST_F(FormsTest, GeneralOpenedTwiceGivesTwoWorkingWindows)
{
    ASSERT_TRUE(open());
    TBWGeneralForm* first = openForm(form, "General1", BWGeneralForm);
    TBWGeneralForm* second = openForm(form, "General1", BWGeneralForm);
    ASSERT_NE(first, second);
    EXPECT_TRUE(first->isVisible() && second->isVisible());
    first->closeForm();
    ASSERT_TRUE(processEventsUntil([&] { return BWGeneralForm == second; }));
    const size_t reads = agent->requests("get", oid(".2.0")).size();
    click(second, "BT_Get");
    EXPECT_EQ(reads + 1, agent->requests("get", oid(".2.0")).size());
    EXPECT_EQ("forwardAllUnregGrpAddr", text(second, "Combo_GrapAddrFilterMode"));
    // Whole, also in the family that stands in for the forms' font where it is missing.
    auto* mode = widget<QComboBox>(second, "Combo_GrapAddrFilterMode");
    const QFont before = mode->font();
    QFont standIn("DejaVu Sans");
    standIn.setPixelSize(mode->font().pixelSize());
    mode->setFont(standIn);
    ASSERT_EQ("DejaVu Sans", QFontInfo(mode->font()).family().toStdString());
    for (const plat::testing::CutText& cut : plat::testing::cutTexts(*second))
        ADD_FAILURE() << plat::testing::describe(cut);
    mode->setFont(before);
    delete second;
}

TEST_F(FormsTest, DeviceFormsShowTheValuesAndWriteOnlyAfterARead)
{
    ASSERT_TRUE(open());
    ASSERT_EQ("ok", agent->control("set " + oid(".5.1.4.0") + " 2 4"));
    TDeviceInfoForm* info = openForm(form, "DeviceInformation1", DeviceInfoForm);
    EXPECT_EQ("4", text(info, "ST_ConsoleStatus"));
    EXPECT_EQ("1days, 00:00:00", text(info, "ST_SysUpTime"));
    delete info;

    // A read that failed: what the form shows is not the device's, and nothing is written until a
    // read succeeds.
    const std::string authentication = agentValue(".5.2.13.0");
    ASSERT_EQ("ok", agent->control("silent on"));
    TDeviceCtrlForm* failed = openForm(form, "DeviceControl1", DeviceCtrlForm);
    ASSERT_EQ("ok", agent->control("silent off"));
    plat::testing::tick(widget<QCheckBox>(failed, "CK_IGMP"), true);
    typeInto(widget<QLineEdit>(failed, "ED_Threshold"), "2000");
    click(failed, "Button2");
    EXPECT_TRUE(agent->requests("set", oid(".5.2.")).empty());
    EXPECT_EQ(0u,
              modules::testing::FormStatusText(failed->Built).rfind("Set:The last read failed: nothing was written", 0))
        << modules::testing::FormStatusText(failed->Built);
    EXPECT_EQ(authentication, agentValue(".5.2.13.0"));
    delete failed;

    // After a read: all eleven, the address rows as read.
    TDeviceCtrlForm* ctrl = openForm(form, "DeviceControl1", DeviceCtrlForm);
    EXPECT_EQ(authentication == "1", widget<QCheckBox>(ctrl, "CK_Authentication")->isChecked());
    plat::testing::tick(widget<QCheckBox>(ctrl, "CK_Authentication"), false);
    plat::testing::tick(widget<QCheckBox>(ctrl, "CK_STP"), false);
    typeInto(widget<QLineEdit>(ctrl, "ED_Threshold"), "2000");
    click(ctrl, "Button2");
    auto sets = agent->requests("set", oid(".5.2."));
    ASSERT_EQ(1u, sets.size());
    EXPECT_EQ(11u, varbinds(sets[0]));
    EXPECT_EQ("2", agentValue(".5.2.6.0"));
    EXPECT_EQ("255.255.255.0", agentValue(".5.2.3.0"));
    EXPECT_EQ("2000", agentValue(".5.2.11.0"));
    EXPECT_EQ("2", agentValue(".5.2.13.0"));
    plat::testing::tick(widget<QCheckBox>(ctrl, "CK_Authentication"), true);
    click(ctrl, "Button2");
    EXPECT_EQ("1", agentValue(".5.2.13.0"));

    // The threshold's input rule.
    plat::testing::ScriptedResponder r;
    r.answerMessage(plat::mrOk, "Please enter a number between 0 and 262143.");
    typeInto(widget<QLineEdit>(ctrl, "ED_Threshold"), "262144");
    EXPECT_EQ(0, r.pending());
    EXPECT_EQ("2000", text(ctrl, "ED_Threshold"));
    delete ctrl;
}

TEST_F(FormsTest, BandwidthButtonsFollowTheSelection)
{
    ASSERT_TRUE(open());
    TBWIngrPortForm* f = openForm(form, "IngrPortBwControl1", BWIngrPortForm);
    EXPECT_FALSE(f->Button("BT_Set")->isVisible());
    EXPECT_FALSE(f->Button("BT_Delete")->isVisible());
    EXPECT_TRUE(f->Button("BT_Add")->isVisible());
    EXPECT_TRUE(f->Button("BT_Get")->isVisible());
    {
        plat::testing::ScriptedResponder r;
        r.answerMessage(plat::mrOk, "Please enter a number between 1 and 255.");
        typeInto(f->ED_PortIndex, "256");
        EXPECT_EQ(0, r.pending());
        EXPECT_NE("256", f->ED_PortIndex->text().toStdString());
    }
    selectRow(f->List, "5");
    EXPECT_TRUE(f->ED_PortIndex->isReadOnly());
    EXPECT_TRUE(f->Button("BT_Delete")->isVisible());
    EXPECT_FALSE(f->Button("BT_Add")->isVisible());
    click(f, "BT_Delete");
    EXPECT_EQ("2", agentValue(".1.3.3.1.6.5"));
    EXPECT_EQ("20", agentValue(".1.3.3.1.4.5"));
    // A click beside the rows brings "Add" back.
    f->List->clearSelection();
    f->ListClick();
    EXPECT_FALSE(f->ED_PortIndex->isReadOnly());
    EXPECT_TRUE(f->Button("BT_Add")->isVisible());
    EXPECT_FALSE(f->Button("BT_Set")->isVisible());
    // "Add" without a port is refused; its status line, longer than the panel, shows the refusal
    // whole (the request's name gives way) and is whole in the tool tip.
    f->ED_PortIndex->clear();
    click(f, "BT_Add");
    auto* panel = qobject_cast<plat::StatusPanel*>(f->StatusPanel());
    ASSERT_NE(nullptr, panel);
    const std::string refusal = "Set:" + f->PortControl->LastResult().message + ".";
    EXPECT_EQ(0u, panel->text().find(refusal + "Request:Ingress Port Ctrl Table.")) << panel->text();
    EXPECT_EQ(panel->text(), panel->toolTip().toStdString());
    EXPECT_EQ(0u, panel->QLabel::text().toStdString().find(refusal)) << panel->QLabel::text().toStdString();
    delete f;
}

// A unit the rule refuses goes back to what the edit showed before it was typed: once the chosen
// line is let go (a click beside the lines, a Refresh) that is the form's own entry, never the
// unit of the line let go of.
TEST_F(FormsTest, ARefusedUnitGoesBackToWhatTheEditShowed)
{
    ASSERT_TRUE(open());
    TBWIngrPortForm* f = openForm(form, "IngrPortBwControl1", BWIngrPortForm);
    auto* unit = qobject_cast<QLineEdit*>(f->Widget("ED_RequestUnit"));
    ASSERT_NE(nullptr, unit);
    const struct {
        const char* name;
        bool refresh; // the line let go of by a Refresh, else by a click beside the lines
    } cases[] = {{"click beside", false}, {"Refresh", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        selectRow(f->List, "5");
        ASSERT_FALSE(unit->text().isEmpty());
        if (c.refresh) {
            click(f, "BT_Get");
        } else {
            f->List->clearSelection();
            f->ListClick();
        }
        const std::string shown = unit->text().toStdString();
        plat::testing::ScriptedResponder r;
        r.answerMessage(plat::mrOk, "Please enter a number between 1 and 127.");
        typeInto(unit, "200");
        EXPECT_EQ(0, r.pending());
        EXPECT_EQ(shown, unit->text().toStdString());
    }
    delete f;
}

TEST_F(FormsTest, CosSendsTheQueueBeforeTheMethodAndIgmpKeepsEveryLine)
{
    ASSERT_TRUE(open());
    TCosForm* cos = openForm(form, "CosManagement1", CosForm);
    selectRow(cos->QueueControl->List(), "1");
    plat::testing::choose(cos->Combo_CosMethod, "strict");
    click(cos, "Button1");
    const auto log = agent->log();
    ASSERT_GE(log.size(), 2u);
    EXPECT_NE(std::string::npos, log[log.size() - 2].find(oid(".3.2.1.2.1")));
    EXPECT_NE(std::string::npos, log.back().find(oid(".3.1.0")));
    EXPECT_EQ("2", agentValue(".3.1.0"));
    delete cos;

    TIgmpInfoForm* igmp = openForm(form, "IGMPInformation1", IgmpInfoForm);
    for (int i = 0; i < 3; ++i)
        click(igmp, "BT_Get");
    auto* memo = widget<QPlainTextEdit>(igmp, "Memo_Message");
    EXPECT_EQ(4, memo->toPlainText().count("Request:IGMP Information Table")) << memo->toPlainText().toStdString();
    EXPECT_EQ("C0000000", igmp->ListControl("IgmpInfoControl")->List()->findCaption("1")->subItem(2));
    delete igmp;
}

// The schedule method is the switch's own, no queue's: with no queue chosen, Set writes the
// method alone and says its outcome; no queue is written.
TEST_F(FormsTest, CosWritesTheMethodWithoutAQueue)
{
    ASSERT_TRUE(open());
    TCosForm* cos = openForm(form, "CosManagement1", CosForm);
    ASSERT_EQ(nullptr, cos->QueueControl->List()->selected());
    ASSERT_EQ("3", agentValue(".3.1.0"));
    plat::testing::ScriptedResponder responder;
    const size_t queueSets = sets(".3.2.1.");
    const size_t from = agent->log().size();
    plat::testing::choose(cos->Combo_CosMethod, "strict");
    click(cos, "Button1");
    EXPECT_EQ("2", agentValue(".3.1.0"));
    EXPECT_EQ(queueSets, sets(".3.2.1."));
    EXPECT_EQ((std::vector<std::string>{oid(".3.1.0")}), modules::testing::SetOids(*agent, from));
    EXPECT_TRUE(responder.messages().empty());
    auto* panel = qobject_cast<plat::StatusPanel*>(cos->StatusPanel());
    ASSERT_NE(nullptr, panel);
    EXPECT_EQ(0u, panel->text().find("Set:Ok")) << panel->text();
    EXPECT_NE(std::string::npos, panel->text().find("CosScheduleMethod")) << panel->text();
    delete cos;
}

// A port the switch keeps no Max Learn Address for: the walk's answer for that column is the next
// port's object, which is no value of this port (and the next port's line still gets its own). After a Set on the next
// port, a Set on this one leaves the field out; the next port's value never goes out for it.
TEST_F(FormsTest, PortSecurityWritesNoOtherPortsValueIntoAHoleOfItsTable)
{
    const std::string maxLearn = ".4.1.1.2.";
    ASSERT_EQ("ok", agent->control("unset " + oid(maxLearn + "3")));
    ASSERT_TRUE(open());
    TPortLockForm* f = openForm(form, "PortLockManagement1", PortLockForm);
    plat::ListView* list = f->ListControl("PortLockControl")->List();
    ASSERT_NE(nullptr, selectRow(list, "4"));
    click(f, "Button1");
    ASSERT_EQ(1u, sets(maxLearn + "4"));
    EXPECT_EQ("4", agentValue(maxLearn + "4"));
    ASSERT_NE(nullptr, selectRow(list, "3"));
    EXPECT_EQ("", text(f, "ED_MaxLearnAddr"));
    const size_t from = agent->log().size();
    click(f, "Button1");
    const std::vector<std::string> sent = modules::testing::SetOids(*agent, from);
    EXPECT_EQ(0, std::count(sent.begin(), sent.end(), oid(maxLearn + "3")));
    EXPECT_EQ(1u, sets(maxLearn + "4"));
    // The list read again after the Set shows the port's cell empty, each other port's own value.
    EXPECT_EQ("", list->findCaption("3")->subItem(0));
    EXPECT_EQ("4", list->findCaption("4")->subItem(0));
    EXPECT_EQ("5", list->findCaption("5")->subItem(0));
    delete f;
}

// A sparse port security table whose later port answers first in another type: every port the
// switch holds is listed.
TEST_F(FormsTest, PortSecurityListsEveryPortWhenALaterOneAnswersFirstInAnotherType)
{
    ASSERT_TRUE(open());
    TPortLockForm* f = openForm(form, "PortLockManagement1", PortLockForm);
    modules::testing::CheckEveryHeldEntryListed(f->ListControl("PortLockControl"), *agent);
    delete f;
}

// The bandwidth lists name the columns they show as a user reads them, not by the objects' names.
TEST_F(FormsTest, BandwidthListsNameTheirColumns)
{
    ASSERT_TRUE(open());
    TBWIngrPortForm* ingress = openForm(form, "IngrPortBwControl1", BWIngrPortForm);
    TBWEgressPortForm* egress = openForm(form, "EgressPortBwControl1", BWEgressPortForm);
    for (TBWPortForm* f : {static_cast<TBWPortForm*>(ingress), static_cast<TBWPortForm*>(egress)}) {
        SCOPED_TRACE(f->objectName().toStdString());
        std::vector<std::string> captions;
        for (int c = 0; c < f->List->columnCount(); ++c)
            if (f->List->columnWidth(c) > 0)
                captions.push_back(f->List->columnCaption(c));
        EXPECT_EQ((std::vector<std::string>{"Port", "Count Type", "Speed and Duplex", "Request Unit", "Rate"}),
                  captions);
    }
    delete ingress;
    delete egress;
}

// With no port chosen the security editors show no mode, and once a port is let go of neither.
TEST_F(FormsTest, PortSecurityWithNoPortChosenShowsNoMode)
{
    ASSERT_TRUE(open());
    TPortLockForm* f = openForm(form, "PortLockManagement1", PortLockForm);
    auto* mode = widget<QComboBox>(f, "Combo_PortLockMode");
    EXPECT_EQ(-1, mode->currentIndex()) << mode->currentText().toStdString();
    plat::ListView* list = f->ListControl("PortLockControl")->List();
    ASSERT_NE(nullptr, selectRow(list, "4"));
    EXPECT_NE(-1, mode->currentIndex());
    list->clearSelection();
    EXPECT_EQ(-1, mode->currentIndex()) << mode->currentText().toStdString();
    delete f;
}

// The outcome of an Ingress Set stays in the status line: the read after it is said beside it.
TEST_F(FormsTest, AnIngressSetsOutcomeStaysBesideTheReadAfterIt)
{
    ASSERT_TRUE(open());
    TBWIngrPortForm* f = openForm(form, "IngrPortBwControl1", BWIngrPortForm);
    selectRow(f->List, "5");
    typeInto(qobject_cast<QLineEdit*>(f->Widget("ED_RequestUnit")), "30");
    click(f, "BT_Set");
    EXPECT_EQ("30", agentValue(".1.3.3.1.4.5"));
    const std::string status = f->StatusText();
    EXPECT_EQ(0u, status.rfind("Set:Ok!.Request:Ingress Port Ctrl Table.", 0)) << status;
    EXPECT_NE(std::string::npos, status.find("Get:Ok!")) << status;
    delete f;
}

TEST_F(FormsTest, DiffServMergesTheListsAndChecksTheValueBeforeSending)
{
    ASSERT_TRUE(open());
    TDiffForm* f = openForm(form, "DiffServSetting1", DiffForm);
    plat::ListView* list = f->LV_DiffServ;
    ASSERT_EQ(4, list->columnCount());
    struct Row {
        const char* port;
        const char* type;
        const char* mode;
        const char* value;
    };
    for (const Row& r : {Row{"1", "DSCP", "Change-If-Zero", "10"}, Row{"2", "TOS", "TOS-Overwrite-802.1p", ""},
                         Row{"3", "Disabled", "", ""}, Row{"4", "TOS", "Force-Overwrite", "5"}}) {
        plat::ListItem* item = list->findCaption(r.port);
        ASSERT_NE(nullptr, item) << r.port;
        EXPECT_EQ(r.type, item->subItem(0)) << r.port;
        EXPECT_EQ(r.mode, item->subItem(1)) << r.port;
        EXPECT_EQ(r.value, item->subItem(2)) << r.port;
    }

    // Selecting a row fills the mode and value.
    selectRow(list, "1");
    EXPECT_EQ("Change-If-Zero", f->Combo_Mode->currentText().toStdString());
    EXPECT_EQ("10", f->ED_Value->text().toStdString());
    selectRow(list, "2");
    EXPECT_EQ("TOS-Overwrite-802.1p", f->Combo_Mode->currentText().toStdString());
    EXPECT_EQ("", f->ED_Value->text().toStdString());
    EXPECT_FALSE(f->ED_Value->isEnabled());
    plat::testing::choose(f->Combo_Mode, 2);
    f->Combo_ModeChange();
    EXPECT_FALSE(f->ED_Value->isEnabled());
    plat::testing::choose(f->Combo_Mode, 0);
    f->Combo_ModeChange();
    EXPECT_TRUE(f->ED_Value->isEnabled());

    // Values out of range are refused before anything is sent.
    struct Refused {
        const char* port;
        int type;
        const char* value;
        const char* message;
    };
    for (const Refused& c :
         {Refused{"3", 1, "64", "Please enter 0-63 in Value"}, Refused{"3", 2, "9", "Please enter 0-7 in Value"},
          Refused{"3", 2, "", "Please enter 0-7 in Value"}, Refused{"3", 1, "x1", "Please enter 0-63 in Value"}}) {
        SCOPED_TRACE(c.value);
        selectRow(list, c.port);
        plat::testing::choose(f->Combo_DiffServType, c.type);
        f->Combo_DiffServTypeChange();
        plat::testing::type(f->ED_Value, c.value);
        const size_t logged = agent->log().size();
        plat::testing::ScriptedResponder r;
        r.answerMessage(plat::mrOk, c.message);
        f->Button("Button2")->click();
        EXPECT_EQ(0, r.pending());
        EXPECT_EQ(logged, agent->log().size());
    }

    // A TOS mode without value sends 0.
    selectRow(list, "3");
    plat::testing::choose(f->Combo_DiffServType, 2);
    f->Combo_DiffServTypeChange();
    plat::testing::choose(f->Combo_Mode, 2);
    f->Combo_ModeChange();
    click(f, "Button2");
    EXPECT_EQ("3", agentValue(".7.1.1.2.3"));
    EXPECT_EQ("3", agentValue(".7.3.1.2.3"));
    EXPECT_EQ("0", agentValue(".7.3.1.3.3"));
    EXPECT_EQ("802.1p-Overwrite-TOS", list->findCaption("3")->subItem(1));
    delete f;
}

// DiffServ writes only a mode and value the form offers, and its editors show only what the chosen
// line holds: a mode chosen before the type changed (on this line or another) is no mode of the
// new type, and a value shown for the old type is none of the new one. A re-read leaves no line,
// and nothing to change.
TEST_F(FormsTest, DiffServWritesOnlyAModeTheFormOffers)
{
    ASSERT_TRUE(open());
    TDiffForm* f = openForm(form, "DiffServSetting1", DiffForm);
    plat::ListView* list = f->LV_DiffServ;
    const struct {
        const char* name;
        const char* modeOn; // the line whose mode the user chose first
        const char* mode;
    } cases[] = {{"mode of this line", "1", "Force-Overwrite"}, {"mode of another line", "5", "Change-If-Zero"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ("ok", agent->control("set " + oid(".7.1.1.2.1") + " 2 2"));
        ASSERT_EQ("ok", agent->control("set " + oid(".7.3.1.2.1") + " 2 1"));
        ASSERT_EQ("ok", agent->control("set " + oid(".7.3.1.3.1") + " 2 3"));
        click(f, "BT_Get");
        selectRow(list, c.modeOn);
        plat::testing::choose(f->Combo_Mode, c.mode);
        if (std::string(c.modeOn) != "1")
            selectRow(list, "1");
        plat::testing::choose(f->Combo_DiffServType, "TOS");
        EXPECT_EQ(-1, f->Combo_Mode->currentIndex());
        EXPECT_EQ("", f->ED_Value->text().toStdString());
        typeInto(f->ED_Value, "6");
        const size_t before = agent->requests("set", oid(".7.3.1.")).size();
        click(f, "Button2");
        const std::vector<std::string> sets = agent->requests("set", oid(".7.3.1."));
        ASSERT_EQ(before + 1, sets.size());
        EXPECT_EQ(std::string::npos, sets.back().find(oid(".7.3.1.2.1"))) << sets.back();
        EXPECT_NE(std::string::npos, sets.back().find(oid(".7.3.1.3.1") + "\",\"type\":2,\"value\":\"6\""))
            << sets.back();
        EXPECT_EQ("3", agentValue(".7.1.1.2.1"));
        EXPECT_EQ("1", agentValue(".7.3.1.2.1"));
        plat::testing::processEvents(10);
        // After the Set's re-read no line is chosen: the mode and value show nothing, shut.
        EXPECT_EQ(nullptr, list->selected());
        EXPECT_FALSE(f->Combo_Mode->isEnabled());
        EXPECT_EQ(-1, f->Combo_Mode->currentIndex());
        EXPECT_FALSE(f->ED_Value->isEnabled());
        EXPECT_EQ("", f->ED_Value->text().toStdString());
    }
    delete f;
}

// Every list form that writes: nothing without a selected line (the Port Ctrol Table used to
// disable port 26, the last line read), the selected line's row with one; the bandwidth forms add
// the port their own edit names. (The Cos form writes its schedule method without a queue chosen:
// CosWritesTheMethodWithoutAQueue.)
TEST_F(FormsTest, ListFormsWriteOnlyTheRowTheUserChose)
{
    using modules::testing::ListFormCase;
    ASSERT_TRUE(open());
    struct Case {
        const char* menu;
        const char* className;
        ListFormCase check;
    };
    auto typePort = [](const char* port) {
        return [port](modules::TSettingsForm* f) {
            typeInto(qobject_cast<QLineEdit*>(f->Widget("ED_PortIndex")), port);
            typeInto(qobject_cast<QLineEdit*>(f->Widget("ED_RequestUnit")), "10");
        };
    };
    const Case cases[] = {
        {"PortControl1", "PortFlowCtrlForm", {"Port Ctrol Table", "PortCtrlControl", "Button1", "3", "3"}},
        {"PortLockManagement1", "PortLockForm", {"Port Security Table", "PortLockControl", "Button1", "4", "4"}},
        {"DiffServSetting1", "DiffForm", {"DiffServ Settings", "DiffServListControl", "Button2", "3", "3"}},
        {"IngrPortBwControl1", "BWIngrPortForm", {"Ingress Port Table", "PortControl", "BT_Set", "5", "5"}},
        {"EgressPortBwControl1", "BWEgressPortForm", {"Egress Port Table", "PortControl", "BT_Delete", "2", "2"}},
        {"IngrPortBwControl1",
         "BWIngrPortForm",
         {"Ingress Port Table", "PortControl", "BT_Add", nullptr, "7", typePort("7")}},
    };
    for (const Case& c : cases) {
        form->Menu(c.menu)->trigger();
        TSettingsForm* f = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == c.className && w->isVisible())
                f = dynamic_cast<TSettingsForm*>(w);
        ASSERT_NE(nullptr, f) << c.className;
        ASSERT_TRUE(processEventsUntil([&] { return formIdle(f); }, 20s));
        modules::testing::CheckListFormCase(f, *agent, c.check);
        if (std::string(c.className) == "PortFlowCtrlForm") {
            // As the user sees it after a Set with nothing selected.
            f->ListControl("PortCtrlControl")->List()->clearSelection();
            click(f, "Button1");
            EXPECT_TRUE(
                plat::testing::grabToPng(*f, plat::testing::outputDir() + "/vsm7422-PortCtrl-no-selection.png"));
            EXPECT_EQ("3", agentValue(".6.2.1.2.26"));
        }
        f->closeForm();
        processEventsUntil([] { return false; }, 50ms);
    }
}

} // namespace
} // namespace vsm7422::testing
