/*
 * Builds the private network the probe tests run on and gives them the tools to watch it. A suite
 * creates one ProbeNetwork, which its tests share through a static pointer until tear-down.
 * Responders run as child processes inside a host's namespace and report back through files in
 * their own temporary directory, which the accessors reread on each call. BridgeCapture instead
 * reads frames straight from the bridge, so the network must exist before one is constructed.
 */
#include "ProbeSupport.h"

#include <plat/testing/GuiTest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include <arpa/inet.h>
#include <linux/if_ether.h>
#include <linux/if_packet.h>
#include <net/if.h>
#include <sys/socket.h>
#include <unistd.h>

namespace probetest {

namespace {

std::string readFile(const std::string& path)
{
    // A file that does not exist yet reads as empty text, so callers can poll for output before
    // the child has written any.
    std::ifstream f(path);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

} // namespace

ProbeNetwork::ProbeNetwork(int lastHost, bool ownAddressesOnly, bool answerEcho, const std::string& subnet)
    : net(subnet)
{
    orvtest::TestHostOptions answering;
    answering.answerBroadcastEcho = answerEcho;
    answering.noLoopbackAddress = ownAddressesOnly;
    // Hosts are added in address order without gaps, so host n sits at index n - 11;
    // VadraResponder relies on this.
    for (int n = 11; n <= lastHost; ++n)
        hosts.push_back(net.addHost(n, answering));
    // No default route in this namespace: the limited broadcast goes to the bridge.
    auto r = orvtest::run({"ip", "route", "add", "255.255.255.255/32", "dev", "orvbr0"});
    if (r.exitCode != 0)
        throw std::runtime_error("route 255.255.255.255/32: " + r.err);
}

ProbeNetwork* ProbeNetworkTest::network_ = nullptr;

void ProbeNetworkTest::SetUpTestSuite()
{
    network_ = new ProbeNetwork;
}

void ProbeNetworkTest::TearDownTestSuite()
{
    delete network_;
    network_ = nullptr;
}

void ProbeNetworkTest::SetUp()
{
    ensureApp();
}

VadraResponder::VadraResponder(const ProbeNetwork& network, int host, const std::string& mac,
                               std::vector<std::string> extraArgs)
{
    std::vector<std::string> argv = {"/usr/bin/python3",
                                     orvtest::sourceDir() + "/tests/support/vadra_responder.py",
                                     "--mac",
                                     mac,
                                     "--ip",
                                     network.address(host),
                                     "--errors",
                                     dir_.file("errors"),
                                     "--log",
                                     dir_.file("requests")};
    argv.insert(argv.end(), extraArgs.begin(), extraArgs.end());
    dir_.write("errors", "");
    // Host 13 maps to index 2; a host outside the network makes at() throw instead of starting the
    // script elsewhere.
    proc_ = orvtest::Process(network.net.wrap(network.hosts.at(static_cast<size_t>(host - 11)), argv),
                             dir_.file("out.log"));
    // The wait also ends when the child exits, so a script that dies at once fails here without
    // using up the ten seconds; the second running() check tells that case from a real start.
    if (!orvtest::waitFor(
            [&] { return readFile(dir_.file("out.log")).find("ready") != std::string::npos || !proc_.running(); },
            std::chrono::seconds(10)) ||
        !proc_.running())
        throw std::runtime_error("vadra responder did not start: " + readFile(dir_.file("out.log")));
}

VadraResponder::~VadraResponder()
{
    proc_.stop();
}

std::string VadraResponder::errors() const
{
    return readFile(dir_.file("errors"));
}

std::vector<std::string> VadraResponder::requests() const
{
    std::vector<std::string> lines;
    std::istringstream in(readFile(dir_.file("requests")));
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

BridgeCapture::BridgeCapture()
{
    // Only a socket of every protocol sees the frames this host sends.
    fd_ = ::socket(AF_PACKET, SOCK_RAW, htons(ETH_P_ALL));
    sockaddr_ll ll{};
    ll.sll_family = AF_PACKET;
    ll.sll_protocol = htons(ETH_P_ALL);
    ll.sll_ifindex = static_cast<int>(if_nametoindex("orvbr0"));
    if (fd_ >= 0 && ::bind(fd_, reinterpret_cast<sockaddr*>(&ll), sizeof ll) != 0) {
        ::close(fd_);
        // Leaves the object in the same state as a failed socket(): ok() is false and next()
        // returns false.
        fd_ = -1;
    }
}

BridgeCapture::~BridgeCapture()
{
    if (fd_ >= 0)
        ::close(fd_);
}

bool BridgeCapture::next(std::vector<uint8_t>& packet)
{
    uint8_t frame[2048];
    for (;;) {
        const ssize_t n = fd_ < 0 ? -1 : ::recv(fd_, frame, sizeof frame, MSG_DONTWAIT);
        if (n <= 0)
            return false;
        // 34 bytes are the 14 of the Ethernet header plus the shortest IPv4 header, 20; type
        // 0x0800 is IPv4. Other frames are skipped, not reported as an empty queue.
        if (n < 34 || frame[12] != 0x08 || frame[13] != 0x00)
            continue;
        // The IP total length cuts off Ethernet padding: a 60-byte frame whose header says 37
        // gives min(37, 46) = 37 bytes.
        const size_t total = std::min(static_cast<size_t>(frame[16] << 8 | frame[17]), static_cast<size_t>(n) - 14);
        packet.assign(frame + 14, frame + 14 + total);
        return true;
    }
}

std::string selfExe()
{
    char buf[4096];
    const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    // readlink() writes no terminator, so the length comes from its result; failure gives an empty
    // path.
    return n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string();
}

void ensureApp()
{
    plat::testing::ensureApplication();
}

} // namespace probetest
