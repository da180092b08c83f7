// Entries of the ICC colour-space cache: parsed ICCBased spaces kept by the
// object reference of their profile stream.
#pragma once

#include <cstdint>

#include "pdf/gfx/PdfCacheKey.h"
#include "pdf/gfx/PdfColorSpace.h"

class PdfICCCacheKey : public PdfCacheKey {
 public:
  PdfICCCacheKey(int32_t num, int32_t gen) : m_num(num), m_gen(gen) {}
  bool equals(const PdfCacheKey* other) const override {
    auto* k = static_cast<const PdfICCCacheKey*>(other);
    return k->m_num == m_num && k->m_gen == m_gen;
  }

 private:
  int32_t m_num, m_gen;
};

class PdfICCCacheItem : public PdfCacheItem {
 public:
  // Takes over the colour space.
  explicit PdfICCCacheItem(PdfColorSpace* space) : m_space(space) {}
  ~PdfICCCacheItem() override { delete m_space; }
  PdfICCCacheItem(const PdfICCCacheItem&) = delete;
  PdfICCCacheItem& operator=(const PdfICCCacheItem&) = delete;
  PdfColorSpace* space() const { return m_space; }

 private:
  PdfColorSpace* m_space;  // owned
};
