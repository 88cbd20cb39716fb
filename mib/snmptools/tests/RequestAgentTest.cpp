// Requests of the request layer against Net-SNMP's agent on loopback (private network namespace):
// scalar Gets, table walks with continuations, Sets with formulas and read-back, agent errors, and
// answers that come from an address the request did not go to.
#include "AgentTestSupport.h"

#include <mib/snmptools/snmpreq/CvSNMPRequest.h>
#include <tests/support/TestSupport.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <sstream>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace snmppp;
using namespace cvsnmp;

namespace {

// Builds the configuration of the Net-SNMP agent that the tests query. It runs as an argument of
// the kEnv initializer, so the interface pair is requested during static initialisation, before
// main and before the agent can be started with this configuration.
orvtest::SnmpdConfig agentConfig()
{
    // More interfaces make ifTable a table of several rows (without the right to add them the
    // walk covers loopback alone).
    orvtest::run({"ip", "link", "add", "walk1", "type", "veth", "peer", "name", "walk2"});
    orvtest::SnmpdConfig cfg;
    // These users must agree in name, protocols and passwords with the version 3 rows of
    // kSecurities, because the requests log in with those rows.
    cfg.users = {{"md5des", "MD5", "md5password", "DES", "despassword"},
                 {"shades", "SHA", "shapassword", "DES", "shaprivpass"}};
    // Gives the community ifcols a view of ifTable columns 1 and 10 alone. In that view the object
    // after the last ifIndex is ifInOctets.1, whose OID text begins with the text of column 1,
    // which is what ColumnEndsAtTheNextColumnByWholeSubIdentifiers needs.
    cfg.extraLines = {"view ifcols included .1.3.6.1.2.1.2.2.1.1", "view ifcols included .1.3.6.1.2.1.2.2.1.10",
                      "rocommunity ifcols default -V ifcols"};
    return cfg;
}

// Registering from a namespace-scope initializer puts the environment in place before
// RUN_ALL_TESTS, as GoogleTest requires. GoogleTest takes ownership of the object, so nothing here
// may delete it.
const auto* const kEnv = ::testing::AddGlobalTestEnvironment(
    new snmptoolstest::AgentEnvironment(agentConfig(), [] { CvSNMPInitialize(""); }));

using snmptoolstest::raisedCode;
using snmptoolstest::runUntil;

// One way of talking to the agent. The defaults describe a community version, so the v1 and v2c
// rows give only a name and a version; version 3 rows fill in the user, the authentication and
// both passwords.
struct Security {
    const char* name;
    int version;
    const char* user = "";
    int auth = SNMP_AUTHPROTOCOL_NONE;
    const char* authPassword = "";
    const char* privPassword = "";
};

// The order matters: several tests pick rows by index, and the wire check in
// ScalarListGetsReadableItemsOnly relies on the community versions going first, since their
// packets can be read without decryption. Add new rows at the end.
const Security kSecurities[] = {
    {"v1", version1},
    {"v2c", version2c},
    {"v3 MD5+DES", version3, "md5des", SNMP_AUTHPROTOCOL_HMACMD5, "md5password", "despassword"},
    {"v3 SHA+DES", version3, "shades", SNMP_AUTHPROTOCOL_HMACSHA, "shapassword", "shaprivpass"},
};

// Fills the device and security settings of a request from one row. The port leads straight to the
// agent unless a test passes that of a Relay, and the community argument replaces only the one
// used for reading.
void configure(CvSNMPRequest& r, const Security& s, std::uint16_t port = 161, const char* community = "public")
{
    r.device = {"127.0.0.1", port};
    r.timeout = 3000; // 30 s: time-outs are tested apart, with an agent that never answers
    // One retry after a 30 s time-out means that a lost request takes about 60 s to fail, well
    // inside the 180 s that finish() waits by default.
    r.retries = 1;
    r.security.version = std::uint8_t(s.version);
    r.security.readCommunity = community;
    r.security.writeCommunity = "private";
    r.security.securityModel = SNMP_SECURITY_MODEL_USM;
    // Version 3 requests are both authenticated and encrypted, so for those rows both passwords
    // and a privacy protocol must be set; the same test on the version selects DES below.
    r.security.securityLevel = s.version == version3 ? SNMP_SECURITY_LEVEL_AUTH_PRIV : 1;
    r.security.securityName = s.user;
    r.security.authProtocol = s.auth;
    r.security.privProtocol = s.version == version3 ? SNMP_PRIVPROTOCOL_DES : SNMP_PRIVPROTOCOL_NONE;
    r.security.authPassword = s.authPassword;
    r.security.privPassword = s.privPassword;
}

// What each completion delivered.
struct Completion {
    CvSNMPErrorCode code = 0;
    std::string message;
    bool finished = false;
    // Address and port that the answer came from, joined with a slash, so that one comparison
    // checks both.
    std::string agent;
    // One text for each list item in list order, including items that were not requested, so an
    // index here is the index in the variable list.
    std::vector<std::string> values;
};

// Gathers the completions of the request under test. It must be replaced by a fresh one before
// each new request, otherwise done() is already true because of the previous request's last
// completion.
struct Collector {
    std::vector<Completion> got;
    CvSNMPRequest* walk = nullptr; // continued from the callback, as a window does
    // Looks at the last completion only: a walk delivers unfinished rows first and one finished
    // completion at the end. With nothing received yet the answer is false.
    bool done() const { return !got.empty() && got.back().finished; }
};
// Global because the callback signature carries only the owner, the error and the list, with no
// place for a pointer to the test's own data.
Collector g_collector;

// The completion callback of the tests. It copies code, texts and values out of the arguments, so
// the tests can look at them later without depending on how long those objects live or on what the
// next row writes into the list.
void collect(QObject*, CvSNMPError* e, CvSNMPVarList* list)
{
    Completion c{e->code, e->message, e->finished, e->agentAddress + "/" + std::to_string(e->agentPort), {}};
    for (int k = 0; k < list->Count(); ++k)
        c.values.push_back(list->Item(k).value);
    // Stored before the next row is asked for, so that the rows stay in the order in which they
    // arrived.
    g_collector.got.push_back(c);
    // With walk set, each unfinished row asks for the next one, the last argument false meaning a
    // continuation. The finished completion ends the chain. The request behind walk is a local of
    // the test and must live until then.
    if (!e->finished && g_collector.walk)
        CvSNMPGet(*g_collector.walk, collect, nullptr, false);
}

// Waits until the last completion is a finished one. A time-out is recorded as a failure but does
// not stop the test, hence the size assertions in the callers. The result refers to the global
// collector, so resetting the collector also empties what a caller still holds.
const std::vector<Completion>& finish(int ms = 180000)
{
    EXPECT_TRUE(runUntil([] { return g_collector.done(); }, ms));
    return g_collector.got;
}

// Asks the agent for one value with the Net-SNMP command line tool, an oracle independent of the
// request layer. The option -Oqv leaves the value alone, with strings in quotes, so the callers
// add quotes before comparing.
std::string snmpget(const std::string& oid)
{
    auto r = orvtest::snmpTool("snmpget", {"-v2c", "-c", "public", "-Oqv", "127.0.0.1", oid});
    std::string out = r.out;
    // The tool ends its output with a line break, which would make each comparison fail.
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r'))
        out.pop_back();
    return out;
}

// Walks one column with the command line tool and returns a text per row in the agent's order. If
// the tool prints nothing the result is empty, which is why the tests assert that there are rows
// before they compare.
std::vector<std::string> oracleColumn(const std::string& oid, const char* community = "public")
{
    auto r = orvtest::snmpTool("snmpwalk", {"-v2c", "-c", community, "-Oqv", "127.0.0.1", oid});
    std::vector<std::string> rows;
    std::istringstream in(r.out);
    std::string line;
    while (std::getline(in, line))
        if (!line.empty())
            rows.push_back(line);
    return rows;
}

// A UDP relay in front of the agent: it forwards each request to the agent and sends the answer
// back from its own socket, or, as `foreign`, from another address. It keeps what it received.
class Relay {
public:
    // Binds all three sockets before the thread starts, so a request sent right after construction
    // waits in the socket's buffer and is not lost. The thread is started in the body, not in the
    // initializer list, because mutex_ and requests_ are declared after thread_ and must exist
    // before loop() uses them.
    Relay(std::uint16_t port, bool foreign) : foreign_(foreign)
    {
        front_ = bound("127.0.0.1", port);
        // Port 0 lets the system choose a free port; only the agent sees it, as the sender to
        // answer.
        back_ = bound("127.0.0.1", 0);
        // A second loopback address, different from the one the requests are sent to. Answers
        // leave from here when the relay is foreign.
        other_ = bound("127.0.0.2", 0);
        thread_ = std::thread([this] { loop(); });
    }
    // The order is essential: set the flag, wait for the thread, then close. Closing first would
    // take the descriptors away while loop() may still be polling them.
    ~Relay()
    {
        stop_ = true;
        thread_.join();
        for (int fd : {front_, back_, other_})
            ::close(fd);
    }
    // Returns a copy made under the lock, so a test can read it while the thread goes on adding
    // requests.
    std::vector<std::string> requests()
    {
        std::lock_guard lock(mutex_);
        return requests_;
    }

private:
    // Opens a UDP socket bound to the given address and port. A port already in use throws, which
    // ends the test at once instead of letting it run into time-outs.
    static int bound(const char* ip, std::uint16_t port)
    {
        int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(port);
        inet_pton(AF_INET, ip, &a.sin_addr);
        if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0)
            throw std::runtime_error("relay cannot bind");
        return fd;
    }
    // Thread body: passes datagrams both ways until the destructor sets stop_. Requests go from
    // front_ through back_ to the agent; answers arriving at back_ return to the client from
    // front_ or other_.
    void loop()
    {
        // Holds the sender of the latest request and is the target of each answer. It therefore
        // serves one client at a time.
        sockaddr_in client{};
        sockaddr_in agent{};
        agent.sin_family = AF_INET;
        agent.sin_port = htons(161);
        inet_pton(AF_INET, "127.0.0.1", &agent.sin_addr);
        // Larger than the largest UDP payload, so no datagram is cut short.
        char buf[65536];
        while (!stop_) {
            pollfd fds[2] = {{front_, POLLIN, 0}, {back_, POLLIN, 0}};
            // The 20 ms limit bounds how long the destructor waits: without traffic the loop still
            // comes round to look at stop_. Time-outs and errors both just start the next round.
            if (::poll(fds, 2, 20) <= 0)
                continue;
            if (fds[0].revents & POLLIN) {
                // recvfrom overwrites the length, so it has to be set again for each datagram.
                socklen_t len = sizeof client;
                ssize_t n = ::recvfrom(front_, buf, sizeof buf, 0, reinterpret_cast<sockaddr*>(&client), &len);
                if (n > 0) {
                    {
                        // The request is recorded before it is forwarded, so by the time a test
                        // sees the answer the request is already in the list. The inner block
                        // releases the lock before the send.
                        std::lock_guard lock(mutex_);
                        requests_.emplace_back(buf, std::size_t(n));
                    }
                    ::sendto(back_, buf, std::size_t(n), 0, reinterpret_cast<sockaddr*>(&agent), sizeof agent);
                }
            }
            if (fds[1].revents & POLLIN) {
                ssize_t n = ::recv(back_, buf, sizeof buf, 0);
                if (n > 0)
                    ::sendto(foreign_ ? other_ : front_, buf, std::size_t(n), 0, reinterpret_cast<sockaddr*>(&client),
                             sizeof client);
            }
        }
    }
    bool foreign_;
    int front_ = -1, back_ = -1, other_ = -1;
    // Atomic because the test's thread sets it while the relay's thread reads it.
    std::atomic<bool> stop_{false};
    std::thread thread_;
    std::mutex mutex_;
    std::vector<std::string> requests_;
};

// The BER form of an OID's sub-identifiers after "1.3" (all below 128 here).
std::string berOid(std::initializer_list<int> rest)
{
    // The first two sub-identifiers share one byte, 40 * 1 + 3 = 43, which is 0x2B. Each later one
    // below 128 takes a byte of its own, so {6, 1, 2, 1, 1, 1, 0} becomes 2B 06 01 02 01 01 01 00.
    std::string out = "\x2B";
    for (int id : rest)
        out += char(id);
    return out;
}

class RequestAgent : public ::testing::Test {
protected:
    // Besides old completions this drops the walk pointer, which would otherwise still lead to a
    // request that ended with the previous test.
    void SetUp() override { g_collector = Collector{}; }
};

// The row with the null label ends the table, so it must stay last.
CvOption kIfStatusRows[] = {{1, "up"}, {2, "down"}, {3, "testing"}, {0, nullptr}};
CvOptionList kIfStatus(kIfStatusRows, CV_NUM_VALUE_OPTION);

// The middle entry is marked as not accessible, so a Get has to leave it out while keeping its
// place in the list. The OIDs of the scalars carry no instance; the test checks on the wire that
// .0 is added.
CvSNMPVar kSystem[] = {
    {"1.3.6.1.2.1.1.1", "sysDescr", CV_SNMP_DISPLAY_STR, CV_SNMP_READONLY},
    {"1.3.6.1.2.1.1.9.1.1", "sysORIndex", CV_SNMP_INTEGER, CV_SNMP_NOTACCESS},
    {"1.3.6.1.2.1.1.3", "sysUpTime", CV_SNMP_TIMETICKS, CV_SNMP_READONLY},
    {nullptr},
};

// Four columns for the walk. Column 7 carries an option list, so its numbers arrive as labels such
// as "up"; the tests address the columns by their positions 0 to 3.
CvSNMPVar kIfTable[] = {
    {"1.3.6.1.2.1.2.2.1.1", "ifIndex", CV_SNMP_INTEGER, CV_SNMP_READONLY},
    {"1.3.6.1.2.1.2.2.1.2", "ifDescr", CV_SNMP_DISPLAY_STR, CV_SNMP_READONLY},
    {"1.3.6.1.2.1.2.2.1.7", "ifAdminStatus", CV_SNMP_INTEGER, CV_SNMP_READWRITE, &kIfStatus},
    {"1.3.6.1.2.1.2.2.1.10", "ifInOctets", CV_SNMP_COUNTER, CV_SNMP_READONLY},
    {nullptr},
};

// Sends the scalar list through the relay once per security row, then checks the values against
// the command line tool and the raw packets against hand-built OID bytes.
TEST_F(RequestAgent, ScalarListGetsReadableItemsOnly)
{
    Relay relay(1161, false);
    for (const auto& sec : kSecurities) {
        SCOPED_TRACE(sec.name);
        g_collector = Collector{};
        CvSNMPRequest r;
        configure(r, sec, 1161);
        r.varList = CvSNMPVarList(kSystem, SVT_SV, 0);
        // A marker for the item that may not be read: if the request layer asked for it or cleared
        // it, the text would be gone from the completion.
        r.varList.Item(1).value = "untouched";
        CvSNMPGet(r, collect, nullptr, true);
        const auto& got = finish();
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(got[0].code, 0) << got[0].message;
        EXPECT_TRUE(got[0].finished);
        EXPECT_EQ(got[0].agent, "127.0.0.1/1161");
        EXPECT_EQ("\"" + got[0].values[0] + "\"", snmpget("1.3.6.1.2.1.1.1.0"));
        EXPECT_EQ(got[0].values[1], "untouched");
        EXPECT_NE(got[0].values[2].find("days"), std::string::npos) << got[0].values[2];
        // A continuation of a scalar list is refused before anything goes out.
        std::size_t sent = relay.requests().size();
        try {
            CvSNMPGet(r, collect, nullptr, false);
            ADD_FAILURE() << "continued a scalar list";
        } catch (const CvSNMPException& e) {
            EXPECT_EQ(e.helpContext(), -510);
            EXPECT_STREQ(e.what(),
                         "(CvSNMP++) Can't send get-next command for a SNMP variable list with single value!");
        }
        // The condition never holds, so this just handles events for 100 ms, time enough for a
        // wrongly sent packet to reach the relay and be counted.
        runUntil([] { return false; }, 100);
        EXPECT_EQ(relay.requests().size(), sent);
    }
    // On the wire (the community versions are readable): sysDescr.0 and sysUpTime.0, never the
    // index column.
    auto requests = relay.requests();
    ASSERT_GE(requests.size(), 2u);
    // Looks at the first two packets only, which belong to the v1 and v2c rows. Version 3 packets
    // come later and are encrypted.
    for (int i = 0; i < 2; ++i) {
        const std::string& pdu = requests[std::size_t(i)];
        auto community = pdu.find("public");
        ASSERT_NE(community, std::string::npos);
        // In a community message the PDU follows directly after the community string, so its tag
        // is 6 bytes beyond the start of "public". 0xA0 is the BER tag of a GetRequest.
        EXPECT_EQ(static_cast<unsigned char>(pdu[community + 6]), 0xA0); // a GetRequest
        EXPECT_NE(pdu.find(berOid({6, 1, 2, 1, 1, 1, 0})), std::string::npos);
        EXPECT_NE(pdu.find(berOid({6, 1, 2, 1, 1, 3, 0})), std::string::npos);
        EXPECT_EQ(pdu.find(berOid({6, 1, 2, 1, 1, 9})), std::string::npos);
    }
}

// Walks ifTable with each security row and compares each completion with the columns the command
// line tool printed. The tool's columns are read once, so the set of interfaces must not change
// during the test.
TEST_F(RequestAgent, TableWalkOneCompletionPerRow)
{
    auto indexes = oracleColumn("1.3.6.1.2.1.2.2.1.1");
    auto descrs = oracleColumn("1.3.6.1.2.1.2.2.1.2");
    ASSERT_FALSE(indexes.empty());
    for (const auto& sec : kSecurities) {
        SCOPED_TRACE(sec.name);
        CvSNMPRequest r;
        configure(r, sec);
        r.varList = CvSNMPVarList(kIfTable, MVT_FMV, 1);
        // $3 is the item's own counter and $0 the ifIndex. Multiplying by zero removes the moving
        // counter, so in the row with index 2 the result is 2 and can be predicted.
        r.varList.Item(3).getFormula = "$3*0+$0"; // a get formula runs on every row
        g_collector = Collector{};
        g_collector.walk = &r;
        CvSNMPGet(r, collect, nullptr, true);
        const auto& got = finish();
        // One completion per row, plus the finished one that reports the end of the table.
        ASSERT_EQ(got.size(), indexes.size() + 1);
        for (std::size_t row = 0; row < indexes.size(); ++row) {
            EXPECT_EQ(got[row].code, 0) << got[row].message;
            EXPECT_FALSE(got[row].finished);
            EXPECT_EQ(got[row].values[0], indexes[row]);
            EXPECT_EQ("\"" + got[row].values[1] + "\"", descrs[row]);
            EXPECT_TRUE(got[row].values[2] == "up" || got[row].values[2] == "down") << got[row].values[2];
            EXPECT_EQ(got[row].values[3], indexes[row]);
        }
        const Completion& last = got.back();
        EXPECT_TRUE(last.finished);
        EXPECT_EQ(last.code, 0);
        // The closing completion carries no row: each of the four items shows the marker text,
        // with code 0 because reaching the end is not an error.
        EXPECT_EQ(last.values, std::vector<std::string>(4, "(NOTDONE)"));

        // A walk given up after its first row and started again begins with that row anew.
        g_collector = Collector{};
        for (int start = 0; start < 2; ++start)
            CvSNMPGet(r, collect, nullptr, true);
        // The new collector has no walk, so collect() asks for no further rows. Two starts
        // therefore give exactly two completions, each holding the first row.
        EXPECT_TRUE(runUntil([] { return g_collector.got.size() == 2; }));
        for (const Completion& c : g_collector.got) {
            EXPECT_FALSE(c.finished);
            EXPECT_EQ(c.values[0], indexes[0]);
        }
    }
}

// The OID of column 1 is a textual prefix of that of column 10. Comparing OIDs as plain text would
// take ifInOctets.1 for one more ifIndex row; comparing whole sub-identifiers ends the walk there.
TEST_F(RequestAgent, ColumnEndsAtTheNextColumnByWholeSubIdentifiers)
{
    // The agent shows columns 1 and 10 only: after the last ifIndex comes ifInOctets.1.
    auto indexes = oracleColumn("1.3.6.1.2.1.2.2.1.1", "ifcols");
    ASSERT_FALSE(indexes.empty());
    CvSNMPVar column[] = {{"1.3.6.1.2.1.2.2.1.1", "ifIndex", CV_SNMP_INTEGER, CV_SNMP_READONLY}, {nullptr}};
    // Only the community versions, since the limited view is attached to a community.
    for (const auto& sec : {kSecurities[0], kSecurities[1]}) {
        SCOPED_TRACE(sec.name);
        CvSNMPRequest r;
        configure(r, sec, 161, "ifcols");
        r.varList = CvSNMPVarList(column, MVT_UMV, 1);
        g_collector = Collector{};
        g_collector.walk = &r;
        CvSNMPGet(r, collect, nullptr, true);
        const auto& got = finish();
        ASSERT_EQ(got.size(), indexes.size() + 1);
        EXPECT_EQ(got.back().values[0], "(NOTDONE)");
        // The completion before the closing one must be the last real index, so the walk neither
        // stops early nor runs over into the next column.
        EXPECT_EQ(got[got.size() - 2].values[0], indexes.back());
    }
}

// Sets two scalars in one request, one of them through a formula, then checks the result twice: in
// the completion and by asking the agent with the command line tool. The read-only third item must
// come through unchanged.
TEST_F(RequestAgent, SetWithFormulaAndReadBack)
{
    CvSNMPVar scalars[] = {
        {"1.3.6.1.2.1.1.4", "sysContact", CV_SNMP_DISPLAY_STR, CV_SNMP_READWRITE},
        {"1.3.6.1.2.1.11.30", "snmpEnableAuthenTraps", CV_SNMP_INTEGER, CV_SNMP_READWRITE, nullptr, nullptr, "3-$1"},
        {"1.3.6.1.2.1.1.1", "sysDescr", CV_SNMP_DISPLAY_STR, CV_SNMP_READONLY},
        {nullptr},
    };
    int round = 0;
    for (const auto& sec : kSecurities) {
        SCOPED_TRACE(sec.name);
        CvSNMPRequest r;
        configure(r, sec);
        r.varList = CvSNMPVarList(scalars, SVT_SV, 0);
        std::string contact = std::string("noc ") + sec.name;
        // Typed values alternate 1, 2, 1, 2 over the four rounds, so the formula 3-$1 sends 2, 1,
        // 2, 1. Each round thus changes what the round before left in the agent, and a Set that
        // had no effect would be noticed.
        std::string typed = ++round % 2 ? "1" : "2";
        r.varList.Item(0).value = contact;
        r.varList.Item(1).value = typed;
        r.varList.Item(2).value = "kept";
        g_collector = Collector{};
        CvSNMPSet(r, collect, nullptr, true);
        // The list keeps the typed values; the agent got the computed one.
        EXPECT_EQ(r.varList.Item(1).value, typed);
        const auto& got = finish();
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(got[0].code, 0) << got[0].message;
        EXPECT_TRUE(got[0].finished);
        std::string computed = typed == "1" ? "2" : "1";
        EXPECT_EQ(got[0].values[0], contact);
        EXPECT_EQ(got[0].values[1], computed); // read back from the reply
        EXPECT_EQ(got[0].values[2], "kept");
        EXPECT_EQ(snmpget("1.3.6.1.2.1.1.4.0"), "\"" + contact + "\"");
        EXPECT_EQ(snmpget("1.3.6.1.2.1.11.30.0"), computed);
    }
    snmppp::Snmp* session = CvSNMPGlobalSession();
    ASSERT_TRUE(session);
}

// The same refused Set gives different codes by version: SNMPv1 has no notWritable error and
// reports the variable as missing, while v2c and v3 name the real reason.
TEST_F(RequestAgent, AgentErrorsOfASet)
{
    // sysDescr is read-only in the agent but declared writable here, so that the request layer
    // lets the Set go out and the refusal comes from the agent.
    CvSNMPVar readOnly[] = {{"1.3.6.1.2.1.1.1", "sysDescr", CV_SNMP_DISPLAY_STR, CV_SNMP_READWRITE}, {nullptr}};
    struct Case {
        const Security& sec;
        CvSNMPErrorCode code;
        const char* text;
    } cases[] = {
        {kSecurities[0], -102, "(SNMP) Variable does not exist!"},
        {kSecurities[1], -117, "(SNMP) Cannot create/set variable, Not Writable!"},
        {kSecurities[2], -117, "(SNMP) Cannot create/set variable, Not Writable!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sec.name);
        CvSNMPRequest r;
        configure(r, c.sec);
        r.varList = CvSNMPVarList(readOnly, SVT_SV, 0);
        r.varList.Item(0).value = "not mine";
        g_collector = Collector{};
        CvSNMPSet(r, collect, nullptr, true);
        const auto& got = finish();
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(got[0].code, c.code);
        EXPECT_EQ(got[0].message, c.text);
        EXPECT_TRUE(got[0].finished);
        // A refused Set leaves the typed text in the item, so the user's input is not lost.
        EXPECT_EQ(got[0].values[0], "not mine");
    }
}

// The relay hands the agent's answer on from a second address. The request must ignore it and end
// with a time-out.
TEST_F(RequestAgent, AnswerFromAnotherAddressIsNotTaken)
{
    Relay relay(1162, true);
    CvSNMPRequest r;
    configure(r, kSecurities[1], 1162);
    // Ten seconds: far longer than the relay takes to hand the answer on, however busy the machine.
    r.timeout = 1000;
    // Without retries there is exactly one packet, which the count at the end depends on, and the
    // time-out is reported after a single wait.
    r.retries = 0;
    r.varList = CvSNMPVarList(kSystem, SVT_SV, 0);
    CvSNMPGet(r, collect, nullptr, true);
    const auto& got = finish();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].code, -405);
    EXPECT_EQ(got[0].message, "(SNMPClass) SNMP request timed out!");
    EXPECT_TRUE(got[0].finished);
    EXPECT_EQ(relay.requests().size(), 1u); // the agent did answer, through the relay
}

// Covers requests that raise before sending, a disabled request that does nothing, and answers
// whose request or owner has gone. raisedCode() gives 0 when nothing was raised.
TEST_F(RequestAgent, RequestsThatCannotGoOut)
{
    CvSNMPRequest r;
    configure(r, kSecurities[1]);
    r.varList = CvSNMPVarList(kSystem, SVT_SV, 0);
    // The top-level domain "invalid" is reserved and never resolves, so this does not depend on
    // the network.
    r.device.address = "no.such.host.invalid";
    EXPECT_EQ(raisedCode([&] { CvSNMPGet(r, collect, nullptr, true); }), -509);
    r.device.address = "127.0.0.1";
    r.varList.itemType = 9;
    EXPECT_EQ(raisedCode([&] { CvSNMPGet(r, collect, nullptr, true); }), -514);
    r.varList.itemType = SVT_SV;
    // Settings that lack what the version needs: what is missing is raised, nothing goes out.
    const struct {
        // Each row pairs a version with communities that may be empty and the code to expect. The
        // row with code 0 shows that version 3 needs no communities.
        const Security& sec;
        const char* read;
        const char* write;
        bool set;
        CvSNMPErrorCode code;
    } missing[] = {{kSecurities[1], "", "private", false, -529},
                   {kSecurities[0], "public", "", true, -530},
                   {kSecurities[2], "", "", false, 0},
                   {kSecurities[2], "public", "private", true, -528}};
    for (const auto& m : missing) {
        SCOPED_TRACE(std::string(m.sec.name) + (m.set ? " set" : " get"));
        CvSNMPRequest q;
        configure(q, m.sec);
        q.varList = CvSNMPVarList(kSystem, SVT_SV, 0);
        q.security.readCommunity = m.read;
        q.security.writeCommunity = m.write;
        // The row that expects -528 is also the one that goes out without a user name; its
        // communities are filled in, so only the name is missing.
        if (m.code == -528)
            q.security.securityName = "";
        EXPECT_EQ(raisedCode([&] {
                      if (m.set)
                          CvSNMPSet(q, collect, nullptr, false);
                      else
                          CvSNMPGet(q, collect, nullptr, true);
                  }),
                  m.code);
        // The row with code 0 really sends a request, so only the refused rows must show nothing
        // outstanding.
        if (m.code)
            EXPECT_EQ(q.outstanding(), 0);
    }
    // Lets the version 3 request from the table come to its end, so it cannot mix with the checks
    // that follow.
    runUntil([] { return CvSNMPGlobalSession()->pendingCount() == 0; });
    g_collector = Collector{};
    r.enabled = false;
    // A disabled request is neither an error nor sent: 0 means nothing was raised, and the wait
    // below shows that no completion arrives.
    EXPECT_EQ(raisedCode([&] { CvSNMPGet(r, collect, nullptr, true); }), 0);
    runUntil([] { return false; }, 100);
    EXPECT_TRUE(g_collector.got.empty());

    // A request, or the window that sent it, that goes before the answer is there: nothing is called.
    {
        // Two lifetimes end with this block while answers are still due: that of the request
        // itself, and that of the QObject passed as owner for r, which lives on.
        auto gone = std::make_unique<CvSNMPRequest>();
        configure(*gone, kSecurities[1]);
        gone->varList = CvSNMPVarList(kSystem, SVT_SV, 0);
        CvSNMPGet(*gone, collect, nullptr, true);
        auto owner = std::make_unique<QObject>();
        r.enabled = true;
        CvSNMPGet(r, collect, owner.get(), true);
    }
    runUntil([] { return CvSNMPGlobalSession()->pendingCount() == 0; });
    // A little more event handling after the last pending request, so that a callback queued late
    // would still be caught by the check.
    runUntil([] { return false; }, 50);
    EXPECT_TRUE(g_collector.got.empty());
}

} // namespace
