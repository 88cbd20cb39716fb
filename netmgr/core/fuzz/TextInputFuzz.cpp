// Feeds arbitrary bytes to the readers of the network manager's small text inputs: lines of the
// company table, module descriptions of the registry and stored address texts.
#include <netmgr/core/data/CompanyInfo.h>
#include <netmgr/core/data/ModuleRegistry.h>
#include <netmgr/core/data/NetAddress.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::size_t start = 0;
    // With <= the loop also runs for empty input and for the empty piece after a last LF: "a\n"
    // gives "a" and then "".
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        const std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        netmgr::CompanyEntry entry;
        // An accepted entry must keep to 255 and 127 characters; the entry of a rejected line is
        // not looked at.
        if (netmgr::ParseCompanyLine(line, entry) && (entry.Prefix.size() > 255 || entry.Name.size() > 127))
            __builtin_trap();
        if (auto address = netmgr::ParseAddress(line)) {
            // Writing an address out and parsing it again must give the same number.
            if (netmgr::ParseAddress(netmgr::FormatAddress(*address)) != address)
                __builtin_trap();
            (void)netmgr::InSubnet(netmgr::ClassfulNetwork(*address), *address);
        }
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    std::vector<netmgr::ModuleRow> rows;
    const std::size_t half = text.size() / 2;
    netmgr::ApplyModuleDescription(rows, text.substr(0, half), text.substr(half));
    // The second call must find the row that the first one appended, whatever the bytes, so one
    // row is left.
    netmgr::ApplyModuleDescription(rows, text.substr(0, half), text.substr(half));
    if (rows.size() != 1)
        __builtin_trap();
    double column = 0;
    if (size >= sizeof column) {
        // Copied because data need not be aligned for a double; the bytes may also make a NaN or
        // an infinity.
        std::memcpy(&column, data, sizeof column);
        (void)netmgr::AddressFromColumn(column);
    }
    return 0;
}
