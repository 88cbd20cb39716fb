/*
 * Drives the chassis window for the form tests and reads back what the simulated agent was sent. A
 * test seeds modules through the agent's control commands, opens the main window, selects a port
 * on a stacked panel and triggers a menu item; the modal form that comes is inspected and closed
 * from within a scripted responder. The agent's request log is then counted, or split into the
 * OIDs of each Set.
 */
#include "MonitorFixture.h"

#include <devlib/profile/CvSnmpDevicePanelStacker.h>
#include <modules/common/SettingsForm.h>
#include <modules/vsm9000/Main.h>
#include <modules/vsm9000/Panels.h>
#include <plat/ListView.h>
#include <plat/testing/GuiTest.h>
#include <plat/testing/ScriptedResponder.h>

#include <regex>

namespace vsm9000::testing {

const std::string kEnterprise = "1.3.6.1.4.1.32473";

std::vector<std::string> itemTexts(plat::ListItem* item)
{
    std::vector<std::string> texts;
    if (!item)
        return texts;
    texts.push_back(item->caption());
    for (const std::string& cell : item->subItems())
        texts.push_back(cell);
    return texts;
}

plat::ListItem* itemWith(plat::ListView* list, const std::string& text)
{
    for (int n = 0; list && n < list->items().count(); ++n) {
        plat::ListItem* item = list->items().item(n);
        for (const std::string& t : itemTexts(item))
            if (t == text)
                return item;
    }
    return nullptr;
}

std::string snmpValue(const std::string& oid)
{
    return orvtest::snmpGetValue(oid);
}

std::vector<std::string> press(modules::TSettingsForm& f, const std::string& button)
{
    plat::testing::ScriptedResponder r;
    r.answerMessage(plat::mrOk);
    f.Button(button)->click();
    return r.messageTexts();
}

void ChassisFormTest::addModule(int index, int kind, int ports)
{
    const std::string table = kEnterprise + ".11.28.1.2.1";
    const std::string i = ".1." + std::to_string(index);
    // Two ports take the single octet 80; otherwise each port adds one hex digit, so 16 ports make
    // sixteen digits, eight octets.
    const std::string leds = ports == 2 ? "80" : std::string(size_t(ports), '2');
    for (const std::string& command :
         {table + ".1" + i + " 2 1", table + ".2" + i + " 2 " + std::to_string(index),
          table + ".3" + i + " 6 " + kEnterprise + ".10.28.4." + std::to_string(kind),
          table + ".6" + i + " 2 " + std::to_string(ports), table + ".8" + i + " 4x " + leds})
        ASSERT_EQ("ok", agent.control("set " + command)) << command;
}

void ChassisFormTest::selectPort(int panel, int button)
{
    auto* form = static_cast<TChassisPanel*>(main->Stacker->GetPanel(panel).form.data());
    ASSERT_NE(nullptr, form);
    ASSERT_LT(size_t(button), form->SpeedButtons.size());
    click(form->SpeedButtons[size_t(button)]);
}

bool ChassisFormTest::fromMenu(const std::string& item, const std::string& formName,
                               const std::function<void(QWidget&)>& inside)
{
    return runModal(
        formName, [&] { main->Menu(item)->trigger(); }, inside);
}

bool ChassisFormTest::runModal(const std::string& formName, const std::function<void()>& trigger,
                               const std::function<void(QWidget&)>& inside)
{
    plat::testing::ScriptedResponder r;
    bool shown = false;
    r.onModal(
        [&](QWidget& w) {
            shown = true;
            inside(w);
            // Runs even when an ASSERT inside the callback fails, since that returns from the
            // callback alone; without a modal result the form would stay open.
            if (auto* f = qobject_cast<plat::Form*>(&w))
                f->setModalResult(plat::mrOk);
        },
        formName);
    // Has to block until the form closes, because shown is read right after it.
    trigger();
    EXPECT_TRUE(r.unexpected().empty()) << r.unexpected().front();
    return shown;
}

void ChassisFormTest::picture(QWidget& form, const std::string& name)
{
    EXPECT_TRUE(plat::testing::grabToPng(form, plat::testing::outputDir() + "/vsm9000-" + name + ".png"));
}

size_t ChassisFormTest::requests(const std::string& type, const std::string& oid) const
{
    // Counts log lines, not OIDs: one Get carrying ten matching OIDs counts once.
    return agent.requests(type, oid).size();
}

std::vector<std::vector<std::string>> ChassisFormTest::setsUnder(const std::string& prefix) const
{
    std::vector<std::vector<std::string>> sets;
    // The dots of the prefix are escaped to match only dots. The group captures the prefix and the
    // rest up to the closing quote, so a prefix ending in .5.1.1 yields .5.1.1.2.1.
    const std::regex oid("\"oid\":\"(" + std::regex_replace(prefix, std::regex("\\."), "\\.") + "[^\"]*)\"");
    for (const std::string& line : agent.requests("set", prefix)) {
        std::vector<std::string> oids;
        for (auto it = std::sregex_iterator(line.begin(), line.end(), oid); it != std::sregex_iterator(); ++it)
            oids.push_back((*it)[1]);
        sets.push_back(oids);
    }
    return sets;
}

} // namespace vsm9000::testing
