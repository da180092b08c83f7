// The host records of the output jobs (KrOutputJobs.cpp): the page-thumbnail
// delivery and the page image.
#pragma once

#include <cstdint>

struct KrEngineCommand;

// Message 1285: a page thumbnail reached the host; value the page number.
constexpr int32_t kKrThumbnailDelivered = 1285;
// Message 112: the current page's image.
constexpr int32_t kKrPageImageMessage = 112;

// The thumbnail message's record. The format (1 PNG, 2 JPEG, 3 BMP file or
// buffer, other values raw 16-bit pixels) is taken from bits 8 to 11 of the
// page-thumbnail request word; with an output folder the image is a file
// "%s/thumb_img%03d.png" (".jpg", ".bmp"; folder, page) and pImage its
// path, without one an encoded buffer of nSize bytes (freed when the
// message returns).
struct KrThumbnailDelivery {
  const void* pImage;  // the path, the encoded buffer or the pixels
  int32_t nWidth;
  int32_t nHeight;
  int32_t nSize;  // buffer size in bytes (buffers only)
  int32_t nPage;
  int32_t nFormat;
  int32_t nValueA;  // the request's two further values (the wanted size)
  int32_t nValueB;
};

struct KrPageImageMessage {
  const void* pPixels;  // 16-bit pixels, rows top-down
  int32_t nWidth;
  int32_t nHeight;
};

// Draws the current page of a word-processor or presentation document into
// an image of the screen's size and sends it (message 112). Always 0.
int32_t KrSendPageImage(KrEngineCommand* command);
