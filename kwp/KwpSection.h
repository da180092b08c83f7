// KwpSection: the section record that a section's first line carries: page
// setup, columns and the header and footer choice. The section code fills
// in the rest; the page needs the header and footer choice.
#pragma once

#include <cstdint>

#include "kwp/KwpHeapNew.h"

class KwpFrame;

class KwpSection {
 public:
  KWP_ENGINE_HEAP_NEW

  // Header and footer slots.
  enum Slot : int32_t {
    kFirstHeader = 0,
    kFirstFooter = 1,
    kHeader = 2,
    kFooter = 3,
    kEvenHeader = 4,
    kEvenFooter = 5,
    kSlots = 6
  };

  KwpSection() { setDefaults(); }
  ~KwpSection() = default;
  KwpSection(const KwpSection&) = delete;
  KwpSection& operator=(const KwpSection&) = delete;

  void setDefaults() {
    titlePage = 0;
    oddEven = 0;
    for (int32_t i = 0; i < kSlots; ++i) {
      frames[i] = nullptr;
      linkToPrevious[i] = 0;
    }
  }

  uint8_t titlePage;         // the first page takes the first-page header and footer
  uint8_t oddEven;           // even pages take the even header and footer
  KwpFrame* frames[kSlots];  // borrowed: the frames live in the pages' rings
  uint8_t linkToPrevious[kSlots];
};
