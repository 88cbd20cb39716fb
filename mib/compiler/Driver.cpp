// The compile driver: reset, input files, import resolution and the loop over the input files.
#include "Compiler.h"

#include <plat/Files.h>

#include <fmt/format.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <iostream>
#include <iterator>
#include <optional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// Records' storage handed back is marked out of bounds for AddressSanitizer, as freed memory would be.
#if defined(__SANITIZE_ADDRESS__)
#define ORV_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ORV_ASAN 1
#endif
#endif
#ifdef ORV_ASAN
#include <sanitizer/asan_interface.h>
#define ORV_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define ORV_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
#define ORV_POISON(p, n) ((void)(p), (void)(n))
#define ORV_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace mibc {

namespace {

// Modules never looked for as files. RFC1212 is how some modules name RFC-1212, which the parser
// also reads from the built-in module.
const char* const kBuiltinModuleNames[] = {"RFC1155-SMI", "RFC-1212",  "RFC-1215",    "SNMPv2-SMI",
                                           "SNMPv2-TC",   "SNMPv2-TM", "SNMPv2-CONF", "RFC1212"};

bool IsBuiltinModuleName(const std::string& name)
{
    for (const char* b : kBuiltinModuleNames)
        if (name == b)
            return true;
    return false;
}

int64_t Nanoseconds(const timespec& t)
{
    return static_cast<int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// The cache of sources is emptied once it would hold more than this.
constexpr size_t kMaxCachedSourceBytes = size_t(64) << 20;

// Where a token's text ends before the input position after the token: a string's text stops
// before its closing quote, a binary or hexadecimal string's before the quote and letter.
size_t TextTail(int kind)
{
    return kind == tkQuotedString ? 1 : kind == tkBinString || kind == tkHexString ? 2 : 0;
}

// The lexing arrays kept for the next file are let go once they have grown past this.
constexpr size_t kMaxKeptScratchBytes = size_t(4) << 20;

// The tokens of an import scan that are kept for replaying it (with the one after FROM, whatever
// it is); DEFINITIONS carries the module name the scan had taken for it.
bool KeptForReplay(int kind)
{
    switch (kind) {
    case tkDEFINITIONS:
    case tkIMPORTS:
    case tkFROM:
    case tkSemicolon:
    case tkEndOfFile: return true;
    default: return false;
    }
}

} // namespace

Compiler::Compiler(CompilerUi& ui_) : ui(ui_)
{
    loadPaths = NewStringArray(100);
    forceIncludes = NewStringArray(100);
}

Compiler::~Compiler()
{
    ReleaseRecords();
}

void* Compiler::RecordArena::allocate(size_t size, size_t align)
{
    for (;;) {
        if (block_ < blocks_.size()) {
            const size_t at = (used_ + align - 1) / align * align;
            if (at + size <= kBlockSize) {
                used_ = at + size;
                std::byte* p = blocks_[block_].get() + at;
                ORV_UNPOISON(p, size);
                return p;
            }
            ++block_;
            used_ = 0;
            continue;
        }
        blocks_.push_back(std::make_unique_for_overwrite<std::byte[]>(kBlockSize));
        ORV_POISON(blocks_.back().get(), kBlockSize);
    }
}

void Compiler::RecordArena::reset()
{
    for (size_t i = 0; i <= block_ && i < blocks_.size(); ++i)
        ORV_POISON(blocks_[i].get(), kBlockSize);
    block_ = 0;
    used_ = 0;
}

void Compiler::ReleaseRecords()
{
    for (PoolItemBase* item : pool_)
        item->~PoolItemBase();
    pool_.clear();
    records_.reset();
}

void Compiler::ResetRun()
{
    errorFlag = false;
    storedCount = 0;
    storeMode = false;
    mainIndex = 0;
    line = 1;
    ui.clearOutput();
}

void Compiler::CompilerInit()
{
    modules.clear();
    isoModule = rfc1155Module = rfc1212Module = nullptr;
    snmpv2SmiModule = snmpv2TcModule = snmpv2ConfModule = snmpv2TmModule = nullptr;
    currentModule = nullptr;
    processedFiles.clear();
    nodeCount = 0;
    importCount = 0;
    traps.clear();
    types.clear();
    pushback_.clear();
    lookahead_.clear();
    stored.clear();
    // The previous compile's records go with it.
    ResetNameTable();
    ReleaseRecords();
    LoadKeywords();
    InternWellKnownNames();
    // Nothing of the root stays from an earlier compile, the global DEFAULT routines included.
    root_ = SmiNode{};
    root_.name = InternName("mib_root");
    root_.flags = nfRoot;
    pendingSequences.clear();
    pendingIndexes.clear();
    BuildBuiltinModules();
}

void Compiler::AppendProcessedFile(const std::string& path)
{
    if (!processedFiles.empty())
        processedFiles += ", ";
    processedFiles += path;
}

void Compiler::CloseInput()
{
    input_.open = false;
}

void Compiler::OpenInputFile(const std::string& path)
{
    std::string copy = path;
    if (!copy.empty() && copy.back() == '*')
        copy.pop_back();
    input_ = InputFile{};
    inputIsStdin_ = false;
    replay_.reset();
    recording_.reset();
    if (copy == "-") {
        input_.data.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
        input_.open = true;
        inputIsStdin_ = true;
        currentPath = "[stdin]";
        return;
    }
    if ((input_.shared = ReadSource(copy))) {
        input_.open = true;
        currentPath = copy;
        StartTokenStream(copy);
        return;
    }
    // A file there that may not be read (a link, a pipe, a device, too large) is named with its
    // reason; a missing one is looked for along the load paths.
    struct stat st {};
    if (::lstat(copy.c_str(), &st) == 0 && !sourceProblem_.empty())
        SmiFatalList({sourceProblem_});
    for (const auto& dir : loadPaths.items) {
        std::string combined = fmt::format("{}{}{}", dir, '/', copy);
        if ((input_.shared = ReadSource(combined))) {
            input_.open = true;
            currentPath = combined;
            StartTokenStream(combined);
            return;
        }
    }
    SmiFatalList({"couldn't open input file ", path});
}

int Compiler::CompileInputFiles(int lastIndex, const std::vector<std::string>& paths)
{
    stored.clear();
    storeMode = false;
    int parsed = 0;
    for (int i = 0; i <= lastIndex && i < static_cast<int>(paths.size()); ++i) {
        if (i == lastIndex)
            storeMode = true;
        OpenInputFile(paths[i]);
        line = 1;
        AppendProcessedFile(currentPath);
        const bool ok = ParseFile();
        CloseInput();
        if (!ok)
            break;
        ++parsed;
    }
    return parsed;
}

Compiler::CachedSource* Compiler::CachedEntry(const std::string& path)
{
    uncached_.reset();
    if (checkingRun_ != 0)
        if (auto it = sources_.find(path); it != sources_.end() && it->second.checkedRun == checkingRun_)
            return &it->second;
    struct stat st {};
    // A link, a pipe or a device is never read (ReadSource says why).
    if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return nullptr;
    auto same = [](const CachedSource& e, const struct stat& s) {
        return e.device == s.st_dev && e.inode == s.st_ino && e.size == s.st_size &&
               e.modifiedNs == Nanoseconds(s.st_mtim) && e.changedNs == Nanoseconds(s.st_ctim);
    };
    if (auto it = sources_.find(path); it != sources_.end()) {
        if (same(it->second, st)) {
            it->second.checkedRun = checkingRun_;
            return &it->second;
        }
        cachedBytes_ -= it->second.bytes();
        sources_.erase(it);
    }
    const int fd = plat::openReadBack(path, st);
    if (fd < 0)
        return nullptr;
    auto text = std::make_shared<std::string>();
    bool ok = true;
    {
        // One read of the size the file has; a file that grew meanwhile is read on to its end.
        text->resize(static_cast<size_t>(st.st_size));
        size_t have = 0;
        char more[4096];
        for (;;) {
            const bool full = have == text->size();
            const ssize_t n =
                full ? ::read(fd, more, sizeof more) : ::read(fd, text->data() + have, text->size() - have);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                ok = n == 0;
                break;
            }
            if (full)
                text->append(more, static_cast<size_t>(n));
            have += static_cast<size_t>(n);
            if (have > plat::kReadLimit) {
                ok = false;
                break;
            }
        }
        text->resize(have);
    }
    ::close(fd);
    if (!ok)
        return nullptr;
    // A file modified in the last two seconds could change again without its stamp showing it:
    // its text is not kept.
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    if (now.tv_sec - st.st_mtim.tv_sec < 2) {
        uncached_ = std::move(text);
        return nullptr;
    }
    if (cachedBytes_ + text->size() > kMaxCachedSourceBytes) {
        sources_.clear();
        cachedBytes_ = 0;
    }
    CachedSource entry;
    entry.device = st.st_dev;
    entry.inode = st.st_ino;
    entry.size = st.st_size;
    entry.modifiedNs = Nanoseconds(st.st_mtim);
    entry.changedNs = Nanoseconds(st.st_ctim);
    entry.checkedRun = checkingRun_;
    cachedBytes_ += text->size();
    entry.text = std::move(text);
    return &(sources_[path] = std::move(entry));
}

std::shared_ptr<const std::string> Compiler::ReadSource(const std::string& path)
{
    uncached_.reset();
    if (CachedSource* e = CachedEntry(path))
        return e->text;
    if (uncached_)
        return std::move(uncached_);
    auto text = std::make_shared<std::string>();
    sourceProblem_.clear();
    if (!plat::readFile(path, *text, &sourceProblem_))
        return nullptr;
    return text;
}

size_t Compiler::TokenStream::bytes() const
{
    return tokens.capacity() * sizeof(Token) + texts.capacity() +
           (words.capacity() + copies.capacity()) * sizeof(Span) + names.capacity() * sizeof(SmiName*);
}

void Compiler::TokenStream::clear()
{
    tokens.clear();
    words.clear();
    copies.clear();
    texts.clear();
    names.clear();
    generation = 0;
}

std::unique_ptr<Compiler::TokenStream> Compiler::TokenStream::exactCopy() const
{
    auto c = std::make_unique<TokenStream>();
    c->tokens.assign(tokens.begin(), tokens.end());
    c->words.assign(words.begin(), words.end());
    c->copies.assign(copies.begin(), copies.end());
    c->texts = std::string(texts);
    c->names.assign(names.begin(), names.end());
    c->generation = generation;
    return c;
}

std::shared_ptr<Compiler::TokenStream> Compiler::KeptTokens(CachedSource& e)
{
    if (e.tokens || e.unlexable)
        return e.tokens;
    std::shared_ptr<TokenStream> stream = LexWholeFile(e.text);
    if (!stream) {
        e.unlexable = true;
        return nullptr;
    }
    // Kept while the cache's budget allows; otherwise read by this one reader only.
    if (cachedBytes_ + stream->bytes() <= kMaxCachedSourceBytes) {
        cachedBytes_ += stream->bytes();
        e.tokens = stream;
    }
    return stream;
}

void Compiler::StartTokenStream(const std::string& path)
{
    auto it = sources_.find(path);
    if (it == sources_.end() || it->second.text != input_.shared)
        return;
    // A file read for the first time is lexed whole once and replayed from then on; one that would
    // not lex whole is read by the lexer, recording what it reads.
    if (std::shared_ptr<TokenStream> kept = KeptTokens(it->second)) {
        replay_ = std::move(kept);
        replayAt_ = 0;
        return;
    }
    recording_ = std::make_unique<TokenStream>();
    recording_->generation = nameGeneration_;
    recordingStamp_ = NewRecordingStamp();
    recordingPath_ = path;
}

uint32_t Compiler::NewRecordingStamp()
{
    static_assert(sizeof(recordingStamp_) == 4);
    // Stamps of this one counter mark the words of every stream being made, so no two share one.
    if (++stampCounter_ == 0) {
        recordedWords_.clear();
        stampCounter_ = 1;
    }
    return stampCounter_;
}

void Compiler::LeaveTokenStream()
{
    replay_.reset();
    recording_.reset();
}

SmiToken Compiler::NextReplayedToken()
{
    TokenStream& s = *replay_;
    // Past the end the end of the file is read again, as the lexer would.
    const TokenStream::Token& r = s.tokens[std::min(replayAt_, s.tokens.size() - 1)];
    if (replayAt_ < s.tokens.size())
        ++replayAt_;
    const int kind = r.kind();
    line = r.line();
    input_.pos = r.end;
    const std::string& source = input_.text();
    if (kind == TokenStream::kName) {
        SmiName* n =
            s.generation == nameGeneration_ && s.names[r.value] ? s.names[r.value] : StreamName(s, r.value, source);
        return SmiToken{n->code < 0 ? -n->code : tkIdentifier, line, n, {}};
    }
    if (r.copied()) {
        const TokenStream::Span& c = s.copies[r.value];
        return SmiToken{kind, line, nullptr, std::string(s.texts.data() + c.at, c.size)};
    }
    return SmiToken{kind, line, nullptr, std::string(source.data() + (r.end - TextTail(kind) - r.value), r.value)};
}

SmiName* Compiler::StreamName(TokenStream& s, uint32_t word, const std::string& source)
{
    if (s.generation != nameGeneration_) {
        s.names.assign(s.words.size(), nullptr);
        s.generation = nameGeneration_;
    }
    SmiName*& n = s.names[word];
    if (!n) {
        const TokenStream::Span& w = s.words[word];
        n = InternName(std::string_view(w.copied ? s.texts : source).substr(w.at, w.size));
    }
    return n;
}

namespace {

// Where `text`, the text of a token of `kind` that ends at `end`, stands as it is in the source
// (a string's text stops before its closing quote, a binary or hexadecimal string's before the
// quote and letter); false when the source there differs from it.
bool StandsInSource(std::string_view source, size_t end, int kind, std::string_view text, uint32_t& at)
{
    const size_t tail = TextTail(kind);
    if (end > source.size() || end < tail + text.size())
        return false;
    const size_t from = end - tail - text.size();
    if (source.substr(from, text.size()) != text)
        return false;
    at = static_cast<uint32_t>(from);
    return true;
}

} // namespace

Compiler::TokenStream::Span Compiler::TokenStream::keep(std::string_view source, size_t end, int kind,
                                                        std::string_view text)
{
    Span span;
    span.size = static_cast<uint32_t>(text.size());
    if (!StandsInSource(source, end, kind, text, span.at)) {
        span.copied = true;
        span.at = static_cast<uint32_t>(texts.size());
        texts.append(text);
    }
    return span;
}

bool Compiler::AppendToken(TokenStream& s, uint32_t stamp, const InputFile& in, const SmiToken& token)
{
    constexpr size_t kLimit = UINT32_MAX;
    const std::string& source = in.text();
    if (in.pos > kLimit || source.size() > kLimit || s.texts.size() + token.text.size() > kLimit ||
        s.words.size() >= kLimit || s.copies.size() >= kLimit || token.line < 0 ||
        static_cast<uint32_t>(token.line) > TokenStream::kMaxLine ||
        (!token.name && (token.kind < 0 || token.kind >= TokenStream::kName)))
        return false;
    if (s.tokens.capacity() == 0)
        s.tokens.reserve(source.size() / 24 + 16);
    TokenStream::Token r{};
    r.end = static_cast<uint32_t>(in.pos);
    uint32_t kind = 0, copied = 0;
    if (token.name) {
        kind = TokenStream::kName;
        r.value = StreamWord(s, stamp, token.name, source, in.pos);
    } else {
        kind = static_cast<uint32_t>(token.kind);
        const TokenStream::Span c = s.keep(source, in.pos, token.kind, token.text);
        if (c.copied) {
            copied = 1;
            r.value = static_cast<uint32_t>(s.copies.size());
            s.copies.push_back(c);
        } else {
            r.value = c.size;
        }
    }
    r.head = static_cast<uint32_t>(token.line) << 9 | copied << 8 | kind;
    s.tokens.push_back(r);
    return true;
}

uint32_t Compiler::StreamWord(TokenStream& s, uint32_t stamp, SmiName* name, std::string_view source, size_t end)
{
    const uint32_t serial = name->serial;
    if (serial >= recordedWords_.size())
        recordedWords_.resize(std::max<size_t>(serial + 1, recordedWords_.size() * 2), 0);
    uint64_t& word = recordedWords_[serial];
    if (word >> 32 != stamp) {
        word = uint64_t(stamp) << 32 | s.words.size();
        s.words.push_back(s.keep(source, end, tkIdentifier, name->text));
        // The name is known already in the compile the stream is made in.
        if (s.generation == nameGeneration_)
            s.names.push_back(name);
    }
    return static_cast<uint32_t>(word);
}

std::shared_ptr<Compiler::TokenStream> Compiler::LexWholeFile(const std::shared_ptr<const std::string>& text)
{
    TokenStream& s = lexScratch_;
    s.clear();
    s.generation = nameGeneration_;
    const uint32_t stamp = NewRecordingStamp();
    const bool whole = LexIntoStream(*text, s, stamp);
    // Kept in the cache, whose budget counts what the stream holds: copied out at its exact size.
    std::shared_ptr<TokenStream> kept;
    if (whole)
        kept = s.exactCopy();
    if (s.bytes() > kMaxKeptScratchBytes)
        s = TokenStream{};
    else
        s.clear();
    return kept;
}

void Compiler::RecordToken(const SmiToken& token)
{
    if (!AppendToken(*recording_, recordingStamp_, input_, token)) {
        recording_.reset();
        return;
    }
    if (token.kind != tkEndOfFile)
        return;
    // The whole file was read: its tokens are kept while the cache holds the text they came from.
    const std::unique_ptr<TokenStream> recorded(std::move(recording_));
    auto it = sources_.find(recordingPath_);
    if (it == sources_.end() || it->second.text != input_.shared || it->second.tokens)
        return;
    std::shared_ptr<TokenStream> kept = recorded->exactCopy();
    const size_t bytes = kept->bytes();
    if (cachedBytes_ + bytes > kMaxCachedSourceBytes)
        return;
    cachedBytes_ += bytes;
    it->second.tokens = std::move(kept);
}

std::string Compiler::ReadMainModuleName(const std::string& path)
{
    OpenInputFile(path);
    line = 1;
    SmiToken prev, cur;
    bool havePrev = false;
    for (;;) {
        cur = GetToken();
        if (cur.kind == tkDEFINITIONS || cur.kind == tkEndOfFile)
            break;
        prev = cur;
        havePrev = true;
    }
    if (cur.kind == tkDEFINITIONS && havePrev && prev.kind == tkRBrace) {
        OpenInputFile(path);
        line = 1;
        havePrev = false;
        for (;;) {
            cur = GetToken();
            if (cur.kind == tkDEFINITIONS || cur.kind == tkLBrace || cur.kind == tkEndOfFile)
                break;
            prev = cur;
            havePrev = true;
        }
    }
    CloseInput();
    line = 1;
    if (cur.kind == tkEndOfFile || !havePrev || !prev.name)
        return {};
    return prev.name->text;
}

bool Compiler::ResolveImports(const std::string& path, const ModuleLocator& locate)
{
    // A file scanned to its end before (and unchanged since) is not lexed again: its import
    // tokens are replayed, with the lines they stood on.
    std::shared_ptr<const std::string> text;
    std::shared_ptr<const std::vector<ImportToken>> replay;
    // A file read for the first time is lexed once, as the parser lexes it: the scan reads those
    // tokens and the parse replays them.
    std::shared_ptr<TokenStream> stream;
    if (CachedSource* e = CachedEntry(path)) {
        text = e->text;
        replay = e->imports;
        if (!replay && pushback_.empty())
            stream = KeptTokens(*e);
    } else {
        text = uncached_ ? std::move(uncached_) : ReadSource(path);
    }
    if (!text) {
        ui.showMessage("File Open Error in " + path);
        return true;
    }
    if (!pushback_.empty())
        replay.reset(); // tokens handed back from elsewhere are read first, as the lexer's would be
    InputFile file;
    file.shared = text;
    file.open = true;
    std::vector<ImportToken> recorded;
    bool recording = !replay && pushback_.empty();
    size_t replayAt = 0;
    size_t streamAt = 0;
    struct Token {
        int kind;
        const std::string* text; // identifiers
    };
    // The next token; `always` records it whatever its kind.
    auto next = [&](bool always) -> Token {
        if (replay) {
            const ImportToken& r = (*replay)[std::min(replayAt++, replay->size() - 1)];
            line = r.line;
            return {r.kind, &r.text};
        }
        const bool pushed = !pushback_.empty();
        if (stream && !pushed) {
            const TokenStream::Token& r = stream->tokens[std::min(streamAt++, stream->tokens.size() - 1)];
            line = r.line();
            int kind = r.kind();
            const std::string* name = nullptr;
            if (kind == TokenStream::kName) {
                SmiName* n = StreamName(*stream, r.value, *text);
                kind = n->code < 0 ? -n->code : tkIdentifier;
                if (kind == tkIdentifier)
                    name = &n->text;
            }
            if (recording && (always || KeptForReplay(kind)))
                recorded.push_back({kind, line, name ? *name : std::string()});
            return {kind, name};
        }
        importScan_ = true;
        struct Scanning {
            bool& flag;
            ~Scanning() { flag = false; }
        } scanning{importScan_};
        SmiToken t = GetImportToken(file);
        const std::string* name = t.kind == tkIdentifier && t.name ? &t.name->text : nullptr;
        if (pushed)
            recording = false;
        else if (recording && (always || KeptForReplay(t.kind)))
            recorded.push_back({t.kind, t.line, name ? *name : std::string()});
        return {t.kind, name};
    };
    scanStack_.push_back(path);
    const std::string savedPath = currentPath;
    const int savedLine = line;
    currentPath = path;
    line = 1;
    std::vector<std::string> defined;
    const std::string* candidate = nullptr;
    int depth = 0;
    bool ok = true;
    try {
        for (;;) {
            Token t = next(false);
            if (t.kind == tkEndOfFile)
                break;
            if (t.kind == tkLBrace)
                ++depth;
            else if (t.kind == tkRBrace && depth > 0)
                --depth;
            else if (t.kind == tkIdentifier && depth == 0)
                candidate = t.text;
            if (t.kind == tkDEFINITIONS) {
                if (replay)
                    candidate = t.text->empty() ? nullptr : t.text;
                else if (recording && candidate)
                    recorded.back().text = *candidate;
                if (candidate)
                    defined.push_back(*candidate);
            }
            if (t.kind != tkIMPORTS)
                continue;
            std::vector<std::string> imported;
            // A token after FROM that is not a module name is read again as the clause's next token.
            std::optional<Token> pending;
            for (;;) {
                if (pending)
                    t = *pending, pending.reset();
                else
                    t = next(false);
                if (t.kind == tkSemicolon || t.kind == tkEndOfFile)
                    break;
                if (t.kind != tkFROM)
                    continue;
                t = next(true);
                if (t.kind == tkIdentifier)
                    imported.push_back(*t.text);
                else
                    pending = t;
            }
            // Resolving an import may scan other files: leave this file's position first.
            const int scanLine = line;
            for (const std::string& m : imported) {
                if (IsBuiltinModuleName(m))
                    continue;
                bool known = false;
                for (const auto& s : inputSlots)
                    if (s.moduleName == m)
                        known = true;
                if (known)
                    continue;
                bool local = false;
                for (const auto& d : defined)
                    if (d == m)
                        local = true;
                if (local)
                    continue;
                const std::string p = locate(m);
                if (p.empty()) {
                    ok = false;
                    break;
                }
                if (p != path) {
                    bool scanning = false;
                    for (const auto& s : scanStack_)
                        if (s == p)
                            scanning = true;
                    if (scanning) {
                        OutputCompileStatus(fmt::format("{}:{}:  Warning:  Import cycle: module \"{}\" is imported "
                                                        "again while its file \"{}\" is being read.",
                                                        path, scanLine, m, p),
                                            kOutputInfo);
                        continue;
                    }
                    {
                        currentPath = p;
                        if (!ResolveImports(p, locate)) {
                            ok = false;
                            break;
                        }
                        currentPath = path;
                        line = scanLine;
                    }
                }
                bool held = false;
                for (const auto& s : inputSlots)
                    if (s.path == p)
                        held = true;
                if (!held)
                    inputSlots.push_back({p, m});
            }
            if (!ok)
                break;
        }
    } catch (...) {
        scanStack_.pop_back();
        throw;
    }
    scanStack_.pop_back();
    if (ok) {
        currentPath = savedPath;
        line = savedLine;
    }
    // Kept only for a scan that read the whole file, and only while the cache still holds the text
    // that was scanned.
    if (recording && ok && !recorded.empty() && recorded.back().kind == tkEndOfFile)
        if (auto it = sources_.find(path); it != sources_.end() && it->second.text == text)
            it->second.imports = std::make_shared<const std::vector<ImportToken>>(std::move(recorded));
    return ok;
}

void Compiler::Banner()
{
    OutputCompileStatus("      Corvane Technology MIB Compiler", kOutputInfo);
    OutputCompileStatus("      Compiles SMIv1 and SMIv2 MIB modules into the MIB database.", kOutputInfo);
    OutputCompileStatus("      Copyright (c) Corvane Technology. All rights reserved.", kOutputInfo);
}

bool Compiler::Compile(const std::string& mainFile, const ModuleLocator& locate,
                       const std::function<bool(const std::string&)>& mayReplace)
{
    ResetRun();
    CompilerInit();
    inputSlots.clear();
    checkingRun_ = ++runSerial_;
    try {
        const std::string mainName = ReadMainModuleName(mainFile);
        if (mayReplace && !mainName.empty() && !mayReplace(mainName))
            return false;
        if (!ResolveImports(mainFile, locate)) {
            ui.showMessage(" You did not specify the imported MIB path,the job is canceled !");
            errorFlag = true;
            return false;
        }
        mainIndex = static_cast<int>(inputSlots.size());
        inputSlots.push_back({mainFile, mainName});
        Banner();
        loadPaths = NewStringArray(100);
        forceIncludes = NewStringArray(100);
        std::vector<std::string> paths;
        for (const auto& s : inputSlots)
            paths.push_back(s.path);
        CompileInputFiles(mainIndex, paths);
    } catch (const CompileAbort&) {
        errorFlag = true;
    }
    return !errorFlag;
}

void Compiler::FinishCompile()
{
    checkingRun_ = 0;
    processedFiles.clear();
    inputSlots.clear();
    for (SmiNode* c = root_.child; c; c = c->next)
        FreeNodeTree(c);
    root_.child = nullptr;
    modules.clear();
    traps.clear();
    types.clear();
    pendingSequences.clear();
    pendingIndexes.clear();
    currentModule = nullptr;
    isoModule = rfc1155Module = rfc1212Module = nullptr;
    snmpv2SmiModule = snmpv2TcModule = snmpv2ConfModule = snmpv2TmModule = nullptr;
    pushback_.clear();
    lookahead_.clear();
    root_.name = nullptr;
    ResetNameTable();
    ReleaseRecords();
}

} // namespace mibc
