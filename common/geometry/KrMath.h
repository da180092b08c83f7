// Rounding, scaling and small maths shared by the whole engine. Every helper
// that divides answers 0 for a zero divisor, and every conversion to an
// integer saturates at the 32-bit range instead of overflowing.
#pragma once

#include <cstdint>

// Nearest integer, halves away from zero (2.5 -> 3, -2.5 -> -3).
int32_t KrRound(float x);
// x + 0.5 for a positive x, x - 0.5 otherwise; the caller truncates.
double KrRoundBias(double x);
// (value * 10 / divisor + 5) / 10 truncated, in float or in double arithmetic.
int32_t KrDivRoundF(int32_t value, int32_t divisor);
int32_t KrDivRoundD(int32_t value, int32_t divisor);
// a * b / c in double precision, rounded half away from zero.
int32_t KrMulDiv(int32_t a, int32_t b, int32_t c);
// a * b in double, converted to float, divided by c in float, then rounded.
int32_t KrMulDivF(int32_t a, int32_t b, int32_t c);
// a * b / c on doubles, then KrRoundBias.
double KrMulDivD(double a, double b, double c);
// A signed 16.16 fixed-point value as a double.
double KrFixedToDouble(int32_t fixed);
// Angles in sixteenths of a degree: beyond one turn either way the value is
// reduced to its remainder (keeping the sign); one full turn stays as it is.
int32_t KrNormalizeAngle(int32_t angle16);

double KrDegToRad(double deg);
double KrRadToDeg(double rad);
double KrCos(double x);  // sin(x + pi/2)
double KrTan(double x);  // sin x / cos x
// Outside [-1, 1] or NaN: 0.
double KrAsin(double x);
double KrAcos(double x);
double KrSqrt(double x);
double KrFabs(double x);
// x to the integer power n; 0 to a negative power answers 0.
double KrPow(double x, int32_t n);
// Integral part into *ip (may be null) and fraction as the result. Beyond
// 10^100 times the 32-bit range, or for NaN, both parts are 0.
double KrModf(double x, double* ip);
// The integral part, plus 1 when the fraction is positive.
double KrCeil(double x);
void KrSwap(int32_t& a, int32_t& b);
// Orders the edges so that left <= right and top <= bottom.
void KrNormalizeCoords(int32_t& left, int32_t& top, int32_t& right, int32_t& bottom);
void KrNormalizeCoordsD(double& left, double& top, double& right, double& bottom);
// Copies a 50-byte record (ten 32-bit words and ten bytes).
void KrCopyRecord50(void* dest, const void* src);
// Saturating conversion of a truncated double to 32 bits (NaN gives 0).
int32_t KrClampToInt32(double x);
// |v|; the most negative value, which has no positive twin, gives the largest.
inline int32_t KrAbs(int32_t v) { return v >= 0 ? v : v == INT32_MIN ? INT32_MAX : -v; }
