#include "plat/snmppp/Snmp.h"

#include <plat/MessageWindow.h>
#include <plat/Paths.h>
#include <plat/ProgramLog.h>
#include <plat/Text.h>

#include <net-snmp/net-snmp-config.h>
#include <net-snmp/net-snmp-includes.h>
#include <fmt/format.h>
#include <net-snmp/library/keytools.h>
#include <net-snmp/library/large_fd_set.h>
#include <net-snmp/library/snmpusm.h>
#include <net-snmp/library/snmpv3.h>
#include <net-snmp/library/transform_oids.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <functional>
#include <set>
#include <sstream>
#include <utility>
#include <vector>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/select.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace snmppp {

namespace {

// ---- process-wide state (everything runs on one thread) ----

struct UsmUser {
    int authProtocol = SNMP_AUTHPROTOCOL_NONE;
    int privProtocol = SNMP_PRIVPROTOCOL_NONE;
    std::string authPassword;
    std::string privPassword;
};

enum class Stage { Probe, Request, Done };

struct Request {
    std::uint64_t token = 0;
    Snmp* owner = nullptr;
    int pduType = 0;
    Pdu pdu;
    std::unique_ptr<SnmpTarget> target;
    snmp_callback callback = nullptr;
    void* data = nullptr;
    bool sync = false;
    Stage stage = Stage::Probe;
    void* sess = nullptr;        // Net-SNMP single-session handle
    std::string peerKey;         // "a.b.c.d:port"
    std::string reuseKey;        // agent, version, community and timing of a community session
    bool sendAfterProbe = false; // the probe found the engine ID; send the request next
    int reason = 0;
    Pdu reply;
};

std::map<std::uint64_t, std::unique_ptr<Request>>& requests()
{
    static std::map<std::uint64_t, std::unique_ptr<Request>> r;
    return r;
}
std::deque<std::uint64_t>& completed()
{
    static std::deque<std::uint64_t> c;
    return c;
}
std::map<std::string, std::string>& engineIds()
{
    static std::map<std::string, std::string> e;
    return e;
}
std::map<std::string, UsmUser>& usmUsers()
{
    static std::map<std::string, UsmUser> u;
    return u;
}
std::uint64_t g_nextToken = 1;
std::function<void()> g_socketsChanged;

void socketsChanged()
{
    if (g_socketsChanged)
        g_socketsChanged();
}

// The community session of the last request that was answered, kept open for the next request
// to the same agent with the same community and timing: a walk then uses one socket instead of
// opening and closing one per request. An answer still on its way to it from an earlier request
// carries a request ID that Net-SNMP no longer waits for, and is dropped.
struct IdleSession {
    void* sess = nullptr;
    std::string key;
};
IdleSession g_idle;

void closeIdleSession()
{
    if (g_idle.sess)
        snmp_sess_close(g_idle.sess);
    g_idle = IdleSession();
}

int netsnmpCallback(int op, netsnmp_session* session, int reqid, netsnmp_pdu* pdu, void* magic);

} // namespace

// ---- Net-SNMP set-up ----

namespace {

int libraryMessage(int, int, void* message, void*)
{
    if (const auto* m = static_cast<const snmp_log_message*>(message); m && m->msg)
        plat::writeProgramLog(std::string("SNMP library: ") + m->msg);
    return SNMPERR_SUCCESS;
}

} // namespace

bool initNetSnmp(const char* application)
{
    static int state = 0; // 0 not tried, 1 ready, -1 failed
    if (state != 0)
        return state > 0;
    // Net-SNMP's own folder (it keeps an empty certificate index there) inside the state folder; in
    // a private folder of this run when that cannot take it (a read-only or full per-user folder).
    std::string dir;
    for (const std::string& state : {snmpStateDir(), snmpRunStateDir()}) {
        if (state.empty())
            continue;
        dir = state + "/netsnmp";
        if (::mkdir(dir.c_str(), 0700) == 0 || errno == EEXIST)
            break;
        dir.clear();
    }
    if (dir.empty()) {
        state = -1;
        return false;
    }
    // No configuration files, no persistent state, no MIB files: everything comes from the caller.
    netsnmp_ds_set_boolean(NETSNMP_DS_LIBRARY_ID, NETSNMP_DS_LIB_DONT_READ_CONFIGS, 1);
    netsnmp_ds_set_boolean(NETSNMP_DS_LIBRARY_ID, NETSNMP_DS_LIB_DONT_PERSIST_STATE, 1);
    netsnmp_ds_set_boolean(NETSNMP_DS_LIBRARY_ID, NETSNMP_DS_LIB_DISABLE_PERSISTENT_LOAD, 1);
    netsnmp_ds_set_boolean(NETSNMP_DS_LIBRARY_ID, NETSNMP_DS_LIB_DISABLE_PERSISTENT_SAVE, 1);
    netsnmp_ds_set_boolean(NETSNMP_DS_LIBRARY_ID, NETSNMP_DS_LIB_MIB_ERRORS, 0);
    netsnmp_ds_set_int(NETSNMP_DS_LIBRARY_ID, NETSNMP_DS_LIB_MIB_WARNINGS, 0);
    netsnmp_ds_set_string(NETSNMP_DS_LIBRARY_ID, NETSNMP_DS_LIB_PERSISTENT_DIR, dir.c_str());
    netsnmp_ds_set_string(NETSNMP_DS_LIBRARY_ID, NETSNMP_DS_LIB_CONFIGURATION_DIR, dir.c_str());
    std::string noMibs = dir + "/no-mibs"; // never created: the MIB search path finds nothing
    netsnmp_ds_set_string(NETSNMP_DS_LIBRARY_ID, NETSNMP_DS_LIB_MIBDIRS, noMibs.c_str());
    // An empty module list keeps Net-SNMP from looking for its default MIB modules; the variable is
    // put back afterwards so that programs started from here see the environment as it was.
    const char* oldMibs = std::getenv("MIBS");
    std::string savedMibs = oldMibs ? oldMibs : "";
    setenv("MIBS", "", 1);
    // The library's own messages (about a datagram it could not take, above all) go to the
    // program's log, which holds back a flood of them; never to standard error.
    snmp_disable_log();
    snmp_register_callback(SNMP_CALLBACK_LIBRARY, SNMP_CALLBACK_LOGGING, libraryMessage, nullptr);
    snmp_enable_calllog();
    init_snmp(application);
    snmp_disable_stderrlog();
    if (oldMibs)
        setenv("MIBS", savedMibs.c_str(), 1);
    else
        unsetenv("MIBS");
    state = 1;
    return true;
}

namespace {

// ---- building Net-SNMP sessions and PDUs ----

std::vector<oid> toNetSnmpOid(const Oid& o)
{
    return std::vector<oid>(o.ids().begin(), o.ids().end());
}

Oid fromNetSnmpOid(const oid* name, std::size_t len)
{
    std::vector<std::uint32_t> ids;
    ids.reserve(len);
    for (std::size_t i = 0; i < len; ++i)
        ids.push_back(std::uint32_t(name[i]));
    return Oid(std::move(ids));
}

int addBinding(netsnmp_pdu* p, const Vb& vb, bool withValue)
{
    const Oid& o = vb.get_oid();
    if (!o.valid() || o.len() == 0 || o.len() > MAX_OID_LEN)
        return SNMP_CLASS_INVALID_OID;
    auto name = toNetSnmpOid(o);
    if (!withValue) {
        snmp_add_null_var(p, name.data(), name.size());
        return 0;
    }
    netsnmp_variable_list* added = nullptr;
    switch (vb.get_syntax()) {
    case sNMP_SYNTAX_NULL: added = snmp_add_null_var(p, name.data(), name.size()); break;
    case sNMP_SYNTAX_INT32: {
        long v = std::int32_t(std::uint32_t(vb.number()));
        added = snmp_pdu_add_variable(p, name.data(), name.size(), ASN_INTEGER, &v, sizeof v);
        break;
    }
    case sNMP_SYNTAX_CNTR32:
    case sNMP_SYNTAX_GAUGE32:
    case sNMP_SYNTAX_TIMETICKS:
    case sNMP_SYNTAX_UINT32: {
        unsigned long v = std::uint32_t(vb.number());
        u_char type = vb.get_syntax() == sNMP_SYNTAX_CNTR32      ? ASN_COUNTER
                      : vb.get_syntax() == sNMP_SYNTAX_GAUGE32   ? ASN_GAUGE
                      : vb.get_syntax() == sNMP_SYNTAX_TIMETICKS ? ASN_TIMETICKS
                                                                 : ASN_UINTEGER;
        added = snmp_pdu_add_variable(p, name.data(), name.size(), type, &v, sizeof v);
        break;
    }
    case sNMP_SYNTAX_CNTR64: {
        counter64 c;
        c.high = vb.number() >> 32;
        c.low = vb.number() & 0xFFFFFFFFu;
        added = snmp_pdu_add_variable(p, name.data(), name.size(), ASN_COUNTER64, &c, sizeof c);
        break;
    }
    case sNMP_SYNTAX_OCTETS:
    case sNMP_SYNTAX_BITS:
    case sNMP_SYNTAX_OPAQUE: {
        u_char type = vb.get_syntax() == sNMP_SYNTAX_OPAQUE ? ASN_OPAQUE : ASN_OCTET_STR;
        const std::string& b = vb.octets();
        added = snmp_pdu_add_variable(p, name.data(), name.size(), type, b.data(), b.size());
        break;
    }
    case sNMP_SYNTAX_IPADDR:
        if (vb.octets().size() != 4)
            return SNMP_CLASS_INVALID_PDU;
        added = snmp_pdu_add_variable(p, name.data(), name.size(), ASN_IPADDRESS, vb.octets().data(), 4);
        break;
    case sNMP_SYNTAX_OID: {
        const Oid& v = vb.oidValue();
        if (!v.valid() || v.len() > MAX_OID_LEN)
            return SNMP_CLASS_INVALID_OID;
        auto value = toNetSnmpOid(v);
        added =
            snmp_pdu_add_variable(p, name.data(), name.size(), ASN_OBJECT_ID, value.data(), value.size() * sizeof(oid));
        break;
    }
    default: return SNMP_CLASS_INVALID_PDU;
    }
    return added ? 0 : SNMP_CLASS_RESOURCE_UNAVAIL;
}

Vb fromNetSnmpVar(const netsnmp_variable_list* v)
{
    Vb vb(fromNetSnmpOid(v->name, v->name_length));
    switch (v->type) {
    case ASN_INTEGER: vb.set_value(std::int32_t(*v->val.integer)); break;
    case ASN_COUNTER: vb.set_unsigned(std::uint32_t(*v->val.integer), sNMP_SYNTAX_CNTR32); break;
    case ASN_GAUGE: vb.set_unsigned(std::uint32_t(*v->val.integer), sNMP_SYNTAX_GAUGE32); break;
    case ASN_TIMETICKS: vb.set_unsigned(std::uint32_t(*v->val.integer), sNMP_SYNTAX_TIMETICKS); break;
    case ASN_UINTEGER: vb.set_unsigned(std::uint32_t(*v->val.integer), sNMP_SYNTAX_UINT32); break;
    case ASN_COUNTER64:
        vb.set_value(Counter64(std::uint32_t(v->val.counter64->high), std::uint32_t(v->val.counter64->low)));
        break;
    case ASN_OCTET_STR: vb.set_value(OctetStr(v->val.string, v->val_len)); break;
    case ASN_BIT_STR:
        vb.set_value(OctetStr(v->val.bitstring, v->val_len));
        vb.set_syntax(sNMP_SYNTAX_BITS);
        break;
    case ASN_OPAQUE: vb.set_opaque(OctetStr(v->val.string, v->val_len)); break;
    case ASN_IPADDRESS:
        if (v->val_len == 4) {
            vb.set_value(IpAddress(v->val.string));
        } else {
            vb.set_value(OctetStr(v->val.string, v->val_len));
            vb.set_syntax(sNMP_SYNTAX_IPADDR);
        }
        break;
    case ASN_OBJECT_ID: vb.set_value(fromNetSnmpOid(v->val.objid, v->val_len / sizeof(oid))); break;
    case SNMP_NOSUCHOBJECT:
    case SNMP_NOSUCHINSTANCE:
    case SNMP_ENDOFMIBVIEW:
        vb.set_null();
        vb.set_syntax(v->type);
        break;
    default: vb.set_null(); break;
    }
    return vb;
}

Pdu fromNetSnmpPdu(const netsnmp_pdu* p)
{
    Pdu out;
    out.set_type(p->command);
    out.set_request_id(p->reqid);
    out.set_error_status(int(p->errstat));
    out.set_error_index(int(p->errindex));
    out.set_security_level(p->securityLevel ? p->securityLevel : 1);
    if (p->contextName)
        out.set_context_name(OctetStr(std::string(p->contextName, p->contextNameLen)));
    if (p->contextEngineID)
        out.set_context_engine_id(OctetStr(p->contextEngineID, p->contextEngineIDLen));
    int count = 0;
    for (const netsnmp_variable_list* v = p->variables; v; v = v->next_variable)
        ++count;
    out.reserve_vbs(count);
    for (const netsnmp_variable_list* v = p->variables; v; v = v->next_variable)
        out += fromNetSnmpVar(v);
    return out;
}

std::string peerKeyOf(const UdpAddress& a)
{
    return a.ip().get_printable() + ":" + std::to_string(a.get_port());
}

// Prepares the common session fields; `peer` must outlive the call to snmp_sess_open.
void initSession(netsnmp_session& s, const SnmpTarget& t, std::string& peer)
{
    snmp_sess_init(&s);
    peer = "udp:" + peerKeyOf(t.get_address());
    s.peername = peer.data();
    s.retries = std::max(0, t.get_retry());
    s.timeout = long(t.get_timeout()) * 10000L;
    s.callback = netsnmpCallback;
}

const oid* authProtoOid(int proto, std::size_t& len)
{
    switch (proto) {
    case SNMP_AUTHPROTOCOL_HMACMD5: len = OID_LENGTH(usmHMACMD5AuthProtocol); return usmHMACMD5AuthProtocol;
    case SNMP_AUTHPROTOCOL_HMACSHA: len = OID_LENGTH(usmHMACSHA1AuthProtocol); return usmHMACSHA1AuthProtocol;
    default: len = 0; return nullptr;
    }
}

// Checks what a user target needs before anything is sent; 0 or the status of the failure.
int checkUserTarget(const UTarget& t, int level)
{
    if (t.get_security_model() != SNMP_SECURITY_MODEL_USM)
        return SNMPv3_MP_UNSUPPORTED_SECURITY_MODEL;
    if (level < SNMP_SECURITY_LEVEL_NOAUTH_NOPRIV || level > SNMP_SECURITY_LEVEL_AUTH_PRIV)
        return SNMPv3_USM_UNSUPPORTED_SECURITY_LEVEL;
    auto it = usmUsers().find(t.get_security_name().bytes());
    if (it == usmUsers().end())
        return SNMPv3_USM_UNKNOWN_SECURITY_NAME;
    const UsmUser& u = it->second;
    if (level >= SNMP_SECURITY_LEVEL_AUTH_NOPRIV) {
        if (u.authProtocol == SNMP_AUTHPROTOCOL_NONE)
            return SNMPv3_USM_UNSUPPORTED_SECURITY_LEVEL;
        if (u.authProtocol != SNMP_AUTHPROTOCOL_HMACMD5 && u.authProtocol != SNMP_AUTHPROTOCOL_HMACSHA)
            return SNMPv3_USM_UNSUPPORTED_AUTHPROTOCOL;
    }
    if (level == SNMP_SECURITY_LEVEL_AUTH_PRIV) {
        if (u.privProtocol == SNMP_PRIVPROTOCOL_NONE)
            return SNMPv3_USM_UNSUPPORTED_SECURITY_LEVEL;
        if (u.privProtocol != SNMP_PRIVPROTOCOL_DES)
            return SNMPv3_USM_UNSUPPORTED_PRIVPROTOCOL;
    }
    return 0;
}

// Connects the request's socket to the agent's address and port, so that only datagrams from
// there reach it: an answer from anywhere else is never taken for the agent's, and the request
// ends in its time-out. 0 or SNMP_CLASS_TL_FAILED.
int bindToPeer(Request& r)
{
    netsnmp_transport* t = snmp_sess_transport(r.sess);
    if (!t || t->sock < 0)
        return SNMP_CLASS_TL_FAILED;
    // Net-SNMP opens its sockets without close-on-exec: a program started meanwhile must not
    // inherit one.
    ::fcntl(t->sock, F_SETFD, FD_CLOEXEC);
    sockaddr_in peer{};
    peer.sin_family = AF_INET;
    std::memcpy(&peer.sin_addr, r.target->get_address().ip().bytes(), 4);
    peer.sin_port = htons(r.target->get_address().get_port());
    if (::connect(t->sock, reinterpret_cast<const sockaddr*>(&peer), sizeof peer) != 0)
        return SNMP_CLASS_TL_FAILED;
    return 0;
}

// Opens the session that carries the request itself. 0 or the status of the failure.
int openRequestSession(Request& r)
{
    netsnmp_session s;
    std::string peer;
    initSession(s, *r.target, peer);
    std::string community;
    std::string secName;
    std::string engineId;
    if (!r.target->isUserTarget()) {
        const auto& ct = static_cast<const CTarget&>(*r.target);
        s.version = ct.get_version() == version1 ? SNMP_VERSION_1 : SNMP_VERSION_2c;
        community = (r.pduType == SNMP_MSG_SET ? ct.get_writecommunity() : ct.get_readcommunity()).bytes();
        s.community = reinterpret_cast<u_char*>(community.data());
        s.community_len = community.size();
        // Made for every request of a walk: plain appends, no formatting.
        r.reuseKey.reserve(r.peerKey.size() + community.size() + 32);
        r.reuseKey.assign(r.peerKey)
            .append(1, '|')
            .append(std::to_string(s.version))
            .append(1, '|')
            .append(std::to_string(s.timeout))
            .append(1, '|')
            .append(std::to_string(s.retries))
            .append(1, '|')
            .append(community);
        if (g_idle.sess && g_idle.key == r.reuseKey) {
            r.sess = std::exchange(g_idle.sess, nullptr);
            g_idle.key.clear();
            return 0;
        }
    } else {
        const auto& ut = static_cast<const UTarget&>(*r.target);
        int level = r.pdu.get_security_level();
        if (int st = checkUserTarget(ut, level))
            return st;
        const UsmUser& u = usmUsers()[ut.get_security_name().bytes()];
        engineId = engineIds()[r.peerKey];
        secName = ut.get_security_name().bytes();
        s.version = SNMP_VERSION_3;
        s.securityModel = SNMP_SEC_MODEL_USM;
        s.securityName = secName.data();
        s.securityNameLen = secName.size();
        s.securityLevel = level;
        s.securityEngineID = reinterpret_cast<u_char*>(engineId.data());
        s.securityEngineIDLen = engineId.size();
        s.flags |= SNMP_FLAGS_DONT_PROBE;
        // Protocols the level does not use are named "none" so that Net-SNMP adds no defaults.
        s.securityAuthProto = usmNoAuthProtocol;
        s.securityAuthProtoLen = OID_LENGTH(usmNoAuthProtocol);
        s.securityPrivProto = usmNoPrivProtocol;
        s.securityPrivProtoLen = OID_LENGTH(usmNoPrivProtocol);
        if (level >= SNMP_SECURITY_LEVEL_AUTH_NOPRIV) {
            std::size_t protoLen = 0;
            const oid* proto = authProtoOid(u.authProtocol, protoLen);
            s.securityAuthProto = const_cast<oid*>(proto);
            s.securityAuthProtoLen = protoLen;
            s.securityAuthKeyLen = USM_AUTH_KU_LEN;
            if (generate_Ku(proto, u_int(protoLen), reinterpret_cast<const u_char*>(u.authPassword.data()),
                            u.authPassword.size(), s.securityAuthKey, &s.securityAuthKeyLen) != SNMPERR_SUCCESS)
                return SNMPv3_USM_AUTHENTICATION_ERROR;
            if (level == SNMP_SECURITY_LEVEL_AUTH_PRIV) {
                s.securityPrivProto = usmDESPrivProtocol;
                s.securityPrivProtoLen = OID_LENGTH(usmDESPrivProtocol);
                s.securityPrivKeyLen = USM_PRIV_KU_LEN;
                if (generate_Ku(proto, u_int(protoLen), reinterpret_cast<const u_char*>(u.privPassword.data()),
                                u.privPassword.size(), s.securityPrivKey, &s.securityPrivKeyLen) != SNMPERR_SUCCESS)
                    return SNMPv3_USM_ENCRYPTION_ERROR;
            }
        }
        // Net-SNMP keeps one USM entry per engine and user for the whole process: drop the old one
        // so that the keys made from the current passwords are the ones used.
        if (usmUser* old = usm_get_user(s.securityEngineID, s.securityEngineIDLen, s.securityName)) {
            usm_remove_user(old);
            usm_free_user(old);
        }
        if (create_user_from_session(&s) != SNMPERR_SUCCESS)
            return SNMPv3_USM_ERROR;
        // The session keeps copies of its keys; they are no longer needed here.
    }
    r.sess = snmp_sess_open(&s);
    std::memset(s.securityAuthKey, 0, sizeof s.securityAuthKey);
    std::memset(s.securityPrivKey, 0, sizeof s.securityPrivKey);
    if (!r.sess) {
        int st = statusFromNetSnmpError(s.s_snmp_errno ? s.s_snmp_errno : snmp_errno);
        return st ? st : SNMP_CLASS_TL_FAILED;
    }
    return bindToPeer(r);
}

// Opens a session for engine-ID discovery: SNMPv3 without user or security.
int openProbeSession(Request& r)
{
    netsnmp_session s;
    std::string peer;
    initSession(s, *r.target, peer);
    char empty[] = "";
    s.version = SNMP_VERSION_3;
    s.securityModel = SNMP_SEC_MODEL_USM;
    s.securityLevel = SNMP_SEC_LEVEL_NOAUTH;
    s.securityName = empty;
    s.securityNameLen = 0;
    s.flags |= SNMP_FLAGS_DONT_PROBE;
    r.sess = snmp_sess_open(&s);
    if (!r.sess) {
        int st = statusFromNetSnmpError(s.s_snmp_errno ? s.s_snmp_errno : snmp_errno);
        return st ? st : SNMP_CLASS_TL_FAILED;
    }
    return bindToPeer(r);
}

void closeSession(Request& r)
{
    if (r.sess) {
        snmp_sess_close(r.sess);
        r.sess = nullptr;
        if (!r.sync)
            socketsChanged();
    }
}

// Ends a request's session once the request is over: the session of an answered community
// request waits for the next request to the same agent (IdleSession); any other is closed.
void releaseSession(Request& r)
{
    if (!r.sess || r.reuseKey.empty() || r.stage != Stage::Done || r.reason != SNMP_CLASS_ASYNC_RESPONSE) {
        closeSession(r);
        return;
    }
    closeIdleSession();
    g_idle.sess = std::exchange(r.sess, nullptr);
    g_idle.key = r.reuseKey;
    if (!r.sync)
        socketsChanged();
}

// Net-SNMP discovers an unknown engine ID inside its send, waiting for the answer there; the
// discovery is done here instead, without blocking.
void keepFromProbing(Request& r)
{
    if (netsnmp_session* s = snmp_sess_session(r.sess))
        s->flags |= SNMP_FLAGS_DONT_PROBE;
}

// Hands a built PDU to Net-SNMP for request `r`, which then waits in `stage`; a send that fails
// frees the PDU and gives the status of Net-SNMP's error.
int sendAs(Request& r, netsnmp_pdu* p, Stage stage)
{
    void* magic = reinterpret_cast<void*>(static_cast<std::uintptr_t>(r.token));
    keepFromProbing(r);
    if (snmp_sess_async_send(r.sess, p, netsnmpCallback, magic) == 0) {
        netsnmp_session* s = snmp_sess_session(r.sess);
        int err = s ? s->s_snmp_errno : snmp_errno;
        snmp_free_pdu(p);
        int st = statusFromNetSnmpError(err);
        return st ? st : SNMP_CLASS_TL_FAILED;
    }
    r.stage = stage;
    // Told once the request is out, so that a watcher sees its socket and its time-out.
    if (!r.sync)
        socketsChanged();
    return 0;
}

// Builds and sends the request PDU on the open request session. 0 or the status of the failure.
int sendRequestPdu(Request& r)
{
    netsnmp_pdu* p = snmp_pdu_create(r.pduType);
    if (!p)
        return SNMP_CLASS_RESOURCE_UNAVAIL;
    bool withValue = r.pduType == SNMP_MSG_SET;
    for (const Vb& vb : r.pdu.vbs()) {
        if (int st = addBinding(p, vb, withValue)) {
            snmp_free_pdu(p);
            return st;
        }
    }
    if (r.target->isUserTarget()) {
        p->securityLevel = r.pdu.get_security_level();
        const std::string& ctx = r.pdu.get_context_name().bytes();
        if (!ctx.empty()) {
            p->contextName = static_cast<char*>(netsnmp_memdup(ctx.data(), ctx.size()));
            p->contextNameLen = ctx.size();
        }
        const std::string& ctxId = r.pdu.get_context_engine_id().bytes();
        if (!ctxId.empty()) {
            p->contextEngineID = static_cast<u_char*>(netsnmp_memdup(ctxId.data(), ctxId.size()));
            p->contextEngineIDLen = ctxId.size();
        }
    }
    if (r.pduType == SNMP_MSG_GETBULK) {
        // non-repeaters and max-repetitions ride in the error fields
        p->errstat = r.pdu.get_error_status();
        p->errindex = r.pdu.get_error_index();
    }
    return sendAs(r, p, Stage::Request);
}

// The discovery request goes out as the empty user without engine ID, which USM must know.
bool ensureDiscoveryUser()
{
    char empty[] = "";
    if (usm_get_user(nullptr, 0, empty))
        return true;
    usmUser* user = usm_create_user(); // no authentication, no privacy
    if (!user)
        return false;
    user->name = strdup("");
    user->secName = strdup("");
    usm_add_user(user);
    return true;
}

int sendProbePdu(Request& r)
{
    if (!ensureDiscoveryUser())
        return SNMP_CLASS_RESOURCE_UNAVAIL;
    netsnmp_pdu* p = snmp_pdu_create(SNMP_MSG_GET);
    if (!p)
        return SNMP_CLASS_RESOURCE_UNAVAIL;
    p->version = SNMP_VERSION_3;
    p->securityName = strdup("");
    p->securityNameLen = 0;
    p->securityLevel = SNMP_SEC_LEVEL_NOAUTH;
    p->securityModel = SNMP_SEC_MODEL_USM;
    return sendAs(r, p, Stage::Probe);
}

// Starts a request: a probe first when the SNMPv3 engine of the address is not known yet.
int start(Request& r)
{
    if (r.target->isUserTarget() && engineIds().find(r.peerKey) == engineIds().end()) {
        if (int st = openProbeSession(r))
            return st;
        if (int st = sendProbePdu(r)) {
            closeSession(r);
            return st;
        }
        return 0;
    }
    if (int st = openRequestSession(r)) {
        closeSession(r);
        return st;
    }
    if (int st = sendRequestPdu(r)) {
        closeSession(r);
        return st;
    }
    return 0;
}

void finish(Request& r, int reason, Pdu reply)
{
    if (r.stage == Stage::Done)
        return;
    r.stage = Stage::Done;
    r.reason = reason;
    r.reply = std::move(reply);
    if (!r.sync)
        completed().push_back(r.token);
}

Pdu emptyReply(const Request& r)
{
    Pdu p;
    p.set_type(r.pduType);
    return p;
}

int netsnmpCallback(int op, netsnmp_session* session, int reqid, netsnmp_pdu* pdu, void* magic)
{
    auto token = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(magic));
    auto it = requests().find(token);
    // A late or repeated delivery (Net-SNMP can hand one Report over twice) finds nothing to do.
    if (it == requests().end() || it->second->stage == Stage::Done || it->second->sendAfterProbe)
        return 1;
    Request& r = *it->second;
    int err = session ? session->s_snmp_errno : 0;
    // A Report arrives as a received message or, when Net-SNMP finds fault with its security
    // parameters (as with the answer to a discovery probe), as a security error with the PDU.
    bool withPdu = pdu && (op == NETSNMP_CALLBACK_OP_RECEIVED_MESSAGE || op == NETSNMP_CALLBACK_OP_SEC_ERROR);
    if (withPdu && r.stage == Stage::Probe) {
        std::string id;
        if (pdu->securityEngineIDLen)
            id.assign(reinterpret_cast<const char*>(pdu->securityEngineID), pdu->securityEngineIDLen);
        else if (session && session->securityEngineIDLen)
            id.assign(reinterpret_cast<const char*>(session->securityEngineID), session->securityEngineIDLen);
        if (id.empty()) {
            finish(r, SNMPv3_USM_UNKNOWN_ENGINEID, emptyReply(r));
            return 1;
        }
        engineIds()[r.peerKey] = id;
        r.sendAfterProbe = true;
        return 1;
    }
    if (withPdu && pdu->command == SNMP_MSG_REPORT) {
        Pdu reply = fromNetSnmpPdu(pdu);
        int status =
            pdu->variables
                ? statusFromReportOid(fromNetSnmpOid(pdu->variables->name, pdu->variables->name_length).get_printable())
                : statusFromNetSnmpError(snmpv3_get_report_type(pdu));
        if (status == SNMP_CLASS_ERROR || status == 0)
            status = SNMPv3_USM_ERROR;
        if (status == SNMPv3_USM_UNKNOWN_ENGINEID)
            engineIds().erase(r.peerKey); // the next request discovers the engine anew
        reply.set_error_status(status);
        finish(r, status, std::move(reply));
        return 1;
    }
    switch (op) {
    case NETSNMP_CALLBACK_OP_RECEIVED_MESSAGE:
        if (pdu)
            finish(r, SNMP_CLASS_ASYNC_RESPONSE, fromNetSnmpPdu(pdu));
        else
            finish(r, SNMP_CLASS_ERROR, emptyReply(r));
        return 1;
    case NETSNMP_CALLBACK_OP_TIMED_OUT:
        // An agent started again with another engine ID answers in a way Net-SNMP cannot read, so
        // the request times out: the next one discovers the engine anew.
        if (r.stage == Stage::Request && r.target->isUserTarget())
            engineIds().erase(r.peerKey);
        finish(r, SNMP_CLASS_TIMEOUT, emptyReply(r));
        return 1;
    case NETSNMP_CALLBACK_OP_SEND_FAILED: {
        int st = statusFromNetSnmpError(err);
        finish(r, st ? st : SNMP_CLASS_TL_FAILED, emptyReply(r));
        return 1;
    }
    case NETSNMP_CALLBACK_OP_SEC_ERROR: {
        int st = statusFromNetSnmpError(err);
        finish(r, st && st != SNMP_CLASS_ERROR ? st : SNMPv3_USM_ERROR, emptyReply(r));
        return 1;
    }
    default: return 1;
    }
}

// After a probe found the engine ID: replace the probe session by the request's own and send.
void continueAfterProbe(Request& r)
{
    r.sendAfterProbe = false;
    closeSession(r);
    int st = openRequestSession(r);
    if (st == 0)
        st = sendRequestPdu(r);
    if (st) {
        closeSession(r);
        finish(r, st, emptyReply(r));
    }
}

// Adds a session's sockets to `fds` and, where Net-SNMP has a retry or time-out due for it, keeps
// the earliest such moment in `earliest`.
void addSessionWait(Request* r, netsnmp_large_fd_set& fds, int& nfds, timeval& earliest, bool& haveTimeout)
{
    int block = 1;
    timeval t{0, 0};
    snmp_sess_select_info2(r->sess, &nfds, &fds, &t, &block);
    if (!block && (!haveTimeout || timercmp(&t, &earliest, <))) {
        earliest = t;
        haveTimeout = true;
    }
}

// Lets Net-SNMP read what arrived and handle due time-outs for the given requests. With `wait`,
// blocks until something arrives or the next retry or time-out is due, `maxWait` at most.
// A known `readySocket` (>= 0, without `wait`) is read without a select.
void pump(const std::vector<Request*>& list, bool wait, int readySocket = -1, timeval maxWait = {0, 100000})
{
    // Net-SNMP's large descriptor sets: every request has a socket of its own, and their numbers
    // may lie beyond what a plain fd_set holds.
    netsnmp_large_fd_set fds;
    netsnmp_large_fd_set_init(&fds, std::max(FD_SETSIZE, readySocket + 1));
    int n = 0;
    if (readySocket >= 0 && !wait) {
        netsnmp_large_fd_setfd(readySocket, &fds);
        n = 1;
    } else {
        int nfds = 0;
        timeval tv{0, 0};
        timeval earliest{0, 0};
        bool haveTimeout = false;
        for (Request* r : list) {
            if (!r->sess || r->stage == Stage::Done)
                continue;
            addSessionWait(r, fds, nfds, earliest, haveTimeout);
        }
        if (wait)
            tv = haveTimeout && timercmp(&earliest, &maxWait, <) ? earliest : maxWait;
        n = nfds > 0 ? netsnmp_large_fd_set_select(nfds, &fds, nullptr, nullptr, &tv) : 0;
    }
    for (Request* r : list)
        if (r->sess && r->stage != Stage::Done && n > 0)
            snmp_sess_read2(r->sess, &fds);
    for (Request* r : list)
        if (r->sess && r->stage != Stage::Done && !r->sendAfterProbe)
            snmp_sess_timeout(r->sess);
    for (Request* r : list)
        if (r->sendAfterProbe && r->stage != Stage::Done)
            continueAfterProbe(*r);
    netsnmp_large_fd_set_cleanup(&fds);
}

std::set<Snmp*>& liveSessions()
{
    static std::set<Snmp*> s;
    return s;
}

} // namespace

// ---- Snmp ----

Snmp::Snmp(int& status, std::uint16_t port) : port_(port)
{
    status = SNMP_CLASS_SUCCESS;
    if (port != 0) {
        // Every request has a socket of its own on a port the system chooses.
        status = SNMP_CLASS_TL_UNSUPPORTED;
        return;
    }
    if (!initNetSnmp()) {
        status = SNMP_CLASS_RESOURCE_UNAVAIL;
        return;
    }
    liveSessions().insert(this);
}

Snmp::~Snmp()
{
    liveSessions().erase(this);
    if (liveSessions().empty())
        closeIdleSession();
    std::vector<std::uint64_t> mine;
    for (auto& [token, r] : requests())
        if (r->owner == this)
            mine.push_back(token);
    for (auto token : mine) {
        auto node = requests().extract(token);
        Request& r = *node.mapped();
        closeSession(r);
        if (r.stage != Stage::Done || std::find(completed().begin(), completed().end(), token) != completed().end()) {
            Pdu empty = emptyReply(r);
            if (r.callback && !r.sync)
                r.callback(SNMP_CLASS_SESSION_DESTROYED, this, empty, *r.target, r.data);
        }
    }
    std::erase_if(completed(), [&](std::uint64_t t) { return std::find(mine.begin(), mine.end(), t) != mine.end(); });
}

int Snmp::pendingCount() const
{
    int n = 0;
    for (auto& [token, r] : requests())
        if (r->owner == this)
            ++n;
    return n;
}

int Snmp::get(Pdu& pdu, const SnmpTarget& target, snmp_callback callback, void* data)
{
    return sendAsync(SNMP_MSG_GET, pdu, target, callback, data);
}

int Snmp::get_next(Pdu& pdu, const SnmpTarget& target, snmp_callback callback, void* data)
{
    return sendAsync(SNMP_MSG_GETNEXT, pdu, target, callback, data);
}

int Snmp::set(Pdu& pdu, const SnmpTarget& target, snmp_callback callback, void* data)
{
    return sendAsync(SNMP_MSG_SET, pdu, target, callback, data);
}

namespace {

std::unique_ptr<SnmpTarget> copyTarget(const SnmpTarget& t)
{
    if (t.isUserTarget())
        return std::make_unique<UTarget>(static_cast<const UTarget&>(t));
    return std::make_unique<CTarget>(static_cast<const CTarget&>(t));
}

// Checks a target and PDU before a request is made of them. 0 or the status of the failure.
int checkRequest(const Pdu& pdu, const SnmpTarget& t)
{
    if (!t.valid())
        return SNMP_CLASS_INVALID_ADDRESS;
    if (t.isUserTarget() ? t.get_version() != version3 : t.get_version() != version1 && t.get_version() != version2c)
        return SNMP_CLASS_INVALID_TARGET;
    if (pdu.get_vb_count() == 0)
        return SNMP_CLASS_INVALID_PDU;
    for (const Vb& vb : pdu.vbs())
        if (!vb.get_oid().valid() || vb.get_oid().len() == 0)
            return SNMP_CLASS_INVALID_OID;
    return 0;
}

} // namespace

int Snmp::sendAsync(int pduType, Pdu& pdu, const SnmpTarget& target, snmp_callback callback, void* data)
{
    if (!callback)
        return SNMP_CLASS_INVALID_CALLBACK;
    if (int st = checkRequest(pdu, target))
        return st;
    auto r = std::make_unique<Request>();
    r->token = g_nextToken++;
    r->owner = this;
    r->pduType = pduType;
    r->pdu = pdu;
    r->target = copyTarget(target);
    r->callback = callback;
    r->data = data;
    r->peerKey = peerKeyOf(target.get_address());
    if (target.isUserTarget())
        if (int st = checkUserTarget(static_cast<const UTarget&>(target), pdu.get_security_level()))
            return st;
    Request& ref = *r;
    requests().emplace(r->token, std::move(r));
    if (int st = start(ref)) {
        requests().erase(ref.token);
        return st;
    }
    pdu.set_request_id(long(ref.token));
    return 0;
}

int Snmp::get_bulk(Pdu& pdu, const SnmpTarget& target, int nonRepeaters, int maxRepetitions)
{
    if (int st = checkRequest(pdu, target))
        return st;
    if (target.isUserTarget())
        if (int st = checkUserTarget(static_cast<const UTarget&>(target), pdu.get_security_level()))
            return st;
    auto r = std::make_unique<Request>();
    r->token = g_nextToken++;
    r->owner = this;
    r->sync = true;
    r->pdu = pdu;
    if (target.get_version() == version1) {
        r->pduType = SNMP_MSG_GETNEXT;
    } else {
        r->pduType = SNMP_MSG_GETBULK;
        r->pdu.set_error_status(std::max(0, nonRepeaters));
        r->pdu.set_error_index(std::max(0, maxRepetitions));
    }
    r->target = copyTarget(target);
    r->peerKey = peerKeyOf(target.get_address());
    Request& ref = *r;
    requests().emplace(r->token, std::move(r));
    int st = start(ref);
    // A program asked to end (a signal, the end of the desktop session) does not wait out the
    // agent's retries: the wait looks for it a few times a second, whichever thread took the signal.
    while (st == 0 && ref.stage != Stage::Done) {
        if (plat::sessionEnding()) {
            st = SNMP_CLASS_SHUTDOWN;
            break;
        }
        pump({&ref}, true, -1, timeval{0, 200000});
    }
    releaseSession(ref);
    auto node = requests().extract(ref.token);
    if (st)
        return st;
    Request& done = *node.mapped();
    if (done.reason == SNMP_CLASS_ASYNC_RESPONSE) {
        pdu = std::move(done.reply);
        return pdu.get_error_status();
    }
    if (done.reply.get_type() == sNMP_PDU_REPORT) {
        pdu = std::move(done.reply);
        return SNMP_CLASS_SUCCESS;
    }
    return done.reason;
}

int SNMPProcessPendingEvents(int readySocket)
{
    std::vector<Request*> list;
    for (auto& [token, r] : requests())
        if (!r->sync && r->stage != Stage::Done)
            list.push_back(r.get());
    if (!list.empty())
        pump(list, false, readySocket);
    // Run the callbacks of what completed, each once, after Net-SNMP has returned.
    int ran = 0;
    while (!completed().empty()) {
        std::uint64_t token = completed().front();
        completed().pop_front();
        auto node = requests().extract(token);
        if (node.empty())
            continue;
        Request& r = *node.mapped();
        releaseSession(r);
        r.callback(r.reason, r.owner, r.reply, *r.target, r.data);
        ++ran;
    }
    return ran;
}

int SNMPNextEventMs()
{
    if (!completed().empty())
        return 0;
    bool waiting = false;
    bool haveTimeout = false;
    timeval earliest{0, 0};
    netsnmp_large_fd_set fds;
    netsnmp_large_fd_set_init(&fds, FD_SETSIZE);
    for (auto& [token, r] : requests()) {
        if (r->sync || r->stage == Stage::Done)
            continue;
        waiting = true;
        if (r->sendAfterProbe) {
            haveTimeout = true;
            earliest = timeval{0, 0};
            break;
        }
        if (!r->sess)
            continue;
        int nfds = 0;
        addSessionWait(r.get(), fds, nfds, earliest, haveTimeout);
    }
    netsnmp_large_fd_set_cleanup(&fds);
    if (!waiting)
        return -1;
    if (!haveTimeout)
        return 100; // Net-SNMP named no time-out: look again soon
    const long long ms = static_cast<long long>(earliest.tv_sec) * 1000 + (earliest.tv_usec + 999) / 1000;
    // Net-SNMP ends a request only once its moment has passed: never sooner than 1 ms.
    return static_cast<int>(std::clamp<long long>(ms, 1, 24LL * 3600 * 1000));
}

bool SNMPHasPendingRequests()
{
    return std::any_of(requests().begin(), requests().end(), [](const auto& entry) { return !entry.second->sync; });
}

std::vector<int> SNMPPendingSockets()
{
    std::vector<int> fds;
    for (auto& [token, r] : requests()) {
        if (r->sync || !r->sess || r->stage == Stage::Done)
            continue;
        if (netsnmp_transport* t = snmp_sess_transport(r->sess); t && t->sock >= 0)
            fds.push_back(t->sock);
    }
    return fds;
}

void SNMPSetSocketsChangedHook(std::function<void()> hook)
{
    g_socketsChanged = std::move(hook);
}

int mpInit(Snmp* session, const OctetStr& engineId, unsigned boots)
{
    if (!session || engineId.len() == 0 || engineId.len() > 32)
        return SNMP_CLASS_INVALID;
    session->engineId_ = engineId;
    session->engineBoots_ = boots;
    return SNMP_CLASS_SUCCESS;
}

int usmAddUserName(const OctetStr& name, int authProtocol, int privProtocol, const OctetStr& authPassword,
                   const OctetStr& privPassword)
{
    UsmUser& u = usmUsers()[name.bytes()];
    u.authProtocol = authProtocol;
    u.privProtocol = privProtocol;
    u.authPassword = authPassword.bytes();
    u.privPassword = privPassword.bytes();
    if (!usmAuthProtocolSupported(authProtocol))
        return SNMPv3_USM_UNSUPPORTED_AUTHPROTOCOL;
    if (!usmPrivProtocolSupported(privProtocol))
        return SNMPv3_USM_UNSUPPORTED_PRIVPROTOCOL;
    return SNMPv3_USM_OK;
}

bool usmAuthProtocolSupported(int authProtocol)
{
    return authProtocol == SNMP_AUTHPROTOCOL_NONE || authProtocol == SNMP_AUTHPROTOCOL_HMACMD5 ||
           authProtocol == SNMP_AUTHPROTOCOL_HMACSHA;
}

bool usmPrivProtocolSupported(int privProtocol)
{
    return privProtocol == SNMP_PRIVPROTOCOL_NONE || privProtocol == SNMP_PRIVPROTOCOL_DES;
}

int usmDeleteUser(const OctetStr& name)
{
    return usmUsers().erase(name.bytes()) ? SNMPv3_USM_OK : SNMPv3_USM_UNKNOWN_SECURITY_NAME;
}

// ---- engine-boots file ----

namespace {

std::string toHex(const std::string& bytes)
{
    return OctetStr(bytes).get_printable_hex();
}

bool sameHex(std::string_view a, std::string_view b)
{
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return std::toupper(x) == std::toupper(y); });
}

} // namespace

int getBootCounter(const std::string& fileName, const OctetStr& engineId, unsigned& boots)
{
    boots = 0;
    if (engineId.len() > 32)
        return SNMPv3_TOO_LONG_ERROR;
    std::string text;
    if (!plat::readFile(fileName, text))
        return SNMPv3_FILEOPEN_ERROR;
    std::istringstream in(text);
    std::string want = toHex(engineId.bytes());
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty() || line[0] == '#')
            continue;
        auto blank = line.find(' ');
        std::string_view id = std::string_view(line).substr(0, blank);
        if (!sameHex(id, want))
            continue;
        if (blank == std::string::npos)
            return SNMPv3_FILEREAD_ERROR;
        const std::string_view count = plat::trimmedLeft(std::string_view(line).substr(blank + 1), " ");
        unsigned long long v = 0;
        bool digits = !count.empty();
        for (char c : count) {
            if (c < '0' || c > '9' || v > 0x7FFFFFFF) {
                digits = false;
                break;
            }
            v = v * 10 + unsigned(c - '0');
        }
        if (!digits || v > 0x7FFFFFFF)
            return SNMPv3_FILEREAD_ERROR;
        boots = unsigned(v);
        return SNMPv3_OK;
    }
    return SNMPv3_NO_ENTRY_ERROR;
}

int saveBootCounter(const std::string& fileName, const OctetStr& engineId, unsigned boots)
{
    if (engineId.len() > 32)
        return SNMPv3_TOO_LONG_ERROR;
    std::string want = toHex(engineId.bytes());
    std::ostringstream out;
    bool written = false;
    {
        // A file there that may not be read (a link, a pipe, too large) is left as it is.
        std::string text;
        struct stat st {};
        if (!plat::readFile(fileName, text) && ::lstat(fileName.c_str(), &st) == 0)
            return SNMPv3_FILEREAD_ERROR;
        std::istringstream in(text);
        std::string line;
        while (in && std::getline(in, line)) {
            // Judge the line as the reader does, but keep every other line exactly as it stands.
            std::string_view text(line);
            if (!text.empty() && text.back() == '\r')
                text.remove_suffix(1);
            std::string_view id = text.substr(0, text.find(' '));
            if (!text.empty() && text[0] != '#' && sameHex(id, want)) {
                if (!written)
                    out << want << ' ' << boots << '\n';
                written = true;
                continue;
            }
            out << line << '\n';
        }
    }
    if (!written) {
        if (out.tellp() == 0)
            out << "# SNMPv3 engine boots: <engine ID in hexadecimal> <count>\n";
        out << want << ' ' << boots << '\n';
    }
    plat::PendingFile file(fileName, plat::kPrivateFile);
    if (!file.write(out.str()) || !file.sync())
        return SNMPv3_FILEWRITE_ERROR;
    if (!file.commit())
        return SNMPv3_FILERENAME_ERROR;
    return SNMPv3_OK;
}

std::string snmpRunStateDir()
{
    // The state of this run in a private folder of its own, removed when the program ends.
    try {
        static const plat::PrivateTempDir runState("orvsnmp");
        return runState.path();
    } catch (const std::exception&) {
        return {};
    }
}

std::string snmpStateDir()
{
    try {
        return plat::userDir();
    } catch (const std::exception&) {
        // The per-user folder may not be used (the settings store has said why).
        return snmpRunStateDir();
    }
}

} // namespace snmppp
