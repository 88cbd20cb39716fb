// Top of the parser: modules, their header, EXPORTS and IMPORTS, the directive comments and the
// dispatch of every assignment of a module body.
#include "Compiler.h"

#include <fmt/format.h>

namespace mibc {

namespace {

// DEFAULT options: the method-routine field each sets and whether it marks asynchronous routines.
struct DefaultOption {
    // Token kind of the option word; ParseDefaultDirective compares it with the token that follows
    // DEFAULT.
    int code;
    // Index into a node's methods array, where the option's text is kept.
    int field;
    int kind; // 0 plain text, 1 synchronous routine, 2 asynchronous routine
};
// The synchronous and asynchronous rows of an operation share one field, so a node holds a single
// routine text per operation. Which kind it is shows only in the node's nfSyncMethods or
// nfAsyncMethods flag.
const DefaultOption kDefaultOptions[] = {
    {tkGetFunction, mfGetFunction, 1},
    {tkGetFunctionAsync, mfGetFunction, 2},
    {tkSetFunction, mfSetFunction, 1},
    {tkSetFunctionAsync, mfSetFunction, 2},
    {tkTestFunction, mfTestFunction, 1},
    {tkTestFunctionAsync, mfTestFunction, 2},
    {tkNextFunction, mfNextFunction, 1},
    {tkNextFunctionAsync, mfNextFunction, 2},
    {tkCookie, mfCookie, 0},
    {tkLocator, mfLocator, 0},
    {tkViewMask, mfViewMask, 0},
    {tkWriteMask, mfWriteMask, 0},
    {tkOutfile, mfOutput, 0},
    {tkLeafName, mfLeafName, 0},
    {tkNodeType, mfNodeType, 0},
};

} // namespace

// ---------------------------------------------------------------------------------------------
// Reference checkers

void Compiler::ExpectModuleReference(const SmiToken& t)
{
    // The kind is tested first because the case test and its message read t.name, which the code
    // relies on only for identifier tokens. The other checkers below keep the same order.
    if (t.kind != tkIdentifier)
        SmiExpected("a module reference", t);
    if (!StartsUpper(t.name))
        SmiErrorAt(t.line, {"The module reference \"", t.name->text, "\" must start with an uppercase letter."});
}

void Compiler::ExpectValueReference(const SmiToken& t)
{
    if (t.kind != tkIdentifier)
        SmiExpected("a value reference", t);
    // Values and types are told apart by the case of their first letter alone, so this is the
    // mirror image of ExpectTypeReference.
    if (!StartsLower(t.name))
        SmiErrorAt(t.line, {"The value reference \"", t.name->text, "\" must start with a lowercase letter."});
}

void Compiler::ExpectTypeReference(const SmiToken& t)
{
    if (t.kind != tkIdentifier)
        SmiExpected("a type reference", t);
    if (!StartsUpper(t.name))
        SmiErrorAt(t.line, {"The type reference \"", t.name->text, "\" must start with an uppercase letter."});
}

void Compiler::ExpectIdentifier(const SmiToken& t)
{
    if (t.kind != tkIdentifier)
        SmiExpected("an identifier", t);
    if (!StartsLower(t.name))
        SmiErrorAt(t.line, {"The identifier \"", t.name->text, "\" must start with a lowercase letter."});
}

void Compiler::ExpectDescriptor(const SmiToken& t)
{
    // Accepts the same tokens as ExpectIdentifier and ExpectValueReference; only the wording of
    // the messages differs.
    if (t.kind != tkIdentifier)
        SmiExpected("a descriptor", t);
    if (!StartsLower(t.name))
        SmiErrorAt(t.line, {"The descriptor \"", t.name->text, "\" must start with a lowercase letter."});
}

// ---------------------------------------------------------------------------------------------
// Files and modules

bool Compiler::ParseFile()
{
    try {
        // A module is parsed before the first look for end-of-file, so an input without any module
        // is reported by ParseModule's header check and does not count as an empty success.
        for (;;) {
            ParseModule();
            SmiToken t = GetToken();
            // Counted only after ParseModule returns, because that call writes to
            // stored[storedCount]. It comes before the end-of-file test so that the last module of
            // the file is counted too.
            if (storeMode)
                ++storedCount;
            if (t.kind == tkEndOfFile)
                break;
            // The token read to detect end-of-file is the name of the next module, so it has to go
            // back for ParseModuleIdentifier.
            UngetToken(t);
        }
    } catch (const CompileAbort&) {
        // An error or a stop request unwinds to here from any depth of the parse, which ends the
        // whole file: modules after the failing one are not read.
        errorFlag = true;
    }
    return !errorFlag;
}

void Compiler::ParseModuleIdentifier(SmiName*& name, SmiNode*& node, int& nameLine)
{
    SmiToken t = GetToken();
    ExpectModuleReference(t);
    name = t.name;
    nameLine = t.line;
    // A null node tells callers that the name came without an object identifier, which selects
    // lookup by name in ParseImports.
    node = nullptr;
    SmiToken next = GetToken();
    // Put back in either case: ParseOidValue expects to read the left brace itself, and any other
    // token belongs to the caller.
    UngetToken(next);
    if (next.kind == tkLBrace)
        node = ParseOidValue(nullptr);
}

void Compiler::CheckModuleOid(SmiName* name, SmiNode* node, bool assigned, int atLine)
{
    // A module without an object identifier has nothing that could clash.
    if (!node)
        return;
    SmiModule* owner = nullptr;
    bool ownerAssigned = false;
    for (SmiModule* m : modules) {
        // The module being parsed exists as a record only once its header was read.
        if (!assigned && m == currentModule)
            continue;
        // Comparing pointers is enough because ParseOidValue walks to an existing child before it
        // makes a new one, so equal identifiers end at the same node. An assigned identifier takes
        // precedence; a module's MODULE-IDENTITY node is looked at only when it has none.
        if (m->assignedIdentifier ? m->assignedIdentifier == node : (m->identity && m->identity->node == node)) {
            owner = m;
            ownerAssigned = m->assignedIdentifier != nullptr;
            break;
        }
    }
    if (!owner)
        return;
    const char* kind = assigned ? "assigned identifier" : "module identity";
    // Sharing an identifier is reported as a conflict between two modules when the names differ,
    // or when one holds it as assigned identifier and the other through its identity. What gets
    // past this has the same name and the same kind, so the rest only chooses the better message.
    if (owner->name != name || ownerAssigned != assigned) {
        const char* other =
            ownerAssigned == assigned ? "one" : (ownerAssigned ? "assigned identifier" : "module identity");
        SmiErrorAt(atLine, {"The ", kind, " for \"", name->text, "\" conflicts with the ", other, " for \"",
                            owner->name->text, "\"."});
    }
    // Counts how often the current file stands in the list of processed files. With "a.mib, b.mib,
    // a.mib" and the current path "a.mib", the count is 2 and the message suggests that the file
    // was listed twice. Entries are compared whole, so "aa.mib" does not match.
    int count = 0;
    size_t start = 0;
    for (;;) {
        size_t sep = processedFiles.find(", ", start);
        std::string entry = processedFiles.substr(start, sep == std::string::npos ? std::string::npos : sep - start);
        if (entry == currentPath)
            ++count;
        if (sep == std::string::npos)
            break;
        start = sep + 2;
    }
    if (count >= 2)
        SmiErrorAt(atLine, {"Duplicate module name and ", kind, ".  (Did you list the file \"", currentPath,
                            "\" more than once?)"});
    SmiErrorAt(atLine, {kind, " conflicts with the one for a previous module with the same module name."});
}

void Compiler::ParseModule()
{
    // Taken before the first token is read, so that messages about the module as a whole point to
    // its start.
    const int moduleLine = line;
    SmiName* name = nullptr;
    SmiNode* assigned = nullptr;
    int nameLine = 0;
    ParseModuleIdentifier(name, assigned, nameLine);
    if (storeMode) {
        // The slot is made on demand; SetFirstAssignmentName uses the same index later for the
        // same module.
        if (static_cast<size_t>(storedCount) >= stored.size())
            stored.resize(storedCount + 1);
        stored[storedCount].moduleName = name->text;
    }
    // Done before the new record is created, so the modules searched are those that came earlier.
    CheckModuleOid(name, assigned, true, moduleLine);
    SmiModule* existing = FindModule(name);
    // A repeated name is fatal only for the built-in modules. For others both records are flagged,
    // and from then on ParseImports refuses the bare name as ambiguous and wants an object
    // identifier with it.
    if (existing) {
        if (existing == rfc1155Module || existing == rfc1212Module || existing == isoModule || name->text == "RFC-1215")
            SmiErrorAt(moduleLine, {"RFC1155, RFC1212, and RFC1215",
                                    " are built in to the MIB compiler; don't include them in your input file list."});
        if (existing == snmpv2SmiModule || existing == snmpv2TcModule || existing == snmpv2ConfModule ||
            existing == snmpv2TmModule)
            SmiErrorAt(moduleLine, {"SNMPv2-SMI, SNMPv2-TC, SNMPv2-CONF, and SNMPv2-TM",
                                    " are built in to the MIB compiler; don't include them in your input file list."});
        SmiWarningAt(moduleLine, {"Duplicate module name \"", name->text, "\"."});
        existing->flags |= mfDuplicateName;
    }
    SmiModule* m = NewModule(name);
    // Until this point currentModule is still the previous module, or null for the first one,
    // which ParseOidValue tests when a header holds an unknown name. The parsers below store what
    // they read through currentModule, so it must be set before them.
    currentModule = m;
    AppendModule(m);
    m->assignedIdentifier = assigned;
    if (existing)
        m->flags |= mfDuplicateName;

    SmiToken t = GetToken();
    while (t.kind == tkFORCE_INCLUDE) {
        ParseForceInclude(t);
        t = GetToken();
    }
    while (t.kind == tkDEFAULT) {
        // The root node together with the empty name stands for the global defaults;
        // ParseDefaultDirective recognizes them by that name.
        ParseDefaultDirective(t, root(), wk.empty);
        t = GetToken();
    }
    while (t.kind == tkEXCLUDE)
        t = GetToken();
    if (t.kind != tkDEFINITIONS)
        SmiExpected("DEFINITIONS", t);
    t = ExpectToken(tkAssign, "::=");
    t = ExpectToken(tkBEGIN, "BEGIN");
    const int bodyLine = line;
    ParseExports();
    ParseImports();
    // These checks must follow ParseImports, since it is the imports that set mfSmiV2.
    if (m->flags & mfSmiV2) {
        if (assigned)
            SmiWarningAt(moduleLine, {"SNMPv2 information modules may not specify an AssignedIdentifier between the "
                                      "module name and the \"DEFINITIONS\" keyword."});
        // An empty EXPORTS clause leaves the list empty and sets only the flag, so both have to be
        // looked at.
        if ((m->flags & mfExportsNothing) || !m->exports.empty())
            SmiWarningAt(bodyLine, {"SNMPv2 information modules may not specify an EXPORTS clause."});
    }
    for (;;) {
        t = GetToken();
        if (t.kind == tkEND)
            break;
        if (t.kind == tkEndOfFile)
            SmiErrorHere({"Unexpected end-of-file"});
        // The program is ending: the compile stops here, nothing of it is stored.
        if (ui.stopRequested()) {
            CloseInput();
            throw CompileAbort{};
        }
        // The token was read only to look for END or end-of-file; it is the name that
        // ParseAssignment reads first.
        UngetToken(t);
        ParseAssignment();
        // Set after the call, so that during the first assignment ParseAssignment still finds it
        // clear and can check that an SNMPv2 module begins with MODULE-IDENTITY.
        m->flags |= mfHasAssignment;
    }
    // Runs only once END was reached, when the module's assignments have been read.
    if (moduleChecks)
        moduleChecks(*this);
}

void Compiler::ParseExports()
{
    SmiToken t = GetToken();
    if (t.kind != tkEXPORTS) {
        UngetToken(t);
        return;
    }
    SmiModule* m = currentModule;
    t = GetToken();
    if (t.kind == tkSemicolon) {
        // "EXPORTS ;" needs its own flag: an empty export list alone means that there is no
        // restriction, which is how ParseImports treats it.
        m->flags |= mfExportsNothing;
        return;
    }
    for (;;) {
        if (!AcceptAsName(t, 8))
            SmiExpected("a string", t);
        m->exports.push_back({t.name, 0, t.line});
        t = GetToken();
        if (t.kind == tkComma) {
            t = GetToken();
            continue;
        }
        if (t.kind != tkSemicolon)
            SmiExpected("semicolon", t);
        break;
    }
    auto& ex = m->exports;
    for (size_t i = 0; i < ex.size(); ++i) {
        for (size_t j = i + 1; j < ex.size(); ++j) {
            if (ex[j].name != ex[i].name)
                continue;
            // Flag 1 marks a name that occurs more than once, flag 2 its later occurrences. A name
            // listed three times gives one warning: the first pair sets flag 1 on the first entry,
            // and later comparisons find it set on their earlier entry.
            if (!(ex[i].flags & 1))
                SmiWarningAt(ex[j].line, {"\"", ex[i].name->text, "\" multiply exported."});
            ex[i].flags |= 1;
            ex[j].flags |= 1 | 2;
        }
    }
}

void Compiler::ParseImports()
{
    SmiToken t = GetToken();
    if (t.kind != tkIMPORTS) {
        UngetToken(t);
        return;
    }
    SmiModule* cur = currentModule;
    t = GetToken();
    for (;;) {
        // One group: names, FROM, module identifier.
        const size_t first = cur->imports.size();
        for (;;) {
            if (!AcceptAsName(t, 8))
                SmiExpected("a string", t);
            cur->imports.push_back({nullptr, t.name, 0, t.line});
            ++importCount;
            t = GetToken();
            if (t.kind == tkComma) {
                t = GetToken();
                continue;
            }
            if (t.kind == tkFROM)
                break;
            SmiExpected("comma or FROM", t);
        }
        SmiName* modName = nullptr;
        SmiNode* modNode = nullptr;
        int modLine = 0;
        ParseModuleIdentifier(modName, modNode, modLine);
        SmiModule* src = nullptr;
        // With an object identifier the node alone decides the module and the written name may
        // differ; without one the name has to do.
        if (modNode) {
            src = FindModuleByNode(modNode, cur);
        } else {
            src = FindModule(modName);
            if (!src && modName == wk.rfc1212)
                src = rfc1212Module;
            // The replacement by RFC1213-MIB applies only if DisplayString is the one name in this
            // group; otherwise the module stays unknown and the error below follows.
            if (!src && modName == wk.rfc1158Mib && cur->imports.size() - first == 1 &&
                cur->imports[first].name == wk.displayString) {
                SmiWarning({"DisplayString should be imported from RFC1213-MIB, not RFC1158-MIB"});
                src = FindModule(wk.rfc1213Mib);
            }
        }
        if (!src)
            SmiErrorHere({"IMPORTS clause references unknown module \"", modName->text, "\"."});
        if (!modNode && (src->flags & mfDuplicateName))
            SmiErrorHere({"IMPORTS clause references ambiguous module name \"", modName->text, "\"."});
        // The module was found by its identifier, but its written name would not lead there by
        // itself, so the name is kept as an alias. Repeating an alias for the same node is
        // accepted, while using it for two nodes is an error.
        if (modNode && (src->name != modName || (src->flags & mfDuplicateName))) {
            bool found = false;
            for (const auto& a : cur->aliases) {
                if (a.name != modName)
                    continue;
                if (a.node != modNode)
                    SmiErrorHere({"Non-unique modulereference alias \"", modName->text, "\"."});
                found = true;
            }
            if (!found) {
                cur->aliases.insert(cur->aliases.begin(), SmiAlias{modName, modNode, src, line});
                SmiModule* other = FindModule(modName);
                if (other && !(other->flags & mfDuplicateName))
                    SmiWarning({"modulereference alias \"", modName->text, "\" hides module with same name."});
            }
        }
        if (src == cur)
            SmiErrorHere({"module \"", modName->text, "\" can't import from itself"});
        if (src->flags & mfExportsNothing)
            SmiError(src->name->text, "doesn't export any symbols.", "");
        for (size_t i = first; i < cur->imports.size(); ++i) {
            SmiImport& imp = cur->imports[i];
            imp.module = src;
            // The export list is consulted only when it has entries. A module without an EXPORTS
            // clause offers each symbol it defines.
            if (!src->exports.empty() && !FindExport(src, imp.name))
                SmiError(src->name->text, "doesn't export", imp.name->text);
            SmiSymbol* s = FindSymbol(imp.name, src);
            if (!s)
                SmiError(src->name->text, "doesn't define", imp.name->text);
            if ((s->kind == stTypeRef || s->kind == stFwTypeRef) && s->type &&
                (s->type->code == synSequence || s->type->code == synSequenceOf))
                SmiErrorAt(imp.line, {"\"", imp.name->text, "\" can't be imported because it's a sequence type."});
            if (s->kind == stTrap)
                SmiErrorAt(imp.line,
                           {"\"", imp.name->text, "\" can't be imported because", " it's a TRAP-TYPE defintion."});
        }
        // After a group comes either the closing semicolon or the first name of the next group,
        // which stays in t for the inner loop.
        t = GetToken();
        if (t.kind == tkSemicolon)
            break;
    }
    auto& im = cur->imports;
    for (size_t i = 0; i < im.size(); ++i) {
        for (size_t j = i + 1; j < im.size(); ++j) {
            if (im[j].name != im[i].name)
                continue;
            // The same name from the same module is harmless and gives a warning. From two modules
            // it is only marked as ambiguous here, except for OBJECT-TYPE, where the two macro
            // versions cannot be mixed.
            if (im[j].module == im[i].module) {
                if (!(im[i].flags & ifRepeated))
                    SmiWarningAt(im[j].line, {"\"", im[i].name->text, "\" multiply imported from module \"",
                                              im[i].module->name->text, "\"."});
                im[i].flags |= ifRepeated;
                // The later copy is marked as used at once, since the first entry stands for the
                // import.
                im[j].flags |= ifRepeated | ifUsed;
            } else {
                im[i].flags |= ifTwoModules;
                im[j].flags |= ifTwoModules;
                if (im[i].name == wk.objectType)
                    SmiErrorAt(im[j].line,
                               {"A MIB module may not import both the", " SNMPv1 and SNMPv2 OBJECT-TYPE macros."});
            }
        }
    }
    // Derived from the complete list, after the check that OBJECT-TYPE has one source. One import
    // from any of the four SNMPv2 modules makes this an SNMPv2 module, but mfObjectTypeV2 needs
    // OBJECT-TYPE itself from SNMPv2-SMI.
    for (const auto& imp : im) {
        if (imp.name == wk.objectType && imp.module == snmpv2SmiModule)
            cur->flags |= mfObjectTypeV2;
        if (imp.module == snmpv2SmiModule || imp.module == snmpv2TcModule || imp.module == snmpv2ConfModule ||
            imp.module == snmpv2TmModule)
            cur->flags |= mfSmiV2;
    }
}

void Compiler::SetFirstAssignmentName(SmiName* name)
{
    if (!storeMode)
        return;
    if (static_cast<size_t>(storedCount) >= stored.size())
        stored.resize(storedCount + 1);
    StoredModule& s = stored[storedCount];
    // Only the first name is kept. ParseAssignment calls this for MODULE-IDENTITY and OBJECT
    // IDENTIFIER assignments, and only after they parsed without error.
    if (!s.hasRootName) {
        s.rootName = name->text;
        s.hasRootName = true;
    }
}

void Compiler::ParseAssignment()
{
    SmiToken nameTok = GetToken();
    SmiToken second = GetToken();
    SmiSymbol* forward = nullptr;
    // With "::=" as second token the name is a type and must start with an uppercase letter, so
    // the descriptor check would reject it; ParseTypeAssignment does its own check.
    if (second.kind != tkAssign)
        forward = CheckNewDescriptor(nameTok, second);
    // Handled before the order warning below, because a MODULE-IDENTITY in first place is just
    // what that warning asks for.
    if (second.kind == tkMODULE_IDENTITY) {
        ParseModuleIdentity(nameTok.name, forward);
        SetFirstAssignmentName(nameTok.name);
        return;
    }
    if ((currentModule->flags & mfSmiV2) && !(currentModule->flags & mfHasAssignment))
        SmiWarning({"A MIB module must start with exactly one invocation of the MODULE-IDENTITY macro immediately "
                    "following an optional IMPORTS clause."});
    switch (second.kind) {
    case tkOBJECT:
        ParseOidAssignment(nameTok.name, forward);
        SetFirstAssignmentName(nameTok.name);
        break;
    case tkOBJECT_TYPE: ParseObjectType(nameTok.name, forward); break;
    case tkTRAP_TYPE: ParseTrapType(nameTok.name); break;
    case tkMODULE_COMPLIANCE: ParseModuleCompliance(nameTok.name, forward); break;
    case tkOBJECT_IDENTITY: ParseObjectIdentity(nameTok.name, forward); break;
    case tkNOTIFICATION_TYPE: ParseNotificationType(nameTok.name, forward); break;
    case tkOBJECT_GROUP: ParseGroup(nameTok.name, forward, false); break;
    case tkNOTIFICATION_GROUP: ParseGroup(nameTok.name, forward, true); break;
    case tkAssign: ParseTypeAssignment(nameTok); break;
    default: SmiExpected("macro reference or ::=", second);
    }
}

SmiSymbol* Compiler::CheckNewDescriptor(const SmiToken& name, const SmiToken& macro)
{
    ExpectDescriptor(name);
    SmiModule* m = currentModule;
    SmiSymbol* s = nullptr;
    // The name's list holds definitions from different modules, and only one from the current
    // module can be a duplicate.
    for (SmiSymbol* d = name.name->symbols; d; d = d->nextDefinition)
        if (d->module == m) {
            s = d;
            break;
        }
    if (s) {
        if (macro.kind != tkTRAP_TYPE && s->kind == stTrap)
            SmiErrorAt(name.line,
                       {"The descriptor \"", name.name->text, "\" was already used in a TRAP-TYPE definition."});
        // A forward reference is the one kind of earlier entry that a definition may complete. It
        // is returned so that the macro's parser can take over the node that other values already
        // point to.
        if (s->kind != stFwValueRef)
            SmiErrorAt(name.line, {"Duplicate definition for \"", name.name->text, "\"."});
        return s;
    }
    if (SmiImport* imp = FindImport(name.name, m, nullptr))
        SmiErrorAt(name.line, {"The descriptor \"", name.name->text, "\" conflicts with one imported from \"",
                               imp->module ? imp->module->name->text : std::string(), "\""});
    return nullptr;
}

// ---------------------------------------------------------------------------------------------
// Directives

void Compiler::ParseForceInclude(const SmiToken& keyword)
{
    bool tooLong = false;
    std::string text = ReadRestOfLine(127, tooLong);
    if (tooLong)
        SmiErrorHere({"FORCE-INCLUDE text too long"});
    // The list is kept free of repeats, so the same text given in several modules is stored once.
    if (!StringArrayContains(forceIncludes, text))
        StringArrayAdd(forceIncludes, text);
}

void Compiler::ParseDefaultDirectives(SmiNode* node, SmiName* objectName, SmiToken& token)
{
    while (token.kind == tkDEFAULT) {
        // The directive reads its own line to the end, so the next token is either another DEFAULT
        // or the clause that follows, which is handed back through token.
        ParseDefaultDirective(token, node, objectName);
        token = GetToken();
    }
}

void Compiler::ParseDefaultDirective(const SmiToken& keyword, SmiNode* node, SmiName* objectName)
{
    // Compared by pointer: wk.empty is the name that marks the global defaults.
    const bool global = objectName == wk.empty;
    SmiToken opt = GetToken();
    // A directive lives on one line. Without this test a bare DEFAULT would take the first word of
    // the next line as its option.
    if (opt.line != keyword.line)
        SmiErrorAt(keyword.line, {"unexpected end-of-line"});
    const DefaultOption* option = nullptr;
    for (const auto& o : kDefaultOptions)
        if (o.code == opt.kind)
            option = &o;
    // This error must not return, as option is used without a further test.
    if (!option)
        SmiErrorHere({"Invalid DEFAULT option \"", TokenText(opt), "\"."});
    const std::string optionText = TokenText(opt);
    if (option->kind != 0) {
        const uint32_t want = option->kind == 1 ? nfSyncMethods : nfAsyncMethods;
        const uint32_t other = option->kind == 1 ? nfAsyncMethods : nfSyncMethods;
        // A node may use one calling style only. For example, a get-function followed by a
        // set-function-async on the same object fails here, although the two go to different
        // fields.
        if (node->flags & other) {
            if (global)
                SmiErrorHere(
                    {"You cannot specify both synchronous and ", "asynchronous global method routine defaults."});
            SmiErrorHere({"The object ", objectName->text, " cannot have both",
                          " synchronous and asynchronous method routines."});
        }
        node->flags |= want;
    }
    // Node types have a brace syntax of their own and are read as tokens; the other options take
    // the raw rest of the line.
    if (option->field == mfNodeType) {
        ParseNodeType(keyword, node, objectName, option->field);
        return;
    }
    bool tooLong = false;
    std::string text = ReadRestOfLine(511, tooLong);
    if (tooLong)
        SmiErrorHere({"DEFAULT ", optionText, " text too long."});
    std::string& field = node->methods[option->field];
    // An empty field counts as not yet set. A second value is an error even when it is equal; the
    // comparison only picks between the "duplicate" and "conflicting" messages.
    if (field.empty()) {
        field = text;
        return;
    }
    ReportDuplicateDefault(keyword.line, optionText, objectName, field != text);
}

void Compiler::ReportDuplicateDefault(int atLine, const std::string& option, SmiName* objectName, bool differs)
{
    if (objectName == wk.empty) {
        if (differs)
            SmiErrorAt(atLine, {"Conflicting global ", option, " DEFAULTs."});
        SmiErrorAt(atLine, {"Duplicate global ", option, " DEFAULT."});
    }
    if (differs)
        SmiErrorAt(atLine, {"Conflicting ", option, " DEFAULTs for \"", objectName->text, "\"."});
    SmiErrorAt(atLine, {"Duplicate ", option, " DEFAULT for \"", objectName->text, "\"."});
}

void Compiler::ParseNodeType(const SmiToken& keyword, SmiNode* node, SmiName* objectName, int field)
{
    // Reads a token and insists that it is on the directive's line, so that an unclosed brace is
    // reported there and does not swallow the following lines.
    auto next = [&]() {
        SmiToken t = GetToken();
        if (t.line != keyword.line)
            SmiErrorAt(keyword.line, {"unexpected end-of-line"});
        return t;
    };
    SmiToken t = next();
    if (t.kind != tkLBrace)
        SmiExpected("left-brace", t);
    uint32_t flags = 0;
    t = next();
    // "{ }" is accepted and leaves both flags clear.
    if (t.kind != tkRBrace) {
        for (;;) {
            if (t.kind == tkRemovable)
                flags |= nfRemovable;
            else if (t.kind == tkReplaceable)
                flags |= nfReplaceable;
            else
                SmiExpected("\"removable\" or \"replaceable\"", t);
            t = next();
            if (t.kind == tkComma) {
                t = next();
                continue;
            }
            if (t.kind != tkRBrace)
                SmiExpected("right-brace", t);
            break;
        }
    }
    // Only white space may follow up to the end of the line.
    LeaveTokenStream();
    // The rest is read as characters, because a token read would skip the line end that has to be
    // found here. End of input is as good as a newline.
    int c = input_.get();
    while (c == ' ' || c == '\t' || c == '\r' || c == '\f')
        c = input_.get();
    if (c >= 0 && c != '\n')
        SmiErrorHere({"unexpected text following DEFAULT node-type"});
    // This newline was taken directly from the input, so the line counter has to be advanced by
    // hand.
    if (c == '\n')
        ++line;
    const std::string text = NodeTypeText(flags);
    std::string& stored = node->methods[field];
    if (stored.empty()) {
        stored = text;
        // The flags are set together with the text, and only for the first directive, so the two
        // forms stay in step.
        node->flags |= flags;
        return;
    }
    ReportDuplicateDefault(keyword.line, "node-type", objectName, stored != text);
}

} // namespace mibc
