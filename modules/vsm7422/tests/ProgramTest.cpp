// The vsm7422 program as the network manager starts it from an installation.
#include <tests/support/TestSupport.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace {

using namespace std::chrono_literals;

class ProgramTest : public ::testing::Test {
protected:
    // True once the program started with its output in `log` reports its window.
    static bool shown(const std::string& log)
    {
        return orvtest::waitFor([&] { return orvtest::fileText(log).find("window shown") != std::string::npos; }, 30s);
    }

    orvtest::ProgramFolders folders;
    orvtest::ModuleInstall install;
    orvtest::SimSwitch agent{"vsm7422"};
};

TEST_F(ProgramTest, EveryStartOpensItsOwnWindow)
{
    ASSERT_EQ(install.root() + "/bin/vsm7422",
              install.exePathFor(orvtest::ModuleInstall::sysObjectIdOf("127.0.0.1", "public")));
    orvtest::TempDir out;
    // No single-instance test: a second start for the same switch opens its own window.
    std::vector<orvtest::Process> starts;
    for (const char* log : {"first.log", "second.log"}) {
        starts.push_back(install.start("127.0.0.1", "public", "private", out.file(log)));
        ASSERT_TRUE(shown(out.file(log))) << orvtest::fileText(out.file(log));
        EXPECT_NE(std::string::npos, orvtest::fileText(out.file(log)).find("VSM-7422:127.0.0.1"));
    }
    for (const orvtest::Process& p : starts) {
        EXPECT_TRUE(p.running());
        // The communities are gone from the process table.
        const std::string cmdline = orvtest::fileText("/proc/" + std::to_string(p.pid()) + "/cmdline");
        for (const char* community : {"public", "private"})
            EXPECT_EQ(std::string::npos, cmdline.find(community)) << community;
    }
    // SIGTERM ends each cleanly, and neither leaves anything behind.
    for (size_t i = 0; i < starts.size(); ++i) {
        const int pid = starts[i].pid();
        EXPECT_EQ(0, starts[i].terminate(30s)) << orvtest::fileText(out.file(i == 0 ? "first.log" : "second.log"));
        EXPECT_EQ(std::vector<std::string>{}, folders.leftBehind(pid));
    }
}

TEST_F(ProgramTest, WithoutACommunityTheStartEndsWithItsMessage)
{
    const std::string exe = install.exePathFor(orvtest::ModuleInstall::sysObjectIdOf("127.0.0.1", "public"));
    ASSERT_FALSE(exe.empty());
    const size_t logged = agent.log().size();
    // An empty /W counts as missing.
    auto missing = orvtest::run({exe, "/I127.0.0.1", "/Rpublic", "/W"}, 180s);
    EXPECT_EQ(1, missing.exitCode) << missing.err;
    EXPECT_NE(std::string::npos, missing.err.find("This module is only used in the Orvanto or HP-Openview."));
    EXPECT_EQ(logged, agent.log().size());
}

} // namespace
