/*
 * Writes a formula's postfix tokens as text, and compares, copies, re-anchors and classifies them.
 * Both the text rendering and the class assignment walk the tokens once with a stack: operands
 * push, operators and calls take their operands off and leave one result. References are stored as
 * seen from the base cell, so rendering and comparing shift the relative parts by the distance
 * between two cells. The typed tokens run parallel to the plain ones by index and carry
 * coordinates of their own, so a change to the plain tokens must refresh or drop them.
 */
#include "sheet/formula/xlsFormula.h"

#include "sheet/formula/xlsTypedToken.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "common/text/KrUtf8.h"
#include "sheet/formula/functions/xlsFunctionTable.h"
#include "sheet/formula/xls3DRefToken.h"
#include "sheet/formula/xlsFormulaContext.h"
#include "sheet/formula/xlsFormulaManager.h"
#include "sheet/formula/xlsOperatorInfo.h"
#include "sheet/formula/xlsSheetRange.h"
#include "sheet/formula/xlsSupBook.h"
#include "sheet/book/xlsBook.h"
#include "sheet/book/xlsCellRecord.h"
#include "sheet/notes/xlsName.h"
#include "sheet/ranges/xlsA1Reference.h"
#include "sheet/values/xlsNumberFormatTable.h"

namespace {
// A number as written in formula text: as in text conversion, except that
// small numbers down to 1E-20 are written out in decimals as Excel keeps them.
std::string formulaNumberText(double value) {
  std::string s = numberText(value);
  const size_t e = s.find("E-");
  if (e == std::string::npos) return s;
  const int32_t exponent = std::atoi(s.c_str() + e + 2);
  // %G turns to exponents below 1E-4, so the exponent is at least 5 here and the zero count below
  // cannot wrap around.
  if (exponent > 20) return s;
  std::string mantissa = s.substr(0, e);
  std::string sign;
  if (!mantissa.empty() && mantissa[0] == '-') {
    sign = "-";
    mantissa.erase(0, 1);
  }
  std::string digits;
  for (char c : mantissa) {
    if (c != '.') digits.push_back(c);
  }
  // The first digit belongs at decimal place `exponent`, with exponent - 1 zeros before it:
  // -1.5E-7 has the digits 15, gets six zeros and reads -0.00000015.
  return sign + "0." + std::string(static_cast<size_t>(exponent - 1), '0') + digits;
}

}  // namespace

const char* errorText(int32_t code) {
  static const char* const kTexts[] = {"#NULL!", "#DIV/0!", "#VALUE!", "#REF!",
                                       "#NAME?", "#NUM!",   "#N/A",    "#FORMULA!"};
  // Codes count from 1, so 2 gives #DIV/0!. Anything out of range, 0 included, reads like code 7.
  if (code < 1 || code > 8) return "#N/A";
  return kTexts[code - 1];
}

std::string numberText(double value) {
  if (value == 0) value = 0;  // no "-0"
  char buf[40];
  // Fifteen significant digits hide binary rounding: 0.1 + 0.2 reads 0.3. Different doubles can
  // therefore share one text.
  std::snprintf(buf, sizeof buf, "%.15G", value);
  // Exponents without leading zeros or "+" padding beyond Excel's: 1E+20, 1.5E-7.
  std::string s(buf);
  size_t e = s.find('E');
  if (e != std::string::npos && e + 2 < s.size()) {
    // Steps over the E and its sign. The loop leaves at least one digit, so 1E-07 becomes 1E-7 and
    // 1E+20 keeps its zero.
    size_t digits = e + 2;
    while (digits + 1 < s.size() && s[digits] == '0') s.erase(digits, 1);
  }
  return s;
}

xlsFormula& xlsFormula::operator=(const xlsFormula& other) {
  // Without this test, clearing typed below would empty the source as well.
  if (this == &other) return *this;
  tokens = other.tokens;
  baseRow = other.baseRow;
  baseColumn = other.baseColumn;
  peakDepth = other.peakDepth;
  flags = other.flags;
  tag = other.tag;
  typed.clear();
  typed.reserve(other.typed.size());
  // Each formula owns its typed tokens, so they are cloned. Null slots are copied as null to keep
  // index i matching tokens[i].
  for (const auto& t : other.typed) typed.push_back(t ? t->clone() : nullptr);
  planStale = other.planStale;
  return *this;
}

// Brings the coordinates of single-cell references in typed up to date with the plain tokens. The
// relative marks and the value class stay those of the typed token; slots of other kinds are not
// touched.
void xlsFormula::refreshPlan() {
  planStale = false;
  for (size_t i = 0; i < tokens.size() && i < typed.size(); ++i) {
    const xlsToken& t = tokens[i];
    if (t.code != kPtgRef || typed[i] == nullptr) continue;
    // The cast below is valid for this class alone, and the token code does not prove which class
    // fills the slot.
    if (!typed[i]->isKindOf(xlsRefToken::kClassId)) continue;
    auto* ref = static_cast<xlsRefToken*>(typed[i].get());
    ref->set(t.row1, t.col1, ref->isRowRelative(), ref->isColumnRelative(), ref->isValueClass());
  }
}

bool xlsFormula::equals(const xlsFormula& other) const {
  if (flags != other.flags || tokens.size() != other.tokens.size()) return false;
  // Equal formulas read the same cells relative to their own bases. With bases in rows 5 and 9, dr
  // is 4, so a relative row 4 here must be row 8 in the other, while an absolute row must match as
  // it stands.
  const int32_t dr = other.baseRow - baseRow, dc = other.baseColumn - baseColumn;
  for (size_t i = 0; i < tokens.size(); ++i) {
    const xlsToken& a = tokens[i];
    const xlsToken& b = other.tokens[i];
    if (a.code != b.code || a.parens != b.parens || a.relFlags != b.relFlags || a.attr != b.attr ||
        a.jump != b.jump || a.jumps != b.jumps || a.function != b.function ||
        a.argCount != b.argCount || a.text != b.text)
      return false;
    // The sheets: a 3-D reference by its own rule, any other token by its fields.
    if (xls3DRefToken::is3D(a)) {
      if (!xls3DRefToken(&a).isEqual(xls3DRefToken(&b))) return false;
    } else if (a.sheet1 != b.sheet1 || a.sheet2 != b.sheet2 || a.sheetText != b.sheetText) {
      return false;
    }
    // NaN differs from itself, so the second half lets two NaN tokens match.
    if (!(a.number == b.number || (a.number != a.number && b.number != b.number))) return false;
    const bool reference =
        a.code == kPtgRef || a.code == kPtgArea || a.code == kPtgRef3d || a.code == kPtgArea3d;
    // The bits 1, 2, 4 and 8 mark row1, col1, row2 and col2 as relative. Both tokens have equal
    // relFlags by now, so a's bits speak for b too. Tokens that are not references compare these
    // fields unshifted.
    auto at = [&](int32_t va, int32_t vb, uint8_t relBit, int32_t d) {
      return reference && (a.relFlags & relBit) ? va + d == vb : va == vb;
    };
    if (!at(a.row1, b.row1, 1, dr) || !at(a.col1, b.col1, 2, dc) || !at(a.row2, b.row2, 4, dr) ||
        !at(a.col2, b.col2, 8, dc))
      return false;
    if (a.array.size() != b.array.size()) return false;
    for (size_t k = 0; k < a.array.size(); ++k) {
      const xlsOperand& x = a.array[k];
      const xlsOperand& y = b.array[k];
      if (x.type != y.type || x.number != y.number || x.text != y.text) return false;
    }
  }
  return true;
}

xlsFormulaSeparators xlsFormulaSeparators::locale() {
  xlsFormulaSeparators s;
  const xlsNumberFormatTable* table = xlsNumberFormatTable::instance();
  if (table == nullptr) return s;
  const uint16_t list = table->listSeparator(), decimal = table->decimalSeparator();
  // Only ASCII separators fit in one char of the UTF-8 text; for any other the default stays.
  if (list < 0x80) s.argument = static_cast<char>(list);
  if (decimal < 0x80) s.decimal = static_cast<char>(decimal);
  // With a decimal comma the columns of an array need another sign: 1.5 and 2.5 side by side read
  // {1,5.2,5}.
  s.arrayColumn = s.decimal == ',' ? '.' : ',';
  s.arrayRow = ';';
  return s;
}

std::string xlsFormula::toText(int32_t atRow, int32_t atCol,
                               const xlsFormulaSeparators& separators) const {
  xlsFormulaTextFrame frame(this, atRow, atCol);
  frame.separators = separators;
  // Starts with an empty stack. Flags of 0 matter: a nonzero low byte would make render replace
  // the separators just set with the locale's. The text is copied out because the pointer leads
  // into the local frame.
  const std::string* text = frame.render(-1, 0);
  return text == nullptr ? std::string() : *text;
}

namespace {
// Tokens that push a text of their own (a missing argument an empty one).
bool hasOwnText(uint8_t code) {
  switch (code) {
    case kPtgNum:
    case kPtgStr:
    case kPtgBool:
    case kPtgArray:
    case kPtgErr:
    case kPtgName:
    case kPtgRef:
    case kPtgArea:
    case kPtgRef3d:
    case kPtgArea3d:
    case kPtgMissArg:
      return true;
    default:
      return false;
  }
}
}  // namespace

// Leaves the whole formula's text in the top entry and returns a pointer to it, which holds until
// entries changes. The result is null without a formula or when the stack ends empty. A startTop
// of 0 or more keeps the entries up to it below the new texts.
const std::string* xlsFormulaTextFrame::render(int32_t startTop, uint32_t renderFlags) {
  flags = renderFlags;
  if ((flags & 0xFF) != 0) separators = xlsFormulaSeparators::locale();
  if (first == nullptr) return nullptr;
  const std::vector<xlsToken>& tokens = first->tokens;
  auto number = [this](double v) {
    std::string n = formulaNumberText(v);
    if (separators.decimal != '.') {
      for (char& c : n) {
        if (c == '.') c = separators.decimal;
      }
    }
    return n;
  };
  const int32_t dr = baseRow - first->baseRow, dc = baseColumn - first->baseColumn;
  // One text per operand, entries[0..topIndex]; the buffers above the top
  // keep their room for the next text pushed.
  topIndex = std::max(startTop, -1);
  if (entries.size() < static_cast<size_t>(topIndex + 1)) entries.resize(static_cast<size_t>(topIndex + 1));
  // The reference lasts until the next push, since growing entries may move the strings.
  auto push = [this]() -> std::string& {
    ++topIndex;
    if (static_cast<size_t>(topIndex) >= entries.size()) entries.emplace_back();
    std::string& e = entries[static_cast<size_t>(topIndex)];
    e.clear();
    return e;
  };
  auto wrap = [](std::string& e, uint8_t parens) {
    if (parens == 0) return;
    // parens counts the pairs the token's text is put in: 2 turns A1 into ((A1)).
    e.insert(0, parens, '(');
    e.append(parens, ')');
  };
  for (const xlsToken& t : tokens) {
    if (t.code == kPtgAttr) continue;  // jumps have no text
    switch (t.code) {
      case kPtgFuncVar: {
        const xlsFunctionInfo* f = xlsFunctionTable::instance().getByIndex(t.function);
        // A count larger than the stack is cut to what is there, so the indexes below cannot fall
        // under 0.
        int32_t n = std::min<int32_t>(t.argCount, topIndex + 1);
        // A call by name carries its name as the first argument.
        if (f == nullptr || f->getIndex() == xlsFunctionInfo::kCallByName) {
          // Makes room for the name beneath its arguments. With the stack x, a, b and n = 2, the
          // push adds an empty entry, two swaps move it down to give x, empty, a, b, and the name
          // goes into that gap. The name then counts as an argument, so n becomes 3.
          push();
          for (int32_t i = topIndex; i > topIndex - n; --i)
            entries[static_cast<size_t>(i)].swap(entries[static_cast<size_t>(i - 1)]);
          entries[static_cast<size_t>(topIndex - n)] = t.text;
          ++n;
        }
        // An index the table does not know is written as a call by name, with the token's text as
        // the name.
        if (f == nullptr) f = xlsFunctionTable::instance().getCallByName();
        // Without arguments the call's text starts in a fresh empty entry above the top.
        int32_t top = topIndex;
        // Calls by name do not get here, as their name has already made n at least 1.
        if (n == 0) {
          push();
          top = topIndex - 1;
        }
        // The returned index is the new top, the entry the parentheses go around.
        topIndex = f->appendCallText(entries.data(), n, top, separators.argument);
        wrap(entries[static_cast<size_t>(topIndex)], t.parens);
        continue;
      }
      default:
        // An operator met on an empty stack, or a code findOperator does not know, falls through
        // and pushes an empty text instead.
        if (!hasOwnText(t.code) && findOperator(t.code) != nullptr && topIndex >= 0) {
          applyOperatorText(t.code, this);
          wrap(entries[static_cast<size_t>(topIndex)], t.parens);
          continue;
        }
        break;
    }
    std::string& s = push();
    switch (t.code) {
      case kPtgNum:
        s = number(t.number);
        break;
      case kPtgStr:
        s.push_back('"');
        for (char c : t.text) {
          // A quote inside the text is doubled: a"b is written "a""b".
          if (c == '"') s.push_back('"');
          s.push_back(c);
        }
        s.push_back('"');
        break;
      case kPtgBool:
        s = t.number != 0 ? "TRUE" : "FALSE";
        break;
      case kPtgArray: {
        s.push_back('{');
        // col2 holds the last column's index and the values lie row by row. With col2 = 1, the
        // value at i = 2 starts a new row, giving {1,2;3,4}.
        const size_t columns = static_cast<size_t>(t.col2 + 1);
        for (size_t i = 0; i < t.array.size(); ++i) {
          if (i != 0) s.push_back(i % columns == 0 ? separators.arrayRow : separators.arrayColumn);
          const xlsOperand& v = t.array[i];
          if (v.type == xlsOperand::kNumber) {
            s += number(v.number);
          } else if (v.type == xlsOperand::kText) {
            s.push_back('"');
            for (char c : v.text) {
              if (c == '"') s.push_back('"');
              s.push_back(c);
            }
            s.push_back('"');
          } else if (v.type == xlsOperand::kBoolean) {
            s += v.number != 0 ? "TRUE" : "FALSE";
          } else {
            s += errorText(static_cast<int32_t>(v.number));
          }
        }
        s.push_back('}');
        break;
      }
      case kPtgErr:
        s = errorText(static_cast<int32_t>(t.number));
        break;
      case kPtgName:
        s = t.text;
        break;
      case kPtgRef:
      case kPtgArea:
      case kPtgRef3d:
      case kPtgArea3d: {
        // Stored at the base cell's coordinates; the "$" marks the absolute parts.
        xlsRangeRef ref;
        // A formula based in row 3 and rendered for row 10 has dr = 7, so a relative row 4 becomes
        // row 11 and an absolute one stays 4.
        ref.row1 = t.row1 + ((t.relFlags & 1) ? dr : 0);
        ref.col1 = t.col1 + ((t.relFlags & 2) ? dc : 0);
        ref.row2 = t.row2 + ((t.relFlags & 4) ? dr : 0);
        ref.col2 = t.col2 + ((t.relFlags & 8) ? dc : 0);
        // One corner off the grid loses the whole reference: a relative row 0 rendered two rows
        // above the base gives -2. The second corner is tested for single cells as well.
        if (ref.row1 < 0 || ref.col1 < 0 || ref.row2 < 0 || ref.col2 < 0 ||
            ref.row1 >= kA1MaxRows || ref.row2 >= kA1MaxRows || ref.col1 >= kA1MaxColumns ||
            ref.col2 >= kA1MaxColumns) {
          // Moved off the grid: Excel shows the reference as #REF!.
          if (xls3DRefToken::is3D(t)) xls3DRefToken(&t).appendPrefixBeforeLostCell(&s);
          s += "#REF!";
          break;
        }
        // The bits change both sense and place: relFlags mark relative parts with the row bit
        // lowest, these mark absolute parts with the column bit lowest. relFlags of 1, a relative
        // row alone, gives flags1 of 1, as in $A1.
        ref.flags1 = static_cast<uint8_t>(((t.relFlags & 1) ? 0 : 2) | ((t.relFlags & 2) ? 0 : 1));
        ref.flags2 = static_cast<uint8_t>(((t.relFlags & 4) ? 0 : 2) | ((t.relFlags & 8) ? 0 : 1));
        ref.isArea = t.code == kPtgArea || t.code == kPtgArea3d;
        if (xls3DRefToken::is3D(t)) xls3DRefToken(&t).appendSheetPrefix(&s);
        ref.whole = (t.relFlags & 16) ? 1 : ((t.relFlags & 32) ? 2 : 0);
        appendA1AreaRef(s, ref);
        break;
      }
      default:  // a missing argument, or a token without text
        break;
    }
    wrap(s, t.parens);
  }
  return topIndex < 0 ? nullptr : &entries[static_cast<size_t>(topIndex)];
}

// UTF-16 units to UTF-8; an unpaired surrogate becomes U+FFFD.
void appendUtf8(std::string& out, const uint16_t* units, int32_t n) {
  // Besides an empty text, the test keeps the null pointer an empty vector may give away from the
  // converter.
  if (n > 0) KrAppendUtf16AsUtf8(&out, units, static_cast<size_t>(n));
}

void appendUtf8(std::string& out, const KrString& text) {
  // Gathered first and converted in one go, because a surrogate pair spans two characters and
  // would be torn apart if each were converted alone.
  std::vector<uint16_t> units(static_cast<size_t>(text.length()));
  for (int32_t i = 0; i < text.length(); ++i) units[static_cast<size_t>(i)] = text.at(i).ucs;
  appendUtf8(out, units.data(), text.length());
}

KrString utf8ToKrString(const char* text, size_t length) {
  KrString out;
  // The byte count is enough room: no UTF-8 sequence yields more UTF-16 units than it has bytes.
  out.reserve(static_cast<int32_t>(length));
  for (size_t i = 0; i < length;) {
    const unsigned char lead = static_cast<unsigned char>(text[i]);
    uint32_t cp = lead;
    size_t extra = 0;
    if (lead >= 0xF0)
      cp = lead & 0x07, extra = 3;
    else if (lead >= 0xE0)
      cp = lead & 0x0F, extra = 2;
    else if (lead >= 0xC0)
      cp = lead & 0x1F, extra = 1;
    ++i;
    // Each further byte adds six bits: E2 82 AC gives 2, then 0x82, then 0x20AC. Malformed input
    // is not refused: a sequence cut off at the end yields the bits read so far, and a stray
    // continuation byte its own value.
    for (size_t k = 0; k < extra && i < length; ++k, ++i)
      cp = (cp << 6) | (static_cast<unsigned char>(text[i]) & 0x3F);
    if (cp >= 0x10000) {
      // Splits the code point into a surrogate pair: U+1F600 less 0x10000 is 0xF600, whose upper
      // bits 0x3D give D83D and lower bits 0x200 give DE00.
      cp -= 0x10000;
      const KrChar pair[2] = {KrChar(static_cast<uint16_t>(0xD800 + (cp >> 10))),
                              KrChar(static_cast<uint16_t>(0xDC00 + (cp & 0x3FF)))};
      out.insert(out.length(), pair, 2);
    } else {
      const KrChar unit(static_cast<uint16_t>(cp));
      out.insert(out.length(), &unit, 1);
    }
  }
  return out;
}

std::vector<uint16_t> utf8ToUnits(const std::string& text) {
  std::vector<uint16_t> units;
  units.reserve(text.size());
  for (size_t k = 0; k < text.size();) {
    const unsigned char lead = static_cast<unsigned char>(text[k]);
    uint32_t cp = lead;
    const size_t extra = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
    // The mask keeps the lead byte's payload: 0x1F, 0x0F or 0x07 for one, two or three further
    // bytes. These are the masks of utf8ToKrString, and the two must stay alike to decode a text
    // the same way.
    if (extra != 0) cp = lead & (0x3F >> extra);
    ++k;
    for (size_t e = 0; e < extra && k < text.size(); ++e, ++k)
      cp = (cp << 6) | (static_cast<unsigned char>(text[k]) & 0x3F);
    if (cp >= 0x10000) {
      cp -= 0x10000;
      units.push_back(static_cast<uint16_t>(0xD800 + (cp >> 10)));
      units.push_back(static_cast<uint16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      units.push_back(static_cast<uint16_t>(cp));
    }
  }
  return units;
}

std::unique_ptr<xlsFormula> xlsFormula::createCopy(const xlsFormula& source, xlsBook* sourceBook) {
  auto copy = std::make_unique<xlsFormula>(source);
  // Typed tokens would still describe the references as they were before the renaming below.
  copy->typed.clear();
  for (xlsToken& t : copy->tokens) {
    if (xls3DRefToken::is3D(t)) xls3DRefToken(&t).renameForOtherBook(sourceBook);
  }
  return copy;
}

const xlsFormula* xlsFormula::cloneFor(const xlsCopyContext* target) const {
  // Within one book the formula itself is returned, so a caller must not take the result for a new
  // object. Across books the result is null when the destination has no formula context.
  if (target == nullptr || !target->crossesBooks()) return this;
  xlsFormulaContext* context = target->destinationBook->getFormulaContext();
  return context != nullptr
             ? context->copyFormulaAcross(this, target->sourceBook, target->destinationBook)
             : nullptr;
}

namespace {

// What the first token answers for the anchor: 0 none, 1 a cell, 2 an area.
int32_t AnchorKind(const std::vector<xlsToken>& tokens) {
  if (tokens.empty()) return 0;
  switch (tokens[0].code) {
    case 0x01:
    case kPtgRef:
    case kPtgRef3d:
      return 1;
    case kPtgArea:
    case kPtgArea3d:
      return 2;
    default:
      return 0;
  }
}

// Lists the same codes as hasOwnText. A new operand code belongs in both, or render and
// xlsTokenClasses would disagree about what pushes onto the stack.
bool isOperandCode(uint8_t code) {
  switch (code) {
    case kPtgMissArg:
    case kPtgStr:
    case kPtgErr:
    case kPtgBool:
    case kPtgNum:
    case kPtgArray:
    case kPtgName:
    case kPtgRef:
    case kPtgArea:
    case kPtgRef3d:
    case kPtgArea3d:
      return true;
    default:
      return false;
  }
}

}  // namespace

void xlsFormula::setAnchor(xlsFormulaManager* manager, int32_t firstRow, int32_t firstColumn,
                           int32_t secondRow, int32_t secondColumn) {
  if (tokens.empty()) return;
  // Taken out of the manager's index while its coordinates change.
  std::unique_ptr<xlsFormula> held = manager != nullptr ? manager->withdraw(this) : nullptr;
  xlsToken& t = tokens[0];
  t.row1 = firstRow;
  // Token columns are stored in 16 bits, so a column above 32767 would not survive the cast.
  t.col1 = static_cast<int16_t>(firstColumn);
  t.row2 = secondRow;
  t.col2 = static_cast<int16_t>(secondColumn);
  // Typed tokens copy the coordinates they were laid over: they go with them.
  typed.clear();
  // While the formula is out of the index, held owns it and must live until this call hands it
  // back. It is null when there is no manager or the manager gave nothing out, and then nothing is
  // filed.
  if (held != nullptr) manager->refile(std::move(held));
}

int32_t xlsFormula::getFirstRow() const { return AnchorKind(tokens) != 0 ? tokens[0].row1 : -1; }

int32_t xlsFormula::getFirstColumn() const { return AnchorKind(tokens) != 0 ? tokens[0].col1 : -1; }

// For a single cell the last row is the first: row2 is not read, whatever it holds. Without a
// reference as first token the answer is -1.
int32_t xlsFormula::getLastRow() const {
  const int32_t kind = AnchorKind(tokens);
  return kind == 2 ? tokens[0].row2 : (kind == 1 ? tokens[0].row1 : -1);
}

int32_t xlsFormula::getLastColumn() const {
  const int32_t kind = AnchorKind(tokens);
  return kind == 2 ? tokens[0].col2 : (kind == 1 ? tokens[0].col1 : -1);
}

bool xlsTokenIsOperand(uint8_t code) { return isOperandCode(code); }

// A token's class depends on what consumes it, so it is set when the consumer is reached. roots
// holds the index of the token that produced each open operand. For A1+B1 it holds 0 and 1; the
// plus gives both 0x40 and puts its own index 2 in their place.
std::vector<uint8_t> xlsTokenClasses(const xlsFormula& f) {
  const size_t n = f.tokens.size();
  // Tokens that nothing consumes, such as kPtgAttr, keep this 0x20.
  std::vector<uint8_t> classes(n, 0x20);
  std::vector<int32_t> roots;
  const xlsFunctionTable& table = xlsFunctionTable::instance();
  auto assign = [&](int32_t root, uint8_t cls) {
    if (root < 0) return;
    const xlsToken& t = f.tokens[static_cast<size_t>(root)];
    if (t.code == kPtgFuncVar && t.function == xlsFunctionInfo::kCallByName) {
      // A call by name answers one value wherever it stands.
      classes[static_cast<size_t>(root)] = 0x40;
    } else if (t.code == kPtgFuncVar) {
      const xlsFunctionInfo* info = table.getByIndex(t.function);
      const bool reference = info != nullptr && info->getReturnClass() == 0x20;
      // A function that does not return a reference cannot take class 0x20: asked for that it gets
      // 0x40, while 0x60 is passed on.
      classes[static_cast<size_t>(root)] = reference ? cls : (cls == 0x60 ? 0x60 : 0x40);
    } else if (t.code == kPtgArray) {
      // An array constant cannot be a reference either, but it falls back to 0x60 where a function
      // falls back to 0x40.
      classes[static_cast<size_t>(root)] = cls == 0x40 ? 0x40 : 0x60;
    } else {
      classes[static_cast<size_t>(root)] = cls == 0 ? 0x40 : cls;
    }
  };
  for (size_t i = 0; i < n; ++i) {
    const xlsToken& t = f.tokens[i];
    if (t.code == kPtgAttr) continue;
    if (isOperandCode(t.code)) {
      roots.push_back(static_cast<int32_t>(i));
      continue;
    }
    if (t.code == kPtgFuncVar) {
      const xlsFunctionInfo* info = table.getByIndex(t.function);
      const size_t argc = std::min<size_t>(t.argCount, roots.size());
      for (size_t k = 0; k < argc; ++k) {
        // getArgClass counts arguments from 1, and k = 0 is the deepest of the argc roots, the
        // first argument. Arguments of an unknown function, or with class 0, are taken as 0x40.
        const int32_t cls = info != nullptr ? info->getArgClass(static_cast<int32_t>(k) + 1) : 0x40;
        assign(roots[roots.size() - argc + k], static_cast<uint8_t>(cls == 0 ? 0x40 : cls));
      }
      roots.resize(roots.size() - argc);
      roots.push_back(static_cast<int32_t>(i));
      continue;
    }
    // Any other code reaching this point counts as binary, so a new unary operator must be added
    // here or it would take one operand too many.
    const bool unary = t.code == kPtgUplus || t.code == kPtgUminus || t.code == kPtgPercent;
    const size_t need = std::min<size_t>(unary ? 1 : 2, roots.size());
    // Relies on the codes from kPtgIsect to kPtgRange being the operators that work on references,
    // whose operands must stay references.
    const uint8_t cls = t.code >= kPtgIsect && t.code <= kPtgRange ? 0x20 : 0x40;
    for (size_t k = 0; k < need; ++k) assign(roots[roots.size() - need + k], cls);
    roots.resize(roots.size() - need);
    roots.push_back(static_cast<int32_t>(i));
  }
  // The formula's own result has no consumer, so it is asked for 0x40.
  if (!roots.empty()) assign(roots.back(), 0x40);
  return classes;
}

void xlsFormula::markUsed(xlsBook* book, int32_t sheet, xlsFormulaManager* manager) {
  if (state_ != -1) return;
  // Set before the walk, so a chain of names leading back to this formula stops at the test above
  // instead of recursing without end.
  state_ = -2;
  for (const xlsToken& t : tokens) {
    if (t.code == kPtgName) {
      if (book == nullptr) continue;
      // A name token with a sheet of its own is looked up there, any other from the formula's
      // sheet. The same scope is passed on to the name.
      const int32_t scope = t.sheet1 >= 0 ? t.sheet1 : sheet;
      if (xlsName* name = book->findName(utf8ToKrString(t.text.data(), t.text.size()), scope))
        name->markUsed(scope, manager);
    } else if ((t.code == kPtgRef3d || t.code == kPtgArea3d) && manager != nullptr) {
      // There is no early exit: all spans over the same sheets of this book are marked, at the
      // cost of a full pass for each 3-D token.
      for (int32_t i = 0; i < manager->getSheetSpanCount(); ++i) {
        xlsSheetRange* span = manager->getSheetSpan(i);
        if (span != nullptr && span->getLink() != nullptr && span->getLink()->getBook() == book &&
            span->getFirstSheet() == t.sheet1 && span->getLastSheet() == t.sheet2)
          span->markUsed();
      }
    }
  }
}
