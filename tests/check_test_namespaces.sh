#!/bin/sh
# Lists every test source whose code is not in the namespace named after the
# file, and fails if there is one.
bad=0
for f in $(find tests -name '*_test.cpp'); do
    ns=$(basename "$f" .cpp | tr -c 'A-Za-z0-9_\n' '_')
    case "$ns" in [0-9]*) ns="file_$ns" ;; esac
    if ! grep -q "^namespace $ns {" "$f"; then
        echo "$f: put the file's code in 'namespace $ns { ... }' after its includes"
        bad=1
    fi
done
exit $bad
