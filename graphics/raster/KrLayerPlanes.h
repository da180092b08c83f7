// The planes of the painter's transparency layer, held by the target view
// while the layer is active. All three are borrowed from the layer images.
#pragma once

#include <cstdint>

struct KrLayerPlanes {
  uint16_t* background;  // saved target pixels, rows at the surface's stride
  uint16_t* layer;       // layer colour plane, same stride
  uint8_t* layerAlpha;   // layer alpha plane, rows of width bytes
};
