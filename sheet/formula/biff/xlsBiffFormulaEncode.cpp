// Encoding of formulas into BIFF token streams.
//
// Token classes: the stored form gives every operand token the class its
// consumer expects (reference 0x20, value 0x40, array 0x60). They follow
// from the operand structure: a function's argument takes the class of its
// table entry, arithmetic takes values, the reference operators take
// references, and the formula's result is a value. A function's own token
// takes a value class unless it returns a reference.
#include <algorithm>
#include <cmath>

#include "sheet/formula/biff/xlsBiffFormula.h"
#include "sheet/formula/functions/xlsFunctionTable.h"
#include "sheet/formula/xlsOperatorInfo.h"
#include "sheet/book/xlsBook.h"
#include "sheet/notes/xlsName.h"
#include "sheet/book/xlsSheet.h"

namespace {
constexpr int32_t kMaxBiffArgs = 30;

}  // namespace

// The sheet part of a 3-D reference: the XTI index (BIFF8 and the wide
// layout) or, in BIFF5, the one's complement of the first sheet of this
// workbook and the sheet span. False when the reference cannot be stored.
bool xlsBiffFormula::emitSheetPart(const xlsToken& t) {
  int32_t book = -1, first = t.sheet1, last = t.sheet2;
  if (t.sheet1 >= 0) {
    book = findSelfBook();
  } else if (!t.sheetText.empty() && t.sheetText[0] == '[' && mode != 1) {
    const size_t close = t.sheetText.find(']');
    if (close == std::string::npos) return false;
    const std::string name = t.sheetText.substr(1, close - 1);
    const std::string sheets = t.sheetText.substr(close + 1);
    const size_t colon = sheets.find(':');
    const std::string s1 = sheets.substr(0, colon);
    const std::string s2 = colon == std::string::npos ? s1 : sheets.substr(colon + 1);
    for (size_t i = 0; i < supBooks_.size() && book < 0; ++i) {
      const xlsBiffSupBook& sb = supBooks_[i];
      if (!sb.self && sb.kind == 0 && sb.entry == static_cast<int32_t>(i) && bookTextOfIs(i, name))
        book = static_cast<int32_t>(i);
    }
    if (book < 0) {
      addSupBook(false, 0, name, std::vector<std::string>());
      book = static_cast<int32_t>(supBooks_.size()) - 1;
    }
    first = sheetIndexIn(book, s1);
    last = sheetIndexIn(book, s2);
  } else {
    return false;
  }
  if (mode == 1) {
    writeUInt16(~first);
    writeZeros(6);
    writeUInt16(1);
    writeUInt16(first);
    writeUInt16(last);
    return true;
  }
  const int32_t ixti = findOrAddXti(book, first, last);
  if (ixti < 0) return false;
  writeUInt16(ixti);
  return true;
}

bool xlsBiffFormula::bookTextOfIs(size_t book, const std::string& name) const {
  return bookTextOf(static_cast<int32_t>(book)) == name;
}

int32_t xlsBiffFormula::sheetIndexIn(int32_t book, const std::string& sheet) {
  std::vector<std::string>& names = supBooks_[static_cast<size_t>(book)].sheetNames;
  for (size_t k = 0; k < names.size(); ++k) {
    if (names[k] == sheet) return static_cast<int32_t>(k);
  }
  names.push_back(sheet);
  supBooks_[static_cast<size_t>(book)].sheetMap.push_back(static_cast<int32_t>(names.size()) - 1);
  return static_cast<int32_t>(names.size()) - 1;
}

// The name token of a call by name: a name the workbook defines, else an
// external name of the add-in functions' link (added on first use; in
// BIFF5 through an add-in EXTERNSHEET entry, its names numbered there).
bool xlsBiffFormula::emitCallName(const std::string& name) {
  if (name.empty()) return false;
  if (mode == 1) return emitCallNameBiff5(name);
  if (owner_ != nullptr) {
    const KrString text = utf8ToKrString(name.data(), name.size());
    for (int32_t k = 0; k < owner_->getNameCount(); ++k) {
      const xlsName* n = static_cast<const xlsName*>(owner_->getNameAt(k));
      if (n == nullptr || n->getScope() != 0 || !xlsSheet::sameName(n->getName(), text)) continue;
      writeByte((kPtgName & 0x1F) | 0x20);
      writeUInt16(k + 1);
      writeUInt16(0);
      return true;
    }
  }
  int32_t book = -1;
  for (size_t i = 0; i < supBooks_.size() && book < 0; ++i) {
    if (supBooks_[i].kind == 1 && supBooks_[i].entry == static_cast<int32_t>(i)) book = static_cast<int32_t>(i);
  }
  if (book < 0) {
    addSupBook(false, 1, std::string(), std::vector<std::string>());
    book = static_cast<int32_t>(supBooks_.size()) - 1;
  }
  std::vector<xlsBiffSupBook::ExternName>& names = supBooks_[static_cast<size_t>(book)].names;
  int32_t index = -1;
  const KrString wanted = utf8ToKrString(name.data(), name.size());
  for (size_t k = 0; k < names.size() && index < 0; ++k) {
    const std::string& known = names[k].name;
    if (xlsSheet::sameName(utf8ToKrString(known.data(), known.size()), wanted)) index = static_cast<int32_t>(k);
  }
  if (index < 0) {
    if (names.size() >= 0xFFFF) return false;
    xlsBiffSupBook::ExternName n;
    n.name = name;
    names.push_back(std::move(n));
    index = static_cast<int32_t>(names.size()) - 1;
  }
  // The add-in link has no sheets: its XTI spans the marker sheet 0xFFFE.
  const int32_t ixti = findOrAddXti(book, -2, -2);
  if (ixti < 0) return false;
  writeByte(0x39);
  writeUInt16(ixti);
  writeUInt16(index + 1);
  writeUInt16(0);
  return true;
}

bool xlsBiffFormula::emitCallNameBiff5(const std::string& name) {
  if (owner_ != nullptr) {
    const KrString text = utf8ToKrString(name.data(), name.size());
    for (int32_t k = 0; k < owner_->getNameCount(); ++k) {
      const xlsName* n = static_cast<const xlsName*>(owner_->getNameAt(k));
      if (n == nullptr || n->getScope() != 0 || !xlsSheet::sameName(n->getName(), text)) continue;
      // A name of this workbook: no EXTERNSHEET entry (index 0).
      writeByte((kPtgName & 0x1F) | 0x20);
      writeUInt16(k + 1);
      writeZeros(12);
      return true;
    }
  }
  int32_t entry = -1;
  for (size_t i = 0; i < biff5ExternSheets_.size() && entry < 0; ++i) {
    if (biff5ExternSheets_[i].kind == 0x3A) entry = static_cast<int32_t>(i);
  }
  if (entry < 0) {
    if (biff5ExternSheets_.size() >= 0x7FFF) return false;
    xlsBiff5ExternSheet addIn;
    addIn.kind = 0x3A;
    addBiff5ExternSheet(lastBiff5Id_, -2, addIn);
    entry = static_cast<int32_t>(biff5ExternSheets_.size()) - 1;
  }
  xlsBiff5ExternSheet& e = biff5ExternSheets_[static_cast<size_t>(entry)];
  if (e.book < 0 || static_cast<size_t>(e.book) >= supBooks_.size()) return false;
  const std::vector<xlsBiffSupBook::ExternName>& names = supBooks_[static_cast<size_t>(e.book)].names;
  const KrString wanted = utf8ToKrString(name.data(), name.size());
  int32_t index = -1;
  for (size_t k = 0; k < e.nameIndices.size() && index < 0; ++k) {
    const int32_t at = e.nameIndices[k];
    if (at < 0 || static_cast<size_t>(at) >= names.size()) continue;
    const std::string& known = names[static_cast<size_t>(at)].name;
    if (xlsSheet::sameName(utf8ToKrString(known.data(), known.size()), wanted)) index = static_cast<int32_t>(k);
  }
  if (index < 0) {
    if (e.nameIndices.size() >= 0x7FFF || names.size() >= 0x7FFF) return false;
    currentBook_ = e.book;
    currentBiff5Sheet_ = entry;
    addExternName(name, 0, nullptr);
    index = static_cast<int32_t>(biff5ExternSheets_[static_cast<size_t>(entry)].nameIndices.size()) - 1;
  }
  writeByte(0x39);
  writeUInt16(entry + 1);
  writeZeros(8);
  writeUInt16(index + 1);
  writeZeros(12);
  return true;
}

// One token's bytes; false when it has no stored form (the formula then
// becomes the fallback constant).
bool xlsBiffFormula::emitToken(const xlsFormula& f, size_t i, uint8_t cls) {
  const xlsToken& t = f.tokens[i];
  const bool relativeMode = (flags & kFlagAbsolute) == 0;
  switch (t.code) {
    case kPtgNum: {
      const double v = t.number;
      if (v >= 0 && v <= 65535 && v == std::floor(v)) {
        writeByte(0x1E);
        writeUInt16(static_cast<int32_t>(v));
      } else {
        writeByte(kPtgNum);
        writeDouble(v);
      }
      return true;
    }
    case kPtgStr: {
      const std::vector<uint16_t> units = utf8ToUnits(t.text);
      writeByte(kPtgStr);
      return writeString(units.data(), static_cast<int32_t>(units.size()), false);
    }
    case kPtgBool:
      writeByte(kPtgBool);
      writeByte(t.number != 0 ? 1 : 0);
      return true;
    case kPtgErr:
      writeByte(kPtgErr);
      writeByte(toBiffError(static_cast<int32_t>(t.number)));
      return true;
    case kPtgMissArg:
      writeByte(kPtgMissArg);
      return true;
    case kPtgArray:
      if (t.col2 > 255 || t.row2 > 0xFFFF) return false;
      writeByte(cls);  // ptgArray: code 0 under the class bits
      writeZeros(7);
      writeArrayConstant(t.array, t.row2 + 1, t.col2 + 1);
      return true;
    case kPtgName: {
      int32_t index = -1;
      if (owner_ != nullptr) {
        const KrString text = utf8ToKrString(t.text.data(), t.text.size());
        for (int32_t k = 0; k < owner_->getNameCount() && index < 0; ++k) {
          const xlsName* name = static_cast<const xlsName*>(owner_->getNameAt(k));
          const int32_t scope = t.sheet1 >= 0 ? t.sheet1 + 1 : 0;
          if (name != nullptr && name->getScope() == scope &&
              xlsSheet::sameName(name->getName(), text))
            index = k;
        }
      }
      if (index < 0) {  // a name the workbook does not define: it computes as #NAME?
        writeByte(kPtgErr);
        writeByte(toBiffError(5));
        return true;
      }
      writeByte((kPtgName & 0x1F) | cls);
      writeUInt16(index + 1);
      writeUInt16(0);
      if (mode == 1) writeZeros(10);
      return true;
    }
    case kPtgRef:
    case kPtgArea: {
      const bool isArea = t.code == kPtgArea;
      const uint8_t base = static_cast<uint8_t>((t.code & 0x1F) + (relativeMode ? 8 : 0));
      writeByte(base | cls);
      writeReference(t, isArea, isArea ? 0x0B | cls : 0x0A | cls, f.baseRow, f.baseColumn, -1);
      return true;
    }
    case kPtgRef3d:
    case kPtgArea3d: {
      const int32_t start = cursor;
      const bool isArea = t.code == kPtgArea3d;
      writeByte((t.code & 0x1F) | cls);
      if (!emitSheetPart(t)) {
        cursor = start;
        writeByte(kPtgErr);
        writeByte(toBiffError(4));
        return true;
      }
      const int32_t patch = start - cursor;
      writeReference(t, isArea, isArea ? 0x1D | cls : 0x1C | cls, f.baseRow, f.baseColumn, patch);
      return true;
    }
    case kPtgFuncVar: {
      if (t.function == xlsFunctionInfo::kCallByName) {
        // A call by name: its name token went before the arguments; the
        // call counts it among them.
        if (t.text.empty() || t.argCount + 1 > kMaxBiffArgs) return false;
        writeByte((kPtgFuncVar & 0x1F) | cls);
        writeByte(t.argCount + 1);
        writeUInt16(xlsFunctionInfo::kCallByName);
        return true;
      }
      const xlsFunctionInfo* info = xlsFunctionTable::instance().getByIndex(t.function);
      if (info == nullptr || t.argCount > kMaxBiffArgs) return false;
      if (t.function == 4 && t.argCount == 1) {  // SUM of one argument: the sum attribute
        writeByte(kPtgAttr);
        writeByte(0x10);
        writeUInt16(0);
      } else if (!info->isVariable()) {
        writeByte(0x01 | cls);
        writeUInt16(t.function);
      } else {
        writeByte((kPtgFuncVar & 0x1F) | cls);
        writeByte(t.argCount);
        writeUInt16(t.function);
      }
      return true;
    }
    case kPtgAttr: {
      if (t.attr == kAttrGoto) {
        writeByte(kPtgAttr);
        writeByte(0x08);
        addJumpFixup(t.jump, -1);
      } else if (t.attr == kAttrIf && !t.jumps.empty()) {
        writeByte(kPtgAttr);
        writeByte(0x02);
        // Without an else value the condition's FALSE stays: the jump ends at the call.
        addJumpFixup(t.jump == t.jumps[0] && t.jump > 0 ? t.jump - 1 : t.jump, 0);
      } else if (t.attr == kAttrChoose) {
        const int32_t cases = static_cast<int32_t>(t.jumps.size());
        ensureCapacity(4 + 2 * cases + 2);
        writeByte(kPtgAttr);
        writeByte(0x04);
        writeUInt16(cases);
        for (int32_t k = 0; k < cases; ++k)
          addJumpFixup(t.jumps[static_cast<size_t>(k)], 2 * (k + 1));
        addJumpFixup(t.jump, 2 * (cases - 1));
      }
      return true;
    }
    default:
      if (findOperator(t.code) != nullptr) {
        writeByte(t.code);
        return true;
      }
      return false;
  }
}

// Relative parts are written as their distance from the formula's base cell.
void xlsBiffFormula::writeReference(const xlsToken& t, bool isArea, int32_t errorToken,
                                    int32_t formulaRow, int32_t formulaCol, int32_t patch) {
  auto rowOf = [formulaRow](int32_t v, bool rel) { return rel ? v - formulaRow : v; };
  auto colOf = [formulaCol](int32_t v, bool rel) { return rel ? v - formulaCol : v; };
  const bool r1 = (t.relFlags & 1) != 0, c1 = (t.relFlags & 2) != 0;
  const bool r2 = (t.relFlags & 4) != 0, c2 = (t.relFlags & 8) != 0;
  int32_t row1v = rowOf(t.row1, r1), col1v = colOf(t.col1, c1);
  int32_t row2v = rowOf(t.row2, r2), col2v = colOf(t.col2, c2);
  if (t.relFlags & 16) row1v = 0, row2v = maxRow;  // whole columns span the format's rows
  if (t.relFlags & 32) col1v = 0, col2v = maxCol;
  if (isArea)
    writeArea(row1v, col1v, row2v, col2v, r1, c1, r2, c2, patch, errorToken);
  else
    writeRef(row1v, col1v, r1, c1, patch, errorToken);
}

std::vector<std::vector<size_t>> xlsBiffFormula::callNamePlaces(const xlsFormula& f) {
  std::vector<std::vector<size_t>> places;
  const std::vector<xlsToken>& tokens = f.tokens;
  bool any = false;
  for (const xlsToken& t : tokens) any = any || (t.code == kPtgFuncVar && t.function == xlsFunctionInfo::kCallByName);
  if (!any) return places;
  places.resize(tokens.size());
  // The first token of each operand on the stack.
  std::vector<size_t> starts;
  for (size_t i = 0; i < tokens.size(); ++i) {
    const xlsToken& t = tokens[i];
    if (t.code == kPtgAttr) continue;
    size_t need = 0;
    if (xlsTokenIsOperand(t.code)) {
      need = 0;
    } else if (t.code == kPtgFuncVar) {
      need = t.argCount;
    } else {
      need = t.code == kPtgUplus || t.code == kPtgUminus || t.code == kPtgPercent ? 1 : 2;
    }
    need = std::min(need, starts.size());
    const size_t start = need > 0 ? starts[starts.size() - need] : i;
    starts.resize(starts.size() - need);
    starts.push_back(start);
    if (t.code == kPtgFuncVar && t.function == xlsFunctionInfo::kCallByName)
      places[start].insert(places[start].begin(), i);
  }
  return places;
}

int32_t xlsBiffFormula::encode(const xlsFormula* formula, int32_t row, int32_t col,
                               int32_t encodeFlags, uint32_t formatMask) {
  if (formula == nullptr) return -1;
  useOwnBuffer();
  baseRow = row;
  baseCol = col;
  flags = encodeFlags;
  errorFlag = 0;
  cursor = 0;
  parenCount = 0;
  clearJumpFixups();
  if (extra() != nullptr) extra()->cursor = 0;
  ensureCapacity(1024);
  if (formula->isVolatile() && !isWide) {
    writeByte(kPtgAttr);
    writeByte(0x01);
    writeUInt16(0);
  }
  int32_t result = kWritten;
  const std::vector<uint8_t> classes = xlsTokenClasses(*formula);
  const std::vector<xlsToken>& tokens = formula->tokens;
  const bool typed = formula->typed.size() == tokens.size();
  // The calls by name whose name token goes before token i: the first
  // token of the call's first argument (the call itself without any),
  // outer calls first.
  const std::vector<std::vector<size_t>> callNames = callNamePlaces(*formula);
  for (size_t i = 0; i < tokens.size(); ++i) {
    // A typed token writes the tokens it stands for (a fused one two).
    const xlsTypedToken* typedToken = typed ? formula->typed[i].get() : nullptr;
    if (typedToken != nullptr && typedToken->getSpan() > tokens.size() - i) typedToken = nullptr;
    if (typedToken != nullptr && !callNames.empty()) {
      for (size_t k = i + 1; k < i + typedToken->getSpan(); ++k)
        if (!callNames[k].empty()) typedToken = nullptr;
    }
    const size_t span = typedToken != nullptr ? typedToken->getSpan() : 1;
    bool fallback = false;
    if (!callNames.empty()) {
      for (size_t c : callNames[i]) {
        ensureCapacity(16);
        if (!emitCallName(tokens[c].text)) fallback = true;
      }
    }
    for (size_t k = i; k < i + span; ++k) {
      const xlsToken& t = tokens[k];
      if (t.code != kPtgFuncVar) continue;
      const xlsFunctionInfo* info = xlsFunctionTable::instance().getByIndex(t.function);
      if (info != nullptr && (info->getFormatMask() & formatMask) != 0) {
        result = kWrittenMasked;
        if ((info->getFormatExtraMask() & formatMask) != 0) fallback = true;
      }
    }
    ensureCapacity(256);
    if (!fallback) {
      fallback = typedToken != nullptr ? !typedToken->emit(*this, *formula, i, &classes[i])
                                       : !emitToken(*formula, i, classes[i]);
    }
    if (fallback) {
      // Everything written is dropped: the formula is the constant #N/A.
      cursor = 0;
      if (extra() != nullptr) extra()->cursor = 0;
      clearJumpFixups();
      parenCount = 0;
      errorFlag = 0;
      emitToken(fallback_, 0, 0);
      result = kWrittenFallback;
      break;
    }
    for (size_t k = i; k < i + span; ++k) {
      const xlsToken& t = tokens[k];
      ensureCapacity(t.parens);
      for (uint8_t p = 0; p < t.parens; ++p) writeByte(0x15);
      parenCount += t.parens;
      resolveJumpFixups(static_cast<int32_t>(k) + 1);
    }
    i += span - 1;
  }
  tokenEnd_ = totalSize_ = cursor;
  if (extra() != nullptr && extra()->cursor > 0) {
    ensureCapacity(extra()->cursor);
    appendBytes(*extra()->bytes(), extra()->cursor);
    totalSize_ = cursor;
  }
  return result;
}
