// The fit follows the pseudo-likelihood EM of the copula mixture: the ranks
// give the pseudo-data u = rank / (n + 1) in each coordinate; each iteration
// maps u to the latent normal scale through the inverse of the current
// mixture's marginal, takes one E and one M step of the bivariate mixture
// there, and checks the copula log-likelihood.
#include "idr.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numeric>

#include "chunks.h"

namespace {

constexpr double PI = 3.14159265358979323846;
// Bounds that keep the fitted model a proper mixture of two components.  The
// likelihood grows without end as the reproducible component shrinks onto a
// few pairs (its spread to 0, or its correlation to 1): the floor on the
// spread keeps the fit on the broad solution.  With every pair in one
// component the copula no longer sees its mean, which then wanders off: a cap.
constexpr double MIN_SHARE = 1e-6, MAX_RHO = 0.999, MIN_SIGMA = 0.2, MAX_MU = 8;
// What a fit must reach to tell the components apart: the reproducible pairs
// rank above the noise and agree (a mean above 0, a correlation of at least
// 0) and neither component holds (nearly) every pair; nor may it sit on the
// spread's floor (the noise above a narrow reproducible bulk) or next to the
// correlation's cap (the tied weakest pairs taken for the reproducible ones).
constexpr double SEPARATE_SHARE = 0.01, SEPARATE_RHO = 0.99, SEPARATE_SIGMA = MIN_SIGMA + 1e-3;
// The grid the marginal is tabulated on before each inverse is polished by Newton steps.
constexpr int GRID = 2048;
// The smallest change of the parameters over an iteration that counts as a
// move, for each unit of the likelihood's tolerance.
constexpr double MIN_STEP = 10;

double normalCdf(double z) { return 0.5 * std::erfc(-z / std::sqrt(2.0)); }
double normalPdf(double z) { return std::exp(-0.5 * z * z) / std::sqrt(2 * PI); }

// The mixture's marginal distribution and density on the latent scale.
double marginalCdf(double z, const IdrModel& m)
{
    return m.p * normalCdf((z - m.mu) / m.sigma) + (1 - m.p) * normalCdf(z);
}
double marginalPdf(double z, const IdrModel& m)
{
    return m.p * normalPdf((z - m.mu) / m.sigma) / m.sigma + (1 - m.p) * normalPdf(z);
}

// Mean ranks, 1 .. n, ties sharing theirs, scaled to u = rank / (n + 1).
std::vector<double> pseudoData(const std::vector<double>& score)
{
    const size_t n = score.size();
    std::vector<size_t> order(n);
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return score[a] < score[b]; });
    std::vector<double> u(n);
    for (size_t i = 0; i < n;) {
        size_t j = i;
        while (j + 1 < n && score[order[j + 1]] == score[order[i]]) j++;
        const double rank = (static_cast<double>(i + j) / 2 + 1) / static_cast<double>(n + 1);
        for (size_t k = i; k <= j; k++) u[order[k]] = rank;
        i = j + 1;
    }
    return u;
}

// The pseudo-data of both lists as indexes into their distinct values, so
// each value is taken to the latent scale once per iteration.
struct Ranks {
    std::vector<double> values;    // ascending
    std::vector<uint32_t> x, y;    // each pair's value in each list
};

Ranks ranksOf(const std::vector<double>& x, const std::vector<double>& y)
{
    Ranks r;
    const std::vector<double> u1 = pseudoData(x), u2 = pseudoData(y);
    r.values = u1;
    r.values.insert(r.values.end(), u2.begin(), u2.end());
    std::sort(r.values.begin(), r.values.end());
    r.values.erase(std::unique(r.values.begin(), r.values.end()), r.values.end());
    auto index = [&](double u) {
        return static_cast<uint32_t>(std::lower_bound(r.values.begin(), r.values.end(), u) - r.values.begin());
    };
    for (double u : u1) r.x.push_back(index(u));
    for (double u : u2) r.y.push_back(index(u));
    return r;
}

// Each value on the latent scale, and the log of the marginal density there:
// a tabulated start refined by Newton steps, side by side on threads.
struct Latent {
    std::vector<double> z, log_density;
};

void toLatent(const std::vector<double>& u, const IdrModel& m, Latent& out, int threads)
{
    const double lo = std::min(-10.0, m.mu - 10 * m.sigma), hi = std::max(10.0, m.mu + 10 * m.sigma);
    std::vector<double> grid_z(GRID), grid_u(GRID);
    for (int g = 0; g < GRID; g++) {
        grid_z[g] = lo + (hi - lo) * g / (GRID - 1);
        grid_u[g] = marginalCdf(grid_z[g], m);
    }
    out.z.resize(u.size());
    out.log_density.resize(u.size());
    forChunks(u.size(), threads, [&](size_t, size_t first, size_t last) {
        for (size_t i = first; i < last; i++) {
            size_t g = static_cast<size_t>(std::upper_bound(grid_u.begin(), grid_u.end(), u[i]) - grid_u.begin());
            g = std::clamp<size_t>(g, 1, GRID - 1);
            const double span = grid_u[g] - grid_u[g - 1];
            const double t = span > 0 ? std::clamp((u[i] - grid_u[g - 1]) / span, 0.0, 1.0) : 0.5;
            double x = grid_z[g - 1] + t * (grid_z[g] - grid_z[g - 1]);
            double density = marginalPdf(x, m);
            for (int step = 0; step < 2 && density > 0; step++) {
                const double next = std::clamp(x - (marginalCdf(x, m) - u[i]) / density, grid_z[g - 1], grid_z[g]);
                if (next == x) break;
                x = next;
                density = marginalPdf(x, m);
            }
            out.z[i] = x;
            out.log_density[i] = std::log(density);
        }
    });
}

double logNoise(double a, double b) { return -std::log(2 * PI) - 0.5 * (a * a + b * b); }

double logSignal(double z1, double z2, const IdrModel& m)
{
    const double a = (z1 - m.mu) / m.sigma, b = (z2 - m.mu) / m.sigma, r2 = 1 - m.rho * m.rho;
    return -std::log(2 * PI * m.sigma * m.sigma * std::sqrt(r2)) - (a * a - 2 * m.rho * a * b + b * b) / (2 * r2);
}

// One pass at a model: the pairs on the latent scale, their posteriors and
// the copula log-likelihood there.
struct Pass {
    Latent latent;
    std::vector<double> k;      // the chance each pair is reproducible
    std::vector<double> local;  // and that it is noise, kept apart for its precision near 0
    std::vector<double> log_copula;
    double log_likelihood = 0;
};

void evaluate(const Ranks& r, const IdrModel& m, Pass& pass, int threads)
{
    toLatent(r.values, m, pass.latent, threads);
    const size_t n = r.x.size();
    pass.k.resize(n);
    pass.local.resize(n);
    pass.log_copula.resize(n);
    const std::vector<double>& z = pass.latent.z;
    const std::vector<double>& g = pass.latent.log_density;
    forChunks(n, threads, [&](size_t, size_t first, size_t last) {
        for (size_t i = first; i < last; i++) {
            const double z1 = z[r.x[i]], z2 = z[r.y[i]];
            const double s = std::log(m.p) + logSignal(z1, z2, m);
            const double q = std::log(1 - m.p) + logNoise(z1, z2);
            const double top = std::max(s, q);
            const double joint = top + std::log(std::exp(s - top) + std::exp(q - top));
            pass.k[i] = std::exp(s - joint);
            pass.local[i] = std::exp(q - joint);
            pass.log_copula[i] = joint - g[r.x[i]] - g[r.y[i]];
        }
    });
    pass.log_likelihood = 0;
    for (double term : pass.log_copula) pass.log_likelihood += term;  // in order: the same sum at any thread count
}

IdrModel bounded(IdrModel m)
{
    m.p = std::clamp(m.p, MIN_SHARE, 1 - MIN_SHARE);
    m.mu = std::min(m.mu, MAX_MU);
    m.sigma = std::max(MIN_SIGMA, m.sigma);
    m.rho = std::clamp(m.rho, -MAX_RHO, MAX_RHO);
    return m;
}

// The M step on the latent pairs of a pass.
IdrModel maximise(const Ranks& r, const Pass& pass)
{
    const size_t n = r.x.size();
    const std::vector<double>& z = pass.latent.z;
    double w = 0, sum = 0;
    for (size_t i = 0; i < n; i++) {
        w += pass.k[i];
        sum += pass.k[i] * (z[r.x[i]] + z[r.y[i]]);
    }
    if (!(w > 0)) return bounded(IdrModel{0, 1, 0, 0});
    IdrModel m;
    m.p = w / static_cast<double>(n);
    m.mu = std::min(sum / (2 * w), MAX_MU);  // the spread and correlation about the mean allowed
    double squares = 0, cross = 0;
    for (size_t i = 0; i < n; i++) {
        const double a = z[r.x[i]] - m.mu, b = z[r.y[i]] - m.mu;
        squares += pass.k[i] * (a * a + b * b);
        cross += pass.k[i] * a * b;
    }
    m.sigma = std::sqrt(squares / (2 * w));
    m.rho = squares > 0 ? 2 * cross / squares : 0;
    return bounded(m);
}

std::vector<double> asVector(const IdrModel& m) { return {m.mu, m.sigma, m.rho, m.p}; }

double distance(const std::vector<double>& a) { return std::sqrt(std::inner_product(a.begin(), a.end(), a.begin(), 0.0)); }

bool distinctValues(const std::vector<double>& v)
{
    return std::any_of(v.begin(), v.end(), [&](double x) { return x != v[0]; });
}

}  // namespace

std::vector<double> globalIdr(const std::vector<double>& local)
{
    const size_t n = local.size();
    std::vector<size_t> order(n);
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return local[a] < local[b]; });
    std::vector<double> global(n);
    double total = 0;
    for (size_t i = 0; i < n;) {
        size_t j = i;
        while (j + 1 < n && local[order[j + 1]] == local[order[i]]) j++;
        for (size_t k = i; k <= j; k++) total += local[order[k]];
        for (size_t k = i; k <= j; k++) global[order[k]] = total / static_cast<double>(j + 1);
        i = j + 1;
    }
    return global;
}

// The EM's fixed point is approached by squared extrapolation (two steps
// give a direction and a length to jump along), falling back to the plain
// steps whenever the jump lowers the likelihood: the same fixed point in far
// fewer passes, as the plain EM crawls once the shares and the spread trade off.
namespace {

struct Climb {
    IdrModel model;
    Pass at;  // the pass at `model`
    int iterations = 0;
    bool converged = false;
};

Climb startAt(const Ranks& r, const IdrModel& start, int threads)
{
    Climb c;
    c.model = bounded(start);
    evaluate(r, c.model, c.at, threads);
    return c;
}

// Climbs until converged or `max_iterations` are spent.
void climb(const Ranks& r, Climb& c, double tolerance, int max_iterations, int threads)
{
    Pass at1, jumped;
    while (!c.converged && c.iterations < max_iterations) {
        const IdrModel m1 = maximise(r, c.at);
        evaluate(r, m1, at1, threads);
        const IdrModel m2 = maximise(r, at1);
        c.iterations += 2;
        const std::vector<double> v0 = asVector(c.model), v1 = asVector(m1), v2 = asVector(m2);
        std::vector<double> step(4), bend(4);
        for (int i = 0; i < 4; i++) {
            step[i] = v1[i] - v0[i];
            bend[i] = v2[i] - 2 * v1[i] + v0[i];
        }
        IdrModel next = m2;
        if (distance(bend) > 0) {
            const double a = std::min(-1.0, -distance(step) / distance(bend));
            std::vector<double> v(4);
            for (int i = 0; i < 4; i++) v[i] = v0[i] - 2 * a * step[i] + a * a * bend[i];
            next = bounded(IdrModel{v[0], v[1], v[2], v[3]});
        }
        evaluate(r, next, jumped, threads);
        if (!(jumped.log_likelihood >= at1.log_likelihood)) {
            next = m2;
            evaluate(r, next, jumped, threads);
        }
        const double previous = c.at.log_likelihood;
        std::vector<double> moved = asVector(next);
        for (int i = 0; i < 4; i++) moved[i] -= v0[i];
        c.model = next;
        std::swap(c.at, jumped);
        // A fit creeping towards a bound moves its parameters by next to
        // nothing: as converged as the IDR can tell.
        if (std::fabs(c.at.log_likelihood - previous) < tolerance || distance(moved) < MIN_STEP * tolerance) c.converged = true;
    }
}

// Too few pairs, or a list whose scores are all alike, rank nothing.
bool ranksNothing(const std::vector<double>& x, const std::vector<double>& y)
{
    return x.size() < IDR_MIN_PAIRS || y.size() != x.size() || !distinctValues(x) || !distinctValues(y);
}

IdrFit finished(Climb& c)
{
    IdrFit fit;
    fit.model = c.model;
    fit.iterations = c.iterations;
    fit.converged = c.converged;
    fit.log_likelihood = c.at.log_likelihood;
    fit.separated = separatesFromNoise(c.model);
    fit.local = std::move(c.at.local);
    fit.global = globalIdr(fit.local);
    return fit;
}

IdrFit unranked(size_t n, const IdrModel& model)
{
    IdrFit fit;
    fit.model = bounded(model);
    fit.local.assign(n, 1.0);
    fit.global.assign(n, 1.0);
    return fit;
}

}  // namespace

IdrFit fitIdr(const std::vector<double>& x, const std::vector<double>& y, const IdrModel& start, double tolerance,
              int max_iterations, int threads)
{
    if (ranksNothing(x, y)) return unranked(x.size(), start);
    const Ranks r = ranksOf(x, y);
    Climb c = startAt(r, start, threads);
    climb(r, c, tolerance, max_iterations, threads);
    return finished(c);
}

bool separatesComponents(const IdrModel& m)
{
    return m.mu > 0 && m.p > SEPARATE_SHARE && m.p < 1 - SEPARATE_SHARE && m.sigma > SEPARATE_SIGMA && m.rho >= 0 &&
           m.rho < SEPARATE_RHO;
}

bool separatesFromNoise(const IdrModel& m)
{
    return m.mu > 0 && m.rho >= 0 && m.p > SEPARATE_SHARE;
}

const std::vector<IdrModel>& idrStarts()
{
    // The usual start first, then starts spread over the mean, the share and
    // the correlation, so that a fit caught by a poorer optimum from one is
    // found from another.
    static const std::vector<IdrModel> starts = {{2.5, 1.0, 0.8, 0.5}, {1.0, 1.0, 0.5, 0.8}, {3.0, 1.0, 0.9, 0.2},
                                                 {1.0, 1.5, 0.7, 0.3}, {2.0, 0.5, 0.5, 0.6}};
    return starts;
}

IdrFit fitIdrFromStarts(const std::vector<double>& x, const std::vector<double>& y,
                        const std::vector<IdrModel>& starts, double tolerance, int max_iterations, int threads)
{
    if (ranksNothing(x, y) || starts.empty()) return unranked(x.size(), starts.empty() ? IdrModel{} : starts[0]);
    const Ranks r = ranksOf(x, y);
    std::vector<Climb> climbs(starts.size());
    climbs[0] = startAt(r, starts[0], threads);
    climb(r, climbs[0], tolerance, max_iterations, threads);
    if (separatesComponents(climbs[0].model)) return finished(climbs[0]);
    // The other starts side by side, each on one thread: a climb's result
    // does not depend on its threads.  One still creeping after a share of
    // the iterations is on its way to a bound, where it would not count.
    const int rescue_iterations = std::max(1, max_iterations / IDR_RESCUE_SHARE);
    forChunks(starts.size() - 1, threads, [&](size_t, size_t first, size_t last) {
        for (size_t k = first + 1; k < last + 1; k++) {
            climbs[k] = startAt(r, starts[k], 1);
            climb(r, climbs[k], tolerance, rescue_iterations, 1);
        }
    });
    size_t best = 0;
    for (size_t k = 1; k < climbs.size(); k++)
        if (climbs[k].converged && separatesComponents(climbs[k].model) &&
            (!separatesComponents(climbs[best].model) || climbs[k].at.log_likelihood > climbs[best].at.log_likelihood))
            best = k;  // the first of equals wins
    return finished(climbs[best]);
}
