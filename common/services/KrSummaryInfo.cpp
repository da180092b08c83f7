#include "common/services/KrSummaryInfo.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

#include "common/context/KrHeap.h"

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

KrSummaryInfo::~KrSummaryInfo() {
  if (thumbnail != nullptr) KrFree(thumbnail);
}

bool KrSummaryInfo::appendThumbnail(const uint8_t* bytes, uint32_t count) {
  if (count == 0) return true;
  const uint64_t total = static_cast<uint64_t>(thumbnailSize) + count;
  if (bytes == nullptr || total > 0x7FFFFFFFu) return false;
  void* grown = KrRealloc(thumbnail, static_cast<int32_t>(total));
  if (grown == nullptr) return false;
  thumbnail = static_cast<uint8_t*>(grown);
  std::memcpy(thumbnail + thumbnailSize, bytes, count);
  thumbnailSize = static_cast<uint32_t>(total);
  return true;
}

bool KrSummaryInfo::copyFrom(const KrSummaryInfo& o) {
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
  thumbnail = nullptr;
  thumbnailSize = 0;
  return appendThumbnail(o.thumbnail, o.thumbnailSize);
}

int32_t KrDocProperties::set(const KrSummaryInfo* s, const KrDocSummaryInfo* d) {
  if (s == nullptr || d == nullptr) return 0;
  summary.copyFrom(*s);
  docSummary = *d;
  return 1;
}

namespace {
std::atomic<KrCurrentDocPropertiesFn> g_currentDocProperties{nullptr};
std::atomic<KrCurrentDocPropertiesFn> g_currentSheetProperties{nullptr};

void Keep(KrString* into, const KrString& value) {
  if (!value.isEmpty()) *into = value;
}

// Digits at `*p` (at most `most`), advancing; -1 without any.
int32_t Digits(const char** p, int32_t most) {
  int32_t v = 0, n = 0;
  while (n < most && **p >= '0' && **p <= '9') {
    v = v * 10 + (**p - '0');
    ++*p;
    ++n;
  }
  return n > 0 ? v : -1;
}

// Days from 1601-01-01 to the date (proleptic Gregorian).
int64_t DaysSince1601(int32_t y, int32_t m, int32_t d) {
  // Days from 0000-03-01, then shifted.
  const int64_t yy = m <= 2 ? y - 1 : y;
  const int64_t era = yy / 400;
  const int64_t yoe = yy - era * 400;
  const int64_t mp = (m + 9) % 12;
  const int64_t doy = (153 * mp + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  const int64_t days = era * 146097 + doe;  // since 0000-03-01
  return days - 584694;                      // 1601-01-01 is day 584,694
}

}  // namespace

bool KrFileTimeFromW3cDate(const char* text, KrFileTimePair* out) {
  if (text == nullptr || out == nullptr) return false;
  const char* p = text;
  const int32_t y = Digits(&p, 4);
  if (y < 1601 || *p != '-') return false;
  ++p;
  const int32_t m = Digits(&p, 2);
  if (m < 1 || m > 12 || *p != '-') return false;
  ++p;
  const int32_t d = Digits(&p, 2);
  if (d < 1 || d > 31) return false;
  int64_t seconds = 0;
  if (*p == 'T') {
    ++p;
    const int32_t h = Digits(&p, 2);
    if (h < 0 || h > 24 || *p != ':') return false;
    ++p;
    const int32_t mi = Digits(&p, 2);
    if (mi < 0 || mi > 59) return false;
    int32_t s = 0;
    if (*p == ':') {
      ++p;
      s = Digits(&p, 2);
      if (s < 0 || s > 60) return false;
      if (*p == '.') {
        ++p;
        while (*p >= '0' && *p <= '9') ++p;
      }
    }
    seconds = h * 3600 + mi * 60 + s;
    if (*p == '+' || *p == '-') {
      const int32_t sign = *p == '-' ? -1 : 1;
      ++p;
      const int32_t zh = Digits(&p, 2);
      if (zh < 0 || *p != ':') return false;
      ++p;
      const int32_t zm = Digits(&p, 2);
      if (zm < 0) return false;
      seconds -= sign * (zh * 3600 + zm * 60);  // to UTC
    }
  }
  const int64_t ticks = (DaysSince1601(y, m, d) * 86400 + seconds) * 10000000;
  if (ticks < 0) return false;
  out->low = static_cast<uint32_t>(ticks & 0xFFFFFFFF);
  out->high = static_cast<uint32_t>(static_cast<uint64_t>(ticks) >> 32);
  return true;
}

void KrDocProperties::mergeOoxmlProperties(const DocCoreProps* core, const DocAppProps* app) {
  if (core == nullptr || app == nullptr) return;
  KrSummaryInfo& s = summary;
  Keep(&s.title, core->title);
  Keep(&s.subject, core->subject);
  Keep(&s.author, core->creator);
  Keep(&s.keywords, core->keywords);
  Keep(&s.comments, core->description);
  Keep(&s.lastAuthor, core->lastModifiedBy);
  s.revisionNumber = KrString::number(core->revision);
  Keep(&s.applicationName, app->application);
  Keep(&s.templateName, app->templateName);
  KrFileTimeFromW3cDate(core->created.latin1(), &s.created);
  KrFileTimeFromW3cDate(core->modified.latin1(), &s.lastSaved);
  KrFileTimeFromW3cDate(core->lastPrinted.latin1(), &s.lastPrinted);
  // The total editing time is in minutes, kept in 100 ns steps: a count of
  // minutes beyond what 63 bits of steps hold saturates.
  const char* minutes = app->totalTime.latin1();
  if (minutes != nullptr && *minutes != '\0') {
    constexpr int64_t kStepsPerMinute = 600000000LL;
    const long long count = std::strtoll(minutes, nullptr, 10);
    const int64_t ticks = count <= 0                           ? 0
                          : count > INT64_MAX / kStepsPerMinute ? INT64_MAX
                                                                : count * kStepsPerMinute;
    if (ticks > 0) {
      s.editingTime.low = static_cast<uint32_t>(ticks & 0xFFFFFFFF);
      s.editingTime.high = static_cast<uint32_t>(static_cast<uint64_t>(ticks) >> 32);
    }
  }
  s.pageCount = app->pages;
  s.wordCount = app->words;
  s.characterCount = app->characters;
  s.security = app->docSecurity;
  KrDocSummaryInfo& d = docSummary;
  Keep(&d.category, core->category);
  Keep(&d.contentType, core->contentType);
  Keep(&d.contentStatus, core->contentStatus);
  Keep(&d.language, core->language);
  Keep(&d.documentVersion, core->version);
  Keep(&d.manager, app->manager);
  Keep(&d.company, app->company);
  d.lineCount = app->lines;
  d.paragraphCount = app->paragraphs;
  d.slideCount = app->slides;
  d.hiddenSlideCount = app->hiddenSlides;
  d.charactersWithSpaces = app->charactersWithSpaces;
  // The version as the compound files keep it: major in the high word.
  const float v = app->appVersion;
  if (v > 0 && v < 65536) {
    const int32_t major = static_cast<int32_t>(v);
    const int32_t minor = static_cast<int32_t>((v - major) * 10000 + 0.5f);
    d.applicationVersion = (major << 16) | (minor & 0xFFFF);
  }
  d.scale = app->scaleCrop;
  d.linksDirty = app->linksUpToDate != 0 ? 0 : 1;
  d.sharedDocument = app->sharedDoc;
  d.hyperlinksChanged = app->hyperlinksChanged;
}

void KrSetCurrentDocPropertiesHook(KrCurrentDocPropertiesFn hook) {
  g_currentDocProperties.store(hook, std::memory_order_release);
}

void KrSetCurrentSheetPropertiesHook(KrCurrentDocPropertiesFn hook) {
  g_currentSheetProperties.store(hook, std::memory_order_release);
}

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
  const uint64_t n = y - 1601;
  return n * 365 + n / 4 - n / 100 + n / 400;
}

const uint16_t kMonthDays[2][12] = {{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31},
                                    {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31}};

}  // namespace

void KrFileTimeToDateTime(const uint64_t* fileTime, KrDateTime* out) {
  if (fileTime == nullptr || out == nullptr) return;
  const uint64_t seconds = *fileTime / 10000000u;
  const uint64_t days = seconds / 86400u;
  const uint64_t rest = seconds % 86400u;
  // The first estimate never overshoots: a year has at most 366 days.
  uint64_t y = days / 366 + 1601;
  uint64_t d = days - DaysBeforeYear(y);
  while (d >= (IsLeapYear(y) ? 366u : 365u)) {
    d -= IsLeapYear(y) ? 366u : 365u;
    ++y;
  }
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

bool KrDocProperties::dateOf(const KrFileTimePair& time, KrDateTime* out) {
  if (out == nullptr || (time.low == 0 && time.high == 0)) return false;
  const uint64_t t = (static_cast<uint64_t>(time.high) << 32) | time.low;
  *out = KrDateTime{};
  KrFileTimeToDateTime(&t, out);
  return true;
}
