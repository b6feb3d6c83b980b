/*
 * Supplies the contigs a data set is drawn on and saves them beside it. They are either parsed
 * from a text file, where a single malformed line or an empty result throws, or made up with one
 * random draw per scaffold, which advances the caller's generator.
 */
#include "genome.h"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

std::vector<Contig> readSizes(const std::string& path)
{
    std::ifstream in(path);
    if (!in) throw std::runtime_error("cannot open " + path + ": " + std::strerror(errno));
    std::vector<Contig> contigs;
    std::string line;
    for (int number = 1; std::getline(in, line); number++) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        Contig c;
        std::string rest;
        // A third field is accepted only as a comment: "chr1 1000 # note" passes and "chr1 1000 x"
        // throws.
        if (!(fields >> c.name >> c.length) || c.length <= 0 || (fields >> rest && rest[0] != '#'))
            throw std::runtime_error(path + ":" + std::to_string(number) + ": expected 'name length', got '" + line + "'");
        contigs.push_back(c);
    }
    if (contigs.empty()) throw std::runtime_error(path + ": no contigs");
    return contigs;
}

std::vector<Contig> draftAssembly(int count, Random& random)
{
    std::vector<Contig> contigs;
    // Lengths are spread evenly on a log scale: a draw of 0 gives 5000, 0.5 gives 50000.
    for (int i = 1; i <= count; i++)
        contigs.push_back(Contig{"scaffold_" + std::to_string(i), std::llround(5000.0 * std::exp(std::log(100.0) * random.uniform()))});
    return contigs;
}

void writeSizes(const std::string& path, const std::vector<Contig>& contigs)
{
    std::ofstream out(path);
    for (const Contig& c : contigs) out << c.name << '\t' << c.length << '\n';
    // Flushing first brings out write errors that buffering would still hide.
    if (!out.flush()) throw std::runtime_error("cannot write " + path);
}
