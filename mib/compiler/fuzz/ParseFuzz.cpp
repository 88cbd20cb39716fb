// Feeds arbitrary bytes to the import scanner, the lexer and the parser as one MIB source file.
#include <mib/compiler/Compiler.h>
#include <plat/Paths.h>

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string InputPath()
{
    static const plat::PrivateTempDir scratch("mibc_parse_fuzz");
    static const std::string path = scratch.file("input.mib");
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = InputPath();
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    // Dated back, the file is one the compiler keeps: its second reading below replays the tokens
    // the first one recorded.
    const timespec hourAgo{std::time(nullptr) - 3600, 0};
    const timespec times[2] = {hourAgo, hourAgo};
    utimensat(AT_FDCWD, path.c_str(), times, 0);

    static mibc::SilentCompilerUi ui;
    static mibc::Compiler compiler(ui);
    compiler.ResetRun();
    compiler.CompilerInit();
    try {
        compiler.ReadMainModuleName(path);
        compiler.inputSlots.clear();
        compiler.ResolveImports(path, [](const std::string&) { return std::string(); });
    } catch (const mibc::CompileAbort&) {
        // A source the compiler refuses has been reported to the silent UI; only a crash is a finding.
    }
    compiler.ResetRun();
    try {
        // The same file twice: duplicate modules, aliases and merges across modules get exercised.
        compiler.CompileInputFiles(1, {path, path});
    } catch (const mibc::CompileAbort&) {
        // Likewise a compile the source ends.
    }
    compiler.FinishCompile();
    return 0;
}
