/*
 * Fits trendlines to the points of a chart series, draws them over the plot and writes their
 * equation and R squared. Regressions go through the sheet's calculator: fit builds a small token
 * formula, evaluates it as an array and reads the coefficients back, while moving averages are
 * summed here. Both drawAll and widenRanges reach the numbers through curveOf, which collects the
 * points, fits them and samples the curve with evaluate. Nothing is kept between calls, so each
 * call fits anew from the series' present values. When widenRanges returns true the axes must be
 * laid out again before drawing, or the curve would be placed on the old scale.
 */
#include "sheet/chart/draw/ChartTrendline.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "sheet/chart/draw/ChartGraphics.h"
#include "sheet/chart/draw/ChartPlot.h"
#include "sheet/chart/draw/ChartScatterSeries.h"
#include "sheet/chart/draw/ChartShapes.h"
#include "sheet/chart/draw/xlsChartDrawable.h"
#include "sheet/chart/model/xlsChartModel.h"
#include "sheet/formula/xlsCalculator.h"
#include "sheet/formula/xlsFormula.h"

namespace ChartTrendlines {

namespace {

// Function numbers of the sheet's function table.
constexpr int16_t kFnLinest = 49;

// The regressions read only array constants: no cell is ever asked for.
class NoCells : public xlsCellSource {
 public:
  void readCell(int32_t, int32_t, int32_t, xlsOperand* out) const override { out->setEmpty(); }
  void getUsedArea(int32_t, int32_t* lastRow, int32_t* lastCol) const override { *lastRow = 0, *lastCol = 0; }
};

// Packs a row-major matrix as an array constant. The token keeps the last row and column index,
// not the counts, so 5 rows by 2 columns is stored as 4 and 1. The vector must hold rows times
// columns values.
xlsToken arrayToken(const std::vector<double>& values, int32_t rows, int32_t columns) {
  xlsToken t;
  t.code = kPtgArray;
  t.row2 = rows - 1;
  t.col2 = columns - 1;
  t.array.resize(values.size());
  for (size_t i = 0; i < values.size(); ++i) t.array[i].setNumber(values[i]);
  return t;
}

xlsToken boolToken(bool b) {
  xlsToken t;
  t.code = kPtgBool;
  t.number = b ? 1 : 0;
  return t;
}

// The argument count tells the calculator how many of the operands before this token belong to the
// call, so it must match what was pushed.
xlsToken callToken(int16_t function, uint16_t args) {
  xlsToken t;
  t.code = kPtgFuncVar;
  t.function = function;
  t.argCount = args;
  return t;
}

// LINEST(y, X, TRUE, TRUE) over column y and the n-by-k matrix X: the
// coefficients of the highest column first, then the constant; R squared.
bool linest(const std::vector<double>& y, const std::vector<double>& X, int32_t k, std::vector<double>* coefficients,
            double* intercept, double* rSquared) {
  // The row count comes from y alone, so X must hold exactly n times k values, one row of k powers
  // or logarithms per point.
  const int32_t n = static_cast<int32_t>(y.size());
  xlsFormula f;
  // The tokens stand in postfix order: the four arguments first, left to right, and the call last.
  // Another order would hand LINEST the wrong operands.
  f.tokens.push_back(arrayToken(y, n, 1));
  f.tokens.push_back(arrayToken(X, n, k));
  f.tokens.push_back(boolToken(true));
  f.tokens.push_back(boolToken(true));
  f.tokens.push_back(callToken(kFnLinest, 4));
  NoCells cells;
  xlsCalculator calc(&cells);
  xlsOperand r;
  calc.evaluateArray(f, 0, 0, &r);
  // A usable result has one column per coefficient plus the constant, and at least three rows
  // because R squared is read from the third. A second-order fit needs 3 columns. An error value
  // is not an array and ends here as a failed regression.
  if (r.type != xlsOperand::kArray || r.arrayColumns != k + 1 || r.arrayRows < 3) return false;
  // Reads one cell of the row-major result. Text, errors, infinities and NaN are refused, so that
  // no such value reaches the coefficients.
  const auto cell = [&](int32_t row, int32_t col, double* v) {
    const xlsOperand& o = r.items[static_cast<size_t>(row) * static_cast<size_t>(r.arrayColumns) + col];
    if (o.type != xlsOperand::kNumber || !std::isfinite(o.number)) return false;
    *v = o.number;
    return true;
  };
  coefficients->assign(static_cast<size_t>(k), 0.0);
  for (int32_t j = 0; j < k; ++j)
    if (!cell(0, j, &(*coefficients)[static_cast<size_t>(j)])) return false;
  // The constant stands after the k slopes in the first row, and a fit without it fails.
  if (!cell(0, k, intercept)) return false;
  // R squared is not needed to draw the line: when it cannot be read it becomes 0 and the fit
  // still succeeds.
  if (!cell(2, 0, rSquared)) *rSquared = 0;
  return true;
}

// Guards the logarithms. The negated comparison also turns away NaN, which a plain d <= 0 test
// would let through; an empty list passes.
bool allPositive(const std::vector<double>& v) {
  for (double d : v)
    if (!(d > 0)) return false;
  return true;
}

std::vector<double> logs(const std::vector<double>& v) {
  std::vector<double> out(v.size());
  for (size_t i = 0; i < v.size(); ++i) out[i] = std::log(v[i]);
  return out;
}

// Truncated toward zero to three decimals. A regression's rounding noise
// (1.9999999999997 for 2) is taken as the value it stands for first, so
// that an exact fit reads as such.
double truncated3(double v) {
  // The tolerance grows with the value: 1.9999999999997 scales to 1999.9999999997, which lies far
  // less than 0.002 from 2000 and so gives 2. A true fraction is left to the truncation: -1.2345
  // scales to -1234.5 and gives -1.234.
  double s = v * 1000.0;
  const double r = std::round(s);
  if (std::fabs(s - r) < 1e-6 * std::max(1.0, std::fabs(s))) s = r;
  return std::trunc(s) * 0.001;
}

}  // namespace

// The result is cleared first, so after any failure `ok` is false and no earlier coefficients
// remain. `order` matters for polynomials alone.
bool fit(int16_t type, int32_t order, const std::vector<double>& x, const std::vector<double>& y,
         ChartTrendlineFit* out) {
  *out = ChartTrendlineFit();
  // Points are paired by index and the longer list is cut to the shorter, which keeps the rows of
  // y and X equal in the regression.
  const size_t n = std::min(x.size(), y.size());
  if (n < 2) return false;
  std::vector<double> xs(x.begin(), x.begin() + static_cast<std::ptrdiff_t>(n));
  std::vector<double> ys(y.begin(), y.begin() + static_cast<std::ptrdiff_t>(n));
  std::vector<double> coefficients;
  double b = 0, r2 = 0;
  switch (type) {
    case xlsChartTrendline::kLinear:
    case xlsChartTrendline::kPolynomial: {
      // A straight line is the polynomial of order 1, so both types share one path. The limits
      // also keep the matrix width positive and small.
      const int32_t k = type == xlsChartTrendline::kLinear ? 1 : order;
      if (k < 1 || k > kMaxOrder) return false;
      std::vector<double> X(n * static_cast<size_t>(k));
      for (size_t i = 0; i < n; ++i) {
        double p = 1;
        // Each row holds the rising powers of one x: for x = 3 and k = 3 it is 3, 9, 27. The
        // regression returns the last column's coefficient first, which is why coefficients[0]
        // belongs to the highest power.
        for (int32_t j = 0; j < k; ++j) X[i * static_cast<size_t>(k) + static_cast<size_t>(j)] = p *= xs[i];
      }
      if (!linest(ys, X, k, &coefficients, &b, &r2)) return false;
      out->coefficients = coefficients;
      out->interceptB = b;
      break;
    }
    case xlsChartTrendline::kExponential:
    case xlsChartTrendline::kPower:
    case xlsChartTrendline::kLogarithmic: {
      // The logarithm of a value that is not positive has none: no fit.
      const bool logY = type != xlsChartTrendline::kLogarithmic, logX = type != xlsChartTrendline::kExponential;
      // Exponential fits take ln y over x, logarithmic ones y over ln x, and power fits the
      // logarithms of both. The check looks just at the side that is transformed, so an
      // exponential fit accepts negative x values.
      if ((logY && !allPositive(ys)) || (logX && !allPositive(xs))) return false;
      if (!linest(logY ? logs(ys) : ys, logX ? logs(xs) : xs, 1, &coefficients, &b, &r2)) return false;
      if (type == xlsChartTrendline::kLogarithmic) {
        out->coefficients = {coefficients[0]};
        out->interceptB = b;
      } else {
        // y = A e^(Bx) or y = A x^B: A from the constant, B the slope.
        const double a = std::exp(b);
        // e^b overflows a double once b passes about 709.8. An infinite factor would spoil every
        // sample, so the fit is refused.
        if (!std::isfinite(a)) return false;
        // The roles differ from the other types: here coefficients[0] is the factor and interceptB
        // the rate or exponent, whereas straight lines and logarithms keep the slope in
        // coefficients[0] and the constant in interceptB. The functions evaluate and equation rely
        // on this.
        out->coefficients = {a};
        out->interceptB = coefficients[0];
      }
      break;
    }
    default:
      return false;
  }
  // For exponential and power fits this is the R squared of the straight line through the
  // logarithms, not of the curve in the original y values.
  out->rSquared = r2;
  out->hasRSquared = true;
  out->ok = true;
  return true;
}

// A failed or empty fit evaluates to 0, as does an unknown type, so a caller has to look at `ok`
// to tell that from a real zero.
double evaluate(int16_t type, const ChartTrendlineFit& f, double x) {
  if (!f.ok || f.coefficients.empty()) return 0;
  const double a = f.coefficients[0], b = f.interceptB;
  switch (type) {
    case xlsChartTrendline::kLinear:
      return b + a * x;
    case xlsChartTrendline::kPolynomial: {
      double y = b;
      const size_t k = f.coefficients.size();
      // The exponent falls as the index rises, matching the highest-first order. With coefficients
      // 2 and 3 and constant 1, x = 2 gives 1 + 2*4 + 3*2 = 15.
      for (size_t j = 0; j < k; ++j) y += f.coefficients[j] * std::pow(x, static_cast<double>(k - j));
      return y;
    }
    case xlsChartTrendline::kLogarithmic:
      // The logarithm does not exist at or below zero, so the value there is 0. The power curve
      // keeps the same rule.
      return x > 0 ? b + a * std::log(x) : 0;
    case xlsChartTrendline::kPower:
      return x > 0 ? a * std::pow(x, b) : 0;
    case xlsChartTrendline::kExponential:
      return a * std::exp(b * x);
    default:
      return 0;
  }
}

// Keeps one running sum instead of adding up each window. For period 3 over 3, 6, 9, 12 the sum is
// 18 at the third point, giving 6, then 27 at the fourth, giving 9; the result is 6, 6, 6, 9.
bool movingAverage(const std::vector<double>& y, int32_t period, std::vector<double>* out) {
  out->clear();
  const int64_t n = static_cast<int64_t>(y.size());
  const int64_t p = std::max<int64_t>(2, period);
  // As p is at least 2, this also turns away empty and single-value input, and it guarantees that
  // index p - 1 exists for the copy at the end. On failure the output stays empty.
  if (p > n) return false;
  out->assign(y.size(), 0.0);
  double sum = 0;
  for (int64_t i = 0; i < n; ++i) {
    sum += y[static_cast<size_t>(i)];
    if (i >= p - 1) {
      (*out)[static_cast<size_t>(i)] = sum / static_cast<double>(p);
      // The oldest value leaves after its window has been averaged; taking it out earlier would
      // make the average one value short.
      sum -= y[static_cast<size_t>(i - p + 1)];
    }
  }
  for (int64_t i = 0; i < p - 1; ++i) (*out)[static_cast<size_t>(i)] = (*out)[static_cast<size_t>(p - 1)];
  return true;
}

std::string number(double v) {
  double t = truncated3(v);
  // Truncating -0.0004 gives a negative zero, which compares equal to 0 and is replaced here by a
  // plain one before printing.
  if (t == 0) t = 0;  // no "-0"
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.3f", t);
  std::string s = buffer;
  while (!s.empty() && s.back() == '0') s.pop_back();
  // The zeros are stripped up to the decimal point, so 2.500 becomes 2.5, and 10.000 becomes "10."
  // and then 10. The fixed three decimals ensure a point is there to stop the stripping before the
  // integer digits.
  if (!s.empty() && s.back() == '.') s.pop_back();
  if (s == "-0") s = "0";
  return s;
}

// A fit that failed gives just "y=". The coefficients are read by the roles that fit assigned for
// the same type, so `type` must be the one the fit was made with.
std::string equation(int16_t type, const ChartTrendlineFit& f) {
  std::string out = "y=";
  if (!f.ok || f.coefficients.empty()) return out;
  const double a = f.coefficients[0], b = f.interceptB;
  // A term's sign follows its written value: -0.0004 is written "+0", not
  // glued to the term before it.
  const auto signed_ = [](std::string* s, const std::string& text, bool first) {
    // A minus sign already separates two terms; otherwise a plus is needed, except before the
    // first term.
    if (!first && (text.empty() || text[0] != '-')) *s += "+";
    *s += text;
  };
  const auto constant = [&](std::string* s, double v, bool first) {
    // A constant this close to zero is left out altogether. The test looks at the raw value, so
    // 0.0004 is still written, as 0.
    if (std::fabs(v) <= 1e-9) return;
    signed_(s, number(v), first);
  };
  switch (type) {
    case xlsChartTrendline::kPolynomial: {
      const size_t k = f.coefficients.size();
      bool first = true;
      for (size_t j = 0; j < k; ++j) {
        const double c = f.coefficients[j];
        // Vanishing terms are skipped without clearing `first`, so whichever term is written first
        // goes without a plus.
        if (std::fabs(c) <= 1e-9) continue;
        signed_(&out, number(c) + "*x", first);
        // The exponent is left off for the first power. Coefficients 2 and -3 with constant 0.5
        // read y=2*x^2-3*x+0.5.
        if (k - j > 1) out += "^" + std::to_string(k - j);
        first = false;
      }
      constant(&out, b, first);
      break;
    }
    case xlsChartTrendline::kExponential:
      out += number(a) + "*e^(" + number(b) + "x)";
      break;
    case xlsChartTrendline::kLogarithmic:
      out += number(a) + "*ln(x)";
      constant(&out, b, false);
      break;
    case xlsChartTrendline::kPower:
      out += number(a) + "*x^" + number(b);
      break;
    case xlsChartTrendline::kLinear:
      out += number(a) + "*x";
      constant(&out, b, false);
      break;
    default:
      break;
  }
  return out;
}

namespace {

// The fitted curve of a trendline in data units: x and y per sample.
struct Curve {
  // Parallel lists. On a value axis x holds data values, on a category axis slot numbers counted
  // from 1.
  std::vector<double> x, y;
  // Stays at its default, with `ok` false, for moving averages, which have no equation.
  ChartTrendlineFit fit;
  bool valueX = false;
};

// Gathers the points to fit, fits them and fills the curve. It returns false when there is no
// category axis, no numeric point or no possible fit; the output may then be partly filled and
// must not be used.
bool curveOf(ChartAxesPlot* plot, const xlsChartSeries* series, const xlsChartTrendline& t, Curve* out) {
  ChartAxisObj* xAxis = plot->getCategoryAxisFor(series);
  if (xAxis == nullptr) return false;
  const bool valueX = xAxis->getModel() != nullptr && xAxis->getModel()->valueScale() != nullptr;
  out->valueX = valueX;
  std::vector<double> allX;
  if (valueX) ChartScatterSeries::xValues(series, &allX);
  std::vector<double> xs, ys;
  // Hidden points have no category slot; empty ones keep theirs, so an
  // empty cell must not move the later points (and the fit) to the left.
  int32_t slots = 0;
  for (int32_t k = 0; k < series->getPointCount(); ++k) {
    const xlsChartDataPoint* p = series->findPoint(k);
    if (p != nullptr && p->hidden) continue;
    ++slots;
    double y = 0;
    if (!series->valueAt(k, &y)) continue;
    // On a category axis the slot number is the x. For the points 5, hidden, empty, 8 the hidden
    // one takes no slot and the empty one takes slot 2, so the fit sees (1, 5) and (3, 8). On a
    // value axis the X list is read by point index and has to cover it.
    xs.push_back(valueX ? allX[static_cast<size_t>(k)] : static_cast<double>(slots));
    ys.push_back(y);
  }
  if (xs.empty()) return false;
  // The curve runs over every category slot of the series (value axes: as
  // many samples as points, from the smallest X to the largest).
  const size_t n = valueX ? xs.size() : static_cast<size_t>(slots);
  std::vector<double>& cx = out->x;
  std::vector<double>& cy = out->y;
  cx.assign(n, 0.0), cy.assign(n, 0.0);
  double xMin = xs[0], xMax = xs[0];
  for (double x : xs) xMin = std::min(xMin, x), xMax = std::max(xMax, x);
  if (t.trendType == xlsChartTrendline::kMovingAverage) {
    // Averages follow the points themselves.
    if (!movingAverage(ys, t.period, &cy)) return false;
    // movingAverage has resized cy to the number of numeric points, so x must be replaced by their
    // positions to keep both lists the same length. Empty points get no sample here.
    cx = xs;
    return true;
  }
  const int32_t order = t.trendType == xlsChartTrendline::kPolynomial ? t.order : 1;
  // Orders outside the format's range draw nothing.
  if (t.trendType == xlsChartTrendline::kPolynomial && (order < kMinOrder || order > kMaxOrder)) return false;
  if (!fit(t.trendType, order, xs, ys, &out->fit)) return false;
  for (size_t i = 0; i < n; ++i) {
    // Samples are spread evenly between the extremes, whatever the spacing of the points: X from 2
    // to 10 with five points gives 2, 4, 6, 8, 10. A single sample sits at xMin, which avoids
    // dividing by zero.
    cx[i] = valueX ? (n > 1 ? xMin + static_cast<double>(i) * (xMax - xMin) / static_cast<double>(n - 1) : xMin)
                   : static_cast<double>(i + 1);
    cy[i] = evaluate(t.trendType, out->fit, cx[i]);
  }
  return true;
}

// Fits, maps and paints one trendline, then its label. A curve that cannot be made leaves the plot
// untouched.
void drawOne(ChartAxesPlot* plot, ChartGraphics* g, const xlsChartSeries* series, const xlsChartTrendline& t) {
  ChartAxisObj* xAxis = plot->getCategoryAxisFor(series);
  ChartAxisObj* yAxis = plot->getValueAxisFor(series);
  if (xAxis == nullptr || yAxis == nullptr) return;
  const bool horizontal = plot->isCategoryAxisHorizontal();
  Curve curve;
  if (!curveOf(plot, series, t, &curve)) return;
  const bool valueX = curve.valueX;
  const std::vector<double>& cx = curve.x;
  const std::vector<double>& cy = curve.y;
  const ChartTrendlineFit& f = curve.fit;
  const size_t n = cx.size();
  std::vector<KrPoint> pts;
  pts.reserve(n);
  for (size_t i = 0; i < n; ++i) {
    // Coordinates are integers, and an infinite or NaN value has no place among them. The curve
    // joins the samples on either side.
    if (!std::isfinite(cy[i])) continue;
    // Slots count from 1 and categoryCoord from 0, hence the minus one.
    const int32_t along = valueX ? xAxis->valueCoord(cx[i]) : xAxis->categoryCoord(static_cast<int32_t>(cx[i]) - 1);
    const int32_t across = yAxis->valueCoord(cy[i]);
    // With a vertical category axis, as in bar charts, the two coordinates change places.
    pts.push_back(horizontal ? KrPoint(along, across) : KrPoint(across, along));
  }
  if (pts.empty()) return;
  const ChartPen pen = ChartTrendlines::pen(g, plot->chart(), series, t);
  // Averages are joined by straight segments so that they pass through their own values, and one
  // or two points give a spline nothing to bend.
  if (t.trendType == xlsChartTrendline::kMovingAverage || pts.size() < 3) {
    ChartShapes::polyline(g, pts, pen);
  } else {
    ChartShapes::polyline(g, ChartShapes::cardinalSpline(pts, 0.8, 15, false), pen);
  }
  if ((!t.showEquation && !t.showRSquared) || t.trendType == xlsChartTrendline::kMovingAverage) return;
  // The label at the end of the line, kept inside the plot.
  std::vector<std::string> lines;
  if (t.showEquation) lines.push_back(equation(t.trendType, f));
  if (t.showRSquared && f.hasRSquared) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "R\xC2\xB2 = %.4f", f.rSquared);
    lines.emplace_back(buffer);
  }
  const xlsChartText* areaText = plot->model()->getChartAreaText();
  // Without a chart area text the label takes 200 twips, which is 10 points.
  g->selectFont(areaText != nullptr ? areaText->heightTwips : 200, false, 8);
  if (!g->hasFont()) return;
  int32_t w = 0;
  for (const std::string& s : lines) w = std::max(w, g->textWidth(s));
  const int32_t lh = g->lineHeight(), h = lh * static_cast<int32_t>(lines.size());
  const xlsRect& box = plot->innerRect();
  int32_t x = pts.back().x, y = pts.back().y;
  // The upper limit is applied first and the lower one last, so a label larger than the plot
  // starts at the left or top edge. In a plot from 10 to 110 a label 30 wide that wants to start
  // at 105 is moved to 80.
  x = std::max(box.x, std::min(x, box.x + box.width - w));
  y = std::max(box.y, std::min(y, box.y + box.height - h));
  for (const std::string& s : lines) g->drawText(x, y, s), y += lh;
}

}  // namespace

// Runs the same curve computation as the drawing, so the scale is widened for exactly the samples
// that will be drawn.
bool widenRanges(ChartAxesPlot* plot) {
  if (plot == nullptr) return false;
  bool widened = false;
  for (int32_t i = 0; i < plot->getRendererCount(); ++i) {
    const xlsChartSeries* s = plot->getRendererAt(i)->series();
    if (s == nullptr || !s->isVisible()) continue;
    ChartAxisObj* yAxis = plot->getValueAxisFor(s);
    xlsChartValueScale* scale =
        yAxis != nullptr && yAxis->getModel() != nullptr ? yAxis->getModel()->valueScale() : nullptr;
    if (scale == nullptr) continue;
    for (const xlsChartTrendline& t : s->options.trendlines) {
      // The curved fits may leave the data's range; lines and averages not.
      if (t.trendType != xlsChartTrendline::kExponential && t.trendType != xlsChartTrendline::kLogarithmic &&
          t.trendType != xlsChartTrendline::kPower)
        continue;
      Curve curve;
      if (!curveOf(plot, s, t, &curve)) continue;
      for (double y : curve.y) {
        // One extreme sample would flatten the whole chart, and a logarithmic scale has no place
        // for zero or less, so neither may move the range.
        if (!std::isfinite(y) || std::fabs(y) > 1e300 || (scale->isLogarithmic() && !(y > 0))) continue;
        // The data range is kept in scale units; fixed ends do not move.
        const double at = scale->toScale(y, false), lo = scale->dataMin, hi = scale->dataMax;
        if (at < lo) scale->setDataMinimum(y, false);
        if (at > hi) scale->setDataMaximum(y);
        if (scale->dataMin != lo || scale->dataMax != hi) widened = true;
      }
    }
  }
  return widened;
}

ChartPen pen(ChartGraphics* g, const xlsChartDrawable* chart, const xlsChartSeries* series, const xlsChartTrendline& t) {
  ChartPen p;
  if (t.autoLine) {
    p.bgr = g->colourRef(chart->automaticColour(series, 0));
    p.width = g->px(30, 1);
    p.style = 3;
  } else {
    p.bgr = g->colourRef(t.lineColor);
    // A trendline set to no line gets width 0 whatever weight is stored with it.
    p.width = t.lineStyle == kChartNoLine ? 0 : g->px(t.lineWeight, 1);
    p.style = t.lineStyle;
  }
  return p;
}

// Unknown types are named like linear ones. Without a series the brackets stay empty, as in
// "Poly.()".
std::string name(const xlsChartSeries* series, const xlsChartTrendline& t) {
  if (!t.name.empty()) return t.name;
  std::string prefix;
  switch (t.trendType) {
    case xlsChartTrendline::kPolynomial: prefix = "Poly.("; break;
    case xlsChartTrendline::kExponential: prefix = "Expon.("; break;
    case xlsChartTrendline::kLogarithmic: prefix = "Log.("; break;
    case xlsChartTrendline::kPower: prefix = "Power("; break;
    case xlsChartTrendline::kMovingAverage: prefix = std::to_string(t.period) + " per.Mov.Avg.("; break;
    default: prefix = "Linear ("; break;
  }
  return prefix + (series != nullptr ? series->displayName() : std::string()) + ")";
}

void drawAll(ChartAxesPlot* plot, ChartGraphics* g) {
  // Without a painter nothing is drawn: no fit is needed.
  if (plot == nullptr || g == nullptr || g->painter() == nullptr) return;
  // Goes in renderer order, so the trendlines of later series lie over those of earlier ones.
  for (int32_t i = 0; i < plot->getRendererCount(); ++i) {
    const ChartSeriesRenderer* r = plot->getRendererAt(i);
    const xlsChartSeries* s = r->series();
    if (s == nullptr || !s->isVisible()) continue;
    for (const xlsChartTrendline& t : s->options.trendlines) drawOne(plot, g, s, t);
  }
}

}  // namespace ChartTrendlines
