/*
 * Keeps one clipboard per engine context: a text record, a workbook of its own with the copied
 * cells or objects, and counters and flags that outlive both. copySelection empties that workbook,
 * fills its first sheet from the frame's selection and passes the text to setText, which also
 * serves the host; readScrap fills the same store from a workbook file. A copy counts once the
 * record is marked valid, the last step of both. The copied range is remembered as the selection
 * of the clipboard sheet, where getCopiedRange and scrapThumbnailRange look for it.
 */
#include "sheet/frame/xlsClipboard.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "common/text/KrCodePage.h"
#include "common/text/KrStringData.h"
#include "common/context/KrEngineContext.h"
#include "common/context/KrHeap.h"
#include "common/services/KrUnits.h"
#include "sheet/frame/xlsFrame.h"
#include "sheet/import/xlsxBook.h"
#include "sheet/paint/xlsObjectImage.h"
#include "sheet/paint/xlsPainter.h"
#include "sheet/paint/xlsSheetWindow.h"
#include "sheet/window/xlsDocWindow.h"
#include "sheet/window/xlsSheetController.h"
#include "sheet/window/xlsSheetView.h"
#include "sheet/values/xlsNumFormat.h"
#include "sheet/book/xlsSelection.h"
#include "sheet/book/xlsSheet.h"
#include "sheet/book/xlsSheetObj.h"
#include "sheet/book/xlsSheetOperations.h"
#include "sheet/book/xlsCondFormat.h"
#include "sheet/book/xlsDxf.h"
#include "sheet/book/xlsBook.h"
#include "sheet/book/xlsCellFormat.h"
#include "sheet/base/xlsPalette.h"
#include "sheet/formula/xlsFormula.h"

// The clipboard record and the workbook it fills, with the counters that
// outlive both.
struct xlsClipboardStore {
  // A new record starts with valid 0, and setText does not raise it, so text stored by itself is
  // not taken for a finished copy of cells or objects.
  struct Record {
    KrString text;
    uint8_t valid = 0;
  };
  std::unique_ptr<Record> record;
  std::unique_ptr<xlsxBook> book;
  int32_t copyCount = 0;
  int32_t kind = 0;
  int32_t clearedWord = 0;  // cleared at every copy
  int16_t sourceSheet = 0;
  // Set when a document is opened and cleared by the next copy or scrap read.
  uint8_t fromOpen = 0;
  uint8_t fromOpenCompanion = 0;
  uint8_t cells = 0;  // the copy is a block of cells (else objects)
  uint8_t scrapThumbnail = 0;
  uint8_t readScrap = 0;
};

namespace {

// The text of a block as a copy gives it: the cells' texts as their number
// formats show them, a tab between the cells of a row, a line feed between
// rows.
// The units are gathered first and made one string at the end: a string
// grown cell by cell copied the whole text at every step, and a large
// sheet's copy took seconds.
// A palette slot of the source workbook as a slot of the destination's (a
// direct colour, past every slot, stays as it is).
int32_t SlotAcross(int32_t slot, const xlsCopyContext& copy) {
  const xlsPalette* from = copy.sourceBook->getPalette();
  xlsPalette* to = copy.destinationBook->getPalette();
  // Slot 0 and below pass through unchanged, as does a slot when either palette is missing. A
  // colour the destination cannot place keeps its old number.
  if (slot <= 0 || from == nullptr || to == nullptr || slot >= from->getCount()) return slot;
  const int32_t mapped = to->indexOf(from->getColor(slot), true);
  return mapped >= 0 ? mapped : slot;
}

// The conditional formats of the source whose first range meets the block
// go with the copy. The clipboard outlives the workbook it came from, so a
// copied rule belongs to the clipboard workbook: its formulas (the scales'
// thresholds too) are carried into the clipboard's formula context, its
// differential format into the clipboard's list, and its palette colours
// are looked up in the clipboard's palette.
void CopyConditionalFormats(xlsSheet* source, xlsSheet* target, const xlsRange& range) {
  const xlsCondFormatHolder* from = xlsCondFormatHolder::getHolder(source);
  xlsCondFormatHolder* to = xlsCondFormatHolder::getHolder(target);
  if (from == nullptr || to == nullptr || source->getBook() == nullptr || target->getBook() == nullptr) return;
  xlsCopyContext copy;
  copy.sourceBook = source->getBook();
  copy.destinationBook = target->getBook();
  // Within one workbook there is nothing to translate, and the function leaves without copying.
  if (!copy.crossesBooks()) return;
  const xlsCondFormatList* list = from->getList();
  const xlsDxfList* sourceDxfs = copy.sourceBook->getDxfList();
  for (int32_t i = 0; i < list->getCount(); ++i) {
    const xlsRange* first = list->getFormatRange(i);
    const xlsCondFormat* format = list->getFormat(i);
    if (first == nullptr || format == nullptr || !first->intersects(range)) continue;
    // The clone is made without a copy context, so its workbook pointers, formulas, colours and
    // differential format index still belong to the source. Each is carried over below; one left
    // out would point into a workbook that may close before the clipboard does.
    auto* clone = static_cast<xlsCondFormat*>(format->clone(nullptr));
    if (clone == nullptr) continue;
    clone->workbook = copy.destinationBook;
    for (int32_t k = 0; k < clone->getRuleCount(); ++k) {
      xlsCondRule* rule = clone->getRule(k);
      const xlsCondRule* original = format->getRule(k);
      if (rule == nullptr || original == nullptr) continue;
      rule->workbook = copy.destinationBook;
      // The formula built for the source is dropped and marked as not yet tried, so the rule
      // builds its own from the formulas carried over next.
      rule->builtFormula = nullptr;
      rule->builtTried = false;
      // A formula the clipboard cannot hold keeps its place as an empty entry.
      for (size_t f = 0; f < rule->formulas.size(); ++f)
        rule->formulas[f] = original->formulas[f] != nullptr ? original->formulas[f]->cloneFor(&copy) : nullptr;
      // The scales, bars and icons: their thresholds' formulas and their
      // palette colours.
      auto carryPoints = [&copy](std::vector<xlsCondValuePoint>* points) {
        for (xlsCondValuePoint& point : *points)
          if (point.formula != nullptr) point.formula = point.formula->cloneFor(&copy);
      };
      auto carryColours = [&copy](std::vector<int32_t>* colours) {
        for (int32_t& c : *colours) c = SlotAcross(c, copy);
      };
      if (rule->colorScale != nullptr) {
        carryPoints(&rule->colorScale->points);
        carryColours(&rule->colorScale->colours);
      }
      if (rule->dataBar != nullptr) {
        carryPoints(&rule->dataBar->points);
        carryColours(&rule->dataBar->colours);
      }
      if (rule->iconSet != nullptr) carryPoints(&rule->iconSet->points);
      const xlsDxf* dxf = sourceDxfs != nullptr ? sourceDxfs->getAt(original->dxfIndex) : nullptr;
      // The source's index means nothing in the clipboard's list, so the rule has no format until
      // its own copy has been appended. This comes last in the loop because the continue below
      // gives up on the rest of the rule when there is no format to copy.
      rule->dxfIndex = -1;
      xlsDxfList* dxfs = copy.destinationBook->getDxfList();
      if (dxf != nullptr && dxfs == nullptr) dxfs = copy.destinationBook->createDxfList();
      xlsDxf* own = dxf != nullptr && dxfs != nullptr ? dxf->clone() : nullptr;
      if (own == nullptr) continue;
      if (xlsCellFill* fill = own->getFill()) {
        fill->foreColour = SlotAcross(fill->foreColour, copy);
        fill->backColour = SlotAcross(fill->backColour, copy);
      }
      if (xlsFont* font = own->getFont())
        font->colourIndex = static_cast<uint16_t>(SlotAcross(font->colourIndex, copy));
      if (xlsCellBorder* border = own->getBorder()) {
        for (uint16_t& c : border->colours) c = static_cast<uint16_t>(SlotAcross(c, copy));
      }
      if (dxfs->append(own)) rule->dxfIndex = dxfs->getCount() - 1;
    }
    to->getList()->appendFormat(clone);  // the list deletes what it cannot take
  }
}

KrString BlockText(xlsSheet* sheet, const xlsRange& range) {
  std::vector<KrChar> units;
  const size_t limit = static_cast<size_t>(kKrStringMaxCapacity);
  auto add = [&](const uint16_t* from, size_t n) {
    // A piece that does not fit in a string is left out whole and not cut in the middle.
    if (units.size() + n > limit) return false;
    for (size_t i = 0; i < n; ++i) units.push_back(KrChar(from[i]));
    return true;
  };
  const uint16_t newline = '\n', tab = '\t';
  const int32_t lastRow = std::min(range.row2, sheet->getCount() - 1);
  for (int32_t r = range.row1; r <= range.row2; ++r) {
    if (r > range.row1 && !add(&newline, 1)) break;
    for (int32_t c = range.col1; c <= range.col2; ++c) {
      if (c > range.col1 && !add(&tab, 1)) break;
      // Cells the sheet does not hold still get their tabs and line feeds, so the text keeps the
      // block's shape. Two rows of three cells with only the first holding "x" give "x", two tabs,
      // a line feed and two tabs.
      if (r > lastRow) continue;
      const xlsRow* line = sheet->getRow(r);
      if (line == nullptr || c >= line->getCount() || line->cellAt(c) == nullptr) continue;
      xlsFormattedText formatted;
      sheet->getFormattedText(r, c, &formatted);
      xlsTextBuffer shown;
      formatted.toDisplayText(&shown);
      if (!add(shown.units(), static_cast<size_t>(std::max(0, shown.getLength())))) break;
    }
  }
  return KrString(units.data(), static_cast<uint32_t>(units.size()));
}

// A workbook of the clipboard's own. A new workbook sets the grid of its
// kind for the engine: the open document's stays.
xlsxBook* NewClipboardBook() {
  const bool large = xlsIsLargeGrid();
  xlsxBook* book = new (std::nothrow) xlsxBook(nullptr);
  xlsSetLargeGrid(large);
  return book;
}

// Hands the host two engine-heap copies of a zero-terminated text (of
// `size` bytes with its zero) in its clipboard record; nothing when either
// cannot be had.
void GiveHostCopies(xlsHostClipboardRecord* record, uint16_t mode, const char* text, size_t size) {
  auto* first = static_cast<char*>(KrMalloc(static_cast<int32_t>(size)));
  auto* second = first != nullptr ? static_cast<char*>(KrMalloc(static_cast<int32_t>(size))) : nullptr;
  if (second == nullptr) {
    if (first != nullptr) KrFree(first);
    return;
  }
  std::memcpy(first, text, size);
  std::memcpy(second, text, size);
  // The record is changed once both copies exist, so when memory runs out the host keeps its
  // earlier mode and pointers.
  record->mode = mode;
  record->pText = first;
  record->pCopy = second;
}

}  // namespace

// Functions that only ask pass false and fall back to a default when no store exists yet; those
// that change something pass true. The answer can be null either way, without a context or when
// memory runs out, so callers test it.
xlsClipboardStore* xlsClipboard::store(bool make) {
  KrEngineContext* context = KrGetContext();
  if (context == nullptr) return nullptr;
  if (context->m_pSheetClipboard == nullptr && make) {
    // The release hook is set before the store is made, so the context does not hold a store
    // without the function that deletes it.
    install();
    context->m_pSheetClipboard = new (std::nothrow) xlsClipboardStore();
  }
  return context->m_pSheetClipboard;
}

void xlsClipboard::install() { KrSetContextPartHooks(kKrPartSheetClipboard, nullptr, &xlsClipboard::release); }

void xlsClipboard::release(KrEngineContext* context) {
  delete context->m_pSheetClipboard;
  context->m_pSheetClipboard = nullptr;
}

// Replaces the whole record, which also takes back its valid mark. When memory runs out there is
// no record left, so callers test for it again afterwards.
void xlsClipboard::create(const KrString& text) {
  xlsClipboardStore* s = store(true);
  if (s == nullptr) return;
  s->record.reset(new (std::nothrow) xlsClipboardStore::Record());
  if (s->record != nullptr) s->record->text = text;
}

// Only the record and the workbook go; the copy count, the kind and the flags stay. The cells flag
// may still be 1, but without a record isValid answers 0 and getCopiedSheet gives nothing.
void xlsClipboard::clear() {
  xlsClipboardStore* s = store(false);
  if (s == nullptr) return;
  s->record.reset();
  s->book.reset();
}

void xlsClipboard::resetOnOpen() {
  if (xlsClipboardStore* s = store(true)) {
    s->fromOpen = 1;
    s->fromOpenCompanion = 0;
  }
}

uint8_t xlsClipboard::isFromOpen() {
  const xlsClipboardStore* s = store(false);
  return s != nullptr ? s->fromOpen : 0;
}

// Makes the workbook on first use and resets it so that it has its default tables. peekBook is the
// call for looking without making one.
xlsxBook* xlsClipboard::getBook() {
  xlsClipboardStore* s = store(true);
  if (s == nullptr) return nullptr;
  if (s->book == nullptr) {
    s->book.reset(NewClipboardBook());
    if (s->book == nullptr) return nullptr;
    s->book->reset(true);
  }
  return s->book.get();
}

xlsxBook* xlsClipboard::peekBook() {
  const xlsClipboardStore* s = store(false);
  return s != nullptr ? s->book.get() : nullptr;
}

uint8_t xlsClipboard::hasRecord() {
  const xlsClipboardStore* s = store(false);
  return s != nullptr && s->record != nullptr ? 1 : 0;
}

uint8_t xlsClipboard::isValid() {
  const xlsClipboardStore* s = store(false);
  return s != nullptr && s->record != nullptr ? s->record->valid : 0;
}

// A cell being edited can be copied whatever is selected. Otherwise the selection must be either
// objects or ranges: with both present the answer is 0, and singleRangeOnly also turns away
// several ranges.
int32_t xlsClipboard::canCopy(xlsFrame* frame, bool singleRangeOnly) {
  if (frame == nullptr) return 0;
  if (frame->isCellEditing()) return 1;
  const bool objects = frame->getSelectedObject() != nullptr;
  const xlsSelection* selection = frame->getSelection();
  const int32_t ranges = selection != nullptr ? selection->getRangeCount() : 0;
  if (ranges == 0) return objects ? 1 : 0;
  if (singleRangeOnly && ranges > 1) return 0;
  return objects ? 0 : 1;
}

// Gives 1 when the copy was taken, -1 when there was nothing fit to copy or memory ran out, and
// otherwise the code with which the paste into the clipboard sheet refused.
int32_t xlsClipboard::copySelection(xlsFrame* frame, xlsHostClipboardRecord* record, int32_t option) {
  (void)option;
  xlsClipboardStore* s = store(true);
  if (s == nullptr || frame == nullptr) return -1;
  if (s->record == nullptr) create(KrString());
  if (s->record == nullptr) return -1;
  if (s->fromOpen == 1) s->fromOpen = 0;
  // The cell edit copies its own text.
  if (frame->isCellEditing()) {
    // Only the kind is noted here; the record and the workbook stay as they were.
    s->kind = kKindText;
    return 1;
  }
  xlsBook* source = frame->getBook();
  if (source == nullptr) return -1;
  ++source->modificationCounter;
  s->clearedWord = 0;
  if (canCopy(frame, false) == 0) return -1;
  xlsSheetView* view = frame->getSheetView();
  xlsSheet* sheet = view != nullptr ? view->getSheet() : nullptr;
  const xlsSelection* selection = frame->getSelection();
  if (sheet == nullptr || selection == nullptr) return -1;
  xlsSheetObj* firstObject = frame->getSelectedObject();
  xlsSheetController* controller =
      frame->getDocWindow() != nullptr ? frame->getDocWindow()->getController() : nullptr;
  xlsRange range;
  if (firstObject == nullptr) {
    if (selection->getRangeCount() == 0) return -1;
    range = xlsRangeHeldToGrid(*selection->getRangeAt(0));
    // A block larger than a paste writes is not taken.
    if (int64_t{range.getRowCount()} * range.getColCount() > xlsSheet::kMaxPasteCells) return -1;
  } else if (controller == nullptr) {
    return -1;
  }

  // The refusals above come before the count is raised and the workbook is emptied, so the
  // workbook of the earlier copy survives them.
  xlsxBook* clip = getBook();
  if (clip == nullptr) return -1;
  ++s->copyCount;
  s->sourceSheet = static_cast<int16_t>(sheet->getSheetIndex());
  // The workbook starts over with its default tables and one sheet.
  clip->reset(true);
  xlsSheet* target = clip->getCount() > 0 ? clip->getSheet(0) : nullptr;
  if (target == nullptr) return -1;
  KrString text;
  if (firstObject != nullptr) {
    // The host gets the first object's clip image; the objects go to the
    // clipboard sheet from its top left.
    if (record != nullptr) {
      char path[512] = {};
      // Falls back to 96 when the engine has no resolution set, as the painter needs a positive
      // one.
      const int32_t res = KrGetEngineSetting() > 0 ? KrGetEngineSetting() : 96;
      xlsPainter painter;
      painter.attach(source, sheet);
      painter.setDevice(res, res, 10000);
      // The host receives the path of the image, with its closing zero counted in the size. The
      // record's clip image mode then makes setText leave it alone, so the object's name does not
      // replace the path.
      if (saveClipImage(&painter, firstObject, path, sizeof path) == 1)
        GiveHostCopies(record, kHostModeClipImage, path, std::strlen(path) + 1);
    }
    controller->copySelectedObjects(target);
    s->cells = 0;
    text = firstObject->name;
    // An object without a name is given one from its number, such as "Shape 7" for id 7, so the
    // clipboard text is not empty.
    if (text.length() == 0) {
      const std::string number = "Shape " + std::to_string(firstObject->getId());
      text = KrString(number.c_str());
    }
    s->kind = kKindObjects;
  } else {
    // Formulas show what they compute in the copy.
    if (source->automaticCalculation != 0) source->recalculate(true);
    // The block keeps its address in the clipboard sheet: the selection and the destination are
    // both the source range. A paste later reads this selection to learn where the copied cells
    // lie.
    target->getWindow()->getSelection()->setSingleRange(range);
    xlsRange destination = range;
    const int32_t result = target->pasteBlock(&destination, sheet, range, nullptr, 0, false, true,
                                              xlsSheet::kPasteAll, false);
    if (result != xlsSheet::kEditDone) return result;
    text = BlockText(sheet, range);
    CopyConditionalFormats(sheet, target, range);
    s->kind = kKindCells;
    s->cells = 1;
  }
  // The kind has to be set by now, because setText chooses the host's mode from it. The record is
  // marked valid after everything else has succeeded.
  setText(text, record);
  s->record->valid = 1;
  return 1;
}

void xlsClipboard::setText(const KrString& text, xlsHostClipboardRecord* record) {
  xlsClipboardStore* s = store(true);
  if (s == nullptr) return;
  if (s->record == nullptr) create(KrString());
  if (s->record != nullptr) s->record->text = text;
  if (record == nullptr || record->mode == kHostModeClipImage) return;
  // For an empty text the host gets the cell mode and null pointers, and no memory is taken.
  if (text.length() == 0) {
    record->mode = kHostModeCells;
    record->pText = record->pCopy = nullptr;
    return;
  }
  std::vector<uint16_t> units;
  units.reserve(static_cast<size_t>(text.length()));
  // Zero units are dropped because the host's copy ends at its first zero byte; one in the middle
  // would cut off the rest.
  for (int32_t i = 0; i < text.length(); ++i)
    if (text.at(i).ucs != 0) units.push_back(text.at(i).ucs);
  const int32_t count = static_cast<int32_t>(units.size());
  // The first call, without a buffer, measures and the second writes; 65001 is the code page of
  // UTF-8. A text of one "é" measures 2 bytes and gets a buffer of 3, the last for the closing
  // zero.
  const int32_t bytes = KrWideCharToMultiByte(65001, units.data(), count, nullptr, 0);
  if (bytes < 0) return;
  std::vector<char> utf8(static_cast<size_t>(bytes) + 1, 0);
  const int32_t n = KrWideCharToMultiByte(65001, units.data(), count, utf8.data(), bytes + 1);
  // The index is held between 0 and the measured size, so a failed or short conversion still gives
  // a text that ends inside the buffer.
  utf8[static_cast<size_t>(std::max(0, std::min(n, bytes)))] = 0;
  GiveHostCopies(record, s->kind == kKindObjects ? kHostModeObjects : kHostModeCells, utf8.data(), utf8.size());
}

KrString xlsClipboard::getText() {
  const xlsClipboardStore* s = store(false);
  return s != nullptr && s->record != nullptr ? s->record->text : KrString();
}

int32_t xlsClipboard::getCopyCount() {
  const xlsClipboardStore* s = store(false);
  return s != nullptr ? s->copyCount : 0;
}

int32_t xlsClipboard::getKind() {
  const xlsClipboardStore* s = store(false);
  return s != nullptr ? s->kind : 0;
}

void xlsClipboard::setKind(int32_t kind) {
  if (xlsClipboardStore* s = store(true)) s->kind = kind;
}

int32_t xlsClipboard::getSourceSheet() {
  const xlsClipboardStore* s = store(false);
  return s != nullptr ? s->sourceSheet : 0;
}

// Gives nothing after a copy of objects, although the workbook has a sheet then too; hasObjects is
// the question for that case.
xlsSheet* xlsClipboard::getCopiedSheet() {
  const xlsClipboardStore* s = store(false);
  if (s == nullptr || s->book == nullptr || isValid() == 0 || s->cells == 0 || s->book->getCount() < 1)
    return nullptr;
  return s->book->getSheet(0);
}

bool xlsClipboard::hasObjects() {
  const xlsClipboardStore* s = store(false);
  if (s == nullptr || s->book == nullptr || isValid() == 0 || s->cells != 0 || s->book->getCount() < 1) return false;
  const xlsSheet* sheet = s->book->getSheet(0);
  return sheet != nullptr && sheet->peekObjects() != nullptr && sheet->peekObjects()->count() > 0;
}

// Copies those objects of the book's first sheet whose anchors lie wholly inside sourceRange,
// moved so that its top left lands on (row, col). The answer is 1 when at least one was added, not
// their number; `pasted` receives pointers to objects the target's list holds.
int32_t xlsClipboard::pasteObjects(xlsBook* book, xlsSheet* target, const xlsRange& sourceRange, int32_t row,
                                   int32_t col, std::vector<xlsSheetObj*>* pasted) {
  if (book == nullptr || target == nullptr || target->getBook() == nullptr || book->getCount() < 1) return 0;
  xlsSheet* source = book->getSheet(0);
  const xlsSheetObjList* list = source != nullptr ? source->peekObjects() : nullptr;
  if (list == nullptr || list->count() == 0) return 0;
  // The objects are gathered first because the source sheet may be the target itself, and adding
  // to the list while walking it would meet the new copies.
  std::vector<xlsSheetObj*> objects;
  for (int32_t i = 0; i < list->count(); ++i)
    if (list->at(i) != nullptr) objects.push_back(list->at(i));
  const int32_t dr = row - sourceRange.row1, dc = col - sourceRange.col1;
  xlsCopyContext context;
  context.sourceBook = book;
  context.destinationBook = target->getBook();
  int32_t count = 0;
  for (const xlsSheetObj* o : objects) {
    const xlsAnchor& a = o->anchor;
    if (a.col1 < sourceRange.col1 || a.col2 > sourceRange.col2 || a.row1 < sourceRange.row1 ||
        a.row2 > sourceRange.row2)
      continue;
    // Tested before cloning, so no copy is made that the list has no room for. Objects added up to
    // then stay.
    if (target->getObjects()->isFull()) break;
    auto* copy = static_cast<xlsSheetObj*>(o->clone(&context));
    if (copy == nullptr) continue;
    copy->setSheet(target);
    copy->setBook(target->getBook());
    // The clipboard's pictures become the target workbook's own.
    if (book != target->getBook()) xlsOwnPictures(copy, book);
    xlsAnchor& b = copy->anchor;
    // Both corners are held to the grid, and the second is kept from falling before the first.
    // With a last column of 16383, an object over columns 2 to 4 moved by 16380 starts at 16382
    // and would end at 16384, so it ends at 16383.
    b.col1 = std::min(std::max(0, a.col1 + dc), xlsLastColumn());
    b.row1 = std::min(std::max(0, a.row1 + dr), xlsLastRow());
    b.col2 = std::max(b.col1, std::min(a.col2 + dc, xlsLastColumn()));
    b.row2 = std::max(b.row1, std::min(a.row2 + dr, xlsLastRow()));
    // The clone needs an id that is free on the target sheet, and takes it before it joins the
    // list. The change is announced after the list has accepted the object.
    copy->setId(target->getObjects()->nextFreeId());
    if (!target->getObjects()->add(copy)) continue;  // the list deletes what it cannot take
    copy->geometryChanged = 1;
    xlsNotifyObjectChanged(target, copy, 1, 0);
    if (pasted != nullptr) pasted->push_back(copy);
    ++count;
  }
  return count > 0 ? 1 : 0;
}

// The pointer leads into the clipboard workbook, so it must not be kept across the next copy,
// clear or scrap read.
const xlsRange* xlsClipboard::getCopiedRange() {
  xlsSheet* sheet = getCopiedSheet();
  if (sheet == nullptr || sheet->peekWindow() == nullptr) return nullptr;
  const xlsSelection* selection = sheet->peekWindow()->peekSelection();
  return selection != nullptr ? selection->getRangeAt(0) : nullptr;
}

void xlsClipboard::setScrapThumbnail(uint8_t on) {
  if (xlsClipboardStore* s = store(true)) s->scrapThumbnail = on;
}

uint8_t xlsClipboard::getScrapThumbnail() {
  const xlsClipboardStore* s = store(false);
  return s != nullptr ? s->scrapThumbnail : 0;
}

// Asks for the thumbnail flag and a selected range but not for a valid record. A null `out` is
// allowed when only the answer matters.
bool xlsClipboard::scrapThumbnailRange(xlsRange* out) {
  const xlsClipboardStore* s = store(false);
  if (s == nullptr || s->scrapThumbnail != 1 || s->book == nullptr || s->book->getCount() < 1) return false;
  xlsSheet* sheet = s->book->getSheet(0);
  const xlsSheetWindow* window = sheet != nullptr ? sheet->peekWindow() : nullptr;
  const xlsSelection* selection = window != nullptr ? window->peekSelection() : nullptr;
  const xlsRange* range = selection != nullptr ? selection->getRangeAt(0) : nullptr;
  if (range == nullptr) return false;
  if (out != nullptr) *out = xlsRangeHeldToGrid(*range);
  return true;
}

void xlsClipboard::setReadScrap(uint8_t on) {
  if (xlsClipboardStore* s = store(true)) s->readScrap = on;
}

uint8_t xlsClipboard::isReadScrap() {
  const xlsClipboardStore* s = store(false);
  return s != nullptr ? s->readScrap : 0;
}

// The file is read into a workbook of its own, which replaces the clipboard's after every check
// has passed. A file that cannot be opened, has no sheet or selects too large a block thus leaves
// the earlier workbook and its count in place.
int32_t xlsClipboard::readScrap(const KrString& path) {
  xlsClipboardStore* s = store(true);
  if (s == nullptr) return 0;
  std::unique_ptr<xlsxBook> book(NewClipboardBook());
  if (book == nullptr || !book->package().open(path)) return 0;
  if (book->ReadWorkbook() != 1 || book->getCount() < 1 || book->ReadXlsxPage(0) != 1) return 0;
  xlsSheet* sheet = book->getSheet(0);
  if (sheet == nullptr) return 0;
  xlsSelection* selection = sheet->getWindow()->getSelection();
  // A file without a selection counts as having its top left cell selected, so there is a range to
  // take and getCopiedRange finds it later.
  if (selection->getRangeCount() == 0) selection->setSingleRange(xlsRange(0, 0));
  const xlsRange range = xlsRangeHeldToGrid(*selection->getRangeAt(0));
  if (int64_t{range.getRowCount()} * range.getColCount() > xlsSheet::kMaxPasteCells) return 0;
  if (s->record == nullptr) create(KrString());
  if (s->record == nullptr) return 0;
  // Moving the pointer does not move the workbook, so `sheet` stays good for BlockText below.
  s->book = std::move(book);
  ++s->copyCount;
  s->sourceSheet = 0;
  s->fromOpen = 0;
  s->kind = kKindCells;
  s->cells = 1;
  // No host record is passed, so the text is stored in the clipboard alone.
  setText(BlockText(sheet, range), nullptr);
  s->record->valid = 1;
  return 1;
}
