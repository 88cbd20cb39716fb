#pragma once
// What a list form writes, seen at the simulated switch: each case names a form's list control and
// a button that writes (Set, Delete, Remove ...). A form whose list gives the row writes nothing
// while no line is selected, and the selected line's row only once one is; a form that takes the
// row from an editor of its own writes the row that editor names.
#include <devlib/controls/CvOidRows.h>
#include <devlib/controls/CvSnmpOIDsListviewControl.h>
#include <devlib/core/CvStatus.h>
#include <modules/common/SettingsForm.h>
#include <plat/Controls.h>
#include <plat/ListView.h>
#include <plat/WalkOrder.h>
#include <plat/testing/EventPump.h>
#include <tests/support/TestSupport.h>

#include <QPlainTextEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <sstream>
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

// A tag and value of the simulated switch that no row of the display type shows.
inline std::string WrongValueFor(uint8_t displayType)
{
    return displayType == devlib::CV_TYPE_OID ? "2 7" : "6 1.3.6.1.4.1.32473.99";
}

// The list control of the form that fills `list`.
inline devlib::CvSnmpOIDsListviewControl* ListControlOf(QWidget* form, const plat::ListView* list)
{
    for (QWidget* w : form->findChildren<QWidget*>())
        if (auto* c = dynamic_cast<devlib::CvSnmpOIDsListviewControl*>(w); c && c->List() == list)
            return c;
    return nullptr;
}

// The columns a walk of the table asks for: its readable rows that name an object.
inline std::vector<int> WalkedColumns(const devlib::OidDescriptor* table)
{
    std::vector<int> columns;
    for (int r = 0; table && table[r].oid; ++r)
        if (table[r].oid[0] && (table[r].access & devlib::CV_ACCESS_READ) &&
            table[r].access != devlib::CV_ACCESS_COMPUTED)
            columns.push_back(r);
    return columns;
}

// The instances of the column's objects the agent holds, as snmpwalk finds them.
inline std::vector<std::string> HeldInstances(const std::string& column, const std::string& address = "127.0.0.1")
{
    const orvtest::RunResult walk =
        orvtest::snmpTool("snmpwalk", {"-v1", "-c", "public", "-On", "-t", "30", "-r", "3", address, column});
    EXPECT_EQ(0, walk.exitCode) << walk.err;
    std::vector<std::string> instances;
    std::istringstream lines(walk.out);
    const std::string prefix = "." + column + ".";
    for (std::string line; std::getline(lines, line);)
        if (line.rfind(prefix, 0) == 0)
            instances.push_back(line.substr(prefix.size(), line.find(' ') - prefix.size()));
    return instances;
}

// The entries of the table the agent holds: every instance any of its columns holds, in order.
inline std::vector<std::string> HeldEntries(const devlib::OidDescriptor* table)
{
    std::set<std::string> all;
    for (int r : WalkedColumns(table))
        for (std::string& instance : HeldInstances(table[r].oid))
            all.insert(std::move(instance));
    std::vector<std::string> entries(all.begin(), all.end());
    std::sort(entries.begin(), entries.end(),
              [](const std::string& a, const std::string& b) { return plat::compareOids(a, b) < 0; });
    return entries;
}

// A sparse table whose later entry answers first in a wrong type: the first column the agent
// holds objects of is taken out of every entry, and a new entry after the last holds only that
// column, in a type its row cannot show. Every entry the agent then holds (as snmpwalk finds
// them) is listed after a read of the list: the new one with that cell unknown and its type
// named, the others with their other cells; the read's status names the field. The agent keeps
// the shape (a test puts its data back with "reset").
inline void CheckEveryHeldEntryListed(devlib::CvSnmpOIDsListviewControl* control, const orvtest::SimSwitch& agent)
{
    ASSERT_NE(nullptr, control);
    const devlib::OidDescriptor* table = control->Table();
    std::string index;
    control->GetIndex(index);
    ASSERT_TRUE(index.empty() && control->SubIndex().empty()) << "a list of one row's parts";
    const std::vector<std::string> before = HeldEntries(table);
    ASSERT_FALSE(before.empty()) << "the agent holds no entry of the table";
    int first = -1;
    std::vector<std::string> firstHeld;
    for (int r : WalkedColumns(table)) {
        firstHeld = HeldInstances(table[r].oid);
        if (!firstHeld.empty()) {
            first = r;
            break;
        }
    }
    ASSERT_GE(first, 0);
    const std::string column = table[first].oid;
    for (const std::string& instance : firstHeld)
        ASSERT_EQ("ok", agent.control("unset " + column + "." + instance));
    // The new entry: the last one's index with its last part one higher.
    std::string later = before.back();
    const size_t dot = later.rfind('.');
    const std::string last = dot == std::string::npos ? later : later.substr(dot + 1);
    later =
        (dot == std::string::npos ? std::string() : later.substr(0, dot + 1)) + std::to_string(std::stoul(last) + 1);
    ASSERT_EQ("ok", agent.control("set " + column + "." + later + " " + WrongValueFor(table[first].type)));
    const std::vector<std::string> held = HeldEntries(table);
    ASSERT_EQ(later, held.back());

    control->Refresh(1);
    ASSERT_TRUE(plat::testing::processEventsUntil([&] { return control->Idle(); }, 30s));
    plat::ListView* list = control->List();
    std::vector<int> wrongTyped;
    for (int i = 0; i < list->items().count(); ++i) {
        const std::vector<devlib::CvField>* cells = control->Record().Line(list->items().item(i));
        if (cells && size_t(first) < cells->size() && (*cells)[size_t(first)].origin == devlib::CvOrigin::WrongType &&
            (*cells)[size_t(first)].answeredTag != 0)
            wrongTyped.push_back(i);
    }
    EXPECT_EQ(int(held.size()), list->items().count()) << control->LastResult().message;
    EXPECT_EQ(std::vector<int>{list->items().count() - 1}, wrongTyped) << control->LastResult().message;
    const std::string name(devlib::RowDisplayName(table[first]));
    if (!name.empty())
        EXPECT_NE(std::string::npos, control->LastResult().message.find("Bad value type in field(" + name + ")"))
            << control->LastResult().message;
}

} // namespace modules::testing
