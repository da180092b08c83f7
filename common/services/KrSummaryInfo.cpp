/*
 * Gathers a document's properties into one summary, from the two records of a compound file or
 * from the core and app parts of an OOXML package. Both paths merge: the shown texts, counts and
 * dates replace earlier values only when the source gives one, while many of the other fields are
 * overwritten as read. Dates reach the summary as calendar values, converted from 100 ns file
 * times or parsed from text. Hooks held in atomics supply the current document's properties and
 * its type, and the type decides whether slide counts are taken.
 */
#include "common/services/KrSummaryInfo.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

#include "common/context/KrHeap.h"

// Because these operators are noexcept, a null from the heap makes the whole new expression yield
// null without running the constructor. Code that creates one of the three classes must therefore
// test the pointer.
void* KrSummaryInfo::operator new(size_t size) noexcept {
  return KrMallocOrNull(static_cast<int32_t>(size));
}
void KrSummaryInfo::operator delete(void* block) noexcept { KrFree(block); }
void* KrDocSummaryInfo::operator new(size_t size) noexcept {
  return KrMallocOrNull(static_cast<int32_t>(size));
}
void KrDocSummaryInfo::operator delete(void* block) noexcept { KrFree(block); }
void* KrDocProperties::operator new(size_t size) noexcept {
  return KrMallocOrNull(static_cast<int32_t>(size));
}
void KrDocProperties::operator delete(void* block) noexcept { KrFree(block); }

// The thumbnail block belongs to this record alone; copies are made byte by byte in
// appendThumbnail and never share it.
KrSummaryInfo::~KrSummaryInfo() {
  if (thumbnail != nullptr) KrFree(thumbnail);
}

// Grows the thumbnail by one piece. An empty piece succeeds even with a null pointer, because the
// count is tested first.
bool KrSummaryInfo::appendThumbnail(const uint8_t* bytes, uint32_t count) {
  if (count == 0) return true;
  // Summed in 64 bits so that it cannot wrap; the limit is the largest size that fits the int32_t
  // passed to KrRealloc.
  const uint64_t total = static_cast<uint64_t>(thumbnailSize) + count;
  if (bytes == nullptr || total > 0x7FFFFFFFu) return false;
  // Kept apart from the member until it is known to be non-null, so a failure does not lose the
  // pointer to the old block.
  void* grown = KrRealloc(thumbnail, static_cast<int32_t>(total));
  if (grown == nullptr) return false;
  thumbnail = static_cast<uint8_t*>(grown);
  std::memcpy(thumbnail + thumbnailSize, bytes, count);
  thumbnailSize = static_cast<uint32_t>(total);
  return true;
}

// Answers false only when the thumbnail could not be copied; the other fields have been taken over
// by then.
bool KrSummaryInfo::copyFrom(const KrSummaryInfo& o) {
  // Needed because the code below frees this record's thumbnail before reading the one of the
  // source.
  if (&o == this) return true;
  codePage = o.codePage;
  title = o.title;
  subject = o.subject;
  author = o.author;
  keywords = o.keywords;
  comments = o.comments;
  templateName = o.templateName;
  lastAuthor = o.lastAuthor;
  revisionNumber = o.revisionNumber;
  applicationName = o.applicationName;
  furtherText = o.furtherText;
  editingTime = o.editingTime;
  lastPrinted = o.lastPrinted;
  created = o.created;
  lastSaved = o.lastSaved;
  pageCount = o.pageCount;
  wordCount = o.wordCount;
  characterCount = o.characterCount;
  security = o.security;
  if (thumbnail != nullptr) KrFree(thumbnail);
  // Pointer and size are reset together, so that appendThumbnail starts a new block instead of
  // growing the freed one.
  thumbnail = nullptr;
  thumbnailSize = 0;
  return appendThumbnail(o.thumbnail, o.thumbnailSize);
}

namespace {
std::atomic<KrCurrentDocPropertiesFn> g_currentDocProperties{nullptr};
std::atomic<KrCurrentDocPropertiesFn> g_currentSheetProperties{nullptr};
std::atomic<KrCurrentDocTypeFn> g_currentDocType{nullptr};

// A text is taken only when the source gives one; a count only when it is
// not 0, so a summary keeps its one page when the source counts none.
void Keep(KrString* into, const KrString& value) {
  if (!value.isEmpty()) *into = value;
}
void Count(int32_t* into, int32_t value) {
  if (value != 0) *into = value;
}

// For any other type the slide counts of a source are dropped.
bool IsPresentationType(int32_t type) { return type == 11 || type == 20; }

}  // namespace

void KrDocProperties::takeTime(Date* into, const KrFileTimePair& time) {
  // A zero pair stands for no time given, so a date taken earlier survives.
  if (time.low == 0 && time.high == 0) return;
  // The high word counts units of 2^32 steps: high 1 and low 0 give 4294967296 steps of 100 ns,
  // about 429 seconds.
  const uint64_t t = (static_cast<uint64_t>(time.high) << 32) | time.low;
  into->value = KrDateTime{};
  KrFileTimeToDateTime(&t, &into->value);
  into->given = true;
}

void KrDocProperties::takeSlideCounts(int32_t slides, int32_t hiddenSlides) {
  const KrCurrentDocTypeFn type = g_currentDocType.load(std::memory_order_acquire);
  // With no type hook installed the type is unknown, and the counts are left alone as well.
  if (type == nullptr || !IsPresentationType(type())) return;
  Count(&docSummary.slideCount, slides);
  Count(&docSummary.hiddenSlideCount, hiddenSlides);
}

// Answers 0 and changes nothing when either record is null. Fields assigned directly take even
// empty or zero values, while those passed through Keep, Count and takeTime hold on to what an
// earlier source gave.
int32_t KrDocProperties::set(const KrSummaryInfo* s, const KrDocSummaryInfo* d) {
  if (s == nullptr || d == nullptr) return 0;
  KrSummaryInfo& o = summary;
  KrDocSummaryInfo& od = docSummary;
  // The records' fields that the summary does not show are kept as read.
  o.codePage = s->codePage;
  o.templateName = s->templateName;
  o.applicationName = s->applicationName;
  o.editingTime = s->editingTime;
  o.lastPrinted = s->lastPrinted;
  // The raw file time is replaced even when it is zero; the calendar date made from it in takeTime
  // is not.
  o.created = s->created;
  o.lastSaved = s->lastSaved;
  o.security = s->security;
  if (o.thumbnail != nullptr) KrFree(o.thumbnail);
  o.thumbnail = nullptr;
  o.thumbnailSize = 0;
  o.appendThumbnail(s->thumbnail, s->thumbnailSize);
  od.codePage = d->codePage;
  od.version = d->version;
  od.presentationFormat = d->presentationFormat;
  od.contentType = d->contentType;
  od.contentStatus = d->contentStatus;
  od.language = d->language;
  od.documentVersion = d->documentVersion;
  od.byteCount = d->byteCount;
  od.noteCount = d->noteCount;
  od.multimediaClipCount = d->multimediaClipCount;
  od.applicationVersion = d->applicationVersion;
  od.scale = d->scale;
  od.linksDirty = d->linksDirty;
  od.sharedDocument = d->sharedDocument;
  od.hyperlinksChanged = d->hyperlinksChanged;
  // The summary: the six counts, the seven texts, the three dates, the four
  // further texts, the slide counts.
  Count(&o.wordCount, s->wordCount);
  Count(&o.pageCount, s->pageCount);
  Count(&o.characterCount, s->characterCount);
  Count(&od.charactersWithSpaces, d->charactersWithSpaces);
  Count(&od.lineCount, d->lineCount);
  Count(&od.paragraphCount, d->paragraphCount);
  Keep(&o.title, s->title);
  Keep(&o.author, s->author);
  Keep(&od.manager, d->manager);
  Keep(&od.company, d->company);
  Keep(&od.category, d->category);
  Keep(&o.lastAuthor, s->lastAuthor);
  Keep(&o.subject, s->subject);
  takeTime(&m_created, s->created);
  takeTime(&m_modified, s->lastSaved);
  takeTime(&m_printed, s->lastPrinted);
  Keep(&o.keywords, s->keywords);
  Keep(&o.comments, s->comments);
  Keep(&o.revisionNumber, s->revisionNumber);
  Keep(&o.furtherText, s->furtherText);
  takeSlideCounts(d->slideCount, d->hiddenSlideCount);
  return 1;
}

// Cuts the text into six numbers, each ending at its own separator: 2024-03-05T10:20:30Z gives
// 2024, 3, 5, 10, 20 and 30. The output is written only after all six were found, so a failure
// leaves it untouched.
bool KrDateTimeFromCoreText(const char* text, KrDateTime* out) {
  if (text == nullptr || out == nullptr) return false;
  static const char kEnds[6] = {'-', '-', 'T', ':', ':', 'Z'};
  uint16_t pieces[6];
  const char* p = text;
  for (int i = 0; i < 6; ++i) {
    while (*p == kEnds[i]) ++p;
    // A bare date such as 2024-03-05 fails here: its day runs to the end of the text, and nothing
    // is left for the hour.
    if (*p == '\0') return false;
    const char* end = std::strchr(p, kEnds[i]);
    // A missing separator lets the piece run to the end, so the final Z is optional. Seconds
    // written as 30.5Z or 30+02:00 both give 30, since reading stops at the first character that
    // is not a digit.
    if (end == nullptr) end = p + std::strlen(p);
    // A decimal number: white space and one sign first, up to the first
    // other character; no digits give 0. Kept to 16 bits.
    const char* q = p;
    while (q < end && (*q == ' ' || (*q >= '\t' && *q <= '\r'))) ++q;
    bool negative = false;
    if (q < end && (*q == '+' || *q == '-')) negative = *q++ == '-';
    uint32_t v = 0;
    for (; q < end && *q >= '0' && *q <= '9'; ++q) v = v * 10u + static_cast<uint32_t>(*q - '0');
    // Higher bits are cut off, so 65537 becomes 1.
    pieces[i] = static_cast<uint16_t>(negative ? 0u - v : v);
    // Steps over the separator but never past the terminating NUL, which the next round tests.
    p = *end != '\0' ? end + 1 : end;
  }
  *out = KrDateTime{};
  out->year = pieces[0];
  out->month = pieces[1];
  out->day = pieces[2];
  out->hour = pieces[3];
  out->minute = pieces[4];
  out->second = pieces[5];
  return true;
}

// Takes the package's two parts into the same records that set fills, so values from an earlier
// source remain where the package has none.
int32_t KrDocProperties::mergeOoxmlProperties(const DocCoreProps* core, const DocAppProps* app) {
  if (core == nullptr || app == nullptr) return 0;
  KrSummaryInfo& s = summary;
  KrDocSummaryInfo& d = docSummary;
  // The parts' fields that the summary does not show are kept as read.
  Keep(&s.applicationName, app->application);
  Keep(&s.templateName, app->templateName);
  // The total editing time is in minutes, kept in 100 ns steps: a count of
  // minutes beyond what 63 bits of steps hold saturates.
  const char* minutes = app->totalTime.latin1();
  if (minutes != nullptr && *minutes != '\0') {
    constexpr int64_t kStepsPerMinute = 600000000LL;
    // Text that does not start with a number gives 0, and the editing time held so far is then
    // kept.
    const long long count = std::strtoll(minutes, nullptr, 10);
    // The limit is tested by division before multiplying, because the product itself could
    // overflow.
    const int64_t ticks = count <= 0                           ? 0
                          : count > INT64_MAX / kStepsPerMinute ? INT64_MAX
                                                                : count * kStepsPerMinute;
    if (ticks > 0) {
      // Split into two 32-bit words: 90 minutes are 54000000000 steps, stored as high 12 and low
      // 2460392448.
      s.editingTime.low = static_cast<uint32_t>(ticks & 0xFFFFFFFF);
      s.editingTime.high = static_cast<uint32_t>(static_cast<uint64_t>(ticks) >> 32);
    }
  }
  // Assigned without a test for zero, so a 0 here replaces the earlier value, unlike the counts
  // below.
  s.security = app->docSecurity;
  Keep(&d.contentType, core->contentType);
  Keep(&d.contentStatus, core->contentStatus);
  Keep(&d.language, core->language);
  Keep(&d.documentVersion, core->version);
  // The version as the compound files keep it: major in the high word.
  const float v = app->appVersion;
  if (v > 0 && v < 65536) {
    const int32_t major = static_cast<int32_t>(v);
    // The fraction becomes four decimal digits, and adding 0.5 rounds instead of truncating.
    // Version 12.5 gives major 12 and minor 5000, stored as 0x000C1388.
    const int32_t minor = static_cast<int32_t>((v - major) * 10000 + 0.5f);
    d.applicationVersion = (major << 16) | (minor & 0xFFFF);
  }
  d.scale = app->scaleCrop;
  // The two flags have opposite senses: links that are up to date are not dirty.
  d.linksDirty = app->linksUpToDate != 0 ? 0 : 1;
  d.sharedDocument = app->sharedDoc;
  d.hyperlinksChanged = app->hyperlinksChanged;
  // The summary: the six counts, the seven texts, the modified date, the
  // slide counts. A package gives no created or printed date, keywords,
  // comments or revision to the summary.
  Count(&s.wordCount, app->words);
  Count(&s.pageCount, app->pages);
  Count(&s.characterCount, app->characters);
  Count(&d.charactersWithSpaces, app->charactersWithSpaces);
  Count(&d.lineCount, app->lines);
  Count(&d.paragraphCount, app->paragraphs);
  Keep(&s.title, core->title);
  Keep(&s.author, core->creator);
  Keep(&d.manager, app->manager);
  Keep(&d.company, app->company);
  Keep(&d.category, core->category);
  Keep(&s.lastAuthor, core->lastModifiedBy);
  Keep(&s.subject, core->subject);
  if (!core->modified.isEmpty()) {
    // The clock time as written: no zone is applied.
    KrDateTime modified;
    // The texts and counts above are already stored at this point, so a 0 from here does not mean
    // that the record is unchanged. The modified date and the slide counts keep their earlier
    // values.
    if (!KrDateTimeFromCoreText(core->modified.latin1(), &modified)) return 0;
    m_modified.value = modified;
    m_modified.given = true;
  }
  takeSlideCounts(app->slides, app->hiddenSlides);
  return 1;
}

void KrSetCurrentDocPropertiesHook(KrCurrentDocPropertiesFn hook) {
  g_currentDocProperties.store(hook, std::memory_order_release);
}

void KrSetCurrentSheetPropertiesHook(KrCurrentDocPropertiesFn hook) {
  g_currentSheetProperties.store(hook, std::memory_order_release);
}

void KrSetCurrentDocTypeHook(KrCurrentDocTypeFn hook) {
  g_currentDocType.store(hook, std::memory_order_release);
}

// The document hook has precedence; the sheet hook is asked only when the first is not installed
// or answers null.
KrDocProperties* KrCurrentDocProperties() {
  const KrCurrentDocPropertiesFn document = g_currentDocProperties.load(std::memory_order_acquire);
  if (KrDocProperties* found = document != nullptr ? document() : nullptr) return found;
  const KrCurrentDocPropertiesFn sheet = g_currentSheetProperties.load(std::memory_order_acquire);
  return sheet != nullptr ? sheet() : nullptr;
}

namespace {

bool IsLeapYear(uint64_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// Days from 1 January 1601 to 1 January of year y (y >= 1601).
uint64_t DaysBeforeYear(uint64_t y) {
  // 1601 opens a 400-year leap cycle, so plain divisions of the elapsed years count the leap days.
  // For 1605, n is 4 and the result 1461, which includes 29 February 1604.
  const uint64_t n = y - 1601;
  return n * 365 + n / 4 - n / 100 + n / 400;
}

const uint16_t kMonthDays[2][12] = {{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31},
                                    {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31}};

}  // namespace

// Counts from 1 January 1601 and applies no time zone. Even the largest 64-bit value ends near the
// year 60056, so the year fits its 16 bits.
void KrFileTimeToDateTime(const uint64_t* fileTime, KrDateTime* out) {
  if (fileTime == nullptr || out == nullptr) return;
  // There are 10000000 steps of 100 ns in a second; the fraction of a second is dropped.
  const uint64_t seconds = *fileTime / 10000000u;
  const uint64_t days = seconds / 86400u;
  const uint64_t rest = seconds % 86400u;
  // The first estimate never overshoots: a year has at most 366 days.
  uint64_t y = days / 366 + 1601;
  uint64_t d = days - DaysBeforeYear(y);
  // Moves the estimate forward to the right year. Day 365 starts at 1601 with 365 days left, which
  // is a full year, and so becomes day 0 of 1602.
  while (d >= (IsLeapYear(y) ? 366u : 365u)) {
    d -= IsLeapYear(y) ? 366u : 365u;
    ++y;
  }
  // Leaves the day within its month: day 59 of a common year loses 31 and then 28, giving month
  // index 2 and day 0, which is 1 March once both are counted from 1.
  const uint16_t* months = kMonthDays[IsLeapYear(y) ? 1 : 0];
  int month = 0;
  while (month < 11 && d >= months[month]) d -= months[month++];
  out->year = static_cast<uint16_t>(y);
  out->month = static_cast<uint16_t>(month + 1);
  out->day = static_cast<uint16_t>(d + 1);
  out->hour = static_cast<uint16_t>(rest / 3600);
  out->minute = static_cast<uint16_t>((rest % 3600) / 60);
  out->second = static_cast<uint16_t>(rest % 60);
}

// Answers false and leaves the output alone when no source has given this date.
bool KrDocProperties::dateOf(const Date& date, KrDateTime* out) {
  if (out == nullptr || !date.given) return false;
  *out = date.value;
  return true;
}
