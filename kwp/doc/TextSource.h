// TextSource: the loading session's producer of page records for
// word-processor documents on the viewer road: it tags the record view with
// the document type, the page count and the character set, and gives the
// page's record document (KrObjectList) the size of a page of the current
// page set.
//
// The record document made for a page is the caller's when the caller asks
// for it (TextPageRecord::bTakeRecordDoc); otherwise the source keeps it in
// its record pair until the next page or reset, so that a caller that only
// reads the tags leaks nothing.
#pragma once

#include <cstdint>

#include "kwp/records/KrRecordView.h"
#include "kwp/base/KwpObject.h"

class KrObjectList;
class KwpDoc;

// The tags and the size of a page, and the records themselves.
struct TextPageRecord {
  uint8_t type = 0;
  uint16_t pageCount = 0;
  int32_t value = 0;  // 96
  char charset[12] = {};
  int32_t width = 0;
  int32_t height = 0;
  // The record view (the source's), a zero word and the record document.
  KrRecordView* pRecordView = nullptr;
  int32_t nReserved = 0;
  KrObjectList* pRecordDoc = nullptr;
  // Set by the caller: the record document passes to it (types 1, 14 and 17
  // excepted, whose document stays with the source).
  uint8_t bTakeRecordDoc = 0;
};

class TextSource : public KwpObject {
 public:
  TextSource() = default;
  ~TextSource() override;
  TextSource(const TextSource&) = delete;
  TextSource& operator=(const TextSource&) = delete;

  // False when the current document's page set is empty.
  bool prepare(uint8_t type, bool usePair);
  void tag(bool unicode, uint8_t type);
  void setPageCount(TextPageRecord* record) const;
  void setPageCount(KrObjectList* record) const;
  void fillPageSize(TextPageRecord* record, int32_t page) const;
  void fillPageSize(KrObjectList* record, int32_t page) const;
  // Makes the pair when missing, prepares with it, tags it as "UNICODE" and
  // sizes its record document from `page` (the last page for 2147483647);
  // false when there is nothing to show or memory runs out.
  bool loadPage(uint8_t type, int32_t page, TextPageRecord* out);
  // When `shown` (the viewer's shown record document) is the pair's, its
  // size is refreshed from page 1.
  void refreshFirstPage(const KrObjectList* shown);
  void reset();

  // The tags of the last target as a value (tests and the session).
  TextPageRecord record() const;
  int32_t resolution() const { return m_nResolution; }
  KrObjectList* pairRecordDoc() const { return m_pair.pDoc; }

 private:
  struct RecordPair {
    KrObjectList* pDoc = nullptr;   // owned until handed to the caller
    KrRecordView* pView = nullptr;  // owned
  };
  KrRecordView& target() {
    return m_bUsePair && m_pair.pView != nullptr ? *m_pair.pView : m_record;
  }
  const KrRecordView& target() const {
    return m_bUsePair && m_pair.pView != nullptr ? *m_pair.pView : m_record;
  }
  bool makePair();
  void freePair();

  uint8_t m_nType = 0;
  int32_t m_nResolution = 0;
  uint8_t m_bUsePair = 0;
  uint8_t m_flags[2] = {0, 0};
  KrRecordView m_record;
  RecordPair m_pair;
  int32_t m_words[2] = {0, 0};
};
