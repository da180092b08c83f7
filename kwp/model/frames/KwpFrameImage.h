// A frame drawn into a bitmap of its own outside any page paint (pictures
// of drawings for exports).
#pragma once

#include <cstdint>

class KrDib;
class KwpFrame;

// Draws the frame on white at `dpi` into `image` (created at the frame's
// size). 0 when the frame has no size or the bitmap could not be made.
int32_t KwpRenderFrameToImage(KwpFrame* frame, KrDib* image, int32_t dpi);
