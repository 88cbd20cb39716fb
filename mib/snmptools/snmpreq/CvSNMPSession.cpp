/*
 * Turns the SNMP library's status codes into the layer's own negative codes and texts, checks
 * security settings, creates the one global session and drives that session from the Qt event
 * loop. Initialization must come first: it creates the session, advances the stored engine boots
 * counter, prepares SNMPv3 message processing and starts the event processor. After that, a
 * readable socket or an expired timer leads to a tick, which lets the library handle replies,
 * retries and time-outs. The library reports changes in its waiting sockets through a hook, and
 * the processor then adjusts its notifiers and its timer. The session pointer and the processor
 * are shared by the whole program, and a busy flag keeps ticks from nesting.
 */
#include "CvSNMPSession.h"

#include <plat/Registry.h>
#include <plat/WalkOrder.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QSocketNotifier>
#include <QTimer>

#include <fmt/format.h>

#include <algorithm>
#include <map>

namespace cvsnmp {

namespace {

// Null until CvSNMPInitialize sets it, so code that can run earlier has to test it, as tick does.
snmppp::Snmp* g_session = nullptr;

struct CodeText {
    CvSNMPErrorCode code;
    const char* text;
};

// The hundreds group the codes by source, and CvSNMPStatusToError computes codes into the -1xx to
// -4xx groups by arithmetic, so an entry there cannot be renumbered without changing that
// function. The -527 entry must stay, because it is the fallback for codes without a text. Markers
// such as [FILENAME] and [LINENO] are returned as they stand; nothing here fills them in.
constexpr CodeText kTexts[] = {
    {0, "(CvSNMP++) Ok!"},
    {-101, "(SNMP) Response PDU Too Big!"},
    {-102, "(SNMP) Variable does not exist!"},
    {-103, "(SNMP) Cannot modify variable: Bad Value!"},
    {-104, "(SNMP) Cannot modify object, Read Only!"},
    {-105, "(SNMP) Cannot perform operation, General Error!"},
    {-106, "(SNMP) Cannot access variable, No Access!"},
    {-107, "(SNMP) Cannot create/modify variable, Wrong Type!"},
    {-108, "(SNMP) Cannot create/set variable, Wrong Length!"},
    {-109, "(SNMP) Cannot create/set variable, Wrong Encoding!"},
    {-110, "(SNMP) Cannot create/set variable, Wrong Value!"},
    {-111, "(SNMP) Cannot create variable, Creation Not Allowed!"},
    {-112, "(SNMP) Cannot create/set variable, Inconsistent Value!"},
    {-113, "(SNMP) Cannot create/set variable, Resource Unavailable!"},
    {-114, "(SNMP) Cannot create/set variable, Commit Failed!"},
    {-115, "(SNMP) Cannot create/set variable, Undo Failed!"},
    {-116, "(SNMP) Cannot perform operation, Authorization Error!"},
    {-117, "(SNMP) Cannot create/set variable, Not Writable!"},
    {-118, "(SNMP) Cannot create variable, Inconsistent Name!"},
    {-201, "(SNMPv3) Unsupported Security Model!"},
    {-202, "(SNMPv3) Message not in Time Window!"},
    {-203, "(SNMPv3) Received same Message twice!"},
    {-204, "(SNMPv3) Invalid Message!"},
    {-205, "(SNMPv3) Invalid EngineID!"},
    {-206, "(SNMPv3) v3MP not initialized!"},
    {-207, "(SNMPv3) Parse Error!"},
    {-208, "(SNMPv3) Received Message with unknown MsgID!"},
    {-209, "(SNMPv3) Message does not match known message!"},
    {-210, "(SNMPv3) Community format error!"},
    {-211, "(SNMPv3) Unknown UserName!"},
    {-212, "(SNMPv3) Build error!"},
    {-213, "(SNMPv3) USM: error!"},
    {-214, "(SNMPv3) Unknown pdu handlers!"},
    {-215, "(SNMPv3) Unavailable Context!"},
    {-216, "(SNMPv3) Unknown Context!"},
    {-217, "(SNMPv3) Report sent!"},
    {-301, "(SNMPv3USM) error!"},
    {-302, "(SNMPv3USM) Configfile write error!"},
    {-303, "(SNMPv3USM) Unsupported SecurityLevel!"},
    {-304, "(SNMPv3USM) Unknown SecurityName!"},
    {-305, "(SNMPv3USM) Encryption error!"},
    {-306, "(SNMPv3USM) Decryption error!"},
    {-307, "(SNMPv3USM) Authentication error!"},
    {-308, "(SNMPv3USM) Authentication failure!"},
    {-309, "(SNMPv3USM) Parse error!"},
    {-310, "(SNMPv3USM) Unknown EngineID!"},
    {-311, "(SNMPv3USM) Message not in TimeWindow!"},
    {-312, "(SNMPv3USM) Unsupported AuthProtocol!"},
    {-313, "(SNMPv3USM) Unsupported PrivProtocol!"},
    {-314, "(SNMPv3USM) Address error!"},
    {-401, "(SNMPClass) Operation failed!"},
    {-402, "(SNMPClass) Resource unavailable!"},
    {-403, "(SNMPClass) Internal error!"},
    {-404, "(SNMPClass) Unsupported function!"},
    {-405, "(SNMPClass) SNMP request timed out!"},
    {-406, "(SNMPClass) Received SNMP Response!"},
    {-407, "(SNMPClass) Received SNMP Notification (trap or inform)!"},
    {-408, "(SNMPClass) Closing session with outstanding requests!"},
    {-409, "(SNMPClass)Unknown error code!"},
    {-410, "(SNMPClass) Class not valid!"},
    {-411, "(SNMPClass) Invalid Pdu!"},
    {-412, "(SNMPClass) Invalid Target!"},
    {-413, "(SNMPClass) Invalid (null) Callback Function!"},
    {-414, "(SNMPClass) Invalid Request Id!"},
    {-415, "(SNMPClass) Invalid Notification Id!"},
    {-416, "(SNMPClass) SNMP Operation not supported on specified Target!"},
    {-417, "(SNMPClass) Invalid Object Identifier!"},
    {-418, "(SNMPClass) Invalid Address!"},
    {-419, "(SNMPClass) Agent indicates error in SNMP request!"},
    {-420, "(SNMP Class) Transport is not supported!"},
    {-421, "(SNMPClass) Transport is in use!"},
    {-422, "(SNMPClass) Transport operation failed!"},
    {-423, "(SNMPClass) Blocked Mode Shutdown!"},
    {-501, "(CvSNMP++) Fail to read SNMP variables from file([FILENAME])!"},
    {-502, "(CvSNMP++) Bad format at line([LINENO])in SNMP variables file([FILENAME])!"},
    {-503, "(CvSNMP++) Bad item type at line([LINENO])in SNMP variables file([FILENAME])!"},
    {-504, "(CvSNMP++) Bad syntax at line([LINENO])in SNMP variables file([FILENAME])!"},
    {-505, "(CvSNMP++) Bad access type at line([LINENO])in SNMP variables file([FILENAME])!"},
    {-506, "(CvSNMP++) Cannot create the global CvSNMP++ session!"},
    {-507, "(CvSNMP++) Error when loading SNMP engine boots counter!"},
    {-508, "(CvSNMP++) Error when saving SNMP engine boots counter!"},
    {-509, "(CvSNMP++) Invalid IP Address or DNS name!"},
    {-510, "(CvSNMP++) Can't send get-next command for a SNMP variable list with single value!"},
    {-511, "(CvSNMP++) Bad SNMP syntax!"},
    {-512, "(CvSNMP++) Null value in the expression!"},
    {-513, "(CvSNMP++) Bad SNMP syntax in the expression!"},
    {-514, "(CvSNMP++) Bad item type of SNMP variable list!"},
    {-515, "(CvSNMP++) Bad item type of associated SNMP variable list!"},
    {-516, "(CvSNMP++) Bad syntax of the associated SNMP variable's (partial) data!"},
    {-517, "(CvSNMP++) Bad value of the associated SNMP variable's (partial) data!"},
    {-518, "(CvSNMP++) Out of range for the bit(byte) index of the associated SNMP variable's (partial) data!"},
    {-519, "(CvSNMP++) No reference option list for a SNMP variable's (partial) data associating with a optional "
           "visual control!"},
    {-520, "(CvSNMP++) Bad type of the associated visual control!"},
    {-521, "(CvSNMP++) Count of the associated visual controls is not enough!"},
    {-522, "(CvSNMP++) No system start time for the time whose data source is the SNMP variable's (partial) data with "
           "syntax timeticks!"},
    {-523, "(CvSNMP++) Count of the value items for the chart's history data is not enough!"},
    {-524, "(CvSNMP++) Log database is not connected!"},
    {-525, "(CvSNMP++) Log database field not found!"},
    {-526, "(CvSNMP++) Bad syntax for the history chart of log!"},
    {-527, "(CvSNMP++) Unknown error code!"},
    // A request whose settings lack what its version needs is not sent.
    {-528, "(CvSNMP++) No SNMPv3 user name is given: nothing was sent!"},
    {-529, "(CvSNMP++) No read community is given: nothing was sent!"},
    {-530, "(CvSNMP++) No write community is given: nothing was sent!"},
};

const std::map<CvSNMPErrorCode, std::string>& textMap()
{
    // Built on the first call and kept until the program ends, which lets CvSNMPErrorText hand out
    // references into it.
    static const std::map<CvSNMPErrorCode, std::string> m = [] {
        std::map<CvSNMPErrorCode, std::string> out;
        for (const auto& row : kTexts)
            out.emplace(row.code, row.text);
        // This text is composed at run time from the one shared with the plat library, so it
        // cannot be a row of the constexpr table. As emplace keeps an existing key, the code must
        // differ from those in the table.
        out.emplace(kCvSNMPNoNewRow, std::string("(CvSNMP++) ") + plat::kNoNewRowText);
        return out;
    }();
    return m;
}

} // namespace

// An unlisted code gets the text of -527 instead of failing. The code itself is not changed, so an
// exception raised with it still carries the original number.
const std::string& CvSNMPErrorText(CvSNMPErrorCode code)
{
    const auto& m = textMap();
    auto it = m.find(code);
    return it != m.end() ? it->second : m.at(-527);
}

// Each range is shifted onto its group of the table: 1401 gives 1100 - 1401 = -301, -1402 gives
// -1402 + 1201 = -201, 5 gives -105, and -5 gives -405, the time-out. A status outside the ranges,
// such as 19 or -24, stays at -527. The library has separate success codes for USM and message
// processing, and they are tested first so that they count as success too. The text is filled in
// on success as well.
CvSNMPErrorCode CvSNMPStatusToError(int status, std::string& text)
{
    CvSNMPErrorCode code = -527;
    if (status == 0 || status == snmppp::SNMPv3_USM_OK || status == snmppp::SNMPv3_MP_OK)
        code = 0;
    else if (status >= 1401 && status <= 1414)
        code = 1100 - status;
    else if (status >= -1418 && status <= -1402)
        code = status + 1201;
    else if (status >= 1 && status <= 18)
        code = -100 - status;
    else if (status >= -23 && status <= -1)
        code = status - 400;
    text = CvSNMPErrorText(code);
    return code;
}

void CvSNMPRaise(CvSNMPErrorCode code)
{
    throw CvSNMPException(CvSNMPErrorText(code), code);
}

// Accepts either kind of slash, with or without one at the end: "C:\snmp" and "C:/snmp/" both lead
// to "C:/snmp/" plus the file name.
std::string CvSNMPBootFilePath(const std::string& directory)
{
    std::string dir = directory;
    for (char& c : dir)
        if (c == '\\')
            c = '/';
    // An empty directory gives the bare file name, relative to the current directory. The test
    // must also precede back(), which is undefined on an empty string.
    if (dir.empty())
        return kCvSNMPBootCounterFile;
    if (dir.back() != '/')
        dir += '/';
    return dir + kCvSNMPBootCounterFile;
}

// Returns a code and raises nothing; 0 means that the protocols can be used. Authentication is
// checked at both levels that use it and before privacy, so settings with both protocols
// unsupported report -312.
CvSNMPErrorCode CvSNMPSecurityRefusal(const CvSNMPSecurity& security)
{
    if (security.version != 3)
        return 0;
    if (security.securityLevel >= snmppp::SNMP_SECURITY_LEVEL_AUTH_NOPRIV &&
        !snmppp::usmAuthProtocolSupported(security.authProtocol))
        return -312;
    if (security.securityLevel == snmppp::SNMP_SECURITY_LEVEL_AUTH_PRIV &&
        !snmppp::usmPrivProtocolSupported(security.privProtocol))
        return -313;
    return 0;
}

// For version 3 the user name alone decides and the communities are ignored. In the other versions
// a Set looks at the write community and does not fall back on the read community, nor the
// reverse.
CvSNMPErrorCode CvSNMPMissingSetting(const CvSNMPSecurity& security, bool set)
{
    if (security.version == snmppp::version3)
        return security.securityName.empty() ? -528 : 0;
    if (set)
        return security.writeCommunity.empty() ? -530 : 0;
    return security.readCommunity.empty() ? -529 : 0;
}

snmppp::Snmp* CvSNMPGlobalSession()
{
    return g_session;
}

// Raises at the first step that fails, and in that case the event processor is not started.
CvSNMPDefaults CvSNMPInitialize(const std::string& directory)
{
    int status = 0;
    // The session lives until the program ends; the pointer is kept even when it failed.
    g_session = new snmppp::Snmp(status, 0);
    if (status != 0)
        CvSNMPRaise(-506);

    std::string dir = directory.empty() ? snmppp::snmpStateDir() : directory;
    std::string path = CvSNMPBootFilePath(dir);
    unsigned boots = 0;
    int st = snmppp::getBootCounter(path, kCvSNMPEngineId, boots);
    // The comparison lets a status equal to or above the file-open error pass, so a counter file
    // that cannot be opened does not stop the start. Boots then keeps its initial 0 unless the
    // call has set it, and the first run uses 1.
    if (st < snmppp::SNMPv3_FILEOPEN_ERROR)
        CvSNMPRaise(-507);
    // The increased counter is stored before the engine uses it. SNMPv3 peers judge the timeliness
    // of messages by boots and time, so a number used but not saved could come up again after a
    // restart.
    if (snmppp::saveBootCounter(path, kCvSNMPEngineId, boots + 1) != 0)
        CvSNMPRaise(-508);
    snmppp::mpInit(g_session, kCvSNMPEngineId, boots + 1);

    // The starting settings address an agent on this machine with SNMPv1, taking the communities
    // from the registry.
    CvSNMPDefaults defaults;
    defaults.device = CvSNMPDevice{"127.0.0.1", 161};
    CvSNMPSecurity& sec = defaults.security;
    sec.version = snmppp::version1;
    sec.readCommunity = plat::regReadString(plat::Hive::LocalMachine, kCvSNMPSettingsKey, "Read Community");
    sec.writeCommunity = plat::regReadString(plat::Hive::LocalMachine, kCvSNMPSettingsKey, "Write Community");
    sec.securityModel = snmppp::SNMP_SECURITY_MODEL_V1;
    sec.securityLevel = snmppp::SNMP_SECURITY_LEVEL_NOAUTH_NOPRIV;
    sec.authProtocol = snmppp::SNMP_AUTHPROTOCOL_NONE;
    sec.privProtocol = snmppp::SNMP_PRIVPROTOCOL_NONE;

    SnmpEventProcessor::instance().start();
    return defaults;
}

// ---- SnmpEventProcessor ----

SnmpEventProcessor& SnmpEventProcessor::instance()
{
    static SnmpEventProcessor p;
    return p;
}

// The hook goes first, since it captures this object and must not be called once the object is
// gone.
SnmpEventProcessor::~SnmpEventProcessor()
{
    snmppp::SNMPSetSocketsChangedHook({});
    // Static objects go after the application object: only a timer of a live application is stopped.
    if (QCoreApplication::instance()) {
        for (auto& [fd, w] : notifiers_)
            delete w.notifier;
        if (timer_) {
            timer_->stop();
            // Deleting the timer runs the destroyed handler from start, which already clears the
            // pointer and the map. The lines after the block cover the case without an
            // application.
            delete timer_;
        }
    }
    notifiers_.clear();
    timer_ = nullptr;
}

// May be called again, also after stop: the timer, its connections and the hook are set up once
// per application, and later calls just resume watching.
void SnmpEventProcessor::start()
{
    if (!timer_) {
        // Owned by the application: it goes with it, before the static processor does.
        timer_ = new QTimer(QCoreApplication::instance());
        // The notifiers are children of the application too, so the map merely drops its pointers
        // here. With the timer pointer null, the other methods do nothing with the timer or
        // notifiers.
        QObject::connect(timer_, &QObject::destroyed, [this] {
            timer_ = nullptr;
            notifiers_.clear();
        });
        timer_->setSingleShot(true);
        timer_->setTimerType(Qt::PreciseTimer);
        QObject::connect(timer_, &QTimer::timeout, [this] { tick(); });
        snmppp::SNMPSetSocketsChangedHook([this] { watchSockets(); });
    }
    // Must be set before watchSockets, which enables notifiers and arms the timer only when
    // started.
    started_ = true;
    watchSockets();
    enableWatch(!busy_);
}

// The hook, timer and notifiers stay in place for a later start. When called during a tick, the
// cleared flag also keeps that tick from switching the watch on again at its end.
void SnmpEventProcessor::stop()
{
    started_ = false;
    if (timer_)
        timer_->stop();
    enableWatch(false);
}

bool SnmpEventProcessor::active() const
{
    return timer_ && started_;
}

// The timer is single-shot, armed for the next retry or time-out of the requests waiting (none
// while nothing waits: an idle program sleeps). One armed sooner than needed is left as it is: its
// tick arms it again.
void SnmpEventProcessor::armTimer()
{
    if (!timer_)
        return;
    // A stopped or busy processor is treated like one with nothing waiting, so the timer is
    // stopped; tick arms it again when it has finished.
    const int ms = started_ && !busy_ ? snmppp::SNMPNextEventMs() : -1;
    if (ms < 0) {
        if (timer_->isActive())
            timer_->stop();
        return;
    }
    // Due times are absolute milliseconds, so that they can be compared across calls. With the
    // timer armed for 5000 and the clock at 4200, an event in 3000 ms is due at 7200 and the timer
    // stays, while one in 300 ms is due at 4500 and restarts it.
    const qint64 due = QDeadlineTimer::current().deadline() + ms;
    if (timer_->isActive() && armedDue_ <= due)
        return;
    armedDue_ = due;
    timer_->start(ms);
}

// Keeps one read notifier per socket of the requests waiting. The notifier of a socket that waits
// for nothing more is switched off at once and kept for the socket's next request (a walk goes on
// on the same socket); beyond a few such spares, the oldest go when control is back in the event
// loop.
void SnmpEventProcessor::watchSockets()
{
    if (!timer_)
        return;
    constexpr std::size_t kSpareWatches = 4;
    const std::vector<int> fds = snmppp::SNMPPendingSockets();
    auto wanted = [&fds](int fd) { return std::find(fds.begin(), fds.end(), fd) != fds.end(); };
    std::size_t spares = 0;
    for (auto it = notifiers_.begin(); it != notifiers_.end();) {
        Watch& w = it->second;
        w.wanted = wanted(it->first);
        if (!w.wanted) {
            w.notifier->setEnabled(false);
            if (++spares > kSpareWatches) {
                // The call may come through the hook from within this notifier's own activated
                // signal, where deleting it at once would destroy the sender while it is still
                // emitting.
                w.notifier->deleteLater();
                it = notifiers_.erase(it);
                continue;
            }
        }
        ++it;
    }
    // During a tick this is false, so a request sent from a callback gets its notifier at once but
    // switched off. A new QSocketNotifier starts enabled, which is why the state is compared and
    // set below for new ones too.
    const bool on = !busy_ && started_;
    for (int fd : fds) {
        Watch& w = notifiers_[fd];
        w.wanted = true;
        if (!w.notifier) {
            w.notifier = new QSocketNotifier(fd, QSocketNotifier::Read, QCoreApplication::instance());
            QObject::connect(w.notifier, &QSocketNotifier::activated, [this, fd] { tick(fd); });
        }
        if (w.notifier->isEnabled() != on)
            w.notifier->setEnabled(on);
    }
    armTimer();
}

// Spare notifiers are passed over: they stay off until watchSockets finds their socket waiting
// again.
void SnmpEventProcessor::enableWatch(bool on)
{
    for (auto& [fd, w] : notifiers_)
        if (w.wanted && w.notifier->isEnabled() != on)
            w.notifier->setEnabled(on);
}

// Both sources end here: a notifier passes its ready socket, the timer uses the default argument.
void SnmpEventProcessor::tick(int readySocket)
{
    // A callback can run a nested event loop, for example by showing a message box, and a tick
    // arriving there must not enter the library a second time.
    if (busy_)
        return;
    busy_ = true;
    // A socket stays readable until its data is taken, so an enabled notifier would keep firing in
    // such a nested loop.
    enableWatch(false);
    if (g_session)
        snmppp::SNMPProcessPendingEvents(readySocket);
    // Has to be cleared before the calls below, which would otherwise leave the notifiers off and
    // the timer stopped.
    busy_ = false;
    // Tested again because a callback may have stopped the processor or ended the application in
    // the meantime.
    if (timer_ && started_) {
        watchSockets();
        enableWatch(true);
    }
    armTimer();
}

} // namespace cvsnmp
