// The order a walk goes on by: object identifiers compared as agents order them.
#include <plat/WalkOrder.h>

#include <gtest/gtest.h>

namespace {

TEST(WalkOrder, IdentifiersOrderAsAgentsKeepThem)
{
    const struct {
        const char* a;
        const char* b;
        int order;
    } cases[] = {
        {"1.3.6.1.2.1.2.2.1.2.10", "1.3.6.1.2.1.2.2.1.2.9", 1}, // by number, not by text
        {"1.3.6.1.2.1.2.2.1.2", "1.3.6.1.2.1.2.2.1.2.1", -1},   // the start of the other first
        {".1.3.6.1", "1.3.6.1", 0},                             // a leading dot is passed over
        {"1.3.6.1.4.1.99.4294967295", "1.3.6.1.4.1.99.4294967296", -1},
        {"1.3.6.1.4.1.99.123456789012345678901234567890", "1.3.6.1.4.1.99.99999999999999999999999999999", 1},
        {"1.3.007", "1.3.7", 0},
        {"", "0", -1},
        {"", "", 0},
        {"1.x", "1.2", 1}, // a part that is no number after the numbers
        {"2.1", "10", -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " / " + c.b);
        EXPECT_EQ(c.order, plat::compareOids(c.a, c.b));
        EXPECT_EQ(-c.order, plat::compareOids(c.b, c.a));
    }
}

TEST(WalkOrder, OnlyAnAnswerAfterTheOneAskedMovesAWalkOn)
{
    EXPECT_TRUE(plat::walkMovesOn("1.3.6.1.2.1.2.2.1.1", "1.3.6.1.2.1.2.2.1.1.1"));
    EXPECT_TRUE(plat::walkMovesOn("", "1"));
    EXPECT_TRUE(plat::walkMovesOn("1.3.6.1.2.1.2.2.1.1.5", "1.3.6.1.2.1.2.2.1.2.1"));
    // The same row again, an earlier one.
    EXPECT_FALSE(plat::walkMovesOn("1.3.6.1.2.1.2.2.1.1.5", "1.3.6.1.2.1.2.2.1.1.5"));
    EXPECT_FALSE(plat::walkMovesOn("1.3.6.1.2.1.2.2.1.1.5", "1.3.6.1.2.1.2.2.1.1.1"));
    EXPECT_FALSE(plat::walkMovesOn("1.3.6.1.2.1.2.2.1.1.5", "1.3.6.1.2.1.2.2.1.1"));
}

} // namespace
