// Starting programs from the main window: device modules, MIB viewers, the MIB tools, telnet, the
// web browser and the user's tools. Every program here is a recording script that writes its
// arguments one per line, so the test sees exactly the argument list each start hands over.
#include "TestInstallation.h"

#include <netmgr/app/MainForm.h>
#include <plat/Paths.h>
#include <plat/Settings.h>
#include <plat/testing/GuiTest.h>
#include <plat/testing/ScriptedResponder.h>
#include <tests/support/TestSupport.h>

#include <QAction>
#include <QListWidget>
#include <QMenu>

#include <gtest/gtest.h>

#include <sstream>

#include <sys/stat.h>

using namespace netmgr;
using netmgrtest::SetPath;
using plat::testing::ScriptedResponder;

namespace {

// Each value under this key is named by a device's object identifier and holds the path of the
// module program to start for that kind of device.
const std::string kModules = "\\SOFTWARE\\Corvane\\Modules\\ExePath";
const std::string kCommands = "\\SOFTWARE\\Corvane\\Orvanto5.1\\Commands";

// The base constructor has already made the root folder, the environment and the database when
// this one runs, so it can register programs and add a row at once. Tests add their own programs
// and files afterwards, before they open the window.
struct Installation : netmgrtest::Installation {
    Installation()
    {
        SetPath("\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\IEXPLORE.EXE", root.file("bin") + ";");
        SetPath("\\SOFTWARE\\Corvane\\Orvanto5.1", "https://www.corvane.example/", "Home Page");
        SetPath("\\SOFTWARE\\Corvane\\Orvanto5.1\\MibFile", root.file("conf/MBF") + "/");
        plat::makeDirs(root.file("conf/MBF"));
        plat::makeDirs(root.file("bin/MIBs"));
        SetPath(kCommands, recorder("bin/browser") + " %1", "Browser");
        SetPath(kCommands, recorder("bin/telnet") + " %1", "Telnet");
        // A device already there, so that start-up asks nothing.
        db.execute("insert into GeneralInfoTab (DeviceID, IP, CompanyID, DeviceType, AliasName, OID) values "
                   "(1, 167772161, 0, 1, 'core', '1.3.6.1.4.1.32473.1')");
    }
    // A program at `path` (below the root) that records its arguments.
    std::string recorder(const std::string& path)
    {
        orvtest::writeArgumentRecorder(root.file(path));
        return root.file(path);
    }
    // The arguments the recorder at `path` was started with (waits for them).
    std::vector<std::string> recorded(const std::string& path) { return orvtest::recordedArguments(root.file(path)); }
    // A start that must not happen can only be seen by giving it time and then looking for the
    // recorder's .args file. Calls made after recorded() for the same program rely on recorded()
    // leaving no such file behind, or the earlier start would count again.
    bool started(const std::string& path)
    {
        plat::testing::processEvents(300);
        return plat::fileExists(root.file(path) + ".args");
    }
};

// Actions are looked up by object name, and a name the window lacks gives null, so tests assert on
// doubtful names before triggering them. lastMessage() takes row 0 of the pane as the latest line
// and gives an empty text when the pane has none.
struct Window : netmgrtest::StandInWindow {
    explicit Window(Installation& inst) : StandInWindow(inst.db) {}
    QAction* item(const std::string& name) { return form->findChild<QAction*>(QString::fromStdString(name)); }
    std::string lastMessage() { return form->msgList->count() ? form->msgList->item(0)->text().toStdString() : ""; }
};

// A device node as the tree holds it.
CNode SnmpNode(const std::string& ip, const std::string& read, const std::string& write, const std::string& oid,
               int type = 1)
{
    // Node kind 1 is fixed, while the device type decides whether the pop-up command treats the
    // node as an SNMP device: the default 1 is one, 0 is not.
    CNode n;
    n.SetIPAddress(ip);
    n.SetReadComm(read);
    n.SetWriteComm(write);
    n.SetSysObjectID(oid);
    n.SetDeviceType(type);
    n.SetNodeKind(1);
    return n;
}

// The window is declared after the installation and so is destroyed before it, while the database
// and folders still exist. open() is a step of its own because tests must register programs and
// write menu files first. Calling it again builds the new window before the old one goes, so a
// test that reopens resets `w` itself.
struct Fixture : ::testing::Test {
    Installation inst;
    std::unique_ptr<Window> w;
    void SetUp() override { plat::testing::ensureApplication(); }
    void open() { w = std::make_unique<Window>(inst); }
};

} // namespace

using Starts = Fixture;

TEST_F(Starts, DeviceModulesGetAddressAndCommunitiesAsThreeArguments)
{
    const std::string module = inst.recorder("bin/vsm7422");
    SetPath(kModules, module, "1.3.6.1.4.1.32473.10.36.1.11");
    SetPath(kModules, "/no/such/program", "1.3.6.1.4.1.32473.10.99");
    open();
    // The first case has blanks and a tab around the identifier, which must be trimmed before the
    // lookup. The second has no write community and still gets a bare /W, so the count stays
    // three. The third has a blank and a second /I inside the read community, which must stay
    // within its one argument and not become another address.
    const struct {
        CNode node;
        std::vector<std::string> args;
    } cases[] = {
        {SnmpNode("192.168.1.5", "public", "private", " 1.3.6.1.4.1.32473.10.36.1.11\t"),
         {"/I192.168.1.5", "/Rpublic", "/Wprivate"}},
        {SnmpNode("192.168.1.5", "public", "", "1.3.6.1.4.1.32473.10.36.1.11"), {"/I192.168.1.5", "/Rpublic", "/W"}},
        {SnmpNode("192.168.1.5", "x /I10.9.9.9", "w", "1.3.6.1.4.1.32473.10.36.1.11"),
         {"/I192.168.1.5", "/Rx /I10.9.9.9", "/Ww"}},
    };
    for (const auto& c : cases) {
        // recorded() waits for the script, so each start has finished before the next case reuses
        // the same program.
        w->form->RunDeviceModule(c.node);
        EXPECT_EQ(inst.recorded("bin/vsm7422"), c.args);
    }
    // The pop-up command starts nothing for a device that is no SNMP device.
    CNode plain = SnmpNode("192.168.1.5", "public", "private", "1.3.6.1.4.1.32473.10.36.1.11", 0);
    // The selection holds a plain pointer to a local node. The window is a fixture member and
    // outlives the test body, so the pointer is cleared before the nodes go out of scope.
    w->form->Selection().CurrentNode = &plain;
    w->item("OrvantoModule1")->trigger();
    EXPECT_FALSE(inst.started("bin/vsm7422"));
    // The same command on a type 1 node does start the module, which shows that the silence before
    // came from the device type and not from a dead menu item.
    CNode snmp = SnmpNode("192.168.1.6", "r", "w", "1.3.6.1.4.1.32473.10.36.1.11");
    w->form->Selection().CurrentNode = &snmp;
    w->item("OrvantoModule1")->trigger();
    EXPECT_EQ(inst.recorded("bin/vsm7422"), (std::vector<std::string>{"/I192.168.1.6", "/Rr", "/Ww"}));
    w->form->Selection().CurrentNode = nullptr;

    // A registered path that is no program: one line in the message pane, without the communities.
    w->form->RunDeviceModule(SnmpNode("192.168.1.7", "secret-read", "secret-write", "1.3.6.1.4.1.32473.10.99"));
    EXPECT_NE(w->lastMessage().find("/no/such/program"), std::string::npos) << w->lastMessage();
    // Both communities of this node contain the word "secret", so one search covers the read and
    // the write one.
    EXPECT_EQ(w->lastMessage().find("secret"), std::string::npos) << w->lastMessage();
    // An address that does not parse starts nothing.
    w->form->RunDeviceModule(SnmpNode("192.168.1", "public", "private", "1.3.6.1.4.1.32473.10.36.1.11"));
    // The identifier does have a working module here, so only the three-part address can have
    // stopped the start.
    EXPECT_FALSE(inst.started("bin/vsm7422"));
    EXPECT_NE(w->lastMessage().find("\"192.168.1\" is not an IP address"), std::string::npos) << w->lastMessage();
}

TEST_F(Starts, AnUnknownModuleOffersTheDownloadPage)
{
    open();
    const CNode node = SnmpNode("192.168.1.5", "public", "private", "1.3.6.1.4.1.9.1.1");
    {
        ScriptedResponder r;
        // Declining the offer must be the only dialog: this answer matches its text, and anything
        // else shown would turn up in unexpected().
        r.answerMessage(plat::mrNo, "The Modules of this device does not exist. Download the module. ");
        w->form->RunDeviceModule(node);
        EXPECT_EQ(r.unexpected(), std::vector<std::string>{});
    }
    EXPECT_FALSE(inst.started("bin/browser"));
    // This check works only because the test registers no module. A SetPath on kModules would
    // create the key itself.
    EXPECT_FALSE(plat::settingKeyExists(kModules)); // the offer creates no key
    {
        // A new responder replaces the one that answered No, so the same question now gets Yes.
        ScriptedResponder r;
        r.answerMessage(plat::mrYes, "Download the module");
        w->form->RunDeviceModule(node);
    }
    // The page is the "Home Page" value set by the Installation constructor, passed through the
    // registered browser command.
    EXPECT_EQ(inst.recorded("bin/browser"), std::vector<std::string>{"https://www.corvane.example/"});
}

TEST_F(Starts, MibViewersTakeCommunitiesOrTheAgentFilesSnmpV3Switches)
{
    inst.recorder("bin/MIBs/MIB");
    inst.recorder("bin/MIBs/Bridge");
    inst.recorder("bin/MIBs/IFMib");
    open();
    CNode node = SnmpNode("10.1.2.3", "public", "private", "1.3.6.1.4.1.9.1.1");
    w->form->Selection().CurrentNode = &node;
    const struct {
        const char* item;
        const char* program;
    } views[] = {
        {"View_MIB_IFTable", "bin/MIBs/MIB"},          {"View_MIB_SNMPCounters", "bin/MIBs/MIB"},
        {"View_IFMib_ifStackTable", "bin/MIBs/IFMib"}, {"View_Bridge_STPPort", "bin/MIBs/Bridge"},
        {"View_Bridge_TpPortInfo", "bin/MIBs/Bridge"},
    };
    // Several items share a program, and the last argument tells it which table to show. Each
    // expected list is therefore checked right after its own trigger.
    for (const auto& v : views) {
        SCOPED_TRACE(v.item);
        ASSERT_NE(w->item(v.item), nullptr);
        w->item(v.item)->trigger();
        // Skipping the five characters of "View_" leaves the view's name: View_MIB_IFTable gives
        // /TMIB_IFTable.
        const std::string view = std::string("/T") + (v.item + 5);
        EXPECT_EQ(inst.recorded(v.program), (std::vector<std::string>{"/I10.1.2.3", "/Rpublic", "/Wprivate", view}));
    }
    // The menu's groups keep the names the menu rules know.
    for (const char* group :
         {"MIBII1", "IFMIB1", "Entity1", "Bridge8021d1", "SpanningTree1", "TransparentBridge1", "RMON1", "Bridge1",
          "VLANMgmtCtrl1", "TrafficStatistics1", "Layer3Utilities1", "SNMPV3DEMO1"})
        EXPECT_NE(w->item(group), nullptr) << group;

    // A blank AgentIP is no SNMPv3 agent.
    inst.root.write("conf/MBF/10.1.2.3.cfg", "[Program Information]\nAgentIP=   \nGetCommStr=v3read\n");
    w->item("View_MIB_IFTable")->trigger();
    // The file's GetCommStr is ignored together with its blank AgentIP: the node's own communities
    // are still passed, and v3read appears nowhere.
    EXPECT_EQ(inst.recorded("bin/MIBs/MIB"),
              (std::vector<std::string>{"/I10.1.2.3", "/Rpublic", "/Wprivate", "/TMIB_IFTable"}));
    // The file is named after the device's address and rewritten while the window is open, so it
    // has to be read afresh at each start. The blanks around AgentIP are trimmed, the empty
    // ContextName still yields a bare /c, and UpdateDate has no switch.
    inst.root.write("conf/MBF/10.1.2.3.cfg",
                    "[Program Information]\nAgentIP= 10.1.2.3 \nAgentPort=161\nVersion=3\nSecurityName=admin\n"
                    "AuthPassword=authpass\nPrivPassword=privpass\nAuthProtocol=MD5\nPrivProtocol=DES\n"
                    "ContextEngineID=8000\nSecurityLevel=3\nContextName=\nGetCommStr=gc\nSetCommStr=sc\n"
                    "SecurityModel=3\nUpdateDate=2026-12-01\n");
    w->item("View_MIB_IFTable")->trigger();
    // The communities now come from the file, gc and sc, and not from the node. Case matters in
    // the switches: /A and /P carry the passwords, /a and /p the protocols.
    EXPECT_EQ(inst.recorded("bin/MIBs/MIB"),
              (std::vector<std::string>{"/I10.1.2.3", "/t161", "/v3", "/c", "/d8000", "/Rgc", "/Wsc", "/m3", "/l3",
                                        "/nadmin", "/Aauthpass", "/Pprivpass", "/aMD5", "/pDES", "/TMIB_IFTable"}));
    // A user without passwords: the password switches stay bare, so no password text is passed.
    inst.root.write("conf/MBF/10.1.2.3.cfg", "[Program Information]\nAgentIP=10.1.2.3\nSecurityName=guest\n"
                                             "SecurityLevel=1\n");
    w->item("View_MIB_IFTable")->trigger();
    // Keys missing from the file leave their switches in place without a value, so the list keeps
    // its 15 entries in the same order. The node's communities do not fill the bare /R and /W.
    EXPECT_EQ(inst.recorded("bin/MIBs/MIB"),
              (std::vector<std::string>{"/I10.1.2.3", "/t", "/v", "/c", "/d", "/R", "/W", "/m", "/l1", "/nguest", "/A",
                                        "/P", "/a", "/p", "/TMIB_IFTable"}));
    w->form->Selection().CurrentNode = nullptr;
}

TEST_F(Starts, MibToolsTelnetAndTheBrowser)
{
    const std::string browser = inst.recorder("bin/Maskell");
    SetPath("\\SOFTWARE\\Corvane\\Corvane Mib Browser\\ExePath", browser, "ExecutePath");
    // No program is ever written at this path, which is what brings up the "not exist" box further
    // down.
    SetPath("\\SOFTWARE\\Corvane\\Corvane Mib Compiler\\ExePath", inst.root.file("bin/Kelvrin-gone"), "ExecutePath");
    open();
    CNode node = SnmpNode("192.168.1.5", "", "private", "1.3.6.1.4.1.9.1.1");
    w->form->Selection().CurrentNode = &node;

    w->item("MIBBrowser1")->trigger();
    // The four arguments are told apart by position, so the empty read community must be passed as
    // an empty argument. Dropping it would put "private" in its place. The last one is the MibFile
    // folder plus the address and .mbf; the test creates no such file.
    EXPECT_EQ(inst.recorded("bin/Maskell"),
              (std::vector<std::string>{"192.168.1.5", "", "private", inst.root.file("conf/MBF/192.168.1.5.mbf")}));
    {
        ScriptedResponder r;
        r.answerMessage(plat::mrOk, " Mib Compiler not exist");
        w->item("RizOvaziler1")->trigger();
        EXPECT_EQ(r.messageTexts(), std::vector<std::string>{" Mib Compiler not exist"});
    }
    w->item("Telnet1")->trigger();
    // Telnet1 has no address to fill in, and %1 then vanishes altogether: the list is empty and
    // does not hold one empty argument.
    EXPECT_EQ(inst.recorded("bin/telnet"), std::vector<std::string>{});
    w->item("Telnet2")->trigger();
    EXPECT_EQ(inst.recorded("bin/telnet"), std::vector<std::string>{"192.168.1.5"});
    w->item("WebConfigure1")->trigger();
    // The device page and the home page go through the same browser recorder, so each is read back
    // before the next item is triggered.
    EXPECT_EQ(inst.recorded("bin/browser"), std::vector<std::string>{"http://192.168.1.5/"});
    w->item("ToolButton3")->trigger();
    EXPECT_EQ(inst.recorded("bin/browser"), std::vector<std::string>{"https://www.corvane.example/"});
    w->form->Selection().CurrentNode = nullptr;
}

TEST_F(Starts, UserToolsOfNewMenuIni)
{
    // A section named like an item of "&Tools" stops the build: no user item at all.
    struct Collision {
        const char* section;
        const char* message;
    };
    // The match ignores case: the section ping collides and is reported as PING.
    const Collision collisions[] = {
        {"ping", "Menu Caption PING duplicate"},
        {"-", "Menu Caption - duplicate"},
        {"Test Menu", "Menu Caption Test Menu duplicate"},
    };
    for (const auto& c : collisions) {
        SCOPED_TRACE(c.section);
        // The valid section [Mine] comes before the colliding one, so its missing action shows
        // that a collision also drops the items read before it.
        inst.root.write("conf/Resources/NewMenu.ini",
                        std::string("[Mine]\nApplicationName=x\n[") + c.section + "]\nApplicationName=y\n");
        open();
        EXPECT_EQ(w->startMessages, std::vector<std::string>{c.message});
        EXPECT_EQ(w->item("UserTool_Mine"), nullptr);
        // The window is closed here so that the next round reads its own NewMenu.ini without two
        // windows alive at once.
        w.reset();
    }

    const std::string tool = inst.recorder("tools/mytool");
    // Three sections cover three rules: quotes in Parameters group words, so -a "b c" becomes two
    // arguments; a caption with an ampersand is accepted and keeps it in the action's name; and a
    // program that is missing still gets its menu item.
    inst.root.write("conf/Resources/NewMenu.ini",
                    "[My Tool]\nApplicationName=mytool\nApplicationPath=" + inst.root.file("tools") +
                        "\nParameters=-a \"b c\"\n[&Edit]\nApplicationName=mytool\nApplicationPath=" +
                        inst.root.file("tools") + "\n[Gone]\nApplicationName=nothing\nApplicationPath=/nowhere\n");
    open();
    // The missing program of [Gone] is not reported at start-up. Its message comes only when the
    // item is triggered.
    EXPECT_EQ(w->startMessages, std::vector<std::string>{});
    w->item("UserTool_My Tool")->trigger();
    EXPECT_EQ(inst.recorded("tools/mytool"), (std::vector<std::string>{"-a", "b c"}));
    w->item("UserTool_&Edit")->trigger();
    EXPECT_EQ(inst.recorded("tools/mytool"), std::vector<std::string>{});
    ScriptedResponder r;
    r.answerMessage(plat::mrOk, "not exist");
    w->item("UserTool_Gone")->trigger();
    // The message joins folder and program name with a backslash, though the folder is written
    // with a slash.
    EXPECT_EQ(r.messageTexts(), std::vector<std::string>{"/nowhere\\nothing not exist"});
}

// Every program the menus start, the device module, a MIB viewer, the MIB browser, telnet, the web
// browser and a user's tool, holds its standard streams only, whatever the network manager holds
// without close-on-exec.
TEST_F(Starts, StartedProgramsHoldTheirStandardStreamsOnly)
{
    const std::vector<std::string> programs = {"bin/vsm7422", "bin/MIBs/MIB", "bin/Maskell",
                                               "bin/telnet",  "bin/browser",  "tools/mytool"};
    // The listers overwrite the browser and telnet recorders at the same paths, so the commands
    // registered by the Installation constructor now start them instead.
    for (const std::string& p : programs)
        orvtest::writeDescriptorLister(inst.root.file(p));
    SetPath(kModules, inst.root.file("bin/vsm7422"), "1.3.6.1.4.1.32473.10.36.1.11");
    SetPath("\\SOFTWARE\\Corvane\\Corvane Mib Browser\\ExePath", inst.root.file("bin/Maskell"), "ExecutePath");
    inst.root.write("conf/Resources/NewMenu.ini",
                    "[My Tool]\nApplicationName=mytool\nApplicationPath=" + inst.root.file("tools") + "\n");
    open();
    // These descriptors stay open until the test ends, so they are there to be inherited at every
    // start in the loop. Without them the check could pass merely because nothing was open.
    orvtest::InheritableDescriptors leaks;
    CNode node = SnmpNode("192.168.1.5", "public", "private", "1.3.6.1.4.1.32473.10.36.1.11");
    w->form->Selection().CurrentNode = &node;
    const std::vector<std::pair<const char*, std::string>> items = {
        {"OrvantoModule1", "bin/vsm7422"}, {"View_MIB_IFTable", "bin/MIBs/MIB"}, {"MIBBrowser1", "bin/Maskell"},
        {"Telnet2", "bin/telnet"},         {"WebConfigure1", "bin/browser"},     {"UserTool_My Tool", "tools/mytool"}};
    for (const auto& [item, program] : items) {
        SCOPED_TRACE(item);
        ASSERT_NE(w->item(item), nullptr);
        w->item(item)->trigger();
        const std::vector<std::string> listed = orvtest::listedDescriptors(inst.root.file(program));
        // The numbers must be exactly 0, 1 and 2: an extra one is a leaked descriptor, and a
        // missing one means a standard stream was closed.
        EXPECT_EQ(orvtest::descriptorNumbers(listed), (std::vector<std::string>{"0", "1", "2"}))
            << ::testing::PrintToString(listed);
    }
    w->form->Selection().CurrentNode = nullptr;
}
