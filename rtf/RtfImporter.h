// RtfImporter: the RTF importer behind the word-processor open switch. The
// reader is not built yet: importFile answers failure ("cannot open").
#pragma once

#include <cstdint>

#include "kwp/KwpObject.h"

class RtfImporter : public KwpObject {
 public:
  RtfImporter() = default;
  ~RtfImporter() override = default;

  bool importFile(const char* path, int32_t pageLimit);
  // True while more is left to read.
  bool hasMore() const { return false; }
};

// Fills the RTF part of the word-processor open switch (kwp/KwpReaderHooks.h).
void RtfInstallReader();
