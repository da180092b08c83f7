// KwpParaPropsPool: the document-wide pool of paragraph records, found or
// added by byte comparison. Element 0 is a freshly reset record; an index
// outside the pool resolves to the embedded default record (the document's
// default paragraph). The pool owns its records (KrMalloc blocks of 208
// bytes) and never changes one in place.
#pragma once

#include <cstdint>

#include "common/arrays/KrVector.h"
#include "kwp/base/KwpHeapNew.h"
#include "kwp/model/text/KwpParaProps.h"

class KwpParaPropsPool : public KrVector {
 public:
  KWP_ENGINE_HEAP_NEW

  KwpParaPropsPool();
  ~KwpParaPropsPool() override;
  KwpParaPropsPool(const KwpParaPropsPool&) = delete;
  KwpParaPropsPool& operator=(const KwpParaPropsPool&) = delete;

  // Index of a byte-equal record, or of an appended copy; when the vector
  // cannot grow, the former count (which resolves to the default record).
  int32_t findOrAdd(const KwpParaProps& record);
  const KwpParaProps& getAt(int32_t index) const;
  uint32_t recordCount() const { return size(); }

  void reset();
  void copyFrom(const KwpParaPropsPool& source);

  KwpParaProps& defaultRecord() { return m_default; }
  const KwpParaProps& defaultRecord() const { return m_default; }
  int32_t lastHit() const { return m_lastHit; }

 private:
  bool appendCopy(const KwpParaProps& record);
  void freeAll();

  KwpParaProps m_default;
  int32_t m_lastHit = 0;
};
