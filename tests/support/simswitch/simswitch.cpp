// simswitch: a simulated switch for the tests and demos of the switch modules, on Net-SNMP's agent
// library (SNMPv1 and v2c).
//
//   simswitch --data FILE.snmprec [--rules FILE] [--listen udp:127.0.0.1:161] [--read public]
//             [--write private] [--control SOCKET] [--log FILE] [--restart-seconds 6]
//
// Data: snmpsim's .snmprec lines "OID|TAG|VALUE" (tags 2, 4, 4x, 5, 6, 64, 65, 66, 67, 70); an
// unreadable line stops the start, naming file and line. Every object answers Get and GetNext
// with the file's value; a Set keeps the value (in the order of the varbinds), creates an instance
// next to existing ones of its column, and refuses other types and, for hex strings, other lengths.
//
// Rules (one a line, '#' comments):
//   state COLUMN INVALID          a Set of INVALID to the column removes every object of that row
//   index COLUMN TAG FIRST COUNT  a Set that creates a row of the column's table gives the column
//                                 that instance too, its value made of the instance's
//                                 sub-identifiers FIRST (from 1) .. FIRST + COUNT - 1 as an
//                                 INTEGER (2, COUNT 1), an IpAddress (64) or octets (4x)
//   threshold RISING FALLING      a Set leaving rising <= falling for an instance gets badValue
//   restart OID VALUE|*           a Set of VALUE is answered, then the agent is silent for the
//                                 restart time and comes back
//   return-copy FROM TO           on coming back, TO takes FROM's value (the restart mode)
//   counter PREFIX RATE           Counter32 objects under PREFIX grow by RATE a second and wrap
//   strict                        a Set never creates an object: unknown OIDs get noCreation
//   read-only OID                 a Set of the object gets notWritable
//   lengths OID N [N...]          the octet string lengths a Set of the object may carry
//   communities READ WRITE        the communities are the values of these two objects, at once
//   address OID                   answers only requests sent to the IpAddress value of OID, as it
//                                 was at the start or at the last restart
//   load-default OID VALUE        a Set of VALUE puts the data files' values back
//   answer-stored OID             a Set of the object is answered with its stored value, which it
//                                 keeps (the value sent is not stored)
//   mac-table OID [MAC...]        the object is a list of MAC addresses read and written by 12-byte
//                                 records: 01 00 count index (most significant byte first) MAC
//                                 stores one entry; 02 00 00 00 index (least significant byte
//                                 first) 00x6 is answered with the count and index (least
//                                 significant byte first) and the entry's MAC
//   survey KNOWN MODE UPLOAD      KNOWN is answered with the data file's value only after a Set of
//                                 MODE 3 with UPLOAD 1 (until MODE changes); before, with 48 zeros
//   next ASKED ANSWER|end         a GetNext (or a step of a get-bulk) of exactly ASKED is answered with
//                                 the object ANSWER of the data, whatever its place (a walk that
//                                 loops back, repeats, jumps or goes out of order), or with the end
//                                 of the view
//   endless COLUMN                the column holds INTEGER rows 1, 2, 3 ... without end: a GetNext
//                                 of the column answers its row 1, of row n (or below it) row n + 1
//   accept-any PREFIX             a Set of an object under PREFIX is answered as taken, whatever
//                                 its type and whether the object exists; nothing is stored
//
// Control socket (one command per connection, answer "ok" or "error: ..."):
//   silent on|off | error PREFIX STATUS | error off | reboot SECONDS | delay MS | set OID TAG VALUE
//   | counter PREFIX RATE | next ASKED ANSWER|end | next off (every next rule gone)
//   | awake ("ok" while the agent answers, "silent" while it does not)
//   | unset OID (the object is gone) | answers on|off (each object a Get or GetNext answers, and
//   each a Set answers with a value of the agent's own (answer-stored, mac-table), is logged as a
//   line {"answer":OID,"type":TAG,"value":...,"hex":...} after its request's line, a GetNext's
//   with "asked":OID, the object it was asked after; and a refused Set as
//   {"refused":OID,"status":N})
//   | hide PREFIX (the objects under it are served as a not-accessible column is: never answered,
//   passed over by GetNext, a Set of one refused notWritable; rows created later too) | hide off
//   | reset (the data files' device again: their values, as load-default puts them back, answered
//   at once, a restart under way ended, at the address they give, by the rules' address object,
//   following none) | follow OID (answers only at the IpAddress the object holds, as it holds it
//   now: a Set of it moves the agent at once; until a reset) | follow off
// Log: one JSON line per request PDU: time, request id, type, community, varbinds (OID, type, value
// as text and as hex digits).
#include <net-snmp/net-snmp-config.h>
#include <net-snmp/net-snmp-includes.h>
#include <net-snmp/agent/net-snmp-agent-includes.h>
#include <net-snmp/agent/agent_callbacks.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/select.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

using Oid = std::vector<oid>;

struct Value {
    u_char type = ASN_NULL;
    long integer = 0;
    uint64_t counter64 = 0;
    std::string octets;
    Oid objid;
    bool hex = false; // an octet string given in hex: its length is fixed
};

struct CounterRule {
    Oid prefix;
    double rate = 0;
};

struct Agent {
    std::map<Oid, Value> data;
    std::string readCommunity = "public";
    std::string writeCommunity = "private";
    std::vector<std::pair<Oid, long>> states; // column, invalid value
    struct IndexRule {
        Oid column;
        std::string tag;
        size_t first = 1;
        size_t count = 1;
    };
    std::vector<IndexRule> indexes;
    std::vector<std::pair<Oid, Oid>> thresholds;       // rising, falling column
    std::vector<std::pair<Oid, std::string>> restarts; // object, value or "*"
    std::vector<std::pair<Oid, Oid>> returnCopies;
    std::vector<CounterRule> counters;
    std::chrono::steady_clock::time_point started = std::chrono::steady_clock::now();
    int restartSeconds = 6;
    bool silent = false;
    std::chrono::steady_clock::time_point silentUntil{}; // a reboot; epoch: none
    Oid errorPrefix;
    int errorStatus = 0;
    std::vector<Oid> hidden; // "hide": prefixes served as not accessible
    int delayMs = 0;
    bool logAnswers = false; // "answers on": every answered object is logged too
    FILE* log = nullptr;
    bool pendingRestart = false;
    std::vector<std::string> dataFiles;
    // Access point rules
    bool strict = false;
    std::set<Oid> readOnly;
    std::map<Oid, std::vector<size_t>> lengths;
    Oid readCommunityOid, writeCommunityOid;
    Oid addressOid;
    Oid rulesAddressOid;   // the rules' own, which a reset gives back
    in_addr_t address = 0; // network order; 0: any
    Oid followOid;         // "follow": answers at this object's value as it is now
    std::vector<std::pair<Oid, long>> loadDefaults;
    std::set<Oid> answerStored;
    Oid macTableOid;
    std::vector<std::string> macTableStart, macTable; // 6-byte entries
    Oid surveyKnown, surveyMode, surveyUpload;
    bool surveyReady = false;
    bool pendingLoadDefault = false;
    // Walk faults
    std::map<Oid, Oid> nextAnswers; // asked, answered (empty: the end of the view)
    std::vector<Oid> endless;
    std::vector<Oid> acceptAny;
};

Agent g;
volatile sig_atomic_t g_stop = 0;

std::string oidText(const Oid& o)
{
    std::string s;
    for (size_t i = 0; i < o.size(); ++i) {
        if (i)
            s += '.';
        s += std::to_string(o[i]);
    }
    return s;
}

Oid parseOid(const std::string& text)
{
    Oid o;
    std::string t = text;
    if (!t.empty() && t[0] == '.')
        t.erase(0, 1);
    std::stringstream ss(t);
    std::string part;
    while (std::getline(ss, part, '.')) {
        if (part.empty() || part.find_first_not_of("0123456789") != std::string::npos)
            throw std::runtime_error("bad OID \"" + text + "\"");
        o.push_back(static_cast<oid>(std::stoul(part)));
    }
    if (o.size() < 2)
        throw std::runtime_error("bad OID \"" + text + "\"");
    return o;
}

bool startsWith(const Oid& o, const Oid& prefix)
{
    return o.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), o.begin());
}

// Whether the object lies under a prefix the agent serves as not accessible.
bool hiddenObject(const Oid& o)
{
    return std::any_of(g.hidden.begin(), g.hidden.end(), [&](const Oid& prefix) { return startsWith(o, prefix); });
}

long parseLong(const std::string& s)
{
    size_t used = 0;
    long v = std::stol(s, &used);
    if (used != s.size())
        throw std::runtime_error("bad number \"" + s + "\"");
    return v;
}

Value parseValue(const std::string& tag, const std::string& text)
{
    Value v;
    if (tag == "2") {
        v.type = ASN_INTEGER;
        v.integer = parseLong(text);
    } else if (tag == "4") {
        v.type = ASN_OCTET_STR;
        v.octets = text;
    } else if (tag == "4x") {
        v.type = ASN_OCTET_STR;
        v.hex = true;
        if (text.size() % 2)
            throw std::runtime_error("odd hex string");
        if (text.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
            throw std::runtime_error("bad hex string \"" + text + "\"");
        for (size_t i = 0; i < text.size(); i += 2)
            v.octets += char(std::stoi(text.substr(i, 2), nullptr, 16));
    } else if (tag == "5") {
        v.type = ASN_NULL;
    } else if (tag == "6") {
        v.type = ASN_OBJECT_ID;
        v.objid = parseOid(text);
    } else if (tag == "64") {
        v.type = ASN_IPADDRESS;
        unsigned a, b, c, d;
        char extra;
        if (std::sscanf(text.c_str(), "%u.%u.%u.%u%c", &a, &b, &c, &d, &extra) != 4 || a > 255 || b > 255 || c > 255 ||
            d > 255)
            throw std::runtime_error("bad IpAddress \"" + text + "\"");
        v.octets = {char(a), char(b), char(c), char(d)};
    } else if (tag == "65" || tag == "66" || tag == "67") {
        v.type = tag == "65" ? ASN_COUNTER : tag == "66" ? ASN_GAUGE : ASN_TIMETICKS;
        long n = parseLong(text);
        if (n < 0 || n > 0xFFFFFFFFL)
            throw std::runtime_error("bad unsigned \"" + text + "\"");
        v.integer = n;
    } else if (tag == "70") {
        v.type = ASN_COUNTER64;
        v.counter64 = std::stoull(text);
    } else {
        throw std::runtime_error("unknown tag \"" + tag + "\"");
    }
    return v;
}

// Calls `take` for each line of a file, naming file and line in the error of a line it refuses.
void forEachLine(const std::string& path, const std::function<void(const std::string&)>& take)
{
    std::ifstream in(path);
    if (!in)
        throw std::runtime_error(path + ": cannot be read");
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        try {
            take(line);
        } catch (const std::exception& e) {
            throw std::runtime_error(path + ":" + std::to_string(number) + ": " + e.what());
        }
    }
}

void loadData(const std::string& path)
{
    forEachLine(path, [](const std::string& line) {
        if (line.empty() || line[0] == '#')
            return;
        const size_t a = line.find('|');
        const size_t b = a == std::string::npos ? a : line.find('|', a + 1);
        if (b == std::string::npos)
            throw std::runtime_error("expected OID|TAG|VALUE");
        g.data[parseOid(line.substr(0, a))] = parseValue(line.substr(a + 1, b - a - 1), line.substr(b + 1));
    });
}

std::string parseMac(const std::string& text)
{
    if (text.size() != 12 || text.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
        throw std::runtime_error("bad MAC \"" + text + "\"");
    std::string mac;
    for (size_t i = 0; i < 12; i += 2)
        mac += char(std::stoi(text.substr(i, 2), nullptr, 16));
    return mac;
}

void loadRules(const std::string& path)
{
    forEachLine(path, [](const std::string& line) {
        std::stringstream ss(line);
        std::string kind, a, b;
        ss >> kind >> a >> b;
        if (kind.empty() || kind[0] == '#')
            return;
        std::vector<std::string> more; // the words after b
        for (std::string word; ss >> word;)
            more.push_back(word);
        if (kind == "state")
            g.states.emplace_back(parseOid(a), parseLong(b));
        else if (kind == "index" && more.size() == 2)
            g.indexes.push_back({parseOid(a), b, size_t(parseLong(more[0])), size_t(parseLong(more[1]))});
        else if (kind == "threshold")
            g.thresholds.emplace_back(parseOid(a), parseOid(b));
        else if (kind == "restart")
            g.restarts.emplace_back(parseOid(a), b);
        else if (kind == "return-copy")
            g.returnCopies.emplace_back(parseOid(a), parseOid(b));
        else if (kind == "counter")
            g.counters.push_back({parseOid(a), std::stod(b)});
        else if (kind == "strict")
            g.strict = true;
        else if (kind == "read-only")
            g.readOnly.insert(parseOid(a));
        else if (kind == "lengths") {
            std::vector<size_t>& allowed = g.lengths[parseOid(a)];
            allowed.push_back(size_t(parseLong(b)));
            for (const std::string& n : more)
                allowed.push_back(size_t(parseLong(n)));
        } else if (kind == "communities") {
            g.readCommunityOid = parseOid(a);
            g.writeCommunityOid = parseOid(b);
        } else if (kind == "address")
            g.addressOid = g.rulesAddressOid = parseOid(a);
        else if (kind == "load-default")
            g.loadDefaults.emplace_back(parseOid(a), parseLong(b));
        else if (kind == "answer-stored")
            g.answerStored.insert(parseOid(a));
        else if (kind == "mac-table") {
            g.macTableOid = parseOid(a);
            if (!b.empty())
                more.insert(more.begin(), b);
            for (const std::string& m : more)
                g.macTableStart.push_back(parseMac(m));
            g.macTable = g.macTableStart;
        } else if (kind == "next") {
            g.nextAnswers[parseOid(a)] = b == "end" ? Oid() : parseOid(b);
        } else if (kind == "endless") {
            g.endless.push_back(parseOid(a));
        } else if (kind == "accept-any") {
            g.acceptAny.push_back(parseOid(a));
        } else if (kind == "survey") {
            if (more.empty())
                throw std::runtime_error("survey needs KNOWN MODE UPLOAD");
            g.surveyKnown = parseOid(a);
            g.surveyMode = parseOid(b);
            g.surveyUpload = parseOid(more[0]);
        } else
            throw std::runtime_error("unknown rule \"" + kind + "\"");
    });
}

// The value as answered now (counters grow with the time).
Value current(const Oid& o, const Value& v)
{
    if (v.type != ASN_COUNTER)
        return v;
    for (const CounterRule& r : g.counters) {
        if (startsWith(o, r.prefix)) {
            const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - g.started).count();
            Value w = v;
            w.integer = long((uint64_t(v.integer) + uint64_t(r.rate * seconds)) & 0xFFFFFFFFu);
            return w;
        }
    }
    return v;
}

void setVarValue(netsnmp_variable_list* vb, const Value& v)
{
    switch (v.type) {
    case ASN_INTEGER:
    case ASN_COUNTER:
    case ASN_GAUGE:
    case ASN_TIMETICKS: {
        if (v.type == ASN_INTEGER) {
            long n = v.integer;
            snmp_set_var_typed_value(vb, v.type, &n, sizeof n);
        } else {
            u_long n = static_cast<u_long>(v.integer);
            snmp_set_var_typed_value(vb, v.type, &n, sizeof n);
        }
        break;
    }
    case ASN_COUNTER64: {
        counter64 c;
        c.high = v.counter64 >> 32;
        c.low = v.counter64 & 0xFFFFFFFFu;
        snmp_set_var_typed_value(vb, v.type, &c, sizeof c);
        break;
    }
    case ASN_OBJECT_ID: snmp_set_var_typed_value(vb, v.type, v.objid.data(), v.objid.size() * sizeof(oid)); break;
    case ASN_NULL: snmp_set_var_typed_value(vb, ASN_NULL, nullptr, 0); break;
    default: snmp_set_var_typed_value(vb, v.type, v.octets.data(), v.octets.size());
    }
}

std::string jsonEscape(const std::string& s)
{
    std::string out;
    for (unsigned char c : s) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += char(c);
        } else if (c < 0x20 || c >= 0x7F) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", c);
            out += buf;
        } else {
            out += char(c);
        }
    }
    return out;
}

// A varbind's value as the log shows it: numbers in decimal, strings as text, hex strings and
// addresses by their bytes.
std::string logValue(const netsnmp_variable_list* vb)
{
    switch (vb->type) {
    case ASN_INTEGER: return std::to_string(*vb->val.integer);
    case ASN_COUNTER:
    case ASN_GAUGE:
    case ASN_TIMETICKS: return std::to_string(static_cast<u_long>(*vb->val.integer) & 0xFFFFFFFFu);
    case ASN_OCTET_STR: return std::string(reinterpret_cast<const char*>(vb->val.string), vb->val_len);
    case ASN_IPADDRESS: {
        const u_char* p = vb->val.string;
        return vb->val_len == 4 ? std::to_string(p[0]) + "." + std::to_string(p[1]) + "." + std::to_string(p[2]) + "." +
                                      std::to_string(p[3])
                                : std::string();
    }
    case ASN_OBJECT_ID: return oidText(Oid(vb->val.objid, vb->val.objid + vb->val_len / sizeof(oid)));
    default: return {};
    }
}

// The bytes of a string or address value in upper-case hex digits; empty for other types.
std::string hexBytes(const netsnmp_variable_list* vb)
{
    if (vb->type != ASN_OCTET_STR && vb->type != ASN_IPADDRESS && vb->type != ASN_OPAQUE)
        return {};
    std::string out;
    char buf[4];
    for (size_t i = 0; i < vb->val_len; ++i) {
        std::snprintf(buf, sizeof buf, "%02X", vb->val.string[i]);
        out += buf;
    }
    return out;
}

void logAnswer(const netsnmp_variable_list* vb, const Oid* asked = nullptr)
{
    if (!g.log || !g.logAnswers || !vb)
        return;
    const std::string line = "{\"answer\":\"" + oidText(Oid(vb->name, vb->name + vb->name_length)) +
                             "\",\"type\":" + std::to_string(int(vb->type)) + ",\"value\":\"" +
                             jsonEscape(logValue(vb)) + "\",\"hex\":\"" + hexBytes(vb) + "\"" +
                             (asked ? ",\"asked\":\"" + oidText(*asked) + "\"" : std::string()) + "}\n";
    std::fputs(line.c_str(), g.log);
    std::fflush(g.log);
}

// A Set refused as a whole, after its request's line: {"refused":OID,"status":N} names the object
// it was refused for.
void logRefusal(const netsnmp_variable_list* vb, int status)
{
    if (!g.log || !g.logAnswers || !vb)
        return;
    const std::string line = "{\"refused\":\"" + oidText(Oid(vb->name, vb->name + vb->name_length)) +
                             "\",\"status\":" + std::to_string(status) + "}\n";
    std::fputs(line.c_str(), g.log);
    std::fflush(g.log);
}

void logPdu(netsnmp_pdu* pdu)
{
    if (!g.log || !pdu)
        return;
    const char* type = pdu->command == SNMP_MSG_GET       ? "get"
                       : pdu->command == SNMP_MSG_GETNEXT ? "getnext"
                       : pdu->command == SNMP_MSG_SET     ? "set"
                       : pdu->command == SNMP_MSG_GETBULK ? "getbulk"
                                                          : "other";
    const double now = std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
    std::string line = "{\"time\":" + std::to_string(now) + ",\"reqid\":" + std::to_string(pdu->reqid) +
                       ",\"type\":\"" + type + "\",\"community\":\"" +
                       jsonEscape(std::string(reinterpret_cast<const char*>(pdu->community), pdu->community_len)) +
                       "\",\"varbinds\":[";
    bool first = true;
    for (netsnmp_variable_list* vb = pdu->variables; vb; vb = vb->next_variable) {
        if (!first)
            line += ',';
        first = false;
        line += "{\"oid\":\"" + oidText(Oid(vb->name, vb->name + vb->name_length)) +
                "\",\"type\":" + std::to_string(int(vb->type)) + ",\"value\":\"" + jsonEscape(logValue(vb)) +
                "\",\"hex\":\"" + hexBytes(vb) + "\"}";
    }
    line += "]}\n";
    std::fputs(line.c_str(), g.log);
    std::fflush(g.log);
}

// Where a new instance may be created: the existing instance of the same column (same length,
// the longest shared prefix with the new OID among its two neighbours).
const Value* columnNeighbour(const Oid& o)
{
    auto it = g.data.lower_bound(o);
    const Value* best = nullptr;
    size_t bestCommon = 0;
    for (auto cand : {it, it == g.data.begin() ? g.data.end() : std::prev(it)}) {
        if (cand == g.data.end() || cand->first.size() != o.size())
            continue;
        size_t common = 0;
        while (common < o.size() && cand->first[common] == o[common])
            ++common;
        // A column sits at least at entry.column below a table (8 sub-identifiers of the
        // enterprise or MIB-2 tree); everything but the instance is shared.
        if (common >= 8 && common < o.size() && common > bestCommon) {
            best = &cand->second;
            bestCommon = common;
        }
    }
    return best;
}

Value fromVarbind(const netsnmp_variable_list* vb, bool hex)
{
    Value v;
    v.type = vb->type;
    v.hex = hex;
    switch (vb->type) {
    case ASN_INTEGER: v.integer = *vb->val.integer; break;
    case ASN_COUNTER:
    case ASN_GAUGE:
    case ASN_TIMETICKS: v.integer = long(static_cast<u_long>(*vb->val.integer) & 0xFFFFFFFFu); break;
    case ASN_OBJECT_ID: v.objid.assign(vb->val.objid, vb->val.objid + vb->val_len / sizeof(oid)); break;
    case ASN_COUNTER64: v.counter64 = (uint64_t(vb->val.counter64->high) << 32) | vb->val.counter64->low; break;
    default: v.octets.assign(reinterpret_cast<const char*>(vb->val.string), vb->val_len);
    }
    return v;
}

// The instance of an object under one of the rule's columns, or empty.
bool underColumn(const Oid& o, const Oid& column, Oid& instance)
{
    if (!startsWith(o, column) || o.size() == column.size())
        return false;
    instance.assign(o.begin() + long(column.size()), o.end());
    return true;
}

Oid withInstance(const Oid& column, const Oid& instance)
{
    Oid o = column;
    o.insert(o.end(), instance.begin(), instance.end());
    return o;
}

// The entry count and an index of a MAC table record, most or least significant byte first.
unsigned be16(const u_char* p)
{
    return unsigned(p[0]) << 8 | p[1];
}
unsigned le16(const u_char* p)
{
    return unsigned(p[1]) << 8 | p[0];
}

bool macRecordValid(const netsnmp_variable_list* vb)
{
    if (vb->val_len != 12)
        return false;
    const u_char* p = vb->val.string;
    if (p[0] == 1 && p[1] == 0) {
        const unsigned total = be16(p + 2), index = be16(p + 4);
        return index >= 1 && index <= total;
    }
    return p[0] == 2 && p[1] == 0 && p[2] == 0 && p[3] == 0 && std::all_of(p + 6, p + 12, [](u_char c) { return !c; });
}

// Takes a MAC table record and leaves the answer in the varbind.
void macRecord(netsnmp_variable_list* vb)
{
    const u_char* p = vb->val.string;
    std::string answer(reinterpret_cast<const char*>(p), 12);
    if (p[0] == 1) {
        g.macTable.resize(be16(p + 2));
        g.macTable[be16(p + 4) - 1] = answer.substr(6);
    } else {
        const unsigned index = le16(p + 4), count = unsigned(g.macTable.size());
        answer[2] = char(count & 0xFF);
        answer[3] = char(count >> 8);
        answer.replace(6, 6, index >= 1 && index <= count ? g.macTable[index - 1] : std::string(6, '\0'));
    }
    snmp_set_var_typed_value(vb, ASN_OCTET_STR, answer.data(), answer.size());
}

bool acceptedAnyway(const Oid& o)
{
    return std::any_of(g.acceptAny.begin(), g.acceptAny.end(), [&](const Oid& p) { return startsWith(o, p); });
}

// The row of an endless column that follows `o` (empty when `o` lies past the column).
Oid endlessNext(const Oid& o, const Oid& column)
{
    Oid next = column;
    if (startsWith(o, column) && o.size() > column.size())
        next.push_back(o[column.size()] + 1);
    else if (std::lexicographical_compare(o.begin(), o.end(), column.begin(), column.end()) || o == column)
        next.push_back(1);
    else
        return {};
    return next;
}

// What a GetNext of `o` answers: the next object of the data or of an endless column; false at
// the end of the view.
bool nextObject(const Oid& o, bool inclusive, Oid& found, Value& value)
{
    auto it = inclusive ? g.data.lower_bound(o) : g.data.upper_bound(o);
    while (it != g.data.end() && hiddenObject(it->first))
        ++it;
    bool any = it != g.data.end();
    if (any) {
        found = it->first;
        value = current(it->first, it->second);
    }
    for (const Oid& column : g.endless) {
        const Oid row = endlessNext(o, column);
        if (row.empty() || (any && !std::lexicographical_compare(row.begin(), row.end(), found.begin(), found.end())))
            continue;
        any = true;
        found = row;
        value = Value{};
        value.type = ASN_INTEGER;
        value.integer = long(row.back());
    }
    return any;
}

int checkSet(netsnmp_request_info* requests, netsnmp_request_info** failed)
{
    std::map<Oid, Value> after;
    for (netsnmp_request_info* r = requests; r; r = r->next) {
        const Oid o(r->requestvb->name, r->requestvb->name + r->requestvb->name_length);
        *failed = r;
        if (g.errorStatus && startsWith(o, g.errorPrefix))
            return g.errorStatus;
        if (acceptedAnyway(o))
            continue;
        auto it = g.data.find(o);
        const Value* known = it != g.data.end() ? &it->second : g.strict ? nullptr : columnNeighbour(o);
        if (!known)
            return SNMP_ERR_NOCREATION;
        if (g.readOnly.count(o) || hiddenObject(o))
            return SNMP_ERR_NOTWRITABLE;
        if (known->type != r->requestvb->type)
            return SNMP_ERR_WRONGTYPE;
        auto allowed = g.lengths.find(o);
        if (allowed != g.lengths.end()) {
            if (std::find(allowed->second.begin(), allowed->second.end(), r->requestvb->val_len) ==
                allowed->second.end())
                return SNMP_ERR_WRONGLENGTH;
        } else if (known->hex && !g.answerStored.count(o) && known->octets.size() != r->requestvb->val_len) {
            return SNMP_ERR_WRONGLENGTH;
        }
        if (o == g.macTableOid && !macRecordValid(r->requestvb))
            return SNMP_ERR_WRONGVALUE;
        after[o] = fromVarbind(r->requestvb, known->hex);
    }
    *failed = requests;
    auto valueOf = [&](const Oid& o, long& out) {
        auto a = after.find(o);
        if (a != after.end()) {
            out = a->second.integer;
            return true;
        }
        auto d = g.data.find(o);
        if (d == g.data.end())
            return false;
        out = d->second.integer;
        return true;
    };
    for (const auto& [rising, falling] : g.thresholds) {
        for (netsnmp_request_info* r = requests; r; r = r->next) {
            const Oid o(r->requestvb->name, r->requestvb->name + r->requestvb->name_length);
            Oid instance;
            if (!underColumn(o, rising, instance) && !underColumn(o, falling, instance))
                continue;
            long up = 0, down = 0;
            if (valueOf(withInstance(rising, instance), up) && valueOf(withInstance(falling, instance), down) &&
                up <= down) {
                *failed = r;
                return SNMP_ERR_BADVALUE;
            }
        }
    }
    return SNMP_ERR_NOERROR;
}

void loadData(const std::string& path);

// A new row of a table with index rules: its index columns get the instance.
void createIndexes(const Oid& o)
{
    for (const auto& rule : g.indexes) {
        const Oid entry(rule.column.begin(), rule.column.end() - 1);
        if (!startsWith(o, entry) || o.size() <= entry.size() + 1)
            continue;
        const Oid instance(o.begin() + long(entry.size()) + 1, o.end());
        if (rule.first < 1 || rule.first - 1 + rule.count > instance.size())
            continue;
        Value v;
        if (rule.tag == "2") {
            v.type = ASN_INTEGER;
            v.integer = long(instance[rule.first - 1]);
        } else {
            v.type = rule.tag == "64" ? ASN_IPADDRESS : ASN_OCTET_STR;
            v.hex = rule.tag == "4x";
            for (size_t i = 0; i < rule.count; ++i)
                v.octets += char(instance[rule.first - 1 + i] & 0xFF);
        }
        g.data.emplace(withInstance(rule.column, instance), v);
    }
}

// The data files' values again, every object written or created since gone.
void reloadData()
{
    g.data.clear();
    for (const auto& f : g.dataFiles)
        loadData(f);
    g.macTable = g.macTableStart;
    g.surveyReady = false;
}

void commitSet(netsnmp_request_info* requests)
{
    bool surveyMode = false, surveyUpload = false;
    for (netsnmp_request_info* r = requests; r; r = r->next) {
        const Oid o(r->requestvb->name, r->requestvb->name + r->requestvb->name_length);
        if (acceptedAnyway(o))
            continue;
        const long number = r->requestvb->type == ASN_INTEGER ? *r->requestvb->val.integer : -1;
        for (const auto& [object, value] : g.loadDefaults)
            if (o == object && number == value)
                g.pendingLoadDefault = true;
        if (!g.surveyKnown.empty() && o == g.surveyMode) {
            surveyMode = number == 3;
            g.surveyReady = false;
        }
        if (!g.surveyKnown.empty() && o == g.surveyUpload)
            surveyUpload = number == 1;
        if (o == g.macTableOid) {
            macRecord(r->requestvb);
            logAnswer(r->requestvb);
            continue;
        }
        if (g.answerStored.count(o)) {
            setVarValue(r->requestvb, g.data[o]);
            logAnswer(r->requestvb);
            continue;
        }
        const Value* known = g.data.count(o) ? &g.data[o] : columnNeighbour(o);
        const bool hex = known && known->hex;
        Value v = fromVarbind(r->requestvb, hex);
        bool removed = false;
        for (const auto& [column, invalid] : g.states) {
            Oid instance;
            if (underColumn(o, column, instance) && v.type == ASN_INTEGER && v.integer == invalid) {
                // The row goes: every column of the entry with this instance.
                const Oid entry(column.begin(), column.end() - 1);
                for (auto it = g.data.begin(); it != g.data.end();) {
                    Oid inst;
                    if (startsWith(it->first, entry) && it->first.size() == entry.size() + 1 + instance.size() &&
                        std::equal(instance.begin(), instance.end(), it->first.end() - long(instance.size())))
                        it = g.data.erase(it);
                    else
                        ++it;
                }
                removed = true;
            }
        }
        if (!removed) {
            const bool created = !g.data.count(o);
            g.data[o] = v;
            if (created)
                createIndexes(o);
        }
        for (const auto& [object, value] : g.restarts)
            if (o == object && (value == "*" || (v.type == ASN_INTEGER && std::to_string(v.integer) == value)))
                g.pendingRestart = true;
    }
    if (surveyMode && surveyUpload)
        g.surveyReady = true;
    if (g.pendingLoadDefault) {
        g.pendingLoadDefault = false;
        reloadData();
    }
}

int handler(netsnmp_mib_handler*, netsnmp_handler_registration*, netsnmp_agent_request_info* reqinfo,
            netsnmp_request_info* requests)
{
    static netsnmp_agent_session* lastLogged = nullptr;
    static long lastReqid = -1;
    if (reqinfo->asp && (reqinfo->asp != lastLogged || reqinfo->asp->pdu->reqid != lastReqid)) {
        lastLogged = reqinfo->asp;
        lastReqid = reqinfo->asp->pdu->reqid;
        logPdu(reqinfo->asp->orig_pdu ? reqinfo->asp->orig_pdu : reqinfo->asp->pdu);
        if (g.delayMs > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(g.delayMs));
    }
    switch (reqinfo->mode) {
    case MODE_GET:
        for (netsnmp_request_info* r = requests; r; r = r->next) {
            const Oid o(r->requestvb->name, r->requestvb->name + r->requestvb->name_length);
            if (g.errorStatus && startsWith(o, g.errorPrefix)) {
                netsnmp_set_request_error(reqinfo, r, g.errorStatus);
                continue;
            }
            auto it = g.data.find(o);
            if (hiddenObject(o))
                netsnmp_set_request_error(reqinfo, r, SNMP_NOSUCHOBJECT);
            else if (it == g.data.end())
                netsnmp_set_request_error(reqinfo, r, SNMP_NOSUCHINSTANCE);
            else if (o == g.surveyKnown && !g.surveyReady)
                snmp_set_var_typed_value(r->requestvb, ASN_OCTET_STR, std::string(48, '\0').data(), 48);
            else
                setVarValue(r->requestvb, current(it->first, it->second));
            logAnswer(r->requestvb);
        }
        break;
    case MODE_GETNEXT:
        for (netsnmp_request_info* r = requests; r; r = r->next) {
            const Oid o(r->requestvb->name, r->requestvb->name + r->requestvb->name_length);
            Oid found;
            Value value;
            auto fault = r->inclusive ? g.nextAnswers.end() : g.nextAnswers.find(o);
            if (fault != g.nextAnswers.end()) {
                auto it = g.data.find(fault->second);
                if (it == g.data.end())
                    continue; // the end of the view
                found = it->first;
                value = current(it->first, it->second);
            } else if (!nextObject(o, r->inclusive, found, value)) {
                continue; // beyond the data: the agent answers the end of the view
            }
            if (g.errorStatus && startsWith(found, g.errorPrefix)) {
                netsnmp_set_request_error(reqinfo, r, g.errorStatus);
                continue;
            }
            snmp_set_var_objid(r->requestvb, found.data(), found.size());
            setVarValue(r->requestvb, value);
            logAnswer(r->requestvb, &o);
        }
        break;
    case MODE_SET_RESERVE1: {
        netsnmp_request_info* failed = nullptr;
        const int status = checkSet(requests, &failed);
        if (status != SNMP_ERR_NOERROR) {
            netsnmp_set_request_error(reqinfo, failed ? failed : requests, status);
            logRefusal(failed ? failed->requestvb : requests->requestvb, status);
        }
        break;
    }
    case MODE_SET_COMMIT: commitSet(requests); break;
    default: break;
    }
    return SNMP_ERR_NOERROR;
}

// Reads need either community, writes the write community; anything else is dropped unanswered.
int checkCommunity(int, int, void* serverarg, void*)
{
    auto* view = static_cast<view_parameters*>(serverarg);
    netsnmp_pdu* pdu = view->pdu;
    if (!pdu || (pdu->version != SNMP_VERSION_1 && pdu->version != SNMP_VERSION_2c)) {
        view->errorcode = 1;
        return 0;
    }
    const std::string community(reinterpret_cast<const char*>(pdu->community), pdu->community_len);
    const bool write = pdu->command == SNMP_MSG_SET;
    auto valueOf = [](const Oid& o, const std::string& fallback) {
        auto it = g.data.find(o);
        return o.empty() || it == g.data.end() ? fallback : it->second.octets;
    };
    const std::string readCommunity = valueOf(g.readCommunityOid, g.readCommunity);
    const std::string writeCommunity = valueOf(g.writeCommunityOid, g.writeCommunity);
    // Without an access control module the agent starts from "refused"; this check decides.
    view->errorcode = community == writeCommunity || (!write && community == readCommunity) ? 0 : 1;
    in_addr_t at = g.address;
    if (auto it = g.data.find(g.followOid); !g.followOid.empty() && it != g.data.end() && it->second.octets.size() == 4)
        std::memcpy(&at, it->second.octets.data(), 4);
    if (at && pdu->transport_data && pdu->transport_data_length >= int(sizeof(netsnmp_indexed_addr_pair))) {
        const auto* pair = static_cast<const netsnmp_indexed_addr_pair*>(pdu->transport_data);
        if (pair->local_addr.sa.sa_family == AF_INET && pair->local_addr.sin.sin_addr.s_addr != at)
            view->errorcode = 1;
    }
    return 0;
}

// The address the agent answers at: the address object's value now.
void takeAddress()
{
    auto it = g.data.find(g.addressOid);
    if (!g.addressOid.empty() && it != g.data.end() && it->second.octets.size() == 4)
        std::memcpy(&g.address, it->second.octets.data(), 4);
}

void comeBack()
{
    takeAddress();
    for (const auto& [from, to] : g.returnCopies) {
        auto it = g.data.find(from);
        if (it != g.data.end())
            g.data[to] = it->second;
    }
}

bool isSilent();

std::string control(const std::string& line)
{
    std::stringstream ss(line);
    std::string cmd, a, b, c;
    ss >> cmd >> a >> b;
    std::getline(ss, c);
    if (!c.empty() && c[0] == ' ')
        c.erase(0, 1);
    try {
        if (cmd == "silent" && (a == "on" || a == "off")) {
            g.silent = a == "on";
        } else if (cmd == "error" && a == "off") {
            g.errorStatus = 0;
            g.errorPrefix.clear();
        } else if (cmd == "error" && !b.empty()) {
            g.errorPrefix = parseOid(a);
            g.errorStatus = int(parseLong(b));
        } else if (cmd == "reboot" && !a.empty()) {
            g.silentUntil = std::chrono::steady_clock::now() + std::chrono::seconds(parseLong(a));
        } else if (cmd == "awake" && a.empty()) {
            return isSilent() ? "silent" : "ok";
        } else if (cmd == "delay" && !a.empty()) {
            g.delayMs = int(parseLong(a));
        } else if (cmd == "unset" && !a.empty()) {
            g.data.erase(parseOid(a));
        } else if (cmd == "reset" && a.empty()) {
            // The device of the data files as it starts: awake, at the address they give it.
            reloadData();
            g.silentUntil = {};
            g.pendingRestart = false;
            g.addressOid = g.rulesAddressOid;
            g.address = 0;
            g.followOid.clear();
            takeAddress();
        } else if (cmd == "follow" && a == "off" && b.empty()) {
            g.followOid.clear();
        } else if (cmd == "follow" && !a.empty() && b.empty()) {
            g.followOid = parseOid(a);
        } else if (cmd == "hide" && a == "off") {
            g.hidden.clear();
        } else if (cmd == "hide" && !a.empty()) {
            g.hidden.push_back(parseOid(a));
        } else if (cmd == "answers" && (a == "on" || a == "off")) {
            g.logAnswers = a == "on";
        } else if (cmd == "set" && !b.empty()) {
            g.data[parseOid(a)] = parseValue(b, c);
        } else if (cmd == "next" && a == "off" && b.empty()) {
            g.nextAnswers.clear();
        } else if (cmd == "next" && !b.empty()) {
            g.nextAnswers[parseOid(a)] = b == "end" ? Oid() : parseOid(b);
        } else if (cmd == "counter" && !b.empty()) {
            g.counters.insert(g.counters.begin(), CounterRule{parseOid(a), std::stod(b)});
        } else {
            return "error: unknown command \"" + line + "\"";
        }
    } catch (const std::exception& e) {
        return std::string("error: ") + e.what();
    }
    return "ok";
}

int openControl(const std::string& path)
{
    int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    if (fd < 0 || path.size() >= sizeof addr.sun_path)
        throw std::runtime_error("control socket " + path + " cannot be made");
    std::strcpy(addr.sun_path, path.c_str());
    unlink(path.c_str());
    if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || listen(fd, 4) != 0)
        throw std::runtime_error("control socket " + path + ": " + std::strerror(errno));
    return fd;
}

void serveControl(int listener)
{
    int fd = accept(listener, nullptr, nullptr);
    if (fd < 0)
        return;
    timeval tv{2, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    std::string line;
    char ch;
    while (read(fd, &ch, 1) == 1 && ch != '\n')
        line += ch;
    const std::string answer = control(line) + "\n";
    (void)!write(fd, answer.data(), answer.size());
    close(fd);
}

bool isSilent()
{
    if (g.silent)
        return true;
    if (g.silentUntil != std::chrono::steady_clock::time_point{}) {
        if (std::chrono::steady_clock::now() < g.silentUntil)
            return true;
        g.silentUntil = {};
        comeBack();
    }
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    std::string listen = "udp:127.0.0.1:161", controlPath, logPath, debugTokens;
    std::vector<std::string> dataFiles, ruleFiles;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto next = [&]() -> std::string {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "simswitch: %s needs a value\n", arg.c_str());
                std::exit(2);
            }
            return argv[++i];
        };
        if (arg == "--data")
            dataFiles.push_back(next());
        else if (arg == "--rules")
            ruleFiles.push_back(next());
        else if (arg == "--listen")
            listen = next();
        else if (arg == "--read")
            g.readCommunity = next();
        else if (arg == "--write")
            g.writeCommunity = next();
        else if (arg == "--control")
            controlPath = next();
        else if (arg == "--log")
            logPath = next();
        else if (arg == "--debug")
            debugTokens = next();
        else if (arg == "--restart-seconds")
            g.restartSeconds = std::atoi(next().c_str());
        else {
            std::fprintf(stderr, "simswitch: unknown argument %s\n", arg.c_str());
            return 2;
        }
    }
    int listener = -1;
    try {
        if (dataFiles.empty())
            throw std::runtime_error("no --data file");
        for (const auto& f : dataFiles)
            loadData(f);
        g.dataFiles = dataFiles;
        for (const auto& f : ruleFiles)
            loadRules(f);
        takeAddress();
        if (!controlPath.empty())
            listener = openControl(controlPath);
        if (!logPath.empty() && !(g.log = std::fopen(logPath.c_str(), "a")))
            throw std::runtime_error(logPath + ": cannot be written");
    } catch (const std::exception& e) {
        std::fprintf(stderr, "simswitch: %s\n", e.what());
        return 1;
    }

    netsnmp_ds_set_boolean(NETSNMP_DS_LIBRARY_ID, NETSNMP_DS_LIB_DONT_READ_CONFIGS, 1);
    netsnmp_ds_set_boolean(NETSNMP_DS_LIBRARY_ID, NETSNMP_DS_LIB_DISABLE_PERSISTENT_LOAD, 1);
    netsnmp_ds_set_boolean(NETSNMP_DS_LIBRARY_ID, NETSNMP_DS_LIB_DISABLE_PERSISTENT_SAVE, 1);
    netsnmp_ds_set_boolean(NETSNMP_DS_LIBRARY_ID, NETSNMP_DS_LIB_DONT_PERSIST_STATE, 1);
    netsnmp_ds_set_string(NETSNMP_DS_APPLICATION_ID, NETSNMP_DS_AGENT_PORTS, listen.c_str());
    // No MIB files: the agent serves numeric OIDs only. Only warnings and errors are logged.
    setenv("MIBS", "", 1);
    netsnmp_register_loghandler(NETSNMP_LOGHANDLER_STDERR, debugTokens.empty() ? LOG_WARNING : LOG_DEBUG);
    if (!debugTokens.empty()) {
        debug_register_tokens(debugTokens.c_str());
        snmp_set_do_debugging(1);
    }
    init_agent("simswitch");
    init_snmp("simswitch");
    for (int check : {SNMPD_CALLBACK_ACM_CHECK_INITIAL, SNMPD_CALLBACK_ACM_CHECK, SNMPD_CALLBACK_ACM_CHECK_SUBTREE})
        snmp_register_callback(SNMP_CALLBACK_APPLICATION, check, checkCommunity, nullptr);
    static const oid root[] = {1, 3};
    netsnmp_handler_registration* reg =
        netsnmp_create_handler_registration("simswitch", handler, root, OID_LENGTH(root), HANDLER_CAN_RWRITE);
    if (!reg || netsnmp_register_handler(reg) != MIB_REGISTERED_OK) {
        std::fprintf(stderr, "simswitch: cannot register the data\n");
        return 1;
    }
    if (init_master_agent() != 0) {
        std::fprintf(stderr, "simswitch: cannot listen on %s\n", listen.c_str());
        return 1;
    }
    std::signal(SIGTERM, [](int) { g_stop = 1; });
    std::signal(SIGINT, [](int) { g_stop = 1; });
    std::fprintf(stderr, "simswitch: %zu objects on %s\n", g.data.size(), listen.c_str());

    while (!g_stop) {
        int numfds = 0;
        fd_set fds;
        FD_ZERO(&fds);
        timeval tv{0, 200000};
        int block = 0;
        snmp_select_info(&numfds, &fds, &tv, &block);
        fd_set agentFds = fds;
        const int agentMax = numfds;
        if (listener >= 0) {
            FD_SET(listener, &fds);
            numfds = std::max(numfds, listener + 1);
        }
        if (tv.tv_sec > 0 || tv.tv_usec > 200000)
            tv = {0, 200000};
        const int n = select(numfds, &fds, nullptr, nullptr, &tv);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        if (listener >= 0 && FD_ISSET(listener, &fds)) {
            serveControl(listener);
            FD_CLR(listener, &fds);
        }
        if (isSilent()) {
            // Requests that arrive while silent are read and dropped, never answered later.
            char buf[65536];
            for (int fd = 0; fd < agentMax; ++fd)
                if (FD_ISSET(fd, &agentFds) && FD_ISSET(fd, &fds))
                    while (recv(fd, buf, sizeof buf, MSG_DONTWAIT) > 0) {}
        } else if (n > 0) {
            snmp_read(&fds);
        }
        snmp_timeout();
        run_alarms();
        if (g.pendingRestart) {
            g.pendingRestart = false;
            g.silentUntil = std::chrono::steady_clock::now() + std::chrono::seconds(g.restartSeconds);
        }
    }
    snmp_shutdown("simswitch");
    shutdown_agent();
    if (g.log)
        std::fclose(g.log);
    if (listener >= 0 && !controlPath.empty())
        unlink(controlPath.c_str());
    return 0;
}
