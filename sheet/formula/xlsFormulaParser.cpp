/*
 * Turns formula text into a token list in one pass, writing operands before their operators. The
 * scanner, next, reads one unit at a time into shared members (kind_, operator_, value_, ref_),
 * and its mode says whether an operand (0) or an operator (1) is due. The grammar methods call
 * each other recursively, act on the unit already read and leave the first one they cannot use in
 * kind_. Tokens go to builder_, which drops the result if an error was met. The first error and
 * its position are the ones kept, and parse resets all of this state, so one parser can be used
 * for formula after formula.
 */
#include "sheet/formula/xlsFormulaParser.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "sheet/formula/functions/xlsFunctionTable.h"
#include "sheet/formula/xlsOperatorInfo.h"

namespace {
bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
// The dollar sign counts as a letter so that "$A$1" is read as one word, and bytes from 0x80 up
// count so that names in UTF-8 are not split.
bool isWordStart(char c) {
  return isAsciiLetter(c) || c == '_' || c == '\\' || c == '$' ||
         (static_cast<unsigned char>(c) >= 0x80);
}
bool isWordChar(char c) { return isWordStart(c) || isDigit(c) || c == '.'; }

// Folds the text but not the word, so the word must be passed in capitals.
bool sameCaseless(const char* a, size_t length, const char* word) {
  if (std::strlen(word) != length) return false;
  for (size_t i = 0; i < length; ++i) {
    char x = a[i];
    if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 32);
    if (x != word[i]) return false;
  }
  return true;
}

// Letters then digits, with optional "$": text that can only mean a cell.
bool looksLikeCell(const char* s, size_t n) {
  size_t i = 0;
  if (i < n && s[i] == '$') ++i;
  size_t letters = 0;
  while (i < n && isAsciiLetter(s[i])) ++i, ++letters;
  if (i < n && s[i] == '$') ++i;
  size_t digits = 0;
  while (i < n && isDigit(s[i])) ++i, ++digits;
  // XFE1 passes although it may lie outside the grid, while ABCD1, with four letters, does not and
  // can still be a name.
  return i == n && letters >= 1 && letters <= 3 && digits >= 1;
}

// Nesting count held for the length of one grammar call.
struct NestingGuard {
  // The destructor lowers the count on every way out, including the early error returns of
  // parseExpr.
  explicit NestingGuard(int32_t* n) : n_(n) { ++*n_; }
  ~NestingGuard() { --*n_; }
  int32_t* n_;
};
}  // namespace

// The first error wins, so callers further out may report a vaguer one without hiding it. The
// position is taken from pos_ at this moment, which is why some callers move pos_ to the bad
// character first.
void xlsFormulaParser::setError(int16_t code) {
  if (error_ != 0) return;
  error_ = code;
  errorPos_ = pos_;
}

// A false result means either the end of the text, with kind_ set to kKindEnd and no error, or a
// failure with error_ set; callers have to tell them apart. A failure puts pos_ and previousKind_
// back, whereas the end keeps previousKind_ so that parseExpr can notice a dangling operator.
bool xlsFormulaParser::next(int mode) {
  const size_t start = pos_;
  const int16_t savedPrevious = previousKind_;
  previousKind_ = kind_;
  auto fail = [&](int16_t code) {
    setError(code);
    pos_ = start;
    previousKind_ = savedPrevious;
    return false;
  };
  bool space = false;
  // In operator position a space may be the intersection operator, so it is noted before the
  // blanks are skipped. What follows decides: in "A1 +B1" it means nothing, in "A1 B1" it is the
  // operator.
  if (mode == 1 && pos_ < length_ && text_[pos_] == ' ') {
    space = true;
    ++pos_;
  }
  while (pos_ < length_ && isSpace(text_[pos_])) ++pos_;
  // Has to come before the number branch, which would otherwise take the 1 of "1:3" and leave ":3"
  // behind.
  if (mode == 0 && pos_ < length_ && (isDigit(text_[pos_]) || text_[pos_] == '$')) {
    // A whole-row area ("1:3", "$2:$2") before the number it starts with.
    xlsRangeRef rows;
    size_t used = readA1Reference(text_ + pos_, length_ - pos_, &rows);
    if (used != 0 && rows.whole == 2 &&
        !(pos_ + used < length_ && (isWordChar(text_[pos_ + used]) || text_[pos_ + used] == '('))) {
      ref_ = rows;
      kind_ = kKindArea;
      refStart_ = pos_;
      pos_ += used;
      return true;
    }
  }
  const char decimal = separators_.decimal;
  if (mode == 0 && pos_ < length_ &&
      (isDigit(text_[pos_]) ||
       (text_[pos_] == decimal && pos_ + 1 < length_ && isDigit(text_[pos_ + 1])))) {
    double v = 0;
    const size_t i = scanNumber(pos_, &v);
    // An exponent too large for a double, as in 1E999, reads as infinity and is refused.
    if (!std::isfinite(v)) return fail(kParseUnexpected);
    value_ = xlsToken();
    value_.code = kPtgNum;
    value_.number = v;
    kind_ = kKindNum;
    pos_ = i;
    return true;
  }
  const char c = pos_ < length_ ? text_[pos_] : '\0';
  if (pos_ >= length_) {
    kind_ = kKindEnd;
    return false;
  }
  // Tested ahead of the operators, because the same character is an argument separator directly
  // inside a call and a union elsewhere. parsePrimary sets callDepth_ to 0 within parentheses, so
  // SUM((A1,B1)) passes one union and not two arguments.
  if (c == separators_.argument && callDepth_ != 0) {
    kind_ = kKindSep;
    ++pos_;
    return true;
  }
  if (c == separators_.argument && mode == 1) {  // outside a call: the union
    kind_ = kKindOp;
    operator_ = findOperator(kPtgUnion);
    ++pos_;
    return true;
  }
  auto intersection = [&]() {
    kind_ = kKindOp;
    operator_ = findOperator(kPtgIsect);
    // Consumes just the one space. The operand after it is left for the next call in mode 0.
    pos_ = start + 1;
    return true;
  };
  switch (c) {
    case '{':
      if (mode == 1) break;
      if (!readArray()) {
        pos_ = start;
        previousKind_ = savedPrevious;
        return false;
      }
      return true;
    case '(':
      // After an operand, a space and a parenthesis mean an intersection with the bracketed part,
      // as in "A1:B5 (B2:C3)".
      if (mode == 1 && space) return intersection();
      kind_ = kKindOpen;
      ++pos_;
      return true;
    case ')':
      kind_ = kKindClose;
      ++pos_;
      return true;
    case '"':
      if (mode == 1) break;
      if (!readString()) {
        pos_ = start;
        previousKind_ = savedPrevious;
        return false;
      }
      return true;
    default:
      break;
  }
  if (!isWordStart(c)) {
    // The last argument asks for the prefix forms when an operand is due, so a minus sign is
    // looked up as negation or as subtraction according to its position.
    const xlsOperatorInfo* op = findOperatorText(text_ + pos_, length_ - pos_, mode == 0);
    if (op != nullptr && op->m_code == kPtgUnion) op = nullptr;  // the separator, above
    if (op != nullptr) {
      kind_ = kKindOp;
      operator_ = op;
      pos_ += std::strlen(op->m_text);
      return true;
    }
  }
  if (mode == 1) {
    // No operator was found after the operand: with a space in between, that is an intersection of
    // two operands, and without one it is an error.
    if (space) return intersection();
    return fail(kParseUnexpected);
  }
  if (c == '\'' || c == '[' || isWordStart(c)) {
    // A result of 0 means there is no sheet prefix and nothing was consumed, so the same text is
    // tried again as an error value or a word.
    const int r = readSheetQualified();
    if (r > 0) return true;
    if (r < 0) {
      pos_ = start;
      previousKind_ = savedPrevious;
      return false;
    }
  }
  if (c == '#') {
    static const char* const kErrors[] = {"#NULL!", "#DIV/0!", "#VALUE!", "#REF!",
                                          "#NAME?", "#NUM!",   "#N/A"};
    for (int32_t code = 1; code <= 7; ++code) {
      size_t n = std::strlen(kErrors[code - 1]);
      if (n <= length_ - pos_ && sameCaseless(text_ + pos_, n, kErrors[code - 1])) {
        value_ = xlsToken();
        value_.code = kPtgErr;
        // The token stores the error's position in the list counted from 1, so #REF! is 4.
        value_.number = code;
        kind_ = kKindErr;
        pos_ += n;
        return true;
      }
    }
    return fail(kParseUnexpected);
  }
  if (!readWord()) {
    pos_ = start;
    previousKind_ = savedPrevious;
    return false;
  }
  return true;
}

// Returns 1 when a unit was read, 0 when the text has no sheet prefix, and -1 when it has one but
// is wrong, with the error set.
int xlsFormulaParser::readSheetQualified() {
  size_t i = pos_;
  std::string sheets;
  if (text_[i] == '\'') {
    for (++i;; ++i) {
      if (i >= length_) return 0;
      if (text_[i] == '\'') {
        // A doubled quote stands for one quote: 'It''s'!A1 names the sheet It's.
        if (i + 1 < length_ && text_[i + 1] == '\'') {
          sheets.push_back('\'');
          ++i;
          continue;
        }
        ++i;
        break;
      }
      sheets.push_back(text_[i]);
    }
    if (i >= length_ || text_[i] != '!') return 0;
  } else {
    while (i < length_ && text_[i] != '!') {
      const char c = text_[i];
      // An unquoted prefix stops at the first character a sheet name cannot hold here, so in
      // "A1+Sheet2!B1" the scan gives up at the plus and A1 is read as a plain cell. The dollar
      // sign is a word character but is refused as well.
      if (!(isWordChar(c) || c == ':' || c == '[' || c == ']') || c == '$') return 0;
      sheets.push_back(c);
      ++i;
    }
    if (i >= length_) return 0;
  }
  ++i;  // the "!"
  if (sheets.empty()) return 0;
  // First and last sheet of a span, in ascending order. Sheets of another
  // workbook ("[book]sheet") stay as written: the formula manager keeps
  // their link, and they are not computed here.
  int32_t first = -1, last = -1;
  const size_t close = sheets[0] == '[' ? sheets.find(']') : std::string::npos;
  // Both parts must be there and no further bracket may follow: "[]S", "[Book]" and "[Book]S]" are
  // errors.
  if (sheets[0] == '[' && (close == std::string::npos || close == 1 || close + 1 >= sheets.size() ||
                           sheets.find_first_of("[]", close + 1) != std::string::npos)) {
    setError(kParseUnexpected);
    return -1;
  }
  // Sheet numbers are looked up for the own workbook alone. For a reference into another one, or
  // without a source, both stay -1 and the text carries the meaning.
  if (close == std::string::npos && source_ != nullptr) {
    const size_t colon = sheets.find(':');
    first = source_->findSheet(sheets.data(), colon == std::string::npos ? sheets.size() : colon);
    last = colon == std::string::npos
               ? first
               : source_->findSheet(sheets.data() + colon + 1, sheets.size() - colon - 1);
    if (first < 0 || last < 0) {
      setError(kParseUnexpected);
      return -1;
    }
    if (first > last) std::swap(first, last);
  }
  xlsRangeRef ref;
  const size_t used = readA1Reference(text_ + i, length_ - i, &ref);
  if (used != 0 &&
      !(i + used < length_ && (isWordChar(text_[i + used]) || text_[i + used] == '('))) {
    // The corners can come in either order, so the own cell is tested against the lower and the
    // higher of each pair. Moving pos_ to the cell part makes the error point behind the sheet
    // name.
    if (checkSelf_ && first >= 0 && first == ownSheet_ && std::min(ref.row1, ref.row2) <= ownRow_ &&
        ownRow_ <= std::max(ref.row1, ref.row2) && std::min(ref.col1, ref.col2) <= ownCol_ &&
        ownCol_ <= std::max(ref.col1, ref.col2)) {
      pos_ = i;
      setError(kParseSelfReference);
      return -1;
    }
    ref_ = ref;
    kind_ = ref.isArea ? kKindArea : kKindRef;
    refStart_ = i;
    sheet1_ = static_cast<int16_t>(first);
    sheet2_ = static_cast<int16_t>(last);
    sheetText_ = std::move(sheets);
    // Tells parsePrimary to build a 3-D token from sheet1_, sheet2_ and sheetText_; parsePrimary
    // clears it again.
    qualified_ = true;
    pos_ = i + used;
    return 1;
  }
  // A reference whose cells were deleted: Sheet!#REF! is the error itself.
  if (length_ - i >= 5 && sameCaseless(text_ + i, 5, "#REF!")) {
    value_ = xlsToken();
    value_.code = kPtgErr;
    value_.number = 4;
    kind_ = kKindErr;
    pos_ = i + 5;
    return 1;
  }
  // A name of the sheet's own scope.
  size_t end = i;
  while (end < length_ && isWordChar(text_[end]) && text_[end] != '$') ++end;
  // What follows the "!" is neither a cell nor an error value, so it must be a name, and a name
  // cannot be empty or begin with a digit.
  if (end == i || isDigit(text_[i])) {
    setError(kParseUnexpected);
    return -1;
  }
  value_ = xlsToken();
  value_.code = kPtgName;
  value_.text.assign(text_ + i, end - i);
  value_.sheet1 = static_cast<int16_t>(first);
  value_.sheet2 = static_cast<int16_t>(last);
  value_.sheetText = std::move(sheets);
  kind_ = kKindName;
  pos_ = end;
  return 1;
}

// An array constant: numbers (with an optional sign), strings, booleans and
// error values; "," between the values of a row, ";" between rows, every
// row as long as the first.
bool xlsFormulaParser::readArray() {
  // Works on its own index and moves pos_ to report an error, to read a string, or at the end. The
  // values are collected here first because readString overwrites value_.
  std::vector<xlsOperand> items;
  int32_t columns = -1, inRow = 0, rows = 1;
  size_t i = pos_ + 1;
  for (;;) {
    while (i < length_ && isSpace(text_[i])) ++i;
    if (i >= length_) {
      setError(kParseUnexpected);
      return false;
    }
    xlsOperand v;
    const char c = text_[i];
    if (c == '"') {
      pos_ = i;
      if (!readString()) return false;
      v.setText(value_.text);
      i = pos_;
    } else if (c == '#') {
      int32_t found = 0;
      for (int32_t code = 1; code <= 7 && found == 0; ++code) {
        const char* e = errorText(code);
        const size_t n = std::strlen(e);
        if (n <= length_ - i && sameCaseless(text_ + i, n, e)) found = code;
      }
      if (found == 0) {
        pos_ = i;
        setError(kParseUnexpected);
        return false;
      }
      v.setError(found);
      i += std::strlen(errorText(found));
    } else if (isAsciiLetter(c)) {
      size_t end = i;
      while (end < length_ && isAsciiLetter(text_[end])) ++end;
      if (sameCaseless(text_ + i, end - i, "TRUE") || sameCaseless(text_ + i, end - i, "FALSE")) {
        v.setBool(c == 't' || c == 'T');
        i = end;
      } else {
        pos_ = i;
        setError(kParseUnexpected);
        return false;
      }
    } else {
      size_t j = i;
      const bool negative = j < length_ && text_[j] == '-';
      if (j < length_ && (text_[j] == '-' || text_[j] == '+')) ++j;
      const bool digit =
          j < length_ && (isDigit(text_[j]) || (text_[j] == separators_.decimal &&
                                                j + 1 < length_ && isDigit(text_[j + 1])));
      double d = 0;
      if (digit) j = scanNumber(j, &d);
      if (negative) d = -d;
      // Refuses a missing number as well as an infinite one. This is also where "{}" and "{1,}"
      // fail, since a value is expected after the brace and after each separator.
      if (!digit || !std::isfinite(d)) {
        pos_ = i;
        setError(kParseUnexpected);
        return false;
      }
      v.setNumber(d);
      i = j;
    }
    if (items.size() >= kMaxArrayValues) {
      pos_ = i;
      setError(kParseUnexpected);
      return false;
    }
    items.push_back(std::move(v));
    ++inRow;
    while (i < length_ && isSpace(text_[i])) ++i;
    const char sep = i < length_ ? text_[i] : '\0';
    if (sep == separators_.arrayColumn) {
      ++i;
      continue;
    }
    if (sep == separators_.arrayRow || sep == '}') {
      // The first row fixes the width. In {1,2;3} the second row ends with one value against two
      // and is an error.
      if (columns >= 0 && inRow != columns) {
        pos_ = i;
        setError(kParseUnexpected);
        return false;
      }
      columns = inRow;
      inRow = 0;
      ++i;
      if (sep == '}') break;
      ++rows;
      continue;
    }
    pos_ = i;
    setError(kParseUnexpected);
    return false;
  }
  value_ = xlsToken();
  value_.code = kPtgArray;
  // The last row and column are stored, not the counts: {1,2;3,4} gives 1 and 1 with four values,
  // row by row.
  value_.row2 = rows - 1;
  value_.col2 = columns - 1;
  value_.array = std::move(items);
  kind_ = kKindArray;
  pos_ = i;
  return true;
}

// Digits, a decimal part and an exponent from position i; the value read
// into *value; the end of the number.
size_t xlsFormulaParser::scanNumber(size_t i, double* value) const {
  const size_t start = i;
  const char decimal = separators_.decimal;
  while (i < length_ && isDigit(text_[i])) ++i;
  if (i < length_ && text_[i] == decimal) {
    ++i;
    while (i < length_ && isDigit(text_[i])) ++i;
  }
  // The exponent is taken only if a digit follows, so "2E+" reads as 2 and the scan ends before
  // the E.
  if (i < length_ && (text_[i] == 'e' || text_[i] == 'E')) {
    size_t j = i + 1;
    if (j < length_ && (text_[j] == '+' || text_[j] == '-')) ++j;
    if (j < length_ && isDigit(text_[j])) {
      while (j < length_ && isDigit(text_[j])) ++j;
      i = j;
    }
  }
  // strtod needs a terminated string with a point, so the digits are copied and the decimal
  // character of the settings is replaced in the copy.
  std::string digits(text_ + start, i - start);
  for (char& ch : digits) {
    if (ch == decimal) ch = '.';
  }
  *value = std::strtod(digits.c_str(), nullptr);
  return i;
}

bool xlsFormulaParser::readString() {
  size_t i = pos_ + 1;
  std::string s;
  int32_t units = 0;
  for (;;) {
    if (i >= length_) {
      setError(kParseUnterminated);
      return false;
    }
    char c = text_[i];
    if (c == '"') {
      // Both quotes are skipped but c is still one quote, so "a""b" gives a"b.
      if (i + 1 < length_ && text_[i + 1] == '"') {
        i += 2;
      } else {
        ++i;
        break;
      }
    } else {
      ++i;
    }
    s.push_back(c);
    // UTF-16 units: one per code point, two for a four-byte sequence.
    unsigned char u = static_cast<unsigned char>(c);
    // Continuation bytes add nothing. A two-byte letter counts as one unit and a four-byte
    // sequence as two, so the limit applies to UTF-16 length and not to bytes.
    if ((u & 0xC0) != 0x80) units += (u >= 0xF0) ? 2 : 1;
    if (units > kMaxStringUnits) {
      setError(kParseStringTooLong);
      return false;
    }
  }
  value_ = xlsToken();
  value_.code = kPtgStr;
  value_.text = std::move(s);
  kind_ = kKindStr;
  pos_ = i;
  return true;
}

// The order of the tests decides what a word is: a call if a parenthesis follows, then a boolean,
// then a cell or area, and last a name. TRUE() is therefore a call and TRUE a constant.
bool xlsFormulaParser::readWord() {
  size_t end = pos_;
  while (end < length_ && isWordChar(text_[end])) ++end;
  const char* w = text_ + pos_;
  const size_t n = end - pos_;
  if (n == 0) {
    setError(kParseUnexpected);
    return false;
  }
  size_t after = end;
  while (after < length_ && isSpace(text_[after])) ++after;
  const bool call = after < length_ && text_[after] == '(';
  if (call) {
    value_ = xlsToken();
    value_.text.assign(w, n);
    function_ = xlsFunctionTable::instance().findBuiltIn(w, n);
    // A null function_ marks a call by name; parseFunctionCall then uses the text, put in capitals
    // here for ASCII letters.
    if (function_ == nullptr) {
      for (char& ch : value_.text) {
        if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 32);
      }
    }
    kind_ = kKindFunc;
    pos_ = end;
    return true;
  }
  if (sameCaseless(w, n, "TRUE") || sameCaseless(w, n, "FALSE")) {
    value_ = xlsToken();
    value_.code = kPtgBool;
    value_.number = (w[0] == 't' || w[0] == 'T') ? 1 : 0;
    kind_ = kKindBool;
    pos_ = end;
    return true;
  }
  xlsRangeRef ref;
  // Gets the rest of the text and not just the word, because an area such as A1:B2 runs past the
  // colon where the word ends. The test below makes sure that at least the whole word was used.
  size_t used = readA1Reference(w, length_ - pos_, &ref);
  if (used >= n &&
      !(pos_ + used < length_ && (isWordChar(text_[pos_ + used]) || text_[pos_ + used] == '('))) {
    ref_ = ref;
    kind_ = ref.isArea ? kKindArea : kKindRef;
    refStart_ = pos_;
    pos_ += used;
    return true;
  }
  if (looksLikeCell(w, n) || std::memchr(w, '$', n) != nullptr || isDigit(w[0]) || w[0] == '.') {
    // A cell outside the grid (XFE1, A1048577) is no name either.
    setError(kParseUnexpected);
    return false;
  }
  value_ = xlsToken();
  value_.code = kPtgName;
  value_.text.assign(w, n);
  kind_ = kKindName;
  pos_ = end;
  return true;
}

// For places where a value must follow, as after an operator: "1+)" fails here. At the end of the
// text it returns false without an error, which lets parseExpr drop the operator.
bool xlsFormulaParser::nextOperand() {
  if (!next(0)) return false;
  if (kind_ == kKindClose || kind_ == kKindSep) {
    setError(kParseUnexpected);
    return false;
  }
  return true;
}

void xlsFormulaParser::emit(const xlsToken& t, int32_t stackDelta) {
  builder_.appendToken(t, stackDelta);
}

void xlsFormulaParser::emitOperator(const xlsOperatorInfo* op) {
  // Two operands become one result, so the stack shrinks by one; with a single operand its height
  // stays the same.
  builder_.emitOperator(static_cast<uint8_t>(op->m_code), getOperandCount(op) == 2 ? -1 : 0);
}

// Returns 0 or the first error. The resets matter after a failed parse, which can leave callDepth_
// raised or qualified_ set.
int16_t xlsFormulaParser::parse(const std::string& text, int32_t baseRow, int32_t baseColumn,
                                xlsFormula* out) {
  builder_.beginFormula(out, baseRow, baseColumn);
  references_.clear();
  ownRow_ = baseRow;
  ownCol_ = baseColumn;
  text_ = text.data();
  length_ = text.size();
  pos_ = 0;
  errorPos_ = 0;
  error_ = 0;
  kind_ = 0;
  previousKind_ = 0;
  callDepth_ = 0;
  nesting_ = 0;
  operator_ = nullptr;
  function_ = nullptr;
  qualified_ = false;
  bool ok = next(0);
  // Empty text ends up here without an error and is reported as incomplete. If the scanner has
  // already set one, setError leaves it alone.
  if (!ok) {
    setError(kParseIncomplete);
  } else if (parseExpr(9)) {
    // Something left over, such as the parenthesis in "1)", or a formula that gave no token, such
    // as "-", is incomplete.
    if (kind_ != kKindEnd || builder_.tokenCount() == 0) setError(kParseIncomplete);
  } else if (error_ == 0) {
    setError(kParseUnexpected);
  }
  if (error_ != 0)
    builder_.abandon();
  else
    builder_.finishFormula();
  return error_;
}

// Reads an operand and then the operators whose precedence number is at most maxLevel; lower
// numbers bind tighter. The first unit must already be read, and on success kind_ holds the unit
// that stopped the loop.
bool xlsFormulaParser::parseExpr(int32_t maxLevel) {
  NestingGuard guard(&nesting_);
  if (nesting_ > kMaxNesting) {
    setError(kParseTooDeep);
    return false;
  }
  if (kind_ == kKindOp && operator_->m_isPrefix) {
    if (maxLevel < 3) {
      setError(kParseUnexpected);
      return false;
    }
    const xlsOperatorInfo* op = operator_;
    if (!nextOperand()) return kind_ == kKindEnd && previousKind_ == kKindOp && error_ == 0;
    // The operand of a prefix operator takes in operators up to level 3 before the prefix token is
    // written; looser ones apply to the finished result.
    if (!parseExpr(3)) return false;
    emitOperator(op);
  } else if (!parsePrimary()) {
    return false;
  }
  while (kind_ == kKindOp && !operator_->m_isPrefix && operator_->m_precedence <= maxLevel) {
    const xlsOperatorInfo* op = operator_;
    if (op->m_isPostfix) {
      emitOperator(op);
      // False without an error is the end of the text, which completes the expression.
      if (!next(1)) {
        if (error_ != 0) return false;
        break;
      }
      continue;
    }
    // A dangling operator at the end of the text is dropped ("1+" is 1).
    if (!nextOperand()) return kind_ == kKindEnd && previousKind_ == kKindOp && error_ == 0;
    // One level tighter for the right side makes equal operators group from the left: in "8-3-2"
    // the inner call stops at the second minus, giving 8 3 - 2 -.
    if (!parseExpr(op->m_precedence - 1)) return false;
    emitOperator(op);
  }
  return true;
}

// Writes one operand and then reads the unit after it in operator mode, so the caller's loop finds
// the next operator in kind_.
bool xlsFormulaParser::parsePrimary() {
  switch (kind_) {
    case kKindRef:
    case kKindArea: {
      xlsToken t;
      t.code = kind_ == kKindRef ? kPtgRef : kPtgArea;
      if (qualified_) {
        t.code = kind_ == kKindRef ? kPtgRef3d : kPtgArea3d;
        t.sheet1 = sheet1_;
        t.sheet2 = sheet2_;
        t.sheetText = std::move(sheetText_);
        qualified_ = false;
      }
      t.row1 = ref_.row1;
      t.col1 = ref_.col1;
      t.row2 = ref_.row2;
      t.col2 = ref_.col2;
      // The bits are inverted: a bit set in flags1 or flags2 clears its bit here. With flags1 at
      // 1, flags2 at 0 and whole at 0 the result is 1 + 4 + 8 = 13; whole at 2 would add 32.
      t.relFlags = static_cast<uint8_t>(((ref_.flags1 & 2) ? 0 : 1) | ((ref_.flags1 & 1) ? 0 : 2) |
                                        ((ref_.flags2 & 2) ? 0 : 4) | ((ref_.flags2 & 1) ? 0 : 8) |
                                        (ref_.whole == 1 ? 16 : 0) | (ref_.whole == 2 ? 32 : 0));
      emit(t, 1);
      // Must come before the next unit is read, while pos_ still marks the end of the reference.
      // The token index is that of the token just written, and the range starts at the cells,
      // after any sheet prefix.
      references_.push_back(xlsReferenceSpan{static_cast<int32_t>(builder_.tokenCount()) - 1,
                                             static_cast<int32_t>(refStart_), static_cast<int32_t>(pos_)});
      break;
    }
    case kKindStr:
    case kKindErr:
    case kKindBool:
    case kKindNum:
    case kKindName:
    case kKindArray:
      emit(value_, 1);
      break;
    case kKindFunc:
      if (!parseFunctionCall()) return false;
      break;
    case kKindOpen: {
      const int32_t savedDepth = callDepth_;
      callDepth_ = 0;
      if (!next(0)) {
        if (error_ == 0) setError(kParseCloseExpected);
        return false;
      }
      if (kind_ == kKindClose) {
        setError(kParseUnexpected);
        return false;
      }
      if (!parseExpr(9)) return false;
      if (kind_ != kKindClose) {
        setError(kParseCloseExpected);
        return false;
      }
      xlsToken* last = builder_.lastToken();
      // The parentheses are counted on the last token of the expression, which for "(1+2)" is the
      // plus. The count stops at 255 and does not wrap to 0.
      if (last != nullptr && last->parens < 255) ++last->parens;
      // Restored before the next unit is read below, so that a separator after the parenthesis
      // belongs to the enclosing call again.
      callDepth_ = savedDepth;
      break;
    }
    // Nothing is written and nothing is read on, so kind_ still shows the unit to the caller. A
    // formula that begins with a parenthesis like this is then refused by parse.
    case kKindClose:
    case kKindSep:
      return true;
    default:
      setError(kParseUnexpected);
      return false;
  }
  // Reaching the end of the text is a normal finish here; kind_ is then kKindEnd.
  if (!next(1) && error_ != 0) return false;
  return true;
}

bool xlsFormulaParser::parseFunctionCall() {
  const xlsFunctionInfo* f = function_;
  // Name and function are held in locals because the arguments overwrite value_ and function_,
  // above all when calls are nested.
  const std::string name = value_.text;
  const int32_t minArgs = f ? f->getMinArgs() : 0;
  const int32_t maxArgs = f ? f->getParseMaxArgs() : 255;
  ++callDepth_;
  if (!next(0) || kind_ != kKindOpen) {
    setError(kParseOpenExpected);
    return false;
  }
  // IF and CHOOSE get jump tokens so that only the chosen value is computed:
  // an attribute after the first argument, a goto after each further one;
  // the builder wires them when the call is emitted.
  const bool jumps = f != nullptr && (f->getIndex() == 1 || f->getIndex() == 100);
  int32_t n = 0;
  auto endArgument = [&]() {
    if (!jumps) return;
    // Runs after n was raised, so n is 1 for the first argument. IF(a,b,c) gets the attribute
    // after a and a goto after b and after c.
    if (n > 1)
      builder_.emitGoto();
    else if (f->getIndex() == 1)
      builder_.emitIf();
    else
      builder_.emitChoose();
  };
  for (;;) {
    if (!next(0)) {
      if (error_ != 0) return false;
      break;
    }
    if (kind_ == kKindClose) {
      // SUM() has no argument, but in SUM(1,) the separator has promised one, so a missing
      // argument is written and n becomes 2.
      if (n > 0) {  // the list ends with an empty argument: SUM(1,)
        xlsToken miss;
        miss.code = kPtgMissArg;
        emit(miss, 1);
        ++n;
        endArgument();
      }
      break;
    }
    if (n >= maxArgs) {
      setError(kParseCloseExpected);
      return false;
    }
    // A separator where an argument should start stands for an empty one, as in SUM(,1). kind_ is
    // unchanged, so the loop goes on to the next argument.
    if (kind_ == kKindSep) {
      xlsToken miss;
      miss.code = kPtgMissArg;
      emit(miss, 1);
    } else if (!parseExpr(9)) {
      return false;
    }
    ++n;
    endArgument();
    if (kind_ != kKindSep) break;
  }
  // The count is tested again because a closing empty argument is added in the loop without
  // passing the limit test.
  if (kind_ != kKindClose || n > maxArgs) {
    setError(kParseCloseExpected);
    return false;
  }
  if (n < minArgs) {
    setError(kParseTooFewArgs);
    return false;
  }
  if (!builder_.emitFunctionVar(f ? f->getIndex() : xlsFunctionInfo::kCallByName, n, name)) {
    setError(kParseCloseExpected);
    return false;
  }
  // Lowered before parsePrimary reads on, so a separator after the closing parenthesis is judged
  // by the depth around this call.
  --callDepth_;
  function_ = f;
  return true;
}
