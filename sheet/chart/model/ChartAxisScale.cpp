/*
 * Works out what a chart axis shows: the range, steps, ticks and labels of a value axis, and the
 * date slots and label spacing of a category axis. Setters of the value scale store inputs and
 * mark the result stale; recalcScale then chooses a linear or logarithmic method, automatic or
 * fixed, and builds the ticks from its result. On a logarithmic scale the stored bounds and ticks
 * are exponents, converted by toScale and fromScale. For dates, placeDates has to succeed first,
 * since the unit choice and the label entries work from the slots and range it leaves. A change is
 * passed on to the owning axis element, when there is one.
 */
#include "sheet/chart/model/ChartAxisScale.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "sheet/chart/model/xlsChart.h"
#include "sheet/chart/model/xlsChartAxis.h"
#include "sheet/chart/model/xlsChartModel.h"
#include "sheet/values/xlsDateTime.h"

namespace {

// The range a scale is asked to cover is kept inside these bounds, so that
// differences of its ends stay finite.
constexpr double kLargestBound = 1e307;

double clampBound(double v) {
  if (std::isnan(v)) return 0.0;
  if (v > kLargestBound) return kLargestBound;
  if (v < -kLargestBound) return -kLargestBound;
  return v;
}

// 10^e for a whole exponent, negative exponents by division.
double powerOfTen(int32_t e) {
  double p = 1.0;
  const int32_t n = e < 0 ? -e : e;
  // Past 400 factors nothing changes, as a double is infinite long before. A huge exponent gives
  // infinity and a very negative one 0, so callers test the step they build from it.
  for (int32_t i = 0; i < n && i < 400; ++i) p *= 10.0;
  return e < 0 ? 1.0 / p : p;
}

}  // namespace

// Truncates towards zero, so -2.7 gives -2. NaN gives 0 and values out of range saturate, because
// casting such a double directly is undefined in C++.
int32_t ChartToInt(double v) {
  if (std::isnan(v)) return 0;
  if (v >= 2147483647.0) return std::numeric_limits<int32_t>::max();
  if (v <= -2147483648.0) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(v);
}

// ---- base -------------------------------------------------------------------------

void ChartAxisScale::resetScale() {
  crossesAtMaximum = 0;
  reversed = 0;
}

void ChartAxisScale::scaleChanged() {
  if (axisElement_ != nullptr) axisElement_->notifyChanged();
}

// Stops at the first missing link (axis element, chart, plot) and leaves the remaining fields at
// their defaults, so a scale without an axis can still be calculated.
ChartScaleContext ChartAxisScale::context() const {
  ChartScaleContext ctx;
  if (axisElement_ == nullptr) return ctx;
  ctx.axisKind = axisElement_->getAxisType();
  const xlsChartModel* model = axisElement_->chart();
  if (model == nullptr) return ctx;
  ctx.chartType = model->getChartType();
  const xlsChart* plot = model->getPlot();
  if (plot != nullptr) {
    ctx.percentStacked = plot->isPercentStacked();
    ctx.is3D = plot->is3D != 0;
    ctx.flatView = plot->is3D != 0 && plot->elevation == 90 && plot->perspective == 0;
  }
  return ctx;
}

// ---- value scale ------------------------------------------------------------------

xlsChartValueScale::xlsChartValueScale(xlsChartAxis* axis) : ChartAxisScale(axis) { resetScale(); }

// Leaves autoFlags and the display unit as they are. In autoFlags a set bit means automatic: 1 the
// minimum, 2 the maximum, 4 the major unit, 8 the minor unit; the setFixed methods clear them.
void xlsChartValueScale::resetScale() {
  ChartAxisScale::resetScale();
  crossValue = dataMin = dataMax = scaleMin = scaleMax = 0.0;
  majorUnitRequest = minorUnitRequest = 0.0;
  minorCount = 5;
  majorCount = 1;
  logBase = 10.0;
  logBaseLog10 = majorUnit = 1.0;
  minorLogSteps = 1;
  usedMajorCount = 10;
  autoScale = 1;
  autoCross = 1;
  logarithmic = 0;
  scaleValid = 0;
}

// The result is marked stale before the axis is told, so a listener that asks for the scale at
// once gets it calculated anew.
void xlsChartValueScale::scaleChanged() {
  scaleValid = 0;
  ChartAxisScale::scaleChanged();
}

void xlsChartValueScale::setLogBase(double b) {
  // A base that is not above 1 has no logarithm to scale by.
  if (!(b > 1.0) || !std::isfinite(b)) b = 10.0;
  if (b == logBase) return;
  logBase = b;
  // Has to change together with logBase, since toScale divides by it and fromScale multiplies by
  // it. For base 2 it is about 0.301, so the value 8 becomes the exponent 3.
  logBaseLog10 = std::log10(b);
  scaleChanged();
}

// Units 1 to 8 divide by a power of ten one higher than their number: 2 divides by 1,000 and 8 by
// 1e9. Passing -1 applies the current unit again, and other unknown numbers switch the division
// off. The scale is not marked stale, because only labelValue uses the divisor.
void xlsChartValueScale::setDisplayUnit(int32_t unit) {
  if (unit == -1) unit = displayUnit;
  if (unit >= 1 && unit <= 8) {
    displayUnit = static_cast<int16_t>(unit);
    unitDivisor = powerOfTen(unit + 1);
  } else if (unit == 9) {
    displayUnit = 9;
    unitDivisor = 1e12;
  } else {
    displayUnit = 0;
    unitDivisor = 1.0;
  }
}

// The counts are inputs only on a fixed scale. With automatic scaling they are results of the
// calculation, so a request is ignored.
void xlsChartValueScale::setMajorCount(int32_t n) {
  if (autoScale != 0 || n == majorCount) return;
  majorCount = n;
  scaleChanged();
}

void xlsChartValueScale::setMinorCount(int32_t n) {
  if (autoScale != 0 || n == minorCount) return;
  minorCount = n;
  scaleChanged();
}

double xlsChartValueScale::toScale(double v, bool snap) const {
  if (!logarithmic) return v;
  // Zero and negative values have no logarithm and are placed at the low end of the scale.
  double x = v > 0 ? std::log10(v) / logBaseLog10 : scaleMin;
  // Moves a whole exponent just below itself so that autoScaleLog does not add an empty step: a
  // maximum of 100 in base 10 becomes 1.9999 and rounds up to 2, where a plain 2 plus its small
  // margin would round up to 3.
  if (snap && x >= 0.0001 && x == std::floor(x)) x -= 0.0001;
  return x;
}

double xlsChartValueScale::fromScale(double x) const {
  if (!logarithmic) return x;
  if (x == 0) return 1.0;
  return std::pow(10.0, logBaseLog10 * x);
}

// Ignored once a minimum has been fixed. An unchanged value returns early, which keeps the scale
// valid and spares the axis a notification.
void xlsChartValueScale::setDataMinimum(double v, bool snap) {
  if (!(autoFlags & 1)) return;
  const double x = clampBound(toScale(v, snap));
  if (x == dataMin) return;
  dataMin = x;
  scaleChanged();
}

void xlsChartValueScale::setDataMaximum(double v) {
  if (!(autoFlags & 2)) return;
  const double x = clampBound(toScale(v, true));
  if (x == dataMax) return;
  dataMax = x;
  scaleChanged();
}

// Writes both the data bound and the scale bound: the automatic calculation starts from dataMin,
// while the fixed ones read scaleMin directly. The cleared bit keeps later data from moving it.
void xlsChartValueScale::setFixedMinimum(double v) {
  if (!std::isfinite(v)) return;
  autoFlags &= static_cast<uint16_t>(~1u);
  dataMin = clampBound(toScale(v, false));
  scaleMin = dataMin;
  scaleChanged();
}

void xlsChartValueScale::setFixedMaximum(double v) {
  if (!std::isfinite(v)) return;
  autoFlags &= static_cast<uint16_t>(~2u);
  dataMax = clampBound(toScale(v, false));
  scaleMax = dataMax;
  scaleChanged();
}

// Zero is accepted, but it falls under the 1e-10 threshold of the calculation, which then chooses
// the step itself.
void xlsChartValueScale::setFixedMajorUnit(double v) {
  if (!std::isfinite(v) || v < 0) return;
  autoFlags &= static_cast<uint16_t>(~4u);
  majorUnitRequest = v;
  scaleChanged();
}

void xlsChartValueScale::setFixedMinorUnit(double v) {
  if (!std::isfinite(v) || v < 0) return;
  autoFlags &= static_cast<uint16_t>(~8u);
  minorUnitRequest = v;
  scaleChanged();
}

void xlsChartValueScale::recalcScale() {
  if (scaleValid) return;
  if (!logarithmic) {
    if (autoScale == 0) {
      // An empty or reversed range, or a count of zero, would give a useless step, so 1 is used.
      majorUnit = (scaleMax > scaleMin && majorCount > 0) ? (scaleMax - scaleMin) / majorCount : 1.0;
    } else {
      autoScaleLinear(10, false);
    }
  } else if (autoScale != 0) {
    autoScaleLog();
  } else {
    fixedScaleLog();
  }
  // The ticks read the bounds, unit and counts just calculated, so this has to follow them and
  // precede the valid mark.
  buildTicks();
  scaleValid = 1;
  usedMajorCount = majorCount;
}

// Tries steps of 1, 2 and 5 times a power of ten until the range fits the allowed divisions. On a
// 2-D axis of kind 1 with data 0 to 47 and ten divisions, the raw step is 4.7 and the power 1.
// Step 1 would need 48 divisions and step 2 would need 25, while step 5 gives 0 to 50 in exactly
// ten.
void xlsChartValueScale::autoScaleLinear(int32_t maxDivisions, bool snap) {
  const ChartScaleContext ctx = context();
  if (ctx.flatView && maxDivisions > 5) maxDivisions = 5;
  if (maxDivisions < 1) maxDivisions = 1;
  dataMin = clampBound(dataMin);
  dataMax = clampBound(dataMax);
  majorCount = maxDivisions;
  scaleMin = dataMin;
  majorUnit = 1.0;
  scaleMax = dataMax;
  // Crossed data bounds give a scale of no length at dataMin with a unit of 1, and the search for
  // a step is skipped.
  if (dataMax < dataMin) {
    scaleMax = dataMin;
    return;
  }
  // Positive data starts at zero unless it lies close together: 20 to 100 gives 100 / 80 = 1.25
  // and starts at 0, while 90 to 100 gives 10 and keeps 90. Equal bounds are tested first, which
  // avoids a division by zero.
  if (dataMin > 0 && (dataMin == dataMax || dataMax / (dataMax - dataMin) < 6.0) && (autoFlags & 1)) scaleMin = 0;
  const double f = minorUnitRequest > majorUnitRequest ? minorUnitRequest : majorUnitRequest;
  double t = dataMax;
  if (dataMax == 0) {
    if (ctx.percentStacked) {
      scaleMax = 100.0;
      t = 100.0;
    } else {
      scaleMax = 1.0;
      if (f > 1e-10) {
        majorUnit = f;
        minorCount = 1;
        scaleMax = f;
        majorCount = 1;
        return;
      }
      t = 1.0;
    }
  }
  // A single negative value gets zero as its upper end, as the range would otherwise have no
  // length.
  if (scaleMin == t && scaleMin < 0) scaleMax = 0;
  int32_t extraLow = 0, extraHigh = 0;
  if (ctx.chartType == 9) {
    extraHigh = ctx.axisKind == 1 ? 1 : 0;
    extraLow = dataMax > 6.0 * dataMin ? 1 : 0;
  }
  // A requested unit is tried before any calculated one. fitScale does not hold it to the division
  // limit, so majorCount may then exceed maxDivisions.
  if (majorUnitRequest > 1e-10) {
    majorUnit = majorUnitRequest;
    if (fitScale(extraLow, extraHigh, ctx)) return;
  }
  int32_t previous = std::numeric_limits<int32_t>::min();
  for (int32_t d = maxDivisions - (extraLow + extraHigh); d >= 1; --d) {
    const double raw = (scaleMax - scaleMin) / d;
    int32_t e = 0;
    if (raw < 1e-31 || raw == 0) {
      e = 0;
    } else if (raw <= 1.0) {
      // Counts the decimal places down to the first digit: 0.047 becomes 4.7 after two factors, so
      // the exponent is -2.
      double r = raw;
      while (r < 1.0 && e > -320) {
        r *= 10.0;
        --e;
      }
    } else {
      // The added 0.1 moves to the next power early: a raw step of 8 gives 1.003 and so tens,
      // while 4.7 gives 0.77 and stays with ones.
      e = ChartToInt(std::log10(raw) + 0.1);
    }
    // Fewer divisions often give the same power of ten. Its three steps have failed already and
    // would fail again, since a failed fitScale leaves the bounds alone.
    if (e != previous) {
      static const double kSteps[] = {1.0, 2.0, 5.0};
      for (double m : kSteps) {
        const double step = m * powerOfTen(e);
        if (!(step > 0) || !std::isfinite(step)) continue;
        if (!snap) {
          majorUnit = step;
          if (fitScale(extraLow, extraHigh, ctx)) return;
        } else {
          // Truncation goes towards zero, so a negative bound may end up inside the data and needs
          // one more step: -7 with step 5 gives -5 and then -10.
          double lo = step * std::trunc(scaleMin / step);
          if (dataMin < lo) lo -= step;
          double hi = step * std::trunc(scaleMax / step);
          if (dataMax > hi) hi += step;
          if ((hi - lo) - step * maxDivisions < 1e-10) {
            majorUnit = step;
            scaleMin = lo;
            scaleMax = hi;
            majorCount = maxDivisions;
            return;
          }
        }
      }
    }
    previous = e;
  }
  // No step fitted, so one division spans the whole range.
  majorCount = 1;
  majorUnit = scaleMax - scaleMin;
}

// Rounds the automatic ends outwards to multiples of majorUnit, adds margins and accepts the
// result when the divisions fit. It works on local copies and writes the members only on success,
// so the caller can try the next step from unchanged bounds.
bool xlsChartValueScale::fitScale(int32_t extraLow, int32_t extraHigh, const ChartScaleContext& ctx) {
  const double u = majorUnit;
  if (!(u > 0) || !std::isfinite(u)) return false;
  double lo = scaleMin, hi = scaleMax;
  const bool category = ctx.axisKind == 0;
  if (autoFlags & 1) {
    const double q = scaleMin / u - extraLow;
    double k = std::trunc(q);
    if (ctx.chartType == 9 && std::fabs(dataMax - dataMin) / u > 6.0) {
      k -= 1;
    } else if (extraLow == 0 && k != 0 && q - k > -0.5 && q - k < 0.5 && category) {
      k -= 1;
    }
    lo = u * k;
    // A low end that falls exactly on a multiple gets one step of room below it: 20 with unit 5
    // becomes 15. Zero is exempt and stays the base of the axis.
    if (!(lo < scaleMin) && std::fabs(scaleMin) > 2e-05) lo -= u;
  }
  if (autoFlags & 2) {
    // Rounds up but keeps an exact multiple: with unit 5, both 47 and 50 give 50. The small
    // subtraction is what stops 50 from becoming 55 here.
    double m = std::trunc((u + scaleMax - 2e-05) / u + extraHigh);
    // With a top of 100 and unit 10 this gives 90, which the next check raises to 100 again, so a
    // percent axis ends at 100 without an empty step.
    if (ctx.percentStacked) m -= 1;
    hi = u * m;
    if (scaleMax > hi) hi += u;
  }
  if ((ctx.chartType == 8 || ctx.chartType == 9) && category) {
    if (lo + 1.2 * u < dataMin && (autoFlags & 1) && ctx.chartType == 8) lo += u;
    if (hi != lo && (dataMax - lo) / (hi - lo) > 0.9 && (autoFlags & 2)) hi += u;
  }
  if (!ctx.is3D && ctx.axisKind == 1 && !ctx.percentStacked) {
    // Data reaching past 95 % of the top gets another step as headroom: 47 under a top of 48 with
    // unit 2 moves the top to 50. The next line does the same below negative data that comes
    // within a tenth of a unit of the low end.
    if (hi != 0 && dataMax / hi > 0.95 && (autoFlags & 2)) hi += u;
    if (dataMin < 0 && std::fabs(dataMin - lo) <= u / 10 && (autoFlags & 1)) lo -= u;
  }
  const double n = (hi - lo) / u;
  if (n > majorCount && !(std::fabs(majorUnitRequest) > 1e-10)) return false;
  scaleMin = lo;
  scaleMax = hi;
  // The small addition makes up for rounding, so a quotient of 4.9999999 still counts as 5 when it
  // is truncated.
  if (std::fabs(minorUnitRequest) > 1e-10) minorCount = ChartToInt(u / minorUnitRequest + 2e-05);
  majorCount = ChartToInt(n + 2e-05);
  if (majorCount < 1) majorCount = 1;
  return true;
}

// The range starts at exponent 0, the value 1, and ends at the next whole exponent above the data,
// one major step to each exponent. dataMin is overwritten as well, so the minimum set before is
// lost.
void xlsChartValueScale::autoScaleLog() {
  dataMin = 0;
  scaleMin = 0;
  scaleMax = std::ceil(clampBound(dataMax) + 1e-05);
  if (scaleMax == scaleMin) scaleMax += 1.0;
  majorUnit = 1.0;
  minorCount = ChartToInt(logBase);
  const int32_t n = ChartToInt(scaleMax - scaleMin);
  majorCount = n > 1 ? n : 1;
  minorLogSteps = 1;
}

// Fits the wished majorCount to a range given as exponents. `den` is the length of the range in
// powers of the base, with the first and last counted by the share covered: in base 10, exponents
// 0 to 3 give 1 + 1 + 1 = 3.
void xlsChartValueScale::fixedScaleLog() {
  if (scaleMin > scaleMax) std::swap(scaleMin, scaleMax);
  if (scaleMin == scaleMax) scaleMax = scaleMin + 1.0;
  const double base = std::pow(10.0, logBaseLog10);
  const double a = fromScale(std::floor(scaleMin));
  const double b = fromScale(std::floor(scaleMax));
  const double c = fromScale(scaleMax);
  const double top = a * base;
  double lo, hi;
  // Picks the last power interval: the one starting at b when the top lies beyond that power, else
  // the one ending there.
  if (a / 10 + b < c) {
    lo = b, hi = b * base;
  } else {
    lo = b / base, hi = b;
  }
  const int32_t iHi = ChartToInt(std::ceil(scaleMax - 1e-06));
  const int32_t iLo = ChartToInt(std::floor(scaleMin + 1e-06));
  // Equal or non-positive bounds leave the divisions without a size: one
  // major step then.
  const double den = (static_cast<double>(iHi) - iLo - 2) + (top != a ? (top - fromScale(scaleMin)) / (top - a) : 0) +
                     (hi != lo ? (fromScale(scaleMax) - lo) / (hi - lo) : 0);
  const double k = den != 0 ? majorCount / den : 0.0;
  if (!std::isfinite(k) || !(base > 1.0)) {
    minorLogSteps = 1;
    majorUnit = 1.0;
    return;
  }
  if (k < 1.0) {
    // Fewer steps than powers are wanted, so several powers share a step: three powers over two
    // steps give 1.5, rounded up to 2, and the ticks stand at exponents 0 and 2.
    const float steps = static_cast<float>(static_cast<double>(iHi) - iLo) / static_cast<float>(majorCount > 0 ? majorCount : 1);
    minorLogSteps = ChartToInt(std::ceil(steps));
    if (minorLogSteps < 1) minorLogSteps = 1;
    majorUnit = std::pow(base, std::floor(scaleMin) + minorLogSteps);
  } else {
    minorLogSteps = 1;
    const double m = std::trunc(k / (base - 1));
    if ((base - 1) * m <= k && base * m >= k && m != 0) {
      majorUnit = top / (base * m);
    } else {
      const double tk = std::trunc(k);
      majorUnit = tk != 0 ? top / tk : 1.0;
    }
  }
}

// The values are in scale units, so on a logarithmic scale they are exponents. A linear scale
// gives one value more than it has divisions, and kMaxMajorSteps bounds the list however small the
// unit is.
std::vector<double> xlsChartValueScale::majorTickValues() const {
  std::vector<double> values;
  int32_t n = majorCount < 0 ? 0 : majorCount;
  if (n > kMaxMajorSteps) n = kMaxMajorSteps;
  const double step = logarithmic ? static_cast<double>(minorLogSteps > 0 ? minorLogSteps : 1) : majorUnit;
  if (logarithmic && autoScale == 0) {
    // Fixed logarithmic scales tick at the whole exponents inside the range.
    for (double e = std::ceil(scaleMin - 1e-9); e <= scaleMax + 1e-9 && static_cast<int32_t>(values.size()) <= kMaxMajorSteps;
         e += step)
      values.push_back(e);
    return values;
  }
  // Multiplying from the start instead of adding step by step keeps rounding errors from piling up
  // along the axis.
  for (int32_t i = 0; i <= n; ++i) values.push_back(scaleMin + i * step);
  return values;
}

bool xlsChartValueScale::showsMinorTicks() const {
  return axisElement_ != nullptr && axisElement_->showsMinor();
}

// A minorCount of n divides each major step into n parts and so gives n - 1 minor ticks, which is
// why a count below 2 gives none.
void xlsChartValueScale::buildTicks() {
  const std::vector<double> majors = majorTickValues();
  labels_.assign(majors.begin(), majors.begin() + (majors.size() > kMaxLabels ? kMaxLabels : majors.size()));
  minorTicks_.clear();
  if (!showsMinorTicks() || minorCount < 2) return;
  for (size_t i = 0; i + 1 < majors.size(); ++i) {
    const double a = majors[i], b = majors[i + 1];
    for (int32_t j = 1; j < minorCount; ++j) {
      if (static_cast<int32_t>(minorTicks_.size()) >= kMaxMinorSteps) return;
      if (logarithmic) {
        // Minor ticks are spaced evenly by value, not by exponent: the middle between 1 and 10 is
        // 5.5, at exponent 0.74 in base 10.
        const double va = fromScale(a), vb = fromScale(b);
        minorTicks_.push_back(toScale(va + (vb - va) * j / minorCount, false));
      } else {
        minorTicks_.push_back(a + (b - a) * j / minorCount);
      }
    }
  }
}

// Undoes the logarithm before it applies the display unit, so 2,500 shown in thousands gives 2.5.
// An index out of range gives 0.
double xlsChartValueScale::labelValue(int32_t i) const {
  if (i < 0 || i >= getLabelCount()) return 0;
  const double v = fromScale(labels_[static_cast<size_t>(i)]);
  return unitDivisor != 0 ? v / unitDivisor : v;
}

// ---- category scale ---------------------------------------------------------------

void xlsChartCategoryScale::resetScale() {
  ChartAxisScale::resetScale();
  categoryCount = 1;
  between = 0;
  crossCategory = 1;
  labelSkip = markSkip = 1;
}

namespace {
// The day, month or year number of a date serial.
bool UnitOf(double serial, int16_t baseUnit, bool date1904, int32_t* unit) {
  if (!std::isfinite(serial) || !xlsDateTime::isValidSerial(serial)) return false;
  if (baseUnit == 0) {
    *unit = static_cast<int32_t>(std::floor(serial));
    return true;
  }
  // Months are numbered through the years, so neighbouring months differ by 1 across a year's end:
  // March 2024 is 2024 * 12 + 2 = 24290. slotDate reverses this numbering.
  xlsDateTime d;
  d.date1904 = date1904;
  if (!d.serialToDate(std::floor(serial))) return false;
  *unit = baseUnit == 1 ? d.year * 12 + (d.month - 1) : d.year;
  return true;
}
// Whether date b is a calendar month after date a (February's 28 or 29
// days are a month as the 30 of other months are; month ends follow each
// other a month apart).
bool WholeMonthApart(double a, double b, bool date1904) {
  xlsDateTime x, y;
  x.date1904 = y.date1904 = date1904;
  if (!x.serialToDate(a) || !y.serialToDate(b)) return false;
  // January 31 to February 28 counts as a month because the second date is a month's end; January
  // 30 to February 27 does not.
  return y.year * 12 + y.month > x.year * 12 + x.month &&
         (y.day >= x.day || y.day == xlsDateTime::daysInMonth(y.month, y.year));
}
}  // namespace

void xlsChartCategoryScale::setAutoMin(int32_t date) {
  if (!isAuto(kAutoMinimum) || date == catMin) return;
  catMin = date;
  scaleChanged();
}

void xlsChartCategoryScale::setAutoMax(int32_t date) {
  if (!isAuto(kAutoMaximum) || date == catMax) return;
  catMax = date;
  scaleChanged();
}

// Gives each date a slot on a continuous time axis, gaps included: day serials 10, 11 and 14
// become slots 0, 1 and 4 of five. On failure dateSlots stays empty, which the other date methods
// read as no date axis, but the base unit and the automatic range may have changed already.
bool xlsChartCategoryScale::placeDates(const std::vector<double>& dates, bool date1904) {
  dateSlots.clear();
  if (isAuto(kAutoBaseUnit)) {
    // An automatic base unit is the one of the smallest gap between
    // neighbouring dates: a year or more, years; a month or more, months.
    double gap = 0;
    bool have = false;
    for (size_t i = 1; i < dates.size(); ++i) {
      if (!std::isfinite(dates[i]) || !std::isfinite(dates[i - 1])) continue;
      const double a = std::floor(std::min(dates[i], dates[i - 1]));
      const double b = std::floor(std::max(dates[i], dates[i - 1]));
      double d = b - a;
      if (d >= 28 && d < 30 && WholeMonthApart(a, b, date1904)) d = 30;
      // Repeated dates have a gap of 0 and are passed over, as they say nothing about the unit.
      if (d > 0 && (!have || d < gap)) gap = d, have = true;
    }
    baseUnit = !have ? 0 : gap >= 365 ? 2 : gap >= 30 ? 1 : 0;
  }
  std::vector<int32_t> units;
  int32_t lo = 0, hi = 0;
  double first = 0, last = 0;
  bool any = false;
  for (const double v : dates) {
    int32_t u = 0;
    // A missing date keeps its place as -1, so the slots stay in step with the categories.
    if (std::isnan(v)) {
      units.push_back(-1);
      continue;
    }
    if (!UnitOf(v, baseUnit, date1904, &u)) return false;
    units.push_back(u);
    if (!any || u < lo) lo = u, first = std::floor(v);
    if (!any || u > hi) hi = u, last = std::floor(v);
    any = true;
  }
  if (!any) return false;
  // The range follows the dates while it is automatic, from the first day
  // of the first date's month or year; a fixed end holds.
  firstUnit = lo;
  int32_t lastUnit = hi;
  {
    xlsDateTime d;
    d.date1904 = date1904;
    if (baseUnit != 0 && d.serialToDate(first)) {
      d.setDate(baseUnit == 1 ? d.month : 1, 1, d.year);
      if (d.dateToSerial()) first = d.serial;
    }
    d = xlsDateTime();
    d.date1904 = date1904;
    if (baseUnit != 0 && d.serialToDate(last)) {
      d.setDate(baseUnit == 1 ? d.month : 1, 1, d.year);
      if (d.dateToSerial()) last = d.serial;
    }
  }
  setAutoMin(ChartToInt(first));
  setAutoMax(ChartToInt(last));
  int32_t u = 0;
  // A fixed end replaces the unit found in the data, provided it is a date that can be converted.
  // Dates outside the fixed range are then held at the first or last slot.
  if (!isAuto(kAutoMinimum) && UnitOf(catMin, baseUnit, date1904, &u)) firstUnit = u;
  if (!isAuto(kAutoMaximum) && UnitOf(catMax, baseUnit, date1904, &u)) lastUnit = u;
  if (lastUnit < firstUnit) std::swap(firstUnit, lastUnit);
  // A span of more slots than an axis can show is left in category order.
  if (static_cast<int64_t>(lastUnit) - firstUnit >= 32000) return false;
  const int32_t count = lastUnit - firstUnit + 1;
  for (size_t i = 0; i < units.size(); ++i)
    dateSlots.push_back(units[i] < 0 ? -1 : std::max(0, std::min(count - 1, units[i] - firstUnit)));
  categoryCount = count;
  return true;
}

// The inverse of the unit numbering, giving the first day of the slot's month or year. It returns
// 0 when no serial can be made.
double xlsChartCategoryScale::slotDate(int32_t i, bool date1904) const {
  const int32_t u = firstUnit + i;
  if (baseUnit == 0) return u;
  xlsDateTime d;
  d.date1904 = date1904;
  if (baseUnit == 1) {
    d.setDate(u % 12 + 1, 1, u / 12);
  } else {
    d.setDate(1, 1, u);
  }
  return d.dateToSerial() ? d.serial : 0;
}

namespace {
// The months from date a to date b (12 a year plus the month difference),
// positive.
int32_t MonthsBetween(double a, double b, bool date1904) {
  // Days do not count: January 31 to February 1 is one month. A date that cannot be converted
  // gives 0.
  xlsDateTime x, y;
  x.date1904 = y.date1904 = date1904;
  if (!x.serialToDate(std::floor(a)) || !y.serialToDate(std::floor(b))) return 0;
  return std::abs((y.year - x.year) * 12 + (y.month - x.month));
}
int32_t YearsBetween(double a, double b, bool date1904) {
  xlsDateTime x, y;
  x.date1904 = y.date1904 = date1904;
  if (!x.serialToDate(std::floor(a)) || !y.serialToDate(std::floor(b))) return 0;
  return std::abs(y.year - x.year);
}
}  // namespace

// Chooses the label step from the room available, allowing each label twice its extent. A length
// of 400 with extent 20 has 10 places; 100 days then give a ratio of 10 and monthly labels, and 24
// months in month units give a label every two months. A fixed major unit leaves everything here
// unchanged, the minor unit included.
void xlsChartCategoryScale::computeDateUnits(int32_t length, int32_t extent) {
  if (!isAuto(kAutoMajorUnit) || dateSlots.empty() || extent <= 0) return;
  const bool date1904 = axisElement_ != nullptr && axisElement_->chart() != nullptr && axisElement_->chart()->date1904 != 0;
  const int64_t slots = std::max<int64_t>(1, std::llround(std::abs(length) / (2.0 * extent)));
  if (baseUnit == 0) {
    const int64_t span = std::llabs(static_cast<int64_t>(catMax) - catMin) + 1;
    const int64_t ratio = span / slots;
    if (ratio <= 1) {
      majorUnit = 1, majorTimeUnit = 0;
    } else if (ratio == 2) {
      majorUnit = 2, majorTimeUnit = 0;
    } else if (ratio <= 7) {
      majorUnit = 7, majorTimeUnit = 0;
    } else if (ratio <= 60) {
      majorUnit = ratio <= 30 ? 1 : 2, majorTimeUnit = 1;
    } else {
      majorUnit = 1, majorTimeUnit = 2;
    }
  } else if (baseUnit == 1) {
    const int64_t ratio = MonthsBetween(catMin, catMax, date1904) / slots;
    if (ratio <= 6) {
      majorUnit = static_cast<int16_t>(std::max<int64_t>(1, ratio)), majorTimeUnit = 1;
    } else {
      majorUnit = 1, majorTimeUnit = 2;
    }
  } else {
    majorUnit = 1, majorTimeUnit = 2;
  }
  if (isAuto(kAutoMinorUnit)) minorTimeUnit = majorTimeUnit, minorUnit = 1;
}

// Lists the dates to label in rising order, which the binary search in labelsSlot depends on.
void xlsChartCategoryScale::buildDateEntries(bool date1904) {
  dateEntries.clear();
  if (dateSlots.empty()) return;
  const int32_t step = majorUnit > 0 ? majorUnit : 1;
  const int64_t span = std::llabs(static_cast<int64_t>(catMax) - catMin) + 1;
  int64_t count = majorTimeUnit == 0   ? span / step
                  : majorTimeUnit == 1 ? MonthsBetween(catMin, catMax, date1904) / step
                                       : YearsBetween(catMin, catMax, date1904);
  // One more for the step that a span of no whole number of steps leaves
  // past the last whole one; the walk below stops after the last date, so
  // every step within the range is labelled (on the ticks of a 2-D line
  // chart as well).
  if (count != span) ++count;
  count = std::min<int64_t>(count, kMaxDateEntries);
  const double start = std::max(catMin, crossDate);
  xlsDateTime d;
  d.date1904 = date1904;
  const bool calendar = majorTimeUnit != 0 && d.serialToDate(start);
  // Each entry is calculated from the starting day, not from the entry before it, so a short month
  // does not shift the later ones: January 31 is followed by the end of February and then March
  // 31.
  const int32_t day = d.day, month = d.month, year = d.year;
  for (int64_t i = 0; i < count; ++i) {
    double date = start + static_cast<double>(i) * step;
    if (calendar) {
      // Months carry into years; a day past the month's end is its last.
      int64_t m = static_cast<int64_t>(month - 1) + (majorTimeUnit == 1 ? i * step : 12 * i * step);
      const int32_t y = static_cast<int32_t>(year + m / 12);
      const int32_t mm = static_cast<int32_t>(m % 12) + 1;
      xlsDateTime e;
      e.date1904 = date1904;
      e.setDate(mm, std::min(day, xlsDateTime::daysInMonth(mm, y)), y);
      if (!e.dateToSerial()) break;
      date = e.serial;
    }
    if (date > catMax) break;
    dateEntries.push_back(date);
  }
}

bool xlsChartCategoryScale::labelsSlot(int32_t i, bool date1904) const {
  // Without entries or slots there is nothing to thin out by date, so every slot is labelled.
  if (dateEntries.empty() || dateSlots.empty()) return true;
  const double from = slotDate(i, date1904), to = slotDate(i + 1, date1904);
  // An entry labels the slot its date falls in.
  const auto it = std::lower_bound(dateEntries.begin(), dateEntries.end(), from);
  // The slot's end belongs to the next slot, so a date on a boundary labels one slot only.
  return it != dateEntries.end() && *it < to;
}

// Finds how many categories apart the labels have to stand so that they do not run into each
// other, starting from the set labelSkip and never going below it.
int32_t xlsChartCategoryScale::computeLabelInterval(const LabelFit& fit) const {
  const int32_t start = labelSkip > 0 ? labelSkip : 1;
  const int32_t count = std::max(1, fit.count);
  // Widens the interval until the remaining labels fit: 12 labels of extent 50 need 600, so a
  // length of 300 gives interval 2. The search ends at one past the count even when nothing fits.
  const auto grow = [&](double extent, double length) {
    int32_t interval = start;
    while (interval <= count && extent * (static_cast<double>(count) / interval) > length) ++interval;
    return interval;
  };
  const double pi = 3.141592;
  const double length = std::abs(static_cast<double>(fit.plotLength));
  const int32_t r = fit.rotation;
  if (fit.chartType != 4) {
    if (fit.chartType == 10 || !fit.categoryAxis) return start;
    if (r == 0) return fit.autoRotation ? start : grow(fit.laidOutExtent, length);
    if (r == 255) return start;
    // Slanted labels need their extent divided by the sine of the angle: at 30 degrees an extent
    // of 10 takes up 20 along the axis.
    const double a = std::sin(r * pi / 180.0);
    return a == 0 ? start : grow(std::fabs(fit.labelExtent / a), length);
  }
  if (r != 90 && r != 180 && r != 255) {
    if (!fit.categoryAxis) return start;
    // For chart type 4 the angle is measured from 90 degrees, so unrotated labels need just their
    // own extent.
    const double a = std::sin((r - 90) * pi / 180.0);
    return grow(a == 0 ? 0.0 : std::fabs(fit.labelExtent / a), length);
  }
  // With one extent added to the length, labels at interval 1 only have to cover the gaps between
  // the first and the last.
  return grow(fit.laidOutExtent, length + fit.laidOutExtent);
}

// Five categories make five intervals when the axis crosses between them or a data table is shown,
// and four when they stand on the ticks. The result is at least 1, even for a single category.
int32_t xlsChartCategoryScale::getIntervalCount(bool dataTable) const {
  const int32_t n = (between || dataTable) ? categoryCount : categoryCount - 1;
  return n < 1 ? 1 : n;
}
