/*
 * Gives each test a main window on a simulated agent and takes it down again. SetUp prepares the
 * application and the environment, then a test calls one of the two open functions, and TearDown
 * deletes the window.
 */
#include "ChassisFixture.h"

#include <plat/MessageWindow.h>
#include <plat/testing/GuiTest.h>

#include <QApplication>
#include <QMouseEvent>

#include <cstdlib>
#include <filesystem>

void ChassisTest::SetUp()
{
    plat::testing::ensureApplication();
    setenv("XDG_RUNTIME_DIR", runtime.path().c_str(), 1);
    setenv("ORV_USER_DIR", runtime.file("user").c_str(), 1);
}

// The window goes first, while the agent and the temporary directories, members of the fixture,
// still exist. Deleting null is fine for a test that opened nothing.
void ChassisTest::TearDown()
{
    delete main;
    main = nullptr;
    plat::disableManualClock();
}

void ChassisTest::open(const std::string& address)
{
    modules::ModuleArguments args;
    args.address = address;
    args.readCommunity = "public";
    args.writeCommunity = "private";
    main = vsm9000::CreateMainForm(args);
    // A failed ASSERT leaves only this function; the calling test runs on.
    ASSERT_NE(nullptr, main);
}

void ChassisTest::openOnPlainSnmpsim()
{
    using namespace std::chrono_literals;
    simData_ = std::make_unique<orvtest::TempDir>();
    // snmpsim takes the community name from the file name, hence "public".
    std::filesystem::copy_file(orvtest::SimSwitch::dataFile("vsm9000"), simData_->file("public.snmprec"));
    sim_ = std::make_unique<orvtest::SnmpSim>(simData_->path(), "127.0.0.2:161");
    ASSERT_TRUE(
        orvtest::waitFor([] { return !orvtest::ModuleInstall::sysObjectIdOf("127.0.0.2", "public").empty(); }, 60s));
    open("127.0.0.2");
}

void ChassisTest::set(const std::string& oid, const std::string& tag, const std::string& value)
{
    ASSERT_EQ("ok", agent.control("set " + oid + " " + tag + " " + value));
}

// Events go straight to the widget; a double-click is a press and a double-click event, without
// releases.
void click(QWidget* w, bool twice)
{
    const QPointF at(2, 2);
    QMouseEvent press(QEvent::MouseButtonPress, at, w->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
    if (twice) {
        QMouseEvent dbl(QEvent::MouseButtonDblClick, at, w->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                        Qt::NoModifier);
        QApplication::sendEvent(w, &dbl);
        return;
    }
    QMouseEvent release(QEvent::MouseButtonRelease, at, w->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(w, &release);
}
