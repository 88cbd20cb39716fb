// Random use of every form vsm9000 opens from its menus (with a port pressed, in each VLAN mode,
// whose menus differ) and their links, against the simulated chassis answering each object at
// random; every Set is checked at the agent (modules/common/tests/FormProperty.h).
#include <modules/common/PortButton.h>
#include <modules/common/tests/FormProperty.h>
#include <modules/common/tests/FormRecordSuite.h>
#include <modules/vsm9000/ChassisTables.h>
#include <modules/vsm9000/Main.h>

#include <QComboBox>
#include <QLineEdit>

#include <algorithm>
#include <memory>

namespace {

// What the forms' buttons give of themselves: the judge's own table, beside what the chassis
// answered and what the test's user entered.
bool IsPort(const modules::testing::ReceivedSet& v, const modules::testing::ClickFacts&)
{
    // A chassis port: (module index - 2) * 16 + port, 8 slots of 16.
    const auto n = modules::testing::NumberOf(v.value);
    return n && *n >= 1 && *n <= 128;
}

// A trunk group's anchor as the chassis numbers it, (slot - 1) * 16 + port, worked out from what it
// is worked out from: the port typed in this opening, in the slot of the anchor read (the group's
// own slot, group 2t - 1 and 2t being slot t, for a group read with no anchor). With no port typed
// nothing is worked out: the anchor goes back as it was read, which the judge holds by the answer.
bool IsAnchor(const modules::testing::ReceivedSet& v, const modules::testing::ClickFacts& facts)
{
    const std::string column = "1.3.6.1.4.1.32473.11.28.2.6.1.1.2";
    const auto group = modules::testing::NumberOf(modules::testing::InstanceIn(v.oid, column));
    const auto anchor = modules::testing::NumberOf(v.value);
    if (!group || !anchor)
        return false;
    long slot = (*group + 1) / 2;
    if (const auto read = facts.answered(v.oid, v.at); read && read->type == 2)
        if (const auto a = modules::testing::NumberOf(read->value); a && *a > 0)
            slot = (*a - 1) / 16 + 1;
    // The port typed: the form's anchor edit stands for no object of the chassis.
    for (const std::string& typed : facts.entered(""))
        if (const auto port = modules::testing::NumberOf(typed); port && (slot - 1) * 16 + *port == *anchor)
            return true;
    return false;
}

using modules::testing::Give;

const modules::testing::ButtonGives kGives = {
    {"Port_Trunk", "Set", "1.3.6.1.4.1.32473.11.28.2.6.1.1.2", 2, {}, IsAnchor},
    // A mode change saves the configuration, then cold-starts the chassis.
    {"VLAN_Setting", "Set", "1.3.6.1.4.1.32473.11.1.2.11", 2, {"1"}},
    {"VLAN_Setting", "Set", "1.3.6.1.4.1.32473.11.1.2.6", 2, {"2"}},
    // Mirroring moves both ends to two spare ports before it writes the chosen pair.
    {"SniffCtrl", "Set", "1.3.6.1.4.1.32473.11.28.2.5.1.1.2", 2, {}, IsPort, Give::Step},
    {"SniffCtrl", "Set", "1.3.6.1.4.1.32473.11.28.2.5.1.1.3", 2, {}, IsPort, Give::Step},
    // An entry's state: "valid" by Add/Modify, "invalid" by Remove.
    {"Mac_Filter_Table", "Add/Modify", "1.3.6.1.4.1.32473.11.28.2.9.3.1.3", 2, {"3"}, {}, Give::Must},
    {"Mac_Filter_Table", "Remove", "1.3.6.1.4.1.32473.11.28.2.9.3.1.3", 2, {"2"}, {}, Give::Must},
    {"Static_Forward", "Add/Modify", "1.3.6.1.4.1.32473.11.28.2.9.1.1.5", 2, {"3"}, {}, Give::Must},
    // Remove unticks IGMP snooping and writes the entry with its state as last read or chosen,
    // then writes it "invalid".
    {"Static_Forward", "Remove", "1.3.6.1.4.1.32473.11.28.2.9.1.1.4", 2, {"2"}},
    {"Static_Forward", "Remove", "1.3.6.1.4.1.32473.11.28.2.9.1.1.5", 2, {"2"}, {}, Give::Must},
    {"Static_Forward", "Remove", "1.3.6.1.4.1.32473.11.28.2.9.1.1.5", 2, {"3"}, {}, Give::Step},
    // The same table for one VLAN, opened from its line: Delete writes the entry with IGMP snooping
    // "disabled" and its state as it stands, then "invalid". The VLAN's MAC filter is "dst-src-addr"
    // (4) by Add/Update, "invalid" (2) by Delete.
    {"q802ForwardingForm", "Add/Update", "1.3.6.1.4.1.32473.11.28.2.9.1.1.5", 2, {"3"}, {}, Give::Must},
    {"q802ForwardingForm", "Delete", "1.3.6.1.4.1.32473.11.28.2.9.1.1.4", 2, {"2"}},
    {"q802ForwardingForm", "Delete", "1.3.6.1.4.1.32473.11.28.2.9.1.1.5", 2, {"2"}, {}, Give::Must},
    {"q802ForwardingForm", "Delete", "1.3.6.1.4.1.32473.11.28.2.9.1.1.5", 2, {"3"}, {}, Give::Step},
    {"q802_MacFilter", "Add/Update", "1.3.6.1.4.1.32473.11.28.2.9.3.1.3", 2, {"4"}, {}, Give::Must},
    {"q802_MacFilter", "Delete", "1.3.6.1.4.1.32473.11.28.2.9.3.1.3", 2, {"2"}, {}, Give::Must},
    // A MAC-based VLAN domain is "enabled" (3) or "disabled" (2), its member "valid" (3) or "invalid"
    // (2); a member belongs to the domain whose line opened the members' window.
    {"MACVLANForm", "Add/Update", "1.3.6.1.4.1.32473.11.28.2.8.2.2.1.3", 2, {"3"}, {}, Give::Must},
    {"MACVLANForm", "Delete", "1.3.6.1.4.1.32473.11.28.2.8.2.2.1.3", 2, {"2"}, {}, Give::Must},
    {"MACVLANMemberForm", "Add/Update", "1.3.6.1.4.1.32473.11.28.2.8.2.3.1.3", 2, {"3"}, {}, Give::Must},
    {"MACVLANMemberForm", "Delete", "1.3.6.1.4.1.32473.11.28.2.8.2.3.1.3", 2, {"2"}, {}, Give::Must},
    {"MACVLANMemberForm",
     "",
     "1.3.6.1.4.1.32473.11.28.2.8.2.3.1.2",
     4,
     {},
     modules::testing::AnsweredIn("1.3.6.1.4.1.32473.11.28.2.8.2.2.1.1")},
    // Add/Modify sends nothing while the community the program holds reads "0" (the last one read,
    // or taken by a write): its state is a Must only where it cannot (an address never reads so).
    {"Trap_Receiver",
     "Add/Modify",
     "1.3.6.1.4.1.32473.11.1.3.9.1.3",
     2,
     {"3"},
     {},
     Give::Must,
     {{"1.3.6.1.4.1.32473.11.1.3.9.1.2", {"0"}}}},
    {"Trap_Receiver", "Remove", "1.3.6.1.4.1.32473.11.1.3.9.1.3", 2, {"2"}, {}, Give::Must},
    {"VLANPortSetting", "Add/Update", "1.3.6.1.4.1.32473.11.28.2.8.5.4.3.1.5", 2, {"3"}, {}, Give::Must},
    {"VLANPortSetting", "Delete", "1.3.6.1.4.1.32473.11.28.2.8.5.4.3.1.5", 2, {"2"}, {}, Give::Must},
    // The chassis holds the bridge's times in hundredths of the seconds typed.
    {"STP_Setting", "Set", "1.3.6.1.2.1.17.2.12", 2, {}, modules::testing::HundredthsOfEntry("1.3.6.1.2.1.17.2.12")},
    {"STP_Setting", "Set", "1.3.6.1.2.1.17.2.13", 2, {}, modules::testing::HundredthsOfEntry("1.3.6.1.2.1.17.2.13")},
    {"STP_Setting", "Set", "1.3.6.1.2.1.17.2.14", 2, {}, modules::testing::HundredthsOfEntry("1.3.6.1.2.1.17.2.14")},
    // Remove writes the entry with no description (and no ports).
    {"StaticEntry", "Remove", "1.3.6.1.4.1.32473.11.28.2.8.3.3.1.2", 4, {""}, {}, Give::Must},
};

using namespace vsm9000;

constexpr char kModel[] = "vsm9000";
constexpr const char* kCurrentMode = "1.3.6.1.4.1.32473.11.28.2.8.1.2.0";

class PropertyTest : public modules::testing::FormRecordSuite<TMain, int, kModel, CreateMainForm> {
protected:
    // The VLAN modes the chassis can be in: disabled, MAC based, 802.1Q, port based, each a state of
    // the walk.
    static std::vector<modules::testing::WalkState> VlanModes()
    {
        std::vector<modules::testing::WalkState> states;
        for (int mode : {2, 3, 4, 5})
            states.push_back({devlib::LabelOfValue(ChassisVlanModeOIDs[1].labels, mode), [mode] {
                                  // The main window enables its VLAN menus by the mode it reads. A
                                  // mode change tried on a form before restarts the chassis, which
                                  // comes back in the mode it was given; the mode is set again until
                                  // the chassis says it.
                                  for (int tries = 0; tries < 10; ++tries) {
                                      agent_->waitAwake();
                                      agent_->control(std::string("set ") + kCurrentMode + " 2 " +
                                                      std::to_string(mode));
                                      main_->VlanModeReader->Refresh(1);
                                      main_->VlanModeReader->Wait(1, 0);
                                      if (devlib::RowValue(ChassisVlanModeOIDs[1]) ==
                                          devlib::LabelOfValue(ChassisVlanModeOIDs[1].labels, mode))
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

// The judge finds a form that forces a value: a box the user sees and left alone, and a field the
// window hides, each forced on every Set of Port Control; and a Remove that does not remove, its
// entry's state forced "valid" on every Set of Trap Receivers. The Remove is caught by what its
// button must send, on rows the agent answered "valid" too.
TEST_F(PropertyTest, PlantedValuesAreCaught)
{
    ASSERT_NE(nullptr, main_);
    main_->show();
    modules::testing::Settle(main_);
    const std::vector<modules::testing::FoundForm> forms =
        modules::testing::WalkForms(main_, modules::testing::PortPressedIn(main_, {{}})).forms;
    using modules::testing::ForcedValue;
    const modules::testing::Plant plants[] = {
        // "Port Lock": "enable"
        {"-> PortControlForm$", std::make_shared<ForcedValue>("1.3.6.1.4.1.32473.11.28.2.4.2.1.9", "3"), ""},
        // the hidden "HOL State": "disabled"
        {"-> PortControlForm$", std::make_shared<ForcedValue>("1.3.6.1.4.1.32473.11.28.2.4.2.1.12", "2"), ""},
        // Remove writes "valid"
        {"-> Trap_Receiver$", std::make_shared<ForcedValue>("1.3.6.1.4.1.32473.11.1.3.9.1.3", "3"), "must send"},
    };
    for (const modules::testing::Plant& plant : plants)
        EXPECT_LT(0, modules::testing::CaughtPlant(forms, *agent_, *data_, kGives, plant, {1, 2, 3}))
            << "not caught: " << plant.fault->what << " in " << plant.forms;
}

// A Port Trunking form that moves an anchor read in another slot into the group's own, with
// nothing changed: its anchor's slot worked out from the group chosen.
class AnchorIntoGroupSlot : public modules::testing::PlantedFault {
public:
    AnchorIntoGroupSlot() : PlantedFault("moves an anchor into its group's slot", "1.3.6.1.4.1.32473.11.28.2.6.1.1.2")
    {}
    void ValuesCollected(devlib::CvSnmpOIDsControl& c) override
    {
        auto* list = dynamic_cast<devlib::CvSnmpOIDsListviewControl*>(&c);
        plat::Form* form = c.ParentForm();
        if (!list || !form || RowOfColumn(c) < 0)
            return;
        auto* anchor = form->findChild<QLineEdit*>("ED_Anchor");
        auto* group = form->findChild<QComboBox*>("CB_Index");
        auto* slot = form->findChild<QLineEdit*>("ED_Slot");
        if (!anchor || !group || !slot || anchor->text() == "0" || group->currentIndex() < 0)
            return;
        const int groupSlot = (group->currentIndex() + 2) / 2;
        for (int r = 0; r < list->RowEditors().Rows(); ++r) {
            const std::vector<QWidget*>& editors = list->RowEditors().Editors(r);
            if (std::find(editors.begin(), editors.end(), slot) == editors.end())
                continue;
            slot->setText(QString::number(groupSlot));
            if (list->SetComputed(r, std::to_string(groupSlot), {{nullptr, 0}}))
                ++fires;
        }
    }
};

// The judge finds rows written other than the user named: the 802.1Q VLAN's forwarding and MAC
// filter tables writing under the VLAN of their first write, not the one the form shows now (the
// owner's line it was opened from); the same tables keeping the VLAN of their first opening, shown
// in their VLAN ID too, while their lists follow the owner's line chosen now; and Trap Receivers'
// Remove, pressed with no receiver chosen and no address typed, removing the first one listed. And
// Port Trunking moving an anchor read in another slot into the group's own with nothing changed.
TEST_F(PropertyTest, PlantedRowsAndAnchorsAreCaught)
{
    ASSERT_NE(nullptr, main_);
    main_->show();
    modules::testing::Settle(main_);
    const std::vector<modules::testing::WalkState> modes = VlanModes();
    const std::vector<modules::testing::FoundForm> forms =
        modules::testing::WalkForms(main_, modules::testing::PortPressedIn(main_, {modes[2]})).forms;
    using namespace modules::testing;
    const std::string forwarding = "1.3.6.1.4.1.32473.11.28.2.9.1.1.5";
    const std::string filter = "1.3.6.1.4.1.32473.11.28.2.9.3.1.3";
    const std::string otherRow = "other than the one the user named";
    // The forwarding table is written under another VLAN than its first in few uses: one in seeds
    // 1 to 3, six in 1 to 6.
    const std::vector<uint64_t> moreSeeds = {1, 2, 3, 4, 5, 6};
    const Plant plants[] = {
        {"^802.1Q VLAN / .* -> q802ForwardingForm$",
         std::make_shared<FirstWriteLead>(forwarding),
         otherRow,
         {},
         moreSeeds},
        {"^802.1Q VLAN / .* -> q802_MacFilter$", std::make_shared<FirstWriteLead>(filter), otherRow},
        {"^802.1Q VLAN / .* -> q802ForwardingForm$",
         std::make_shared<KeptLinkedLead>(forwarding),
         otherRow,
         {},
         moreSeeds},
        {"^802.1Q VLAN / .* -> q802_MacFilter$", std::make_shared<KeptLinkedLead>(filter), otherRow},
        // The random user seldom presses Remove with nothing chosen and nothing typed: seeds 6, 9
        // and 10 do.
        {"-> Trap_Receiver$",
         std::make_shared<FirstLineUnnamed>("1.3.6.1.4.1.32473.11.1.3.9.1.3", "2"),
         "a row the user did not name",
         {},
         {6, 9, 10}},
        // The anchors of groups Slot1.1 and Slot1.2 read in slot 2 (port 1, a member's number in
        // the groups' slot).
        {"-> Port_Trunk$",
         std::make_shared<AnchorIntoGroupSlot>(),
         "neither read nor entered",
         {"set 1.3.6.1.4.1.32473.11.28.2.6.1.1.2.1 2 17", "set 1.3.6.1.4.1.32473.11.28.2.6.1.1.2.2 2 17"}},
    };
    for (const Plant& plant : plants)
        EXPECT_LT(0, CaughtPlant(forms, *agent_, *data_, kGives, plant, {1, 2, 3}))
            << "not caught: " << plant.fault->what << " in " << plant.forms;
    modes[0].ready();
}

// A receiver whose community reads "0": Add/Modify sends nothing once the community the program
// holds reads so (after a read whose last receiver it is, or a write of it), and shows nothing,
// as the form should. The judge stays quiet by its table's rule; without the rule, those presses
// are its findings (the case is met).
TEST_F(PropertyTest, AddModifyOfAReceiverReadingZeroSendsNothingAndIsNoFault)
{
    ASSERT_NE(nullptr, main_);
    main_->show();
    modules::testing::Settle(main_);
    const std::vector<modules::testing::FoundForm> forms =
        modules::testing::WalkForms(main_, modules::testing::PortPressedIn(main_, {{}})).forms;
    const std::vector<std::string> device = {"set 1.3.6.1.4.1.32473.11.1.3.9.1.2.10.1.1.12 4 0"};
    const auto judged = [&](const modules::testing::ButtonGives& gives) {
        return modules::testing::JudgeFindings(forms, "-> Trap_Receiver$", *agent_, *data_, gives, device, {1, 2, 3},
                                               20);
    };
    for (const std::string& finding : judged(kGives))
        ADD_FAILURE() << finding;
    modules::testing::ButtonGives ruleless = kGives;
    for (modules::testing::ButtonGive& g : ruleless)
        g.sendsUnless.clear();
    const std::vector<std::string> findings = judged(ruleless);
    EXPECT_TRUE(std::any_of(findings.begin(), findings.end(),
                            [](const std::string& f) {
                                return f.find("a press sent nothing where its button must send") != std::string::npos;
                            }))
        << findings.size() << " findings without the rule";
}

// Interface 1 at the address the chassis answers at, which a write of it moves: the random user
// keeps it, as the run keeps its agent, whatever the address is. Interface 1 is written, always
// with that address, and the chassis still answers there after the runs.
TEST_F(PropertyTest, TheInterfaceAtTheAgentsOwnAddressIsKept)
{
    ASSERT_NE(nullptr, main_);
    main_->show();
    modules::testing::Settle(main_);
    const std::vector<modules::testing::FoundForm> forms =
        modules::testing::WalkForms(main_, modules::testing::PortPressedIn(main_, {{}})).forms;
    const std::string address = "1.3.6.1.4.1.32473.11.1.3.2.1.2.1";
    const size_t from = agent_->pdus().size();
    for (const std::string& finding : modules::testing::JudgeFindings(
             forms, "-> IP_Interface$", *agent_, *data_, kGives,
             {"set " + address + " 64 " + kAgentAddress, "follow " + address}, {7, 8, 9}, 40))
        ADD_FAILURE() << finding;
    int kept = 0;
    const std::vector<orvtest::AgentPdu> pdus = agent_->pdus();
    for (size_t i = from; i < pdus.size(); ++i)
        for (const orvtest::AgentVarbind& v : pdus[i].varbinds)
            if (pdus[i].type == "set" && v.oid == address) {
                EXPECT_EQ(kAgentAddress, v.value) << "interface 1 given another address";
                ++kept;
            }
    EXPECT_LT(0, kept);
    EXPECT_EQ(kAgentAddress, orvtest::snmpGetValue(address, kAgentAddress));
    agent_->control("reset");
}

TEST(ButtonGivesTest, EachListedValueIsGivenByItsButtonOnly)
{
    modules::testing::ExpectEachListedValueGiven(kGives);
}

// The mirroring's spare ports: a step before the chosen pair, never the pair itself.
TEST(ButtonGivesTest, SparePortIsOnlyAStep)
{
    using modules::testing::ReceivedSet;
    const char* source = "1.3.6.1.4.1.32473.11.28.2.5.1.1.2.1";
    auto set = [](const std::string& oid, const std::string& value) {
        ReceivedSet v;
        v.oid = oid;
        v.type = 2;
        v.value = value;
        return v;
    };
    const modules::testing::ClickFacts none{
        [](const std::string&, size_t) { return std::optional<modules::testing::LoggedValue>(); },
        [](const std::string&) { return std::set<std::string>(); }};
    const auto chosen = [](const ReceivedSet& v) { return v.value == "9"; }; // the user chose port 9
    struct Case {
        std::vector<ReceivedSet> click;
        bool given; // the first Set
    } cases[] = {
        {{set(source, "5"), set(source, "9")}, true},                     // spare, then the chosen port
        {{set(source, "5")}, false},                                      // the spare left as the entry
        {{set(source, "9"), set(source, "5")}, false},                    // the spare written last
        {{set(source, "5"), set(source, "6")}, false},                    // then a port nobody chose
        {{set(source, "0"), set(source, "9")}, false},                    // no port
        {{set(source, "5"), set(std::string(source) + "0", "9")}, false}, // then another instance
    };
    for (const Case& c : cases) {
        const bool given = modules::testing::GivenBy(kGives, "SniffCtrl", "Set", c.click, 0, none, chosen) != nullptr;
        EXPECT_EQ(c.given, given) << c.click[0].value << " then " << (c.click.size() > 1 ? c.click[1].value : "");
    }
}

// A trunk's anchor is worked out from the port typed, in the slot of the anchor read (the group's
// for a group without one); with nothing typed it is not worked out at all.
TEST(ButtonGivesTest, AnchorIsWorkedOut)
{
    struct Case {
        std::string group, read, typed, anchor;
        bool given;
    } cases[] = {
        {"3", "", "5", "21", true},    // group Slot2.1, port 5 typed
        {"4", "", "12", "28", true},   // group Slot2.2, port 12 typed
        {"3", "0", "5", "21", true},   // a group read with no anchor gets one in its slot
        {"3", "", "5", "37", false},   // another slot
        {"3", "", "", "21", false},    // no port typed
        {"3", "40", "5", "37", true},  // the slot of the anchor read, port 5 typed
        {"3", "40", "5", "21", false}, // the group's slot, though the anchor read is in slot 3
        {"3", "40", "", "24", false},  // moved into the group's slot with nothing typed
        {"3", "40", "", "40", false},  // as read: the answer holds it, not a working out
        {"3", "40", "5", "53", false}, // a slot neither the group's nor read
    };
    for (const Case& c : cases) {
        modules::testing::ReceivedSet v;
        v.oid = "1.3.6.1.4.1.32473.11.28.2.6.1.1.2." + c.group;
        v.type = 2;
        v.value = c.anchor;
        v.at = 10;
        const modules::testing::ClickFacts facts{
            [&](const std::string& oid, size_t) {
                return oid == v.oid && !c.read.empty()
                           ? std::optional<modules::testing::LoggedValue>({oid, 2, c.read, ""})
                           : std::nullopt;
            },
            [&](const std::string& column) {
                return column.empty() && !c.typed.empty() ? std::set<std::string>{c.typed} : std::set<std::string>{};
            }};
        EXPECT_EQ(c.given, modules::testing::GivenBy(kGives, "Port_Trunk", "Set", {v}, 0, facts,
                                                     [](const auto&) { return false; }) != nullptr)
            << "group " << c.group << ", read " << c.read << ", typed " << c.typed << " -> " << c.anchor;
    }
}

} // namespace
