#pragma once
// What the buttons of a program's forms give of themselves, written down apart from the forms: an
// entry's state that Add or Remove writes, a password a window has no field of, a port a two-step
// write moves an end to first, a command of the device (save, restart). The random-use test's
// judge weighs every value of a Set by what the agent answered and the test's user entered, and
// by these tables alone beside them: it never asks the form under test what it meant to send.
// A table also says what a button must send: a press that writes a row of the entry's table and
// leaves the value out (a Remove that writes the row but not its state "invalid"), or that sends
// nothing while the form did not refuse it, is a violation.
//
// Each program keeps its table in its random-use test (kGives); a violation names the table's file
// and line. A new button that gives a value of its own, or must send one, gets its entry there.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace modules::testing {

// One Set varbind or one answered object, as the agent's log gives it.
struct LoggedValue {
    std::string oid;
    int type = 0;
    std::string value;
    std::string hex;
};

// A Set varbind with what the agent had last answered for its instance when the Set came: an
// answer given later (the form's read after its write) is no source of the value.
struct ReceivedSet : LoggedValue {
    std::optional<LoggedValue> answered;
    size_t at = 0;        // its line in the agent's log
    bool refused = false; // the agent refused the request that carried it: nothing of it was kept
};

// What a value worked out may be worked out from: the agent's answers before the Set, and what
// the test's user entered into a column in this opening of the form.
struct ClickFacts {
    // The agent's last answer for the object before the agent's log line `at`.
    std::function<std::optional<LoggedValue>(const std::string& oid, size_t at)> answered;
    // The texts entered into the column (by OID).
    std::function<std::set<std::string>(const std::string& column)> entered;
    // What the agent answered for any instance of the column (or the object itself) before the
    // agent's log line `at`: a name listed in another table, which a form carries over; the records
    // a device answered a Set with.
    std::function<std::vector<LoggedValue>(const std::string& column, size_t at)> answeredIn = {};
    // The texts the program may hold for the column at the press (what it last took for it: the
    // agent's last answer for any of its instances, and what its editors showed at each press
    // since, which a write may have taken); none: not known (anything).
    std::function<std::optional<std::set<std::string>>(const std::string& column)> held = {};
};

// How a button gives its value: it may give it; it must (every press of it that writes a row of the
// column's table writes the column at that row, last, with one of the values); or as a step only
// (the same click writes the instance again after it, last, with a value that holds on its own: a
// port moved aside before a pair is written).
enum class Give { May, Must, Step };

// A press that sends nothing while what the program holds for a column reads one of the texts
// (a receiver whose community reads "0" is not written): the button's Must holds only where none
// of them may be held.
struct SendsUnless {
    std::string column;
    std::vector<std::string> texts;
};

// A value one button of one form gives a column of itself.
struct ButtonGive {
    std::string form;                // the window's object name
    std::string button;              // the caption of the button pressed; empty: any button of the form
    std::string column;              // the column's OID: every instance of it
    int type = 2;                    // the value's type: 2 a number, 4 a text
    std::vector<std::string> values; // as the agent receives them: a number in decimal, a text as it is
    // Or a value worked out from the agent's answers and the user's entries.
    std::function<bool(const ReceivedSet&, const ClickFacts&)> workedOut = {};
    Give kind = Give::May;
    std::vector<SendsUnless> sendsUnless = {}; // where a Must press sends nothing
};

// A program's table, which knows where it is written: a violation points the reader there.
struct ButtonGives : std::vector<ButtonGive> {
    ButtonGives(std::initializer_list<ButtonGive> gives, const char* file = __builtin_FILE(),
                int line = __builtin_LINE())
        : std::vector<ButtonGive>(gives), where(WrittenAt(file, line))
    {}
    std::string where; // "modules/vsm9000/tests/PropertyTest.cpp:56"

private:
    // The file from the source root on.
    static std::string WrittenAt(const std::string& file, int line)
    {
        const size_t at = file.rfind("/modules/");
        return (at == std::string::npos ? file : file.substr(at + 1)) + ":" + std::to_string(line);
    }
};

inline bool InColumn(const std::string& oid, const std::string& column)
{
    return oid.size() > column.size() + 1 && oid.compare(0, column.size() + 1, column + ".") == 0;
}

// The instance of a Set of the column ("3.1" of COLUMN.3.1).
inline std::string InstanceIn(const std::string& oid, const std::string& column)
{
    return InColumn(oid, column) ? oid.substr(column.size() + 1) : std::string();
}

// Whether the Set's value is one the entry lists or works out.
inline bool HoldsAGivenValue(const ButtonGive& g, const ReceivedSet& s, const ClickFacts& facts)
{
    return std::find(g.values.begin(), g.values.end(), s.value) != g.values.end() ||
           (g.workedOut && g.workedOut(s, facts));
}

// The entry of `table` by which the click of `button` in `form` gives Set `i` of `sets` (the
// click's Sets, in the order the agent took them); none when no entry gives it. `holds` says
// whether a Set's value holds by the agent's answer or the user's entry; a step holds only when
// the last Set of its instance in the click holds without a step.
inline const ButtonGive* GivenBy(const ButtonGives& table, const std::string& form, const std::string& button,
                                 const std::vector<ReceivedSet>& sets, size_t i, const ClickFacts& facts,
                                 const std::function<bool(const ReceivedSet&)>& holds)
{
    const ReceivedSet& v = sets[i];
    auto gives = [&](const ButtonGive& g, const ReceivedSet& s) {
        return g.form == form && (g.button.empty() || g.button == button) && InColumn(s.oid, g.column) &&
               g.type == s.type && HoldsAGivenValue(g, s, facts);
    };
    for (const ButtonGive& g : table) {
        if (!gives(g, v))
            continue;
        if (g.kind != Give::Step)
            return &g;
        size_t last = i;
        for (size_t j = i + 1; j < sets.size(); ++j)
            if (sets[j].oid == v.oid)
                last = j;
        if (last == i)
            continue;
        const ReceivedSet& final = sets[last];
        if (holds(final) || std::any_of(table.begin(), table.end(),
                                        [&](const ButtonGive& h) { return h.kind != Give::Step && gives(h, final); }))
            return &g;
    }
    return nullptr;
}

// The row of the column's table that a Set writes ("7.1" of ENTRY.C.7.1, C any column of the
// entry); none for a Set of no row of that table.
inline std::optional<std::string> RowOf(const std::string& oid, const std::string& column)
{
    const std::string entry = column.substr(0, column.rfind('.'));
    if (!InColumn(oid, entry))
        return std::nullopt;
    const std::string rest = oid.substr(entry.size() + 1);
    const size_t dot = rest.find('.');
    if (dot == std::string::npos || dot + 1 >= rest.size())
        return std::nullopt;
    return rest.substr(dot + 1);
}

// What a press of `button` in `form` left out that the table says it must send: for each entry
// the button must give and each row of the entry's table the click wrote (any column of it), the
// entry's column at that row, written last with one of the entry's values. A click of which the
// agent refused a Set ended where the agent stopped it: nothing is asked of it.
inline std::vector<std::string> MissingMusts(const ButtonGives& table, const std::string& form,
                                             const std::string& button, const std::vector<ReceivedSet>& sets,
                                             const ClickFacts& facts)
{
    std::vector<std::string> missing;
    if (std::any_of(sets.begin(), sets.end(), [](const ReceivedSet& s) { return s.refused; }))
        return missing;
    for (const ButtonGive& g : table) {
        if (g.kind != Give::Must || g.form != form || (!g.button.empty() && g.button != button))
            continue;
        std::vector<std::string> rows;
        for (const ReceivedSet& s : sets)
            if (const auto row = RowOf(s.oid, g.column); row && std::find(rows.begin(), rows.end(), *row) == rows.end())
                rows.push_back(*row);
        for (const std::string& row : rows) {
            const ReceivedSet* last = nullptr;
            for (const ReceivedSet& s : sets)
                if (s.oid == g.column + "." + row)
                    last = &s;
            if (last && last->type == g.type && HoldsAGivenValue(g, *last, facts))
                continue;
            std::string values;
            for (const std::string& v : g.values)
                values += (values.empty() ? "" : " or ") + (g.type == 4 ? "\"" + v + "\"" : v);
            missing.push_back(g.column + "." + row + (last ? " = " + last->value : std::string(" not written")) + " (" +
                              button + " must write " + (values.empty() ? "its worked-out value" : values) + ")");
        }
    }
    return missing;
}

// Whether the entry's press may send nothing by its own rule: what the program holds for a column
// it names may read one of the texts (or is not known).
inline bool MaySendNothing(const ButtonGive& g, const ClickFacts& facts)
{
    for (const SendsUnless& u : g.sendsUnless) {
        const std::optional<std::set<std::string>> held =
            facts.held ? facts.held(u.column) : std::optional<std::set<std::string>>();
        if (!held || std::any_of(u.texts.begin(), u.texts.end(), [&](const std::string& t) { return held->count(t); }))
            return true;
    }
    return false;
}

// What a press of `button` in `form` must send, the table says (a Remove its entry's state): one
// text per entry ("COLUMN.* = VALUE"), none for a button that need send nothing, nor for one whose
// rule lets it send nothing as the program stands (SendsUnless). A press of such a button that
// sends nothing, while the form did not refuse it, leaves it all out.
inline std::vector<std::string> MustSend(const ButtonGives& table, const std::string& form, const std::string& button,
                                         const ClickFacts& facts)
{
    std::vector<std::string> musts;
    for (const ButtonGive& g : table) {
        if (g.kind != Give::Must || g.form != form || (!g.button.empty() && g.button != button) ||
            MaySendNothing(g, facts))
            continue;
        std::string values;
        for (const std::string& v : g.values)
            values += (values.empty() ? "" : " or ") + (g.type == 4 ? "\"" + v + "\"" : v);
        musts.push_back(g.column + ".* = " + (values.empty() ? "its worked-out value" : values) + " (" + button +
                        " must write it)");
    }
    return musts;
}

// A number in decimal, for a worked-out value.
inline std::optional<long> NumberOf(const std::string& text)
{
    if (text.empty() || text.find_first_not_of("-0123456789") != std::string::npos)
        return std::nullopt;
    return std::strtol(text.c_str(), nullptr, 10);
}

// A value the device holds in hundredths of the unit the user enters (a time typed in seconds):
// an entry of the column, times 100.
inline std::function<bool(const ReceivedSet&, const ClickFacts&)> HundredthsOfEntry(std::string column)
{
    return [column](const ReceivedSet& v, const ClickFacts& facts) {
        for (const std::string& t : facts.entered(column))
            if (const auto n = NumberOf(t); n && std::to_string(*n * 100) == v.value)
                return true;
        return false;
    };
}

// A value that the agent answered for some row of another column before the Set (a domain's name
// that a member's form carries over from the line chosen in the window that opened it).
inline std::function<bool(const ReceivedSet&, const ClickFacts&)> AnsweredIn(std::string column)
{
    return [column](const ReceivedSet& v, const ClickFacts& facts) {
        if (!facts.answeredIn)
            return false;
        const std::vector<LoggedValue> answers = facts.answeredIn(column, v.at);
        return std::any_of(answers.begin(), answers.end(), [&](const LoggedValue& a) { return a.value == v.value; });
    };
}

// The table weighed alone, on Sets made up for it: every value an entry lists is given by its
// button of its form, at any instance of its column; a value the entry does not list, the value in
// another form, and a step that no Set of its instance follows in the click are not given.
inline void ExpectEachListedValueGiven(const ButtonGives& table)
{
    const ClickFacts none{[](const std::string&, size_t) { return std::optional<LoggedValue>(); },
                          [](const std::string&) { return std::set<std::string>(); }};
    const auto holds = [](const ReceivedSet& s) { return s.value == "holds"; };
    auto set = [](const std::string& oid, int type, const std::string& value) {
        ReceivedSet v;
        v.oid = oid;
        v.type = type;
        v.value = value;
        return v;
    };
    for (const ButtonGive& g : table) {
        const std::string oid = g.column + ".7.1";
        for (const std::string& value : g.values) {
            SCOPED_TRACE(g.form + " [" + g.button + "] " + oid + " = " + value);
            std::vector<ReceivedSet> click{set(oid, g.type, value)};
            if (g.kind == Give::Must) {
                // Written last, the press sends what it must; another column of the row written
                // alone, or the value followed by another, leaves it out; a click the agent
                // refused is asked nothing.
                const ReceivedSet other = set(g.column.substr(0, g.column.rfind('.')) + ".999.7.1", 2, "1");
                auto names = [&](const std::vector<std::string>& missing) {
                    return std::any_of(missing.begin(), missing.end(),
                                       [&](const std::string& m) { return m.rfind(oid + " ", 0) == 0; });
                };
                EXPECT_FALSE(names(MissingMusts(table, g.form, g.button, {other, click[0]}, none)));
                EXPECT_TRUE(names(MissingMusts(table, g.form, g.button, {other}, none)));
                EXPECT_TRUE(
                    names(MissingMusts(table, g.form, g.button, {click[0], set(oid, g.type, value + "9")}, none)));
                ReceivedSet refused = other;
                refused.refused = true;
                EXPECT_TRUE(MissingMusts(table, g.form, g.button, {refused}, none).empty());
                EXPECT_TRUE(MissingMusts(table, g.form + " of another program", g.button, {other}, none).empty());
                // A press that sent nothing leaves the entry out, unless the program holds a text
                // by which the button sends nothing (or its hold is not known).
                auto listed = [&](const ClickFacts& facts) {
                    const std::vector<std::string> musts = MustSend(table, g.form, g.button, facts);
                    return std::any_of(musts.begin(), musts.end(),
                                       [&](const std::string& m) { return m.rfind(g.column + ".* ", 0) == 0; });
                };
                ClickFacts holding = none;
                holding.held = [](const std::string&) { return std::set<std::string>{"held-text"}; };
                EXPECT_TRUE(listed(holding));
                EXPECT_EQ(g.sendsUnless.empty(), listed(none)) << "a hold not known";
                for (const SendsUnless& u : g.sendsUnless)
                    for (const std::string& text : u.texts) {
                        holding.held = [&](const std::string& column) {
                            return column == u.column ? std::set<std::string>{"held-text", text}
                                                      : std::set<std::string>{"held-text"};
                        };
                        EXPECT_FALSE(listed(holding)) << u.column << " holds \"" << text << "\"";
                    }
            }
            if (g.kind == Give::Step) {
                EXPECT_EQ(nullptr, GivenBy(table, g.form, g.button, click, 0, none, holds)) << "a step left last";
                click.push_back(set(oid, g.type, "holds"));
            }
            EXPECT_EQ(&g, GivenBy(table, g.form, g.button, click, 0, none, holds));
            EXPECT_EQ(nullptr, GivenBy(table, g.form + " of another program", g.button, click, 0, none, holds));
            const std::string madeUp = g.type == 4 ? value + "made-up" : value + "99";
            click[0] = set(oid, g.type, madeUp);
            const ButtonGive* other = GivenBy(table, g.form, g.button, click, 0, none, holds);
            EXPECT_TRUE(other == nullptr || (other != &g && std::find(other->values.begin(), other->values.end(),
                                                                      madeUp) != other->values.end()))
                << "a made-up value given: " << madeUp;
            click[0] = set(g.column, g.type, value);
            EXPECT_EQ(nullptr, GivenBy(table, g.form, g.button, click, 0, none, holds)) << "no instance";
        }
    }
}

} // namespace modules::testing
