/*
 * Reads a DrawingML table from a captured drawing tree into properties, grid, rows and styles,
 * then answers which border, fill and text colour a cell takes from those styles. DmlTable::read
 * fills the shared state (m_props, m_grid, m_rows) that the lookups and DmlFitTableRowHeights rely
 * on, so it comes first. The lookups take a cell as row r and column c of an R by C table, choose
 * a style part by its code, and ask the style embedded in the table before the one its id names.
 * DmlFitTableRowHeights measures the cells' text and raises the row heights in place. Cells keep
 * pointers to their text nodes, so the tree must outlive the table's use for measuring.
 */
#include "officex/docx/DmlTable.h"

#include <algorithm>
#include <cstring>

#include "officex/docx/DocxDrawing.h"
#include "storage/KrContainerTimeCheck.h"

namespace {

// The pointer returned lies inside the node's own name string, so it is valid while that node is
// alive and unchanged.
const char* localOf(const DocxDrawingNode& n) {
  const std::string& q = n.node.name;
  const size_t colon = q.rfind(':');
  return colon == std::string::npos ? q.c_str() : q.c_str() + colon + 1;
}

bool named(const DocxDrawingNode& n, const char* local) { return std::strcmp(localOf(n), local) == 0; }

// The attribute by its local name (prefixes vary between producers).
const char* attrOf(const DocxDrawingNode& n, const char* local) {
  // The first attribute with a matching local name wins. Null means absent, which callers
  // distinguish from an attribute that is present but empty.
  for (const auto& a : n.node.attributes) {
    const size_t colon = a.first.rfind(':');
    const char* l = colon == std::string::npos ? a.first.c_str() : a.first.c_str() + colon + 1;
    if (std::strcmp(l, local) == 0) return a.second.c_str();
  }
  return nullptr;
}

// The lenient integer reader: the first run of digits, negative after '-',
// 0 without digits; saturated to 64-bit range well inside.
int64_t scanInt(const char* s) {
  // Null reads as 0, so the result of attrOf can be passed straight in.
  if (s == nullptr) return 0;
  while (*s != '\0' && *s != '-' && (*s < '0' || *s > '9')) ++s;
  bool negative = false;
  if (*s == '-') {
    negative = true;
    ++s;
  }
  int64_t v = 0;
  while (*s >= '0' && *s <= '9') {
    // Once the value reaches 2^50, further digits are consumed but not added. The result therefore
    // stays below about 1.13e16 and neither the multiplication nor the negation can overflow.
    if (v < (int64_t{1} << 50)) v = v * 10 + (*s - '0');
    ++s;
  }
  return negative ? -v : v;
}

int32_t scanInt32(const char* s) {
  const int64_t v = scanInt(s);
  return static_cast<int32_t>(std::max<int64_t>(INT32_MIN, std::min<int64_t>(INT32_MAX, v)));
}

bool flag(const char* v) {
  return v != nullptr && (std::strcmp(v, "1") == 0 || std::strcmp(v, "true") == 0 ||
                          std::strcmp(v, "on") == 0);
}

// Returns the 1-based place of the value in the list, or 0 for null and for a name not listed. The
// order of a caller's list is thus its numbering: inserting or reordering names changes codes that
// other methods compare as plain numbers.
int32_t codeOf(const char* value, std::initializer_list<const char*> names) {
  if (value == nullptr) return 0;
  int32_t i = 1;
  for (const char* n : names) {
    if (std::strcmp(value, n) == 0) return i;
    ++i;
  }
  return 0;
}

bool isFillName(const DocxDrawingNode& n, bool withNoFill) {
  static const char* const kFills[] = {"blipFill", "gradFill", "pattFill", "solidFill", "grpFill"};
  for (const char* f : kFills) {
    if (named(n, f)) return true;
  }
  return withNoFill && named(n, "noFill");
}

// Starts from a fresh record, so a repeated reference replaces the earlier one whole. The callers
// pass kind 0 for a fill, 1 for an effect, 2 for a line and 3 for a font. The colour's kind
// becomes solid only when a colour resolves, and partFill and backgroundFill test exactly that.
void readStyleRef(const DocxDrawingNode& n, int32_t kind, bool readIdx, const DmlTheme* theme,
                  DmlStyleRef* out) {
  *out = DmlStyleRef();
  out->kind = kind;
  const char* idx = attrOf(n, "idx");
  if (idx != nullptr) out->idxText = idx;
  if (readIdx) out->idx = scanInt32(idx);
  uint32_t colour = 0;
  int32_t alpha = 255;
  if (DmlReadColour(&n, theme, &colour, &alpha)) {
    out->colour.kind = DmlFill::kSolid;
    out->colour.colour = colour;
    out->colour.alpha = alpha;
  }
}

// The "fill" of a background or a cell style: its child through the fill
// reader (a group fill gives nothing).
bool readFillHolder(const DocxDrawingNode& holder, const DmlTheme* theme, DmlFill* out) {
  return DmlReadFill(&holder, theme, out);
}

void readCellStyle(const DocxDrawingNode& n, const DmlTheme* theme, DmlTableCellStyle* out) {
  for (const auto& c : n.children) {
    if (named(*c, "fill")) {
      // A later fill child is tried only while none has been read, so the first that reads wins.
      if (!out->hasFill) out->hasFill = readFillHolder(*c, theme, &out->fill);
    } else if (named(*c, "fillRef")) {
      out->hasFillRef = true;
      readStyleRef(*c, 0, false, theme, &out->fillRef);
    } else if (named(*c, "tcBdr")) {
      for (const auto& side : c->children) {
        // Sides are numbered by this list: 1 left, 2 top, 3 right, 4 bottom, 5 insideH, 6 insideV,
        // 7 and 8 the diagonals. DmlTable::cellBorder and borderPartForCell use these numbers
        // directly.
        const int32_t code = codeOf(localOf(*side), {"left", "top", "right", "bottom", "insideH",
                                                     "insideV", "tl2br", "tr2bl"});
        if (code == 0) continue;
        DmlTableCellBorder b;
        b.side = code;
        for (const auto& l : side->children) {
          if (named(*l, "ln")) {
            b.hasLine = true;
            DmlReadLine(l.get(), theme, &b.line);
          } else if (named(*l, "lnRef")) {
            b.hasRef = true;
            readStyleRef(*l, 2, true, theme, &b.ref);
          }
        }
        // A side without a line or reference is still stored, and a side that occurs twice is
        // stored twice; border() then returns the first.
        out->borders.push_back(b);
      }
    }
  }
}

void readTextStyle(const DocxDrawingNode& n, const DmlTheme* theme, DmlTableCellTextStyle* out) {
  for (const auto& c : n.children) {
    if (named(*c, "font")) {
      out->hasFont = true;
      for (const auto& f : c->children) {
        const char* face = attrOf(*f, "typeface");
        // A font child without a typeface leaves the face read so far in place; otherwise a later
        // one of the same script overwrites it.
        if (face == nullptr) continue;
        if (named(*f, "latin")) out->font.latin = face;
        if (named(*f, "ea")) out->font.eastAsian = face;
        if (named(*f, "cs")) out->font.complex = face;
      }
    } else if (named(*c, "fontRef")) {
      out->hasFontRef = true;
      readStyleRef(*c, 3, false, theme, &out->fontRef);
    }
  }
  // Any other child is tried as a colour: the first that resolves.
  uint32_t colour = 0;
  if (DmlReadColour(&n, theme, &colour)) {
    out->hasColour = true;
    out->colour = colour;
  }
}

int32_t fromEmuText(const char* v) { return DmlEmuToTwips(scanInt(v)); }

}  // namespace

// Rounds to the nearest twip, 635 EMU each, with halves away from zero. Adding 635 to the doubled
// value is the half step: 317 EMU gives 1269 / 1270 = 0, 318 gives 1271 / 1270 = 1, and -318 gives
// -1.
int32_t DmlEmuToTwips(int64_t emu) {
  const int64_t limit = int64_t{INT32_MAX} * 635;
  // Clamping before the doubling keeps emu * 2 within 64 bits for any input.
  emu = std::max(-limit, std::min(limit, emu));
  const int64_t t = emu >= 0 ? (emu * 2 + 635) / 1270 : -((-emu * 2 + 635) / 1270);
  return static_cast<int32_t>(std::max<int64_t>(INT32_MIN, std::min<int64_t>(INT32_MAX, t)));
}

// Null means the style does not mention the side, which lets cellBorder go on to the whole-table
// part.
const DmlTableCellBorder* DmlTableCellStyle::border(int32_t side) const {
  for (const DmlTableCellBorder& b : borders) {
    if (b.side == side) return &b;
  }
  return nullptr;
}

const DmlTableStylePart* DmlTableStyle::part(int32_t code) const {
  for (const auto& p : parts) {
    if (p->code == code) return p.get();
  }
  return nullptr;
}

// Children with an unknown name are skipped. Parts are kept in document order, duplicates
// included: part() returns the first with a code, while cellFill goes through the duplicates of an
// embedded style.
void DmlReadTableStyle(const DocxDrawingNode& node, const DmlTheme* theme, DmlTableStyle* out) {
  if (const char* id = attrOf(node, "styleId")) out->styleId = id;
  if (const char* name = attrOf(node, "styleName")) out->styleName = name;
  for (const auto& c : node.children) {
    if (named(*c, "tblBg")) {
      for (const auto& b : c->children) {
        if (named(*b, "fillRef") || named(*b, "effectRef")) {
          DmlStyleRef ref;
          readStyleRef(*b, named(*b, "fillRef") ? 0 : 1, true, theme, &ref);
          out->backgroundRefs.push_back(ref);
        } else if (named(*b, "fill") && !out->hasBackgroundFill) {
          out->hasBackgroundFill = readFillHolder(*b, theme, &out->backgroundFill);
        }
      }
      continue;
    }
    // The part codes used throughout the lookups come from this order: 1 to 4 are the bands
    // (band1H, band1V, band2H, band2V), 5 firstCol, 6 firstRow, 7 lastCol, 8 lastRow, 9 neCell, 10
    // nwCell, 11 seCell, 12 swCell and 13 wholeTbl.
    const int32_t code =
        codeOf(localOf(*c), {"band1H", "band1V", "band2H", "band2V", "firstCol", "firstRow",
                             "lastCol", "lastRow", "neCell", "nwCell", "seCell", "swCell",
                             "wholeTbl"});
    if (code == 0) continue;
    auto part = std::make_unique<DmlTableStylePart>();
    part->code = code;
    for (const auto& p : c->children) {
      if (named(*p, "tcStyle") && part->cellStyle == nullptr) {
        part->cellStyle = std::make_unique<DmlTableCellStyle>();
        readCellStyle(*p, theme, part->cellStyle.get());
      } else if (named(*p, "tcTxStyle") && part->textStyle == nullptr) {
        part->textStyle = std::make_unique<DmlTableCellTextStyle>();
        readTextStyle(*p, theme, part->textStyle.get());
      }
    }
    out->parts.push_back(std::move(part));
  }
}

// Children are taken in document order. The grid decides how many cells a row keeps, so the column
// limit applied to a row is the one known when that row is met.
void DmlTable::read(const DocxDrawingNode& tbl, const DmlTheme* theme, int32_t frameWidth) {
  for (const auto& c : tbl.children) {
    if (named(*c, "tblPr")) {
      // The first tblPr counts and later ones are ignored; within it the first embedded style
      // counts, but the last tableStyleId.
      if (m_props != nullptr) continue;
      m_props = std::make_unique<DmlTableProps>();
      DmlTableProps& p = *m_props;
      p.bandCol = flag(attrOf(*c, "bandCol"));
      p.bandRow = flag(attrOf(*c, "bandRow"));
      p.firstCol = flag(attrOf(*c, "firstCol"));
      p.firstRow = flag(attrOf(*c, "firstRow"));
      p.lastCol = flag(attrOf(*c, "lastCol"));
      p.lastRow = flag(attrOf(*c, "lastRow"));
      p.rtl = flag(attrOf(*c, "rtl"));
      for (const auto& k : c->children) {
        if (named(*k, "tableStyle")) {
          if (p.style == nullptr) {
            p.style = std::make_unique<DmlTableStyle>();
            DmlReadTableStyle(*k, theme, p.style.get());
          }
        } else if (named(*k, "tableStyleId")) {
          p.styleId = k->text;
        }
      }
      p.hasFill = DmlReadFill(c.get(), theme, &p.fill);
    } else if (named(*c, "tblGrid")) {
      for (const auto& g : c->children) {
        if (!named(*g, "gridCol") || m_grid.size() >= static_cast<size_t>(kMaxColumns)) continue;
        // A missing or negative width becomes 0 and still takes a column, so later cells keep
        // their column index.
        m_grid.push_back(std::max(0, fromEmuText(attrOf(*g, "w"))));
      }
    } else if (named(*c, "tr")) {
      if (m_rows.size() >= static_cast<size_t>(kMaxRows)) continue;
      auto row = std::make_unique<DmlTableRow>();
      row->height = std::max(0, fromEmuText(attrOf(*c, "h")));
      // Without grid columns every cell is kept (one column each).
      const size_t columns = m_grid.empty() ? static_cast<size_t>(kMaxColumns) : m_grid.size();
      row->cells.resize(m_grid.size());
      for (const auto& t : c->children) {
        if (!named(*t, "tc")) continue;
        auto cell = std::make_unique<DmlTableCell>();
        // Spans are stored as read, 0 when the attribute is absent. DmlFitTableRowHeights treats
        // anything up to 1 as a single column or row.
        cell->gridSpan = scanInt32(attrOf(*t, "gridSpan"));
        cell->rowSpan = scanInt32(attrOf(*t, "rowSpan"));
        cell->hMerge = flag(attrOf(*t, "hMerge"));
        cell->vMerge = flag(attrOf(*t, "vMerge"));
        for (const auto& k : t->children) {
          if (named(*k, "tcPr") && cell->props == nullptr) {
            auto props = std::make_unique<DmlTableCellProps>();
            props->anchor = codeOf(attrOf(*k, "anchor"), {"b", "ctr", "dist", "just", "t"});
            props->anchorCtr = flag(attrOf(*k, "anchorCtr"));
            props->horzOverflow = codeOf(attrOf(*k, "horzOverflow"), {"clip", "overflow"});
            props->vert = codeOf(attrOf(*k, "vert"), {"eaVert", "horz", "mongolianVert", "vert",
                                                      "vert270", "wordArtVert", "wordArtVertRtl"});
            auto margin = [&](const char* name, int32_t* out) {
              // A negative margin is raised to 0 because DmlFitTableRowHeights takes a field below
              // 0 as not given and uses the text body's inset instead.
              if (const char* v = attrOf(*k, name)) *out = std::max(0, fromEmuText(v));
            };
            margin("marB", &props->marB);
            margin("marL", &props->marL);
            margin("marR", &props->marR);
            margin("marT", &props->marT);
            for (const auto& e : k->children) {
              if (named(*e, "noFill")) {
                props->noFill = 1;
              } else if (!isFillName(*e, false)) {
                const int32_t line = codeOf(localOf(*e), {"lnB", "lnT", "lnL", "lnR", "lnBlToTr",
                                                          "lnTlToBr"});
                // Line codes start at 1 and the arrays at 0, hence the subtraction. The first line
                // element of each kind wins.
                if (line == 0 || props->hasLine[line - 1]) continue;
                props->hasLine[line - 1] = true;
                DmlReadLine(e.get(), theme, &props->lines[line - 1]);
              }
            }
            // The first fill element (a no-fill only sets its flag).
            DmlFill fill;
            if (DmlReadFill(k.get(), theme, &fill) && fill.kind != DmlFill::kNone) {
              props->hasFill = true;
              props->fill = fill;
            }
            cell->props = std::move(props);
          } else if (named(*k, "txBody") && cell->txBody == nullptr) {
            // A borrowed pointer into the tree, not a copy of the text.
            cell->txBody = k.get();
          }
        }
        // A cell past the grid is read but not kept.
        const size_t slot = static_cast<size_t>(row->cellCount);
        if (slot < columns) {
          // This grows the list only when there is no grid; with one, the row was already sized to
          // it and the slot is below that size.
          if (slot >= row->cells.size()) row->cells.resize(slot + 1);
          row->cells[slot] = std::move(cell);
        }
        // Counts cells that were not kept as well, and the resize below depends on that.
        ++row->cellCount;
      }
      // The list holds the cells met (extra slots stay empty, cells past the
      // grid are dropped from the end).
      row->cells.resize(std::min(static_cast<size_t>(row->cellCount), 2 * columns));
      m_rows.push_back(std::move(row));
      if (m_rows.size() % 10 == 0) KrContainerTimeCheck();
    }
  }
  if (m_grid.empty()) {
    // Columns as many as the widest row's cells, sharing the frame's width.
    size_t most = 0;
    for (const auto& row : m_rows) most = std::max(most, row->cells.size());
    if (most > 0) {
      // The division drops the remainder, so a frame of 1000 shared by 3 columns gives 333 each.
      // The lower bound of 1 keeps a narrow or zero frame from giving empty columns.
      const int32_t share = std::max(1, frameWidth / static_cast<int32_t>(most));
      m_grid.assign(most, share);
    }
  }
}

const DmlTableStyle* DmlTable::embeddedStyle() const {
  return m_props != nullptr ? m_props->style.get() : nullptr;
}

// The id must match exactly, and an empty id matches nothing, even a listed style whose own id is
// empty.
const DmlTableStyle* DmlTable::referencedStyle() const {
  if (m_styleList == nullptr || m_props == nullptr || m_props->styleId.empty()) return nullptr;
  for (const auto& s : *m_styleList) {
    if (s != nullptr && s->styleId == m_props->styleId) return s.get();
  }
  return nullptr;
}

// Picks one part code for a cell's fill and text colour. The first row comes before the last row,
// rows before columns, columns before bands, and 13 is what remains. The corner codes 9 to 12 are
// not returned here; borders alone use them.
int32_t DmlTable::partForCell(int32_t r, int32_t c, int32_t R, int32_t C) const {
  static const DmlTableProps kNone;
  const DmlTableProps& p = m_props != nullptr ? *m_props : kNone;
  const bool edgeRow = r == 0 || r == R - 1;
  if (r == 0 && p.firstRow) return 6;
  if (r == R - 1 && r != 0 && p.lastRow) return 8;
  // The two branches differ for a table of one column. With only lastCol set and three rows, rows
  // 0 and 2 give 7, while row 1 has c == 0 and goes on to the bands.
  if (!edgeRow) {
    if (c != 0) {
      if (c == C - 1 && p.lastCol) return 7;
    } else if (p.firstCol) {
      return 5;
    }
  } else {
    if (c == 0 && p.firstCol) return 5;
    if (c == C - 1 && p.lastCol) return 7;
  }
  // Row bands come before column bands when both flags are set. The parity counts from row 0
  // whatever firstRow says, so row 1 gives 1 and row 2 gives 3.
  if (p.bandRow) return (r % 2) != 0 ? 1 : 3;
  if (p.bandCol) return (c % 2) != 0 ? 2 : 4;
  return 13;
}

// The fallback works part by part: an embedded style that lacks this code lets the referenced
// style supply it.
const DmlTableStylePart* DmlTable::findPart(int32_t code) const {
  if (const DmlTableStyle* s = embeddedStyle()) {
    if (const DmlTableStylePart* part = s->part(code)) return part;
  }
  if (const DmlTableStyle* s = referencedStyle()) return s->part(code);
  return nullptr;
}

// The test is made on the part findPart chose. An embedded part without a cell style therefore
// gives null here, even if the referenced style has a part with that code.
const DmlTableStylePart* DmlTable::usable(int32_t code) const {
  const DmlTableStylePart* part = findPart(code);
  return part != nullptr && part->cellStyle != nullptr ? part : nullptr;
}

// Used for the corner parts, so that a corner which says nothing about this side leaves the choice
// to the row or column part.
const DmlTableStylePart* DmlTable::usableWithSide(int32_t code, int32_t side) const {
  const DmlTableStylePart* part = usable(code);
  return part != nullptr && part->cellStyle->border(side) != nullptr ? part : nullptr;
}

// With a first row the band falls on rows 1, 3, 5, and without one on rows 0, 2, 4. The rows
// between take the whole-table part rather than code 3. The result may be null or have no cell
// style, so cellBorder checks both.
const DmlTableStylePart* DmlTable::rowBand(int32_t r) const {
  const DmlTableProps* p = m_props.get();
  if (p != nullptr && p->bandRow && (r % 2) == (p->firstRow ? 1 : 0)) {
    if (const DmlTableStylePart* part = usable(1)) return part;
  }
  return findPart(13);
}

const DmlTableStylePart* DmlTable::columnBand(int32_t c) const {
  const DmlTableProps* p = m_props.get();
  if (p != nullptr && p->bandCol && (c % 2) == (p->firstCol ? 1 : 0)) {
    if (const DmlTableStylePart* part = usable(2)) return part;
  }
  return findPart(13);
}

// Finds the part that decides one side of a cell, going from corner to row or column part to band.
// Corner parts are asked only for their inward sides: 9 for left and bottom, 10 for right and
// bottom, 11 for left and top, 12 for top and right. Outer sides go to the row or column parts.
const DmlTableStylePart* DmlTable::borderPartForCell(int32_t r, int32_t c, int32_t R, int32_t C,
                                                     int32_t side) const {
  static const DmlTableProps kNone;
  const DmlTableProps& p = m_props != nullptr ? *m_props : kNone;
  const DmlTableStylePart* found = nullptr;
  // Accepts a part when its condition holds and the part exists, and returns true so that the
  // caller can return at once. The part argument is looked up even when the condition is false.
  auto take = [&](bool condition, const DmlTableStylePart* part) {
    if (found == nullptr && condition && part != nullptr) found = part;
    return found != nullptr;
  };
  switch (side) {
    case 1:  // left
      if (c == 0) {
        // With firstCol set, the first row's part is not tried for this side, even if the first
        // column has no usable part.
        if (p.firstCol) {
          if (take(true, usable(5))) return found;
        } else if (r == 0 && p.firstRow) {
          if (take(true, usable(6))) return found;
        }
      }
      if (c == C - 1 && p.lastCol) {
        if (take(r == 0 && p.firstRow, usableWithSide(9, side))) return found;
        if (take(r == R - 1 && p.lastRow, usableWithSide(11, side))) return found;
        if (take(true, usable(7))) return found;
      }
      return columnBand(c);
    case 2:  // top
      if (r == 0) {
        if (p.firstRow) {
          if (take(true, usable(6))) return found;
        } else if (c == 0 && p.firstCol) {
          if (take(true, usable(5))) return found;
        }
      }
      if (r == R - 1) {
        if (take(p.firstCol && c == 0 && p.lastRow, usableWithSide(12, side))) return found;
        if (take(p.lastCol && p.lastRow && c == C - 1, usableWithSide(11, side))) return found;
        if (take(p.lastRow, usable(8))) return found;
      }
      return rowBand(r);
    case 3:  // right
      if (c == 0 && p.firstCol) {
        if (take(r == 0 && p.firstRow, usableWithSide(10, side))) return found;
        if (take(r == R - 1 && p.lastRow, usableWithSide(12, side))) return found;
        if (take(true, usable(5))) return found;
      }
      if (take(c == C - 1 && p.lastCol, usable(7))) return found;
      return columnBand(c);
    case 4:  // bottom
      if (r == 0) {
        if (take(p.firstCol && c == 0 && p.firstRow, usableWithSide(10, side))) return found;
        if (take(p.lastCol && c == C - 1 && p.firstRow, usableWithSide(9, side))) return found;
        if (take(p.firstRow, usable(6))) return found;
      }
      if (take(r == R - 1 && p.lastRow, usable(8))) return found;
      return rowBand(r);
    // The inside and diagonal sides have no deciding part; cellBorder then looks them up unmapped
    // in the whole-table parts.
    default:
      return nullptr;
  }
}

const DmlTableCellBorder* DmlTable::cellBorder(int32_t r, int32_t c, int32_t R, int32_t C,
                                               int32_t side) const {
  const DmlTableStylePart* part = borderPartForCell(r, c, R, C, side);
  if (part != nullptr && part->cellStyle != nullptr) {
    if (const DmlTableCellBorder* b = part->cellStyle->border(side)) return b;
  }
  // Reached when the chosen part has no border for the side. An edge between two cells becomes
  // insideV (6) or insideH (5): with 4 columns, the right side of column 1 is looked up as 6, that
  // of column 3 stays 3.
  int32_t mapped = side;
  if (side == 1 && c != 0) mapped = 6;
  if (side == 2 && r != 0) mapped = 5;
  if (side == 3 && c != C - 1) mapped = 6;
  if (side == 4 && r != R - 1) mapped = 5;
  // Both styles are asked in turn, since findPart would stop at an embedded whole-table part that
  // lacks this side.
  for (const DmlTableStyle* s : {embeddedStyle(), referencedStyle()}) {
    const DmlTableStylePart* whole = s != nullptr ? s->part(13) : nullptr;
    if (whole == nullptr || whole->cellStyle == nullptr) continue;
    if (const DmlTableCellBorder* b = whole->cellStyle->border(mapped)) return b;
  }
  return nullptr;
}

namespace {

// A direct fill goes before a reference, and a reference counts only if its colour resolved. Null
// means the part has no say, which lets callers go on to another part.
const DmlFill* partFill(const DmlTableStylePart* part) {
  if (part == nullptr || part->cellStyle == nullptr) return nullptr;
  const DmlTableCellStyle& s = *part->cellStyle;
  if (s.hasFill) return &s.fill;
  if (s.hasFillRef && s.fillRef.colour.kind == DmlFill::kSolid) return &s.fillRef.colour;
  return nullptr;
}

}  // namespace

// An embedded style is asked only for the cell's own code, with no band or whole-table fallback
// inside it; those fallbacks use the referenced style.
const DmlFill* DmlTable::cellFill(int32_t r, int32_t c, int32_t R, int32_t C) const {
  const int32_t k = partForCell(r, c, R, C);
  if (const DmlTableStyle* s = embeddedStyle()) {
    for (const auto& part : s->parts) {
      if (part->code != k) continue;
      if (const DmlFill* f = partFill(part.get())) return f;
    }
  }
  const DmlTableStyle* s = referencedStyle();
  if (s == nullptr) return nullptr;
  const DmlTableStylePart* part = s->part(k);
  // A code missing from the referenced style goes straight to the whole table. The band is tried
  // only when the part exists but gives no fill.
  if (part == nullptr) return partFill(s->part(13));
  if (const DmlFill* f = partFill(part)) return f;
  const DmlTableProps* p = m_props.get();
  int32_t band = 13;
  if (p != nullptr && p->bandRow && (r % 2) == (p->firstRow ? 1 : 0)) {
    band = 1;
  } else if (p != nullptr && p->bandCol && (c % 2) == (p->firstCol ? 1 : 0)) {
    band = 2;
  }
  return partFill(s->part(band));
}

// The output is written only when the result is true.
bool DmlTable::cellTextColour(int32_t r, int32_t c, int32_t R, int32_t C, uint32_t* out) const {
  const int32_t k = partForCell(r, c, R, C);
  auto colourOf = [&](const DmlTableStylePart* part) {
    if (part == nullptr || part->textStyle == nullptr || !part->textStyle->hasColour) return false;
    *out = part->textStyle->colour;
    return true;
  };
  if (const DmlTableStyle* s = embeddedStyle()) {
    if (colourOf(s->part(k))) return true;
  }
  const DmlTableStyle* s = referencedStyle();
  if (s == nullptr) return false;
  const DmlTableStylePart* part = s->part(k);
  // A referenced part with a text style settles the answer, even when it has no colour and the
  // result is false. The whole-table colour is used only when the part or its text style is
  // absent.
  if (part != nullptr && part->textStyle != nullptr) return colourOf(part);
  for (const auto& p : s->parts) {
    if (p->code == 13 && p->textStyle != nullptr) return colourOf(p.get());
  }
  return false;
}

const DmlFill* DmlTable::backgroundFill() const {
  for (const DmlTableStyle* s : {embeddedStyle(), referencedStyle()}) {
    if (s == nullptr) continue;
    if (s->hasBackgroundFill) return &s->backgroundFill;
    for (const DmlStyleRef& ref : s->backgroundRefs) {
      if (ref.kind != 0) continue;
      if (ref.colour.kind == DmlFill::kSolid) return &ref.colour;
      // Only the first fill reference of a style counts. If its colour did not resolve, the search
      // moves on to the next style, not to another reference.
      break;
    }
  }
  return nullptr;
}

// ---- row heights from the cells' text ----

namespace {

struct Spacing {
  // kind 1 percent (100 single), 2 points; 0 unset
  int32_t lineKind = 0, line = -1;
  int32_t beforeKind = 0, before = -1;
  int32_t afterKind = 0, after = -1;
};

// The first spcPct or spcPts child decides. Percentages are stored in thousandths and points in
// hundredths, so 150000 becomes 150 percent and 600 becomes 6 points.
void readSpacing(const DocxDrawingNode* holder, int32_t* kind, int32_t* value) {
  if (holder == nullptr) return;
  for (const auto& c : holder->children) {
    if (named(*c, "spcPct")) {
      *kind = 1;
      *value = static_cast<int32_t>(scanInt(attrOf(*c, "val")) / 1000);
      return;
    }
    if (named(*c, "spcPts")) {
      *kind = 2;
      *value = static_cast<int32_t>(scanInt(attrOf(*c, "val")) / 100);
      return;
    }
  }
}

const DocxDrawingNode* childNamed(const DocxDrawingNode* n, const char* local) {
  if (n == nullptr) return nullptr;
  for (const auto& c : n->children) {
    if (named(*c, local)) return c.get();
  }
  return nullptr;
}

// A spacing factor: the percentage, or points over the line height (twips)
// as a percentage; `fallback` when unset.
int32_t factor(int32_t kind, int32_t value, int32_t lineHeight, int32_t fallback) {
  if (kind == 1) return value;
  // The factor 2000 is 20 twips a point times 100 percent: 6 points over a line of 240 twips give
  // 50. A line height of 0 takes the fallback, which avoids dividing by zero.
  if (kind == 2 && value != -1 && lineHeight > 0)
    return static_cast<int32_t>(static_cast<int64_t>(value) * 2000 / lineHeight);
  return fallback;
}

// Adds n lines of font size F (points) and line height H (twips) to a total in twips. A plain line
// is the bare font size, so 18 points add 360; otherwise 18 points at 100 percent add 18 * 100 /
// 83 * 20, cut to 433. The amount added is held between 0 and 1e9.
void addParagraphHeight(const Spacing& s, int32_t F, int32_t H, int64_t* total, int32_t n,
                        bool plain, bool withAfter) {
  const int32_t L = factor(s.lineKind, s.line, H, 100);
  const int32_t B = factor(s.beforeKind, s.before, H, 0);
  const int32_t A = factor(s.afterKind, s.after, H, 0);
  const double line = plain ? F : F * L / 83.0;
  const double before = F * B / 83.0;
  const double after = withAfter ? F * A / 83.0 : 0;
  const double add = n * (line + before + after) * 20;
  *total += static_cast<int64_t>(std::max(0.0, std::min(add, 1e9)));
}

int32_t sizeOf(const DocxDrawingNode* rPr) {
  const int64_t sz = rPr != nullptr ? scanInt(attrOf(*rPr, "sz")) : 0;
  // Sizes are in hundredths of a point, so 1800 gives 18 and 1050 gives 10. Anything outside the
  // range gives 0, which callers read as no size and replace with a default.
  return sz >= 100 && sz <= 400000 ? static_cast<int32_t>(sz / 100) : 0;
}

}  // namespace

// Estimates the height in twips of a cell's text at the given width by adding up character
// advances. F, H and M are declared outside the paragraph loop and carry over: F is the largest
// size met so far in the cell, and M stays until another bulleted paragraph sets it.
int32_t DmlMeasureCellText(const DocxDrawingNode* txBody, int32_t width, DmlTextMeasure* measure) {
  if (txBody == nullptr || measure == nullptr) return 0;
  int32_t F = 0, H = 0, M = 0, lastEndSize = 0, defaultSize = 18;
  int64_t total = 0;
  bool first = true;
  int64_t budget = 1 << 20;  // characters measured at most a cell
  for (const auto& p : txBody->children) {
    if (!named(*p, "p")) continue;
    const DocxDrawingNode* pPr = childNamed(p.get(), "pPr");
    if (pPr != nullptr && childNamed(pPr, "buNone") == nullptr &&
        (childNamed(pPr, "buChar") != nullptr || childNamed(pPr, "buAutoNum") != nullptr ||
         childNamed(pPr, "buBlip") != nullptr) &&
        attrOf(*pPr, "marL") != nullptr) {
      M = DmlEmuToTwips(scanInt(attrOf(*pPr, "marL")));
    }
    Spacing s;
    readSpacing(childNamed(pPr, "lnSpc"), &s.lineKind, &s.line);
    readSpacing(childNamed(pPr, "spcBef"), &s.beforeKind, &s.before);
    readSpacing(childNamed(pPr, "spcAft"), &s.afterKind, &s.after);
    defaultSize = sizeOf(childNamed(pPr, "defRPr"));
    if (defaultSize < 1) defaultSize = 18;
    // The runs' texts, to know the paragraph's last character.
    std::vector<const DocxDrawingNode*> runs;
    for (const auto& r : p->children) {
      // Keeping only runs that have a text child is what allows the text to be read below without
      // a null check, and it makes the last entry the paragraph's last run.
      if ((named(*r, "r") || named(*r, "fld")) && childNamed(r.get(), "t") != nullptr)
        runs.push_back(r.get());
    }
    int64_t lineWidth = 0;
    const int64_t room = static_cast<int64_t>(width) - M;
    for (size_t i = 0; i < runs.size(); ++i) {
      const DocxDrawingNode* rPr = childNamed(runs[i], "rPr");
      const int32_t size = sizeOf(rPr) > 0 ? sizeOf(rPr) : defaultSize;
      // The run must be selected before lineHeight and advance are called, as neither is told
      // which run it measures.
      measure->selectRun(rPr, size);
      F = std::max(F, size);
      H = std::max(H, measure->lineHeight());
      const std::string& text = childNamed(runs[i], "t")->text;
      const auto* u = reinterpret_cast<const uint8_t*>(text.data());
      const size_t n = text.size();
      for (size_t k = 0; k < n && budget > 0; --budget) {
        // UTF-8 to a code point.
        uint32_t cp = u[k];
        size_t len = cp < 0x80 ? 1 : cp >= 0xF0 ? 4 : cp >= 0xE0 ? 3 : cp >= 0xC0 ? 2 : 1;
        // A sequence cut off by the end of the text counts as one byte, as does a stray
        // continuation byte, so k never passes n. A whole one is assembled below: E2 82 AC becomes
        // 0x20AC.
        if (k + len > n) len = 1;
        if (len > 1) {
          cp &= len == 2 ? 0x1F : len == 3 ? 0x0F : 0x07;
          for (size_t j = 1; j < len; ++j) cp = (cp << 6) | (u[k + j] & 0x3F);
        }
        k += len;
        const int32_t advance = std::max(0, measure->advance(cp));
        lineWidth += advance;
        const bool lastChar = i + 1 == runs.size() && k >= n;
        // Lines break at any character. With room 1000 and five advances of 300, the fourth
        // reaches 1200, closes a line and starts the next at 300. The last character never breaks,
        // because the line it stands on is added after the loop.
        if (lineWidth > room && !lastChar) {
          addParagraphHeight(s, F, H, &total, 1, false, true);
          lineWidth = advance;
          H = measure->lineHeight();
        }
      }
    }
    // Closes the paragraph's last line, or its single line when it is empty. For the cell's first
    // paragraph this line is plain, without line spacing.
    addParagraphHeight(s, F, H, &total, 1, first, true);
    first = false;
    lastEndSize = sizeOf(childNamed(p.get(), "endParaRPr"));
    if (total > INT32_MAX / 2) break;
  }
  // Nothing was added, for instance because the paragraphs are empty and no run set F. The height
  // is then one line of the last paragraph's end size, or of its default: 18 points give 360.
  if (total == 0) total = 20 * static_cast<int64_t>(lastEndSize > 0 ? lastEndSize : defaultSize);
  return static_cast<int32_t>(std::min<int64_t>(total, INT32_MAX / 2));
}

// Raises rows so that each measured cell's text fits; heights never shrink here. Rows are handled
// from the top and changed in place, so a spanning cell sees the growth already made to its rows.
void DmlFitTableRowHeights(DmlTable* table, DmlTextMeasure* measure) {
  if (table == nullptr || measure == nullptr) return;
  const int32_t rows = static_cast<int32_t>(table->m_rows.size());
  const int32_t columns = static_cast<int32_t>(table->m_grid.size());
  for (int32_t r = 0; r < rows; ++r) {
    DmlTableRow& row = *table->m_rows[static_cast<size_t>(r)];
    if (r != 0 && r % 10 == 0) KrContainerTimeCheck();
    for (size_t c = 0; c < row.cells.size(); ++c) {
      const DmlTableCell* cell = row.cells[c].get();
      // Cells covered by a merge are skipped, since the spanning cell is measured over the whole
      // area.
      if (cell == nullptr || cell->hMerge || cell->vMerge || cell->txBody == nullptr) continue;
      const int32_t col = static_cast<int32_t>(c);
      int64_t width = col < columns ? table->m_grid[c] : 0;
      for (int32_t k = 1; k < cell->gridSpan && col + k < columns; ++k)
        width += table->m_grid[static_cast<size_t>(col + k)];
      int64_t height = row.height;
      for (int32_t k = 1; k < cell->rowSpan && r + k < rows; ++k)
        height += table->m_rows[static_cast<size_t>(r + k)]->height;
      // The extra height of a spanning cell goes to its last row, limited to the table: with 5
      // rows, a span of 4 from row 3 ends at row 4. The 64-bit sum keeps a huge span from the
      // document from overflowing.
      const int32_t target =
          cell->rowSpan > 1
              ? static_cast<int32_t>(std::min<int64_t>(rows - 1, int64_t{r} + cell->rowSpan - 1))
              : r;
      // Unset margins are the text body's insets.
      const DocxDrawingNode* bodyPr = childNamed(cell->txBody, "bodyPr");
      auto inset = [&](const char* name, int32_t fallback) {
        const char* v = bodyPr != nullptr ? attrOf(*bodyPr, name) : nullptr;
        return v != nullptr ? std::max(0, fromEmuText(v)) : fallback;
      };
      const DmlTableCellProps* p = cell->props.get();
      const int32_t left = p != nullptr && p->marL >= 0 ? p->marL : inset("lIns", 144);
      const int32_t top = p != nullptr && p->marT >= 0 ? p->marT : inset("tIns", 72);
      const int32_t right = p != nullptr && p->marR >= 0 ? p->marR : inset("rIns", 144);
      const int32_t bottom = p != nullptr && p->marB >= 0 ? p->marB : inset("bIns", 72);
      const int64_t textWidth = std::max<int64_t>(0, width - left - right);
      const int64_t available = std::max<int64_t>(0, height - top - bottom);
      const int32_t total = DmlMeasureCellText(
          cell->txBody, static_cast<int32_t>(std::min<int64_t>(textWidth, INT32_MAX)), measure);
      DmlTableRow& grow = *table->m_rows[static_cast<size_t>(target)];
      int64_t h = grow.height;
      // A row of 400 with margins of 72 and 72 leaves 256. Text of 433 adds 177, and the new
      // height of 577 is exactly text plus margins.
      if (available < total) h += total - available;
      // The clamp to 0 above loses the margins, so they are added here: a row of height 0 with the
      // same text and margins also ends at 577.
      if (available == 0) h += top + bottom;
      grow.height = static_cast<int32_t>(std::min<int64_t>(h, INT32_MAX / 2));
    }
  }
}
