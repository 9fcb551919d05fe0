#!/usr/bin/env python3
"""Installs the writer like a desktop program into a temporary prefix and checks it the way the
desktop does: the entry passes desktop-file-validate, xdg-mime names it for the four document
types, the manual page renders without warnings and lists the options `oru --help` lists, the
entry starts the host with a document in its launch queue (as a path through `gio launch`, and as
a file:// address through its Exec line), and uninstall leaves the prefix as it was.

Usage: install_test.py --build BUILD_DIR [--probe 0|1]
Exits 0 when everything passed, 1 on a failure, 77 (skipped) when a tool a check needs is absent.
Nothing outside a temporary folder is touched: HOME and the XDG folders point into it.
"""
import argparse
import hashlib
import json
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import urllib.parse
import uuid
from pathlib import Path

SOURCE = Path(__file__).resolve().parents[2]
INSTALL = SOURCE / "scripts" / "install.sh"
DOC_TYPES = [
    "application/vnd.openxmlformats-officedocument.wordprocessingml.document",
    "application/vnd.oasis.opendocument.text",
    "text/markdown",
    "text/plain",
]

failures: list[str] = []
skips: list[str] = []


def check(ok: bool, what: str) -> bool:
    print(("ok    " if ok else "FAIL  ") + what, flush=True)
    if not ok:
        failures.append(what)
    return ok


def skip(what: str) -> None:
    print("SKIP  " + what, flush=True)
    skips.append(what)


def tools(*names: str) -> list[str]:
    """The names among `names` that are not on PATH."""
    return [n for n in names if shutil.which(n) is None]


def snapshot(root: Path) -> dict[str, tuple]:
    """Every entry under root with its kind, mode and, for files, content digest."""
    out = {}
    for dirpath, dirnames, filenames in os.walk(root):
        for name in dirnames + filenames:
            p = Path(dirpath) / name
            rel = str(p.relative_to(root))
            st = p.lstat()
            if p.is_symlink():
                out[rel] = ("link", os.readlink(p))
            elif p.is_dir():
                out[rel] = ("dir", st.st_mode)
            else:
                out[rel] = ("file", st.st_mode, hashlib.sha256(p.read_bytes()).hexdigest())
    return out


def run(args, env, **kw) -> subprocess.CompletedProcess:
    return subprocess.run(args, env=env, capture_output=True, text=True, timeout=120, **kw)


def desktop_entry(path: Path) -> dict[str, str]:
    keys = {}
    group = None
    for line in path.read_text(encoding="utf-8").splitlines():
        if line.startswith("["):
            group = line.strip()
        elif group == "[Desktop Entry]" and "=" in line and not line.startswith("#"):
            k, v = line.split("=", 1)
            keys[k.strip()] = v.strip()
    return keys


def option_names(tag: str) -> set[str]:
    """"-o, --output-dir=DIR" -> {"-o", "--output-dir"}."""
    return set(re.findall(r"(?:^|[\s,])(--?[A-Za-z][A-Za-z-]*)", tag))


def help_options(help_text: str) -> set[str]:
    names = set()
    for line in help_text.splitlines():
        if re.match(r"^\s+--?[A-Za-z]", line):
            names |= option_names(re.split(r"\s{2,}", line.strip())[0])
    return names


def help_commands(help_text: str) -> set[str]:
    section = help_text.split("Commands:", 1)[1].split("\n\n", 1)[0] if "Commands:" in help_text else ""
    return {m.group(1) for m in re.finditer(r"^\s{2}([a-z]+)\s", section, re.M)}


def man_section(rendered: str, title: str) -> str:
    m = re.search(r"^" + re.escape(title) + r"\n(.*?)(?=^\S|\Z)", rendered, re.M | re.S)
    return m.group(1) if m else ""


def man_options(rendered: str) -> set[str]:
    names = set()
    for line in man_section(rendered, "OPTIONS").splitlines():
        # A tag sits alone on its line at the section's indentation; descriptions, and paragraphs
        # that merely mention options, read as words.
        if re.fullmatch(r" {7}--?[A-Za-z][\w-]*(=\S+)?(, --?[A-Za-z][\w-]*(=\S+)?)*", line):
            names |= option_names(line.strip())
    return names


def man_commands(rendered: str) -> set[str]:
    return {m.group(1) for m in re.finditer(r"^ {7}([a-z]+)\b", man_section(rendered, "COMMANDS"), re.M)}


# What the page reports: each launched file's name and bytes, read through the launch queue.
PROBE = r"""
const params = await new Promise((resolve, reject) => {
  const timer = setTimeout(() => reject(new Error('no launch files reached the page')), 20000);
  launchQueue.setConsumer((p) => { clearTimeout(timer); resolve(p); });
});
const files = [];
for (const handle of params.files) {
  const file = await handle.getFile();
  files.push({ name: handle.name, bytes: Array.from(new Uint8Array(await file.arrayBuffer())) });
}
return { files };
"""


def processes_with(marker: str) -> list[int]:
    """The processes whose environment holds `marker` (those this test started, and theirs)."""
    found = []
    for entry in Path("/proc").iterdir():
        if not entry.name.isdigit() or int(entry.name) == os.getpid():
            continue
        try:
            if marker.encode() in (entry / "environ").read_bytes().split(b"\0"):
                found.append(int(entry.name))
        except OSError:
            pass
    return found


def stop_all(marker: str) -> None:
    for sig in (signal.SIGTERM, signal.SIGKILL):
        pids = processes_with(marker)
        for pid in pids:
            try:
                os.kill(pid, sig)
            except OSError:
                pass
        deadline = time.monotonic() + 5
        while pids and time.monotonic() < deadline:
            time.sleep(0.1)
            pids = processes_with(marker)
        if not pids:
            return


def launched_files(start, base_env: dict, tmp: Path, label: str):
    """Starts the host through `start(env)`, returns the files its page got, or None."""
    run_dir = tmp / ("gui-" + label)
    data = run_dir / "data"
    # Automatic update checks off, so that the test never reaches for the network.
    (data / "com.orucloud.writer").mkdir(parents=True)
    (data / "com.orucloud.writer" / "update-state.txt").write_text("oru-update-state/1\nautomatic 0\nlast-check 0\n")
    (run_dir / "probe.js").write_text(PROBE)
    result = run_dir / "result.json"
    marker = "ORU_INSTALL_TEST_RUN=" + uuid.uuid4().hex
    env = dict(base_env)
    env.update({
        "XDG_DATA_HOME": str(data), "XDG_CACHE_HOME": str(run_dir / "cache"),
        "XDG_CONFIG_HOME": str(run_dir / "config"), "XDG_DATA_DIRS": "/usr/local/share:/usr/share",
        "ORU_WRITER_PROBE_SCRIPT": str(run_dir / "probe.js"), "ORU_WRITER_PROBE_RESULT": str(result),
    })
    k, v = marker.split("=", 1)
    env[k] = v
    err = open(run_dir / "stderr.txt", "w")
    starter = None
    try:
        starter = start(env, err)
        deadline = time.monotonic() + 45
        while not result.exists() and time.monotonic() < deadline:
            time.sleep(0.2)
    finally:
        stop_all(marker)
        if starter is not None:
            try:
                starter.wait(timeout=10)  # gio ends by itself; the host was stopped above
            except subprocess.TimeoutExpired:
                pass
        err.close()
    if not result.exists():
        print((run_dir / "stderr.txt").read_text(errors="replace"), file=sys.stderr)
        return None
    got = json.loads(result.read_text())
    if "probeError" in got:
        print("probe: " + json.dumps(got), file=sys.stderr)
        return None
    return got["files"]


def main() -> int:
    ap = argparse.ArgumentParser()
    ap.add_argument("--build", required=True, type=Path)
    ap.add_argument("--probe", default="1")
    a = ap.parse_args()
    build = a.build.resolve()
    for exe in ("oru", "oru-writer"):
        if not os.access(build / "bin" / exe, os.X_OK):
            print(f"FAIL  {build / 'bin' / exe} is not built (make host)", flush=True)
            return 1

    tmp = Path(tempfile.mkdtemp(prefix="oru-install-test-"))
    try:
        return checks(build, tmp, a.probe not in ("0", "OFF", "off", "false", ""))
    finally:
        shutil.rmtree(tmp, ignore_errors=True)


def checks(build: Path, tmp: Path, probe: bool) -> int:
    home = tmp / "home"
    prefix = home / ".local"
    share = prefix / "share"
    # What the user had before: a tool of their own, another program's desktop entry.
    (prefix / "bin").mkdir(parents=True)
    (prefix / "bin" / "their-tool").write_text("#!/bin/sh\n")
    (share / "applications").mkdir(parents=True)
    (share / "applications" / "other.desktop").write_text(
        "[Desktop Entry]\nType=Application\nName=Other\nExec=true %F\nMimeType=text/x-other;\n")
    before = snapshot(prefix)

    env = {k: v for k, v in os.environ.items() if not k.startswith(("XDG_", "ORU_", "KDE_", "GNOME_", "MATE_"))}
    env.update({
        "HOME": str(home), "BUILD": str(build), "PREFIX": str(prefix),
        "XDG_DATA_HOME": str(share), "XDG_CONFIG_HOME": str(tmp / "config"),
        "XDG_CONFIG_DIRS": str(tmp / "etc-xdg"), "XDG_DATA_DIRS": str(tmp / "no-system-share"),
        "PATH": str(prefix / "bin") + os.pathsep + os.environ.get("PATH", ""),
        "LC_ALL": "C.UTF-8", "LANG": "C.UTF-8", "LANGUAGE": "",
    })

    # Installed twice: the second install replaces the first without leaving anything of it.
    for n in (1, 2):
        r = run([str(INSTALL), "install"], env)
        if not check(r.returncode == 0, f"install #{n} into {prefix}"):
            print(r.stdout + r.stderr)
            return 1

    installed = {
        "bin/oru-writer": 0o755, "bin/oru": 0o755,
        "share/applications/oru-writer.desktop": 0o644,
        "share/icons/hicolor/192x192/apps/oru-writer.png": 0o644,
        "share/icons/hicolor/512x512/apps/oru-writer.png": 0o644,
        "share/icons/hicolor/scalable/apps/oru-writer.svg": 0o644,
        "share/man/man1/oru.1": 0o644,
    }
    for rel, mode in installed.items():
        p = prefix / rel
        check(p.is_file() and (p.stat().st_mode & 0o777) == mode, f"{rel} installed with mode {mode:o}")
    check((prefix / "bin/oru-writer").read_bytes() == (build / "bin/oru-writer").read_bytes(), "the host is the built one")

    entry_path = share / "applications" / "oru-writer.desktop"
    entry = desktop_entry(entry_path)
    check(entry.get("Exec") == "oru-writer %F", "the entry starts oru-writer with the files")
    check(set(filter(None, entry.get("MimeType", "").split(";"))) == set(DOC_TYPES), "the entry claims the four document types")
    check({"Office", "WordProcessor"} <= set(entry.get("Categories", "").split(";")), "the entry is an office word processor")
    for key in ("Name", "GenericName", "Comment"):
        check(bool(entry.get(key)) and bool(entry.get(key + "[fr]")), f"the entry's {key} is in English and French")
    check(entry.get("Icon") == "oru-writer", "the entry's icon is the installed one")

    if tools("desktop-file-validate"):
        skip("desktop-file-validate is missing (scripts/deps.sh test)")
    else:
        r = run(["desktop-file-validate", str(entry_path)], env)
        check(r.returncode == 0 and not (r.stdout + r.stderr).strip(), "desktop-file-validate passes: " + (r.stdout + r.stderr).strip())

    if tools("xdg-mime"):
        skip("xdg-mime is missing (scripts/deps.sh test)")
    else:
        for t in DOC_TYPES:
            r = run(["xdg-mime", "query", "default", t], env)
            check(r.stdout.strip() == "oru-writer.desktop", f"xdg-mime names oru-writer.desktop for {t} (got {r.stdout.strip()!r})")

    version = run([str(prefix / "bin/oru"), "--version"], env).stdout.strip()
    help_text = run([str(prefix / "bin/oru"), "--help"], env).stdout
    check(bool(help_options(help_text)), "oru --help lists options")
    if tools("man"):
        skip("man is missing (man-db: scripts/deps.sh test)")
    else:
        man_env = dict(env, MANWIDTH="80", MAN_KEEP_FORMATTING="", MANPAGER="cat", PAGER="cat")
        r = run(["man", "--warnings", "-l", str(share / "man/man1/oru.1")], man_env)
        check(r.returncode == 0 and r.stderr == "", "man -l renders the page without warnings: " + r.stderr.strip())
        rendered = re.sub(r".\x08", "", r.stdout)
        for title in ("NAME", "SYNOPSIS", "COMMANDS", "OPTIONS", "EXIT STATUS", "ENVIRONMENT", "EXAMPLES"):
            check(re.search("^" + title + "$", rendered, re.M) is not None, f"the manual page has {title}")
        check(version.removeprefix("oru ") in rendered and "@VERSION@" not in rendered, f"the manual page names {version}")
        for var in ("LC_ALL", "LC_MESSAGES", "LANG", "LANGUAGE"):
            check(re.search(r"\b" + var + r"\b", man_section(rendered, "ENVIRONMENT")) is not None, f"the manual page explains {var}")
        h, m = help_options(help_text), man_options(rendered)
        check(h == m, f"oru --help and the manual page list the same options (only in help: {sorted(h - m)}, only in man: {sorted(m - h)})")
        hc, mc = help_commands(help_text), man_commands(rendered)
        check(bool(hc) and hc == mc, f"oru --help and the manual page list the same commands ({sorted(hc)} / {sorted(mc)})")

    gui(build, tmp, env, entry_path, probe)

    r = run([str(INSTALL), "uninstall"], env)
    check(r.returncode == 0, "uninstall: " + (r.stdout + r.stderr).strip())
    after = snapshot(prefix)
    changed = sorted(set(before) ^ set(after)) + sorted(k for k in set(before) & set(after) if before[k] != after[k])
    check(not changed, f"uninstall leaves the prefix as it was (differs: {changed})")
    r = run([str(INSTALL), "uninstall"], env)
    check(r.returncode != 0 and "nothing to uninstall" in r.stderr, "a second uninstall says there is nothing to remove")

    staged(build, tmp, env)

    if failures:
        print(f"{len(failures)} check(s) failed")
        return 1
    if skips:
        print(f"skipped, a tool is missing: {'; '.join(skips)}")
        return 77
    return 0


def gui(build: Path, tmp: Path, env: dict, entry_path: Path, probe: bool) -> None:
    if not probe:
        skip("the launch through the desktop entry: oru-writer is built without ORU_HOST_PROBE")
        return
    if not os.environ.get("DISPLAY"):
        skip("the launch through the desktop entry: no display (xvfb-run is missing: scripts/deps.sh test)")
        return
    docs = tmp / "docs"
    docs.mkdir()
    (docs / "src.md").write_text("# Launched\n\nFrom the desktop entry.\n")
    base_env = dict(env, DISPLAY=os.environ["DISPLAY"])
    if "XAUTHORITY" in os.environ:
        base_env["XAUTHORITY"] = os.environ["XAUTHORITY"]

    # A real document, written by the installed command line.
    doc = docs / "Report One.docx"
    r = run([str(Path(env["PREFIX"]) / "bin/oru"), "convert", str(docs / "src.md"), str(doc)], env)
    if not check(r.returncode == 0 and doc.is_file(), "the installed oru writes a .docx: " + r.stderr.strip()):
        return
    want = list(doc.read_bytes())

    if tools("gio"):
        skip("gio launch: gio is missing (libglib2.0-bin: scripts/deps.sh test)")
    else:
        files = launched_files(
            lambda e, err: subprocess.Popen(["gio", "launch", str(entry_path), str(doc)], env=e, stdout=err, stderr=err),
            base_env, tmp, "gio")
        check(files is not None and [f["name"] for f in files] == [doc.name] and files[0]["bytes"] == want,
              "gio launch of the entry puts the .docx in the host's launch queue")

    # The entry's own Exec line with the document as a file:// address, as file managers pass it.
    named = docs / "Résumé #2 (final).docx"
    shutil.copyfile(doc, named)
    uri = "file://" + urllib.parse.quote(str(named))
    exec_args = [uri if a == "%F" else a for a in desktop_entry(entry_path)["Exec"].split()]
    files = launched_files(lambda e, err: subprocess.Popen(exec_args, env=e, stdout=err, stderr=err), base_env, tmp, "uri")
    check(files is not None and [f["name"] for f in files] == [named.name] and files[0]["bytes"] == want,
          f"the Exec line with {uri} puts the .docx in the host's launch queue")


def staged(build: Path, tmp: Path, env: dict) -> None:
    """A package build: DESTDIR in front of PREFIX, no database touched, and a manifest that
    names a path outside the prefix is refused before anything is removed."""
    stage = tmp / "stage"
    senv = dict(env, DESTDIR=str(stage) + "/", PREFIX="/usr")
    r = run([str(INSTALL), "install"], senv)
    check(r.returncode == 0 and (stage / "usr/bin/oru-writer").is_file() and (stage / "usr/share/man/man1/oru.1").is_file(),
          "install with DESTDIR stages under it: " + r.stderr.strip())
    check(not (stage / "usr/share/applications/mimeinfo.cache").exists(), "a staged install leaves the databases to the package")

    manifest = stage / "usr/share/oru-writer/installed-files"
    victim = tmp / "victim.txt"
    victim.write_text("keep")
    good = manifest.read_text()
    sha = hashlib.sha256(b"keep").hexdigest()
    for bad in (f"file {sha} ../../victim.txt", f"file {sha} {victim}", "dir ../..", "remove everything"):
        manifest.write_text(good + bad + "\n")
        r = run([str(INSTALL), "uninstall"], senv)
        check(r.returncode != 0 and victim.exists() and (stage / "usr/bin/oru").exists(),
              f"a manifest entry {bad!r} is refused and nothing is removed")
    manifest.write_text(good)

    # A file changed since the install is the user's now: kept, and its folder with it.
    (stage / "usr/bin/oru").write_text("#!/bin/sh\n# my own\n")
    r = run([str(INSTALL), "uninstall"], senv)
    left = sorted(str(p.relative_to(stage)) for p in stage.rglob("*") if not p.is_dir())
    check(r.returncode == 0 and left == ["usr/bin/oru"] and "changed since" in r.stderr,
          f"uninstall keeps a file changed since the install and removes the rest (left: {left})")


if __name__ == "__main__":
    sys.exit(main())
