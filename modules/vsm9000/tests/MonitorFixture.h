#pragma once
// The chassis forms' tests on the main window of ChassisFixture.h: modules added before it opens,
// a port selected, forms opened from the menus, and what the agent was sent.
#include "ChassisFixture.h"

#include <plat/testing/GuiTest.h>

#include <functional>
#include <string>
#include <vector>

namespace plat {
class ListItem;
class ListView;
} // namespace plat

namespace modules {
class TSettingsForm;
} // namespace modules

namespace vsm9000::testing {

using namespace std::chrono_literals;
using plat::testing::shownText;

extern const std::string kEnterprise;

// The item's texts, caption first.
std::vector<std::string> itemTexts(plat::ListItem* item);
// The first item of the list whose caption or a cell is `text`.
plat::ListItem* itemWith(plat::ListView* list, const std::string& text);
// snmpget of one object, value only ("" when it failed).
std::string snmpValue(const std::string& oid);
// Presses a button of the form, every message box answered OK; the texts of the boxes it showed.
std::vector<std::string> press(modules::TSettingsForm& f, const std::string& button);

class ChassisFormTest : public ::ChassisTest {
protected:
    // Puts a module of kind `kind` (the type OID's last number) with `ports` ports at module
    // index `index` (slot number + 1) before the main window opens.
    void addModule(int index, int kind, int ports);
    // Clicks port button `button` (from 0) of the panel at `panel` in the column.
    void selectPort(int panel, int button);
    // Runs `trigger`; the modal form named `formName` that it opens runs `inside`, then closes.
    // False when no such form came.
    static bool runModal(const std::string& formName, const std::function<void()>& trigger,
                         const std::function<void(QWidget&)>& inside);
    // Runs the menu command; its modal form runs `inside`. False when no such form came.
    bool fromMenu(const std::string& item, const std::string& formName, const std::function<void(QWidget&)>& inside);
    // Grabs the form to <output>/vsm9000-<name>.png.
    void picture(QWidget& form, const std::string& name);
    // The requests of a type carrying an OID under `oid`.
    size_t requests(const std::string& type, const std::string& oid) const;
    // The Sets carrying an OID under `prefix`, in order, each as the OIDs under it that it carried.
    std::vector<std::vector<std::string>> setsUnder(const std::string& prefix) const;
};

} // namespace vsm9000::testing
