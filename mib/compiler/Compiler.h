#pragma once
// The MIB compiler engine's front end: compile driver, diagnostics, name table and lexers,
// parser, symbol table and the built-in modules. One Compiler object holds the state of one
// compile at a time; every record it makes is owned by it and released when the compile is
// released (FinishCompile) or the object goes.
#include "CompilerUi.h"
#include "SmiModel.h"

#include <plat/Memory.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <sys/types.h>

namespace mibc {

// Type-parser contexts (ParseType's `context`).
constexpr int ctxTypeAssignment = 0, ctxComplianceSyntax = 1, ctxWriteSyntax = 2, ctxObjectType = 3, ctxIndexItem = 4,
              ctxSequenceElement = 5;

// The abort signal of a compile error.
struct CompileAbort {
    int code = 1;
};

// One module of the main input file, as the database writer stores it.
struct StoredModule {
    std::string moduleName;
    std::string rootName; // first MODULE-IDENTITY or OBJECT IDENTIFIER assignment's descriptor
    bool hasRootName = false;
    std::string rootOid; // filled by the database writer
};

// An input file read whole into memory: its own text (standard input) or a source file's text
// shared with the compiler's cache of sources.
struct InputFile {
    std::string data;
    std::shared_ptr<const std::string> shared;
    size_t pos = 0;
    bool open = false;
    const std::string& text() const { return shared ? *shared : data; }
    int get()
    {
        const std::string& t = text();
        return pos < t.size() ? static_cast<unsigned char>(t[pos++]) : -1;
    }
    void unget(int c)
    {
        if (c >= 0 && pos > 0)
            --pos;
    }
};

// One input file of a compile and the name of the module that made it part of the compile.
struct InputSlot {
    std::string path;
    std::string moduleName;
};

// Answers the source file of an imported module; an empty answer cancels the compile.
using ModuleLocator = std::function<std::string(const std::string& moduleName)>;

class Compiler {
public:
    explicit Compiler(CompilerUi& ui);
    ~Compiler();
    Compiler(const Compiler&) = delete;
    Compiler& operator=(const Compiler&) = delete;

    // ---- Driver ----
    void ResetRun(); // error flag, counts, store mode, line, output list
    void CompilerInit();
    int CompileInputFiles(int lastIndex, const std::vector<std::string>& paths);
    void OpenInputFile(const std::string& path);
    void CloseInput();
    void AppendProcessedFile(const std::string& path);
    // Reads the name of the first module of a file ahead of the compile ("" when none).
    std::string ReadMainModuleName(const std::string& path);
    // Resolves the imports of a file into input slots, imported files first (post-order).
    // Returns false when the locator cancelled.
    bool ResolveImports(const std::string& path, const ModuleLocator& locate);
    // One compile run of a main file: reset, init, reading the main module's name ahead,
    // import resolution, banner, parse of every input file. `mayReplace`, when given, is asked
    // with the main module's name before anything is resolved; false ends the run with nothing
    // compiled. Returns true when every module parsed; the model stays until FinishCompile.
    bool Compile(const std::string& mainFile, const ModuleLocator& locate,
                 const std::function<bool(const std::string&)>& mayReplace = {});
    // Releases the compile: processed files, slots, the tree and every record.
    void FinishCompile();
    void Banner();
    // A source file's text, read once for every compile of this compiler while the file stays as
    // it is (same device, inode, size and change times); nullptr when it cannot be read. The
    // parser's tokens of such a file are kept with it once a compile has read it to its end, and
    // later compiles replay them instead of lexing the file again.
    std::shared_ptr<const std::string> ReadSource(const std::string& path);

    // ---- Diagnostics ----
    [[noreturn]] void SmiError(std::string_view a, std::string_view b, std::string_view c);
    [[noreturn]] void SmiErrorHere(std::initializer_list<std::string_view> pieces);
    [[noreturn]] void SmiErrorAt(int line, std::initializer_list<std::string_view> pieces);
    void SmiWarning(std::initializer_list<std::string_view> pieces);
    void SmiWarningAt(int line, std::initializer_list<std::string_view> pieces);
    [[noreturn]] void SmiFatalList(std::initializer_list<std::string_view> pieces);
    [[noreturn]] void SmiExpected(std::string_view what, const SmiToken& token);
    // output_compile_status: one entry, refused with a message box above 300 characters.
    void OutputCompileStatus(const std::string& text, int kind);

    // ---- Names and tokens ----
    SmiName* LookupName(std::string_view text) const;
    SmiName* InternName(std::string_view text);
    void ResetNameTable();
    void LoadKeywords();
    void InternWellKnownNames();
    SmiToken GetToken();
    SmiToken GetImportToken(InputFile& file);
    void UngetToken(const SmiToken& token);
    SmiToken PeekToken();
    size_t LookaheadMark() const { return lookahead_.size(); }
    SmiToken GetRecordedToken();
    void RewindLookahead(size_t mark);
    static std::string TokenText(const SmiToken& token);
    bool AcceptAsName(SmiToken& token, int mask) const;

    // ---- Model ----
    SmiNode* NewNode(SmiName* name);
    SmiNode* FindChild(uint32_t arc, SmiNode* parent) const;
    void InsertChild(SmiNode* parent, SmiNode* child);
    void FreeNode(SmiNode* node);
    void FreeNodeTree(SmiNode* node);
    SmiModule* NewModule(SmiName* name);
    void AppendModule(SmiModule* module);
    void AddTypeToModule(SmiType* type);
    SmiType* NewType(SmiName* name, int code);
    SmiType* CopyType(SmiType* type);
    SmiSymbol* NewSequenceType(SmiName* name, int kind, int line);
    SmiIndex* NewIndex(int line);
    SmiTrap* NewTrap(SmiName* name, int line);
    SmiGroup* NewObjectGroup(SmiName* name, int line);
    SmiGroup* NewNotificationGroup(SmiName* name, int line);
    SmiNode* root() { return &root_; }
    template <class T>
    T* make()
    {
        static_assert(sizeof(PoolItem<T>) <= RecordArena::kBlockSize);
        pool_.push_back(nullptr);
        try {
            pool_.back() = new (records_.allocate(sizeof(PoolItem<T>), alignof(PoolItem<T>))) PoolItem<T>();
        } catch (...) {
            pool_.pop_back();
            throw;
        }
        return &static_cast<PoolItem<T>*>(pool_.back())->value;
    }

    // ---- Symbols and modules ----
    SmiSymbol* NewSymbol(SmiName* name, int kind);
    void DefineSymbol(SmiSymbol* symbol);
    SmiSymbol* FindSymbol(SmiName* name, SmiModule* module) const;
    // The symbol `name` in the current module, or else through its import (marked used); an
    // import of the name from two modules is an error.
    SmiSymbol* FindVisibleSymbol(SmiName* name);
    SmiNode* LookupValue(SmiName* name);
    SmiSymbol* LookupType(SmiName* name);
    void ResolveForward(SmiSymbol* symbol, SmiNode* node);
    SmiSymbol* DefineDerivedType(const char* name, const char* baseName, SmiModule* module);
    SmiModule* FindModule(SmiName* name) const;
    SmiModule* FindModuleByNode(SmiNode* node, SmiModule* except = nullptr) const;
    static SmiModule* FindModuleAlias(const std::vector<SmiAlias>& aliases, SmiName* name);
    static SmiExport* FindExport(SmiModule* module, SmiName* name);
    static SmiImport* FindImport(SmiName* name, SmiModule* module, SmiModule* from);
    // The symbol `name` of the module `moduleName` names, for a reference written as
    // Module.name: the module must be known and unambiguous, export the name, have it imported,
    // and define it as a symbol of `kind`; `what` ("value" or "type") words the errors.
    SmiSymbol* ResolveExternalSymbol(SmiName* moduleName, SmiName* name, std::string_view what, int kind);
    SmiNode* ResolveExternalValue(SmiName* moduleName, SmiName* name);
    SmiType* ResolveExternalType(SmiName* moduleName, SmiName* name);
    void BuildBuiltinModules();
    SmiType* DefineBaseType(const char* name, int code);
    SmiNode* DefineStandardNode(SmiNode* parent, const char* name, uint32_t arc);

    // ---- Tree merging ----
    void RegisterName(SmiNode* node, SmiName* name, bool registered);
    void MergeNodes(SmiNode* dst, SmiNode* src);
    void MergeNodeAttributes(SmiNode* src, SmiNode* dst);
    void RedirectNodeRefs(SmiNode* oldNode, SmiNode* newNode);
    static bool TypesEqual(const SmiType* a, const SmiType* b);
    static bool IndexEqual(const SmiIndex* a, const SmiIndex* b, bool strict);
    void ReportUndefinedType(SmiType* type);
    // The module the hint "did you mean to IMPORT it from" names for a type whose definition
    // `found` the current module does not see: the first definition of the name, from `found` on
    // to older ones, in a module written in the current module's SMI version (an SMIv1 module
    // imports its types from RFC1155-SMI, an SMIv2 module from SNMPv2-SMI); `found`'s own where
    // there is none.
    SmiModule* ImportHintModule(SmiSymbol* found) const;

    // ---- Parser ----
    bool ParseFile();
    void ParseModule();

    // ---- State of a compile (read by the checks and the database writer) ----
    CompilerUi& ui;
    std::vector<SmiModule*> modules;
    SmiModule* currentModule = nullptr;
    SmiModule* isoModule = nullptr;
    SmiModule* rfc1155Module = nullptr;
    SmiModule* rfc1212Module = nullptr;
    SmiModule* snmpv2SmiModule = nullptr;
    SmiModule* snmpv2TcModule = nullptr;
    SmiModule* snmpv2ConfModule = nullptr;
    SmiModule* snmpv2TmModule = nullptr;
    std::vector<SmiTrap*> traps; // every trap and notification, in creation order
    std::vector<SmiType*> types; // every type, in creation order
    std::vector<SmiType*> pendingSequences;
    std::vector<SmiIndex*> pendingIndexes;
    int nodeCount = 0;
    int importCount = 0;

    bool errorFlag = false;
    bool storeMode = false;
    int storedCount = 0;
    int mainIndex = 0;
    std::vector<StoredModule> stored;
    std::vector<InputSlot> inputSlots;
    StringArray loadPaths;
    StringArray forceIncludes;
    std::string currentPath;
    int line = 1;
    std::string processedFiles;
    uint32_t unnamedCounter = 0; // numbers unnamed nodes across every compile of the program

    // Runs the per-module checks at the end of every module (set by the checks' owner).
    std::function<void(Compiler&)> moduleChecks;

    // Well-known names, interned at every reset.
    struct WellKnown {
        SmiName *empty, *rfc1212Dash, *rfc1212, *rfc1213Mib, *rfc1158Mib, *objectType, *trapType, *displayString,
            *octetString, *bitString, *objectIdentifier, *integer, *moduleCompliance, *moduleIdentity,
            *notificationType, *objectGroup, *objectIdentity, *textualConvention, *notificationGroup, *ccitt, *iso,
            *jointIsoCcitt, *recommendation, *question, *administration, *networkOperator, *standard,
            *registrationAuthority, *memberBody, *identifiedOrganization, *org, *dod, *internet, *directory, *mgmt,
            *experimental, *privateName, *enterprises, *readOnly, *readWrite, *accessibleForNotify, *notAccessible,
            *mandatory, *optional, *deprecated, *obsolete, *current;
    } wk{};

private:
    // A compile session's cached sources, kept tokens and records grow to tens of megabytes (the
    // 262 files of the test corpus: 25 MB). The heap is made ready for them once, when the compiler
    // is made, so that they take a page fault per huge page rather than per page.
    static constexpr size_t kHeapRoom = size_t(32) << 20;
    plat::HeapReservation heapRoom_{kHeapRoom};

    struct PoolItemBase {
        virtual ~PoolItemBase() = default;
    };
    template <class T>
    struct PoolItem : PoolItemBase {
        T value{};
    };
    // The storage of the records: blocks taken one after another and kept from one compile to the
    // next, so that a compile's records cost no allocation of their own.
    class RecordArena {
    public:
        static constexpr size_t kBlockSize = size_t(256) << 10;
        void* allocate(size_t size, size_t align);
        // Every block is free again (and, under AddressSanitizer, out of bounds until handed out).
        void reset();

    private:
        std::vector<std::unique_ptr<std::byte[]>> blocks_;
        size_t block_ = 0;
        size_t used_ = 0;
    };
    // Ends every record of the compile.
    void ReleaseRecords();

    // Lexer
    SmiToken Lex(InputFile& in, bool importMode);
    SmiToken MakeToken(int kind, std::string text, SmiName* name) const;
    [[noreturn]] void LexError(bool closeInput, std::string_view a, std::string_view b);
    std::string ReadRestOfLine(size_t limit, bool& tooLong);

    // Diagnostics
    std::string Position(int atLine) const;
    [[noreturn]] void Abort(const std::string& text, int sourceLine);

    // Module structure (ParseModule.cpp)
    void ParseModuleIdentifier(SmiName*& name, SmiNode*& node, int& nameLine);
    void CheckModuleOid(SmiName* name, SmiNode* node, bool assigned, int atLine);
    void ParseExports();
    void ParseImports();
    void ParseAssignment();
    void ParseForceInclude(const SmiToken& keyword);
    void ParseDefaultDirective(const SmiToken& keyword, SmiNode* node, SmiName* objectName);
    void ParseNodeType(const SmiToken& keyword, SmiNode* node, SmiName* objectName, int field);
    [[noreturn]] void ReportDuplicateDefault(int atLine, const std::string& option, SmiName* objectName, bool differs);
    void ParseDefaultDirectives(SmiNode* node, SmiName* objectName, SmiToken& token);
    void ExpectModuleReference(const SmiToken& t);
    void ExpectValueReference(const SmiToken& t);
    void ExpectTypeReference(const SmiToken& t);
    void ExpectIdentifier(const SmiToken& t);
    void ExpectDescriptor(const SmiToken& t);
    SmiSymbol* CheckNewDescriptor(const SmiToken& name, const SmiToken& macro);
    void SetFirstAssignmentName(SmiName* name);

    // Macros (ParseMacros.cpp)
    void CheckMacroImport(uint32_t flag, SmiName* macro, std::initializer_list<std::string_view> warning);
    SmiNode* FinishValueAssignment(const SmiToken& token, SmiName* name, SmiSymbol* forward, SmiNode* collected,
                                   bool registers);
    void CheckCircular(SmiNode* node, SmiNode* other, SmiName* name);
    void ParseObjectType(SmiName* name, SmiSymbol* forward);
    void ParseTrapType(SmiName* name);
    void ParseNotificationType(SmiName* name, SmiSymbol* forward);
    void ParseModuleIdentity(SmiName* name, SmiSymbol* forward);
    void ParseObjectIdentity(SmiName* name, SmiSymbol* forward);
    void ParseGroup(SmiName* name, SmiSymbol* forward, bool notifications);
    void ParseModuleCompliance(SmiName* name, SmiSymbol* forward);
    void ParseOidAssignment(SmiName* name, SmiSymbol* forward);
    SmiIndex* ParseIndexClause(int keywordLine);
    SmiIndex* ParseAugmentsClause(int keywordLine);
    std::vector<SmiGroupMember> ParseMemberList();
    std::vector<SmiTrapVar> ParseVariableList();
    SmiNode* ParseValueOrOid(SmiName*& moduleName, SmiName*& valueName);
    // The next token, which must be of `kind`; any other is the expected-token error naming `what`.
    SmiToken ExpectToken(int kind, std::string_view what);
    // Comma-separated items up to the closing right brace (the left brace already read), each
    // read by `item`.
    void ParseListItems(const std::function<void()>& item);
    // A DESCRIPTION clause and an optional REFERENCE clause; returns the token after them.
    SmiToken ParseDescriptionReference(std::string& description, std::string& reference);
    std::string ParseString();
    std::string ParseUtcTime();
    SmiComplianceRef ParseComplianceReference(bool isObject, SmiModule* clauseModule, SmiName* clauseName);

    // Types and values (ParseTypes.cpp)
    void ParseTypeAssignment(const SmiToken& name);
    void ParseTypeBody(const SmiToken& name, SmiToken next, SmiSymbol* existing);
    std::vector<SmiSequenceItem> ParseSequenceBody();
    SmiType* ParseType(bool& forward, int context);
    // A list that narrows an enumerated type must keep to that type's pairs.
    void ParseNamedNumbers(SmiType* type, const SmiName* typeName);
    void ParseNamedBits(SmiType* type);
    void ParseSizeConstraint(SmiType* type);
    void ParseRanges(SmiType* type);
    bool CheckBitsImport(int context, std::string& macro, std::string& module);
    void ParseNumber(bool allowSign, bool& negative, uint32_t& value);
    int32_t ParseInteger();
    void ParseValueReference(SmiName*& moduleName, SmiName*& valueName);
    SmiNode* ParseOidValue(SmiNode* reuse);
    SmiNode* WellKnownArc(SmiNode* parent, SmiName* name, SmiNode* reuse);
    static void MergeRange(std::vector<SmiRange>& list, SmiRange range);
    std::vector<SmiNamedNumber> namedNumberScratch_; // ParseNamedNumbers' list while it is read
    // The first place of each key met in a list being read: open addressing over a power-of-two
    // array kept from one list to the next.
    class FirstPlaces {
    public:
        static constexpr size_t npos = SIZE_MAX;
        void clear();
        size_t find(uint64_t key) const;
        void insert(uint64_t key, size_t at); // a key already held keeps its first place

    private:
        struct Slot {
            uint64_t key = 0;
            uint64_t at = 0; // the place + 1; 0 for an empty slot
        };
        size_t slotOf(uint64_t key) const;
        std::vector<Slot> slots_;
        size_t count_ = 0;
    };
    FirstPlaces namedNumberNames_, namedNumberValues_;

    // Default values (Defval.cpp)
    void ParseDefval(SmiName* object, SmiType* syntax);
    void ParseBitsDefval(SmiName* object, SmiType* syntax, const SmiToken& first);
    void CheckNsapValue(const SmiToken& token);
    void DefineSmiV1BaseTypes();
    void DefineSmiV2BaseTypes();
    void DefineStandardArcs();

    std::vector<PoolItemBase*> pool_; // every record, in the order made
    RecordArena records_;
    // The name table, looked up by any text without making a string of it first: open addressing
    // over a power-of-two array, each slot holding its name's hash, so that texts are compared
    // only when the hashes match. Emptying it keeps its array for the next compile.
    class NameTable {
    public:
        static uint64_t hashOf(std::string_view text);
        SmiName* find(std::string_view text, uint64_t hash) const;
        void insert(SmiName* name, uint64_t hash); // a name whose text is not in the table
        void clear();
        size_t size() const { return count_; }

    private:
        struct Slot {
            uint64_t hash = 0;
            SmiName* name = nullptr;
        };
        std::vector<Slot> slots_;
        size_t count_ = 0;
    };
    NameTable names_;
    SmiNode root_;
    InputFile input_;
    bool inputIsStdin_ = false;
    std::vector<SmiToken> pushback_;
    std::vector<SmiToken> lookahead_;
    std::vector<std::string> scanStack_; // files being scanned for imports
    bool importScan_ = false;            // an import scan is reading: strings' texts are not kept

    // The tokens the parser read from a file, up to and with its end. Identifiers and keywords are
    // kept as spellings and interned again in each compile when first read, as the lexer would;
    // the other tokens keep their texts. A spelling or text is kept as the stretch of the file's
    // text it stands in (the stream is replayed over that same text) unless it differs from it
    // (a string with a doubled quote, the end of the file): that one is copied into `texts`. Each
    // token also keeps where the lexer stopped after it, so a read of the raw text can go on from
    // there. A token takes 12 bytes: a stream is kept for every file the cache holds.
    struct TokenStream {
        static constexpr int kName = 0xFF;
        static constexpr uint32_t kMaxLine = (uint32_t(1) << 23) - 1;
        // A stretch of the file's text, or of `texts` when `copied`.
        struct Span {
            uint32_t at = 0;
            uint32_t size = 0;
            bool copied = false;
        };
        struct Token {
            uint32_t head;  // line << 9 | copied << 8 | kind (kName for an identifier or keyword)
            uint32_t end;   // the input position after the token
            uint32_t value; // a name's word index; a text's length, or its index in `copies` when copied
            int kind() const { return static_cast<int>(head & 0xFF); }
            bool copied() const { return (head >> 8) & 1; }
            int line() const { return static_cast<int>(head >> 9); }
        };
        std::vector<Token> tokens;
        std::vector<Span> words;
        std::vector<Span> copies; // the copied texts of tokens, each in `texts`
        std::string texts;
        // The names of `words` in the compile whose name table is `generation` (null until read).
        std::vector<SmiName*> names;
        uint64_t generation = 0;
        size_t bytes() const;
        void clear();
        // The span of a token's text ending before `end` in `source`: by its place there, or else
        // copied into `texts`.
        Span keep(std::string_view source, size_t end, int kind, std::string_view text);
        // A stream holding this one's tokens in storage of their exact size.
        std::unique_ptr<TokenStream> exactCopy() const;
    };
    SmiToken NextReplayedToken();
    void RecordToken(const SmiToken& token);
    // Adds a token just lexed from `in` to a stream whose words are marked with `stamp`; false when
    // the stream would outgrow its 32-bit places.
    bool AppendToken(TokenStream& s, uint32_t stamp, const InputFile& in, const SmiToken& token);
    // The index in `s` of the word of `name`, read from the source up to `end`; added when new.
    uint32_t StreamWord(TokenStream& s, uint32_t stamp, SmiName* name, std::string_view source, size_t end);
    // The parser's lexer over a whole text, into `s`: the same tokens, lines and places. False as
    // soon as the lexer would report an error or pass over an underscore (the import scan's lexer
    // reads a word there), or a place outgrows the stream's fields.
    bool LexIntoStream(std::string_view text, TokenStream& s, uint32_t stamp);
    uint32_t NewRecordingStamp();
    // The whole of a file's text lexed as the parser lexes it, for the import scan to read and the
    // parse to replay; nullptr when a token would read differently in the import scan (a word
    // started by an underscore) or the text holds an error, which the scan then meets where it
    // always has.
    std::shared_ptr<TokenStream> LexWholeFile(const std::shared_ptr<const std::string>& text);
    // The name of a stream's word in this compile's name table.
    SmiName* StreamName(TokenStream& s, uint32_t word, const std::string& source);
    // Replays the kept tokens of the file just opened, or records them as it is lexed.
    void StartTokenStream(const std::string& path);
    // The raw text is about to be read: a replay goes on by lexing from where it stands, and a
    // recording is given up.
    void LeaveTokenStream();
    std::shared_ptr<TokenStream> replay_;
    size_t replayAt_ = 0;
    std::unique_ptr<TokenStream> recording_;
    // Where LexWholeFile gathers a file's tokens before they are copied out at their exact size:
    // kept from one file to the next, so that a file's lexing grows no arrays.
    TokenStream lexScratch_;
    // By name serial: the recording's stamp in the upper half, the word's index in the lower.
    std::vector<uint64_t> recordedWords_;
    uint32_t recordingStamp_ = 0; // the stamp of `recording_`
    uint32_t stampCounter_ = 0;
    std::string recordingPath_;
    uint64_t nameGeneration_ = 1; // changes whenever the name table is emptied

    // The tokens of a file's import scan that replaying it needs: DEFINITIONS with the module name
    // before it, IMPORTS, FROM and what follows it, semicolons and the end of the file.
    struct ImportToken {
        int kind;
        int line;
        std::string text; // a module name
    };
    // Sources read by earlier compiles, by path, with the stamp they were read under and, once a
    // scan of the file ran to its end, its import tokens: a file imported by many modules is
    // read and scanned once.
    struct CachedSource {
        dev_t device = 0;
        ino_t inode = 0;
        off_t size = 0;
        int64_t modifiedNs = 0;
        int64_t changedNs = 0;
        std::shared_ptr<const std::string> text;
        std::shared_ptr<const std::vector<ImportToken>> imports;
        std::shared_ptr<TokenStream> tokens;
        bool unlexable = false;  // LexWholeFile gave up on the text
        uint64_t checkedRun = 0; // the compile run that last found the file unchanged
        size_t bytes() const { return text->size() + (tokens ? tokens->bytes() : 0); }
    };
    // The entry of a source file, read now unless its cached text is still current; nullptr when
    // the file cannot be read or is not kept (a text read but not kept is left in uncached_).
    CachedSource* CachedEntry(const std::string& path);
    // The kept tokens of a cached file, lexed whole now when none are kept yet; nullptr when the
    // file does not lex whole.
    std::shared_ptr<TokenStream> KeptTokens(CachedSource& e);
    std::shared_ptr<std::string> uncached_;
    // Why the last source that could not be read was refused (it names the file).
    std::string sourceProblem_;
    // A file found unchanged once in a compile run is taken as it was for the rest of the run.
    uint64_t runSerial_ = 0;
    uint64_t checkingRun_ = 0; // the run under way, 0 between runs
    std::unordered_map<std::string, CachedSource> sources_;
    size_t cachedBytes_ = 0;
};

} // namespace mibc
