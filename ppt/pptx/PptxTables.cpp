// PptxLoader's tables: a graphic frame's DrawingML table as the rows and
// cells of a slide table, with the fills, text and borders its table style
// and its own properties give each cell.
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "ppt/model/SlideTable.h"
#include "ppt/pptx/PptxLoader.h"
#include "ppt/pptx/PptxLoaderContext_p.h"
#include "ppt/pptx/PptxXmlNode.h"
#include "xml_parser/OoxmlPackage.h"

using namespace pptx_loader;

namespace {

// A part of a table style (wholeTbl, band1H, firstRow, ...) with the
// region of the table it covers (rows r0..r1, columns c0..c1).
struct TableStylePart {
  const PptxXmlNode* node;
  int32_t r0, r1, c0, c1;
};

// The parts of a table style that apply to the cell at row r, column c of
// a rows × cols table, lowest first: the whole table, the column and row
// bands, the last and first column, the last and first row, the corners.
std::vector<TableStylePart> tableStyleParts(const PptxXmlNode* style, const PptxXmlNode* tblPr, int32_t r,
                                            int32_t c, int32_t rows, int32_t cols) {
  std::vector<TableStylePart> out;
  if (style == nullptr) return out;
  auto on = [tblPr](const char* name) { return tblPr != nullptr && tblPr->attrBool(name, false); };
  const bool firstRow = on("firstRow"), lastRow = on("lastRow");
  const bool firstCol = on("firstCol"), lastCol = on("lastCol");
  auto add = [&](const char* name, int32_t r0, int32_t r1, int32_t c0, int32_t c1) {
    if (const PptxXmlNode* n = style->child(name)) out.push_back(TableStylePart{n, r0, r1, c0, c1});
  };
  add("wholeTbl", 0, rows - 1, 0, cols - 1);
  if (on("bandCol") && !(firstCol && c == 0) && !(lastCol && c == cols - 1)) {
    add((c - (firstCol ? 1 : 0)) % 2 == 0 ? "band1V" : "band2V", 0, rows - 1, c, c);
  }
  if (on("bandRow") && !(firstRow && r == 0) && !(lastRow && r == rows - 1)) {
    add((r - (firstRow ? 1 : 0)) % 2 == 0 ? "band1H" : "band2H", r, r, 0, cols - 1);
  }
  if (lastCol && c == cols - 1) add("lastCol", 0, rows - 1, c, c);
  if (firstCol && c == 0) add("firstCol", 0, rows - 1, 0, 0);
  if (lastRow && r == rows - 1) add("lastRow", r, r, 0, cols - 1);
  if (firstRow && r == 0) add("firstRow", 0, 0, 0, cols - 1);
  if (lastRow && lastCol && r == rows - 1 && c == cols - 1) add("seCell", r, r, c, c);
  if (lastRow && firstCol && r == rows - 1 && c == 0) add("swCell", r, r, c, c);
  if (firstRow && lastCol && r == 0 && c == cols - 1) add("neCell", r, r, c, c);
  if (firstRow && firstCol && r == 0 && c == 0) add("nwCell", r, r, c, c);
  return out;
}

// The table model's dash kind of a DrawingML preset dash.
int32_t tableDash(const char* name) {
  static const struct {
    const char* name;
    int32_t dash;
  } kDashes[] = {{"solid", 1},         {"dot", 3},        {"sysDot", 3},     {"dash", 5},
                 {"sysDash", 5},       {"lgDash", 8},     {"dashDot", 9},    {"sysDashDot", 9},
                 {"lgDashDot", 9},     {"lgDashDotDot", 10}, {"sysDashDotDot", 10}};
  for (const auto& d : kDashes) {
    if (name != nullptr && std::strcmp(name, d.name) == 0) return d.dash;
  }
  return 1;
}

int32_t tableCompound(const char* name) {
  if (name == nullptr) return 1;
  if (std::strcmp(name, "dbl") == 0) return 2;
  if (std::strcmp(name, "thickThin") == 0) return 3;
  if (std::strcmp(name, "thinThick") == 0) return 4;
  if (std::strcmp(name, "tri") == 0) return 5;
  return 1;
}

}  // namespace

const PptxXmlNode* PptxLoader::tableStyle(const char* styleId) {
  if (styleId == nullptr || *styleId == 0) return nullptr;
  if (!m_bTableStylesRead) {
    m_bTableStylesRead = true;
    const std::string part = relatedPart(m_presentationPart, "tableStyles");
    if (!part.empty()) m_tableStyles = PptxXmlNode::parsePart(m_pPackage, part.c_str());
  }
  if (m_tableStyles == nullptr) return nullptr;
  for (const auto& s : m_tableStyles->children) {
    const char* id = s->attr("styleId");
    if (s->name == "tblStyle" && id != nullptr && std::strcmp(id, styleId) == 0) return s.get();
  }
  return nullptr;
}

namespace {

// A border from a line element (ln, or a cell's lnL ... lnBlToTr): true when
// the element decides the side (a fill or no fill), with *out the line or
// none.
template <typename Colour>
bool tableLine(const PptxXmlNode* ln, const Colour& colour, SlideBorder* out) {
  if (ln == nullptr) return false;
  SlideBorder b;
  if (ln->child("noFill") != nullptr) {
    *out = b;
    return true;
  }
  const PptxXmlNode* solid = ln->child("solidFill");
  uint32_t c = 0;
  if (solid == nullptr || !colour(solid, &c)) return false;
  QbLine line;
  line.visible = true;
  line.colour = c;
  const int64_t w = ln->attrInt("w", 12700);
  line.width = static_cast<int32_t>(w >= 0 && w <= 20116800 ? w : 12700);
  b = SlideBorder::fromLine(line, tableCompound(ln->attr("cmpd")));
  if (const PptxXmlNode* dash = ln->child("prstDash")) b.dash = tableDash(dash->attr("val"));
  *out = b;
  return true;
}

}  // namespace

bool PptxLoader::convertTable(const PptxXmlNode* tbl, Context& cx, int64_t x, int64_t y, QbShape* frame) {
  const PptxXmlNode* grid = tbl != nullptr ? tbl->child("tblGrid") : nullptr;
  if (grid == nullptr) return false;
  std::vector<int64_t> widths;
  for (const auto& g : grid->children) {
    if (g->name == "gridCol") widths.push_back(std::max<int64_t>(0, std::min<int64_t>(g->attrInt("w", 0), 51206400)));
  }
  std::vector<const PptxXmlNode*> rows;
  std::vector<int64_t> heights;
  for (const auto& r : tbl->children) {
    if (r->name != "tr") continue;
    rows.push_back(r.get());
    heights.push_back(std::max<int64_t>(0, std::min<int64_t>(r->attrInt("h", 0), 51206400)));
  }
  if (rows.empty() || widths.empty()) return false;
  // A row's height is the least it takes: a row written as 0 high is as high
  // as its text, which the table's layout gives it. The frame's extent is no
  // row height (a producer may write a frame taller than its rows). Such a
  // row starts one twip high: a cell spanning rows down into it ends where
  // it begins otherwise, as a cell of the row above does, and only the
  // twip tells the one that grows with it from the one that stays.
  for (int64_t& rh : heights) {
    if (rh == 0) rh = 635;  // one twip
  }
  const int32_t rowCount = static_cast<int32_t>(rows.size());
  const int32_t colCount = static_cast<int32_t>(widths.size());
  // Edges in EMU from the frame's offset; cells beyond the grid get width 0.
  std::vector<int64_t> xs(widths.size() + 1, 0), ys(rows.size() + 1, 0);
  for (size_t i = 0; i < widths.size(); ++i) xs[i + 1] = xs[i] + widths[i];
  for (size_t i = 0; i < heights.size(); ++i) ys[i + 1] = ys[i] + heights[i];
  const PptxXmlNode* tblPr = tbl->child("tblPr");
  const PptxXmlNode* idNode = tblPr != nullptr ? tblPr->child("tableStyleId") : nullptr;
  const PptxXmlNode* style = idNode != nullptr ? tableStyle(idNode->text.c_str()) : nullptr;

  const Context* ctx = &cx;
  auto colour = [ctx](const PptxXmlNode* holder, uint32_t* out) { return ctx->colour(holder, out); };
  // A fill element holder (tcPr, or a style part's fill) into a cell fill.
  auto fillOf = [&](const PptxXmlNode* holder, QbFill* out) {
    if (holder == nullptr) return false;
    if (holder->child("noFill") != nullptr) {
      *out = QbFill();
      return true;
    }
    if (const PptxXmlNode* solid = holder->child("solidFill")) {
      QbFill f;
      int32_t alpha = 255;
      if (!cx.colour(solid, &f.colour, &alpha)) return false;
      f.kind = 1;
      f.alpha = alpha;
      *out = f;
      return true;
    }
    if (const PptxXmlNode* grad = holder->child("gradFill")) {
      QbFill f;
      cx.gradient(grad, &f);
      if (f.kind == 0) return false;
      *out = f;
      return true;
    }
    if (const PptxXmlNode* picture = holder->child("blipFill")) {
      QbFill f;
      if (readPictureFill(picture, cx, &f)) {
        *out = f;
        return true;
      }
    }
    return false;
  };
  // A style part's line reference (lnRef idx with its colour).
  auto lineRef = [&](const PptxXmlNode* ref, SlideBorder* out) {
    const int64_t idx = ref->attrInt("idx", 0);
    uint32_t c = 0;
    if (idx <= 0 || !cx.colour(ref, &c)) {
      *out = SlideBorder();
      return;
    }
    QbLine line;
    line.visible = true;
    line.colour = c;
    line.width = idx == 1 ? 9525 : idx == 2 ? 25400 : 38100;
    *out = SlideBorder::fromLine(line);
  };

  std::vector<const PptxXmlNode*> textStyles = {cx.defaultTextStyle};
  if (cx.master != nullptr) textStyles.push_back(cx.master->path("txStyles/otherStyle"));
  // The table's own effects (its outer shadow) pass to every cell.
  QbShape tableEffects;
  readEffects(effectListOf(tblPr), cx, false, &tableEffects, false, kQbNoColour);

  auto table = std::make_shared<SlideTable>();
  bool first = true;
  for (int32_t r = 0; r < rowCount; ++r) {
    SlideTableRow row;
    int32_t c = 0;
    for (const auto& tcNode : rows[static_cast<size_t>(r)]->children) {
      if (tcNode->name != "tc") continue;
      const PptxXmlNode* tc = tcNode.get();
      const int32_t at = c++;
      if (tc->attrBool("hMerge", false) || tc->attrBool("vMerge", false)) continue;
      const int32_t span = clampInt(tc->attrInt("gridSpan", 1), 1, colCount);
      const int32_t rowSpan = clampInt(tc->attrInt("rowSpan", 1), 1, rowCount);
      const int32_t lastCol = std::min(colCount - 1, at + span - 1);
      const int32_t lastRow = std::min(rowCount - 1, r + rowSpan - 1);
      const int64_t x0 = at < colCount ? xs[static_cast<size_t>(at)] : xs.back();
      const int64_t x1 = at < colCount ? xs[static_cast<size_t>(lastCol) + 1] : xs.back();
      const int64_t y0 = ys[static_cast<size_t>(r)], y1 = ys[static_cast<size_t>(lastRow) + 1];
      SlideTableCell cell;
      cell.rect = cx.place(x + x0, y + y0, x1 - x0, y1 - y0);
      cell.shape = std::make_unique<QbShape>();
      QbShape* shape = cell.shape.get();
      shape->rect = cell.rect;
      shape->shadow = tableEffects.shadow;
      shape->effects = tableEffects.effects;
      const std::vector<TableStylePart> parts =
          tableStyleParts(style, tblPr, r, std::min(at, colCount - 1), rowCount, colCount);
      // Fill and text: the style's parts in order, then the cell's own fill.
      TextOverride text;
      for (const TableStylePart& p : parts) {
        const PptxXmlNode* tcStyle = p.node->child("tcStyle");
        if (tcStyle != nullptr) {
          if (!fillOf(tcStyle->child("fill"), &shape->fill)) {
            const PptxXmlNode* ref = tcStyle->child("fillRef");
            uint32_t fc = 0;
            if (ref != nullptr && cx.colour(ref, &fc)) {
              shape->fill = QbFill();
              shape->fill.kind = 1;
              shape->fill.colour = fc;
            }
          }
        }
        if (const PptxXmlNode* tx = p.node->child("tcTxStyle")) {
          if (const char* b = tx->attr("b")) text.bold = std::strcmp(b, "on") == 0 ? 1 : 0;
          if (const char* i = tx->attr("i")) text.italic = std::strcmp(i, "on") == 0 ? 1 : 0;
          uint32_t tcol = 0;
          if (cx.colour(tx, &tcol)) {
            text.colour = tcol;
          } else if (const PptxXmlNode* ref = tx->child("fontRef")) {
            if (cx.colour(ref, &tcol)) text.colour = tcol;
          }
          if (const PptxXmlNode* ref = tx->child("fontRef")) {
            const char* idx = ref->attr("idx");
            if (cx.theme != nullptr && idx != nullptr) {
              text.font = std::strcmp(idx, "major") == 0 ? cx.theme->major().latin : cx.theme->minor().latin;
            }
          }
        }
      }
      const PptxXmlNode* tcPr = tc->child("tcPr");
      if (tcPr != nullptr) fillOf(tcPr, &shape->fill);
      // Borders: the style's side (outer edges of its region, else the
      // inside lines), the cell's own line over it.
      static const char* const kOwn[4] = {"lnL", "lnT", "lnR", "lnB"};
      for (int side = 0; side < 4; ++side) {
        SlideBorder b;
        for (const TableStylePart& p : parts) {
          const PptxXmlNode* bdr = p.node->path("tcStyle/tcBdr");
          if (bdr == nullptr) continue;
          const char* name = side == 0   ? (at <= p.c0 ? "left" : "insideV")
                             : side == 1 ? (r <= p.r0 ? "top" : "insideH")
                             : side == 2 ? (lastCol >= p.c1 ? "right" : "insideV")
                                         : (lastRow >= p.r1 ? "bottom" : "insideH");
          const PptxXmlNode* edge = bdr->child(name);
          if (edge == nullptr) continue;
          if (const PptxXmlNode* ref = edge->child("lnRef")) {
            lineRef(ref, &b);
          } else {
            tableLine(edge->child("ln"), colour, &b);
          }
        }
        if (tcPr != nullptr) tableLine(tcPr->child(kOwn[side]), colour, &b);
        cell.sides[side] = b;
      }
      if (tcPr != nullptr) {
        tableLine(tcPr->child("lnTlToBr"), colour, &cell.falling);
        tableLine(tcPr->child("lnBlToTr"), colour, &cell.rising);
      }
      // Margins, anchor and direction.
      static const char* const kMargins[4] = {"marL", "marT", "marR", "marB"};
      static const int64_t kDefaults[4] = {91440, 45720, 91440, 45720};
      for (int k = 0; k < 4; ++k) {
        const int64_t v = tcPr != nullptr ? tcPr->attrInt(kMargins[k], kDefaults[k]) : kDefaults[k];
        shape->insets[k] = emuToTwips(v >= 0 && v <= 51206400 ? v : kDefaults[k]);
      }
      if (const char* a = tcPr != nullptr ? tcPr->attr("anchor") : nullptr) {
        shape->anchor = std::strcmp(a, "ctr") == 0 ? 1 : std::strcmp(a, "b") == 0 ? 2 : 0;
      }
      if (const char* v = tcPr != nullptr ? tcPr->attr("vert") : nullptr) shape->vertical = std::strcmp(v, "horz") != 0;
      if (const PptxXmlNode* txBody = tc->child("txBody")) {
        std::vector<const PptxXmlNode*> styles = textStyles;
        styles.push_back(txBody->child("lstStyle"));
        convertText(txBody, styles, cx, kQbNoColour, &text, shape);
      }
      if (first) {
        table->bounds = cell.rect;
        first = false;
      } else {
        table->bounds.left = std::min(table->bounds.left, cell.rect.left);
        table->bounds.top = std::min(table->bounds.top, cell.rect.top);
        table->bounds.right = std::max(table->bounds.right, cell.rect.right);
        table->bounds.bottom = std::max(table->bounds.bottom, cell.rect.bottom);
      }
      row.cells.push_back(std::move(cell));
    }
    table->rows.push_back(std::move(row));
  }
  if (first) return false;
  frame->table = std::move(table);
  return true;
}

