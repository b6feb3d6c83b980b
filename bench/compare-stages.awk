# Splits the CPU time of a profiled run over the stages of our job.  Input:
# `perf script -F comm,pid,period,ip,sym,dso` of a call-graph profile, one
# sample per block (a header line with the command name, the process id and
# the period in ns, then its frames leaf first, each as address, name and
# library).  A sample belongs to the stage of its leaf-most frame that names a
# stage operation; samples of the preparation tool are preparation whatever
# their frames.  The rest is split by process: in the process that runs the
# engine it is engine_other (R start-up, loading the libraries, and C library
# calls whose callers the unwinder lost, mostly number formatting and
# allocation); elsewhere it is the user's R session (start-up, argument
# checks, reading and writing the results).  Prints stage<TAB>seconds lines.
function stage_of(sym) {
    if (sym ~ /^(getMapFracts|getNreadsStarts|getStarts|getActCounts|process|insertStart|sortStarts|mergesortStarts|mergeStarts|insertPeak|newActThreshArray|newWA)$/)
        return "reading"
    # Only the simulation draws from the C library generator in our job, and
    # unwinding often stops inside it, so its frames count as simulation.
    if (sym ~ /^(simulator|simulate|walk|mergesortPs|mergePs|newPs|freePs|newPos|newThreshArray|initializeThreshArray|freeThreshArray|findThresh|RandomInteger|rand|__random|__random_r)$/)
        return "simulation"
    if (sym ~ /^(getScalingFactor|findPeaks|fprintfTagData|getTags|getTagsExtended|getStartIndex|getStopIndex|binom|choose|powCache|factCache|getTermDiv|newCache|insertData|sortData|mergesortData|mergeData|mergesortZscore|mergeZscore|fprintfData)$/)
        return "scoring"
    return ""
}
function flush() {
    if (period == "") return
    if (stage == "") other[pid] += period
    else {
        ns[stage] += period
        if (stage != "preparation") engine[pid] = 1
    }
    period = ""
}
/^[^\t]/ && NF >= 3 {
    flush()
    comm = $1
    pid = $2
    period = $NF
    stage = (comm ~ /^brenvik-prep/) ? "preparation" : ""
    next
}
/^\t/ {
    if (stage != "") next
    sym = $0
    sub(/^\t *[0-9a-f]+ /, "", sym) # the name may hold spaces: (anonymous namespace)::...
    sub(/ \([^()]*\)$/, "", sym)    # the library, or "(inlined)"
    sub(/\+0x[0-9a-f]+$/, "", sym)
    stage = stage_of(sym)
    next
}
END {
    flush()
    for (p in other) ns[(p in engine) ? "engine_other" : "R_session"] += other[p]
    n = split("preparation reading simulation scoring engine_other R_session", order, " ")
    for (k = 1; k <= n; k++) printf "%s\t%.3f\n", order[k], ns[order[k]] / 1e9
}
