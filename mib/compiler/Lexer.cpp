// Diagnostics, the name table with its keywords and well-known names, and the lexer with its two
// readings: token by token for the parser and the import scan, and a whole file at once.
#include "Compiler.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cstring>

namespace mibc {

namespace {

// A message of exactly 300 characters still passes; OutputCompileStatus replaces a longer one with
// a fixed notice.
constexpr size_t kMaxOutputText = 300;
// The limit holds for words, for the digits of a number and for the digits of a binary or
// hexadecimal string. 511 pass and the 512th is a fault. Quoted strings are not bound by it.
constexpr size_t kMaxTokenChars = 511;

// The codes are positive here; LoadKeywords stores them negated in the name table, where the sign
// tells a keyword from an ordinary identifier.
struct Keyword {
    const char* spelling;
    int code;
};

// The keyword table: every spelling with its token code; the reserved ASN.1 words share code 102.
const Keyword kKeywords[] = {
    {"DEFAULT", 4},
    {"DEFINITIONS", 5},
    {"BEGIN", 7},
    {"IMPORTS", 8},
    {"OBJECT", 9},
    {"OBJECT-TYPE", 10},
    {"SYNTAX", 11},
    {"ACCESS", 12},
    {"STATUS", 13},
    {"SEQUENCE", 14},
    {"OF", 15},
    {"END", 17},
    {"DESCRIPTION", 20},
    {"REFERENCE", 21},
    {"DEFVAL", 22},
    {"FORCE-INCLUDE", 23},
    {"INDEX", 24},
    {"IDENTIFIER", 27},
    {"get-function", 28},
    {"set-function", 29},
    {"test-function", 30},
    {"next-function", 31},
    {"cookie", 32},
    {"view-mask", 33},
    {"write-mask", 34},
    {"locator", 35},
    {"OCTET", 36},
    {"STRING", 37},
    {"read-only", 38},
    {"read-write", 39},
    {"mandatory", 40},
    {"optional", 41},
    {"INTEGER", 42},
    {"FROM", 43},
    {"SIZE", 45},
    {"EXPORTS", 49},
    {"outfile", 50},
    {"TRAP-TYPE", 51},
    {"ENTERPRISE", 52},
    {"EXCLUDE", 53},
    {"VARIABLES", 54},
    {"leaf-name", 55},
    {"not-accessible", 60},
    {"write-only", 61},
    {"deprecated", 62},
    {"obsolete", 63},
    {"BIT", 66},
    {"BITS", 67},
    {"UNITS", 69},
    {"MAX-ACCESS", 70},
    {"read-create", 71},
    {"current", 72},
    {"AUGMENTS", 73},
    {"IMPLIED", 74},
    {"TEXTUAL-CONVENTION", 75},
    {"DISPLAY-HINT", 76},
    {"MODULE-IDENTITY", 77},
    {"LAST-UPDATED", 78},
    {"ORGANIZATION", 79},
    {"CONTACT-INFO", 80},
    {"REVISION", 81},
    {"OBJECT-IDENTITY", 82},
    {"NOTIFICATION-TYPE", 83},
    {"OBJECTS", 84},
    {"OBJECT-GROUP", 85},
    {"MODULE-COMPLIANCE", 86},
    {"MANDATORY-GROUPS", 87},
    {"MODULE", 88},
    {"GROUP", 89},
    {"WRITE-SYNTAX", 90},
    {"MIN-ACCESS", 91},
    {"NOTIFICATION-GROUP", 92},
    {"NOTIFICATIONS", 93},
    {"accessible-for-notify", 94},
    {"get-function-async", 95},
    {"set-function-async", 96},
    {"next-function-async", 97},
    {"test-function-async", 98},
    {"node-type", 99},
    {"replaceable", 100},
    {"removable", 101},
    {"BOOLEAN", 102},
    {"NULL", 102},
    {"SET", 102},
    {"IMPLICIT", 102},
    {"CHOICE", 102},
    {"ANY", 102},
    {"EXTERNAL", 102},
    {"OPTIONAL", 102},
    {"COMPONENTS", 102},
    {"TRUE", 102},
    {"FALSE", 102},
};

// Token classes: 8 marks macro names, 16 the lower-case words that may stand as labels.
int TokenClass(int code)
{
    // The results are bits, not numbers in a row, so that AcceptAsName can test them against a
    // mask: 24 would admit both classes. A code that gets 0 passes no mask.
    switch (code) {
    case tkOBJECT_TYPE:
    case tkTRAP_TYPE:
    case tkTEXTUAL_CONVENTION:
    case tkMODULE_IDENTITY:
    case tkOBJECT_IDENTITY:
    case tkNOTIFICATION_TYPE:
    case tkOBJECT_GROUP:
    case tkMODULE_COMPLIANCE:
    case tkNOTIFICATION_GROUP: return 8;
    case tkGetFunction:
    case tkSetFunction:
    case tkTestFunction:
    case tkNextFunction:
    case tkCookie:
    case tkViewMask:
    case tkWriteMask:
    case tkLocator:
    case tkReadOnly:
    case tkReadWrite:
    case tkMandatory:
    case tkOptional:
    case tkOutfile:
    case tkLeafName:
    case tkNotAccessible:
    case tkWriteOnly:
    case tkDeprecated:
    case tkObsolete:
    case tkReadCreate:
    case tkCurrent:
    case tkAccessibleForNotify:
    case tkGetFunctionAsync:
    case tkSetFunctionAsync:
    case tkNextFunctionAsync:
    case tkTestFunctionAsync:
    case tkNodeType:
    case tkReplaceable:
    case tkRemovable: return 16;
    default: return 0;
    }
}

// Takes an int so that the -1 from SmiLexer::get at the end of the text can be passed in and is
// simply no letter.
bool IsLetter(int c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Character classes for the lexer's fast paths: kWord continues a word (letters, digits, '-'
// and '_'); kBlank and kLineEnd are passed over between tokens.
enum : uint8_t { kWord = 1, kBlank = 2, kLineEnd = 4 };
// Built at compile time. A character in none of the classes keeps 0 and so ends both the blank
// loop and the word loop. '\r' counts as a blank, so that "\r\n" adds one line and not two. Digits
// and hyphens continue a word but do not start one; step tests the first character separately.
constexpr auto kCharClass = [] {
    std::array<uint8_t, 256> t{};
    for (int c = 0; c < 256; ++c) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_')
            t[c] = kWord;
        else if (c == ' ' || c == '\t' || c == '\r' || c == '\f')
            t[c] = kBlank;
        else if (c == '\n')
            t[c] = kLineEnd;
    }
    return t;
}();
// The cast matters where char is signed: byte 0xE9 would otherwise be a negative index.
uint8_t CharClass(char c)
{
    return kCharClass[static_cast<unsigned char>(c)];
}
bool IsDigit(int c)
{
    return c >= '0' && c <= '9';
}
bool IsHexDigit(int c)
{
    return IsDigit(c) || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

// Puts nothing between the pieces, so callers write the blanks they need into the pieces
// themselves.
std::string Join(std::initializer_list<std::string_view> pieces)
{
    std::string s;
    for (auto p : pieces)
        s.append(p);
    return s;
}

} // namespace

// The entries are found by position. The compiler rejects more entries than kMethodFieldCount, but
// fewer would leave null pointers at the end.
const char* const kMethodFieldNames[kMethodFieldCount] = {
    "test_function", "get_function", "set_function", "next_function", "cookie",   "locator",
    "view_mask",     "write_mask",   "output",       "leaf_name",     "node_type"};

// ---------------------------------------------------------------------------------------------
// Diagnostics

void Compiler::OutputCompileStatus(const std::string& text, int kind)
{
    // A text over the limit is dropped whole, not cut, and its kind goes with it. An accepted
    // entry carries the current path and line, even where the text itself was built for another
    // line, as in SmiErrorAt.
    if (text.size() > kMaxOutputText) {
        ui.showMessage("Output String Length Exceed Array Size");
        return;
    }
    ui.addOutputEntry(text, kind, currentPath, line);
}

// Gives a prefix such as "a.mib:12: ", whose last blank separates it from the message that callers
// append directly.
std::string Compiler::Position(int atLine) const
{
    return fmt::format("{}:{}: ", currentPath, atLine);
}

// The common end of the positioned errors. It leaves by throwing CompileAbort, so code after a
// call is not reached; the switch over faults in Lex depends on that. Callers pass the text ready
// formatted, so its path and line were fixed before the input is closed.
void Compiler::Abort(const std::string& text, int sourceLine)
{
    CloseInput();
    OutputCompileStatus(text, kOutputError);
    ui.openSourceAt(currentPath, sourceLine);
    throw CompileAbort{};
}

// The three parts are set apart by single blanks even when they are empty, so a call with one real
// part yields that part, two blanks and the line feed.
void Compiler::SmiError(std::string_view a, std::string_view b, std::string_view c)
{
    Abort(fmt::format("{}:{}: {} {} {}\n", currentPath, line, a, b, c), line);
}

// Unlike SmiError it joins its pieces without blanks and adds no line feed.
void Compiler::SmiErrorHere(std::initializer_list<std::string_view> pieces)
{
    Abort(Position(line) + Join(pieces), line);
}

// For an error that belongs to an earlier line than the one the lexer has reached: both the text
// and the source position shown use atLine.
void Compiler::SmiErrorAt(int atLine, std::initializer_list<std::string_view> pieces)
{
    Abort(Position(atLine) + Join(pieces), atLine);
}

// Returns to the caller and leaves the input open, so compilation goes on after a warning.
void Compiler::SmiWarning(std::initializer_list<std::string_view> pieces)
{
    OutputCompileStatus(fmt::format("{}:{}:  Warning:  ", currentPath, line) + Join(pieces), kOutputInfo);
}

void Compiler::SmiWarningAt(int atLine, std::initializer_list<std::string_view> pieces)
{
    OutputCompileStatus(fmt::format("{}:{}:  Warning:  ", currentPath, atLine) + Join(pieces), kOutputInfo);
    // The line feed goes out as an entry of its own, which SmiWarning does not add.
    OutputCompileStatus("\n", kOutputInfo);
}

// For errors with no place in the source: the text gets no path or line, no source is opened, and
// the input is not closed here before the throw.
void Compiler::SmiFatalList(std::initializer_list<std::string_view> pieces)
{
    OutputCompileStatus(Join(pieces), kOutputError);
    throw CompileAbort{};
}

// Uses the token's own line, since `line` may have moved on when the token was peeked at or pushed
// back. The message goes out as a plain line and so past the length limit of OutputCompileStatus;
// a long quoted string is shown in full.
void Compiler::SmiExpected(std::string_view what, const SmiToken& token)
{
    CloseInput();
    ui.addPlainLine(fmt::format("expected {},got {} at Line {}", what, TokenText(token), token.line));
    ui.openSourceAt(currentPath, token.line);
    throw CompileAbort{};
}

// ---------------------------------------------------------------------------------------------
// Name table

uint64_t Compiler::NameTable::hashOf(std::string_view text)
{
    // Eight bytes at a time, then the rest; the final mixing spreads every byte over the low bits
    // the table indexes by.
    uint64_t h = 0x9E3779B97F4A7C15ull ^ text.size();
    const char* p = text.data();
    size_t n = text.size();
    // The length is part of the starting value, so texts that differ only in trailing zero bytes
    // do not start out alike.
    for (; n >= 8; p += 8, n -= 8) {
        uint64_t w;
        // memcpy reads the eight bytes at any alignment. The word depends on the machine's byte
        // order, so a hash is good within the running program but not for storing in files.
        std::memcpy(&w, p, 8);
        h = (h ^ w) * 0xFF51AFD7ED558CCDull;
        h ^= h >> 29;
    }
    // The last 0 to 7 bytes are packed with the first one lowest: "abc" gives 0x636261. When the
    // length is a multiple of eight, w stays 0 and the final mixing still runs.
    uint64_t w = 0;
    for (size_t i = 0; i < n; ++i)
        w |= uint64_t(static_cast<unsigned char>(p[i])) << (8 * i);
    h = (h ^ w) * 0xC4CEB9FE1A85EC53ull;
    h ^= h >> 33;
    h *= 0xFF51AFD7ED558CCDull;
    h ^= h >> 33;
    return h;
}

// Open addressing with linear probing. The search ends at the first empty slot, which insert
// guarantees by keeping a quarter of the slots free, and which requires that single slots are not
// emptied. The full hash is compared first, so that texts are seldom compared in vain.
SmiName* Compiler::NameTable::find(std::string_view text, uint64_t hash) const
{
    if (slots_.empty())
        return nullptr;
    // The mask replaces a division and needs a slot count that is a power of two; insert keeps to
    // that by starting at 1024 and doubling.
    const size_t mask = slots_.size() - 1;
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
        const Slot& slot = slots_[i];
        if (!slot.name)
            return nullptr;
        if (slot.hash == hash && slot.name->text == text)
            return slot.name;
    }
}

// Does not look for the text first: the caller must have seen find fail with the same hash, as
// InternName does, or the table would hold two names for one text.
void Compiler::NameTable::insert(SmiName* name, uint64_t hash)
{
    // At most three quarters full, so that a search soon meets an empty slot.
    if ((count_ + 1) * 4 > slots_.size() * 3) {
        // The first insert also comes here, since 4 > 0 with no slots, and makes 1024. With 768
        // names stored the next one gives 769 * 4 = 3076 > 3072, and the table grows to 2048.
        std::vector<Slot> old(std::max<size_t>(1024, slots_.size() * 2));
        // After the swap `old` holds the former slots and slots_ the larger, empty set.
        old.swap(slots_);
        const size_t mask = slots_.size() - 1;
        for (const Slot& s : old)
            if (s.name) {
                // The stored hash spares hashing the text again, but the place must be found anew
                // because the mask has one more bit. The texts are distinct, so the first empty
                // slot will do.
                size_t i = s.hash & mask;
                while (slots_[i].name)
                    i = (i + 1) & mask;
                slots_[i] = s;
            }
    }
    const size_t mask = slots_.size() - 1;
    size_t i = hash & mask;
    while (slots_[i].name)
        i = (i + 1) & mask;
    slots_[i] = {hash, name};
    ++count_;
}

// Keeps the slots allocated for the next use. The slots are plain pointers, so the names
// themselves are not destroyed here.
void Compiler::NameTable::clear()
{
    if (count_ == 0)
        return;
    std::fill(slots_.begin(), slots_.end(), Slot{});
    count_ = 0;
}

// Returns null for an unknown text and leaves the table as it was, unlike InternName, which adds
// the name.
SmiName* Compiler::LookupName(std::string_view text) const
{
    return names_.find(text, NameTable::hashOf(text));
}

SmiName* Compiler::InternName(std::string_view text)
{
    // The hash is worked out once and serves both the search and the insert.
    const uint64_t hash = NameTable::hashOf(text);
    if (SmiName* n = names_.find(text, hash))
        return n;
    // One text has one SmiName for as long as the table lives, so names can be compared by
    // pointer.
    auto* n = make<SmiName>();
    n->text = text;
    // Taken before the insert, so the serial is the number of names already there: the first name
    // gets 0.
    n->serial = static_cast<uint32_t>(names_.size());
    names_.insert(n, hash);
    return n;
}

// LoadKeywords must run again before the next text is lexed. Otherwise BEGIN would come back as an
// identifier, and Lex would find no name for a directive such as --DEFAULT.
void Compiler::ResetNameTable()
{
    names_.clear();
    ++nameGeneration_;
    // A recording refers to names of the table that goes.
    recording_.reset();
    // These pointers lead to names of the cleared table, so they are reset with it until
    // InternWellKnownNames sets them again.
    wk = WellKnown{};
}

void Compiler::LoadKeywords()
{
    // DEFINITIONS gets -5, and Lex turns that back into token code 5. Interning finds a name that
    // already exists, so a keyword that is also a well-known name has one entry serving both.
    for (const auto& k : kKeywords)
        InternName(k.spelling)->code = static_cast<int16_t>(-k.code);
}

void Compiler::InternWellKnownNames()
{
    // The two arrays go together by position: a new name must be put at the same place in both.
    SmiName** slots[] = {&wk.empty,
                         &wk.rfc1212Dash,
                         &wk.rfc1212,
                         &wk.rfc1213Mib,
                         &wk.rfc1158Mib,
                         &wk.objectType,
                         &wk.trapType,
                         &wk.displayString,
                         &wk.octetString,
                         &wk.bitString,
                         &wk.objectIdentifier,
                         &wk.integer,
                         &wk.moduleCompliance,
                         &wk.moduleIdentity,
                         &wk.notificationType,
                         &wk.objectGroup,
                         &wk.objectIdentity,
                         &wk.textualConvention,
                         &wk.notificationGroup,
                         &wk.ccitt,
                         &wk.iso,
                         &wk.jointIsoCcitt,
                         &wk.recommendation,
                         &wk.question,
                         &wk.administration,
                         &wk.networkOperator,
                         &wk.standard,
                         &wk.registrationAuthority,
                         &wk.memberBody,
                         &wk.identifiedOrganization,
                         &wk.org,
                         &wk.dod,
                         &wk.internet,
                         &wk.directory,
                         &wk.mgmt,
                         &wk.experimental,
                         &wk.privateName,
                         &wk.enterprises,
                         &wk.readOnly,
                         &wk.readWrite,
                         &wk.accessibleForNotify,
                         &wk.notAccessible,
                         &wk.mandatory,
                         &wk.optional,
                         &wk.deprecated,
                         &wk.obsolete,
                         &wk.current};
    // Entries with a blank, such as "OCTET STRING", cannot come from the lexer as one word, since
    // a blank ends a word; they are in the table because they are interned here.
    const char* texts[] = {"",
                           "RFC-1212",
                           "RFC1212",
                           "RFC1213-MIB",
                           "RFC1158-MIB",
                           "OBJECT-TYPE",
                           "TRAP-TYPE",
                           "DisplayString",
                           "OCTET STRING",
                           "BIT STRING",
                           "OBJECT IDENTIFIER",
                           "INTEGER",
                           "MODULE-COMPLIANCE",
                           "MODULE-IDENTITY",
                           "NOTIFICATION-TYPE",
                           "OBJECT-GROUP",
                           "OBJECT-IDENTITY",
                           "TEXTUAL-CONVENTION",
                           "NOTIFICATION-GROUP",
                           "ccitt",
                           "iso",
                           "joint-iso-ccitt",
                           "recommendation",
                           "question",
                           "administration",
                           "network-operator",
                           "standard",
                           "registration-authority",
                           "member-body",
                           "identified_organization",
                           "org",
                           "dod",
                           "internet",
                           "directory",
                           "mgmt",
                           "experimental",
                           "private",
                           "enterprises",
                           "read-only",
                           "read-write",
                           "accessible-for-notify",
                           "not-accessible",
                           "mandatory",
                           "optional",
                           "deprecated",
                           "obsolete",
                           "current"};
    // Catches an entry added to one array only. It does not notice two entries in a different
    // order.
    static_assert(std::size(slots) == 47 && std::size(texts) == 47);
    for (size_t i = 0; i < std::size(slots); ++i)
        *slots[i] = InternName(texts[i]);
}

// The capacity is a limit that StringArrayAdd checks; no room is reserved for it here.
StringArray NewStringArray(size_t capacity)
{
    StringArray a;
    a.capacity = capacity;
    return a;
}

// Returns 0 when the text was added and -1 when the array is full, which with capacity 0 is at
// once. Duplicates are accepted; a caller who wants none asks StringArrayContains first.
int StringArrayAdd(StringArray& array, const std::string& text)
{
    if (array.items.size() >= array.capacity)
        return -1;
    array.items.push_back(text);
    return 0;
}

// An exact, case-sensitive comparison with the items in turn, giving 1 or 0.
int StringArrayContains(const StringArray& array, const std::string& text)
{
    for (const auto& s : array.items)
        if (s == text)
            return 1;
    return 0;
}

// ---------------------------------------------------------------------------------------------
// Tokens

std::string Compiler::TokenText(const SmiToken& token)
{
    // Lex leaves the text of words and directives empty, because their name holds it. An empty
    // quoted string has no name and so correctly yields an empty text.
    if (token.name && token.text.empty())
        return token.name->text;
    return token.text;
}

// Lets the parser take a keyword where a name is wanted. With mask 16 the token `current` becomes
// an identifier and keeps its name pointer. The token is changed only on success; after false the
// caller can still treat it as the keyword.
bool Compiler::AcceptAsName(SmiToken& token, int mask) const
{
    if (token.kind == tkIdentifier)
        return true;
    // The range test comes first so that only keyword codes reach TokenClass, and a token without
    // a name is refused because an identifier needs one.
    if (token.kind >= 0 && token.kind <= tkReserved && (TokenClass(token.kind) & mask) && token.name) {
        token.kind = tkIdentifier;
        return true;
    }
    return false;
}

// Stamps the token with the current line, which the lexer has already advanced: a quoted string
// over three lines carries the line of its closing quote.
SmiToken Compiler::MakeToken(int kind, std::string text, SmiName* name) const
{
    return SmiToken{kind, line, name, std::move(text)};
}

// The pushed-back tokens form a stack, so several must be returned last one first to be read again
// in their order.
void Compiler::UngetToken(const SmiToken& token)
{
    pushback_.push_back(token);
}

SmiToken Compiler::GetToken()
{
    // Pushed-back tokens come before both the replay and the lexer, since they were read earlier
    // than anything still to come from either.
    if (!pushback_.empty()) {
        SmiToken t = std::move(pushback_.back());
        pushback_.pop_back();
        return t;
    }
    if (replay_)
        return NextReplayedToken();
    SmiToken t = Lex(input_, false);
    // Recorded only when freshly lexed. A token that is peeked at or rewound passes here once, so
    // it stands in the recording once.
    if (recording_)
        RecordToken(t);
    return t;
}

// Shares the pushback stack and `line` with GetToken but reads in import mode, and neither replays
// nor records.
SmiToken Compiler::GetImportToken(InputFile& file)
{
    if (!pushback_.empty()) {
        SmiToken t = std::move(pushback_.back());
        pushback_.pop_back();
        return t;
    }
    return Lex(file, true);
}

// The caller gets a copy: turning it into an identifier with AcceptAsName does not change the
// token that the next GetToken returns.
SmiToken Compiler::PeekToken()
{
    SmiToken t = GetToken();
    UngetToken(t);
    return t;
}

// For trial parsing: the caller notes the size of lookahead_, reads ahead through this method, and
// gives that size to RewindLookahead to go back.
SmiToken Compiler::GetRecordedToken()
{
    SmiToken t = GetToken();
    lookahead_.push_back(t);
    return t;
}

void Compiler::RewindLookahead(size_t mark)
{
    // The newest token is pushed first, so the oldest ends on top. After reading A, B, C from mark
    // 0 the stack gets C, B, A, and GetToken yields A again. A mark equal to the size does
    // nothing.
    while (lookahead_.size() > mark) {
        pushback_.push_back(lookahead_.back());
        lookahead_.pop_back();
    }
}

// Both ways report the same text and throw; they differ in whether the input is closed first. Lex
// passes !importMode, so the import scan's error leaves it open.
void Compiler::LexError(bool closeInput, std::string_view a, std::string_view b)
{
    if (!closeInput) {
        OutputCompileStatus(fmt::format("{}:{}: {} {} {}\n", currentPath, line, a, b, ""), kOutputError);
        ui.openSourceAt(currentPath, line);
        throw CompileAbort{};
    }
    SmiError(a, b, "");
}

namespace {

// What one step of the SMI lexer met where it stands.
enum class Met : uint8_t {
    Token,      // a token: `kind`, its text `from`..`to`
    Word,       // an identifier or keyword, `from`..`to`
    Directive,  // --DEFAULT, --EXCLUDE or --FORCE-INCLUDE: `directive`
    Underscore, // an underscore where a token starts, passed over (the import scan reads a word there)
    Fault,      // the text holds an error here: `fault`
};

// The errors of the lexer, each the first the text holds where it stands.
enum class LexFault : uint8_t {
    WordTooLong,   // a word of more than kMaxTokenChars characters
    WordComment,   // two hyphens inside a word
    WordHyphenEnd, // a word ending with a hyphen
    NumberTooLong,
    LeadingZero,     // a number of two or more digits starting with 0
    StringEnd,       // no closing quote
    BinHexLineEnd,   // a line end in a binary or hexadecimal string
    BinHexCharacter, // a character that is no hexadecimal digit in one
    BinHexTooLong,
    BinaryDigits, // a binary string with a digit other than 0 and 1
    BinHexLetter, // no B or H after the closing quote
    Colon,        // a colon that does not start "::="
    Character,    // a character that starts no token
};

// Holds offsets into the lexer's text and copies nothing, so it is of use only together with that
// text. For a fault both offsets give the start of the token in error.
struct Lexed {
    Met met = Met::Token;
    int kind = tkEndOfFile;
    size_t from = 0;           // the token's text: the word, the digits, a string's text between its quotes,
    size_t to = 0;             // a binary or hexadecimal string's digits, the punctuation
    bool doubledQuote = false; // a string with a doubled quote: its text differs from the source
    const char* directive = nullptr;
    LexFault fault = LexFault::Character;
};

// The SMI lexer over one text, the one both the parser's and the import scan's readings and the
// whole-file reading take their tokens from. It stands at `pos` on line `line`; each step passes
// over blanks, line ends and comments and reads what follows, counting the lines it passes. A
// fault leaves the line where the error is.
struct SmiLexer {
    // A view only: the owner of the text must keep it alive while the lexer is used.
    std::string_view text;
    size_t pos = 0;
    uint64_t line = 1;

    // Byte 0xFF comes back as 255 and so stays distinct from the -1 for the end, which does not
    // move pos.
    int get() { return pos < text.size() ? static_cast<unsigned char>(text[pos++]) : -1; }
    void unget(int c)
    {
        // After -1 nothing was consumed, so stepping back would return to a character already
        // used.
        if (c >= 0 && pos > 0)
            --pos;
    }

    // In import mode an underscore may start a word; that is the one difference. Once the end is
    // reached, further calls keep returning the end-of-file token.
    Lexed step(bool importMode);

private:
    // Ends the token at the current position, so it must be called after the last character was
    // consumed.
    Lexed token(int kind, size_t from)
    {
        Lexed r;
        r.kind = kind;
        r.from = from;
        r.to = pos;
        return r;
    }
    // FROM: where the token in error starts.
    static Lexed failed(LexFault f, size_t from)
    {
        Lexed r;
        r.met = Met::Fault;
        r.fault = f;
        r.from = r.to = from;
        return r;
    }
};

Lexed SmiLexer::step(bool importMode)
{
    const size_t n = text.size();
    const char* const p = text.data();
    for (;;) {
        // Runs of blanks and line ends, the commonest characters between tokens, are passed over
        // in one go.
        for (uint8_t k; pos < n && (k = CharClass(p[pos]) & (kBlank | kLineEnd)); ++pos)
            line += k == kLineEnd;
        const size_t start = pos;
        const int c = get();
        if (IsLetter(c) || (importMode && c == '_')) {
            // The word is read in place; read a character at a time, it would stop at its 512th
            // character or at the second of two hyphens, whichever comes first.
            while (pos < n && (CharClass(p[pos]) & kWord))
                ++pos;
            const std::string_view word(p + start, pos - start);
            if (word.size() > kMaxTokenChars || word.find("--") != std::string_view::npos) {
                const size_t dashes = word.find("--");
                // Finds where reading by single characters would have stopped, to choose the
                // error. "ab--c" has its hyphens at 2, so stop is 3: a comment fault. With hyphens
                // at 510 stop is 511 and the length fault comes first. Without hyphens a word of
                // 512 or more is cut to 511, also the length fault.
                const size_t stop =
                    std::min(dashes == std::string_view::npos ? word.size() : dashes + 1, kMaxTokenChars);
                return failed(stop == kMaxTokenChars ? LexFault::WordTooLong : LexFault::WordComment, start);
            }
            if (word.back() == '-')
                return failed(LexFault::WordHyphenEnd, start);
            Lexed r = token(tkIdentifier, start);
            r.met = Met::Word;
            return r;
        }
        if (IsDigit(c)) {
            // The count is tested before the next digit is consumed. Digits end at the first other
            // character, so "12ab" gives the number 12 and then the word ab.
            while (pos < n && IsDigit(p[pos])) {
                if (pos - start >= kMaxTokenChars)
                    return failed(LexFault::NumberTooLong, start);
                ++pos;
            }
            // "0" alone passes, while "00" and "07" are faults.
            if (pos - start >= 2 && p[start] == '0')
                return failed(LexFault::LeadingZero, start);
            return token(tkNumber, start);
        }
        switch (c) {
        // Reached outside import mode only, as the word branch takes the underscore there. The
        // step ends here and lets the caller decide: Lex reads on, LexIntoStream gives up.
        case '_': {
            Lexed r;
            r.met = Met::Underscore;
            return r;
        }
        case '"': {
            // A stretch at a time up to the next quote; a doubled quote stands for one.
            bool doubled = false;
            for (;;) {
                const char* quote = static_cast<const char*>(std::memchr(p + pos, '"', n - pos));
                const size_t to = quote ? static_cast<size_t>(quote - p) : n;
                // Line feeds inside the string are counted even when no closing quote follows, so
                // that error is reported at the last line of the text.
                for (const char* nl = p + pos; (nl = static_cast<const char*>(std::memchr(nl, '\n', p + to - nl)));
                     ++nl)
                    ++line;
                pos = to;
                if (!quote)
                    return failed(LexFault::StringEnd, start);
                // For "a""b" the first stretch ends at the doubled quote and reading goes on
                // behind it; the second ends at the real closing quote. The raw text is then a""b
                // with `doubled` set.
                if (to + 1 < n && p[to + 1] == '"') {
                    doubled = true;
                    pos = to + 2;
                    continue;
                }
                break;
            }
            Lexed r;
            r.kind = tkQuotedString;
            r.from = start + 1;
            // The offset is taken before pos steps over the closing quote, which keeps the quote
            // out of the text.
            r.to = pos;
            r.doubledQuote = doubled;
            ++pos;
            return r;
        }
        case '\'': {
            // The end of the text gives -1, which is no hexadecimal digit, and so ends the loop as
            // a character fault. Two quotes with nothing between them pass, giving an empty digit
            // string.
            for (int d; (d = get()) != '\'';) {
                if (d == '\n')
                    return failed(LexFault::BinHexLineEnd, start);
                if (!IsHexDigit(d))
                    return failed(LexFault::BinHexCharacter, start);
                if (pos - 1 - (start + 1) >= kMaxTokenChars)
                    return failed(LexFault::BinHexTooLong, start);
            }
            // pos stands behind the closing quote, hence one less. Only the letter after it tells
            // the base, so the loop above could check no more than hexadecimal digits.
            const size_t digitsEnd = pos - 1;
            const int letter = get();
            Lexed r = token(tkHexString, start);
            r.from = start + 1;
            r.to = digitsEnd;
            // '0102'B is a fault because of the 2, while '0102'H is accepted.
            if (letter == 'B' || letter == 'b') {
                for (size_t i = r.from; i < r.to; ++i)
                    if (p[i] != '0' && p[i] != '1')
                        return failed(LexFault::BinaryDigits, start);
                r.kind = tkBinString;
                return r;
            }
            if (letter == 'H' || letter == 'h')
                return r;
            return failed(LexFault::BinHexLetter, start);
        }
        case '(': return token(tkLParen, start);
        case ')': return token(tkRParen, start);
        case ',': return token(tkComma, start);
        case ';': return token(tkSemicolon, start);
        case '{': return token(tkLBrace, start);
        case '}': return token(tkRBrace, start);
        case '|': return token(tkBar, start);
        // One character of lookahead: in 1..5 the two dots make one token, in 1.3 the character
        // after the dot is given back.
        case '.': {
            const int d = get();
            if (d == '.')
                return token(tkDotDot, start);
            unget(d);
            return token(tkDot, start);
        }
        case ':':
            if (get() == ':' && get() == '=')
                return token(tkAssign, start);
            return failed(LexFault::Colon, start);
        case '-': {
            int d = get();
            if (d != '-') {
                unget(d);
                return token(tkMinus, start);
            }
            d = get();
            // The three directives differ in their first letter, so one character settles which of
            // them to compare with.
            const char* word = d == 'D' ? "DEFAULT" : d == 'E' ? "EXCLUDE" : d == 'F' ? "FORCE-INCLUDE" : nullptr;
            if (word) {
                size_t i = 0;
                // Compares from the first letter again and returns at the last one without reading
                // further. The word must follow the hyphens directly: "-- DEFAULT" is a comment.
                // On a mismatch d holds the first character that did not fit, which the comment
                // code goes on from.
                while (d == static_cast<unsigned char>(word[i])) {
                    ++i;
                    if (word[i] == '\0') {
                        Lexed r = token(tkIdentifier, start);
                        r.met = Met::Directive;
                        r.directive = word;
                        return r;
                    }
                    d = get();
                }
            }
            // An ordinary comment: it runs to the end of the line.
            if (d >= 0 && d != '\n') {
                // Skipped when d is already the line feed, as for a bare "--"; searching then
                // would swallow the following line too.
                const size_t eol = text.find('\n', pos);
                pos = eol == std::string_view::npos ? n : eol + 1;
                d = eol == std::string_view::npos ? -1 : '\n';
            }
            if (d == '\n')
                ++line;
            continue;
        }
        case -1: return token(tkEndOfFile, start);
        default: return failed(LexFault::Character, start);
        }
    }
}

// A string's text: the source between its quotes with each doubled quote made one.
void AppendUndoubled(std::string& out, std::string_view raw)
{
    // Counts on the quotes in `raw` coming in pairs, as step delivers them: of each pair the first
    // is kept and the second skipped. say ""hi"" becomes say "hi".
    for (size_t i = 0; i < raw.size(); ++i) {
        out.push_back(raw[i]);
        if (raw[i] == '"')
            ++i;
    }
}

} // namespace

SmiToken Compiler::Lex(InputFile& in, bool importMode)
{
    // The lexer is made anew for each token and takes up the place and line left by the last one;
    // in.pos and `line` are the state that lasts between calls.
    SmiLexer lexer{in.text(), in.pos, static_cast<uint64_t>(line)};
    Lexed t;
    do {
        t = lexer.step(importMode);
        // Written back before the result is looked at, so an error below is reported with the line
        // the lexer had reached.
        in.pos = lexer.pos;
        line = static_cast<int>(lexer.line);
    } while (t.met == Met::Underscore);
    const std::string_view text = lexer.text.substr(t.from, t.to - t.from);
    switch (t.met) {
    case Met::Word: {
        // Identifiers are interned as well as keywords. A negative code marks a keyword and gives
        // its token code; otherwise the word is an identifier.
        SmiName* n = InternName(text);
        return MakeToken(n->code < 0 ? -n->code : tkIdentifier, {}, n);
    }
    case Met::Directive: {
        // The lookup is used without a test for null, which holds because the directive words are
        // in the keyword table that LoadKeywords has entered.
        SmiName* n = LookupName(t.directive);
        return MakeToken(-n->code, {}, n);
    }
    case Met::Fault: {
        // A fault starts at a consumed character, so this index is inside the text. For the word
        // faults a capital first letter makes the message speak of a type reference.
        const char c = lexer.text[t.from];
        const char* what = c >= 'A' && c <= 'Z' ? "type reference" : "identifier";
        // The cases need no break, because every one of these calls throws.
        switch (t.fault) {
        case LexFault::WordTooLong: SmiErrorHere({what, " too long"});
        case LexFault::WordComment: SmiErrorHere({"white-space required between ", what, " and start of comment"});
        case LexFault::WordHyphenEnd: SmiErrorHere({what, " cannot end with a hyphen"});
        case LexFault::NumberTooLong: SmiError("numeric constant too long", "", "");
        case LexFault::LeadingZero: SmiError("only the number \"0\" may start with a zero", "", "");
        case LexFault::StringEnd: SmiError("unexpected end-of-file", "", "");
        case LexFault::BinHexLineEnd:
            SmiError("unexpected end-of-line while scanning", " binary or hexadecimal string constant", "");
        case LexFault::BinHexCharacter: SmiError("invalid character in binary or hexadecimal", " string constant", "");
        case LexFault::BinHexTooLong: SmiError("binary or hexadecimal string constant too long", "", "");
        case LexFault::BinaryDigits:
            SmiError("binary string constants may contain only", " the digits \"0\" and \"1\"", "");
        case LexFault::BinHexLetter:
            SmiError("expected \"B\" or \"H\" at end of", " binary or hexadecimal string constant", "");
        case LexFault::Colon: LexError(!importMode, "illegal character ':'", "");
        case LexFault::Character: SmiErrorHere({"illegal character \"", std::string_view(&c, 1), "\"."});
        }
        break;
    }
    case Met::Token:
    case Met::Underscore: break;
    }
    switch (t.kind) {
    case tkQuotedString: {
        std::string s;
        // The import scan looks at no string's text.
        if (!(importMode && importScan_)) {
            if (t.doubledQuote)
                AppendUndoubled(s, text);
            else
                s.assign(text);
        }
        // In import mode blanks are removed from the string, but tabs and line feeds stay.
        if (importMode)
            s.erase(std::remove(s.begin(), s.end(), ' '), s.end());
        return MakeToken(tkQuotedString, std::move(s), nullptr);
    }
    // The text is there for messages: SmiExpected can then say that it got end-of-file.
    case tkEndOfFile: return MakeToken(tkEndOfFile, "end-of-file", nullptr);
    default: return MakeToken(t.kind, std::string(text), nullptr);
    }
}

bool Compiler::LexIntoStream(std::string_view text, TokenStream& s, uint32_t stamp)
{
    // The tokens Lex gives the parser, from the same lexer; where Lex would report an error or
    // the import scan would read otherwise (a word at an underscore), this gives up.
    const size_t n = text.size();
    // Ends and sizes are stored in 32 bits, so a text too long for that is left to the
    // token-by-token reading.
    if (n > UINT32_MAX - 64)
        return false;
    // A guess of one token for 24 characters, which spares most regrowth: 24000 characters reserve
    // 1016 places. A stream that already has room keeps it.
    if (s.tokens.capacity() == 0)
        s.tokens.reserve(n / 24 + 16);
    SmiLexer lexer{text};
    uint32_t ln = 1;
    auto push = [&](int kind, size_t end, size_t value, uint32_t copied) {
        s.tokens.push_back(TokenStream::Token{ln << 9 | copied << 8 | static_cast<uint32_t>(kind),
                                              static_cast<uint32_t>(end), static_cast<uint32_t>(value)});
    };
    // A text that differs from the source, kept in `texts`.
    auto pushCopied = [&](int kind, size_t end, std::string_view copy) {
        TokenStream::Span c;
        // An offset and not a pointer, since `texts` may move when it grows.
        c.at = static_cast<uint32_t>(s.texts.size());
        c.size = static_cast<uint32_t>(copy.size());
        c.copied = true;
        s.texts.append(copy);
        // Must come before the span is added: the size of `copies` at this moment is the index the
        // new span will get.
        push(kind, end, s.copies.size(), 1);
        s.copies.push_back(c);
    };
    auto pushName = [&](SmiName* name, size_t end) {
        push(TokenStream::kName, end, StreamWord(s, stamp, name, text, end), 0);
    };
    std::string copy;
    for (;;) {
        const Lexed t = lexer.step(false);
        // kMaxLine guards the bits left for the line in the packed word. On false the stream still
        // holds the tokens read so far, without an end-of-file token, so the caller must not use
        // it as complete.
        if (t.met == Met::Fault || t.met == Met::Underscore || lexer.line > TokenStream::kMaxLine)
            return false;
        ln = static_cast<uint32_t>(lexer.line);
        const size_t end = lexer.pos;
        const std::string_view token = text.substr(t.from, t.to - t.from);
        if (t.met == Met::Word) {
            pushName(InternName(token), end);
        } else if (t.met == Met::Directive) {
            pushName(LookupName(t.directive), end);
        } else if (t.kind == tkEndOfFile) {
            // This text does not occur in the source, so it has to be copied. The token also
            // closes the stream.
            pushCopied(tkEndOfFile, end, "end-of-file");
            return true;
        } else if (t.doubledQuote) {
            copy.clear();
            AppendUndoubled(copy, token);
            pushCopied(tkQuotedString, end, copy);
        } else {
            // Just the size is kept, as the text can be found again from `end`. How far back it
            // lies depends on the kind: a number ends at `end`, a quoted string one before it
            // because of the quote, a hexadecimal string two before it because of quote and
            // letter.
            push(t.kind, end, token.size(), 0);
        }
    }
}

// The rest of the current line after blanks and tabs, the line feed consumed and counted.
std::string Compiler::ReadRestOfLine(size_t limit, bool& tooLong)
{
    // Comes first because the characters are then taken straight from input_, past the token
    // reading.
    LeaveTokenStream();
    tooLong = false;
    int c = input_.get();
    while (c == ' ' || c == '\t')
        c = input_.get();
    std::string text;
    // Characters beyond the limit are dropped but still consumed, so the next reading starts on
    // the following line. With limit 3, "abcd" returns "abc" and sets tooLong.
    while (c >= 0 && c != '\n') {
        if (text.size() >= limit)
            tooLong = true;
        else if (c != '\r')
            text.push_back(static_cast<char>(c));
        c = input_.get();
    }
    // A last line without a line feed ends at the end of the input and adds nothing to the count.
    if (c == '\n')
        ++line;
    return text;
}

} // namespace mibc
