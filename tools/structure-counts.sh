#!/usr/bin/env bash
# Prints three measures of the game program's structure:
#  - the public functions of `Game` (every function declared in a public section of
#    frame/Game.h; friends and deleted functions left out, each overload counted, constructor
#    and destructor not);
#  - the files that include "frame/Game.h";
#  - the `#include "folder/..."` lines between folders, by source folder and target folder
#    (a folder is the first path component, or the first two for platform/ and ai/).
# Usage: structure-counts.sh [source folder]
set -euo pipefail
root=${1:-$(cd "$(dirname "$0")/.." && pwd)}
cd "$root"

echo "== Game public functions"
awk '
    /^class Game / { inside = 1; next }
    inside && /^};/ { inside = 0 }
    !inside { next }
    /^public:/ { pub = 1; next }
    /^(private|protected):/ { pub = 0; next }
    !pub { next }
    /^ *\/\// { next }
    /friend / || /= *delete/ { next }
    /^    [A-Za-z_~]/ && /\(/ {
        line = $0
        sub(/\(.*/, "", line)
        n = split(line, words, /[ \t*&]+/)
        name = words[n]
        if (name == "Game" || name == "~Game" || name == "operator=") next
        print "  " name
        count++
    }
    END { print "total " count }
' frame/Game.h

echo "== Files including frame/Game.h"
git ls-files '*.h' '*.cpp' | xargs grep -l '#include "frame/Game.h"' | wc -l

echo "== #include lines between folders (source -> target: count)"
# One grep over every tracked source; awk maps both ends of each line to their folders.
git ls-files '*.h' '*.cpp' | xargs grep -H -o '^#include "[a-z_]*/[A-Za-z_/]*' |
    awk -F: '
        function folder(path,    parts, n) {
            n = split(path, parts, "/")
            if ((parts[1] == "platform" || parts[1] == "ai") && n > 2) return parts[1] "/" parts[2]
            return parts[1]
        }
        {
            target = $2
            sub(/^#include "/, "", target)
            from = folder($1)
            to = folder(target)
            if (from != to) count[from " -> " to]++
        }
        END { for (pair in count) printf "  %-32s %4d\n", pair, count[pair] }
    ' | sort
