// The financial add-in functions called by name: YEARFRAC and its day-count
// bases, the coupon schedule (COUPPCD, COUPNCD, COUPNUM, COUPDAYS,
// COUPDAYBS, COUPDAYSNC), ACCRINT, ACCRINTM, DISC, INTRATE, YIELDDISC,
// PRICEDISC, RECEIVED, PRICEMAT, YIELDMAT, TBILLEQ, TBILLPRICE, TBILLYIELD,
// ISPMT, CUMIPMT, CUMPRINC, PRICE, YIELD, DURATION, MDURATION, the odd-period
// prices and yields, FVSCHEDULE, AMORDEGRC and AMORLINC.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "sheet/formula/functions/xlsDateSerials_p.h"
#include "sheet/formula/xlsAggregateAccumulators.h"
#include "sheet/formula/xlsCalculator.h"

namespace {

enum Bond : int32_t {
  kNoBond = 0, kYearFrac, kCoupPcd, kCoupNcd, kCoupNum, kCoupDays, kCoupDayBs, kCoupDaysNc,
  kAccrInt, kAccrIntM, kDisc, kIntRate, kYieldDisc, kPriceDisc, kReceived, kPriceMat, kYieldMat,
  kTbillEq, kTbillPrice, kTbillYield, kIsPmt, kCumIpmt, kCumPrinc, kPrice, kYield, kDuration,
  kMDuration, kOddFPrice, kOddFYield, kOddLPrice, kOddLYield, kFvSchedule, kAmorDegrc, kAmorLinc,
};

Bond bondOf(const std::string& name) {
  std::string n;
  for (char c : name) n += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
  if (n.compare(0, 5, "_XLL.") == 0) n.erase(0, 5);
  static const struct {
    const char* name;
    Bond id;
  } kNames[] = {
      {"YEARFRAC", kYearFrac}, {"COUPPCD", kCoupPcd}, {"COUPNCD", kCoupNcd}, {"COUPNUM", kCoupNum},
      {"COUPDAYS", kCoupDays}, {"COUPDAYBS", kCoupDayBs}, {"COUPDAYSNC", kCoupDaysNc},
      {"ACCRINT", kAccrInt}, {"ACCRINTM", kAccrIntM}, {"DISC", kDisc}, {"INTRATE", kIntRate},
      {"YIELDDISC", kYieldDisc}, {"PRICEDISC", kPriceDisc}, {"RECEIVED", kReceived},
      {"PRICEMAT", kPriceMat}, {"YIELDMAT", kYieldMat}, {"TBILLEQ", kTbillEq},
      {"TBILLPRICE", kTbillPrice}, {"TBILLYIELD", kTbillYield}, {"ISPMT", kIsPmt},
      {"CUMIPMT", kCumIpmt}, {"CUMPRINC", kCumPrinc}, {"PRICE", kPrice}, {"YIELD", kYield},
      {"DURATION", kDuration}, {"MDURATION", kMDuration}, {"ODDFPRICE", kOddFPrice},
      {"ODDFYIELD", kOddFYield}, {"ODDLPRICE", kOddLPrice}, {"ODDLYIELD", kOddLYield},
      {"FVSCHEDULE", kFvSchedule}, {"AMORDEGRC", kAmorDegrc}, {"AMORLINC", kAmorLinc},
  };
  for (const auto& e : kNames) {
    if (n == e.name) return e.id;
  }
  return kNoBond;
}

struct Date {
  int64_t y, m, d;
};

// 30/360 day counts: the US method (as DAYS360 applies it) and the European.
int64_t days360(const Date& a, const Date& b, bool european) {
  int64_t d1 = a.d, d2 = b.d, m2 = b.m;
  if (european) {
    if (d1 == 31) d1 = 30;
    if (d2 == 31) d2 = 30;
  } else {
    const bool lastFeb = a.m == 2 && a.d == xlsDates::daysIn(a.y, 2);
    if (lastFeb || d1 == 31) d1 = 30;
    if (d2 == 31) {
      if (d1 < 30) {
        d2 = 1;
        ++m2;
      } else {
        d2 = 30;
      }
    }
  }
  return 360 * (b.y - a.y) + 30 * (m2 - a.m) + (d2 - d1);
}

// Moves a date by whole months; the day is kept (clamped to the month) or,
// with endOfMonth, set to the month's last day.
Date addMonths(const Date& a, int64_t months, bool endOfMonth) {
  int64_t total = a.y * 12 + (a.m - 1) + months;
  Date r{total / 12, total % 12 + 1, 0};
  const int64_t last = xlsDates::daysIn(r.y, r.m);
  r.d = endOfMonth ? last : std::min(a.d, last);
  return r;
}

bool before(const Date& a, const Date& b) {
  return a.y != b.y ? a.y < b.y : a.m != b.m ? a.m < b.m : a.d < b.d;
}

}  // namespace

bool xlsCalculator::isBondFunction(const std::string& name) { return bondOf(name) != kNoBond; }

bool xlsCalculator::evalBondFunction(const std::string& name, xlsOperand* args, size_t n,
                                     xlsOperand* result) {
  const Bond id = bondOf(name);
  if (id == kNoBond) return false;
  // "Numbers" over every argument: the first error among them ends the call.
  if (id == kFvSchedule) {
    fvSchedule(args, n, result);
    return true;
  }
  double v[9] = {0, 0, 0, 0, 0, 0, 0, 0, 0};
  bool given[9] = {false, false, false, false, false, false, false, false, false};
  for (size_t i = 0; i < n && i < 9; ++i) {
    xlsOperand a = args[i];
    resolve(a);
    if (a.type == xlsOperand::kEmpty) continue;
    // The analysis functions take no logical values, but for ACCRINT's
    // calculation method (ISPMT, a worksheet function, takes them as numbers).
    if (a.type == xlsOperand::kBoolean && id != kIsPmt && !(id == kAccrInt && i == 7)) {
      result->setError(3);
      return true;
    }
    if (!toNumber(a)) {
      *result = std::move(a);
      return true;
    }
    v[i] = a.number;
    given[i] = true;
  }
  auto fail = [&]() {
    result->setError(6);
    return true;
  };
  // A date argument: truncated, a valid serial.
  auto date = [&](size_t i, Date* out, double* serial) {
    const double s = std::trunc(v[i]);
    if (!(s >= 0 && s < 2958466)) return false;
    xlsDates::fromSerial(static_cast<int64_t>(s), date1904_, &out->y, &out->m, &out->d);
    if (serial != nullptr) *serial = s;
    return true;
  };
  auto serialOf = [&](const Date& d) {
    return static_cast<double>(xlsDates::toSerial(d.y, d.m, d.d, date1904_));
  };
  // YEARFRAC's day counts between ordered dates.
  auto yearFrac = [&](double s1, double s2, int32_t basis) {
    if (s1 > s2) std::swap(s1, s2);
    Date a{}, b{};
    xlsDates::fromSerial(static_cast<int64_t>(s1), date1904_, &a.y, &a.m, &a.d);
    xlsDates::fromSerial(static_cast<int64_t>(s2), date1904_, &b.y, &b.m, &b.d);
    const double days = s2 - s1;
    switch (basis) {
      case 1: {
        double year;
        if (a.y == b.y) {
          year = xlsDates::isLeap(a.y) ? 366 : 365;
        } else if (b.y == a.y + 1) {
          year = 365;
          if (xlsDates::isLeap(a.y) && (days <= 365 || (days == 366 && a.m < 3))) year = 366;
          if (xlsDates::isLeap(b.y) && (days <= 365 || (days == 366 && a.m >= 3)) &&
              (b.m > 2 || (b.m == 2 && b.d == 29))) {
            year = 366;
          }
        } else {
          int64_t leaps = 0;
          for (int64_t y = a.y; y <= b.y; ++y) leaps += xlsDates::isLeap(y) ? 1 : 0;
          year = 365.0 + static_cast<double>(leaps) / static_cast<double>(b.y - a.y + 1);
        }
        return days / year;
      }
      case 2:
        return days / 360;
      case 3:
        return days / 365;
      case 4:
        return static_cast<double>(days360(a, b, true)) / 360;
      default:
        return static_cast<double>(days360(a, b, false)) / 360;
    }
  };
  auto basisAt = [&](size_t i, int32_t* basis) {
    const double b = i < n && given[i] ? std::trunc(v[i]) : 0;
    if (b < 0 || b > 4) return false;
    *basis = static_cast<int32_t>(b);
    return true;
  };
  // The coupon schedule: the coupon dates before (PCD) and after (NCD) the
  // settlement, stepping from maturity by 12 / frequency months.
  auto coupons = [&](const Date& settle, const Date& maturity, int32_t frequency, Date* pcd,
                     Date* ncd) {
    const int64_t months = 12 / frequency;
    const bool endOfMonth = maturity.d == xlsDates::daysIn(maturity.y, maturity.m);
    int64_t back = ((maturity.y - settle.y) * 12 + (maturity.m - settle.m)) / months * months;
    Date c = addMonths(maturity, -back, endOfMonth);
    for (int32_t guard = 0; before(settle, c) && guard < 100000; ++guard) {
      back += months;
      c = addMonths(maturity, -back, endOfMonth);
    }
    // Step forward again while the next one is still not after settlement.
    for (int32_t guard = 0; guard < 100000; ++guard) {
      Date next = addMonths(maturity, -(back - months), endOfMonth);
      if (before(settle, next)) break;
      back -= months;
      c = next;
    }
    *pcd = c;
    *ncd = addMonths(maturity, -(back - months), endOfMonth);
  };
  // The coupon quantities of a settlement date on maturity's schedule: the
  // coupon dates around it, the coupons left, the days of its period and
  // the days before and after it.
  struct Schedule {
    double pcd, ncd, count, days, daysBefore, daysAfter;
  };
  auto schedule = [&](const Date& settle, double settleSerial, const Date& maturity,
                      int32_t frequency, int32_t basis) {
    Date pcd{}, ncd{};
    coupons(settle, maturity, frequency, &pcd, &ncd);
    Schedule q{};
    q.pcd = serialOf(pcd);
    q.ncd = serialOf(ncd);
    q.count = static_cast<double>(frequency * ((maturity.y - pcd.y) * 12 + maturity.m - pcd.m) / 12);
    q.days = basis == 1 ? q.ncd - q.pcd : basis == 3 ? 365.0 / frequency : 360.0 / frequency;
    if (basis == 0 || basis == 4) {
      double bs = static_cast<double>(days360(pcd, settle, basis == 4));
      if (basis == 0 && frequency == 1 && maturity.m == 2 && maturity.d >= 28 && settle.d == 31) bs += 1;
      if (bs < 0) bs = 0;
      q.daysBefore = bs;
      q.daysAfter = q.days - bs;
    } else {
      q.daysBefore = settleSerial - q.pcd;
      q.daysAfter = q.ncd - settleSerial;
    }
    return q;
  };
  int32_t basis = 0;
  Date d1{}, d2{}, d3{};
  double s1 = 0, s2 = 0, s3 = 0;
  switch (id) {
    case kYearFrac:
      if (!date(0, &d1, &s1) || !date(1, &d2, &s2) || !basisAt(2, &basis)) return fail();
      result->setNumber(yearFrac(s1, s2, basis));
      return true;
    case kCoupPcd:
    case kCoupNcd:
    case kCoupNum:
    case kCoupDays:
    case kCoupDayBs:
    case kCoupDaysNc: {
      if (!date(0, &d1, &s1) || !date(1, &d2, &s2) || !basisAt(3, &basis)) return fail();
      const double f = std::trunc(v[2]);
      if ((f != 1 && f != 2 && f != 4) || !(s1 < s2) || s1 < 1) return fail();
      const int32_t frequency = static_cast<int32_t>(f);
      const Schedule q = schedule(d1, s1, d2, frequency, basis);
      double r = 0;
      switch (id) {
        case kCoupPcd: r = q.pcd; break;
        case kCoupNcd: r = q.ncd; break;
        case kCoupNum: r = q.count; break;
        case kCoupDays: r = q.days; break;
        case kCoupDayBs: r = q.daysBefore; break;
        default: r = q.daysAfter; break;
      }
      result->setNumber(r);
      return true;
    }
    case kAccrIntM: {
      if (!date(0, &d1, &s1) || !date(1, &d2, &s2) || !basisAt(4, &basis)) return fail();
      const double rate = v[2], par = given[3] ? v[3] : 1000.0;
      if (!(s1 < s2) || rate <= 0 || par <= 0) return fail();
      result->setNumber(par * rate * yearFrac(s1, s2, basis));
      return true;
    }
    case kAccrInt: {
      // (issue, first interest, settlement, rate, par, frequency, basis, calculation method)
      if (!date(0, &d1, &s1) || !date(1, &d2, &s2) || !date(2, &d3, &s3) || !basisAt(6, &basis))
        return fail();
      const double rate = v[3], par = given[4] ? v[4] : 1000.0, f = std::trunc(v[5]);
      if (!(s1 < s3) || rate <= 0 || par <= 0 || (f != 1 && f != 2 && f != 4)) return fail();
      const bool fromIssue = !given[7] || v[7] != 0;  // the calculation method, TRUE when absent
      const int32_t frequency = static_cast<int32_t>(f);
      const int64_t months = 12 / frequency;
      const bool endOfMonth = d2.d == xlsDates::daysIn(d2.y, d2.m);
      // Quasi-coupon date k periods from the first interest date.
      auto quasi = [&](int64_t k) { return addMonths(d2, k * months, endOfMonth); };
      // Days from a to b, negative when b is earlier (30/360 counted from a as it stands).
      auto days = [&](const Date& a, const Date& b) {
        if (basis == 0 || basis == 4) return static_cast<double>(days360(a, b, basis == 4));
        return serialOf(b) - serialOf(a);
      };
      auto length = [&](const Date& a, const Date& b) {
        return basis == 1 ? serialOf(b) - serialOf(a) : basis == 3 ? 365.0 / frequency
                                                                   : 360.0 / frequency;
      };
      // Interest accrues in units of the period that ends on the first
      // interest date (`last`, from its previous quasi-coupon date). The
      // settlement's part is counted from the quasi-coupon date before it,
      // or before settlement from that previous date, over that period's
      // length; each period wholly between the issue and that date counts
      // one, the issue's own period its days after the issue.
      const Date previous = quasi(-1);
      const double last = length(previous, d2);
      int64_t k = -1;
      for (int32_t g = 0; before(quasi(k + 1), d3) && g < 100000; ++g) ++k;
      int64_t j = -1;
      for (int32_t g = 0; before(d1, quasi(j)) && g < 100000; ++g) --j;
      for (int32_t g = 0; !before(d1, quasi(j + 1)) && g < 100000; ++g) ++j;
      const bool onSchedule = !before(quasi(j), d1);
      const double issuePart =
          onSchedule ? 0 : days(d1, quasi(j + 1)) / length(quasi(j), quasi(j + 1));
      // An issue after the date counted from shortens the count by its days
      // (none on the date itself, where 30/360 would count one back).
      auto fromTo = [&](const Date& from) {
        return (days(from, d3) - (before(from, d1) ? days(from, d1) : 0)) / last;
      };
      // The calculation method FALSE leaves out the whole periods before
      // the first interest date's previous quasi-coupon date.
      double sum;
      if (fromIssue && j < k)
        sum = issuePart + static_cast<double>(k - (onSchedule ? j : j + 1)) + days(quasi(k), d3) / last;
      else if (fromIssue)
        sum = fromTo(quasi(k));
      else if (j < -1)
        sum = issuePart + days(previous, d3) / last;
      else
        sum = fromTo(previous);
      result->setNumber(par * rate * sum / frequency);
      return true;
    }
    case kDisc:
    case kIntRate:
    case kYieldDisc:
    case kPriceDisc:
    case kReceived: {
      if (!date(0, &d1, &s1) || !date(1, &d2, &s2) || !basisAt(4, &basis)) return fail();
      const double a = v[2], b = v[3];
      if (!(s1 < s2) || a <= 0 || b <= 0) return fail();
      const double t = yearFrac(s1, s2, basis);
      double r = 0;
      if (id == kDisc) r = (b - a) / (b * t);
      else if (id == kIntRate || id == kYieldDisc) r = (b - a) / (a * t);
      else if (id == kPriceDisc) r = b - a * b * t;
      else r = a / (1 - b * t);
      if (!std::isfinite(r)) return fail();
      result->setNumber(r);
      return true;
    }
    case kPriceMat:
    case kYieldMat: {
      if (!date(0, &d1, &s1) || !date(1, &d2, &s2) || !date(2, &d3, &s3) || !basisAt(5, &basis))
        return fail();
      const double rate = v[3], w = v[4];
      if (!(s1 < s2) || rate < 0 || (id == kPriceMat ? w < 0 : w <= 0)) return fail();
      if (id == kYieldMat && !(s3 < s1)) return fail();
      const double dsm = yearFrac(s1, s2, basis), dim = yearFrac(s3, s2, basis),
                   a = yearFrac(s3, s1, basis);
      const double r = id == kPriceMat
                           ? (100 + dim * rate * 100) / (1 + dsm * w) - a * rate * 100
                           : ((100 + dim * rate * 100) / (w + a * rate * 100) - 1) / (dim - a);
      if (!std::isfinite(r)) return fail();
      result->setNumber(r);
      return true;
    }
    case kTbillEq:
    case kTbillPrice:
    case kTbillYield: {
      if (!date(0, &d1, &s1) || !date(1, &d2, &s2)) return fail();
      const double x = v[2];
      if (x <= 0 || s1 > s2 || yearFrac(s1, s2, 1) > 1.0) return fail();
      const double dsm = s2 - s1;
      // A discount that leaves no positive price is refused.
      const double price = 100 * (1 - x * dsm / 360);
      if (id != kTbillYield && !(price > 0)) return fail();
      double r = 0;
      if (id == kTbillEq && dsm <= 182) {
        r = 365 * x / (360 - x * dsm);
      } else if (id == kTbillEq) {
        // Past half a year the bond-equivalent yield compounds once, over a
        // year of 366 days when the bill runs that long.
        const double year = dsm > 365 ? 366.0 : 365.0;
        const double a = dsm / (2 * year) - 0.25, b = dsm / year, c = (price - 100) / price;
        r = (-b + std::sqrt(b * b - 4 * a * c)) / (2 * a);
      }
      if (id == kTbillPrice) r = price;
      if (id == kTbillYield) r = (100 - x) / x * 360 / dsm;
      if (!std::isfinite(r)) return fail();
      result->setNumber(r);
      return true;
    }
    case kIsPmt: {
      // Whole periods: the period and the count are truncated.
      const double rate = v[0], per = std::trunc(v[1]), nper = std::trunc(v[2]), pv = v[3];
      if (nper == 0) {
        result->setError(2);
        return true;
      }
      result->setNumber(pv * rate / nper * per - pv * rate);
      return true;
    }
    case kPrice:
    case kYield:
    case kDuration:
    case kMDuration:
    case kOddFPrice:
    case kOddFYield:
    case kOddLPrice:
    case kOddLYield: {
      // PRICE, YIELD (settlement, maturity, rate, yld | pr, redemption, frequency, basis);
      // DURATION, MDURATION (settlement, maturity, coupon, yld, frequency, basis);
      // ODDF* (settlement, maturity, issue, first coupon, rate, yld | pr, redemption, frequency, basis);
      // ODDL* (settlement, maturity, last interest, rate, yld | pr, redemption, frequency, basis).
      const bool oddFirst = id == kOddFPrice || id == kOddFYield;
      const bool oddLast = id == kOddLPrice || id == kOddLYield;
      const bool duration = id == kDuration || id == kMDuration;
      const size_t at = oddFirst ? 4 : oddLast ? 3 : 2;  // the rate's position
      Date d4{};
      double s4 = 0;
      if (!date(0, &d1, &s1) || !date(1, &d2, &s2)) return fail();
      if ((oddFirst || oddLast) && !date(2, &d3, &s3)) return fail();
      if (oddFirst && !date(3, &d4, &s4)) return fail();
      const double rate = v[at], y = v[at + 1];
      const double redemption = duration ? 100 : v[at + 2];
      const size_t fAt = duration ? at + 2 : at + 3;
      const double f = std::trunc(v[fAt]);
      if (!basisAt(fAt + 1, &basis)) return fail();
      const bool isYield = id == kYield || id == kOddFYield || id == kOddLYield;
      if (rate < 0 || (isYield ? y <= 0 : y < 0) || redemption <= 0 || (f != 1 && f != 2 && f != 4) ||
          !(s1 < s2))
        return fail();
      if (oddFirst && !(s3 <= s1 && s1 < s4 && s4 < s2)) return fail();
      if (oddLast && !(s3 <= s1)) return fail();
      const int32_t frequency = static_cast<int32_t>(f);
      const double coupon = 100 * rate / f;
      if (oddLast) {
        // Quasi-coupon periods stepped forward from the last interest date;
        // the last one is cut at maturity.
        const int64_t months = 12 / frequency;
        const bool endOfMonth = d3.d == xlsDates::daysIn(d3.y, d3.m);
        auto counted = [&](const Date& from, const Date& to) {
          if (basis == 0 || basis == 4) return static_cast<double>(days360(from, to, basis == 4));
          return serialOf(to) - serialOf(from);
        };
        double dc = 0, a = 0, dsc = 0;
        Date c = d3;
        for (int64_t k = 1; before(c, d2) && k <= 200000; ++k) {
          const Date q = addMonths(d3, k * months, endOfMonth);
          // A quasi period's length: 360 / f on the 30/360 bases, else its actual days.
          const double nl = basis == 0 || basis == 4 ? 360.0 / frequency : serialOf(q) - serialOf(c);
          const Date& end = before(d2, q) ? d2 : q;
          const double d = counted(c, end);
          dc += d / nl;
          if (!before(d1, end)) {
            a += d / nl;
          } else if (!before(c, d1)) {
            dsc += d / nl;
          } else {
            const double g = counted(d1, end);
            dsc += g / nl;
            a += (d - g) / nl;
          }
          c = q;
        }
        double r;
        if (id == kOddLPrice)
          r = (redemption + dc * coupon) / (1 + dsc * y / f) - a * coupon;
        else
          r = ((redemption + dc * coupon) - (y + a * coupon)) / (y + a * coupon) * f / dsc;
        if (!std::isfinite(r)) return fail();
        result->setNumber(r);
        return true;
      }
      // Coupon quantities of a regular bond on maturity's schedule.
      const Schedule q = schedule(d1, s1, d2, frequency, basis);
      // The days after settlement are the period's days less those before
      // it, on every basis (bases 2 and 3 have periods of fixed length).
      double count = q.count, aE = q.daysBefore / q.days, dscE = 1 - aE;
      // An odd first period: the quasi-coupon periods stepped back from the
      // first coupon over the issue date; the coupon of the first coupon
      // date holds the fractions of them counted from issue (dcSum), the
      // accrued interest the fractions from issue to settlement (aSum), and
      // settlement lies `whole` quasi periods before the first coupon's.
      double dcSum = 0, aSum = 0, whole = 0;
      if (oddFirst) {
        const int64_t months = 12 / frequency;
        const bool endOfMonth = d4.d == xlsDates::daysIn(d4.y, d4.m);
        auto counted = [&](const Date& from, const Date& to) {
          if (basis == 0 || basis == 4) return static_cast<double>(days360(from, to, basis == 4));
          return serialOf(to) - serialOf(from);
        };
        // A quasi period's length as COUPDAYS gives it.
        auto length = [&](const Date& from, const Date& to) {
          return basis == 1 ? serialOf(to) - serialOf(from) : basis == 3 ? 365.0 / frequency
                                                                         : 360.0 / frequency;
        };
        Date end = d4;
        bool found = false;
        for (int64_t k = 1; k <= 200000; ++k) {
          const Date start = addMonths(d4, -k * months, endOfMonth);
          const double nl = length(start, end);
          // A period wholly after issue counts as one, a cut one by its days.
          const bool full = !before(start, d3);
          const Date& from = full ? start : d3;
          dcSum += full ? 1 : counted(from, end) / nl;
          if (before(from, d1))
            aSum += before(d1, end) ? counted(from, d1) / nl : full ? 1 : counted(from, end) / nl;
          if (!before(d1, start) && before(d1, end)) {  // settlement's quasi period
            // From settlement to its end: the period less the days before
            // on the 30/360 bases, the actual days on the others.
            dscE = basis == 0 || basis == 4 ? 1 - counted(start, d1) / nl : counted(d1, end) / nl;
            found = true;
          } else if (!before(end, d1) && before(d1, start)) {
            whole += 1;
          }
          if (!before(d3, start)) break;
          end = start;
        }
        if (!found) return fail();
        // The coupons after the first one, up to maturity.
        count = 0;
        for (Date c = d4; before(c, d2) && count < 200000;) {
          count += 1;
          c = addMonths(d4, static_cast<int64_t>(count) * months, endOfMonth);
        }
      }
      auto price = [&](double yld) {
        const double base = 1 + yld / f;
        if (oddFirst) {
          double p = redemption / std::pow(base, count + whole + dscE) +
                     coupon * dcSum / std::pow(base, whole + dscE);
          for (double k = 1; k <= count; ++k) p += coupon / std::pow(base, k + whole + dscE);
          return p - coupon * aSum;
        }
        double p = redemption / std::pow(base, count - 1 + dscE);
        for (double k = 0; k < count; ++k) p += coupon / std::pow(base, k + dscE);
        return p - coupon * aE;
      };
      if (count > 1e6) return fail();
      if (duration) {
        const double base = 1 + y / f;
        double w = 100 / std::pow(base, count - 1 + dscE), t = (count - 1 + dscE) * w;
        for (double k = 0; k < count; ++k) {
          const double tk = k + dscE, ck = rate * 100 / (f * std::pow(base, tk));
          w += ck;
          t += ck * tk;
        }
        double r = t / w / f;
        if (id == kMDuration) r /= base;
        if (!std::isfinite(r)) return fail();
        result->setNumber(r);
        return true;
      }
      if (!isYield) {
        const double r = price(y);
        if (!std::isfinite(r)) return fail();
        result->setNumber(r);
        return true;
      }
      // The yield: a bracketing secant search on the price.
      double y0 = 0, p0 = price(0), y1 = 0.1, p1 = price(0.1), yld = 0;
      bool converged = false;
      for (int32_t i = 0; i < 100; ++i) {
        yld = y0 + (y - p0) / (p1 - p0) * (y1 - y0);
        if (yld > y1) {
          y0 = y1, p0 = p1;
          y1 = yld, p1 = price(yld);
        } else if (yld > y0 + 0.8 * (y1 - y0)) {
          y0 = yld, p0 = price(yld);
        } else if (yld > y0) {
          y1 = yld, p1 = price(yld);
        } else if (yld <= 0) {
          y1 = y0, p1 = p0;
          y0 = 0, p0 = price(0);
          yld = 0;
        } else {
          y1 = y0, p1 = p0;
          y0 = yld, p0 = price(yld);
        }
        if (!std::isfinite(yld) || !std::isfinite(p0) || !std::isfinite(p1)) break;
        if (std::fabs(p0 - p1) < p0 * 1e-14) {
          converged = true;
          break;
        }
      }
      if (!converged || !std::isfinite(yld)) return fail();
      result->setNumber(yld);
      return true;
    }
    case kAmorDegrc:
    case kAmorLinc: {
      // (cost, date purchased, end of the first period, salvage, period, rate, basis)
      if (!date(1, &d1, &s1) || !date(2, &d2, &s2) || !basisAt(6, &basis)) return fail();
      const double cost = v[0], salvage = v[3], period = std::trunc(v[4]), rate = v[5];
      if (period < 0 || rate < 0 || salvage < 0 || cost <= 0 || basis == 2 || !(s1 < s2))
        return fail();
      // The first period's part of a year (basis 1: the purchase year's days).
      const double first = basis == 1 ? (s2 - s1) / (xlsDates::isLeap(d1.y) ? 366.0 : 365.0)
                                      : yearFrac(s1, s2, basis);
      if (id == kAmorLinc) {
        const double full = cost * rate;
        if (full <= 0) {
          result->setNumber(0);
          return true;
        }
        double value = cost;
        // Past this many periods the value has long reached salvage.
        const double last = std::min(period, cost / full + 2);
        double amount = 0;
        for (double i = 0; i <= last; ++i) {
          amount = i == 0 ? full * first : full;
          if (value - amount < salvage) amount = value - salvage;
          if (amount < 0) amount = 0;
          value -= amount;
        }
        result->setNumber(period > last ? 0 : amount);
        return true;
      }
      if (rate <= 0) return fail();
      const double life = 1 / rate;
      if (!((life >= 3 && life <= 4) || life >= 5)) return fail();
      const double coefficient = life <= 4 ? 1.5 : life <= 6 ? 2.0 : 2.5;
      const double whole = std::floor(life);
      double value = cost, base = cost * rate;
      for (double i = 0; i <= period && i <= whole + 1; ++i) {
        double amount = i == whole - 1 ? value * 0.5 : i == whole ? value
                        : coefficient * base * (i == 0 ? first : 1);
        amount = std::floor(amount + 0.5);
        if (value < salvage) {
          result->setNumber(0);
          return true;
        }
        if (i == period) {
          result->setNumber(amount);
          return true;
        }
        value -= amount;
        base = rate * value;
      }
      result->setNumber(0);
      return true;
    }
    default: {  // CUMIPMT, CUMPRINC (rate, nper, pv, start, end, type)
      // Periods from the first whole one at or after start to the last at
      // or before end, as Excel's saved results show; the type is 0 or 1.
      const double rate = v[0], nper = v[1], pv = v[2];
      const double first = std::ceil(v[3]), last = std::floor(v[4]), type = v[5];
      if (rate <= 0 || pv <= 0 || nper < 1 || (type != 0 && type != 1) || first < 1 ||
          last < first || last > nper || nper > 1e7) {
        return fail();
      }
      const double g = std::pow(1 + rate, nper);
      const double payment = -(rate * pv * g) / ((1 + rate * type) * (g - 1));
      // The principal of each period in closed form: it grows by 1 + rate
      // from -rate * pv / (g - 1), the first period that bears interest (a
      // running balance would lose it to cancellation when the rate is high).
      const double growth = 1 + rate;
      double next = -(rate * pv) / (g - 1) * std::pow(growth, std::max(first, 1 + type) - 1 - type);
      double sum = 0;
      for (double k = first; k <= last; ++k) {
        if (k == 1 && type == 1) {  // paid at once: all principal
          if (id == kCumPrinc) sum += payment;
          continue;
        }
        sum += id == kCumIpmt ? payment - next : next;
        next *= growth;
      }
      if (!std::isfinite(sum)) return fail();
      result->setNumber(sum);
      return true;
    }
  }
}

// FVSCHEDULE(principal, rates): the principal compounded by each rate in
// turn; blanks count as 0, other values that are no number are refused.
void xlsCalculator::fvSchedule(xlsOperand* args, size_t n, xlsOperand* result) {
  xlsOperand principal = n > 0 ? args[0] : xlsOperand();
  resolve(principal);
  if (principal.type == xlsOperand::kBoolean) {
    result->setError(3);
    return;
  }
  if (!toNumber(principal)) {
    *result = std::move(principal);
    return;
  }
  if (n < 2) {
    result->setError(7);
    return;
  }
  xlsScheduleAccumulator schedule;
  schedule.setPrincipal(principal.number);
  xlsAggregateDriver::runValues(&schedule, *this, args + 1, 1, result);
}
