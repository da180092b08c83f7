// Financial functions: PV, FV, PMT, NPER, RATE, IPMT, PPMT, NPV, IRR, MIRR,
// DDB and DB. Iterations are bounded; a search that does not settle gives
// #NUM!.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "sheet/formula/xlsCalculator.h"

namespace {

double pvOf(double r, double nper, double pmt, double fv, bool start) {
  if (r == 0) return -(fv + pmt * nper);
  const double g = std::pow(1 + r, nper);
  return -(fv + pmt * (1 + r * (start ? 1 : 0)) * (g - 1) / r) / g;
}

double fvOf(double r, double nper, double pmt, double pv, bool start) {
  if (r == 0) return -(pv + pmt * nper);
  const double g = std::pow(1 + r, nper);
  return -(pv * g + pmt * (1 + r * (start ? 1 : 0)) * (g - 1) / r);
}

double pmtOf(double r, double nper, double pv, double fv, bool start) {
  if (r == 0) return -(pv + fv) / nper;
  const double g = std::pow(1 + r, nper);
  return -(r * (fv + pv * g)) / ((1 + r * (start ? 1 : 0)) * (g - 1));
}

// The interest part of payment `per` (1-based): the balance after the
// periods before it times the rate. A first payment made in advance
// carries no interest.
double ipmtOf(double r, double per, double nper, double pv, double fv, bool start) {
  if (start && per < 2) return 0;
  const double pmt = pmtOf(r, nper, pv, fv, start);
  const double interest = fvOf(r, per - 1, pmt, pv, start) * r;
  return start ? interest / (1 + r) : interest;
}

// Declining-balance depreciation from `start` to `end` (in periods),
// switching to the straight line where that gives more unless noSwitch.
// False when the arguments are out of range.
bool decliningBalance(double cost, double salvage, double life, double start, double end,
                      double factor, bool noSwitch, double* out) {
  if (cost < 0 || salvage < 0 || factor <= 0 || life <= 0 || start < 0 || end < start ||
      end > life || life > 1e6) {
    return false;
  }
  // Accumulated declining-balance depreciation at a (fractional) time. A
  // factor above the life writes the whole cost off in the first period,
  // never more.
  const double rate = std::min(factor / life, 1.0);
  auto accumulated = [&](double time) {
    const double k = std::floor(time);
    auto whole = [&](double w) { return (1 - std::pow(1 - rate, w)) * cost; };
    const double dk = whole(k);
    return time == k ? dk : dk + (whole(k + 1) - dk) * (time - k);
  };
  // Where the straight line takes over (none with the no-switch flag).
  double switchAt = end;
  bool straight = false;
  if (!noSwitch) {
    double p = factor > 1 ? std::floor(life - life / factor) + 1 : 0;
    if (p < end) {
      if (salvage > 0) {
        const double g = factor / (life - factor) + 1;
        double q = std::pow(g, p);
        for (int32_t guard = 0; p < end && guard < 1000000 &&
                                (1 / (life - p)) * (1 - (salvage / cost) * q) < factor / life;
             ++guard) {
          p += 1;
          q *= g;
        }
      }
      if (p < end) {
        switchAt = p;
        straight = true;
      }
    }
  }
  const double limit = cost - salvage;
  double total = 0, atSwitch = std::min(accumulated(switchAt), limit);
  if (switchAt > start) total += atSwitch - std::min(accumulated(start), limit);
  if (straight) {
    const double part = ((end - std::max(start, switchAt)) / (life - switchAt)) * (limit - atSwitch);
    if (part > 0) total += part;
  }
  *out = total;
  return true;
}

constexpr int32_t kMaxRounds = 200;

}  // namespace

bool xlsCalculator::evalFinancialFunction(int32_t index, xlsOperand* args, size_t n,
                                          xlsOperand* result) {
  auto number = [&](size_t i, double* x) { return numberArgument(args, n, i, x, result); };
  // An optional argument (missing or empty: the default).
  auto optional = [&](size_t i, double fallback, double* x) {
    *x = fallback;
    if (i >= n || args[i].type == xlsOperand::kEmpty) return true;
    return number(i, x);
  };
  // The numbers of value arguments, as NPV and IRR read them.
  auto collect = [&](size_t from, size_t to, std::vector<double>* out) {
    return collectNumbers(args, n, from, to, false, false, out, result);
  };
  auto finish = [&](double v) {
    if (std::isfinite(v))
      result->setNumber(v);
    else
      result->setError(6);
  };
  double a = 0, b = 0, c = 0, d = 0, e = 0, f = 0;
  switch (index) {
    case 56:    // PV(rate, nper, pmt, fv, type)
    case 57:    // FV(rate, nper, pmt, pv, type)
    case 59: {  // PMT(rate, nper, pv, fv, type)
      if (!number(0, &a) || !number(1, &b) || !number(2, &c) || !optional(3, 0, &d) ||
          !optional(4, 0, &e)) {
        return true;
      }
      const bool start = e != 0;
      // A payment at a rate of -100 % or less has nothing to grow on.
      if (index == 59 && a <= -1) {
        result->setError(6);
        return true;
      }
      if (a == -1 && b < 0) {
        result->setError(2);
        return true;
      }
      // No periods to pay in.
      if (index == 59 && b == 0) {
        result->setError(2);
        return true;
      }
      // A present value with nothing left to discount by.
      if (index == 56 && a != 0 && std::pow(1 + a, b) == 0) {
        result->setError(2);
        return true;
      }
      finish(index == 56 ? pvOf(a, b, c, d, start) : index == 57 ? fvOf(a, b, c, d, start)
                                                                 : pmtOf(a, b, c, d, start));
      return true;
    }
    case 58: {  // NPER(rate, pmt, pv, fv, type)
      if (!number(0, &a) || !number(1, &b) || !number(2, &c) || !optional(3, 0, &d) ||
          !optional(4, 0, &e)) {
        return true;
      }
      if (a == 0) {
        if (b == 0)
          result->setError(2);
        else
          finish(-(c + d) / b);
        return true;
      }
      const double k = b * (1 + a * (e != 0 ? 1 : 0));
      const double num = (k - d * a), den = (k + c * a);
      if (den == 0 || num / den <= 0 || a <= -1) {
        result->setError(6);
        return true;
      }
      finish(std::log(num / den) / std::log(1 + a));
      return true;
    }
    case 167:    // IPMT(rate, per, nper, pv, fv, type)
    case 168: {  // PPMT
      if (!number(0, &a) || !number(1, &b) || !number(2, &c) || !number(3, &d) ||
          !optional(4, 0, &e) || !optional(5, 0, &f)) {
        return true;
      }
      const double per = b;  // a period may be fractional
      if (per < 1 || per > c || c <= 0) {
        result->setError(6);
        return true;
      }
      const bool start = f != 0;
      const double interest = ipmtOf(a, per, c, d, e, start);
      finish(index == 167 ? interest : pmtOf(a, c, d, e, start) - interest);
      return true;
    }
    case 60: {  // RATE(nper, pmt, pv, fv, type, guess)
      if (!number(0, &a) || !number(1, &b) || !number(2, &c) || !optional(3, 0, &d) ||
          !optional(4, 0, &e) || !optional(5, 0.1, &f)) {
        return true;
      }
      const bool start = e != 0;
      // Newton's method on the balance left after nper payments.
      double r = f;
      for (int32_t k = 0; k < kMaxRounds; ++k) {
        const double h = std::fabs(r) > 1e-10 ? r * 1e-7 : 1e-10;
        auto balance = [&](double x) {
          if (std::fabs(x) < 1e-15) return c + b * a + d;
          const double g = std::pow(1 + x, a);
          return c * g + b * (1 + x * (start ? 1 : 0)) * (g - 1) / x + d;
        };
        const double y = balance(r), dy = (balance(r + h) - y) / h;
        if (!std::isfinite(y) || !std::isfinite(dy) || dy == 0) break;
        const double next = r - y / dy;
        if (std::fabs(next - r) < 1e-10) {
          if (next <= -1)
            result->setError(6);
          else
            finish(next);
          return true;
        }
        r = next;
        if (r <= -1) break;
      }
      result->setError(6);
      return true;
    }
    case 11: {  // NPV(rate, values...)
      if (!number(0, &a)) return true;
      std::vector<double> v;
      if (!collect(1, n, &v)) return true;
      if (a == -1) {
        result->setError(2);
        return true;
      }
      double sum = 0;
      for (size_t i = 0; i < v.size(); ++i) sum += v[i] / std::pow(1 + a, static_cast<double>(i + 1));
      finish(sum);
      return true;
    }
    case 62: {  // IRR(values, guess)
      std::vector<double> v;
      if (!collect(0, 1, &v) || !optional(1, 0.1, &b)) return true;
      bool positive = false, negative = false;
      for (double x : v) {
        positive = positive || x > 0;
        negative = negative || x < 0;
      }
      if (!positive || !negative) {
        result->setError(6);
        return true;
      }
      if (b <= -1) {
        result->setError(3);
        return true;
      }
      auto npvAt = [&](double r, double* slope) {
        double npv = 0, s = 0;
        for (size_t i = 0; i < v.size(); ++i) {
          const double g = std::pow(1 + r, static_cast<double>(i));
          npv += v[i] / g;
          s -= static_cast<double>(i) * v[i] / (g * (1 + r));
        }
        *slope = s;
        return npv;
      };
      // Newton's method from the guess; when it leaves the range or does
      // not settle, a bisection over a bracket found by scanning.
      double r = b, slope = 0;
      for (int32_t k = 0; k < 100; ++k) {
        const double npv = npvAt(r, &slope);
        if (npv == 0) {
          finish(r);
          return true;
        }
        if (slope == 0 || !std::isfinite(npv) || !std::isfinite(slope)) break;
        const double next = r - npv / slope;
        if (!(next > -1) || !std::isfinite(next)) break;
        if (std::fabs(next - r) <= 1e-12 * std::max(1.0, std::fabs(r))) {
          finish(next);
          return true;
        }
        r = next;
      }
      double lo = -0.999999999, hi = lo, flo = npvAt(lo, &slope), fhi = flo;
      bool bracket = false;
      for (double x = -0.99; x <= 1000 && !bracket; x = x < 1 ? x + 0.01 : x * 1.5) {
        const double fx = npvAt(x, &slope);
        if (std::isfinite(fx) && std::isfinite(fhi) && (fx == 0 || (fx < 0) != (fhi < 0))) {
          lo = hi;
          flo = fhi;
          hi = x;
          fhi = fx;
          bracket = true;
        } else {
          hi = x;
          fhi = fx;
        }
      }
      if (bracket) {
        for (int32_t k = 0; k < 200; ++k) {
          const double mid = (lo + hi) / 2, fm = npvAt(mid, &slope);
          if (fm == 0 || hi - lo < 1e-15) {
            finish(mid);
            return true;
          }
          if ((fm < 0) == (flo < 0)) {
            lo = mid;
            flo = fm;
          } else {
            hi = mid;
          }
        }
        finish((lo + hi) / 2);
        return true;
      }
      result->setError(6);
      return true;
    }
    case 61: {  // MIRR(values, finance rate, reinvest rate)
      std::vector<double> v;
      if (!collect(0, 1, &v) || !number(1, &b) || !number(2, &c)) return true;
      // Positive flows carried forward at the reinvestment rate to the last
      // period, negative ones discounted at the finance rate to the first.
      const double k = static_cast<double>(v.size());
      double future = 0, present = 0;
      for (size_t i = 0; i < v.size(); ++i) {
        const double x = v[i];
        if (x > 0) future += x * std::pow(1 + c, k - 1 - static_cast<double>(i));
        if (x < 0) present += x / std::pow(1 + b, static_cast<double>(i));
      }
      // Without a positive or a negative flow there is no rate to find.
      if (present == 0 || future == 0 || k < 2) {
        result->setError(2);
        return true;
      }
      finish(std::pow(future / -present, 1 / (k - 1)) - 1);
      return true;
    }
    case 144: {  // DDB(cost, salvage, life, period, factor)
      if (!number(0, &a) || !number(1, &b) || !number(2, &c) || !number(3, &d) ||
          !optional(4, 2, &e)) {
        return true;
      }
      // The declining balance over the period alone, without the switch.
      double depreciation = 0;
      if (decliningBalance(a, b, c, d - 1, d, e, true, &depreciation))
        finish(depreciation);
      else
        result->setError(6);
      return true;
    }
    case 222: {  // VDB(cost, salvage, life, start, end, factor, no switch)
      if (!number(0, &a) || !number(1, &b) || !number(2, &c) || !number(3, &d) ||
          !number(4, &e) || !optional(5, 2, &f)) {
        return true;
      }
      bool noSwitch = false;
      if (n >= 7 && args[6].type != xlsOperand::kEmpty) {
        xlsOperand s = args[6];
        if (!toBoolean(s)) {
          *result = std::move(s);
          return true;
        }
        noSwitch = s.number != 0;
      }
      double depreciation = 0;
      if (decliningBalance(a, b, c, d, e, f, noSwitch, &depreciation))
        finish(depreciation);
      else
        result->setError(6);
      return true;
    }
    case 247: {  // DB(cost, salvage, life, period, month)
      if (!number(0, &a) || !number(1, &b) || !number(2, &c) || !number(3, &d) ||
          !optional(4, 12, &e)) {
        return true;
      }
      const double month = std::trunc(e), period = std::trunc(d);
      if (a < 0 || b < 0 || c <= 0 || period < 1 || month < 1 || month > 12 ||
          period > c + (month < 12 ? 1 : 0) || c > 1e6) {
        result->setError(6);
        return true;
      }
      if (a == 0) {
        result->setNumber(0);
        return true;
      }
      const double rate = std::round((1 - std::pow(b / a, 1 / c)) * 1000) / 1000;
      double total = a * rate * month / 12, depreciation = total;
      for (double p = 2; p <= period; ++p) {
        depreciation = (a - total) * rate;
        if (p == c + 1) depreciation = depreciation * (12 - month) / 12;
        total += depreciation;
      }
      finish(depreciation);
      return true;
    }
    default:
      return false;
  }
}
