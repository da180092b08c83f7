// Decoding of BIFF token streams (reverse Polish order) into formulas.
//
// The loop keeps, beside the tokens, the operand stack as the stream builds
// it (the first token of each operand's expression and the token that ends
// it), so that an operator or call without its operands is caught, a call
// by name finds the name it calls, and the jumps of IF and CHOOSE are tied
// to their call: an attribute opens a group, each goto joins the innermost
// open group, and the call closes it. Jumps are kept as token positions; a
// group that does not match its call is dropped, and IF or CHOOSE then
// computes from all its arguments.
#include <algorithm>
#include <cmath>

#include "sheet/formula/biff/xlsBiffFormula.h"
#include "sheet/formula/functions/xlsFunctionTable.h"
#include "sheet/formula/xlsFormulaBuilder.h"
#include "sheet/formula/xlsFormulaManager.h"
#include "sheet/formula/xlsOperatorInfo.h"
#include "sheet/import/XlsRecordReader.h"
#include "sheet/ranges/xlsA1Reference.h"
#include "sheet/book/xlsBook.h"
#include "sheet/notes/xlsName.h"

struct xlsBiffFormula::Group {
  uint8_t attr = 0;
  int32_t at = 0;  // the attribute token
  std::vector<int32_t> gotos;
};

namespace {
constexpr uint8_t kRemoved = 0;  // a token code no stream yields: dropped when the formula is made

enum DecodeStatus : int32_t { kDecodeOk = 0, kDecodeBad = 1, kDecodeNull = 2 };

int32_t signedOffset(int32_t v, int32_t mask) { return v > mask / 2 ? v - (mask + 1) : v; }

bool isUnary(uint8_t code) {
  return code == kPtgUplus || code == kPtgUminus || code == kPtgPercent;
}
}  // namespace

bool xlsBiffFormula::needExtra(int32_t n) {
  if (recordReader_ == nullptr || n <= 0) return true;
  const size_t need = static_cast<size_t>(cursor) + static_cast<size_t>(n);
  if (cursor < 0 || need <= scratch_.size()) return true;
  const size_t have = scratch_.size();
  scratch_.resize(need);
  const int32_t want = static_cast<int32_t>(need - have);
  const int32_t got = recordReader_->read(scratch_.data() + have, want);
  if (got < want) {
    scratch_.resize(have + static_cast<size_t>(std::max(got, 0)));
    return false;
  }
  return true;
}

void xlsBiffFormula::readStringInto(std::string* out, bool wideLength, bool extra) {
  out->clear();
  if (extra) needExtra(1);
  int32_t n = readByte();
  bool wideUnits = false;
  if (wideLength && mode != 1) {
    if (extra) needExtra(1);
    n += 256 * readByte();
  }
  if (isUnicode) {
    if (extra) needExtra(1);
    wideUnits = (readByte() & 1) != 0;
  }
  if (extra) needExtra(wideUnits ? 2 * n : n);
  std::vector<uint16_t> units;
  units.reserve(static_cast<size_t>(n));
  for (int32_t i = 0; i < n && !isOverrun(); ++i)
    units.push_back(wideUnits ? readUInt16() : static_cast<uint16_t>(readByte()));
  appendUtf8(*out, units.data(), static_cast<int32_t>(units.size()));
}

// The array constant at the array-data position, row by row. Each element
// takes at least 2 bytes, so a size that the remaining bytes cannot hold is
// refused before anything is allocated.
bool xlsBiffFormula::readArrayConstant(xlsToken* t) {
  const int32_t saved = cursor;
  cursor = arrayPos_;
  needExtra(3);
  int32_t cols = readByte();
  int32_t rows = readUInt16();
  if (mode == 1) {
    if (cols == 0) cols = 256;
  } else {
    cols += 1;
    rows += 1;
  }
  const size_t count = static_cast<size_t>(rows) * static_cast<size_t>(cols);
  const size_t remaining =
      static_cast<size_t>(std::max<int64_t>(0, static_cast<int64_t>(bytes()->size()) - cursor));
  if (isOverrun() || rows < 1 || (recordReader_ == nullptr && count * 2 > remaining)) {
    cursor = saved;
    return false;
  }
  t->code = kPtgArray;
  t->row1 = t->col1 = 0;
  t->row2 = rows - 1;
  t->col2 = cols - 1;
  t->array.clear();
  for (size_t i = 0; i < count && !isOverrun(); ++i) {
    xlsOperand v;
    needExtra(1);
    const uint8_t type = readByte();
    if (type == 2) {
      std::string text;
      readStringInto(&text, true, true);
      v.setText(std::move(text));
    } else if (type == 4) {
      needExtra(8);
      v.setBool(readByte() != 0);
      skip(7);
    } else if (type == 1) {
      needExtra(8);
      v.setNumber(readDouble());
    } else {
      needExtra(8);
      v.setError(fromBiffError(readByte()));
      skip(7);
    }
    t->array.push_back(std::move(v));
  }
  const bool ok = !isOverrun() && t->array.size() == count;
  arrayPos_ = cursor;
  cursor = saved;
  return ok;
}

// Reference fields at the cursor into a token: positions at the decode's
// base cell (relative parts keep their distance from it), whole columns and
// rows recognised by their span of the format's grid.
void xlsBiffFormula::setReference(xlsToken* t, bool isArea, bool offsetForm) {
  const int32_t rowMask = bigGrid ? 0xFFFFF : 0xFFFF, colMask = bigGrid ? 0x3FFF : 0xFF;
  const bool absoluteMode = (flags & kFlagAbsolute) != 0;
  auto at = [&](int32_t v, bool rel, int32_t base, int32_t mask) {
    if (!rel) return v;
    return absoluteMode ? ((base + v) & mask) : base + signedOffset(v, mask);
  };
  t->row1 = at(row1, row1Rel != 0, baseRow, rowMask);
  t->col1 = at(col1, col1Rel != 0, baseCol, colMask);
  t->row2 = isArea ? at(row2, row2Rel != 0, baseRow, rowMask) : t->row1;
  t->col2 = isArea ? at(col2, col2Rel != 0, baseCol, colMask) : t->col1;
  const bool r1 = row1Rel != 0, c1 = col1Rel != 0;
  const bool r2 = isArea ? row2Rel != 0 : r1, c2 = isArea ? col2Rel != 0 : c1;
  t->relFlags = static_cast<uint8_t>((r1 ? 1 : 0) | (c1 ? 2 : 0) | (r2 ? 4 : 0) | (c2 ? 8 : 0));
  if (!isArea) return;
  if (!r1 && !r2 && t->row1 == 0 && t->row2 == maxRow) {
    t->row2 = kA1MaxRows - 1;
    t->relFlags |= 16;
  } else if (!c1 && !c2 && t->col1 == 0 && t->col2 == maxCol) {
    t->col2 = kA1MaxColumns - 1;
    t->relFlags |= 32;
  }
}

std::string xlsBiffFormula::bookTextOf(int32_t book) const {
  std::string s;
  if (book < 0 || static_cast<size_t>(book) >= supBooks_.size()) return s;
  for (char c : supBooks_[static_cast<size_t>(book)].name) {
    if (static_cast<unsigned char>(c) >= 0x20) s.push_back(c);
  }
  return s;
}

// The sheets of a 3-D reference: this workbook's sheets by index, or a
// sheet of another workbook by name (not computed here, "[book]sheet").
// False when the span names no sheet (a deleted sheet or a workbook-level span).
bool xlsBiffFormula::setSheetSpan(xlsToken* t, int32_t book, int32_t first, int32_t last) {
  if (book < 0 || static_cast<size_t>(book) >= supBooks_.size()) return false;
  const xlsBiffSupBook& sb = supBooks_[static_cast<size_t>(book)];
  if (first < 0 || last < 0) return false;
  if (first > last) std::swap(first, last);
  if (sb.self) {
    const int32_t count = owner_ != nullptr ? owner_->getCount() : 0;
    if (last >= count) return false;
    t->sheet1 = static_cast<int16_t>(first);
    t->sheet2 = static_cast<int16_t>(last);
    t->sheetText.clear();
    appendUtf8(t->sheetText, owner_->getSheet(first)->getName());
    if (last != first) {
      t->sheetText.push_back(':');
      appendUtf8(t->sheetText, owner_->getSheet(last)->getName());
    }
    return true;
  }
  if (sb.kind != 0) return false;
  const xlsBiffSupBook& root = sb.entry >= 0 && static_cast<size_t>(sb.entry) < supBooks_.size()
                                   ? supBooks_[static_cast<size_t>(sb.entry)]
                                   : sb;
  if (static_cast<size_t>(last) >= root.sheetNames.size()) return false;
  t->sheet1 = t->sheet2 = -1;
  t->sheetText = "[" + bookTextOf(book) + "]" + root.sheetNames[static_cast<size_t>(first)];
  if (last != first) t->sheetText += ":" + root.sheetNames[static_cast<size_t>(last)];
  return true;
}

bool xlsBiffFormula::decodeToken(uint8_t b, std::vector<xlsToken>* out, std::vector<Group>* groups,
                                 std::vector<int32_t>* roots, int32_t* status) {
  // roots holds, per operand, the first token of its expression and the
  // token that ends it, as pairs.
  std::vector<int32_t>& st = *roots;
  auto operands = [&st]() { return static_cast<int32_t>(st.size() / 2); };
  auto push = [&](xlsToken t, int32_t start) {
    const int32_t at = static_cast<int32_t>(out->size());
    out->push_back(std::move(t));
    st.push_back(start < 0 ? at : start);
    st.push_back(at);
  };
  auto pushOperand = [&](xlsToken t) { push(std::move(t), -1); };
  auto constant = [&](int32_t type, double number) {
    xlsToken t;
    t.code = static_cast<uint8_t>(type);
    t.number = number;
    pushOperand(std::move(t));
  };
  // A call of argc operands; false when the stack lacks them.
  auto call = [&](int32_t index, int32_t argc) -> bool {
    if (operands() < argc) {
      *status = kDecodeBad;
      return false;
    }
    xlsToken t;
    t.code = kPtgFuncVar;
    t.function = static_cast<int16_t>(index);
    t.argCount = static_cast<uint16_t>(argc);
    const size_t firstArg = st.size() - 2 * static_cast<size_t>(argc);
    const int32_t start = argc > 0 ? st[firstArg] : -1;
    const int32_t self = static_cast<int32_t>(out->size());
    if (index == xlsFunctionInfo::kCallByName) {
      // The first argument is the name of the function called.
      xlsToken* name = argc > 0 ? &(*out)[static_cast<size_t>(st[firstArg + 1])] : nullptr;
      if (name == nullptr || name->code != kPtgName || st[firstArg] != st[firstArg + 1]) {
        *status = kDecodeBad;
        return false;
      }
      t.text = name->text;
      name->code = kRemoved;
      t.argCount = static_cast<uint16_t>(argc - 1);
    }
    if ((index == 1 || index == 100) && !groups->empty() && argc >= 2) {
      Group& g = groups->back();
      if (g.attr == (index == 1 ? kAttrIf : kAttrChoose) && g.at > start) {
        const int32_t end = self + 1;
        xlsToken& attr = (*out)[static_cast<size_t>(g.at)];
        if (static_cast<int32_t>(g.gotos.size()) == argc - 1) {
          for (int32_t gt : g.gotos) (*out)[static_cast<size_t>(gt)].jump = end;
          if (index == 1) {
            attr.jump = argc >= 3 ? g.gotos[0] + 1 : end;
            attr.jumps.assign(1, end);
          } else {
            attr.jumps.assign(1, g.at + 1);
            for (size_t k = 0; k + 1 < g.gotos.size(); ++k) attr.jumps.push_back(g.gotos[k] + 1);
            attr.jump = end;
          }
        } else {
          attr.code = kRemoved;
          for (int32_t gt : g.gotos) (*out)[static_cast<size_t>(gt)].code = kRemoved;
        }
        groups->pop_back();
      }
    }
    st.resize(firstArg);
    push(std::move(t), start);
    return true;
  };

  const uint8_t code = b >= 0x40 && b < 0x60 ? b - 0x20 : (b >= 0x60 && b < 0x80 ? b - 0x40 : b);
  switch (code) {
    case 0x15: {  // parentheses around the last expression
      for (size_t i = out->size(); i-- > 0;) {
        xlsToken& last = (*out)[i];
        if (last.code == kRemoved) continue;
        if (last.parens < 255) ++last.parens;
        break;
      }
      return true;
    }
    case kPtgMissArg: {
      xlsToken t;
      t.code = kPtgMissArg;
      pushOperand(std::move(t));
      return true;
    }
    case kPtgStr: {
      xlsToken t;
      t.code = kPtgStr;
      readStringInto(&t.text, false, false);
      pushOperand(std::move(t));
      return true;
    }
    case kPtgAttr: {
      const uint8_t grbit = readByte();
      const uint16_t data = readUInt16();
      xlsToken t;
      t.code = kPtgAttr;
      if (grbit & 0x10) return call(4, 1);  // SUM of one argument
      const int32_t at = static_cast<int32_t>(out->size());
      if (grbit == 0 || (grbit & 0x08)) {
        t.attr = kAttrGoto;
        if (groups->empty()) return true;  // a jump of no call: nothing to keep
        groups->back().gotos.push_back(at);
      } else if (grbit & 0x02) {
        t.attr = kAttrIf;
        groups->push_back(Group{kAttrIf, at, {}});
      } else if (grbit & 0x04) {
        t.attr = kAttrChoose;
        groups->push_back(Group{kAttrChoose, at, {}});
        skip((static_cast<int32_t>(data) + 1) * 2);
      } else {
        return true;  // volatile, space and the other attributes carry no token
      }
      out->push_back(std::move(t));
      return true;
    }
    case 0x1A: {  // BIFF5: the sheet the names after it belong to
      const int32_t ixals = peekInt16(6);
      currentBiff5Sheet_ =
          ixals >= 1 && static_cast<size_t>(ixals) <= biff5ExternSheets_.size() ? ixals - 1 : -1;
      int32_t book = -1, s1 = 0, s2 = 0;
      nameSheetBook_ = sheetRangeBiff5(ixals, ixals, ixals, &book, &s1, &s2) ? book : -1;
      skip(10);
      return true;
    }
    case 0x1B:
      currentBiff5Sheet_ = -1;
      nameSheetBook_ = -1;
      skip(4);
      return true;
    case kPtgErr:
      constant(kPtgErr, fromBiffError(readByte()));
      return true;
    case kPtgBool:
      constant(kPtgBool, readByte() != 0 ? 1 : 0);
      return true;
    case 0x1E:
      constant(kPtgNum, readUInt16());
      return true;
    case kPtgNum:
      constant(kPtgNum, readDouble());
      return true;
    case kPtgArray: {
      skip(7);
      xlsToken t;
      if (!readArrayConstant(&t)) {
        *status = kDecodeBad;
        return false;
      }
      pushOperand(std::move(t));
      return true;
    }
    case 0x21: {  // a call of a function of fixed argument count
      const int32_t index = readInt16();
      const xlsFunctionInfo* f = xlsFunctionTable::instance().getByIndex(index);
      if (f == nullptr || (f->isVariable() && f->getMinArgs() != f->getMaxArgs())) {
        *status = kDecodeNull;
        return false;
      }
      return call(index, f->getMinArgs());
    }
    case kPtgFuncVar: {
      const int32_t argc = readByte() & 0x7F;  // bit 7: the prompt flag
      const int32_t index = readInt16();       // bit 15: a command, not a worksheet function
      const xlsFunctionInfo* f =
          index >= 0 ? xlsFunctionTable::instance().getByIndex(index) : nullptr;
      if (f == nullptr || argc < f->getMinArgs() || argc > f->getMaxArgs()) {
        *status = kDecodeNull;
        return false;
      }
      return call(index, argc);
    }
    case kPtgName: {
      const int32_t index = peekUInt16(0);
      skip(mode == 1 ? 14 : 4);
      xlsToken t;
      const bool named = mode == 1 && nameSheetBook_ >= 0 && currentBiff5Sheet_ >= 0
                             ? externalName(&t, nameSheetBook_, index - 1, true)
                             : definedName(&t, index - 1);
      if (!named)
        constant(kPtgErr, 5);
      else
        pushOperand(std::move(t));
      return true;
    }
    case kPtgRef:
    case 0x2C:
    case kPtgArea:
    case 0x2D: {
      const bool isArea = code == kPtgArea || code == 0x2D;
      skip(readRef(0, isArea, code >= 0x2C));
      xlsToken t;
      t.code = isArea ? kPtgArea : kPtgRef;
      setReference(&t, isArea, code >= 0x2C);
      pushOperand(std::move(t));
      return true;
    }
    case 0x26: {  // a reference computed once; its areas follow the stream
      skip(getPayloadSize(code));
      const int32_t saved = cursor;
      cursor = arrayPos_;
      needExtra(2);
      const int32_t count = readUInt16();
      needExtra(count * (mode == 1 ? 6 : 8));
      skip(count * (mode == 1 ? 6 : 8));
      arrayPos_ = cursor;
      cursor = saved;
      return true;
    }
    case 0x27:
    case 0x28:
    case 0x29:
    case 0x2E:
    case 0x2F:
      skip(getPayloadSize(code));  // the expression inside follows as tokens
      return true;
    case 0x2A:
    case 0x2B:
    case 0x3C:
    case 0x3D: {
      static const int32_t kBiff5[4] = {3, 6, 17, 20};
      const int32_t which = code == 0x2A ? 0 : code == 0x2B ? 1 : code == 0x3C ? 2 : 3;
      skip(mode == 1 ? kBiff5[which] : getPayloadSize(code));
      constant(kPtgErr, 4);
      return true;
    }
    case 0x39:
      return decodeNameX(out, roots);
    case kPtgRef3d:
    case kPtgArea3d: {
      const bool isArea = code == kPtgArea3d;
      int32_t book = -1, s1 = 0, s2 = 0, offset = 2;
      bool known = true;
      if (mode == 1) {
        known = sheetRangeBiff5(peekInt16(0), peekInt16(10), peekInt16(12), &book, &s1, &s2);
        offset = 14;
      } else {
        const int32_t ixti = peekInt16(0);
        if (ixti >= 0 && static_cast<size_t>(ixti) < externSheets_.size() &&
            externSheets_[static_cast<size_t>(ixti)].book >= 0) {
          const xlsBiffXti& x = externSheets_[static_cast<size_t>(ixti)];
          book = x.book, s1 = x.first, s2 = x.last;
        } else {
          book = findSelfBook(), s1 = s2 = 0;  // an entry the table lacks: the first sheet
        }
      }
      const int32_t n = readRef(offset, isArea, (flags & kFlagAbsolute) == 0);
      skip(n + offset);
      if (!known) return true;  // no such external sheet: the reference is dropped
      xlsToken t;
      t.code = isArea ? kPtgArea3d : kPtgRef3d;
      setReference(&t, isArea, false);
      if (!setSheetSpan(&t, book, s1, s2)) {
        constant(kPtgErr, 4);
        return true;
      }
      pushOperand(std::move(t));
      return true;
    }
    default: {
      const xlsOperatorInfo* op = code < 0x20 ? findOperator(b) : nullptr;
      const int32_t need = op == nullptr ? 0 : (isUnary(b) ? 1 : 2);
      if (op == nullptr || operands() < need) {
        *status = kDecodeBad;
        return false;
      }
      xlsToken t;
      t.code = b;
      const int32_t start = st[st.size() - 2 * static_cast<size_t>(need)];
      st.resize(st.size() - 2 * static_cast<size_t>(need));
      push(std::move(t), start);
      return true;
    }
  }
}

// A name token for the workbook's defined name i; false when there is none.
bool xlsBiffFormula::definedName(xlsToken* t, int32_t i) {
  if (owner_ == nullptr || i < 0 || i >= owner_->getNameCount()) return false;
  const xlsName* name = static_cast<const xlsName*>(owner_->getNameAt(i));
  if (name == nullptr) return false;
  t->code = kPtgName;
  t->text.clear();
  appendUtf8(t->text, name->getName());
  t->sheet1 = t->sheet2 = static_cast<int16_t>(name->getScope() > 0 ? name->getScope() - 1 : -1);
  return !t->text.empty();
}

// A name token for name i of a book of the table: this workbook's defined
// name, an add-in function's name, or another workbook's name as "book!name".
// With biff5 the number is first mapped through the sheet entry's names.
bool xlsBiffFormula::externalName(xlsToken* t, int32_t book, int32_t i, bool biff5) {
  if (biff5) {
    if (currentBiff5Sheet_ < 0 ||
        static_cast<size_t>(currentBiff5Sheet_) >= biff5ExternSheets_.size())
      return false;
    const std::vector<int16_t>& map =
        biff5ExternSheets_[static_cast<size_t>(currentBiff5Sheet_)].nameIndices;
    if (i < 0 || static_cast<size_t>(i) >= map.size()) return false;
    i = map[static_cast<size_t>(i)];
  }
  if (book < 0 || static_cast<size_t>(book) >= supBooks_.size()) return false;
  const xlsBiffSupBook& sb = supBooks_[static_cast<size_t>(book)];
  if (sb.self) return definedName(t, i);
  if (i < 0 || static_cast<size_t>(i) >= sb.names.size()) return false;
  t->code = kPtgName;
  t->text = sb.kind != 0 ? sb.names[static_cast<size_t>(i)].name
                         : bookTextOf(book) + "!" + sb.names[static_cast<size_t>(i)].name;
  t->sheet1 = t->sheet2 = -1;
  return !sb.names[static_cast<size_t>(i)].name.empty();
}

bool xlsBiffFormula::decodeNameX(std::vector<xlsToken>* out, std::vector<int32_t>* roots) {
  xlsToken t;
  bool named = false;
  if (mode == 1) {
    const int32_t ixals = peekInt16(0);
    const int32_t n = peekUInt16(10) - 1;
    skip(24);
    if (ixals < 1) {
      named = definedName(&t, n);
    } else {
      if (static_cast<size_t>(ixals) > biff5ExternSheets_.size()) return true;  // dropped
      const int32_t saved = currentBiff5Sheet_;
      currentBiff5Sheet_ = ixals - 1;
      const int32_t book = biff5ExternSheets_[static_cast<size_t>(ixals - 1)].book;
      const std::vector<int16_t>& map =
          biff5ExternSheets_[static_cast<size_t>(ixals - 1)].nameIndices;
      const bool mapped = n >= 0 && static_cast<size_t>(n) < map.size();
      named = mapped && externalName(&t, book, n, true);
      currentBiff5Sheet_ = saved;
      if (!mapped) return true;  // dropped
    }
  } else {
    const int32_t ixti = peekInt16(0);
    const int32_t n = peekUInt16(2) - 1;
    skip(6);
    if (ixti >= 0 && static_cast<size_t>(ixti) < externSheets_.size())
      named = externalName(&t, externSheets_[static_cast<size_t>(ixti)].book, n, false);
  }
  if (!named) {
    t = xlsToken();
    t.code = kPtgErr;
    t.number = 5;  // a name the tables do not hold: no such name
  }
  const int32_t at = static_cast<int32_t>(out->size());
  out->push_back(std::move(t));
  roots->push_back(at);
  roots->push_back(at);
  return true;
}

const xlsFormula* xlsBiffFormula::keep(std::unique_ptr<xlsFormula> formula) {
  if (manager_ != nullptr) return manager_->adoptFormula(std::move(formula));
  own_.push_back(std::move(formula));
  return own_.back().get();
}

const xlsFormula* xlsBiffFormula::errorFormula(int32_t row, int32_t col) {
  std::unique_ptr<xlsFormula> f(new xlsFormula());
  xlsFormulaBuilder builder;
  builder.beginFormula(f.get(), row, col);
  xlsToken t;
  t.code = kPtgErr;
  t.number = 8;
  builder.appendToken(t, 1);
  builder.finishFormula();
  return keep(std::move(f));
}

const xlsFormula* xlsBiffFormula::decode(const std::vector<uint8_t>& bytes, int32_t start,
                                         int32_t length, int32_t row, int32_t col,
                                         int32_t decodeFlags) {
  if (start < 0 || length < 0 || static_cast<size_t>(start) > bytes.size())
    return errorFormula(row, col);
  // Decoding only reads the bytes.
  attach(const_cast<std::vector<uint8_t>*>(&bytes));
  cursor = start;
  tokenEnd_ = start + length;
  const xlsFormula* f = decodeBytes(row, col, decodeFlags);
  useOwnBuffer();
  return f;
}

const xlsFormula* xlsBiffFormula::decodeRecord(int32_t length, int32_t row, int32_t col,
                                               int32_t decodeFlags, XlsRecordReader* reader) {
  if (reader == nullptr || length < 0) return errorFormula(row, col);
  scratch_.assign(static_cast<size_t>(length), 0);
  int32_t got = 0;
  if (length > 0 && reader->takePushedByte(&scratch_[0])) got = 1;
  got += std::max(0, reader->read(scratch_.data() + got, length - got));
  scratch_.resize(static_cast<size_t>(got));  // a short record: the decode runs off its end
  attach(&scratch_);
  recordReader_ = reader;
  cursor = 0;
  tokenEnd_ = length;
  const xlsFormula* f = decodeBytes(row, col, decodeFlags);
  recordReader_ = nullptr;
  useOwnBuffer();
  return f;
}

const xlsFormula* xlsBiffFormula::decodeBytes(int32_t row, int32_t col, int32_t decodeFlags) {
  baseRow = row;
  baseCol = col;
  flags = decodeFlags;
  clearOverrun();
  arrayPos_ = tokenEnd_;
  shared_ = (decodeFlags & kDecodeShared) != 0;
  anchorRow_ = anchorCol_ = 0;
  currentBiff5Sheet_ = -1;
  nameSheetBook_ = -1;
  if (cursor < tokenEnd_ && peekByte(0) == 1) {  // the cell holds a shared or array formula
    skip(1);
    if (mode == 3) {
      anchorRow_ = peekInt32(0) & 0x7FFFFFFF;
      anchorCol_ = peekUInt16(4) & 0x7FFF;
      skip(6);
    } else {
      anchorRow_ = readUInt16();
      anchorCol_ = readUInt16();
    }
    shared_ = true;
  }
  std::vector<xlsToken> out;
  std::vector<Group> groups;
  std::vector<int32_t> roots;
  int32_t status = kDecodeOk;
  while (cursor < tokenEnd_) {
    const uint8_t b = readByte();
    if (!decodeToken(b, &out, &groups, &roots, &status)) break;
    if (isOverrun() || cursor > tokenEnd_) {
      status = kDecodeBad;
      break;
    }
  }
  if (isOverrun()) status = kDecodeBad;
  if (status == kDecodeNull) return nullptr;
  if (status == kDecodeOk && out.empty() && roots.empty() && shared_) return nullptr;
  if (status != kDecodeOk || roots.size() != 2) return errorFormula(row, col);
  // Attributes no call closed carry no jump.
  for (const Group& g : groups) {
    out[static_cast<size_t>(g.at)].code = kRemoved;
    for (int32_t gt : g.gotos) out[static_cast<size_t>(gt)].code = kRemoved;
  }
  // Drop the removed tokens; jump targets follow the tokens they name.
  std::vector<int32_t> remap(out.size() + 1);
  int32_t kept = 0;
  for (size_t i = 0; i < out.size(); ++i) {
    remap[i] = kept;
    if (out[i].code != kRemoved) ++kept;
  }
  remap[out.size()] = kept;
  auto moved = [&remap](int32_t to) {
    return to < 0 || static_cast<size_t>(to) >= remap.size() ? to : remap[static_cast<size_t>(to)];
  };
  std::unique_ptr<xlsFormula> f(new xlsFormula());
  xlsFormulaBuilder builder;
  builder.beginFormula(f.get(), row, col);
  for (xlsToken& t : out) {
    if (t.code == kRemoved) continue;
    if (t.code == kPtgAttr) {
      t.jump = moved(t.jump);
      for (int32_t& j : t.jumps) j = moved(j);
    }
    int32_t delta = 1;
    if (t.code == kPtgAttr) {
      delta = 0;
    } else if (t.code == kPtgFuncVar) {
      delta = 1 - t.argCount;
    } else if (t.code < 0x20 && t.code != kPtgMissArg && t.code != kPtgStr && t.code != kPtgErr &&
               t.code != kPtgBool && t.code != kPtgNum) {
      delta = isUnary(t.code) ? 0 : -1;
    }
    builder.appendToken(t, delta);
  }
  if (builder.finishFormula() == nullptr) return errorFormula(row, col);
  return keep(std::move(f));
}
