// Border resolution of table cells. Every cell carries its own four borders,
// so where lines of different widths and compound kinds meet at a corner the
// ends of a segment are trimmed (thin lines: the rectangle's end moves) or
// extended per stroke (thick multi-stroke lines: the stroke's extensions).
// Thickness is judged in device pixels at the view's current zoom.
#include <algorithm>
#include <cstdint>
#include <unordered_map>

#include "common/geometry/KrMath.h"
#include "kwp/model/frames/KwpFrame.h"
#include "kwp/model/tables/KwpTable.h"

namespace {

// A length in document units times the scale, divided by this, is device pixels. At scale 144000
// one pixel is therefore 100 units.
constexpr int64_t kPixelUnits = 14400000;

// An absent border: no neighbour found.
const KwpBorder kAbsent = {0, 0x01FF, -1};

bool present(const KwpBorder* b) { return b != nullptr; }
// Lets the corner rules read a width or compare a border without a null test; presence itself is
// still asked of the pointer.
const KwpBorder& orAbsent(const KwpBorder* b) { return b != nullptr ? *b : kAbsent; }

// Equal for the corner rules: line type and width; colours are not compared.
bool same(const KwpBorder& a, const KwpBorder& b) {
  return a.lineType == b.lineType && a.width == b.width;
}

int32_t maxOf(int32_t a, int32_t b) { return a > b ? a : b; }

// Half the wider width, whole device pixels, back in document units.
int32_t halfPixels(int32_t w1, int32_t w2, int32_t scale) {
  // The width is held in 64 bits so that the product with the scale cannot overflow. At scale
  // 144000 a width of 550 is 5 whole pixels, half of that is 2, and the result is 200 units. The
  // scale must not be zero; resolveBorder returns before this point when it is.
  int64_t w = maxOf(w1, w2);
  if (w <= 0) return 0;
  int64_t px = w * scale / kPixelUnits;
  return static_cast<int32_t>((px / 2) * kPixelUnits / scale);
}

// One value per stroke, so the array needs room for three. Where a corner matches, kind 5 fills
// all three and the other kinds pass 0 as the third.
void setExt(int32_t* ext, int32_t a, int32_t b, int32_t c) {
  ext[0] = a;
  ext[1] = b;
  ext[2] = c;
}

// Rectangles are held by value, so the lookups keep comparing the untrimmed edges while a side
// function moves the ends of its output rectangle.
struct Edges {
  const KwpCell* cell;
  KrRect r;
  KrRect table;
};

// The previous cell of the row when it touches this cell's left edge.
const KwpBorder* leftNeighbourTop(const Edges& e) {
  if (e.r.left == e.table.left) return nullptr;
  const KwpCell* p = e.cell->m_pPrev;
  // The edges must be exactly equal: a gap of one unit counts as no neighbour.
  if (p == nullptr || p->m_pFrame == nullptr || p->getRight() != e.r.left) return nullptr;
  return &p->m_borders.top();
}

// Serves both ends of the right side. It tests contact with the right edge and leaves the heights
// of the two cells uncompared.
const KwpBorder* rightNeighbour(const Edges& e, bool top) {
  if (e.r.right == e.table.right) return nullptr;
  const KwpCell* n = e.cell->m_pNext;
  if (n == nullptr || n->m_pFrame == nullptr || n->getLeft() != e.r.right) return nullptr;
  return top ? &n->m_borders.top() : &n->m_borders.bottom();
}

// The bottom border of a left neighbour ending level with this cell,
// searched over all rows.
const KwpBorder* leftNeighbourBottom(const Edges& e) {
  if (e.r.left == e.table.left) return nullptr;
  KwpTable* t = e.cell->getTable();
  if (t == nullptr) return nullptr;
  // Accepts null, so the links of the cell can be passed in untested.
  auto matches = [&e](const KwpCell* c) {
    return c != nullptr && c != e.cell && c->m_pFrame != nullptr && c->getRight() == e.r.left &&
           c->getBottom() == e.r.bottom;
  };
  // A neighbour spanning several rows belongs to the row it starts in, so a cell ending level with
  // this one may hang on a different row. The first match in row order is returned.
  for (KwpRow* row = t->m_pFirstRow; row != nullptr; row = row->m_pNext) {
    if (row == e.cell->m_pRow) {
      // Cells of one row do not overlap: only the cell before it (after it
      // when mirrored) can end at its left edge.
      if (matches(e.cell->m_pPrev)) return &e.cell->m_pPrev->m_borders.bottom();
      if (matches(e.cell->m_pNext)) return &e.cell->m_pNext->m_borders.bottom();
      continue;
    }
    for (KwpCell* c = row->m_pFirstCell; c != nullptr; c = c->m_pNext) {
      if (matches(c)) return &c->m_borders.bottom();
    }
  }
  return nullptr;
}

// A vertical border of a neighbouring cell across this cell's top (above:
// earlier rows, ending at this top) or bottom (below: later rows, starting at
// this bottom), whose left (leftEdge) or right edge equals this cell's.
const KwpBorder* verticalAcross(const Edges& e, bool above, bool leftEdge) {
  // On the table's outer edge there is no cell across, so the search is skipped.
  if (above ? e.r.top == e.table.top : e.r.bottom == e.table.bottom) return nullptr;
  const KwpRow* own = e.cell->m_pRow;
  for (KwpRow* row = own == nullptr ? nullptr
                     : above        ? own->m_pPrev
                                    : own->m_pNext;
       row != nullptr; row = above ? row->m_pPrev : row->m_pNext) {
    for (KwpCell* c = row->m_pFirstCell; c != nullptr; c = c->m_pNext) {
      if (c->m_pFrame == nullptr) continue;
      // Rows further away are searched too, because a spanning cell two rows up can still end
      // exactly at this top. A cell that meets the edge but is not aligned with the wanted side is
      // passed over.
      if ((above ? c->getBottom() : c->getTop()) != (above ? e.r.top : e.r.bottom)) continue;
      if (leftEdge && c->getLeft() == e.r.left) return &c->m_borders.left();
      if (!leftEdge && c->getRight() == e.r.right) return &c->m_borders.right();
    }
  }
  return nullptr;
}

const KwpBorder* aboveVertical(const Edges& e, bool leftEdge) {
  return verticalAcross(e, true, leftEdge);
}

const KwpBorder* belowVertical(const Edges& e, bool leftEdge) {
  return verticalAcross(e, false, leftEdge);
}

// Selects the kinds whose strokes are offset by a quarter of the width instead of half. This pair
// applies at the left ends of the top and bottom sides and at the bottom ends of the left and
// right sides.
bool kind23(uint32_t k) { return k == 2 || k == 3; }
// The counterpart for the right ends of the top and bottom sides and the top end of the right
// side.
bool kind24(uint32_t k) { return k == 2 || k == 4; }

// The thin rule of the lower ends of the vertical sides.
bool bottomMovesUp(const KwpBorder& s, const KwpBorder& p, const KwpBorder* x, const KwpBorder* c) {
  // s is the side, p the cell's own bottom border, x the neighbour's bottom and c the vertical
  // that continues below. The end stays in place only when c exists and p, and x if there is one,
  // share the side's line type; the line then runs on unbroken into c.
  return !present(c) || (present(x) && x->lineType != s.lineType) || p.lineType != s.lineType;
}

// ---- the ends of each side ----

void leftSide(const Edges& e, int32_t t, int32_t scale, KrRect& out, KwpBorderStroke* st) {
  const KwpBorderSet& own = e.cell->m_borders;
  const KwpBorder& S = own.left();
  const int32_t s = S.width;
  const uint32_t k = S.compoundKind();
  // Decides which output is used. A thin side moves the ends of the rectangle; a thick one of kind
  // 2 or more leaves the rectangle alone and writes stroke extensions, or nothing if no stroke was
  // passed.
  const bool thin = k < 2 || s <= t;
  {  // top end
    const KwpBorder& P = own.top();
    const KwpBorder* X = leftNeighbourTop(e);
    const KwpBorder* C = aboveVertical(e, true);
    // When no line at the corner is wider than the threshold, the start values in the stroke are
    // left as the caller passed them, not zeroed.
    if (s > t || P.width > t || orAbsent(X).width > t) {
      if (thin) {
        int32_t h = halfPixels(P.width, orAbsent(X).width, scale);
        // The end moves down when no vertical continues above or when a crossing line is at least
        // as wide. With scale 144000, a side of 50 and a top border of 400, it moves by 200.
        if (!present(C) || (present(X) && s <= X->width) || s <= P.width) out.top += h;
      } else if (st != nullptr) {
        // The pattern depends on which crossing lines equal the side: both, the neighbour's top
        // alone, or the cell's own top alone. For kind 5 with both widths 600 and only the own top
        // equal, the strokes get -300, 100 and 300.
        int32_t hp = P.width / 2;
        bool sx = same(S, orAbsent(X));
        bool sp = same(S, P);
        if (sx && sp) {
          k == 5 ? setExt(st->start, hp, s / 6, hp) : setExt(st->start, hp, hp, 0);
        } else if (sx) {
          // At width 600, kind 5 gives 300, 0 and -200. The other kinds give 300 and -225, since
          // the product with 3 is formed before the division by 4.
          k == 5 ? setExt(st->start, s / 2, 0, s / 6 - s / 2)
                 : setExt(st->start, s / 2, -(s / 2) * 3 / 4, 0);
        } else if (sp) {
          k == 5 ? setExt(st->start, -hp, s / 6, hp) : setExt(st->start, -hp, hp, 0);
        } else {
          setExt(st->start, 0, 0, 0);
        }
      }
    }
  }
  {  // bottom end
    const KwpBorder& P = own.bottom();
    const KwpBorder* X = leftNeighbourBottom(e);
    const KwpBorder* C = belowVertical(e, true);
    if (!(s > t || P.width > t || orAbsent(X).width > t)) return;
    if (thin) {
      // A plain half in document units, without the pixel rounding of the top end: 550 gives 275
      // here.
      int32_t h = maxOf(P.width, orAbsent(X).width) / 2;
      if (bottomMovesUp(S, P, X, C)) out.bottom -= h;
    } else if (st != nullptr) {
      int32_t hp = P.width / 2;
      bool sx = same(S, orAbsent(X));
      bool sp = same(S, P);
      if (sx && sp) {
        k == 5 ? setExt(st->finish, -hp, -s / 6, -hp) : setExt(st->finish, -hp, -hp, 0);
      } else if (sx) {
        if (k == 5) {
          setExt(st->finish, -s / 2, 0, s / 2 - s / 6);
        } else if (kind23(k)) {
          // At width 600 this gives -300 and 150, the second value being half less a quarter of
          // the width.
          setExt(st->finish, -s / 2, s / 2 - s / 4, 0);
        } else {
          setExt(st->finish, -s / 2, 0, 0);
        }
      } else if (sp) {
        if (k == 5) {
          setExt(st->finish, hp - s / 6, -s / 6, -hp);
        } else if (kind23(k)) {
          setExt(st->finish, hp - s / 4, -hp, 0);
        } else {
          setExt(st->finish, hp - s / 2, -hp, 0);
        }
      } else {
        setExt(st->finish, 0, 0, 0);
      }
    }
  }
}

// Moves the left and right ends horizontally. It takes no scale, because both ends use plain
// halves of the vertical widths.
void topSide(const Edges& e, int32_t t, KrRect& out, KwpBorderStroke* st) {
  const KwpBorderSet& own = e.cell->m_borders;
  const KwpBorder& S = own.top();
  const int32_t s = S.width;
  const uint32_t k = S.compoundKind();
  const bool thin = k < 2 || s <= t;
  {  // left end
    const KwpBorder& P = own.left();
    const KwpBorder* C = aboveVertical(e, true);
    const int32_t cw = orAbsent(C).width;
    if (P.width > t || cw >= t) {
      int32_t hv = maxOf(P.width, cw) / 2;
      if (thin) {
        // Outward means that the top line covers the corner. Inside the table this needs the own
        // left border, and the vertical above if there is one, to share its line type and be no
        // wider. A left border of 400 against a top of 300 instead pulls the end 200 inward when
        // the vertical above is no wider than 400.
        bool outward = e.r.left == e.table.left ||
                       ((!present(C) || (C->lineType == S.lineType && C->width <= s)) &&
                        P.lineType == S.lineType && P.width <= s);
        out.left += outward ? -hv : hv;
      } else if (st != nullptr) {
        bool sc = same(S, orAbsent(C));
        bool sp = same(S, P);
        // If both verticals equal the top border, hv is half of s. At width 600, kind 5 then gives
        // 200, -100 and 200, kinds 2 and 3 give 150 twice, and the rest give 0.
        if (sc && sp) {
          if (k == 5) {
            setExt(st->start, hv - s / 6, -s / 6, hv - s / 6);
          } else if (kind23(k)) {
            setExt(st->start, hv - s / 4, hv - s / 4, 0);
          } else {
            setExt(st->start, hv - s / 2, hv - s / 2, 0);
          }
        } else if (sc) {
          if (k == 5) {
            setExt(st->start, hv - s / 6, -s / 6, -hv);
          } else if (kind23(k)) {
            setExt(st->start, hv - s / 4, -hv, 0);
          } else {
            setExt(st->start, hv - s / 2, -hv, 0);
          }
        } else if (sp) {
          if (k == 5) {
            setExt(st->start, -hv, -s / 6, hv - s / 6);
          } else if (kind23(k)) {
            setExt(st->start, -hv, hv - s / 4, 0);
          } else {
            setExt(st->start, -hv, hv - s / 2, 0);
          }
        } else {
          // With no equal vertical, all three strokes reach out by the half width; the matching
          // branches at the other ends write zeros.
          setExt(st->start, -hv, -hv, -hv);
        }
      }
    }
  }
  {  // right end
    const KwpBorder& P = own.right();
    const KwpBorder* C = aboveVertical(e, false);
    const int32_t cw = orAbsent(C).width;
    if (!(P.width > t || cw > t)) return;
    int32_t hv = maxOf(P.width, cw) / 2;
    bool onRight = e.r.right == e.table.right;
    if (thin) {
      // With a vertical above, the end moves inward only if that vertical differs from the top
      // border but has the same width as the own right border.
      bool outward = (!present(C) && (onRight || same(S, P))) || same(S, orAbsent(C)) ||
                     (present(C) && C->width != P.width);
      out.right += outward ? hv : -hv;
    } else if (st != nullptr) {
      bool sc = same(S, orAbsent(C));
      bool sp = same(S, P);
      if (sc && sp) {
        if (k == 5) {
          // The middle stroke changes direction at the table's right edge: at width 600 it gets
          // 100 there and -100 inside the table.
          setExt(st->finish, s / 6 - hv, onRight ? s / 6 : -s / 6, s / 6 - hv);
        } else if (kind24(k)) {
          setExt(st->finish, s / 4 - hv, s / 4 - hv, 0);
        } else {
          setExt(st->finish, s / 2 - hv, s / 2 - hv, 0);
        }
      } else if (sc) {
        if (k == 5) {
          setExt(st->finish, s / 6 - hv, s / 6, hv);
        } else if (kind24(k)) {
          setExt(st->finish, s / 4 - hv, hv, 0);
        } else {
          setExt(st->finish, s / 2 - hv, hv, 0);
        }
      } else if (sp) {
        if (k == 5) {
          setExt(st->finish, hv, s / 6, s / 6 - hv);
        } else if (kind24(k)) {
          setExt(st->finish, hv, s / 4 - hv, 0);
        } else {
          setExt(st->finish, hv, s / 2 - hv, 0);
        }
      } else {
        setExt(st->finish, 0, 0, 0);
      }
    }
  }
}

// Unlike the left side, both ends are gated by the own crossing border alone: a wide line on the
// neighbour has no effect unless the own top or bottom exceeds the threshold.
void rightSide(const Edges& e, int32_t t, int32_t scale, KrRect& out, KwpBorderStroke* st) {
  const KwpBorderSet& own = e.cell->m_borders;
  const KwpBorder& S = own.right();
  const int32_t s = S.width;
  const uint32_t k = S.compoundKind();
  const bool thin = k < 2 || s <= t;
  {  // top end
    const KwpBorder& P = own.top();
    const KwpBorder* X = rightNeighbour(e, true);
    const KwpBorder* C = aboveVertical(e, false);
    if (P.width > t) {
      if (thin) {
        int32_t h = halfPixels(orAbsent(X).width, P.width, scale);
        if (!present(C) || s <= P.width || (present(X) && s <= X->width)) out.top += h;
      } else if (st != nullptr) {
        int32_t hp = P.width / 2;
        // A true corner: the line turns from top to right and does not carry on into the next
        // cell. At width 600, kind 5 gives 300, 100 and -200. If the neighbour's top is equal too,
        // zeros are written.
        if (same(S, P) && !same(S, orAbsent(X))) {
          if (k == 5) {
            setExt(st->start, hp, s / 6, s / 6 - hp);
          } else if (kind24(k)) {
            setExt(st->start, hp, s / 4 - hp, 0);
          } else {
            setExt(st->start, hp, s / 2 - hp, 0);
          }
        } else {
          setExt(st->start, 0, 0, 0);
        }
      }
    }
  }
  {  // bottom end
    const KwpBorder& P = own.bottom();
    const KwpBorder* X = rightNeighbour(e, false);
    const KwpBorder* C = belowVertical(e, false);
    if (!(P.width > t)) return;
    if (thin) {
      int32_t h = maxOf(P.width, orAbsent(X).width) / 2;
      if (bottomMovesUp(S, P, X, C)) out.bottom -= h;
    } else if (st != nullptr) {
      int32_t hp = P.width / 2;
      // Mirrors the top end: for kind 5 at width 600 the values are -300, -100 and 200.
      if (same(S, P) && !same(S, orAbsent(X))) {
        if (k == 5) {
          setExt(st->finish, -hp, -s / 6, hp - s / 6);
        } else if (kind23(k)) {
          setExt(st->finish, -hp, hp - s / 4, 0);
        } else {
          setExt(st->finish, -hp, hp - s / 2, 0);
        }
      } else {
        setExt(st->finish, 0, 0, 0);
      }
    }
  }
}

// Works like the top side, but the amount moved comes from the cell's own verticals alone; the
// vertical below matters for direction and matching, not for size.
void bottomSide(const Edges& e, int32_t t, KrRect& out, KwpBorderStroke* st) {
  const KwpBorderSet& own = e.cell->m_borders;
  const KwpBorder& S = own.bottom();
  const int32_t s = S.width;
  const uint32_t k = S.compoundKind();
  const bool thin = k < 2 || s <= t;
  {  // left end
    const KwpBorder& P = own.left();
    const KwpBorder* C = belowVertical(e, true);
    if (P.width > t) {
      int32_t hv = P.width / 2;
      if (thin) {
        // Inside the table, any vertical continuing below turns the end inward, even one equal to
        // the bottom border.
        bool outward = e.r.left == e.table.left || (!present(C) && same(S, P));
        out.left += outward ? -hv : hv;
      } else if (st != nullptr) {
        if (same(S, P) && !same(S, orAbsent(C))) {
          if (k == 5) {
            setExt(st->start, hv - s / 6, -s / 6, -hv);
          } else if (kind23(k)) {
            setExt(st->start, hv - s / 4, -hv, 0);
          } else {
            setExt(st->start, hv - s / 2, -hv, 0);
          }
        } else {
          setExt(st->start, 0, 0, 0);
        }
      }
    }
  }
  {  // right end
    const KwpBorder& P = own.right();
    const KwpBorder* C = belowVertical(e, false);
    if (!(P.width > t)) return;
    int32_t hv = P.width / 2;
    if (thin) {
      bool outward = e.r.right == e.table.right || (!present(C) && same(S, P));
      out.right += outward ? hv : -hv;
    } else if (st != nullptr) {
      // For kind 5 at width 600 the strokes get -200, 100 and 300, the left end's values with the
      // signs reversed.
      if (same(S, P) && !same(S, orAbsent(C))) {
        if (k == 5) {
          setExt(st->finish, s / 6 - hv, s / 6, hv);
        } else if (kind24(k)) {
          setExt(st->finish, s / 4 - hv, hv, 0);
        } else {
          setExt(st->finish, s / 2 - hv, hv, 0);
        }
      } else {
        setExt(st->finish, 0, 0, 0);
      }
    }
  }
}

}  // namespace

// All three conditions must hold. A negative width passes here, so code that adds up widths has to
// test for that itself.
bool KwpTable::isDrawable(const KwpBorder& b) {
  return b.colour != kKwpNoColour && b.width != 0 && b.lineType != 0;
}

// Returns a copy of the cell's rectangle in which at most the two ends of the requested side have
// moved; the cell is not changed. Thick multi-stroke lines report through the stroke instead,
// which may be null.
KrRect KwpTable::resolveBorder(const KwpCell* cell, int32_t side, int32_t scale,
                               KwpBorderStroke* stroke) {
  if (cell == nullptr || cell->m_pFrame == nullptr) return KrRect(0, 0, 0, 0);
  KrRect out = cell->m_pFrame->m_rect;
  // No zoom: nothing can be judged in pixels.
  if (scale <= 0) return out;
  if (side != kKwpSideLeft && side != kKwpSideTop && side != kKwpSideRight &&
      side != kKwpSideBottom) {
    return out;
  }
  KwpFrame* tf = cell->getTableFrame();
  // Without a table frame the cell's own rectangle stands for the table. Each edge then counts as
  // an outer edge, so the neighbour lookups find nothing.
  Edges e{cell, out, tf != nullptr ? tf->m_rect : out};
  // Two device pixels in document units, rounded as every length the
  // engine converts (a zoom that does not divide evenly would otherwise
  // judge a line one unit too thick).
  const int32_t t = KrMulDiv(2, static_cast<int32_t>(kPixelUnits), scale);
  switch (side) {
    case kKwpSideLeft:
      leftSide(e, t, scale, out, stroke);
      break;
    case kKwpSideTop:
      topSide(e, t, out, stroke);
      break;
    case kKwpSideRight:
      rightSide(e, t, scale, out, stroke);
      break;
    // Only the bottom side gets here, as other values were turned away above.
    default:
      bottomSide(e, t, out, stroke);
      break;
  }
  return out;
}

// The neighbour's right border is the default answer. The cell's own left is used only if the
// neighbour's has a colour and a line type but no positive width, and the cell does not extend
// further down. With equal bottoms, a cell starting at a different top counts as extending
// further. Neither pointer may be null.
const KwpBorder& KwpTable::sharedVerticalBorder(const KwpCell* neighbour, const KwpCell* cell) {
  const KwpBorder& theirs = neighbour->m_borders.right();
  bool extendsFurther = neighbour->getTop() != cell->getTop()
                            ? cell->getBottom() >= neighbour->getBottom()
                            : cell->getBottom() > neighbour->getBottom();
  if (theirs.colour == kKwpNoColour || theirs.width > 0 || theirs.lineType == 0 || extendsFurther)
    return theirs;
  return cell->m_borders.left();
}

// Ranks by width, then by higher compound kind, then by larger colour value; on a full tie the
// lower cell's top border is returned.
const KwpBorder& KwpTable::sharedHorizontalBorder(const KwpCell* upper, const KwpCell* lower) {
  const KwpBorder& a = upper->m_borders.bottom();
  const KwpBorder& b = lower->m_borders.top();
  if (a.width > b.width) return a;
  if (a.width == b.width && a.compoundKind() > b.compoundKind()) return a;
  if (a.width == b.width && a.compoundKind() == b.compoundKind() && a.colour > b.colour) return a;
  return b;
}

// With equal widths the lower compound kind wins, the reverse of sharedHorizontalBorder. If only
// the colours differ the left wins; identical borders give false.
bool KwpTable::leftWinsCorner(const KwpBorder& left, const KwpBorder& top) {
  if (left.width != top.width) return left.width > top.width;
  if (left.compoundKind() != top.compoundKind()) return left.compoundKind() < top.compoundKind();
  return left.colour != top.colour;
}

// Not the mirror of leftWinsCorner: at equal widths, a kind of 0 against a top of kind 2 makes the
// left win but the right lose.
bool KwpTable::rightLosesCorner(const KwpBorder& right, const KwpBorder& top) {
  if (right.width != top.width) return right.width < top.width;
  if (right.compoundKind() != top.compoundKind()) return right.compoundKind() < top.compoundKind();
  return right.colour != top.colour;
}

// Adds to the insets already stored, so they must be set afresh before each call or the room is
// counted twice. All bottoms are gathered first, because the cell above may belong to any row.
void KwpTable::addHorizontalBorderRoom() {
  auto drawnWidth = [](const KwpBorder& b) { return isDrawable(b) && b.width > 0 ? b.width : 0; };
  // The cells ending at each bottom edge, and the table's lowest edge.
  std::unordered_multimap<int32_t, const KwpCell*> byBottom;
  int32_t lowest = INT32_MIN;
  for (KwpRow* r = m_pFirstRow; r != nullptr; r = r->next()) {
    for (KwpCell* c = r->m_pFirstCell; c != nullptr; c = c->m_pNext) {
      if (c->m_pFrame == nullptr) continue;
      byBottom.emplace(c->getBottom(), c);
      lowest = std::max(lowest, c->getBottom());
    }
  }
  for (KwpRow* r = m_pFirstRow; r != nullptr; r = r->next()) {
    for (KwpCell* c = r->m_pFirstCell; c != nullptr; c = c->m_pNext) {
      KwpFrame* f = c->m_pFrame;
      if (f == nullptr) continue;
      int32_t top = drawnWidth(c->m_borders.top());
      const auto above = byBottom.equal_range(c->getTop());
      for (auto it = above.first; it != above.second; ++it) {
        const KwpCell* u = it->second;
        // Strict comparisons leave out cells that merely touch at a corner: spans 0 to 100 and 100
        // to 200 do not overlap.
        if (u != c && u->getLeft() < c->getRight() && u->getRight() > c->getLeft()) {
          // The two borders share one line, so the wider counts and not the sum: 40 above and 60
          // here give 60.
          top = std::max(top, drawnWidth(u->m_borders.bottom()));
        }
      }
      f->m_textInsets[1] += top;
      // Bottom room is added at the table's lowest edge alone; higher up, the cell starting at
      // that edge takes the line into its top inset.
      if (c->getBottom() == lowest) f->m_textInsets[3] += drawnWidth(c->m_borders.bottom());
    }
  }
}
