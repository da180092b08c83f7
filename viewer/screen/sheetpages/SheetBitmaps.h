// The pictures a host draws by itself while the user scrolls a workbook:
// the heading strips and the scrolling cells of the sheet on view at a
// pixel scroll, and the host's bitmap events.
#pragma once

#include <cstdint>

struct KrDocView;
class KrDib;

// The heading strip of the sheet on view at scroll (x, y): with `rowStrip`
// the row numbers and frozen columns (*width becomes the strip's width),
// else the column letters and frozen rows (*height becomes its height).
// The picture's RGB565 pixels, null without a workbook or for a size
// outside 1..16,384.
uint8_t* SheetGetHeaderBitmap(KrDocView* view, int32_t x, int32_t y, int32_t* width, int32_t* height, bool rowStrip);
// The scrolling cells of the sheet on view at scroll (x, y), width x
// height, into `image` (null: the workbook's own picture): its pixels.
uint8_t* SheetGetContentsBitmap(KrDocView* view, KrDib* image, int32_t x, int32_t y, int32_t width, int32_t height);
// Event 3: a new empty picture (the caller's); event 4: `object` deleted;
// event 1: the low byte of `object` is a state, 4 a begin and anything else
// an end; the begin count never goes below 0, and at the first begin and
// at the end that balances it the state is stored in `buffer` (a byte) and
// the sheet view is told to paint again. Other events: null.
void* SheetBitmapEvent(void* buffer, int32_t event, void* object);
// The begins not yet ended (for the host's checks).
int32_t SheetBitmapBegins();
