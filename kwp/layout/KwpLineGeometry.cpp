/*
 * Works out the space below a laid-out line, where the line starts and how wide it runs, its
 * rectangle in the frame, and how far a frame's text reaches. One internal step turns the
 * paragraph's line rule into extra twips, and a public wrapper adds the space after the paragraph.
 * The bottom, rectangle and extent calculations draw on that wrapper, so a change to the rule
 * moves them together. The document's layout mode picks between variants of a rule. Lines and
 * frames are only read here, and baselines and extents must be set beforehand.
 */
#include "kwp/layout/KwpLineGeometry.h"

#include <algorithm>
#include <cstdint>

#include "kwp/base/KwpCharProps.h"
#include "kwp/base/KwpCharPropsPool.h"
#include "kwp/base/KwpFontClasses.h"
#include "kwp/base/KwpFontRecord.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/model/frames/KwpFrame.h"
#include "kwp/model/text/KwpLine.h"
#include "kwp/model/text/KwpLinkedText.h"
#include "kwp/model/text/KwpParaProps.h"
#include "kwp/model/text/KwpParaPropsPool.h"
#include "kwp/layout/KwpBreakMarks.h"
#include "kwp/layout/KwpFontExtents.h"
#include "kwp/model/document/KwpLayoutDocState.h"
#include "kwp/model/text/KwpLineState.h"

namespace {

// Answers one shared default record for a null document, so the border test in extraLineSpacing
// works without one. The line itself must not be null.
const KwpParaProps& paraOf(KwpDoc* doc, const KwpLine* line) {
  static const KwpParaProps kDefault;
  return doc != nullptr ? doc->m_paraProps.getAt(line->m_nParaIndex) : kDefault;
}

bool isVertical(const KwpFrame* f) { return f != nullptr && f->m_nVertical != 0; }

// A line that holds an inline table anchor.
bool holdsInlineTable(KwpDoc* doc, const KwpLine* line) {
  // The line flag settles it at once. Without it the cells are searched, and only if the line is
  // marked as holding an anchor.
  if (line->getFlag(kKwpLineTables) != 0) return true;
  if (!KwpLineState::holdsAnchor(line) || doc == nullptr) return false;
  int32_t n = line->getCount();
  for (int32_t i = 0; i < n; ++i) {
    const KwpChar* c = line->getAt(i);
    if (KwpChar::recordIn(&doc->m_charProps, c->propIndex).kind != kKwpCharObject) continue;
    // In an object cell the character code is a frame id, not a letter. An id that finds no frame
    // is passed over.
    KwpFrame* f = doc->findFrameById(c->code);
    if (f != nullptr && f->m_nType == kKwpFrameTable && f->isInline()) return true;
  }
  return false;
}

// A one-line paragraph whose only content is one inline object (its
// paragraph mark aside).
bool onlyOneInlineObject(KwpDoc* doc, const KwpLine* line) {
  if (line->getFlag(kKwpLineParaPos) != 3 || doc == nullptr) return false;
  int32_t n = line->getCount();
  int32_t objects = 0;
  for (int32_t i = 0; i < n; ++i) {
    const KwpChar* c = line->getAt(i);
    const KwpCharProps& r = KwpChar::recordIn(&doc->m_charProps, c->propIndex);
    if (r.kind == kKwpCharObject) {
      KwpFrame* f = doc->findFrameById(c->code);
      // A floating or unresolved object disqualifies the line, as does any other character except
      // code 10 in the last place.
      if (f == nullptr || !f->isInline()) return false;
      ++objects;
    } else if (!(r.kind == kKwpCharText && c->code == 10 && i == n - 1)) {
      return false;
    }
  }
  return objects == 1;
}

// The height a proportional spacing counts from in HWP-layout documents and
// in those laid out by Word's rules (DOC, DOCX, RTF): that of the line's text. Objects standing in the
// line as characters (a picture, a group, a chart) make the line as tall as
// they are, but its spacing stays that of its text, as both writers lay
// their lines out: a double-spaced line holding a picture is the picture's
// height and one text line's extra, not twice the picture. `h` without such
// objects.
// An equation standing on the baseline is no such object where `withEquations`
// is clear: its line's spacing counts from its whole height.
int32_t textHeightOf(KwpDoc* doc, const KwpLine* line, int32_t h, bool withEquations) {
  if (doc == nullptr || !KwpLineState::holdsAnchor(line)) return h;
  const int32_t n = line->getCount();
  bool objects = false;
  int32_t text = 0;
  for (int32_t i = 0; i < n; ++i) {
    const KwpChar* c = line->getAt(i);
    const KwpCharProps& r = KwpChar::recordIn(&doc->m_charProps, c->propIndex);
    if (r.kind == kKwpCharObject) {
      const KwpFrame* f = doc->findFrameById(c->code);
      if (f == nullptr || !f->isInline()) continue;
      // With withEquations clear, one such equation ends the scan with the whole height, even if a
      // picture stands in the same line.
      if (!withEquations && KwpLayout::inlineEquationSplit(f, nullptr, nullptr, nullptr)) {
        return h;
      }
      objects = true;
    } else if (r.kind == kKwpCharText) {
      // Codes above 255 are measured by size, the others by altSize; the tallest wins.
      text = std::max<int32_t>(text, c->code > 255 ? r.size : r.altSize);
    }
  }
  return objects && text > 0 && text < h ? text : h;
}

// The single line of the line's tallest text as a share of its size, in
// per cent: the height the text's face gives it.
double singleLineFactor(KwpDoc* doc, const KwpLine* line) {
  // Starting below zero lets text of size 0 count as text, so the 100 per cent fallback is kept
  // for lines without text cells.
  int32_t tallest = -1;
  const uint16_t* face = nullptr;
  bool latin = true;
  for (int32_t i = 0; i < line->getCount(); ++i) {
    const KwpChar* c = line->getAt(i);
    const KwpCharProps& r = KwpChar::recordIn(&doc->m_charProps, c->propIndex);
    if (r.kind != kKwpCharText) continue;
    const bool wide = c->code > 255;
    const int32_t size = wide ? r.size : r.altSize;
    // Among cells of equal size the first one decides the face.
    if (size <= tallest) continue;
    tallest = size;
    const KwpFontRecord* f = doc->m_fonts.getAt(wide ? r.eastAsianFont : r.latinFont);
    face = f != nullptr ? f->faceName : nullptr;
    latin = !wide;
  }
  return tallest < 0 ? 100.0 : GetFontMetricValue(LineFontClass(face, latin));
}

// The extra spacing of the paragraph's rule.
int32_t extraLineSpacing(KwpDoc* doc, KwpLine* line, const KwpParaProps& p, bool withBorder) {
  bool word = KwpLayoutDocState::wordLayout(doc);
  bool hwp = KwpLayoutDocState::hwpLayout(doc);
  // Leaving here skips the border space below as well as the line rule. HWP-layout documents go on
  // and treat the table's line like others.
  if (!hwp && holdsInlineTable(doc, line)) return 0;
  if (word && onlyOneInlineObject(doc, line)) return 0;
  int32_t h = line->m_nExtentA + line->m_nExtentB;
  double value = p.lineValue;
  int32_t extra = 0;
  switch (p.lineRule) {
    case 0:
      extra = static_cast<int32_t>(value);
      break;
    case 1: {
      const bool wordRules = word || (doc != nullptr && doc->m_nDocType == kKwpDocRtf);
      const int32_t base = hwp || wordRules ? textHeightOf(doc, line, h, hwp) : h;
      // The base may be lower than the line, but the result is still added to the full line. With
      // h 1500, base 240 and 200 per cent, extra is 480 - 240 = 240, so the line takes 1740.
      // Values under 100 give a negative extra: 80 per cent of 240 gives 192 - 240 = -48.
      extra = static_cast<int32_t>(base * value / 100.0 + 0.5) - base;
      break;
    }
    case 2:
      // Height and extra together come to the value, so a taller line gets negative spacing: value
      // 300 with h 360 gives -60.
      extra = static_cast<int32_t>(value) - h;
      break;
    case 3: {
      // By Word's rules a line is at least as tall as its text's single
      // line, the height its face gives the size, however little the rule
      // asks for.
      int32_t least = static_cast<int32_t>(value);
      if (!hwp && (word || (doc != nullptr && doc->m_nDocType == kKwpDocRtf))) {
        const int32_t base = textHeightOf(doc, line, h, false);
        const double factor = singleLineFactor(doc, line);
        // Only the text's share is scaled by the face; what an object adds above it is kept as it
        // is. With h 600, base 240 and a factor of 115, the least height is 360 + 276 = 636, so a
        // smaller rule value still yields an extra of 36.
        least = std::max(least, h - base + static_cast<int32_t>(base * factor / 100.0 + 0.5));
      }
      extra = least > h ? least - h : 0;
      break;
    }
    default:
      break;
  }
  // The bottom border's room is added once, at the paragraph's last line, and only if no bordered
  // paragraph follows directly.
  if (withBorder && line->isParaEnd() && (p.borderSides & 0x02) != 0) {
    KwpLine* next = line->nextInFlow();
    if (next == nullptr || (paraOf(doc, next).borderSides & 0xFF) == 0) {
      extra += p.borderSpace + p.borderWidth;
    }
  }
  return extra;
}

// The line's first cell anchors an inline table.
bool startsWithInlineTable(KwpDoc* doc, const KwpLine* line) {
  const KwpChar* c = line->getFirst();
  if (doc == nullptr || c == nullptr || c->getKind() != kKwpCharObject) return false;
  const KwpFrame* f = doc->findFrameById(c->code);
  return f != nullptr && f->m_nType == kKwpFrameTable && f->isInline();
}

// The line ends with a page, column or section break mark.
bool endsWithBreakMark(KwpDoc* doc, const KwpLine* line) {
  return KwpLayout::breakKindOf(doc, line, line->getCount() - 1) != 0;
}

}  // namespace

namespace KwpLayout {

// Insets are stored in the order left, top, right, bottom. Each output may be null, and a null
// frame answers zeros.
void frameTextMargins(const KwpFrame* frame, int32_t* left, int32_t* top, int32_t* right,
                      int32_t* bottom) {
  const int32_t* m = frame != nullptr ? frame->m_textInsets : nullptr;
  if (left != nullptr) *left = m != nullptr ? m[0] : 0;
  if (top != nullptr) *top = m != nullptr ? m[1] : 0;
  if (right != nullptr) *right = m != nullptr ? m[2] : 0;
  if (bottom != nullptr) *bottom = m != nullptr ? m[3] : 0;
}

// noSpaceAfter drops only the paragraph's own space after; the line rule still applies. The result
// can be negative, so callers must not take it for a distance of at least zero.
int32_t getLineSpacing(KwpDoc* doc, KwpLine* line, bool noSpaceAfter, bool withBorder) {
  if (doc == nullptr || line == nullptr) return 0;
  const KwpParaProps& p = paraOf(doc, line);
  int32_t extra = extraLineSpacing(doc, line, p, withBorder);
  if (!noSpaceAfter && line->isParaEnd()) {
    int32_t after = p.spaceAfter;
    // With this flag set, the space after vanishes between neighbouring paragraphs of the same
    // style.
    if ((p.paraFlags & 0x10) != 0) {
      KwpLine* next = line->nextInFlow();
      if (next != nullptr && next->m_nParaStyleId == line->m_nParaStyleId) after = 0;
    }
    extra += after;
  }
  return extra;
}

// HWP-layout documents end a line at its lower extent, with no spacing added. Elsewhere the line
// spacing counts, and the space after the paragraph is left out only in the 1120 layout.
int32_t getLineBottom(KwpFrame* frame, KwpLine* line) {
  if (frame == nullptr || line == nullptr || frame->linkedText() == nullptr) return 0;
  KwpDoc* doc = frame->getDoc();
  int32_t bottom = line->m_nTop + line->m_nExtentB;
  if (!KwpLayoutDocState::hwpLayout(doc)) {
    bottom += getLineSpacing(doc, line, KwpLayoutDocState::layout1120Of(doc), true);
  }
  return bottom;
}

// Answers 0 and leaves both outputs alone when an argument is null; otherwise sets both and
// answers 1. Start is measured from the frame's edge along the text direction, so it already
// includes the leading margin.
int32_t getLineStartAndWidth(KwpDoc* doc, KwpFrame* frame, KwpLine* line, int32_t* outStart,
                             int32_t* outWidth) {
  if (doc == nullptr || frame == nullptr || line == nullptr || outStart == nullptr ||
      outWidth == nullptr) {
    return 0;
  }
  const KwpParaProps& p = paraOf(doc, line);
  bool vertical = isVertical(frame);
  bool l1120 = KwpLayoutDocState::layout1120Of(doc);
  int32_t ml, mt, mr, mb;
  frameTextMargins(frame, &ml, &mt, &mr, &mb);
  int32_t leading = vertical ? mt : ml;
  int32_t trailing = vertical ? mb : mr;
  // In 64 bits: indents and margins come from the documents.
  int64_t start = int64_t{leading} + p.leftIndent;
  // A negative left indent may pull the text out past the frame's edge, except in the 1120 layout
  // and, on reflow, for lines ending in a break mark.
  if (start < 0 && l1120) start = 0;
  if (start < 0 && KwpLayoutDocState::reflow(doc) && endsWithBreakMark(doc, line)) {
    start = 0;
  }
  KwpLine* prev = line->prevInFlow();
  bool continuation = prev != nullptr && !prev->isParaEnd();
  bool rtl = (p.paraFlags & 0x01) != 0;
  if (!rtl) {
    if (continuation) {
      // A negative first indent is a hanging one: the first line stays at the left indent and the
      // later lines move in. With a leading margin of 100, no left indent and a first indent of
      // -400, lines start at 100, then 500.
      if (p.firstIndent < 0) start -= p.firstIndent;
    } else if (p.firstIndent > 0 && !(l1120 && line->m_nIndentWidth != 0) &&
               !startsWithInlineTable(doc, line)) {
      start += p.firstIndent;
    }
  }
  // Lines run from top to bottom in a vertical frame, so its height takes the place of the width.
  int64_t extent = vertical ? int64_t{frame->m_rect.bottom} - frame->m_rect.top
                            : int64_t{frame->m_rect.right} - frame->m_rect.left;
  if (extent < 0) extent = -extent;
  if (start > extent) start = extent;
  int64_t width = extent - (int64_t{trailing} + start + p.rightIndent);
  if (doc->m_nDocType == kKwpDocPptx && start < 0 &&
      (frame->m_nType == kKwpFrameTextBox || frame->m_nType == kKwpFrameCell)) {
    start = leading;
  }
  if (rtl) {
    // Right-to-left lines begin at the right, so indents only shorten the width and leave the
    // start alone. The case split mirrors the one above.
    if (continuation) {
      if (p.firstIndent < 0) width += p.firstIndent;
    } else if (p.firstIndent > 0) {
      width -= p.firstIndent;
    }
  }
  // Indents and margins can use up the whole frame; the caller still gets a width of at least 1.
  if (width <= 0) width = 1;
  *outStart = static_cast<int32_t>(std::clamp<int64_t>(start, INT32_MIN, INT32_MAX));
  *outWidth = static_cast<int32_t>(std::min<int64_t>(width, INT32_MAX));
  return 1;
}

int32_t getLineTextRect(KwpDoc* doc, KwpFrame* frame, KwpLine* line, KrRect* outRect) {
  if (doc == nullptr || frame == nullptr || line == nullptr || outRect == nullptr) return 0;
  // An unplaced line has no usable baseline, so outRect stays untouched.
  if (KwpLineState::unplaced(line)) return 0;
  int32_t start = 0, width = 0;
  getLineStartAndWidth(doc, frame, line, &start, &width);
  int32_t top = line->m_nTop - line->m_nExtentA;
  int32_t height = line->m_nExtentA + line->m_nExtentB + getLineSpacing(doc, line, true, true);
  const KrRect& fr = frame->m_rect;
  KrRect r;
  if (!isVertical(frame)) {
    r.left = fr.left + start;
    r.right = r.left + width;
    r.top = fr.top + top;
    r.bottom = r.top + height;
  } else {
    r.top = fr.top + start;
    r.bottom = r.top + width;
    // In these two directions lines stack from the left edge rightwards; in other vertical frames
    // they stack from the right edge leftwards.
    if (frame->m_nDirection2 == 4 || frame->m_nDirection2 == 6) {
      r.left = fr.left + top;
      r.right = r.left + height;
    } else {
      r.right = fr.right - top;
      r.left = r.right - height;
    }
  }
  r.normalize();
  *outRect = r;
  return 1;
}

int32_t getCharHeight(KwpDoc* doc, KwpLine* line, int32_t index) {
  if (doc == nullptr || line == nullptr) return 0;
  const KwpChar* c = line->getAt(index);
  if (c == nullptr || line->ownerFrame() == nullptr) return 0;
  const KwpCharProps& r = KwpChar::recordIn(&doc->m_charProps, c->propIndex);
  if (r.kind == kKwpCharObject) {
    KwpFrame* f = doc->findFrameById(c->code);
    // A floating object does not stand in the line, so it has no height there.
    if (f == nullptr || !f->isInline()) return 0;
    return f->getHeight(true, false, false);
  }
  return c->code < 255 ? r.altSize : r.size;
}

int32_t getFrameContentHeight(KwpFrame* frame) {
  if (frame == nullptr) return 0;
  int32_t ml, mt, mr, mb;
  frameTextMargins(frame, &ml, &mt, &mr, &mb);
  KwpLinkedText* list = frame->isTextBearing() ? frame->linkedText() : nullptr;
  KwpLine* last = list != nullptr ? list->last() : nullptr;
  while (last != nullptr && KwpLineState::unplaced(last)) last = list->prevInList(last);
  // Without a placed line the frame's own height stands in for its content.
  if (last == nullptr) {
    int32_t h = frame->m_rect.bottom - frame->m_rect.top;
    return h < 0 ? -h : h;
  }
  // Line positions count from the frame's top edge and already include the top margin, so only the
  // bottom one is added.
  return getLineBottom(frame, last) + mb;
}

int32_t getTextExtent(KwpDoc* doc, KwpFrame* frame, bool unplaced) {
  if (frame == nullptr || frame->linkedText() == nullptr) return 0;
  KwpLinkedText* list = frame->linkedText();
  KwpLine* first = list->first();
  if (first == nullptr) return 0;
  int32_t top = first->m_nTop - first->m_nExtentA;
  if (top < 0) top = 0;
  if (KwpLineState::unplaced(first)) {
    return unplaced ? getLineBottom(frame, first) - top : 0;
  }
  KwpLine* last = list->last();
  // The last line has no position yet although the first has. The extent then ends at the last
  // line of the unbroken run of positions of 1 or more.
  if (last->m_nTop < 1 && first->m_nTop >= 1) {
    last = first;
    for (KwpLine* l = list->nextInList(first); l != nullptr && l->m_nTop >= 1;
         l = list->nextInList(l)) {
      last = l;
    }
  }
  int32_t extent = getLineBottom(frame, last) - top;
  // Space before the first paragraph lies above the first line's top, so the subtraction above
  // misses it.
  if (first->isParaStart() && !KwpLayoutDocState::layout1120Of(doc)) {
    extent += paraOf(doc, first).spaceBefore;
  }
  return extent;
}

}  // namespace KwpLayout
