// Tables of the element walk: a table's cells collect their paragraphs in
// lines of their own; at the table's end the cells are placed on a grid,
// measured, given column widths and row heights, and become a table frame
// with cell frames (spans merged), borders, fills and insets, anchored in a
// line of its own. Text between cells goes before the table, as browsers
// put it.
#include <algorithm>
#include <new>

#include "graphics/shape/KrShape.h"
#include "html/HtmlCss.h"
#include "html/HtmlElement.h"
#include "html/HtmlImport.h"
#include "html/HtmlTable.h"
#include "html/HtmlText.h"
#include "kwp/base/KwpCharProps.h"
#include "kwp/layout/KwpFieldText.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/model/frames/KwpFrame.h"
#include "kwp/model/frames/KwpFrameList.h"
#include "kwp/model/text/KwpItemList.h"
#include "kwp/model/text/KwpLine.h"
#include "kwp/model/text/KwpLinkedText.h"
#include "kwp/model/document/KwpPage.h"
#include "kwp/model/text/KwpParaProps.h"
#include "kwp/model/tables/KwpTable.h"

namespace {

constexpr int32_t kCellFills = 0x20;  // table flag: cell frames' shapes are drawn

void SetNone(KwpBorder* b) { b->set(kKwpNoColour, 0, 0); }

std::string LowerAscii(std::string s) {
  for (char& c : s) c = HtmlLowerAscii(c);
  return s;
}

// A width from the attribute, else from the style: pixels, or a negative
// percentage; 0 when neither gives one.
int32_t WidthOf(const HtmlElement* e) {
  const int32_t w = HtmlParseLengthAttribute(e->attributeUtf8("width"));
  if (w != 0 || e->style == nullptr) return w;
  if (e->style->widthPercent > 0) return -std::max(1, std::min(100, (e->style->widthPercent + 5) / 10));
  if (e->style->width > 0) return std::max(1, std::min(100000, e->style->width / 15));
  return 0;
}

// A row's or cell's height in pixels: its height attribute, else the
// height its style gives; 0 when it has none (percentages are not read).
int32_t HeightOf(const HtmlElement* e) {
  if (e == nullptr) return 0;
  const int32_t h = HtmlParseLengthAttribute(e->attributeUtf8("height"));
  if (h > 0) return h;
  if (h == 0 && e->style != nullptr && e->style->height > 0) return std::min(100000, e->style->height / 15);
  return 0;
}

bool Colour(const HtmlElement* e, const char* name, uint32_t* out) {
  return e != nullptr && HtmlParseColourAttribute(e->attributeUtf8(name), out);
}

// Whether a cell holds a picture and nothing else (white space aside).
bool OnlyAPicture(const HtmlElement* cell) {
  const HtmlElement* picture = nullptr;
  for (const HtmlElement* c : cell->children()) {
    if (c->isText()) {
      for (char16_t u : c->text) {
        if (u != u' ' && u != u'\t' && u != u'\n' && u != u'\r' && u != u'\f') return false;
      }
      continue;
    }
    if (picture != nullptr || c->tag() != kHtmlTagImg) return false;
    picture = c;
  }
  return picture != nullptr;
}

// A cell's fill: its own bgcolor or background, else its row's, else the
// table's.
bool CellFill(const HtmlElement* cell, const HtmlElement* row, const HtmlElement* table, uint32_t* out) {
  for (const HtmlElement* e : {cell, row, table}) {
    if (e == nullptr) continue;
    if (e == table) {
      // A table's style-sheet background goes over its bgcolor, and is
      // not looked at when the table names a border colour.
      uint32_t named = 0;
      const bool bordered = Colour(e, "bordercolor", &named);
      if (!bordered && e->style != nullptr && e->style->background != kCssNoColour) {
        *out = e->style->background;
        return true;
      }
      if (Colour(e, "bgcolor", out)) return true;
      if (bordered) return false;
    }
    if (Colour(e, "bgcolor", out)) return true;
    if (e->style != nullptr && e->style->background != kCssNoColour) {
      *out = e->style->background;
      return true;
    }
  }
  return false;
}

int32_t Pixels(const HtmlElement* e, const char* name, int32_t unset) {
  const std::u16string* v = e != nullptr ? e->attribute(name) : nullptr;
  // An attribute without a value says no more than one not written.
  if (v == nullptr || v->empty()) return unset;
  const int32_t n = HtmlParseLengthAttribute(HtmlToUtf8(*v));
  return n >= 0 ? n : unset;
}

}  // namespace

void HtmlConverter::beginTable(const HtmlElement* e, Frame* f) {
  endParagraph();
  auto t = std::make_unique<TableBuild>();
  t->element = e;
  t->available = textWidth();
  m_tables.push_back(std::move(t));
  f->table = true;
}

void HtmlConverter::beginRow(const HtmlElement* e, Frame* f) {
  TableRow row;
  row.element = e;
  m_tables.back()->rows.push_back(row);
  f->row = true;
}

void HtmlConverter::beginCell(const HtmlElement* e, Frame* f) {
  TableBuild* t = m_tables.back().get();
  // Stray text before the cell goes before the table.
  endParagraph();
  if (t->rows.empty()) t->rows.push_back(TableRow());
  auto cell = std::make_unique<TableCell>();
  cell->element = e;
  const int32_t w = WidthOf(e);
  enterContext(&cell->saved, &cell->lines, e->style.get(),
               w > 0 ? std::min(w * 15, t->available) : w < 0 ? t->available * -w / 100 : t->available, true);
  t->rows.back().cells.push_back(cell.get());
  t->open = cell.get();
  t->cells.push_back(std::move(cell));
  f->cell = true;
}

void HtmlConverter::endCell() {
  if (m_tables.empty()) return;
  TableBuild* t = m_tables.back().get();
  TableCell* cell = t->open;
  if (cell == nullptr) return;
  endParagraph();
  leaveContext(cell->saved);
  t->open = nullptr;
}

void HtmlConverter::endTable() {
  if (m_tables.empty()) return;
  if (m_tables.back()->open != nullptr) endCell();
  endParagraph();
  std::unique_ptr<TableBuild> t = std::move(m_tables.back());
  m_tables.pop_back();
  if (m_failed) return;
  bool built = false;
  try {
    built = buildTable(t.get());
  } catch (const std::bad_alloc&) {
    built = false;
  }
  if (!built) flowTable(t.get());
}

bool HtmlConverter::floatsTable(const std::string& align) const {
  if (align != "left" && align != "right") return false;
  // Only in the body's own flow: a table in a cell, a text box or a layer
  // stays in its line.
  return m_tables.empty() && m_sink == nullptr && m_vmlTexts.empty() && m_layers.empty();
}

void HtmlConverter::floatTable(KwpFrame* tf, bool right, uint16_t props) {
  tf->m_nFlags1 = static_cast<uint8_t>(tf->m_nFlags1 & ~0x03);               // not in a line
  tf->m_nFlags0 = static_cast<uint8_t>((tf->m_nFlags0 & ~0x30) | (1 << 4));  // text goes round it
  tf->m_nHAnchor = 0;
  tf->m_nVAnchor = 0;
  // Level with the first line of the paragraph that follows it (below the
  // space collapsed above that paragraph), against the column's right edge,
  // or its left one past the block's indent.
  tf->m_nFlags3 = static_cast<uint8_t>(tf->m_nFlags3 | 0x60);
  tf->m_nParagraphOffsetY = m_paragraphs == 0 ? 0 : std::max(0, m_pendingSpace);
  tf->m_nColumnAlign = right ? 4 : 1;
  tf->m_nColumnOffsetX = right || m_blocks.empty() ? 0 : m_blocks.back().left;
  KwpChar anchor;
  anchor.set(static_cast<uint16_t>(tf->m_nId), props, kKwpCharObject, 0);
  if (m_floatAnchors.size() < 4096) m_floatAnchors.push_back(anchor);
}

void HtmlConverter::flushFloatAnchors() {
  if (m_floatAnchors.empty() || !inBodyFlow() || !m_tables.empty() || !m_vmlTexts.empty() ||
      !m_layers.empty()) {
    return;
  }
  m_cells.swap(m_floatAnchors);
  m_floatAnchors.clear();
  KwpChar mark;
  mark.set(10, m_cells.front().propIndex, kKwpCharText, 0);
  m_cells.push_back(mark);
  appendLine(0, m_cells.size(), 3);
  m_cells.clear();
  ++m_paragraphs;
}

void HtmlConverter::flowTable(TableBuild* t) {
  for (auto& cell : t->cells) {
    for (KwpLine* line : cell->lines) {
      if (m_failed) {
        delete line;
      } else {
        placeLine(line);
      }
    }
    cell->lines.clear();
  }
}

namespace {

// The left and right insets a cell's text gets: the paddings of its style
// (kept in its margins) when it has any, else the table's inset.
struct SideInsets {
  int32_t left, right;
};
SideInsets CellSideInsets(const HtmlElement* cell, int32_t inset) {
  const HtmlStyle* cs = cell != nullptr ? cell->style.get() : nullptr;
  if (cs != nullptr && (cs->marginLeft > 0 || cs->marginRight > 0)) {
    return {std::clamp(cs->marginLeft, 0, 1500), std::clamp(cs->marginRight, 0, 1500)};
  }
  return {inset, inset};
}

int32_t HorizontalInsets(const HtmlElement* cell, int32_t inset) {
  const SideInsets s = CellSideInsets(cell, inset);
  return s.left + s.right;
}

}  // namespace

void HtmlConverter::measureCell(const std::vector<KwpLine*>& lines, int32_t* minWidth, int32_t* maxWidth) {
  // Characters are measured as the layout measures them, so that a column
  // given its longest unbreakable run holds that run on one line; each
  // paragraph's runs and lines stand within its indents.
  int64_t widest = 0, word = 0, line = 0, longest = 0, indent = 0;
  KwpPage* page = currentPage();
  for (const KwpLine* l : lines) {
    const int32_t n = l->getCount();
    if ((l->getFlag(kKwpLineParaPos) & 1) != 0) {
      const KwpParaProps& pp = m_doc->m_paraProps.getAt(l->m_nParaIndex);
      indent = std::max<int64_t>(0, int64_t{pp.leftIndent} + pp.rightIndent + std::min(0, pp.firstIndent));
      word = 0;
    }
    for (int32_t i = 0; i < n; ++i) {
      const KwpChar* c = l->getAt(i);
      const uint8_t kind = c->getKind();
      if (kind == kKwpCharObject) {
        // A nested table without a width of its own narrows to its cell:
        // only the least it can narrow to is unbreakable.
        const auto it = m_frameWidths.find(c->code);
        const auto floor = m_tableFloors.find(c->code);
        const int64_t w = it != m_frameWidths.end() ? it->second : 0;
        longest = std::max(longest, indent + (floor != m_tableFloors.end() ? std::min<int64_t>(w, floor->second) : w));
        line += w;
        word = 0;
        continue;
      }
      if (c->code == 10 || c->code == 11) {
        widest = std::max(widest, indent + line);
        line = word = 0;
        continue;
      }
      // Markers (a link's ends, a bookmark) take no room.
      const int32_t a = std::max(0, KwpLayout::charAdvance(m_doc, page, c, false, l->cells(), i));
      line += a;
      // Spaces and tabs end runs; ideographs and wide forms stand alone.
      if (c->code == u' ' || c->code == 9 || c->code >= 0x2E80) {
        word = c->code >= 0x2E80 ? a : 0;
      } else {
        word += a;
      }
      longest = std::max(longest, indent + word);
    }
  }
  widest = std::max(widest, indent + line);
  *minWidth = static_cast<int32_t>(std::min<int64_t>(longest, 0x3FFFFFFF));
  *maxWidth = static_cast<int32_t>(std::min<int64_t>(std::max(widest, longest), 0x3FFFFFFF));
}

int64_t HtmlConverter::objectFloor(const std::vector<KwpLine*>& lines, int32_t inset) {
  int64_t widest = 0;
  for (const KwpLine* l : lines) {
    for (int32_t i = 0; i < l->getCount(); ++i) {
      const KwpChar* c = l->getAt(i);
      if (c->getKind() != kKwpCharObject) continue;
      const auto floor = m_tableFloors.find(c->code);
      const auto it = m_frameWidths.find(c->code);
      if (floor != m_tableFloors.end()) {
        widest = std::max<int64_t>(widest, floor->second);
      } else if (it != m_frameWidths.end()) {
        widest = std::max<int64_t>(widest, it->second);
      }
    }
  }
  return widest > 0 ? widest + 2 * inset + 5 : 0;
}

void HtmlConverter::narrowTablesIn(const std::vector<KwpLine*>& lines, int32_t width, int32_t depth) {
  if (depth > kMaxTableDepth) return;
  for (const KwpLine* l : lines) {
    for (int32_t i = 0; i < l->getCount(); ++i) {
      const KwpChar* c = l->getAt(i);
      if (c->getKind() != kKwpCharObject || m_tableFloors.count(c->code) == 0) continue;
      KwpFrame* f = m_doc->findFrameById(c->code);
      if (f != nullptr && f->m_nType == kKwpFrameTable && f->m_rect.right - f->m_rect.left > width) {
        narrowTable(f, width, depth + 1);
      }
    }
  }
}

void HtmlConverter::narrowTable(KwpFrame* tf, int32_t width, int32_t depth) {
  KwpTable* t = tf->table();
  const auto floor = m_tableFloors.find(tf->m_nId);
  if (t == nullptr || floor == m_tableFloors.end()) return;
  const int64_t old = tf->m_rect.right - tf->m_rect.left;
  const int64_t wanted = std::max<int64_t>(width, floor->second);
  if (old <= 0 || wanted >= old) return;
  // The columns give up what they have beyond what they keep, in
  // proportion; without a record of them they keep their shares.
  std::vector<int32_t> from, to;
  const auto columns = m_tableColumns.find(tf->m_nId);
  if (columns != m_tableColumns.end() && !columns->second.edges.empty() && columns->second.edges.back() == old) {
    const std::vector<int32_t>& e = columns->second.edges;
    const std::vector<int32_t>& keep = columns->second.keep;
    const size_t n = e.size();
    std::vector<int64_t> spare(n);
    int64_t room = 0;
    for (size_t c = 0; c < n; ++c) {
      const int64_t w = e[c] - (c == 0 ? 0 : e[c - 1]);
      spare[c] = std::max<int64_t>(0, w - (c < keep.size() ? keep[c] : 0));
      room += spare[c];
    }
    const int64_t cut = std::min<int64_t>(old - wanted, room);
    if (room > 0) {
      from.push_back(0);
      to.push_back(0);
      int64_t taken = 0, x = 0;
      size_t last = 0;
      for (size_t c = 0; c < n; ++c) {
        if (spare[c] > 0) last = c;
      }
      for (size_t c = 0; c < n; ++c) {
        const int64_t w = e[c] - (c == 0 ? 0 : e[c - 1]);
        int64_t give = spare[c] * cut / room;
        if (c == last) give = cut - taken;
        taken += give;
        x += std::max<int64_t>(1, w - give);
        from.push_back(e[c]);
        to.push_back(static_cast<int32_t>(x));
      }
      columns->second.edges.assign(to.begin() + 1, to.end());
    }
  }
  const int64_t narrowed = to.empty() ? wanted : to.back();
  // An edge moves to its column's new edge; the table was built from 0
  // across, and a point between edges keeps its share of its column.
  auto map = [&](int32_t x) {
    const int64_t at = x - int64_t{tf->m_rect.left};
    if (to.empty()) return static_cast<int32_t>(at * wanted / old + tf->m_rect.left);
    size_t k = 1;
    while (k + 1 < from.size() && from[k] < at) ++k;
    const int64_t a = from[k - 1], b = from[k];
    const int64_t y = b > a ? to[k - 1] + (at - a) * (to[k] - to[k - 1]) / (b - a) : to[k];
    return static_cast<int32_t>(y + tf->m_rect.left);
  };
  for (KwpRow* r = t->getRowAt(0); r != nullptr; r = r->next()) {
    for (int32_t i = 0; i < r->getCellCount(); ++i) {
      KwpFrame* cf = r->getCellAt(i)->m_pFrame;
      if (cf == nullptr) continue;
      cf->m_rect.left = map(cf->m_rect.left);
      cf->m_rect.right = map(cf->m_rect.right);
      KwpLinkedText* text = cf->linkedText();
      if (text == nullptr) continue;
      std::vector<KwpLine*> lines;
      for (KwpLine* l = text->first(); l != nullptr && lines.size() < 4096; l = text->nextInList(l)) lines.push_back(l);
      const int32_t inner = cf->m_rect.right - cf->m_rect.left - cf->m_textInsets[0] - cf->m_textInsets[2];
      narrowTablesIn(lines, std::max(inner, 60), depth);
    }
  }
  tf->m_rect.right = static_cast<int32_t>(tf->m_rect.left + narrowed);
  m_frameWidths[tf->m_nId] = static_cast<int32_t>(narrowed);
}

void HtmlConverter::fitColumns(const std::vector<HtmlTableBox>& boxes, const std::vector<TableCell*>& placed,
                               int32_t inset, int32_t available, std::vector<int32_t>* edges) {
  // Cells whose widths (fixed and percentage widths) add up past the
  // measure would run off the paper and be cut there: the columns give up,
  // in proportion, what their text can wrap into. A column keeps its
  // longest unbreakable run (a nowrap cell all its text) and the nested
  // table or picture it holds; a table still wider than the measure runs
  // past it.
  std::vector<int32_t>& e = *edges;
  if (available <= 0 || e.empty() || e.back() <= available) return;
  const size_t n = e.size();
  std::vector<int64_t> width(n), hard(n, 1);
  for (size_t c = 0; c < n; ++c) width[c] = e[c] - (c == 0 ? 0 : e[c - 1]);
  for (const HtmlTableBox& b : boxes) {
    if (b.cell < 0 || b.colspan != 1 || b.column < 0 || static_cast<size_t>(b.column) >= n) continue;
    const std::vector<KwpLine*>& lines = placed[static_cast<size_t>(b.cell)]->lines;
    int32_t least = 0, most = 0;
    measureCell(lines, &least, &most);
    if (placed[static_cast<size_t>(b.cell)]->element->attribute("nowrap") != nullptr) least = most;
    const size_t col = static_cast<size_t>(b.column);
    hard[col] = std::max(hard[col],
                         std::min(width[col], int64_t{least} + HorizontalInsets(placed[static_cast<size_t>(b.cell)]->element, inset) + 5));
  }
  int64_t room = 0;
  for (size_t c = 0; c < n; ++c) room += std::max<int64_t>(0, width[c] - hard[c]);
  const int64_t excess = int64_t{e.back()} - available;
  if (room <= 0) return;
  const int64_t take = std::min(excess, room);
  int64_t taken = 0, edge = 0;
  for (size_t c = 0; c < n; ++c) {
    const int64_t spare = std::max<int64_t>(0, width[c] - hard[c]);
    int64_t cut = spare * take / room;
    if (c + 1 == n) cut = std::min(spare, take - taken);  // the rounding goes to the last
    taken += cut;
    edge += std::max<int64_t>(1, width[c] - cut);
    e[c] = static_cast<int32_t>(std::min<int64_t>(edge, 0x3FFFFFFF));
  }
}

int32_t HtmlConverter::estimateHeight(const std::vector<KwpLine*>& lines, int32_t width) {
  if (width < 60) width = 60;
  int64_t h = 0, run = 0, size = 0, objects = 0;
  KwpPage* page = currentPage();
  for (const KwpLine* l : lines) {
    const int32_t n = l->getCount();
    for (int32_t i = 0; i < n; ++i) {
      const KwpChar* c = l->getAt(i);
      if (c->getKind() == kKwpCharObject) {
        const auto it = m_frameHeights.find(c->code);
        if (it != m_frameHeights.end()) objects = std::max<int64_t>(objects, it->second);
        const auto w = m_frameWidths.find(c->code);
        if (w != m_frameWidths.end()) run += w->second;
        continue;
      }
      const int32_t s = KwpChar::recordIn(&m_doc->m_charProps, c->propIndex).size;
      size = std::max<int64_t>(size, s > 0 ? s : 240);
      if (c->code == 10 || c->code == 11) {
        const int64_t rows = std::max<int64_t>(1, (run + width - 1) / width);
        h += std::max(rows * size * 6 / 5, objects);
        run = size = objects = 0;
        continue;
      }
      run += std::max(0, KwpLayout::charAdvance(m_doc, page, c, false, l->cells(), i));
    }
    if (h > 0x3FFFFFFF) break;
  }
  return static_cast<int32_t>(std::min<int64_t>(h, 0x3FFFFFFF));
}

bool HtmlConverter::buildTable(TableBuild* t) {
  const HtmlElement* te = t->element;
  // ---- the grid ----
  HtmlTableGrid grid;
  std::vector<TableCell*> placed;
  std::vector<const HtmlElement*> rowOf;  // by placed cell
  std::vector<const HtmlElement*> gridRows;
  for (const TableRow& row : t->rows) {
    if (row.cells.empty()) continue;
    grid.beginRow();
    if (!grid.full()) gridRows.push_back(row.element);
    for (TableCell* cell : row.cells) {
      const int32_t colspan = HtmlParseSpanAttribute(cell->element->attributeUtf8("colspan"), HtmlTableGrid::kMaxColspan);
      const int32_t rowspan = HtmlParseSpanAttribute(cell->element->attributeUtf8("rowspan"), HtmlTableGrid::kMaxRowspan);
      if (!grid.addCell(colspan, rowspan, static_cast<int32_t>(placed.size()))) break;
      placed.push_back(cell);
      rowOf.push_back(row.element);
    }
    if (grid.full()) break;
  }
  grid.finish();
  const int32_t columns = grid.columns(), rows = grid.rows();
  if (columns == 0 || rows == 0) return false;

  // ---- attributes ----
  const std::u16string* borderAttr = te->attribute("border");
  int32_t border = borderAttr == nullptr ? 0 : borderAttr->empty() ? 1 : std::max(0, Pixels(te, "border", 0));
  border = std::min(border, 100);
  // Without the attributes a table pads its cells 3 pixels and spaces them 2.
  const int32_t padding = std::min(Pixels(te, "cellpadding", 3), 100);
  const int32_t spacing = std::min(Pixels(te, "cellspacing", 2), 100);
  const int32_t inset = t->insets >= 0 ? t->insets : std::max(15, std::min((padding + spacing) * 15, 1500));
  // The sides' colours (left, top, right, bottom): the border colour, black
  // when the table names none of its three; a light colour lights the
  // left and top sides (every side in place of a white or missing border
  // colour), a dark one darkens the right and bottom ones the same way.
  uint32_t sideColour[4] = {0, 0, 0, 0};
  {
    constexpr uint32_t kUnset = 0xFFFFFFFFu, kWhite = 0xFFFFFF;
    uint32_t c = kUnset, light = kUnset, dark = kUnset;
    const bool hasColour = Colour(te, "bordercolor", &c);
    const bool hasLight = Colour(te, "bordercolorlight", &light);
    const bool hasDark = Colour(te, "bordercolordark", &dark);
    if (!hasColour && !hasLight && !hasDark) c = 0;
    for (uint32_t& side : sideColour) side = c;
    const bool plain = c == kWhite || c == kUnset;
    if (hasLight) {
      if (plain) {
        for (uint32_t& side : sideColour) side = light;
      } else if (light != kWhite) {
        sideColour[0] = sideColour[1] = light;
        if (hasDark && dark == kWhite) sideColour[2] = sideColour[3] = light;
      }
    }
    if (hasDark) {
      if (!hasLight && plain) {
        for (uint32_t& side : sideColour) side = dark;
      } else if (hasLight && dark != kWhite) {
        sideColour[2] = sideColour[3] = dark;
        if (light == kWhite) sideColour[0] = sideColour[1] = dark;
      }
    }
    for (uint32_t& side : sideColour) {
      if (side == kUnset) side = 0;
    }
  }
  const int32_t tableWidth = t->width != 0 ? t->width : WidthOf(te);

  // ---- widths ----
  const std::vector<HtmlTableBox>& boxes = grid.boxes();
  std::vector<HtmlTableColumnInput> inputs;
  inputs.reserve(boxes.size());
  for (const HtmlTableBox& b : boxes) {
    HtmlTableColumnInput in;
    in.column = b.column;
    in.span = b.colspan;
    if (b.cell >= 0) {
      const TableCell* cell = placed[static_cast<size_t>(b.cell)];
      measureCell(cell->lines, &in.minWidth, &in.maxWidth);
      if (cell->element->attribute("nowrap") != nullptr) in.minWidth = in.maxWidth;
      const int32_t sides = HorizontalInsets(cell->element, inset);
      in.minWidth += sides + 5;
      in.maxWidth += sides + 5;
      in.width = cell->width != 0 ? cell->width : WidthOf(cell->element);
    }
    inputs.push_back(in);
  }
  std::vector<int32_t> edges = HtmlTableColumns::solve(columns, inputs, tableWidth, t->available);
  if (tableWidth <= 0) fitColumns(boxes, placed, inset, t->available, &edges);
  auto left = [&](int32_t column) { return column == 0 ? 0 : edges[static_cast<size_t>(column - 1)]; };
  auto right = [&](int32_t column) { return edges[static_cast<size_t>(column)]; };
  // Tables nested without a width of their own were made as wide as the
  // whole measure allowed: they now fit the cell they stand in.
  int64_t floor = 0;
  NarrowColumns narrowColumns;
  {
    // A column narrowed with its table keeps its longest unbreakable run
    // and what it holds.
    std::vector<int64_t> keep(edges.size(), 0);
    for (const HtmlTableBox& b : boxes) {
      if (b.cell < 0) continue;
      const TableCell* cell = placed[static_cast<size_t>(b.cell)];
      const std::vector<KwpLine*>& lines = cell->lines;
      const int32_t sides = HorizontalInsets(cell->element, inset);
      const int32_t inner = right(b.column + b.colspan - 1) - left(b.column) - sides - 5;
      narrowTablesIn(lines, std::max(inner, 60), 0);
      if (b.colspan != 1) continue;
      int32_t least = 0, most = 0;
      measureCell(lines, &least, &most);
      if (cell->element->attribute("nowrap") != nullptr) least = most;
      int64_t& k = keep[static_cast<size_t>(b.column)];
      k = std::max({k, objectFloor(lines, inset), int64_t{least} + sides + 5});
    }
    for (size_t c = 0; c < edges.size(); ++c) {
      const int64_t w = edges[c] - (c == 0 ? 0 : edges[c - 1]);
      keep[c] = std::min(w, keep[c]);
      floor += keep[c];
    }
    narrowColumns.edges = edges;
    narrowColumns.keep.assign(keep.begin(), keep.end());
  }

  // ---- heights ----
  std::vector<int64_t> rowHeight(static_cast<size_t>(rows), 0);
  for (int32_t r = 0; r < rows; ++r) {
    const int32_t h = HeightOf(r < static_cast<int32_t>(gridRows.size()) ? gridRows[static_cast<size_t>(r)] : nullptr);
    rowHeight[static_cast<size_t>(r)] = std::min<int64_t>(static_cast<int64_t>(h) * 15, 31680);
  }
  std::vector<int32_t> boxHeight(boxes.size(), 0);
  for (size_t i = 0; i < boxes.size(); ++i) {
    const HtmlTableBox& b = boxes[i];
    int64_t h = 2 * inset + 240 * 6 / 5;
    if (b.cell >= 0) {
      const TableCell* cell = placed[static_cast<size_t>(b.cell)];
      const int32_t w = right(b.column + b.colspan - 1) - left(b.column) - HorizontalInsets(cell->element, inset);
      h = std::max<int64_t>(h, estimateHeight(cell->lines, w) + 2 * inset);
      const int32_t own = cell->height > 0 ? cell->height : HeightOf(cell->element);
      h = std::max<int64_t>(h, static_cast<int64_t>(own) * 15);
    }
    boxHeight[i] = static_cast<int32_t>(std::min<int64_t>(h, 0x3FFFFFF));
    if (b.rowspan == 1 && (b.cell >= 0 || rowHeight[static_cast<size_t>(b.row)] == 0)) {
      int64_t& rh = rowHeight[static_cast<size_t>(b.row)];
      rh = std::max<int64_t>(rh, boxHeight[i]);
    }
  }
  for (size_t i = 0; i < boxes.size(); ++i) {
    const HtmlTableBox& b = boxes[i];
    if (b.rowspan == 1) continue;
    int64_t have = 0;
    for (int32_t r = b.row; r < b.row + b.rowspan; ++r) have += rowHeight[static_cast<size_t>(r)];
    if (have < boxHeight[i]) rowHeight[static_cast<size_t>(b.row + b.rowspan - 1)] += boxHeight[i] - have;
  }
  std::vector<int32_t> rowTop(static_cast<size_t>(rows) + 1, 0);
  for (int32_t r = 0; r < rows; ++r) {
    const int64_t y = rowTop[static_cast<size_t>(r)] + std::max<int64_t>(rowHeight[static_cast<size_t>(r)], 60);
    rowTop[static_cast<size_t>(r) + 1] = static_cast<int32_t>(std::min<int64_t>(y, 0x3FFFFFFF));
  }

  // ---- the table frame ----
  KwpPage* page = currentPage();
  if (page == nullptr) return false;
  KwpFrame* tf = m_doc->createTableFrame();
  KwpTable* kt = tf != nullptr ? tf->table() : nullptr;
  // An anchor names its frame in 16 bits.
  if (kt == nullptr || tf->m_nId > 0xFFFF) {
    delete tf;
    return false;
  }
  const HtmlStyle* tableStyle = te->style.get();
  const uint16_t plainProps = tableStyle != nullptr ? propsOf(*tableStyle, false) : 0;
  struct Placed {
    KwpCell* cell;
    int32_t box;
    bool start;
  };
  std::vector<std::vector<Placed>> rowCells(static_cast<size_t>(rows));
  KwpRow* lastRow = nullptr;
  bool ok = true;
  try {
    for (int32_t r = 0; r < rows && ok; ++r) {
      std::vector<Placed>& list = rowCells[static_cast<size_t>(r)];
      for (int32_t c = 0; c < columns;) {
        const int32_t b = grid.boxAt(c, r);
        if (b < 0) break;
        list.push_back({nullptr, b, boxes[static_cast<size_t>(b)].row == r});
        c += boxes[static_cast<size_t>(b)].colspan;
      }
      KwpRow* kr = new KwpRow(kt, static_cast<int32_t>(list.size()));
      if (lastRow == nullptr) {
        kt->setFirstRow(kr);
      } else {
        lastRow->insertAfter(kr);
      }
      lastRow = kr;
      for (size_t i = 0; i < list.size(); ++i) {
        const HtmlTableBox& b = boxes[static_cast<size_t>(list[i].box)];
        KwpCell* kc = kr->getCellAt(static_cast<int32_t>(i));
        KrRect rect(left(b.column), rowTop[static_cast<size_t>(r)], right(b.column + b.colspan - 1),
                    rowTop[static_cast<size_t>(r) + 1]);
        KwpFrame* cf = kc != nullptr ? kc->createFrame(m_doc, page, &rect) : nullptr;
        if (cf == nullptr) {
          ok = false;
          break;
        }
        // A height the row or the cell asks for stays the least it may
        // have when the rows are fitted to their laid-out text.
        if (list[i].start && b.rowspan == 1) {
          int64_t spec = r < static_cast<int32_t>(gridRows.size())
                             ? static_cast<int64_t>(HeightOf(gridRows[static_cast<size_t>(r)])) * 15
                             : 0;
          if (b.cell >= 0) {
            const TableCell* cell = placed[static_cast<size_t>(b.cell)];
            const int32_t own = cell->height > 0 ? cell->height : HeightOf(cell->element);
            spec = std::max<int64_t>(spec, static_cast<int64_t>(own) * 15);
          }
          kc->m_nSpecHeight = static_cast<int32_t>(std::min<int64_t>(spec, 31680));
        }
        list[i].cell = kc;
      }
    }
  } catch (const std::bad_alloc&) {
    ok = false;
  }
  if (!ok) {
    delete tf;
    return false;
  }

  // ---- contents, insets, fills and borders ----
  for (int32_t r = 0; r < rows; ++r) {
    for (const Placed& p : rowCells[static_cast<size_t>(r)]) {
      const HtmlTableBox& b = boxes[static_cast<size_t>(p.box)];
      KwpFrame* cf = p.cell->m_pFrame;
      TableCell* cell = b.cell >= 0 && p.start ? placed[static_cast<size_t>(b.cell)] : nullptr;
      KwpLinkedText* text = cf->linkedText();
      if (text != nullptr) {
        text->clear();
        if (cell != nullptr) {
          for (KwpLine* line : cell->lines) text->append(line);
          cell->lines.clear();
        }
        if (text->first() == nullptr) {
          // Every cell holds at least an empty paragraph.
          const HtmlStyle* s = cell != nullptr ? cell->element->style.get() : nullptr;
          const uint16_t props = s != nullptr ? propsOf(*s, false) : plainProps;
          // An empty cell lower than 200 twips (a spacer) holds one space on
          // a line exactly that high, so that its row keeps the height.
          const int32_t low = cell != nullptr && cell->element->children().empty()
                                  ? HeightOf(cell->element) * 15 : 0;
          if (low > 0 && low < 200) {
            KwpParaProps pp;
            pp.reset();
            pp.lineRule = 2;
            pp.lineValue = low;
            const int32_t index = m_doc->m_paraProps.findOrAdd(pp);
            KwpItemList* items = new KwpItemList(2);
            items->cellAt(0)->set(' ', props, kKwpCharText, 0);
            items->cellAt(1)->set(10, props, kKwpCharText, 0);
            KwpLine* line = new KwpLine();
            line->setCells(items);
            line->m_nParaIndex = index >= 0 ? index : 0;
            line->m_nTop = 0;
            line->setFlag(kKwpLineParaPos, 3);
            line->setFlag(kKwpLineNeedsLayout, 1);
            text->append(line);
          } else {
            appendEmptyParagraph(text, props);
          }
        }
      }
      for (int k = 0; k < 4; ++k) cf->m_textInsets[k] = inset;
      for (KwpBorder& side : p.cell->m_borders.m_sides) SetNone(&side);
      if (!p.start) continue;
      const HtmlElement* rowElement = b.cell >= 0 ? rowOf[static_cast<size_t>(b.cell)] : nullptr;
      uint32_t fill = 0;
      const bool filled = t->fill != kCssNoColour ? (fill = t->fill, true)
                                                  : CellFill(cell != nullptr ? cell->element : nullptr, rowElement, te, &fill);
      if (filled) {
        KrShape* shape = KrShape::create(1, cf->m_rect);
        if (shape != nullptr) {
          KrFillFormat f(kFillSolid);
          f.setColor(fill);
          shape->setFill(f);
          // A fill and no outline: the cell's lines are its borders alone.
          shape->m_line.m_nStyle = 0;
          cf->setShapeFormat(shape);
          kt->m_nFlags |= kCellFills;
        }
      }
      if (cell == nullptr) continue;  // fillers draw no lines
      // Where the cell, or else its row, puts its text: the top, the middle
      // or the bottom. Without either it stays at the top: a float beside
      // text in a centred cell would be placed below the cell's foot.
      {
        const std::u16string* v = cell->element->attribute("valign");
        if ((v == nullptr || v->empty()) && rowElement != nullptr) v = rowElement->attribute("valign");
        int32_t code = 0;
        if (v != nullptr && !v->empty()) {
          std::string word;
          for (char16_t ch : *v) word.push_back(ch < 0x80 ? HtmlLowerAscii(static_cast<char>(ch)) : '?');
          code = word == "top" ? 0 : word == "bottom" ? 2 : 1;
        }
        cf->m_nFlags0 = static_cast<uint8_t>((cf->m_nFlags0 & ~0x0C) | (code << 2));
      }
      const HtmlStyle* cs = cell->element->style.get();
      if (cs != nullptr && (cs->marginLeft > 0 || cs->marginRight > 0)) {
        const SideInsets sides = CellSideInsets(cell->element, inset);
        cf->m_textInsets[0] = sides.left;
        cf->m_textInsets[2] = sides.right;
        cf->m_textInsets[1] = cf->m_textInsets[3] = std::min(inset, 30);
      }
      if (t->frameInsets && (cell->element->tag() == kHtmlTagFrame || cell->element->tag() == kHtmlTagIframe)) {
        cf->m_textInsets[0] = 120;
        cf->m_textInsets[1] = 120;
        cf->m_textInsets[2] = 0;
        cf->m_textInsets[3] = 0;
      } else if (t->frameInsets && cell->element->tag() == kHtmlTagFrameset) {
        // A frame set in a slot fills it.
        for (int k = 0; k < 4; ++k) cf->m_textInsets[k] = 0;
      } else if (OnlyAPicture(cell->element) && text != nullptr) {
        // A cell that holds only a picture fits it: no insets, and its line
        // single-spaced at the picture's height.
        for (int k = 0; k < 4; ++k) cf->m_textInsets[k] = 0;
        for (KwpLine* l = text->first(); l != nullptr; l = text->nextInList(l)) {
          KwpParaProps pp = m_doc->m_paraProps.getAt(l->m_nParaIndex);
          pp.lineRule = 1;
          pp.lineValue = 100.0;
          const int32_t index = m_doc->m_paraProps.findOrAdd(pp);
          if (index >= 0) l->m_nParaIndex = index;
        }
      }
      for (int k = 0; k < 4; ++k) {
        KwpBorder& side = p.cell->m_borders.m_sides[k];
        const HtmlCssBorder* css = cs != nullptr ? &cs->borders[k] : nullptr;
        if (css != nullptr && css->set) {
          if (!css->none) side.set(css->colour, css->type, css->width);
        } else if (t->lineWidth > 0) {
          side.set(t->lineColour, 0x0101, t->lineWidth);
        } else if (t->frameLines) {
          side.set(0x808080, 0x0101, 30);
        } else if (border > 0) {
          // The cells' lines are a pixel wide; the table's own border is
          // the outer sides'.
          const bool outer = (k == 0 && b.column == 0) || (k == 1 && b.row == 0) ||
                             (k == 2 && b.column + b.colspan == columns) || (k == 3 && b.row + b.rowspan == rows);
          side.set(sideColour[k], 0x0101, outer ? std::max(15, std::min(border * 15, 96)) : 15);
        }
      }
    }
  }

  // ---- shared sides: a line one cell draws on its right (bottom) side is
  // also its neighbour's left (top) side, and the other way round ----
  {
    auto drawn = [](const KwpBorder& b) { return b.width > 0 && b.colour != kKwpNoColour; };
    auto startAt = [&](int32_t r, int32_t column) -> KwpCell* {
      if (r < 0 || r >= rows) return nullptr;
      for (const Placed& q : rowCells[static_cast<size_t>(r)]) {
        const HtmlTableBox& qb = boxes[static_cast<size_t>(q.box)];
        if (q.start && qb.cell >= 0 && qb.column == column) return q.cell;  // fillers draw no lines
      }
      return nullptr;
    };
    auto share = [&](KwpBorder& mine, KwpBorder& theirs) {
      if (drawn(mine) && !drawn(theirs)) {
        theirs = mine;
      } else if (drawn(theirs) && !drawn(mine)) {
        mine = theirs;
      }
    };
    for (int32_t r = 0; r < rows; ++r) {
      for (const Placed& p : rowCells[static_cast<size_t>(r)]) {
        const HtmlTableBox& b = boxes[static_cast<size_t>(p.box)];
        if (!p.start || b.cell < 0) continue;
        KwpCell* right = startAt(r, b.column + b.colspan);
        if (right != nullptr) share(p.cell->m_borders.right(), right->m_borders.left());
        KwpCell* below = startAt(b.row + b.rowspan, b.column);
        if (below != nullptr) share(p.cell->m_borders.bottom(), below->m_borders.top());
      }
    }
  }

  // ---- row spans: the first row's cell takes the rows below ----
  std::vector<KwpCell*> removed;
  for (int32_t r = 0; r < rows; ++r) {
    for (const Placed& p : rowCells[static_cast<size_t>(r)]) {
      const HtmlTableBox& b = boxes[static_cast<size_t>(p.box)];
      if (p.start && b.rowspan > 1) p.cell->setBottom(rowTop[static_cast<size_t>(b.row + b.rowspan)]);
      if (!p.start) removed.push_back(p.cell);
    }
  }
  kt->removeMergedCells(removed);

  const int32_t width = edges.back();
  const int32_t height = rowTop.back();
  tf->m_rect = KrRect(0, 0, width, height);
  tf->m_nFlags1 = static_cast<uint8_t>(tf->m_nFlags1 | 0x01);  // flows in its line
  // A form control's box keeps the control for the export.
  if (t->attachment != nullptr) tf->m_pAttachment = t->attachment.release();
  tf->setPage(page, 0);
  kt->assignId(m_doc);
  m_doc->m_floatFrames.insertByOrder(tf, kKwpOrderAppend);
  if (m_frameWidths.size() < 65536) {
    m_frameWidths[tf->m_nId] = width;
    m_frameHeights[tf->m_nId] = height;
    if (tableWidth <= 0 && !m_tables.empty()) {
      m_tableFloors[tf->m_nId] = static_cast<int32_t>(std::min<int64_t>(floor, width));
      m_tableColumns[tf->m_nId] = std::move(narrowColumns);
    }
  }

  const std::string align = LowerAscii(te->attributeUtf8("align"));
  if (floatsTable(align)) {
    floatTable(tf, align == "right", plainProps);
    // Cells past the grid's cap follow as paragraphs.
    flowTable(t);
    return true;
  }
  flushFloatAnchors();

  // ---- the anchor line, aligned as the table ----
  KwpParaProps pp;
  pp.reset();
  int32_t a = 0;
  if (align == "center" || align == "middle") {
    a = 2;
  } else if (align == "right") {
    a = 1;
  } else if (align.empty() && m_blockStyle != nullptr && m_blockStyle->textAlign == kCssAlignCenter) {
    a = 2;
  } else if (align.empty() && m_blockStyle != nullptr && m_blockStyle->rtl) {
    // A right-to-left flow starts its tables and controls at its right.
    a = 1;
  }
  pp.align = static_cast<uint8_t>((pp.align & 0xF0) | a);
  pp.leftIndent = m_blocks.back().left;
  pp.spaceBefore = m_paragraphs == 0 ? 0 : m_pendingSpace;
  m_pendingSpace = 0;
  const int32_t index = m_doc->m_paraProps.findOrAdd(pp);
  m_cells.clear();
  KwpChar anchor;
  anchor.set(static_cast<uint16_t>(tf->m_nId), plainProps, kKwpCharObject, 0);
  KwpChar mark;
  mark.set(10, plainProps, kKwpCharText, 0);
  m_cells.push_back(anchor);
  m_cells.push_back(mark);
  KwpLine* line = appendLine(0, 2, 3);
  m_cells.clear();
  if (line == nullptr) return true;  // the frame stays with the document
  line->m_nParaIndex = index >= 0 ? index : 0;
  line->setFlag(kKwpLineHasObjects, 1);
  line->setFlag(kKwpLineTables, 1);
  tf->m_pAnchorLine = line;
  tf->m_nAnchorIndex = 0;
  ++m_paragraphs;
  // Cells past the grid's cap follow as paragraphs.
  flowTable(t);
  return true;
}
