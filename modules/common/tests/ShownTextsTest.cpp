// What the form tests take as newly shown after a click: only the lines a memo added and the
// panels that changed, so an "Ok" of an earlier click is not taken for this one's, and this one's
// is seen though an earlier line reads the same.
#include "FormRecordCases.h"

#include <gtest/gtest.h>

namespace {

using modules::testing::ShownSince;
using modules::testing::ShownTexts;

TEST(ShownSince, TakesOnlyWhatTheClickAdded)
{
    const std::string ok = "Set: Ok!. Request:802.1Q VLAN. Received at 01:38:10 PM";
    const std::string refused = "Set: The last read failed: nothing was written until a read succeeds!.";
    struct Case {
        const char* name;
        ShownTexts before, after;
        std::string said;
    } cases[] = {
        {"a refusal added under an earlier Ok",
         {"Get: Ok!\n" + ok + "\nGet: Gen error!", ""},
         {"Get: Ok!\n" + ok + "\nGet: Gen error!\n" + refused, ""},
         refused + "\n"},
        {"an Ok added under an Ok alike", {"Get: Ok!\n" + ok, ""}, {"Get: Ok!\n" + ok + "\n" + ok, ""}, ok + "\n"},
        {"a memo that drops its oldest line", {"Get: Ok!\n" + ok, ""}, {ok + "\n" + refused, ""}, refused + "\n"},
        {"a memo cleared, then written", {"Get: Ok!\n" + ok, ""}, {refused, ""}, refused + "\n"},
        {"a panel that changed", {"", ok}, {"", refused}, refused + "\n"},
        {"nothing changed", {"Get: Ok!\n" + ok, ok}, {"Get: Ok!\n" + ok, ok}, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.said, ShownSince(c.before, c.after)) << c.name;
}

} // namespace
