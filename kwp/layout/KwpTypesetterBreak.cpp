// Break position rules of the typesetting context: where a line that
// overflows may really end, how much of another line fits into the room
// left, and the run a right, centre or decimal tab aligns.
#include "kwp/base/KwpCharPropsPool.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/model/frames/KwpFrame.h"
#include "kwp/model/text/KwpItemList.h"
#include "kwp/model/text/KwpLine.h"
#include "kwp/layout/KwpBreakTables.h"
#include "kwp/layout/KwpCharMeasurer.h"
#include "kwp/layout/KwpFieldText.h"
#include "kwp/layout/KwpFormatBits_p.h"
#include "kwp/layout/KwpLayoutSeams.h"
#include "kwp/layout/KwpTextPositions.h"
#include "kwp/layout/KwpTypesetter.h"

using namespace KwpFormatBits;

namespace {

// Alphabets that, like Latin, put spaces between their words: Greek,
// Cyrillic, Armenian and Georgian. Breaking them at any letter cuts words
// in two at the margin.
bool isSpacedAlphabet(uint16_t c) {
  return (c >= 0x0370 && c <= 0x03FF) || (c >= 0x0400 && c <= 0x052F) ||
         (c >= 0x0530 && c <= 0x058F) || (c >= 0x10A0 && c <= 0x10FF) ||
         (c >= 0x1F00 && c <= 0x1FFF) || (c >= 0x2DE0 && c <= 0x2DFF) ||
         (c >= 0xA640 && c <= 0xA69F);
}

// Quotation marks and primes inside or round a word (an apostrophe U+2019,
// curly quotes round it), the numero sign and the non-breaking hyphen
// ("2020\u201103\u201123" is one word): a break after one would cut the word.
bool isWordPunctuation(uint16_t c) {
  return c == 0x2011 || (c >= 0x2018 && c <= 0x201F) || c == 0x2032 || c == 0x2033 ||
         c == 0x2039 || c == 0x203A || c == 0x2116;
}

bool isLatinCode(uint16_t c) {
  return c < 0x0100 || (c >= 0x0100 && c <= 0x024F) || (c >= 0x0300 && c <= 0x036F) ||
         (c >= 0x1E00 && c <= 0x1EFF) || isSpacedAlphabet(c) || isWordPunctuation(c);
}

bool isRtlRange(uint16_t c) {
  return (c >= 0x0590 && c <= 0x05FF) || (c >= 0x0600 && c <= 0x06FF) ||
         (c >= 0x0750 && c <= 0x077F) || (c >= 0xFB00 && c <= 0xFDFF) ||
         (c >= 0xFE70 && c <= 0xFEFF);
}

// Characters a Latin word walk passes over; a no-break space (U+00A0) is
// one of them, so that the words it joins stay on one line.
bool isLatinWordChar(uint16_t c) {
  if (c >= 0x21 && c <= 0x7E) return c != '-';
  return (c >= 0x00A0 && c <= 0x00FF) || (c >= 0x0100 && c <= 0x024F) ||
         (c >= 0x0300 && c <= 0x036F) || (c >= 0x1E00 && c <= 0x1EFF) || isRtlRange(c) ||
         isSpacedAlphabet(c) || isWordPunctuation(c);
}

bool isThai(uint16_t c) { return c >= 0x0E01 && c <= 0x0E5B; }

// Ideographs, kana and the full-width forms: scripts without spaces between
// their words, where every character boundary is a break opportunity even
// when the paragraph breaks the words of spaced scripts (Hangul) whole.
bool isIdeographic(uint16_t c) {
  return (c >= 0x2E80 && c <= 0x30FF) || (c >= 0x3190 && c <= 0x31FF) ||
         (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) ||
         (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFF01 && c <= 0xFF9F);
}

}  // namespace

bool KwpTypesetter::frameWrapsText() const { return frame == nullptr || frame->wrapsText(); }

int32_t KwpTypesetter::findWordBreak(int32_t index) {
  const int32_t n = countCells();
  if (index >= n || index < 0 || !isTextCell(index)) return index;
  const uint16_t c0 = cellAt(index)->code;
  const bool allScripts = allScriptsWrap(paraProps);
  auto walk = [&]() -> int32_t {
    int32_t lastNonLatin = -1;
    for (int32_t j = index - 1; j >= 0; --j) {
      const KwpChar* cell = cellAt(j);
      if (KwpLayout::isRtlMarkerCell(cell)) return index;
      const uint8_t kind = cell->getKind();
      if (!KwpLayout::isTextCell(cell)) {
        if (kind == kKwpCharHyperlink && cell->getFlags() != 0) continue;
        if (kind == kKwpCharObject && wordLayout(doc)) {
          KwpFrame* f = KwpFindFrameById(cell, doc);
          if (f != nullptr && !f->isInline()) continue;
          return j + 1;
        }
        return j + 1;
      }
      const uint16_t c = cell->code;
      if (isLatinWordChar(c)) continue;
      // A hyphen, an en dash or an em dash ends the walk with the break
      // after it, in paragraphs that break the words of every script whole
      // too: "alpha—beta" went to the next line as one word.
      if (c == '-' || c == 0x2013 || c == 0x2014) return j + 1;
      if (c == 9) return j > 0 ? j : index;
      if (KwpLayout::isBreakSpace(c, cell->getFlags())) return j + 1;
      if (allScripts && isIdeographic(c)) return j + 1;
      if (allScripts) {
        const KwpFontRecord* fr =
            doc != nullptr ? doc->m_fonts.getAt(propsAt(j).eastAsianFont) : nullptr;
        if (fr != nullptr && fr->faceName[0] == 0xFF2D && fr->faceName[1] == 0xFF33)
          return j > 0 ? j : index;
        if (lastNonLatin < 0) lastNonLatin = j;
        continue;
      }
      return j + 1;
    }
    if (allScripts && lastNonLatin + 1 >= 2) return lastNonLatin + 1;
    return index;
  };
  if (isLatinCode(c0)) {
    if (!latinWordWrap(paraProps) && !allScripts) return index;
    return walk();
  }
  if (allScripts) return isIdeographic(c0) ? index : walk();
  if (isRtlRange(c0)) {
    if (isRtlMarker(index)) return index;
    // The word's first character: a separator before it belongs to the
    // word only as the sign of an Arabic-Indic number that follows.
    int32_t first = index;
    for (int32_t j = index - 1; j >= 0; --j) {
      const KwpChar* cell = cellAt(j);
      if (KwpLayout::isRtlMarkerCell(cell)) return index;
      if (!KwpLayout::isTextCell(cell)) return first;
      const uint16_t c = cell->code;
      if (isRtlRange(c)) {
        first = j;
        continue;
      }
      if (c == ',' || c == ':' || c == '.' || c == 0x060C) {
        const uint16_t next = isTextCell(j + 1) ? cellAt(j + 1)->code : 0;
        if (next >= 0x0660 && next <= 0x066D) first = j;
        continue;
      }
      return first;
    }
    return index;
  }
  if (isThai(c0)) {
    for (int32_t j = index; j >= 1; --j) {
      const KwpChar* before = cellAt(j - 1);
      if (!isTextCell(j) || !isThai(cellAt(j)->code)) return j + 1;
      if (!KwpLayout::isTextCell(before) || !isThai(before->code)) return j;
      if (KwpCharMeasurer::current().isThaiClusterBreak(before->code, cellAt(j)->code)) return j;
    }
    return index;
  }
  return index;
}

int32_t KwpTypesetter::findKinsokuBreak(int32_t index) {
  const int32_t n = countCells();
  if (index >= n || index <= 0 || !isTextCell(index)) return index;
  // Documents laid out by Word's rules follow the usual East Asian rules
  // beyond the tables: an ideographic full stop or comma, a closing bracket
  // or an iteration mark never begins a line, an opening bracket never ends
  // one.
  const bool cjk = wordLayout(doc) || sourceType(doc) == kKwpDocRtf;
  auto noEnd = [&](int32_t j) {
    if (!isTextCell(j)) return false;
    const uint16_t c = cellAt(j)->code;
    return KwpBreakTables::inKinsokuTable3(c) || (cjk && c >= 0xA0 && KwpBreakTables::noLineEndCjk(c));
  };
  auto noStart = [&](int32_t j) {
    if (!isTextCell(j)) return false;
    const uint16_t c = cellAt(j)->code;
    return KwpBreakTables::inKinsokuTable2(c) ||
           (cjk && c >= 0xA0 && KwpBreakTables::noLineStartCjk(c));
  };
  if (noEnd(index - 1)) return breakBeforeOpening(index);
  // Closing punctuation may not begin a line: unless it hangs past the
  // margin, it takes the character before it along to the next line, and
  // a run of it goes whole.
  if (noStart(index) && !mayHang(index)) {
    int32_t j = index;
    while (j > 0 && noStart(j - 1)) --j;
    if (j < 2 || !isTextCell(j - 1)) return index;
    int32_t b = j - 1;
    // An opening bracket before it goes along too.
    while (b > 0 && noEnd(b - 1)) --b;
    return b < 1 ? index : b;
  }
  return index;
}

int32_t KwpTypesetter::breakBeforeOpening(int32_t index) {
  const int32_t n = countCells();
  if (index >= n || index <= 0) return index;
  const bool cjk = wordLayout(doc) || sourceType(doc) == kKwpDocRtf;
  auto noEnd = [&](int32_t j) {
    if (!isTextCell(j)) return false;
    const uint16_t c = cellAt(j)->code;
    return KwpBreakTables::inKinsokuTable3(c) || (cjk && c >= 0xA0 && KwpBreakTables::noLineEndCjk(c));
  };
  int32_t j = index - 1;
  while (j >= 0 && noEnd(j)) --j;
  return j < 0 ? index : j + 1;
}

bool KwpTypesetter::mayHang(int32_t index) {
  if (!hanging(paraProps)) return false;
  const bool cjk = wordLayout(doc) || sourceType(doc) == kKwpDocRtf;
  auto closing = [&](int32_t j) {
    const KwpChar* c = cellAt(j);
    if (c == nullptr || !KwpLayout::isTextCell(c)) return false;
    return KwpBreakTables::inKinsokuTable2(c->code) || (cjk && KwpBreakTables::hangsCjk(c->code));
  };
  return closing(index) && !closing(index + 1);
}

int32_t KwpTypesetter::findObjectBreak(int32_t index) {
  const KwpChar* cell = cellAt(index);
  if (cell == nullptr || cell->getKind() != kKwpCharObject) return index;
  KwpFrame* f = KwpFindFrameById(cell, doc);
  if (f == nullptr || !f->isInline()) return index;
  int32_t j = index - 1;
  while (j >= 0) {
    const KwpChar* c = cellAt(j);
    if (c->getKind() != kKwpCharObject) break;
    KwpFrame* g = KwpFindFrameById(c, doc);
    if (g == nullptr || g->isInline()) break;
    --j;
  }
  return j < 0 ? index : j + 1;
}

bool KwpTypesetter::isHangingStop(int32_t index) {
  if (hwpLayout(doc) || !KwpBreakTables::firstTableSwitch() || !isBodyFrame() ||
      sourceType(doc) == kKwpDocText)
    return false;
  const KwpChar* c = cellAt(index);
  if (c == nullptr || !KwpLayout::isTextCell(c) || !KwpBreakTables::inKinsokuTable1(c->code))
    return false;
  // Only a stop that is closing punctuation hangs, and only where the
  // paragraph lets punctuation hang: an exclamation or question mark past
  // the margin ran the line a character beyond it.
  if (!KwpBreakTables::inKinsokuTable2(c->code) || !hanging(paraProps)) return false;
  const KwpChar* p = cellAt(index - 1);
  return p == nullptr || p->code != c->code;
}

int32_t KwpTypesetter::roomAfterSegment(int32_t room) {
  for (int32_t s = currentSegment + 1; s < segmentCount; ++s) {
    int32_t x = 0, w = 0;
    segmentAt(s, &x, &w);
    room += w;
  }
  return room;
}

int32_t KwpTypesetter::fitCount(KwpLine* other, int32_t room, int32_t start, int32_t mode) {
  if (other == nullptr || other->cells() == nullptr) return 0;
  const KwpItemList* cells = other->cells();
  const int32_t n = static_cast<int32_t>(cells->count());
  if (room < 1 || start >= n) return 0;
  if (mode == 8) return n - start;
  // A word wider than a whole line more than the room is broken at the
  // margin anyway: counting past that cannot change the result.
  const int32_t cap = room + (availWidth > 0 ? availWidth : room);
  int32_t sum = 0, lastBreak = -1;
  auto withRun = [&](int32_t after) {
    return after + KwpLayout::trailingRun(doc, cells, after, false) - start;
  };
  for (int32_t i = start; i < n; ++i) {
    const KwpChar* c = cells->cellAt(i);
    const KwpCharProps& p =
        KwpChar::recordIn(charPool != nullptr ? charPool : &doc->m_charProps, c->propIndex);
    int32_t w = 0;
    const bool text = KwpLayout::isTextCell(c);
    if (text) {
      const uint8_t f = c->getFlags();
      w = (p.kind == 0 && (f == 9 || f == 10)) ? KwpLayout::fieldWidth(doc, page, &p, c)
                                               : measureChar(doc, &p, c->code, cells, i, 0);
      w += spacingFor(p, w, c->code == 32);
    } else {
      w = KwpLayout::charAdvance(doc, page, c, vertical != 0, cells, i);
    }
    sum += w;
    const bool brk = text && KwpLayout::isBreakSpace(c->code, c->getFlags());
    const bool hard = text && (c->code == 10 || c->code == 11 || c->code == 12);
    if (mode == 0) {
      if (sum > room) return i - start;
      if (hard) return i + 1 - start;
      continue;
    }
    if (mode == 1) {
      if (hard) return i + 1 - start;
      if (brk) return c->code == 32 ? withRun(i + 1) : i + 1 - start;
      continue;
    }
    if (mode == 2) {
      if (sum > room) return lastBreak >= 0 ? withRun(lastBreak + 1) : 0;
      if (hard) return i + 1 - start;
      if (brk) lastBreak = i;
      continue;
    }
    // mode 4
    if (hard) return i + 1 - start;
    if (brk && sum > room) return withRun(i + 1);
    if (sum > cap) return i + 1 - start;
  }
  // The line's end is no break opportunity: what follows the last break
  // space may be the start of a word that goes on in the next line.
  if (mode == 2 && lastBreak >= 0) return withRun(lastBreak + 1);
  return n - start;
}

int32_t KwpTypesetter::alignedRunWidth(int32_t tabIndex, int32_t kind, int32_t space,
                                       int32_t* width) {
  const int32_t n = countCells();
  const int32_t passed = width != nullptr ? *width : 0;
  if (width != nullptr) *width = 0;
  if (tabIndex + 1 >= n) return 0;
  int32_t limit = space;
  if (kind == 2) limit = passed < 2 * space ? passed : 2 * space;
  int32_t sum = 0, count = 0;
  bool sawDigit = false;
  for (int32_t i = tabIndex + 1; i < n; ++i) {
    const KwpChar* c = cellAt(i);
    if (KwpLayout::isTextCell(c) && (c->code == 9 || c->code == 10 || c->code == 11)) break;
    if (kind == 3 && KwpLayout::isTextCell(c)) {
      const bool digit = c->code >= '0' && c->code <= '9';
      if (c->code == '.' || (sawDigit && !digit)) break;
      if (digit) sawDigit = true;
    }
    const int32_t w = adv(i) + spc(i);
    if (sum + w > limit) break;
    sum += w;
    ++count;
  }
  if (width != nullptr) *width = sum;
  return count;
}
