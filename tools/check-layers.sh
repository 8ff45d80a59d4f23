#!/usr/bin/env bash
# Checks every include of the layered folders against the layer order of ARCHITECTURE.md.
#
# ARCHITECTURE.md names each chain of layers on a line of its own, bottom first:
#     game: core -> platform -> ... -> app
# A file of a layer may include its own layer and the layers before it in its chain; an include
# of a later layer, or of a folder outside the chain, fails. There are no exceptions.
# Usage: check-layers.sh [source folder]
set -euo pipefail
root=${1:-$(cd "$(dirname "$0")/.." && pwd)}
doc="$root/ARCHITECTURE.md"
[ -f "$doc" ] || { echo "check-layers: $doc not found" >&2; exit 2; }

declare -A rank chain
chains=0
while IFS= read -r line; do
    name=${line%%:*}
    i=0
    for layer in $(echo "${line#*:}" | sed 's/->/ /g'); do
        # A layer shared by several chains (core) keeps the rank of its first.
        if [ -z "${rank[$layer]:-}" ]; then
            rank[$layer]=$i
            chain[$layer]=$name
        fi
        i=$((i + 1))
    done
    chains=$((chains + 1))
done < <(grep -E '^    [a-z]+: [a-z/]+( -> [a-z/]+)+ *$' "$doc" | sed 's/^    //')
[ "$chains" -gt 0 ] || { echo "check-layers: no layer chain found in $doc" >&2; exit 2; }

# Sets `found` to the layer a path belongs to: its longest leading folder that names a layer.
# It sets a variable, not its output, so that the walk over every include forks no subshell.
layer_of() {
    found=
    local dir=${1%/*}
    while [ -n "$dir" ] && [ "$dir" != "$1" ]; do
        [ -n "${rank[$dir]:-}" ] && { found=$dir; return; }
        [ "$dir" = "${dir%/*}" ] && break
        dir=${dir%/*}
    done
}

cd "$root"
failures=0
for layer in "${!rank[@]}"; do
    [ -d "$layer" ] || continue
    # One grep per layer reads the includes of all its files ("file:#include ...").
    while IFS= read -r line; do
        file=${line%%:#include *}
        header=${line#"$file":\#include \"}
        header=${header%\"}
        layer_of "$file"
        [ "$found" = "$layer" ] || continue
        layer_of "$header"
        target=$found
        [ -n "$target" ] || [ -d "${header%%/*}" ] || continue  # a system or third-party header
        if [ -n "$target" ] && [ "$target" = "$layer" ]; then
            continue
        fi
        if [ -n "$target" ] && [ "${chain[$target]}" = "${chain[$layer]}" -o "$target" = core ] &&
           [ "${rank[$target]}" -lt "${rank[$layer]}" ]; then
            continue
        fi
        echo "check-layers: $file includes $header: ${target:-${header%%/*}} is not below $layer" >&2
        failures=$((failures + 1))
    done < <(find "$layer" -maxdepth 1 -type f \( -name '*.h' -o -name '*.cpp' \) -print0 | sort -z |
        xargs -0 -r grep -oHE '^#include "[^"]+"' || true)
done

if [ "$failures" -gt 0 ]; then
    echo "check-layers: $failures include(s) against the layer order of ARCHITECTURE.md" >&2
    exit 1
fi
echo "check-layers: every include follows the layer order"
