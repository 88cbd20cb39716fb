/*
 * Converts IPv4 addresses between dotted text, 32-bit numbers and column values, and works out the
 * classful network of an address. The subnet functions build on ClassfulMask, so the class limits
 * are decided there.
 */
#include "NetAddress.h"

#include <fmt/format.h>

#include <cmath>

namespace netmgr {

std::optional<std::uint32_t> ParseAddress(const std::string& dotted)
{
    std::uint32_t result = 0;
    int parts = 0;
    std::size_t i = 0;
    while (parts < 4) {
        if (i >= dotted.size() || dotted[i] < '0' || dotted[i] > '9')
            return std::nullopt;
        unsigned value = 0;
        int digits = 0;
        while (i < dotted.size() && dotted[i] >= '0' && dotted[i] <= '9') {
            value = value * 10 + unsigned(dotted[i] - '0');
            // Checked after each digit, so `value` never grows past three digits: "999" fails at
            // its third digit, "0001" at its fourth.
            if (++digits > 3 || value > 255)
                return std::nullopt;
            ++i;
        }
        result = (result << 8) | value;
        ++parts;
        if (parts < 4) {
            if (i >= dotted.size() || dotted[i] != '.')
                return std::nullopt;
            ++i;
        }
    }
    // Text after the fourth part is refused, even a single blank.
    if (i != dotted.size())
        return std::nullopt;
    return result;
}

std::string FormatAddress(std::uint32_t address)
{
    return fmt::format("{}.{}.{}.{}", address >> 24, (address >> 16) & 0xFF, (address >> 8) & 0xFF, address & 0xFF);
}

std::optional<std::uint32_t> AddressFromColumn(double value)
{
    // The range is tested before the cast because converting a double that does not fit the
    // integer type is undefined in C++.
    if (!std::isfinite(value) || value < 0.0 || value > 4294967295.0 || std::floor(value) != value)
        return std::nullopt;
    return static_cast<std::uint32_t>(value);
}

std::uint32_t ClassfulMask(std::uint32_t address)
{
    if (address < kClassBLowBound)
        return 0xFF000000u;
    if (address < kClassCLowBound)
        return 0xFFFF0000u;
    if (address < kClassDLowBound)
        return 0xFFFFFF00u;
    return 0xFFFFFFFFu;
}

std::uint32_t ClassfulNetwork(std::uint32_t address)
{
    return address & ClassfulMask(address);
}

std::uint32_t SubnetUpperBound(std::uint32_t network)
{
    return network | ~ClassfulMask(network);
}

bool InSubnet(std::uint32_t network, std::uint32_t address)
{
    return address >= network && address <= SubnetUpperBound(network);
}

bool HasSubnet(std::uint32_t address)
{
    return address >= 0x01000000u && address < kClassDLowBound;
}

} // namespace netmgr
