#!/usr/bin/env python3
"""The layout check (scripts/check_layout.py) on small planted source trees: each rule finds what is
planted against it, and leaves alone what it allows. Run by CTest (source_layout_check_test)."""
import contextlib
import io
import json
import os
import sys
import tempfile
import textwrap
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..'))
import check_layout  # noqa: E402


class PlantedTree(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.root = self.dir.name
        # A small library that keeps every rule.
        self.plant('mib/lib/Lib.h', '''
            #pragma once
            class QWidget;
            namespace mibdb {
            struct Row {
                int a = 0;
            };
            int Count();
            } // namespace mibdb
            ''')
        self.plant('mib/lib/Lib.cpp', '''
            #include "Lib.h"

            #include <plat/Text.h>

            namespace {
            int Helper() { return 1; }
            } // namespace

            int mibdb::Count()
            {
                try {
                    return Helper();
                } catch (const std::exception& e) {
                    // Said by the caller.
                    throw;
                } catch (...) {
                    // A count that cannot be made is none.
                }
                return 0;
            }
            ''')
        self.plant('platform/core/plat/Text.h', '''
            #pragma once
            #include <string_view>
            namespace plat {
            inline std::string_view trimmed(std::string_view text, std::string_view chars) { return text; }
            } // namespace plat
            ''')

    def tearDown(self):
        self.dir.cleanup()

    def plant(self, path, text):
        full = os.path.join(self.root, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, 'w', encoding='utf-8') as f:
            f.write(textwrap.dedent(text).lstrip('\n'))

    def findings(self):
        checker = check_layout.Checker(self.root)
        with contextlib.redirect_stdout(io.StringIO()), contextlib.redirect_stderr(io.StringIO()):
            status = checker.run()
        self.assertEqual(status, 1 if checker.errors else 0)
        return checker.errors

    def test_a_tree_that_keeps_the_rules_passes(self):
        self.assertEqual(self.findings(), [])

    def test_an_empty_catch_is_a_finding_one_with_a_comment_is_not(self):
        self.plant('netmgr/core/data/Store.cpp', '''
            namespace netmgr {
            int Load()
            {
                try {
                    return Read();
                } catch (const std::exception&) {
                }
                const char* text = "catch (...) {}"; // catch (...) {}
                /* } catch (...) {} */
                try {
                    return Read();
                } catch (...) { /* the default stays */ }
                try {
                    return Read();
                } catch (...) { ; }
                return 0;
            }
            // Swallowed without a word, in any expression: a cast to void, empty braces, a comment of
            // no words, a parameter of nested brackets, a catch inside a lambda's argument.
            void Swallow(const std::exception_ptr& p)
            {
                try { Read(); } catch (...) { (void)0; }
                try { Read(); } catch (const std::exception& e) { static_cast<void>(e); ; }
                try { Read(); } catch (const std::exception&) { {} }
                try { Read(); } catch (...) { /* */ }
                try { Read(); } catch (const decltype(Fail(Read()))& e) { (void)e; }
                Run([] { try { Read(); } catch (...) { Q_UNUSED(p); } });
                // Not empty: a call cast to void, a statement, a comment that says why.
                try { Read(); } catch (...) { (void)Cleanup(); }
                try { Read(); } catch (...) { Done(); }
                try { Read(); } catch (...) { (void)0; // the row stays as it was
                }
            }
            } // namespace netmgr
            ''')
        self.plant('mib/compiler/fuzz/ParseFuzz.cpp', '''
            extern "C" int LLVMFuzzerTestOneInput(const char* data, int size)
            {
                try { Parse(data, size); } catch (const Abort&) {}
                return 0;
            }
            ''')
        findings = self.findings()
        lines = ['netmgr/core/data/Store.cpp:%d' % n for n in (6, 15, 22, 23, 24, 25, 26, 27)]
        self.assertEqual([f.split(': ')[0] for f in findings], lines + ['mib/compiler/fuzz/ParseFuzz.cpp:3'])
        self.assertTrue(all(': an empty catch' in f for f in findings), findings)

    def test_a_library_outside_a_namespace_is_a_finding(self):
        self.plant('mib/progress/Gauge.h', '''
            #pragma once
            #include <QWidget>
            class QPainter;
            class TGauge : public QWidget {
                Q_OBJECT
            };
            enum class Kind { A, B };
            ''')
        self.plant('mib/progress/Gauge.cpp', '''
            #include "Gauge.h"
            void BeginGauge(TGauge* g, int maximum)
            {
            }
            void mibprogress::TGauge::paint()
            {
            }
            template <>
            struct fmt::formatter<mibprogress::Kind> {
            };
            ''')
        # Tests, benchmarks and a program's main file may define at file scope.
        self.plant('mib/progress/tests/GaugeTest.cpp', 'class Gui {};\nTEST(Gauge, Paints) {}\n')
        self.plant('mib/progress/tests/Fixture.h', '#pragma once\nclass GaugeTest : public ::testing::Test {};\n')
        self.plant('mib/workbench/Kelvrin.cpp', 'struct Args {};\nint main(int argc, char** argv)\n{\n}\n')
        self.assertEqual(self.findings(), [
            'mib/progress/Gauge.cpp:3: function BeginGauge is outside a namespace: every library is in one '
            '(CONTRIBUTING.md)',
            'mib/progress/Gauge.h:4: class TGauge is outside a namespace: every library is in one (CONTRIBUTING.md)',
            'mib/progress/Gauge.h:7: enum Kind is outside a namespace: every library is in one (CONTRIBUTING.md)',
        ])

    def test_a_private_trim_helper_is_a_finding(self):
        self.plant('mib/tree/TreeData.cpp', '''
            #include <plat/Text.h>
            namespace mibtree {
            namespace {
            std::string LTrim(const std::string& s)
            {
                return std::string(plat::trimmedLeft(s, " "));
            }
            } // namespace
            std::string Shown(const QString& q, const std::string& s)
            {
                auto trim = [](std::string_view v) { return v; };
                if (Trimmed(s).empty()) {
                }
                return q.trimmed().toStdString() + LTrim(s);
            }
            } // namespace mibtree
            ''')
        self.assertEqual(self.findings(), [
            'mib/tree/TreeData.cpp:4: LTrim: a private trim helper; use plat::Trim (plat/Rtl.h) or plat::trimmed '
            '(plat/Text.h)',
            'mib/tree/TreeData.cpp:11: trim: a private trim helper; use plat::Trim (plat/Rtl.h) or plat::trimmed '
            '(plat/Text.h)',
        ])

    def test_a_trim_by_hand_under_any_name_is_a_finding(self):
        self.plant('netmgr/core/data/Names.cpp', '''
            namespace netmgr {
            namespace {
            std::string Strip(const std::string& s)
            {
                const auto first = s.find_first_not_of(" \\t");
                const auto last = s.find_last_not_of(" \\t");
                return first == std::string::npos ? std::string() : s.substr(first, last - first + 1);
            }
            void DropTail(std::string& text)
            {
                while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
                    text.pop_back();
            }
            bool Digits(const std::string& text)
            {
                size_t i = 0, n = text.size();
                while (n > i && std::isspace(static_cast<unsigned char>(text[n - 1])))
                    --n;
                return i < n;
            }
            } // namespace
            bool Valid(std::string_view line, std::string& out)
            {
                // Not trims: a test of the first non-blank, digits checked, an end cut of another text,
                // quotes dropped.
                const auto at = line.find_first_not_of(" \\t");
                if (line.find_first_not_of("0123456789") != std::string_view::npos)
                    return false;
                while (!line.empty() && line.back() == ' ')
                    out.pop_back();
                while (!out.empty() && out.back() == '"')
                    out.pop_back();
                // while (!s.empty() && s.back() == ' ') s.pop_back();
                const char* text = "while (!s.empty() && s.back() == ' ') s.pop_back();";
                return at != std::string_view::npos && line[at] == '#';
            }
            } // namespace netmgr
            ''')
        self.assertEqual(self.findings(), [
            'netmgr/core/data/Names.cpp:5: a text trimmed by hand: use plat::Trim (plat/Rtl.h) or plat::trimmed '
            '(plat/Text.h)',
            'netmgr/core/data/Names.cpp:11: a text trimmed by hand: use plat::Trim (plat/Rtl.h) or plat::trimmed '
            '(plat/Text.h)',
            'netmgr/core/data/Names.cpp:17: a text trimmed by hand: use plat::Trim (plat/Rtl.h) or plat::trimmed '
            '(plat/Text.h)',
        ])

    def test_a_trim_by_hand_of_any_shape_is_a_finding(self):
        # Each a trim the first reading missed: the loop of platform/db/src/Sql.cpp on a member of a
        # member, and the other shapes a hand trim takes.
        trims = {
            'member': '''
                while (!out.text.empty() && out.text.back() == ' ')
                    out.text.pop_back();''',
            'element': '''
                while (!rows[i].name.empty() && std::isspace(static_cast<unsigned char>(rows[i].name.front())))
                    rows[i].name.erase(0, 1);''',
            'arrow': '''
                while (!row->text.empty() && std::isspace(static_cast<unsigned char>(row->text[row->text.size() - 1]))) {
                    row->text.erase(row->text.size() - 1);
                }''',
            'view': '''
                while (!v.empty() && std::isspace(static_cast<unsigned char>(v.front())))
                    v.remove_prefix(1);''',
            'in the body': '''
                for (;;) {
                    if (s.empty() || !std::isspace(static_cast<unsigned char>(s.back())))
                        break;
                    s.pop_back();
                }''',
            'last kept': '''
                const auto last = line.find_last_not_of(" \\t");
                line.erase(last + 1);''',
            'first kept': '''
                const size_t start = value.find_first_not_of(' ');
                value = value.substr(start);''',
            'last in place': '''
                item.name.erase(item.name.find_last_not_of(" \\t\\r\\n") + 1);''',
            'first in place': '''
                s.erase(0, s.find_first_not_of(kBlanks));''',
            'find_if': '''
                s.erase(s.begin(), std::find_if(s.begin(), s.end(), [](unsigned char c) { return !std::isspace(c); }));''',
            'find_if from the end': '''
                s.erase(std::find_if_not(s.rbegin(), s.rend(), [](char c) { return c == ' '; }).base(), s.end());''',
            'QString endsWith': '''
                while (q.endsWith(QLatin1Char(' ')))
                    q.chop(1);''',
            'QString isSpace': '''
                while (!q.isEmpty() && q.at(0).isSpace())
                    q.remove(0, 1);''',
            'QString back': '''
                while (!label.text.isEmpty() && label.text.back().isSpace())
                    label.text.truncate(label.text.size() - 1);''',
            'index below a blank': '''
                size_t e = value.size();
                while (e > 0 && static_cast<unsigned char>(value[e - 1]) <= ' ')
                    --e;''',
        }
        not_trims = '''
                // A line end dropped, another text's end, a quote dropped, a word after a position, all
                // blanks removed, a blank counted, one blank dropped.
                while (!line.empty() && (line.back() == '\\n' || line.back() == '\\r'))
                    line.pop_back();
                while (!a.empty() && a.back() == ' ')
                    b.pop_back();
                while (!out.text.empty() && out.text.back() == '"')
                    out.text.pop_back();
                const auto at = line.find_first_not_of(" ", pos);
                std::string word = line.substr(at, line.find(' ', at) - at);
                const auto first = text.find_first_not_of(" ");
                const bool hash = text.substr(first, 1) == "#";
                s.erase(std::remove_if(s.begin(), s.end(), ::isspace), s.end());
                while (n < s.size() && s[n] == ' ')
                    ++n;
                if (!s.empty() && s.back() == ' ')
                    s.pop_back();'''
        # Each shape on lines of its own; a finding names a line of the shape it is in.
        lines, shapes = ['namespace netmgr {', 'void Shapes()', '{'], {}
        for name, trim in [('not trims', not_trims)] + list(trims.items()):
            shape = textwrap.indent(textwrap.dedent(trim).strip('\n'), '    ').split('\n')
            shapes[name] = range(len(lines) + 1, len(lines) + len(shape) + 1)
            lines += shape
        self.plant('netmgr/core/data/Shapes.cpp', '\n'.join(lines + ['}', '} // namespace netmgr', '']))
        found = {int(f.split(':')[1]) for f in self.findings()}
        for name in trims:
            self.assertTrue(found & set(shapes[name]), f'{name} is not found')
            found -= set(shapes[name])
        self.assertEqual(found, set(), 'findings outside the planted trims')

    def test_the_programs_stand_side_by_side(self):
        self.plant('mib/lib/Uses.cpp', '#include <netmgr/core/data/Store.h>\n')
        self.plant('netmgr/core/data/Store.h', '#pragma once\n')
        self.assertEqual(self.findings(), [
            'mib/lib/Uses.cpp:1: include between mib/ and netmgr/ (netmgr/core/data/Store.h): the programs stand '
            'side by side',
        ])

    def test_the_network_manager_stands_in_floors(self):
        for header in ('app/MainForm.h', 'app/Hosts.h', 'views/TreeViewForm.h', 'traps/TrapHost.h', 'ui/Panes.h',
                       'core/data/CNode.h'):
            self.plant(f'netmgr/{header}', '#pragma once\n')
        # Down the floors, and tests driving the whole main window, are fine.
        self.plant('netmgr/app/MainForm.cpp', '#include "MainForm.h"\n#include <netmgr/views/TreeViewForm.h>\n')
        self.plant('netmgr/views/TreeViewForm.cpp', '#include "TreeViewForm.h"\n#include <netmgr/ui/Panes.h>\n')
        self.plant('netmgr/views/tests/PanesTest.cpp', '#include <netmgr/app/MainForm.h>\n')
        # Up into the main window, across the middle floor, and up from the data.
        self.plant('netmgr/ui/Panes.cpp', '#include "Panes.h"\n#include <netmgr/app/Hosts.h>\n'
                   '#include <netmgr/views/TreeViewForm.h>\n')
        self.plant('netmgr/views/ListViewForm.cpp', '#include <netmgr/app/Hosts.h>\n#include <netmgr/traps/TrapHost.h>\n')
        self.plant('netmgr/core/data/CNode.cpp', '#include "CNode.h"\n#include <netmgr/ui/Panes.h>\n')
        self.plant('netmgr/ui/CMakeLists.txt', 'orv_library(netmgr_ui SOURCES Panes.cpp PUBLIC_LIBS netmgr_app)\n'
                   'orv_test(netmgr_ui_test SOURCES tests/T.cpp LIBS netmgr_app)\n')
        self.plant('netmgr/app/CMakeLists.txt', 'orv_library(netmgr_app SOURCES MainForm.cpp PUBLIC_LIBS netmgr_ui)\n')
        floors = 'the network manager stands in floors, app over views, discovery and traps over ui over core'
        self.assertEqual(sorted(self.findings()), sorted([
            f'netmgr/ui/Panes.cpp:2: include from netmgr/ui/ up to netmgr/app/ (netmgr/app/Hosts.h): {floors}',
            f'netmgr/ui/Panes.cpp:3: include from netmgr/ui/ up to netmgr/views/ (netmgr/views/TreeViewForm.h): '
            f'{floors}',
            f'netmgr/views/ListViewForm.cpp:1: include from netmgr/views/ up to netmgr/app/ (netmgr/app/Hosts.h): '
            f'{floors}',
            'netmgr/views/ListViewForm.cpp:2: include between netmgr/views/ and netmgr/traps/ '
            '(netmgr/traps/TrapHost.h): views, discovery and traps stand side by side',
            f'netmgr/core/data/CNode.cpp:2: include from netmgr/core/ up to netmgr/ui/ (netmgr/ui/Panes.h): {floors}',
            f'netmgr/ui/CMakeLists.txt:1: link of netmgr_app from netmgr/ui/ up to netmgr/app/ (netmgr/app/): {floors}',
        ]))

    def test_the_mib_readers_stand_beside_the_compiler(self):
        for header in ('compiler/Parser.h', 'dbbuild/MibCodes.h', 'tree/TreeWindow.h'):
            self.plant(f'mib/{header}', '#pragma once\n')
        # The database's codes, and a test of the browser compiling its fixture, are fine.
        self.plant('mib/tree/TreeWindow.cpp', '#include "TreeWindow.h"\n#include <mib/dbbuild/MibCodes.h>\n')
        self.plant('mib/browser/tests/BrowserTest.cpp', '#include <mib/compiler/Parser.h>\n')
        self.plant('mib/snmptools/Query.cpp', '#include <mib/compiler/Parser.h>\n')
        self.plant('mib/compiler/CMakeLists.txt', 'orv_library(mib_compiler SOURCES Parser.cpp)\n')
        self.plant('mib/browser/CMakeLists.txt', 'orv_program(Maskell SOURCES Maskell.cpp LIBS mib_tree mib_compiler)\n'
                   'orv_test(browser_test SOURCES tests/BrowserTest.cpp LIBS mib_compiler)\n')
        self.plant('mib/tree/CMakeLists.txt', 'orv_library(mib_tree SOURCES TreeWindow.cpp)\n')
        beside = 'the MIB readers stand beside the compiler and read the database through mib/dbbuild'
        self.assertEqual(sorted(self.findings()), sorted([
            f'mib/snmptools/Query.cpp:1: include from mib/snmptools/ into mib/compiler/ (mib/compiler/Parser.h): '
            f'{beside}',
            f'mib/browser/CMakeLists.txt:1: link of mib_compiler from mib/browser/ into mib/compiler/ '
            f'(mib/compiler/): {beside}',
        ]))

    def test_descriptors_are_opened_close_on_exec(self):
        self.plant('netmgr/discovery/probe/Probe.cpp', '''
            namespace netmgr {
            constexpr int kFlags = O_WRONLY | O_CLOEXEC;
            void Open(Database& db, const char* path)
            {
                int a = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
                int b = ::socket(AF_INET,
                                 SOCK_DGRAM, 0);
                int c = ::open(path, kFlags);
                int d = ::open(path, O_RDONLY);
                int e = ::dup(a);
                int f = ::fcntl(a, F_DUPFD_CLOEXEC, 0);
                int p[2];
                pipe(p);
                pipe2(p, O_CLOEXEC);
                std::FILE* g = std::fopen(path, "re");
                std::FILE* h = std::fopen(path, "r");
                db.open(path);
                open(path); // a member of the same name
                // ::socket(AF_INET, SOCK_DGRAM, 0) in a comment
            }
            } // namespace netmgr
            ''')
        # Tests may hold what they like.
        self.plant('netmgr/discovery/tests/ProbeTest.cpp', 'TEST(Probe, A) { int fd = ::socket(AF_INET, 2, 0); }\n')
        findings = self.findings()
        self.assertEqual([f.split(': ')[0] for f in findings], [
            'netmgr/discovery/probe/Probe.cpp:6', 'netmgr/discovery/probe/Probe.cpp:9',
            'netmgr/discovery/probe/Probe.cpp:10', 'netmgr/discovery/probe/Probe.cpp:13',
            'netmgr/discovery/probe/Probe.cpp:16'], findings)
        self.assertIn('socket() without a CLOEXEC flag', findings[0])
        self.assertIn('dup() opens a descriptor a started program inherits', findings[2])
        self.assertIn('fopen without "e"', findings[4])

    def test_a_file_includes_its_own_header_first(self):
        for header in ('platform/ui/plat/Placement.h', 'platform/ui/plat/Form.h',
                       'platform/core/testing/plat/testing/EventPump.h', 'mib/lib/Other.h'):
            self.plant(header, '#pragma once\n')
        # Placement.cpp as it slipped: the own header sorted among the others.
        self.plant('platform/ui/src/Placement.cpp', '#include <plat/Form.h>\n#include <plat/Placement.h>\n')
        self.plant('platform/ui/src/Form.cpp', '// The form.\n#include "plat/Form.h"\n\n#include <plat/Placement.h>\n')
        # First, but in angle brackets: clang-format sorts it among the others at the next change.
        self.plant('platform/core/testing/EventPump.cpp', '#include <plat/testing/EventPump.h>\n')
        self.plant('mib/lib/Other.cpp', '#include <plat/Text.h>\n\n#include "Other.h"\n')
        # A test's name is its own.
        self.plant('platform/ui/tests/Form.cpp', '#include <plat/Placement.h>\n')
        own = 'the file\'s own header is not its first include: include "{}" first, in quotes, so that ' \
              'clang-format keeps it there'
        self.assertEqual(sorted(self.findings()), sorted([
            'mib/lib/Other.cpp:1: ' + own.format('Other.h'),
            'platform/core/testing/EventPump.cpp:1: ' + own.format('plat/testing/EventPump.h'),
            'platform/ui/src/Placement.cpp:1: ' + own.format('plat/Placement.h'),
        ]))

    def test_the_cheap_checks_come_first_in_ci(self):
        first = 'set -uo pipefail\nif ! step "checks" scripts/checks.sh; then exit 1; fi\nstep "build" scripts/run.sh\n'
        self.plant('.ci/run', first)
        self.assertEqual(self.findings(), [])
        self.plant('.ci/run', 'set -uo pipefail\nstep "build" scripts/run.sh\nstep "tests" scripts/test.sh\n'
                   'step "checks" scripts/checks.sh\n')
        self.assertEqual(self.findings(), [
            '.ci/run:2: the first step of CI is not scripts/checks.sh: the format and layout checks come first, so '
            'that a slip fails in seconds'])

    def test_warnings_are_errors_in_every_build(self):
        self.plant('CMakeLists.txt', 'option(ORV_WERROR "Warnings are errors" ON)\n')
        self.plant('bench/CMakeLists.txt', '# -Wno-error would hide them\norv_bench(b SOURCES B.cpp)\n'
                   'target_compile_options(b PRIVATE -Wno-error)\n')
        self.plant('cmake/Flags.cmake', 'set(ORV_WERROR OFF)\n')
        self.plant('build/compile_commands.json', json.dumps([
            {'directory': '/b', 'file': os.path.join(self.root, 'mib/lib/Lib.cpp'),
             'command': 'clang++ -Wall -Wextra -Werror -c mib/lib/Lib.cpp'},
            {'directory': '/b', 'file': os.path.join(self.root, 'mib/lib/Other.cpp'),
             'command': 'g++ -Wall -Wextra -c mib/lib/Other.cpp'}]))
        checker = check_layout.Checker(self.root)
        with contextlib.redirect_stdout(io.StringIO()), contextlib.redirect_stderr(io.StringIO()):
            self.assertEqual(checker.run(os.path.join(self.root, 'build')), 1)
        made = 'warnings made no errors: every build treats a warning as an error (ORV_WERROR, cmake/OrvHelpers.cmake)'
        self.assertEqual(sorted(checker.errors), [
            f'bench/CMakeLists.txt:3: {made}',
            f'cmake/Flags.cmake:1: {made}',
            'mib/lib/Other.cpp:1: compiled without -Werror in ' + os.path.join(self.root, 'build') +
            ': a warning there would pass unseen',
        ])


if __name__ == '__main__':
    unittest.main()
