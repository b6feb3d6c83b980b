// Prints the IDR fit of the score pairs on standard input ("x y" lines):
// "model mu sigma rho p iterations" and then "local global" per pair, for
// the comparison with an implementation of the model in R.
#include <cstdio>
#include <iostream>

#include "idr.h"

int main()
{
    std::vector<double> x, y;
    double a, b;
    while (std::cin >> a >> b) {
        x.push_back(a);
        y.push_back(b);
    }
    const IdrFit fit = fitIdr(x, y, IdrModel{}, 1e-11);
    std::printf("model %.17g %.17g %.17g %.17g %d\n", fit.model.mu, fit.model.sigma, fit.model.rho, fit.model.p,
                fit.iterations);
    for (size_t i = 0; i < x.size(); i++) std::printf("%.17g %.17g\n", fit.local[i], fit.global[i]);
    return fit.converged ? 0 : 1;
}
