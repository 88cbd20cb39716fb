#pragma once
// A test of the main window's trap reception: one test host (10.77.0.2) on the private test
// network for the whole suite, and a private installation with its trap folder for each test.
#include <netmgr/app/MainForm.h>
#include <netmgr/app/tests/TestInstallation.h>
#include <netmgr/traps/TrapReceiver.h>
#include <plat/Paths.h>
#include <plat/testing/GuiTest.h>
#include <tests/support/TestSupport.h>

#include <gtest/gtest.h>

class TrapHostTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        network_ = new orvtest::TestNetwork;
        host_ = network_->addHost(2);
    }
    static void TearDownTestSuite()
    {
        delete network_;
        network_ = nullptr;
    }
    void SetUp() override
    {
        plat::testing::ensureApplication();
        plat::makeDirs(inst_.root.file("conf/traps"));
    }

    // The main window's parts for these tests: the test parts with the trap receiver.
    static netmgr::MainWindowParts Parts()
    {
        netmgr::MainWindowParts parts = netmgrtest::TestParts();
        parts.TrapReceiver = true;
        return parts;
    }

    static inline orvtest::TestNetwork* network_ = nullptr;
    static inline std::string host_;
    netmgrtest::Installation inst_;
};
