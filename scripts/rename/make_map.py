#!/usr/bin/python3
"""Builds the map from collected declarations: hand choices (overrides.tsv) first, the naming rules for
the rest. Writes TSV lines kind, old qualified name, new name, origin (hand|rule), file; then reports
clashes (two symbols of one scope on one new name, or a new name that is a C++ keyword).

usage: make_map.py decls.json overrides.tsv > map.tsv"""
import collections, json, os, sys
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from rules import auto_name

KEYWORDS = set('''alignas alignof and asm auto bool break case catch char char8_t char16_t char32_t class
concept const consteval constexpr constinit const_cast continue co_await co_return co_yield decltype
default delete do double dynamic_cast else enum explicit export extern false float for friend goto if
inline int long mutable namespace new noexcept not nullptr operator or private protected public register
reinterpret_cast requires return short signed sizeof static static_assert static_cast struct switch
template this thread_local throw true try typedef typeid typename union unsigned using virtual void
volatile wchar_t while signals slots emit'''.split())


def load_overrides(path):
    exact, member, keep = {}, {}, set()
    for line in open(path, encoding='utf-8'):
        line = line.rstrip('\n')
        if not line.strip() or line.startswith('#'):
            continue
        if line.startswith('='):
            keep.add(line[1:])
            continue
        old, new = line.split('\t')
        if old.startswith('*::'):
            member[old[3:]] = new
        else:
            exact[old] = new
    return exact, member, keep


def decide(decls, overrides):
    exact, member, keep = overrides
    virtuals = {r['name'] for r in decls if r['kind'] == 'method' and r.get('virtual') and not r.get('override')}
    out = collections.OrderedDict()
    for r in decls:
        if r['kind'] in ('local', 'param'):
            continue
        key = (r['kind'], r['qual'])
        if key in out:
            continue
        if r['qual'] in keep:
            continue
        if r['qual'] in exact:
            out[key] = (exact[r['qual']], 'hand', r)
        elif r['kind'] in ('method', 'field') and r['name'] in member:
            out[key] = (member[r['name']], 'hand', r)
        else:
            new = auto_name(r, virtuals)
            if new and new != r['name']:
                out[key] = (new, 'rule', r)
    return out


def clashes(decls, decided):
    scope_names = collections.defaultdict(lambda: collections.defaultdict(set))
    for r in decls:
        if r['kind'] in ('local', 'param'):
            continue
        key = (r['kind'], r['qual'])
        new = decided[key][0] if key in decided else r['name']
        scope = r['qual'].rsplit('::', 1)[0] if '::' in r['qual'] else ''
        scope_names[(r['file'] if scope.startswith('(anonymous') or not scope else '', scope)][new].add(r['qual'])
    out = []
    for scope, names in scope_names.items():
        for new, olds in names.items():
            if len(olds) > 1:
                out.append(f'clash: {sorted(olds)} -> {new}')
    for (kind, qual), (new, origin, r) in decided.items():
        if new in KEYWORDS:
            out.append(f'keyword: {qual} -> {new}')
    return out


if __name__ == '__main__':
    decls = json.load(open(sys.argv[1]))['decls']
    decided = decide(decls, load_overrides(sys.argv[2]))
    for (kind, qual), (new, origin, r) in decided.items():
        print(f"{kind}\t{qual}\t{new}\t{origin}\t{r['file']}")
    for c in clashes(decls, decided):
        print(c, file=sys.stderr)
