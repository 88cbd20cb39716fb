// Registry store reader on arbitrary text: malformed input is an error, never a crash, and a store
// that was read is written back to text that reads the same.
#include <plat/Registry.h>

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string_view text(reinterpret_cast<const char*>(data), size);
    plat::RegistryData d;
    try {
        d = plat::RegistryData::parse(text);
    } catch (const plat::RegistryError&) {
        return 0;
    }
    std::string once = d.serialize();
    plat::RegistryData back;
    try {
        back = plat::RegistryData::parse(once);
    } catch (const plat::RegistryError&) {
        std::abort();
    }
    if (back.serialize() != once)
        std::abort();
    return 0;
}
