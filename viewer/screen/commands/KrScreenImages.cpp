#include "viewer/screen/commands/KrScreenImages.h"

#include "common/context/KibTry.h"
#include "common/context/KrEngineContext.h"
#include "pdf/PdfViewer.h"
#include "thread/KrThreadManager.h"
#include "viewer/screen/commands/KrCommandCore_p.h"
#include "viewer/state/KrContextAccess.h"
#include "viewer/state/KrDocView.h"
#include "viewer/screen/commands/KrGuiEventHandlers.h"

namespace {

// Runs one producer with the engine's guards: an open document (a
// restricted one is still shown); the calling thread does not give its turn
// away halfway (unless the engine allows interruptible drawing); a raise
// answers null.
template <typename Draw>
void* Produce(int32_t* width, int32_t* height, Draw draw) {
  if (width) *width = 0;
  if (height) *height = 0;
  if (!KrIsDocumentOpen()) return nullptr;
  KrDocView* view = KrGetDocument();
  if (view == nullptr) return nullptr;
  KrEngineContext* ctx = KrGetContext();
  KrThreadState* me = KrGetCurrentThreadRecord(KrContextThreadManager(ctx));
  const uint8_t wasSliced = me ? me->m_bTimeSliced : 0;
  if (me && !KrHasModeFlags(0x4000)) me->m_bTimeSliced = 0;
  void* pixels = nullptr;
  KIB_TRY(ctx) { pixels = draw(view); }
  KIB_CATCH(failure) {
    (void)failure;
    pixels = nullptr;
  }
  if (me) me->m_bTimeSliced = wasSliced;
  if (pixels == nullptr) {
    if (width) *width = 0;
    if (height) *height = 0;
  }
  return pixels;
}

// The PDF viewer draws its own screen: its image through the query's block.
void* PdfScreenImage(int32_t* width, int32_t* height, uint8_t* outByte) {
  KrPdfScreenImage block{};
  if (PdfViewerQuery(4, 0, 0, -1, &block) == 0 || block.pPixels == nullptr) return nullptr;
  if (width) *width = block.nWidth;
  if (height) *height = block.nHeight;
  if (outByte) *outByte = block.nByte;
  return block.pPixels;
}

}  // namespace

void* KrDrawViewImage(int32_t a, int32_t b, int32_t* width, int32_t* height) {
  return Produce(width, height, [&](KrDocView* v) -> void* {
    // The own-pages viewer draws its page into the screen image first.
    if (kr_commands::ViewerMode1(v)) {
      if (void* pixels = ViewerDrawCurrentPage(v, width, height)) return pixels;
    }
    return ViewerDrawViewImage(v, a, b, width, height);
  });
}

void* KrDrawScreenImage(int32_t a, int32_t* width, int32_t* height, int32_t flag) {
  return Produce(width, height, [&](KrDocView* v) -> void* {
    if (kr_commands::IsPdf()) return PdfScreenImage(width, height, nullptr);
    return ViewerDrawScreenImage(v, a, width, height, flag);
  });
}

void* KrDrawDocumentImage(int32_t* width, int32_t* height, uint8_t* outByte) {
  if (outByte) *outByte = 0;
  return Produce(width, height, [&](KrDocView* v) -> void* {
    if (kr_commands::IsPdf()) return PdfScreenImage(width, height, outByte);
    return ViewerDrawDocumentImage(v, width, height);
  });
}

void* KrDrawCurrentPage(int32_t* width, int32_t* height) {
  return Produce(width, height,
                 [&](KrDocView* v) { return ViewerDrawCurrentPage(v, width, height); });
}
