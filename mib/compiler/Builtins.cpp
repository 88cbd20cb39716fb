// The built-in modules that every compile starts with: the ASN.1 base types, the SNMPv1 and
// SNMPv2 SMI, the textual conventions and the transport mappings.
#include "Compiler.h"

namespace mibc {

namespace {

// Both bounds belong to the range: (6, 6) allows exactly 6, (0, 255) anything from 0 to 255.
SmiRange Unsigned(int64_t low, int64_t high)
{
    return SmiRange{low, high, 1};
}

} // namespace

// Makes the type and the type symbol that leads to it by name. Both are meant for the current
// module, so a module must have been begun first. The type gets no parent here; DefineDerivedType
// adds one afterwards.
SmiType* Compiler::DefineBaseType(const char* name, int code)
{
    SmiName* n = InternName(name);
    SmiType* t = NewType(n, code);
    t->line = 0;
    AddTypeToModule(t);
    SmiSymbol* s = NewSymbol(n, stTypeRef);
    s->type = t;
    DefineSymbol(s);
    return t;
}

// Adds a node under a parent and binds its name in the current module. The node is returned so
// that the caller can hang further nodes below it.
SmiNode* Compiler::DefineStandardNode(SmiNode* parent, const char* name, uint32_t arc)
{
    SmiNode* n = NewNode(InternName(name));
    n->arc = arc;
    InsertChild(parent, n);
    SmiSymbol* s = NewSymbol(n->name, stValueRef);
    s->node = n;
    DefineSymbol(s);
    return n;
}

// Looks the base up in the module passed in, which is usually not the current one, and defines the
// new type in the current one. The new type takes the base's syntax code and points to the base as
// its parent; ranges and named numbers are not copied. TimeStamp, for example, gets the code of
// TimeTicks.
SmiSymbol* Compiler::DefineDerivedType(const char* name, const char* baseName, SmiModule* module)
{
    SmiSymbol* base = FindSymbol(InternName(baseName), module);
    // A type symbol without a type behind it, such as ObjectSyntax below, can't serve as a base
    // either.
    if (!base || base->kind != stTypeRef || !base->type)
        SmiErrorHere({"internal compiler error: missing built-in type ", baseName});
    SmiType* t = DefineBaseType(name, base->type->code);
    t->parent = base->type;
    // This is the symbol DefineBaseType has just added, so nothing else may be defined between
    // that call and this line.
    return currentModule->symbols.back();
}

void Compiler::DefineStandardArcs()
{
    SmiNode* iso = NewNode(wk.iso);
    iso->arc = 1;
    InsertChild(root(), iso);
    SmiNode* org = NewNode(wk.org);
    org->arc = 3;
    InsertChild(iso, org);
    SmiNode* dod = NewNode(wk.dod);
    dod->arc = 6;
    InsertChild(org, dod);
    SmiNode* internet = DefineStandardNode(dod, "internet", 1);
    DefineStandardNode(internet, "directory", 1);
    DefineStandardNode(internet, "mgmt", 2);
    DefineStandardNode(internet, "experimental", 3);
    SmiNode* priv = DefineStandardNode(internet, "private", 4);
    DefineStandardNode(priv, "enterprises", 1);
}

void Compiler::DefineSmiV1BaseTypes()
{
    DefineDerivedType("ObjectName", "OBJECT IDENTIFIER", isoModule);
    // These names are only declared: their symbols get no type, so they resolve as type names but
    // carry no syntax code.
    for (const char* n : {"ObjectSyntax", "SimpleSyntax", "ApplicationSyntax"})
        DefineSymbol(NewSymbol(InternName(n), stTypeRef));
    DefineBaseType("NetworkAddress", synNetworkAddress);
    DefineBaseType("IpAddress", synIpAddress);
    DefineBaseType("Counter", synCounter);
    DefineBaseType("Gauge", synGauge);
    DefineBaseType("TimeTicks", synTimeTicks);
    DefineBaseType("Opaque", synOpaque);
}

// Several names share one syntax code with each other or with a version 1 type: Gauge32 and
// Unsigned32 both use synGauge, and Counter32 uses that of Counter. The code alone therefore can't
// tell them apart; the name must.
void Compiler::DefineSmiV2BaseTypes()
{
    DefineDerivedType("ObjectName", "OBJECT IDENTIFIER", isoModule);
    DefineDerivedType("NotificationName", "OBJECT IDENTIFIER", isoModule);
    for (const char* n : {"ObjectSyntax", "SimpleSyntax", "ApplicationSyntax"})
        DefineSymbol(NewSymbol(InternName(n), stTypeRef));
    DefineBaseType("Integer32", synINTEGER);
    DefineBaseType("IpAddress", synIpAddress);
    DefineBaseType("Counter32", synCounter);
    DefineBaseType("Gauge32", synGauge);
    DefineBaseType("TimeTicks", synTimeTicks);
    DefineBaseType("Opaque", synOpaque);
    DefineBaseType("Counter64", synCounter64);
    DefineBaseType("Unsigned32", synGauge);
}

// The order of the modules matters. ISO_8824 comes first because the derived types look up their
// bases there, RFC1155-SMI creates the nodes that SNMPv2-SMI binds again, and SNMPv2-TM hangs its
// nodes below those of SNMPv2-SMI.
void Compiler::BuildBuiltinModules()
{
    // Starts a module and makes it current, so the definitions that follow belong to it until the
    // next begin. The current module must be switched before the module's own symbol is defined.
    auto begin = [&](const char* name, bool ownSymbol) {
        SmiModule* m = NewModule(InternName(name));
        currentModule = m;
        m->flags |= mfBuiltin;
        AppendModule(m);
        if (ownSymbol)
            DefineSymbol(NewSymbol(m->name, stModule));
        return m;
    };
    auto macro = [&](const char* name) { DefineSymbol(NewSymbol(InternName(name), stMacro)); };
    auto symbolNode = [&](SmiModule* m, const char* name) {
        SmiSymbol* s = FindSymbol(InternName(name), m);
        if (!s || s->kind != stValueRef || !s->node)
            SmiErrorHere({"internal compiler error: missing built-in value ", name});
        return s->node;
    };
    // Binds a name to a node that already exists, so two modules can name the same place in the
    // tree without a second node.
    auto defineValue = [&](SmiName* name, SmiNode* node) {
        SmiSymbol* s = NewSymbol(name, stValueRef);
        s->node = node;
        DefineSymbol(s);
    };

    isoModule = begin("ISO_8824", false);
    DefineBaseType("INTEGER", synINTEGER);
    DefineBaseType("OBJECT IDENTIFIER", synObjectIdentifier);
    DefineBaseType("BITS", synBITS);
    DefineBaseType("OCTET STRING", synOctetString);

    rfc1155Module = begin("RFC1155-SMI", true);
    macro("OBJECT-TYPE");
    DefineStandardArcs();
    DefineSmiV1BaseTypes();

    rfc1212Module = begin("RFC-1212", true);
    macro("OBJECT-TYPE");
    DefineSymbol(NewSymbol(InternName("IndexSyntax"), stTypeRef));

    begin("RFC-1215", true);
    macro("TRAP-TYPE");

    snmpv2SmiModule = begin("SNMPv2-SMI", true);
    for (const char* m : {"OBJECT-TYPE", "MODULE-IDENTITY", "OBJECT-IDENTITY", "NOTIFICATION-TYPE"})
        macro(m);
    // These nodes have no symbol from DefineStandardArcs, so they are found by arc from the root:
    // 1, then 3, then 6.
    SmiNode* iso = FindChild(1, root());
    SmiNode* org = FindChild(3, iso);
    defineValue(wk.org, org);
    defineValue(wk.dod, FindChild(6, org));
    // Must run before the symbolNode calls on snmpv2SmiModule below, which find mgmt and internet
    // through these symbols.
    for (const char* n : {"internet", "directory", "mgmt", "experimental", "private", "enterprises"})
        defineValue(InternName(n), symbolNode(rfc1155Module, n));
    // With mgmt at 1.3.6.1.2, this puts mib-2 at 1.3.6.1.2.1 and transmission at 1.3.6.1.2.1.10.
    SmiNode* mib2 = DefineStandardNode(symbolNode(snmpv2SmiModule, "mgmt"), "mib-2", 1);
    DefineStandardNode(mib2, "transmission", 10);
    SmiNode* internet = symbolNode(snmpv2SmiModule, "internet");
    DefineStandardNode(internet, "security", 5);
    SmiNode* snmpV2 = DefineStandardNode(internet, "snmpV2", 6);
    DefineStandardNode(snmpV2, "snmpDomains", 1);
    DefineStandardNode(snmpV2, "snmpProxys", 2);
    DefineStandardNode(snmpV2, "snmpModules", 3);
    // Builds 0.0, which lies outside the iso branch. Both nodes are looked for first, so an
    // existing one is used again and no twin with the same arc is added. The upper node has an
    // empty name and gets no symbol here.
    SmiNode* zero = FindChild(0, root());
    if (!zero) {
        zero = NewNode(wk.empty);
        zero->arc = 0;
        InsertChild(root(), zero);
    }
    SmiName* zdz = InternName("zeroDotZero");
    SmiNode* zeroDotZero = FindChild(0, zero);
    if (!zeroDotZero) {
        zeroDotZero = NewNode(zdz);
        zeroDotZero->arc = 0;
        InsertChild(zero, zeroDotZero);
    }
    zeroDotZero->flags |= nfRegistered;
    zeroDotZero->status = wk.current;
    zeroDotZero->description = "A value used for null identifiers.";
    defineValue(zdz, zeroDotZero);
    DefineSmiV2BaseTypes();

    snmpv2TcModule = begin("SNMPv2-TC", true);
    macro("TEXTUAL-CONVENTION");
    // Returns the type rather than the symbol, so that a size, a value range or named numbers can
    // be added in the same statement.
    auto derived = [&](const char* name, const char* base, SmiModule* from) {
        return DefineDerivedType(name, base, from)->type;
    };
    auto named = [&](SmiType* t, std::initializer_list<std::pair<const char*, int>> numbers) {
        for (auto& [n, v] : numbers)
            t->namedNumbers.push_back({InternName(n), v});
    };
    derived("DisplayString", "OCTET STRING", isoModule)->sizeRanges.push_back(Unsigned(0, 255));
    derived("PhysAddress", "OCTET STRING", isoModule);
    derived("MacAddress", "OCTET STRING", isoModule)->sizeRanges.push_back(Unsigned(6, 6));
    named(derived("TruthValue", "INTEGER", isoModule), {{"true", 1}, {"false", 2}});
    derived("TestAndIncr", "INTEGER", isoModule)->valueRanges.push_back(Unsigned(0, 2147483647));
    derived("AutonomousType", "OBJECT IDENTIFIER", isoModule);
    derived("InstancePointer", "OBJECT IDENTIFIER", isoModule);
    derived("VariablePointer", "OBJECT IDENTIFIER", isoModule);
    derived("RowPointer", "OBJECT IDENTIFIER", isoModule);
    named(derived("RowStatus", "INTEGER", isoModule), {{"active", 1},
                                                       {"notInService", 2},
                                                       {"notReady", 3},
                                                       {"createAndGo", 4},
                                                       {"createAndWait", 5},
                                                       {"destroy", 6}});
    // The base is taken from RFC1155-SMI because ISO_8824 has no TimeTicks.
    derived("TimeStamp", "TimeTicks", rfc1155Module);
    derived("TimeInterval", "INTEGER", isoModule)->valueRanges.push_back(Unsigned(0, 2147483647));
    SmiType* dat = derived("DateAndTime", "OCTET STRING", isoModule);
    // Two separate sizes, not a span: 8 or 11 octets fit, 9 and 10 do not.
    dat->sizeRanges = {Unsigned(8, 8), Unsigned(11, 11)};
    named(derived("StorageType", "INTEGER", isoModule),
          {{"other", 1}, {"volatile", 2}, {"nonVolatile", 3}, {"permanent", 4}, {"readOnly", 5}});
    derived("TDomain", "OBJECT IDENTIFIER", isoModule);
    derived("TAddress", "OCTET STRING", isoModule)->sizeRanges.push_back(Unsigned(1, 255));

    snmpv2ConfModule = begin("SNMPv2-CONF", true);
    for (const char* m : {"OBJECT-GROUP", "MODULE-COMPLIANCE", "NOTIFICATION-GROUP"})
        macro(m);

    snmpv2TmModule = begin("SNMPv2-TM", true);
    // The parents come from SNMPv2-SMI, while the new names are bound in SNMPv2-TM. snmpUDPDomain
    // thus becomes 1.3.6.1.6.1.1.
    SmiNode* domains = symbolNode(snmpv2SmiModule, "snmpDomains");
    SmiNode* proxys = symbolNode(snmpv2SmiModule, "snmpProxys");
    DefineStandardNode(domains, "snmpUDPDomain", 1);
    // Six octets: four for the IP address and two for the port.
    derived("SnmpUDPAddress", "OCTET STRING", isoModule)->sizeRanges.push_back(Unsigned(6, 6));
    DefineStandardNode(domains, "snmpCLNSDomain", 2);
    DefineStandardNode(domains, "snmpCONSDomain", 3);
    // One octet alone, or 4 to 85; lengths 2 and 3 lie in neither range.
    derived("SnmpOSIAddress", "OCTET STRING", isoModule)->sizeRanges = {Unsigned(1, 1), Unsigned(4, 85)};
    DefineStandardNode(domains, "snmpDDPDomain", 4);
    derived("SnmpNBPAddress", "OCTET STRING", isoModule)->sizeRanges.push_back(Unsigned(3, 99));
    DefineStandardNode(domains, "snmpIPXDomain", 5);
    derived("SnmpIPXAddress", "OCTET STRING", isoModule)->sizeRanges.push_back(Unsigned(12, 12));
    SmiNode* rfc1157Proxy = DefineStandardNode(proxys, "rfc1157Proxy", 1);
    DefineStandardNode(rfc1157Proxy, "rfc1157Domain", 1);

    // Leaves no module current, so later definitions can't land in SNMPv2-TM; a new module must be
    // made current first.
    currentModule = nullptr;
}

} // namespace mibc
