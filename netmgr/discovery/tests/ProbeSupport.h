#pragma once
// The probes' test network: 192.168.77.0/24 on the bridge orvbr0, this process at .1, hosts .11 to
// .13 that answer broadcast echoes, the limited broadcast routed to the bridge; message pumping.
#include <devlib/tests/EventPump.h>
#include <tests/support/TestSupport.h>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace probetest {

constexpr const char* kSubnet = "192.168.77";

struct ProbeNetwork {
    // Hosts .11 to `lastHost`; with `ownAddressesOnly` their loopback has no 127.0.0.1; with
    // `answerEcho` off they leave broadcast echoes unanswered; on `subnet` (a /24) when given.
    explicit ProbeNetwork(int lastHost = 13, bool ownAddressesOnly = false, bool answerEcho = true,
                          const std::string& subnet = kSubnet);
    orvtest::TestNetwork net;
    std::vector<std::string> hosts; // namespaces of .11, .12, ...
    std::string address(int n) const { return net.address(n); }
};

// Tests on the probe network, which is built once per test suite.
class ProbeNetworkTest : public ::testing::Test {
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;
    static ProbeNetwork* network_;
};

// A Vadra responder (tests/support/vadra_responder.py) in a host namespace; its request checks
// write to an errors file that must stay empty.
class VadraResponder {
public:
    VadraResponder(const ProbeNetwork& network, int host, const std::string& mac,
                   std::vector<std::string> extraArgs = {});
    ~VadraResponder();
    std::string errors() const;
    // "<type> <hex>" per request seen.
    std::vector<std::string> requests() const;

private:
    orvtest::TempDir dir_;
    orvtest::Process proc_;
};

// A packet socket on the bridge orvbr0: it sees the frames this host sends as well as receives.
class BridgeCapture {
public:
    BridgeCapture();
    ~BridgeCapture();
    BridgeCapture(const BridgeCapture&) = delete;
    BridgeCapture& operator=(const BridgeCapture&) = delete;
    bool ok() const { return fd_ >= 0; }
    // The IPv4 packet of the next waiting frame; false when none is waiting.
    bool next(std::vector<uint8_t>& packet);

private:
    int fd_ = -1;
};

// This test program's own path (to run some of its tests again in a child).
std::string selfExe();

void ensureApp();
using devlibtest::pumpFor;
using devlibtest::pumpUntil;

} // namespace probetest
