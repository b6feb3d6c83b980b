// The Irreproducible Discovery Rate of peaks seen in two lists: a
// two-component Gaussian copula mixture fitted by EM on the ranks of the
// pairs' scores (one component reproducible, with mean mu, spread sigma and
// correlation rho in both coordinates; the other independent standard
// normal noise), the local idr (the posterior chance that a pair is noise)
// and the global IDR (the mean local idr of every pair at least as
// reproducible).
#ifndef BRENVIK_CALL_IDR_H
#define BRENVIK_CALL_IDR_H

#include <cstddef>
#include <vector>

struct IdrModel {
    double mu = 2.5, sigma = 1, rho = 0.8, p = 0.5;  // p: the share of reproducible pairs
};

struct IdrFit {
    IdrModel model;
    int iterations = 0;
    bool converged = false;
    double log_likelihood = 0;  // of the copula density at the pseudo-data
    bool separated = false;     // separatesFromNoise(model); false where nothing was ranked
    std::vector<double> local, global;  // per pair, in the order given
};

// Fewer pairs than this carry no usable ranks: every pair gets idr 1.
constexpr size_t IDR_MIN_PAIRS = 10;

// Fits the model to the pairs (x[i], y[i]), larger scores stronger; ties
// share their mean rank.  Starts from `start`; stops when an iteration raises
// the log-likelihood by less than `tolerance`, or after `max_iterations`.
// Pairs are computed side by side on up to `threads` threads; the result
// does not depend on it.
IdrFit fitIdr(const std::vector<double>& x, const std::vector<double>& y, const IdrModel& start = {},
              double tolerance = 1e-7, int max_iterations = 2000, int threads = 1);

// Whether a fitted model tells the components apart (see idr.cpp).
bool separatesComponents(const IdrModel& m);
// Whether its posteriors tell reproducible pairs from noise: the
// reproducible component ranks above the noise and agrees (a mean above 0, a
// correlation of at least 0) and holds more than a trace of the pairs.  A
// component holding nearly every pair with a positive correlation passes
// them, as the model's posteriors say: the lists were matched peak by peak
// and agree, if weakly, while independent lists fit a component below the
// noise or disagreeing.
bool separatesFromNoise(const IdrModel& m);

// The fit from the first of `starts` where it tells the components apart;
// else the most likely of the fits from every other start that does, or the
// first start's where none does: the likelihood of the ranks has several
// optima, and a single start may be caught by a poorer one.  Deterministic:
// the first of equally likely fits wins, at any thread count.  The other
// starts have 1/IDR_RESCUE_SHARE of the iterations to converge in.
constexpr int IDR_RESCUE_SHARE = 5;
const std::vector<IdrModel>& idrStarts();
IdrFit fitIdrFromStarts(const std::vector<double>& x, const std::vector<double>& y,
                        const std::vector<IdrModel>& starts = idrStarts(), double tolerance = 1e-7,
                        int max_iterations = 2000, int threads = 1);

// The global IDR of each pair from the local idr: the mean of the local idr
// of every pair whose local idr is at most its own.
std::vector<double> globalIdr(const std::vector<double>& local);

#endif
