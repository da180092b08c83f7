// The host's format panel on the selected frames of a text or slide
// document: the groups of the first selected frame read back, and the
// groups of a shape-property record written to every selected frame that
// takes them. The groups themselves are read and written by
// graphics/shape/KrFrameFormatApply, as sheets do.
#include <cmath>

#include "graphics/shape/KrFrameFormatApply.h"
#include "graphics/shape/KrFrameFormatRecords.h"
#include "graphics/shape/KrPictureFormat.h"
#include "graphics/shape/KrShape.h"
#include "kwp/KwpDoc.h"
#include "kwp/KwpFrame.h"
#include "kwp/view/KwpView.h"

namespace {

KrShape* ShapeOf(KwpFrame* frame) { return dynamic_cast<KrShape*>(frame->getShapeFormat()); }

bool IsTable(const KwpFrame* frame) { return frame->m_nType == kKwpFrameTable; }
bool IsEmbedded(const KwpFrame* frame) { return frame->m_nType == kKwpFrameEmbedded; }
// Pictures carry the picture bit of their second flag byte.
bool IsPicture(const KwpFrame* frame) { return !IsEmbedded(frame) && (frame->m_nFlags1 & 0x80) != 0; }

float Millimetres(int32_t twips) { return static_cast<float>(std::lround(twips * 254.0 / 14400.0 * 100.0) / 100.0); }

KwpFrame* FirstSelected(KwpDoc* doc) {
  return doc != nullptr && doc->m_selFrames.getCount() > 0 ? doc->m_selFrames.firstItem() : nullptr;
}

}  // namespace

bool KwpView::isLineShape(KwpFrame* frame) {
  if (frame == nullptr) return false;
  if (frame->m_nType == kKwpFrameLine) return true;
  if (frame->m_nType != kKwpFrameTextBox) return false;
  const KrShape* shape = ShapeOf(frame);
  const int32_t kind = shape != nullptr ? shape->presetNumber() : 0;
  return kind == 20 || (kind >= 32 && kind <= 40);
}

bool KwpView::canFill(KwpFrame* frame) { return frame != nullptr && !isLineShape(frame); }

int32_t KwpView::getFrameFormat(const KrFrameFormatRequest& q) {
  KwpFrame* frame = FirstSelected(m_pDoc);
  if (frame == nullptr) return 0;
  // Size and location answer for every frame.
  if (q.size != nullptr) {
    const KrRect& r = frame->m_rect;
    q.size->nWidth = Millimetres(r.right - r.left);
    q.size->nHeight = Millimetres(r.bottom - r.top);
    q.size->nRotation = static_cast<float>(((frame->getRotation() % 360) + 360) % 360);
    q.size->bFlip = frame->isFlippedV() ? 1 : 0;
    q.size->bMirror = frame->isFlippedH() ? 1 : 0;
    return 1;
  }
  if (q.location != nullptr) {
    q.location->nX = Millimetres(frame->m_rect.left);
    q.location->nY = Millimetres(frame->m_rect.top);
    return 1;
  }
  if (q.textBox != nullptr) {
    switch (frame->m_nType) {
      case 2: case 3: case 16: case 18: case 19: case 20: return 1;
      default: return 0;
    }
  }
  KrShapeFormat* format = frame->getShapeFormat();
  if (format == nullptr) return 0;
  if (q.fill != nullptr) {
    if (!canFill(frame)) return 0;
    q.fill->nSolidColor = 0xFFFFFFFFu;
    return KrFrameGetFill(*format, q.fill);
  }
  if (q.lineColor != nullptr) return IsTable(frame) ? 0 : KrFrameGetLineColor(*format, q.lineColor);
  if (q.lineStyle != nullptr)
    return IsTable(frame) ? 0 : KrFrameGetLineStyle(*format, q.lineStyle, KrDashNumbering::kWord);
  if (q.shadow != nullptr) return KrFrameGetShadow(*format, q.shadow);
  if (q.reflection != nullptr) return IsEmbedded(frame) ? 0 : KrFrameGetReflection(*format, q.reflection);
  if (q.glow != nullptr) {
    if (IsTable(frame)) return 0;
    q.glow->nColor = 0xFFFFFFFFu;
    return KrFrameGetGlow(*format, q.glow);
  }
  if (q.pictureCorrection != nullptr) {
    if (!IsPicture(frame) || format->m_pPicture == nullptr) return 0;
    q.pictureCorrection->nBrightness = static_cast<float>(format->m_pPicture->m_nBrightness);
    q.pictureCorrection->nContrast = static_cast<float>(format->m_pPicture->m_nContrast);
    return 1;
  }
  if (q.softEdge != nullptr) return !IsEmbedded(frame) && !frame->isGroup() ? 1 : 0;
  if (q.quickStyle != nullptr) {
    // The galleries' styles are not recognised on frames: a kind of none
    // of the three galleries is answered without a style.
    const int32_t kind = q.quickStyle->nQuickStyleFrameType;
    return kind < KR_QUICK_STYLE_FRAME_SHAPE || kind > KR_QUICK_STYLE_FRAME_PICTURE ? 1 : 0;
  }
  return 0;
}

int32_t KwpView::setFrameFormat(const KrShapePropertyRecord& r) {
  if (m_pDoc == nullptr || m_pDoc->m_selFrames.getCount() == 0) return 0;
  int32_t changed = 0;
  for (KwpObjNode* node = m_pDoc->m_selFrames.firstNode(); node != nullptr;
       node = m_pDoc->m_selFrames.nextNode(node)) {
    KwpFrame* frame = node->item;
    if (frame == nullptr) continue;
    KrShapeFormat* format = frame->getShapeFormat();
    if (format == nullptr) continue;
    bool touched = false;
    if (r.has(kKrShapeFill) && canFill(frame)) touched |= KrFrameSetFill(*format, &r.fill) != 0;
    if (r.has(kKrShapeLineColor) && !IsTable(frame)) touched |= KrFrameSetLineColor(*format, &r.lineColor) != 0;
    if (r.has(kKrShapeLineStyle) && !IsTable(frame)) {
      KrFrameSetLineStyle(*format, &r.lineStyle, isLineShape(frame), KrDashNumbering::kWord);
      touched = true;
    }
    if (r.has(kKrShapeShadow)) touched |= KrFrameSetShadow(*format, &r.shadow) != 0;
    if (r.has(kKrShapeReflection) && !IsEmbedded(frame)) touched |= KrFrameSetReflection(*format, &r.reflection) != 0;
    if (r.has(kKrShapeGlow) && !IsTable(frame)) touched |= KrFrameSetGlow(*format, &r.glow) != 0;
    if (touched) {
      // What the frame drew from its old format is drawn again.
      frame->releaseCache(0, 0);
      ++changed;
    }
  }
  return changed > 0 ? 1 : 0;
}
