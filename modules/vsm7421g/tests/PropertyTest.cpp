// Random use of every form vsm7421g opens from its menus (with a port pressed) and their links,
// against the simulated switch answering each object at random; every Set is checked at the agent
// (modules/common/tests/FormProperty.h).
#include <modules/common/tests/FormProperty.h>
#include <modules/common/tests/FormRecordSuite.h>
#include <modules/vsm7421g/Main.h>

namespace {

// What the forms' buttons give of themselves: the judge's own table, beside what the switch
// answered and what the test's user entered.
const modules::testing::ButtonGives kGives = {
    // A forwarding entry is "valid" (3) or "invalid" (2); a filter "dst-src-addr" (2) or "invalid" (3).
    {"ForwardingForm", "Add/Update", "1.3.6.1.4.1.32473.11.24.4.1.1.5", 2, {"3"}},
    {"ForwardingForm", "Delete", "1.3.6.1.4.1.32473.11.24.4.1.1.5", 2, {"2"}},
    {"MACFilteringForm", "Add/Update", "1.3.6.1.4.1.32473.11.24.4.2.1.3", 2, {"2"}},
    {"MACFilteringForm", "Delete", "1.3.6.1.4.1.32473.11.24.4.2.1.3", 2, {"3"}},
    {"TrapReceiversForm", "Add/Update", "1.3.6.1.4.1.32473.11.1.3.9.1.3", 2, {"3"}},
    {"TrapReceiversForm", "Delete", "1.3.6.1.4.1.32473.11.1.3.9.1.3", 2, {"2"}},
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
    // A new source that is the destination now goes through a spare source port first.
    {"MirroringConfigForm", "Set", "1.3.6.1.4.1.32473.11.24.7.1.1.2", 2, {"1", "2", "3"}, {}, true},
};

using namespace vsm7421g;

constexpr char kModel[] = "vsm7421g-slot1";

using PropertyTest = modules::testing::FormRecordSuite<TMainForm, int, kModel, CreateMainForm>;

// With the suite's fixed seeds; scripts/form-property.sh runs it longer with random ones.
TEST_F(PropertyTest, EveryFormSendsOnlyWhatWasReadOrEntered)
{
    ASSERT_NE(nullptr, main_);
    modules::testing::RunSwitchProperty(main_, *agent_, *data_, kGives, {1, 2});
}

TEST(ButtonGivesTest, EachListedValueIsGivenByItsButtonOnly)
{
    modules::testing::ExpectEachListedValueGiven(kGives);
}

} // namespace
