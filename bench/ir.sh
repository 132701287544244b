#!/usr/bin/env bash
# Instructions per evaluation of the curve and surface evaluators, counted
# by callgrind over the measured loops of the benchmarks only (the regions
# marked in bench/ir_region.h). Exact and repeatable, unlike times on a
# shared machine. Kernel curves are evaluated through the class dispatcher
# on a curve, whose current span is the kernel's hint.
# Usage: bench/ir.sh [build directory]  (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
bin=$build/bench/zelko_bench

if ! command -v valgrind >/dev/null; then
    sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    export DEBIAN_FRONTEND=noninteractive
    $sudo apt-get update -qq
    $sudo apt-get install -y -qq --no-install-recommends valgrind
    # The benchmarks mark their loops only when built with its headers.
    touch bench/ir_region.h
fi
cmake --build "$build" -j2 --target zelko_bench >/dev/null

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# ir NAME: instructions per evaluation of benchmark NAME. A minimum time of
# a nanosecond makes the benchmark run one pass of its loop, so the count of
# evaluations it reports matches the instructions collected.
ir() {
    local f=${1//\//_}  # (a benchmark's arguments follow slashes)
    local out=$tmp/$f.cg json=$tmp/$f.json
    valgrind --tool=callgrind --collect-atstart=no --callgrind-out-file="$out" \
        "$bin" --benchmark_filter="^$1\$" --benchmark_min_time=0.000000001 \
        --benchmark_format=json >"$json" 2>"$tmp/$f.log"
    local total evals
    total=$(sed -n 's/^summary: *\([0-9]*\).*/\1/p' "$out")
    if [ -z "$total" ] || [ "$total" -eq 0 ]; then
        echo "bench/ir.sh: nothing counted for $1 (see $tmp/$f.log)" >&2
        cat "$tmp/$f.log" >&2
        exit 1
    fi
    evals=$(sed -n 's/.*"evals": *\([0-9.e+]*\).*/\1/p' "$json" | head -1)
    awk -v t="$total" -v e="$evals" 'BEGIN { if (e > 0) printf "%.0f", t / e; else printf "?" }'
}

row() {  # row TEXT HR_BENCH NK_BENCH HR_TARGET NK_TARGET
    local hr nk="-"
    hr=$(ir "$2")
    [ "$3" = "-" ] || nk=$(ir "$3")
    printf '%-44s %10s %8s   %s / %s\n' "$1" "$hr" "$nk" "$4" "$5"
}

printf '%-44s %10s %8s   %s\n' "case (span hint handed back)" "HR_" "nk_" "target HR_ / nk_"
row "curve point" BM_EvNurbPointHint BM_NkCrvEval1Point 250 350
row "point + first and second derivatives" BM_EvNurb2DerHint BM_NkCrvEval1_2Der 550 650
row "rational quadratic circle (4 spans) point" BM_EvNurbCirclePointHint BM_NkCircleEval1Point 300 400
row "rational cubic circle (13 poles) point" BM_EvNurbCubicCirclePointHint - 250 -
row "bicubic surface point" BM_HrSrfPoint BM_NkSrfPoint 900 1000
row "surface point + Su + Sv" BM_HrSrfD1 BM_NkSrfD1 1400 1500
row "HR_LengthNurb of the cubic, tolerance 1e-9" BM_LengthNurb - 450000 -

# A line against analytic surfaces, points and line parameters only, beside
# OpenCASCADE's analytic intersection (IntAna) on the same line and surface.
peer() {  # peer TEXT OURS PEER TARGET_RATIO
    local ours theirs
    ours=$(ir "$2")
    theirs=$(ir "$3")
    printf '%-44s %10s %8s   %s\n' "$1" "$ours" "$theirs" \
        "$(awk -v a="$ours" -v b="$theirs" -v m="$4" 'BEGIN { if (m == "-") printf "%.2f", a / b; else printf "%.2f (at most %s)", a / b, m }')"
}
echo
printf '%-44s %10s %8s   %s\n' "line against (points only)" "nk_" "IntAna" "ratio"
peer "line / cylinder" "BM_LinePoints/0" "BM_PeerLineQuadricIntAna/0" 1.5
peer "line / cone" "BM_LinePoints/1" "BM_PeerLineQuadricIntAna/1" -
peer "line / sphere" "BM_LinePoints/2" "BM_PeerLineQuadricIntAna/2" -
peer "line / plane" "BM_LinePoints/3" "BM_PeerLinePlaneTorusIntAna/3" -
peer "line / torus" "BM_LinePoints/4" "BM_PeerLinePlaneTorusIntAna/4" -

# Meshing kernel shells to a chord limit beside OpenCASCADE's BRepMesh
# (bench/nk_mesh_bench.cpp): instructions per meshing of the shell.
# Shapes: 0 sphere (radius 10), 1 box less cylinder, 2 tube, 3 bump slab,
# 4 slab with hole; limits 0 (0.1), 1 (0.01), 2 (0.001). IR_MESH_CASES
# narrows the list (e.g. "3/1 4/1"); OpenCASCADE's finest sphere takes
# minutes under callgrind.
echo
printf '%-44s %10s %8s   %s\n' "meshing (shape/limit)" "ours" "BRepMesh" "ratio (at most 1.2)"
for c in ${IR_MESH_CASES:-0/0 0/1 0/2 1/0 1/1 1/2 3/0 3/1 3/2 4/0 4/1 4/2}; do
    peer "mesh $c" "BM_KernelMesh/$c" "BM_OcctMesh/$c" 1.2
done
