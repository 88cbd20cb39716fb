// The default SNMP settings the main window loads at start-up reach a real agent (Net-SNMP's
// snmpd, in the test's private network namespace) for every stored version and user.
#include <mib/appwindows/core/CompilerSettings.h>
#include <mib/appwindows/testing/Installation.h>
#include <mib/snmptools/snmpreq/CvSNMPSession.h>
#include <mib/workbench/ui/MainForm.h>
#include <plat/Paths.h>
#include <plat/snmppp/Snmp.h>
#include <plat/snmppp/SnmpStatus.h>
#include <plat/testing/GuiTest.h>

#include <QElapsedTimer>
#include <QThread>

#include <gtest/gtest.h>

using namespace snmppp;

using namespace kelvrin;
using namespace cvsnmp;

namespace {

const char* kSysUpTime = "1.3.6.1.2.1.1.3.0";

struct Reply {
    int calls = 0;
    int reason = 0;
    Pdu pdu;
};

void Record(int reason, Snmp*, Pdu& pdu, SnmpTarget&, void* data)
{
    auto* r = static_cast<Reply*>(data);
    ++r->calls;
    r->reason = reason;
    r->pdu = pdu;
}

// A Get of sysUpTime.0 made only from the settings the main window loaded; "" when it was
// answered, otherwise the layer's text of what went wrong.
std::string GetWithDefaults(const CvSNMPDefaults& d)
{
    UdpAddress address(d.device.address.c_str());
    address.set_port(d.device.port);
    const CvSNMPSecurity& s = d.security;
    Pdu pdu;
    pdu += Vb(Oid(kSysUpTime));
    std::unique_ptr<SnmpTarget> target;
    if (s.version == 3) {
        usmAddUserName(s.securityName.c_str(), s.authProtocol, s.privProtocol, s.authPassword.c_str(),
                       s.privPassword.c_str());
        auto u = std::make_unique<UTarget>(address);
        u->set_security_name(s.securityName.c_str());
        u->set_security_model(s.securityModel);
        pdu.set_security_level(s.securityLevel);
        target = std::move(u);
    } else {
        auto c = std::make_unique<CTarget>(address);
        c->set_version(s.version == 0 ? version1 : version2c);
        c->set_readcommunity(s.readCommunity.c_str());
        target = std::move(c);
    }
    // Time is not what this test is about: the request waits long for its answer.
    target->set_retry(1);
    target->set_timeout(3000);
    Reply reply;
    if (int st = CvSNMPGlobalSession()->get(pdu, *target, Record, &reply); st != 0) {
        std::string text;
        CvSNMPStatusToError(st, text);
        return text;
    }
    QElapsedTimer t;
    t.start();
    while (reply.calls == 0 && t.elapsed() < 180000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(2);
    }
    if (reply.calls == 0)
        return "no callback";
    if (reply.reason == SNMP_CLASS_ASYNC_RESPONSE && reply.pdu.get_type() != sNMP_PDU_REPORT &&
        reply.pdu.get_vb_count() == 1 && reply.pdu.vb(0).get_syntax() == sNMP_SYNTAX_TIMETICKS)
        return {};
    std::string text;
    CvSNMPStatusToError(reply.pdu.get_type() == sNMP_PDU_REPORT ? reply.pdu.get_error_status() : reply.reason, text);
    return text;
}

struct Case {
    const char* version;
    const char* user;
    const char* authProtocol; // "1" HMAC-MD5, "2" HMAC-SHA
    const char* authPassword;
    const char* privPassword;
    std::string expected;
};

TEST(SnmpDefaults, StoredVersionsAndUsersReachTheAgent)
{
    plat::testing::ensureApplication();
    appwindows::testing::Installation inst;
    orvtest::SnmpdConfig cfg;
    cfg.users = {{"md5des", "MD5", "md5password", "DES", "despassword"},
                 {"shades", "SHA", "shapassword", "DES", "shaprivpass"}};
    orvtest::Snmpd agent(cfg);

    appwindows::WriteKeyValue(appwindows::kWriteCommunityKey, "0", "private");
    const Case cases[] = {
        {"0", "", "", "", "", ""},
        {"1", "", "", "", "", ""},
        {"3", "md5des", "1", "md5password", "despassword", ""},
        {"2", "shades", "2", "shapassword", "shaprivpass", ""},
        {"3", "md5des", "1", "wrongpassword", "despassword", "(SNMPv3USM) Authentication failure!"},
    };
    int start = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("version ") + c.version + " user " + c.user + " " + c.authPassword);
        appwindows::testing::StoreSnmpSettings(
            {c.version, "public", c.user, c.authProtocol, c.authPassword, c.privPassword});
        // Every start counts the engine's boots on from the per-user state folder.
        TMainForm w;
        ++start;
        EXPECT_EQ(CvSNMPGlobalSession()->engineBoots(), static_cast<unsigned>(start));
        EXPECT_EQ(GetWithDefaults(w.snmpDefaults()), c.expected);
    }
    unsigned boots = 0;
    ASSERT_EQ(getBootCounter(CvSNMPBootFilePath(plat::userDir()), kCvSNMPEngineId, boots), 0);
    EXPECT_EQ(boots, static_cast<unsigned>(start));
}

} // namespace
