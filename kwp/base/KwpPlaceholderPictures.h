// The four pictures an empty content placeholder of a slide shows to invite
// the user to insert content: a picture, a table, a chart and a video, each
// 51 x 51 pixels on a white tile with a light border (16-bit pixels and an
// opacity mask, so the slide shows through around the tile's round corners).
// The engine draws them itself; nothing is read from a file.
#pragma once

#include <cstdint>

class KrDib;

// The placeholder pictures in the order the placeholder painter places them.
enum KwpPlaceholderPicture : int32_t {
  kKwpPlaceholderPicture = 0,
  kKwpPlaceholderTable = 1,
  kKwpPlaceholderChart = 2,
  kKwpPlaceholderMedia = 3,
  kKwpPlaceholderPictureCount = 4,
};

constexpr int32_t kKwpPlaceholderPictureSize = 51;

// A new image of the picture (the caller owns it); null for another index
// or when memory ran out.
KrDib* KwpMakePlaceholderPicture(int32_t index);
