#pragma once
// Trap alarm mail without widgets: the alarm rules and daily times (TrapMailList.ini), matching a
// trap against the rules, the timers' decisions, the SMTP settings (Mail.ini) and the sender that
// keeps the pending mail body and delivers it through libcurl on a worker thread.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace netmgr {

// One alarm rule: Kind 1 matches a source address (Qualifier: trap type name or "All"), Kind 2 an
// OID prefix (Qualifier: source address or "All").
class TrapMailAlarmCondiction {
public:
    std::int32_t Kind = 0;
    std::string Match;
    std::string Qualifier;
    std::string AlarmMessage;
};

// One timing entry: Kind 1 a daily time "HH:MM", Kind 2 the interval's minutes text.
class TrapMailScheduleData {
public:
    std::int32_t Kind = 0;
    std::string Value;
};

} // namespace netmgr

namespace netmgr::trapmail {

inline constexpr const char* kTrapMailListName = "TrapMailList.ini";
inline constexpr const char* kMailIniName = "Mail.ini";
inline constexpr std::uint32_t kDefaultIntervalMs = 3600000;
// A body longer than this goes out at the next schedule tick.
inline constexpr std::size_t kScheduleBodyLimit = 500;
// The longest one send may take, connection included, unless set otherwise.
inline constexpr long kDefaultTimeLimitSeconds = 60;

// "1 line", "2 lines": a count with the word for it.
std::string counted(std::size_t n, std::string_view one, std::string_view many);

// The alarm level names by generic trap type 0..6; empty outside.
std::string_view alarmLevelName(std::int32_t genericType);

enum class SendMode { Keep, Both, Interval, Schedule, Disabled };

// What TrapMailList.ini holds.
struct TrapMailList {
    std::vector<TrapMailAlarmCondiction> alarms;
    std::vector<TrapMailScheduleData> schedule;
    SendMode mode = SendMode::Keep;
    std::optional<std::uint32_t> intervalMs; // set when the file has a TrapMailInterval section
};

// Reads the file; a missing file is an empty list, an unreadable one nullopt.
std::optional<TrapMailList> readTrapMailList(const std::string& path);

// The mail lines a trap adds, one per matching rule in rule order. OID rules beginning "1" are
// rewritten to ".iso" in place, as the trap texts print OIDs. A line names the trap by `trapName`
// when given (its OID, or its enterprise and numbers), else by `oidText`.
std::vector<std::string> matchTrap(std::vector<TrapMailAlarmCondiction>& rules, std::string_view oidText,
                                   std::string_view sourceIp, std::int32_t genericType, std::string_view timeText,
                                   std::string_view trapName = {});

// Whether a schedule tick at hour:minute sends a body of `bodyLines` lines.
bool scheduleDue(const std::vector<TrapMailScheduleData>& schedule, int hour, int minute, std::size_t bodyLines);

// The rules dialog's content, as "OK" writes it.
struct TrapMailListContent {
    struct IpRule {
        std::string ip, level, message;
    };
    struct OidRule {
        std::string oid, ip, message;
    };
    std::vector<IpRule> ipRules;
    std::vector<OidRule> oidRules;
    bool interval = true;
    bool schedule = true;
    std::string intervalText;
    std::vector<std::pair<std::string, std::string>> times; // two-digit hour and minute
};
// The whole file: IP rules, OID rules, the mode, the interval (with it on) and the daily times
// (with them on).
std::string buildTrapMailList(const TrapMailListContent& content);

// A dotted IPv4 address whose first part is 1 to 223.
bool isValidIPAddress(std::string_view text);

// The addresses of a receiver or CC text: split at commas outside double quotes, trimmed, empty
// pieces skipped.
std::vector<std::string> splitAddresses(std::string_view text);
// The mailbox part of one address ("Name <a@b>" gives "a@b").
std::string mailbox(std::string_view address);

// The nine settings of Mail.ini. What the user did not set is empty (the port is SMTP's own):
// no server, account, password, name or address stands in for one nobody gave.
struct SmtpSettings {
    std::string serverName;
    std::string serverPortText = "25";
    std::int32_t serverPort = 25;
    std::string serverUser;
    std::string serverPassword;
    std::string userName;
    std::int32_t authType = 0;
    std::string personalEmail;
    std::string trapEmail;
    std::string ccEmail;
    bool operator==(const SmtpSettings&) const = default;
};

// Reads Mail.ini over `into` (a missing file gives the defaults). The password is stored sealed.
// Returns false on a bad value; the keys read before it keep their new values.
bool readSmtpSettings(const std::string& path, SmtpSettings& into, const SmtpSettings& defaults);
// Writes the nine keys (password sealed), keeping the file's other lines; the file is mode 0600.
bool writeSmtpSettings(const std::string& path, const SmtpSettings& settings);

// The file that keeps the pending lines for the next start when the program ends before a send
// carried them; one line of the body per line of the file.
inline constexpr const char* kUnsentMailName = "TrapMailUnsent.txt";
// The closing line a mail ends with ("10:15:29 Trap Message End"), as earlier versions of the
// program kept it with the lines of a failed send.
bool isClosingLine(const std::string& line);
// The text of a kept file: one line of the body per line, a line break in a line made a blank.
std::string unsentMailText(std::span<const std::string> lines);
// The lines of a kept file's text.
std::vector<std::string> parseUnsentMail(std::string_view text);
// Writes the lines (mode 0600, in one step); false, with the file and the reason in `error`, when
// the file cannot be written.
bool writeUnsentMail(const std::string& path, const std::vector<std::string>& lines, std::string* error = nullptr);
// The lines kept by writeUnsentMail; empty when there is no file, nullopt when it cannot be read.
std::optional<std::vector<std::string>> readUnsentMail(const std::string& path);

// The most one mail may carry when the server announces no size of its own (SIZE in its EHLO
// answer): 10 MB.
inline constexpr std::size_t kDefaultMailSizeLimit = 10'000'000;
// How long the server may take to answer the end of a mail (RFC 5321: 10 minutes). Giving up
// sooner sends the mail again once the server has taken it after all.
inline constexpr long kMailEndReplySeconds = 600;

// The outcome of one send: the pending lines, oldest first, in as many mails as the server's size
// limit needs.
struct SendResult {
    bool connectFailed = false; // the server could not be reached
    bool ok = false;            // every mail was taken
    std::string reason;         // when not ok: the server's own reply, else libcurl's reason
    std::size_t sentLines = 0;  // body lines the mails the server took carried (the first of the body)
    std::size_t mails = 0;      // mails the server took
    bool nothing = false;       // a send only with lines found none: no mail went, nothing is said
};

// Where a send stands in the lines it carries: how many it has read, and where the next one starts
// (the part of the pending lines it is in, and the place in that part).
struct MailPosition {
    std::size_t lines = 0;     // lines read since the send's start
    std::size_t part = 0;      // the part the next line is in
    std::uint64_t offset = 0;  // where in that part it starts
    std::size_t partLines = 0; // lines read of that part
    std::size_t records = 0;   // what was read of that part: its lines and what was passed over
    bool operator==(const MailPosition&) const = default;
};

// The lines of one send, as its worker thread reads them, a piece at a time.
class MailSource {
public:
    virtual ~MailSource() = default;
    // The next line; false at the end, or when it cannot be read (failure() then says why).
    virtual bool next(std::string& line) = 0;
    virtual MailPosition where() const = 0;
    // Back to a position it stood at.
    virtual void seek(const MailPosition& at) = 0;
    virtual std::string failure() const { return {}; }
};

// The pending lines, kept by the sender's owner: each send reads those of its start from it.
class MailStore {
public:
    virtual ~MailStore() = default;
    virtual std::size_t count() = 0;
    // The lines pending now, for one send (`forSend`; else for a look); lines that come meanwhile
    // are the next send's.
    virtual std::unique_ptr<MailSource> open(bool forSend) = 0;
};

// The pending body and the one sending operation. A send runs on a worker thread; its outcome
// reaches `done` through `post`, which must run the function on the owner's thread. Sends never
// overlap; a send carries the body as it stood at its start, in mails each within the size the
// server takes (its header, its lines and the closing line), over one connection, reading the
// lines a piece at a time. The body is the sender's own (appendLine), or the owner's store
// (setStore): then the owner takes the lines of each mail the server took out of it, when told
// (Accepted); the sender's own loses them when the send reports.
class TrapMailSender {
public:
    using Post = std::function<void(std::function<void()>)>;
    using Done = std::function<void(const SendResult&)>;
    // Called on the worker thread the moment the server has taken a mail (its positive reply to
    // the end of the data), with where the mails taken so far end in the lines the send carries
    // (`at`; `lines` of them), before anything else of the send happens: the owner marks them sent
    // on disk there, so that a program killed between the server's taking and `done` does not
    // send them again. The send is not abandoned while it runs, and it never runs after `abandon`
    // has returned.
    using Accepted = std::function<void(std::size_t lines, const MailPosition& at)>;

    explicit TrapMailSender(Post post);
    ~TrapMailSender(); // abandons a running send, waiting no more than a second for it
    TrapMailSender(const TrapMailSender&) = delete;
    TrapMailSender& operator=(const TrapMailSender&) = delete;

    void appendLine(std::string line);
    // Puts lines before the pending ones (those kept from the last run).
    void insertFront(const std::vector<std::string>& lines);
    // The owner's store holds the body from here on (it outlives the sender's sends).
    void setStore(MailStore* store);
    // How many lines are pending; all of them (read whole: for a look, not for a backlog).
    std::size_t pending() const;
    std::vector<std::string> body() const;
    bool busy() const;

    // Starts sending the body with the closing line `timeText + bodySuffix` after it (the closing
    // line is the mail's, never the body's: retries during an outage do not grow the mail, and no
    // closing line is kept as a body line). When a send runs: returns
    // false and does nothing, or, with `queue`, starts this one when that has finished. With
    // `onlyWithLines` no mail goes without a line of the body: a send that finds none (the lines
    // counted went meanwhile) reports `nothing`, and a later mail of the send that would carry
    // none is not ended.
    bool send(const SmtpSettings& settings, bool verifyCertificate, std::string subjectSuffix, std::string bodySuffix,
              std::function<std::string()> timeText, Done done, bool queue = false, Accepted accepted = {},
              bool onlyWithLines = false);

    // Limits of a send (seconds): the connection, and the wait for each server reply but the one to
    // the end of a mail (kMailEndReplySeconds).
    void setTimeouts(long connectSeconds, long replySeconds);
    // The longest one mail may take to be handed over (seconds), its connection included and the
    // wait for the server's answer to its end not; 0 or less gives the default.
    void setTimeLimit(long seconds);

    // Stops a running send and the queued ones, waiting at most `wait` for the transfer to end;
    // nothing of them is reported. A mail handed over whole goes on waiting for the server's answer
    // meanwhile: an answer that comes within `wait` counts (the mail was taken). True when a send
    // was running: its lines stay in the body, but for those of the mails the server had taken.
    // `unanswered` tells whether a mail had been handed over whole and its answer had not come: the
    // server may have taken it, and it may arrive again.
    bool abandon(std::chrono::milliseconds wait, bool* unanswered = nullptr);

private:
    struct State;
    std::shared_ptr<State> state_;
};

} // namespace netmgr::trapmail
