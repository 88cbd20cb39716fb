// The peers the other tests rely on start, answer and stop.
#include "TestSupport.h"

#include <gtest/gtest.h>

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
    auto r = snmpTool("snmpget", {"-v1", "-c", "public", "-t", "2", "-r", "0", net.address(3), "1.3.6.1.2.1.1.5.0"});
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
