#include "UdpPeer.h"

#include "SnmpPdu.h"

#include <QCoreApplication>
#include <QEventLoop>

#include <arpa/inet.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

using namespace devlib;

namespace devlibtest {

UdpPeer::UdpPeer(const std::string& address, uint16_t port)
{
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
    using Clock = std::chrono::steady_clock;
    const auto end = Clock::now() + std::chrono::milliseconds(ms);
    while (Clock::now() < end) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
        pollfd p{fd_, POLLIN, 0};
        if (::poll(&p, 1, 2) > 0) {
            std::vector<uint8_t> b(SNMP_MAX_DATAGRAM);
            sockaddr_in f{};
            socklen_t fl = sizeof f;
            ssize_t n = ::recvfrom(fd_, b.data(), b.size(), 0, reinterpret_cast<sockaddr*>(&f), &fl);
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

} // namespace devlibtest
