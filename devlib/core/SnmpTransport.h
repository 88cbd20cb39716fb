#pragma once
// The UDP transport of the device library: the functions exported by every program that links
// it. One request socket per process, a list of pending requests with deadlines, and one hidden
// message window that handles socket readiness and runs the time-out scan on a single-shot timer
// armed for the earliest deadline of a waiting request (no timer while nothing waits). Each
// request's owner window hears of its answer or its time-out on the pass that finds it (after the
// owner's running handler returns, never inside it). Each readiness of the request socket reads
// every answer waiting (at most kMaxQueuedAnswers, up to kAnswersPerRead a system call, with no
// failing call per answer), and the time-out scan reads them too before it ends a request: answers
// that came in time are never lost behind a busy window. No threads, no retransmission.
#include "SnmpPdu.h"

#include <cstdint>
#include <deque>
#include <list>

namespace devlib {

// Window messages.
constexpr uint32_t CVM_SNMPSOCKET = 1025; // request socket readable (hidden window)
constexpr uint32_t CVM_TRAPSOCKET = 1026; // trap socket readable (hidden window)
constexpr uint32_t CVM_SNMPREPLY = 1624;  // to a request's owner: wParam 0 / 139 / 4203, lParam request id
constexpr uint32_t CVM_SNMPTRAP = 1625;   // to a trap filter's window: wParam 0, lParam id of the stored trap
constexpr uintptr_t CV_SNMP_TIMER = 258;
constexpr unsigned kSnmpTimerPeriod = 20; // the scan's period under a test's manual clock
constexpr uint16_t kAgentPort = 161;
constexpr uint16_t kTrapPort = 162;
constexpr uint32_t kTrapKeepMs = 3000;
constexpr size_t kMaxQueuedAnswers = 256; // answers of one broadcast waiting to be fetched
constexpr size_t kAnswersPerRead = 16;    // answers the request socket gives up in one call
// Received traps waiting to be fetched, over all trap windows. When a trap arrives at a full
// queue the oldest one goes, and its window gets 1625 with wParam CVSNMP_E_TRAPSDROPPED and
// lParam the number of its traps dropped so far.
constexpr size_t kMaxStoredTraps = 10000;

// One request sent and not yet finished (or a stored trap).
struct SnmpPendingRequest {
    SnmpRequestHeader header;
    SnmpPdu pdu; // request copy without value memory; the answer is decoded into it
    // Broadcast requests: every answer in arrival order until fetched (a list: an ordinary request,
    // which never holds one, allocates nothing for it).
    std::list<SnmpPdu> answers;
    std::vector<uint8_t> datagram; // the encoded request
    uint64_t deadline = 0;         // monotonic ms
    bool answered = false;
};

using SnmpReceiveFn = void (*)(SnmpPdu* pdu, SnmpPendingRequest* entry);

extern "C" {
int32_t _InitSNMPModule(intptr_t instance);
int32_t _FinalSNMPModule();
int32_t _OVSnmpInit(intptr_t instance, const char* text);
int32_t _OVSnmpDone(intptr_t session);
int32_t _OVSnmpSend(const SnmpRequestHeader* header, SnmpPdu* pdu);
int32_t _OVSnmpReceive(int32_t requestId, SnmpReceiveFn callback);
int32_t _OVSnmpTrapInit(intptr_t window, const uint32_t* prefix, uint16_t length);
int32_t _OVSnmpTrapDone(intptr_t window);
}

// Session side: sends the builder's request with its community; frees the builder's record in
// every case. Returns the request id used, or 0 when the send failed for any reason.
uint32_t SnmpPduSend(SnmpPduBuilder* builder, intptr_t session, intptr_t owner, uint32_t timeoutMs, bool broadcast);

// Called with the step where an answer from the agent asked stopped decoding, after its request
// has left the pending list and before its owner is told; null: nothing is called.
using SnmpDecodeFailureFn = void (*)(SnmpDecodeStep step);
void SnmpSetDecodeFailureReport(SnmpDecodeFailureFn report);
SnmpDecodeFailureFn SnmpDecodeFailureReport();
// How answers are decoded that carry a value of a type SNMPv1 does not have (kept unless set).
void SnmpSetOtherValueTypes(SnmpOtherValueTypes other);

// The sender of the oldest answer to `requestId` that did not decode and whose owner has not yet
// taken it (the owner is told with CVSNMP_E_PARSE); false when none is kept.
bool SnmpTakeMalformedSender(int32_t requestId, sockaddr_in* sender);

// The id table: every request sent and not yet ended (answered, timed out, failed or freed with
// its session's pending requests) with its owner window.
void SnmpIdTableRemove(uint32_t requestId);
void SnmpIdTableFree();
size_t SnmpIdTableSize();
// The module handle of the program, stored for its codec and send routines.
void SnmpSetModuleInstance(intptr_t instance);
intptr_t SnmpModuleInstance();

// For tests and diagnostics.
size_t SnmpPendingCount();
struct SnmpTrapQueueState {
    size_t stored = 0;    // traps waiting to be fetched
    size_t bytes = 0;     // memory they hold
    uint64_t dropped = 0; // traps dropped for a full queue since the transport started
};
SnmpTrapQueueState SnmpTrapQueue();
intptr_t SnmpTransportWindow();

} // namespace devlib
