// The transport's exported functions on the wire, inside a private network namespace.
#include "Ber.h"
#include "EventPump.h"
#include "UdpPeer.h"

#include <devlib/core/CvStatus.h>
#include <devlib/core/SnmpTransport.h>
#include <plat/MessageWindow.h>
#include <tests/support/TestSupport.h>

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <optional>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace devlib;

namespace {

using devlibtest::pumpFor;
using devlibtest::pumpUntil;

using Clock = std::chrono::steady_clock;
using devlibtest::Bytes;
using devlibtest::cat;
using devlibtest::tlv;

void ensureApp()
{
    devlibtest::ensureApp("devlib_transport_test");
}

struct Message {
    uint32_t msg;
    uintptr_t wParam;
    intptr_t lParam;
};

// An owner window that records what it is told.
struct Owner {
    std::vector<Message> got;
    std::unique_ptr<plat::MessageWindow> window =
        std::make_unique<plat::MessageWindow>([this](uint32_t m, plat::WParam w, plat::LParam l) {
            got.push_back({m, w, l});
            return plat::LResult(0);
        });
    intptr_t handle() const { return static_cast<intptr_t>(window->handle()); }
};

using devlibtest::UdpPeer;

// Sends a Get of sysName.0 to 127.0.0.2 with the given owner and time-out.
int32_t sendGet(intptr_t owner, uint32_t timeout, int16_t marker = kOrdinaryRequest)
{
    SnmpPdu pdu;
    pdu.type = SNMP_PDU_GET;
    pdu.agent.sin_family = AF_INET;
    ::inet_pton(AF_INET, "127.0.0.2", &pdu.agent.sin_addr);
    pdu.varbinds.resize(1);
    pdu.varbindCount = 1;
    const uint32_t name[] = {1, 3, 6, 1, 2, 1, 1, 5, 0};
    std::memcpy(pdu.varbinds[0].name, name, sizeof name);
    pdu.varbinds[0].nameLength = 9;
    pdu.varbinds[0].tag = SNMP_TAG_NULL;
    SnmpRequestHeader h;
    std::strcpy(h.community, "public");
    h.communityLength = 6;
    h.timeout = timeout;
    h.owner = owner;
    h.session = 7;
    h.broadcast = marker;
    EXPECT_EQ(0, _OVSnmpSend(&h, &pdu));
    return pdu.requestId;
}

// The request as a GetResponse with a changed PDU tag (02 01 00 error fields kept).
Bytes asResponse(Bytes request)
{
    size_t at = request[1] < 0x80 ? 2 : 2 + (request[1] & 0x7F);
    at += 3;                   // version
    at += 2 + request[at + 1]; // community
    request[at] = 0xA2;
    return request;
}

// A hand-made v1 GetResponse to `id` whose one varbind, sysName.0, has the value `tag` `value`.
Bytes v1Response(int32_t id, uint8_t tag, const Bytes& value)
{
    Bytes idBytes;
    for (int shift = 24; shift >= 0; shift -= 8)
        if (!idBytes.empty() || (id >> shift) != 0 || shift == 0)
            idBytes.push_back(uint8_t(id >> shift));
    if (idBytes.front() & 0x80)
        idBytes.insert(idBytes.begin(), 0);
    const Bytes varbind = tlv(0x30, cat({tlv(0x06, {0x2B, 6, 1, 2, 1, 1, 5, 0}), tlv(tag, value)}));
    const Bytes pdu = tlv(0xA2, cat({tlv(0x02, idBytes), tlv(0x02, {0}), tlv(0x02, {0}), tlv(0x30, varbind)}));
    return tlv(0x30, cat({tlv(0x02, {0}), tlv(0x04, {'p', 'u', 'b', 'l', 'i', 'c'}), pdu}));
}

class TransportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ensureApp();
        _InitSNMPModule(7);
        ASSERT_EQ(0, _OVSnmpInit(7, ""));
    }
    void TearDown() override
    {
        _OVSnmpDone(7);
        _FinalSNMPModule();
        EXPECT_EQ(0, _OVSnmpDone(7)); // with the count already at 0 nothing happens
    }
};

} // namespace

TEST_F(TransportTest, ConsecutiveIdsLateAnswersAndLostOwners)
{
    UdpPeer agent("127.0.0.2");
    Owner owner;
    SnmpSetRequestIdCounter(0xFFFFFFFEu);
    int32_t first = sendGet(owner.handle(), 100);
    int32_t second = sendGet(owner.handle(), 100);
    EXPECT_EQ(int32_t(0xFFFFFFFF), first);
    EXPECT_EQ(1, second);

    sockaddr_in from{};
    auto request = agent.receive(30000, &from);
    ASSERT_TRUE(request);
    ASSERT_TRUE(agent.receive(30000, &from));
    ASSERT_TRUE(pumpUntil([&] { return owner.got.size() == 2; }, std::chrono::seconds(60)));
    for (const Message& m : owner.got) {
        EXPECT_EQ(CVM_SNMPREPLY, m.msg);
        EXPECT_EQ(uintptr_t(CVSNMP_E_TIMEOUT), m.wParam);
    }
    // An answer after the time-out is dropped without notice.
    agent.sendTo(asResponse(*request), from);
    pumpFor(std::chrono::milliseconds(100));
    EXPECT_EQ(2u, owner.got.size());
    EXPECT_EQ(CVSNMP_E_NOREPLY, _OVSnmpReceive(first, nullptr));

    // A request whose owner goes away is freed at the next scan, and nothing is posted.
    {
        Owner gone;
        sendGet(gone.handle(), 5000);
        EXPECT_EQ(1u, SnmpPendingCount());
    }
    EXPECT_TRUE(pumpUntil([] { return SnmpPendingCount() == 0; }, std::chrono::seconds(60)));
}

TEST_F(TransportTest, AnswersAreFetchedOnceAndBadOnesReported)
{
    UdpPeer agent("127.0.0.2");
    Owner owner;
    int32_t id = sendGet(owner.handle(), 60000); // answered by hand: a busy machine must not time it out first
    sockaddr_in from{};
    auto request = agent.receive(30000, &from);
    ASSERT_TRUE(request);
    agent.sendTo(asResponse(*request), from);
    ASSERT_TRUE(pumpUntil([&] { return owner.got.size() == 1; }, std::chrono::seconds(60)));
    EXPECT_EQ(0u, owner.got[0].wParam);
    EXPECT_EQ(id, int32_t(owner.got[0].lParam));
    static std::string seen;
    EXPECT_EQ(0, _OVSnmpReceive(id, [](SnmpPdu* pdu, SnmpPendingRequest*) {
                  seen = SubidsToText(pdu->varbinds[0].name, pdu->varbinds[0].nameLength) + " from " +
                         inet_ntoa(pdu->agent.sin_addr);
              }));
    EXPECT_EQ("1.3.6.1.2.1.1.5.0 from 127.0.0.2", seen);
    EXPECT_EQ(CVSNMP_E_NOREPLY, _OVSnmpReceive(id, nullptr));

    // An answer that doesn't decode is reported once with 139, and its entry is gone.
    int32_t bad = sendGet(owner.handle(), 60000);
    request = agent.receive(30000, &from);
    ASSERT_TRUE(request);
    Bytes broken = asResponse(*request);
    broken[broken.size() - 2] = 0x25; // the NULL value becomes a constructed one, which the decoder refuses
    agent.sendTo(broken, from);
    ASSERT_TRUE(pumpUntil([&] { return owner.got.size() == 2; }, std::chrono::seconds(60)));
    EXPECT_EQ(uintptr_t(CVSNMP_E_PARSE), owner.got[1].wParam);
    EXPECT_EQ(bad, int32_t(owner.got[1].lParam));
    EXPECT_EQ(0u, SnmpPendingCount());
    pumpFor(std::chrono::milliseconds(50));
    EXPECT_EQ(2u, owner.got.size());
    // Its sender is kept for the owner, once.
    sockaddr_in sender{};
    ASSERT_TRUE(SnmpTakeMalformedSender(bad, &sender));
    EXPECT_STREQ("127.0.0.2", inet_ntoa(sender.sin_addr));
    EXPECT_FALSE(SnmpTakeMalformedSender(bad, &sender));
}

TEST_F(TransportTest, MalformedAnswersToABroadcastNameTheirSenders)
{
    UdpPeer asked("127.0.0.2");
    UdpPeer other("127.0.0.3");
    Owner owner;
    const int32_t id = sendGet(owner.handle(), 60000, kBroadcastRequest);
    sockaddr_in from{};
    ASSERT_TRUE(asked.receive(30000, &from));
    // Values of sizes their types never have: a 6-byte Counter32, a NULL with contents.
    other.sendTo(v1Response(id, 0x41, {1, 2, 3, 4, 5, 6}), from);
    ASSERT_TRUE(pumpUntil([&] { return owner.got.size() == 1; }, std::chrono::seconds(60)));
    asked.sendTo(v1Response(id, 0x05, {0}), from);
    ASSERT_TRUE(pumpUntil([&] { return owner.got.size() == 2; }, std::chrono::seconds(60)));
    for (const Message& m : owner.got) {
        EXPECT_EQ(uintptr_t(CVSNMP_E_PARSE), m.wParam);
        EXPECT_EQ(id, int32_t(m.lParam));
    }
    sockaddr_in sender{};
    ASSERT_TRUE(SnmpTakeMalformedSender(id, &sender));
    EXPECT_STREQ("127.0.0.3", inet_ntoa(sender.sin_addr));
    ASSERT_TRUE(SnmpTakeMalformedSender(id, &sender));
    EXPECT_STREQ("127.0.0.2", inet_ntoa(sender.sin_addr));
    EXPECT_FALSE(SnmpTakeMalformedSender(id, &sender));

    // The broadcast stays open: a well-formed answer after them is taken.
    asked.sendTo(v1Response(id, 0x04, {'s', 'w', '1'}), from);
    ASSERT_TRUE(pumpUntil([&] { return owner.got.size() == 3; }, std::chrono::seconds(60)));
    EXPECT_EQ(0u, owner.got[2].wParam);
}

TEST_F(TransportTest, TrapFiltersAndTraps)
{
    Owner a, b;
    const uint32_t maker[] = {1, 3, 6, 1, 4, 1, 32473};
    const uint32_t switches[] = {1, 3, 6, 1, 4, 1, 32473, 11};
    // The port is taken: the bind failure is reported and nothing is registered.
    {
        UdpPeer squatter("0.0.0.0", 162);
        ASSERT_TRUE(squatter.bound());
        EXPECT_EQ(CVSNMP_E_WINSOCK, _OVSnmpTrapInit(a.handle(), maker, 7));
    }
    EXPECT_EQ(0, _OVSnmpTrapInit(a.handle(), maker, 7));
    EXPECT_EQ(CVSNMP_E_TRAPFILTER, _OVSnmpTrapInit(b.handle(), switches, 8));
    EXPECT_EQ(0, _OVSnmpTrapDone(a.handle()));
    EXPECT_FALSE(orvtest::udpPortBound(162));
    EXPECT_EQ(0, _OVSnmpTrapInit(b.handle(), switches, 8));
    EXPECT_EQ(0, _OVSnmpTrapInit(a.handle(), maker, 7));
    EXPECT_TRUE(orvtest::udpPortBound(162));

    // A v1 trap of the switches' enterprise with three varbinds reaches b.
    auto sent = orvtest::snmpTool("snmptrap", {"-v1", "-c", "public", "127.0.0.1", "1.3.6.1.4.1.32473.11.24",
                                               "10.0.0.9", "6", "3", "100", "1.3.6.1.2.1.1.5.0", "s", "sw1",
                                               "1.3.6.1.2.1.2.2.1.1.1", "i", "1", "1.3.6.1.2.1.2.2.1.8.1", "i", "2"});
    ASSERT_EQ(0, sent.exitCode) << sent.err;
    ASSERT_TRUE(pumpUntil([&] { return !b.got.empty(); }, std::chrono::seconds(60)));
    EXPECT_TRUE(a.got.empty());
    EXPECT_EQ(CVM_SNMPTRAP, b.got[0].msg);
    static std::vector<std::string> seen;
    EXPECT_EQ(0, _OVSnmpReceive(int32_t(b.got[0].lParam), [](SnmpPdu* pdu, SnmpPendingRequest*) {
                  seen.push_back(SubidsToText(pdu->enterprise, pdu->enterpriseLength));
                  seen.push_back(std::to_string(pdu->genericTrap) + "/" + std::to_string(pdu->specificTrap));
                  seen.push_back(std::to_string(pdu->varbindCount));
                  seen.push_back(std::string(pdu->varbinds[0].value.begin(), pdu->varbinds[0].value.end()));
              }));
    EXPECT_EQ((std::vector<std::string>{"1.3.6.1.4.1.32473.11.24", "6/3", "3", "sw1"}), seen);
    EXPECT_EQ(CVSNMP_E_NOREPLY, _OVSnmpReceive(int32_t(b.got[0].lParam), nullptr));
    _OVSnmpTrapDone(a.handle());
    _OVSnmpTrapDone(b.handle());
    EXPECT_FALSE(orvtest::udpPortBound(162));
}

TEST_F(TransportTest, UnfetchedTrapsAreBoundedAndTheOldestGoFirst)
{
    // One trap as Net-SNMP's snmptrap writes it, sent again and again to the trap port.
    Bytes datagram;
    {
        UdpPeer catcher("127.0.0.1", 1162);
        ASSERT_TRUE(catcher.bound());
        auto sent = orvtest::snmpTool("snmptrap", {"-v1", "-c", "public", "127.0.0.1:1162", "1.3.6.1.4.1.32473.11.24",
                                                   "10.0.0.9", "6", "3", "100", "1.3.6.1.2.1.1.5.0", "s", "sw1"});
        ASSERT_EQ(0, sent.exitCode) << sent.err;
        auto got = catcher.receive(30000);
        ASSERT_TRUE(got.has_value());
        datagram = *got;
    }
    // An owner that never fetches: it only notes the ids it is told about and the drop reports.
    std::vector<int32_t> ids;
    intptr_t lastDropReport = 0;
    auto owner = std::make_unique<plat::MessageWindow>([&](uint32_t m, plat::WParam w, plat::LParam l) {
        if (m == CVM_SNMPTRAP && w == 0)
            ids.push_back(int32_t(l));
        else if (m == CVM_SNMPTRAP && w == uintptr_t(CVSNMP_E_TRAPSDROPPED))
            lastDropReport = l;
        return plat::LResult(0);
    });
    const intptr_t ownerHandle = intptr_t(owner->handle());
    const uint32_t maker[] = {1, 3, 6, 1, 4, 1, 32473};
    ASSERT_EQ(0, _OVSnmpTrapInit(ownerHandle, maker, 7));
    const uint64_t droppedBefore = SnmpTrapQueue().dropped;

    UdpPeer sender("127.0.0.3", 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(kTrapPort);
    ::inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
    auto sendTraps = [&](size_t count) {
        for (size_t done = 0; done < count; done += 100) {
            const size_t target = ids.size() + 100;
            for (int i = 0; i < 100; ++i)
                sender.sendTo(datagram, to);
            ASSERT_TRUE(pumpUntil([&] { return ids.size() >= target; }, std::chrono::seconds(60))) << ids.size();
        }
    };
    sendTraps(kMaxStoredTraps);
    const SnmpTrapQueueState full = SnmpTrapQueue();
    EXPECT_EQ(kMaxStoredTraps, full.stored);
    EXPECT_EQ(droppedBefore, full.dropped);
    // Each trap holds its datagram and little more.
    EXPECT_LT(full.bytes / full.stored, datagram.size() + 128);

    sendTraps(kMaxStoredTraps);
    ASSERT_EQ(2 * kMaxStoredTraps, ids.size());
    const SnmpTrapQueueState after = SnmpTrapQueue();
    EXPECT_EQ(kMaxStoredTraps, after.stored);
    EXPECT_EQ(full.bytes, after.bytes); // flat: twice the traps, the same memory
    EXPECT_EQ(droppedBefore + kMaxStoredTraps, after.dropped);
    ASSERT_TRUE(pumpUntil([&] { return lastDropReport == intptr_t(kMaxStoredTraps); }, std::chrono::seconds(60)));

    // The first half went, oldest first; the second half is there, whole.
    EXPECT_EQ(CVSNMP_E_NOREPLY, _OVSnmpReceive(ids.front(), nullptr));
    EXPECT_EQ(CVSNMP_E_NOREPLY, _OVSnmpReceive(ids[kMaxStoredTraps - 1], nullptr));
    static std::vector<std::string> seen;
    seen.clear();
    EXPECT_EQ(0, _OVSnmpReceive(ids[kMaxStoredTraps], [](SnmpPdu* pdu, SnmpPendingRequest*) {
                  seen.push_back(SubidsToText(pdu->enterprise, pdu->enterpriseLength));
                  seen.push_back(std::to_string(pdu->varbindCount) + "/" + std::to_string(pdu->varbinds.size()));
                  seen.push_back(std::string(pdu->varbinds[0].value.begin(), pdu->varbinds[0].value.end()));
              }));
    EXPECT_EQ((std::vector<std::string>{"1.3.6.1.4.1.32473.11.24", "1/1", "sw1"}), seen);
    EXPECT_EQ(kMaxStoredTraps - 1, SnmpTrapQueue().stored);

    // The traps of a window that is gone are freed by the next time-out scan.
    owner.reset();
    EXPECT_TRUE(pumpUntil([] { return SnmpTrapQueue().stored == 0; }, std::chrono::seconds(60)));
    EXPECT_EQ(0u, SnmpTrapQueue().bytes);
    _OVSnmpTrapDone(ownerHandle);
}

namespace {

// Counts the timer events the message windows of the process get (the transport's hidden window
// is the only one here with a timer).
struct WindowTimerCount : QObject {
    int count = 0;
    WindowTimerCount() { QCoreApplication::instance()->installEventFilter(this); }
    ~WindowTimerCount() override { QCoreApplication::instance()->removeEventFilter(this); }
    bool eventFilter(QObject* receiver, QEvent* e) override
    {
        if (e->type() == QEvent::Timer && qobject_cast<plat::MessageWindow*>(receiver))
            ++count;
        return false;
    }
};

} // namespace

// Requests to an agent that never answers: each time-out comes once, after its own deadline, with
// the time-out code, and the transport wakes for the deadlines only, not every few milliseconds.
TEST_F(TransportTest, TimeOutsWakeTheTransportOnlyAtTheirDeadlines)
{
    UdpPeer agent("127.0.0.2");
    ASSERT_TRUE(agent.bound());
    Owner owner;
    WindowTimerCount timers;
    const auto start = Clock::now();
    // The later deadline goes out first: the earlier one must not wait for it.
    const int32_t late = sendGet(owner.handle(), 900);
    const int32_t early = sendGet(owner.handle(), 400);
    ASSERT_TRUE(pumpUntil([&] { return !owner.got.empty(); }, std::chrono::seconds(60)));
    const auto firstAt = Clock::now() - start;
    ASSERT_TRUE(pumpUntil([&] { return owner.got.size() == 2; }, std::chrono::seconds(60)));
    const auto secondAt = Clock::now() - start;

    EXPECT_EQ(early, owner.got[0].lParam);
    EXPECT_EQ(late, owner.got[1].lParam);
    for (const Message& m : owner.got) {
        EXPECT_EQ(CVM_SNMPREPLY, m.msg);
        EXPECT_EQ(uintptr_t(CVSNMP_E_TIMEOUT), m.wParam);
    }
    EXPECT_GE(firstAt, std::chrono::milliseconds(400));
    EXPECT_GE(secondAt, std::chrono::milliseconds(900));
    EXPECT_EQ(0u, SnmpPendingCount());
    // One pass per deadline, and a spare one for a timer that fires a little early.
    EXPECT_LE(timers.count, 4);

    // Nothing waits: the transport sleeps.
    const int afterLast = timers.count;
    pumpFor(std::chrono::milliseconds(300));
    EXPECT_EQ(afterLast, timers.count);
    EXPECT_EQ(2u, owner.got.size());
    EXPECT_TRUE(agent.receive(100).has_value()); // each request went out once
    EXPECT_TRUE(agent.receive(100).has_value());
    EXPECT_FALSE(agent.receive(100).has_value());
}

// Forty answers that came together while the program was busy, past their requests' deadlines:
// the pass that wakes takes every one of them, more than one read of the socket takes, before any
// request is judged timed out.
TEST_F(TransportTest, AnswersWaitingTogetherAreAllTakenBeforeAnyTimeOut)
{
    UdpPeer agent("127.0.0.2");
    ASSERT_TRUE(agent.bound());
    Owner owner;
    constexpr size_t kCount = 40;
    static_assert(kCount > 2 * kAnswersPerRead);
    // The program's loop does not run from the first request to the last answer (the requests
    // are read without it), so no deadline can be judged before the answers are in, however long
    // a busy machine takes; the sleep then takes the time past every deadline.
    constexpr auto kDeadline = std::chrono::milliseconds(500);
    const auto sent = Clock::now();
    for (size_t i = 0; i < kCount; ++i)
        sendGet(owner.handle(), uint32_t(kDeadline.count()));
    std::vector<std::pair<Bytes, sockaddr_in>> requests;
    for (size_t i = 0; i < kCount; ++i) {
        sockaddr_in from{};
        const auto request = agent.receiveUnpumped(60000, &from);
        ASSERT_TRUE(request);
        requests.emplace_back(*request, from);
    }
    for (const auto& [request, from] : requests)
        agent.sendTo(asResponse(request), from);
    std::this_thread::sleep_until(sent + kDeadline + std::chrono::milliseconds(300));
    ASSERT_TRUE(pumpUntil([&] { return owner.got.size() == kCount; }, std::chrono::seconds(60)));
    for (const Message& m : owner.got)
        EXPECT_EQ(0u, m.wParam) << m.lParam;
    pumpFor(std::chrono::milliseconds(100));
    EXPECT_EQ(kCount, owner.got.size());
}
