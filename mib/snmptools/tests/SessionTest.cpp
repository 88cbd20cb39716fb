// The request layer's session against Net-SNMP's agent on loopback (private network namespace).
#include "AgentTestSupport.h"

#include <mib/snmptools/snmpreq/CvSNMPSession.h>
#include <plat/Registry.h>
#include <tests/support/TestSupport.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace snmppp;
using namespace cvsnmp;

namespace {

const char* kEngineId = "8000000001020304";
const char* kSysOrTable = "1.3.6.1.2.1.1.9"; // a table of several rows in every snmpd
const char* kSysDescr = "1.3.6.1.2.1.1.1.0";
const char* kSysContact = "1.3.6.1.2.1.1.4.0";

orvtest::SnmpdConfig agentConfig()
{
    orvtest::SnmpdConfig cfg;
    cfg.engineId = kEngineId;
    cfg.users = {{"md5des", "MD5", "md5password", "DES", "despassword"},
                 {"shades", "SHA", "shapassword", "DES", "shaprivpass"},
                 {"shaonly", "SHA", "shapassword", "", ""}};
    return cfg;
}

using snmptoolstest::AgentEnvironment;
using snmptoolstest::runUntil;

const auto* const kEnv = ::testing::AddGlobalTestEnvironment(new AgentEnvironment(agentConfig()));

// What one asynchronous request delivered.
struct Outcome {
    int calls = 0;
    int reason = 0;
    Pdu pdu;
    std::string address;
};

void record(int reason, Snmp*, Pdu& pdu, SnmpTarget& target, void* data)
{
    auto* o = static_cast<Outcome*>(data);
    ++o->calls;
    o->reason = reason;
    o->pdu = pdu;
    o->address = target.get_address().get_printable();
}

UdpAddress agentAddress(const char* ip = "127.0.0.1")
{
    UdpAddress a(ip);
    a.set_port(161);
    return a;
}

// The targets of requests the agent answers wait long for the answer (30 s a try): a busy machine
// must not time them out. A test of a time-out sets its own.
constexpr int kAnsweredTimeout = 3000;

CTarget communityTarget(int version, const char* community = "public")
{
    CTarget t(agentAddress());
    t.set_version(version);
    t.set_readcommunity(community);
    t.set_writecommunity("private");
    t.set_retry(1);
    t.set_timeout(kAnsweredTimeout);
    return t;
}

UTarget userTarget(const char* user, const char* ip = "127.0.0.1")
{
    UTarget t(agentAddress(ip));
    t.set_security_model(SNMP_SECURITY_MODEL_USM);
    t.set_security_name(user);
    t.set_retry(1);
    t.set_timeout(kAnsweredTimeout);
    return t;
}

Pdu onePdu(const char* oid, int level = SNMP_SECURITY_LEVEL_NOAUTH_NOPRIV)
{
    Pdu p;
    p += Vb(Oid(oid));
    p.set_security_level(level);
    return p;
}

// Every outcome of the tests, kept so that a late second callback would still be seen.
std::deque<Outcome>& outcomes()
{
    static std::deque<Outcome> all;
    return all;
}

// Sends one asynchronous request on the layer's global session and waits for its callback.
const Outcome& ask(int (Snmp::*op)(Pdu&, const SnmpTarget&, snmp_callback, void*), Pdu pdu, const SnmpTarget& t)
{
    Outcome& o = outcomes().emplace_back();
    int st = (CvSNMPGlobalSession()->*op)(pdu, t, record, &o);
    EXPECT_EQ(st, 0) << statusText(st);
    if (st == 0) {
        EXPECT_TRUE(runUntil([&] { return o.calls > 0; }));
    }
    return o;
}

std::string valueOf(const Outcome& o, int i = 0)
{
    return o.pdu.get_vb_count() > i ? o.pdu.vb(i).get_printable_value() : std::string("<none>");
}

// Walks a subtree with synchronous get-bulk, as the walk window does. Returns the OIDs listed and
// the status that ended the walk (0 at the end of the subtree or of the agent's MIB).
std::pair<std::vector<std::string>, int> bulkWalk(Snmp& snmp, const SnmpTarget& t, const char* start, int level = 1)
{
    std::vector<std::string> rows;
    Pdu pdu = onePdu(start, level);
    std::string startText = Oid(start).get_printable() + ".";
    for (int requests = 0; requests < 100; ++requests) {
        int st = snmp.get_bulk(pdu, t, 0, 10);
        if (st == SNMP_ERROR_NO_SUCH_NAME)
            return {rows, 0};
        if (st != 0)
            return {rows, st};
        if (pdu.get_type() == sNMP_PDU_REPORT)
            return {rows, pdu.get_error_status()};
        for (const Vb& vb : pdu.vbs()) {
            if (vb.get_syntax() == sNMP_SYNTAX_ENDOFMIBVIEW || !vb.get_printable_oid().starts_with(startText))
                return {rows, 0};
            rows.push_back(vb.get_printable_oid());
        }
        Vb last = pdu.vb(pdu.get_vb_count() - 1);
        pdu.set_vblist(&last, 1);
    }
    return {rows, -1};
}

// The rows snmpwalk (Net-SNMP's own tool) lists under the same subtree.
std::vector<std::string> oracleWalk(const char* start)
{
    auto r = orvtest::snmpTool("snmpwalk", {"-v2c", "-c", "public", "127.0.0.1", start});
    std::vector<std::string> rows;
    std::istringstream in(r.out);
    std::string line;
    while (std::getline(in, line))
        if (!line.empty() && line[0] == '.')
            rows.push_back(line.substr(1, line.find(' ') - 1));
    return rows;
}

class SnmpSession : public ::testing::Test {
protected:
    // Each request completes exactly once, also when Net-SNMP hands a Report over twice.
    void TearDown() override
    {
        runUntil([] { return false; }, 60);
        for (const Outcome& o : outcomes())
            EXPECT_EQ(o.calls, 1);
        outcomes().clear();
    }

    static void SetUpTestSuite()
    {
        // The installation's settings of the default communities.
        plat::regWriteString(plat::Hive::LocalMachine, kCvSNMPSettingsKey, "Read Community", "kestro");
        plat::regWriteString(plat::Hive::LocalMachine, kCvSNMPSettingsKey, "Write Community", "tamsone");
        CvSNMPInitialize("");
        usmAddUserName("md5des", SNMP_AUTHPROTOCOL_HMACMD5, SNMP_PRIVPROTOCOL_DES, "md5password", "despassword");
        usmAddUserName("shades", SNMP_AUTHPROTOCOL_HMACSHA, SNMP_PRIVPROTOCOL_DES, "shapassword", "shaprivpass");
        usmAddUserName("shaonly", SNMP_AUTHPROTOCOL_HMACSHA, SNMP_PRIVPROTOCOL_NONE, "shapassword", "");
    }
};

TEST_F(SnmpSession, AsyncGetGetNextAndSetCompleteThroughThePump)
{
    ASSERT_TRUE(SnmpEventProcessor::instance().active());
    for (int version : {version1, version2c}) {
        SCOPED_TRACE(version);
        CTarget t = communityTarget(version);
        Outcome got = ask(&Snmp::get, onePdu(kSysDescr), t);
        EXPECT_EQ(got.calls, 1);
        EXPECT_EQ(got.reason, SNMP_CLASS_ASYNC_RESPONSE);
        EXPECT_EQ(got.pdu.get_error_status(), 0);
        EXPECT_EQ(valueOf(got).substr(0, 5), "Linux");
        EXPECT_EQ(got.address, "127.0.0.1/161");

        Outcome next = ask(&Snmp::get_next, onePdu("1.3.6.1.2.1.1.1"), t);
        EXPECT_EQ(next.pdu.vb(0).get_printable_oid(), kSysDescr);

        std::string contact = "ops desk " + std::to_string(version);
        Pdu set = onePdu(kSysContact);
        Vb vb{Oid(kSysContact)};
        vb.set_value(OctetStr(contact));
        set.set_vb(vb, 0);
        Outcome written = ask(&Snmp::set, set, t);
        EXPECT_EQ(written.reason, SNMP_CLASS_ASYNC_RESPONSE);
        EXPECT_EQ(written.pdu.get_error_status(), 0);
        EXPECT_EQ(valueOf(ask(&Snmp::get, onePdu(kSysContact), t)), contact);

        // The agent's error-status reaches the callback (v1: noSuchName for a missing object).
        Outcome missing = ask(&Snmp::get, onePdu("1.3.6.1.2.1.1.1.5"), t);
        if (version == version1)
            EXPECT_EQ(missing.pdu.get_error_status(), SNMP_ERROR_NO_SUCH_NAME);
        else
            EXPECT_EQ(missing.pdu.vb(0).get_syntax(), sNMP_SYNTAX_NOSUCHINSTANCE);
        // Nothing is delivered twice.
        runUntil([] { return false; }, 100);
        for (const Outcome* o : {&got, &next, &written, &missing})
            EXPECT_EQ(o->calls, 1);
    }
}

TEST_F(SnmpSession, SnmpV3UsersWithAndWithoutPrivacy)
{
    struct Case {
        const char* user;
        int level;
    } cases[] = {
        {"md5des", SNMP_SECURITY_LEVEL_AUTH_PRIV},
        {"shades", SNMP_SECURITY_LEVEL_AUTH_PRIV},
        {"shaonly", SNMP_SECURITY_LEVEL_AUTH_NOPRIV},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.user);
        Outcome got = ask(&Snmp::get, onePdu(kSysDescr, c.level), userTarget(c.user));
        EXPECT_EQ(got.calls, 1);
        EXPECT_EQ(got.reason, SNMP_CLASS_ASYNC_RESPONSE);
        EXPECT_EQ(valueOf(got).substr(0, 5), "Linux");
    }
    // A level the user does not have, and a privacy protocol that is not available.
    Pdu p = onePdu(kSysDescr, SNMP_SECURITY_LEVEL_AUTH_PRIV);
    Outcome o;
    EXPECT_EQ(CvSNMPGlobalSession()->get(p, userTarget("shaonly"), record, &o), SNMPv3_USM_UNSUPPORTED_SECURITY_LEVEL);
    EXPECT_EQ(usmAddUserName("idea", SNMP_AUTHPROTOCOL_HMACMD5, SNMP_PRIVPROTOCOL_IDEA, "md5password", "ideapassword"),
              SNMPv3_USM_UNSUPPORTED_PRIVPROTOCOL);
    std::string text;
    EXPECT_EQ(CvSNMPStatusToError(CvSNMPGlobalSession()->get(p, userTarget("idea"), record, &o), text), -313);
    EXPECT_EQ(text, "(SNMPv3USM) Unsupported PrivProtocol!");
    EXPECT_EQ(o.calls, 0);
}

TEST_F(SnmpSession, WrongPasswordThenRightPasswordInOneProcess)
{
    const int level = SNMP_SECURITY_LEVEL_AUTH_PRIV;
    usmAddUserName("md5des", SNMP_AUTHPROTOCOL_HMACMD5, SNMP_PRIVPROTOCOL_DES, "wrongpassword", "despassword");
    Outcome bad = ask(&Snmp::get, onePdu(kSysDescr, level), userTarget("md5des"));
    std::string text;
    EXPECT_EQ(CvSNMPStatusToError(bad.reason, text), -308);
    EXPECT_EQ(text, "(SNMPv3USM) Authentication failure!");
    EXPECT_EQ(bad.pdu.get_type(), sNMP_PDU_REPORT);
    EXPECT_EQ(CvSNMPStatusToError(bad.pdu.get_error_status(), text), -308);

    usmAddUserName("md5des", SNMP_AUTHPROTOCOL_HMACMD5, SNMP_PRIVPROTOCOL_DES, "md5password", "despassword");
    Outcome good = ask(&Snmp::get, onePdu(kSysDescr, level), userTarget("md5des"));
    EXPECT_EQ(good.reason, SNMP_CLASS_ASYNC_RESPONSE);
    EXPECT_EQ(valueOf(good).substr(0, 5), "Linux");

    // And wrong again: the right key is not kept once the password changed.
    usmAddUserName("md5des", SNMP_AUTHPROTOCOL_HMACMD5, SNMP_PRIVPROTOCOL_DES, "wrongpassword", "despassword");
    EXPECT_EQ(ask(&Snmp::get, onePdu(kSysDescr, level), userTarget("md5des")).reason,
              SNMPv3_USM_AUTHENTICATION_FAILURE);
    usmAddUserName("md5des", SNMP_AUTHPROTOCOL_HMACMD5, SNMP_PRIVPROTOCOL_DES, "md5password", "despassword");
}

TEST_F(SnmpSession, UnknownUserAndWrongPrivacyPassword)
{
    usmAddUserName("nobody", SNMP_AUTHPROTOCOL_HMACMD5, SNMP_PRIVPROTOCOL_NONE, "md5password", "");
    Outcome o = ask(&Snmp::get, onePdu(kSysDescr, SNMP_SECURITY_LEVEL_AUTH_NOPRIV), userTarget("nobody"));
    std::string text;
    EXPECT_EQ(CvSNMPStatusToError(o.reason, text), -304);
    EXPECT_EQ(text, "(SNMPv3USM) Unknown SecurityName!");
    EXPECT_EQ(o.calls, 1);

    // A privacy level the agent's user does not have: the agent's report says so.
    usmAddUserName("shaonly", SNMP_AUTHPROTOCOL_HMACSHA, SNMP_PRIVPROTOCOL_DES, "shapassword", "privpassword");
    Outcome level = ask(&Snmp::get, onePdu(kSysDescr, SNMP_SECURITY_LEVEL_AUTH_PRIV), userTarget("shaonly"));
    EXPECT_EQ(CvSNMPStatusToError(level.reason, text), -303);
    EXPECT_EQ(text, "(SNMPv3USM) Unsupported SecurityLevel!");
    usmAddUserName("shaonly", SNMP_AUTHPROTOCOL_HMACSHA, SNMP_PRIVPROTOCOL_NONE, "shapassword", "");

    // With a wrong privacy password the agent cannot read the request and drops it: the request
    // ends once, as a time-out.
    usmAddUserName("shades", SNMP_AUTHPROTOCOL_HMACSHA, SNMP_PRIVPROTOCOL_DES, "shapassword", "wrongprivpass");
    UTarget quick = userTarget("shades");
    quick.set_timeout(30);
    quick.set_retry(0);
    Outcome d = ask(&Snmp::get, onePdu(kSysDescr, SNMP_SECURITY_LEVEL_AUTH_PRIV), quick);
    EXPECT_EQ(CvSNMPStatusToError(d.reason, text), -405);
    usmAddUserName("shades", SNMP_AUTHPROTOCOL_HMACSHA, SNMP_PRIVPROTOCOL_DES, "shapassword", "shaprivpass");
    runUntil([] { return false; }, 100);
    EXPECT_EQ(o.calls + d.calls, 2);
}

TEST_F(SnmpSession, AgentStartedAgainWithAnotherEngineId)
{
    auto agentWith = [](const char* engineId) {
        orvtest::SnmpdConfig cfg;
        cfg.listen = "udp:127.0.0.4:161";
        cfg.engineId = engineId;
        cfg.users = {{"md5des", "MD5", "md5password", "DES", "despassword"}};
        return std::make_unique<orvtest::Snmpd>(cfg);
    };
    // A request that should be answered gets time to spare on a loaded machine; the one that
    // must time out waits half a second.
    auto get = [](int timeout = kAnsweredTimeout) {
        UTarget t = userTarget("md5des", "127.0.0.4");
        t.set_timeout(timeout);
        return ask(&Snmp::get, onePdu(kSysDescr, SNMP_SECURITY_LEVEL_AUTH_PRIV), t).reason;
    };
    auto agent = agentWith("8000000001aaaaaa");
    EXPECT_EQ(get(), SNMP_CLASS_ASYNC_RESPONSE);
    agent.reset();
    agent = agentWith("8000000001bbbbbb");
    // The new engine's answer to a message for the old one cannot be read: that request times
    // out, and the next one finds the new engine.
    EXPECT_EQ(get(50), SNMP_CLASS_TIMEOUT);
    EXPECT_EQ(get(), SNMP_CLASS_ASYNC_RESPONSE);
}

TEST_F(SnmpSession, GetBulkWalksATable)
{
    auto expected = oracleWalk(kSysOrTable);
    ASSERT_GE(expected.size(), 6u);
    int status = 0;
    Snmp snmp(status);
    ASSERT_EQ(status, 0);

    auto v2 = bulkWalk(snmp, communityTarget(version2c), kSysOrTable);
    EXPECT_EQ(v2.second, 0);
    EXPECT_EQ(v2.first, expected);

    auto v3 = bulkWalk(snmp, userTarget("shades"), kSysOrTable, SNMP_SECURITY_LEVEL_AUTH_PRIV);
    EXPECT_EQ(v3.second, 0);
    EXPECT_EQ(v3.first, expected);

    // SNMPv1 has no get-bulk: the same walk goes by GetNext, one row per request.
    auto v1 = bulkWalk(snmp, communityTarget(version1), kSysOrTable);
    EXPECT_EQ(v1.second, 0);
    EXPECT_EQ(v1.first, expected);

    // A v1 walk past the end of the agent's MIB ends with noSuchName.
    Pdu last = onePdu("1.3.6.1.6.3.99");
    EXPECT_EQ(snmp.get_bulk(last, communityTarget(version1), 0, 10), SNMP_ERROR_NO_SUCH_NAME);
    // An SNMPv2c walk there ends with endOfMibView.
    Pdu end = onePdu("1.3.6.1.6.3.99");
    ASSERT_EQ(snmp.get_bulk(end, communityTarget(version2c), 0, 10), 0);
    EXPECT_EQ(end.vb(0).get_syntax(), sNMP_SYNTAX_ENDOFMIBVIEW);

    // The synchronous call hands a Report back as it came.
    usmAddUserName("shades", SNMP_AUTHPROTOCOL_HMACSHA, SNMP_PRIVPROTOCOL_DES, "wrongpassword", "shaprivpass");
    Pdu rep = onePdu(kSysOrTable, SNMP_SECURITY_LEVEL_AUTH_PRIV);
    EXPECT_EQ(snmp.get_bulk(rep, userTarget("shades"), 0, 10), 0);
    EXPECT_EQ(rep.get_type(), sNMP_PDU_REPORT);
    ASSERT_EQ(rep.get_vb_count(), 1);
    EXPECT_EQ(rep.vb(0).get_printable_oid(), "1.3.6.1.6.3.15.1.1.5.0"); // usmStatsWrongDigests
    usmAddUserName("shades", SNMP_AUTHPROTOCOL_HMACSHA, SNMP_PRIVPROTOCOL_DES, "shapassword", "shaprivpass");
}

// The sockets this process has open ("socket:[inode]").
std::set<std::string> openSockets()
{
    std::set<std::string> sockets;
    for (const auto& e : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code ec;
        const std::string target = std::filesystem::read_symlink(e.path(), ec).string();
        if (!ec && target.rfind("socket:", 0) == 0)
            sockets.insert(target);
    }
    return sockets;
}

TEST_F(SnmpSession, AnsweredCommunitySessionServesOnlyTheSameAgentAndCommunity)
{
    const auto expected = oracleWalk(kSysOrTable);
    int status = 0;
    Snmp snmp(status);
    ASSERT_EQ(status, 0);
    Pdu first = onePdu(kSysDescr);
    ASSERT_EQ(snmp.get_bulk(first, communityTarget(version2c), 0, 1), 0);
    // The answered request's session stays open for the next one; a walk of many requests
    // opens no socket beside it.
    const std::set<std::string> kept = openSockets();
    auto walked = bulkWalk(snmp, communityTarget(version2c), kSysOrTable);
    EXPECT_EQ(walked.second, 0);
    EXPECT_EQ(walked.first, expected);
    EXPECT_EQ(openSockets(), kept);
    // Another community never rides on the kept session: the agent ignores it, and the request
    // times out (after a second: the agent never answers it).
    Pdu wrong = onePdu(kSysDescr);
    CTarget notOurs = communityTarget(version2c, "notours");
    notOurs.set_timeout(50);
    EXPECT_EQ(snmp.get_bulk(wrong, notOurs, 0, 1), SNMP_CLASS_TIMEOUT);
    EXPECT_EQ(openSockets(), kept);
    Pdu right = onePdu(kSysDescr);
    ASSERT_EQ(snmp.get_bulk(right, communityTarget(version2c), 0, 1), 0);
    ASSERT_EQ(right.get_vb_count(), 1);
    EXPECT_EQ(right.vb(0).get_printable_oid(), "1.3.6.1.2.1.1.2.0");
    // A request under way uses the kept socket, not one of its own; asynchronous requests too.
    Outcome o;
    Pdu async = onePdu(kSysDescr);
    ASSERT_EQ(snmp.get(async, communityTarget(version2c), record, &o), 0);
    EXPECT_EQ(openSockets(), kept);
    ASSERT_TRUE(runUntil([&] { return o.calls > 0; }));
    EXPECT_EQ(o.reason, SNMP_CLASS_ASYNC_RESPONSE);
    EXPECT_EQ(openSockets(), kept);
}

// A socket that receives requests and never answers.
class SilentAgent {
public:
    explicit SilentAgent(const char* ip)
    {
        fd_ = socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(161);
        inet_pton(AF_INET, ip, &a.sin_addr);
        bound_ = fd_ >= 0 && bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    }
    ~SilentAgent() { close(fd_); }
    bool bound() const { return bound_; }

private:
    int fd_ = -1;
    bool bound_ = false;
};

// Counts the ticks of the layer's timer: the one timer the application object owns here.
struct LayerTimerCount : QObject {
    int count = 0;
    LayerTimerCount() { QCoreApplication::instance()->installEventFilter(this); }
    ~LayerTimerCount() override { QCoreApplication::instance()->removeEventFilter(this); }
    bool eventFilter(QObject* receiver, QEvent* e) override
    {
        if (e->type() == QEvent::Timer && qobject_cast<QTimer*>(receiver) &&
            receiver->parent() == QCoreApplication::instance())
            ++count;
        return false;
    }
};

TEST_F(SnmpSession, SilentAgentTimesOutWhileTimersKeepRunning)
{
    SilentAgent silent("127.0.0.2");
    ASSERT_TRUE(silent.bound());
    struct Case {
        const char* name;
        std::function<std::unique_ptr<SnmpTarget>()> target;
    } cases[] = {
        {"v2c",
         [] {
             auto t = std::make_unique<CTarget>(communityTarget(version2c));
             t->set_address(agentAddress("127.0.0.2"));
             return std::unique_ptr<SnmpTarget>(std::move(t));
         }},
        // SNMPv3 first has to discover the engine: that wait must not stop the program either.
        {"v3",
         [] { return std::unique_ptr<SnmpTarget>(std::make_unique<UTarget>(userTarget("md5des", "127.0.0.2"))); }},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto target = c.target();
        target->set_timeout(50); // 0.5 s, one retry: about 1 s in all
        target->set_retry(1);
        // The 20 ms timer keeps firing while the request waits: between one firing and the next
        // (and from the send to the first, from the last to the callback) the thread waits of its
        // own accord no longer than the timer's interval and its slack. A wait for the agent
        // outside the event loop waits a try (0.5 s) there. Measured as the time the thread
        // waited, which a busy machine does not stretch: it stretches the time the thread waits
        // for a processor, and Qt fires a timer that fell behind once, not once per interval.
        orvtest::ThreadClock sinceTick;
        std::chrono::milliseconds longestWait{0};
        QTimer ticker;
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            longestWait = std::max(longestWait, sinceTick.waited());
            sinceTick.restart();
        });
        ticker.start(20);
        LayerTimerCount layerTicks;
        Outcome& o = outcomes().emplace_back();
        Pdu p = onePdu(kSysDescr, SNMP_SECURITY_LEVEL_AUTH_PRIV);
        QElapsedTimer clock;
        clock.start();
        // What the thread waited of its own accord, which a busy machine does not stretch.
        const orvtest::ThreadClock own;
        sinceTick.restart();
        ASSERT_EQ(CvSNMPGlobalSession()->get(p, *target, record, &o), 0);
        EXPECT_LT(own.waited().count(), 250); // the send itself does not wait (a try is 0.5 s)
        ASSERT_TRUE(runUntil([&] { return o.calls > 0; }, 60000));
        longestWait = std::max(longestWait, sinceTick.waited());
        qint64 elapsed = clock.elapsed();
        const qint64 waited = own.waited().count();
        EXPECT_EQ(o.reason, SNMP_CLASS_TIMEOUT);
        std::string text;
        EXPECT_EQ(CvSNMPStatusToError(o.reason, text), -405);
        EXPECT_GE(elapsed, 900);
        // Its two tries and a timer's slack, not a wait more.
        EXPECT_LE(waited, 1500);
        EXPECT_LT(longestWait.count(), 250) << "the 20 ms timer did not fire while the request waited";
        // The layer itself wakes for the retry and the time-out (and the probe's), not every 20 ms.
        EXPECT_LE(layerTicks.count, 8);
        runUntil([] { return false; }, 100);
        EXPECT_EQ(o.calls, 1);
    }
}

TEST_F(SnmpSession, BadTargetsAreRefusedWithoutCallback)
{
    Outcome o;
    Pdu p = onePdu(kSysDescr);
    CTarget noAddress;
    EXPECT_EQ(CvSNMPGlobalSession()->get(p, noAddress, record, &o), SNMP_CLASS_INVALID_ADDRESS);
    CTarget v3community = communityTarget(version3);
    EXPECT_EQ(CvSNMPGlobalSession()->get(p, v3community, record, &o), SNMP_CLASS_INVALID_TARGET);
    Pdu empty;
    EXPECT_EQ(CvSNMPGlobalSession()->get(empty, communityTarget(version2c), record, &o), SNMP_CLASS_INVALID_PDU);
    Pdu badOid = onePdu("1.x.3");
    EXPECT_EQ(CvSNMPGlobalSession()->get(badOid, communityTarget(version2c), record, &o), SNMP_CLASS_INVALID_OID);
    EXPECT_EQ(CvSNMPGlobalSession()->get(p, userTarget("never added"), record, &o), SNMPv3_USM_UNKNOWN_SECURITY_NAME);
    UTarget model1 = userTarget("md5des");
    model1.set_security_model(SNMP_SECURITY_MODEL_V1);
    EXPECT_EQ(CvSNMPGlobalSession()->get(p, model1, record, &o), SNMPv3_MP_UNSUPPORTED_SECURITY_MODEL);
    EXPECT_EQ(CvSNMPGlobalSession()->get(p, communityTarget(version2c), nullptr, nullptr), SNMP_CLASS_INVALID_CALLBACK);
    runUntil([] { return false; }, 50);
    EXPECT_EQ(o.calls, 0);
}

TEST_F(SnmpSession, OutstandingRequestsEndWhenTheirSessionGoes)
{
    SilentAgent silent("127.0.0.3");
    ASSERT_TRUE(silent.bound());
    Outcome o;
    {
        int status = 0;
        Snmp snmp(status);
        CTarget t = communityTarget(version2c);
        t.set_address(agentAddress("127.0.0.3"));
        Pdu p = onePdu(kSysDescr);
        ASSERT_EQ(snmp.get(p, t, record, &o), 0);
        EXPECT_EQ(snmp.pendingCount(), 1);
    }
    EXPECT_EQ(o.calls, 1);
    EXPECT_EQ(o.reason, SNMP_CLASS_SESSION_DESTROYED);
    runUntil([] { return false; }, 50);
    EXPECT_EQ(o.calls, 1);
}

TEST_F(SnmpSession, StartsCountEngineBootsAndSetDefaults)
{
    orvtest::TempDir dir;
    std::string file = CvSNMPBootFilePath(dir.path());
    CvSNMPDefaults defaults;
    for (unsigned start = 1; start <= 2; ++start) {
        defaults = CvSNMPInitialize(dir.path());
        unsigned boots = 0;
        EXPECT_EQ(getBootCounter(file, kCvSNMPEngineId, boots), SNMPv3_OK);
        EXPECT_EQ(boots, start);
        EXPECT_EQ(CvSNMPGlobalSession()->engineBoots(), start);
        EXPECT_EQ(CvSNMPGlobalSession()->engineId().bytes(), "CvSNMP_PP_Application");
    }
    std::ifstream in(file);
    std::string content((std::istreambuf_iterator<char>(in)), {});
    EXPECT_NE(content.find("4376534E4D505F50505F4170706C69636174696F6E 2\n"), std::string::npos);

    // The empty directory means the per-user state folder, where the file stays between runs.
    EXPECT_TRUE(std::ifstream(CvSNMPBootFilePath(AgentEnvironment::stateDir->path())).good());

    EXPECT_EQ(defaults.device.address, "127.0.0.1");
    EXPECT_EQ(defaults.device.port, 161);
    EXPECT_EQ(defaults.security.readCommunity, "kestro");
    EXPECT_EQ(defaults.security.writeCommunity, "tamsone");
    EXPECT_EQ(defaults.security.securityLevel, 1);
    EXPECT_EQ(defaults.security.authProtocol, 1);

    // An entry without a count cannot be read: -507, and the defaults are left alone.
    dir.write("CvSNMP_PP_BootCounter", "4376534E4D505F50505F4170706C69636174696F6E\n");
    defaults.device.address = "changed";
    try {
        defaults = CvSNMPInitialize(dir.path());
        FAIL();
    } catch (const CvSNMPException& e) {
        EXPECT_EQ(e.helpContext(), -507);
        EXPECT_STREQ(e.what(), "(CvSNMP++) Error when loading SNMP engine boots counter!");
    }
    EXPECT_EQ(defaults.device.address, "changed");
    try {
        CvSNMPInitialize(dir.file("no/such/folder"));
        FAIL();
    } catch (const CvSNMPException& e) {
        EXPECT_EQ(e.helpContext(), -508);
    }
}

} // namespace
