#pragma once
// INI files as the original platform's profile functions read and write them:
// section and key names compare without regard to case, the first matching section and key win,
// names and values are trimmed of blanks (and a value of one pair of enclosing quotes), a missing
// key or file gives the caller's default, section names come in file order, and writing one value
// keeps every other line of the file (comments, blank lines, order, line ends) as it was.
// Both CR LF and LF files are read; a written file keeps the line ends it had (CR LF when new).
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace plat {

// The text of one INI file, parsed line by line.
class IniDocument {
public:
    static IniDocument parse(std::string_view text);
    std::string serialize() const;

    std::string readString(std::string_view section, std::string_view key, const std::string& def = {}) const;
    bool sectionExists(std::string_view section) const;
    bool valueExists(std::string_view section, std::string_view key) const;
    std::vector<std::string> sections() const;                     // file order, first spelling, no duplicates
    std::vector<std::string> keys(std::string_view section) const; // keys of the first matching section
    std::vector<std::pair<std::string, std::string>> values(std::string_view section) const;

    void writeString(std::string_view section, std::string_view key, std::string_view value);
    bool deleteKey(std::string_view section, std::string_view key);
    bool eraseSection(std::string_view section); // every section of that name
    bool crlf() const { return crlf_; }

private:
    struct Line {
        enum class Kind { Other, Section, Entry } kind = Kind::Other;
        std::string raw;   // the line as in the file, without its line end
        std::string name;  // trimmed section or key name
        std::string value; // trimmed value (Entry)
    };
    // A section header and the lines up to the next one; the first holds the lines before any
    // header and has no header of its own.
    // Keys are found by a scan while a section has few, through an index once it has many.
    struct Section {
        Line header;
        std::vector<Line> body;
        std::size_t entries = 0;
        std::unordered_map<std::string, std::size_t> keyIndex; // lower-case key -> its first entry
        std::ptrdiff_t find(std::string_view key) const;       // the key's first entry in body, -1
        bool firstOfItsName(std::size_t entry) const;
        void indexKeys();
    };
    const Section* findSection(std::string_view section) const; // the first of that name
    Section* findSection(std::string_view section);
    void indexSections();

    std::vector<Section> sections_ = std::vector<Section>(1);
    std::unordered_map<std::string, std::size_t> sectionIndex_; // lower-case name -> first section
    bool crlf_ = true;
    bool finalNewline_ = true;
};

// An INI file on disk (the class library's TIniFile). Every read sees the file's current content
// (it is read again when it changed on disk); every write replaces the file atomically. The path is used as given (see
// resolvePath). A file that is there but cannot be read (not the user's to read, a link, a pipe or a device, too large:
// see readFile) reads as empty, is named once through the store problem reporter (plat/Registry.h) and is never written
// over.
class IniFile {
public:
    explicit IniFile(std::string path);
    const std::string& fileName() const { return path_; }
    // Why the file could not be read at the last read (naming it); empty when it was read or is
    // missing.
    const std::string& problem() const;

    std::string readString(std::string_view section, std::string_view key, const std::string& def = {}) const;
    // Decimal or "0x"/"$" hexadecimal; `def` when missing or not a number.
    std::int32_t readInteger(std::string_view section, std::string_view key, std::int32_t def = 0) const;
    bool readBool(std::string_view section, std::string_view key, bool def = false) const; // "0" is false
    bool sectionExists(std::string_view section) const;
    bool valueExists(std::string_view section, std::string_view key) const;
    std::vector<std::string> sections() const;
    std::vector<std::string> keys(std::string_view section) const;
    std::vector<std::pair<std::string, std::string>> values(std::string_view section) const;

    // Writes return false when the file cannot be written (it then stays as it was).
    bool writeString(std::string_view section, std::string_view key, std::string_view value);
    bool writeInteger(std::string_view section, std::string_view key, std::int32_t value);
    bool writeBool(std::string_view section, std::string_view key, bool value);
    bool deleteKey(std::string_view section, std::string_view key);
    bool eraseSection(std::string_view section);

private:
    const IniDocument& load() const;
    bool store(const IniDocument& doc);
    std::string path_;
    mutable IniDocument cache_;   // the file's content as last read
    mutable std::string stamp_;   // identity of that content (inode, size, time); "" = none
    mutable std::string problem_; // why the file there could not be read
};

} // namespace plat
