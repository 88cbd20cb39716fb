// Stored drawings from anywhere: refused or read, never read past their end; what is read writes
// back to the same bytes.
#include <plat/draw/DrawingData.h>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    plat::draw::DrawingData d;
    try {
        d = plat::draw::DecodeDrawing({data, size});
    } catch (const plat::draw::FormatError&) {
        return 0;
    }
    auto bytes = plat::draw::EncodeDrawing(d);
    if (bytes.size() != size || !std::equal(bytes.begin(), bytes.end(), data))
        std::abort();
    return 0;
}
