#pragma once
// The fixture of the chassis forms' tests: the simulated VSM-9000 (a Tx module in slot 1 and an
// Sx module in slot 4, more modules where a case adds them) in a private network namespace, the
// main window opened on it, its forms opened from the menus, and what the agent was sent.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "TestSupport.h"

class QWidget;

namespace plat {
class ListItem;
class ListView;
} // namespace plat

namespace vsm9000 {
class TMain;
}

namespace vsm9000::testing {

using namespace std::chrono_literals;

extern const std::string E;

// What a widget shows: an edit's, combo box's, label's or memo's text, "ticked" or "clear" for a
// check box, "?" for anything else.
std::string text(QWidget* w);
// The item's texts, caption first.
std::vector<std::string> itemTexts(plat::ListItem* item);
// The first item of the list whose caption or a cell is `text`.
plat::ListItem* itemWith(plat::ListView* list, const std::string& text);
// snmpget of one object, value only ("" when it failed).
std::string snmpValue(const std::string& oid);

class ChassisFormTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Puts a module of kind `kind` (the type OID's last number) with `ports` ports at module
    // index `index` (slot index - 1) before the main window opens.
    void addModule(int index, int kind, int ports);
    // Opens the main window on the agent at `address`.
    bool open(const std::string& address = "127.0.0.1");
    // Clicks port button `button` (from 0) of the panel at `panel` in the column.
    void selectPort(int panel, int button);
    // Runs the menu command; its modal form runs `inside`. False when no such form came.
    bool fromMenu(const std::string& item, const std::string& formName, const std::function<void(QWidget&)>& inside);
    // Grabs the form to <output>/vsm9000-<name>.png.
    void picture(QWidget& form, const std::string& name);
    // The requests of a type carrying an OID under `oid`.
    size_t requests(const std::string& type, const std::string& oid) const;
    // The value the last Set carrying `oid` sent for it ("" when none did).
    std::string lastSetValue(const std::string& oid) const;
    // The Sets carrying `oid`, in order, each as the OIDs (under `prefix`) it carried.
    std::vector<std::vector<std::string>> setsUnder(const std::string& prefix) const;
    // Stops the simulated chassis and serves its data file with plain snmpsimd at its address.
    std::unique_ptr<orvtest::SnmpSim> serveWithSnmpsimd();

    orvtest::TempDir runtime;
    orvtest::TempDir snmpsimData;
    std::unique_ptr<orvtest::SimSwitch> agent;
    TMain* main = nullptr;
};

} // namespace vsm9000::testing
