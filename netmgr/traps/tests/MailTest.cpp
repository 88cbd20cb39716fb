// Trap alarm mail: the rules file, matching, the schedule's decision, Mail.ini, and the sender
// against aiosmtpd on loopback in the test's private network namespace.
#include <netmgr/traps/TrapMail.h>
#include <plat/Paths.h>
#include <tests/support/TestSupport.h>

#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <filesystem>
#include <functional>
#include <mutex>
#include <thread>

#include <sys/stat.h>

using namespace std::chrono_literals;
using namespace netmgr::trapmail;
using netmgr::TrapMailAlarmCondiction;
using netmgr::TrapMailScheduleData;

namespace {

constexpr int kPort = 2525;

std::size_t Count(const std::string& text, const std::string& what)
{
    std::size_t n = 0;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

const char* const kRulesFile = "[TrapIntervalSeting]\r\nSet=Inerval\r\n"
                               "[IP-10.0.0.5-Link Down]\r\nIP Address=10.0.0.5\r\nAlarm Level=Link Down\r\n"
                               "Alarm Message=uplink\r\n"
                               "[OID-1.3.6.1.2.1-All]\r\nOID=1.3.6.1.2.1\r\nIP Address=All\r\nAlarm Message=mib2\r\n"
                               "[IP-10.0.0.5-All]\r\nIP Address=10.0.0.5\r\nAlarm Level=All\r\nAlarm Message=any\r\n"
                               "[Schedule:09-05]\r\ntime=09:05\r\n"
                               "[TrapMailInterval]\r\nTimes=5\r\n";

TEST(TrapMailRules, FileAndMatching)
{
    orvtest::TempDir dir;
    dir.write("TrapMailList.ini", kRulesFile);
    auto list = readTrapMailList(dir.file("TrapMailList.ini"));
    ASSERT_TRUE(list);
    EXPECT_EQ(list->mode, SendMode::Interval);
    ASSERT_EQ(list->alarms.size(), 3u);
    EXPECT_EQ(list->alarms[1].Kind, 2);
    ASSERT_EQ(list->schedule.size(), 2u);
    EXPECT_EQ(list->schedule[0].Value, "09:05");
    EXPECT_EQ(list->intervalMs, 5u * 60000u);

    auto rules = list->alarms;
    // A linkDown from 10.0.0.5 with a MIB-2 OID matches all three rules, in file order.
    auto lines = matchTrap(rules, ".iso.3.6.1.6.3.1.1.5.3", "10.0.0.5", 2, "10:15:30");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "Device-10.0.0.5  10:15:30  .iso.3.6.1.6.3.1.1.5.3  uplink");
    EXPECT_EQ(lines[1], "Device-10.0.0.5  10:15:30  .iso.3.6.1.6.3.1.1.5.3  any");
    EXPECT_EQ(rules[1].Match, ".iso.3.6.1.2.1"); // rewritten at its first use
    EXPECT_EQ(matchTrap(rules, ".iso.3.6.1.2.1.11.0.2", "10.0.0.5", 2, "t").size(), 3u);
    EXPECT_EQ(matchTrap(rules, "1.3.6.1.2.1.11", "10.0.0.9", 2, "t").size(), 0u);
    // A coldStart matches only "All"; a v2c trap (type 0, empty OID) matches a "Cold Start" rule.
    EXPECT_EQ(matchTrap(rules, ".iso.3.6.1.6.3.1.1.5.1", "10.0.0.5", 0, "t").size(), 1u);
    std::vector<TrapMailAlarmCondiction> cold{{1, "10.0.0.7", "Cold Start", "c"}, {2, ".iso.3", "All", "o"},
                                              {1, "010.000.000.007", "All", "z"}, {1, "10.0.0.7", "", "e"},
                                              {2, "", "10.0.0.7", "every"},       {2, ".iso.3.6.1.4.1.1", "All", "ch"}};
    auto v2 = matchTrap(cold, "", "10.0.0.7", 0, "t");
    ASSERT_EQ(v2.size(), 2u);
    EXPECT_EQ(v2[0], "Device-10.0.0.7  t    c");
    EXPECT_EQ(v2[1], "Device-10.0.0.7  t    every");
    EXPECT_EQ(matchTrap(cold, ".iso.3.6.1.4.1.10.2", "10.0.0.8", 6, "t").size(), 2u); // characters, not arcs
}

TEST(TrapMailRules, FileEdges)
{
    orvtest::TempDir dir;
    auto missing = readTrapMailList(dir.file("none.ini"));
    ASSERT_TRUE(missing);
    EXPECT_TRUE(missing->alarms.empty());
    EXPECT_EQ(missing->mode, SendMode::Keep);
    EXPECT_FALSE(missing->intervalMs);
    for (auto [times, ms] : std::vector<std::pair<std::string, std::uint32_t>>{
             {"x", kDefaultIntervalMs}, {"", kDefaultIntervalMs}, {"0", 0u}, {"60", 3600000u}}) {
        dir.write("t.ini", "[TrapMailInterval]\nTimes=" + times + "\n[TrapIntervalSeting]\nSet=Bogus\n");
        auto l = readTrapMailList(dir.file("t.ini"));
        ASSERT_TRUE(l);
        EXPECT_EQ(l->intervalMs, ms) << times;
        EXPECT_EQ(l->mode, SendMode::Keep);
    }
    dir.write("dir.ini/x", "");
    EXPECT_FALSE(readTrapMailList(dir.file("dir.ini")));
}

TEST(TrapMailRules, DialogFileAndAddressTest)
{
    TrapMailListContent c;
    c.ipRules = {{"10.0.0.5", "Link Down", "uplink"}, {"10.0.0.5", "All", "any"}};
    c.oidRules = {{"1.3.6.1.4.1", "All", "ent"}};
    c.intervalText = "00";
    c.times = {{"07", "05"}};
    orvtest::TempDir dir;
    dir.write("t.ini", buildTrapMailList(c));
    auto back = readTrapMailList(dir.file("t.ini"));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->mode, SendMode::Both);
    ASSERT_EQ(back->alarms.size(), 3u);
    EXPECT_EQ(back->alarms[1].Qualifier, "All");
    EXPECT_EQ(back->alarms[2].Match, "1.3.6.1.4.1");
    ASSERT_EQ(back->schedule.size(), 2u);
    EXPECT_EQ(back->schedule[1].Value, "07:05");
    EXPECT_EQ(back->intervalMs, 0u);
    c.interval = c.schedule = false;
    const std::string off = buildTrapMailList(c);
    EXPECT_NE(off.find("Set=Disabled"), std::string::npos);
    EXPECT_EQ(off.find("Times"), std::string::npos);
    EXPECT_EQ(off.find("Schedule:"), std::string::npos);

    for (const char* ok : {"1.0.0.0", "223.255.255.255", "10.0.0.5"})
        EXPECT_TRUE(isValidIPAddress(ok)) << ok;
    for (const char* bad : {"0.1.2.3", "224.0.0.1", "255.255.255.255", "1..2.3", ".1.2.3", "1.2.3", "1.2.3.4.5", "",
                            "1.2.3.256", "1.2.3.", "a.b.c.d"})
        EXPECT_FALSE(isValidIPAddress(bad)) << bad;
}

TEST(TrapMailRules, ScheduleDecision)
{
    auto at = [](std::vector<std::string> times) {
        std::vector<TrapMailScheduleData> s{{2, "5"}};
        for (auto& t : times)
            s.push_back({1, t});
        return s;
    };
    struct Case {
        std::vector<std::string> times;
        int h, m;
        std::size_t lines;
        bool send;
    };
    for (const auto& c : std::vector<Case>{{{"09:05"}, 9, 5, 1, true},
                                           {{"09:05"}, 9, 5, 0, false},
                                           {{"00:00"}, 0, 0, 1, true},
                                           {{"23:59"}, 23, 59, 1, true},
                                           {{"09:05"}, 9, 6, 1, false},
                                           {{"10:00"}, 9, 30, 501, true},
                                           {{"10:00"}, 9, 30, 500, false},
                                           {{}, 9, 30, 9000, false},
                                           {{"9:5", "09:05"}, 9, 5, 3, false},
                                           {{"10:00", "09:05"}, 9, 5, 3, true}}) {
        EXPECT_EQ(scheduleDue(at(c.times), c.h, c.m, c.lines), c.send)
            << (c.times.empty() ? "-" : c.times[0]) << " " << c.h << ":" << c.m << " " << c.lines;
    }
}

TEST(TrapMailSettings, MailIni)
{
    orvtest::TempDir dir;
    const std::string path = dir.file("Mail.ini");
    SmtpSettings s;
    s.serverName = "old";
    ASSERT_TRUE(readSmtpSettings(path, s, SmtpSettings{})); // missing: nothing set but SMTP's port
    EXPECT_EQ(s, SmtpSettings{});
    for (const std::string* unset :
         {&s.serverName, &s.serverUser, &s.serverPassword, &s.userName, &s.personalEmail, &s.trapEmail, &s.ccEmail})
        EXPECT_EQ(*unset, "");
    EXPECT_EQ(s.serverPort, 25);

    dir.write("Mail.ini", "; kept\r\n[Smtp]\r\nServerName=mx\r\n");
    s.serverPortText = "0025";
    s.serverPassword = "  s3cret-pw ";
    ASSERT_TRUE(writeSmtpSettings(path, s));
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    std::string text;
    ASSERT_TRUE(plat::readFile(path, text));
    EXPECT_NE(text.find("; kept"), std::string::npos);
    EXPECT_NE(text.find("ServerPort=0025"), std::string::npos);
    EXPECT_EQ(text.find("s3cret"), std::string::npos);
    SmtpSettings back;
    ASSERT_TRUE(readSmtpSettings(path, back, SmtpSettings{}));
    EXPECT_EQ(back.serverPassword, "  s3cret-pw ");
    EXPECT_EQ(back.serverPort, 25);
    EXPECT_EQ(back.serverPortText, "0025");

    dir.write("Mail.ini", "[Smtp]\r\nServerName=first\r\nServerPort=abc\r\nServerUser=u\r\n");
    SmtpSettings bad;
    EXPECT_FALSE(readSmtpSettings(path, bad, SmtpSettings{}));
    EXPECT_EQ(bad.serverName, "first");
    EXPECT_EQ(bad.serverUser, ""); // not reached

    EXPECT_EQ(splitAddresses(" a@x , ,\"Doe, J\" <j@x>,"), (std::vector<std::string>{"a@x", "\"Doe, J\" <j@x>"}));
    EXPECT_EQ(mailbox("\"Doe, J\" <j@x>"), "j@x");
}

// The sender with its outcomes delivered on the test's thread.
class Sending : public ::testing::Test {
protected:
    Sending()
        : sender([this](std::function<void()> f) {
              std::lock_guard lock(mutex);
              posted.push_back(std::move(f));
          })
    {
        settings.serverName = "127.0.0.1";
        settings.serverPort = kPort;
        settings.personalEmail = "orvanto@example.com";
        settings.userName = "Orvanto";
        settings.trapEmail = "a@example.com, b@example.com";
        settings.ccEmail = "None";
        sender.setTimeouts(3, 3);
    }

    // Sends and runs the outcome; the results so far.
    SendResult sendNow(const std::string& subject = " ", const std::string& suffix = " Trap Message End",
                       bool verify = true, std::chrono::seconds wait = 60s)
    {
        std::optional<SendResult> out;
        EXPECT_TRUE(sender.send(
            settings, verify, subject, suffix, [] { return std::string("10:15:30"); },
            [&](const SendResult& r) { out = r; }));
        EXPECT_TRUE(orvtest::waitFor(
            [&] {
                pump();
                return out.has_value();
            },
            wait));
        return out.value_or(SendResult{});
    }

    void pump()
    {
        std::deque<std::function<void()>> now;
        {
            std::lock_guard lock(mutex);
            now.swap(posted);
        }
        for (auto& f : now)
            f();
    }

    std::mutex mutex;
    std::deque<std::function<void()>> posted;
    SmtpSettings settings;
    TrapMailSender sender;
};

TEST_F(Sending, DeliversHeadersRecipientsAndBody)
{
    orvtest::SmtpServer server(kPort);
    sender.appendLine("Device-10.0.0.5  10:15:29  .iso.3.6.1.6.3.1.1.5.3  uplink");
    auto r = sendNow();
    EXPECT_TRUE(r.ok) << r.reason;
    EXPECT_TRUE(sender.body().empty());
    settings.ccEmail = "   ";
    sender.appendLine("second");
    settings.authType = 7; // neither none nor login: authentication unchanged (none)
    EXPECT_TRUE(sendNow().ok);
    settings.ccEmail = "None , c@example.com";
    settings.trapEmail = "a@example.com";
    sender.appendLine("third");
    EXPECT_TRUE(sendNow("Mail function test mail ", "Test Messages").ok);

    auto mails = server.messages();
    ASSERT_EQ(mails.size(), 3u);
    const auto& m = mails[0];
    EXPECT_NE(m.find("X-Rcpt-To: a@example.com,b@example.com\r\n"), std::string::npos) << m;
    EXPECT_NE(m.find("X-Mail-From: orvanto@example.com"), std::string::npos);
    EXPECT_NE(m.find("Subject:  Trap Message from Orvanto  \r\n"), std::string::npos) << m;
    EXPECT_NE(m.find("X-Priority: 2\r\n"), std::string::npos);
    EXPECT_NE(m.find("Content-Type: text/plain"), std::string::npos);
    EXPECT_EQ(m.find("Cc:"), std::string::npos);
    EXPECT_NE(m.find("\r\n\r\nDevice-10.0.0.5  10:15:29  .iso.3.6.1.6.3.1.1.5.3  uplink\r\n10:15:30 Trap Message End"),
              std::string::npos)
        << m;
    EXPECT_EQ(mails[1].find("Cc:"), std::string::npos);
    EXPECT_NE(mails[2].find("Cc: None, c@example.com"), std::string::npos) << mails[2];
    EXPECT_NE(mails[2].find("X-Rcpt-To: a@example.com,None,c@example.com"), std::string::npos) << mails[2];
    EXPECT_NE(mails[2].find("Trap Message from Orvanto Mail function test mail \r\n"), std::string::npos);
    EXPECT_NE(mails[2].find("third\r\n10:15:30Test Messages"), std::string::npos);
}

// The From header as RFC 5322 has it: the mailbox alone when no sender name is set (never an
// empty quoted name), else the name as a quoted string with its quotes and backslashes escaped.
TEST_F(Sending, FromNamesTheSenderOnlyWhenANameIsSet)
{
    orvtest::SmtpServer server(kPort);
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"", "From: <orvanto@example.com>\r\n"},
        {"  \t ", "From: <orvanto@example.com>\r\n"},
        {"Orvanto", "From: \"Orvanto\" <orvanto@example.com>\r\n"},
        {"Ops \"night\" \\ desk", "From: \"Ops \\\"night\\\" \\\\ desk\" <orvanto@example.com>\r\n"},
    };
    for (const auto& [name, header] : cases) {
        settings.userName = name;
        sender.appendLine("line");
        EXPECT_TRUE(sendNow().ok);
    }
    const auto mails = server.messages();
    ASSERT_EQ(mails.size(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i)
        EXPECT_NE(mails[i].find("\r\n" + cases[i].second), std::string::npos) << cases[i].first << "\n" << mails[i];
}

TEST_F(Sending, FailuresLeaveTheBodyAsItWas)
{
    // The closing line is the mail's own: a failed send leaves the body as it was, however often
    // it is retried, and the mail that goes has one closing line, its own.
    sender.appendLine("line");
    auto failNow = [&](const std::string& time) {
        std::optional<SendResult> out;
        EXPECT_TRUE(sender.send(
            settings, true, " ", " Trap Message End", [time] { return time; }, [&](const SendResult& r) { out = r; }));
        EXPECT_TRUE(orvtest::waitFor(
            [&] {
                pump();
                return out.has_value();
            },
            60s));
        EXPECT_FALSE(out && out->ok);
        EXPECT_TRUE(out && out->connectFailed);
        EXPECT_FALSE(!out || out->reason.empty());
    };
    for (int i = 0; i < 100; ++i)
        failNow("10:1" + std::to_string(i % 10) + ":00");
    EXPECT_EQ(sender.body(), (std::vector<std::string>{"line"}));
    sender.appendLine("next");
    failNow("11:00:00");
    failNow("11:01:00");
    EXPECT_EQ(sender.body(), (std::vector<std::string>{"line", "next"}));
    orvtest::SmtpServer server(kPort);
    ASSERT_TRUE(sendNow().ok);
    EXPECT_TRUE(sender.body().empty());
    auto mails = server.messages();
    ASSERT_EQ(mails.size(), 1u);
    EXPECT_NE(mails[0].find("\r\n\r\nline\r\nnext\r\n10:15:30 Trap Message End\r\n"), std::string::npos) << mails[0];
    for (const char* failed : {"10:19:00", "11:01:00"})
        EXPECT_EQ(mails[0].find(failed), std::string::npos) << mails[0];
}

TEST_F(Sending, LoginOnlyOverStartTls)
{
    settings.authType = 1;
    settings.serverUser = "trapuser";
    settings.serverPassword = "right pw";
    {
        // No STARTTLS on offer: neither the account nor the password goes out, and the reason
        // names the server.
        orvtest::SmtpServer server(kPort, {"trapuser", "right pw", false});
        sender.appendLine("x");
        auto r = sendNow();
        EXPECT_FALSE(r.ok);
        EXPECT_FALSE(r.connectFailed);
        EXPECT_EQ(r.reason, "127.0.0.1:2525 offers no STARTTLS: the account and password were not sent");
        const std::string log = server.log();
        EXPECT_NE(log.find(">> b'EHLO"), std::string::npos) << log;
        EXPECT_EQ(log.find(">> b'AUTH"), std::string::npos) << log;
        for (const char* secret : {"right pw", "cmlnaHQgcHc=", "trapuser", "dHJhcHVzZXI="})
            EXPECT_EQ(log.find(secret), std::string::npos) << secret;
        EXPECT_TRUE(server.messages().empty());
        EXPECT_EQ(sender.body(), std::vector<std::string>{"x"});
    }
    {
        // STARTTLS on offer, then refused: said as the server did it.
        orvtest::SmtpServer server(kPort, {"trapuser", "right pw", false, false, true});
        auto r = sendNow();
        EXPECT_FALSE(r.ok);
        EXPECT_FALSE(r.connectFailed);
        EXPECT_EQ(r.reason, "127.0.0.1:2525 refused STARTTLS (reply 454): the account and password were not sent");
        const std::string log = server.log();
        EXPECT_NE(log.find(">> b'STARTTLS"), std::string::npos) << log;
        EXPECT_EQ(log.find(">> b'AUTH"), std::string::npos) << log;
        EXPECT_TRUE(server.messages().empty());
    }
    orvtest::SmtpServer tls(kPort, {"trapuser", "right pw", true});
    auto refused = sendNow(" ", " Trap Message End", true); // a certificate nobody signed
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(refused.reason.rfind("127.0.0.1:2525: ", 0), 0u) << refused.reason;
    settings.serverPassword = "wrong";
    EXPECT_FALSE(sendNow(" ", " Trap Message End", false).ok);
    settings.serverPassword = "right pw";
    EXPECT_TRUE(sendNow(" ", " Trap Message End", false).ok);
    EXPECT_EQ(tls.messages().size(), 1u);
    EXPECT_NE(tls.log().find("STARTTLS"), std::string::npos);
    EXPECT_TRUE(sender.body().empty());
}

TEST_F(Sending, TricklingServerEndsAtTheTimeLimit)
{
    orvtest::SmtpServer server(kPort, {.trickle = true});
    // The reply time-out is far past the time limit, so that only the limit can end the send.
    sender.setTimeouts(3, 120);
    sender.setTimeLimit(4);
    sender.appendLine("slow");
    const auto start = std::chrono::steady_clock::now();
    auto r = sendNow();
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.connectFailed);
    EXPECT_LT(took, 4s + 20s); // the server itself never ends the reply
    EXPECT_NE(r.reason.find("timed out"), std::string::npos) << r.reason;
    EXPECT_EQ(sender.body(), std::vector<std::string>{"slow"});
}

TEST_F(Sending, SilentServerEndsAtTheReplyTimeout)
{
    orvtest::SmtpServer server(kPort, {.silent = true});
    // Greeted and answered EHLO, then nothing: the reply time-out ends the send, once (no QUIT
    // waits for a second one), not the time limit, however busy the machine.
    sender.setTimeouts(3, 8);
    sender.setTimeLimit(240);
    sender.appendLine("kept");
    const auto start = std::chrono::steady_clock::now();
    auto r = sendNow(" ", " Trap Message End", true, 300s);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 14s);
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.connectFailed);
    EXPECT_NE(r.reason.find("timeout"), std::string::npos) << r.reason;
    EXPECT_NE(server.log().find("MAIL FROM"), std::string::npos) << server.log();
    EXPECT_EQ(sender.body(), std::vector<std::string>{"kept"});
}

// A mail the server refuses is said with the server's own reply; one it refuses for its size is
// sent again in smaller mails, never whole, and a line no mail of the server's size can carry is
// said so, the body kept.
TEST_F(Sending, RefusalNamesTheServersReply)
{
    orvtest::SmtpOptions small;
    small.sizeLimit = 0;
    small.hiddenSizeLimit = 600; // a header, the closing line and two of the short lines
    orvtest::SmtpServer server(kPort, small);
    const std::string a(100, 'a'), b(100, 'b'), c(400, 'c');
    for (const std::string& line : {a, b, c, std::string("d")})
        sender.appendLine(line);
    auto r = sendNow();
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.connectFailed);
    EXPECT_EQ(r.reason.rfind("127.0.0.1:2525 refused a mail of one line for its size: 552 5.3.4 Message too big for "
                             "system (",
                             0),
              0u)
        << r.reason;
    EXPECT_EQ(r.sentLines, 2u);
    EXPECT_EQ(sender.body(), (std::vector<std::string>{c, "d"}));
    std::string lines;
    for (const std::string& mail : server.messages()) {
        EXPECT_EQ(Count(mail, "10:15:30 Trap Message End\r\n"), 1u) << mail;
        lines += mail.substr(mail.find("\r\n\r\n") + 4);
    }
    EXPECT_EQ(Count(lines, a + "\r\n"), 1u);
    EXPECT_EQ(Count(lines, b + "\r\n"), 1u);
    EXPECT_EQ(Count(lines, c), 0u);
}

TEST_F(Sending, AbandonedSendEndsAtOnceAndReportsNothing)
{
    orvtest::SmtpServer server(kPort, {.trickle = true});
    sender.setTimeouts(3, 120); // nothing but the abandon ends it within a minute
    sender.appendLine("kept");
    bool reported = false;
    ASSERT_TRUE(sender.send(
        settings, true, " ", " End", [] { return std::string("t"); }, [&](const SendResult&) { reported = true; }));
    bool queuedRan = false;
    ASSERT_TRUE(sender.send(
        settings, true, " ", " Queued", [] { return std::string("t"); }, [&](const SendResult&) { queuedRan = true; },
        true));
    std::this_thread::sleep_for(500ms); // connected and waiting for the greeting
    // Waited for as long as the transfer takes to stop, which the abandon makes at once: the
    // server never ends its reply, and the send's time limit is a minute.
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(sender.abandon(60s));
    EXPECT_LT(std::chrono::steady_clock::now() - start, 20s);
    EXPECT_FALSE(sender.busy());
    EXPECT_EQ(sender.body(), std::vector<std::string>{"kept"});
    std::this_thread::sleep_for(200ms);
    pump();
    EXPECT_FALSE(reported);
    EXPECT_FALSE(queuedRan);
    EXPECT_FALSE(sender.abandon(1s));
}

TEST_F(Sending, PausedServerEndsAtTheLimitAndSendsNeverOverlap)
{
    orvtest::SmtpServer server(kPort);
    server.pause();
    sender.appendLine("before");
    std::optional<SendResult> first;
    ASSERT_TRUE(sender.send(
        settings, true, " ", " End", [] { return std::string("t"); }, [&](const SendResult& r) { first = r; }));
    EXPECT_TRUE(sender.busy());
    // A second occasion meanwhile does nothing; a queued one waits; new lines come in at once.
    EXPECT_FALSE(sender.send(
        settings, true, " ", " End", [] { return std::string("t"); }, nullptr));
    bool queuedDone = false;
    ASSERT_TRUE(sender.send(
        settings, true, "Mail function test mail ", "Test Messages", [] { return std::string("t"); },
        [&](const SendResult&) { queuedDone = true; }, true));
    sender.appendLine("during");
    ASSERT_TRUE(orvtest::waitFor(
        [&] {
            pump();
            return first.has_value();
        },
        60s));
    EXPECT_FALSE(first->ok);
    server.resume();
    ASSERT_TRUE(orvtest::waitFor(
        [&] {
            pump();
            return queuedDone;
        },
        60s));
    EXPECT_TRUE(sender.body().empty());
    auto mails = server.messages();
    ASSERT_EQ(mails.size(), 1u);
    EXPECT_NE(mails[0].find("\r\n\r\nbefore\r\nduring\r\ntTest Messages"), std::string::npos) << mails[0];
}

TEST_F(Sending, SuccessRemovesOnlyTheLinesItCarried)
{
    orvtest::SmtpServer server(kPort);
    sender.appendLine("one");
    std::optional<SendResult> out;
    ASSERT_TRUE(sender.send(
        settings, true, " ", " End", [] { return std::string("t"); }, [&](const SendResult& r) { out = r; }));
    // Lines put before the pending ones meanwhile (kept by an earlier run) are not the send's.
    sender.insertFront({"kept"});
    sender.appendLine("late");
    ASSERT_TRUE(orvtest::waitFor(
        [&] {
            pump();
            return out.has_value();
        },
        60s));
    ASSERT_TRUE(out->ok);
    EXPECT_EQ(sender.body(), (std::vector<std::string>{"kept", "late"}));
}

} // namespace

// A line of bytes that are no UTF-8 (a rule's message written in Latin-1) goes out as the UTF-8 the
// mail declares: each of its bytes read as Latin-1, as the windows show such text; valid UTF-8 goes
// as it is.
TEST_F(Sending, BodyLinesGoOutInTheUtf8TheMailDeclares)
{
    orvtest::SmtpServer server(kPort);
    for (const char* line : {"caf\xc3\xa9 as UTF-8", "\xff\xfe", "caf\xe9 as Latin-1", "cut \xe2\x82"})
        sender.appendLine(line);
    ASSERT_TRUE(sendNow().ok);
    const auto mails = server.messages();
    ASSERT_EQ(mails.size(), 1u);
    EXPECT_NE(mails[0].find("charset=utf-8"), std::string::npos) << mails[0];
    EXPECT_NE(mails[0].find("\r\n\r\ncaf\xc3\xa9 as UTF-8\r\n\xc3\xbf\xc3\xbe\r\ncaf\xc3\xa9 as Latin-1\r\ncut "
                            "\xc3\xa2\xc2\x82\r\n10:15:30 Trap Message End\r\n"),
              std::string::npos)
        << mails[0];
}

// A server that closes the connection where the answer to a mail's end is due is said so, and so
// is what follows: the mail's lines stay pending, and the mail may arrive again.
TEST_F(Sending, ConnectionDroppedAfterTheMailIsSaidSo)
{
    orvtest::SmtpServer server(kPort, {.dropAtEnd = true});
    sender.appendLine("kept");
    const SendResult r = sendNow();
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.connectFailed);
    EXPECT_EQ(r.reason, "127.0.0.1:2525 closed the connection before it answered the end of the mail: its lines stay "
                        "pending, and the mail may arrive again")
        << r.reason;
    EXPECT_EQ(sender.body(), std::vector<std::string>{"kept"});
}

// The program's end gives a running send a second: a server's answer to the end of a mail that comes
// within it counts (the lines it carried are sent), one that does not come within it leaves them
// pending.
TEST_F(Sending, AnswerThatComesWhileTheSendIsAbandonedCounts)
{
    for (const double hold : {0.3, 8.0}) {
        SCOPED_TRACE(hold);
        orvtest::SmtpOptions holding;
        holding.holdEndSeconds = hold;
        orvtest::SmtpServer server(kPort, holding);
        sender.appendLine("carried");
        ASSERT_TRUE(sender.send(
            settings, true, " ", " End", [] { return std::string("t"); }, [](const SendResult&) {}));
        // The end of the mail came; its answer is held.
        ASSERT_TRUE(orvtest::waitFor([&] { return server.ends() >= 1; }, 60s));
        bool unanswered = false;
        EXPECT_TRUE(sender.abandon(1s, &unanswered));
        EXPECT_EQ(unanswered, hold > 1) << "the mail may arrive again";
        if (hold < 1) {
            EXPECT_TRUE(sender.body().empty());
            EXPECT_EQ(server.messages().size(), 1u);
        } else {
            EXPECT_EQ(sender.body(), std::vector<std::string>{"carried"});
            sender.abandon(0s);
            server.stop();
            pump();
            EXPECT_TRUE(server.messages().empty());
        }
    }
}
