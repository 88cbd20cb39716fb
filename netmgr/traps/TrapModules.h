#pragma once
// Trap definition modules (.trf files in ..\conf\traps): the in-memory model, the reader and the
// writer. No widgets: the reader's messages go to a reporter the caller installs.
//
// A file holds modules, each ended by a line holding ENDOF_MODULE:
//
//     TRAP_MODULE PortTraps {
//     OBJECT_ID { 1.3.6.1.4.1.32473 }
//         INSTANCE 5 {
//             OBJECT { ifIndex , INTEGER, <PortNo> }
//             DESCRIPTION {
//                  A port changed its state .
//             }
//         }
//     }
//     ENDOF_MODULE
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace netmgr::traps {

// Most sub-identifiers of a module's enterprise identifier.
inline constexpr int kMaxTrapOidLength = 128;
// The folder of the definition files and of trap.ini, relative to the program's folder.
inline constexpr const char* kTrapFolder = "..\\conf\\traps";

struct OptionData {
    std::string Name;
    std::int32_t Value = 0;
    bool operator==(const OptionData&) const = default;
};

// One object of an instance; with Value filled, one variable of a received trap.
struct CTrapCell {
    std::string Oid;
    std::string Type;
    std::string Alias;
    std::string Value;
    bool HasSyntax = false;
    std::vector<OptionData> Options;
};

// One instance: a specific trap number and the objects of its variables.
struct CTrapItem {
    std::int32_t Number = 0;
    std::vector<std::unique_ptr<CTrapCell>> Cells;
    std::string Description;
};

struct CTrapModule {
    std::vector<std::uint32_t> EnterpriseOid; // at most kMaxTrapOidLength
    std::vector<std::unique_ptr<CTrapItem>> Items;
    std::string Name;
    std::string FileName; // without folder

    int OidLength() const { return static_cast<int>(EnterpriseOid.size()); }
    // The first instance of that number, or null.
    CTrapItem* FindItem(std::int32_t number) const;
};

using TrapModuleList = std::vector<std::unique_ptr<CTrapModule>>;
// Shows one reader or writer message (a message box in the program).
using TrapFileReporter = std::function<void(const std::string& message)>;

// The reader of trap definition files.
class CTrapInfoParser {
public:
    explicit CTrapInfoParser(TrapFileReporter report = {});

    // Reads every file of the folder whose lower-cased name contains ".trf" (in name order) into
    // `modules`, after the modules already there. `name` is kept for the callers' sake and not
    // used. Returns 0.
    int ParseFiles(const std::string& name, TrapModuleList& modules, const std::string& folder = {});
    // Reads the modules of one file's content; each gets `fileName`.
    void ParseText(const std::string& content, const std::string& fileName, TrapModuleList& modules);

    // Result of ParseModule.
    enum Result { Ok = 0, Duplicate = 7, NoModule = 10, Failed = -1 };
    // Parses one module text; appends the module to `modules` on success.
    Result ParseModule(const std::string& text, TrapModuleList& modules,
                       std::unique_ptr<CTrapModule>* parsed = nullptr);

private:
    enum Kind {
        Separator = 1,
        Identifier = 2,
        Keyword = 4,
        Open = 6,
        Close = 7,
        Number = 8,
        Dot = 10,
        Less = 11,
        Greater = 12
    };
    void NextToken();
    bool Fail(const char* message);
    // The next token is "{" (else the message and false) / is "}".
    bool ExpectOpen(const char* message);
    bool NextIsClose();
    bool ParseObjectId(CTrapModule& module);
    bool ParseInstance(CTrapModule& module);
    bool ParseObject(CTrapItem& item);
    bool ParseSyntax(CTrapCell& cell);
    bool ParseDescription(CTrapItem& item);
    bool AtEnd() const { return kind_ == Separator && keyword_ == 10; }

    TrapFileReporter report_;
    const std::string* text_ = nullptr;
    std::size_t pos_ = 0;
    std::string token_;
    int kind_ = 0;
    int keyword_ = 0;
};

// Splits file content into module texts: comment lines dropped, each line without its "\n" and
// then its "\r", lines joined; a line holding ENDOF_MODULE ends a text.
std::vector<std::string> SplitModuleTexts(const std::string& content);

// The text a file holds for these modules, in the writer's layout (CR LF line ends).
std::string FormatTrapModules(const std::vector<const CTrapModule*>& modules);
// True when the two modules hold the same definitions (what a file keeps of them).
bool SameDefinitions(const CTrapModule& a, const CTrapModule& b);

// Writes the module's file: every module of `loaded` from that file, in load order, replacing the
// file in one step. Refuses (false, file untouched) when the text would not read back as the same
// modules or when the file cannot be written; `report` shows "Warning: Couldn't to openf file!"
// for the latter.
bool WriteTrapModuleFile(const CTrapModule& module, const TrapModuleList& loaded, const TrapFileReporter& report,
                         const std::string& folder = {});

// The first module, in load order, whose identifier begins the trap identifier.
CTrapModule* FindTrapModule(const TrapModuleList& modules, const std::vector<std::uint32_t>& trapOid);

// The folder of the definition files (kTrapFolder resolved) unless `folder` is given.
std::string TrapFolderPath(const std::string& folder = {});

} // namespace netmgr::traps
