// The access point's structured values and the message and option file loaders over any bytes.
// The first byte picks the decoder; the rest is the value or the file's content.
#include <devlib/core/CvConvert.h>
#include <modules/skylane/core/ApObjects.h>
#include <modules/skylane/core/MessageTables.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const std::string value(reinterpret_cast<const char*>(data) + 1, size - 1);
    switch (data[0] % 4) {
    case 0:
        if (auto code = skylane::RegulatoryDomainCode(value)) {
            devlib::CvOptionList channels;
            skylane::BuildChannelList(*code, channels);
            (void)skylane::RegulatoryDomainText(*code);
        }
        (void)skylane::DecodeCounters(value);
        break;
    case 1:
        for (const auto& ap : skylane::DecodeKnownAps(value))
            (void)skylane::KnownApColumns(ap);
        {
            uint8_t keys[52];
            (void)skylane::QuickKeyToWepKeys(value, value.size() % 2 ? 5 : 13, keys);
        }
        (void)skylane::DecodeStations(value, static_cast<int>(value.size() % 64));
        (void)skylane::DecodeAuthorizedMacAnswer(value);
        break;
    default: {
        char path[] = "/tmp/skylane_fuzz_XXXXXX";
        const int fd = mkstemp(path);
        if (fd < 0)
            return 0;
        if (write(fd, value.data(), value.size()) != static_cast<ssize_t>(value.size())) {
            close(fd);
            unlink(path);
            return 0;
        }
        close(fd);
        if (data[0] % 4 == 2) {
            skylane::LoadMessageTable(skylane::SnmpMessageTable, path);
            skylane::ResetMessageTables();
        } else {
            devlib::CvOptionList list;
            list.LoadFromFile(path, (size % 2) == 0);
            (void)devlib::CvOptionList::IndexOfTextValue(list.Entries(), "82848B96");
        }
        unlink(path);
        break;
    }
    }
    return 0;
}
