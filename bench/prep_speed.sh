#!/usr/bin/env bash
# The read preparation tool of this build against a reference build of it
# (by default the one of git ref main, built here in a temporary directory),
# side by side on the CTCF reads and on the same reads replicated with
# jittered positions, with the command line the R package uses.  Runs take
# turns; each tool's best wall and CPU time of the runs is shown, with the
# ratio ours / reference, and both run directories must be byte-identical.
set -euo pipefail

usage() {
    cat <<'EOF_USAGE'
usage: bench/prep_speed.sh [options]
  --vs BIN        the reference brenvik-prep (default: built from --ref)
  --ref REF       git ref whose brenvik-prep is the reference (default main)
  --build DIR     our build directory (default build)
  --data DIR      folder with CTCF_ChIP_200K.bed.gz and CTCF_Control_200K.bed.gz (default ../shared/data)
  --sizes LIST    replication factors, space or comma separated (default "1 10")
  --runs N        timed runs of each tool at each size (default 3)
  --workdir DIR   replicated reads and run directories (default $TMPDIR/brenvik-prep-speed)
EOF_USAGE
}

root=$(cd "$(dirname "$0")/.." && pwd)
vs=""
ref=main
build="$root/build"
data="$root/../shared/data"
sizes="1 10"
runs=3
work="${TMPDIR:-/tmp}/brenvik-prep-speed"
while [ $# -gt 0 ]; do
    case "$1" in
        --vs) vs=$2; shift 2 ;;
        --ref) ref=$2; shift 2 ;;
        --build) build=$2; shift 2 ;;
        --data) data=$2; shift 2 ;;
        --sizes) sizes=${2//,/ }; shift 2 ;;
        --runs) runs=$2; shift 2 ;;
        --workdir) work=$2; shift 2 ;;
        -h|--help) usage; exit 0 ;;
        *) echo "bench/prep_speed.sh: unknown option $1" >&2; usage >&2; exit 2 ;;
    esac
done

die() { echo "bench/prep_speed.sh: $*" >&2; exit 1; }
for n in "$runs" $sizes; do [[ "$n" =~ ^[1-9][0-9]*$ ]] || die "not a whole number from 1: $n"; done
[ -x /usr/bin/time ] || die "/usr/bin/time is missing: apt-get install time"
ours="$build/brenvik-prep"
[ -x "$ours" ] || die "no $ours (run make build)"
mkdir -p "$work/data"
work=$(cd "$work" && pwd)

if [ -z "$vs" ]; then
    # Only the tool is built, from the ref's own sources.
    src="$work/ref-src"
    rm -rf "$src" "$work/ref-build"
    mkdir -p "$src"
    git -C "$root" archive "$ref" | tar -x -C "$src" || die "cannot export git ref $ref"
    echo "building brenvik-prep of $ref ($(git -C "$root" rev-parse --short "$ref"))" >&2
    { cmake -S "$src" -B "$work/ref-build" -DCMAKE_BUILD_TYPE=RelWithDebInfo &&
      cmake --build "$work/ref-build" --target brenvik-prep -j "$(nproc)"; } >"$work/ref-build.log" 2>&1 ||
        die "building the reference failed: see $work/ref-build.log"
    vs="$work/ref-build/brenvik-prep"
fi
[ -x "$vs" ] || die "no reference tool $vs"

chip1="$data/CTCF_ChIP_200K.bed.gz"
control1="$data/CTCF_Control_200K.bed.gz"
for f in "$chip1" "$control1"; do [ -r "$f" ] || die "cannot read $f (give --data DIR)"; done

inputs() { # size -> "chip control"
    local s=$1
    if [ "$s" -eq 1 ]; then echo "$chip1 $control1"; return; fi
    local chip="$work/data/chip.x$s.bed.gz" control="$work/data/control.x$s.bed.gz"
    # The jitter and seeds of bench/compare's defaults.
    [ -s "$chip" ] || "$root/bench/replicate-reads" "$chip1" "$s" 100 1 >"$chip"
    [ -s "$control" ] || "$root/bench/replicate-reads" "$control1" "$s" 100 2 >"$control"
    echo "$chip $control"
}

# One run: "wall cpu rss_kb" appended to FILE; the run directory is kept.
timed() { # file tool chip control outdir
    local t="$work/time.$$"
    rm -rf "$5"
    /usr/bin/time -f "%e %U %S %M" -o "$t" "$2" --chip "$3" --control "$4" --outdir "$5" \
        --fragment-length 200 --window-size 100000 --min-mapq 0 --format auto --genome hg19 \
        >"$5.log" 2>&1 || die "$2 failed: see $5.log"
    awk '{ printf "%s %.2f %s\n", $1, $2 + $3, $4 }' "$t" >>"$1"
    rm -f "$t"
}

best() { # file column -> the smallest value in it
    sort -g -k "$2,$2" "$1" | head -n 1 | awk -v c="$2" '{ print $c }'
}

printf '%-5s %9s | %8s %8s %6s | %8s %8s %6s | %9s %9s | %s\n' size reads "wall" "ref" ratio "cpu" "ref" ratio \
    "rss kB" "ref" "output"
for s in $sizes; do
    read -r chip control <<<"$(inputs "$s")"
    reads=$(zcat "$chip" "$control" | wc -l)
    rm -f "$work/ours.$s" "$work/ref.$s"
    for ((r = 1; r <= runs; r++)); do
        timed "$work/ours.$s" "$ours" "$chip" "$control" "$work/run-ours"
        timed "$work/ref.$s" "$vs" "$chip" "$control" "$work/run-ref"
    done
    same=identical
    diff -r "$work/run-ours" "$work/run-ref" >/dev/null || same=DIFFERENT
    ow=$(best "$work/ours.$s" 1) rw=$(best "$work/ref.$s" 1)
    oc=$(best "$work/ours.$s" 2) rc=$(best "$work/ref.$s" 2)
    om=$(best "$work/ours.$s" 3) rm_=$(best "$work/ref.$s" 3)
    printf '%-5s %9d | %8.2f %8.2f %6.2f | %8.2f %8.2f %6.2f | %9d %9d | %s\n' "${s}x" "$reads" "$ow" "$rw" \
        "$(awk -v a="$ow" -v b="$rw" 'BEGIN { print (b > 0 ? a / b : 0) }')" "$oc" "$rc" \
        "$(awk -v a="$oc" -v b="$rc" 'BEGIN { print (b > 0 ? a / b : 0) }')" "$om" "$rm_" "$same"
    rm -rf "$work/run-ours" "$work/run-ref" "$work/run-ours.log" "$work/run-ref.log"
    [ "$same" = identical ] || die "the run directories differ at ${s}x"
done
echo "best of $runs runs each; wall and CPU (user + system) in seconds; reads = ChIP + control" >&2
