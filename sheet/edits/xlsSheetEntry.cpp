// Cell entry: typed text into cell content, the validation check with its
// rollback, and the number format a new formula cell takes from its result.
#include <algorithm>
#include <cmath>
#include <memory>

#include "font/KrBidi.h"
#include "platform/BSettings.h"

#include "sheet/formula/xlsFormula.h"
#include "sheet/formula/xlsFormulaCell.h"
#include "sheet/formula/xlsFormulaContext.h"
#include "sheet/formula/xlsOperand.h"
#include "sheet/import/XlsOleFile.h"
#include "sheet/book/xlsBook.h"
#include "sheet/book/xlsCacheManager.h"
#include "sheet/book/xlsSheet.h"
#include "sheet/book/xlsSheetOperations.h"
#include "sheet/values/xlsTextBuffer.h"

namespace {
// Counted in KrString units after a leading apostrophe is cut off. An entry of exactly 32767 units
// passes; a longer one is refused before the cell is touched.
constexpr int32_t kMaxEntryUnits = 32767;
constexpr int32_t kCategoryGeneral = 0;
constexpr int32_t kCategoryPercentage = 6;
constexpr int32_t kCategoryText = 9;
constexpr uint16_t kReadingOrderRightToLeft = 2;

// One decider serves the sheets of the whole process, and the last one set wins. While it is null,
// enterText treats a failed check as decision 1, a plain refusal.
xlsSheet::ValidationDecider g_decider = nullptr;

// Converts from unit index from to the end; callers pass 1 to drop the '='. The units are
// collected first and converted in one call, so a character made of two units is not split. A
// start at or past the end gives an empty string.
std::string utf8Of(const KrString& text, int32_t from) {
  std::string out;
  std::vector<uint16_t> units;
  for (int32_t i = from; i < text.length(); ++i) units.push_back(text.at(i).ucs);
  appendUtf8(out, units.data(), static_cast<int32_t>(units.size()));
  return out;
}

// Category priorities of the format guess: a referenced cell's format is
// taken over only from a category above General; Accounting and Text never.
int32_t guessPriority(int32_t category) {
  // Indexed by category, with -1 for anything outside 0 to 9. The caller starts at -1 and compares
  // strictly, so a -1 category cannot win. General scores 0: it can be the best found, but the
  // caller then declines to apply it.
  static const int32_t kPriority[10] = {0, 1, 2, -1, 2, 2, 2, 2, 2, -1};
  return category >= 0 && category < 10 ? kPriority[category] : -1;
}
}  // namespace

// Returns a record of the wanted kind at the position, for the caller to fill. An existing record
// of that kind is reused; otherwise a new one takes its place and inherits its format. If no new
// record can be made the old one comes back, possibly of the other kind, which is why callers that
// want a formula test isFormula() afterwards.
xlsCellRecord* xlsSheet::prepareCell(int32_t row, int32_t col, bool keepForRollback,
                                     bool copyDefaultFormat, bool notify, bool formula) {
  // Cleared on every call, so a caller that asked for rollback must take the pointer out before it
  // prepares another cell.
  savedCell_ = nullptr;
  if (row < 0 || col < 0 || book_ == nullptr) return nullptr;
  xlsCellRecord* old = getCell(row, col);
  // A record other positions share is never written in place.
  if (old != nullptr && old->isShared() && cacheManager_ != nullptr) old = cacheManager_->unshareCell(old, row, col);
  const xlsCellFormat* oldFormat = old != nullptr ? book_->getCellFormatOf(old) : nullptr;
  const xlsValidation* rule =
      oldFormat != nullptr
          ? static_cast<const xlsValidation*>(book_->getValidationAt(oldFormat->validationIndex))
          : nullptr;
  // A rollback record is set aside only for an existing cell whose format carries a rule. Other
  // cells can be overwritten in place, since no check will refuse their entry.
  const bool keep = old != nullptr && keepForRollback && rule != nullptr && rule->hasRule();
  // The views redraw the cell's row; the formula context hears of the cell.
  auto done = [&](xlsCellRecord* cell) {
    if (notify) xlsNotifyRowsChanged(this, row, row, false, false);
    notifyCellPrepared(row, col);
    return cell;
  };
  // With keep set, even a record of the right kind is replaced: writing into it would destroy the
  // value a refusal has to restore.
  if (old != nullptr && !keep && old->isFormula() == formula) return done(old);
  const bool hadCell = old != nullptr;
  // An empty position first gets a plain record. That is enough for a value; a formula goes on
  // below, where the plain record is swapped for a formula cell.
  if (!hadCell) {
    const uint16_t format =
        copyDefaultFormat ? getDefaultFormatIndex(row, col) : xlsCellRecord::kDefaultFormat;
    ensureCells(row, col, row, col, format);
    old = getCell(row, col);
    if (old == nullptr) return nullptr;
    if (!formula) return done(old);
  }
  xlsFormulaContext* context = book_->getFormulaContext();
  xlsCellRecord* fresh = context == nullptr ? nullptr
                         : formula          ? context->createFormulaCell(this, row, col)
                                            : context->createValueCell(this, row, col);
  if (fresh == nullptr) return old;
  // The format index moves to the new record, so the number format and the validation rule reached
  // through it survive the change of kind.
  fresh->setFormatIndex(old->getFormatIndex());
  // The new record takes the position before the old one is released, so the sheet does not point
  // at a released record in between.
  setCellAt(row, col, fresh);
  if (keep)
    savedCell_ = old;  // detached, not deleted: a refused entry puts it back
  else
    old->release();
  return done(fresh);
}

void xlsSheet::setValidationDecider(ValidationDecider decider) { g_decider = decider; }

// The format for a cell that does not exist yet. The column's format wins, and the row's counts
// only where the column has the default one: column default and row 7 gives 7, column 5 and row
// default gives 5.
uint16_t xlsSheet::getDefaultFormatIndex(int32_t row, int32_t col) {
  const xlsRowColInfo* ci = getColumnInfo(col);
  const xlsRowColInfo* ri = getRowInfo(row);
  const int32_t c = ci != nullptr ? ci->formatIndex : xlsCellRecord::kDefaultFormat;
  const int32_t r = ri != nullptr ? ri->formatIndex : xlsCellRecord::kDefaultFormat;
  if (c == xlsCellRecord::kDefaultFormat) return static_cast<uint16_t>(r);
  if (r == xlsCellRecord::kDefaultFormat || r == c || book_ == nullptr)
    return static_cast<uint16_t>(c);
  const xlsCellFormat* column = book_->getCellFormatAt(c);
  if (column == nullptr) return static_cast<uint16_t>(c);
  const int32_t index =
      book_->registerCellFormat(static_cast<xlsCellFormat*>(column->clone(nullptr)));
  return static_cast<uint16_t>(index >= 0 ? index : c);
}

// The text is compiled for the first cell, and its formula is then written out again for each
// other position, so relative references follow the cell. The result reports on the first cell
// alone; a copy that fails does not change it.
int32_t xlsSheet::enterFormulaBlock(int32_t row, int32_t col, int32_t lastRow, int32_t lastCol,
                                    const std::string& text) {
  if (enterFormula(-1, row, col, text) != 1) return 0;
  const xlsCellRecord* source = getCell(row, col);
  const xlsFormula* formula = source != nullptr && source->isFormula()
                                  ? static_cast<const xlsFormulaCell*>(source)->formula()
                                  : nullptr;
  if (formula == nullptr) return 1;
  const uint16_t format = source->getFormatIndex();
  // The far corner is cut to the grid. If it lies before the start, the loops do not run and just
  // the first cell is entered.
  const int32_t rowEnd = std::min(lastRow, xlsLastRow()),
                colEnd = std::min(lastCol, xlsLastColumn());
  for (int32_t r = row; r <= rowEnd; ++r) {
    for (int32_t c = col; c <= colEnd; ++c) {
      // Skipping the source cell also keeps formula valid: entering text there would swap out the
      // formula the loop is still reading.
      if (r == row && c == col) continue;
      enterFormula(-1, r, c, formula->toText(r, c));
      if (xlsCellRecord* copy = getCell(r, c)) copy->setFormatIndex(format);
    }
  }
  return 1;
}

int32_t xlsSheet::enterFormulaText(int32_t row, int32_t col, int32_t lastRow, int32_t lastCol,
                                   const KrString& text) {
  // Text without a leading '=' returns 1 with no cell touched, so a result of 1 does not by itself
  // mean that a formula was entered.
  if (text.length() == 0 || text.at(0).ucs != '=') return 1;
  return enterFormulaBlock(row, col, lastRow, lastCol, utf8Of(text, 1));
}

// Puts one formula into every cell of a block. It is compiled once through the top left cell, and
// the other cells then take that same formula together with the block's corners. Returns 1 on
// success, kEditProtected for a protected block and 0 for other refusals.
int32_t xlsSheet::enterArrayFormula(const xlsRange& blockIn, const KrString& typed) {
  xlsRange block = blockIn;
  block.normalise();
  block.clampToGrid();
  if (book_ == nullptr || block.isInvalid()) return 0;
  // The braces are optional: {=A1} has 5 units, and mid(1, 3) leaves =A1. A lone = is refused on
  // the next line because nothing follows it.
  KrString text = isArrayFormulaText(typed) ? typed.mid(1, typed.length() - 2) : typed;
  if (text.length() < 2 || text.at(0).ucs != '=') return 0;
  // The product is taken in 64 bits, because rows times columns of a large block can exceed 32
  // bits and slip under the limit.
  if (int64_t{block.getRowCount()} * block.getColCount() > kMaxPasteCells) return 0;
  // Protection is checked before the first write, so a protected block is left as it was.
  if (!xlsCheckBlockProtection(this, block, 3)) return kEditProtected;
  if (enterFormula(-1, block.row1, block.col1, utf8Of(text, 1)) != 1) return 0;
  const xlsCellRecord* first = getCell(block.row1, block.col1);
  const xlsFormula* formula =
      first != nullptr && first->isFormula() ? static_cast<const xlsFormulaCell*>(first)->formula() : nullptr;
  if (formula == nullptr) return 0;
  for (int32_t r = block.row1; r <= block.row2; ++r) {
    for (int32_t c = block.col1; c <= block.col2; ++c) {
      // Prepared without a row notification per cell; one notification for the whole block follows
      // the loops.
      xlsCellRecord* cell = prepareCell(r, c, false, true, false, true);
      if (cell == nullptr || !cell->isFormula()) continue;
      auto* fc = static_cast<xlsFormulaCell*>(cell);
      fc->setPosition(r, c);
      fc->swapFormula(formula);
      // Each cell stores the corners of the whole block and not its own position, so the block's
      // extent can be read from any of its cells.
      fc->setArrayRange(block.row1, block.col1, block.row2, block.col2);
    }
  }
  announceToWorkbook();
  xlsNotifyRowsChanged(this, block.row1, block.row2, false, false);
  return 1;
}

// Turns each formula in the range back into text and enters it again, so it is compiled afresh.
// Array cells are passed over, because entering one alone would detach it from its block. The
// corners may come in either order.
void xlsSheet::reenterFormulas(const xlsRange& range) {
  if (book_ == nullptr) return;
  const int32_t rowEnd = std::min(std::max(range.row1, range.row2), getCount() - 1);
  const int32_t col1 = std::max(0, std::min(range.col1, range.col2));
  const int32_t colEnd = std::max(range.col1, range.col2);
  for (int32_t r = std::max(0, std::min(range.row1, range.row2)); r <= rowEnd; ++r) {
    for (int32_t c = col1; c <= colEnd; ++c) {
      // The row is looked up again for each column, so no row pointer is held across enterFormula,
      // which may change the row. A row shorter than the column ends the inner loop, as nothing
      // lies further right.
      const xlsRow* line = getRow(r);
      if (line == nullptr || c >= line->getCount()) break;
      xlsCellRecord* record = line->cellAt(c);
      if (record == nullptr || !record->isFormula()) continue;
      auto* cell = static_cast<xlsFormulaCell*>(record);
      if (cell->formula() == nullptr || cell->isArrayCell()) continue;
      // Cells with the Text format or a validation rule are skipped, in line with enterText, which
      // enters no formula into either.
      if (getNumberFormatKind(r, c) == kCategoryText) continue;
      const xlsCellFormat* format = book_->getCellFormatOf(cell);
      const auto* entry =
          format != nullptr
              ? static_cast<const xlsValidation*>(book_->getValidationAt(format->validationIndex))
              : nullptr;
      if (entry != nullptr && entry->hasRule()) continue;
      // The text is copied out first, because enterFormula swaps out the formula it comes from.
      const std::string text = cell->formula()->toText(r, c);
      cell->setPosition(r, c);
      enterFormula(-1, r, c, text);
    }
  }
}

// Stores the text as it stands: no number recognition, no validation and no rollback, so "12"
// stays a string.
void xlsSheet::setCellString(int32_t row, int32_t col, const KrString& text) {
  xlsCellRecord* cell = prepareCell(row, col, false, true, true, false);
  if (cell == nullptr) return;
  cell->setString(text);
  notifyCellChanged(row, col);
}

// Expects the formula text without its '='. A negative index or this sheet's own means this sheet;
// any other is passed on once to the sheet concerned, with -1 so that it goes no further. Returns
// 1 only when the compiled formula is in the cell.
int32_t xlsSheet::enterFormula(int32_t sheetIndex, int32_t row, int32_t col,
                               const std::string& text) {
  if (book_ == nullptr) return 0;
  xlsSheet* target =
      sheetIndex < 0 || sheetIndex == sheetIndex_ ? this : book_->getSheet(sheetIndex);
  if (target == nullptr) return 0;
  if (target != this) return target->enterFormula(-1, row, col, text);
  xlsFormulaContext* context = book_->getFormulaContext();
  int16_t error = 0;
  const xlsFormula* formula =
      context == nullptr ? nullptr
                         : context->compileFormula(book_, sheetIndex_, row, col, text, &error);
  // On a failed compile the cell is left as an empty value cell. A caller that wants the former
  // contents back must save them beforehand, as enterText does.
  if (formula == nullptr) {
    xlsCellRecord* cell = prepareCell(row, col, false, true, false, false);
    if (cell != nullptr) {
      cell->setEmpty();
      notifyCellChanged(row, col);
    }
    return 0;
  }
  xlsCellRecord* cell = prepareCell(row, col, false, true, false, true);
  if (cell == nullptr || !cell->isFormula()) return 0;
  xlsFormulaCell* fc = static_cast<xlsFormulaCell*>(cell);
  fc->setPosition(row, col);
  fc->swapFormula(formula);
  // A reused record may still hold the result of its former formula, so the result is reset before
  // the change is announced.
  fc->setNumber(0);
  notifyCellChanged(row, col);
  return 1;
}

// The rule evaluated for the value now at (row, col): true passes; text
// fails with that text as the message; anything else fails.
bool xlsSheet::checkValidation(int32_t row, int32_t col, const xlsValidation* entry) {
  // The rule's own message is the starting point. A text result replaces it, and a generated
  // message is used only when it is empty.
  entryMessage_ = entry->message;
  xlsFormulaContext* context = book_->getFormulaContext();
  if (context == nullptr) return true;
  int16_t error = 0;
  const xlsFormula* rule =
      context->compileFormula(book_, sheetIndex_, row, col, entry->ruleText, &error);
  xlsOperand result;
  // A rule that does not compile or cannot be evaluated counts as false, so the entry is refused.
  // Only a missing formula context lets a value through unchecked.
  if (rule == nullptr || !context->evaluate(rule, book_, sheetIndex_, row, col, &result)) {
    result.setBool(false);
  }
  if (result.type == xlsOperand::kText) {
    entryMessage_ = utf8ToKrString(result.text.data(), result.text.size());
    return false;
  }
  // Boolean and number results share one field: 0 fails, while 5 or -1 passes. A result of any
  // other type fails whatever its number is.
  const bool passed = (result.type == xlsOperand::kBoolean || result.type == xlsOperand::kNumber) &&
                      result.number != 0;
  if (!passed && entryMessage_.length() == 0) {
    const std::string text =
        "Validation rule " +
        (rule != nullptr ? context->formulaToText(rule, row, col) : entry->ruleText) + " failed.";
    entryMessage_ = utf8ToKrString(text.data(), text.size());
  }
  return passed;
}

// The cell takes a number format (by index, or by code, added to the
// workbook when it has none equal) through a cell format of its own.
void xlsSheet::setCellNumberFormat(xlsCellRecord* cell, const KrString& code, int32_t formatIndex) {
  if (cell == nullptr || book_ == nullptr) return;
  if (formatIndex < 0) {
    formatIndex = book_->findOrAddNumberFormat(code);
    if (formatIndex < 0) return;
  }
  const xlsCellFormat* current = book_->getCellFormatOf(cell);
  if (current == nullptr) return;
  // Cell formats are reached by index and may serve many cells, so the change is made on a clone
  // that is registered, and the cell is pointed at its index. Editing current would restyle the
  // other cells too. If registering fails, the cell keeps its format.
  xlsCellFormat* copy = static_cast<xlsCellFormat*>(current->clone(nullptr));
  copy->formatIndex = static_cast<uint16_t>(formatIndex);
  copy->numberUsed = 1;
  const int32_t index = book_->registerCellFormat(copy);
  if (index >= 0) cell->setFormatIndex(static_cast<uint16_t>(index));
}

// Takes typed text either as a formula or as a value. A return of 1 means the entry was dealt
// with, which includes a value refused by validation and rolled back; 0 means it could not be
// entered.
int32_t xlsSheet::enterText(int32_t row, int32_t col, const KrString& typed, int32_t sheetIndex,
                            bool editFlag) {
  if (book_ == nullptr || row < 0 || col < 0) return 0;
  KrString text = typed;
  xlsCellRecord* cell = getCell(row, col);
  // Text equal to the cell's stored source text changes nothing and ends here. Otherwise the
  // source text is dropped, as it would no longer match the contents.
  if (cell != nullptr && cell->hasSourceText()) {
    if (KrString::compare(*cell->getSourceText(), text) == 0) return 1;
    cell->releaseSourceText();
  }
  const bool textFormat = getNumberFormatKind(row, col) == kCategoryText;
  const xlsCellFormat* effective =
      cell != nullptr ? book_->getCellFormatOf(cell) : getEffectiveFormat(row, col, 0);
  const xlsValidation* entry =
      effective != nullptr
          ? static_cast<const xlsValidation*>(book_->getValidationAt(effective->validationIndex))
          : nullptr;
  const bool hasRule = entry != nullptr && entry->hasRule();
  bool isFormula = false;
  if (text.length() > 0 && text.at(0).ucs == '=') {
    // While editFlag is set, a lone '=' is stored as ordinary text and not compiled as an empty
    // formula.
    isFormula = !(editFlag && text.length() == 1);
  } else if (isArrayFormulaText(text)) {
    isFormula = true;
    text = text.mid(1, text.length() - 2);
  }
  // In a cell with the Text format, a typed formula falls through to the value branch and is
  // stored as a string.
  if (isFormula && !textFormat) {
    if (hasRule) return 0;  // no formula goes into a cell that carries a rule
    // A formula that does not parse leaves the cell as it was (its row is
    // kept aside meanwhile).
    xlsSheet* into = sheetIndex < 0 || sheetIndex == sheetIndex_ ? this : book_->getSheet(sheetIndex);
    std::unique_ptr<xlsRow> kept;
    // A cell that did not exist has no row copy; after a failed parse it is removed again instead
    // of restored.
    const xlsCellRecord* before = into != nullptr ? into->getCell(row, col) : nullptr;
    if (before != nullptr) {
      kept = std::make_unique<xlsRow>(into);
      kept->copyFrom(into->getRow(row), nullptr);
    }
    const int32_t r = enterFormula(sheetIndex, row, col, utf8Of(text, 1));
    if (r == 1) applyFormulaFormatGuess(row, col);
    if (r != 1 && into != nullptr) {
      if (kept != nullptr) {
        if (xlsRow* line = into->getRow(row)) line->copyFrom(kept.get(), nullptr);
      } else {
        into->removeCell(row, col);
      }
    }
    // The views hear of the cell of the sheet the formula went to.
    xlsSheet* target =
        sheetIndex < 0 || sheetIndex == sheetIndex_ ? this : book_->getSheet(sheetIndex);
    xlsSendSheetChange(target, xlsSheetChange::kCellEntered, 10, row, col, row, col);
    return r;
  }
  // A value: text after an apostrophe, or what the recogniser reads.
  bool check = hasRule;
  // Each pass writes the value and then checks it, because the rule reads the cell itself.
  // Decision 2 runs one more pass with the check off, decision 3 with changed text runs another
  // checked pass, and anything else ends with the old contents in place.
  for (;;) {
    const bool quote = text.length() > 0 && text.at(0).ucs == '\'';
    const KrString body = quote ? text.mid(1, text.length() - 1) : text;
    if (body.length() > kMaxEntryUnits) return 0;
    xlsCellRecord* c = prepareCell(row, col, true, true, true, false);
    if (c == nullptr) return 0;
    // From here this function owns the detached record: it either goes back into the sheet or is
    // released once the entry is accepted. It is null when there was no cell or no rule.
    xlsCellRecord* previous = savedCell_;
    savedCell_ = nullptr;
    const int32_t kind = getNumberFormatKind(row, col);
    xlsValue parsed;
    int32_t pattern = 0;
    xlsTextBuffer buffer(body);
    // Text after an apostrophe, or in a cell with the Text format, skips the recogniser: '007 is
    // stored as the string 007.
    const bool number =
        !quote && !textFormat &&
        parsed.parseText(&buffer, book_->getNumFormatContext(), kind == 7, &pattern);
    if (!number) {
      c->setString(body);
    } else if (parsed.getType() == xlsValue::kBoolean) {
      c->setBool(parsed.getNumber() != 0);
    } else if (parsed.getType() == xlsValue::kError) {
      c->setError(static_cast<int32_t>(parsed.getNumber()));
    } else {
      c->setNumber(parsed.getNumber());
      applyDetectedFormat(c, pattern);
    }
    const xlsCellFormat* format = book_->getCellFormatOf(c);
    // The format remembers the apostrophe, which is not part of the stored string. A new format is
    // made only when the flag differs, for example when 5 is typed over '5 and the flag must be
    // cleared.
    if (format != nullptr && (format->prefix != 0) != quote) {
      xlsCellFormat* copy = static_cast<xlsCellFormat*>(format->clone(nullptr));
      copy->prefix = quote ? 1 : 0;
      const int32_t index = book_->registerCellFormat(copy);
      if (index >= 0) c->setFormatIndex(static_cast<uint16_t>(index));
    }
    notifyCellChanged(row, col);
    if (check && !checkValidation(row, col, entry)) {
      // Refused: the previous cell object goes back (none: the position is emptied).
      if (previous != nullptr) {
        setCellAt(row, col, previous);
        c->release();
      } else {
        removeCell(row, col);
      }
      KrString again = text;
      const int32_t decision =
          g_decider != nullptr ? g_decider(this, row, col, 1, &again, entryMessage_) : 1;
      if (decision == 2) {
        check = false;  // accepted as typed
        continue;
      }
      // The same text handed back unchanged would fail again without end, so it counts as a
      // refusal.
      if (decision == 3 && KrString::compare(again, text) != 0) {
        text = again;  // the corrected text is checked again
        continue;
      }
      return 1;
    }
    if (previous != nullptr) previous->release();
    // Adjustments of the stored value and its format.
    const xlsNumFormat* nf = book_->getNumberFormatOfCell(c);
    // With precision as displayed, the stored number itself is replaced by the rounded one: 1.234
    // under a two-decimal format becomes 1.23, and the lost digits cannot be recovered.
    if (book_->precisionAsDisplayed != 0 && nf != nullptr && c->isNumber()) {
      xlsValue shownValue;
      shownValue.setNumber(c->getNumber());
      nf->roundAsDisplayed(book_->getNumFormatContext(), &shownValue);
      c->setNumber(shownValue.getNumber());
    }
    bool hasPercent = false, hasBreak = false;
    for (int32_t i = 0; i < text.length(); ++i) {
      const uint16_t u = text.at(i).ucs;
      hasPercent = hasPercent || u == '%';
      hasBreak = hasBreak || u == 10 || u == 13;
    }
    // A number typed without a percent sign into a percentage cell is meant as percent: 12 is
    // stored as 0.12. For 12% the parsed value is left alone, as dividing again would shrink it a
    // second time.
    if (nf != nullptr && nf->getKind() == kCategoryPercentage && c->isNumber() && !hasPercent)
      c->setNumber(c->getNumber() / 100);
    format = book_->getCellFormatOf(c);
    if (format != nullptr && format->wrap == 0 && hasBreak) {
      xlsCellFormat* copy = static_cast<xlsCellFormat*>(format->clone(nullptr));
      copy->wrap = 1;
      const int32_t index = book_->registerCellFormat(copy);
      if (index >= 0) c->setFormatIndex(static_cast<uint16_t>(index));
    }
    // Hebrew or Arabic typed first: the cell reads right to left.
    format = book_->getCellFormatOf(c);
    // The format is read again after the wrap step, so that the clone made here keeps a wrap flag
    // just set. A reading order already chosen is left alone.
    if (format != nullptr && format->alignWord3 == 0 && KrHasRtlChar(&text, 0, 1)) {
      xlsCellFormat* copy = static_cast<xlsCellFormat*>(format->clone(nullptr));
      copy->alignWord3 = kReadingOrderRightToLeft;
      const int32_t index = book_->registerCellFormat(copy);
      if (index >= 0) c->setFormatIndex(static_cast<uint16_t>(index));
    }
    // The row's automatic height follows the new contents.
    markRowHeightsPending(row, row);
    return 1;
  }
}

void xlsSheet::applyDetectedFormat(xlsCellRecord* cell, int32_t pattern) {
  const int32_t index = builtInFormatForPattern(pattern);
  if (index <= 0 || cell == nullptr || book_ == nullptr || book_->getNumberFormatAt(index) == nullptr) return;
  // Only a General cell takes the pattern's format: a format of the
  // cell's own (a number or date format) stays.
  const xlsNumFormat* present = book_->getNumberFormatOfCell(cell);
  const int32_t presentKind = present != nullptr ? present->getKind() : kCategoryGeneral;
  if (presentKind != kCategoryGeneral || book_->getNumberFormatAt(index)->getKind() == presentKind) return;
  setCellNumberFormat(cell, KrString(), index);
}

// Runs after a formula has been entered, and only for a cell still on number format 0. A formula
// that ends in a call gets a format by function number; otherwise one is borrowed from the cells
// it refers to.
void xlsSheet::applyFormulaFormatGuess(int32_t row, int32_t col) {
  xlsCellRecord* cell = getCell(row, col);
  if (book_ == nullptr || cell == nullptr || !cell->isFormula()) return;
  const xlsCellFormat* own = book_->getCellFormatOf(cell);
  if (own == nullptr || own->formatIndex != 0) return;  // a number format of its own
  const xlsFormula* f = static_cast<xlsFormulaCell*>(cell)->formula();
  if (f == nullptr || f->tokens.empty()) return;
  // The last group: from the last call to the end (everything without a call).
  size_t first = 0;
  // Tokens are in postfix order, operands before their operator. For =SUM(A1)+B1 the last call
  // sits before B1, so the scan below sees B1 and not the argument A1. Without a call, first stays
  // 0 and every token is scanned.
  for (size_t i = f->tokens.size(); i-- > 0;) {
    if (f->tokens[i].code == kPtgFuncVar) {
      first = i;
      break;
    }
  }
  // The last token is itself a call, so its result is the cell's result. Functions not listed
  // leave the format alone, and their arguments are not searched.
  if (first + 1 == f->tokens.size() && f->tokens[first].code == kPtgFuncVar) {
    const bool locale1 = BGetLocale() == 1;
    const char* code = nullptr;
    switch (f->tokens[first].function) {
      case 65:
      case 221:
        code = locale1 ? "yyyy-mm-dd" : "mm/dd/yyyy";
        break;
      case 66:
        code = "h:mm AM/PM;@";
        break;
      case 74:
        code = locale1 ? "yyyy-mm-dd h:mm" : "h:mm mm/dd/yyyy";
        break;
      default:
        break;
    }
    if (code != nullptr) setCellNumberFormat(cell, KrString(code), -1);
    return;
  }
  int32_t bestPriority = -1, bestCategory = -1, bestFormat = -1;
  for (size_t i = first; i < f->tokens.size(); ++i) {
    const xlsToken& t = f->tokens[i];
    if (t.code != kPtgRef && t.code != kPtgRef3d) continue;
    // A relative reference is stored as seen from the formula's base cell and is shifted by this
    // cell's distance from it. With row1 2, base row 4 and the cell in row 10 it means row 8; an
    // absolute one stays at row 2.
    const int32_t r = t.row1 + ((t.relFlags & 1) ? row - f->baseRow : 0);
    const int32_t c = t.col1 + ((t.relFlags & 2) ? col - f->baseColumn : 0);
    const xlsSheet* sheet = t.code == kPtgRef3d ? book_->getSheet(t.sheet1) : this;
    const xlsCellRecord* ref = sheet != nullptr ? sheet->getCell(r, c) : nullptr;
    const xlsCellFormat* rf = ref != nullptr ? book_->getCellFormatOf(ref) : nullptr;
    const xlsNumFormat* nf = rf != nullptr ? book_->getNumberFormatOf(rf) : nullptr;
    if (nf == nullptr) continue;
    const int32_t category = nf->getKind();
    // The comparison is strict, so among references of equal priority the first one in the formula
    // decides.
    if (guessPriority(category) > bestPriority) {
      bestPriority = guessPriority(category);
      bestCategory = category;
      bestFormat = rf->formatIndex;
    }
  }
  if (bestCategory > kCategoryGeneral && bestFormat >= 0)
    setCellNumberFormat(cell, KrString(), bestFormat);
}
