#pragma once
// The registry: key paths and named values kept in human-readable text files.
//
// A store file looks like this (keys by full path with their hive, values one per line):
//
//   [HKEY_LOCAL_MACHINE\SOFTWARE\Corvane\Orvanto5.1\DatabasePath]
//   @="the unnamed default value"
//   "Path"="/opt/orvanto/db/"
//   "First Time Running"=dword:00000001
//   "Blob"=hex:01,02,ff
//   "Gone"=-
//
// Strings escape \\, \", \n, \r, \t and other control bytes as \xHH. "Name"=- marks a value
// removed in the per-user store that hides the machine store's value; [-Path] hides a key.
// Key paths and value names compare without regard to case, as they did on the original platform.
//
// Two stores make up what programs see: the machine store (ROOT/etc/registry.reg, written by the
// installation, never by the programs) and the per-user store (userDir()/registry.reg), which
// overlays it and receives every value the programs write. Writers take an exclusive lock on
// "<file>.lock", re-read the file, and replace it atomically, so several processes may share a
// store and a writer killed midway leaves the previous content.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

namespace plat {

enum class Hive { LocalMachine, CurrentUser };

const char* hiveName(Hive hive); // "HKEY_LOCAL_MACHINE" / "HKEY_CURRENT_USER"

// A failure the caller may report (the class library's registry exception).
class RegistryError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct RegValue {
    enum class Type { String, Integer, Binary };
    Type type = Type::String;
    std::string text;         // String, and Binary bytes
    std::uint32_t number = 0; // Integer (a 32-bit DWORD)

    static RegValue string(std::string s) { return {Type::String, std::move(s), 0}; }
    static RegValue integer(std::int32_t n) { return {Type::Integer, {}, static_cast<std::uint32_t>(n)}; }
    static RegValue binary(std::string bytes) { return {Type::Binary, std::move(bytes), 0}; }
    bool operator==(const RegValue&) const = default;
};

// Normalises a key path: hive prefix removed, "/" and repeated "\" folded to one "\", no leading or
// trailing "\". "\SOFTWARE\Corvane\" -> "SOFTWARE\Corvane".
std::string normalizeKeyPath(std::string_view path);

// The parsed content of one store file. Keys keep their first spelling; look-ups ignore case.
class RegistryData {
public:
    struct Key {
        std::string path;     // "HKEY_LOCAL_MACHINE\SOFTWARE\..."
        bool deleted = false; // [-path]: hides the key below in the overlay
        // value name ("" = the default value) -> value; nullopt = removed ("Name"=-)
        std::vector<std::pair<std::string, std::optional<RegValue>>> values;
    };

    // Parses store text; throws RegistryError with the line number on malformed content.
    static RegistryData parse(std::string_view text);
    std::string serialize() const;

    Key* findKey(std::string_view fullPath);
    const Key* findKey(std::string_view fullPath) const;
    Key& ensureKey(std::string_view fullPath);
    // Removes the key and everything below it.
    void removeTree(std::string_view fullPath);
    const std::vector<Key>& keys() const { return keys_; }

    // Value slot of a key: nullptr when the name is absent; points at nullopt for a tombstone.
    static const std::optional<RegValue>* findValue(const Key& key, std::string_view name);
    static void setValue(Key& key, std::string_view name, std::optional<RegValue> value);

private:
    void reindex();
    std::vector<Key> keys_;
    // The position of each key in keys_, by its path in lower case.
    std::unordered_map<std::string, std::size_t> index_;
};

// One store file with locking and atomic replacement. The process parses each store file once
// and again only when its content changed. A store that cannot be parsed is reported once through
// the registry reporter ("<file>: line N: ...") and every use of it throws RegistryError.
class RegistryFile {
public:
    // `createMode`: permissions of the file when it is first written (the per-user store is
    // private to its user: it holds settings such as SNMP users).
    explicit RegistryFile(std::string path, unsigned createMode = 0644);
    // A store that may not be used (its folder belongs to another user ...): every read and write
    // reports `reason` once and throws it as RegistryError.
    static RegistryFile refused(std::string reason);
    const std::string& path() const { return path_; }
    // The current content (a missing file reads as empty). Throws RegistryError when unreadable.
    std::shared_ptr<const RegistryData> data() const;
    // Applies `change` to the freshest content under the file lock and replaces the file.
    // Throws RegistryError when the file cannot be written (the old file then stays as it was).
    void modify(const std::function<void(RegistryData&)>& change);
    bool exists() const;

private:
    std::string path_;
    unsigned createMode_;
    std::string refusal_;
};

// Where a store that cannot be used is reported, once per process and problem. The default writes
// "<program>: <problem>" to standard error; programs with windows show it in a message box; an
// empty reporter keeps quiet (tools that print the RegistryError themselves).
using RegistryReporter = std::function<void(const std::string& problem)>;
RegistryReporter setRegistryReporter(RegistryReporter report); // returns the previous one
// Reports a problem with a store through the reporter, once per process and problem.
void reportRegistryProblem(const std::string& problem);

// Why the per-user store cannot be used (its folder is open to others, the file is damaged or
// unreadable ...), as reported; empty when it can. Reading then goes on with the machine store.
std::string userStoreProblem();

// Paths of the machine and per-user store files.
std::string machineStorePath(); // rootDir()/etc/registry.reg
std::string userStorePath();    // userDir()/registry.reg

// The registry accessor programs use (the class library's TRegistry).
// Reading looks in the per-user store first, then in the machine store; writing goes to the
// per-user store. Read functions throw RegistryError like the class library does: readString on a
// value of another type, readInteger on a missing or non-integer value.
class Registry {
public:
    explicit Registry(Hive root = Hive::LocalMachine);
    // For the installation and tools: one store file, read and written directly.
    Registry(Hive root, std::string singleStoreFile);
    ~Registry();
    Registry(Registry&&) noexcept;
    Registry& operator=(Registry&&) noexcept;

    void setRootKey(Hive root);
    Hive rootKey() const { return root_; }

    // OpenKey: a path starting with "\" is absolute, otherwise relative to the open key. With
    // canCreate a missing key is created (in the per-user store: machine keys are never created).
    bool openKey(std::string_view path, bool canCreate);
    bool openKeyReadOnly(std::string_view path);
    void closeKey();
    const std::string& currentPath() const { return current_; } // normalised, "" = root
    bool keyExists(std::string_view path) const;

    bool valueExists(std::string_view name) const;
    std::optional<RegValue> readValue(std::string_view name) const;
    std::string readString(std::string_view name) const; // "" when missing
    std::int32_t readInteger(std::string_view name) const;
    bool readBool(std::string_view name) const; // readInteger != 0
    std::string readBinary(std::string_view name) const;

    void writeString(std::string_view name, const std::string& value);
    void writeInteger(std::string_view name, std::int32_t value);
    void writeBool(std::string_view name, bool value);
    void writeBinary(std::string_view name, const std::string& bytes);
    bool deleteValue(std::string_view name);
    bool deleteKey(std::string_view path);

    // Value names and sub-key names of the open key, in stored order, without duplicates.
    std::vector<std::string> valueNames() const;
    std::vector<std::string> keyNames() const;

private:
    std::string fullPath(std::string_view path) const;
    std::vector<std::shared_ptr<const RegistryData>> layers() const; // user first
    RegistryFile& writable() const;
    void requireWritable() const;

    Hive root_;
    std::string current_;
    bool open_ = false;
    bool readOnly_ = false;
    std::unique_ptr<RegistryFile> user_;    // the writable store (or the single store)
    std::unique_ptr<RegistryFile> machine_; // null with a single store
};

// One-call helpers: read a string value, "" / `def` when the key or value is missing or not text.
std::string regReadString(Hive hive, std::string_view key, std::string_view name, const std::string& def = {});
void regWriteString(Hive hive, std::string_view key, std::string_view name, const std::string& value);

} // namespace plat
