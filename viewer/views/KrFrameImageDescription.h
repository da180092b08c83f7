// What the host receives with the answer to a format preview (messages 283,
// 284 and 320 for events 290, 291 and 359): the sample image's size and its
// RGB565 rows, valid while the answer is being delivered; zeros without an
// image.
#pragma once

#include <cstdint>

struct KrFrameImageDescription {
  int32_t width;
  int32_t height;
  const uint16_t* pixels;
  int32_t rowBytes;
};

// The GUI-event records of the previews carry their request (the command
// payload of viewer/views/ViewerFormatPreview.h) from this byte on, after the
// 16-bit type and a zero half-word.
constexpr int kKrPreviewEventRequestOffset = 4;
