# Splits the CPU time of a profiled run over the stages of our job.  Input:
# `perf script -F comm,period,ip,sym` of a call-graph profile, one sample per
# block (a header line with the command name and the period in ns, then its
# frames leaf first).  A sample belongs to the stage of its leaf-most frame
# that names a stage operation; samples of the preparation tool are
# preparation whatever their frames; the rest is the host (R start-up, loading,
# writing results).  Prints stage<TAB>seconds lines.
function stage_of(sym) {
    if (sym ~ /^(getMapFracts|getNreadsStarts|getStarts|getActCounts|process|insertStart|sortStarts|mergesortStarts|mergeStarts|insertPeak|newActThreshArray|newWA)$/)
        return "reading"
    if (sym ~ /^(simulator|simulate|walk|mergesortPs|mergePs|newPs|freePs|newPos|newThreshArray|initializeThreshArray|freeThreshArray|findThresh)$/)
        return "simulation"
    if (sym ~ /^(getScalingFactor|findPeaks|fprintfTagData|getTags|getTagsExtended|getStartIndex|getStopIndex|binom|choose|powCache|factCache|getTermDiv|newCache|insertData|sortData|mergesortData|mergeData|mergesortZscore|mergeZscore|fprintfData)$/)
        return "scoring"
    return ""
}
function flush() {
    if (period == "") return
    if (stage == "") stage = (comm ~ /^brenvik-prep/) ? "preparation" : "host"
    ns[stage] += period
    period = ""
}
/^[^\t]/ && NF >= 2 {
    flush()
    comm = $1
    period = $NF
    stage = (comm ~ /^brenvik-prep/) ? "preparation" : ""
    next
}
/^\t/ {
    if (stage != "") next
    sym = $2
    sub(/\+0x[0-9a-f]+$/, "", sym)
    stage = stage_of(sym)
    next
}
END {
    flush()
    n = split("preparation reading simulation scoring host", order, " ")
    for (k = 1; k <= n; k++) printf "%s\t%.3f\n", order[k], ns[order[k]] / 1e9
}
