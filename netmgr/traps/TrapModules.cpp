/*
 * Reads trap definition files into modules, writes modules back in the same text form, and finds
 * the module that fits a trap's OID. Reading goes from a folder to its files, from a file to one
 * joined text per module, and from that text to a recursive descent parse. The parse methods share
 * the text pointer, the position and the current token: each block's method is entered with its
 * keyword as the current token and, on success, leaves the block's closing brace as the current
 * one, which the caller's loop relies on. A module joins the list only once its whole body has
 * parsed. Writing formats the modules of one file together and parses the result again before it
 * goes to disk.
 */
#include "TrapModules.h"

#include <plat/Paths.h>

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstring>

#include <dirent.h>

namespace netmgr::traps {

namespace {

// The order matters: NextToken sets keyword_ to the position here plus one, and the parse methods
// compare with those numbers (TRAP_MODULE is 1, SYNTAX is 6). 0 means no keyword.
constexpr const char* const kKeywords[] = {"TRAP_MODULE", "OBJECT_ID", "INSTANCE", "OBJECT", "DESCRIPTION", "SYNTAX"};
constexpr const char* kDelimiters = "<>{}=;:,.";

// Each character that ends a word must be a blank NextToken skips or have a case in its switch.
// Otherwise its default branch would take an empty word and stay at the same position.
bool EndsWord(char c)
{
    // strchr also finds the terminating zero of the list, so without the first test a zero byte in
    // the text would count as a delimiter.
    return (c != '\0' && std::strchr(kDelimiters, c) != nullptr) || c == '\t' || c == '\r' || c == ' ';
}

// Leading decimal digits with an optional sign; the rest is ignored. Kept within 32 bits.
std::int32_t LeadingNumber(const std::string& text)
{
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        negative = text[i++] == '-';
    long long v = 0;
    // The cap at 2^32 keeps v * 10 from overflowing however many digits follow, and still lies
    // outside the 32-bit range, so the clamp below sees it: "4294967295" gives 2147483647, "-3"
    // gives -3, and a text without digits gives 0.
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i)
        v = std::min<long long>(v * 10 + (text[i] - '0'), 1LL << 32);
    v = negative ? -v : v;
    return static_cast<std::int32_t>(std::clamp<long long>(v, INT32_MIN, INT32_MAX));
}

// A sub-identifier: the token's leading digits as an unsigned 32-bit number.
bool SubIdentifier(const std::string& text, std::uint32_t& out)
{
    unsigned long long v = 0;
    std::size_t i = 0;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
        v = v * 10 + static_cast<unsigned>(text[i] - '0');
        // Checked after each digit, so v never grows far enough to wrap: "4294967295" is accepted,
        // "4294967296" is refused.
        if (v > UINT32_MAX)
            return false;
    }
    out = static_cast<std::uint32_t>(v);
    return i > 0;
}

bool IsComment(const std::string& line)
{
    std::size_t i = line.find_first_not_of(" \t");
    return i != std::string::npos && line[i] == '#';
}

} // namespace

// The module keeps ownership of the item returned. When two items have the same number the first
// one read is found; null when none has it.
CTrapItem* CTrapModule::FindItem(std::int32_t number) const
{
    for (const auto& item : Items)
        if (item->Number == number)
            return item.get();
    return nullptr;
}

CTrapInfoParser::CTrapInfoParser(TrapFileReporter report) : report_(std::move(report)) {}

std::string TrapFolderPath(const std::string& folder)
{
    return folder.empty() ? plat::resolvePath(kTrapFolder) : folder;
}

// Cuts a file's content into one text per module, with comment lines and line ends taken out. The
// end mark is looked for anywhere in a line, and the whole line belongs to the module it ends.
std::vector<std::string> SplitModuleTexts(const std::string& content)
{
    std::vector<std::string> texts;
    std::string text;
    bool open = false;
    std::size_t start = 0;
    while (start < content.size()) {
        std::size_t end = content.find('\n', start);
        std::string line = content.substr(start, end == std::string::npos ? std::string::npos : end - start);
        start = end == std::string::npos ? content.size() : end + 1;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (IsComment(line))
            continue;
        // Lines are joined with nothing between them, so only a blank or a delimiter at the seam
        // keeps two words apart: "up" followed by a line "down" becomes "updown", while "{"
        // followed by "OBJECT_ID" still gives two tokens.
        text += line;
        open = true;
        if (line.find("ENDOF_MODULE") != std::string::npos) {
            // Part of the end mark stays behind: "}ENDOF_MODULE" becomes "}ENDOF_MODU". The parse
            // ends at the module's closing brace and does not reach it.
            text.resize(text.size() >= 2 ? text.size() - 2 : 0);
            texts.push_back(std::move(text));
            text.clear();
            open = false;
        }
    }
    // A last module without an end mark is still handed on. Blank lines after the last mark also
    // make a text, in which ParseModule finds no module.
    if (open)
        texts.push_back(std::move(text));
    return texts;
}

int CTrapInfoParser::ParseFiles(const std::string&, TrapModuleList& modules, const std::string& folder)
{
    const std::string dir = TrapFolderPath(folder);
    std::vector<std::string> names;
    if (DIR* d = ::opendir(dir.c_str())) {
        while (dirent* e = ::readdir(d)) {
            std::string name = e->d_name;
            std::string lower = name;
            std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
            // The extension may stand anywhere in the name and in either case, so "A.TRF" and
            // "a.trf.bak" are both read.
            if (lower.find(".trf") != std::string::npos)
                names.push_back(name);
        }
        ::closedir(d);
    }
    // readdir gives no fixed order. Sorting makes the order of the modules repeatable, and with it
    // which of two modules of the same name is kept, as the first one read wins.
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        std::string content;
        std::string error;
        // A file that cannot be read is reported and skipped; the others still load. A folder that
        // cannot be opened gives no names, and the result is 0 all the same.
        if (!plat::readFile(dir + "/" + name, content, &error)) {
            if (report_)
                report_(error);
            continue;
        }
        ParseText(content, name, modules);
    }
    return 0;
}

void CTrapInfoParser::ParseText(const std::string& content, const std::string& fileName, TrapModuleList& modules)
{
    for (const std::string& text : SplitModuleTexts(content)) {
        std::size_t before = modules.size();
        // A text that fails or repeats a known name adds nothing, and the texts after it are still
        // parsed. The file name is set here because ParseModule does not know it;
        // WriteTrapModuleFile later groups modules by it.
        if (ParseModule(text, modules) == Ok && modules.size() > before)
            modules.back()->FileName = fileName;
    }
}

// Moves to the next token, setting its kind, text and keyword number. At the end of the text the
// position stays put, so each further call gives the end again.
void CTrapInfoParser::NextToken()
{
    const std::string& t = *text_;
    while (pos_ < t.size() && (t[pos_] == ' ' || t[pos_] == '\t'))
        ++pos_;
    token_.clear();
    keyword_ = 0;
    if (pos_ >= t.size()) {
        // The end counts as a Separator, told apart by keyword_ 10. A loop that accepts any token
        // must therefore test for the end itself, or it would never finish.
        kind_ = Separator;
        keyword_ = 10;
        return;
    }
    const char c = t[pos_];
    switch (c) {
    case '\r':
        kind_ = Separator;
        keyword_ = 9;
        // A carriage return is taken together with the character after it; the minimum keeps the
        // position inside the text when it is the last one.
        pos_ = std::min(pos_ + 2, t.size());
        return;
    case '=':
    case ';':
    case ',': kind_ = Separator; break;
    case '{': kind_ = Open; break;
    case '}': kind_ = Close; break;
    case '.': kind_ = Dot; break;
    case '<': kind_ = Less; break;
    case '>': kind_ = Greater; break;
    case ':': kind_ = Identifier; break; // ends words, stands for itself
    default: {
        // Only the first character decides the kind: "12abc" is one Number token, while "-5" is an
        // Identifier, so a signed value passes only where the kind is not checked, as in
        // ParseSyntax.
        kind_ = std::isdigit(static_cast<unsigned char>(c)) ? Number : Identifier;
        std::size_t end = pos_;
        while (end < t.size() && !EndsWord(t[end]))
            ++end;
        token_.assign(t, pos_, end - pos_);
        pos_ = end;
        if (kind_ == Identifier)
            for (int i = 0; i < 6; ++i)
                if (token_ == kKeywords[i]) {
                    kind_ = Keyword;
                    keyword_ = i + 1;
                }
        return;
    }
    }
    token_.assign(1, c);
    ++pos_;
}

// Returns false in every case, so a caller can report and give up in one statement.
bool CTrapInfoParser::Fail(const char* message)
{
    if (report_ && message)
        report_(message);
    return false;
}

// Parses the first module in the text. With `parsed` the module goes to the caller and the list
// stays unchanged, though its names still count as taken.
CTrapInfoParser::Result CTrapInfoParser::ParseModule(const std::string& text, TrapModuleList& modules,
                                                     std::unique_ptr<CTrapModule>* parsed)
{
    // Only the address is kept, so the text must outlive the parse.
    text_ = &text;
    pos_ = 0;
    do {
        NextToken();
        if (AtEnd())
            return NoModule;
    } while (!(kind_ == Keyword && keyword_ == 1));
    auto module = std::make_unique<CTrapModule>();
    NextToken();
    module->Name = token_;
    // Compared before the body is read, so a repeated name ends here without any message about its
    // contents.
    for (const auto& m : modules)
        if (m->Name == module->Name)
            return Duplicate;
    NextToken(); // the "{" after the name
    while (!NextIsClose()) {
        bool ok = false;
        if (kind_ == Keyword && keyword_ == 2)
            ok = ParseObjectId(*module);
        else if (kind_ == Keyword && keyword_ == 3)
            ok = ParseInstance(*module);
        else
            Fail("Bad TrapInfo, please check the rule");
        if (!ok)
            return Failed;
    }
    if (parsed)
        *parsed = std::move(module);
    else
        modules.push_back(std::move(module));
    return Ok;
}

bool CTrapInfoParser::ExpectOpen(const char* message)
{
    NextToken();
    return kind_ == Open || Fail(message);
}

bool CTrapInfoParser::NextIsClose()
{
    NextToken();
    return kind_ == Close;
}

bool CTrapInfoParser::ParseObjectId(CTrapModule& module)
{
    if (!ExpectOpen("Bad Object_ID Description[lost { ]"))
        return false;
    // Dots only separate: "1.3.6" arrives as five tokens and gives three numbers, and "1 3 6"
    // gives the same. The end of the text is no Number, so an unclosed block fails here.
    while (!NextIsClose()) {
        if (kind_ == Dot)
            continue;
        std::uint32_t id = 0;
        if (kind_ != Number || !SubIdentifier(token_, id) || module.OidLength() >= kMaxTrapOidLength)
            return Fail("Bad OID Description[Oid string]");
        module.EnterpriseOid.push_back(id);
    }
    return true;
}

bool CTrapInfoParser::ParseInstance(CTrapModule& module)
{
    NextToken();
    if (kind_ != Number)
        return Fail("Bad Instance ID");
    auto item = std::make_unique<CTrapItem>();
    item->Number = LeadingNumber(token_);
    if (!ExpectOpen("Bad Index Block"))
        return false;
    // The item lives on the heap, so this reference stays valid once the pointer has moved into
    // the list. If the block fails later, the half-filled item goes with the module, which
    // ParseModule drops.
    CTrapItem& ref = *item;
    module.Items.push_back(std::move(item));
    while (!NextIsClose()) {
        bool ok = false;
        if (kind_ == Keyword && keyword_ == 4)
            ok = ParseObject(ref);
        else if (kind_ == Keyword && keyword_ == 5)
            ok = ParseDescription(ref);
        else
            Fail("Bad trap instance block");
        if (!ok)
            return false;
    }
    return true;
}

// Reads an object identifier, a type and an alias in angle brackets, then either the closing brace
// or a SYNTAX block. Identifier and type are one token each, so a dot inside either makes the
// object fail.
bool CTrapInfoParser::ParseObject(CTrapItem& item)
{
    if (!ExpectOpen("Bad Object [lost { ]"))
        return false;
    auto cell = std::make_unique<CTrapCell>();
    NextToken();
    cell->Oid = token_;
    NextToken();
    if (kind_ != Separator)
        return Fail("Bad Object pair, -- lost ,");
    NextToken();
    cell->Type = token_;
    NextToken();
    if (kind_ != Separator)
        return Fail("no ,");
    NextToken();
    if (kind_ != Less)
        return Fail("lost <");
    for (;;) {
        NextToken();
        if (kind_ == Greater)
            break;
        if (AtEnd())
            return Fail("Bad Object [lost > ]");
        // The alias is rebuilt from tokens with one space between them: "<Link  state>" gives
        // "Link state", and "<a.b>" gives "a . b".
        cell->Alias += token_ + " ";
    }
    if (!cell->Alias.empty())
        cell->Alias.pop_back();
    CTrapCell& ref = *cell;
    item.Cells.push_back(std::move(cell));
    NextToken();
    if (kind_ == Close)
        return true;
    if (kind_ == Keyword && keyword_ == 6) {
        if (!ParseSyntax(ref))
            return false;
        NextToken(); // the "}" of the object
        return true;
    }
    return Fail("Bad Object, -- lost SYNTAX");
}

// Reads pairs of name and number, with a separator after each part, the last one included: "up, 1,
// down, 2," gives two options. An empty block leaves HasSyntax unset.
bool CTrapInfoParser::ParseSyntax(CTrapCell& cell)
{
    if (!ExpectOpen("Bad Syntax"))
        return false;
    while (!NextIsClose()) {
        if (AtEnd())
            return Fail("Bad Syntax [lost } ]");
        OptionData option;
        option.Name = token_;
        NextToken();
        if (kind_ != Separator || AtEnd())
            return Fail("Bad Syntax-- lost ,");
        NextToken();
        if (AtEnd())
            return Fail("Bad Syntax [lost } ]");
        option.Value = LeadingNumber(token_);
        cell.Options.push_back(std::move(option));
        cell.HasSyntax = true;
        NextToken();
        if (kind_ != Separator || AtEnd())
            return Fail("Bad Syntax [lost \",\"]");
    }
    return true;
}

bool CTrapInfoParser::ParseDescription(CTrapItem& item)
{
    do {
        NextToken();
        if (AtEnd())
            return Fail("Bad Description [lost { ]");
    } while (kind_ != Open);
    std::string description;
    while (!NextIsClose()) {
        if (AtEnd())
            return Fail("Bad Description [lost } ]");
        // Each token gets a space before it, so a parsed description starts with one: "Link down"
        // is stored as " Link down". Reading that form back gives the same text again.
        description += " " + token_;
    }
    item.Description = std::move(description);
    return true;
}

// Writes what SplitModuleTexts and the parser read. As lines are joined without a separator, each
// one starts with a tab or follows a brace, and the end mark has a line to itself.
std::string FormatTrapModules(const std::vector<const CTrapModule*>& modules)
{
    std::string out;
    for (const CTrapModule* m : modules) {
        out += fmt::format("TRAP_MODULE {} {{\r\n", m->Name);
        out += "OBJECT_ID { ";
        // The bound is written as i + 1 < size because size - 1 would wrap for an empty OID.
        for (std::size_t i = 0; i + 1 < m->EnterpriseOid.size(); ++i)
            out += fmt::format("{}.", m->EnterpriseOid[i]);
        if (!m->EnterpriseOid.empty())
            out += fmt::format("{}", m->EnterpriseOid.back());
        out += " }\r\n";
        for (const auto& item : m->Items) {
            out += fmt::format("\tINSTANCE {} {{\r\n", item->Number);
            for (const auto& cell : item->Cells) {
                out += fmt::format("\t\tOBJECT {{ {} , {}, <{}>", cell->Oid, cell->Type, cell->Alias);
                if (cell->HasSyntax) {
                    out += "\r\n\t\t\tSYNTAX {\r\n";
                    for (const OptionData& o : cell->Options)
                        out += fmt::format("\t\t\t\t{}, {},\r\n", o.Name, o.Value);
                    out += "\t\t\t}\r\n\t\t}\r\n";
                } else {
                    out += " }\r\n";
                }
            }
            out += fmt::format("\t\tDESCRIPTION {{\r\n\t\t\t{}\r\n\t\t}}\r\n", item->Description);
            out += "\t}\r\n";
        }
        out += "}\r\nENDOF_MODULE\r\n";
    }
    return out;
}

bool SameDefinitions(const CTrapModule& a, const CTrapModule& b)
{
    if (a.Name != b.Name || a.EnterpriseOid != b.EnterpriseOid || a.Items.size() != b.Items.size())
        return false;
    for (std::size_t i = 0; i < a.Items.size(); ++i) {
        const CTrapItem& x = *a.Items[i];
        const CTrapItem& y = *b.Items[i];
        if (x.Number != y.Number || x.Description != y.Description || x.Cells.size() != y.Cells.size())
            return false;
        for (std::size_t c = 0; c < x.Cells.size(); ++c) {
            const CTrapCell& p = *x.Cells[c];
            const CTrapCell& q = *y.Cells[c];
            // A SYNTAX block without options reads back as none at all, so both forms count as
            // equal here; otherwise such a cell could never pass the check before writing.
            const bool ps = p.HasSyntax && !p.Options.empty();
            const bool qs = q.HasSyntax && !q.Options.empty();
            if (p.Oid != q.Oid || p.Type != q.Type || p.Alias != q.Alias || ps != qs || (ps && p.Options != q.Options))
                return false;
        }
    }
    return true;
}

// Replaces the whole file, so the loaded modules that share its name are written along with this
// one, in list order. False without a message means the text would not read back the same; only a
// bad name or a failed write is reported.
bool WriteTrapModuleFile(const CTrapModule& module, const TrapModuleList& loaded, const TrapFileReporter& report,
                         const std::string& folder)
{
    std::vector<const CTrapModule*> ofFile;
    for (const auto& m : loaded)
        if (m->FileName == module.FileName)
            ofFile.push_back(m.get());
    // The module is looked for by address, not by name. A separate copy of a loaded module is
    // added beside it, and the repeated name then makes the count below differ.
    if (std::find(ofFile.begin(), ofFile.end(), &module) == ofFile.end())
        ofFile.push_back(&module);
    const std::string text = FormatTrapModules(ofFile);
    // The format has no escapes: a text that would read back otherwise is not written.
    TrapModuleList back;
    CTrapInfoParser quiet;
    quiet.ParseText(text, module.FileName, back);
    if (back.size() != ofFile.size())
        return false;
    // Catches texts that change the structure or get lost, such as a "}" inside a description. A
    // description must also be in the parser's own form, with one space before each token.
    for (std::size_t i = 0; i < back.size(); ++i)
        if (!SameDefinitions(*back[i], *ofFile[i]))
            return false;
    // A slash is refused so that the name cannot lead out of the trap folder.
    if (module.FileName.empty() || module.FileName.find('/') != std::string::npos ||
        !plat::writeFileAtomic(TrapFolderPath(folder) + "/" + module.FileName, text)) {
        if (report)
            report("Warning: Couldn't to openf file!");
        return false;
    }
    return true;
}

// Finds the first module, in list order, whose OID is a prefix of the trap's: 1.3.6 fits 1.3.6.1.
// A longer match further on is not preferred, and a module with an empty OID fits every trap.
CTrapModule* FindTrapModule(const TrapModuleList& modules, const std::vector<std::uint32_t>& trapOid)
{
    // The length test has to come first, as std::equal reads as many numbers from trapOid as the
    // module's OID has.
    for (const auto& m : modules)
        if (m->EnterpriseOid.size() <= trapOid.size() &&
            std::equal(m->EnterpriseOid.begin(), m->EnterpriseOid.end(), trapOid.begin()))
            return m.get();
    return nullptr;
}

} // namespace netmgr::traps
