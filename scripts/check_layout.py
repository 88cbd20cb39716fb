#!/usr/bin/env python3
"""Checks the source tree's layout rules; run by CTest (source_layout_check) and by hand:

    scripts/check_layout.py [SOURCE_ROOT] [--build BUILD_DIR]

1. Includes name their library: a suite header of another folder is included by its path from the
   source root (<devlib/core/CvSnmpControl.h>; the platform's as <plat/...>), a header beside the
   file as "Name.h". A bare or relative name that is not beside the file while a folder of the
   suite has it, a path that names no header, and a folder of the programs added to the include
   path (so that a bare name could resolve to two headers) are errors.
2. The programs stand side by side: no include and no CMake link between netmgr/, mib/ and
   modules/; platform/ and devlib/ include and link nothing of the programs (platform/ nothing of
   devlib/ either).
3. No product file (tests, benchmarks, fuzz targets and test helpers aside) includes the
   main-window header (MainForm.h, Main.h, ...MainForm.h) of another subsystem (netmgr/app,
   netmgr/discovery, ..., modules/vsm9000, mib/workbench, mib/browser, ...).
4. No empty catch block anywhere, in any expression (one that holds no statement: blanks, lone
   semicolons, empty braces and casts to void such as (void)0 or (void)e included, and a comment
   of no words): a failure is returned or said, and a catch that must swallow one says why in a
   comment inside it.
5. Every library is in a namespace: no class, struct, union, enum or function of a library's file
   (products and test-support libraries; tests, benchmarks, fuzz targets and the files holding a
   program's main aside) is defined outside a named namespace (an out-of-line definition of a
   namespaced one, by its qualified name, is fine).
6. No private trim helpers: trimming is plat::Trim (plat/Rtl.h, the class library's rule) and
   plat::trimmed / plat::trimmedLeft / plat::trimmedRight (plat/Text.h); no other file defines a
   function named like trim, trimmed, LTrim, TrimBlanks, ..., nor trims by hand under any name:
   cuts a text down to where its first or last non-blank character stands (find_first_not_of or
   find_last_not_of of blanks on one text, erased, resized or taken by substr; or an erase up to a
   find_if of the first non-blank), drops blanks from an end in a loop (pop_back, remove_suffix,
   remove_prefix, erase, chop, remove or truncate while the back or front character is a blank,
   std::string or QString, a member of a member or an element alike), or moves a text's end index
   back over blanks.
7. The network manager stands in floors: netmgr/app (the main window) over netmgr/views,
   netmgr/discovery and netmgr/traps, which stand side by side, over netmgr/ui (the shared panes,
   dialogs and the interfaces the main window implements), over netmgr/core (the model and the
   network database, no widgets). No product file includes, and no product library or program
   links, a floor above its own or a folder beside it (tests, benchmarks and test helpers may drive
   the whole main window).
8. The MIB readers stand beside the compiler: no product file of mib/tree, mib/browser or
   mib/snmptools includes mib/compiler/, and none of their libraries or programs links a library
   of it; they read the database through mib/dbbuild (its codes and module catalogue).
9. Every descriptor a product file opens closes when the program starts another: socket,
   socketpair, accept4, open, openat, pipe2, eventfd, inotify_init1, epoll_create1, memfd_create,
   signalfd, timerfd_create and mkostemp name a CLOEXEC flag among their arguments, dup is
   fcntl(F_DUPFD_CLOEXEC) or dup3(..., O_CLOEXEC), fopen's mode holds "e", and the calls that
   cannot say it (pipe, dup, dup2, accept, inotify_init, epoll_create, mkstemp, popen) are not
   used.
10. A source file includes its own header first: "Name.h" beside it, or, in platform/, the
   "plat/.../Name.h" of its library, written in quotes so that clang-format keeps it first.
11. The cheap checks come first in CI: the first step of .ci/run runs scripts/checks.sh (format and
   layout), so that a slip fails in seconds, not after the builds and the tests.
12. Warnings are errors in every build: no build file turns -Werror off or the option ORV_WERROR's
   default to OFF; with --build DIR, every compile command of that build (its
   compile_commands.json) carries -Werror.

Prints each finding as "path:line: text" and exits with 1 when there is any.
"""
import json
import os
import re
import sys

SOURCE_DIRS = ('platform', 'devlib', 'netmgr', 'modules', 'mib', 'apps', 'tests/support', 'tests/programs', 'bench',
               'fuzz')
EXTS = ('.h', '.hpp', '.cpp', '.cc', '.cxx', '.c')
PROGRAMS = ('netmgr', 'mib', 'modules')
# What each lower level must not reach.
BELOW = {'platform': ('devlib', 'apps') + PROGRAMS, 'devlib': ('apps',) + PROGRAMS}
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')
MAIN_WINDOW = re.compile(r'^(main|\w*mainform)\.h(pp)?$', re.I)
NOT_PRODUCT = {'tests', 'bench', 'fuzz', 'testing', 'support'}
NOT_LIBRARY = {'tests', 'bench', 'fuzz'}
# A program's file: a test, a benchmark, a fuzz target or a main.
PROGRAM = re.compile(r'\b(TEST|TEST_F|TEST_P|TYPED_TEST|BENCHMARK|BENCHMARK_F|LLVMFuzzerTestOneInput)\s*\(|'
                     r'\bint\s+main\s*\(')
# Calls that open a descriptor: those that must name a CLOEXEC flag, and those that cannot.
CLOEXEC_CALLS = ('socket', 'socketpair', 'accept4', 'open', 'openat', 'pipe2', 'eventfd', 'inotify_init1',
                 'epoll_create1', 'memfd_create', 'signalfd', 'timerfd_create', 'mkostemp', 'dup3')
INHERITED_CALLS = ('pipe', 'dup', 'dup2', 'accept', 'inotify_init', 'epoll_create', 'mkstemp', 'popen')
# open, openat, socket and accept are also names of members (Database::open, a server's accept):
# the system's are written as ::open, ::socket, ... in the suite; the others are matched unqualified too.
QUALIFIED_ONLY = ('open', 'openat', 'socket', 'accept')
DESCRIPTOR_CALL = re.compile(r'(?:(?<![\w:])(?:std)?::|(?<![\w.>:]))(' +
                             '|'.join(CLOEXEC_CALLS + INHERITED_CALLS + ('fopen',)) + r')\s*\(')
# A character that may start a comment or a literal.
LITERAL_OR_COMMENT = re.compile(r'''[/"'R]''')
# A catch's parameter and body are found by their brackets (see empty_catches).
CATCH = re.compile(r'\bcatch\s*\(')
# Statements that do nothing: a lone semicolon, empty braces, a cast to void of a name or a number.
NO_OP = re.compile(r';|\{\}|\(void\)\(?[\w.:>-]*\)?;|static_cast<void>\([\w.:>-]*\);|Q_UNUSED\([\w.:>-]*\);|'
                   r'std::ignore=[\w.:>-]*;|do\{\}while\((?:0|false)\);')
TRIM_NAME = re.compile(r'(?i)^(l|r)?trim(med)?(left|right)?(blanks|spaces|whitespace|ws)?$')
# A set of blanks as code spells it: a literal of blanks and tabs (line ends too), or a name that says so.
BLANKS = r'''(?:'(?: |\\t)'|"(?: |\\t|\\r|\\n|\\v|\\f)+"|\w*(?:[Bb]lank|[Ss]pace|[Ww]hite)\w*)'''
# One blank character, as a character literal.
BLANK_CHAR = r"""(?:[uL]?'(?: |\\t)')"""
# A text as code names it: a name, a member of a member, an element (s, out.text, row->cells[i].name).
TEXT = r'(?:\w+(?:\s*(?:\.|->)\s*\w+|\s*\[[^\[\];\n]*\])*)'
# A cut from both ends: the first and the last non-blank of one text, a few lines apart.
BOTH_ENDS = re.compile(r'\b([\w.>-]+?)\s*(?:\.|->)\s*find_first_not_of\s*\(\s*' + BLANKS +
                       r'\s*[,)](?:[^;]*;){0,4}?[^;]*\b\1\s*(?:\.|->)\s*find_last_not_of\s*\(\s*' + BLANKS + r'\s*[,)]',
                       re.S)
# A first or last non-blank of a text, from its start or its end (no position given).
END_FIND = re.compile(r'\b(' + TEXT + r')\s*(?:\.|->)\s*find_(first|last)_not_of\s*\(\s*' + BLANKS + r'\s*\)')
# Calls that cut a text to a length or from a position.
CUT_CALL = re.compile(r'\b(' + TEXT + r')\s*(?:\.|->)\s*(erase|resize|substr|remove_prefix|remove_suffix|mid|left|'
                      r'truncate|chop|remove)\s*\(')
# A position kept in a name: N = TEXT.find_first_not_of(blanks).
END_FIND_KEPT = re.compile(r'\b(\w+)\s*=\s*' + END_FIND.pattern)
# An end character of a text: s.back(), s.front(), q.at(0), s[s.size() - 1], s[0].
END_ACCESS = re.compile(r'\b(' + TEXT + r')\s*(?:(?:\.|->)\s*(?:back|front)\s*\(\s*\)|'
                        r'(?:\.|->)\s*at\s*\(\s*(?:0|[^;()]*\(\s*\)\s*-\s*1)\s*\)|'
                        r'\[\s*(?:0|[^\[\];]*\(\s*\)\s*-\s*1)\s*\])')
# A text's ends tested for a blank by QString's own words.
END_WORD = re.compile(r'\b(' + TEXT + r')\s*(?:\.|->)\s*(?:ends_?[wW]ith|starts_?[wW]ith)\s*\(\s*'
                      r'(?:QLatin1Char\s*\(|QChar\s*\(|QLatin1String\s*\(|QStringLiteral\s*\()?\s*(?:' + BLANK_CHAR +
                      r'|u?"(?: |\\t)")')
# A blank test around an end character: before it (isspace(..., ' ' ==) and after it (== ' ', <= ' ',
# .isSpace()).
BLANK_BEFORE = re.compile(r'(?:\b(?:is\w*(?:space|blank)|\w*(?:[Bb]lank|[Ss]pace|[Tt]rim)\w*)\s*\([\w\s:<>(]*|' +
                          BLANK_CHAR + r'\s*==\s*)$')
BLANK_AFTER = re.compile(r'\s*\)*\s*(?:(?:==|<=)\s*' + BLANK_CHAR + r'|\.\s*isSpace\s*\()')
# A cut of a text: dropped characters at an end, or the text made a part of itself.
DROP = re.compile(r'\b(' + TEXT + r')\s*(?:(?:\.|->)\s*(?:pop_back|pop_front|remove_suffix|remove_prefix|erase|'
                  r'chop|remove|truncate|resize)\s*\(|=\s*([\w.>\[\]\s-]+?)\s*(?:\.|->)\s*(?:substr|mid|left|'
                  r'chopped|sliced)\s*\()')
# An erase up to the first or from the last non-blank found by find_if (or find_if_not).
FIND_IF_CUT = re.compile(r'\bfind_if(?:_not)?\s*\(')
# Where the trim functions live.
TRIM_HOMES = ('platform/core/plat/Text.h', 'platform/rtl/src/Rtl.cpp')
# The network manager's floors, top to bottom; the rooms of one floor stand side by side.
NETMGR_FLOORS = (('netmgr/app',), ('netmgr/views', 'netmgr/discovery', 'netmgr/traps'), ('netmgr/ui',),
                 ('netmgr/core',))
# The MIB readers and what they stand beside.
MIB_READERS = ('mib/tree', 'mib/browser', 'mib/snmptools')
MIB_COMPILER = 'mib/compiler'
# CI's script, and the cheap checks its first step runs.
CI_SCRIPT = '.ci/run'
CHEAP_CHECKS = 'scripts/checks.sh'
# The CMake commands that make a product (a test, benchmark, fuzz target or test helper may link
# the whole main window).
PRODUCT_MAKERS = ('orv_library', 'orv_program', 'add_library', 'add_executable')


def subsystem(path):
    """The subsystem folder a file belongs to ('' for the programs' start files in apps/)."""
    parts = path.split('/')
    if parts[0] in PROGRAMS and len(parts) > 2:
        return '/'.join(parts[:2])
    if parts[0] in ('platform', 'devlib'):
        return parts[0]
    return ''


def netmgr_floor(path):
    """The network manager's floor a file or folder is in, as (level, room) with level 0 at the top;
    None outside the floors."""
    room = '/'.join(path.split('/')[:2])
    for level, rooms in enumerate(NETMGR_FLOORS):
        if room in rooms:
            return level, room
    return None


def floor_crossing(src, dst, what):
    """An arrow from file or folder src to dst that the network manager's floors forbid, as text, or None."""
    a, b = netmgr_floor(src), netmgr_floor(dst)
    if not a or not b or a[1] == b[1]:
        return None
    if b[0] < a[0]:
        return (f'{what} from {a[1]}/ up to {b[1]}/ ({dst}): the network manager stands in floors, app over '
                'views, discovery and traps over ui over core')
    if b[0] == a[0]:
        return f'{what} between {a[1]}/ and {b[1]}/ ({dst}): views, discovery and traps stand side by side'
    return None


def reader_crossing(src, dst, what):
    """An arrow from a MIB reader's file or folder src into the compiler, as text, or None."""
    if '/'.join(src.split('/')[:2]) in MIB_READERS and '/'.join(dst.split('/')[:2]) == MIB_COMPILER:
        return (f'{what} from {"/".join(src.split("/")[:2])}/ into {MIB_COMPILER}/ ({dst}): the MIB readers stand '
                'beside the compiler and read the database through mib/dbbuild')
    return None


def is_product(path):
    return not (set(path.split('/')[:-1]) & NOT_PRODUCT) and not path.startswith(('bench/', 'fuzz/', 'tests/'))


def is_library(path):
    """Whether a file belongs to a library: products and test-support libraries, not tests,
    benchmarks or fuzz targets (tests/support/ is the shared test-support library)."""
    parts = path.split('/')[:-1]
    if parts[:2] == ['tests', 'support']:
        parts = parts[2:]
    elif parts and parts[0] in ('tests', 'bench', 'fuzz'):
        return False
    return not set(parts) & NOT_LIBRARY


def masked(text, comment_char, keep_literals=False):
    """TEXT with the contents of string and character literals blanked and every character of a
    comment replaced by COMMENT_CHAR; line ends stay, so line numbers and positions hold. Where
    KEEP_LITERALS, a literal of blanks stays as it is and the others are filled with '_' instead,
    so that no literal reads as a blank that was not one ('"' is no ' ')."""
    fill = '_' if keep_literals else ' '
    out, i, n = [], 0, len(text)
    while i < n:
        c = text[i]
        if text.startswith('//', i):
            j = text.find('\n', i)
            j = n if j < 0 else j
            out.append(comment_char * (j - i))
            i = j
        elif text.startswith('/*', i):
            j = text.find('*/', i + 2)
            j = n if j < 0 else j + 2
            out.append(''.join(ch if ch == '\n' else comment_char for ch in text[i:j]))
            i = j
        elif c == 'R' and text.startswith('R"', i) and (i == 0 or not (text[i - 1].isalnum() or text[i - 1] == '_')
                                                        or text[i - 1] in 'L8uU'):
            m = re.compile(r'R"([^()\\ ]{0,16})\(').match(text, i)
            if not m:
                out.append(c)
                i += 1
                continue
            end = text.find(')' + m.group(1) + '"', m.end())
            end = n if end < 0 else end + len(m.group(1)) + 2
            out.append('R"' + ''.join(ch if ch == '\n' else fill for ch in text[i + 2:end - 1]) + text[end - 1:end])
            i = end
        elif c == '"' or (c == "'" and not (i > 0 and text[i - 1].isdigit() and i + 1 < n and text[i + 1].isalnum())):
            j = i + 1
            while j < n and text[j] != c and text[j] != '\n':
                j += 2 if text[j] == '\\' else 1
            j = min(j, n - 1)
            kept = keep_literals and re.fullmatch(r'(?: |\\[trnvf])+', text[i + 1:j])
            out.append(text[i:j + 1] if kept else c + fill * (j - i - 1) + text[j])
            i = j + 1
        else:
            # Plain code up to the next character that may start a comment or a literal.
            m = LITERAL_OR_COMMENT.search(text, i + 1)
            j = m.start() if m else n
            out.append(text[i:j])
            i = j
    return ''.join(out)


def code_of(text):
    """The code of a file: literals blanked, comments and preprocessor lines made blanks."""
    lines, cont = [], False
    for line in masked(text, ' ').split('\n'):
        if cont or line.lstrip().startswith('#'):
            cont = line.rstrip().endswith('\\')
            line = ' ' * len(line)
        lines.append(line)
    return '\n'.join(lines)


def outside_namespaces(code):
    """(line, what) of each class, struct, union, enum or function that CODE defines outside a
    named namespace (an anonymous namespace of a source file and extern "C" blocks are looked into
    no further: their names are the file's own or a C interface's)."""
    found, stack, start = [], [], 0
    for i, ch in enumerate(code):
        if ch == '{':
            kind = 'other'
            if all(k == 'extern' for k in stack):
                head = code[start:i].strip()
                kind = 'definition'
                if re.search(r'\bnamespace\s+[\w:]+\s*$', head):
                    kind = 'namespace'
                elif re.search(r'\bnamespace\s*$', head):
                    kind = 'anonymous'
                elif re.search(r'\bextern\s+"\s*"\s*$', head):
                    kind = 'extern'
                elif not head or head.endswith(('=', ',', '(')):
                    kind = 'other'
                else:
                    t = re.search(r'\b(class|struct|union|enum)\s+(?:class\s+|struct\s+)?([\w:]+)', head)
                    if t and '(' not in head[:t.start()]:
                        if '::' not in t.group(2):
                            found.append((code.count('\n', 0, i) + 1, f'{t.group(1)} {t.group(2)}'))
                    elif '(' in head:
                        f = re.search(r'((?:[\w~]+\s*::\s*)*[\w~]+(?:\s*operator\s*[^\s(]+)?)\s*$',
                                      head[:head.index('(')])
                        name = f.group(1) if f else ''
                        if name and '::' not in name and name not in ('main', 'LLVMFuzzerTestOneInput'):
                            found.append((code.count('\n', 0, i) + 1, f'function {name}'))
            stack.append(kind)
            start = i + 1
        elif ch == '}':
            if stack:
                stack.pop()
            start = i + 1
        elif ch == ';':
            start = i + 1
    return found


def trim_definitions(code):
    """(line, name) of each function or lambda CODE defines under a trim helper's name."""
    found = []
    for m in re.finditer(r'\b([A-Za-z_]\w*)\s*\(', code):
        if not TRIM_NAME.match(m.group(1)):
            continue
        j, depth = m.end(), 1
        while j < len(code) and depth:
            depth += {'(': 1, ')': -1}.get(code[j], 0)
            j += 1
        before = code[:m.start()].rstrip()
        if re.match(r'\s*((const|noexcept|override)\s*)*\{', code[j:j + 200]) and before and \
                (before[-1].isalnum() or before[-1] in '*&>_') and not re.search(r'\breturn$', before):
            found.append((code.count('\n', 0, m.start()) + 1, m.group(1)))
    for m in re.finditer(r'\bauto\s+(\w+)\s*=\s*\[', code):
        if TRIM_NAME.match(m.group(1)):
            found.append((code.count('\n', 0, m.start()) + 1, m.group(1)))
    return found


def closing(text, i):
    """The index after the bracket that closes the one at TEXT[i] ('(', '[' or '{'); len(TEXT) when
    none does."""
    pair = {'(': ')', '[': ']', '{': '}'}[text[i]]
    depth = 0
    for j in range(i, len(text)):
        if text[j] == text[i]:
            depth += 1
        elif text[j] == pair:
            depth -= 1
            if depth == 0:
                return j + 1
    return len(text)


def empty_catches(text):
    """Offsets in TEXT of each catch that holds no statement and no comment of words: blanks, lone
    semicolons, empty braces, casts to void of a name or a number (the failure swallowed unsaid)."""
    code = masked(text, '#')
    found = []
    for m in CATCH.finditer(code):
        j = closing(code, m.end() - 1)
        while j < len(code) and code[j].isspace():
            j += 1
        if j >= len(code) or code[j] != '{':
            continue
        end = closing(code, j)
        body = code[j + 1:end - 1]
        said = any(re.search(r'[A-Za-z]{2}', text[j + 1 + c.start():j + 1 + c.end()])
                   for c in re.finditer(r'#+', body))
        rest = re.sub(r'\s+|#', '', body)
        while True:
            shorter = NO_OP.sub('', rest)
            if shorter == rest:
                break
            rest = shorter
        if not rest and not said:
            found.append(m.start())
    return found


def loops(text):
    """(offset, condition, body) of each while and for loop of TEXT (a for loop's head as its
    condition); a body without braces is its one statement."""
    for m in re.finditer(r'\b(?:while|for)\s*\(', text):
        head_end = closing(text, m.end() - 1)
        j = head_end
        while j < len(text) and text[j].isspace():
            j += 1
        if j < len(text) and text[j] == ';':
            continue  # the end of a do-while
        body_end = closing(text, j) if j < len(text) and text[j] == '{' else text.find(';', j) + 1
        yield m.start(), text[m.end():head_end - 1], text[j:body_end]


def same(a, b):
    return re.sub(r'\s+', '', a) == re.sub(r'\s+', '', b)


def blank_ends(text):
    """The texts (spaced as written) whose end character TEXT tests for a blank."""
    ends = [m.group(1) for m in END_WORD.finditer(text)]
    for m in END_ACCESS.finditer(text):
        if BLANK_BEFORE.search(text[max(0, m.start() - 80):m.start()]) or BLANK_AFTER.match(text, m.end()):
            ends.append(m.group(1))
    return ends


def cut_by_end_find(text, call):
    """Whether the cut CALL (a CUT_CALL match) takes its text to a first or last non-blank of the
    same text: found in its arguments, or kept in a name a few statements before."""
    args = text[call.end():closing(text, call.end() - 1) - 1]
    if any(same(f.group(1), call.group(1)) for f in END_FIND.finditer(args)):
        return True
    before = text[max(0, call.start() - 400):call.start()]
    before = before[before.rfind('{') + 1:]
    for k in END_FIND_KEPT.finditer(before):
        name, first = k.group(1), k.group(3) == 'first'
        if not same(k.group(2), call.group(1)):
            continue
        shapes = ({'erase': rf'0\s*,\s*{name}', 'substr': rf'{name}(?:\s*,.*npos)?', 'mid': name,
                   'remove_prefix': name, 'remove': rf'0\s*,\s*{name}'} if first else
                  {'erase': rf'{name}\s*\+\s*1', 'resize': rf'{name}\s*\+\s*1', 'truncate': rf'{name}\s*\+\s*1',
                   'substr': rf'0\s*,\s*{name}\s*\+\s*1', 'left': rf'{name}\s*\+\s*1'})
        if call.group(2) in shapes and re.fullmatch(r'\s*' + shapes[call.group(2)] + r'\s*', args, re.S):
            return True
    return False


def hand_trims(text):
    """Line numbers where TEXT (its comments blanked, literals kept) trims a text by hand."""
    found = [m.start() for m in BOTH_ENDS.finditer(text)]
    found += [m.start() for m in CUT_CALL.finditer(text) if cut_by_end_find(text, m)]
    for m in CUT_CALL.finditer(text):
        if m.group(2) == 'erase':
            args = text[m.end():closing(text, m.end() - 1) - 1]
            if FIND_IF_CUT.search(args) and re.search(r'\bis\w*space\b|\bisSpace\b|[!=]=\s*' + BLANK_CHAR, args):
                found.append(m.start())
    for at, condition, body in loops(text):
        # Blanks dropped from an end while the end is a blank.
        ends = blank_ends(condition + '\n' + body)
        for d in DROP.finditer(body):
            if any(same(e, d.group(1)) for e in ends) and (d.group(2) is None or same(d.group(2), d.group(1))):
                found.append(at)
        # An end index moved back over blanks: while (n > i && isspace(text[n - 1])) --n;
        index = re.match(r'\s*(\w+)\s*>', condition)
        if not index:
            continue
        n = index.group(1)
        if not re.fullmatch(r'\{?\s*(?:--\s*N|N\s*--|N\s*-=\s*1)\s*;\s*\}?'.replace('N', n), body):
            continue
        for t in re.finditer(r'\[\s*' + n + r'\s*-\s*1\s*\]', condition):
            before = re.sub(r'[\w.>-]*$', '', condition[max(0, t.start() - 80):t.start()])
            if BLANK_BEFORE.search(before) or BLANK_AFTER.match(condition, t.end()):
                found.append(at)
    return sorted({text.count('\n', 0, at) + 1 for at in found})


def walk(root):
    for top in SOURCE_DIRS:
        for dirpath, dirnames, filenames in os.walk(os.path.join(root, top)):
            dirnames[:] = sorted(d for d in dirnames if not d.startswith(('build', '.')))
            for name in sorted(filenames):
                yield os.path.relpath(os.path.join(dirpath, name), root)


class Checker:
    def __init__(self, root):
        self.root = root
        self.errors = []
        self.files = list(walk(root))
        self.sources = [f for f in self.files if f.endswith(EXTS)]
        headers = [f for f in self.sources if f.endswith(('.h', '.hpp'))]
        # Every header by the name it is included with from another folder.
        self.by_spelling = {}
        self.names = set()
        for h in headers:
            parts = h.split('/')
            if parts[0] == 'platform' and 'plat' in parts:
                self.by_spelling['/'.join(parts[parts.index('plat'):])] = h
            else:
                self.by_spelling[h] = h
            self.names.add(parts[-1])

    def error(self, path, line, text):
        self.errors.append(f'{path}:{line}: {text}')

    def crossing(self, src, dst, what):
        """An arrow from file or folder src to dst that the layering forbids, as text, or None."""
        a, b = src.split('/')[0], dst.split('/')[0]
        if a in PROGRAMS and b in PROGRAMS and a != b:
            return f'{what} between {a}/ and {b}/ ({dst}): the programs stand side by side'
        if b in BELOW.get(a, ()):
            return f'{what} from {a}/ up to {b}/ ({dst})'
        return None

    def check_includes(self):
        for f in self.sources:
            here = os.path.dirname(f)
            with open(os.path.join(self.root, f), encoding='utf-8', errors='replace') as fh:
                lines = fh.read().split('\n')
            for n, line in enumerate(lines, 1):
                m = INCLUDE.match(line)
                if not m:
                    continue
                kind, name = m.groups()
                target = None
                if kind == '"':
                    beside = os.path.normpath(os.path.join(here, name))
                    if '/' not in name and os.path.isfile(os.path.join(self.root, beside)):
                        target = beside
                    elif name in self.by_spelling:
                        target = self.by_spelling[name]
                        if not name.startswith('plat/'):
                            self.error(f, n, f'"{name}" is another folder\'s header: include it as <{name}>')
                    elif os.path.basename(name) in self.names or os.path.isfile(os.path.join(self.root, beside)):
                        self.error(f, n, f'"{name}" is not beside the file: include the header by its path '
                                   'from the source root (<folder/.../Name.h>)')
                        continue
                    else:
                        continue
                else:
                    if name in self.by_spelling:
                        target = self.by_spelling[name]
                        if os.path.dirname(target) == here and not name.startswith('plat/'):
                            self.error(f, n, f'<{name}> is beside the file: include it as "{os.path.basename(name)}"')
                    elif name.split('/')[0] in SOURCE_DIRS + ('tests', 'plat'):
                        self.error(f, n, f'<{name}> names no header of the suite')
                        continue
                    elif '/' not in name and name in self.names:
                        self.error(f, n, f'<{name}> is a bare name of a suite header: include it by its path '
                                   'from the source root')
                        continue
                    else:
                        continue
                wrong = self.crossing(f, target, 'include') or (
                    is_product(f) and (floor_crossing(f, target, 'include') or reader_crossing(f, target, 'include')))
                if wrong:
                    self.error(f, n, wrong)
                if MAIN_WINDOW.match(os.path.basename(target)) and is_product(f):
                    mine, theirs = subsystem(f), subsystem(target)
                    if mine and mine != theirs:
                        self.error(f, n, f'includes {theirs}\'s main window ({target}); see the main window '
                                       'through a small interface of its own')

    def check_code(self):
        """The rules of CONTRIBUTING a reading of the code can hold: no empty catch, every library
        in a namespace, no private trim helpers."""
        for f in self.sources:
            with open(os.path.join(self.root, f), encoding='utf-8', errors='replace') as fh:
                text = fh.read()
            for at in empty_catches(text):
                self.error(f, text.count('\n', 0, at) + 1,
                           'an empty catch: return or say the failure, or say in a comment inside it why it is '
                           'swallowed')
            code = code_of(text)
            if is_library(f) and not PROGRAM.search(code):
                for line, what in outside_namespaces(code):
                    self.error(f, line, f'{what} is outside a namespace: every library is in one (CONTRIBUTING.md)')
            if f not in TRIM_HOMES:
                for line, name in trim_definitions(code):
                    self.error(f, line, f'{name}: a private trim helper; use plat::Trim (plat/Rtl.h) or '
                               'plat::trimmed (plat/Text.h)')
                for line in hand_trims(masked(text, ' ', keep_literals=True)):
                    self.error(f, line, 'a text trimmed by hand: use plat::Trim (plat/Rtl.h) or plat::trimmed '
                               '(plat/Text.h)')

    def check_descriptors(self):
        """Rule 9: descriptors opened close-on-exec (product files)."""
        for f in self.sources:
            if not is_product(f):
                continue
            with open(os.path.join(self.root, f), encoding='utf-8', errors='replace') as fh:
                text = fh.read()
            # Comments and literals blanked to find the calls; the arguments read from the text (fopen's
            # mode is a literal).
            plain = masked(text, ' ')
            for m in DESCRIPTOR_CALL.finditer(plain):
                name = m.group(1)
                if name in QUALIFIED_ONLY and not plain[:m.start(1)].endswith('::'):
                    continue
                depth, i = 1, m.end()
                while i < len(plain) and depth:
                    depth += {'(': 1, ')': -1}.get(plain[i], 0)
                    i += 1
                args = text[m.end():i - 1]
                line = text.count('\n', 0, m.start()) + 1
                if name in INHERITED_CALLS:
                    self.error(f, line, f'{name}() opens a descriptor a started program inherits: use its '
                               'close-on-exec form (pipe2, fcntl F_DUPFD_CLOEXEC, dup3, accept4, ...)')
                elif name == 'fopen':
                    mode = re.search(r',\s*"([^"]*)"\s*$', args)
                    if not mode or 'e' not in mode.group(1):
                        self.error(f, line, 'fopen without "e" in its mode: the file must close when the program '
                                   'starts another')
                elif 'CLOEXEC' not in args and not any(
                        re.search(r'\b' + word + r'\s*=[^;]*CLOEXEC', text) for word in re.findall(r'\b[A-Za-z_]\w*', args)):
                    self.error(f, line, f'{name}() without a CLOEXEC flag: the descriptor must close when the '
                               'program starts another')

    def own_header(self, f):
        """The file's own header as it must be included, or None: "Name.h" beside it, or in
        platform/ the "plat/.../Name.h" of the same library (tests, benchmarks and fuzz targets
        aside, whose names are their own)."""
        here, name = os.path.split(f)
        stem = os.path.splitext(name)[0]
        for ext in ('.h', '.hpp'):
            if os.path.isfile(os.path.join(self.root, here, stem + ext)):
                return stem + ext
        parts = f.split('/')
        if parts[0] != 'platform' or len(parts) < 3 or set(parts[2:-1]) & NOT_LIBRARY:
            return None
        library = '/'.join(parts[:2]) + '/'
        for spelling, header in self.by_spelling.items():
            if spelling.startswith('plat/') and header.startswith(library) and \
                    os.path.splitext(os.path.basename(header))[0] == stem:
                return spelling
        return None

    def check_own_headers(self):
        for f in self.sources:
            if f.endswith(('.h', '.hpp')):
                continue
            own = self.own_header(f)
            if not own:
                continue
            with open(os.path.join(self.root, f), encoding='utf-8', errors='replace') as fh:
                raw = fh.read().split('\n')
            # The first include outside a comment (the lines up to it are all that need reading).
            first = None
            for n, line in enumerate(raw, 1):
                if INCLUDE.match(line) and INCLUDE.match(masked('\n'.join(raw[:n]), ' ').split('\n')[-1]):
                    first = n
                    break
            if first and INCLUDE.match(raw[first - 1]).groups() == ('"', own):
                continue
            self.error(f, first or 1, f'the file\'s own header is not its first include: include "{own}" first, '
                       'in quotes, so that clang-format keeps it there')

    def check_ci(self):
        """The first step of CI runs the cheap checks."""
        path = os.path.join(self.root, CI_SCRIPT)
        if not os.path.isfile(path):
            return
        with open(path, encoding='utf-8') as fh:
            lines = fh.read().split('\n')
        steps = [(n, line) for n, line in enumerate(lines, 1) if re.match(r'\s*(?:if\s+)?(?:!\s*)?step\s', line)]
        if not steps or CHEAP_CHECKS not in steps[0][1]:
            self.error(CI_SCRIPT, steps[0][0] if steps else 1, f'the first step of CI is not {CHEAP_CHECKS}: the '
                       'format and layout checks come first, so that a slip fails in seconds')

    def check_warning_flags(self, build=None):
        """Warnings are errors: no build file turns them off, and every compile command of BUILD has
        -Werror."""
        # The build files: the top one, cmake/'s and every folder's.
        helpers = os.path.join(self.root, 'cmake')
        tops = ['CMakeLists.txt'] + (['cmake/' + n for n in sorted(os.listdir(helpers)) if n.endswith('.cmake')]
                                     if os.path.isdir(helpers) else [])
        for f in [f for f in tops if os.path.isfile(os.path.join(self.root, f))] + \
                [f for f in self.files if os.path.basename(f) == 'CMakeLists.txt']:
            with open(os.path.join(self.root, f), encoding='utf-8') as fh:
                for n, line in enumerate(fh.read().split('\n'), 1):
                    line = re.sub(r'#.*', '', line)
                    if re.search(r'-Wno-error\b|\bORV_WERROR\b[^)]*\bOFF\b|\bset\s*\(\s*ORV_WERROR\s+(?:OFF|FALSE|0)\b',
                                 line):
                        self.error(f, n, 'warnings made no errors: every build treats a warning as an error '
                                   '(ORV_WERROR, cmake/OrvHelpers.cmake)')
        if not build:
            return
        commands = os.path.join(build, 'compile_commands.json')
        if not os.path.isfile(commands):
            self.error(commands, 1, 'no compile commands: configure the build first')
            return
        with open(commands, encoding='utf-8') as fh:
            for entry in json.load(fh):
                command = entry.get('command') or ' '.join(entry.get('arguments', []))
                if not re.search(r'(?:^|\s)-Werror(?:\s|$)', command) or re.search(r'\s-Wno-error\b', command):
                    self.error(os.path.relpath(entry.get('file', '?'), self.root), 1,
                               f'compiled without -Werror in {build}: a warning there would pass unseen')

    def check_cmake(self):
        lists = [f for f in self.files if os.path.basename(f) == 'CMakeLists.txt']
        calls = re.compile(r'\b([A-Za-z_][A-Za-z0-9_]*)\s*\(([^()]*(?:\([^()]*\)[^()]*)*)\)', re.S)
        makers = ('orv_library', 'orv_support_library', 'orv_program', 'orv_test', 'orv_fuzz', 'orv_bench',
                  'add_library', 'add_executable')
        parsed, defined, makes = [], {}, {}
        for f in lists:
            with open(os.path.join(self.root, f), encoding='utf-8') as fh:
                text = re.sub(r'#[^\n]*', '', fh.read())
            for m in calls.finditer(text):
                line = text.count('\n', 0, m.start()) + 1
                command, args = m.group(1), m.group(2).split()
                parsed.append((f, line, command, args))
                if command in makers and args:
                    defined[args[0]] = os.path.dirname(f)
                    makes[args[0]] = command
        for f, line, command, args in parsed:
            here = os.path.dirname(f)
            if command in ('target_include_directories', 'include_directories') and here and \
                    not here.startswith('platform/'):
                self.error(f, line, 'a folder of the programs on the include path: the source root is the '
                           'include root, headers of other folders are included by their path')
            if command in makers or command == 'target_link_libraries':
                product = args and makes.get(args[0]) in PRODUCT_MAKERS
                for name in args[1:]:
                    name = re.sub(r'^\$<LINK_ONLY:(.*)>$', r'\1', name)
                    if name in defined:
                        what = f'link of {name}'
                        wrong = self.crossing(here, defined[name] + '/', what) or (product and (
                            floor_crossing(here, defined[name] + '/', what) or
                            reader_crossing(here + '/', defined[name] + '/', what)))
                        if wrong:
                            self.error(f, line, wrong)

    def run(self, build=None):
        self.check_includes()
        self.check_own_headers()
        self.check_code()
        self.check_descriptors()
        self.check_cmake()
        self.check_ci()
        self.check_warning_flags(build)
        for e in self.errors:
            print(e)
        if self.errors:
            print(f'check_layout: {len(self.errors)} finding(s)', file=sys.stderr)
            return 1
        print(f'check_layout: {len(self.sources)} files and the build files follow the layout rules')
        return 0


if __name__ == '__main__':
    args = sys.argv[1:]
    build = None
    if '--build' in args:
        at = args.index('--build')
        build = os.path.abspath(args[at + 1]) if at + 1 < len(args) else ''
        del args[at:at + 2]
    root = os.path.abspath(args[0] if args else os.path.join(os.path.dirname(__file__), '..'))
    sys.exit(Checker(root).run(build))
