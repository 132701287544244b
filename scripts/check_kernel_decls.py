#!/usr/bin/env python3
"""Checks that every kernel routine is declared beside its definition.

A prototype in a header under kernel/ must sit in a header of the folder
whose source file defines the routine (any header of that folder will do),
so a reader finds a routine's contract where its code is, and a folder's
headers say what that folder offers. Routines defined outside kernel/ (the
toolkit bridge in src/nk, the hooks the application fills in) are not
checked, nor are routines a source keeps to itself.

    scripts/check_kernel_decls.py    lists each misplaced prototype; exit 1
                                     when there is one

Needs Universal Ctags.
"""
import collections
import json
import os
import re
import shutil
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
KERNEL = "kernel"
IDENT_END = re.compile(r"^(.*?[\s*&])\s*[A-Za-z_][A-Za-z0-9_]*\s*((?:\[[^\]]*\])*)$")


def sources():
    heads, srcs = [], []
    for dirpath, dirnames, files in os.walk(os.path.join(ROOT, KERNEL)):
        dirnames.sort()
        for f in sorted(files):
            rel = os.path.relpath(os.path.join(dirpath, f), ROOT)
            if f.endswith(".h"):
                heads.append(rel)
            elif f.endswith(".cpp"):
                srcs.append(rel)
    return heads, srcs


def split_params(sig):
    """The parameters of a ctags signature, split at top-level commas."""
    inner = sig.strip()[1:-1]
    out, depth, cur = [], 0, ""
    for ch in inner:
        if ch in "(<[":
            depth += 1
        elif ch in ")>]":
            depth -= 1
        if ch == "," and depth == 0:
            out.append(cur)
            cur = ""
        else:
            cur += ch
    if cur.strip():
        out.append(cur)
    return out


def param_types(sig):
    """A signature reduced to its parameter types (names and defaults gone)."""
    types = []
    for p in split_params(sig or "()"):
        p = p.split("=")[0].strip()
        if p in ("void", ""):
            continue
        m = IDENT_END.match(p)
        if m and m.group(1).strip() not in ("const", "unsigned", "signed", "struct"):
            p = m.group(1) + m.group(2)
        types.append(re.sub(r"\s+", "", p))
    return tuple(types)


def tags(paths):
    out = subprocess.run(
        [shutil.which("ctags-universal") or "ctags", "--output-format=json", "--fields=+KfSn",
         "--language-force=C++", "--c++-kinds=fp", "--extras=-F", "-f", "-"] + paths,
        cwd=ROOT, capture_output=True, text=True, check=True).stdout
    for line in out.splitlines():
        tag = json.loads(line)
        if tag.get("_type") != "tag":
            continue
        if tag.get("scopeKind") not in (None, "namespace") or tag.get("scope", "").startswith("__anon"):
            continue
        yield tag


def main():
    heads, srcs = sources()
    defs = collections.defaultdict(list)  # name -> [(folder, types)]
    for tag in tags(srcs):
        if tag["kind"] == "function" and not tag.get("file"):
            defs[tag["name"]].append((os.path.dirname(tag["path"]), param_types(tag.get("signature"))))
    bad = 0
    for tag in tags(heads):
        if tag["kind"] != "prototype" or tag["name"] not in defs:
            continue
        name, header = tag["name"], tag["path"]
        here = os.path.dirname(header)
        cands = defs[name]
        same = [f for f, t in cands if t == param_types(tag.get("signature"))]
        folders = set(same or [f for f, _ in cands])
        if here not in folders:
            print(f"{header}:{tag['line']}: {name} is defined in {', '.join(sorted(folders))}/: "
                  f"declare it in a header there")
            bad += 1
    if bad:
        print(f"{bad} kernel prototype(s) declared away from their definition.")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
