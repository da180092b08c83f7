// xlsExactAdvances: where the glyphs of a cell's text stand on a printed
// page. The painter's font is a whole number of pixels at the page's
// resolution, and the font engine cuts each advance down to a whole pixel:
// at a page's scale a line came out 5 to 7 % narrower than its font sets
// it, more numbers fitted their columns and word spaces vanished. Here each
// character's advance is taken in twips at the font's own height, and a
// glyph stands at the rounded pixel of the sum of the advances before it
// at the page's exact scale, so a line is as long as the font makes it.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <unordered_map>
#include <vector>

#include "font/KrFontContext.h"

// The twips advances found so far for each font look a paint measured by,
// kept across its cells: a page of numbers asks the same dozen characters
// of the same font thousands of times, and each answer from the font
// engine pushes the measuring font into it (the drawing font pushed back
// for the glyphs in between). Bounded: a look holds at most kMaxChars
// characters beyond Latin-1, and the memo at most kMaxLooks looks (the
// oldest goes first; an object still bound to it keeps it).
class xlsAdvanceMemo {
 public:
  static constexpr size_t kMaxLooks = 32;
  static constexpr size_t kMaxChars = 4096;
  // A look's measuring attributes as bytes.
  struct Key {
    char bytes[160];
    bool operator==(const Key& o) const { return std::memcmp(bytes, o.bytes, sizeof bytes) == 0; }
  };
  struct Look {
    Key key;
    int32_t latin[256];
    std::unordered_map<uint32_t, int32_t> other;
    Look() {
      for (int32_t& w : latin) w = -1;
    }
  };
  // The look of `font` as it measures (its face, style, size and scale).
  std::shared_ptr<Look> lookOf(const KrFontContext& font);

 private:
  std::vector<std::shared_ptr<Look>> m_looks;
  size_t m_last = 0;
};

class xlsExactAdvances {
 public:
  // Measures as `font` (its face and style), `twips` high, for a page at
  // `dpi` and `zoom` (10000 = 100 %); `memo` (borrowed, may be null)
  // keeps the advances across the objects bound to the same look.
  void bind(const KrFontContext& font, int32_t twips, int32_t dpi, int32_t zoom,
            xlsAdvanceMemo* memo = nullptr);
  // Measures nothing until bound again.
  void unbind() { m_bound = false; }
  bool bound() const { return m_bound; }
  // Forgets the sums of the text measured last: the next width measures
  // the text it is given.
  void reset();
  // The pixel width of units [start, start + count) of a text: the rounded
  // sum of the advances up to its end less the one up to its start, so
  // glyph positions summed from single characters fall where the whole
  // line's sums put them.
  int32_t width(const uint16_t* units, int32_t start, int32_t count);
  // The pixel width of a whole text of `count` units, leaving the sums of
  // the text measured last as they are.
  int32_t textWidth(const uint16_t* units, int32_t count);

 private:
  int32_t pixelAt(const uint16_t* units, int32_t end);
  // The twips advance of unit i of units [base, end): a surrogate pair's
  // character at its second unit, an unpaired surrogate as a box.
  int32_t advanceAt(const uint16_t* units, int32_t i, int32_t base, int32_t end);
  int32_t charTwips(uint32_t c);
  KrFontContext m_twips;
  bool m_bound = false;
  // What the binding was made for: a cell after another of the same look
  // keeps it (and the measured sums' room).
  KrFontMeasureKey m_source{};
  int32_t m_sourceTwips = 0, m_sourceDpi = 0, m_sourceZoom = 0;
  const xlsAdvanceMemo* m_sourceMemo = nullptr;
  double m_pxPerTwip = 1.0 / 15.0;
  std::shared_ptr<xlsAdvanceMemo::Look> m_look;  // the memo's, or one of its own
  const uint16_t* m_units = nullptr;
  int32_t m_base = 0;
  // m_sums[i]: the twips from unit m_base to unit m_base + i, and they in
  // whole pixels, rounded.
  struct Sum {
    int64_t twips = 0;
    int32_t px = 0;
  };
  std::vector<Sum> m_sums;
};
