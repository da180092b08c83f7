// The engineering add-in's complex numbers, written as text such as "3+4i"
// or "-2j": COMPLEX, IMABS, IMAGINARY, IMREAL, IMARGUMENT, IMCONJUGATE,
// IMCOS, IMSIN, IMEXP, IMLN, IMLOG10, IMLOG2, IMPOWER, IMSQRT, IMDIV,
// IMSUB, IMSUM, IMPRODUCT; and ERF and ERFC.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "sheet/formula/xlsAggregateAccumulators.h"
#include "sheet/formula/xlsCalculator.h"
#include "sheet/formula/xlsFormula.h"

namespace {

// Complex numbers travel between cells as text, so the work here is parsing, calculating and
// writing back. evalEngineeringFunction turns the name into an id and runs two switches: the first
// serves the functions with argument rules of their own, the second those that start from one
// complex argument. complexFromText and complexText are the two ends of the path, and the answer
// lambda refuses non-finite parts and mixed suffixes before anything is written. Sums and products
// go through xlsComplexAccumulator instead, which uses the same parser and writer and makes the
// same checks in finish.
enum Engineering : int32_t {
  kNoEngineering = 0,
  kComplex,
  kImAbs,
  kImaginary,
  kImReal,
  kImArgument,
  kImConjugate,
  kImCos,
  kImSin,
  kImExp,
  kImLn,
  kImLog10,
  kImLog2,
  kImPower,
  kImSqrt,
  kImDiv,
  kImSub,
  kImSum,
  kImProduct,
  kErf,
  kErfc,
};

// Case is folded first, so a lower-case "_xll." prefix is recognised and removed too. What remains
// must equal a table entry exactly.
Engineering engineeringOf(const std::string& name) {
  std::string n;
  for (char c : name) n += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
  if (n.compare(0, 5, "_XLL.") == 0) n.erase(0, 5);
  static const struct {
    const char* name;
    Engineering id;
  } kNames[] = {
      {"COMPLEX", kComplex},
      {"IMABS", kImAbs},
      {"IMAGINARY", kImaginary},
      {"IMREAL", kImReal},
      {"IMARGUMENT", kImArgument},
      {"IMCONJUGATE", kImConjugate},
      {"IMCOS", kImCos},
      {"IMSIN", kImSin},
      {"IMEXP", kImExp},
      {"IMLN", kImLn},
      {"IMLOG10", kImLog10},
      {"IMLOG2", kImLog2},
      {"IMPOWER", kImPower},
      {"IMSQRT", kImSqrt},
      {"IMDIV", kImDiv},
      {"IMSUB", kImSub},
      {"IMSUM", kImSum},
      {"IMPRODUCT", kImProduct},
      {"ERF", kErf},
      {"ERFC", kErfc},
  };
  for (const auto& e : kNames) {
    if (n == e.name) return e.id;
  }
  return kNoEngineering;
}

// The suffix values work as bits: combining operands with | leaves 1 or 2 while they agree or have
// none, and gives 3 once "i" meets "j".
struct Complex {
  double re = 0, im = 0;
  int32_t suffix = 0;  // 0 none, 1 "i", 2 "j"; 3 when both were mixed
};

// A whole number text read from `at` (sign, digits, point, exponent).
bool readNumber(const std::string& s, size_t* at, double* out) {
  const char* begin = s.c_str() + *at;
  char* end = nullptr;
  if (*begin == '\0' || *begin == ' ') return false;
  const double v = std::strtod(begin, &end);
  // The finite test turns away numbers too large for a double, such as 1e999. On failure neither
  // the position nor the output is touched.
  if (end == begin || !std::isfinite(v)) return false;
  // No hexadecimal or special values from strtod.
  for (const char* p = begin; p < end; ++p) {
    const char c = *p;
    if (!((c >= '0' && c <= '9') || c == '.' || c == '+' || c == '-' || c == 'e' || c == 'E'))
      return false;
  }
  *at += static_cast<size_t>(end - begin);
  *out = v;
  return true;
}

// The text is taken by value because the suffix is cut off before parsing. "3+4i" becomes "3+4"
// with code 1; the first read takes 3 and stops at the plus, the second takes "+4" and must reach
// the end.
bool complexFromText(std::string s, Complex* out) {
  *out = Complex();
  if (s.empty()) return true;  // an empty text is 0
  int32_t code = 0;
  if (s.back() == 'i' || s.back() == 'j') {
    code = s.back() == 'i' ? 1 : 2;
    s.pop_back();
  }
  size_t at = 0;
  double a = 0;
  if (!readNumber(s, &at, &a)) {
    if (code == 0) return false;
    // With the suffix gone, a bare "i" or "+i" leaves no digits and stands for one imaginary unit.
    if (s.empty() || s == "+") {
      *out = Complex{0, 1, code};
      return true;
    }
    if (s == "-") {
      *out = Complex{0, -1, code};
      return true;
    }
    return false;
  }
  // A lone number is the real part without a suffix and the imaginary part with one: "5" is 5,
  // "5i" is 5i.
  if (at == s.size()) {
    *out = code == 0 ? Complex{a, 0, 0} : Complex{0, a, code};
    return true;
  }
  // Anything after the first number needs both a suffix and a sign, so "3+4" is refused.
  if (code == 0 || (s[at] != '+' && s[at] != '-')) return false;
  // Only the sign is left, as in "3-i", so the imaginary part is 1 or -1.
  if (at + 1 == s.size()) {
    *out = Complex{a, s[at] == '+' ? 1.0 : -1.0, code};
    return true;
  }
  double b = 0;
  if (!readNumber(s, &at, &b) || at != s.size()) return false;
  *out = Complex{a, b, code};
  return true;
}

std::string complexText(const Complex& z) {
  const std::string s = z.suffix == 2 ? "j" : "i";
  // Numbers in 15 digits; small ones down to 1E-19 written out plainly
  // (1E-16 as 0.0000000000000001), as Excel writes them in complex text.
  auto text = [](double v) {
    std::string s = numberText(v);
    const size_t e = s.find("E-");
    if (e == std::string::npos) return s;
    const int32_t exponent = std::atoi(s.c_str() + e + 2);
    std::string digits;
    for (size_t i = 0; i < e; ++i) {
      if (s[i] >= '0' && s[i] <= '9') digits += s[i];
    }
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
    std::string out = v < 0 ? "-0." : "0.";
    if (exponent > 19) return s;  // past nineteen places the scientific form stays
    // The first significant digit stands at decimal place `exponent`, hence exponent - 1 zeros
    // before it. 1.5E-07 has digits "15" and becomes 0.00000015.
    out += std::string(static_cast<size_t>(exponent - 1), '0') + digits;
    return out;
  };
  if (z.re == 0) {
    if (z.im == 0) return "0";
    if (z.im == 1) return s;
    if (z.im == -1) return "-" + s;
    return text(z.im) + s;
  }
  std::string out = text(z.re);
  if (z.im == 0) return out;
  // A negative part brings its own minus sign, so only the plus has to be added: 3 and -4 give
  // "3-4i". A part of 1 or -1 is written as the bare suffix.
  if (z.im > 0) out += "+";
  if (z.im == -1)
    out += "-";
  else if (z.im != 1)
    out += text(z.im);
  return out + s;
}

}  // namespace

void xlsComplexAccumulator::addCell(const xlsOperand& value) {
  // The first error sticks, and later cells no longer change the state.
  if (error != 0) return;
  Complex c;
  // An empty cell takes part as 0 and is counted like any other.
  if (value.type == xlsOperand::kNumber || value.type == xlsOperand::kEmpty) {
    c = Complex{value.type == xlsOperand::kEmpty ? 0 : value.number, 0, 0};
  } else if (value.type != xlsOperand::kText || !complexFromText(value.text, &c)) {
    error = value.isError() ? static_cast<int16_t>(value.number) : 6;
    return;
  }
  suffix |= c.suffix;
  combine(c.re, c.im);
  ++count;
}

void xlsComplexAccumulator::addValue(xlsCalculator& calc, xlsOperand& operand) {
  calc.resolve(operand);
  addCell(operand);
}

void xlsComplexAccumulator::finish(xlsOperand* result) {
  if (error != 0) {
    result->setError(error);
    return;
  }
  // Mixed suffixes can only be judged here, after all operands have been merged.
  if (suffix == 3 || !std::isfinite(real) || !std::isfinite(imaginary)) {
    result->setError(6);
    return;
  }
  result->setText(complexText(Complex{real, imaginary, suffix}));
}

bool xlsCalculator::isEngineeringFunction(const std::string& name) {
  return engineeringOf(name) != kNoEngineering;
}

bool xlsCalculator::evalEngineeringFunction(const std::string& name, xlsOperand* args, size_t n,
                                            xlsOperand* result) {
  const Engineering id = engineeringOf(name);
  if (id == kNoEngineering) return false;
  auto number = [&](size_t i, double* x) {
    xlsOperand a = i < n ? args[i] : xlsOperand();
    resolve(a);
    if (a.type == xlsOperand::kBoolean) {
      result->setError(3);
      return false;
    }
    if (!toNumber(a)) {
      *result = std::move(a);
      return false;
    }
    *x = a.number;
    return true;
  };
  // An argument as a complex number: numbers, and text read as one.
  auto complexAt = [&](size_t i, Complex* z) {
    xlsOperand a = i < n ? args[i] : xlsOperand();
    resolve(a);
    if (a.isError()) {
      *result = a;
      return false;
    }
    if (a.type == xlsOperand::kNumber || a.type == xlsOperand::kEmpty) {
      *z = Complex{a.number, 0, 0};
      return true;
    }
    if (a.type == xlsOperand::kText) {
      if (complexFromText(a.text, z)) return true;
      result->setError(6);
      return false;
    }
    result->setError(3);
    return false;
  };
  // Returns true in both cases, so that a case can end with a single return of this call.
  auto answer = [&](Complex z) {
    if (z.suffix == 3 || !std::isfinite(z.re) || !std::isfinite(z.im)) {
      result->setError(6);
      return true;
    }
    result->setText(complexText(z));
    return true;
  };
  Complex z, w;
  double x = 0, y = 0;
  switch (id) {
    case kComplex: {
      if (!number(0, &x) || !number(1, &y)) return true;
      int32_t code = 1;
      if (n >= 3 && args[2].type != xlsOperand::kEmpty) {
        xlsOperand s = args[2];
        resolve(s);
        if (s.isError()) {
          *result = s;
          return true;
        }
        if (s.type == xlsOperand::kEmpty) s.setText("i");
        // Only lower-case "i" and "j" pass; "J" answers code 3. An empty text falls back to "i".
        if (s.type != xlsOperand::kText || (s.text != "i" && s.text != "j" && !s.text.empty())) {
          result->setError(3);
          return true;
        }
        code = s.text == "j" ? 2 : 1;
      }
      return answer(Complex{x, y, code});
    }
    case kErf:
    case kErfc: {
      if (!number(0, &x)) return true;
      if (id == kErfc) {
        // Computed directly, because 1 - erf(x) loses its significant digits as erf(x) nears 1.
        result->setNumber(std::erfc(x));
        return true;
      }
      if (n >= 2 && args[1].type != xlsOperand::kEmpty) {
        if (!number(1, &y)) return true;
        // The integral between two limits, so swapping them changes the sign.
        result->setNumber(std::erf(y) - std::erf(x));
        return true;
      }
      result->setNumber(std::erf(x));
      return true;
    }
    case kImSum:
    case kImProduct: {
      // Both accumulators exist, but only the one chosen by id is handed to the driver, through
      // their common base class.
      xlsComplexSumAccumulator sum;
      xlsComplexProductAccumulator product;
      xlsComplexAccumulator* acc =
          id == kImSum ? static_cast<xlsComplexAccumulator*>(&sum) : &product;
      // A product over a reference to a cell that holds nothing is 0.
      if (xlsAggregateDriver::runValues(acc, *this, args, n, result) && id == kImProduct &&
          !result->isError() && referencesMissingCell(args, n))
        result->setText("0");
      return true;
    }
    default:
      break;
  }
  // The functions left all begin with a complex first argument, so it is read once here, and an
  // error in it wins over one in the second argument.
  if (!complexAt(0, &z)) return true;
  const double a = z.re, b = z.im;
  switch (id) {
    case kImAbs:
      result->setNumber(std::sqrt(a * a + b * b));
      return true;
    case kImaginary:
      result->setNumber(b);
      return true;
    case kImReal:
      result->setNumber(a);
      return true;
    case kImArgument:
      // Zero has no direction, so it is refused before atan2, which would return a number for it.
      if (a == 0 && b == 0)
        result->setError(2);
      else
        result->setNumber(std::atan2(b, a));
      return true;
    case kImConjugate:
      return answer(Complex{a, -b, z.suffix});
    case kImCos:
      return answer(Complex{std::cos(a) * std::cosh(b), -(std::sin(a) * std::sinh(b)), z.suffix});
    case kImSin:
      return answer(Complex{std::sin(a) * std::cosh(b), std::cos(a) * std::sinh(b), z.suffix});
    case kImExp:
      return answer(Complex{std::cos(b) * std::exp(a), std::sin(b) * std::exp(a), z.suffix});
    case kImLn:
    case kImLog10:
    case kImLog2: {
      if (a == 0 && b == 0) {
        result->setError(6);
        return true;
      }
      // A logarithm in another base is the natural one times a constant, applied to both parts.
      // For "100" with IMLOG10, 4.60517 x 0.43429 gives 2.
      const double k = id == kImLn ? 1 : id == kImLog10 ? 0.4342944819032518 : 1.4426950408889634;
      return answer(
          Complex{std::log(std::sqrt(a * a + b * b)) * k, std::atan2(b, a) * k, z.suffix});
    }
    case kImPower: {
      if (!number(1, &x)) return true;
      // Only zero to the power zero needs its own test; zero to a negative power becomes
      // non-finite and is refused in answer.
      if (a == 0 && b == 0 && x == 0) {
        result->setError(6);
        return true;
      }
      // Polar form: the modulus is raised to the power and the angle multiplied by it. "3+4i"
      // squared has modulus 25 and comes to -7+24i, up to rounding.
      const double r = std::pow(std::sqrt(a * a + b * b), x), t = std::atan2(b, a) * x;
      return answer(Complex{std::cos(t) * r, std::sin(t) * r, z.suffix});
    }
    case kImSqrt: {
      if (a == 0 && b == 0) return answer(z);
      // Halving an angle in -pi..pi gives the principal root, the one whose real part is not
      // negative: "3+4i" gives 2+i.
      const double t = std::atan2(b, a) / 2, r = std::sqrt(std::sqrt(a * a + b * b));
      return answer(Complex{std::cos(t) * r, std::sin(t) * r, z.suffix});
    }
    case kImDiv:
    case kImSub: {
      if (!complexAt(1, &w)) return true;
      const double c = w.re, d = w.im;
      const int32_t code = z.suffix | w.suffix;
      if (id == kImSub) return answer(Complex{a - c, b - d, code});
      // Division multiplies by the conjugate of the divisor and divides by its squared modulus.
      // "3+4i" by "1+2i" has q = 5 and gives 11/5 and -2/5, written "2.2-0.4i".
      const double q = c * c + d * d;
      if (q == 0) {
        result->setError(6);  // not finite: refused (a text "inf" would be wrong)
        return true;
      }
      return answer(Complex{(a * c + b * d) / q, (b * c - a * d) / q, code});
    }
    default:
      return false;
  }
}
