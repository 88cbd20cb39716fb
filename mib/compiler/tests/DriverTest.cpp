// Input files: import resolution into slots, the file loop, and how a run ends.
#include "RecordingUi.h"

#include <tests/support/TestSupport.h>

#include <gtest/gtest.h>

#include <ctime>
#include <map>

#include <fcntl.h>
#include <sys/stat.h>

namespace {

using namespace mibc;

std::string Module(const std::string& name, const std::vector<std::string>& imports, const std::string& body = {})
{
    std::string s = name + " DEFINITIONS ::= BEGIN\n";
    if (!imports.empty()) {
        s += "IMPORTS\n";
        for (const auto& m : imports)
            s += "  " + std::string(1, static_cast<char>(std::tolower(m[0]))) + "Root FROM " + m + "\n";
        s += ";\n";
    }
    std::string root(1, static_cast<char>(std::tolower(name[0])));
    // The body comes before the root assignment, so a label in it that hangs under the root refers
    // forward.
    s += body + root + "Root OBJECT IDENTIFIER ::= { iso 3 " + std::to_string(static_cast<int>(name[0])) + " }\nEND\n";
    return s;
}

// Source files in a temporary folder, together with the locator that finds them. The asked list
// grows over successive compiles until a test clears it.
struct Project {
    orvtest::TempDir dir;
    std::map<std::string, std::string> files; // module name -> path
    std::vector<std::string> asked;

    // Adding a module again overwrites its file under the same path, which is how the tests change
    // a source between two runs.
    void add(const std::string& module, const std::string& text)
    {
        dir.write(module + ".mib", text);
        files[module] = dir.file(module + ".mib");
    }
    ModuleLocator locator()
    {
        // The lambda holds a pointer to this Project, which must outlive the compile. Each request
        // is recorded before the lookup, so names without a file appear in the asked list too; for
        // those the result is an empty path.
        return [this](const std::string& m) {
            asked.push_back(m);
            auto it = files.find(m);
            return it == files.end() ? std::string() : it->second;
        };
    }
};

std::vector<std::string> SlotModules(const Compiler& c)
{
    std::vector<std::string> v;
    for (const auto& s : c.inputSlots)
        v.push_back(s.moduleName);
    return v;
}

// M imports A and C, and both import B. B comes first and takes one slot although it is asked for
// twice, and the main file takes the last slot, index 3.
TEST(FrontendDriver, ImportsAreCompiledFirstInPostOrder)
{
    Project p;
    p.add("B", Module("B", {}));
    p.add("A", Module("A", {"B"}));
    p.add("C", Module("C", {"B"}));
    p.add("M", Module("M", {"A", "C"}));
    mibctest::RecordingUi ui;
    Compiler c(ui);
    ASSERT_TRUE(c.Compile(p.files["M"], p.locator())) << ui.firstError();
    EXPECT_EQ(SlotModules(c), (std::vector<std::string>{"B", "A", "C", "M"}));
    EXPECT_EQ(c.mainIndex, 3);
    EXPECT_EQ(c.processedFiles, p.files["B"] + ", " + p.files["A"] + ", " + p.files["C"] + ", " + p.files["M"]);
    // Only the main file's modules are stored.
    ASSERT_EQ(c.storedCount, 1);
    EXPECT_EQ(c.stored[0].moduleName, "M");
    EXPECT_EQ(ui.entries.front().text, "      Corvane Technology MIB Compiler");
}

TEST(FrontendDriver, ErrorInAnImportedFileStopsTheRun)
{
    Project p;
    p.add("A", Module("A", {}));
    p.add("B", "B DEFINITIONS ::= BEGIN\nx OBJECT IDENTIFIER ::= { 1 }\nEND\n");
    p.add("M", Module("M", {"A", "B"}));
    mibctest::RecordingUi ui;
    Compiler c(ui);
    EXPECT_FALSE(c.Compile(p.files["M"], p.locator()));
    EXPECT_EQ(ui.firstError(), p.files["B"] + ":2: OBJECT IDENTIFIER values must contain at least two components\n");
    EXPECT_EQ(c.processedFiles.find(p.files["M"]), std::string::npos);
}

TEST(FrontendDriver, ImportCycleIsReportedAndEndsWithoutRecursion)
{
    Project p;
    p.add("A", Module("A", {"B"}));
    p.add("B", Module("B", {"A"}));
    mibctest::RecordingUi ui;
    Compiler c(ui);
    EXPECT_FALSE(c.Compile(p.files["A"], p.locator()));
    bool cycle = false;
    for (const auto& e : ui.entries)
        cycle = cycle || e.text.find("Import cycle: module \"A\"") != std::string::npos;
    EXPECT_TRUE(cycle);
    EXPECT_EQ(ui.firstError(), p.files["B"] + ":4: IMPORTS clause references unknown module \"A\".");
}

// Sets a file's times an hour back: a file changed that long ago is one the compiler may keep.
void Age(const std::string& path)
{
    const timespec hourAgo{std::time(nullptr) - 3600, 0};
    const timespec times[2] = {hourAgo, hourAgo};
    // ASSERT leaves just this helper on failure; the calling test goes on, with the failure
    // recorded.
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
}

// The tree's node at the given arcs from the root, null when there is none.
SmiNode* NodeAt(Compiler& c, const std::vector<uint32_t>& arcs)
{
    // Walks down one arc at a time: { 1, 3, 66, 1 } is the node below iso 3 66 with arc 1. An
    // empty list gives the root itself.
    SmiNode* n = c.root();
    for (uint32_t arc : arcs)
        if (!n || !(n = c.FindChild(arc, n)))
            return nullptr;
    return n;
}

// Compiles main files of a project one after another with one compiler, the files dated back so
// that the compiler keeps them; each run's outcome is kept for comparing runs.
struct KeptRuns {
    struct Run {
        bool ok;
        std::vector<std::string> slots;
        std::string text;        // the files read and every message with where it was made, one a line
        std::string leaf;        // the name of the node at `leafAt`
        std::string getFunction; // the global DEFAULT get-function
    };
    // A reference, so a source changed after construction is seen by the next run. Such a file has
    // to be dated back by the test itself, since the constructor does this once for the files
    // present then.
    Project& p;
    std::vector<uint32_t> leafAt;
    mibctest::RecordingUi ui;
    // Declared after ui because it is constructed with it; members are initialised in the order of
    // their declaration.
    Compiler c{ui};

    KeptRuns(Project& project, std::vector<uint32_t> leaf = {}) : p(project), leafAt(std::move(leaf))
    {
        for (const auto& [m, path] : p.files)
            Age(path);
    }
    Run operator()(const std::string& main)
    {
        // Braced initialisers are evaluated from left to right, so Compile has run before the
        // slots, the file list and the get-function are read from the compiler. Turning this into
        // a call with parentheses would lose that order.
        Run r{c.Compile(p.files[main], p.locator()),
              SlotModules(c),
              c.processedFiles + "\n",
              {},
              c.root()->methods[mfGetFunction]};
        for (const auto& e : ui.entries)
            r.text += e.path + ":" + std::to_string(e.line) + " " + e.text + "\n";
        // The texts and lists the types were read with.
        for (const SmiType* t : c.types) {
            r.text += (t->name ? t->name->text : "-") + " \"" + t->description + "\"";
            for (const SmiNamedNumber& nn : t->namedNumbers)
                r.text += " " + nn.name->text + "(" + std::to_string(nn.value) + ")";
            for (const SmiRange& range : t->valueRanges)
                r.text += " " + std::to_string(range.low) + ".." + std::to_string(range.high);
            r.text += "\n";
        }
        // The leaf stays empty when no arcs were given, when there is no such node, or when the
        // node has no name.
        if (SmiNode* n = leafAt.empty() ? nullptr : NodeAt(c, leafAt))
            r.leaf = n->name ? n->name->text : "";
        // By now the results are copied into strings, so a Run can be compared after the compiler
        // has gone on to other files.
        c.FinishCompile();
        return r;
    }
};

TEST(FrontendDriver, KeptSourcesCompileAsReadAndAChangedFileIsReadAgain)
{
    Project p;
    p.add("B", Module("B", {}));
    p.add("A", Module("A", {"B"}));
    p.add("C", Module("C", {"B"}, "-- a comment\n"));
    p.add("M", Module("M", {"A", "C"}));
    p.add("X", Module("X", {"Y"}));
    p.add("Y", Module("Y", {"X"}));
    // The first compile reads and scans each file; the later ones use what was kept and must come
    // out the same: slots, files, messages (the import cycle's warning with its line) and result.
    KeptRuns run(p);
    // M compiles, while X and Y import each other, so both a good run and a run with a cycle are
    // repeated.
    for (const char* main : {"M", "X"}) {
        const KeptRuns::Run first = run(main);
        for (int again = 0; again < 2; ++again) {
            const KeptRuns::Run later = run(main);
            EXPECT_EQ(later.ok, first.ok) << main;
            EXPECT_EQ(later.slots, first.slots) << main;
            EXPECT_EQ(later.text, first.text) << main;
        }
    }
    // M is compiled once more after the cyclic runs of X, to show that they leave nothing behind
    // in the shared compiler.
    EXPECT_EQ(run("M").slots, (std::vector<std::string>{"B", "A", "C", "M"}));

    // B changes but keeps its old times: its size and change time tell, and the new import is seen.
    p.add("B", Module("B", {"D"}));
    Age(p.files["B"]);
    // The requests of the earlier runs would otherwise stand before those of the next one.
    p.asked.clear();
    EXPECT_FALSE(run("M").ok);
    // The search goes depth first: M asks for A, A for B, and the new B for D, which has no file.
    // The run ends there, before C is asked for.
    EXPECT_EQ(p.asked, (std::vector<std::string>{"A", "B", "D"}));
}

TEST(FrontendDriver, KeptTokensOfAnImportedFileCompileAsLexedAndAChangedFileIsParsedAgain)
{
    // The second and later compiles replay B's kept tokens (or, for directive lines, lex it again):
    // same messages with the same lines, same tree. B then changes with its size and times kept.
    struct Case {
        const char* what;
        std::string before, after;
    };
    // The label passed in is the one thing that varies, and bOld and bNew have the same length, so
    // swapping them leaves the file size as it was.
    const auto smiV2 = [](const char* leaf) {
        return std::string("B DEFINITIONS ::= BEGIN\nIMPORTS enterprises FROM SNMPv2-SMI;\n"
                           "bRoot OBJECT IDENTIFIER ::= { iso 3 66 }\n-- a comment\n\n") +
               leaf + " OBJECT IDENTIFIER ::= { bRoot 1 }\nEND\n";
    };
    // Here the leaf name also stands on the directive line, so the global get-function can be
    // compared between runs as well as the tree.
    const auto directive = [](const char* leaf) {
        return std::string("B\n--DEFAULT get-function ") + leaf +
               "\nDEFINITIONS ::= BEGIN\nbRoot OBJECT IDENTIFIER ::= { iso 3 66 }\n" + leaf +
               " OBJECT IDENTIFIER ::= { bRoot 1 }\nEND\n";
    };
    const Case cases[] = {{"warning in the imported file", smiV2("bOld"), smiV2("bNew")},
                          {"directive line", directive("bOld"), directive("bNew")}};
    for (const Case& k : cases) {
        Project p;
        p.add("B", k.before);
        p.add("A", Module("A", {"B"}));
        p.add("C", Module("C", {"B"}));
        // These arcs lead to the label under test: bRoot is iso 3 66 and the leaf is its child 1.
        KeptRuns run(p, {1, 3, 66, 1});
        const KeptRuns::Run first = run("A");
        ASSERT_TRUE(first.ok) << k.what << ": " << run.ui.firstError();
        EXPECT_EQ(first.leaf, "bOld") << k.what;
        for (int again = 0; again < 2; ++again) {
            const KeptRuns::Run later = run("A");
            EXPECT_TRUE(later.ok) << k.what;
            EXPECT_EQ(later.text, first.text) << k.what;
            EXPECT_EQ(later.leaf, "bOld") << k.what;
            EXPECT_EQ(later.getFunction, first.getFunction) << k.what;
        }
        // Another main file importing the same B must get the same tree from what was kept for A.
        EXPECT_EQ(run("C").leaf, "bOld") << k.what;

        p.add("B", k.after);
        // Size and modification time now say nothing new. The change time does, because the system
        // sets it to the present whenever a file's contents or times are changed, and utimensat
        // cannot set it back.
        Age(p.files["B"]);
        const KeptRuns::Run changed = run("C");
        EXPECT_TRUE(changed.ok) << k.what;
        EXPECT_EQ(changed.leaf, "bNew") << k.what;
        // A was last compiled with the old B, so it must pick up the new one too.
        EXPECT_EQ(run("A").leaf, "bNew") << k.what;
    }
}

// Sets a file's times an hour ahead: a file whose time is that near is one the compiler never keeps.
void Ahead(const std::string& path)
{
    const timespec hourAhead{std::time(nullptr) + 3600, 0};
    const timespec times[2] = {hourAhead, hourAhead};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
}

TEST(FrontendDriver, FileLexedOnceForScanAndParseCompilesAsOneLexedTwice)
{
    // A file the compiler keeps is lexed once, its tokens read by the import scan and replayed by
    // the parse; one it does not keep is scanned and parsed by two lexers. Both must come out the
    // same, where the two lexers differ and where an error or warning falls between the scans.
    struct Case {
        const char* what;
        std::string b;
    };
    const std::string head = "B DEFINITIONS ::= BEGIN\nIMPORTS dRoot FROM D;\n";
    const std::string tail = "bRoot OBJECT IDENTIFIER ::= { iso 3 66 }\nEND\n";
    // The cases need not compile; the two ways of lexing just have to agree, errors included. The
    // underscore cases matter because the import scanner keeps a leading underscore and the
    // parser's lexer skips it, so _D is read as _D by one and as D by the other.
    const Case cases[] = {
        {"plain", head + "-- a \"comment\"\nbText OBJECT IDENTIFIER ::= { bRoot 1 }\n" + tail},
        {"illegal character after the imports", head + "a:b\n" + tail},
        {"error in a string's line count", head + "x \"one\n\"\"two\"\" ::= 'FF'H\n" + tail},
        {"word led by an underscore in the imports", "B DEFINITIONS ::= BEGIN\nIMPORTS dRoot FROM _D;\n" + tail},
        {"word led by an underscore in the body", head + "_bX OBJECT IDENTIFIER ::= { bRoot 2 }\n" + tail},
        {"directive with a raw line", "B\n--DEFAULT get-function a:b\nDEFINITIONS ::= BEGIN\n" + tail},
        {"import cycle and a late error", "B DEFINITIONS ::= BEGIN\nIMPORTS aRoot FROM A;\n" + tail + "?\n"},
        {"end of file in a string", head + tail + "\"open\n"},
        {"doubled quotes and ranges",
         head +
             "BT ::= TEXTUAL-CONVENTION STATUS current DESCRIPTION \"say \"\"hi\"\"\nnow\"\"\"\"\" "
             "SYNTAX INTEGER (-1..'0F'h | 9)\nBB ::= BITS { a(0), b(1) }\n" +
             tail},
        {"signed binary string", head + "BI ::= INTEGER (-'0101'B..7)\n" + tail},
        {"directive spelled in part, comment ending the file", head + "--DEFAUL x\n--EXCLUDEd\n" + tail + "-- last"},
    };
    for (const Case& k : cases) {
        Project p;
        p.add("D", Module("D", {}, "DWarn ::= TEXTUAL-CONVENTION STATUS current DESCRIPTION \"d\" SYNTAX INTEGER\n"));
        p.add("B", k.b);
        p.add("A", Module("A", {"B"}));
        for (const auto& [m, path] : p.files)
            Ahead(path);
        KeptRuns lexedTwice(p);
        // The constructor of KeptRuns has just dated the files back, so they are moved ahead again
        // before the run; otherwise this compiler would keep them and both sides would test the
        // same path.
        for (const auto& [m, path] : p.files)
            Ahead(path);
        const KeptRuns::Run twice = lexedTwice("A");
        // Constructing this one dates the files back again, which makes them fit to be kept.
        KeptRuns lexedOnce(p);
        const KeptRuns::Run once = lexedOnce("A");
        EXPECT_EQ(once.ok, twice.ok) << k.what;
        EXPECT_EQ(once.slots, twice.slots) << k.what;
        EXPECT_EQ(once.text, twice.text) << k.what;
        // A second run of the same compiler starts from kept sources and must still match.
        EXPECT_EQ(lexedOnce("A").text, twice.text) << k.what;
    }
}

// An empty path from the locator is taken as a cancel: Compile returns false after the first
// request and leaves this one plain message.
TEST(FrontendDriver, CancelledLocatorAbandonsTheCompile)
{
    Project p;
    p.add("M", Module("M", {"MISSING"}));
    mibctest::RecordingUi ui;
    Compiler c(ui);
    EXPECT_FALSE(c.Compile(p.files["M"], p.locator()));
    EXPECT_EQ(p.asked, std::vector<std::string>{"MISSING"});
    EXPECT_EQ(ui.messages,
              std::vector<std::string>{" You did not specify the imported MIB path,the job is canceled !"});
}

TEST(FrontendDriver, FileListedTwiceStopsAtTheSecondReading)
{
    Project p;
    p.add("W", "W { iso 3 77 } DEFINITIONS ::= BEGIN\nEND\n");
    mibctest::RecordingUi ui;
    Compiler c(ui);
    c.ResetRun();
    c.CompilerInit();
    const std::string f = p.files["W"];
    EXPECT_EQ(c.CompileInputFiles(1, {f, f}), 1);
    EXPECT_EQ(ui.firstError(), f + ":1: Duplicate module name and assigned identifier.  (Did you list the file \"" + f +
                                   "\" more than once?)");
}

TEST(FrontendDriver, StarSuffixAndMissingFiles)
{
    Project p;
    p.add("S", "S DEFINITIONS ::= BEGIN\nEND\n");
    mibctest::RecordingUi ui;
    Compiler c(ui);
    c.ResetRun();
    c.CompilerInit();
    EXPECT_EQ(c.CompileInputFiles(0, {p.files["S"] + "*"}), 1);
    // The star is gone from the path that was read.
    EXPECT_EQ(c.currentPath, p.files["S"]);
    const std::string missing = p.dir.file("none.mib*");
    // A file that cannot be opened ends the run by an exception instead of a return value, and the
    // message quotes the argument with its star.
    EXPECT_THROW(c.CompileInputFiles(0, {missing}), CompileAbort);
    EXPECT_EQ(ui.firstError(), "couldn't open input file " + missing);
}

TEST(FrontendDriver, ThreeModulesOfTheMainFileAreStoredInOrder)
{
    Project p;
    // The file is registered as F but defines X, Y and Z: stored names come from the module
    // headers, not from the file name. The three first letters give separate root OIDs, iso 3 88
    // to iso 3 90.
    p.add("F", Module("X", {}) + Module("Y", {"X"}) + Module("Z", {}));
    mibctest::RecordingUi ui;
    Compiler c(ui);
    ASSERT_TRUE(c.Compile(p.files["F"], p.locator())) << ui.firstError();
    EXPECT_TRUE(p.asked.empty()); // X is defined in the same file
    ASSERT_EQ(c.storedCount, 3);
    EXPECT_EQ(c.stored[0].moduleName, "X");
    EXPECT_EQ(c.stored[2].moduleName, "Z");
    EXPECT_EQ(c.stored[1].rootName, "yRoot");
}

// The callback is asked with the name of the main module before its imports are looked up. Its
// false makes Compile return false, yet errorFlag stays clear, so a caller can tell a refusal from
// a failed compile. M imports A, which has no file, so going on would have shown up in the asked
// list.
TEST(FrontendDriver, RefusedReplacementCompilesNothing)
{
    Project p;
    p.add("M", Module("M", {"A"}));
    mibctest::RecordingUi ui;
    Compiler c(ui);
    std::string asked;
    EXPECT_FALSE(c.Compile(p.files["M"], p.locator(), [&](const std::string& m) {
        asked = m;
        return false;
    }));
    EXPECT_EQ(asked, "M");
    EXPECT_TRUE(p.asked.empty());
    EXPECT_TRUE(c.processedFiles.empty());
    EXPECT_FALSE(c.errorFlag);
}

TEST(FrontendDriver, MainModuleNameIsReadAhead)
{
    Project p;
    // The comment before the name must be skipped and the OID after it left out. The second file
    // holds just a line break and gives an empty name.
    p.add("H", "-- leading comment\nH-MIB { iso 3 5 } DEFINITIONS ::= BEGIN\nEND\n");
    p.add("N", "\n");
    mibctest::RecordingUi ui;
    Compiler c(ui);
    c.CompilerInit();
    EXPECT_EQ(c.ReadMainModuleName(p.files["H"]), "H-MIB");
    EXPECT_EQ(c.ReadMainModuleName(p.files["N"]), "");
}

TEST(FrontendDriver, LookaheadRewindReturnsTheSameTokensInOrder)
{
    Project p;
    p.add("L", "alpha beta gamma delta");
    mibctest::RecordingUi ui;
    Compiler c(ui);
    c.CompilerInit();
    c.OpenInputFile(p.files["L"]);
    const size_t mark = c.LookaheadMark();
    // Three of the four words are read and then rewound, so the loop below gets those from the
    // recording and delta from the input itself, which checks the passage from one to the other.
    for (int i = 0; i < 3; ++i)
        c.GetRecordedToken();
    c.RewindLookahead(mark);
    for (const char* w : {"alpha", "beta", "gamma", "delta"})
        EXPECT_EQ(Compiler::TokenText(c.GetToken()), w);
}

} // namespace

namespace {

TEST(FrontendLexer, ImportScannerDiffersFromTheParserLexer)
{
    Project p;
    p.add("U", "_x \"a b\" 'A0'h ''B -- note\nmib-2 ..\n");
    mibctest::RecordingUi ui;
    Compiler c(ui);
    c.CompilerInit();
    c.OpenInputFile(p.files["U"]);
    SmiToken t = c.GetToken();
    EXPECT_EQ(t.kind, tkIdentifier);
    EXPECT_EQ(Compiler::TokenText(t), "x"); // an underscore is skipped where a token starts
    t = c.GetToken();
    EXPECT_EQ(t.kind, tkQuotedString);
    EXPECT_EQ(t.text, "a b");
    t = c.GetToken();
    EXPECT_EQ(t.kind, tkHexString);
    EXPECT_EQ(t.text, "A0");
    t = c.GetToken();
    EXPECT_EQ(t.kind, tkBinString);
    EXPECT_EQ(t.text, "");
    t = c.GetToken();
    EXPECT_EQ(Compiler::TokenText(t), "mib-2");
    EXPECT_EQ(t.line, 2);
    EXPECT_EQ(c.GetToken().kind, tkDotDot);
    EXPECT_EQ(c.GetToken().kind, tkEndOfFile);

    // The import scanner works on an InputFile filled by hand. On the same text it keeps the
    // underscore, and it drops the blank inside the string, giving "ab" where the parser's lexer
    // gives "a b".
    InputFile f;
    f.data = "_x \"a b\"";
    t = c.GetImportToken(f);
    EXPECT_EQ(Compiler::TokenText(t), "_x");
    t = c.GetImportToken(f);
    EXPECT_EQ(t.text, "ab");
}

TEST(FrontendLexer, DirectiveCommentsAndLabels)
{
    Project p;
    // A directive word counts when it follows the dashes directly, even as the start of a longer
    // word: --DEFAULTS gives DEFAULT and then S. --Everything shares just its first letter with
    // EXCLUDE and -- DEFAULT has a blank, so both are plain comments.
    p.add("D", "--DEFAULTS\n--Everything\n--EXCLUDE x\n-- DEFAULT\ncurrent SYNTAX MODULE-IDENTITY");
    mibctest::RecordingUi ui;
    Compiler c(ui);
    c.CompilerInit();
    c.OpenInputFile(p.files["D"]);
    EXPECT_EQ(c.GetToken().kind, tkDEFAULT);
    EXPECT_EQ(Compiler::TokenText(c.GetToken()), "S"); // the rest of the line stays in the input
    SmiToken t = c.GetToken();
    EXPECT_EQ(t.kind, tkEXCLUDE);
    EXPECT_EQ(t.line, 3);
    EXPECT_EQ(Compiler::TokenText(c.GetToken()), "x");
    t = c.GetToken();
    EXPECT_EQ(t.kind, tkCurrent);
    // The second argument selects which keywords may serve as a name: current passes with 16,
    // MODULE-IDENTITY with 8 but not with 16, and SYNTAX is refused with 8. On success the token
    // itself is changed into an identifier.
    EXPECT_TRUE(c.AcceptAsName(t, 16));
    EXPECT_EQ(t.kind, tkIdentifier);
    t = c.GetToken();
    EXPECT_FALSE(c.AcceptAsName(t, 8));
    t = c.GetToken();
    EXPECT_FALSE(c.AcceptAsName(t, 16));
    EXPECT_TRUE(c.AcceptAsName(t, 8));
}

} // namespace
