/*
 * Builds the test genome, counts its reads into depths and writes those as a track. Reads become
 * depths in countCoverage(), depths become runs in runsOf(), and writeFixtureTrack() adds the runs
 * in contig order before it closes the track.
 */
#include "fixture.h"

std::vector<TrackContig> fixtureContigs()
{
    return {{"chr1", 1000}, {"chrUn_empty", 50}, {"contig_3", 301}};
}

std::vector<FixtureRead> fixtureReads()
{
    // On contig 0 the depth is 1 over 0-50, 3 over 50-100, 2 over 100-149, 3 at base 149 and 1 at
    // base 150.
    return {
        {0, 0, 100},    {0, 50, 150},   {0, 50, 150},  {0, 149, 151},  // first base, a pile of three
        {0, 400, 401},  {0, 402, 403},                                 // 1-base runs apart by one base
        {0, 900, 1000},                                                // the last base
        {2, 10, 20},    {2, 200, 301},  {2, 300, 301},                 // the last base twice
    };
}

std::vector<std::vector<float>> countCoverage(const std::vector<TrackContig>& contigs,
                                              const std::vector<FixtureRead>& reads, float scale)
{
    std::vector<std::vector<float>> depth;
    for (const TrackContig& c : contigs) depth.emplace_back(static_cast<size_t>(c.length), 0.0f);
    for (const FixtureRead& r : reads)
        for (uint32_t base = r.start; base < r.end; base++) depth[r.contig][base] += 1;
    // Scaling after counting gives equal counts the same float, which runsOf() compares exactly.
    for (auto& contig : depth)
        for (float& v : contig) v *= scale;
    return depth;
}

std::vector<TrackRun> runsOf(const std::vector<float>& values)
{
    std::vector<TrackRun> runs;
    // Values 0, 0, 2 give runs 0-2 and 2-3; no values give no runs.
    for (uint32_t base = 0; base < values.size(); base++)
        if (runs.empty() || runs.back().value != values[base])
            runs.push_back({base, base + 1, values[base]});
        else
            runs.back().end = base + 1;
    return runs;
}

void writeFixtureTrack(const std::string& path, TrackFormat format, float scale)
{
    std::vector<TrackContig> contigs = fixtureContigs();
    std::vector<std::vector<float>> depth = countCoverage(contigs, fixtureReads(), scale);
    auto track = TrackWriter::open(path, format, contigs);
    for (size_t i = 0; i < contigs.size(); i++)
        if (i != 1) track->add(i, runsOf(depth[i]));  // the empty contig is never added
    track->close();
}
