// The content-stream operator table of the PDF engine, kept in the engine
// context and filled by the context initialiser.
#pragma once

#include <cstdint>

struct KrEngineContext;

struct PdfOperatorEntry;

struct PdfOperatorTable {
  const PdfOperatorEntry* m_pEntries = nullptr;  // borrowed, null while empty
  int32_t m_nCount = 0;

  // Fills the table kept in `context`.
  static void init(KrEngineContext* context);
};
