// Default places of the suite's well-known aliases.
#include "plat/db/Database.h"

namespace plat::db {

std::optional<std::string> registryAliasPath(const std::string& alias)
{
    (void)alias;
    return std::nullopt;
}

} // namespace plat::db
