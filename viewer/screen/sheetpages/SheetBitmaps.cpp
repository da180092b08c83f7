/*
 * Hands a host the heading strips and scrolling cells of the workbook on view as pixels, and
 * answers the host's bitmap events. Both picture calls first fill a Screen through ScreenOf and
 * return null when that fails; the drawing itself is left to the frame's print helper. The events
 * share one begin count, which decides when a state byte is written and the sheet view
 * invalidated.
 */
#include "viewer/screen/sheetpages/SheetBitmaps.h"

#include <cstdint>
#include <new>

#include "image/KrDib.h"
#include "sheet/frame/xlsFrame.h"
#include "sheet/paint/xlsPrintHelper.h"
#include "sheet/paint/xlsSheetWindow.h"
#include "sheet/window/xlsSheetView.h"
#include "sheet/book/xlsBook.h"
#include "sheet/book/xlsSheet.h"
#include "viewer/state/KrDocView.h"
#include "viewer/screen/sheetpages/SheetPage.h"

namespace {

int32_t g_bitmapBegins = 0;  // engine thread only

struct Screen {
  xlsFrame* frame = nullptr;
  xlsPrintHelper* helper = nullptr;
  int32_t sheet = -1;
  int32_t dpi = 96;
  int32_t zoom = 10000;
};

// The sheet on view and the screen's resolution and zoom; false without a
// workbook.
bool ScreenOf(KrDocView* view, Screen* out) {
  if (view == nullptr || !ViewerHasSheetDocument(view)) return false;
  out->frame = GetSheetFrame();
  out->helper = out->frame->getPrintHelper();
  // Page numbers start at 1, so a current page below 1 is looked up as page 1.
  out->sheet = out->frame->getSheetOfPage(out->frame->getCurrentPage() >= 1 ? out->frame->getCurrentPage() : 1);
  if (out->helper == nullptr || out->sheet < 0) return false;
  // At the resolution and zoom the screen paints at, so the pictures
  // agree with it.
  int32_t resY = 0;
  ViewerSheetPaintScale(view, out->frame, &out->dpi, &resY, &out->zoom);
  return true;
}

}  // namespace

uint8_t* SheetGetHeaderBitmap(KrDocView* view, int32_t x, int32_t y, int32_t* width, int32_t* height, bool rowStrip) {
  Screen s;
  if (!ScreenOf(view, &s)) return nullptr;
  return s.helper->headerBitmap(s.frame->getBook(), s.sheet, s.dpi, s.zoom, x, y, width, height, rowStrip);
}

uint8_t* SheetGetContentsBitmap(KrDocView* view, KrDib* image, int32_t x, int32_t y, int32_t width, int32_t height) {
  Screen s;
  if (!ScreenOf(view, &s)) return nullptr;
  return s.helper->contentsBitmap(s.frame->getBook(), s.sheet, s.dpi, s.zoom, image, x, y, width, height);
}

void* SheetBitmapEvent(void* buffer, int32_t event, void* object) {
  switch (event) {
    case 3:
      try {
        return new KrDib();
      } catch (const std::bad_alloc&) {
        return nullptr;
      }
    case 4:
      delete static_cast<KrDib*>(object);
      return nullptr;
    case 1: {
      // The state travels in the pointer value itself, so `object` is not dereferenced for this
      // event.
      const auto state = static_cast<uint8_t>(reinterpret_cast<uintptr_t>(object) & 0xFF);
      bool tell;
      if (state == 4) {
        // Nested begins stay quiet: begin, begin, end, end runs the count through 1, 2, 1, 0, and
        // just the first and the last call tell. An end that finds the count at 0 also tells.
        ++g_bitmapBegins;
        tell = g_bitmapBegins <= 1;
      } else {
        // More ends than begins leave the count at 0.
        g_bitmapBegins = g_bitmapBegins > 0 ? g_bitmapBegins - 1 : 0;
        tell = g_bitmapBegins <= 0;
      }
      if (tell) {
        if (buffer != nullptr) *static_cast<uint8_t*>(buffer) = state;
        xlsFrame* frame = GetSheetFrame();
        if (frame != nullptr && frame->getSheetView() != nullptr) frame->getSheetView()->invalidate();
      }
      return nullptr;
    }
    default:
      return nullptr;
  }
}

int32_t SheetBitmapBegins() { return g_bitmapBegins; }
