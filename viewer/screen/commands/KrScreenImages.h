// The engine API's screen-image producers: each draws the current view into
// the document's screen image and answers its pixel data (null when nothing
// was drawn). The host messages that carry a screen (message 8) take their
// image from here. Out-values are the image's width and height in pixels.
#pragma once

#include <cstdint>

struct KrDocView;

// The block of the PDF viewer's screen-image query (request 4): its pixels,
// their size and the viewer's report byte.
struct KrPdfScreenImage {
  void* pPixels;
  int32_t nWidth;
  int32_t nHeight;
  uint8_t nByte;
};

void* KrDrawViewImage(int32_t a, int32_t b, int32_t* width, int32_t* height);
void* KrDrawScreenImage(int32_t a, int32_t* width, int32_t* height, int32_t flag);
void* KrDrawDocumentImage(int32_t* width, int32_t* height, uint8_t* outByte);
// Draws the current page into the screen image; its pixels or null.
void* KrDrawCurrentPage(int32_t* width, int32_t* height);

// The viewer's drawing behind them: draw into the screen image and answer
// its pixels with its size, or null.
void* ViewerDrawViewImage(KrDocView* view, int32_t a, int32_t b, int32_t* width, int32_t* height);
void* ViewerDrawScreenImage(KrDocView* view, int32_t a, int32_t* width, int32_t* height,
                            int32_t flag);
void* ViewerDrawDocumentImage(KrDocView* view, int32_t* width, int32_t* height);
void* ViewerDrawCurrentPage(KrDocView* view, int32_t* width, int32_t* height);
