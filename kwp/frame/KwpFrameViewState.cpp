// The view's marks on a frame (selected, pressed, highlighted, edited), the
// lightened colours of a pressed frame and the ink display mode.
#include <cstdint>

#include "common/geometry/KrHsl.h"
#include "graphics/shape/KrFillFormat.h"
#include "graphics/shape/KrShapeFormat.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/model/frames/KwpFrame.h"
#include "kwp/model/frames/KwpFrameList.h"
#include "kwp/model/document/KwpNeighbours.h"
#include "kwp/model/document/KwpPage.h"
#include "kwp/model/tables/KwpTable.h"

namespace {

constexpr uint8_t kViewBit1 = 0x02;
constexpr uint8_t kViewBit2 = 0x04;
constexpr uint8_t kViewBit3 = 0x08;
constexpr uint8_t kViewBit4 = 0x10;
constexpr uint8_t kViewBit5 = 0x20;
constexpr uint8_t kViewBit6 = 0x40;
constexpr uint8_t kViewBit7 = 0x80;
constexpr uint8_t kFlags5Bit0 = 0x01;
constexpr uint8_t kFlags5Bit4 = 0x10;
constexpr int32_t kNoColour = -1;
// Groups inside groups: deeper nesting than any document builds.
constexpr int32_t kMaxGroupDepth = 64;

void setBit(uint8_t& byte, uint8_t bit, bool on) {
  byte = static_cast<uint8_t>(on ? (byte | bit) : (byte & ~bit));
}

bool inEditingView() {
  const KwpDoc* doc = KwpDoc::current();
  return doc != nullptr && (doc->m_nViewKind == 1 || doc->m_nViewKind == 3);
}

// The table frame a cell frame passes its marks on to; null for others.
KwpFrame* tableFrameOf(const KwpFrame* frame) {
  if (frame->m_nType != kKwpFrameCell || frame->m_pCell == nullptr) return nullptr;
  KwpFrame* table = frame->m_pCell->getTableFrame();
  return table != frame ? table : nullptr;
}

void setInkModeAt(KwpFrame* frame, uint8_t mode, int32_t depth) {
  if (frame == nullptr) return;
  if (!frame->isGroup()) {
    frame->m_layoutFlags[0] = mode;
    return;
  }
  KwpFrameList* members = frame->memberList();
  if (members == nullptr || depth >= kMaxGroupDepth) return;
  for (KwpFrame* m = members->first(); m != nullptr; m = members->next(m)) {
    setInkModeAt(m, mode, depth + 1);
  }
}

}  // namespace

void KwpFrame::markPageForRepaint() {
  KwpPage* page = m_pPage;
  if (page == nullptr) return;
  // The content mark also drops the page's two cached images and sets its
  // stale bit.
  page->setContentChanged(true);
  if (KwpDoc* doc = page->getDoc()) doc->redrawPageRect(page, nullptr);
  page->setImagesStale(true);
}

void KwpFrame::setViewBit3(bool on, bool quiet) {
  setBit(m_nViewState, kViewBit3, on);
  if (!quiet) markPageForRepaint();
}

void KwpFrame::setViewBit4(bool on, bool quiet) {
  if (!inEditingView()) return;
  if (KwpFrame* table = tableFrameOf(this)) table->setViewBit4(on, false);
  setBit(m_nViewState, kViewBit4, on);
  if (!quiet) markPageForRepaint();
}

void KwpFrame::setViewBit5(bool on) {
  if (!inEditingView()) return;
  if (KwpFrame* table = tableFrameOf(this)) table->setViewBit5(on);
  setBit(m_nViewState, kViewBit5, on);
  markPageForRepaint();
}

void KwpFrame::setHighlight(bool on) {
  if (!inEditingView()) return;
  if (KwpFrame* table = tableFrameOf(this)) table->setHighlight(on);
  setBit(m_nViewState, kViewBit6, on);
  if (on) m_nFlags5 = static_cast<uint8_t>(m_nFlags5 | kFlags5Bit4);
  markPageForRepaint();
}

void KwpFrame::setViewBit7(bool on) {
  if (!inEditingView()) return;
  if (KwpFrame* table = tableFrameOf(this)) table->setViewBit7(on);
  setBit(m_nViewState, kViewBit7, on);
  markPageForRepaint();
}

void KwpFrame::setViewBit8(bool on) {
  if (!inEditingView()) return;
  if (KwpFrame* table = tableFrameOf(this)) table->setViewBit8(on);
  setBit(m_nFlags5, kFlags5Bit0, on);
  markPageForRepaint();
}

int32_t KwpFrame::markPresentationText(const KwpDoc* doc) {
  if (doc == nullptr || doc->m_nViewKind != 3 || m_nType != kKwpFrameTextBox) return 0;
  if ((m_nViewState & kViewBit2) == 0 || (m_nViewState & kViewBit1) != 0) return 0;
  m_nFlags3 = static_cast<uint8_t>(m_nFlags3 & ~0x10);
  m_nFlags1 = static_cast<uint8_t>(m_nFlags1 | 0x10);
  return 1;
}

void KwpFrame::lightenColours() {
  KrShapeFormat* format = getShapeFormat();
  if (format == nullptr) return;
  int32_t& savedLine = m_savedColours[0];
  int32_t& savedFill = m_savedColours[1];
  if (savedLine != kNoColour || savedFill != kNoColour) return;
  if (!format->isLineInvisible()) {
    savedLine = static_cast<int32_t>(format->m_line.m_crColor);
    format->m_line.m_crColor = KrLightenHalfway(KrResolveColorRef(format->m_line.m_crColor));
  }
  if (format->m_fill.m_nType != kFillNone) {
    savedFill = static_cast<int32_t>(format->m_fill.m_crColor);
    format->m_fill.setColor(KrLightenHalfway(KrResolveColorRef(format->m_fill.m_crColor)));
  }
}

void KwpFrame::restoreColours() {
  KrShapeFormat* format = getShapeFormat();
  if (format == nullptr) return;
  int32_t& savedLine = m_savedColours[0];
  int32_t& savedFill = m_savedColours[1];
  // A frame with only an outline or only a fill saved one colour; it gets
  // that one back too.
  if (savedLine == kNoColour && savedFill == kNoColour) return;
  if (savedLine != kNoColour) {
    format->m_line.m_crColor = static_cast<uint32_t>(savedLine);
    savedLine = kNoColour;
  }
  if (savedFill != kNoColour) {
    // The setter resolves a colour reference and keeps the fill type in step
    // (none for -1, solid for a colour on an unfilled format).
    format->m_fill.setColor(static_cast<uint32_t>(savedFill));
    savedFill = kNoColour;
  }
}

void KwpFrame::setInkMode(uint8_t mode) { setInkModeAt(this, mode, 0); }

void KwpFrame::setTextEditing(bool editing) {
  KwpNeighbours& n = KwpNeighbours::current();
  if (!n.hasShapeFormat(this)) return;
  if (editing) {
    if (n.shapeHasTextEffect(this)) {
      if (n.shapeTextEdit(this, true) != 1) releaseCache(0, 0);
    } else if (n.shapeTextWarped(this)) {
      // Warped text is edited unwarped.
      if (n.setShapeWarpDisplay(this, false)) releaseCache(0, 0);
    }
    return;
  }
  if (n.shapeTextEdit(this, false) == 1) releaseCache(0, 0);
  const bool wasShown = n.setShapeWarpDisplay(this, true);
  if (!wasShown && n.shapeTextWarped(this)) releaseCache(0, 0);
}
