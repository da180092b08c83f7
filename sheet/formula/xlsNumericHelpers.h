// Number helpers of the formula engine: a tolerant comparison, floor and
// ceiling that take a number within a relative 2.5e-16 of an integer as that
// integer (an absolute 0.1 beyond 4e14), and rounding to decimal places.
#pragma once

#include <cstddef>
#include <cstdint>

int32_t Clamp(int32_t lo, int32_t v, int32_t hi);
double Fabs(double x);
int32_t CompareTolerant(double a, double b);
double FloorTolerant(double x);
double CeilTolerant(double x);
double TruncTowardZero(double x);
double RoundAwayFromZero(double x);
double PowerOfTen(int32_t n);
double ScaleByPowerOfTen(double x, int32_t n);
// Half away from zero at d decimal places (negative d: tens, hundreds ...).
double RoundToDigits(double x, int32_t d);
// Away from zero (ROUNDUP) or toward zero (ROUNDDOWN, TRUNC) at d places.
double RoundDigitsDirected(double x, int32_t d, bool awayFromZero);
int32_t DecimalExponent(double x);
bool IsFiniteDouble(double x);
// Whether the point (px, py) lies within tolerance of the segment from
// (x1, y1) to (x2, y2), measured across or along the axes; IsPointNearLine
// uses a tolerance of 3.
bool IsPointNearSegment(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t px, int32_t py,
                        int32_t tolerance);
bool IsPointNearLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t px, int32_t py);
// The 8 bytes of a double to or from a byte buffer, little-endian, one byte
// at a time (the buffer needs no alignment).
void StoreDoubleBytes(double x, uint8_t* bytes);
double LoadDoubleBytes(const uint8_t* bytes);
// The sum of squared deviations from the mean of n values, by the
// corrected two-pass form (equal values give exactly 0; never negative).
double SquaredDeviations(const double* values, size_t n);
