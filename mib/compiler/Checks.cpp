/*
 * Checks the current module against rules that need the module as a whole. RunModuleChecks calls
 * the checks one after another, each working through a list held by the module or the Compiler.
 * The checks also fill in links the parser left open, such as column, index, group member and trap
 * nodes, and later steps read those links, so the order matters. SmiErrorAt and SmiErrorHere do
 * not return, so code after a failed test can rely on the tested condition without an else.
 * Warnings return and the walk goes on.
 */
#include "Checks.h"

namespace mibc {
namespace {

// A null name gives an empty text, so messages can be built without testing each name first.
const std::string& Text(const SmiName* n)
{
    // Static, because callers keep the returned reference or pass it on as a string view after
    // this function has returned.
    static const std::string empty;
    return n ? n->text : empty;
}

// Walks the sibling list from the first child and returns the first node with that arc. A null
// parent counts as having no children, which gives null.
SmiNode* FindChildByArc(SmiNode* parent, uint32_t arc)
{
    for (SmiNode* c = parent ? parent->child : nullptr; c; c = c->next)
        if (c->arc == arc)
            return c;
    return nullptr;
}

// Compares the text of the node's access clause, not its flag bits. A node without an access
// clause gives false.
bool IsNotAccessible(const SmiNode* node)
{
    return node->access && node->access->text == "not-accessible";
}

} // namespace

void CheckForwardRefs(Compiler& c)
{
    SmiModule* m = c.currentModule;
    for (SmiNode* n : m->forwardRefs) {
        // A listed node may be null, may have been freed, or may have been defined since it was
        // listed. Records last until the compile is released, so the flags of a freed node can
        // still be read. The first node that is still a placeholder ends the compile.
        if (!n || n->freed || !n->placeholder)
            continue;
        c.SmiErrorAt(n->referenceLine, {"Unresolved forward valuereference \"", Text(n->name), "\"."});
    }
}

// Works from the general to the particular: base code, then named types, then parents, and last
// the details of two unnamed types. Each stage relies on the ones before it, so the order must
// stay. Errors are placed at the sequence element's line, except for a missing SYNTAX, which is
// reported at the current line.
void CompareColumnSyntax(Compiler& c, SmiType* t, const SmiSequenceItem& e, SmiNode* column)
{
    SmiType* et = e.type;
    SmiType* ct = column->syntax;
    const std::string& col = Text(column->name);
    const int at = e.line;
    if (!ct)
        c.SmiErrorHere({"no SYNTAX for column object \"", col, "\"."});
    // Ends in a call that does not return, so each use below acts as an exit. The tests after the
    // first use depend on this, since they read et without a null check.
    auto conflict = [&] {
        c.SmiErrorAt(
            at, {"SYNTAX for column object \"", col, "\" conflicts with type in sequence \"", Text(t->name), "\"."});
    };
    if (!et || et->code != ct->code)
        conflict();
    if (et->code == synSequenceOf || et->code == synSequence)
        c.SmiErrorAt(at, {"bad SYNTAX for column object \"", col, "\"."});
    // A named column type must be the very same type record as the element's. If the element only
    // narrows that type, as INTEGER (0..9) written against a named type would, it gets its own
    // message; anything else is a conflict.
    if (ct->name) {
        if (ct == et)
            return;
        if (et->parent == ct)
            c.SmiErrorAt(at, {"SYNTAX for column object \"", col,
                              "\" includes subtype information in sequence definition, but not in OBJECT-TYPE "
                              "definition."});
        conflict();
    }
    // Here the column's type is unnamed. It may refine the named type given in the sequence: an
    // element of DisplayString fits a column of DisplayString (SIZE (0..32)), because the column
    // type's parent is the element type.
    if (et->name) {
        if (ct->parent == et)
            return;
        conflict();
    }
    // Both types are unnamed from here on, so they must derive from the same parent before their
    // lists and constraints can be compared.
    if (et->parent != ct->parent)
        conflict();
    const char* kind = et->code == synINTEGER ? "number" : "bit";
    const bool etNumbers = !et->namedNumbers.empty(), ctNumbers = !ct->namedNumbers.empty();
    if (etNumbers && !ctNumbers) {
        if (et->code == synINTEGER)
            c.SmiErrorAt(at, {"column object \"", col,
                              "\" has named number list in sequence definition, but not in OBJECT-TYPE definition."});
    } else if (!etNumbers && ctNumbers) {
        c.SmiErrorAt(at, {"column object \"", col, "\" has named ", kind,
                          " list in OBJECT-TYPE definition, but not in sequence definition."});
    } else if (etNumbers && !NamedNumbersEqual(et->namedNumbers, ct->namedNumbers)) {
        c.SmiErrorAt(
            at, {"named ", kind, " list for \"", col, "\" is different in sequence definition and SYNTAX clause."});
    }
    // The three tests cover one side only, the other side only, and both but different. With 0..10
    // in the sequence and 0..20 in the column, both flags are true and only the last test reports.
    // The size constraints below follow the same pattern.
    const bool etRanges = !et->valueRanges.empty(), ctRanges = !ct->valueRanges.empty();
    if (etRanges && !ctRanges)
        c.SmiErrorAt(at, {"column object \"", col,
                          "\" has a subtype specification in sequence definition, but not in OBJECT-TYPE definition."});
    if (!etRanges && ctRanges)
        c.SmiErrorAt(at, {"column object \"", col,
                          "\" has a subtype specification in OBJECT-TYPE definition, but not in sequence definition."});
    if (etRanges && !RangeListsEqual(et->valueRanges, ct->valueRanges))
        c.SmiErrorAt(
            at, {"subtype specification for \"", col, "\" is different in sequence definition and SYNTAX clause."});
    const bool etSizes = !et->sizeRanges.empty(), ctSizes = !ct->sizeRanges.empty();
    if (etSizes && !ctSizes)
        c.SmiErrorAt(at, {"column object \"", col,
                          "\" has a size constraint in sequence definition, but not in OBJECT-TYPE definition."});
    if (!etSizes && ctSizes)
        c.SmiErrorAt(at, {"column object \"", col,
                          "\" has a size constraint in OBJECT-TYPE definition, but not in sequence definition."});
    if (etSizes && !RangeListsEqual(et->sizeRanges, ct->sizeRanges))
        c.SmiErrorAt(at, {"size constraint for \"", col, "\" is different in sequence definition and SYNTAX clause."});
}

// Checks both directions: each element must be a column of the row, and each child of the row must
// be an element. It also stores the column node in each element.
void CheckSequenceTypes(Compiler& c)
{
    // The list may grow while it is walked (a lookup may make a placeholder): index, not iterate.
    for (size_t k = 0; k < c.pendingSequences.size(); ++k) {
        SmiType* t = c.pendingSequences[k];
        const std::string& tn = Text(t->name);
        // A sequenceLine of zero means none was recorded, and the type's own line is used.
        const int defLine = t->sequenceLine ? t->sequenceLine : t->line;
        if (t->items.empty()) {
            // ReportUndefinedType is not declared as non-returning, so the error below still ends
            // the compile if it comes back.
            if (t->rowNode && !t->rowNode->index)
                c.ReportUndefinedType(t);
            c.SmiErrorAt(t->line, {"reference to undefined sequence type \"", tn, "\"."});
        }
        // Past this block both tableNode and rowNode are set, and the code below uses them without
        // testing.
        if (!t->tableNode || !t->rowNode) {
            if (t->rowNode)
                c.SmiErrorAt(defLine,
                             {"sequence type \"", tn, "\" defined and referenced by row object but not table object."});
            if (t->tableNode)
                c.SmiErrorAt(defLine,
                             {"sequence type \"", tn, "\" defined and referenced by table object but not row object."});
            c.SmiErrorAt(defLine, {"sequence type \"", tn, "\" defined but not referenced."});
        }
        SmiNode* row = t->rowNode;
        // These flags build up over the columns of one sequence, so the mix is noticed whichever
        // kind comes first. With read-create, read-write, read-write, the warning comes at the
        // second column and warned keeps the third silent.
        bool sawCreate = false, sawWrite = false, warned = false;
        for (SmiSequenceItem& e : t->items) {
            SmiSymbol* s = c.FindSymbol(e.name, c.currentModule);
            if (!s)
                c.SmiErrorAt(e.line, {"sequence type \"", tn, "\" references undefined columnar object \"",
                                      Text(e.name), "\"."});
            if (s->kind != stValueRef)
                c.SmiErrorAt(e.line, {"expected a reference to a columnar object."});
            SmiNode* column = s->node;
            // The parent must be this type's own row, so a column of another table is refused even
            // when its name resolves. This also keeps a null column from reaching the comparison.
            if (!column || column->parent != row)
                c.SmiErrorAt(e.line, {"columnar object \"", Text(e.name), "\" should be a child of the row object \"",
                                      Text(row->name), "\"."});
            CompareColumnSyntax(c, t, e, column);
            e.column = column;
            const uint32_t access = column->flags & nfAccessMask;
            sawCreate |= access == acReadCreate;
            sawWrite |= access == acReadWrite;
            if (sawCreate && sawWrite && !warned) {
                warned = true;
                c.SmiWarning({"The conceptual table \"", Text(t->tableNode->name),
                              "\" cannot have columnar objects with MAX-ACCESS read-write if it has a columnar object "
                              "with MAX-ACCESS read-create."});
            }
        }
        // The reverse direction. With elements a and b but row children a, b and c, the loop above
        // passes and c is reported here. Names are compared by pointer, which works because equal
        // texts share one interned name.
        for (SmiNode* ch = row->child; ch; ch = ch->next) {
            bool found = false;
            for (const SmiSequenceItem& e : t->items)
                if (e.name == ch->name)
                    found = true;
            if (!found)
                c.SmiErrorAt(defLine, {"The columnar object \"", Text(ch->name),
                                       "\" is not an element of the row sequence type \"", tn, "\"."});
        }
    }
    c.pendingSequences.clear();
}

// Bit 0x1 of an index's flags marks an AUGMENTS clause, which takes its items from another row.
// Other entries are INDEX clauses, whose items are resolved and then checked one by one.
void CheckIndexClauses(Compiler& c)
{
    for (size_t k = 0; k < c.pendingIndexes.size(); ++k) {
        SmiIndex* x = c.pendingIndexes[k];
        if (!x->row)
            c.SmiErrorHere({"internal compiler error #7"});
        const std::string& row = Text(x->row->name);
        if (x->flags & 0x1) {
            if (x->augmentedNode)
                continue;
            SmiNode* target = c.LookupValue(x->augmentedName);
            if (!target)
                c.SmiErrorAt(x->line, {"AUGMENTS clause for \"", row, "\" references undefined object \"",
                                       Text(x->augmentedName), "\"."});
            if (!target->index)
                c.SmiErrorAt(x->line, {"AUGMENTS clause for \"", row, "\" references non-row object \"",
                                       Text(target->name), "\"."});
            x->augmentedNode = target;
            // The augmenting row gets the index items of its target. The continue skips the item
            // tests and the test for a non-auxiliary column, so those apply to INDEX clauses only.
            x->items = target->index->items;
            continue;
        }
        for (SmiIndexItem& i : x->items) {
            if (!i.node) {
                i.node = c.LookupValue(i.name);
                if (!i.node)
                    c.SmiErrorAt(x->line, {"INDEX clause for \"", row, "\" references undefined object \"",
                                           Text(i.name), "\"."});
                // The type comes from the object just found. An object without SYNTAX leaves it
                // null, and the item's type tests are then skipped.
                i.type = i.node->syntax;
            }
            SmiType* type = i.type;
            if (!type)
                continue;
            if (type->code == synSequenceOf || type->code == synSequence)
                c.SmiErrorAt(x->line, {"The ", type->code == synSequenceOf ? "table" : "row", " object \"",
                                       Text(i.node->name), "\" may not be used as an index."});
            const std::string& typeName =
                type->name ? type->name->text : Text(type->parent ? type->parent->name : nullptr);
            // Index values become sub-identifiers of an instance's OID, which are unsigned, so a
            // negative value could not be encoded. An enumeration of up(1) and unknown(-1) is
            // refused at its second pair.
            for (const SmiNamedNumber& n : type->namedNumbers) {
                if (n.value >= 0)
                    continue;
                if (i.node)
                    c.SmiErrorAt(x->line, {"\"", Text(i.node->name),
                                           "\" may not be used as an index because its SYNTAX includes a negative "
                                           "enumerated value."});
                c.SmiErrorAt(x->line, {"The SYNTAX \"", typeName,
                                       "\" may not be used as an index because it includes a negative enumerated "
                                       "value."});
            }
            if (type->code == synBitString) {
                if (i.node)
                    c.SmiErrorAt(x->line,
                                 {"The SYNTAX of \"", Text(i.name), "\" makes it inappropriate for use as an index."});
                c.SmiErrorAt(x->line, {"The SYNTAX ", typeName, " may not be used as an index."});
            }
            // Bit 0x1 of an item's flags marks IMPLIED, which leaves the length out of the
            // instance identifier. That only makes sense for a variable-length type.
            if (i.flags & 0x1) {
                if (!IsVariableLength(type))
                    c.SmiErrorHere({"IMPLIED must qualify an object with variable-length syntax."});
                if (type->code == synOctetString || type->code == synOpaque) {
                    // The size constraint may sit on the type or on one of its parents.
                    const SmiType* sized = type;
                    while (sized && sized->sizeRanges.empty())
                        sized = sized->parent;
                    // With no size constraint anywhere up the parent chain, the string can be
                    // empty. Otherwise the nearest constraint decides: SIZE (1..32) passes, while
                    // SIZE (0..32) or SIZE (0 | 8) fails because one range starts at 0.
                    bool mayBeEmpty = !sized;
                    if (sized)
                        for (const SmiRange& r : sized->sizeRanges)
                            if (r.low == 0)
                                mayBeEmpty = true;
                    if (mayBeEmpty)
                        c.SmiErrorHere({"IMPLIED may not be used to qualify a string that might be zero-length."});
                }
            }
        }
        // A child counts when it is not an index of this row, or when it is an index with
        // read-only access. A row made up of index columns alone therefore needs a read-only one,
        // and a row with no children fails. The test compares nodes, so it must come after the
        // loop that resolves the items.
        bool hasPlainColumn = false;
        for (SmiNode* ch = x->row->child; ch && !hasPlainColumn; ch = ch->next) {
            bool isIndex = false;
            for (const SmiIndexItem& i : x->items)
                if (i.node == ch)
                    isIndex = true;
            if (!isIndex || (ch->flags & nfAccessMask) == acReadOnly)
                hasPlainColumn = true;
        }
        if (!hasPlainColumn)
            c.SmiErrorAt(x->line,
                         {"The conceptual row \"", row, "\" must contain at least one non-auxiliary columnar object."});
    }
    c.pendingIndexes.clear();
}

void CheckObjectGroups(Compiler& c)
{
    SmiModule* m = c.currentModule;
    for (SmiGroup* g : m->objectGroups) {
        for (SmiGroupMember& member : g->members) {
            // Only a symbol that belongs to this module sets the node here. Otherwise the member
            // keeps the node it already had, if it had one.
            if (SmiSymbol* s = c.FindSymbol(member.name, m); s && s->module == m) {
                if (s->kind != stValueRef && s->kind != stFwValueRef)
                    c.SmiErrorAt(g->line, {"expected value reference not ", Text(member.name)});
                member.node = s->node;
            }
            if (!member.node) {
                // The import list only chooses the wording; a member without a node is an error
                // either way.
                bool imported = false;
                for (const SmiImport& i : m->imports)
                    if (i.name == member.name)
                        imported = true;
                c.SmiErrorAt(g->line, {"OBJECTS clause for \"", Text(g->name), "\" references ",
                                       imported ? "imported" : "undefined", " object \"", Text(member.name), "\"."});
            }
            if (!(member.node->flags & nfLeaf))
                c.SmiErrorAt(g->line, {"OBJECTS clause for \"", Text(g->name), "\" references non-leaf object \"",
                                       Text(member.name), "\"."});
            if (IsNotAccessible(member.node))
                c.SmiErrorAt(g->line, {"OBJECTS clause for \"", Text(g->name), "\" references object \"",
                                       Text(member.name), "\" with MAX-ACCESS \"not-accessible\"."});
        }
    }
}

bool IsStandardTrapParent(Compiler& c, SmiNode* node)
{
    // Looks up snmpModules among the symbols of the SNMPv2 SMI module and steps down arcs 1, 1 and
    // 5. A missing module, name, symbol or arc gives false, so the caller treats the node as an
    // ordinary one.
    if (!node || !node->parent || !c.snmpv2SmiModule)
        return false;
    SmiName* name = c.LookupName("snmpModules");
    SmiSymbol* s = name ? c.FindSymbol(name, c.snmpv2SmiModule) : nullptr;
    SmiNode* n = s ? s->node : nullptr;
    for (uint32_t arc : {1u, 1u, 5u})
        n = n ? FindChildByArc(n, arc) : nullptr;
    return n && node->parent == n;
}

// Handles traps and notifications in one list, with bit 0x2 of the flags marking a notification.
// For a trap, node is the enterprise it is defined under; for a notification, it is the
// notification's own place in the tree.
void CheckTraps(Compiler& c)
{
    SmiModule* m = c.currentModule;
    for (SmiTrap* r : m->traps) {
        const bool notification = r->flags & 0x2;
        if (!r->node) {
            if (r->enterpriseModule) {
                // ResolveExternalValue takes no line number, so the current line is set to the
                // trap's for the call and put back afterwards.
                const int saved = c.line;
                c.line = r->line;
                r->node = c.ResolveExternalValue(r->enterpriseModule, r->enterpriseName);
                c.line = saved;
            } else {
                // Without an enterprise name the entry is looked up under its own name.
                SmiName* n = r->enterpriseName ? r->enterpriseName : r->name;
                r->node = c.LookupValue(n);
                if (!r->node)
                    c.SmiErrorAt(r->line, {"Reference to unknown value \"", Text(n), "\"."});
            }
        }
        if (!notification) {
            // Two traps clash when they share both the enterprise node and the number. The list is
            // in creation order and the walk stops at the trap itself, so a clash is reported at
            // the later of the two. The name and module tests only choose the message.
            for (SmiTrap* other : c.traps) {
                if (other == r)
                    break;
                if ((other->flags & 0x2) || other->node != r->node || other->number != r->number)
                    continue;
                const std::string& otherModule = Text(other->module ? other->module->name : nullptr);
                if (other->name == r->name)
                    c.SmiErrorAt(r->line, {"the trap \"", Text(r->name),
                                           "\" conflicts with one with the same name defined in the module \"",
                                           otherModule, "\"."});
                if (other->module == r->module)
                    c.SmiErrorAt(r->line, {"the trap \"", Text(r->name), "\" conflicts with the trap \"",
                                           Text(other->name), "\"."});
                c.SmiErrorAt(r->line, {"the trap \"", Text(r->name), "\" conflicts with the trap \"", Text(other->name),
                                       "\" defined in the module \"", otherModule, "\"."});
            }
        } else if (r->node && !IsStandardTrapParent(c, r->node) && r->node->parent && r->node->parent->arc != 0) {
            c.SmiWarning({"The next-to-last sub-identifier in the name of any newly-defined notification must have "
                          "the value zero."});
        }
        for (SmiTrapVar& v : r->variables) {
            if (!v.node) {
                v.node = c.LookupValue(v.name);
                if (!v.node)
                    c.SmiErrorAt(r->line, {notification ? "Notification" : "Trap", " \"", Text(r->name),
                                           "\" references undefined object \"", Text(v.name), "\"."});
            }
            // Only notifications are held to this; a trap may list a variable that is not
            // accessible.
            if (notification && IsNotAccessible(v.node))
                c.SmiErrorAt(r->line, {"Notification \"", Text(r->name), "\" references object \"", Text(v.node->name),
                                       "\" with MAX-ACCESS \"not-accessible\"."});
        }
    }
}

void CheckNotificationGroups(Compiler& c)
{
    SmiModule* m = c.currentModule;
    for (SmiGroup* g : m->notificationGroups) {
        for (SmiGroupMember& member : g->members) {
            SmiSymbol* s = c.FindSymbol(member.name, m);
            // Unlike an object group, which keeps a node set earlier, this refuses any member not
            // defined in the current module, imported ones included.
            if (!s || s->module != m)
                c.SmiErrorAt(g->line,
                             {"NOTIFICATIONS clause for \"", Text(g->name), "\" references notification \"",
                              Text(member.name), "\" which is not defined in the module \"", Text(m->name), "\"."});
            // The member's node must be that of one of this module's notifications. CheckTraps
            // fills in nodes that are still open, so it has to run first, or a valid member could
            // be reported as a non-notification.
            bool isNotification = false;
            if (s->kind == stValueRef || s->kind == stFwValueRef)
                for (SmiTrap* r : m->traps)
                    if ((r->flags & 0x2) && r->node && r->node == s->node)
                        isNotification = true;
            if (!isNotification)
                c.SmiErrorAt(g->line, {"NOTIFICATIONS clause for \"", Text(g->name),
                                       "\" references non-notification \"", Text(member.name), "\"."});
            member.node = s->node;
        }
    }
}

// FindVisibleSymbol marks an import as used when a name is found through it, so this belongs after
// the checks that resolve references. Run earlier, it could warn about an import that only an
// INDEX clause needs.
void CheckImportsUsed(Compiler& c)
{
    for (const SmiImport& i : c.currentModule->imports)
        if (!(i.flags & ifUsed))
            c.SmiWarningAt(i.line, {"\"", Text(i.name), "\" imported but not used."});
}

void CheckExports(Compiler& c)
{
    SmiModule* m = c.currentModule;
    for (const SmiExport& e : m->exports) {
        // Entries with bit 0x2 set are left out of all the tests below.
        if (e.flags & 0x2)
            continue;
        SmiSymbol* s = c.FindSymbol(e.name, m);
        // An import does not count as a definition: the symbol must belong to this module. This is
        // only a warning, and the continue is needed because s may be null.
        if (!s || s->module != m) {
            c.SmiWarningAt(e.line, {"\"", Text(e.name), "\" exported but not defined."});
            continue;
        }
        if ((s->kind == stTypeRef || s->kind == stFwTypeRef) && s->type &&
            (s->type->code == synSequenceOf || s->type->code == synSequence))
            c.SmiErrorAt(e.line, {"\"", Text(e.name), "\" can't be exported because it's a sequence type."});
        if (s->kind == stTrap)
            c.SmiErrorAt(e.line, {"\"", Text(e.name), "\" can't be exported because it's a TRAP-TYPE definition."});
    }
}

void CheckTypesReferenced(Compiler& c)
{
    for (SmiType* t : c.currentModule->types)
        if (t->name && t->code < synSequenceOf && !t->used)
            c.SmiWarningAt(t->line, {"Textual-convention \"", t->name->text, "\" defined but not referenced."});
}

void RunModuleChecks(Compiler& c)
{
    // Comes first so that a reference left open by the parser is reported as such, before the
    // later checks follow nodes that were never defined.
    CheckForwardRefs(c);
    CheckSequenceTypes(c);
    CheckIndexClauses(c);
    CheckObjectGroups(c);
    CheckTraps(c);
    CheckNotificationGroups(c);
    CheckImportsUsed(c);
    CheckExports(c);
    CheckTypesReferenced(c);
}

void EnableModuleChecks(Compiler& c)
{
    // Replaces any hook set before. The function keeps no state of its own and works only through
    // the Compiler it is given.
    c.moduleChecks = RunModuleChecks;
}

} // namespace mibc
