// Random use of every form Brantel opens for a /T value it knows, against the simulated switch
// answering each object at random; every Set is checked at the agent
// (modules/common/tests/FormProperty.h).
#include <modules/brantel/BrantelForms.h>
#include <modules/brantel/Mainform.h>
#include <modules/common/tests/FormProperty.h>
#include <modules/common/tests/FormRecordSuite.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

// What the forms' buttons give of themselves: the judge's own table, beside what the switch
// answered and what the test's user entered.
using modules::testing::Give;

const modules::testing::ButtonGives kGives = {
    // A VLAN's IGMP row: created by Add ("createAndGo"), taken away by Remove ("destroy").
    {"IGMPForm", "Add", "1.3.6.1.4.1.32473.12.2.3.3.1.7", 2, {"4"}, {}, Give::Must},
    {"IGMPForm", "Remove", "1.3.6.1.4.1.32473.12.2.3.3.1.7", 2, {"6"}, {}, Give::Must},
    {"Trap_Receiver", "Add/Modify", "1.3.6.1.4.1.32473.12.1.4.1.1.3", 2, {"3"}, {}, Give::Must},
    {"Trap_Receiver", "Remove", "1.3.6.1.4.1.32473.12.1.4.1.1.3", 2, {"2"}, {}, Give::Must},
};

using namespace brantel;

constexpr char kModel[] = "vsm7422";

TMain_Form* OpenMain(const modules::ModuleArguments& args)
{
    return new TMain_Form(args);
}

class PropertyTest : public modules::testing::FormRecordSuite<TMain_Form, int, kModel, OpenMain> {
protected:
    // Every form the program opens for a /T value it knows; each opening is a new form, as each
    // start of the program makes one.
    static modules::testing::Walk BrantelWalk()
    {
        modules::testing::Walk walk;
        for (const std::string& name : BrantelTableParameters()) {
            auto run = [name](const modules::testing::InWindow& body) {
                std::unique_ptr<plat::Form> form(CreateBrantelForm(name, *main_));
                if (!form)
                    return false;
                form->show();
                modules::testing::Settle(form.get());
                body(*form);
                form->hide();
                modules::testing::SettleAll();
                return true;
            };
            std::unique_ptr<plat::Form> probe(CreateBrantelForm(name, *main_));
            walk.Tried("/T" + name, probe != nullptr);
            if (probe && modules::testing::WritesSomething(probe.get()))
                walk.Add({"/T" + name, probe->objectName().toStdString(), run}, *probe);
        }
        return walk;
    }
};

TEST_F(PropertyTest, EveryFormSendsOnlyWhatWasReadOrEntered)
{
    ASSERT_NE(nullptr, main_);
    modules::testing::Walk walk = BrantelWalk();
    modules::testing::RunFormProperty(walk, *agent_, *data_, kGives, modules::testing::kSuiteSeeds);
}

// The judge finds faults planted in the forms: a Remove of an IGMP entry that sends nothing and says
// nothing (its button must send the entry's state); a community typed for one receiver carried
// into the receiver chosen next, and one typed for a new receiver (no receiver chosen) carried into
// every receiver chosen after it (a value neither read nor entered for that row); and a receiver's
// write that goes to another listed receiver than the one chosen.
TEST_F(PropertyTest, PlantedFaultsAreCaught)
{
    ASSERT_NE(nullptr, main_);
    const std::vector<modules::testing::FoundForm> forms = BrantelWalk().forms;
    const std::string receivers = "1.3.6.1.4.1.32473.12.1.4.1.1.";
    using namespace modules::testing;
    const Plant plants[] = {
        {"^/TBrantel_IGMP$", std::make_shared<SilentWrite>("1.3.6.1.4.1.32473.12.2.3.3.1.7", "6"), "sent nothing"},
        {"^/TBrantel_Trap$", std::make_shared<CarriedEdit>(receivers + "2", false), "neither read nor entered"},
        // Written only where the user presses Add/Modify before typing the line's community again:
        // seeds 3 to 5 do.
        {"^/TBrantel_Trap$",
         std::make_shared<CarriedEdit>(receivers + "2", true),
         "neither read nor entered",
         {},
         {1, 2, 3, 4, 5}},
        {"^/TBrantel_Trap$", std::make_shared<OtherLine>(receivers + "3"), "other than the one the user named"},
    };
    for (const Plant& plant : plants)
        EXPECT_LT(0, CaughtPlant(forms, *agent_, *data_, kGives, plant, {1, 2, 3}))
            << "not caught: " << plant.fault->what << " in " << plant.forms;
}

// Four receivers listed: a fifth is refused with "Too many items!", and a press again within the
// same second shows the same line (no new text). The judge takes that for the refusal it is.
TEST_F(PropertyTest, AFifthReceiverRefusedAgainIsARefusalSeen)
{
    ASSERT_NE(nullptr, main_);
    const std::string receiver = "1.3.6.1.4.1.32473.12.1.4.1.1.";
    std::vector<std::string> device;
    for (const char* address : {"192.168.0.7", "192.168.0.8"})
        device.insert(device.end(),
                      {"set " + receiver + "1." + address + " 64 " + address,
                       "set " + receiver + "2." + address + " 4 audit", "set " + receiver + "3." + address + " 2 3"});
    for (const std::string& finding : modules::testing::JudgeFindings(BrantelWalk().forms, "^/TBrantel_Trap$", *agent_,
                                                                      *data_, kGives, device, {1, 2, 3, 4}, 40))
        ADD_FAILURE() << finding;
}

// Whether the window shows a refusal of a press that sent nothing: a new line that is no Ok, or
// the last write line of a memo or status line still refusing with a time within the press (said
// again within its second); an Ok, or a refusal of a second before the press, is none.
TEST(RefusalShownTest, ARefusalToldWithinThePressIsSeen)
{
    using modules::testing::FormProperty;
    const long at = 12 * 3600 + 36 * 60 + 7; // 12:36:07 PM
    struct Case {
        std::string said;
        std::vector<std::string> shown;
        std::pair<long, long> during;
        bool seen;
    } cases[] = {
        {"Set:Too many items!.Received at 12:36:07 PM.\n", {}, {at, at}, true},
        {"", {"Set:Too many items!.Received at 12:36:07 PM."}, {at, at}, true},
        {"", {"Set:Too many items!.Received at 12:36:07 PM."}, {at - 1, at}, true},
        {"", {"Set:Too many items!.Received at 12:36:07 PM."}, {at + 1, at + 2}, false}, // an earlier one
        {"", {"Set:Ok!.Received at 12:36:07 PM."}, {at, at}, false},
        {"",
         {"Get:Ok!.Received at 12:36:06 PM.\nSet:Too many items!.Received at 12:36:07 PM.\nGet:Ok!."},
         {at, at},
         true},
        {"", {"Set: Too many items!. Received at 12:00:01 AM"}, {86399, 1}, true}, // across midnight
        {"", {"Set: Too many items!. Received at 12:00:01 AM"}, {2, 3}, false},
        {"", {"Set:Too many items!.Received at 12:36:07 PM."}, {-1, -1}, false}, // no time known
        {"", {"Set:Bad value type in field(Community String) nothing was written"}, {-1, -1}, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.seen, FormProperty::RefusalShown(c.said, "", c.shown, c.during))
            << (c.shown.empty() ? c.said : c.shown.back()) << " during " << c.during.first << "-" << c.during.second;
    EXPECT_TRUE(FormProperty::RefusalShown("", "Please Enter IP Address !\n", {}, {at, at}));
}

// The seeds of ORV_PROPERTY_SEEDS: apart by commas or blanks; anything else refuses the list whole.
TEST(PropertySeedsTest, SeedsApartByCommasOrBlanks)
{
    struct Case {
        std::string list;
        std::optional<std::vector<uint64_t>> seeds;
    } cases[] = {
        {"2 1800084265", std::vector<uint64_t>{2, 1800084265}},
        {"1,2,3", std::vector<uint64_t>{1, 2, 3}},
        {" 5 ,\t8\n", std::vector<uint64_t>{5, 8}},
        {"18446744073709551615", std::vector<uint64_t>{18446744073709551615ull}},
        {"18446744073709551616", std::nullopt},
        {"2;3", std::nullopt},
        {"-1", std::nullopt},
        {"+1", std::nullopt},
        {"seven", std::nullopt},
        {"0x10", std::nullopt},
        {" , ", std::nullopt},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_EQ(c.seeds, modules::testing::ParseSeeds(c.list, error)) << c.list;
        EXPECT_EQ(c.seeds.has_value(), error.empty()) << c.list << ": " << error;
    }
}

TEST(ButtonGivesTest, EachListedValueIsGivenByItsButtonOnly)
{
    modules::testing::ExpectEachListedValueGiven(kGives);
}

// The row the window names, as the judge reads it from the index columns' texts: the instance of a
// Set must end with them.
TEST(NamedRowTest, AnInstanceEndsWithTheIndexShown)
{
    static const devlib::OidLabel kGroups[] = {{1, "Slot1.1"}, {2, "Slot1.2"}, {}};
    const devlib::OidDescriptor vlan{"1.1", "VLAN", devlib::CV_TYPE_INTEGER};
    const devlib::OidDescriptor mac{"1.2", "MAC", devlib::CV_TYPE_MAC};
    const devlib::OidDescriptor address{"1.3", "Address", devlib::CV_TYPE_IPADDRESS};
    const devlib::OidDescriptor group{"1.4", "Group", devlib::CV_TYPE_INTEGER, 0, kGroups};
    const devlib::OidDescriptor name{"1.5", "Name", devlib::CV_TYPE_OCTETS};
    struct Case {
        std::vector<std::pair<const devlib::OidDescriptor*, std::string>> shown;
        std::string instance;
        bool names;
    } cases[] = {
        {{{&vlan, "10"}, {&mac, "00A0C900000A"}}, "10.0.160.201.0.0.10", true},
        {{{&vlan, "10"}, {&mac, "00-a0-c9-00-00-0a"}}, "10.0.160.201.0.0.10", true},
        {{{&vlan, "10"}, {&mac, "00A0C900000A"}}, "5.0.160.201.0.0.10", false}, // another VLAN's entry
        {{{&vlan, "10"}, {&mac, "00A0C900000A"}}, "10.0.160.201.0.0.11", false},
        {{{&address, "192.168.0.5"}}, "192.168.0.5", true},
        {{{&address, "192.168.0.5"}}, "192.168.0.6", false}, // the next listed receiver
        {{{&group, "Slot1.2"}}, "2", true},
        {{{&group, "Slot1.2"}}, "1", false},
        {{{&name, "ab"}}, "2.97.98", true}, // a text's length before its bytes, or none
        {{{&name, "ab"}}, "97.98", true},
        {{{&name, "ab"}}, "2.97.99", false},
        {{{&vlan, "7"}}, "3.7", true}, // a part the form fixes before the index (a port)
    };
    for (const Case& c : cases) {
        std::vector<modules::testing::IndexWays> columns;
        for (const auto& [row, text] : c.shown)
            columns.push_back(modules::testing::IndexWaysOf(*row, text));
        EXPECT_EQ(c.names, modules::testing::EndsWithIndex(modules::testing::SubIds(c.instance), columns))
            << c.shown.front().second << " ... -> " << c.instance;
    }
    // Texts that say nothing of the column's type name no row.
    EXPECT_TRUE(modules::testing::IndexWaysOf(mac, "00A0C9").empty());
    EXPECT_TRUE(modules::testing::IndexWaysOf(address, "10.0.0").empty());
    EXPECT_TRUE(modules::testing::IndexWaysOf(vlan, "").empty());
    EXPECT_TRUE(modules::testing::IndexWaysOf(vlan, "ten").empty());
}

} // namespace
