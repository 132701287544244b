#!/bin/sh
# Compiles each toolkit header alone, so that every one of them can be
# included first and by itself. Usage: check_headers_alone.sh CXX
cxx=${1:-c++}
bad=0
for h in src/hr/*.h; do
    if ! printf '#include "%s"\n' "$h" | "$cxx" -std=c++20 -fsyntax-only -I. -x c++ -; then
        echo "$h: does not compile on its own"
        bad=1
    fi
done
exit $bad
