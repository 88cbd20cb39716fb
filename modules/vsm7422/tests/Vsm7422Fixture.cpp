/*
 * Gives each GUI test its own simulated switch, with XDG_RUNTIME_DIR and ORV_USER_DIR pointed into
 * the fixture's temporary folder; the test calls open() itself.
 */
#include "Vsm7422Fixture.h"

#include <devlib/core/CvSnmpControl.h>
#include <modules/common/ModuleCommandLine.h>
#include <modules/vsm7422/Vsm7422MainForm.h>
#include <modules/vsm7422/Vsm7422PanelFormUnit.h>
#include <plat/testing/GuiTest.h>

#include <cstdlib>

namespace vsm7422::testing {

void SwitchTest::SetUp()
{
    plat::testing::ensureApplication();
    setenv("XDG_RUNTIME_DIR", runtime.path().c_str(), 1);
    setenv("ORV_USER_DIR", runtime.file("user").c_str(), 1);
    agent = std::make_unique<orvtest::SimSwitch>(model);
    // Not a fixture member, so a value left by an earlier test would carry over.
    SelectedPort = 1;
}

// The window goes first, then the session, then the switch, so the window's destructor still finds
// both.
void SwitchTest::TearDown()
{
    delete form;
    form = nullptr;
    devlib::DestroySnmpSession();
    agent.reset();
}

bool SwitchTest::open()
{
    modules::ModuleArguments args;
    args.address = "127.0.0.1";
    args.readCommunity = "public";
    args.writeCommunity = "private";
    form = CreateMainForm(args);
    return form != nullptr;
}

} // namespace vsm7422::testing
