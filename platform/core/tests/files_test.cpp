// INI files, paths and process start.
#include <plat/IniFile.h>
#include <plat/MessageWindow.h>
#include <plat/Paths.h>
#include <plat/Process.h>
#include <plat/Registry.h>
#include <tests/support/TestSupport.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

using namespace plat;

namespace {

// A file that cannot be read gives an empty string, which lets a test poll for a file that does
// not exist yet.
std::string slurp(const std::string& path)
{
    std::string s;
    readFile(path, s);
    return s;
}

// The odd lines each serve a check below: blanks around a value, quotes, a key repeated in another
// case, a line without an equals sign, a repeated section and one without entries.
const char* const kSampleIni = "; trap mail settings\n"
                               "[Mail]\n"
                               "  SmtpServer =  mail.example.com  \n"
                               "Port=25\n"
                               "Subject=\"  quoted keeps blanks  \"\n"
                               "port=99\n"
                               "NoEquals\n"
                               "\n"
                               "[ mail ]\n"
                               "Sender=second@example.com\n"
                               "[Rules]\n"
                               "1=Link Down\n"
                               "[EMPTY]\n";

TEST(IniTest, LookupsIgnoreCaseAndReadLfAndCrLf)
{
    // Same text with CRLF line ends, so both files must give identical answers.
    std::string crlf;
    for (char c : std::string(kSampleIni)) {
        if (c == '\n')
            crlf += '\r';
        crlf += c;
    }
    orvtest::TempDir tmp;
    tmp.write("lf.ini", kSampleIni);
    tmp.write("crlf.ini", crlf);
    for (const char* name : {"lf.ini", "crlf.ini"}) {
        SCOPED_TRACE(name);
        IniFile ini(tmp.file(name));
        // Blanks around an unquoted value are dropped, while the quoted subject further down keeps
        // its own and loses the quotes.
        EXPECT_EQ(ini.readString("MAIL", "smtpserver", "x"), "mail.example.com");
        EXPECT_EQ(ini.readInteger("mail", "PORT", 0), 25) << "first match wins";
        EXPECT_EQ(ini.readString("Mail", "Subject"), "  quoted keeps blanks  ");
        EXPECT_EQ(ini.readString("Mail", "Sender", "dflt"), "dflt") << "a repeated section is not searched";
        EXPECT_EQ(ini.readString("Mail", "Missing", "dflt"), "dflt");
        EXPECT_EQ(ini.readString("Nowhere", "Port", "dflt"), "dflt");
        EXPECT_EQ(ini.readString("rules", "1"), "Link Down");
        EXPECT_EQ(ini.sections(), (std::vector<std::string>{"Mail", "Rules", "EMPTY"}));
        // The repeated "port" is listed once in its first spelling, and a line without an equals
        // sign counts as a key. Sender is absent because it stands in the repeated section.
        EXPECT_EQ(ini.keys("mail"), (std::vector<std::string>{"SmtpServer", "Port", "Subject", "NoEquals"}));
        // A header alone makes a section exist, though it has no keys.
        EXPECT_TRUE(ini.sectionExists("empty"));
        EXPECT_TRUE(ini.keys("empty").empty());
        EXPECT_TRUE(ini.valueExists("MAIL", "noequals"));
    }
    // A file that does not exist behaves like an empty one: reads give their defaults.
    IniFile missing(tmp.file("none.ini"));
    EXPECT_EQ(missing.readString("a", "b", "dflt"), "dflt");
    EXPECT_TRUE(missing.sections().empty());
}

// One IniFile object must follow changes made behind its back, so it cannot rely on size or time
// stamp to notice them.
TEST(IniTest, ReadsSeeAFileRewrittenInPlace)
{
    orvtest::TempDir tmp;
    tmp.write("r.ini", "[A]\nk=1\n");
    IniFile ini(tmp.file("r.ini"));
    EXPECT_EQ(ini.readString("A", "k"), "1");
    tmp.write("r.ini", "[A]\nk=2\n"); // same size, same file, within the same clock tick
    EXPECT_EQ(ini.readString("A", "k"), "2");
    ::unlink(tmp.file("r.ini").c_str());
    // Once the file is removed, the same object must give the default and not what it read before.
    EXPECT_EQ(ini.readString("A", "k", "gone"), "gone");
}

TEST(IniTest, NumbersAndBooleans)
{
    orvtest::TempDir tmp;
    tmp.write("n.ini", "[N]\na=42\nb=-7\nc=0x1F\nd=$ff\ne=12abc\nf=\ng=0\nh=99999999999\n");
    IniFile ini(tmp.file("n.ini"));
    // Hexadecimal is read with 0x or $ in front. Trailing letters, an empty value, a missing key
    // and a number beyond 32 bits give the default: 99999999999 exceeds 2147483647, so -1 comes
    // back.
    const std::vector<std::pair<const char*, std::int32_t>> cases = {
        {"a", 42}, {"b", -7}, {"c", 31}, {"d", 255}, {"e", -1}, {"f", -1}, {"g", 0}, {"h", -1}, {"zz", -1}};
    for (const auto& [key, want] : cases)
        EXPECT_EQ(ini.readInteger("N", key, -1), want) << key;
    // The defaults are the opposite of the expected values for g and a, so a read that fell back
    // to them would be noticed. The missing key must give its default.
    EXPECT_FALSE(ini.readBool("N", "g", true));
    EXPECT_TRUE(ini.readBool("N", "a", false));
    EXPECT_TRUE(ini.readBool("N", "zz", true));
}

TEST(IniTest, WritingKeepsTheRestOfTheFile)
{
    orvtest::TempDir tmp;
    // Has a comment, a blank line, spaces around an equals sign and CRLF ends, so the comparison
    // of the whole file shows what a write disturbs.
    const std::string original =
        "; comment\r\n[Mail]\r\nPort = 25\r\nFrom=a@b\r\n\r\n; rules follow\r\n[Rules]\r\n1=x\r\n";
    tmp.write("w.ini", original);
    IniFile ini(tmp.file("w.ini"));
    // Key and section are found in any case and keep the file's spelling; the changed line alone
    // is rewritten, as "Port=2525" without the old blanks.
    ASSERT_TRUE(ini.writeString("MAIL", "port", "2525"));
    // A new key follows the last entry of its section, ahead of the blank line and the comment
    // that lead to the next one.
    ASSERT_TRUE(ini.writeString("mail", "To", "c@d"));
    ASSERT_TRUE(ini.writeInteger("New Section", "Count", 3));
    EXPECT_EQ(slurp(tmp.file("w.ini")),
              "; comment\r\n[Mail]\r\nPort=2525\r\nFrom=a@b\r\nTo=c@d\r\n\r\n; rules follow\r\n[Rules]\r\n1=x\r\n"
              "[New Section]\r\nCount=3\r\n");
    EXPECT_EQ(ini.readInteger("new section", "count"), 3);

    ASSERT_TRUE(ini.deleteKey("Mail", "FROM"));
    // Erasing takes the header and its entries. The comment above the header stays, and a second
    // erase reports that nothing was there.
    ASSERT_TRUE(ini.eraseSection("rules"));
    EXPECT_FALSE(ini.eraseSection("rules"));
    EXPECT_EQ(slurp(tmp.file("w.ini")), "; comment\r\n[Mail]\r\nPort=2525\r\nTo=c@d\r\n\r\n; rules follow\r\n"
                                        "[New Section]\r\nCount=3\r\n");

    // LF files stay LF.
    tmp.write("lf.ini", "[A]\nx=1\n");
    IniFile lf(tmp.file("lf.ini"));
    ASSERT_TRUE(lf.writeString("A", "y", "2"));
    EXPECT_EQ(slurp(tmp.file("lf.ini")), "[A]\nx=1\ny=2\n");

    // What could not be read back is refused and leaves the file untouched.
    const std::string before = slurp(tmp.file("lf.ini"));
    // A line break would split the value, "=" would end the key early, "]" would end the section
    // name, and an empty name has no header to stand under.
    EXPECT_FALSE(lf.writeString("A", "bad", "two\nlines"));
    EXPECT_FALSE(lf.writeString("A", "k=v", "1"));
    EXPECT_FALSE(lf.writeString("A]", "k", "1"));
    EXPECT_FALSE(lf.writeString("", "k", "1"));
    EXPECT_EQ(slurp(tmp.file("lf.ini")), before);
}

// Repeated names, case and order, read from the text and again after each kind of change.
TEST(IniTest, RepeatsCaseAndOrderThroughChanges)
{
    // Holds B and b, x and X, a and "A " as repeats of one another, and a line ahead of the first
    // header.
    auto doc = IniDocument::parse("k0=pre\n[B]\nx=1\nX=2\ny=3\n[a]\nz=4\n[b]\nx=5\nw=6\n[A ]\nz=7\n[c]\n");
    EXPECT_EQ(doc.readString("", "k0", "-"), "-") << "lines before any section belong to none";
    struct Read {
        const char* section;
        const char* key;
        const char* want;
    };
    // Key w stands only in the second [b], so it is not found; z comes from [a] and not from "[A
    // ]".
    const std::vector<Read> reads = {{"b", "X", "1"}, {"B", "y", "3"}, {" b ", "w", "-"},
                                     {"A", "Z", "4"}, {"c", "x", "-"}, {"d", "x", "-"}};
    for (const auto& r : reads)
        EXPECT_EQ(doc.readString(r.section, r.key, "-"), r.want) << r.section << "/" << r.key;
    EXPECT_EQ(doc.sections(), (std::vector<std::string>{"B", "a", "c"}));
    // X is a repeat of x and is left out, as are the entries of the second [b].
    EXPECT_EQ(doc.values("b"), (std::vector<std::pair<std::string, std::string>>{{"x", "1"}, {"y", "3"}}));

    doc.writeString("b", "Y", "8");    // the existing key keeps its spelling and place
    doc.writeString("B", "v", "9");    // a new key after the last entry of the first B
    doc.writeString("New", "k", "10"); // a new section at the end
    EXPECT_EQ(doc.values("B"), (std::vector<std::pair<std::string, std::string>>{{"x", "1"}, {"y", "8"}, {"v", "9"}}));
    EXPECT_TRUE(doc.deleteKey("B", "x")); // the first x goes, its repeat shows
    EXPECT_EQ(doc.readString("b", "x"), "2");
    EXPECT_TRUE(doc.eraseSection("A")); // both sections named A
    EXPECT_FALSE(doc.sectionExists("a"));
    EXPECT_EQ(doc.sections(), (std::vector<std::string>{"B", "c", "New"}));
    doc.writeString("a", "z", "11");
    EXPECT_EQ(doc.readString("A", "Z"), "11");
    // The text keeps the leading line and the second [b] untouched. Both sections named A are
    // gone, and the one written afterwards stands at the end under its new spelling.
    EXPECT_EQ(doc.serialize(), "k0=pre\n[B]\nX=2\ny=8\nv=9\n[b]\nx=5\nw=6\n[c]\n[New]\nk=10\n[a]\nz=11\n");

    // The same in sections of many keys, read, grown and shrunk.
    std::string text = "[Many]\n";
    for (int i = 0; i < 20; ++i)
        text += "key" + std::to_string(i) + "=" + std::to_string(i) + "\n";
    // KEY3 repeats key3 in another case, so the section still counts 20 values.
    text += "KEY3=again\n; end\n[Grown]\n";
    auto many = IniDocument::parse(text);
    EXPECT_EQ(many.readString("many", "Key3"), "3");
    EXPECT_EQ(many.values("Many").size(), 20u);
    EXPECT_TRUE(many.deleteKey("Many", "key3"));
    // With the first key3 deleted its repeat becomes visible, and being the last line it is also
    // the last key.
    EXPECT_EQ(many.readString("Many", "key3"), "again");
    EXPECT_EQ(many.keys("Many").back(), "KEY3");
    for (int i = 0; i < 20; ++i)
        many.writeString("Grown", "n" + std::to_string(i), std::to_string(i));
    // Another spelling of n7 must change that key and not add one, so the count below stays 20.
    many.writeString("grown", "N7", "seven");
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(many.readString("GROWN", "n" + std::to_string(i)), i == 7 ? "seven" : std::to_string(i)) << i;
    EXPECT_EQ(many.keys("Grown").size(), 20u);
    // The comment before the next header stays with [Many], and the new keys start right under
    // [Grown].
    EXPECT_NE(many.serialize().find("KEY3=again\n; end\n[Grown]\nn0=0\n"), std::string::npos);
}

TEST(PathTest, WindowsRelativePathsReachTheInstallationFolders)
{
    orvtest::TempDir tmp;
    const std::string root = tmp.path() + "/root";
    // The folders on disk fix the spelling to be found: "var/log" in lower case, "MBF" in
    // capitals. The paths below ask in other cases.
    makeDirs(root + "/bin");
    makeDirs(root + "/var/log");
    makeDirs(root + "/conf/MBF");
    ::setenv("ORV_ROOT", root.c_str(), 1);
    EXPECT_EQ(binDir(), root + "/bin");
    // Relative paths start at the bin folder. Folders that exist are matched without regard to
    // case; the file does not exist and keeps the name given.
    EXPECT_EQ(resolvePath("..\\Var\\Log\\x.log"), root + "/var/log/x.log");
    EXPECT_EQ(resolvePath("..\\var\\log\\x.log"), root + "/var/log/x.log");
    EXPECT_EQ(resolvePath("..\\Conf\\mbf\\10.0.0.1.cfg"), root + "/conf/MBF/10.0.0.1.cfg");
    // Nothing of this name exists, so the spelling stays; the trailing separator is dropped.
    EXPECT_EQ(resolvePath("MIBs\\"), root + "/bin/MIBs");
    // The drive letter goes and the rest becomes an absolute path.
    EXPECT_EQ(resolvePath("C:\\abs\\file.txt"), "/abs/file.txt");
    // With a base given, the steps run /a/b, /a, /, and the third stays at /, which leaves /x.
    EXPECT_EQ(resolvePath("..\\..\\..\\x", "/a/b"), "/x");
    ::unsetenv("ORV_ROOT");
    EXPECT_EQ(rootDir() + "/core", programDir()) << "without ORV_ROOT the root is the folder above the program's";

    // A step up beyond the root is dropped, while one that leads a relative path is kept because
    // its meaning depends on the folder. An empty path becomes ".".
    const std::vector<std::pair<const char*, const char*>> clean = {
        {"a/./b/../c", "a/c"}, {"/a/../../b", "/b"}, {"../a", "../a"}, {"", "."}, {"a//b/", "a/b"}};
    for (const auto& [in, want] : clean)
        EXPECT_EQ(cleanPath(in), want) << in;
}

TEST(PathTest, WholeFileWritesReplaceInOneStepAndKeepOrSetTheMode)
{
    orvtest::TempDir tmp;
    const std::string file = tmp.file("a.ini");
    auto modeOf = [](const std::string& path) {
        struct stat st {};
        ::stat(path.c_str(), &st);
        return st.st_mode & 0777;
    };
    // Lists names starting with a dot too, so a hidden temporary file would be counted. It splits
    // at line ends, which suits the plain names used here.
    auto entries = [&] {
        std::vector<std::string> names;
        orvtest::RunResult ls = orvtest::run({"ls", "-A", tmp.path()});
        std::string name;
        for (char c : ls.out)
            if (c == '\n') {
                names.push_back(name);
                name.clear();
            } else
                name += c;
        return names;
    };
    // A fixed umask makes the expected mode certain: 0666 without 022 is 0644. The former one is
    // restored further down.
    const mode_t old = ::umask(022);
    ASSERT_TRUE(writeFileAtomic(file, "one"));
    EXPECT_EQ(modeOf(file), 0644u);
    ::chmod(file.c_str(), 0664);
    ASSERT_TRUE(writeFileAtomic(file, "two"));
    EXPECT_EQ(slurp(file), "two");
    EXPECT_EQ(modeOf(file), 0664u) << "an existing file keeps its mode";
    // A mode given by the caller wins over the 0664 the file had.
    ASSERT_TRUE(writeFileAtomic(file, "secret", nullptr, kPrivateFile));
    EXPECT_EQ(modeOf(file), 0600u);
    ::umask(old);

    {
        // Never committed: the old content stays and no temporary file is left.
        PendingFile pending(file);
        ASSERT_TRUE(pending.write("half"));
        // The pending content lies beside the target under a name of its own: a.ini and one
        // temporary file. It must vanish when the block ends.
        EXPECT_EQ(entries().size(), 2u);
    }
    EXPECT_EQ(slurp(file), "secret");
    EXPECT_EQ(entries(), std::vector<std::string>{"a.ini"});

    std::string error;
    // The folder is not created on the way; the write fails and the error names both the file and
    // the missing folder.
    EXPECT_FALSE(writeFileAtomic(tmp.file("missing/b.ini"), "x", &error));
    EXPECT_NE(error.find("missing/b.ini"), std::string::npos) << error;
    // The cause as the system gave it: the folder on the way that is missing.
    EXPECT_NE(error.find("the folder " + tmp.file("missing") + " on the way to " + tmp.file("missing/b.ini") +
                         " does not exist"),
              std::string::npos)
        << error;
}

// What is not a regular file of a bounded size is never read back, nor appended to as a log: each
// is refused at once (a pipe does not hang the reader), by name and reason, and left as it is.
TEST(ReadBackTest, LinksPipesDevicesAndHugeFilesAreRefusedByNameAndLeftAsTheyAre)
{
    orvtest::TempDir tmp;
    struct Want {
        int err;
        const char* why;
    };
    // Looked up with at(), which throws for an unknown name, so a kind added to badFileKinds()
    // needs an entry here.
    const std::map<std::string, Want> wants = {{"a link to a root-only file", {ELOOP, "symbolic link"}},
                                               {"a pipe", {ENODEV, "pipe"}},
                                               {"/dev/zero", {ENODEV, "not a regular file"}},
                                               {"a 100 MB line", {EFBIG, "larger than 16 MB"}}};
    for (const std::string& kind : orvtest::badFileKinds()) {
        SCOPED_TRACE(kind);
        const orvtest::BadFile bad(kind, tmp.file("store.reg"));
        Want want = wants.at(kind);
        // Making a device node takes rights the test may not have. lstat looks at the entry
        // itself, so a link put in its place is recognized and judged as a link.
        if (kind == "/dev/zero" && !S_ISCHR([&] {
                struct stat st {};
                ::lstat(bad.path().c_str(), &st);
                return st.st_mode;
            }()))
            want = wants.at("a link to a root-only file"); // no device node could be made here
        // Filled beforehand to show that a refused read empties the string and leaves nothing old
        // in it.
        std::string content = "left over", error;
        // Cleared so that a value left by the setup cannot pass for the reader's own.
        errno = 0;
        EXPECT_FALSE(readFile(bad.path(), content, &error));
        EXPECT_EQ(errno, want.err);
        EXPECT_EQ(content, "");
        EXPECT_NE(error.find(bad.path()), std::string::npos) << error;
        EXPECT_NE(error.find(want.why), std::string::npos) << error;
        // An INI file there reads as empty, says why once and is never written over.
        std::vector<std::string> reported;
        // Collects the reports of this round; the previous reporter is put back before the vector
        // goes out of scope.
        const RegistryReporter before = setRegistryReporter([&](const std::string& m) { reported.push_back(m); });
        IniFile ini(bad.path());
        EXPECT_EQ(ini.readString("Mail", "Server", "default"), "default");
        EXPECT_NE(ini.problem().find(bad.path()), std::string::npos) << ini.problem();
        EXPECT_FALSE(ini.writeString("Mail", "Server", "x"));
        setRegistryReporter(before);
        // One report, although both the read and the write met the bad file.
        EXPECT_EQ(reported.size(), 1u);
        // The large file is a regular one and is refused for reading by its size, so it takes no
        // part in the log check.
        if (kind != "a 100 MB line") {
            error.clear();
            EXPECT_EQ(openLogFile(bad.path(), &error), -1);
            EXPECT_NE(error.find(bad.path()), std::string::npos) << error;
        }
        // Neither the reads nor the refused writes may have changed what was there.
        EXPECT_TRUE(bad.untouched());
    }
    std::string content, error;
    // A folder and a missing file fail as well, each with its own errno, so callers can tell them
    // apart.
    EXPECT_FALSE(readFile(tmp.path(), content, &error));
    EXPECT_EQ(errno, EISDIR);
    EXPECT_FALSE(readFile(tmp.file("missing"), content, &error));
    EXPECT_EQ(errno, ENOENT);
    EXPECT_NE(error.find(tmp.file("missing")), std::string::npos) << error;

    // A bound of the reader's own; a file within it is read whole.
    tmp.write("small", std::string(100, 'a'));
    // The bound is inclusive: 100 bytes fail against 99 and pass against 100.
    EXPECT_FALSE(readFile(tmp.file("small"), content, &error, 99));
    EXPECT_NE(error.find("larger than 99 bytes"), std::string::npos) << error;
    EXPECT_TRUE(readFile(tmp.file("small"), content, &error, 100));
    EXPECT_EQ(content.size(), 100u);
}

// A log is made for the suite's operators whatever the umask, and appended to.
TEST(ReadBackTest, LogsAreMadeWithTheirModeExactlyAndAppendedTo)
{
    orvtest::TempDir tmp;
    // Under this umask a plain open with 0660 would give 0600, so the mode checked below must have
    // been set explicitly.
    const mode_t old = ::umask(077);
    // The first round creates the file, the second finds it there and must add to it, which makes
    // two lines.
    for (int i = 0; i < 2; ++i) {
        const int fd = openLogFile(tmp.file("traps.log"));
        ASSERT_GE(fd, 0);
        EXPECT_EQ(::write(fd, "line\n", 5), 5);
        ::close(fd);
    }
    ::umask(old);
    struct stat st {};
    ASSERT_EQ(::stat(tmp.file("traps.log").c_str(), &st), 0);
    // The wide mask takes in the set-id and sticky bits, which must be clear.
    EXPECT_EQ(st.st_mode & 07777, 0660u);
    EXPECT_EQ(slurp(tmp.file("traps.log")), "line\nline\n");
}

// A file written without a name leaves nothing when it is never named, and takes as many names as
// wanted, each replacing the file there.
TEST(ReadBackTest, UnnamedFilesLeaveNothingUntilNamed)
{
    orvtest::TempDir tmp;
    // Sorted because a directory iterator promises no order.
    auto names = [&] {
        std::vector<std::string> all;
        for (const auto& e : std::filesystem::directory_iterator(tmp.path()))
            all.push_back(e.path().filename().string());
        std::sort(all.begin(), all.end());
        return all;
    };
    {
        UnnamedFile file(tmp.path(), tmp.file("A.mib"));
        ASSERT_TRUE(file.write("text"));
        ASSERT_TRUE(file.sync());
        // Nothing shows in the folder even while the file is open, written and synced.
        EXPECT_EQ(names(), std::vector<std::string>{});
    }
    EXPECT_EQ(names(), std::vector<std::string>{});
    tmp.write("B.mib", "old");
    {
        UnnamedFile file(tmp.path(), tmp.file("A.mib"));
        ASSERT_TRUE(file.write("new"));
        ASSERT_TRUE(file.sync());
        // One content receives two names: A.mib is new, B.mib replaces an existing file.
        EXPECT_TRUE(file.link(tmp.file("A.mib")));
        EXPECT_TRUE(file.link(tmp.file("B.mib")));
    }
    EXPECT_EQ(names(), (std::vector<std::string>{"A.mib", "B.mib"}));
    EXPECT_EQ(slurp(tmp.file("A.mib")), "new");
    EXPECT_EQ(slurp(tmp.file("B.mib")), "new");
}

TEST(ProcessTest, ArgumentsArriveUnsplit)
{
    orvtest::TempDir tmp;
    // Blanks, an empty argument, quotes and shell characters must arrive as they are; a shell in
    // between would split, drop or expand them.
    const std::vector<std::string> args = {"/I10.0.0.1", "a b  c", "/T Brantel_IGMP", "", "\"quoted\"",
                                           "$HOME;ls",   "-x"};
    const std::string out = tmp.file("args.txt");
    std::vector<std::string> argv = {out};
    argv.insert(argv.end(), args.begin(), args.end());
    // The final order is the helper's mode, the output file and then the arguments, which the
    // helper writes to that file one per line.
    argv.insert(argv.begin(), "args");
    EXPECT_EQ(runProgram(WINPEER_PATH, argv), 0);
    std::string expect;
    for (const auto& a : args)
        expect += a + "\n";
    EXPECT_EQ(slurp(out), expect);

    // Detached start, and a Windows program name (".EXE", other case) mapped to the program.
    const std::string bin = tmp.path() + "/bin";
    makeDirs(bin);
    // A link under the plain lower-case name stands in for an installed program, so the Windows
    // spellings below have something to map to.
    ASSERT_EQ(::symlink(WINPEER_PATH, (bin + "/winpeer").c_str()), 0);
    ::setenv("ORV_ROOT", tmp.path().c_str(), 1);
    EXPECT_EQ(mapProgram("WinPeer.EXE"), bin + "/winpeer");
    EXPECT_EQ(mapProgram("..\\BIN\\winpeer.exe"), bin + "/winpeer");
    // A name that is not in the bin folder comes back unchanged.
    EXPECT_EQ(mapProgram("xdg-open"), "xdg-open");
    std::string error;
    const std::string out2 = tmp.file("args2.txt");
    // Returns a process id without waiting for the program to finish, hence the polling for its
    // output on the next line.
    EXPECT_GT(startProgram("WINPEER.exe", {"args", out2, "/N", "two words"}, {}, &error), 0) << error;
    EXPECT_TRUE(orvtest::waitFor([&] { return slurp(out2) == "/N\ntwo words\n"; }, std::chrono::seconds(60)));
    EXPECT_EQ(startProgram("no-such-program.exe", {}, {}, &error), -1);
    EXPECT_NE(error.find("not found"), std::string::npos);
    ::unsetenv("ORV_ROOT");
}

TEST(ProcessTest, ProgramsStartWithTheUsersEnvironment)
{
    // This process set QT_NO_GLIB for itself only; a user's own setting is handed on.
    ASSERT_NE(::getenv("QT_NO_GLIB"), nullptr);
    std::string out;
    ASSERT_EQ(runProgram("env", {}, 10000, &out), 0);
    // Shows that the environment was captured at all; an empty output would otherwise satisfy the
    // check for an absent variable.
    EXPECT_NE(out.find("PATH="), std::string::npos);
    // The variable is held back if this process set it and passed on if the user did.
    if (choseOwnEventDispatcher())
        EXPECT_EQ(out.find("QT_NO_GLIB="), std::string::npos);
    else
        EXPECT_NE(out.find("QT_NO_GLIB="), std::string::npos);
}

// Whatever this process holds without close-on-exec (a library's socket, a pipe, /dev/null), a
// program it starts, by any of the ways there are, holds its standard streams only; a program that
// cannot be run is refused with the reason.
TEST(ProcessTest, StartedProgramsHoldTheirStandardStreamsOnly)
{
    orvtest::TempDir tmp;
    ::setenv("ORV_ROOT", (tmp.path() + "/root").c_str(), 1);
    ::setenv("ORV_USER_DIR", (tmp.path() + "/user").c_str(), 1);
    const std::string lister = tmp.file("lister");
    orvtest::writeDescriptorLister(lister);
    regWriteString(Hive::LocalMachine, "\\SOFTWARE\\Corvane\\Orvanto5.1\\Commands", "Opener", lister + " %1");
    // Keeps inheritable descriptors open for the length of the test, so a start that passes them
    // on shows numbers beyond 0, 1 and 2.
    orvtest::InheritableDescriptors leaks;
    const std::vector<std::string> standard = {"0", "1", "2"};
    // Brings the ways of starting to one result where a positive number means success. runProgram
    // gives an exit code, so 1 is added: 0 becomes 1.
    struct Start {
        const char* how;
        std::function<long()> start;
    };
    std::string error;
    for (const Start& s : {Start{"startProgram", [&] { return startProgram(lister, {}, {}, &error); }},
                           Start{"startProgram in a folder", [&] { return startProgram(lister, {}, "/", &error); }},
                           Start{"openDocument", [&] { return openDocument("page.html", &error); }},
                           Start{"runProgram", [&] { return long(runProgram(lister, {})) + 1; }}}) {
        SCOPED_TRACE(s.how);
        EXPECT_GT(s.start(), 0) << error;
        const std::vector<std::string> listed = orvtest::listedDescriptors(lister);
        EXPECT_EQ(orvtest::descriptorNumbers(listed), standard) << ::testing::PrintToString(listed);
    }
    tmp.write("not-a-program", "text");
    ::chmod(tmp.file("not-a-program").c_str(), 0755);
    // The file has its execute bit but no runnable content, so the failure shows when it is
    // executed; the caller must still get -1 and the reason.
    EXPECT_EQ(startProgram(tmp.file("not-a-program"), {}, {}, &error), -1);
    EXPECT_NE(error.find("Exec format error"), std::string::npos) << error;
    // The program is fine here and the working folder is missing; that too must be reported and
    // not ignored.
    EXPECT_EQ(startProgram(lister, {}, tmp.file("no-such-folder"), &error), -1);
    EXPECT_NE(error.find("No such file or directory"), std::string::npos) << error;
    ::unsetenv("ORV_ROOT");
    ::unsetenv("ORV_USER_DIR");
}

TEST(ProcessTest, ConfiguredCommandsTakeTheArgumentWhole)
{
    orvtest::TempDir tmp;
    ::setenv("ORV_ROOT", (tmp.path() + "/root").c_str(), 1);
    ::setenv("ORV_USER_DIR", (tmp.path() + "/user").c_str(), 1);
    // Nothing is configured under the temporary root, so the built-in commands apply, and an
    // argument with a blank stays one element.
    EXPECT_EQ(commandLine(Command::Opener, "http://h/a b"), (std::vector<std::string>{"xdg-open", "http://h/a b"}));
    EXPECT_EQ(commandLine(Command::Terminal, ""), std::vector<std::string>{"x-terminal-emulator"});
    EXPECT_EQ(commandLine(Command::Telnet, "10.0.0.1"),
              (std::vector<std::string>{"x-terminal-emulator", "-e", "telnet", "10.0.0.1"}));

    // Quotes hold the program's path together. %1 is replaced inside its own word after splitting,
    // so the blank in "/l/a b.log" does not divide it.
    regWriteString(Hive::LocalMachine, "\\SOFTWARE\\Corvane\\Orvanto5.1\\Commands", "TextEditor",
                   "\"/opt/my editor/ed\" --file=%1 -n");
    EXPECT_EQ(commandLine(Command::TextEditor, "/l/a b.log"),
              (std::vector<std::string>{"/opt/my editor/ed", "--file=/l/a b.log", "-n"}));
    // A command without %1 gets the argument appended as its last element.
    regWriteString(Hive::LocalMachine, "\\SOFTWARE\\Corvane\\Orvanto5.1\\Commands", "Browser", "mybrowser");
    EXPECT_EQ(commandLine(Command::Browser, "x y"), (std::vector<std::string>{"mybrowser", "x y"}));

    std::string error;
    // The value would reach telnet as an option because of its leading dash, so the start is
    // refused.
    EXPECT_EQ(startCommand(Command::Telnet, "-l root", &error), -1) << "data must not become an option";
    ::unsetenv("ORV_ROOT");
    ::unsetenv("ORV_USER_DIR");
}

} // namespace
