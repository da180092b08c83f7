// The document-information records of compound documents: the summary and
// document-summary records that the property-set reader fills, and the
// properties object of a word-processor document that keeps copies of them.
// The document layer installs the hook that answers the current document's
// properties object (creating it when the document has none).
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/KrString.h"

struct KrFileTimePair {
  uint32_t low;
  uint32_t high;
};

class KrSummaryInfo {
 public:
  static void* operator new(size_t size) noexcept;
  static void operator delete(void* block) noexcept;
  KrSummaryInfo() = default;
  ~KrSummaryInfo();
  KrSummaryInfo(const KrSummaryInfo&) = delete;
  KrSummaryInfo& operator=(const KrSummaryInfo&) = delete;
  // Copies every field (the thumbnail bytes too); false when memory ran out
  // for the thumbnail (the other fields are copied then).
  bool copyFrom(const KrSummaryInfo& other);
  // Appends thumbnail bytes; false when memory runs out (nothing appended).
  bool appendThumbnail(const uint8_t* bytes, uint32_t count);

  uint16_t codePage = 949;
  KrString title, subject, author, keywords, comments, templateName, lastAuthor, revisionNumber,
      applicationName, furtherText;
  KrFileTimePair editingTime = {}, lastPrinted = {}, created = {}, lastSaved = {};
  int32_t pageCount = 0, wordCount = 0, characterCount = 0, security = 0;
  uint8_t* thumbnail = nullptr;  // owned, engine heap; null until the first bytes
  uint32_t thumbnailSize = 0;
};

class KrDocSummaryInfo {
 public:
  static void* operator new(size_t size) noexcept;
  static void operator delete(void* block) noexcept;
  KrDocSummaryInfo() = default;

  uint16_t codePage = 949;
  uint32_t version = 0xE0000;
  KrString category, presentationFormat, manager, company, contentType, contentStatus, language,
      documentVersion;
  int32_t byteCount = 0, lineCount = 0, paragraphCount = 0, slideCount = 0, noteCount = 0,
          hiddenSlideCount = 0, multimediaClipCount = 0, charactersWithSpaces = 0,
          applicationVersion = 0;
  uint32_t scale = 0, linksDirty = 0;
  uint8_t sharedDocument = 0, hyperlinksChanged = 0;
};

class KrDocProperties {
 public:
  static void* operator new(size_t size) noexcept;
  static void operator delete(void* block) noexcept;
  // 1 after copying both records, 0 (nothing copied) when either is missing.
  int32_t set(const KrSummaryInfo* summary, const KrDocSummaryInfo* docSummary);

  KrSummaryInfo summary;
  KrDocSummaryInfo docSummary;
};

// The current word-processor document's properties object (borrowed), or
// null when there is no document. Installed by the document layer.
using KrCurrentDocPropertiesFn = KrDocProperties* (*)();
void KrSetCurrentDocPropertiesHook(KrCurrentDocPropertiesFn hook);
KrDocProperties* KrCurrentDocProperties();
