#!/bin/sh
# Lists every test or benchmark source whose code is not in the namespace
# named after the file, and fails if there is one (both compile several files
# to a translation unit). One awk reads every file: a process per file made
# this check take a minute on a busy machine.
{ find tests -name '*_test.cpp'; find bench -name '*_bench.cpp'; } | sort | xargs awk '
FNR == 1 {
    if (file != "" && !found) { print file ": put the file'"'"'s code in '"'"'namespace " ns " { ... }'"'"' after its includes"; bad = 1 }
    file = FILENAME; found = 0
    ns = FILENAME; sub(/.*\//, "", ns); sub(/\.cpp$/, "", ns); gsub(/[^A-Za-z0-9_]/, "_", ns)
    if (ns ~ /^[0-9]/) ns = "file_" ns
}
!found && index($0, "namespace " ns " {") == 1 { found = 1 }
END {
    if (file != "" && !found) { print file ": put the file'"'"'s code in '"'"'namespace " ns " { ... }'"'"' after its includes"; bad = 1 }
    exit bad
}'
