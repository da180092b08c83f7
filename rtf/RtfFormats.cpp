/*
 * Keeps the formatting state the RTF reader fills from its property words and turns it into the
 * document's own property records. A format starts at reset() and is changed field by field;
 * equals() tells the reader whether the record it last made still serves. Face names go through
 * faceIndex(), which puts them in the document's font table and returns the index the character
 * record stores. The paragraph record also needs a line factor, which the reader derives from
 * RtfLineFactor() beforehand.
 */
#include "rtf/RtfFormats.h"

#include <cstring>

#include "common/text/KrCodePage.h"
#include "kwp/base/KwpCharProps.h"
#include "kwp/base/KwpFontClasses.h"
#include "kwp/base/KwpFontRecord.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/model/text/KwpParaProps.h"

namespace {

// "Batang" as the Korean code page writes it, and as UTF-16.
const char kDefaultEastAsian[] = "\xB9\xD9\xC5\xC1\xC3\xBC";
const uint16_t kDefaultEastAsianUnits[] = {0xBC14, 0xD0D5, 0xCCB4, 0};

// The document font-table index of a face name written in a code page.
uint16_t faceIndex(KwpDoc* doc, const char* face, int32_t codePage) {
  // Index 0 serves for a missing document, an empty name and a failed add alike, so a caller
  // cannot tell these from the face at 0.
  if (doc == nullptr || face == nullptr || *face == 0) return 0;
  uint16_t units[kRtfFaceBytes + 1];
  int32_t n = 0;
  if (std::strcmp(face, kDefaultEastAsian) == 0) {
    std::memcpy(units, kDefaultEastAsianUnits, sizeof(kDefaultEastAsianUnits));
    n = 3;
  } else {
    const int32_t length = static_cast<int32_t>(strnlen(face, kRtfFaceBytes - 1));
    bool ascii = true;
    for (int32_t i = 0; i < length; ++i) ascii = ascii && static_cast<uint8_t>(face[i]) < 0x80;
    if (!ascii && codePage != 0) n = KrMultiByteToWideChar(codePage, face, length, units, kRtfFaceBytes);
    // Reached with n still 0 for ASCII names and for code page 0, and after a failed conversion:
    // each byte then becomes one unit, as in Latin-1.
    if (n <= 0 || n > kRtfFaceBytes) {
      for (int32_t i = 0; i < length; ++i) units[i] = static_cast<uint8_t>(face[i]);
      n = length;
    }
  }
  // The document keeps face names of up to 31 units.
  if (n > 31) n = 31;
  units[n] = 0;
  const int32_t index = doc->m_fonts.addFontName(units);
  return index >= 0 ? static_cast<uint16_t>(index) : 0;
}

}  // namespace

int32_t RtfRegisterFace(KwpDoc* doc, const char* face, int32_t codePage) {
  if (doc == nullptr || face == nullptr || *face == 0 || strnlen(face, 33) > 32) return -1;
  return faceIndex(doc, face, codePage);
}

namespace {

void copyFace(char* to, const char* from) {
  // strncpy fills the rest of the field with zeros, which the byte comparison in equals() relies
  // on; it leaves a name of 39 bytes or more unterminated, hence the next line.
  std::strncpy(to, from, kRtfFaceBytes - 1);
  to[kRtfFaceBytes - 1] = 0;
}

}  // namespace

void RtfCharFormat::reset() {
  // Zeroes the padding between the fields too, since equals() compares raw bytes and stray padding
  // would make equal formats differ.
  std::memset(this, 0, sizeof(*this));
  language = -1;
  size = kRtfDefaultSize;
  faceCodePage = 949;
  copyFace(eastAsianFace, kDefaultEastAsian);
  copyFace(latinFace, "Times New Roman");
}

bool RtfCharFormat::equals(const RtfCharFormat& other) const {
  return std::memcmp(this, &other, sizeof(*this)) == 0;
}

void RtfParaFormat::reset() {
  std::memset(this, 0, sizeof(*this));
  lineMultiple = 0;
  borderStyle = 1;
  borderWidth = 15;
  patternColour = -1;
  backColour = -1;
}

bool RtfParaFormat::equals(const RtfParaFormat& other) const {
  return std::memcmp(this, &other, sizeof(*this)) == 0;
}

void RtfParaFormat::addTab(int32_t position) {
  // Taken and cleared before any return, so a stop that is refused does not pass its kind and
  // leader on to the next one.
  const uint8_t kind = nextTabKind;
  const int32_t leader = nextTabLeader;
  nextTabKind = 0;
  nextTabLeader = 0;
  // A stop at 0 would end the document's list of stops.
  if (position <= 0) return;
  int32_t n = 0;
  while (n < kRtfTabStops && tabPos[n] != 0) ++n;
  for (int32_t i = 0; i < n; ++i) {
    if (tabPos[i] == position) {
      tabKind[i] = kind;
      tabLeader[i] = leader;
      return;
    }
  }
  if (n >= kRtfTabStops) return;
  // Kept in ascending order, as the document looks them up.
  int32_t at = n;
  // With stops at 720 and 2880, adding 1440 moves 2880 to slot 2 and leaves slot 1 free for the
  // new stop.
  while (at > 0 && tabPos[at - 1] > position) {
    tabPos[at] = tabPos[at - 1];
    tabKind[at] = tabKind[at - 1];
    tabLeader[at] = tabLeader[at - 1];
    --at;
  }
  tabPos[at] = position;
  tabKind[at] = kind;
  tabLeader[at] = leader;
}

void RtfFillCharProps(KwpDoc* doc, const RtfCharFormat& f, KwpCharProps* p) {
  p->reset();
  p->eastAsianFont = faceIndex(doc, f.eastAsianFace, f.faceCodePage);
  p->latinFont = faceIndex(doc, f.latinFace, f.faceCodePage);
  // The record holds the size in 16 bits: 70000 would wrap, so it becomes 240, as does 0 or a
  // negative size.
  const int32_t size = f.size > 0 && f.size <= 65535 ? f.size : kRtfDefaultSize;
  p->size = p->altSize = static_cast<uint16_t>(size);
  uint16_t style = p->style;
  if ((f.style & kRtfStyleItalic) != 0) style |= kKwpStyleItalic;
  if ((f.style & kRtfStyleBold) != 0) style |= kKwpStyleBold;
  if ((f.style & kRtfStyleStrike) != 0) style |= kKwpStyleStrike;
  if ((f.style & kRtfStyleUnderline) != 0) {
    style |= kKwpStyleUnderline;
    p->underlineStyle = 1;
  }
  if ((f.style & kRtfStyleSuperscript) != 0) style |= kKwpStyleSuperscript;
  if ((f.style & kRtfStyleSubscript) != 0) style |= kKwpStyleSubscript;
  p->style = style;
  p->textColour = f.colour;
  // A flag of its own is needed because colour 0 is black, a valid highlight.
  if (f.highlighted != 0) {
    p->hasBackColour = 1;
    p->backColour = f.highlight;
  }
}

uint8_t RtfDocumentAlign(int32_t align) {
  switch (align) {
    case 1: return 1;
    case 2: return 2;
    case 3: return 3;
    case 4: return 6;
    default: return 0;
  }
}

// With left 720 and first line -360 the result is 360, where the first line starts. Left 400 and
// -360 give 40, which becomes 0; a sum of 57 or a negative one stays.
int32_t RtfDocumentLeftIndent(int32_t leftIndent, int32_t firstIndent) {
  if (firstIndent >= 0) return leftIndent;
  const int32_t sum = leftIndent + firstIndent;
  // A hanging first line that ends a hair right of the margin starts at it.
  return sum >= 1 && sum <= 56 ? 0 : sum;
}

double RtfLineFactor(KwpDoc* doc, const RtfCharFormat& format) {
  const uint16_t index = faceIndex(doc, format.latinFace, format.faceCodePage);
  const KwpFontRecord* face = doc != nullptr ? doc->m_fonts.getAt(index) : nullptr;
  // A face the class table lacks keeps 120 %: the faces that stand in for
  // such names ("Times", the Chinese and Japanese faces) draw taller lines
  // than the known faces' common 115 %.
  const int32_t known = face != nullptr && face->faceName[0] != 0 ? MapFontName(face->faceName, -1) : -1;
  return known >= 0 ? GetFontMetricValue(known) : 120.0;
}

void RtfFillParaProps(const RtfParaFormat& f, uint32_t borderColour, double lineFactor,
                      KwpParaProps* p) {
  p->reset();
  p->align = static_cast<uint8_t>((p->align & 0xF0) | RtfDocumentAlign(f.align));
  p->firstIndent = f.firstIndent;
  p->leftIndent = RtfDocumentLeftIndent(f.leftIndent, f.firstIndent);
  p->rightIndent = f.rightIndent;
  p->breakFlags = static_cast<uint8_t>(p->breakFlags | f.keepFlags);
  if (f.contextual != 0) p->paraFlags = static_cast<uint8_t>(p->paraFlags | 0x10);
  p->spaceBefore = f.spaceBefore > 0 ? f.spaceBefore : 0;
  p->spaceAfter = f.spaceAfter > 0 ? f.spaceAfter : 0;
  // Single spacing is the height the text's face gives its size.
  const double single = lineFactor > 0 ? lineFactor : 115.0;
  const int32_t s = f.lineSpacing;
  p->lineRule = 1;
  p->lineValue = single;
  if (s != 0 && s != 1000) {
    const int32_t a = s < 0 ? -s : s;
    if (f.lineMultiple == 1) {
      // Multiples count in 240ths of a line: 360 with a single line of 115 gives 172.5. Above 1200
      // the result stays at five lines.
      p->lineValue = a > 240 * 5 ? single * 5 : single * a / 240.0;
    } else if (s < 0) {
      p->lineRule = 2;
      p->lineValue = a;
    } else {
      p->lineRule = 3;
      p->lineValue = a;
    }
  }
  int32_t stops = 0;
  for (int32_t i = 0; i < kRtfTabStops && f.tabPos[i] != 0; ++i) {
    p->tabPos[stops] = f.tabPos[i];
    p->tabKind[stops] = f.tabKind[i];
    p->tabLeader[stops] = f.tabLeader[i];
    ++stops;
  }
  if (f.borderSides != 0) {
    p->borderSides = f.borderSides & 0x0F;
    p->shadeBackColour = 0xFFFFFF;
    p->borderLine1 = f.borderStyle == 3 ? 2 : 1;
    p->borderWidth = f.borderWidth > 0 ? f.borderWidth : 15;
    p->borderAttrB = static_cast<int32_t>(borderColour);
  }
}
