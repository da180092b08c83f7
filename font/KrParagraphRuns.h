// KrParagraphRuns: a rich-text paragraph for the text helpers: its runs in
// order (owned), language ranges (positions count characters across runs),
// the right-to-left flag and the layout fields that reordering copies.
#pragma once

#include <cstddef>
#include <cstdint>

class KrParagraphRun;

class KrParagraphRuns {
 public:
  static constexpr int32_t kLayoutFields = 4;
  struct LanguageRange {
    uint16_t language;
    int32_t first;
    int32_t last;
  };

  KrParagraphRuns() = default;
  virtual ~KrParagraphRuns();
  KrParagraphRuns(const KrParagraphRuns&) = delete;
  KrParagraphRuns& operator=(const KrParagraphRuns&) = delete;
  static void* operator new(size_t size) noexcept;
  static void operator delete(void* p);

  // A new empty run at the end (owned by the paragraph), null on no memory.
  KrParagraphRun* addRun();
  int32_t count() const { return m_nRuns; }
  KrParagraphRun* run(int32_t i) const { return i >= 0 && i < m_nRuns ? m_pRuns[i] : nullptr; }
  int32_t textLength() const;

  bool setLanguage(uint16_t language, int32_t first, int32_t last);
  int32_t rangeCount() const { return m_nRanges; }
  const LanguageRange* ranges() const { return m_pRanges; }
  // Flagged right-to-left without ranges: adds language 1 over the whole
  // text and answers true; otherwise whether any range is right-to-left.
  bool hasRtlLanguage();

  // The width the line may take (twips); the callers' models answer it.
  virtual int32_t availableWidth() const { return m_nAvailableWidth; }
  void setAvailableWidth(int32_t w) { m_nAvailableWidth = w; }

  bool rtl = false;
  int32_t alignment = 0;
  int32_t rotation = 0;
  int32_t layout[kLayoutFields] = {};

 private:
  KrParagraphRun** m_pRuns = nullptr;  // owned, each owned
  int32_t m_nRuns = 0;
  int32_t m_nRunCapacity = 0;
  LanguageRange* m_pRanges = nullptr;  // owned
  int32_t m_nRanges = 0;
  int32_t m_nRangeCapacity = 0;
  int32_t m_nAvailableWidth = 0;
};
