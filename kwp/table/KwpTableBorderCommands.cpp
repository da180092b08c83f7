// Borders, insets and fills of cells: what the selected cells share (the
// settings record the host's border controls read), the border commands
// that write a settings record into the selected cells and their
// neighbours across the block's outline, single attributes of a block, and
// the new-table defaults written by position.
#include <algorithm>
#include <new>
#include <vector>

#include "graphics/shape/KrShapeFormat.h"
#include "kwp/model/caret/KwpCaret.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/model/frames/KwpFrame.h"
#include "kwp/base/KwpModelLinks_p.h"
#include "kwp/model/frames/KwpObjNode.h"
#include "kwp/model/frames/KwpObjRing.h"
#include "kwp/model/tables/KwpTable.h"
#include "kwp/table/KwpTableBorderSettings.h"
#include "kwp/model/tables/KwpTableSelection.h"
#include "kwp/model/undo/KwpTableUndo.h"
#include "kwp/model/tables/KwpTableEditParts_p.h"

namespace {

// Upper bound for walks along the chain of table parts, so that a chain linked back on itself
// still ends.
constexpr int32_t kMaxParts = 1 << 20;
// Has the same bits as the -1 that stands for no fill in the settings record.
constexpr uint32_t kNoFill = 0xFFFFFFFF;

bool hasLine(const KwpBorder& b) { return b.compoundKind() != 0; }

// The answer -1 has two causes, and *present tells them apart: false means the frame has no shape
// format, true means it has one whose fill type is none.
int32_t fillOf(const KwpFrame* f, bool* present) {
  const KrShapeFormat* s = f != nullptr ? f->shapeFormat() : nullptr;
  *present = s != nullptr;
  if (s == nullptr) return -1;
  return s->m_fill.m_nType == kFillNone ? -1 : static_cast<int32_t>(s->m_fill.m_crColor);
}

// Temporary rings: one per row of the table, every cell.
std::vector<KwpObjRing*> ringsOfTable(KwpTable* table) {
  // The caller owns the returned rings. Rows are taken part by part along m_pNextPart, so a table
  // split over several parts gives one continuous list when the walk starts at its first part.
  std::vector<KwpObjRing*> out;
  int32_t parts = 0;
  for (KwpTable* t = table; t != nullptr && parts < kMaxParts; t = t->m_pNextPart, ++parts) {
    for (KwpRow* r = t->m_pFirstRow; r != nullptr; r = r->m_pNext) {
      // Declared outside the try block so that the handler can free a ring that was made but not
      // yet stored; deleting null does nothing.
      KwpObjRing* ring = nullptr;
      try {
        ring = new KwpObjRing();
        for (KwpCell* c = r->m_pFirstCell; c != nullptr; c = c->m_pNext) {
          if (c->m_pFrame != nullptr) ring->append(c->m_pFrame);
        }
        // Rows without a single cell frame are left out, so every ring in the result has a first
        // and a last node.
        if (ring->getCount() == 0) {
          delete ring;
          continue;
        }
        out.push_back(ring);
      } catch (const std::bad_alloc&) {
        delete ring;
        // When memory runs out, the rows gathered so far are still returned, so the result may
        // cover only the top of the table.
        return out;
      }
    }
  }
  return out;
}

// Owns its rings and deletes them at the end of the query. Rings that belong to the selection must
// not be put in here, and a copy of a filled object would delete the same rings twice.
struct TempRings {
  std::vector<KwpObjRing*> rings;
  ~TempRings() {
    for (KwpObjRing* r : rings) delete r;
  }
};

}  // namespace

// ---- the settings record ----

KwpTableBorderSettings::KwpTableBorderSettings() {
  diagonalDown.init();
  diagonalUp.init();
  left.init();
  top.init();
  right.init();
  bottom.init();
  insideVertical.init();
  insideHorizontal.init();
}

// The mask 63 sets the six low bits, one for each of the six borders assigned here. The diagonals
// take no part and the fill is switched off, so applying the record leaves existing fills alone.
void KwpTableBorderSettings::initFromDefaults() {
  // Word's defaults for a new table: a thin black single line on every
  // edge, cell text 108 twips from the left and right edges.
  insets = KrRect(108, 0, 108, 0);
  KwpBorder b;
  b.init();
  left = top = right = bottom = insideVertical = insideHorizontal = b;
  mask = 63;
  applyWidth = applyLineType = applyColour = 1;
  insideVerticalEdges = insideHorizontalEdges = 1;
  singleCell = diagonal = fillPresent = 0;
  applyInsets = 1;
  defaultsByte = 1;
}

// Edges are only ever added: with edges 5, bits 1 and 4 join the mask and those already there
// stay. Bits above 128 are ignored, and without a usable bit applyLineType keeps its value too.
void KwpTableBorderSettings::addEdges(int32_t edges) {
  for (int32_t bit = 1; bit <= 128; bit <<= 1) {
    if ((edges & bit) == 0) continue;
    mask |= bit;
    applyLineType = 1;
  }
}

// Gives the six borders one colour and line type but a width each. The mask isn't touched, so the
// caller still decides which edges are written, and the diagonals keep what they had.
void KwpTableBorderSettings::setAllBorders(int32_t l, int32_t t, int32_t r, int32_t b, int32_t iv,
                                           int32_t ih, uint32_t lineType, uint32_t colour) {
  applyWidth = applyLineType = applyColour = 1;
  defaultsByte = colourByte = 0;
  left.set(colour, lineType, l);
  top.set(colour, lineType, t);
  right.set(colour, lineType, r);
  bottom.set(colour, lineType, b);
  insideVertical.set(colour, lineType, iv);
  insideHorizontal.set(colour, lineType, ih);
}

// The three flags work independently. With only applyColour set, a border of width 10 takes the
// new colour and keeps its width and line type; with none set nothing changes.
void KwpTableBorderSettings::assign(KwpBorder& to, const KwpBorder& from) const {
  if (applyWidth != 0) to.width = from.width;
  if (applyLineType != 0) to.lineType = from.lineType;
  if (applyColour != 0) to.colour = from.colour;
}

namespace KwpTableBorders {

int32_t hostStyleCode(const KwpBorder& border) {
  static const int32_t kCodes[] = {0, 1, 7, 4, 0, 3, 9, 0, 8, 10, 12};
  const uint32_t c = border.lineType >> 8;
  return c <= 10 ? kCodes[c] : 0;
}

// Code 0 clears the line type and width but leaves the colour. Every other code sets width 10, and
// a code without its own case gets line type 0x101, the same as code 1.
void setFromHostStyle(KwpBorder* border, int32_t code) {
  if (border == nullptr) return;
  uint32_t type = 0x101;
  switch (code) {
    case 0:
      border->lineType = 0;
      border->width = 0;
      return;
    case 3:
      type = 0x105;
      break;
    case 4:
      type = 0x103;
      break;
    case 7:
      type = 0x102;
      break;
    case 8:
      type = 0x108;
      break;
    case 9:
      type = 0x106;
      break;
    case 10:
      type = 0x109;
      break;
    case 12:
      type = 0x10A;
      break;
    default:
      break;
  }
  border->lineType = type;
  border->width = 10;
}

// For docx14 documents two codes differ from setFromHostStyle: 4 gives 0x104 instead of 0x103, and
// 7 gives 0x103 instead of 0x102. These exceptions must be tested before the common mapping is
// used.
uint32_t lineTypeOfHostCode(int32_t code, bool docx14) {
  if (code == 0) return 0;
  if (docx14 && code == 4) return 0x104;
  if (docx14 && code == 7) return 0x103;
  // A scratch border lets the common mapping stay in one function; the width it also sets is
  // thrown away.
  KwpBorder b;
  b.init();
  setFromHostStyle(&b, code);
  return b.lineType;
}

// Works by position, not by selection: the first and last cell of each row and the first and last
// row carry the outline. Only the rows of the given part are visited. In a table of one cell all
// four outline tests hold for that cell.
void applyToTable(KwpTable* table, const KwpTableBorderSettings& s) {
  if (table == nullptr) return;
  const int32_t n = table->getRowCount();
  int32_t ri = 0;
  for (KwpRow* r = table->m_pFirstRow; r != nullptr; r = r->m_pNext, ++ri) {
    for (KwpCell* c = r->m_pFirstCell; c != nullptr; c = c->m_pNext) {
      if (c == r->m_pFirstCell && (s.mask & kKwpEdgeLeft) != 0) s.assign(c->m_borders.left(), s.left);
      if (c->m_pNext == nullptr && (s.mask & kKwpEdgeRight) != 0)
        s.assign(c->m_borders.right(), s.right);
      if (ri == 0 && (s.mask & kKwpEdgeTop) != 0) s.assign(c->m_borders.top(), s.top);
      if (ri == n - 1 && (s.mask & kKwpEdgeBottom) != 0) s.assign(c->m_borders.bottom(), s.bottom);
      if (c->m_pNext != nullptr && (s.mask & kKwpEdgeInsideVertical) != 0) {
        s.assign(c->m_borders.right(), s.insideVertical);
        KwpCell* next = c->m_pNext;
        // The next cell's facing border is written only where the two cells touch and span the
        // same height. A cell from 0 to 400 beside one from 0 to 200 leaves the neighbour alone,
        // because only part of the edge is shared.
        if (next->getLeft() == c->getRight() && next->getTop() == c->getTop() &&
            next->getBottom() == c->getBottom()) {
          s.assign(next->m_borders.left(), s.right);
        }
      }
      // A table of one row has no edge between rows. In a larger one, the first row is written
      // only at its bottom and the last only at its top.
      if (n > 1 && (s.mask & kKwpEdgeInsideHorizontal) != 0) {
        if (ri < n - 1) s.assign(c->m_borders.bottom(), s.insideHorizontal);
        if (ri > 0) s.assign(c->m_borders.top(), s.bottom);
      }
    }
  }
}

}  // namespace KwpTableBorders

// ---- what the selected cells share ----

KwpTableBorderSettings* KwpTableSelection::buildBorderSettings(
    const std::vector<KwpObjRing*>& rings, int32_t* mask) {
  // Finds what the given cells have in common. The corner cells supply reference values, every
  // cell is compared with them, and only what holds throughout goes into the record. The caller
  // owns the result; null means no cells, a corner node without a cell, or no memory.
  if (rings.empty() || rings.front()->getCount() == 0) return nullptr;
  KwpTableBorderSettings* s = nullptr;
  try {
    s = new KwpTableBorderSettings();
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  int32_t ignored = 0;
  if (mask == nullptr) mask = &ignored;
  const size_t n = rings.size();
  const int32_t k = rings.front()->getCount();
  bool considerV = false, considerH = false;
  // Decides which inside edges can exist. Three rings with one cell each have no inside vertical
  // edge, one ring with three cells has no inside horizontal edge, and a single cell has neither.
  // The cell count is taken from the first ring only.
  if (n == 1 && k == 1) {
    s->singleCell = 1;
  } else {
    s->singleCell = 0;
    s->insideVerticalEdges = s->insideHorizontalEdges = 1;
    *mask |= kKwpEdgeInsideVertical | kKwpEdgeInsideHorizontal;
    considerV = considerH = true;
    if (n != 1 && k == 1) {
      s->insideVerticalEdges = 0;
      *mask &= ~kKwpEdgeInsideVertical;
      considerV = false;
    } else if (n == 1 && k != 1) {
      s->insideHorizontalEdges = 0;
      *mask &= ~kKwpEdgeInsideHorizontal;
      considerH = false;
    }
  }
  // The first cell gives the references for left, top and both inside edges, the last cell those
  // for right and bottom.
  KwpCell* first = KwpCellOfNode(rings.front()->firstNode());
  KwpCell* last = KwpCellOfNode(rings.back()->lastNode());
  if (first == nullptr || last == nullptr) {
    delete s;
    return nullptr;
  }
  KwpBorder left = first->m_borders.left(), top = first->m_borders.top();
  KwpBorder insideH = first->m_borders.bottom(), insideV = first->m_borders.right();
  KwpBorder right = last->m_borders.right(), bottom = last->m_borders.bottom();
  const KwpCellDiagonals* d = first->m_pDiagonals;
  // Bit 2 goes with the falling border and bit 1 with the rising one; applySettingsToRings uses
  // the same pairing, so the two must change together.
  bool up = d != nullptr && (d->mask & 2) != 0, down = d != nullptr && (d->mask & 1) != 0;
  KwpBorder diagUp, diagDown;
  diagUp.init();
  diagDown.init();
  if (up) diagUp = d->falling;
  if (down) diagDown = d->rising;
  int32_t insets[4];
  for (int i = 0; i < 4; ++i) insets[i] = first->m_pFrame->m_textInsets[i];
  bool fillPresent = false;
  const int32_t fill = fillOf(first->m_pFrame, &fillPresent);
  // These flags start from what is possible and the loop can only clear them, so one differing
  // cell settles an edge for good.
  bool okLeft = true, okTop = true, okRight = true, okBottom = true, okH = considerH,
       okV = considerV, okFill = fillPresent;
  for (size_t ri = 0; ri < n; ++ri) {
    KwpObjRing* ring = rings[ri];
    for (KwpObjNode* node = ring->firstNode(); node != nullptr; node = ring->nextNode(node)) {
      KwpCell* c = KwpCellOfNode(node);
      if (c == nullptr || c->m_pFrame == nullptr) continue;
      const bool firstInRing = node == ring->firstNode();
      const bool lastInRing = node == ring->lastNode();
      // Each cell is checked only for the edges its position gives it. In a block of two rings
      // with two cells each, the first cell of each ring is checked for left, the first ring for
      // top, the second for bottom, and the first ring's bottoms for the inside horizontal edge.
      // Inside edges are read from one side only: the right border of the cell before and the
      // bottom border of the cell above.
      if (firstInRing && !c->m_borders.left().equals(left)) okLeft = false;
      if (ri == 0 && !c->m_borders.top().equals(top)) okTop = false;
      if (lastInRing && !c->m_borders.right().equals(right)) okRight = false;
      if (ri + 1 == n && !c->m_borders.bottom().equals(bottom)) okBottom = false;
      if (ri + 1 < n && !c->m_borders.bottom().equals(insideH)) okH = false;
      if (!lastInRing && !c->m_borders.right().equals(insideV)) okV = false;
      const KwpCellDiagonals* cd = c->m_pDiagonals;
      // A diagonal counts as shared only if every cell has it with equal settings; one cell
      // without diagonals is enough to drop it.
      if (up && (cd == nullptr || (cd->mask & 2) == 0 || !cd->falling.equals(diagUp))) up = false;
      if (down && (cd == nullptr || (cd->mask & 1) == 0 || !cd->rising.equals(diagDown)))
        down = false;
      for (int i = 0; i < 4; ++i) {
        // An inset that differs between cells ends as 0. The four sides are judged separately, so
        // left insets of 108 and 50 give 0 while equal right insets keep their value.
        if (c->m_pFrame->m_textInsets[i] != insets[i]) insets[i] = 0;
      }
      bool present = false;
      const int32_t f = fillOf(c->m_pFrame, &present);
      // Cells that all have a format but no fill agree on -1, which counts as a shared fill. A
      // cell without a format breaks the agreement even though its value is -1 as well.
      if (!present || f != fill) okFill = false;
    }
  }
  // A border goes into the record only if it is shared and has a line. A clear mask bit can
  // therefore mean either that the cells differ or that they agree on no line, and the field then
  // keeps its initial values.
  auto store = [&](bool ok, const KwpBorder& b, KwpBorder* out, int32_t bit) {
    if (!ok || !hasLine(b)) return;
    *out = b;
    s->mask |= bit;
  };
  store(okLeft, left, &s->left, kKwpEdgeLeft);
  store(okTop, top, &s->top, kKwpEdgeTop);
  store(okRight, right, &s->right, kKwpEdgeRight);
  store(okBottom, bottom, &s->bottom, kKwpEdgeBottom);
  store(okV, insideV, &s->insideVertical, kKwpEdgeInsideVertical);
  store(okH, insideH, &s->insideHorizontal, kKwpEdgeInsideHorizontal);
  if (up && hasLine(diagUp)) {
    s->diagonalUp = diagUp;
    s->diagonal = 1;
    s->mask |= kKwpEdgeDiagonalUp;
  }
  if (down && hasLine(diagDown)) {
    s->diagonalDown = diagDown;
    s->diagonal = 1;
    s->mask |= kKwpEdgeDiagonalDown;
  }
  s->insets = KrRect(insets[0], insets[1], insets[2], insets[3]);
  // With fillPresent set, a fillColour of -1 says that all cells have no fill; without it, there
  // is no common answer.
  if (okFill) {
    s->fillPresent = 1;
    s->fillColour = fill;
  }
  return s;
}

namespace {

// The cells the border queries look at: the caret's cell while it edits a
// cell, else the block's rings (with `needsBlock`, only a block of a
// current table), else every cell of a single selected table frame.
// *table receives the table whose style answers.
bool queryRings(KwpTableSelection* sel, KwpDoc* doc, bool needsBlock, TempRings* temp,
                const std::vector<KwpObjRing*>** rings, KwpTable** table) {
  // The caret comes first: while it is in an insert or text mode, a block that may also exist is
  // not looked at, and a caret outside a cell fails the query.
  KwpCaret& caret = doc->m_caret;
  *table = sel->currentTable();
  if (caret.mode == kKwpCaretInsert || caret.mode == kKwpCaretText) {
    KwpFrame* f = caret.currentFrame();
    if (f == nullptr || f->m_nType != kKwpFrameCell || f->m_pCell == nullptr) return false;
    KwpObjRing* ring = nullptr;
    try {
      // The single cell is wrapped in a ring so that buildBorderSettings can treat it as a
      // one-cell block. Once it is stored in temp, temp deletes it; before that, the handler must.
      ring = new KwpObjRing();
      ring->append(f);
      temp->rings.push_back(ring);
    } catch (const std::bad_alloc&) {
      delete ring;
      return false;
    }
    *rings = &temp->rings;
    *table = f->m_pCell->getTable();
    return true;
  }
  const bool blockOk =
      !needsBlock || (sel->hasBlock() && sel->currentTable() != nullptr && sel->currentTableId() >= 0);
  // The selection's rings are lent, not copied, and stay out of temp so that its destructor
  // doesn't delete them.
  if (blockOk && !sel->rings().empty()) {
    *rings = &sel->rings();
    return true;
  }
  if (doc->m_selFrames.getCount() == 1) {
    KwpFrame* f = doc->m_selFrames.firstItem();
    if (f != nullptr && f->m_nType == kKwpFrameTable && f->table() != nullptr) {
      // Starting from the first part makes the query cover the whole table even when the selected
      // frame holds a later part.
      temp->rings = ringsOfTable(f->table()->firstPart());
      *rings = &temp->rings;
      *table = f->table();
      return !temp->rings.empty();
    }
  }
  return false;
}

}  // namespace

int32_t KwpTableSelection::getUniformBorder(int32_t* fill, int32_t* colour, int32_t unused,
                                            int32_t* mask, int32_t* style) {
  (void)unused;
  // Outputs are written only when there is a common value, so the caller must preset them. The
  // answer 1 means that cells were found, not that they agree on anything.
  KwpDoc* doc = document();
  if (doc == nullptr) return 0;
  TempRings temp;
  const std::vector<KwpObjRing*>* rings = nullptr;
  KwpTable* table = nullptr;
  if (!queryRings(this, doc, false, &temp, &rings, &table)) return 0;
  int32_t localMask = mask != nullptr ? *mask : 0;
  KwpTableBorderSettings* s = buildBorderSettings(*rings, &localMask);
  if (s == nullptr) return 0;
  if (s->fillPresent != 0 && fill != nullptr) *fill = s->fillColour;
  // An edge the cells don't share still holds the record's initial values here, and it is those
  // values that are compared with the other edges.
  bool typesEqual = s->left.lineType == s->top.lineType && s->left.lineType == s->right.lineType &&
                    s->left.lineType == s->bottom.lineType;
  bool coloursEqual = s->left.colour == s->top.colour && s->left.colour == s->right.colour &&
                      s->left.colour == s->bottom.colour;
  if (s->insideHorizontalEdges != 0) {
    // The bits of possible inside edges are added to whatever mask the caller passed in; nothing
    // is taken out of it.
    localMask |= kKwpEdgeInsideHorizontal;
    typesEqual = typesEqual && s->insideHorizontal.lineType == s->left.lineType;
    coloursEqual = coloursEqual && s->insideHorizontal.colour == s->left.colour;
  }
  bool colourOut = coloursEqual;
  if (s->insideVerticalEdges != 0) {
    localMask |= kKwpEdgeInsideVertical;
    typesEqual = typesEqual && s->insideVertical.lineType == s->left.lineType;
    if (s->insideVertical.colour != s->left.colour) colourOut = false;
  }
  // A left colour of 0xFFFFFFFF is never handed out, even when all edges agree on it; the caller's
  // value then stays.
  if (colourOut && s->left.colour != 0xFFFFFFFF && colour != nullptr)
    *colour = static_cast<int32_t>(s->left.colour);
  if (style != nullptr) {
    // Differing line types give 14 only while the mask has a bit set; with an empty mask the
    // caller's style is left as it was.
    if (typesEqual) {
      switch (s->left.lineType) {
        case 1:
          *style = 15;
          break;
        case 5:
          *style = 3;
          break;
        case 2:
          *style = 4;
          break;
        case 6:
          *style = 9;
          break;
        case 11:
          *style = 11;
          break;
        default:
          *style = 0;
          break;
      }
    } else if (localMask != 0) {
      *style = 14;
    }
  }
  if (mask != nullptr) *mask = localMask;
  delete s;
  return 1;
}

// Fills a byte record that must have at least 64 bytes, since the last field covers bytes 60 to
// 63. The style id goes to 2 and 3, the edge mask to 4, the packed line styles to 8, eight colours
// from 16, the fill to 48 and the style options to 60. When the answer is 0 the record is
// unchanged.
int32_t KwpTableSelection::getBorderStatus(uint8_t* record) {
  KwpDoc* doc = document();
  if (doc == nullptr || record == nullptr) return 0;
  TempRings temp;
  const std::vector<KwpObjRing*>* rings = nullptr;
  KwpTable* table = nullptr;
  if (!queryRings(this, doc, true, &temp, &rings, &table)) return 0;
  // Values are put together byte by byte, lowest first, so the record needs no alignment and has
  // the same layout on every machine.
  auto get32 = [record](int32_t at) {
    uint32_t u = 0;
    for (int i = 0; i < 4; ++i) u |= static_cast<uint32_t>(record[at + i]) << (8 * i);
    return static_cast<int32_t>(u);
  };
  auto put32 = [record](int32_t at, int32_t v) {
    for (int i = 0; i < 4; ++i) record[at + i] = static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i));
  };
  // The mask passed in only feeds the query; the same four bytes later receive the edges that were
  // found.
  int32_t mask = get32(4);
  KwpTableBorderSettings* s = buildBorderSettings(*rings, &mask);
  if (s == nullptr) return 0;
  const KwpBorder* borders[8] = {&s->left,           &s->top,           &s->right,
                                 &s->bottom,         &s->insideVertical, &s->insideHorizontal,
                                 &s->diagonalUp,     &s->diagonalDown};
  // Must keep the order of the borders array: the index ties together the mask bit, the colour
  // slot and the place in the packed styles. applyBorderStatus unpacks in this order too.
  const int32_t bits[8] = {kKwpEdgeLeft,           kKwpEdgeTop,
                           kKwpEdgeRight,          kKwpEdgeBottom,
                           kKwpEdgeInsideVertical, kKwpEdgeInsideHorizontal,
                           kKwpEdgeDiagonalUp,     kKwpEdgeDiagonalDown};
  int32_t presence = 0;
  uint32_t packed = 0;
  for (int i = 0; i < 8; ++i) {
    // An absent edge gets -1. Present colours are cut to 24 bits, so none of them can look like
    // -1.
    const bool present = (s->mask & bits[i]) != 0 && hasLine(*borders[i]);
    if (present) presence |= bits[i];
    put32(16 + 4 * i, present ? static_cast<int32_t>(borders[i]->colour & 0xFFFFFF) : -1);
    // Each edge takes four bits, starting at the top. The right edge has index 2, so its style
    // goes to bits 20 to 23 and its colour to byte 24 of the record.
    packed |= static_cast<uint32_t>(KwpTableBorders::hostStyleCode(*borders[i]) & 0x0F)
              << (28 - 4 * i);
  }
  put32(4, presence);
  // The styles are combined with what the record already held at byte 8, so bits the caller left
  // set there remain set.
  put32(8, static_cast<int32_t>(packed | static_cast<uint32_t>(get32(8))));
  put32(48, s->fillPresent != 0 ? s->fillColour : -1);
  const int32_t styleId = table != nullptr ? table->m_nStyleId : 0;
  record[2] = static_cast<uint8_t>(styleId);
  record[3] = static_cast<uint8_t>(styleId >> 8);
  put32(60, table != nullptr ? table->m_nStyleOptions : 0);
  delete s;
  return 1;
}

// Gives the border commands a record to start from, with all six edges filled in. The caller owns
// it.
KwpTableBorderSettings* KwpTableSelection::commonCellBorders(const std::vector<KwpObjRing*>& rings) {
  int32_t mask = 0;
  KwpTableBorderSettings* s = buildBorderSettings(rings, &mask);
  if (s == nullptr) return nullptr;
  // Every shared border, with or without a line; no mask, no fill.
  KwpCell* first = KwpCellOfNode(rings.front()->firstNode());
  KwpCell* last = KwpCellOfNode(rings.back()->lastNode());
  if (first != nullptr && last != nullptr) {
    // A clear bit covers both differing cells and a shared border without a line; either way the
    // corner cell's own border is taken. If the left borders differ, the record shows that of the
    // first cell.
    if ((s->mask & kKwpEdgeLeft) == 0) s->left = first->m_borders.left();
    if ((s->mask & kKwpEdgeTop) == 0) s->top = first->m_borders.top();
    if ((s->mask & kKwpEdgeRight) == 0) s->right = last->m_borders.right();
    if ((s->mask & kKwpEdgeBottom) == 0) s->bottom = last->m_borders.bottom();
    if ((s->mask & kKwpEdgeInsideVertical) == 0) s->insideVertical = first->m_borders.right();
    if ((s->mask & kKwpEdgeInsideHorizontal) == 0) s->insideHorizontal = first->m_borders.bottom();
  }
  // With no edges in the mask and no fill, the record writes no border or fill until the caller
  // adds some.
  s->mask = 0;
  s->fillPresent = 0;
  s->fillColour = -1;
  return s;
}

// ---- cells next to the block ----

void KwpTableSelection::collectCellsAboveRing(std::vector<KwpCell*>* out, const KwpObjRing* ring) const {
  if (out == nullptr || ring == nullptr) return;
  KwpCell* head = KwpCellOfNode(ring->firstNode());
  // Without a row there is no neighbourhood to search, and the output list stays as it was.
  if (head == nullptr || head->m_pRow == nullptr) return;
  int32_t top = head->getTop();
  KwpRow* above = head->m_pRow->m_pPrev;
  KwpTable* part = head->getTable();
  int32_t dx = 0;
  if (above == nullptr && part != nullptr && part->m_pPrevPart != nullptr &&
      part->m_pPrevPart->m_pFrame != nullptr && part->m_pFrame != nullptr) {
    // The previous part's last row; its bottom meets its frame's height.
    KwpTable* prev = part->m_pPrevPart;
    above = prev->lastRow();
    dx = prev->m_pFrame->m_rect.left - part->m_pFrame->m_rect.left;
    top = prev->m_pFrame->m_rect.bottom;
  }
  if (above == nullptr) return;
  // All rows of that part are searched, not just the nearest one, because a cell that spans rows
  // may start further up and still end at the block's top.
  for (KwpRow* r = above->m_pTable != nullptr ? above->m_pTable->m_pFirstRow : nullptr; r != nullptr;
       r = r->m_pNext) {
    for (KwpCell* c = r->m_pFirstCell; c != nullptr; c = c->m_pNext) {
      if (c->m_pFrame == nullptr || c->getBottom() != top) continue;
      for (KwpObjNode* n = ring->firstNode(); n != nullptr; n = ring->nextNode(n)) {
        KwpCell* s = KwpCellOfNode(n);
        if (s == nullptr) continue;
        if (c->getLeft() >= s->getLeft() + dx && c->getRight() <= s->getRight() + dx) {
          // A cell is listed once, and the search over the ring stops at the first selected cell
          // that covers it. The list isn't cleared first, so cells the caller already holds also
          // count as duplicates.
          if (std::find(out->begin(), out->end(), c) == out->end()) out->push_back(c);
          break;
        }
      }
    }
  }
}

void KwpTableSelection::collectCellsLeftOfRings(std::vector<KwpCell*>* frames,
                                                std::vector<KwpCell*>* cells) const {
  // Collected into one list first, since the left neighbour of a selected cell may stand in a
  // different ring when cells span rows.
  std::vector<KwpCell*> selected;
  for (KwpObjRing* ring : m_rings) {
    for (KwpObjNode* n = ring->firstNode(); n != nullptr; n = ring->nextNode(n)) {
      if (KwpCell* c = KwpCellOfNode(n)) selected.push_back(c);
    }
  }
  for (KwpCell* c : selected) {
    bool met = false;
    for (KwpCell* o : selected) {
      // A selected neighbour counts only if it touches the cell and has the same top and bottom. A
      // cell from 0 to 400 beside selected cells from 0 to 200 and 200 to 400 therefore still
      // counts as an edge cell, so the caller has to compare with the block's outline itself.
      met = met || (o->getTable() == c->getTable() && o->getRight() == c->getLeft() &&
                    o->getTop() == c->getTop() && o->getBottom() == c->getBottom());
    }
    if (!met && frames != nullptr) frames->push_back(c);
    if (met || cells == nullptr) continue;
    for (KwpRow* r = c->getTable()->m_pFirstRow; r != nullptr; r = r->m_pNext) {
      for (KwpCell* x = r->m_pFirstCell; x != nullptr; x = x->m_pNext) {
        if (x->m_pFrame == nullptr || x->getRight() != c->getLeft()) continue;
        // A neighbour must lie within the cell's height; one that reaches above or below it is
        // left out, as its border also touches cells outside the block.
        if (x->getTop() >= c->getTop() && x->getBottom() <= c->getBottom() &&
            std::find(cells->begin(), cells->end(), x) == cells->end()) {
          cells->push_back(x);
        }
      }
    }
  }
}

// ---- writing settings into the block ----

void KwpTableSelection::applySettingsToRings(const std::vector<KwpObjRing*>& rings,
                                             const KwpTableBorderSettings& s) {
  // Writes the record in two passes. The first goes through every cell for diagonals, insets, fill
  // and inside edges; the second writes the outline on the block's cells and on the neighbours
  // facing them. The second pass runs last so that outline values replace what the first wrote to
  // the same border.
  if (rings.empty()) return;
  KrRect abs;
  // The outline is known only while the block lies in one part. For a block over several parts abs
  // is never filled in, so everything that compares with it has to test onePart first.
  const bool onePart = m_pFirstPart != nullptr && m_pFirstPart == m_pLastPart &&
                       m_pFirstPart->m_pFrame != nullptr;
  if (onePart) {
    abs = m_rect;
    abs.offset(m_pFirstPart->m_pFrame->m_rect.left, m_pFirstPart->m_pFrame->m_rect.top);
  }
  // Starts a new refit list, to which the loop adds each cell it visits. applyBorderCommand and
  // applyBorderStatus run refitCells once this returns.
  clearRefit();
  auto assign = [&](KwpCell* c, KwpBorder& to, const KwpBorder& from) {
    // With all three switches off the border would stay as it is, so the cell isn't highlighted
    // for it either.
    if (s.applyWidth == 0 && s.applyLineType == 0 && s.applyColour == 0) return;
    s.assign(to, from);
    c->setHighlight(true);
  };
  const size_t n = rings.size();
  const bool bothVertical = (s.mask & (kKwpEdgeLeft | kKwpEdgeRight)) == (kKwpEdgeLeft | kKwpEdgeRight);
  for (size_t ri = 0; ri < n; ++ri) {
    KwpObjRing* ring = rings[ri];
    for (KwpObjNode* node = ring->firstNode(); node != nullptr; node = ring->nextNode(node)) {
      KwpCell* c = KwpCellOfNode(node);
      if (c == nullptr || c->m_pFrame == nullptr) continue;
      KwpFrame* f = c->m_pFrame;
      // Diagonals.
      for (int which = 0; which < 2; ++which) {
        const int32_t bit = which == 0 ? kKwpEdgeDiagonalUp : kKwpEdgeDiagonalDown;
        if ((s.mask & bit) == 0) continue;
        const KwpBorder& d = which == 0 ? s.diagonalUp : s.diagonalDown;
        const int32_t presence = which == 0 ? 2 : 1;
        // The colour 0xFFFFFFFF means removal: the line type is cleared and the presence bit
        // dropped, while the cell's other diagonal stays. A cell without diagonals needs nothing
        // done.
        if (d.colour == 0xFFFFFFFF) {
          if (c->m_pDiagonals != nullptr) {
            (which == 0 ? c->m_pDiagonals->falling : c->m_pDiagonals->rising).lineType = 0;
            c->m_pDiagonals->mask &= ~presence;
          }
        } else {
          KwpCellDiagonals nd;
          nd.init();
          // Starts from the cell's present diagonals, so setting one keeps the other. The apply
          // switches aren't consulted here: a diagonal is replaced as a whole.
          if (c->m_pDiagonals != nullptr) nd = *c->m_pDiagonals;
          (which == 0 ? nd.falling : nd.rising) = d;
          nd.mask |= presence;
          c->setDiagonals(&nd);
        }
        c->setHighlight(true);
      }
      if (s.applyInsets != 0) {
        // The order is left, top, right, bottom, the same in which buildBorderSettings reads the
        // insets back.
        f->m_textInsets[0] = s.insets.left;
        f->m_textInsets[1] = s.insets.top;
        f->m_textInsets[2] = s.insets.right;
        f->m_textInsets[3] = s.insets.bottom;
      }
      if (s.fillPresent != 0) {
        KrShapeFormat* format = f->shapeFormat();
        // A cell without a format has no fill to take away, so none is created for it.
        if (s.fillColour == -1) {
          if (format != nullptr) {
            format->m_fill.m_nType = kFillNone;
            format->m_fill.setColor(kNoFill);
            format->m_fill.setBackColor(kNoFill);
          }
        } else {
          if (format == nullptr) {
            // A format made only to hold the fill gets no line colour, so that it doesn't bring in
            // one of its own.
            format = KwpLinkCreateShapeFormat(&f->m_rect);
            if (format != nullptr) {
              format->m_line.m_crColor = kNoFill;
              f->setShapeFormat(format);
            }
          }
          if (format != nullptr) {
            format->m_fill.m_nType = kFillSolid;
            format->m_fill.setColor(static_cast<uint32_t>(s.fillColour));
            format->m_fill.setBackColor(static_cast<uint32_t>(s.fillColour));
          }
        }
        f->setHighlight(true);
        KwpTable* t = c->getTable();
        if (t != nullptr) t->m_nFlags |= 0x20;  // the shading pass draws the fills
      }
      const bool lastInRing = node == ring->lastNode();
      // The last cell of a ring has no inside edge on its right; that border belongs to the
      // outline.
      if ((s.mask & kKwpEdgeInsideVertical) != 0 && !lastInRing && onePart) {
        const bool inside = c->getLeft() >= abs.left && c->getRight() < abs.right;
        // If both outer sides are being written too, position doesn't matter. Otherwise the cell
        // must end before the block's right edge: in a block from 0 to 3000, a cell ending at 2000
        // qualifies and one ending at 3000 does not.
        if (bothVertical || inside) {
          assign(c, c->m_borders.right(), s.insideVertical);
          KwpCell* next = c->m_pNext;
          if (next != nullptr && next->m_pFrame != nullptr &&
              (bothVertical || next->getLeft() == c->getRight())) {
            // The edge is stored twice, once in each cell that touches it, so both copies are
            // written to keep them equal.
            assign(next, next->m_borders.left(), s.insideVertical);
          }
        }
      }
      if (n > 1 && (s.mask & kKwpEdgeInsideHorizontal) != 0) {
        const bool all = (s.mask & (kKwpEdgeTop | kKwpEdgeBottom | kKwpEdgeInsideHorizontal)) ==
                         (kKwpEdgeTop | kKwpEdgeBottom | kKwpEdgeInsideHorizontal);
        // Without a known outline every cell counts as inside, so a block over several parts still
        // gets its inside horizontal edges.
        const bool inside = !onePart || (c->getTop() >= abs.top && c->getBottom() <= abs.bottom);
        if (all || inside) {
          // In a block of three rings the first gets only its bottom written, the last only its
          // top, and the middle one both.
          if (ri + 1 < n) assign(c, c->m_borders.bottom(), s.insideHorizontal);
          if (ri > 0) assign(c, c->m_borders.top(), s.insideHorizontal);
        }
      }
      addToRefit(c);
    }
  }
  // Blocks over several parts end here; their outer borders and the cells around them aren't
  // written.
  if (!onePart) return;
  if ((s.mask & kKwpEdgeTop) != 0) {
    for (KwpObjNode* node = rings.front()->firstNode(); node != nullptr;
         node = rings.front()->nextNode(node)) {
      KwpCell* c = KwpCellOfNode(node);
      if (c != nullptr && c->getTop() == abs.top) assign(c, c->m_borders.top(), s.top);
    }
    std::vector<KwpCell*> above;
    // The cells above store the same edge as their bottom border. Leaving them out would make the
    // two sides of the outline disagree.
    collectCellsAboveRing(&above, rings.front());
    for (KwpCell* c : above) {
      if (c->getBottom() == abs.top) assign(c, c->m_borders.bottom(), s.top);
    }
  }
  if ((s.mask & kKwpEdgeBottom) != 0) {
    // Every ring is searched, not only the last, because a cell that spans rows can reach the
    // block's bottom from an earlier ring.
    for (KwpObjRing* ring : rings) {
      for (KwpObjNode* node = ring->firstNode(); node != nullptr; node = ring->nextNode(node)) {
        KwpCell* c = KwpCellOfNode(node);
        if (c != nullptr && c->getBottom() == abs.bottom) assign(c, c->m_borders.bottom(), s.bottom);
      }
    }
    std::vector<KwpCell*> below;
    collectCellsBelowRings(&below);
    for (KwpCell* c : below) {
      if (c->getTop() == abs.bottom) assign(c, c->m_borders.top(), s.bottom);
    }
  }
  // With left, right and inside vertical all asked for, the end cells of each ring get their side
  // borders even where they don't reach the outline, as in a block with uneven row ends.
  const bool allVertical =
      (s.mask & (kKwpEdgeLeft | kKwpEdgeRight | kKwpEdgeInsideVertical)) ==
      (kKwpEdgeLeft | kKwpEdgeRight | kKwpEdgeInsideVertical);
  if ((s.mask & kKwpEdgeLeft) != 0) {
    std::vector<KwpCell*> edge, outside;
    collectCellsLeftOfRings(&edge, &outside);
    for (KwpCell* c : edge) {
      if (allVertical || c->getLeft() == abs.left) assign(c, c->m_borders.left(), s.left);
    }
    for (KwpCell* c : outside) {
      // The neighbours must meet the outline itself; cells that the collector found beside an
      // inner step are skipped.
      if (c->getRight() == abs.left) assign(c, c->m_borders.right(), s.left);
    }
  }
  if ((s.mask & kKwpEdgeRight) != 0) {
    for (KwpObjRing* ring : rings) {
      KwpCell* c = KwpCellOfNode(ring->lastNode());
      if (c != nullptr && (allVertical || c->getRight() == abs.right))
        assign(c, c->m_borders.right(), s.right);
    }
    std::vector<KwpCell*> right;
    collectCellsRightOfRings(&right);
    for (KwpCell* c : right) {
      if (c->getLeft() == abs.right) assign(c, c->m_borders.left(), s.right);
    }
  }
}

namespace {

// The block the border commands act on: the caret's cell as a one-cell
// block, else a single selected table frame whole; false without rings.
bool chooseCells(KwpTableSelection* sel, KwpDoc* doc) {
  // In a text mode the selection is narrowed to the caret's cell. A single selected table frame is
  // turned into a block over the whole table. In other cases the existing block is used as it
  // stands.
  KwpCaret& caret = doc->m_caret;
  if (caret.mode == kKwpCaretInsert || caret.mode == kKwpCaretText) {
    KwpFrame* f = caret.currentFrame();
    if (f == nullptr || f->m_nType != kKwpFrameCell || f->m_pCell == nullptr) return false;
    KwpTable* t = f->m_pCell->getTable();
    // The table is selected only if none is current yet; the cell selection that follows is made
    // either way.
    if (t != nullptr && sel->currentTable() == nullptr) sel->selectTable(t);
    sel->selectCell(f->m_pCell);
  } else if (doc->m_selFrames.getCount() == 1) {
    KwpFrame* f = doc->m_selFrames.firstItem();
    KwpTable* t = f != nullptr && f->m_nType == kKwpFrameTable ? f->table() : nullptr;
    if (t != nullptr && t->firstCell() != nullptr) {
      // The frame selection is given up for a cell block, so after the command the table's cells
      // are selected instead of its frame.
      doc->m_selFrames.clear(false);
      sel->selectTable(t);
      sel->selectCell(t->firstCell());
      sel->selectWholeTable();
    }
  }
  return !sel->rings().empty() && sel->hasBlock();
}

// The undo step of a border command: the rows of the block and the rows
// just around it (their borders across the outline change too). The
// commands change no rows, so the record settles within its part.
KwpUndoTableBand* captureAround(KwpTableSelection* sel, KwpDoc* doc, int32_t kind) {
  // Must be called before the cells are changed, as the band holds their state from before the
  // command. The result may be null, so callers test it before settling.
  if (!KwpTableUndo::enabled()) return nullptr;
  KwpUndoTableBand* band = nullptr;
  const std::vector<KwpObjRing*>& rings = sel->rings();
  // Relies on the rings being non-empty; chooseCells and the test at the top of setCellAttribute
  // see to that.
  KwpCell* first = KwpCellOfNode(rings.front()->firstNode());
  KwpCell* last = KwpCellOfNode(rings.back()->firstNode());
  if (first != nullptr && last != nullptr && first->getTable() == last->getTable()) {
    // Rows 3 to 5 are widened to 2 to 6. A block starting in row 0 has nothing above it, so the
    // start stays at 0. Both cells must be in one part because row indexes count within a part.
    const int32_t a = std::max(0, KwpRowIndexInPart(first->m_pRow) - 1);
    const int32_t b = KwpRowIndexInPart(last->m_pRow) + 1;
    band = KwpUndoTableBand::captureInPart(doc, first->getTable(), a, b);
  }
  return KwpTableUndo::record(doc, kind, band);
}

// Redraws the frames from the block's first part to its last. The test for the last part comes
// after the drawing, so that part is included.
void redrawBlock(KwpTableSelection* sel, KwpDoc* doc) {
  int32_t n = 0;
  for (KwpTable* t = sel->firstPart(); t != nullptr && n < kMaxParts; t = t->m_pNextPart, ++n) {
    if (t->m_pFrame != nullptr) doc->redrawFrame(t->m_pFrame);
    if (t == sel->lastPart()) break;
  }
}

}  // namespace

bool KwpTableSelection::applyBorderCommand(int32_t flags, int32_t mask, int32_t code, int32_t width,
                                           int32_t colour, int32_t fill) {
  KwpDoc* doc = document();
  if (doc == nullptr || !chooseCells(this, doc)) return false;
  // The flags choose what is written: 0x400 width and line type, 0x200 colour, 0x100 fill. What
  // isn't chosen keeps its value in the cells, even on edges named in the mask.
  KwpTableBorderSettings s;
  if ((flags & 0x400) != 0) s.applyWidth = s.applyLineType = 1;
  if ((flags & 0x200) != 0) s.applyColour = 1;
  if ((flags & 0x100) != 0) {
    s.fillPresent = 1;
    s.fillColour = fill;
  }
  s.mask = mask & 0xFF;
  // Selects the second mapping of codes 4 and 7 in lineTypeOfHostCode.
  const bool docx14 = doc->m_nDocType == kKwpDocDocx && doc->m_nCompatLevel >= 14;
  const uint32_t lineType = KwpTableBorders::lineTypeOfHostCode(code, docx14);
  // Code 0 means no line, so its width is forced to 0 whatever the caller passed.
  const int32_t w = code == 0 ? 0 : width;
  KwpBorder b;
  b.set(static_cast<uint32_t>(colour), lineType, w);
  // All chosen edges get the same border. If colour is -1, applySettingsToRings takes it as
  // removal for the diagonals.
  if (s.mask & kKwpEdgeLeft) s.left = b;
  if (s.mask & kKwpEdgeTop) s.top = b;
  if (s.mask & kKwpEdgeRight) s.right = b;
  if (s.mask & kKwpEdgeBottom) s.bottom = b;
  if (s.mask & kKwpEdgeInsideVertical) s.insideVertical = b;
  if (s.mask & kKwpEdgeInsideHorizontal) s.insideHorizontal = b;
  if (s.mask & kKwpEdgeDiagonalUp) s.diagonalUp = b;
  if (s.mask & kKwpEdgeDiagonalDown) s.diagonalDown = b;
  // The order matters: the rows are captured before the write, settled right after it, and only
  // then are the cells refitted and drawn.
  KwpUndoTableBand* band = captureAround(this, doc, kKwpUndoTableCells);
  applySettingsToRings(m_rings, s);
  if (band != nullptr) band->settleInPart(doc);
  refitCells(true);
  redrawBlock(this, doc);
  doc->setModified(true);
  return true;
}

bool KwpTableSelection::applyBorderStatus(int32_t flags, uint32_t packed, int32_t unused,
                                          const int32_t colours[8], int32_t fill) {
  (void)unused;
  KwpDoc* doc = document();
  if (doc == nullptr || colours == nullptr || !chooseCells(this, doc)) return false;
  // Starts from the cells' present borders, so a call that sets only colours leaves the record's
  // widths and line types as read.
  KwpTableBorderSettings* s = commonCellBorders(m_rings);
  if (s == nullptr) return false;
  // With 0x800 the low byte of flags names the edges to write. Without it the mask stays 0, and
  // neither the styles nor the colours are used.
  if ((flags & 0x800) != 0) {
    s->addEdges(flags & 0xFF);
    s->applyWidth = 1;
  }
  if (s->mask != 0) {
    KwpBorder* borders[8] = {&s->left,           &s->top,           &s->right,
                             &s->bottom,         &s->insideVertical, &s->insideHorizontal,
                             &s->diagonalUp,     &s->diagonalDown};
    for (int i = 0; i < 8; ++i) {
      // Undoes the packing of getBorderStatus: 0x13000000 gives code 1 for left, code 3 for top
      // and 0 for the rest. The shift and the mask bring out one four-bit code per edge.
      if ((flags & 0x400) != 0)
        KwpTableBorders::setFromHostStyle(borders[i], static_cast<int32_t>((packed >> (28 - 4 * i)) & 0x0F));
      // The colours array follows the order of the borders array above, so colours[2] is for the
      // right edge.
      if ((flags & 0x200) != 0) borders[i]->colour = static_cast<uint32_t>(colours[i]);
    }
    if ((flags & 0x200) != 0) s->applyColour = 1;
  }
  if ((flags & 0x100) != 0) {
    // A fill of -1 takes the cells' fill away, as in applyBorderCommand.
    s->fillPresent = 1;
    s->fillColour = fill;
  }
  KwpUndoTableBand* band = captureAround(this, doc, kKwpUndoTableCells);
  applySettingsToRings(m_rings, *s);
  if (band != nullptr) band->settleInPart(doc);
  refitCells(true);
  redrawBlock(this, doc);
  doc->setModified(true);
  delete s;
  return true;
}

bool KwpTableSelection::setCellAttribute(int32_t attribute, int32_t value) {
  KwpDoc* doc = document();
  // Unlike the border commands this doesn't choose cells itself; it needs an existing block and
  // answers false without one.
  if (doc == nullptr || m_nBlock == 0 || m_rings.empty()) return false;
  // The values accepted are 7 for the fill colour, 5 for the line type, 6 for the width and 8 for
  // the border colour. Fills are written here directly; the others go through a settings record.
  if (attribute == 7) {
    KwpUndoTableBand* band = captureAround(this, doc, kKwpUndoTableCells);
    for (KwpObjRing* ring : m_rings) {
      for (KwpObjNode* n = ring->firstNode(); n != nullptr; n = ring->nextNode(n)) {
        KwpFrame* f = n->item;
        if (f == nullptr) continue;
        KrShapeFormat* format = f->shapeFormat();
        if (format == nullptr) {
          format = KwpLinkCreateShapeFormat(&f->m_rect);
          // A cell for which no format could be made is skipped, and the remaining cells are still
          // coloured.
          if (format == nullptr) continue;
          format->m_line.m_crColor = kNoFill;
          f->setShapeFormat(format);
        }
        format->m_fill.setColor(static_cast<uint32_t>(value));
        f->setHighlight(true);
      }
    }
    if (band != nullptr) band->settleInPart(doc);
    doc->setModified(true);
    return true;
  }
  // Unknown attributes are turned away before the undo step is recorded, so a refused call leaves
  // no trace.
  if (attribute != 5 && attribute != 6 && attribute != 8) return false;
  KwpTableBorderSettings s;
  // The mask covers the six borders listed below, so the attribute also reaches the neighbours
  // across the block's outline.
  s.mask = 63;
  KwpBorder* six[6] = {&s.left, &s.top, &s.right, &s.bottom, &s.insideVertical, &s.insideHorizontal};
  // Only the switch for the chosen attribute is turned on: setting a width of 20 leaves each
  // border's own line type and colour in place.
  if (attribute == 5) {
    s.applyLineType = 1;
    for (KwpBorder* b : six) b->lineType = static_cast<uint32_t>(value);
  } else if (attribute == 6) {
    s.applyWidth = 1;
    for (KwpBorder* b : six) b->width = value;
  } else if (value == -1) {
    // For attribute 8 the value -1 removes the lines instead of setting a colour: type and width
    // become 0, and the cells keep their colours because applyColour isn't set.
    s.applyLineType = s.applyWidth = 1;
    for (KwpBorder* b : six) b->set(b->colour, 0, 0);
    s.diagonalUp.set(s.diagonalUp.colour, 0, 0);
    s.diagonalDown.set(s.diagonalDown.colour, 0, 0);
  } else {
    s.applyColour = 1;
    s.colourByte = 1;
    for (KwpBorder* b : six) b->colour = static_cast<uint32_t>(value);
    s.diagonalUp.colour = s.diagonalDown.colour = static_cast<uint32_t>(value);
  }
  KwpUndoTableBand* band = captureAround(this, doc, kKwpUndoTableCells);
  applySettingsToRings(m_rings, s);
  if (band != nullptr) band->settleInPart(doc);
  doc->setModified(true);
  redrawBlock(this, doc);
  return true;
}
