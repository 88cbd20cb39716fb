/*
 * Turns the current SnmpMessageTable into the status texts and status line patterns that a devlib
 * session takes. SessionTraits refills one shared storage on each call and returns pointers into
 * it, so texts loaded earlier from a file are picked up. StatusText goes through the same path to
 * format a single status.
 */
#include "SessionTexts.h"

#include "MessageTables.h"

#include <cstring>
#include <deque>

namespace skylane {

namespace {

// Status code → entry of SnmpMessageTable; field texts are completed with the failing row.
struct StatusEntry {
    int32_t status;
    int entry;
    bool field;
};

// Codes 0 to 18 equal their entry number; after that the two part, as in 6001 with entry 19 or -1
// with entry 26.
const StatusEntry kStatusEntries[] = {
    {0, 0, false},
    {1, 1, false},
    {2, 2, true},
    {3, 3, true},
    {4, 4, true},
    {5, 5, false},
    {6, 6, true},
    {7, 7, true},
    {8, 8, true},
    {9, 9, true},
    {10, 10, true},
    {11, 11, true},
    {12, 12, true},
    {13, 13, true},
    {14, 14, true},
    {15, 15, true},
    {16, 16, false},
    {17, 17, true},
    {18, 18, true},
    {6001, 19, false},
    {6002, 20, true},
    {6003, 21, false},
    {6004, 22, false},
    {6005, 23, false},
    {6006, 24, false},
    {6008, 25, false},
    {-1, 26, false},
    {-2, 27, false},
    {-3, 28, false},
    {-4, 29, false},
    {devlib::CV_STATUS_OTHER, 30, false},
};

constexpr int kFirstStatusLine = 31;

// Owns what the returned traits point to. Growing a vector of strings could move short texts and
// leave the c_str pointers in statuses dangling; a deque's push_back moves no element.
struct Storage {
    std::deque<std::string> texts; // stable addresses
    std::vector<devlib::StatusTextEntry> statuses;
    devlib::MessageEntry lines[5] = {};
};

Storage& storage()
{
    static Storage s;
    return s;
}

// An index outside the table gives a static empty string, so the returned reference is valid in
// either case.
const std::string& entry(int i)
{
    static const std::string none;
    return i >= 0 && size_t(i) < SnmpMessageTable.size() ? SnmpMessageTable[size_t(i)] : none;
}

} // namespace

devlib::CvSessionTraits SessionTraits()
{
    Storage& s = storage();
    s.texts.clear();
    s.statuses.clear();
    for (const StatusEntry& e : kStatusEntries) {
        s.texts.push_back(entry(e.entry));
        s.statuses.push_back({e.status, s.texts.back().c_str(), e.field});
    }
    // The traits carry a pointer without a count, so a null text marks the end; status 0 cannot,
    // being a real code.
    s.statuses.push_back({0, nullptr, false});
    for (int i = 0; i < 4; ++i) {
        s.lines[i].id = i + 1;
        // A text longer than the field is cut, and strncpy then writes no terminator, hence the
        // explicit one below.
        std::strncpy(s.lines[i].text, entry(kFirstStatusLine + i).c_str(), sizeof s.lines[i].text - 1);
        s.lines[i].text[sizeof s.lines[i].text - 1] = '\0';
    }
    s.lines[4] = {0, ""};
    devlib::CvSessionTraits traits;
    traits.statusTexts = s.statuses.data();
    traits.statusLines = s.lines;
    traits.storeAnswerReportedAsRead = true;
    return traits;
}

std::string StatusText(int32_t status, int32_t row, const devlib::OidDescriptor* table)
{
    return devlib::FormatStatusText(SessionTraits().statusTexts, status, row, table);
}

} // namespace skylane
