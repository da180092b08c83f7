#include "viewer/engine/KrFrameFormatQueries.h"

#include "common/context/KibTry.h"
#include "kwp/model/document/KwpDoc.h"
#include "sheet/frame/xlsFrame.h"
#include "viewer/state/KrContextAccess.h"
#include "viewer/state/KrDocView.h"

namespace {

// The document class of the open document, 0 when none is ready.
int32_t OpenClass() {
  if (!KrIsDocumentOpen()) return 0;
  return KrGetDocumentClass(KrGetDocument());
}

// A query's body under the thread's recovery point: a raise answers 0.
template <class Work>
int32_t Armed(Work work) {
  int32_t result = 0;
  return KrWithRecoveryPoint([&] { result = work(); }) == 0 ? result : 0;
}

int32_t Ask(const KrFrameFormatRequest& request) {
  switch (OpenClass()) {
    case 2: {
      xlsFrame* frame = KrGetEditDocument();
      return frame != nullptr ? Armed([&] { return frame->getShapeProperty(request); }) : 0;
    }
    case 1:
    case 3:
      return Armed([&] { return ViewerGetFrameFormat(request); });
    default:
      return 0;
  }
}

template <class Record>
int32_t AskFor(Record* record, Record* KrFrameFormatRequest::*slot) {
  if (record == nullptr) return 0;
  KrFrameFormatRequest request;
  request.*slot = record;
  return Ask(request);
}

}  // namespace

KR_EXPORT int32_t KrGetFrameQuickStyle_Editor(KR_FRAME_FORMAT_QUICK_STYLE* r) {
  return AskFor(r, &KrFrameFormatRequest::quickStyle);
}
KR_EXPORT int32_t KrGetFrameFill_Editor(KR_FRAME_FORMAT_FILL* r) { return AskFor(r, &KrFrameFormatRequest::fill); }
KR_EXPORT int32_t KrGetFrameLineColor_Editor(KR_FRAME_FORMAT_LINE_COLOR* r) {
  return AskFor(r, &KrFrameFormatRequest::lineColor);
}
KR_EXPORT int32_t KrGetFrameLineStyle_Editor(KR_FRAME_FORMAT_LINE_STYLE* r) {
  return AskFor(r, &KrFrameFormatRequest::lineStyle);
}
KR_EXPORT int32_t KrGetFrameShadow_Editor(KR_FRAME_FORMAT_SHADOW* r) { return AskFor(r, &KrFrameFormatRequest::shadow); }
KR_EXPORT int32_t KrGetFrameReflection_Editor(KR_FRAME_FORMAT_REFLECTION* r) {
  return AskFor(r, &KrFrameFormatRequest::reflection);
}
KR_EXPORT int32_t KrGetFrameGlow_Editor(KR_FRAME_FORMAT_GLOW* r) { return AskFor(r, &KrFrameFormatRequest::glow); }
KR_EXPORT int32_t KrGetFrameSoftEdge_Editor(KR_FRAME_FORMAT_SOFTEDGE* r) {
  return AskFor(r, &KrFrameFormatRequest::softEdge);
}
KR_EXPORT int32_t KrGetFrame3DFormat_Editor(KR_FRAME_FORMAT_3D_FORMAT* r) {
  return AskFor(r, &KrFrameFormatRequest::format3D);
}
KR_EXPORT int32_t KrGetFrame3DRotation_Editor(KR_FRAME_FORMAT_3D_ROATION* r) {
  return AskFor(r, &KrFrameFormatRequest::rotation3D);
}
KR_EXPORT int32_t KrGetFramePictureCorrection_Editor(KR_FRAME_FORMAT_PICTURE_CORRECTION* r) {
  return AskFor(r, &KrFrameFormatRequest::pictureCorrection);
}
KR_EXPORT int32_t KrGetFramePictureColor_Editor(KR_FRAME_FORMAT_PICTURE_COLOR* r) {
  return AskFor(r, &KrFrameFormatRequest::pictureColor);
}
KR_EXPORT int32_t KrGetFrameArtisticEffect_Editor(int32_t* r) {
  return AskFor(r, &KrFrameFormatRequest::artisticEffect);
}
KR_EXPORT int32_t KrGetFrameCropping_Editor(KR_FRAME_FORMAT_CROPPING* r) {
  return AskFor(r, &KrFrameFormatRequest::cropping);
}
KR_EXPORT int32_t KrGetFrameSize_Editor(KR_FRAME_FORMAT_SIZE* r) { return AskFor(r, &KrFrameFormatRequest::size); }
KR_EXPORT int32_t KrGetFrameLocation_Editor(KR_FRAME_FORMAT_LOCATION* r) {
  return AskFor(r, &KrFrameFormatRequest::location);
}
KR_EXPORT int32_t KrGetFrameTextBox_Editor(int32_t* r) { return AskFor(r, &KrFrameFormatRequest::textBox); }

KR_EXPORT int32_t KrGetFrameCroppingMode_Editor(void) {
  switch (OpenClass()) {
    case 2: {
      xlsFrame* frame = KrGetEditDocument();
      return frame != nullptr ? Armed([&] { return frame->isCropMode() != 0 ? 1 : 0; }) : 0;
    }
    case 1:
    case 3:
      return Armed([] { return ViewerGetFrameCroppingMode(); });
    default:
      return 0;
  }
}

KR_EXPORT int32_t B_GetGradientDrawColorInfo(int32_t bright, uint32_t colour, uint32_t* c1, uint32_t* c2,
                                             uint32_t* c3) {
  if (c1 == nullptr || c2 == nullptr || c3 == nullptr) return 0;
  switch (OpenClass()) {
    case 2: {
      xlsFrame* frame = KrGetEditDocument();
      return frame != nullptr
                 ? Armed([&] { return frame->getGradientDrawColors(bright, colour, c1, c2, c3) != 0 ? 1 : 0; })
                 : 0;
    }
    case 1:
    case 3:
      return Armed([&] { return ViewerGetGradientDrawColorInfo(bright, colour, c1, c2, c3) != 0 ? 1 : 0; });
    default:
      return 0;
  }
}

int32_t ViewerGetFrameFormat(const KrFrameFormatRequest& request) {
  KwpDoc* doc = KwpDoc::current();
  return doc != nullptr ? doc->m_view.getFrameFormat(request) : 0;
}

int32_t ViewerGetFrameCroppingMode() {
  KwpDoc* doc = KwpDoc::current();
  return doc != nullptr && doc->m_view.cropMode != 0 ? 1 : 0;
}

int32_t ViewerGetGradientDrawColorInfo(int32_t bright, uint32_t colour, uint32_t* c1, uint32_t* c2,
                                       uint32_t* c3) {
  KwpDoc* doc = KwpDoc::current();
  return doc != nullptr ? doc->m_view.getShadeColors(bright != 0, colour, c1, c2, c3) : 0;
}
