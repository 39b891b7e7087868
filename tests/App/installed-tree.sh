#!/bin/sh
# Installs the build tree into a temporary prefix and checks what landed there: the two
# programs, the resources, a valid desktop entry and its icon; then runs the installed application the
# way app-client.mjs does. Arguments: the build folder, the node script.
set -eu
build=$1
client=$2
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT

cmake --install "$build" --prefix "$prefix" >/dev/null
for file in bin/quorvane bin/quorv-mcp-bridge share/quorvane/ReleaseConfiguration.json \
            share/quorvane/logo/quorvane.svg share/quorvane/icons/film.svg \
            share/applications/quorvane.desktop share/icons/hicolor/scalable/apps/quorvane.svg; do
  [ -e "$prefix/$file" ] || { echo "missing from the installed tree: $file"; exit 1; }
done
[ -x "$prefix/bin/quorvane" ] && [ -x "$prefix/bin/quorv-mcp-bridge" ]
desktop-file-validate "$prefix/share/applications/quorvane.desktop"
node "$client" "$prefix/bin/quorvane" "$prefix/bin/quorv-mcp-bridge"
