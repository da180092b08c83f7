/*
 * Lays a page's text out anew in a column of a given width and answers queries in the coordinates
 * of that layout. reflowPage empties the tables, gives each character and flow a zero rectangle,
 * and walks the flows in reading order: layoutBlock breaks text into new lines, and placePicture
 * scales everything else as a whole. Both advance the shared pen (m_columnX, m_y) and append lines
 * and runs, a run being a strip of the page with one scale and one shift. Queries read these
 * tables, which are indexed by the page's own character and flow numbers, so they must be given
 * the same PdfTextPage that was laid out.
 */
#include "pdf/viewer/PdfTextReflow.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "pdf/base/PdfFoundation.h"

namespace {

// A rough test that decides whether a hyphen at a line end joins two halves. It takes ASCII
// letters and the range from 0xC0 up to 0x2000, without the multiplication and division signs.
bool IsLetter(uint32_t c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= 0xC0 && c < 0x2000 && c != 0xD7 && c != 0xF7);
}

// From 0x3040, where Hiragana begins, to 0xFA6A among the compatibility ideographs; Hangul
// syllables fall inside the range too.
bool IsCjk(uint32_t c) { return c >= 12352 && c <= 64106; }

// A character placed on the current reflow line.
struct Placed {
  int32_t c;      // character list index
  float x;        // left edge in the line (pixels from the column's text edge)
  float width;    // scaled width
  float k;        // scale
  int32_t size;   // reflow font size
  // The page line the character came from; flush() starts a new run when it changes.
  int32_t srcLine;
};

}  // namespace

// Afterwards charRect and flowRect refuse every index, so queries made before the next layout find
// nothing.
void PdfTextReflow::clear() {
  m_lines.remove_all();
  m_runs.remove_all();
  m_charRects.remove_all();
  m_flags.remove_all();
  m_flowRects.remove_all();
  m_extent = 0;
}

// Gives edges, not width and height. A character that was never placed still has its zero
// rectangle, so the last test refuses it as well as the hidden hyphens; `out` may have been
// written even then.
bool PdfTextReflow::charRect(int32_t c, float out[4]) const {
  if (c < 0 || unsigned(c) >= m_flags.size() || (m_flags[unsigned(c)] & kHidden) != 0) return false;
  const unsigned at = unsigned(c) * 4;
  for (unsigned k = 0; k < 4; ++k) out[k] = m_charRects[at + k];
  return out[2] > out[0];
}

// Text flows keep their zero rectangle, since placePicture alone fills this table, and so give
// false.
bool PdfTextReflow::flowRect(int32_t flow, float out[4]) const {
  if (flow < 0 || unsigned(flow) * 4 >= m_flowRects.size()) return false;
  const unsigned at = unsigned(flow) * 4;
  for (unsigned k = 0; k < 4; ++k) out[k] = m_flowRects[at + k];
  return out[2] > out[0];
}

// The end of the run range is read from m_runs, so the caller must note firstRun before adding the
// line's runs and call this after the last one.
bool PdfTextReflow::addLine(int32_t kind, int32_t block, int32_t index, int32_t left, int32_t top,
                            int32_t right, int32_t bottom, int32_t firstRun, int32_t firstChar,
                            int32_t endChar) {
  PdfReflowLine l;
  l.left = left, l.top = top, l.right = right, l.bottom = bottom;
  l.kind = kind, l.block = block, l.index = index;
  l.firstRun = firstRun, l.endRun = int32_t(m_runs.size());
  l.firstChar = firstChar, l.endChar = endChar;
  m_lines.add(l);
  return true;
}

// In paged layout a line that does not fit the rest of the column starts
// the next one.
bool PdfTextReflow::newLine(int32_t height) {
  if ((m_options & kPaged) == 0 || (m_options & kContinuousCol) != 0) return false;
  if (m_y > m_margin && m_y + height > m_height - m_margin) {
    m_columnX += m_width;
    m_y = m_margin;
    return true;
  }
  return false;
}

// Characters gather in `word`, placeWord moves words into `line`, and flush turns a full line into
// rectangles, runs and a reflow line. A word may go on from one page line to the next, so it is
// placed when a gap, a CJK character or an unjoined line end closes it.
bool PdfTextReflow::layoutBlock(const PdfTextPage& text, int32_t block, double scale) {
  const PdfTextBlock& b = text.blockAt(block);
  const int32_t usable = std::max(1, m_width - 2 * m_margin);
  const int32_t spacing = static_cast<int32_t>(m_zoom / 10);
  agg::pod_bvector<Placed> line;
  int32_t lineIndex = 0;
  bool any = false;
  float penX = 0;
  int32_t firstLineOfBlock = int32_t(m_lines.size());

  // Ends the line being filled: its height is its largest size, the next
  // one starts 1.35 times that lower.
  auto flush = [&]() {
    if (line.size() == 0) return;
    int32_t size = 1;
    float right = 0;
    for (unsigned i = 0; i < line.size(); ++i) {
      size = std::max(size, line[i].size);
      right = std::max(right, line[i].x + line[i].width);
    }
    const int32_t advance = size * 9 * 15 / 100;
    // Must come before `left` and `baseline` are worked out, as it may move both the column and
    // m_y.
    newLine(advance);
    const int32_t left = m_columnX + m_margin;
    // For size 20 the line is 27 high, with the baseline 20 below its top and 7 left beneath it.
    const float baseline = float(m_y + size);
    const int32_t firstRun = int32_t(m_runs.size());
    PdfReflowRun run = {};
    bool open = false;
    int32_t runLine = -1;
    float runOffset = 0, runK = 0;
    for (unsigned i = 0; i < line.size(); ++i) {
      const Placed& p = line[i];
      const PdfTextChar& ch = text.charAt(p.c);
      const float dx = float(left) + p.x;
      // The page line's baseline lands on the reflow line's.
      const float srcBaseline = ch.baseline;
      const unsigned at = unsigned(p.c) * 4;
      m_charRects[at] = dx;
      // Heights are scaled from the baseline, not from the top, so characters of different sizes
      // stand on the same line.
      m_charRects[at + 1] = baseline - (srcBaseline - ch.top) * p.k;
      m_charRects[at + 2] = dx + p.width;
      m_charRects[at + 3] = baseline + (ch.bottom - srcBaseline) * p.k;
      // Where the page's x = 0 would land. At scale 2, a character from 100 placed at 220 gives
      // 20, and so does one from 110 placed at 240: one run serves both. A gap narrowed by more
      // than half a pixel starts a new run.
      const float offset = dx - ch.left * p.k;
      if (open && (p.srcLine != runLine || p.k != runK || std::fabs(offset - runOffset) > 0.5f)) {
        m_runs.add(run);
        open = false;
      }
      const PdfTextLine& src = text.lineAt(p.srcLine);
      if (!open) {
        run.srcLeft = ch.left, run.srcRight = ch.right;
        // The strip covers the full height of the page line, so later characters of the run that
        // reach higher than the first are not cut off.
        run.srcTop = std::fmin(src.top, ch.top), run.srcBottom = std::fmax(src.bottom, ch.bottom);
        run.scale = p.k;
        run.dstLeft = dx;
        run.dstTop = baseline - (srcBaseline - run.srcTop) * p.k;
        runLine = p.srcLine, runK = p.k, runOffset = offset;
        open = true;
      } else {
        run.srcRight = std::fmax(run.srcRight, ch.right);
      }
    }
    // The last run has to be stored before addLine, which takes the current number of runs as the
    // line's end.
    if (open) m_runs.add(run);
    const int32_t lineRight = left + static_cast<int32_t>(std::ceil(right));
    addLine(0, block, lineIndex++, left, m_y, std::min(lineRight, left + usable), m_y + advance, firstRun,
            line[0].c, line[line.size() - 1].c + 1);
    m_y += advance;
    line.remove_all();
    penX = 0;
  };

  // Words are placed whole where they fit; a word wider than the column is
  // cut where it reaches the edge. A line of CJK text breaks after its last
  // CJK character (a full stop after it stays).
  agg::pod_bvector<Placed> word;
  // The space owed before the next word; it is dropped when that word starts a line.
  float gapBefore = 0;
  auto placeWord = [&]() {
    if (word.size() == 0) return;
    float w = 0;
    for (unsigned i = 0; i < word.size(); ++i) w += word[i].width;
    float x = line.size() == 0 ? 0 : penX + gapBefore;
    // In a column 300 wide with the pen at 250, a gap of 5 and a word of 60 would reach 315, so
    // the word starts the next line.
    if (line.size() > 0 && x + w > usable) {
      flush();
      x = 0;
    }
    for (unsigned i = 0; i < word.size(); ++i) {
      Placed p = word[i];
      // The test for a non-empty line lets a single character wider than the column stand alone
      // instead of asking for new lines without end.
      if (line.size() > 0 && x + p.width > usable) {
        // Inside CJK text the break falls after the last CJK character.
        flush();
        x = 0;
      }
      p.x = x;
      x += p.width;
      line.add(p);
    }
    penX = x;
    word.remove_all();
    gapBefore = 0;
  };

  for (int32_t li = b.firstLine; li < b.endLine; ++li) {
    const PdfTextLine& src = text.lineAt(li);
    // Their characters keep zero rectangles, so charRect reports them as not placed.
    if (src.mode != 0) continue;  // turned and vertical lines are left out
    for (int32_t c = src.firstChar; c < src.endChar; ++c) {
      const PdfTextChar& ch = text.charAt(c);
      // Sizes below a page unit are noise; above kMaxSize pixels a line
      // would not fit a screen.
      const float fs = ch.fontSize > 1 ? ch.fontSize : 1;
      int32_t size = static_cast<int32_t>(std::fmin(double(fs) * scale, double(kMaxSize)));
      if (size < kMinSize) size = kMinSize;
      // Taken from the whole pixel size, not from `scale`, so that widths agree with the rounded
      // size: at scale 1.5, size 11 becomes 16 and k is 16 / 11, as long as neither limit applies.
      const float k = float(size) / fs;
      const float width = std::fmax(0.0f, (ch.right - ch.left) * k);
      if (ch.code == 32) {
        // A word gap keeps its width up to a wide space: gaps that set out
        // columns or justify a line do not carry over to the column.
        placeWord();
        // Added, not set: spaces in a row find no word to place, so their widths pile up, each
        // held to 0.6 of the size, or 12 pixels at size 20.
        gapBefore += std::fmin(width, float(size) * 0.6f);
        continue;
      }
      // "exam-" above "ple" becomes "example", while "10-" keeps its hyphen because no letter
      // stands before it. The flag also tells the line end below to leave the word open.
      if (ch.code == 45 && c + 1 == src.endChar && li + 1 < b.endLine && c > src.firstChar &&
          IsLetter(text.charAt(c - 1).code)) {
        // A hyphen at the end of a page line, the word going on below:
        // the two halves join.
        m_flags[unsigned(c)] |= kHidden;
        continue;
      }
      Placed p = {c, 0, width, k, size, li};
      word.add(p);
      any = true;
      if (IsCjk(ch.code) || (word.size() > 1 && IsCjk(text.charAt(word[word.size() - 2].c).code) && ch.code == 46)) {
        // CJK characters are words of their own (a full stop stays with
        // the character before it).
        if (!(c + 1 < src.endChar && text.charAt(c + 1).code == 46)) placeWord();
      }
    }
    // The page line ends: unless a hyphen joined it to the next, a space.
    const bool joined = src.endChar > src.firstChar &&
                        (m_flags[unsigned(src.endChar - 1)] & kHidden) != 0;
    if (!joined) {
      placeWord();
      if (word.size() == 0 && line.size() > 0) {
        const float fs = text.charAt(src.endChar - 1).fontSize;
        const double sized = std::fmin(std::fmax(double(fs) * scale, double(kMinSize)), double(kMaxSize));
        // The larger of the two, not the sum, so a page line that already ends in a space does not
        // get a double gap. At size 20 the line end counts as at least 6 pixels.
        gapBefore = std::fmax(gapBefore, float(sized) * 0.3f);
      }
    }
  }
  // The last word may still be waiting, for instance after a hyphen, so it is placed before the
  // line is written out.
  placeWord();
  flush();
  if (any && int32_t(m_lines.size()) > firstLineOfBlock) {
    m_y += spacing;
    // Tells placePicture to leave extra room when a picture follows this text.
    m_afterText = true;
  }
  return true;
}

// Handles every flow that is not text. One without width or height takes no room and keeps its
// zero rectangle, so flowRect refuses it later.
bool PdfTextReflow::placePicture(const PdfTextPage& text, int32_t flow, double scale) {
  const PdfTextFlow& f = text.flowAt(flow);
  const double w = f.right - f.left, h = f.bottom - f.top;
  if (!(w > 0) || !(h > 0)) return true;
  const double usableW = std::max(1, m_width - 2 * m_margin);
  const double usableH = std::max(1, m_height - 2 * m_margin);
  double s = scale;
  // Kept at its size when it fits, else scaled by the more limiting side.
  if (w * s > usableW || h * s > usableH) s = std::fmin(usableW / w, usableH / h);
  const int32_t dw = static_cast<int32_t>(w * s), dh = static_cast<int32_t>(h * s);
  if (m_afterText) m_y += static_cast<int32_t>(m_zoom / 10);
  // Comes before `x` is worked out because it may move to the next column.
  newLine(dh);
  const int32_t x = m_columnX + m_margin + static_cast<int32_t>((usableW - dw) / 2);
  PdfReflowRun run;
  run.srcLeft = f.left, run.srcTop = f.top, run.srcRight = f.right, run.srcBottom = f.bottom;
  run.scale = float(s);
  run.dstLeft = float(x), run.dstTop = float(m_y);
  const int32_t firstRun = int32_t(m_runs.size());
  m_runs.add(run);
  // For kind 1 the block field holds the flow's number, so readers must check the kind before
  // taking it for a text block.
  addLine(1, flow, 0, x, m_y, x + dw, m_y + dh, firstRun, 0, 0);
  const unsigned at = unsigned(flow) * 4;
  m_flowRects[at] = float(x), m_flowRects[at + 1] = float(m_y);
  m_flowRects[at + 2] = float(x + dw), m_flowRects[at + 3] = float(m_y + dh);
  // The text of a table moves and scales with its box.
  if (f.kind == kPdfFlowTable) {
    const float fs = float(s);
    for (int32_t k = 0; k < f.memberCount; ++k) {
      const PdfTextBlock& b = text.blockAt(text.flowMember(flow, k));
      for (int32_t li = b.firstLine; li < b.endLine; ++li) {
        const PdfTextLine& line = text.lineAt(li);
        for (int32_t c = line.firstChar; c < line.endChar; ++c) {
          const PdfTextChar& ch = text.charAt(c);
          const unsigned r = unsigned(c) * 4;
          m_charRects[r] = float(x) + (ch.left - f.left) * fs;
          m_charRects[r + 1] = float(m_y) + (ch.top - f.top) * fs;
          m_charRects[r + 2] = float(x) + (ch.right - f.left) * fs;
          m_charRects[r + 3] = float(m_y) + (ch.bottom - f.top) * fs;
        }
      }
    }
  }
  m_y += dh;
  m_afterText = false;
  return true;
}

// Returns the size of the result along the direction it grows: width when paged, height otherwise.
// When memory runs out it sets the error, drops the partial layout and returns 0.
int32_t PdfTextReflow::reflowPage(const PdfTextPage& text, int32_t width, int32_t height,
                                  int32_t margin, double zoom, uint32_t options) {
  clear();
  m_page = text.page();
  m_width = std::max(width, 1), m_height = std::max(height, 1);
  // At most a quarter of the width on each side, so about half is left for text: a width of 100
  // turns a margin of 40 into 25.
  m_margin = std::max(0, std::min(margin, m_width / 4));
  m_zoom = zoom > 0 ? zoom : 100;
  m_options = options;
  m_columnX = 0, m_y = m_margin;
  m_afterText = false;
  const double scale = kBaseScale * m_zoom / 100.0;
  try {
    // Both layout steps write to these tables by index, so they must have their full size first.
    // Zeros mean "not placed" to charRect and flowRect.
    const unsigned chars = unsigned(text.charCount());
    for (unsigned i = 0; i < chars; ++i) {
      m_flags.add(0);
      for (int k = 0; k < 4; ++k) m_charRects.add(0);
    }
    for (int32_t i = 0; i < text.flowCount(); ++i) {
      for (int k = 0; k < 4; ++k) m_flowRects.add(0);
    }
    // The flows in the page's reading order: text is laid out anew,
    // pictures, tables and drawings are scaled as a whole.
    for (int32_t i = 0; i < text.flowCount(); ++i) {
      PdfCheckTimeBudget();
      const PdfTextFlow& f = text.flowAt(i);
      if (f.kind == kPdfFlowText) {
        for (int32_t k = 0; k < f.memberCount; ++k) {
          const int32_t block = text.flowMember(i, k);
          if (block >= 0 && block < text.blockCount()) layoutBlock(text, block, scale);
        }
      } else {
        placePicture(text, i, scale);
      }
    }
  } catch (const std::bad_alloc&) {
    PdfSetError(-1);
    clear();
    return 0;
  }
  // The same condition as in newLine, where kContinuousCol also overrides kPaged; the two must
  // agree or the extent would describe the wrong direction.
  const bool paged = (options & kPaged) != 0 && (options & kContinuousCol) == 0;
  // With a width of 400, a margin of 20 and two columns, m_columnX ends at 400 and the extent is
  // 780.
  m_extent = paged ? m_columnX + m_width - m_margin : m_y;
  return m_extent;
}

// Takes a half-open range of text indices and writes one rectangle per stretch of a reflow line,
// as left, top, width, height.
void PdfTextReflow::lineRects(const PdfTextPage& text, int32_t first, int32_t end,
                              agg::pod_bvector<float>* out) const {
  float cur[4] = {0, 0, 0, 0};
  bool open = false;
  float lastTop = 0;
  auto emit = [&]() {
    if (!open) return;
    out->add(cur[0]);
    out->add(cur[1]);
    out->add(cur[2] - cur[0]);
    out->add(cur[3] - cur[1]);
    open = false;
  };
  for (int32_t i = std::max(0, first); i < end && i < text.textLength(); ++i) {
    const int32_t c = text.charIndexOfText(i);
    float r[4];
    // Characters without a place are skipped without ending the rectangle, so it spans the spaces
    // between words.
    if (c < 0 || !charRect(c, r)) continue;
    // Characters of one reflow line share their top row; a new line (or a
    // step back) starts a new rectangle.
    if (open && (r[0] < cur[0] - 0.5f || std::fabs(r[1] - lastTop) > (cur[3] - cur[1]) / 2)) emit();
    if (!open) {
      for (int k = 0; k < 4; ++k) cur[k] = r[k];
      open = true;
    } else {
      cur[1] = std::fmin(cur[1], r[1]), cur[2] = std::fmax(cur[2], r[2]);
      cur[3] = std::fmax(cur[3], r[3]);
    }
    // The next character is compared with the top of this one, not with the top of the whole
    // rectangle.
    lastTop = r[1];
  }
  emit();
}

// Looks at every placed character and compares squared distances to their centres, which gives the
// same order without a root. The result is a text index, not a character number.
int32_t PdfTextReflow::nearestIndex(const PdfTextPage& text, float x, float y) const {
  int32_t best = -1;
  double bestD = 0;
  for (int32_t c = 0; c < text.charCount(); ++c) {
    float r[4];
    if (!charRect(c, r) || text.charAt(c).synthetic) continue;
    const double dx = (r[0] + r[2]) / 2 - x, dy = (r[1] + r[3]) / 2 - y;
    const double d = dx * dx + dy * dy;
    if (best < 0 || d < bestD) best = c, bestD = d;
  }
  return best < 0 ? -1 : text.indexOfChar(best);
}

// Picture lines have to be skipped because their block field is a flow number. A line ends where
// its text ends, so a point to the right of a short line finds no block.
int32_t PdfTextReflow::findBlockAt(float x, float y) const {
  for (unsigned i = 0; i < m_lines.size(); ++i) {
    const PdfReflowLine& l = m_lines[i];
    if (l.kind == 0 && x > l.left && x < l.right && y > l.top && y < l.bottom) return l.block;
  }
  return -1;
}

// Both ends snap to the nearest character, and the range stays empty when either has none. With
// `words` the page's own rangeBetween does the widening, so the points are first turned back into
// page coordinates.
void PdfTextReflow::rangeBetween(const PdfTextPage& text, float ax, float ay, float bx, float by,
                                 bool words, int32_t* first, int32_t* end) const {
  *first = *end = 0;
  const int32_t ia = nearestIndex(text, ax, ay), ib = nearestIndex(text, bx, by);
  if (ia < 0 || ib < 0) return;
  // The page text widens the range to words from the characters' own
  // places on the page.
  const PdfTextChar* a = text.charOfIndex(ia);
  const PdfTextChar* b = text.charOfIndex(ib);
  if (words && a != nullptr && b != nullptr) {
    text.rangeBetween((a->left + a->right) / 2, (a->top + a->bottom) / 2, (b->left + b->right) / 2,
                      (b->top + b->bottom) / 2, true, first, end);
    return;
  }
  *first = std::min(ia, ib);
  *end = std::max(ia, ib) + 1;
}

// Works like the page's own version but with the reflowed rectangles, and it has to bridge
// characters that got no rectangle.
void PdfTextReflow::getRectsText(const PdfTextPage& text, const float* rects, int32_t count,
                                 bool withText, agg::pod_bvector<float>* out,
                                 KrString* textOut) const {
  if (textOut != nullptr) *textOut = KrString();
  if (out == nullptr || rects == nullptr || count <= 0) return;
  const KrChar* all = text.text().unicode();
  PdfTextRunCollector runs(out, withText && textOut != nullptr && all != nullptr);
  for (int32_t i = 0; i < text.textLength(); ++i) {
    float c[4];
    bool inside = false;
    if (charRect(text.charIndexOfText(i), c)) {
      const float cx = (c[0] + c[2]) / 2, cy = (c[1] + c[3]) / 2;
      for (int32_t r = 0; r < count && !inside; ++r) {
        const float* q = rects + 4 * r;
        inside = cx >= q[0] && cx <= q[0] + q[2] && cy >= q[1] && cy <= q[1] + q[3];
      }
    }
    const KrChar unit = all != nullptr && i < text.text().length() ? all[i] : KrChar(uint16_t(' '));
    if (!inside) {
      // A word gap (kept as a space) or a joined hyphen (dropped) between
      // characters of the area keeps the run going.
      const int32_t ci = text.charIndexOfText(i);
      const bool gap = ci >= 0 && text.charAt(ci).synthetic;
      const bool hidden = ci >= 0 && (charFlags(ci) & kHidden) != 0;
      // A line break has no character and ends the run, as does a visible character outside the
      // area. For a synthetic gap, keep() adds the space only if a run is open.
      if (!gap && !hidden) runs.close();
      if (gap) runs.keep(unit);
      continue;
    }
    // A step back or down on the reflowed page starts a new run.
    const bool newRun = runs.isOpen() && (c[0] < runs.run()[0] - 0.5f || c[1] >= runs.run()[3]);
    runs.take(c, unit, newRun);
  }
  runs.close();
  if (!runs.any()) {
    // As on the page, a search that finds nothing gives the caller's rectangles back.
    for (int32_t r = 0; r < 4 * count; ++r) out->add(rects[r]);
    return;
  }
  if (textOut != nullptr) *textOut = runs.text();
}

// Undoes the layout: a run from 100 placed at 20 with scale 2 takes x = 50 back to 100 + 30 / 2 =
// 115. A point outside the runs, as in a margin or a word gap, gets the centre of the nearest
// character instead.
bool PdfTextReflow::pagePointAt(const PdfTextPage& text, float x, float y, float* px,
                                float* py) const {
  for (unsigned i = 0; i < m_lines.size(); ++i) {
    const PdfReflowLine& l = m_lines[i];
    if (x < l.left || x >= l.right || y < l.top || y >= l.bottom) continue;
    for (int32_t k = l.firstRun; k < l.endRun; ++k) {
      const PdfReflowRun& r = m_runs[unsigned(k)];
      const float w = (r.srcRight - r.srcLeft) * r.scale, h = (r.srcBottom - r.srcTop) * r.scale;
      // The scale is tested first because the way back divides by it. Left and top edges belong to
      // the run, right and bottom ones do not.
      if (!(r.scale > 0) || x < r.dstLeft || x >= r.dstLeft + w || y < r.dstTop || y >= r.dstTop + h) {
        continue;
      }
      *px = r.srcLeft + (x - r.dstLeft) / r.scale;
      *py = r.srcTop + (y - r.dstTop) / r.scale;
      return true;
    }
  }
  const PdfTextChar* ch = text.charOfIndex(nearestIndex(text, x, y));
  if (ch == nullptr) return false;
  *px = (ch->left + ch->right) / 2, *py = (ch->top + ch->bottom) / 2;
  return true;
}

// For a picture the index is a flow, otherwise a text block, whose lines are joined into one box
// of edges. In paged layout a block that runs over two columns gives a box across both.
bool PdfTextReflow::regionRect(int32_t kind, int32_t index, float out[4]) const {
  if (kind == kPdfFlowPicture) return flowRect(index, out);
  bool any = false;
  for (unsigned i = 0; i < m_lines.size(); ++i) {
    const PdfReflowLine& l = m_lines[i];
    if (l.kind != 0 || l.block != index) continue;
    if (!any) {
      out[0] = float(l.left), out[1] = float(l.top), out[2] = float(l.right), out[3] = float(l.bottom);
      any = true;
    } else {
      out[0] = std::fmin(out[0], float(l.left)), out[1] = std::fmin(out[1], float(l.top));
      out[2] = std::fmax(out[2], float(l.right)), out[3] = std::fmax(out[3], float(l.bottom));
    }
  }
  return any;
}

// Returns 1 when the point is on a placed character, edges included, and 0 elsewhere. Table text
// counts; pictures do not.
int32_t PdfTextReflow::hitTest(float x, float y) const {
  for (int32_t c = 0; unsigned(c) < m_flags.size(); ++c) {
    float r[4];
    if (charRect(c, r) && x >= r[0] && x <= r[2] && y >= r[1] && y <= r[3]) return 1;
  }
  return 0;
}

// Pictures are ranked by their area inside `clip` on the reflowed page, but the whole box is
// returned. Those that were not placed are left out.
bool PdfTextReflow::getLargestPicture(const PdfTextPage& text, const float clip[4],
                                      float out[4]) const {
  int32_t best = -1;
  double bestArea = -1;
  float box[4] = {0, 0, 0, 0};
  for (int32_t i = 0; i < text.flowCount(); ++i) {
    float f[4];
    if (text.flowAt(i).kind != kPdfFlowPicture || !flowRect(i, f)) continue;
    float r[4] = {f[0], f[1], f[2] - f[0], f[3] - f[1]};
    if (clip != nullptr) PdfIntersectRect(r, clip);
    const double area = double(r[2]) * r[3];
    if (area > bestArea) {
      bestArea = area, best = i;
      box[0] = f[0], box[1] = f[1], box[2] = f[2] - f[0], box[3] = f[3] - f[1];
    }
  }
  if (best < 0) return false;
  for (int k = 0; k < 4; ++k) out[k] = box[k];
  return true;
}

int32_t PdfTextReflow::findPosition(const PdfTextPage& text, float x, float y, int32_t* kind,
                                    float rect[4]) const {
  (void)x;  // the reflowed page reads from the top down: only the height counts
  int32_t candidate = -1;
  float candidateTop = 0;
  for (int32_t i = 0; i < text.textLength(); ++i) {
    const int32_t c = text.charIndexOfText(i);
    float r[4];
    // Takes the first character in text order whose top is at or below `y`; a line already cut by
    // that height is passed over.
    if (c < 0 || text.charAt(c).synthetic || !charRect(c, r) || r[1] < y) continue;
    candidate = i, candidateTop = r[1];
    break;
  }
  for (int32_t i = 0; i < text.flowCount(); ++i) {
    float f[4];
    if (text.flowAt(i).kind != kPdfFlowPicture || !flowRect(i, f)) continue;
    // Unlike a character, a picture still counts when `y` cuts through it: for y 100, one from 50
    // to 300 qualifies and beats a character at 120.
    if (!(f[1] >= y || f[3] >= y)) continue;
    if (candidate >= 0 && candidateTop <= f[1]) break;
    if (kind != nullptr) *kind = 2;
    if (rect != nullptr) rect[0] = f[0], rect[1] = f[1], rect[2] = f[2] - f[0], rect[3] = f[3] - f[1];
    return i;
  }
  if (candidate < 0) return -1;
  if (kind != nullptr) *kind = 3;
  if (rect != nullptr) getItemRect(text, 3, candidate, rect);
  return candidate;
}

// Returns left, top, width, height. Kind 3 takes a text index and kind 2 the index of a picture
// flow; on false `rect` is untouched, since the work is done in a local copy.
bool PdfTextReflow::getItemRect(const PdfTextPage& text, int32_t kind, int32_t index,
                                float rect[4]) const {
  float r[4];
  if (kind == 3) {
    if (!charRect(text.charIndexOfText(index), r)) return false;
  } else if (kind == 2) {
    if (index < 0 || index >= text.flowCount() || text.flowAt(index).kind != kPdfFlowPicture ||
        !flowRect(index, r)) {
      return false;
    }
  } else {
    return false;
  }
  rect[0] = r[0], rect[1] = r[1], rect[2] = r[2] - r[0], rect[3] = r[3] - r[1];
  return true;
}
