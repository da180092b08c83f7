/*
 * Turns leading bytes into an import status through two independent checks that keep no state. One
 * decodes a fixed-layout header into the caller's struct, the other searches for a text marker.
 */
#include "hwp/Hwp50FileHeader.h"

#include <cstring>

namespace {

constexpr uint32_t kHeaderFields = 40;  // signature, version and flags
constexpr char kSignature[] = "HWP Document File";
constexpr uint32_t kSignatureLength = sizeof(kSignature) - 1;
constexpr uint32_t kMarkupWindow = 60;

uint32_t Le32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

}  // namespace

int32_t Hwp50ReadFileHeader(const uint8_t* bytes, uint32_t size, Hwp50FileHeader* header) {
  *header = Hwp50FileHeader();
  // The last field read ends at byte 40, so a shorter buffer leaves the header at its defaults.
  if (bytes == nullptr || size < kHeaderFields) return kHwpCorrupt;
  if (std::memcmp(bytes, kSignature, kSignatureLength) != 0) return kHwpCorrupt;
  header->version = Le32(bytes + 32);
  header->flags = Le32(bytes + 36);
  header->compressed = (header->flags & 1u) != 0;
  header->passwordProtected = (header->flags & 2u) != 0;
  header->distribution = (header->flags & 4u) != 0;
  // Tested last, so the fields are already filled when this status returns.
  if (header->passwordProtected) return kHwpPassword;
  return kHwpOk;
}

int32_t Hwp50SniffNonCompound(const uint8_t* head, uint32_t size) {
  if (head == nullptr) return kHwpCorrupt;
  const uint32_t n = size < kMarkupWindow ? size : kMarkupWindow;
  static const char kMarkup[] = "HWPML";
  const uint32_t m = sizeof(kMarkup) - 1;
  // Adding m to i avoids the unsigned wrap that n - m would give for n below 5.
  for (uint32_t i = 0; i + m <= n; ++i) {
    if (std::memcmp(head + i, kMarkup, m) == 0) return kHwpMarkup;
  }
  return kHwpCorrupt;
}
