#pragma once
// IPv4 addresses as the network database stores them: a.b.c.d is the number
// a*16777216 + b*65536 + c*256 + d, kept in a double-precision column.
#include <cstdint>
#include <optional>
#include <string>

namespace netmgr {

// Dotted text to the stored number; nothing when the text is not four decimal parts of 0..255.
std::optional<std::uint32_t> ParseAddress(const std::string& dotted);
// The stored number as dotted text, most significant byte first.
std::string FormatAddress(std::uint32_t address);
// A value read from an IP column; nothing when it is no whole number in 0..4294967295.
std::optional<std::uint32_t> AddressFromColumn(double value);
// The column value of an address (always positive).
inline double AddressToColumn(std::uint32_t address)
{
    return static_cast<double>(address);
}

// Classful rules: class A below 128.0.0.0, B below 192.0.0.0, C below 224.0.0.0.
constexpr std::uint32_t kClassBLowBound = 2147483648u; // 128.0.0.0
constexpr std::uint32_t kClassCLowBound = 3221225472u; // 192.0.0.0
constexpr std::uint32_t kClassDLowBound = 3758096384u; // 224.0.0.0

// Mask of the address's class; 255.255.255.255 from 224.0.0.0 up.
std::uint32_t ClassfulMask(std::uint32_t address);
// Network number of the address's class (the address itself from 224.0.0.0 up).
std::uint32_t ClassfulNetwork(std::uint32_t address);
// Last address of the classful network `network` (inclusive). The first address of the next
// network is never inside: 11.0.0.0 is not in 10.0.0.0.
std::uint32_t SubnetUpperBound(std::uint32_t network);
// True when `address` lies in the classful network `network`.
bool InSubnet(std::uint32_t network, std::uint32_t address);
// An address that can be given a subnet domain: a class A, B or C host address whose first
// octet is not 0 (0.0.0.0 stands for "no address").
bool HasSubnet(std::uint32_t address);

} // namespace netmgr
