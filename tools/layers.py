#!/usr/bin/env python3
"""Which folder may include which: the C++ layering of the tree, checked.

Every folder of core/ is one library; cli/, shell/, bench/ and fuzz/ sit on top. LAYERS below says
which libraries each folder may include directly; a folder may also include whatever those may,
so a folder's allowed set is the closure of its row. The check reads every #include "x/y.h" of the
C++ sources and fails on an include that its folder's row does not allow, and on any cycle in the
table itself. Tests folders (core/<lib>/tests) may include what their library may, plus
core/testing.

    tools/layers.py            print the include table (folder -> folders it includes)
    tools/layers.py --check    exit 1 and name each include that breaks the layering
"""
import os
import re
import sys

# folder -> the folders it may include directly (the picture in docs/ARCHITECTURE.md).
LAYERS = {
    "core/base": [],
    "core/json": ["core/base"],
    "core/deflate": ["core/base"],
    "core/xml": ["core/json"],
    "core/markdown": ["core/base"],
    "core/i18n": ["core/json"],
    "core/model": ["core/json"],
    "core/zip": ["core/deflate"],
    "core/opc": ["core/zip", "core/xml"],
    "core/odf": ["core/zip", "core/xml"],
    "core/omml": ["core/opc"],
    "core/docx": ["core/opc", "core/omml"],
    "core/odt": ["core/odf"],
    "core/losses": [],
    "core/text": ["core/model", "core/losses"],
    "core/docxdoc": ["core/docx", "core/model", "core/losses"],
    "core/odtdoc": ["core/odt", "core/model", "core/losses"],
    "core/mddoc": ["core/markdown", "core/text"],
    "core/pageflow": ["core/json"],
    "core/render": ["core/model", "core/i18n"],
    "core/styles": ["core/render", "core/docxdoc", "core/odtdoc"],
    "core/session": ["core/i18n", "core/losses"],
    "core/formats": ["core/session", "core/docxdoc", "core/odtdoc", "core/mddoc"],
    "core/testing": ["core/json", "core/opc"],
    "core/wasm": ["core/formats", "core/pageflow", "core/styles"],
    "cli": ["core/formats"],
    "shell/platform": ["core/base"],
    "shell/launch": ["shell/platform"],
    "shell/update": ["shell/launch"],
    "shell/lib": ["shell/update"],
    "shell/fake": ["shell/platform"],
    "shell/gtk": ["shell/launch"],
    "shell/main": ["shell/gtk", "shell/lib"],
    "shell/tools": ["shell/lib"],
    "shell/fuzz": ["shell/lib"],
    "shell/tests": ["shell/gtk", "shell/lib", "shell/fake", "core/testing"],
    "bench": ["core/wasm", "core/testing"],
    "fuzz": ["core/wasm", "core/testing"],
}

# Includes that break the layering and are known, each to be removed: the tests of these
# libraries still drive their bridge calls through the dispatcher; the calls' tests belong in the
# bridge's own tests folder.
KNOWN = {
    ("core/i18n/tests", "core/wasm"),
    ("core/markdown/tests", "core/wasm"),
    ("core/mddoc/tests", "core/wasm"),
    ("core/model/tests", "core/wasm"),
    ("core/opc/tests", "core/wasm"),
    ("core/text/tests", "core/wasm"),
    ("core/xml/tests", "core/wasm"),
    ("core/zip/tests", "core/wasm"),
}

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)
SKIP = ("build", ".git", "node_modules", "web")


def folder_of(path):
    """The layering folder of a source file (a path relative to the root), or None."""
    p = path.split("/")
    if p[0] == "core" and len(p) > 2:
        return "core/" + p[1] + ("/tests" if p[2] == "tests" else "")
    if p[0] == "shell":
        if p[1] == "src":
            return "shell/" + p[2] if len(p) > 3 else "shell/main"
        return "shell/" + p[1]
    if p[0] in ("cli", "bench", "fuzz"):
        return p[0] + ("/tests" if len(p) > 2 and p[1] == "tests" else "")
    return None


def target_of(include, src_folder):
    """The folder an include names: "model/x.h" is core/model, "lib/x.h" in the shell is shell/lib."""
    first = include.split("/")[0]
    if "/" not in include or first in (".", ".."):
        return None  # a header beside the source
    if first in ("cli", "bench", "fuzz"):
        return first
    if src_folder.startswith("shell/") and os.path.isdir(os.path.join(ROOT, "shell/src", first)):
        return "shell/" + first
    if first == "shell":
        return "shell/" + include.split("/")[2] if include.startswith("shell/src/") else "shell/" + include.split("/")[1]
    if os.path.isdir(os.path.join(ROOT, "core", first)):
        return "core/" + first
    return None  # a system or generated header


def edges():
    found = {}
    for dirpath, dirnames, files in os.walk(ROOT):
        rel = os.path.relpath(dirpath, ROOT)
        dirnames[:] = [d for d in dirnames if not (rel == "." and (d in SKIP or d.startswith("build")))]
        for name in files:
            if not name.endswith((".cpp", ".h", ".in")):
                continue
            path = os.path.normpath(os.path.join(rel, name))
            src = folder_of(path)
            if src is None:
                continue
            with open(os.path.join(ROOT, path), encoding="utf-8", errors="replace") as f:
                text = f.read()
            for m in INCLUDE.finditer(text):
                tgt = target_of(m.group(1), src)
                if tgt and tgt != src.removesuffix("/tests"):
                    found.setdefault((src, tgt), []).append(path)
    return found


def closure(folder, seen=None):
    seen = set() if seen is None else seen
    for dep in LAYERS.get(folder, []):
        if dep not in seen:
            seen.add(dep)
            closure(dep, seen)
    return seen


def cycles():
    state, bad = {}, []

    def visit(node, trail):
        if state.get(node) == 1:
            bad.append(" -> ".join(trail[trail.index(node):] + [node]))
            return
        if state.get(node) == 2:
            return
        state[node] = 1
        for dep in LAYERS.get(node, []):
            visit(dep, trail + [node])
        state[node] = 2

    for node in LAYERS:
        visit(node, [])
    return bad


def allowed(src):
    base = src if src in LAYERS else src.removesuffix("/tests")
    extra = {"core/testing"} if src.endswith("/tests") else set()
    if base not in LAYERS:
        return None
    out = closure(base) | extra
    for e in list(extra):
        out |= closure(e)
    return out


def main():
    found = edges()
    if "--check" not in sys.argv:
        table = {}
        for src, tgt in found:
            table.setdefault(src, set()).add(tgt)
        for src in sorted(table):
            print(f"{src:16} -> {' '.join(sorted(table[src]))}")
        return 0
    problems = [f"cycle in the layer table: {c}" for c in cycles()]
    problems += [f"{src} no longer includes {tgt}: take it out of KNOWN" for src, tgt in sorted(KNOWN) if (src, tgt) not in found]
    for (src, tgt), paths in sorted(found.items()):
        ok = allowed(src)
        if (src, tgt) in KNOWN:
            continue
        if ok is None:
            problems.append(f"{src}: a folder with no row in tools/layers.py ({paths[0]})")
        elif tgt not in ok:
            problems.append(f"{src} includes {tgt}, above or beside it ({', '.join(sorted(set(paths))[:3])})")
    for p in problems:
        print(p)
    print(f"layers: {len(found)} folder-to-folder includes, {len(problems)} problems")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
