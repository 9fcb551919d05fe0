#!/usr/bin/env bash
# Installs the desktop program and the command line like any desktop program, and removes them again.
# Usage: scripts/install.sh install|uninstall
#   PREFIX   where to install (default ~/.local; /usr/local for every user of the machine)
#   DESTDIR  a staging root put in front of PREFIX, for packages (default none)
#   BUILD    the build folder that holds bin/oru-writer and bin/oru (default build)
# Installed: bin/oru-writer, bin/oru, the desktop entry, the icons in the hicolor theme and the
# manual page oru(1). Every file and folder the install creates goes into a manifest under the
# prefix as soon as it exists, so that uninstall removes exactly those, even after an install that
# stopped half-way, and leaves alone what was there before or was changed since.
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
action="${1:-}"
prefix="${PREFIX:-$HOME/.local}"
destdir="${DESTDIR:-}"
build="${BUILD:-build}"
[[ "$build" = /* ]] || build="$root/$build"

die() { echo "install.sh: $*" >&2; exit 1; }

[[ "$prefix" = /* ]] || die "PREFIX must be an absolute path, not \"$prefix\""
prefix="${prefix%/}"
destdir="${destdir%/}"
dest="$destdir$prefix"
manifest_rel="share/oru-writer/installed-files"
manifest="$dest/$manifest_rel"

# What goes where: source, path under the prefix, mode.
files=(
  "$build/bin/oru-writer|bin/oru-writer|0755"
  "$build/bin/oru|bin/oru|0755"
  "$root/data/oru-writer.desktop|share/applications/oru-writer.desktop|0644"
  "$root/web/static/icons/icon-192.png|share/icons/hicolor/192x192/apps/oru-writer.png|0644"
  "$root/web/static/icons/icon-512.png|share/icons/hicolor/512x512/apps/oru-writer.png|0644"
  "$root/web/static/icons/icon.svg|share/icons/hicolor/scalable/apps/oru-writer.svg|0644"
  "$root/data/oru.1|share/man/man1/oru.1|0644"
)

# The manifest: one entry a line, paths relative to the prefix, in the order they were made.
#   dir REL           a folder the install created
#   file SHA256 REL   a file the install wrote, with its digest
#   cache REL         a database file the install's update created
entries=()
write_manifest() {
  printf '%s\n' "# oru-writer: what was installed under this prefix (scripts/install.sh uninstall reads it)" \
    "${entries[@]}" > "$manifest.new"
  mv -f "$manifest.new" "$manifest"
}
record() {
  entries+=("$1")
  [ -d "$(dirname "$manifest")" ] && write_manifest
  return 0
}

# Creates the folders of REL under the prefix that are missing, recording each.
make_dirs() {
  local rel="$1" path="" part
  local IFS=/
  for part in $rel; do
    path="${path:+$path/}$part"
    if [ ! -d "$dest/$path" ]; then
      mkdir "$dest/$path"
      record "dir $path"
    fi
  done
}

digest() { sha256sum "$1" | cut -d' ' -f1; }

# Lives out of the way of set -e: a database that cannot be updated is noted, not fatal.
update_databases() {
  local apps="$dest/share/applications" icons="$dest/share/icons/hicolor"
  if [ -n "$destdir" ]; then
    echo "install.sh: staged under DESTDIR; the desktop database is the package's to update"
    return 0
  fi
  if [ -d "$apps" ]; then
    if command -v update-desktop-database >/dev/null; then
      update-desktop-database -q "$apps" || echo "install.sh: update-desktop-database failed on $apps" >&2
    else
      echo "install.sh: update-desktop-database not found (desktop-file-utils): file managers may not offer the writer until it runs" >&2
    fi
  fi
  # A theme folder without a cache is read directly; one with a cache is read through it only.
  if [ -f "$icons/icon-theme.cache" ] && command -v gtk-update-icon-cache >/dev/null; then
    gtk-update-icon-cache -q -t -f "$icons" || echo "install.sh: gtk-update-icon-cache failed on $icons" >&2
  fi
  return 0
}

# Reads and checks the manifest into `entries`; refuses one that names anything outside the prefix.
read_manifest() {
  entries=()
  local line
  while IFS= read -r line || [ -n "$line" ]; do
    case "$line" in '#'*|'') continue ;; esac
    local rel="${line##* }"
    case "$line" in
      "dir "*|"cache "*) [[ "$line" =~ ^(dir|cache)\ [^\ ]+$ ]] || die "$manifest: bad entry \"$line\"" ;;
      "file "*) [[ "$line" =~ ^file\ [0-9a-f]{64}\ [^\ ]+$ ]] || die "$manifest: bad entry \"$line\"" ;;
      *) die "$manifest: bad entry \"$line\"" ;;
    esac
    case "/$rel/" in
      //|*/../*|*/./*|*//*) die "$manifest: \"$rel\" is not a path inside the prefix" ;;
    esac
    [[ "$rel" = /* ]] && die "$manifest: \"$rel\" is not a path inside the prefix"
    entries+=("$line")
  done < "$manifest"
}

uninstall() {
  [ -f "$manifest" ] || die "nothing to uninstall under $dest ($manifest_rel is missing)"
  read_manifest
  local entry rel sum made_cache=()
  for entry in "${entries[@]}"; do
    rel="${entry##* }"
    case "$entry" in
      "file "*)
        sum="${entry#file }"; sum="${sum%% *}"
        [ -e "$dest/$rel" ] || [ -L "$dest/$rel" ] || continue
        if [ -f "$dest/$rel" ] && [ ! -L "$dest/$rel" ] && [ "$(digest "$dest/$rel")" = "$sum" ]; then
          rm -f "$dest/$rel"
        else
          echo "install.sh: kept $dest/$rel: it changed since it was installed" >&2
        fi ;;
      "cache "*) made_cache+=("$rel") ;;
    esac
  done

  # A cache the install created goes (the prefix did without one before); any other is brought up
  # to date.
  local apps="$dest/share/applications" cache
  for cache in "${made_cache[@]}"; do rm -f "$dest/$cache"; done
  if [ -z "$destdir" ] && [ -f "$apps/mimeinfo.cache" ] && command -v update-desktop-database >/dev/null; then
    update-desktop-database -q "$apps" || true
  fi
  local icons="$dest/share/icons/hicolor"
  if [ -z "$destdir" ] && [ -f "$icons/icon-theme.cache" ] && command -v gtk-update-icon-cache >/dev/null; then
    gtk-update-icon-cache -q -t -f "$icons" || true
  fi

  rm -f "$manifest" "$manifest.new"
  # Folders last, deepest first; one that holds something else stays.
  local i
  for ((i = ${#entries[@]} - 1; i >= 0; i--)); do
    case "${entries[i]}" in
      "dir "*) rmdir "$dest/${entries[i]#dir }" 2>/dev/null || true ;;
    esac
  done
  echo "install.sh: removed ORU Writer from $dest"
}

# When the install fails half-way: no half file stays, and the manifest says what was made.
stopped() {
  [ -n "$tmp" ] && rm -f "$tmp"
  echo "install.sh: the install stopped; what it made is listed in $manifest (make uninstall removes it)" >&2
}

install() {
  local spec src rel mode
  for spec in "${files[@]}"; do
    src="${spec%%|*}"
    [ -f "$src" ] || die "$src is missing: build it first (make)"
  done
  if [ -f "$manifest" ]; then
    echo "install.sh: replacing the earlier install under $dest"
    uninstall >/dev/null
  fi
  mkdir -p "$dest"
  local version
  version="$("$build/bin/oru" --version 2>/dev/null | sed -n 's/^oru //p' | head -n 1)"
  [[ "$version" =~ ^[0-9A-Za-z.+~-]+$ ]] || die "$build/bin/oru --version gave no version"

  entries=()
  make_dirs "$(dirname "$manifest_rel")"
  write_manifest
  local had_cache=0
  [ -f "$dest/share/applications/mimeinfo.cache" ] && had_cache=1
  tmp=""
  trap stopped EXIT
  for spec in "${files[@]}"; do
    IFS='|' read -r src rel mode <<< "$spec"
    make_dirs "$(dirname "$rel")"
    tmp="$dest/$rel.new"
    if [ "$rel" = share/man/man1/oru.1 ]; then
      sed "s/@VERSION@/$version/g" "$src" > "$tmp"
    else
      cp "$src" "$tmp"
    fi
    chmod "$mode" "$tmp"
    # Renamed into place: a running copy of the program keeps its file, and no half file is left.
    mv -f "$tmp" "$dest/$rel"
    tmp=""
    record "file $(digest "$dest/$rel") $rel"
  done
  trap - EXIT
  update_databases
  if [ "$had_cache" = 0 ] && [ -f "$dest/share/applications/mimeinfo.cache" ]; then
    record "cache share/applications/mimeinfo.cache"
  fi
  echo "install.sh: installed ORU Writer $version under $dest"
}

case "$action" in
  install) install ;;
  uninstall) uninstall ;;
  *) echo "usage: scripts/install.sh install|uninstall   (PREFIX, DESTDIR, BUILD in the environment)" >&2; exit 2 ;;
esac
