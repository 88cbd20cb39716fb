// Types, numbers, value references and object identifier values.
#include "Compiler.h"
#include "OidTree.h"

#include <algorithm>

namespace mibc {

namespace {

std::string ModuleNameOf(const SmiImport* imp)
{
    // An import has no module until ParseImports has resolved its FROM clause, so that case gives
    // an empty name for the message, as does a null import.
    return imp && imp->module ? imp->module->name->text : std::string();
}

} // namespace

void Compiler::ParseTypeAssignment(const SmiToken& name)
{
    ExpectTypeReference(name);
    // The lookup may give a symbol of another module; this is dropped, since only a symbol of the
    // current module can be completed or duplicated by the assignment.
    SmiSymbol* existing = FindSymbol(name.name, currentModule);
    if (existing && existing->module != currentModule)
        existing = nullptr;
    // The only earlier symbol allowed is a forward type reference, such as the one that ParseType
    // makes for "SEQUENCE OF FooEntry" before FooEntry is defined.
    if (existing && existing->kind != stFwTypeRef)
        SmiError("duplicate definition for", name.name->text, "");
    SmiToken next = GetToken();
    if (next.kind == tkSEQUENCE) {
        SmiType* t;
        if (existing) {
            existing->kind = stTypeRef;
            // The forward type is completed in place and not replaced, because SEQUENCE OF types
            // read earlier already point to it.
            t = existing->type;
            t->forwardReference = false;
        } else {
            t = NewSequenceType(name.name, stTypeRef, name.line)->type;
        }
        t->sequenceLine = name.line;
        t->items = ParseSequenceBody();
        return;
    }
    ParseTypeBody(name, next, existing);
}

void Compiler::ParseTypeBody(const SmiToken& name, SmiToken next, SmiSymbol* existing)
{
    // Forward references are created as sequence types, so a name used ahead of its definition can
    // only turn out to be a SEQUENCE. Any other body contradicts that use.
    if (existing)
        SmiError(name.name->text, "must be a SEQUENCE type", "");
    if (SmiImport* imp = FindImport(name.name, currentModule, nullptr))
        SmiErrorHere(
            {"the type name \"", name.name->text, "\" conflicts with one imported from \"", ModuleNameOf(imp), "\""});
    const bool isTc = next.kind == tkTEXTUAL_CONVENTION;
    std::string hint, description, reference;
    int hintLine = 0, status = mibdb::tcCurrent;
    if (isTc) {
        CheckMacroImport(mfUsedTextualConvention, wk.textualConvention,
                         {"to use the TEXTUAL-CONVENTION macro,", " you must import it from SNMPv2-TC."});
        SmiToken t = GetToken();
        if (t.kind == tkDISPLAY_HINT) {
            // The line also records that the clause was there, so an empty hint is still checked
            // against the syntax below.
            hintLine = t.line;
            hint = ParseString();
            t = GetToken();
        }
        if (t.kind != tkSTATUS)
            SmiExpected("STATUS", t);
        t = GetToken();
        if (t.kind == tkCurrent)
            status = mibdb::tcCurrent;
        else if (t.kind == tkDeprecated)
            status = mibdb::tcDeprecated;
        else if (t.kind == tkObsolete)
            status = mibdb::tcObsolete;
        else
            SmiErrorHere({"TEXTUAL-CONVENTION STATUS must be \"current\",", " \"deprecated\", or \"obsolete\"."});
        // Returns the first token after the optional texts, which has to be SYNTAX.
        t = ParseDescriptionReference(description, reference);
        if (t.kind != tkSYNTAX)
            SmiExpected("SYNTAX", t);
    } else {
        // Without the macro the token already belongs to the type, and ParseType reads from the
        // start of it.
        UngetToken(next);
    }
    bool forward = false;
    SmiType* type = ParseType(forward, ctxTypeAssignment);
    if (type->code == synSequenceOf) {
        if (isTc)
            SmiErrorAt(name.line, {"SEQUENCE OF is not a valid TEXTUAL-CONVENTION SYNTAX."});
    }
    // ParseType does not fail on an unknown type name but returns a forward sequence type for it.
    // A sequence with forwardReference set therefore means an undefined name here, and one without
    // it a real SEQUENCE used where it is not allowed.
    if (type->code == synSequence) {
        if (type->forwardReference)
            ReportUndefinedType(type);
        if (isTc)
            SmiErrorAt(name.line, {"TEXTUAL-CONVENTION SYNTAX may not be a sequence type."});
        SmiErrorAt(name.line, {"a sequence type cannot appear on", " the right-hand side of a type assignment"});
    }
    if (!hint.empty() || hintLine) {
        if (type->code == synObjectIdentifier)
            SmiErrorAt(hintLine, {"A DISPLAY-HINT clause may be used only with",
                                  " a syntax derived from INTEGER or OCTET STRING."});
    }
    // A named type belongs to another definition. For "Foo ::= Bar" ParseType can return the type
    // of Bar itself, and without the copy the assignments below would rename Bar to Foo. A type
    // without a name was made for this assignment and can be used directly.
    if (type->name) {
        type = CopyType(type);
        AddTypeToModule(type);
    }
    type->isTextualConvention = isTc;
    type->description = description;
    type->displayHint = hint;
    type->reference = reference;
    // The status applies to textual conventions; plain type assignments count as current.
    type->status = isTc ? status : mibdb::tcCurrent;
    type->name = name.name;
    type->line = name.line;
    // The symbol is defined last, when the type is complete, so the right-hand side cannot refer
    // to the name being defined as a finished type.
    SmiSymbol* s = NewSymbol(name.name, stTypeRef);
    s->type = type;
    DefineSymbol(s);
}

std::vector<SmiSequenceItem> Compiler::ParseSequenceBody()
{
    std::vector<SmiSequenceItem> items;
    ExpectToken(tkLBrace, "left-brace");
    ParseListItems([&] {
        SmiToken t = GetToken();
        ExpectDescriptor(t);
        SmiSequenceItem item;
        item.name = t.name;
        item.line = t.line;
        bool forward = false;
        item.type = ParseType(forward, ctxSequenceElement);
        // Both sequence forms are turned down, so a row has only scalar columns. An unknown name
        // arrives as a forward sequence and is reported as undefined first, which is the more
        // useful message.
        if (item.type->code == synSequenceOf)
            SmiError("cannot use SEQUENCE OF in an SEQUENCE definition", "", "");
        if (item.type->code == synSequence) {
            if (item.type->forwardReference)
                ReportUndefinedType(item.type);
            SmiError("cannot use a SEQUENCE type as an element of", " another SEQUENCE", "");
        }
        items.push_back(item);
    });
    return items;
}

bool Compiler::CheckBitsImport(int context, std::string& macro, std::string& module)
{
    SmiName* macroName = nullptr;
    SmiModule* from = nullptr;
    // The place where the type stands decides which macro must have been imported: in an
    // assignment it is TEXTUAL-CONVENTION, in compliance and write syntaxes MODULE-COMPLIANCE, and
    // in objects, index items and sequence elements OBJECT-TYPE.
    switch (context) {
    case ctxTypeAssignment:
        macroName = wk.textualConvention;
        from = snmpv2TcModule;
        break;
    case ctxComplianceSyntax:
    case ctxWriteSyntax:
        macroName = wk.moduleCompliance;
        from = snmpv2ConfModule;
        break;
    case ctxObjectType:
    case ctxIndexItem:
    case ctxSequenceElement:
        macroName = wk.objectType;
        from = snmpv2SmiModule;
        break;
    default: SmiErrorHere({"internal compiler error: FALSE"});
    }
    // The import must come from the SNMPv2 module; the same macro name imported from elsewhere
    // does not permit BITS. On failure macro and module are filled in for the caller's message.
    if (FindImport(macroName, currentModule, from))
        return true;
    macro = macroName->text;
    module = from->name->text;
    return false;
}

SmiType* Compiler::ParseType(bool& forward, int context)
{
    // Set to true below when the type is known only by a forward reference; callers may then not
    // rely on its syntax yet.
    forward = false;
    SmiToken t = GetToken();
    if (t.kind == tkSEQUENCE) {
        ExpectToken(tkOF, "OF");
        SmiType* seqOf = NewType(nullptr, synSequenceOf);
        AddTypeToModule(seqOf);
        SmiToken el = GetToken();
        ExpectTypeReference(el);
        SmiSymbol* s = FindSymbol(el.name, currentModule);
        if (!s) {
            if (SmiImport* imp = FindImport(el.name, currentModule, nullptr))
                SmiErrorHere({"\"", el.name->text, "\" already references a", " non-SEQUENCE type imported from \"",
                              ModuleNameOf(imp), "\""});
            // The row type may follow its table, so an unknown name becomes an empty sequence type
            // that ParseTypeAssignment fills in later.
            s = NewSequenceType(el.name, stFwTypeRef, el.line);
        }
        if (s->kind != stTypeRef && s->kind != stFwTypeRef)
            SmiError("expected a DefinedType, not", el.name->text, "");
        // Forward types have the code synSequence as well, so they pass; a type with any other
        // syntax does not.
        if (!s->type || s->type->code != synSequence)
            SmiError("expected a sequence type reference", "", "");
        // Points to the shared type without a copy, so that items added when the row type is
        // defined later are seen through this element type.
        seqOf->elementType = s->type;
        return seqOf;
    }
    // One token of lookahead tells "Module.Type" from a plain name. From here on next is the token
    // after the type name; the two-word types read once more to keep that true.
    SmiToken next = GetToken();
    if (next.kind == tkDot) {
        ExpectModuleReference(t);
        SmiToken tn = GetToken();
        ExpectTypeReference(tn);
        SmiType* ext = ResolveExternalType(t.name, tn.name);
        if (!ext)
            SmiError("reference to undefined type", tn.name->text, "");
        // Codes below synSequenceOf are the non-sequence types; only for these is the use
        // recorded.
        if (ext->code < synSequenceOf)
            ext->used = true;
        return ext;
    }
    SmiName* typeName = nullptr;
    bool integerItself = false, bitString = false;
    int keywordLine = t.line;
    switch (t.kind) {
    case tkOCTET:
        if (next.kind != tkSTRING)
            SmiExpected("STRING", next);
        typeName = wk.octetString;
        next = GetToken();
        break;
    case tkOBJECT:
        if (next.kind != tkIDENTIFIER)
            SmiExpected("IDENTIFIER", next);
        typeName = wk.objectIdentifier;
        next = GetToken();
        break;
    case tkBIT: {
        if (next.kind != tkSTRING)
            SmiExpected("STRING", next);
        typeName = wk.bitString;
        bitString = true;
        std::string macro, module;
        if (!CheckBitsImport(context, macro, module))
            SmiErrorHere({"To specify SYNTAX BIT STRING, you must import the ", macro, " macro from ", module, "."});
        next = GetToken();
        // BIT STRING needs its list in every context, whereas BITS below may stand alone inside a
        // SEQUENCE definition.
        if (next.kind != tkLBrace)
            SmiErrorAt(keywordLine, {"SNMPv2 allows only enumerated BIT STRINGs."});
        break;
    }
    case tkBITS: {
        typeName = t.name;
        std::string macro, module;
        if (!CheckBitsImport(context, macro, module))
            SmiErrorHere({"To specify SYNTAX BITS, you must import the ", macro, " macro from ", module, "."});
        if (next.kind != tkLBrace && context != ctxSequenceElement)
            SmiErrorAt(keywordLine, {"The BITS keyword must be followed by an named bit list."});
        break;
    }
    case tkINTEGER:
        typeName = t.name;
        integerItself = true;
        break;
    default:
        ExpectTypeReference(t);
        typeName = t.name;
        break;
    }
    SmiSymbol* sym = LookupType(typeName);
    SmiType* type = nullptr;
    if (!sym) {
        // Only a SEQUENCE may be used before it is defined, and it takes no constraint. An unknown
        // name before a parenthesis is therefore an error at once, with a hint to import it if
        // another module defines such a type.
        if (next.kind == tkLParen) {
            SmiSymbol* newest = FindSymbol(typeName, nullptr);
            if (newest && newest->kind == stTypeRef && newest->module != currentModule)
                SmiErrorHere({"reference to undefined type ", typeName->text, " (did you mean to IMPORT it from ",
                              ImportHintModule(newest)->name->text, "?)"});
            SmiError("reference to undefined type", typeName->text, "");
        }
        if (!StartsUpper(typeName))
            SmiError("type name must begin with an uppercase letter", "", "");
        // A plain unknown name is taken as a sequence defined later. The caller decides whether
        // that is acceptable: ParseSequenceBody and ParseTypeBody reject it.
        UngetToken(next);
        forward = true;
        return NewSequenceType(typeName, stFwTypeRef, t.line)->type;
    }
    type = sym->type;
    if (!type)
        SmiError("reference to undefined type", typeName->text, "");
    // A symbol made by an earlier forward use has no real syntax yet, so the caller is told again.
    if (sym->kind == stFwTypeRef || type->forwardReference)
        forward = true;
    if (type->code < synSequenceOf)
        type->used = true;
    bool copied = false;
    if (next.kind == tkLBrace) {
        // A textual convention with an enumeration may be narrowed to some of its pairs.
        const bool enumeration = type->code == synINTEGER && !type->namedNumbers.empty();
        // A list in braces may follow INTEGER itself, an enumerated type to be narrowed, BIT
        // STRING, or a BITS type. It may not follow an INTEGER type without an enumeration,
        // because that would add names to a derived type.
        if (!(integerItself && type->code == synINTEGER) && !enumeration && !bitString && type->code != synBITS) {
            if (type->code == synINTEGER)
                SmiErrorHere({"A named number list may be applied only to the",
                              " INTEGER type itself, and not to a type derived", " from the INTEGER type."});
            if (type->code == synBitString)
                SmiErrorHere({"A named bit list may be applied only to the",
                              " BIT STRING type itself, and not to a type derived", " from the BIT STRING type."});
            SmiErrorHere({"unexpected left-brace"});
        }
        // The list is written into the type, so it must go to a copy. Otherwise the enumeration of
        // one object would change the shared INTEGER or the textual convention for later users.
        type = CopyType(type);
        AddTypeToModule(type);
        copied = true;
        if (integerItself || enumeration)
            ParseNamedNumbers(type, typeName);
        else
            ParseNamedBits(type);
        // The list parsers stop before the closing brace; a parenthesis may still follow it.
        ExpectToken(tkRBrace, "right-brace");
        next = GetToken();
    }
    if (next.kind == tkLParen) {
        switch (type->code) {
        case synINTEGER:
        case synUInteger32:
        case synGauge:
        case synTimeTicks:
            // If the braces already led to a copy, that one is constrained further. If not, the
            // shared type must stay unconstrained and is copied now.
            if (!copied) {
                type = CopyType(type);
                AddTypeToModule(type);
            }
            ParseRanges(type);
            break;
        case synOctetString:
        case synOpaque:
            if (!copied) {
                type = CopyType(type);
                AddTypeToModule(type);
            }
            ParseSizeConstraint(type);
            break;
        default:
            // A parenthesis after a forward type means that the name was never a sequence. If
            // another module's definition stands behind the forward entry in the name's list, the
            // message proposes to import it.
            if (forward) {
                SmiSymbol* newest = FindSymbol(typeName, currentModule);
                SmiSymbol* older = newest ? newest->nextDefinition : nullptr;
                if (older && older->kind == stTypeRef)
                    SmiErrorAt(type->line,
                               {"reference to undefined type ", typeName->text, " (did you mean to IMPORT it from ",
                                ImportHintModule(older)->name->text, "?)"});
                SmiErrorAt(type->line, {"reference to undefined type ", typeName->text});
            }
            SmiError("unexpected left-parenthesis", "", "");
        }
        ExpectToken(tkRParen, "right-parenthesis");
    } else {
        // Callers see the stream positioned right after the type, whatever follows it.
        UngetToken(next);
    }
    return type;
}

void Compiler::FirstPlaces::clear()
{
    // The slots are wiped but their storage is kept, so a table grown for one long enumeration
    // serves the next without a new allocation.
    if (count_ != 0)
        std::fill(slots_.begin(), slots_.end(), Slot{});
    count_ = 0;
}

size_t Compiler::FirstPlaces::slotOf(uint64_t key) const
{
    // The multiplication spreads the key towards the high bits and the shift folds these into the
    // low ones, which are all that the mask keeps. Pointer keys need this, as aligned addresses
    // hardly differ in their lowest bits.
    uint64_t h = key * 0x9E3779B97F4A7C15ull;
    h ^= h >> 32;
    // Masking works as a remainder only for a power of two, which holds since the size starts at
    // 64 and doubles. An empty table has no valid slot; find tests for that and insert grows
    // first.
    const size_t mask = slots_.size() - 1;
    size_t i = static_cast<size_t>(h) & mask;
    // Linear probing: stops at the key or at the first free slot. It comes to an end because
    // insert leaves at least half of the slots free.
    while (slots_[i].at != 0 && slots_[i].key != key)
        i = (i + 1) & mask;
    return i;
}

size_t Compiler::FirstPlaces::find(uint64_t key) const
{
    if (slots_.empty())
        return npos;
    const Slot& s = slots_[slotOf(key)];
    // Positions are stored plus one, so that 0 can mean a free slot and position 0 remains usable.
    return s.at == 0 ? npos : static_cast<size_t>(s.at - 1);
}

void Compiler::FirstPlaces::insert(uint64_t key, size_t at)
{
    // At most half full.
    if ((count_ + 1) * 2 > slots_.size()) {
        std::vector<Slot> old(std::max<size_t>(64, slots_.size() * 2));
        old.swap(slots_);
        // The mask has changed with the size, so each used entry must be placed again; copying the
        // slots over would leave keys where slotOf does not look for them.
        for (const Slot& s : old)
            if (s.at != 0)
                slots_[slotOf(s.key)] = s;
    }
    Slot& s = slots_[slotOf(key)];
    // The first position for a key stays. ParseNamedNumbers relies on this to name the earliest
    // clashing item.
    if (s.at != 0)
        return;
    s = {key, static_cast<uint64_t>(at) + 1};
    ++count_;
}

void Compiler::ParseNamedNumbers(SmiType* type, const SmiName* typeName)
{
    // A copy of an enumerated type carries the enumeration it narrows.
    const std::vector<SmiNamedNumber> base = std::move(type->namedNumbers);
    // A moved-from vector has no promised content, so it is emptied explicitly before the error
    // path may swap into it. The caller must pass a copy of the type, as its list is taken away
    // here.
    type->namedNumbers.clear();
    // The list is gathered in storage kept from one list to the next and given to the type at its
    // exact size; an error leaves the type with the items read before it.
    std::vector<SmiNamedNumber>& list = namedNumberScratch_;
    list.clear();
    // Runs on leaving the function by either way. If an exception passes before done is set, the
    // items read so far are swapped into the type; in both cases the scratch list ends up empty
    // for the next call.
    struct Handover {
        std::vector<SmiNamedNumber>& from;
        std::vector<SmiNamedNumber>& to;
        bool done = false;
        ~Handover()
        {
            if (!done)
                to.swap(from);
            from.clear();
        }
    } handover{list, type->namedNumbers};
    // The names and values met so far, by their first position, once the list is long enough for
    // a search of it to cost more than keeping them (enumerations of hundreds of items exist).
    constexpr size_t kIndexFrom = 32;
    FirstPlaces& nameAt = namedNumberNames_;
    FirstPlaces& valueAt = namedNumberValues_;
    bool indexed = false;
    // Names are compared by pointer, as in the short search below, so the address can serve as
    // key.
    const auto nameKey = [](const SmiName* n) { return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(n)); };
    // Going through uint32_t gives each 32-bit value its own key; -1, for instance, becomes
    // 4294967295.
    const auto valueKey = [](int32_t v) { return static_cast<uint64_t>(static_cast<uint32_t>(v)); };
    for (;;) {
        SmiToken t = GetToken();
        if (!AcceptAsName(t, 16))
            SmiExpected("a string", t);
        if (!StartsLower(t.name))
            SmiErrorHere({"named number \"", t.name->text, "\" must begin with a lower-case letter"});
        SmiToken p = ExpectToken(tkLParen, "left-parenthesis");
        int32_t value = ParseInteger();
        p = ExpectToken(tkRParen, "right-parenthesis");
        // Short lists are searched directly. For each earlier item the name is compared before the
        // value, and the indexed branch has to report the same item and the same error.
        if (list.size() < kIndexFrom) {
            for (const auto& nn : list) {
                if (nn.name == t.name)
                    SmiError("named numbers must have distinct names and values", "", "");
                if (nn.value == value)
                    SmiErrorHere({"\"", t.name->text, "\" has the same value as \"", nn.name->text, "\"."});
            }
        } else {
            // Built once per list, when the 33rd item arrives, from the 32 already stored. The
            // tables may still hold entries of a previous enumeration, so they are cleared first.
            if (!indexed) {
                nameAt.clear();
                valueAt.clear();
                for (size_t i = 0; i < list.size(); ++i) {
                    nameAt.insert(nameKey(list[i].name), i);
                    valueAt.insert(valueKey(list[i].value), i);
                }
                indexed = true;
            }
            // The first item in the list that has either the name or the value is the one reported.
            const size_t byName = nameAt.find(nameKey(t.name));
            const size_t byValue = valueAt.find(valueKey(value));
            // "Not found" becomes list.size(), which is larger than any real position, so the two
            // results can be compared directly. If the name was seen at 5 and the value at 3, the
            // value error about item 3 is given; at equal positions the name error wins.
            const size_t nameIndex = byName == FirstPlaces::npos ? list.size() : byName;
            const size_t valueIndex = byValue == FirstPlaces::npos ? list.size() : byValue;
            if (nameIndex < list.size() && nameIndex <= valueIndex)
                SmiError("named numbers must have distinct names and values", "", "");
            if (valueIndex < list.size())
                SmiErrorHere({"\"", t.name->text, "\" has the same value as \"", list[valueIndex].name->text, "\"."});
            // The item is not in the list yet, but list.size() is the position it gets from the
            // push_back below.
            nameAt.insert(nameKey(t.name), list.size());
            valueAt.insert(valueKey(value), list.size());
        }
        // When an existing enumeration is narrowed, name and value must occur together in it.
        // Given up(1) and down(2), down(2) is accepted, but down(1) and other(3) are not. For
        // INTEGER itself base is empty and the test is skipped.
        if (!base.empty() && std::none_of(base.begin(), base.end(), [&](const SmiNamedNumber& nn) {
                return nn.name == t.name && nn.value == value;
            }))
            SmiErrorHere({"named number ", t.name->text, "(", std::to_string(value), ") is not in the enumeration of ",
                          typeName->text, "."});
        list.push_back({t.name, value});
        p = GetToken();
        if (p.kind != tkComma) {
            UngetToken(p);
            break;
        }
    }
    // Assigning copies the items and leaves the scratch storage where it is for the next list;
    // done must be set afterwards, or the destructor would swap the lists.
    type->namedNumbers.assign(list.begin(), list.end());
    handover.done = true;
}

void Compiler::ParseNamedBits(SmiType* type)
{
    // The type's list is replaced only once the new one is read whole.
    const std::vector<SmiNamedNumber>& inherited = type->namedNumbers;
    std::vector<SmiNamedNumber> bits;
    for (;;) {
        SmiToken t = GetToken();
        if (!AcceptAsName(t, 16))
            SmiExpected("a bit name", t);
        if (!StartsLower(t.name))
            SmiErrorHere({"The named bit \"", t.name->text, "\" must begin with a lower-case letter"});
        SmiToken p = ExpectToken(tkLParen, "left-parenthesis");
        bool negative = false;
        uint32_t value = 0;
        ParseNumber(false, negative, value);
        // Bit numbers are kept as int32_t, so the limit has to be tested before the cast.
        if (value > 2147483647u)
            SmiErrorHere({"Bit numbers may not exceed 2147483647."});
        p = ExpectToken(tkRParen, "right-parenthesis");
        const int32_t bit = static_cast<int32_t>(value);
        for (const auto& b : bits) {
            if (b.name == t.name)
                SmiErrorHere({"Named bits must have distinct names and values"});
            if (b.value == bit)
                SmiErrorHere({"\"", t.name->text, "\" has the same value as \"", b.name->text, "\"."});
        }
        // Two sets of rules apply. A list that narrows a parent may leave out bits but must keep
        // their numbers and rising order, so a parent with bits 0, 1 and 2 permits 0 and 2. A new
        // list must count 0, 1, 2 without gaps.
        if (!inherited.empty()) {
            const SmiNamedNumber* parentBit = nullptr;
            for (const auto& b : inherited)
                if (b.name == t.name)
                    parentBit = &b;
            if (!parentBit)
                SmiErrorHere(
                    {"The named bit \"", t.name->text, "\" does not appear in the parent type's named bit list."});
            if (parentBit->value != bit)
                SmiErrorHere({"The named bit \"", t.name->text,
                              "\" must have the same bit number it has in the parent type's named bit list."});
            if (!bits.empty() && bits.back().value >= bit)
                SmiErrorHere({"Named bits must be listed in increasing numerical order."});
        } else if (bits.empty()) {
            if (bit != 0)
                SmiErrorHere({"Named bits must be numbered contiguously starting at zero."});
        } else if (bit != bits.back().value + 1) {
            SmiErrorHere({"Named bits must be numbered contiguously."});
        }
        bits.push_back({t.name, bit});
        p = GetToken();
        if (p.kind != tkComma) {
            UngetToken(p);
            break;
        }
    }
    // inherited refers to this same vector, so it must not be used after this line.
    type->namedNumbers = std::move(bits);
}

void Compiler::MergeRange(std::vector<SmiRange>& list, SmiRange range)
{
    size_t i = 0;
    // The list stays sorted, with at least one missing value between neighbours. Skipped here are
    // ranges that end too far below the new one to overlap or touch it.
    while (i < list.size() && list[i].high + 1 < range.low)
        ++i;
    // Takes in each range that overlaps or adjoins. With 1..3 and 10..12 in the list, adding 4..9
    // first joins 1..3 to give 1..9, then 10..12 to give 1..12. The bounds are 64 bits wide, so
    // the steps of one do not wrap even at 4294967295.
    while (i < list.size() && list[i].low - 1 <= range.high) {
        range.low = std::min(range.low, list[i].low);
        range.high = std::max(range.high, list[i].high);
        list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
    }
    // Position i is now just before the first range that lies beyond the new one, which keeps the
    // order.
    list.insert(list.begin() + static_cast<std::ptrdiff_t>(i), range);
}

void Compiler::ParseSizeConstraint(SmiType* type)
{
    // The parent's ranges are copied from the type before they are replaced at the end, and each
    // new piece is checked against them.
    const std::vector<SmiRange> inherited = type->sizeRanges;
    std::vector<SmiRange> ranges;
    // Alternatives may be written on two levels: the inner loop reads "SIZE (1..4 | 8)", the outer
    // one "SIZE (4) | SIZE (8)". Both forms add to the same list.
    for (;;) {
        SmiToken t = ExpectToken(tkSIZE, "SIZE");
        t = ExpectToken(tkLParen, "left-parenthesis");
        for (;;) {
            bool negative = false;
            uint32_t low = 0, high = 0;
            ParseNumber(false, negative, low);
            // A single number is a range whose ends are equal.
            high = low;
            t = GetToken();
            if (t.kind == tkDotDot) {
                ParseNumber(false, negative, high);
                t = GetToken();
            }
            if (high < low)
                SmiError("upper bound of size constraint must be greater", " than or equal to lower bound", "");
            // Checking the upper bound is enough, since the lower one was just found not to exceed
            // it.
            if (high > 65535)
                SmiErrorHere({"The upper bound of an ", type->code == synOctetString ? "OCTET STRING" : "Opaque",
                              " size constraint may not exceed 65535."});
            // The piece must lie within a single parent range. This also works for a parent
            // written as 1..4 | 5..8, because MergeRange has made it 1..8, so 3..6 is accepted.
            if (!inherited.empty()) {
                bool inside = false;
                for (const auto& r : inherited)
                    if (low >= r.low && high <= r.high)
                        inside = true;
                if (!inside)
                    SmiError("subtype size constraint must be a subset of", " parent size constraint", "");
            }
            MergeRange(ranges, SmiRange{low, high, 1});
            if (t.kind == tkBar)
                continue;
            if (t.kind != tkRParen)
                SmiExpected("right-parenthesis", t);
            break;
        }
        t = GetToken();
        // The parenthesis around the whole constraint belongs to ParseType, so the token is
        // returned for it.
        if (t.kind != tkBar) {
            UngetToken(t);
            break;
        }
    }
    type->sizeRanges = ranges;
}

void Compiler::ParseRanges(SmiType* type)
{
    // Among the types that ParseType sends here only INTEGER is signed; the others take values
    // from 0 to 4294967295.
    const bool isSigned = type->code == synINTEGER;
    const std::vector<SmiRange> inherited = type->valueRanges;
    std::vector<SmiRange> ranges;
    // Both readers are widened to 64 bits, so signed and unsigned bounds share the comparisons and
    // the merging below.
    auto value = [&]() -> int64_t {
        if (isSigned)
            return ParseInteger();
        bool negative = false;
        uint32_t v = 0;
        ParseNumber(false, negative, v);
        return v;
    };
    for (;;) {
        int64_t low = value();
        int64_t high = low;
        SmiToken t = GetToken();
        if (t.kind == tkDotDot) {
            high = value();
            t = GetToken();
        }
        if (high < low) {
            if (isSigned)
                SmiError("upper bound of range must be greater than or equal", " to lower bound", "");
            SmiError("upper bound of range must be greater than or equal to", " lower bound", "");
        }
        // Checked before merging, so that each alternative as written has to fit into one of the
        // parent's ranges.
        if (!inherited.empty()) {
            bool inside = false;
            for (const auto& r : inherited)
                if (low >= r.low && high <= r.high)
                    inside = true;
            if (!inside)
                SmiError("subtype value must be a value of parent type", "", "");
        }
        MergeRange(ranges, SmiRange{low, high, isSigned ? 0 : 1});
        if (t.kind != tkBar) {
            UngetToken(t);
            break;
        }
    }
    type->valueRanges = ranges;
}

void Compiler::ParseNumber(bool allowSign, bool& negative, uint32_t& value)
{
    // The result is a sign and a magnitude: "-5" gives negative = true and value = 5. The caller
    // applies the sign and its own limits.
    negative = false;
    SmiToken t = GetToken();
    if (t.kind == tkMinus) {
        if (!allowSign)
            SmiExpected("an unsigned number", t);
        negative = true;
        t = GetToken();
        // Tested ahead of the general check so that a signed binary or hexadecimal constant gets
        // its own message.
        if (t.kind == tkBinString || t.kind == tkHexString)
            SmiErrorHere({t.kind == tkBinString ? "binary" : "hexadecimal", " constant may not be signed."});
        if (t.kind != tkNumber)
            SmiExpected("a decimal number", t);
    }
    int base = 0;
    if (t.kind == tkNumber)
        base = 10;
    else if (t.kind == tkHexString)
        base = 16;
    else if (t.kind == tkBinString)
        base = 2;
    else
        SmiExpected("a number", t);
    uint64_t v = 0;
    for (char c : t.text) {
        int d = c >= '0' && c <= '9' ? c - '0' : (c >= 'a' && c <= 'f' ? c - 'a' + 10 : c - 'A' + 10);
        v = v * static_cast<uint64_t>(base) + static_cast<uint64_t>(d);
        // Tested after each digit, not at the end. The value is then below 2^32 before the next
        // step, and multiplying it by at most 16 cannot overflow 64 bits. For "4294967296" the
        // last step gives 429496729 * 10 + 6, one more than the limit.
        if (v > 0xFFFFFFFFull) {
            if (base == 2)
                SmiError("binary constant too large", "", "");
            if (base == 16)
                SmiError("hexadecimal constant too large", "", "");
            if (negative)
                SmiErrorHere({"the signed number \"-", t.text, "\" is too small (-4294967295 minimum)."});
            SmiErrorHere({"the number \"", t.text, "\" is too large (4294967295 maximum)."});
        }
    }
    if (negative && v == 0)
        SmiErrorHere({"ASN.1 prohibits the use of \"-0\""});
    value = static_cast<uint32_t>(v);
}

int32_t Compiler::ParseInteger()
{
    bool negative = false;
    uint32_t v = 0;
    ParseNumber(true, negative, v);
    if (negative) {
        // The negative side reaches one further than the positive: 2147483648 is accepted with a
        // minus sign but rejected without.
        if (v > 2147483648u)
            SmiErrorHere({"INTEGER value must be greater than or equal to", " -2147483648."});
        // Negated in 64 bits, because the magnitude 2147483648 does not fit into int32_t before
        // the sign is applied.
        return static_cast<int32_t>(-static_cast<int64_t>(v));
    }
    if (v > 2147483647u)
        SmiErrorHere({"INTEGER value must be less than or equal to", " 2147483647."});
    return static_cast<int32_t>(v);
}

void Compiler::ParseValueReference(SmiName*& moduleName, SmiName*& valueName)
{
    SmiToken first = GetToken();
    // The first token can be a module or a value, and only the dot after it decides which case
    // rule applies, so it is checked later.
    SmiToken second = GetToken();
    if (second.kind == tkDot) {
        ExpectModuleReference(first);
        SmiToken v = GetToken();
        ExpectValueReference(v);
        moduleName = first.name;
        valueName = v.name;
        return;
    }
    UngetToken(second);
    ExpectValueReference(first);
    // A null module name tells the caller that the reference was not qualified.
    moduleName = nullptr;
    valueName = first.name;
}

SmiNode* Compiler::ParseOidValue(SmiNode* reuse)
{
    SmiToken t = ExpectToken(tkLBrace, "left-brace");
    // Walks down the tree from the root, one component at a time, creating what is not there.
    // Equal values thus end at the same node, on which the comparison in CheckModuleOid depends.
    SmiNode* cur = root();
    int components = 0;
    int depth = 0; // sub-identifiers of the value so far, as far as the tree knows them
    for (;;) {
        t = GetToken();
        if (t.kind == tkRBrace)
            break;
        const bool first = components == 0;
        ++components;
        depth = first ? 1 : depth + 1;
        if (depth > kMaxOidLength)
            SmiErrorHere({"An OBJECT IDENTIFIER value may not have more than ", std::to_string(kMaxOidLength),
                          " sub-identifiers."});
        // Only the final component may take the caller's node. This looks ahead without consuming,
        // and must be called after the component has been read completely.
        auto isLast = [&]() { return PeekToken().kind == tkRBrace; };
        if (t.kind == tkNumber) {
            // Given back so that ParseNumber applies its range check.
            UngetToken(t);
            bool negative = false;
            uint32_t arc = 0;
            ParseNumber(false, negative, arc);
            SmiNode* child = FindChild(arc, cur);
            if (!child) {
                // A forward reference already has a node that other values hang from. Putting that
                // node into the tree, and not a new one, brings them along. If the position is
                // already taken, the existing child is returned, so the result can differ from
                // reuse.
                child = (reuse && isLast()) ? reuse : NewNode(wk.empty);
                child->arc = arc;
                InsertChild(cur, child);
            }
            cur = child;
            continue;
        }
        if (t.kind != tkIdentifier)
            SmiExpected("an object identifier component", t);
        SmiToken next = GetToken();
        if (next.kind == tkLParen) {
            // The form name(number): the number alone selects the child, and the name is only
            // registered with it. Unlike a bare component, the number may also be binary or
            // hexadecimal.
            ExpectIdentifier(t);
            bool negative = false;
            uint32_t arc = 0;
            ParseNumber(false, negative, arc);
            ExpectToken(tkRParen, "right-parenthesis");
            SmiNode* child = FindChild(arc, cur);
            if (child) {
                RegisterName(child, t.name, false);
            } else {
                child = (reuse && isLast()) ? reuse : NewNode(t.name);
                child->arc = arc;
                InsertChild(cur, child);
            }
            cur = child;
            continue;
        }
        if (next.kind == tkDot) {
            // A qualified reference names a complete value, so it can only be the start of the
            // path.
            if (!first)
                SmiError("An external value reference may appear only as the",
                         "first component of an OBJECT IDENTIFIER value.", "");
            ExpectModuleReference(t);
            SmiToken v = GetToken();
            ExpectValueReference(v);
            cur = ResolveExternalValue(t.name, v.name);
            depth = OidLength(cur);
            continue;
        }
        UngetToken(next);
        ExpectValueReference(t);
        if (first) {
            // Defined values go before the well-known names, which are tried only if the lookup
            // finds nothing.
            SmiNode* n = LookupValue(t.name);
            if (!n)
                n = WellKnownArc(root(), t.name, nullptr);
            if (!n && !currentModule) {
                // In the header of a file's first module no module can take a forward reference.
                SmiErrorAt(t.line, {"Unresolved forward valuereference \"", t.name->text, "\"."});
            }
            if (!n) {
                // A forward value reference: a placeholder outside the tree until it is defined.
                n = NewNode(t.name);
                // Later components are attached below the placeholder as if it were in the tree.
                // The symbol defined here is what CheckNewDescriptor returns when the name is
                // defined after all, and forwardRefs keeps the node on record in the module.
                n->placeholder = true;
                n->referenceLine = t.line;
                currentModule->forwardRefs.push_back(n);
                SmiSymbol* s = NewSymbol(t.name, stFwValueRef);
                s->node = n;
                DefineSymbol(s);
            }
            cur = n;
            depth = OidLength(cur);
        } else {
            // After the first component a bare name has no number to go by, so it is valid only
            // where the parent has well-known arcs, as in "iso standard".
            SmiNode* n = WellKnownArc(cur, t.name, isLast() ? reuse : nullptr);
            if (!n)
                SmiErrorHere({"The non-NameForm valuereference \"", t.name->text,
                              "\" may not appear in the middle of an OBJECT IDENTIFIER value."});
            cur = n;
        }
    }
    // A value of one component is rejected, even if it is a reference to a complete value, as in
    // "{ internet }".
    if (components < 2)
        SmiError("OBJECT IDENTIFIER values must contain at least", "two", "components");
    if (depth > kMaxOidLength)
        SmiErrorHere(
            {"An OBJECT IDENTIFIER value may not have more than ", std::to_string(kMaxOidLength), " sub-identifiers."});
    return cur;
}

SmiNode* Compiler::WellKnownArc(SmiNode* parent, SmiName* name, SmiNode* reuse)
{
    struct Arc {
        SmiName* name;
        uint32_t arc;
    };
    std::vector<Arc> table;
    SmiNode* r = root();
    // The names depend on the parent. The root has no parent node, so it is tested first; a node
    // outside the tree, such as a placeholder, matches none of the cases and leaves the table
    // empty.
    if (parent == r) {
        table = {{wk.ccitt, 0}, {wk.iso, 1}, {wk.jointIsoCcitt, 2}};
    } else if (parent->parent == r && parent->arc == 0) {
        table = {{wk.recommendation, 0}, {wk.question, 1}, {wk.administration, 2}, {wk.networkOperator, 3}};
    } else if (parent->parent == r && parent->arc == 1) {
        table = {{wk.standard, 0}, {wk.registrationAuthority, 1}, {wk.memberBody, 2}, {wk.identifiedOrganization, 3}};
    } else if (parent->arc == 0 && parent->parent && parent->parent->arc == 0 && parent->parent->parent == r) {
        // Below 0.0 a single lowercase letter stands for its place in the alphabet: "h" gives 'h'
        // - 'a' + 1 = 8. The table is then made of the name itself, so the search below finds it.
        if (name->text.size() == 1 && name->text[0] >= 'a' && name->text[0] <= 'z')
            table = {{name, static_cast<uint32_t>(name->text[0] - 'a' + 1)}};
    }
    for (const auto& a : table) {
        if (a.name != name)
            continue;
        SmiNode* child = FindChild(a.arc, parent);
        if (child) {
            // The node may have been created by number alone or under another name, so this name
            // is registered with it too.
            RegisterName(child, name, false);
            return child;
        }
        child = reuse ? reuse : NewNode(name);
        child->arc = a.arc;
        InsertChild(parent, child);
        return child;
    }
    // Null means that the name has no well-known number here. ParseOidValue then makes a forward
    // reference if it is the first component, and reports an error otherwise.
    return nullptr;
}

} // namespace mibc
