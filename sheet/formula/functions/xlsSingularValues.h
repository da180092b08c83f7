// Least squares through a singular value decomposition, worked in place on
// the caller's matrices (rows of doubles): no temporary matrices.
//
// svdDecompose grows the m x n matrix A to m + n + 2 rows of n columns:
//   rows 0 .. m-1      A on input, U on output
//   row  m             the n singular values w
//   rows m+1 .. m+n    V (n x n, not transposed)
//   row  m+n+1         a work vector
// svdBackSubstitute takes the right-hand side b in row 2 of B (its length
// m is B's column count on entry), leaves V diag(1/w) U^T b in row 0 and
// the intermediate diag(1/w) U^T b in row 1; B is widened to n columns
// when narrower. A singular value of exactly 0 contributes nothing.
#pragma once

#include <cstdint>
#include <vector>

using xlsNumberMatrix = std::vector<std::vector<double>>;

// sqrt(a^2 + b^2) without overflow or underflow on the way.
double pythag(double a, double b);
// 0 on success; otherwise k + 1 for the singular value k that did not
// converge in 30 iterations (the matrices then hold a partial result).
int32_t svdDecompose(xlsNumberMatrix& a);
void svdBackSubstitute(const xlsNumberMatrix& a, xlsNumberMatrix& b);
