/*
 * Manages the storage and copying of document-information records and asks an installed hook for
 * the current properties object. The records live on the engine heap, and a summary owns its
 * thumbnail there, so copying duplicates the bytes instead of sharing the pointer.
 */
#include "common/KrSummaryInfo.h"

#include <atomic>
#include <cstring>

#include "common/KrHeap.h"

// Being noexcept, a null result makes the new expression yield null without running the
// constructor, so callers must test it.
void* KrSummaryInfo::operator new(size_t size) noexcept {
  return KrMalloc(static_cast<int32_t>(size));
}
void KrSummaryInfo::operator delete(void* block) noexcept { KrFree(block); }
void* KrDocSummaryInfo::operator new(size_t size) noexcept {
  return KrMalloc(static_cast<int32_t>(size));
}
void KrDocSummaryInfo::operator delete(void* block) noexcept { KrFree(block); }
void* KrDocProperties::operator new(size_t size) noexcept {
  return KrMalloc(static_cast<int32_t>(size));
}
void KrDocProperties::operator delete(void* block) noexcept { KrFree(block); }

KrSummaryInfo::~KrSummaryInfo() {
  if (thumbnail != nullptr) KrFree(thumbnail);
}

bool KrSummaryInfo::appendThumbnail(const uint8_t* bytes, uint32_t count) {
  if (count == 0) return true;
  // Summed in 64 bits so it cannot wrap; the limit below keeps the cast to int32_t in range.
  const uint64_t total = static_cast<uint64_t>(thumbnailSize) + count;
  if (bytes == nullptr || total > 0x7FFFFFFFu) return false;
  void* grown = KrRealloc(thumbnail, static_cast<int32_t>(total));
  if (grown == nullptr) return false;
  // The fields change only once the larger block exists, so a failure leaves pointer and size as
  // they were.
  thumbnail = static_cast<uint8_t*>(grown);
  std::memcpy(thumbnail + thumbnailSize, bytes, count);
  thumbnailSize = static_cast<uint32_t>(total);
  return true;
}

bool KrSummaryInfo::copyFrom(const KrSummaryInfo& o) {
  // Copying onto itself would free the thumbnail below and then read from it.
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
  // Pointer and size are both reset so that appendThumbnail starts a new block at offset 0 instead
  // of extending the old one.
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
}  // namespace

void KrSetCurrentDocPropertiesHook(KrCurrentDocPropertiesFn hook) {
  // Pairs with the acquire load below: a thread that sees the hook also sees what was written
  // before it was installed.
  g_currentDocProperties.store(hook, std::memory_order_release);
}

KrDocProperties* KrCurrentDocProperties() {
  // Loaded once, so the null test and the call use the same hook even if another thread replaces
  // it in between.
  const KrCurrentDocPropertiesFn hook = g_currentDocProperties.load(std::memory_order_acquire);
  return hook != nullptr ? hook() : nullptr;
}
