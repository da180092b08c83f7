// Tables of the RTF reader: rows are gathered while they are read (their
// cell definitions from \trowd and \cellx, their cells' lines up to each
// \cell) and the table is built into the document when a paragraph outside
// it begins, in the way the other importers build theirs.
#include <algorithm>
#include <cstring>
#include <new>

#include "graphics/shape/KrShape.h"
#include "kwp/model/text/KwpChar.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/model/frames/KwpFrame.h"
#include "kwp/model/frames/KwpFrameList.h"
#include "kwp/model/text/KwpItemList.h"
#include "kwp/model/text/KwpLine.h"
#include "kwp/model/text/KwpLinkedText.h"
#include "kwp/model/document/KwpPage.h"
#include "kwp/model/text/KwpParaProps.h"
#include "kwp/model/tables/KwpTable.h"
#include "rtf/RtfReader.h"
#include "rtf/RtfTable.h"

namespace {

// The most rows and cells a table keeps; what lies past them flows as text.
constexpr size_t kMaxRows = 65536;
constexpr size_t kMaxCellsPerRow = 256;
// A cell wider than this (about 70 inches) is cut to it.
constexpr int32_t kMaxCellWidth = 100000;
// The height of a row without one of its own, before its cells are fitted.
constexpr int32_t kDefaultRowHeight = 320;
// Table flag: cells are filled (their frames' shapes are drawn).
constexpr int32_t kCellFills = 0x20;

void deleteLines(RtfCellLines* lines) {
  for (KwpLine* l : *lines) delete l;
  lines->clear();
}

}  // namespace

RtfTable::~RtfTable() {
  for (auto& row : rows) {
    for (RtfCellLines& c : row->cells) deleteLines(&c);
  }
  for (RtfCellLines& c : current.cells) deleteLines(&c);
  deleteLines(&cellLines);
}

namespace {

// The side a padding word names by its last letter (left, top, right,
// bottom: 0 to 3) when the word is `stem` and that letter; else -1.
int32_t paddingSide(const char* name, const char* stem) {
  const size_t n = std::strlen(stem);
  if (std::strncmp(name, stem, n) != 0 || name[n] == 0 || name[n + 1] != 0) return -1;
  switch (name[n]) {
    case 'l': return 0;
    case 't': return 1;
    case 'r': return 2;
    case 'b': return 3;
    default: return -1;
  }
}

int32_t swapLeftTop(int32_t side) { return side == 0 ? 1 : side == 1 ? 0 : side; }

// The pattern a cell background word names; 0 for other words. The dark
// forms draw as the light ones.
uint8_t cellPattern(const char* name) {
  static const struct {
    const char* word;
    uint8_t pattern;
  } kPatterns[] = {{"\\clbgbdiag", 12},   {"\\clbgcross", 15},    {"\\clbgdcross", 16},
                   {"\\clbgdkbdiag", 12}, {"\\clbgdkcross", 16},  {"\\clbgdkdcross", 16},
                   {"\\clbgdkfdiag", 13}, {"\\clbgdkhor", 11},    {"\\clbgdkvert", 9},
                   {"\\clbgfdiag", 13},   {"\\clbghoriz", 11},    {"\\clbgvert", 9}};
  for (const auto& p : kPatterns) {
    if (std::strcmp(name, p.word) == 0) return p.pattern;
  }
  return 0;
}

}  // namespace

void RtfReader::tableWord(const char* name, int32_t param, bool hasParam) {
  (void)hasParam;
  const bool start = std::strcmp(name, "\\trowd") == 0 || std::strcmp(name, "\\intbl") == 0;
  if (m_pTable == nullptr) {
    // Only a row's start opens a table; its other words alone do nothing.
    if (!start || m_pDoc == nullptr) return;
    RtfTable* table = new (std::nothrow) RtfTable();
    if (table == nullptr) return;
    // Text before the table stays where it was read.
    flushText();
    if (m_story.line != nullptr && m_story.line->getCount() > 0) paragraphEnd(10);
    m_pTable = table;
    m_tableOuter = m_story;
    m_story = Story();
    m_story.kind = kCell;
    m_story.cells = &table->cellLines;
  }
  RtfTable& t = *m_pTable;
  RtfCellDef& next = t.nextCell;
  // Cell edges, the row's indent and height in twips, held within two
  // pages' width either way: the rows' rectangles are sums of them.
  constexpr int32_t kMaxLength = 63360;
  const int32_t length = param < -kMaxLength ? -kMaxLength : param > kMaxLength ? kMaxLength : param;
  if (std::strcmp(name, "\\trowd") == 0) {
    t.current.defs.clear();
    t.current.height = 0;
    t.current.left = 0;
    t.current.gap = 0;
    t.current.align = 0;
    for (int32_t& pad : t.current.padding) pad = -1;
    t.nextCell = RtfCellDef();
    t.borderSide = -1;
    t.definitionsSinceRow = true;
  } else if (std::strcmp(name, "\\cellx") == 0) {
    next.right = length;
    if (t.current.defs.size() < kMaxCellsPerRow) t.current.defs.push_back(next);
    t.nextCell = RtfCellDef();
    t.borderSide = -1;
  } else if (std::strcmp(name, "\\row") == 0) {
    rowEnd();
  } else if (std::strcmp(name, "\\trrh") == 0) {
    t.current.height = length;
  } else if (std::strcmp(name, "\\trleft") == 0) {
    t.current.left = length;
  } else if (std::strcmp(name, "\\trqc") == 0 || std::strcmp(name, "\\trqr") == 0 ||
             std::strcmp(name, "\\trql") == 0) {
    t.current.align = name[4] == 'c' ? 2 : name[4] == 'r' ? 1 : 0;
  } else if (std::strcmp(name, "\\trgaph") == 0) {
    t.current.gap = param >= 0 && param <= 1440 ? param : 0;
  } else if (std::strcmp(name, "\\clbrdrl") == 0 || std::strcmp(name, "\\clbrdrt") == 0 ||
             std::strcmp(name, "\\clbrdrr") == 0 || std::strcmp(name, "\\clbrdrb") == 0) {
    const char side = name[7];
    t.borderSide = side == 'l' ? 0 : side == 't' ? 1 : side == 'r' ? 2 : 3;
    next.borders[t.borderSide] = RtfCellBorder();
    next.borders[t.borderSide].present = true;
  } else if (std::strcmp(name, "\\cldgll") == 0 || std::strcmp(name, "\\cldglu") == 0) {
    t.borderSide = name[6] == 'l' ? 4 : 5;
    next.borders[t.borderSide] = RtfCellBorder();
    next.borders[t.borderSide].present = true;
  } else if (std::strcmp(name, "\\brdrnone") == 0 || std::strcmp(name, "\\brdrnil") == 0 ||
             std::strcmp(name, "\\brdrtbl") == 0) {
    // \brdrtbl: no border of the cell's own.
    if (t.borderSide >= 0) next.borders[t.borderSide].style = 0;
  } else if (std::strcmp(name, "\\brdrdashd") == 0 || std::strcmp(name, "\\brdrdashdd") == 0) {
    if (t.borderSide >= 0) next.borders[t.borderSide].style = name[10] == 'd' ? 6 : 5;
  } else if (std::strcmp(name, "\\clmgf") == 0) {
    next.mergeFirst = true;
  } else if (std::strcmp(name, "\\clmrg") == 0) {
    next.merged = true;
  } else if (std::strcmp(name, "\\clvmgf") == 0) {
    next.verticalFirst = true;
  } else if (std::strcmp(name, "\\clvmrg") == 0) {
    next.verticalMerged = true;
  } else if (std::strcmp(name, "\\clcbpat") == 0) {
    next.background = param;
  } else if (std::strcmp(name, "\\clcfpat") == 0) {
    next.foreground = param;
  } else if (std::strcmp(name, "\\clshdng") == 0) {
    next.shading = param;
  } else if (const uint8_t pattern = cellPattern(name); pattern != 0) {
    // A pattern word counts within a cell's definition, after its border
    // words.
    if (t.borderSide >= 0) next.pattern = pattern;
  } else if (int32_t side = paddingSide(name, "\\clpad"); side >= 0) {
    // A cell's left and top words name each other's side, as Word writes
    // them: \clpadl is the top padding and \clpadt the left.
    next.padding[swapLeftTop(side)] = param >= 0 && param <= 1440 ? param : -1;
  } else if (int32_t unit = paddingSide(name, "\\clpadf"); unit >= 0) {
    // Unit 0: the padding is set aside for the row's gap (Word 97 cells).
    if (param == 0) next.padding[swapLeftTop(unit)] = -1;
  } else if (int32_t side = paddingSide(name, "\\trpadd"); side >= 0) {
    t.current.padding[side] = param >= 0 && param <= 1440 ? param : -1;
  } else if (int32_t unit = paddingSide(name, "\\trpaddf"); unit >= 0) {
    if (param == 0) t.current.padding[unit] = -1;
  }
}

void RtfReader::cellEnd() {
  if (m_pTable == nullptr) {
    // A cell mark outside a table ends its paragraph.
    paragraphEnd(10);
    return;
  }
  // The cell's last paragraph ends with the cell; no table ends meanwhile.
  {
    TableWork busy(this);
    if (m_story.line != nullptr || m_nPending > 0) paragraphEnd(10);
  }
  if (m_pTable == nullptr) return;
  RtfTable& t = *m_pTable;
  if (t.current.cells.size() < kMaxCellsPerRow) {
    t.current.cells.push_back(std::move(t.cellLines));
  } else {
    deleteLines(&t.cellLines);
  }
  t.cellLines.clear();
  m_story.line = nullptr;
}

void RtfReader::rowEnd() {
  if (m_pTable == nullptr) return;
  RtfTable& t = *m_pTable;
  // Text after the row's last cell belongs to no cell: it is kept as one.
  if (m_story.line != nullptr || m_nPending > 0 || !t.cellLines.empty()) cellEnd();
  auto row = std::make_unique<RtfTableRow>();
  if (t.current.defs.empty() && t.lastDefsValid) {
    // A row without definitions of its own repeats the row before it.
    row->defs = t.lastDefs;
    row->height = t.lastHeight;
    row->left = t.lastLeft;
    row->gap = t.lastGap;
    row->align = t.lastAlign;
    std::copy(t.lastPadding, t.lastPadding + 4, row->padding);
  } else {
    row->defs = t.current.defs;
    row->height = t.current.height;
    row->left = t.current.left;
    row->gap = t.current.gap;
    row->align = t.current.align;
    std::copy(t.current.padding, t.current.padding + 4, row->padding);
  }
  row->cells = std::move(t.current.cells);
  t.current.cells.clear();
  t.lastDefs = row->defs;
  t.lastDefsValid = !row->defs.empty();
  t.lastHeight = row->height;
  t.lastLeft = row->left;
  t.lastGap = row->gap;
  t.lastAlign = row->align;
  std::copy(row->padding, row->padding + 4, t.lastPadding);
  t.definitionsSinceRow = false;
  t.borderSide = -1;
  if (row->cells.empty() && row->defs.empty()) return;
  if (t.rows.size() >= kMaxRows) {
    for (RtfCellLines& c : row->cells) deleteLines(&c);
    return;
  }
  t.rows.push_back(std::move(row));
}

void RtfReader::endTable() {
  if (m_pTable == nullptr) return;
  TableWork busy(this);
  RtfTable* table = m_pTable;
  // Cells never closed by \row still form a row.
  if (!table->cellLines.empty() || m_story.line != nullptr || m_nPending > 0) cellEnd();
  if (!table->current.cells.empty()) rowEnd();
  m_pTable = nullptr;
  m_story = m_tableOuter;
  m_tableOuter = Story();
  if (!m_tableStack.empty()) {
    // Back in the cell of the table around it.
    m_pTable = m_tableStack.back().first;
    m_tableOuter = m_tableStack.back().second;
    m_tableStack.pop_back();
  }
  buildTable(table);
  delete table;
}

void RtfReader::endTablesTo(int32_t depth) {
  if (tableDepth() <= depth || m_story.kind != kCell) return;
  // Text still pending belongs to the paragraph that ends the tables, not to
  // their last cells.
  char pending[kPendingCapacity + 4];
  const int32_t count = m_nPending;
  const int32_t codePage = m_nPendingCodePage;
  std::memcpy(pending, m_pending, static_cast<size_t>(count));
  m_nPending = 0;
  while (m_pTable != nullptr && m_story.kind == kCell && tableDepth() > depth) endTable();
  std::memcpy(m_pending, pending, static_cast<size_t>(count));
  m_nPending = count;
  m_nPendingCodePage = codePage;
}

void RtfReader::syncTableDepth(bool force) {
  // While a table's last cell is being closed its paragraph goes into it.
  if (m_nTableWork > 0) return;
  const RtfParaFormat& p = group().para;
  const int32_t wanted = p.inTable == 0 ? 0 : (p.nesting > 1 ? p.nesting : 1);
  if (force) {
    if (wanted >= 1) endTablesTo(wanted);
  } else {
    while (m_pTable != nullptr && m_story.kind == kCell && tableDepth() > wanted) {
      const RtfTable& t = *m_pTable;
      // Only a table between its rows ends here.
      if (!t.current.cells.empty() || !t.cellLines.empty() || t.definitionsSinceRow ||
          m_story.line != nullptr || m_nPending > 0) {
        break;
      }
      endTable();
    }
  }
  while (m_pTable != nullptr && m_story.kind == kCell && tableDepth() < wanted &&
         tableDepth() < kMaxTableDepth) {
    RtfTable* table = new (std::nothrow) RtfTable();
    if (table == nullptr) return;
    m_tableStack.emplace_back(m_pTable, m_tableOuter);
    m_pTable = table;
    m_tableOuter = m_story;
    m_story = Story();
    m_story.kind = kCell;
    m_story.cells = &table->cellLines;
  }
}

namespace {

void setBorderNone(KwpBorder* b) { b->set(kKwpNoColour, 0, 0); }

// The fill of a cell: its background colour, a shade of its pattern colour
// over white, or without either its pattern; null when it has none.
KrShapeFormat* cellFill(const RtfCellDef& d, const std::vector<uint32_t>& colours,
                        const KrRect& rect) {
  auto colour = [&](int32_t i) {
    return i >= 0 && static_cast<size_t>(i) < colours.size() ? colours[i] : 0u;
  };
  if (d.shading < 0 && d.foreground < 0 && d.background < 0) {
    // Neither colours nor shading: the pattern alone, in black.
    int32_t hatch = 0;
    switch (d.pattern) {
      case 9: hatch = 17; break;
      case 11: hatch = 16; break;
      case 12: hatch = 19; break;
      case 13: hatch = 18; break;
      case 15: hatch = 20; break;
      case 16: hatch = 21; break;
      default: return nullptr;
    }
    KrFillFormat f(kFillSolid);
    f.setColor(0);
    f.setPattern(hatch);
    return KrShape::createFill(rect, f);
  }
  uint32_t c = 0;
  if (d.shading > 0 && d.shading <= 10000) {
    const uint32_t fore = d.foreground >= 0 ? colour(d.foreground) : 0;
    const uint32_t back = d.background >= 0 ? colour(d.background) : 0xFFFFFF;
    auto mix = [&](int shift) {
      const uint32_t f = (fore >> shift) & 0xFF, b = (back >> shift) & 0xFF;
      return ((f * d.shading + b * (10000 - d.shading)) / 10000) << shift;
    };
    c = mix(0) | mix(8) | mix(16);
  } else if (d.background >= 1 && static_cast<size_t>(d.background) < colours.size()) {
    c = colour(d.background);
  } else {
    return nullptr;
  }
  KrFillFormat f(kFillSolid);
  f.setColor(c);
  return KrShape::createFill(rect, f);
}

}  // namespace

void RtfReader::buildTable(RtfTable* t) {
  auto flow = [&]() {
    // The rows' text stays readable as paragraphs where the table stood.
    for (auto& row : t->rows) {
      for (RtfCellLines& c : row->cells) {
        for (KwpLine* l : c) {
          if (m_story.kind == kBody) {
            KwpLinkedText* text = bodyText();
            if (text != nullptr) {
              text->append(l);
              continue;
            }
          } else if (m_story.kind == kCell) {
            m_story.cells->push_back(l);
            continue;
          } else if (m_story.text != nullptr) {
            m_story.text->append(l);
            continue;
          }
          delete l;
        }
        c.clear();
      }
    }
  };
  if (t->rows.empty() || m_pDoc == nullptr) return;
  KwpPage* page = m_pDoc->getPageAt(m_pDoc->getPageCount());
  KwpFrame* tf = nullptr;
  try {
    tf = m_pDoc->createFrame(kKwpFrameTable);
    tf->setContent(tf->createContent(kKwpFrameTable));
  } catch (const std::bad_alloc&) {
    delete tf;
    tf = nullptr;
  }
  KwpTable* kt = tf != nullptr ? tf->table() : nullptr;
  // An anchor names its frame in 16 bits: a table past that keeps its text
  // as paragraphs.
  if (kt == nullptr || tf->m_nId > 0xFFFF) {
    delete tf;
    flow();
    return;
  }
  // The table's anchor line carries the plain character format.
  KwpCharProps plainChars;
  RtfCharFormat plainFormat;
  plainFormat.reset();
  RtfFillCharProps(m_pDoc, plainFormat, &plainChars);
  const uint16_t emptyProps = m_pDoc->m_charProps.findOrAdd(plainChars);

  struct Placed {
    KwpCell* cell;
    const RtfCellDef* def;
    size_t index;
  };
  const size_t rowCount = t->rows.size();
  std::vector<std::vector<Placed>> placed(rowCount);
  int32_t y = 0;
  int32_t right = 0;
  KwpRow* lastRow = nullptr;
  bool ok = true;
  try {
    for (size_t r = 0; r < rowCount && ok; ++r) {
      RtfTableRow& row = *t->rows[r];
      // A cell without a definition is as wide as the one before it.
      while (row.defs.size() < row.cells.size()) {
        RtfCellDef d = row.defs.empty() ? RtfCellDef() : row.defs.back();
        d.right = (row.defs.empty() ? row.left : row.defs.back().right) + 1440;
        d.mergeFirst = d.merged = d.verticalFirst = d.verticalMerged = false;
        row.defs.push_back(d);
      }
      row.cells.resize(row.defs.size());
      // Cells merged into the one before them widen it.
      std::vector<size_t> kept;
      for (size_t i = 0; i < row.defs.size(); ++i) {
        if (row.defs[i].merged && !row.defs[i].mergeFirst && !kept.empty()) {
          RtfCellLines& into = row.cells[kept.back()];
          for (KwpLine* l : row.cells[i]) {
            if (l->getCount() > 1) {
              into.push_back(l);
            } else {
              delete l;
            }
          }
          row.cells[i].clear();
          continue;
        }
        kept.push_back(i);
      }
      const int32_t n = static_cast<int32_t>(kept.size());
      int32_t height = row.height < 0 ? -row.height : row.height;
      if (height == 0) height = kDefaultRowHeight;  // 0 means automatic
      KwpRow* kr = new KwpRow(kt, n);
      if (lastRow == nullptr) {
        kt->setFirstRow(kr);
      } else {
        lastRow->insertAfter(kr);
      }
      lastRow = kr;
      int32_t x = row.left;
      for (int32_t k = 0; k < n; ++k) {
        const size_t i = kept[static_cast<size_t>(k)];
        // The cell reaches to the right edge of the last cell merged into it.
        size_t end = i;
        while (end + 1 < row.defs.size() && row.defs[end + 1].merged && !row.defs[end + 1].mergeFirst)
          ++end;
        int32_t edge = row.defs[end].right;
        if (edge - x > kMaxCellWidth) edge = x + kMaxCellWidth;
        if (edge <= x) edge = x + 1;
        KrRect rect(x, y, edge, y + height);
        KwpCell* kc = kr->getCellAt(k);
        KwpFrame* cf = kc != nullptr ? kc->createFrame(m_pDoc, page, &rect) : nullptr;
        if (cf == nullptr) {
          ok = false;
          break;
        }
        if (row.height < 0) {
          kc->m_nSpecHeight = height;
          kc->m_nHeightFlags |= 1;
        } else if (row.height > 0) {
          kc->m_nSpecHeight = height;
        }
        placed[r].push_back({kc, &row.defs[i], i});
        x = edge;
      }
      right = std::max(right, x);
      y = y > INT32_MAX / 2 - height ? INT32_MAX / 2 : y + height;  // rows of any count
    }
  } catch (const std::bad_alloc&) {
    ok = false;
  }
  if (!ok) {
    delete tf;
    flow();
    return;
  }

  // The frame starts at the leftmost cell; its line indents it.
  int32_t left = right;
  for (const auto& row : placed) {
    for (const Placed& c : row) left = std::min(left, c.cell->getLeft());
  }
  if (left != 0) {
    for (const auto& row : placed) {
      for (const Placed& c : row) {
        c.cell->setLeft(c.cell->getLeft() - left);
        c.cell->setRight(c.cell->getRight() - left);
      }
    }
    right -= left;
  }

  // Contents, insets, fills and borders.
  for (size_t r = 0; r < rowCount; ++r) {
    RtfTableRow& row = *t->rows[r];
    KwpCell* previous = nullptr;
    for (const Placed& p : placed[r]) {
      KwpCell* kc = p.cell;
      KwpFrame* cf = kc->m_pFrame;
      KwpLinkedText* text = cf->linkedText();
      RtfCellLines& lines = row.cells[p.index];
      if (text != nullptr) {
        text->clear();
        if (lines.empty()) {
          // A cell without text holds one paragraph mark of the pools' first
          // records, whatever format its \cell word came in.
          KwpItemList* cells = new KwpItemList(1);
          cells->cellAt(0)->set(10, 0, kKwpCharText, 0);
          KwpLine* line = new KwpLine();
          line->setCells(cells);
          line->m_nParaIndex = 0;
          line->m_nTop = 0;
          line->setFlag(kKwpLineParaPos, 3);
          line->setFlag(kKwpLineNeedsLayout, 1);
          lines.push_back(line);
        }
        for (KwpLine* l : lines) text->append(l);
        lines.clear();
      }
      // Padding: the cell's own, else the row's, else the gap across and
      // none down.
      for (int32_t side = 0; side < 4; ++side) {
        int32_t pad = p.def->padding[side] >= 0 ? p.def->padding[side] : row.padding[side];
        if (pad < 0) pad = side % 2 == 0 ? row.gap : 0;
        cf->m_textInsets[side] = pad;
      }
      KrShapeFormat* fill = cellFill(*p.def, m_colours, cf->m_rect);
      if (fill != nullptr) {
        cf->setShapeFormat(fill);
        kt->m_nFlags |= kCellFills;
      }
      KwpBorder* sides[4] = {&kc->m_borders.left(), &kc->m_borders.top(), &kc->m_borders.right(),
                             &kc->m_borders.bottom()};
      auto setLine = [this](const RtfCellBorder& b, KwpBorder* out) {
        const uint32_t dash = b.style == 3 ? 2 : b.style == 4 ? 5 : b.style == 5 ? 9 : b.style == 6 ? 10 : 1;
        const uint32_t compound = b.style == 2 ? 2 : 1;
        int32_t width = b.width > 0 ? b.width : 15;
        width = std::min(96, std::max(2, width));
        out->set(colourAt(b.colour), dash | (compound << 8), width);
      };
      for (int s = 0; s < 4; ++s) {
        const RtfCellBorder& b = p.def->borders[s];
        if (!b.present || b.style == 0) {
          setBorderNone(sides[s]);
          continue;
        }
        setLine(b, sides[s]);
      }
      // The diagonals: down from the top left, up from the bottom left.
      const RtfCellBorder& down = p.def->borders[4];
      const RtfCellBorder& up = p.def->borders[5];
      const bool hasDown = down.present && down.style != 0, hasUp = up.present && up.style != 0;
      if (hasDown || hasUp) {
        KwpCellDiagonals d;
        d.init();
        if (hasUp) {
          d.mask |= 1;
          setLine(up, &d.rising);
        }
        if (hasDown) {
          d.mask |= 2;
          setLine(down, &d.falling);
        }
        kc->setDiagonals(&d);
      }
      // A cell's left side is the same line as its neighbour's right side.
      if (previous != nullptr && p.def->borders[0].present) {
        previous->m_borders.right() = kc->m_borders.left();
      } else if (previous != nullptr) {
        kc->m_borders.left() = previous->m_borders.right();
      }
      previous = kc;
    }
  }

  // Vertical merges: a first cell takes the continuing cells below it.
  std::vector<KwpCell*> removed;
  for (size_t r = 0; r < rowCount; ++r) {
    for (const Placed& c : placed[r]) {
      if (!c.def->verticalFirst) continue;
      for (size_t below = r + 1; below < rowCount; ++below) {
        const Placed* found = nullptr;
        for (const Placed& o : placed[below]) {
          if (o.cell->getLeft() == c.cell->getLeft() && o.cell->getRight() == c.cell->getRight()) {
            found = &o;
            break;
          }
        }
        if (found == nullptr || !found->def->verticalMerged || found->def->verticalFirst) break;
        c.cell->setBottom(found->cell->getBottom());
        c.cell->m_borders.bottom() = found->cell->m_borders.bottom();
        removed.push_back(found->cell);
      }
    }
  }
  kt->removeMergedCells(removed);
  kt->addHorizontalBorderRoom();

  tf->m_rect = KrRect(0, 0, right, y);
  tf->m_nFlags1 = static_cast<uint8_t>(tf->m_nFlags1 | 0x01);  // flows in its line
  tf->setPage(page, 0);
  kt->assignId(m_pDoc);
  if (m_story.kind == kHeaderFooter) {
    m_pDoc->m_extraFrames.insertByOrder(tf, kKwpOrderAppend);
  } else {
    m_pDoc->m_floatFrames.insertByOrder(tf, kKwpOrderAppend);
  }

  // The anchor's line: no spacing, aligned as the first row, indented by
  // its left edge.
  KwpParaProps pp;
  pp.reset();
  pp.lineRule = 1;
  pp.lineValue = 100.0;
  const RtfTableRow& first = *t->rows.front();
  pp.align = static_cast<uint8_t>((pp.align & 0xF0) | (first.align & 0x0F));
  if (first.align == 0) pp.leftIndent = left;
  const int32_t index = m_pDoc->m_paraProps.findOrAdd(pp);
  KwpItemList* cells = new KwpItemList(2);
  cells->cellAt(0)->set(static_cast<uint16_t>(tf->m_nId), emptyProps, kKwpCharObject, 0);
  cells->cellAt(1)->set(10, emptyProps, kKwpCharText, 0);
  KwpLine* line = new KwpLine();
  line->setCells(cells);
  line->m_nParaIndex = index >= 0 ? index : 0;
  line->m_nTop = 0;
  line->setFlag(kKwpLineParaPos, 3);
  line->setFlag(kKwpLineNeedsLayout, 1);
  line->setFlag(kKwpLineHasObjects, 1);
  line->setFlag(kKwpLineTables, 1);
  if (m_story.kind == kCell) {
    m_story.cells->push_back(line);
  } else if (m_story.kind == kBody) {
    if (!m_bSectionPlaced) section();
    KwpLinkedText* body = bodyText();
    if (body == nullptr) {
      delete line;
      return;
    }
    body->append(line);
    placeSection(line);
  } else if (m_story.text != nullptr) {
    m_story.text->append(line);
  } else {
    delete line;
    return;
  }
  tf->m_pAnchorLine = line;
  tf->m_nAnchorIndex = 0;
  if (m_story.kind == kBody) {
    addEstimatedFill(y);
    if (m_nPageLimit != kNoLimit && m_nEstimatedPages > static_cast<int64_t>(m_nPageLimit) + 2) {
      m_bStop = true;
    }
  }
}
