// The main window over files it reads back that must never be read as what they stand for. Its
// trap receiver holds UDP port 162 inside the test's private network namespace.
#include "TestInstallation.h"

#include <netmgr/app/MainForm.h>
#include <netmgr/core/data/CompanyInfo.h>
#include <netmgr/traps/TrapReceiver.h>
#include <plat/Paths.h>
#include <plat/testing/GuiTest.h>
#include <plat/testing/ScriptedResponder.h>
#include <tests/support/TestSupport.h>

#include <QAction>
#include <QListWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace {

class ReadBackTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        plat::testing::ensureApplication();
        plat::makeDirs(inst_.root.file("conf/traps"));
    }
    // The main window with the trap receiver, started as a user starts it inside `responder`.
    std::unique_ptr<netmgr::TmainForm> Start(plat::testing::ScriptedResponder& responder)
    {
        responder.onModal([](QWidget&) {}, "FindWaitingForm");
        netmgr::MainWindowParts parts = netmgrtest::TestParts();
        parts.TrapReceiver = true;
        auto form = std::make_unique<netmgr::TmainForm>(inst_.db, parts);
        form->resize(1000, 650);
        form->showForm();
        form->FormActivate();
        return form;
    }

    netmgrtest::Installation inst_;
};

} // namespace

// The network manager's files read back, each made in turn a file that must never be read as what
// it stands for (a link to a root-only file, a pipe, the zero device, a line of 100 MB): the trap
// mail kept in the user's folder and in the installation's spool, a trap definition file, the trap
// list's settings and the default communities; and the trap log it appends to. The window comes up
// all the same (none of them hangs it or takes its memory), each is said by name, and each is left
// as it is.
TEST_F(ReadBackTest, BadFilesWhereTheNetworkManagerReadsBackAreRefusedByName)
{
    struct Place {
        const char* name;
        std::string path;
    };
    const std::string spool = inst_.root.file("var/spool/trapmail/" + std::to_string(::getuid()));
    const std::vector<Place> places = {{"kept trap mail", inst_.root.file("user/TrapMailUnsent.txt")},
                                       {"kept trap mail of the spool", spool + "/TrapMailUnsent.txt"},
                                       {"trap definitions", inst_.root.file("conf/traps/port.trf")},
                                       {"trap list settings", inst_.root.file("conf/traps/trap.ini")},
                                       {"trap log", inst_.root.file("var/log/traps.log")},
                                       {"default communities", inst_.resources + "commstring.ini"}};
    for (const std::string& dir : {inst_.root.file("user"), spool}) {
        plat::makeDirs(dir.substr(0, dir.rfind('/')));
        ::mkdir(dir.c_str(), 0700);
    }
    for (const Place& place : places) {
        for (const std::string& kind : orvtest::badFileKinds()) {
            // A log is appended to, never read back: a large one is just a log.
            if (std::string(place.name) == "trap log" && kind == "a 100 MB line")
                continue;
            SCOPED_TRACE(std::string(place.name) + ": " + kind);
            const orvtest::BadFile bad(kind, place.path);
            std::vector<std::string> said;
            {
                plat::testing::ScriptedResponder r;
                auto form = Start(r);
                auto* receiver = dynamic_cast<netmgr::CTrapd*>(form->Trapd);
                ASSERT_TRUE(receiver && receiver->HasSession());
                form->Item("LogOn2")->trigger();
                if (std::string(place.name) == "default communities") {
                    std::string read = "before", write = "before", error;
                    EXPECT_FALSE(netmgr::ReadCommunities(place.path, read, write, &error));
                    EXPECT_EQ(read, "before");
                    said.push_back(error);
                }
                plat::testing::processEvents(50);
                EXPECT_TRUE(form->isVisible());
                const std::vector<std::string> boxes = r.messageTexts();
                said.insert(said.end(), boxes.begin(), boxes.end());
                said.insert(said.end(), r.unexpected().begin(), r.unexpected().end());
                for (int i = 0; i < form->msgList->count(); ++i)
                    said.push_back(form->msgList->item(i)->text().toStdString());
                form->Item("LogOff2")->trigger();
            }
            EXPECT_TRUE(std::any_of(said.begin(), said.end(), [&](const std::string& s) {
                return s.find(bad.path()) != std::string::npos;
            })) << ::testing::PrintToString(said);
            EXPECT_TRUE(bad.untouched());
            std::filesystem::remove(bad.path());
        }
    }
}
