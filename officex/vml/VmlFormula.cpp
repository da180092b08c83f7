/*
 * Splits formula text into tokens, encodes the tokens as 16-bit words and computes the results.
 * The parsed text goes to vmlEncodeFormula, which marks each argument as a literal or a reference,
 * and the encoded list goes to vmlEvaluateFormulas. An Evaluator lives for one such call and
 * stores each finished result, so formulas may refer to one another in either direction.
 */
#include "officex/vml/VmlFormula.h"

#include <cmath>
#include <cstring>
#include <string>

#include "officex/vml/VmlNumber.h"

namespace {

struct Operation {
  const char* name;
  uint16_t code;
};
// Evaluator::apply switches on these codes, so both must change together. They must also stay
// below 0x2000, where the reference bits begin.
constexpr Operation kOperations[] = {
    {"sum", 0},  {"prod", 1},      {"abs", 3},       {"min", 4},       {"max", 5},   {"if", 6},
    {"mod", 7},  {"tan", 16},      {"mid", 17},      {"atan2", 18},    {"sqrt", 13}, {"sin", 24},
    {"cos", 25}, {"sinatan2", 12}, {"cosatan2", 11}, {"sumangle", 23},
};

// The encoded argument and whether it is a reference.
uint16_t encodeArgument(const char* arg, bool* reference) {
  *reference = false;
  if (arg[0] == '#') {
    const int32_t n = vmlInt(arg + 1);
    // An index out of range becomes the literal 0, because `reference` is still false.
    if (n < 0 || n > 9) return 0;
    *reference = true;
    return static_cast<uint16_t>(kVmlArgAdjust0 + n);
  }
  if (arg[0] == '@') {
    const int32_t n = vmlInt(arg + 1);
    if (n < 0 || n >= kVmlMaxFormulas) return 0;
    *reference = true;
    return static_cast<uint16_t>(n | kVmlArgFormula);
  }
  // A literal keeps 16 bits and argument() restores the sign: -1 is stored as 0xFFFF and read back
  // as -1.
  if ((arg[0] >= '0' && arg[0] <= '9') || arg[0] == '-') {
    return static_cast<uint16_t>(static_cast<int16_t>(vmlInt(arg)));
  }
  if (std::strcmp(arg, "width") == 0) {
    *reference = true;
    return kVmlArgWidth;
  }
  if (std::strcmp(arg, "height") == 0) {
    *reference = true;
    return kVmlArgHeight;
  }
  return 0;
}

constexpr double kDegrees = 3.14159265358979323846 / (180.0 * 65536.0);  // 16.16 degrees to radians

class Evaluator {
 public:
  // The formulas and adjust values are held by reference and pointer, so they must outlive the
  // evaluator.
  Evaluator(const std::vector<VmlFormula>& formulas, const int32_t adjust[10], int32_t width,
            int32_t height)
      : m_formulas(formulas),
        m_adjust(adjust),
        m_width(width),
        m_height(height),
        m_state(formulas.size(), 0),
        m_results(formulas.size(), 0) {}

  // Computes formula i on first use, following its references by recursion through argument().
  int32_t result(size_t i, int32_t depth) {
    if (i >= m_formulas.size()) return 0;
    if (m_state[i] == 2) return m_results[i];
    // In progress (a cycle) or too deep: the reference gives 0.
    if (m_state[i] == 1 || depth >= kVmlFormulaDepth) return 0;
    // The mark must be set before the arguments are read, or a cycle would recurse until the depth
    // cap. If formula 0 is "sum @1 1 0" and formula 1 is "sum @0 1 0", the inner @0 gives 0, so
    // formula 1 is 1 and formula 0 is 2.
    m_state[i] = 1;
    const VmlFormula& f = m_formulas[i];
    double a[3];
    for (int k = 0; k < 3; ++k) a[k] = argument(f, k, depth);
    // The mask removes the three reference bits. Arithmetic is done in doubles and rounded only
    // here, so "mid 1 2" is 1.5 and gives 2.
    m_results[i] = vmlClamp(std::round(apply(f.operation & 0x1fff, a)));
    m_state[i] = 2;
    return m_results[i];
  }

 private:
  double argument(const VmlFormula& f, int k, int32_t depth) {
    const uint16_t arg = f.args[k];
    // Without its reference bit a word is a plain number, even if it equals a code: a literal 322
    // is not the width.
    if (!(f.operation & (kVmlRefFirst << k))) return static_cast<int16_t>(arg);
    if (arg == kVmlArgWidth) return m_width;
    if (arg == kVmlArgHeight) return m_height;
    if (arg >= kVmlArgAdjust0 && arg < kVmlArgAdjust0 + 10) return m_adjust[arg - kVmlArgAdjust0];
    // Formula codes start at 0x400, above the width, height and adjust codes, so these tests
    // cannot overlap.
    if (arg & kVmlArgFormula) return result(arg & 0x3ff, depth + 1);
    return 0;
  }

  static double apply(uint16_t op, const double* a) {
    switch (op) {
      case 0:
        return a[0] + a[1] - a[2];
      case 1:
        // A zero divisor gives 0. The product is formed in double, so two large 32-bit factors do
        // not overflow.
        return a[2] == 0 ? 0 : a[0] * a[1] / a[2];
      case 3:
        return std::fabs(a[0]);
      case 4:
        return std::fmin(a[0], a[1]);
      case 5:
        return std::fmax(a[0], a[1]);
      case 6:
        return a[0] > 0 ? a[1] : a[2];
      case 7:
        return std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]);
      case 11:
        // a[1] and a[2] are the x and y of a direction: 10, 3, 4 gives 10 * 3/5 = 6 here and 8 in
        // the sine case below.
        return a[0] * std::cos(std::atan2(a[2], a[1]));
      case 12:
        return a[0] * std::sin(std::atan2(a[2], a[1]));
      case 13:
        return a[0] < 0 ? 0 : std::sqrt(a[0]);
      case 16:
        return a[0] * std::tan(a[1] * kDegrees);
      case 17:
        return (a[0] + a[1]) / 2;
      case 18:
        // The result is in 1/65536 degrees, with x as the first argument: 1, 1 is 45 degrees, or
        // 2949120.
        return std::atan2(a[1], a[0]) / kDegrees;
      case 23:
        // The first argument is already in 1/65536 degrees, the other two are whole degrees.
        return a[0] + a[1] * 65536.0 - a[2] * 65536.0;
      case 24:
        return a[0] * std::sin(a[1] * kDegrees);
      case 25:
        return a[0] * std::cos(a[1] * kDegrees);
      default:
        return 0;
    }
  }

  const std::vector<VmlFormula>& m_formulas;
  const int32_t* m_adjust;
  int32_t m_width;
  int32_t m_height;
  std::vector<uint8_t> m_state;  // 0 not yet, 1 in progress, 2 done
  std::vector<int32_t> m_results;
};

}  // namespace

bool VmlFormulaText::parse(const char* eqn) {
  *this = VmlFormulaText();
  if (!eqn) return true;
  // Tokens fill these in order, and any after the fourth are ignored. Missing arguments stay empty
  // and are encoded as 0.
  char* fields[4] = {operation, arguments[0], arguments[1], arguments[2]};
  int field = 0;
  const char* p = eqn;
  while (*p && field < 4) {
    while (*p == ' ') ++p;
    if (!*p) break;
    const char* start = p;
    while (*p && *p != ' ') ++p;
    const size_t length = static_cast<size_t>(p - start);
    // The limit leaves room for the final zero. The reset also discards tokens stored before the
    // long one.
    if (length >= sizeof operation) {
      *this = VmlFormulaText();
      return false;
    }
    std::memcpy(fields[field], start, length);
    fields[field][length] = 0;
    ++field;
  }
  return true;
}

VmlFormula vmlEncodeFormula(const VmlFormulaText& text) {
  // An operation not in the table keeps code 0, the sum. "val #0" thus becomes #0 + 0 - 0, the
  // adjust value itself.
  VmlFormula f = {0, {0, 0, 0}};
  for (const Operation& op : kOperations) {
    if (std::strcmp(text.operation, op.name) == 0) f.operation = op.code;
  }
  for (int k = 0; k < 3; ++k) {
    bool reference = false;
    f.args[k] = encodeArgument(text.arguments[k], &reference);
    if (reference) f.operation |= static_cast<uint16_t>(kVmlRefFirst << k);
  }
  return f;
}

std::vector<int32_t> vmlEvaluateFormulas(const std::vector<VmlFormula>& formulas,
                                         const int32_t adjust[10], int32_t width, int32_t height) {
  Evaluator evaluator(formulas, adjust, width, height);
  std::vector<int32_t> results(formulas.size());
  // Each formula starts at depth 0; those already computed through an earlier reference come from
  // the stored results.
  for (size_t i = 0; i < formulas.size(); ++i) results[i] = evaluator.result(i, 0);
  return results;
}
