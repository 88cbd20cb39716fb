/*
 * Translates SNMP failures from two sources into one set of status codes, and turns those codes
 * into English text. Error numbers from the Net-SNMP library and the counter OIDs carried in
 * SNMPv3 reports each have a constant lookup table, scanned from the top, with a general error as
 * the fallback. Every status either lookup can return has its own case in the text switch, so a
 * failure can go from library number or report OID to status to message. The functions share only
 * constant data and can be called in any order.
 */
#include "plat/snmppp/SnmpStatus.h"

#include <net-snmp/net-snmp-config.h>
#include <net-snmp/net-snmp-includes.h>

#include <iterator>

namespace snmppp {

namespace {

// One library number and the status it becomes. Several rows may share a status, so the mapping
// loses detail and can't be run backwards: SNMPERR_NO_VARS and SNMPERR_TOO_LONG both end as
// SNMP_CLASS_INVALID_PDU.
struct ErrorRow {
    int netsnmp;
    int status;
};

// Net-SNMP's outcomes as this layer's status codes. Net-SNMP has two numbers for several USM
// failures (one from its message layer, one from USM itself); both map to the same status.
constexpr ErrorRow kNetSnmpErrors[] = {
    {SNMPERR_SUCCESS, SNMP_CLASS_SUCCESS},
    {SNMPERR_TIMEOUT, SNMP_CLASS_TIMEOUT},
    // USM
    {SNMPERR_UNKNOWN_USER_NAME, SNMPv3_USM_UNKNOWN_SECURITY_NAME},
    {SNMPERR_USM_UNKNOWNSECURITYNAME, SNMPv3_USM_UNKNOWN_SECURITY_NAME},
    {SNMPERR_BAD_SEC_NAME, SNMPv3_USM_UNKNOWN_SECURITY_NAME},
    {SNMPERR_AUTHENTICATION_FAILURE, SNMPv3_USM_AUTHENTICATION_FAILURE},
    {SNMPERR_USM_AUTHENTICATIONFAILURE, SNMPv3_USM_AUTHENTICATION_FAILURE},
    {SNMPERR_UNSUPPORTED_SEC_LEVEL, SNMPv3_USM_UNSUPPORTED_SECURITY_LEVEL},
    {SNMPERR_USM_UNSUPPORTEDSECURITYLEVEL, SNMPv3_USM_UNSUPPORTED_SECURITY_LEVEL},
    {SNMPERR_BAD_SEC_LEVEL, SNMPv3_USM_UNSUPPORTED_SECURITY_LEVEL},
    {SNMPERR_DECRYPTION_ERR, SNMPv3_USM_DECRYPTION_ERROR},
    {SNMPERR_USM_DECRYPTIONERROR, SNMPv3_USM_DECRYPTION_ERROR},
    {SNMPERR_USM_ENCRYPTIONERROR, SNMPv3_USM_ENCRYPTION_ERROR},
    {SNMPERR_UNKNOWN_ENG_ID, SNMPv3_USM_UNKNOWN_ENGINEID},
    {SNMPERR_USM_UNKNOWNENGINEID, SNMPv3_USM_UNKNOWN_ENGINEID},
    {SNMPERR_BAD_ENG_ID, SNMPv3_USM_UNKNOWN_ENGINEID},
    {SNMPERR_NOT_IN_TIME_WINDOW, SNMPv3_USM_NOT_IN_TIME_WINDOW},
    {SNMPERR_USM_NOTINTIMEWINDOW, SNMPv3_USM_NOT_IN_TIME_WINDOW},
    {SNMPERR_USM_PARSEERROR, SNMPv3_USM_PARSE_ERROR},
    {SNMPERR_USM_GENERICERROR, SNMPv3_USM_ERROR},
    {SNMPERR_UNKNOWN_REPORT, SNMPv3_USM_ERROR},
    {SNMPERR_KT_NOT_AVAILABLE, SNMPv3_USM_ERROR},
    {SNMPERR_SC_GENERAL_FAILURE, SNMPv3_USM_ERROR},
    {SNMPERR_SC_NOT_CONFIGURED, SNMPv3_USM_ERROR},
    // SNMPv3 message processing
    {SNMPERR_UNKNOWN_SEC_MODEL, SNMPv3_MP_UNSUPPORTED_SECURITY_MODEL},
    {SNMPERR_INVALID_MSG, SNMPv3_MP_INVALID_MESSAGE},
    {SNMPERR_BAD_PARSE, SNMPv3_MP_PARSE_ERROR},
    {SNMPERR_ASN_PARSE_ERR, SNMPv3_MP_PARSE_ERROR},
    {SNMPERR_BAD_COMMUNITY, SNMPv3_MP_COMMUNITY_ERROR},
    {SNMPERR_BAD_CONTEXT, SNMPv3_MP_UNKNOWN_CONTEXT},
    // sending and the transport
    {SNMPERR_BAD_SENDTO, SNMP_CLASS_TL_FAILED},
    {SNMPERR_NO_SOCKET, SNMP_CLASS_TL_FAILED},
    {SNMPERR_BAD_RECVFROM, SNMP_CLASS_TL_FAILED},
    {SNMPERR_TRANSPORT_NO_CONFIG, SNMP_CLASS_TL_FAILED},
    {SNMPERR_TRANSPORT_CONFIG_ERROR, SNMP_CLASS_TL_FAILED},
    {SNMPERR_BAD_LOCPORT, SNMP_CLASS_TL_IN_USE},
    {SNMPERR_BAD_ADDRESS, SNMP_CLASS_INVALID_ADDRESS},
    {SNMPERR_BAD_VERSION, SNMP_CLASS_INVALID_TARGET},
    {SNMPERR_BAD_SESSION, SNMP_CLASS_INVALID},
    {SNMPERR_MALLOC, SNMP_CLASS_RESOURCE_UNAVAIL},
    // the request itself
    {SNMPERR_TOO_LONG, SNMP_CLASS_INVALID_PDU},
    {SNMPERR_BAD_ASN1_BUILD, SNMP_CLASS_INVALID_PDU},
    {SNMPERR_NULL_PDU, SNMP_CLASS_INVALID_PDU},
    {SNMPERR_NO_VARS, SNMP_CLASS_INVALID_PDU},
    {SNMPERR_UNKNOWN_PDU, SNMP_CLASS_INVALID_PDU},
    {SNMPERR_V2_IN_V1, SNMP_CLASS_INVALID_PDU},
    {SNMPERR_V1_IN_V2, SNMP_CLASS_INVALID_PDU},
    {SNMPERR_BAD_REPEATERS, SNMP_CLASS_INVALID_PDU},
    {SNMPERR_BAD_REPETITIONS, SNMP_CLASS_INVALID_PDU},
    {SNMPERR_VAR_TYPE, SNMP_CLASS_INVALID_PDU},
    {SNMPERR_VALUE, SNMP_CLASS_INVALID_PDU},
    {SNMPERR_RANGE, SNMP_CLASS_INVALID_PDU},
    {SNMPERR_MAX_SUBID, SNMP_CLASS_INVALID_OID},
    {SNMPERR_BAD_SUBID, SNMP_CLASS_INVALID_OID},
    {SNMPERR_LONG_OID, SNMP_CLASS_INVALID_OID},
    {SNMPERR_BAD_NAME, SNMP_CLASS_INVALID_OID},
};

// Pairs a report counter with the status it stands for. The OID is kept as dotted text because the
// lookup compares strings, not numeric subidentifiers.
struct ReportRow {
    // Must be written without a leading dot, since the lookup strips that dot from its input but
    // not from this value, and without a trailing dot, since the lookup appends one itself.
    const char* oid; // the counter object, without instance
    int status;
};

// No OID here is a parent of another, so at most one row can match and row order doesn't matter.
// Adding a parent such as 1.3.6.1.6.3.15.1.1 above its children would hide them, because the first
// match wins.
constexpr ReportRow kReports[] = {
    {"1.3.6.1.6.3.15.1.1.1", SNMPv3_USM_UNSUPPORTED_SECURITY_LEVEL}, // usmStatsUnsupportedSecLevels
    {"1.3.6.1.6.3.15.1.1.2", SNMPv3_USM_NOT_IN_TIME_WINDOW},         // usmStatsNotInTimeWindows
    {"1.3.6.1.6.3.15.1.1.3", SNMPv3_USM_UNKNOWN_SECURITY_NAME},      // usmStatsUnknownUserNames
    {"1.3.6.1.6.3.15.1.1.4", SNMPv3_USM_UNKNOWN_ENGINEID},           // usmStatsUnknownEngineIDs
    {"1.3.6.1.6.3.15.1.1.5", SNMPv3_USM_AUTHENTICATION_FAILURE},     // usmStatsWrongDigests
    {"1.3.6.1.6.3.15.1.1.6", SNMPv3_USM_DECRYPTION_ERROR},           // usmStatsDecryptionErrors
    {"1.3.6.1.6.3.11.2.1.1", SNMPv3_MP_UNSUPPORTED_SECURITY_MODEL},  // snmpUnknownSecurityModels
    {"1.3.6.1.6.3.11.2.1.2", SNMPv3_MP_INVALID_MESSAGE},             // snmpInvalidMsgs
    {"1.3.6.1.6.3.11.2.1.3", SNMPv3_MP_UNKNOWN_PDU_HANDLERS},        // snmpUnknownPDUHandlers
    {"1.3.6.1.6.3.12.1.4", SNMPv3_MP_UNAVAILABLE_CONTEXT},           // snmpUnavailableContexts
    {"1.3.6.1.6.3.12.1.5", SNMPv3_MP_UNKNOWN_CONTEXT},               // snmpUnknownContexts
};

} // namespace

// Expects one of Net-SNMP's SNMPERR_ numbers, not the error-status of a response PDU, which is a
// separate numbering. For example, SNMPERR_BAD_LOCPORT gives SNMP_CLASS_TL_IN_USE, which
// statusText shows as "Transport is in use".
int statusFromNetSnmpError(int snmperr)
{
    for (const auto& row : kNetSnmpErrors)
        if (row.netsnmp == snmperr)
            return row.status;
    // Numbers without a row, such as SNMPERR_GENERR, end here, so an unmapped failure is still
    // reported as a failure and never as success.
    return SNMP_CLASS_ERROR;
}

// Accepts the counter's OID with or without an instance suffix, and with or without one leading
// dot. The match is purely textual, so the OID has to be numeric; a symbolic name such as
// usmStatsWrongDigests.0 finds no row.
int statusFromReportOid(const std::string& dottedOid)
{
    std::string oid = dottedOid;
    // Net-SNMP's numeric output starts with a dot while the table's OIDs don't. The empty check
    // has to come first, because front() on an empty string is undefined. Just one dot is removed.
    if (!oid.empty() && oid.front() == '.')
        oid.erase(0, 1);
    for (const auto& row : kReports) {
        std::string base = row.oid;
        // The added dot makes the prefix end on a whole subidentifier. With base
        // 1.3.6.1.6.3.15.1.1.1, the instance 1.3.6.1.6.3.15.1.1.1.0 matches, but
        // 1.3.6.1.6.3.15.1.1.10 doesn't, as a bare prefix test would let it. The equality test
        // covers an OID given without an instance.
        if (oid == base || oid.starts_with(base + "."))
            return row.status;
    }
    // An empty or unlisted OID still yields an error, since a report means the request was not
    // carried out normally.
    return SNMPv3_USM_ERROR;
}

// Returns fixed text for any int, including values that are no status at all. The text is for
// display and shouldn't be compared to identify a status, because two codes share "Resource
// unavailable".
std::string statusText(int status)
{
    switch (status) {
    case SNMP_CLASS_SUCCESS: return "Success";
    // The SNMP_ERROR_ codes are per-request errors that an agent returns in a response; neither
    // lookup above produces them, so they reach this switch from callers directly.
    case SNMP_ERROR_TOO_BIG: return "Response PDU too big";
    case SNMP_ERROR_NO_SUCH_NAME: return "No such variable name";
    case SNMP_ERROR_BAD_VALUE: return "Bad value";
    case SNMP_ERROR_READ_ONLY: return "Variable is read only";
    case SNMP_ERROR_GENERAL_VB_ERR: return "General error";
    case SNMP_ERROR_NO_ACCESS: return "No access";
    case SNMP_ERROR_WRONG_TYPE: return "Wrong type";
    case SNMP_ERROR_WRONG_LENGTH: return "Wrong length";
    case SNMP_ERROR_WRONG_ENCODING: return "Wrong encoding";
    case SNMP_ERROR_WRONG_VALUE: return "Wrong value";
    case SNMP_ERROR_NO_CREATION: return "Creation not allowed";
    case SNMP_ERROR_INCONSIST_VAL: return "Inconsistent value";
    case SNMP_ERROR_RESOURCE_UNAVAIL: return "Resource unavailable";
    case SNMP_ERROR_COMITFAIL: return "Commit failed";
    case SNMP_ERROR_UNDO_FAIL: return "Undo failed";
    case SNMP_ERROR_AUTH_ERR: return "Authorization error";
    case SNMP_ERROR_NOT_WRITEABLE: return "Not writable";
    case SNMP_ERROR_INCONSIST_NAME: return "Inconsistent name";
    // Also the fallback of statusFromNetSnmpError, hence the general wording.
    case SNMP_CLASS_ERROR: return "Operation failed";
    case SNMP_CLASS_RESOURCE_UNAVAIL: return "Resource unavailable";
    case SNMP_CLASS_INTERNAL_ERROR: return "Internal error";
    case SNMP_CLASS_UNSUPPORTED: return "Unsupported function";
    case SNMP_CLASS_TIMEOUT: return "SNMP request timed out";
    case SNMP_CLASS_ASYNC_RESPONSE: return "Received SNMP response";
    case SNMP_CLASS_NOTIFICATION: return "Received SNMP notification";
    case SNMP_CLASS_SESSION_DESTROYED: return "Closing session with outstanding requests";
    case SNMP_CLASS_INVALID: return "Class not valid";
    case SNMP_CLASS_INVALID_PDU: return "Invalid PDU";
    case SNMP_CLASS_INVALID_TARGET: return "Invalid target";
    case SNMP_CLASS_INVALID_CALLBACK: return "Invalid (null) callback function";
    case SNMP_CLASS_INVALID_REQID: return "Invalid request id";
    case SNMP_CLASS_INVALID_NOTIFYID: return "Invalid notification id";
    case SNMP_CLASS_INVALID_OPERATION: return "SNMP operation not supported on specified target";
    case SNMP_CLASS_INVALID_OID: return "Invalid object identifier";
    case SNMP_CLASS_INVALID_ADDRESS: return "Invalid address";
    case SNMP_CLASS_ERR_STATUS_SET: return "Agent indicates error in SNMP request";
    case SNMP_CLASS_TL_UNSUPPORTED: return "Transport is not supported";
    case SNMP_CLASS_TL_IN_USE: return "Transport is in use";
    case SNMP_CLASS_TL_FAILED: return "Transport operation failed";
    case SNMP_CLASS_SHUTDOWN: return "Blocked mode shutdown";
    case SNMPv3_USM_OK: return "USM: ok";
    // Covers both the specific library rows mapped to it and any report OID that wasn't
    // recognised.
    case SNMPv3_USM_ERROR: return "USM: error";
    case SNMPv3_USM_CONFIGFILE_WRITE_ERROR: return "USM: config file write error";
    case SNMPv3_USM_UNSUPPORTED_SECURITY_LEVEL: return "USM: unsupported security level";
    case SNMPv3_USM_UNKNOWN_SECURITY_NAME: return "USM: unknown security name";
    case SNMPv3_USM_ENCRYPTION_ERROR: return "USM: encryption error";
    case SNMPv3_USM_DECRYPTION_ERROR: return "USM: decryption error";
    case SNMPv3_USM_AUTHENTICATION_ERROR: return "USM: authentication error";
    case SNMPv3_USM_AUTHENTICATION_FAILURE: return "USM: authentication failure";
    case SNMPv3_USM_PARSE_ERROR: return "USM: parse error";
    case SNMPv3_USM_UNKNOWN_ENGINEID: return "USM: unknown engine id";
    case SNMPv3_USM_NOT_IN_TIME_WINDOW: return "USM: message not in time window";
    case SNMPv3_USM_UNSUPPORTED_AUTHPROTOCOL: return "USM: unsupported authentication protocol";
    case SNMPv3_USM_UNSUPPORTED_PRIVPROTOCOL: return "USM: unsupported privacy protocol";
    case SNMPv3_USM_ADDRESS_ERROR: return "USM: address error";
    // The MP prefix keeps message-processing failures apart from USM ones with similar wording,
    // such as the parse and time window errors.
    case SNMPv3_MP_ERROR: return "MP: error";
    case SNMPv3_MP_OK: return "MP: ok";
    case SNMPv3_MP_UNSUPPORTED_SECURITY_MODEL: return "MP: unsupported security model";
    case SNMPv3_MP_NOT_IN_TIME_WINDOW: return "MP: message not in time window";
    case SNMPv3_MP_DOUBLED_MESSAGE: return "MP: received same message twice";
    case SNMPv3_MP_INVALID_MESSAGE: return "MP: invalid message";
    case SNMPv3_MP_INVALID_ENGINEID: return "MP: invalid engine id";
    case SNMPv3_MP_NOT_INITIALIZED: return "MP: not initialized";
    case SNMPv3_MP_PARSE_ERROR: return "MP: parse error";
    case SNMPv3_MP_UNKNOWN_MSGID: return "MP: unknown message id";
    case SNMPv3_MP_MATCH_ERROR: return "MP: message does not match known message";
    case SNMPv3_MP_COMMUNITY_ERROR: return "MP: community format error";
    case SNMPv3_MP_WRONG_USER_NAME: return "MP: unknown user name";
    case SNMPv3_MP_BUILD_ERROR: return "MP: build error";
    case SNMPv3_MP_USM_ERROR: return "MP: USM error";
    case SNMPv3_MP_UNKNOWN_PDU_HANDLERS: return "MP: unknown PDU handlers";
    case SNMPv3_MP_UNAVAILABLE_CONTEXT: return "MP: unavailable context";
    case SNMPv3_MP_UNKNOWN_CONTEXT: return "MP: unknown context";
    case SNMPv3_MP_REPORT_SENT: return "MP: report sent";
    // A new status code without a case above still compiles but shows up as this text, so add its
    // case together with any table row that returns it.
    default: return "Unknown error code";
    }
}

} // namespace snmppp
