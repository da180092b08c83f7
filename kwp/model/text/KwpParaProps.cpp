/*
 * Fills, copies and compares paragraph records and answers layout's questions about line spacing,
 * tab stops and paragraph spacing. Some answers depend on the current document: its type sets the
 * default line spacing, and its flags change how exact spacing and right tabs are measured. The
 * spacing helpers also look at neighbouring lines in the flow, comparing their pool index or
 * reading their record through the pool.
 */
#include "kwp/model/text/KwpParaProps.h"

#include <cstring>

#include "kwp/model/text/KwpLine.h"
#include "kwp/base/KwpModelLinks_p.h"
#include "kwp/model/text/KwpParaPropsPool.h"

namespace {

// Document flag bits the layout helpers test.
bool isHwpSource(KwpDoc* doc) { return (KwpLinkDocFlag(doc, 3) & 0x08) != 0; }
bool isWordCompatible(KwpDoc* doc) { return (KwpLinkDocFlag(doc, 2) & 0x40) != 0; }

// Without a pool the built-in default stands in, which has no border sides.
const KwpParaProps& paraOf(const KwpLine* line) {
  static const KwpParaProps kDefault;
  KwpParaPropsPool* pool = KwpLinkParaPool(KwpLinkCurrentDoc());
  return pool != nullptr ? pool->getAt(line->m_nParaIndex) : kDefault;
}

}  // namespace

double KwpParaProps::defaultLineValue() {
  KwpDoc* doc = KwpLinkCurrentDoc();
  return doc != nullptr && KwpLinkDocType(doc) == 15 ? 130.0 : 150.0;
}

// A plain memset is possible because the record has no virtual functions and holds only numbers.
void KwpParaProps::clear() { std::memset(static_cast<void*>(this), 0, sizeof(*this)); }

// Clearing first zeroes the reserved bytes that equals() also compares. lineValue comes from the
// current document, so records reset under different documents can differ.
void KwpParaProps::reset() {
  clear();
  align = 0x40;
  vertAlign = 1;
  lineRule = 1;
  lineValue = defaultLineValue();
  defaultTab = 800;
  borderLine1 = 1;
  borderLine2 = 1;
  shadePattern = 255;
  borderAttrA = 60;
  borderWidth = 20;
  shadeColour = 0xFFFFFFFFu;
  shadeBackColour = 0x00FFFFFF;
  breakFlags = 0x06;
}

// The reserved fields are not copied, so the target must already have them zeroed, as the
// constructors do. A new field has to be added here too, or copies lose it.
void KwpParaProps::copy(const KwpParaProps& f) {
  align = f.align;
  vertAlign = f.vertAlign;
  firstIndent = f.firstIndent;
  leftIndent = f.leftIndent;
  rightIndent = f.rightIndent;
  lineRule = f.lineRule;
  lineValue = f.lineValue;
  spaceBefore = f.spaceBefore;
  spaceAfter = f.spaceAfter;
  paraAttr = f.paraAttr;
  std::memcpy(tabPos, f.tabPos, sizeof(tabPos));
  std::memcpy(tabLeader, f.tabLeader, sizeof(tabLeader));
  std::memcpy(tabKind, f.tabKind, sizeof(tabKind));
  defaultTab = f.defaultTab;
  borderSides = f.borderSides;
  borderLine1 = f.borderLine1;
  borderLine2 = f.borderLine2;
  shadePattern = f.shadePattern;
  borderAttrA = f.borderAttrA;
  borderWidth = f.borderWidth;
  borderAttrB = f.borderAttrB;
  shadeColour = f.shadeColour;
  shadeBackColour = f.shadeBackColour;
  std::memcpy(borderWords, f.borderWords, sizeof(borderWords));
  borderSpace = f.borderSpace;
  breakFlags = f.breakFlags;
  paraFlags = f.paraFlags;
  std::memcpy(importWords, f.importWords, sizeof(importWords));
}

bool KwpParaProps::equals(const KwpParaProps& other) const {
  return std::memcmp(this, &other, sizeof(*this)) == 0;
}

// Returns what is added to the line's height to reach the next line; it is negative when the rule
// asks for less than the height.
int32_t KwpParaProps::lineSpacingExtra(KwpLine* line, bool cellCheck, bool withBorder) const {
  if (line == nullptr) return 0;
  KwpDoc* doc = KwpLinkCurrentDoc();
  if (cellCheck && KwpLinkLineHasInlineTable(line) && !isHwpSource(doc)) return 0;
  if (isWordCompatible(doc) && line->getFlag(kKwpLineParaPos) == 3 &&
      KwpLinkLineHasSingleInlineObject(line)) {
    return 0;
  }
  int32_t h = line->getHeight();
  int32_t extra = 0;
  switch (lineRule) {
    case 0:
      extra = static_cast<int32_t>(lineValue);
      break;
    case 1:
      // A height of 1000 at 150 percent gives 500, at 80 percent -199, since the cast cuts towards
      // zero.
      extra = static_cast<int32_t>(h * lineValue / 100.0 + 0.5 - h);
      break;
    case 2:
      // Exact spacing is measured here against the sum of the two extents instead of getHeight().
      // With a value of 300 and a height of 400 the result is -100.
      if (isWordCompatible(doc) || isHwpSource(doc)) h = line->m_nExtentA + line->m_nExtentB;
      extra = static_cast<int32_t>(lineValue - h);
      break;
    case 3:
      extra = lineValue > h ? static_cast<int32_t>(lineValue - h) : 0;
      break;
    default:
      break;
  }
  // Room for the border is added once, below the paragraph's last line, and only if the next
  // line's paragraph has no border sides: a space of 30 and a width of 20 add 50.
  if (withBorder && line->isParaEnd() && (borderSides & 0x02) != 0 &&
      (borderWidth != 0 || borderSpace != 0)) {
    KwpLine* nextLine = line->nextInFlow();
    if (nextLine == nullptr || (paraOf(nextLine).borderSides & 0xFF) == 0) {
      extra += borderSpace + borderWidth;
    }
  }
  return extra;
}

// Only percentages have a ceiling: 595 becomes 600, not 605.
void KwpParaProps::increaseLineSpacing() {
  if (lineRule == 1) {
    lineValue += 10;
    if (lineValue > 600) lineValue = 600;
  } else {
    lineValue += 20;
  }
}

void KwpParaProps::decreaseLineSpacing() {
  double step = lineRule == 1 ? 10 : 20;
  lineValue -= step;
  // The smallest value is one step: 15 percent becomes 10, not 5.
  if (lineValue < step) lineValue = step;
}

// A position of 0 ends the list, so a stop at 0 cannot be stored.
int32_t KwpParaProps::tabCount() const {
  int32_t n = 0;
  while (n < 10 && tabPos[n] != 0) ++n;
  return n;
}

// Later stops move down because a gap would end the list early. An index in range but behind the
// last stop also returns true.
bool KwpParaProps::removeTab(int32_t i) {
  if (i < 0 || i > 9) return false;
  for (int32_t k = i; k < 9; ++k) {
    tabPos[k] = tabPos[k + 1];
    tabLeader[k] = tabLeader[k + 1];
    tabKind[k] = tabKind[k + 1];
  }
  tabPos[9] = 0;
  tabLeader[9] = 0;
  tabKind[9] = 0;
  return true;
}

int32_t KwpParaProps::nextTabStop(int32_t x, int32_t limit, uint8_t* outKind,
                                  int32_t hangStop) const {
  uint8_t kindOut = 0;
  // Reads kindOut when called, so the kind must be set before result(); default stops report 0.
  auto result = [&](int32_t v) {
    if (outKind != nullptr) *outKind = kindOut;
    return v;
  };
  if (x >= limit) return result(limit + 10);
  bool hwp = isHwpSource(KwpLinkCurrentDoc());
  for (int i = 0; i < 10; ++i) {
    int32_t pos = tabPos[i];
    if (pos == 0) break;
    if (pos > limit) {
      kindOut = tabKind[i];
      // Only a right tab may lie beyond the limit. With limit 9000, a stop at 9500 and x 8800 the
      // result is 9500; in the hwp case with a right indent of 200 the stop shrinks to 8800, which
      // is not past x, so 9000 is returned.
      if (tabKind[i] != 1) return result(limit);
      int32_t p = pos;
      if (hwp) p = pos < limit - rightIndent ? pos : limit - rightIndent;
      return result(p > x ? p : limit);
    }
    if (x < pos) {
      kindOut = tabKind[i];
      return result(pos);
    }
  }
  // Also keeps the remainder below from dividing by zero.
  if (defaultTab == 0) return result(x);
  // Default stops left of the margin (a hanging first line's) are
  // multiples too: the remainder is taken downwards.
  int32_t rest = x % defaultTab;
  // Example with stops every 800: x = -300 leaves -300, raised to 500, and the next stop is 0. For
  // x = 1000 it is 1600.
  if (rest < 0 && defaultTab > 0) rest += defaultTab;
  int32_t n = x + defaultTab - rest;
  // Takes the place of the default stop, nearer or not; the paragraph's own stops were already
  // tried.
  if (hangStop != 0 && x < hangStop) return result(hangStop);
  return result(n);
}

// Looks at the paragraph's own stops only: 0 means none lies right of x, and a stop beyond the
// limit is cut to it whatever its kind.
int32_t KwpParaProps::nextTabPosition(int32_t x, int32_t limit) const {
  if (x >= limit) return limit + 10;
  for (int i = 0; i < 10 && tabPos[i] != 0; ++i) {
    if (tabPos[i] > x) return tabPos[i] > limit ? limit : tabPos[i];
  }
  return 0;
}

int32_t KwpParaProps::tabLeaderAt(int32_t x) const {
  for (int i = 0; i < 10 && tabPos[i] != 0; ++i) {
    if (tabPos[i] > x) return tabLeader[i];
  }
  return 0;
}

int32_t KwpParaProps::spaceBeforeOf(KwpLine* line) const {
  if (line == nullptr) return 0;
  // With contextual spacing, the gap between two paragraphs with the same pool index disappears.
  // This works by index because findOrAdd() gives equal records one index.
  if (paraFlags & 0x10) {
    KwpLine* prevLine = line->prevInFlow();
    if (prevLine != nullptr && prevLine->isParaEnd()) {
      if (prevLine->m_nParaIndex == line->m_nParaIndex) return 0;
    }
  }
  return spaceBefore;
}

int32_t KwpParaProps::spaceAfterOf(KwpLine* line) const {
  if (line == nullptr) return 0;
  // For a line that does not end its paragraph the full space is returned, so the caller decides
  // where it applies.
  if ((paraFlags & 0x10) && line->isParaEnd()) {
    KwpLine* nextLine = line->nextInFlow();
    if (nextLine != nullptr && nextLine->m_nParaIndex == line->m_nParaIndex) return 0;
  }
  return spaceAfter;
}
