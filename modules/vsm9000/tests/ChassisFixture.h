#pragma once
// The chassis module's main window on the simulated chassis (a Tx module in Slot1, an Sx module
// in Slot4, unless a test sets up others before it opens), offscreen, in the test's private
// network namespace.
#include <modules/vsm9000/Main.h>
#include <tests/support/TestSupport.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>

class QWidget;

class ChassisTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Starts the main window on the agent at `address`, as the network manager would.
    void open(const std::string& address = "127.0.0.1");
    // The same on plain snmpsimd serving the simulated chassis's data file at 127.0.0.2.
    void openOnPlainSnmpsim();
    // Gives an object of the simulated chassis a value (a new object too).
    void set(const std::string& oid, const std::string& tag, const std::string& value);

    orvtest::TempDir runtime;
    orvtest::SimSwitch agent{"vsm9000"};
    vsm9000::TMain* main = nullptr;

private:
    std::unique_ptr<orvtest::TempDir> simData_;
    std::unique_ptr<orvtest::SnmpSim> sim_;
};

// A left click of the mouse on the widget (a press and a release), or a double-click.
void click(QWidget* w, bool twice = false);
