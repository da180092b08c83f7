// The Golub-Reinsch decomposition: Householder reduction to bidiagonal
// form, accumulation of the right- and left-hand transformations, then
// implicit-shift QR steps on the bidiagonal form.
#include "sheet/formula/functions/xlsSingularValues.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace {

// Factors a matrix in place as U diag(w) V^T and uses the factors to solve least squares.
// svdDecompose reduces the input to bidiagonal form, turns the stored reflectors into V and then
// U, and iterates until the superdiagonal in rv1 is negligible; each rotation is also applied to U
// or V, so the product is kept. svdBackSubstitute reads that grown layout, so it must run after a
// decomposition that returned 0. The singular values come out unsorted.
double withSign(double a, double b) { return b >= 0 ? std::fabs(a) : -std::fabs(a); }

}  // namespace

// The larger magnitude is factored out, so the squared ratio is at most 1. For 3 and 4 this gives
// 4 * sqrt(1 + 0.75^2) = 5. Two zeros skip both divisions and give 0.
double pythag(double a, double b) {
  const double x = std::fabs(a), y = std::fabs(b);
  if (x > y) return x * std::sqrt(1 + (y / x) * (y / x));
  if (y > 0) return y * std::sqrt(1 + (x / y) * (x / y));
  return 0;
}

int32_t svdDecompose(xlsNumberMatrix& a) {
  // The row count on entry is taken as m, so the caller must pass data rows only, not a matrix
  // that has already been grown.
  const int32_t m = static_cast<int32_t>(a.size());
  if (m == 0) return 0;
  const int32_t n = static_cast<int32_t>(a[0].size());
  if (n == 0) return 0;
  const size_t columns = static_cast<size_t>(n);
  // Short rows are padded with zeros up to the first row's width; cells beyond that width are kept
  // but ignored.
  for (std::vector<double>& row : a) row.resize(std::max(row.size(), columns), 0.0);
  // For m = 3 and n = 2 this makes 7 rows: w in row 3, V in rows 4 and 5, rv1 in row 6. The
  // references below must be taken after this resize, which may move the rows.
  a.resize(static_cast<size_t>(m + n + 2), std::vector<double>(columns, 0.0));
  std::vector<double>& w = a[static_cast<size_t>(m)];
  std::vector<double>& rv1 = a[static_cast<size_t>(m + n + 1)];
  auto A = [&](int32_t i, int32_t j) -> double& {
    return a[static_cast<size_t>(i)][static_cast<size_t>(j)];
  };
  auto V = [&](int32_t i, int32_t j) -> double& {
    return a[static_cast<size_t>(m + 1 + i)][static_cast<size_t>(j)];
  };
  std::fill(w.begin(), w.end(), 0.0);
  std::fill(rv1.begin(), rv1.end(), 0.0);
  for (int32_t i = 0; i < n; ++i)
    std::fill(a[static_cast<size_t>(m + 1 + i)].begin(), a[static_cast<size_t>(m + 1 + i)].end(),
              0.0);

  double g = 0, scale = 0, anorm = 0;
  int32_t l = 0;
  // Householder reduction to bidiagonal form.
  for (int32_t i = 0; i < n; ++i) {
    l = i + 1;
    // Stores the superdiagonal element left by the previous pass's row step; scale and g start at
    // 0, so rv1[0] is 0.
    rv1[static_cast<size_t>(i)] = scale * g;
    g = 0;
    double s = 0;
    scale = 0;
    if (i < m) {
      for (int32_t k = i; k < m; ++k) scale += std::fabs(A(k, i));
      if (scale != 0) {
        for (int32_t k = i; k < m; ++k) {
          A(k, i) /= scale;
          s += A(k, i) * A(k, i);
        }
        const double f = A(i, i);
        // Taking the sign opposite to f makes f - g add magnitudes instead of cancelling, and
        // keeps h below zero. A column (3, 4) has scale 7 and g = -5/7, so its w becomes -5.
        g = -withSign(std::sqrt(s), f);
        const double h = f * g - s;
        A(i, i) = f - g;
        for (int32_t j = l; j < n; ++j) {
          double sum = 0;
          for (int32_t k = i; k < m; ++k) sum += A(k, i) * A(k, j);
          const double factor = sum / h;
          for (int32_t k = i; k < m; ++k) A(k, j) += factor * A(k, i);
        }
        // Undoes the scaling so that the stored reflector matches w = scale * g when U is built
        // from it.
        for (int32_t k = i; k < m; ++k) A(k, i) *= scale;
      }
    }
    w[static_cast<size_t>(i)] = scale * g;
    g = 0;
    s = 0;
    scale = 0;
    if (i < m && i != n - 1) {
      for (int32_t k = l; k < n; ++k) scale += std::fabs(A(i, k));
      if (scale != 0) {
        for (int32_t k = l; k < n; ++k) {
          A(i, k) /= scale;
          s += A(i, k) * A(i, k);
        }
        const double f = A(i, l);
        g = -withSign(std::sqrt(s), f);
        const double h = f * g - s;
        A(i, l) = f - g;
        // The part of rv1 from l on serves as scratch here; each of those entries gets its final
        // value at the start of a later pass.
        for (int32_t k = l; k < n; ++k) rv1[static_cast<size_t>(k)] = A(i, k) / h;
        for (int32_t j = l; j < m; ++j) {
          double sum = 0;
          for (int32_t k = l; k < n; ++k) sum += A(j, k) * A(i, k);
          for (int32_t k = l; k < n; ++k) A(j, k) += sum * rv1[static_cast<size_t>(k)];
        }
        for (int32_t k = l; k < n; ++k) A(i, k) *= scale;
      }
    }
    // The largest |w| + |rv1| is the yardstick for deciding below which elements are negligible.
    anorm = std::max(anorm,
                     std::fabs(w[static_cast<size_t>(i)]) + std::fabs(rv1[static_cast<size_t>(i)]));
  }
  // The right-hand transformations into V.
  for (int32_t i = n - 1; i >= 0; --i) {
    if (i < n - 1) {
      // Here g is rv1[l], nonzero only if row i was reflected. For i >= m it is 0, which keeps
      // A(i, j) from reading the w and V rows.
      if (g != 0) {
        // Divided twice to avoid an underflow.
        for (int32_t j = l; j < n; ++j) V(j, i) = (A(i, j) / A(i, l)) / g;
        for (int32_t j = l; j < n; ++j) {
          double sum = 0;
          for (int32_t k = l; k < n; ++k) sum += A(i, k) * V(k, j);
          for (int32_t k = l; k < n; ++k) V(k, j) += sum * V(k, i);
        }
      }
      // Column i held the scaled reflector during the update, so it can be cleared only now.
      for (int32_t j = l; j < n; ++j) V(i, j) = V(j, i) = 0;
    }
    V(i, i) = 1;
    g = rv1[static_cast<size_t>(i)];
    l = i;
  }
  // The left-hand transformations into U.
  for (int32_t i = std::min(m, n) - 1; i >= 0; --i) {
    l = i + 1;
    g = w[static_cast<size_t>(i)];
    for (int32_t j = l; j < n; ++j) A(i, j) = 0;
    // A zero w means there is no reflector to apply; the column becomes a unit vector through the
    // += 1 below.
    if (g != 0) {
      g = 1 / g;
      for (int32_t j = l; j < n; ++j) {
        double sum = 0;
        for (int32_t k = l; k < m; ++k) sum += A(k, i) * A(k, j);
        const double f = (sum / A(i, i)) * g;
        for (int32_t k = i; k < m; ++k) A(k, j) += f * A(k, i);
      }
      for (int32_t j = i; j < m; ++j) A(j, i) *= g;
    } else {
      for (int32_t j = i; j < m; ++j) A(j, i) = 0;
    }
    A(i, i) += 1;
  }
  // Diagonalisation of the bidiagonal form.
  for (int32_t k = n - 1; k >= 0; --k) {
    for (int32_t its = 1; its <= 30; ++its) {
      bool cancel = true;
      int32_t nm = 0;
      for (l = k; l >= 0; --l) {
        nm = l - 1;
        // rv1[0] is always 0, so the walk stops at l = 0 at the latest.
        if (std::fabs(rv1[static_cast<size_t>(l)]) + anorm == anorm) {
          cancel = false;
          break;
        }
        if (std::fabs(w[static_cast<size_t>(nm)]) + anorm == anorm) break;
      }
      if (cancel) {
        // w[nm] is negligible but rv1[l] is not: rotations of column nm with columns l to k of U
        // remove rv1[l], splitting the block there.
        double c = 0, s = 1;
        for (int32_t i = l; i <= k; ++i) {
          const double f = s * rv1[static_cast<size_t>(i)];
          rv1[static_cast<size_t>(i)] = c * rv1[static_cast<size_t>(i)];
          if (std::fabs(f) + anorm == anorm) break;
          g = w[static_cast<size_t>(i)];
          double h = pythag(f, g);
          w[static_cast<size_t>(i)] = h;
          h = 1 / h;
          c = g * h;
          s = -f * h;
          for (int32_t j = 0; j < m; ++j) {
            const double y = A(j, nm), z = A(j, i);
            A(j, nm) = y * c + z * s;
            A(j, i) = z * c - y * s;
          }
        }
      }
      double z = w[static_cast<size_t>(k)];
      if (l == k) {  // converged: a non-negative singular value
        if (z < 0) {
          w[static_cast<size_t>(k)] = -z;
          // Flipping the column of V along with w keeps the product the same. For the 1 x 1 matrix
          // 2, U = -1 and w = -2 become w = 2 with V = -1.
          for (int32_t j = 0; j < n; ++j) V(j, k) = -V(j, k);
        }
        break;
      }
      // The 30th pass only tests for convergence, so a value gets at most 29 QR steps. The + 1
      // keeps a failure at k = 0 distinct from success.
      if (its == 30) return k + 1;
      // The shift from the bottom 2 x 2 minor.
      double x = w[static_cast<size_t>(l)];
      // l < k holds here, so nm is at least l and a valid index.
      nm = k - 1;
      double y = w[static_cast<size_t>(nm)];
      g = rv1[static_cast<size_t>(nm)];
      double h = rv1[static_cast<size_t>(k)];
      double f = (y / h + ((g + z) / h) * ((g - z) / y) - h / y) * 0.5;
      g = pythag(f, 1.0);
      f = (x - (z / x) * z) + (h / x) * (y / (f + withSign(g, f)) - h);
      // The next QR transformation, by Givens rotations.
      double c = 1, s = 1;
      for (int32_t j = l; j <= nm; ++j) {
        const int32_t i = j + 1;
        g = rv1[static_cast<size_t>(i)];
        y = w[static_cast<size_t>(i)];
        h = s * g;
        g = c * g;
        z = pythag(f, h);
        rv1[static_cast<size_t>(j)] = z;
        c = f / z;
        s = h / z;
        f = x * c + g * s;
        g = g * c - x * s;
        h = y * s;
        y *= c;
        // The first rotation of each pair acts on columns and goes into V; the second, below, acts
        // on rows and goes into U.
        for (int32_t jj = 0; jj < n; ++jj) {
          const double vx = V(jj, j), vz = V(jj, i);
          V(jj, j) = vx * c + vz * s;
          V(jj, i) = vz * c - vx * s;
        }
        z = pythag(f, h);
        w[static_cast<size_t>(j)] = z;
        // With z = 0 any rotation will do, so c and s keep their previous values.
        if (z != 0) {
          z = 1 / z;
          c = f * z;
          s = h * z;
        }
        f = c * g + s * y;
        x = c * y - s * g;
        for (int32_t jj = 0; jj < m; ++jj) {
          const double ay = A(jj, j), az = A(jj, i);
          A(jj, j) = ay * c + az * s;
          A(jj, i) = az * c - ay * s;
        }
      }
      // The first turn of the loop wrote a value to rv1[l]; clearing it keeps the block separated
      // and rv1[0] at 0, which the backward walk needs to stop.
      rv1[static_cast<size_t>(l)] = 0;
      rv1[static_cast<size_t>(k)] = f;
      w[static_cast<size_t>(k)] = x;
    }
  }
  return 0;
}

void svdBackSubstitute(const xlsNumberMatrix& a, xlsNumberMatrix& b) {
  if (a.empty() || b.size() < 3) return;
  const size_t n = a[0].size();
  // Guards the unsigned subtraction below, which would wrap for a matrix without the extra rows.
  if (a.size() < n + 2) return;
  const size_t m = a.size() - n - 2;
  // Taken before the widening, so the sum below reads only the right-hand side as supplied; rows
  // past its end count as 0.
  const size_t given = b[2].size();
  for (size_t r = 0; r < 3; ++r) b[r].resize(std::max(b[r].size(), n), 0.0);
  const std::vector<double>& w = a[m];
  for (size_t j = 0; j < n; ++j) {
    double t = 0;
    // Only an exact 0 is skipped. svdDecompose does not round tiny values down, so a caller that
    // wants them dropped must set them to 0 between the two calls.
    if (w[j] != 0) {
      for (size_t i = 0; i < m && i < given; ++i) t += a[i][j] * b[2][i];
      t /= w[j];
    }
    b[1][j] = t;
  }
  // Needs the whole of row 1, hence a second loop. With the 1 x 1 matrix 2 and b = 6, row 1 holds
  // -1 * 6 / 2 = -3 and the solution is -1 * -3 = 3.
  for (size_t j = 0; j < n; ++j) {
    double x = 0;
    for (size_t jj = 0; jj < n; ++jj) x += a[m + 1 + j][jj] * b[1][jj];
    b[0][j] = x;
  }
}
