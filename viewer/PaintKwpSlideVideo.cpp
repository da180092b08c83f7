// Videos on slides (see PaintKwpSlideVideo.h). Outputs are written only
// when the answer is a frame index; the error answers leave the host's
// records as they were.
#include "viewer/PaintKwpSlideVideo.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "common/KrString.h"
#include "common/KrUtf8.h"
#include "image/KrOleObject.h"
#include "kwp/KwpDoc.h"
#include "kwp/KwpFrame.h"
#include "kwp/KwpFrameList.h"
#include "kwp/KwpPage.h"
#include "kwp/layout/OleObject.h"
#include "kwp/layout/OleObjectRecord.h"
#include "kwp/view/KwpView.h"

namespace {

// The media record of a frame: the package-part record the presentation
// readers give media (first word 2), its second word the media kind.
constexpr int32_t kMediaRecord = 2;
constexpr int32_t kMediaVideo = 3;

const OleObjectRecord* mediaRecordOf(const KwpFrame* frame) {
  if (frame == nullptr || frame->m_nType != kKwpFrameEmbedded) return nullptr;
  const OleObject* object = static_cast<const OleObject*>(frame->content());
  if (object == nullptr || object->recordClass() != 1) return nullptr;
  return static_cast<const OleObjectRecord*>(object);
}

KwpPage* currentSlide(KwpDoc* doc) {
  return doc != nullptr ? doc->getPageAt(doc->m_view.currentPage) : nullptr;
}

// The frame the queries answer for: the given one, else the only selected
// object. *error gets the answer when there is none.
KwpFrame* chosen(KwpDoc* doc, KwpFrame* frame, int32_t noneAnswer, int32_t* error) {
  if (frame != nullptr) return frame;
  const int32_t count = doc->m_selFrames.getCount();
  if (count > 1) {
    *error = -3;
    return nullptr;
  }
  frame = count == 1 ? doc->m_selFrames.firstItem() : nullptr;
  if (frame == nullptr) *error = noneAnswer;
  return frame;
}

}  // namespace

bool ViewerFrameIsVideo(const KwpFrame* frame) {
  const OleObjectRecord* r = mediaRecordOf(frame);
  return r != nullptr && r->m_nWordA == kMediaRecord && r->m_nWordB == kMediaVideo;
}

KwpFrame* VideoFindFrameAt(KwpDoc* doc, int32_t x, int32_t y) {
  KwpPage* page = currentSlide(doc);
  if (page == nullptr) return nullptr;
  KrPoint p(x, y);
  doc->m_view.screenToDocPoint(page, &p);
  for (KwpFrame* f = doc->m_floatFrames.first(); f != nullptr; f = doc->m_floatFrames.next(f)) {
    if (f->storedPage() != page || !ViewerFrameIsVideo(f)) continue;
    KrRect r = f->m_rect;
    r.normalize();
    if (p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom) return f;
  }
  return nullptr;
}

int32_t ViewerGetSelectedVideoPath(KwpDoc* doc, char* buffer, KwpFrame* frame) {
  if (currentSlide(doc) == nullptr) return -1;
  int32_t error = 0;
  frame = chosen(doc, frame, -1, &error);
  if (frame == nullptr) return error;
  if (frame->m_nType != kKwpFrameEmbedded) return frame->m_nId;
  const OleObjectRecord* r = mediaRecordOf(frame);
  const KrString* name = r != nullptr ? r->name() : nullptr;
  // A record that names no file has nothing the host could play.
  if (!ViewerFrameIsVideo(frame) || name == nullptr || name->length() == 0) return 0;
  if (buffer != nullptr) {
    std::string utf8;
    KrAppendUtf16AsUtf8(&utf8, reinterpret_cast<const uint16_t*>(name->unicode()),
                        static_cast<size_t>(name->length()));
    // The host's buffer ends the path, never inside a character.
    size_t n = std::min(utf8.size(), static_cast<size_t>(kKrVideoPathBytes - 1));
    if (n < utf8.size()) {
      while (n > 0 && (static_cast<unsigned char>(utf8[n]) & 0xC0) == 0x80) --n;
    }
    std::memcpy(buffer, utf8.data(), n);
    buffer[n] = 0;
  }
  return frame->m_nId;
}

int32_t ViewerGetSelectedVideoRect(KwpDoc* doc, int32_t* left, int32_t* top, int32_t* right,
                                   int32_t* bottom, KwpFrame* frame) {
  if (doc == nullptr || currentSlide(doc) == nullptr) return -3;
  int32_t error = 0;
  frame = chosen(doc, frame, -2, &error);
  if (frame == nullptr) return error;
  if (!ViewerFrameIsVideo(frame)) return -2;
  KrRect r = frame->m_rect;
  doc->m_view.docToScreenRect(frame->getPage(), &r);
  if (left != nullptr) *left = r.left;
  if (top != nullptr) *top = r.top;
  if (right != nullptr) *right = r.right;
  if (bottom != nullptr) *bottom = r.bottom;
  return frame->m_nId;
}

int32_t ViewerGetSlideShowVideoInfo(KwpDoc* doc, int32_t x, int32_t y, int32_t* left,
                                    int32_t* top, int32_t* right, int32_t* bottom, char* buffer) {
  if (doc == nullptr) return 0;
  KwpFrame* frame = doc->m_view.frameAtScreenPoint(KrPoint(x, y), false, 0);
  if (frame == nullptr) return 0;
  // A frame laid over the video is not the video: the model keeps no mark
  // for such covers, so only the video itself answers.
  if (!ViewerFrameIsVideo(frame)) return 0;
  ViewerGetSelectedVideoRect(doc, left, top, right, bottom, frame);
  return ViewerGetSelectedVideoPath(doc, buffer, frame);
}
