// Small viewer services: leaving the continuous word-processor view for
// single pages, loading the engine's native page-object document, the image
// information of image documents and fitting a page image before caching.
#pragma once

#include <cstdint>

struct KrDocView;
class KrDib;

// Image information of an image document.
struct ViewerImageInfo {
  int32_t kind = 0;  // KrDib image kind
  int32_t width = 0;
  int32_t height = 0;
  int32_t planes = 0;
  int32_t dpiX = 0;
  int32_t dpiY = 0;
};

void ViewerSwitchToSinglePage(KrDocView* view, int32_t page);
// 1 when the native document was read into the view's document model.
int32_t ViewerLoadNativeDocument(KrDocView* view);
int32_t ViewerLoadObjectLists(KrDocView* view);
// Image documents only: 1 with the outputs filled; 0 leaves them untouched.
int32_t ViewerGetImageInfo(KrDocView* view, int32_t* kind, int32_t* width, int32_t* height,
                           int32_t* dpiX, int32_t* dpiY);
// Fits the image to the page at the fit zoom (at most 3000 pixels a side):
// 1 when the image was kept or replaced, 0 when fitting failed.
int32_t ViewerFitPageImage(KrDocView* view, KrDib* image);
