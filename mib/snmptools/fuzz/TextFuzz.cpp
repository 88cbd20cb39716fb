// The text readers of the request layer's values and the engine-boots file reader: no crash, and
// whatever reads as valid reads back the same from its own printed form.
#include <plat/Paths.h>
#include <plat/snmppp/Snmp.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include <unistd.h>

using namespace snmppp;

// Runs one input through four value readers in turn and then through the boots file reader; a
// value that changes on its way through its printed form aborts the process, which the fuzzer
// records as a finding. Text that a reader refuses is skipped. The stages share only the input
// text.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string text(reinterpret_cast<const char*>(data), size);

    Oid oid(text);
    if (oid.valid() && Oid(oid.get_printable()).ids() != oid.ids())
        std::abort();

    OctetStr hex = OctetStr::from_hex_string(text);
    if (hex.valid() && OctetStr::from_hex_string(hex.get_printable_hex()).bytes() != hex.bytes())
        std::abort();

    TimeTicks ticks{std::string_view(text)};
    if (ticks.valid() && TimeTicks(std::string_view(ticks.get_printable())).value() != ticks.value())
        std::abort();

    Counter64 c = Counter64::from_string(text);
    if (c.valid() && Counter64::from_string(c.get_printable()).value() != c.value())
        std::abort();

    // Made once per process and reused for each input; the truncating open and the unlink at the
    // end keep one input's file from reaching the next.
    static const plat::PrivateTempDir scratch("snmpreq_text_fuzz");
    static const std::string file = scratch.file("boots");
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out << text;
    }
    unsigned boots = 0;
    int st = getBootCounter(file, "snmpWalk", boots);
    // A count that reads as 7 is saved as 8 and must read back as 8.
    if (st == SNMPv3_OK && saveBootCounter(file, "snmpWalk", boots + 1) == SNMPv3_OK) {
        unsigned again = 0;
        if (getBootCounter(file, "snmpWalk", again) != SNMPv3_OK || again != boots + 1)
            std::abort();
    }
    ::unlink(file.c_str());
    return 0;
}
