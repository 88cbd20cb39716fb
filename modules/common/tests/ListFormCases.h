#pragma once
// What a list form writes, seen at the simulated switch: each case names a form's list control and
// a button that writes (Set, Delete, Remove ...). A form whose list gives the row writes nothing
// while no line is selected, and the selected line's row only once one is; a form that takes the
// row from an editor of its own writes the row that editor names.
#include <devlib/controls/CvOidRows.h>
#include <devlib/controls/CvSnmpOIDsListviewControl.h>
#include <modules/common/SettingsForm.h>
#include <plat/Controls.h>
#include <plat/ListView.h>
#include <plat/testing/EventPump.h>
#include <tests/support/TestSupport.h>

#include <QPlainTextEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

namespace modules::testing {

using namespace std::chrono_literals;

struct ListFormCase {
    const char* form;    // what the row is about (the messages name it)
    const char* control; // the list control
    const char* button;
    // The line to select (its caption), or null for a form that takes the row from its own editor.
    const char* line;
    // The row's instance the Set must carry.
    std::string instance;
    // Run before each press (after the selection): fills what the form checks itself, or the
    // form's own editor of the row.
    std::function<void(TSettingsForm*)> prepare = nullptr;
    // A form with an editor of its own: empties it (or leaves part of the index out) before a
    // first press, which must send nothing.
    std::function<void(TSettingsForm*)> emptyEditor = nullptr;
    // The form reads its table again after a refused press (the walk's result is the last one):
    // what it sent is checked, not the refusal's status.
    bool rereads = false;
};

inline bool FormIdle(const BuiltForm& built)
{
    for (const auto& [name, control] : built.controls)
        if (!control->Idle())
            return false;
    return true;
}

inline bool FormIdle(const TSettingsForm* f)
{
    return FormIdle(f->Built);
}

// What the form's status bar or memo says.
inline std::string FormStatusText(const BuiltForm& built)
{
    for (const auto& [name, w] : built.widgets) {
        if (auto* bar = qobject_cast<plat::StatusBar*>(w))
            return bar->panel(0)->text();
        if (auto* memo = qobject_cast<QPlainTextEdit*>(w))
            return memo->toPlainText().toStdString();
    }
    return {};
}

// The OIDs of the Sets the agent received after log line `from`.
inline std::vector<std::string> SetOids(const orvtest::SimSwitch& agent, size_t from)
{
    std::vector<std::string> oids;
    const std::vector<std::string> log = agent.log();
    for (size_t i = from; i < log.size(); ++i) {
        if (log[i].find("\"type\":\"set\"") == std::string::npos)
            continue;
        for (size_t at = log[i].find("\"oid\":\""); at != std::string::npos; at = log[i].find("\"oid\":\"", at + 1)) {
            const size_t start = at + 7;
            oids.push_back(log[i].substr(start, log[i].find('"', start) - start));
        }
    }
    return oids;
}

// The values the agent received in Sets of the object after log line `from`, as its log shows them.
inline std::vector<std::string> SetValuesOf(const orvtest::SimSwitch& agent, size_t from, const std::string& oid)
{
    std::vector<std::string> values;
    const std::vector<std::string> log = agent.log();
    const std::string name = "\"oid\":\"" + oid + "\"";
    for (size_t i = from; i < log.size(); ++i) {
        if (log[i].find("\"type\":\"set\"") == std::string::npos)
            continue;
        for (size_t at = log[i].find(name); at != std::string::npos; at = log[i].find(name, at + 1)) {
            const size_t start = log[i].find("\"value\":\"", at) + 9;
            values.push_back(log[i].substr(start, log[i].find('"', start) - start));
        }
    }
    return values;
}

// The Sets the agent received after log line `from` that fall in the table's columns, each OID
// with the instance that follows the column.
inline std::vector<std::pair<std::string, std::string>> SetsInTable(const orvtest::SimSwitch& agent, size_t from,
                                                                    const devlib::OidDescriptor* table)
{
    std::vector<std::pair<std::string, std::string>> found;
    for (const std::string& oid : SetOids(agent, from))
        for (const devlib::OidDescriptor* r = table; r && r->oid; ++r) {
            const std::string column = r->oid;
            if (oid == column || oid.rfind(column + ".", 0) == 0) {
                found.emplace_back(oid, oid.size() > column.size() ? oid.substr(column.size() + 1) : "");
                break;
            }
        }
    return found;
}

inline void PressAndWait(const BuiltForm& built, const char* button)
{
    auto* b = qobject_cast<QPushButton*>(built.widget(button));
    ASSERT_NE(nullptr, b) << button;
    b->click();
    ASSERT_TRUE(plat::testing::processEventsUntil([&] { return FormIdle(built); }, 30s));
}

// The checks of one case on an open form whose first reads have ended. `settings` is what the
// case's callbacks are given (null for a form built without TSettingsForm: its callbacks hold
// the form themselves).
inline void CheckListFormCase(const BuiltForm& built, TSettingsForm* settings, const orvtest::SimSwitch& agent,
                              const ListFormCase& c)
{
    SCOPED_TRACE(std::string(c.form) + " / " + c.button);
    const auto found = built.controls.find(c.control);
    auto* control =
        found == built.controls.end() ? nullptr : dynamic_cast<devlib::CvSnmpOIDsListviewControl*>(found->second);
    ASSERT_NE(nullptr, control) << c.control;
    TSettingsForm* f = settings;
    const devlib::OidDescriptor* table = control->Table();
    plat::ListView* list = control->List();
    // A first read that timed out on a busy machine is read again.
    for (int attempt = 0; attempt < 3 && list->items().count() == 0; ++attempt) {
        control->Refresh(1);
        ASSERT_TRUE(plat::testing::processEventsUntil([&] { return FormIdle(built); }, 30s));
    }
    ASSERT_GT(list->items().count(), 0) << FormStatusText(built);
    if (c.line) {
        // Nothing selected: nothing written, and the form says why.
        list->clearSelection();
        if (c.prepare)
            c.prepare(f);
        size_t logged = agent.log().size();
        PressAndWait(built, c.button);
        EXPECT_TRUE(SetsInTable(agent, logged, table).empty()) << agent.log().back();
        // Refused before sending: no line, or (a form that names the row in its own editor) an
        // empty editor.
        const int32_t refusal = control->LastResult().status;
        if (!c.rereads) {
            EXPECT_TRUE(refusal == devlib::CVSNMP_NO_ROW_SELECTED || refusal == devlib::CVSNMP_INCOMPLETE_INDEX)
                << refusal;
            EXPECT_NE(std::string::npos, FormStatusText(built).find("nothing was written!")) << FormStatusText(built);
        }
        // A selected line: its row only.
        plat::ListItem* item = list->findCaption(c.line);
        ASSERT_NE(nullptr, item) << c.line;
        list->setSelected(item);
        if (list->OnClick)
            list->OnClick(list);
        ASSERT_TRUE(plat::testing::processEventsUntil([&] { return FormIdle(built); }, 30s));
    }
    if (c.emptyEditor) {
        c.emptyEditor(f);
        const size_t logged = agent.log().size();
        PressAndWait(built, c.button);
        EXPECT_TRUE(SetsInTable(agent, logged, table).empty()) << agent.log().back();
        if (!c.rereads)
            EXPECT_EQ(devlib::CVSNMP_INCOMPLETE_INDEX, control->LastResult().status);
    }
    if (c.prepare)
        c.prepare(f);
    const size_t logged = agent.log().size();
    PressAndWait(built, c.button);
    const auto sets = SetsInTable(agent, logged, table);
    EXPECT_FALSE(sets.empty()) << FormStatusText(built);
    for (const auto& [oid, instance] : sets)
        EXPECT_EQ(c.instance, instance) << oid;
}

inline void CheckListFormCase(TSettingsForm* f, const orvtest::SimSwitch& agent, const ListFormCase& c)
{
    CheckListFormCase(f->Built, f, agent, c);
}

} // namespace modules::testing
