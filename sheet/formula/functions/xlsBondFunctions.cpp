// The financial add-in functions called by name: YEARFRAC and its day-count
// bases, the coupon schedule (COUPPCD, COUPNCD, COUPNUM, COUPDAYS,
// COUPDAYBS, COUPDAYSNC), ACCRINT, ACCRINTM, DISC, INTRATE, YIELDDISC,
// PRICEDISC, RECEIVED, PRICEMAT, YIELDMAT, TBILLEQ, TBILLPRICE, TBILLYIELD,
// ISPMT, CUMIPMT and CUMPRINC.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "sheet/formula/functions/xlsDateSerials_p.h"
#include "sheet/formula/xlsCalculator.h"

namespace {

enum Bond : int32_t {
  kNoBond = 0, kYearFrac, kCoupPcd, kCoupNcd, kCoupNum, kCoupDays, kCoupDayBs, kCoupDaysNc,
  kAccrInt, kAccrIntM, kDisc, kIntRate, kYieldDisc, kPriceDisc, kReceived, kPriceMat, kYieldMat,
  kTbillEq, kTbillPrice, kTbillYield, kIsPmt, kCumIpmt, kCumPrinc,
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
      {"CUMIPMT", kCumIpmt}, {"CUMPRINC", kCumPrinc},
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
  double v[8] = {0, 0, 0, 0, 0, 0, 0, 0};
  bool given[8] = {false, false, false, false, false, false, false, false};
  for (size_t i = 0; i < n && i < 8; ++i) {
    xlsOperand a = args[i];
    resolve(a);
    if (a.type == xlsOperand::kEmpty) continue;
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
      Date pcd{}, ncd{};
      coupons(d1, d2, frequency, &pcd, &ncd);
      const double sp = serialOf(pcd), sn = serialOf(ncd);
      double r = 0;
      switch (id) {
        case kCoupPcd: r = sp; break;
        case kCoupNcd: r = sn; break;
        case kCoupNum:
          r = static_cast<double>(frequency * ((d2.y - pcd.y) * 12 + d2.m - pcd.m) / 12);
          break;
        case kCoupDays:
          r = basis == 1 ? sn - sp : basis == 3 ? 365.0 / frequency : 360.0 / frequency;
          break;
        case kCoupDayBs:
          if (basis == 0 || basis == 4) {
            r = static_cast<double>(days360(pcd, d1, basis == 4));
            if (basis == 0 && frequency == 1 && d2.m == 2 && d2.d >= 28 && d1.d == 31) r += 1;
            if (r < 0) r = 0;
          } else {
            r = s1 - sp;
          }
          break;
        default: {  // COUPDAYSNC
          if (basis == 0 || basis == 4) {
            const double days = basis == 1 ? sn - sp : 360.0 / frequency;
            double bs = static_cast<double>(days360(pcd, d1, basis == 4));
            if (basis == 0 && frequency == 1 && d2.m == 2 && d2.d >= 28 && d1.d == 31) bs += 1;
            r = days - (bs < 0 ? 0 : bs);
          } else {
            r = sn - s1;
          }
          break;
        }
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
      // (issue, first interest, settlement, rate, par, frequency, basis)
      if (!date(0, &d1, &s1) || !date(1, &d2, &s2) || !date(2, &d3, &s3) || !basisAt(6, &basis))
        return fail();
      const double rate = v[3], par = given[4] ? v[4] : 1000.0, f = std::trunc(v[5]);
      if (!(s1 < s3) || rate <= 0 || par <= 0 || (f != 1 && f != 2 && f != 4)) return fail();
      const int32_t frequency = static_cast<int32_t>(f);
      const int64_t months = 12 / frequency;
      const bool endOfMonth = d2.d == xlsDates::daysIn(d2.y, d2.m);
      // Quasi-coupon periods anchored on the first interest date, walked
      // from the one holding the issue date up to settlement.
      Date pcd{}, ncd{};
      coupons(d1, d2, frequency, &pcd, &ncd);
      if (!before(d1, d2)) {
        // Issue on or after the first interest date: anchor still there.
        pcd = d2;
        for (int32_t g = 0; !before(d1, addMonths(pcd, months, endOfMonth)) && g < 100000; ++g)
          pcd = addMonths(pcd, months, endOfMonth);
        ncd = addMonths(pcd, months, endOfMonth);
      }
      double sum = 0;
      Date start = d1;
      for (int32_t g = 0; g < 100000; ++g) {
        const double sp = serialOf(pcd), sn = serialOf(ncd);
        const double periodDays =
            basis == 1 ? sn - sp : basis == 3 ? 365.0 / frequency : 360.0 / frequency;
        const Date& end = before(d3, ncd) ? d3 : ncd;
        // A whole period counts as one; a part its days over the period's.
        const bool whole = !before(pcd, start) && !before(start, pcd) && !before(end, ncd) &&
                           !before(ncd, end);
        double part;
        if (basis == 0 || basis == 4)
          part = static_cast<double>(days360(start, end, basis == 4));
        else
          part = serialOf(end) - serialOf(start);
        if (whole)
          sum += 1;
        else if (periodDays > 0)
          sum += part / periodDays;
        if (!before(ncd, d3)) break;
        start = ncd;
        pcd = ncd;
        ncd = addMonths(pcd, months, endOfMonth);
      }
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
                           : ((100 + dim * rate * 100) / (w + a * rate * 100) - 1) / dsm;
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
      double r = 0;
      if (id == kTbillEq && dsm <= 182) {
        r = 365 * x / (360 - x * dsm);
      } else if (id == kTbillEq) {
        // Past half a year the bond-equivalent yield compounds once.
        const double price = 100 * (1 - x * dsm / 360);
        const double a = dsm / (2 * 365.0) - 0.25, b = dsm / 365.0, c = (price - 100) / price;
        r = (-b + std::sqrt(b * b - 4 * a * c)) / (2 * a);
      }
      if (id == kTbillPrice) r = 100 * (1 - dsm * x / 360);
      if (id == kTbillYield) r = (100 - x) / x * 360 / dsm;
      if (!std::isfinite(r)) return fail();
      result->setNumber(r);
      return true;
    }
    case kIsPmt: {
      const double rate = v[0], per = v[1], nper = v[2], pv = v[3];
      if (nper == 0) {
        result->setError(2);
        return true;
      }
      result->setNumber(pv * rate / nper * per - pv * rate);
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
      double balance = pv, sum = 0;
      for (double k = 1; k <= last; ++k) {
        const double interest = (k == 1 && type == 1) ? 0 : -(balance * rate);
        const double principal = payment - interest;
        balance += principal;
        if (k >= first) sum += id == kCumIpmt ? interest : principal;
      }
      if (!std::isfinite(sum)) return fail();
      result->setNumber(sum);
      return true;
    }
  }
}
