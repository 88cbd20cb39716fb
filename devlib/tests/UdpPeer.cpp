/*
 * Plays the remote end of an SNMP exchange for tests over a real IPv4 UDP socket, and builds the
 * response messages such an end sends. The constructor opens and binds the socket, the destructor
 * closes it, and both receive variants run the same polling loop. A test typically receives a
 * request together with its sender, encodes an answer carrying the matching request id, and sends
 * it back to that sender.
 */
#include "UdpPeer.h"

#include <devlib/core/SnmpPdu.h>

#include <QCoreApplication>
#include <QEventLoop>

#include <chrono>
#include <cstring>

#include <arpa/inet.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace devlib;

namespace devlibtest {

UdpPeer::UdpPeer(const std::string& address, uint16_t port)
{
    // When no socket can be created, fd_ is -1, the bind below fails as well and bound_ is false.
    // Ports below 1024, such as the default 161, often need extra rights to bind, so check bound()
    // before relying on the peer.
    fd_ = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    ::inet_pton(AF_INET, address.c_str(), &a.sin_addr);
    bound_ = ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
}

UdpPeer::~UdpPeer()
{
    ::close(fd_);
}

std::optional<std::vector<uint8_t>> UdpPeer::receive(int ms, sockaddr_in* from)
{
    return take(ms, from, true);
}

std::optional<std::vector<uint8_t>> UdpPeer::receiveUnpumped(int ms, sockaddr_in* from)
{
    return take(ms, from, false);
}

std::optional<std::vector<uint8_t>> UdpPeer::take(int ms, sockaddr_in* from, bool pump)
{
    using Clock = std::chrono::steady_clock;
    // The steady clock keeps the deadline unaffected by changes of the system time.
    const auto end = Clock::now() + std::chrono::milliseconds(ms);
    // A datagram already waiting is taken even when the thread got the processor back only after
    // `ms` had run out.
    for (bool first = true; first || Clock::now() < end; first = false) {
        // Events and the socket take turns in slices of about 2 ms, so code under test that lives
        // on this thread's event loop can still send what is awaited here.
        if (pump)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
        pollfd p{fd_, POLLIN, 0};
        if (::poll(&p, 1, 2) > 0) {
            std::vector<uint8_t> b(kMaxDatagramSize);
            sockaddr_in f{};
            socklen_t fl = sizeof f;
            ssize_t n = ::recvfrom(fd_, b.data(), b.size(), 0, reinterpret_cast<sockaddr*>(&f), &fl);
            // An empty datagram and a failed read both give an empty vector; nullopt is kept for
            // the time running out.
            b.resize(n > 0 ? size_t(n) : 0);
            if (from)
                *from = f;
            return b;
        }
    }
    return std::nullopt;
}

void UdpPeer::sendTo(const std::vector<uint8_t>& b, const sockaddr_in& to)
{
    ::sendto(fd_, b.data(), b.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
}

std::vector<uint8_t> EncodeAnswer(int32_t requestId, const std::vector<AnswerVb>& vbs, int32_t errorStatus,
                                  int32_t errorIndex)
{
    devlib::SnmpPduBuilder b;
    const uint8_t addr[4] = {};
    devlib::SnmpPduCreate(&b, addr, uint16_t(vbs.size()), devlib::SNMP_PDU_RESPONSE);
    devlib::SnmpPduSetCommunity(&b, "public");
    // A varbind with `text` set becomes an octet string, even when the text is empty; `number`
    // counts only when `text` is absent.
    for (const AnswerVb& v : vbs) {
        std::vector<uint32_t> name;
        devlib::OidTextToSubids(v.name, name);
        if (v.text)
            devlib::SnmpPduAddOctetsVarBind(&b, name.data(), uint16_t(name.size()), devlib::SNMP_TAG_OCTETS,
                                            reinterpret_cast<const uint8_t*>(v.text->data()), v.text->size());
        else
            devlib::SnmpPduAddIntVarBind(&b, name.data(), uint16_t(name.size()), devlib::SNMP_TAG_INTEGER, v.number);
    }
    b.pdu->requestId = requestId;
    b.pdu->errorStatus = errorStatus;
    b.pdu->errorIndex = errorIndex;
    devlib::SnmpRequestHeader h;
    std::strcpy(h.community, "public");
    h.communityLength = 6;
    std::vector<uint8_t> out(devlib::kMaxRequestSize);
    // `len` goes in as the buffer's capacity and comes back as the encoded length, to which `out`
    // is then cut.
    size_t len = out.size();
    const bool encoded = devlib::EncodeSnmpMessage(&h, b.pdu, out.data(), &len) == 0;
    // The PDU is released on both outcomes, and only after encoding, which still reads it.
    devlib::SnmpPduFree(b.pdu);
    out.resize(encoded ? len : 0);
    return out;
}

} // namespace devlibtest
