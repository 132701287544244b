#!/usr/bin/env python3
"""Batches the library's sources into translation units that cannot clash.

Compiling several sources as one translation unit saves parsing the same
headers again for each of them, but a name a source keeps to itself (a static
function, anything in an anonymous namespace, a type or a macro of its own)
then becomes visible to the sources after it. Two files whose private helpers
share a name fail to compile together, and a private overload could even be
chosen silently over the function another file meant. So two sources may
share a batch only when neither mentions a name the other keeps to itself.

    scripts/unity_groups.py           writes cmake/unity_groups.cmake
    scripts/unity_groups.py --check   fails if a batch of that file now holds
                                      two sources that must stay apart, or
                                      sources of two folders

Sources missing from the file are compiled on their own, so a new source is
safe before the file is written again. Needs Universal Ctags.
"""
import json
import os
import re
import shutil
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT = os.path.join(ROOT, "cmake", "unity_groups.cmake")
BATCH = 10

IDENT = re.compile(r"[A-Za-z_][A-Za-z0-9_]*")
COMMENT_OR_LITERAL = re.compile(
    r'//[^\n]*|/\*.*?\*/|"(?:\\.|[^"\\\n])*"|\'(?:\\.|[^\'\\\n])*\'', re.S)
DEFINE = re.compile(r"^[ \t]*#[ \t]*(?:define|undef)[ \t]+([A-Za-z_][A-Za-z0-9_]*)", re.M)
INCLUDE = re.compile(r"^[ \t]*#[ \t]*include\b", re.M)
USING_NS = re.compile(r"^using[ \t]+namespace\b", re.M)
# Sources that take about as long to compile as a whole batch (the unrolled
# surface evaluators): each compiles on its own, beside the batches, instead
# of lengthening one and ending a cold build alone.
HEAVY = {
    "kernel/spline/nk_eval_srf_u1.cpp",
    "kernel/spline/nk_eval_srf_u2.cpp",
    "kernel/spline/nk_eval_srf_u3.cpp",
}
TYPE_KINDS = {"struct", "class", "union", "enum", "typedef", "enumerator", "namespace"}


def folders():
    """The library folders and the nested ones, as the build lists them."""
    text = open(os.path.join(ROOT, "cmake", "zelkora.cmake")).read()
    allf = re.search(r"set\(ZK_ALL_FOLDERS([^)]*)\)", text).group(1).split()
    nested = re.search(r"set\(ZK_NESTED_FOLDERS([^)]*)\)", text).group(1).split()
    return allf, nested


def targets():
    """Each library target's C++ sources, relative to the source tree."""
    allf, nested = folders()
    out = {}
    for d in allf:
        srcs = []
        base = os.path.join(ROOT, d)
        if not os.path.isdir(base):
            continue
        for name in sorted(os.listdir(base)):
            if name.endswith(".cpp"):
                srcs.append(os.path.join(d, name))
        if d in nested:
            for sub in sorted(os.listdir(base)):
                sd = os.path.join(base, sub)
                if os.path.isdir(sd):
                    for name in sorted(os.listdir(sd)):
                        if name.endswith(".cpp"):
                            srcs.append(os.path.join(d, sub, name))
        if srcs:
            out["zk_" + d.replace("/", "_")] = srcs
    return out


def code_of(path):
    return COMMENT_OR_LITERAL.sub(" ", open(os.path.join(ROOT, path), errors="replace").read())


def header_tokens():
    toks = set()
    for dirpath, dirnames, files in os.walk(ROOT):
        dirnames[:] = [d for d in dirnames if not d.startswith(".") and not d.startswith("build")
                       and d not in ("tests", "bench")]
        for f in files:
            if f.endswith(".h"):
                rel = os.path.relpath(os.path.join(dirpath, f), ROOT)
                toks.update(IDENT.findall(code_of(rel)))
    return toks


def private_names(paths, htoks):
    """Names each source keeps to itself, from Universal Ctags' tags."""
    names = {p: set() for p in paths}
    out = subprocess.run(
        [shutil.which("ctags-universal") or "ctags", "--output-format=json", "--fields=+Kf", "--language-force=C++",
         "--c++-kinds=cdefgnstuv", "-f", "-"] + paths,
        cwd=ROOT, capture_output=True, text=True, check=True).stdout
    for line in out.splitlines():
        tag = json.loads(line)
        if tag.get("_type") != "tag":
            continue
        path, name, kind = tag["path"], tag["name"], tag["kind"]
        if name.startswith("__anon"):
            continue
        if kind == "macro":
            names[path].add(name)
            continue
        scope_kind = tag.get("scopeKind")
        if kind != "enumerator" and scope_kind not in (None, "namespace"):
            continue
        anon = tag.get("scope", "").startswith("__anon")
        if kind in TYPE_KINDS or anon or tag.get("file") or name not in htoks:
            names[path].add(name)
    return names


def analyse(paths, htoks):
    """Per source: its tokens, its private names, whether it must stay alone."""
    tokens, alone = {}, set()
    private = private_names(paths, htoks)
    for p in paths:
        code = code_of(p)
        tokens[p] = set(IDENT.findall(code))
        private[p].update(DEFINE.findall(code))
        # A macro set before an include changes what the headers declare, and
        # a using-directive reaches every later source: such a file stays alone.
        last_include = max((m.start() for m in INCLUDE.finditer(code)), default=-1)
        first_define = min((m.start() for m in DEFINE.finditer(code)), default=len(code))
        if first_define < last_include or USING_NS.search(code) or p in HEAVY:
            alone.add(p)
    return tokens, private, alone


def clash(a, b, tokens, private):
    return bool(private[a] & tokens[b]) or bool(private[b] & tokens[a])


def group(paths, tokens, private, alone):
    # A batch never mixes folders: touching a header then rebuilds only the
    # batches of the folders whose sources include it.
    batches = []
    for p in paths:
        if p in alone:
            continue
        for b in batches:
            if (len(b) < BATCH and os.path.dirname(b[0]) == os.path.dirname(p)
                    and not any(clash(p, q, tokens, private) for q in b)):
                b.append(p)
                break
        else:
            batches.append([p])
    return [b for b in batches if len(b) > 1]


def read_groups():
    groups = {}
    if not os.path.exists(OUT):
        return groups
    for files, name in re.findall(r"set_source_files_properties\(([^)]*?)PROPERTIES UNITY_GROUP (\S+)\)",
                                  open(OUT).read().replace("\n", " ")):
        groups[name] = [f.replace("${CMAKE_SOURCE_DIR}/", "") for f in files.split()]
    return groups


def main():
    htoks = header_tokens()
    tgts = targets()
    if "--check" in sys.argv:
        bad = 0
        groups = read_groups()
        allpaths = [p for ps in groups.values() for p in ps if os.path.exists(os.path.join(ROOT, p))]
        tokens, private, alone = analyse(sorted(set(allpaths)), htoks)
        for g, ps in sorted(groups.items()):
            ps = [p for p in ps if p in tokens]
            dirs = sorted({os.path.dirname(p) for p in ps})
            if len(dirs) > 1:
                print(f"{g}: mixes the folders {', '.join(dirs)}")
                bad += 1
            for i, a in enumerate(ps):
                if a in alone:
                    print(f"{g}: {a} must be compiled alone now")
                    bad += 1
                for b in ps[i + 1:]:
                    if clash(a, b, tokens, private):
                        both = sorted((private[a] & tokens[b]) | (private[b] & tokens[a]))
                        print(f"{g}: {a} and {b} share {', '.join(both[:6])}")
                        bad += 1
        if bad:
            print("Run scripts/unity_groups.py to batch the sources again.")
            return 1
        return 0
    lines = ["# Written by scripts/unity_groups.py: which library sources compile together",
             "# (sources that never mention a name another keeps to itself). Sources not",
             "# listed compile on their own.", ""]
    for tgt, paths in sorted(tgts.items()):
        tokens, private, alone = analyse(paths, htoks)
        for i, b in enumerate(group(paths, tokens, private, alone)):
            lines.append("set_source_files_properties(")
            lines.extend(f"  ${{CMAKE_SOURCE_DIR}}/{p}" for p in b)
            lines.append(f"  PROPERTIES UNITY_GROUP {tgt}_{i})")
    open(OUT, "w").write("\n".join(lines) + "\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
