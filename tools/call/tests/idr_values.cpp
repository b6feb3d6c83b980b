// Prints the IDR fits of the score pairs on standard input ("x y" lines):
// "single mu sigma rho p iterations" from the usual start alone, "model ..."
// from every start, and then "local global" per pair of the latter, for the
// comparison with an implementation of the model in R.
#include <cstdio>
#include <iostream>

#include "idr.h"

namespace {
void printModel(const char* name, const IdrFit& fit)
{
    std::printf("%s %.17g %.17g %.17g %.17g %d\n", name, fit.model.mu, fit.model.sigma, fit.model.rho, fit.model.p,
                fit.iterations);
}
}  // namespace

int main()
{
    std::vector<double> x, y;
    double a, b;
    while (std::cin >> a >> b) {
        x.push_back(a);
        y.push_back(b);
    }
    const IdrFit single = fitIdr(x, y, idrStarts()[0], 1e-11);
    const IdrFit fit = fitIdrFromStarts(x, y, idrStarts(), 1e-11);
    printModel("single", single);
    printModel("model", fit);
    for (size_t i = 0; i < x.size(); i++) std::printf("%.17g %.17g\n", fit.local[i], fit.global[i]);
    return fit.converged ? 0 : 1;
}
