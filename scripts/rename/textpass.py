#!/usr/bin/python3
"""The edits no AST tool sees: file moves, include paths, CMake file lists and test names, names in
comments and in Q_PROPERTY text, GoogleTest suite names, the sanitizer script's test regex, README.
Also deletes the one-line key handlers of the window (their callers get playDtmfKey(k)).

usage: textpass.py <checkout> <applied.json>      (run after rename_symbols.py)
       textpass.py --check <checkout> <map.tsv> <overrides.tsv>"""
import collections, json, os, re, subprocess, sys

# Parts of file, test and suite names, longest first.
NAME_PARTS = [('MainFormEngineHost', 'MainWindowOutputHost'), ('MainForm', 'MainWindow'),
              ('GeneratedControls', 'NumberedControls'), ('FormFixture', 'WindowFixture'),
              ('RtAudioWaveOut', 'RtAudioOutput'), ('FakeWaveOut', 'FakeAudioOutput'),
              ('WaveOutDevice', 'AudioOutputDevice'), ('WaveEngineHost', 'ToneOutputHost'),
              ('WaveEngine', 'ToneOutput'), ('WaveErrorText', 'DeviceErrorText'), ('mmErrMsg', 'DeviceErrorText'),
              ('MMTimer', 'PrecisionTimer')]
# control/: pure files to tones/ (pelmora_core), the window's member functions to app/ (pelmora_ui).
CODE_EXT = ('.cpp', '.h')
# Type names whose references clang-rename-14 does not rename (checked by the build).
KNOWN_MISSES = {'TTIMERMode': 'TimerMode'}


def sh(*a, cwd):
    return subprocess.run(a, cwd=cwd, check=True, capture_output=True, text=True).stdout


def rename_part(s):
    for old, new in NAME_PARTS:
        s = s.replace(old, new)
    return s


def tracked(root):
    return [l for l in sh('git', 'ls-files', cwd=root).splitlines() if not l.startswith('build')]


def code_regions(text):
    """Yields (start, end, kind) for comments ('c'), string/char literals ('s') and code ('x')."""
    i, n, start = 0, len(text), 0
    out = []
    while i < n:
        c = text[i]
        if text.startswith('//', i):
            j = text.find('\n', i)
            j = n if j < 0 else j
            out.append((start, i, 'x')); out.append((i, j, 'c')); i = start = j
        elif text.startswith('/*', i):
            j = text.find('*/', i + 2)
            j = n if j < 0 else j + 2
            out.append((start, i, 'x')); out.append((i, j, 'c')); i = start = j
        elif c == 'R' and text.startswith('R"', i) and (i == 0 or not (text[i-1].isalnum() or text[i-1] == '_')):
            m = re.match(r'R"([^(\s]*)\(', text[i:])
            if m:
                end = text.find(')' + m.group(1) + '"', i)
                j = n if end < 0 else end + len(m.group(1)) + 2
                out.append((start, i, 'x')); out.append((i, j, 's')); i = start = j
            else:
                i += 1
        elif c in '"\'':
            if c == "'" and i > 0 and text[i-1].isalnum():  # digit separator 1'000
                i += 1
                continue
            j = i + 1
            while j < n and text[j] != c and text[j] != '\n':
                j += 2 if text[j] == '\\' else 1
            j = min(j + 1, n)
            out.append((start, i, 'x')); out.append((i, j, 's')); i = start = j
        else:
            i += 1
    out.append((start, n, 'x'))
    return [r for r in out if r[1] > r[0]]


def code_looking(name):
    return bool(re.search(r'[a-z][A-Z]|_|\d|^[A-Z]{2}|^T[A-Z]', name))


def comment_map(applied):
    by_old = collections.defaultdict(set)
    for kind, qual, new in applied['renames']:
        old = qual.rsplit('::', 1)[-1]
        by_old[old].add(new)
    for f, items in applied['locals'].items():
        for off, old, new, fn in items:
            by_old[old].add(new)
    m = {}
    for old, news in by_old.items():
        if len(news) == 1 and code_looking(old):
            m[old] = next(iter(news))
        elif len(news) > 1 and code_looking(old):
            # One name for several symbols: when the choices differ only by the trailing underscore
            # of a private member, the comment takes the plain one.
            plain = {n.rstrip('_') for n in news}
            if len(plain) == 1:
                m[old] = plain.pop()
    return m


def sub_words(s, mapping):
    if not mapping:
        return s
    pat = re.compile(r'(?<![\w])(' + '|'.join(sorted(map(re.escape, mapping), key=len, reverse=True)) + r')(?![\w])')
    return pat.sub(lambda m: mapping[m.group(1)], s)


def main_apply(root, applied_path):
    applied = json.load(open(applied_path))
    files = tracked(root)

    # ---- 1. the one-line key handlers
    hdr = os.path.join(root, 'app/MainForm.h')
    key_calls = {}
    if os.path.exists(hdr):
        t = open(hdr).read()
        for m in re.finditer(r'^[ \t]*void (Button\w+Click)\(\) \{ playDtmfKey\((\d+)\); \}\n', t, re.M):
            key_calls[m.group(1)] = m.group(2)
        t = re.sub(r'^[ \t]*void (Button\w+Click)\(\) \{ playDtmfKey\((\d+)\); \}\n', '', t, flags=re.M)
        open(hdr, 'w').write(t)
    if key_calls:
        pat = re.compile(r'\b(' + '|'.join(key_calls) + r')\(\)')
        for f in files:
            if f.endswith(CODE_EXT):
                p = os.path.join(root, f)
                t = open(p).read()
                t2 = pat.sub(lambda m: f'playDtmfKey({key_calls[m.group(1)]})', t)
                if t2 != t:
                    open(p, 'w').write(t2)

    # ---- 2. comments, Q_PROPERTY, GoogleTest suites
    cmap = comment_map(applied)
    macro_map = {q.rsplit('::', 1)[-1]: n for k, q, n in applied['renames']
                 if k in ('function', 'class', 'struct', 'alias', 'enum', 'enumerator', 'variable')}
    acc = {}
    for kind, qual, new in applied['renames']:
        acc.setdefault(qual.rsplit('::', 1)[-1], new)
    for f in files:
        if not f.endswith(CODE_EXT):
            continue
        p = os.path.join(root, f)
        t = open(p, encoding='utf-8').read()
        parts = []
        for a, b, k in code_regions(t):
            seg = t[a:b]
            if k == 'c':
                seg = sub_words(seg, cmap)
                seg = re.sub(r'\b[\w/]*\.(?:cpp|h)\b', lambda m: rename_part(m.group(0)).replace('control/', 'tones/'), seg)
            elif k == 'x':
                # Macro bodies: no AST tool sees them.
                seg = re.sub(r'^([ \t]*#[ \t]*define[ \t]+\w+(?:\([^)]*\))?)((?:[^\n]*\\\n)*[^\n]*)',
                             lambda m: m.group(1) + sub_words(m.group(2), macro_map), seg, flags=re.M)
                seg = re.sub(r'Q_PROPERTY\(([^)]*)\)', lambda m: 'Q_PROPERTY(' + qprop(m.group(1), acc) + ')', seg)
                seg = re.sub(r'\b(TEST(?:_F|_P)?\(\s*)(\w+)', lambda m: m.group(1) + rename_part(m.group(2)), seg)
                seg = re.sub(r'(QTEST_(?:MAIN|GUILESS_MAIN|APPLESS_MAIN)\(\s*)(\w+)', lambda m: m.group(1) + rename_part(m.group(2)), seg)
            parts.append(seg)
        t2 = ''.join(parts)
        if t2 != t:
            open(p, 'w', encoding='utf-8').write(t2)

    # ---- 2b. references clang-rename-14 leaves (the unscoped enum type of the timer modes): reported
    for f in tracked(root):
        if not f.endswith(CODE_EXT):
            continue
        p = os.path.join(root, f)
        t = open(p, encoding='utf-8').read()
        parts, n = [], 0
        for a, b, k in code_regions(t):
            seg = t[a:b]
            if k == 'x':
                seg, c = re.subn(r'\b(' + '|'.join(KNOWN_MISSES) + r')\b', lambda m: KNOWN_MISSES[m.group(1)], seg)
                n += c
            parts.append(seg)
        if n:
            print(f'  {f}: {n} references clang-rename-14 left, renamed as text ({", ".join(KNOWN_MISSES)})')
            open(p, 'w', encoding='utf-8').write(''.join(parts))

    # ---- 3. file moves
    core_files, ui_files = control_split(root)
    moves = {}
    for f in files:
        d, b = os.path.split(f)
        if d == 'control':
            if b == 'CMakeLists.txt':
                continue
            stem = os.path.splitext(b)[0]
            nd = 'app' if stem in ui_files else 'tones'
            moves[f] = f'{nd}/{b}'
        elif f.endswith(CODE_EXT) or f.endswith('.moc'):
            nb = rename_part(b)
            if nb != b:
                moves[f] = os.path.join(d, nb)
    os.makedirs(os.path.join(root, 'tones'), exist_ok=True)
    for old, new in sorted(moves.items()):
        sh('git', 'mv', old, new, cwd=root)

    # ---- 4. includes
    files = tracked(root)
    inv = {v: k for k, v in moves.items()}
    for f in files:
        if not f.endswith(CODE_EXT):
            continue
        p = os.path.join(root, f)
        t = open(p, encoding='utf-8').read()
        def fix(m):
            inc = m.group(2)
            if inc in moves:
                return m.group(1) + moves[inc] + m.group(3)
            old_dir = os.path.dirname(inv.get(f, f))
            rel = os.path.normpath(os.path.join(old_dir, inc))
            if rel in moves:
                new_rel = moves[rel]
                cand = os.path.relpath(new_rel, os.path.dirname(f))
                return m.group(1) + cand + m.group(3)
            if inc.endswith('.moc'):
                return m.group(1) + rename_part(inc) + m.group(3)
            return m.group(0)
        t2 = re.sub(r'^(\s*#\s*include\s+")([^"]+)(")', fix, t, flags=re.M)
        if t2 != t:
            open(p, 'w', encoding='utf-8').write(t2)

    # ---- 5. CMake
    split_control_cmake(root)
    for f in tracked(root):
        if os.path.basename(f) == 'CMakeLists.txt' and not f.startswith('control/'):
            p = os.path.join(root, f)
            t = open(p).read()
            t2 = re.sub(r'[\w./-]+', lambda m: rename_part(m.group(0)), t)
            t2 = re.sub(r'^add_subdirectory\(control\)$', 'add_subdirectory(tones)', t2, flags=re.M)
            if t2 != t:
                open(p, 'w').write(t2)

    # ---- 6. scripts and README
    for f in tracked(root):
        if f.startswith('scripts/') or f.startswith('bench/') and f.endswith(('.sh', '.py')) or f == 'README.md':
            p = os.path.join(root, f)
            t = open(p, encoding='utf-8').read()
            t2 = rename_part(t) if f != 'README.md' else t
            if f == 'README.md':
                t2 = t2.replace("`control/` tone catalogue and the window's tone handlers",
                                "`tones/` tone catalogue, free-tone syntax, levels and sequence choice")
                t2 = t2.replace('`app/` the window,', '`app/` the window and its tone handlers,')
            if t2 != t:
                open(p, 'w', encoding='utf-8').write(t2)
    print(f'== text pass: {len(moves)} files moved, {len(key_calls)} key handlers deleted')


def qprop(body, acc):
    toks = body.split()
    out = []
    for i, tok in enumerate(toks):
        if i == 0 or (i > 0 and toks[i - 1] in ('READ', 'WRITE', 'RESET', 'NOTIFY', 'MEMBER', 'BINDABLE')):
            out.append(acc.get(tok, tok))
        else:
            out.append(tok)
    return ' '.join(out)


def control_split(root):
    """The stems of control/'s files by the target their CMake block adds them to."""
    p = os.path.join(root, 'control/CMakeLists.txt')
    core, ui = set(), set()
    if not os.path.exists(p):
        return core, ui
    t = open(p).read()
    for m in re.finditer(r'target_sources\((\w+)[^)]*\)', t, re.S):
        names = {os.path.splitext(x)[0] for x in re.findall(r'[\w]+\.(?:cpp|h)', m.group(0))}
        (ui if m.group(1) == 'pelmora_ui' else core).update(names)
    return core, ui


def split_control_cmake(root):
    p = os.path.join(root, 'control/CMakeLists.txt')
    if not os.path.exists(p):
        return
    t = open(p).read()
    blocks = re.split(r'\n\s*\n', t.strip())
    core = [b for b in blocks if 'pelmora_ui' not in b]
    ui = [b for b in blocks if 'pelmora_ui' in b]
    with open(os.path.join(root, 'tones/CMakeLists.txt'), 'w') as f:
        f.write('\n\n'.join(core) + '\n')
    if ui:
        with open(os.path.join(root, 'app/CMakeLists.txt'), 'a') as f:
            f.write('\n' + '\n\n'.join(ui) + '\n')
    sh('git', 'rm', '-q', 'control/CMakeLists.txt', cwd=root)
    sh('git', 'add', 'tones/CMakeLists.txt', cwd=root)


def main_check(root, map_path, overrides_path):
    olds = {}
    news = set()
    for line in open(map_path, encoding='utf-8'):
        kind, qual, new = line.rstrip('\n').split('\t')[:3]
        olds.setdefault(qual.rsplit('::', 1)[-1], new)
        news.add(new)
    for line in open(overrides_path, encoding='utf-8'):
        if line.startswith('='):
            news.add(line[1:].strip().rsplit('::', 1)[-1])
    # A name that some symbol still has by right (kept, or another symbol's new name) is not a leftover.
    olds = {o: n for o, n in olds.items() if o not in news}
    pat = re.compile(r'(?<![\w])(' + '|'.join(sorted(map(re.escape, olds), key=len, reverse=True)) + r')(?![\w])')
    hits = 0
    for f in tracked(root):
        if not f.endswith(CODE_EXT + ('.txt', '.sh', '.py', '.md')) and not f.startswith('scripts/'):
            continue
        t = open(os.path.join(root, f), encoding='utf-8', errors='replace').read()
        regions = code_regions(t) if f.endswith(CODE_EXT) else [(0, len(t), 'x')]
        for a, b, k in regions:
            if k == 's':
                continue
            for m in pat.finditer(t, a, b):
                name = m.group(1)
                if k == 'c' and not code_looking(name):
                    continue
                line = t.count('\n', 0, m.start()) + 1
                print(f'{f}:{line}: {name} ({"comment" if k == "c" else "code"}) -> {olds[name]}')
                hits += 1
    print(f'== check: {hits} hits')


if __name__ == '__main__':
    if sys.argv[1] == '--check':
        main_check(*sys.argv[2:5])
    else:
        main_apply(*sys.argv[1:3])
