// The OID-bound controls on real forms, offscreen, against Net-SNMP's snmpd in a private network
// namespace: what a user sees after reads and writes, the input rules, and closing while a
// request is pending.
#include <devlib/controls/CvSnmpOIDsLedsControl.h>
#include <devlib/controls/CvSnmpOIDsListviewControl.h>
#include <devlib/controls/CvSnmpSVIOIDsEditsControl.h>
#include <devlib/core/SnmpPdu.h>
#include <devlib/core/SnmpTransport.h>
#include <devlib/tests/UdpPeer.h>
#include <plat/Controls.h>
#include <plat/Form.h>
#include <plat/testing/GuiTest.h>
#include <plat/testing/ScriptedResponder.h>
#include <plat/testing/TextFit.h>
#include <tests/support/RecordAccess.h>
#include <tests/support/TestSupport.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

using namespace devlib;

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

class ControlsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        plat::testing::ensureApplication();
        CreateSnmpSession("127.0.0.1", "public", "private");
    }
    void TearDown() override { DestroySnmpSession(); }
};

std::vector<std::string> memoLines(QPlainTextEdit* memo)
{
    std::vector<std::string> lines;
    for (const QString& l : memo->toPlainText().split('\n', Qt::SkipEmptyParts))
        lines.push_back(l.toStdString());
    return lines;
}

std::string snmpGet(const std::string& oid)
{
    return orvtest::snmpGetValue(oid);
}

// Descriptor tables are static, as in the programs: the session keeps their texts until it goes.
OidDescriptor g_system[] = {{"1.3.6.1.2.1.1.1", "Description", CV_TYPE_OCTETS, CV_ACCESS_READ},
                            {"1.3.6.1.2.1.1.3", "Up Time", CV_TYPE_TIMETICKS, CV_ACCESS_READ},
                            {"1.3.6.1.2.1.1.4", "Contact", CV_TYPE_OCTETS, CV_ACCESS_READWRITE},
                            {"1.3.6.1.2.1.1.5", "Name", CV_TYPE_OCTETS, CV_ACCESS_READWRITE},
                            {"1.3.6.1.2.1.1.6", "Location", CV_TYPE_OCTETS, CV_ACCESS_READWRITE},
                            {"1.3.6.1.2.1.1.7", "Services", CV_TYPE_INTEGER, CV_ACCESS_READ},
                            {}};

// The agent of the system form: it serves sysServices, which Net-SNMP's agent leaves out by default.
orvtest::SnmpdConfig SystemAgent()
{
    orvtest::SnmpdConfig cfg;
    cfg.extraLines = {"sysServices 72"};
    return cfg;
}

// The MIB-II system group as a settings form binds it.
// The time a control gives a live agent to answer. Tests of answers give it ample time, since the
// agent and the test share a busy machine: a reply held up beyond the one-second default is a
// slow machine, not a fault. Tests of time-outs set their own.
constexpr uint32_t kAnswerMs = 60000;

struct SystemForm {
    OidDescriptor* table = g_system;
    plat::Form form;
    QLabel* description = new QLabel(form.client());
    plat::Panel* upTime = new plat::Panel(form.client());
    QLineEdit* contact = new QLineEdit(form.client());
    QLineEdit* name = new QLineEdit(form.client());
    QLineEdit* location = new QLineEdit(form.client());
    QLineEdit* services = new QLineEdit(form.client());
    QPlainTextEdit* memo = new QPlainTextEdit(form.client());
    CvSnmpSVIOIDsEditsControl* control = new CvSnmpSVIOIDsEditsControl(&form, &form);

    SystemForm()
    {
        form.setCaption("System");
        form.setClientSize(520, 260);
        description->setGeometry(8, 8, 500, 20);
        upTime->setGeometry(8, 32, 300, 24);
        contact->setGeometry(8, 60, 300, 22);
        name->setGeometry(8, 86, 300, 22);
        location->setGeometry(8, 112, 300, 22);
        services->setGeometry(8, 138, 80, 22);
        memo->setGeometry(8, 166, 500, 86);
        control->SetTimeout(kAnswerMs);
        control->Bind(table);
        control->AttachControl(0, description);
        control->AttachControl(1, upTime);
        control->AttachControl(2, contact);
        control->AttachControl(3, name);
        control->AttachControl(4, location);
        control->AttachControl(5, services);
        control->AddRowConstraint(2, 255, 0, 0, false);
        control->AddRowConstraint(5, 3, 0, 127, false);
        control->SetStatusTarget("System", memo, nullptr);
        control->SetFlags(CV_FLAG_SCALAR0);
    }
};

TEST_F(ControlsTest, EditsControlReadsTheSystemGroupAndWritesTheContact)
{
    orvtest::Snmpd agent(SystemAgent());
    SystemForm f;
    f.control->Refresh(1);
    ASSERT_EQ(CV_STATE_DONE, f.control->Wait(1, 1)) << f.control->LastResult().message;
    EXPECT_EQ(1u, f.control->GetCount());

    EXPECT_EQ(snmpGet("1.3.6.1.2.1.1.1.0"), f.description->text().toStdString());
    EXPECT_EQ(snmpGet("1.3.6.1.2.1.1.5.0"), f.name->text().toStdString());
    EXPECT_EQ(snmpGet("1.3.6.1.2.1.1.7.0"), f.services->text().toStdString());
    // The up time is split into days, hours, minutes and seconds.
    const auto& upTimeEdits = f.control->RowControls().Editors(1);
    ASSERT_EQ(4u, upTimeEdits.size());
    EXPECT_EQ("0", static_cast<QLineEdit*>(upTimeEdits[0])->text().toStdString());

    std::vector<std::string> lines = memoLines(f.memo);
    ASSERT_EQ(1u, lines.size());
    const QRegularExpression getLine(R"(^Get:Ok!\.Request:System\.Received at \d\d:\d\d:\d\d (AM|PM)\.$)");
    EXPECT_TRUE(getLine.match(QString::fromStdString(lines[0])).hasMatch()) << lines[0];
    EXPECT_TRUE(f.memo->isReadOnly());

    plat::testing::typeText(f.contact, "ops@example.net");
    f.control->Apply(1, 0, 0);
    ASSERT_EQ(CV_STATE_DONE, f.control->Wait(1, 1)) << f.control->LastResult().message;
    lines = memoLines(f.memo);
    ASSERT_EQ(2u, lines.size());
    EXPECT_EQ(0u, lines[1].rfind("Set:Ok!.Request:System.Received at ", 0)) << lines[1];
    EXPECT_EQ("ops@example.net", snmpGet("1.3.6.1.2.1.1.4.0"));

    // A Set whose answer is stored reports under the same Set template.
    plat::testing::typeText(f.contact, "noc@example.net");
    f.control->Apply(1, 0, 1);
    ASSERT_EQ(CV_STATE_DONE, f.control->Wait(1, 1));
    EXPECT_EQ(0u, memoLines(f.memo).back().rfind("Set:Ok!.", 0)) << memoLines(f.memo).back();

    // Read again one row per request: the same values, one status line for the whole read.
    f.control->SetFlags(CV_FLAG_CHUNKS);
    f.name->clear();
    const size_t before = memoLines(f.memo).size();
    f.control->Refresh(1);
    ASSERT_EQ(CV_STATE_DONE, f.control->Wait(1, 1)) << f.control->LastResult().message;
    EXPECT_EQ(snmpGet("1.3.6.1.2.1.1.5.0"), f.name->text().toStdString());
    EXPECT_EQ("noc@example.net", f.contact->text().toStdString());
    ASSERT_EQ(before + 1, memoLines(f.memo).size());
    EXPECT_EQ(0u, memoLines(f.memo).back().rfind("Get:Ok!.", 0));

    // A Set the agent refuses (a read-only object) fails with the agent's status and leaves the
    // user's input in place.
    static OidDescriptor readOnly[] = {{"1.3.6.1.2.1.1.7", "Services", CV_TYPE_INTEGER, CV_ACCESS_READWRITE}, {}};
    plat::Form other;
    auto* services = new CvSnmpSVIOIDsEditsControl(&other, &other);
    services->SetTimeout(kAnswerMs);
    auto* edit = new QLineEdit(other.client());
    plat::testing::ScriptedResponder responder;
    responder.answerMessage(plat::mrOk);
    services->Bind(readOnly);
    services->AttachControl(0, edit);
    services->SetFlags(CV_FLAG_SCALAR0);
    plat::testing::typeText(edit, "12");
    services->Apply(1, 0, 0);
    EXPECT_EQ(CV_STATE_FAILED, services->Wait(1, 1));
    EXPECT_NE(0, services->LastResult().status);
    EXPECT_EQ("12", edit->text().toStdString());
    ASSERT_EQ(1u, responder.messages().size()); // no status target: a box with the bare text
    EXPECT_EQ(services->LastResult().message, responder.messages()[0].text);
}

// The memo of status lines shows its newest line: lines added while the form was hidden are in
// view once it is shown, and a line added while the user looked at older ones brings it into view.
TEST_F(ControlsTest, TheMemoShowsItsNewestLine)
{
    orvtest::Snmpd agent(SystemAgent());
    SystemForm f;
    // The memo lays its lines out and scrolls as events come.
    auto atNewest = [&] {
        const QScrollBar* bar = f.memo->verticalScrollBar();
        return plat::testing::processEventsUntil([&] { return bar->maximum() > 0 && bar->value() == bar->maximum(); });
    };
    for (int i = 0; i < 12; ++i) {
        f.control->Refresh(1);
        ASSERT_EQ(CV_STATE_DONE, f.control->Wait(1, 1)) << f.control->LastResult().message;
    }
    f.form.show();
    ASSERT_TRUE(plat::testing::processEventsUntil([&] { return f.memo->isVisible(); }));
    EXPECT_TRUE(atNewest());
    f.memo->verticalScrollBar()->setValue(0);
    plat::testing::typeText(f.contact, "ops@example.net");
    f.control->Apply(1, 0, 0);
    ASSERT_EQ(CV_STATE_DONE, f.control->Wait(1, 1)) << f.control->LastResult().message;
    EXPECT_TRUE(atNewest());
    f.form.hide();
    f.control->Refresh(1);
    ASSERT_EQ(CV_STATE_DONE, f.control->Wait(1, 1));
    f.memo->verticalScrollBar()->setValue(0);
    f.form.show();
    EXPECT_TRUE(atNewest());
}

TEST_F(ControlsTest, ListViewWalksIfTableAndSelectingFillsTheEditors)
{
    // Two more interfaces beside the loopback, so the walk has several rows.
    ASSERT_EQ(0, orvtest::run({"ip", "link", "add", "orvA", "type", "veth", "peer", "name", "orvB"}).exitCode);
    orvtest::Snmpd agent;
    static OidDescriptor table[] = {{"", "Index", CV_TYPE_INTEGER, CV_ACCESS_INDEX},
                                    {"1.3.6.1.2.1.2.2.1.2", "Description", CV_TYPE_OCTETS, CV_ACCESS_READ},
                                    {"1.3.6.1.2.1.2.2.1.4", "MTU", CV_TYPE_INTEGER, CV_ACCESS_READ},
                                    {"1.3.6.1.2.1.2.2.1.7", "Admin", CV_TYPE_INTEGER, CV_ACCESS_READWRITE},
                                    {}};
    plat::Form form;
    auto* list = new plat::ListView(form.client());
    auto* count = new QLabel(form.client());
    auto* description = new QLineEdit(form.client());
    auto* mtu = new QLineEdit(form.client());
    auto* status = new plat::StatusBar(&form);
    form.setStatusBar(status);
    plat::StatusPanel* panel = status->addPanel(-1);
    auto* control = new CvSnmpOIDsListviewControl(&form, &form);
    control->SetTimeout(kAnswerMs);
    control->Attach(list, table, CV_MODE_TABLE, 0);
    control->AttachEditor(1, description);
    control->AttachEditor(2, mtu);
    control->SetStatusTarget("Interfaces", panel, count);
    control->SetFlags(CV_FLAG_SIZE_CAPTIONS | CV_FLAG_SIZE_VALUES);
    ASSERT_EQ(4, list->columnCount());
    EXPECT_EQ("Description", list->columnCaption(1));

    control->Refresh(1);
    ASSERT_EQ(CV_STATE_DONE, control->Wait(1, 1)) << control->LastResult().message;
    orvtest::RunResult walk =
        orvtest::snmpTool("snmpwalk", {"-v1", "-c", "public", "-Oqv", "127.0.0.1", "1.3.6.1.2.1.2.2.1.2"});
    const int interfaces = int(std::count(walk.out.begin(), walk.out.end(), '\n'));
    ASSERT_GE(interfaces, 3);
    EXPECT_EQ(interfaces, list->items().count());
    EXPECT_EQ(uint32_t(interfaces), control->GetCount());
    EXPECT_EQ(std::to_string(interfaces), count->text().toStdString());
    EXPECT_EQ(0u, panel->text().rfind("Get:Ok!.Request:Interfaces.Received at ", 0)) << panel->text();
    EXPECT_EQ("lo", list->items().item(0)->subItem(0));

    // Nothing selected: the editors wait disabled.
    EXPECT_FALSE(description->isEnabled());
    plat::ListItem* second = list->items().item(1);
    list->setSelected(second);
    EXPECT_TRUE(description->isEnabled());
    EXPECT_EQ(second->subItem(0), description->text().toStdString());
    EXPECT_EQ(second->subItem(1), mtu->text().toStdString());
    EXPECT_EQ(snmpGet("1.3.6.1.2.1.2.2.1.4." + second->caption()), mtu->text().toStdString());

    // The selected line is the row the page names, its key the index.
    control->CollectValues();
    EXPECT_EQ(second->caption(), control->Record().Field(0).value);
    EXPECT_EQ(CvRowSource::Chosen, control->Record().Row());

    // A filter on the rows: only the loopback passes.
    control->SetRowFilter("1=lo");
    control->Refresh(1);
    ASSERT_EQ(CV_STATE_DONE, control->Wait(1, 1));
    EXPECT_EQ(1, list->items().count());
    EXPECT_EQ("1", count->text().toStdString());
    orvtest::run({"ip", "link", "del", "orvA"});
}

TEST_F(ControlsTest, TableWithRowLimitRefusesANewRowButNotAnExistingOne)
{
    orvtest::Snmpd agent;
    static OidDescriptor table[] = {{"", "Index", CV_TYPE_INTEGER, CV_ACCESS_INDEX},
                                    {"1.3.6.1.2.1.2.2.1.2", "Description", CV_TYPE_OCTETS, CV_ACCESS_READ},
                                    {"1.3.6.1.2.1.2.2.1.7", "Admin", CV_TYPE_INTEGER, CV_ACCESS_READWRITE},
                                    {}};
    plat::Form form;
    auto* list = new plat::ListView(form.client());
    auto* memo = new QPlainTextEdit(form.client());
    auto* control = new CvSnmpOIDsListviewControl(&form, &form);
    control->SetTimeout(kAnswerMs);
    control->Attach(list, table, CV_MODE_TABLE_LIMITED, 1);
    control->SetStatusTarget("", memo, nullptr);
    // The index is given here, not by a selected line.
    control->SetFlags(CV_FLAG_OWN_INSTANCE);
    control->Refresh(1);
    ASSERT_EQ(CV_STATE_DONE, control->Wait(1, 1));
    ASSERT_EQ(1, list->items().count());

    devlib::CvRecordTestAccess::Enter(*control, 0, "77"); // a row the list doesn't hold
    devlib::CvRecordTestAccess::Enter(*control, 2, "1");
    control->Apply(0, 0, 0);
    EXPECT_EQ(CV_STATE_FAILED, control->State());
    EXPECT_EQ(CVSNMP_TOO_MANY_ITEMS, control->LastResult().status);
    EXPECT_EQ(0, control->Outstanding());
    EXPECT_EQ(0u, memoLines(memo).back().rfind("Set:Too many items!.Received at ", 0)) << memoLines(memo).back();

    // The existing row is written (the agent refuses ifAdminStatus, but the request goes out).
    list->setSelected(list->items().item(0));
    control->Apply(1, 0, 0);
    EXPECT_EQ(CV_STATE_BUSY, control->State());
    control->Wait(1, 1);
    EXPECT_EQ(0, control->Outstanding());
    EXPECT_NE(CVSNMP_TOO_MANY_ITEMS, control->LastResult().status);
}

TEST_F(ControlsTest, TableWritesTheSelectedLineOrAWholeIndexOnly)
{
    orvtest::Snmpd agent;
    static OidDescriptor table[] = {{"1.3.6.1.2.1.2.2.1.1", "Index", CV_TYPE_INTEGER, CV_ACCESS_READ},
                                    {"1.3.6.1.2.1.2.2.1.7", "Admin", CV_TYPE_INTEGER, CV_ACCESS_READWRITE},
                                    {}};
    plat::Form form;
    auto* list = new plat::ListView(form.client());
    auto* memo = new QPlainTextEdit(form.client());
    auto* control = new CvSnmpOIDsListviewControl(&form, &form);
    control->SetTimeout(kAnswerMs);
    control->Attach(list, table, CV_MODE_TABLE, 0);
    control->SetStatusTarget("", memo, nullptr);
    int clicks = 0;
    list->OnClick = [&](QObject*) { ++clicks; };
    control->Refresh(1);
    ASSERT_EQ(CV_STATE_DONE, control->Wait(1, 1));
    ASSERT_GE(list->items().count(), 1);

    // No line selected: the rows hold the last line read, which is not written.
    control->Apply(1, 0, 0);
    EXPECT_EQ(CV_STATE_FAILED, control->State());
    EXPECT_EQ(CVSNMP_NO_ROW_SELECTED, control->LastResult().status);
    EXPECT_EQ(0, control->Outstanding());
    EXPECT_EQ(0u, memoLines(memo).back().rfind(std::string("Set:") + kNoRowSelectedText + ".Received at ", 0))
        << memoLines(memo).back();

    // A selected line goes out; the read after it takes the selection away and says so.
    list->setSelected(list->items().item(0));
    control->Apply(1, 0, 0);
    EXPECT_EQ(CV_STATE_BUSY, control->State());
    control->Wait(1, 1);
    EXPECT_NE(CVSNMP_NO_ROW_SELECTED, control->LastResult().status);
    // The line chosen by the program drove the form as a click does; what follows is the read's.
    EXPECT_EQ(1, clicks);
    clicks = 0;
    control->Refresh(1);
    ASSERT_EQ(CV_STATE_DONE, control->Wait(1, 1));
    EXPECT_TRUE(plat::testing::processEventsUntil([&] { return clicks > 0; }))
        << "the wait for the list's click after the read took the selection away ran out";
    EXPECT_EQ(1, clicks);
    EXPECT_EQ(nullptr, list->selected());

    // A form that gives the index itself: never an empty or partial one.
    control->SetFlags(CV_FLAG_OWN_INSTANCE);
    control->SetIndexCount(1);
    devlib::CvRecordTestAccess::Enter(*control, 1, "1");
    for (const char* index : {"", "x", "1.", "-1"}) {
        devlib::CvRecordTestAccess::Enter(*control, 0, index);
        control->Apply(0, 0, 0);
        EXPECT_EQ(CVSNMP_INCOMPLETE_INDEX, control->LastResult().status) << index;
        EXPECT_EQ(0, control->Outstanding());
    }
    // Nor an empty string index, which would still give its length "0".
    table[0].type = CV_TYPE_OCTETS;
    devlib::CvRecordTestAccess::Enter(*control, 0, "");
    control->Apply(0, 0, 0);
    EXPECT_EQ(CVSNMP_INCOMPLETE_INDEX, control->LastResult().status);
    EXPECT_EQ(0, control->Outstanding());
    table[0].type = CV_TYPE_INTEGER;
    devlib::CvRecordTestAccess::Enter(*control, 0, "1");
    control->Apply(0, 0, 0);
    EXPECT_EQ(CV_STATE_BUSY, control->State());
    control->Wait(1, 1);
}

TEST_F(ControlsTest, InputRulesRefuseOutOfRangeNumbersAndForeignHexDigits)
{
    static OidDescriptor table[] = {{"1.3.6.1.4.1.32473.1", "Priority", CV_TYPE_INTEGER, CV_ACCESS_READWRITE},
                                    {"1.3.6.1.4.1.32473.2", "Mask", CV_TYPE_BINARY, CV_ACCESS_READWRITE},
                                    {"1.3.6.1.4.1.32473.3", "Address", CV_TYPE_IPADDRESS, CV_ACCESS_READWRITE},
                                    {}};
    plat::Form form;
    auto* priority = new QLineEdit(form.client());
    auto* mask = new QLineEdit(form.client());
    auto* address = new plat::Panel(form.client());
    auto* control = new CvSnmpSVIOIDsEditsControl(&form, &form);
    control->SetTimeout(kAnswerMs);
    control->Bind(table);
    control->AttachControl(0, priority);
    control->AttachControl(1, mask);
    control->AttachControl(2, address);
    // The edit's own handler runs after a passed check only.
    int ownExits = 0;
    plat::events(priority).OnExit = [&](QObject*) { ++ownExits; };
    control->AddRowConstraint(0, 3, 0, 255, false);
    control->AddRowConstraint(1, 12, 0, 0, true);
    control->AddRowConstraint(2, 0, 0, 0, false);

    plat::testing::ScriptedResponder responder;
    responder.answerMessage(plat::mrOk, "between").answerMessage(plat::mrOk, "length is 12");
    plat::testing::typeText(priority, "100");
    plat::testing::leave(priority);
    EXPECT_TRUE(responder.messages().empty());
    plat::testing::typeText(priority, "256");
    plat::testing::leave(priority);
    ASSERT_EQ(1u, responder.messages().size());
    EXPECT_EQ("Please enter a number between 0 and 255.", responder.messages()[0].text);
    EXPECT_EQ("100", priority->text().toStdString());
    // Letters and a sign inside are dropped while typing.
    plat::testing::typeText(priority, "1a2");
    EXPECT_EQ("12", priority->text().toStdString());

    const int beeps = CvEditConstraint::BeepCount();
    plat::testing::typeText(mask, "1g2x-F");
    EXPECT_EQ("12F", mask->text().toStdString());
    EXPECT_EQ(3, CvEditConstraint::BeepCount() - beeps);
    // A pasted text longer than the field keeps its start.
    plat::testing::typeText(mask, "0123456789ABCDEF");
    EXPECT_EQ("0123456789AB", mask->text().toStdString());
    plat::testing::typeText(mask, "0A0B");
    plat::testing::leave(mask);
    ASSERT_EQ(2u, responder.messages().size());
    EXPECT_EQ("Please enter a string whose length is 12.", responder.messages()[1].text);
    EXPECT_EQ("", mask->text().toStdString()); // nothing accepted yet

    // The address panel got four edits and three dots; the collected value joins them.
    const auto& octets = control->RowControls().Editors(2);
    ASSERT_EQ(4u, octets.size());
    EXPECT_EQ(3, int(address->findChildren<QLabel*>().size()));
    const char* parts[] = {"10", "0", "0", "1"};
    for (int i = 0; i < 4; ++i)
        plat::testing::typeText(static_cast<QLineEdit*>(octets[size_t(i)]), parts[i]);
    control->CollectValues();
    EXPECT_EQ("10.0.0.1", control->Record().Field(2).value);
    EXPECT_EQ(1, ownExits);
    EXPECT_TRUE(responder.unexpected().empty());
}

TEST_F(ControlsTest, FormWithAPendingRequestClosesWhenTheAgentIsSilent)
{
    orvtest::Snmpd agent(SystemAgent());
    SystemForm f;
    f.control->SetTimeout(4000);
    f.form.show();
    agent.pause();
    f.control->Refresh(1);
    EXPECT_EQ(CV_STATE_BUSY, f.control->State());
    // Its own waits, which a busy machine does not stretch: the request's 4 s, not the wait limit.
    const orvtest::ThreadClock own;
    EXPECT_TRUE(f.form.closeForm());
    EXPECT_LT(own.waited(), std::chrono::milliseconds(CV_WAIT_LIMIT_MS / 3));
    EXPECT_TRUE(f.control->Idle());
    EXPECT_EQ(CV_STATE_FAILED, f.control->State());
    EXPECT_EQ(0u, memoLines(f.memo).back().rfind("Get:Timeout!.Request:System.", 0)) << memoLines(f.memo).back();
    agent.resume();
}

// A form closed while its reads wait one after another for a silent agent, as a program's first
// read does: the request in flight is waited for, the wait around it ends with it, and the reads
// after it send nothing. Shown again, the form reads as before.
TEST_F(ControlsTest, CloseDuringSuccessiveReadsEndsThemAfterTheRequestInFlight)
{
    orvtest::Snmpd agent(SystemAgent());
    SystemForm f;
    f.control->SetTimeout(2000);
    f.form.show();
    agent.pause();
    QTimer::singleShot(0, &f.form, [&f] { EXPECT_TRUE(f.form.closeForm()); });
    std::vector<int32_t> states;
    // Its own waits, which a busy machine does not stretch: one request's 2 s, not five.
    const orvtest::ThreadClock own;
    for (int i = 0; i < 5; ++i) {
        f.control->Refresh(1);
        states.push_back(f.control->Wait(1, 0));
    }
    const auto took = own.waited();
    EXPECT_EQ(std::vector<int32_t>(5, CV_STATE_FAILED), states);
    EXPECT_TRUE(f.control->Idle());
    EXPECT_TRUE(f.control->Closing());
    EXPECT_FALSE(f.form.isVisible());
    // One request went out and timed out; the refused reads left no status line.
    const std::vector<std::string> lines = memoLines(f.memo);
    ASSERT_EQ(1u, lines.size());
    EXPECT_EQ(0u, lines[0].rfind("Get:Timeout!.Request:System.", 0)) << lines[0];
    EXPECT_LT(took, std::chrono::milliseconds(5000));

    agent.resume();
    f.form.show();
    EXPECT_FALSE(f.control->Closing());
    f.control->Refresh(1);
    EXPECT_EQ(CV_STATE_DONE, f.control->Wait(1, 1)) << f.control->LastResult().message;
}

// An answer that comes while the form's handler of another answer still runs (here an event loop
// of its own, as a message box runs one) is delivered after that handler has returned.
TEST_F(ControlsTest, AnAnswerComingWhileTheFormsHandlerRunsIsDeliveredAfterItReturns)
{
    orvtest::Snmpd agent(SystemAgent());
    SystemForm f;
    static OidDescriptor contact[] = {{"1.3.6.1.2.1.1.4", "Contact", CV_TYPE_OCTETS, CV_ACCESS_READ}, {}};
    auto* second = new CvSnmpOIDsControl(&f.form, &f.form);
    second->SetTimeout(kAnswerMs);
    second->Bind(contact, CV_MODE_SCALAR, 0);
    second->SetFlags(CV_FLAG_SCALAR0);
    std::vector<std::string> seen;
    bool answerRead = false;
    f.control->OnValuesReceivedEvent = [&](OidDescriptor*) {
        seen.push_back("first handler");
        second->Refresh(1);
        // The transport reads the second answer inside this loop; the control must not hear of it yet.
        answerRead = plat::testing::processEventsUntil([] { return SnmpIdTableSize() == 0; });
        seen.push_back(second->Idle() ? "second delivered inside" : "first handler returns");
    };
    second->OnValuesReceivedEvent = [&](OidDescriptor*) { seen.push_back("second handler"); };
    f.control->Refresh(1);
    EXPECT_EQ(CV_STATE_DONE, f.control->Wait(1, 1)) << f.control->LastResult().message;
    EXPECT_EQ(CV_STATE_DONE, second->Wait(1, 1)) << second->LastResult().message;
    EXPECT_TRUE(answerRead);
    EXPECT_EQ((std::vector<std::string>{"first handler", "first handler returns", "second handler"}), seen);
    EXPECT_EQ(snmpGet("1.3.6.1.2.1.1.4.0"), *contact[0].value);
}

TEST_F(ControlsTest, LinkOpensTheDetailFormForTheSelectedRow)
{
    orvtest::Snmpd agent;
    static OidDescriptor table[] = {{"", "Index", CV_TYPE_INTEGER, CV_ACCESS_INDEX},
                                    {"1.3.6.1.2.1.2.2.1.2", "Description", CV_TYPE_OCTETS, CV_ACCESS_READ},
                                    {}};
    static OidDescriptor detail[] = {{"1.3.6.1.2.1.2.2.1.2", "Description", CV_TYPE_OCTETS, CV_ACCESS_READ},
                                     {"1.3.6.1.2.1.2.2.1.4", "MTU", CV_TYPE_INTEGER, CV_ACCESS_READ},
                                     {}};
    plat::Form form;
    plat::testing::skipGeometryCheck(form);
    auto* list = new plat::ListView(form.client());
    auto* button = new QPushButton("Detail...", form.client());
    int ownClicks = 0;
    bool veto = false;
    plat::events(button).OnClick = [&](QObject* sender) {
        ++ownClicks;
        plat::setTag(sender, veto ? -1 : 0);
    };
    auto* control = new CvSnmpOIDsListviewControl(&form, &form);
    control->SetTimeout(kAnswerMs);
    control->Attach(list, table, CV_MODE_TABLE, 0);

    plat::Form detailForm;
    plat::testing::skipGeometryCheck(detailForm);
    auto* index = new QLabel(detailForm.client());
    auto* description = new QLineEdit(detailForm.client());
    auto* mtu = new QLineEdit(detailForm.client());
    auto* target = new CvSnmpSVIOIDsEditsControl(&detailForm, &detailForm);
    target->SetTimeout(kAnswerMs);
    target->Bind(detail);
    target->AttachControl(0, description);
    target->AttachControl(1, mtu);
    control->AttachLink(0, 1, "", target, &detailForm, 0, button, "0", {index});
    // A second link on the same button: both targets read, the form's handler runs once.
    auto* filtered = new CvSnmpOIDsListviewControl(&detailForm, &detailForm);
    filtered->SetTimeout(kAnswerMs);
    auto* filteredList = new plat::ListView(detailForm.client());
    filtered->Attach(filteredList, table, CV_MODE_TABLE, 0);
    control->AttachLink(0, 1, "0=$0", filtered, &detailForm, 0, button, "");

    EXPECT_FALSE(button->isEnabled());
    control->Refresh(1);
    ASSERT_EQ(CV_STATE_DONE, control->Wait(1, 1));
    EXPECT_FALSE(button->isEnabled()); // nothing selected yet
    list->setSelected(list->items().item(0));
    EXPECT_TRUE(button->isEnabled());

    veto = true;
    button->click();
    EXPECT_EQ(1, ownClicks);
    EXPECT_FALSE(detailForm.isVisible());
    EXPECT_EQ(CV_STATE_DONE, target->State());

    veto = false;
    button->click();
    EXPECT_EQ(2, ownClicks);
    EXPECT_TRUE(detailForm.isVisible());
    EXPECT_EQ("1", index->text().toStdString());
    EXPECT_EQ("1", target->SubIndex());
    EXPECT_EQ("0=1", filtered->RowFilter());
    ASSERT_EQ(CV_STATE_DONE, target->Wait(1, 1)) << target->LastResult().message;
    ASSERT_EQ(CV_STATE_DONE, filtered->Wait(1, 1));
    EXPECT_EQ("lo", description->text().toStdString());
    EXPECT_EQ(snmpGet("1.3.6.1.2.1.2.2.1.4.1"), mtu->text().toStdString());
    EXPECT_EQ(1, filteredList->items().count());
}

TEST_F(ControlsTest, WaitBoxClosesWhenTheDeviceAnswersOrAfterItsTicks)
{
    orvtest::Snmpd agent(SystemAgent());
    SystemForm f;
    f.control->SetFlags(CV_FLAG_QUIET_FAIL);
    // Each tick reads once, and says so in the memo. A limit of 600 ticks: the box would stay up
    // for 600 reads if the first answer did not close it.
    f.control->ShowWaitDialog("Rebooting system", "Rebooting system,please waiting...", 1, 100, 600, 250);
    EXPECT_EQ(CV_STATE_DONE, f.control->State());
    ASSERT_EQ(1u, memoLines(f.memo).size()) << "reads before the box closed";
    EXPECT_EQ(0u, memoLines(f.memo).back().rfind("Get:Ok!.", 0)) << memoLines(f.memo).back();

    // A device that never answers: with a limit of 2 the box closes after the third tick's read
    // has timed out. The requests are counted where the device would read them.
    devlibtest::UdpPeer silent("127.0.0.2");
    ASSERT_TRUE(silent.bound());
    f.control->SetTarget("127.0.0.2", "public", "private");
    f.control->SetTimeout(200);
    const auto start = Clock::now();
    f.control->ShowWaitDialog("Rebooting system", "Rebooting system,please waiting...", 1, 100, 2, 250);
    EXPECT_EQ(CV_STATE_FAILED, f.control->State());
    EXPECT_GE(Clock::now() - start, 600ms);
    int reads = 0;
    while (silent.receive(100))
        ++reads;
    EXPECT_EQ(3, reads) << "reads before the box closed";
}

// Settings the device first answered whole, each held exactly as answered (a value shown under a
// label it shares, a time the form shows in seconds), then left unknown by a later read: the time
// answered in a wrong type (its expression then works over an unknown value), the mode left out of
// a shorter answer. Neither goes out with what the first read gave when another field is written,
// and neither box gives the first answer's type as the reason it is empty.
OidLabel g_modeLabels[] = {{1, "on"}, {2, "off"}, {3, "off"}, {}};
OidDescriptor g_heldSettings[] = {{"1.3.6.1.4.1.32473.5.1", "Name", CV_TYPE_OCTETS, CV_ACCESS_READWRITE},
                                  {"1.3.6.1.4.1.32473.5.2", "Hold Time", CV_TYPE_INTEGER, CV_ACCESS_READWRITE},
                                  {"1.3.6.1.4.1.32473.5.3", "Mode", CV_TYPE_INTEGER, CV_ACCESS_READWRITE, g_modeLabels},
                                  {}};

TEST_F(ControlsTest, AnExactValueALaterReadLeftUnknownIsNotSent)
{
    DestroySnmpSession();
    CreateSnmpSession("127.0.0.2", "public", "private");
    devlibtest::UdpPeer agent("127.0.0.2");
    ASSERT_TRUE(agent.bound());
    plat::Form form;
    auto* name = new QLineEdit(form.client());
    auto* time = new QLineEdit(form.client());
    auto* mode = new QComboBox(form.client());
    auto* control = new CvSnmpSVIOIDsEditsControl(&form, &form);
    control->SetTimeout(60000); // answered by hand
    control->Bind(g_heldSettings);
    control->AttachControl(0, name);
    control->AttachControl(1, time);
    control->AttachControl(2, mode);
    control->AddExpression(1, "$1/100", "$1*100", "");
    control->SetFlags(CV_FLAG_SCALAR0);
    plat::testing::ScriptedResponder responder;
    // Answers the next request with these varbinds; the request as the agent read it.
    auto answer = [&](const std::vector<devlibtest::AnswerVb>& vbs) {
        sockaddr_in from{};
        const auto request = agent.receive(30000, &from);
        SnmpPdu pdu;
        if (!request)
            return pdu;
        pdu.varbinds.resize(4);
        pdu.varbindCount = 4;
        EXPECT_EQ(0, DecodeSnmpResponse(&pdu, request->data(), request->size()));
        agent.sendTo(devlibtest::EncodeAnswer(pdu.requestId, vbs), from);
        return pdu;
    };

    control->Refresh(1);
    answer({{"1.3.6.1.4.1.32473.5.1.0", std::string("hall")},
            {"1.3.6.1.4.1.32473.5.2.0", std::nullopt, 250},
            {"1.3.6.1.4.1.32473.5.3.0", std::nullopt, 3}});
    ASSERT_EQ(CV_STATE_DONE, control->Wait(1, 1)) << control->LastResult().message;
    EXPECT_EQ("off", mode->currentText().toStdString());
    ASSERT_TRUE(control->Record().Field(1).SendsExact());
    ASSERT_TRUE(control->Record().Field(2).SendsExact());

    control->Refresh(1);
    answer({{"1.3.6.1.4.1.32473.5.1.0", std::string("yard")}, {"1.3.6.1.4.1.32473.5.2.0", std::string("soon")}});
    control->Wait(1, 1);
    EXPECT_EQ(CVSNMP_EMPTY_PACKET, control->LastResult().status) << control->LastResult().message;
    EXPECT_EQ("yard", name->text().toStdString());
    for (int row : {1, 2}) {
        EXPECT_FALSE(control->Record().Field(row).Known()) << row;
        EXPECT_EQ(std::string::npos, UnknownReason(control->Record().Field(row)).find("INTEGER"))
            << UnknownReason(control->Record().Field(row));
    }

    plat::testing::typeText(name, "gate");
    control->Apply(1, 0, 0);
    const SnmpPdu set = answer({{"1.3.6.1.4.1.32473.5.1.0", std::string("gate")}});
    ASSERT_EQ(CV_STATE_DONE, control->Wait(1, 1)) << control->LastResult().message;
    ASSERT_EQ(1, set.varbindCount);
    EXPECT_EQ("1.3.6.1.4.1.32473.5.1.0", SubidsToText(set.varbinds[0].name, set.varbinds[0].nameLength));
}

TEST_F(ControlsTest, RequestThatCannotBeSentEndsAtOnce)
{
    // No session at all: the request fails without leaving the control busy.
    DestroySnmpSession();
    SystemForm f;
    f.control->Refresh(1);
    EXPECT_EQ(CV_STATE_FAILED, f.control->State());
    EXPECT_EQ(0, f.control->Outstanding());
    EXPECT_TRUE(f.control->Idle());
    EXPECT_EQ(0u, memoLines(f.memo).back().rfind("Get:", 0));
}

} // namespace

// LED polls run on the platform's timers: under the manual clock, 3000 ms give exactly one poll.
TEST_F(ControlsTest, LedPollFollowsTheManualClock)
{
    class CountingLeds : public CvSnmpSVIOIDsLedsControl {
    public:
        using CvSnmpSVIOIDsLedsControl::CvSnmpSVIOIDsLedsControl;
        bool CanRefresh() override
        {
            ++reads;
            return false; // count the poll, send nothing
        }
        int reads = 0;
    };
    static OidDescriptor leds[] = {{"1.3.6.1.4.1.32473.11.24.1.1", "Leds", CV_TYPE_BINARY, CV_ACCESS_READ}, {}};
    plat::enableManualClock();
    {
        plat::Form form;
        CountingLeds control(&form, &form);
        control.Bind(leds, plat::clSilver);
        control.StartPolling(3000, 30, 6);
        EXPECT_EQ(1, control.reads); // the first read goes at once
        plat::advanceClock(2999);
        EXPECT_EQ(1, control.reads);
        plat::advanceClock(1);
        EXPECT_EQ(2, control.reads);
        plat::advanceClock(3000);
        EXPECT_EQ(3, control.reads);
        control.StopPolling();
        plat::advanceClock(6000);
        EXPECT_EQ(3, control.reads);
    }
    plat::disableManualClock();
}
