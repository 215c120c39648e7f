#!/usr/bin/python3
"""Writes the automatic map (every non-local declaration whose rule name differs) to stdout as TSV:
kind, old qualified name, new name, file. Hand choices live in overrides.tsv."""
import json, sys
sys.path.insert(0, __import__('os').path.dirname(__file__))
from rules import auto_name

decls = json.load(open(sys.argv[1]))['decls']
virtuals = {r['name'] for r in decls if r['kind'] == 'method' and r.get('virtual') and not r.get('override')}
seen = set()
for r in decls:
    if r['kind'] in ('local', 'param'):
        continue
    key = (r['kind'], r['qual'])
    if key in seen:
        continue
    seen.add(key)
    new = auto_name(r, virtuals)
    if new and new != r['name']:
        print(f"{r['kind']}\t{r['qual']}\t{new}\t{r['file']}")
