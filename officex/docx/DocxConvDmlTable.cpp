// DrawingML tables of DOCX drawings: an a:tbl graphic becomes a KWP table
// frame at the drawing's place. Rows are first grown to their text (the
// real fonts at the stated sizes), cells take their widths from the grid
// (spans add columns), their text from the cell text bodies, their fills,
// borders and text colour from the cell properties over the table style.
#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "font/KrFontContext.h"
#include "graphics/shape/KrShape.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/model/frames/KwpFrame.h"
#include "kwp/model/document/KwpPage.h"
#include "kwp/model/tables/KwpTable.h"
#include "officex/docx/DmlTable.h"
#include "officex/docx/DocxConv.h"
#include "officex/docx/DocxDrawing.h"
#include "officex/docx/DocxReader.h"

namespace {

// Set in the table's flags as soon as one cell gets a fill shape.
constexpr int32_t kCellFills = 0x20;
// Counted over all rows before anything is built. A table of exactly 65536 cells still passes.
constexpr int32_t kMaxCellsOfTable = 65536;
// In twips: 22 inches, the same limit clampExtent puts on a drawing's height.
constexpr int32_t kMaxRowHeight = 31680;

// Measures with the font engine: the run's Latin face (theme faces "+mn-lt"
// and "+mj-lt" through the theme), else the theme's minor Latin face, at
// the size in twips.
class FontMeasure : public DmlTextMeasure {
 public:
  explicit FontMeasure(const DmlTheme* theme) : m_theme(theme) {}

  // An empty face or "+mn-lt" becomes the theme's minor Latin face and "+mj-lt" its major one.
  // Without a theme the name goes on as written, and an empty one is never set. Null run
  // properties mean the minor face, neither bold nor italic.
  void selectRun(const DocxDrawingNode* rPr, int32_t sizePoints) override {
    std::string face;
    bool bold = false, italic = false;
    if (rPr != nullptr) {
      if (const DocxDrawingNode* latin = rPr->child("a:latin")) {
        if (const char* f = latin->attr("typeface")) face = f;
      }
      const char* b = rPr->attr("b");
      const char* i = rPr->attr("i");
      bold = b != nullptr && (std::strcmp(b, "1") == 0 || std::strcmp(b, "true") == 0);
      italic = i != nullptr && (std::strcmp(i, "1") == 0 || std::strcmp(i, "true") == 0);
    }
    if (m_theme != nullptr && (face.empty() || face == "+mn-lt")) face = m_theme->minor().latin;
    if (m_theme != nullptr && face == "+mj-lt") face = m_theme->major().latin;
    // Points are held to 1 to 4000 and then turned into twips: 12 points give 240, and a size of 0
    // counts as 1 point and gives 20.
    const int32_t size = std::max(1, std::min(sizePoints, 4000)) * 20;
    m_context.setDeviceScale(1, 10000, 96, 96);
    m_context.setFontBasic(size, bold ? 1 : 0, italic ? 1 : 0, 0, 0, 0, 1000);
    if (!face.empty()) {
      uint16_t name[32];
      int32_t n = 0;
      for (unsigned char c : face) {
        // Leaves the last of the 32 slots for the closing zero.
        if (n >= 31) break;
        name[n++] = c < 0x80 ? c : '?';
      }
      name[n] = 0;
      m_context.setFaceName(name, n);
    }
    m_context.setSize(size, 1000);
  }
  // Both measures answer for the run last given to selectRun, so that call has to come first.
  int32_t advance(uint32_t code) override { return m_context.charAdvance(code); }
  int32_t lineHeight() override { return m_context.cellHeight(); }

 private:
  // Borrowed and possibly null; the theme must outlive the measure.
  const DmlTheme* m_theme;
  KrFontContext m_context;
};

// The pen's dash style (the line reader's codes), one line.
uint32_t lineStyleOf(const DmlLine& line) {
  const int32_t d = line.dash >= 1 && line.dash <= 14 ? line.dash : 1;
  // The dash code sits in the low byte and the line count above it: dash 3 gives 0x103.
  return static_cast<uint32_t>(d) | (1u << 8);
}

// A missing or invisible line still writes the border, as no colour with zero style and width, so
// nothing earlier stays in it.
void setBorder(const DmlLine* line, KwpBorder* out) {
  if (line == nullptr || !line->visible) {
    out->set(kKwpNoColour, 0, 0);
    return;
  }
  // EMU to twips, rounded to the nearest by adding half the divisor: 12700 gives 20. The next line
  // holds the result to 2 to 96, so a visible line of width 0 still shows.
  const int64_t twips = (line->width * 1440 + 457200) / 914400;
  const int32_t width = static_cast<int32_t>(std::max<int64_t>(2, std::min<int64_t>(96, twips)));
  out->set(line->colour, lineStyleOf(*line), width);
}

}  // namespace

// Builds the rows and cell frames first, then text, fills and borders, and merges rows last. The
// caller owns the returned frame and puts it in a frame list. On null, placeDrawing keeps the
// drawing's room with a picture frame instead.
KwpFrame* DocxConv::makeDmlTableFrame(const DocxDrawingNode& tbl, const KrRect& rect, KwpPage* page) {
  const DmlTheme* theme = m_reader->theme();
  DmlTable table;
  table.read(tbl, theme, rect.right - rect.left);
  FontMeasure measure(theme);
  // Changes the row heights in the table, so it must run before the row tops are summed from them.
  DmlFitTableRowHeights(&table, &measure);

  const int32_t R = static_cast<int32_t>(table.m_rows.size());
  const int32_t C = static_cast<int32_t>(table.m_grid.size());
  if (R == 0 || C == 0) return nullptr;
  int64_t cells = 0;
  for (const auto& row : table.m_rows) cells += static_cast<int64_t>(row->cells.size());
  if (cells > kMaxCellsOfTable) return nullptr;

  KwpFrame* tf = m_doc->createTableFrame();
  KwpTable* kt = tf != nullptr ? tf->table() : nullptr;
  // The text names a frame by a 16-bit id, so a table with a larger one could not be anchored.
  if (kt == nullptr || tf->m_nId > 0xFFFF) {
    delete tf;
    return nullptr;
  }
  // Pairs a built cell with its source. Row and column are grid positions, not the cell's index in
  // its KwpRow. dml points into the local table and is null for the filler cell of a row without
  // cells.
  struct Placed {
    KwpCell* cell;
    const DmlTableCell* dml;
    int32_t row, column;
  };
  std::vector<Placed> placed;
  // One entry more than there are rows: row r reaches from entry r to entry r + 1, and the last is
  // the table's bottom. With a top of 1000 and heights of 300 and 40000 the entries are 1000, 1300
  // and 32980.
  std::vector<int32_t> rowTops(static_cast<size_t>(R) + 1, 0);
  int64_t yy = rect.top;
  for (int32_t r = 0; r < R; ++r) {
    rowTops[static_cast<size_t>(r)] = static_cast<int32_t>(std::min<int64_t>(yy, INT32_MAX / 2));
    // Rows as tall as a drawing may be at most.
    yy += std::max(1, std::min(kMaxRowHeight, table.m_rows[static_cast<size_t>(r)]->height));
  }
  rowTops[static_cast<size_t>(R)] = static_cast<int32_t>(std::min<int64_t>(yy, INT32_MAX / 2));
  // Follows the rightmost cell edge and becomes the frame's right side, which may differ from that
  // of the given rectangle.
  int32_t right = rect.left;
  KwpRow* lastRow = nullptr;
  bool ok = true;
  try {
    for (int32_t r = 0; r < R && ok; ++r) {
      const DmlTableRow& row = *table.m_rows[static_cast<size_t>(r)];
      // The cells that start a box: a horizontal continuation belongs to
      // the cell on its left.
      std::vector<int32_t> shown;
      // Cells past the last grid column have no width to take and are left out.
      for (size_t c = 0; c < row.cells.size() && static_cast<int32_t>(c) < C; ++c) {
        const DmlTableCell* cell = row.cells[c].get();
        if (cell != nullptr && cell->hMerge) continue;
        shown.push_back(static_cast<int32_t>(c));
      }
      // A row with nothing to show still gets one cell, which the span rule below stretches over
      // the whole grid.
      if (shown.empty()) shown.push_back(0);
      auto* kr = new KwpRow(kt, static_cast<int32_t>(shown.size()));
      if (lastRow == nullptr) {
        kt->setFirstRow(kr);
      } else {
        lastRow->insertAfter(kr);
      }
      lastRow = kr;
      const int32_t top = rowTops[static_cast<size_t>(r)];
      const int32_t bottom = rowTops[static_cast<size_t>(r) + 1];
      for (size_t i = 0; i < shown.size(); ++i) {
        const int32_t c = shown[i];
        const DmlTableCell* cell =
            static_cast<size_t>(c) < row.cells.size() ? row.cells[static_cast<size_t>(c)].get() : nullptr;
        // A span is bounded by the grid and reaches to the next shown cell.
        const int32_t next = i + 1 < shown.size() ? shown[i + 1] : C;
        int32_t span = cell != nullptr ? std::max(1, cell->gridSpan) : 1;
        // With 5 columns and shown cells at 0, 2 and 3, a gridSpan of 4 on the first is cut to 2.
        // The last cell is widened from 1 to 2 by the next line, so the row ends flush with the
        // grid.
        span = std::max(1, std::min(span, next - c));
        if (i + 1 == shown.size()) span = std::max(span, std::min(C, next) - c);
        int64_t left = rect.left;
        for (int32_t k = 0; k < c; ++k) left += table.m_grid[static_cast<size_t>(k)];
        int64_t width = 0;
        for (int32_t k = c; k < c + span && k < C; ++k) width += table.m_grid[static_cast<size_t>(k)];
        const int32_t l = static_cast<int32_t>(std::min<int64_t>(left, INT32_MAX / 2));
        // With left held to half the 32-bit range and the width to a quarter, their sum below
        // cannot overflow.
        const int32_t w = static_cast<int32_t>(std::max<int64_t>(1, std::min<int64_t>(width, INT32_MAX / 4)));
        KrRect box(l, top, l + w, bottom);
        // Indexed by the position among the shown cells, since the row was made with only that
        // many.
        KwpCell* kc = kr->getCellAt(static_cast<int32_t>(i));
        KwpFrame* cf = kc != nullptr ? kc->createFrame(m_doc, page, &box) : nullptr;
        if (cf == nullptr) {
          ok = false;
          break;
        }
        right = std::max(right, box.right);
        // Entries go in row by row and left to right; the border and merge passes below rely on
        // this order.
        placed.push_back({kc, cell, r, c});
      }
    }
  } catch (const std::bad_alloc&) {
    ok = false;
  }
  // One cell without a frame, or a lack of memory, gives up the whole table; a partly built one is
  // never returned.
  if (!ok) {
    delete tf;
    fail(-1);
    return nullptr;
  }

  // ---- text, margins, fills and borders ----
  KwpCell* previous = nullptr;
  int32_t previousRow = -1;
  for (const Placed& p : placed) {
    KwpFrame* cf = p.cell->m_pFrame;
    const DmlTableCell* cell = p.dml;
    const DmlTableCellProps* props = cell != nullptr ? cell->props.get() : nullptr;
    uint32_t colour = 0;
    const bool styled = table.cellTextColour(p.row, p.column, R, C, &colour);
    // When the style gives no text colour a null pointer goes on, not the zero in colour, which
    // would read as a colour.
    fillDrawingText(cell != nullptr ? cell->txBody : nullptr, nullptr, cf, styled ? &colour : nullptr);
    // A negative margin means none was given, while 0 is kept. The defaults are 0.1 inch at the
    // sides and 0.05 inch above and below.
    cf->m_textInsets[0] = props != nullptr && props->marL >= 0 ? props->marL : 144;
    cf->m_textInsets[1] = props != nullptr && props->marT >= 0 ? props->marT : 72;
    cf->m_textInsets[2] = props != nullptr && props->marR >= 0 ? props->marR : 144;
    cf->m_textInsets[3] = props != nullptr && props->marB >= 0 ? props->marB : 72;
    const DmlFill* fill = nullptr;
    // The cell's own fill wins. An explicit noFill also keeps the table style's fill away; only a
    // cell that says neither takes it.
    if (props != nullptr && props->hasFill) {
      fill = &props->fill;
    } else if (props == nullptr || props->noFill == 0) {
      fill = table.cellFill(p.row, p.column, R, C);
    }
    if (fill != nullptr && (fill->kind == DmlFill::kSolid || fill->kind == DmlFill::kPattern)) {
      // If no shape can be made the cell just stays without a fill, and the table goes on.
      KrShape* shape = KrShape::create(1, cf->m_rect);
      if (shape != nullptr) {
        KrFillFormat f(fill->kind == DmlFill::kPattern ? kFillPattern : kFillSolid);
        f.setColor(fill->colour);
        if (fill->kind == DmlFill::kPattern) {
          f.setPattern(fill->pattern);
          f.setBackColor(fill->backColour);
        }
        f.m_nAlpha = fill->alpha;
        shape->setFill(f);
        cf->setShapeFormat(shape);
        kt->m_nFlags |= kCellFills;
      }
    }
    // Sides: the cell's own line, else the style's.
    static const int32_t kSlots[4] = {DmlTableCellProps::kLeft, DmlTableCellProps::kTop,
                                      DmlTableCellProps::kRight, DmlTableCellProps::kBottom};
    KwpBorder* sides[4] = {&p.cell->m_borders.left(), &p.cell->m_borders.top(),
                           &p.cell->m_borders.right(), &p.cell->m_borders.bottom()};
    for (int32_t s = 0; s < 4; ++s) {
      const DmlLine* line = nullptr;
      // Declared outside the branches because line may point to it until setBorder has read it.
      DmlLine byRef;
      // The cell's own line decides even when it is invisible: the side is then cleared and the
      // style is not asked.
      if (props != nullptr && props->hasLine[kSlots[s]]) {
        line = &props->lines[kSlots[s]];
      } else if (const DmlTableCellBorder* b = table.cellBorder(p.row, p.column, R, C, s + 1)) {
        if (b->hasLine) {
          line = &b->line;
        } else if (b->hasRef && b->ref.colour.kind == DmlFill::kSolid) {
          byRef.visible = true;
          byRef.colour = b->ref.colour.colour;
          // A style reference brings only a colour here, so the line is given 1 point, which
          // setBorder turns into 20 twips.
          byRef.width = 12700;
          line = &byRef;
        }
      }
      setBorder(line, sides[s]);
    }
    // A cell's left side is its neighbour's right side when the cell says so.
    if (previous != nullptr && previousRow == p.row && props != nullptr &&
        props->hasLine[DmlTableCellProps::kLeft]) {
      // An invisible left line is copied too, and so removes the right border set for the
      // neighbour a step earlier.
      previous->m_borders.right() = p.cell->m_borders.left();
    }
    previous = p.cell;
    previousRow = p.row;
  }

  // ---- vertical merges: a cell spanning rows takes the cells below ----
  std::vector<KwpCell*> removed;
  for (const Placed& p : placed) {
    if (p.dml == nullptr || p.dml->rowSpan <= 1 || p.dml->vMerge) continue;
    // Summed in 64 bits, as the span comes from the file, and bounded by the last row: a cell in
    // row 1 of 3 with a rowSpan of 3 ends at row 2.
    const int32_t last = static_cast<int32_t>(std::min<int64_t>(R - 1, int64_t{p.row} + p.dml->rowSpan - 1));
    for (const Placed& o : placed) {
      if (o.row <= p.row || o.row > last || o.column != p.column) continue;
      if (o.dml == nullptr || !o.dml->vMerge) continue;
      if (std::find(removed.begin(), removed.end(), o.cell) != removed.end()) continue;
      // The cells below come in row order, so each one moves the bottom further down and the
      // lowest decides.
      p.cell->setBottom(o.cell->getBottom());
      removed.push_back(o.cell);
    }
  }
  // Taken out only now, because the passes above still reach these cells through placed.
  kt->removeMergedCells(removed);

  tf->m_rect = KrRect(rect.left, rect.top, right, rowTops[static_cast<size_t>(R)]);
  enterFrame(tf, page);
  kt->assignId(m_doc);
  // The cells were placed from the left whatever the direction, so a right-to-left table differs
  // only by this flag.
  if (table.m_props != nullptr && table.m_props->rtl) kt->m_nFlags |= 0x10;
  return tf;
}

// Lets code elsewhere measure with this class, which is local to this source; the theme is
// borrowed here as well.
std::unique_ptr<DmlTextMeasure> DmlMakeFontMeasure(const DmlTheme* theme) {
  return std::make_unique<FontMeasure>(theme);
}
