// The table half of the DOC converter: rows collected from the paragraphs
// of a table become a table frame with its rows, cells and cell frames,
// anchored in a line of its own.
#include <algorithm>
#include <new>

#include "graphics/shape/KrShape.h"
#include "kwp/base/KwpCharProps.h"
#include "kwp/layout/KwpFrameFit.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/model/frames/KwpFrame.h"
#include "kwp/model/frames/KwpFrameList.h"
#include "kwp/model/text/KwpItemList.h"
#include "kwp/model/text/KwpLine.h"
#include "kwp/model/text/KwpLinkedText.h"
#include "kwp/model/document/KwpPage.h"
#include "kwp/model/text/KwpParaProps.h"
#include "kwp/model/tables/KwpTable.h"
#include "word/DocConverter.h"
#include "word/DocPropConv.h"

namespace {

// Table flag: cells are filled (their frames' shapes are drawn).
constexpr int32_t kCellFills = 0x20;
// At most this many rows go into one table; later rows start another.
constexpr size_t kMaxRows = 65536;

void setNone(KwpBorder* b) { b->set(kKwpNoColour, 0, 0); }

// A DOC border as the model's: the line kind from the border type (dash
// kind in the low byte, compound kind in the second), the width in eighths
// of a point as twips (at least 2, at most 96), and black for the automatic
// colour.
void convertBorder(const DocBrc& brc, KwpBorder* out) {
  if (brc.brcType == 0) {
    setNone(out);
    return;
  }
  int32_t width = brc.dptLineWidth * 20 / 8;
  width = std::min(96, std::max(2, width));
  const uint32_t colour = (brc.cv >> 24) == 0xFF ? 0 : brc.cv & 0xFFFFFF;
  out->set(colour, DocPropConv::borderStyle(brc.brcType), width);
}

}  // namespace

KwpPage* DocConverter::currentPage() {
  KwpLine* last = m_doc->getLastBodyLine();
  KwpFrame* frame = last != nullptr ? last->ownerFrame() : nullptr;
  KwpPage* page = frame != nullptr ? frame->storedPage() : nullptr;
  if (page == nullptr) page = m_doc->getPageAt(m_doc->getPageCount());
  return page;
}

int32_t DocConverter::textWidth() {
  const DocSep fallback;
  const DocSep& sep =
      m_section < m_importer->sectionCount() ? m_importer->section(m_section) : fallback;
  const int32_t w = sep.xaPage - std::abs(sep.dxaLeft) - std::abs(sep.dxaRight);
  return w > 720 ? w : 720;
}

int32_t DocConverter::estimateHeight(KwpDoc* doc, const std::vector<KwpLine*>& lines) {
  int64_t h = 0;
  for (const KwpLine* line : lines) {
    int32_t size = 0;
    for (int32_t i = 0; i < line->getCount(); ++i) {
      const KwpCharProps& r = KwpChar::recordIn(&doc->m_charProps, line->getAt(i)->propIndex);
      size = std::max<int32_t>(size, r.size);
    }
    h += (size > 0 ? size : 200) * 6 / 5;
  }
  return static_cast<int32_t>(std::min<int64_t>(h, 0x3FFFFFFF));
}

void DocConverter::dropTable() {
  auto drop = [](TableCell& c) {
    for (KwpLine* l : c.lines) delete l;
    c.lines.clear();
  };
  for (TableRow& r : m_rows) {
    for (TableCell& c : r.cells) drop(c);
  }
  for (TableCell& c : m_row.cells) drop(c);
  drop(m_cell);
  for (TableLevel& level : m_outerTables) {
    for (TableRow& r : level.rows) {
      for (TableCell& c : r.cells) drop(c);
    }
    for (TableCell& c : level.row.cells) drop(c);
    drop(level.cell);
  }
  m_outerTables.clear();
  m_rows.clear();
  m_row = TableRow();
  m_tableOpen = false;
}

void DocConverter::openNested() {
  TableLevel outer;
  outer.rows.swap(m_rows);
  std::swap(outer.row, m_row);
  std::swap(outer.cell, m_cell);
  m_outerTables.push_back(std::move(outer));
  m_tableOpen = true;
}

bool DocConverter::closeNested() {
  if (m_outerTables.empty()) return flushTable();
  TableLevel& outer = m_outerTables.back();
  m_nestTarget = &outer.cell.lines;
  const bool ok = flushTable();
  m_nestTarget = nullptr;
  m_rows.swap(outer.rows);
  std::swap(m_row, outer.row);
  std::swap(m_cell, outer.cell);
  m_outerTables.pop_back();
  m_tableOpen = true;
  return ok;
}

bool DocConverter::closeTables() {
  while (!m_outerTables.empty()) {
    if (!closeNested()) return false;
  }
  return flushTable();
}

bool DocConverter::flushTable() {
  m_tableOpen = false;
  // Cells read after the last row end make a row of their own.
  if (!m_cell.lines.empty()) {
    m_row.cells.push_back(std::move(m_cell));
    m_cell = TableCell();
  }
  if (!m_row.cells.empty()) {
    m_rows.push_back(std::move(m_row));
    m_row = TableRow();
  }
  std::vector<TableRow> rows;
  rows.swap(m_rows);
  rows.erase(
      std::remove_if(rows.begin(), rows.end(), [](const TableRow& r) { return r.cells.empty(); }),
      rows.end());
  if (rows.empty()) return true;
  // A text box's table whose cells hold objects keeps its paragraphs as
  // paragraphs of its story (or of the cell it stands in): the objects'
  // places in such cells are not laid out. A header's table is a table
  // whatever its cells hold (a logo beside the title and dates).
  if (m_tableStory != nullptr && !(m_textboxDepth == 0 && inHeaderStory())) {
    bool objects = false;
    for (const TableRow& r : rows) {
      for (const TableCell& c : r.cells) {
        for (const KwpLine* l : c.lines) objects = objects || l->getFlag(kKwpLineHasObjects) != 0;
      }
    }
    if (objects) {
      for (TableRow& r : rows) {
        for (TableCell& c : r.cells) {
          for (KwpLine* l : c.lines) {
            if (m_nestTarget != nullptr) {
              m_nestTarget->push_back(l);
            } else {
              m_tableStory->append(l);
            }
          }
          c.lines.clear();
        }
      }
      return true;
    }
  }
  // Rows past the cap go into a table of their own.
  std::vector<TableRow> rest;
  if (rows.size() > kMaxRows) {
    rest.assign(std::make_move_iterator(rows.begin() + kMaxRows),
                std::make_move_iterator(rows.end()));
    rows.resize(kMaxRows);
  }
  // A row placed otherwise than the one before (position or alignment)
  // starts a table of its own.
  for (size_t k = 1; k < rows.size(); ++k) {
    const DocTap& a = rows[k - 1].tap;
    const DocTap& b = rows[k].tap;
    if (a.pcVert == b.pcVert && a.pcHorz == b.pcHorz && a.tdxaAbs == b.tdxaAbs &&
        a.tdyaAbs == b.tdyaAbs && a.jc == b.jc) {
      continue;
    }
    std::vector<TableRow> tail(std::make_move_iterator(rows.begin() + static_cast<ptrdiff_t>(k)),
                               std::make_move_iterator(rows.end()));
    tail.insert(tail.end(), std::make_move_iterator(rest.begin()),
                std::make_move_iterator(rest.end()));
    rest.swap(tail);
    rows.resize(k);
    break;
  }
  auto freeRows = [](std::vector<TableRow>* list) {
    for (TableRow& r : *list) {
      for (TableCell& c : r.cells) {
        for (KwpLine* l : c.lines) delete l;
        c.lines.clear();
      }
    }
  };
  const int32_t lineWidth = textWidth();
  KwpPage* page = currentPage();
  KwpFrame* tf = m_doc->createTableFrame();
  KwpTable* kt = tf != nullptr ? tf->table() : nullptr;
  if (kt == nullptr || tf->m_nId > 0xFFFF || page == nullptr) {
    delete tf;
    freeRows(&rows);
    freeRows(&rest);
    return false;
  }
  struct Placed {
    KwpCell* cell;
    const DocTc* tc;
    int32_t column;  // the cell's first boundary (-1: past the definition)
  };
  const size_t rowCount = rows.size();
  std::vector<std::vector<Placed>> placed(rowCount);
  int32_t y = 0;
  int32_t right = 0;
  KwpRow* lastRow = nullptr;
  bool ok = true;
  // The table's left edge: the leftmost first boundary of its rows.
  int32_t left0 = 0;
  bool anyLeft = false;
  for (const TableRow& row : rows) {
    if (row.tap.itcMac <= 0) continue;
    left0 = anyLeft ? std::min<int32_t>(left0, row.tap.rgdxaCenter[0]) : row.tap.rgdxaCenter[0];
    anyLeft = true;
  }
  // The table's right edge: the rightmost last boundary of its rows.
  int32_t tableRight = 0;
  for (const TableRow& row : rows) {
    if (row.tap.itcMac > 0) tableRight = std::max<int32_t>(tableRight, row.tap.rgdxaCenter[row.tap.itcMac] - left0);
  }
  constexpr int32_t kPadding = -2;  // the column of a row's padding cell
  try {
    for (size_t r = 0; r < rowCount && ok; ++r) {
      TableRow& row = rows[r];
      const DocTap& tap = row.tap;
      // Cells merged into the cell before them widen it and give it their
      // lines; `spans[i]` is the boundary index where kept cell i ends.
      std::vector<int32_t> starts, spans;
      {
        std::vector<TableCell> kept;
        const int32_t count = static_cast<int32_t>(row.cells.size());
        for (int32_t i = 0; i < count; ++i) {
          const bool merged = i > 0 && i < tap.itcMac && tap.rgtc[i].fMerged != 0 &&
                              tap.rgtc[i].fFirstMerged == 0 && !kept.empty();
          if (merged) {
            std::vector<KwpLine*>& into = kept.back().lines;
            into.insert(into.end(), row.cells[i].lines.begin(), row.cells[i].lines.end());
            row.cells[i].lines.clear();
            spans.back() = i + 1;
            continue;
          }
          kept.push_back(std::move(row.cells[i]));
          starts.push_back(i);
          spans.push_back(i + 1);
        }
        row.cells.swap(kept);
      }
      const int32_t n = static_cast<int32_t>(row.cells.size());
      const int32_t insets = std::max(0, tap.dxaGapHalf);
      int32_t height = 0;
      for (const TableCell& c : row.cells)
        height = std::max(height, estimateHeight(m_doc, c.lines));
      if (tap.dyaRowHeight > 0) height = std::max(height, tap.dyaRowHeight);
      if (tap.dyaRowHeight < 0) height = -tap.dyaRowHeight;
      if (height < 1) height = 1;
      // A row that ends short of the table's right edge gets one empty
      // cell up to it, so that every row spans the table.
      int32_t rowRight = 0;
      const bool padded = n > 0 && n < DocTap::kMaxCells && spans.back() <= tap.itcMac &&
                          (rowRight = tap.rgdxaCenter[spans.back()] - left0) < tableRight;
      KwpRow* kr = new KwpRow(kt, n + (padded ? 1 : 0));
      if (lastRow == nullptr) {
        kt->setFirstRow(kr);
      } else {
        lastRow->insertAfter(kr);
      }
      lastRow = kr;
      int32_t x = 0;
      for (int32_t i = 0; i < n; ++i) {
        int32_t width = 0;
        const int32_t from = starts[static_cast<size_t>(i)];
        const int32_t to = spans[static_cast<size_t>(i)];
        const bool known = to <= tap.itcMac;
        if (known) {
          // Every row's first cell starts at the table's left edge: a row
          // whose first boundary stands further in keeps its left border
          // on the table's edge, under the whole of the row above.
          x = i == 0 ? 0 : tap.rgdxaCenter[from] - left0;
          width = tap.rgdxaCenter[to] - (i == 0 ? left0 : tap.rgdxaCenter[from]);
        }
        if (width <= 0) width = lineWidth / std::max(1, n);
        if (x < 0) x = 0;
        KrRect rect(x, y, x + width, y + height);
        KwpCell* kc = kr->getCellAt(i);
        KwpFrame* cf = kc != nullptr ? kc->createFrame(m_doc, page, &rect) : nullptr;
        if (cf == nullptr) {
          ok = false;
          break;
        }
        placed[r].push_back({kc, known ? &tap.rgtc[from] : nullptr, known ? from : -1});
        if (tap.dyaRowHeight != 0) kc->m_nSpecHeight = std::abs(tap.dyaRowHeight);
        if (tap.dyaRowHeight < 0) kc->m_nHeightFlags |= 1;
        // The cell's own padding, else the table's, else the half gap
        // across and none down.
        const int16_t* own = known && from < DocTap::kMaxCells ? tap.cellPad[from] : nullptr;
        auto pad = [&](DocTap::PadSide side, int32_t table, int32_t fallback) {
          if (own != nullptr && own[side] >= 0) return static_cast<int32_t>(own[side]);
          return table >= 0 ? table : fallback;
        };
        cf->m_textInsets[0] = pad(DocTap::kPadLeft, tap.dxaPadLeft, insets);
        cf->m_textInsets[1] = pad(DocTap::kPadTop, tap.dxaPadTop, 0);
        cf->m_textInsets[2] = pad(DocTap::kPadRight, tap.dxaPadRight, insets);
        cf->m_textInsets[3] = pad(DocTap::kPadBottom, tap.dxaPadBottom, 0);
        x += width;
        right = std::max(right, x);
      }
      if (ok && padded) {
        KrRect rect(rowRight, y, tableRight, y + height);
        KwpCell* kc = kr->getCellAt(n);
        KwpFrame* cf = kc != nullptr ? kc->createFrame(m_doc, page, &rect) : nullptr;
        if (cf == nullptr) {
          ok = false;
        } else {
          row.cells.emplace_back();
          placed[r].push_back({kc, nullptr, kPadding});
          if (tap.dyaRowHeight != 0) kc->m_nSpecHeight = std::abs(tap.dyaRowHeight);
          if (tap.dyaRowHeight < 0) kc->m_nHeightFlags |= 1;
          right = std::max(right, tableRight);
        }
      }
      y += height;
    }
  } catch (const std::bad_alloc&) {
    ok = false;
  }
  if (!ok) {
    delete tf;
    freeRows(&rows);
    freeRows(&rest);
    return false;
  }

  // Cell contents, shading and borders.
  for (size_t r = 0; r < rowCount; ++r) {
    TableRow& row = rows[r];
    const DocTap& tap = row.tap;
    KwpCell* previous = nullptr;
    for (size_t i = 0; i < placed[r].size(); ++i) {
      KwpCell* kc = placed[r][i].cell;
      KwpFrame* cf = kc->m_pFrame;
      KwpLinkedText* text = cf->linkedText();
      std::vector<KwpLine*>& lines = row.cells[i].lines;
      if (text != nullptr) {
        text->clear();
        if (lines.empty()) {
          // Every cell holds at least an empty paragraph.
          lines.push_back(emptyParagraph());
        }
        for (KwpLine* line : lines) text->append(line);
        lines.clear();
      }
      const bool padding = placed[r][i].column == kPadding;
      if (padding) {
        // The padding cell draws no line of its own.
        setNone(&kc->m_borders.top());
        setNone(&kc->m_borders.bottom());
        setNone(&kc->m_borders.right());
        setNone(&kc->m_borders.left());
        if (previous != nullptr) kc->m_borders.left() = previous->m_borders.right();
        previous = kc;
        continue;
      }
      if (i < DocTap::kMaxCells && tap.shdSet[i] != 0) {
        // A pattern in a colour fills the cell solid in that colour (a
        // pattern in black or the automatic colour gives none: it would
        // hide the cell's text).
        const DocShd& shd = tap.rgshd[i];
        const bool coloured = shd.cvFore != 0xFF000000u && (shd.cvFore & 0xFFFFFF) != 0;
        uint32_t colour = 0;
        uint8_t pattern = 0;
        if (DocPropConv::shadingColour(shd, &colour) ||
            (coloured && DocPropConv::shadingPattern(shd, &colour, &pattern))) {
          KrFillFormat f(kFillSolid);
          f.setColor(colour);
          KrShape* shape = KrShape::createFill(cf->m_rect, f);
          if (shape != nullptr) {
            cf->setShapeFormat(shape);
            kt->m_nFlags |= kCellFills;
          }
        }
      }
      const DocTc* tc = placed[r][i].tc;
      // The text's place in the cell: top, centre or bottom.
      if (tc != nullptr && (tc->vertAlign == 1 || tc->vertAlign == 2)) {
        cf->m_nFlags0 = static_cast<uint8_t>((cf->m_nFlags0 & ~0x0C) | (tc->vertAlign << 2));
      }
      // Its diagonal lines.
      const int32_t from = placed[r][i].column;
      if (from >= 0 && from < DocTap::kMaxCells) {
        const DocBrc* lines = tap.diagonal[from];
        if (lines[DocTap::kFalling].brcType != 0 || lines[DocTap::kRising].brcType != 0) {
          KwpCellDiagonals d;
          d.init();
          if (lines[DocTap::kRising].brcType != 0) {
            d.mask |= 1;
            convertBorder(lines[DocTap::kRising], &d.rising);
          }
          if (lines[DocTap::kFalling].brcType != 0) {
            d.mask |= 2;
            convertBorder(lines[DocTap::kFalling], &d.falling);
          }
          kc->setDiagonals(&d);
        }
      }
      // A cell's own border, else the table's for its place.
      const bool firstRow = r == 0, lastRowOf = r + 1 == rowCount;
      const bool firstCol = i == 0, lastCol = i + 1 == placed[r].size();
      auto side = [&](const DocBrc* own, int32_t outer, int32_t inner, bool edge) {
        if (own != nullptr && own->brcType != 0) return *own;
        return tap.rgbrcTable[edge ? outer : inner];
      };
      convertBorder(side(tc ? &tc->brcTop : nullptr, DocTap::kTop, DocTap::kInsideH, firstRow),
                    &kc->m_borders.top());
      convertBorder(
          side(tc ? &tc->brcBottom : nullptr, DocTap::kBottom, DocTap::kInsideH, lastRowOf),
          &kc->m_borders.bottom());
      convertBorder(side(tc ? &tc->brcLeft : nullptr, DocTap::kLeft, DocTap::kInsideV, firstCol),
                    &kc->m_borders.left());
      convertBorder(side(tc ? &tc->brcRight : nullptr, DocTap::kRight, DocTap::kInsideV, lastCol),
                    &kc->m_borders.right());
      // A cell's left side is the same line as its neighbour's right side.
      if (previous != nullptr) {
        if (kc->m_borders.left().width != 0) {
          previous->m_borders.right() = kc->m_borders.left();
        } else {
          kc->m_borders.left() = previous->m_borders.right();
        }
      }
      previous = kc;
    }
  }

  // Vertical merges: a first cell takes the merged cells below it.
  std::vector<KwpCell*> removed;
  for (size_t r = 0; r < rowCount; ++r) {
    for (const Placed& c : placed[r]) {
      if (c.tc == nullptr || c.tc->fVertRestart == 0) continue;
      if (std::find(removed.begin(), removed.end(), c.cell) != removed.end()) continue;
      for (size_t below = r + 1; below < rowCount; ++below) {
        const Placed* found = nullptr;
        for (const Placed& o : placed[below]) {
          if (o.cell->getLeft() == c.cell->getLeft() && o.cell->getRight() == c.cell->getRight()) {
            found = &o;
            break;
          }
        }
        if (found == nullptr || found->tc == nullptr || found->tc->fVertMerge == 0 ||
            found->tc->fVertRestart != 0) {
          break;
        }
        c.cell->setBottom(found->cell->getBottom());
        removed.push_back(found->cell);
      }
    }
  }
  kt->removeMergedCells(removed);
  // Rows make room for their horizontal lines, as in the other formats.
  kt->addHorizontalBorderRoom();

  // A positioned table floats where its position says when it fits the
  // page (up to 500 twips past the right margin); otherwise it flows in its
  // line, to the right or centred as its position says.
  const DocTap& head = rows[0].tap;
  // A table of a right-to-left row runs its columns from the right.
  if (head.wBiDi != 0) kt->m_nFlags |= 0x10;
  int32_t jc = head.jc;
  bool floating = false;
  int32_t fx = 0, fy = 0;
  if (head.fPositioned != 0 && m_nestTarget == nullptr) {
    framePosition(page, head.pcHorz, head.pcVert, head.tdxaAbs, head.tdyaAbs, right, y, &fx, &fy);
    // A header's or text box's table flows in its story's lines.
    floating = m_tableStory == nullptr &&
               static_cast<int64_t>(fx) + right <=
                   static_cast<int64_t>(page->getWidth()) - page->getRightMargin() + 500;
    if (!floating && head.tdxaAbs == -8) jc = 2;
    if (!floating && head.tdxaAbs == -4) jc = 1;
  }
  // The table frame and its line.
  tf->m_rect = KrRect(0, 0, right, y);
  if (floating) {
    // The cells go with the frame to its place.
    KwpLayout::moveFrameBy(m_doc, page, tf, fx, fy);
    // Against its paragraph it stands its offset below the top of the
    // paragraph it is anchored in, wherever layout puts that.
    if (head.pcVert == 2) {
      tf->m_nFlags3 = static_cast<uint8_t>(tf->m_nFlags3 | 0x60);
      tf->m_nParagraphOffsetY = head.tdyaAbs;
    }
    tf->m_nHAnchor = 0;
    tf->m_nVAnchor = 0;
    // The text goes round it, at its distances.
    tf->m_nFlags0 = static_cast<uint8_t>((tf->m_nFlags0 & ~0x30) | (1 << 4));
    tf->m_outerMargins[0] = head.dxaFromText;
    tf->m_outerMargins[1] = head.dyaFromText;
    tf->m_outerMargins[2] = head.dxaFromTextRight;
    tf->m_outerMargins[3] = head.dyaFromTextBottom;
  } else {
    tf->m_nFlags1 = static_cast<uint8_t>(tf->m_nFlags1 | 0x01);  // flows in its line
  }
  tf->setPage(page, 0);
  kt->assignId(m_doc);
  int32_t headers = 0;
  for (const TableRow& row : rows) {
    if (row.tap.fTableHeader == 0) break;
    ++headers;
  }
  kt->m_nHeaderRow = headers;
  // Headers' and footers' tables are not anchored in body text.
  if (m_tableStory != nullptr && !m_bodyBoxTables) {
    m_doc->m_extraFrames.insertByOrder(tf, kKwpOrderAppend);
  } else {
    m_doc->m_floatFrames.insertByOrder(tf, kKwpOrderAppend);
  }
  if (floating) {
    // Anchored at the start of the paragraph after it.
    m_frameCells.push_back(static_cast<uint16_t>(tf->m_nId));
    if (!rest.empty()) {
      m_rows.swap(rest);
      return flushTable();
    }
    return true;
  }

  // The line takes the paragraph properties of the line before it, without
  // indents or spacing, aligned as the table is.
  KwpLine* before = m_nestTarget != nullptr   ? (m_nestTarget->empty() ? nullptr : m_nestTarget->back())
                   : m_tableStory != nullptr ? m_tableStory->last()
                                             : m_doc->getLastBodyLine();
  KwpParaProps pp = m_doc->m_paraProps.getAt(before != nullptr ? before->m_nParaIndex : 0);
  KwpParaProps plain;
  plain.reset();
  pp.firstIndent = pp.leftIndent = pp.rightIndent = 0;
  pp.lineRule = plain.lineRule;
  pp.lineValue = plain.lineValue;
  pp.spaceBefore = pp.spaceAfter = 0;
  pp.borderSides = 0;
  pp.align = static_cast<uint8_t>((pp.align & 0xF0) | (jc == 1 ? 2 : (jc == 2 ? 1 : 0)));
  // A left-aligned table starts at its first boundary, which stands left
  // of the margin by the cell padding when the cells' text is to line up
  // with the text around the table.
  if (jc == 0 && left0 != 0) pp.leftIndent = left0;
  int32_t index = m_doc->m_paraProps.findOrAdd(pp);
  if (index < 0) index = 0;
  KwpChar anchor;
  anchor.set(static_cast<uint16_t>(tf->m_nId), 0, kKwpCharObject, 0);
  KwpChar mark;
  mark.set(10, 0, kKwpCharText, 0);
  KwpLine* line = nullptr;
  std::vector<KwpLine*>* cellLines = m_cellLines;
  if (m_nestTarget != nullptr) m_cellLines = m_nestTarget;
  const bool appended =
      appendLine(std::vector<KwpChar>{anchor, mark}, 0, 2, 3, index, m_tableStory, &line);
  m_cellLines = cellLines;
  if (!appended || line == nullptr) {
    freeRows(&rest);
    return false;
  }
  line->setFlag(kKwpLineHasObjects, 1);
  line->setFlag(kKwpLineTables, 1);
  tf->m_pAnchorLine = line;
  tf->m_nAnchorIndex = 0;
  if (m_nestTarget == nullptr && !m_cellNotes.empty() && !placeCellNotes(line)) {
    freeRows(&rest);
    return false;
  }
  if (!rest.empty()) {
    m_rows.swap(rest);
    return flushTable();
  }
  return true;
}
