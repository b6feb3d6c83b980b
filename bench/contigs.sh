#!/usr/bin/env bash
# brenvik-prep on a draft assembly: many scaffolds (10,000 by default, their
# lengths spread from 2 kb to about 2 Mb) against the same number of reads on
# a genome of 24 chromosomes, in BED (reads in scaffold order and shuffled,
# which makes the tool reopen its per-contig files) and in BAM.  Prints wall
# time, CPU time and peak memory of each run side by side.
set -euo pipefail

usage() {
    cat <<'EOF_USAGE'
usage: bench/contigs.sh [options]
  --build DIR     the build holding brenvik-prep (default build)
  --contigs N     scaffolds of the draft assembly (default 10000)
  --reads N       reads per sample (default 2000000)
  --workdir DIR   inputs and run directories (default $TMPDIR/brenvik-contigs-bench)
EOF_USAGE
}

root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build"
contigs=10000
reads=2000000
work="${TMPDIR:-/tmp}/brenvik-contigs-bench"
while [ $# -gt 0 ]; do
    case "$1" in
        --build) build=$2; shift 2 ;;
        --contigs) contigs=$2; shift 2 ;;
        --reads) reads=$2; shift 2 ;;
        --workdir) work=$2; shift 2 ;;
        -h|--help) usage; exit 0 ;;
        *) usage >&2; exit 2 ;;
    esac
done
prep="$build/brenvik-prep"
[ -x "$prep" ] || { echo "no $prep: run make first" >&2; exit 1; }
[ -x /usr/bin/time ] || { echo "needs /usr/bin/time (Debian package time)" >&2; exit 1; }
mkdir -p "$work"

# Sizes, then reads placed on each contig in proportion to its length.
make_genome() {  # N_CONTIGS PREFIX > sizes
    awk -v n="$1" -v prefix="$2" 'BEGIN { srand(7); for (i = 1; i <= n; i++)
        printf "%s%d\t%d\n", prefix, i, 2000 + int(2e6 * rand() * rand()) }'
}
make_reads() {  # SIZES N_READS SEED > bed, in the order of the sizes file
    awk -v total="$2" -v seed="$3" 'BEGIN { srand(seed) }
        { name[NR] = $1; len[NR] = $2; sum += $2 }
        END { for (i = 1; i <= NR; i++) { k = int(total * len[i] / sum + 0.5)
                  for (j = 0; j < k; j++) { s = int(rand() * (len[i] - 50))
                      printf "%s\t%d\t%d\tr\t0\t%s\n", name[i], s, s + 50, rand() < 0.5 ? "+" : "-" } } }' "$1"
}
to_bam() {  # SIZES BED BAM: sorted by coordinate with every contig in the header
    { awk '{ printf "@SQ\tSN:%s\tLN:%d\n", $1, $2 }' "$1"
      sort -k1,1 -k2,2n "$2" | awk 'BEGIN { OFS = "\t" } NR == FNR { order[$1] = NR; next }
          { print order[$1], $0 }' "$1" - | sort -s -k1,1n |
      awk 'BEGIN { OFS = "\t" } { print "r" NR, ($7 == "-" ? 16 : 0), $2, $3 + 1, 60, "50M", "*", 0, 0, "*", "*" }'
    } | samtools view -b -o "$3" -
}

for shape in draft chromosomes; do
    if [ "$shape" = draft ]; then make_genome "$contigs" scaffold_ > "$work/$shape.sizes"
    else make_genome 24 chr | awk '{ printf "%s\t%d\n", $1, $2 * 400 }' > "$work/$shape.sizes"; fi
    make_reads "$work/$shape.sizes" "$reads" 1 > "$work/$shape.chip.bed"
    make_reads "$work/$shape.sizes" "$reads" 2 > "$work/$shape.control.bed"
    shuf --random-source=<(yes) "$work/$shape.chip.bed" > "$work/$shape.chip.shuffled.bed"
    if command -v samtools > /dev/null; then
        to_bam "$work/$shape.sizes" "$work/$shape.chip.bed" "$work/$shape.chip.bam"
        to_bam "$work/$shape.sizes" "$work/$shape.control.bed" "$work/$shape.control.bam"
    fi
done

run() {  # SHAPE INPUT CHIP CONTROL [options]
    local shape=$1 input=$2 chip=$3 control=$4
    shift 4
    rm -rf "$work/run"
    /usr/bin/time -f "%e %U %S %M" -o "$work/time" "$prep" --chip "$chip" --control "$control" \
        --outdir "$work/run" "$@" > "$work/log" 2> "$work/err" || { cat "$work/err" >&2; exit 1; }
    read -r wall user sys kb < "$work/time"
    printf "%-12s %-14s %8s %9.2f %9.2f %10.1f\n" "$shape" "$input" \
        "$(($(wc -l < "$work/run/contigs.tsv") - 1))" "$wall" "$(echo "$user + $sys" | bc)" "$(echo "$kb / 1024" | bc -l)"
}

printf "%-12s %-14s %8s %9s %9s %10s\n" genome input contigs "wall s" "cpu s" "peak MB"
for shape in draft chromosomes; do
    run "$shape" "BED sorted" "$work/$shape.chip.bed" "$work/$shape.control.bed" --chrom-sizes "$work/$shape.sizes"
    run "$shape" "BED shuffled" "$work/$shape.chip.shuffled.bed" "$work/$shape.control.bed" \
        --chrom-sizes "$work/$shape.sizes"
    [ -f "$work/$shape.chip.bam" ] && run "$shape" "BAM (header)" "$work/$shape.chip.bam" "$work/$shape.control.bam"
done
echo "($reads reads per sample; inputs in $work)"
