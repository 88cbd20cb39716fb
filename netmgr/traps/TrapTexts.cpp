/*
 * Turns trap data into text: type names, uptimes, clock times, OIDs, the row of an
 * enterprise-specific trap and the log record. It also matches texts against the view filters and
 * converts the view settings to and from their line-based file form. The functions work on their
 * arguments alone, except that the clock text is cached per thread. The settings parser and
 * formatter must agree on line order: seven colour pairs, two counts, then the two filter lists.
 */
#include "TrapTexts.h"

#include <fmt/format.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <ctime>

namespace netmgr::traps {

namespace {

std::string WithoutBlanks(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text)
        if (c != ' ')
            out += c;
    return out;
}

// A whole line as a decimal number, kept as 32 bits.
bool LineNumber(const std::string& line, long long& value)
{
    if (line.empty())
        return false;
    // strtoll leaves errno alone on success, so a stale ERANGE would otherwise reject a good
    // number.
    errno = 0;
    char* end = nullptr;
    value = std::strtoll(line.c_str(), &end, 10);
    if (end == line.c_str() || errno == ERANGE)
        return false;
    // Trailing blanks and tabs are accepted, anything else is not: "12 " passes, "12x" fails. The
    // value is already set by then, so callers use it only after a true result.
    while (*end == ' ' || *end == '\t')
        ++end;
    return *end == '\0';
}

} // namespace

const char* TrapTypeName(long type)
{
    static const char* const names[] = {
        "Cold Start",        "Warm Start",         "Link Down", "Link Up", "Authentication Failure",
        "EGP Neighbor Loss", "Enterprise Specific"};
    return type >= 0 && type <= 6 ? names[type] : "Unknown Type";
}

std::string UptimeText(unsigned long ticks)
{
    // Ticks are hundredths of a second: 8640500 gives 86405 s, which is 1 day and 5 s, so "1 day,
    // 0:00:05".
    unsigned long seconds = ticks / 100;
    const unsigned long days = seconds / 86400;
    seconds %= 86400;
    const std::string clock = fmt::format("{}:{:02}:{:02}", seconds / 3600, (seconds / 60) % 60, seconds % 60);
    if (days == 0)
        return clock;
    return fmt::format("{} day{}, {}", days, days == 1 ? "" : "s", clock);
}

std::string NowText()
{
    // A flood stamps thousands of rows a second: the text is made once a second.
    thread_local std::time_t madeFor = -1;
    thread_local std::string text;
    const std::time_t now = std::time(nullptr);
    // Tests for a different second rather than a later one, so a clock set back also renews the
    // text.
    if (now != madeFor) {
        std::tm t{};
        localtime_r(&now, &t);
        text = fmt::format("{:04}-{:02}-{:02} {:02}:{:02}:{:02}", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour,
                           t.tm_min, t.tm_sec);
        madeFor = now;
    }
    return text;
}

std::string TrapOidText(const std::vector<std::uint32_t>& oid)
{
    std::string text;
    for (std::uint32_t id : oid) {
        if (!text.empty())
            text += '.';
        text += std::to_string(static_cast<std::int32_t>(id));
        if (id == 0)
            break;
    }
    return text;
}

std::string AfterLastDot(const std::string& text)
{
    const std::size_t dot = text.rfind('.');
    return dot == std::string::npos ? text : text.substr(dot + 1);
}

bool IsFiltered(const std::string& text, int kind, const std::vector<std::string>& ipFilters,
                const std::vector<std::string>& oidFilters)
{
    if (kind == 0)
        return std::find(ipFilters.begin(), ipFilters.end(), text) != ipFilters.end();
    // An empty entry is a prefix of every text, so without the check a blank filter would match
    // every trap.
    return std::any_of(oidFilters.begin(), oidFilters.end(),
                       [&](const std::string& f) { return !f.empty() && text.compare(0, f.size(), f) == 0; });
}

std::string NameEnterpriseTrap(const std::vector<PrintedVariable>& variables, const std::string& prefix,
                               const CTrapModule* module, const CTrapItem* item, std::vector<CTrapCell>& cells)
{
    std::string text = module ? "[ " + module->Name + " ] " : std::string();
    text += prefix;
    cells.clear();
    for (std::size_t n = 0; n < variables.size(); ++n) {
        const std::string name = WithoutBlanks(variables[n].Name);
        const std::string value = WithoutBlanks(variables[n].Value);
        // Variables pair with the instance's cells by position, not by OID, so the third variable
        // takes the third cell's alias and type.
        const CTrapCell* defined = item && n < item->Cells.size() ? item->Cells[n].get() : nullptr;
        CTrapCell cell;
        cell.Oid = defined ? defined->Oid : name;
        cell.Type = defined ? defined->Type : "GeneralType";
        cell.Alias = defined ? defined->Alias : name;
        cell.Value = value;
        // With alias "Port" and value "up 3" this adds "Port(up3)".
        text += (defined ? defined->Alias : name) + "(" + value + ")";
        if (n + 1 < variables.size())
            text += ' ';
        cells.push_back(std::move(cell));
    }
    return text;
}

std::string FormatLogRecord(const LogRecordPieces& p)
{
    std::string record = p.Time + " ";
    if (!p.Via.empty())
        record += "(via " + p.Via + ")";
    record += " " + p.Enterprise + "\n\t" + TrapTypeName(p.TrapType) + " Trap (" + p.Specific +
              ") Uptime: " + p.Uptime + "\n";
    for (const std::string& v : p.Variables)
        record += "\t" + v;
    record += "\n";
    if (record.size() > kMaxLogRecord) {
        // One character is left for the line end, so a cut record is exactly kMaxLogRecord long.
        record.resize(kMaxLogRecord - 1);
        record += '\n';
    }
    return record;
}

std::string LogRecordOpening(std::string_view tail)
{
    if (tail.empty() || tail.ends_with("\n\n") || tail.ends_with("\n\r\n"))
        return {};
    if (tail.ends_with('\n'))
        return "\r\n";
    // The tail stopped inside a CR LF: the first "\n" completes it and "\r\n" adds the blank line.
    if (tail.ends_with('\r'))
        return "\n\r\n";
    return "\r\n\r\n";
}

TrapViewSettings ParseTrapViewSettings(const std::string& content)
{
    TrapViewSettings s;
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < content.size()) {
        std::size_t end = content.find('\n', start);
        std::string line = content.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(std::move(line));
        start = end == std::string::npos ? content.size() : end + 1;
    }
    std::size_t at = 0;
    long long v = 0;
    for (int t = 0; t < 7; ++t)
        for (int slot : {1 + t, 8 + t}) {
            if (at >= lines.size() || !LineNumber(lines[at], v))
                return s;
            // Going through 32 unsigned bits wraps large values: 4294967295 becomes -1, the form
            // the formatter writes.
            s.Colors[static_cast<std::size_t>(slot)] = static_cast<std::int32_t>(static_cast<std::uint32_t>(v));
            ++at;
        }
    long long n = 0, m = 0;
    if (at + 1 >= lines.size() || !LineNumber(lines[at], n) || !LineNumber(lines[at + 1], m) || n < 0 || m < 0)
        return s;
    at += 2;
    // The counts are upper bounds: a file that ends early yields the filters it has. Blank lines
    // count as entries.
    for (long long i = 0; i < n && at < lines.size(); ++i)
        s.IpFilters.push_back(lines[at++]);
    for (long long i = 0; i < m && at < lines.size(); ++i)
        s.OidFilters.push_back(lines[at++]);
    return s;
}

std::string FormatTrapViewSettings(const TrapViewSettings& s)
{
    std::string out;
    for (int t = 0; t < 7; ++t)
        out += fmt::format("{}\n{}\n", s.Colors[static_cast<std::size_t>(1 + t)],
                           s.Colors[static_cast<std::size_t>(8 + t)]);
    out += fmt::format("{}\n{}\n", s.IpFilters.size(), s.OidFilters.size());
    for (const std::string& f : s.IpFilters)
        out += f + "\n";
    for (const std::string& f : s.OidFilters)
        out += f + "\n";
    return out;
}

bool TrapRowColors(const TrapViewSettings& s, long type, std::int32_t& font, std::int32_t& brush)
{
    // The outputs stay untouched for an unknown type, but are set even when equal colours give
    // false. Default settings hold 0 in both slots, so rows keep the list's own colours.
    if (type < 0 || type > 6)
        return false;
    font = s.Colors[static_cast<std::size_t>(1 + type)];
    brush = s.Colors[static_cast<std::size_t>(8 + type)];
    return font != brush;
}

} // namespace netmgr::traps
