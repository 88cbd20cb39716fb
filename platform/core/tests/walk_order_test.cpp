// The order a walk goes on by: object identifiers compared as agents order them.
#include <plat/WalkOrder.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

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

// A step of a table walk: each column's answer, the step's row and where each column stands.
TEST(WalkOrder, ATableStepListsTheLeastRowAnyColumnHolds)
{
    using Cell = plat::TableWalkStep::Cell;
    const std::string a = "1.3.6.1.2.1.2.2.1.1", b = "1.3.6.1.2.1.2.2.1.2", c = "1.3.6.1.2.1.2.2.1.3";
    const struct {
        const char* name;
        const char* asked;
        std::vector<std::string> answers; // for a, b and c
        bool movesOn;
        bool ended;
        const char* row;
        std::vector<Cell> cells;
    } cases[] = {
        {"a full row", "2", {a + ".3", b + ".3", c + ".3"}, true, false, "3", {Cell::InRow, Cell::InRow, Cell::InRow}},
        {"the first step",
         "",
         {a + ".1", b + ".1", c + ".1"},
         true,
         false,
         "1",
         {Cell::InRow, Cell::InRow, Cell::InRow}},
        // A column the agent leaves out answers the next column's first object: ended for itself.
        {"an empty middle column",
         "",
         {a + ".1", c + ".1", c + ".1"},
         true,
         false,
         "1",
         {Cell::InRow, Cell::Ended, Cell::InRow}},
        // Column 1 ends at column 10's first object: by whole sub-identifiers.
        {"by whole sub-identifiers",
         "5",
         {"1.3.6.1.2.1.2.2.1.10.1", b + ".6"},
         true,
         false,
         "6",
         {Cell::Ended, Cell::InRow}},
        {"an empty last column",
         "5",
         {a + ".6", b + ".6", "1.3.6.1.2.1.2.2.1.4.1"},
         true,
         false,
         "6",
         {Cell::InRow, Cell::InRow, Cell::Ended}},
        // A hole, in the first column too: the least row, the later ones unknown in it.
        {"holes",
         "1",
         {a + ".4", b + ".2", c + ".10"},
         true,
         false,
         "2",
         {Cell::LaterRow, Cell::InRow, Cell::LaterRow}},
        {"rows by number, not text", "1", {a + ".10", b + ".9"}, true, false, "9", {Cell::LaterRow, Cell::InRow}},
        {"the end of the view", "5", {"", b + ".6", ""}, true, false, "6", {Cell::Ended, Cell::InRow, Cell::Ended}},
        {"every column past itself",
         "5",
         {b + ".1", c + ".1", "1.3.6.1.2.1.2.3"},
         true,
         true,
         "",
         {Cell::Ended, Cell::Ended, Cell::Ended}},
        // An answer at or before the object asked about ends the walk, whatever the others did.
        {"a row again", "5", {a + ".6", b + ".5", c + ".6"}, false, false, "6", {}},
        {"an earlier row", "5", {a + ".1", b + ".6"}, false, false, "6", {}},
        {"the column itself", "", {a, b + ".1"}, false, false, "1", {}},
        {"an object before the column", "5", {a + ".6", "1.3.6.1.2.1.1.1.0"}, false, false, "6", {}},
    };
    for (const auto& t : cases) {
        SCOPED_TRACE(t.name);
        const std::string columns[] = {a, b, c};
        plat::TableWalkStep step(t.asked);
        for (std::size_t i = 0; i < t.answers.size(); ++i)
            step.take(columns[i], t.answers[i]);
        EXPECT_EQ(t.movesOn, step.movesOn());
        if (!t.movesOn)
            continue;
        EXPECT_EQ(t.ended, step.ended());
        EXPECT_EQ(t.row, step.row());
        for (std::size_t i = 0; i < t.cells.size(); ++i)
            EXPECT_EQ(t.cells[i], step.cell(columns[i], t.answers[i])) << i;
    }
}

} // namespace
