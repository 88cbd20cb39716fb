// The switch modules' command line: where a switch counts, what its value is, and when the
// agent arguments are complete.
#include <modules/common/ModuleCommandLine.h>
#include <modules/common/ModuleStart.h>

#include <gtest/gtest.h>

#include <cstring>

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

TEST(ModuleCommandLine, CommunitiesAreOverwrittenInArgumentMemory)
{
    char prog[] = "vsm7421g", addr[] = "/I10.0.0.5", read[] = "/Rsecret1", write[] = "/Wsecret2";
    char* argv[] = {prog, addr, read, write, nullptr};
    HideCommunities(4, argv);
    EXPECT_STREQ("/I10.0.0.5", argv[1]);
    EXPECT_EQ(nullptr, std::strstr(argv[2], "secret1"));
    EXPECT_EQ(nullptr, std::strstr(argv[3], "secret2"));
    EXPECT_EQ(std::strlen("/Rsecret1"), std::strlen(argv[2]));
}

}  // namespace
