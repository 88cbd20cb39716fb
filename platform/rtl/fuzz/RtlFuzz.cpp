// Text typed by users or read from files reaches these conversions: each must either give a value
// or raise EConvertError, and formatting must cope with any format text.
#include <plat/QtText.h>
#include <plat/Rtl.h>

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    try {
        switch (data[0] % 6) {
        case 0: plat::StrToInt(text); break;
        case 1: plat::StrToInt64(text); break;
        case 2: plat::StrToFloat(text); break;
        case 3: plat::StrToDateTime(text); break;
        case 4:
            plat::FormatFloat(text, -1234.5678);
            plat::FormatFloat(text, 0.0);
            break;
        case 5:
            plat::FormatDateTime(text, plat::EncodeDateTime(2026, 3, 5, 14, 7, 9, 45));
            plat::fromQ(plat::toQ(text));
            break;
        }
    } catch (const plat::EConvertError&) {
        // Text the conversions refuse is expected input; only a crash is a finding.
    }
    return 0;
}
