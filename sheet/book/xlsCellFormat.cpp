/*
 * Copies, compares and merges cell formats, fonts, fills and borders, and carries formats from one
 * book to another. Each class follows one pattern: `clone` makes an object and fills it through
 * `copyFrom`, and `compareTo` answers only equal or not. Fonts and number formats are held as
 * indexes into a book's tables, so `copyAcross` looks up what an index stands for in the source
 * and finds or adds the same in the destination. `differsAcross` makes the matching comparison by
 * content. A new field has to be added to both the copying and the comparing code.
 */
#include "sheet/book/xlsCellFormat.h"

#include "sheet/book/xlsBook.h"
#include "sheet/book/xlsCellRecord.h"
#include "sheet/values/xlsNumFormat.h"
#include "sheet/base/xlsPalette.h"
#include "sheet/values/xlsTextBuffer.h"

namespace {

// A null format writes nothing, so two missing formats yield the same text and compare as equal.
KrString CodeOf(const xlsNumFormat* f) {
  xlsTextBuffer text;
  if (f != nullptr) f->writeCode(nullptr, &text, 0);
  return text.toString();
}

// The palette slot of the destination for a source slot's colour (an
// automatic 0 stays).
uint16_t ColourAcross(uint16_t slot, const xlsCopyContext& c) {
  if (slot == 0) return 0;
  xlsPalette* from = c.sourceBook->getPalette();
  xlsPalette* to = c.destinationBook->getPalette();
  // Without both palettes, or with a slot past the source's end, there is no colour to look up and
  // the number is kept.
  if (from == nullptr || to == nullptr || slot >= from->getCount()) return slot;
  const int32_t mapped = to->indexOf(from->getColor(slot), true);
  // The same fallback holds when the result is negative or does not fit the 16-bit slot.
  return mapped >= 0 && mapped <= 0xFFFF ? static_cast<uint16_t>(mapped) : slot;
}

// The font of `fontIndex` in the source as an entry of the destination.
int32_t FontAcross(uint16_t fontIndex, const xlsCopyContext& c) {
  const xlsFont* font = c.sourceBook->getFontAt(fontIndex);
  if (font == nullptr) return -1;
  // The source book's own font must stay as it is, so the colour is changed on a clone. That comes
  // before the search, because the destination's fonts use slots of its own palette.
  auto* copy = static_cast<xlsFont*>(font->clone(nullptr));
  copy->colourIndex = ColourAcross(copy->colourIndex, c);
  return c.destinationBook->findOrAddFont(copy, true);
}

int32_t FormatAcross(uint16_t formatIndex, const xlsCopyContext& c) {
  const xlsNumFormat* f = c.sourceBook->getNumberFormatAt(formatIndex);
  if (f == nullptr) return -1;
  // Formats are matched by their code text, since one index can mean different formats in two
  // books. If slot 170 holds 0.00 here and 0% there, the codes differ and the destination is
  // searched for 0.00.
  const KrString code = CodeOf(f);
  // A built-in format at the same place with the same code stays there.
  if (c.destinationBook->getNumberFormatAt(formatIndex) != nullptr &&
      CodeOf(c.destinationBook->getNumberFormatAt(formatIndex)) == code)
    return formatIndex;
  return c.destinationBook->findOrAddNumberFormat(code);
}

}  // namespace

// The caller gets a new object. The context is handed on, but `copyFrom` makes no use of it.
xlsObj* xlsCellFormat::clone(void* context) const {
  xlsCellFormat* copy = new xlsCellFormat();
  copy->copyFrom(this, context);
  return copy;
}

void xlsCellFormat::copyFrom(const xlsObj* source, void*) {
  const xlsCellFormat* s = static_cast<const xlsCellFormat*>(source);
  // The cast above is unchecked, so the source must really be a cell format. Null or the object
  // itself leaves everything unchanged.
  if (s == nullptr || s == this) return;
  fontIndex = s->fontIndex, formatIndex = s->formatIndex, thirdIndex = s->thirdIndex, spare0 = s->spare0;
  hAlign = s->hAlign, vAlign = s->vAlign;
  alignWord1 = s->alignWord1, alignWord2 = s->alignWord2, alignWord3 = s->alignWord3, spare1 = s->spare1;
  locked = s->locked, hidden = s->hidden, isStyle = s->isStyle, prefix = s->prefix;
  parent = s->parent, wrap = s->wrap;
  numberUsed = s->numberUsed, fontUsed = s->fontUsed, alignmentUsed = s->alignmentUsed, spare2 = s->spare2;
  borderUsed = s->borderUsed, patternUsed = s->patternUsed, protectionUsed = s->protectionUsed;
  for (int i = 0; i < 3; ++i) spare3[i] = s->spare3[i];
  optionByte = s->optionByte, borderPattern = s->borderPattern, extra1 = s->extra1, extra2 = s->extra2;
  fillIndex = s->fillIndex, borderIndex = s->borderIndex, validationIndex = s->validationIndex;
}

// Gives 0 for equal and 1 for anything else, null included. It says nothing about which is
// greater, so it cannot serve for sorting.
int32_t xlsCellFormat::compareTo(const xlsObj* other, int32_t) const {
  const xlsCellFormat* o = static_cast<const xlsCellFormat*>(other);
  if (o == nullptr) return 1;
  bool same = fontIndex == o->fontIndex && formatIndex == o->formatIndex && thirdIndex == o->thirdIndex &&
              spare0 == o->spare0 && hAlign == o->hAlign && vAlign == o->vAlign && alignWord1 == o->alignWord1 &&
              alignWord2 == o->alignWord2 && alignWord3 == o->alignWord3 && spare1 == o->spare1 &&
              locked == o->locked && hidden == o->hidden && isStyle == o->isStyle && prefix == o->prefix &&
              parent == o->parent && wrap == o->wrap && numberUsed == o->numberUsed && fontUsed == o->fontUsed &&
              alignmentUsed == o->alignmentUsed && borderUsed == o->borderUsed && patternUsed == o->patternUsed &&
              protectionUsed == o->protectionUsed && spare3[0] == o->spare3[0] && spare3[1] == o->spare3[1] &&
              spare3[2] == o->spare3[2] && optionByte == o->optionByte && borderPattern == o->borderPattern &&
              extra1 == o->extra1 && extra2 == o->extra2 && fillIndex == o->fillIndex &&
              borderIndex == o->borderIndex && validationIndex == o->validationIndex;
  return same ? 0 : 1;
}

// Sets the fields listed and zeroes `thirdIndex` and `spare0`. The fill, border and validation
// indexes and the extra words keep their old values, so on a reused object they must be set
// separately.
void xlsCellFormat::setAll(uint16_t font, uint16_t format, uint8_t lockedFlag, uint8_t hiddenFlag, uint8_t style,
                           uint8_t prefixFlag, uint16_t parentIndex, uint16_t h, uint8_t wrapText, uint16_t v,
                           uint16_t align1, uint16_t align3, uint16_t align2, uint8_t numUsed, uint8_t fUsed,
                           uint8_t aUsed, uint8_t bUsed, uint8_t pUsed, uint8_t prUsed, uint32_t packedBorderPattern,
                           uint8_t option) {
  fontIndex = font, formatIndex = format, locked = lockedFlag, hidden = hiddenFlag, isStyle = style;
  prefix = prefixFlag, parent = parentIndex, hAlign = h, wrap = wrapText, vAlign = v;
  // The third alignment word comes before the second in the parameter list; a caller passing them
  // in numeric order would swap the two.
  alignWord1 = align1, alignWord3 = align3, alignWord2 = align2;
  numberUsed = numUsed, fontUsed = fUsed, alignmentUsed = aUsed, borderUsed = bUsed, patternUsed = pUsed;
  protectionUsed = prUsed, borderPattern = packedBorderPattern, optionByte = option;
  thirdIndex = 0;
  spare0 = 0;
}

// Lays `s` over this format group by group: a group is taken only if `s` marks it used, and the
// mark is then set here but not cleared for the others. If `s` marks only its number format, this
// format takes that index and keeps its own font and alignment.
void xlsCellFormat::merge(const xlsCellFormat* s) {
  if (s == nullptr) return;
  // The commas join all the assignments into one statement, so the condition covers them all. A
  // semicolon among them would make the rest unconditional.
  if (s->numberUsed) formatIndex = s->formatIndex, thirdIndex = s->thirdIndex, spare0 = s->spare0, numberUsed = 1;
  if (s->fontUsed) fontIndex = s->fontIndex, fontUsed = 1;
  if (s->alignmentUsed) {
    wrap = s->wrap, hAlign = s->hAlign, vAlign = s->vAlign, alignWord1 = s->alignWord1, alignWord3 = s->alignWord3;
    alignmentUsed = 1;
  }
  if (s->borderUsed) borderUsed = 1;
  if (s->patternUsed) patternUsed = 1;
  if (s->protectionUsed) locked = s->locked, hidden = s->hidden, protectionUsed = 1;
  // These fields are taken whether or not `s` marks a group as used, and so is the alignment word
  // below. The border and pattern branches above therefore only set their marks.
  optionByte = s->optionByte, borderPattern = s->borderPattern, extra1 = s->extra1, extra2 = s->extra2;
  alignWord2 = s->alignWord2;
}

xlsObj* xlsFont::clone(void* context) const {
  xlsFont* copy = new xlsFont();
  copy->copyFrom(this, context);
  return copy;
}

void xlsFont::copyFrom(const xlsObj* source, void*) {
  const xlsFont* s = static_cast<const xlsFont*>(source);
  // Copying from null or from itself does nothing; the unchecked cast needs a source that is a
  // font.
  if (s == nullptr || s == this) return;
  colourIndex = s->colourIndex, bold = s->bold, italic = s->italic, style3 = s->style3;
  extraWord = s->extraWord, strikeout = s->strikeout;
  for (int i = 0; i < 4; ++i) style[i] = s->style[i];
  faceName = s->faceName, height = s->height, script = s->script;
  heightValue = s->heightValue, underline = s->underline;
  for (int i = 0; i < 4; ++i) family[i] = s->family[i];
}

int32_t xlsFont::compareTo(const xlsObj* other, int32_t) const {
  const xlsFont* o = static_cast<const xlsFont*>(other);
  if (o == nullptr) return 1;
  // The face name is compared last, so the string comparison runs only when all the other fields
  // already agree.
  bool same = colourIndex == o->colourIndex && bold == o->bold && italic == o->italic && style3 == o->style3 &&
              extraWord == o->extraWord && strikeout == o->strikeout && style[0] == o->style[0] &&
              style[1] == o->style[1] && style[2] == o->style[2] && style[3] == o->style[3] &&
              height == o->height && script == o->script && heightValue == o->heightValue &&
              underline == o->underline && family[0] == o->family[0] && family[1] == o->family[1] &&
              family[2] == o->family[2] && family[3] == o->family[3] &&
              KrString::compare(faceName, o->faceName) == 0;
  return same ? 0 : 1;
}

// The height is in twips, 20 to a point, so 11 points is 220. `heightValue` and `family` are not
// touched and keep what they held.
void xlsFont::set(int32_t heightTwips, const KrString& face, uint8_t isBold, uint8_t isItalic) {
  height = heightTwips;
  faceName = face;
  bold = isBold;
  italic = isItalic;
  // No outline, strike-out, underline or shadow, the automatic colour.
  style3 = 0;
  strikeout = 0;
  for (uint8_t& s : style) s = 0;
  underline = 0;
  extraWord = -1;
  colourIndex = 0;
  script = 0;
}

xlsObj* xlsCellFill::clone(void* context) const {
  xlsCellFill* copy = new xlsCellFill();
  copy->copyFrom(this, context);
  return copy;
}

void xlsCellFill::copyFrom(const xlsObj* source, void*) {
  const xlsCellFill* s = static_cast<const xlsCellFill*>(source);
  if (s == nullptr || s == this) return;
  pattern = s->pattern, foreColour = s->foreColour, backColour = s->backColour;
}

int32_t xlsCellFill::compareTo(const xlsObj* other, int32_t) const {
  const xlsCellFill* o = static_cast<const xlsCellFill*>(other);
  if (o == nullptr) return 1;
  // As with the other classes, 0 means equal and 1 different, without an order.
  return (pattern == o->pattern && foreColour == o->foreColour && backColour == o->backColour) ? 0 : 1;
}

xlsObj* xlsCellBorder::clone(void* context) const {
  xlsCellBorder* copy = new xlsCellBorder();
  copy->copyFrom(this, context);
  return copy;
}

void xlsCellBorder::copyFrom(const xlsObj* source, void*) {
  const xlsCellBorder* s = static_cast<const xlsCellBorder*>(source);
  // The copy goes through `set`, which works out the `heavy` flags again from the styles, so they
  // need no copying of their own.
  if (s == nullptr || s == this) return;
  set(s->styles[0], s->styles[1], s->styles[2], s->styles[3], s->diagStyle, s->colours[0], s->colours[1],
      s->colours[2], s->colours[3], s->diagColour, s->diagKind);
}

// The `heavy` flags are left out because `set` derives them from the styles. Code that writes them
// or the styles directly would break that link. Null is not equal to any border.
bool xlsCellBorder::equalsBorder(const xlsCellBorder* o) const {
  if (o == nullptr) return false;
  for (int i = 0; i < 4; ++i) {
    if (styles[i] != o->styles[i] || colours[i] != o->colours[i]) return false;
  }
  return diagKind == o->diagKind && diagStyle == o->diagStyle && diagColour == o->diagColour;
}

int32_t xlsCellBorder::compareTo(const xlsObj* other, int32_t) const {
  return equalsBorder(static_cast<const xlsCellBorder*>(other)) ? 0 : 1;
}

void xlsCellBorder::set(uint8_t first, uint8_t second, uint8_t third, uint8_t fourth, uint8_t diagonalStyle,
                        uint16_t colour1, uint16_t colour2, uint16_t colour3, uint16_t colour4,
                        uint16_t diagonalColour, uint8_t diagonalKind) {
  styles[0] = first, styles[1] = second, styles[2] = third, styles[3] = fourth;
  colours[0] = colour1, colours[1] = colour2, colours[2] = colour3, colours[3] = colour4;
  diagStyle = diagonalStyle, diagColour = diagonalColour, diagKind = diagonalKind;
  // Styles 5 and 6 count as heavy, all others do not.
  auto heavyStyle = [](uint8_t s) -> uint8_t { return (s == 5 || s == 6) ? 1 : 0; };
  // The flags are in another order than the styles: styles 0, 1, 2, 3 go to flags 1, 3, 2, 0. If
  // only the second style is 5, `heavy[3]` is the one set.
  heavy[0] = heavyStyle(fourth);
  heavy[1] = heavyStyle(first);
  heavy[2] = heavyStyle(third);
  heavy[3] = heavyStyle(second);
}

// Only styles decide; a border with colours or a diagonal kind but all styles 0 counts as none.
bool xlsCellBorder::hasBorder() const {
  return diagStyle != 0 || styles[0] != 0 || styles[1] != 0 || styles[2] != 0 || styles[3] != 0;
}

void xlsBorderPen(int32_t s, int32_t* penStyle, int32_t* minWidth) {
  // These defaults serve styles 0, 1, 6 and unknown numbers. Style 0 thus gets a pen as well, so a
  // caller has to find out by other means, such as `hasBorder`, whether there is anything to draw.
  int32_t pen = 1, width = 1;
  switch (s) {
    case 2: pen = 1, width = 2; break;
    case 3: pen = 5, width = 1; break;
    case 4: pen = 7, width = 1; break;
    case 5: pen = 1, width = 3; break;
    case 7: pen = 14, width = 1; break;
    // The same pen can come in two widths: style 3 gives pen 5 at width 1, style 8 gives pen 5 at
    // width 2.
    case 8: pen = 5, width = 2; break;
    case 9: pen = 12, width = 1; break;
    case 10:
    case 13: pen = 6, width = 2; break;
    case 11: pen = 13, width = 1; break;
    case 12: pen = 11, width = 2; break;
    default: break;
  }
  // Either pointer may be null when the caller wants only the other value.
  if (penStyle != nullptr) *penStyle = pen;
  if (minWidth != nullptr) *minWidth = width;
}

void xlsCellFormat::copyAcross(const xlsCellFormat* source, const xlsCopyContext& context) {
  // This has to come first, as it would overwrite the translated indexes set below. Within one
  // book the indexes already fit, and nothing more is done.
  copyFrom(source, nullptr);
  if (source == nullptr || !context.crossesBooks()) return;
  const int32_t font = FontAcross(source->fontIndex, context);
  // When the font is missing (-1) or its new index exceeds 65535, the source's number copied above
  // stays. The number format is treated the same way.
  if (font >= 0 && font <= 0xFFFF) fontIndex = static_cast<uint16_t>(font);
  const int32_t format = FormatAcross(source->formatIndex, context);
  if (format >= 0 && format <= 0xFFFF) formatIndex = static_cast<uint16_t>(format);
}

// This format belongs to the destination book and `other` to the source; swapping them would look
// the indexes up in the wrong tables.
bool xlsCellFormat::differsAcross(const xlsCellFormat* other, const xlsCopyContext& context) const {
  if (other == nullptr) return true;
  if (!context.crossesBooks()) return differs(other);
  xlsCellFormat same;
  same.copyFrom(other, nullptr);
  // Giving the copy this format's own two indexes takes them out of the comparison. With font 3
  // here and font 7 there, both sides show 3, so `differs` judges only the remaining fields; the
  // fonts and codes are compared by content below.
  same.fontIndex = fontIndex, same.formatIndex = formatIndex;
  if (differs(&same)) return true;
  const xlsFont* a = context.destinationBook->getFontAt(fontIndex);
  const xlsFont* b = context.sourceBook->getFontAt(other->fontIndex);
  // One font missing is a difference, both missing is not. Past this test `b` is present whenever
  // `a` is, which the block below relies on.
  if ((a == nullptr) != (b == nullptr)) return true;
  if (a != nullptr) {
    xlsFont translated;
    translated.copyFrom(b, nullptr);
    // The colour is translated as `copyAcross` does it, since equal slot numbers in two palettes
    // need not be the same colour.
    translated.colourIndex = ColourAcross(b->colourIndex, context);
    if (!a->equals(&translated)) return true;
  }
  return !(CodeOf(context.destinationBook->getNumberFormatAt(formatIndex)) ==
           CodeOf(context.sourceBook->getNumberFormatAt(other->formatIndex)));
}
