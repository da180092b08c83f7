// The four pictures an empty content placeholder of a slide shows to invite
// the user to insert content: a picture, a table, a chart and a video, each
// 51 x 51 pixels on a white tile with a light border (16-bit pixels and an
// opacity mask, so the slide shows through around the tile's round corners);
// and the two page markers: the memo marker (18 x 18) and the anchor marker
// of a selected floating object (10 x 11).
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

// The page markers.
enum KwpMarkerPicture : int32_t {
  kKwpMemoMarker = 0,    // 18 x 18: a note with a folded corner
  kKwpAnchorMarker = 1,  // 10 x 11: an anchor
  kKwpMarkerPictureCount = 2,
};

// A new image of the marker (the caller owns it); null for another index or
// when memory ran out.
KrDib* KwpMakeMarkerPicture(int32_t which);
