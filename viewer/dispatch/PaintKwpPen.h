// The pen settings the host sends in one record, and the slide show's
// parameters (event 542), for word-processor and slide documents.
#pragma once
#include <cstdint>

class KrDocView;

// The pen's colour (0x00BBGGRR) and width (twips) become the pen's, then
// the mode and flag are set as the pen-mode command sets them. 1, or 0
// without a document.
int32_t SetPenModeEx_KWP(KrDocView* view, int32_t mode, int32_t flag, uint32_t colour, int32_t width);

// The slide-show parameters of event 542: six words, a byte, a redraw flag
// and a word (payload +0..+20, +24, +25, +28). Kept in their order; with
// the redraw flag the screen is refreshed. 1, or 0 without a document.
int32_t SetSlideShowParams_KWP(KrDocView* view, const int32_t words[6], uint8_t byte, uint8_t redraw,
                               int32_t last);

// The view's pointer mode back to 0 with no object selected, and the
// screen refreshed (event 361). 1, or 0 without a document.
int32_t ResetPointerMode_KWP(KrDocView* view);
