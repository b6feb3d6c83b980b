#!/usr/bin/env bash
# Large inputs through the preparation tool and the engine, with the time and
# peak memory of each: one chromosome of 20 million reads, then the whole
# hg19 genome with 50 million reads (as many again in the control each time).
# The engine holds one chromosome's reads at a time, so the whole genome's
# peak must stay near that of its largest chromosome, far below the
# one-chromosome run, which holds more reads on a single chromosome.
#   bench/scale.sh [BUILD_DIR] [WORK_DIR]      (needs GNU time: Debian package time)
#   CHROMOSOME_READS=20000000 GENOME_READS=50000000 override the sizes.
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
work=${2:-$(mktemp -d "${TMPDIR:-/tmp}/brenvik-scale-XXXXXX")}
chromosome_reads=${CHROMOSOME_READS:-20000000}
genome_reads=${GENOME_READS:-50000000}
mkdir -p "$work"
[ -x /usr/bin/time ] || { echo "bench/scale.sh needs /usr/bin/time (Debian package time)" >&2; exit 1; }
for tool in "$build/brenvik-prep" "$build/tests/run_engine" "$build/brenvik_core.so"; do
    [ -e "$tool" ] || { echo "missing $tool: build first (make build)" >&2; exit 1; }
done

# hg19's numbered chromosomes, the sizes the reads are spread over.
sizes=$work/hg19.sizes
cat >"$sizes" <<'EOF'
chr1 249250621
chr2 243199373
chr3 198022430
chr4 191154276
chr5 180915260
chr6 171115067
chr7 159138663
chr8 146364022
chr9 141213431
chr10 135534747
chr11 135006516
chr12 133851895
chr13 115169878
chr14 107349540
chr15 102531392
chr16 90354753
chr17 81195210
chr18 78077248
chr19 59128983
chr20 63025520
chr21 48129895
chr22 51304566
chrX 155270560
chrY 59373566
chrM 16571
EOF

# N reads of 36 bases over the chromosomes of SIZES in proportion to their
# length, grouped by chromosome; with PLANTED, 2% of the reads fall into 300-base
# sites every 100 kb, as enriched regions do.
generate_bed() { # sizes reads seed planted
    mawk -v n="$2" -v seed="$3" -v planted="$4" '
        { name[NR] = $1; size[NR] = $2; total += $2 }
        END {
            srand(seed)
            for (c = 1; c <= NR; c++) {
                k = int(n * size[c] / total + 0.5)
                for (i = 0; i < k; i++) {
                    if (planted && rand() < 0.02) s = int(rand() * (size[c] / 100000)) * 100000 + int(rand() * 300)
                    else s = int(rand() * (size[c] - 36))
                    printf "%s\t%d\t%d\tr\t0\t%s\n", name[c], s, s + 36, rand() < 0.5 ? "+" : "-"
                }
            }
        }' "$1"
}

# Runs a command under GNU time; prints its wall time and peak memory.
measure() { # label command...
    local label=$1 log=$work/time.log out=$work/command.out
    shift
    /usr/bin/time -v -o "$log" "$@" >"$out" 2>&1 || { echo "$label failed:" >&2; tail -n 5 "$out" >&2; exit 1; }
    local wall rss
    wall=$(sed -n 's/^\tElapsed (wall clock) time (h:mm:ss or m:ss): //p' "$log")
    rss=$(sed -n 's/^\tMaximum resident set size (kbytes): //p' "$log")
    printf '%-34s %12s wall %10.1f MB peak\n' "$label" "$wall" "$(awk -v k="$rss" 'BEGIN { print k / 1024 }')"
}

lines_after_header() { awk 'NR > 1 { n++ } END { print n + 0 }' "$1"; }

run_case() { # label sizes-file reads
    local label=$1 sizes_file=$2 reads=$3
    local dir=$work/$label
    mkdir -p "$dir"
    generate_bed "$sizes_file" "$reads" 1 1 >"$dir/chip.bed"
    generate_bed "$sizes_file" "$reads" 2 0 >"$dir/control.bed"
    echo "$label: $reads ChIP and $reads control reads over $(wc -l <"$sizes_file") chromosome(s)"
    rm -rf "$dir/run"
    measure "  brenvik-prep" "$build/brenvik-prep" --chip "$dir/chip.bed" --control "$dir/control.bed" \
        --chrom-sizes "$sizes_file" --format bed --outdir "$dir/run"
    # The R package's settings, but thresholds up to 100: the dense chromosome's
    # background alone covers 16 reads deep.
    measure "  engine (100 simulations/window)" "$build/tests/run_engine" "$build/brenvik_core.so" "$dir/run" \
        MAX_THRESH=100
    echo "  regions scored: $(lines_after_header "$dir/run/regions.txt"), reported: $(lines_after_header "$dir/run/final.txt")"
    rm -f "$dir/chip.bed" "$dir/control.bed"
}

head -n 1 "$sizes" >"$work/chr1.sizes"
run_case one_chromosome "$work/chr1.sizes" "$chromosome_reads"
run_case whole_genome "$sizes" "$genome_reads"
awk -v n="$genome_reads" '{ total += $2; if ($2 > max) { max = $2; name = $1 } }
    END { printf "largest chromosome of the whole genome: %s, %d ChIP reads\n", name, n * max / total + 0.5 }' "$sizes"
