/*
 * Checks the message window, its timers and socket watches, and the tick clock against a real Qt
 * event loop. In the window tests a handler notes what reaches it in local variables, the test
 * posts, sends or arms something, and pump() then turns the loop until the notes are complete or
 * time runs out. Nothing posted arrives unless the loop turns, so a test that expects silence also
 * has to pump for a while before it looks. The clock can be replaced for the whole process, so a
 * test that does this puts the real one back before it ends.
 */
#include <plat/MessageWindow.h>

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace plat;

namespace {

// One delivered message. The defaulted comparison covers all three fields, so a whole vector of
// these can be checked in one step, order included.
struct Received {
    std::uint32_t msg;
    WParam w;
    LParam l;
    bool operator==(const Received&) const = default;
};

// Builds the application object on the first call and hands out the same one afterwards.
// QCoreApplication keeps references to argc and argv, so these are static too and are declared
// before it.
QCoreApplication& app()
{
    static int argc = 1;
    static char name[] = "messages_test";
    static char* argv[] = {name, nullptr};
    static QCoreApplication a(argc, argv);
    return a;
}

// Runs the event loop until `done` holds or the time is up.
bool pump(const std::function<bool()>& done, int ms = 120000)
{
    QElapsedTimer t;
    t.start();
    // The condition is tested before the first turn, so one that already holds handles no
    // messages. A condition that is always false makes this run the loop for the full time, which
    // is how tests show that nothing more arrives.
    while (!done() && t.elapsed() < ms) {
        processMessages();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Asked once more, so a condition met in the last turn counts even if the time has just run
    // out.
    return done();
}

class MessageWindowTest : public ::testing::Test {
protected:
    void SetUp() override { app(); }
};

TEST_F(MessageWindowTest, PostedMessagesKeepOrderAndReachTheirOwnWindow)
{
    std::vector<Received> gotA, gotB;
    MessageWindow a([&](std::uint32_t m, WParam w, LParam l) {
        gotA.push_back({m, w, l});
        return 0;
    });
    MessageWindow b([&](std::uint32_t m, WParam w, LParam l) {
        gotB.push_back({m, w, l});
        return 0;
    });
    ASSERT_NE(a.handle(), b.handle());

    // 1025 appears twice with different parameters, so messages of the same number that were
    // merged or swapped would show in the comparison.
    const std::vector<Received> forA = {{1025, 1, -1}, {1624, 2, 0}, {33169, 3, 7}, {0x81F5, 4, 0}, {1025, 5, 5}};
    const std::vector<Received> forB = {{1026, 10, 0}, {1625, 11, 1}, {WM_USER + 3, 12, 2}};
    // The posts alternate A, B, A, B, A, B and end with two for A. Both the static and the member
    // form of posting are used.
    for (std::size_t i = 0; i < forA.size(); ++i) {
        ASSERT_TRUE(MessageWindow::postMessage(a.handle(), forA[i].msg, forA[i].w, forA[i].l));
        if (i < forB.size())
            ASSERT_TRUE(b.post(forB[i].msg, forB[i].w, forB[i].l));
    }
    EXPECT_TRUE(gotA.empty()) << "posting must not deliver at once";
    ASSERT_TRUE(pump([&] { return gotA.size() == forA.size() && gotB.size() == forB.size(); }));
    EXPECT_EQ(gotA, forA);
    EXPECT_EQ(gotB, forB);
}

TEST_F(MessageWindowTest, SendIsDirectAndReturnsTheResult)
{
    std::vector<std::uint32_t> order;
    MessageWindow w([&](std::uint32_t m, WParam wp, LParam lp) -> LResult {
        order.push_back(m);
        return static_cast<LResult>(wp) * 2 + lp;
    });
    w.post(1025);
    // Overtakes the 1025 already queued: the handler runs inside this call and returns 20 * 2 + 2
    // = 42, and 1025 follows only when the loop turns.
    EXPECT_EQ(MessageWindow::sendMessage(w.handle(), 1026, 20, 2), 42);
    EXPECT_EQ(order, std::vector<std::uint32_t>{1026});
    ASSERT_TRUE(pump([&] { return order.size() == 2; }));
    EXPECT_EQ(order, (std::vector<std::uint32_t>{1026, 1025}));

    // From another thread the sender waits for the window's own thread to handle the message.
    std::thread::id handledOn;
    w.setHandler([&](std::uint32_t, WParam wp, LParam) -> LResult {
        handledOn = std::this_thread::get_id();
        return static_cast<LResult>(wp) + 1;
    });
    LResult fromThread = 0;
    std::atomic<bool> finished{false};
    std::thread sender([&] {
        fromThread = MessageWindow::sendMessage(w.handle(), WM_USER, 99, 0);
        finished = true;
    });
    // This thread has to keep turning the loop while the sender waits, because the handler runs
    // here. Joining first would leave each thread waiting for the other.
    ASSERT_TRUE(pump([&] { return finished.load(); }));
    sender.join();
    EXPECT_EQ(fromThread, 100);
    EXPECT_EQ(handledOn, std::this_thread::get_id());
}

TEST_F(MessageWindowTest, PostingToADestroyedWindowFailsAndDeliversNothing)
{
    int delivered = 0;
    // Kept outside the block, so that the handle can still be used once its window is gone.
    WindowHandle h = 0;
    {
        auto w = std::make_unique<MessageWindow>([&](std::uint32_t, WParam, LParam) {
            ++delivered;
            return 0;
        });
        h = w->handle();
        EXPECT_TRUE(MessageWindow::postMessage(h, 1025)); // queued, then the window goes
    }
    EXPECT_FALSE(MessageWindow::isWindow(h));
    EXPECT_FALSE(MessageWindow::postMessage(h, 1025));
    // A send to a window that no longer exists returns 0 and calls no handler.
    EXPECT_EQ(MessageWindow::sendMessage(h, 1025), 0);
    EXPECT_FALSE(MessageWindow::postMessage(0, 1025));
    // Gives the message queued before the destruction 50 ms in which it could still turn up.
    pump([] { return false; }, 50);
    EXPECT_EQ(delivered, 0);
}

TEST_F(MessageWindowTest, TimerFiresAtItsPeriodWithItsId)
{
    std::vector<std::pair<WParam, qint64>> ticks;
    QElapsedTimer clock;
    MessageWindow w([&](std::uint32_t m, WParam id, LParam) {
        if (m == WM_TIMER)
            ticks.emplace_back(id, clock.elapsed());
        return 0;
    });
    // Started before the timer is set, so the measured times can only be longer than the timer's
    // own.
    clock.start();
    ASSERT_TRUE(w.setTimer(7, 40));
    ASSERT_TRUE(pump([&] { return ticks.size() >= 5; }));
    ASSERT_TRUE(w.killTimer(7));
    EXPECT_FALSE(w.timerActive(7));
    for (std::size_t i = 0; i < ticks.size(); ++i) {
        EXPECT_EQ(ticks[i].first, 7u);
        // Never early: the n-th tick comes no sooner than n periods after the start.
        EXPECT_GE(ticks[i].second, static_cast<qint64>(40 * (i + 1)) - 2) << "tick " << i;
    }
    std::size_t count = ticks.size();
    // Three periods of 40 ms, long enough for a timer still running to show itself.
    pump([] { return false; }, 120);
    EXPECT_EQ(ticks.size(), count) << "a killed timer must stay silent";
    EXPECT_FALSE(w.killTimer(7));
}

TEST_F(MessageWindowTest, SocketReadinessPostsTheChosenMessage)
{
    int rx = ::socket(AF_INET, SOCK_DGRAM, 0);
    int tx = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The port in addr is still 0, so the system picks a free one. getsockname then writes it back
    // into addr, which the sends below use as their target.
    ASSERT_EQ(::bind(rx, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    socklen_t len = sizeof addr;
    ::getsockname(rx, reinterpret_cast<sockaddr*>(&addr), &len);

    std::vector<std::string> datagrams;
    std::vector<Received> msgs;
    MessageWindow w([&](std::uint32_t m, WParam wp, LParam lp) {
        msgs.push_back({m, wp, lp});
        char buf[64];
        ssize_t n = ::recv(static_cast<int>(wp), buf, sizeof buf, 0); // one datagram per notice
        if (n > 0)
            datagrams.emplace_back(buf, static_cast<std::size_t>(n));
        return 0;
    });
    ASSERT_TRUE(w.asyncSelect(rx, 1624, FD_READ));
    for (const char* d : {"one", "two", "three"})
        ::sendto(tx, d, std::strlen(d), 0, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    // All three datagrams were sent before the loop turned, and the handler takes one per message.
    // The count reaches 3 only if the window goes on notifying while data is left.
    ASSERT_TRUE(pump([&] { return datagrams.size() == 3; }));
    EXPECT_EQ(datagrams, (std::vector<std::string>{"one", "two", "three"}));
    // The first parameter carries the socket, the second packs the event and the error code
    // together.
    for (const auto& m : msgs) {
        EXPECT_EQ(m.msg, 1624u);
        EXPECT_EQ(m.w, static_cast<WParam>(rx));
        EXPECT_EQ(selectEvent(m.l), FD_READ);
        EXPECT_EQ(selectError(m.l), 0);
    }
    // Stopped watching: nothing more arrives.
    ASSERT_TRUE(w.asyncSelect(rx, 1624, 0));
    ::sendto(tx, "four", 4, 0, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    // Counted after "four" was sent but before the loop turns again, so a notice for it would
    // raise the number.
    std::size_t before = msgs.size();
    pump([] { return false; }, 100);
    EXPECT_EQ(msgs.size(), before);
    ::close(rx);
    ::close(tx);
}

TEST_F(MessageWindowTest, LoopRunsOnQtsOwnDispatcher)
{
    // GLib's dispatcher would write its wake-up descriptor for every posted message and every
    // paused or resumed socket watch.
    ASSERT_NE(QCoreApplication::eventDispatcher(), nullptr);
    // The class is matched by its name as text, which needs no GLib dispatcher header.
    EXPECT_FALSE(QCoreApplication::eventDispatcher()->inherits("QEventDispatcherGlib"))
        << QCoreApplication::eventDispatcher()->metaObject()->className();
}

TEST_F(MessageWindowTest, StreamSocketReportsAcceptAndClose)
{
    int srv = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(srv, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ASSERT_EQ(::listen(srv, 4), 0);
    socklen_t len = sizeof addr;
    ::getsockname(srv, reinterpret_cast<sockaddr*>(&addr), &len);

    std::vector<long> events;
    int conn = -1;
    // Built without a handler, because the handler set next calls asyncSelect on this same window.
    MessageWindow w;
    w.setHandler([&](std::uint32_t m, WParam wp, LParam lp) {
        events.push_back(selectEvent(lp));
        if (selectEvent(lp) == FD_ACCEPT) {
            conn = ::accept(static_cast<int>(wp), nullptr, nullptr);
            // The connection uses the same message number as the listener, so the event code in lp
            // is what tells the two apart.
            w.asyncSelect(conn, 1625, FD_READ | FD_CLOSE);
        }
        return 0;
    });
    ASSERT_TRUE(w.asyncSelect(srv, 1625, FD_ACCEPT));
    int client = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_EQ(::connect(client, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    // The connection must be accepted and watched before the client closes.
    ASSERT_TRUE(pump([&] { return conn >= 0; }));
    ::close(client);
    ASSERT_TRUE(pump([&] { return events.size() >= 2; }));
    // The client sent no data, so its closing must show as FD_CLOSE alone, with no FD_READ before
    // it.
    EXPECT_EQ(events, (std::vector<long>{FD_ACCEPT, FD_CLOSE}));
    ::close(conn);
    ::close(srv);
}

TEST_F(MessageWindowTest, ManualClockDrivesTimersWithoutWaiting)
{
    enableManualClock(5000);
    std::vector<std::uint64_t> fast, slow;
    MessageWindow a([&](std::uint32_t m, WParam id, LParam) {
        if (m == WM_TIMER && id == 1)
            fast.push_back(tickCount64());
        return 0;
    });
    MessageWindow b;
    b.setHandler([&](std::uint32_t m, WParam id, LParam) {
        if (m == WM_TIMER && id == 2) {
            slow.push_back(tickCount64());
            if (slow.size() == 2)
                b.killTimer(2); // a handler may stop its own timer
        }
        return 0;
    });
    ASSERT_TRUE(a.setTimer(1, 20));
    ASSERT_TRUE(b.setTimer(2, 3000));
    EXPECT_TRUE(b.timerActive(2));
    // Now 5019, one millisecond before the first tick of the 20 ms timer.
    advanceClock(19);
    EXPECT_TRUE(fast.empty());
    advanceClock(2981); // now 8000
    // 3000 ms hold 150 periods of 20. One advance delivers each tick at its own due time, so the
    // handler reads 5020, 5040 and so on up to 8000, not 8000 throughout.
    ASSERT_EQ(fast.size(), 150u);
    EXPECT_EQ(fast.front(), 5020u);
    EXPECT_EQ(fast.back(), 8000u);
    EXPECT_EQ(slow, std::vector<std::uint64_t>{8000});
    // Goes to 14000. The slow timer would be due at 11000 and 14000, but its handler stops it at
    // 11000.
    advanceClock(6000);
    EXPECT_EQ(slow, (std::vector<std::uint64_t>{8000, 11000}));
    EXPECT_FALSE(b.timerActive(2));
    EXPECT_EQ(tickCount64(), 14000u);
    // Replaces the period of 20 under the same id. The next tick is due at 14000 + 60000 = 74000.
    a.setTimer(1, 60000); // re-setting restarts the period from now
    fast.clear();
    advanceClock(59999);
    EXPECT_TRUE(fast.empty());
    advanceClock(1);
    EXPECT_EQ(fast, std::vector<std::uint64_t>{74000});
    // The manual clock does not belong to a window and would outlive this test, leaving later
    // timers without real time.
    disableManualClock();
}

// A wait whose condition another thread's work makes true (its result posted to this thread) ends
// with that event. The event is posted once the wait has gone to sleep: its wake-up ends the
// sleep, and the wait must not sleep again once the event has been handled, until its deadline.
TEST_F(MessageWindowTest, WaitEndsWithTheEventAnotherThreadPosted)
{
    QObject receiver;
    bool done = false;
    std::thread poster;
    const auto connection =
        QObject::connect(QCoreApplication::eventDispatcher(), &QAbstractEventDispatcher::aboutToBlock, [&] {
            // aboutToBlock can come many times. The thread stays joinable until the join below, so
            // only the first signal starts a poster.
            if (!poster.joinable())
                poster = std::thread([&] {
                    // The queued call runs on the receiver's thread, which is this one, so done is
                    // written and read on one thread and needs no lock.
                    QMetaObject::invokeMethod(
                        &receiver, [&] { done = true; }, Qt::QueuedConnection);
                });
        });
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(waitForEvents(start + std::chrono::minutes(2), [&] { return done; }));
    const std::chrono::duration<double> waited = std::chrono::steady_clock::now() - start;
    // The condition would also hold after a wait that slept to its deadline, so only the time
    // taken tells the two apart.
    EXPECT_LT(waited.count(), 120.0) << "the wait slept on to its deadline, two minutes, the event handled";
    // The slot refers to local variables and must be gone before they are.
    QObject::disconnect(connection);
    // Shows that the loop really was about to sleep; otherwise the test would have proved nothing.
    ASSERT_TRUE(poster.joinable());
    poster.join();
}

TEST(TickTest, MonotonicAndReplaceable)
{
    std::uint64_t a = tickCount64();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    std::uint64_t b = tickCount64();
    EXPECT_GE(b, a + 4);
    setTickSource([] { return 0x1'0000'0005ull; });
    EXPECT_EQ(tickCount64(), 0x1'0000'0005ull);
    // The source gives 2^32 + 5, of which the 32-bit count keeps the low half, 5.
    EXPECT_EQ(tickCount(), 5u); // the 32-bit form wraps
    // An empty source brings the real clock back, which must not read less than before.
    setTickSource({});
    EXPECT_GE(tickCount64(), b);
}

} // namespace
