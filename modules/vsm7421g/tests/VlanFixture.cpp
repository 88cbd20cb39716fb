/*
 * Drives the module's modal forms and reads back what they wrote. fromMenu() and fromButton()
 * differ in how they open a form; both go through runModal(), which runs the check inside it and
 * fails on unexpected forms.
 */
#include "VlanFixture.h"

#include <modules/vsm7421g/Main.h>
#include <plat/ListView.h>
#include <plat/testing/GuiTest.h>
#include <plat/testing/ScriptedResponder.h>

#include <QAbstractButton>

namespace vsm7421g::testing {

std::string lastSetValue(const orvtest::SimSwitch& agent, const std::string& oid)
{
    // The log is searched by prefix, so the closing quote is needed to keep an OID ending in .1
    // apart from .10.
    const std::string key = "\"oid\":\"" + oid + "\"";
    std::string value;
    for (const std::string& line : requestsWith(agent, "set", oid)) {
        const size_t at = line.find(key);
        if (at == std::string::npos)
            continue;
        const size_t v = line.find("\"value\":\"", at);
        if (v == std::string::npos)
            continue;
        // The key "value":" is 9 characters long. Later requests overwrite earlier ones, so the
        // last set wins, and the result is empty when there was none.
        const size_t from = v + 9;
        value = line.substr(from, line.find('"', from) - from);
    }
    return value;
}

bool VlanTest::openInMode(int mode)
{
    const std::string m = std::to_string(mode);
    // The mode is set on the agent before the window opens, so that start-up already reads it.
    if (agent->control("set " + std::string(kVlan) + ".2.0 2 " + m) != "ok" ||
        agent->control("set " + std::string(kVlan) + ".1.0 2 " + m) != "ok")
        return false;
    return open();
}

bool VlanTest::fromMenu(const std::string& menu, const std::string& formName,
                        const std::function<void(QWidget&)>& inside)
{
    return runModal(formName, inside, [&] {
        form->Menu(menu)->trigger();
        return true;
    });
}

bool VlanTest::fromButton(QWidget& parent, const std::string& button, const std::string& formName,
                          const std::function<void(QWidget&)>& inside)
{
    return runModal(formName, inside, [&] {
        QAbstractButton* b = plat::testing::findButton(parent, button);
        EXPECT_NE(nullptr, b) << button;
        // Returning false reports that nothing was triggered.
        if (!b || !b->isEnabled())
            return false;
        b->click();
        return true;
    });
}

bool VlanTest::runModal(const std::string& formName, const std::function<void(QWidget&)>& inside,
                        const std::function<bool()>& trigger)
{
    std::vector<std::string> unexpected;
    const bool shown = plat::testing::runModalForm(formName, inside, trigger, unexpected);
    EXPECT_TRUE(unexpected.empty()) << unexpected.front();
    return shown;
}

void VlanTest::picture(QWidget& form, const std::string& name)
{
    EXPECT_TRUE(plat::testing::grabToPng(form, plat::testing::outputDir() + "/vsm7421g-" + name + ".png"));
}

} // namespace vsm7421g::testing
