// The ICMP echo control against the hosts of a private test network: results of host, free and
// broadcast targets, the default handling on a form, the echo as it goes on the wire, foreign
// datagrams, and the three socket kinds (raw, the kernel's datagram ICMP socket, none).
#include "ProbeSupport.h"

#include <netmgr/discovery/PingControl.h>
#include <netmgr/discovery/probe/IcmpEcho.h>
#include <plat/Form.h>
#include <plat/ListView.h>

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include <arpa/inet.h>
#include <linux/if_ether.h>
#include <linux/if_packet.h>
#include <net/if.h>
#include <netinet/ip.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace netmgr::discovery;
using namespace probetest;
using namespace std::chrono_literals;

namespace {

struct Result {
    int code;
    std::string address;
    uint64_t at;
};

struct Recorder {
    std::vector<Result> list;
    explicit Recorder(IcmpEchoControl& c)
    {
        c.OnResult = [this](int code, const std::string& a) { list.push_back({code, a, plat::tickCount64()}); };
    }
    int timeouts() const
    {
        return static_cast<int>(
            std::count_if(list.begin(), list.end(), [](const Result& r) { return r.code == kPingTimeout; }));
    }
    std::vector<std::string> repliers() const
    {
        std::vector<std::string> a;
        for (auto& r : list)
            if (r.code == kPingReply)
                a.push_back(r.address);
        std::sort(a.begin(), a.end());
        return a;
    }
};

std::string addr(int n)
{
    return std::string(kSubnet) + "." + std::to_string(n);
}

// An echo to one host: one reply from it, then at the deadline exactly one -8; an echo to a free
// address: only the -8, carrying the target, about the time-out after sending.
void CheckHostAndFreeAddress()
{
    IcmpEchoControl ping;
    ASSERT_TRUE(ping.HasSocket()) << ping.SocketError();
    Recorder r(ping);
    ping.SetTimeout(800);
    ping.SetTarget(addr(11));
    ping.Send();
    ASSERT_EQ(kPingStateWaiting, ping.State()) << ping.StatusText();
    ASSERT_TRUE(pumpUntil([&] { return r.timeouts() > 0; }, 60s));
    pumpFor(200ms);
    ASSERT_EQ(2u, r.list.size());
    EXPECT_EQ(kPingReply, r.list[0].code);
    EXPECT_EQ(addr(11), r.list[0].address);
    EXPECT_EQ(kPingTimeout, r.list[1].code);
    EXPECT_EQ(addr(11), r.list[1].address);
    EXPECT_TRUE(ping.Pending().empty());

    r.list.clear();
    ping.SetTarget(addr(50));
    const uint64_t sent = plat::tickCount64();
    // The time this thread ran or waited of its own accord; not the time a busy machine kept it
    // from a processor, which would make the time-out late without the control's fault.
    const orvtest::ThreadClock own;
    ping.Send();
    ASSERT_TRUE(pumpUntil([&] { return r.timeouts() > 0; }, 60s));
    const auto told = own.unqueued();
    pumpFor(200ms);
    ASSERT_EQ(1u, r.list.size());
    EXPECT_EQ(addr(50), r.list[0].address);
    EXPECT_GE(r.list[0].at - sent, 800u);
    EXPECT_LT(told, 1300ms);
}

// One echo to the subnet broadcast: the three hosts' replies, then one -8 with the last replier.
void CheckBroadcast()
{
    IcmpEchoControl ping;
    Recorder r(ping);
    ping.SetTimeout(1000);
    ping.SetTarget(addr(255));
    ping.Send();
    ASSERT_TRUE(pumpUntil([&] { return r.timeouts() > 0; }, 60s));
    pumpFor(200ms);
    ASSERT_EQ(4u, r.list.size());
    EXPECT_EQ((std::vector<std::string>{addr(11), addr(12), addr(13)}), r.repliers());
    EXPECT_EQ(kPingTimeout, r.list[3].code);
    EXPECT_EQ(r.list[2].address, r.list[3].address);
}

// A send that fails: "sendto failed", State -7, nothing pending, no result.
void CheckNotSent(const std::string& target)
{
    IcmpEchoControl ping;
    Recorder r(ping);
    ping.SetTarget(target);
    ping.Send();
    EXPECT_EQ(kPingStateSendFailed, ping.State());
    EXPECT_EQ("sendto failed", ping.StatusText());
    EXPECT_FALSE(ping.SendError().empty()) << "the reason, for the owner to show";
    EXPECT_TRUE(ping.Pending().empty());
    pumpFor(100ms);
    EXPECT_TRUE(r.list.empty());
}

uint16_t Rfc1071(const uint8_t* p, size_t n)
{
    uint32_t sum = 0;
    for (size_t i = 0; i < n; i += 2)
        sum += (p[i] << 8) + (i + 1 < n ? p[i + 1] : 0);
    while (sum > 0xFFFF)
        sum = (sum & 0xFFFF) + (sum >> 16);
    return static_cast<uint16_t>(~sum);
}

// Sends an ICMP message from a raw socket of the test to `to` (delivered to this host's sockets).
void Inject(const std::string& to, uint8_t type, const uint8_t id[2], uint16_t sequence)
{
    uint8_t p[40] = {type, 0, 0, 0, id[0], id[1], static_cast<uint8_t>(sequence), static_cast<uint8_t>(sequence >> 8)};
    std::memset(p + 8, 0x45, sizeof p - 8);
    const uint16_t sum = Rfc1071(p, sizeof p);
    p[2] = static_cast<uint8_t>(sum >> 8);
    p[3] = static_cast<uint8_t>(sum);
    int fd = ::socket(AF_INET, SOCK_RAW, IPPROTO_ICMP);
    ASSERT_GE(fd, 0);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    ::inet_pton(AF_INET, to.c_str(), &sa.sin_addr);
    EXPECT_EQ(static_cast<ssize_t>(sizeof p),
              ::sendto(fd, p, sizeof p, 0, reinterpret_cast<sockaddr*>(&sa), sizeof sa));
    ::close(fd);
}

} // namespace

using PingTest = ProbeNetworkTest;

TEST_F(PingTest, HostFreeAddressAndBroadcastWithARawSocket)
{
    EXPECT_EQ(IcmpSocketKind::Raw, IcmpEchoControl().SocketKind());
    CheckHostAndFreeAddress();
    CheckBroadcast();
    CheckNotSent("localhost");
}

TEST_F(PingTest, DefaultHandlingFillsTheBoundControlsAndTheLog)
{
    orvtest::TempDir dir;
    plat::Form form;
    auto* list = new plat::ListView(form.client());
    list->addColumn("No.");
    list->addColumn("IP");
    auto* target = new QLineEdit(form.client());
    auto* length = new QLineEdit(form.client());
    auto* progress = new QListWidget(form.client());
    auto* counter = new QLabel(form.client());
    PingControl ping(&form);
    ping.BindListView(list);
    ping.SetTargetEdit(target);
    ping.SetLengthEdit(length);
    ping.BindProgress(progress, counter);
    ping.SetOptions(kPingProgressOption);
    ping.SetLogFile(dir.file("ping.log"), true);
    target->setText(QString::fromStdString(addr(255)));
    length->setText("32");

    ping.Send();
    EXPECT_EQ(kPingStateAnswered, ping.Wait());
    ASSERT_EQ(3, list->items().count());
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(std::to_string(3 - i), list->items().item(i)->caption());
    std::vector<std::string> hosts;
    for (int i = 0; i < 3; ++i)
        hosts.push_back(list->items().item(i)->subItem(0));
    std::sort(hosts.begin(), hosts.end());
    EXPECT_EQ((std::vector<std::string>{addr(11), addr(12), addr(13)}), hosts);
    EXPECT_EQ("4", counter->text().toStdString());

    target->setText(QString::fromStdString(addr(50)));
    ping.Send();
    EXPECT_EQ(kPingStateUnanswered, ping.Wait());
    EXPECT_EQ("1", counter->text().toStdString());

    // The list box gets each text as its first line; the log the same texts after date and time.
    std::vector<std::string> shown;
    for (int i = progress->count() - 1; i >= 0; --i)
        shown.push_back(progress->item(i)->text().toStdString());
    ASSERT_EQ(7u, shown.size());
    EXPECT_EQ("ICMP Ping : " + addr(255), shown[0]);
    for (int i = 1; i <= 3; ++i)
        EXPECT_EQ(0u, shown[static_cast<size_t>(i)].find("Find Device !  IP = " + std::string(kSubnet) + ".1"))
            << shown[static_cast<size_t>(i)];
    EXPECT_NE(std::string::npos, shown[1].find(" at "));
    EXPECT_EQ("ICMP : OK", shown[4]);
    EXPECT_EQ("ICMP Ping : " + addr(50), shown[5]);
    EXPECT_EQ("ICMP : TimeOut!", shown[6]);
    std::ifstream log(dir.file("ping.log"));
    std::vector<std::string> lines;
    for (std::string line; std::getline(log, line);)
        lines.push_back(line);
    ASSERT_EQ(shown.size(), lines.size());
    for (size_t i = 0; i < lines.size(); ++i) {
        const auto at = lines[i].find("     ");
        ASSERT_NE(std::string::npos, at) << lines[i];
        EXPECT_NE(std::string::npos, lines[i].substr(0, at).find(' ')) << "date, blank, time: " << lines[i];
        EXPECT_EQ(shown[i], lines[i].substr(at + 5));
    }

    // Without the progress option only the list and the counter change; send errors still show.
    progress->clear();
    ping.ClearOptions(kPingProgressOption);
    target->setText(QString::fromStdString(addr(11)));
    ping.Send();
    EXPECT_EQ(kPingStateAnswered, ping.Wait());
    EXPECT_EQ(0, progress->count());
    EXPECT_EQ(4, list->items().count());
    target->setText("no-such-host");
    ping.Send();
    EXPECT_EQ(kPingStateSendFailed, ping.State());
    ASSERT_EQ(1, progress->count());
    EXPECT_EQ("sendto failed", progress->item(0)->text().toStdString());
}

TEST_F(PingTest, EchoOnTheWireHasTheLayoutAndChecksum)
{
    BridgeCapture cap;
    ASSERT_TRUE(cap.ok());

    IcmpEchoControl ping;
    for (auto [lengthText, expected] : {std::pair{"0", 44}, std::pair{"5", 17}}) {
        ping.SetTarget(addr(11));
        ping.SetLength(lengthText);
        ping.Send();
        std::vector<uint8_t> echo;
        ASSERT_TRUE(pumpUntil(
            [&] {
                std::vector<uint8_t> ip;
                while (cap.next(ip)) {
                    const size_t ihl = 4u * (ip[0] & 0x0F);
                    if (ip[9] == IPPROTO_ICMP && ip[12] == 192 && ip[13] == 168 && ip[14] == 77 && ip[15] == 1 &&
                        ip.size() > ihl && ip[ihl] == 8) {
                        echo.assign(ip.begin() + static_cast<long>(ihl), ip.end());
                        return true;
                    }
                }
                return false;
            },
            60s))
            << lengthText;
        ASSERT_EQ(static_cast<size_t>(expected), echo.size()) << lengthText;
        const uint16_t stored = static_cast<uint16_t>(echo[2] << 8 | echo[3]);
        echo[2] = echo[3] = 0;
        EXPECT_EQ(Rfc1071(echo.data(), echo.size()), stored) << lengthText;
        const unsigned pid = static_cast<unsigned>(::getpid());
        EXPECT_EQ(pid & 0xFF, echo[4]);
        EXPECT_EQ((pid >> 8) & 0xFF, echo[5]);
        EXPECT_TRUE(std::all_of(echo.begin() + 12, echo.end(), [](uint8_t b) { return b == 0x45; }));
        ping.Wait();
        pumpFor(100ms);
    }
}

TEST_F(PingTest, ForeignDatagramsChangeNothing)
{
    // This namespace answers no echo itself, so an echo request injected below stays unanswered.
    ASSERT_EQ(0, orvtest::run({"sysctl", "-qw", "net.ipv4.icmp_echo_ignore_all=1"}).exitCode);
    IcmpEchoControl ping;
    Recorder r(ping);
    ping.SetTimeout(1200);
    ping.SetTarget(addr(50));
    ping.Send();
    ASSERT_EQ(1u, ping.Pending().size());
    const uint16_t seq = ping.Pending().front().sequence;
    const unsigned pid = static_cast<unsigned>(::getpid());
    const uint8_t ours[2] = {static_cast<uint8_t>(pid), static_cast<uint8_t>(pid >> 8)};
    const uint8_t other[2] = {static_cast<uint8_t>(ours[0] ^ 0x5A), ours[1]};
    Inject("127.0.0.1", 0, other, seq);                              // another identifier
    Inject("127.0.0.1", 8, ours, seq);                               // an echo request
    Inject("127.0.0.1", 0, ours, static_cast<uint16_t>(seq + 1000)); // no pending sequence
    pumpFor(300ms);
    EXPECT_TRUE(r.list.empty());
    Inject("127.0.0.1", 0, ours, seq); // ours: counted
    ASSERT_TRUE(pumpUntil([&] { return !r.list.empty(); }, 60s));
    EXPECT_EQ("127.0.0.1", r.list[0].address);
    ASSERT_TRUE(pumpUntil([&] { return r.timeouts() == 1; }, 60s));
    Inject("127.0.0.1", 0, ours, seq); // after the deadline
    pumpFor(300ms);
    EXPECT_EQ(2u, r.list.size());
    orvtest::run({"sysctl", "-qw", "net.ipv4.icmp_echo_ignore_all=0"});
}

TEST_F(PingTest, TwoControlsReportOnlyTheirOwnReplies)
{
    IcmpEchoControl a, b;
    Recorder ra(a), rb(b);
    for (auto* c : {&a, &b}) {
        c->SetTimeout(1000);
        c->SetTarget(addr(255));
        c->Send();
    }
    ASSERT_TRUE(pumpUntil([&] { return ra.timeouts() && rb.timeouts(); }, 60s));
    pumpFor(200ms);
    const std::vector<std::string> all{addr(11), addr(12), addr(13)};
    EXPECT_EQ(4u, ra.list.size());
    EXPECT_EQ(4u, rb.list.size());
    EXPECT_EQ(all, ra.repliers());
    EXPECT_EQ(all, rb.repliers());
}

// The socket kinds: a child without CAP_NET_RAW uses the kernel's datagram ICMP socket where
// ping_group_range admits it, and has no socket where it does not.
TEST_F(PingTest, SocketKindsWithoutRawPrivilege)
{
    struct Case {
        const char* range;
        const char* mode;
    };
    for (const Case& c : {Case{"0 2147483647", "datagram"}, Case{"1 0", "none"}}) {
        ASSERT_EQ(0, orvtest::run({"sysctl", "-qw", std::string("net.ipv4.ping_group_range=") + c.range}).exitCode);
        ::setenv("ORV_PING_CHILD", c.mode, 1);
        auto r = orvtest::run({"setpriv", "--inh-caps=-net_raw", "--bounding-set=-net_raw", "--", selfExe(),
                               "--gtest_filter=PingChild.*"},
                              60s);
        ::unsetenv("ORV_PING_CHILD");
        EXPECT_EQ(0, r.exitCode) << c.mode << "\n" << r.out << r.err;
        EXPECT_NE(std::string::npos, r.out.find("[  PASSED  ] 1 test")) << r.out;
    }
    orvtest::run({"sysctl", "-qw", "net.ipv4.ping_group_range=1 0"});
}

// Runs only as the child of SocketKindsWithoutRawPrivilege, inside its network.
TEST(PingChild, WithoutRawSocket)
{
    const char* mode = std::getenv("ORV_PING_CHILD");
    if (!mode)
        GTEST_SKIP() << "run by PingTest.SocketKindsWithoutRawPrivilege";
    ensureApp();
    if (std::string(mode) == "datagram") {
        EXPECT_EQ(IcmpSocketKind::Datagram, IcmpEchoControl().SocketKind());
        CheckHostAndFreeAddress();
        CheckBroadcast();
    } else {
        IcmpEchoControl ping;
        EXPECT_EQ(IcmpSocketKind::None, ping.SocketKind());
        EXPECT_NE(std::string::npos, ping.SocketError().find("ICMP")) << ping.SocketError();
        CheckNotSent(addr(11));
    }
    // A target that is not a dotted address is never sent.
    CheckNotSent("localhost");
}
