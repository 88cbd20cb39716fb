#pragma once
// SNMP v1, v2c and v3 (USM with HMAC-MD5 or HMAC-SHA, CBC-DES privacy) requests on Net-SNMP.
//
// An `Snmp` session sends asynchronous get, get-next and set requests whose callbacks run inside
// SNMPProcessPendingEvents(), and synchronous get-bulk requests that return when the answer, a
// Report or the time-out is there. Every request completes exactly once.
//
// Callback reasons: SNMP_CLASS_ASYNC_RESPONSE with the agent's response PDU (its error status is
// the agent's error-status); SNMP_CLASS_TIMEOUT after the retries are used up; for a Report PDU
// the status it stands for (SNMPv3_USM_*, SNMPv3_MP_*), which the handed-over PDU, of type
// sNMP_PDU_REPORT, carries as its error status too; for a failure found while sending or reading
// the mapped Net-SNMP error; SNMP_CLASS_SESSION_DESTROYED when the session goes away first.
//
// SNMPv3: the agent's engine ID is discovered by a probe sent asynchronously before the first
// request to an address (a silent agent ends the request as a time-out through its callback), and
// kept for the address until a request to it times out or the agent reports it unknown (as after
// the agent started again with another engine ID); the next request then discovers it anew. The
// user's keys are made from the USM table (usmAddUserName) at every send, so a changed password
// counts from the next request.
//
// Net-SNMP is set up once per process to read no configuration or MIB files and to save no state;
// its persistent folder is the folder "netsnmp" in the per-user state folder.
#include "SnmpStatus.h"
#include "SnmpValues.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace snmppp {

class SnmpTarget {
public:
    virtual ~SnmpTarget() = default;
    SnmpTarget() = default;
    explicit SnmpTarget(const UdpAddress& address) : address_(address) {}

    bool valid() const { return address_.valid(); }
    void set_address(const UdpAddress& address) { address_ = address; }
    const UdpAddress& get_address() const { return address_; }
    void get_address(GenAddress& address) const { address = GenAddress(address_); }
    void set_version(int version) { version_ = version; }
    int get_version() const { return version_; }
    void set_retry(int retries) { retries_ = retries; }
    int get_retry() const { return retries_; }
    // In hundredths of a second.
    void set_timeout(unsigned long timeout) { timeout_ = timeout; }
    unsigned long get_timeout() const { return timeout_; }
    virtual bool isUserTarget() const = 0;

private:
    UdpAddress address_;
    int version_ = version1;
    int retries_ = 1;
    unsigned long timeout_ = 100;
};

// A community target (SNMPv1 and v2c).
class CTarget : public SnmpTarget {
public:
    CTarget() = default;
    explicit CTarget(const UdpAddress& address) : SnmpTarget(address) {}
    void set_readcommunity(const OctetStr& c) { read_ = c; }
    void set_writecommunity(const OctetStr& c) { write_ = c; }
    const OctetStr& get_readcommunity() const { return read_; }
    const OctetStr& get_writecommunity() const { return write_; }
    bool isUserTarget() const override { return false; }

private:
    OctetStr read_ = "public";
    OctetStr write_ = "public";
};

// A user target (SNMPv3 with the user-based security model).
class UTarget : public SnmpTarget {
public:
    UTarget() { set_version(version3); }
    explicit UTarget(const UdpAddress& address) : SnmpTarget(address) { set_version(version3); }
    void set_security_model(int model) { model_ = model; }
    int get_security_model() const { return model_; }
    void set_security_name(const OctetStr& name) { name_ = name; }
    const OctetStr& get_security_name() const { return name_; }
    bool isUserTarget() const override { return true; }

private:
    int model_ = SNMP_SECURITY_MODEL_USM;
    OctetStr name_;
};

class Snmp;
using snmp_callback = void (*)(int reason, Snmp* session, Pdu& pdu, SnmpTarget& target, void* data);

class Snmp {
public:
    // status: 0, or the reason the session cannot work: SNMP_CLASS_RESOURCE_UNAVAIL when Net-SNMP
    // cannot be set up, SNMP_CLASS_TL_UNSUPPORTED for a port other than 0 (each request has a
    // socket of its own on a port the system chooses).
    Snmp(int& status, std::uint16_t port = 0);
    // Outstanding requests end with SNMP_CLASS_SESSION_DESTROYED through their callbacks.
    ~Snmp();
    Snmp(const Snmp&) = delete;
    Snmp& operator=(const Snmp&) = delete;

    // Asynchronous requests: 0 when sent (the callback follows exactly once), else the status of
    // the failure and no callback.
    int get(Pdu& pdu, const SnmpTarget& target, snmp_callback callback, void* data);
    int get_next(Pdu& pdu, const SnmpTarget& target, snmp_callback callback, void* data);
    int set(Pdu& pdu, const SnmpTarget& target, snmp_callback callback, void* data);

    // Synchronous get-bulk (a GetNext for an SNMPv1 target). Returns 0 with the answer in `pdu`
    // (a Report PDU is handed back as it came, of type sNMP_PDU_REPORT), the agent's error-status
    // when it is not 0 (the answer is in `pdu` too), or the status of a failure or time-out;
    // SNMP_CLASS_SHUTDOWN at once when the program is asked to end (plat::sessionEnding).
    int get_bulk(Pdu& pdu, const SnmpTarget& target, int nonRepeaters, int maxRepetitions);

    static std::string error_msg(int status) { return statusText(status); }

    // The local SNMPv3 engine (mpInit).
    const OctetStr& engineId() const { return engineId_; }
    unsigned engineBoots() const { return engineBoots_; }

    // Number of requests not yet completed (for tests and shutdown checks).
    int pendingCount() const;

    struct Impl;

private:
    friend int mpInit(Snmp* session, const OctetStr& engineId, unsigned boots);
    int sendAsync(int pduType, Pdu& pdu, const SnmpTarget& target, snmp_callback callback, void* data);

    std::uint16_t port_ = 0;
    OctetStr engineId_;
    unsigned engineBoots_ = 0;
};

// Handles every reply, retry and time-out that is due on all sessions, and runs the callbacks of
// the requests that completed. Never blocks. Returns the number of callbacks run. A caller that
// knows `readySocket` (one of SNMPPendingSockets()) has a datagram waiting names it: it is read
// without asking the system which sockets are ready.
int SNMPProcessPendingEvents(int readySocket = -1);
// True while an asynchronous request waits for its answer, retry or time-out.
bool SNMPHasPendingRequests();
// Milliseconds until SNMPProcessPendingEvents() has a retry, a time-out or a completed request to
// handle (0: one is due now); -1 when no asynchronous request waits.
int SNMPNextEventMs();

// The sockets of the asynchronous requests still waiting: a caller that watches them for reading
// can call SNMPProcessPendingEvents() as soon as an answer is there. Each socket is connected to
// its agent's address and port, so only the agent's datagrams reach it.
std::vector<int> SNMPPendingSockets();
// Called whenever that set of sockets changes (one hook per process; an empty one removes it).
void SNMPSetSocketsChangedHook(std::function<void()> hook);

// Sets the session's local SNMPv3 engine ID and boots count. 0, or SNMP_CLASS_INVALID for a null
// session or an engine ID that is empty or longer than 32 bytes.
int mpInit(Snmp* session, const OctetStr& engineId, unsigned boots);

// The USM user table. Adding a name again replaces its entry. Returns SNMPv3_USM_OK, or
// SNMPv3_USM_UNSUPPORTED_AUTHPROTOCOL / _PRIVPROTOCOL when a protocol is not one of NONE,
// HMACMD5, HMACSHA / NONE, DES; the entry is kept, and a request that needs the missing protocol
// fails with the same status.
int usmAddUserName(const OctetStr& name, int authProtocol, int privProtocol, const OctetStr& authPassword,
                   const OctetStr& privPassword);
// Whether a request can use the protocol (SNMP_AUTHPROTOCOL_* / SNMP_PRIVPROTOCOL_*; NONE counts).
bool usmAuthProtocolSupported(int authProtocol);
bool usmPrivProtocolSupported(int privProtocol);
// Removes a user; SNMPv3_USM_OK, or SNMPv3_USM_UNKNOWN_SECURITY_NAME when it was not there.
int usmDeleteUser(const OctetStr& name);

// The engine-boots file: lines "<engine ID in hexadecimal> <count>", lines beginning with "#"
// skipped. getBootCounter: SNMPv3_OK with the count, SNMPv3_NO_ENTRY_ERROR or
// SNMPv3_FILEOPEN_ERROR with boots = 0, SNMPv3_TOO_LONG_ERROR for an engine ID over 32 bytes,
// SNMPv3_FILEREAD_ERROR for an entry of this engine without a readable count.
// saveBootCounter rewrites the file (other lines kept, replaced atomically): SNMPv3_OK,
// SNMPv3_TOO_LONG_ERROR, SNMPv3_FILEWRITE_ERROR or SNMPv3_FILERENAME_ERROR.
int getBootCounter(const std::string& fileName, const OctetStr& engineId, unsigned& boots);
int saveBootCounter(const std::string& fileName, const OctetStr& engineId, unsigned boots);

// The per-user state folder that the boots file and Net-SNMP's own folder ("netsnmp") are kept
// in (plat::userDir()); the run's own folder (below) when that cannot be used.
std::string snmpStateDir();
// A private folder of this run, removed when the program ends; Net-SNMP's own folder goes there
// when the per-user folder cannot take it (read-only, full). Empty when it cannot be made.
std::string snmpRunStateDir();

// Sets Net-SNMP up once per process under the application name: no configuration files, no
// persistent state, no MIB files. False when the state folder cannot be used.
bool initNetSnmp(const char* application = "orvsnmpreq");

} // namespace snmppp
