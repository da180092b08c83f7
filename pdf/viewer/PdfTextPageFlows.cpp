// The parts of a page's text beyond its characters: the rules and other
// shapes drawn on it, its pictures, words merged across tiny gaps, and the
// queries that pick among the flows (the analysis that makes them is in
// PdfTextLayout.cpp).
#include <cmath>
#include <new>

#include "pdf/base/PdfFoundation.h"
#include "pdf/viewer/PdfTextPage.h"
#include "pdf/viewer/PdfTextReflow.h"

namespace {

// Bounds on what a hostile page may make the builder keep.
constexpr unsigned kMaxRules = 100000;
constexpr unsigned kMaxGraphics = 100000;
constexpr unsigned kMaxImages = 20000;
// Rule tables are indexed by whole page units; pages beyond this are
// larger than any printable sheet.
constexpr int32_t kMaxRuleIndex = 1 << 20;

// The rectangle is given by its edges (left, top, right, bottom) and a point on an edge counts as
// inside; PdfIntersectRect works on width and height instead.
bool Contains(const float r[4], float x, float y) {
  return x >= r[0] && x <= r[2] && y >= r[1] && y <= r[3];
}

}  // namespace

// Both rectangles are left, top, width, height, and the result replaces `a`. Where they do not
// meet, a side becomes 0 instead of negative, so callers can multiply the sides: {0, 0, 10, 10}
// cut by {20, 0, 5, 5} gives {20, 0, 0, 5}.
void PdfIntersectRect(float a[4], const float b[4]) {
  const float l = std::fmax(a[0], b[0]), t = std::fmax(a[1], b[1]);
  const float r = std::fmin(a[0] + a[2], b[0] + b[2]), btm = std::fmin(a[1] + a[3], b[1] + b[3]);
  a[0] = l, a[1] = t;
  a[2] = r - l > 0 ? r - l : 0;
  a[3] = btm - t > 0 ? btm - t : 0;
}

// Returns 1 for a horizontal rule, 2 for a vertical one and 0 for another shape or a coordinate
// that is not finite. The answer tells the shape, not that it was kept: a rule past the limits
// below still gives 1 or 2.
int32_t PdfTextPage::addRule(float x, float y, float w, float h, bool filled, uint32_t color) {
  if (m_finished || !std::isfinite(x) || !std::isfinite(y) || !std::isfinite(w) ||
      !std::isfinite(h)) {
    return 0;
  }
  // Hairlines and negative sizes count as one unit, which also keeps the ratios below from
  // dividing by zero.
  if (w < 1) w = 1;
  if (h < 1) h = 1;
  // Taken from the counter addImage also uses, so rules, shapes and pictures share one sequence; a
  // shape dropped later leaves a hole in it.
  const int32_t order = m_order++;
  // A rule is under 30 thick and its thickness under 35% of its length: 100 by 10 gives 10 and is
  // horizontal, while 20 by 10 gives 50 and 200 and goes to the graphics. The position test keeps
  // the key below within the index table.
  const bool horizontal = h < 30 && h * 100 / w < 35 && y >= 0 && y < m_height;
  const bool vertical = !horizontal && w < 30 && w * 100 / h < 35 && x >= 0 && x < m_width;
  try {
    if (!horizontal && !vertical) {
      if (m_graphics.size() < kMaxGraphics) {
        PdfTextGraphic g = {x, y, x + w, y + h, color, order, uint8_t(filled ? 1 : 0), 0, 0};
        m_graphics.add(g);
      }
      return 0;
    }
    if (m_rules.size() >= kMaxRules) return horizontal ? 1 : 2;
    agg::pod_array<int32_t>& index = horizontal ? m_rowGroup : m_columnGroup;
    const int32_t extent = horizontal ? m_height : m_width;
    if (extent <= 0 || extent > kMaxRuleIndex) return horizontal ? 1 : 2;
    if (index.size() == 0) {
      index.resize(unsigned(extent));
      for (unsigned i = 0; i < index.size(); ++i) index[i] = -1;
    }
    // Positions are cut to whole units, so rules at y 100.2 and 100.9 share an entry and one at
    // 101 does not.
    const int32_t key = int32_t(horizontal ? y : x);
    // Along the rule: start and end; the group joins what comes within 30.
    const float from = horizontal ? x : y, to = horizontal ? x + w : y + h;
    const int32_t last = index[unsigned(key)];
    if (last >= 0) {
      PdfTextRuleGroup& g = m_rules[unsigned(last)];
      const float gFrom = horizontal ? g.left : g.top, gTo = horizontal ? g.right : g.bottom;
      // With a group from 50 to 100, a rule starting at 130 or ending at 21 still joins. The
      // joined group keeps its id and the order of its first rule.
      if (from <= gTo + 30 && to >= gFrom - 29) {
        g.left = std::fmin(g.left, x), g.top = std::fmin(g.top, y);
        g.right = std::fmax(g.right, x + w), g.bottom = std::fmax(g.bottom, y + h);
        return horizontal ? 1 : 2;
      }
    }
    PdfTextRuleGroup g;
    g.left = x, g.top = y, g.right = x + w, g.bottom = y + h;
    g.id = int32_t(m_rules.size());
    g.vertical = horizontal ? 0 : 1;
    g.order = order;
    m_rules.add(g);
    // The entry now names the newest group of this row or column; later rules are compared with
    // that one alone.
    index[unsigned(key)] = g.id;
  } catch (const std::bad_alloc&) {
    PdfSetError(-1);
  }
  return horizontal ? 1 : 2;
}

void PdfTextPage::addImage(float left, float top, float right, float bottom, int32_t object) {
  if (m_finished || m_images.size() >= kMaxImages) return;
  if (!std::isfinite(left) || !std::isfinite(top) || !std::isfinite(right) ||
      !std::isfinite(bottom)) {
    return;
  }
  PdfTextImage image;
  image.left = std::fmin(left, right), image.right = std::fmax(left, right);
  image.top = std::fmin(top, bottom), image.bottom = std::fmax(top, bottom);
  // The id is the picture's place in m_images, so it must be read before the add.
  image.id = int32_t(m_images.size());
  image.object = object;
  image.order = m_order++;
  try {
    m_images.add(image);
  } catch (const std::bad_alloc&) {
    PdfSetError(-1);
  }
}

// Renumbers the characters, so it does nothing once the page is finished. It relies on the lines
// holding ascending ranges that do not overlap: `out` then never passes `c`, and the next
// character is read before its slot is reused.
void PdfTextPage::mergeWords() {
  if (m_finished) return;
  // Characters are rewritten in place: the kept ones move down over the
  // word gaps that go.
  unsigned out = 0;
  for (unsigned li = 0; li < m_lines.size(); ++li) {
    PdfTextLine& l = m_lines[li];
    const unsigned first = out;
    unsigned wordStart = out;  // the first character of the current word (in the output)
    for (int32_t c = l.firstChar; c < l.endChar; ++c) {
      const PdfTextChar ch = m_chars[unsigned(c)];
      if (ch.synthetic && c > l.firstChar && c + 1 < l.endChar && out > first) {
        const PdfTextChar& prev = m_chars[out - 1];
        const PdfTextChar& next = m_chars[unsigned(c + 1)];
        const PdfTextChar& start = m_chars[wordStart];
        // The limit is a seventh of the size of the word's first character: at size 14 a gap of
        // 1.5 goes and one of 2.5 stays. The same limit bounds the change of size and the shift
        // across the line.
        const float fs = start.fontSize, limit = fs / 7;
        const float gap = ch.mode == 0 ? next.left - prev.right : next.top - prev.bottom;
        // Across the line: the baseline of upright text, the left edge of
        // turned text.
        const float across = ch.mode == 0 ? next.baseline - start.baseline : next.left - start.left;
        if (!prev.synthetic && !next.synthetic && gap <= limit &&
            std::fabs(next.fontSize - fs) <= limit && std::fabs(across) <= limit) {
          continue;  // the gap goes; the next word continues this one
        }
      }
      // A merged word keeps its first start, so small shifts are measured from there and cannot
      // add up from word to word.
      if (!ch.synthetic && (out == first || m_chars[out - 1].synthetic)) wordStart = out;
      m_chars[out++] = ch;
    }
    l.firstChar = int32_t(first);
    l.endChar = int32_t(out);
  }
  if (out < m_chars.size()) m_chars.free_tail(out);
}

// With a reflow the point is in reflowed coordinates, otherwise in page coordinates. Points on a
// block's edge belong to no block, and the first match wins.
int32_t PdfTextPage::findBlockAt(float x, float y, const PdfTextReflow* reflow) const {
  if (reflow != nullptr) return reflow->findBlockAt(x, y);
  for (unsigned b = 0; b < m_blocks.size(); ++b) {
    const PdfTextBlock& block = m_blocks[b];
    if (x > block.left && x < block.right && y > block.top && y < block.bottom) return int32_t(b);
  }
  return -1;
}

// Pictures are compared by the area left inside `clip`, but the rectangle returned is the whole
// picture. As bestArea starts at -1, a picture wholly outside the clip can still be returned when
// no other shows more.
bool PdfTextPage::getLargestPicture(const float clip[4], float out[4]) const {
  int32_t best = -1;
  double bestArea = -1;
  for (unsigned i = 0; i < m_flows.size(); ++i) {
    const PdfTextFlow& f = m_flows[i];
    if (f.kind != kPdfFlowPicture) continue;
    float r[4] = {f.left, f.top, f.right - f.left, f.bottom - f.top};
    if (clip != nullptr) PdfIntersectRect(r, clip);
    const double area = double(r[2]) * r[3];
    if (area > bestArea) bestArea = area, best = int32_t(i);
  }
  if (best < 0) return false;
  const PdfTextFlow& f = m_flows[unsigned(best)];
  out[0] = f.left, out[1] = f.top, out[2] = f.right - f.left, out[3] = f.bottom - f.top;
  return true;
}

// Returns a flow index with kind 2 or a text index with kind 3; on -1 `kind` and `rect` are left
// as they were.
int32_t PdfTextPage::findPosition(float x, float y, int32_t* kind, float rect[4]) const {
  (void)y;  // reading order across the page: only the horizontal position counts
  int32_t candidate = -1;
  for (unsigned i = 0; i < m_charOfIndex.size(); ++i) {
    const int32_t c = m_charOfIndex[i];
    if (c >= 0 && !m_chars[unsigned(c)].synthetic && m_chars[unsigned(c)].left >= x) {
      candidate = int32_t(i);
      break;
    }
  }
  for (unsigned i = 0; i < m_flows.size(); ++i) {
    const PdfTextFlow& f = m_flows[i];
    if (f.kind != kPdfFlowPicture) continue;
    if (!(f.left >= x || (f.left <= x && f.right >= x))) continue;
    // The character wins unless the picture starts further left, and the search then stops. For x
    // 100, a picture from 80 to 150 comes before a character at 120.
    if (candidate >= 0 && charOfIndex(candidate)->left <= f.left) break;
    if (kind != nullptr) *kind = 2;
    if (rect != nullptr) {
      rect[0] = f.left, rect[1] = f.top, rect[2] = f.right - f.left, rect[3] = f.bottom - f.top;
    }
    return int32_t(i);
  }
  if (candidate < 0) return -1;
  if (kind != nullptr) *kind = 3;
  if (rect != nullptr) getItemRect(3, candidate, rect);
  return candidate;
}

bool PdfTextPage::getItemRect(int32_t kind, int32_t index, float rect[4]) const {
  if (kind == 3) {
    const PdfTextChar* c = charOfIndex(index);
    if (c == nullptr) return false;
    rect[0] = c->left, rect[1] = c->top, rect[2] = c->right - c->left, rect[3] = c->bottom - c->top;
    return true;
  }
  if (kind == 2 && index >= 0 && unsigned(index) < m_flows.size()) {
    const PdfTextFlow& f = m_flows[unsigned(index)];
    rect[0] = f.left, rect[1] = f.top, rect[2] = f.right - f.left, rect[3] = f.bottom - f.top;
    return true;
  }
  return false;
}

// Pictures are tried before text, so one lying over a block wins. The rectangle holds edges, not
// width and height.
bool PdfTextPage::regionAt(float x, float y, PdfTextRegion* out) const {
  if (out == nullptr) return false;
  *out = PdfTextRegion();
  for (unsigned i = 0; i < m_flows.size(); ++i) {
    const PdfTextFlow& f = m_flows[i];
    const float r[4] = {f.left, f.top, f.right, f.bottom};
    if (f.kind != kPdfFlowPicture || !Contains(r, x, y)) continue;
    out->kind = kPdfFlowPicture;
    out->index = int32_t(i);
    for (int k = 0; k < 4; ++k) out->rect[k] = r[k];
    out->object = m_images[unsigned(f.member)].object;
    return true;
  }
  const int32_t b = findBlockAt(x, y);
  if (b < 0) return false;
  const PdfTextBlock& block = m_blocks[unsigned(b)];
  out->kind = kPdfFlowText;
  out->index = b;
  out->rect[0] = block.left, out->rect[1] = block.top;
  out->rect[2] = block.right, out->rect[3] = block.bottom;
  return true;
}
