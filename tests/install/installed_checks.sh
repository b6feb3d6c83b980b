#!/usr/bin/env bash
# What a user of an installed brenvik does, from a directory of their own:
# the command's help, the demo, a call, the R package, the cohort workflow,
# the manual pages and the bash completion, all from the install under
# PREFIX alone (the caller puts PREFIX/bin first on the PATH and hides the
# checkout).  Prints a FAIL line per fault; exits 1 after any.
#   installed_checks.sh PREFIX WORKDIR
set -u
prefix=${1:?usage: installed_checks.sh PREFIX WORKDIR}
work=${2:?}
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
cd "$work" || exit 1
unset BRENVIK_BUILD R_LIBS PYTHONDONTWRITEBYTECODE  # a user's environment, where Python writes bytecode
# A user's own R session finds the package through R_LIBS (R's own search
# path holds /usr and /usr/local); `brenvik demo` must find it unaided.
rlibs=$prefix/lib/R/site-library

[ "$(command -v brenvik)" = "$prefix/bin/brenvik" ] || fail "brenvik on the PATH is $(command -v brenvik), not the install's"
brenvik call --help > help.txt 2>&1 || fail "brenvik call --help exited with $?"
grep -q '^Usage: brenvik call' help.txt || fail "brenvik call --help printed no usage"

# The demo's arguments: each wrong one refused with what is wrong, before R starts.
while IFS='|' read -r args expected; do
  # shellcheck disable=SC2086
  said=$(brenvik demo $args 2>&1) && fail "brenvik demo $args succeeded"
  grep -qF -- "$expected" <<< "$said" || fail "brenvik demo $args said: $said"
done <<'CASES'
--seed x|brenvik demo: error: --seed must be a whole number
--seed -1|brenvik demo: error: --seed must be a whole number
--outdir|brenvik demo: error: --outdir needs a value
--outdir d stray|brenvik demo: error: unknown option or stray argument 'stray'
CASES
brenvik demo --help | grep -q '^Usage: brenvik demo' || fail "brenvik demo --help printed no usage"

# The demo through R: simulated reads, the call, recall against the planted regions.
brenvik demo --outdir "demo dir" > demo.log 2>&1 || { fail "brenvik demo exited with $?"; cat demo.log; }
grep -qE '^recall: +(0\.9|1\.0)' demo.log || { fail "the demo reported no good recall"; cat demo.log; }
data="demo dir/data"
[ -s "demo dir/summary.png" ] || fail "the demo drew no summary plot"

# The same call from the shell gives the demo's bytes.
brenvik call -t "$data/chip.bed.gz" -c "$data/control.bed.gz" --chrom-sizes "$data/genome.chrom.sizes" -n demo \
  --outdir calls > call.log 2>&1 || { fail "brenvik call exited with $?"; cat call.log; }
cmp -s calls/demo_peaks.narrowPeak "demo dir/result/demo_peaks.narrowPeak" ||
  fail "the shell's call differs from the demo's, or wrote no peaks"

# Without the prefix's bin on the PATH (not to be had for /usr): the R
# package and the workflow say what to do.
bare_path=""
[ "$prefix" != /usr ] && bare_path=/usr/bin:/bin

[ -s "$rlibs/brenvik/doc/brenvik.html" ] || fail "the R package was installed without its vignette"
# The R package runs the command on the PATH and the parts installed beside it.
found=$(R_LIBS=$rlibs Rscript --vanilla -e 'cat(brenvik:::engine_path("call"), brenvik:::engine_path("core"))' 2>&1)
[ "$found" = "$(readlink -f "$prefix/bin/brenvik") $(readlink -f "$prefix/lib/brenvik/brenvik_core.so")" ] ||
  fail "the R package runs '$found'"
if [ -n "$bare_path" ]; then
  said=$(PATH=$bare_path R_LIBS=$rlibs Rscript --vanilla -e 'brenvik:::engine_path("call")' 2>&1)
  case $said in
    *"no brenvik on the PATH"*"make install"*) ;;
    *) fail "the R package without a brenvik on the PATH said: $said" ;;
  esac
fi

# The installed workflow takes the brenvik on the PATH, and names what is
# missing without it.
printf 'name\tchip\tcontrol\tgenome\n' > sheet.tsv
printf 'demo\t%s\t%s\t%s\n' "$PWD/$data/chip.bed.gz" "$PWD/$data/control.bed.gz" "$PWD/$data/genome.chrom.sizes" >> sheet.tsv
snakefile=$prefix/share/brenvik/workflow/Snakefile
snakemake -s "$snakefile" --config samples=sheet.tsv outdir=cohort threads=2 --cores 2 > workflow.log 2>&1 ||
  { fail "the installed workflow exited with $?"; tail -20 workflow.log; }
cmp -s cohort/demo/demo_peaks.narrowPeak calls/demo_peaks.narrowPeak || fail "the workflow's call differs from the shell's"
if [ -n "$bare_path" ]; then
  PATH=$bare_path snakemake -n -s "$snakefile" --config samples=sheet.tsv outdir=cohort2 > missing.log 2>&1 &&
    fail "the workflow ran without a brenvik"
  grep -q "no brenvik command" missing.log || { fail "the workflow without a brenvik said:"; tail -5 missing.log; }
fi

# The manual lists every option the command takes.
page=$(ls "$prefix"/share/man/man1/brenvik-call.1* 2>/dev/null | head -1)
if [ -z "$page" ]; then
  fail "no brenvik-call(1)"
else
  text=$(zcat -f "$page")
  for option in $(grep -oE -- '--[a-z][a-z-]*' help.txt | sort -u); do
    grep -qF -- "${option//-/\\-}" <<< "$text" || fail "brenvik-call(1) does not mention $option"
  done
fi
[ -f "$prefix/share/man/man1/brenvik.1" ] || [ -f "$prefix/share/man/man1/brenvik.1.gz" ] || fail "no brenvik(1)"

# Completion of `brenvik call --chr` from the command's own options.
completed=$(bash -c 'source "$1"; COMP_WORDS=(brenvik call --chr); COMP_CWORD=2; _brenvik; echo "${COMPREPLY[*]}"' \
  _ "$prefix/share/bash-completion/completions/brenvik")
[ "$completed" = "--chrom-sizes" ] || fail "bash completion of 'brenvik call --chr' gave '$completed'"

exit $((failures > 0))
