#pragma once
// Multi-line DESCRIPTION texts of the base modules (lines joined by '\n').

namespace mibdb::texts {

extern const char* const kAutonomousType;
extern const char* const kDisplayString;
extern const char* const kInstancePointer;
extern const char* const kMacAddress;
extern const char* const kRowPointer;
extern const char* const kRowStatus;
extern const char* const kStorageType;
extern const char* const kTAddress;
extern const char* const kTDomain;
extern const char* const kTestAndIncr;
extern const char* const kTimeStamp;
extern const char* const kVariablePointer;
extern const char* const kSnmpNBPAddress;
extern const char* const kSnmpOSIAddress;
extern const char* const kSnmpUDPAddress;

} // namespace mibdb::texts
