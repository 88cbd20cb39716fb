#include "plat/IniFile.h"

#include <stdexcept>

#include <sys/stat.h>

#include <fmt/format.h>

#include "plat/Paths.h"
#include "plat/Text.h"

namespace plat {

namespace {


// Blanks around names and values, as the profile functions skip them (a stray CR included).
constexpr std::string_view blanks = " \t\r\v\f\x1a";

std::string_view trim(std::string_view s)
{
    std::size_t b = s.find_first_not_of(blanks);
    if (b == std::string_view::npos)
        return {};
    std::size_t e = s.find_last_not_of(blanks);
    return s.substr(b, e - b + 1);
}

bool hasLineBreak(std::string_view s)
{
    return s.find_first_of("\r\n") != std::string_view::npos;
}

} // namespace

IniDocument IniDocument::parse(std::string_view text)
{
    IniDocument doc;
    std::size_t firstBreak = text.find('\n');
    doc.crlf_ = firstBreak == std::string_view::npos || (firstBreak > 0 && text[firstBreak - 1] == '\r');
    doc.finalNewline_ = text.empty() || text.back() == '\n';
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view raw = text.substr(pos, end - pos);
        pos = end + 1;
        if (!raw.empty() && raw.back() == '\r')
            raw.remove_suffix(1);
        Line line;
        line.raw = std::string(raw);
        std::string_view t = trim(raw);
        if (t.empty() || t.front() == ';') {
            line.kind = Line::Kind::Other;
        } else if (t.front() == '[') {
            line.kind = Line::Kind::Section;
            std::string_view inner = t.substr(1);
            std::size_t close = inner.find(']');
            line.name = std::string(trim(close == std::string_view::npos ? inner : inner.substr(0, close)));
        } else {
            line.kind = Line::Kind::Entry;
            std::size_t eq = t.find('=');
            if (eq == std::string_view::npos) {
                line.name = std::string(t);
            } else {
                line.name = std::string(trim(t.substr(0, eq)));
                std::string_view v = trim(t.substr(eq + 1));
                if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
                    v = v.substr(1, v.size() - 2);
                line.value = std::string(v);
            }
        }
        doc.lines_.push_back(std::move(line));
    }
    return doc;
}

std::string IniDocument::serialize() const
{
    const char* eol = crlf_ ? "\r\n" : "\n";
    std::string out;
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        out += lines_[i].raw;
        if (i + 1 < lines_.size() || finalNewline_)
            out += eol;
    }
    return out;
}

std::ptrdiff_t IniDocument::findSection(std::string_view section) const
{
    std::string_view want = trim(section);
    for (std::size_t i = 0; i < lines_.size(); ++i)
        if (lines_[i].kind == Line::Kind::Section && sameText(lines_[i].name, want))
            return static_cast<std::ptrdiff_t>(i);
    return -1;
}

std::size_t IniDocument::sectionEnd(std::size_t header) const
{
    std::size_t i = header + 1;
    while (i < lines_.size() && lines_[i].kind != Line::Kind::Section)
        ++i;
    return i;
}

std::ptrdiff_t IniDocument::findKey(std::ptrdiff_t header, std::string_view key) const
{
    if (header < 0)
        return -1;
    std::string_view want = trim(key);
    std::size_t end = sectionEnd(static_cast<std::size_t>(header));
    for (std::size_t i = static_cast<std::size_t>(header) + 1; i < end; ++i)
        if (lines_[i].kind == Line::Kind::Entry && sameText(lines_[i].name, want))
            return static_cast<std::ptrdiff_t>(i);
    return -1;
}

std::string IniDocument::readString(std::string_view section, std::string_view key, const std::string& def) const
{
    std::ptrdiff_t i = findKey(findSection(section), key);
    return i < 0 ? def : lines_[static_cast<std::size_t>(i)].value;
}

bool IniDocument::sectionExists(std::string_view section) const
{
    return findSection(section) >= 0;
}

bool IniDocument::valueExists(std::string_view section, std::string_view key) const
{
    return findKey(findSection(section), key) >= 0;
}

std::vector<std::string> IniDocument::sections() const
{
    std::vector<std::string> out;
    for (const Line& l : lines_) {
        if (l.kind != Line::Kind::Section)
            continue;
        bool dup = false;
        for (const auto& s : out)
            dup = dup || sameText(s, l.name);
        if (!dup)
            out.push_back(l.name);
    }
    return out;
}

std::vector<std::string> IniDocument::keys(std::string_view section) const
{
    std::vector<std::string> out;
    for (const auto& [k, v] : values(section))
        out.push_back(k);
    return out;
}

std::vector<std::pair<std::string, std::string>> IniDocument::values(std::string_view section) const
{
    std::vector<std::pair<std::string, std::string>> out;
    std::ptrdiff_t h = findSection(section);
    if (h < 0)
        return out;
    std::size_t end = sectionEnd(static_cast<std::size_t>(h));
    for (std::size_t i = static_cast<std::size_t>(h) + 1; i < end; ++i) {
        const Line& l = lines_[i];
        if (l.kind != Line::Kind::Entry)
            continue;
        bool dup = false;
        for (const auto& [k, v] : out)
            dup = dup || sameText(k, l.name);
        if (!dup)
            out.emplace_back(l.name, l.value);
    }
    return out;
}

void IniDocument::writeString(std::string_view section, std::string_view key, std::string_view value)
{
    std::string_view sec = trim(section);
    std::string_view k = trim(key);
    if (sec.empty() || hasLineBreak(sec) || sec.find(']') != std::string_view::npos)
        throw std::invalid_argument(fmt::format("invalid section name \"{}\"", section));
    if (k.empty() || hasLineBreak(k) || k.find('=') != std::string_view::npos || k.front() == '[' ||
        k.front() == ';')
        throw std::invalid_argument(fmt::format("invalid key name \"{}\"", key));
    if (hasLineBreak(value))
        throw std::invalid_argument("a value cannot hold a line break");

    std::ptrdiff_t h = findSection(sec);
    if (h < 0) {
        Line header;
        header.kind = Line::Kind::Section;
        header.name = std::string(sec);
        header.raw = fmt::format("[{}]", sec);
        lines_.push_back(std::move(header));
        lines_.push_back(parse(fmt::format("{}={}", k, value)).lines_.front());
        return;
    }
    std::ptrdiff_t i = findKey(h, k);
    if (i >= 0) {
        Line& line = lines_[static_cast<std::size_t>(i)];
        line.raw = fmt::format("{}={}", line.name, value);
        std::string_view v = trim(value);
        if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
            v = v.substr(1, v.size() - 2);
        line.value = std::string(v);
        return;
    }
    // A new key goes after the section's last entry (comments and blank lines that end the
    // section stay where they are).
    std::size_t end = sectionEnd(static_cast<std::size_t>(h));
    std::size_t at = static_cast<std::size_t>(h) + 1;
    for (std::size_t j = at; j < end; ++j)
        if (lines_[j].kind == Line::Kind::Entry)
            at = j + 1;
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(at), parse(fmt::format("{}={}", k, value)).lines_.front());
}

bool IniDocument::deleteKey(std::string_view section, std::string_view key)
{
    std::ptrdiff_t i = findKey(findSection(section), key);
    if (i < 0)
        return false;
    lines_.erase(lines_.begin() + i);
    return true;
}

bool IniDocument::eraseSection(std::string_view section)
{
    bool any = false;
    for (std::ptrdiff_t h = findSection(section); h >= 0; h = findSection(section)) {
        std::size_t end = sectionEnd(static_cast<std::size_t>(h));
        lines_.erase(lines_.begin() + h, lines_.begin() + static_cast<std::ptrdiff_t>(end));
        any = true;
    }
    return any;
}

// ---------------------------------------------------------------------------------------------

IniFile::IniFile(std::string path) : path_(std::move(path)) {}

const IniDocument& IniFile::load() const
{
    struct stat st;
    std::string stamp;
    if (::stat(path_.c_str(), &st) == 0)
        stamp = fmt::format("{}:{}:{}:{}", st.st_ino, st.st_size, st.st_mtim.tv_sec, st.st_mtim.tv_nsec);
    if (!stamp.empty() && stamp == stamp_)
        return cache_;
    std::string text;
    if (stamp.empty() || !readFile(path_, text)) {
        cache_ = IniDocument::parse({});
        stamp_.clear();
        return cache_;
    }
    cache_ = IniDocument::parse(text);
    stamp_ = stableStamp(st) ? stamp : std::string();
    return cache_;
}

bool IniFile::store(const IniDocument& doc)
{
    stamp_.clear();
    return writeFileAtomic(path_, doc.serialize());
}

std::string IniFile::readString(std::string_view section, std::string_view key, const std::string& def) const
{
    return load().readString(section, key, def);
}

std::int32_t IniFile::readInteger(std::string_view section, std::string_view key, std::int32_t def) const
{
    std::string s = readString(section, key, {});
    std::string_view t = trim(s);
    if (t.empty())
        return def;
    bool negative = false;
    if (t.front() == '-' || t.front() == '+') {
        negative = t.front() == '-';
        t.remove_prefix(1);
    }
    int base = 10;
    if (!t.empty() && t.front() == '$') {
        base = 16;
        t.remove_prefix(1);
    } else if (t.size() > 2 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X')) {
        base = 16;
        t.remove_prefix(2);
    }
    if (t.empty())
        return def;
    std::int64_t n = 0;
    for (char c : t) {
        int d = (c >= '0' && c <= '9') ? c - '0'
                : (base == 16 && c >= 'a' && c <= 'f') ? c - 'a' + 10
                : (base == 16 && c >= 'A' && c <= 'F') ? c - 'A' + 10
                : -1;
        if (d < 0)
            return def;
        n = n * base + d;
        if (n > (base == 16 ? 0xFFFFFFFFLL : 0x80000000LL))
            return def;
    }
    if (base == 16)
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(n) * (negative ? -1u : 1u));
    if (!negative && n > 0x7FFFFFFF)
        return def;
    return static_cast<std::int32_t>(negative ? -n : n);
}

bool IniFile::readBool(std::string_view section, std::string_view key, bool def) const
{
    return readInteger(section, key, def ? 1 : 0) != 0;
}

bool IniFile::sectionExists(std::string_view section) const
{
    return load().sectionExists(section);
}

bool IniFile::valueExists(std::string_view section, std::string_view key) const
{
    return load().valueExists(section, key);
}

std::vector<std::string> IniFile::sections() const
{
    return load().sections();
}

std::vector<std::string> IniFile::keys(std::string_view section) const
{
    return load().keys(section);
}

std::vector<std::pair<std::string, std::string>> IniFile::values(std::string_view section) const
{
    return load().values(section);
}

bool IniFile::writeString(std::string_view section, std::string_view key, std::string_view value)
{
    IniDocument doc = load();   // a copy: the cache changes only once the file is written
    try {
        doc.writeString(section, key, value);
    } catch (const std::invalid_argument&) {
        return false;
    }
    return store(doc);
}

bool IniFile::writeInteger(std::string_view section, std::string_view key, std::int32_t value)
{
    return writeString(section, key, std::to_string(value));
}

bool IniFile::writeBool(std::string_view section, std::string_view key, bool value)
{
    return writeString(section, key, value ? "1" : "0");
}

bool IniFile::deleteKey(std::string_view section, std::string_view key)
{
    IniDocument doc = load();
    return doc.deleteKey(section, key) && store(doc);
}

bool IniFile::eraseSection(std::string_view section)
{
    IniDocument doc = load();
    return doc.eraseSection(section) && store(doc);
}

} // namespace plat
