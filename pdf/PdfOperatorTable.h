// The content-stream operator table of the PDF engine, kept in the engine
// context and filled by the context initialiser.
#pragma once

#include <cstdint>

struct KrEngineContext;

struct PdfOperatorEntry;

struct PdfOperatorTable {
  const PdfOperatorEntry* m_pEntries = nullptr;  // borrowed, null while empty
  int32_t m_nCount = 0;

  // Makes (or refills) the table kept in `context`.
  static void init(KrEngineContext* context);
  // Frees it.
  static void release(KrEngineContext* context);
  // Installs the two as the context's part hooks (start-up).
  static void install();
};
