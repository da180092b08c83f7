// Shared helpers of the view painting, composition and screen handlers.
//
// The view's two screen images: the page image (m_dibScreen2, the normal
// paint target, which receives the page content at up to the rotated screen
// size) and the output image (m_dibScreen, the composed image of the rotated
// screen size that the host reads). Word-processor and slide views paint
// their whole screen straight into the output image (the editing view
// refresh draws there), so for them the content image is the output image.
#pragma once

#include <cstdint>

#include "viewer/state/KrDocView.h"

class KrDib;

inline KrDib* ViewerPageImage(const KrDocView* view) { return view->m_dibScreen2.pDib; }
inline KrDib* ViewerOutputImage(const KrDocView* view) { return view->m_dibScreen.pDib; }
inline KrDib* ViewerContentImage(const KrDocView* view) {
  const bool kwp = view->m_nViewKind == 1 || view->m_nViewKind == 3 || view->m_nViewKind == 4;
  return kwp ? view->m_dibScreen.pDib : view->m_dibScreen2.pDib;
}

// A spreadsheet drawn by the sheet painter: format code 10 or 19 outside the
// alternate display mode.
bool ViewerIsSheetDocument(const KrDocView* view);
// Word-processor and presentation views (kinds 1, 3 and 4).
inline bool ViewerIsKwpView(const KrDocView* view) {
  return view->m_nViewKind == 1 || view->m_nViewKind == 3 || view->m_nViewKind == 4;
}
// The view has a bound document: a viewer model, a page record or a
// loading session (word documents keep no viewer model).
inline bool ViewerHasDocument(const KrDocView* view) {
  return view != nullptr && (view->m_pDocModel != nullptr || view->m_pPageRecord != nullptr ||
                             view->m_pLoaded != nullptr);
}
// A PDF document: format code 12 or host format code 6.
bool ViewerIsPdfDocument();
// Width and height of an image (0 x 0 for none); true when it has pixels.
bool ViewerImageSize(const KrDib* image, int32_t* width, int32_t* height);
// The page's size in pixels at `zoom` (each rounded up to even).
void ViewerPageSizeAt(KrDocView* view, int32_t zoom, int32_t page, int32_t* width, int32_t* height);
// a x b / c in 64 bits, saturated to 32 bits (0 for c == 0).
int32_t ViewerMulDiv(int64_t a, int64_t b, int64_t c);
// Saturates a 64-bit value to 32 bits.
int32_t ViewerSaturate(int64_t value);
// The zoom at which an image document prints or shows as a page image: the
// fit zoom scaled by the image's physical width over the page's when the
// image is narrower, or by width / height for a landscape image between 26
// and 28 cm wide (an A4 scan laid sideways). `pageW` is the page width in
// pixels at the resolution `resolution`; at least 1.
int32_t ViewerImageFitZoom(int32_t fitZoom, int32_t width, int32_t height, int32_t imageDpi,
                           int32_t pageW, int32_t resolution);
// Fills the top-left width x height pixels of a 16-bit image (clipped to it).
void ViewerDibFillRectSafe(KrDib* image, int32_t width, int32_t height, uint32_t colour);
