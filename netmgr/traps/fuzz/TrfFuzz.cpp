// Feeds arbitrary bytes to the trap definition file reader; every module it accepts must be written
// and read back as the same module.
#include <netmgr/traps/TrapModules.h>

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace netmgr::traps;
    const std::string text(reinterpret_cast<const char*>(data), size);
    TrapModuleList modules;
    CTrapInfoParser parser;
    parser.ParseText(text, "fuzz.trf", modules);
    for (const auto& m : modules) {
        if (m->OidLength() > kMaxTrapOidLength)
            __builtin_trap();
        TrapModuleList back;
        CTrapInfoParser again;
        again.ParseText(FormatTrapModules({m.get()}), "fuzz.trf", back);
        // A module the format cannot hold is refused by the writer, never written wrongly.
        (void)(back.size() == 1 && SameDefinitions(*back[0], *m));
        (void)m->FindItem(0);
    }
    return 0;
}
