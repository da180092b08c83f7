// Layout and drawing of the node kinds that stack, shift, bracket or
// decorate their arguments.
#include <algorithm>
#include <cstdlib>
#include <new>

#include "common/geometry/KrMath.h"
#include "equation/MathTree.h"
#include "font/KrFontContext.h"

namespace {

KrRect zero() { return KrRect(0, 0, 0, 0); }
int32_t W(const KrRect& r) { return r.right - r.left; }
int32_t H(const KrRect& r) { return r.bottom - r.top; }
void moveBy(KrRect* r, int32_t dx, int32_t dy) {
  r->left += dx;
  r->right += dx;
  r->top += dy;
  r->bottom += dy;
}
// A box with width but no height, starting at 0. Callers hand it to centreIn or rightIn after the
// box to be aligned has been moved to the left edge, so it carries a width and not a position.
KrRect column(int32_t w) { return KrRect(0, 0, w, 0); }
// Divides in floating point and rounds with KrRound, so b must not be zero. Callers often multiply
// the result by 20 again to snap a height to a step: 247 gives 12.35, then 12, then 240.
int32_t roundDiv(int32_t a, int32_t b) { return KrRound(static_cast<float>(a) / b); }

void drawOwned(MathNode* n, KrPainter* p, const MathDevice& d, const KrRect& r) {
  if (n != nullptr) n->draw(p, d, r);
}

}  // namespace

// ---- equation root: lines at break marks -------------------------------------

void MathEquation::layout(KrRect* out, std::vector<KrRect>& rects, KrRect& self) {
  bool breaks = false;
  // The search starts at the second child, because a mark on the first child cannot start a new
  // line. Without a further mark the whole equation is one ordinary row.
  for (size_t i = 1; i < m_children.size(); ++i) breaks = breaks || m_children[i]->m_break != 0;
  if (!breaks) {
    baseRow(out, rects, self);
    return;
  }
  const int32_t left = out->left;
  int32_t y = out->top, widest = 0;
  size_t start = 0;
  while (start < m_children.size()) {
    // Taking one child before looking for a mark makes every pass advance, even when the child at
    // start carries the mark that opened this line.
    size_t end = start + 1;
    while (end < m_children.size() && m_children[end]->m_break == 0) ++end;
    // One line laid out as a row of its own children.
    int32_t ascent = 0, descent = 0, b = 0;
    // An empty child has no height and reuses the baseline of the child before it, so it does not
    // disturb the line. Boxes 300 high with baseline 150 and 500 high with baseline 350 give
    // ascent 350 and descent 150, a line of 500.
    for (size_t i = start; i < end; ++i) {
      if (H(rects[i]) != 0) b = m_children[i]->m_baseline;
      ascent = std::max(ascent, b);
      descent = std::max(descent, H(rects[i]) - b);
    }
    int32_t x = left;
    for (size_t i = start; i < end; ++i) {
      // Shifting by ascent minus the child's own baseline puts all baselines on one height: with
      // ascent 350, a child of baseline 150 starts 200 below the line's top. Empty children stay
      // at the top.
      const int32_t ty = H(rects[i]) == 0 ? y : y + ascent - m_children[i]->m_baseline;
      moveTo(&rects[i], x, ty);
      x += W(rects[i]);
    }
    widest = std::max(widest, x - left);
    y += ascent + descent;
    start = end;
  }
  moveTo(&self, left, out->top);
  out->right = left + widest;
  out->bottom = y;
  // With several lines the baseline is the full height, so the bottom edge is what a host lines up
  // with.
  m_baseline = y - out->top;
}

// ---- fraction ----------------------------------------------------------------

void MathFraction::measureSelf(KrRect* out) {
  // Only type 0 has a rule, a third of the font size thick: m_size 12 gives 240 / 3 = 80. A zero
  // thickness lets type 2 share the stacked layout below without leaving a gap.
  m_thickness = m_type == 0 ? (m_size * 20) / 3 : 0;
  *out = KrRect(0, 0, 0, m_thickness);
}

// Needs exactly a numerator and a denominator and leaves the output untouched otherwise. Types 0
// and 2 are stacked; the rest start from an ordinary row, which is then opened up to make room for
// the slash.
void MathFraction::layout(KrRect* out, std::vector<KrRect>& rects, KrRect& self) {
  if (rects.size() != 2) return;
  KrRect& n = rects[0];
  KrRect& d = rects[1];
  const int32_t left = out->left, top = out->top;
  if (m_type == 0 || m_type == 2) {
    moveTo(&n, left, top);
    moveTo(&self, left, top + H(n));
    moveTo(&d, left, top + H(n) + H(self));
    const int32_t w = std::max({W(n), W(d), W(self)});
    out->right = left + w;
    out->bottom = d.bottom;
    self.right = self.left + w;
    const KrRect c = column(w);
    centreIn(&n, &c);
    centreIn(&d, &c);
    // The baseline runs through the middle of the rule. A numerator 240 high over a rule of 80
    // gives 240 + 40 = 280.
    m_baseline = (self.top - top) + m_thickness / 2;
    return;
  }
  // The slash must take no part in the row, since its width of a quarter of the row's height is
  // known only afterwards. A row 400 high gets a slash 100 wide, and the denominator moves right
  // by 100.
  self = zero();
  baseRow(out, rects, self);
  const int32_t h = out->bottom - out->top;
  const int32_t k = h / 4;
  self = KrRect(n.right, out->top, n.right + k, out->bottom);
  if (m_type == 1) {
    moveBy(&d, k, 0);
    out->right += k;
    return;
  }
  // Skewed: numerator up, denominator down along the slash.
  moveBy(&n, 0, out->top - n.top);
  moveBy(&self, 0, k);
  // A denominator as tall as the row drops by twice the slash width, a shorter one ends up only
  // one width lower than flush with the row's bottom. With a row of 400 and k of 100, a
  // denominator of 400 moves down 500 + 100 - 400 = 200.
  const int32_t kk = H(d) >= H(self) ? 2 * k : k;
  moveBy(&d, k, (H(self) + kk) - H(d));
  out->right += k;
  // The slash already ends k below the old bottom, so adding k and the overhang makes the new
  // bottom equal d.bottom. In a row from 0 to 400 with the denominator ending at 600, it is 400 +
  // 100 + 100 = 600.
  if (d.bottom > self.bottom) out->bottom += k + (d.bottom - self.bottom);
  m_baseline = (out->bottom - out->top) / 2;
}

void MathFraction::drawSelf(KrPainter* p, const MathDevice& d, const KrRect& s, int32_t) {
  if (m_type == 0) {
    if (W(s) > 0) drawLine(p, d, s.left, s.top + m_thickness / 2, s.right, s.top + m_thickness / 2);
  } else if (m_type == 1 || m_type == 3) {
    drawLine(p, d, s.left, s.bottom, s.right, s.top);
  }
}

// Clears m_deleted while the base class draws, so that the base sees an undeleted node, then
// restores it. The strike comes last because it needs the m_box of this draw; it sits two rule
// thicknesses below the middle, clear of the rule.
void MathFraction::draw(KrPainter* p, const MathDevice& d, const KrRect& rect) {
  const uint8_t deleted = m_deleted;
  m_deleted = 0;
  MathNode::draw(p, d, rect);
  m_deleted = deleted;
  if (deleted) drawStrike(p, d, m_box.top + H(m_box) / 2 + 2 * m_thickness);
}

// ---- scripts -----------------------------------------------------------------

void MathSubSup::releaseOwned(std::vector<MathNode*>* out) {
  if (m_pSup != nullptr) out->push_back(m_pSup);
  if (m_pSub != nullptr) out->push_back(m_pSub);
  // The scripts are not in m_children, so they are handed over here. Clearing the pointers leaves
  // the list as their only holder.
  m_pSup = m_pSub = nullptr;
}

// Places one base with its scripts. The scripts are measured here because rects covers only
// m_children, and their boxes are kept in members for draw to use. A script that does not exist
// keeps an empty box.
void MathSubSup::layout(KrRect* out, std::vector<KrRect>& rects, KrRect&) {
  if (rects.size() != 1) return;
  KrRect& b = rects[0];
  const int32_t left = out->left, top = out->top;
  int32_t r = 0;
  m_supRect = zero();
  m_subRect = zero();
  if (m_pSup != nullptr) {
    m_pSup->measure(&m_supRect);
    // r is how far the base sinks below the top to make room for the superscript. On a base 300
    // high, a superscript of 120 is under half and gives 120 / 3 = 40; one of 200 gives 200 - 150
    // = 50.
    r = H(m_supRect) < H(b) / 2 ? H(m_supRect) / 3 : H(m_supRect) - H(b) / 2;
  }
  if (m_pSub != nullptr) m_pSub->measure(&m_subRect);
  int32_t k = 0, s;
  if (m_scriptType == 0 && !m_alignScripts) {
    // The subscript is tucked back under the end of the base by a twelfth of the font size, 20 for
    // m_size 12. The width needed for the scripts shrinks by the same amount, so both uses of k
    // must agree.
    k = (m_size * 20) / 12;
    s = std::max(W(m_subRect) - k, W(m_supRect));
  } else {
    s = std::max(W(m_subRect), W(m_supRect));
  }
  // Type 3 puts the scripts in front, so the base starts after the wider of the two. In the other
  // types the base keeps the left edge.
  if (m_scriptType == 3) {
    moveTo(&m_supRect, left, top);
    moveTo(&b, left + s, top + r);
  } else {
    moveTo(&m_supRect, left + W(b), top);
    moveTo(&b, left, top + r);
  }
  const int32_t sx = m_scriptType == 3 ? left : b.right - k;
  // The subscript hangs from the middle of the base. H(b) - H(b) / 2 differs from H(b) / 2 by one
  // unit when the height is odd.
  moveTo(&m_subRect, sx, top + r + H(b) - H(b) / 2);
  if (m_scriptType == 3) {
    // Scripts in front are pushed right, so that a narrow one still touches the base and not the
    // left edge.
    const KrRect c = column(s);
    rightIn(&m_supRect, &c);
    rightIn(&m_subRect, &c);
  }
  out->right = left + W(b) + s;
  out->bottom = top + r + H(b) + (m_pSub != nullptr ? H(m_subRect) - H(b) / 2 : 0);
  // The middle of the base is the baseline, whatever the scripts do. A base 300 high that sank by
  // 40 gives 190.
  m_baseline = (b.top - top) + H(b) / 2;
}

// Measures and lays out again before drawing, since layout fills the two script boxes and its
// results are valid only for this rect. m_box is stored before anything is drawn, as the strike
// reads it.
void MathSubSup::draw(KrPainter* p, const MathDevice& d, const KrRect& rect) {
  KrRect self = zero();
  measureSelf(&self);
  std::vector<KrRect> rects;
  measureChildren(&rects);
  KrRect out = rect;
  layout(&out, rects, self);
  m_box = out;
  drawOwned(m_pSup, p, d, m_supRect);
  drawOwned(m_pSub, p, d, m_subRect);
  drawSelf(p, d, self, 0);
  for (size_t i = 0; i < m_children.size(); ++i) m_children[i]->draw(p, d, rects[i]);
  if (m_deleted) drawStrike(p, d, m_box.top + H(m_box) / 2);
}

// ---- radical -----------------------------------------------------------------

void MathRadical::measureSelf(KrRect* out) {
  // An empty text leaves the output as it was, so a caller must pass in a zeroed box to get an
  // empty result.
  if (m_text.length() == 0) return;
  int32_t w, h;
  // m_signSize overrides the font size only during the one call from layout, which clears it again
  // straight after.
  const int32_t size = m_signSize > 0 ? m_signSize : m_size * 20;
  glyphBox(m_text.unicode()[0].ucs, size, &w, &h);
  *out = KrRect(0, 0, w, h);
}

// One box is the radicand alone; two are the degree followed by the radicand. The sign is sized
// from the radicand, then the degree is fitted over its left part, and last the radicand is placed
// behind the sign.
void MathRadical::layout(KrRect* out, std::vector<KrRect>& rects, KrRect& self) {
  if (rects.empty() || rects.size() > 2) return;
  KrRect g = zero();
  KrRect& e = rects.back();
  const bool hasDegree = rects.size() == 2;
  // The degree is worked on as a copy that stays empty when hidden, so a hidden degree takes no
  // width and no height in the sums below.
  if (hasDegree && !m_degreeHidden) g = rects[0];
  const int32_t left = out->left, top = out->top;
  moveTo(&g, left, top);
  // The sign at the radicand's height.
  m_signSize = std::max(20, roundDiv(H(e), 20) * 20);
  self = zero();
  measureSelf(&self);
  m_signSize = 0;
  int32_t x = left + W(g), dy = 0;
  // The sign slides left under the degree by up to a third of its own width, and sinks when the
  // degree is taller than a third of its height. A sign 150 by 300 with a degree 100 by 160 starts
  // at left + 50 and drops 160 - 100 = 60.
  if (W(g) > 0 && H(g) > 0) {
    const int32_t o = roundDiv(W(self), 3);
    x -= std::min(W(g), o);
    const int32_t third = roundDiv(H(self), 3);
    if (H(g) > third) dy = H(g) - third;
  }
  moveTo(&self, x, top + dy);
  x += W(self);
  moveTo(&e, x, top + dy + H(self) / 2 - H(e) / 2);
  // Centring a radicand taller than the sign would lift it over the sign's top, so it is held at
  // that edge and grows downwards.
  if (e.top < top + dy) moveTo(&e, x, top + dy);
  m_radicandHeight = H(e);
  out->right = x + W(e);
  out->bottom = top + dy + std::max({H(e), H(g), H(self)});
  // The sign's box is stretched to the common bottom before the baseline is taken, because the
  // next line uses half of the stretched height. With dy 60 and a sign of 300, the bottom is 360
  // and the baseline 360 - 150 = 210.
  self.bottom = out->bottom;
  m_baseline = (out->bottom - top) - H(self) / 2;
  // Writes the copy back, so the degree is drawn where it was placed. A hidden one becomes an
  // empty box at the top left corner.
  if (hasDegree) {
    if (m_degreeHidden) rects[0] = KrRect(left, top, left, top);
    else rects[0] = g;
  }
}

void MathRadical::drawSelf(KrPainter* p, const MathDevice& d, const KrRect& s, int32_t) {
  if (W(s) == 0 && H(s) == 0) return;
  // Repeats the rounding that layout used for the sign, so the drawn glyph matches the measured
  // box. The two expressions have to change together.
  const int32_t size = std::max(20, roundDiv(m_radicandHeight, 20) * 20);
  drawGlyphAt(p, d, m_text.unicode()[0].ucs, s.left, s.top, size);
  // The bar lies a little under the top of the sign, at least m_size and more for tall radicands:
  // with m_size 12 and a height of 600 it is 600 / 40 = 15. It runs to the right edge of m_box, so
  // m_box must be set first.
  const int32_t y = s.top + std::max(m_size, m_radicandHeight / 40);
  drawLine(p, d, s.right, y, m_box.right, y);
}

// ---- n-ary operators -----------------------------------------------------------

void MathNary::releaseOwned(std::vector<MathNode*>* out) {
  if (m_pUpper != nullptr) out->push_back(m_pUpper);
  if (m_pLower != nullptr) out->push_back(m_pLower);
  m_pUpper = m_pLower = nullptr;
}

void MathNary::setHostMode(int32_t hostKind) {
  MathNode::setHostMode(hostKind);
  // These hosts put the limits above and below the sign. For 19 and 20, measureSelf can still turn
  // this to the side for integral signs, but only while the location is undecided.
  if (hostKind == 15 || hostKind == 19 || hostKind == 20) m_limitLocation = 0;
}

void MathNary::measureSelf(KrRect* out) {
  if (m_text.length() != 1) return;
  const uint16_t c = m_text.unicode()[0].ucs;
  // The choice for integral signs U+222B to U+2230 is made once, at the first measuring of a
  // one-character text. The host kind must therefore be set before that, and a location set later
  // is kept.
  if (!m_locationDecided) {
    if (c >= 0x222B && c <= 0x2230 && (m_hostKind == 19 || m_hostKind == 20)) m_limitLocation = 1;
    m_locationDecided = 1;
  }
  const int32_t size = m_grow && m_grownSize > 0 ? m_grownSize : m_size * 20;
  int32_t w, h;
  glyphBox(c, size, &w, &h);
  *out = KrRect(0, 0, w, h);
}

// Lines up the middle of the sign with the common baseline of the operands. The sign may first
// grow, then the limits are placed above and below or at its side, and the operands follow as a
// row to the right.
void MathNary::layout(KrRect* out, std::vector<KrRect>& rects, KrRect& self) {
  const int32_t left = out->left, top = out->top;
  int32_t a = 0, tallest = 0;
  for (size_t i = 0; i < rects.size(); ++i) {
    a = std::max(a, m_children[i]->m_baseline);
    tallest = std::max(tallest, H(rects[i]));
  }
  // The sign grows only when an operand is taller. An operand of 645 gives 32.25, then 32, so size
  // 640. The size stays in m_grownSize, because drawSelf must use the same one.
  if (m_grow && tallest > H(self)) {
    m_grownSize = std::max(20, roundDiv(tallest, 20) * 20);
    self = zero();
    measureSelf(&self);
  }
  m_upperRect = zero();
  m_lowerRect = zero();
  int32_t hUp = 0;
  if (m_pUpper != nullptr && !m_upperHidden) {
    m_pUpper->measure(&m_upperRect);
    hUp = H(m_upperRect);
    // A limit at the side reaches only half its height above the sign, so only that half counts.
    if (m_limitLocation == 1) hUp /= 2;
  }
  if (m_pLower != nullptr && !m_lowerHidden) m_pLower->measure(&m_lowerRect);
  const int32_t m = hUp + H(self) / 2;
  // m is the distance from y0 to the sign's middle. If the operands reach higher above their
  // baseline, the sign moves down by the difference: m 300 and a 350 give y0 = top + 50.
  const int32_t y0 = m < a ? top + a - m : top;
  int32_t x;
  if (m_limitLocation == 0) {
    const int32_t w = std::max({W(m_upperRect), W(m_lowerRect), W(self)});
    moveTo(&m_upperRect, left, y0);
    moveTo(&self, left, y0 + H(m_upperRect));
    moveTo(&m_lowerRect, left, y0 + H(m_upperRect) + H(self));
    const KrRect c = column(w);
    centreIn(&m_upperRect, &c);
    centreIn(&self, &c);
    centreIn(&m_lowerRect, &c);
    x = left + w;
    out->bottom = top + std::max(H(m_upperRect) + H(self) + H(m_lowerRect), tallest);
  } else {
    const uint16_t ch = m_text.length() == 1 ? m_text.unicode()[0].ucs : 0;
    int32_t k = 0;
    if (ch >= 0x222B && ch <= 0x2230 && W(m_lowerRect) > 0) {
      // Integral signs lean, so the lower limit moves left under them, by a quarter of the width
      // for U+222D and U+2230 and a third for the others. A sign 200 wide gives 50 or 66.
      k = (ch == 0x222D || ch == 0x2230) ? W(self) / 4 : W(self) / 3;
    }
    const int32_t s = std::max(W(m_upperRect), W(m_lowerRect) - k);
    moveTo(&m_upperRect, left + W(self), y0);
    moveTo(&self, left, y0 + H(m_upperRect) / 2);
    // Each side limit is centred on a corner of the sign: the upper on its top edge, the lower on
    // its bottom edge.
    moveTo(&m_lowerRect, self.right - k, y0 + H(m_upperRect) / 2 + H(self) - H(m_lowerRect) / 2);
    x = left + W(self) + s;
    out->bottom =
        top + std::max(H(self) + H(m_upperRect) / 2 + H(m_lowerRect) / 2, tallest);
  }
  // The reverse case of y0: when the sign reaches higher than the operands, the row starts lower.
  // With m 300 and a 200 the row begins 100 below y0; with a 350 it begins at top.
  const int32_t rowTop = y0 + m - a;
  for (size_t i = 0; i < rects.size(); ++i) {
    const int32_t ty = H(rects[i]) == 0 ? rowTop : rowTop + a - m_children[i]->m_baseline;
    moveTo(&rects[i], x, ty);
    x += W(rects[i]);
  }
  // The row can start below top, so its own bottom has to be compared again.
  out->bottom = std::max(out->bottom, rowTop + tallest);
  out->right = x;
  m_baseline = (self.top - top) + H(self) / 2;
}

void MathNary::drawSelf(KrPainter* p, const MathDevice& d, const KrRect& s, int32_t) {
  if (W(s) == 0 && H(s) == 0) return;
  const int32_t size = m_grow && m_grownSize > 0 ? m_grownSize : m_size * 20;
  drawGlyphAt(p, d, m_text.unicode()[0].ucs, s.left, s.top, size);
}

// Follows the same order as the scripts' draw: layout first, because it sets the limit boxes and
// perhaps the grown size that drawSelf reads. Hidden limits are skipped although their nodes
// exist.
void MathNary::draw(KrPainter* p, const MathDevice& d, const KrRect& rect) {
  KrRect self = zero();
  measureSelf(&self);
  std::vector<KrRect> rects;
  measureChildren(&rects);
  KrRect out = rect;
  layout(&out, rects, self);
  m_box = out;
  if (!m_upperHidden) drawOwned(m_pUpper, p, d, m_upperRect);
  if (!m_lowerHidden) drawOwned(m_pLower, p, d, m_lowerRect);
  drawSelf(p, d, self, 0);
  for (size_t i = 0; i < m_children.size(); ++i) m_children[i]->draw(p, d, rects[i]);
  if (m_deleted) drawStrike(p, d, m_box.top + H(m_box) / 2);
}

// ---- limits ------------------------------------------------------------------

void MathLimit::layout(KrRect* out, std::vector<KrRect>& rects, KrRect&) {
  if (rects.size() != 2) return;
  KrRect& e = rects[0];
  KrRect& l = rects[1];
  const int32_t left = out->left, top = out->top;
  const int32_t w = std::max(W(e), W(l));
  // Position 0 sets the limit under the expression, the others above it. Each second box is placed
  // from the bottom of the first, so the first has to be moved before.
  if (m_position == 0) {
    moveTo(&e, left, top);
    moveTo(&l, left, e.bottom);
  } else {
    moveTo(&l, left, top);
    moveTo(&e, left, l.bottom);
  }
  const KrRect c = column(w);
  centreIn(&e, &c);
  centreIn(&l, &c);
  out->right = left + w;
  out->bottom = std::max(e.bottom, l.bottom);
  // The expression alone gives the baseline; a limit above it only pushes that baseline down by
  // its height.
  m_baseline = m_children[0]->m_baseline + (m_position == 1 ? H(l) : 0);
}

// ---- delimiters ----------------------------------------------------------------

MathDelimiter::MathDelimiter() : MathNode(MT_DELIMITER) {}

void MathDelimiter::releaseOwned(std::vector<MathNode*>* out) {
  if (m_pBegin != nullptr) out->push_back(m_pBegin);
  if (m_pEnd != nullptr) out->push_back(m_pEnd);
  m_pBegin = m_pEnd = nullptr;
}

// Creates the opening bracket on first use, with "(" as its text. Without a tree, or when the node
// cannot be created, the result can be null, so callers have to check it. endNode works the same
// way.
MathTextRun* MathDelimiter::beginNode(MathTree* tree) {
  if (m_pBegin == nullptr && tree != nullptr) {
    m_pBegin = static_cast<MathTextRun*>(tree->createNode(MT_TEXTRUN));
    if (m_pBegin != nullptr) m_pBegin->m_text = KrString("(");
  }
  return m_pBegin;
}

MathTextRun* MathDelimiter::endNode(MathTree* tree) {
  if (m_pEnd == nullptr && tree != nullptr) {
    m_pEnd = static_cast<MathTextRun*>(tree->createNode(MT_TEXTRUN));
    if (m_pEnd != nullptr) m_pEnd->m_text = KrString(")");
  }
  return m_pEnd;
}

// Measures a bracket at the size of the row by changing the node's m_size for one call and putting
// it back. A row of 480 gives 24, and the floor of 1 keeps a very low row from giving size 0.
void MathDelimiter::measureBracket(MathTextRun* node, int32_t rowHeight, KrRect* out) {
  *out = zero();
  if (node == nullptr) return;
  const int32_t saved = node->m_size;
  node->m_scriptLevel = 0;
  if (m_grow) node->m_size = std::max(1, roundDiv(rowHeight, 20));
  node->measureSelf(out);
  node->m_size = saved;
}

// Lays out bracket, arguments with separators between them, bracket. Here self is the box of one
// separator. The row height must be known before the brackets are measured, since a growing
// bracket's width depends on it.
void MathDelimiter::layout(KrRect* out, std::vector<KrRect>& rects, KrRect& self) {
  const int32_t left = out->left, top = out->top;
  const int32_t half = H(self) / 2;
  int32_t a = half, tallest = 0;
  for (size_t i = 0; i < rects.size(); ++i) {
    a = std::max(a, m_children[i]->m_baseline);
    tallest = std::max(tallest, H(rects[i]));
  }
  m_separators.assign(rects.size(), self);
  // The separator is centred on the baseline, so the row needs its lower half below a. With a
  // separator of 240 and an argument of 400 with baseline 200, it is the larger of 200 + 120 and
  // 400.
  const int32_t rowH = std::max(a + (H(self) - half), tallest);
  int32_t x = left;
  measureBracket(m_pBegin, rowH, &m_beginRect);
  moveTo(&m_beginRect, x, top + a - H(m_beginRect) / 2);
  x += W(m_beginRect);
  for (size_t i = 0; i < rects.size(); ++i) {
    const int32_t ty = H(rects[i]) == 0 ? top : top + a - m_children[i]->m_baseline;
    moveTo(&rects[i], x, ty);
    x += W(rects[i]);
    // Separators stand only between arguments. The last entry of m_separators is never placed, and
    // draw stops one short in the same way.
    if (i + 1 < rects.size()) {
      moveTo(&m_separators[i], x, top + a - half);
      x += W(self);
    }
  }
  measureBracket(m_pEnd, rowH, &m_endRect);
  moveTo(&m_endRect, x, top + a - H(m_endRect) / 2);
  x += W(m_endRect);
  out->right = x;
  out->bottom = top + rowH;
  m_baseline = a;
}

void MathDelimiter::drawBracket(KrPainter* p, const MathDevice& d, MathTextRun* node,
                                const KrRect& r) {
  if (node == nullptr || node->m_text.length() != 1 || W(r) == 0) return;
  const uint16_t c = node->m_text.unicode()[0].ucs;
  const int32_t base = std::max(20, node->m_size * 20);
  // The size comes from the height of the box that layout measured, snapped to steps of 20, so the
  // glyph follows the row. Without growing, the node's own size is used.
  const int32_t size = m_grow ? std::max(20, roundDiv(H(r), 20) * 20) : base;
  // The bracket's ink middle stands where the same character's stands set
  // as text at the node's own size in the row's line (the middle of its
  // box is the row's middle): a bracket of one line sits with its text, a
  // grown one on the middle of what it encloses. At its own size it is
  // raised a tenth of that size, a bar '|' excepted.
  KrRect line = zero();
  // measureBracket has restored the node's size by now, so this gives the box of a single line and
  // not of the grown bracket.
  node->measureSelf(&line);
  int32_t below = node->inkMiddleBelowLineMiddle(d, c, base, H(line));
  if (c != '|' && size <= base) below -= MathLengthToDevice(d, roundDiv(base, 10), false);
  node->drawGlyphCentredAt(p, d, c, r.left, r.top + H(r) / 2, below, size);
}

void MathDelimiter::draw(KrPainter* p, const MathDevice& d, const KrRect& rect) {
  KrRect self = zero();
  measureSelf(&self);
  std::vector<KrRect> rects;
  measureChildren(&rects);
  KrRect out = rect;
  layout(&out, rects, self);
  m_box = out;
  drawBracket(p, d, m_pBegin, m_beginRect);
  for (size_t i = 0; i < m_children.size(); ++i) {
    m_children[i]->draw(p, d, rects[i]);
    if (i + 1 < m_children.size() && i < m_separators.size()) {
      const KrRect& s = m_separators[i];
      if (W(s) > 0) drawText(p, d, m_text, s.left, s.top, m_size * 20, true);
    }
  }
  drawBracket(p, d, m_pEnd, m_endRect);
  if (m_deleted) drawStrike(p, d, m_box.top + H(m_box) / 2);
}

// ---- matrices ------------------------------------------------------------------

void MathMatrix::layout(KrRect* out, std::vector<KrRect>& rects, KrRect&) {
  const int32_t left = out->left, top = out->top;
  int32_t y = top, widest = 0;
  for (size_t i = 0; i < rects.size(); ++i) {
    if (W(rects[i]) > 0 || H(rects[i]) > 0) moveTo(&rects[i], left, y);
    y += H(rects[i]);
    // The spacing is added after each row but the last, empty rows included, so an empty row still
    // leaves a visible gap.
    if (i + 1 < rects.size()) y += m_rowSpacing;
    widest = std::max(widest, W(rects[i]));
  }
  out->right = left + widest;
  out->bottom = y;
  m_baseline = KrRound(static_cast<float>(y - top) * 0.5f);
}

void MathMatrixRow::layout(KrRect* out, std::vector<KrRect>& rects, KrRect& self) {
  MathMatrix* matrix =
      m_pParent != nullptr && m_pParent->m_nKind == MT_MATRIX ? static_cast<MathMatrix*>(m_pParent)
                                                              : nullptr;
  // Column widths live in the parent matrix, so a row with any other parent, or none, is an
  // ordinary row.
  if (matrix == nullptr) {
    baseRow(out, rects, self);
    return;
  }
  const int32_t left = out->left, top = out->top;
  const int32_t half = H(self) / 2;
  int32_t a = half, tallest = 0;
  for (size_t i = 0; i < rects.size(); ++i) {
    a = std::max(a, m_children[i]->m_baseline);
    tallest = std::max(tallest, H(rects[i]));
    // All rows share these widths, and here they only grow. A row laid out before a wider one was
    // seen uses the narrower columns until it is laid out again. If memory runs out, the row stops
    // with its output unchanged.
    if (matrix->m_columns.size() <= i) {
      try {
        matrix->m_columns.resize(i + 1, zero());
      } catch (const std::bad_alloc&) {
        return;
      }
    }
    KrRect& c = matrix->m_columns[i];
    if (W(rects[i]) > W(c)) c.right = c.left + W(rects[i]);
  }
  const int32_t baseY = top + a;
  int32_t x = left + W(self);
  for (size_t i = 0; i < rects.size(); ++i) {
    const int32_t cw = W(matrix->m_columns[i]);
    KrRect& r = rects[i];
    const int32_t ty = H(r) == 0 ? top : baseY - m_children[i]->m_baseline;
    moveTo(&r, x, ty);
    const KrRect col = column(cw);
    // A column without an entry counts as 0, which centres. 2 aligns right, and 1 leaves the cell
    // at the column's left edge, where it was just put.
    const int32_t jc = i < matrix->m_columnJc.size() ? matrix->m_columnJc[i] : 0;
    if (jc == 2) rightIn(&r, &col);
    else if (jc != 1) centreIn(&r, &col);
    x += cw;
    // The gap belongs between columns only, so the row ends flush with its last one.
    if (i + 1 < rects.size()) x += matrix->m_columnSpacing;
  }
  out->right = x;
  out->bottom = top + std::max(a + (H(self) - half), tallest);
  m_baseline = a;
}

// ---- accents, bars, group characters -------------------------------------------

void MathAccent::measureSelf(KrRect* out) {
  // Italic is switched off before the glyph is measured, and even when there is no mark to
  // measure.
  m_italic = 0;
  if (m_text.length() == 0) return;
  int32_t w, h;
  glyphBox(m_text.unicode()[0].ucs, m_size * 20, &w, &h);
  *out = KrRect(0, 0, w, h);
}

void MathAccent::layout(KrRect* out, std::vector<KrRect>& rects, KrRect& self) {
  if (rects.size() != 1) return;
  KrRect& b = rects[0];
  const int32_t left = out->left, top = out->top;
  moveTo(&self, left, top);
  moveTo(&b, left, top + H(self));
  const int32_t w = std::max(W(self), W(b));
  out->right = left + w;
  out->bottom = b.bottom;
  const KrRect c = column(w);
  centreIn(&self, &c);
  centreIn(&b, &c);
  // Over an empty base the mark's height alone is the baseline, so the base's own baseline counts
  // only when it has a height.
  m_baseline = H(self) + (H(b) > 0 ? m_children[0]->m_baseline : 0);
}

void MathAccent::accentOffset(uint16_t c, int32_t f, int32_t gw, int32_t gh, int32_t* dx,
                              int32_t* dy) {
  // Divisions truncate: only the comparisons with a quarter, a fifth and a
  // sixth of the font height are made in floating point.
  *dx = gw;
  *dy = -gh;
  // Marks without a case keep one glyph width right and one glyph height up. For f 240, U+0307
  // moves 72 right and 48 up. For U+0302 a glyph of 40 moves up 40, one of 50 moves 150 / 4 = 37,
  // and one of 80 moves 40.
  switch (c) {
    case 0x0307: *dx = 3 * f / 10; *dy = -(f / 5); break;
    case 0x0308: *dx = 2 * f / 5; *dy = -(f / 5); break;
    case 0x20DB: *dx = f / 2; *dy = -(f / 5); break;
    case 0x0302: case 0x030C:
      if (gh <= f / 4.0) *dy = gh < f / 5.0 ? -gh : -(3 * gh / 4);
      else *dy = -gh / 2;
      break;
    case 0x0306: *dx = 2 * f / 5; *dy = -(f / 6); break;
    case 0x0300: case 0x0301: case 0x0303: *dx = 0; *dy = -(f / 6); break;
    case 0x0305: *dx = 9 * gw / 10; *dy = gh <= f / 10 ? -gh / 2 : 0; break;
    case 0x033F: *dx = 9 * gw / 10; *dy = gh / 2; break;
    case 0x20D0: case 0x20D1: *dy = gh > f / 6.0 ? -(f / 9) : -(f / 6); break;
    case 0x20D6: case 0x20D7: case 0x20E1: *dy = gh <= f / 4.0 ? -gh / 4 : 0; break;
    default: break;
  }
}

void MathAccent::drawSelf(KrPainter* p, const MathDevice& d, const KrRect& s, int32_t) {
  if (W(s) == 0 && H(s) == 0) return;
  // The accent glyph hangs from its origin: it is drawn one font height
  // below the box it should show in, less what sits above the mark.
  const int32_t f = m_size * 20;
  int32_t dx = 0, dy = 0;
  accentOffset(m_text.unicode()[0].ucs, f, W(s), H(s), &dx, &dy);
  drawText(p, d, m_text, s.left + dx, s.top + dy, f, true);
}

// The bar takes no room of its own: with a height of 0 the base keeps its full place and its
// baseline.
void MathBar::measureSelf(KrRect* out) { *out = zero(); }

void MathBar::layout(KrRect* out, std::vector<KrRect>& rects, KrRect& self) {
  if (rects.size() != 1) return;
  KrRect& b = rects[0];
  const int32_t left = out->left, top = out->top;
  moveTo(&self, left, top);
  moveTo(&b, left, top + H(self));
  const int32_t w = std::max(W(self), W(b));
  out->right = left + w;
  out->bottom = b.bottom;
  // The box is widened to the base, since drawSelf draws nothing for a box with neither width nor
  // height, and this one has no height.
  self.right = self.left + w;
  const KrRect c = column(w);
  centreIn(&b, &c);
  m_baseline = H(self) + m_children[0]->m_baseline;
  // Moved last, after the bottom is known. With a height of 0, top and bottom are the same line,
  // so either edge draws the bar there.
  if (m_position == 1) moveTo(&self, self.left, out->bottom);
}

void MathBar::drawSelf(KrPainter* p, const MathDevice& d, const KrRect& s, int32_t) {
  if (W(s) == 0 && H(s) == 0) return;
  const int32_t y = m_position == 0 ? s.top : s.bottom;
  drawLine(p, d, s.left, y, s.right, y);
}

// The widest a group character is stretched (percent of its own width).
constexpr int32_t kMaxGroupScale = 5000;

void MathGroupChr::measureSelf(KrRect* out) {
  if (m_text.length() == 0) return;
  KrFontContext ctx;
  if (!applyFontTo(&ctx)) return;
  ctx.setItalic(0);
  int32_t h = ctx.height();
  const uint16_t c = m_text.unicode()[0].ucs;
  // For the curly brackets U+23DE and U+23DF the font's line height is replaced by the ink, except
  // in two pairings of position and vertJc. With m_size 12 and ink 60 high the box is 60 + 72 =
  // 132.
  if ((c == 0x23DE || c == 0x23DF) &&
      !((m_position == 0 && m_vertJc == 0) || (m_position == 1 && m_vertJc == 1))) {
    int32_t gw, gh;
    glyphBox(c, m_size * 20, &gw, &gh);
    // The ink, 3/10 of the size apart from the base (descenders reach
    // below the base's box).
    h = gh > 0 ? gh + m_size * 6 : 0;
  }
  *out = KrRect(0, 0, ctx.textWidth(&m_text), h);
}

void MathGroupChr::layout(KrRect* out, std::vector<KrRect>& rects, KrRect& self) {
  if (rects.size() != 1) return;
  KrRect& b = rects[0];
  const int32_t left = out->left, top = out->top;
  if (m_position == 0) {
    moveTo(&self, left, top);
    moveTo(&b, left, self.bottom);
  } else {
    moveTo(&b, left, top);
    moveTo(&self, left, b.bottom);
  }
  const int32_t w = std::max(W(self), W(b));
  out->right = left + w;
  out->bottom = std::max(self.bottom, b.bottom);
  const KrRect c = column(w);
  centreIn(&self, &c);
  centreIn(&b, &c);
  // vertJc 1 aligns on the base's line, below the character's height. Otherwise a character on top
  // is itself centred on the baseline, and one underneath leaves the base's baseline as it is.
  if (m_vertJc == 1) m_baseline = H(self) + m_children[0]->m_baseline;
  else if (m_position == 0) m_baseline = H(self) / 2;
  else m_baseline = m_children[0]->m_baseline;
}

void MathGroupChr::drawSelf(KrPainter* p, const MathDevice& d, const KrRect& s, int32_t) {
  if (W(s) == 0 || m_text.length() == 0) return;
  // The character is stretched across the whole box: a brace spans its base.
  int32_t scale = static_cast<int32_t>((static_cast<int64_t>(W(m_box)) * 100 + W(s) / 2) / W(s));
  // The percentage was rounded to the nearest in 64 bits, so wide boxes cannot overflow: a box of
  // 1000 over a character of 240 gives 100120 / 240 = 417. The limits keep at least 1 percent and
  // cap extreme stretching.
  if (scale < 1) scale = 1;
  if (scale > kMaxGroupScale) scale = kMaxGroupScale;
  int32_t y = s.top;
  int32_t x = m_box.left;
  const int32_t f = m_size * 20;
  const uint16_t c = m_text.unicode()[0].ucs;
  if (c == 0x23DE || c == 0x23DF) {
    int32_t gw, gh, inkX, inkY;
    glyphBox(c, f, &gw, &gh, &inkX, &inkY);
    // The height itself tells whether measureSelf took the ink path, so 3 * f / 10 must stay equal
    // to its m_size * 6. For m_size 12 both are 72.
    if (gh > 0 && H(s) == gh + 3 * f / 10) {
      // Measured as its ink: the ink fills the self box on the side away
      // from the base (the face puts the brace's ink well off the text
      // box, so text placement would leave it outside the equation).
      y = s.top - inkY + (m_position == 0 ? 0 : 3 * f / 10);
      // The ink's left offset is stretched along with the glyph, so it is taken off at the same
      // scale: an offset of 5 at 400 percent moves x back by 20.
      x -= static_cast<int32_t>(static_cast<int64_t>(scale) * inkX / 100);
    } else {
      y += m_position == 0 ? gh - f : f - 13 * gh / 10;
      // Keeps the text from starting more than one font size above the equation's box.
      if (y < m_box.top - f) y = m_box.top - f;
      if (gw > W(s)) x += static_cast<int32_t>(static_cast<int64_t>(scale) * (gw - W(s)) / 300);
    }
  }
  drawText(p, d, m_text, x, y, f, true, scale);
}

// ---- boxes, border boxes, phantoms ---------------------------------------------

void MathBox::layout(KrRect* out, std::vector<KrRect>& rects, KrRect& self) {
  // markArguments of a phantom clears m_spacing on its arguments, which turns off the extra room
  // around operators inside it.
  const bool spacingOff = m_pParent != nullptr && m_pParent->m_nKind == MT_VARIABLE &&
                          m_pParent->m_spacing == 0;
  if (spacingOff || (!m_differential && !m_operatorEmulator) || rects.empty()) {
    baseRow(out, rects, self);
    return;
  }
  // The extra room is a quarter of the height of a single child, 60 for a child 240 high. With
  // several children it is 0.
  const int32_t p = rects.size() == 1 ? H(rects[0]) / 4 : 0;
  // Room in front is dropped for a box that starts a new line, unless it is a differential. Room
  // behind is given only when it is not a differential.
  const bool before = !(m_break != 0 && m_differential != 1);
  const bool after = m_differential == 0;
  const int32_t left = out->left;
  // The row is laid out from a shifted left edge, then the edge is put back, so the room in front
  // stays inside the box.
  if (before) out->left += p;
  baseRow(out, rects, self);
  out->left = left;
  if (after) out->right += p;
}

// Nothing is drawn at this stage; the border needs the final box, so draw adds it after the
// content.
void MathBorderBox::drawSelf(KrPainter*, const MathDevice&, const KrRect&, int32_t) {}

void MathBorderBox::draw(KrPainter* p, const MathDevice& d, const KrRect& rect) {
  MathNode::draw(p, d, rect);
  const int32_t l = m_box.left, t = m_box.top, r = m_box.right, b = m_box.bottom;
  if (r <= l || b <= t) return;
  // The four low bits hide an edge, while the four higher ones add a line: the two diagonals and
  // the horizontal and vertical middle lines. With no bits set, a plain frame is drawn.
  if (!(m_flags & 1)) drawLine(p, d, l, b, r, b);
  if (!(m_flags & 2)) drawLine(p, d, l, t, l, b);
  if (!(m_flags & 4)) drawLine(p, d, r, t, r, b);
  if (!(m_flags & 8)) drawLine(p, d, l, t, r, t);
  if (m_flags & 16) drawLine(p, d, l, b, r, t);
  if (m_flags & 32) drawLine(p, d, l, t + (b - t) / 2, r, t + (b - t) / 2);
  if (m_flags & 64) drawLine(p, d, l, t, r, b);
  if (m_flags & 128) drawLine(p, d, l + (r - l + 1) / 2, t, l + (r - l + 1) / 2, b);
}

// Passes the phantom's settings on to its argument nodes. Flags are only switched on here, so
// clearing one on the phantom later does not undo it on the arguments.
void MathPhantom::markArguments() {
  for (MathNode* child : m_children) {
    if (child == nullptr || child->m_nKind != MT_VARIABLE) continue;
    if (!m_transparent) child->m_spacing = 0;
    if (m_zeroAscent) child->m_zeroAscent = 1;
    if (m_zeroDescent) child->m_zeroDescent = 1;
  }
}

void MathPhantom::layout(KrRect* out, std::vector<KrRect>& rects, KrRect& self) {
  markArguments();
  baseRow(out, rects, self);
  // Only the outer width collapses, after the row is placed; the children keep their boxes and can
  // reach past the right edge.
  if (m_zeroWidth) out->right = out->left;
}

void MathPhantom::draw(KrPainter* p, const MathDevice& d, const KrRect& rect) {
  if (m_show) {
    MathNode::draw(p, d, rect);
    return;
  }
  // A hidden phantom draws nothing but still measures itself, so m_box holds the room it takes up.
  KrRect out = zero();
  measure(&out);
  moveTo(&out, rect.left, rect.top);
  m_box = out;
}

// ---- equation arrays -----------------------------------------------------------

int32_t MathEqArray::columnWidth(int32_t column) const {
  if (column < 0 || static_cast<size_t>(column) >= m_columnWidths.size()) return 0;
  return m_columnWidths[static_cast<size_t>(column)];
}

// Collects for each column the widest cell over all rows. It starts afresh on each call; an array
// that is not aligned ends up without widths, and columnWidth then returns 0.
void MathEqArray::measureColumns() {
  m_columnWidths.clear();
  if (!m_aligned) return;
  for (MathNode* row : m_children) {
    // A row without cells gives no widths; the later rows still count.
    for (size_t k = 0; k < row->m_children.size(); ++k) {
      KrRect r = zero();
      row->m_children[k]->measure(&r);
      if (m_columnWidths.size() <= k) {
        try {
          m_columnWidths.resize(k + 1, 0);
        } catch (const std::bad_alloc&) {
          return;
        }
      }
      m_columnWidths[k] = std::max(m_columnWidths[k], W(r));
    }
  }
}

void MathEqArray::measure(KrRect* out) {
  MathNode::measure(out);
  if (!m_aligned) return;
  measureColumns();
  int64_t sum = 0;
  for (int32_t w : m_columnWidths) sum += w;
  // The sum is built in 64 bits and capped, so that very wide columns cannot wrap to a negative
  // width.
  out->right = out->left + static_cast<int32_t>(std::min<int64_t>(sum, 0x3FFFFFFF));
}

void MathEqArray::layout(KrRect* out, std::vector<KrRect>& rects, KrRect&) {
  const int32_t em = m_size * 20;
  int32_t g = 0;
  // The gap between rows depends on the rule. With em 240, rule 1 gives 120 and rule 2 gives 240.
  // Rule 3 takes a distance that includes the row, so 300 leaves 60. Rule 4 counts half lines from
  // 2 upwards, so 3 gives 120.
  switch (m_rowSpacingRule) {
    case 1: g = em / 2; break;
    case 2: g = em; break;
    case 3: g = m_rowSpacing > em ? m_rowSpacing - em : 0; break;
    case 4: g = m_rowSpacing > 2 ? (m_rowSpacing - 2) * em / 2 : 0; break;
    default: break;
  }
  const int32_t left = out->left, top = out->top;
  int32_t y = top, widest = 0;
  for (size_t i = 0; i < rects.size(); ++i) {
    moveTo(&rects[i], left, y);
    y += H(rects[i]);
    if (i + 1 < rects.size()) y += g;
    widest = std::max(widest, W(rects[i]));
  }
  // Aligned rows stay at the left edge, because centring each one alone would pull the shared
  // columns apart.
  if (!m_aligned) {
    const int32_t span = m_fullWidthFlag && m_fullWidth > 0 ? m_fullWidth : widest;
    const KrRect c = column(span);
    for (KrRect& r : rects) centreIn(&r, &c);
  }
  out->right = left + (m_fullWidthFlag && m_fullWidth > 0 ? m_fullWidth : widest);
  out->bottom = y;
  // The baseline is that of the first row, that of the last row, or the middle of the whole array,
  // which is also the result when there are no rows.
  if (m_baseJc == 1 && !rects.empty()) {
    m_baseline = m_children[0]->m_baseline;
  } else if (m_baseJc == 2 && !rects.empty()) {
    m_baseline = (rects.back().top - top) + m_children.back()->m_baseline;
  } else {
    m_baseline = (y - top) / 2;
  }
}

void MathEqArray::draw(KrPainter* p, const MathDevice& d, const KrRect& rect) {
  if (!m_aligned) {
    MathNode::draw(p, d, rect);
    return;
  }
  KrRect self = zero();
  std::vector<KrRect> rects;
  measureChildren(&rects);
  // Widths are taken again before drawing, as the placing of each cell and the box's total width
  // both depend on them.
  measureColumns();
  KrRect out = rect;
  layout(&out, rects, self);
  int64_t sum = 0;
  for (int32_t w : m_columnWidths) sum += w;
  out.right = out.left + static_cast<int32_t>(std::min<int64_t>(sum, 0x3FFFFFFF));
  m_box = out;
  for (size_t i = 0; i < m_children.size(); ++i) {
    MathNode* row = m_children[i];
    // The row as a base row of its cells, each cell then placed in its column.
    std::vector<KrRect> cells;
    row->measureChildren(&cells);
    KrRect rowSelf = zero();
    KrRect rowOut = rects[i];
    row->baseRow(&rowOut, cells, rowSelf);
    // The row's own draw is not called here, so its box has to be set by hand.
    row->m_box = rowOut;
    int32_t x = rects[i].left;
    for (size_t k = 0; k < cells.size(); ++k) {
      const int32_t cw = columnWidth(static_cast<int32_t>(k));
      KrRect c = cells[k];
      // Even columns are pushed right and odd ones stay left, so each pair meets at its mark. In a
      // column of 200, a cell of 150 moves 50 in column 0 and 0 in column 1.
      moveTo(&c, x + ((k % 2) == 0 ? cw - W(c) : 0), c.top);
      row->m_children[k]->draw(p, d, c);
      x += cw;
    }
  }
  if (m_deleted) drawStrike(p, d, m_box.top + H(m_box) / 2);
}

// Rebuilds every row with one node per character and then, if all rows hold an "&", groups the
// characters into cells. A false result means a node could not be created or there was no tree;
// rows rebuilt so far stay changed.
bool MathEqArray::splitRows(MathTree* tree) {
  if (tree == nullptr) return false;
  const size_t rows = m_children.size();
  // 1. Runs into one node per character.
  for (size_t i = 0; i < rows; ++i) {
    // The first row is taken each time and its replacement goes to the end, so after as many
    // passes as there are rows the order is as before.
    MathNode* old = m_children[0];
    MathNode* row = tree->createNode(MT_VARIABLE);
    if (row == nullptr) return false;
    row->m_scriptLevel = old->m_scriptLevel;
    std::vector<MathNode*> moved;
    // The children are taken out of the old row first, so deleting that row later does not delete
    // nodes that have moved on.
    moved.swap(old->m_children);
    bool ok = true;
    for (MathNode* c : moved) {
      // After a failure the remaining nodes belong to no parent, so they have to be deleted here.
      if (!ok) {
        MathDeleteSubtree(c);
        continue;
      }
      if (c->m_nKind == MT_TEXTRUN) {
        for (int32_t k = 0; k < c->m_text.length() && ok; ++k) {
          MathNode* ch = tree->createNode(MT_EQRUN);
          if (ch == nullptr) {
            ok = false;
            break;
          }
          ch->m_text = KrString(c->m_text.unicode()[k]);
          ch->m_size = c->m_size;
          ch->m_italic = c->m_italic;
          ch->m_bold = c->m_bold;
          ch->m_colour = c->m_colour;
          ch->m_deleted = c->m_deleted;
          row->addChild(ch);
          ch->m_scriptLevel = c->m_scriptLevel;
        }
        MathDeleteSubtree(c);
      } else {
        // The level is read before addChild and written back after it, so whatever addChild sets,
        // the node keeps its script level.
        const int32_t level = c->m_scriptLevel;
        row->addChild(c);
        c->m_scriptLevel = level;
      }
    }
    m_children.erase(m_children.begin());
    MathDeleteSubtree(old);
    addChild(row);
    if (!ok) return false;
  }
  // 2. Every row with an "&": cells at the marks.
  bool all = !m_children.empty();
  for (MathNode* row : m_children) {
    bool has = false;
    for (MathNode* c : row->m_children) {
      if (c->m_nKind == MT_EQRUN && c->m_text.length() == 1 && c->m_text.unicode()[0].ucs == '&') {
        has = true;
      }
    }
    all = all && has;
  }
  // One row without a mark is enough to leave the array unaligned. That is still a success, with
  // the rows split into characters.
  if (!all) return true;
  m_aligned = 1;
  for (MathNode* row : m_children) {
    std::vector<MathNode*> items;
    items.swap(row->m_children);
    MathNode* cell = nullptr;
    int32_t marks = 0;
    // The item after an odd mark closes the cell, so a relation sign stays with its left side.
    // "a&=b&c" becomes the cells "a=", "b " and "c".
    bool endAfterNext = false;
    for (size_t k = 0; k < items.size(); ++k) {
      MathNode* c = items[k];
      const bool mark = c->m_nKind == MT_EQRUN && c->m_text.length() == 1 &&
                        c->m_text.unicode()[0].ucs == '&';
      if (cell == nullptr) {
        cell = tree->createNode(MT_VARIABLE);
        if (cell == nullptr) {
          // The items from here on have left the row and joined no cell, so they would be lost if
          // not deleted before returning.
          for (size_t j = k; j < items.size(); ++j) MathDeleteSubtree(items[j]);
          return false;
        }
      }
      bool end = k + 1 == items.size();
      if (mark) {
        ++marks;
        if (marks % 2 == 1) {
          MathDeleteSubtree(c);
          endAfterNext = true;
          // An odd mark at the end of a row skips the closing step below, so the open cell is
          // settled here: dropped when empty, added to the row otherwise.
          if (end && cell->m_children.empty()) {
            MathDeleteSubtree(cell);
            cell = nullptr;
          } else if (end) {
            row->addChild(cell);
            cell = nullptr;
          }
          continue;
        }
        // An even mark stays as a blank and closes the cell it ends.
        c->m_text = KrString(" ");
        end = true;
      }
      const int32_t level = c->m_scriptLevel;
      cell->addChild(c);
      c->m_scriptLevel = level;
      cell->m_scriptLevel = level;
      if (endAfterNext && !mark) {
        end = true;
        endAfterNext = false;
      }
      if (end) {
        const int32_t cellLevel = cell->m_scriptLevel;
        row->addChild(cell);
        cell->m_scriptLevel = cellLevel;
        cell = nullptr;
      }
    }
    if (cell != nullptr) MathDeleteSubtree(cell);
  }
  return true;
}
