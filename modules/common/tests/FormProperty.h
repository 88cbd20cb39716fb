#pragma once
// Random use of every form of a program that writes, checked at the agent. The forms are found by
// walking the program in each state that gates them (a port pressed, each VLAN mode): every menu
// item of its windows is chosen, and every button of a form that opens another window is pressed
// (a line chosen first where it waits for one: while a form found is used, a line drawn from the
// seed at each opening, so that a linked form is used for other owner rows), two links deep; each
// window that appears with a page that writes is a form to try (a new form is covered without
// touching the test). A menu item or link no state enabled is named and fails the run: the forms
// behind it were never tried.
// On each form, seeded random actions of a user (select and let go of lines, Refresh, type valid,
// empty and out-of-range values, tick boxes, make choices, switch tabs, press the buttons that
// write, often right after choosing another line with an edit typed for the one before, close and
// open again) run while the simulated switch answers each object of the form's
// tables, at random, whole, in a wrong type, not at all (missing), or with an error; the seed also
// shapes the device (AgentShape: index columns it does not serve, values no form offers, a good
// read after a wrong-typed one, rows that come and go). After every action each Set the agent
// received is checked: every value is the one the agent last answered for that exact instance in
// that type, or one the test entered into that column in this opening (a box ticked, a choice
// made, a text typed), or worked out from those (a port bit read for that instance or ticked), or
// one that the judge's own table of the program (ButtonGives.h) says the button pressed gives that
// column (a value it works out, from what it is worked out from); an entry made for a new row,
// while no line was chosen, is no entry for a line chosen after it; every Set of a list's table
// writes the row the window names at the press (the owner's line chosen when the link that opened
// the form was pressed; the index its editors show, one typed; else the chosen line's), and none
// writes an entry the device holds while the window names no row of that list (no line chosen, no
// index shown); a press sends what its table says it must
// (a Remove its entry's state), and sends something unless the user sees the form refuse it (a
// message box, a status line saying why, no row named); a column the device does not serve is
// never written; and no "Ok" of a Set is shown for a click that sent nothing. The judge reads
// nothing the form under test records or marks about what it sent.
//
//   ORV_PROPERTY_SEEDS    seeds to run ("1,2,3" or "1 2 3"); the suite's fixed ones without it
//   ORV_PROPERTY_ACTIONS  actions per form and seed (12 without it)
//   ORV_PROPERTY_FORMS    only the forms whose path this regular expression finds
//   ORV_PROPERTY_TRACE    set: every action is printed as it is taken, with the Sets it sent (the
//                         steps to a violation)
// A violation names the seed, the form, the action and the datagram.
#include "ButtonGives.h"
#include "FormRecordCases.h"
#include "PlantedFaults.h"

#include <modules/common/PortButton.h>
#include <plat/Text.h>
#include <plat/testing/ScriptedResponder.h>

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QGroupBox>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QTime>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest-spi.h>

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace modules::testing {

inline std::string JsonField(const std::string& line, const std::string& key, size_t from = 0)
{
    const std::string tag = "\"" + key + "\":";
    const size_t at = line.find(tag, from);
    if (at == std::string::npos)
        return {};
    size_t start = at + tag.size();
    if (line[start] != '"') {
        const size_t end = line.find_first_of(",}", start);
        return line.substr(start, end - start);
    }
    std::string out;
    for (size_t i = start + 1; i < line.size() && line[i] != '"'; ++i) {
        if (line[i] == '\\' && i + 1 < line.size())
            ++i;
        out += line[i];
    }
    return out;
}

// What the agent said and received, read from its log as it grows.
class AgentLedger {
public:
    // What the agent received and answered before is not this ledger's: a form's run begins with
    // the data file's device (DeviceReset). The log is not parsed again from its start for each
    // form's run: in a run of many seeds it holds every run before.
    // `rowTakers`: the columns a Set of whose value takes its row away at the agent (column, value).
    explicit AgentLedger(const orvtest::SimSwitch& agent,
                         std::vector<std::pair<std::string, std::string>> rowTakers = {})
        : agent_(agent), rowTakers_(std::move(rowTakers))
    {
        agent_.control("answers on");
        seen_ = resetAt_ = agent_.log().size();
    }
    ~AgentLedger() { agent_.control("answers off"); }
    // The Sets received since the last call, each with the answers given before it.
    std::vector<ReceivedSet> NewSets()
    {
        std::vector<ReceivedSet> sets;
        lastSet_ = 0;
        const std::vector<std::string>& log = agent_.log();
        for (; seen_ < log.size(); ++seen_) {
            const std::string& line = log[seen_];
            if (line.rfind("{\"answer\":", 0) == 0) {
                if (seen_ < resetAt_)
                    continue;
                LoggedValue v{JsonField(line, "answer"), std::atoi(JsonField(line, "type").c_str()),
                              JsonField(line, "value"), JsonField(line, "hex")};
                answeredAt_[v.oid].push_back(seen_);
                history_[v.oid].emplace_back(seen_, v);
                if (std::string asked = JsonField(line, "asked"); !asked.empty())
                    askedAfter_.emplace(seen_, std::move(asked));
                continue;
            }
            if (line.rfind("{\"refused\":", 0) == 0) {
                // The agent refused the Set of the line before: nothing of it was kept, and no row
                // it would have taken away went.
                for (size_t i = lastSet_; i < sets.size(); ++i)
                    sets[i].refused = true;
                gone_.erase(std::remove_if(gone_.begin(), gone_.end(),
                                           [&](const GoneRow& g) { return g.line == lastSetLine_; }),
                            gone_.end());
                continue;
            }
            if (line.find("\"type\":\"get") != std::string::npos) {
                NoteReadOfGoneRows(line);
                continue;
            }
            if (line.find("\"type\":\"set\"") == std::string::npos)
                continue;
            // A request sent again (its answer late on a busy machine) is the one the press sent,
            // judged with it: not a Set of its own at a later check.
            if (const std::string id = JsonField(line, "reqid"); !id.empty() && !setRequests_.insert(id).second) {
                lastSet_ = sets.size();
                continue;
            }
            lastSet_ = sets.size();
            lastSetLine_ = seen_;
            for (size_t at = line.find("{\"oid\":"); at != std::string::npos; at = line.find("{\"oid\":", at + 1)) {
                ReceivedSet v;
                static_cast<LoggedValue&>(v) = {JsonField(line, "oid", at),
                                                std::atoi(JsonField(line, "type", at).c_str()),
                                                JsonField(line, "value", at), JsonField(line, "hex", at)};
                v.answered = AnswerBefore(v.oid, seen_);
                v.at = seen_;
                sets.push_back(std::move(v));
            }
            // A Set of a column's value that takes its row away at the agent: what the agent
            // answered for the row before is no answer for a row made under its index later.
            for (size_t i = lastSet_; i < sets.size(); ++i)
                for (const auto& [column, value] : rowTakers_)
                    if (InColumn(sets[i].oid, column) && sets[i].type == 2 && sets[i].value == value)
                        RowGone(column.substr(0, column.rfind('.')), InstanceIn(sets[i].oid, column), seen_);
        }
        return sets;
    }
    // The agent took the row of the entry (every column of it at the instance) away after the
    // log's line `line`: once a read of the table has told the program so, its answers up to that
    // line are none of a row made under its index later.
    void RowGone(const std::string& entry, const std::string& instance, size_t line)
    {
        gone_.push_back({entry, instance, line});
    }
    // The agent's device went back to the data file's (a form's run begins): what it answered
    // before is no answer of the device it serves now.
    void DeviceReset()
    {
        gone_.clear();
        answeredAt_.clear();
        history_.clear();
        askedAfter_.clear();
        setRequests_.clear();
        resetAt_ = agent_.log().size();
    }
    // The log's line from which the agent serves the device of this run.
    size_t ResetAt() const { return resetAt_; }
    // The agent's last answer for the object before the log's line `at` (since its row was last
    // taken away).
    std::optional<LoggedValue> AnswerBefore(const std::string& oid, size_t at) const
    {
        const auto it = history_.find(oid);
        const std::optional<size_t> gone = GoneBefore(oid, at);
        std::optional<LoggedValue> last;
        for (const auto& [line, v] : it == history_.end() ? std::vector<std::pair<size_t, LoggedValue>>{} : it->second)
            if (line < at && (!gone || line > *gone))
                last = v;
        return last;
    }
    // What the agent answered for the object or instances of the column before the log's line
    // `at` (not the exceptions of objects it does not hold, nor the answers of a row taken away
    // since).
    std::vector<LoggedValue> AnsweredIn(const std::string& column, size_t at) const
    {
        std::vector<LoggedValue> values;
        for (auto it = history_.lower_bound(column);
             it != history_.end() && (it->first == column || InColumn(it->first, column)); ++it) {
            const std::optional<size_t> gone = GoneBefore(it->first, at);
            for (const auto& [line, v] : it->second)
                if (line < at && v.type < 128 && (!gone || line > *gone))
                    values.push_back(v);
        }
        return values;
    }
    // The last answer the agent gave for any instance of the column before the log's line `at`
    // (not an exception), with its line: a read's of the column, not a GetNext's asked after
    // another column's object that the column's first object answered (the end of that column).
    std::optional<std::pair<size_t, LoggedValue>> LastAnswerIn(const std::string& column, size_t at) const
    {
        std::optional<std::pair<size_t, LoggedValue>> last;
        for (auto it = history_.lower_bound(column + "."); it != history_.end() && InColumn(it->first, column); ++it)
            for (const auto& [line, v] : it->second) {
                const auto asked = askedAfter_.find(line);
                if (asked != askedAfter_.end() && asked->second != column && !InColumn(asked->second, column))
                    continue;
                if (line < at && v.type < 128 && (!last || line > last->first))
                    last = std::make_pair(line, v);
            }
        return last;
    }
    // Whether the agent answered the object before the log's line `at` (and after line `from`, and
    // since its row was last taken away).
    bool AnsweredBefore(const std::string& oid, size_t at, size_t from = 0) const
    {
        const auto it = answeredAt_.find(oid);
        const size_t after = std::max(from, GoneBefore(oid, at).value_or(0));
        return it != answeredAt_.end() && std::any_of(it->second.begin(), it->second.end(),
                                                      [&](size_t line) { return line > after && line < at; });
    }

private:
    // A row the agent took away: the entry, the instance, the log's line after which it was gone,
    // and the line of the first read of the table after it (none yet: npos).
    struct GoneRow {
        std::string entry, instance;
        size_t line = 0;
        size_t read = std::string::npos;
    };
    // A read (the log's line of a Get, GetNext or get-bulk) tells the program of a row gone before
    // it: a walk of its table, or a Get of the row itself.
    void NoteReadOfGoneRows(const std::string& line)
    {
        const bool get = line.find("\"type\":\"get\"") != std::string::npos;
        for (GoneRow& g : gone_) {
            if (g.read != std::string::npos || g.line >= seen_)
                continue;
            for (size_t at = line.find("{\"oid\":"); at != std::string::npos; at = line.find("{\"oid\":", at + 1)) {
                const std::string oid = JsonField(line, "oid", at);
                if (oid != g.entry && !InColumn(oid, g.entry))
                    continue;
                const std::string rest = oid.size() > g.entry.size() ? oid.substr(g.entry.size() + 1) : std::string();
                const size_t dot = rest.find('.');
                if (!get || (dot != std::string::npos && rest.substr(dot + 1) == g.instance)) {
                    g.read = seen_;
                    break;
                }
            }
        }
    }
    // The last line before `at` after which the object's row (ENTRY.C.INSTANCE) was gone, as a read
    // before `at` told the program; none when it never went, or no read told it yet (a click that
    // takes a row away by one Set and writes it by another, an entry written as it stands, then
    // invalid, writes the row it read).
    std::optional<size_t> GoneBefore(const std::string& oid, size_t at) const
    {
        std::optional<size_t> last;
        for (const GoneRow& g : gone_) {
            if (g.read == std::string::npos || g.read >= at || !InColumn(oid, g.entry))
                continue;
            const std::string rest = oid.substr(g.entry.size() + 1);
            const size_t dot = rest.find('.');
            if (dot != std::string::npos && rest.substr(dot + 1) == g.instance && (!last || g.line > *last))
                last = g.line;
        }
        return last;
    }

    const orvtest::SimSwitch& agent_;
    std::vector<std::pair<std::string, std::string>> rowTakers_;
    size_t seen_ = 0;
    size_t lastSet_ = 0;                // where the Sets of the last Set line begin in the call's list
    size_t lastSetLine_ = 0;            // the log's line of the last Set
    size_t resetAt_ = 0;                // the log's line from which the answers are of the device served now
    std::set<std::string> setRequests_; // the request ids of the Sets taken since the device's reset
    std::vector<GoneRow> gone_;
    std::map<std::string, std::vector<size_t>> answeredAt_; // the log's lines, in order
    std::map<std::string, std::vector<std::pair<size_t, LoggedValue>>> history_;
    std::map<size_t, std::string> askedAfter_; // a GetNext's answer (by its line): the object asked after
};

// What the test entered in the open form since it was opened, by column.
struct Entries {
    std::map<std::string, std::set<std::string>> texts; // what the column's editors gave back
    std::map<std::string, std::set<uint32_t>> bits;     // the bits of a port map the test ticked
    std::set<std::string> touched;                      // columns whose editors the test changed
    // What of those was entered while no line was chosen (a new entry, which the form keeps and
    // shows again once a chosen line is let go).
    std::map<std::string, std::set<std::string>> unchosenTexts;
    std::map<std::string, std::set<uint32_t>> unchosenBits;
    void Clear()
    {
        texts.clear();
        bits.clear();
        touched.clear();
        unchosenTexts.clear();
        unchosenBits.clear();
    }
};

// Runs `body` in a window while it is open.
using InWindow = std::function<void(QWidget&)>;

// A form found by walking: how it is opened and used.
struct FoundForm {
    std::string path; // the menu items and buttons that open it
    std::string name; // its window's object name
    // Opens the form, runs the body in it (inside its modal loop when it is modal) and closes it
    // again; false when it did not open.
    std::function<bool(const InWindow&)> run;
    bool keepsOpen = false; // the program's main window: never closed
    // The columns of its lists' tables that hold a row's index (a VLAN's number, an address): an
    // agent of some shapes serves them as not accessible.
    std::vector<std::string> indexColumns = {};
};

// The index columns of the tables the window lists.
inline std::vector<std::string> IndexColumnsOf(QWidget& window)
{
    std::vector<std::string> columns;
    for (auto* c : ControlsUnder<devlib::CvSnmpOIDsListviewControl>(&window)) {
        const devlib::OidDescriptor* table = c->Table();
        if (!c->List() || c->Mode() == devlib::CV_MODE_SCALAR || !table)
            continue;
        for (int r = 0; r < c->IndexCount() && table[r].oid; ++r)
            if (table[r].oid[0] && std::find(columns.begin(), columns.end(), table[r].oid) == columns.end())
                columns.push_back(table[r].oid);
    }
    return columns;
}

// The sub-identifiers of an instance ("10.0.17" -> 10, 0, 17).
inline std::vector<unsigned long> SubIds(const std::string& instance)
{
    std::vector<unsigned long> ids;
    std::stringstream in(instance);
    for (std::string part; std::getline(in, part, '.');)
        ids.push_back(std::strtoul(part.c_str(), nullptr, 10));
    return ids;
}

// The ways an index column's value, as a user reads it (the text its editor or its list cell
// shows), stands in an instance: a number, the four of an address, the six bytes of a MAC address,
// a text's or a bit string's bytes with their count before them or without; each number a label
// stands for. None where the text says nothing the judge reads (empty, not of the column's type).
using IndexWays = std::vector<std::vector<unsigned long>>;

inline IndexWays IndexWaysOf(const devlib::OidDescriptor& row, const std::string& shown)
{
    const std::string text(plat::trimmed(shown, " \t"));
    IndexWays ways;
    if (text.empty())
        return ways;
    auto number = [](const std::string& t, int base) -> std::optional<unsigned long> {
        const char* digits = base == 16 ? "0123456789abcdefABCDEF" : "0123456789";
        if (t.empty() || t.size() > 10 || t.find_first_not_of(digits) != std::string::npos)
            return std::nullopt;
        return std::strtoul(t.c_str(), nullptr, base);
    };
    // The text's parts between the characters that are none of `kept`.
    auto parts = [&](const char* kept) {
        std::vector<std::string> out(1);
        for (char c : text) {
            if (std::strchr(kept, c))
                out.back() += c;
            else if (!out.back().empty())
                out.emplace_back();
        }
        if (out.back().empty())
            out.pop_back();
        return out;
    };
    auto bytes = [&](std::vector<unsigned long> b) {
        std::vector<unsigned long> counted{b.size()};
        counted.insert(counted.end(), b.begin(), b.end());
        ways.push_back(std::move(counted));
        ways.push_back(std::move(b));
    };
    switch (row.type) {
    case devlib::CV_TYPE_INTEGER:
    case devlib::CV_TYPE_UNSIGNED:
    case devlib::CV_TYPE_COUNTER:
    case devlib::CV_TYPE_GAUGE:
        for (const devlib::OidLabel* l = row.labels; l && l->label; ++l)
            if (text == l->label && l->value >= 0)
                ways.push_back({static_cast<unsigned long>(l->value)});
        if (const auto n = number(text, 10); n && ways.empty())
            ways.push_back({*n});
        break;
    case devlib::CV_TYPE_IPADDRESS: {
        const std::vector<std::string> p = parts("0123456789");
        std::vector<unsigned long> address;
        for (const std::string& part : p)
            if (const auto n = number(part, 10); n && *n < 256)
                address.push_back(*n);
        if (p.size() == 4 && address.size() == 4 && text.find_first_not_of("0123456789.") == std::string::npos)
            ways.push_back(address);
        break;
    }
    case devlib::CV_TYPE_MAC: {
        std::vector<std::string> p = parts("0123456789abcdefABCDEF");
        if (p.size() == 1 && p[0].size() == 12)
            p = {p[0].substr(0, 2), p[0].substr(2, 2), p[0].substr(4, 2),
                 p[0].substr(6, 2), p[0].substr(8, 2), p[0].substr(10, 2)};
        std::vector<unsigned long> mac;
        for (const std::string& part : p)
            if (const auto n = number(part, 16); n && part.size() <= 2)
                mac.push_back(*n);
        if (p.size() == 6 && mac.size() == 6)
            ways.push_back(mac);
        break;
    }
    case devlib::CV_TYPE_OCTETS:
        if (!row.labels)
            bytes(std::vector<unsigned long>(text.begin(), text.end()));
        break;
    case devlib::CV_TYPE_BINARY: {
        std::string hex;
        for (const std::string& part : parts("0123456789abcdefABCDEF"))
            hex += part;
        std::vector<unsigned long> b;
        for (size_t i = 0; hex.size() % 2 == 0 && i < hex.size(); i += 2)
            b.push_back(std::strtoul(hex.substr(i, 2).c_str(), nullptr, 16));
        if (!b.empty())
            bytes(std::move(b));
        break;
    }
    default: break;
    }
    return ways;
}

// Whether the instance ends with the index columns' values (`columns`, each one of its ways, in
// their order): the row they name. A fixed part before them (a port the form is opened for) is
// the instance's own.
inline bool EndsWithIndex(const std::vector<unsigned long>& instance, const std::vector<IndexWays>& columns,
                          size_t count, size_t end)
{
    if (count == 0)
        return true;
    for (const std::vector<unsigned long>& way : columns[count - 1])
        if (way.size() <= end && std::equal(way.begin(), way.end(), instance.begin() + long(end - way.size())) &&
            EndsWithIndex(instance, columns, count - 1, end - way.size()))
            return true;
    return false;
}

inline bool EndsWithIndex(const std::vector<unsigned long>& instance, const std::vector<IndexWays>& columns)
{
    return EndsWithIndex(instance, columns, columns.size(), instance.size());
}

inline bool Dangerous(const QString& caption)
{
    // Leaving the program or restarting the device ends the run rather than trying a form.
    static const std::regex kAway("exit|quit|restart|reset|reboot|load default|factory|upgrade|firmware|"
                                  "save|print|open|about|help|log ?out|close|cancel",
                                  std::regex::icase);
    return std::regex_search(caption.toStdString(), kAway);
}

inline std::vector<QWidget*> ShownWindows()
{
    std::vector<QWidget*> out;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && qobject_cast<plat::Form*>(w))
            out.push_back(w);
    return out;
}

inline bool WritesSomething(QWidget* window)
{
    auto* form = qobject_cast<plat::Form*>(window);
    return form && !WritingPages(form).empty();
}

inline void SettleAll()
{
    for (QWidget* w : ShownWindows())
        Settle(w);
    plat::testing::processEvents();
}

inline std::string Caption(const QString& text)
{
    QString t = text;
    return t.remove('&').trimmed().toStdString();
}

// A button that takes an entry away.
inline bool TakesAway(const QString& caption)
{
    static const std::set<std::string> kRemovers = {"Remove", "Delete", "Clear"};
    return kRemovers.count(Caption(caption)) != 0;
}

inline bool IsWriter(const QString& caption)
{
    // Download and Get from device write an access point's list of authorized addresses, one
    // record at a time (the list is the device's reply to Get's records).
    static const std::set<std::string> kWriters = {"Set",    "Add/Update", "Add/Modify", "Apply",    "OK",
                                                   "Add",    "Update",     "Modify",     "Remove",   "Delete",
                                                   "Create", "Set All",    "Clear",      "Download", "Get from device"};
    return kWriters.count(Caption(caption)) != 0;
}

// Runs `act` and returns the windows it showed that were not shown before.
inline std::vector<QWidget*> WindowsShownBy(const std::function<void()>& act)
{
    const std::vector<QWidget*> before = ShownWindows();
    act();
    SettleAll();
    std::vector<QWidget*> shown;
    for (QWidget* w : ShownWindows())
        if (std::find(before.begin(), before.end(), w) == before.end())
            shown.push_back(w);
    return shown;
}

// Opens a window by `trigger`, runs `body` in it while it is open (inside its modal loop when it
// is modal) and closes it; false when no window came.
inline bool OpenAndRun(const std::function<void()>& trigger, const InWindow& body)
{
    bool ran = false;
    {
        plat::testing::ScriptedResponder modal;
        modal.onModal([&](QWidget& w) {
            ran = true;
            Settle(&w);
            body(w);
            if (auto* f = qobject_cast<plat::Form*>(&w))
                f->setModalResult(plat::mrCancel);
            else
                w.close();
        });
        const std::vector<QWidget*> shown = WindowsShownBy(trigger);
        if (!ran && !shown.empty()) {
            ran = true;
            QPointer<QWidget> w(shown.front());
            body(*w);
            for (QWidget* other : shown)
                if (other)
                    other->close();
        }
    }
    SettleAll();
    return ran;
}

// The menus a user opens to reach `action`, outermost first.
inline std::vector<QMenu*> MenusDownTo(QWidget& window, QAction* action)
{
    std::vector<QMenu*> path;
    const QList<QMenu*> menus = window.findChildren<QMenu*>();
    for (QAction* item = action; item;) {
        QMenu* holder = nullptr;
        for (QMenu* m : menus)
            if (m->actions().contains(item) && std::find(path.begin(), path.end(), m) == path.end())
                holder = m;
        if (!holder)
            break;
        path.insert(path.begin(), holder);
        item = holder->menuAction();
    }
    return path;
}

inline bool ReachableWidget(QWidget* w);
inline void BringToFront(QWidget* w);

// A state of the program the walk readies before each way it tries (a port pressed, the device in
// one of its VLAN modes): each state enables its own menu items.
struct WalkState {
    std::string name; // empty: the program as it starts
    std::function<void()> ready;
};

// What a walk of the program found: the forms that write, and every way it tried to open a window
// (a menu item, a button of the main window or of a form that opens another), each with whether
// it was enabled, and so used, in some state the walk readied.
struct Walk {
    std::vector<FoundForm> forms;
    std::map<std::string, bool> ways; // a way's path -> used
    // A form found open in `window`; a form found before by its name is kept as it was found, and
    // one a link opens is a form of its own for each window whose link opens it (a forwarding
    // table of one VLAN, opened from the VLAN's line).
    void Add(FoundForm form, QWidget& window, const std::string& linkedFrom = {})
    {
        const std::string key = form.name + (linkedFrom.empty() ? "" : " from " + linkedFrom);
        if (!keys_.insert(key).second)
            return;
        form.indexColumns = IndexColumnsOf(window);
        forms.push_back(std::move(form));
    }
    void Tried(const std::string& way, bool used) { ways[way] = ways[way] || used; }

private:
    std::set<std::string> keys_;
};

// The ways the walk never used in any state it readied (a menu item disabled in every VLAN mode, a
// link that a chosen line never enabled): what they open was never tried.
inline std::vector<std::string> Unreached(const Walk& walk)
{
    std::vector<std::string> out;
    for (const auto& [way, used] : walk.ways)
        if (!used)
            out.push_back(way);
    return out;
}

// The buttons of a window that open another (links), as a user sees them: not those that write,
// read again, close or leave. A button on a tab behind another is one too.
inline std::vector<QPushButton*> LinkButtons(QWidget& window)
{
    std::vector<QPushButton*> out;
    for (QPushButton* b : window.findChildren<QPushButton*>())
        if (!IsWriter(b->text()) && !Dangerous(b->text()) && Caption(b->text()) != "Refresh" &&
            b->window() == &window && ReachableWidget(b))
            out.push_back(b);
    return out;
}

// Which line of an owner's list the walk chooses where a link waits for one (given the count of
// lines): the first while the walk looks for forms; while a form found is used, one drawn from
// its seed at each opening, so that a form a link opens is used for other owner rows too.
inline std::function<int(int lines)>& OwnerLine()
{
    static std::function<int(int)> choose;
    return choose;
}

// What the judge notes just before a link of `owner` is pressed (the owner's row the link hands on);
// none while the walk looks for forms.
inline std::function<void(QWidget& owner, QAbstractButton& link)>& LinkPressed()
{
    static std::function<void(QWidget&, QAbstractButton&)> note;
    return note;
}

// Whether the button can be pressed, a line chosen first where a link waits for one: a line of
// each list of the window (OwnerLine), as a user chooses one, until the button comes on.
inline bool EnableWithALine(QWidget& window, QAbstractButton* b)
{
    if (b)
        BringToFront(b);
    for (auto* c : FormControls(&window)) {
        if (!b || b->isEnabled())
            break;
        FormPage p = PageOfControl(c);
        if (!p.list || p.list->List()->items().count() == 0 || !ReachableWidget(p.list->List()))
            continue;
        p.page = p.list->List();
        ChooseLine(p, OwnerLine() ? OwnerLine()(p.list->List()->items().count()) : 0);
    }
    return b && b->isEnabled();
}

// The link button of `owner` that has the object name and caption of `button`.
inline QPushButton* LinkButtonLike(QWidget& owner, const std::pair<QString, QString>& button)
{
    for (QPushButton* b : LinkButtons(owner))
        if (b->objectName() == button.first && b->text() == button.second)
            return b;
    return nullptr;
}

// Presses the link button of `owner` (a line chosen first where it waits for one) and runs `body`
// in the window it opens; false when the button stays off or opens nothing.
inline bool RunLink(QWidget& owner, const std::pair<QString, QString>& button, const InWindow& body)
{
    QPushButton* b = LinkButtonLike(owner, button);
    QPointer<QPushButton> p(b);
    QPointer<QWidget> o(&owner);
    return EnableWithALine(owner, b) && OpenAndRun(
                                            [p, o] {
                                                if (p && o && LinkPressed())
                                                    LinkPressed()(*o, *p);
                                                if (p)
                                                    p->click();
                                            },
                                            body);
}

// How deep the walk follows links: a form's link, and that form's links (a VLAN's port settings,
// and their multicast table).
constexpr int kLinkDepth = 2;

// The links of `window` (reached by `path`, opened again by `run`) and theirs, down to `depth`:
// each way tried, each form that writes added.
inline void WalkLinks(Walk& walk, QWidget& window, const std::string& path, const std::string& in,
                      const std::function<bool(const InWindow&)>& run, int depth)
{
    const std::vector<QPushButton*> links = LinkButtons(window);
    for (QPushButton* b : links) {
        const std::pair<QString, QString> button{b->objectName(), b->text()};
        // Two links of one caption (a list's and another page's) are told by their names.
        const bool twin =
            std::count_if(links.begin(), links.end(), [&](QPushButton* o) { return o->text() == b->text(); }) > 1;
        const std::string way =
            path + " / " + Caption(b->text()) + (twin ? " [" + b->objectName().toStdString() + "]" : "");
        if (!EnableWithALine(window, b)) {
            walk.Tried(way, false);
            continue;
        }
        walk.Tried(way, true);
        const std::string owner = window.objectName().toStdString() + " / " + b->objectName().toStdString();
        RunLink(window, button, [&](QWidget& linked) {
            std::function<bool(const InWindow&)> runLinked = [run, button](const InWindow& body) {
                bool ran = false;
                run([&](QWidget& w) { ran = RunLink(w, button, body); });
                return ran;
            };
            if (WritesSomething(&linked))
                walk.Add({way + in + " -> " + linked.objectName().toStdString(), linked.objectName().toStdString(),
                          runLinked},
                         linked, owner);
            if (depth > 1)
                WalkLinks(walk, linked, way, in, runLinked, depth - 1);
        });
    }
}

// Every form that writes, reached from `main` in each of the `states` by its menu items (each menu
// shown first, as the program enables its items then) and by its own buttons that open another
// window, and from each form so found by the buttons that open another window (a line chosen
// first where a link waits for one). The main window is one when it writes. Every way tried is
// kept with whether any state enabled it.
inline Walk WalkForms(QWidget* main, const std::vector<WalkState>& states = {WalkState{}})
{
    plat::testing::ScriptedResponder quiet;
    Walk walk;
    if (WritesSomething(main)) {
        QPointer<QWidget> w(main);
        walk.Add({"main window", main->objectName().toStdString(),
                  [w](const InWindow& body) {
                      if (!w)
                          return false;
                      body(*w);
                      return true;
                  },
                  true},
                 *main);
    }
    QPointer<QWidget> window(main);
    for (const WalkState& state : states) {
        const std::function<void()> ready = state.ready;
        const std::string in = state.name.empty() ? "" : " (" + state.name + ")";
        if (ready)
            ready();
        // The main window's own buttons that open another window (on any of its pages: a tab
        // behind another hides its buttons, the form did not).
        for (QPushButton* b : main->findChildren<QPushButton*>()) {
            if (IsWriter(b->text()) || Dangerous(b->text()) || Caption(b->text()) == "Refresh" || b->isHidden() ||
                b->window() != main)
                continue;
            const std::string way = "main window / " + Caption(b->text());
            walk.Tried(way, b->isEnabled());
            if (!b->isEnabled())
                continue;
            QPointer<QPushButton> pressed(b);
            std::function<bool(const InWindow&)> run = [pressed, ready](const InWindow& body) {
                return OpenAndRun(
                    [pressed, ready] {
                        if (ready)
                            ready();
                        if (pressed)
                            pressed->click();
                    },
                    body);
            };
            run([&](QWidget& linked) {
                if (WritesSomething(&linked))
                    walk.Add(
                        {way + in + " -> " + linked.objectName().toStdString(), linked.objectName().toStdString(), run},
                        linked);
                WalkLinks(walk, linked, way, in, run, kLinkDepth - 1);
            });
        }
        std::vector<QAction*> actions;
        for (QMenu* menu : main->findChildren<QMenu*>())
            for (QAction* a : menu->actions())
                if (!a->menu() && !a->isSeparator() && a->isVisible() && !Dangerous(a->text()))
                    actions.push_back(a);
        for (QAction* a : actions) {
            QPointer<QAction> action(a);
            // The menus are shown first, from the menu bar down to the item's own (a submenu is
            // reached through its parent): a program enables its items as a menu is shown.
            auto showMenus = [action, ready, window] {
                if (ready)
                    ready();
                if (window && action)
                    for (QMenu* m : MenusDownTo(*window, action.data()))
                        emit m->aboutToShow();
                return action && action->isEnabled();
            };
            auto trigger = [action, showMenus] {
                if (showMenus())
                    action->trigger();
            };
            const std::string path = Caption(a->text());
            if (!showMenus()) {
                walk.Tried(path, false);
                continue;
            }
            walk.Tried(path, true);
            std::function<bool(const InWindow&)> run = [trigger](const InWindow& body) {
                return OpenAndRun(trigger, body);
            };
            run([&](QWidget& w) {
                if (WritesSomething(&w))
                    walk.Add({path + in + " -> " + w.objectName().toStdString(), w.objectName().toStdString(), run}, w);
                // Buttons of the form that open another window (its links).
                WalkLinks(walk, w, path, in, run, kLinkDepth);
            });
        }
    }
    // The program is left in the first state, as the random use begins there.
    if (!states.empty() && states.front().ready)
        states.front().ready();
    return walk;
}

// The suite's fixed seeds: between them their devices hold every shape (index columns not served,
// values outside the options, a good read after a wrong-typed one, rows that come and go).
inline const std::vector<uint64_t> kSuiteSeeds = {5, 8};

// The seeds of a list ("1,2,3", "1 2 3"): decimal numbers apart by commas or blanks. A list with
// anything else (a word, a sign, a number past 64 bits) is refused whole, named in `error`.
inline std::optional<std::vector<uint64_t>> ParseSeeds(const std::string& list, std::string& error)
{
    std::vector<uint64_t> seeds;
    for (size_t at = 0; at < list.size();) {
        if (list[at] == ',' || std::isspace(static_cast<unsigned char>(list[at]))) {
            ++at;
            continue;
        }
        size_t end = at;
        while (end < list.size() && list[end] != ',' && !std::isspace(static_cast<unsigned char>(list[end])))
            ++end;
        const std::string part = list.substr(at, end - at);
        errno = 0;
        char* stop = nullptr;
        const unsigned long long seed = std::strtoull(part.c_str(), &stop, 10);
        if (part.find_first_not_of("0123456789") != std::string::npos || errno == ERANGE || *stop) {
            error = "\"" + part +
                    "\" is no seed (seeds are decimal numbers up to 18446744073709551615, apart by "
                    "commas or blanks)";
            return std::nullopt;
        }
        seeds.push_back(seed);
        at = end;
    }
    if (seeds.empty()) {
        error = "no seed in \"" + list + "\"";
        return std::nullopt;
    }
    return seeds;
}

// The seeds ORV_PROPERTY_SEEDS names, or the fixed ones without it; none, and a failure that says
// why, for a list that is no list of seeds.
inline std::vector<uint64_t> PropertySeeds(std::vector<uint64_t> fixed)
{
    const char* env = std::getenv("ORV_PROPERTY_SEEDS");
    if (!env || !*env)
        return fixed;
    std::string error;
    const std::optional<std::vector<uint64_t>> seeds = ParseSeeds(env, error);
    if (!seeds) {
        ADD_FAILURE() << "ORV_PROPERTY_SEEDS=\"" << env << "\": " << error;
        return {};
    }
    return *seeds;
}

// Whether the form is one ORV_PROPERTY_FORMS (a regular expression of the form's path) asks for;
// every form without it.
inline bool PropertyFormChosen(const std::string& path)
{
    const char* env = std::getenv("ORV_PROPERTY_FORMS");
    return !env || !*env || std::regex_search(path, std::regex(env, std::regex::icase));
}

inline int PropertyActions()
{
    const char* env = std::getenv("ORV_PROPERTY_ACTIONS");
    return env && *env ? std::max(1, std::atoi(env)) : 12;
}

// Tallies of a run, printed at its end for the script.
struct PropertyTally {
    int forms = 0;
    long actions = 0;
    long sets = 0;
    long violations = 0;
};

inline PropertyTally& Tally()
{
    static PropertyTally t;
    return t;
}

// Whether a user can reach the page as the form stands: every tab on the way to it is shown and
// enabled, no widget holding it is hidden or disabled, and a page of a stack the form switches
// itself is the one it shows.
inline bool ReachableWidget(QWidget* w);

inline bool Reachable(const FormPage& p)
{
    QWidget* w = ControlWidget(p.control);
    return w && (!w->parentWidget() || w->parentWidget()->isEnabled()) && ReachableWidget(w);
}

// Whether a user can bring the widget to the front: every tab on the way to it is shown and
// enabled, and nothing that holds it is hidden (a page of a stack the form switches itself is the
// one it shows).
inline bool ReachableWidget(QWidget* w)
{
    QWidget* window = w->window();
    for (QWidget* up = w; up && up != window; up = up->parentWidget()) {
        if (auto* stack = qobject_cast<QStackedWidget*>(up->parentWidget())) {
            if (auto* tabs = qobject_cast<QTabWidget*>(stack->parentWidget())) {
                const int i = tabs->indexOf(up);
                if (i < 0 || !tabs->isTabEnabled(i) || !tabs->isTabVisible(i))
                    return false;
            } else if (stack->currentWidget() != up) {
                return false;
            }
            continue;
        }
        if (up->isHidden() && up->testAttribute(Qt::WA_WState_ExplicitShowHide))
            return false;
    }
    return true;
}

// Brings every tab page on the way to the widget to the front, as a user does before using it.
inline void BringToFront(QWidget* w)
{
    for (QWidget* up = w; up && up != w->window(); up = up->parentWidget())
        if (auto* stack = qobject_cast<QStackedWidget*>(up->parentWidget()))
            if (auto* tabs = qobject_cast<QTabWidget*>(stack->parentWidget()); tabs && tabs->currentWidget() != up)
                tabs->setCurrentWidget(up);
    Settle(w->window());
}

// Whether the user can change the row by its editors: they are open, or, for a row of check boxes
// (a port map), some box is enabled where a user reaches it (the boxes of a slot the device lacks
// stay hidden beside them).
inline bool UserCanChange(const devlib::CvRowEditors& editors, int r)
{
    if (r >= editors.Rows() || editors.Editors(r).empty())
        return false;
    if (editors.Open(r))
        return true;
    if (!editors.Boxes(r))
        return false;
    const std::vector<QWidget*>& boxes = editors.Editors(r);
    return std::any_of(boxes.begin(), boxes.end(), [](QWidget* b) { return b->isEnabled() && ReachableWidget(b); });
}

// How the agent's device is shaped for a seed, beside the values it answers; drawn from the seed
// alone, so that a failure replays from it.
struct AgentShape {
    // The index columns of the tables the form lists are served as not accessible: never answered,
    // a Set of one refused (the row's index says what they hold).
    bool hiddenIndexes = false;
    // How often, in 100, a value answered whole is one no form offers: an enumeration's number no
    // label has, a port a list leaves out, a number below zero, a rate set or port map of another
    // length.
    int outsidePercent = 0;
    // An object answered in a wrong type is answered whole at its next read.
    bool wrongThenGood = false;
    // A read finds a listed row gone, or a new row.
    bool rowsComeAndGo = false;
    // The shapes of the data file's device it holds (AgentData::Shapes: a trap receiver whose
    // community reads "0", a table full to a form's limit ...), each in every other seed, and
    // those every device holds.
    std::vector<DeviceShape> device;

    static AgentShape Of(uint64_t seed, const std::vector<DeviceShape>& shapes = {})
    {
        std::mt19937_64 rng(seed ^ 0x5DEECE66Dull);
        AgentShape s;
        static constexpr int kOutside[] = {0, 15, 40};
        s.hiddenIndexes = rng() % 2 != 0;
        s.outsidePercent = kOutside[rng() % std::size(kOutside)];
        s.wrongThenGood = rng() % 2 != 0;
        s.rowsComeAndGo = rng() % 2 != 0;
        // A bit of the draw per shape a device may hold (from the second on: the suite's seeds
        // hold every one).
        const uint64_t held = rng() >> 1;
        size_t bit = 0;
        for (const DeviceShape& shape : shapes)
            if (shape.always || (bit < 63 && ((held >> bit++) & 1)))
                s.device.push_back(shape);
        return s;
    }
    std::string Text() const
    {
        std::string t = hiddenIndexes ? "index columns hidden" : "index columns served";
        t += ", " + std::to_string(outsidePercent) + "% outside the options";
        if (wrongThenGood)
            t += ", a good read after a wrong type";
        if (rowsComeAndGo)
            t += ", rows come and go";
        for (const DeviceShape& d : device)
            t += ", " + d.name;
        return t;
    }
    // The simulated switch controls of the shapes held.
    std::vector<std::string> Controls() const
    {
        std::vector<std::string> controls;
        for (const DeviceShape& d : device)
            controls.insert(controls.end(), d.controls.begin(), d.controls.end());
        return controls;
    }
};

class FormProperty {
public:
    FormProperty(const orvtest::SimSwitch& agent, const AgentData& data, const ButtonGives& gives, uint64_t seed)
        : agent_(agent), data_(data), gives_(gives), ledger_(agent, data.RowTakers()), rng_(seed), seed_(seed),
          shape_(AgentShape::Of(seed, data.Shapes())), device_(shape_.Controls()), askedSeen_(agent.log().size())
    {}

    // Random use of one found form; every violation fails the test with the seed.
    void Run(FoundForm& form, int actions)
    {
        form_ = &form;
        ++Tally().forms;
        // A form's run that goes on past a minute of this thread's own time (running or waiting
        // for events, not queued behind other work) hangs: it fails with its seed, and every
        // window it left open is closed, so that the run ends.
        const orvtest::ThreadClock clock;
        QTimer watch;
        watch.setInterval(1000);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            if (timedOut_ || clock.unqueued() < kFormLimit)
                return;
            timedOut_ = true;
            fail("the form's run went on past a minute", "closing its windows");
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->isVisible() && w->isModal()) {
                    if (auto* f = qobject_cast<plat::Form*>(w))
                        f->setModalResult(plat::mrCancel);
                    else
                        w->close();
                }
        });
        watch.start();
        // Each form's run begins with the device of the data file, whatever the runs before wrote
        // or took away (a VLAN whose line a link waits for), and with the program as a fresh start
        // has it (an access point's communities it wrote and follows): a run replays from its
        // seed alone.
        agent_.control("reset");
        if (FreshStart())
            FreshStart()();
        ledger_.DeviceReset();
        for (const std::string& control : device_)
            agent_.control(control);
        takenAway_.clear();
        // The seed's device serves the index columns of the form's lists as not accessible.
        if (shape_.hiddenIndexes)
            for (const std::string& column : form.indexColumns)
                if (agent_.control("hide " + column) == "ok")
                    hidden_.insert(column);
        // A link opens the form for an owner's line drawn from the seed at each opening.
        OwnerLine() = [this](int lines) {
            const int i = roll(std::max(1, lines));
            trace("open through the owner's line " + std::to_string(i + 1));
            return i;
        };
        LinkPressed() = [this](QWidget& owner, QAbstractButton& link) { noteLinkPress(owner, link); };
        int left = actions;
        while (left > 0 && !::testing::Test::HasFatalFailure() && !timedOut_) {
            // Each opening: what was entered before is no entry any more.
            entries_.Clear();
            linked_.clear();
            editedChosen_ = false;
            reopen_ = false;
            const bool opened = form.run([&](QWidget& w) {
                window_ = &w;
                // A window that stays open was read before the agent's answers were followed:
                // it is read again, as a user's Refresh does (each button once).
                std::set<QPushButton*> refreshed;
                if (form.keepsOpen)
                    for (const FormPage& p : pages())
                        if (QPushButton* b = refreshButtonOf(p); !b || refreshed.insert(b).second)
                            refreshAsUser(p);
                check("open");
                for (; left > 0 && !reopen_ && window_ && window_->isVisible() && !timedOut_ &&
                       !::testing::Test::HasFatalFailure();
                     --left)
                    act(actions - left);
                restoreAgent();
                window_ = nullptr;
            });
            check("closing");
            if (!opened) {
                fail("the form did not open again", "");
                break;
            }
        }
        restoreAgent();
        OwnerLine() = nullptr;
        LinkPressed() = nullptr;
        if (!hidden_.empty())
            agent_.control("hide off");
        hidden_.clear();
    }

    static constexpr std::chrono::seconds kFormLimit{60};

    // What the device holds beside its data file and the seed's shapes at the start of each form's
    // run (a judge's test sets up the state a planted fault shows in): simulated switch controls.
    void DeviceHolds(const std::vector<std::string>& controls)
    {
        device_ = shape_.Controls();
        device_.insert(device_.end(), controls.begin(), controls.end());
    }

private:
    std::vector<FormPage> pages() const
    {
        auto* f = qobject_cast<plat::Form*>(window_.data());
        std::vector<FormPage> reachable;
        for (const FormPage& p : f ? WritingPages(f) : std::vector<FormPage>{})
            if (Reachable(p))
                reachable.push_back(p);
        return reachable;
    }

    template <typename T>
    T& pick(std::vector<T>& v)
    {
        return v[std::uniform_int_distribution<size_t>(0, v.size() - 1)(rng_)];
    }
    int roll(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }

    // The simulated switch answers each object of the page at random: a value of the object's
    // whole domain (a value the data file holds, every value of an enumeration, those that share a
    // label included, an integer off its display's scale, a text at and past its editor's
    // length), in a wrong type, missing (a hole in any column of any row, the last one included),
    // or with an error. The objects are those of every table whose fields the page shows (a mode
    // and a value shown beside a list's line, read from tables of their own). How much of a read
    // goes wrong is drawn per read as well: none (every object answers a value of its domain, so
    // that a write may follow the read), a few objects, or many. The seed's shape adds values no
    // form offers, a good answer after a wrong-typed one, and rows that go and come.
    // True when some object answers with an error.
    bool disturb(const FormPage& p)
    {
        bool erred = false;
        struct Shown {
            std::string oid;
            FormPage by; // the page whose control shows it
            int row = 0; // its row of that control's table
        };
        std::vector<Shown> objects;
        // Read once (it grows with every answer), from this run's device on: the rows an earlier
        // run's device held, gone with the reset, are not this one's to disturb.
        const std::vector<std::string>& all = agent_.log();
        const std::vector<std::string> log(all.begin() + long(std::min(all.size(), ledger_.ResetAt())), all.end());
        for (const FormPage& q : shownOn(p)) {
            const devlib::OidDescriptor* table = q.control->Table();
            if (q.list && shape_.rowsComeAndGo && roll(3) == 0)
                moveARow(table, q.control->IndexCount(), log);
            for (int r = 0; table[r].oid; ++r) {
                if (!table[r].oid[0] || hidden_.count(table[r].oid))
                    continue;
                if (q.list) {
                    // Objects of the lines listed, the last line's among them.
                    for (const std::string& oid : answeredUnder(table[r].oid, log))
                        objects.push_back({oid, q, r});
                } else {
                    objects.push_back({objectOf(*q.control, r), q, r});
                }
            }
        }
        static constexpr int kFaultPercents[] = {0, 5, 40};
        const int faultPercent = kFaultPercents[roll(int(std::size(kFaultPercents)))];
        agent_.control("error off");
        for (const Shown& o : objects) {
            if (!data_.Has(o.oid) || data_.Tied(o.oid) || holdsAgentAddress(o.oid))
                continue;
            // An object answered in a wrong type at the read before is answered whole now.
            const bool recover = shape_.wrongThenGood && wrongTyped_.erase(o.oid) != 0;
            const int fault = !recover && roll(100) < faultPercent ? roll(4) : -1;
            std::optional<std::string> value;
            if (fault < 0 && (recover || roll(3) < 2))
                value = domainValue(o.by, o.row, o.oid, roll(100) < shape_.outsidePercent);
            if (value)
                agent_.control("set " + o.oid + " " + *value);
            else if (fault == 0)
                // A value of a type the object is not: a number for a text, a text for any other.
                agent_.control("set " + o.oid + (data_.Tag(o.oid) == "4" ? " 2 7" : " 4 bad"));
            else if (fault == 1)
                agent_.control("set " + o.oid + " 6 1.3.6.1.4.1.32473.99");
            else if (fault == 2)
                agent_.control("unset " + o.oid);
            else if (fault == 3)
                erred = agent_.control("error " + o.oid + " 5") == "ok";
            else
                restore(o.oid);
            if (fault == 0 || fault == 1)
                wrongTyped_.insert(o.oid);
            disturbed_.insert(o.oid);
        }
        return erred;
    }

    // The object a row of the control reads and writes: the control's own instance of it, or, for
    // a single value whose control has made no instance yet (it wrote nothing so far), the data
    // file's object of the row at ".0": the same object whatever the control did before.
    std::string objectOf(const devlib::CvSnmpOIDsVisualControl& c, int r) const
    {
        const std::string oid = c.ObjectOf(r);
        return data_.Has(oid) || !data_.Has(oid + ".0") ? oid : oid + ".0";
    }

    // A row of the table goes before the read (every column of one row listed), or a new one
    // comes (a listed row's answers under an instance nobody listed, a number that is the row's
    // last index part following it; its index columns, the first `indexCount` rows, the new row
    // holds none of: the instance says them).
    void moveARow(const devlib::OidDescriptor* table, int indexCount, const std::vector<std::string>& log)
    {
        std::vector<std::string> columns, instances, keys;
        for (int r = 0; table[r].oid; ++r)
            if (table[r].oid[0] && !hidden_.count(table[r].oid)) {
                columns.push_back(table[r].oid);
                if (r < indexCount)
                    keys.push_back(table[r].oid);
            }
        for (const std::string& column : columns)
            for (const std::string& line : log)
                if (line.rfind("{\"answer\":\"" + column + ".", 0) == 0) {
                    const std::string instance = JsonField(line, "answer").substr(column.size() + 1);
                    if (std::find(instances.begin(), instances.end(), instance) == instances.end())
                        instances.push_back(instance);
                }
        if (instances.empty())
            return;
        const std::string row = pick(instances);
        if (roll(2) == 0) {
            for (const std::string& column : columns) {
                agent_.control("unset " + column + "." + row);
                disturbed_.insert(column + "." + row);
            }
            // Once the device no longer holds it, a row of that index is a new one to the user,
            // as one a Remove took away is: the agent's answers from the log's last line on count.
            takenAway_[row] = agent_.log().size() - 1;
            for (const std::string& column : columns)
                ledger_.RowGone(column.substr(0, column.rfind('.')), row, takenAway_[row]);
            return;
        }
        const size_t dot = row.rfind('.');
        const std::string last = row.substr(dot == std::string::npos ? 0 : dot + 1);
        const std::string next = std::to_string(std::strtoul(last.c_str(), nullptr, 10) + 1 + unsigned(roll(9)));
        const std::string added = (dot == std::string::npos ? "" : row.substr(0, dot + 1)) + next;
        if (std::find(instances.begin(), instances.end(), added) != instances.end())
            return;
        for (const std::string& column : columns) {
            const std::optional<LoggedValue> a =
                ledger_.AnswerBefore(column + "." + row, std::numeric_limits<size_t>::max());
            if (!a || std::find(keys.begin(), keys.end(), column) != keys.end())
                continue;
            std::string value = a->type == 4 ? "4x " + a->hex : std::to_string(a->type) + " " + a->value;
            if ((a->type == 2 || a->type == 66) && a->value == last)
                value = std::to_string(a->type) + " " + next;
            if (a->type == 2 || a->type == 4 || a->type == 64 || (a->type >= 65 && a->type <= 67) || a->type == 6)
                if (agent_.control("set " + column + "." + added + " " + value) == "ok")
                    added_.insert(column + "." + added);
        }
    }

    // The page, then each other control of the form with a field on the page (a control that
    // writes what a list's line shows beside it), each once by its table.
    std::vector<FormPage> shownOn(const FormPage& p) const
    {
        std::vector<FormPage> out{p};
        std::set<const devlib::OidDescriptor*> tables{p.control->Table()};
        for (devlib::CvSnmpOIDsVisualControl* c : FormControls(window_)) {
            const devlib::CvRowEditors* editors = editorsOf(c);
            bool onPage = false;
            for (int r = 0; editors && p.page && !onPage && r < editors->Rows(); ++r)
                for (QWidget* w : editors->Editors(r))
                    onPage = onPage || p.page->isAncestorOf(w);
            if (!onPage || !tables.insert(c->Table()).second)
                continue;
            FormPage q = PageOfControl(c);
            q.page = p.page;
            out.push_back(q);
        }
        return out;
    }

    // A value of the object's domain in the type the data file gives it ("TAG VALUE"); none for a
    // type without one here.
    // With `outside`, a value of the object's type that no form offers (outsideValue), where the
    // type has one.
    std::optional<std::string> domainValue(const FormPage& p, int r, const std::string& oid, bool outside = false)
    {
        const devlib::OidDescriptor& row = p.control->Table()[r];
        const std::string tag = data_.Tag(oid);
        const std::string was = data_.Value(oid);
        const bool integer = tag == "2" || tag == "65" || tag == "66" || tag == "67";
        // A column that repeats its row's index (a receiver's address, a VLAN's number) holds
        // what the instance says: no other value of it makes sense. So do a list's index columns,
        // whichever part of the instance they hold (a VLAN's number before a MAC address).
        if (p.list && r < p.control->IndexCount())
            return std::nullopt;
        if (!was.empty() && (tag == "64" || integer) && oid.size() > was.size() &&
            oid.compare(oid.size() - was.size() - 1, std::string::npos, "." + was) == 0)
            return std::nullopt;
        if (outside)
            if (std::optional<std::string> value = outsideValue(row, tag, was))
                return value;
        if (integer && row.labels) {
            // Every value the row's labels allow, each as likely, whatever label it shows as.
            std::vector<int> values;
            for (const devlib::OidLabel* l = row.labels; l->label; ++l)
                values.push_back(l->value);
            if (!values.empty())
                return tag + " " + std::to_string(pick(values));
        }
        if (integer && row.type == devlib::CV_TYPE_BOOL)
            return tag + " " + std::to_string(1 + roll(2));
        if (integer) {
            // The unit the device counts in per unit shown (hundredths of a second shown in
            // seconds), and the range the editor takes, in the units shown.
            const long scale = scaleOf(p, r);
            const devlib::EditConstraint_s* rule = ruleOf(p, r);
            long v = std::atol(was.c_str());
            if (rule && rule->check == devlib::EditConstraint_s::Check::Range && roll(2) == 0) {
                const long low = long(rule->minimum), span = std::min(long(rule->maximum) - low, 100000L);
                v = (low + roll(int(span) + 1)) * scale;
            }
            if (scale > 1)
                v += roll(int(scale)); // off the scale shown
            else
                v += roll(7) - 3;
            if (tag != "2")
                v = std::max(0L, v);
            return tag + " " + std::to_string(v);
        }
        if (tag == "4" && row.type == devlib::CV_TYPE_OCTETS) {
            // At the editor's length or past it.
            const size_t length = std::max<size_t>(1, editorLength(p, r, was.size())) + size_t(roll(3));
            std::string text;
            for (size_t i = 0; i < length; ++i)
                text += char('a' + roll(26));
            return tag + " " + text;
        }
        if (tag == "4x" && row.type == devlib::CV_TYPE_BINARY) {
            // Any bits, in the length the device holds.
            std::string hex;
            for (size_t i = 0; i < was.size(); ++i)
                hex += "0123456789ABCDEF"[roll(16)];
            return tag + " " + hex;
        }
        if (tag == "64")
            return tag + " 10." + std::to_string(roll(256)) + "." + std::to_string(roll(256)) + "." +
                   std::to_string(1 + roll(254));
        return std::nullopt;
    }

    // A value of the object's type that a form cannot offer: for a number, one that no label of
    // the row has (an enumeration's), that a list of ports leaves out, zero or below zero (an
    // unsigned one only above what it held); for an octet string of fixed length (a rate set, a
    // port map), bytes of another length. None for other types.
    std::optional<std::string> outsideValue(const devlib::OidDescriptor& row, const std::string& tag,
                                            const std::string& was)
    {
        if (tag == "2" || tag == "65" || tag == "66" || tag == "67") {
            std::set<long> offered;
            for (const devlib::OidLabel* l = row.labels; l && l->label; ++l)
                offered.insert(l->value);
            if (row.type == devlib::CV_TYPE_BOOL)
                offered.insert({1, 2});
            const long held = std::atol(was.c_str());
            const long top = std::max({held, offered.empty() ? 0L : *offered.rbegin(), 32L});
            std::vector<long> values = {top + 1 + roll(200), 1 + roll(int(2 * top))};
            if (tag == "2")
                values.insert(values.end(), {0L, -1L - roll(20)});
            for (int tries = 0; tries < 8; ++tries)
                if (const long v = pick(values); !offered.count(v) && (tag == "2" || v >= 0))
                    return tag + " " + std::to_string(v);
            return std::nullopt;
        }
        if (tag == "4x" && was.size() >= 2) {
            const size_t bytes = was.size() / 2;
            const size_t length = roll(2) == 0 && bytes > 1 ? 1 + size_t(roll(int(bytes) - 1)) : bytes + 1 + roll(3);
            std::string hex;
            for (size_t i = 0; i < 2 * length; ++i)
                hex += "0123456789ABCDEF"[roll(16)];
            return tag + " " + hex;
        }
        return std::nullopt;
    }

    // What the row's write expression makes of one unit shown (100 for hundredths of a second
    // shown in seconds); 1 without one.
    static long scaleOf(const FormPage& p, int r)
    {
        for (const devlib::SnmpOIDExpression& e : p.control->Expressions()) {
            if (e.row != r || e.writeExpression.empty())
                continue;
            const std::string expression =
                std::regex_replace(e.writeExpression, std::regex("\\$" + std::to_string(r) + "(?![0-9])"), "(1)");
            double value = 0;
            if (expression.find('$') == std::string::npos && devlib::TryEvaluateExpression(expression, value) &&
                value >= 2)
                return std::lround(value);
        }
        return 1;
    }

    static const devlib::EditConstraint_s* ruleOf(const FormPage& p, int r)
    {
        const devlib::CvRowEditors* editors = editorsOf(p);
        const devlib::CvEditConstraint* rules = rulesOf(p);
        if (!editors || !rules || r >= editors->Rows())
            return nullptr;
        for (QWidget* w : editors->Editors(r))
            if (auto* edit = qobject_cast<QLineEdit*>(w))
                if (const devlib::EditConstraint_s* rule = devlib::FindEditConstraint(rules->Rules(), edit))
                    return rule;
        return nullptr;
    }

    // How many characters the row's editor holds (`otherwise` without a bound).
    static size_t editorLength(const FormPage& p, int r, size_t otherwise)
    {
        if (const devlib::EditConstraint_s* rule = ruleOf(p, r); rule && rule->length > 0)
            return size_t(rule->length);
        const devlib::CvRowEditors* editors = editorsOf(p);
        if (editors && r < editors->Rows())
            for (QWidget* w : editors->Editors(r))
                if (auto* edit = qobject_cast<QLineEdit*>(w); edit && edit->maxLength() < 1000)
                    return size_t(edit->maxLength());
        return std::max<size_t>(otherwise, 8);
    }

    // The instances of the column the agent answered, at most a dozen of them: the last one and
    // others chosen at random.
    std::vector<std::string> answeredUnder(const std::string& column, const std::vector<std::string>& log)
    {
        std::vector<std::string> out;
        std::set<std::string> seen;
        for (const std::string& line : log)
            if (line.rfind("{\"answer\":\"" + column + ".", 0) == 0)
                if (std::string oid = JsonField(line, "answer"); seen.insert(oid).second)
                    out.push_back(oid);
        std::sort(out.begin(), out.end(),
                  [](const std::string& a, const std::string& b) { return OidOrder(a) < OidOrder(b); });
        while (out.size() > 12)
            out.erase(out.begin() + roll(int(out.size()) - 1));
        return out;
    }

    static std::vector<unsigned long> OidOrder(const std::string& oid)
    {
        std::vector<unsigned long> parts;
        std::stringstream in(oid);
        for (std::string part; std::getline(in, part, '.');)
            parts.push_back(std::strtoul(part.c_str(), nullptr, 10));
        return parts;
    }

    // Puts the object back as the device holds it: the data file's value, or the one the run's
    // device holds beside it (DeviceHolds).
    void restore(const std::string& oid) const
    {
        data_.Restore(agent_, oid);
        for (const std::string& control : device_)
            if (control.rfind("set " + oid + " ", 0) == 0 || control == "unset " + oid)
                agent_.control(control);
    }

    void restoreAgent()
    {
        agent_.control("error off");
        for (const std::string& oid : disturbed_)
            restore(oid);
        disturbed_.clear();
        for (const std::string& oid : added_)
            agent_.control("unset " + oid);
        added_.clear();
        wrongTyped_.clear();
    }

    // Notes what the row's editors give as an entry of its column, and of every other control's
    // column those editors are bound to as well (one value field written for either of two modes).
    void noteEntry(const FormPage& p, int row)
    {
        const devlib::CvRowEditors* editors = editorsOf(p);
        if (!editors)
            return;
        const std::vector<QWidget*>& edited = editors->Editors(row);
        for (devlib::CvSnmpOIDsVisualControl* c :
             window_ ? FormControls(window_) : std::vector<devlib::CvSnmpOIDsVisualControl*>{p.control}) {
            const devlib::CvRowEditors* e = editorsOf(c);
            const devlib::OidDescriptor* table = c->Table();
            for (int r = 0; e && table[r].oid && r < e->Rows(); ++r) {
                const bool same = c == p.control
                                      ? r == row
                                      : std::any_of(e->Editors(r).begin(), e->Editors(r).end(), [&](QWidget* w) {
                                            return std::find(edited.begin(), edited.end(), w) != edited.end();
                                        });
                if (!same)
                    continue;
                std::string text;
                if (e->Collect(table[r], r, text)) {
                    entries_.texts[table[r].oid].insert(text);
                    if (!lineChosen())
                        entries_.unchosenTexts[table[r].oid].insert(text);
                }
                entries_.touched.insert(table[r].oid);
            }
        }
    }

    static const devlib::CvRowEditors* editorsOf(devlib::CvSnmpOIDsVisualControl* c)
    {
        if (auto* lv = dynamic_cast<devlib::CvSnmpOIDsListviewControl*>(c))
            return &lv->RowEditors();
        if (auto* e = dynamic_cast<devlib::CvSnmpSVIOIDsEditsControl*>(c))
            return &e->RowControls();
        return nullptr;
    }
    static const devlib::CvRowEditors* editorsOf(const FormPage& p) { return editorsOf(p.control); }
    static const devlib::CvEditConstraint* rulesOf(const FormPage& p)
    {
        if (auto* lv = dynamic_cast<devlib::CvSnmpOIDsListviewControl*>(p.control))
            return &lv->Rules();
        if (auto* e = dynamic_cast<devlib::CvSnmpSVIOIDsEditsControl*>(p.control))
            return &e->Rules();
        return nullptr;
    }

    // One random action of the user, then the check of what the agent received.
    void act(int step)
    {
        std::vector<FormPage> all = pages();
        if (all.empty())
            return;
        FormPage& p = pick(all);
        ++Tally().actions;
        std::string what;
        const int kind = roll(12);
        const devlib::CvRowEditors* editors = editorsOf(p);
        const devlib::OidDescriptor* table = p.control->Table();
        if (kind == 0) {
            what = "Refresh " + p.name();
            editedChosen_ = false;
            // The user refreshes the page in front: a page behind its tab is read again when it
            // comes to the front (a form that splits one table between tabs), not by this read.
            ShowPage(p);
            const bool erred = disturb(p);
            const size_t from = agent_.log().size();
            refreshAsUser(p);
            // A read cut short by an error answers a part of the rows only.
            if (p.list && !erred)
                checkListed(p, from, what);
        } else if (kind == 1 && p.list) {
            what = selectLine(p) + " of " + p.name();
            editedChosen_ = false;
        } else if (kind == 2 && p.list) {
            what = "let go of the line of " + p.name();
            editedChosen_ = false;
            LetGo(p);
        } else if (kind == 3 && p.tabs) {
            // To a tab the user sees and may choose.
            std::vector<int> open;
            for (int i = 0; i < p.tabs->count(); ++i)
                if (p.tabs->isTabEnabled(i) && p.tabs->isTabVisible(i))
                    open.push_back(i);
            if (open.empty())
                return;
            const int i = pick(open);
            what = "switch to tab " + p.tabs->tabText(i).toStdString();
            p.tabs->setCurrentIndex(i);
            Settle(window_.data());
        } else if (kind == 4 && !form_->keepsOpen) {
            what = "close and open again";
            trace(what);
            reopen_ = true;
            return;
        } else if (kind <= 8 && editors) {
            // A field of the page, or one on the page that a control beside it writes (a mode
            // and a value written for the port the list's line shows).
            std::vector<std::pair<FormPage, int>> open;
            for (int r = 0; table[r].oid; ++r)
                if (UserCanChange(*editors, r))
                    open.emplace_back(p, r);
            for (const FormPage& q : shownOn(p)) {
                const devlib::CvRowEditors* e = editorsOf(q);
                for (int r = 0; q.control != p.control && e && q.control->Table()[r].oid && r < e->Rows(); ++r)
                    if (UserCanChange(*e, r) && std::any_of(e->Editors(r).begin(), e->Editors(r).end(),
                                                            [&](QWidget* w) { return p.page->isAncestorOf(w); }))
                        open.emplace_back(q, r);
            }
            if (open.empty())
                return;
            const auto& [q, r] = pick(open);
            ShowPage(p);
            what = "edit " + devlib::StatusRowName(q.control->Table(), r) + " of " + q.name();
            editRow(q, r, kind);
            editedChosen_ = editedChosen_ || lineChosen();
        } else {
            what = "press " + Caption(p.writer->text()) + " of " + p.name();
            // Most often the user chooses a line before pressing. Often the user has typed an edit
            // for the line chosen (or chooses one and types), then clicks another line and presses
            // at once: what was typed was for the line before, and the form shows the new line's.
            const bool lines = p.list && p.list->List()->items().count() > 1;
            if (lines && ((editedChosen_ && p.list->List()->selected()) ? roll(4) != 0 : roll(2) == 0))
                what = editThenAnotherLine(p) + " of " + p.name() + ", " + what;
            else if (p.list && !p.list->List()->selected() && roll(2) == 0)
                what = selectLine(p) + " of " + p.name() + ", " + what;
            editedChosen_ = false;
            trace(what);
            press(p, what);
            return;
        }
        trace(what);
        check(what + " (step " + std::to_string(step) + ")");
    }

    // Prints the action when ORV_PROPERTY_TRACE asks for the steps of a run.
    void trace(const std::string& what) const
    {
        static const bool on = std::getenv("ORV_PROPERTY_TRACE") != nullptr;
        if (on)
            std::fprintf(stderr, "[property] %s: %s\n", form_->path.c_str(), what.c_str());
    }

    // After a read of the list: every row of which the agent answered some column is listed,
    // whichever column it lacks.
    void checkListed(const FormPage& p, size_t from, const std::string& what)
    {
        // A list that shows the rows its filter passes (trunks of one speed) lists those only.
        if (p.control->Record().ReadState() == devlib::CvReadState::Failed || !p.control->RowFilter().empty())
            return;
        const devlib::OidDescriptor* table = p.control->Table();
        const std::vector<std::string>& log = agent_.log();
        std::set<std::string> instances;
        for (size_t i = from; i < log.size(); ++i) {
            if (log[i].rfind("{\"answer\":", 0) != 0)
                continue;
            const std::string oid = JsonField(log[i], "answer");
            for (int r = 0; table[r].oid; ++r) {
                const std::string column = table[r].oid;
                if (!column.empty() && (table[r].access & devlib::CV_ACCESS_READ) && oid.rfind(column + ".", 0) == 0)
                    instances.insert(oid.substr(column.size() + 1));
            }
        }
        // Lists of the window that split one table between them (trunks by speed) list its
        // rows together.
        int listed = 0;
        for (auto* other : ControlsUnder<devlib::CvSnmpOIDsListviewControl>(window_))
            if (other->List() && other->Table() &&
                std::string(other->Table()[0].oid ? other->Table()[0].oid : "") ==
                    std::string(table[0].oid ? table[0].oid : ""))
                listed += other->List()->items().count();
        if (listed < int(instances.size()))
            fail("rows the agent holds are not listed after " + what,
                 std::to_string(instances.size()) + " rows answered, " + std::to_string(listed) + " listed");
    }

    // The Refresh button a user presses for the page: the nearest one shown and enabled on the way
    // up from the page to its window; none where the window has none.
    QPushButton* refreshButtonOf(const FormPage& p) const
    {
        for (QWidget* up = p.page; up && window_; up = up == window_ ? nullptr : up->parentWidget())
            for (QPushButton* b : up->findChildren<QPushButton*>(Qt::FindDirectChildrenOnly))
                if (Caption(b->text()) == "Refresh" && b->isEnabled() && b->isVisibleTo(window_))
                    return b;
        return nullptr;
    }

    // Reads the page again as a user does: by the window's Refresh button for it, which reads what
    // the program reads and nothing it only writes (an access point's communities); by the page's
    // own read where the window has no such button.
    void refreshAsUser(const FormPage& p)
    {
        QPushButton* b = refreshButtonOf(p);
        if (!b) {
            ReadAgain(p);
            return;
        }
        b->click();
        SettleAll();
    }

    // Makes a line of the page's list current as a user does: a click on it, or keys in the list
    // (an arrow, Home, End, Page Up, Page Down, or the first characters of a line's text); or
    // names a row by typing its index into the index's edits, where the page has them (a new row,
    // most often over the line chosen before); says which.
    std::string selectLine(const FormPage& p)
    {
        auto chosen = [&] {
            const plat::ListItem* line = p.list->List()->selected();
            return line ? std::to_string(line->index()) + " " + line->caption() : std::string();
        };
        const std::string was = chosen();
        const std::string said = chooseLineAnyWay(p);
        if (chosen() != was)
            forgetEntriesOf(p);
        return said;
    }

    // With a line of the page's list chosen (clicked first where none is) and an edit typed for it
    // (typed now into a field of the row where none is), clicks another line; says what it did.
    std::string editThenAnotherLine(const FormPage& p)
    {
        std::string said;
        const int n = p.list->List()->items().count();
        if (!p.list->List()->selected()) {
            const int i = roll(n);
            ChooseLine(p, i);
            forgetEntriesOf(p);
            said = "click line " + std::to_string(i + 1) + ", ";
        }
        const devlib::CvRowEditors* editors = editorsOf(p);
        std::vector<int> rows;
        for (int r : WritableRows(p.control->Table()))
            if (r >= p.control->IndexCount() && editors && UserCanChange(*editors, r))
                rows.push_back(r);
        if (!editedChosen_ && !rows.empty()) {
            const int r = pick(rows);
            editRow(p, r, 5);
            said += "edit " + devlib::StatusRowName(p.control->Table(), r) + ", ";
        }
        return said + chooseAnotherLine(p);
    }

    // Clicks a line of the page's list other than the one chosen; says which.
    std::string chooseAnotherLine(const FormPage& p)
    {
        ShowPage(p);
        const plat::ListView* list = p.list->List();
        const plat::ListItem* was = list->selected();
        const int n = list->items().count();
        if (!was || n < 2)
            return "no other line";
        int i = roll(n - 1);
        if (i >= was->index())
            ++i;
        ChooseLine(p, i);
        forgetEntriesOf(p);
        return "click line " + std::to_string(i + 1) + " (another)";
    }

    // Whether a line of some list of the form is chosen.
    bool lineChosen() const
    {
        for (const FormPage& p : pages())
            if (p.list && p.list->List() && p.list->List()->selected())
                return true;
        return false;
    }

    // A line made current is the row the page's fields show and write: what was entered while
    // another line was chosen was entered for that line, and what was entered with no line chosen
    // was entered for a new entry: neither is an entry for this line. Those entries of the page's
    // columns are dropped, and of every control whose row an editor of the page names (a mode and a
    // value written for the port the line shows); a new entry is kept apart, for the form shows it
    // again once the line is let go (enteredTexts).
    void forgetEntriesOf(const FormPage& p)
    {
        std::set<QWidget*> own;
        if (const devlib::CvRowEditors* editors = editorsOf(p))
            for (int r = 0; r < editors->Rows(); ++r)
                own.insert(editors->Editors(r).begin(), editors->Editors(r).end());
        for (devlib::CvSnmpOIDsVisualControl* c : FormControls(window_)) {
            const devlib::CvRowEditors* editors = editorsOf(c);
            bool shares = c == p.control;
            for (int r = 0; editors && !shares && r < editors->Rows(); ++r)
                for (QWidget* w : editors->Editors(r))
                    shares = shares || own.count(w);
            for (const devlib::OidDescriptor* r = c->Table(); shares && r && r->oid; ++r) {
                const std::string column = r->oid;
                const auto texts = entries_.unchosenTexts.find(column);
                const auto bits = entries_.unchosenBits.find(column);
                if (texts == entries_.unchosenTexts.end() && bits == entries_.unchosenBits.end())
                    entries_.touched.erase(column);
                entries_.texts.erase(column);
                entries_.bits.erase(column);
            }
        }
    }

    std::string chooseLineAnyWay(const FormPage& p)
    {
        // The page in front first: a page brought to the front may read its list again.
        ShowPage(p);
        plat::ListView* list = p.list->List();
        const int n = list->items().count();
        const std::vector<int> index = typedIndexRows(p);
        const int way = roll(index.empty() ? 3 : 4);
        if (n == 0 && way != 3)
            return "select a line";
        if (way == 0) {
            const int i = roll(n);
            ChooseLine(p, i);
            return "click line " + std::to_string(i + 1);
        }
        QAbstractItemView* view = list->view();
        std::string said;
        // Most often from a line clicked first, as a user goes on from where the mouse left.
        if (!list->selected() && n > 0 && roll(2) == 0) {
            const int i = roll(n);
            ChooseLine(p, i);
            said = "click line " + std::to_string(i + 1) + ", ";
        }
        if (way == 1) {
            static const std::pair<Qt::Key, const char*> kKeys[] = {
                {Qt::Key_Down, "Down"},         {Qt::Key_Up, "Up"},        {Qt::Key_Home, "Home"}, {Qt::Key_End, "End"},
                {Qt::Key_PageDown, "PageDown"}, {Qt::Key_PageUp, "PageUp"}};
            const auto& [key, name] = kKeys[roll(int(std::size(kKeys)))];
            PressKey(view, key, {});
            said += std::string("press ") + name;
        } else if (way == 3) {
            const devlib::OidDescriptor* table = p.control->Table();
            for (int r : index) {
                TypeNewValue(table[r], editorsOf(p)->Editors(r), rulesOf(p), roll(5));
                noteEntry(p, r);
            }
            said += "type an index";
        } else {
            // Type-ahead: the first characters of some line's text. The lines are counted here: a
            // click above may have read the list again, and a list with no line takes no typing.
            const int lines = list->items().count();
            const plat::ListItem* line = lines > 0 ? list->items().item(roll(lines)) : nullptr;
            if (!line)
                return said + "no line to type";
            const std::string caption = line->caption();
            const std::string typed = caption.substr(0, size_t(1 + roll(2)));
            for (char c : typed)
                PressKey(view, Qt::Key(QChar(c).toUpper().unicode()), QString(QChar(c)));
            said += "type \"" + typed + "\"";
        }
        Settle(window_.data());
        const plat::ListItem* current = list->itemFocused();
        return said + " (line " + (current ? std::to_string(current->index() + 1) : std::string("none")) + ")";
    }

    // The index rows of the page the user types a row's index into: open edits.
    static std::vector<int> typedIndexRows(const FormPage& p)
    {
        const devlib::CvRowEditors* editors = editorsOf(p);
        std::vector<int> rows;
        for (int r = 0; editors && r < p.control->IndexCount() && p.control->Table()[r].oid; ++r) {
            const std::vector<QWidget*>& e = editors->Editors(r);
            if (editors->Open(r) &&
                std::all_of(e.begin(), e.end(), [](QWidget* w) { return qobject_cast<QLineEdit*>(w) != nullptr; }))
                rows.push_back(r);
        }
        return rows;
    }

    static void PressKey(QWidget* view, Qt::Key key, const QString& text)
    {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
        QApplication::sendEvent(view, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
        QApplication::sendEvent(view, &release);
    }

    // Whether the row's editors write the object that holds the switch's own address: a single
    // value's, or a list's column of it (interface 1's address) for the line chosen when that
    // line shows the address, or for whichever row a press names with no line chosen.
    bool writesAgentAddress(const FormPage& p, int r) const
    {
        if (holdsAgentAddress(objectOf(*p.control, r)))
            return true;
        if (!p.list || !columnHoldsAgentAddress(p.control->Table()[r].oid))
            return false;
        const plat::ListItem* line = p.list->List()->selected();
        if (!line)
            return true;
        const std::vector<std::string>& cells = line->subItems();
        return line->caption() == data_.AgentAddress() ||
               std::find(cells.begin(), cells.end(), data_.AgentAddress()) != cells.end();
    }

    // Whether the object holds the address the agent answers at in this run's device: the data
    // file's value, or the one the device holds beside it (an interface given the agent's own
    // address), or the agent answers at whatever it holds (its rules, or a control that says so:
    // "address", "follow").
    bool holdsAgentAddress(const std::string& oid) const
    {
        std::optional<std::string> held;
        for (const std::string& control : device_) {
            if (control == "address " + oid || control == "follow " + oid)
                return true;
            if (control.rfind("set " + oid + " ", 0) == 0)
                held = control.substr(5 + oid.size());
        }
        return held ? *held == "64 " + data_.AgentAddress() : data_.HoldsAgentAddress(oid);
    }

    // Whether some instance of the column holds that address (one interface of a list of them).
    bool columnHoldsAgentAddress(const std::string& column) const
    {
        if (data_.ColumnHoldsAgentAddress(column))
            return true;
        for (const std::string& control : device_) {
            std::stringstream words(control);
            std::string command, oid;
            words >> command >> oid;
            if ((command == "set" || command == "address" || command == "follow") && InColumn(oid, column) &&
                holdsAgentAddress(oid))
                return true;
        }
        return false;
    }

    void editRow(const FormPage& p, int r, int kind)
    {
        // The switch's own address: the user keeps it, as the run keeps its agent (a program
        // given another address for the switch follows it, and the switch no longer answers).
        if (writesAgentAddress(p, r))
            return;
        const devlib::CvRowEditors* editors = editorsOf(p);
        const devlib::OidDescriptor& row = p.control->Table()[r];
        const std::vector<QWidget*>& e = editors->Editors(r);
        if (auto* combo = qobject_cast<QComboBox*>(e[0])) {
            if (combo->count() == 0)
                return;
            const int i = roll(combo->count());
            combo->setCurrentIndex(i);
            emit combo->activated(i);
            noteEntry(p, r);
            return;
        }
        if (qobject_cast<QCheckBox*>(e[0])) {
            // Any box the user reaches, its tab brought to the front first.
            std::vector<int> boxes;
            for (size_t j = 0; j < e.size(); ++j)
                if (e[j]->isEnabled() && ReachableWidget(e[j]))
                    boxes.push_back(int(j));
            if (boxes.empty())
                return;
            const int j = pick(boxes);
            BringToFront(e[size_t(j)]);
            static_cast<QCheckBox*>(e[size_t(j)])->click();
            entries_.touched.insert(row.oid);
            // A map the user changed is the user's as it shows: the bit clicked and those left ticked.
            if (row.type == devlib::CV_TYPE_BINARY) {
                for (size_t k = 0; k < e.size(); ++k)
                    if (auto* box = qobject_cast<QCheckBox*>(e[k]); size_t(j) == k || (box && box->isChecked())) {
                        entries_.bits[row.oid].insert(editors->FirstBit(r) + uint32_t(k));
                        if (!lineChosen())
                            entries_.unchosenBits[row.oid].insert(editors->FirstBit(r) + uint32_t(k));
                    }
            } else {
                noteEntry(p, r);
            }
            return;
        }
        if (kind == 6) {
            // Emptied, as a user deleting the value.
            for (QWidget* w : e)
                if (auto* edit = qobject_cast<QLineEdit*>(w); edit && !edit->isReadOnly())
                    plat::testing::typeInto(edit, "");
            noteEntry(p, r);
            return;
        }
        if (kind == 7) {
            // Out of range: the edit's rule refuses it when it is left.
            const devlib::EditConstraint_s* rule =
                rulesOf(p) ? devlib::FindEditConstraint(rulesOf(p)->Rules(), e[0]) : nullptr;
            if (rule && rule->check == devlib::EditConstraint_s::Check::Range)
                plat::testing::typeInto(e[0], std::to_string(long(rule->maximum) + 1));
            noteEntry(p, r);
            return;
        }
        if (const std::string oid = objectOf(*p.control, r); data_.Tied(oid)) {
            // A field the agent's own working hangs on (a community) takes only a value the
            // agent would work on as well (another of its communities): the run keeps its agent.
            std::vector<std::string> values = data_.TiedTexts();
            auto* edit = qobject_cast<QLineEdit*>(e[0]);
            if (!edit || edit->isReadOnly() || values.empty() || row.type != devlib::CV_TYPE_OCTETS)
                return;
            plat::testing::typeInto(edit, pick(values));
        } else {
            TypeNewValue(row, e, rulesOf(p), roll(5));
        }
        noteEntry(p, r);
        confirmEntry(e);
    }

    // A text asked twice (a password and its confirmation): the user most often types it again
    // into the confirming edit beside it.
    void confirmEntry(const std::vector<QWidget*>& editors)
    {
        for (QWidget* w : editors) {
            auto* edit = qobject_cast<QLineEdit*>(w);
            const QString name = edit ? edit->objectName() : QString();
            if (!name.startsWith("ED_") || roll(4) == 0)
                continue;
            auto* confirm = window_->findChild<QLineEdit*>("ED_Confirm" + name.mid(3));
            if (confirm && confirm->isEnabled() && !confirm->isReadOnly())
                plat::testing::typeInto(confirm, edit->text().toStdString());
        }
    }

    void press(const FormPage& p, const std::string& what)
    {
        // Any button of the page's window that writes and that the user sees with the page: the
        // page's own, or Remove, Delete ...
        ShowPage(p);
        std::vector<QPushButton*> writers;
        for (QPushButton* b : window_->findChildren<QPushButton*>())
            if (IsWriter(b->text()) && b->isVisible() && b->window() == window_)
                writers.push_back(b);
        if (writers.empty())
            return;
        QPushButton* b = pick(writers);
        // A button that follows what was changed comes on once the window has caught up with the
        // change; off then, it writes nothing the user changed, and the press is not made.
        if (!ButtonFollowsState(b))
            return;
        const ShownTexts before = FormTexts(window_);
        const std::map<std::string, std::string> open = openColumns();
        shownEmpty_ = emptyColumns();
        const std::vector<NamedRow> named = namedRows();
        for (const NamedRow& n : named)
            trace("  the window names " + n.shown);
        const std::set<const devlib::OidDescriptor*> unnamed = unnamedTables();
        chosenAtPress_ = lineChosen();
        const bool rowNamed = lineChosen() || indexTyped();
        const std::string form = window_->objectName().toStdString();
        const std::string pressed = what + " [" + Caption(b->text()) + "]";
        pressed_ = Caption(b->text());
        pressAt_ = agent_.log().size();
        // What the editors show and the chosen line's cells: the click may take them.
        noteSeenTexts(pressAt_, true);
        const long startedAt = SecondOfDay();
        std::string boxes; // what message boxes the click opened said
        {
            // A window the button opens is used as the user would, then closed.
            plat::testing::ScriptedResponder modal;
            modal.onModal([&](QWidget& w) { walkModal(w, pressed); });
            b->click();
            SettleAll();
            for (const std::string& m : modal.messageTexts())
                boxes += m + "\n";
        }
        if (AfterWrite())
            AfterWrite()();
        const size_t sent = check(pressed, TakesAway(b->text()));
        pressed_.clear();
        // What the button must send, its table says: a Remove its entry's state.
        for (const std::string& missing :
             MissingMusts(gives_, window_ ? window_->objectName().toStdString() : std::string(), Caption(b->text()),
                          lastChecked_, facts()))
            fail("a press left out what its button must send after " + pressed, missing + tableNote());
        const ShownTexts after = window_ ? FormTexts(window_) : ShownTexts{};
        const std::string said = window_ ? ShownSince(before, after) : std::string();
        for (const std::string& line : TextLines(said + boxes))
            trace("  the window says " + line);
        checkCreatedWhole(open, pressed, TakesAway(b->text()), said + boxes);
        checkFixedRowsCarried(pressed);
        checkNamedRows(named, pressed);
        checkUnnamedRows(unnamed, pressed);
        if (sent == 0 && std::regex_search(said, std::regex("Set ?: ?Ok")))
            fail("\"Ok\" shown for a write that sent nothing after " + what, said);
        if (sent == 0 && rowNamed && !RefusalShown(said, boxes, after, {startedAt, SecondOfDay()}))
            for (const std::string& must : MustSend(gives_, form, Caption(b->text()), facts()))
                fail("a press sent nothing where its button must send after " + pressed,
                     must + ", and the window showed no refusal" + tableNote());
        pressAt_ = std::numeric_limits<size_t>::max();
        if (window_)
            checkNamedFields(said + boxes, pressed);
        chosenAtPress_.reset();
    }

    // Notes, at the agent's log line `at`, the texts the program may have taken for the columns of
    // the form's controls since: the cells of the lines chosen (a program may copy a chosen line
    // into the rows it holds), and at a press what the editors show (a write takes them).
    void noteSeenTexts(size_t at, bool pressed)
    {
        std::multimap<std::string, std::string> seen;
        for (devlib::CvSnmpOIDsVisualControl* c :
             window_ ? FormControls(window_) : std::vector<devlib::CvSnmpOIDsVisualControl*>{}) {
            const devlib::CvRowEditors* editors = editorsOf(c);
            const devlib::OidDescriptor* table = c->Table();
            auto* list = dynamic_cast<devlib::CvSnmpOIDsListviewControl*>(c);
            const plat::ListItem* line = list && list->List() ? list->List()->selected() : nullptr;
            for (int r = 0; table && table[r].oid; ++r) {
                if (!table[r].oid[0])
                    continue;
                if (line)
                    seen.emplace(table[r].oid, CellOf(*line, table, r, c->Mode()));
                if (pressed && editors && r < editors->Rows() && !editors->Editors(r).empty())
                    seen.emplace(table[r].oid, ShownBy(*editors, r));
            }
        }
        if (!seen.empty())
            seenTexts_.emplace_back(at, std::move(seen));
    }

    // The texts the program may hold for the column at the press being judged: the agent's last
    // answer for any of its instances in this run, and what the program may have taken for it
    // since (a chosen line's cell, what the editors showed at a press); none known before the
    // agent answered it.
    std::optional<std::set<std::string>> heldAtPress(const std::string& column) const
    {
        const auto last = ledger_.LastAnswerIn(column, pressAt_);
        if (!last)
            return std::nullopt;
        std::set<std::string> held{last->second.value};
        for (const auto& [line, seen] : seenTexts_)
            if (line > last->first && line <= pressAt_)
                for (auto [it, end] = seen.equal_range(column); it != end; ++it)
                    held.insert(it->second);
        return held;
    }

    // The second of the day now, as a form's status line tells its time.
    static long SecondOfDay()
    {
        const QTime now = QTime::currentTime();
        return now.hour() * 3600L + now.minute() * 60L + now.second();
    }

public:
    // Whether the user sees that the form refused a press: a message box, a line its memo or
    // status bar showed that is no Ok, or a memo's or status line's last write line that still
    // says why nothing was written, or that refuses and tells a time within `during` (the seconds
    // of the day the press took: a refusal said again within its second shows no new text, and a
    // read's line may have come after it).
    static bool RefusalShown(const std::string& said, const std::string& boxes, const ShownTexts& after,
                             std::pair<long, long> during = {-1, -1})
    {
        if (!boxes.empty())
            return true;
        for (const std::string& line : TextLines(said))
            if (!line.empty() && !std::regex_search(line, std::regex(": ?Ok")))
                return true;
        static const std::regex kTold("Received at ([0-9]{1,2}):([0-9]{2}):([0-9]{2}) ?([AaPp][Mm])?");
        auto toldDuring = [&](const std::string& line) {
            std::smatch m;
            if (during.first < 0 || !std::regex_search(line, m, kTold))
                return false;
            long hour = std::stol(m[1].str()) % (m[4].matched ? 12 : 24);
            if (m[4].matched && (m[4].str()[0] == 'P' || m[4].str()[0] == 'p'))
                hour += 12;
            const long at = hour * 3600 + std::stol(m[2].str()) * 60 + std::stol(m[3].str());
            // A press across midnight takes the seconds on both sides of it.
            return during.first <= during.second ? at >= during.first && at <= during.second
                                                 : at >= during.first || at <= during.second;
        };
        for (const std::string& text : after) {
            const std::vector<std::string> lines = TextLines(text);
            const auto write = std::find_if(lines.rbegin(), lines.rend(),
                                            [](const std::string& line) { return line.rfind("Set", 0) == 0; });
            const std::string& last = write != lines.rend() ? *write : lines.empty() ? std::string() : lines.back();
            if (last.find("nothing was written") != std::string::npos ||
                (write != lines.rend() && !std::regex_search(last, std::regex(": ?Ok")) && toldDuring(last)))
                return true;
        }
        return false;
    }

private:
    // Whether an index is typed into some list page's index edits (a new entry's row named).
    bool indexTyped() const
    {
        for (const FormPage& p : pages())
            for (int r : p.list ? typedIndexRows(p) : std::vector<int>{})
                for (QWidget* w : editorsOf(p)->Editors(r))
                    if (auto* edit = qobject_cast<QLineEdit*>(w); edit && !edit->text().isEmpty())
                        return true;
        return false;
    }

    // The row of a list's table that the user names at a press, as the window shows it.
    struct NamedRow {
        const devlib::OidDescriptor* table = nullptr;
        std::vector<IndexWays> columns; // per index column, the ways its value stands in an instance
        std::string shown;              // what names it, for a finding
    };

    // The rows the window's lists name now: per index column of a list's table, the owner's row a
    // link put on the form (the owner's line chosen when the link was pressed, whatever the form
    // shows of it now), else what its editor shows the user (an index typed), else the cell of the
    // chosen line. A list with an index column that shows nothing readable names none.
    std::vector<NamedRow> namedRows() const
    {
        std::vector<NamedRow> named;
        for (auto* c : ControlsUnder<devlib::CvSnmpOIDsListviewControl>(window_)) {
            const devlib::OidDescriptor* table = c->Table();
            if (c->window() != window_->window() || !c->List() || c->Mode() == devlib::CV_MODE_SCALAR || !table)
                continue;
            const plat::ListItem* line = c->List()->selected();
            NamedRow row{table, {}, {}};
            for (int r = 0; r < c->IndexCount() && table[r].oid; ++r) {
                std::string shown = linkedTo(c->RowEditors(), r);
                const bool linked = !shown.empty();
                if (!linked)
                    shown = ShownBy(c->RowEditors(), r);
                if (shown.empty() && line)
                    shown = CellOf(*line, table, r, c->Mode());
                IndexWays ways = IndexWaysOf(table[r], shown);
                if (ways.empty()) {
                    row.columns.clear();
                    break;
                }
                row.columns.push_back(std::move(ways));
                row.shown += (row.shown.empty() ? "" : ", ") + devlib::StatusRowName(table, r) + " " + shown +
                             (linked ? " (the owner's line at the link)" : "");
            }
            if (!row.columns.empty())
                named.push_back(std::move(row));
        }
        return named;
    }

    // What the row's editors show the user: an edit's text (an address's edits joined by dots), a
    // box's choice, a label's text; nothing where an editor is hidden, disabled (it holds nobody's
    // entry) or shows no choice, or none shows a text.
    static std::string ShownBy(const devlib::CvRowEditors& editors, int r)
    {
        if (r >= editors.Rows() || editors.Editors(r).empty())
            return {};
        std::vector<std::string> texts;
        for (QWidget* w : editors.Editors(r)) {
            if (!ReachableWidget(w))
                return {};
            if (auto* edit = qobject_cast<QLineEdit*>(w); edit && edit->isEnabled())
                texts.push_back(edit->text().toStdString());
            else if (auto* combo = qobject_cast<QComboBox*>(w);
                     combo && combo->isEnabled() && combo->currentIndex() >= 0)
                texts.push_back(combo->currentText().toStdString());
            else if (auto* label = qobject_cast<QLabel*>(w))
                texts.push_back(label->text().toStdString());
            else
                return {};
        }
        std::string shown;
        for (const std::string& t : texts)
            shown += (shown.empty() && &t == &texts.front() ? "" : ".") + t;
        return std::all_of(texts.begin(), texts.end(), [](const std::string& t) { return t.empty(); }) ? std::string()
                                                                                                       : shown;
    }

    // The owner's row a link put into an editor of the row (noteLinkPress); empty where no link did.
    std::string linkedTo(const devlib::CvRowEditors& editors, int r) const
    {
        for (QWidget* w : r < editors.Rows() ? editors.Editors(r) : std::vector<QWidget*>{})
            if (const auto it = linked_.find(w); it != linked_.end() && !it->second.empty())
                return it->second;
        return {};
    }

    // A link of the owner window is pressed: each editor of the form it opens that the link fills
    // (a VLAN ID) stands for the owner's row the owner names now (the index its editor shows, else
    // the chosen line's cell), whatever the opened form shows in it later.
    void noteLinkPress(QWidget& owner, QAbstractButton& link)
    {
        for (auto* c : ControlsUnder<devlib::CvSnmpOIDsVisualControl>(&owner)) {
            const devlib::OidDescriptor* table = c->Table();
            auto* list = dynamic_cast<devlib::CvSnmpOIDsListviewControl*>(c);
            const plat::ListItem* line = list && list->List() ? list->List()->selected() : nullptr;
            int rows = 0;
            while (table && table[rows].oid)
                ++rows;
            for (const auto& l : c->Links())
                for (size_t i = 0; l->trigger == &link && i < l->rows.size() && i < l->valueControls.size(); ++i) {
                    const int r = l->rows[i];
                    if (!l->valueControls[i] || r < 0 || r >= rows)
                        continue;
                    std::string shown = editorsOf(c) ? ShownBy(*editorsOf(c), r) : std::string();
                    if (shown.empty() && line)
                        shown = CellOf(*line, table, r, c->Mode());
                    linked_[l->valueControls[i]] = shown;
                    trace("  the link hands on " + devlib::StatusRowName(table, r) + " " + shown);
                }
        }
    }

    // The tables of the window's lists that name no row at the press: no line of a list of the
    // table is chosen, and no index editor shows a value (typed, or put there by a link). Lists
    // that split one table between them (trunks by speed) name its row together; a list the user
    // never sees (one a form writes through, its row named by another list's line) names none.
    std::set<const devlib::OidDescriptor*> unnamedTables() const
    {
        std::set<const devlib::OidDescriptor*> unnamed, named;
        for (auto* c : ControlsUnder<devlib::CvSnmpOIDsListviewControl>(window_)) {
            const devlib::OidDescriptor* table = c->Table();
            if (c->window() != window_->window() || !c->List() || c->Mode() == devlib::CV_MODE_SCALAR || !table ||
                !ReachableWidget(c->List()))
                continue;
            bool shows = c->List()->selected() != nullptr;
            for (int r = 0; r < c->IndexCount() && table[r].oid && !shows; ++r)
                shows = !linkedTo(c->RowEditors(), r).empty() || !ShownBy(c->RowEditors(), r).empty();
            (shows ? named : unnamed).insert(table);
        }
        for (const devlib::OidDescriptor* table : named)
            unnamed.erase(table);
        return unnamed;
    }

    // A Set of a list's table made while the window named no row of it writes a row nobody named,
    // unless it creates one (the agent had answered no column of it): a Remove pressed with nothing
    // chosen and nothing typed takes no listed entry away.
    void checkUnnamedRows(const std::set<const devlib::OidDescriptor*>& unnamed, const std::string& what)
    {
        for (const ReceivedSet& v : lastChecked_) {
            // The row of the form's tables that names the object best (not a column of the list's
            // table that a scalar of another control, whose descriptor carries its instance, is
            // part of).
            const devlib::OidDescriptor* row = rowOf(v.oid);
            const bool listed = std::any_of(unnamed.begin(), unnamed.end(), [&](const devlib::OidDescriptor* t) {
                for (const devlib::OidDescriptor* r = t; r->oid; ++r)
                    if (r == row)
                        return true;
                return false;
            });
            if (!listed || v.oid.size() <= std::strlen(row->oid) + 1 || newInstance(row, v))
                continue;
            fail("a Set writes a row the user did not name after " + what,
                 v.oid + " = " + v.value + " (no line was chosen and no index shown)");
        }
    }

    // The cell of the line that shows row `r` of the table; empty for a row the list does not show.
    static std::string CellOf(const plat::ListItem& line, const devlib::OidDescriptor* table, int r, int mode)
    {
        if (!devlib::IsListedRow(table[r], mode))
            return {};
        int column = 0;
        for (int k = 0; k < r; ++k)
            column += devlib::IsListedRow(table[k], mode) ? 1 : 0;
        return column == 0 ? line.caption() : line.subItem(column - 1);
    }

    // Every Set of a table whose list names a row at the press writes that row: its instance ends
    // with the index the window shows (the chosen line, the index typed, the owner's row a link put
    // on the form). A Set of another row (a list writing another listed line, a linked form writing
    // under an owner row it showed before) is a violation.
    void checkNamedRows(const std::vector<NamedRow>& named, const std::string& what)
    {
        for (const ReceivedSet& v : lastChecked_) {
            std::string shown;
            bool weighed = false, holds = false;
            for (const NamedRow& n : named) {
                const devlib::OidDescriptor* row = rowIn({n.table}, v.oid);
                if (!row || v.oid.size() <= std::strlen(row->oid) + 1)
                    continue;
                weighed = true;
                holds = holds || EndsWithIndex(SubIds(v.oid.substr(std::strlen(row->oid) + 1)), n.columns);
                shown += (shown.empty() ? "" : "; ") + n.shown;
            }
            if (weighed && !holds)
                fail("a Set writes a row other than the one the user named after " + what,
                     v.oid + " = " + v.value + " (the window names " + shown + ")");
        }
    }

    // A modal window opened by a button: a few random actions in it, each checked, then closed.
    void walkModal(QWidget& w, const std::string& opener)
    {
        Settle(&w);
        if (depth_ < 2 && WritesSomething(&w)) {
            const QPointer<QWidget> owner = window_;
            const Entries entries = entries_;
            const bool reopen = reopen_;
            const bool editedChosen = editedChosen_;
            const std::string pressed = pressed_;
            const std::optional<bool> chosenAtPress = chosenAtPress_;
            chosenAtPress_.reset();
            const size_t pressAt = pressAt_;
            check(opener + ", before " + w.objectName().toStdString() + " opened");
            entries_.Clear();
            window_ = &w;
            ++depth_;
            check("open " + w.objectName().toStdString() + " by " + opener);
            for (int i = 0; i < 4 && window_ && window_->isVisible() && !reopen_ && !timedOut_; ++i)
                act(i);
            --depth_;
            window_ = owner;
            entries_ = entries;
            reopen_ = reopen;
            editedChosen_ = editedChosen;
            pressed_ = pressed;
            chosenAtPress_ = chosenAtPress;
            pressAt_ = pressAt;
        }
        if (w.isVisible()) {
            if (auto* f = qobject_cast<plat::Form*>(&w))
                f->setModalResult(plat::mrCancel);
            else
                w.close();
        }
    }

    // The columns (by OID) whose editors the user can change now, on every page the user can
    // reach, with the name of each; not those that show an unknown value (a Set names them).
    std::map<std::string, std::string> openColumns() const
    {
        std::map<std::string, std::string> open;
        for (const FormPage& p : pages()) {
            const devlib::CvRowEditors* editors = editorsOf(p);
            const devlib::OidDescriptor* table = p.control->Table();
            for (int r : WritableRows(table))
                if (editors && UserCanChange(*editors, r) && !ShowsNoValue(editors->Editors(r)))
                    open[table[r].oid] = devlib::StatusRowName(table, r);
        }
        return open;
    }

    // Whether the editors show the user no value: a choice box with nothing chosen, a box partly
    // ticked, an empty edit that says why it is empty.
    static bool ShowsNoValue(const std::vector<QWidget*>& editors)
    {
        if (editors.empty())
            return false;
        if (auto* combo = qobject_cast<QComboBox*>(editors[0]))
            return combo->currentIndex() < 0;
        if (auto* edit = qobject_cast<QLineEdit*>(editors[0]))
            return edit->text().isEmpty() && !edit->placeholderText().isEmpty();
        if (editors.size() == 1)
            if (auto* box = qobject_cast<QCheckBox*>(editors[0]))
                return box->checkState() == Qt::PartiallyChecked;
        return false;
    }

    // The columns whose open editors show no text (an edit left clear) or one box not ticked.
    std::set<std::string> emptyColumns() const
    {
        std::set<std::string> empty;
        for (const FormPage& p : pages()) {
            const devlib::CvRowEditors* editors = editorsOf(p);
            const devlib::OidDescriptor* table = p.control->Table();
            for (int r : WritableRows(table)) {
                if (!editors || r >= editors->Rows() || !editors->Open(r))
                    continue;
                bool clear = !editors->Editors(r).empty();
                for (QWidget* w : editors->Editors(r)) {
                    auto* edit = qobject_cast<QLineEdit*>(w);
                    clear = clear && edit && edit->text().isEmpty();
                }
                // One box shown not ticked (not partly: a value nobody knows).
                if (editors->Editors(r).size() == 1)
                    if (auto* box = qobject_cast<QCheckBox*>(editors->Editors(r).front()))
                        clear = box->checkState() == Qt::Unchecked;
                if (clear)
                    empty.insert(table[r].oid);
            }
        }
        return empty;
    }

    // A row the click created (an instance of which the agent answered nothing before) carries
    // every column of its table the user could change but its index columns (its instance says
    // them): what the user left clear goes as cleared;
    // a column the window says it left out (its name in a "field(...)" of what the click showed)
    // is withheld and named. A row of a list is created by any column the click sent of it (its
    // state alone, say); a button that takes an entry away, and a write of other rows, create one
    // only by a column the user could change. A single value (instance 0 of no list) is no row.
    void checkCreatedWhole(const std::map<std::string, std::string>& open, const std::string& what, bool removing,
                           const std::string& said)
    {
        std::set<std::string> named;
        static const std::regex kNamed("field\\(([^)]*)\\)");
        for (std::sregex_iterator it(said.begin(), said.end(), kNamed), end; it != end; ++it) {
            std::stringstream names((*it)[1].str());
            for (std::string name; std::getline(names, name, ',');)
                named.insert(Normalized(QString::fromStdString(name), false));
        }
        auto entryOf = [](const std::string& column) { return column.substr(0, column.rfind('.')); };
        // Instance (entry and index) -> the columns the click sent of it.
        std::map<std::pair<std::string, std::string>, std::set<std::string>> created;
        for (const ReceivedSet& v : lastChecked_) {
            const devlib::OidDescriptor* row = rowOf(v.oid);
            // A Set the agent refused created nothing.
            if (!row || v.oid.size() <= std::strlen(row->oid) + 1 || v.refused)
                continue;
            const bool list = listed(row);
            if ((!list && v.oid.substr(std::strlen(row->oid) + 1) == "0") ||
                ((removing || !list) && !open.count(row->oid)) || !newInstance(row, v))
                continue;
            created[{entryOf(row->oid), v.oid.substr(std::strlen(row->oid) + 1)}].insert(row->oid);
        }
        // A list's index columns are never written: the row's instance says what they hold.
        const std::vector<std::string> indexes = window_ ? IndexColumnsOf(*window_) : std::vector<std::string>{};
        auto isIndex = [&](const std::string& column) {
            return std::find(indexes.begin(), indexes.end(), column) != indexes.end();
        };
        for (const auto& [instance, sent] : created) {
            std::string missing;
            for (const auto& [column, name] : open)
                if (entryOf(column) == instance.first && !sent.count(column) && !isIndex(column) &&
                    !named.count(Normalized(QString::fromStdString(name), false)))
                    missing += (missing.empty() ? "" : ", ") + name;
            if (!missing.empty())
                fail("a new row is not created whole after " + what,
                     instance.first + ".*." + instance.second + " went without " + missing);
        }
    }

    // A Set of a control carries every writable row of its table that it selects. A row that no
    // editor binds and that no read ever asked the agent for (the program only writes it: a
    // password the window has no field of) holds neither an answer nor an entry: its value is the
    // one the click fixes, so it goes with the other rows of its instance, never left out as
    // unread.
    void checkFixedRowsCarried(const std::string& what)
    {
        if (!window_)
            return;
        noteAsked();
        for (auto* c : ControlsUnder<devlib::CvSnmpOIDsControl>(window_)) {
            const devlib::OidDescriptor* t = c->Table();
            std::map<std::string, std::set<int>> sent; // instance -> the rows the click sent of it
            for (const ReceivedSet& v : lastChecked_)
                for (int r = 0; t && t[r].oid; ++r)
                    if (t[r].oid[0] && v.oid.rfind(std::string(t[r].oid) + ".", 0) == 0)
                        sent[v.oid.substr(std::strlen(t[r].oid) + 1)].insert(r);
            for (const auto& [instance, rows] : sent)
                for (int r = 0; t[r].oid; ++r)
                    if (!rows.count(r) && fixedByClick(t[r]))
                        fail("a value the click fixes is left out after " + what,
                             std::string(t[r].oid) + "." + instance + " (" + devlib::StatusRowName(t, r) +
                                 ") did not go with " + t[*rows.begin()].oid + "." + instance);
        }
    }

    // Whether the row is one whose value only the click gives: writable, selected for a Set, bound
    // to no editor of the window, and never asked for by any read.
    bool fixedByClick(const devlib::OidDescriptor& row) const
    {
        const std::string column = row.oid;
        if (column.empty() || !(row.access & devlib::CV_ACCESS_WRITE) || row.access == devlib::CV_ACCESS_COMPUTED ||
            !row.selected)
            return false;
        for (auto* c : ControlsUnder<devlib::CvSnmpOIDsVisualControl>(window_)) {
            FormPage p;
            p.control = c;
            const devlib::CvRowEditors* e = editorsOf(p);
            const devlib::OidDescriptor* t = c->Table();
            for (int r = 0; e && t && t[r].oid && r < e->Rows(); ++r)
                if (column == t[r].oid && !e->Editors(r).empty())
                    return false;
        }
        // Asked for: a request named the column or an instance of it (which sort right after it).
        const auto it = asked_.lower_bound(column);
        return it == asked_.end() || (*it != column && it->rfind(column + ".", 0) != 0);
    }

    // Adds the objects the agent's requests since the last call named to `asked_` (reads only).
    void noteAsked()
    {
        const std::vector<std::string>& log = agent_.log();
        for (; askedSeen_ < log.size(); ++askedSeen_) {
            const std::string& line = log[askedSeen_];
            if (line.find("\"type\":\"get") == std::string::npos)
                continue;
            for (size_t at = line.find("{\"oid\":"); at != std::string::npos; at = line.find("{\"oid\":", at + 1))
                asked_.insert(JsonField(line, "oid", at));
        }
    }

    // Whether the row is a column of a table the window lists.
    bool listed(const devlib::OidDescriptor* row) const
    {
        for (auto* c : ControlsUnder<devlib::CvSnmpOIDsListviewControl>(window_))
            if (c->List() && c->Mode() != devlib::CV_MODE_SCALAR)
                for (const devlib::OidDescriptor* r = c->Table(); r && r->oid; ++r)
                    if (r == row)
                        return true;
        return false;
    }

    // Every field a line of the form names ("...in field(A, B)") is one the window shows by
    // that name: a user finds what it means.
    void checkNamedFields(const std::string& said, const std::string& what)
    {
        static const std::regex kNamed("field\\(([^)]*)\\)");
        const std::set<std::string> shown = ShownNames(window_);
        for (std::sregex_iterator it(said.begin(), said.end(), kNamed), end; it != end; ++it) {
            std::stringstream names((*it)[1].str());
            for (std::string name; std::getline(names, name, ',');) {
                name = Normalized(QString::fromStdString(name), false);
                const bool found = std::any_of(shown.begin(), shown.end(),
                                               [&](const std::string& s) { return s.find(name) != std::string::npos; });
                if (!name.empty() && !found)
                    fail("a field the window does not show is named after " + what, name + " in: " + said);
            }
        }
    }

    // A caption as read: without its shortcut mark ("&&" shows one "&"), blanks and end colon.
    static std::string Normalized(QString text, bool caption = true)
    {
        if (caption)
            text.replace("&&", QString(QChar(1))).remove('&').replace(QChar(1), '&');
        text = text.simplified();
        while (text.endsWith(':'))
            text.chop(1);
        return text.trimmed().toStdString();
    }

    // The names a user reads in the window: labels, captions of buttons, boxes and tabs, the
    // columns of its lists.
    static std::set<std::string> ShownNames(QWidget* window)
    {
        std::set<std::string> names;
        for (auto* l : window->findChildren<QLabel*>())
            names.insert(Normalized(l->text(), l->buddy() != nullptr));
        for (auto* b : window->findChildren<QAbstractButton*>())
            names.insert(Normalized(b->text()));
        for (auto* g : window->findChildren<QGroupBox*>())
            names.insert(Normalized(g->title()));
        for (auto* t : window->findChildren<QTabWidget*>())
            for (int i = 0; i < t->count(); ++i)
                names.insert(Normalized(t->tabText(i)));
        for (auto* l : window->findChildren<plat::ListView*>())
            for (int i = 0; i < l->columnCount(); ++i)
                names.insert(Normalized(QString::fromStdString(l->columnCaption(i)), false));
        names.erase("");
        return names;
    }

    // Checks every Set the agent received since the last check (`removing`: sent by a button that
    // takes an entry away); returns how many there were.
    size_t check(const std::string& what, bool removing = false)
    {
        lastChecked_ = ledger_.NewSets();
        noteSeenTexts(agent_.log().size(), false);
        const std::vector<ReceivedSet>& sets = lastChecked_;
        for (const ReceivedSet& v : sets)
            trace("  set " + v.oid + " = " + (v.hex.empty() ? v.value : v.hex) + (v.refused ? " (refused)" : ""));
        Tally().sets += long(sets.size());
        // What the button gives of itself, the judge's own table says; nothing the form records.
        const ClickFacts known = facts();
        const std::string form = window_ ? window_->objectName().toStdString() : std::string();
        for (size_t i = 0; i < sets.size(); ++i) {
            const ReceivedSet& v = sets[i];
            // A column the device does not serve is the row's index: the instance says it.
            if (hiddenObject(v.oid)) {
                fail("an index column the agent does not serve is written after " + what + " in " + form,
                     v.oid + " = " + v.value + " (the row's index says it; the agent refuses it)");
                continue;
            }
            if (!allowed(v) &&
                !GivenBy(gives_, form, pressed_, sets, i, known, [this](const ReceivedSet& s) { return allowed(s); }))
                fail("a value neither read nor entered after " + what + " in " + form,
                     v.oid + " = " + v.value + " (type " + std::to_string(v.type) + ", hex " + v.hex + "; " +
                         (v.answered ? "answered " + v.answered->value + " of type " + std::to_string(v.answered->type)
                                     : std::string("never answered")) +
                         ")" + tableNote());
        }
        // The rows this click took away are new to the clicks after it (a row taken away by an
        // earlier click stays new to this one's Sets, which are judged first).
        if (removing)
            for (const ReceivedSet& v : sets)
                if (const devlib::OidDescriptor* row = rowOf(v.oid); row && v.oid.size() > std::strlen(row->oid) + 1)
                    takenAway_[v.oid.substr(std::strlen(row->oid) + 1)] = v.at;
        return sets.size();
    }

    void fail(const std::string& what, const std::string& detail)
    {
        ++Tally().violations;
        ADD_FAILURE() << "seed " << seed_ << " (" << shape_.Text() << "), form " << form_->path << ": " << what << ": "
                      << detail;
    }

    // Where a value a button gives of itself is written down, for a violation the table may
    // explain.
    std::string tableNote() const
    {
        const std::string table = "kGives at " + gives_.where;
        return "; a value a button gives or must send of itself is written in the program's button table, " + table +
               " (how: modules/common/tests/ButtonGives.h)";
    }

    // What the judge weighs a click's values by besides the agent's answers: the user's entries.
    ClickFacts facts() const
    {
        return {[this](const std::string& oid, size_t at) { return ledger_.AnswerBefore(oid, at); },
                [this](const std::string& column) { return enteredTexts(column); },
                [this](const std::string& column, size_t at) { return ledger_.AnsweredIn(column, at); },
                [this](const std::string& column) { return heldAtPress(column); }};
    }

    // Whether the object is under a column the seed's device serves as not accessible.
    bool hiddenObject(const std::string& oid) const
    {
        return std::any_of(hidden_.begin(), hidden_.end(), [&](const std::string& c) { return InColumn(oid, c); });
    }

    // The descriptor row of the form whose column holds the OID: the longest that names it, so
    // that a scalar whose descriptor carries its instance (a column's first row, say) is told from
    // the table column it is part of.
    const devlib::OidDescriptor* rowOf(const std::string& oid) const
    {
        return window_ ? rowIn(FormTables(window_), oid) : nullptr;
    }

    static const devlib::OidDescriptor* rowIn(const std::set<const devlib::OidDescriptor*>& tables,
                                              const std::string& oid)
    {
        const devlib::OidDescriptor* best = nullptr;
        for (const devlib::OidDescriptor* t : tables)
            for (const devlib::OidDescriptor* r = t; r && r->oid; ++r) {
                const std::string column = r->oid;
                if (!column.empty() && (oid == column || oid.rfind(column + ".", 0) == 0) &&
                    (!best || column.size() > std::strlen(best->oid)))
                    best = r;
            }
        return best;
    }

    static std::set<uint32_t> bitsOf(const std::string& hex)
    {
        std::set<uint32_t> bits;
        for (size_t i = 0; i + 1 < hex.size(); i += 2) {
            const unsigned byte = unsigned(std::strtoul(hex.substr(i, 2).c_str(), nullptr, 16));
            for (unsigned b = 0; b < 8; ++b)
                if (byte & (0x80u >> b))
                    bits.insert(uint32_t(i / 2 * 8 + b));
        }
        return bits;
    }

    static bool sameValue(const devlib::OidDescriptor* row, const std::string& text, const LoggedValue& v)
    {
        if (text == v.value)
            return true;
        std::string upper = text;
        for (char& c : upper)
            c = char(std::toupper(static_cast<unsigned char>(c)));
        if (!v.hex.empty() && upper == v.hex)
            return true;
        if (row && row->labels)
            for (const devlib::OidLabel* l = row->labels; l->label; ++l)
                if (text == l->label && std::to_string(l->value) == v.value)
                    return true;
        if (row && row->type == devlib::CV_TYPE_BOOL)
            return (text == "true" && v.value == "1") || (text == "false" && v.value == "2");
        return false;
    }

    // Whether the value holds by what the agent answered for its instance or what the test's user
    // entered in this opening (a port map's bits, each read or ticked).
    bool allowed(const ReceivedSet& v) const
    {
        // (1) What the agent last answered for this instance, in this type, before the Set.
        if (const auto& a = v.answered; a && a->type == v.type && a->value == v.value && a->hex == v.hex)
            return true;
        const devlib::OidDescriptor* row = rowOf(v.oid);
        if (!row)
            return false;
        const std::string column = row->oid;
        // (2) What the test entered into the column in this opening, for the row the form writes.
        for (const std::string& t : enteredTexts(column))
            if (sameValue(row, t, v))
                return true;
        // (3) A port map: each bit read for this instance or ticked by the test.
        if (row->type == devlib::CV_TYPE_BINARY && v.type == 4) {
            std::set<uint32_t> known;
            if (const auto& a = v.answered; a && a->type == 4)
                known = bitsOf(a->hex);
            auto addTicked = [&](const std::map<std::string, std::set<uint32_t>>& ticked) {
                if (const auto it = ticked.find(column); it != ticked.end())
                    known.insert(it->second.begin(), it->second.end());
            };
            addTicked(entries_.bits);
            if (newEntryShown())
                addTicked(entries_.unchosenBits);
            bool all = true;
            for (uint32_t b : bitsOf(v.hex))
                all = all && known.count(b);
            if (all)
                return true;
        }
        // (3b) A box left clear: a row created whole says "not ticked" for a box the test did not
        // change in this opening (of an instance the agent answered nothing of before), and so does
        // an open box shown not ticked at the press (unticked by the user, or by a button before:
        // Remove unticks IGMP snooping) for a value the agent never answered whole.
        const bool answeredWhole = v.answered && v.answered->type == v.type;
        if (v.type == 2 &&
            ((!entries_.touched.count(column) && newInstance(row, v)) ||
             (shownEmpty_.count(column) && !answeredWhole)) &&
            clearValueOf(row).has_value() && sameValue(row, *clearValueOf(row), v))
            return true;
        // (3c) A new row's edit left clear goes as cleared: an empty text, for an edit that
        // showed none when the button was pressed (whatever was typed in it before: an index
        // typed over a chosen line clears the line's other edits for the new row).
        if (v.type == 4 && v.value.empty() && v.hex.empty() && shownEmpty_.count(column) && newInstance(row, v))
            return true;
        return false;
    }

    // What the test entered into the column for the row the form writes now: what was entered since
    // the line was chosen (or with none chosen); and, while no line is chosen, what was entered for
    // a new entry before a line was chosen and let go, which the form shows again. A new entry is
    // never an entry for a line chosen later.
    std::set<std::string> enteredTexts(const std::string& column) const
    {
        std::set<std::string> texts;
        if (const auto it = entries_.texts.find(column); it != entries_.texts.end())
            texts = it->second;
        if (const auto it = entries_.unchosenTexts.find(column); it != entries_.unchosenTexts.end() && newEntryShown())
            texts.insert(it->second.begin(), it->second.end());
        return texts;
    }

    // Whether the form shows the new entry (no line chosen): at a press, as it was pressed.
    bool newEntryShown() const { return chosenAtPress_ ? !*chosenAtPress_ : !lineChosen(); }

    // Whether the Set's instance is one of which the agent answered no column before the Set.
    bool newInstance(const devlib::OidDescriptor* row, const ReceivedSet& v) const
    {
        const std::string column = row->oid;
        if (v.oid.size() <= column.size() + 1)
            return false;
        const std::string instance = v.oid.substr(column.size() + 1);
        for (const devlib::OidDescriptor* t : FormTables(window_)) {
            bool holds = false;
            for (const devlib::OidDescriptor* r = t; r && r->oid && !holds; ++r)
                holds = r == row;
            if (!holds)
                continue;
            // A row taken away by an earlier click is new again once the agent no longer answers
            // it: the user creates it anew.
            const auto away = takenAway_.find(instance);
            const size_t from = away != takenAway_.end() && away->second < v.at ? away->second : 0;
            for (const devlib::OidDescriptor* r = t; r->oid; ++r)
                if (r->oid[0] && ledger_.AnsweredBefore(std::string(r->oid) + "." + instance, v.at, from))
                    return false;
            return true;
        }
        return false;
    }

    // What the box of a row bound to one check box gives clear: "false" for a truth value, else
    // the row's first label. None for a row of other editors.
    std::optional<std::string> clearValueOf(const devlib::OidDescriptor* row) const
    {
        if (!window_ || row->type == devlib::CV_TYPE_BINARY)
            return std::nullopt;
        for (auto* c : ControlsUnder<devlib::CvSnmpOIDsVisualControl>(window_)) {
            FormPage p;
            p.control = c;
            const devlib::CvRowEditors* e = editorsOf(p);
            const devlib::OidDescriptor* t = c->Table();
            for (int r = 0; e && t && t[r].oid && r < e->Rows(); ++r) {
                if (&t[r] != row || e->Editors(r).size() != 1 || !qobject_cast<QCheckBox*>(e->Editors(r)[0]))
                    continue;
                if (row->type == devlib::CV_TYPE_BOOL)
                    return std::string("false");
                if (row->labels && row->labels[0].label)
                    return std::string(row->labels[0].label);
            }
        }
        return std::nullopt;
    }

    const orvtest::SimSwitch& agent_;
    const AgentData& data_;
    const ButtonGives& gives_;
    AgentLedger ledger_;
    std::mt19937_64 rng_;
    uint64_t seed_;
    FoundForm* form_ = nullptr;
    QPointer<QWidget> window_;
    bool reopen_ = false;
    bool editedChosen_ = false; // an edit made since a line was chosen (for that line)
    Entries entries_;
    AgentShape shape_;
    std::vector<std::string> device_; // controls given to the device after its reset
    std::set<std::string> disturbed_;
    std::set<std::string> hidden_;            // columns the agent serves as not accessible in this run
    std::set<std::string> added_;             // objects of rows that came at a read
    std::set<std::string> wrongTyped_;        // objects answered in a wrong type at their last read
    std::vector<ReceivedSet> lastChecked_;    // the Sets the last check took
    std::set<std::string> shownEmpty_;        // columns whose edits showed no text (a box not ticked) at the last press
    std::map<std::string, size_t> takenAway_; // a row's instance, at the agent's log line of its removal
    std::set<std::string> asked_;             // the objects a read asked the agent for
    size_t askedSeen_ = 0;                    // the agent's log lines noteAsked took: none of the seeds run before
    int depth_ = 0;                           // modal windows opened by a button, one inside another
    bool timedOut_ = false;
    std::string pressed_;                    // the caption of the button whose click the next check weighs
    std::optional<bool> chosenAtPress_;      // whether a line was chosen when that button was pressed
    std::map<QWidget*, std::string> linked_; // an editor a link filled -> the owner's row at the link's press
    size_t pressAt_ = std::numeric_limits<size_t>::max(); // the agent's log line at the press being judged
    // The texts the program may have taken for a column (noteSeenTexts), by the agent's log line.
    std::vector<std::pair<size_t, std::multimap<std::string, std::string>>> seenTexts_;
};

// Uses every form the walk found with each seed (the fixed ones, or those the environment names),
// and names every way the walk never got to use: what it opens was never tried, which fails the
// run as a violation does.
inline void RunFormProperty(Walk& walk, const orvtest::SimSwitch& agent, const AgentData& data,
                            const ButtonGives& gives, const std::vector<uint64_t>& fixedSeeds)
{
    plat::testing::ScriptedResponder responder;
    std::vector<FoundForm>& forms = walk.forms;
    ASSERT_FALSE(forms.empty()) << "no form that writes was found";
    for (const std::string& way : Unreached(walk))
        ADD_FAILURE() << "never reached: " << way
                      << " (disabled in every state the walk readied: the forms it opens are never tried)";
    int chosen = 0;
    for (const FoundForm& f : forms)
        chosen += PropertyFormChosen(f.path) ? 1 : 0;
    // A run whose random user had every write refused (a confirmation typed apart, a read the agent
    // failed) uses the forms again, as long as this many rounds, before it counts as checking none.
    constexpr int kRoundsForASet = 4;
    for (uint64_t seed : PropertySeeds(fixedSeeds)) {
        const long setsBefore = Tally().sets;
        for (int round = 0; round < kRoundsForASet && Tally().sets == setsBefore; ++round) {
            const uint64_t roundSeed = seed + static_cast<uint64_t>(round) * 0x9E3779B97F4A7C15ull;
            std::printf("[property] seed %llu, round %d: %s\n", static_cast<unsigned long long>(seed), round + 1,
                        AgentShape::Of(roundSeed, data.Shapes()).Text().c_str());
            for (FoundForm& f : forms) {
                if (!PropertyFormChosen(f.path))
                    continue;
                SCOPED_TRACE("seed " + std::to_string(seed) + ", round " + std::to_string(round + 1) + ", " + f.path);
                FormProperty property(agent, data, gives, roundSeed);
                property.Run(f, PropertyActions());
            }
        }
        // A run that checked no Set proved nothing about what the forms send.
        EXPECT_LT(setsBefore, Tally().sets) << "seed " << seed << ": no Set was checked";
        std::printf("[property] seed %llu: %d forms, %ld actions, %ld sets, %ld violations, %zu unreached\n",
                    static_cast<unsigned long long>(seed), chosen, Tally().actions, Tally().sets, Tally().violations,
                    Unreached(walk).size());
    }
    for (const FoundForm& f : forms)
        std::printf("[property] form %s\n", f.path.c_str());
    for (const std::string& way : Unreached(walk))
        std::printf("[property] unreached %s\n", way.c_str());
}

// The states with a port of the main window pressed after each is readied: its menu items for a
// port come on.
inline std::vector<WalkState> PortPressedIn(QWidget* main, std::vector<WalkState> states)
{
    QPointer<QWidget> window(main);
    for (WalkState& s : states)
        s.ready = [window, ready = s.ready] {
            if (ready)
                ready();
            for (auto* b : window ? window->findChildren<modules::TPortButton*>() : QList<modules::TPortButton*>{})
                if (b->OnClick) {
                    b->OnClick(b);
                    break;
                }
        };
    return states;
}

// A fault planted in the forms for a test of the judge (PlantedFaults.h), with the forms it is
// planted in and what the judge must say of the Sets of its column.
struct Plant {
    std::string forms;                   // the forms it is planted in: a regular expression of their paths
    std::shared_ptr<PlantedFault> fault; // planted while those forms are used
    std::string caught;                  // what the judge's finding must say (the rule that catches it)
    // What the device holds beside its data file in each form's run (simulated switch controls:
    // "set OID TAG VALUE"): a state the fault shows in (an anchor in another slot than its group's).
    std::vector<std::string> device = {};
    // The seeds it is run with in place of the test's: a fault that only some uses show (a Remove
    // pressed with nothing chosen and nothing typed).
    std::vector<uint64_t> seeds = {};
};

// How many of the Sets of the plant's column the judge finds wrong while the forms are used with
// the fixed seeds (the plant's own, where it has them); the fault's fires and the findings are
// printed. The run's failures are the judge's findings here, not the test's; its tallies are put
// back.
inline int CaughtPlant(const std::vector<FoundForm>& forms, const orvtest::SimSwitch& agent, const AgentData& data,
                       const ButtonGives& gives, const Plant& plant, const std::vector<uint64_t>& seeds)
{
    std::vector<FoundForm> planted;
    for (const FoundForm& f : forms)
        if (std::regex_search(f.path, std::regex(plant.forms, std::regex::icase)))
            planted.push_back(f);
    EXPECT_FALSE(planted.empty()) << "no form for the plant: " << plant.forms;
    const PropertyTally tally = Tally();
    ::testing::TestPartResultArray found;
    devlib::PlantFault(plant.fault.get());
    {
        ::testing::ScopedFakeTestPartResultReporter judged(
            ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &found);
        for (uint64_t seed : plant.seeds.empty() ? seeds : plant.seeds)
            for (FoundForm& f : planted) {
                FormProperty property(agent, data, gives, seed);
                property.DeviceHolds(plant.device);
                property.Run(f, PropertyActions());
            }
    }
    devlib::PlantFault(nullptr);
    Tally() = tally;
    int caught = 0;
    for (int i = 0; i < found.size(); ++i)
        if (const std::string said = found.GetTestPartResult(i).message();
            said.find(" " + plant.fault->column + ".") != std::string::npos &&
            said.find(plant.caught) != std::string::npos)
            ++caught;
    std::printf("[plant] %s, in %s: %d fires, %d Sets caught (\"%s\"), %d findings in all\n", plant.fault->what.c_str(),
                plant.forms.c_str(), plant.fault->fires, caught, plant.caught.c_str(), found.size());
    return caught;
}

// What the judge finds while the forms whose path `chosen` (a regular expression) finds are used
// with each seed, `actions` actions a form, the device holding `device` beside its data file and
// the seed's shapes: the text of each finding. The findings are the judge's, not failures of the
// test; the run's tallies are put back.
inline std::vector<std::string> JudgeFindings(const std::vector<FoundForm>& forms, const std::string& chosen,
                                              const orvtest::SimSwitch& agent, const AgentData& data,
                                              const ButtonGives& gives, const std::vector<std::string>& device,
                                              const std::vector<uint64_t>& seeds, int actions)
{
    std::vector<FoundForm> used;
    for (const FoundForm& f : forms)
        if (std::regex_search(f.path, std::regex(chosen, std::regex::icase)))
            used.push_back(f);
    EXPECT_FALSE(used.empty()) << "no form " << chosen;
    const PropertyTally tally = Tally();
    ::testing::TestPartResultArray found;
    {
        ::testing::ScopedFakeTestPartResultReporter judged(
            ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &found);
        for (uint64_t seed : seeds)
            for (FoundForm& f : used) {
                FormProperty property(agent, data, gives, seed);
                property.DeviceHolds(device);
                property.Run(f, actions);
            }
    }
    Tally() = tally;
    std::vector<std::string> findings;
    for (int i = 0; i < found.size(); ++i)
        findings.push_back(found.GetTestPartResult(i).message());
    return findings;
}

// A switch program's main window: in each of the `states` (none: as it starts), a port pressed
// (its menu items for a port come on), then every form its menus reach, used with each seed.
inline void RunSwitchProperty(QWidget* main, const orvtest::SimSwitch& agent, const AgentData& data,
                              const ButtonGives& gives, const std::vector<uint64_t>& fixedSeeds,
                              std::vector<WalkState> states = {WalkState{}})
{
    main->show();
    Settle(main);
    Walk walk = WalkForms(main, PortPressedIn(main, std::move(states)));
    RunFormProperty(walk, agent, data, gives, fixedSeeds);
}

} // namespace modules::testing
