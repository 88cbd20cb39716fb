#pragma once
// The request layer's shared session: the one global SNMP session, the event pump that runs
// the completion callbacks, the default request settings every new request copies, the SNMPv3
// engine-boots file, and the layer's error codes with their texts.
//
// Every error of the layer is raised as CvSNMPException: the code's text as message, the code as
// help context.
#include <plat/snmppp/Snmp.h>

#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>

class QTimer;
class QSocketNotifier;

namespace cvsnmp {

// Agent address (IPv4 dotted text or DNS name) and UDP port.
struct CvSNMPDevice {
    std::string address;
    std::uint16_t port = 0;
};

// SNMPv3 context.
struct CvSNMPScope {
    std::string contextEngineId;
    std::string contextName;
};

// Version (0 SNMPv1, 1 SNMPv2c, 3 SNMPv3), communities and the SNMPv3 user.
struct CvSNMPSecurity {
    std::uint8_t version = 0;
    std::string readCommunity;
    std::string writeCommunity;
    std::int32_t securityModel = 0;
    std::int32_t securityLevel = 0; // 1 noAuthNoPriv, 2 authNoPriv, 3 authPriv
    std::string securityName;
    std::string authPassword;
    std::string privPassword;
    std::int32_t authProtocol = 0; // 1 none, 2 HMAC-MD5, 3 HMAC-SHA
    std::int32_t privProtocol = 0; // 1 none, 2 CBC-DES, 9 IDEA (not available)
};

// The settings a request starts from: each window that sends requests is handed its own copy.
struct CvSNMPDefaults {
    CvSNMPDevice device;
    CvSNMPScope scope;
    CvSNMPSecurity security;
};

using CvSNMPErrorCode = std::int32_t;

class CvSNMPException : public std::runtime_error {
public:
    CvSNMPException(const std::string& message, int helpContext)
        : std::runtime_error(message), helpContext_(helpContext)
    {}
    int helpContext() const { return helpContext_; }

private:
    int helpContext_;
};

// The text of a code (0, -101 .. -118, -201 .. -217, -301 .. -314, -401 .. -423, -501 .. -531);
// an unknown code gives the text of -527.
const std::string& CvSNMPErrorText(CvSNMPErrorCode code);

// A step of a walk whose answer does not come after the object it asked about: the walk ends.
constexpr CvSNMPErrorCode kCvSNMPNoNewRow = -531;

// Maps a session status or callback reason to the layer's code and text.
CvSNMPErrorCode CvSNMPStatusToError(int status, std::string& text);

// Raises CvSNMPException for the code.
[[noreturn]] void CvSNMPRaise(CvSNMPErrorCode code);

// The code of a protocol an SNMPv3 request with these settings would need and cannot have at its
// security level (-312 authentication, -313 privacy), or 0.
CvSNMPErrorCode CvSNMPSecurityRefusal(const CvSNMPSecurity& security);

// The code of what a request with these settings lacks, or 0: an SNMPv3 request its user name
// (-528), another its read community (-529) or, for a Set, its write community (-530).
CvSNMPErrorCode CvSNMPMissingSetting(const CvSNMPSecurity& security, bool set);

// The communities CvSNMPInitialize puts into the start settings it returns are settings of the
// program: the string values "Read Community" and "Write Community" of this registry key (written
// by the installation; a missing value gives an empty community).
inline constexpr const char* kCvSNMPSettingsKey = "\\SOFTWARE\\Corvane\\Corvane Mib Compiler\\SNMP Defaults";

// The engine ID of the layer's session and its key in the boots file.
inline constexpr const char* kCvSNMPEngineId = "CvSNMP_PP_Application";
inline constexpr const char* kCvSNMPBootCounterFile = "CvSNMP_PP_BootCounter";

// The boots file in `directory`: the bare name for an empty directory, else the directory, a "/"
// when it does not end in one, and the name. A "\" in the directory counts as "/".
std::string CvSNMPBootFilePath(const std::string& directory);

// Creates the global session, raises the stored boots count by one, initialises SNMPv3 with it,
// starts the event pump and returns the start settings of requests (127.0.0.1 port 161, SNMPv1,
// communities from the settings above). An empty directory means the per-user state folder, where
// the boots file is kept between runs. Raises -506, -507 or -508; the pump is then left as it was.
CvSNMPDefaults CvSNMPInitialize(const std::string& directory);

// The global session (null before CvSNMPInitialize; kept even when its creation failed).
snmppp::Snmp* CvSNMPGlobalSession();

// The event pump: handles SNMP replies as soon as a request's socket is readable, on that pass,
// and retries and time-outs on a single-shot timer armed for the next one due, running the
// completion callbacks. It never nests: the timer and the socket watch are off while the callbacks
// run, so an answer that comes meanwhile is handled after they return.
class SnmpEventProcessor {
public:
    static SnmpEventProcessor& instance();
    void start();
    void stop();
    bool active() const;
    // One tick: what the timer does; from a socket's watch, with that socket.
    void tick(int readySocket = -1);

private:
    SnmpEventProcessor() = default;
    ~SnmpEventProcessor();
    void watchSockets();
    void enableWatch(bool on);
    void armTimer();
    QTimer* timer_ = nullptr;
    std::int64_t armedDue_ = 0; // when the armed timer fires (QDeadlineTimer's clock, ms)
    bool started_ = false;
    bool busy_ = false;
    // A socket's read watch; one whose socket waits for no answer is kept switched off, so a walk
    // that goes on on the same socket does not make and drop a notifier per request.
    struct Watch {
        QSocketNotifier* notifier = nullptr;
        bool wanted = false;
    };
    std::map<int, Watch> notifiers_;
};

} // namespace cvsnmp
