// The simulated switch, checked with Net-SNMP's tools and against snmpsimd serving the same data:
// every model walks alike, Sets are kept in order, rows come and go, and the rules and faults act
// as configured.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "TestSupport.h"

namespace {

using namespace std::chrono_literals;

const std::string kAgent = "127.0.0.1";
const std::string k7421 = "1.3.6.1.4.1.32473.11.24";

orvtest::RunResult get(const std::string& oid, const std::string& community = "public")
{
    return orvtest::snmpTool("snmpget", {"-v1", "-c", community, "-t", "1", "-r", "0", kAgent, oid});
}

orvtest::RunResult set(const std::vector<std::string>& varbinds, const std::string& community = "private")
{
    std::vector<std::string> args = {"-v1", "-c", community, "-t", "1", "-r", "0", kAgent};
    args.insert(args.end(), varbinds.begin(), varbinds.end());
    return orvtest::snmpTool("snmpset", args);
}

std::string walk(const std::string& host, const std::string& community)
{
    return orvtest::snmpTool("snmpwalk", {"-v2c", "-c", community, "-Oe", host, "1.3.6"}, 30s).out;
}

TEST(SimSwitch, EveryModelWalksLikeSnmpsimdOnTheSameFile)
{
    orvtest::SnmpSim reference(orvtest::sourceDir() + "/tests/support/simswitch/data", "127.0.0.2:161");
    for (const std::string model : {"vsm7421g", "vsm7421g-base", "vsm9000", "brantel"}) {
        SCOPED_TRACE(model);
        orvtest::SimSwitchOptions options;
        options.readCommunity = model;
        orvtest::SimSwitch agent(model, options);
        const std::string ours = walk(kAgent, model);
        const std::string theirs = walk("127.0.0.2", model);
        EXPECT_GT(ours.size(), 200u);
        EXPECT_EQ(theirs, ours);
    }
}

TEST(SimSwitch, SetsAreLoggedInOrderKeptAndCheckedByRules)
{
    orvtest::SimSwitch agent("vsm7421g");
    const std::string rising = k7421 + ".3.2.1.12.1.3", falling = k7421 + ".3.2.1.13.1.3";
    auto ok = set({falling, "i", "20", rising, "i", "80"});
    ASSERT_EQ(0, ok.exitCode) << ok.err;
    EXPECT_NE(std::string::npos, get(rising).out.find("INTEGER: 80"));
    std::string logged;
    for (const std::string& line : agent.log())
        if (line.find("\"type\":\"set\",\"community\":\"private\"") != std::string::npos)
            logged = line;
    ASSERT_FALSE(logged.empty());
    EXPECT_NE(std::string::npos, logged.find("\"value\":\"80\""));
    EXPECT_LT(logged.find(falling), logged.find(rising));

    // A rising threshold not above the falling one is refused and nothing changes.
    auto refused = set({rising, "i", "20"});
    EXPECT_NE(std::string::npos, refused.err.find("badValue")) << refused.err;
    EXPECT_NE(std::string::npos, get(rising).out.find("INTEGER: 80"));
    // Wrong type, a hex string of another length, an object that cannot be created.
    EXPECT_NE(std::string::npos, set({rising, "s", "x"}).err.find("badValue"));
    EXPECT_NE(std::string::npos, set({k7421 + ".1.1.7.0", "x", "8281FF"}).err.find("badValue"));
    EXPECT_NE(std::string::npos, set({"1.3.6.1.4.1.32473.99.0", "i", "1"}).err.find("noSuchName"));
    // The read community cannot write: the request is dropped.
    EXPECT_NE(std::string::npos, set({rising, "i", "90"}, "public").err.find("Timeout"));
    EXPECT_NE(std::string::npos, get(rising, "nobody").err.find("Timeout"));
}

TEST(SimSwitch, NewIndexAddsARowAndTheInvalidStateRemovesIt)
{
    orvtest::SimSwitch agent("vsm9000");
    const std::string trunk = "1.3.6.1.4.1.32473.11.28.2.6.1.1";
    ASSERT_EQ(0, set({trunk + ".4.2", "s", "trunk2", trunk + ".6.2", "i", "3"}).exitCode);
    EXPECT_NE(std::string::npos, get(trunk + ".4.2").out.find("trunk2"));
    ASSERT_EQ(0, set({trunk + ".6.2", "i", "4"}).exitCode);   // "clear"
    EXPECT_NE(std::string::npos, get(trunk + ".4.2").err.find("noSuchName"));
    EXPECT_NE(std::string::npos, get(trunk + ".4.1").out.find("trunk1"));
    // The stacked top panel's instance under the chassis LED object does not exist.
    EXPECT_NE(std::string::npos, get("1.3.6.1.4.1.32473.11.28.1.1.4.0.1.2").err.find("noSuchName"));
}

TEST(SimSwitch, RestartGoesSilentAndReturnsInTheRestartMode)
{
    orvtest::SimSwitchOptions options;
    options.restartSeconds = 2;
    orvtest::SimSwitch agent("vsm7421g", options);
    ASSERT_EQ(0, set({k7421 + ".5.1.1.0", "i", "4"}).exitCode);   // answered before the restart
    EXPECT_NE(std::string::npos, get(k7421 + ".5.1.2.0").err.find("Timeout"));
    ASSERT_TRUE(orvtest::waitFor([&] { return get(k7421 + ".5.1.2.0").exitCode == 0; }, 5s));
    EXPECT_NE(std::string::npos, get(k7421 + ".5.1.2.0").out.find("INTEGER: 4"));
    // The system reset with cold-start restarts as well.
    ASSERT_EQ(0, set({"1.3.6.1.4.1.32473.11.1.2.6.0", "i", "2"}).exitCode);
    EXPECT_NE(std::string::npos, get("1.3.6.1.2.1.1.1.0").err.find("Timeout"));
}

TEST(SimSwitch, FaultsAndCountersFollowTheControlSocket)
{
    orvtest::SimSwitch agent("vsm7421g");
    const std::string mode = k7421 + ".5.1.2.0";
    EXPECT_EQ("ok", agent.control("error " + k7421 + ".5 5"));
    EXPECT_NE(std::string::npos, get(mode).err.find("genErr"));
    EXPECT_EQ("ok", agent.control("error off"));
    EXPECT_EQ("ok", agent.control("silent on"));
    EXPECT_NE(std::string::npos, get(mode).err.find("Timeout"));
    EXPECT_EQ("ok", agent.control("silent off"));
    EXPECT_EQ(0, get(mode).exitCode);
    EXPECT_EQ("ok", agent.control("reboot 1"));
    EXPECT_NE(std::string::npos, get(mode).err.find("Timeout"));
    EXPECT_TRUE(orvtest::waitFor([&] { return get(mode).exitCode == 0; }, 4s));
    EXPECT_EQ("ok", agent.control("delay 300"));
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(0, get(mode).exitCode);
    EXPECT_GE(std::chrono::steady_clock::now() - start, 300ms);
    EXPECT_EQ("ok", agent.control("delay 0"));

    // A counter near the top wraps as it grows.
    const std::string counter = "1.3.6.1.4.1.32473.11.24.9.1.0";
    EXPECT_EQ("ok", agent.control("set " + counter + " 65 4294967000"));
    EXPECT_EQ("ok", agent.control("counter " + counter + " 10000"));
    std::this_thread::sleep_for(200ms);
    const auto wrapped = get(counter).out;
    const auto pos = wrapped.find("Counter32: ");
    ASSERT_NE(std::string::npos, pos) << wrapped;
    EXPECT_LT(std::stoull(wrapped.substr(pos + 11)), 4294967000ull);

    EXPECT_EQ(0u, agent.control("bogus command").rfind("error: ", 0));
    EXPECT_EQ(0u, agent.control("set 1.3.6 99 x").rfind("error: ", 0));
}

TEST(SimSwitch, UnreadableDataLineStopsTheStart)
{
    orvtest::TempDir dir;
    dir.write("bad.snmprec", "1.3.6.1.2.1.1.1.0|4|ok\n1.3.6.1.2.1.1.2.0|6|not-an-oid\n");
    auto r = orvtest::run({orvtest::binaryDir() + "/bin/simswitch", "--data", dir.file("bad.snmprec")}, 10s);
    EXPECT_EQ(1, r.exitCode);
    EXPECT_NE(std::string::npos, r.err.find(dir.file("bad.snmprec") + ":2:")) << r.err;
}

}  // namespace
