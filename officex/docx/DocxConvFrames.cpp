// Paragraph frames (w:framePr): a run of paragraphs with equal frame
// properties goes into one text frame, placed where the properties say and
// anchored in the paragraph that follows the run, as Word anchors them.

#include <algorithm>
#include <cstring>
#include <vector>

#include "kwp/model/document/KwpDoc.h"
#include "kwp/model/frames/KwpFrame.h"
#include "kwp/model/frames/KwpFrameList.h"
#include "kwp/model/text/KwpItemList.h"
#include "kwp/model/text/KwpLine.h"
#include "kwp/model/text/KwpLinkedText.h"
#include "kwp/model/document/KwpPage.h"
#include "kwp/layout/KwpFrameFit.h"
#include "kwp/layout/KwpLayoutDriver.h"
#include "kwp/layout/KwpLineGeometry.h"
#include "officex/docx/DocxAnchor.h"
#include "officex/docx/DocxConv.h"
#include "officex/docx/DocxReader.h"
#include "officex/docx/DocxStyles.h"

namespace {

// A frame is at least a twip and at most about 22 inches each way.
constexpr int32_t kMaxFrameSide = 31680;

int32_t clampSide(int64_t v) {
  return static_cast<int32_t>(std::clamp<int64_t>(v, 1, kMaxFrameSide));
}

// The width a frame's lines take at their natural length: from the start
// of the first cell to the end of the last, with the paragraph's indents.
int32_t naturalWidth(KwpDoc* doc, KwpLinkedText* text) {
  int64_t widest = 0;
  int32_t steps = 0;
  for (KwpLine* l = text->first(); l != nullptr && steps < 100000;
       l = text->nextInList(l), ++steps) {
    const int32_t n = static_cast<int32_t>(l->m_cellX.count());
    if (n == 0 || l->m_nTop == kKwpLineUnplaced) continue;
    int32_t at = std::min(n - 1, l->getCount());
    // The paragraph mark takes no room on its line: a frame as wide as its
    // text and its mark stood its right-aligned page number a mark's width
    // inside the margin.
    if (at > 0 && at == l->getCount()) {
      const KwpChar* last = l->getAt(at - 1);
      if (last != nullptr && last->code == 10 &&
          KwpChar::recordIn(&doc->m_charProps, last->propIndex).kind == kKwpCharText) {
        --at;
      }
    }
    const int64_t begin = l->m_cellX.at(0);
    const int64_t end = l->m_cellX.at(static_cast<uint32_t>(at));
    const KwpParaProps& p = doc->m_paraProps.getAt(l->m_nParaIndex);
    const int64_t indents = std::max(0, p.leftIndent) + std::max(0, p.rightIndent);
    widest = std::max(widest, end - begin + indents);
  }
  return static_cast<int32_t>(std::min<int64_t>(widest, kMaxFrameSide));
}

// The height a frame's placed lines fill (a line's position is its
// baseline).
int32_t usedHeight(KwpFrame* frame, KwpLinkedText* text) {
  int64_t used = 0;
  int32_t steps = 0;
  for (KwpLine* l = text->first(); l != nullptr && steps < 100000;
       l = text->nextInList(l), ++steps) {
    if (l->m_nTop == kKwpLineUnplaced) continue;
    used = std::max<int64_t>(used, KwpLayout::getLineBottom(frame, l));
  }
  return static_cast<int32_t>(std::min<int64_t>(used, kMaxFrameSide));
}

void relayoutLines(KwpLinkedText* text) {
  for (KwpLine* l = text->first(); l != nullptr; l = text->nextInList(l)) {
    l->setFlag(kKwpLineNeedsLayout, 1);
  }
}

}  // namespace

const DocxFramePr* DocxConv::paragraphFramePr() const {
  // Only the body's and the headers' and footers' own paragraphs stand in
  // frames: cells, text boxes and notes keep theirs in their flow.
  if (m_noteKind != 0 || m_storyDepth != 0 || m_cellLines != nullptr ||
      !m_tables.empty() || m_flatDepth > 0 || m_paraProps == nullptr) {
    return nullptr;
  }
  // A paragraph that ends a section keeps the break in the body.
  if (m_paraProps->hasSectPr()) return nullptr;
  const DocxFramePr* fp = m_paraProps->framePr();
  if (fp == nullptr && !m_paraProps->styleId().empty() && m_reader->styles() != nullptr) {
    // The nearest style of the chain that gives a frame.
    const auto chain = m_reader->styles()->chain(m_paraProps->styleId().c_str());
    for (auto it = chain.rbegin(); it != chain.rend() && fp == nullptr; ++it) {
      fp = (*it)->paraProps.framePr();
    }
  }
  return fp != nullptr && fp->framed() ? fp : nullptr;
}

KwpPage* DocxConv::placementPage() {
  // What opens a section stands on the section's new page.
  KwpFrame* first = !m_headerMode && m_newSection != nullptr && m_target != nullptr ? m_target->ownerFrame() : nullptr;
  return first != nullptr && first->storedPage() != nullptr ? first->storedPage() : currentPage();
}

void DocxConv::openParagraphFrame(const DocxFramePr& fp) {
  KwpPage* page = placementPage();
  if (page == nullptr) return;
  KwpFrame* f = newTextFrame();
  if (f == nullptr) return;
  // Provisional: the given width (else the column's) and room for the text
  // to be placed; the frame is sized and placed when its run ends.
  const int32_t width = clampSide(fp.width > 0 ? fp.width : textWidth());
  f->m_rect = KrRect(0, 0, width, kMaxFrameSide);
  enterFrame(f, page);
  f->setContent(f->createContent(kKwpFrameTextBox));
  if (f->linkedText() == nullptr) {
    delete f;
    return;
  }
  for (int32_t& inset : f->m_textInsets) inset = 0;
  // The frame grows with its text. One without a width keeps breaking its
  // lines at the page's edge (it is sized to them when it closes): with the
  // no-wrap switch as well, a long paragraph would run off the page in one
  // line.
  f->m_nFlags1 = static_cast<uint8_t>(f->m_nFlags1 | KwpFrame::kFitsShapeToText);
  f->ensureStamp();
  // A header's or footer's frames show on the pages its text does.
  (m_headerMode ? m_doc->m_extraFrames : m_doc->m_floatFrames).insertByOrder(f, kKwpOrderAppend);
  m_paraFrame = f;
  m_paraFrameProps = fp;
  m_paraFrameFilled = m_filled;
}

void DocxConv::closeParagraphFrame() {
  KwpFrame* f = m_paraFrame;
  m_paraFrame = nullptr;
  m_inParaFrame = false;
  if (f == nullptr) return;
  const DocxFramePr& fp = m_paraFrameProps;
  KwpLinkedText* text = f->linkedText();
  KwpPage* page = f->storedPage();
  if (text == nullptr || page == nullptr) return;
  if (text->first() == nullptr) {
    // A run of empty framed paragraphs still shows its frame.
    DocxConv empty(m_reader, m_doc, text);
    empty.beginParagraph();
    empty.endParagraph();
  }
  KwpLayout::formatFrameInPlace(m_doc, f, false);
  int32_t width = f->m_rect.right - f->m_rect.left;
  if (fp.width <= 0) {
    // A frame without a width is as wide as its longest line (and never
    // wider than the page beside its left edge).
    const int32_t natural = naturalWidth(m_doc, text);
    const int64_t room = static_cast<int64_t>(page->getWidth()) - std::max(0, fp.x);
    // A little slack keeps the measured lines from breaking again.
    width = clampSide(std::min<int64_t>(static_cast<int64_t>(natural) + 20, std::max<int64_t>(room, 1)));
    if (width != f->m_rect.right - f->m_rect.left) {
      f->m_rect.right = f->m_rect.left + width;
      relayoutLines(text);
      KwpLayout::formatFrameInPlace(m_doc, f, false);
    }
  }
  int32_t height = usedHeight(f, text);
  if (fp.height > 0 && (fp.exactHeight() || height < fp.height)) height = fp.height;
  height = clampSide(height);

  DocxAnchor a;
  // Anchors: margin, page, text (the column across, the paragraph down).
  static const int32_t kH[3] = {1, 0, 2};
  static const int32_t kV[3] = {1, 0, 3};
  a.hRelative = fp.hAnchor >= 0 && fp.hAnchor < 3 ? kH[fp.hAnchor] : 0;
  a.vRelative = fp.vAnchor >= 0 && fp.vAnchor < 3 ? kV[fp.vAnchor] : 1;
  switch (fp.xAlign) {
    case DocxFramePr::kLeft: a.hAlign = 1; break;
    case DocxFramePr::kCenter: a.hAlign = 2; break;
    case DocxFramePr::kRight: a.hAlign = 3; break;
    case DocxFramePr::kInside: a.hAlign = 4; break;
    case DocxFramePr::kOutside: a.hAlign = 5; break;
    default: break;
  }
  switch (fp.yAlign) {
    case DocxFramePr::kTop: a.vAlign = 1; break;
    case DocxFramePr::kCenter: a.vAlign = 2; break;
    case DocxFramePr::kBottom: a.vAlign = 3; break;
    case DocxFramePr::kInside: a.vAlign = 4; break;
    case DocxFramePr::kOutside: a.vAlign = 5; break;
    default: break;
  }
  a.x = fp.x;
  a.y = fp.y;
  f->m_rect = DocxAnchoredRect(page, m_paraFrameFilled, a, width, height);
  f->m_nHAnchor = 0;
  f->m_nVAnchor = 0;
  f->m_nAnchorOffsetX = f->m_rect.left;
  f->m_nAnchorOffsetY = f->m_rect.top;
  if (a.vRelative == 3 && a.vAlign == 0) {
    // Below the start of the paragraph it is anchored in.
    f->m_nFlags3 = static_cast<uint8_t>(f->m_nFlags3 | 0x40);
    f->m_nParagraphOffsetY = fp.y;
  }
  // Text goes round the frame, or only above and below it (always, in a
  // header or footer).
  const uint8_t wrap = fp.wrap == DocxFramePr::kWrapAround && !m_headerMode ? 1 : 2;
  f->m_nFlags0 = static_cast<uint8_t>((f->m_nFlags0 & ~0x30) | (wrap << 4));
  const int32_t h = std::clamp(fp.hSpace, 0, 1440), v = std::clamp(fp.vSpace, 0, 1440);
  f->m_outerMargins[0] = h;
  f->m_outerMargins[1] = v;
  f->m_outerMargins[2] = h;
  f->m_outerMargins[3] = v;
  f->ensureStamp();
  if (f->m_nId > 0 && f->m_nId <= 0xFFFF) {
    m_pendingMarks.push_back(PendingMark{static_cast<uint16_t>(f->m_nId), kKwpCharObject, 0});
  }
}

void DocxConv::anchorPendingFrames() {
  if (m_paraFrame != nullptr) closeParagraphFrame();
  // Frames waiting for the next paragraph are anchored at the end of the
  // last one instead, while it is still to be laid out; other marks wait.
  KwpLine* last = m_headerMode ? (m_target != nullptr ? m_target->last() : nullptr) : m_doc->getLastBodyLine();
  if (m_pendingMarks.empty() || last == nullptr || !last->needsLayout()) return;
  std::vector<PendingMark> frames, others;
  for (const PendingMark& m : m_pendingMarks) (m.kind == kKwpCharObject ? frames : others).push_back(m);
  KwpItemList* cells = last->cells();
  const int32_t n = cells != nullptr ? static_cast<int32_t>(cells->count()) : 0;
  if (n == 0 || frames.empty()) return;
  const int32_t add = static_cast<int32_t>(frames.size());
  KwpItemList* fresh = new KwpItemList(n + add);
  if (static_cast<int32_t>(fresh->count()) != n + add) {
    delete fresh;
    return;
  }
  const uint16_t props = cells->cellAt(n - 1)->propIndex;
  for (int32_t i = 0; i < n - 1; ++i) *fresh->cellAt(i) = *cells->cellAt(i);
  for (int32_t i = 0; i < add; ++i) {
    const PendingMark& m = frames[static_cast<size_t>(i)];
    fresh->cellAt(n - 1 + i)->set(m.code, props, m.kind, m.flags);
  }
  *fresh->cellAt(n - 1 + add) = *cells->cellAt(n - 1);
  last->setCells(fresh);
  m_pendingMarks = std::move(others);
}

void DocxConv::placeFloatingTable(KwpFrame* tf, const DocxTableProps& tp, KwpPage* page) {
  DocxAnchor a;
  // Anchors: margin, page, text (the column across, the paragraph down).
  static const int32_t kH[3] = {1, 0, 2};
  static const int32_t kV[3] = {1, 0, 3};
  a.hRelative = tp.horzAnchor >= 0 && tp.horzAnchor < 3 ? kH[tp.horzAnchor] : 2;
  a.vRelative = tp.vertAnchor >= 0 && tp.vertAnchor < 3 ? kV[tp.vertAnchor] : 3;
  switch (tp.xSpec) {
    case 1: a.hAlign = 1; break;
    case 3: a.hAlign = 3; break;
    case 5: a.hAlign = 2; break;
    case 6: a.hAlign = 4; break;
    case 7: a.hAlign = 5; break;
    default: break;
  }
  switch (tp.ySpec) {
    case 2: a.vAlign = 1; break;
    case 4: a.vAlign = 3; break;
    case 5: a.vAlign = 2; break;
    case 6: a.vAlign = 4; break;
    case 7: a.vAlign = 5; break;
    default: break;
  }
  a.x = tp.x;
  a.y = tp.y;
  const int32_t width = tf->m_rect.right - tf->m_rect.left;
  const int32_t height = tf->m_rect.bottom - tf->m_rect.top;
  const KrRect at = DocxAnchoredRect(page, m_filled, a, width, height);
  // The cells move with the frame.
  KwpLayout::moveFrameBy(m_doc, page, tf, at.left - tf->m_rect.left, at.top - tf->m_rect.top);
  tf->m_nFlags1 = static_cast<uint8_t>(tf->m_nFlags1 & ~0x03);
  tf->m_nHAnchor = 0;
  tf->m_nVAnchor = 0;
  tf->m_nAnchorOffsetX = tf->m_rect.left;
  tf->m_nAnchorOffsetY = tf->m_rect.top;
  tf->m_nFlags3 = static_cast<uint8_t>(tf->m_nFlags3 | 0x20);  // from a DOCX file
  if (a.vRelative == 3 && a.vAlign == 0) {
    tf->m_nFlags3 = static_cast<uint8_t>(tf->m_nFlags3 | 0x40);
    tf->m_nParagraphOffsetY = tp.y;
  }
  // Text goes round it at its distances (left, top, right, bottom).
  tf->m_nFlags0 = static_cast<uint8_t>((tf->m_nFlags0 & ~0x30) | (1 << 4));
  tf->m_outerMargins[0] = std::clamp(tp.leftFromText, 0, 1440);
  tf->m_outerMargins[1] = std::clamp(tp.topFromText, 0, 1440);
  tf->m_outerMargins[2] = std::clamp(tp.rightFromText, 0, 1440);
  tf->m_outerMargins[3] = std::clamp(tp.bottomFromText, 0, 1440);
  m_doc->m_floatFrames.insertByOrder(tf, kKwpOrderAppend);
  m_cells.clear();
  m_pendingMarks.push_back(PendingMark{static_cast<uint16_t>(tf->m_nId), kKwpCharObject, 0});
}
