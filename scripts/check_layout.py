#!/usr/bin/env python3
"""Checks the source tree's layout rules; run by CTest (source_layout_check) and by hand:

    scripts/check_layout.py [SOURCE_ROOT]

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
4. No empty catch block anywhere (one that holds no statement, blanks and lone semicolons
   included): a failure is returned or said, and a catch that must swallow one says why in a
   comment inside it.
5. Every library is in a namespace: no class, struct, union, enum or function of a library's file
   (products and test-support libraries; tests, benchmarks, fuzz targets and the files holding a
   program's main aside) is defined outside a named namespace (an out-of-line definition of a
   namespaced one, by its qualified name, is fine).
6. No private trim helpers: trimming is plat::Trim (plat/Rtl.h, the class library's rule) and
   plat::trimmed / plat::trimmedLeft / plat::trimmedRight (plat/Text.h); no other file defines a
   function named like trim, trimmed, LTrim, TrimBlanks, ..., nor trims by hand under any name:
   cuts a text down to where its first and last non-blank characters stand (find_first_not_of and
   find_last_not_of of blanks on one text), drops blanks from an end in a loop (pop_back,
   remove_suffix, remove_prefix or erase while the back or front character is a blank), or moves
   a text's end index back over blanks.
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

Prints each finding as "path:line: text" and exits with 1 when there is any.
"""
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
EMPTY_CATCH = re.compile(r'\bcatch\s*\((?:[^()]|\([^()]*\))*\)\s*\{[\s;]*\}')
TRIM_NAME = re.compile(r'(?i)^(l|r)?trim(med)?(left|right)?(blanks|spaces|whitespace|ws)?$')
# A set of blanks as code spells it: a literal of blanks and tabs (line ends too), or a name that says so.
BLANKS = r'''(?:'(?: |\\t)'|"(?: |\\t|\\r|\\n|\\v|\\f)+"|\w*(?:[Bb]lank|[Ss]pace|[Ww]hite)\w*)'''
# A cut from both ends: the first and the last non-blank of one text, a few lines apart.
BOTH_ENDS = re.compile(r'\b([\w.>-]+?)\s*(?:\.|->)\s*find_first_not_of\s*\(\s*' + BLANKS +
                       r'\s*[,)](?:[^;]*;){0,4}?[^;]*\b\1\s*(?:\.|->)\s*find_last_not_of\s*\(\s*' + BLANKS + r'\s*[,)]',
                       re.S)
# An end's blank tested in a loop that drops it.
END_BLANK = r'''(?:\b(\w+)\s*(?:\.|->)\s*(?:back|front)\s*\(\s*\)\s*==\s*'(?: |\\t)'|isspace\s*\([^;{]*?\b(\w+)\s*(?:\.|->)\s*(?:back|front)\s*\(\s*\))'''
LOOP_CUT = re.compile(r'\bwhile\s*\([^;{]*?' + END_BLANK + r'[^;{]*\)\s*\{?\s*\b(\w+)\s*(?:\.|->)\s*'
                      r'(?:pop_back|pop_front|remove_suffix|remove_prefix|erase)\s*\(')
# An end index moved back over blanks: while (n > i && isspace(text[n - 1])) --n;
INDEX_CUT = re.compile(r'\bwhile\s*\(\s*(\w+)\s*>\s*\w+\s*&&[^;{]*?(?:isspace\s*\([^;{]*?\[\s*\1\s*-\s*1\s*\]|'
                       r'\[\s*\1\s*-\s*1\s*\]\s*==\s*\'(?: |\\t)\')[^;{]*\)\s*\{?\s*(?:--\s*\1\b|\1\s*--)')
# Where the trim functions live.
TRIM_HOMES = ('platform/core/plat/Text.h', 'platform/rtl/src/Rtl.cpp')
# The network manager's floors, top to bottom; the rooms of one floor stand side by side.
NETMGR_FLOORS = (('netmgr/app',), ('netmgr/views', 'netmgr/discovery', 'netmgr/traps'), ('netmgr/ui',),
                 ('netmgr/core',))
# The MIB readers and what they stand beside.
MIB_READERS = ('mib/tree', 'mib/browser', 'mib/snmptools')
MIB_COMPILER = 'mib/compiler'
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
            out.append(c)
            i += 1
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


def hand_trims(text):
    """Line numbers where TEXT (its comments blanked, literals kept) trims a text by hand."""
    found = []
    for m in BOTH_ENDS.finditer(text):
        found.append(text.count('\n', 0, m.start()) + 1)
    for m in INDEX_CUT.finditer(text):
        found.append(text.count('\n', 0, m.start()) + 1)
    for m in LOOP_CUT.finditer(text):
        tested = m.group(1) or m.group(2)
        if tested == m.group(3):
            found.append(text.count('\n', 0, m.start()) + 1)
    return sorted(set(found))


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
            for m in EMPTY_CATCH.finditer(masked(text, '#')):
                self.error(f, text.count('\n', 0, m.start()) + 1,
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

    def run(self):
        self.check_includes()
        self.check_code()
        self.check_descriptors()
        self.check_cmake()
        for e in self.errors:
            print(e)
        if self.errors:
            print(f'check_layout: {len(self.errors)} finding(s)', file=sys.stderr)
            return 1
        print(f'check_layout: {len(self.sources)} files and the build files follow the layout rules')
        return 0


if __name__ == '__main__':
    root = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), '..'))
    sys.exit(Checker(root).run())
