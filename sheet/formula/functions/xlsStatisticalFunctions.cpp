// Statistical and information functions: the A-suffixed aggregates
// (AVERAGEA, MAXA, MINA, STDEVA, STDEVPA, VARA, VARPA), GEOMEAN, TRIMMEAN,
// COMBIN, PERMUT, FISHER, FISHERINV, STANDARDIZE, GAMMALN, the normal,
// exponential, Poisson, binomial and Weibull distributions, CONFIDENCE,
// TYPE and ERROR.TYPE.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "sheet/formula/functions/xlsStatKernels.h"
#include "sheet/formula/xlsCalculator.h"
#include "sheet/formula/xlsNumericHelpers.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

double normalPdf(double z) { return std::exp(-0.5 * z * z) / std::sqrt(2 * kPi); }

double logChoose(double n, double k) {
  return StatLogGamma(n + 1) - StatLogGamma(k + 1) - StatLogGamma(n - k + 1);
}

}  // namespace

bool xlsCalculator::evalStatisticalFunction(int32_t index, xlsOperand* args, size_t n,
                                            xlsOperand* result) {
  auto number = [&](size_t i, double* x) { return numberArgument(args, n, i, x, result); };
  auto boolean = [&](size_t i, bool* b) {
    xlsOperand a = i < n ? args[i] : xlsOperand();
    if (!toBoolean(a)) {
      *result = std::move(a);
      return false;
    }
    *b = a.number != 0;
    return true;
  };
  auto finish = [&](double v) {
    if (std::isfinite(v))
      result->setNumber(v);
    else
      result->setError(6);
  };
  // The values of aggregate arguments. With `all` (the A forms) references
  // give text as 0 and booleans as 0 or 1; otherwise only their numbers.
  // Direct values are coerced; the first error ends the walk as the result.
  auto collect = [&](size_t from, size_t to, bool all, std::vector<double>* out) {
    return collectNumbers(args, n, from, to, all, true, out, result);
  };
  double x = 0, y = 0, z = 0;
  bool cumulative = false;
  switch (index) {
    case 361:    // AVERAGEA
    case 362:    // MAXA
    case 363:    // MINA
    case 364:    // STDEVPA
    case 365:    // VARPA
    case 366:    // STDEVA
    case 367: {  // VARA
      std::vector<double> v;
      if (!collect(0, n, true, &v)) return true;
      const double k = static_cast<double>(v.size());
      double sum = 0, squares = 0;
      for (double e : v) sum += e;
      if (index == 362 || index == 363) {
        if (v.empty()) {
          result->setNumber(0);
        } else {
          result->setNumber(index == 362 ? *std::max_element(v.begin(), v.end())
                                         : *std::min_element(v.begin(), v.end()));
        }
        return true;
      }
      if (index == 361) {
        if (v.empty())
          result->setError(2);
        else
          result->setNumber(sum / k);
        return true;
      }
      const bool sample = index == 366 || index == 367;
      if (k < (sample ? 2 : 1)) {
        result->setError(2);
        return true;
      }
      squares = SquaredDeviations(v.data(), v.size());
      const double variance = squares / (sample ? k - 1 : k);
      result->setNumber(index == 364 || index == 366 ? std::sqrt(variance) : variance);
      return true;
    }
    case 319: {  // GEOMEAN
      std::vector<double> v;
      if (!collect(0, n, false, &v)) return true;
      double logs = 0;
      for (double e : v) {
        if (e <= 0) {
          result->setError(6);
          return true;
        }
        logs += std::log(e);
      }
      if (v.empty()) {
        result->setError(6);
        return true;
      }
      finish(std::exp(logs / static_cast<double>(v.size())));
      return true;
    }
    case 331: {  // TRIMMEAN(values, fraction)
      std::vector<double> v;
      if (!collect(0, 1, false, &v) || !number(1, &y)) return true;
      if (y < 0 || y >= 1 || v.empty()) {
        result->setError(6);
        return true;
      }
      std::sort(v.begin(), v.end());
      // Trimmed symmetrically, rounded down to an even count.
      const size_t cut = static_cast<size_t>(std::floor(static_cast<double>(v.size()) * y / 2));
      double sum = 0;
      for (size_t i = cut; i < v.size() - cut; ++i) sum += v[i];
      finish(sum / static_cast<double>(v.size() - 2 * cut));
      return true;
    }
    case 276:    // COMBIN
    case 299: {  // PERMUT
      if (!number(0, &x) || !number(1, &y)) return true;
      const double m = std::trunc(x), k = std::trunc(y);
      if (m < 0 || k < 0 || k > m || (index == 299 && m <= 0)) {
        result->setError(6);
        return true;
      }
      double r = 1;
      if (index == 276) {
        const double kk = std::min(k, m - k);
        for (double i = 1; i <= kk && std::isfinite(r); ++i) r = r * (m - kk + i) / i;
        r = std::round(r);
      } else {
        for (double i = 0; i < k && std::isfinite(r); ++i) r *= m - i;
      }
      finish(r);
      return true;
    }
    case 283:  // FISHER
      if (!number(0, &x)) return true;
      if (x <= -1 || x >= 1)
        result->setError(6);
      else
        finish(0.5 * std::log((1 + x) / (1 - x)));
      return true;
    case 284: {  // FISHERINV
      if (!number(0, &x)) return true;
      // (e^2y - 1) / (e^2y + 1), digit for digit as Excel computes it (near
      // 0 it keeps that form's rounding); 1 where e^2y overflows.
      const double e = std::exp(2 * x);
      finish(std::isfinite(e) ? (e - 1) / (e + 1) : 1.0);
      return true;
    }
    case 297:  // STANDARDIZE(x, mean, deviation)
      if (!number(0, &x) || !number(1, &y) || !number(2, &z)) return true;
      if (z <= 0)
        result->setError(6);
      else
        finish((x - y) / z);
      return true;
    case 271:  // GAMMALN
      if (!number(0, &x)) return true;
      if (x <= 0)
        result->setError(6);
      else
        finish(StatLogGamma(x));
      return true;
    case 294:  // NORMSDIST
      if (!number(0, &x)) return true;
      finish(StatNormalCdf(x));
      return true;
    case 293:  // NORMDIST(x, mean, deviation, cumulative)
      if (!number(0, &x) || !number(1, &y) || !number(2, &z) || !boolean(3, &cumulative)) return true;
      if (z <= 0)
        result->setError(6);
      else
        finish(cumulative ? StatNormalCdf((x - y) / z) : normalPdf((x - y) / z) / z);
      return true;
    case 296:    // NORMSINV
    case 295: {  // NORMINV(p, mean, deviation)
      if (!number(0, &x)) return true;
      y = 0, z = 1;
      if (index == 295 && (!number(1, &y) || !number(2, &z))) return true;
      // The ends 0 and 1 are in the domain: the inverse answers the largest
      // magnitude it has there, which stays a number the cell can keep.
      if (x < 0 || x > 1 || z <= 0) {
        result->setError(6);
        return true;
      }
      finish(y + z * StatNormalInverse(x));
      return true;
    }
    case 290:  // LOGNORMDIST(x, mean, deviation)
      if (!number(0, &x) || !number(1, &y) || !number(2, &z)) return true;
      if (x <= 0 || z <= 0)
        result->setError(6);
      else
        finish(StatNormalCdf((std::log(x) - y) / z));
      return true;
    case 291:  // LOGINV(p, mean, deviation)
      if (!number(0, &x) || !number(1, &y) || !number(2, &z)) return true;
      // The ends are in the domain: p = 0 gives 0, p = 1 overflows the
      // exponential and has no number.
      if (x < 0 || x > 1 || z <= 0)
        result->setError(6);
      else
        finish(std::exp(y + z * StatNormalInverse(x)));
      return true;
    case 280:  // EXPONDIST(x, lambda, cumulative)
      if (!number(0, &x) || !number(1, &y) || !boolean(2, &cumulative)) return true;
      if (x < 0 || y <= 0)
        result->setError(6);
      else
        finish(cumulative ? -std::expm1(-y * x) : y * std::exp(-y * x));
      return true;
    case 302: {  // WEIBULL(x, alpha, beta, cumulative)
      double w = 0;
      if (!number(0, &x) || !number(1, &y) || !number(2, &z) || !boolean(3, &cumulative)) return true;
      (void)w;
      if (x < 0 || y <= 0 || z <= 0) {
        result->setError(6);
        return true;
      }
      const double t = std::pow(x / z, y);
      finish(cumulative ? -std::expm1(-t) : y / std::pow(z, y) * std::pow(x, y - 1) * std::exp(-t));
      return true;
    }
    case 300: {  // POISSON(k, mean, cumulative)
      if (!number(0, &x) || !number(1, &y) || !boolean(2, &cumulative)) return true;
      const double k = std::trunc(x);
      if (k < 0 || y < 0) {
        result->setError(6);
        return true;
      }
      if (!cumulative) {
        finish(y == 0 ? (k == 0 ? 1 : 0) : std::exp(k * std::log(y) - y - StatLogGamma(k + 1)));
        return true;
      }
      if (k > 1e7) {
        result->setNumber(1);
        return true;
      }
      double sum = 0, term = std::exp(-y);
      for (double i = 0; i <= k; ++i) {
        sum += term;
        term *= y / (i + 1);
      }
      finish(std::min(1.0, sum));
      return true;
    }
    case 273: {  // BINOMDIST(k, trials, p, cumulative)
      if (!number(0, &x) || !number(1, &y) || !number(2, &z) || !boolean(3, &cumulative)) return true;
      const double k = std::trunc(x), trials = std::trunc(y);
      if (k < 0 || k > trials || z < 0 || z > 1) {
        result->setError(6);
        return true;
      }
      auto mass = [&](double i) {
        if (z == 0) return i == 0 ? 1.0 : 0.0;
        if (z == 1) return i == trials ? 1.0 : 0.0;
        return std::exp(logChoose(trials, i) + i * std::log(z) + (trials - i) * std::log1p(-z));
      };
      if (!cumulative) {
        finish(mass(k));
        return true;
      }
      if (trials > 2147483647.0) {
        result->setError(6);
        return true;
      }
      finish(StatBinomialCdf(static_cast<int32_t>(k), static_cast<int32_t>(trials), z));
      return true;
    }
    case 277:  // CONFIDENCE(alpha, deviation, size)
      if (!number(0, &x) || !number(1, &y) || !number(2, &z)) return true;
      if (x <= 0 || x >= 1 || y <= 0 || std::trunc(z) < 1)
        result->setError(6);
      else
        finish(StatNormalInverse(1 - x / 2) * y / std::sqrt(std::trunc(z)));
      return true;
    case 86: {  // TYPE: 1 number, 2 text, 4 boolean, 16 error, 64 array
      const xlsOperand& a = args[0];
      // An area of several cells is an array to Excel, whose stored results
      // workbooks keep; a union is no single value.
      if (a.type == xlsOperand::kArray || (a.type == xlsOperand::kArea && (a.row1 != a.row2 || a.col1 != a.col2))) {
        result->setNumber(64);
        return true;
      }
      if (a.type == xlsOperand::kUnion) {
        result->setNumber(16);
        return true;
      }
      xlsOperand v = a;
      resolve(v);
      const int16_t t = v.type;
      result->setNumber(t == xlsOperand::kText ? 2 : t == xlsOperand::kBoolean ? 4
                        : t == xlsOperand::kError ? 16 : 1);
      return true;
    }
    case 261: {  // ERROR.TYPE
      xlsOperand v = args[0];
      resolve(v);
      if (v.type != xlsOperand::kError) {
        result->setError(7);
        return true;
      }
      result->setNumber(v.number);
      return true;
    }
    default:
      return false;
  }
}
