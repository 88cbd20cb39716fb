// The chassis switch's older library profile beside the library's own and the VSM-7422's: status
// texts, status line and Set box, the session against the simulated chassis and against crafted
// answers, the older edit rules, row editors, conversions, LEDs and chart, offscreen, in a private
// network namespace.
#include <devlib/controls/CvSnmpOIDsChartControl.h>
#include <devlib/controls/CvSnmpOIDsLedsControl.h>
#include <devlib/controls/CvSnmpOIDsListviewControl.h>
#include <devlib/controls/CvSnmpSVIOIDsEditsControl.h>
#include <devlib/core/SnmpTransport.h>
#include <devlib/profile/OlderProfile.h>
#include <devlib/tests/UdpPeer.h>
#include <plat/Controls.h>
#include <plat/Form.h>
#include <plat/Rtl.h>
#include <plat/testing/GuiTest.h>
#include <plat/testing/ScriptedResponder.h>
#include <plat/testing/TextFit.h>
#include <tests/support/RecordAccess.h>
#include <tests/support/TestSupport.h>

#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLineSeries>
#include <QPlainTextEdit>

#include <gtest/gtest.h>

#include <chrono>

#include <arpa/inet.h>

using namespace devlib;

namespace {

using Bytes = std::vector<uint8_t>;

const std::string kChassis = "1.3.6.1.4.1.32473.11.28";

// The three sets of session traits compared here; traitsOf turns each into the traits a session is
// created with.
enum class Profile { Standard, Manager, Older };

// Standard is a default CvSessionTraits, Manager differs from it only in the table of status
// texts, and Older takes the whole set from the library.
CvSessionTraits traitsOf(Profile p)
{
    if (p == Profile::Older)
        return devlib::OlderSessionTraits();
    CvSessionTraits t;
    if (p == Profile::Manager)
        t.statusTexts = kManagerStatusTexts;
    return t;
}

// Each test calls use() before it touches a control, since the profile belongs to the one global
// session and not to the controls.
class ProfileTest : public ::testing::Test {
protected:
    void SetUp() override { plat::testing::ensureApplication(); }
    // Runs after a failed ASSERT as well, so neither a session nor a pinned clock reaches the next
    // test. The first test has already destroyed its session by then, so the call must also work
    // with none open.
    void TearDown() override
    {
        DestroySnmpSession();
        plat::setNowSource({});
    }
    static void use(Profile p) { CreateSnmpSession("127.0.0.1", "public", "private", traitsOf(p)); }
};

// Empty lines are skipped, so a trailing line break does not hide the last entry; an empty memo
// gives an empty string.
std::string lastLine(QPlainTextEdit* memo)
{
    const QStringList lines = memo->toPlainText().split('\n', Qt::SkipEmptyParts);
    return lines.isEmpty() ? std::string() : lines.back().toStdString();
}

std::string snmpGet(const std::string& oid)
{
    return orvtest::snmpGetValue(oid);
}

// Row 0 has no name, so a status text falls back to its number, field(0), while row 1 is named by
// its text. The empty descriptor ends the table, as in all tables here.
OidDescriptor g_named[] = {{"1.3.6.1.4.1.32473.11.1.1", "", CV_TYPE_INTEGER, CV_ACCESS_READ},
                           {"1.3.6.1.4.1.32473.11.1.2", "Name", CV_TYPE_OCTETS, CV_ACCESS_READWRITE},
                           {}};

// Runs the same codes through all three profiles, each with a session of its own, then compares
// the status line and the box shown after a Set.
TEST_F(ProfileTest, StatusTextsLineAndSetBoxPerProfile)
{
    // One code with the text wanted from each profile. The texts are compared letter for letter,
    // so the spelling \"filed\" for code 4 is part of what is expected. Codes 6005 to 6008 show
    // how the tables differ: the older one gives 6005 the text that the others give 6006.
    struct Case {
        int32_t code, row;
        const char* standard;
        const char* manager;
        const char* older;
    } cases[] = {
        {2, 0, "No such OID in field(0)!", "No such OID in field(0)!", "No such OID in field(0)!"},
        {4, 1, "Can't write read-only object in filed(Name)!", "Can't write read-only object in filed(Name)!",
         "Can't write read-only object in filed(Name)!"},
        {5, 0, "General error!", "Gen error!", "Gen error!"},
        {16, 0, "Wrong community string!", "Unexcept SNMP Error!", "Unexcept SNMP Error!"},
        {6005, 0, "SNMP Parse error!", "SNMP Parse error!", "Bad receiving procedure!"},
        {6006, 0, "Bad receiving procedure!", "Bad receiving procedure!", "Unexcept SNMP Error!"},
        {6007, 0, "Unexcept SNMP Error!", "Unexcept SNMP Error!", "Waiting SNMP response!"},
        {6008, 0, "Waiting SNMP response!", "Waiting SNMP response!", "Unexcept SNMP Error!"},
        {-3, 0, kSocketErrorText, kSocketErrorText, kSocketErrorText},
        // The rows every table ends with.
        {6003, 0, "Timeout!", "Timeout!", "Timeout!"},
        {6014, 0, kFieldsWithheldText, kFieldsWithheldText, kFieldsWithheldText},
        {-4, 0, "Too many items!", "Too many items!", "Too many items!"},
    };
    // Pins the time, since the status line ends with the time of receipt and is compared whole.
    plat::setNowSource([] { return plat::EncodeDate(2026, 12, 14) + plat::EncodeTime(10, 15, 30, 0); });
    for (Profile p : {Profile::Standard, Profile::Manager, Profile::Older}) {
        use(p);
        for (const Case& c : cases) {
            CvSnmpError e;
            e.status = c.code;
            e.row = c.row;
            std::string text;
            SnmpSession()->StatusText(e, g_named, text);
            const char* want = p == Profile::Standard ? c.standard : p == Profile::Manager ? c.manager : c.older;
            EXPECT_EQ(want, text) << "code " << c.code << " profile " << int(p);
        }

        plat::Form form;
        auto* memo = new QPlainTextEdit(form.client());
        auto* control = new CvSnmpOIDsVisualControl(&form, &form);
        control->SetStatusTarget("Port Error", memo, nullptr);
        CvSnmpError ok;
        ok.pduType = SNMP_PDU_GET;
        ok.message = "Ok!";
        control->ShowStatus(1, ok);
        // The profiles differ in spacing and in the final full stop, so the line is compared in
        // full instead of searched for parts.
        EXPECT_EQ(p == Profile::Older ? "Get: Ok!. Request:Port Error. Received at 10:15:30 AM"
                                      : "Get:Ok!.Request:Port Error.Received at 10:15:30 AM.",
                  lastLine(memo));

        // A second control without a status target, so that the box asked for by CV_FLAG_OKBOX is
        // the only thing its ShowStatus brings up.
        auto* boxed = new CvSnmpOIDsVisualControl(&form, &form);
        boxed->SetFlags(CV_FLAG_OKBOX);
        plat::testing::ScriptedResponder responder;
        // Scripted before ShowStatus is called, because the box waits for an answer inside that
        // call.
        responder.answerMessage(plat::mrOk);
        CvSnmpError set;
        set.pduType = SNMP_PDU_SET;
        boxed->ShowStatus(0, set);
        ASSERT_EQ(1u, responder.messages().size());
        EXPECT_EQ(p == Profile::Older ? "<<<OK>>>" : "OK!", responder.messages()[0].text);
        // Ends this profile's session so that the next turn of the loop can create one with other
        // traits.
        DestroySnmpSession();
    }
}

// The trunk table and the chassis system group as the chassis's forms bind them.
OidDescriptor g_trunks[] = {{"1.3.6.1.4.1.32473.11.28.2.6.1.1.1", "Group", CV_TYPE_INTEGER, CV_ACCESS_READ},
                            {"1.3.6.1.4.1.32473.11.28.2.6.1.1.2", "Method", CV_TYPE_INTEGER, CV_ACCESS_READWRITE},
                            {"1.3.6.1.4.1.32473.11.28.2.6.1.1.4", "Name", CV_TYPE_OCTETS, CV_ACCESS_READWRITE},
                            {"1.3.6.1.4.1.32473.11.28.2.6.1.1.5", "Ports", CV_TYPE_BINARY, CV_ACCESS_READWRITE},
                            {"1.3.6.1.4.1.32473.11.28.2.6.1.1.6", "State", CV_TYPE_INTEGER, CV_ACCESS_READWRITE},
                            {}};
OidDescriptor g_system[] = {{"1.3.6.1.2.1.1.1", "Description", CV_TYPE_OCTETS, CV_ACCESS_READ},
                            {"1.3.6.1.2.1.1.3", "Up Time", CV_TYPE_TIMETICKS, CV_ACCESS_READ},
                            {"1.3.6.1.2.1.1.4", "Contact", CV_TYPE_OCTETS, CV_ACCESS_READWRITE},
                            {"1.3.6.1.2.1.1.5", "Name", CV_TYPE_OCTETS, CV_ACCESS_READWRITE},
                            {}};
// An ordinary writable row followed by a 64-bit one, which the older profile refuses to send.
OidDescriptor g_withWide[] = {{"1.3.6.1.2.1.1.4", "Contact", CV_TYPE_OCTETS, CV_ACCESS_READWRITE},
                              {"1.3.6.1.4.1.32473.11.9.9", "Wide", CV_TYPE_UINT64, CV_ACCESS_READWRITE},
                              {}};
OidDescriptor g_writeOnly[] = {{"1.3.6.1.4.1.32473.11.1.2.11", "Save", CV_TYPE_INTEGER, CV_ACCESS_WRITE}, {}};

// The steps build on each other: the contact written as noc is the proof, further down, that a
// refused Set left the agent untouched.
TEST_F(ProfileTest, OlderSessionAgainstTheSimulatedChassis)
{
    use(Profile::Older);
    orvtest::SimSwitch agent("vsm9000");
    plat::Form form;
    plat::testing::skipGeometryCheck(form);
    auto* list = new plat::ListView(form.client());
    auto* trunks = new CvSnmpOIDsListviewControl(&form, &form);
    trunks->Attach(list, g_trunks, CV_MODE_TABLE, 0);
    trunks->Refresh(1);
    ASSERT_EQ(CV_STATE_DONE, trunks->Wait(1, 0)) << trunks->LastResult().message;
    ASSERT_EQ(3, list->items().count());
    EXPECT_EQ("trunk1", list->items().item(0)->subItem(1));
    // The caption takes the first column, so subItem(1) is the name and subItem(2) the ports. The
    // ports are 16 octets in hex; C0 has its two highest bits set, which stand for the first two
    // ports.
    EXPECT_EQ("C0000000000000000000000000000000", list->items().item(0)->subItem(2));

    auto* memo = new QPlainTextEdit(form.client());
    auto* upTime = new plat::Panel(form.client());
    auto* contact = new QLineEdit(form.client());
    auto* name = new QLineEdit(form.client());
    auto* system = new CvSnmpSVIOIDsEditsControl(&form, &form);
    system->Bind(g_system);
    // Room for a description as long as the devices give.
    auto* description = new QLabel(form.client());
    description->setGeometry(0, 0, 480, 20);
    form.setClientSize(500, 300);
    system->AttachControl(0, description);
    system->AttachControl(1, upTime);
    system->AttachControl(2, contact);
    system->AttachControl(3, name);
    system->SetStatusTarget("System", memo, nullptr);
    // The table holds the OIDs without an instance; with this flag the requests go to instance 0,
    // which is why snmpGet asks for the contact with .0 at its end.
    system->SetFlags(CV_FLAG_SCALAR0);
    system->Refresh(1);
    ASSERT_EQ(CV_STATE_DONE, system->Wait(1, 0)) << system->LastResult().message;
    EXPECT_EQ(snmpGet("1.3.6.1.2.1.1.4.0"), contact->text().toStdString());
    // A time-ticks row on a panel is split into four edits: days, hours, minutes and seconds.
    EXPECT_EQ(4u, upTime->findChildren<QLineEdit*>().size());
    // rfind with position 0 tests for a prefix; the time that follows comes from the running clock
    // and is left out.
    EXPECT_EQ(0u, lastLine(memo).rfind("Get: Ok!. Request:System. Received at ", 0)) << lastLine(memo);
    plat::testing::typeText(contact, "noc");
    system->Apply(1, 0, 0);
    ASSERT_EQ(CV_STATE_DONE, system->Wait(1, 0)) << system->LastResult().message;
    EXPECT_EQ("noc", snmpGet("1.3.6.1.2.1.1.4.0"));
    EXPECT_EQ(0u, lastLine(memo).rfind("Set: Ok!. ", 0)) << lastLine(memo);

    // A Set holding a 64-bit row fails on that row and writes nothing.
    auto* wide = new CvSnmpOIDsVisualControl(&form, &form);
    wide->Bind(g_withWide, CV_MODE_SCALAR, 0);
    wide->SetFlags(CV_FLAG_SCALAR0 | CV_FLAG_QUIET_FAIL);
    // The values are entered through the test access because no widgets are attached. Row 0 alone
    // would be writable, so a Set sent in part would show as \"partial\" in the contact.
    devlib::CvRecordTestAccess::Enter(*wide, 0, "partial");
    devlib::CvRecordTestAccess::Enter(*wide, 1, "5");
    wide->Apply(0, 0, 0);
    EXPECT_EQ(CV_STATE_FAILED, wide->Wait(1, 0));
    // The text names row 1, the one that could not be sent, and not the first row of the request.
    EXPECT_EQ("Bad value type in field(Wide)!", wide->LastResult().message);
    EXPECT_EQ("noc", snmpGet("1.3.6.1.2.1.1.4.0"));

    // Rows that are all write-only: the Get goes out empty and ends well.
    auto* save = new CvSnmpOIDsVisualControl(&form, &form);
    save->Bind(g_writeOnly, CV_MODE_SCALAR, 0);
    save->SetFlags(CV_FLAG_SCALAR0);
    save->Refresh(1);
    EXPECT_EQ(CV_STATE_DONE, save->Wait(1, 0));
    EXPECT_EQ(0, save->LastResult().status);
    EXPECT_EQ("Ok!", save->LastResult().message);

    // The agent goes silent mid-walk, after the first row: the form still closes, within the
    // request's time-out.
    trunks->OnRowReceivedEvent = [&](OidDescriptor*) { agent.control("silent on"); };
    trunks->Refresh(1);
    // Closing starts only once the first row is in, so closeForm meets a walk that waits for an
    // answer which will not come.
    ASSERT_TRUE(plat::testing::processEventsUntil([&] { return trunks->GetCount() == 1; }));
    form.show();
    const orvtest::ThreadClock own; // its own waits: a busy machine does not stretch them
    EXPECT_TRUE(form.closeForm());
    EXPECT_LT(own.waited(), std::chrono::milliseconds(2500));
    EXPECT_TRUE(trunks->Idle());
    EXPECT_EQ(CV_STATE_FAILED, trunks->State());
    // The walk ends with the time-out status and not as cancelled: closing waited for the request
    // to run out.
    EXPECT_EQ(6003, trunks->LastResult().status);
}

// A GetResponse of request `id` in BER, its PDU body after the request id given as octets.
Bytes message(int32_t id, const Bytes& rest)
{
    // The id is written with a fixed length of four octets, highest first, whatever its size: 258
    // becomes 00 00 01 02.
    Bytes pdu = {0x02, 0x04, uint8_t(id >> 24), uint8_t(id >> 16), uint8_t(id >> 8), uint8_t(id)};
    pdu.insert(pdu.end(), rest.begin(), rest.end());
    // Built from the inside out, as each length octet needs the finished size of what it encloses.
    // The lengths are single octets, so each part must stay below 128 octets. The community has to
    // be the one the session was created with.
    Bytes body = {0x02, 0x01, 0x00, 0x04, 0x06, 'p', 'u', 'b', 'l', 'i', 'c', 0xA2, uint8_t(pdu.size())};
    body.insert(body.end(), pdu.begin(), pdu.end());
    Bytes m = {0x30, uint8_t(body.size())};
    m.insert(m.end(), body.begin(), body.end());
    return m;
}

// error-status 0, error-index 0, one varbind 1.3.6.1.2.1.1.1.0 with the value octets given.
Bytes oneValue(int32_t id, const Bytes& value)
{
    // The first two numbers of the OID share one octet: 1 * 40 + 3 = 43, which is 2B, so nine
    // numbers take eight octets.
    Bytes vb = {0x06, 0x08, 0x2B, 6, 1, 2, 1, 1, 1, 0};
    vb.insert(vb.end(), value.begin(), value.end());
    // The outer list counts the inner header of two octets as well. With the value 04 01 x the
    // varbind has 10 + 3 = 13 octets, so the lengths are 15 and 13.
    Bytes rest = {0x02, 0x01, 0x00, 0x02, 0x01, 0x00, 0x30, uint8_t(vb.size() + 2), 0x30, uint8_t(vb.size())};
    rest.insert(rest.end(), vb.begin(), vb.end());
    return message(id, rest);
}

OidDescriptor g_description[] = {{"1.3.6.1.2.1.1.1", "Description", CV_TYPE_OCTETS, CV_ACCESS_READ}, {}};

// Plays the agent by hand: each step sends a request, takes its id from the datagram and answers
// with chosen octets, then checks that the control became idle with the right status and boxes.
TEST_F(ProfileTest, CraftedAnswersShowTheDecoderBoxesAndEndTheRequest)
{
    use(Profile::Older);
    devlibtest::UdpPeer agent("127.0.0.1");
    // The same port on another loopback address, so its answers differ from the agent's only in
    // where they come from.
    devlibtest::UdpPeer forger("127.0.0.2", 161);
    // Checked first, because a peer that is not bound would show up later only as missing requests
    // or time-outs.
    ASSERT_TRUE(agent.bound());
    ASSERT_TRUE(forger.bound());
    plat::Form form;
    auto* control = new CvSnmpOIDsVisualControl(&form, &form);
    control->Bind(g_description, CV_MODE_SCALAR, 0);
    control->SetFlags(CV_FLAG_SCALAR0);

    // Starts a Get, catches it at the agent's end and returns its request id, leaving the sender's
    // address in from for the answer. Returns 0, with a failed expectation, when no request
    // arrives within two seconds.
    auto ask = [&](sockaddr_in& from) {
        control->Refresh(1);
        auto request = agent.receive(2000, &from);
        EXPECT_TRUE(request.has_value());
        return request ? SnmpPeekRequestId(request->data(), request->size()) : 0;
    };

    // The answer is a function of the id because the id is known only once the request has
    // arrived; box is the first message the decoder shows.
    struct Case {
        const char* what;
        std::function<Bytes(int32_t)> answer;
        const char* box;
    } cases[] = {
        {"error-index too long",
         [](int32_t id) {
             // The error-index claims 7F, 127 octets, where only a few remain, so decoding stops
             // there with the error-status already read.
             return message(id, {0x02, 0x01, 0x00, 0x02, 0x7F, 0x00, 0x30, 0x00});
         },
         "error index parse failed!"},
    };
    for (const Case& c : cases) {
        plat::testing::ScriptedResponder responder;
        // One answer for each of the three boxes: the decoder's own, its general one and the
        // status text.
        responder.answerMessage(plat::mrOk).answerMessage(plat::mrOk).answerMessage(plat::mrOk);
        sockaddr_in from{};
        const int32_t id = ask(from);
        agent.sendTo(c.answer(id), from);
        ASSERT_TRUE(plat::testing::processEventsUntil([&] { return control->Idle(); }, std::chrono::minutes(2)))
            << c.what;
        // In the older profile code 6006 has the text \"Unexcept SNMP Error!\", which is the third
        // box expected below.
        EXPECT_EQ(6006, control->LastResult().status) << c.what;
        EXPECT_EQ((std::vector<std::string>{c.box, "SNMP parse error!", "Unexcept SNMP Error!"}),
                  responder.messageTexts())
            << c.what;
        // An answer that cannot be decoded must still take its request off the pending list.
        EXPECT_EQ(0u, SnmpPendingCount());
    }

    // A value of a type SNMPv1 does not have (a Counter64) is no value of its row, said once: every
    // read of it fails, the first with its box.
    for (int poll = 0; poll < 3; ++poll) {
        plat::testing::ScriptedResponder responder;
        // Only the first poll is given an answer to use; the later ones must bring no box at all.
        if (poll == 0)
            responder.answerMessage(plat::mrOk);
        sockaddr_in from{};
        const int32_t id = ask(from);
        // Tag 46 is Counter64, here with one octet of value 5. The message is otherwise well
        // formed, so only the type of the value is at fault.
        agent.sendTo(oneValue(id, {0x46, 0x01, 0x05}), from);
        ASSERT_TRUE(plat::testing::processEventsUntil([&] { return control->Idle(); }, std::chrono::minutes(2)));
        EXPECT_EQ(CVSNMP_BAD_VALUE_TYPE, control->LastResult().status);
        EXPECT_EQ(poll == 0 ? std::vector<std::string>{"Bad value type in field(Description)! The agent answered "
                                                       "Counter64"}
                            : std::vector<std::string>{},
                  responder.messageTexts());
        EXPECT_EQ("", RowValue(g_description[0]));
        EXPECT_TRUE(g_description[0].unknown);
    }

    // An unknown id, and the right id from another address, change nothing: the request times out.
    plat::testing::ScriptedResponder responder;
    // Serves the box of the time-out, the single one expected although two stray answers arrive
    // before it.
    responder.answerMessage(plat::mrOk);
    sockaddr_in from{};
    const int32_t id = ask(from);
    agent.sendTo(oneValue(id + 1000, {0x04, 0x01, 'x'}), from);
    forger.sendTo(oneValue(id, {0x04, 0x01, 'x'}), from);
    ASSERT_TRUE(plat::testing::processEventsUntil([&] { return control->Idle(); }, std::chrono::minutes(2)));
    EXPECT_EQ(6003, control->LastResult().status);
    EXPECT_EQ((std::vector<std::string>{"Timeout!"}), responder.messageTexts());
    // Had either stray answer been accepted, the row would now hold x.
    EXPECT_EQ("", RowValue(g_description[0]));
}

// Sends the keys one by one and lets events run after each, since a key may move the focus. The
// keys go to the given edit even when another has the focus by then.
void typeKeys(QLineEdit* edit, const std::string& keys)
{
    for (char c : keys) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(QChar(c)));
        QApplication::sendEvent(edit, &press);
        plat::testing::processEvents();
    }
}

// One row for each kind of rule the test goes through; the last is refused by its exit handler.
OidDescriptor g_rules[] = {{"1.3.6.1.4.1.32473.11.9.1", "Address", CV_TYPE_IPADDRESS, CV_ACCESS_READWRITE},
                           {"1.3.6.1.4.1.32473.11.9.2", "Text", CV_TYPE_OCTETS, CV_ACCESS_READWRITE},
                           {"1.3.6.1.4.1.32473.11.9.3", "MAC", CV_TYPE_MAC, CV_ACCESS_READWRITE},
                           {"1.3.6.1.4.1.32473.11.9.4", "Up", CV_TYPE_TIMETICKS, CV_ACCESS_READWRITE},
                           {"1.3.6.1.4.1.32473.11.9.5", "Vetoed", CV_TYPE_OCTETS, CV_ACCESS_READWRITE},
                           {}};

// Types into the editors as a user would and leaves them, checking for each rule whether it
// answers with a box, a beep or a silent return to the old text.
TEST_F(ProfileTest, OlderEditRules)
{
    use(Profile::Older);
    plat::Form form;
    plat::testing::skipGeometryCheck(form);
    form.setClientSize(400, 200);
    auto* address = new plat::Panel(form.client());
    auto* text = new QLineEdit(form.client());
    auto* mac = new QLineEdit(form.client());
    auto* up = new plat::Panel(form.client());
    auto* vetoed = new QLineEdit(form.client());
    address->setGeometry(0, 0, 300, 24);
    text->setGeometry(0, 30, 100, 22);
    up->setGeometry(0, 60, 300, 24);
    // The handler marks the edit with tag -1 on leaving, which refuses the new text; the last step
    // below relies on it.
    plat::events(vetoed).OnExit = [vetoed](QObject*) { plat::setTag(vetoed, -1); };
    auto* control = new CvSnmpSVIOIDsEditsControl(&form, &form);
    control->Bind(g_rules);
    control->AttachControl(0, address);
    control->AttachControl(1, text);
    control->AttachControl(2, mac);
    control->AttachControl(3, up);
    control->AttachControl(4, vetoed);
    // All rows get the same arguments, so the different limits met below come from the rows
    // themselves.
    for (int row = 0; row < 5; ++row)
        control->AddRowConstraint(row, 4, 0, 0, false);
    // The panels hold no edits of their own; attaching them made four for the address and four for
    // the time ticks.
    const auto octets = control->RowControls().Editors(0);
    const auto times = control->RowControls().Editors(3);
    ASSERT_EQ(4u, octets.size());
    ASSERT_EQ(4u, times.size());
    auto* o0 = qobject_cast<QLineEdit*>(octets[0]);
    auto* o1 = qobject_cast<QLineEdit*>(octets[1]);
    auto* days = qobject_cast<QLineEdit*>(times[0]);

    plat::testing::ScriptedResponder responder;
    // Three refusals open a box: the octet 256, the short MAC and the days beyond the limit. The
    // cut text and the vetoed edit show none.
    for (int i = 0; i < 3; ++i)
        responder.answerMessage(plat::mrOk);
    form.show();
    // Without an active window no widget counts as focused, and the hasFocus checks would fail.
    QApplication::setActiveWindow(&form);
    o0->setFocus();
    plat::testing::processEvents(20);
    // The count runs on through the whole process, so only differences from a starting value mean
    // anything.
    int beeps = CvEditConstraint::BeepCount();
    // Two digits could still grow into a third and keep the focus.
    typeKeys(o0, "25");
    EXPECT_TRUE(o0->hasFocus());
    typeKeys(o0, "6");
    plat::testing::processEvents(20);
    EXPECT_TRUE(o1->hasFocus()); // three digits move on, and leaving refuses 256
    EXPECT_EQ("", o0->text().toStdString());
    o1->setFocus();
    // A dot after a digit closes the octet: it is not entered, the focus moves on and nothing
    // beeps. In an empty octet, as in o2 below, it is refused with a beep.
    typeKeys(o1, "1.");
    plat::testing::processEvents(20);
    EXPECT_EQ("1", o1->text().toStdString());
    EXPECT_FALSE(o1->hasFocus());
    EXPECT_EQ(0, CvEditConstraint::BeepCount() - beeps);
    auto* o2 = qobject_cast<QLineEdit*>(octets[2]);
    typeKeys(o2, ".");
    EXPECT_EQ("", o2->text().toStdString());
    EXPECT_EQ(1, CvEditConstraint::BeepCount() - beeps);

    plat::testing::typeText(text, "abcdef");
    EXPECT_EQ("abcdef", text->text().toStdString()); // typing does not cut
    beeps = CvEditConstraint::BeepCount();
    // The length is enforced on leaving: six characters are cut to five, with one beep.
    plat::testing::leave(text);
    EXPECT_EQ("abcde", text->text().toStdString());
    EXPECT_EQ(1, CvEditConstraint::BeepCount() - beeps);
    // Eleven digits, one short of the twelve a MAC needs.
    plat::testing::typeText(mac, "00112233445");
    plat::testing::leave(mac);
    // 4294967295 is the largest 32-bit number and is accepted; one more is refused and the edit
    // returns to it.
    plat::testing::typeText(days, "4294967295");
    plat::testing::leave(days);
    plat::testing::typeText(days, "4294967296");
    plat::testing::leave(days);
    EXPECT_EQ("4294967295", days->text().toStdString());
    plat::testing::typeText(vetoed, "kept");
    // Makes \"kept\" the accepted text, the one the edit goes back to when the next text is
    // vetoed.
    control->Rules().Accept(vetoed);
    plat::testing::typeText(vetoed, "new");
    plat::testing::leave(vetoed);
    EXPECT_EQ("kept", vetoed->text().toStdString());

    // The order of the messages matters too, as each is matched to the step that caused it.
    ASSERT_EQ(3u, responder.messages().size());
    EXPECT_EQ("Please enter a number between 0 and 255.", responder.messages()[0].text);
    EXPECT_EQ("Please eneter a string whose length is  12.", responder.messages()[1].text);
    EXPECT_EQ("Please enter a number between 0 and 4294967295.", responder.messages()[2].text);
    for (const auto& m : responder.messages())
        EXPECT_EQ("Out of range", m.caption);
}

OidDescriptor g_editors[] = {{"1.3.6.1.4.1.32473.11.9.1", "Up", CV_TYPE_TIMETICKS, CV_ACCESS_READWRITE},
                             {"1.3.6.1.4.1.32473.11.9.2", "Ports", CV_TYPE_BINARY, CV_ACCESS_READWRITE},
                             {"1.3.6.1.4.1.32473.11.9.3", "Flag", CV_TYPE_BOOL, CV_ACCESS_READWRITE},
                             {"1.3.6.1.4.1.32473.11.9.4", "Flag too", CV_TYPE_BOOL, CV_ACCESS_READWRITE},
                             {"1.3.6.1.4.1.32473.11.9.5", "MAC", CV_TYPE_MAC, CV_ACCESS_READWRITE},
                             {}};

// Checks how the older profile builds row editors, then uses its expressions and instance
// conversions directly on small tables, without any request.
TEST_F(ProfileTest, OlderEditorsAndConversions)
{
    use(Profile::Older);
    plat::Form form;
    auto* up = new plat::Panel(form.client());
    std::vector<QWidget*> boxes;
    // Nine boxes, one more than an octet has bits, so the last falls into a second octet.
    for (int i = 0; i < 9; ++i)
        boxes.push_back(new QCheckBox(form.client()));
    auto* combo = new QComboBox(form.client());
    auto* check = new QCheckBox(form.client());
    auto* macPanel = new plat::Panel(form.client());
    auto* control = new CvSnmpSVIOIDsEditsControl(&form, &form);
    control->Bind(g_editors);
    control->AttachControl(0, up);
    control->AttachControl(1, boxes[0], std::vector<QWidget*>(boxes.begin() + 1, boxes.end()));
    control->AttachControl(2, combo);
    control->AttachControl(3, check);
    control->AttachControl(4, macPanel);
    // Unlike an address or time ticks, a MAC on a panel gets no edits in this profile.
    EXPECT_EQ(0u, macPanel->findChildren<QLineEdit*>().size());
    const auto times = control->RowControls().Editors(0);
    ASSERT_EQ(4u, times.size());
    const char* parts[] = {"3", "04", "05", "06"};
    // As the user types and clicks.
    for (int i = 0; i < 4; ++i)
        plat::testing::typeText(qobject_cast<QLineEdit*>(times[size_t(i)]), parts[i]);
    // The ninth box is the highest bit of the second octet: 00 for the first eight, then 80.
    qobject_cast<QCheckBox*>(boxes[8])->click();
    control->CollectValues();
    EXPECT_EQ("3days, 04:05:06", control->Record().Field(0).value);
    EXPECT_EQ("0080", control->Record().Field(1).value);
    *g_editors[2].value = "TRUE";
    *g_editors[3].value = "TRUE";
    // Marks rows 2 and 3 as answered, as they would be after a Get, before OnValuesReceived hands
    // them to the widgets.
    devlib::CvRecordTestAccess::Answered(control->Record(), g_editors, {2, 3});
    control->OnValuesReceived(g_editors);
    // The same TRUE reaches both widgets: the combo box selects its \"true\" entry, while the
    // check box stays clear.
    EXPECT_EQ("true", combo->currentText().toStdString());
    EXPECT_FALSE(check->isChecked());

    // Expressions: result types of the older library, stored only for numeric rows.
    static OidDescriptor numbers[] = {{"1.1", "Key", CV_TYPE_INTEGER, CV_ACCESS_READ},
                                      {"1.2", "Gauge", CV_TYPE_GAUGE, CV_ACCESS_READ},
                                      {"1.3", "Text", CV_TYPE_OCTETS, CV_ACCESS_READ},
                                      {"1.4", "Source", CV_TYPE_INTEGER, CV_ACCESS_READ},
                                      {}};
    // Comes before the values are written, as they are stored through pointers the table's
    // initialiser leaves out. The table is static, so it outlives the test body and still exists
    // when TearDown ends the session.
    SnmpSession()->RegisterTable(numbers);
    *numbers[3].value = "1.25";
    *numbers[2].value = "was";
    std::vector<SnmpOIDExpression> e(2);
    e[0].row = 1;
    // $3 counts rows from 0 and means Source: 1.25 * 2 = 2.5, kept with its fraction because the
    // type is double.
    e[0].readExpression = "$3*2";
    e[0].typeName = "double";
    // The same expression aimed at a text row: its result is not stored, and the \"was\" written
    // before does not survive either.
    e[1].row = 2;
    e[1].readExpression = "$3*2";
    e[1].typeName = "uint";
    ApplyOidExpressions(e, numbers, false);
    EXPECT_EQ("2.5", RowValue(numbers[1]));
    EXPECT_EQ("", RowValue(numbers[2])); // the record's previous result: none yet

    // Instances: made and decoded.
    static OidDescriptor keys[] = {{"1.1", "Address", CV_TYPE_IPADDRESS, CV_ACCESS_INDEX},
                                   {"1.2", "Port", CV_TYPE_INTEGER, CV_ACCESS_INDEX},
                                   {"1.3", "Wide", CV_TYPE_INT64, CV_ACCESS_INDEX},
                                   {"1.4", "Text", CV_TYPE_OCTETS, CV_ACCESS_INDEX},
                                   {}};
    SnmpSession()->RegisterTable(keys);
    *keys[0].value = "10.1.1.1";
    *keys[1].value = "5";
    *keys[2].value = "300";
    std::string suffix;
    // The two numbers are the first key and how many to join: keys 0 and 1 give the address
    // followed by the port.
    CvSnmpOIDsControl::MakeInstanceSuffix(keys, 0, 2, suffix);
    EXPECT_EQ("10.1.1.1.5", suffix);
    // The suffix is replaced, not extended: nothing of the address is left in it.
    CvSnmpOIDsControl::MakeInstanceSuffix(keys, 2, 1, suffix);
    EXPECT_EQ("300", suffix);
    std::string instance = "3.65.66.67";
    // Takes what it decodes off the front of the instance. For text the first number is the
    // length: 3, then 65, 66 and 67 give ABC and leave nothing over.
    SnmpSession()->IndexToValue(keys[3], instance);
    EXPECT_EQ("ABC", RowValue(keys[3]));
    EXPECT_EQ("", instance);
    instance = "10.0";
    SnmpSession()->IndexToValue(keys[0], instance);
    EXPECT_EQ("10.0", RowValue(keys[0])); // a short address takes what is there
    instance = "7.7.7.7.7.7.7.7";
    SnmpSession()->IndexToValue(keys[2], instance);
    EXPECT_EQ("300", RowValue(keys[2])); // no 64-bit types: unchanged
}

// Feeds the LED and chart controls with values directly, so no agent is needed and each step can
// be worked out by hand.
TEST_F(ProfileTest, LedsDrivenFromOutsideAndTheScaledChart)
{
    use(Profile::Older);
    plat::Form form;
    // Pairs of a state and its colour; the entry with colour -1 ends the table.
    static const LedColor colours[] = {{0, 0x000000}, {1, 0x00FF00}, {2, 0x0000FF}, {0, -1}};
    // On the stack and declared after the form, so it is destroyed before the form it was given.
    CvSnmpSVIOIDsLedsControl leds(&form, &form);
    bool blink = false;
    plat::TColor colour = 0;
    leds.LedState(0, 0x08, blink, colour, colours, 0x0C, 0);
    EXPECT_EQ(0x0000FF, colour); // (0x08 & 0x0C) >> 2 = 2
    // The last mask picks the blink bit: 03 has the bit 01 set and blinks, 02 does not.
    leds.LedState(0, 0x03, blink, colour, colours, 0x0C, 0x01);
    EXPECT_TRUE(blink);
    leds.LedState(0, 0x02, blink, colour, colours, 0x0C, 0x01);
    EXPECT_FALSE(blink);

    // Read by its owner through Refresh-less values; blinked by BlinkStep; a byte beyond the value
    // shows the failure colour.
    static OidDescriptor ledRows[] = {{"1.1", "Leds", CV_TYPE_BINARY, CV_ACCESS_READ}, {}};
    SnmpSession()->RegisterTable(ledRows);
    leds.Bind(ledRows, plat::clSilver);
    auto* near = new plat::Shape(form.client());
    auto* far = new plat::Shape(form.client());
    // The value is the single octet 03. The near LED reads octet 0: bit 01 makes it blink, and (03
    // & 06) >> 1 = 1 picks 0x00FF00. The far one reads octet 4, which does not exist, and takes
    // the colour given to Bind.
    leds.AddLed(0, 0, near, 0x01, 0x06, colours);
    leds.AddLed(0, 4, far, 0, 0x06, colours);
    *ledRows[0].value = "03";
    leds.OnValuesReceived(ledRows);
    EXPECT_EQ(0x00FF00, near->brushColor());
    EXPECT_EQ(plat::clSilver, far->brushColor());
    // With a limit of 2 the first step turns the LED dark and the second lights it again. The
    // third returns true and leaves it lit, so blinking never ends on dark.
    EXPECT_FALSE(leds.BlinkStep(2));
    EXPECT_EQ(plat::clBlack, near->brushColor());
    EXPECT_FALSE(leds.BlinkStep(2));
    EXPECT_EQ(0x00FF00, near->brushColor());
    EXPECT_TRUE(leds.BlinkStep(2));
    EXPECT_EQ(0x00FF00, near->brushColor());

    // The chart: a wrapped counter adds its true increase, a rate divides by the interval, the
    // scale multiplies what is shown, and a time-ticks key of 300 days stays positive.
    auto* view = new QChartView(form.client());
    view->chart()->addSeries(new QLineSeries);
    static OidDescriptor counters[] = {{"1.1", "Counter", CV_TYPE_COUNTER, CV_ACCESS_READ}, {}};
    SnmpSession()->RegisterTable(counters);
    auto* chart = new CvSnmpOIDsChartControl(&form, &form);
    chart->Bind(counters, CV_MODE_SCALAR, 0, 1, 0.0);
    chart->AttachCharts({view});
    // Three samples of history at an interval of 5 seconds, the divisor of the rates below.
    chart->SetHistory(3, 5);
    *counters[0].value = "4294967000";
    chart->OnValuesReceived(counters);
    *counters[0].value = "200";
    chart->OnValuesReceived(counters);
    // The first value is only the base. The counter wraps at 4294967296: 296 up to there and 200
    // after it make 496. Sample gives the increase, not yet divided by the interval.
    EXPECT_EQ(496.0, chart->Sample(0, 1));
    *counters[0].value = "1200";
    chart->OnValuesReceived(counters);
    // 1200 - 200 = 1000 over 5 seconds.
    EXPECT_EQ(200.0, chart->SeriesValues(0).back());
    chart->SetScale(8);
    *counters[0].value = "2200";
    chart->OnValuesReceived(counters);
    // Another increase of 1000 is again 200 per second, shown times 8.
    EXPECT_EQ(1600.0, chart->SeriesValues(0).back());
    // The axis leaves a tenth of headroom above the largest value: 1600 * 1.1.
    EXPECT_DOUBLE_EQ(1760.0, chart->AxisMaximum(0));

    static OidDescriptor walked[] = {
        {"1.1", "Time", CV_TYPE_TIMETICKS, CV_ACCESS_INDEX}, {"1.2", "Octets", CV_TYPE_GAUGE, CV_ACCESS_READ}, {}};
    SnmpSession()->RegisterTable(walked);
    auto* walk = new CvSnmpOIDsChartControl(&form, &form);
    walk->Bind(walked, CV_MODE_TABLE, 1, 0, 0.0);
    // Names the row whose value stamps each sample, so the points of a walked table lie at the
    // times the device recorded.
    walk->SetTimeKeyRow("Time", 0);
    *walked[0].value = "300days, 00:00:00";
    *walked[1].value = "7";
    walk->OnRowReceived(walked);
    // 300 days * 86400 seconds * 100 ticks = 2592000000, more than a signed 32-bit number holds
    // (2147483647), so it would turn negative there.
    EXPECT_EQ(2592000000.0, walk->TimeStamp(0));
    // A gauge is kept as it was read; a counter would need a second value first.
    EXPECT_EQ(7.0, walk->Sample(0, 0));
}

} // namespace
