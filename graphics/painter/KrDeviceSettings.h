// KrDeviceSettings: the device resolution and zoom a drawing is made for.
// The word-processor view and the shape renderer derive their own settings
// records from it.
#pragma once

#include <cstdint>

class KrDeviceSettings {
 public:
  KrDeviceSettings() = default;
  virtual ~KrDeviceSettings() = default;

  int32_t m_nResX = 300;     // horizontal resolution, dots per inch
  int32_t m_nResY = 300;     // vertical resolution, dots per inch
  int32_t m_nZoom = 10000;   // zoom in hundredths of a percent
  int32_t m_nWords[2] = {};  // kept for the derived records
  uint8_t m_bytes[9] = {};
};
