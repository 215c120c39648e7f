"""The project's naming rules, applied to one collected declaration."""
import re

# Names an outside party calls or looks up: they stay.
KEEP = {'main', 'LLVMFuzzerTestOneInput', 'LLVMFuzzerInitialize', 'SetUp', 'TearDown', 'SetUpTestSuite',
        'TearDownTestSuite', 'TestBody', 'qt_metacall', 'qt_metacast', 'metaObject', 'staticMetaObject',
        'Q_OBJECT'}


def words(name):
    name = name.strip('_')
    out = []
    for part in name.split('_'):
        if not part:
            continue
        out += re.findall(r'[A-Z]+(?=[A-Z][a-z])|[A-Z]?[a-z]+|[A-Z]+|\d+', part) or [part]
    return out


def pascal(name):
    if re.match(r'^T[A-Z][a-z]', name) or name in ('TMMTimer', 'TTIMERMode'):
        name = name[1:]
    if '_' not in name.strip('_'):
        n = name.strip('_')
        return n[:1].upper() + n[1:]
    return ''.join(w[:1].upper() + w[1:] for w in words(name))


def camel(name):
    n = name.strip('_')
    if not n:
        return name
    if '_' in n:
        ws = words(n)
        first = ws[0]
        first = first.lower() if first.isupper() or first[:1].isupper() else first
        return first + ''.join(w[:1].upper() + w[1:] for w in ws[1:])
    m = re.match(r'^([A-Z]+)(?=[A-Z][a-z])', n)
    if m:  # "DTMFKey" -> "dtmfKey"
        return m.group(1).lower() + n[len(m.group(1)):]
    if n.isupper() and len(n) > 1:
        return n.lower()
    return n[:1].lower() + n[1:]


def constant(name):
    if re.match(r'^k[A-Z0-9]', name):
        return name
    return 'k' + pascal(name)


def auto_name(r, project_virtuals):
    """The name the rules give declaration r, or None to leave it."""
    name, kind = r['name'], r['kind']
    if name in KEEP or name.startswith('operator') or name.startswith('~'):
        return None
    if kind in ('class', 'struct', 'enum', 'alias', 'local-class', 'local-struct'):
        return pascal(name)
    if kind in ('function', 'method'):
        if kind == 'method' and name.endswith('_data'):
            return None  # a Qt Test data function: found by its name
        if kind == 'method' and r.get('override') and name not in project_virtuals:
            return None  # an override of Qt's or GoogleTest's
        return camel(name)
    if kind == 'enumerator':
        return pascal(name) if r.get('scoped') else constant(name)
    if kind in ('variable', 'static-member'):
        if r.get('const'):
            return constant(name)
        return camel(name)
    if kind == 'field':
        if r.get('const') and re.match(r'^k[A-Z]', name):
            return name
        private = r.get('access') in ('PRIVATE', 'PROTECTED') and not r.get('parent_is_struct') \
            or (r.get('access') in ('PRIVATE', 'PROTECTED') and r.get('parent_is_struct'))
        base = camel(name)
        return base + '_' if private else base
    if kind in ('local', 'param'):
        if re.match(r'^k[A-Z]', name) or name == '_':
            return None
        return camel(name)
    return None
