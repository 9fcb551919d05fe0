#!/usr/bin/env python3
"""Agreement of `oru text` with pandoc's plain text on the shared corpus.

For every .docx, .odt and .md document of the corpus that both programs read, the words of the two
texts (runs of characters other than white space, leaving out those without a letter or a digit,
such as list bullets and table rules) are matched in order; a document's agreement is the share of
words in matched runs (2 * matched / (ours + pandoc's)), and the overall rate weighs every document
by its words.

    tools/text_agreement.py [--oru build/bin/oru] [--corpus DIR] [--verbose]

Exit status 0 when the rate was measured, 2 when a program or the corpus is missing.
"""
import argparse
import difflib
import os
import shutil
import subprocess
import sys
import unicodedata

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)


def words(text):
    out = []
    for w in text.split():
        if any(unicodedata.category(c)[0] in "LN" for c in w):
            out.append(unicodedata.normalize("NFC", w))
    return out


def run(argv):
    try:
        p = subprocess.run(argv, stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=300)
    except subprocess.TimeoutExpired:
        return None
    if p.returncode != 0:
        return None
    return p.stdout.decode("utf-8", "replace")


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--oru", default=os.path.join(ROOT, "build", "bin", "oru"))
    ap.add_argument("--corpus", default=os.environ.get("ORU_CORPUS_DIR", os.path.join(ROOT, "..", "shared", "corpus")))
    ap.add_argument("--verbose", action="store_true", help="show the first differing words of each document")
    args = ap.parse_args()
    if not os.access(args.oru, os.X_OK):
        print(f"text_agreement: no oru program at {args.oru} (build it first)", file=sys.stderr)
        return 2
    if shutil.which("pandoc") is None:
        print("text_agreement: pandoc is not installed (scripts/deps.sh office)", file=sys.stderr)
        return 2
    if not os.path.isdir(args.corpus):
        print(f"text_agreement: no corpus at {args.corpus}", file=sys.stderr)
        return 2

    files = []
    for sub, ext, reader in (("docx", ".docx", "docx"), ("odt", ".odt", "odt"), ("markdown", ".md", "gfm")):
        folder = os.path.join(args.corpus, sub)
        if os.path.isdir(folder):
            files += [(os.path.join(folder, n), reader) for n in sorted(os.listdir(folder)) if n.endswith(ext)]

    total_matched = total_words = 0
    per_format = {}
    skipped = []
    for path, reader in files:
        name = os.path.relpath(path, args.corpus)
        ours = run([args.oru, "text", path])
        theirs = run(["pandoc", "-f", reader, "-t", "plain", "--wrap=none", path])
        if ours is None or theirs is None:
            who = " and ".join(n for n, t in (("oru", ours), ("pandoc", theirs)) if t is None)
            skipped.append(f"{name} (not read by {who})")
            continue
        a, b = words(ours), words(theirs)
        matcher = difflib.SequenceMatcher(None, a, b, autojunk=False)
        matched = sum(block.size for block in matcher.get_matching_blocks())
        n = len(a) + len(b)
        rate = 1.0 if n == 0 else 2 * matched / n
        total_matched += 2 * matched
        total_words += n
        fm, fw = per_format.get(reader, (0, 0))
        per_format[reader] = (fm + 2 * matched, fw + n)
        print(f"{rate * 100:6.1f}%  {len(a):7d} / {len(b):7d} words  {name}")
        if args.verbose and rate < 1:
            for tag, i1, i2, j1, j2 in matcher.get_opcodes():
                if tag != "equal":
                    print(f"          {tag}: oru {' '.join(a[i1:i2][:12])!r} pandoc {' '.join(b[j1:j2][:12])!r}")
                    break
    for s in skipped:
        print(f"   --    {s}")
    for reader, (m, w) in sorted(per_format.items()):
        print(f"agreement {reader}: {100 * m / max(w, 1):.1f}% of {w} words")
    rate = 100 * total_matched / max(total_words, 1)
    print(f"agreement: {rate:.1f}% of {total_words} words over {len(files) - len(skipped)} documents both read ({len(skipped)} skipped)")
    return 0


if __name__ == "__main__":
    sys.exit(main())
