#!/usr/bin/env bash
# Fails when an object file calls a template instance or inline function that it did not emit
# itself while another object file did: it links only as long as that other file keeps
# emitting it, and an optimised build, which inlines more and emits less, fails to link. Such a
# file uses a template whose definition it does not see. Tables of classes (vtables, type
# information), which the compiler emits by rule of the class's first virtual function, are
# left out.
# Usage: check.sh FILE... (object files; others, such as precompiled headers, are skipped)
set -euo pipefail
objects=()
for file in "$@"; do
    [[ "$file" == *.o ]] && objects+=("$file")
done
nm -A "${objects[@]}" | awk '
    # nm -A: "file: [address] type name"
    { file = $1; sub(/:$/, "", file); type = $(NF - 1); name = $NF }
    name ~ /^_ZT[VIS]/ { next }
    type == "W" || type == "V" { emitted[name] = 1; next }
    type == "U" { used[file, name] = 1 }
    END {
        status = 0
        for (key in used) {
            split(key, part, SUBSEP)
            if (part[2] in emitted) {
                print part[1] " uses what it does not define: " part[2]
                status = 1
            }
        }
        exit status
    }' | c++filt
