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
   main-window header (MainForm.h, Main.h, ...MainForm.h) of another subsystem (netmgr/core,
   netmgr/discovery, ..., modules/vsm9000, mib/workbench, mib/browser, ...).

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

def subsystem(path):
    """The subsystem folder a file belongs to ('' for the programs' start files in apps/)."""
    parts = path.split('/')
    if parts[0] in PROGRAMS and len(parts) > 2:
        return '/'.join(parts[:2])
    if parts[0] in ('platform', 'devlib'):
        return parts[0]
    return ''


def is_product(path):
    return not (set(path.split('/')[:-1]) & NOT_PRODUCT) and not path.startswith(('bench/', 'fuzz/', 'tests/'))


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
                wrong = self.crossing(f, target, 'include')
                if wrong:
                    self.error(f, n, wrong)
                if MAIN_WINDOW.match(os.path.basename(target)) and is_product(f):
                    mine, theirs = subsystem(f), subsystem(target)
                    if mine and mine != theirs:
                        self.error(f, n, f'includes {theirs}\'s main window ({target}); see the main window '
                                       'through a small interface of its own')

    def check_cmake(self):
        lists = [f for f in self.files if os.path.basename(f) == 'CMakeLists.txt']
        calls = re.compile(r'\b([A-Za-z_][A-Za-z0-9_]*)\s*\(([^()]*(?:\([^()]*\)[^()]*)*)\)', re.S)
        makers = ('orv_library', 'orv_support_library', 'orv_program', 'orv_test', 'orv_fuzz', 'orv_bench',
                  'add_library', 'add_executable')
        parsed, defined = [], {}
        for f in lists:
            with open(os.path.join(self.root, f), encoding='utf-8') as fh:
                text = re.sub(r'#[^\n]*', '', fh.read())
            for m in calls.finditer(text):
                line = text.count('\n', 0, m.start()) + 1
                command, args = m.group(1), m.group(2).split()
                parsed.append((f, line, command, args))
                if command in makers and args:
                    defined[args[0]] = os.path.dirname(f)
        for f, line, command, args in parsed:
            here = os.path.dirname(f)
            if command in ('target_include_directories', 'include_directories') and here and \
                    not here.startswith('platform/'):
                self.error(f, line, 'a folder of the programs on the include path: the source root is the '
                           'include root, headers of other folders are included by their path')
            if command in makers or command == 'target_link_libraries':
                for name in args[1:]:
                    name = re.sub(r'^\$<LINK_ONLY:(.*)>$', r'\1', name)
                    if name in defined:
                        wrong = self.crossing(here, defined[name] + '/', f'link of {name}')
                        if wrong:
                            self.error(f, line, wrong)

    def run(self):
        self.check_includes()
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
