#include "pdf/viewer/PdfTextPage.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "pdf/base/PdfFoundation.h"

namespace {

// Letters compared without case: ASCII, Latin-1, Greek and Cyrillic.
uint32_t Fold(uint32_t c) {
  if (c >= 'A' && c <= 'Z') return c + 32;
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 32;
  if (c >= 0x391 && c <= 0x3AB) return c + 32;
  if (c >= 0x410 && c <= 0x42F) return c + 32;
  if (c >= 0x400 && c <= 0x40F) return c + 80;
  return c;
}

bool IsWordChar(uint32_t c) {
  if (c < 0x80) return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
  // Ideographs and kana make words of one character each.
  if (c >= 0x3040 && c < 0xFB00) return false;
  return c >= 0xC0 && c != 0xD7 && c != 0xF7;
}

}  // namespace

PdfTextPage::PdfTextPage(int32_t page, int32_t width, int32_t height)
    : m_page(page), m_width(width), m_height(height) {}

PdfTextPage::~PdfTextPage() {
  for (unsigned i = 0; i < m_links.size(); ++i) PdfMem::free(m_links[i].uri);
}

void PdfTextPage::setLinkList(agg::pod_bvector<PdfTextLink>* entries) {
  if (m_hasLinks) {
    for (unsigned i = 0; i < entries->size(); ++i) PdfMem::free((*entries)[i].uri);
  } else {
    for (unsigned i = 0; i < entries->size(); ++i) m_links.add((*entries)[i]);
    m_hasLinks = true;
  }
  entries->remove_all();
}

void PdfFreeTextHits(agg::pod_bvector<PdfTextHit*>* hits) {
  for (unsigned i = 0; i < hits->size(); ++i) delete (*hits)[i];
  hits->remove_all();
}

bool PdfTextPage::addString(const PdfTextGlyph* glyphs, int32_t count, uintptr_t fontKey) {
  if (glyphs == nullptr || count <= 0 || m_finished) return true;
  float box[4] = {glyphs[0].left, glyphs[0].top, glyphs[0].right, glyphs[0].bottom};
  for (int32_t i = 1; i < count; ++i) {
    box[0] = std::fmin(box[0], glyphs[i].left), box[1] = std::fmin(box[1], glyphs[i].top);
    box[2] = std::fmax(box[2], glyphs[i].right), box[3] = std::fmax(box[3], glyphs[i].bottom);
  }
  // The same string drawn again a little off (fake bold): once is enough.
  if (m_hasPrev && fontKey == m_prevFont && std::fabs(box[0] - m_prevBox[0]) < 3 &&
      std::fabs(box[1] - m_prevBox[1]) < 3 && std::fabs(box[2] - m_prevBox[2]) < 3 &&
      std::fabs(box[3] - m_prevBox[3]) < 3) {
    return true;
  }
  m_hasPrev = true;
  m_prevFont = fontKey;
  for (int k = 0; k < 4; ++k) m_prevBox[k] = box[k];
  const float fs = glyphs[0].fontSize;
  if (!(fs > 0)) return true;
  // Word gaps: a fifth of the size, a seventh in tightly set justified text.
  float threshold = fs / 5;
  int32_t spaces = 0, small = 0, gaps = 0;
  bool wide = false;
  for (int32_t i = 0; i < count; ++i) {
    if (glyphs[i].unicode == 32) ++spaces;
    if (i > 0) {
      float gap = glyphs[i].left - glyphs[i - 1].right;
      ++gaps;
      if (gap < fs / 8) ++small;
      if (gap > threshold + 1) wide = true;
    }
  }
  if (spaces > 0 && count / spaces > 7 && (!wide || small * 3 > gaps * 2)) threshold = fs / 7;
  try {
    for (int32_t i = 0; i < count; ++i) {
      const PdfTextGlyph& g = glyphs[i];
      float prevRight;
      if (i > 0) {
        prevRight = glyphs[i - 1].right;
      } else {
        prevRight = m_chars.size() > 0 ? m_chars[m_chars.size() - 1].right : g.left;
      }
      addChar(g, g.left - prevRight >= threshold, fontKey);
    }
  } catch (const std::bad_alloc&) {
    PdfSetError(-1);
    return false;
  }
  return true;
}

void PdfTextPage::startLine(const PdfTextGlyph& g, uintptr_t fontKey) {
  PdfTextLine l;
  l.left = g.left, l.top = g.top, l.right = g.right, l.bottom = g.bottom;
  l.fontSize = g.fontSize;
  l.firstChar = l.endChar = int32_t(m_chars.size());
  l.block = -1;
  l.mode = g.mode;
  l.font = fontKey;
  m_lines.add(l);
  m_wordOpen = false;
}

bool PdfTextPage::appendChar(const PdfTextGlyph& g, uint32_t code, bool synthetic) {
  PdfTextLine& l = m_lines[m_lines.size() - 1];
  PdfTextChar c;
  c.left = g.left, c.top = g.top, c.right = g.right, c.bottom = g.bottom;
  c.baseline = g.baseline;
  c.fontSize = g.fontSize;
  c.code = code;
  c.line = int32_t(m_lines.size()) - 1;
  c.mode = g.mode;
  c.synthetic = synthetic ? 1 : 0;
  c.color = g.color;
  m_chars.add(c);
  l.endChar = int32_t(m_chars.size());
  l.left = std::fmin(l.left, g.left), l.top = std::fmin(l.top, g.top);
  l.right = std::fmax(l.right, g.right), l.bottom = std::fmax(l.bottom, g.bottom);
  if (g.fontSize > l.fontSize) l.fontSize = g.fontSize;
  return true;
}

void PdfTextPage::addChar(const PdfTextGlyph& g, bool wordBreak, uintptr_t fontKey) {
  if (m_finished || int32_t(m_chars.size()) >= kMaxChars) return;
  if (g.unicode == 32 || g.unicode == 0xA0) {
    m_wordOpen = false;
    return;
  }
  if (g.unicode == 0 || g.unicode > 0xFFFF || !(g.fontSize > 0)) return;
  bool same = false;
  if (m_lines.size() > 0) {
    const PdfTextLine& l = m_lines[m_lines.size() - 1];
    const PdfTextChar* last = l.endChar > l.firstChar ? &m_chars[unsigned(l.endChar - 1)] : nullptr;
    if (l.mode == g.mode && last != nullptr) {
      if (g.mode == 0) {
        same = g.top < l.bottom - 1 && g.bottom > l.top + 1 && g.left >= last->left - 1;
      } else {
        // Down a column: from the line's end on (4 units of overlap at
        // most), not more than 4 units right of it, in the line's font.
        same = g.top >= l.bottom - 4 && g.left <= l.right + 4 && fontKey == l.font;
      }
    }
  }
  if (!same) {
    startLine(g, fontKey);
  } else if (wordBreak || !m_wordOpen) {
    // The gap between two words becomes a space of its own.
    const PdfTextChar& last = m_chars[m_chars.size() - 1];
    PdfTextGlyph gap = g;
    if (g.mode == 0) {
      gap.left = last.right, gap.right = g.left > last.right ? g.left : last.right;
    } else {
      gap.top = last.bottom, gap.bottom = g.top > last.bottom ? g.top : last.bottom;
    }
    appendChar(gap, 32, true);
  }
  appendChar(g, g.unicode, false);
  m_wordOpen = true;
}

void PdfTextPage::joinBlocks(PdfTextCancel cancel, void* data) {
  // Every line starts as a block. A block of horizontal text takes in the
  // nearest other block that overlaps it across and starts at most 20 units
  // before its end and within its line spacing (its size); when that one is
  // more than 29 units away and the block's successor (the next line) is a
  // candidate closer to its centre, the successor is taken instead. A drop
  // cap (one capital letter, taller than the other block) takes nothing in.
  // Every 20 blocks `cancel` is asked; once it says stop, the lines left
  // make a block each. The lines of a block are then put one after the
  // other, blocks in the order of their first lines.
  m_blocks.remove_all();
  const int32_t n = int32_t(m_lines.size());
  if (n == 0) return;
  struct Join {
    float left, top, right, bottom, size;
    int32_t next = -1, last;  // the chain of its lines
    bool gone = false;
  };
  std::vector<Join> j(static_cast<size_t>(n));
  std::vector<int32_t> byTop;
  for (int32_t i = 0; i < n; ++i) {
    const PdfTextLine& l = m_lines[unsigned(i)];
    j[size_t(i)] = {l.left, l.top, l.right, l.bottom, l.fontSize, -1, i, false};
    if (l.mode == 0) byTop.push_back(i);
  }
  std::stable_sort(byTop.begin(), byTop.end(), [&](int32_t a, int32_t b) {
    return m_lines[unsigned(a)].top < m_lines[unsigned(b)].top;
  });
  auto candidate = [&](int32_t i, int32_t k, float* gap) {
    const Join& b = j[size_t(i)];
    const Join& o = j[size_t(k)];
    if (k == i || o.gone || m_lines[unsigned(k)].mode != 0) return false;
    if (o.left >= b.right || o.right <= b.left) return false;
    *gap = o.top - b.bottom;
    return *gap >= -20 && *gap <= b.size;
  };
  bool stopped = false;
  int32_t visited = 0;
  for (int32_t i = 0; i < n && !stopped; ++i) {
    if (j[size_t(i)].gone || m_lines[unsigned(i)].mode != 0) continue;
    if (++visited % 20 == 0 && cancel != nullptr && cancel(data)) {
      stopped = true;
      break;
    }
    for (;;) {
      Join& b = j[size_t(i)];
      int32_t best = -1;
      float bestGap = 0;
      auto from = std::lower_bound(byTop.begin(), byTop.end(), b.bottom - 20, [&](int32_t k, float v) {
        return m_lines[unsigned(k)].top < v;
      });
      for (auto it = from; it != byTop.end(); ++it) {
        float gap = 0;
        if (m_lines[unsigned(*it)].top - b.bottom > b.size) break;
        if (!candidate(i, *it, &gap)) continue;
        if (best < 0 || std::fabs(gap) < std::fabs(bestGap)) best = *it, bestGap = gap;
      }
      if (best < 0) break;
      if (bestGap > 29) {
        int32_t next = i + 1;
        while (next < n && j[size_t(next)].gone) ++next;
        float gap = 0;
        const float centre = (b.left + b.right) / 2;
        auto far = [&](int32_t k) { return std::fabs((j[size_t(k)].left + j[size_t(k)].right) / 2 - centre); };
        if (next < n && next != best && candidate(i, next, &gap) && far(next) < far(best)) best = next;
      }
      // A drop cap: one line of one capital letter, taller than the other.
      const PdfTextLine& first = m_lines[unsigned(i)];
      if (b.next < 0 && first.endChar - first.firstChar == 1) {
        const uint32_t code = m_chars[unsigned(first.firstChar)].code;
        const Join& o = j[size_t(best)];
        if (code >= 'A' && code <= 'Z' && b.bottom - b.top > o.bottom - o.top + 1) break;
      }
      Join& o = j[size_t(best)];
      j[size_t(b.last)].next = best;
      b.last = o.last;
      b.left = std::fmin(b.left, o.left), b.top = std::fmin(b.top, o.top);
      b.right = std::fmax(b.right, o.right), b.bottom = std::fmax(b.bottom, o.bottom);
      b.size = std::fmax(b.size, o.size);
      o.gone = true;
    }
  }
  // The lines block after block, each block's lines one after the other.
  agg::pod_bvector<PdfTextLine> lines;
  agg::pod_bvector<PdfTextChar> chars;
  for (int32_t i = 0; i < n; ++i) {
    if (j[size_t(i)].gone) continue;
    PdfTextBlock block;
    block.firstLine = int32_t(lines.size());
    bool any = false;
    for (int32_t li = i; li >= 0; li = j[size_t(li)].next) {
      PdfTextLine l = m_lines[unsigned(li)];
      const int32_t first = int32_t(chars.size());
      for (int32_t c = l.firstChar; c < l.endChar; ++c) {
        PdfTextChar ch = m_chars[unsigned(c)];
        ch.line = int32_t(lines.size());
        chars.add(ch);
      }
      l.firstChar = first;
      l.endChar = int32_t(chars.size());
      l.block = int32_t(m_blocks.size());
      if (!any) {
        block.left = l.left, block.top = l.top, block.right = l.right, block.bottom = l.bottom;
        any = true;
      }
      block.left = std::fmin(block.left, l.left), block.top = std::fmin(block.top, l.top);
      block.right = std::fmax(block.right, l.right), block.bottom = std::fmax(block.bottom, l.bottom);
      lines.add(l);
    }
    block.endLine = int32_t(lines.size());
    m_blocks.add(block);
  }
  m_lines = lines;
  m_chars = chars;
}

void PdfTextPage::finish(PdfTextCancel cancel, void* data, bool textOnly) {
  if (m_finished) return;
  mergeWords();
  m_finished = true;
  // Once asked to stop, the answer holds: no stage asks again.
  struct Latch {
    PdfTextCancel cancel;
    void* data;
    bool stopped;
  } latch = {cancel, data, false};
  PdfTextCancel ask = [](void* p) {
    auto* l = static_cast<Latch*>(p);
    if (!l->stopped && l->cancel != nullptr && l->cancel(l->data)) l->stopped = true;
    return l->stopped;
  };
  try {
    joinBlocks(ask, &latch);
    auto stop = [&] { return ask(&latch); };
    bool going = !stop() && chainBlocks(ask, &latch) && !stop();
    if (going && !textOnly) going = findTables(ask, &latch) && !stop();
    buildFlows();
    if (going && !textOnly) {
      assignBackgrounds();
      attachUnderlines();
      addGraphicsFlow();
      addPictureFlows();
      orderColumns(ask, &latch);
    }
    buildText();
  } catch (const std::bad_alloc&) {
    PdfSetError(-1);
    m_text = KrString();
    m_charOfIndex.remove_all();
    m_indexOfChar.remove_all();
  }
}

void PdfTextPage::buildText() {
  // One unit per character and one per line break, flow after flow in
  // reading order: the blocks of text and table flows, their lines, their
  // characters.
  const unsigned n = m_chars.size() + m_lines.size();
  m_charOfIndex.remove_all();
  m_indexOfChar.remove_all();
  if (n == 0) return;
  for (unsigned i = 0; i < m_chars.size(); ++i) m_indexOfChar.add(-1);
  agg::pod_bvector<KrChar> units;
  auto addBlock = [&](const PdfTextBlock& b) {
    for (int32_t li = b.firstLine; li < b.endLine; ++li) {
      const PdfTextLine& l = m_lines[unsigned(li)];
      for (int32_t ci = l.firstChar; ci < l.endChar; ++ci) {
        m_indexOfChar[unsigned(ci)] = int32_t(m_charOfIndex.size());
        units.add(KrChar(uint16_t(m_chars[unsigned(ci)].code)));
        m_charOfIndex.add(ci);
      }
      units.add(KrChar(uint16_t(li + 1 == b.endLine ? 10 : 32)));
      m_charOfIndex.add(-1);
    }
  };
  for (unsigned f = 0; f < m_flows.size(); ++f) {
    const PdfTextFlow& flow = m_flows[f];
    if (flow.kind != kPdfFlowText && flow.kind != kPdfFlowTable) continue;
    for (int32_t k = 0; k < flow.memberCount; ++k) {
      addBlock(m_blocks[unsigned(m_members[unsigned(flow.firstMember + k)])]);
    }
  }
  if (units.size() == 0) return;
  agg::pod_array<KrChar> flat(units.size());
  units.serialize(reinterpret_cast<agg::int8u*>(&flat[0]));
  m_text = KrString(&flat[0], units.size());
}

const PdfTextChar* PdfTextPage::charOfIndex(int32_t i) const {
  if (i < 0 || unsigned(i) >= m_charOfIndex.size()) return nullptr;
  int32_t c = m_charOfIndex[unsigned(i)];
  return c >= 0 ? &m_chars[unsigned(c)] : nullptr;
}

void PdfTextPage::lineRects(int32_t first, int32_t end, agg::pod_bvector<float>* out) const {
  int32_t line = -1;
  float r[4] = {0, 0, 0, 0};
  auto flush = [&]() {
    if (line < 0) return;
    out->add(r[0]);
    out->add(r[1]);
    out->add(r[2] - r[0]);
    out->add(r[3] - r[1]);
  };
  for (int32_t i = first < 0 ? 0 : first; i < end; ++i) {
    const PdfTextChar* c = charOfIndex(i);
    if (c == nullptr) continue;
    if (c->line != line) {
      flush();
      line = c->line;
      r[0] = c->left, r[1] = c->top, r[2] = c->right, r[3] = c->bottom;
    } else {
      r[0] = std::fmin(r[0], c->left), r[1] = std::fmin(r[1], c->top);
      r[2] = std::fmax(r[2], c->right), r[3] = std::fmax(r[3], c->bottom);
    }
  }
  flush();
}

bool PdfTextPage::findAll(const KrChar* needle, int32_t length, bool matchCase, bool wholeWord,
                          agg::pod_bvector<PdfTextHit*>* out) const {
  const int32_t n = m_text.length();
  if (needle == nullptr || length <= 0 || n < length) return true;
  const KrChar* t = m_text.unicode();
  auto at = [&](int32_t i) { return uint32_t(t[i].ucs); };
  auto same = [&](uint32_t a, uint32_t b) { return matchCase ? a == b : Fold(a) == Fold(b); };
  for (int32_t i = 0; i + length <= n; ++i) {
    int32_t k = 0;
    while (k < length && same(at(i + k), needle[k].ucs)) ++k;
    if (k < length) continue;
    if (wholeWord && ((i > 0 && IsWordChar(at(i - 1)) && IsWordChar(needle[0].ucs)) ||
                      (i + length < n && IsWordChar(at(i + length)) &&
                       IsWordChar(needle[length - 1].ucs)))) {
      continue;
    }
    PdfTextHit* hit = new PdfTextHit();
    if (hit == nullptr) {
      PdfSetError(-1);
      return false;
    }
    hit->page = m_page;
    hit->first = i, hit->end = i + length;
    try {
      lineRects(i, i + length, &hit->rects);
      out->add(hit);
    } catch (const std::bad_alloc&) {
      delete hit;
      PdfSetError(-1);
      return false;
    }
  }
  return true;
}

int32_t PdfTextPage::hitTest(float x, float y) const {
  // A character lies inside its line's box: lines the point misses are
  // passed over whole.
  for (unsigned li = 0; li < m_lines.size(); ++li) {
    const PdfTextLine& l = m_lines[li];
    if (x < l.left || x > l.right || y < l.top || y > l.bottom) continue;
    for (int32_t i = l.firstChar; i < l.endChar; ++i) {
      const PdfTextChar& c = m_chars[unsigned(i)];
      if (x >= c.left && x <= c.right && y >= c.top && y <= c.bottom) return 1;
    }
  }
  return 0;
}

int32_t PdfTextPage::nearestIndex(float x, float y) const {
  // The distance to a line's box is at most that to any centre in it: a
  // line no nearer than the best so far is passed over. Of equal
  // distances the first in text order wins.
  int32_t best = -1;
  double bestDistance = 1e300;
  for (unsigned li = 0; li < m_lines.size(); ++li) {
    const PdfTextLine& l = m_lines[li];
    const double bx = x < l.left ? l.left - x : x > l.right ? x - l.right : 0;
    const double by = y < l.top ? l.top - y : y > l.bottom ? y - l.bottom : 0;
    if (bx * bx + by * by > bestDistance) continue;
    for (int32_t c = l.firstChar; c < l.endChar; ++c) {
      const int32_t index = indexOfChar(c);
      if (index < 0) continue;
      const PdfTextChar& ch = m_chars[unsigned(c)];
      const double dx = (ch.left + ch.right) * 0.5 - x, dy = (ch.top + ch.bottom) * 0.5 - y;
      const double d = dx * dx + dy * dy;
      if (d < bestDistance || (d == bestDistance && index < best)) bestDistance = d, best = index;
    }
  }
  return best;
}

void PdfTextPage::rangeBetween(float ax, float ay, float bx, float by, bool words, int32_t* first,
                               int32_t* end) const {
  *first = *end = 0;
  int32_t a = nearestIndex(ax, ay), b = nearestIndex(bx, by);
  if (a < 0 || b < 0) return;
  if (b < a) {
    std::swap(a, b);
    std::swap(ax, bx);
    std::swap(ay, by);
  }
  const int32_t n = m_text.length();
  const KrChar* t = m_text.unicode();
  int32_t s = a, e = b;
  if (words) {
    while (s > 0 && IsWordChar(t[s - 1].ucs) && IsWordChar(t[s].ucs)) --s;
    while (e + 1 < n && IsWordChar(t[e + 1].ucs) && IsWordChar(t[e].ucs)) ++e;
  } else {
    // A point past a character's middle (in its line's direction) starts
    // after it, one before the middle ends before it.
    const PdfTextChar* ca = charOfIndex(a);
    const PdfTextChar* cb = charOfIndex(b);
    const bool aAfter = ca->mode == 0 ? ax > (ca->left + ca->right) * 0.5f
                                      : ay > (ca->top + ca->bottom) * 0.5f;
    const bool bBefore = cb->mode == 0 ? bx < (cb->left + cb->right) * 0.5f
                                       : by < (cb->top + cb->bottom) * 0.5f;
    if (a == b) {
      // One character: only when the points lie on both sides of its middle.
      const bool bAfter = !bBefore;
      if (aAfter == bAfter) return;
    } else {
      if (aAfter) ++s;
      if (bBefore) --e;
    }
  }
  if (s > e) return;
  *first = s, *end = e + 1;
}

float PdfTextPage::rangeRight(int32_t first, int32_t end) const {
  const int32_t n = int32_t(m_charOfIndex.size());
  if (first < 0) first = 0;
  if (end > n) end = n;
  int32_t last = end - 1;
  while (last >= first && charOfIndex(last) == nullptr) --last;
  if (last < first) return -1;
  // The last rectangle is the union of the range's characters in the
  // block of its last character.
  const int32_t block = m_lines[unsigned(charOfIndex(last)->line)].block;
  float right = -1;
  for (int32_t i = first; i <= last; ++i) {
    const PdfTextChar* c = charOfIndex(i);
    if (c == nullptr || m_lines[unsigned(c->line)].block != block) continue;
    right = std::max(right, std::max(c->left, c->right));
  }
  return right;
}

KrString PdfTextPage::rangeText(int32_t first, int32_t end) const {
  const int32_t n = m_text.length();
  if (first < 0) first = 0;
  if (end > n) end = n;
  if (first >= end) return KrString();
  return KrString(m_text.unicode() + first, uint32_t(end - first));
}

void PdfTextPage::moveRange(int32_t anchor, int32_t key, float right, int32_t* first,
                            int32_t* end) const {
  const int32_t n = int32_t(m_charOfIndex.size());
  if (n == 0 || *end <= *first || key < 276 || key > 279) return;
  const int32_t last = n - 1;  // the page's last index (its final line break)
  if (key == 279 && *end - 1 >= last) return;
  // The end away from the anchor moves; `m` is the index it holds (the
  // range's last index, or its first when the anchor is the range's end).
  const bool fromStart = anchor == *end;
  const int32_t fixed = fromStart ? *end : *first;
  const int32_t m = fromStart ? *first : *end - 1;
  auto isBreak = [&](int32_t i) { return i >= 0 && i < n && m_charOfIndex[unsigned(i)] < 0; };
  int32_t to = -1;
  if (key == 278 || key == 279) {
    const PdfTextChar* c = charOfIndex(m);
    if (c == nullptr) {
      // On a line break: over it and the character beyond it.
      to = key == 278 ? (m > 1 ? m - 2 : 0) : (m + 1 >= last ? last : m + 2);
    } else {
      const PdfTextChar* beside = charOfIndex(key == 278 ? m - 1 : m + 1);
      if (beside != nullptr && beside->line == c->line) {
        to = key == 278 ? m - 1 : m + 1;
      } else if (key == 278) {
        // A line's first character: the last one of the line before.
        if (isBreak(m - 1) && charOfIndex(m - 2) != nullptr) to = m - 2;
      } else if (isBreak(m + 1) && charOfIndex(m + 2) != nullptr) {
        to = m + 2;  // a line's last character: the first one of the next
      } else {
        to = m + 1 >= last ? last : m + 2;
      }
    }
  } else {
    // Up and down go to the text block before or after the moving end's
    // one in reading order: there the last character, from the last line
    // upwards and each line from its end, whose right edge is not right of
    // `right` (the right edge of the selection's last rectangle).
    int32_t at = m;
    while (at > 0 && isBreak(at)) --at;
    const PdfTextChar* c = charOfIndex(at);
    if (c == nullptr) return;
    const int32_t block = m_lines[unsigned(c->line)].block;
    const int32_t step = key == 277 ? 1 : -1;
    int32_t target = -1;
    for (int32_t i = at + step; i >= 0 && i < n; i += step) {
      const PdfTextChar* d = charOfIndex(i);
      if (d != nullptr && m_lines[unsigned(d->line)].block != block) {
        target = m_lines[unsigned(d->line)].block;
        break;
      }
    }
    if (target < 0) return;
    const PdfTextBlock& b = m_blocks[unsigned(target)];
    for (int32_t li = b.endLine - 1; to < 0 && li >= b.firstLine; --li) {
      const PdfTextLine& l = m_lines[unsigned(li)];
      for (int32_t ch = l.endChar - 1; ch >= l.firstChar; --ch) {
        const int32_t index = indexOfChar(ch);
        if (index >= 0 && m_chars[unsigned(ch)].right <= right) {
          to = index;
          break;
        }
      }
    }
  }
  if (to < 0) return;
  // The index reached joins the range on the anchor's far side: a move
  // past the anchor turns the range over to its other side.
  if (to >= fixed) {
    *first = fixed, *end = to + 1;
  } else {
    *first = to, *end = fixed;
  }
}
