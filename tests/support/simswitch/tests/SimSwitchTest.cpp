// The simulated switch, checked with Net-SNMP's tools and against snmpsimd serving the same data:
// every model walks alike, Sets are kept in order, rows come and go, and the rules and faults act
// as configured.
#include <tests/support/TestSupport.h>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

using namespace std::chrono_literals;

const std::string kAgent = "127.0.0.1";
const std::string k7421 = "1.3.6.1.4.1.32473.11.24";

// The time-out of a request (seconds, no retry): one the agent answers waits long, for a busy
// machine may keep the agent from a processor; one it must leave unanswered (a community it does
// not know, an agent gone silent) a second, which is no answer however busy the machine.
const std::string kAnswered = "60", kUnanswered = "1";

orvtest::RunResult get(const std::string& oid, const std::string& community = "public",
                       const std::string& agent = kAgent, const std::string& timeout = kAnswered)
{
    return orvtest::snmpTool("snmpget", {"-v1", "-c", community, "-t", timeout, "-r", "0", agent, oid}, 120s);
}

orvtest::RunResult set(const std::vector<std::string>& varbinds, const std::string& community = "private",
                       const std::string& agent = kAgent, const std::string& timeout = kAnswered)
{
    std::vector<std::string> args = {"-v1", "-c", community, "-t", timeout, "-r", "0", agent};
    args.insert(args.end(), varbinds.begin(), varbinds.end());
    return orvtest::snmpTool("snmpset", args, 120s);
}

std::string walk(const std::string& host, const std::string& community)
{
    return orvtest::snmpTool("snmpwalk", {"-v2c", "-c", community, "-t", kAnswered, "-Oe", host, "1.3.6"}, 300s).out;
}

TEST(SimSwitch, EveryModelWalksLikeSnmpsimdOnTheSameFile)
{
    orvtest::SnmpSim reference(orvtest::sourceDir() + "/tests/support/simswitch/data", "127.0.0.2:161");
    for (const std::string model :
         {"vsm7421g", "vsm7421g-base", "vsm9000", "brantel", "vsm7422", "vsm7422-100fx", "simap"}) {
        SCOPED_TRACE(model);
        orvtest::SimSwitchOptions options;
        options.readCommunity = model;
        // The access point answers at its own address only and its community is its own object.
        const bool ap = model == "simap";
        if (ap)
            options.listen = "udp:127.0.0.2:1161";
        orvtest::SimSwitch agent(model, options);
        const std::string ours = ap ? walk("127.0.0.2:1161", "public") : walk(kAgent, model);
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
    EXPECT_NE(std::string::npos, set({rising, "i", "90"}, "public", kAgent, kUnanswered).err.find("Timeout"));
    EXPECT_NE(std::string::npos, get(rising, "nobody", kAgent, kUnanswered).err.find("Timeout"));
}

TEST(SimSwitch, NewIndexAddsARowAndTheInvalidStateRemovesIt)
{
    orvtest::SimSwitch agent("vsm9000");
    const std::string trunk = "1.3.6.1.4.1.32473.11.28.2.6.1.1";
    ASSERT_EQ(0, set({trunk + ".4.2", "s", "trunk2", trunk + ".6.2", "i", "3"}).exitCode);
    EXPECT_NE(std::string::npos, get(trunk + ".4.2").out.find("trunk2"));
    ASSERT_EQ(0, set({trunk + ".6.2", "i", "4"}).exitCode); // "clear"
    EXPECT_NE(std::string::npos, get(trunk + ".4.2").err.find("noSuchName"));
    EXPECT_NE(std::string::npos, get(trunk + ".4.1").out.find("trunk1"));
    // The stacked top panel's instance under the chassis LED object does not exist.
    EXPECT_NE(std::string::npos, get("1.3.6.1.4.1.32473.11.28.1.1.4.0.1.2").err.find("noSuchName"));
}

TEST(SimSwitch, ANewRowGetsItsIndexColumnsFromItsInstance)
{
    orvtest::SimSwitch agent("vsm7421g");
    // A static forwarding entry for VLAN 5 and MAC 00AABBCCDD01: VLAN ID and MAC address columns.
    const std::string fw = k7421 + ".4.1.1.";
    const std::string i = "5.0.170.187.204.221.1";
    ASSERT_EQ(0, set({fw + "3." + i, "x", "20000000", fw + "5." + i, "i", "3"}).exitCode);
    EXPECT_NE(std::string::npos, get(fw + "1." + i).out.find("INTEGER: 5"));
    EXPECT_NE(std::string::npos, get(fw + "2." + i).out.find("00 AA BB CC DD 01"));
    // A trap receiver: its address column.
    const std::string receiver = "1.3.6.1.4.1.32473.11.1.3.9.1.";
    ASSERT_EQ(0, set({receiver + "3.192.0.2.99", "i", "3"}).exitCode);
    EXPECT_NE(std::string::npos, get(receiver + "1.192.0.2.99").out.find("IpAddress: 192.0.2.99"));
    // Rows that exist keep their index values.
    ASSERT_EQ(0, set({receiver + "2.192.0.2.50", "s", "other"}).exitCode);
    EXPECT_NE(std::string::npos, get(receiver + "1.192.0.2.50").out.find("192.0.2.50"));
}

// A column hidden by the control socket is served as a not-accessible index column is: never
// answered, passed over by a walk, not writable, and so for rows created while it is hidden. The
// refusal is logged after its request. A reset puts the data file's device back.
TEST(SimSwitch, AHiddenColumnIsNeitherAnsweredNorWritable)
{
    orvtest::SimSwitch agent("vsm7421g");
    ASSERT_EQ("ok", agent.control("answers on"));
    const std::string fw = k7421 + ".4.1.1.";
    const std::string row = "5.0.170.187.204.221.238", added = "5.0.170.187.204.221.1";
    ASSERT_NE(std::string::npos, get(fw + "1." + row).out.find("INTEGER: 5"));
    ASSERT_EQ("ok", agent.control("hide " + fw + "1"));
    EXPECT_NE(std::string::npos, get(fw + "1." + row).err.find("noSuchName"));
    const std::string columns =
        orvtest::snmpTool("snmpwalk", {"-v2c", "-c", "public", "-t", kAnswered, "-On", kAgent, k7421 + ".4.1.1"}, 120s)
            .out;
    EXPECT_EQ(std::string::npos, columns.find("." + fw + "1.")) << columns;
    EXPECT_NE(std::string::npos, columns.find("." + fw + "2." + row)) << columns;
    const orvtest::RunResult refused = orvtest::snmpTool(
        "snmpset", {"-v2c", "-c", "private", "-t", kAnswered, "-r", "0", kAgent, fw + "1." + row, "i", "5"}, 120s);
    EXPECT_NE(std::string::npos, refused.err.find("notWritable")) << refused.err;
    EXPECT_EQ("{\"refused\":\"" + fw + "1." + row + "\",\"status\":17}", agent.log().back());
    ASSERT_EQ(0, set({fw + "3." + added, "x", "20000000", fw + "5." + added, "i", "3"}).exitCode);
    EXPECT_NE(std::string::npos, get(fw + "1." + added).err.find("noSuchName"));
    ASSERT_EQ("ok", agent.control("hide off"));
    EXPECT_NE(std::string::npos, get(fw + "1." + added).out.find("INTEGER: 5"));
    EXPECT_NE(std::string::npos, get(fw + "1." + row).out.find("INTEGER: 5"));
    // A reset puts the data file's device back: the row created is gone.
    ASSERT_EQ("ok", agent.control("reset"));
    EXPECT_NE(std::string::npos, get(fw + "5." + added).err.find("noSuchName"));
    EXPECT_NE(std::string::npos, get(fw + "1." + row).out.find("INTEGER: 5"));
}

TEST(SimSwitch, RestartGoesSilentAndReturnsInTheRestartMode)
{
    // Silent long enough that the request after the restart's comes within it, however long a busy
    // machine takes to start the tool that sends it.
    orvtest::SimSwitchOptions options;
    options.restartSeconds = 15;
    orvtest::SimSwitch agent("vsm7421g", options);
    ASSERT_EQ(0, set({k7421 + ".5.1.1.0", "i", "4"}).exitCode); // answered before the restart
    EXPECT_NE(std::string::npos, get(k7421 + ".5.1.2.0", "public", kAgent, kUnanswered).err.find("Timeout"));
    ASSERT_TRUE(agent.waitAwake(120s));
    EXPECT_NE(std::string::npos, get(k7421 + ".5.1.2.0").out.find("INTEGER: 4"));
    // The system reset with cold-start restarts as well.
    ASSERT_EQ(0, set({"1.3.6.1.4.1.32473.11.1.2.6.0", "i", "2"}).exitCode);
    EXPECT_NE(std::string::npos, get("1.3.6.1.2.1.1.1.0", "public", kAgent, kUnanswered).err.find("Timeout"));
    // A reset gives the data file's device back at once: the restart under way is over.
    ASSERT_EQ("ok", agent.control("reset"));
    EXPECT_EQ("ok", agent.control("awake"));
    const orvtest::RunResult mode = get(k7421 + ".5.1.2.0");
    EXPECT_NE(std::string::npos, mode.out.find("INTEGER: 2")) << mode.err;
}

TEST(SimSwitch, FaultsAndCountersFollowTheControlSocket)
{
    orvtest::SimSwitch agent("vsm7421g");
    const std::string mode = k7421 + ".5.1.2.0";
    EXPECT_EQ("ok", agent.control("error " + k7421 + ".5 5"));
    EXPECT_NE(std::string::npos, get(mode).err.find("genErr"));
    EXPECT_EQ("ok", agent.control("error off"));
    EXPECT_EQ("ok", agent.control("silent on"));
    EXPECT_NE(std::string::npos, get(mode, "public", kAgent, kUnanswered).err.find("Timeout"));
    EXPECT_EQ("ok", agent.control("silent off"));
    EXPECT_EQ(0, get(mode).exitCode);
    // As the restart above: silent past the start of the tool.
    EXPECT_EQ("ok", agent.control("reboot 15"));
    EXPECT_NE(std::string::npos, get(mode, "public", kAgent, kUnanswered).err.find("Timeout"));
    EXPECT_TRUE(agent.waitAwake(120s));
    EXPECT_EQ(0, get(mode).exitCode);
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

// The faults of a walk a test writes: a GetNext answered with an object at or before the one asked
// (from the rules and the control socket), the end of the view, a column without end, Sets taken
// whatever they carry; the requests counted by their ids.
TEST(SimSwitch, WalkFaultsFollowTheRulesAndTheControlSocket)
{
    const std::string column = "1.3.6.1.2.1.2.2.1.2", endless = "1.3.6.1.4.1.32473.8.3.1";
    orvtest::AgentData data;
    for (int row = 1; row <= 3; ++row)
        data.snmprec += column + "." + std::to_string(row) + "|4|port " + std::to_string(row) + "\n";
    data.rules = "next " + column + ".3 " + column + ".1\nendless " + endless + "\naccept-any 1.3.6.1.2.1.47\n";
    orvtest::SimSwitchOptions options;
    options.listen = "udp:127.0.0.1:1161";
    orvtest::SimSwitch agent(data, options);
    const std::string host = "127.0.0.1:1161";
    auto next = [&](const std::string& oid) {
        return orvtest::snmpTool("snmpgetnext", {"-v2c", "-c", "public", "-t", kAnswered, "-r", "0", "-On", host, oid},
                                 120s)
            .out;
    };
    EXPECT_NE(std::string::npos, next(column + ".1").find("." + column + ".2 = STRING: \"port 2\"")); // in order
    EXPECT_NE(std::string::npos, next(column + ".3").find("." + column + ".1 = STRING: \"port 1\"")); // loops back
    EXPECT_EQ("ok", agent.control("next " + column + ".3 " + column + ".3"));
    EXPECT_NE(std::string::npos, next(column + ".3").find("." + column + ".3 = STRING: \"port 3\"")); // repeats
    EXPECT_EQ("ok", agent.control("next " + column + ".2 end"));
    EXPECT_NE(std::string::npos, next(column + ".2").find("No more variables")) << next(column + ".2");
    EXPECT_EQ("ok", agent.control("next off"));
    EXPECT_NE(std::string::npos, next(column + ".3").find("." + endless + ".1 = INTEGER: 1"));
    EXPECT_NE(std::string::npos, next(endless + ".41").find("." + endless + ".42 = INTEGER: 42"));
    const orvtest::RunResult taken = orvtest::snmpTool(
        "snmpset", {"-v2c", "-c", "private", "-t", kAnswered, "-r", "0", host, "1.3.6.1.2.1.47.1.1.1.1.14.9", "i", "5"},
        120s);
    EXPECT_EQ(0, taken.exitCode) << taken.err;

    // Every request once by its id, a retry of one (the same id) too.
    std::vector<orvtest::AgentPdu> pdus = agent.pdus();
    ASSERT_EQ(7u, pdus.size());
    EXPECT_EQ("getnext", pdus.front().type);
    ASSERT_EQ(1u, pdus.front().varbinds.size());
    EXPECT_EQ(column + ".1", pdus.front().varbinds.front().oid);
    EXPECT_EQ(5, orvtest::SimSwitch::requestCount(pdus, {"getnext"}, column));
    pdus.push_back(pdus.front());
    EXPECT_EQ(5, orvtest::SimSwitch::requestCount(pdus, {"getnext"}, column));
    EXPECT_EQ(1, orvtest::SimSwitch::requestCount(pdus, {"getnext"}, endless));
    EXPECT_EQ(0, orvtest::SimSwitch::requestCount(pdus, {"getnext"}, column + "0"));
    ASSERT_EQ("set", pdus[pdus.size() - 2].type);
    EXPECT_EQ("1.3.6.1.2.1.47.1.1.1.1.14.9", pdus[pdus.size() - 2].varbinds.front().oid);
    EXPECT_EQ("5", pdus[pdus.size() - 2].varbinds.front().value);
}

// The access point: scalars at .0, strict types and lengths, its communities in its own objects,
// an address that moves at the System Reset, and the records of its structured objects.
TEST(SimSwitch, AccessPointFollowsItsObjectsStrictly)
{
    const std::string ap = "1.3.6.1.4.1.410.1.";
    orvtest::SimSwitchOptions options;
    options.listen = "udp:127.0.0.2:161,udp:127.0.0.3:161";
    options.restartSeconds = 1;
    orvtest::SimSwitch agent("simap", options);
    auto apGet = [&](const std::string& tail, const std::string& community = "public",
                     const std::string& to = "127.0.0.2") { return get(ap + tail, community, to); };
    auto apSet = [&](const std::vector<std::string>& varbinds, const std::string& community = "private",
                     const std::string& to = "127.0.0.2") {
        std::vector<std::string> full;
        for (size_t i = 0; i < varbinds.size(); ++i)
            full.push_back(i % 3 == 0 ? ap + varbinds[i] : varbinds[i]);
        return set(full, community, to);
    };
    EXPECT_NE(std::string::npos, apGet("1.2.1.0").out.find("IpAddress: 127.0.0.2"));
    EXPECT_NE(std::string::npos, apGet("2.1.1.0").out.find("INTEGER: 1"));
    EXPECT_NE(std::string::npos, apGet("1.1.5.0").out.find("Hex-STRING: 00 01 02"));
    // Only the request's own address answers.
    EXPECT_NE(std::string::npos, get(ap + "2.1.1.0", "public", "127.0.0.3", kUnanswered).err.find("Timeout"));
    // Unknown and read-only objects: noSuchName; wrong types and lengths: badValue.
    struct Case {
        std::vector<std::string> varbinds;
        const char* error;
    } cases[] = {
        {{"2.1.1", "i", "1"}, "noSuchName"},
        {{"2.1.99.0", "i", "1"}, "noSuchName"},
        {{"1.1.1.0", "s", "x"}, "noSuchName"},
        {{"2.7.1.0", "x", "00"}, "noSuchName"},
        {{"2.1.1.0", "s", "1"}, "badValue"},
        {{"1.2.1.0", "s", "1.2.3.4"}, "badValue"},
        {{"1.4.2.0", "x", "0011223344"}, "badValue"},
        {{"2.2.1.0", "x", "00112233"}, "badValue"},
        {{"2.6.2.0", "x", "010000020003001122334455"}, "badValue"}, // index beyond the count
    };
    for (const Case& c : cases) {
        const auto r = apSet(c.varbinds);
        EXPECT_NE(std::string::npos, r.err.find(c.error)) << c.varbinds[0] << ": " << r.err;
    }
    EXPECT_EQ(0, apSet({"2.2.1.0", "x", "00112233445566778899AABBCC"}).exitCode);
    EXPECT_EQ(0, apSet({"2.2.1.0", "x", "0011223344"}).exitCode);
    EXPECT_NE(std::string::npos, apGet("2.2.1.0", "private").out.find("00 11 22 33 44"));

    // The communities are User Password and Admin Password, at once; others get no answer.
    EXPECT_NE(std::string::npos, get(ap + "2.1.1.0", "wrong", "127.0.0.2", kUnanswered).err.find("Timeout"));
    EXPECT_EQ(0, apSet({"1.9.1.0", "s", "reader"}).exitCode);
    EXPECT_NE(std::string::npos, get(ap + "2.1.1.0", "public", "127.0.0.2", kUnanswered).err.find("Timeout"));
    EXPECT_EQ(0, apGet("2.1.1.0", "reader").exitCode);

    // Station records answer a Set of Associated Station Info whatever it carried.
    const auto stations = apSet({"2.5.2.0", "x", "00"});
    EXPECT_NE(std::string::npos, stations.out.find("01 00 00 11 22 AA BB CC 02 00 00 DE AD BE EF 01")) << stations.out;

    // Authorized Mac Tab: two entries at the start, then two written, the second read back with
    // the count; the answer is logged as the agent's.
    EXPECT_NE(std::string::npos,
              apSet({"2.6.2.0", "x", "020000000100000000000000"}).out.find("02 00 02 00 01 00 00 A0 C9 11 22 33"));
    EXPECT_EQ(0, apSet({"2.6.2.0", "x", "010000020001001122334455"}).exitCode);
    EXPECT_EQ(0, apSet({"2.6.2.0", "x", "01000002000200AABBCCDDEE"}).exitCode);
    ASSERT_EQ("ok", agent.control("answers on"));
    const auto entry = apSet({"2.6.2.0", "x", "020000000200000000000000"});
    EXPECT_NE(std::string::npos, entry.out.find("02 00 02 00 02 00 00 AA BB CC DD EE")) << entry.out;
    EXPECT_NE(std::string::npos, agent.log().back().find("\"hex\":\"02000200020000AABBCCDDEE\"")) << agent.log().back();
    ASSERT_EQ("ok", agent.control("answers off"));

    // Known APs: zeros until Bridge Mode 3 with System Upload 1.
    EXPECT_NE(std::string::npos, apGet("2.7.1.0", "reader").out.find("00 00 00 00 00 00 00 00"));
    EXPECT_EQ(0, apSet({"1.4.1.0", "i", "3", "1.1.6.0", "i", "1"}).exitCode);
    EXPECT_NE(std::string::npos, apGet("2.7.1.0", "reader").out.find("00 11 22 33 44 55 14 1E 06"));
    EXPECT_NE(std::string::npos, apGet("1.4.1.0", "reader").out.find("INTEGER: 3"));

    // The log holds each varbind's type and bytes.
    bool logged = false;
    for (const std::string& line : agent.log())
        logged = logged || (line.find("\"type\":4,") != std::string::npos &&
                            line.find("\"hex\":\"010000020001001122334455\"") != std::string::npos);
    EXPECT_TRUE(logged);

    // A new address applies at the System Reset; Load Default puts the file back.
    EXPECT_EQ(0, apSet({"1.2.1.0", "a", "127.0.0.3"}).exitCode);
    EXPECT_EQ(0, apGet("2.1.1.0", "reader").exitCode);
    EXPECT_EQ(0, apSet({"1.1.2.0", "i", "1"}).exitCode);
    EXPECT_TRUE(agent.waitAwake(120s));
    EXPECT_EQ(0, apGet("2.1.1.0", "reader", "127.0.0.3").exitCode);
    EXPECT_NE(std::string::npos, get(ap + "2.1.1.0", "reader", "127.0.0.2", kUnanswered).err.find("Timeout"));
    EXPECT_EQ(0, apSet({"1.1.4.0", "i", "1"}, "private", "127.0.0.3").exitCode);
    EXPECT_EQ(0, apGet("2.1.1.0", "public", "127.0.0.3").exitCode);
    EXPECT_NE(std::string::npos, apGet("2.2.1.0", "public", "127.0.0.3").out.find("01 02 03 04 05"));
}

// Told to, a switch answers only at the address an object of its own holds (its interface's), as
// it holds it: a Set of it moves the switch at once; a reset, or "follow off", gives it back every
// address it listens on.
TEST(SimSwitch, FollowsTheAddressOfAnObjectWhenTold)
{
    const std::string address = "1.3.6.1.4.1.32473.11.1.3.2.1.2.1";
    const std::string name = "1.3.6.1.2.1.1.5.0";
    orvtest::SimSwitchOptions options;
    options.listen = "udp:127.0.0.2:161,udp:127.0.0.3:161";
    orvtest::SimSwitch agent("vsm9000", options);
    ASSERT_EQ("ok", agent.control("set " + address + " 64 127.0.0.3"));
    ASSERT_EQ("ok", agent.control("follow " + address));
    EXPECT_EQ(0, get(name, "public", "127.0.0.3").exitCode);
    EXPECT_NE(std::string::npos, get(name, "public", "127.0.0.2", kUnanswered).err.find("Timeout"));
    EXPECT_EQ(0, set({address, "a", "127.0.0.2"}, "private", "127.0.0.3").exitCode);
    EXPECT_EQ(0, get(name, "public", "127.0.0.2").exitCode);
    EXPECT_NE(std::string::npos, get(name, "public", "127.0.0.3", kUnanswered).err.find("Timeout"));
    ASSERT_EQ("ok", agent.control("reset"));
    EXPECT_EQ(0, get(name, "public", "127.0.0.3").exitCode);
    EXPECT_EQ(0, get(name, "public", "127.0.0.2").exitCode);
    // The data file's interface holds another address: no answer at either.
    ASSERT_EQ("ok", agent.control("follow " + address));
    EXPECT_NE(std::string::npos, get(name, "public", "127.0.0.2", kUnanswered).err.find("Timeout"));
    ASSERT_EQ("ok", agent.control("follow off"));
    EXPECT_EQ(0, get(name, "public", "127.0.0.2").exitCode);
}

TEST(SimSwitch, UnreadableDataLineStopsTheStart)
{
    orvtest::TempDir dir;
    dir.write("bad.snmprec", "1.3.6.1.2.1.1.1.0|4|ok\n1.3.6.1.2.1.1.2.0|6|not-an-oid\n");
    auto r = orvtest::run({orvtest::binaryDir() + "/bin/simswitch", "--data", dir.file("bad.snmprec")}, 10s);
    EXPECT_EQ(1, r.exitCode);
    EXPECT_NE(std::string::npos, r.err.find(dir.file("bad.snmprec") + ":2:")) << r.err;
}

} // namespace
