// Statistics over whole arrays: MODE, PERCENTILE, QUARTILE, PERCENTRANK,
// RANK, PROB, FREQUENCY, the regressions LINEST, LOGEST, TREND and GROWTH
// (least squares through a singular value decomposition), the matrix functions MDETERM,
// MINVERSE, MMULT and TRANSPOSE,
// and SUBTOTAL (which passes over the results of other SUBTOTALs and, for
// the codes from 101, over hidden rows).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <vector>

#include "sheet/formula/functions/xlsFunctionLibraries.h"
#include "sheet/formula/functions/xlsSingularValues.h"
#include "sheet/formula/xlsCalculator.h"
#include "sheet/formula/xlsNumericHelpers.h"

namespace {

// Arrays and areas read as matrices hold at most this many cells; a larger
// argument is refused with #VALUE! rather than read.
constexpr size_t kMaxMatrixCells = size_t{1} << 22;
// Square matrices inverted or reduced hold at most this many rows (the work
// grows with the cube).
constexpr int32_t kMaxSquareRows = 512;

// The determinant by Gaussian elimination with partial pivoting; the
// matrix is overwritten.
double determinant(std::vector<double>& a, int32_t n) {
  double det = 1;
  for (int32_t k = 0; k < n; ++k) {
    int32_t pivot = k;
    for (int32_t i = k + 1; i < n; ++i) {
      if (std::fabs(a[static_cast<size_t>(i * n + k)]) >
          std::fabs(a[static_cast<size_t>(pivot * n + k)]))
        pivot = i;
    }
    const double p = a[static_cast<size_t>(pivot * n + k)];
    if (p == 0) return 0;
    if (pivot != k) {
      for (int32_t j = 0; j < n; ++j)
        std::swap(a[static_cast<size_t>(k * n + j)], a[static_cast<size_t>(pivot * n + j)]);
      det = -det;
    }
    det *= p;
    for (int32_t i = k + 1; i < n; ++i) {
      const double f = a[static_cast<size_t>(i * n + k)] / p;
      if (f == 0) continue;
      for (int32_t j = k; j < n; ++j)
        a[static_cast<size_t>(i * n + j)] -= f * a[static_cast<size_t>(k * n + j)];
    }
  }
  return det;
}

// The inverse by Gauss-Jordan elimination; false for a singular matrix.
bool invert(std::vector<double>& a, int32_t n, std::vector<double>* out) {
  out->assign(static_cast<size_t>(n) * static_cast<size_t>(n), 0);
  for (int32_t i = 0; i < n; ++i) (*out)[static_cast<size_t>(i * n + i)] = 1;
  for (int32_t k = 0; k < n; ++k) {
    int32_t pivot = k;
    for (int32_t i = k + 1; i < n; ++i) {
      if (std::fabs(a[static_cast<size_t>(i * n + k)]) >
          std::fabs(a[static_cast<size_t>(pivot * n + k)]))
        pivot = i;
    }
    const double p = a[static_cast<size_t>(pivot * n + k)];
    if (p == 0) return false;
    if (pivot != k) {
      for (int32_t j = 0; j < n; ++j) {
        std::swap(a[static_cast<size_t>(k * n + j)], a[static_cast<size_t>(pivot * n + j)]);
        std::swap((*out)[static_cast<size_t>(k * n + j)],
                  (*out)[static_cast<size_t>(pivot * n + j)]);
      }
    }
    for (int32_t j = 0; j < n; ++j) {
      a[static_cast<size_t>(k * n + j)] /= p;
      (*out)[static_cast<size_t>(k * n + j)] /= p;
    }
    for (int32_t i = 0; i < n; ++i) {
      if (i == k) continue;
      const double f = a[static_cast<size_t>(i * n + k)];
      if (f == 0) continue;
      for (int32_t j = 0; j < n; ++j) {
        a[static_cast<size_t>(i * n + j)] -= f * a[static_cast<size_t>(k * n + j)];
        (*out)[static_cast<size_t>(i * n + j)] -= f * (*out)[static_cast<size_t>(k * n + j)];
      }
    }
  }
  return true;
}

// The k-th fraction (0..1) of sorted numbers, interpolated between neighbours.
double percentileOf(const std::vector<double>& v, double k) {
  const double at = k * static_cast<double>(v.size() - 1);
  const size_t i = static_cast<size_t>(std::floor(at));
  if (i + 1 >= v.size()) return v.back();
  return v[i] + (at - static_cast<double>(i)) * (v[i + 1] - v[i]);
}

// Least squares through the singular value decomposition of the design
// matrix (count rows of p columns; it is overwritten by the decomposition).
// Singular values below 1e-12 of the largest count as 0, so a column that
// depends on the others gets no weight instead of an unbounded one.
// Coefficients in beta, the diagonal of the (pseudo-)inverse of A'A in
// inverseDiagonal. False when the decomposition does not converge or
// overflows.
bool fitBySingularValues(xlsNumberMatrix& design, const std::vector<double>& target,
                         std::vector<double>* beta, std::vector<double>* inverseDiagonal) {
  const size_t m = design.size();
  const size_t p = m == 0 ? 0 : design[0].size();
  if (p == 0 || svdDecompose(design) != 0) return false;
  // A design whose sums overflow leaves no meaningful decomposition.
  for (size_t i = 0; i <= m + p; ++i) {
    for (double v : design[i]) {
      if (!std::isfinite(v)) return false;
    }
  }
  std::vector<double>& w = design[m];
  double largest = 0;
  for (double v : w) largest = std::max(largest, std::fabs(v));
  for (double& v : w) {
    if (std::fabs(v) < 1e-12 * largest) v = 0;
  }
  xlsNumberMatrix rhs(3);
  rhs[2] = target;
  svdBackSubstitute(design, rhs);
  rhs[0].resize(p);
  *beta = std::move(rhs[0]);
  inverseDiagonal->assign(p, 0);
  for (size_t i = 0; i < p; ++i) {
    const std::vector<double>& v = design[m + 1 + i];
    double c = 0;
    for (size_t j = 0; j < p; ++j) {
      if (w[j] != 0) c += (v[j] / w[j]) * (v[j] / w[j]);
    }
    (*inverseDiagonal)[i] = c;
  }
  return true;
}

}  // namespace

bool xlsCalculator::evalArrayStatisticsFunction(int32_t index, xlsOperand* args, size_t n,
                                                xlsOperand* result) {
  // The functions that answer arrays (MINVERSE, MMULT, LINEST, TREND,
  // LOGEST, GROWTH) report a failure as a 1 x 1 error array.
  struct ErrorAsArray {
    xlsOperand* result;
    bool on;
    ~ErrorAsArray() {
      if (on && result->isError())
        xlsArrayStatFunction::setErrorArray(result, static_cast<int32_t>(result->number));
    }
  } errorAsArray{result, index == 164 || index == 165 || (index >= 49 && index <= 52)};
  auto number = [&](size_t i, double* x) { return numberArgument(args, n, i, x, result); };
  // The numbers of arguments from..to-1: references and arrays give their
  // numbers (other values passed over), direct values are coerced; the
  // first error ends the walk as the result.
  auto numbers = [&](size_t from, size_t to, std::vector<double>* out) {
    return collectNumbers(args, n, from, to, false, true, out, result);
  };
  // An argument as a matrix of plain values (row by row); false with
  // #VALUE! for a union, a span of sheets or more than kMaxMatrixCells cells.
  auto matrix = [&](size_t i, int32_t* rows, int32_t* cols, std::vector<xlsOperand>* out) {
    const xlsOperand& a = args[i];
    out->clear();
    if (a.type == xlsOperand::kArray) {
      *rows = a.arrayRows, *cols = a.arrayColumns;
      *out = a.items;
      return true;
    }
    if (a.type == xlsOperand::kCellRef || a.type == xlsOperand::kArea) {
      *rows = a.row2 - a.row1 + 1, *cols = a.col2 - a.col1 + 1;
      if (a.sheet1 != a.sheet2 || *rows < 1 || *cols < 1 ||
          static_cast<uint64_t>(*rows) * static_cast<uint64_t>(*cols) > kMaxMatrixCells) {
        result->setError(3);
        return false;
      }
      out->resize(static_cast<size_t>(*rows) * static_cast<size_t>(*cols));
      size_t k = 0;
      for (int32_t r = a.row1; r <= a.row2; ++r) {
        for (int32_t c = a.col1; c <= a.col2; ++c) readCell(a.sheet1, r, c, &(*out)[k++]);
      }
      return true;
    }
    if (a.isReference()) {
      result->setError(3);
      return false;
    }
    xlsOperand v = a;
    resolve(v);
    *rows = *cols = 1;
    out->push_back(v);
    return true;
  };
  // A matrix of numbers only: an error cell gives its error, anything else
  // that is no number #VALUE!.
  auto numericMatrix = [&](size_t i, int32_t* rows, int32_t* cols, std::vector<double>* out) {
    std::vector<xlsOperand> cells;
    if (!matrix(i, rows, cols, &cells)) return false;
    out->clear();
    out->reserve(cells.size());
    for (const xlsOperand& c : cells) {
      if (c.isError()) {
        *result = c;
        return false;
      }
      if (c.type != xlsOperand::kNumber) {
        result->setError(3);
        return false;
      }
      out->push_back(c.number);
    }
    return true;
  };
  auto setArray = [&](int32_t rows, int32_t cols, const std::vector<double>& values) {
    result->setEmpty();
    result->type = xlsOperand::kArray;
    result->arrayRows = rows, result->arrayColumns = cols;
    result->items.assign(values.size(), xlsOperand());
    for (size_t k = 0; k < values.size(); ++k) {
      if (std::isfinite(values[k]))
        result->items[k].setNumber(values[k]);
      else
        result->items[k].setError(6);
    }
  };
  auto fail = [&](int32_t code) {
    result->setError(code);
    return true;
  };
  double x = 0, y = 0;
  switch (index) {
    case 330: {  // MODE: the most frequent number, the first seen among equals
      // Its arguments are arrays: areas give their numbers; a single value
      // (or cell) that is text is passed over, a boolean or a blank cell refused.
      std::vector<double> v;
      for (size_t i = 0; i < n; ++i) {
        const xlsOperand& a = args[i];
        if (a.type == xlsOperand::kArea || a.type == xlsOperand::kUnion ||
            a.type == xlsOperand::kArray) {
          if (!numbers(i, i + 1, &v)) return true;
          continue;
        }
        xlsOperand single = a;
        resolve(single);
        if (single.isError()) {
          *result = std::move(single);
          return true;
        }
        if (single.type == xlsOperand::kBoolean || single.type == xlsOperand::kEmpty) {
          result->setError(3);
          return true;
        }
        if (single.type == xlsOperand::kNumber) v.push_back(single.number);
      }
      std::map<double, int64_t> counts;
      for (double e : v) ++counts[e];
      int64_t best = 1;
      double mode = 0;
      for (double e : v) {
        const int64_t c = counts[e];
        if (c > best) best = c, mode = e;
      }
      if (best < 2)
        result->setError(7);
      else
        result->setNumber(mode);
      return true;
    }
    case 328:    // PERCENTILE(values, k)
    case 327: {  // QUARTILE(values, quart)
      std::vector<double> v;
      // PERCENTILE checks its fraction before it reads the values.
      if (index == 328) {
        if (!number(1, &x)) return true;
        if (x < 0 || x > 1) {
          result->setError(6);
          return true;
        }
      }
      if (!numbers(0, 1, &v) || !number(1, &x)) return true;
      if (index == 327) {
        x = std::trunc(x);
        if (x < 0 || x > 4) {
          result->setError(6);
          return true;
        }
        x /= 4;
      }
      if (v.empty() || x < 0 || x > 1) {
        result->setError(6);
        return true;
      }
      std::sort(v.begin(), v.end());
      result->setNumber(percentileOf(v, x));
      return true;
    }
    case 329: {  // PERCENTRANK(values, x, significance)
      std::vector<double> v;
      if (!numbers(0, 1, &v) || !number(1, &x)) return true;
      double digits = 3;
      if (n >= 3 && args[2].type != xlsOperand::kEmpty && !number(2, &digits)) return true;
      digits = std::trunc(digits);
      if (v.empty() || digits < 1) {
        result->setError(6);
        return true;
      }
      // Past 308 digits the scale is no finite number.
      if (digits > 308) {
        result->setError(2);
        return true;
      }
      std::sort(v.begin(), v.end());
      if (x < v.front() || x > v.back()) {
        result->setError(7);
        return true;
      }
      double rank = 1;
      if (v.size() > 1) {
        const size_t below =
            static_cast<size_t>(std::lower_bound(v.begin(), v.end(), x) - v.begin());
        const double last = static_cast<double>(v.size() - 1);
        if (v[below] == x) {
          rank = static_cast<double>(below) / last;
        } else {  // between v[below - 1] and v[below]
          const double lo = v[below - 1], hi = v[below];
          rank = (static_cast<double>(below - 1) + (x - lo) / (hi - lo)) / last;
        }
      }
      const double scale = std::pow(10.0, std::min(digits, 15.0));
      result->setNumber(std::floor(rank * scale * (1 + 1e-13)) / scale);
      return true;
    }
    case 216: {  // RANK(number, reference, order)
      if (!number(0, &x)) return true;
      // The list is a reference or an array of values.
      if (n < 2 || !(args[1].isReference() || args[1].type == xlsOperand::kArray)) {
        result->setError(3);
        return true;
      }
      double order = 0;
      if (n >= 3 && args[2].type != xlsOperand::kEmpty && !number(2, &order)) return true;
      int64_t ahead = 0;
      bool found = false;
      const bool ok = forEachCell(args[1], [&](const xlsOperand& cell) {
        if (cell.type != xlsOperand::kNumber) return true;
        if (cell.number == x) found = true;
        if (order == 0 ? cell.number > x : cell.number < x) ++ahead;
        return true;
      });
      if (!ok)
        result->setError(4);
      else if (!found)
        result->setError(7);
      else
        result->setNumber(static_cast<double>(ahead + 1));
      return true;
    }
    case 317: {  // PROB(values, probabilities, lower, upper)
      int32_t r1 = 0, c1 = 0, r2 = 0, c2 = 0;
      std::vector<xlsOperand> xs, ps;
      if (!matrix(0, &r1, &c1, &xs) || !matrix(1, &r2, &c2, &ps)) return true;
      if (!number(2, &x)) return true;
      const bool hasUpper = n >= 4 && args[3].type != xlsOperand::kEmpty;
      y = x;
      if (hasUpper && !number(3, &y)) return true;
      if (xs.size() != ps.size()) {
        result->setError(7);
        return true;
      }
      double total = 0, inside = 0;
      int64_t weighed = 0;
      for (size_t k = 0; k < xs.size(); ++k) {
        if (xs[k].isError() || ps[k].isError()) {
          *result = xs[k].isError() ? xs[k] : ps[k];
          return true;
        }
        if (ps[k].type != xlsOperand::kNumber) continue;
        const double p = ps[k].number;
        if (p <= 0 || p > 1) {
          result->setError(6);
          return true;
        }
        total += p;
        ++weighed;
        if (xs[k].type == xlsOperand::kNumber && xs[k].number >= x && xs[k].number <= y)
          inside += p;
      }
      if (weighed == 0) {  // no probability at all
        result->setError(2);
        return true;
      }
      if (total < 0.99999999999999 || total > 1.00000000000001) {
        result->setError(6);
        return true;
      }
      result->setNumber(inside);
      return true;
    }
    case 163:    // MDETERM
    case 164: {  // MINVERSE
      int32_t rows = 0, cols = 0;
      std::vector<double> a;
      if (!numericMatrix(0, &rows, &cols, &a)) return true;
      if (rows != cols || rows > kMaxSquareRows) {
        result->setError(3);
        return true;
      }
      if (index == 163) {
        const double d = determinant(a, rows);
        if (std::isfinite(d))
          result->setNumber(d);
        else
          result->setError(6);
        return true;
      }
      std::vector<double> inverse;
      if (!invert(a, rows, &inverse)) {
        result->setError(6);
        return true;
      }
      setArray(rows, cols, inverse);
      return true;
    }
    case 165: {  // MMULT
      int32_t r1 = 0, c1 = 0, r2 = 0, c2 = 0;
      std::vector<double> a, b;
      if (!numericMatrix(0, &r1, &c1, &a) || !numericMatrix(1, &r2, &c2, &b)) return true;
      const double work = static_cast<double>(r1) * c1 * c2;
      if (c1 != r2 || static_cast<uint64_t>(r1) * static_cast<uint64_t>(c2) > kMaxMatrixCells ||
          work > 1e9) {
        result->setError(3);
        return true;
      }
      std::vector<double> product(static_cast<size_t>(r1) * static_cast<size_t>(c2), 0);
      for (int32_t i = 0; i < r1; ++i) {
        for (int32_t k = 0; k < c1; ++k) {
          const double f = a[static_cast<size_t>(i) * c1 + k];
          for (int32_t j = 0; j < c2; ++j)
            product[static_cast<size_t>(i) * c2 + j] += f * b[static_cast<size_t>(k) * c2 + j];
        }
      }
      setArray(r1, c2, product);
      return true;
    }
    case 83: {  // TRANSPOSE
      int32_t rows = 0, cols = 0;
      std::vector<xlsOperand> cells;
      if (!matrix(0, &rows, &cols, &cells)) return true;
      result->setEmpty();
      result->type = xlsOperand::kArray;
      result->arrayRows = cols, result->arrayColumns = rows;
      result->items.assign(cells.size(), xlsOperand());
      for (int32_t r = 0; r < rows; ++r) {
        for (int32_t c = 0; c < cols; ++c) {
          xlsOperand& out = result->items[static_cast<size_t>(c) * rows + r];
          out = cells[static_cast<size_t>(r) * cols + c];
          if (out.type == xlsOperand::kEmpty) out.setNumber(0);
        }
      }
      return true;
    }
    case 49:    // LINEST(known y, known x, const, stats)
    case 51:    // LOGEST
    case 50:    // TREND(known y, known x, new x, const)
    case 52: {  // GROWTH
      const bool logarithmic = index == 51 || index == 52;
      const bool predicting = index == 50 || index == 52;
      int32_t yr = 0, yc = 0, xr = 0, xc = 0;
      std::vector<double> ys, xs;
      if (!numericMatrix(0, &yr, &yc, &ys)) return true;
      const bool hasX = n >= 2 && args[1].type != xlsOperand::kEmpty;
      if (hasX && !numericMatrix(1, &xr, &xc, &xs)) return true;
      bool withConstant = true, stats = false;
      const size_t constAt = predicting ? 3 : 2;
      // LINEST and LOGEST take a number for const and stats as TRUE only
      // when it is 1; TREND and GROWTH take any number but 0.
      auto flag = [&](size_t i, bool* out) {
        if (i >= n || args[i].type == xlsOperand::kEmpty) return true;
        xlsOperand b = args[i];
        resolve(b);
        const bool exactOne = !predicting && b.type == xlsOperand::kNumber;
        const double given = b.number;
        if (!toBoolean(b)) {
          *result = std::move(b);
          return false;
        }
        *out = exactOne ? given == 1 : b.number != 0;
        return true;
      };
      if (!flag(constAt, &withConstant) || (!predicting && !flag(3, &stats))) return true;
      // Observations along y's column (or row); the variables are x's
      // columns (or rows) then; a y of several rows and columns takes one x of its shape.
      const int32_t count = static_cast<int32_t>(ys.size());
      const bool alongRows = yr == 1 && yc > 1;
      int32_t k = 1;
      if (!hasX) {
        xs.resize(ys.size());
        for (int32_t i = 0; i < count; ++i) xs[static_cast<size_t>(i)] = i + 1;
        xr = yr, xc = yc;
      } else if (yc == 1 && yr > 1) {
        if (xr != yr) return fail(4);
        k = xc;
      } else if (alongRows) {
        if (xc != yc) return fail(4);
        k = xr;
      } else if (xr != yr || xc != yc) {
        return fail(4);
      }
      if (static_cast<int64_t>(k) * count > static_cast<int64_t>(kMaxMatrixCells) || k > 255)
        return fail(3);
      auto xAt = [&](const std::vector<double>& m, int32_t cols, int32_t obs, int32_t var) {
        if (k == 1 && !(yc == 1 && yr > 1) && !alongRows) return m[static_cast<size_t>(obs)];
        return alongRows ? m[static_cast<size_t>(var) * cols + obs]
                         : m[static_cast<size_t>(obs) * cols + var];
      };
      std::vector<double> target(ys);
      if (logarithmic) {
        for (double& v : target) {
          if (v <= 0) return fail(6);
          v = std::log(v);
        }
      }
      const int32_t p = k + (withConstant ? 1 : 0);
      if (count < 1) return fail(6);
      // The design matrix, one row per observation (the variables, then the
      // constant's column); the decomposition works on a copy and the
      // statistics read the original.
      xlsNumberMatrix design(static_cast<size_t>(count),
                             std::vector<double>(static_cast<size_t>(p)));
      for (int32_t i = 0; i < count; ++i) {
        for (int32_t j = 0; j < k; ++j)
          design[static_cast<size_t>(i)][static_cast<size_t>(j)] = xAt(xs, xc, i, j);
        if (withConstant) design[static_cast<size_t>(i)][static_cast<size_t>(k)] = 1;
      }
      xlsNumberMatrix work(design);
      std::vector<double> beta, inverseDiagonal;
      if (!fitBySingularValues(work, target, &beta, &inverseDiagonal)) return fail(6);
      const double intercept = withConstant ? beta[static_cast<size_t>(k)] : 0;
      auto predict = [&](const double* point) {
        double v = intercept;
        for (int32_t j = 0; j < k; ++j) v += beta[static_cast<size_t>(j)] * point[j];
        return logarithmic ? std::exp(v) : v;
      };
      if (predicting) {
        // New x: given, or the known x; one prediction per observation of it.
        int32_t nr = xr, nc = xc;
        std::vector<double> fresh = xs;
        if (n >= 3 && args[2].type != xlsOperand::kEmpty && !numericMatrix(2, &nr, &nc, &fresh))
          return true;
        int32_t points = 0, outRows = 0, outCols = 0;
        if (k == 1) {
          points = nr * nc, outRows = nr, outCols = nc;
        } else if (alongRows) {
          if (nr != k) return fail(4);
          points = nc, outRows = 1, outCols = nc;
        } else {
          if (nc != k) return fail(4);
          points = nr, outRows = nr, outCols = 1;
        }
        std::vector<double> out(static_cast<size_t>(points)), point(static_cast<size_t>(k));
        for (int32_t i = 0; i < points; ++i) {
          for (int32_t j = 0; j < k; ++j)
            point[static_cast<size_t>(j)] = k == 1      ? fresh[static_cast<size_t>(i)]
                                            : alongRows ? fresh[static_cast<size_t>(j) * nc + i]
                                                        : fresh[static_cast<size_t>(i) * nc + j];
          out[static_cast<size_t>(i)] = predict(point.data());
        }
        setArray(outRows, outCols, out);
        return true;
      }
      // Row 1: the coefficients, last variable first, then the constant.
      const int32_t rows = stats ? 5 : 1, cols = k + 1;
      std::vector<double> out(static_cast<size_t>(rows) * cols, NAN);
      for (int32_t j = 0; j < k; ++j) {
        const double m = beta[static_cast<size_t>(k - 1 - j)];
        out[static_cast<size_t>(j)] = logarithmic ? std::exp(m) : m;
      }
      out[static_cast<size_t>(k)] = logarithmic ? std::exp(intercept) : intercept;
      if (stats) {
        double mean = 0;
        for (double v : target) mean += v;
        mean /= count;
        double ssResid = 0, ssTotal = 0;
        for (int32_t i = 0; i < count; ++i) {
          double fit = intercept;
          for (int32_t j = 0; j < k; ++j)
            fit += beta[static_cast<size_t>(j)] *
                   design[static_cast<size_t>(i)][static_cast<size_t>(j)];
          const double t = target[static_cast<size_t>(i)];
          ssResid += (t - fit) * (t - fit);
          ssTotal += withConstant ? (t - mean) * (t - mean) : t * t;
        }
        const double df = count - p;
        const double ssReg = ssTotal - ssResid;
        const double variance = df > 0 ? ssResid / df : 0;
        for (int32_t j = 0; j < k; ++j)
          out[static_cast<size_t>(cols + j)] =
              std::sqrt(inverseDiagonal[static_cast<size_t>(k - 1 - j)] * variance);
        if (withConstant)
          out[static_cast<size_t>(cols + k)] =
              std::sqrt(inverseDiagonal[static_cast<size_t>(k)] * variance);
        const double rSquared = ssTotal > 0 ? ssReg / ssTotal : 1;
        out[static_cast<size_t>(2 * cols)] = rSquared;
        out[static_cast<size_t>(2 * cols + 1)] = std::sqrt(variance);
        // A fit within rounding of perfect leaves F without a value (#NUM!),
        // not the quotient of a rounding residue.
        out[static_cast<size_t>(3 * cols)] =
            std::fabs(1 - rSquared) <= 1e-12 ? HUGE_VAL : (ssReg / k) / variance;
        out[static_cast<size_t>(3 * cols + 1)] = df;
        out[static_cast<size_t>(4 * cols)] = ssReg;
        out[static_cast<size_t>(4 * cols + 1)] = ssResid;
      }
      setArray(rows, cols, out);
      // Places without a statistic are #N/A (setArray made them #NUM!).
      for (size_t i = 0; i < out.size(); ++i) {
        if (std::isnan(out[i])) result->items[i].setError(7);
      }
      return true;
    }
    case 252: {  // FREQUENCY(data, bins): counts per bin, and one for above the last
      std::vector<double> data, bins;
      if (!numbers(0, 1, &data) || !numbers(1, 2, &bins)) return true;
      if (data.empty()) {  // nothing to count
        result->setError(6);
        return true;
      }
      std::vector<double> sorted(bins);
      std::sort(sorted.begin(), sorted.end());
      std::vector<double> counts(bins.size() + 1, 0);
      for (double v : data) {
        const size_t slot =
            static_cast<size_t>(std::lower_bound(sorted.begin(), sorted.end(), v) - sorted.begin());
        if (slot == sorted.size()) {
          counts.back() += 1;
          continue;
        }
        // Back to the bins' own order: the first bin of that value.
        for (size_t b = 0; b < bins.size(); ++b) {
          if (bins[b] == sorted[slot]) {
            counts[b] += 1;
            break;
          }
        }
      }
      setArray(static_cast<int32_t>(counts.size()), 1, counts);
      return true;
    }
    case 344:  // SUBTOTAL
      subtotal(args, n, result);
      return true;
    default:
      return false;
  }
}

void xlsCalculator::subtotal(xlsOperand* args, size_t n, xlsOperand* result) {
  xlsOperand code = args[0];
  if (!toNumber(code)) {
    *result = std::move(code);
    return;
  }
  const int32_t c = static_cast<int32_t>(std::trunc(code.number));
  const int32_t kind = c > 100 ? c - 100 : c;
  if (kind < 1 || kind > 11 || (c > 11 && c < 101) || c > 111) {
    result->setError(3);
    return;
  }
  subtotalNumbers_.clear();
  subtotalPresent_ = 0;
  for (size_t i = 1; i < n; ++i) {
    const xlsOperand& a = args[i];
    if (a.isSingleReference()) {
      if (!walkSubtotalArea(c, a, result)) return;
    } else if (a.type == xlsOperand::kUnion) {
      for (const xlsOperand& item : a.items) {
        if (!walkSubtotalArea(c, item, result)) return;
      }
    } else {
      // Only references are summarised.
      if (a.isError())
        *result = a;
      else
        result->setError(3);
      return;
    }
  }
  finishSubtotal(c, result);
}

bool xlsCalculator::walkSubtotalArea(int32_t functionNumber, const xlsOperand& ref,
                                     xlsOperand* result) {
  const bool skipHidden = functionNumber > 100;
  const int32_t kind = skipHidden ? functionNumber - 100 : functionNumber;
  if (ref.sheet1 < 0 || ref.sheet2 >= sheetCount_ || ref.sheet1 > ref.sheet2) {
    result->setError(4);
    return false;
  }
  if (cells_ == nullptr) return true;
  xlsOperand cell;
  for (int32_t s = ref.sheet1; s <= ref.sheet2; ++s) {
    int32_t lastRow = kA1MaxRows - 1, lastCol = kA1MaxColumns - 1;
    cells_->getUsedArea(s, &lastRow, &lastCol);
    const int32_t r2 = std::min(std::min(ref.row2, lastRow), kA1MaxRows - 1);
    const int32_t c2 = std::min(std::min(ref.col2, lastCol), kA1MaxColumns - 1);
    for (int32_t r = std::max(ref.row1, 0); r <= r2; ++r) {
      if (skipHidden && cells_->isRowHidden(s, r)) continue;
      for (int32_t col = std::max(ref.col1, 0); col <= c2; ++col) {
        if (cells_->isSubtotalCell(s, r, col)) continue;
        cells_->readCell(s, r, col, &cell);
        // COUNT and COUNTA pass over error cells; the others stop at them.
        if (cell.isError() && kind != 2 && kind != 3) {
          *result = cell;
          return false;
        }
        addSubtotalValue(cell);
      }
    }
  }
  return true;
}

void xlsCalculator::addSubtotalValue(const xlsOperand& value) {
  if (value.type == xlsOperand::kEmpty) return;
  ++subtotalPresent_;
  if (value.type == xlsOperand::kNumber) {
    subtotalNumbers_.push_back(value.number);
  } else if (alternate_ && !value.isError()) {
    // Under the alternate evaluation a truth value counts as 1 or 0 and a
    // text as 0.
    subtotalNumbers_.push_back(value.type == xlsOperand::kBoolean ? value.number : 0);
  }
}

void xlsCalculator::finishSubtotal(int32_t functionNumber, xlsOperand* result) {
  const int32_t kind = functionNumber > 100 ? functionNumber - 100 : functionNumber;
  const std::vector<double>& values = subtotalNumbers_;
  const double count = static_cast<double>(values.size());
  double sum = 0;
  for (double v : values) sum += v;
  auto variance = [&](bool sample) {
    return SquaredDeviations(values.data(), values.size()) / (sample ? count - 1 : count);
  };
  switch (kind) {
    case 1:  // AVERAGE
      if (values.empty())
        result->setError(2);
      else
        result->setNumber(sum / count);
      return;
    case 2:  // COUNT
      result->setNumber(count);
      return;
    case 3:  // COUNTA
      result->setNumber(static_cast<double>(subtotalPresent_));
      return;
    case 4:  // MAX
    case 5:  // MIN
      if (values.empty())
        result->setNumber(0);
      else
        result->setNumber(kind == 4 ? *std::max_element(values.begin(), values.end())
                                    : *std::min_element(values.begin(), values.end()));
      return;
    case 6: {  // PRODUCT
      double p = values.empty() ? 0 : 1;
      for (double v : values) p *= v;
      result->setNumber(p);
      return;
    }
    case 9:  // SUM
      result->setNumber(sum);
      return;
    default: {  // 7 STDEV, 8 STDEVP, 10 VAR, 11 VARP
      const bool sample = kind == 7 || kind == 10;
      if (count < (sample ? 2 : 1)) {
        result->setError(2);
        return;
      }
      const double v = std::max(0.0, variance(sample));
      result->setNumber(kind == 7 || kind == 8 ? std::sqrt(v) : v);
      return;
    }
  }
}
