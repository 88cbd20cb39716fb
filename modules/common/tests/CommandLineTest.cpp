// The switch modules' command line: where a switch counts, what its value is, and when the
// agent arguments are complete.
#include <modules/common/ModuleCommandLine.h>
#include <modules/common/ModuleStart.h>

#include <gtest/gtest.h>

using namespace modules;

namespace {

struct Case {
    std::vector<std::string> args;
    std::string address, name, read, write;
    bool complete;
};

TEST(ModuleCommandLine, SwitchesCountOnlyAtTheStartOfAnArgument)
{
    const Case cases[] = {
        // other characters before /I: not a switch, so the address is missing
        {{"x/I10.0.0.5", "/Rpublic", "/Wprivate"}, "", "", "public", "private", false},
        // a community holding "/I" does not redirect the address
        {{"/I10.0.0.5/Rpublic", "/Wprivate"}, "10.0.0.5/Rpublic", "", "", "private", false},
        {{"/i10.0.0.5", "/Rpublic", "/Wprivate"}, "", "", "public", "private", false},
        {{"/I10.0.0.5", "/Rpublic", "/W"}, "10.0.0.5", "", "public", "", false},
        // a later argument of the same switch wins
        {{"/I10.0.0.5", "/I10.0.0.6", "/Rpublic", "/Wprivate"}, "10.0.0.6", "", "public", "private", true},
        {{"/R/Ixyz", "/I10.0.0.5", "/Wprivate"}, "10.0.0.5", "", "/Ixyz", "private", true},
        {{"/NCore", "/I10.0.0.5", "/Rpublic", "/Wprivate", "other"}, "10.0.0.5", "Core", "public", "private", true},
    };
    for (const Case& c : cases) {
        const ModuleArguments a = ReadModuleArguments(c.args);
        SCOPED_TRACE(c.args.front());
        EXPECT_EQ(c.address, a.address);
        EXPECT_EQ(c.name, a.name);
        EXPECT_EQ(c.read, a.readCommunity);
        EXPECT_EQ(c.write, a.writeCommunity);
        EXPECT_EQ(c.complete, HasAgentArguments(a));
    }
}

TEST(ModuleCommandLine, TitleAndTableSwitch)
{
    const ModuleArguments a = ReadModuleArguments({"/I10.0.0.5", "/TBrantel_Trap"});
    EXPECT_EQ("VSM7421G : 10.0.0.5", ModuleTitle(a, "VSM7421G"));
    EXPECT_EQ("Brantel_Trap", a.table);
    EXPECT_EQ("Edge : 10.0.0.5", ModuleTitle(ReadModuleArguments({"/NEdge", "/I10.0.0.5"}), "VSM9000"));
}

// The start copies the arguments whole and overwrites the communities in the argument memory,
// switches and lengths kept; only a switch at the start of an argument holds one.
TEST(ModuleCommandLine, CommunitiesAreOverwrittenInArgumentMemory)
{
    char prog[] = "vsm7421g", addr[] = "/I10.0.0.5", read[] = "/Rsecret1", write[] = "/Wsecret2", late[] = "x/Rno";
    char* argv[] = {prog, addr, read, write, late, nullptr};
    const std::vector<std::string> args = plat::takeArguments(5, argv, ModuleProgramStart().secrets);
    EXPECT_EQ((std::vector<std::string>{"/I10.0.0.5", "/Rsecret1", "/Wsecret2", "x/Rno"}), args);
    EXPECT_STREQ("/I10.0.0.5", argv[1]);
    EXPECT_STREQ("/R*******", argv[2]);
    EXPECT_STREQ("/W*******", argv[3]);
    EXPECT_STREQ("x/Rno", argv[4]);
}

} // namespace
