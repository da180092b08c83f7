// VmlFormula: the formulas (v:f) of a VML custom shape, kept as text while
// the shape is read and encoded as 8-byte shape formulas when it is built.
// Arguments refer to adjust values (#n), to other formulas (@n) and to the
// shape's width and height; evaluation follows the references with a depth
// cap and a visited mark, so a cycle gives 0.
#pragma once

#include <cstdint>
#include <vector>

struct VmlFormulaText {
  char operation[32] = {};
  char arguments[3][32] = {};

  // Splits an `eqn` value at spaces into operation and up to three
  // arguments. A token longer than 31 characters gives false and leaves
  // the record empty (it then evaluates to 0).
  bool parse(const char* eqn);
};

// Argument codes and reference bits of the encoded form.
enum : uint16_t {
  kVmlArgAdjust0 = 327,  // 327 + n: adjust value n (0 to 9)
  kVmlArgWidth = 322,
  kVmlArgHeight = 323,
  kVmlArgFormula = 0x400,  // n | 0x400: the result of formula n
  kVmlRefFirst = 0x2000,   // on the operation word: the argument is a reference
  kVmlRefSecond = 0x4000,
  kVmlRefThird = 0x8000,
};

struct VmlFormula {
  uint16_t operation;  // operation code | reference bits
  uint16_t args[3];
};
static_assert(sizeof(VmlFormula) == 8, "a shape formula is 8 bytes");

// A shape has at most this many formulas; later ones are ignored.
constexpr int32_t kVmlMaxFormulas = 128;
// Formula references are followed at most this deep.
constexpr int32_t kVmlFormulaDepth = 64;

VmlFormula vmlEncodeFormula(const VmlFormulaText& text);

// Evaluates every formula. `adjust` holds the ten adjust values.
std::vector<int32_t> vmlEvaluateFormulas(const std::vector<VmlFormula>& formulas,
                                         const int32_t adjust[10], int32_t width, int32_t height);
