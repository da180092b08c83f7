/*
 * Turns captured property nodes into table, row and cell values, and adds rows, cells and
 * placeholders to the table being read. The apply methods write over what their object already
 * holds, so base properties must go in first and more specific ones after. For tables and cells,
 * walkNodes sorts the flat node list into borders, margins and plain properties. The table's
 * properties and style have to be in place before addRow and addCell run: a row copies the table's
 * borders, and a cell of a styled table starts from its row's.
 */
#include "officex/docx/DocxTable.h"

#include <climits>
#include <cstdlib>
#include <cstring>

#include "common/text/KrCString.h"
#include "kwp/model/text/KwpLine.h"
#include "officex/docx/DocxStyles.h"
#include "officex/docx/DocxXml.h"

namespace {

bool is(const char* a, const char* b) { return a != nullptr && std::strcmp(a, b) == 0; }

int32_t intAttr(const DocxNode& n, const char* name, int32_t fallback) {
  const char* v = n.attr(name);
  return v != nullptr ? KrAtoi(v) : fallback;
}

// A width or position: twips (or a length with its unit), and a percentage
// written with its sign in fiftieths of a percent, as the other form has it.
int32_t lengthAttr(const DocxNode& n, const char* name, int32_t fallback) {
  const char* v = n.attr(name);
  if (v == nullptr) return fallback;
  const char* percent = std::strchr(v, '%');
  if (percent != nullptr) {
    // DocxMeasure knows no "%" unit and gives the whole number, so "50%" becomes 50 * 50 = 2500.
    // The product is taken in 64 bits because a large number times 50 would overflow 32.
    const int64_t fiftieths = int64_t{DocxMeasure(v, 20)} * 50;
    return static_cast<int32_t>(fiftieths > INT32_MAX ? INT32_MAX : fiftieths < INT32_MIN ? INT32_MIN : fiftieths);
  }
  return DocxMeasure(v, 20);
}

// A count that may be written past the 32-bit range: held at its bounds.
int32_t countAttr(const DocxNode& n, const char* name, int32_t fallback) {
  const char* v = n.attr(name);
  if (v == nullptr) return fallback;
  // strtoll stops at its own bounds on longer input, so "5000000000" ends as INT32_MAX and does
  // not wrap. Text without digits gives 0; the fallback is for an absent attribute only.
  const long long x = std::strtoll(v, nullptr, 10);
  return x > INT32_MAX ? INT32_MAX : x < INT32_MIN ? INT32_MIN : static_cast<int32_t>(x);
}

// The slot is reset first, so a border replaces an earlier one as a whole: a size or colour not
// written here is not inherited from the style's border.
void readBorder(const DocxNode& n, DocxBorder* b) {
  *b = DocxBorder();
  b->present = true;
  const char* v = n.attr("w:val");
  b->val = v != nullptr ? v : "single";
  b->setSizeAndSpace(intAttr(n, "w:sz", 0), intAttr(n, "w:space", 0));
  const char* c = n.attr("w:color");
  b->colour = c != nullptr ? c : "auto";
}

// A margin width: twips for "dxa" (and no type), 0 for "nil"; other kinds
// (percentages, automatic) give none.
bool marginWidth(const DocxNode& n, int32_t* out) {
  const char* type = n.attr("w:type");
  if (is(type, "nil")) {
    *out = 0;
    return true;
  }
  // On false the caller stores nothing, so a percentage leaves the margin from the style or the
  // default in place.
  if (type != nullptr && !is(type, "dxa")) return false;
  *out = lengthAttr(n, "w:w", 0);
  if (*out < 0) *out = 0;
  return true;
}

// The margin slot of a w:tblCellMar or w:tcMar child; -1 for others.
int32_t marginSlot(const char* name) {
  if (is(name, "w:left") || is(name, "w:start")) return DocxTableProps::kMarLeft;
  if (is(name, "w:right") || is(name, "w:end")) return DocxTableProps::kMarRight;
  if (is(name, "w:top")) return DocxTableProps::kMarTop;
  if (is(name, "w:bottom")) return DocxTableProps::kMarBottom;
  return -1;
}

// The border slot of a border child: the four sides (slots 0 to 3 in
// tables and cells alike), then the two more of the container (insideH and
// insideV, or tl2br and tr2bl); -1 for others.
int32_t borderSlot(const char* name, const char* fifth, const char* sixth) {
  if (is(name, "w:top")) return DocxTableProps::kTop;
  if (is(name, "w:left") || is(name, "w:start")) return DocxTableProps::kLeft;
  if (is(name, "w:bottom")) return DocxTableProps::kBottom;
  if (is(name, "w:right") || is(name, "w:end")) return DocxTableProps::kRight;
  if (is(name, fifth)) return 4;
  if (is(name, sixth)) return 5;
  return -1;
}

int32_t tableBorderSlot(const char* name) { return borderSlot(name, "w:insideH", "w:insideV"); }
int32_t cellBorderSlot(const char* name) { return borderSlot(name, "w:tl2br", "w:tr2bl"); }

constexpr int kCellSides[] = {DocxCellProps::kTop, DocxCellProps::kLeft, DocxCellProps::kBottom,
                              DocxCellProps::kRight, DocxCellProps::kTl2br};
constexpr int kTableSides[] = {DocxTableProps::kTop, DocxTableProps::kLeft, DocxTableProps::kBottom,
                               DocxTableProps::kRight, DocxTableProps::kInsideH};
// borderSlot answers with the table's side numbers for cells too. Reordering one enum without the
// other would put cell borders on the wrong sides, so that stops the build here.
static_assert(kCellSides[0] == kTableSides[0] && kCellSides[1] == kTableSides[1] &&
                  kCellSides[2] == kTableSides[2] && kCellSides[3] == kTableSides[3] &&
                  kCellSides[4] == 4 && kTableSides[4] == 4,
              "tables and cells share their side slots");

// The container a flat node list is inside: a property element with
// children (borders, margins) opens one; any other property closes it.
enum Container { kNone, kBordersOf, kMarginsOf };

Container containerOf(const char* name) {
  if (is(name, "w:tblBorders") || is(name, "w:tcBorders")) return kBordersOf;
  if (is(name, "w:tblCellMar") || is(name, "w:tcMar")) return kMarginsOf;
  return kNone;
}

// Margin children carry side names as well, so one test serves both kinds of container. A w:tl2br
// under w:tblBorders also counts as a child: the table's slot lookup drops it, and the container
// stays open.
bool isContainerChild(const char* name) {
  return tableBorderSlot(name) >= 0 || cellBorderSlot(name) >= 0;
}

// Walks a flat property list: the children of a borders container go to
// onBorder(node), those of a margins container to onMargin(slot, twips),
// every other property to onProperty(node).
template <typename Border, typename Margin, typename Property>
void walkNodes(const std::vector<DocxNode>& nodes, Border onBorder, Margin onMargin,
               Property onProperty) {
  // The list has no nesting, so the container opened last decides what a side name means. In
  // w:tblBorders, w:top, w:tblCellMar, w:top, w:tblW the first w:top is a border, the second a
  // margin, and w:tblW ends the margins.
  Container in = kNone;
  for (const DocxNode& n : nodes) {
    const char* name = n.name.c_str();
    if (in != kNone && isContainerChild(name)) {
      int32_t width = 0;
      const int32_t slot = marginSlot(name);
      if (in == kBordersOf) {
        onBorder(n);
      } else if (slot >= 0 && marginWidth(n, &width)) {
        onMargin(slot, width);
      }
      continue;
    }
    in = containerOf(name);
    // A container element itself reaches no callback; it only decides how the children after it
    // are read.
    if (in == kNone) onProperty(n);
  }
}

}  // namespace

// Values that no node names stay as they are, which lets a style chain and direct properties be
// layered by repeated calls.
void DocxTableProps::apply(const std::vector<DocxNode>& nodes, const DocxStyles* styles,
                           std::string* styleId, const DocxStyle** style) {
  auto onBorder = [&](const DocxNode& n) {
    const int32_t slot = tableBorderSlot(n.name.c_str());
    if (slot >= 0) readBorder(n, &borders[slot]);
  };
  auto onMargin = [&](int32_t slot, int32_t width) { margins[slot] = width; };
  walkNodes(nodes, onBorder, onMargin, [&](const DocxNode& n) {
    const char* name = n.name.c_str();
    const char* val = n.attr("w:val");
    if (is(name, "w:tblStyle")) {
      if (val == nullptr) return;
      if (styleId != nullptr) *styleId = val;
      // The calls for the chain below pass no styles, so a w:tblStyle among a style's own nodes
      // ends here and the recursion goes one level deep.
      if (styles == nullptr) return;
      const DocxStyle* found = styles->find(val);
      if (found == nullptr) return;
      if (style != nullptr) *style = found;
      // The style chain's table properties, then what follows here.
      for (const DocxStyle* s : styles->chain(val)) apply(s->tableNodes, nullptr, nullptr, nullptr);
    } else if (is(name, "w:tblpPr")) {
      // The element's presence alone makes the table float. A distance or position that is not
      // written keeps its value so far, such as one from the style.
      floating = true;
      leftFromText = lengthAttr(n, "w:leftFromText", leftFromText);
      rightFromText = lengthAttr(n, "w:rightFromText", rightFromText);
      topFromText = lengthAttr(n, "w:topFromText", topFromText);
      bottomFromText = lengthAttr(n, "w:bottomFromText", bottomFromText);
      x = lengthAttr(n, "w:tblpX", x);
      y = lengthAttr(n, "w:tblpY", y);
      auto anchor = [](const char* v, int32_t* out) {
        if (is(v, "margin")) *out = 0;
        if (is(v, "page")) *out = 1;
        if (is(v, "text")) *out = 2;
      };
      anchor(n.attr("w:vertAnchor"), &vertAnchor);
      anchor(n.attr("w:horzAnchor"), &horzAnchor);
      const char* xs = n.attr("w:tblpXSpec");
      if (is(xs, "left")) xSpec = 1;
      if (is(xs, "right")) xSpec = 3;
      if (is(xs, "center")) xSpec = 5;
      if (is(xs, "inside")) xSpec = 6;
      if (is(xs, "outside")) xSpec = 7;
      const char* ys = n.attr("w:tblpYSpec");
      if (is(ys, "top")) ySpec = 2;
      if (is(ys, "bottom")) ySpec = 4;
      if (is(ys, "center")) ySpec = 5;
      if (is(ys, "inside")) ySpec = 6;
      if (is(ys, "outside")) ySpec = 7;
    } else if (is(name, "w:tblOverlap")) {
      if (is(val, "never")) overlap = false;
      if (is(val, "overlap")) overlap = true;
    } else if (is(name, "w:tblW")) {
      width = lengthAttr(n, "w:w", width);
      const char* t = n.attr("w:type");
      // Unlike the width, the type does not fall back to the earlier one: without w:type it
      // becomes empty.
      widthType = t != nullptr ? t : "";
    } else if (is(name, "w:tblLook")) {
      // The value is hexadecimal; the named switches, where given, win.
      if (val != nullptr) look = static_cast<int32_t>(std::strtol(val, nullptr, 16) & 0xFFFF);
      static const struct {
        const char* name;
        int32_t bit;
      } kSwitches[] = {{"w:firstRow", kLookFirstRow},       {"w:lastRow", kLookLastRow},
                       {"w:firstColumn", kLookFirstColumn}, {"w:lastColumn", kLookLastColumn},
                       {"w:noHBand", kLookNoRowBands},      {"w:noVBand", kLookNoColumnBands}};
      // Each switch edits its own bit of the look so far. With w:val "04A0" (0x0400 + 0x0080 +
      // 0x0020, equal to kLookDefault) and w:firstRow "0" the result is 0x0480. For the two band
      // switches a set bit hides the bands.
      for (const auto& sw : kSwitches) {
        const char* v = n.attr(sw.name);
        if (v != nullptr) look = DocxOnOff(v) ? (look | sw.bit) : (look & ~sw.bit);
      }
    } else if (is(name, "w:jc")) {
      if (is(val, "both")) justification = 3;
      if (is(val, "center")) justification = 2;
      if (is(val, "right") || is(val, "end")) justification = 1;
      if (is(val, "distribute")) justification = 6;
      if (is(val, "left") || is(val, "start")) justification = 0;
    } else if (is(name, "w:tblInd")) {
      indent = lengthAttr(n, "w:w", indent);
    } else if (is(name, "w:tblStyleRowBandSize")) {
      rowBandSize = intAttr(n, "w:val", rowBandSize);
    } else if (is(name, "w:tblStyleColBandSize")) {
      colBandSize = intAttr(n, "w:val", colBandSize);
    } else if (is(name, "w:bidiVisual")) {
      bidiVisual = DocxOnOff(val);
    }
  });
  if (rowBandSize < 1) rowBandSize = 1;
  if (colBandSize < 1) colBandSize = 1;
}

void DocxRowProps::apply(const std::vector<DocxNode>& nodes) {
  for (const DocxNode& n : nodes) {
    const char* name = n.name.c_str();
    const char* val = n.attr("w:val");
    if (is(name, "w:cantSplit")) {
      cantSplit = DocxOnOff(val);
    } else if (is(name, "w:trHeight")) {
      heightSet = true;
      // Without w:val the height becomes 0, not the default of 360.
      height = lengthAttr(n, "w:val", 0);
      if (height < 0) height = 0;
      const char* rule = n.attr("w:hRule");
      // An unknown rule keeps the default.
      if (is(rule, "auto")) heightRule = 0;
      if (is(rule, "atLeast")) heightRule = 1;
      if (is(rule, "exact")) heightRule = 2;
    } else if (is(name, "w:gridBefore")) {
      gridBefore = countAttr(n, "w:val", 0);
    } else if (is(name, "w:gridAfter")) {
      gridAfter = countAttr(n, "w:val", 0);
    } else if (is(name, "w:del")) {
      deleted = true;
    } else if (is(name, "w:tblHeader")) {
      header = DocxOnOff(val);
    } else if (is(name, "w:cnfStyle")) {
      conditional = val != nullptr ? std::string(val).substr(0, 12) : std::string();
    }
  }
  // countAttr has already cut a huge number to INT32_MAX, so 5000000000 ends as 1024 here, and a
  // negative count as 0.
  if (gridBefore < 0) gridBefore = 0;
  if (gridAfter < 0) gridAfter = 0;
  if (gridBefore > DocxTable::kMaxColumns) gridBefore = DocxTable::kMaxColumns;
  if (gridAfter > DocxTable::kMaxColumns) gridAfter = DocxTable::kMaxColumns;
}

// addCell calls this several times on one object, from the style chain to the conditional formats,
// so a property that a later list does not name must stay untouched.
void DocxCellProps::apply(const std::vector<DocxNode>& nodes) {
  auto onBorder = [&](const DocxNode& n) {
    const int32_t slot = cellBorderSlot(n.name.c_str());
    if (slot >= 0) readBorder(n, &borders[slot]);
  };
  auto onMargin = [&](int32_t slot, int32_t width) {
    margins[slot].set = true;
    margins[slot].width = width;
  };
  walkNodes(nodes, onBorder, onMargin, [&](const DocxNode& n) {
    const char* name = n.name.c_str();
    const char* val = n.attr("w:val");
    if (is(name, "w:tcW")) {
      width = lengthAttr(n, "w:w", width);
      const char* t = n.attr("w:type");
      widthType = t != nullptr ? t : "";
    } else if (is(name, "w:vAlign")) {
      if (is(val, "top")) verticalAlign = 0;
      if (is(val, "center")) verticalAlign = 1;
      if (is(val, "bottom")) verticalAlign = 2;
    } else if (is(name, "w:vMerge")) {
      // continueMerge is set for the first cell of a merge too; restartMerge tells that cell from
      // the ones below it. Without w:val the cell continues the merge.
      continueMerge = true;
      restartMerge = is(val, "restart");
    } else if (is(name, "w:shd")) {
      // Shading is replaced as a whole: an attribute missing here becomes an empty string and does
      // not keep the style's value.
      shading.present = true;
      const char* c = n.attr("w:color");
      const char* f = n.attr("w:fill");
      shading.pattern = val != nullptr ? val : "";
      shading.colour = c != nullptr ? c : "";
      shading.fill = f != nullptr ? f : "";
    } else if (is(name, "w:gridSpan")) {
      gridSpan = countAttr(n, "w:val", 1);
    } else if (is(name, "w:textDirection")) {
      if (is(val, "btLr")) textDirection = 4, verticalText = true;
      if (is(val, "tbRlV")) textDirection = 2, verticalText = true;
      if (is(val, "tbRl")) textDirection = 3, verticalText = true;
      if (is(val, "lrTbV")) textDirection = 1, verticalText = false;
    } else if (is(name, "w:cnfStyle")) {
      conditional = val != nullptr ? std::string(val).substr(0, 12) : std::string();
    }
  });
}

DocxTableCell::~DocxTableCell() {
  // The cell owns the lines still in its list, so code that takes them over must empty the list,
  // or they would be deleted twice.
  for (KwpLine* l : lines) delete l;
}

DocxTableRow* DocxTable::addRow() {
  auto row = std::make_unique<DocxTableRow>();
  row->rowIndex = static_cast<int32_t>(rows.size());
  if (props != nullptr) {
    // This is a copy, so a row's exceptions can change it without touching the table. Table
    // borders read after this point do not reach the row.
    for (int32_t i = 0; i < DocxTableProps::kBorders; ++i) row->borders[i] = props->borders[i];
  }
  rows.push_back(std::move(row));
  return rows.back().get();
}

DocxTableCell* DocxTable::addCell(DocxTableRow* row, const DocxStyles* styles) {
  auto cell = std::make_unique<DocxTableCell>();
  // Counts cells, not grid columns: after a cell that spans three columns the next index is only
  // one higher.
  cell->columnIndex = static_cast<int32_t>(row->cells.size());
  if (style != nullptr) {
    cell->props = std::make_unique<DocxCellProps>();
    DocxCellProps* p = cell->props.get();
    // The row's four sides are the lowest layer. Slots 4 and 5 are left out because they are
    // inside borders in a row but diagonals in a cell.
    p->borders[DocxCellProps::kTop] = row->borders[DocxTableProps::kTop];
    p->borders[DocxCellProps::kLeft] = row->borders[DocxTableProps::kLeft];
    p->borders[DocxCellProps::kBottom] = row->borders[DocxTableProps::kBottom];
    p->borders[DocxCellProps::kRight] = row->borders[DocxTableProps::kRight];
    if (styles != nullptr) {
      for (const DocxStyle* s : styles->chain(style->id.c_str())) p->apply(s->cellNodes);
    }
    if (style->hasConditionalFormats) {
      const int32_t look = props != nullptr ? props->look : kLookDefault;
      // The band goes in before the formats, so that whatever the first-row format does bring wins
      // over it.
      if (const DocxCondFormat* band = style->headerCellBand(row->rowIndex, look)) {
        p->apply(band->cellNodes);
      }
      const DocxCondFormat* formats[4];
      // Later formats win: at row 0, column 0 the first-row format goes over the first-column one.
      // The capacity passed has to match the array's length.
      const int32_t n = style->formatsForCell(row->rowIndex, cell->columnIndex, formats, 4, look);
      for (int32_t i = 0; i < n; ++i) p->apply(formats[i]->cellNodes);
    }
  }
  row->cells.push_back(std::move(cell));
  return row->cells.back().get();
}

void DocxTable::addPlaceholders(DocxTableRow* row, int32_t count, bool after) {
  for (int32_t i = 0; i < count; ++i) {
    auto cell = std::make_unique<DocxTableCell>();
    DocxTableCell* c = cell.get();
    if (after) {
      c->placeholderAfter = true;
      c->needsEmptyParagraph = true;
      // The row's last cell (or the placeholder before this one) starts
      // the merge unless it is merged already.
      DocxTableCell* last = row->cells.empty() ? nullptr : row->cells.back().get();
      // With cells A and B and a count of 2, B becomes the merge start and the first placeholder
      // is merged with it. The second finds a merged cell before it and is marked both merged and
      // start, as is the first one in an empty row.
      if (last != nullptr && !last->mergedWithPrevious) {
        last->mergeStart = true;
        c->mergedWithPrevious = true;
      } else {
        c->mergeStart = true;
        c->mergedWithPrevious = true;
      }
      c->columnIndex = static_cast<int32_t>(row->cells.size());
      row->cells.push_back(std::move(cell));
    } else {
      c->placeholderBefore = true;
      // Only the placeholders are marked on this side; the row's own cells keep their merge flags.
      if (i == 0) {
        c->mergeStart = true;
      } else {
        c->mergedWithPrevious = true;
        c->mergeStart = true;
      }
      row->cells.insert(row->cells.begin() + i, std::move(cell));
    }
  }
  // Placeholders in front shift the row's own cells: with two of them, cells 0 and 1 become 2 and
  // 3. The conditional formats that addCell chose by the old index are not chosen again.
  for (size_t i = 0; i < row->cells.size(); ++i) {
    row->cells[i]->columnIndex = static_cast<int32_t>(i);
  }
}
