// The document-information records of compound documents: the summary and
// document-summary records that the property-set reader fills, and the
// properties object of a word-processor document that keeps copies of them.
// The document layer installs the hook that answers the current document's
// properties object (creating it when the document has none).
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/text/KrString.h"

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

// The core properties of a package (empty texts: not given). Dates are the
// text written in the part.
struct DocCoreProps {
  KrString category, contentStatus, contentType, created, creator, identifier, description,
      keywords, language, lastModifiedBy, lastPrinted, modified;
  int32_t revision = 3;
  KrString title, version, subject;
};

// The extended properties of a package.
struct DocAppProps {
  KrString application;
  float appVersion = 12.0f;
  int32_t characters = 0, charactersWithSpaces = 0;
  KrString company;
  int32_t docSecurity = 0, hiddenSlides = 0;
  KrString hyperlinkBase;
  uint8_t hyperlinksChanged = 0;
  int32_t lines = 0;
  uint8_t linksUpToDate = 0;
  KrString manager;
  int32_t pages = 0, paragraphs = 0;
  uint8_t scaleCrop = 0, sharedDoc = 0;
  int32_t slides = 0;
  KrString templateName, totalTime;
  int32_t words = 0;
};

// A W3C date and time ("2013-04-08T18:44:00Z", the date alone, or with a
// zone offset) as the file time of that moment (100 ns steps since 1601,
// UTC); false, nothing written, for a text that is none.
bool KrFileTimeFromW3cDate(const char* text, KrFileTimePair* out);

// A calendar date and time as the summary shows it: year in full, month 1 to
// 12, day of the week (not filled), day 1 to 31, hour, minute, second,
// milliseconds (not filled).
struct KrDateTime {
  uint16_t year;
  uint16_t month;
  uint16_t dayOfWeek;
  uint16_t day;
  uint16_t hour;
  uint16_t minute;
  uint16_t second;
  uint16_t milliseconds;
};
static_assert(sizeof(KrDateTime) == 16, "eight 16-bit fields");

// The file time `*fileTime` (100 ns steps since 1 January 1601, UTC) as year,
// month, day, hour, minute and second in the Gregorian calendar; the day of
// the week and the milliseconds are left as they are.
void KrFileTimeToDateTime(const uint64_t* fileTime, KrDateTime* out);

class KrDocProperties {
 public:
  static void* operator new(size_t size) noexcept;
  static void operator delete(void* block) noexcept;
  // 1 after copying both records, 0 (nothing copied) when either is missing.
  int32_t set(const KrSummaryInfo* summary, const KrDocSummaryInfo* docSummary);
  // Copies the package's core and extended properties into both records
  // (fields the package leaves empty keep what they hold); nothing when
  // either record is missing.
  void mergeOoxmlProperties(const DocCoreProps* core, const DocAppProps* app);
  // The summary's date records: created, last saved (modified) and last
  // printed, from their file times; false (nothing written) for a date the
  // document does not give.
  bool createdDate(KrDateTime* out) const { return dateOf(summary.created, out); }
  bool modifiedDate(KrDateTime* out) const { return dateOf(summary.lastSaved, out); }
  bool printedDate(KrDateTime* out) const { return dateOf(summary.lastPrinted, out); }

  KrSummaryInfo summary;
  KrDocSummaryInfo docSummary;

 private:
  static bool dateOf(const KrFileTimePair& time, KrDateTime* out);
};

// The properties object of the document being opened (borrowed): the
// current word-processor document's, else the current sheet's of the
// spreadsheet frame; null when there is neither. The document layer and the
// spreadsheet layer install one hook each.
using KrCurrentDocPropertiesFn = KrDocProperties* (*)();
void KrSetCurrentDocPropertiesHook(KrCurrentDocPropertiesFn hook);
void KrSetCurrentSheetPropertiesHook(KrCurrentDocPropertiesFn hook);
KrDocProperties* KrCurrentDocProperties();
