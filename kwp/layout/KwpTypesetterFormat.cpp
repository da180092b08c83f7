// The line formatter and the alignment of the typesetting context: x
// positions, tab stops, right-to-left runs in visual order, the break
// decision and the pull-back of text from the following line.
#include <algorithm>
#include <functional>
#include <vector>

#include "kwp/model/caret/KwpCaret.h"
#include "kwp/base/KwpCharPropsPool.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/model/frames/KwpFrame.h"
#include "kwp/model/text/KwpItemList.h"
#include "kwp/model/text/KwpLine.h"
#include "kwp/model/text/KwpLinkedText.h"
#include "kwp/model/styles/KwpNumbering.h"
#include "kwp/layout/KwpBreakTables.h"
#include "kwp/layout/KwpFormatBits_p.h"
#include "kwp/layout/KwpLayoutSeams.h"
#include "kwp/layout/KwpLineEdit.h"
#include "kwp/layout/KwpLineGeometry.h"
#include "kwp/model/text/KwpLineState.h"
#include "kwp/layout/KwpText.h"
#include "kwp/layout/KwpTextPositions.h"
#include "kwp/layout/KwpTypesetter.h"

using namespace KwpFormatBits;

namespace {

bool isRtlRange(uint16_t c) {
  return (c >= 0x0590 && c <= 0x05FF) || (c >= 0x0600 && c <= 0x06FF) ||
         (c >= 0x0750 && c <= 0x077F) || (c >= 0xFB00 && c <= 0xFDFF) ||
         (c >= 0xFE70 && c <= 0xFEFF);
}

bool isHardBreak(const KwpChar* c) {
  return c != nullptr && KwpLayout::isTextCell(c) && (c->code == 10 || c->code == 11);
}

bool isSectionMark(const KwpChar* c) {
  return c != nullptr && KwpLayout::isTextCell(c) && c->code == 10 && c->getFlags() >= 3 &&
         c->getFlags() <= 6;
}

}  // namespace

void KwpTypesetter::segmentAt(int32_t index, int32_t* x, int32_t* width) const {
  int32_t s = 0, w = 0;
  if (segmentCount > 0 && KwpLayout::getSegment(index, &s, &w) != 0) {
    *x = s - (vertical != 0 ? textRect.top : textRect.left);
    *width = w;
    return;
  }
  *x = xStart;
  *width = availWidth;
}

bool KwpTypesetter::isRtlChar(int32_t i) const {
  const KwpChar* c = cellAt(i);
  return c != nullptr && KwpLayout::isTextCell(c) &&
         (isRtlRange(c->code) || KwpLayout::isRtlMarkerCell(c));
}

bool KwpTypesetter::isDigitAt(int32_t i) const {
  const KwpChar* c = cellAt(i);
  return c != nullptr && KwpLayout::isTextCell(c) &&
         ((c->code >= '0' && c->code <= '9') || (c->code >= 0x0660 && c->code <= 0x066D));
}

int32_t KwpTypesetter::adjustMarkerBreak(int32_t b, int32_t segFirst) const {
  const int32_t n = countCells();
  auto marker = [&](int32_t k) {
    const KwpChar* c = cellAt(k);
    return c != nullptr && c->getKind() == kKwpCharField && (c->getFlags() & 4) == 0;
  };
  auto opening = [&](int32_t k) {
    const KwpChar* c = cellAt(k);
    return marker(k) && (c->getFlags() & 1) != 0;
  };
  auto closing = [&](int32_t k) {
    const KwpChar* c = cellAt(k);
    return marker(k) && (c->getFlags() & 2) != 0;
  };
  if (b > segFirst && b < n && marker(b - 1) && marker(b)) {
    int32_t groupStart = b - 1;
    while (groupStart > segFirst && marker(groupStart - 1)) --groupStart;
    int32_t groupEnd = b + 1;
    while (groupEnd < n && marker(groupEnd)) ++groupEnd;
    // Closing markers stay with the range they close, opening markers go
    // with the range they open.
    const int32_t open = KwpLayout::rangeStartBefore(chars, b);
    if (open > segFirst && open >= groupStart) {
      b = open;
    } else {
      int32_t close = KwpLayout::rangeEndAfter(chars, b);
      if (close <= groupEnd) {
        while (close < groupEnd && closing(close)) ++close;
        b = close;
      } else {
        b = groupStart > segFirst ? groupStart : groupEnd;
      }
    }
  }
  // A break right after an opening marker moves before it (and before the
  // openings that precede it).
  while (b > segFirst + 1 && b <= n && opening(b - 1)) --b;
  return b;
}

int32_t KwpTypesetter::numberedSegmentIndent() const {
  if (paraProps == nullptr) return 0;
  int32_t d = paraProps->leftIndent;
  if (paraProps->firstIndent < 0) d += paraProps->firstIndent;
  return d > 0 ? d : 0;
}

int32_t KwpTypesetter::wideTableExcess(int32_t count, int32_t segWidth) const {
  int32_t width = -1;
  for (int32_t i = 0; i < count; ++i) {
    const KwpChar* cell = cellAt(i);
    if (isTextCell(i)) {
      if (cell->code != 10) return 0;
      continue;
    }
    if (cell->getKind() != kKwpCharObject) continue;
    const KwpFrame* f = KwpFindFrameById(cell, doc);
    if (f == nullptr || f->m_nType != kKwpFrameTable || !f->isInline() || width >= 0) return 0;
    width = adv(i);
  }
  return width > segWidth ? width - segWidth : 0;
}

int32_t KwpTypesetter::labelShift(int32_t /*segX*/) const {
  if (!wordLayout(doc) || line->m_nNumberingId <= 0 || rightToLeft(paraProps)) return 0;
  const KwpNumbering* list = doc->m_numbering.getAt(line->m_nNumberingId - 1);
  const KwpNumberLevel* level = list != nullptr ? list->getLevel((line->m_nFlags2 >> 4) & 15) : nullptr;
  if (level == nullptr || (level->justification != 1 && level->justification != 2)) return 0;
  // The label's cells open the line; its tab or space suffix is not part
  // of what is justified.
  const int32_t n = countCells();
  int32_t end = 0;
  while (end < n && isTextCell(end) && propsAt(end).kind == kKwpCharText && propsAt(end).kindFlags == 8)
    ++end;
  if (end > 0 && (cellAt(end - 1)->code == 9 || cellAt(end - 1)->code == 32)) --end;
  int32_t width = 0;
  for (int32_t k = 0; k < end; ++k) width += adv(k) + spc(k);
  // A label wider than the room before its number position reaches into
  // the page margin, as Word draws it: it still ends there.
  const int32_t shift = level->justification == 1 ? width : width / 2;
  return std::max(0, shift);
}

bool KwpTypesetter::mayOverflowNoWrapBox(int32_t index, int32_t count, int32_t after,
                                         int32_t segWidth) {
  return index >= count - 3 && after - segWidth <= 25;
}

bool KwpTypesetter::frameHasNoWrapBit() const { return frame != nullptr && frame->hasNoWrapBit(); }

KwpLine* KwpTypesetter::nextNonEmptyLine() const {
  KwpLine* next = line != nullptr ? line->nextInFlow() : nullptr;
  while (next != nullptr && next->getCount() == 0) next = next->nextInFlow();
  return next;
}

void KwpTypesetter::joinFromNext(KwpLine* next, int32_t count) {
  KwpLayout::joinIntoPrevious(next, count, line, caret);
  if (next->getCount() == 0) {
    // The whole line came up: this line takes over its paragraph end.
    line->m_nFlags0 = static_cast<uint8_t>(line->m_nFlags0 | (next->m_nFlags0 & 0x80));
    if (caret != nullptr && caret->caretLine == next) {
      caret->caretLine = line;
      caret->caretOffset = line->getCount();
    }
    if (caret != nullptr && caret->anchorLine == next) {
      caret->anchorLine = line;
      caret->anchorOffset = line->getCount();
    }
    if (nextLine == next) nextLine = nullptr;
    // A section that started at the line now starts at this one: deleting
    // the line with its record would take the section's page setup and its
    // headers and footers with it.
    if (next->getSection() != nullptr && line->getSection() == nullptr) {
      KwpDoc* doc = KwpDoc::current();
      if (doc != nullptr) doc->moveSection(next, line);
    }
    if (next->m_pOwner != nullptr) next->m_pOwner->remove(next);
  }
  chars = line->cells();
}

bool KwpTypesetter::pullParaMarkAfterObject(int32_t i) {
  if (i != 0 || countCells() != 1 || line->isParaEnd()) return false;
  KwpLine* next = nextNonEmptyLine();
  const KwpChar* head = next != nullptr ? next->getFirst() : nullptr;
  if (head == nullptr || !KwpLayout::isTextCell(head) || head->code != 10 || head->getFlags() != 0)
    return false;
  joinFromNext(next, 1);
  return measureLine(1);
}

int32_t KwpTypesetter::expandTab(int32_t i, int32_t segX, int32_t segW, int32_t x) {
  if (paraProps == nullptr) return 0;
  // Stops count from the frame's text inset, where its lines start (a text
  // box's or a cell's margin, none on a page).
  int32_t insetLeft = 0, insetTop = 0, insetRight = 0, insetBottom = 0;
  KwpLayout::frameTextMargins(frame, &insetLeft, &insetTop, &insetRight, &insetBottom);
  const int32_t inset = frame != nullptr && frame->m_nVertical != 0 ? insetTop : insetLeft;
  const int32_t here = segX + x - inset;
  const int32_t limit = segX + segW - inset;
  // On a paragraph's first line with a hanging indent the first stop is at
  // least the hanging position, where the paragraph's other lines start.
  int32_t minimum = 0;
  const KwpLine* prev = line->prevInFlow();
  const bool firstLine = prev == nullptr || prev->isParaEnd();
  if (firstLine && paraProps->firstIndent < 0 && !rightToLeft(paraProps)) {
    minimum = xStart - paraProps->firstIndent - inset;
  }
  uint8_t kind = 0;
  int32_t stop;
  const bool rtlTab = isRtlMarker(i) || (i > 0 && isRtlMarker(i - 1));
  if (rtlTab) {
    // A tab at a right-to-left marker stands where the text has got to,
    // not before the hanging position.
    stop = here < minimum ? minimum : here;
    if (layout1120(doc) && paraProps->firstIndent > 0)
      stop = std::max(stop, segX + paraProps->firstIndent - inset);
    if (sourceType(doc) == kKwpDocPpt && stop < 0) stop = 0;
    const KwpLayoutDocState* state = KwpLayoutDocState::of(doc);
    if (wordLayout(doc) || (state != nullptr && state->tabCompat != 0)) {
      // Word's rule: the next explicit stop, unless the hanging position
      // lies before it and the text has not reached that position yet.
      const int32_t explicitStop = paraProps->nextTabPosition(here, limit);
      if (explicitStop == 0) {
        stop = paraProps->nextTabStop(here, limit, &kind, minimum);
      } else if (minimum > explicitStop || here > minimum) {
        stop = explicitStop;
        for (int32_t t = 0; t < 10 && paraProps->tabPos[t] != 0; ++t)
          if (paraProps->tabPos[t] == explicitStop) kind = paraProps->tabKind[t];
      }
    }
  } else {
    stop = paraProps->nextTabStop(here, limit, &kind, minimum);
  }
  int32_t dist = stop - here;
  if (dist < 0) dist = 0;
  // Word lets a right or decimal stop stand in the right indent or past the
  // margin: the text it aligns reaches the stop without wrapping the line.
  if ((kind == 1 || kind == 3) && stop > limit &&
      (wordLayout(doc) || sourceType(doc) == kKwpDocRtf)) {
    tabReach = std::max(tabReach, stop + inset - segX);
  }
  if (kind == 1 || kind == 3) {
    int32_t w = 0;
    alignedRunWidth(i, kind, dist, &w);
    return dist - w > 0 ? dist - w : 0;
  }
  if (kind == 2) {
    int32_t w = 0x3FFFFFFF;
    alignedRunWidth(i, 1, 0x3FFFFFFF, &w);
    if (w / 2 <= dist && stop + w / 2 <= limit) return dist - w / 2;
    const int32_t a = segW - x - w - 1;
    return a > 0 ? a : 0;
  }
  return dist;
}

void KwpTypesetter::placeRightToLeft(int32_t first, int32_t end, int32_t segX) {
  if (end <= first) return;
  const bool rtlPara = rightToLeft(paraProps);
  // Logical offsets.
  int32_t total = 0;
  for (int32_t i = first; i < end; ++i) total += adv(i) + spc(i);
  // Levels of [a, b) in a right-to-left embedding (or, with `ltr`, a
  // left-to-right one), as the Unicode bidirectional algorithm resolves
  // them: in a right-to-left embedding 2 for left-to-right text and for
  // numbers, 1 for the rest; in a left-to-right one 0 for left-to-right
  // text, 1 for right-to-left text and 2 for numbers that follow it. A
  // number after left-to-right text belongs to it, a separator between
  // digits to the number, a pair of brackets to the direction of what it
  // encloses, and spaces or punctuation between two characters of one
  // direction stay with them, so that a phrase keeps its words in order.
  // `sos` and `eos` are the strong directions of the paragraph's text
  // before and after [a, b) (the embedding's where there is none).
  std::vector<uint8_t> levels;
  enum : uint8_t { kR, kL, kEN, kAN, kES, kCS, kET, kN, kAL };
  // The strong direction of a cell read outside the line's own resolution:
  // right-to-left letters, other letters; digits, spaces, punctuation and
  // signs are neutral.
  auto strongOf = [](const KwpChar* c) -> uint8_t {
    if (c == nullptr || !KwpLayout::isTextCell(c) || KwpLayout::isRtlMarkerCell(c)) return kN;
    const uint16_t code = c->code;
    if (isRtlRange(code)) return kR;
    if ((code >= '0' && code <= '9') || code <= 32 || KwpText::isPunctuation(code)) return kN;
    if (code == '+' || code == '-' || code == 0x2212 || code == 0x00A0 || code == '#' ||
        code == '$' || code == '%' || code == 0x00B0 || (code >= 0x00A2 && code <= 0x00A5) ||
        code == 0x2030 || code == 0x2031 || (code >= 0x20A0 && code <= 0x20CF)) {
      return kN;
    }
    return kL;
  };
  constexpr int32_t kContextCells = 4096;
  // A closing bracket at `end` of this line whose opening one stands earlier
  // in the paragraph (on an earlier line): the side of the pair, found as
  // for a pair within one line from what it encloses and the text before
  // it; kN when the opening bracket is not found. `inLine` gives the
  // resolved side of this line's cells before `end` (kN for neutrals and
  // cells it does not cover).
  auto splitPairSide = [&](int32_t end, uint16_t opening, uint16_t closing, uint8_t embedding,
                           uint8_t sos, const std::function<uint8_t(int32_t)>& inLine) -> uint8_t {
    bool same = false, other = false, found = false;
    int32_t depth = 0, budget = kContextCells;
    uint8_t before = kN;
    auto visit = [&](const KwpChar* c, uint8_t strong) {
      if (!found) {
        if (c != nullptr && KwpLayout::isTextCell(c) && c->code == closing) ++depth;
        if (c != nullptr && KwpLayout::isTextCell(c) && c->code == opening && depth-- == 0) {
          found = true;
          return false;
        }
        if (strong != kN) (strong == embedding ? same : other) = true;
        return false;
      }
      if (strong == kN) return false;
      before = strong;
      return true;
    };
    bool done = false;
    for (int32_t i = end - 1; i >= 0 && budget-- > 0 && !done; --i) {
      const uint8_t inner = inLine(i);
      done = visit(cellAt(i), inner != kN ? inner : strongOf(cellAt(i)));
    }
    for (KwpLine* p = line->prevInFlow(); p != nullptr && !p->isParaEnd() && budget > 0 && !done;
         p = p->prevInFlow()) {
      for (int32_t i = p->getCount() - 1; i >= 0 && budget-- > 0 && !done; --i) {
        done = visit(p->getAt(i), strongOf(p->getAt(i)));
      }
    }
    if (!found || (!same && !other)) return kN;
    if (same) return embedding;
    if (before == kN) before = sos;
    return before != embedding ? before : embedding;
  };
  auto resolveLevels = [&](int32_t a, int32_t b, bool ltr, uint8_t sos, uint8_t eos) {
    const uint8_t embedding = ltr ? kL : kR;
    auto arabicLetter = [](uint16_t code) {
      return (code >= 0x0600 && code <= 0x06FF && !(code >= 0x0660 && code <= 0x066C) &&
              !(code >= 0x06F0 && code <= 0x06F9)) ||
             (code >= 0x0750 && code <= 0x077F) || (code >= 0x08A0 && code <= 0x08FF) ||
             (code >= 0xFB50 && code <= 0xFDFF) || (code >= 0xFE70 && code <= 0xFEFF);
    };
    const int32_t n = b - a;
    std::vector<uint8_t> t(static_cast<size_t>(n), kN);
    for (int32_t k = 0; k < n; ++k) {
      const KwpChar* c = cellAt(a + k);
      if (c == nullptr || !KwpLayout::isTextCell(c)) continue;
      const uint16_t code = c->code;
      uint8_t v = kN;
      if (code >= '0' && code <= '9') {
        v = kEN;
      } else if (code >= 0x0660 && code <= 0x066C) {
        v = kAN;
      } else if (isRtlChar(a + k)) {
        v = arabicLetter(code) ? kAL : kR;
      } else if (code == '+' || code == '-' || code == 0x2212) {
        v = kES;
      } else if (code == ',' || code == '.' || code == ':' || code == '/' || code == 0x00A0) {
        v = kCS;
      } else if (code == '#' || code == '$' || code == '%' || code == 0x00B0 ||
                 (code >= 0x00A2 && code <= 0x00A5) || code == 0x2030 || code == 0x2031 ||
                 (code >= 0x20A0 && code <= 0x20CF)) {
        v = kET;
      } else if (code > 32 && !KwpText::isPunctuation(code)) {
        v = kL;
      }
      t[static_cast<size_t>(k)] = v;
    }
    auto at = [&](int32_t k) { return t[static_cast<size_t>(k)]; };
    // European digits of right-to-left text after Arabic letters (the last
    // strong character before them) are Arabic numbers, as Word reads them;
    // digits of left-to-right runs stay European. Arabic letters are then
    // right-to-left as the others are.
    {
      uint8_t strongBefore = kR;
      for (int32_t k = 0; k < n; ++k) {
        const uint8_t v = at(k);
        if (v == kR || v == kL || v == kAL) {
          strongBefore = v;
        } else if (v == kEN && strongBefore == kAL && complexScript(propsAt(a + k))) {
          t[static_cast<size_t>(k)] = kAN;
        }
      }
      for (int32_t k = 0; k < n; ++k) {
        if (at(k) == kAL) t[static_cast<size_t>(k)] = kR;
      }
    }
    // A single separator between two numbers of one kind joins them.
    for (int32_t k = 1; k + 1 < n; ++k) {
      const uint8_t v = at(k);
      if ((v == kES || v == kCS) && at(k - 1) == kEN && at(k + 1) == kEN) {
        t[static_cast<size_t>(k)] = kEN;
      } else if (v == kCS && at(k - 1) == kAN && at(k + 1) == kAN) {
        t[static_cast<size_t>(k)] = kAN;
      }
    }
    // Currency and percent signs next to a number belong to it; the other
    // separators are neutral.
    for (int32_t k = 0; k < n;) {
      if (at(k) != kET) {
        ++k;
        continue;
      }
      int32_t m = k;
      while (m < n && at(m) == kET) ++m;
      const bool number = (k > 0 && at(k - 1) == kEN) || (m < n && at(m) == kEN);
      for (int32_t j = k; j < m; ++j) t[static_cast<size_t>(j)] = number ? kEN : kN;
      k = m;
    }
    for (int32_t k = 0; k < n; ++k) {
      if (at(k) == kES || at(k) == kCS) t[static_cast<size_t>(k)] = kN;
    }
    // A European number after left-to-right text is left-to-right.
    uint8_t strong = sos;
    for (int32_t k = 0; k < n; ++k) {
      if (at(k) == kL || at(k) == kR) {
        strong = at(k);
      } else if (at(k) == kEN && strong == kL) {
        t[static_cast<size_t>(k)] = kL;
      }
    }
    // Neutrals between two characters of one direction take it, the others
    // the embedding's (numbers count as right-to-left here).
    auto sideOf = [&](uint8_t v) -> uint8_t { return v == kL ? kL : kR; };
    // Paired brackets first: a pair that encloses text of the embedding's
    // direction takes it; one that encloses only the other direction takes
    // that when the text before the pair has it too.
    {
      std::vector<int32_t> open;
      for (int32_t k = 0; k < n && open.size() < 64; ++k) {
        const uint16_t code = cellAt(a + k)->code;
        if (at(k) != kN) continue;
        if (code == '(' || code == '[' || code == '{') {
          open.push_back(k);
          continue;
        }
        const uint16_t opening = code == ')' ? '(' : code == ']' ? '[' : code == '}' ? '{' : 0;
        if (opening == 0) continue;
        size_t o = open.size();
        while (o > 0 && cellAt(a + open[o - 1])->code != opening) --o;
        if (o == 0) {
          // Its opening bracket stands on a line before (a pair that the
          // line's end cut): the pair takes the side the whole of it gives.
          const uint8_t side = splitPairSide(a + k, opening, code, embedding, sos, [&](int32_t j) {
            return j >= a && j < a + k && at(j - a) != kN ? sideOf(at(j - a)) : uint8_t{kN};
          });
          if (side != kN) t[static_cast<size_t>(k)] = side;
          continue;
        }
        const int32_t from = open[o - 1];
        open.resize(o - 1);
        bool same = false, other = false;
        for (int32_t j = from + 1; j < k; ++j) {
          if (at(j) == kN) continue;
          (sideOf(at(j)) == embedding ? same : other) = true;
        }
        if (!same && !other) continue;
        uint8_t side = embedding;
        if (!same) {
          uint8_t before = sos;
          for (int32_t j = from - 1; j >= 0; --j) {
            if (at(j) != kN) {
              before = sideOf(at(j));
              break;
            }
          }
          if (before != embedding) side = before;
        }
        t[static_cast<size_t>(from)] = t[static_cast<size_t>(k)] = side;
      }
    }
    for (int32_t k = 0; k < n;) {
      if (at(k) != kN) {
        ++k;
        continue;
      }
      int32_t m = k;
      while (m < n && at(m) == kN) ++m;
      const uint8_t before = k > 0 ? sideOf(at(k - 1)) : sos;
      const uint8_t after = m < n ? sideOf(at(m)) : eos;
      const uint8_t side = before == after ? before : embedding;
      for (int32_t j = k; j < m; ++j) t[static_cast<size_t>(j)] = side == kL ? kL : kR;
      k = m;
    }
    levels.assign(static_cast<size_t>(n), ltr ? 0 : 1);
    for (int32_t k = 0; k < n; ++k) {
      const uint8_t v = at(k);
      if (ltr) {
        if (v == kR) levels[static_cast<size_t>(k)] = 1;
        if (v == kEN || v == kAN) levels[static_cast<size_t>(k)] = 2;
      } else if (v != kR) {
        levels[static_cast<size_t>(k)] = 2;
      }
    }
  };
  // A bracket read right to left is drawn mirrored; complex-script text
  // came mirrored from measuring, which a bracket inside left-to-right text
  // undoes.
  auto mirrorAt = [&](int32_t i, bool rightToLeftLevel) {
    const KwpChar* c = cellAt(i);
    if (c == nullptr || !KwpLayout::isTextCell(c) || static_cast<uint32_t>(i) >= shapedCodes.count()) {
      return;
    }
    const uint16_t mirrored = KwpText::mirrorBracket(c->code);
    if (mirrored == c->code) return;
    const bool wasMirrored = complexScript(propsAt(i));
    if (rightToLeftLevel == wasMirrored) return;
    *shapedCodes.elementAt(static_cast<uint32_t>(i)) = rightToLeftLevel ? mirrored : c->code;
    KwpLineState::set(line, KwpLineState::kShaped, true);
  };
  // Places [a, b), whose levels are 1 and 2 (`levels` from `from`), in
  // visual right-to-left order inside [base, base + span), keeping the
  // left-to-right groups in reading order.
  auto placeReversed = [&](int32_t a, int32_t b, int32_t base, int32_t span, int32_t from) {
    auto levelAt = [&](int32_t i) { return levels[static_cast<size_t>(i - from)]; };
    int32_t o = 0;
    for (int32_t i = a; i < b;) {
      if (levelAt(i) == 2) {
        int32_t j = i, w = 0;
        while (j < b && levelAt(j) == 2) w += adv(j) + spc(j), ++j;
        int32_t px = base + span - o - w;
        for (int32_t k = i; k < j; ++k) {
          setPos(k, px);
          px += adv(k) + spc(k);
          mirrorAt(k, false);
        }
        o += w;
        i = j;
      } else {
        const int32_t w = adv(i) + spc(i);
        setPos(i, base + span - o - w);
        mirrorAt(i, true);
        o += w;
        ++i;
      }
    }
  };
  if (rtlPara) {
    resolveLevels(first, end, false, kR, kR);
    placeReversed(first, end, segX, total, first);
    return;
  }
  // Left-to-right paragraph: each stretch of text between tabs and objects
  // resolves as a left-to-right embedding, and only its right-to-left runs
  // (with the numbers and brackets that join them) turn round. The list
  // label before the text keeps the paragraph's order.
  // A line of a paragraph that goes on from the line before (or on to the
  // next) resolves with the strong text there: its first bracket or
  // punctuation belongs to the right-to-left sentence the line continues.
  auto strongBefore = [&](int32_t a) -> uint8_t {
    int32_t budget = kContextCells;
    for (int32_t i = a - 1; i >= 0 && budget-- > 0; --i) {
      const uint8_t v = strongOf(cellAt(i));
      if (v != kN) return v;
    }
    for (KwpLine* p = line->prevInFlow(); p != nullptr && !p->isParaEnd() && budget > 0;
         p = p->prevInFlow()) {
      for (int32_t i = p->getCount() - 1; i >= 0 && budget-- > 0; --i) {
        const uint8_t v = strongOf(p->getAt(i));
        if (v != kN) return v;
      }
    }
    return kL;
  };
  auto endsParagraph = [&](const KwpLine* l) {
    const KwpChar* c = l->getLast();
    return c == nullptr || (c->code == 10 && c->getKind() == kKwpCharText);
  };
  auto strongAfter = [&](int32_t b) -> uint8_t {
    int32_t budget = kContextCells;
    const int32_t count = countCells();
    for (int32_t i = b; i < count && budget-- > 0; ++i) {
      const uint8_t v = strongOf(cellAt(i));
      if (v != kN) return v;
    }
    if (endsParagraph(line)) return kL;
    for (KwpLine* l = line->nextInFlow(); l != nullptr && budget > 0; l = l->nextInFlow()) {
      for (int32_t i = 0; i < l->getCount() && budget-- > 0; ++i) {
        const uint8_t v = strongOf(l->getAt(i));
        if (v != kN) return v;
      }
      if (endsParagraph(l)) break;
    }
    return kL;
  };
  std::vector<uint8_t> lineLevels(static_cast<size_t>(end - first), 0);
  int32_t textFirst = first;
  while (textFirst < end && KwpLayout::isRtlMarkerCell(cellAt(textFirst))) ++textFirst;
  auto plainText = [&](int32_t i) { return isTextCell(i) && cellAt(i)->code != 9; };
  for (int32_t a = textFirst; a < end;) {
    if (!plainText(a)) {
      ++a;
      continue;
    }
    int32_t b = a;
    while (b < end && plainText(b)) ++b;
    resolveLevels(a, b, true, strongBefore(a), strongAfter(b));
    std::copy(levels.begin(), levels.end(), lineLevels.begin() + (a - first));
    a = b;
  }
  levels.swap(lineLevels);
  // Spaces that end the line stand at the paragraph's level, after the text.
  for (int32_t i = end; i-- > textFirst;) {
    const KwpChar* c = cellAt(i);
    if (c == nullptr || (c->code != 32 && c->code != 10)) break;
    levels[static_cast<size_t>(i - first)] = 0;
  }
  int32_t o = 0;
  for (int32_t i = first; i < end;) {
    if (levels[static_cast<size_t>(i - first)] == 0) {
      setPos(i, segX + o);
      o += adv(i) + spc(i);
      mirrorAt(i, false);
      ++i;
      continue;
    }
    int32_t j = i, w = 0;
    while (j < end && levels[static_cast<size_t>(j - first)] != 0) w += adv(j) + spc(j), ++j;
    placeReversed(i, j, segX + o, w, first);
    o += w;
    i = j;
  }
}

int32_t KwpTypesetter::breakInLastSegment(int32_t i, int32_t segX, int32_t segW, int32_t runX) {
  (void)segW;
  int32_t n = countCells();
  const bool rtl = rightToLeft(paraProps) || KwpLineState::test(line, KwpLineState::kRightToLeft);
  int32_t b;
  int32_t segFirst =
      segmentStarts.count() > 0 ? *segmentStarts.elementAt(segmentStarts.count() - 1) : 0;
  bool zeroRun = false;
  const int32_t runAtI = KwpLayout::trailingRun(doc, chars, i, rtl);
  if ((segmentCount <= 1) && (runX == 0 || i == segFirst)) {
    b = i + 1;
    const int32_t r = KwpLayout::trailingRun(doc, chars, b, rtl);
    for (int32_t k = b; k < b + r; ++k) setAdv(k, 0), setSpc(k, 0);
    b += r;
  } else if (isHangingStop(i)) {
    b = i + 1;
  } else if (runAtI > 0) {
    for (int32_t k = i; k < i + runAtI; ++k) setAdv(k, 0), setSpc(k, 0);
    b = i + runAtI;
    zeroRun = true;
  } else {
    b = i;
    if (i < 2 || i >= n) {
      b = findObjectBreak(i);
    } else {
      bool skipWord = false;
      if (kinsoku(paraProps)) {
        b = findKinsokuBreak(i);
        if (b < 2 || b >= n) skipWord = true;
      }
      if (!skipWord && (latinWordWrap(paraProps) || allScriptsWrap(paraProps) || isRtlChar(b))) {
        b = findWordBreak(b);
        // The word may begin right after an opening bracket, which goes
        // along with it.
        if (kinsoku(paraProps) && b >= 2 && b < n) b = breakBeforeOpening(b);
      }
    }
    b = adjustMarkerBreak(b, segFirst);
  }
  if (b < segFirst + 1) b = segFirst + 1;
  if (b > n) b = n;
  // Positions of the characters that stay: the overflow character and the
  // hanging run were placed by the loop or take the end position.
  int32_t end = segX;
  for (int32_t k = segFirst; k < b; ++k) {
    if (k > i || (zeroRun && k >= i)) {
      setPos(k, end);
      continue;
    }
    if (k == i) setPos(k, segX + runX);
    const int32_t right = pos(k) + adv(k) + spc(k);
    if (right > end) end = right;
  }
  for (int32_t k = b; k < n && k <= i; ++k) {
  }
  if (b < n) {
    const KwpChar* first = cellAt(b);
    const bool tableSplit =
        hasInlineTable != 0 && first != nullptr && first->getKind() == kKwpCharObject;
    splitAt(b);
    n = countCells();
    // What went on to the next line no longer makes this one tall: an
    // object too wide for the rest of the line had given its height to the
    // line it left.
    int32_t low = 0, high = 0, objects = 0;
    for (int32_t k = 0; k < n && static_cast<uint32_t>(k) < heights.count(); ++k) {
      const int32_t h = *heights.elementAt(static_cast<uint32_t>(k));
      if (h == 0) continue;
      if (low == 0 || h < low) low = h;
      if (h > high) high = h;
      const KwpChar* c = cellAt(k);
      if (c != nullptr && c->getKind() == kKwpCharObject && h > objects) objects = h;
    }
    if (high != 0) {
      minHeight = low;
      maxHeight = high;
      objectHeight = objects;
      lineHeight = maxHeight;
      extraHeight = std::max(objectHeight - lineHeight, equationDescent);
      if (extraHeight < 0) extraHeight = 0;
    }
    if (tableSplit) {
      KwpFrame* f = KwpFindFrameById(first, doc);
      if (f != nullptr && f->m_nType == kKwpFrameTable && f->isInline()) return kKwpTsRetry;
    }
  }
  if (b >= n && !isHardBreak(line->getLast())) {
    // Nothing went on: a paragraph mark, or a space after this line's
    // trailing space, that opens the next line would stand there alone.
    KwpLine* next = nextNonEmptyLine();
    const KwpChar* head = next != nullptr ? next->getFirst() : nullptr;
    const KwpChar* tail = line->getLast();
    const bool paraMark =
        head != nullptr && KwpLayout::isTextCell(head) && head->code == 10 && head->getFlags() == 0;
    const bool space = head != nullptr && KwpLayout::isTextCell(head) && head->code == 32 &&
                       tail != nullptr && KwpLayout::isTextCell(tail) && tail->code == 32;
    if (paraMark || space) {
      // Measuring forgets the segment starts, which alignment still needs.
      std::vector<uint16_t> starts;
      for (uint32_t k = 0; k < segmentStarts.count(); ++k) starts.push_back(*segmentStarts.elementAt(k));
      joinFromNext(next, 1);
      const bool measured = measureLine(n);
      segmentStarts.resize(0);
      for (uint16_t start : starts) segmentStarts.append(start);
      if (measured) {
        setAdv(n, 0);
        setSpc(n, 0);
        setPos(n, end);
      }
      n = countCells();
    }
  }
  if (rtl) placeRightToLeft(segFirst, n, segX);
  lineEnd = end;
  setPos(n, end);
  return kKwpTsDone;
}

int32_t KwpTypesetter::pullBack(int32_t segX, int32_t segW, int32_t x, bool allowed) {
  if (line == nullptr) return 0;
  if (line->isParaEnd() || isHardBreak(line->getLast())) return 0;
  if (hasInlineTable != 0) return 0;
  KwpLine* next = nextNonEmptyLine();
  if (next == nullptr) return 0;
  // A cut of an over-long line is no line end: its tail always comes up,
  // as often as it takes (every pull empties that tail or fills the line).
  const bool chunkTail = KwpLineState::test(next, kChunkTail);
  if (!chunkTail && (pulled != 0 || !allowed)) return 0;
  const KwpChar* head = next->getFirst();
  if (head != nullptr && head->getKind() == kKwpCharObject) {
    KwpFrame* f = KwpFindFrameById(head, doc);
    if (f != nullptr && f->m_nType == kKwpFrameTable && f->isInline()) return 0;
  }
  int32_t room = roomAfterSegment(segW - x);
  const bool rules = kinsoku(paraProps) || latinWordWrap(paraProps) || allScriptsWrap(paraProps) ||
                     KwpLineState::test(line, KwpLineState::kRightToLeft);
  int32_t count = fitCount(next, room, 0, rules ? 4 : 0);
  if (count <= 0) return 0;
  if (count < next->getCount() && isSectionMark(next->getAt(count))) ++count;
  const int32_t oldN = countCells();
  const int32_t oldExtent = lineHeight + extraHeight;
  const bool wasRtl = KwpLineState::test(line, KwpLineState::kRightToLeft);
  const bool hadObjects = line->getFlag(kKwpLineHasObjects) != 0;
  // A pull that empties the next line leaves the line open for the one
  // after it: a paragraph the reader stored in pieces wraps across them as
  // one run of text.
  const bool whole = count >= next->getCount();
  joinFromNext(next, count);
  if (!whole) pulled = 1;
  setPos(oldN, segX + x);
  if (!measureLine(oldN)) return 0;
  if ((!wasRtl && KwpLineState::test(line, KwpLineState::kRightToLeft)) ||
      (!hadObjects && line->getFlag(kKwpLineHasObjects) != 0))
    return kKwpTsRetry;
  if (lineHeight + extraHeight > oldExtent) return kKwpTsRetry;
  return 2;
}

int32_t KwpTypesetter::placeLine(bool allowPullBack) {
  if (line == nullptr) return kKwpTsFailed;
  chars = line->cells();
  int32_t n = countCells();
  if (n == 0 || positions.count() < static_cast<uint32_t>(n + 1)) return kKwpTsFailed;
  const bool hwp = hwpLayout(doc);
  const int32_t segCount = segmentCount > 0 ? segmentCount : 1;
  int32_t seg = segmentCount > 0 && currentSegment >= 0 ? currentSegment : 0;
  const int32_t firstSeg = seg;
  segmentStarts.resize(0);
  pulled = 0;
  int32_t i = 0;
  // Continuation lines do not start with spaces (HWP-layout documents keep them).
  KwpLine* prev = previousLine();
  const bool continuation = prev != nullptr && !prev->isParaEnd() && !isHardBreak(prev->getLast());
  for (; seg < segCount; ++seg) {
    int32_t segX = 0, segW = 0;
    segmentAt(seg, &segX, &segW);
    // A centred table wider than its one segment runs past both edges alike.
    if (segCount == 1 && i == 0 && alignKind(paraProps) == 2) {
      const int32_t excess = wideTableExcess(n, segW);
      segX -= excess / 2;
      if (KwpLayoutDocState::reflow(doc) && segX < 0) segX = 0;
    }
    if (seg > firstSeg && wordLayout(doc) && line->m_nNumberingId > 0) {
      const int32_t indent = numberedSegmentIndent();
      segX += indent;
      segW = segW > indent ? segW - indent : 0;
    }
    currentSegment = seg;
    if (seg > firstSeg) segmentStarts.append(static_cast<uint16_t>(i));
    if (i == 0 && continuation && !hwp) {
      while (i < n && isTextCell(i) && cellAt(i)->code == 32) {
        setAdv(i, 0);
        setSpc(i, 0);
        setPos(i, segX);
        ++i;
      }
    }
    const int32_t segFirst = i;
    tabReach = 0;
    // A right or centred list label starts left of the first-line start.
    int32_t x = i == 0 && seg == firstSeg && !continuation ? -labelShift(segX) : 0;
    int32_t overflowSpaces = 0;
    for (;;) {
      for (; i < n; ++i) {
        const KwpChar* cell = cellAt(i);
        const bool text = KwpLayout::isTextCell(cell);
        const KwpCharProps& p = propsAt(i);
        if (text && cell->code == 9) setAdv(i, expandTab(i, segX, segW, x));
        if (cell->getKind() == kKwpCharObject && !hwp) {
          KwpFrame* f = KwpFindFrameById(cell, doc);
          if (f != nullptr && f->m_nType == kKwpFrameTable && f->isInline()) {
            if (i > 0 && x > 0) {
              lineEnd = segX + x;
              splitAt(i);
              n = countCells();
              setPos(n, lineEnd);
              return kKwpTsDone;
            }
            if (i + 1 < n && !isHardBreak(cellAt(i + 1))) {
              setPos(i, segX);
              lineEnd = segX + adv(i) + spc(i);
              splitAt(i + 1);
              n = countCells();
              setPos(n, lineEnd);
              return kKwpTsDone;
            }
          }
        }
        const int32_t after = x + adv(i) + spc(i);
        setPos(i, segX + x);
        if (text && (cell->code == 10 || cell->code == 11) && !isSectionMark(cellAt(i + 1))) {
          if (i + 1 < n) splitAt(i + 1);
          n = countCells();
          if (rightToLeft(paraProps) || KwpLineState::test(line, KwpLineState::kRightToLeft))
            placeRightToLeft(segFirst, n, segX);
          lineEnd = segX + after;
          setPos(n, lineEnd);
          return kKwpTsDone;
        }
        if (after > std::max(segW, tabReach) && !noWrap(p)) {
          bool keep = false;
          if (text && mayHang(i)) {
            keep = true;
          } else if (frame != nullptr && frame->m_nType != kKwpFrameBody && !frameWrapsText()) {
            keep = true;
          } else if (frame != nullptr && frame->m_nType == kKwpFrameTextBox &&
                     frameHasNoWrapBit() && frameWrapsText() &&
                     mayOverflowNoWrapBox(i, n, after, segW)) {
            keep = true;
          } else if (hwp && text && cell->code == 32) {
            const bool spaceBefore =
                overflowSpaces == 0 && i > 0 && isTextCell(i - 1) && cellAt(i - 1)->code == 32;
            keep = ++overflowSpaces <= (spaceBefore ? 1 : 2);
          } else if (cell->getKind() == kKwpCharObject && pullParaMarkAfterObject(i)) {
            keep = true;
            n = countCells();
          }
          if (!keep) {
            if (seg + 1 < segCount) {
              int32_t b = i;
              if ((latinWordWrap(paraProps) || isRtlChar(i)) && i >= 2) b = findWordBreak(i);
              if (b <= segFirst) b = i;
              i = b;
              break;
            }
            return breakInLastSegment(i, segX, segW, x);
          }
        }
        x = after;
      }
      if (i < n) break;  // on to the next segment
      // Everything fits.
      if (rightToLeft(paraProps) || KwpLineState::test(line, KwpLineState::kRightToLeft))
        placeRightToLeft(segFirst, n, segX);
      lineEnd = segX + x;
      setPos(n, lineEnd);
      const KwpChar* first = cellAt(0);
      if (first != nullptr && KwpLayout::isTextCell(first) && first->code == 12) {
        for (int32_t k = 1; k <= n; ++k) setPos(k, segX + segW);
      }
      const int32_t r = pullBack(segX, segW, x, allowPullBack);
      if (r == kKwpTsRetry) return kKwpTsRetry;
      if (r != 2) return kKwpTsDone;
      n = countCells();
      // Format the pulled characters; a line pulls once more only after a
      // pull that took the whole next line.
    }
  }
  if (i > 0 && i < n) {
    splitAt(i);
    n = countCells();
    setPos(n, lineEnd);
    return kKwpTsDone;
  }
  return kKwpTsFailed;
}

// ---- alignment ----

void KwpTypesetter::alignLine() {
  const int32_t n = countCells();
  if (n == 0 || alignKind(paraProps) == 0) return;
  int32_t segX = 0, segW = 0;
  const int32_t segCount = segmentCount > 0 ? segmentCount : 1;
  if (segCount <= 1 || frameGrown != 0) {
    segmentAt(currentSegment >= 0 ? currentSegment : 0, &segX, &segW);
    if (frameGrown != 0) {
      segX = xStart;
      segW = availWidth;
    }
    alignRange(0, n, segX, segW);
  } else {
    int32_t first = 0;
    const bool numbered = wordLayout(doc) && line->m_nNumberingId > 0;
    for (int32_t s = 0; s < segCount; ++s) {
      segmentAt(s, &segX, &segW);
      if (s > 0 && numbered) {
        const int32_t indent = numberedSegmentIndent();
        segX += indent;
        segW = segW > indent ? segW - indent : 0;
      }
      int32_t end = n;
      if (s + 1 < segCount && static_cast<uint32_t>(s) < segmentStarts.count())
        end = *segmentStarts.elementAt(s);
      if (end > first) alignRange(first, end, segX, segW);
      first = end;
    }
  }
  const KwpChar* last = cellAt(n - 1);
  if (last != nullptr && KwpLayout::isTextCell(last) && last->code == 12) setPos(n, segX + segW);
}

void KwpTypesetter::alignRange(int32_t first, int32_t end, int32_t segX, int32_t segW) {
  const int32_t n = countCells();
  if (segW == 0 || continuedTable != 0 || end <= first) return;
  int32_t kind = alignKind(paraProps);
  const bool rtlPara = rightToLeft(paraProps);
  const bool rtlLine = rtlPara || KwpLineState::test(line, KwpLineState::kRightToLeft);
  if (rtlPara && kind >= 3) kind = 1;
  if (kind == 0) return;
  // Word documents justify a line that a manual line break ends; only the
  // paragraph's last line keeps its natural spacing there.
  const KwpChar* ending = cellAt(n - 1);
  const bool wordLineBreak = wordLayout(doc) && ending != nullptr && ending->code == 11 &&
                             KwpLayoutDocState::of(doc)->lineBreakUnspread == 0;
  const bool lastLine = line->isParaEnd() || (isHardBreak(ending) && !wordLineBreak);
  int32_t last = end - 1;
  while (last >= first) {
    const KwpChar* c = cellAt(last);
    if (KwpLayout::isTextCell(c) && (c->code == 32 || c->code == 10 || c->code == 11)) {
      --last;
      continue;
    }
    break;
  }
  if (last < first) return;
  int32_t left = pos(first), right = pos(first);
  for (int32_t k = first; k <= last; ++k) {
    if (pos(k) < left) left = pos(k);
    const int32_t r = pos(k) + adv(k) + spc(k);
    if (r > right) right = r;
  }
  const int32_t freeSpace = segW - (right - left) - (left - segX);
  const int32_t upTo = end == n ? n : end - 1;  // the end position moves with the last range
  auto shiftAll = [&](int32_t d) {
    for (int32_t k = first; k <= upTo; ++k) setPos(k, pos(k) + d);
  };
  if (freeSpace <= 0) {
    // On a slide a centred or right-aligned line wider than its area runs
    // past both edges, or past the left one, as the presentation shows it.
    if (freeSpace < 0 && doc != nullptr && doc->isPresentation() && !rtlLine && (kind == 1 || kind == 2)) {
      shiftAll(kind == 1 ? freeSpace : freeSpace / 2);
    }
    return;
  }
  switch (kind) {
    case 1:
      shiftAll(freeSpace);
      return;
    case 2:
      shiftAll(freeSpace >> 1);
      return;
    case 6: {
      if (rtlLine) return;
      const int32_t gaps = last - first;
      if (gaps == 0) {
        shiftAll(freeSpace / 2);
        return;
      }
      const int32_t q = freeSpace / gaps, r = freeSpace % gaps;
      int32_t given = 0;
      for (int32_t k = first + 1; k <= upTo; ++k) {
        if (k <= last) given += q + ((k - first - 1) < r ? 1 : 0);
        setPos(k, pos(k) + given);
      }
      return;
    }
    default: {
      // The last line keeps its natural spacing in its last segment; the
      // segments before it are spread like those of any line.
      if (kind == 3 && lastLine && end == n) return;
      if (rtlLine || last == first) return;
      int32_t count = 0;
      for (uint32_t w = 0; w < wordStarts.count(); ++w) {
        const int32_t p = *wordStarts.elementAt(w);
        if (p >= first && p < last) ++count;
      }
      if (count == 0) return;
      const int32_t q = freeSpace / count, r = freeSpace % count;
      int32_t given = 0, seen = 0;
      uint32_t w = 0;
      for (int32_t k = first; k <= upTo; ++k) {
        setPos(k, pos(k) + given);
        while (w < wordStarts.count() && *wordStarts.elementAt(w) < k) ++w;
        if (w < wordStarts.count() && *wordStarts.elementAt(w) == k && k < last) {
          given += q + (seen < r ? 1 : 0);
          ++seen;
        }
      }
      return;
    }
  }
}

void KwpTypesetter::lineRect(KrRect* out) {
  if (out == nullptr || line == nullptr) return;
  const int32_t spacingBelow =
      hwpLayout(doc) ? 0 : KwpLayout::getLineSpacing(doc, line, true, true);
  const int32_t h = lineHeight + extraHeight + spacingBelow;
  if (vertical == 0) {
    out->left = textRect.left + xStart;
    out->right = out->left + availWidth;
    out->top = textRect.top + top;
    out->bottom = out->top + h;
  } else {
    out->top = textRect.top + xStart;
    out->bottom = out->top + availWidth;
    out->right = textRect.right - top;
    out->left = out->right - h;
  }
  line->m_nExtentA = lineHeight;
  line->m_nExtentB = extraHeight;
}
