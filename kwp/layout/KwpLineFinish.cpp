// Line finishing: writes the formatter's result into the line record
// (attributes, metrics, positions, segment starts, shaped codes), aligns it,
// places the objects that sit in the line and applies page, column and
// section breaks at the line's end.
#include <cmath>

#include "kwp/base/KwpCharProps.h"
#include "kwp/base/KwpCharPropsPool.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/model/frames/KwpFrame.h"
#include "kwp/model/frames/KwpFrameList.h"
#include "kwp/model/text/KwpItemList.h"
#include "kwp/model/text/KwpLine.h"
#include "kwp/model/text/KwpLinkedText.h"
#include "kwp/model/document/KwpPage.h"
#include "kwp/model/document/KwpPageArray.h"
#include "kwp/model/text/KwpParaProps.h"
#include "kwp/layout/KwpBreakMarks.h"
#include "kwp/layout/KwpFontExtents.h"
#include "kwp/model/document/KwpLayoutDocState.h"
#include "kwp/layout/KwpLayoutEnv.h"
#include "kwp/layout/KwpLayoutSeams.h"
#include "kwp/layout/KwpLineGeometry.h"
#include "kwp/model/text/KwpLineState.h"
#include "kwp/layout/KwpTypesetter.h"
#include "kwp/layout/KwpWrap.h"

namespace {

const KwpCharProps& recordOf(const KwpDoc* doc, const KwpChar* c) {
  return KwpChar::recordIn(doc != nullptr ? &doc->m_charProps : nullptr, c->propIndex);
}

bool isCjkIdeograph(uint16_t c) {
  return (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FAF) ||
         (c >= 0xF900 && c <= 0xFAFF);
}

bool isAsciiAlnum(uint16_t c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool isTextRecord(const KwpCharProps& r) {
  return r.kind == kKwpCharText || (r.kind == kKwpCharField && (r.kindFlags & 0x04) != 0);
}

// Appends a 16-bit character index; indexes that do not fit are refused.
void appendIndex(KrTypedArray<uint16_t>* list, int32_t index) {
  if (index < 0 || index > KwpTypesetter::kMaxIndex) return;
  list->append(static_cast<uint16_t>(index));
}


// How far above the laid-out baseline the line's text is drawn: its face's
// em box (ascent 0.86, descent 0.145 of the size) centred in the room of the
// line's largest text size.
int32_t textEmBoxLift(const KwpDoc* doc, const KwpLine* line) {
  int32_t largest = 0;
  for (int32_t i = 0; i < line->getCount(); ++i) {
    const KwpChar* c = line->getAt(i);
    if (c == nullptr || c->code == 10) continue;
    const KwpCharProps& r = recordOf(doc, c);
    if (isTextRecord(r) && r.size > largest) largest = r.size;
  }
  if (largest > line->m_nExtentA) largest = line->m_nExtentA;
  return static_cast<int32_t>(std::lround(largest * ((1.0 - 0.86 + 0.145) / 2)));
}

// The first text frame of a page's body ring.
KwpFrame* firstBodyFrame(KwpPage* page) {
  KwpFrameList* ring = page != nullptr ? page->bodyRing() : nullptr;
  for (KwpFrame* f = ring != nullptr ? ring->first() : nullptr; f != nullptr; f = ring->next(f)) {
    if (f->m_nType == kKwpFrameBody && f->linkedText() != nullptr) return f;
  }
  return nullptr;
}

// The outer margin an HWP inline object's cell starts with: its left one
// in a horizontal line, its top one in a vertical line (the cell's measured
// advance holds both margins along the line).
int32_t leadingMargin(const KwpFrame* f, int32_t vertical) {
  return vertical == 0 ? f->m_outerMargins[0] : f->m_outerMargins[1];
}

}  // namespace

void KwpTypesetter::rotationCentring(const KwpFrame* f, int32_t w, int32_t h, int32_t* dx,
                                     int32_t* dy) {
  *dx = *dy = 0;
  const int32_t angle = NormalizeAngle360(f);
  if (angle == 0) return;
  // The same bounding box the measuring pass gave the anchor as its advance.
  const double aw = w < 0 ? -w : w, ah = h < 0 ? -h : h;
  const double a = angle * 3.14159 / 180.0;
  const int32_t bw =
      static_cast<int32_t>(std::lround(std::fabs(aw * std::cos(a)) + std::fabs(ah * std::sin(a))));
  const int32_t bh =
      static_cast<int32_t>(std::lround(std::fabs(aw * std::sin(a)) + std::fabs(ah * std::cos(a))));
  *dx = (bw - static_cast<int32_t>(aw)) / 2;
  *dy = (bh - static_cast<int32_t>(ah)) / 2;
}

int32_t KwpTypesetter::inlineBorderWidth(KwpFrame* f) {
  if (f == nullptr) return 0;
  if (f->isGroup()) return f->getGroupBorder();
  if (f->m_nType == kKwpFramePicture && (f->m_nFlags1 & 0x80) != 0) return f->getPictureBorder();
  // Other objects: the outline their shape format draws.
  return f->getHeight(true, true, false) - f->getHeight(true, false, false);
}

bool KwpTypesetter::analyseLine() {
  if (line == nullptr || line->getCount() == 0) return false;
  inlineObjects.resize(0);
  wordStarts.resize(0);
  // The end the line came with, or took along with a line joined into it
  // since the formatting began.
  const bool cameAsEnd = snapParaEnd || line->isParaEnd();
  line->setFlag(kKwpLineParaPos, 0);
  KwpLine* prev = line->prevInFlow();
  int32_t paraPos = (prev == nullptr || prev->isParaEnd()) ? 1 : 0;
  int32_t n = line->getCount();
  hasInlineTable = 0;
  firstNoteRef = lastNoteRef = 0;
  uint32_t sized = advances.count();
  for (int32_t i = 0; i < n; ++i) {
    const KwpChar* c = line->getAt(i);
    const KwpCharProps& r = recordOf(doc, c);
    switch (r.kind) {
      case kKwpCharObject: {
        KwpFrame* f = doc->findFrameById(c->code);
        if (f != nullptr) {
          appendIndex(&inlineObjects, i);
          line->setFlag(kKwpLineHasObjects, 1);
          if (f->m_nType == kKwpFrameTable && f->isInline()) hasInlineTable = 1;
        }
        break;
      }
      case kKwpCharHyperlink:
        if (r.kindFlags != 0) line->setFlag(kKwpLineHasLinks, 1);
        break;
      case kKwpCharMark:
        if (r.kindFlags == 1) {
          line->setFlag(kKwpLineHasNoteRefs, 1);
          if (firstNoteRef == 0) firstNoteRef = c->code;
          lastNoteRef = c->code;
        } else if (r.kindFlags == 4) {
          line->setFlag(kKwpLineHasMarks4, 1);
        } else if (r.kindFlags == 2) {
          line->setFlag(kKwpLineHasMarks2, 1);
        } else if (r.kindFlags == 8) {
          line->setFlag(kKwpLineHasMarks8, 1);
        }
        break;
      case kKwpCharMemo:
        if ((r.kindFlags & 0x01) != 0) line->setFlag(kKwpLineMemoStarts, 1);
        if ((r.kindFlags & 0x02) != 0) line->setFlag(kKwpLineMemoEnds, 1);
        break;
      default:
        break;
    }
    if (r.kind == kKwpCharField && r.kindFlags != 0) {
      line->setFlag(kKwpLineFieldMarks, 1);
      if ((r.kindFlags & 0x04) != 0 && c->code == 10) paraPos |= 2;
    }
    // A page, column or section break is its paragraph's mark as the
    // readers write it, and ends the paragraph; one that a line holds
    // without its paragraph's end (a page or column the writer began inside
    // a paragraph) leaves the paragraph going on. Which of the two a line
    // holds is the end flag it came with (splitting a line moves that flag
    // with the tail).
    if (r.kind == kKwpCharText && c->code == 10 &&
        (r.kindFlags == 0 || (r.kindFlags <= 6 && cameAsEnd))) {
      paraPos |= 2;
    }
    if (isTextRecord(r)) {
      int32_t adv = static_cast<uint32_t>(i) < sized ? *advances.elementAt(i) : 0;
      if (c->code == 32 && r.kindFlags == 0 && adv != 0) appendIndex(&wordStarts, i);
      if (i + 1 < n) {
        uint16_t d = line->getAt(i + 1)->code;
        if ((isCjkIdeograph(c->code) && isAsciiAlnum(d)) ||
            (isAsciiAlnum(c->code) && isCjkIdeograph(d))) {
          appendIndex(&wordStarts, i);
        }
      }
    }
  }
  line->setFlag(kKwpLineParaPos, paraPos);

  minHeight = maxHeight = 0;
  uint32_t hs = heights.count();
  for (int32_t i = 0; i < n && static_cast<uint32_t>(i) < hs; ++i) {
    int32_t h = *heights.elementAt(i);
    if (h > maxHeight) maxHeight = h;
    if (h != 0 && (minHeight == 0 || h < minHeight)) minHeight = h;
  }
  publishHeights();

  int32_t tables = 0;
  if (hasInlineTable != 0) {
    tables = 1;
    if (KwpLayout::tableContinuesAcross(doc, prev, line) != nullptr) tables |= 2;
    if (KwpLayout::tableContinuesAcross(doc, line, line->nextInFlow()) != nullptr) tables |= 4;
  }
  line->setFlag(kKwpLineTables, tables);
  return true;
}

int32_t KwpTypesetter::finishLine(bool allowFlow) {
  if (!analyseLine()) return kKwpTsFailed;
  line->setFlag(kKwpLineNeedsLayout, 0);
  int32_t position = top + lineHeight;
  if (position != line->m_nTop) KwpLineState::set(line, KwpLineState::kMoved, true);
  line->m_nTop = position;
  line->m_nExtentA = lineHeight;
  line->m_nExtentB = extraHeight;

  if (frameGrown != 0) shrinkFrameToText();
  if ((paraProps->align & 0x0F) != 0) alignLine();

  // Positions: one entry per character plus the end position.
  uint32_t n = static_cast<uint32_t>(line->getCount()) + 1;
  if (n > positions.count()) n = positions.count();
  line->m_cellX.assign(n != 0 ? positions.elementAt(0) : nullptr, n);
  line->setFlag(kKwpLinePositionsValid, 1);

  line->clearRunArrays();
  if (segmentCount > 1 && segmentStarts.count() > 0) {
    if (KrTypedArray<int32_t>* segs = line->makeRunArray(0)) {
      for (uint32_t i = 0; i < segmentStarts.count(); ++i)
        segs->append(*segmentStarts.elementAt(i));
    }
  }
  if (KwpLineState::test(line, KwpLineState::kShaped)) {
    uint32_t m = shapedCodes.count();
    if (m > static_cast<uint32_t>(line->getCount())) m = line->getCount();
    KrTypedArray<int32_t>* shaped = m > 0 ? line->makeRunArray(1) : nullptr;
    for (uint32_t i = 0; shaped != nullptr && i < m; ++i) shaped->append(*shapedCodes.elementAt(i));
  }

  if (line->getFlag(kKwpLineHasObjects) != 0) placeInlineObjects();

  // Empty lines after this one go, also those that begin the next frame.
  KwpLine* after = line->nextInFlow();
  if (after != nullptr && after->getCount() == 0) KwpLayout::removeEmptyLines(after, caret, true);

  // A break mark at the line's end has its consequences here unless the
  // formatter already handed it over.
  if (isBodyFrame() && breakHandled == 0) {
    const KwpChar* last = line->getLast();
    if (KwpLayout::breakKindOf(doc, line, line->getCount() - 1) != 0) applyBreakMark(last);
  }

  // A frame that gained room takes text back from the next frame.
  if (allowFlow && lineList->nextInList(line) == nullptr &&
      (isBodyFrame() || frame->m_nType == kKwpFrameNotes)) {
    KwpLine* next = line->nextInFlow();
    KwpFrame* nextFrame = next != nullptr ? next->ownerFrame() : nullptr;
    if (nextFrame != nullptr && nextFrame != frame) {
      int32_t kind = KwpLayout::breakKindOf(doc, line, line->getCount() - 1);
      bool notes = frame->m_nType == kKwpFrameNotes;
      // Page and section breaks keep the text after them in the next frame;
      // after a column break it goes to the column that follows this one.
      bool allowed = kind != 1 && kind != 3 && kind != 4 && kind != 5 && kind != 6 &&
                     !KwpLayout::textAfterKeepsItsFrame(line);
      KwpFrame* into = frame;
      if (allowed && kind == 2) {
        KwpFrameList* ring = frame->m_pOwner;
        into = ring != nullptr ? ring->next(frame) : nullptr;
        // Only an empty column between: the text keeps its order.
        KwpLinkedText* text = into != nullptr ? into->linkedText() : nullptr;
        if (into == nullptr || into == nextFrame || into->m_nType != kKwpFrameBody || text == nullptr ||
            text->first() != nullptr) {
          allowed = false;
        }
      }
      if (notes && KwpLayoutEnv::current().noteLayout == 0) allowed = false;
      if (tableMoved != 0) {
        tableMoved = 0;
        allowed = false;
      }
      if (allowed && into != frame) {
        KwpLayout::pullLinesBack(into, nextFrame);
      } else if (allowed && KwpLayout::pullLinesBack(frame, nextFrame) == 0) {
        // A frame between the two left without lines (a table continuation
        // pulled back whole took its only line away) takes the text first,
        // so no empty page stays behind.
        KwpFrame* between = KwpFrame::nextInFlow(frame);
        KwpLinkedText* gap = between != nullptr ? between->linkedText() : nullptr;
        if (between != nextFrame && gap != nullptr && gap->first() == nullptr &&
            between->m_nType == nextFrame->m_nType) {
          KwpLayout::pullLinesBack(between, nextFrame);
        }
      }
    }
  }
  return kKwpTsDone;
}

void KwpTypesetter::placeInlineObjects() {
  bool hwp = KwpLayoutDocState::hwpLayout(doc);
  // Word's rules put the room a multiple or added spacing gives below the
  // line's text: an inline object stands on the baseline, as the text is
  // drawn. Other documents share the spacing out above and below.
  const bool spacingBelowText =
      (KwpLayoutDocState::wordLayout(doc) || doc->m_nDocType == kKwpDocRtf) &&
      (paraProps->lineRule == 0 || paraProps->lineRule == 1);
  uint32_t n = inlineObjects.count();
  for (uint32_t k = 0; k < n; ++k) {
    int32_t idx = *inlineObjects.elementAt(k);
    const KwpChar* c = line->getAt(idx);
    if (c == nullptr) continue;
    KwpFrame* f = doc->findFrameById(c->code);
    if (f == nullptr) continue;
    f->m_pAnchorLine = line;
    f->m_nAnchorIndex = static_cast<uint16_t>(idx);
    if (!f->isInline()) {
      // Floating objects keep the place their anchor geometry gives them. An
      // object placed against its paragraph stands its offset below where
      // the paragraph begins, on the page of the line that anchors it; one
      // placed across against its column stands in the line's column.
      KrRect placed = f->m_rect;
      int32_t paragraphTop = 0, columnLeft = 0;
      const bool down = paragraphObjectTop(f, &paragraphTop);
      if (down) {
        placed.offset(0, paragraphTop - placed.top);
        if (page != nullptr && f->storedPage() != page) f->setPage(page, 0);
      }
      const bool across = columnObjectLeft(f, &columnLeft);
      if (across) placed.offset(columnLeft - placed.left, 0);
      if (down || across) keepOnPage(f, &placed);
      if (down) f->m_nAnchorOffsetY = placed.top;
      if (across) f->m_nAnchorOffsetX = placed.left;
      KwpLayout::placeFrameAt(doc, page, f, placed);
      wrapFromFrameTop(f);
      continue;
    }
    int32_t w = f->m_rect.right - f->m_rect.left;
    int32_t h = f->m_rect.bottom - f->m_rect.top;
    int32_t pos = static_cast<uint32_t>(idx) < positions.count() ? *positions.elementAt(idx) : 0;
    int32_t y = line->m_nTop;
    int32_t above = 0;
    if (vertical == 0 && KwpLayout::inlineEquationSplit(f, &above, nullptr, nullptr)) {
      // An equation's baseline sits on the baseline its line's text is drawn
      // on: the spacing shared as the text's is, the text's em box lifted.
      if (!hwp) {
        if (!spacingBelowText) y += KwpLayout::getLineSpacing(doc, line, true, false) / 2;
        y -= textEmBoxLift(doc, line);
      }
      y -= above;
    } else {
      if (!hwp && !spacingBelowText) y += KwpLayout::getLineSpacing(doc, line, true, false) / 2;
      y -= h + f->m_outerMargins[3];
    }
    // An object stands raised or lowered with its run's text.
    if (vertical == 0) y -= recordOf(doc, c).signedAttr;
    // Cell positions already start at the line's indent; the object's
    // cell begins with its outer margin on the side the line starts.
    const int32_t lead = hwp ? leadingMargin(f, vertical) : 0;
    KrRect r;
    if (vertical == 0) {
      r.left = textRect.left + pos + lead;
      r.top = textRect.top + y;
    } else {
      r.top = textRect.top + pos + lead;
      r.left = (direction == 4 || direction == 6) ? textRect.left + y : textRect.right - y - w;
    }
    // The line made room for the rotated bounding box: centre it on the
    // unrotated rectangle.
    int32_t dx = 0, dy = 0;
    rotationCentring(f, w, h, &dx, &dy);
    r.left += dx;
    r.top -= dy;
    if (KwpLayoutDocState::wordLayout(doc)) {
      const int32_t half = inlineBorderWidth(f) / 2;
      r.left += half;
      r.top -= half;
    }
    r.right = r.left + w;
    r.bottom = r.top + h;
    KwpLayout::placeFrameAt(doc, page, f, r);
  }
}

void KwpTypesetter::wrapFromFrameTop(KwpFrame* f) {
  // Word and HWP wrap the text round an object placed above the line that
  // anchors it as well: lines of the frame laid out before it whose band
  // it meets are laid out again from the frame's first line, once.
  if (f->m_bWrapsFromFrameTop != 0 || vertical != 0 || !isBodyFrame()) return;
  if (!KwpLayoutDocState::wordLayout(doc) && !KwpLayoutDocState::hwpLayout(doc)) return;
  if (KwpLayoutDocState::reflow(doc)) return;
  const int32_t wrap = KwpLayout::frameWrapMode(f);
  if (wrap != 1 && wrap != 2) return;
  const int32_t top = f->m_rect.top - f->m_outerMargins[1] - textRect.top;
  const int32_t bottom = f->m_rect.bottom + f->m_outerMargins[3] - textRect.top;
  // An object placed against its paragraph leaves the paragraphs before it
  // in place: only its own paragraph's lines above the anchor's are looked
  // at. A line before the paragraph pushed under the object would move the
  // paragraph, and the object with it, down as far, leaving a gap where
  // the object stood; so also when it stands above the paragraph's top.
  KwpLine* from = lineList->first();
  if ((f->m_nFlags3 & 0x60) == 0x60) {
    from = line;
    for (int32_t guard = 0; guard < 4096; ++guard) {
      KwpLine* p = lineList->prevInList(from);
      if (p == nullptr || p->isParaEnd()) break;
      from = p;
    }
  }
  KwpLine* first = nullptr;
  for (KwpLine* l = from; l != nullptr && l != line; l = lineList->nextInList(l)) {
    KwpLine* next = lineList->nextInList(l);
    if (KwpLineState::unplaced(l) || next == nullptr || KwpLineState::unplaced(next)) continue;
    // The line's band reaches down to where the next one begins.
    if (l->m_nTop < bottom && next->m_nTop > top) {
      first = l;
      break;
    }
  }
  if (first == nullptr) return;
  f->m_bWrapsFromFrameTop = 1;
  if (KwpLayoutDocState* st = KwpLayoutDocState::of(doc)) st->wrapsFromFrameTop = 1;
  for (KwpLine* l = first; l != nullptr && l != line; l = lineList->nextInList(l)) {
    KwpLineState::setPending(l, true);
  }
  KwpLineState::set(line, KwpLineState::kRestartFrame, true);
}

void KwpTypesetter::shrinkFrameToText() {
  int32_t n = line->getCount();
  if (static_cast<uint32_t>(n) >= positions.count()) return;
  int32_t end = *positions.elementAt(n);
  if (KwpLineState::test(line, KwpLineState::kRightToLeft)) {
    for (int32_t i = 0; i < n; ++i) {
      int32_t right = *positions.elementAt(i) + *advances.elementAt(i);
      if (right > end) end = right;
    }
  }
  int32_t rightIndent = paraProps->rightIndent;
  if (n == 1) rightIndent += recordOf(doc, line->getAt(0)).size;
  int32_t ml, mt, mr, mb;
  KwpLayout::frameTextMargins(frame, &ml, &mt, &mr, &mb);
  if (vertical == 0) {
    int32_t edge = frame->m_rect.left + end + rightIndent + mr;
    if (edge < frame->m_rect.right) frame->m_rect.right = edge + 10;
  } else {
    int32_t edge = frame->m_rect.top + end + rightIndent + mb;
    if (edge < frame->m_rect.bottom) frame->m_rect.bottom = edge + 10;
  }
  textRect = frame->m_rect;
  KwpLayout::getLineStartAndWidth(doc, frame, line, &xStart, &availWidth);
}

bool KwpTypesetter::pageSetupDiffers(KwpPage* p) {
  if (p == nullptr || p->getOwner() == nullptr) return true;
  KwpPage* next = p->getOwner()->getAt(p->m_nPageNumber + 1);
  if (next == nullptr) return true;
  return next->getWidth() != p->getWidth() || next->getHeight() != p->getHeight() ||
         next->m_size.paperKind != p->m_size.paperKind ||
         next->m_props.orientation != p->m_props.orientation ||
         next->m_props.leftMargin != p->m_props.leftMargin ||
         next->m_props.rightMargin != p->m_props.rightMargin ||
         next->m_props.topMargin != p->m_props.topMargin ||
         next->m_props.bottomMargin != p->m_props.bottomMargin;
}

bool KwpTypesetter::moveToNextSetupPage(KwpLine* from) {
  if (from == nullptr || page == nullptr || pageSetupDiffers(page)) return false;
  KwpPage* next = page->getOwner()->getAt(page->m_nPageNumber + 1);
  return KwpLayout::moveLinesToFrame(from, firstBodyFrame(next));
}

void KwpTypesetter::applyBreakMark(const KwpChar* breakCell) {
  if (breakCell == nullptr || !isBodyFrame()) return;
  KwpLine* after = lineList->nextInList(line);
  if (after != nullptr && after->getCount() == 0) KwpLayout::removeEmptyLines(after, caret, true);
  if (lineList->nextInList(line) == nullptr) {
    bool earlierLaidOut = true;
    for (KwpLine* l = lineList->first(); l != nullptr && l != line; l = lineList->nextInList(l)) {
      if (KwpLineState::pending(l)) {
        earlierLaidOut = false;
        break;
      }
    }
    if (earlierLaidOut) KwpLayout::removeEmptyTrailingPages(doc, page->m_nPageNumber);
  }
  if (KwpLayoutDocState::hwpLayout(doc)) return;
  int32_t kind = recordOf(doc, breakCell).kindFlags;
  KwpLine* next = line->nextInFlow();
  if (kind == 1 || kind == 3 || kind == 5 || kind == 6) {
    breakHandled = 1;
    if (next == nullptr) return;
    if (kind == 1 && breakOnlyOpensFlowedPage()) return;
    KwpFrame* nextFrame = next->ownerFrame();
    if (KwpLineState::pending(next) && nextFrame == frame) {
      if (moveToNextSetupPage(next)) return;
    }
    if (nextFrame != nullptr && nextFrame->storedPage() != page) {
      KwpLayout::removeEmptyTrailingPages(doc, page->m_nPageNumber);
      return;
    }
    KwpFrame* body = KwpLayout::insertPage(doc, page->m_nPageNumber, false, true, false);
    body = KwpLayout::takeSectionSetUp(doc, body, next);
    if (body != nullptr) KwpLayout::moveLinesToFrame(next, body);
  } else if (kind == 2) {
    breakHandled = 1;
    KwpFrame* following = KwpFrame::nextInFlow(frame);
    if (following != nullptr && next != nullptr && next->ownerFrame() == frame) {
      KwpLayout::moveLinesToFrame(next, following);
    }
    if (next != nullptr && next->getPage() != page) {
      KwpLayout::removeEmptyTrailingPages(doc, page->m_nPageNumber);
    }
  }
}

bool KwpTypesetter::breakOnlyOpensFlowedPage() const {
  // A paragraph that holds nothing but a page break, pushed to the top of a
  // page by the text before it, finds the new page already begun: breaking
  // again would leave that page empty. A page that a break began keeps the
  // next break, so two breaks in a row still give a page between.
  if (page == nullptr || page->m_nPageNumber < 2 || lineList->first() != line ||
      page->getFirstFrame() != frame) {
    return false;
  }
  for (int32_t i = 0; i + 1 < line->getCount(); ++i) {
    const KwpChar* c = line->getAt(i);
    const uint8_t kind = recordOf(doc, c).kind;
    if (kind == kKwpCharText || kind == kKwpCharObject) return false;
  }
  const KwpLine* before = line->prevInFlow();
  if (before == nullptr || before->getPage() == page) return false;
  return !before->endsWithPageOrColumnBreak() && !before->endsWithNewPageSection();
}

int32_t KwpTypesetter::compareToLine(const KwpLine* other) const {
  if (other == nullptr || line == nullptr) return 0;
  if (other == line) return 0;
  const KwpPage* a = line->getPage();
  const KwpPage* b = other->getPage();
  int32_t pa = a != nullptr ? a->m_nPageNumber : 0;
  int32_t pb = b != nullptr ? b->m_nPageNumber : 0;
  if (pa != pb) return pb < pa ? -1 : 1;
  // Same page: order in the text flow (bounded by the text).
  for (const KwpLine* l = other->nextInFlow(); l != nullptr; l = l->nextInFlow()) {
    if (l == line) return -1;
  }
  return 1;
}
