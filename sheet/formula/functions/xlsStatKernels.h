// The numeric kernels of the distribution functions: plain doubles in and
// out, no state, no allocation, no errors (out-of-domain inputs give the
// end values stated with each). The integrals are the engine's own bounded
// series and continued fractions; the inverses search a bracket with Newton
// steps kept inside it.
#pragma once

#include <cstdint>

// ln Γ(x) for x > 0 (DBL_MAX past 2.556348e305), and Γ(x) (0 at its poles).
double StatLogGamma(double x);
double StatGamma(double x);
// Φ(x), the standard normal distribution (√½ taken in single precision),
// and its inverse (∓1.7976931348623153e308 at 0 and 1).
double StatNormalCdf(double x);
double StatNormalInverse(double y);
// I_x(a, b), the regularized incomplete beta integral (0 at x <= 0, 1 at
// x >= 1), and the x with I_x(a, b) = y.
double StatIncompleteBeta(double a, double b, double x);
double StatIncompleteBetaInverse(double a, double b, double y);
// P(a, x) and Q(a, x) = 1 - P(a, x) (P is 0 for x <= 0 or a <= 0), and the
// x with Q(a, x) = y.
double StatIncompleteGamma(double a, double x);
double StatIncompleteGammaComplement(double a, double x);
double StatIncompleteGammaInverse(double a, double y);
// Student's t with k degrees of freedom: P(T <= t), and the t with
// P(T <= t) = p (±DBL_MAX at p 0 and 1).
double StatStudentT(int32_t k, double t);
double StatStudentTInverse(int32_t k, double p);
// The upper tail of F with d1 and d2 degrees of freedom (1 at x <= 0), and
// the x whose upper tail is p (taken from the nearer tail).
double StatFComplement(double x, int32_t d1, int32_t d2);
double StatFInverse(int32_t d1, int32_t d2, double p);
// P(X <= k) of a binomial variable of n trials (1 for k >= n, 0 for k < 0),
// and the least k with P(X <= k) >= alpha (n when none is smaller), found
// by a secant search over whole numbers of at most 100 rounds (0 when it
// does not settle).
double StatBinomialCdf(int32_t k, int32_t n, double p);
int32_t StatCriticalBinomial(int32_t n, double p, double alpha);
// Closed forms over ln Γ: the binomial coefficient, the permutations of k
// of n, the hypergeometric probability of x successes in a sample of n from
// N holding M, and the negative binomial probability of f failures before
// the s-th success.
double StatCombin(double n, double k);
double StatPermut(double n, double k);
double StatHypergeometric(double x, double n, double M, double N);
double StatNegBinomial(double f, double s, double p);
