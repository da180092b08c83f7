// KrPictureTarget: where a picture is to be drawn. The loaders write what
// they found into it (kind, natural size) and, for metafiles drawn straight
// into its painter, hand it the undecoded bytes (keptData belongs to the
// record's owner afterwards, engine heap). The same record is the request a
// data object is asked to load a picture for.
#pragma once

#include <cstdint>

class KrPainter;

struct KrPictureTarget {
  // mode value: metafiles are rendered into the image.
  static constexpr int32_t kRenderMetafiles = 2;
  // mode value: the caller takes no metafiles; WMF and EMF pictures of the
  // stream and file picture objects are refused.
  static constexpr int32_t kNoMetafiles = 1;

  KrPainter* painter = nullptr;  // borrowed
  int32_t left = 0, top = 0, right = 0, bottom = 0;  // destination in the painter
  int32_t width = 0, height = 0;  // the picture's size
  int32_t word = 0;
  int32_t mode = 0;
  uint8_t* keptData = nullptr;
  uint32_t keptLength = 0;
  int32_t kind = 0;
  // What the shape asks of the decode: its turn in degrees, whether the
  // picture format is of mode 50 (drawn with the extra flag), and the
  // shape's decode mode (2 the picture's own decode, 3 without its turn).
  // Kept with the request for the loaders, which decode the same whatever
  // they say.
  int16_t turn = 0;
  uint8_t extraFlag = 0;
  uint8_t decodeMode = 0;
  // Set by CachedPicture::prepare: where the target lies against the screen
  // (kPlace*), and whether it was prepared in mode 4. `word` then holds the
  // preparing caller's value.
  uint8_t placement = 0;
  uint8_t preparedMode4 = 0;
  // Asked of a cached picture's load: keep the fitted result as the
  // object's own image (linked to the out image) instead of putting it into
  // the picture cache; or take the load as one without a request.
  uint8_t scaledCopy = 0;
  uint8_t ignore = 0;

  static constexpr uint8_t kPlaceOnScreenAsIs = 0;  // on screen, at the rectangle's own size
  static constexpr uint8_t kPlaceOffScreen = 1;
  static constexpr uint8_t kPlaceOnScreen = 2;  // on screen, at the decode size

  int32_t rectWidth() const { return right >= left ? right - left : left - right; }
  int32_t rectHeight() const { return bottom >= top ? bottom - top : top - bottom; }
};
