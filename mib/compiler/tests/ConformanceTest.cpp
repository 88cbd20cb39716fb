// Every module of a corpus (MIB_CORPUS, by default tests/data/mibs) is compiled with the
// modules it imports into one fresh MIB database; the labels and OIDs stored for it are compared
// with what smidump lists for the same module. A refusal is judged by its reason: it passes when
// smilint finds an error (severity 1 or 2) in the module or in a module it imports, or when the
// first diagnostic is one the compiler gives by design (the table below). smilint and smidump see
// the corpus alone (SMIPATH), as the compiler does. The counts are reported at the end.
#include "StoreFixture.h"

#include <plat/Text.h>
#include <plat/db/Dataset.h>

#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <sstream>

namespace {

using namespace mibc;

// Refusals the compiler makes by design, whatever smilint thinks of the module.
struct DesignRefusal {
    const char* pattern; // part of the first diagnostic
    const char* reason;
};
const DesignRefusal kDesignRefusals[] = {
    {"are built in to the MIB compiler; don't include them in your input file list",
     "a built-in base module given as input"},
    {"illegal character \"[\"", "ASN.1 MACRO definitions (the SMI macros are built in)"},
    {"reference to undefined type TestAndIncr", "TestAndIncr used without its import"},
    {"MODULE clause references unknown module", "a compliance statement naming a module that is not available"},
    {"with MAX-ACCESS \"not-accessible\"", "a notification or group listing a not-accessible object"},
    {"conflicts with type in sequence", "a column whose SYNTAX differs from its SEQUENCE element"},
};

const char* DesignReason(const std::string& diagnostic)
{
    for (const DesignRefusal& d : kDesignRefusals)
        if (diagnostic.find(d.pattern) != std::string::npos)
            return d.reason;
    return nullptr;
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
    const orvtest::RunResult r = orvtest::run({"env", "SMIPATH=" + smiPath, "smidump", "-k", "-f", "identifiers", file},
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

// The first error (severity 1 or 2) smilint reports for the module, else for a module it imports;
// the empty text when there is none. The compiler has the SMI base modules built in, so what
// smilint says about their published texts, or about not finding them in the corpus, does not count.
std::string SmilintError(const std::string& smiPath, const std::string& file, const std::set<std::string>& builtin)
{
    const std::string own = file.substr(file.rfind('/') + 1);
    std::string imported;
    const orvtest::RunResult r =
        orvtest::run({"env", "SMIPATH=" + smiPath, "smilint", "-s", "-r", "-l", "2", file}, std::chrono::seconds(60));
    static const std::regex line(R"(^(.*?):\d+: \[([12])\] (.*)$)");
    static const std::regex notFound(R"(failed to locate MIB module `([^']*)')");
    std::istringstream in(r.out + r.err);
    std::string text;
    while (std::getline(in, text)) {
        std::smatch m;
        if (!std::regex_match(text, m, line))
            continue;
        const std::string path = m[1];
        const std::string module = path.substr(path.rfind('/') + 1);
        const std::string message = m[3];
        std::smatch missing;
        if (builtin.count(module) || (std::regex_search(message, missing, notFound) && builtin.count(missing[1].str())))
            continue;
        if (module == own)
            return text;
        if (imported.empty())
            imported = text;
    }
    return imported;
}

TEST(CorpusConformance, StoredLabelsAndOidsMatchSmidump)
{
    const std::string root = mibctest::CorpusRoot();
    const auto corpus = mibctest::IndexCorpus(root);
    ASSERT_FALSE(corpus.empty()) << "no module sources under " << root;
    const std::string smiPath = SmiPath(corpus);

    mibctest::FreshDatabase fresh;
    mibctest::RecordingUi ui;
    Compiler compiler(ui);
    ModuleStore store(compiler, fresh.db, fresh.sourceFolder);

    int compiled = 0, builtin = 0, compared = 0, differing = 0, missing = 0;
    std::set<std::string> builtinModules;
    std::map<std::string, std::pair<std::string, std::string>> refused; // module -> why, and the judgement
    std::map<std::string, int> byReason;
    std::vector<std::string> unconfirmed;
    for (const auto& [module, path] : corpus) {
        const bool ok = CompileAndStore(
            compiler, path,
            [&](const std::string& m) {
                auto it = corpus.find(m);
                return it == corpus.end() ? std::string() : it->second;
            },
            store);
        for (const SmiModule* m : compiler.modules)
            if ((m->flags & mfBuiltin) && m->name)
                builtinModules.insert(m->name->text);
        compiler.FinishCompile();
        if (!ok) {
            std::string why = ui.firstError();
            if (why.empty() && !ui.messages.empty())
                why = ui.messages.back();
            std::string judged;
            if (const char* reason = DesignReason(why)) {
                judged = std::string("by design: ") + reason;
                ++byReason[reason];
            } else if (const std::string lint = SmilintError(smiPath, path, builtinModules); !lint.empty()) {
                judged = "smilint: " + lint;
                ++byReason["smilint reports an error"];
            } else {
                unconfirmed.push_back(module + ": " + why);
            }
            refused[module] = {why, judged};
            continue;
        }
        if (store.storedModules().empty()) {
            ++builtin; // a base module of the database: never replaced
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
    for (const auto& [reason, count] : byReason)
        report << "    " << count << " " << reason << "\n";
    for (const auto& [m, why] : refused)
        report << "    " << m << ": " << plat::trimmedRight(why.first, " \n").substr(0, 200) << "\n      -> "
               << (why.second.empty() ? "UNCONFIRMED" : why.second.substr(0, 200)) << "\n";
    report << "  labels missing: " << missing << "\n"
           << "  OIDs differing: " << differing << "\n";
    std::cout << report.str();
    for (const auto& u : unconfirmed)
        ADD_FAILURE() << "refused, but smilint finds no error and the refusal is not one made by design: " << u;
    EXPECT_EQ(differing, 0);
    EXPECT_EQ(missing, 0);
    EXPECT_GT(compiled, 0);
}

} // namespace
