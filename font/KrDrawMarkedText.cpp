/*
 * Draws a label one character at a time, with marked characters on coloured cells.
 * KrDrawMarkedText measures the characters into an advance array and running sums, fills a Label
 * with these and the colours, splits the text into rows and passes each row to drawRun, which
 * calls drawChar for its characters. Positions are summed in 64 bits and clamped when they go to
 * the painter. The viewer's hooks are one global pointer read while drawing, so they have to be
 * installed beforehand to take effect.
 */
#include "font/KrDrawMarkedText.h"

#include <algorithm>
#include <cstring>

#include "common/text/KrCharType.h"
#include "common/context/KrHeap.h"
#include "common/text/KrString.h"
#include "font/KrFontContext.h"
#include "font/KrThaiText.h"
#include "graphics/painter/KrPainter.h"

namespace {

const KrMarkedTextHooks* g_hooks = nullptr;

constexpr int32_t kMaxUnits = 32767;

struct Pair {
  int32_t first, last;
};

// size() counts bytes, so a tail shorter than one 8-byte pair is ignored. Copying the pair out
// avoids reading through a pointer that may not be aligned.
bool inList(int32_t index, const KrArray* list) {
  if (list == nullptr || list->data() == nullptr) return false;
  const uint32_t n = list->size() / sizeof(Pair);
  for (uint32_t i = 0; i < n; ++i) {
    Pair p;
    std::memcpy(&p, list->data() + i * sizeof(Pair), sizeof p);
    if (index >= p.first && index <= p.last) return true;
  }
  return false;
}

bool isThai(uint32_t c) { return c >= 0x0E01 && c <= 0x0E5B; }
bool isCombiningDiacritic(uint32_t c) { return c >= 0x0300 && c <= 0x036F; }

int32_t clampToInt(int64_t v) {
  return static_cast<int32_t>(std::max<int64_t>(INT32_MIN, std::min<int64_t>(INT32_MAX, v)));
}

// One call's state: the text, its advances and what the marks look like.
struct Label {
  KrPainter* painter;
  KrFontContext* font;
  const KrString* text;
  int32_t n;
  const int32_t* advance;
  const int64_t* prefix;  // prefix[i]: advances of [0, i)
  int32_t h;
  const KrArray* first;
  const KrArray* second;
  KrMarkedTextRects* result;
  uint32_t c0;
  uint32_t cellKind1, cellKind2, markedText;
  bool kind1Shown;
  bool anchorOnLine = false;

  int64_t width(int32_t a, int32_t b) const { return prefix[b] - prefix[a]; }

  void drawChar(int32_t k, int32_t x, int32_t y) {
    // The colour is set anew for each character because a marked one before it may have left
    // markedText in the font.
    font->setColor(c0);
    const int32_t kind = ViewerMarkKindAt(k, first, second);
    const int32_t right = clampToInt(int64_t(x) + advance[k]);
    const int32_t bottom = clampToInt(int64_t(y) + h);
    // An index in both lists is kind 1, so while kind 1 is hidden it gets no cell and no search
    // anchor.
    if (kind == 2 || (kind == 1 && kind1Shown)) {
      painter->fillSolidRect(x, y, right, bottom, kind == 2 ? cellKind2 : cellKind1);
      font->setColor(markedText);
    }
    // The Thai drop moves the glyph alone; the cell, the reported rectangle and the next
    // character's position don't follow it.
    int32_t dx = 0, dy = 0;
    ThaiLowerVowelDrop(font, text, k, &dx, &dy);
    const KrString one(text->at(k));
    painter->drawText(&one, clampToInt(int64_t(x) + dx), clampToInt(int64_t(y) + dy), 0);
    const KrRect cell(x, y, right, bottom);
    if (result != nullptr) {
      // When the array holds fewer characters than the text, rectangles past its end are left out,
      // though the union still takes them in.
      if (uint32_t(k) < result->rects.size() / 16) {
        const int32_t r[4] = {cell.left, cell.top, cell.right, cell.bottom};
        std::memcpy(result->rects.at(uint32_t(k) * 16), r, sizeof r);
      }
      if (result->unionLeft == -1) {
        result->unionLeft = cell.left, result->unionTop = cell.top;
        result->unionRight = cell.right, result->unionBottom = cell.bottom;
      } else {
        result->unionLeft = std::min(result->unionLeft, cell.left);
        result->unionTop = std::min(result->unionTop, cell.top);
        result->unionRight = std::max(result->unionRight, cell.right);
        result->unionBottom = std::max(result->unionBottom, cell.bottom);
      }
    }
    if (kind == 2 && g_hooks != nullptr && g_hooks->setSearchAnchor != nullptr) {
      if (!anchorOnLine) g_hooks->setSearchAnchor(true, cell);
      g_hooks->setSearchAnchor(false, cell);
      anchorOnLine = true;
    }
  }

  // Characters [from, to) from x on row y.
  void drawRun(int32_t from, int32_t to, int64_t x, int32_t y) {
    anchorOnLine = false;
    for (int32_t k = from; k < to; ++k) {
      drawChar(k, clampToInt(x), y);
      x += advance[k];
    }
  }
};

// A line wider than the rectangle sticks out of it: centred in 0 to 100, a width of 140 starts at
// 0 + 50 - 70 = -20.
int64_t lineStart(const KrRect& rect, uint32_t flags, int64_t lineWidth) {
  const int64_t w = int64_t(rect.right) - rect.left;
  if (flags & kMarkedTextRight) return int64_t(rect.right) - lineWidth;
  if (flags & kMarkedTextCentre) return rect.left + w / 2 - lineWidth / 2;
  return rect.left;
}

}  // namespace

// Keeps the pointer, not a copy, so the table has to live as long as labels are drawn. Null takes
// the hooks away.
void KrInstallMarkedTextHooks(const KrMarkedTextHooks* hooks) { g_hooks = hooks; }

int32_t ViewerMarkKindAt(int32_t index, const KrArray* first, const KrArray* second) {
  if (inList(index, first)) return 1;
  if (inList(index, second)) return 2;
  return 0;
}

void KrDrawMarkedText(KrPainter* painter, const KrRect& rect, uint32_t flags, const KrString* text,
                      int16_t lineHeight, const KrArray* firstMarks, const KrArray* secondMarks,
                      KrMarkedTextRects* result) {
  if (painter == nullptr || text == nullptr || painter->m_pFont == nullptr) return;
  const int32_t n = std::min(text->length(), kMaxUnits);
  const int64_t width = int64_t(rect.right) - rect.left;
  if (n <= 0) return;
  KrFontContext* font = painter->m_pFont;
  auto* advance = static_cast<int32_t*>(KrMalloc(n * int32_t(sizeof(int32_t))));
  auto* prefix = static_cast<int64_t*>(KrMalloc((n + 1) * int32_t(sizeof(int64_t))));
  if (advance == nullptr || prefix == nullptr) {
    KrFree(advance);
    KrFree(prefix);
    return;
  }
  prefix[0] = 0;
  for (int32_t i = 0; i < n; ++i) {
    const uint32_t previous = i > 0 ? text->at(i - 1).unicode() : 0;
    // A negative width counts as 0, so the running sums don't fall.
    advance[i] = std::max(0, TextCharWidthThai(font, previous, text->at(i).unicode(), 0));
    prefix[i + 1] = prefix[i] + advance[i];
  }
  const int64_t total = prefix[n];
  if (result != nullptr) {
    result->unionLeft = result->unionTop = result->unionRight = result->unionBottom = -1;
  }
  Label label{painter, font, text, n, advance, prefix, lineHeight, firstMarks, secondMarks, result,
              0, 0, 0, 0, false};
  label.c0 = font->colorRGB();
  const uint8_t savedAlpha = painter->m_nConstAlpha;
  // White text gets cell colours of its own and draws with the painter's alpha as it is; for other
  // colours the alpha is 127 during the drawing.
  const bool white = label.c0 == 0x00FFFFFF;
  if (white) {
    label.cellKind2 = 0x001A6DE0, label.cellKind1 = 0x00949494, label.markedText = label.c0;
  } else {
    painter->m_nConstAlpha = 127;
    label.cellKind2 = 0x00969600, label.cellKind1 = 0x00BEBEBE, label.markedText = 0;
  }
  label.kind1Shown = g_hooks == nullptr || g_hooks->searchMarkingMode == nullptr ||
                     g_hooks->searchMarkingMode() == 1;
  const int32_t h = lineHeight;
  const int64_t top = rect.top, bottom = rect.bottom;

  if (!(flags & kMarkedTextWrap) || total <= width) {
    int64_t y = top;
    if (flags & kMarkedTextMiddle) {
      y = top + (bottom - top) / 2 - h / 2;
    } else if (flags & kMarkedTextBottom) {
      y = bottom;
    }
    label.drawRun(0, n, lineStart(rect, flags, total), clampToInt(y));
  } else {
    // The estimated line count by the width, held to the text's length (a
    // box without width takes a line a character).
    const int64_t lines = width > 0 ? std::min<int64_t>(total / width + 1, n) : n;
    int64_t y = top;
    if (flags & kMarkedTextMiddle) {
      y = top + (bottom - top) / 2 - (int64_t(h) * lines) / 2;
    } else if (flags & kMarkedTextBottom) {
      y = bottom + (1 - lines) * h;
    }
    const int64_t step = int64_t(h) + h / 3;
    int32_t s = 0, i = 0;
    int64_t w = 0;
    // s is where the row starts, i the next character to place and w the width of [s, i). With
    // advances of 30 in a width of 100 the fourth character doesn't fit: row [0, 3) is drawn, and
    // the next one begins with s = 3, w = 30 and i = 4.
    while (i < n) {
      if (w + advance[i] <= width) {
        w += advance[i];
        ++i;
        continue;
      }
      int32_t e = i;
      int64_t lineWidth = w;
      if (flags & kMarkedTextWordBreak) {
        if (KrIsSpaceW(text->at(i).unicode())) {
          lineWidth = w + advance[i];
        } else {
          bool space = false;
          int32_t kept = -1;
          // Looks back for a break, but not before s + 1, so the row keeps a character. A space
          // wins even over a cluster boundary further right. With advances of 10 in a width of 50,
          // "abc def" overflows at the e; the space makes the row "abc " and the next row starts
          // at the d.
          for (int32_t j = i; j >= s + 1; --j) {
            const uint32_t c = text->at(j).unicode();
            if (KrIsSpaceW(uint16_t(c))) {
              e = j + 1;
              lineWidth = label.width(s, j + 1);
              space = true;
              break;
            }
            const bool combining = j + 1 < n && isCombiningDiacritic(text->at(j + 1).unicode());
            // kept is the rightmost usable place: before a Thai character that doesn't combine
            // with the one before it, or before a character that a diacritic follows.
            if ((isThai(c) || combining) && kept < 0) {
              const uint32_t before = j >= 1 ? text->at(j - 1).unicode() : 0;
              if (!(isThai(before) && ThaiCombines(before, c))) kept = j;
            }
          }
          if (!space) {
            if (kept >= 0) {
              e = kept;
              lineWidth = label.width(s, kept);
            } else {
              lineWidth = w + advance[i];
            }
          }
        }
      }
      label.drawRun(s, e, lineStart(rect, flags, lineWidth), clampToInt(y));
      y += step;
      s = e;
      // The character at e enters the new row without a width test, so even one wider than the
      // rectangle is placed and the loop moves on.
      w = e < n ? advance[e] : 0;
      i = e + 1;
    }
    // The loop draws a row only on overflow, so the last row is left over for this line.
    if (w > 0 && s < n) label.drawRun(s, n, lineStart(rect, flags, w), clampToInt(y));
  }
  painter->m_nConstAlpha = white ? 255 : savedAlpha;
  KrFree(advance);
  KrFree(prefix);
}
