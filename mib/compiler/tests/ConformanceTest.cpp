// Every module of a corpus (MIB_CORPUS, by default tests/data/mibs) is compiled with the
// modules it imports into one fresh MIB database; the labels and OIDs stored for it are compared
// with what smidump lists for the same module. A module the compiler refuses must be refused by
// smilint as well, or be on the front end's list of known refusals. The counts are reported at
// the end.
#include "StoreFixture.h"

#include <plat/db/Dataset.h>

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>

namespace {

using namespace mibc;

std::set<std::string> ListedRefusals()
{
    std::set<std::string> out;
    std::ifstream in(std::string(MIBC_TEST_DATA_DIR) + "/frontend_refused.txt");
    std::string line;
    while (std::getline(in, line))
        if (!line.empty() && line[0] != '#')
            out.insert(line.substr(0, line.find('\t')));
    return out;
}

std::string SmiPath(const std::map<std::string, std::string>& corpus)
{
    std::set<std::string> dirs;
    for (const auto& [m, path] : corpus)
        dirs.insert(path.substr(0, path.rfind('/')));
    std::string out;
    for (const auto& d : dirs)
        out += (out.empty() ? "" : ":") + d;
    return out;
}

// label -> OID of every node smidump lists for the module itself.
std::map<std::string, std::string> SmidumpIdentifiers(const std::string& smiPath, const std::string& module,
                                                      const std::string& file)
{
    const orvtest::RunResult r =
        orvtest::run({"env", "SMIPATH=" + smiPath, "smidump", "-k", "-f", "identifiers", file},
                     std::chrono::seconds(60));
    std::map<std::string, std::string> out;
    std::istringstream in(r.out);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string mod, label, kind, oid;
        if (!(words >> mod >> label >> kind >> oid) || mod != module || oid.empty() || oid == "-")
            continue;
        out.emplace(label, oid);
    }
    return out;
}

bool SmilintRefuses(const std::string& smiPath, const std::string& file)
{
    const orvtest::RunResult r =
        orvtest::run({"env", "SMIPATH=" + smiPath, "smilint", "-l", "3", file}, std::chrono::seconds(60));
    return !r.out.empty() || !r.err.empty();
}

TEST(CorpusConformance, StoredLabelsAndOidsMatchSmidump)
{
    const std::string root = mibctest::CorpusRoot();
    const auto corpus = mibctest::IndexCorpus(root);
    ASSERT_FALSE(corpus.empty()) << "no module sources under " << root;
    const std::string smiPath = SmiPath(corpus);
    const auto listed = ListedRefusals();

    mibctest::FreshDatabase fresh;
    mibctest::RecordingUi ui;
    Compiler compiler(ui);
    ModuleStore store(compiler, fresh.db, fresh.sourceFolder);

    int compiled = 0, builtin = 0, compared = 0, differing = 0, missing = 0;
    std::map<std::string, std::string> refused;   // module -> why
    std::vector<std::string> unconfirmed;
    for (const auto& [module, path] : corpus) {
        const bool ok = CompileAndStore(compiler, path, [&](const std::string& m) {
            auto it = corpus.find(m);
            return it == corpus.end() ? std::string() : it->second;
        }, store);
        compiler.FinishCompile();
        if (!ok) {
            std::string why = ui.firstError();
            if (why.empty() && !ui.messages.empty())
                why = ui.messages.back();
            refused[module] = why;
            if (!listed.count(module) && !SmilintRefuses(smiPath, path))
                unconfirmed.push_back(module + ": " + why);
            continue;
        }
        if (store.storedModules().empty()) {
            ++builtin;   // a base module of the database: never replaced
            continue;
        }
        ++compiled;
        std::map<std::string, std::set<std::string>> stored;
        plat::db::Query q(fresh.db);
        q.setSql("SELECT Label, OID FROM " + plat::db::quoteIdentifier(module));
        q.open();
        for (q.first(); !q.eof(); q.next())
            stored[q.fieldByName("Label").asString()].insert(q.fieldByName("OID").asString());
        q.close();
        for (const auto& [label, oid] : SmidumpIdentifiers(smiPath, module, path)) {
            ++compared;
            auto it = stored.find(label);
            if (it == stored.end()) {
                ++missing;
                ADD_FAILURE() << module << ": " << label << " (" << oid << ") is not stored";
            } else if (!it->second.count(oid)) {
                ++differing;
                ADD_FAILURE() << module << ": " << label << " stored as " << *it->second.begin() << ", smidump gives "
                              << oid;
            }
        }
    }

    std::ostringstream report;
    report << "corpus " << root << ": " << corpus.size() << " module sources\n"
           << "  compiled and stored: " << compiled << " (" << compared << " labels compared with smidump)\n"
           << "  base modules kept as built: " << builtin << "\n"
           << "  refused: " << refused.size() << "\n";
    for (const auto& [m, why] : refused)
        report << "    " << m << ": " << why.substr(0, 200) << "\n";
    report << "  labels missing: " << missing << "\n"
           << "  OIDs differing: " << differing << "\n";
    std::cout << report.str();
    for (const auto& u : unconfirmed)
        ADD_FAILURE() << "refused, but neither smilint nor the list of known refusals flags it: " << u;
    EXPECT_EQ(differing, 0);
    EXPECT_EQ(missing, 0);
    EXPECT_GT(compiled, 0);
}

} // namespace
