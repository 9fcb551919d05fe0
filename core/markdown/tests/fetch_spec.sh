#!/bin/sh
# Makes the CommonMark examples available to the commonmark_spec test: the shared corpus when it
# is there, else the commonmark-spec npm package installed into the build folder. Never fails: the
# test itself notes when no data can be had.
corpus="$1"
dest="$2"
[ -f "$corpus/markdown/commonmark/spec.json" ] && exit 0
[ -f "$dest/node_modules/commonmark-spec/spec.txt" ] && exit 0
if command -v npm >/dev/null 2>&1; then
  mkdir -p "$dest" && npm install --silent --no-audit --no-fund --prefix "$dest" commonmark-spec@0.31.2 \
    || echo "note: npm could not install commonmark-spec"
fi
exit 0
