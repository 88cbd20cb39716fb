// Feeds arbitrary bytes to the trap view settings reader: what it reads must be written and read
// back unchanged.
#include <netmgr/traps/TrapTexts.h>

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace netmgr::traps;
    const std::string text(reinterpret_cast<const char*>(data), size);
    const TrapViewSettings read = ParseTrapViewSettings(text);
    bool plain = true; // entries holding line ends do not survive a line-based file
    for (const auto* list : {&read.IpFilters, &read.OidFilters})
        for (const std::string& e : *list)
            if (e.find('\n') != std::string::npos || (!e.empty() && e.back() == '\r'))
                plain = false;
    if (plain) {
        const TrapViewSettings back = ParseTrapViewSettings(FormatTrapViewSettings(read));
        if (back.Colors != read.Colors || back.IpFilters != read.IpFilters || back.OidFilters != read.OidFilters)
            __builtin_trap();
    }
    std::int32_t font = 0, brush = 0;
    (void)TrapRowColors(read, 3, font, brush);
    return 0;
}
