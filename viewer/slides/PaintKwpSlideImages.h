// Pictures of slides for the host outside the slide show: the thumbnail
// strip of the slide manager, one slide fitted into a box, at its own size
// or at an exact size, and one slide into the caller's image. Each image
// goes to the host's callback through the engine-call queue with a
// KrSlideThumbInfo; the view is left as it was.
#pragma once

#include <cstddef>
#include <cstdint>

#include "viewer/state/KrEngineCommand.h"

class KrDib;
struct KrDocView;

// The record the host's callback receives with notification 1032 (1046 for
// the slide's own size). The image and the title live only until the
// callback returns.
struct KrSlideThumbInfo {
  void* pBits;           // the 16-bit image's pixels; null when none was rendered
  int32_t nAborted;      // 1: an exact-size render was broken off
  int32_t nWidth;        // the image's size (the fitted size when there is no image)
  int32_t nHeight;
  int32_t nSlide;        // 1-based
  int32_t nHidden;       // the slide's hidden byte
  int32_t nZero;
  uint16_t* pTitle;      // the slide's title, NUL-terminated UTF-16, or null
};
static_assert(offsetof(KrSlideThumbInfo, nAborted) == sizeof(void*), "bits come first");
static_assert(offsetof(KrSlideThumbInfo, pTitle) == sizeof(void*) + 24, "six words follow the bits");

// Host notifications of the slide images.
constexpr int32_t kKrSlideImageNotice = 1032;
constexpr int32_t kKrSlideNativeNotice = 1046;
constexpr int32_t kKrSlideRenderNotice = 1033;

// A W x H slide fitted into a w x h box (single precision, truncated).
void KrFitSlideInto(int32_t W, int32_t H, int32_t w, int32_t h, int32_t* outW, int32_t* outH);

// Every slide of the deck in order, 1032 each (loaded slides from current - 5
// to current + 5 as images, the others as sizes only), then 1032 without a
// record; box 0 x 0 means 300 x 400. 1, or 0 without a presentation.
int32_t SlideThumbnailStrip(KrDocView* view, int32_t boxW, int32_t boxH,
                            KrEventProcessFn callback, int32_t event);
// Slide n (0: the current one) fitted into the box (0 x 0: 400 x 300); 1032.
int32_t SlideImageFitted(KrDocView* view, int32_t n, int32_t boxW, int32_t boxH,
                         KrEventProcessFn callback, int32_t event);
// Slide n (0: the current one) at its size at zoom 100 %; 1046.
int32_t SlideImageNative(KrDocView* view, int32_t n, KrEventProcessFn callback, int32_t event);
// Slide n stretched to exactly width x height; 1032.
int32_t SlideImageExact(KrDocView* view, int32_t n, int32_t width, int32_t height,
                        KrEventProcessFn callback, int32_t event);
// Slide n (never 0) fitted into width x height (0: 300 and 400) and made into
// `image` (16 bits); 1 done.
int32_t SlideRenderInto(KrDocView* view, KrDib* image, int32_t width, int32_t height, int32_t n);
