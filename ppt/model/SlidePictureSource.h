// SlidePictureSource: where the page builder takes the bytes of a shape's
// picture from. A PPTX package answers its image parts; a PPT document its
// BLIP store entries.
#pragma once

#include <cstdint>
#include <string>

class SlidePictureSource {
 public:
  virtual ~SlidePictureSource() = default;
  // The picture file's bytes for the target (KrMalloc'd, the caller frees
  // them with KrFree), or null when there is none.
  virtual uint8_t* loadPicture(const std::string& target, uint32_t* size) = 0;
};
