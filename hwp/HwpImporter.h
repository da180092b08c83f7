// HwpImporter: the HWP 3.0 / 5.0 importer behind the word-processor open
// switch. The readers are not built yet: Create answers none, so an HWP
// open fails with "cannot open".
#pragma once

#include <cstdint>

#include "kwp/KwpObject.h"

class HwpImporter : public KwpObject {
 public:
  ~HwpImporter() override = default;
  // The importer for the file, or null when the file is not HWP.
  static HwpImporter* Create(const char* path, int32_t flag);
  // Loads up to the page; false on failure.
  virtual bool loadUpToPage(int32_t pageLimit) = 0;
  // True while content is left to load.
  virtual bool isLoading() const = 0;
};

// Fills the HWP part of the word-processor open switch (kwp/KwpReaderHooks.h).
void HwpInstallReader();
