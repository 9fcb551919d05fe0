#!/usr/bin/env bash
# Installs what the build and the tests need and is missing, on a Debian machine.
# Usage: scripts/deps.sh [build|test|bench|fuzz|office]...   (default: build)
# Each group adds packages; nothing is installed that is already there, and apt-get update runs
# at most once per call.
set -euo pipefail
cd "$(dirname "$0")/.."

groups=("$@")
[ ${#groups[@]} -eq 0 ] && groups=(build)

pkgs=()
for g in "${groups[@]}"; do
  case "$g" in
    build) pkgs+=(build-essential ccache cmake ninja-build pkg-config python3 libgtest-dev libgmock-dev libbenchmark-dev
                  emscripten brotli libbrotli-dev libwebkit2gtk-4.1-dev libcurl4-openssl-dev libsodium-dev
                  nlohmann-json3-dev zlib1g-dev unicode-data fonts-liberation2 fonts-crosextra-carlito
                  fonts-crosextra-caladea zip unzip) ;;
    test)  pkgs+=(chromium xvfb xauth openssl minisign desktop-file-utils xdg-utils man-db libglib2.0-bin) ;;
    bench) pkgs+=(libdeflate-dev libxml2-dev libpugixml-dev cmark-gfm libmd4c-dev libmd4c-html0-dev libcmark-gfm-dev libcmark-gfm-extensions-dev valgrind) ;;
    fuzz)  pkgs+=(clang-16 libclang-rt-16-dev llvm-16) ;;
    office) pkgs+=(libreoffice-writer-nogui pandoc) ;;
    *) echo "deps.sh: unknown group $g" >&2; exit 2 ;;
  esac
done

missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
command -v node >/dev/null && command -v npm >/dev/null || missing+=(nodejs npm)

if [ ${#missing[@]} -gt 0 ]; then
  echo "deps: installing ${missing[*]}"
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update -q
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# The page's toolchain, pinned by the lock file.
if [ ! -d web/node_modules ] || [ web/package-lock.json -nt web/node_modules/.package-lock.json ]; then
  (cd web && npm ci --no-audit --no-fund)
fi
