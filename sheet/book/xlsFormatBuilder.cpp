/*
 * Gathers the formatting of a cell range or selection into one set of values, and writes chosen
 * values back to cells. Collecting takes the active cell as the baseline, marks each value valid,
 * then drops the flag of a value that differs elsewhere. Setters store a value, flag it valid and
 * switch on its group. Applying binds the builder to the target range, then maps each old cell
 * format to a new one, cached for the length of one walk. Range bounds, line arrays and valid
 * flags are shared by both directions, so the bounds must be set before lines are looked up.
 */
#include "sheet/book/xlsFormatBuilder.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <set>

#include "sheet/book/xlsBook.h"
#include "sheet/book/xlsCellFormat.h"
#include "sheet/book/xlsCellRecord.h"
#include "sheet/base/xlsPalette.h"
#include "sheet/ranges/xlsRange.h"
#include "sheet/base/xlsRowColInfoList.h"
#include "sheet/book/xlsSelectedSheets.h"
#include "sheet/book/xlsSelection.h"
#include "sheet/book/xlsSheet.h"
#include "sheet/book/xlsSheetOperations.h"

namespace {

// The largest value a 16-bit index holds; it caps the cell format table and is tested before font,
// number format and cell format indexes are narrowed to uint16_t.
constexpr int32_t kMaxFormats = 65535;

// Tells which ids keep their flag in valid_. Other ids go through isUnset and setUnset, whose
// sense is reversed.
bool IsOwnId(int32_t id) {
  return (id >= xlsFormatBuilder::kHAlign && id <= xlsFormatBuilder::kWrap) ||
         (id >= xlsFormatBuilder::kNumberFormatId && id <= xlsFormatBuilder::kHidden);
}

const xlsCellBorder* BorderOf(xlsBook* book, const xlsCellFormat* format) {
  if (book == nullptr || format == nullptr) return nullptr;
  return book->getBorderAt(format->borderIndex);
}

const xlsCellFormat* FormatAt(xlsSheet* sheet, int32_t row, int32_t col) {
  return sheet->getFormatOf(sheet->getCell(row, col), row, col, 0);
}

// Edges are numbered round the cell as left, top, right, bottom, so the facing edge is two steps
// on: 0 pairs with 2, and 3 gives (3 + 2) % 4 = 1.
int32_t Opposite(int32_t edge) { return (edge + 2) % 4; }

// The cell format a missing cell is made with: its row's, else its column's.
uint16_t NewCellFormat(xlsSheet* sheet, int32_t row, int32_t col) {
  const xlsRowColInfo* r = sheet->getRowInfo(row);
  // A row record holding the default format counts as having none, which lets the column's format
  // through.
  if (r != nullptr && r->formatIndex != xlsCellRecord::kDefaultFormat && r->formatIndex >= 0 &&
      r->formatIndex <= kMaxFormats)
    return static_cast<uint16_t>(r->formatIndex);
  const xlsRowColInfo* c = sheet->getColumnInfo(col);
  if (c != nullptr && c->formatIndex >= 0 && c->formatIndex <= kMaxFormats)
    return static_cast<uint16_t>(c->formatIndex);
  return xlsCellRecord::kDefaultFormat;
}

// An equal record of the table, else the record entered (the table owns it).
template <typename T, typename Count, typename At, typename Add>
int32_t FindOrAdd(T* record, Count count, At at, Add add) {
  // Takes over the record: it is deleted when an equal one exists, so callers may use only the
  // returned index afterwards. The scan is linear, and the first equal record wins.
  for (int32_t i = 0; i < count(); ++i) {
    const T* existing = at(i);
    if (existing != nullptr && existing->compareTo(record) == 0) {
      delete record;
      return i;
    }
  }
  return add(record);
}

}  // namespace

// Writes the builder's groups into the cells' own formats: each changed
// format, font, fill and border is entered in the workbook (an equal one
// is reused) and the cell takes the new format's index.
class xlsFormatBuilder::CellFormats : public xlsFormatBuilder::Applier {
 public:
  // Makes walkRange fill the gaps in the range before the first apply call, and makes the
  // neighbour clearing pass over missing cells.
  bool makesCells() const override { return true; }
  // The cache key holds neither the requested values nor the workbook, so results kept from an
  // earlier walk would hand out formats made for other changes.
  void begin(xlsFormatBuilder&) override { made_.clear(); }
  void apply(xlsFormatBuilder& b, xlsSheet* sheet, int32_t row, int32_t col) override {
    xlsBook* book = sheet->getBook();
    xlsCellRecord* cell = sheet->getCell(row, col);
    if (book == nullptr || cell == nullptr) return;
    const int32_t index = mapFormat(b, book, cell->getFormatIndex(), row, col);
    if (index >= 0) cell->setFormatIndex(static_cast<uint16_t>(index));
  }
  // The format a cell (or a row or column record) of format `source` at
  // (row, col) takes; -1 when it stays.
  int32_t mapFormat(xlsFormatBuilder& b, xlsBook* book, uint16_t sourceIndex, int32_t row, int32_t col) {
    // Cells of one format at the same place in the range (the same lines
    // on their edges) take the same new format.
    uint64_t key = (static_cast<uint64_t>(sourceIndex) << 20) | (static_cast<uint64_t>(b.clearMode()) << 16);
    for (int32_t edge = 0; edge < 4; ++edge)
      key |= static_cast<uint64_t>(b.lineAt(edge, row, col) & 7) << (edge * 3);
    auto found = made_.find(key);
    if (found != made_.end()) return found->second;
    // Tested before anything is cloned, so a full table leaves the cell with its present format
    // and nothing to free.
    if (book->getCellFormatCount() >= kMaxFormats) return -1;
    const xlsCellFormat* source = book->getCellFormatAt(sourceIndex);
    if (source == nullptr) return -1;
    std::unique_ptr<xlsCellFormat> f(static_cast<xlsCellFormat*>(source->clone(nullptr)));
    if (!f) return -1;
    // In clear mode the requested groups are ignored and one border edge is removed; this is how
    // neighbours outside the range are treated.
    if (b.clearMode() != 0) {
      const int32_t edge = b.clearMode() == kClearTopEdge      ? kEdgeTop
                           : b.clearMode() == kClearLeftEdge   ? kEdgeLeft
                           : b.clearMode() == kClearBottomEdge ? kEdgeBottom
                                                               : kEdgeRight;
      const xlsCellBorder* border = BorderOf(book, f.get());
      // With no line on that edge there is nothing to remove, and -1 spares the workbook an
      // identical format.
      if (border == nullptr || border->styles[edge] == 0) return -1;
      // Border records are shared between cell formats through their index, so the edge is cleared
      // on a copy and the cell's format is pointed at that.
      auto* copy = static_cast<xlsCellBorder*>(border->clone(nullptr));
      copy->styles[edge] = 0;
      copy->colours[edge] = 0;
      f->borderIndex = addBorder(book, copy);
    } else {
      writeGroups(b, book, row, col, f.get());
    }
    const int32_t index = book->registerCellFormat(f.release());
    if (index < 0 || index > kMaxFormats) return -1;
    // Refused mappings return earlier and are not remembered; they are worked out again for the
    // next cell.
    made_[key] = static_cast<uint16_t>(index);
    return index;
  }

 private:
  std::map<uint64_t, uint16_t> made_;  // this walk's formats
  static int32_t addBorder(xlsBook* book, xlsCellBorder* b) {
    return FindOrAdd<xlsCellBorder>(
        b, [book] { return book->getBorderCount(); },
        [book](int32_t i) { return book->getBorderAt(i); },
        [book](xlsCellBorder* r) { return book->addBorderObject(r); });
  }
  static int32_t addFill(xlsBook* book, xlsCellFill* f) {
    return FindOrAdd<xlsCellFill>(
        f, [book] { return book->getFillCount(); },
        [book](int32_t i) { return book->getFillAt(i); },
        [book](xlsCellFill* r) { return book->addFillObject(r); });
  }

  // A border record keeps palette slots: a direct colour takes the nearest.
  static uint16_t paletteSlot(xlsBook* book, uint32_t reference) {
    // Without the direct colour bits the reference already is a slot number and passes through
    // unchanged.
    if ((reference & kXlsDirectColourMask) == 0) return static_cast<uint16_t>(reference);
    xlsPalette* palette = book->getPalette();
    const uint32_t c = reference & 0xFFFFFFu;  // painter order
    // Swaps the outer bytes, as painter order keeps red lowest: 0x0000FF becomes 0xFF0000, while
    // the green byte stays in place.
    const uint32_t rgb = ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
    const int32_t slot = palette == nullptr ? 0 : palette->findIndex(rgb, 0, false);
    // A negative answer from the palette would wrap to a large slot number when narrowed, so it
    // becomes slot 0.
    return static_cast<uint16_t>(std::max(0, slot));
  }

  static void writeGroups(xlsFormatBuilder& b, xlsBook* book, int32_t row, int32_t col,
                          xlsCellFormat* f) {
    // Each group starts from a copy of the record the cell uses now and overwrites just the values
    // that are flagged. Attributes that were mixed over the range and not set since thus keep each
    // cell's own value.
    if (b.writesFont()) {
      const xlsFont* base = book->getFontOf(f);
      auto* font = base != nullptr ? static_cast<xlsFont*>(base->clone(nullptr)) : new xlsFont();
      if (b.fontNameSet) font->faceName = b.fontName;
      if (b.fontHeightSet) font->height = b.fontHeight;
      if (b.boldSet) font->bold = b.bold;
      if (b.italicSet) font->italic = b.italic;
      if (b.strikeoutSet) font->strikeout = b.strikeout;
      // Underline styles 1 single, 2 double, 3 and 4 their accounting forms.
      if (b.underlineSet[0]) font->underline = b.underline[0] != 0 ? 1 : 0;
      // Flag k stands for style k + 1. Switching a flag off removes the underline only if the font
      // has that very style: with style 2 in place, clearing flag 2 (style 3) changes nothing.
      // Flag 0 above differs, as clearing it removes whatever underline there is. If several flags
      // are on, the highest wins.
      for (int32_t k = 1; k < 4; ++k) {
        if (b.underlineSet[k] == 0) continue;
        if (b.underline[k] != 0)
          font->underline = static_cast<uint8_t>(k + 1);
        else if (font->underline == k + 1)
          font->underline = 0;
      }
      if (b.fontColourSet)
        font->colourIndex = paletteSlot(book, static_cast<uint32_t>(b.fontColour2));
      // Script 1 is superscript and 2 subscript. Switching one off leaves the other in place, and
      // if both are requested on, subscript wins because it is written last.
      if (b.superscriptSet)
        font->script = b.superscript != 0 ? 1 : (font->script == 1 ? 0 : font->script);
      if (b.subscriptSet)
        font->script = b.subscript != 0 ? 2 : (font->script == 2 ? 0 : font->script);
      const int32_t index = book->findOrAddFont(font, true);
      // An index outside the 16-bit range is dropped, and the format keeps the font it was cloned
      // with.
      if (index >= 0 && index <= kMaxFormats) f->fontIndex = static_cast<uint16_t>(index);
    }
    if (b.writesAlignment()) {
      if (b.isValid(kHAlign)) f->hAlign = b.getHAlign();
      if (b.isValid(kVAlign)) f->vAlign = b.getVAlign();
      if (b.isValid(kWrap)) f->wrap = b.getWrap();
    }
    if (b.writesNumber()) {
      int32_t id = -1;
      if (b.isValid(kNumberFormatId)) id = b.getNumberFormatId();
      // The code text is consulted only when no usable id was given, which is the state
      // setNumberFormatCode leaves behind. An empty text yields no id, so the number format stays.
      if (id < 0 && b.isValid(kNumberFormatText) && b.getNumberFormatCode().length() > 0)
        id = book->findOrAddNumberFormat(b.getNumberFormatCode());
      if (id >= 0 && id <= kMaxFormats) f->formatIndex = static_cast<uint16_t>(id);
    }
    if (b.writesFill()) {
      const xlsCellFill* base = book->getFillAt(f->fillIndex);
      auto* fill =
          base != nullptr ? static_cast<xlsCellFill*>(base->clone(nullptr)) : new xlsCellFill();
      if (b.fillPatternSet) fill->pattern = b.fillPattern;
      if (b.fillColourSet) fill->foreColour = b.fillColourSecond;
      if (b.fillColour2Set) fill->backColour = b.fillColour2Second;
      f->fillIndex = addFill(book, fill);
    }
    if (b.writesBorder()) {
      const xlsCellBorder* base = BorderOf(book, f);
      auto* border =
          base != nullptr ? static_cast<xlsCellBorder*>(base->clone(nullptr)) : new xlsCellBorder();
      // Each edge takes the range line it lies on. In a range of rows 2 to 4, a cell in row 2
      // takes the top line above and the inner horizontal line below, while a cell in row 3 takes
      // the inner line on both sides. Style and colour have separate flags, so one can be written
      // while the other stays the cell's own.
      for (int32_t edge = 0; edge < 4; ++edge) {
        const int32_t line = b.lineAt(edge, row, col);
        if (line < 0) continue;
        if (b.isValid(kTopStyle + line)) border->styles[edge] = b.lineStyle(line);
        if (b.isValid(kTopColour + line))
          border->colours[edge] = paletteSlot(book, b.lineColour(line));
      }
      f->borderIndex = addBorder(book, border);
    }
    if (b.writesProtection()) {
      if (b.isValid(kLocked)) f->locked = b.getLocked();
      if (b.isValid(kHidden)) f->hidden = b.getHidden();
    }
  }
};

xlsFormatBuilder::xlsFormatBuilder() { clearAll(); }

xlsFormatBuilder::xlsFormatBuilder(xlsSheet* sheet, int32_t firstRow, int32_t firstCol,
                                   int32_t lastRow, int32_t lastCol)
    : sheet_(sheet), book_(sheet == nullptr ? nullptr : sheet->getBook()) {
  clearAll();
  // Corners may come in any order: rows 5 and 2 become 2 to 5. A range wholly outside the grid
  // ends up inverted, as rows -3 to -1 give 0 and -1, and the test below then skips collecting.
  row1_ = std::max(0, std::min(firstRow, lastRow));
  row2_ = std::min(std::max(firstRow, lastRow), xlsLastRow());
  col1_ = std::max(0, std::min(firstCol, lastCol));
  col2_ = std::min(std::max(firstCol, lastCol), xlsLastColumn());
  activeRow_ = row1_;
  activeCol_ = col1_;
  if (sheet_ != nullptr && row1_ <= row2_ && col1_ <= col2_) collect();
}

xlsFormatBuilder::~xlsFormatBuilder() = default;

xlsPalette* xlsFormatBuilder::getPalette() {
  return book_ == nullptr ? nullptr : book_->getPalette();
}

// Own ids are stored as valid flags and the rest as unset flags, hence the negation. Callers can
// treat both kinds alike.
bool xlsFormatBuilder::isValid(int32_t id) const {
  if (IsOwnId(id)) return valid_[id] != 0;
  return !isUnset(id);
}

bool xlsFormatBuilder::isMixed(int32_t id) const { return !isValid(id); }

void xlsFormatBuilder::setValid(int32_t id, bool valid) {
  if (IsOwnId(id)) {
    valid_[id] = valid ? 1 : 0;
  } else {
    setUnset(id, !valid);
  }
}

void xlsFormatBuilder::setAllValid(uint8_t flag) {
  // The id range also covers values kept elsewhere; the IsOwnId test skips those, and setAllFlags
  // sees to them.
  for (int32_t id = 0; id < 34; ++id) {
    if (IsOwnId(id)) valid_[id] = flag;
  }
  setAllFlags(flag);
}

// Forgets collected line values and the valid flags kept in valid_. The group switches and the
// font and fill members are not touched here.
void xlsFormatBuilder::resetChanges() {
  for (int32_t id = 0; id < 34; ++id) {
    if (IsOwnId(id)) valid_[id] = 0;
  }
  std::fill(styles_, styles_ + kLines, 0);
  std::fill(colours_, colours_ + kLines, 0);
  std::fill(resolved_, resolved_ + kLines, 0);
  clearMode_ = 0;
  fontIndex_ = -1;
  innerHAvailable_ = innerVAvailable_ = 1;
}

// Switching the groups on does not force mixed values onto cells, because writeGroups still tests
// the valid flag of each value. Font and fill have change marks of their own and are not included.
void xlsFormatBuilder::markApplyAll() {
  numberGroup_ = alignmentGroup_ = borderGroup_ = protectionGroup_ = 1;
}

// The setters from here on share one pattern: store the value, flag it valid, switch on its group.
// The flag is what gets the value past the test in writeGroups.
void xlsFormatBuilder::setHAlign(uint16_t v) {
  hAlign_ = v, valid_[kHAlign] = 1, alignmentGroup_ = 1;
}
void xlsFormatBuilder::setVAlign(uint16_t v) {
  vAlign_ = v, valid_[kVAlign] = 1, alignmentGroup_ = 1;
}
void xlsFormatBuilder::setWrap(uint8_t v) { wrap_ = v, valid_[kWrap] = 1, alignmentGroup_ = 1; }
void xlsFormatBuilder::setLocked(uint8_t v) {
  locked_ = v, valid_[kLocked] = 1, protectionGroup_ = 1;
}
void xlsFormatBuilder::setHidden(uint8_t v) {
  hidden_ = v, valid_[kHidden] = 1, protectionGroup_ = 1;
}
// A code text set earlier stays stored, but writeGroups looks at the id first, so the text is not
// used while the id is zero or more.
void xlsFormatBuilder::setNumberFormatId(int32_t id) {
  numFormatId_ = id, valid_[kNumberFormatId] = 1, numberGroup_ = 1;
}

void xlsFormatBuilder::setNumberFormatCode(const KrString& code) {
  numFormatText_ = code;
  // The old id must go, both value and flag, or writeGroups would prefer it to the new text.
  numFormatId_ = -1;
  valid_[kNumberFormatText] = 1;
  valid_[kNumberFormatId] = 0;
  numberGroup_ = 1;
}

// The line number doubles as an offset from kTopStyle, so an out-of-range line is ignored before
// it can index the arrays.
void xlsFormatBuilder::setLineStyle(int32_t line, uint8_t style) {
  if (line < 0 || line >= kLines) return;
  styles_[line] = style;
  valid_[kTopStyle + line] = 1;
  borderGroup_ = 1;
}

void xlsFormatBuilder::setLineColour(int32_t line, uint32_t colour) {
  if (line < 0 || line >= kLines) return;
  colours_[line] = colour;
  valid_[kTopColour + line] = 1;
  borderGroup_ = 1;
  xlsPalette* palette = getPalette();
  // Keeps the plain 24-bit colour beside the reference: taken from the reference itself when it is
  // direct, looked up in the palette otherwise, and 0 when there is no palette.
  resolved_[line] = (colour & kXlsDirectColourMask) != 0 ? (colour & 0xFFFFFFu)
                    : palette != nullptr ? (palette->getColorRef(colour) & 0xFFFFFFu)
                                         : 0;
}

void xlsFormatBuilder::setLine(int32_t line, uint8_t style, uint32_t colour) {
  setLineStyle(line, style);
  setLineColour(line, colour);
}

void xlsFormatBuilder::setFontColourReference(int32_t reference) {
  fontColour2 = reference;
  fontColourSet = 1;
  indexForm[0] = 0;
  fontChanged = 1;
}

void xlsFormatBuilder::setFillColourReference(int32_t reference) {
  fillColourSecond = reference;
  fillColourSet = 1;
  indexForm[3] = 0;
  fillChanged = 1;
}

// Maps a cell's edge to a line of the range held in row1_ to col2_, so those must describe the
// range being worked on. A one-row range has row1_ equal to row2_ and yields only outline lines
// for top and bottom. Cells beside the range are passed in too while neighbours are cleared, where
// the answer merely feeds the cache key.
int32_t xlsFormatBuilder::lineAt(int32_t edge, int32_t row, int32_t col) const {
  switch (edge) {
    case kEdgeTop:
      return row == row1_ ? kTop : kInnerH;
    case kEdgeBottom:
      return row == row2_ ? kBottom : kInnerH;
    case kEdgeLeft:
      return col == col1_ ? kLeft : kInnerV;
    case kEdgeRight:
      return col == col2_ ? kRight : kInnerV;
    default:
      return -1;
  }
}

// Two cells share each inner edge and either may carry the line. The cell's own line wins, and the
// neighbour's facing edge is read only when the cell has none; style and colour both come from the
// same side.
void xlsFormatBuilder::edgeOf(xlsSheet* sheet, int32_t row, int32_t col, int32_t edge,
                              uint8_t* style, uint32_t* colour) {
  *style = 0;
  *colour = 0;
  if (sheet == nullptr || edge < 0 || edge > 3) return;
  xlsBook* book = sheet->getBook();
  const xlsCellBorder* own = BorderOf(book, FormatAt(sheet, row, col));
  if (own != nullptr && own->styles[edge] != 0) {
    *style = own->styles[edge];
    *colour = own->colours[edge];
    return;
  }
  // The neighbour's touching edge; nothing is read outside the grid.
  int32_t r = row, c = col;
  if (edge == kEdgeTop) --r;
  if (edge == kEdgeBottom) ++r;
  if (edge == kEdgeLeft) --c;
  if (edge == kEdgeRight) ++c;
  if (r < 0 || c < 0 || r > xlsLastRow() || c > xlsLastColumn()) return;
  const xlsCellBorder* other = BorderOf(book, FormatAt(sheet, r, c));
  if (other != nullptr && other->styles[Opposite(edge)] != 0) {
    *style = other->styles[Opposite(edge)];
    *colour = other->colours[Opposite(edge)];
  }
}

// Loads the baseline that merge compares against, without setting flags. Parts that cannot be
// found leave the members as they were.
void xlsFormatBuilder::takeFirst(const xlsCellFormat* f) {
  const xlsFont* font = book_ == nullptr ? nullptr : book_->getFontOf(f);
  if (font != nullptr) {
    fontName = font->faceName;
    fontHeight = font->height;
    bold = font->bold;
    italic = font->italic;
    strikeout = font->strikeout;
    // Spreads the single style over four flags: style 3 gives 0, 0, 1, 0, and no underline gives
    // four zeros.
    for (int32_t k = 0; k < 4; ++k) underline[k] = font->underline == k + 1 ? 1 : 0;
    superscript = font->script == 1 ? 1 : 0;
    subscript = font->script == 2 ? 1 : 0;
    fontColour2 = font->colourIndex;
  }
  if (f != nullptr) {
    hAlign_ = f->hAlign;
    vAlign_ = f->vAlign;
    wrap_ = f->wrap;
    locked_ = f->locked;
    hidden_ = f->hidden;
    numFormatId_ = f->formatIndex;
    const xlsNumFormat* nf = book_ == nullptr ? nullptr : book_->getNumberFormatOf(f);
    if (nf != nullptr) {
      xlsTextBuffer text;
      nf->writeCode(nullptr, &text, 0);
      numFormatText_ = text.toString();
    }
    const xlsCellFill* fill = book_ == nullptr ? nullptr : book_->getFillAt(f->fillIndex);
    if (fill != nullptr) {
      fillPattern = static_cast<int16_t>(fill->pattern);
      fillColourSecond = fill->foreColour;
      fillColour2Second = fill->backColour;
    }
  }
}

// Flags are only ever cleared here, so a value once found mixed stays mixed, whatever order the
// formats come in. The stored values stay those of the baseline, apart from the font height.
void xlsFormatBuilder::merge(const xlsCellFormat* f) {
  if (f == nullptr) return;
  const xlsFont* font = book_ == nullptr ? nullptr : book_->getFontOf(f);
  if (font != nullptr) {
    if (!(font->faceName == fontName)) fontNameSet = 0;
    if (font->bold != bold) boldSet = 0;
    if (font->italic != italic) italicSet = 0;
    if (font->strikeout != strikeout) strikeoutSet = 0;
    for (int32_t k = 0; k < 4; ++k)
      if ((font->underline == k + 1 ? 1 : 0) != underline[k]) underlineSet[k] = 0;
    if ((font->script == 1 ? 1 : 0) != superscript) superscriptSet = 0;
    if ((font->script == 2 ? 1 : 0) != subscript) subscriptSet = 0;
    if (font->colourIndex != fontColour2) fontColourSet = 0;
    // The size is never mixed: the smallest of the range is kept.
    if (font->height < fontHeight) fontHeight = font->height;
  }
  if (f->hAlign != hAlign_) valid_[kHAlign] = 0;
  if (f->vAlign != vAlign_) valid_[kVAlign] = 0;
  if (f->wrap != wrap_) valid_[kWrap] = 0;
  if (f->locked != locked_) valid_[kLocked] = 0;
  if (f->hidden != hidden_) valid_[kHidden] = 0;
  // Different ids make the id mixed, yet the text stays valid if both formats write the same code.
  // The texts are built only in that case; equal ids need no comparison.
  if (!(f->formatIndex == numFormatId_ || (f->formatIndex == 0 && numFormatId_ == 0))) {
    valid_[kNumberFormatId] = 0;
    const xlsNumFormat* nf = book_ == nullptr ? nullptr : book_->getNumberFormatOf(f);
    KrString code;
    if (nf != nullptr) {
      xlsTextBuffer text;
      nf->writeCode(nullptr, &text, 0);
      code = text.toString();
    }
    if (!(code.length() == 0 && numFormatText_.length() == 0) && !(code == numFormatText_))
      valid_[kNumberFormatText] = 0;
  }
  const xlsCellFill* fill = book_ == nullptr ? nullptr : book_->getFillAt(f->fillIndex);
  // A missing fill counts as pattern 0 but says nothing about colours, so the two colour flags are
  // left alone.
  const int32_t pattern = fill == nullptr ? 0 : fill->pattern;
  if (pattern != fillPattern) fillPatternSet = 0;
  if (fill != nullptr && fill->foreColour != fillColourSecond) fillColourSet = 0;
  if (fill != nullptr && fill->backColour != fillColour2Second) fillColour2Set = 0;
}

void xlsFormatBuilder::compareEdges(int32_t row, int32_t col) {
  for (int32_t edge = 0; edge < 4; ++edge) {
    const int32_t line = lineAt(edge, row, col);
    // An inner line is unavailable when the first collected range had one row or one column, so
    // there is no baseline for it. Later, larger ranges of a selection do reach inner edges, and
    // those must not be compared.
    if ((line == kInnerH && innerHAvailable_ == 0) || (line == kInnerV && innerVAvailable_ == 0))
      continue;
    uint8_t style = 0;
    uint32_t colour = 0;
    edgeOf(sheet_, row, col, edge, &style, &colour);
    if (style != styles_[line]) valid_[kTopStyle + line] = 0;
    if (colour != colours_[line]) valid_[kTopColour + line] = 0;
  }
}

void xlsFormatBuilder::resolveLineColours() {
  xlsPalette* palette = getPalette();
  for (int32_t line = 0; line < kLines; ++line) {
    const uint32_t ref = colours_[line];
    resolved_[line] = (ref & kXlsDirectColourMask) != 0 ? (ref & 0xFFFFFFu)
                      : palette != nullptr              ? (palette->getColorRef(ref) & 0xFFFFFFu)
                                                        : 0;
  }
}

// The order matters: the baseline is loaded, everything is flagged valid, and only then does
// collectMore clear what differs. Setting the flags later would wipe out the differences found.
void xlsFormatBuilder::collect() {
  const xlsCellFormat* first = FormatAt(sheet_, activeRow_, activeCol_);
  takeFirst(first);
  setAllValid(1);
  // Outline and inner lines from the active cell and its neighbours.
  uint8_t s = 0;
  uint32_t c = 0;
  // Indexed by edge number, this gives the outline line an edge stands for; the order must match
  // the edge constants.
  const int32_t lineOfEdge[4] = {kLeft, kTop, kRight, kBottom};
  for (int32_t edge = 0; edge < 4; ++edge) {
    edgeOf(sheet_, activeRow_, activeCol_, edge, &s, &c);
    styles_[lineOfEdge[edge]] = s;
    colours_[lineOfEdge[edge]] = c;
  }
  // Inner lines exist only between two rows. The baseline is the active cell's bottom edge, and a
  // one-row range marks the line unavailable instead. Columns are handled likewise below with the
  // right edge.
  if (row2_ > row1_) {
    edgeOf(sheet_, activeRow_, activeCol_, kEdgeBottom, &s, &c);
    styles_[kInnerH] = s, colours_[kInnerH] = c;
  } else {
    valid_[kInnerHStyle] = 0, innerHAvailable_ = 0;
  }
  if (col2_ > col1_) {
    edgeOf(sheet_, activeRow_, activeCol_, kEdgeRight, &s, &c);
    styles_[kInnerV] = s, colours_[kInnerV] = c;
  } else {
    valid_[kInnerVStyle] = 0, innerVAvailable_ = 0;
  }
  collectMore();
  resolveLineColours();
  resolveColours();
}

void xlsFormatBuilder::collectMore() {
  // Cells sharing a format record are merged once; missing rows are passed
  // over, and inside a merged area only its first cell counts.
  std::set<const xlsCellFormat*> visited;
  auto visit = [&](int32_t r, int32_t col) {
    const xlsRange* m = sheet_->getMergedRange(r, col);
    if (m != nullptr && (m->row1 != r || m->col1 != col)) return;
    const xlsCellFormat* f = FormatAt(sheet_, r, col);
    // The format is merged once per record, but the edges are compared for each visited cell,
    // since they depend on its place in the range and on its neighbours.
    if (visited.insert(f).second) merge(f);
    compareEdges(r, col);
  };
  // Answers 0 for a row outside the sheet's rows, which lets the first and last row ask about the
  // rows around them.
  auto cellsIn = [&](int32_t r) {
    const xlsRow* row = r >= 0 && r < sheet_->getCount() ? sheet_->getRow(r) : nullptr;
    return row != nullptr ? row->getCount() : 0;
  };
  const xlsRowColInfoList* columns = sheet_->getColumnInfoList();
  const int32_t rowEnd = std::min(row2_, sheet_->getCount() - 1);
  for (int32_t r = row1_; r <= rowEnd; ++r) {
    xlsRow* row = sheet_->getRow(r);
    if (row == nullptr) continue;
    // The row's empty places count too, by the format a cell there would
    // take. Past the last cell of this row and of the rows above and below
    // it, they differ only where the column records change: the first two
    // places and the last of each stretch of one column record stand for
    // the others.
    const int32_t wide = std::max({cellsIn(r - 1), cellsIn(r), cellsIn(r + 1)});
    // With columns 0 to 20 and rows of 3, 5 and 4 cells, wide and full are 5, so columns 0 to 5
    // are visited singly. If one column record covers the rest, only 6, 7 and 20 are visited after
    // that.
    const int32_t full = std::min(col2_, std::max(wide, col1_));
    for (int32_t col = col1_; col <= full; ++col) visit(r, col);
    for (int32_t col = full + 1; col <= col2_;) {
      const xlsRowColInfo* run = columns != nullptr ? columns->lookup(col) : nullptr;
      // Without a column record reaching this column, the rest of the range counts as one stretch;
      // this also guarantees that the loop moves on.
      const int32_t last = std::min(col2_, run != nullptr && run->last >= col ? run->last : col2_);
      visit(r, col);
      if (col + 1 <= last) visit(r, col + 1);
      if (last > col + 1) visit(r, last);
      col = last + 1;
    }
  }
}

void xlsFormatBuilder::walkRange(xlsSheet* sheet, int32_t r1, int32_t c1, int32_t r2, int32_t c2,
                                 Applier* applier) {
  // Missing cells are made in a pass of their own, so that apply finds a record at each place
  // whose row could be made.
  if (applier->makesCells()) {
    for (int32_t r = r1; r <= r2; ++r) {
      for (int32_t c = c1; c <= c2; ++c) {
        if (sheet->getCell(r, c) != nullptr) continue;
        xlsRow* row = sheet->getOrCreateRow(r);
        if (row == nullptr) break;
        // Grows the row to the end of the range at once, so the cells further right need no more
        // growth.
        if (c >= row->getCount()) row->setCount(c2 + 1, false);
        // The new cell starts with the format its row or column gives the place, so values that
        // are not being set look as they did before.
        row->setAt(c, new xlsCellRecord(sheet, NewCellFormat(sheet, r, c)));
      }
    }
  }
  for (int32_t r = r1; r <= r2; ++r) {
    for (int32_t c = c1; c <= c2; ++c) applier->apply(*this, sheet, r, c);
  }
}

bool xlsFormatBuilder::applyToRange(xlsSheet* sheet, int32_t firstRow, int32_t firstCol,
                                    int32_t lastRow, int32_t lastCol, bool fixNeighbours) {
  if (sheet == nullptr || sheet->getBook() == nullptr) return false;
  const int32_t lastGridRow = xlsLastRow(), lastGridCol = xlsLastColumn();
  int32_t r1 = std::min(firstRow, lastRow), r2 = std::max(firstRow, lastRow);
  int32_t c1 = std::min(firstCol, lastCol), c2 = std::max(firstCol, lastCol);
  // A range that misses the grid altogether is refused; one that overlaps it is cut to the overlap
  // below.
  if (r2 < 0 || c2 < 0 || r1 > lastGridRow || c1 > lastGridCol) return false;
  r1 = std::max(r1, 0), c1 = std::max(c1, 0);
  r2 = std::min(r2, lastGridRow), c2 = std::min(c2, lastGridCol);
  Applier* applier = applier_;
  if (applier == nullptr) {
    // Made on first use and kept for later calls; begin empties its cache at the start of each
    // walk.
    if (!cellFormats_) cellFormats_ = std::make_unique<CellFormats>();
    applier = cellFormats_.get();
    // Cells of whole rows or columns are not made one by one: only the
    // existing ones take the change.
    if (r2 - r1 + 1 == xlsRowCount() || c2 - c1 + 1 == xlsColumnCount()) {
      // Cuts the last row to the last one the sheet holds: with 10 rows it becomes 9. If the range
      // then holds no row, the call succeeds with nothing done.
      r2 = std::min(r2, sheet->getCount() - 1);
      if (r2 < r1) return true;
    }
  }
  // Must come before the walk, because lineAt reads the bounds and the colour lookups read the
  // references that are settled here.
  prepareApply(sheet, r1, c1, r2, c2);
  applier->begin(*this);
  walkRange(sheet, r1, c1, r2, c2, applier);
  if (borderGroup_ != 0) {
    // The neighbours' touching edges go, so the new outline is the only line.
    auto clearRun = [&](uint8_t mode, int32_t a1, int32_t b1, int32_t a2, int32_t b2) {
      // The mode sends mapFormat into its clearing branch and is part of the cache key, so these
      // results do not mix with those of the range. It must return to 0, or the next run of normal
      // cells would lose edges instead of taking values.
      clearMode_ = mode;
      for (int32_t r = a1; r <= a2; ++r) {
        for (int32_t c = b1; c <= b2; ++c) {
          // A missing cell has no border record of its own to clear, so none is made just for
          // this.
          if (applier->makesCells() && sheet->getCell(r, c) == nullptr) continue;
          applier->apply(*this, sheet, r, c);
        }
      }
      clearMode_ = 0;
    };
    // For rows 2 to 4, row 1 loses its bottom edges and row 5 its top edges. This also happens
    // when the new style is 0: edgeOf falls back to the neighbour's line, so a removed line would
    // otherwise still show. A mixed outline line leaves the neighbours alone. Only the top and
    // left sides depend on fixNeighbours.
    if (fixNeighbours && r1 > 0 && valid_[kTopStyle] != 0)
      clearRun(kClearBottomEdge, r1 - 1, c1, r1 - 1, c2);
    if (fixNeighbours && c1 > 0 && valid_[kLeftStyle] != 0)
      clearRun(kClearRightEdge, r1, c1 - 1, r2, c1 - 1);
    if (valid_[kBottomStyle] != 0 && r2 < lastGridRow)
      clearRun(kClearTopEdge, r2 + 1, c1, r2 + 1, c2);
    if (valid_[kRightStyle] != 0 && c2 < lastGridCol)
      clearRun(kClearLeftEdge, r1, c2 + 1, r2, c2 + 1);
  }
  // The rows' automatic heights are measured again.
  if (applier == cellFormats_.get()) {
    sheet->markRowHeightsPending(r1, r2);
    ++book_->modificationCounter;
  }
  return true;
}

// Rebinds the builder to the target, which may be another sheet or workbook than the one the
// values were collected from.
void xlsFormatBuilder::prepareApply(xlsSheet* sheet, int32_t r1, int32_t c1, int32_t r2, int32_t c2) {
  sheet_ = sheet;
  book_ = sheet->getBook();
  row1_ = r1, col1_ = c1, row2_ = r2, col2_ = c2;
  // Colours requested by value are turned into palette references; the
  // line colours are resolved through this workbook's palette.
  indexColours();
  resolveLineColours();
  // Fill and border changes alone leave this at 0.
  anyCellChange_ =
      (fontChanged != 0 || numberGroup_ != 0 || alignmentGroup_ != 0 || protectionGroup_ != 0) ? 1 : 0;
  clearMode_ = 0;
}

namespace {
// The ranges of a selection, its active cell alone when it holds none.
std::vector<xlsRange> RangesOf(const xlsSelection* selection) {
  std::vector<xlsRange> out;
  if (selection != nullptr) {
    for (int32_t i = 0; i < selection->getRangeCount(); ++i) {
      // Works on a copy, so ordering and clamping the corners does not alter the selection itself.
      xlsRange r = *selection->getRangeAt(i);
      r.normalise();
      r.clampToGrid();
      out.push_back(r);
    }
    if (out.empty()) {
      const xlsCellPosition a = selection->getActiveCell();
      out.push_back(xlsRange(a.row, a.col));
    }
  }
  // Without a selection the first cell of the grid stands in, so callers get at least one range.
  if (out.empty()) out.push_back(xlsRange(0, 0));
  return out;
}
}  // namespace

xlsFormatBuilder::xlsFormatBuilder(xlsSelectedSheets& sheets) {
  clearAll();
  const std::vector<xlsRange> ranges = RangesOf(sheets.selection());
  bool first = true;
  sheets.reset();
  while (sheets.next() != 0) {
    xlsSheet* sheet = sheets.current();
    if (sheet == nullptr || sheet->getBook() == nullptr) continue;
    for (const xlsRange& r : ranges) {
      // collectMore and lineAt work from these members, so they are set anew for each range. After
      // the loop they describe the last range visited.
      sheet_ = sheet;
      book_ = sheet->getBook();
      row1_ = r.row1, col1_ = r.col1, row2_ = r.row2, col2_ = r.col2;
      // Only the first range of the first usable sheet supplies the baseline. Running collect
      // again would set all flags valid and lose the differences found so far, so later ranges are
      // merged through collectMore.
      if (first) {
        const xlsSelection* selection = sheets.selection();
        const xlsCellPosition a = selection != nullptr ? selection->getActiveCell() : xlsCellPosition();
        // The baseline cell must lie inside the range; if the active cell is in another range of
        // the selection, this range's first corner is used.
        activeRow_ = r.contains(a.row, a.col) ? a.row : r.row1;
        activeCol_ = r.contains(a.row, a.col) ? a.col : r.col1;
        collect();
        first = false;
      } else {
        collectMore();
      }
    }
  }
  sheets.reset();
  if (!first) {
    resolveLineColours();
    resolveColours();
  }
}

// Formats whole rows or columns through their records and the cells that exist, without making new
// cells. The sheet must not be null and must have a workbook; applyToSelection checks both.
void xlsFormatBuilder::applyToLines(xlsSheet* sheet, const xlsRange& range) {
  if (!cellFormats_) cellFormats_ = std::make_unique<CellFormats>();
  auto* formats = static_cast<CellFormats*>(cellFormats_.get());
  xlsBook* book = sheet->getBook();
  prepareApply(sheet, range.row1, range.col1, range.row2, range.col2);
  formats->begin(*this);
  const bool wholeRows = range.coversWholeRows(), wholeCols = range.coversWholeColumns();
  // The records in runs: the outer lines of the range and its inside apart,
  // so that each takes its own edges.
  auto records = [&](xlsRowColInfoList* list, int32_t first, int32_t last, bool rows) {
    if (list == nullptr) return;
    // Picks a place one step in from the range's edge in the other direction, so that lineAt
    // answers with inner lines there. A range one line wide has no inside and uses its single
    // line.
    const int32_t middleOther = rows ? std::min(col1_ + 1, col2_) : std::min(row1_ + 1, row2_);
    // Changes are gathered first and written afterwards, so that lookup does not walk a list whose
    // runs are being altered.
    std::vector<std::pair<std::pair<int32_t, int32_t>, int32_t>> changes;
    for (int32_t i = first; i <= last;) {
      const xlsRowColInfo* run = list->lookup(i);
      if (run == nullptr) break;
      int32_t end = std::min(run->last, last);
      if (i == first && end > first) end = first;
      if (i < last && end >= last && last > first) end = last - 1;
      const int32_t row = rows ? i : middleOther, col = rows ? middleOther : i;
      const int32_t index = formats->mapFormat(*this, book, static_cast<uint16_t>(run->formatIndex), row, col);
      // A refused mapping leaves that run with its old format; the rest still change.
      if (index >= 0) changes.push_back({{i, end}, index});
      i = end + 1;
    }
    for (const auto& c : changes) list->setFormat(c.first.first, c.first.second, c.second);
  };
  if (wholeCols) records(sheet->getColumnInfoList(), range.col1, range.col2, false);
  // When the range covers whole columns as well, the column records carry the format and the row
  // records are handled separately below.
  if (wholeRows && !wholeCols) records(sheet->getRowInfoList(), range.row1, range.row2, true);
  if (wholeRows && wholeCols) {
    // The whole sheet: the rows that carry a format of their own take it too.
    xlsRowColInfoList* rowsList = sheet->getRowInfoList();
    std::vector<std::pair<int32_t, int32_t>> formatted;
    for (int32_t i = 0; rowsList != nullptr && i <= xlsLastRow();) {
      const xlsRowColInfo* run = rowsList->lookup(i);
      if (run == nullptr) break;
      // Rows with the default format are passed over, since NewCellFormat looks past them to the
      // column record, which has been changed already.
      if (run->formatIndex != xlsCellRecord::kDefaultFormat) formatted.push_back({i, run->last});
      i = run->last + 1;
    }
    for (const auto& f : formatted) records(rowsList, f.first, f.second, true);
  }
  // The cells there are.
  const int32_t rowEnd = std::min(range.row2, sheet->getCount() - 1);
  for (int32_t r = range.row1; r <= rowEnd; ++r) {
    const xlsRow* row = sheet->getRow(r);
    if (row == nullptr) continue;
    const int32_t colEnd = std::min(range.col2, row->getCount() - 1);
    for (int32_t c = range.col1; c <= colEnd; ++c)
      if (row->cellAt(c) != nullptr) formats->apply(*this, sheet, r, c);
  }
  sheet->announceToWorkbook();
  ++book->modificationCounter;
}

int32_t xlsFormatBuilder::applyToSelection(xlsSelectedSheets& sheets) {
  // Read once and applied to each selected sheet, so all sheets change over the same ranges.
  const std::vector<xlsRange> ranges = RangesOf(sheets.selection());
  int32_t applied = 0;
  sheets.reset();
  while (sheets.next() != 0) {
    xlsSheet* sheet = sheets.current();
    if (sheet == nullptr || sheet->getBook() == nullptr) continue;
    for (const xlsRange& r : ranges) {
      // The record route writes cell formats directly, so it is taken only when no other applier
      // is set; otherwise whole rows and columns also go through applyToRange.
      if (applier_ == nullptr && (r.coversWholeRows() || r.coversWholeColumns()))
        applyToLines(sheet, r);
      else
        applyToRange(sheet, r.row1, r.col1, r.row2, r.col2, true);
    }
    // Sent once per sheet after all its ranges are done, not once per range.
    xlsNotifySheetChanged(sheet, false, false, true);
    ++applied;
  }
  sheets.reset();
  // The answer is 1 as soon as one usable sheet was visited, even if no cell took a new format.
  return applied > 0 ? 1 : 0;
}
