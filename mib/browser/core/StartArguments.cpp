/*
 * Turns the program's arguments and the module-list file into what the browser starts from, and
 * holds the agent address to valid octets. The lines read from the list file go on to the
 * catalogue match, which keeps their order. The octet helpers share one number conversion without
 * an overflow check, so each caller bounds the length first.
 */
#include "StartArguments.h"

#include <plat/Paths.h>
#include <plat/Text.h>

#include <algorithm>
#include <sstream>

namespace maskell {

namespace {

// Values of at most three digits.
int Value(const std::string& s)
{
    int v = 0;
    for (char c : s)
        v = v * 10 + (c - '0');
    return v;
}

} // namespace

StartArguments ReadStartArguments(const std::vector<std::string>& args)
{
    StartArguments a;
    a.commandLine = !args.empty();
    if (args.size() > 0)
        a.agent = args[0];
    if (args.size() > 1)
        a.readCommunity = args[1];
    if (args.size() > 2)
        a.writeCommunity = args[2];
    // A path with blanks arrives as several arguments: "my" and "list.txt" become "my list.txt"
    // again.
    for (size_t i = 3; i < args.size(); ++i) {
        if (i > 3)
            a.listFile += ' ';
        a.listFile += args[i];
    }
    return a;
}

std::optional<std::size_t> CommunitySecrets(int index, const char*)
{
    return index == 2 || index == 3 ? std::optional<std::size_t>(0) : std::nullopt;
}

std::vector<std::string> ReadModuleListFile(const std::string& path)
{
    std::vector<std::string> lines;
    if (!path.empty()) {
        std::string text;
        plat::readFile(path, text);
        std::istringstream in(text);
        std::string line;
        while (in && std::getline(in, line)) {
            // A carriage return left from a CRLF line end would make the exact name comparison in
            // MatchModules fail.
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            lines.push_back(line);
        }
    }
    lines.emplace_back(kAlwaysListedModule);
    return lines;
}

std::vector<ModuleListItem> MatchModules(const std::vector<std::string>& lines,
                                         const std::vector<mibdb::CatalogueEntry>& catalogue)
{
    std::vector<ModuleListItem> items;
    for (const std::string& line : lines) {
        bool matched = false;
        // The search goes on after a match: a name with two catalogue rows gives two items.
        for (const mibdb::CatalogueEntry& r : catalogue)
            if (r.moduleName == line) {
                items.push_back({r.moduleName, r.rootId, r.importedModule, true});
                matched = true;
            }
        if (!matched)
            items.push_back({line, "Unknown", "Unknown", false});
    }
    return items;
}

std::array<std::string, 4> SplitAgentAddress(const std::string& text)
{
    std::array<std::string, 4> parts;
    size_t start = 0;
    for (int i = 0; i < 4 && start <= text.size(); ++i) {
        size_t dot = text.find('.', start);
        if (dot == std::string::npos)
            dot = text.size();
        // Cut before the digit check, so "1234" counts as 123 and Value gets at most three digits.
        std::string p = text.substr(start, dot - start).substr(0, 3);
        parts[i] = plat::allDigits(p) ? p : std::string();
        start = dot + 1;
    }
    // No address given: the fields stay empty, and a request says so instead of going to an
    // address nobody gave.
    if (std::all_of(parts.begin(), parts.end(), [](const std::string& p) { return p.empty(); }))
        return parts;
    if (parts[0].empty() || Value(parts[0]) < 1)
        parts[0].assign(1, '1');
    else if (Value(parts[0]) > 223)
        parts[0] = "223";
    // "10.1.300" arrives here as 10, 1, 300 and an empty part, and leaves as 10, 1, 255, 0.
    for (int i = 1; i < 4; ++i) {
        if (parts[i].empty())
            parts[i].assign(1, '0');
        else if (Value(parts[i]) > 255)
            parts[i] = "255";
    }
    return parts;
}

OctetCheck CheckOctetText(const std::string& text, bool first)
{
    if (text.size() >= 4)
        return OctetCheck::TooLong;
    for (char c : text)
        if (c < '0' || c > '9')
            return c == '.' && text.size() > 1 ? OctetCheck::Dot : OctetCheck::NotDigit;
    // An empty text is accepted, so a field can be cleared while typing.
    if (!text.empty()) {
        const int v = Value(text);
        if (first ? (v > 223 || v < 1) : v > 255)
            return OctetCheck::OutOfRange;
    }
    return OctetCheck::Accept;
}

} // namespace maskell
