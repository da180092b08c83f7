// The layout analysis of a page's text, after the builder has made lines
// and blocks: blocks are chained down their columns, ruled boxes become
// tables, the blocks become flows, and flows learn their background colour,
// their underlines and, with the pictures and other drawings, their reading
// order across columns.
//
// Pages may carry tens of thousands of glyphs, rules and shapes. No stage
// compares every item with every other: neighbours are looked up in lists
// sorted by position (blocks, rules) or in a coarse grid over the page
// (filled shapes, pictures, flows), and the results stay with the page.
#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "pdf/base/PdfFoundation.h"
#include "pdf/viewer/PdfTextPage.h"

namespace {

// Blocks further apart than this are no neighbours in a column.
constexpr float kChainReach = 101;
// How close a rule or a block must come to a growing table's box.
constexpr float kTableReach = 10;
// How close an underline lies to the text it is under.
constexpr float kUnderlineReach = 6;
// A picture flow needs a picture at least this wide and high.
constexpr float kPictureFlowSide = 151;
// Column ordering looks at no more flows than this.
constexpr unsigned kMaxOrderedFlows = 100;
constexpr int32_t kMaxPasses = 50;
// Gutters are found in a histogram of bins this wide.
constexpr int32_t kBin = 30;

struct Box {
  float left, top, right, bottom;
};

// Boxes filed by the grid cells they cover; boxes covering many cells are
// kept apart and met by every query.
class BoxGrid {
 public:
  static constexpr float kCell = 256;
  static constexpr int32_t kMaxCellsPerBox = 64;

  BoxGrid(float width, float height)
      : m_cols(Cells(width)), m_rows(Cells(height)), m_cells(size_t(m_cols) * size_t(m_rows)) {}

  void add(const Box& b, int32_t id) {
    const int32_t c0 = Cell(b.left, m_cols), c1 = Cell(b.right, m_cols);
    const int32_t r0 = Cell(b.top, m_rows), r1 = Cell(b.bottom, m_rows);
    if (int64_t(c1 - c0 + 1) * (r1 - r0 + 1) > kMaxCellsPerBox) {
      m_large.push_back(id);
      return;
    }
    for (int32_t r = r0; r <= r1; ++r) {
      for (int32_t c = c0; c <= c1; ++c) m_cells[size_t(r) * size_t(m_cols) + size_t(c)].push_back(id);
    }
  }
  // Calls `each` (id) for every box filed where (x, y) lies, and the large ones.
  template <class F>
  void at(float x, float y, F&& each) const {
    for (int32_t id : m_large) each(id);
    if (!std::isfinite(x) || !std::isfinite(y)) return;
    const std::vector<int32_t>& cell =
        m_cells[size_t(Cell(y, m_rows)) * size_t(m_cols) + size_t(Cell(x, m_cols))];
    for (int32_t id : cell) each(id);
  }

 private:
  static int32_t Cells(float extent) {
    const double n = std::ceil(double(extent > 1 ? extent : 1) / kCell);
    return int32_t(n < 1 ? 1 : n > 4096 ? 4096 : n);
  }
  static int32_t Cell(float v, int32_t n) {
    const double c = std::floor(double(v) / kCell);
    return !(c >= 0) ? 0 : c >= n ? n - 1 : int32_t(c);
  }
  int32_t m_cols, m_rows;
  std::vector<std::vector<int32_t>> m_cells;
  std::vector<int32_t> m_large;
};

bool IsDigit(uint32_t c) { return c >= '0' && c <= '9'; }
bool IsLower(uint32_t c) { return c >= 'a' && c <= 'z'; }
bool IsUpper(uint32_t c) { return c >= 'A' && c <= 'Z'; }

// A list marker: only digits, or only lower-case, or only upper-case letters.
bool IsMarker(const uint32_t* s, int32_t n) {
  if (n <= 0) return false;
  bool digits = true, lower = true, upper = true;
  for (int32_t i = 0; i < n; ++i) {
    digits = digits && IsDigit(s[i]);
    lower = lower && IsLower(s[i]);
    upper = upper && IsUpper(s[i]);
  }
  return digits || lower || upper;
}

bool White(uint32_t c) { return (c & 0xFFFFFFu) == 0xFFFFFFu; }

}  // namespace

// ---- list markers ---------------------------------------------------------------------------

bool PdfTextPage::isListItem(int32_t block) const {
  if (block < 0 || unsigned(block) >= m_blocks.size()) return false;
  const PdfTextBlock& b = m_blocks[unsigned(block)];
  if (b.endLine <= b.firstLine) return false;
  const PdfTextLine& l = m_lines[unsigned(b.firstLine)];
  // The first characters of the line (word gaps count as spaces).
  uint32_t s[16];
  int32_t n = 0;
  for (int32_t c = l.firstChar; c < l.endChar && n < 16; ++c) s[n++] = m_chars[unsigned(c)].code;
  const int32_t lineLength = l.endChar - l.firstChar;
  if (n == 0) return false;
  const uint32_t first = s[0];
  if (first == '-' || first == 8226 || first == '*' || first == '>' || first == 150 || first == 151) {
    return true;
  }
  if (first == 'o' && lineLength == 1) return true;
  // The marker: between brackets, else up to ")" or a final ".".
  int32_t close = -1;
  for (int32_t i = 0; i < n; ++i) {
    if (s[i] == ')' || s[i] == ']') {
      close = i;
      break;
    }
    if (s[i] == ' ') break;
  }
  if ((first == '[' && close >= 2 && s[close] == ']') || (first == '(' && close >= 2 && s[close] == ')')) {
    return IsMarker(s + 1, close - 1);
  }
  if (close > 0 && s[close] == ')') return IsMarker(s, close);
  // Up to the first space: "12." or "iv." (or a marker of one or two
  // characters alone).
  int32_t word = 0;
  while (word < n && s[word] != ' ') ++word;
  if (word >= 2 && s[word - 1] == '.') return IsMarker(s, word - 1);
  return word <= 2 && word < n && IsMarker(s, word) && IsDigit(s[0]);
}

// ---- chaining -------------------------------------------------------------------------------

bool PdfTextPage::chainBlocks(PdfTextCancel cancel, void* data) {
  const int32_t n = int32_t(m_blocks.size());
  for (unsigned i = 0; i < m_blocks.size(); ++i) m_blocks[i].above = m_blocks[i].below = -1;
  if (n < 2) return true;
  auto modeOf = [&](int32_t b) { return m_lines[unsigned(m_blocks[unsigned(b)].firstLine)].mode; };
  // Horizontal blocks by top and by bottom, so that the neighbours within
  // reach of a block are a short run of each list.
  std::vector<int32_t> byTop, byBottom;
  for (int32_t b = 0; b < n; ++b) {
    if (modeOf(b) == 0) byTop.push_back(b), byBottom.push_back(b);
  }
  std::stable_sort(byTop.begin(), byTop.end(),
            [&](int32_t a, int32_t b) { return m_blocks[unsigned(a)].top < m_blocks[unsigned(b)].top; });
  std::stable_sort(byBottom.begin(), byBottom.end(), [&](int32_t a, int32_t b) {
    return m_blocks[unsigned(a)].bottom < m_blocks[unsigned(b)].bottom;
  });
  std::vector<int32_t> up(static_cast<size_t>(n), -1), down(static_cast<size_t>(n), -1);
  std::vector<float> gapUp(static_cast<size_t>(n), 0), gapDown(static_cast<size_t>(n), 0);
  for (int32_t i = 0; i < n; ++i) {
    if (i % 64 == 63 && cancel != nullptr && cancel(data)) return false;
    const PdfTextBlock& b = m_blocks[unsigned(i)];
    const uint8_t mode = modeOf(i);
    if (mode == 0) {
      // Below: tops from b's bottom down to the reach.
      auto from = std::lower_bound(byTop.begin(), byTop.end(), b.bottom - 1, [&](int32_t k, float v) {
        return m_blocks[unsigned(k)].top < v;
      });
      float best = kChainReach;
      for (auto it = from; it != byTop.end(); ++it) {
        const PdfTextBlock& o = m_blocks[unsigned(*it)];
        if (o.top - b.bottom >= best) break;
        if (*it == i || o.left >= b.right || o.right <= b.left) continue;
        best = std::fmax(0.0f, o.top - b.bottom), down[size_t(i)] = *it;
      }
      gapDown[size_t(i)] = best;
      // Above: bottoms from b's top up to the reach.
      auto to = std::upper_bound(byBottom.begin(), byBottom.end(), b.top + 1, [&](float v, int32_t k) {
        return v < m_blocks[unsigned(k)].bottom;
      });
      best = kChainReach;
      for (auto it = to; it != byBottom.begin();) {
        --it;
        const PdfTextBlock& o = m_blocks[unsigned(*it)];
        if (b.top - o.bottom >= best) break;
        if (*it == i || o.left >= b.right || o.right <= b.left) continue;
        best = std::fmax(0.0f, b.top - o.bottom), up[size_t(i)] = *it;
      }
      gapUp[size_t(i)] = best;
    } else if (mode == 14) {
      // Vertical text reads its columns from right to left: the block
      // before lies to the right, the one after to the left.
      float bestLeft = kChainReach, bestRight = kChainReach;
      for (int32_t k = 0; k < n; ++k) {
        const PdfTextBlock& o = m_blocks[unsigned(k)];
        if (k == i || modeOf(k) != 14 || o.top >= b.bottom || o.bottom <= b.top) continue;
        if (o.right <= b.left + 1 && b.left - o.right < bestLeft) {
          bestLeft = std::fmax(0.0f, b.left - o.right), down[size_t(i)] = k;
        }
        if (o.left >= b.right - 1 && o.left - b.right < bestRight) {
          bestRight = std::fmax(0.0f, o.left - b.right), up[size_t(i)] = k;
        }
      }
      gapDown[size_t(i)] = bestLeft, gapUp[size_t(i)] = bestRight;
    }
  }
  // Only mutual links count.
  for (int32_t i = 0; i < n; ++i) {
    PdfTextBlock& b = m_blocks[unsigned(i)];
    if (up[size_t(i)] >= 0 && down[size_t(up[size_t(i)])] == i) b.above = up[size_t(i)];
    if (down[size_t(i)] >= 0 && up[size_t(down[size_t(i)])] == i) b.below = down[size_t(i)];
  }
  auto cut = [&](int32_t upper, int32_t lower) {
    if (upper >= 0 && m_blocks[unsigned(upper)].below == lower) m_blocks[unsigned(upper)].below = -1;
    if (lower >= 0 && m_blocks[unsigned(lower)].above == upper) m_blocks[unsigned(lower)].above = -1;
  };
  // A block between two others stays with the nearer one when the gaps
  // differ by more than a quarter.
  for (int32_t i = 0; i < n; ++i) {
    PdfTextBlock& b = m_blocks[unsigned(i)];
    if (b.above < 0 || b.below < 0) continue;
    const float ga = gapUp[size_t(i)], gb = gapDown[size_t(i)];
    if (ga > gb + gb / 4) {
      cut(b.above, i);
    } else if (gb > ga + ga / 4) {
      cut(i, b.below);
    }
  }
  // A list item starts afresh.
  for (int32_t i = 0; i < n; ++i) {
    if (m_blocks[unsigned(i)].above >= 0 && isListItem(i)) cut(m_blocks[unsigned(i)].above, i);
  }
  // Each chain: blocks that stray from the chain's edges by more than a
  // line (or are set off on both sides) start chains of their own.
  for (int32_t head = 0; head < n; ++head) {
    if (m_blocks[unsigned(head)].above >= 0 || m_blocks[unsigned(head)].below < 0) continue;
    float left = m_blocks[unsigned(head)].left, right = m_blocks[unsigned(head)].right;
    int32_t prev = head;
    bool firstPair = true;
    for (int32_t guard = 0; m_blocks[unsigned(prev)].below >= 0 && guard < n; ++guard) {
      const int32_t next = m_blocks[unsigned(prev)].below;
      const PdfTextBlock& p = m_blocks[unsigned(prev)];
      const PdfTextBlock& q = m_blocks[unsigned(next)];
      const PdfTextLine& line = m_lines[unsigned(q.firstLine)];
      const float lineHeight = line.bottom - line.top;
      const float offLeft = std::fabs(q.left - left), offRight = std::fabs(right - q.right);
      const float offset = firstPair ? offLeft : std::fmin(offLeft, offRight);
      const bool strays = lineHeight + 20 < offset;
      const bool aside = std::fabs(q.left - p.left) >= 31 && std::fabs(q.right - p.right) >= 31;
      if (strays || aside) {
        cut(prev, next);
        break;
      }
      left = std::fmin(left, q.left), right = std::fmax(right, q.right);
      firstPair = false;
      prev = next;
    }
  }
  return true;
}

// ---- tables ---------------------------------------------------------------------------------

bool PdfTextPage::findTables(PdfTextCancel cancel, void* data) {
  const int32_t n = int32_t(m_rules.size());
  if (n < 6) return true;
  std::vector<int32_t> byTop(static_cast<size_t>(n));
  for (int32_t i = 0; i < n; ++i) byTop[size_t(i)] = i;
  std::stable_sort(byTop.begin(), byTop.end(),
            [&](int32_t a, int32_t b) { return m_rules[unsigned(a)].top < m_rules[unsigned(b)].top; });
  std::vector<uint8_t> tried(static_cast<size_t>(n), 0), inBox(static_cast<size_t>(n), 0);
  std::vector<int32_t> members;
  for (int32_t seed = 0; seed < n; ++seed) {
    if (m_rules[unsigned(seed)].used || tried[size_t(seed)]) continue;
    Box box = {m_rules[unsigned(seed)].left, m_rules[unsigned(seed)].top,
               m_rules[unsigned(seed)].right, m_rules[unsigned(seed)].bottom};
    members.assign(1, seed);
    inBox[size_t(seed)] = 1;
    // Grow the box by every group that comes near it, until it stops.
    for (bool grew = true; grew;) {
      grew = false;
      if (cancel != nullptr && cancel(data)) {
        for (int32_t m : members) inBox[size_t(m)] = 0;
        return false;
      }
      for (int32_t k : byTop) {
        const PdfTextRuleGroup& g = m_rules[unsigned(k)];
        if (g.top > box.bottom + kTableReach) break;
        if (inBox[size_t(k)] || g.used || g.bottom < box.top - kTableReach ||
            g.right < box.left - kTableReach || g.left > box.right + kTableReach) {
          continue;
        }
        inBox[size_t(k)] = 1;
        members.push_back(k);
        box.left = std::fmin(box.left, g.left), box.top = std::fmin(box.top, g.top);
        box.right = std::fmax(box.right, g.right), box.bottom = std::fmax(box.bottom, g.bottom);
        grew = true;
      }
    }
    int32_t across = 0, down = 0;
    for (int32_t m : members) {
      tried[size_t(m)] = 1;
      inBox[size_t(m)] = 0;
      (m_rules[unsigned(m)].vertical ? down : across) += 1;
    }
    if (across < 2 || down < 2 || across + down < 6) continue;
    // A table: its rules, the shapes inside it and the blocks within reach.
    const int32_t flow = int32_t(m_flows.size());
    openFlow(kPdfFlowTable, box.left, box.top, box.right, box.bottom);
    for (int32_t k = 0; k < n; ++k) {
      PdfTextRuleGroup& g = m_rules[unsigned(k)];
      if (!g.used && g.left >= box.left - 1 && g.right <= box.right + 1 && g.top >= box.top - 1 &&
          g.bottom <= box.bottom + 1) {
        g.used = 1;
      }
    }
    for (unsigned i = 0; i < m_graphics.size(); ++i) {
      PdfTextGraphic& g = m_graphics[i];
      if (g.left >= box.left - 1 && g.right <= box.right + 1 && g.top >= box.top - 1 &&
          g.bottom <= box.bottom + 1) {
        g.used = 1;
      }
    }
    for (unsigned b = 0; b < m_blocks.size(); ++b) {
      PdfTextBlock& block = m_blocks[b];
      if (block.flow >= 0 || block.right < box.left - kTableReach ||
          block.left > box.right + kTableReach || block.bottom < box.top - kTableReach ||
          block.top > box.bottom + kTableReach) {
        continue;
      }
      if (block.above >= 0) m_blocks[unsigned(block.above)].below = -1;
      if (block.below >= 0) m_blocks[unsigned(block.below)].above = -1;
      block.above = block.below = -1;
      block.flow = flow;
      addMember(int32_t(b));
      PdfTextFlow& f = m_flows[unsigned(flow)];
      f.left = std::fmin(f.left, block.left), f.top = std::fmin(f.top, block.top);
      f.right = std::fmax(f.right, block.right), f.bottom = std::fmax(f.bottom, block.bottom);
    }
  }
  return true;
}

// ---- flows ----------------------------------------------------------------------------------

void PdfTextPage::openFlow(int32_t kind, float left, float top, float right, float bottom) {
  PdfTextFlow f;
  f.left = left, f.top = top, f.right = right, f.bottom = bottom;
  f.kind = kind;
  f.member = -1;
  f.firstMember = int32_t(m_members.size());
  f.memberCount = 0;
  f.color = 0;
  m_flows.add(f);
}

void PdfTextPage::addMember(int32_t member) {
  // Members of a flow stay together: only the last flow takes new ones.
  PdfTextFlow& f = m_flows[m_flows.size() - 1];
  if (f.memberCount == 0) f.member = member;
  m_members.add(member);
  ++f.memberCount;
}

void PdfTextPage::buildFlows() {
  // Table flows keep their members together; their blocks were added as
  // each table was found, so the member list is in flow order already.
  const int32_t n = int32_t(m_blocks.size());
  for (int32_t b = 0; b < n; ++b) {
    if (m_blocks[unsigned(b)].flow >= 0) continue;
    // The chain's first block not placed yet starts the flow.
    int32_t head = b;
    for (int32_t guard = 0; guard < n; ++guard) {
      const int32_t up = m_blocks[unsigned(head)].above;
      if (up < 0 || m_blocks[unsigned(up)].flow >= 0) break;
      head = up;
    }
    const PdfTextBlock& h = m_blocks[unsigned(head)];
    const int32_t flow = int32_t(m_flows.size());
    openFlow(kPdfFlowText, h.left, h.top, h.right, h.bottom);
    for (int32_t k = head, guard = 0; k >= 0 && guard < n; k = m_blocks[unsigned(k)].below, ++guard) {
      PdfTextBlock& block = m_blocks[unsigned(k)];
      if (block.flow >= 0) break;
      block.flow = flow;
      addMember(k);
      PdfTextFlow& f = m_flows[unsigned(flow)];
      f.left = std::fmin(f.left, block.left), f.top = std::fmin(f.top, block.top);
      f.right = std::fmax(f.right, block.right), f.bottom = std::fmax(f.bottom, block.bottom);
    }
  }
}

void PdfTextPage::assignBackgrounds() {
  BoxGrid fills{float(m_width), float(m_height)}, pictures{float(m_width), float(m_height)};
  for (unsigned i = 0; i < m_graphics.size(); ++i) {
    const PdfTextGraphic& g = m_graphics[i];
    if (g.filled) fills.add({g.left, g.top, g.right, g.bottom}, int32_t(i));
  }
  for (unsigned i = 0; i < m_images.size(); ++i) {
    const PdfTextImage& im = m_images[i];
    pictures.add({im.left, im.top, im.right, im.bottom}, int32_t(i));
  }
  for (unsigned f = 0; f < m_flows.size(); ++f) {
    PdfTextFlow& flow = m_flows[f];
    const float cx = (flow.left + flow.right) / 2, cy = (flow.top + flow.bottom) / 2;
    const double least = 30.0 * (flow.right - flow.left);
    // The filled shape behind the flow drawn last gives its colour.
    int32_t best = -1;
    fills.at(cx, cy, [&](int32_t i) {
      const PdfTextGraphic& g = m_graphics[unsigned(i)];
      if (cx < g.left || cx > g.right || cy < g.top || cy > g.bottom) return;
      if (double(g.right - g.left) * (g.bottom - g.top) <= least) return;
      if (best < 0 || g.order > m_graphics[unsigned(best)].order) best = i;
    });
    if (best >= 0) {
      flow.color = m_graphics[unsigned(best)].color;
      m_graphics[unsigned(best)].decoration = 1;  // a background, no drawing of its own
    }
    if (flow.kind != kPdfFlowText || flow.memberCount == 0) continue;
    // White text on a picture with nothing white behind it: the reflow
    // shows it on black.
    bool onPicture = false;
    pictures.at(cx, cy, [&](int32_t i) {
      const PdfTextImage& im = m_images[unsigned(i)];
      if (cx < im.left || cx > im.right || cy < im.top || cy > im.bottom) return;
      if (double(im.right - im.left) * (im.bottom - im.top) > least) onPicture = true;
    });
    if (!onPicture) continue;
    const PdfTextBlock& b = m_blocks[unsigned(flow.member)];
    const PdfTextLine& l = m_lines[unsigned(b.firstLine)];
    const uint32_t text = l.endChar > l.firstChar ? m_chars[unsigned(l.firstChar)].color : 0;
    if ((flow.color == 0 || White(flow.color)) && White(text)) flow.color = 0xFF000000u;
  }
}

void PdfTextPage::attachUnderlines() {
  BoxGrid flows{float(m_width), float(m_height)};
  for (unsigned f = 0; f < m_flows.size(); ++f) {
    const PdfTextFlow& flow = m_flows[f];
    if (flow.kind == kPdfFlowText) flows.add({flow.left, flow.top, flow.right, flow.bottom}, int32_t(f));
  }
  for (unsigned r = 0; r < m_rules.size(); ++r) {
    const PdfTextRuleGroup& line = m_rules[r];
    if (line.vertical || line.used) continue;
    const float x = line.left + kUnderlineReach;
    int32_t found = -1;
    flows.at(x, line.top, [&](int32_t f) {
      const PdfTextFlow& flow = m_flows[unsigned(f)];
      if (found >= 0 || x < flow.left || x > flow.right) return;
      if (flow.top > line.top || flow.bottom + kUnderlineReach < line.bottom) return;
      found = f;
    });
    if (found < 0) continue;
    const PdfTextFlow& flow = m_flows[unsigned(found)];
    for (int32_t k = 0; k < flow.memberCount; ++k) {
      PdfTextBlock& b = m_blocks[unsigned(m_members[unsigned(flow.firstMember + k)])];
      const bool across = b.left - kUnderlineReach <= line.right && line.left <= b.right + kUnderlineReach;
      const bool near = line.top <= b.bottom + kUnderlineReach && line.bottom >= b.top;
      if (across && near) b.underline = int32_t(r);
    }
  }
}

void PdfTextPage::addGraphicsFlow() {
  bool open = false;
  for (unsigned i = 0; i < m_graphics.size(); ++i) {
    const PdfTextGraphic& g = m_graphics[i];
    if (g.used || g.decoration) continue;
    if (!open) {
      openFlow(kPdfFlowGraphics, g.left, g.top, g.right, g.bottom);
      open = true;
    }
    addMember(int32_t(i));
    PdfTextFlow& f = m_flows[m_flows.size() - 1];
    f.left = std::fmin(f.left, g.left), f.top = std::fmin(f.top, g.top);
    f.right = std::fmax(f.right, g.right), f.bottom = std::fmax(f.bottom, g.bottom);
  }
}

void PdfTextPage::addPictureFlows() {
  for (unsigned i = 0; i < m_images.size(); ++i) {
    const PdfTextImage& image = m_images[i];
    if (image.right - image.left < kPictureFlowSide || image.bottom - image.top < kPictureFlowSide) {
      continue;
    }
    openFlow(kPdfFlowPicture, image.left, image.top, image.right, image.bottom);
    addMember(int32_t(i));
  }
}

// ---- reading order --------------------------------------------------------------------------

bool PdfTextPage::orderColumns(PdfTextCancel cancel, void* data) {
  const unsigned n = m_flows.size();
  if (n < 2 || n > kMaxOrderedFlows) return true;
  std::vector<PdfTextFlow> flows(n);
  for (unsigned i = 0; i < n; ++i) flows[i] = m_flows[i];
  auto vertical = [&](const PdfTextFlow& f) {
    return f.kind == kPdfFlowText && f.memberCount > 0 &&
           m_lines[unsigned(m_blocks[unsigned(f.member)].firstLine)].mode == 14;
  };
  unsigned verticals = 0;
  for (const PdfTextFlow& f : flows) verticals += vertical(f) ? 1 : 0;
  bool stopped = false;
  auto stop = [&] { return stopped = stopped || (cancel != nullptr && cancel(data)); };
  auto settle = [&] {
    for (unsigned i = 0; i < n; ++i) m_flows[i] = flows[i];
    for (unsigned f = 0; f < n; ++f) {
      const PdfTextFlow& flow = m_flows[f];
      if (flow.kind != kPdfFlowText && flow.kind != kPdfFlowTable) continue;
      for (int32_t k = 0; k < flow.memberCount; ++k) {
        m_blocks[unsigned(m_members[unsigned(flow.firstMember + k)])].flow = int32_t(f);
      }
    }
    return !stopped;
  };
  if (verticals * 2 > n) return settle();
  // From the top down (a stable sort of a few passes).
  for (int32_t pass = 0; pass < kMaxPasses; ++pass) {
    bool changed = false;
    for (unsigned i = 0; i + 1 < n; ++i) {
      if (flows[i + 1].top < flows[i].top) std::swap(flows[i], flows[i + 1]), changed = true;
    }
    if (!changed || stop()) break;
  }
  if (stopped) return settle();
  // Gutters: where the edges of many text blocks gather.
  const int32_t bins = std::max(1, m_width / kBin + 1);
  std::vector<int32_t> histogram(static_cast<size_t>(bins), 0);
  auto addRange = [&](float from, float to, int32_t count) {
    const int32_t a = std::max(0, int32_t(std::floor(from / kBin)));
    const int32_t b = std::min(bins - 1, int32_t(std::floor(to / kBin)));
    for (int32_t i = a; i <= b; ++i) histogram[size_t(i)] += count;
  };
  for (const PdfTextFlow& f : flows) {
    if (f.kind != kPdfFlowText || f.memberCount == 0) continue;
    addRange(f.left - 150, f.left, f.memberCount);
    addRange(f.right, f.right + 150, f.memberCount);
  }
  std::vector<float> gutters;
  for (int32_t round = 0; round < 2; ++round) {
    int32_t best = -1;
    for (int32_t i = 0; i < bins; ++i) {
      if (histogram[size_t(i)] > 10 && (best < 0 || histogram[size_t(i)] > histogram[size_t(best)])) best = i;
    }
    if (best < 0) break;
    gutters.push_back(float(best * kBin + kBin / 2));
    for (int32_t i = std::max(0, best - 15); i <= std::min(bins - 1, best + 15); ++i) histogram[size_t(i)] = 0;
  }
  auto moveBefore = [&](unsigned from, unsigned to) {
    const PdfTextFlow f = flows[from];
    for (unsigned k = from; k > to; --k) flows[k] = flows[k - 1];
    flows[to] = f;
  };
  // A flow left of a gutter comes before the flows right of it.
  for (int32_t pass = 0; pass < kMaxPasses && !gutters.empty(); ++pass) {
    bool changed = false;
    for (unsigned j = 1; j < n; ++j) {
      for (unsigned i = 0; i < j; ++i) {
        bool across = false;
        for (float g : gutters) across = across || (flows[j].right - kBin <= g && flows[i].left >= g);
        if (flows[j].left < flows[i].left && across) {
          moveBefore(j, i);
          changed = true;
          break;
        }
      }
    }
    if (!changed || stop()) break;
  }
  if (stopped) return settle();
  // A flow above another it overlaps comes before it.
  for (int32_t pass = 0; pass < kMaxPasses; ++pass) {
    bool changed = false;
    for (unsigned j = 1; j < n; ++j) {
      for (unsigned i = 0; i < j; ++i) {
        const bool overlaps = flows[j].left < flows[i].right && flows[j].right > flows[i].left;
        if (flows[j].top + 20 < flows[i].top && overlaps) {
          moveBefore(j, i);
          changed = true;
          break;
        }
      }
    }
    if (!changed || stop()) break;
  }
  return settle();
}
