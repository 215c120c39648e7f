#!/usr/bin/python3
"""Renames the symbols of the map (and locals/parameters by the rules) with clang-rename-14.

usage: rename_symbols.py <checkout> <build> <decls.json> <map.tsv> <overrides.tsv> <workdir>

Every translation unit runs clang-rename on the unchanged sources with the whole map by qualified name
and, by offset, the locals and parameters of its own file; headers with locals or parameters run on
their own (offsets only). The fixes are exported, merged (identical ones once), checked for conflicts
and applied at the end, so every run sees the original code."""
import collections, json, os, re, subprocess, sys
from concurrent.futures import ThreadPoolExecutor
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from rules import auto_name
from make_map import load_overrides

checkout, build, decls_path, map_path, overrides_path, work = sys.argv[1:7]
checkout = os.path.realpath(checkout)
data = json.load(open(decls_path))
decls = data['decls']
jobs = int(os.environ.get('JOBS', '2'))
os.makedirs(work, exist_ok=True)

# ---- The map, and what it does not cover
mapped = {}
for line in open(map_path, encoding='utf-8'):
    if not line.strip() or line.startswith('#'):
        continue
    kind, qual, new = line.rstrip('\n').split('\t')[:3]
    mapped[(kind, qual)] = new
_, member_over, keep = load_overrides(overrides_path)
virtuals = {r['name'] for r in decls if r['kind'] == 'method' and r.get('virtual') and not r.get('override')}
renames = collections.OrderedDict()
uncovered = []
for r in decls:
    if r['kind'] in ('local', 'param'):
        continue
    key = (r['kind'], r['qual'])
    if key in renames or r['qual'] in keep:
        continue
    if key in mapped:
        renames[key] = mapped[key]
        continue
    if r['kind'] in ('method', 'field') and r['name'] in member_over:
        new = member_over[r['name']]
    else:
        new = auto_name(r, virtuals)
    if new and new != r['name']:
        renames[key] = new
        uncovered.append(f"{r['kind']}\t{r['qual']}\t{new}\t{r['file']}:{r['line']}")
with open(os.path.join(work, 'uncovered.tsv'), 'w') as f:
    f.write(''.join(u + '\n' for u in uncovered))
if uncovered:
    print(f'== {len(uncovered)} names the map does not cover (renamed by the rules; review, then add to map.tsv):')
    for u in uncovered:
        print('  ' + u)

# ---- Locals and parameters by offset, per file
local_renames = collections.defaultdict(list)  # file -> [(offset, old, new, function)]
member_new_names = collections.defaultdict(set)  # class qualified name -> new member names
for r in decls:
    if r['kind'] in ('field', 'method', 'static-member'):
        cls = r['qual'].rsplit('::', 1)[0]
        member_new_names[cls].add(renames.get((r['kind'], r['qual']), r['name']))
global_new = collections.defaultdict(set)
for r in decls:
    if r['kind'] in ('function', 'variable', 'enumerator'):
        global_new[renames.get((r['kind'], r['qual']), r['name'])].add(r['qual'])
shadow = []
for r in decls:
    if r['kind'] not in ('local', 'param'):
        continue
    new = auto_name(r, virtuals)
    if not new or new == r['name']:
        continue
    func = r.get('function', '')
    cls = func.rsplit('::', 1)[0] if '::' in func else ''
    if new in member_new_names.get(cls, ()) or new in global_new:
        shadow.append(f"{r['file']}:{r['line']} {func}: {r['name']} -> {new} would hide a member or function; left")
        continue
    local_renames[r['file']].append((r['offset'], r['name'], new, func))
# Overloads: clang-rename finds one declaration by qualified name; the others of the same file go by
# offset (the run of that file renames them and their references in it).
usrs = collections.defaultdict(set)
for r in decls:
    if r['kind'] in ('function', 'method'):
        usrs[(r['qual'], r['file'])].add(r['usr'])
overloads = 0
for r in decls:
    if r['kind'] in ('function', 'method') and len(usrs[(r['qual'], r['file'])]) > 1:
        new = renames.get((r['kind'], r['qual']))
        if new:
            local_renames[r['file']].append((r['offset'], r['name'], new, r['qual']))
            overloads += 1
if overloads:
    print(f'== {overloads} overloaded declarations renamed by offset')
# A member or function renamed to a name a local of one of its class's functions has.
locals_by_func = collections.defaultdict(set)
for r in decls:
    if r['kind'] in ('local', 'param'):
        locals_by_func[r.get('function', '')].add(auto_name(r, virtuals) or r['name'])
for (kind, qual), new in renames.items():
    if kind not in ('field', 'method', 'function', 'variable', 'static-member', 'enumerator'):
        continue
    cls = qual.rsplit('::', 1)[0] if '::' in qual else None
    for func, names in locals_by_func.items():
        if new in names and (cls is None or func.startswith(cls + '::')):
            shadow.append(f'{qual} -> {new}: a local or parameter of {func} has that name')
if shadow:
    print('== Possible hiding (check by hand):')
    for s in shadow:
        print('  ' + s)

# ---- The runs
def yaml_str(s):
    return "'" + s.replace("'", "''") + "'"

def write_yaml(path, offsets, quals):
    with open(path, 'w') as f:
        f.write('---\n')
        for off, new in offsets:   # offsets first: clang-rename lists their symbols first
            f.write(f'- Offset: {off}\n  NewName: {new}\n')
        for qual, new in quals:
            f.write(f'- QualifiedName: {yaml_str(qual)}\n  NewName: {new}\n')
        f.write('...\n')

quals = [(q, n) for (k, q), n in renames.items()]
# clang-rename walks the whole AST once per name: give each unit only the names its project files spell.
_inc_cache = {}
def project_closure(path, seen=None):
    seen = set() if seen is None else seen
    todo = [os.path.realpath(path)]
    while todo:
        p = todo.pop()
        if p in seen or not os.path.exists(p):
            continue
        seen.add(p)
        if p not in _inc_cache:
            text = open(p, encoding='utf-8', errors='replace').read()
            incs = re.findall(r'^\s*#\s*include\s+"([^"]+)"', text, re.M)
            _inc_cache[p] = (set(re.findall(r'[A-Za-z_]\w*', text)),
                             [os.path.realpath(os.path.join(b, i)) for i in incs
                              for b in (os.path.dirname(p), checkout)])
        todo += [q for q in _inc_cache[p][1] if q.startswith(checkout + '/')]
    words = set()
    for p in seen:
        words |= _inc_cache[p][0]
    return words

runs = []
tus = data['tus']
tu_args = data['tu_args']
# Each header is renamed by one unit, its owner (the unit with the fewest project files that includes
# it); every other unit gets only the names its own file spells.
closures = {}
for tu in tus:
    closure_files = set()
    _ = project_closure(tu, closure_files)
    closures[tu] = closure_files
owner = {}
for tu in sorted(tus, key=lambda t: len(closures[t])):
    for h in closures[tu]:
        owner.setdefault(h, tu)
for i, tu in enumerate(tus):
    rel = os.path.relpath(tu, checkout)
    offs = [(o, n) for o, _, n, _ in local_renames.get(rel, [])]
    y = os.path.join(work, f'tu{i}.yaml')
    words = set(_inc_cache[os.path.realpath(tu)][0])
    for h in closures[tu]:
        if owner[h] == tu:
            words |= _inc_cache[h][0]
    # clang-rename takes either offsets or qualified names in one run.
    write_yaml(y, [], [(q, n) for q, n in quals if q.rsplit('::', 1)[-1] in words])
    runs.append((tu, y, os.path.join(work, f'tu{i}.fixes.yaml'), tu_args[tu]))
    if offs:
        y = os.path.join(work, f'tu{i}.locals.yaml')
        write_yaml(y, offs, [])
        runs.append((tu, y, os.path.join(work, f'tu{i}.locals.fixes.yaml'), tu_args[tu]))
tu_rels = {os.path.relpath(t, checkout) for t in tus}
for j, (rel, items) in enumerate(sorted(local_renames.items())):
    if rel in tu_rels:
        continue
    y = os.path.join(work, f'h{j}.yaml')
    write_yaml(y, [(o, n) for o, _, n, _ in items], [])
    runs.append((os.path.join(checkout, rel), y, os.path.join(work, f'h{j}.fixes.yaml'), None))

def run(job):
    src, y, fixes, args = job
    if os.path.getsize(y) <= len('---\n...\n'):
        return src, 0, ''
    if args is None:  # a header: the flags of a core file, parsed as a header
        # The compilation database gives it the command of a nearby unit.
        cmd = ['clang-rename-14', '--force', f'--input={y}', f'--export-fixes={fixes}', '-p', build, src]
        directory = build
    else:
        directory, flags = args
        cmd = ['clang-rename-14', '--force', f'--input={y}', f'--export-fixes={fixes}', src, '--'] + flags
    p = subprocess.run(cmd, cwd=directory, capture_output=True, text=True)
    return src, p.returncode, p.stderr

failed = []
runs.sort(key=lambda r: -os.path.getsize(r[1]))
with ThreadPoolExecutor(jobs) as ex:
    for src, rc, err in ex.map(run, runs):
        errs = [l for l in err.splitlines() if ('error' in l.lower() or 'clang-rename:' in l) and 'Renaming failed' not in l]
        if rc != 0 or errs:
            failed.append((src, rc, errs[:5]))
for src, rc, errs in failed:
    print(f'clang-rename: {src}: exit {rc}', *errs, sep='\n    ')

# ---- Merge and apply
import yaml
edits = collections.defaultdict(dict)  # file -> {(offset, length): text}
conflicts = []
for _, _, fixes, _ in runs:
    if not os.path.exists(fixes):
        continue
    doc = yaml.safe_load(open(fixes)) or {}
    for rep in doc.get('Replacements', []) or []:
        path = os.path.realpath(rep['FilePath'])
        if not path.startswith(checkout + '/'):
            continue
        rel = path[len(checkout) + 1:]
        if rel.startswith('build'):
            continue
        key = (rep['Offset'], rep['Length'])
        text = rep['ReplacementText']
        prev = edits[rel].get(key)
        if prev is not None and prev != text:
            conflicts.append(f'{rel}@{key[0]}: {prev} / {text}')
        edits[rel][key] = text
count = 0
for rel, reps in edits.items():
    path = os.path.join(checkout, rel)
    raw = open(path, 'rb').read()
    last = None
    for (off, length), text in sorted(reps.items(), reverse=True):
        if last is not None and off + length > last:
            conflicts.append(f'{rel}@{off}: overlaps')
            continue
        raw = raw[:off] + text.encode() + raw[off + length:]
        last = off
        count += 1
    open(path, 'wb').write(raw)
print(f'== clang-rename: {len(runs)} runs, {count} replacements in {len(edits)} files')
for c in conflicts:
    print('  conflict: ' + c)
# What the text passes need: every old simple name and its new one, by kind.
json.dump({'renames': [[k, q, n] for (k, q), n in renames.items()],
           'locals': {f: [[o, a, b, fn] for o, a, b, fn in v] for f, v in local_renames.items()}},
          open(os.path.join(work, 'applied.json'), 'w'), indent=0)
sys.exit(1 if failed or conflicts else 0)
