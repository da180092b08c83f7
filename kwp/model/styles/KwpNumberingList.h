// KwpNumberingList: list definitions kept once each (owned). The document
// owns one, filled by the importers through findOrAdd; the engine's
// text-layout state owns another holding the built-in bullets and
// numberings. A line's numbering id is an index into the document's list
// plus one (0: not numbered).
#pragma once

#include <cstdint>

#include "common/arrays/KrVector.h"
#include "kwp/base/KwpHeapNew.h"
#include "kwp/model/styles/KwpNumbering.h"

class KrString;

class KwpNumberingList : public KrVector {
 public:
  KWP_ENGINE_HEAP_NEW

  KwpNumberingList() = default;
  ~KwpNumberingList() override;
  KwpNumberingList(const KwpNumberingList&) = delete;
  KwpNumberingList& operator=(const KwpNumberingList&) = delete;

  // Frees every definition; lastHit -1, auxWordA 0, auxWordB 6.
  void clear() override;
  int32_t getCount() const { return static_cast<int32_t>(size()); }
  // The index of an equal definition, else of an appended copy. When the
  // list cannot grow the former count is answered (getAt gives none).
  int32_t findOrAdd(const KwpNumbering& numbering);
  KwpNumbering* getAt(int32_t index) const {
    return index >= 0 ? static_cast<KwpNumbering*>(at(static_cast<uint32_t>(index))) : nullptr;
  }
  // Built-in kinds 1-6, respectively 11-17, in order.
  void addBuiltinBullets(const KrString& faceName);
  void addBuiltinNumberings(const KrString& faceName);
  void copyFrom(const KwpNumberingList& source);

  int32_t lastHit = -1;
  uint32_t auxWordA = 0;
  uint32_t auxWordB = 6;

 protected:
  void deleteItem(void* item) override;

 private:
  bool append(KwpNumbering* numbering);
  void addBuiltin(const KrString& faceName, int32_t kind);
};
