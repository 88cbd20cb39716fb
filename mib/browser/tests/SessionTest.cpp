// The browser's SNMPv1 session on the wire, inside a private network namespace: against Net-SNMP's
// snmpd, and against a scripted agent for silence, relayed answers and crafted answers.
#include <devlib/core/SnmpTransport.h>
#include <devlib/tests/UdpPeer.h>
#include <mib/browser/core/BrowserSession.h>
#include <mib/browser/core/BrowserTransport.h>
#include <plat/Form.h>
#include <plat/testing/GuiTest.h>
#include <plat/testing/ScriptedResponder.h>
#include <tests/support/TestSupport.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>

#include <arpa/inet.h>

namespace {

using namespace devlib;
namespace pt = plat::testing;
using Bytes = std::vector<uint8_t>;

// Gathers what a session reports. The callback keeps a pointer to this object, so a Results must
// stay in place and outlive the request it was given to.
struct Results {
    std::vector<CvSnmpError> list;
    CvResultCallback callback()
    {
        return [this](const CvSnmpError& e, OidDescriptor*) { list.push_back(e); };
    }
    bool wait(std::chrono::milliseconds limit = std::chrono::seconds(60))
    {
        // Ends at the first result, so a second wait() on the same object returns at once. Each
        // request that is waited for needs a Results of its own.
        return pt::processEventsUntil([this] { return !list.empty(); }, limit);
    }
};

// The request id of a request as the agent sees it.
int32_t RequestIdOf(const Bytes& request, size_t varbinds)
{
    SnmpPdu pdu;
    // The varbind slots are laid out before decoding, so the caller has to say how many rows the
    // request carried. That is 2 for a request from Scripted::Ask().
    pdu.varbinds.resize(varbinds);
    pdu.varbindCount = uint16_t(varbinds);
    EXPECT_EQ(0, DecodeSnmpResponse(&pdu, request.data(), request.size()));
    return pdu.requestId;
}

// A GetResponse with OCTET STRING values.
Bytes Answer(int32_t requestId, const std::vector<std::pair<std::string, std::string>>& vbs)
{
    std::vector<devlibtest::AnswerVb> list;
    for (const auto& [name, value] : vbs)
        list.push_back({name, value});
    return devlibtest::EncodeAnswer(requestId, list);
}

// A value as snmpget prints it (quotes removed).
std::string AgentValue(const std::string& oid)
{
    const orvtest::RunResult r = orvtest::snmpTool("snmpget", {"-v1", "-c", "public", "-Oqv", "127.0.0.1", oid});
    std::string v = r.out;
    // Newline and closing quote are taken off in one loop because the newline follows the quote:
    // "lo" with its quotes and newline first loses both at the end, then the opening quote below.
    while (!v.empty() && (v.back() == '\n' || v.back() == '"'))
        v.pop_back();
    if (!v.empty() && v.front() == '"')
        v.erase(0, 1);
    return v;
}

// Starts the transport before each test and stops it afterwards. Sessions are locals of the test
// bodies, so they are destroyed before TearDown() runs.
class BrowserSession : public ::testing::Test {
protected:
    void SetUp() override
    {
        pt::ensureApplication();
        maskell::InitSnmpTransport();
    }
    void TearDown() override { maskell::DoneSnmpTransport(); }
};

// The time-out of a request snmpd answers: time-outs are not what those tests are about.
constexpr std::uint32_t kLongTimeoutMs = 60000;

// A scripted agent on its own loopback address.
struct Scripted {
    devlibtest::UdpPeer agent{"127.0.0.2"};
    // RegisterTable() gets no row count, so the empty last row ends the table. The array is
    // declared before the session, which is therefore destroyed while its rows still exist.
    OidDescriptor table[3] = {{"1.3.6.1.2.1.1.5", "Name", CV_TYPE_OCTETS, CV_ACCESS_READ},
                              {"1.3.6.1.2.1.1.6", "Location", CV_TYPE_OCTETS, CV_ACCESS_READ},
                              {}};
    std::unique_ptr<CvSnmpControl> owned = maskell::NewBrowserSession();
    CvSnmpControl& session = *owned;
    Results r;
    // Filled in by Ask() with the address the request came from. Tests send their answers there.
    sockaddr_in from{};
    // `timeoutMs`: short where the time-out is what a test waits for, long where the test answers by
    // hand (a busy machine must not time the request out first).
    explicit Scripted(std::uint32_t timeoutMs = 400)
    {
        EXPECT_TRUE(agent.bound());
        session.SetAgent("127.0.0.2", "public", "private");
        session.SetTimeout(timeoutMs);
        session.RegisterTable(table);
    }
    // Sends a Get of both rows; the request as the agent received it.
    Bytes Ask()
    {
        EXPECT_GT(session.SendRequest(table, "0", "", "", SNMP_PDU_GET, r.callback(), -1), 0);
        auto got = agent.receive(60000, &from); // a limit that only catches a request never sent
        EXPECT_TRUE(got);
        // ASSERT macros need a void function, so a request that never arrives is recorded by
        // EXPECT and handed on as empty bytes.
        return got ? *got : Bytes();
    }
};

} // namespace

TEST_F(BrowserSession, GetOfTheSystemRows)
{
    orvtest::SnmpdConfig cfg;
    // Gives the agent a known value, which the check of the Services row compares with.
    cfg.extraLines = {"sysServices 72"};
    orvtest::Snmpd snmpd(cfg);
    OidDescriptor table[] = {{"1.3.6.1.2.1.1.1", "Description", CV_TYPE_OCTETS, CV_ACCESS_READ},
                             {"1.3.6.1.2.1.1.3", "Up Time", CV_TYPE_TIMETICKS, CV_ACCESS_READ},
                             {"1.3.6.1.2.1.1.7", "Services", CV_TYPE_INTEGER, CV_ACCESS_READ},
                             {}};
    std::unique_ptr<CvSnmpControl> owned = maskell::NewBrowserSession();
    CvSnmpControl& session = *owned;
    ASSERT_TRUE(session.SetAgent("127.0.0.1", "public", "private"));
    session.SetTimeout(kLongTimeoutMs);
    session.RegisterTable(table);
    Results r;
    EXPECT_EQ(1, session.SendRequest(table, "0", "", "", SNMP_PDU_GET, r.callback(), -1));
    ASSERT_TRUE(r.wait());
    EXPECT_EQ(0, r.list[0].status);
    EXPECT_EQ("Ok!", r.list[0].message);
    EXPECT_EQ(1, r.list[0].end);
    // The browser's results name no agent.
    EXPECT_EQ("", r.list[0].agent);
    EXPECT_EQ("72", *table[2].value);
    EXPECT_NE(std::string::npos, table[1].value->find("days, "));
    // The description depends on the host, so the expected text is read from the same agent with
    // snmpget rather than written down here.
    const std::string descr = AgentValue("1.3.6.1.2.1.1.1.0");
    EXPECT_EQ(descr, *table[0].value);
    // An answered request must leave no entry behind in the id table.
    EXPECT_EQ(0u, SnmpIdTableSize());
}

TEST_F(BrowserSession, GetNextWalkOfIfTableEndsAtTheColumnsEnd)
{
    orvtest::Snmpd snmpd;
    // The index column has no OID of its own. The walk reads the instance from the Description row
    // and passes it to the next request.
    OidDescriptor table[] = {{"", "Index", CV_TYPE_INTEGER, CV_ACCESS_INDEX},
                             {"1.3.6.1.2.1.2.2.1.2", "Description", CV_TYPE_OCTETS, CV_ACCESS_READ},
                             {}};
    std::unique_ptr<CvSnmpControl> owned = maskell::NewBrowserSession();
    CvSnmpControl& session = *owned;
    session.SetAgent("127.0.0.1", "public", "private");
    session.SetTimeout(kLongTimeoutMs);
    session.RegisterTable(table);
    std::vector<std::string> names;
    std::string instance;
    CvSnmpError last;
    // The bound stops a walk that never reports its end. In that case the check of last.end after
    // the loop fails instead of the test hanging.
    for (int step = 0; step < 50; ++step) {
        Results r;
        ASSERT_GT(session.SendRequest(table, "", instance, "", SNMP_PDU_GETNEXT, r.callback(), -1), 0);
        ASSERT_TRUE(r.wait());
        last = r.list[0];
        ASSERT_EQ(0, last.status) << last.message;
        // Checked before the value is stored, because the answer that ends the walk does not
        // belong to the column.
        if (last.end)
            break;
        names.push_back(*table[1].value);
        instance = *table[1].instance;
    }
    EXPECT_EQ(1, last.end);
    EXPECT_EQ(1, last.row);
    ASSERT_FALSE(names.empty());
    EXPECT_EQ("lo", names[0]);
}

TEST_F(BrowserSession, SetOfSysNameAndASetWithTheReadCommunity)
{
    orvtest::Snmpd snmpd;
    OidDescriptor table[] = {{"1.3.6.1.2.1.1.5", "Name", CV_TYPE_OCTETS, CV_ACCESS_READWRITE}, {}};
    std::unique_ptr<CvSnmpControl> owned = maskell::NewBrowserSession();
    CvSnmpControl& session = *owned;
    session.SetAgent("127.0.0.1", "public", "private");
    session.SetTimeout(kLongTimeoutMs);
    // The rows' value texts come with registration, so a value to be set can be written only after
    // this call.
    session.RegisterTable(table);
    *table[0].value = "browser-set";
    Results r;
    ASSERT_GT(session.SendRequest(table, "0", "", "", SNMP_PDU_SET, r.callback(), -1), 0);
    ASSERT_TRUE(r.wait());
    EXPECT_EQ(0, r.list[0].status) << r.list[0].message;
    EXPECT_EQ("browser-set", AgentValue("1.3.6.1.2.1.1.5.0"));

    // The read community may not write: the agent's refusal comes back with its text.
    session.SetAgent("127.0.0.1", "public", "public");
    *table[0].value = "refused";
    // A fresh collector: the first one already holds a result and its wait() would return before
    // the refusal arrives.
    Results refused;
    ASSERT_GT(session.SendRequest(table, "0", "", "", SNMP_PDU_SET, refused.callback(), -1), 0);
    ASSERT_TRUE(refused.wait());
    const CvSnmpError& e = refused.list[0];
    // SNMPv1 defines the error statuses 1 to 5. Which of them the agent chooses for a refused
    // write is left open here.
    EXPECT_GE(e.status, 1);
    EXPECT_LE(e.status, 5);
    EXPECT_EQ(FormatStatusText(session.Traits().statusTexts, e.status, e.row, table), e.message);
    // Reading the name back shows that the refused value did not reach the agent.
    EXPECT_EQ("browser-set", AgentValue("1.3.6.1.2.1.1.5.0"));
}

TEST_F(BrowserSession, SilenceEndsInATimeoutAfterOneDatagram)
{
    Scripted s;
    s.Ask();
    ASSERT_TRUE(s.r.wait());
    EXPECT_EQ(6003, s.r.list[0].status);
    EXPECT_EQ("Timeout!", s.r.list[0].message);
    EXPECT_EQ(0, s.r.list[0].row);
    EXPECT_EQ(1, s.r.list[0].end);
    // Ask() has already taken the one request off the socket, so a datagram arriving in these 300
    // ms would be a repeat.
    EXPECT_FALSE(s.agent.receive(300));
    EXPECT_EQ(0, s.session.Outstanding());
}

TEST_F(BrowserSession, AnAnswerRelayedFromAnotherAddressIsNotTaken)
{
    // Keeps the short 400 ms time-out, since the time-out is the result this test waits for.
    Scripted s;
    const Bytes request = s.Ask();
    devlibtest::UdpPeer relay("127.0.0.3");
    ASSERT_TRUE(relay.bound());
    // Request id and both rows are right, so the sender's address is the one thing that can make
    // the session ignore this answer.
    relay.sendTo(Answer(RequestIdOf(request, 2), {{"1.3.6.1.2.1.1.5.0", "x"}, {"1.3.6.1.2.1.1.6.0", "y"}}), s.from);
    ASSERT_TRUE(s.r.wait());
    EXPECT_EQ(6003, s.r.list[0].status);
    // The time-out alone would not show this: none of the relayed values may have been written to
    // the table either.
    EXPECT_EQ("", *s.table[0].value);
}

TEST_F(BrowserSession, CraftedAnswers)
{
    // Presses the buttons of message boxes. Without it a box raised by a crafted answer would wait
    // for a user.
    pt::ScriptedResponder responder;
    struct Case {
        const char* what;
        const char* box; // null: no box
        int32_t status;
        std::function<Bytes(int32_t id)> answer;
    };
    const std::vector<Case> cases = {
        {"version 1", "snmp version mismatch!", 6006,
         [](int32_t id) {
             Bytes b = Answer(id, {{"1.3.6.1.2.1.1.5.0", "x"}, {"1.3.6.1.2.1.1.6.0", "y"}});
             // Skips the outer sequence's tag and length. A length byte below 0x80 is the whole
             // length, so the content starts at 2. With 0x82 two more length bytes follow and it
             // starts at 4. The version's value is the third byte from there.
             const size_t at = b[1] < 0x80 ? 2 : 2 + (b[1] & 0x7F);
             b[at + 2] = 1; // 02 01 00 -> 02 01 01
             return b;
         }},
        {"tag 0x45", "unknown type!", 6006,
         [](int32_t id) {
             Bytes b = Answer(id, {{"1.3.6.1.2.1.1.5.0", "x"}, {"1.3.6.1.2.1.1.6.0", "zz"}});
             // The value is two characters long, so its tag sits four bytes from the end: tag,
             // length, 'z', 'z'.
             b[b.size() - 4] = 0x45; // the last value: 04 02 'z' 'z'
             return b;
         }},
        {"fewer varbinds", nullptr, 6004,
         [](int32_t id) {
             return Answer(id, {{"1.3.6.1.2.1.1.5.0", "x"}});
         }},
    };
    for (const Case& c : cases) {
        // A new agent and session for each case, so no state carries over. The long time-out keeps
        // a slow machine from ending the request before the crafted answer is sent.
        Scripted s(60000);
        const Bytes request = s.Ask();
        // The reply to the box is lined up before the answer goes out, because the box appears
        // while wait() processes events.
        if (c.box)
            responder.answerMessage(plat::mrOk, c.box);
        s.agent.sendTo(c.answer(RequestIdOf(request, 2)), s.from);
        ASSERT_TRUE(s.r.wait()) << c.what;
        const CvSnmpError& e = s.r.list[0];
        EXPECT_EQ(1, e.end) << c.what;
        if (c.status == 6004) {
            // The answer holds fewer values than the request had rows: the request ends there.
            EXPECT_TRUE(e.status == 6004 || e.status == 6006) << e.status;
            EXPECT_EQ("x", *s.table[0].value);
        } else {
            EXPECT_EQ(c.status, e.status) << c.what;
            EXPECT_EQ("Unexcept SNMP Error!", e.message) << c.what;
        }
        EXPECT_EQ(0u, SnmpPendingCount()) << c.what;
        // A scripted reply still pending would mean that the expected box never appeared.
        EXPECT_EQ(0, responder.pending()) << c.what;
    }
    EXPECT_TRUE(responder.unexpected().empty()) << responder.unexpected().front();
}

TEST_F(BrowserSession, ClosingWaitsForTheTimeoutUnlessTheTransportHasStopped)
{
    {
        // The inner scope destroys this agent and session before the second half sets up its own
        // on the same address.
        Scripted s;
        s.Ask();
        int action = 2; // the window really closes
        s.session.FormClose(action);
        // The test processes no events itself, so the result being here shows that FormClose()
        // stayed until the time-out was delivered.
        ASSERT_EQ(1u, s.r.list.size());
        EXPECT_EQ(6003, s.r.list[0].status);
        EXPECT_EQ(0, s.session.Outstanding());
    }
    // A time-out of two minutes, far beyond what closing may take on a busy machine.
    Scripted s;
    s.session.SetTimeout(120000);
    s.Ask();
    // Stopped with the request still outstanding: no answer or time-out can be delivered from here
    // on, and closing must not wait for one.
    maskell::DoneSnmpTransport();
    const auto start = std::chrono::steady_clock::now();
    int action = 2;
    s.session.FormClose(action);
    // Half of the two-minute time-out: a close that waited it out would fail here, while a slow
    // machine still passes.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(60));
    // The abandoned request is dropped without a result, and its id must be gone from the table as
    // well.
    EXPECT_TRUE(s.r.list.empty());
    EXPECT_EQ(0u, SnmpIdTableSize());
}
