// The peers the other tests rely on start, answer and stop.
#include "TestSupport.h"

#include <plat/XConnection.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

using namespace orvtest;

TEST(TestSupport, SnmpdAnswersAndStops)
{
    SnmpdConfig cfg;
    cfg.extraLines = {"sysContact tester@example.org"};
    Snmpd agent(cfg);
    auto r = snmpTool("snmpget", {"-v1", "-c", "public", "127.0.0.1", "1.3.6.1.2.1.1.4.0"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("tester@example.org"), std::string::npos) << r.out;
    agent.stop();
    EXPECT_FALSE(udpPortBound(161));
}

TEST(TestSupport, RunKeepsArgumentsWhole)
{
    auto r = run({"printf", "%s|", "a b", "/I10.0.0.1"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, "a b|/I10.0.0.1|");
}

TEST(TestSupport, HostsOnABridgeAnswerBroadcasts)
{
    TestNetwork net;
    std::string h2 = net.addHost(2), h3 = net.addHost(3);
    SnmpdConfig cfg;
    cfg.listen = "udp:0.0.0.0:161";
    Snmpd a2(cfg, h2), a3(cfg, h3);
    // Answered however busy the machine: only an agent the bridge does not reach stays silent that long.
    auto r = snmpTool("snmpget", {"-v1", "-c", "public", "-t", "60", "-r", "0", net.address(3), "1.3.6.1.2.1.1.5.0"},
                      std::chrono::seconds(90));
    EXPECT_EQ(r.exitCode, 0) << r.err;
}

TEST(TestSupport, SnmpSimServesItsDataFile)
{
    TempDir data;
    data.write("recorded.snmprec", "1.3.6.1.2.1.1.5.0|4|simulated-host\n");
    SnmpSim sim(data.path(), "127.0.0.1:161");
    auto r = snmpTool("snmpget", {"-v2c", "-c", "recorded", "127.0.0.1", "1.3.6.1.2.1.1.5.0"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("simulated-host"), std::string::npos) << r.out;
}

// Each X server numbers the atoms it is asked for in the order it is asked: the atoms asked over one
// connection are not the answers of another server.
TEST(TestSupport, AtomsAreEachServersOwn)
{
    if (!XServer::available())
        GTEST_SKIP() << "Xvfb is not installed";
    TempDir logs;
    XServer first(logs.file("first.log")), second(logs.file("second.log"));
    ASSERT_TRUE(first.ok()) << first.problem();
    ASSERT_TRUE(second.ok()) << second.problem();
    const plat::xserver::Connection a(first.display()), b(second.display());
    ASSERT_TRUE(a.ok() && b.ok());
    // The server's own answer, asked past any memory of earlier answers.
    auto asked = [](xcb_connection_t* c, const char* name) {
        xcb_intern_atom_reply_t* r =
            xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr);
        const xcb_atom_t atom = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(r);
        return atom;
    };
    // Asked in one order of the first server and in the other of the second.
    const xcb_atom_t one = plat::xserver::atom(a.get(), "ORV_TEST_ONE");
    const xcb_atom_t two = plat::xserver::atom(a.get(), "ORV_TEST_TWO");
    const xcb_atom_t secondTwo = asked(b.get(), "ORV_TEST_TWO");
    const xcb_atom_t secondOne = asked(b.get(), "ORV_TEST_ONE");
    EXPECT_EQ(plat::xserver::atom(b.get(), "ORV_TEST_TWO"), secondTwo);
    EXPECT_EQ(plat::xserver::atom(b.get(), "ORV_TEST_ONE"), secondOne);
    EXPECT_EQ(plat::xserver::atom(a.get(), "ORV_TEST_ONE"), one);
    EXPECT_EQ(plat::xserver::atom(a.get(), "ORV_TEST_TWO"), two);
}
