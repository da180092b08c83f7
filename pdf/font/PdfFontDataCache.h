// The process-wide cache of font-program bytes. Documents that embed the
// same program (and the fonts of one document that repeat it) share one
// copy; a program read once stays for the next document while the cache
// has room. Blocks live on the system heap, not on a document's engine
// heap, so a block outlives the document that brought it without holding
// anything of that document. Keyed by CRC-32 and length, bytes compared.
// Thread-safe; bounded: blocks no program uses any more are dropped, least
// recently used first, past kMaxIdleEntries entries or kMaxIdleBytes bytes.
#pragma once

#include <cstdint>
#include <mutex>

// One shared block: read-only bytes and their CRC-32.
struct PdfSharedFontData {
  const uint8_t* bytes;
  int32_t length;
  uint32_t crc;
  // Cache-internal.
  int32_t users;
  PdfSharedFontData* prev;
  PdfSharedFontData* next;
};

struct PdfFontDataCacheStats {
  int32_t entries;  // blocks held (in use or idle)
  int32_t idle;     // of which no program uses
  int64_t bytes;    // bytes of all blocks
  int64_t hits, misses;
};

class PdfFontDataCache {
 public:
  static constexpr int32_t kMaxIdleEntries = 32;
  static constexpr int64_t kMaxIdleBytes = 32 << 20;

  // The cache of the process (made on first use, kept until exit).
  static PdfFontDataCache& instance();

  PdfFontDataCache() = default;
  ~PdfFontDataCache();
  PdfFontDataCache(const PdfFontDataCache&) = delete;
  PdfFontDataCache& operator=(const PdfFontDataCache&) = delete;

  // The block holding these bytes (the caller becomes one of its users):
  // found again or copied in. Null for no bytes or when memory runs out.
  PdfSharedFontData* acquire(const uint8_t* bytes, int32_t length);
  // The caller stops using the block (null is ignored).
  void release(PdfSharedFontData* block);
  PdfFontDataCacheStats stats() const;
  // Drops every idle block (tests, memory pressure).
  void purgeIdle();

  // Programs by the object of a document that holds them (`document` is a
  // key the document keeps while it is open). One entry is kept: the size
  // follows the engine's memory figure (an entry per 524,288 bytes, 1 to 64
  // entries), which is 0 here.
  static constexpr int32_t kProgramEntries = 1;
  // The block of (document, num, gen) with one more user (the caller
  // releases it), or null.
  PdfSharedFontData* findProgram(const void* document, int32_t num, int32_t gen);
  // Notes the block as the program of (document, num, gen) (the cache
  // becomes one of its users), in front; the oldest entry beyond the size
  // goes.
  void keepProgram(const void* document, int32_t num, int32_t gen, PdfSharedFontData* block);
  // Exchanges the bytes of the program noted for (document, num, gen) (the
  // viewer's converted program); false when none is noted or memory runs
  // out.
  bool replace(const void* document, int32_t num, int32_t gen, const uint8_t* bytes, int32_t length);
  // Drops every entry of the document (it closes).
  void forgetDocument(const void* document);

 private:
  void trimLocked();
  void unlinkLocked(PdfSharedFontData* b);
  void pushFrontLocked(PdfSharedFontData* b);
  mutable std::mutex m_lock;
  PdfSharedFontData* m_first = nullptr;  // most recently used first
  PdfSharedFontData* m_last = nullptr;
  int32_t m_entries = 0, m_idle = 0;
  int64_t m_bytes = 0, m_idleBytes = 0;
  int64_t m_hits = 0, m_misses = 0;
  struct Program {
    const void* document;
    int32_t num, gen;
    PdfSharedFontData* block;
  };
  Program m_programs[kProgramEntries] = {};
  int32_t m_programCount = 0;
};
