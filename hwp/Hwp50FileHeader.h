// The checks made before an HWP 5.0 document's content streams are read: the
// "FileHeader" stream of the compound file, and the sniff of a file that is
// not a compound file at all.
//
// FileHeader layout:
//
//   offset  size  field
//   0       32    signature; the first 17 bytes are "HWP Document File"
//   32      4     version word (0xMMnnPPrr), stored as read
//   36      4     flags: bit 0 compressed streams, bit 1 password,
//                 bit 2 distribution (view-only, body encrypted)
#pragma once

#include <cstdint>

// Import statuses as the HWP readers report them.
enum : int32_t {
  kHwpOk = 0,
  kHwpNoMemory = -1,
  kHwpMarkup = -3,  // the XML form of the format, not read here
  kHwpCorrupt = -4,
  kHwpNoTempFile = -16,  // a temporary file for extracted data cannot be made
  kHwpPassword = -25,
};

struct Hwp50FileHeader {
  uint32_t version = 0;
  uint32_t flags = 0;
  bool compressed = false;
  bool passwordProtected = false;
  bool distribution = false;
};

// Reads the FileHeader stream's bytes. kHwpOk (also for a distribution
// document, whose sections are read from its view text), kHwpCorrupt (too
// short or a wrong signature) or kHwpPassword. `header` is filled as far as
// the bytes allow.
int32_t Hwp50ReadFileHeader(const uint8_t* bytes, uint32_t size, Hwp50FileHeader* header);

// The status of a file that is not a compound file, from its first bytes:
// kHwpMarkup when "HWPML" stands in the first 60 bytes, else kHwpCorrupt.
int32_t Hwp50SniffNonCompound(const uint8_t* head, uint32_t size);
