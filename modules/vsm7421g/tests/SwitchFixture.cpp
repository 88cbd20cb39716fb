/*
 * Gives a test its own simulated switch and opens the module's main window on it over loopback.
 * SetUp() starts the agent, so open() can reach it, and TearDown() ends things in the opposite
 * order. The free functions look at the same agent from outside the window, through its log or an
 * SNMP tool.
 */
#include "SwitchFixture.h"

#include <devlib/core/CvSnmpControl.h>
#include <modules/common/ModuleCommandLine.h>
#include <modules/vsm7421g/Main.h>
#include <plat/Text.h>
#include <plat/testing/GuiTest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

#include <cstdlib>
#include <filesystem>

namespace vsm7421g::testing {

std::vector<std::string> requestsWith(const orvtest::SimSwitch& agent, const std::string& type, const std::string& oid)
{
    return agent.requests(type, oid);
}

std::string text(QWidget* w)
{
    return plat::testing::shownText(w);
}

std::string snmpValue(const std::string& oid)
{
    auto r = orvtest::snmpTool("snmpget", {"-v1", "-c", "public", "-Oqv", "127.0.0.1", oid});
    return r.exitCode == 0 ? std::string(plat::trimmedRight(r.out, "\n ")) : std::string();
}

void SwitchTest::SetUp()
{
    plat::testing::ensureApplication();
    // Each test has its own temporary directories, so settings saved by one do not reach the next.
    setenv("XDG_RUNTIME_DIR", runtime.path().c_str(), 1);
    setenv("ORV_USER_DIR", runtime.file("user").c_str(), 1);
    agent = std::make_unique<orvtest::SimSwitch>(model);
}

void SwitchTest::TearDown()
{
    // The window goes first, then the session, then the agent that answers it.
    delete form;
    form = nullptr;
    devlib::DestroySnmpSession();
    agent.reset();
}

std::unique_ptr<orvtest::SnmpSim> SwitchTest::serveWithSnmpsimd()
{
    agent.reset(); // snmpsimd takes the address
    std::filesystem::copy_file(orvtest::SimSwitch::dataFile(model), snmpsimData.file("public.snmprec"));
    return std::make_unique<orvtest::SnmpSim>(snmpsimData.path());
}

bool SwitchTest::open(const std::string& name)
{
    modules::ModuleArguments args;
    args.address = "127.0.0.1";
    args.name = name;
    args.readCommunity = "public";
    args.writeCommunity = "private";
    form = CreateMainForm(args);
    return form != nullptr;
}

} // namespace vsm7421g::testing
