// Every module of the IETF and IANA corpus goes through the front end, its imports resolved by
// module name across the corpus. Modules the compiler refuses are listed in
// data/frontend_refused.txt with their first diagnostic, so that any change of behaviour shows.
// MIBC_UPDATE_REFUSED=1 rewrites that list from the current results.
#include "RecordingUi.h"

#include <tests/support/TestSupport.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

#include <dirent.h>
#include <sys/stat.h>

namespace {

std::string CorpusRoot()
{
    return orvtest::mibCorpusDir();
}

bool IsRegularFile(const std::string& path)
{
    struct stat st {};
    // stat follows symbolic links, so a link to a regular file counts; a path that cannot be read
    // gives false like a folder does.
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Module name (the file name, no extension) -> path; the root and its ietf/ and iana/ folders.
std::map<std::string, std::string> IndexCorpus(const std::string& root)
{
    std::map<std::string, std::string> index;
    // The order decides between duplicates: a name found under ietf/ hides the same name under
    // iana/ or in the root, because a name already indexed is not replaced below. A folder that
    // cannot be opened is skipped.
    for (const std::string& dir : {root + "/ietf", root + "/iana", root}) {
        DIR* d = opendir(dir.c_str());
        if (!d)
            continue;
        while (dirent* e = readdir(d)) {
            std::string name = e->d_name;
            if (name.empty() || name[0] == '.' || name.find('.') != std::string::npos)
                continue;
            const std::string path = dir + "/" + name;
            if (IsRegularFile(path) && !index.count(name))
                index[name] = path;
        }
        closedir(d);
    }
    return index;
}

// Keeps a diagnostic on one line of the list. Backslashes are doubled so that a real line break,
// written as \n, cannot be confused with a backslash followed by an n in the text.
std::string Escape(const std::string& s)
{
    std::string out;
    for (char c : s) {
        if (c == '\n')
            out += "\\n";
        else if (c == '\\')
            out += "\\\\";
        else
            out += c;
    }
    return out;
}

// Cuts the corpus folder out of the text so that the list does not depend on where the corpus
// lies: with root /c, "/c/ietf/X:3" becomes "ietf/X:3".
std::string Relative(std::string text, const std::string& root)
{
    const std::string prefix = root + "/";
    for (size_t at; (at = text.find(prefix)) != std::string::npos;)
        text.erase(at, prefix.size());
    return text;
}

// Splits at the first tab, so later tabs stay in the diagnostic. The text stays escaped, as it is
// compared with escaped text. A list that cannot be opened gives an empty map, and each refusal
// then fails as unlisted.
std::map<std::string, std::string> ReadRefused(const std::string& file)
{
    std::map<std::string, std::string> refused;
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        const size_t tab = line.find('\t');
        if (tab != std::string::npos)
            refused[line.substr(0, tab)] = line.substr(tab + 1);
    }
    return refused;
}

TEST(FrontendCorpus, EveryModuleParsesOrIsListedWithItsDiagnostic)
{
    const std::string root = CorpusRoot();
    const auto index = IndexCorpus(root);
    // Without this check an empty corpus would pass, since the comparisons below skip modules that
    // are not in the index.
    ASSERT_GT(index.size(), 100u) << "no MIB corpus under " << root;
    const std::string listFile = std::string(MIBC_TEST_DATA_DIR) + "/frontend_refused.txt";
    const auto expected = ReadRefused(listFile);

    std::map<std::string, std::string> actual;
    mibctest::RecordingUi ui;
    mibc::Compiler compiler(ui);
    for (const auto& [module, path] : index) {
        std::string missing;
        const bool ok = compiler.Compile(path, [&](const std::string& m) {
            auto it = index.find(m);
            if (it == index.end()) {
                missing = m;
                return std::string();
            }
            return it->second;
        });
        if (!ok) {
            std::string diagnostic = ui.firstError();
            // An import without a source may leave no error entry, so the name noted by the
            // locator is used next, and the last plain message after that.
            if (diagnostic.empty() && !missing.empty())
                diagnostic = "no source for imported module " + missing;
            else if (diagnostic.empty() && !ui.messages.empty())
                diagnostic = ui.messages.back();
            actual[module] = Escape(Relative(diagnostic, root));
        }
        compiler.FinishCompile();
    }

    if (const char* update = std::getenv("MIBC_UPDATE_REFUSED"); update && std::string(update) == "1") {
        std::ofstream out(listFile);
        out << "# Corpus modules the front end refuses, with the first diagnostic each gets (tab-separated).\n";
        for (const auto& [m, d] : actual)
            out << m << '\t' << d << '\n';
        // Skipping also leaves the test here, so the fresh results are not compared with the old
        // list read above.
        GTEST_SKIP() << "refused list rewritten: " << listFile;
    }

    for (const auto& [m, d] : actual) {
        auto it = expected.find(m);
        if (it == expected.end())
            ADD_FAILURE() << m << " is refused but not listed: " << d;
        else
            EXPECT_EQ(d, it->second) << m;
    }
    // A listed module that the corpus lacks is ignored.
    for (const auto& [m, d] : expected)
        if (index.count(m) && !actual.count(m))
            ADD_FAILURE() << m << " is listed as refused but now parses";
    // The known-broken modules must never get through.
    for (const char* broken : {"DPI20-MIB", "HPR-MIB", "SNMPv2-PDU", "TCPIPX-MIB"}) {
        if (index.count(broken)) {
            EXPECT_TRUE(actual.count(broken)) << broken;
        }
    }
}

} // namespace
