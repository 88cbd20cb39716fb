/*
 * Turns the company table's text into entries and looks up names and ids in them. ParseCompanyLine
 * is the parser for both tables: CCompanyInfo stops at the first line it refuses, while
 * CCompanyChain skips such a line and goes on. CCompanyInfo then answers by id and CCompanyChain
 * by sysObjectID, both scanning in file order, so the first match wins. The remaining functions
 * read and write the two-line communities file and fetch the default communities from the
 * settings.
 */
#include "CompanyInfo.h"

#include <plat/Paths.h>
#include <plat/Settings.h>
#include <plat/Text.h>

#include <cerrno>
#include <charconv>
#include <sstream>

namespace netmgr {

namespace {

constexpr std::size_t kMaxPrefixLength = 255;
constexpr std::size_t kMaxNameLength = 127;

bool IsSeparator(char c)
{
    return c == '\t' || c == ',';
}

void StripLineEnd(std::string& line)
{
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
        line.pop_back();
}

bool IsBlank(const std::string& line)
{
    for (char c : line)
        if (c != ' ' && c != '\t' && c != '\r')
            return false;
    return true;
}

} // namespace

std::string CompanyTablePath()
{
    return plat::resolvePath(std::string("..\\Conf\\Resources\\") + kCompanyTableFileName);
}

std::string CommunityFilePath()
{
    return plat::resolvePath(std::string("..\\Conf\\Resources") + "\\" + kCommunityFileName);
}

bool ParseCompanyLine(const std::string& line, CompanyEntry& entry)
{
    // Runs of separators count as one, so a field can't be empty: "1.3.6,,Example,7" gives
    // "1.3.6", "Example" and "7". Anything after the third field is ignored.
    std::vector<std::string> fields;
    std::size_t i = 0;
    while (fields.size() < 3) {
        while (i < line.size() && IsSeparator(line[i]))
            ++i;
        if (i >= line.size())
            break;
        std::size_t start = i;
        while (i < line.size() && !IsSeparator(line[i]))
            ++i;
        fields.push_back(line.substr(start, i - start));
    }
    if (fields.size() < 3)
        return false;
    // The id may carry blanks around it; anything else makes the line unreadable.
    const std::string_view idText = plat::trimmed(fields[2], " ");
    if (idText.empty())
        return false;
    int id = 0;
    const char* begin = idText.data();
    const char* end = begin + idText.size();
    // std::from_chars takes no leading plus sign, so it is stepped over here.
    if (*begin == '+')
        ++begin;
    auto [ptr, ec] = std::from_chars(begin, end, id);
    // The number must reach the end of the field, so "12x" is refused, as is a value too large for
    // int.
    if (ec != std::errc() || ptr != end)
        return false;
    // The entry is written only from here on, so a refused line leaves the caller's values alone.
    entry.Prefix = fields[0].substr(0, kMaxPrefixLength);
    entry.Name = fields[1].substr(0, kMaxNameLength);
    entry.ID = id;
    return true;
}

CCompanyInfo::CCompanyInfo(const std::string& path)
{
    std::string text;
    if (!plat::readFile(path, text))
        return;
    std::istringstream in(text);
    // Starting from "General" keeps that name out of the list when it heads the table.
    std::string lastName = kGeneralCompanyName;
    std::string line;
    while (std::getline(in, line)) {
        StripLineEnd(line);
        // Blank lines must be passed over here, since ParseCompanyLine would refuse one and end
        // the reading.
        if (IsBlank(line))
            continue;
        CompanyEntry entry;
        if (!ParseCompanyLine(line, entry)) {
            readError_ = "textss";
            break;
        }
        if (entry.Name != lastName) {
            names_.push_back(entry.Name);
            lastName = entry.Name;
        }
        entries_.push_back(std::move(entry));
    }
}

std::string CCompanyInfo::GetCompanyName(int id)
{
    for (const CompanyEntry& e : entries_) {
        if (e.ID == id) {
            current_ = &e;
            return e.Name;
        }
    }
    return kGeneralCompanyName;
}

void CCompanyChain::ReadCompanyTable(const std::string& path)
{
    // Cleared before reading, so a second call replaces the table and a failed read leaves it
    // empty.
    entries_.clear();
    std::string text;
    if (!plat::readFile(path, text))
        return;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        StripLineEnd(line);
        CompanyEntry entry;
        if (!ParseCompanyLine(line, entry))
            continue;
        entry.Prefix += '.';
        entries_.push_back(std::move(entry));
    }
}

const CompanyEntry* CCompanyChain::Find(const std::string& sysObjectID) const
{
    // An earlier prefix hides a longer one below it: with "1.3.6.1.4.1.32473." listed first, an
    // entry for "1.3.6.1.4.1.32473.10." is never reached. Longer prefixes therefore have to come
    // first in the file.
    for (const CompanyEntry& e : entries_)
        if (sysObjectID.find(e.Prefix) != std::string::npos)
            return &e;
    return nullptr;
}

int CCompanyChain::FindCompanyID(const std::string& sysObjectID) const
{
    const CompanyEntry* e = Find(sysObjectID);
    return e ? e->ID : 0;
}

std::string CCompanyChain::FindCompanyName(const std::string& sysObjectID) const
{
    const CompanyEntry* e = Find(sysObjectID);
    return e ? e->Name : std::string(kGeneralCompanyName);
}

bool ReadCommunities(const std::string& path, std::string& readCommunity, std::string& writeCommunity,
                     std::string* error)
{
    std::string text;
    std::string problem;
    if (!plat::readFile(path, text, &problem)) {
        // Missing is said by the caller; anything else by its reason.
        if (error)
            *error = errno == ENOENT ? std::string() : problem;
        return false;
    }
    std::istringstream in(text);
    // Both start empty, so a file with a single line gives an empty write community.
    std::string first, second;
    std::getline(in, first);
    std::getline(in, second);
    StripLineEnd(first);
    StripLineEnd(second);
    readCommunity = first.substr(0, kMaxCommunityLength);
    writeCommunity = second.substr(0, kMaxCommunityLength);
    return true;
}

bool WriteCommunities(const std::string& path, const std::string& readCommunity, const std::string& writeCommunity,
                      std::string* error)
{
    // The communities are secrets: the file is its owner's only.
    return plat::writeFileAtomic(path, readCommunity + "\n" + writeCommunity, error, plat::kPrivateFile);
}

std::string DefaultReadCommunity()
{
    return plat::readSetting(kDefaultCommunitiesKey, kReadCommunityValue);
}

std::string DefaultWriteCommunity()
{
    return plat::readSetting(kDefaultCommunitiesKey, kWriteCommunityValue);
}

} // namespace netmgr
