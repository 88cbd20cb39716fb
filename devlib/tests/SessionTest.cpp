// The session and the transport on the wire, inside a private network namespace: against
// Net-SNMP's snmpd, and against a scripted agent on another loopback address for the cases an
// agent can't be made to produce (silence, forged senders, chosen answers).
#include "EventPump.h"
#include "UdpPeer.h"

#include <devlib/core/CvSnmpControl.h>
#include <devlib/core/SnmpTransport.h>
#include <plat/MessageWindow.h>
#include <tests/support/TestSupport.h>

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <optional>

#include <arpa/inet.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace devlib;

namespace {

using devlibtest::pumpUntil;

using Clock = std::chrono::steady_clock;
using Bytes = std::vector<uint8_t>;

void ensureApp()
{
    devlibtest::ensureApp("devlib_session_test");
}

// A stand-in agent or forger; a test can't go on without its address.
class UdpPeer : public devlibtest::UdpPeer {
public:
    UdpPeer(const std::string& address, uint16_t port = 161) : devlibtest::UdpPeer(address, port)
    {
        if (!bound())
            throw std::runtime_error("bind " + address);
    }
};

struct Decoded {
    SnmpPdu pdu;
    std::string community;
};

// Decodes a request as the agent sees it (the codec reads requests as well as answers).
Decoded decodeRequest(const Bytes& b, size_t count)
{
    Decoded d;
    d.pdu.varbinds.resize(count);
    d.pdu.varbindCount = uint16_t(count);
    EXPECT_EQ(0, DecodeSnmpResponse(&d.pdu, b.data(), b.size()));
    // The community: 30 L 02 01 00 04 n ...
    size_t at = b[1] < 0x80 ? 2 : 2 + (b[1] & 0x7F);
    at += 3;
    d.community.assign(reinterpret_cast<const char*>(&b[at + 2]), b[at + 1]);
    return d;
}

std::string nameOf(const SnmpVarBind& vb)
{
    return SubidsToText(vb.name, vb.nameLength);
}

using devlibtest::AnswerVb;
Bytes answer(int32_t requestId, const std::vector<AnswerVb>& vbs, int32_t errorStatus = 0, int32_t errorIndex = 0)
{
    return devlibtest::EncodeAnswer(requestId, vbs, errorStatus, errorIndex);
}

// The time a request to snmpd is given to be answered: the agent shares a busy machine with the
// test, and only a test of time-outs gives a request less than a live agent may take.
constexpr uint32_t kAnswerMs = 60000;

// Results collected by a callback.
struct Results {
    std::vector<CvSnmpError> list;
    CvResultCallback callback()
    {
        return [this](const CvSnmpError& e, OidDescriptor*) { list.push_back(e); };
    }
};

// A session on snmpd at 127.0.0.1 with the table registered.
struct AgentSession {
    CvSnmpControl session;
    OidDescriptor* table;
    explicit AgentSession(OidDescriptor* t) : table(t)
    {
        session.SetAgent("127.0.0.1", "public", "private");
        session.SetTimeout(kAnswerMs);
        session.RegisterTable(table);
    }
    // One request over every row at instance 0; the result, or status -999 when none came.
    CvSnmpError ask(uint16_t pduType)
    {
        Results r;
        EXPECT_GT(session.SendRequest(table, "0", "", "ALLOID", pduType, r.callback(), -1), 0);
        if (!pumpUntil([&] { return !r.list.empty(); }, std::chrono::seconds(60))) {
            CvSnmpError none;
            none.status = -999;
            return none;
        }
        return r.list[0];
    }
};

class SessionTest : public ::testing::Test {
protected:
    void SetUp() override { ensureApp(); }
};

} // namespace

TEST_F(SessionTest, GetFillsRowsFromSnmpd)
{
    orvtest::SnmpdConfig cfg;
    cfg.extraLines = {"sysServices 72"};
    orvtest::Snmpd agent(cfg);
    // The table outlives the session, which frees the texts it gave the rows.
    OidDescriptor table[] = {{"1.3.6.1.2.1.1.1", "Description", CV_TYPE_OCTETS, CV_ACCESS_READ},
                             {"1.3.6.1.2.1.1.7", "Services", CV_TYPE_INTEGER, CV_ACCESS_READ},
                             {"1.3.6.1.2.1.1.3", "Up Time", CV_TYPE_TIMETICKS, CV_ACCESS_READ},
                             {}};
    CvSnmpControl session;
    ASSERT_TRUE(session.SetAgent("127.0.0.1", "public", "private"));
    session.SetTimeout(kAnswerMs);
    session.RegisterTable(table);
    Results r;
    int32_t tag = session.SendRequest(table, "0", "", "ALLOID", SNMP_PDU_GET, r.callback(), -1);
    ASSERT_EQ(1, tag);
    ASSERT_TRUE(pumpUntil([&] { return !r.list.empty(); }, std::chrono::seconds(60)));
    const CvSnmpError& e = r.list[0];
    EXPECT_EQ(0, e.status);
    EXPECT_EQ("Ok!", e.message);
    EXPECT_EQ(1, e.end);
    EXPECT_EQ(1, e.tag);
    EXPECT_EQ("127.0.0.1", e.agent);
    orvtest::RunResult descr =
        orvtest::snmpTool("snmpget", {"-v1", "-c", "public", "-Oqv", "127.0.0.1", "1.3.6.1.2.1.1.1.0"});
    std::string expected = descr.out.substr(0, descr.out.find_last_not_of("\n\"") + 1);
    if (!expected.empty() && expected[0] == '"')
        expected.erase(0, 1);
    EXPECT_EQ(expected, *table[0].value);
    EXPECT_EQ("72", *table[1].value);
    EXPECT_NE(std::string::npos, table[2].value->find("days, "));
    EXPECT_EQ("1.3.6.1.2.1.1.1.0", *table[0].matched);
    EXPECT_EQ("", *table[0].instance);
    EXPECT_EQ(0, session.Outstanding());
}

// Each row carries the type of the value the agent answered. A value of a type its row does not
// show (an OBJECT IDENTIFIER, an INTEGER for a string row) leaves that row alone without a value,
// named with its type in the result; the other rows take theirs.
TEST_F(SessionTest, AValueOfAnotherTypeSpoilsItsRowAlone)
{
    orvtest::SnmpdConfig cfg;
    cfg.extraLines = {"sysServices 72"};
    orvtest::Snmpd agent(cfg);
    OidDescriptor table[] = {{"1.3.6.1.2.1.1.1", "Description", CV_TYPE_OCTETS, CV_ACCESS_READ},
                             {"1.3.6.1.2.1.1.2", "Object Id", CV_TYPE_OCTETS, CV_ACCESS_READ},
                             {"1.3.6.1.2.1.1.3", "Up Time", CV_TYPE_TIMETICKS, CV_ACCESS_READ},
                             {"1.3.6.1.2.1.1.7", "Services", CV_TYPE_OCTETS, CV_ACCESS_READ},
                             {}};
    for (const OidDescriptor* r = table; r->oid; ++r)
        EXPECT_EQ(0, r->answeredType);
    AgentSession s(table);
    const CvSnmpError e = s.ask(SNMP_PDU_GET);
    EXPECT_EQ(CVSNMP_BAD_VALUE_TYPE, e.status);
    EXPECT_EQ(1, e.row);
    EXPECT_EQ("Bad value type in field(Object Id)! The agent answered OBJECT IDENTIFIER", e.message);
    const uint8_t answered[] = {SNMP_TAG_OCTETS, SNMP_TAG_OID, SNMP_TAG_TIMETICKS, SNMP_TAG_INTEGER};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(answered[i], table[i].answeredType) << i;
        EXPECT_EQ(i % 2 == 0, RowValueKnown(table[i])) << i;
    }
    EXPECT_FALSE(table[0].value->empty());
    EXPECT_EQ("", *table[1].value);
    EXPECT_NE(std::string::npos, table[2].value->find("days, ")) << *table[2].value;
    EXPECT_EQ("", *table[3].value);
}

TEST_F(SessionTest, GetNextWalkOfIfTableEndsAtTheEndOfTheColumn)
{
    orvtest::Snmpd agent;
    OidDescriptor table[] = {{"", "Index", CV_TYPE_INTEGER, CV_ACCESS_INDEX},
                             {"1.3.6.1.2.1.2.2.1.2", "Description", CV_TYPE_OCTETS, CV_ACCESS_READ},
                             {"1.3.6.1.2.1.2.2.1.3", "Type", CV_TYPE_INTEGER, CV_ACCESS_READ},
                             {}};
    CvSnmpControl session;
    session.SetAgent("127.0.0.1", "public", "private");
    session.SetTimeout(kAnswerMs);
    session.RegisterTable(table);
    std::vector<std::pair<std::string, std::string>> rows;
    std::string instance;
    for (int step = 0; step < 50; ++step) {
        Results r;
        ASSERT_GT(session.SendRequest(table, "", instance, "ALLOID", SNMP_PDU_GETNEXT, r.callback(), -1), 0);
        ASSERT_TRUE(pumpUntil([&] { return !r.list.empty(); }, std::chrono::seconds(60)));
        const CvSnmpError& e = r.list[0];
        ASSERT_EQ(0, e.status) << e.message;
        if (e.end) {
            EXPECT_EQ(1, e.row); // the first row whose answer left its column
            break;
        }
        rows.emplace_back(*table[0].value, *table[1].value);
        instance = *table[1].instance;
    }
    orvtest::RunResult walk =
        orvtest::snmpTool("snmpwalk", {"-v1", "-c", "public", "-On", "127.0.0.1", "1.3.6.1.2.1.2.2.1.2"});
    size_t expected = size_t(std::count(walk.out.begin(), walk.out.end(), '\n'));
    ASSERT_GE(rows.size(), 1u);
    EXPECT_EQ(expected, rows.size());
    EXPECT_EQ("1", rows[0].first);
    EXPECT_EQ("lo", rows[0].second);
}

TEST_F(SessionTest, SetWithTheWriteCommunityIsReadBackAndTheReadCommunityIsRefused)
{
    orvtest::Snmpd agent;
    OidDescriptor table[] = {{"1.3.6.1.2.1.1.4", "Contact", CV_TYPE_OCTETS, CV_ACCESS_READWRITE}, {}};
    AgentSession s(table);
    *table[0].value = "noc@example.net";
    const CvSnmpError set = s.ask(SNMP_PDU_SET);
    EXPECT_EQ(0, set.status) << set.message;
    orvtest::RunResult get =
        orvtest::snmpTool("snmpget", {"-v1", "-c", "public", "-Oqv", "127.0.0.1", "1.3.6.1.2.1.1.4.0"});
    EXPECT_NE(std::string::npos, get.out.find("noc@example.net")) << get.out << get.err;

    // The same Set with the read community as write community: the agent refuses it.
    s.session.SetAgent("127.0.0.1", "public", "public");
    *table[0].value = "someone else";
    const CvSnmpError e = s.ask(SNMP_PDU_SET);
    ASSERT_NE(-999, e.status);
    EXPECT_NE(0, e.status);
    EXPECT_EQ(0, e.row);
    EXPECT_EQ(0, e.end);
    EXPECT_EQ(FormatStatusText(kLibraryStatusTexts, e.status, 0, table), e.message);
    EXPECT_NE(std::string::npos, e.message.find("(Contact)!")) << e.message;
    get = orvtest::snmpTool("snmpget", {"-v1", "-c", "public", "-Oqv", "127.0.0.1", "1.3.6.1.2.1.1.4.0"});
    EXPECT_NE(std::string::npos, get.out.find("noc@example.net"));
}

TEST_F(SessionTest, SilentAgentGivesOneTimeoutAndOneDatagram)
{
    UdpPeer silent("127.0.0.2");
    OidDescriptor table[] = {{"1.3.6.1.2.1.1.1", "Description", CV_TYPE_OCTETS, CV_ACCESS_READ}, {}};
    CvSnmpControl session;
    session.SetAgent("127.0.0.2", "public", "private");
    session.RegisterTable(table);
    Results r;
    std::optional<Clock::time_point> at;
    std::chrono::milliseconds waited{-1};
    auto start = Clock::now();
    const orvtest::ThreadClock own;
    ASSERT_GT(session.SendRequest(
                  table, "0", "", "", SNMP_PDU_GET,
                  [&](const CvSnmpError& e, OidDescriptor*) {
                      r.list.push_back(e);
                      at = Clock::now();
                      waited = own.waited();
                  },
                  -1),
              0);
    // Every datagram up to the time-out, however late a busy machine lets it come, and for a while
    // after it: a retry would come on the way, a send again after it.
    int datagrams = 0;
    while (r.list.empty() && Clock::now() - start < std::chrono::seconds(60)) {
        if (silent.receive(20))
            ++datagrams;
    }
    for (const auto until = Clock::now() + std::chrono::milliseconds(600); Clock::now() < until;) {
        if (silent.receive(20))
            ++datagrams;
    }
    ASSERT_EQ(1u, r.list.size());
    EXPECT_EQ(1, datagrams);
    EXPECT_EQ(CVSNMP_TIMEOUT, r.list[0].status);
    EXPECT_EQ("Timeout!", r.list[0].message);
    EXPECT_EQ(1, r.list[0].end);
    EXPECT_EQ("127.0.0.2", r.list[0].agent);
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(*at - start).count();
    EXPECT_GE(ms, 1000);
    // Told at its deadline, not at a later pass: the thread waited of its own accord no longer than
    // the time-out and a timer's slack. A busy machine adds only time spent running or waiting
    // for a processor, which is not counted here.
    EXPECT_LE(waited.count(), 1050);
    EXPECT_EQ(0, session.Outstanding());
    EXPECT_EQ(0u, SnmpPendingCount());
}

TEST_F(SessionTest, AnswersFromAnotherAddressAreIgnored)
{
    UdpPeer agent("127.0.0.2");
    UdpPeer forger("127.0.0.3");
    OidDescriptor table[] = {{"1.3.6.1.2.1.1.5", "Name", CV_TYPE_OCTETS, CV_ACCESS_READ}, {}};
    CvSnmpControl session;
    session.SetAgent("127.0.0.2", "public", "private");
    session.RegisterTable(table);

    Results r;
    ASSERT_GT(session.SendRequest(table, "0", "", "", SNMP_PDU_GET, r.callback(), -1), 0);
    sockaddr_in from{};
    auto request = agent.receive(30000, &from);
    ASSERT_TRUE(request);
    int32_t id = SnmpPeekRequestId(request->data(), request->size());
    ASSERT_NE(0, id);
    forger.sendTo(answer(id, {{"1.3.6.1.2.1.1.5.0", std::string("forged")}}), from);
    // A request sent back as if it were an answer is no GetResponse either.
    agent.sendTo(*request, from);
    ASSERT_TRUE(pumpUntil([&] { return !r.list.empty(); }, std::chrono::seconds(60)));
    EXPECT_EQ(CVSNMP_TIMEOUT, r.list[0].status);
    EXPECT_EQ("", *table[0].value);

    // The agent itself is heard (answered by hand: a busy machine must not time it out first).
    session.SetTimeout(60000);
    Results ok;
    ASSERT_GT(session.SendRequest(table, "0", "", "", SNMP_PDU_GET, ok.callback(), -1), 0);
    request = agent.receive(30000, &from);
    ASSERT_TRUE(request);
    id = SnmpPeekRequestId(request->data(), request->size());
    agent.sendTo(answer(id, {{"1.3.6.1.2.1.1.5.0", std::string("genuine")}}), from);
    ASSERT_TRUE(pumpUntil([&] { return !ok.list.empty(); }, std::chrono::seconds(60)));
    EXPECT_EQ(0, ok.list[0].status);
    EXPECT_EQ("genuine", *table[0].value);
}

TEST_F(SessionTest, AnAnswerComingWhileAHandlerRunsIsDeliveredAfterItReturns)
{
    UdpPeer agent("127.0.0.2");
    OidDescriptor table[] = {{"1.3.6.1.2.1.1.5", "Name", CV_TYPE_OCTETS, CV_ACCESS_READ}, {}};
    CvSnmpControl session;
    session.SetAgent("127.0.0.2", "public", "private");
    session.RegisterTable(table);

    session.SetTimeout(60000); // answered by hand: a busy machine must not time them out first
    std::vector<std::string> seen;
    bool secondRead = false;
    sockaddr_in from{};
    std::vector<int32_t> ids;
    auto first = [&](const CvSnmpError& e, OidDescriptor*) {
        seen.push_back("first " + std::to_string(e.status));
        // The second answer comes while this handler runs an event loop of its own: the transport
        // reads it, and the session hears of it only once this handler has returned.
        agent.sendTo(answer(ids[1], {{"1.3.6.1.2.1.1.5.0", std::string("second")}}), from);
        secondRead = pumpUntil([] { return SnmpIdTableSize() == 0; }, std::chrono::seconds(60));
        seen.push_back("first returns");
    };
    auto second = [&](const CvSnmpError& e, OidDescriptor*) { seen.push_back("second " + std::to_string(e.status)); };
    ASSERT_GT(session.SendRequest(table, "0", "", "", SNMP_PDU_GET, first, -1), 0);
    ASSERT_GT(session.SendRequest(table, "0", "", "", SNMP_PDU_GET, second, -1), 0);
    for (int i = 0; i < 2; ++i) {
        auto request = agent.receive(30000, &from);
        ASSERT_TRUE(request);
        ids.push_back(SnmpPeekRequestId(request->data(), request->size()));
    }
    agent.sendTo(answer(ids[0], {{"1.3.6.1.2.1.1.5.0", std::string("first")}}), from);
    ASSERT_TRUE(pumpUntil([&] { return seen.size() == 3; }, std::chrono::seconds(60)));
    EXPECT_TRUE(secondRead);
    EXPECT_EQ((std::vector<std::string>{"first 0", "first returns", "second 0"}), seen);
    EXPECT_EQ("second", *table[0].value);
    EXPECT_EQ(0, session.Outstanding());
    EXPECT_EQ(0u, SnmpPendingCount());
}

TEST_F(SessionTest, RequestsCarryTheRowsTheirTypeAllows)
{
    UdpPeer agent("127.0.0.2");
    OidDescriptor table[] = {{"1.3.6.1.4.1.32473.1", "a", CV_TYPE_INTEGER, CV_ACCESS_READ},
                             {"1.3.6.1.4.1.32473.2", "b", CV_TYPE_INTEGER, CV_ACCESS_WRITE},
                             {"1.3.6.1.4.1.32473.3", "c", CV_TYPE_INTEGER, CV_ACCESS_READWRITE},
                             {}};
    CvSnmpControl session;
    session.SetAgent("127.0.0.2", "rd", "wr");
    session.RegisterTable(table);
    session.SetTimeout(60000); // answered by hand: a busy machine must not time them out first
    *table[1].value = "5";
    *table[2].value = "6";

    Results get;
    EXPECT_EQ(1, session.SendRequest(table, "4", "1", "", SNMP_PDU_GET, get.callback(), -1));
    sockaddr_in from{};
    auto request = agent.receive(30000, &from);
    ASSERT_TRUE(request);
    Decoded d = decodeRequest(*request, 2);
    EXPECT_EQ("rd", d.community);
    EXPECT_EQ(SNMP_PDU_GET, d.pdu.type);
    EXPECT_EQ("1.3.6.1.4.1.32473.1.4.1", nameOf(d.pdu.varbinds[0]));
    EXPECT_EQ("1.3.6.1.4.1.32473.3.4.1", nameOf(d.pdu.varbinds[1]));
    // An error-status names the row of the varbind the agent points at.
    agent.sendTo(answer(d.pdu.requestId,
                        {{"1.3.6.1.4.1.32473.1.4.1", std::nullopt, 1}, {"1.3.6.1.4.1.32473.3.4.1", std::nullopt, 1}}, 2,
                        2),
                 from);
    ASSERT_TRUE(pumpUntil([&] { return !get.list.empty(); }, std::chrono::seconds(60)));
    EXPECT_EQ(2, get.list[0].status);
    EXPECT_EQ(2, get.list[0].row);
    EXPECT_EQ(0, get.list[0].end);
    EXPECT_EQ("No such OID in field(c)!", get.list[0].message);

    Results set;
    EXPECT_EQ(100, session.SendRequest(table, "4", "", "", SNMP_PDU_SET, set.callback(), 100));
    request = agent.receive(30000, &from);
    ASSERT_TRUE(request);
    d = decodeRequest(*request, 2);
    EXPECT_EQ("wr", d.community);
    EXPECT_EQ(SNMP_PDU_SET, d.pdu.type);
    EXPECT_EQ("1.3.6.1.4.1.32473.2.4", nameOf(d.pdu.varbinds[0]));
    EXPECT_EQ(5u, d.pdu.varbinds[0].intValue());
    EXPECT_EQ(6u, d.pdu.varbinds[1].intValue());
    agent.sendTo(answer(d.pdu.requestId,
                        {{"1.3.6.1.4.1.32473.2.4", std::nullopt, 9}, {"1.3.6.1.4.1.32473.3.4", std::nullopt, 9}}),
                 from);
    ASSERT_TRUE(pumpUntil([&] { return !set.list.empty(); }, std::chrono::seconds(60)));
    EXPECT_EQ(0, set.list[0].status);
    EXPECT_EQ(100, set.list[0].tag);
    EXPECT_EQ("6", *table[2].value); // a plain Set stores nothing

    // The next automatic tag follows the first one; its request is left to time out.
    session.SetTimeout(kDefaultTimeout);
    Results again;
    EXPECT_EQ(2, session.SendRequest(table, "", "", "0", SNMP_PDU_GET, again.callback(), -1));
    EXPECT_EQ(-2, session.SendRequest(table, "", "", "1", SNMP_PDU_GET, again.callback(), -1));
    EXPECT_EQ(-2, session.SendRequest(nullptr, "", "", "", SNMP_PDU_GET, again.callback(), -1));
    ASSERT_TRUE(agent.receive(30000));

    // A text that is no IPv4 address leaves the session without an agent.
    EXPECT_FALSE(session.SetAgent("192.168.0.300", "rd", "wr"));
    EXPECT_EQ(-3, session.SendRequest(table, "", "", "ALLOID", SNMP_PDU_GET, again.callback(), -1));
    EXPECT_EQ("0.0.0.0", session.AgentText());
    ASSERT_TRUE(pumpUntil([&] { return !again.list.empty(); }, std::chrono::seconds(60)));
}

TEST_F(SessionTest, GetNextAnswersInsideAndBeyondTheColumn)
{
    UdpPeer agent("127.0.0.2");
    OidDescriptor table[] = {{"1.3.6.1.2.1.2.2.1.2", "Description", CV_TYPE_OCTETS, CV_ACCESS_READ}, {}};
    CvSnmpControl session;
    session.SetAgent("127.0.0.2", "public", "private");
    session.RegisterTable(table);
    session.SetTimeout(60000); // answered by hand: a busy machine must not time them out first
    struct Case {
        std::string answered;
        int end;
        std::string matched, instance, value;
    } cases[] = {
        {"1.3.6.1.2.1.2.2.1.2.5", 0, "1.3.6.1.2.1.2.2.1.2", "5", "eth5"},
        {"1.3.6.1.2.1.2.2.1.3.1", 1, "1.3.6.1.2.1.2.2.1.3", "1", "eth5"},
    };
    for (const Case& c : cases) {
        Results r;
        ASSERT_GT(session.SendRequest(table, "", "", "", SNMP_PDU_GETNEXT, r.callback(), -1), 0);
        sockaddr_in from{};
        auto request = agent.receive(30000, &from);
        ASSERT_TRUE(request);
        agent.sendTo(answer(SnmpPeekRequestId(request->data(), request->size()), {{c.answered, std::string("eth5")}}),
                     from);
        ASSERT_TRUE(pumpUntil([&] { return !r.list.empty(); }, std::chrono::seconds(60)));
        EXPECT_EQ(0, r.list[0].status);
        EXPECT_EQ(c.end, r.list[0].end) << c.answered;
        EXPECT_EQ(c.matched, *table[0].matched);
        EXPECT_EQ(c.instance, *table[0].instance);
        EXPECT_EQ(c.value, *table[0].value);
    }
}

TEST_F(SessionTest, BroadcastReportsEveryAgentThenTheTimeout)
{
    orvtest::TestNetwork net;
    std::string a = net.addHost(2);
    std::string b = net.addHost(3);
    orvtest::SnmpdConfig cfg;
    cfg.listen = "udp:161";
    orvtest::Snmpd agentA(cfg, a);
    orvtest::Snmpd agentB(cfg, b);
    // Each answers across the bridge too.
    for (const char* host : {"10.77.0.2", "10.77.0.3"}) {
        const orvtest::RunResult got = orvtest::snmpTool("snmpget", {"-v1", "-c", "public", host, "1.3.6.1.2.1.1.5.0"});
        ASSERT_EQ(0, got.exitCode) << host << ": " << got.err;
    }

    // snmpd can't answer from a subnet broadcast address, only after a limited broadcast; this
    // namespace has no default route, so the limited broadcast is routed to the bridge.
    ASSERT_EQ(0, orvtest::run({"ip", "route", "add", "255.255.255.255/32", "dev", "orvbr0"}).exitCode);
    OidDescriptor table[] = {{"1.3.6.1.2.1.1.5", "Name", CV_TYPE_OCTETS, CV_ACCESS_READ}, {}};
    CvSnmpControl session;
    session.SetAgent("255.255.255.255", "public", "private");
    session.SetBroadcast(1);
    // The answers count only within the time-out, which runs on the test's clock: however long
    // the agents take on a busy machine, it ends the broadcast only once both have answered and
    // the test moves the clock past it.
    plat::enableManualClock();
    struct RealClockAgain {
        ~RealClockAgain() { plat::disableManualClock(); }
    } realClockAgain;
    constexpr uint32_t kTimeoutMs = 5000;
    session.SetTimeout(kTimeoutMs);
    session.RegisterTable(table);
    Results r;
    ASSERT_GT(session.SendRequest(table, "0", "", "", SNMP_PDU_GET, r.callback(), -1), 0);
    ASSERT_TRUE(pumpUntil([&] { return r.list.size() >= 2; }, plat::testing::kStateWait))
        << "both agents' answers\n"
        << agentA.log() << agentB.log();
    plat::advanceClock(kTimeoutMs + 1);
    ASSERT_TRUE(pumpUntil([&] { return r.list.back().status == CVSNMP_TIMEOUT; }, plat::testing::kStateWait))
        << "the time-out";
    ASSERT_EQ(3u, r.list.size()) << agentA.log() << agentB.log();
    std::vector<std::string> agents{r.list[0].agent, r.list[1].agent};
    std::sort(agents.begin(), agents.end());
    EXPECT_EQ((std::vector<std::string>{"10.77.0.2", "10.77.0.3"}), agents);
    EXPECT_EQ(0, r.list[0].status);
    EXPECT_EQ(0, r.list[1].status);
    EXPECT_EQ(r.list[0].requestId, r.list[2].requestId);
    EXPECT_EQ(0, session.Outstanding());
}

TEST_F(SessionTest, CloseWaitsForTheOutstandingRequest)
{
    UdpPeer silent("127.0.0.2");
    OidDescriptor table[] = {{"1.3.6.1.2.1.1.1", "Description", CV_TYPE_OCTETS, CV_ACCESS_READ}, {}};
    CvSnmpControl session;
    session.SetAgent("127.0.0.2", "public", "private");
    session.RegisterTable(table);
    session.SetTimeout(300);
    bool previousRan = false;
    session.SetSavedCloseHandler([&](int&) { previousRan = true; });
    // A request without a callback is still counted down by its time-out.
    ASSERT_GT(session.SendRequest(table, "0", "", "", SNMP_PDU_GET, nullptr, -1), 0);
    EXPECT_EQ(1, session.Outstanding());
    auto start = Clock::now();
    const orvtest::ThreadClock own;
    int action = 2;
    session.FormClose(action);
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
    EXPECT_TRUE(previousRan);
    EXPECT_EQ(0, session.Outstanding());
    EXPECT_GE(ms, 250);
    // Ended by the request's time-out, far from the 30 s limit the close would wait otherwise: the
    // thread's own waits, which a busy machine does not stretch.
    EXPECT_LT(own.waited(), std::chrono::milliseconds(10000));
}

TEST_F(SessionTest, ChunkedReadAndSetAndStoreAgainstSnmpd)
{
    orvtest::Snmpd agent;
    OidDescriptor table[] = {{"1.3.6.1.2.1.1.1", "Description", CV_TYPE_OCTETS, CV_ACCESS_READ},
                             {"1.3.6.1.2.1.1.5", "Name", CV_TYPE_OCTETS, CV_ACCESS_READWRITE},
                             {"1.3.6.1.2.1.1.6", "Location", CV_TYPE_OCTETS, CV_ACCESS_READWRITE},
                             {"1.3.6.1.2.1.1.4", "Contact", CV_TYPE_OCTETS, CV_ACCESS_READWRITE},
                             {}};
    CvSnmpControl session;
    session.SetAgent("127.0.0.1", "public", "private");
    session.SetTimeout(kAnswerMs);
    session.RegisterTable(table);

    // Set-and-store writes two rows and stores what the agent answered; a plain Set stores nothing.
    SelectDescriptorRows(table, "0,1,2,3");
    *table[1].value = "switch-7";
    *table[2].value = "rack 4";
    Results stored;
    ASSERT_GT(session.SendRequest(table, "0", "", "1,2", SNMP_PDU_SET_STORE, stored.callback(), -1), 0);
    ASSERT_TRUE(pumpUntil([&] { return !stored.list.empty(); }, std::chrono::seconds(60)));
    EXPECT_EQ(0, stored.list[0].status) << stored.list[0].message;
    EXPECT_EQ("1.3.6.1.2.1.1.5.0", *table[1].matched);
    EXPECT_EQ("1.3.6.1.2.1.1.6.0", *table[2].matched);
    EXPECT_EQ("0,1,2,3", DescribeRowSelection(table, "")); // the selection is put back

    Results plain;
    *table[3].value = "ops";
    ASSERT_GT(session.SendRequest(table, "0", "", "3", SNMP_PDU_SET, plain.callback(), -1), 0);
    ASSERT_TRUE(pumpUntil([&] { return !plain.list.empty(); }, std::chrono::seconds(60)));
    EXPECT_EQ(0, plain.list[0].status);
    EXPECT_EQ("", *table[3].matched);

    // A chunked read: one request per row, one result at the end.
    for (int i = 0; i < 4; ++i)
        *table[i].value = "";
    Results chunked;
    int32_t tag = session.SendRequestInChunks(table, "0", "", "ALLOID", SNMP_PDU_GET, chunked.callback(), -1);
    ASSERT_GT(tag, 0);
    ASSERT_TRUE(pumpUntil([&] { return !chunked.list.empty(); }, std::chrono::seconds(60)));
    pumpUntil([] { return false; }, std::chrono::milliseconds(100));
    ASSERT_EQ(1u, chunked.list.size());
    EXPECT_EQ(0, chunked.list[0].status);
    EXPECT_EQ(tag, chunked.list[0].tag);
    EXPECT_NE("", *table[0].value);
    EXPECT_EQ("switch-7", *table[1].value);
    EXPECT_EQ("rack 4", *table[2].value);
    EXPECT_EQ("ops", *table[3].value);
    EXPECT_EQ(0, session.Outstanding());
}
