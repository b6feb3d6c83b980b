// The copula mixture's fit on data drawn from the model itself, the global
// IDR by hand, and what the fit must not depend on: the scale of the scores,
// the order of the lists, the thread count; and the inputs that rank nothing.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "idr.h"
#include "idr_peaks.h"

namespace {

struct Drawn {
    std::vector<double> x, y;
    std::vector<bool> reproducible;
};

// Pairs drawn from the mixture: a share `p` from the correlated component.
Drawn draw(size_t n, const IdrModel& m, unsigned seed)
{
    std::mt19937_64 random(seed);
    std::normal_distribution<double> normal;
    std::bernoulli_distribution signal(m.p);
    Drawn d;
    for (size_t i = 0; i < n; i++) {
        const double a = normal(random), b = normal(random);
        const bool s = signal(random);
        d.reproducible.push_back(s);
        if (s) {
            d.x.push_back(m.mu + m.sigma * a);
            d.y.push_back(m.mu + m.sigma * (m.rho * a + std::sqrt(1 - m.rho * m.rho) * b));
        } else {
            d.x.push_back(a);
            d.y.push_back(b);
        }
    }
    return d;
}

TEST(IdrFit, RecoversTheModelItWasDrawnFromAndSeparatesItsComponents)
{
    const IdrModel truth{3.0, 1.0, 0.8, 0.4};
    const Drawn d = draw(4000, truth, 7);
    const IdrFit fit = fitIdr(d.x, d.y, IdrModel{1.0, 1.5, 0.5, 0.6}, 1e-9, 2000);
    ASSERT_TRUE(fit.converged);
    EXPECT_NEAR(fit.model.p, truth.p, 0.04);
    // The ranks' fixed point sits a little inside the drawn component: its
    // mean and spread are checked loosely, the shares and the separation tightly.
    EXPECT_NEAR(fit.model.mu, truth.mu, 0.4);
    EXPECT_NEAR(fit.model.sigma, truth.sigma, 0.35);
    EXPECT_NEAR(fit.model.rho, truth.rho, 0.08);
    double signal_idr = 0, noise_idr = 0;
    size_t signals = 0, passing = 0, false_passing = 0;
    for (size_t i = 0; i < d.x.size(); i++) {
        (d.reproducible[i] ? signal_idr : noise_idr) += fit.local[i];
        signals += d.reproducible[i];
        if (fit.global[i] <= 0.05) {
            passing++;
            false_passing += !d.reproducible[i];
        }
        ASSERT_GE(fit.local[i], 0);
        ASSERT_LE(fit.local[i], 1);
    }
    EXPECT_LT(signal_idr / signals, 0.15);
    EXPECT_GT(noise_idr / (d.x.size() - signals), 0.85);
    ASSERT_GT(passing, 500u);
    // The global IDR bounds the share of noise among the pairs it passes.
    EXPECT_LE(static_cast<double>(false_passing) / passing, 0.08);
}

TEST(IdrFit, DependsOnTheRanksOnlyAndNotOnTheListsOrderOrTheThreads)
{
    const Drawn d = draw(600, IdrModel{2.5, 1.0, 0.7, 0.5}, 3);
    const IdrFit fit = fitIdr(d.x, d.y);
    std::vector<double> stretched;
    for (double v : d.x) stretched.push_back(std::exp(v) * 40 + 2);  // monotone: the same ranks
    const IdrFit same_ranks = fitIdr(stretched, d.y);
    const IdrFit swapped = fitIdr(d.y, d.x);
    const IdrFit threaded = fitIdr(d.x, d.y, IdrModel{}, 1e-7, 2000, 4);
    for (size_t i = 0; i < d.x.size(); i++) {
        ASSERT_EQ(same_ranks.local[i], fit.local[i]);
        ASSERT_NEAR(swapped.local[i], fit.local[i], 1e-12);
        ASSERT_EQ(threaded.local[i], fit.local[i]);
        ASSERT_EQ(threaded.global[i], fit.global[i]);
    }
}

TEST(IdrFit, TiedPairsShareTheirIdr)
{
    Drawn d = draw(300, IdrModel{2.5, 1.0, 0.7, 0.5}, 5);
    for (std::vector<double>* v : {&d.x, &d.y}) {
        for (double& s : *v) s = std::round(s * 2) / 2;  // scores on a coarse grid: many ties
    }
    const IdrFit fit = fitIdr(d.x, d.y);
    ASSERT_TRUE(fit.converged);
    for (size_t i = 0; i < d.x.size(); i++)
        for (size_t j = i + 1; j < d.x.size(); j++)
            if (d.x[i] == d.x[j] && d.y[i] == d.y[j]) {
                ASSERT_EQ(fit.local[i], fit.local[j]);
            }
}

TEST(IdrFit, InputsThatRankNothingGiveIdrOne)
{
    const Drawn d = draw(50, IdrModel{}, 1);
    const std::vector<double> alike(50, 4.0);
    const std::vector<double> few_x(d.x.begin(), d.x.begin() + IDR_MIN_PAIRS - 1);
    const std::vector<double> few_y(d.y.begin(), d.y.begin() + IDR_MIN_PAIRS - 1);
    for (const IdrFit& fit : {fitIdr(alike, d.y), fitIdr(d.x, alike), fitIdr(few_x, few_y), fitIdr({}, {})}) {
        for (double v : fit.local) ASSERT_EQ(v, 1.0);
        for (double v : fit.global) ASSERT_EQ(v, 1.0);
    }
    EXPECT_EQ(fitIdr(few_x, few_y).local.size(), IDR_MIN_PAIRS - 1);
}

TEST(IdrFromStarts, TakesTheMostLikelyFitThatSeparatesTheComponentsWhereTheUsualStartDoesNot)
{
    // A fixture where the usual start ends with every pair in one component.
    const Drawn d = draw(150, IdrModel{1.7, 1.2, 0.6, 0.75}, 44);
    ASSERT_FALSE(separatesComponents(fitIdr(d.x, d.y, idrStarts()[0]).model));
    const IdrFit best = fitIdrFromStarts(d.x, d.y);
    ASSERT_TRUE(separatesComponents(best.model));
    for (const IdrModel& start : idrStarts()) {
        const IdrFit fit = fitIdr(d.x, d.y, start);
        if (separatesComponents(fit.model)) {
            EXPECT_GE(best.log_likelihood, fit.log_likelihood - 1e-9);
        }
    }
    const IdrFit threaded = fitIdrFromStarts(d.x, d.y, idrStarts(), 1e-7, 2000, 4);
    EXPECT_EQ(threaded.local, best.local);
    EXPECT_EQ(threaded.global, best.global);
    // Where the usual start separates them, its fit is the answer.
    const Drawn clear = draw(600, IdrModel{2.5, 1.0, 0.7, 0.5}, 3);
    EXPECT_EQ(fitIdrFromStarts(clear.x, clear.y).local, fitIdr(clear.x, clear.y).local);
}

// The other starts have a fifth of the iterations to converge in: with too
// few for any to converge, none is taken over the usual start's fit, even
// where that one does not separate the components.
TEST(IdrFromStarts, TakesNoOtherStartThatHasNotConverged)
{
    const Drawn d = draw(150, IdrModel{1.7, 1.2, 0.6, 0.75}, 44);
    const int iterations = 10;  // the other starts get two
    const IdrFit usual = fitIdr(d.x, d.y, idrStarts()[0], 1e-7, iterations);
    ASSERT_FALSE(separatesComponents(usual.model));
    const IdrFit fit = fitIdrFromStarts(d.x, d.y, idrStarts(), 1e-7, iterations);
    EXPECT_EQ(fit.local, usual.local);
    EXPECT_EQ(fit.log_likelihood, usual.log_likelihood);
}

TEST(IdrVerdict, TheFitSeparatesFromNoiseOnlyWhereItsComponentsDifferOrAllPairsAgree)
{
    struct Case {
        const char* what;
        IdrModel model;
        bool separated;
    };
    const Case cases[] = {
        {"a mixture", {2.5, 1.0, 0.8, 0.5}, true},
        {"a mixture on the spread's floor", {2.2, 0.2, 0.56, 0.34}, true},
        {"one component agreeing throughout", {1.4, 0.2, 0.99, 1.0}, true},
        {"one component agreeing weakly", {1.7, 0.2, 0.38, 0.96}, false},
        {"nearly every pair, agreeing weakly", {1.2, 0.6, 0.3, 0.9}, false},
        {"a component below the noise", {-0.1, 1.1, 0.7, 0.2}, false},
        {"a component at the noise's mean", {0, 1.1, 0.7, 0.2}, false},
        {"ranks that disagree", {1.0, 1.0, -0.3, 0.5}, false},
        {"a trace of reproducible pairs", {2.0, 1.0, 0.8, 0.005}, false},
    };
    for (const Case& c : cases) EXPECT_EQ(separatesFromNoise(c.model), c.separated) << c.what;
}

TEST(GlobalIdr, IsTheMeanLocalIdrOfThePairsAtLeastAsReproducible)
{
    const std::vector<double> local = {0.3, 0.01, 0.2, 0.01, 0.9};
    const std::vector<double> expected = {0.52 / 4, 0.01, 0.22 / 3, 0.01, 1.42 / 5};
    const std::vector<double> global = globalIdr(local);
    ASSERT_EQ(global.size(), expected.size());
    for (size_t i = 0; i < local.size(); i++) EXPECT_NEAR(global[i], expected[i], 1e-15) << i;
}

}  // namespace

// The peaks of an oracle list paired with two others by overlap.
namespace {

// n peaks 1 kb apart on contig 0, strongest first, scores of the two lists from a drawn model.
struct Lists {
    PeakList oracle, a, b;
};

Lists overlapping(size_t n, unsigned seed)
{
    const Drawn d = draw(n, IdrModel{2.5, 1.0, 0.8, 0.6}, seed);
    Lists l;
    for (size_t i = 0; i < n; i++) {
        const int64_t at = static_cast<int64_t>(i) * 1000;
        l.oracle.push_back({0, at, at + 300, 10.0});
        l.a.push_back({0, at + 100, at + 500, d.x[i]});  // overlapping the oracle's peak, shifted
        l.b.push_back({0, at - 50, at + 200, d.y[i]});
    }
    return l;
}

TEST(OracleIdr, PairsEachOraclePeakWithTheStrongestOverlapAndLeavesTheRestIrreproducible)
{
    Lists l = overlapping(400, 9);
    const OracleIdr base = oracleIdr(l.oracle, l.a, l.b, 0.05, 1);
    EXPECT_TRUE(base.separated);
    EXPECT_EQ(base.matched, 400u);
    ASSERT_GT(base.passing, 50u);
    // A much longer list: weaker peaks overlapping the same oracle peaks and
    // many more beside them change nothing.
    Lists longer = l;
    PeakList a;
    for (size_t i = 0; i < l.a.size(); i++) {
        a.push_back({0, l.a[i].start - 90, l.a[i].start - 80, -100.0});
        a.push_back(l.a[i]);
        a.push_back({0, l.a[i].stop + 200, l.a[i].stop + 250, 50.0});  // beside, overlapping no oracle peak
    }
    for (int64_t at = 500000; at < 5000000; at += 700) a.push_back({0, at, at + 100, 40.0});
    a.push_back({1, 0, 1000000, 90.0});  // another contig
    longer.a = a;
    const OracleIdr same = oracleIdr(longer.oracle, longer.a, longer.b, 0.05, 1);
    EXPECT_EQ(same.global, base.global);
    // An oracle peak missing from one list is irreproducible, the rest fitted without it.
    Lists gap = l;
    gap.b.erase(gap.b.begin() + 3);
    const OracleIdr missing = oracleIdr(gap.oracle, gap.a, gap.b, 0.05, 1);
    EXPECT_EQ(missing.matched, 399u);
    EXPECT_EQ(missing.local[3], 1.0);
    EXPECT_EQ(missing.global[3], 1.0);
}

TEST(OracleIdr, RanksThatNoFitSeparatesPassNothing)
{
    // Independent ranks: the likeliest fit puts every pair in the reproducible
    // component, whose posterior would pass them all.
    Lists l = overlapping(400, 6);
    const Drawn noise = draw(400, IdrModel{0, 1, 0, 0}, 8);
    for (size_t i = 0; i < l.a.size(); i++) {
        l.a[i].signal = noise.x[i];
        l.b[i].signal = noise.y[i];
    }
    const OracleIdr r = oracleIdr(l.oracle, l.a, l.b, 0.05, 1);
    EXPECT_EQ(r.matched, 400u);
    EXPECT_FALSE(r.separated);
    EXPECT_FALSE(r.fit.separated);
    EXPECT_EQ(r.passing, 0u);
    EXPECT_EQ(r.local, std::vector<double>(400, 1.0));
    EXPECT_EQ(r.global, std::vector<double>(400, 1.0));
}

TEST(OracleIdr, ListsWithoutOverlapPassNothing)
{
    Lists l = overlapping(200, 4);
    for (RankedPeak& p : l.b) p.start = p.stop = p.start + 600;  // between the oracle's peaks
    const OracleIdr none = oracleIdr(l.oracle, l.a, l.b, 0.05, 1);
    EXPECT_EQ(none.matched, 0u);
    EXPECT_EQ(none.passing, 0u);
    EXPECT_FALSE(none.separated);
    EXPECT_EQ(none.global, std::vector<double>(200, 1.0));
    EXPECT_EQ(oracleIdr({}, l.a, l.b, 0.05, 1).passing, 0u);
}

}  // namespace
