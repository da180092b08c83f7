// Geometric queries of a page's text: the characters inside a rectangle,
// the character nearest a point, and whether a range reads as a telephone
// number.
#include <cmath>

#include "pdf/viewer/PdfTextPage.h"

// The inverse of m_charOfIndex: from a place in the character list to a place in the text, or -1
// when there is none.
int32_t PdfTextPage::indexOfChar(int32_t c) const {
  return c >= 0 && unsigned(c) < m_indexOfChar.size() ? m_indexOfChar[unsigned(c)] : -1;
}

// Works on a single block, the first that qualifies, and gives a half-open range of text indices;
// 0 and 0 mean that nothing was selected.
void PdfTextPage::selectRect(float left, float top, float right, float bottom, int32_t* first,
                             int32_t* end) const {
  *first = *end = 0;
  if (top > bottom) std::swap(top, bottom);
  if (left > right) std::swap(left, right);
  for (unsigned b = 0; b < m_blocks.size(); ++b) {
    const PdfTextBlock& block = m_blocks[b];
    const float middle = (block.top + block.bottom) / 2;
    // A block counts when its middle height lies strictly within the rectangle: one from 100 to
    // 200 is taken by 140 to 160 but not by 100 to 145.
    if (!(middle > top && middle < bottom) || block.right < left || block.left > right) continue;
    if (block.endLine <= block.firstLine) continue;
    // The first character: from the first line reaching `left`.
    int32_t from = -1;
    for (int32_t l = block.firstLine; l < block.endLine && from < 0; ++l) {
      const PdfTextLine& line = m_lines[unsigned(l)];
      if (line.right < left) continue;
      for (int32_t c = line.firstChar; c < line.endChar; ++c) {
        const PdfTextChar& ch = m_chars[unsigned(c)];
        if ((ch.left + ch.right) / 2 >= left) {
          from = c;
          break;
        }
      }
      // The line reaches `left` but no character centre does, as when `left` is 98 and the last
      // character spans 90 to 100. The selection then starts on the next line, or at the last
      // character when the block has no further line.
      if (from < 0) {
        const PdfTextLine& next = m_lines[unsigned(l + 1 < block.endLine ? l + 1 : l)];
        from = l + 1 < block.endLine ? next.firstChar : next.endChar - 1;
      }
    }
    // The last character: back from the last line starting left of `right`.
    int32_t to = -1;
    for (int32_t l = block.endLine - 1; l >= block.firstLine && to < 0; --l) {
      const PdfTextLine& line = m_lines[unsigned(l)];
      if (line.left > right) continue;
      for (int32_t c = line.endChar - 1; c >= line.firstChar; --c) {
        const PdfTextChar& ch = m_chars[unsigned(c)];
        if ((ch.left + ch.right) / 2 <= right) {
          to = c;
          break;
        }
      }
      // The mirror case: the line starts before `right`, but its first centre lies beyond it, so
      // the previous line's last character ends the selection. On the block's first line `to`
      // stays -1 and the result is empty.
      if (to < 0 && l > block.firstLine) to = m_lines[unsigned(l - 1)].endChar - 1;
    }
    if (from < 0 || to < 0 || to < from) return;
    const int32_t a = indexOfChar(from), z = indexOfChar(to);
    if (a < 0 || z < a) return;
    *first = a, *end = z + 1;
    return;
  }
}

// Takes one candidate from each block whose middle lies below `y`: the first character centred at
// or beyond `x`, from the topmost line that reaches it. When no block yields one, the outputs stay
// at 100 and 101.
void PdfTextPage::nearestCharacter(float x, float y, int32_t* first, int32_t* end) const {
  *first = 100, *end = 101;
  double best = 0;
  bool found = false;
  for (unsigned b = 0; b < m_blocks.size(); ++b) {
    const PdfTextBlock& block = m_blocks[b];
    if (block.bottom <= y || (block.top + block.bottom) / 2 <= y) continue;
    int32_t pick = -1;
    for (int32_t l = block.firstLine; l < block.endLine && pick < 0; ++l) {
      const PdfTextLine& line = m_lines[unsigned(l)];
      if (line.right < x || line.endChar <= line.firstChar) continue;
      for (int32_t c = line.firstChar; c < line.endChar && pick < 0; ++c) {
        const PdfTextChar& ch = m_chars[unsigned(c)];
        if ((ch.left + ch.right) / 2 >= x) pick = c;
      }
      if (pick < 0) {
        pick = l + 1 < block.endLine && m_lines[unsigned(l + 1)].endChar > m_lines[unsigned(l + 1)].firstChar
                   ? m_lines[unsigned(l + 1)].firstChar
                   : line.endChar - 1;
      }
    }
    if (pick < 0) continue;
    const PdfTextChar& ch = m_chars[unsigned(pick)];
    // Sums the offsets to the character's right and bottom edges: from the point (10, 20), a
    // character ending at 30 and 50 scores 20 + 30 = 50.
    const double distance = (double(ch.right) - x) + (double(ch.bottom) - y);
    if (!found || distance < best) {
      const int32_t index = indexOfChar(pick);
      // A character without a place in the text is passed over before `best` changes, so it cannot
      // shut out a later block.
      if (index < 0) continue;
      best = distance, found = true;
      *first = index, *end = index + 1;
    }
  }
}

// Accepts a range on one line with 7 to 15 digits and no wide hole between neighbours. Other
// characters, such as brackets or dashes, are not counted against it.
bool PdfTextPage::looksLikeTelephone(int32_t first, int32_t end) const {
  if (first < 0 || end <= first) return false;
  int32_t line = -1, digits = 0, chars = 0;
  double widths = 0;
  for (int32_t i = first; i < end; ++i) {
    const PdfTextChar* ch = charOfIndex(i);
    if (ch == nullptr) return false;  // a line break: more than one line
    if (line < 0) line = ch->line;
    if (ch->line != line) return false;
    if (ch->code >= '0' && ch->code <= '9') ++digits;
    // Word gaps the builder made are not characters of the number.
    if (ch->synthetic) continue;
    widths += double(ch->right) - ch->left;
    ++chars;
  }
  if (digits < 7 || digits > 15) return false;
  // Eight characters 6 wide with no word gaps give 48 / 9 = 5.33, so the loop below allows holes
  // up to about 10.67.
  const double average = widths / double(end - first + 1);
  const PdfTextChar* previous = nullptr;
  for (int32_t i = first; i < end; ++i) {
    // The first loop has already returned on a null character, so none can turn up here.
    const PdfTextChar* ch = charOfIndex(i);
    if (ch->synthetic) continue;
    if (previous != nullptr && double(ch->left) - previous->right > 2 * average) return false;
    previous = ch;
  }
  return chars > 0;
}

// Adds a character to the open run, or starts one. The left edge stays that of the first character
// while the other three edges grow, so a caller whose text steps back to the left must pass newRun
// or close first.
void PdfTextRunCollector::take(const float r[4], KrChar unit, bool newRun) {
  if (m_open && newRun) close();
  if (!m_open) {
    // One space separates the text of two runs; the first run gets none.
    if (m_withText && m_units.size() > 0) m_units.add(KrChar(uint16_t(' ')));
    for (int k = 0; k < 4; ++k) m_run[k] = r[k];
    m_open = m_any = true;
  } else {
    m_run[2] = std::fmax(m_run[2], r[2]);
    m_run[1] = std::fmin(m_run[1], r[1]), m_run[3] = std::fmax(m_run[3], r[3]);
  }
  if (m_withText) m_units.add(unit);
}

// Adds text without widening the box, for characters that have no place of their own. Without an
// open run it does nothing, so a run never begins with such a unit.
void PdfTextRunCollector::keep(KrChar unit) {
  if (m_open && m_withText) m_units.add(unit);
}

// Writes the run as left, top, width, height. A second call in a row does nothing, and m_any stays
// set, so the caller can still tell that something was found.
void PdfTextRunCollector::close() {
  if (!m_open) return;
  m_out->add(m_run[0]);
  m_out->add(m_run[1]);
  m_out->add(m_run[2] - m_run[0]);
  m_out->add(m_run[3] - m_run[1]);
  m_open = false;
}

KrString PdfTextRunCollector::text() const {
  if (!m_withText || m_units.size() == 0) return KrString();
  // The units lie in separate blocks, and the string needs them in one piece. The test above keeps
  // &flat[0] from being taken of an empty array.
  agg::pod_array<KrChar> flat(m_units.size());
  m_units.serialize(reinterpret_cast<agg::int8u*>(&flat[0]));
  return KrString(&flat[0], m_units.size());
}

// Rectangles come in and go out as left, top, width, height, and a character belongs to one when
// its centre does. A line break or a character outside ends the run, so each line gives its own
// rectangles.
void PdfTextPage::getRectsText(const float* rects, int32_t count, bool withText,
                               agg::pod_bvector<float>* out, KrString* text) const {
  if (text != nullptr) *text = KrString();
  if (out == nullptr || rects == nullptr || count <= 0) return;
  auto inside = [&](const PdfTextChar& ch) {
    const float cx = (ch.left + ch.right) / 2, cy = (ch.top + ch.bottom) / 2;
    for (int32_t r = 0; r < count; ++r) {
      const float* q = rects + 4 * r;
      if (cx >= q[0] && cx <= q[0] + q[2] && cy >= q[1] && cy <= q[1] + q[3]) return true;
    }
    return false;
  };
  const KrChar* all = m_text.unicode();
  PdfTextRunCollector runs(out, withText && text != nullptr && all != nullptr);
  const int32_t n = int32_t(m_charOfIndex.size());
  for (int32_t i = 0; i < n; ++i) {
    const PdfTextChar* ch = charOfIndex(i);
    if (ch == nullptr || !inside(*ch)) {
      runs.close();
      continue;
    }
    const float r[4] = {ch->left, ch->top, ch->right, ch->bottom};
    runs.take(r, i < m_text.length() && all != nullptr ? all[i] : KrChar(uint16_t(' ')), false);
  }
  runs.close();
  if (!runs.any()) {
    // With no character inside, the caller gets its own rectangles back and the text stays empty.
    for (int32_t r = 0; r < 4 * count; ++r) out->add(rects[r]);
    return;
  }
  if (text != nullptr) *text = runs.text();
}

// Writes pairs of first and end, the end not included. With "ab cd" fully covered on one line, the
// result is 0, 5, or with `words` 0, 2 and 3, 5.
void PdfTextPage::coveredRanges(const float* rects, int32_t count, bool words,
                                agg::pod_bvector<int32_t>* out) const {
  if (out == nullptr || rects == nullptr || count <= 0) return;
  auto covered = [&](const PdfTextChar& ch) {
    const float cx = (ch.left + ch.right) / 2, cy = (ch.top + ch.bottom) / 2;
    for (int32_t r = 0; r < count; ++r) {
      const float* q = rects + 4 * r;
      if (cx >= q[0] && cx <= q[0] + q[2] && cy >= q[1] && cy <= q[1] + q[3]) return true;
    }
    return false;
  };
  int32_t first = -1, line = -1;
  auto close = [&](int32_t end) {
    if (first < 0) return;
    out->add(first);
    out->add(end);
    first = -1;
  };
  const int32_t n = textLength();
  for (int32_t i = 0; i < n; ++i) {
    const PdfTextChar* ch = charOfIndex(i);
    // A line break, an uncovered character or (by words) a word gap ends
    // the range under way.
    if (ch == nullptr || !covered(*ch) || (words && (ch->synthetic != 0 || ch->code == ' '))) {
      close(i);
      continue;
    }
    // Closing must come before the next test: it resets `first`, so this same character opens the
    // range on the new line.
    if (first >= 0 && ch->line != line) close(i);
    if (first < 0) first = i, line = ch->line;
  }
  // Ends a range that runs up to the last character of the text.
  close(n);
}

// Turns each range of coveredRanges into one box around its characters, written as left, top,
// width, height. A range never crosses a line, so neither does a box.
void PdfTextPage::coveredRects(const float* rects, int32_t count, bool words,
                               agg::pod_bvector<float>* out) const {
  if (out == nullptr) return;
  agg::pod_bvector<int32_t> ranges;
  coveredRanges(rects, count, words, &ranges);
  for (unsigned r = 0; r + 1 < ranges.size(); r += 2) {
    float u[4] = {0, 0, 0, 0};
    bool open = false;
    for (int32_t i = ranges[r]; i < ranges[r + 1]; ++i) {
      const PdfTextChar* ch = charOfIndex(i);
      if (ch == nullptr) continue;
      if (!open) {
        u[0] = ch->left, u[1] = ch->top, u[2] = ch->right, u[3] = ch->bottom;
        open = true;
        continue;
      }
      u[0] = std::fmin(u[0], ch->left), u[1] = std::fmin(u[1], ch->top);
      u[2] = std::fmax(u[2], ch->right), u[3] = std::fmax(u[3], ch->bottom);
    }
    if (!open) continue;
    out->add(u[0]);
    out->add(u[1]);
    out->add(u[2] - u[0]);
    out->add(u[3] - u[1]);
  }
}
