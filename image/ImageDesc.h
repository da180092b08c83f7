// ImageDesc: a picture, shape or chart that floats over an already rendered
// 16-bit surface while the user drags, resizes or turns it. The descriptor
// keeps the surface (borrowed), a saved copy of what the surface showed
// before the picture was put on it, the picture (a KrDib with its mask) and
// work buffers holding the picture scaled to its current size. Drawing puts
// the picture on the surface; restoring copies the saved background back
// over what the picture no longer covers.
//
// Usual order: ImageRenderInit (or ImageRenderInitFromDib) -> for every
// pointer move: ImageRestoreMoved / ImageRestoreExposed, then a draw ->
// ImageDrawDibAt to take the picture off -> ImageDescFree. The owner keeps
// the descriptor zero-filled before first use and frees it also when an
// initialisation failed; every owned block comes from the engine heap.
//
// Rectangles here are plain edges: right and bottom exclusive.
#pragma once

#include <cstdint>

#include "common/geometry/KrBitmapInfoHeader.h"
#include "common/geometry/KrRect.h"

class KrDib;

struct ImageDesc {
  KrBitmapInfoHeader* m_pTarget;      // the surface, borrowed
  KrBitmapInfoHeader* m_pSaved;       // owned: the whole surface, or one region
  KrDib* m_pImage;                    // owned unless m_bImageBorrowed
  KrBitmapInfoHeader* m_pScaled;      // owned work buffer (16-bit)
  void* m_pSpare;                     // owned; freed with the descriptor
  KrBitmapInfoHeader* m_pScaledMask;  // owned work buffer (8-bit), none without a mask
  int32_t m_nScaledMaskSize;          // bytes held at m_pScaledMask (0: none)
  int32_t m_nScaledSize;              // bytes held at m_pScaled (0: none)
  int32_t m_nX, m_nY;                 // top-left as last drawn, or of the saved region
  int32_t m_nWidth, m_nHeight;        // size as last drawn; -1 while not known
  uint8_t m_bBlend;                   // draw half-transparent
  uint8_t m_bImageBorrowed;           // the picture belongs to someone else
};

// Binds target and image and saves a copy of the whole target (a 16-bit
// surface). 1, or 0 (nothing bound that ImageDescFree cannot release). The
// set-ups take the image over from the call on, also when they fail.
int32_t ImageRenderInit(ImageDesc* desc, KrBitmapInfoHeader* target, KrDib* image,
                        int32_t ignored, uint8_t blend);
// ImageRenderInit, then the work buffers; on failure the saved copy is freed.
int32_t ImageRenderPrepare(ImageDesc* desc, KrBitmapInfoHeader* target, KrDib* image,
                           int32_t ignored, uint8_t blend);
// As ImageRenderInit for a picture that will be drawn turned inside `rect`
// (left, top, right, bottom): 0 when the rectangle's turning square does
// not meet the target. The recorded rectangle is that square enlarged by 2.
int32_t ImageRenderInitFromDib(ImageDesc* desc, KrBitmapInfoHeader* target, KrDib* image,
                               const KrRect* rect, uint8_t blend);
// Saves only the part of the target under `rect`, enlarged by 2 on every
// side (the caller's rectangle changes) and clipped to the target; no image.
int32_t ImageDescSaveRegion(ImageDesc* desc, KrBitmapInfoHeader* target, KrRect* rect);
// Replaces the picture (the descriptor takes it); 0 destroys the new one.
int32_t ImageDescSetImage(ImageDesc* desc, KrDib* image);
// Sizes the work buffers for the picture.
int32_t ImageDescPrepareBuffers(ImageDesc* desc, KrDib* image);
// Releases everything and zero-fills the descriptor; null is ignored.
void ImageDescFree(ImageDesc* desc);

// The picture at (x, y) at its natural size, or turned by `angle` degrees
// about its centre.
void ImageDrawCentered(ImageDesc* desc, int32_t x, int32_t y, int32_t angle);
// The picture scaled to w x h at (x, y), turned when angle is not 0.
void ImageDrawTransformed(ImageDesc* desc, int32_t x, int32_t y, int32_t w, int32_t h,
                          int32_t angle);
// The picture turned about the centre of the recorded rectangle.
void ImageDrawCenteredAt(ImageDesc* desc, int32_t angle);
// Before a draw at (x, y, w, h): restores what the last rectangle covered
// and the new one does not (`full`: the last rectangle's turning square
// enlarged by 2; `whole`: the whole target instead).
void ImageRestoreExposed(ImageDesc* desc, int32_t x, int32_t y, int32_t w, int32_t h,
                         uint8_t full, uint8_t whole);
// The same for a move at unchanged size. The first call after an
// initialisation only records the picture's size.
void ImageRestoreMoved(ImageDesc* desc, int32_t x, int32_t y, uint8_t full, uint8_t whole);
// Takes the picture off: the saved background back under the last drawn
// rectangle's turning square, or over the whole target with `whole`.
void ImageDrawDibAt(ImageDesc* desc, int32_t ignored1, int32_t ignored2, int32_t ignored3,
                    uint8_t whole);
// The drawing step of the draws: `image` at (x, y) on `target` through its
// mask, or copied, or with `blend` as the even mix with `background`'s
// pixel at the same place (a picture of the target's layout).
void DibDrawOverlay(KrBitmapInfoHeader* target, const KrBitmapInfoHeader* background, int32_t x,
                    int32_t y, const KrBitmapInfoHeader* image, const KrBitmapInfoHeader* mask,
                    uint8_t blend);
