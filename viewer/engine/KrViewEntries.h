// The engine API's view entries beside those the command dispatcher declares
// in KrCommandSeams.h: pen erasing, screen capture, the draw-screen metrics
// of a slide being drawn on, the thumbnail producer and its notice block.
//
// Every entry is guarded (an open document; several also refuse a restricted
// document), runs its viewer operation with the calling thread's recovery
// point armed and answers 0 when a guard fails or a raise ends it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/geometry/KrExport.h"

#include "viewer/host/KrHostMessage.h"

// Command 62: erases every pen stroke of a word-processor or slide document;
// 1, or 0 when there was nothing to erase.
int32_t KrEraseAllPen();

// Saves the screen image to `path` as JPEG and reports its size; the save's
// result (0 on failure).
int32_t KrSaveScreenCapture(const char* path, int32_t* width, int32_t* height);
// Saves the rectangle (the whole image when it covers it from (0, 0)) in
// `kind` (1 JPEG, 3 PNG, 4 BMP); the save's result. Exported to the host.
KR_BEGIN_C
KR_EXPORT_ATTR int32_t KrSaveScreenCaptureEx(const char* path, int32_t kind, int32_t left,
                                             int32_t top, int32_t right, int32_t bottom);
KR_END_C

// Slides with the pen layer drawing: the page size in pixels. 1 with both
// outputs filled, else 0 (unchanged). The exported image offset is
// KrGetDrawScreenImageOffset (viewer/kwp/KrEditorQueries.h).
int32_t KrGetDrawScreenPageSize(int32_t* width, int32_t* height);

// The thumbnail producer (command 22 and the page preparation): thumbnails
// of the context's thumbnail request, each sent to the host as
// PostEngineCall (0, 23, mode, callback, notice) with the block below. A
// non-zero `page` makes one thumbnail of that page.
int32_t KrMakeThumbnails(int32_t page, KrEventProcessFn callback);

// The notice of one thumbnail: the image reference (pixels, a file path or
// null), the two values the renderer reports (width, height), a word, the
// page and the kind (0 pixels, 1 PNG file, 2 JPEG file).
struct KrThumbnailNotice {
  void* pImage;
  int32_t nWidth;
  int32_t nHeight;
  int32_t nWord;
  int32_t nPage;
  uint16_t nField;
  uint16_t nKind;
};

// Image kinds of the thumbnail request.
constexpr int32_t kKrThumbPng = 1;
constexpr int32_t kKrThumbJpeg = 2;
constexpr int32_t kKrThumbNoticeOnly = 3;

// The view-state busy word: 1 while a view-mode operation runs.
int32_t KrViewStateBusy();
