// A UDP socket bound to <address>:<port>, standing in for an agent, a forger or a squatter.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <netinet/in.h>

namespace devlibtest {

class UdpPeer {
public:
    explicit UdpPeer(const std::string& address, uint16_t port = 161);
    ~UdpPeer();
    UdpPeer(const UdpPeer&) = delete;
    UdpPeer& operator=(const UdpPeer&) = delete;

    bool bound() const { return bound_; }

    // One datagram within `ms` (pumping messages meanwhile), with its sender.
    std::optional<std::vector<uint8_t>> receive(int ms, sockaddr_in* from = nullptr);
    // The same without pumping messages: the program's loop does not run meanwhile, so nothing of
    // its own (a time-out) can come while the test reads.
    std::optional<std::vector<uint8_t>> receiveUnpumped(int ms, sockaddr_in* from = nullptr);
    void sendTo(const std::vector<uint8_t>& b, const sockaddr_in& to);

private:
    std::optional<std::vector<uint8_t>> take(int ms, sockaddr_in* from, bool pump);
    int fd_ = -1;
    bool bound_ = false;
};

// A GetResponse from community "public" with the given varbinds (names as texts, OCTET STRING or
// INTEGER values); empty when it cannot be encoded.
struct AnswerVb {
    std::string name;
    std::optional<std::string> text;
    uint32_t number = 0;
};
std::vector<uint8_t> EncodeAnswer(int32_t requestId, const std::vector<AnswerVb>& vbs, int32_t errorStatus = 0,
                                  int32_t errorIndex = 0);

} // namespace devlibtest
