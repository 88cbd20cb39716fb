// Record lists (map object records of 80 bytes, user-defined object records of 20): refused or
// read, never read past their end; a read list writes back to the same bytes.
#include <plat/draw/RecordList.h>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    for (std::size_t recordSize : {80u, 20u}) {
        plat::draw::TRecordList list(recordSize);
        try {
            list.LoadFromBytes({data, size});
        } catch (const plat::draw::FormatError&) {
            continue;
        }
        auto bytes = list.SaveToBytes();
        if (bytes.size() != size || !std::equal(bytes.begin(), bytes.end(), data))
            std::abort();
        if (list.Count() > 0)
            list.Add(std::vector<std::uint8_t>(recordSize, 0xAB));
    }
    return 0;
}
