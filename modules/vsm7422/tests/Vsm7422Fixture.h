#pragma once
// The fixture of the module's GUI tests: a simulated VSM-7422 with the 1000TX slot module on
// loopback and the main window opened on it as the network manager's command line gives it.
#include <tests/support/TestSupport.h>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>

namespace vsm7422 {
class TMain_Form;
}

namespace vsm7422::testing {

using namespace std::chrono_literals;

constexpr const char* kSwitch = "1.3.6.1.4.1.32473.11.36.2";
constexpr const char* kLedStatus = "1.3.6.1.4.1.32473.11.36.2.5.1.5.0";
constexpr const char* kSave = "1.3.6.1.4.1.32473.12.1.2.6.0";
constexpr const char* kReset = "1.3.6.1.4.1.32473.12.1.2.3.0";

class SwitchTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Opens the main window; false when start-up failed.
    bool open();
    std::string oid(const std::string& tail) const { return std::string(kSwitch) + tail; }
    // The value of one switch object (under .11.36.2) read with snmpget.
    std::string agentValue(const std::string& tail) const { return orvtest::snmpGetValue(oid(tail)); }
    size_t sets(const std::string& tail) const { return agent->requests("set", oid(tail)).size(); }

    std::string model = "vsm7422";
    orvtest::TempDir runtime;
    std::unique_ptr<orvtest::SimSwitch> agent;
    TMain_Form* form = nullptr;
};

} // namespace vsm7422::testing
