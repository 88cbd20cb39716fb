// Starting the programs of the menu items: the registry values of the installations decide where
// each program lies; stub programs record the arguments they were started with.
#include <devlib/core/CvSnmpControl.h>
#include <modules/vsm7422/Vsm7422MainForm.h>
#include <plat/Controls.h>
#include <plat/Registry.h>
#include <plat/WindowDirectory.h>
#include <plat/testing/GuiTest.h>
#include <tests/support/TestSupport.h>

#include <QAction>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace vsm7422::testing {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// Ends in a backslash because the tests append the executable's name to it directly. The other two
// are whole keys, whose value names are passed separately.
constexpr const char* kAppPaths = "\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\";
constexpr const char* kIconPath = "\\SOFTWARE\\Corvane\\Modules\\IconPath";
constexpr const char* kOpenView = "\\SOFTWARE\\Hewlett-Packard\\OpenView";
// Serves as the name of a value under kIconPath, not as a key of its own.
constexpr const char* kVsm7422 = "1.3.6.1.4.1.32473.10.36.1.11";

// A stub program that writes its path and arguments, one a line, to <program>.args.
void stub(const std::string& path)
{
    // An ofstream creates no folders and would fail silently without the program's parent folder.
    fs::create_directories(fs::path(path).parent_path());
    // Written whole and then renamed: the test reads it as soon as it is there.
    std::ofstream(path) << "#!/bin/sh\nprintf '%s\\n' \"$0\" \"$@\" > \"$0.part\" && mv \"$0.part\" \"$0.args\"\n";
    // A newly written file has no execute permission, so the script could not be started without
    // this. The temporary stream above has been closed by now, so the text is complete on disk.
    fs::permissions(path, fs::perms::owner_all);
}

// Waits for the stub's record and returns its lines: the program's path first, then one line per
// argument. A full start gives five lines, path, /I, /R, /W and /T, so index 4 is the form switch.
// The result is empty if nothing started in time, which is why callers check the size before
// indexing. The record is not deleted, so a second start of the same program would find the first
// one's.
std::vector<std::string> recorded(const std::string& program)
{
    std::vector<std::string> lines;
    if (!orvtest::waitFor([&] { return fs::exists(program + ".args"); }, 60s))
        return lines;
    std::istringstream in(orvtest::fileText(program + ".args"));
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

class LaunchTest : public ::testing::Test {
protected:
    // The environment is set before the form is built, and the agent is created before the form
    // that is given its address and community.
    void SetUp() override
    {
        plat::testing::ensureApplication();
        setenv("ORV_ROOT", root.path().c_str(), 1);
        setenv("ORV_USER_DIR", (root.path() + "/user").c_str(), 1);
        fs::create_directories(root.path() + "/user");
        fs::permissions(root.path() + "/user", fs::perms::owner_all);
        fs::create_directories(root.path() + "/etc");
        orvtest::SimSwitchOptions options;
        // The space, semicolon and $(x) would be split or expanded if a command line passed
        // through a shell unquoted. The form is given the same text below.
        options.readCommunity = "pub lic;$(x)";
        agent = std::make_unique<orvtest::SimSwitch>("vsm7422", options);
        modules::ModuleArguments args;
        args.address = "127.0.0.1";
        args.readCommunity = "pub lic;$(x)";
        args.writeCommunity = "private";
        form = new TMain_Form(args);
    }
    // Takes things down in the reverse of their making: the form goes while the session and agent
    // still exist, and the environment is restored last.
    void TearDown() override
    {
        delete form;
        devlib::DestroySnmpSession();
        agent.reset();
        unsetenv("ORV_ROOT");
        unsetenv("ORV_USER_DIR");
    }
    // Writes one registry value, creating the key if needed. A failed assertion here leaves only
    // this helper, and the calling test runs on.
    void value(const std::string& key, const std::string& name, const std::string& text)
    {
        plat::Registry reg;
        ASSERT_TRUE(reg.openKey(key, true));
        reg.writeString(name, text);
    }
    std::string status() const { return form->StatusBar->panel(0)->text(); }

    // Declared first and so destroyed last, after the agent and the form are gone.
    orvtest::TempDir root;
    std::unique_ptr<orvtest::SimSwitch> agent;
    TMain_Form* form = nullptr;
};

TEST_F(LaunchTest, TheInstallationsDecideTheProgramAndTheArgumentsArriveWhole)
{
    const std::string nm = root.path() + "/nm";
    value(std::string(kAppPaths) + "orvanto51.exe", "Path", nm);
    stub(nm + "/Orvanto/5.1/Bin/MIBs/MIB");
    form->Menu("IfTable1")->trigger();
    EXPECT_EQ((std::vector<std::string>{nm + "/Orvanto/5.1/Bin/MIBs/MIB", "/I127.0.0.1", "/Rpub lic;$(x)", "/Wprivate",
                                        "/TMIB_IFTable"}),
              recorded(nm + "/Orvanto/5.1/Bin/MIBs/MIB"));

    // Brantel lies two folders above the switch's icon.
    value(kIconPath, kVsm7422, nm + "/Bitmaps/Switch/dev.ico");
    // Taking dev.ico and then Switch off nm/Bitmaps/Switch/dev.ico leaves nm/Bitmaps, the folder
    // where Brantel is expected.
    stub(nm + "/Bitmaps/Brantel");
    form->Menu("PortTrunk1")->trigger();
    const auto brantel = recorded(nm + "/Bitmaps/Brantel");
    ASSERT_EQ(5u, brantel.size());
    EXPECT_EQ("/TBrantel_PortTrunk", brantel[4]);

    // A program that is not there.
    form->Menu("Mapping1")->trigger();
    EXPECT_EQ("No EXE File", status());

    // What the module holds without close-on-exec stays with it: the viewer holds its standard
    // streams only.
    orvtest::InheritableDescriptors leaks;
    // Replaces the stub at the same path, so the same menu item now starts the lister. The
    // descriptors held by leaks stay open through that start because the object lives to the end
    // of the test.
    orvtest::writeDescriptorLister(nm + "/Orvanto/5.1/Bin/MIBs/MIB");
    form->Menu("IfTable1")->trigger();
    const std::vector<std::string> listed = orvtest::listedDescriptors(nm + "/Orvanto/5.1/Bin/MIBs/MIB");
    EXPECT_EQ(orvtest::descriptorNumbers(listed), (std::vector<std::string>{"0", "1", "2"}))
        << ::testing::PrintToString(listed);
}

// OV_PATH is set along with the manager's path in the first half, so finding the programs under
// nm5 also shows that the manager comes before OpenView. Here Bin lies directly below the path,
// without the Orvanto/5.1 folders.
TEST_F(LaunchTest, EarlierManagerAndOpenView)
{
    const std::string nm5 = root.path() + "/nm5";
    value(std::string(kAppPaths) + "orvanto5.exe", "Path", nm5);
    value(kOpenView, "OV_PATH", root.path() + "/ov");
    struct Case {
        const char* item;
        const char* program;
        const char* formSwitch;
    };
    for (const Case& c : {Case{"N8021QVLAN1", "/nm5/Bin/Modules/Vsm7422/VLan", "/TVLan_TpBridge8021Q"},
                          Case{"Statistics1", "/nm5/Bin/MIBs/Rmon", "/TRmon_Statistics"}}) {
        stub(root.path() + c.program);
        form->Menu(c.item)->trigger();
        const auto args = recorded(root.path() + c.program);
        ASSERT_EQ(5u, args.size()) << c.item;
        EXPECT_EQ(c.formSwitch, args[4]);
    }
    // Without the network managers, OpenView's folder.
    fs::remove(plat::userStorePath());
    // Removing the store dropped this value along with the manager's, so it has to be written
    // again.
    value(kOpenView, "OV_PATH", root.path() + "/ov");
    stub(root.path() + "/ov/corvane_ems/Vsm7422/IFMib");
    form->Menu("IFXTable1")->trigger();
    const auto ifmib = recorded(root.path() + "/ov/corvane_ems/Vsm7422/IFMib");
    ASSERT_EQ(5u, ifmib.size());
    EXPECT_EQ("/TIFMib_ifXEntry", ifmib[4]);
}

TEST_F(LaunchTest, EmptyPathsWriteTheirMessageAndStartNothing)
{
    // Null fields choose the set-up: key and name give an empty manager path, key alone a filled
    // one, name alone an empty OpenView path, and neither leaves the registry without any path.
    struct Case {
        const char* key;
        const char* name;
        const char* item;
        const char* message;
    };
    // In the fourth row the path is filled but no Brantel was put there, so the message concerns
    // the program and not the path.
    const Case cases[] = {{"orvanto51.exe", "Path", "IfTable1", "Orvanto5.1 Error Path!"},
                          {"orvanto5.exe", "Path", "IfTable1", "Orvanto5 Error Path!"},
                          {nullptr, "OV_PATH", "IfTable1", "OpenView Error Path!"},
                          {"orvanto51.exe", nullptr, "BasicInfo1", "No EXE File"},
                          {nullptr, nullptr, "IfTable1", "No Path!"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        fs::remove(plat::userStorePath());
        if (c.key && c.name)
            value(std::string(kAppPaths) + c.key, c.name, "");
        else if (c.key)
            value(std::string(kAppPaths) + c.key, "Path", root.path() + "/nm");
        else if (c.name)
            value(kOpenView, c.name, "");
        // Cleared so that text left by the previous row cannot stand in for a message this row
        // failed to write.
        form->StatusBar->panel(0)->setText("");
        form->Menu(c.item)->trigger();
        EXPECT_EQ(c.message, status());
    }
}

TEST_F(LaunchTest, OnTheDefaultInstallationBrantelLiesBesideTheModule)
{
    orvtest::ModuleInstall install;
    // The form was already built under another root, so the launch has to read the variable when
    // the item is triggered.
    setenv("ORV_ROOT", install.root().c_str(), 1);
    form->Menu("IfTable1")->trigger();
    EXPECT_EQ("No EXE File", status()); // no MIB viewer programs in bin/MIBs/
    stub(install.root() + "/bin/Brantel");
    form->Menu("BasicInfo1")->trigger();
    const auto args = recorded(install.root() + "/bin/Brantel");
    ASSERT_EQ(5u, args.size());
    EXPECT_EQ("/TBrantel_BasicInfo", args[4]);
}

TEST_F(LaunchTest, ClosingTheModuleEndsEveryBrantelItStarted)
{
    orvtest::ModuleInstall install;
    ASSERT_TRUE(fs::exists(install.root() + "/bin/Brantel"));
    setenv("ORV_ROOT", install.root().c_str(), 1);
    setenv("XDG_RUNTIME_DIR", root.path().c_str(), 1);
    auto brantels = [] {
        int n = 0;
        for (const plat::RemoteWindow& w : plat::listWindows())
            n += w.title == "CorvaneCreatorForm" ? 1 : 0;
        return n;
    };
    form->Menu("BasicInfo1")->trigger();
    form->Menu("PortTrunk1")->trigger();
    // Both windows must be up before the close, or the final count of zero could also come from a
    // Brantel that had not yet shown its window.
    ASSERT_TRUE(orvtest::waitFor([&] { return brantels() == 2; }, 30s)) << status();
    // Its own waits, which a busy machine stretches only by the Brantels' slower ending.
    const orvtest::ThreadClock own;
    form->closeForm();
    EXPECT_LT(own.waited(), 5s); // ended once they had gone, not at its 10 s limit
    EXPECT_TRUE(orvtest::waitFor([&] { return brantels() == 0; }, 60s));
}

} // namespace
} // namespace vsm7422::testing
