/*
 * Keeps an INI file as a list of lines grouped by section, so that an edit changes the lines it
 * concerns and the others are written back with their text intact. IniDocument does this in
 * memory: parse() splits the text, lookups ignore case and take the first of several equal names,
 * and serialize() joins the raw lines again. IniFile ties a document to a path: reads go through
 * load(), which parses again when the file's stamp has changed, and writes edit a copy of the
 * loaded document and hand it to store(). Section 0 holds the lines before the first header and
 * has no name, so searches and listings by name leave it out.
 */
#include "plat/IniFile.h"

#include <plat/Paths.h>
#include <plat/Registry.h>
#include <plat/Text.h>

#include <fmt/format.h>

#include <stdexcept>
#include <utility>

#include <sys/stat.h>

namespace plat {

namespace {

// Blanks around names and values, as the profile functions skip them (a stray CR included).
constexpr std::string_view kBlanks = " \t\r\v\f\x1a";

// A section with this many keys or more finds them through an index.
constexpr std::size_t kIndexFrom = 16;

bool hasLineBreak(std::string_view s)
{
    return s.find_first_of("\r\n") != std::string_view::npos;
}

} // namespace

// Accepts any text without failing: a line that is neither blank, comment nor header becomes an
// entry. A fresh document must already hold section 0, since lines before the first header are
// added to sections_.back().
IniDocument IniDocument::parse(std::string_view text)
{
    IniDocument doc;
    std::size_t firstBreak = text.find('\n');
    // The first line break decides for the whole document, so a file with mixed endings is written
    // back with one kind. Text without a break counts as CRLF.
    doc.crlf_ = firstBreak == std::string_view::npos || (firstBreak > 0 && text[firstBreak - 1] == '\r');
    doc.finalNewline_ = text.empty() || text.back() == '\n';
    // Room for every section at once: a file of many sections is not moved as it grows.
    std::size_t headers = 1 + (text.substr(0, 1) == "[" ? 1 : 0);
    // This count only sizes the reservation; a header with blanks before its bracket is missed
    // here but still parsed below.
    for (std::size_t at = text.find("\n["); at != std::string_view::npos; at = text.find("\n[", at + 2))
        ++headers;
    doc.sections_.reserve(headers);
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view raw = text.substr(pos, end - pos);
        pos = end + 1;
        // The CR belongs to the line ending, which serialize() adds again; left in raw it would be
        // doubled.
        if (!raw.empty() && raw.back() == '\r')
            raw.remove_suffix(1);
        Line line;
        line.raw = std::string(raw);
        std::string_view t = trimmed(raw, kBlanks);
        if (t.empty() || t.front() == ';') {
            line.kind = Line::Kind::Other;
        } else if (t.front() == '[') {
            line.kind = Line::Kind::Section;
            std::string_view inner = t.substr(1);
            std::size_t close = inner.find(']');
            // A missing closing bracket is tolerated, and text after the bracket stays only in
            // raw: "[ Main ] x" and "[Main" are both named "Main".
            line.name = std::string(trimmed(close == std::string_view::npos ? inner : inner.substr(0, close), kBlanks));
            // try_emplace keeps the first of several sections with the same name; later ones stay
            // in the file but are not found. The size taken before push_back is the new section's
            // position.
            doc.sectionIndex_.try_emplace(lowerText(line.name), doc.sections_.size());
            doc.sections_.push_back(Section{std::move(line), {}, {}, {}});
            continue;
        } else {
            line.kind = Line::Kind::Entry;
            std::size_t eq = t.find('=');
            // A line without "=" is a key with an empty value.
            if (eq == std::string_view::npos) {
                line.name = std::string(t);
            } else {
                line.name = std::string(trimmed(t.substr(0, eq), kBlanks));
                std::string_view v = trimmed(t.substr(eq + 1), kBlanks);
                // One matching pair of quotes is taken off the value, while raw keeps it. The
                // length test leaves a lone quote character as it is.
                if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
                    v = v.substr(1, v.size() - 2);
                line.value = std::string(v);
            }
        }
        Section& current = doc.sections_.back();
        if (line.kind == Line::Kind::Entry)
            ++current.entries;
        current.body.push_back(std::move(line));
    }
    // Indexing waits until each section's body and entry count are complete.
    for (Section& section : doc.sections_)
        if (section.entries >= kIndexFrom)
            section.indexKeys();
    return doc;
}

std::string IniDocument::serialize() const
{
    const char* eol = crlf_ ? "\r\n" : "\n";
    std::string out;
    bool first = true;
    // The line ending goes before each line but the first, so whether the last line gets one is
    // left to finalNewline_. A document without lines gives empty text.
    auto put = [&](const Line& line) {
        if (!first)
            out += eol;
        out += line.raw;
        first = false;
    };
    for (std::size_t i = 0; i < sections_.size(); ++i) {
        if (i > 0)
            put(sections_[i].header);
        for (const Line& line : sections_[i].body)
            put(line);
    }
    if (!first && finalNewline_)
        out += eol;
    return out;
}

// Maps lower-case names to positions in body, the first of equal names winning. The caller must
// have updated entries first; below 16 the index stays empty and find() scans instead.
void IniDocument::Section::indexKeys()
{
    keyIndex.clear();
    if (entries < kIndexFrom)
        return;
    for (std::size_t i = 0; i < body.size(); ++i)
        if (body[i].kind == Line::Kind::Entry)
            keyIndex.try_emplace(lowerText(body[i].name), i);
}

// Returns a position in body, or -1. Index and scan both give the first entry of that name, so
// crossing the threshold does not change the answer.
std::ptrdiff_t IniDocument::Section::find(std::string_view key) const
{
    std::string_view want = trimmed(key, kBlanks);
    if (entries >= kIndexFrom) {
        auto it = keyIndex.find(lowerText(std::string(want)));
        return it == keyIndex.end() ? -1 : static_cast<std::ptrdiff_t>(it->second);
    }
    for (std::size_t i = 0; i < body.size(); ++i)
        if (body[i].kind == Line::Kind::Entry && sameText(body[i].name, want))
            return static_cast<std::ptrdiff_t>(i);
    return -1;
}

// False for a repeated key further down, which find() never returns; values() uses this to list
// just what a lookup can reach.
bool IniDocument::Section::firstOfItsName(std::size_t entry) const
{
    return find(body[entry].name) == static_cast<std::ptrdiff_t>(entry);
}

// Must run whenever sections change position, because the index holds positions in sections_.
void IniDocument::indexSections()
{
    sectionIndex_.clear();
    for (std::size_t i = 1; i < sections_.size(); ++i)
        sectionIndex_.try_emplace(lowerText(sections_[i].header.name), i);
}

// The pointer goes into sections_ and is good only until a section is added or erased.
const IniDocument::Section* IniDocument::findSection(std::string_view section) const
{
    auto it = sectionIndex_.find(lowerText(std::string(trimmed(section, kBlanks))));
    return it == sectionIndex_.end() ? nullptr : &sections_[it->second];
}

IniDocument::Section* IniDocument::findSection(std::string_view section)
{
    // as_const selects the const overload; without it this function would call itself endlessly.
    return const_cast<Section*>(std::as_const(*this).findSection(section));
}

// The default stands in for a missing section or key; a key that is present with an empty value
// returns the empty text.
std::string IniDocument::readString(std::string_view section, std::string_view key, const std::string& def) const
{
    const Section* s = findSection(section);
    std::ptrdiff_t i = s ? s->find(key) : -1;
    return i < 0 ? def : s->body[static_cast<std::size_t>(i)].value;
}

bool IniDocument::sectionExists(std::string_view section) const
{
    return findSection(section) != nullptr;
}

bool IniDocument::valueExists(std::string_view section, std::string_view key) const
{
    const Section* s = findSection(section);
    return s && s->find(key) >= 0;
}

std::vector<std::string> IniDocument::sections() const
{
    std::vector<std::string> out;
    // Headers "[A]", "[B]", "[a]" give "A" and "B": the third shares its index entry with the
    // first, whose position differs. at() finds each name because all headers are indexed.
    for (std::size_t i = 1; i < sections_.size(); ++i)
        if (sectionIndex_.at(lowerText(sections_[i].header.name)) == i)
            out.push_back(sections_[i].header.name);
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
    const Section* s = findSection(section);
    if (s == nullptr)
        return out;
    for (std::size_t i = 0; i < s->body.size(); ++i) {
        const Line& l = s->body[i];
        if (l.kind == Line::Kind::Entry && s->firstOfItsName(i))
            out.emplace_back(l.name, l.value);
    }
    return out;
}

// Changes the first entry of that name or adds one, creating the section if needed. Names are
// checked before anything is touched, so a throw leaves the document as it was.
void IniDocument::writeString(std::string_view section, std::string_view key, std::string_view value)
{
    std::string_view sec = trimmed(section, kBlanks);
    std::string_view k = trimmed(key, kBlanks);
    // A name holding "]" would be cut short when the file is read again. Likewise a key with "="
    // would split early, and one starting with "[" or ";" would turn into a header or a comment.
    if (sec.empty() || hasLineBreak(sec) || sec.find(']') != std::string_view::npos)
        throw std::invalid_argument(fmt::format("invalid section name \"{}\"", section));
    if (k.empty() || hasLineBreak(k) || k.find('=') != std::string_view::npos || k.front() == '[' || k.front() == ';')
        throw std::invalid_argument(fmt::format("invalid key name \"{}\"", key));
    if (hasLineBreak(value))
        throw std::invalid_argument("a value cannot hold a line break");

    // Parsing the new line gives the value a later read of the file would give: writing "a b" with
    // its quotes keeps them in raw, but value becomes a b without them.
    Line entry = parse(fmt::format("{}={}", k, value)).sections_.front().body.front();
    Section* s = findSection(sec);
    if (s == nullptr) {
        Section added;
        added.header.kind = Line::Kind::Section;
        added.header.name = std::string(sec);
        added.header.raw = fmt::format("[{}]", sec);
        added.body.push_back(std::move(entry));
        added.entries = 1;
        // The index entry must be made before push_back, while the size still equals the new
        // section's position.
        sectionIndex_.emplace(lowerText(added.header.name), sections_.size());
        sections_.push_back(std::move(added));
        return;
    }
    std::ptrdiff_t i = s->find(k);
    if (i >= 0) {
        Line& line = s->body[static_cast<std::size_t>(i)];
        // The name keeps the spelling found in the file, but spacing around "=" is lost: "Port =
        // 1" set through "port" to 2 becomes "Port=2".
        line.raw = fmt::format("{}={}", line.name, value);
        line.value = std::move(entry.value);
        return;
    }
    // A new key goes after the section's last entry (comments and blank lines that end the
    // section stay where they are), so no entry moves.
    std::size_t at = 0;
    // With no entry in the section, at stays 0 and the key goes directly below the header.
    for (std::size_t j = 0; j < s->body.size(); ++j)
        if (s->body[j].kind == Line::Kind::Entry)
            at = j + 1;
    // Taken before the entry is moved from.
    const std::string name = lowerText(entry.name);
    s->body.insert(s->body.begin() + static_cast<std::ptrdiff_t>(at), std::move(entry));
    // The sixteenth entry builds the whole index. From the seventeenth on, adding one name is
    // enough, since the insertion comes after all other entries and their positions hold.
    if (++s->entries == kIndexFrom)
        s->indexKeys();
    else if (s->entries > kIndexFrom)
        s->keyIndex.emplace(name, at);
}

// Removes the first entry of that name; if the key is repeated further down, that one is found
// from then on.
bool IniDocument::deleteKey(std::string_view section, std::string_view key)
{
    Section* s = findSection(section);
    std::ptrdiff_t i = s ? s->find(key) : -1;
    if (i < 0)
        return false;
    s->body.erase(s->body.begin() + i);
    --s->entries;
    // Entries after the erased line have moved up by one, so stored positions must be rebuilt; at
    // 15 entries this just empties the index.
    s->indexKeys();
    return true;
}

// Takes out all sections of that name, unlike lookups, which see only the first.
bool IniDocument::eraseSection(std::string_view section)
{
    if (findSection(section) == nullptr)
        return false;
    const std::string want = lowerText(std::string(trimmed(section, kBlanks)));
    std::vector<Section> kept;
    kept.reserve(sections_.size());
    // Section 0 is kept by position, because its empty name would match a request to erase a
    // section written "[]".
    for (std::size_t i = 0; i < sections_.size(); ++i)
        if (i == 0 || lowerText(sections_[i].header.name) != want)
            kept.push_back(std::move(sections_[i]));
    sections_ = std::move(kept);
    indexSections();
    return true;
}

// ---------------------------------------------------------------------------------------------

IniFile::IniFile(std::string path) : path_(std::move(path)) {}

// Returns the cached document, reading the file again if its stamp differs. The reference shows
// new content after a later load() that reads again, so callers that edit take a copy. A missing
// file gives an empty document and no problem, which lets store() create it; an unreadable one
// gives an empty document with problem_ set.
const IniDocument& IniFile::load() const
{
    struct stat st;
    std::string stamp;
    // The stamp is taken before reading, so a change made in between shows up as a different stamp
    // next time. The inode is part of it because a replaced file can have the same size.
    if (::lstat(path_.c_str(), &st) == 0)
        stamp = fmt::format("{}:{}:{}:{}", st.st_ino, st.st_size, st.st_mtim.tv_sec, st.st_mtim.tv_nsec);
    if (!stamp.empty() && stamp == stamp_)
        return cache_;
    std::string text;
    problem_.clear();
    if (stamp.empty() || !readFile(path_, text, &problem_)) {
        cache_ = IniDocument::parse({});
        stamp_.clear();
        if (!problem_.empty())
            reportRegistryProblem(problem_);
        return cache_;
    }
    cache_ = IniDocument::parse(text);
    // An empty stamp_ never matches, so unless stableStamp() accepts the file, the next load()
    // reads it again.
    stamp_ = stableStamp(st) ? stamp : std::string();
    return cache_;
}

// Loads first, so the answer concerns the file as it is now and is empty once it can be read.
const std::string& IniFile::problem() const
{
    load();
    return problem_;
}

// Expects the caller to have just called load(), which sets problem_. Clearing the stamp makes the
// next read go to the file, whether or not the write succeeds.
bool IniFile::store(const IniDocument& doc)
{
    stamp_.clear();
    // What could not be read is not replaced by what was made without it.
    if (!problem_.empty())
        return false;
    return writeFileAtomic(path_, doc.serialize());
}

std::string IniFile::readString(std::string_view section, std::string_view key, const std::string& def) const
{
    return load().readString(section, key, def);
}

// Reads an optional sign, then decimal digits or hexadecimal ones after "$" or "0x". An empty
// value, a stray character or a number out of range gives the default.
std::int32_t IniFile::readInteger(std::string_view section, std::string_view key, std::int32_t def) const
{
    std::string s = readString(section, key, {});
    std::string_view t = trimmed(s, kBlanks);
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
        // The length test sends a bare "0x" down the decimal path, where the x is refused.
        t.remove_prefix(1);
    } else if (t.size() > 2 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X')) {
        base = 16;
        t.remove_prefix(2);
    }
    if (t.empty())
        return def;
    std::int64_t n = 0;
    for (char c : t) {
        int d = (c >= '0' && c <= '9')                 ? c - '0'
                : (base == 16 && c >= 'a' && c <= 'f') ? c - 'a' + 10
                : (base == 16 && c >= 'A' && c <= 'F') ? c - 'A' + 10
                                                       : -1;
        if (d < 0)
            return def;
        n = n * base + d;
        // Checking after each digit keeps n far inside 64 bits. The decimal bound lets 2147483648
        // through for the sake of -2147483648; without a minus sign it is refused below.
        if (n > (base == 16 ? 0xFFFFFFFFLL : 0x80000000LL))
            return def;
    }
    // Hexadecimal covers all 32 bits and wraps into the signed range: "$FFFFFFFF" gives -1, and
    // "-$10" gives -16.
    if (base == 16)
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(n) * (negative ? -1u : 1u));
    if (!negative && n > 0x7FFFFFFF)
        return def;
    return static_cast<std::int32_t>(negative ? -n : n);
}

// Only numbers count: "2" is true, while a word such as "yes" gives the default.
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

// False means either a name or value the document refuses, with the file untouched, or a store()
// that failed.
bool IniFile::writeString(std::string_view section, std::string_view key, std::string_view value)
{
    IniDocument doc = load(); // a copy: the cache changes only once the file is written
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
    // When the key is not there, the && skips the write, so false covers both nothing to delete
    // and a failed write.
    return doc.deleteKey(section, key) && store(doc);
}

bool IniFile::eraseSection(std::string_view section)
{
    IniDocument doc = load();
    // As in deleteKey(), the file is rewritten only if something was removed.
    return doc.eraseSection(section) && store(doc);
}

} // namespace plat
