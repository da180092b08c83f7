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

// The modified text of a package's core properties ("2012-01-15T10:20:30Z")
// cut into year, month, day, hour, minute and second at "-", "-", "T", ":",
// ":" and "Z", each piece read as a decimal number: the clock time as
// written, a fraction or a zone offset after the seconds ignored. False,
// nothing written, when the text runs out before the sixth piece (a date
// without a time).
bool KrDateTimeFromCoreText(const char* text, KrDateTime* out);

// The summary of one document: its counts, texts and dates as the readers of
// its property records leave them, over copies of those records. A new
// summary counts one page and nothing else.
class KrDocProperties {
 public:
  static void* operator new(size_t size) noexcept;
  static void operator delete(void* block) noexcept;
  KrDocProperties() { summary.pageCount = 1; }
  // Fills the summary from the records of a compound document's property
  // sets: 1; 0, nothing changed, when either record is missing. A count of 0
  // and a missing text or date leave what the summary holds; the slide counts
  // are taken only while a presentation is the current document.
  int32_t set(const KrSummaryInfo* summary, const KrDocSummaryInfo* docSummary);
  // Fills the summary from a package's core and extended properties, by the
  // same rules (created, printed, keywords, comments and revision are not
  // taken from a package): 1; 0 when either record is missing (nothing
  // changed) or when the modified text is not a date with a time (the counts
  // and texts are taken then, the modified date and slide counts are not).
  int32_t mergeOoxmlProperties(const DocCoreProps* core, const DocAppProps* app);
  // The summary's date records: created, modified and printed; false
  // (nothing written) for a date the document does not give.
  bool createdDate(KrDateTime* out) const { return dateOf(m_created, out); }
  bool modifiedDate(KrDateTime* out) const { return dateOf(m_modified, out); }
  bool printedDate(KrDateTime* out) const { return dateOf(m_printed, out); }

  KrSummaryInfo summary;
  KrDocSummaryInfo docSummary;

 private:
  struct Date {
    bool given = false;
    KrDateTime value = {};
  };
  static bool dateOf(const Date& date, KrDateTime* out);
  static void takeTime(Date* into, const KrFileTimePair& time);
  void takeSlideCounts(int32_t slides, int32_t hiddenSlides);

  Date m_created, m_modified, m_printed;
};

// The properties object of the document being opened (borrowed): the
// current word-processor document's, else the current sheet's of the
// spreadsheet frame; null when there is neither. The document layer and the
// spreadsheet layer install one hook each.
using KrCurrentDocPropertiesFn = KrDocProperties* (*)();
void KrSetCurrentDocPropertiesHook(KrCurrentDocPropertiesFn hook);
void KrSetCurrentSheetPropertiesHook(KrCurrentDocPropertiesFn hook);
KrDocProperties* KrCurrentDocProperties();

// The type code of the current word-processor document (11 a binary
// presentation, 20 a package presentation), -1 when there is none; the
// document layer installs the hook.
using KrCurrentDocTypeFn = int32_t (*)();
void KrSetCurrentDocTypeHook(KrCurrentDocTypeFn hook);
