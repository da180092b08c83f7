// The object commands of word-processor documents and slides that reach
// the viewer as shape operations (the stacking order of the selected
// objects), and the host's question about the selected object's place.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "common/context/KibTry.h"
#include "common/context/KrEngineContext.h"
#include "graphics/shape/KrFrameFormatApply.h"
#include "graphics/shape/KrFrameFormatRecords.h"
#include "graphics/shape/KrPictureFormat.h"
#include "graphics/shape/KrShape.h"
#include "graphics/shape/KrShapeFormat.h"
#include "image/ImageDecoder.h"
#include "image/KrPictureFile.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/model/frames/KwpFrame.h"
#include "kwp/model/frames/KwpFrameList.h"
#include "kwp/model/frames/KwpObjNode.h"
#include "kwp/model/frames/KwpObjRing.h"
#include "kwp/model/document/KwpPage.h"
#include "kwp/model/caret/KwpCaret.h"
#include "kwp/model/caret/KwpView.h"
#include "viewer/screen/commands/KrCommandCore_p.h"
#include "viewer/screen/commands/KrCommandSeams.h"
#include "viewer/state/KrContextAccess.h"
#include "viewer/state/KrDocView.h"
#include "viewer/screen/session/PaintKwp.h"
#include "viewer/kwp/PaintKwpObjects.h"

namespace {

KrDocView* WordDocument() {
  if (!KrIsDocumentOpen()) return nullptr;
  KrDocView* doc = KrGetDocument();
  const int32_t cls = KrGetDocumentClass(doc);
  return (cls == 1 || cls == 3) && KwpDoc::current() != nullptr ? doc : nullptr;
}

// A picture frame for the picture of the document's cache, of its size at
// its resolution (twips); not yet in any list.
KwpFrame* NewPictureFrame(KwpDoc* doc, uint32_t id, const KrImageInfo& info) {
  const int64_t w = int64_t{info.width} * 1440 / (info.dpiX > 0 ? info.dpiX : 96);
  const int64_t h = int64_t{info.height} * 1440 / (info.dpiY > 0 ? info.dpiY : 96);
  const int32_t width = static_cast<int32_t>(std::clamp<int64_t>(w, 1, 1 << 24));
  const int32_t height = static_cast<int32_t>(std::clamp<int64_t>(h, 1, 1 << 24));
  KwpFrame* f = doc->createFrame(kKwpFramePicture);
  f->m_rect = KrRect(0, 0, width, height);
  KrShape* shape = KrShape::create(1, KrRect(0, 0, width, height));
  if (shape == nullptr) {
    delete f;
    return nullptr;
  }
  shape->m_fill.reset(kFillNone);
  shape->m_line.m_nStyle = 0;
  f->setShapeFormat(shape);
  shape->picture()->m_nPictureId = id;
  shape->picture()->m_nMode = 0;
  shape->preparePictures(&doc->m_pictures);
  f->m_nFlags1 = static_cast<uint8_t>(f->m_nFlags1 | 0x80);
  f->ensureStamp();
  return f;
}

}  // namespace

int32_t InsertPictureFile_KWP(KrDocView* view, const char* path) {
  KwpDoc* doc = KwpDoc::current();
  if (view == nullptr || doc == nullptr || path == nullptr || !EditingMayStart_KWP(doc)) return 0;
  uint32_t size = 0;
  KrImageInfo info;
  uint8_t* bytes = KrReadPictureFile(path, kKrMaxPictureFileBytes, &size, &info);
  if (bytes == nullptr) return 0;
  // The cache owns the bytes from here on, kept or not.
  const uint32_t id = doc->m_pictures.addPictureBytes(bytes, size);
  if (id == 0) return 0;
  KwpFrame* frame = NewPictureFrame(doc, id, info);
  if (frame == nullptr) return 0;
  int32_t placed = 0;
  if (KrWithRecoveryPoint([&] {
        placed = doc->m_view.insertObjectAtCaret(frame, nullptr, 0, nullptr, true, kKwpOrderAppend, false);
      }) != 0) {
    placed = 0;
  }
  if (placed == 0) {
    if (frame->m_pOwner == nullptr) delete frame;
    return 0;
  }
  ViewerUpdateAfterEdit(view, 1, 1);
  return 1;
}

int32_t SetObjectOrder_KWP(KrDocView* view, int32_t order) {
  KwpDoc* doc = KwpDoc::current();
  if (view == nullptr || doc == nullptr || doc->m_selFrames.firstNode() == nullptr) return 0;
  KwpObjRing& ring = doc->m_selFrames;
  bool changed = false;
  switch (order) {
    case kKrObjectOrderFront: changed = ring.bringToFront(doc); break;
    case kKrObjectOrderBack: changed = ring.sendToBack(doc); break;
    case kKrObjectOrderForward: changed = ring.bringForward(doc); break;
    case kKrObjectOrderBackward: changed = ring.sendBackward(doc); break;
    default: return 0;
  }
  if (!changed) return 0;
  ViewerUpdateAfterEdit(view, 1, 1);
  return 1;
}

// Replaces the "nothing done" stand-in: the object operations of the
// word processor's shape commands. Code 294 sets the quick style or the
// shadow style of the selection, 296 picks a drawing tool, 297 restacks
// the selection by the first 16-bit payload field; the screen-mode
// commands 292 (pages laid out by the view), 293 (one page), 304 (redraw)
// and 356 (laid out by the view again) set the view's layout. Codes 61
// (the pen show mode), 295 (the line shape) and 298 have no
// word-processor operation and answer 0.
int32_t KrShapeOperation(int32_t code, KrEngineCommand* command) {
  KrDocView* view = WordDocument();
  if (view == nullptr || command == nullptr) return 0;
  if (code == 292 || code == 293 || code == 304 || code == 356) return SetViewLayout_KWP(view, code);
  if (code == 297) return SetObjectOrder_KWP(view, kr_commands::Half(command, 0));
  if (code == 296) return ArmDrawingTool_KWP(view, kr_commands::Word(command, 1), kr_commands::Word(command, 3));
  if (code == 294) {
    // The flag word, then the host record's words from its +4: the mask,
    // and at +48 and +52 the shape and the shadow style.
    return SetShapeStyle_KWP(view, static_cast<uint32_t>(kr_commands::Word(command, 2)), kr_commands::Word(command, 13),
                             kr_commands::Word(command, 14));
  }
  return 0;
}

// The host's insert-shape command picks the drawing tool of the next drag
// (its first word, a pointer mode of the drawing tools; its third word the
// preset shape of tool 3); the release makes the shape. Other values, a
// document locked by its file, and sheets are left.
int32_t ArmDrawingTool_KWP(KrDocView* view, int32_t tool, int32_t shapeKind) {
  constexpr int32_t kLastPreset = 1000;
  KwpDoc* doc = KwpDoc::current();
  if (view == nullptr || doc == nullptr || !KwpView::isDrawingTool(tool)) return 0;
  if (shapeKind < 0 || shapeKind > kLastPreset) return 0;
  if (!EditingMayStart_KWP(doc)) return 0;
  KwpView& kv = doc->m_view;
  if (shapeKind != 0) kv.currentShapeKind = shapeKind;
  kv.clearSelection();
  kv.pointerState = 0;
  kv.pointerMode = tool;
  return 1;
}

int32_t SetShapeStyle_KWP(KrDocView* view, uint32_t mask, int32_t shapeStyle, int32_t shadowStyle) {
  KwpDoc* doc = KwpDoc::current();
  if (view == nullptr || doc == nullptr || (mask & (kKrShapeStyleMask | kKrShadowStyleMask)) == 0) return 0;
  if (!EditingMayStart_KWP(doc)) return 0;
  int32_t changed = 0;
  for (KwpObjNode* n = doc->m_selFrames.firstNode(); n != nullptr; n = doc->m_selFrames.nextNode(n)) {
    KwpFrame* f = n->item;
    KrShapeFormat* s = f != nullptr ? f->shapeFormat() : nullptr;
    if (s == nullptr) continue;
    if ((mask & kKrShapeStyleMask) != 0) changed |= f->applyShapeStyle(shapeStyle);
    if ((mask & kKrShadowStyleMask) != 0) {
      // The shadow style is a shadow preset of the format panels (0 none),
      // with their default colour, size and offsets.
      KR_FRAME_FORMAT_SHADOW shadow;
      std::memset(&shadow, 0, sizeof shadow);
      shadow.nPreset = shadowStyle;
      shadow.nTransparency = 60;
      shadow.nSize = 100.0f;
      shadow.nBlur = 4.0f;
      shadow.nAngle = 45.0f;
      shadow.nDistance = 3.0f;
      if (KrFrameSetShadow(*s, shadowStyle != 0 ? &shadow : nullptr) != 0) {
        f->releaseCache(0, 0);
        changed = 1;
      }
    }
  }
  if (changed == 0) return 0;
  doc->setModified(true);
  ViewerUpdateAfterEdit(view, 1, 1);
  return 1;
}

int32_t GetSelectedObject_KWP(int32_t* record) {
  KwpDoc* doc = KwpDoc::current();
  if (record == nullptr) return 0;
  std::memset(record, 0, sizeof(int32_t) * kKrObjectRecordWords);
  if (doc == nullptr) return 0;
  KwpFrame* f = doc->m_selFrames.firstItem();
  if (f == nullptr) return 0;
  record[0] = doc->m_selFrames.getCount();
  KwpPage* page = f->getPage();
  record[1] = page != nullptr ? page->m_nPageNumber : 0;
  KrRect r = f->m_rect;
  record[2] = r.left;
  record[3] = r.top;
  record[4] = r.right;
  record[5] = r.bottom;
  record[6] = NormalizeAngle360(f);
  record[7] = (f->isFlippedH() ? 1 : 0) | (f->isFlippedV() ? 2 : 0);
  // The place in the stacking order among the floating frames of its page.
  int32_t below = 0, onPage = 0;
  bool seen = false;
  const KwpFrameList* list = f->m_pOwner;
  for (KwpFrame* g = list != nullptr ? list->first() : nullptr; g != nullptr; g = list->next(g)) {
    if (g == f) seen = true;
    if (g->getPage() != page) continue;
    ++onPage;
    if (!seen) ++below;
  }
  record[8] = below;
  record[9] = onPage;
  record[10] = ((f->m_nFlags0 & 0x02) != 0 ? 1 : 0) | (f->isInline() ? 2 : 0);
  if (page != nullptr) {
    r.normalize();
    doc->m_view.docToScreenRect(page, &r);
    record[11] = r.left;
    record[12] = r.top;
    record[13] = r.right;
    record[14] = r.bottom;
    // The turning handle sits above the middle of the top edge.
    record[15] = (r.left + r.right) / 2;
    record[16] = r.top - doc->m_view.handleReachY;
    KrRect p(0, 0, page->getWidth(), page->getHeight());
    doc->m_view.docToScreenRect(page, &p);
    record[18] = p.left;
    record[19] = p.top;
    record[20] = p.right;
    record[21] = p.bottom;
  }
  record[17] = f->m_nType;
  return 1;
}

KR_EXPORT int32_t KrGetSelectedObject_Editor(int32_t* record) {
  if (record == nullptr) return 0;
  if (WordDocument() == nullptr) {
    std::memset(record, 0, sizeof(int32_t) * kKrObjectRecordWords);
    return 0;
  }
  int32_t result = 0;
  if (KrWithRecoveryPoint([&] { result = GetSelectedObject_KWP(record); }) != 0) return 0;
  return result;
}

int32_t CropSelectedPicture_KWP(KrDocView* view, int32_t left, int32_t top, int32_t right, int32_t bottom) {
  KwpDoc* doc = KwpDoc::current();
  if (view == nullptr || doc == nullptr || !EditingMayStart_KWP(doc)) return 0;
  KwpFrame* f = doc->m_selFrames.getCount() == 1 ? doc->m_selFrames.firstItem() : nullptr;
  if (f == nullptr || !doc->m_view.cropPicture(f, left, top, right, bottom)) return 0;
  ViewerUpdateAfterEdit(view, 1, 1);
  return 1;
}

KR_EXPORT int32_t KrCropSelectedPicture_Editor(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  KrDocView* view = WordDocument();
  if (view == nullptr) return 0;
  int32_t result = 0;
  if (KrWithRecoveryPoint([&] { result = CropSelectedPicture_KWP(view, left, top, right, bottom); }) != 0) return 0;
  return result;
}

int32_t SetPictureCropMode_KWP(KrDocView* view, int32_t mode) {
  KwpDoc* doc = KwpDoc::current();
  if (view == nullptr || doc == nullptr) return 0;
  KwpView& v = doc->m_view;
  int32_t changed = 0;
  switch (mode) {
    case kKrCropModeOn:
      if (!EditingMayStart_KWP(doc)) return 0;
      changed = v.setCropMode(true) ? 1 : 0;
      break;
    case kKrCropModeCommit:
      if (v.cropMode == 0) return 0;
      v.commitCrop(true);
      changed = 1;
      break;
    case kKrCropModeCancel:
      if (v.cropMode == 0) return 0;
      v.commitCrop(false);
      changed = 1;
      break;
    default:
      return 0;
  }
  if (changed != 0) ViewerUpdateAfterEdit(view, 1, 1);
  return changed;
}

KR_EXPORT int32_t KrSetPictureCropMode_Editor(int32_t mode) {
  KrDocView* view = WordDocument();
  if (view == nullptr) return 0;
  int32_t result = 0;
  if (KrWithRecoveryPoint([&] { result = SetPictureCropMode_KWP(view, mode); }) != 0) return 0;
  return result;
}

KR_EXPORT int32_t KrGetSelectedObjectInfo_Editor(uint8_t* record) {
  if (record == nullptr) return 0;
  std::memset(record, 0, sizeof(KrSelectedObjectInfo));
  if (WordDocument() == nullptr) return 0;
  KwpDoc* doc = KwpDoc::current();
  KwpFrame* f = doc != nullptr ? doc->m_selFrames.firstItem() : nullptr;
  if (f == nullptr) return 0;
  int32_t result = 0;
  if (KrWithRecoveryPoint([&] { result = f->fillObjectInfo(false); }) != 0 || result == 0) return 0;
  std::memcpy(record, &doc->m_view.selectedObjectInfo, sizeof(KrSelectedObjectInfo));
  return 1;
}

KR_EXPORT int32_t KrGetAdjustHandlePoint_Editor(int32_t index, int32_t* point) {
  if (point == nullptr) return 0;
  point[0] = point[1] = 0;
  if (WordDocument() == nullptr) return 0;
  KwpDoc* doc = KwpDoc::current();
  KwpFrame* f = doc->m_selFrames.firstItem();
  KrPoint p;
  if (f == nullptr || f->getPage() == nullptr || !KwpView::adjustHandlePoint(f, index, &p)) return 0;
  doc->m_view.docToScreenPoint(f->getPage(), &p);
  point[0] = p.x;
  point[1] = p.y;
  return 1;
}
