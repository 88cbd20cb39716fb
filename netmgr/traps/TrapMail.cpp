#include "TrapMail.h"

#include <plat/IniFile.h>
#include <plat/Paths.h>
#include <plat/SecretBox.h>
#include <plat/Text.h>

#include <curl/curl.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <condition_variable>
#include <cstring>
#include <ctime>
#include <deque>
#include <filesystem>
#include <mutex>
#include <system_error>
#include <thread>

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

std::string joinAddresses(const std::vector<std::string>& list)
{
    std::string out;
    for (auto& a : list)
        out += (out.empty() ? "" : ", ") + headerText(a);
    return out;
}

} // namespace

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
    bool finished = false;
    bool accepted = false; // the server took the mail
};

namespace {

struct Upload {
    std::string data;
    std::size_t pos = 0;
    bool ended = false; // the whole body handed over: the server's next reply is its verdict
};

std::size_t readUpload(char* buffer, std::size_t size, std::size_t items, void* user)
{
    auto* up = static_cast<Upload*>(user);
    std::size_t n = std::min(size * items, up->data.size() - up->pos);
    std::memcpy(buffer, up->data.data() + up->pos, n);
    up->pos += n;
    if (n == 0)
        up->ended = true;
    return n;
}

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
    std::vector<std::string> lines;
    long connectTimeout = 20;
    long replyTimeout = 30;
    long timeLimit = kDefaultTimeLimitSeconds;
    std::function<void()> accepted;
};

// What the server answered to the end of the mail, seen as its reply arrives: libcurl hands every
// reply line to the debug function before it acts on it (and before it sends QUIT).
struct AcceptWatch {
    const Upload* upload = nullptr;
    Transfer* transfer = nullptr;
    const std::function<void()>* accepted = nullptr;
    bool seen = false;
};

int watchReplies(CURL*, curl_infotype type, char* data, std::size_t size, void* user)
{
    auto* watch = static_cast<AcceptWatch*>(user);
    if (type != CURLINFO_HEADER_IN || watch->seen || !watch->upload->ended || size < 3)
        return 0;
    watch->seen = true;
    // A positive completion (2xx) is the server's taking of the mail: from here on its lines are
    // sent, whatever becomes of the rest of the session.
    if (data[0] != '2' || data[1] < '0' || data[1] > '9' || data[2] < '0' || data[2] > '9')
        return 0;
    std::lock_guard lock(watch->transfer->mutex);
    if (watch->transfer->abandoned)
        return 0;
    watch->transfer->accepted = true;
    if (*watch->accepted)
        (*watch->accepted)();
    return 0;
}

// Runs the transfer until it ends or is abandoned.
CURLcode perform(CURL* curl, Transfer& transfer)
{
    CURLM* multi = curl_multi_init();
    if (multi == nullptr)
        return CURLE_OUT_OF_MEMORY;
    curl_multi_add_handle(multi, curl);
    {
        std::lock_guard lock(transfer.mutex);
        transfer.multi = multi;
    }
    CURLcode rc = CURLE_OK;
    // Passes left to an abandoned transfer to end; 0 while it is not abandoned.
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
        {
            std::lock_guard lock(transfer.mutex);
            if (transfer.abandoned && endingPasses == 0) {
                // A handle taken out of a transfer that has not ended first finishes the protocol
                // (the end of the message, then the server's reply), waiting for the reply up to the
                // time limit. A time limit that is already past ends the transfer with an error
                // instead, and the connection is closed without a word more.
                curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, 1L);
                endingPasses = 100;
            }
        }
        if (endingPasses > 0 && --endingPasses == 0)
            break;
        curl_multi_poll(multi, nullptr, 0, endingPasses > 0 ? 10 : 1000, nullptr);
    }
    {
        std::lock_guard lock(transfer.mutex);
        if (transfer.abandoned)
            rc = CURLE_ABORTED_BY_CALLBACK;
    }
    {
        std::lock_guard lock(transfer.mutex);
        transfer.multi = nullptr;
    }
    curl_multi_remove_handle(multi, curl);
    curl_multi_cleanup(multi);
    return rc;
}

SendResult deliver(const Job& job, Transfer& transfer)
{
    SendResult result;
    const auto& s = job.settings;
    std::vector<std::string> to = splitAddresses(s.trapEmail);
    std::vector<std::string> cc;
    if (!plat::trimmed(s.ccEmail, kBlanks).empty() && s.ccEmail != "None")
        cc = splitAddresses(s.ccEmail);

    Upload up;
    up.data = "Date: " + rfc2822Date() + "\r\nFrom: " + fromHeader(s.userName, s.personalEmail) +
              "\r\nTo: " + joinAddresses(to) + "\r\n";
    if (!cc.empty())
        up.data += "Cc: " + joinAddresses(cc) + "\r\n";
    up.data += "Subject: " + headerText(job.subject) +
               "\r\nX-Priority: 2\r\nMIME-Version: 1.0\r\nContent-Type: text/plain; charset=utf-8\r\n"
               "Content-Transfer-Encoding: 8bit\r\n\r\n";
    for (const auto& line : job.lines) {
        appendOneLine(up.data, line);
        up.data += "\r\n";
    }

    if (plat::trimmed(s.serverName, kBlanks).empty()) {
        result.reason = "no SMTP server is set (Trap Mail SMTP Setting)";
        return result;
    }
    if (to.empty()) {
        result.reason = "no receiver mail address is set (Trap Mail SMTP Setting)";
        return result;
    }
    CURL* curl = curl_easy_init();
    if (curl == nullptr) {
        result.reason = "libcurl could not start";
        return result;
    }
    char error[CURL_ERROR_SIZE] = {};
    std::string url = "smtp://" + s.serverName + ":" + std::to_string(s.serverPort);
    curl_slist* rcpt = nullptr;
    for (auto* list : {&to, &cc})
        for (auto& a : *list)
            rcpt = curl_slist_append(rcpt, mailbox(a).c_str());
    const std::string mailFrom = mailbox(s.personalEmail);
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "smtp");
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, job.connectTimeout);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, job.timeLimit);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, job.replyTimeout);
    // The speed check covers only the message itself: every command's reply waits this long at most,
    // so that a server gone silent after its greeting ends the send well before the time limit.
    curl_easy_setopt(curl, CURLOPT_SERVER_RESPONSE_TIMEOUT, job.replyTimeout);
    curl_easy_setopt(curl, CURLOPT_MAIL_FROM, mailFrom.c_str());
    curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, rcpt);
    curl_easy_setopt(curl, CURLOPT_READFUNCTION, readUpload);
    curl_easy_setopt(curl, CURLOPT_READDATA, &up);
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
    AcceptWatch watch{&up, &transfer, &job.accepted};
    curl_easy_setopt(curl, CURLOPT_DEBUGFUNCTION, watchReplies);
    curl_easy_setopt(curl, CURLOPT_DEBUGDATA, &watch);
    curl_easy_setopt(curl, CURLOPT_VERBOSE, 1L);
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
    CURLcode rc = perform(curl, transfer);
    bool accepted = false;
    {
        std::lock_guard lock(transfer.mutex);
        accepted = transfer.accepted;
    }
    // A server that took the mail has it: a session that fails after that (its QUIT unanswered, the
    // connection cut) sent it all the same, and a retry would send it twice.
    if (rc == CURLE_OK || accepted) {
        result.ok = true;
    } else {
        double connectTime = 0;
        curl_easy_getinfo(curl, CURLINFO_CONNECT_TIME, &connectTime);
        result.connectFailed = rc == CURLE_COULDNT_CONNECT || rc == CURLE_COULDNT_RESOLVE_HOST ||
                               (rc == CURLE_OPERATION_TIMEDOUT && connectTime <= 0);
        const std::string server = s.serverName + ":" + std::to_string(s.serverPort);
        // The server's last reply tells an offer that was refused (STARTTLS answered 4xx/5xx) from
        // no offer at all (the EHLO reply, 250, was the last).
        long reply = 0;
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &reply);
        if (rc == CURLE_USE_SSL_FAILED && reply >= 400)
            result.reason = server + " refused STARTTLS (reply " + std::to_string(reply) +
                            "): the account and password were not sent";
        else if (rc == CURLE_USE_SSL_FAILED)
            result.reason = server + " offers no STARTTLS: the account and password were not sent";
        else
            result.reason = server + ": " + (error[0] != '\0' ? error : curl_easy_strerror(rc));
    }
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
    std::size_t carrying = 0; // body lines the running send carries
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

bool TrapMailSender::abandon(std::chrono::milliseconds wait)
{
    auto& st = *state_;
    st.queued.clear();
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
    // A mail the server took before it was abandoned is sent: its lines leave the body as a
    // reported success would take them (that report never comes).
    bool taken = false;
    {
        std::lock_guard lock(st.transfer->mutex);
        taken = st.transfer->accepted;
    }
    if (abandoned && taken) {
        const std::size_t from = std::min(st.insertedDuringSend, st.body.size());
        const auto first = st.body.begin() + static_cast<std::ptrdiff_t>(from);
        st.body.erase(first, first + static_cast<std::ptrdiff_t>(std::min(st.carrying, st.body.size() - from)));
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
const std::vector<std::string>& TrapMailSender::body() const
{
    return state_->body;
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
                          Accepted accepted)
{
    auto st = state_;
    if (st->busy) {
        if (!queue)
            return false;
        st->queued.push_back([this, settings, verifyCertificate, subjectSuffix, bodySuffix, timeText, done, accepted] {
            send(settings, verifyCertificate, subjectSuffix, bodySuffix, timeText, done, true, accepted);
        });
        return true;
    }
    if (settings.authType == 0)
        st->login = false;
    else if (settings.authType == 1)
        st->login = true;
    // The closing line goes with this mail only: it is never a line of the body, so that a failed
    // send leaves the body as it was and the next mail has one closing line, its own.
    Job job{settings, verifyCertificate,  st->login,        " Trap Message from Orvanto " + subjectSuffix,
            st->body, st->connectTimeout, st->replyTimeout, st->timeLimit,
            {}};
    job.lines.push_back(timeText() + bodySuffix);
    const std::size_t sent = st->body.size();
    st->carrying = sent;
    if (accepted)
        job.accepted = [accepted = std::move(accepted), sent] { accepted(sent); };
    st->busy = true;
    if (st->worker.joinable())
        st->worker.join();
    st->transfer = std::make_shared<Transfer>();
    std::weak_ptr<State> weak = st;
    st->worker = std::thread(
        [weak, job = std::move(job), sent, done = std::move(done), post = st->post, transfer = st->transfer] {
            SendResult r = deliver(job, *transfer);
            std::lock_guard lock(transfer->mutex);
            transfer->finished = true;
            transfer->ended.notify_all();
            if (transfer->abandoned)
                return;
            post([weak, r, sent, done] {
                auto state = weak.lock();
                if (!state)
                    return;
                state->busy = false;
                const std::size_t from = std::min(state->insertedDuringSend, state->body.size());
                state->insertedDuringSend = 0;
                if (r.ok) {
                    const auto first = state->body.begin() + static_cast<std::ptrdiff_t>(from);
                    state->body.erase(first,
                                      first + static_cast<std::ptrdiff_t>(std::min(sent, state->body.size() - from)));
                }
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
