// KwpCharMeasurer: where layout gets glyph advances and the script helpers of
// the text output (Vietnamese composition, Thai clusters and variants, which
// defer to the font engine's KrVietText / KrThaiText helpers). One
// measurer is selected for the whole engine (select(); null restores the
// default). Two are provided:
//   - KwpCellMeasurer, the deterministic stand-in: a full cell (the size) for
//     CJK ideographs, kana and Hangul, half the size for everything else, in
//     the twips of the sizes passed in. Page breaks then depend on sizes only,
//     which is what tests and font-less hosts need.
//   - KwpFontMeasurer, which asks a temporary KrFontContext of the font engine
//     and remembers the answers.
// The default is the font measurer when a font engine exists, else the stand-in.
#pragma once

#include <cstdint>

// One glyph request: a code drawn with a face, size and style.
struct KwpGlyphRequest {
  uint32_t code;  // a code point: a surrogate pair is measured as its character
  int32_t size;          // twips, already raised to 20 and shrunk for sub/superscript
  const uint16_t* face;  // zero-terminated, or null for the default face
  int32_t bold;
  int32_t italic;
  int32_t scale;  // percent; 0 and 100 unscaled
};

class KwpCharMeasurer {
 public:
  virtual ~KwpCharMeasurer() = default;

  // The advance in the units of the size.
  virtual int32_t advance(const KwpGlyphRequest& request) = 0;
  // The font's ascent and descent at the request's face, size and style, in
  // the units of the size (the code is not read). The stand-in splits the
  // size four fifths above the baseline and one fifth below.
  virtual int32_t ascent(const KwpGlyphRequest& request);
  virtual int32_t descent(const KwpGlyphRequest& request);
  // The advance a Thai character adds after the previous one.
  virtual int32_t thaiClusterWidth(const KwpGlyphRequest& request, uint16_t previous);
  // The composed code of base and combining mark, or 0.
  virtual uint16_t composeVietnamese(uint16_t base, uint16_t context, uint16_t mark);
  // The variant of U+0E0D / U+0E10 without the lower stroke before a lower
  // vowel, or 0.
  virtual uint16_t thaiGlyphVariant(uint16_t next, uint16_t code);
  // True when the two Thai codes may not stand in one cluster.
  virtual bool isThaiClusterBreak(uint16_t before, uint16_t after);

  // The selected measurer (never null).
  static KwpCharMeasurer& current();
  // Borrowed; null restores the default.
  static void select(KwpCharMeasurer* measurer);
};

class KwpCellMeasurer : public KwpCharMeasurer {
 public:
  int32_t advance(const KwpGlyphRequest& request) override;
  // Characters that take the full cell in the stand-in.
  static bool isFullCell(uint32_t code);
};

class KwpFontMeasurer : public KwpCharMeasurer {
 public:
  // Remembered per engine face set (see AdvanceMemo in the .cpp); the
  // same answer as measure().
  int32_t advance(const KwpGlyphRequest& request) override;
  // Asks the engine, remembering nothing.
  static int32_t measure(const KwpGlyphRequest& request);
  int32_t ascent(const KwpGlyphRequest& request) override;
  int32_t descent(const KwpGlyphRequest& request) override;
  // Asks the default face whether it draws the descender-less forms.
  uint16_t thaiGlyphVariant(uint16_t next, uint16_t code) override;
};
