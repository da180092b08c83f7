// KrTextObject: a text line of a record page (a KrRunList, record type 55)
// with what the text-object painter reads beyond the runs: rotation, object
// kind, the new-line word, the content height, and per run the embedded
// equation, the run's box, the character boxes, the search marks and the
// width overrides of the alternate display mode.
//
// Page builders that need these make a KrTextObject; a plain KrRunList is
// painted with the defaults (no rotation, no marks, nothing recorded).
#pragma once

#include <cstdint>

#include "common/KrRect.h"
#include "common/KrTypedArray.h"
#include "kwp/KrRunList.h"
#include "kwp/KrViewerHeapNew.h"

class KrTextBox;  // an embedded equation (equation/KrTextBoxSeam.h)

// One character box (twips or pixels as the writer says), 16 bytes.
struct KrCharBox {
  int32_t left;
  int32_t top;
  int32_t right;
  int32_t bottom;
};
static_assert(sizeof(KrCharBox) == 16, "character boxes are 16-byte records");

// Search marks of a character.
constexpr uint8_t kTextMarkNone = 0;
constexpr uint8_t kTextMarkHit = 1;
constexpr uint8_t kTextMarkCurrent = 2;

// The painter's state of one run.
struct KrTextRunExtra {
  KR_VIEWER_HEAP_NEW
  KrTextRunExtra() = default;
  KrTextRunExtra(const KrTextRunExtra&) = delete;
  KrTextRunExtra& operator=(const KrTextRunExtra&) = delete;

  KrTextBox* pEquation = nullptr;   // borrowed; null for plain text
  KrRect box = KrRect(0, 0, 0, 0);  // left, top, right, bottom (twips)
  KrTypedArray<KrCharBox> charBoxes;
  KrTypedArray<uint8_t> marks;           // kTextMark*, one per character
  KrTypedArray<int32_t> widthOverrides;  // low 16 bits: the width (alternate mode)
};

class KrTextObject : public KrRunList {
 public:
  KrTextObject() = default;
  ~KrTextObject() override {
    for (uint32_t i = 0; i < m_extras.count(); ++i) delete *m_extras.elementAt(i);
  }

  // The painter state of run i, made on first use; null when i is not a run
  // or memory runs out.
  KrTextRunExtra* extraAt(int32_t i) {
    if (i < 0 || i >= runCount()) return nullptr;
    while (static_cast<int32_t>(m_extras.count()) <= i) {
      if (!m_extras.append(nullptr)) return nullptr;
    }
    KrTextRunExtra** slot = m_extras.elementAt(static_cast<uint32_t>(i));
    if (*slot == nullptr) *slot = new KrTextRunExtra();
    return *slot;
  }
  // The state of run i when it was made, else null.
  KrTextRunExtra* findExtra(int32_t i) const {
    if (i < 0 || i >= static_cast<int32_t>(m_extras.count())) return nullptr;
    return *m_extras.elementAt(static_cast<uint32_t>(i));
  }

  int16_t angle = 0;    // degrees, used modulo 360
  int32_t centreX = 0;  // rotation centre (twips); both 0: the box's centre
  int32_t centreY = 0;
  uint8_t objectKind = 0;     // 3: spaces take width overrides, no pixel continuity
  int32_t newLineWord = 0;    // set: the alternate mode puts the characters on line 2
  int32_t contentHeight = 0;  // twips; raised to the drawn text's height
  int32_t sizeUnit = 0;       // font size unit; 0: 1000

 private:
  KrTypedArray<KrTextRunExtra*> m_extras;  // owned, parallel to the runs
};

// The text object of a record, or null when it is a plain line.
inline KrTextObject* KrTextObjectOf(KrRunList* list) { return dynamic_cast<KrTextObject*>(list); }
