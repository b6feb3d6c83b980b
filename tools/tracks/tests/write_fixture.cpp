// Writes the fixture for the import check in R: its reads as BED, its contig
// sizes, and its coverage (counts, and counts scaled by a fraction) as bigWig
// and gzipped bedGraph.  Usage: tracks_write_fixture DIR
#include "fixture.h"

#include <fstream>
#include <iostream>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::cerr << "usage: tracks_write_fixture DIR\n";
        return 2;
    }
    std::string dir = argv[1];
    std::vector<TrackContig> contigs = fixtureContigs();
    std::ofstream sizes(dir + "/sizes.tsv"), reads(dir + "/reads.bed");
    for (const TrackContig& c : contigs) sizes << c.name << '\t' << c.length << '\n';
    for (const FixtureRead& r : fixtureReads()) reads << contigs[r.contig].name << '\t' << r.start << '\t' << r.end << '\n';
    try {
        writeFixtureTrack(dir + "/counts.bw", TrackFormat::BigWig, 1.0f);
        writeFixtureTrack(dir + "/counts.bedGraph.gz", TrackFormat::BedGraphGz, 1.0f);
        writeFixtureTrack(dir + "/scaled.bw", TrackFormat::BigWig, 0.37f);
        writeFixtureTrack(dir + "/scaled.bedGraph.gz", TrackFormat::BedGraphGz, 0.37f);
    } catch (const TrackError& e) {
        std::cerr << e.what() << '\n';
        return 1;
    }
    return sizes && reads ? 0 : 1;
}
