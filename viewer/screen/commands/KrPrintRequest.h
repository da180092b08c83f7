// The print request of a print run: what the print job hands the page
// printer (ViewerPrintPages) and what the printer advances page by page.
#pragma once

#include <cstdint>

#include "viewer/host/KrHostMessage.h"

// Bits of the print flag word.
constexpr uint32_t kPrintOutputMask = 0x0F;   // 0 JPEG file, 2 PNG file, 4 JPEG buffer,
                                              // 8 PNG buffer, other raw pixels
constexpr uint32_t kPrintEnlarge = 0x10;      // page centred on a canvas f times its size
constexpr uint32_t kPrintPadToScreen = 0x20;  // PDF and pictures padded to the screen
constexpr uint32_t kPrintCanvasGrey = 0x40;   // canvas in the colour around pages
constexpr uint32_t kPrintCropMargins = 0x80;  // word-processor margins cropped
constexpr uint32_t kPrintFitSheets = 0x100;
constexpr uint32_t kPrintPairNames = 0x400;
constexpr uint32_t kPrintOtherFile = 0x4000;  // open the source file first
constexpr uint32_t kPrintNumericNames = 0x10000;

struct KrPrintRequest {
  uint32_t nFlags = 0;     // the print flag word
  int32_t nJobCode = 0;    // passed with every page notification
  int32_t nFirstPage = 0;  // as requested
  int32_t nLastPage = 0;   // 0: the page count
  int32_t nCursor = 0;     // the next list position (0: from the start)
  int32_t nImageCounter = 0;
  uint32_t nSheetOptions = 0;  // a workbook's print options (active, all, selection)
  int32_t nPngLevel = -1;      // PNG files: the zlib level, -1 the encoder's default
  KrEventProcessFn pfnCallback = nullptr;
  char szSource[1024] = {};  // after each written file: its name
};

// One page notification (message 16 of event 40): words 0 to 9 of the
// host's page record; word 3 is an address.
struct KrPrintPageNotice {
  int32_t nDone;    // 1 written (0: failed)
  int32_t nNumber;  // image counter, or the page
  int32_t nZero;
  const void* pData;  // file name, encoded data or 16-bit pixels
  int32_t nWidth;
  int32_t nHeight;
  int32_t nZoom;  // raw pixels: the page's zoom (1/100 percent)
  int32_t nZero2;
  int32_t nSize;  // encoded data: its size in bytes
  int32_t nMode;  // the output mode
};
