#pragma once
// What the request layer's tests share: a Qt application with the per-user folder in a temporary
// place and one agent for all tests of a program, a wait that runs Qt's event loop (and with it
// the layer's event pump), and the code of a raised layer error.
#include <mib/snmptools/snmpreq/CvSNMPSession.h>
#include <tests/support/TestSupport.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>

namespace snmptoolstest {

class AgentEnvironment : public ::testing::Environment {
public:
    // The agent's configuration and what runs once it is up (both before any test).
    AgentEnvironment(orvtest::SnmpdConfig config, std::function<void()> started = {})
        : config_(std::move(config)), started_(std::move(started))
    {}
    void SetUp() override
    {
        stateDir = std::make_unique<orvtest::TempDir>();
        setenv("ORV_USER_DIR", stateDir->path().c_str(), 1);
        static int argc = 1;
        static char name[] = "snmptools_test";
        static char* argv[] = {name, nullptr};
        app = std::make_unique<QCoreApplication>(argc, argv);
        agent = std::make_unique<orvtest::Snmpd>(config_);
        if (started_)
            started_();
    }
    void TearDown() override
    {
        agent.reset();
        app.reset();
        stateDir.reset();
    }
    static inline std::unique_ptr<orvtest::TempDir> stateDir;
    static inline std::unique_ptr<QCoreApplication> app;
    static inline std::unique_ptr<orvtest::Snmpd> agent;

private:
    orvtest::SnmpdConfig config_;
    std::function<void()> started_;
};

// Runs Qt's event loop until `done` holds or the time is up. The limit of a wait for a state only
// catches a hang: a busy machine may take its time.
inline bool runUntil(const std::function<bool()>& done, int ms = 180000)
{
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (done())
            loop.quit();
    });
    poll.start(5);
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
    return done();
}

// The code of the layer's error that `f` raises; 0 when it raises none.
inline int raisedCode(const std::function<void()>& f)
{
    try {
        f();
    } catch (const cvsnmp::CvSNMPException& e) {
        return e.helpContext();
    }
    return 0;
}

} // namespace snmptoolstest
