#pragma once
// The fixture of the module's GUI tests: a simulated VSM-7421G (base ports and slot 1) on
// loopback, the module's main window opened on it as the network manager's command line gives
// it, and helpers to read the agent's request log.
#include <tests/support/TestSupport.h>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QWidget;

namespace vsm7421g {
class TMainForm;
}

namespace vsm7421g::testing {

using namespace std::chrono_literals;

// The request PDUs of the log of one type ("get", "getnext", "set") that carry an OID starting
// with `oid`.
std::vector<std::string> requestsWith(const orvtest::SimSwitch& agent, const std::string& type, const std::string& oid);

// snmpget of one object, value only ("" when it failed).
std::string snmpValue(const std::string& oid);

// What a widget shows: an edit's, combo box's, label's or memo's text, "ticked" or "clear" for a
// check box, "?" for anything else.
std::string text(QWidget* w);

class SwitchTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Opens the main window; false when start-up failed.
    bool open(const std::string& name = {});
    // Stops the simulated switch and serves its data file with plain snmpsimd at its address.
    std::unique_ptr<orvtest::SnmpSim> serveWithSnmpsimd();

    std::string model = "vsm7421g-slot1";
    orvtest::TempDir runtime;
    orvtest::TempDir snmpsimData;
    std::unique_ptr<orvtest::SimSwitch> agent;
    TMainForm* form = nullptr;
};

} // namespace vsm7421g::testing
