#!/usr/bin/python3
"""Collects every declaration whose name is spelled in a project file.

usage: collect.py <checkout> <build-dir> <out.json>

Each translation unit of <build-dir>/compile_commands.json that lies in the checkout (not in a build
folder) is parsed with libclang, plus fuzz/*.cpp with the flags of a pelmora_core file. For every
declaration spelled in a project file it records kind, name, USR, qualified name, file and offset,
and for locals and parameters the enclosing function.
"""
import json, os, shlex, sys
from multiprocessing import Pool
import clang.cindex as ci

ci.Config.set_library_file('/usr/lib/llvm-14/lib/libclang-14.so.1')
K = ci.CursorKind

TYPE_KINDS = {K.CLASS_DECL: 'class', K.STRUCT_DECL: 'struct', K.ENUM_DECL: 'enum', K.TYPEDEF_DECL: 'alias',
              K.TYPE_ALIAS_DECL: 'alias', K.CLASS_TEMPLATE: 'class', K.UNION_DECL: 'struct',
              K.TYPE_ALIAS_TEMPLATE_DECL: 'alias'}
FUNC_KINDS = {K.FUNCTION_DECL: 'function', K.CXX_METHOD: 'method', K.FUNCTION_TEMPLATE: 'function'}
FUNCTION_SCOPES = {K.FUNCTION_DECL, K.CXX_METHOD, K.CONSTRUCTOR, K.DESTRUCTOR, K.FUNCTION_TEMPLATE,
                   K.CONVERSION_FUNCTION, K.LAMBDA_EXPR}
SCOPE_KINDS = {K.NAMESPACE, K.CLASS_DECL, K.STRUCT_DECL, K.CLASS_TEMPLATE, K.ENUM_DECL, K.UNION_DECL}

ROOT = None
BUILD_PREFIXES = ()


def project_file(path):
    if not path:
        return None
    path = os.path.realpath(path)
    if not path.startswith(ROOT + '/'):
        return None
    rel = path[len(ROOT) + 1:]
    if rel.startswith('build') or rel.startswith('.git/'):
        return None
    return rel


def qualified(c):
    parts = []
    p = c.semantic_parent
    while p is not None and p.kind != K.TRANSLATION_UNIT:
        if p.kind == K.NAMESPACE:
            parts.append(p.spelling or '(anonymous namespace)')
        elif p.kind in SCOPE_KINDS:
            if p.kind == K.ENUM_DECL and not p.is_scoped_enum():
                pass  # an unscoped enum does not qualify its enumerators
            else:
                parts.append(p.spelling)
        elif p.kind in FUNCTION_SCOPES:
            parts.append(p.spelling + '()')
        p = p.semantic_parent
    parts.reverse()
    parts.append(c.spelling)
    return '::'.join(parts)


def enclosing_function(c):
    p = c.semantic_parent
    while p is not None and p.kind != K.TRANSLATION_UNIT:
        if p.kind in FUNCTION_SCOPES:
            return p
        p = p.semantic_parent
    return None


def args_of(entry):
    if 'arguments' in entry:
        argv = list(entry['arguments'])
    else:
        argv = shlex.split(entry['command'])
    out = []
    skip = False
    src = os.path.realpath(os.path.join(entry['directory'], entry['file']))
    for a in argv[1:]:
        if skip:
            skip = False
            continue
        if a in ('-o', '-MF', '-MT', '-MQ'):
            skip = True
            continue
        if a in ('-c', '-MD', '-MMD', '--'):
            continue
        if os.path.realpath(os.path.join(entry['directory'], a)) == src:
            continue
        if a.startswith('-fsanitize') or a.startswith('-fno-sanitize'):
            continue
        out.append(a)
    return out


def parse_one(job):
    path, directory, args = job
    os.chdir(directory)
    index = ci.Index.create()
    tu = index.parse(path, args=args + ['-Wno-everything'],
                     options=ci.TranslationUnit.PARSE_SKIP_FUNCTION_BODIES * 0)
    errors = [str(d) for d in tu.diagnostics if d.severity >= ci.Diagnostic.Error]
    found = []
    texts = {}

    def text_at(rel, off, n):
        if rel not in texts:
            with open(os.path.join(ROOT, rel), 'rb') as f:
                texts[rel] = f.read()
        return texts[rel][off:off + n].decode('utf-8', 'replace')

    def visit(cur):
        for c in cur.get_children():
            loc = c.location
            rel = project_file(loc.file.name) if loc.file else None
            if rel is None:
                # A declaration of another file: descend only into what can hold project code.
                if c.kind in (K.NAMESPACE,) and c.location.file is None:
                    visit(c)
                continue
            rec = record(c, rel)
            if rec:
                found.append(rec)
            visit(c)

    def record(c, rel):
        name = c.spelling
        if not name or not (name[0].isalpha() or name[0] == '_'):
            return None
        off = c.location.offset
        if text_at(rel, off, len(name)) != name:
            return None  # made by a macro (TEST, Q_OBJECT) or an operator
        kind = None
        local = False
        if c.kind in TYPE_KINDS:
            kind = TYPE_KINDS[c.kind]
            if c.kind in (K.CLASS_DECL, K.STRUCT_DECL) and enclosing_function(c) is not None:
                kind = 'local-' + kind
        elif c.kind in FUNC_KINDS:
            kind = FUNC_KINDS[c.kind]
        elif c.kind == K.FIELD_DECL:
            kind = 'field'
        elif c.kind == K.ENUM_CONSTANT_DECL:
            kind = 'enumerator'
        elif c.kind == K.VAR_DECL:
            f = enclosing_function(c)
            if f is not None:
                kind, local = 'local', True
            elif c.semantic_parent.kind in (K.CLASS_DECL, K.STRUCT_DECL, K.CLASS_TEMPLATE):
                kind = 'static-member'
            else:
                kind = 'variable'
        elif c.kind == K.PARM_DECL:
            f = enclosing_function(c)
            if f is None:
                return None  # a parameter of a function type
            kind, local = 'param', True
        else:
            return None
        rec = {'kind': kind, 'name': name, 'file': rel, 'offset': off, 'line': c.location.line,
               'usr': c.get_usr(), 'qual': qualified(c)}
        try:
            rec['access'] = c.access_specifier.name
        except Exception:
            rec['access'] = 'INVALID'
        p = c.semantic_parent
        rec['parent_kind'] = p.kind.name if p is not None else ''
        rec['parent'] = p.spelling if p is not None else ''
        if kind in ('field', 'static-member', 'variable', 'local'):
            t = c.type
            rec['const'] = t.is_const_qualified() or 'constexpr' in ' '.join(
                tok.spelling for tok in list(c.get_tokens())[:6])
        if kind == 'enumerator':
            rec['scoped'] = p.is_scoped_enum()
        if kind == 'method':
            rec['virtual'] = c.is_virtual_method()
            rec['override'] = any(ch.kind == K.CXX_OVERRIDE_ATTR for ch in c.get_children())
            rec['static'] = c.is_static_method()
        if p is not None and p.kind in (K.CLASS_DECL, K.STRUCT_DECL, K.CLASS_TEMPLATE):
            rec['parent_is_struct'] = p.kind == K.STRUCT_DECL
        if local:
            f = enclosing_function(c)
            rec['function'] = qualified(f) if f.kind != K.LAMBDA_EXPR else 'lambda'
        return rec

    visit(tu.cursor)
    return path, errors, found


def main():
    global ROOT
    checkout, build, out = sys.argv[1:4]
    ROOT = os.path.realpath(checkout)
    with open(os.path.join(build, 'compile_commands.json')) as f:
        db = json.load(f)
    jobs = []
    core_args = None
    for e in db:
        src = os.path.realpath(os.path.join(e['directory'], e['file']))
        rel = project_file(src)
        if rel is None:
            continue
        a = args_of(e)
        jobs.append((src, e['directory'], a))
        if rel.startswith('settings/') and core_args is None:
            core_args = (e['directory'], a)
    # The fuzz targets are built by clang only: parse them with the flags of a core file.
    fuzz_dir = os.path.join(ROOT, 'fuzz')
    if os.path.isdir(fuzz_dir) and core_args:
        for n in sorted(os.listdir(fuzz_dir)):
            if n.endswith('.cpp'):
                p = os.path.join(fuzz_dir, n)
                if not any(j[0] == p for j in jobs):
                    jobs.append((p, core_args[0], core_args[1]))
    with Pool(int(os.environ.get('JOBS', '2')), initializer=_init, initargs=(ROOT,)) as pool:
        results = pool.map(parse_one, jobs, chunksize=1)
    seen = {}
    bad = 0
    for path, errors, found in results:
        if errors:
            bad += 1
            print('collect: errors in', path, *errors[:5], sep='\n  ', file=sys.stderr)
        for r in found:
            key = (r['file'], r['offset'], r['name'], r['kind'])
            if key not in seen:
                seen[key] = r
    decls = sorted(seen.values(), key=lambda r: (r['file'], r['offset']))
    with open(out, 'w') as f:
        json.dump({'tus': [j[0] for j in jobs], 'tu_args': {j[0]: [j[1], j[2]] for j in jobs},
                   'decls': decls}, f, indent=0)
    print(f'collect: {len(jobs)} translation units, {len(decls)} declarations', file=sys.stderr)
    sys.exit(1 if bad else 0)


def _init(root):
    global ROOT
    ROOT = root


if __name__ == '__main__':
    main()
