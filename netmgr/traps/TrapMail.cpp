#include "TrapMail.h"

#include <plat/IniFile.h>
#include <plat/Paths.h>
#include <plat/QtText.h>
#include <plat/SecretBox.h>
#include <plat/Text.h>

#include <curl/curl.h>
#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <ctime>
#include <deque>
#include <filesystem>
#include <mutex>
#include <system_error>
#include <thread>

#include <sys/socket.h>
#include <unistd.h>

namespace netmgr::trapmail {

namespace {

constexpr std::array<std::string_view, 7> levelNames{"Cold Start",   "Warm Start",    "Link Down", "Link UP",
                                                     "Auth.Failure", "Neighbor Loss", "Enterprise"};

// The blanks around a setting's value or an address.
constexpr std::string_view kBlanks = " \t";

std::optional<std::int64_t> decimal(std::string_view s)
{
    std::int64_t v = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (s.empty() || ec != std::errc{} || p != s.data() + s.size())
        return std::nullopt;
    return v;
}

// Reads a whole file; nullopt when it exists but cannot be read, "" when it is missing.
std::optional<std::string> readWhole(const std::string& path, bool& missing)
{
    std::error_code ec;
    missing = !std::filesystem::exists(path, ec);
    if (missing)
        return std::string{};
    std::string content;
    if (std::filesystem::is_directory(path, ec) || !plat::readFile(path, content))
        return std::nullopt;
    return content;
}

// Appends `s` with its line breaks made blanks: a header value, or a line of the body, stays one line.
void appendOneLine(std::string& out, std::string_view s)
{
    const std::size_t at = out.size();
    out += s;
    std::replace_if(
        out.begin() + static_cast<std::ptrdiff_t>(at), out.end(), [](char c) { return c == '\r' || c == '\n'; }, ' ');
}

// Header values carry no line breaks.
std::string headerText(std::string_view s)
{
    std::string out;
    appendOneLine(out, s);
    return out;
}

// A line of the body as the mail declares it, UTF-8, its line breaks made blanks: a line that is
// no UTF-8 is read as Latin-1, as the windows show such text, so that each of its bytes stays a
// character of its own.
std::string bodyLineText(std::string_view line)
{
    std::string out;
    if (std::any_of(line.begin(), line.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; }))
        appendOneLine(out, plat::fromQ(plat::toQ(std::string(line))));
    else
        appendOneLine(out, line);
    return out;
}

std::string joinAddresses(const std::vector<std::string>& list)
{
    std::string out;
    for (auto& a : list)
        out += (out.empty() ? "" : ", ") + headerText(a);
    return out;
}

} // namespace

std::string counted(std::size_t n, std::string_view one, std::string_view many)
{
    return fmt::format("{} {}", n, n == 1 ? one : many);
}

std::string_view alarmLevelName(std::int32_t genericType)
{
    return genericType >= 0 && genericType < 7 ? levelNames[static_cast<std::size_t>(genericType)] : std::string_view{};
}

std::optional<TrapMailList> readTrapMailList(const std::string& path)
{
    bool missing = false;
    auto text = readWhole(path, missing);
    if (!text)
        return std::nullopt;
    auto doc = plat::IniDocument::parse(*text);
    TrapMailList list;
    const std::string set = doc.readString("TrapIntervalSeting", "Set");
    if (set == "Both")
        list.mode = SendMode::Both;
    else if (set == "Inerval")
        list.mode = SendMode::Interval;
    else if (set == "Schedule")
        list.mode = SendMode::Schedule;
    else if (set == "Disabled")
        list.mode = SendMode::Disabled;
    for (const auto& name : doc.sections()) {
        if (name.compare(0, 3, "OID") == 0) {
            list.alarms.push_back({2, doc.readString(name, "OID"), doc.readString(name, "IP Address"),
                                   doc.readString(name, "Alarm Message")});
        } else if (name.compare(0, 2, "IP") == 0) {
            list.alarms.push_back({1, doc.readString(name, "IP Address"), doc.readString(name, "Alarm Level"),
                                   doc.readString(name, "Alarm Message")});
        } else if (name.compare(0, 8, "Schedule") == 0) {
            list.schedule.push_back({1, doc.readString(name, "time")});
        } else if (name == "TrapMailInterval") {
            std::string times = doc.readString(name, "Times");
            list.schedule.push_back({2, times});
            auto minutes = decimal(times);
            list.intervalMs = minutes && *minutes >= 0 && *minutes <= 71582
                                  ? static_cast<std::uint32_t>(*minutes * 60000)
                                  : kDefaultIntervalMs;
        }
    }
    return list;
}

std::vector<std::string> matchTrap(std::vector<TrapMailAlarmCondiction>& rules, std::string_view oidText,
                                   std::string_view sourceIp, std::int32_t genericType, std::string_view timeText,
                                   std::string_view trapName)
{
    const std::string_view named = trapName.empty() ? oidText : trapName;
    std::vector<std::string> lines;
    for (auto& rule : rules) {
        bool match = false;
        if (rule.Kind == 1) {
            match =
                sourceIp == rule.Match &&
                (rule.Qualifier == "All" || (!rule.Qualifier.empty() && rule.Qualifier == alarmLevelName(genericType)));
        } else if (rule.Kind == 2) {
            if (!rule.Match.empty() && rule.Match.front() == '1')
                rule.Match.replace(0, 1, ".iso");
            match = oidText.substr(0, rule.Match.size()) == rule.Match && oidText.size() >= rule.Match.size() &&
                    (rule.Qualifier == "All" || rule.Qualifier == sourceIp);
        }
        if (match) {
            std::string line = "Device-";
            line.append(sourceIp).append("  ").append(timeText).append("  ").append(named).append("  ");
            line += rule.AlarmMessage;
            lines.push_back(std::move(line));
        }
    }
    return lines;
}

bool scheduleDue(const std::vector<TrapMailScheduleData>& schedule, int hour, int minute, std::size_t bodyLines)
{
    auto dropZero = [](std::string s) { return !s.empty() && s.front() == '0' ? s.substr(1) : s; };
    for (const auto& e : schedule) {
        if (e.Kind == 2)
            continue;
        if (e.Kind != 1)
            continue;
        if (e.Value.size() < 5)
            return false;
        const bool due = dropZero(e.Value.substr(0, 2)) == std::to_string(hour) &&
                         dropZero(e.Value.substr(3, 2)) == std::to_string(minute);
        if (due ? bodyLines >= 1 : bodyLines > kScheduleBodyLimit)
            return true;
    }
    return false;
}

std::string buildTrapMailList(const TrapMailListContent& c)
{
    plat::IniDocument doc = plat::IniDocument::parse("");
    for (const auto& r : c.ipRules) {
        const std::string name = "IP-" + r.ip + "-" + r.level;
        doc.writeString(name, "IP Address", r.ip);
        doc.writeString(name, "Alarm Level", r.level);
        doc.writeString(name, "Alarm Message", r.message);
    }
    for (const auto& r : c.oidRules) {
        const std::string name = "OID-" + r.oid + "-" + r.message;
        doc.writeString(name, "OID", r.oid);
        doc.writeString(name, "IP Address", r.ip);
        doc.writeString(name, "Alarm Message", r.message);
    }
    doc.writeString("TrapIntervalSeting", "Set",
                    c.interval && c.schedule ? "Both"
                    : c.interval             ? "Inerval"
                    : c.schedule             ? "Schedule"
                                             : "Disabled");
    if (c.interval)
        doc.writeString("TrapMailInterval", "Times", c.intervalText);
    if (c.schedule)
        for (const auto& [h, m] : c.times)
            doc.writeString("Schedule:" + h + "-" + m, "time", h + ":" + m);
    return doc.serialize();
}

bool isValidIPAddress(std::string_view text)
{
    const auto dot = text.size() > 1 ? text.substr(0, text.size() - 1).find('.') : std::string_view::npos;
    if (dot == 0)
        return false;
    if (dot != std::string_view::npos) {
        auto first = decimal(text.substr(0, dot));
        if (!first || *first > 223)
            return false;
    }
    int dots = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '.')
            continue;
        if (i + 1 < text.size() && text[i + 1] == '.')
            return false;
        ++dots;
    }
    if (dots != 3)
        return false;
    // Four decimal parts of 0..255 (the dotted form inet_addr accepts with three dots).
    std::uint32_t address = 0;
    std::size_t start = 0;
    for (int part = 0; part < 4; ++part) {
        const std::size_t end = part == 3 ? text.size() : text.find('.', start);
        auto v = decimal(text.substr(start, end - start));
        if (!v || *v < 0 || *v > 255)
            return false;
        address = (address << 8) | static_cast<std::uint32_t>(*v);
        start = end + 1;
    }
    return address >= 0x01000000u;
}

std::vector<std::string> splitAddresses(std::string_view text)
{
    std::vector<std::string> out;
    std::string piece;
    bool quoted = false;
    auto flush = [&] {
        auto t = plat::trimmed(piece, kBlanks);
        if (!t.empty())
            out.emplace_back(t);
        piece.clear();
    };
    for (char c : text) {
        if (c == '"')
            quoted = !quoted;
        if (c == ',' && !quoted)
            flush();
        else
            piece += c;
    }
    flush();
    return out;
}

std::string mailbox(std::string_view address)
{
    auto open = address.rfind('<');
    auto close = address.rfind('>');
    if (open != std::string_view::npos && close != std::string_view::npos && close > open)
        return std::string(plat::trimmed(address.substr(open + 1, close - open - 1), kBlanks));
    return std::string(plat::trimmed(address, kBlanks));
}

bool readSmtpSettings(const std::string& path, SmtpSettings& into, const SmtpSettings& defaults)
{
    bool missing = false;
    auto text = readWhole(path, missing);
    if (!text)
        return false;
    auto doc = plat::IniDocument::parse(*text);
    into.serverName = doc.readString("Smtp", "ServerName", defaults.serverName);
    std::string port = doc.readString("Smtp", "ServerPort", defaults.serverPortText);
    auto portValue = decimal(plat::trimmed(port, kBlanks));
    if (!portValue || *portValue < 0 || *portValue > 0x7fffffff)
        return false;
    into.serverPortText = port;
    into.serverPort = static_cast<std::int32_t>(*portValue);
    into.serverUser = doc.readString("Smtp", "ServerUser", defaults.serverUser);
    into.serverPassword = doc.valueExists("Smtp", "ServerPassword")
                              ? plat::openSecret(doc.readString("Smtp", "ServerPassword"))
                              : defaults.serverPassword;
    into.userName = doc.readString("Smtp", "UserName", defaults.userName);
    auto auth = decimal(plat::trimmed(doc.readString("Smtp", "SMTPAuthenticationType"), kBlanks));
    into.authType = auth && *auth >= INT32_MIN && *auth <= INT32_MAX    ? static_cast<std::int32_t>(*auth)
                    : doc.valueExists("Smtp", "SMTPAuthenticationType") ? 0
                                                                        : defaults.authType;
    into.personalEmail = doc.readString("Email", "PersonalEmail", defaults.personalEmail);
    into.trapEmail = doc.readString("Email", "TrapEmail", defaults.trapEmail);
    into.ccEmail = doc.readString("Email", "CCEmail", defaults.ccEmail);
    return true;
}

bool writeSmtpSettings(const std::string& path, const SmtpSettings& s)
{
    bool missing = false;
    auto text = readWhole(path, missing);
    if (!text)
        return false;
    auto doc = plat::IniDocument::parse(*text);
    std::string sealed;
    try {
        sealed = plat::sealSecret(s.serverPassword);
    } catch (const std::exception&) {
        return false;
    }
    doc.writeString("Smtp", "ServerName", s.serverName);
    doc.writeString("Smtp", "ServerPort", s.serverPortText);
    doc.writeString("Smtp", "ServerUser", s.serverUser);
    doc.writeString("Smtp", "ServerPassword", sealed);
    doc.writeString("Smtp", "UserName", s.userName);
    doc.writeString("Smtp", "SMTPAuthenticationType", std::to_string(s.authType));
    doc.writeString("Email", "PersonalEmail", s.personalEmail);
    doc.writeString("Email", "TrapEmail", s.trapEmail);
    doc.writeString("Email", "CCEmail", s.ccEmail);
    return plat::writeFileAtomic(path, doc.serialize(), nullptr, plat::kPrivateFile);
}

bool isClosingLine(const std::string& line)
{
    std::string_view rest(line);
    if (rest.size() < 8 || rest[2] != ':' || rest[5] != ':')
        return false;
    for (std::size_t i : {0, 1, 3, 4, 6, 7})
        if (rest[i] < '0' || rest[i] > '9')
            return false;
    rest.remove_prefix(8);
    return plat::trimmedLeft(rest, " ") == "Trap Message End";
}

std::string unsentMailText(std::span<const std::string> lines)
{
    std::size_t size = 0;
    for (const auto& line : lines)
        size += line.size() + 1;
    std::string text;
    text.reserve(size);
    for (const auto& line : lines) {
        appendOneLine(text, line);
        text += '\n';
    }
    return text;
}

std::vector<std::string> parseUnsentMail(std::string_view text)
{
    std::vector<std::string> lines;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string_view::npos)
            end = text.size();
        lines.emplace_back(text.substr(pos, end - pos));
        pos = end + 1;
    }
    return lines;
}

bool writeUnsentMail(const std::string& path, const std::vector<std::string>& lines, std::string* error)
{
    return plat::writeFileAtomic(path, unsentMailText(lines), error, plat::kPrivateFile);
}

std::optional<std::vector<std::string>> readUnsentMail(const std::string& path)
{
    std::error_code ec;
    if (!std::filesystem::exists(path, ec) && !ec)
        return std::vector<std::string>{};
    std::string text;
    if (!plat::readFile(path, text))
        return std::nullopt;
    return parseUnsentMail(text);
}

// ---- sending -------------------------------------------------------------------------------

// One send as its worker and the sender's owner share it: the owner may abandon it (the window
// closes), which wakes the transfer and stops it at once. Outside the anonymous namespace: the
// sender's state, a type with external linkage, holds it.
struct Transfer {
    std::mutex mutex;
    std::condition_variable ended;
    CURLM* multi = nullptr; // while the transfer runs
    bool abandoned = false;
    // Abandoned and waited for as long as the owner would: nothing the server says counts any more.
    bool closed = false;
    bool finished = false;
    bool awaitingEnd = false;      // a mail was handed over whole; the server's answer has not come
    std::size_t acceptedLines = 0; // body lines of the mails the server took
};

namespace {

// The lines of a send of the sender's own body: a copy of it as the send started.
class LinesSource final : public MailSource {
public:
    explicit LinesSource(std::vector<std::string> lines) : lines_(std::move(lines)) {}
    bool next(std::string& line) override
    {
        if (at_.offset >= lines_.size())
            return false;
        line = lines_[at_.offset++];
        ++at_.lines;
        ++at_.partLines;
        return true;
    }
    MailPosition where() const override { return at_; }
    void seek(const MailPosition& at) override { at_ = at; }

private:
    std::vector<std::string> lines_;
    MailPosition at_;
};

// The sender as the From header names it: the mailbox alone, or after its display name (a quoted
// string, its quotes and backslashes escaped) when one is set.
std::string fromHeader(std::string_view name, std::string_view address)
{
    const std::string box = "<" + headerText(mailbox(address)) + ">";
    const std::string shown = headerText(plat::trimmed(name, kBlanks));
    if (shown.empty())
        return box;
    std::string quoted = "\"";
    for (char c : shown) {
        if (c == '"' || c == '\\')
            quoted += '\\';
        quoted += c;
    }
    return quoted + "\" " + box;
}

std::string rfc2822Date()
{
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    char buf[64];
    std::strftime(buf, sizeof buf, "%a, %d %b %Y %H:%M:%S %z", &tm);
    return buf;
}

struct Job {
    SmtpSettings settings;
    bool verify = true;
    bool login = false;
    std::string subject;
    std::shared_ptr<MailSource> lines;
    std::string closing; // the closing line of every mail
    long connectTimeout = 20;
    long replyTimeout = 30;
    long timeLimit = kDefaultTimeLimitSeconds;
    TrapMailSender::Accepted accepted;
    bool onlyWithLines = false;
};

using Clock = std::chrono::steady_clock;

// One session with the server, mail after mail over one connection, as libcurl reports it: every
// reply line reaches the debug function before libcurl acts on it (and before it sends QUIT), every
// piece of a mail is asked of the read function, and the progress function is called at least once
// a second while libcurl waits inside a call (for the answer to a mail's end, or to QUIT).
struct Session {
    const Job* job = nullptr;
    Transfer* transfer = nullptr;
    CURL* curl = nullptr;
    int socket = -1;           // the connection's, while open
    std::size_t announced = 0; // the size the server announced (SIZE), 0 when none
    std::size_t sizeCap = 0;   // the most a mail may carry now
    MailPosition next;         // the first body line no mail has carried yet
    // The mail being sent, made a piece at a time as libcurl asks for it (the server's EHLO answer
    // is known by then): its header, as many whole lines as its size allows (one at least), its
    // closing line. `data` holds the piece not yet handed over from `pos`.
    enum class Stage { Header, Lines, Closing, Done };
    Stage stage = Stage::Header;
    std::string data;
    std::size_t pos = 0;
    std::size_t room = 0;   // the most its header and lines may take
    std::size_t size = 0;   // its size as sent so far (each line ending in CRLF)
    MailPosition upTo;      // its lines are the body's [next, upTo)
    bool exhausted = false; // it carries the body's last line
    std::string unread;     // why the lines after it could not be read
    bool empty = false;     // it would carry no line, and must carry one: it is not ended
    bool ended = false;     // the whole mail handed over: the next reply is the verdict
    bool endAnswered = false;
    int endCode = 0;
    // The last reply line the server sent ("552 5.3.4 Message too big"), and what waits for one.
    std::string reply;
    bool waiting = false;
    Clock::time_point waitingSince;
    Clock::time_point mailStart;
    // Why the session was given up by the sender itself (time-out, time limit, abandon); empty
    // when libcurl ended it.
    std::string gaveUp;
    bool cut = false;

    bool greeted = false; // the server's first reply on this connection came

    long replyLimit() const { return ended && !endAnswered ? kMailEndReplySeconds : job->replyTimeout; }

    void wait()
    {
        waiting = true;
        waitingSince = Clock::now();
    }

    // The next piece of the mail into `data`; false once it has all been made.
    bool makePiece()
    {
        data.clear();
        pos = 0;
        switch (stage) {
        case Stage::Header: {
            const auto& s = job->settings;
            std::vector<std::string> to = splitAddresses(s.trapEmail);
            std::vector<std::string> cc;
            if (!plat::trimmed(s.ccEmail, kBlanks).empty() && s.ccEmail != "None")
                cc = splitAddresses(s.ccEmail);
            data = "Date: " + rfc2822Date() + "\r\nFrom: " + fromHeader(s.userName, s.personalEmail) +
                   "\r\nTo: " + joinAddresses(to) + "\r\n";
            if (!cc.empty())
                data += "Cc: " + joinAddresses(cc) + "\r\n";
            data += "Subject: " + headerText(job->subject) +
                    "\r\nX-Priority: 2\r\nMIME-Version: 1.0\r\nContent-Type: text/plain; charset=utf-8\r\n"
                    "Content-Transfer-Encoding: 8bit\r\n\r\n";
            const std::size_t cap = announced > 0 ? std::min(announced, sizeCap) : sizeCap;
            // Room for what a server may count beyond the lines as they are sent (its own trace
            // headers, a dot doubled at a line's start).
            room = cap - cap / 50;
            size = data.size() + job->closing.size() + 2;
            MailSource& source = *job->lines;
            if (!(source.where() == next))
                source.seek(next);
            upTo = next;
            exhausted = false;
            stage = Stage::Lines;
            return true;
        }
        case Stage::Lines: {
            MailSource& source = *job->lines;
            const MailPosition before = source.where();
            std::string line;
            if (!source.next(line)) {
                exhausted = true;
                unread = source.failure();
                if (job->onlyWithLines && before.lines == next.lines) {
                    // The lines this mail was to carry went meanwhile: it is given up unended.
                    empty = true;
                    stage = Stage::Done;
                    return false;
                }
            } else if (const std::string text = bodyLineText(line);
                       before.lines > next.lines && size + text.size() + 3 > room) {
                source.seek(before);
            } else {
                size += text.size() + 3;
                data += text;
                data += "\r\n";
                upTo = source.where();
                return true;
            }
            stage = Stage::Closing;
            [[fallthrough]];
        }
        case Stage::Closing:
            appendOneLine(data, job->closing);
            data += "\r\n";
            stage = Stage::Done;
            return true;
        case Stage::Done: break;
        }
        return false;
    }
};

// The size a server announced in its EHLO answer ("250-SIZE 10240000"); 0 when the line is no
// SIZE line or names no limit.
std::size_t announcedSize(std::string_view line)
{
    if (line.size() < 8 || !line.starts_with("250"))
        return 0;
    std::string_view keyword = line.substr(4);
    if (!plat::sameText(keyword.substr(0, 4), "size"))
        return 0;
    keyword.remove_prefix(4);
    keyword = plat::trimmed(keyword, kBlanks);
    std::size_t size = 0;
    auto [p, ec] = std::from_chars(keyword.data(), keyword.data() + keyword.size(), size);
    return ec == std::errc{} && p == keyword.data() + keyword.size() ? size : 0;
}

std::size_t readMail(char* buffer, std::size_t size, std::size_t items, void* user)
{
    auto* s = static_cast<Session*>(user);
    const std::size_t want = size * items;
    std::size_t n = 0;
    while (n < want) {
        if (s->pos == s->data.size() && !s->makePiece()) {
            if (s->empty)
                return CURL_READFUNC_ABORT;
            break;
        }
        const std::size_t piece = std::min(want - n, s->data.size() - s->pos);
        std::memcpy(buffer + n, s->data.data() + s->pos, piece);
        s->pos += piece;
        n += piece;
    }
    if (n == 0 && !s->ended) {
        s->ended = true;
        {
            std::lock_guard lock(s->transfer->mutex);
            s->transfer->awaitingEnd = true;
        }
        // The answer to the end may take as long as RFC 5321 gives it: libcurl waits for it inside
        // one call and would end the wait at its own response time-out.
        curl_easy_setopt(s->curl, CURLOPT_SERVER_RESPONSE_TIMEOUT, kMailEndReplySeconds + 5);
    }
    // Waiting for the server to take the mail's next piece, or to answer its end.
    s->wait();
    return n;
}

int watchReplies(CURL*, curl_infotype type, char* data, std::size_t size, void* user)
{
    auto* s = static_cast<Session*>(user);
    if (type == CURLINFO_HEADER_OUT) {
        s->wait();
        return 0;
    }
    if (type != CURLINFO_HEADER_IN)
        return 0;
    std::string_view line(data, size);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
        line.remove_suffix(1);
    s->waiting = false;
    s->greeted = true;
    s->reply = line;
    if (const std::size_t announced = announcedSize(line); announced > 0)
        s->announced = announced;
    // The last line of the answer to the end of a mail is the server's verdict on it.
    if (!s->ended || s->endAnswered || line.size() < 3 || (line.size() > 3 && line[3] != ' '))
        return 0;
    s->endAnswered = true;
    std::from_chars(line.data(), line.data() + 3, s->endCode);
    // Every other reply (a QUIT's after a refusal) waits the reply time-out again.
    curl_easy_setopt(s->curl, CURLOPT_SERVER_RESPONSE_TIMEOUT, s->job->replyTimeout + 5);
    // A positive completion (2xx) is the server's taking of the mail: from here on its lines are
    // sent, whatever becomes of the rest of the session (an abandoned send's too, until its owner
    // stops waiting for it).
    std::lock_guard lock(s->transfer->mutex);
    s->transfer->awaitingEnd = false;
    if (s->endCode < 200 || s->endCode > 299 || s->transfer->closed)
        return 0;
    s->transfer->acceptedLines = s->upTo.lines;
    if (s->job->accepted)
        s->job->accepted(s->upTo.lines, s->upTo);
    return 0;
}

curl_socket_t openSocket(void* user, curlsocktype, curl_sockaddr* address)
{
    auto* s = static_cast<Session*>(user);
    const int fd = ::socket(address->family, address->socktype | SOCK_CLOEXEC, address->protocol);
    if (fd < 0)
        return CURL_SOCKET_BAD;
    s->socket = fd;
    s->greeted = false;
    s->wait(); // for the connection, and then the greeting
    return fd;
}

int closeSocket(void* user, curl_socket_t fd)
{
    auto* s = static_cast<Session*>(user);
    if (fd == s->socket)
        s->socket = -1;
    return ::close(fd);
}

// Gives the session up at once: the connection is cut, so that nothing of libcurl waits for the
// server any more (nor for the answer to a QUIT it would send).
void cutSession(Session& s, std::string why)
{
    if (s.cut)
        return;
    s.cut = true;
    s.gaveUp = std::move(why);
    if (s.socket >= 0)
        ::shutdown(s.socket, SHUT_RDWR);
    // Before the connection is made: libcurl's own time limit, already past, ends it.
    curl_easy_setopt(s.curl, CURLOPT_TIMEOUT_MS, 1L);
}

// Whether the session must be given up now: abandoned, a reply overdue, or the mail not handed
// over within its time limit. True once it is.
bool overdue(Session& s)
{
    if (s.cut)
        return true;
    {
        // Abandoned: at once, unless the mail was handed over whole and its answer is awaited, for
        // as long as the owner waits.
        std::lock_guard lock(s.transfer->mutex);
        if (s.transfer->closed || (s.transfer->abandoned && !(s.ended && !s.endAnswered))) {
            cutSession(s, "abandoned");
            return true;
        }
    }
    const auto now = Clock::now();
    const long connectTime = s.greeted ? 0 : s.job->connectTimeout;
    if (s.waiting && now - s.waitingSince > std::chrono::seconds(s.replyLimit() + connectTime)) {
        cutSession(
            s, s.ended ? fmt::format("the server did not answer the end of the mail within {} s", kMailEndReplySeconds)
                       : fmt::format("server response timeout: no reply within {} s", s.job->replyTimeout));
        return true;
    }
    if (!s.ended && now - s.mailStart > std::chrono::seconds(s.job->timeLimit)) {
        cutSession(
            s, fmt::format("timed out: the mail was not handed over within its time limit of {} s", s.job->timeLimit));
        return true;
    }
    return false;
}

int watchProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    return overdue(*static_cast<Session*>(user)) ? 1 : 0;
}

// Runs the transfer of one mail until it ends or is given up.
CURLcode performMail(CURLM* multi, Session& s)
{
    curl_multi_add_handle(multi, s.curl);
    CURLcode rc = CURLE_OK;
    // Passes left to a session given up to end; 0 while it is not.
    int endingPasses = 0;
    for (bool running = true; running;) {
        int active = 0;
        if (curl_multi_perform(multi, &active) != CURLM_OK) {
            rc = CURLE_FAILED_INIT;
            break;
        }
        int queued = 0;
        while (CURLMsg* msg = curl_multi_info_read(multi, &queued))
            if (msg->msg == CURLMSG_DONE) {
                rc = msg->data.result;
                running = false;
            }
        if (!running)
            break;
        if (endingPasses == 0 && overdue(s))
            endingPasses = 100;
        if (endingPasses > 0 && --endingPasses == 0) {
            rc = CURLE_OPERATION_TIMEDOUT;
            break;
        }
        curl_multi_poll(multi, nullptr, 0, endingPasses > 0 ? 10 : 1000, nullptr);
    }
    curl_multi_remove_handle(multi, s.curl);
    return rc;
}

// A refusal of a mail for its size (RFC 1870's 552, or the enhanced status 5.3.4).
bool refusedForSize(const Session& s)
{
    return s.endCode == 552 || s.reply.find("5.3.4") != std::string::npos;
}

SendResult deliver(const Job& job, Transfer& transfer)
{
    SendResult result;
    if (job.onlyWithLines) {
        // Nothing is said, nor a server asked, for a send whose lines went before it started.
        MailSource& source = *job.lines;
        const MailPosition first = source.where();
        std::string line;
        const bool any = source.next(line);
        source.seek(first);
        if (!any && source.failure().empty()) {
            result.ok = true;
            result.nothing = true;
            return result;
        }
    }
    const auto& s = job.settings;
    std::vector<std::string> to = splitAddresses(s.trapEmail);
    std::vector<std::string> cc;
    if (!plat::trimmed(s.ccEmail, kBlanks).empty() && s.ccEmail != "None")
        cc = splitAddresses(s.ccEmail);
    if (plat::trimmed(s.serverName, kBlanks).empty()) {
        result.reason = "no SMTP server is set (Trap Mail SMTP Setting)";
        return result;
    }
    if (to.empty()) {
        result.reason = "no receiver mail address is set (Trap Mail SMTP Setting)";
        return result;
    }
    CURL* curl = curl_easy_init();
    CURLM* multi = curl_multi_init();
    if (curl == nullptr || multi == nullptr) {
        curl_easy_cleanup(curl);
        curl_multi_cleanup(multi);
        result.reason = "libcurl could not start";
        return result;
    }
    {
        std::lock_guard lock(transfer.mutex);
        transfer.multi = multi;
    }
    char error[CURL_ERROR_SIZE] = {};
    std::string url = "smtp://" + s.serverName + ":" + std::to_string(s.serverPort);
    curl_slist* rcpt = nullptr;
    for (auto* list : {&to, &cc})
        for (auto& a : *list)
            rcpt = curl_slist_append(rcpt, mailbox(a).c_str());
    const std::string mailFrom = mailbox(s.personalEmail);
    Session session;
    session.job = &job;
    session.transfer = &transfer;
    session.curl = curl;
    session.sizeCap = kDefaultMailSizeLimit;
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "smtp");
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, job.connectTimeout);
    // The time limit, each reply's time-out and a mail that stops moving are the session's own
    // watch (overdue): it cuts the connection, which ends every wait of libcurl at once. libcurl's
    // own time-out for a reply stays behind it (it also bounds the QUIT a connection is closed
    // with, which is sent after the last mail, never after a reply that did not come).
    curl_easy_setopt(curl, CURLOPT_MAIL_FROM, mailFrom.c_str());
    curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, rcpt);
    curl_easy_setopt(curl, CURLOPT_READFUNCTION, readMail);
    curl_easy_setopt(curl, CURLOPT_READDATA, &session);
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(curl, CURLOPT_DEBUGFUNCTION, watchReplies);
    curl_easy_setopt(curl, CURLOPT_DEBUGDATA, &session);
    curl_easy_setopt(curl, CURLOPT_VERBOSE, 1L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, watchProgress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &session);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_OPENSOCKETFUNCTION, openSocket);
    curl_easy_setopt(curl, CURLOPT_OPENSOCKETDATA, &session);
    curl_easy_setopt(curl, CURLOPT_CLOSESOCKETFUNCTION, closeSocket);
    curl_easy_setopt(curl, CURLOPT_CLOSESOCKETDATA, &session);
    if (job.login) {
        curl_easy_setopt(curl, CURLOPT_USERNAME, s.serverUser.c_str());
        curl_easy_setopt(curl, CURLOPT_PASSWORD, s.serverPassword.c_str());
        curl_easy_setopt(curl, CURLOPT_LOGIN_OPTIONS, "AUTH=LOGIN");
        // The account and password go only over an encrypted connection: a server that offers no
        // STARTTLS (or whose offer was removed on the way) gets neither, and the send fails.
        curl_easy_setopt(curl, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL));
        curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, job.verify ? 1L : 0L);
        curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, job.verify ? 2L : 0L);
    }
    const std::string server = s.serverName + ":" + std::to_string(s.serverPort);
    CURLcode rc = CURLE_OK;
    bool allCarried = false;
    // Mail after mail, oldest lines first, until every line is carried (one mail at least: a test
    // mail may carry the closing line alone).
    for (;;) {
        session.stage = Session::Stage::Header;
        session.data.clear();
        session.pos = 0;
        session.ended = false;
        session.empty = false;
        session.endAnswered = false;
        session.endCode = 0;
        session.reply.clear();
        session.waiting = false;
        session.mailStart = Clock::now();
        error[0] = '\0';
        curl_easy_setopt(curl, CURLOPT_SERVER_RESPONSE_TIMEOUT, job.replyTimeout + 5);
        curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, 0L);
        rc = performMail(multi, session);
        if (session.empty) {
            // The lines went before a mail of them was ended: what was carried is all there was.
            allCarried = true;
            result.nothing = result.mails == 0;
            break;
        }
        if (rc == CURLE_OK || (session.endAnswered && session.endCode / 100 == 2)) {
            // Taken (a session that failed after the server's answer sent it all the same).
            session.next = session.upTo;
            result.sentLines = session.next.lines;
            ++result.mails;
            if (!session.unread.empty()) {
                result.reason = "the lines waiting to be sent cannot be read: " + session.unread;
                break;
            }
            if (session.exhausted) {
                allCarried = true;
                break;
            }
            std::lock_guard lock(transfer.mutex);
            if (transfer.abandoned)
                break;
            continue;
        }
        if (session.endAnswered && refusedForSize(session) && !session.cut) {
            // Too large for the server after all (no announced size, or one it counts otherwise):
            // the same lines again in mails of half the size, never the same mail again.
            if (session.upTo.lines - session.next.lines > 1) {
                session.sizeCap = session.size / 2;
                continue;
            }
            result.reason = fmt::format("{} refused a mail of one line for its size: {}", server, session.reply);
        }
        break;
    }
    if (allCarried) {
        result.ok = true;
    } else if (result.reason.empty()) {
        double connectTime = 0;
        curl_easy_getinfo(curl, CURLINFO_CONNECT_TIME, &connectTime);
        result.connectFailed = rc == CURLE_COULDNT_CONNECT || rc == CURLE_COULDNT_RESOLVE_HOST ||
                               (rc == CURLE_OPERATION_TIMEDOUT && connectTime <= 0 && session.reply.empty());
        // The server's last reply tells an offer that was refused (STARTTLS answered 4xx/5xx) from
        // no offer at all (the EHLO reply, 250, was the last).
        long reply = 0;
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &reply);
        if (rc == CURLE_USE_SSL_FAILED && reply >= 400)
            result.reason = server + " refused STARTTLS (reply " + std::to_string(reply) +
                            "): the account and password were not sent";
        else if (rc == CURLE_USE_SSL_FAILED)
            result.reason = server + " offers no STARTTLS: the account and password were not sent";
        else if (!session.gaveUp.empty())
            result.reason = server + ": " + session.gaveUp;
        else if (rc == CURLE_RECV_ERROR && std::string_view(error).starts_with("response reading failed"))
            // The server closed the connection (libcurl's words name a stale errno, not the cause).
            result.reason = server + " closed the connection" +
                            (session.ended && !session.endAnswered ? " before it answered the end of the mail" : "");
        else if (session.reply.size() >= 3 && (session.reply[0] == '4' || session.reply[0] == '5'))
            // The server's own words for its refusal, not libcurl's ("Weird server reply").
            result.reason = server + " refused: " + session.reply;
        else
            result.reason = server + ": " + (error[0] != '\0' ? error : curl_easy_strerror(rc));
        // A mail handed over whose answer never came: the server may have taken it.
        if (session.ended && !session.endAnswered)
            result.reason += ": its lines stay pending, and the mail may arrive again";
    }
    if (!result.ok && result.mails > 0)
        result.reason += fmt::format(" ({} with {} {} sent before)", counted(result.mails, "mail", "mails"),
                                     counted(result.sentLines, "line", "lines"), result.mails == 1 ? "was" : "were");
    {
        // An abandoned send says nothing more to the server (no QUIT waits for an answer).
        std::lock_guard lock(transfer.mutex);
        if (transfer.abandoned)
            cutSession(session, "abandoned");
    }
    {
        std::lock_guard lock(transfer.mutex);
        transfer.multi = nullptr;
    }
    // The connection kept for a next mail is closed here (QUIT, its answer waited for the reply
    // time-out at most, as libcurl took it when the handle was last added).
    curl_multi_cleanup(multi);
    curl_slist_free_all(rcpt);
    curl_easy_cleanup(curl);
    return result;
}

} // namespace

struct TrapMailSender::State {
    Post post;
    std::vector<std::string> body;
    bool busy = false;
    bool login = false; // the authentication last set; "none" until a mail sets it
    long connectTimeout = 20;
    long replyTimeout = 30;
    long timeLimit = kDefaultTimeLimitSeconds;
    std::thread worker;
    std::shared_ptr<Transfer> transfer; // of the running send
    std::deque<std::function<void()>> queued;
    // Lines put before the pending ones while a send runs: the lines it carries come after them.
    std::size_t insertedDuringSend = 0;
    MailStore* store = nullptr; // the owner's, when it keeps the body
};

TrapMailSender::TrapMailSender(Post post) : state_(std::make_shared<State>())
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    state_->post = std::move(post);
}

TrapMailSender::~TrapMailSender()
{
    abandon(std::chrono::seconds(1));
}

bool TrapMailSender::abandon(std::chrono::milliseconds wait, bool* unanswered)
{
    auto& st = *state_;
    st.queued.clear();
    if (unanswered != nullptr)
        *unanswered = false;
    if (!st.worker.joinable())
        return false;
    bool stopped = false;
    {
        std::unique_lock lock(st.transfer->mutex);
        stopped = st.transfer->finished;
        if (!stopped) {
            st.transfer->abandoned = true;
            if (st.transfer->multi != nullptr)
                curl_multi_wakeup(st.transfer->multi);
            st.transfer->ended.wait_for(lock, wait, [&] { return st.transfer->finished; });
        }
        // From here on nothing the server says counts (the owner goes on as if it never came).
        st.transfer->closed = true;
        if (!st.transfer->finished) {
            if (unanswered != nullptr)
                *unanswered = st.transfer->awaitingEnd;
            if (st.transfer->multi != nullptr)
                curl_multi_wakeup(st.transfer->multi);
        }
    }
    // A worker that has not ended by now posts nothing more and ends on its own.
    std::unique_lock lock(st.transfer->mutex);
    if (st.transfer->finished) {
        lock.unlock();
        st.worker.join();
    } else {
        lock.unlock();
        st.worker.detach();
    }
    const bool abandoned = !stopped && st.busy;
    // The mails the server took before it was abandoned are sent: their lines leave the body as a
    // reported outcome would take them (that report never comes).
    std::size_t taken = 0;
    {
        std::lock_guard lock(st.transfer->mutex);
        taken = st.transfer->acceptedLines;
    }
    if (abandoned && taken > 0 && st.store == nullptr) {
        const std::size_t from = std::min(st.insertedDuringSend, st.body.size());
        const auto first = st.body.begin() + static_cast<std::ptrdiff_t>(from);
        st.body.erase(first, first + static_cast<std::ptrdiff_t>(std::min(taken, st.body.size() - from)));
    }
    st.busy = false;
    st.insertedDuringSend = 0;
    return abandoned;
}

void TrapMailSender::appendLine(std::string line)
{
    state_->body.push_back(std::move(line));
}

void TrapMailSender::insertFront(const std::vector<std::string>& lines)
{
    state_->body.insert(state_->body.begin(), lines.begin(), lines.end());
    if (state_->busy)
        state_->insertedDuringSend += lines.size();
}
void TrapMailSender::setStore(MailStore* store)
{
    state_->store = store;
}

std::size_t TrapMailSender::pending() const
{
    return state_->store != nullptr ? state_->store->count() : state_->body.size();
}

std::vector<std::string> TrapMailSender::body() const
{
    if (state_->store == nullptr)
        return state_->body;
    std::vector<std::string> lines;
    const std::unique_ptr<MailSource> source = state_->store->open(false);
    for (std::string line; source->next(line);)
        lines.push_back(std::move(line));
    return lines;
}
bool TrapMailSender::busy() const
{
    return state_->busy;
}

void TrapMailSender::setTimeouts(long connectSeconds, long replySeconds)
{
    state_->connectTimeout = connectSeconds;
    state_->replyTimeout = replySeconds;
}

void TrapMailSender::setTimeLimit(long seconds)
{
    state_->timeLimit = seconds > 0 ? seconds : kDefaultTimeLimitSeconds;
}

bool TrapMailSender::send(const SmtpSettings& settings, bool verifyCertificate, std::string subjectSuffix,
                          std::string bodySuffix, std::function<std::string()> timeText, Done done, bool queue,
                          Accepted accepted, bool onlyWithLines)
{
    auto st = state_;
    if (st->busy) {
        if (!queue)
            return false;
        st->queued.push_back([this, settings, verifyCertificate, subjectSuffix, bodySuffix, timeText, done, accepted,
                              onlyWithLines] {
            send(settings, verifyCertificate, subjectSuffix, bodySuffix, timeText, done, true, accepted, onlyWithLines);
        });
        return true;
    }
    if (settings.authType == 0)
        st->login = false;
    else if (settings.authType == 1)
        st->login = true;
    // The closing line goes with each mail of this send only: it is never a line of the body, so
    // that a failed send leaves the body as it was and the next mail has one closing line, its own.
    std::shared_ptr<MailSource> lines;
    if (st->store != nullptr)
        lines = st->store->open(true);
    else
        lines = std::make_shared<LinesSource>(st->body);
    Job job{settings,      verifyCertificate,       st->login,          " Trap Message from Orvanto " + subjectSuffix,
            lines,         timeText() + bodySuffix, st->connectTimeout, st->replyTimeout,
            st->timeLimit, std::move(accepted),     onlyWithLines};
    st->busy = true;
    if (st->worker.joinable())
        st->worker.join();
    st->transfer = std::make_shared<Transfer>();
    std::weak_ptr<State> weak = st;
    st->worker =
        std::thread([weak, job = std::move(job), done = std::move(done), post = st->post, transfer = st->transfer] {
            SendResult r = deliver(job, *transfer);
            std::lock_guard lock(transfer->mutex);
            transfer->finished = true;
            transfer->ended.notify_all();
            if (transfer->abandoned)
                return;
            post([weak, r, done] {
                auto state = weak.lock();
                if (!state)
                    return;
                state->busy = false;
                const std::size_t from = std::min(state->insertedDuringSend, state->body.size());
                state->insertedDuringSend = 0;
                // The lines of the mails the server took (the owner's store took them out itself).
                const auto first = state->body.begin() + static_cast<std::ptrdiff_t>(from);
                if (state->store == nullptr)
                    state->body.erase(
                        first, first + static_cast<std::ptrdiff_t>(std::min(r.sentLines, state->body.size() - from)));
                if (done)
                    done(r);
                if (!state->busy && !state->queued.empty()) {
                    auto next = std::move(state->queued.front());
                    state->queued.pop_front();
                    next();
                }
            });
        });
    return true;
}

} // namespace netmgr::trapmail
