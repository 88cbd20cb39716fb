// The display types' names in the hints of the set dialogs' fields and in the query window's
// tool tips: one table for both.
#include <mib/browser/core/AddTableRows.h>
#include <mib/browser/query/BrowserValues.h>

#include <gtest/gtest.h>

namespace {

TEST(HintTable, BothHintsNameEachDisplayTypeAlike)
{
    const struct {
        int type;
        const char* name; // null: a type without a hint
    } cases[] = {
        {0, "Universal"},    {1, "Boolean"},           {2, "Integer"},  {3, "Bit String"}, {4, "Octet String"},
        {5, "NULL"},         {6, "Object Identifier"}, {7, "UInteger"}, {16, "Sequence"},  {17, "Set"},
        {64, "IP Address"},  {65, "Counter"},          {66, "Gauge"},   {67, "Timeticks"}, {68, "Opaque"},
        {69, "Mac Address"}, {70, "Binary String"},    {128, "Bit8"},   {8, nullptr},      {71, nullptr},
        {192, nullptr},      {255, nullptr},
    };
    const snmpquery::QueryDialect& browser = maskell::BrowserDialect();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        EXPECT_EQ(maskell::SyntaxHint(std::uint8_t(c.type)), c.name ? std::string("SYNTAX:") + c.name : "");
        EXPECT_EQ(browser.hintText(c.type), c.name ? c.name : "Unkonwn DataType");
    }
}

} // namespace
