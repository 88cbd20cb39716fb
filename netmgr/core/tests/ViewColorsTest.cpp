// ViewColor.ini: the four pane colours read and written back.
#include <netmgr/core/data/ViewColors.h>
#include <plat/Paths.h>
#include <tests/support/TestSupport.h>

#include <gtest/gtest.h>

#include <fstream>

using namespace netmgr;

// The list colour is found by position, so it has a value only when a fourth line exists and holds
// a number. A word there, a two-line file and a missing file all give nullopt.
TEST(ViewColorFile, FourthLineIsTheListColour)
{
    orvtest::TempDir dir;
    // The unnamed stream is destroyed at the end of its statement, which flushes and closes the
    // file before it is read back. Binary mode keeps the line ends exactly as given.
    auto write = [&](const std::string& body) {
        const std::string path = dir.path() + "/ViewColor.ini";
        std::ofstream(path, std::ios::binary) << body;
        return ReadViewColors(path).Lines[ListColorLine];
    };
    EXPECT_EQ(write("1\r\n2\r\n3\r\n16777215\r\n"), 16777215);
    EXPECT_EQ(write("1\n2\n3\n255"), 255); // no line end after the last line: no digit lost
    EXPECT_EQ(write("1\n2\n3\nblue\n"), std::nullopt);
    EXPECT_EQ(write("1\n2\n"), std::nullopt);
    EXPECT_EQ(ReadViewColors(dir.path() + "/missing.ini").Lines[ListColorLine], std::nullopt);
}

TEST(ViewColorFile, LinesRoundTripAndBadLinesAreTold)
{
    orvtest::TempDir dir;
    const std::string path = dir.file(kViewColorFileName);
    EXPECT_FALSE(ReadViewColors(path).Found);

    const ViewColorLines four = {255, -2147483643, 0, 65280};
    ASSERT_TRUE(WriteViewColors(path, four));
    EXPECT_EQ(ReadViewColors(path).Lines, four);
    std::string text;
    plat::readFile(path, text);
    EXPECT_EQ(text, "255\n-2147483643\n0\n65280\n");

    // Without a list colour the file keeps three lines; a gap ends the file there.
    EXPECT_EQ(ViewColorsText({1, 2, 3, std::nullopt}), "1\n2\n3\n");
    // The 3 and 4 after the gap are dropped: written out, 3 would move up to line two and be read
    // as the messages colour.
    EXPECT_EQ(ViewColorsText({1, std::nullopt, 3, 4}), "1\n");

    // A bad line still takes up its place, so abc spoils only the second colour and 7 is read as
    // the third.
    dir.write(kViewColorFileName, "255\nabc\n7\n");
    const ViewColors bad = ReadViewColors(path);
    EXPECT_TRUE(bad.Found);
    EXPECT_EQ(bad.Lines[TreeColorLine], 255);
    EXPECT_TRUE(bad.Bad[MessagesColorLine]);
    EXPECT_FALSE(bad.Bad[TrapsColorLine]);
    EXPECT_EQ(bad.Lines[TrapsColorLine], 7);

    std::string error;
    EXPECT_FALSE(WriteViewColors(dir.file("no/such/ViewColor.ini"), four, &error));
    EXPECT_NE(error.find("no/such/ViewColor.ini"), std::string::npos) << error;
}
