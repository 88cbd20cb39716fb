// Random use of every form vsm7421g opens from its menus (with a port pressed, in each VLAN mode,
// whose menus differ) and their links, against the simulated switch answering each object at
// random; every Set is checked at the agent (modules/common/tests/FormProperty.h).
#include <modules/common/tests/FormProperty.h>
#include <modules/common/tests/FormRecordSuite.h>
#include <modules/vsm7421g/Main.h>
#include <modules/vsm7421g/Tables.h>

namespace {

// What the forms' buttons give of themselves: the judge's own table, beside what the switch
// answered and what the test's user entered.
using modules::testing::Give;

const modules::testing::ButtonGives kGives = {
    // A forwarding entry is "valid" (3) or "invalid" (2); a filter "dst-src-addr" (2) or "invalid" (3).
    {"ForwardingForm", "Add/Update", "1.3.6.1.4.1.32473.11.24.4.1.1.5", 2, {"3"}, {}, Give::Must},
    {"ForwardingForm", "Delete", "1.3.6.1.4.1.32473.11.24.4.1.1.5", 2, {"2"}, {}, Give::Must},
    {"MACFilteringForm", "Add/Update", "1.3.6.1.4.1.32473.11.24.4.2.1.3", 2, {"2"}, {}, Give::Must},
    {"MACFilteringForm", "Delete", "1.3.6.1.4.1.32473.11.24.4.2.1.3", 2, {"3"}, {}, Give::Must},
    {"TrapReceiversForm", "Add/Update", "1.3.6.1.4.1.32473.11.1.3.9.1.3", 2, {"3"}, {}, Give::Must},
    {"TrapReceiversForm", "Delete", "1.3.6.1.4.1.32473.11.1.3.9.1.3", 2, {"2"}, {}, Give::Must},
    // The switch holds the bridge's times in hundredths of the seconds typed.
    {"BridgeConfigForm",
     "Set",
     "1.3.6.1.2.1.17.2.12",
     2,
     {},
     modules::testing::HundredthsOfEntry("1.3.6.1.2.1.17.2.12")},
    {"BridgeConfigForm",
     "Set",
     "1.3.6.1.2.1.17.2.13",
     2,
     {},
     modules::testing::HundredthsOfEntry("1.3.6.1.2.1.17.2.13")},
    {"BridgeConfigForm",
     "Set",
     "1.3.6.1.2.1.17.2.14",
     2,
     {},
     modules::testing::HundredthsOfEntry("1.3.6.1.2.1.17.2.14")},
    // A broadcast domain is "enabled" (3) or "disabled" (2), its member "valid" (3) or "invalid" (2);
    // a member belongs to the domain whose line opened the members' window.
    {"MACVLANForm", "Add/Update", "1.3.6.1.4.1.32473.11.24.5.1.4.2.1.3", 2, {"3"}, {}, Give::Must},
    {"MACVLANForm", "Delete", "1.3.6.1.4.1.32473.11.24.5.1.4.2.1.3", 2, {"2"}, {}, Give::Must},
    {"MACVLANMemberForm", "Add/Update", "1.3.6.1.4.1.32473.11.24.5.1.4.4.1.3", 2, {"3"}, {}, Give::Must},
    {"MACVLANMemberForm", "Delete", "1.3.6.1.4.1.32473.11.24.5.1.4.4.1.3", 2, {"2"}, {}, Give::Must},
    {"MACVLANMemberForm",
     "",
     "1.3.6.1.4.1.32473.11.24.5.1.4.4.1.2",
     4,
     {},
     modules::testing::AnsweredIn("1.3.6.1.4.1.32473.11.24.5.1.4.2.1.1")},
    // An 802.1Q VLAN is "valid" (3) or "invalid" (2); a port-based VLAN "enabled" (3) or "disabled" (2).
    {"Q802VLANForm", "Add/Update", "1.3.6.1.4.1.32473.11.24.5.1.7.4.3.1.5", 2, {"3"}, {}, Give::Must},
    {"Q802VLANForm", "Delete", "1.3.6.1.4.1.32473.11.24.5.1.7.4.3.1.5", 2, {"2"}, {}, Give::Must},
    {"PortVLANForm", "Add/Update", "1.3.6.1.4.1.32473.11.24.5.1.5.3.1.5", 2, {"3"}, {}, Give::Must},
    {"PortVLANForm", "Delete", "1.3.6.1.4.1.32473.11.24.5.1.5.3.1.5", 2, {"2"}, {}, Give::Must},
    // A new source that is the destination now goes through a spare source port first.
    {"MirroringConfigForm", "Set", "1.3.6.1.4.1.32473.11.24.7.1.1.2", 2, {"1", "2", "3"}, {}, Give::Step},
};

using namespace vsm7421g;

constexpr char kModel[] = "vsm7421g-slot1";

class PropertyTest : public modules::testing::FormRecordSuite<TMainForm, int, kModel, CreateMainForm> {
protected:
    // The VLAN modes the switch can be in (`modes`, all without), each a state of the walk: the
    // main window enables its VLAN menus by the mode it reads.
    static std::vector<modules::testing::WalkState> VlanModes(std::vector<int> modes = {2, 3, 4, 5})
    {
        std::vector<modules::testing::WalkState> states;
        for (int mode : modes)
            states.push_back({devlib::LabelOfValue(VlanModeOIDs[0].labels, mode), [mode] {
                                  // A mode change tried on a form before restarts the switch, which
                                  // comes back in the mode it was given; the mode is set again
                                  // until the switch says it.
                                  for (int tries = 0; tries < 10; ++tries) {
                                      agent_->waitAwake();
                                      agent_->control("set 1.3.6.1.4.1.32473.11.24.5.1.2.0 2 " + std::to_string(mode));
                                      main_->UpdateVlanMenus(true);
                                      if (devlib::RowValue(VlanModeOIDs[0]) ==
                                          devlib::LabelOfValue(VlanModeOIDs[0].labels, mode))
                                          break;
                                  }
                              }});
        return states;
    }
};

// With the suite's fixed seeds; scripts/form-property.sh runs it longer with random ones.
TEST_F(PropertyTest, EveryFormSendsOnlyWhatWasReadOrEntered)
{
    ASSERT_NE(nullptr, main_);
    modules::testing::RunSwitchProperty(main_, *agent_, *data_, kGives, modules::testing::kSuiteSeeds, VlanModes());
}

// A walk that never switches the VLAN mode never opens the forms of the other modes: each menu
// item that stays off is named, so that a form the random use never tries fails the run.
TEST_F(PropertyTest, AFormNeverReachedIsNamed)
{
    ASSERT_NE(nullptr, main_);
    main_->show();
    modules::testing::Settle(main_);
    const std::vector<std::string> unreached =
        modules::testing::Unreached(modules::testing::WalkForms(main_, VlanModes({2})));
    for (const char* item : {"IEEE 802.1Q VLANs", "Port-Based VLANs", "MAC-Based Broadcase Domains"})
        EXPECT_NE(unreached.end(), std::find(unreached.begin(), unreached.end(), item)) << item;
    EXPECT_TRUE(modules::testing::Unreached(modules::testing::WalkForms(main_, VlanModes())).empty());
    VlanModes({2})[0].ready();
}

// The judge's ledger of what the agent answered: a static forwarding entry the switch took away (a
// Set of its state "invalid") and made again under its index starts fresh once a read of the table
// has told the program it went, so that no answer given for it before counts for a later write;
// until then the program writes the row it read (a click that writes an entry as it stands, then
// invalid, and writes it again). A Set the switch refused took nothing away.
TEST(AgentLedgerTest, ARowTakenAwayStartsFreshUnderItsIndex)
{
    const std::string address = "127.0.0.2";
    orvtest::SimSwitchOptions options;
    options.listen = "udp:" + address + ":161";
    orvtest::SimSwitch agent(kModel, options);
    const modules::testing::AgentData data(kModel);
    modules::testing::AgentLedger ledger(agent, data.RowTakers());
    const std::string entry = "1.3.6.1.4.1.32473.11.24.4.1.1.";
    const std::string row = "5.0.170.187.204.221.238"; // VLAN 5, 00AABBCCDDEE
    const std::string ports = entry + "3." + row, state = entry + "5." + row;
    auto snmp = [&](const std::string& tool, std::vector<std::string> varbinds) {
        std::vector<std::string> args = {"-v1", "-c", tool == "snmpset" ? "private" : "public", address};
        args.insert(args.end(), varbinds.begin(), varbinds.end());
        return orvtest::snmpTool(tool, args);
    };
    const auto answered = [&](const std::vector<modules::testing::ReceivedSet>& sets, size_t i) {
        return i < sets.size() && sets[i].answered ? sets[i].answered->hex : std::string("none");
    };
    ASSERT_EQ(0, snmp("snmpget", {ports}).exitCode);
    EXPECT_TRUE(ledger.NewSets().empty());
    // The entry as it stands, then invalid, then written again; and again: nothing read since.
    ASSERT_EQ(0, snmp("snmpset", {ports, "x", "00200000", state, "i", "2"}).exitCode);
    ASSERT_EQ(0, snmp("snmpset", {ports, "x", "00200000"}).exitCode);
    std::vector<modules::testing::ReceivedSet> sets = ledger.NewSets();
    EXPECT_EQ("00200000", answered(sets, 0));
    EXPECT_EQ("00200000", answered(sets, 2));
    ASSERT_EQ(0, snmp("snmpset", {ports, "x", "00400000"}).exitCode);
    EXPECT_EQ("00200000", answered(ledger.NewSets(), 0));
    // A walk of the table tells the program the row went (it holds no answer since): the next
    // write makes a new row.
    ASSERT_EQ(0, snmp("snmpgetnext", {entry + "3"}).exitCode);
    ASSERT_EQ(0, snmp("snmpset", {ports, "x", "00400000"}).exitCode);
    sets = ledger.NewSets();
    EXPECT_EQ("none", answered(sets, 0));
    EXPECT_FALSE(ledger.AnsweredBefore(ports, agent.log().size()));
    // Read again: its answer counts. A Set the switch refused (a wrong type beside the state) took
    // nothing away.
    ASSERT_EQ(0, snmp("snmpget", {ports}).exitCode);
    EXPECT_NE(0, snmp("snmpset", {state, "i", "2", ports, "i", "5"}).exitCode);
    EXPECT_TRUE(ledger.NewSets().front().refused);
    ASSERT_EQ(0, snmp("snmpgetnext", {entry + "3"}).exitCode);
    ASSERT_EQ(0, snmp("snmpset", {ports, "x", "00400000"}).exitCode);
    sets = ledger.NewSets();
    EXPECT_EQ("00400000", answered(sets, 0));
    EXPECT_TRUE(ledger.AnsweredBefore(ports, agent.log().size()));
}

TEST(ButtonGivesTest, EachListedValueIsGivenByItsButtonOnly)
{
    modules::testing::ExpectEachListedValueGiven(kGives);
}

} // namespace
