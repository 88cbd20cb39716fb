// INI reader and writer on arbitrary text: no crash, and what is written reads back the same.
#include <plat/IniFile.h>

#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string_view text(reinterpret_cast<const char*>(data), size);
    plat::IniDocument doc = plat::IniDocument::parse(text);
    plat::IniDocument again = plat::IniDocument::parse(doc.serialize());
    if (again.sections() != doc.sections())
        std::abort();
    for (const auto& s : doc.sections())
        if (again.values(s) != doc.values(s))
            std::abort();
    // Writing a value keeps every other section and reads back.
    auto sections = doc.sections();
    std::string section = sections.empty() ? std::string("Fuzz") : sections.front();
    auto before = doc.sections();
    try {
        doc.writeString(section, "FuzzKey", "fuzz value");
    } catch (const std::invalid_argument&) {
        return 0;
    }
    plat::IniDocument written = plat::IniDocument::parse(doc.serialize());
    if (written.readString(section, "fuzzkey", "missing") != "fuzz value")
        std::abort();
    for (const auto& s : before)
        if (!written.sectionExists(s))
            std::abort();
    return 0;
}
