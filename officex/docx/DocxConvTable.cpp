// The table half of the converter: the table reader's element handling
// (grid, table, row and cell properties, rows and cells whose paragraphs go
// through the body reader into the cell's own lines) and the build of the
// collected table into a table frame with rows, cells and cell frames,
// anchored in a line of its own.
#include <algorithm>
#include <cstring>
#include <new>

#include "common/text/KrCString.h"
#include "graphics/shape/KrShape.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/model/frames/KwpFrame.h"
#include "kwp/model/frames/KwpFrameList.h"
#include "kwp/model/text/KwpItemList.h"
#include "kwp/model/text/KwpLine.h"
#include "kwp/model/text/KwpLinkedText.h"
#include "kwp/model/document/KwpPage.h"
#include "kwp/model/tables/KwpTable.h"
#include "officex/docx/DocxConv.h"
#include "officex/docx/DocxReader.h"
#include "storage/KrContainerTimeCheck.h"

namespace {

// A null first name matches nothing; the second name goes to strcmp unchecked, so it must be a
// real string.
bool is(const char* a, const char* b) { return a != nullptr && std::strcmp(a, b) == 0; }

// At most this many rows are kept per table; the rows past it are dropped.
constexpr size_t kMaxRows = 65536;
// A grid column wider than this (about 70 inches) is cut to it.
constexpr int32_t kMaxColumnWidth = 100000;
// The most placeholder cells a row of the table takes on either side.
int32_t placeholderLimit(const DocxTable& table) {
  // With a grid the limit is its number of columns, without one 63. endTableElement cuts a row's
  // gridBefore and gridAfter to it, so the file's own counts can't grow a row without bound.
  return table.grid.empty() ? 63 : static_cast<int32_t>(table.grid.size());
}

// Table flag: cells are filled (their frames' shapes are drawn).
constexpr int32_t kCellFills = 0x20;

// Model borders drawing nothing.
void setNone(KwpBorder* b) { b->set(kKwpNoColour, 0, 0); }

// Sizes come in eighths of a point and leave in twips, with whole-number division: a size of 4
// gives 4 * 20 / 8 = 10, a size of 1 gives 2. A null border or one that draws no line has no
// width.
int32_t borderWidth(const DocxBorder* b) {
  if (b == nullptr || !b->drawsLine()) return 0;
  return b->size * 20 / 8;
}

// The first present border of the list.
const DocxBorder* firstOf(std::initializer_list<const DocxBorder*> list) {
  // Being present is enough to win, even for a border that draws nothing. So a cell whose own side
  // is "nil" stops the search there, and the table's or the style's line doesn't come back in its
  // place.
  for (const DocxBorder* b : list) {
    if (b != nullptr && b->present) return b;
  }
  return nullptr;
}

}  // namespace

// Gives a border name's two codes, which convertBorder packs into one line type. A null name, or
// one not in the table such as "single", keeps 1 and 1. Only "nil" and "none" give 0 and 0, the
// pair convertBorder takes as no line, so a new entry must not use that pair for a visible line.
void DocxConv::borderStyle(const char* name, int32_t* dash, int32_t* lines) {
  static const struct {
    const char* name;
    int8_t dash, lines;
  } kStyles[] = {
      {"nil", 0, 0},
      {"none", 0, 0},
      {"dotted", 2, 1},
      {"dashed", 5, 1},
      {"dashSmallGap", 5, 1},
      {"dotDash", 6, 1},
      {"dashDotStroked", 6, 1},
      {"dotDotDash", 11, 1},
      {"double", 1, 2},
      {"doubleWave", 1, 2},
      {"triple", 1, 2},
      {"thinThickSmallGap", 1, 3},
      {"thinThickMediumGap", 1, 3},
      {"thinThickLargeGap", 1, 3},
      {"thickThinSmallGap", 1, 4},
      {"thickThinMediumGap", 1, 4},
      {"thickThinLargeGap", 1, 4},
      {"thinThickThinSmallGap", 1, 5},
      {"thinThickThinMediumGap", 1, 5},
      {"thinThickThinLargeGap", 1, 5},
  };
  *dash = 1;
  *lines = 1;
  if (name == nullptr) return;
  for (const auto& s : kStyles) {
    if (std::strcmp(s.name, name) == 0) {
      *dash = s.dash;
      *lines = s.lines;
      return;
    }
  }
}

// Fills out in each case, so callers may pass a null border for a side nobody sets. The dash code
// goes in the low byte of the line type and the line code in the next: "double" gives 1 and 2,
// packed as 0x201. placePageFrames takes the two bytes apart again.
void DocxConv::convertBorder(const DocxBorder* docx, const DmlTheme* theme, KwpBorder* out) {
  if (docx == nullptr || !docx->present) {
    setNone(out);
    return;
  }
  int32_t dash = 1, lines = 1;
  borderStyle(docx->val.c_str(), &dash, &lines);
  if (dash == 0 && lines == 0) {
    setNone(out);
    return;
  }
  uint32_t colour = 0;
  if (!DocxRunProps::resolveColour(docx->colour.c_str(), nullptr, nullptr, nullptr, theme, &colour)) {
    colour = 0;  // "auto" borders are black
  }
  // The width is held between 2 and 96 twips: a size of 4 gives 10, a size of 48 gives 120 and is
  // cut to 96, and a width of zero still becomes 2.
  const int32_t width = std::min(96, std::max(2, borderWidth(docx)));
  out->set(colour, static_cast<uint32_t>(dash) | (static_cast<uint32_t>(lines) << 8), width);
}

// Returns null when the shading shows nothing, and buildTable then leaves the cell without a shape
// and doesn't turn on the table's fill flag for it. In a "clear" shading the fill colour covers
// the cell; in the others colour is the foreground and fill the background.
KrShapeFormat* DocxConv::shadingToFill(const DocxShading& shading, const KrRect& rect) {
  if (!shading.present || shading.pattern.empty()) return nullptr;
  // Missing and automatic colours read as white; automatic ones are marked.
  const bool autoColour = shading.colour == "auto";
  const bool autoFill = shading.fill == "auto";
  uint32_t base = 0xFFFFFF, fill = 0xFFFFFF;
  if (!autoColour && !shading.colour.empty()) DocxParseHexColour(shading.colour.c_str(), &base);
  const bool fillGiven = !autoFill && !shading.fill.empty();
  if (fillGiven) DocxParseHexColour(shading.fill.c_str(), &fill);
  const std::string& p = shading.pattern;
  KrFillFormat f(kFillSolid);
  if (p == "clear") {
    // Only a given colour fills: an automatic clear shading, or one with no
    // fill at all, shows the page.
    if ((autoColour && autoFill) || shading.fill.empty()) return nullptr;
    // The base colour is used only when the fill is automatic and a colour is given beside it; a
    // missing fill or two automatic colours have already returned.
    f.setColor(fillGiven ? fill : base);
  } else {
    // An automatic foreground is black here, though the "clear" branch counts it as white. A
    // colour left out altogether keeps the white that base starts with.
    f.setColor(autoColour ? 0 : base);
    f.setBackColor(autoFill ? 0xFFFFFF : fill);
    const int32_t n = p.compare(0, 3, "pct") == 0 ? KrAtoi(p.c_str() + 3) : -1;
    // The grey is worked out in tenths of a percent: pct25 gives 255 * 750 / 1000 = 191, used for
    // red, green and blue alike, and pct100 gives 0, black. No pattern is set on this path. For
    // names that don't start with "pct", n is -1 and the test fails.
    if (n >= 0 && autoColour && n <= 100) {
      // A percentage of black over white: a grey.
      const uint32_t g = static_cast<uint32_t>(255 * (1000 - 10 * n) / 1000);
      f.setColor(g | (g << 8) | (g << 16));
    } else if (n == 35 || n == 37 || n == 85 || n == 87) {
      // These shades keep a pattern word of their own without an index.
      f.m_nPattern = n == 35 ? 35 : n == 37 ? 38 : 85;
    } else {
      // The four shades that shadingPattern knows only for paragraphs were taken by the branch
      // above, so false is passed here. A name without a pattern, such as "solid", returns -1 and
      // leaves a plain fill in the foreground colour.
      const int32_t pattern = shadingPattern(p.c_str(), false);
      if (pattern >= 0) f.setPattern(pattern);
    }
  }
  return KrShape::createFill(rect, f);
}

// Returns a pattern index, or -1 when the name has none, which callers must test before using it.
// Percentages match exactly and aren't rounded to a neighbour: pct12 finds pattern 2, pct13 finds
// nothing.
int32_t DocxConv::shadingPattern(const char* name, bool paragraph) {
  if (name == nullptr) return -1;
  if (std::strncmp(name, "pct", 3) == 0) {
    static const struct {
      int8_t percent;
      int8_t pattern;
    } kPercents[] = {{5, 1},  {10, 2},  {12, 2},  {15, 2},  {20, 3},  {25, 4},  {30, 5},
                     {40, 6}, {45, 6},  {50, 7},  {55, 7},  {60, 26}, {62, 26}, {65, 26},
                     {70, 8}, {75, 27}, {80, 28}, {90, 29}, {95, 29}};
    const int32_t n = KrAtoi(name + 3);
    // 35, 37, 85 and 87 aren't in the table. Paragraphs get the index of a near shade for them,
    // while cells get -1 here and are handled in shadingToFill.
    if (paragraph && (n == 35 || n == 37)) return 6;
    if (paragraph && (n == 85 || n == 87)) return 29;
    for (const auto& k : kPercents) {
      if (k.percent == n) return k.pattern;
    }
    return -1;
  }
  static const struct {
    const char* name;
    int32_t pattern;
  } kStripes[] = {{"horzStripe", 10},     {"vertStripe", 11},     {"reverseDiagStripe", 39},
                  {"diagStripe", 40},     {"horzCross", 14},      {"diagCross", 15},
                  {"thinHorzStripe", 16}, {"thinVertStripe", 17}, {"thinReverseDiagStripe", 18},
                  {"thinDiagStripe", 19}, {"thinHorzCross", 20},  {"thinDiagCross", 21}};
  for (const auto& k : kStripes) {
    if (std::strcmp(name, k.name) == 0) return k.pattern;
  }
  return -1;
}

// Builds the look of text that has no run of its own: the document's default run properties first,
// then the default paragraph style over them, so the style wins where both set a value. The result
// is an index into the document's character records, used here for the marks of empty cells and of
// table lines.
uint16_t DocxConv::defaultRunIndex() {
  KwpCharProps cp;
  cp.reset();
  const DocxStyles* styles = m_reader->styles();
  if (styles != nullptr) {
    const DocxApplyEnv env = m_reader->env();
    styles->defaultRunProps().apply(&cp, env);
    const DocxStyle* def = styles->defaultStyle("paragraph");
    if (def != nullptr) styles->applyRunStyle(def->id.c_str(), &cp, env);
  }
  return m_doc->m_charProps.findOrAdd(cp);
}

// Works on the cell being read, which is the last cell of the last row of the innermost open
// table. It must be called while that table is still on m_tables: back() on an empty stack is
// undefined, and buildTable takes the table off.
void DocxConv::applyTableStyle(KwpParaProps* pp, KwpCharProps* cp, int32_t defaultTab,
                               bool complexScript) {
  const DocxTable* table = m_tables.back().get();
  const DocxStyles* styles = m_reader->styles();
  if (table->style == nullptr || styles == nullptr || table->rows.empty()) return;
  const DocxTableRow& row = *table->rows.back();
  if (row.cells.empty()) return;
  DocxApplyEnv env = m_reader->env();
  env.lineFactor = m_lineFactor;
  env.complexScript = complexScript;
  const char* id = table->style->id.c_str();
  styles->applyParaStyle(id, pp, env, defaultTab);
  styles->applyRunStyle(id, cp, env);
  // The style's general properties are already in place, so the conditional formats below go over
  // them in the order formatsForCell lists them, a later one winning over an earlier one. At most
  // four are taken, and a table without properties of its own uses the default look.
  if (!table->style->hasConditionalFormats) return;
  const DocxCondFormat* formats[4];
  const int32_t n =
      table->style->formatsForCell(row.rowIndex, row.cells.back()->columnIndex, formats, 4,
                                   table->props != nullptr ? table->props->look : kLookDefault);
  for (int32_t i = 0; i < n; ++i) {
    formats[i]->paraProps.applyOwn(pp, env, defaultTab);
    formats[i]->runProps.apply(cp, env);
  }
}

// Takes the space after off the last paragraph of a cell when m_lastAutoSpaceAfter is set. It
// works on the lines already collected, so it has to run when the cell ends and before they move
// into the cell's frame.
void DocxConv::dropCellEndSpace(std::vector<KwpLine*>* lines) {
  if (!m_lastAutoSpaceAfter || lines->empty()) return;
  KwpLine* last = lines->back();
  const KwpChar* end = last->getCount() > 0 ? last->getAt(last->getCount() - 1) : nullptr;
  if (end == nullptr || end->code != 10) return;
  const KwpCharProps& r = KwpChar::recordIn(&m_doc->m_charProps, end->propIndex);
  // A code of 10 counts as a paragraph's end only when its record is plain text, or a field with
  // the 0x04 flag. estimateCellHeight makes the same test, and the two should stay alike.
  const bool mark = (r.kind == kKwpCharText && r.kindFlags == 0) ||
                    (r.kind == kKwpCharField && (r.kindFlags & 0x04) != 0);
  KwpParaProps pp = m_doc->m_paraProps.getAt(last->m_nParaIndex);
  if (!mark || pp.spaceAfter == 0) return;
  // Only the local copy changes. Other paragraphs may use the same record by its index, so the
  // altered copy is looked up or added as a record and just this paragraph's lines are pointed at
  // it.
  pp.spaceAfter = 0;
  const int32_t index = m_doc->m_paraProps.findOrAdd(pp);
  if (index < 0) return;
  // Every line of that paragraph, from its first to the cell's end.
  for (size_t i = lines->size(); i-- > 0;) {
    (*lines)[i]->m_nParaIndex = index;
    // Bit 1 marks a paragraph's first line. The walk runs backwards from the cell's end and stops
    // after that line, so earlier paragraphs of the cell keep their spacing.
    if (((*lines)[i]->getFlag(kKwpLineParaPos) & 1) != 0) break;
  }
}

// Gives the width open to text or to a table at this point. buildTable takes its own table off
// m_tables before calling it, so the back of the stack is then the table around it and the last
// cell there is the one that holds the nested table.
int32_t DocxConv::textWidth() const {
  // A nested table: the grid columns its cell covers in the table around it.
  if (!m_tables.empty() && !m_tables.back()->rows.empty()) {
    const DocxTable& outer = *m_tables.back();
    const DocxTableRow& row = *outer.rows.back();
    const int32_t grid = static_cast<int32_t>(outer.grid.size());
    int32_t col = 0;
    for (size_t i = 0; i < row.cells.size() && grid > 0; ++i) {
      const DocxCellProps* p = row.cells[i]->props.get();
      // Spans are held between 1 and the grid's size. With a grid of 2000, 3000 and 4000, a
      // finished cell of span 1 and an open cell of span 2, col is 1 at the open cell and the
      // width is 3000 + 4000 = 7000.
      const int32_t span = p != nullptr ? std::max(1, std::min(p->gridSpan, grid)) : 1;
      if (i + 1 < row.cells.size()) {
        col += span;
        continue;
      }
      int64_t width = 0;
      for (int32_t k = col; k < col + span && k < grid; ++k)
        width += outer.grid[static_cast<size_t>(k)];
      // When the open cell starts past the grid's end nothing is summed, and the section's width
      // is used instead.
      if (width > 0) return static_cast<int32_t>(std::min<int64_t>(width, kMaxColumnWidth));
    }
  }
  return sectionTextWidth();
}

int32_t DocxConv::sectionTextWidth() const {
  const auto& sections = m_reader->sections();
  // Without sections, or when the margins leave no room, a width of 9360 is used, so callers can
  // divide and scale by a result that is above zero.
  if (sections.empty()) return 9360;
  const size_t i = std::min(static_cast<size_t>(m_sectionIndex), sections.size() - 1);
  const DocxSection& s = *sections[i];
  const int32_t w = s.pageWidth - s.marginLeft - s.marginRight;
  return w > 0 ? w : 9360;
}

KwpPage* DocxConv::currentPage() {
  // A header has no line in the body, so header mode goes straight to the document's last page, as
  // does a body line whose frame has no page yet. The result can still be null: placePageFrames
  // gives up then, and buildTable won't float a table.
  KwpLine* last = m_headerMode ? nullptr : m_doc->getLastBodyLine();
  KwpFrame* frame = last != nullptr ? last->ownerFrame() : nullptr;
  KwpPage* page = frame != nullptr ? frame->storedPage() : nullptr;
  if (page == nullptr) page = m_doc->getPageAt(m_doc->getPageCount());
  return page;
}

// Here state says what the element stands in, and the user1 it writes to the binding becomes the
// state for the elements inside and for its own end in endTableElement. An element marked with
// kXmlSkip is left out.
void DocxConv::startTableElement(XmlCallbackFrame* frame, uintptr_t state) {
  const XmlElementInfo* e = frame->element;
  const char* name = e->name;
  DocxTable* table = m_tables.empty() ? nullptr : m_tables.back().get();
  if (table == nullptr) {
    frame->flags |= kXmlSkip;
    return;
  }
  DocxTableRow* row = table->rows.empty() ? nullptr : table->rows.back().get();
  // A row or cell more: false (the load failed) past the cap.
  auto countItem = [&]() {
    // The item is counted in the table and in the running total before the cap is tested, so the
    // two agree even when the load fails. buildTable subtracts the table's count again, which
    // makes the cap one on the tables open at the same time and not on the whole document.
    ++table->items;
    if (++m_tableItems <= kMaxTableItems) return true;
    fail(-1);
    frame->flags |= kXmlSkip;
    return false;
  };
  // Content controls and custom XML around rows and cells are passed
  // through; anything else is skipped.
  auto wrapper = [&](uintptr_t inside) {
    // A content control gets the kSdt state and keeps the state it stands in as user2. A
    // w:customXml leaves the binding alone, so the rows or cells inside it are handled as if it
    // weren't there.
    if (is(name, "w:sdt")) {
      frame->binding.user1 = kSdt;
      frame->binding.user2 = inside;
    } else if (!is(name, "w:customXml")) {
      frame->flags |= kXmlSkip;
    }
  };
  // The properties are only collected here and applied at the element's end. user2 carries a plain
  // pointer to the list, so its table, row or cell must stay where it is until then; rows and
  // cells are held through pointers and don't move when their lists grow.
  auto capture = [&](std::vector<DocxNode>* list) {
    frame->binding.user1 = kCapture;
    frame->binding.user2 = reinterpret_cast<uintptr_t>(list);
    frame->flags |= kXmlAlwaysEnd;
  };
  switch (state) {
    case kTable:
      if (is(name, "w:tblPr")) {
        capture(&table->nodes);
      } else if (is(name, "w:tblGrid")) {
        frame->binding.user1 = kGrid;
      } else if (is(name, "w:tr")) {
        // Rows past the cap are left out and the load goes on, while running over the total in
        // countItem makes the whole load fail.
        if (table->rows.size() >= kMaxRows) {
          frame->flags |= kXmlSkip;
          break;
        }
        if (!countItem()) break;
        table->addRow();
        frame->binding.user1 = kRow;
        frame->flags |= kXmlAlwaysEnd;
      } else {
        wrapper(kTable);
      }
      break;
    case kGrid:
      // A column without a width adds none to the grid.
      if (is(name, "w:gridCol") && DocxAttr(e, "w:w") != nullptr &&
          table->grid.size() < static_cast<size_t>(DocxTable::kMaxColumns)) {
        // Widths are held between 1 and kMaxColumnWidth: a width of 0 becomes 1 and one of 250000
        // becomes 100000. Sums over the grid are therefore above zero, which buildTable needs when
        // it divides by them.
        int32_t w = DocxAttrTwips(e, "w:w", 0);
        table->grid.push_back(std::min(kMaxColumnWidth, std::max(1, w)));
      }
      frame->flags |= kXmlSkip;
      break;
    case kRow:
      if (row == nullptr) {
        frame->flags |= kXmlSkip;
      } else if (is(name, "w:trPr")) {
        capture(&row->nodes);
      } else if (is(name, "w:tblPrEx")) {
        capture(&row->exceptionNodes);
      } else if (is(name, "w:tc")) {
        if (row->cells.size() >= static_cast<size_t>(2 * DocxTable::kMaxColumns)) {
          frame->flags |= kXmlSkip;
          break;
        }
        if (!countItem()) break;
        DocxTableCell* cell = table->addCell(row, m_reader->styles());
        // From here paragraphs collect in this cell. The list in use before is kept in the row:
        // null for a table in the body, the outer cell's list for a nested one. The cell's end
        // puts it back, so each start needs its matching end, or later text lands in the wrong
        // cell.
        row->savedLines = m_cellLines;
        m_cellLines = &cell->lines;
        frame->binding.user1 = kCell;
        frame->flags |= kXmlAlwaysEnd;
      } else {
        wrapper(kRow);
      }
      break;
    case kCell:
      if (row != nullptr && !row->cells.empty() && is(name, "w:tcPr")) {
        capture(&row->cells.back()->nodes);
      } else {
        frame->flags |= kXmlSkip;
      }
      break;
    case kCapture:
      DocxCapturePropertyNode(frame,
                              reinterpret_cast<std::vector<DocxNode>*>(frame->binding.user2));
      break;
    default:
      frame->flags |= kXmlSkip;
      break;
  }
}

void DocxConv::endTableElement(XmlCallbackFrame* frame) {
  const char* name = frame->element->name;
  DocxTable* table = m_tables.empty() ? nullptr : m_tables.back().get();
  if (table == nullptr) return;
  DocxTableRow* row = table->rows.empty() ? nullptr : table->rows.back().get();
  DocxTableCell* cell = row != nullptr && !row->cells.empty() ? row->cells.back().get() : nullptr;
  // The state alone doesn't tell which element ends: a w:customXml has the state of the element
  // around it. The branches below therefore test the name as well, or such a wrapper would close
  // the row or the table early.
  const uintptr_t state = frame->binding.user1;
  if (state == kCapture) {
    if (is(name, "w:tblPr")) {
      table->props = std::make_unique<DocxTableProps>();
      table->props->apply(table->nodes, m_reader->styles(), &table->styleId, &table->style);
      table->inlineTable = !table->props->floating;
      table->nodes.clear();
    } else if (is(name, "w:tblPrEx") && row != nullptr) {
      // Starting from the row's present borders means that a side the exception doesn't mention
      // compares as equal and stays as it was. Only a real difference sets hasBorderExceptions,
      // and with it the separate border handling of the row in buildTable.
      DocxTableProps exceptions;
      for (int32_t i = 0; i < DocxTableProps::kBorders; ++i)
        exceptions.borders[i] = row->borders[i];
      exceptions.apply(row->exceptionNodes, nullptr, nullptr, nullptr);
      for (int32_t i = 0; i < DocxTableProps::kBorders; ++i) {
        const DocxBorder& was = row->borders[i];
        const DocxBorder& now = exceptions.borders[i];
        if (now.present != was.present || now.val != was.val || now.size != was.size ||
            now.colour != was.colour) {
          row->hasBorderExceptions = true;
        }
        row->borders[i] = now;
      }
      row->exceptionNodes.clear();
    } else if (is(name, "w:trPr") && row != nullptr) {
      row->props.apply(row->nodes);
      row->hasProps = true;
      row->nodes.clear();
      // Placeholders stand for grid columns: never more than the grid has.
      const int32_t columns = placeholderLimit(*table);
      row->props.gridBefore = std::min(row->props.gridBefore, columns);
      row->props.gridAfter = std::min(row->props.gridAfter, columns);
      // The placeholders before the row's cells go in now, while the row's properties are being
      // closed and ahead of the cells that follow. Those after them have to wait for the row's
      // end.
      table->addPlaceholders(row, row->props.gridBefore, false);
    } else if (is(name, "w:tcPr") && cell != nullptr) {
      if (cell->props == nullptr) cell->props = std::make_unique<DocxCellProps>();
      cell->props->apply(cell->nodes);
      cell->nodes.clear();
    }
    return;
  }
  if (state == kCell && is(name, "w:tc") && row != nullptr) {
    if (cell != nullptr && cell->props != nullptr) {
      if (!cell->props->continueMerge) ++row->cellCount;
      // The row keeps the largest top and bottom margin found among its cells. buildTable gives
      // that value to all cells of the row, so that their texts start at the same height.
      const DocxMargin* m = cell->props->margins;
      if (m[DocxTableProps::kMarTop].set)
        row->maxTopMargin = std::max(row->maxTopMargin, m[DocxTableProps::kMarTop].width);
      if (m[DocxTableProps::kMarBottom].set)
        row->maxBottomMargin = std::max(row->maxBottomMargin, m[DocxTableProps::kMarBottom].width);
    }
    // The cell's lines are complete here, and its last one is known only now.
    if (cell != nullptr) dropCellEndSpace(&cell->lines);
    m_cellLines = row->savedLines;
    row->savedLines = nullptr;
  } else if (state == kRow && is(name, "w:tr") && row != nullptr) {
    // A deleted row is read like the others and taken out at its end, because its cells need it as
    // the current row until then. After pop_back the row pointer must not be used.
    if (row->hasProps && row->props.deleted) {
      table->rows.pop_back();
    } else if (row->hasProps && row->props.gridAfter > 0) {
      table->addPlaceholders(row, row->props.gridAfter, true);
    }
    // Long tables give other engine threads their turn now and then.
    if (table->rows.size() % 10 == 0) KrContainerTimeCheck();
  } else if (state == kTable && is(name, "w:tbl")) {
    buildTable();
  }
}

// Guesses a cell's height before layout has run, from its margins, border widths and the text size
// of each line. rowPosition is 0 for the first row, 1 for a middle one and 2 for the last; a
// single row counts as the first. Lines that layout would still break aren't foreseen.
int32_t DocxConv::estimateCellHeight(const DocxTableProps* table, const DocxTableCell& cell,
                                     int32_t rowPosition, bool singleRow) {
  const DocxCellProps* p = cell.props.get();
  int32_t top = table != nullptr ? table->margins[DocxTableProps::kMarTop] : 0;
  int32_t bottom = table != nullptr ? table->margins[DocxTableProps::kMarBottom] : 0;
  // A cell margin replaces the table's only when it is at least 1; one set to 0 leaves the table's
  // in force.
  if (p != nullptr && p->margins[DocxTableProps::kMarTop].set &&
      p->margins[DocxTableProps::kMarTop].width >= 1) {
    top = p->margins[DocxTableProps::kMarTop].width;
  }
  if (p != nullptr && p->margins[DocxTableProps::kMarBottom].set &&
      p->margins[DocxTableProps::kMarBottom].width > 0) {
    bottom = p->margins[DocxTableProps::kMarBottom].width;
  }
  int32_t topWidth = 0, bottomWidth = 0;
  if (table != nullptr) {
    if (rowPosition == 0) {
      topWidth = borderWidth(&table->borders[DocxTableProps::kTop]);
      if (singleRow) bottomWidth = borderWidth(&table->borders[DocxTableProps::kBottom]);
    } else if (rowPosition == 1) {
      topWidth = borderWidth(&table->borders[DocxTableProps::kInsideH]);
    } else {
      bottomWidth = borderWidth(&table->borders[DocxTableProps::kBottom]);
    }
  }
  // A border present on the cell itself takes the place of the table's, even when it draws nothing
  // and so counts 0. Cells that continue a vertical merge keep the table's widths.
  if (p != nullptr && !p->continueMerge) {
    if (p->borders[DocxCellProps::kTop].present)
      topWidth = borderWidth(&p->borders[DocxCellProps::kTop]);
    if (p->borders[DocxCellProps::kBottom].present)
      bottomWidth = borderWidth(&p->borders[DocxCellProps::kBottom]);
  }
  int64_t h = top + bottom + topWidth;
  // Only the last row, or a single one, adds its bottom line; for other rows the bottom width is
  // left out of the sum.
  if (rowPosition == 2 || singleRow) h += bottomWidth;
  // Each line as tall as its largest text.
  for (const KwpLine* line : cell.lines) {
    int32_t size = 0;
    const int32_t n = line->getCount();
    for (int32_t i = 0; i < n; ++i) {
      const KwpChar* c = line->getAt(i);
      const KwpCharProps& r = KwpChar::recordIn(&m_doc->m_charProps, c->propIndex);
      const bool plain = r.kind == kKwpCharText && r.kindFlags == 0;
      const bool mark = c->code == 10 && (plain || (r.kind == kKwpCharField && (r.kindFlags & 4)));
      if ((plain || mark) && r.size >= size) size = r.size;
    }
    // A largest text size of 220 adds 264. The paragraph mark counts as text, so an empty
    // paragraph has height too. The sum is kept in 64 bits and cut at 0x3FFFFFFF, so a huge cell
    // can't overflow it.
    h += static_cast<int64_t>(size) * 6 / 5;
    if (h > 0x3FFFFFFF) break;
  }
  return static_cast<int32_t>(std::min<int64_t>(h, 0x3FFFFFFF));
}

// For each side the sources are listed by rank and the first one present wins. Cells of a row must
// come from left to right, with the neighbour as previous, because a cell may rewrite that
// neighbour's right side. col is 0 for the first cell, 2 for one ending at the table's right edge
// and 1 for the rest.
void DocxConv::resolveCellBorders(const DocxTableProps* table, const DocxTableProps* style,
                                  const DocxTableCell& d, KwpCell* cell, KwpCell* previous,
                                  int32_t rowPosition, int32_t col, bool singleRow,
                                  bool singleColumn) {
  const DmlTheme* theme = m_reader->theme();
  // Returning here leaves the cell before untouched, so the last real cell of the row keeps its
  // right line.
  if (d.placeholderAfter) {
    for (KwpBorder& b : cell->m_borders.m_sides) setNone(&b);
    return;
  }
  const DocxCellProps* p = d.props.get();
  auto cellB = [&](int32_t s) { return p != nullptr ? &p->borders[s] : nullptr; };
  auto tableB = [&](int32_t s) { return table != nullptr ? &table->borders[s] : nullptr; };
  auto styleB = [&](int32_t s) { return style != nullptr ? &style->borders[s] : nullptr; };
  auto insideH = [&]() { return singleRow ? nullptr : tableB(DocxTableProps::kInsideH); };
  auto insideV = [&]() { return singleColumn ? nullptr : tableB(DocxTableProps::kInsideV); };
  using T = DocxTableProps;
  using C = DocxCellProps;
  const DocxBorder* top;
  const DocxBorder* bottom;
  const DocxBorder* left;
  const DocxBorder* right;
  if (rowPosition == 0) {
    // On the table's outer edge the cell's own border comes first, then the table's, then the
    // style's.
    top = firstOf({cellB(C::kTop), tableB(T::kTop), styleB(T::kTop)});
    bottom = firstOf({cellB(C::kBottom), singleRow ? tableB(T::kBottom) : tableB(T::kInsideH),
                      styleB(T::kBottom)});
  } else if (rowPosition == 1) {
    // Between rows the order turns round: the table's inside line goes before the cell's own,
    // which counts only where the table has none. Columns do the same below with the vertical
    // inside line.
    top = firstOf({insideH(), cellB(C::kTop), styleB(T::kInsideH)});
    bottom = firstOf({insideH(), cellB(C::kBottom), styleB(T::kInsideH)});
  } else {
    top = firstOf(
        {insideH(), cellB(C::kTop), singleRow ? tableB(T::kTop) : nullptr, styleB(T::kTop)});
    bottom = firstOf({cellB(C::kBottom), tableB(T::kBottom), styleB(T::kBottom)});
  }
  if (col == 0) {
    left = firstOf({cellB(C::kLeft), tableB(T::kLeft), styleB(T::kLeft)});
    right = firstOf({cellB(C::kRight), singleColumn ? tableB(T::kRight) : tableB(T::kInsideV),
                     styleB(T::kRight)});
  } else if (col == 1) {
    left = firstOf({insideV(), cellB(C::kLeft), styleB(T::kInsideV)});
    right = firstOf({insideV(), cellB(C::kRight), styleB(T::kInsideV)});
  } else {
    // No style border is tried for this side. If neither the table nor the cell has one, left
    // stays null and the neighbour's right line isn't replaced.
    left = firstOf({insideV(), cellB(C::kLeft), singleColumn ? tableB(T::kLeft) : nullptr});
    right = firstOf({cellB(C::kRight), tableB(T::kRight), styleB(T::kRight)});
  }
  convertBorder(top, theme, &cell->m_borders.top());
  convertBorder(bottom, theme, &cell->m_borders.bottom());
  convertBorder(left, theme, &cell->m_borders.left());
  convertBorder(right, theme, &cell->m_borders.right());
  // A cell's left side is the same line as its neighbour's right side, when
  // it takes one: without any, the neighbour keeps its own right line.
  if (col > 0 && previous != nullptr && left != nullptr) {
    // It is enough that a border was found: a left side that is present but draws nothing clears
    // the neighbour's right line too.
    previous->m_borders.right() = cell->m_borders.left();
  }
  // Diagonals come from the cell alone, with no fallback to the table or the style. The mask says
  // which are in use: 1 for top right to bottom left, 2 for the other, 3 for both.
  if (p != nullptr && (p->borders[C::kTr2bl].present || p->borders[C::kTl2br].present)) {
    KwpCellDiagonals diagonals;
    diagonals.init();
    if (p->borders[C::kTr2bl].present) {
      diagonals.mask |= 1;
      convertBorder(&p->borders[C::kTr2bl], theme, &diagonals.rising);
    }
    if (p->borders[C::kTl2br].present) {
      diagonals.mask |= 2;
      convertBorder(&p->borders[C::kTl2br], theme, &diagonals.falling);
    }
    cell->setDiagonals(&diagonals);
  }
}

// Keeps the text of a table that can't be built, as ordinary paragraphs in reading order. The
// failure flag is tested for each line, since placing one may set it; from then on the remaining
// lines are deleted here. The lists are emptied afterwards, so no cell still points at a line that
// was given away.
void DocxConv::flowTableText(DocxTable* table) {
  for (auto& row : table->rows) {
    for (auto& cell : row->cells) {
      for (KwpLine* line : cell->lines) {
        if (!m_bFailed) {
          placeLine(line);
        } else {
          delete line;
        }
      }
      cell->lines.clear();
    }
  }
}

// Runs in two passes: the first makes all rows and cell frames with estimated sizes, the second
// moves the text in and sets margins, fills and borders. Vertical merges follow, then the frame is
// floated or anchored in a line. False means that no table was placed; the text may then have been
// flowed as paragraphs.
bool DocxConv::buildTable() {
  if (m_tables.empty()) return false;
  // The table leaves the stack before anything is measured, so textWidth and the test for an outer
  // table further down see the table around this one. From here the local pointer owns it.
  std::unique_ptr<DocxTable> owned = std::move(m_tables.back());
  m_tables.pop_back();
  DocxTable* t = owned.get();
  m_tableItems -= t->items;
  // Rows without cells hold nothing to show.
  t->rows.erase(
      std::remove_if(t->rows.begin(), t->rows.end(),
                     [](const std::unique_ptr<DocxTableRow>& r) { return r->cells.empty(); }),
      t->rows.end());
  if (t->rows.empty() || m_bFailed) return false;
  const DocxTableProps* tp = t->props.get();
  // The style chain's own table properties, for the sides the table leaves.
  std::unique_ptr<DocxTableProps> styleProps;
  if (t->style != nullptr && m_reader->styles() != nullptr) {
    styleProps = std::make_unique<DocxTableProps>();
    for (const DocxStyle* s : m_reader->styles()->chain(t->style->id.c_str()))
      styleProps->apply(s->tableNodes, nullptr, nullptr, nullptr);
  }
  const int32_t lineWidth = textWidth();
  KwpPage* page = currentPage();

  KwpFrame* tf = m_doc->createTableFrame();
  KwpTable* kt = tf != nullptr ? tf->table() : nullptr;
  // An anchor names its frame in 16 bits: a table past that keeps its text
  // as paragraphs.
  if (kt == nullptr || tf->m_nId > 0xFFFF) {
    delete tf;
    flowTableText(t);
    return false;
  }

  // ---- widths of the cells, rows and their heights ----
  const size_t rowCount = t->rows.size();
  const bool singleRow = rowCount == 1;
  const int32_t grid = static_cast<int32_t>(t->grid.size());
  int32_t tableWidth = 0;
  if (tp != nullptr && tp->width > 0) {
    if (tp->widthType == "pct") {
      // A percentage is given in fiftieths of a percent, so 5000 is the full line: 2500 on a line
      // of 9360 gives 4680. Larger values are cut to the full line, and the product is formed in
      // 64 bits.
      tableWidth =
          static_cast<int32_t>(static_cast<int64_t>(lineWidth) * std::min(tp->width, 5000) / 5000);
    } else if (tp->widthType.empty() || tp->widthType == "dxa") {
      tableWidth = std::min(tp->width, kMaxColumnWidth);
    }
  }
  // A grid wider than both the table's own width and the text runs past
  // the text's edge, its last columns (a footer's page number) off the
  // page: the columns of a table in the text flow share the table's width
  // in their proportions instead. A floating table keeps its grid, and the
  // text beside it its room.
  if (tableWidth > 0 && grid > 0 && !tp->floating) {
    int64_t sum = 0;
    for (int32_t w : t->grid) sum += w;
    if (sum > tableWidth && sum > lineWidth) {
      int64_t given = 0;
      for (int32_t& w : t->grid) {
        // Three columns of 5000 in a table 10000 wide, on a line of 9360, become 3333 each.
        // Rounding down leaves 9999, and the missing 1 goes to the last column, so the columns
        // fill the table's width.
        w = static_cast<int32_t>(std::max<int64_t>(1, static_cast<int64_t>(w) * tableWidth / sum));
        given += w;
      }
      if (given < tableWidth) t->grid.back() += static_cast<int32_t>(tableWidth - given);
    }
  }
  // Pairs each cell of the model with the one it was read from, so the second pass can fill it.
  // The second pointer is good only while the table taken off the stack lives.
  struct Placed {
    KwpCell* cell;
    DocxTableCell* docx;
  };
  std::vector<std::vector<Placed>> placed(rowCount);
  int32_t y = 0;
  KwpRow* lastRow = nullptr;
  bool ok = true;
  // The text stays in the collected cells during this pass and moves only once all frames exist.
  // That is what lets the failure path below throw the frame away and still flow the text.
  try {
    for (size_t r = 0; r < rowCount && ok; ++r) {
      DocxTableRow& row = *t->rows[r];
      const int32_t n = static_cast<int32_t>(row.cells.size());
      const int32_t rowPosition = r == 0 ? 0 : r + 1 == rowCount ? 2 : 1;
      int32_t height = row.minHeight;
      for (const auto& c : row.cells) {
        height = std::max(height, estimateCellHeight(tp, *c, rowPosition, singleRow));
      }
      if (row.hasProps && row.props.heightSet) {
        // Rule 2 sets the height outright and rule 1 sets the least it may be. With an estimate of
        // 700 and a height of 500, rule 2 gives 500 and rule 1 keeps 700; under another value the
        // estimate stands.
        if (row.props.heightRule == 2) {
          height = row.props.height;
        } else if (row.props.heightRule == 1) {
          height = std::max(height, row.props.height);
        }
      }
      if (height < 1) height = 1;
      KwpRow* kr = new KwpRow(kt, n);
      // Each row is linked to the table as soon as it is made, before its cells get frames, so
      // deleting the table frame after a failure reaches it.
      if (lastRow == nullptr) {
        kt->setFirstRow(kr);
      } else {
        lastRow->insertAfter(kr);
      }
      lastRow = kr;
      int32_t col = 0, x = 0;
      for (int32_t i = 0; i < n; ++i) {
        DocxTableCell& d = *row.cells[static_cast<size_t>(i)];
        int32_t width = 0;
        if (grid > 0 && d.props != nullptr) {
          // The grid's columns the span covers; a span running past the
          // grid takes its last column's width once more, so a row with more
          // cells than the grid has columns keeps them all.
          const int64_t span = std::max(1, d.props->gridSpan);
          for (int32_t k = col; k < grid && k < col + span; ++k)
            width += t->grid[static_cast<size_t>(k)];
          // With a grid of 2000 and 3000, a cell at column 1 with span 2 gets 3000 + 3000 = 6000.
          // col is then held at one past the grid's size, so further cells of the row come here
          // again and take 3000 each. The 64-bit span keeps col + span from overflowing.
          if (col + span > grid) width += t->grid[static_cast<size_t>(grid - 1)];
          col = static_cast<int32_t>(std::min<int64_t>(col + span, int64_t(grid) + 1));
        } else if (grid > 0 && col < grid) {
          width = t->grid[static_cast<size_t>(col)];
          ++col;
        } else {
          // No grid (or a cell past it): the table's width, else the text's,
          // shared among the row's cells.
          width = (tableWidth > 0 ? tableWidth : lineWidth) / std::max(1, n);
          ++col;
        }
        if (width < 1) width = 1;
        // Places are relative to the table: x starts at 0 in each row and y is the sum of the
        // heights above.
        KrRect rect(x, y, x + width, y + height);
        KwpCell* kc = kr->getCellAt(i);
        KwpFrame* cf = kc != nullptr ? kc->createFrame(m_doc, page, &rect) : nullptr;
        if (cf == nullptr) {
          ok = false;
          break;
        }
        x += width;
        placed[r].push_back({kc, &d});
        if (row.hasProps && row.props.heightSet) kc->m_nSpecHeight = row.props.height;
        if (row.hasProps && row.props.heightSet && row.props.heightRule == 2)
          kc->m_nHeightFlags |= 1;
      }
      // The widest row so far raises the table's width, so without a grid a later row shares out
      // at least as much as the rows before it filled.
      tableWidth = std::max(tableWidth, x);
      y += height;
    }
  } catch (const std::bad_alloc&) {
    ok = false;
  }
  if (!ok) {
    // The rows made so far go with the frame; the text stays readable.
    delete tf;
    // Flowing comes before fail: once the failure is recorded, flowTableText would delete the
    // lines and not place them.
    flowTableText(t);
    fail(-1);
    return false;
  }

  // ---- cell contents, margins, shading and borders ----
  int32_t right = 0;
  // The furthest right edge of all cells is needed before the borders, to tell which cells end at
  // the table's edge, and later becomes the frame's width.
  for (const auto& row : placed) {
    for (const Placed& c : row) right = std::max(right, c.cell->getRight());
  }
  const uint16_t emptyProps = defaultRunIndex();
  for (size_t r = 0; r < rowCount; ++r) {
    const DocxTableRow& row = *t->rows[r];
    const int32_t rowPosition = r == 0 ? 0 : r + 1 == rowCount ? 2 : 1;
    // A row with border exceptions of its own resolves its cells' borders
    // against the lines it gives itself where the table's would apply. An
    // exception drawing no line leaves the table's: the table's inside lines
    // go before the cells' own, which would go with it.
    DocxTableProps rowTable;
    const DocxTableProps* rowBorders = tp;
    if (row.hasBorderExceptions) {
      if (tp != nullptr) rowTable = *tp;
      for (int32_t b = 0; b < DocxTableProps::kBorders; ++b) {
        if (row.borders[b].drawsLine()) rowTable.borders[b] = row.borders[b];
      }
      rowBorders = &rowTable;
    }
    KwpCell* previous = nullptr;
    for (size_t i = 0; i < placed[r].size(); ++i) {
      KwpCell* kc = placed[r][i].cell;
      DocxTableCell& d = *placed[r][i].docx;
      KwpFrame* cf = kc->m_pFrame;
      KwpLinkedText* text = cf->linkedText();
      if (text != nullptr) {
        text->clear();
        if (d.lines.empty()) {
          // Every cell holds at least an empty paragraph.
          KwpItemList* cells = new KwpItemList(1);
          cells->cellAt(0)->set(10, emptyProps, kKwpCharText, 0);
          KwpLine* line = new KwpLine();
          line->setCells(cells);
          line->m_nParaIndex = 0;
          line->m_nTop = 0;
          // The value 3 marks a line that is both the first and the last of its paragraph.
          line->setFlag(kKwpLineParaPos, 3);
          line->setFlag(kKwpLineNeedsLayout, 1);
          d.lines.push_back(line);
        }
        for (KwpLine* line : d.lines) text->append(line);
        // The lines now belong to the cell's text, so the collected list lets go of them.
        d.lines.clear();
      }
      const DocxCellProps* p = d.props.get();
      auto margin = [&](int32_t slot, int32_t rowMax) {
        // The row's largest margin goes first, then the cell's own, then the table's. Left and
        // right pass 0 as the row's value and so start with the cell's: an own left margin of 200
        // beats a table margin of 108, while an own one of 0 falls back to 108.
        if (rowMax >= 1) return rowMax;
        if (p != nullptr && p->margins[slot].set && p->margins[slot].width >= 1)
          return p->margins[slot].width;
        return tp != nullptr ? tp->margins[slot] : 0;
      };
      cf->m_textInsets[0] = margin(DocxTableProps::kMarLeft, 0);
      cf->m_textInsets[1] = margin(DocxTableProps::kMarTop, row.maxTopMargin);
      cf->m_textInsets[2] = margin(DocxTableProps::kMarRight, 0);
      cf->m_textInsets[3] = margin(DocxTableProps::kMarBottom, row.maxBottomMargin);
      // The text's place in the cell: top, centre or bottom.
      if (p != nullptr && p->verticalAlign >= 1 && p->verticalAlign <= 2) {
        // The alignment fills bits 2 and 3 of the flags, so 1 is stored as 0x04 and 2 as 0x08.
        // Other values leave the flags as they were.
        cf->m_nFlags0 = static_cast<uint8_t>((cf->m_nFlags0 & ~0x0C) | (p->verticalAlign << 2));
      }
      // Text set vertically, and its direction (1 lrTbV, 2 tbRlV, 3 tbRl, 4 btLr).
      if (p != nullptr && p->textDirection != 0) {
        cf->m_nVertical = p->verticalText ? 1 : 0;
        cf->setDirection2(static_cast<uint8_t>(p->textDirection));
      }
      if (p != nullptr && p->shading.present) {
        KrShapeFormat* fill = shadingToFill(p->shading, cf->m_rect);
        if (fill != nullptr) {
          cf->setShapeFormat(fill);
          kt->m_nFlags |= kCellFills;
        }
      }
      const bool last = i + 1 == placed[r].size();
      // The last cell of a row that stops short of the table's edge counts as a middle one, so its
      // right side takes the table's inside line and not its outer one. A row's first cell is 0
      // even when it is the only one.
      const int32_t col = i == 0 ? 0 : (last && kc->getRight() == right) ? 2 : 1;
      resolveCellBorders(rowBorders, styleProps.get(), d, kc, previous, rowPosition, col, singleRow,
                         placed[r].size() == 1);
      previous = kc;
    }
  }

  // ---- vertical merges: a restart takes the continuing cells below ----
  std::vector<KwpCell*> removed;
  for (size_t r = 0; r < rowCount; ++r) {
    for (const Placed& c : placed[r]) {
      const DocxCellProps* p = c.docx->props.get();
      if (p == nullptr || !p->restartMerge) continue;
      if (std::find(removed.begin(), removed.end(), c.cell) != removed.end()) continue;
      for (size_t below = r + 1; below < rowCount; ++below) {
        const Placed* found = nullptr;
        // The cell below is found by having the same left and right edges. A row without such a
        // cell is passed over and the search goes on; a matching cell that doesn't continue the
        // merge ends it.
        for (const Placed& o : placed[below]) {
          if (o.cell->getLeft() == c.cell->getLeft() && o.cell->getRight() == c.cell->getRight()) {
            found = &o;
            break;
          }
        }
        if (found == nullptr) continue;
        const DocxCellProps* q = found->docx->props.get();
        if (q == nullptr || !q->continueMerge || q->restartMerge) break;
        // With a restart in row 0 and continuing cells in rows 1 and 2, the bottom moves down
        // twice and ends at row 2's. The cells below are read here, so they can be removed only
        // after the loops are done.
        c.cell->setBottom(found->cell->getBottom());
        removed.push_back(found->cell);
      }
    }
  }
  kt->removeMergedCells(removed);
  kt->addHorizontalBorderRoom();

  // ---- the table frame and its line ----
  tf->m_rect = KrRect(0, 0, right, y);
  tf->m_nFlags1 = static_cast<uint8_t>(tf->m_nFlags1 | 0x01);  // flows in its line
  tf->setPage(page, 0);
  kt->assignId(m_doc);
  if (tp != nullptr && tp->bidiVisual) kt->m_nFlags |= 0x10;
  int32_t headers = 0;
  for (const auto& row : t->rows) {
    // Only header rows at the top of the table count: with header, plain, header the result is 1.
    if (!row->hasProps || !row->props.header) break;
    ++headers;
  }
  kt->m_nHeaderRow = headers;
  // A positioned table of the body (w:tblpPr) floats where it says, the
  // text going round it, anchored in the paragraph after it. One that does
  // not fit the page's text (a frame is not split over pages: its rows past
  // the page were lost) flows in the text instead.
  bool fits = true;
  if (const auto& sections = m_reader->sections(); !sections.empty()) {
    const DocxSection& s = *sections[std::min(static_cast<size_t>(std::max(m_sectionIndex, 0)), sections.size() - 1)];
    fits = right <= s.pageWidth - s.marginRight && y <= s.pageHeight - s.marginTop - s.marginBottom;
  }
  // Floating is only for a table of the body itself, outside cells, headers and notes. This return
  // skips the anchoring line and the page count below, so a step meant for all tables has to stand
  // above it.
  if (tp != nullptr && tp->floating && fits && m_tables.empty() && m_cellLines == nullptr && !m_headerMode &&
      m_noteKind == 0 && m_storyDepth == 0 && page != nullptr) {
    placeFloatingTable(tf, *tp, placementPage());
    return true;
  }
  // Headers' and footers' tables are not anchored in body text; notes'
  // tables go with the body's.
  if (m_headerMode && m_noteKind == 0) {
    m_doc->m_extraFrames.insertByOrder(tf, kKwpOrderAppend);
  } else {
    m_doc->m_floatFrames.insertByOrder(tf, kKwpOrderAppend);
  }

  // The line takes the paragraph properties of the line before it, without
  // indents or spacing, aligned as the table is.
  KwpLine* before = nullptr;
  // The line before is looked for where the new line will go: in the cell, in the header's text or
  // in the body. If there is none, paragraph record 0 serves.
  if (m_cellLines != nullptr) {
    before = m_cellLines->empty() ? nullptr : m_cellLines->back();
  } else if (m_headerMode) {
    before = m_target != nullptr ? m_target->last() : nullptr;
  } else {
    before = m_doc->getLastBodyLine();
  }
  KwpParaProps pp = m_doc->m_paraProps.getAt(before != nullptr ? before->m_nParaIndex : 0);
  KwpParaProps plain;
  plain.reset();
  pp.firstIndent = pp.leftIndent = pp.rightIndent = 0;
  // The line height goes back to the default, so a fixed height from the paragraph before isn't
  // carried over to the line that has to hold the table.
  pp.lineRule = plain.lineRule;
  pp.lineValue = plain.lineValue;
  pp.spaceBefore = pp.spaceAfter = 0;
  pp.borderSides = 0;
  const int32_t jc = tp != nullptr ? tp->justification : 0;
  // Only the low four bits are replaced. Justifications 1 and 2 are kept and others become 0; the
  // table's indent is used only for 0 and 3, where the table isn't placed by its alignment.
  pp.align = static_cast<uint8_t>((pp.align & 0xF0) | (jc == 1 || jc == 2 ? jc : 0));
  if (tp != nullptr && (jc == 0 || jc == 3)) pp.leftIndent = tp->indent;
  const int32_t index = m_doc->m_paraProps.findOrAdd(pp);

  const uint16_t props = defaultRunIndex();
  // m_cells is shared with the reading of paragraphs. It has to be empty before the two cells go
  // in, and is emptied again afterwards so that they don't turn up in the next paragraph.
  m_cells.clear();
  KwpChar anchor;
  // The frame's id is stored as the character's code, which is why ids above 0xFFFF were turned
  // away at the start. The anchor stands before the mark, at index 0, as m_nAnchorIndex says
  // below.
  anchor.set(static_cast<uint16_t>(tf->m_nId), props, kKwpCharObject, 0);
  KwpChar mark;
  mark.set(10, props, kKwpCharText, 0);
  m_cells.push_back(anchor);
  m_cells.push_back(mark);
  m_paraIndex = index >= 0 ? index : 0;
  m_numberingId = 0;
  // The line covers cells 0 to 2, the anchor and the mark, and is its paragraph's first and last.
  // The paragraph index and numbering id are set ahead of this call so that nothing from the
  // paragraph before stays in them.
  KwpLine* line = appendLine(0, 2, 3);
  m_cells.clear();
  if (line == nullptr) return false;
  line->setFlag(kKwpLineHasObjects, 1);
  line->setFlag(kKwpLineTables, 1);
  tf->m_pAnchorLine = line;
  tf->m_nAnchorIndex = 0;
  // Only a table in the body itself moves the page estimate; one inside a cell counts through the
  // height of the table around it. Footnotes gathered from the cells wait until here because they
  // need the finished line.
  if (m_cellLines == nullptr && !m_headerMode) {
    if (!m_cellFootnotes.empty()) placeCellFootnotes(line);
    m_filled += y;
    const auto& sections = m_reader->sections();
    if (!sections.empty()) {
      const DocxSection& s =
          *sections[std::min(static_cast<size_t>(m_sectionIndex), sections.size() - 1)];
      const int64_t body = s.pageHeight - s.marginTop - s.marginBottom;
      // With a body height of 12000, 10000 already filled and a table of 15000, the 25000 count as
      // two pages with 1000 left over. The test for a height above zero keeps the loop from
      // running for ever when the margins use up the page.
      while (body > 0 && m_filled >= body) {
        m_filled -= body;
        ++m_estimatedPages;
      }
    }
  }
  return true;
}
