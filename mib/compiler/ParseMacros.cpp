// The bodies of the SMI macro invocations and the completion every value assignment shares.
#include "Compiler.h"

namespace mibc {

namespace {

bool IsStatusCurrentDeprecatedObsolete(int kind)
{
    return kind == tkCurrent || kind == tkDeprecated || kind == tkObsolete;
}

} // namespace

// Checks the import once per macro and module: the flag is set before the lookup, so a module that
// lacks the import gets one warning, however often it invokes the macro.
void Compiler::CheckMacroImport(uint32_t flag, SmiName* macro, std::initializer_list<std::string_view> warning)
{
    SmiModule* m = currentModule;
    if (m->flags & flag)
        return;
    m->flags |= flag;
    SmiImport* imp = FindImport(macro, m, nullptr);
    if (!imp) {
        SmiWarning(warning);
        return;
    }
    imp->flags |= ifUsed;
    // ParseObjectType reads this flag to choose between the v1 and v2 clause rules. An import from
    // another module, or none at all, does not set it here.
    if (macro == wk.objectType && imp->module == snmpv2SmiModule)
        m->flags |= mfObjectTypeV2;
}

SmiToken Compiler::ExpectToken(int kind, std::string_view what)
{
    SmiToken t = GetToken();
    if (t.kind != kind)
        SmiExpected(what, t);
    return t;
}

// Reads the items and the closing brace; the caller has already taken the opening one. The
// callback runs before any test for the brace, so with an empty list or a trailing comma it meets
// the brace itself. For "{ a, b }" it runs twice.
void Compiler::ParseListItems(const std::function<void()>& item)
{
    for (;;) {
        item();
        SmiToken t = GetToken();
        if (t.kind == tkComma)
            continue;
        if (t.kind != tkRBrace)
            SmiExpected("right-brace", t);
        return;
    }
}

// REFERENCE is optional, so one more token must be read to know that it is absent. That token is
// returned and the caller goes on with it. Without REFERENCE the output string is left as it was.
SmiToken Compiler::ParseDescriptionReference(std::string& description, std::string& reference)
{
    ExpectToken(tkDESCRIPTION, "DESCRIPTION");
    description = ParseString();
    SmiToken t = GetToken();
    if (t.kind == tkREFERENCE) {
        reference = ParseString();
        t = GetToken();
    }
    return t;
}

std::string Compiler::ParseString()
{
    SmiToken t = ExpectToken(tkQuotedString, "string constant");
    return std::move(t.text);
}

std::string Compiler::ParseUtcTime()
{
    SmiToken t = ExpectToken(tkQuotedString, "UTCTime value");
    if (!IsValidUtcTime(t.text))
        SmiErrorHere({"\"", t.text, "\" is not a valid UTCTime value."});
    return std::move(t.text);
}

// Climbs the parent links from node, not counting node itself, and reports an error on meeting
// other. Passing the same node twice asks whether it is its own ancestor. A chain with more steps
// than there are nodes must have repeated one, so no visited set is needed.
void Compiler::CheckCircular(SmiNode* node, SmiNode* other, SmiName* name)
{
    size_t steps = 0;
    for (SmiNode* p = node->parent; p; p = p->parent) {
        if (p == other)
            SmiErrorHere({"Circular definition for \"", name->text, "\"."});
        // A loop that does not pass through `other` must not hold the walk.
        if (++steps > static_cast<size_t>(nodeCount) + 1)
            SmiErrorHere({"Circular definition for \"", name->text, "\"."});
    }
}

// Completes plain OID assignments and the macros whose value is an OID. token is the first token
// after the clauses. The value is parsed, the name is bound to it, and what the clauses left in
// collected moves to the resulting node. Callers must go on with the returned node, which can
// differ from collected. collected is null when the caller keeps its clauses in a record of its
// own.
SmiNode* Compiler::FinishValueAssignment(const SmiToken& token, SmiName* name, SmiSymbol* forward, SmiNode* collected,
                                         bool registers)
{
    if (token.kind != tkAssign)
        SmiExpected("::=", token);
    SmiNode* forwardNode = forward ? forward->node : nullptr;
    // With a forward reference its own node is passed in, not the collected one, so the collected
    // attributes then arrive through the merge at the end.
    SmiNode* node = ParseOidValue(forward ? forwardNode : collected);
    if (forward) {
        if (forward->kind != stFwValueRef)
            SmiErrorHere({"internal compiler error: forward reference expected"});
        ResolveForward(forward, node);
        CheckCircular(node, node, name);
        if (node != forwardNode) {
            // With a ::= { b 1 } read first and then b ::= { a 1 }, the climb from the new node
            // reaches a and then the old node standing for b, and the circle is reported. This has
            // to precede MergeNodes, which joins the two nodes.
            CheckCircular(node, forwardNode, name);
            forwardNode->arc = node->arc;
            MergeNodes(node, forwardNode);
        }
    } else {
        // Other modules may define the same name, so only a symbol of the current module counts.
        // The search follows ParseOidValue, so it also sees a symbol that appeared while the value
        // was read.
        SmiSymbol* own = nullptr;
        for (SmiSymbol* s = name->symbols; s; s = s->nextDefinition)
            if (s->module == currentModule) {
                own = s;
                break;
            }
        if (own)
            SmiErrorHere({"Circular definition for \"", name->text, "\"."});
        SmiSymbol* s = NewSymbol(name, stValueRef);
        s->node = node;
        DefineSymbol(s);
    }
    if (collected && collected != node) {
        // Name, arc and registered flag go onto the collected node first, so that they are in
        // place when the attributes are merged. References are redirected before FreeNode, or they
        // would point to a released node.
        collected->name = name;
        collected->arc = node->arc;
        if (registers)
            collected->flags |= nfRegistered;
        RedirectNodeRefs(collected, node);
        MergeNodeAttributes(collected, node);
        FreeNode(collected);
    } else {
        RegisterName(node, name, registers);
    }
    return node;
}

// Expects OBJECT to have been consumed already. The node is created before the value is known, so
// that default directives have a node to work on; registers is false, unlike in the macro parsers.
void Compiler::ParseOidAssignment(SmiName* name, SmiSymbol* forward)
{
    SmiToken t = ExpectToken(tkIDENTIFIER, "IDENTIFIER");
    SmiNode* collected = NewNode(wk.empty);
    t = GetToken();
    ParseDefaultDirectives(collected, name, t);
    FinishValueAssignment(t, name, forward, collected, false);
}

// Works in three stages: the clauses fill a fresh node, FinishValueAssignment settles which tree
// node the name stands for, and the table and row rules are checked last, because they need that
// node and its parent. Messages from the last stage use line numbers saved earlier.
void Compiler::ParseObjectType(SmiName* name, SmiSymbol* forward)
{
    CheckMacroImport(mfUsedObjectType, wk.objectType,
                     {"to use the OBJECT-TYPE macro, you must import it from RFC-1212 or SNMPv2-SMI"});
    // Must follow CheckMacroImport, which sets this flag at the module's first OBJECT-TYPE; read
    // earlier, that first definition would be held to the v1 rules.
    const bool v2 = (currentModule->flags & mfObjectTypeV2) != 0;
    SmiNode* node = NewNode(wk.empty);
    SmiToken t = GetToken();
    SmiType* syntax = nullptr;
    SmiIndex* index = nullptr;
    int syntaxLine = 0, accessLine = 0;
    bool hasSyntax = false;
    // The text may start with DEFAULT directives, go straight to "::=", or list the clauses from
    // SYNTAX on. The first two leave hasSyntax false, which skips the table and row checks.
    if (t.kind == tkDEFAULT) {
        ParseDefaultDirectives(node, name, t);
    } else if (t.kind != tkAssign) {
        if (t.kind != tkSYNTAX)
            SmiExpected("SYNTAX", t);
        hasSyntax = true;
        syntaxLine = t.line;
        bool fwd = false;
        syntax = ParseType(fwd, ctxObjectType);
        node->syntax = syntax;
        t = GetToken();
        if (t.kind == tkUNITS) {
            if (!v2)
                SmiErrorHere({"SNMPv1 OBJECT-TYPE definitions cannot include a", " UNITS clause."});
            ParseString();
            t = GetToken();
        }
        if (t.kind == tkACCESS) {
            if (v2)
                SmiErrorHere({"The SNMPv2 OBJECT-TYPE macro requires a ", "MAX-ACCESS clause, not an ACCESS clause."});
        } else if (t.kind == tkMAX_ACCESS) {
            if (!v2)
                SmiErrorHere(
                    {"To specify a MAX-ACCESS clause, you must import the", " OBJECT-TYPE macro from SNMPv2-SMI."});
        } else {
            SmiExpected(v2 ? "MAX-ACCESS" : "ACCESS", t);
        }
        SmiToken a = GetToken();
        accessLine = a.line;
        switch (a.kind) {
        case tkReadOnly: node->flags |= nfLeaf | acReadOnly; break;
        case tkReadWrite: node->flags |= nfLeaf | acReadWrite; break;
        case tkNotAccessible:
            // Tables and rows are not leaves, but a column may be not-accessible too, for instance
            // one used in an INDEX, so the syntax decides. An empty access field stands for
            // not-accessible.
            node->flags &= ~nfAccessMask;
            if (syntax->code == synSequenceOf || syntax->code == synSequence)
                node->flags &= ~nfLeaf;
            else
                node->flags |= nfLeaf;
            break;
        case tkWriteOnly:
            if (v2)
                SmiErrorHere({"SNMPv2 objects may not have MAX-ACCESS write-only."});
            node->flags |= nfLeaf | acWriteOnly;
            break;
        case tkReadCreate:
            if (!v2)
                SmiErrorHere({"SNMPv1 objects may not have ACCESS read-create."});
            node->flags |= nfLeaf | acReadCreate;
            break;
        case tkAccessibleForNotify:
            if (!v2)
                SmiErrorHere({"SNMPv1 objects may not have ", "ACCESS accessible-for-notify."});
            node->flags |= nfLeaf | acAccessibleForNotify;
            break;
        default: SmiErrorHere({"Unknown ", v2 ? "max-access " : "access ", TokenText(a)});
        }
        node->access = a.name;
        // A writable counter gets a warning and not an error: a Counter64 with read-write is still
        // stored. Under the v1 macro this is not checked.
        if (v2 && (syntax->code == synCounter || syntax->code == synCounter64) && a.kind != tkReadOnly &&
            a.kind != tkAccessibleForNotify && a.kind != tkNotAccessible)
            SmiWarning({"Counter32- and Counter64-valued objects must have MAX-ACCESS \"read-only\", "
                        "\"accessible-for-notify\", or \"not-accessible\"."});
        t = ExpectToken(tkSTATUS, "STATUS");
        SmiToken s = GetToken();
        switch (s.kind) {
        case tkMandatory:
        case tkOptional:
            if (v2)
                SmiErrorHere({"SNMPv2 objects may not have STATUS ", "mandatory or optional."});
            break;
        case tkCurrent:
            if (!v2)
                SmiErrorHere({"SNMPv1 objects may not have STATUS current."});
            break;
        case tkDeprecated:
        case tkObsolete: break;
        default: SmiError("Unknown status", TokenText(s), "");
        }
        node->status = s.name;
        t = GetToken();
        if (t.kind == tkDESCRIPTION) {
            node->description = ParseString();
            t = GetToken();
        } else if (v2) {
            SmiErrorHere({"SNMPv2 objects must have a DESCRIPTION clause."});
        }
        if (t.kind == tkREFERENCE) {
            node->reference = ParseString();
            t = GetToken();
        }
        if (t.kind == tkINDEX) {
            index = ParseIndexClause(t.line);
            t = GetToken();
        } else if (t.kind == tkAUGMENTS) {
            if (!v2)
                SmiErrorHere({"SNMPv1 OBJECT-TYPE definitions may not include an", " AUGMENTS clause."});
            index = ParseAugmentsClause(t.line);
            t = GetToken();
        }
        if (index) {
            node->index = index;
            index->row = node;
            node->flags |= nfRowOrColumn;
        }
        if (t.kind == tkDEFVAL) {
            if (syntax->code == synSequenceOf || syntax->code == synSequence) {
                // A type that is used but not yet defined can also carry the code synSequence.
                // Without an INDEX nothing else marks the object as a row, so the undefined type
                // is reported rather than a misplaced DEFVAL.
                if (syntax->code == synSequence && syntax->forwardReference && !index)
                    ReportUndefinedType(syntax);
                SmiError(syntax->code == synSequenceOf ? "a table" : "a row", "object may not have a DEFVAL clause.",
                         "");
            }
            ParseDefval(name, syntax);
            t = GetToken();
        }
        ParseDefaultDirectives(node, name, t);
    }
    SmiNode* result = FinishValueAssignment(t, name, forward, node, true);
    if (result != node) {
        // The value named an existing node: this definition's row, syntax and table or row
        // links move to it.
        if (index)
            index->row = result;
        if (syntax) {
            result->syntax = syntax;
            // A link that is already set is left alone here, so that the checks below can still
            // see that another table or row owns the type.
            if (syntax->code == synSequenceOf && syntax->elementType && !syntax->elementType->tableNode)
                syntax->elementType->tableNode = result;
            if (syntax->code == synSequence && !syntax->rowNode)
                syntax->rowNode = result;
        }
    }
    if (hasSyntax) {
        if (index) {
            if (syntax->code != synSequence)
                SmiErrorAt(syntaxLine,
                           {"the SYNTAX of the row object \"", name->text, "\" should be the name of a sequence type"});
            index->row = result;
        }
        const char* accessWord = v2 ? "MAX-ACCESS" : "ACCESS";
        const bool notAccessible = node->access == wk.notAccessible;
        if (syntax->code == synSequenceOf && syntax->elementType) {
            SmiType* s = syntax->elementType;
            // A sequence type serves one table only. With fooTable and barTable both SEQUENCE OF
            // FooEntry, the second finds tableNode set to fooTable and is reported.
            if (s->tableNode && s->tableNode != result)
                SmiErrorAt(syntaxLine, {"the table object \"", s->tableNode->name->text,
                                        "\" already has the SYNTAX \"SEQUENCE OF ", s->name->text, "\"."});
            s->tableNode = result;
            if (!notAccessible)
                SmiWarningAt(accessLine, {"The value of the ", accessWord, " clause for the conceptual table object \"",
                                          name->text, "\" should be \"not-accessible\"."});
        } else if (syntax->code == synSequence) {
            SmiType* s = syntax;
            if (!index) {
                if (s->forwardReference)
                    ReportUndefinedType(s);
                SmiErrorAt(syntaxLine, {"the row object \"", name->text, "\" must have an INDEX clause."});
            }
            if (s->rowNode && s->rowNode != result)
                SmiErrorAt(syntaxLine, {"the row object \"", s->rowNode->name->text, "\" already has the SYNTAX \"",
                                        s->name->text, "\"."});
            s->rowNode = result;
            SmiNode* parent = result->parent;
            // A placeholder parent without syntax is not defined yet, so the check is waived.
            // Otherwise fooEntry ::= { fooTable 1 } with SYNTAX FooEntry needs a fooTable whose
            // SYNTAX is SEQUENCE OF FooEntry. A row with no parent fails as well.
            const bool parentPending = parent && parent->placeholder && !parent->syntax;
            if (!parentPending && !(parent && parent->syntax && parent->syntax->code == synSequenceOf &&
                                    parent->syntax->elementType == s))
                SmiErrorAt(syntaxLine, {"the SYNTAX of the parent of the row object \"", name->text,
                                        "\" should be \"SEQUENCE OF ", s->name->text, "\"."});
            if (!notAccessible)
                SmiWarningAt(accessLine, {"The value of the ", accessWord, " clause for the conceptual row object \"",
                                          name->text, "\" should be \"not-accessible\"."});
        }
    }
    // Columns inherit the flag from their row: fooEntry gets it through its INDEX, and fooIndex
    // ::= { fooEntry 1 } then takes it from its parent. Only the direct parent is looked at.
    if (result->parent && (result->parent->flags & nfRowOrColumn))
        result->flags |= nfRowOrColumn;
}

// An INDEX may list object names or types. The tokens are scanned ahead just far enough to tell
// which from the first item, and then every item is parsed in that one mode.
SmiIndex* Compiler::ParseIndexClause(int keywordLine)
{
    ExpectToken(tkLBrace, "left-brace");
    SmiIndex* x = NewIndex(keywordLine);
    // Values or types: decided once from the first item, then read again.
    const size_t mark = LookaheadMark();
    SmiToken a = GetRecordedToken();
    if (a.kind == tkIMPLIED)
        a = GetRecordedToken();
    bool values = false;
    if (a.kind == tkIdentifier) {
        SmiToken b = GetRecordedToken();
        // After a module prefix the second name decides: FOO-MIB.fooIndex is a value,
        // FOO-MIB.FooType a type. Module names start with a capital in both cases, so the prefix
        // says nothing.
        if (b.kind == tkDot) {
            SmiToken c = GetRecordedToken();
            values = c.kind == tkIdentifier && StartsLower(c.name);
        } else {
            values = StartsLower(a.name);
        }
    } else if (a.kind == tkINTEGER || a.kind == tkOCTET || a.kind == tkOBJECT || a.kind == tkSEQUENCE ||
               a.kind == tkBIT) {
        values = false;
    } else {
        RewindLookahead(mark);
        SmiExpected("a value or type reference", a);
    }
    RewindLookahead(mark);
    lookahead_.clear();
    bool implied = false;
    ParseListItems([&] {
        SmiIndexItem item;
        SmiToken t = GetToken();
        if (t.kind == tkIMPLIED) {
            // implied lives outside the callback, so the limit of one holds across the whole list;
            // the flag value 1 marks the item concerned.
            if (implied)
                SmiErrorHere({"IMPLIED may be specified only once per INDEX clause."});
            implied = true;
            item.flags |= 1;
        } else {
            UngetToken(t);
        }
        if (values) {
            SmiName* moduleName = nullptr;
            SmiName* valueName = nullptr;
            ParseValueReference(moduleName, valueName);
            item.name = valueName;
            // An unqualified name is only recorded, with no node or type set here, whereas a name
            // with a module prefix is looked up at once. A lookup that yields null leaves the type
            // null too.
            if (moduleName) {
                item.node = ResolveExternalValue(moduleName, valueName);
                item.type = item.node ? item.node->syntax : nullptr;
            }
        } else {
            bool fwd = false;
            item.type = ParseType(fwd, ctxIndexItem);
            if (item.type->code == synSequenceOf)
                SmiError("cannot use SEQUENCE OF in an INDEX clause", "", "");
            if (item.type->code == synSequence) {
                if (item.type->forwardReference)
                    ReportUndefinedType(item.type);
                SmiError("cannot use a sequence type in an INDEX clause", "", "");
            }
            item.name = item.type->name;
        }
        x->items.push_back(item);
    });
    return x;
}

SmiIndex* Compiler::ParseAugmentsClause(int keywordLine)
{
    SmiIndex* x = NewIndex(keywordLine);
    // The flag value 1 tells an AUGMENTS object from an INDEX one, on which ParseIndexClause does
    // not set it. Just one row can be named, so the braces hold a single reference and no list.
    x->flags |= 1;
    ExpectToken(tkLBrace, "left-brace");
    SmiName* moduleName = nullptr;
    SmiName* valueName = nullptr;
    ParseValueReference(moduleName, valueName);
    x->augmentedName = valueName;
    if (moduleName)
        x->augmentedNode = ResolveExternalValue(moduleName, valueName);
    ExpectToken(tkRBrace, "right-brace");
    return x;
}

std::vector<SmiGroupMember> Compiler::ParseMemberList()
{
    std::vector<SmiGroupMember> members;
    ExpectToken(tkLBrace, "left-brace");
    ParseListItems([&] {
        SmiToken t = GetToken();
        ExpectValueReference(t);
        // Only the name is stored and the node stays null at this stage. A member takes a single
        // token, so there is no room for a module prefix.
        members.push_back({t.name, nullptr});
    });
    return members;
}

std::vector<SmiTrapVar> Compiler::ParseVariableList()
{
    std::vector<SmiTrapVar> vars;
    ExpectToken(tkLBrace, "left-brace");
    ParseListItems([&] {
        SmiName* moduleName = nullptr;
        SmiName* valueName = nullptr;
        ParseValueReference(moduleName, valueName);
        SmiTrapVar v;
        v.name = valueName;
        if (moduleName)
            v.node = ResolveExternalValue(moduleName, valueName);
        vars.push_back(v);
    });
    return vars;
}

// Tells the two forms apart by peeking, so the brace is still there for ParseOidValue. A braced
// value returns its node and leaves both names null; a reference returns null and reports its
// names through the parameters.
SmiNode* Compiler::ParseValueOrOid(SmiName*& moduleName, SmiName*& valueName)
{
    moduleName = nullptr;
    valueName = nullptr;
    SmiToken t = PeekToken();
    if (t.kind == tkLBrace)
        return ParseOidValue(nullptr);
    ParseValueReference(moduleName, valueName);
    return nullptr;
}

// A trap's value is a number and not an OID, so this parser bypasses FinishValueAssignment: it
// checks for "::=" itself and defines a symbol of kind stTrap. VARIABLES, DESCRIPTION and
// REFERENCE are optional but must come in this order.
void Compiler::ParseTrapType(SmiName* name)
{
    CheckMacroImport(mfUsedTrapType, wk.trapType, {"to use the TRAP-TYPE macro, you must import it from RFC-1215"});
    SmiTrap* r = NewTrap(name, line);
    SmiToken t = ExpectToken(tkENTERPRISE, "ENTERPRISE");
    r->node = ParseValueOrOid(r->enterpriseModule, r->enterpriseName);
    t = GetToken();
    if (t.kind == tkVARIABLES) {
        r->variables = ParseVariableList();
        t = GetToken();
    }
    if (t.kind == tkDESCRIPTION) {
        r->description = ParseString();
        t = GetToken();
    }
    if (t.kind == tkREFERENCE) {
        r->reference = ParseString();
        t = GetToken();
    }
    if (t.kind != tkAssign)
        SmiExpected("::=", t);
    bool negative = false;
    ParseNumber(false, negative, r->number);
    SmiSymbol* s = NewSymbol(name, stTrap);
    s->trap = r;
    DefineSymbol(s);
}

void Compiler::ParseNotificationType(SmiName* name, SmiSymbol* forward)
{
    CheckMacroImport(mfUsedNotificationType, wk.notificationType,
                     {"to use the NOTIFICATION-TYPE macro, you must", " import it from SNMPv2-SMI."});
    SmiTrap* r = NewTrap(name, line);
    // Notifications share the SmiTrap record with TRAP-TYPE; this flag, which ParseTrapType does
    // not set, tells them apart.
    r->flags |= 0x2;
    SmiToken t = GetToken();
    if (t.kind == tkOBJECTS) {
        r->variables = ParseVariableList();
        t = GetToken();
    }
    if (t.kind != tkSTATUS)
        SmiExpected("STATUS", t);
    t = GetToken();
    if (!IsStatusCurrentDeprecatedObsolete(t.kind))
        SmiErrorHere({"NOTIFICATION-TYPE STATUS must be", " \"current\", \"deprecated\", or \"obsolete\"."});
    r->status = t.name;
    t = ParseDescriptionReference(r->description, r->reference);
    r->node = FinishValueAssignment(t, name, forward, nullptr, true);
}

void Compiler::ParseModuleIdentity(SmiName* name, SmiSymbol* forward)
{
    SmiModule* m = currentModule;
    // Must run before CheckMacroImport, which sets mfUsedModuleIdentity; the other way round, a
    // first but late MODULE-IDENTITY would be taken for a second one. A late first one gets only
    // the warning.
    if (m->flags & mfHasAssignment) {
        if (m->flags & mfUsedModuleIdentity)
            SmiErrorHere({"A MIB module may not contain more than one MODULE-IDENTITY macro invocation"});
        SmiWarning({"The MODULE-IDENTITY macro must be invoked immediately after the optional IMPORTS clause"});
    }
    CheckMacroImport(mfUsedModuleIdentity, wk.moduleIdentity,
                     {"to use the MODULE-IDENTITY macro, you must", " import it from SNMPv2-SMI."});
    auto* id = make<SmiIdentity>();
    id->name = name;
    SmiToken t = ExpectToken(tkLAST_UPDATED, "LAST-UPDATED");
    id->lastUpdated = ParseUtcTime();
    t = ExpectToken(tkORGANIZATION, "ORGANIZATION");
    id->organization = ParseString();
    t = ExpectToken(tkCONTACT_INFO, "CONTACT-INFO");
    id->contactInfo = ParseString();
    t = ExpectToken(tkDESCRIPTION, "DESCRIPTION");
    id->description = ParseString();
    t = GetToken();
    while (t.kind == tkREVISION) {
        SmiRevision rev;
        rev.date = ParseUtcTime();
        t = ExpectToken(tkDESCRIPTION, "DESCRIPTION");
        rev.description = ParseString();
        id->revisions.push_back(rev);
        t = GetToken();
    }
    id->node = FinishValueAssignment(t, name, forward, nullptr, true);
    if (m->assignedIdentifier && m->assignedIdentifier != id->node)
        SmiErrorHere({"Module identity value conflicts with assigned identifier."});
    CheckModuleOid(m->name, id->node, false, line);
    m->identity = id;
}

// This macro has no record of its own: status, description and reference go into a fresh node,
// which either becomes the tree node or is merged into it by FinishValueAssignment.
void Compiler::ParseObjectIdentity(SmiName* name, SmiSymbol* forward)
{
    CheckMacroImport(mfUsedObjectIdentity, wk.objectIdentity,
                     {"to use the OBJECT-IDENTITY macro,", " you must import it from SNMPv2-SMI."});
    SmiNode* node = NewNode(wk.empty);
    SmiToken t = ExpectToken(tkSTATUS, "STATUS");
    t = GetToken();
    if (!IsStatusCurrentDeprecatedObsolete(t.kind))
        SmiErrorHere({"OBJECT-IDENTITY STATUS must be", " either \"current\", \"deprecated\" or \"obsolete\"."});
    node->status = t.name;
    t = ParseDescriptionReference(node->description, node->reference);
    ParseDefaultDirectives(node, name, t);
    FinishValueAssignment(t, name, forward, node, true);
}

// Serves both group macros, whose clauses have the same shape. The notifications argument selects
// the import to check, the kind of record, the keyword before the member list and the wording of
// messages.
void Compiler::ParseGroup(SmiName* name, SmiSymbol* forward, bool notifications)
{
    if (notifications)
        CheckMacroImport(mfUsedNotificationGroup, wk.notificationGroup,
                         {"to use the NOTIFICATION-GROUP macro,", " you must import it from SNMPv2-CONF."});
    else
        CheckMacroImport(mfUsedObjectGroup, wk.objectGroup,
                         {"to use the OBJECT-GROUP macro,", " you must import it from SNMPv2-CONF."});
    SmiGroup* g = notifications ? NewNotificationGroup(name, line) : NewObjectGroup(name, line);
    SmiToken t = GetToken();
    if (t.kind != (notifications ? tkNOTIFICATIONS : tkOBJECTS))
        SmiExpected(notifications ? "NOTIFICATIONS" : "OBJECTS", t);
    g->members = ParseMemberList();
    t = ExpectToken(tkSTATUS, "STATUS");
    t = GetToken();
    if (!IsStatusCurrentDeprecatedObsolete(t.kind)) {
        if (notifications)
            SmiErrorHere({"NOTIFICATION-GROUP status must be ", "\"current\", \"deprecated\", or \"obsolete\"."});
        SmiErrorHere({"OBJECT-GROUP status must be \"current\", \"deprecated\",", " or \"obsolete\"."});
    }
    g->status = t.name;
    t = ParseDescriptionReference(g->description, g->reference);
    g->node = FinishValueAssignment(t, name, forward, nullptr, true);
}

// Reads one name from MANDATORY-GROUPS, GROUP or OBJECT. Two tokens are taken at once, because
// only the second shows whether the first was a module prefix; if it is not a dot, it is pushed
// back for the caller.
SmiComplianceRef Compiler::ParseComplianceReference(bool isObject, SmiModule* clauseModule, SmiName* clauseName)
{
    SmiComplianceRef ref;
    ref.isObject = isObject ? 1 : 0;
    const char* what = isObject ? "object" : "group";
    SmiToken t = GetToken();
    SmiToken next = GetToken();
    if (next.kind == tkDot) {
        ExpectModuleReference(t);
        SmiToken n = ExpectToken(tkIdentifier, "a string");
        if (!StartsLower(n.name))
            SmiErrorHere({what, " descriptor \"", n.name->text, "\" must start with a lowercase letter."});
        // Inside a clause that names its module, a prefix may only repeat that name. After MODULE
        // FOO-MIB, FOO-MIB.fooGroup passes and BAR-MIB.fooGroup is an error.
        if (clauseName && t.name != clauseName)
            SmiErrorHere(
                {"module reference \"", t.name->text, "\" conflicts with module name \"", clauseName->text, "\"."});
        ref.name = n.name;
        ref.node = ResolveExternalValue(t.name, n.name);
        return ref;
    }
    UngetToken(next);
    if (t.kind != tkIdentifier)
        SmiExpected("a string", t);
    if (!StartsLower(t.name))
        SmiErrorHere({what, " descriptor \"", t.name->text, "\" must start with a lowercase letter."});
    ref.name = t.name;
    if (clauseModule) {
        for (auto& imp : currentModule->imports) {
            // A reference from a compliance clause counts as use of an import, either of this name
            // or of something from the clause's module; the first match is marked and ends the
            // search.
            if (imp.name == t.name || imp.module == clauseModule) {
                imp.flags |= ifUsed;
                break;
            }
        }
        SmiSymbol* s = FindSymbol(t.name, clauseModule);
        if (!s)
            SmiError(clauseModule->name->text, "doesn't define", t.name->text);
        if (s->kind != stValueRef && s->kind != stFwValueRef)
            SmiErrorHere(
                {"Expected a reference to ", isObject ? "an object" : "a group", ", not \"", t.name->text, "\"."});
        ref.node = s->node;
    }
    return ref;
}

// Builds one SmiComplianceModule for each MODULE clause. Every clause ends by reading one token
// ahead, so t holds the next keyword when a loop tests it, and finally the "::=" that
// FinishValueAssignment expects.
void Compiler::ParseModuleCompliance(SmiName* name, SmiSymbol* forward)
{
    CheckMacroImport(mfUsedModuleCompliance, wk.moduleCompliance,
                     {"to use the MODULE-COMPLIANCE macro,", " you must import it from SNMPv2-CONF."});
    auto* c = make<SmiCompliance>();
    c->name = name;
    SmiToken t = ExpectToken(tkSTATUS, "STATUS");
    t = GetToken();
    if (t.kind == tkMandatory || t.kind == tkOptional)
        SmiErrorHere({"MODULE-COMPLIANCE STATUS must be ", "\"current\", \"deprecated\", or \"obsolete\"."});
    if (!IsStatusCurrentDeprecatedObsolete(t.kind))
        SmiErrorHere({"Unknown status", TokenText(t)});
    c->status = t.name;
    t = ParseDescriptionReference(c->description, c->reference);
    while (t.kind == tkMODULE) {
        SmiComplianceModule cm;
        SmiToken n = PeekToken();
        // MODULE may stand without a name; cm.module is then not set, and ParseComplianceReference
        // records unqualified names without looking them up.
        if (n.kind == tkIdentifier) {
            SmiName* modName = nullptr;
            SmiNode* modNode = nullptr;
            int modLine = 0;
            ParseModuleIdentifier(modName, modNode, modLine);
            cm.moduleName = modName;
            cm.moduleNode = modNode;
            if (modNode) {
                SmiModule* owner = FindModuleByNode(modNode);
                if (!owner || owner->name != modName)
                    SmiErrorHere({"Wrong modulereference for specified module."});
                cm.module = owner;
            } else {
                SmiModule* found = FindModule(modName);
                // Without an OID the name alone has to decide, so a name flagged as carried by
                // more than one module is refused.
                if (found && (found->flags & mfDuplicateName))
                    SmiErrorHere({"MODULE clause references ambiguous module \"", modName->text, "\"."});
                if (!found)
                    SmiErrorHere({"MODULE clause references unknown module \"", modName->text, "\"."});
                cm.module = found;
            }
        }
        t = GetToken();
        if (t.kind == tkMANDATORY_GROUPS) {
            ExpectToken(tkLBrace, "left-brace");
            ParseListItems(
                [&] { cm.mandatoryGroups.push_back(ParseComplianceReference(false, cm.module, cm.moduleName)); });
            t = GetToken();
        }
        // GROUP and OBJECT clauses may alternate freely. Only OBJECT may have SYNTAX, WRITE-SYNTAX
        // and MIN-ACCESS, each optional but in this order; after a GROUP name, any of them runs
        // into the DESCRIPTION check and is an error.
        while (t.kind == tkGROUP || t.kind == tkOBJECT) {
            const bool isObject = t.kind == tkOBJECT;
            SmiComplianceRef ref = ParseComplianceReference(isObject, cm.module, cm.moduleName);
            t = GetToken();
            if (isObject) {
                bool fwd = false;
                if (t.kind == tkSYNTAX) {
                    ref.syntax = ParseType(fwd, ctxComplianceSyntax);
                    t = GetToken();
                }
                if (t.kind == tkWRITE_SYNTAX) {
                    ref.writeSyntax = ParseType(fwd, ctxWriteSyntax);
                    t = GetToken();
                }
                if (t.kind == tkMIN_ACCESS) {
                    SmiToken a = GetToken();
                    if (a.kind != tkNotAccessible && a.kind != tkAccessibleForNotify && a.kind != tkReadOnly &&
                        a.kind != tkReadWrite && a.kind != tkReadCreate)
                        SmiErrorHere({"Invalid MIN-ACCESS ", TokenText(a)});
                    ref.minAccess = a.name;
                    t = GetToken();
                }
            }
            if (t.kind != tkDESCRIPTION)
                SmiExpected("DESCRIPTION", t);
            ref.description = ParseString();
            cm.refinements.push_back(ref);
            t = GetToken();
        }
        c->modules.push_back(cm);
    }
    c->node = FinishValueAssignment(t, name, forward, nullptr, true);
    currentModule->compliances.push_back(c);
}

} // namespace mibc
