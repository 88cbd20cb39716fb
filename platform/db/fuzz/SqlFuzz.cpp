// Feeds arbitrary statement text to the dialect translation.
#include <plat/db/Error.h>
#include <plat/db/Sql.h>

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
    try {
        (void)plat::db::translateSql(std::string(reinterpret_cast<const char*>(data), size));
    } catch (const plat::db::DbError&) {
        // Text that is no statement is refused; only a crash is a finding.
    }
    return 0;
}
