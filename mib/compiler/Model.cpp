// Constructors and list operations of the compiled module model, and the small value checks.
#include "Compiler.h"

#include <fmt/format.h>

#include <algorithm>

namespace mibc {

// The node records the module being compiled but is not yet in the tree. It has no arc or parent
// here, and InsertChild links it once the caller has set the arc.
SmiNode* Compiler::NewNode(SmiName* name)
{
    auto* n = make<SmiNode>();
    n->name = name;
    n->module = currentModule;
    return n;
}

// Returns the first child with this arc, or null. When siblings share an arc this is the one
// inserted earliest, because InsertChild puts a newcomer behind its equals.
SmiNode* Compiler::FindChild(uint32_t arc, SmiNode* parent) const
{
    for (SmiNode* c = parent->child; c; c = c->next)
        if (c->arc == arc)
            return c;
    return nullptr;
}

// Keeps siblings in ascending arc order, which the linear merge in MergeNodes depends on. The
// child's arc must be set before the call.
void Compiler::InsertChild(SmiNode* parent, SmiNode* child)
{
    child->parent = parent;
    // A node that gains a child can no longer be a leaf, so the flag is dropped here and not left
    // to callers.
    parent->flags &= ~nfLeaf;
    ++nodeCount;
    // Walking a pointer to the link, not to the node, makes inserting at the head the same as
    // inserting anywhere else. With children 1, 3, 5, a new 3 stops at the link to 5 and lands
    // behind the old 3.
    SmiNode** link = &parent->child;
    while (*link && (*link)->arc <= child->arc)
        link = &(*link)->next;
    child->next = *link;
    *link = child;
}

// Clears the texts and sets the freed mark, but leaves name, syntax and the links as they are.
// Anything to be kept from the texts must be copied first, as MergeNodes does.
void Compiler::FreeNode(SmiNode* node)
{
    // The record itself belongs to the compile and goes with it; here it only leaves the tree.
    for (auto& m : node->methods)
        m.clear();
    node->description.clear();
    node->reference.clear();
    node->freed = true;
}

void Compiler::FreeNodeTree(SmiNode* node)
{
    // Every node is owned by the compile, so no child can be lost whatever its leaf flag says;
    // the walk only marks the nodes as released.
    std::vector<SmiNode*> stack{node};
    size_t visited = 0;
    // nodeCount grows with each InsertChild, so it serves as a limit on the walk beside the freed
    // test below.
    while (!stack.empty() && visited <= static_cast<size_t>(nodeCount) + 1) {
        SmiNode* n = stack.back();
        stack.pop_back();
        ++visited;
        for (SmiNode* c = n->child; c; c = c->next)
            if (!c->freed)
                stack.push_back(c);
        FreeNode(n);
    }
}

// Makes the module record without listing it; AppendModule does that. A name without a hyphen
// doubles as the output name, otherwise each hyphen becomes an underscore, so "SNMPv2-SMI" gives
// "SNMPv2_SMI".
SmiModule* Compiler::NewModule(SmiName* name)
{
    auto* m = make<SmiModule>();
    m->name = name;
    if (name->text.find('-') == std::string::npos) {
        m->outputName = name;
    } else {
        std::string out = name->text;
        std::replace(out.begin(), out.end(), '-', '_');
        m->outputName = InternName(out);
    }
    return m;
}

void Compiler::AppendModule(SmiModule* module)
{
    modules.push_back(module);
}

// Lists the type for the whole compile and also for the current module. With no current module it
// goes on the first list only and its module is null.
void Compiler::AddTypeToModule(SmiType* type)
{
    type->module = currentModule;
    types.push_back(type);
    if (currentModule)
        currentModule->types.push_back(type);
}

// Stamps the type with the compiler's current line and does not list it. Callers that need it
// listed pass it to AddTypeToModule, as NewSequenceType does.
SmiType* Compiler::NewType(SmiName* name, int code)
{
    auto* t = make<SmiType>();
    t->name = name;
    t->code = code;
    t->line = line;
    return t;
}

// Makes an unnamed type derived from the given one. It starts with the same ranges, named numbers
// and module, and its parent points back to the source, which BitsOctetCount later follows. The
// copy is put on no list.
SmiType* Compiler::CopyType(SmiType* type)
{
    auto* t = make<SmiType>();
    *t = *type;
    t->name = nullptr;
    t->parent = type;
    // Codes from synSequenceOf upwards keep the used mark of their source; those below it start as
    // unused.
    if (t->code < synSequenceOf)
        t->used = false;
    return t;
}

// Creates the type and its symbol together, so that a lookup by name finds the type at once. A
// kind of stFwTypeRef marks the type as referenced before its definition.
SmiSymbol* Compiler::NewSequenceType(SmiName* name, int kind, int atLine)
{
    SmiType* t = NewType(name, synSequence);
    // NewType took the compiler's current line, so it is replaced with the line the caller gives.
    t->line = atLine;
    t->forwardReference = kind == stFwTypeRef;
    AddTypeToModule(t);
    // RedirectNodeRefs goes through this list, so row, table and column pointers of the sequence
    // follow when nodes are merged.
    pendingSequences.push_back(t);
    SmiSymbol* s = NewSymbol(name, kind);
    s->type = t;
    DefineSymbol(s);
    return s;
}

// Each index goes on the pending list, where RedirectNodeRefs can repoint its nodes after a merge.
SmiIndex* Compiler::NewIndex(int atLine)
{
    auto* x = make<SmiIndex>();
    x->line = atLine;
    pendingIndexes.push_back(x);
    return x;
}

// Lists the trap both for the compile and for its module. A current module must be set, since it
// is used without a test.
SmiTrap* Compiler::NewTrap(SmiName* name, int atLine)
{
    auto* r = make<SmiTrap>();
    r->name = name;
    r->module = currentModule;
    r->line = atLine;
    traps.push_back(r);
    currentModule->traps.push_back(r);
    return r;
}

// The group is listed in the current module only, which must be set. RedirectNodeRefs reaches the
// group's node through that list.
SmiGroup* Compiler::NewObjectGroup(SmiName* name, int atLine)
{
    auto* g = make<SmiGroup>();
    g->name = name;
    g->line = atLine;
    currentModule->objectGroups.push_back(g);
    return g;
}

SmiGroup* Compiler::NewNotificationGroup(SmiName* name, int atLine)
{
    auto* g = make<SmiGroup>();
    g->name = name;
    g->line = atLine;
    currentModule->notificationGroups.push_back(g);
    return g;
}

// ---------------------------------------------------------------------------------------------
// Node-type flags of the DEFAULT node-type directive.

namespace {
struct NodeTypeRow {
    const char* lower;
    const char* upper;
    char code;
    uint32_t flag;
};
const NodeTypeRow kNodeTypes[] = {{"removable", "REMOVABLE", 'e', nfRemovable},
                                  {"replaceable", "REPLACEABLE", 'd', nfReplaceable}};
} // namespace

// Returns 0 for a letter not in the table, so the result can be combined into a flag word without
// a test.
uint32_t NodeTypeFlagForCode(char letter)
{
    for (const auto& r : kNodeTypes)
        if (r.code == letter)
            return r.flag;
    return 0;
}

// Lists the flags in table order whatever their bit order. Both rows give
// "{removable,replaceable}" and no match gives "{}".
std::string NodeTypeText(uint32_t flags)
{
    std::string s = "{";
    bool first = true;
    for (const auto& r : kNodeTypes) {
        if (flags & 0x3000 & r.flag) {
            if (!first)
                s += ",";
            s += r.lower;
            first = false;
        }
    }
    return s + "}";
}

// ---------------------------------------------------------------------------------------------
// Value checks

namespace {

bool IsLeapYear(int y)
{
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

// The month must be 1 to 12, as it indexes the table directly. ValidDate tests the month first and
// relies on && to skip this call otherwise.
int MonthLength(int month, int year)
{
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month == 2 && IsLeapYear(year))
        return 29;
    return days[month - 1];
}

// Does no checking of its own: both positions must exist, and characters other than digits give
// meaningless numbers, not an error.
int TwoDigits(const std::string& s, size_t at)
{
    return (s[at] - '0') * 10 + (s[at + 1] - '0');
}

bool ValidDate(int year, int month, int day, int hour, int minute)
{
    return month >= 1 && month <= 12 && day >= 1 && day <= MonthLength(month, year) && hour >= 0 && hour <= 23 &&
           minute >= 0 && minute <= 59;
}

} // namespace

// Accepts a date and time ending in Z or in a signed offset. The length alone selects the form: 11
// is YYMMDDHHMMZ, 13 adds either seconds or a four-digit year, and 15 and 17 replace the Z with a
// sign and hhmm, without and with seconds.
bool IsValidUtcTime(const std::string& text)
{
    const size_t len = text.size();
    if (len != 11 && len != 13 && len != 15 && len != 17)
        return false;
    // Length 13 fits two forms, and the four-digit year is tried first. "991231235959Z" reads as
    // year 9912, month 31, which fails, so it goes on to the two-digit form and passes as
    // 1999-12-31 23:59:59.
    if (len == 13) {
        // Four-digit year first; the digits themselves are not checked one by one here.
        int year = TwoDigits(text, 0) * 100 + TwoDigits(text, 2);
        if (ValidDate(year, TwoDigits(text, 4), TwoDigits(text, 6), TwoDigits(text, 8), TwoDigits(text, 10)))
            return true;
    }
    const bool withOffset = len == 15 || len == 17;
    // The sign stands before the last four digits: index 10 for length 15 and index 12 for length
    // 17.
    const size_t signAt = len - 5;
    for (size_t i = 0; i < len; ++i) {
        if (withOffset && i == signAt) {
            if (text[i] != '+' && text[i] != '-')
                return false;
        } else if (!withOffset && i == len - 1) {
            if (text[i] != 'Z')
                return false;
        } else if (text[i] < '0' || text[i] > '9') {
            return false;
        }
    }
    int yy = TwoDigits(text, 0);
    // Two-digit years cover 1990 to 2089: 89 becomes 2089 and 90 becomes 1990. The century matters
    // to the leap year test for 29 February.
    int year = yy < 90 ? 2000 + yy : 1900 + yy;
    if (!ValidDate(year, TwoDigits(text, 2), TwoDigits(text, 4), TwoDigits(text, 6), TwoDigits(text, 8)))
        return false;
    // Only these two lengths carry seconds at index 10. In the others that place holds the Z or
    // the sign.
    if ((len == 13 || len == 17) && TwoDigits(text, 10) > 59)
        return false;
    if (withOffset && (TwoDigits(text, len - 4) > 23 || TwoDigits(text, len - 2) > 59))
        return false;
    return true;
}

// A string type has a fixed length only when it has exactly one size range with equal ends. SIZE
// (6) is fixed; no size at all, SIZE (0..255) and SIZE (8 | 11) are variable. The size is read
// from this type itself, not from its parents.
bool IsVariableLength(const SmiType* type)
{
    switch (type->code) {
    case synObjectIdentifier: return true;
    case synOctetString:
    case synOpaque: return !(type->sizeRanges.size() == 1 && type->sizeRanges[0].low == type->sizeRanges[0].high);
    default: return false;
    }
}

// Climbs to the furthest ancestor reached through parents that have named numbers, so a type that
// narrows the list still gets the octet count of the full one. Without named numbers the result is
// 0.
int BitsOctetCount(const SmiType* type)
{
    const SmiType* t = type;
    while (t->parent && !t->parent->namedNumbers.empty())
        t = t->parent;
    if (t->namedNumbers.empty())
        return 0;
    // The last entry is taken as the highest bit, so the list must be in ascending order. Bits are
    // numbered from 0: a last value of 7 needs one octet, 8 needs two.
    return t->namedNumbers.back().value / 8 + 1;
}

// ---------------------------------------------------------------------------------------------
// Symbols and module lookup

SmiSymbol* Compiler::NewSymbol(SmiName* name, int kind)
{
    auto* s = make<SmiSymbol>();
    s->name = name;
    s->kind = kind;
    s->module = currentModule;
    return s;
}

// Puts the symbol at the head of its name's chain, so newer definitions are found first.
// ReportUndefinedType relies on this order to see an older definition behind a forward reference.
void Compiler::DefineSymbol(SmiSymbol* symbol)
{
    symbol->nextDefinition = symbol->name->symbols;
    symbol->name->symbols = symbol;
    if (currentModule)
        currentModule->symbols.push_back(symbol);
}

// Returns the newest definition of the name that belongs to the module. A null module accepts a
// definition from anywhere, and symbols of isoModule match whichever module is asked for.
SmiSymbol* Compiler::FindSymbol(SmiName* name, SmiModule* module) const
{
    for (SmiSymbol* s = name->symbols; s; s = s->nextDefinition)
        if (!module || s->module == module || (isoModule && s->module == isoModule))
            return s;
    return nullptr;
}

namespace {
SmiImport* FirstImportNamed(SmiModule* m, SmiName* name)
{
    if (!m)
        return nullptr;
    for (auto& i : m->imports)
        if (i.name == name)
            return &i;
    return nullptr;
}
} // namespace

// A definition in the current module wins over an import. Only when there is none is the import
// list searched, and the import is then marked as used.
SmiSymbol* Compiler::FindVisibleSymbol(SmiName* name)
{
    SmiSymbol* s = FindSymbol(name, currentModule);
    if (!s) {
        SmiImport* imp = FirstImportNamed(currentModule, name);
        if (imp) {
            // The name was imported from two modules, so the unqualified form cannot choose
            // between them.
            if (imp->flags & ifTwoModules)
                SmiError(name->text, "is ambiguous and must be qualified", "with a module reference");
            imp->flags |= ifUsed;
            s = FindSymbol(name, imp->module);
        }
    }
    return s;
}

// Returns null for an unknown name and leaves the reaction to the caller. A forward reference is
// accepted too, and its node may then still be a placeholder.
SmiNode* Compiler::LookupValue(SmiName* name)
{
    SmiSymbol* s = FindVisibleSymbol(name);
    if (!s)
        return nullptr;
    if (s->kind != stValueRef && s->kind != stFwValueRef)
        SmiError("expected value reference not", name->text, "");
    return s->node;
}

SmiSymbol* Compiler::LookupType(SmiName* name)
{
    SmiSymbol* s = FindVisibleSymbol(name);
    if (!s)
        return nullptr;
    if (s->kind != stTypeRef && s->kind != stFwTypeRef)
        SmiError("expected type reference not", name->text, "");
    return s;
}

// Turns a forward value reference into a real one. The symbol must still be of the forward kind
// and its node still listed in its module; anything else is an internal error.
void Compiler::ResolveForward(SmiSymbol* symbol, SmiNode* node)
{
    auto& refs = symbol->module->forwardRefs;
    auto it = std::find(refs.begin(), refs.end(), symbol->node);
    if (symbol->kind != stFwValueRef || it == refs.end())
        SmiErrorHere({"internal compiler error: unexpected forward reference"});
    refs.erase(it);
    // This clears the mark on the old node, so it must come before the symbol is pointed at the
    // new one.
    symbol->node->placeholder = false;
    symbol->kind = stValueRef;
    symbol->node = node;
}

SmiModule* Compiler::FindModule(SmiName* name) const
{
    for (SmiModule* m : modules)
        if (m->name == name)
            return m;
    return nullptr;
}

// Finds the module identified by this node, skipping one module. An assigned identifier takes
// precedence: when it is set, the node of the module identity is not considered, even if it would
// match.
SmiModule* Compiler::FindModuleByNode(SmiNode* node, SmiModule* except) const
{
    for (SmiModule* m : modules) {
        if (m == except)
            continue;
        if (m->assignedIdentifier ? m->assignedIdentifier == node : (m->identity && m->identity->node == node))
            return m;
    }
    return nullptr;
}

SmiModule* Compiler::FindModuleAlias(const std::vector<SmiAlias>& aliases, SmiName* name)
{
    for (const auto& a : aliases)
        if (a.name == name)
            return a.module;
    return nullptr;
}

SmiExport* Compiler::FindExport(SmiModule* module, SmiName* name)
{
    for (auto& e : module->exports)
        if (e.name == name)
            return &e;
    return nullptr;
}

// A null source module accepts an import of the name from anywhere; otherwise the import must come
// from that module.
SmiImport* Compiler::FindImport(SmiName* name, SmiModule* module, SmiModule* from)
{
    if (!module)
        return nullptr;
    for (auto& i : module->imports)
        if (i.name == name && (!from || i.module == from))
            return &i;
    return nullptr;
}

// Resolves a name qualified by a module. The checks run from the module to the symbol: the module
// must be known, must export the name, must be named in an import of the current module, and must
// define it with exactly the wanted kind. A forward reference therefore does not count as a value
// or type.
SmiSymbol* Compiler::ResolveExternalSymbol(SmiName* moduleName, SmiName* name, std::string_view what, int kind)
{
    // Aliases of the current module come first, so an alias hides a compiled module of the same
    // name and also skips the duplicate name test.
    SmiModule* m = currentModule ? FindModuleAlias(currentModule->aliases, moduleName) : nullptr;
    if (!m) {
        m = FindModule(moduleName);
        // The code below uses m without a test, so it depends on the error call not returning.
        if (!m || (m->flags & mfDuplicateName))
            SmiErrorHere({"external ", what, " reference references ", m ? "ambiguous" : "unknown", " module \"",
                          moduleName->text, "\"."});
    }
    if (m->flags & mfExportsNothing)
        SmiError(moduleName->text, " doesn't export any symbols.", "");
    // An empty export list means that everything is visible. A module that exports nothing is told
    // apart by the flag tested above.
    if (!m->exports.empty() && !FindExport(m, name))
        SmiError(moduleName->text, "doesn't export", name->text);
    SmiImport* imp = FindImport(name, currentModule, m);
    if (!imp)
        SmiError("you must IMPORT", name->text, fmt::format("to use it in an external {} reference", what));
    imp->flags |= ifUsed;
    SmiSymbol* s = FindSymbol(name, m);
    if (!s)
        SmiError(moduleName->text, "doesn't define", name->text);
    if (s->kind != kind)
        SmiError(fmt::format("expected a {} reference", what), "", "");
    return s;
}

SmiNode* Compiler::ResolveExternalValue(SmiName* moduleName, SmiName* name)
{
    return ResolveExternalSymbol(moduleName, name, "value", stValueRef)->node;
}

SmiType* Compiler::ResolveExternalType(SmiName* moduleName, SmiName* name)
{
    return ResolveExternalSymbol(moduleName, name, "type", stTypeRef)->type;
}

// ---------------------------------------------------------------------------------------------
// Tree merging

void Compiler::RegisterName(SmiNode* node, SmiName* name, bool registered)
{
    if (name == wk.empty || !name)
        return;
    if (node->name == wk.empty || !node->name) {
        node->name = name;
    } else if (node->name != name && registered) {
        if (node->flags & nfRegistered)
            SmiWarning({"Conflicting registrations \"", node->name->text, "\" and \"", name->text, "\"."});
        node->name = name;
    }
    if (registered)
        node->flags |= nfRegistered;
}

namespace {

// The three compare helpers share one result: 0 when only the second is present, 1 when only the
// first is, 2 when they agree or both are absent, 3 when they differ. MergeNodeAttributes passes
// the source first, so 1 means copy and 3 means conflict.
int ComparePointers(const void* a, const void* b)
{
    if (a && b)
        return a == b ? 2 : 3;
    if (a)
        return 1;
    return b ? 0 : 2;
}

// An empty name counts as absent, just like null. Two names that are present are equal only if
// they are the same record; their spelling is not compared.
int CompareNames(const SmiName* a, const SmiName* b)
{
    bool ha = a && !a->text.empty();
    bool hb = b && !b->text.empty();
    if (ha && hb)
        return a == b ? 2 : 3;
    if (ha)
        return 1;
    return hb ? 0 : 2;
}

int CompareTexts(const std::string& a, const std::string& b)
{
    if (!a.empty() && !b.empty())
        return a == b ? 2 : 3;
    if (!a.empty())
        return 1;
    return b.empty() ? 2 : 0;
}

} // namespace

// Compares structure, not identity: two separately built types match when name, code, parents and
// contents match. Two null types are equal, one null is not.
bool Compiler::TypesEqual(const SmiType* a, const SmiType* b)
{
    if (a == b)
        return true;
    if (!a || !b || a->name != b->name || a->code != b->code)
        return false;
    if (a->parent && b->parent) {
        if (!TypesEqual(a->parent, b->parent))
            return false;
    } else if (a->parent || b->parent) {
        return false;
    }
    // For SEQUENCE OF only the element type counts, so ranges and named numbers are not compared.
    if (a->code == synSequenceOf)
        return TypesEqual(a->elementType, b->elementType);
    if (a->code == synSequence) {
        if (a->rowNode != b->rowNode || a->tableNode != b->tableNode || a->items.size() != b->items.size())
            return false;
        for (size_t i = 0; i < a->items.size(); ++i) {
            const auto& x = a->items[i];
            const auto& y = b->items[i];
            if (x.name != y.name || !TypesEqual(x.type, y.type))
                return false;
            // A column not yet resolved on one side is no difference; only two known, different
            // columns are.
            if (x.column && y.column && x.column != y.column)
                return false;
        }
        return true;
    }
    return NamedNumbersEqual(a->namedNumbers, b->namedNumbers) && RangeListsEqual(a->valueRanges, b->valueRanges) &&
           RangeListsEqual(a->sizeRanges, b->sizeRanges);
}

// Compares two indexes item by item, in order. Without strict, a type or node still missing on one
// side is not held against the match, which lets MergeNodeAttributes compare indexes that are only
// partly resolved.
bool Compiler::IndexEqual(const SmiIndex* a, const SmiIndex* b, bool strict)
{
    if (a == b)
        return true;
    if (!a || !b || a->row != b->row || (a->flags & 1) != (b->flags & 1))
        return false;
    if ((a->flags & 1) && (a->augmentedName != b->augmentedName || a->augmentedNode != b->augmentedNode))
        return false;
    if (a->items.size() != b->items.size())
        return false;
    for (size_t i = 0; i < a->items.size(); ++i) {
        const auto& x = a->items[i];
        const auto& y = b->items[i];
        if (x.name != y.name || (x.flags & 1) != (y.flags & 1))
            return false;
        if ((strict || (x.type && y.type)) && !TypesEqual(x.type, y.type))
            return false;
        if ((strict || (x.node && y.node)) && x.node != y.node)
            return false;
    }
    return true;
}

// Repoints references from a node about to be merged away. It covers the current module's
// identity, groups, traps and value symbols, and the pending sequences and indexes. A new place
// that stores node pointers must be added here, or it would keep pointing at a freed node.
void Compiler::RedirectNodeRefs(SmiNode* oldNode, SmiNode* newNode)
{
    SmiModule* m = currentModule;
    // The pointer is taken by reference, so the assignment changes the field itself and not a
    // copy.
    auto fix = [&](SmiNode*& p) {
        if (p == oldNode)
            p = newNode;
    };
    if (m) {
        fix(m->assignedIdentifier);
        if (m->identity)
            fix(m->identity->node);
        for (SmiGroup* g : m->notificationGroups)
            fix(g->node);
        for (SmiTrap* r : m->traps)
            fix(r->node);
        for (SmiGroup* g : m->objectGroups)
            fix(g->node);
        for (SmiSymbol* s : m->symbols)
            if (s->kind == stValueRef || s->kind == stFwValueRef)
                fix(s->node);
    }
    for (SmiType* t : pendingSequences) {
        fix(t->rowNode);
        fix(t->tableNode);
        for (auto& e : t->items)
            fix(e.column);
    }
    for (SmiIndex* x : pendingIndexes) {
        fix(x->row);
        if (x->flags & 1)
            fix(x->augmentedNode);
        for (auto& i : x->items)
            fix(i.node);
    }
}

// Fills the gaps in dst from src. Where both have a value, dst keeps its own: differing syntax,
// index, access, status or texts only give a warning, while differing arcs or method fields are
// errors.
void Compiler::MergeNodeAttributes(SmiNode* src, SmiNode* dst)
{
    RegisterName(dst, src->name, (src->flags & nfRegistered) != 0);
    // A node with children must not become a leaf, so the flag is taken only when dst has none.
    // MergeNodes has already moved the children by then.
    if ((src->flags & nfLeaf) && !dst->child)
        dst->flags |= nfLeaf;
    const uint32_t methodKind = nfSyncMethods | nfAsyncMethods;
    if (!(dst->flags & methodKind))
        dst->flags |= src->flags & methodKind;
    else if ((src->flags & methodKind) != (dst->flags & methodKind))
        SmiErrorHere({"\"", dst->name->text, "\" cannot have both synchronous", " and asynchronous method routines."});
    auto conflict = [&](const char* what) {
        SmiWarning({what, " specified for ", src->name->text, " conflicts with previous definition in ",
                    dst->module ? dst->module->name->text : std::string()});
    };
    switch (ComparePointers(src->syntax, dst->syntax)) {
    case 1: dst->syntax = src->syntax; break;
    case 3:
        // Different syntax records are compared only when both codes lie below synSequenceOf;
        // other pairs pass without a warning.
        if (src->syntax->code < synSequenceOf && dst->syntax->code < synSequenceOf &&
            !TypesEqual(src->syntax, dst->syntax))
            conflict("syntax");
        break;
    default: break;
    }
    switch (ComparePointers(src->index, dst->index)) {
    case 1:
        dst->index = src->index;
        // The row or column flags go with the index, so both come from the same definition.
        dst->flags |= src->flags & nfRowOrColumn;
        break;
    case 3:
        if (!IndexEqual(dst->index, src->index, false))
            conflict("index");
        break;
    default: break;
    }
    switch (CompareNames(src->access, dst->access)) {
    case 1:
        dst->access = src->access;
        // The old access bits are cleared before the new ones are set. Otherwise the flags could
        // mix two access values and disagree with the name.
        dst->flags = (dst->flags & ~nfAccessMask) | (src->flags & nfAccessMask);
        break;
    case 3: conflict("access"); break;
    default: break;
    }
    switch (CompareNames(src->status, dst->status)) {
    case 1: dst->status = src->status; break;
    case 3: conflict("status"); break;
    default: break;
    }
    switch (CompareTexts(src->description, dst->description)) {
    case 1: dst->description = src->description; break;
    case 3: conflict("description"); break;
    default: break;
    }
    switch (CompareTexts(src->reference, dst->reference)) {
    case 1: dst->reference = src->reference; break;
    case 3: conflict("reference"); break;
    default: break;
    }
    if (src->arc != dst->arc)
        SmiError("different numbers on", src->name->text, "");
    for (int f = 0; f < kMethodFieldCount; ++f) {
        switch (CompareTexts(src->methods[f], dst->methods[f])) {
        case 1:
            dst->methods[f] = src->methods[f];
            // The node-type text has matching flag bits, which must be taken over with it.
            if (f == mfNodeType)
                dst->flags |= src->flags & (nfRemovable | nfReplaceable);
            break;
        case 3: SmiError(std::string(kMethodFieldNames[f]) + " conflict on", src->name->text, "");
        default: break;
        }
    }
}

// Merges src and all below it into dst and releases src. Both child lists must be in ascending arc
// order. Each pair is visited twice: first to join the child lists and push the equal pairs, then,
// once those are done, to merge the nodes themselves.
void Compiler::MergeNodes(SmiNode* dst, SmiNode* src)
{
    // Children of equal arcs merge first, then the node itself. The walk keeps its own stack:
    // object identifier values can nest deeper than the call stack could.
    struct Pair {
        SmiNode* dst;
        SmiNode* src;
        bool childrenDone;
    };
    std::vector<Pair> stack{{dst, src, false}};
    while (!stack.empty()) {
        Pair& top = stack.back();
        SmiNode* d = top.dst;
        SmiNode* s = top.src;
        if (top.childrenDone) {
            stack.pop_back();
            // The order matters. References are moved first, so that sequences and indexes naming
            // either node compare as equal in the attribute merge. FreeNode comes last because it
            // clears the texts that merge copies.
            RedirectNodeRefs(s, d);
            MergeNodeAttributes(s, d);
            FreeNode(s);
            continue;
        }
        // Set before anything is pushed, since a push can move the stack's storage and leave top
        // dangling. That is also why d and s are copied out above.
        top.childrenDone = true;
        std::vector<Pair> equal;
        // With no children in dst, the whole list is taken over and only the parent pointers need
        // changing.
        if (!d->child) {
            d->child = s->child;
            for (SmiNode* c = d->child; c; c = c->next)
                c->parent = d;
            if (d->child)
                d->flags &= ~nfLeaf;
        } else {
            SmiNode* c = s->child;
            // Both lists ascend, so the link only moves forward. Merging 2, 3, 4 into 1, 3, 5 puts
            // 2 after 1, sets the two 3s aside as a pair, then puts 4 before 5.
            SmiNode** link = &d->child;
            while (c) {
                // Saved first because c->next is overwritten in both branches.
                SmiNode* nextSrc = c->next;
                while (*link && (*link)->arc < c->arc)
                    link = &(*link)->next;
                if (*link && (*link)->arc == c->arc) {
                    c->next = nullptr;
                    equal.push_back({*link, c, false});
                } else {
                    c->parent = d;
                    c->next = *link;
                    *link = c;
                    link = &c->next;
                }
                c = nextSrc;
            }
        }
        // The children now belong to dst or wait on the stack, so src must not reach them any
        // more.
        s->child = nullptr;
        // Pushed in reverse so that they are merged in ascending arc order.
        for (auto it = equal.rbegin(); it != equal.rend(); ++it)
            stack.push_back(*it);
    }
}

// The newest symbol of the name must be the forward reference itself. If a real type definition
// lies directly behind it in the chain, the message suggests a module to import from.
void Compiler::ReportUndefinedType(SmiType* type)
{
    SmiSymbol* s = FindSymbol(type->name, currentModule);
    if (!s || s->kind != stFwTypeRef)
        SmiError("internal compiler error #6:  undefined_typeref_error", "", "");
    SmiSymbol* older = s->nextDefinition;
    if (older && older->kind == stTypeRef)
        SmiErrorAt(type->line, {"reference to undefined type ", type->name->text, " (did you mean to IMPORT it from ",
                                ImportHintModule(older)->name->text, "?)"});
    SmiErrorAt(type->line, {"reference to undefined type ", type->name->text});
}

namespace {

// Of the base modules the SNMPv2 ones are SMIv2; a compiled module is SMIv2 when it imports from them.
bool WrittenInSmiV2(const SmiModule* m)
{
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    if (m->flags & mfBuiltin)
        return m->name->text.rfind("SNMPv2-", 0) == 0;
    return (m->flags & mfSmiV2) != 0;
}

} // namespace

// Prefers a module of the same SMI version as the current one, so an SMIv2 module is not sent to
// an SMIv1 definition. If none fits, the module of the symbol passed in is used. The current
// module must be set.
SmiModule* Compiler::ImportHintModule(SmiSymbol* found) const
{
    const bool v2 = WrittenInSmiV2(currentModule);
    for (SmiSymbol* s = found; s; s = s->nextDefinition)
        if (s->kind == stTypeRef && s->module && s->module != currentModule && WrittenInSmiV2(s->module) == v2)
            return s->module;
    return found->module;
}

// Only kinds 0 and 1 can be equal. Ranges of another kind differ even when all their fields match,
// so types holding them are equal only if they are the same record.
bool RangeEqual(const SmiRange& a, const SmiRange& b)
{
    return a.kind == b.kind && (a.kind == 0 || a.kind == 1) && a.low == b.low && a.high == b.high;
}

// The order counts: (1..2 | 5..6) and (5..6 | 1..2) are different lists. Two empty lists are
// equal.
bool RangeListsEqual(const std::vector<SmiRange>& a, const std::vector<SmiRange>& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (!RangeEqual(a[i], b[i]))
            return false;
    return true;
}

// Names and values must agree position by position, so the same entries in another order do not
// match.
bool NamedNumbersEqual(const std::vector<SmiNamedNumber>& a, const std::vector<SmiNamedNumber>& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].name != b[i].name || a[i].value != b[i].value)
            return false;
    return true;
}

} // namespace mibc
