// The measuring pass and character measurement of the typesetting context.
#include <algorithm>
#include <cmath>
#include <vector>

#include "common/text/KrSurrogates.h"
#include "kwp/base/KwpCharPropsPool.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/base/KwpFontTable.h"
#include "kwp/model/frames/KwpFrame.h"
#include "kwp/model/text/KwpItemList.h"
#include "kwp/model/text/KwpLine.h"
#include "kwp/layout/KwpBreakTables.h"
#include "kwp/layout/KwpFontExtents.h"
#include "kwp/layout/KwpCharMeasurer.h"
#include "kwp/layout/KwpFieldText.h"
#include "kwp/layout/KwpFormatBits_p.h"
#include "kwp/layout/KwpLineEdit.h"
#include "kwp/model/text/KwpLineState.h"
#include "kwp/layout/KwpText.h"
#include "kwp/layout/KwpTextPositions.h"
#include "kwp/layout/KwpTypesetter.h"

using namespace KwpFormatBits;

namespace {

// Stands in for the advance of a cell behind the overflow point that was not measured. It is a
// placeholder large enough to look like no ordinary character width, so do not add it to a running
// width.
constexpr int32_t kSentinel = 10000;

// Windows-1252 for 0x80..0x9F; the five undefined codes stay as they are, so
// replacing twice gives the same text.
const uint16_t kCp1252[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                              0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                              0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                              0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Gives null when there is no document or no font record at the index. The face comparisons below
// take null as "no match", so callers pass the result on unchecked.
const uint16_t* faceOf(KwpDoc* doc, int32_t index) {
  if (doc == nullptr) return nullptr;
  const KwpFontRecord* r = doc->m_fonts.getAt(index);
  return r != nullptr ? r->faceName : nullptr;
}

// An HWP object that flows as a character keeps its outer margins in its
// cell: the advance takes the left and right ones, the height the top and
// bottom ones (not for an equation standing on the baseline). Extents
// before a vertical line's swap.
void addInlineRoom(const KwpFrame* f, bool onBaseline, int32_t* advance, int32_t* height) {
  // The sum is formed in 64 bits so that extreme margins cannot wrap, and negative margins stop at
  // 0. The ceiling of 0x3FFFFFFF leaves room to add two such extents in an int32_t.
  const int64_t across = int64_t{*advance} + f->m_outerMargins[0] + f->m_outerMargins[2];
  *advance = static_cast<int32_t>(std::min<int64_t>(std::max<int64_t>(across, 0), 0x3FFFFFFF));
  if (onBaseline) return;
  const int64_t along = int64_t{*height} + f->m_outerMargins[1] + f->m_outerMargins[3];
  *height = static_cast<int32_t>(std::min<int64_t>(std::max<int64_t>(along, 0), 0x3FFFFFFF));
}

// Whole-name comparison that folds ASCII letters only. A face name that is shorter than the text
// fails at its terminating zero, so nothing behind the terminator is read.
bool faceIs(const uint16_t* face, const char* ascii) {
  if (face == nullptr) return false;
  int32_t i = 0;
  for (; ascii[i] != 0; ++i) {
    uint16_t a = face[i], b = static_cast<uint8_t>(ascii[i]);
    if (a >= 'A' && a <= 'Z') a = static_cast<uint16_t>(a + 32);
    if (b >= 'A' && b <= 'Z') b = static_cast<uint16_t>(b + 32);
    if (a != b) return false;
  }
  return face[i] == 0;
}

// Prefix form of faceIs: "Wingdings" also matches "Wingdings 2" and "Wingdings 3". An empty prefix
// would match any face that is not null.
bool faceStarts(const uint16_t* face, const char* ascii) {
  if (face == nullptr) return false;
  for (int32_t i = 0; ascii[i] != 0; ++i) {
    uint16_t a = face[i], b = static_cast<uint8_t>(ascii[i]);
    if (a >= 'A' && a <= 'Z') a = static_cast<uint16_t>(a + 32);
    if (b >= 'A' && b <= 'Z') b = static_cast<uint16_t>(b + 32);
    if (a != b) return false;
  }
  return true;
}

// Compares exactly n units, without case folding, and then requires the terminator. The name array
// carries no zero of its own, so n must equal its length, or longer face names are judged wrongly.
bool faceEquals(const uint16_t* face, const uint16_t* name, int32_t n) {
  if (face == nullptr) return false;
  for (int32_t i = 0; i < n; ++i)
    if (face[i] != name[i]) return false;
  return face[n] == 0;
}

const uint16_t kSeoulFace[] = {0xC11C, 0xC6B8, 0xB3C4, 0xC2DC};
const uint16_t kYoonFace[] = {'-', 0xC724, 0xBA85, 0xC870, '1', '3', '0'};

// Decides which of a record's two fonts and sizes measures a code above 255. Besides the scripts
// it takes in a few symbols such as arrows and the box line U+2502; a code outside these ranges is
// measured with the Latin font.
bool isEastAsianCode(uint16_t c) {
  return (c >= 0x1100 && c <= 0x11FF) || (c >= 0x2E80 && c <= 0x2FDF) ||
         (c >= 0x3040 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) ||
         (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF01 && c <= 0xFF60) || c == 0x3001 ||
         c == 0x3002 || c == 0x300C || c == 0x300D || (c >= 0x2190 && c <= 0x2193) || c == 0x2502 ||
         c == 0x25A0 || c == 0x25CB;
}

// Narrower than isEastAsianCode: kana and full-width forms are left out. It only decides whether a
// space beside such a character gets the East Asian width.
bool isHangulOrHan(uint16_t c) {
  return (c >= 0x3130 && c <= 0x318F) || (c >= 0xAC00 && c <= 0xD7A3) ||
         (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FAF) ||
         (c >= 0xF900 && c <= 0xFAFF);
}

// The main Arabic block is absent because measureLine tests isArabicLetter first, and that branch
// marks the line right-to-left itself.
bool isRtlCode(uint16_t c) {
  return (c >= 0x0590 && c <= 0x05FF) || (c >= 0xFB00 && c <= 0xFDFF) ||
         (c >= 0xFE70 && c <= 0xFEFF);
}

// Codes that go through contextual shaping. The four codes at the end are lam-alef ligatures
// already stored as one character; measureLine takes them apart into an alef that follows a lam.
bool isArabicLetter(uint16_t c) {
  return (c >= 0x0600 && c <= 0x06FF) || (c >= 0x0750 && c <= 0x077F) || c == 0xFEF5 ||
         c == 0xFEF7 || c == 0xFEF9 || c == 0xFEFB;
}

// Asks the current measurer for one glyph's advance. The floor of 20 applies before the
// subscript/superscript shrink, so a size of 200 is requested as 130 and a size of 10 as 13. The
// horizontal scale goes along in the request, so callers do not scale the result again.
int32_t fontWidth(uint32_t code, int32_t size, const uint16_t* face, const KwpCharProps& p,
                  bool shrink) {
  if (size < 20) size = 20;
  KwpGlyphRequest r;
  r.code = code;
  r.size = shrink ? static_cast<int32_t>(size * 0.65) : size;
  r.face = face;
  r.bold = bold(p);
  r.italic = italic(p);
  r.scale = scale(p);
  return KwpCharMeasurer::current().advance(r);
}

// A text code of a neighbouring cell (0 when it is not text).
uint16_t textCodeAt(const KwpItemList* chars, int32_t i) {
  // Callers pass index - 1 and index + 1 without a range check, so a missing neighbour, a null
  // list and a cell that is not text must end up as the same 0. No character test here accepts 0
  // as a letter, mark or surrogate.
  const KwpChar* c = chars != nullptr ? chars->cellAt(i) : nullptr;
  return c != nullptr && KwpLayout::isTextCell(c) ? c->code : 0;
}

}  // namespace

// ---- cell and array access ----

int32_t KwpTypesetter::countCells() const {
  return chars != nullptr ? static_cast<int32_t>(chars->count()) : 0;
}
const KwpChar* KwpTypesetter::cellAt(int32_t i) const {
  return chars != nullptr ? chars->cellAt(i) : nullptr;
}
// A pool set on the typesetter wins over the document's own pool. A missing cell falls back to
// record 0, so callers get a record even for an index behind the last cell.
const KwpCharProps& KwpTypesetter::propsAt(int32_t i) const {
  const KwpChar* c = cellAt(i);
  const KwpCharPropsPool* pool = charPool != nullptr ? charPool
                                 : doc != nullptr    ? &doc->m_charProps
                                                     : nullptr;
  return KwpChar::recordIn(pool, c != nullptr ? c->propIndex : 0);
}
// An index outside the array reads as 0, and writeAt below ignores one. The formatter can
// therefore look at neighbours of the first and last cell, or at cells the arrays do not cover
// yet, without testing the range.
static int32_t readAt(const KrTypedArray<int32_t>& a, int32_t i) {
  return i >= 0 && static_cast<uint32_t>(i) < a.count() ? *a.elementAt(i) : 0;
}
static void writeAt(KrTypedArray<int32_t>& a, int32_t i, int32_t v) {
  if (i >= 0 && static_cast<uint32_t>(i) < a.count()) *a.elementAt(i) = v;
}
int32_t KwpTypesetter::adv(int32_t i) const { return readAt(advances, i); }
int32_t KwpTypesetter::spc(int32_t i) const { return readAt(spacing, i); }
int32_t KwpTypesetter::pos(int32_t i) const { return readAt(positions, i); }
void KwpTypesetter::setAdv(int32_t i, int32_t v) { writeAt(advances, i, v); }
void KwpTypesetter::setSpc(int32_t i, int32_t v) { writeAt(spacing, i, v); }
void KwpTypesetter::setPos(int32_t i, int32_t v) { writeAt(positions, i, v); }
bool KwpTypesetter::isTextCell(int32_t i) const { return KwpLayout::isTextCell(cellAt(i)); }
bool KwpTypesetter::isRtlMarker(int32_t i) const { return KwpLayout::isRtlMarkerCell(cellAt(i)); }

// The extra room behind a character. An absolute spacing is returned as it stands; otherwise it is
// a percentage of the advance: 210 at 5 percent gives 10.5, rounded to 11. The advance must
// already be final, since the result is not recomputed when it changes later.
int32_t KwpTypesetter::spacingFor(const KwpCharProps& p, int32_t advance, bool space) const {
  const int32_t value = charSpacing(p);
  if (value != 0) {
    if (absoluteSpacing(p)) return value;
    return static_cast<int32_t>(static_cast<double>(advance) * value / 100.0 + 0.5);
  }
  // Without a character spacing a space takes its paragraph's word spacing,
  // which gives the space's whole width: what it adds is the part beyond
  // 100 percent (a spacing of 100 leaves the space as it is).
  const int32_t word = space ? wordSpacing(paraProps) : 0;
  // The result can be negative: a space of 100 with a word spacing of 150 gains 50, and with 80 it
  // loses 20.
  if (word <= 0 || word == 100) return 0;
  return static_cast<int32_t>(std::lround(static_cast<double>(advance) * (word - 100) / 100.0));
}

// ---- character measurement ----

int32_t KwpTypesetter::measureChar(KwpDoc* doc, const KwpCharProps* props, uint16_t code,
                                   const KwpItemList* chars, int32_t index, int32_t uprightClass) {
  if (doc == nullptr || props == nullptr || code == 0) return 0;
  const KwpCharProps& p = *props;
  // An upright character is measured at full size here, because measureLine applies the 0.65
  // itself when it turns the character's height into its advance.
  const bool shrink = uprightClass != 1 && subSuper(p);
  const int32_t sc = scale(p);
  // Needed only for widths worked out from the font size. Widths from fontWidth have the scale in
  // their request, and applying it again would count it twice.
  const bool scaled = sc != 0 && sc != 100 && sc > 0;
  if (code > 255) {
    // For these records the font is not asked: U+C778 takes the full East Asian size and other
    // codes above 255 take half of it. At size 200 and scale 80 that is 160 and 80.
    if (p.kind == 0 && p.kindFlags == 32) {
      int32_t w = code == 0xC778 ? eastAsianSize(p) : eastAsianSize(p) / 2;
      return scaled ? percent(w, sc) : w;
    }
    const bool ea = isEastAsianCode(code);
    const int32_t size = ea ? eastAsianSize(p) : latinSize(p);
    const uint16_t* face = faceOf(doc, ea ? p.eastAsianFont : p.latinFont);
    uint32_t measured = code;
    const uint16_t next = textCodeAt(chars, index + 1);
    // A character outside the BMP: its first unit takes the character's
    // width, its second none.
    if (KrIsLowSurrogate(code) && KrIsHighSurrogate(textCodeAt(chars, index - 1))) return 0;
    // Both units must be adjacent text cells to be measured as one character. A surrogate without
    // its partner falls through and is measured as a single code.
    if (KrIsHighSurrogate(code) && KrIsLowSurrogate(next)) {
      return fontWidth(KrCombineSurrogates(code, next), size, face, p, shrink);
    }
    // A letter followed by a combining mark is measured as the composed letter when the measurer
    // knows one; a result of 0 leaves the plain letter.
    if (next >= 0x0300 && next <= 0x036F) {
      uint16_t v =
          KwpCharMeasurer::current().composeVietnamese(code, textCodeAt(chars, index - 1), next);
      if (v != 0) measured = v;
    }
    // Thai widths depend on the character before, so they are asked for as part of a cluster. The
    // size floor and the shrink repeat those of fontWidth, which this path does not go through.
    if (code >= 0x0E01 && code <= 0x0E5B) {
      KwpGlyphRequest r;
      r.code = code;
      r.size =
          shrink ? static_cast<int32_t>((size < 20 ? 20 : size) * 0.65) : (size < 20 ? 20 : size);
      r.face = face;
      r.bold = bold(p);
      r.italic = italic(p);
      r.scale = sc;
      return KwpCharMeasurer::current().thaiClusterWidth(r, textCodeAt(chars, index - 1));
    }
    return fontWidth(measured, size, face, p, shrink);
  }
  // Tabs and line ends have no width of their own; measureLine and the tab expansion give them one
  // from the state of the line. Code 12 gets 100000 twips, about 69 inches, so that it runs past a
  // line of ordinary width.
  switch (code) {
    case 9:
    case 10:
    case 11:
      return 0;
    case 12:
      return 100000;
    default:
      break;
  }
  if (code != 32 && code != 160) {
    int32_t size = latinSize(p);
    if (size < 20) size = 20;
    uint16_t c = code;
    const uint16_t* face = faceOf(doc, p.latinFont);
    // Small capitals shrink the lower-case letters only: the capitals and
    // every other character keep their size, as they are drawn.
    if (c >= 'a' && c <= 'z') {
      // Lower-case letters are measured as the capitals they are drawn as. With small capitals at
      // size 200, "a" is measured as "A" at 160; with all capitals it stays at 200. Wingdings
      // keeps its code because its letters are pictures, and another code would be another
      // picture.
      if ((smallCaps(p) || allCaps(p)) && !faceIs(face, "Wingdings")) c = static_cast<uint16_t>(c - 32);
      if (smallCaps(p)) size = static_cast<int32_t>(size * 0.8);
    }
    int32_t w = fontWidth(c, size, face, p, shrink);
    // A font that reports no width still yields half the size, so that the character does not
    // collapse onto its neighbour.
    return w != 0 ? w : size / 2;
  }
  // Spaces.
  if (sourceType(doc) == 5) {
    // For this source type a space follows from the East Asian size alone: at 200 it is 50 or 100,
    // whatever the neighbours and fonts are.
    int32_t w = quarterSpace(p) ? eastAsianSize(p) / 4 : eastAsianSize(p) / 2;
    return shrink ? static_cast<int32_t>(w * 0.65) : w;
  }
  // Chooses between the Latin font's own space and one derived from the East Asian size. The order
  // matters: the first two branches are document options that override the neighbours, and only
  // documents with none of the named layouts look for Hangul or Han beside the space.
  bool eastAsianSpace;
  const uint16_t prev = textCodeAt(chars, index - 1);
  const uint16_t next = textCodeAt(chars, index + 1);
  if (wordLayout(doc) && asianSpaceWidth(doc)) {
    // The Latin space needs a code from 33 to 143 on both sides. At the start or end of a line the
    // missing neighbour reads as 0, so the space there takes the East Asian width.
    eastAsianSpace = !(prev >= 33 && prev <= 143 && next >= 33 && next <= 143);
  } else if (hwpLayout(doc) && !hwpSpace(p)) {
    eastAsianSpace = true;
  } else if (wordLayout(doc) || hwpLayout(doc) || layout1120(doc)) {
    eastAsianSpace = false;
  } else {
    eastAsianSpace = isHangulOrHan(prev) || isHangulOrHan(next);
  }
  if (!eastAsianSpace) {
    int32_t size = latinSize(p);
    if (size < 20) size = 20;
    int32_t w = fontWidth(32, size, faceOf(doc, p.latinFont), p, shrink);
    return w != 0 ? w : size / 2;
  }
  // The font is not asked for this space: it is half the East Asian size, or the full size when
  // the character stands upright.
  int32_t w = uprightClass == 1 ? eastAsianSize(p) : eastAsianSize(p) / 2;
  if (shrink) w = static_cast<int32_t>(w * 0.65);
  const uint16_t* face = faceOf(doc, p.eastAsianFont);
  double narrow = 0;
  // These two faces have spaces narrower than half the size. A width of 200 becomes 162 for the
  // first. With a scale of 90 the factors are joined first, 90 * 0.81 = 72.9, rounded to 73
  // percent, so that rounding happens on the percentage.
  if (faceEquals(face, kSeoulFace, 4)) narrow = 0.81;
  if (faceEquals(face, kYoonFace, 7)) narrow = 0.77;
  if (narrow != 0) {
    if (!scaled) return static_cast<int32_t>(w * (narrow * 100.0) / 100.0);
    const int32_t s = static_cast<int32_t>(sc * narrow + 0.5);
    return percent(w, s);
  }
  return scaled ? percent(w, sc) : w;
}

// ---- long lines ----

void KwpTypesetter::handEndToTail(KwpLine* tail) {
  // Formatting cleared the line's own paragraph flags, so the split cannot
  // move the end it came with: the tail takes it here, and a break that is
  // the paragraph's mark still ends the paragraph where it lands.
  if (!snapParaEnd || tail == nullptr) return;
  tail->m_nFlags0 = static_cast<uint8_t>(tail->m_nFlags0 | 0x80);
  snapParaEnd = false;
}

// Cuts a line of more than kMaxLineCells cells into a chain of lines and keeps the first chunk as
// the current line. 2500 cells without spaces are cut at 1024 and 2048, giving lines of 1024, 1024
// and 452 cells. It returns false when nothing had to be cut or a split failed.
bool KwpTypesetter::chunkLongLine() {
  const int32_t n = countCells();
  if (n <= kMaxLineCells || line == nullptr) return false;
  // A cut never falls inside a run of spaces: the spaces that pass the
  // margin hang at the end of the line however many there are, and a tail
  // of them would take a line of its own. The paragraph mark after such a
  // run stays with it.
  std::vector<int32_t> cuts;
  for (int32_t start = 0, cut = kMaxLineCells; cut < n; cut = start + kMaxLineCells) {
    const int32_t most = std::min(n, start + kMaxHangingLineCells);
    while (cut < most && isTextCell(cut) && cellAt(cut)->code == 32) ++cut;
    // Applies only when the cut was moved over spaces. If the run covers cells 1024 to 1029 and a
    // break mark is cell 1030, the cut goes to 1031.
    if (cut > start + kMaxLineCells && cut < most && isTextCell(cut) &&
        (cellAt(cut)->code == 10 || cellAt(cut)->code == 11))
      ++cut;
    if (cut >= n) break;
    cuts.push_back(cut);
    start = cut;
  }
  // Cut from the end so that every split moves at most one chunk of cells.
  for (size_t k = cuts.size(); k-- > 0;) {
    // Going backwards also keeps the stored indexes valid, since a split shortens only what lies
    // behind it. The first tail split off is the end of the text, so that is the one handEndToTail
    // gives the paragraph end.
    KwpLine* tail = KwpLayout::splitLine(line, cuts[k], nullptr, caret);
    if (tail == nullptr) return false;
    KwpLineState::set(tail, kChunkTail, true);
    handEndToTail(tail);
  }
  chars = line->cells();
  return true;
}

// Splits the current line before the index and returns 1 on success. An index at either edge is
// refused, as it would leave one side empty. The cell list is fetched again after the split, and
// callers must read their cell count again too.
int32_t KwpTypesetter::splitAt(int32_t index) {
  if (line == nullptr || index <= 0 || index >= countCells()) return 0;
  KwpLine* tail = KwpLayout::splitLine(line, index, nullptr, caret);
  if (tail == nullptr) return 0;
  handEndToTail(tail);
  chars = line->cells();
  return 1;
}

// ---- the measuring pass ----

bool KwpTypesetter::measureLine(int32_t start) {
  if (line == nullptr) return false;
  chars = line->cells();
  if (countCells() == 0) return true;
  if (start <= 0) {
    start = 0;
    chunkLongLine();
  }
  // The count is read after chunkLongLine, which may have shortened the line.
  int32_t n = countCells();
  if (start > n) return false;
  // The sizes are in bytes. Advances, spacing, heights and positions get one entry more than there
  // are cells, for the line's end; the shaped codes are 16 bits wide and have no such entry.
  const uint32_t size = static_cast<uint32_t>(n + 1) * 4;
  const uint32_t oldCount = positions.count();
  if (!advances.resize(size) || !spacing.resize(size) || !heights.resize(size) ||
      !positions.resize(size) || !shapedCodes.resize(static_cast<uint32_t>(n) * 2))
    return false;
  segmentStarts.resize(0);
  for (int32_t i = start; i <= n; ++i) {
    *advances.elementAt(i) = 0;
    *spacing.elementAt(i) = 0;
    *heights.elementAt(i) = 0;
    // A restart needs the positions that are already placed, because pos(start) gives the running
    // width below. Only entries the array has just gained are cleared then, which is why the old
    // count is taken before the resize.
    if (start == 0 || static_cast<uint32_t>(i) >= oldCount) *positions.elementAt(i) = 0;
  }
  for (int32_t i = start; i < n; ++i) *shapedCodes.elementAt(i) = cellAt(i)->code;

  const bool hwp = hwpLayout(doc);
  const bool rtlPara = rightToLeft(paraProps);
  overflowIndex = -1;
  if (start == 0) {
    minHeight = maxHeight = objectHeight = equationDescent = 0;
    hasInlineTable = 0;
    KwpLineState::set(line, KwpLineState::kShaped, false);
    KwpLine* prev = previousLine();
    leadingSpace = 0;
    // Spaces carried over from an automatic break have no width at the start of the next line.
    // After a paragraph end or a hard break they were typed there on purpose as an indent, so they
    // keep it.
    if (prev != nullptr && !prev->isParaEnd()) {
      const KwpChar* last = prev->getLast();
      const bool hard =
          last != nullptr && KwpLayout::isTextCell(last) && (last->code == 10 || last->code == 11);
      leadingSpace = hard ? 0 : 1;
    }
    runningWidth = 0;
  } else {
    leadingSpace = 0;
    runningWidth = pos(start) - xStart;
  }
  KwpLineState::set(line, KwpLineState::kRightToLeft,
                    rtlPara && isTextCell(0) && cellAt(0)->getFlags() == 8);

  const KwpCharProps* props = nullptr;
  int32_t lastIndex = -1;
  int32_t hwpOverflowSpaces = 0;
  // Cells that the ligature before them stands for: they draw nothing.
  int32_t absorbedUpTo = -1;
  // A horizontal-in-vertical letter or digit waiting for its partner.
  int32_t pairFirst = -1;
  for (int32_t i = start; i < n; ++i) {
    KwpChar* cell = chars->cellAt(i);
    // Neighbouring cells mostly share a record, so it is looked up again only when the index
    // changes.
    if (props == nullptr || cell->propIndex != lastIndex) {
      props = &propsAt(i);
      lastIndex = cell->propIndex;
    }
    const KwpCharProps& p = *props;
    int32_t advance = 0, space = 0, height = 0;
    uint16_t code = cell->code;
    const bool text = KwpLayout::isTextCell(cell);
    bool spacingDropped = false;
    // Looks ahead over spaces for code 10. In "ab" followed by two spaces and the mark, "b" and
    // both spaces lose their spacing while "a" keeps it.
    if (charSpacing(p) > 0 && hwp) {
      int32_t j = i + 1;
      while (j < n && isTextCell(j) && cellAt(j)->code == 32) ++j;
      // Only before the paragraph's mark or a break mark: a line that its
      // paragraph goes on after keeps the spacing of its last characters.
      if (j < n && isTextCell(j) && cellAt(j)->code == 10) spacingDropped = true;
    }
    if (text) {
      // Height candidate.
      int32_t hc;
      if (code == 9 || code == 32) {
        // A space or tab borrows the smallest height seen so far, so that one in a larger font
        // does not raise the line.
        hc = minHeight != 0 ? minHeight : eastAsianSize(p);
      } else if (code == 10 || code == 11) {
        hc = minHeight;
        const KwpChar* c0 = cellAt(0);
        // A mark straight after an object in cell 0 must not borrow its height, which is the
        // object's own; it takes the font size instead.
        if (minHeight < 2 || (i == 1 && c0 != nullptr && c0->getKind() == kKwpCharObject))
          hc = eastAsianSize(p);
      } else {
        hc = code > 255 ? eastAsianSize(p) : latinSize(p);
      }
      if (code >= 0x80 && code <= 0x9F && p.kind == 0 && p.kindFlags == 0) {
        const uint16_t* face = faceOf(doc, p.latinFont);
        if (!faceStarts(face, "Wingdings") && !faceIs(face, "Symbol")) {
          code = kCp1252[code - 0x80];
          // The replacement goes into the cell itself, so the document text changes and later
          // passes see the new code. Symbol fonts are exempt, since their glyphs sit at the raw
          // codes.
          cell->code = code;
          *shapedCodes.elementAt(i) = code;
        }
      }
      // Shaping.
      uint16_t drawn = code;
      if (i <= absorbedUpTo) {
        drawn = 0;
        KwpLineState::set(line, KwpLineState::kRightToLeft, true);
      } else if (isArabicLetter(code)) {
        const uint16_t base = KwpText::ligatureAlef(code);
        const uint16_t letter = base != 0 ? base : code;
        // Letters join only within one run: the same record, or another one that KwpIsSameFontRun
        // accepts. Marks that are transparent to joining are then skipped on both sides to find
        // the letters that decide the form.
        auto sameRun = [&](int32_t j) {
          const KwpChar* o = cellAt(j);
          return o != nullptr && KwpLayout::isTextCell(o) &&
                 (o->propIndex == cell->propIndex || KwpIsSameFontRun(doc, o, cell));
        };
        int32_t pj = i - 1;
        while (pj >= 0 && sameRun(pj) && KwpText::isArabicTransparent(cellAt(pj)->code)) --pj;
        int32_t nj = i + 1;
        while (nj < n && sameRun(nj) && KwpText::isArabicTransparent(cellAt(nj)->code)) ++nj;
        uint16_t prevCode = pj >= 0 && sameRun(pj) ? cellAt(pj)->code : 0;
        uint16_t nextCode = nj < n && sameRun(nj) ? cellAt(nj)->code : 0;
        // A stored lam-alef ligature is handled as its alef with a lam before it, whatever really
        // precedes it.
        if (base != 0) prevCode = 0x0644;
        // The sequence alef, lam, lam, heh is drawn as the single ligature U+FDF2, provided no
        // letter joins the alef from before and no Arabic letter of the same run follows. This
        // cell carries the glyph, and the next three draw nothing through absorbedUpTo.
        if (letter == 0x0627 && nextCode == 0x0644 && KwpText::joiningIndex(prevCode) <= 0 &&
            i + 3 < n && cellAt(i + 1)->code == 0x0644 && cellAt(i + 2)->code == 0x0644 &&
            cellAt(i + 3)->code == 0x0647 &&
            !(i + 4 < n && sameRun(i + 4) && isArabicLetter(cellAt(i + 4)->code))) {
          drawn = 0xFDF2;
          absorbedUpTo = i + 3;
        } else {
          int32_t mode = 0;
          if (prevCode == 0x0644) {
            // The lam joins backwards when the letter before it joins.
            int32_t lj = (base != 0 ? i : pj) - 1;
            while (lj >= 0 && sameRun(lj) && KwpText::isArabicTransparent(cellAt(lj)->code)) --lj;
            const bool lamJoined =
                lj >= 0 && sameRun(lj) && KwpText::isDualJoining(cellAt(lj)->code);
            // Mode 1 selects the ligature whose lam is joined to the letter before it, mode 2 the
            // one that stands free.
            mode = lamJoined ? 1 : 2;
          }
          int32_t form = -1, lig = 0;
          drawn = KwpText::arabicForm(letter, prevCode, nextCode, &form, mode, &lig);
          // The lam was already counted, so its share has to leave the running width: an advance
          // of 120 with spacing 5 takes off 125. A stored ligature has no lam cell of its own,
          // hence the test on base.
          if (lig != 0 && base == 0 && pj >= 0) {
            // The lam is absorbed into the ligature on the alef.
            runningWidth -= adv(pj) + spc(pj);
            setAdv(pj, 0);
            setSpc(pj, 0);
            *shapedCodes.elementAt(pj) = 0;
          }
        }
        KwpLineState::set(line, KwpLineState::kRightToLeft, true);
      } else if (!KwpLineState::test(line, KwpLineState::kRightToLeft) &&
                 (isRtlCode(code) ||
                  (complexScript(p) && KwpText::isPunctuation(code) && code > 32))) {
        KwpLineState::set(line, KwpLineState::kRightToLeft, true);
      }
      if (code >= 0x0300 && code <= 0x036F && i > 0 && isTextCell(i - 1)) {
        const uint16_t before = *shapedCodes.elementAt(i - 1);
        const uint16_t v = KwpCharMeasurer::current().composeVietnamese(before, 0, code);
        if (v != 0 && v != before) {
          runningWidth -= adv(i - 1);
          setAdv(i - 1, 0);
          *shapedCodes.elementAt(i - 1) = 0;
          drawn = v;
        }
      }
      if ((code == 0x0E0D || code == 0x0E10) && i + 1 < n) {
        const uint16_t v =
            KwpCharMeasurer::current().thaiGlyphVariant(textCodeAt(chars, i + 1), code);
        if (v != 0) drawn = v;
      }
      if (complexScript(p)) drawn = KwpText::mirrorBracket(drawn);
      // Directional controls and joiners stay in the text but have no glyph. A drawn code of 0
      // also gives them no advance below.
      if ((code >= 0x202A && code <= 0x202E) || (code >= 0x200C && code <= 0x200F)) drawn = 0;
      // Marks the line as one whose drawn codes differ from its text.
      if (drawn != code || i <= absorbedUpTo) KwpLineState::set(line, KwpLineState::kShaped, true);
      *shapedCodes.elementAt(i) = drawn;

      // Advance.
      const int32_t upright = KwpText::isUprightByDirection(direction, code);
      const uint8_t flags = cell->getFlags();
      if (p.kind == 0 && (flags == 9 || flags == 10))
        advance = KwpLayout::fieldWidth(doc, page, &p, cell);
      else if (drawn == 0)
        advance = 0;
      else
        // A joined Arabic letter takes the width of the form that is drawn.
        advance = measureChar(doc, &p, isArabicLetter(code) ? drawn : code, chars, i, upright);

      if (!vertical) {
        // In a horizontal line an upright character is turned on its side: its width counts
        // towards the line's height and its height becomes the advance.
        if (upright == 1) {
          height = advance;
          advance = subSuper(p) ? static_cast<int32_t>(hc * 0.65) : hc;
        } else {
          height = hc;
        }
      } else if (code == 32) {
        advance = height = eastAsianSize(p) / 2;
      } else if (code == 12) {
        advance = availWidth;
        height = eastAsianSize(p);
      } else if (code == 9 || code == 10 || code == 11) {
        // In a vertical line tabs and breaks have no extent unless they open the line; there the
        // height of the font keeps the line from having none.
        const bool first = i == 0 && (code == 9 || maxHeight == 0);
        if (!first)
          advance = height = 0;
        else
          height = hc;
      } else if (alwaysRotate(p) || (code < 255 && wordLayout(doc))) {
        // In vertical lines advance runs down the line and height across it. The branches below
        // either keep the measured advance and take hc as the height, or exchange the two for
        // characters that stand upright.
        if (zeroAdvanceRotated(p)) {
          advance = 0;
          height = hc;
        } else if (KwpText::isVerticalPunctuation(code, true)) {
          height = hc;
        } else {
          height = advance;
          advance = hc;
        }
      } else {
        // Western punctuation after kana stands as its ideographic form.
        const uint16_t before = textCodeAt(chars, i - 1);
        if ((code == ',' || code == '.') && before >= 0x3040 && before <= 0x30FF)
          advance = measureChar(doc, &p, code == ',' ? 0x3001 : 0x3002, chars, i, upright);
        const bool across = KwpLayout::isRotatedAlnum(code, verticalClassBits(p)) != 0;
        if (upright == 1 || across) {
          height = advance;
          advance = hc;
        } else if (zeroAdvanceRotated(p)) {
          advance = 0;
          height = hc;
        } else if (KwpText::isVerticalPunctuation(code, false)) {
          height = advance;
          advance = hc;
        } else {
          height = hc;
        }
        // Two such letters or digits share one cell: the second stands
        // beside the first, which gives up its room along the line.
        if (across && pairFirst >= 0 && pairFirst == i - 1) {
          // With heights of 100 and 110 the pair becomes 210 across, and the first character's
          // advance and spacing leave the running width. Resetting pairFirst makes a third letter
          // start a new pair instead of joining this one.
          runningWidth -= adv(pairFirst) + spc(pairFirst);
          const int32_t both = readAt(heights, pairFirst) + height;
          writeAt(heights, pairFirst, both);
          if (both > maxHeight) maxHeight = both;
          setAdv(pairFirst, 0);
          setSpc(pairFirst, 0);
          pairFirst = -1;
        } else {
          pairFirst = across ? i : -1;
        }
      }

      // Per-code rules.
      if (code == 9) {
        space = 0;
        leadingSpace = 0;
      } else if (code == 10 || code == 11) {
        const uint8_t kind = cell->getFlags();
        if (code == 10 && kind == 0)
          advance = 200;
        else if (code == 10 && kind >= 1 && kind <= 6) {
          // These marks fill the rest of the text width: with 9000 available and 2500 used the
          // advance is 6500. It never becomes negative when the line is already full.
          advance = static_cast<int32_t>(textRect.right - textRect.left) - runningWidth;
          if (advance < 0) advance = 0;
        }
      } else if (code == 32) {
        if (leadingSpace && !hwp)
          advance = 0;
        else
          space = spacingFor(p, advance, true);
      } else {
        space = spacingFor(p, advance, false);
        leadingSpace = 0;
      }
    } else {
      const uint8_t kind = cell->getKind();
      const uint8_t flags = cell->getFlags();
      if (kind == 6) {
        const int32_t hc = code < 256 ? latinSize(p) : eastAsianSize(p);
        advance = measureChar(doc, &p, code, chars, i, 0);
        height = hc;
        if (vertical) std::swap(advance, height);
        space = spacingFor(p, advance, false);
      } else if (kind == kKwpCharMark && flags != 0) {
        advance = KwpLayout::charAdvance(doc, page, cell, vertical != 0, chars, i);
        height = latinSize(p);
        space = spacingFor(p, advance, false);
      } else if (kind == kKwpCharObject) {
        KwpFrame* f = KwpFindFrameById(cell, doc);
        if (f != nullptr) {
          if (f->isInline()) {
            double w = f->m_rect.right - f->m_rect.left;
            double h = f->m_rect.bottom - f->m_rect.top;
            if (w < 0) w = -w;
            if (h < 0) h = -h;
            const int32_t angle = NormalizeAngle360(f);
            if (angle != 0) {
              const double a = angle * 3.14159 / 180.0;
              // A turned object takes the upright box around it: 400 by 200 at 90 degrees occupies
              // about 200 by 400.
              const double bw = std::fabs(w * std::cos(a)) + std::fabs(h * std::sin(a));
              const double bh = std::fabs(w * std::sin(a)) + std::fabs(h * std::cos(a));
              w = bw;
              h = bh;
            }
            advance = static_cast<int32_t>(std::lround(w));
            height = static_cast<int32_t>(std::lround(h));
            // An equation stands on the text's baseline: the line rises by
            // the part above it, and what hangs below the equation font's own
            // descent deepens the line.
            int32_t above = 0, below = 0, descent = 0;
            const bool onBaseline = !vertical && angle == 0 &&
                                    KwpLayout::inlineEquationSplit(f, &above, &below, &descent);
            if (onBaseline) {
              // With 300 above the baseline, 120 below it and a font descent of 50, the height is
              // 350 and the remaining 70 goes into equationDescent. Only the deepest equation of
              // the line counts.
              height = above + descent;
              if (below - descent > equationDescent) equationDescent = below - descent;
            }
            if (hwp) addInlineRoom(f, onBaseline, &advance, &height);
            if (vertical) std::swap(advance, height);
            if (height > maxHeight) maxHeight = height;
            if (height > objectHeight) objectHeight = height;
            if (f->m_nType == kKwpFrameTable) hasInlineTable = 1;
          } else {
            // An object that does not flow with the text has no advance. A percentage spacing of 0
            // is 0 as well, so only an absolute spacing leaves room here.
            space = spacingFor(p, 0, false);
          }
          line->setFlag(kKwpLineHasObjects, 1);
        }
      }
    }
    if (spacingDropped) space = 0;
    setAdv(i, advance);
    setSpc(i, space);
    writeAt(heights, i, height);
    // A height of 0 means "nothing to contribute". It must not reach minHeight, where 0 says that
    // no height has been seen yet.
    if (height != 0) {
      if (minHeight == 0 || height < minHeight) minHeight = height;
      if (height > maxHeight) maxHeight = height;
    }
    runningWidth += advance + space;

    // Overflow test.
    bool stop = false, skipHardBreak = false;
    if (runningWidth > availWidth && !noWrap(p)) {
      const bool closing = KwpBreakTables::inKinsokuTable2(code) ||
                           ((wordLayout(doc) || sourceType(doc) == kKwpDocRtf) &&
                            KwpBreakTables::hangsCjk(code));
      // Left empty on purpose: closing punctuation may hang past the margin, so the pass neither
      // stops nor changes the break handling.
      if (text && closing && hanging(paraProps)) {
      } else if (frame != nullptr && frame->m_nType != kKwpFrameBody && !frameWrapsText()) {
        // Text in a frame that does not wrap runs on past the edge, and a hard break found out
        // there does not split the line in this pass.
        skipHardBreak = true;
      } else if (hwp && text && code == 32) {
        // Two spaces may pass the margin and the third ends the line. The count covers the whole
        // pass, so spaces need not be adjacent.
        stop = ++hwpOverflowSpaces > 2;
      } else {
        stop = true;
      }
    }
    if (stop) {
      // The overflowing cell keeps its measured advance, and the rest get only what choosing a
      // break needs. Punctuation listed in the break tables is really measured, as it may have to
      // stay with the text before it; objects and break marks get 0, and other text gets the
      // sentinel.
      overflowIndex = i;
      for (int32_t j = i + 1; j < n; ++j) {
        const KwpChar* c = cellAt(j);
        setSpc(j, 0);
        writeAt(heights, j, 0);
        int32_t a = kSentinel;
        if (!KwpLayout::isTextCell(c) || c->code == 10 || c->code == 11)
          a = 0;
        else if (c->code == 32)
          a = hwp ? kSentinel : 0;
        else if (KwpBreakTables::inKinsokuTable1(c->code) ||
                 KwpBreakTables::inKinsokuTable2(c->code))
          a = measureChar(doc, &propsAt(j), c->code, chars, j, 0);
        setAdv(j, a);
        *shapedCodes.elementAt(j) = c->code;
      }
      break;
    }
    if (!skipHardBreak && text && (code == 10 || code == 11)) {
      const KwpChar* nx = cellAt(i + 1);
      // Consecutive marks stay in one line when the next is a code 10 with flags 3 to 6; otherwise
      // the text behind a hard break moves to a line of its own.
      const bool sectionNext = nx != nullptr && KwpLayout::isTextCell(nx) && nx->code == 10 &&
                               nx->getFlags() >= 3 && nx->getFlags() <= 6;
      if (!sectionNext && i + 1 < n) {
        splitAt(i + 1);
        // The split took the later cells away, so the closing steps must see the shorter count.
        // The arrays keep their longer size.
        n = countCells();
        break;
      }
    }
  }

  // End of the pass.
  if (n == 1 && isTextCell(0) && (cellAt(0)->code == 10 || cellAt(0)->code == 11) && adv(0) == 0)
    setAdv(0, 1);
  // Nothing gave a height. A lone break takes its font's East Asian size so that an empty
  // paragraph still occupies a line; other content without extent gets the minimum of 1.
  if (minHeight == 0 && maxHeight == 0) {
    const KwpCharProps& p0 = propsAt(0);
    int32_t h = eastAsianSize(p0);
    if (h == 0) h = 1;
    const bool hardBreak =
        n == 1 && isTextCell(0) && (cellAt(0)->code == 10 || cellAt(0)->code == 11);
    if (!hardBreak) h = 1;
    minHeight = maxHeight = h;
    writeAt(heights, 0, h);
  }
  if (minHeight < 1) minHeight = 1;
  lineHeight = maxHeight != 0 ? maxHeight : minHeight;
  // In this pass an object height raises maxHeight together with objectHeight, so the difference
  // is normally zero or negative. What reaches extraHeight is then the depth by which equations
  // hang below: 70 in a line whose equationDescent is 70.
  extraHeight = objectHeight - lineHeight;
  if (extraHeight < equationDescent) extraHeight = equationDescent;
  if (extraHeight < 0) extraHeight = 0;
  return true;
}
