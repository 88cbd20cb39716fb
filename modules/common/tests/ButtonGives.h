#pragma once
// What the buttons of a program's forms give of themselves, written down apart from the forms: an
// entry's state that Add or Remove writes, a password a window has no field of, a port a two-step
// write moves an end to first, a command of the device (save, restart). The random-use test's
// judge weighs every value of a Set by what the agent answered and the test's user entered, and
// by these tables alone beside them: it never asks the form under test what it meant to send.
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
    size_t at = 0; // its line in the agent's log
};

// What a value worked out may be worked out from: the agent's answers before the Set, and what
// the test's user entered into a column in this opening of the form.
struct ClickFacts {
    // The agent's last answer for the object before the agent's log line `at`.
    std::function<std::optional<LoggedValue>(const std::string& oid, size_t at)> answered;
    // The texts entered into the column (by OID).
    std::function<std::set<std::string>(const std::string& column)> entered;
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
    // A step only: the same click writes the instance again after it, last, with a value that
    // holds on its own (a port moved aside before a pair is written).
    bool step = false;
};

using ButtonGives = std::vector<ButtonGive>;

inline bool InColumn(const std::string& oid, const std::string& column)
{
    return oid.size() > column.size() + 1 && oid.compare(0, column.size() + 1, column + ".") == 0;
}

// The instance of a Set of the column ("3.1" of COLUMN.3.1).
inline std::string InstanceIn(const std::string& oid, const std::string& column)
{
    return InColumn(oid, column) ? oid.substr(column.size() + 1) : std::string();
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
               g.type == s.type &&
               (std::find(g.values.begin(), g.values.end(), s.value) != g.values.end() ||
                (g.workedOut && g.workedOut(s, facts)));
    };
    for (const ButtonGive& g : table) {
        if (!gives(g, v))
            continue;
        if (!g.step)
            return &g;
        size_t last = i;
        for (size_t j = i + 1; j < sets.size(); ++j)
            if (sets[j].oid == v.oid)
                last = j;
        if (last == i)
            continue;
        const ReceivedSet& final = sets[last];
        if (holds(final) ||
            std::any_of(table.begin(), table.end(), [&](const ButtonGive& h) { return !h.step && gives(h, final); }))
            return &g;
    }
    return nullptr;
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
            if (g.step) {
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
