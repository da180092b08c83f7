/*
 * Evaluates a parsed formula for one cell by running its tokens over a stack of operands.
 * evaluateKeeping sets the sheet, cell and shift state, then runRange walks the tokens, which push
 * values, combine the top ones or jump. References stay unread on the stack until resolve turns
 * them into values, which the coercions to number, text and boolean rely on. Failures travel as
 * error operands in the result's slot. In array mode operators, functions and IF work place by
 * place over matrices. Stack, shift and mode are shared members, so code that changes the shift or
 * mode midway must put it back.
 */
#include "sheet/formula/xlsCalculator.h"

#include "common/context/KrEngineContext.h"
#include "common/text/KrUtf8.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "sheet/formula/functions/xlsFunctionInfo.h"
#include "sheet/formula/functions/xlsFunctionTable.h"
#include "sheet/formula/xlsFormulaContext.h"
#include "sheet/formula/xlsRangeTotals.h"
#include "sheet/ranges/xlsA1Reference.h"
#include "sheet/values/xlsDateTime.h"
#include "sheet/values/xlsNumFormatParser.h"
#include "sheet/values/xlsSheetUtilities.h"

namespace {
// The largest finite double. The range tests below exclude it on both sides, so a number must lie
// strictly between its negative and itself.
constexpr double kLargest = 1.7976931348623157e308;

bool inGrid(int32_t row, int32_t col) {
  return row >= 0 && row < kA1MaxRows && col >= 0 && col < kA1MaxColumns;
}

// A date or time typed as text ("2024-01-10", "1/10/2024", "10:30 PM"), as
// the date record's typed-text reader knows them, read as its serial.
bool textToDateTime(const std::string& t, bool date1904, double* out) {
  // The date system goes into the record before any conversion, because the same calendar date has
  // different serials in the two systems.
  xlsDateTime record;
  record.date1904 = date1904;
  // The ISO order year-month-day, which every locale reads, then an optional time.
  int32_t y = 0, m = 0, d = 0;
  size_t i = 0, digits = 0;
  // Reads between lo and hi digits at i into v. The position stays advanced even on failure, which
  // does no harm here: the fallback reader starts again from the whole text.
  auto readPart = [&](int32_t* v, size_t lo, size_t hi) {
    digits = 0;
    *v = 0;
    while (i < t.size() && t[i] >= '0' && t[i] <= '9' && digits < hi)
      *v = *v * 10 + (t[i++] - '0'), ++digits;
    return digits >= lo;
  };
  // Text that does not have this shape falls through to the general reader. Once the shape
  // matches, the answer is decided in this block: "2024-13-01" is refused and not tried in another
  // order.
  if (readPart(&y, 4, 4) && i < t.size() && t[i] == '-' && (++i, readPart(&m, 1, 2)) &&
      i < t.size() && t[i] == '-' && (++i, readPart(&d, 1, 2)) &&
      (i == t.size() || t[i] == ' ' || t[i] == 'T')) {
    // The month is checked first, so that daysInMonth is asked about a real month.
    if (m < 1 || m > 12 || d < 1 || d > xlsDateTime::daysInMonth(m, y)) return false;
    record.setDate(m, d, y);
    if (!record.dateToSerial()) return false;
    const double date = record.serial;
    while (i < t.size() && (t[i] == ' ' || t[i] == 'T')) ++i;
    if (i == t.size()) {
      *out = date;
      return true;
    }
    double time = 0;
    // The rest is read by the same function, and a result of 1 or more is refused since a time is
    // a fraction of a day. "2024-01-10 12:00" adds 0.5 to the date's serial, while a second date
    // after the first gives a serial too large to be a time and fails.
    if (!textToDateTime(t.substr(i), date1904, &time) || time >= 1) return false;
    *out = date + time;
    return true;
  }
  xlsNumFormatParser reader;
  reader.setText(utf8ToKrString(t.data(), t.size()));
  int32_t kind = 0;
  if (!record.parseDateTime(&reader, &kind)) return false;
  reader.skipSpaces();
  // The whole text must be used up, so a date followed by other words is not a date.
  if (!reader.atEnd() || !record.dateTimeToSerial()) return false;
  *out = record.serial;
  return true;
}

// Text read as a number the way typed input is: surrounding spaces allowed,
// an optional trailing percent sign or a currency sign before or after the
// digits; else a date or time written without surrounding spaces.
bool textToNumberImpl(const std::string& s, bool date1904, double* out) {
  // The trimmed bounds b and e serve the number reading. The date fallback at the end gets s
  // untrimmed, which is why surrounding spaces are accepted for numbers but not promised for
  // dates.
  size_t b = 0, e = s.size();
  while (b < e && s[b] == ' ') ++b;
  while (e > b && s[e - 1] == ' ') --e;
  bool percent = false;
  if (e > b && s[e - 1] == '%') {
    percent = true;
    --e;
  }
  // Blank text, or a percent sign with nothing before it, is no number; it is not 0.
  if (b == e) return false;
  std::string t = s.substr(b, e - b);
  bool negative = false;
  // Percent and currency signs exclude each other: "$5%" keeps its "$" and fails the character
  // test below.
  if (!percent) {
    size_t lead = t[0] == '-' ? 1 : 0;
    static const char* const kCurrency[] = {"$", "\xE2\x82\xAC"};
    for (const char* sign : kCurrency) {
      const size_t n = std::strlen(sign);
      // The text must be longer than the sign, so a lone "$" is not cut down to nothing. For "-$5"
      // lead is 1: removing the sign leaves "-5", then the minus is dropped as well and remembered
      // in negative, and the value is negated at the end.
      if (t.size() > lead + n && t.compare(lead, n, sign) == 0) {
        t.erase(lead, n);
        negative = lead != 0;
        if (negative) t.erase(0, 1);
        break;
      }
      if (t.size() > n && t.compare(t.size() - n, n, sign) == 0) {
        t.erase(t.size() - n);
        break;
      }
    }
  }
  // Thousands separators in their places: 1,234,567.5.
  if (t.find(',') != std::string::npos) {
    size_t i = (t[0] == '+' || t[0] == '-') ? 1 : 0;
    const size_t start = i;
    while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i;
    // The first group holds one to three digits and every later one exactly three. "1,234,567.5"
    // passes and loses its commas; "12,34" keeps them, so the character test below rejects it as a
    // number.
    bool grouped = i > start && i - start <= 3;
    while (grouped && i < t.size() && t[i] == ',') {
      size_t k = i + 1;
      while (k < t.size() && t[k] >= '0' && t[k] <= '9') ++k;
      grouped = k - i - 1 == 3;
      i = k;
    }
    if (grouped && (i == t.size() || t[i] == '.')) {
      std::string plainDigits;
      for (char c : t) {
        if (c != ',') plainDigits += c;
      }
      t = plainDigits;
    }
  }
  // strtod also accepts forms such as "inf", "nan" and "0x10". Letting through just digits, point,
  // exponent letter and signs keeps those from counting as numbers.
  bool plain = !t.empty();
  for (char c : t) {
    if (!((c >= '0' && c <= '9') || c == '.' || c == 'e' || c == 'E' || c == '+' || c == '-'))
      plain = false;
  }
  char* end = nullptr;
  const double v = plain ? std::strtod(t.c_str(), &end) : 0;
  // strtod must consume the whole text and give a finite value, so "1e5x" and "1e999" are no
  // numbers. Text such as "1/10/2024" arrives here because of its slashes and gets its chance as a
  // date, unless a percent sign or a negated currency amount was already seen.
  if (!plain || end != t.c_str() + t.size() || !std::isfinite(v))
    return !percent && !negative && textToDateTime(s, date1904, out);
  *out = percent ? v / 100.0 : (negative ? -v : v);
  return true;
}

// Compares byte by byte with the ASCII capitals folded to small letters; other bytes compare by
// their value. When one text is the start of the other the shorter comes first, so "ab" against
// "ABC" gives -1.
int32_t compareCaselessImpl(const std::string& a, const std::string& b) {
  size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
    if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x + 32);
    if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y + 32);
    if (x != y) return x < y ? -1 : 1;
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

// UTF-8 as UTF-16 units (a malformed byte stands for itself).
void toUnits(const std::string& s, std::vector<uint16_t>* out) {
  out->clear();
  out->reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    uint32_t cp = c;
    size_t n = 1;
    if (c >= 0xC0 && c < 0xE0) cp = c & 0x1F, n = 2;
    else if (c >= 0xE0 && c < 0xF0) cp = c & 0x0F, n = 3;
    else if (c >= 0xF0 && c < 0xF8) cp = c & 0x07, n = 4;
    // The length is tested before the continuation bytes are read, so a sequence cut off at the
    // end of the text is not read past its end.
    bool good = n > 1 && i + n <= s.size();
    for (size_t k = 1; good && k < n; ++k) {
      const unsigned char d = static_cast<unsigned char>(s[i + k]);
      if ((d & 0xC0) != 0x80) good = false;
      cp = (cp << 6) | (d & 0x3F);
    }
    // A bad sequence gives back its first byte as one unit and advances by one, so the bytes after
    // it are decoded afresh.
    if (!good) cp = c, n = 1;
    if (cp >= 0x10000) {
      // Code points past the 16-bit range become a surrogate pair. U+1F600 less 0x10000 is 0xF600:
      // its high ten bits, 0x3D, give 0xD83D and its low ten, 0x200, give 0xDE00.
      cp -= 0x10000;
      out->push_back(static_cast<uint16_t>(0xD800 + (cp >> 10)));
      out->push_back(static_cast<uint16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      out->push_back(static_cast<uint16_t>(cp));
    }
    i += n;
  }
}

bool isAscii(const std::string& s) {
  for (char c : s)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

// Texts as formulas compare them: by letters and accents, case aside.
int32_t compareCollatedImpl(const std::string& a, const std::string& b) {
  // ASCII has no accents: the caseless comparison gives the same order.
  if (isAscii(a) && isAscii(b)) return compareCaselessImpl(a, b);
  std::vector<uint16_t> ua, ub;
  toUnits(a, &ua);
  toUnits(b, &ub);
  return CompareTextCollated(ua.data(), static_cast<int32_t>(ua.size()), ub.data(),
                             static_cast<int32_t>(ub.size()), 1);
}

}  // namespace

bool xlsCalculator::textToNumber(const std::string& text, bool date1904, double* out) {
  return textToNumberImpl(text, date1904, out);
}

int32_t xlsCalculator::compareText(const std::string& a, const std::string& b) {
  return compareCollatedImpl(a, b);
}

// Reads a cell of any sheet into out as a plain value. A place off the grid or a sheet that does
// not exist gives error 4 and false; without a cell source the cell reads as empty and the call
// succeeds.
bool xlsCalculator::readCell(int32_t sheet, int32_t row, int32_t col, xlsOperand* out) {
  if (!inGrid(row, col) || sheet < 0 || sheet >= sheetCount_) {
    out->setError(4);
    return false;
  }
  // The source fills a plain value; the reference's fields go.
  out->type = xlsOperand::kEmpty;
  out->number = 0;
  if (!out->items.empty()) out->items.clear();
  if (cells_ != nullptr)
    cells_->readCell(sheet, row, col, out);
  else
    out->setEmpty();
  return true;
}

// The reading for the computed sheet. Unlike readCell, a place off the grid leaves an empty
// operand and not an error, so callers that need the difference must look at the return value or
// test the grid first.
bool xlsCalculator::readCachedCell(int32_t row, int32_t col, xlsOperand* out) {
  if (!inGrid(row, col) || cells_ == nullptr) {
    out->setEmpty();
    return false;
  }
  out->type = xlsOperand::kEmpty;
  out->number = 0;
  if (!out->items.empty()) out->items.clear();
  cells_->readCell(sheet_, row, col, out);
  return true;
}

void xlsCalculator::pushCellValue(int32_t row, bool rowIsRelative, int32_t col,
                                  bool colIsRelative) {
  // Relative coordinates move with the cell being computed and wrap around
  // the grid's edges.
  if (rowIsRelative) row = (row + shiftRow_) & (kA1MaxRows - 1);
  // Masking with the size less one acts as a modulus because the grid's sizes are powers of two,
  // and it handles negatives too: column 0 moved by -1 becomes the last column.
  if (colIsRelative) col = (col + shiftCol_) & (kA1MaxColumns - 1);
  stack_.emplace_back();
  readCachedCell(row, col, &stack_.back());
}

// Chooses the one cell of an area that a formula in a single cell sees. For rows 0 to 9 of column
// 0, a formula in row 4 reads row 4; one in row 12 meets nothing and gets error 3. The cell used
// is row_ and col_, so these must be set before.
bool xlsCalculator::intersectArea(int32_t sheet, int32_t row1, int32_t col1, int32_t row2,
                                  int32_t col2, xlsOperand* out) {
  // A single column meets the formula's row, a single row its column, and a
  // single cell is itself.
  int32_t row = -1, col = -1;
  if (col1 == col2 && row_ >= row1 && row_ <= row2) {
    row = row_;
    col = col1;
  } else if (row1 == row2 && col_ >= col1 && col_ <= col2) {
    row = row1;
    col = col_;
  } else if (row1 == row2 && col1 == col2) {
    row = row1;
    col = col1;
  }
  if (row < 0) {
    out->setError(3);
    return false;
  }
  return readCell(sheet, row, col, out);
}

namespace {
// The generator's state without an engine context (tests, tools).
int32_t g_randSeed = 1;
}  // namespace

void xlsCalculator::seedRandom(int32_t second) {
  // Kept inside the generator's range 1..2^31-2 whatever the caller gives.
  int64_t product = static_cast<int64_t>(second) * 1000 % 2147483647;
  // The remainder of a negative product is negative and is moved up by one modulus: -1 gives
  // -1000, then 2147482647. A product of 0 is replaced by 1, since the generator would stay at 0
  // for ever.
  if (product < 0) product += 2147483647;
  const int32_t seed = product != 0 ? static_cast<int32_t>(product) : 1;
  KrEngineContext* ctx = KrGetContext();
  if (ctx != nullptr)
    ctx->m_nRandSeed = seed;
  else
    g_randSeed = seed;
}

double xlsCalculator::nextRandom() {
  // Park and Miller's minimal standard generator in Schrage's form.
  KrEngineContext* ctx = KrGetContext();
  // A reference, so that writing the next seed below updates the engine context, or the fallback
  // variable when there is none.
  int32_t& seed = ctx != nullptr ? ctx->m_nRandSeed : g_randSeed;
  if (seed <= 0) seed = 1;
  // Schrage's split avoids 64-bit products: 2147483647 is 16807 * 127773 + 2836, so both terms fit
  // in 32 bits and one addition of the modulus corrects a negative difference. Seed 1 gives 16807.
  int32_t next = 16807 * (seed % 127773) - 2836 * (seed / 127773);
  if (next <= 0) next += 2147483647;
  seed = next;
  // Scales by the reciprocal of the modulus. Since next lies in 1..2147483646, the result is above
  // 0 and below 1.
  return next * 4.656612875245797e-10;
}

void xlsCalculator::pushRandom() {
  stack_.emplace_back();
  stack_.back().setNumber(nextRandom());
}

// Replaces a reference, union or matrix by the single value it stands for, in place. Plain values
// stay as they are, apart from numbers out of range. A span of sheets and a union have no single
// value and become error 3.
void xlsCalculator::resolve(xlsOperand& op) {
  switch (op.type) {
    case xlsOperand::kNumber:
      // Written as a negated "inside the range" test so that a NaN, for which every comparison is
      // false, also becomes error 6.
      if (!(op.number > -kLargest && op.number < kLargest)) op.setError(6);
      break;
    case xlsOperand::kCellRef:
      if (op.sheet1 != op.sheet2)
        op.setError(3);
      else
        readCell(op.sheet1, op.row1, op.col1, &op);
      break;
    case xlsOperand::kUnion:
      op.setError(3);
      break;
    case xlsOperand::kArray: {
      // Outside an array formula a matrix stands for its first value.
      xlsOperand first;
      // The first value is moved out before op is overwritten, because it lives in op's own items.
      if (!op.items.empty()) first = std::move(op.items[0]);
      op = std::move(first);
      break;
    }
    case xlsOperand::kArea: {
      if (op.sheet1 != op.sheet2) {
        op.setError(3);
        break;
      }
      // The coordinates are taken into a separate operand, since op is also where the cell's value
      // is written.
      const xlsOperand area = std::move(op);
      intersectArea(area.sheet1, area.row1, area.col1, area.row2, area.col2, &op);
      break;
    }
    default:
      break;
  }
  // Repeated because the number may just have come from a cell or a matrix, which the first test
  // has not seen.
  if (op.type == xlsOperand::kNumber && !(op.number > -kLargest && op.number < kLargest))
    op.setError(6);
}

bool xlsCalculator::numberArgument(xlsOperand* args, size_t n, size_t i, double* x,
                                   xlsOperand* result) {
  // Works on a copy, so the argument on the caller's side keeps its reference or text. An index
  // past the last argument is treated as a default operand. When the conversion fails, the copy
  // holds the error and becomes the result.
  xlsOperand a = i < n ? args[i] : xlsOperand();
  if (!toNumber(a)) {
    *result = std::move(a);
    return false;
  }
  *x = a.number;
  return true;
}

// Gathers the numbers of arguments from..to-1 in order. Values inside references and matrices are
// taken as they are: text and booleans are passed over, unless all is set, when a boolean gives
// its number and text gives 0. Direct arguments are coerced, so a text "5" counts there but not in
// a cell. On false, out may already hold the numbers found before the failure.
bool xlsCalculator::collectNumbers(xlsOperand* args, size_t n, size_t from, size_t to, bool all,
                                   bool skipEmpty, std::vector<double>* out, xlsOperand* result) {
  for (size_t i = from; i < to && i < n; ++i) {
    const xlsOperand& a = args[i];
    if (a.isReference() || a.type == xlsOperand::kArray) {
      bool failed = false;
      const bool ok = forEachCell(a, [&](const xlsOperand& cell) {
        if (cell.type == xlsOperand::kNumber) {
          out->push_back(cell.number);
        } else if (cell.isError()) {
          *result = cell;
          failed = true;
          return false;
        } else if (all && cell.type == xlsOperand::kBoolean) {
          out->push_back(cell.number);
        } else if (all && cell.type == xlsOperand::kText) {
          out->push_back(0);
        }
        return true;
      });
      if (!ok) result->setError(4);
      if (failed || !ok) return false;
      continue;
    }
    // Tests the argument itself, before any coercion. Without skipEmpty an omitted argument goes
    // on to numberArgument and adds a 0.
    if (skipEmpty && a.type == xlsOperand::kEmpty) continue;
    double x = 0;
    if (!numberArgument(args, n, i, &x, result)) return false;
    out->push_back(x);
  }
  return true;
}

// Turns op into a number in place; on false op holds the error, ready to be used as the result.
// Empty gives 0, and text is read as typed input unless the alternate evaluation is on, where all
// text is 0.
bool xlsCalculator::toNumber(xlsOperand& op) {
  resolve(op);
  switch (op.type) {
    case xlsOperand::kNumber:
      return true;
    case xlsOperand::kBoolean:
      // A boolean already keeps 0 or 1 in number, so changing the type is the whole conversion.
      op.type = xlsOperand::kNumber;
      return true;
    case xlsOperand::kEmpty:
      op.setNumber(0);
      return true;
    case xlsOperand::kText: {
      double v = 0;
      if (alternate_) {
        op.setNumber(0);
        return true;
      }
      if (textToNumberImpl(op.text, date1904_, &v)) {
        op.setNumber(v);
        return true;
      }
      op.setError(3);
      return false;
    }
    case xlsOperand::kError:
      return false;
    default:
      op.setError(3);
      return false;
  }
}

bool xlsCalculator::toText(xlsOperand& op) {
  resolve(op);
  if (op.type == xlsOperand::kText) return true;
  // Under the alternate evaluation nothing but text passes: numbers, booleans and empties are not
  // written out as text but become error 3.
  if (alternate_) {
    op.setError(3);
    return false;
  }
  switch (op.type) {
    case xlsOperand::kError:
      return false;
    case xlsOperand::kNumber:
      op.setText(numberText(op.number));
      return true;
    case xlsOperand::kBoolean:
      op.setText(op.number != 0 ? "TRUE" : "FALSE");
      return true;
    case xlsOperand::kEmpty:
      op.setText(std::string());
      return true;
    default:
      op.setError(3);
      return false;
  }
}

bool xlsCalculator::toFiniteNumber(xlsOperand& op) {
  if (!toNumber(op)) return false;
  const double largest = largestDouble();
  if (!(op.number >= -largest && op.number <= largest)) {
    op.setError(3);
    return false;
  }
  return true;
}

// The default applies to an operand that is empty before it is resolved, such as an omitted
// argument. A reference to an empty cell is still a reference at this point, so it goes on and
// gives 0 rather than the fallback. The other OrDefault conversions work the same way.
bool xlsCalculator::toFiniteNumberOrDefault(xlsOperand& op, int32_t fallback) {
  if (op.type == xlsOperand::kEmpty) {
    op.setNumber(fallback);
    return true;
  }
  return toFiniteNumber(op);
}

bool xlsCalculator::toUInt16(xlsOperand& op) {
  if (!toNumber(op)) return false;
  // Checks the range and leaves the value unrounded: 3.7 stays 3.7, and 65535.5 is refused.
  // Callers that need a whole number must cut it themselves.
  if (!(op.number >= 0 && op.number <= 65535)) {
    op.setError(3);
    return false;
  }
  return true;
}

bool xlsCalculator::toUInt16OrDefault(xlsOperand& op, int32_t fallback) {
  if (op.type == xlsOperand::kEmpty) {
    op.setNumber(fallback);
    return true;
  }
  return toUInt16(op);
}

bool xlsCalculator::toInt16(xlsOperand& op) {
  if (!toNumber(op)) return false;
  if (!(op.number >= -32768 && op.number <= 32767)) {
    op.setError(3);
    return false;
  }
  return true;
}

bool xlsCalculator::toBoolean(xlsOperand& op, bool strict) {
  if (!strict) return toBoolean(op);
  // The strict form accepts a number when it is given directly. After resolve, which reads cells,
  // just a boolean will do: a reference to a cell holding 1 gives error 3, as do text and empties.
  if (op.type == xlsOperand::kBoolean || op.type == xlsOperand::kNumber) {
    op.setBool(op.number != 0);
    return true;
  }
  resolve(op);
  if (op.type == xlsOperand::kBoolean) return true;
  if (op.type != xlsOperand::kError) op.setError(3);
  return false;
}

bool xlsCalculator::toBooleanOrDefault(xlsOperand& op, bool fallback, bool strict) {
  if (op.type == xlsOperand::kEmpty) {
    op.setBool(fallback);
    return true;
  }
  return toBoolean(op, strict);
}

bool xlsCalculator::toBooleanValue(xlsOperand& op) {
  if (op.type == xlsOperand::kBoolean) {
    op.setBool(op.number != 0);
    return true;
  }
  return toBoolean(op);
}

// False means either a false value or a failed conversion; after a failure op holds the error,
// which tells the two apart.
bool xlsCalculator::getBool(xlsOperand& op) { return toBooleanValue(op) && op.number != 0; }

bool xlsCalculator::toTextOrDefault(xlsOperand& op, const std::string& fallback) {
  if (op.type == xlsOperand::kEmpty) {
    op.setText(fallback);
    return true;
  }
  return toText(op);
}

// Converts in place, any number but 0 being true. Of texts, TRUE and FALSE in any letter case are
// accepted; others give error 3.
bool xlsCalculator::toBoolean(xlsOperand& op) {
  resolve(op);
  switch (op.type) {
    case xlsOperand::kNumber:
    case xlsOperand::kBoolean:
      op.setBool(op.number != 0);
      return true;
    case xlsOperand::kEmpty:
      op.setBool(false);
      return true;
    case xlsOperand::kText:
      // Under the alternate evaluation a text is the number 0: false.
      if (alternate_) {
        op.setBool(false);
        return true;
      }
      if (compareCaselessImpl(op.text, "TRUE") == 0 || compareCaselessImpl(op.text, "FALSE") == 0) {
        op.setBool(compareCaselessImpl(op.text, "TRUE") == 0);
        return true;
      }
      op.setError(3);
      return false;
    case xlsOperand::kError:
      return false;
    default:
      op.setError(3);
      return false;
  }
}

// Gives -1, 0 or 1 for values that are already resolved. Equal types compare by content, and two
// empties are equal. There is no conversion between text and number outside the alternate
// evaluation, so the number 1 and the text "1" are different.
int32_t xlsCalculator::compare(const xlsOperand& left, const xlsOperand& right) const {
  if (left.type == right.type) {
    switch (left.type) {
      case xlsOperand::kNumber:
        return CompareNumbers(left.number, right.number);
      case xlsOperand::kText:
        return compareCollatedImpl(left.text, right.text);
      case xlsOperand::kBoolean:
      case xlsOperand::kError:
        return left.number < right.number ? -1 : (left.number > right.number ? 1 : 0);
      default:
        return 0;
    }
  }
  auto numberOf = [](const xlsOperand& o, double* v) {
    if (o.type == xlsOperand::kNumber || o.type == xlsOperand::kBoolean)
      *v = o.number;
    else if (o.type == xlsOperand::kText || o.type == xlsOperand::kEmpty)
      *v = 0;
    else
      return false;
    return true;
  };
  double a = 0, b = 0;
  // Under the alternate evaluation text and empties count as 0, so a mixed pair compares as
  // numbers. Two texts do not reach this line and still compare as text.
  if (alternate_ && numberOf(left, &a) && numberOf(right, &b)) return CompareNumbers(a, b);
  if (!alternate_) {
    // An empty side takes the neutral value of the other's type: 0 for numbers, the empty text for
    // text, false for booleans. Empty therefore equals 0 and FALSE alike, and is less than TRUE.
    if (right.type == xlsOperand::kEmpty) {
      if (left.type == xlsOperand::kNumber) return CompareNumbers(left.number, 0.0);
      if (left.type == xlsOperand::kText && left.text.empty()) return 0;
      if (left.type == xlsOperand::kBoolean) return left.number != 0 ? 1 : 0;
    }
    if (left.type == xlsOperand::kEmpty) {
      if (right.type == xlsOperand::kNumber) return CompareNumbers(0.0, right.number);
      if (right.type == xlsOperand::kText && right.text.empty()) return 0;
      if (right.type == xlsOperand::kBoolean) return right.number != 0 ? -1 : 0;
    }
  }
  // Values of different types rank by the order of the type enumeration, so reordering that
  // enumeration would change the results of comparisons.
  return left.type < right.type ? -1 : 1;
}

// Both operands of a binary operator: an error operand is the result (the
// left one when both are errors); then each is coerced. The result slot is
// the left operand, now the top.
bool xlsCalculator::popTwo(bool text, xlsOperand* right) {
  *right = std::move(stack_.back());
  // The stack must hold two operands here. From this point the left operand is the top, and on
  // every way out it holds either the coerced left value or the error to report.
  stack_.pop_back();
  xlsOperand& left = stack_.back();
  resolve(*right);
  resolve(left);
  // Existing errors are looked for before any coercion, so an error on the right wins over a left
  // text that would merely fail to convert.
  if (left.isError()) return false;
  if (right->isError()) {
    left = std::move(*right);
    return false;
  }
  const bool rightOk = text ? toText(*right) : toNumber(*right);
  const bool leftOk = text ? toText(left) : toNumber(left);
  // Both conversions have run by now, and the left one is tested first so that its error is kept
  // when both fail.
  if (!leftOk) return false;
  if (!rightOk) {
    left = std::move(*right);
    return false;
  }
  return true;
}

// Tries to answer a sum from the shared range totals. Returns 0 with the sum, 1 with the area's
// error in result, or -1 when no total can be used and the caller must add up the cells itself.
int32_t xlsCalculator::sharedAreaTotal(const xlsOperand& area, double* sum, xlsOperand* result) {
  if (totals_ == nullptr || formula_ == nullptr || cells_ == nullptr || arrayMode_ || alternate_ ||
      area.type != xlsOperand::kArea || area.sheet1 != area.sheet2 || area.sheet1 < 0 ||
      area.sheet1 >= sheetCount_)
    return -1;
  // The area must be one the formula's own references name: the order of
  // the pass put the formula after every cell of those.
  bool named = false;
  for (const xlsToken& t : formula_->tokens) {
    if (t.code != kPtgArea && !(t.code == kPtgArea3d && t.sheet1 == t.sheet2 && t.sheet1 >= 0)) continue;
    // A plain area token belongs to the computed sheet, a qualified one to the sheet it names.
    if ((t.code == kPtgArea ? sheet_ : t.sheet1) != area.sheet1) continue;
    // Bits 1, 2, 4 and 8 mark the first row, first column, last row and last column as relative.
    // The formula's own shift is used instead of shiftRow_ and shiftCol_, because those change
    // while a defined name is running.
    const int32_t r1 = t.row1 + ((t.relFlags & 1) ? formulaShiftRow_ : 0);
    const int32_t c1 = t.col1 + ((t.relFlags & 2) ? formulaShiftCol_ : 0);
    const int32_t r2 = t.row2 + ((t.relFlags & 4) ? formulaShiftRow_ : 0);
    const int32_t c2 = t.col2 + ((t.relFlags & 8) ? formulaShiftCol_ : 0);
    // Shifting relative corners past fixed ones can swap them, so the corners are ordered before
    // comparing: a first row fixed at 4 and a last row moved to 0 name rows 0 to 4.
    if (std::min(r1, r2) == area.row1 && std::max(r1, r2) == area.row2 && std::min(c1, c2) == area.col1 &&
        std::max(c1, c2) == area.col2) {
      named = true;
      break;
    }
  }
  xlsRangeTotals::Total total;
  if (!named || !totals_->total(*cells_, area.sheet1, area.row1, area.col1, area.row2, area.col2, &total))
    return -1;
  if (total.error != 0) {
    result->setError(total.error);
    return 1;
  }
  *sum = total.sum;
  return 0;
}

void xlsCalculator::pushReference(const xlsToken& t) {
  int32_t r1 = t.row1 + ((t.relFlags & 1) ? shiftRow_ : 0);
  int32_t c1 = t.col1 + ((t.relFlags & 2) ? shiftCol_ : 0);
  int32_t r2 = t.row2 + ((t.relFlags & 4) ? shiftRow_ : 0);
  int32_t c2 = t.col2 + ((t.relFlags & 8) ? shiftCol_ : 0);
  // A defined name's tokens are not the computed formula's own: its relative
  // parts move with the cell using it and wrap around the grid's edges (a
  // name reading "the cell above" gives the last row in row 1), as a value
  // token's do. A reference already off the grid stays lost.
  const bool ofName = formula_ != nullptr && (&t < formula_->tokens.data() ||
                                              &t >= formula_->tokens.data() + formula_->tokens.size());
  if (ofName && inGrid(t.row1, t.col1) && inGrid(t.row2, t.col2)) {
    // Wrapping is done for names alone. In the formula's own tokens a relative part that leaves
    // the grid is kept as it is and becomes error 4 below.
    r1 &= kA1MaxRows - 1, r2 &= kA1MaxRows - 1;
    c1 &= kA1MaxColumns - 1, c2 &= kA1MaxColumns - 1;
  }
  xlsOperand op;
  const bool qualified = t.code == kPtgRef3d || t.code == kPtgArea3d;
  // A qualified reference without a sheet index, whose sheet text begins with "[", names another
  // workbook and is read through the cell source.
  if (qualified && t.sheet1 < 0 && !t.sheetText.empty() && t.sheetText[0] == '[' &&
      inGrid(r1, c1) && inGrid(r2, c2)) {
    pushExternal(t, r1, c1, r2, c2);
    return;
  }
  // A place off the grid, or a sheet that could not be found, leaves error 4 on the stack instead
  // of a reference.
  if (!inGrid(r1, c1) || !inGrid(r2, c2) || (qualified && t.sheet1 < 0)) {
    op.setError(4);
  } else {
    if (t.code == kPtgRef || t.code == kPtgRef3d)
      op.setCellReference(r1, c1);
    else
      op.setArea(r1, c1, r2, c2);
    if (qualified)
      op.setSheets(t.sheet1, t.sheet2);
    else
      op.setSheets(sheet_, sheet_);
  }
  stack_.push_back(std::move(op));
}

// A defined name runs its own formula on this stack; its relative references
// move with the cell being computed, as the name's formula was written at its
// base cell.
void xlsCalculator::pushName(const xlsToken& t, int32_t depth) {
  const int32_t scope = t.sheet1 >= 0 ? t.sheet1 : sheet_;
  const xlsFormula* f =
      cells_ != nullptr ? cells_->findName(t.text.data(), t.text.size(), scope) : nullptr;
  // The depth limit ends names that refer to themselves, directly or through others. An unknown
  // name, an empty one and one nested too deep all give error 5.
  if (f == nullptr || f->tokens.empty() || depth >= kMaxNameDepth) {
    stack_.emplace_back();
    stack_.back().setError(5);
    return;
  }
  // Names can use other names, so the shift is saved and put back around the run. With a base row
  // of 1 and a use in row 5 the shift is 4, and a relative token for row 0, the row above the
  // base, reads row 4.
  const int32_t savedRow = shiftRow_, savedCol = shiftCol_;
  shiftRow_ = row_ - f->baseRow;
  shiftCol_ = col_ - f->baseColumn;
  const size_t before = stack_.size();
  run(*f, depth + 1);
  shiftRow_ = savedRow;
  shiftCol_ = savedCol;
  // One operand stands for the name, whatever the chain left.
  if (stack_.size() == before) {
    stack_.emplace_back();
    stack_.back().setError(5);
  } else if (stack_.size() > before + 1) {
    // The last operand is the name's value; leftovers beneath it are dropped, or the operator that
    // uses the name would take one of them as its other operand.
    xlsOperand top = std::move(stack_.back());
    stack_.resize(before);
    stack_.push_back(std::move(top));
  }
}

namespace {

// Place (i, j) of an operand spread over a matrix: a matrix gives its value
// (a single row or column repeats, other places past its size are #N/A); a
// plain value stands everywhere.
xlsOperand ElementOf(const xlsOperand& op, int32_t i, int32_t j) {
  if (op.type != xlsOperand::kArray) return op;
  // A matrix with a single row or column ignores that index and so repeats. Items lie row by row:
  // in a matrix of 2 rows and 3 columns, place (1, 2) is item 1 * 3 + 2 = 5.
  const int32_t r = op.arrayRows == 1 ? 0 : i, c = op.arrayColumns == 1 ? 0 : j;
  xlsOperand out;
  if (r >= op.arrayRows || c >= op.arrayColumns ||
      static_cast<size_t>(r) * op.arrayColumns + c >= op.items.size())
    out.setError(7);
  else
    out = op.items[static_cast<size_t>(r) * op.arrayColumns + c];
  return out;
}

// The size of the result of matrices spread together.
void SpreadSize(const xlsOperand& op, int32_t* rows, int32_t* cols) {
  if (op.type != xlsOperand::kArray) return;
  // Start with both sizes at 1 and call once per operand; the larger size wins. A matrix of 2 rows
  // with one of 3 gives 3 rows, and the third row of the smaller one reads as error 7 in
  // ElementOf.
  if (*rows == 1 || (op.arrayRows != 1 && op.arrayRows > *rows)) *rows = op.arrayRows;
  if (*cols == 1 || (op.arrayColumns != 1 && op.arrayColumns > *cols)) *cols = op.arrayColumns;
}

// Areas spread into matrices hold at most this many values (a matrix of
// operands costs about 100 bytes a place).
constexpr size_t kMaxSpreadCells = size_t{1} << 18;

}  // namespace

void xlsCalculator::pushExternal(const xlsToken& t, int32_t r1, int32_t c1, int32_t r2,
                                 int32_t c2) {
  xlsOperand op;
  // Error 4 is the starting answer. It stays when the workbook or sheet text is unusable, the area
  // is too large or a cell cannot be read.
  op.setError(4);
  const size_t close = t.sheetText.find(']');
  // Splits text like "[b]s": the bracket closes at 2, so the workbook is the one character from 1
  // and the sheet is what follows. Without a closing bracket both are empty and nothing is read.
  const std::string book =
      close == std::string::npos ? std::string() : t.sheetText.substr(1, close - 1);
  const std::string sheet =
      close == std::string::npos ? std::string() : t.sheetText.substr(close + 1);
  // A span of several sheets of another workbook is not read.
  const size_t colon = sheet.find(':');
  // A span that names the same sheet on both sides of the colon counts as one sheet.
  const bool oneSheet =
      colon == std::string::npos || sheet.compare(0, colon, sheet, colon + 1) == 0;
  const std::string name = colon == std::string::npos ? sheet : sheet.substr(0, colon);
  if (r1 > r2) std::swap(r1, r2);
  if (c1 > c2) std::swap(c1, c2);
  const uint64_t count = static_cast<uint64_t>(r2 - r1 + 1) * static_cast<uint64_t>(c2 - c1 + 1);
  if (cells_ != nullptr && !book.empty() && !name.empty() && oneSheet && count <= kMaxSpreadCells) {
    if (count == 1) {
      xlsOperand v;
      if (cells_->readExternalCell(book, name, r1, c1, &v)) op = std::move(v);
    } else {
      xlsOperand out;
      out.type = xlsOperand::kArray;
      out.arrayRows = r2 - r1 + 1;
      out.arrayColumns = c2 - c1 + 1;
      out.items.reserve(static_cast<size_t>(count));
      // The first cell that cannot be read ends both loops, and the partly filled matrix is
      // dropped: an external area is either complete or error 4.
      bool known = true;
      for (int32_t r = r1; known && r <= r2; ++r) {
        for (int32_t c = c1; known && c <= c2; ++c) {
          xlsOperand v;
          known = cells_->readExternalCell(book, name, r, c, &v);
          out.items.push_back(std::move(v));
        }
      }
      if (known) op = std::move(out);
    }
  }
  stack_.push_back(std::move(op));
}

// Reads an area into a matrix in place. True means op is now a matrix. False has two meanings: an
// area that could not be read has become error 3, while an operand of another type is left
// untouched.
bool xlsCalculator::toMatrix(xlsOperand& op) {
  if (op.type != xlsOperand::kArea) return op.type == xlsOperand::kArray;
  if (op.sheet1 != op.sheet2) {
    op.setError(3);
    return false;
  }
  const int64_t rows = static_cast<int64_t>(op.row2) - op.row1 + 1;
  const int64_t cols = static_cast<int64_t>(op.col2) - op.col1 + 1;
  // The limit is 262,144 values, so 65,536 rows by 4 columns just fit. The product is formed in 64
  // bits before it is compared.
  if (rows <= 0 || cols <= 0 || static_cast<uint64_t>(rows * cols) > kMaxSpreadCells) {
    op.setError(3);
    return false;
  }
  xlsOperand m;
  m.type = xlsOperand::kArray;
  m.arrayRows = static_cast<int32_t>(rows);
  m.arrayColumns = static_cast<int32_t>(cols);
  m.items.resize(static_cast<size_t>(rows * cols));
  // Empty cells and cell errors are kept in their places, so an error spoils its own place of a
  // later result and not the whole matrix.
  for (int32_t r = 0; r < m.arrayRows; ++r) {
    for (int32_t c = 0; c < m.arrayColumns; ++c)
      readCell(op.sheet1, op.row1 + r, op.col1 + c,
               &m.items[static_cast<size_t>(r) * m.arrayColumns + c]);
  }
  op = std::move(m);
  return true;
}

// In an array formula an operator over a matrix (or an area, read as one)
// gives the matrix of its results place by place. False when no operand is
// a matrix: the plain operator runs.
bool xlsCalculator::elementwiseOperator(uint8_t code) {
  const bool unary = code == kPtgUminus || code == kPtgPercent || code == kPtgUplus;
  const bool binary = code >= kPtgAdd && code <= kPtgNe;
  if (!unary && !binary) return false;
  if (stack_.size() < (unary ? 1u : 2u)) return false;
  xlsOperand& right = stack_.back();
  xlsOperand* left = unary ? nullptr : &stack_[stack_.size() - 2];
  // An area that cannot be read becomes an error operand here. It then counts as a plain value: it
  // spreads over the other side's matrix, or goes to the plain operator.
  if (right.type == xlsOperand::kArea) toMatrix(right);
  if (left != nullptr && left->type == xlsOperand::kArea) toMatrix(*left);
  if (right.type != xlsOperand::kArray && (left == nullptr || left->type != xlsOperand::kArray))
    return false;
  int32_t rows = 1, cols = 1;
  SpreadSize(right, &rows, &cols);
  if (left != nullptr) SpreadSize(*left, &rows, &cols);
  if (static_cast<uint64_t>(rows) * static_cast<uint64_t>(cols) > kMaxSpreadCells) {
    // A column spread over a row past the size limit.
    stack_.resize(stack_.size() - (unary ? 1 : 2));
    stack_.emplace_back();
    stack_.back().setError(3);
    return true;
  }
  xlsOperand out;
  out.type = xlsOperand::kArray;
  out.arrayRows = rows;
  out.arrayColumns = cols;
  out.items.reserve(static_cast<size_t>(rows) * static_cast<size_t>(cols));
  // Both operands are moved out before the stack is cut, because right and left point into the
  // stack and the pushes below may move its storage.
  const xlsOperand b = std::move(right);
  const xlsOperand a = left != nullptr ? std::move(*left) : xlsOperand();
  stack_.resize(stack_.size() - (unary ? 1 : 2));
  // Switched off so that evalOperator computes one place plainly and does not come back here; it
  // must be on again before returning. {1,2,3}+{10;20} gives 2 rows by 3 columns, and place (1, 2)
  // is 3 + 20 = 23.
  arrayMode_ = false;
  for (int32_t i = 0; i < rows; ++i) {
    for (int32_t j = 0; j < cols; ++j) {
      if (!unary) stack_.push_back(ElementOf(a, i, j));
      stack_.push_back(ElementOf(b, i, j));
      evalOperator(code);
      resolve(stack_.back());
      out.items.push_back(std::move(stack_.back()));
      stack_.pop_back();
    }
  }
  arrayMode_ = true;
  stack_.push_back(std::move(out));
  return true;
}

// Runs a function once per place when an argument that expects a single value is a matrix. False
// means nothing was lifted and the function must run in the usual way, with its arguments still on
// the stack.
bool xlsCalculator::liftOverArrays(const xlsToken& t) {
  const xlsFunctionInfo* info = xlsFunctionTable::instance().getByIndex(t.function);
  if (info == nullptr || info->getIndex() == xlsFunctionInfo::kCallByName ||
      info->getReturnClass() == 0x60)
    return false;
  // The argument count comes from the token, so it is held to what the stack really has.
  const size_t n = std::min<size_t>(t.argCount, stack_.size());
  const size_t first = stack_.size() - n;
  std::vector<uint8_t> lifted(n, 0);
  int32_t rows = 1, cols = 1;
  bool any = false;
  for (size_t i = 0; i < n; ++i) {
    // IFERROR gives back either argument as a value, whatever the table's
    // class of the second.
    const int32_t cls =
        info->getIndex() == 368 ? 0x40 : info->getArgClass(static_cast<int32_t>(i) + 1);
    if (cls != 0 && cls != 0x40) continue;  // references and arrays are taken whole
    xlsOperand& a = stack_[first + i];
    // An area of one cell is left as a reference, since it needs no spreading.
    if (a.type == xlsOperand::kArea && (a.row1 != a.row2 || a.col1 != a.col2)) toMatrix(a);
    if (a.type != xlsOperand::kArray) continue;
    lifted[i] = 1;
    any = true;
    SpreadSize(a, &rows, &cols);
  }
  if (!any) return false;
  std::vector<xlsOperand> args(
      std::make_move_iterator(stack_.begin() + static_cast<std::ptrdiff_t>(first)),
      std::make_move_iterator(stack_.end()));
  stack_.resize(first);
  if (static_cast<uint64_t>(rows) * static_cast<uint64_t>(cols) > kMaxSpreadCells) {
    stack_.emplace_back();
    stack_.back().setError(3);
    return true;
  }
  xlsOperand out;
  out.type = xlsOperand::kArray;
  out.arrayRows = rows;
  out.arrayColumns = cols;
  out.items.reserve(static_cast<size_t>(rows) * static_cast<size_t>(cols));
  arrayMode_ = false;
  for (int32_t i = 0; i < rows; ++i) {
    for (int32_t j = 0; j < cols; ++j) {
      // The call uses up its arguments, so every place gets fresh copies. Lifted arguments give
      // their element, the others are passed whole each time.
      for (size_t k = 0; k < n; ++k)
        stack_.push_back(lifted[k] ? ElementOf(args[k], i, j) : args[k]);
      evalFunction(t);
      resolve(stack_.back());
      out.items.push_back(std::move(stack_.back()));
      stack_.pop_back();
    }
  }
  arrayMode_ = true;
  stack_.push_back(std::move(out));
  return true;
}

// Applies one operator to the top of the stack and leaves its result, or an error, in the left
// operand's slot. Codes outside the known range, or too few operands, leave the stack as it is.
void xlsCalculator::evalOperator(uint8_t code) {
  if (code == kPtgMissArg) {
    stack_.emplace_back();
    return;
  }
  if (stack_.empty()) return;
  if (arrayMode_ && elementwiseOperator(code)) return;
  // Unary plus returns its operand unchanged, without coercion: a text stays a text and a
  // reference a reference.
  if (code == kPtgUplus) return;
  if (code == kPtgUminus || code == kPtgPercent) {
    xlsOperand& top = stack_.back();
    // When the coercion fails, top already holds the error and stands as the result.
    if (toNumber(top)) top.number = code == kPtgUminus ? -top.number : top.number / 100.0;
    return;
  }
  if (stack_.size() < 2 || code < kPtgAdd || code > kPtgRange) return;
  // Relies on the order of the operator codes: arithmetic runs up to kPtgPower, and the
  // comparisons and reference operators lie above it.
  if (code <= kPtgPower) {
    xlsOperand right;
    if (!popTwo(false, &right)) return;
    xlsOperand& left = stack_.back();
    const double a = left.number, b = right.number;
    switch (code) {
      case kPtgAdd:
        left.number = a + b;
        break;
      case kPtgSub:
        left.number = a - b;
        break;
      case kPtgMul:
        left.number = a * b;
        break;
      case kPtgDiv:
        // Tested before dividing, so 0/0 gives error 2 as well and not the error 6 of a value that
        // is not finite.
        if (b == 0)
          left.setError(2);
        else
          left.number = a / b;
        break;
      default:  // power
        if (a == 0 && b == 0) {
          left.setError(6);
        } else if (a < 0 && b > 0 && b < 1.0) {
          // A negative base has a real root only for an odd root: (-8)^(1/3).
          double n = 1.0 / b;
          double k = std::trunc(n);
          // For (-8)^(1/3) the reciprocal is 3, which is whole within the tolerance and odd, so
          // the result is -(8^(1/3)) = -2. An exponent of 0.5 gives 2, which is even, and 0.4
          // gives 2.5, which is not whole; both end in error 6.
          if (std::fabs(n - k) < k * 1e-15 && std::fmod(k, 2.0) != 0)
            left.number = -std::pow(-a, b);
          else
            left.setError(6);
        } else {
          // A negative base with a whole exponent works here: (-2)^3 is -8. With an exponent such
          // as 1.5 pow gives NaN, and 0 to a negative power gives infinity; the test after the
          // switch turns both into error 6.
          left.number = std::pow(a, b);
        }
        break;
    }
    // Overflow and not-a-number are no value a cell can hold.
    if (left.type == xlsOperand::kNumber && !std::isfinite(left.number)) left.setError(6);
    return;
  }
  if (code == kPtgConcat) {
    xlsOperand right;
    if (popTwo(true, &right)) stack_.back().text += right.text;
    return;
  }
  xlsOperand right = std::move(stack_.back());
  stack_.pop_back();
  xlsOperand& left = stack_.back();
  if (code >= kPtgLt && code <= kPtgNe) {
    // Comparisons resolve their operands but do not coerce them, so compare still sees the
    // original types.
    resolve(right);
    resolve(left);
    if (left.isError()) return;
    if (right.isError()) {
      left = std::move(right);
      return;
    }
    const int32_t c = compare(left, right);
    bool r = false;
    switch (code) {
      case kPtgLt:
        r = c < 0;
        break;
      case kPtgLe:
        r = c <= 0;
        break;
      case kPtgEq:
        r = c == 0;
        break;
      case kPtgGe:
        r = c >= 0;
        break;
      case kPtgGt:
        r = c > 0;
        break;
      default:
        r = c != 0;
        break;
    }
    left.setBool(r);
    return;
  }
  // From here on the operators work on references themselves. Nothing is resolved, because reading
  // the cells would lose the coordinates that are being combined.
  if (left.isError()) return;
  if (right.isError()) {
    left = std::move(right);
    return;
  }
  // A union lists its references in order, on any sheets.
  if (code == kPtgUnion && left.isReference() && right.isReference()) {
    left.appendAreas(std::move(right));
    return;
  }
  // Range and intersection: both sides must be single references on one sheet.
  if (!left.isSingleReference() || !right.isSingleReference() || left.sheet1 != right.sheet1 ||
      left.sheet2 != right.sheet2) {
    left.setError(3);
    return;
  }
  if (code == kPtgRange) {
    // The result is the smallest rectangle that holds both references: A1:B2 joined with C3 is
    // A1:C3.
    left.setArea(std::min(left.row1, right.row1), std::min(left.col1, right.col1),
                 std::max(left.row2, right.row2), std::max(left.col2, right.col2));
    return;
  }
  // The overlap runs from the later start to the earlier end: rows 0 to 4 and 2 to 9 meet in 2 to
  // 4. A start past its end means there is no overlap, which is error 1.
  const int32_t r1 = std::max(left.row1, right.row1), r2 = std::min(left.row2, right.row2);
  const int32_t c1 = std::max(left.col1, right.col1), c2 = std::min(left.col2, right.col2);
  if (r1 > r2 || c1 > c2)
    left.setError(1);
  else if (r1 == r2 && c1 == c2)
    left.setCellReference(r1, c1);
  else
    left.setArea(r1, c1, r2, c2);
}

// Counts back from the top: 0 is the last argument, -1 the one before it. With three operands, -2
// gives index 0. The view points into the stack, so it must not be used after the stack has grown.
xlsOperandView xlsCalculator::getArgument(int32_t i) {
  const int64_t at = static_cast<int64_t>(stack_.size()) - 1 + i;
  if (at < 0 || at >= static_cast<int64_t>(stack_.size())) {
    // Indexes off the stack share one spare operand. It is emptied on each such request, so a
    // value written through an earlier view is not seen by the next.
    outside_.setEmpty();
    return xlsOperandView(&outside_, this);
  }
  return xlsOperandView(&stack_[static_cast<size_t>(at)], this);
}

void xlsCalculator::setTopTextUnits(const std::u16string& units) {
  std::string text;
  KrAppendUtf16AsUtf8(&text, reinterpret_cast<const uint16_t*>(units.data()), units.size());
  topForSetting().setText(std::move(text));
}

void xlsCalculator::evaluate(const xlsFormula& formula, int32_t row, int32_t col,
                             xlsOperand* result) {
  evaluateKeeping(formula, row, col, result, false);
  // Cleared so that no pointer to the caller's formula outlives the call.
  formula_ = nullptr;
}

// The common body of both evaluations. All state of the run is set again here, so one calculator
// can compute many cells one after another, but not one within another: the stack is cleared at
// the start.
void xlsCalculator::evaluateKeeping(const xlsFormula& formula, int32_t row, int32_t col,
                                    xlsOperand* result, bool keepArray) {
  sheet_ = cells_ != nullptr ? cells_->getCurrentSheet() : 0;
  sheetCount_ = cells_ != nullptr ? cells_->getSheetCount() : 1;
  row_ = row;
  col_ = col;
  // The shift is the distance from the cell the formula was written for. Written at row 2 and
  // computed at row 7, it is 5, which is added to the relative rows.
  shiftRow_ = row - formula.baseRow;
  shiftCol_ = col - formula.baseColumn;
  formula_ = &formula;
  formulaShiftRow_ = shiftRow_, formulaShiftCol_ = shiftCol_;
  stack_.clear();
  // The parser recorded the deepest the stack gets; the vector still grows
  // past it should a hand-built chain or a name need more.
  stack_.reserve(static_cast<size_t>(formula.peakDepth) + 1);
  arrayMode_ = keepArray;
  run(formula, 0);
  // A chain that leaves nothing behind gives error 8.
  if (stack_.empty()) {
    arrayMode_ = false;
    result->setError(8);
    return;
  }
  *result = std::move(stack_.back());
  stack_.clear();
  arrayMode_ = false;
  // An array formula that names an area shows its values.
  if (keepArray && result->type == xlsOperand::kArea) toMatrix(*result);
  if (keepArray && result->type == xlsOperand::kArray) {
    // An empty place shows as 0, as a single empty result does below.
    for (xlsOperand& item : result->items) {
      if (item.type == xlsOperand::kEmpty) item.setNumber(0);
    }
    return;
  }
  resolve(*result);
  if (result->type == xlsOperand::kEmpty) result->setNumber(0);
}

void xlsCalculator::evaluateArray(const xlsFormula& formula, int32_t row, int32_t col,
                                  xlsOperand* result) {
  evaluateKeeping(formula, row, col, result, true);
  formula_ = nullptr;
}

// IF and CHOOSE jumps: the attribute takes its operand (the condition or
// the index) off the stack and goes to the chosen value; every value ends in
// a goto past the call, so the call token itself is not run. A missing value
// counts as 0.
size_t xlsCalculator::runAttribute(const xlsToken& t, size_t at, size_t count) {
  auto target = [count](int32_t to) {
    // Jump targets that are negative or past the last token are taken as the end of the chain, so
    // a bad target ends the run instead of indexing outside the tokens.
    return to < 0 || static_cast<size_t>(to) > count ? count : static_cast<size_t>(to);
  };
  if (t.attr == kAttrGoto) {
    // The goto closes a value of the call, so an empty top here is a value that was left out.
    if (!stack_.empty() && stack_.back().type == xlsOperand::kEmpty) stack_.back().setNumber(0);
    return target(t.jump);
  }
  if (stack_.empty() || t.jumps.empty()) return at + 1;
  xlsOperand& top = stack_.back();
  if (t.attr == kAttrIf) {
    // The first entry of jumps is the end of the whole IF, and jump is the start of the else
    // value. Both being the same is how a missing else shows.
    const size_t end = target(t.jumps[0]);
    // IF computed by its jumps tells of its condition as the evaluator does.
    if (!toBoolean(top)) {
      funcVar_.status_ = xlsFuncVarEvaluator::kStatusBadCondition;
      return end;  // the condition's error is the result
    }
    funcVar_.status_ = xlsFuncVarEvaluator::kStatusOk;
    const bool chosen = top.number != 0;
    // The condition is removed before the chosen value runs, so the value takes its place on the
    // stack.
    stack_.pop_back();
    if (chosen) return at + 1;
    if (target(t.jump) == end) {  // no else value: FALSE
      stack_.emplace_back();
      stack_.back().setBool(false);
    }
    return target(t.jump);
  }
  if (t.attr == kAttrChoose) {
    const size_t end = target(t.jump);
    if (!toNumber(top)) return end;
    // The index is cut toward zero before the range test: 2.9 chooses the second value, while 0.9
    // becomes 0 and gives error 3. The test also guards the access to jumps below.
    const double k = std::trunc(top.number);
    if (k < 1 || k > static_cast<double>(t.jumps.size())) {
      top.setError(3);
      return end;
    }
    stack_.pop_back();
    return target(t.jumps[static_cast<size_t>(k) - 1]);
  }
  return at + 1;
}

// IF over a matrix condition in an array formula: both values are computed
// and each place takes the one its condition chooses (an error condition
// gives its error).
size_t xlsCalculator::arrayIf(const xlsFormula& formula, const xlsToken& t, size_t at,
                              int32_t depth) {
  const size_t count = formula.tokens.size();
  auto target = [count](int32_t to) {
    return to < 0 || static_cast<size_t>(to) > count ? count : static_cast<size_t>(to);
  };
  const size_t end = target(t.jumps[0]);
  // Held past the attribute itself, so that a bad jump cannot make the first branch run backwards.
  const size_t elseStart = std::max(target(t.jump), at + 1);
  xlsOperand condition = std::move(stack_.back());
  stack_.pop_back();
  const size_t base = stack_.size();
  // Runs one branch and returns its value, with the stack cut back to base whatever the branch
  // left. An area becomes a matrix, anything else a plain value, and empty becomes 0, so that
  // ElementOf can take places from it.
  auto branch = [&](size_t from, size_t to) {
    runRange(formula, from, to, depth);
    xlsOperand v;
    if (stack_.size() > base) v = std::move(stack_.back());
    stack_.resize(base);
    if (v.type == xlsOperand::kArea) toMatrix(v);
    if (v.type != xlsOperand::kArray) resolve(v);
    if (v.type == xlsOperand::kEmpty) v.setNumber(0);
    return v;
  };
  const xlsOperand chosen = branch(at + 1, elseStart);
  xlsOperand other;
  // Without an else value the places whose condition is false show FALSE.
  if (elseStart >= end)
    other.setBool(false);
  else
    other = branch(elseStart, end);
  int32_t rows = 1, cols = 1;
  SpreadSize(condition, &rows, &cols);
  SpreadSize(chosen, &rows, &cols);
  SpreadSize(other, &rows, &cols);
  if (static_cast<uint64_t>(rows) * static_cast<uint64_t>(cols) > kMaxSpreadCells) {
    stack_.emplace_back();
    stack_.back().setError(3);
    return end;
  }
  xlsOperand out;
  out.type = xlsOperand::kArray;
  out.arrayRows = rows;
  out.arrayColumns = cols;
  out.items.reserve(static_cast<size_t>(rows) * static_cast<size_t>(cols));
  for (int32_t i = 0; i < rows; ++i) {
    for (int32_t j = 0; j < cols; ++j) {
      xlsOperand c = ElementOf(condition, i, j);
      resolve(c);
      if (!toBoolean(c)) {
        out.items.push_back(std::move(c));
        continue;
      }
      // An error in the branch not chosen for a place does not show there. With the condition
      // {TRUE;FALSE}, 1 and {5;6}, the result is {1;6}.
      out.items.push_back(ElementOf(c.number != 0 ? chosen : other, i, j));
    }
  }
  stack_.push_back(std::move(out));
  return end;
}

void xlsCalculator::run(const xlsFormula& formula, int32_t depth) {
  runRange(formula, 0, formula.tokens.size(), depth);
}

bool xlsCalculator::cellInGrid(int32_t row, bool rowIsRelative, int32_t col,
                              bool colIsRelative) const {
  // Tests the shifted place without wrapping, unlike pushCellValue, which wraps it.
  return inGrid(row + (rowIsRelative ? shiftRow_ : 0), col + (colIsRelative ? shiftCol_ : 0));
}

// Reads a cell of the computed sheet when it holds a plain number in range. Anything else, an
// empty cell included, returns false and leaves out unwritten, so the caller must handle the other
// types and errors in another way.
bool xlsCalculator::readOperandCellAt(int32_t row, bool rowIsRelative, int32_t col,
                                      bool colIsRelative, double* out) {
  if (cells_ == nullptr || !cellInGrid(row, rowIsRelative, col, colIsRelative)) return false;
  xlsOperand cell;
  readCachedCell(row + (rowIsRelative ? shiftRow_ : 0), col + (colIsRelative ? shiftCol_ : 0),
                 &cell);
  if (cell.type != xlsOperand::kNumber || !(cell.number > -kLargest && cell.number < kLargest))
    return false;
  *out = cell.number;
  return true;
}

// Gives the top of the stack when it is, or reads as, a number in range, else null. A reference is
// replaced by its value even when null is returned. The pointer goes into the stack and is good
// until the stack changes size.
xlsOperand* xlsCalculator::numberTop() {
  if (stack_.empty()) return nullptr;
  xlsOperand& top = stack_.back();
  // An operator reads a reference as its value: read it now.
  if (top.isSingleReference()) resolve(top);
  if (top.type != xlsOperand::kNumber || !(top.number > -kLargest && top.number < kLargest))
    return nullptr;
  return &top;
}

// Runs the tokens from..to-1. Each turn moves i forward by at least one token, through the max
// with i + 1, so the loop ends whatever a token or jump returns.
void xlsCalculator::runRange(const xlsFormula& formula, size_t from, size_t to, int32_t depth) {
  const size_t count = formula.tokens.size();
  to = std::min(to, count);
  for (size_t i = from; i < to;) {
    const xlsToken& t = formula.tokens[i];
    if (t.code == kPtgAttr) {
      if (arrayMode_ && t.attr == kAttrIf && !t.jumps.empty() && !stack_.empty()) {
        xlsOperand& top = stack_.back();
        // An area that cannot be read becomes an error, which is no matrix, so the usual jump
        // below handles it as a failed condition.
        if (top.type == xlsOperand::kArea) toMatrix(top);
        if (top.type == xlsOperand::kArray) {
          i = std::max(arrayIf(formula, t, i, depth), i + 1);
          continue;
        }
      }
      // Jumps only go forward (a chain from a damaged file cannot loop).
      i = std::max(runAttribute(t, i, count), i + 1);
      continue;
    }
    // A typed token runs in its place (not in an array formula, whose
    // operands are computed place by place).
    if (!arrayMode_ && formula.typed.size() == count && !formula.planStale) {
      const xlsTypedToken* typed = formula.typed[i].get();
      // A typed token may cover several tokens. It is used when its span fits in what is left of
      // this range, so that it cannot run past the end of an IF branch.
      if (typed != nullptr && typed->getSpan() <= to - i) {
        i = std::max(typed->evaluate(*this, formula, i), i + 1);
        continue;
      }
    }
    ++i;
    runToken(t, depth);
  }
}

void xlsCalculator::runToken(const xlsToken& t, int32_t depth) {
  switch (t.code) {
    case kPtgAttr:
      // Nothing to do: runRange handles attributes itself, as they change the position in the
      // chain.
      break;
    case kPtgNum:
      stack_.emplace_back();
      stack_.back().setNumber(t.number);
      break;
    case kPtgStr:
      stack_.emplace_back();
      stack_.back().setText(t.text);
      break;
    case kPtgBool:
      stack_.emplace_back();
      stack_.back().setBool(t.number != 0);
      break;
    case kPtgErr:
      stack_.emplace_back();
      stack_.back().setError(static_cast<int32_t>(t.number));
      break;
    case kPtgName:
      // The depth is passed on so that pushName can limit names nested within names.
      pushName(t, depth);
      break;
    case kPtgRef:
    case kPtgArea:
    case kPtgRef3d:
    case kPtgArea3d:
      pushReference(t);
      break;
    case kPtgArray:
      stack_.emplace_back();
      stack_.back().type = xlsOperand::kArray;
      // row2 and col2 hold the last indexes, so a constant of 2 rows by 3 columns is stored as 1
      // and 2.
      stack_.back().arrayRows = t.row2 + 1;
      stack_.back().arrayColumns = t.col2 + 1;
      // Copied, not moved, because the same token is run again when the formula is next computed.
      stack_.back().items = t.array;
      break;
    case kPtgFuncVar:
      evalFunction(t);
      break;
    default:
      evalOperator(t.code);
      break;
  }
}
