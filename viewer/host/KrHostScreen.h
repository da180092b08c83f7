// What a host reads of the engine's screen image.
//
// Pixel contract: the screen image is RGB565, little-endian (red in bits
// 11-15, green in bits 5-10, blue in bits 0-4), rows top-down, `2 x width`
// bytes apart, of the rotated screen size (width and height swap at 90 and
// 270 degrees). The host copies the pixels into its own bitmap during the
// callback; the engine may reuse the image as soon as the callback returns.
//
// The engine's standard answer to a command is host message 8 {event, 8,
// value, &notice}: `notice.pPixels` is the composed screen image when the
// command drew one, null otherwise.
#pragma once

#include <cstddef>
#include <cstdint>

// Host message 8's block.
struct KrScreenNotice {
  void* pPixels;    // the screen image, or null when nothing was drawn
  int32_t nWidth;   // its width and height in pixels
  int32_t nHeight;
  int32_t nBusy;    // 1 while the engine has more work for this command
  int16_t nZero;
  int16_t nFlag;    // 1 for word-processor and slide documents
};
static_assert(offsetof(KrScreenNotice, nWidth) == sizeof(void*), "pixels are word 0");
static_assert(offsetof(KrScreenNotice, nBusy) == sizeof(void*) + 8, "busy follows the size");

// The host's message record (four words; the payload is pointer-sized).
struct KrHostMessageView {
  int32_t nEvent;
  int32_t nCode;
  int32_t nValue;
  void* pPayload;
};

constexpr int32_t kKrScreenNoticeCode = 8;
constexpr int32_t kKrUnknownPageCount = 0x7FFFFFFF;
