#pragma once
// Status codes of the SNMP session layer, and how Net-SNMP's outcomes map onto them.
//
//   0                 success
//   1 .. 18           the agent's error-status (SNMP_ERROR_*)
//   -1 .. -23         session and class errors (SNMP_CLASS_*)
//   1400 .. 1414      USM (SNMPv3_USM_*)
//   -1400 .. -1418    SNMPv3 message processing (SNMPv3_MP_*)
//   0, -1 .. -6       engine-boots file (SNMPv3_OK, SNMPv3_NO_ENTRY_ERROR ...)
#include <string>

namespace snmppp {

// Agent error-status values.
constexpr int SNMP_ERROR_SUCCESS = 0;
constexpr int SNMP_ERROR_TOO_BIG = 1;
constexpr int SNMP_ERROR_NO_SUCH_NAME = 2;
constexpr int SNMP_ERROR_BAD_VALUE = 3;
constexpr int SNMP_ERROR_READ_ONLY = 4;
constexpr int SNMP_ERROR_GENERAL_VB_ERR = 5;
constexpr int SNMP_ERROR_NO_ACCESS = 6;
constexpr int SNMP_ERROR_WRONG_TYPE = 7;
constexpr int SNMP_ERROR_WRONG_LENGTH = 8;
constexpr int SNMP_ERROR_WRONG_ENCODING = 9;
constexpr int SNMP_ERROR_WRONG_VALUE = 10;
constexpr int SNMP_ERROR_NO_CREATION = 11;
constexpr int SNMP_ERROR_INCONSIST_VAL = 12;
constexpr int SNMP_ERROR_RESOURCE_UNAVAIL = 13;
constexpr int SNMP_ERROR_COMITFAIL = 14;
constexpr int SNMP_ERROR_UNDO_FAIL = 15;
constexpr int SNMP_ERROR_AUTH_ERR = 16;
constexpr int SNMP_ERROR_NOT_WRITEABLE = 17;
constexpr int SNMP_ERROR_INCONSIST_NAME = 18;

// Session and class errors; also the callback reasons -5, -6 and -8.
constexpr int SNMP_CLASS_SUCCESS = 0;
constexpr int SNMP_CLASS_ERROR = -1;
constexpr int SNMP_CLASS_RESOURCE_UNAVAIL = -2;
constexpr int SNMP_CLASS_INTERNAL_ERROR = -3;
constexpr int SNMP_CLASS_UNSUPPORTED = -4;
constexpr int SNMP_CLASS_TIMEOUT = -5;
constexpr int SNMP_CLASS_ASYNC_RESPONSE = -6;
constexpr int SNMP_CLASS_NOTIFICATION = -7;
constexpr int SNMP_CLASS_SESSION_DESTROYED = -8;
constexpr int SNMP_CLASS_INVALID = -10;
constexpr int SNMP_CLASS_INVALID_PDU = -11;
constexpr int SNMP_CLASS_INVALID_TARGET = -12;
constexpr int SNMP_CLASS_INVALID_CALLBACK = -13;
constexpr int SNMP_CLASS_INVALID_REQID = -14;
constexpr int SNMP_CLASS_INVALID_NOTIFYID = -15;
constexpr int SNMP_CLASS_INVALID_OPERATION = -16;
constexpr int SNMP_CLASS_INVALID_OID = -17;
constexpr int SNMP_CLASS_INVALID_ADDRESS = -18;
constexpr int SNMP_CLASS_ERR_STATUS_SET = -19;
constexpr int SNMP_CLASS_TL_UNSUPPORTED = -20;
constexpr int SNMP_CLASS_TL_IN_USE = -21;
constexpr int SNMP_CLASS_TL_FAILED = -22;
constexpr int SNMP_CLASS_SHUTDOWN = -23;

// USM.
constexpr int SNMPv3_USM_OK = 1400;
constexpr int SNMPv3_USM_ERROR = 1401;
constexpr int SNMPv3_USM_CONFIGFILE_WRITE_ERROR = 1402;
constexpr int SNMPv3_USM_UNSUPPORTED_SECURITY_LEVEL = 1403;
constexpr int SNMPv3_USM_UNKNOWN_SECURITY_NAME = 1404;
constexpr int SNMPv3_USM_ENCRYPTION_ERROR = 1405;
constexpr int SNMPv3_USM_DECRYPTION_ERROR = 1406;
constexpr int SNMPv3_USM_AUTHENTICATION_ERROR = 1407;
constexpr int SNMPv3_USM_AUTHENTICATION_FAILURE = 1408;
constexpr int SNMPv3_USM_PARSE_ERROR = 1409;
constexpr int SNMPv3_USM_UNKNOWN_ENGINEID = 1410;
constexpr int SNMPv3_USM_NOT_IN_TIME_WINDOW = 1411;
constexpr int SNMPv3_USM_UNSUPPORTED_AUTHPROTOCOL = 1412;
constexpr int SNMPv3_USM_UNSUPPORTED_PRIVPROTOCOL = 1413;
constexpr int SNMPv3_USM_ADDRESS_ERROR = 1414;

// SNMPv3 message processing.
constexpr int SNMPv3_MP_ERROR = -1400;
constexpr int SNMPv3_MP_OK = -1401;
constexpr int SNMPv3_MP_UNSUPPORTED_SECURITY_MODEL = -1402;
constexpr int SNMPv3_MP_NOT_IN_TIME_WINDOW = -1403;
constexpr int SNMPv3_MP_DOUBLED_MESSAGE = -1404;
constexpr int SNMPv3_MP_INVALID_MESSAGE = -1405;
constexpr int SNMPv3_MP_INVALID_ENGINEID = -1406;
constexpr int SNMPv3_MP_NOT_INITIALIZED = -1407;
constexpr int SNMPv3_MP_PARSE_ERROR = -1408;
constexpr int SNMPv3_MP_UNKNOWN_MSGID = -1409;
constexpr int SNMPv3_MP_MATCH_ERROR = -1410;
constexpr int SNMPv3_MP_COMMUNITY_ERROR = -1411;
constexpr int SNMPv3_MP_WRONG_USER_NAME = -1412;
constexpr int SNMPv3_MP_BUILD_ERROR = -1413;
constexpr int SNMPv3_MP_USM_ERROR = -1414;
constexpr int SNMPv3_MP_UNKNOWN_PDU_HANDLERS = -1415;
constexpr int SNMPv3_MP_UNAVAILABLE_CONTEXT = -1416;
constexpr int SNMPv3_MP_UNKNOWN_CONTEXT = -1417;
constexpr int SNMPv3_MP_REPORT_SENT = -1418;

// Engine-boots file.
constexpr int SNMPv3_OK = 0;
constexpr int SNMPv3_NO_ENTRY_ERROR = -1;
constexpr int SNMPv3_FILEOPEN_ERROR = -2;
constexpr int SNMPv3_TOO_LONG_ERROR = -3;
constexpr int SNMPv3_FILEREAD_ERROR = -4;
constexpr int SNMPv3_FILEWRITE_ERROR = -5;
constexpr int SNMPv3_FILERENAME_ERROR = -6;

// Version numbers of targets.
constexpr int version1 = 0;
constexpr int version2c = 1;
constexpr int version3 = 3;

// Security models, levels and USM protocols.
constexpr int SNMP_SECURITY_MODEL_ANY = 0;
constexpr int SNMP_SECURITY_MODEL_V1 = 1;
constexpr int SNMP_SECURITY_MODEL_V2 = 2;
constexpr int SNMP_SECURITY_MODEL_USM = 3;
constexpr int SNMP_SECURITY_LEVEL_NOAUTH_NOPRIV = 1;
constexpr int SNMP_SECURITY_LEVEL_AUTH_NOPRIV = 2;
constexpr int SNMP_SECURITY_LEVEL_AUTH_PRIV = 3;
constexpr int SNMP_AUTHPROTOCOL_NONE = 1;
constexpr int SNMP_AUTHPROTOCOL_HMACMD5 = 2;
constexpr int SNMP_AUTHPROTOCOL_HMACSHA = 3;
constexpr int SNMP_PRIVPROTOCOL_NONE = 1;
constexpr int SNMP_PRIVPROTOCOL_DES = 2;
constexpr int SNMP_PRIVPROTOCOL_IDEA = 9;

// A Net-SNMP error number (SNMPERR_*, as in a session's s_snmp_errno) as a status code of this
// layer. 0 stays 0; numbers without a closer match give SNMP_CLASS_ERROR.
int statusFromNetSnmpError(int snmperr);

// The status a Report PDU stands for, from the OID of its first binding (usmStats..., snmpInvalidMsgs
// ...). An unrecognised report gives SNMPv3_USM_ERROR.
int statusFromReportOid(const std::string& dottedOid);

// A short English text of a status, for messages (Snmp::error_msg).
std::string statusText(int status);

} // namespace snmppp
