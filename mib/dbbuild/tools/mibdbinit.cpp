// mibdbinit DATABASE: the installation's build of the MIB database. When no file exists at the
// path it creates the database with every table and the base modules; an existing file is kept.
#include <mib/dbbuild/BuildDatabase.h>

#include <cstdio>
#include <exception>

#include <sys/stat.h>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: mibdbinit DATABASE\n");
        return 2;
    }
    struct stat st {};
    if (::stat(argv[1], &st) == 0)
        return 0;
    mibdb::TBuildDatabase build(argv[1]);
    const mibdb::CreateResult created = build.CreateAccessDatabase();
    if (created.status != mibdb::CreateStatus::Created) {
        std::fprintf(stderr, "mibdbinit: %s\n", created.message.c_str());
        return 1;
    }
    try {
        build.BuildDatabase();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "mibdbinit: %s\n", e.what());
        return 1;
    }
    return 0;
}
