/*
 * Turns page-range text into a list of page numbers and steps a print run through it. The position
 * is not kept in the list but in the print request of the current command state, so successive
 * calls share it. Without a list the walk has no end of its own, and the caller must stop at its
 * last page. Page notices take their job code and output mode from the same request.
 */
#include "viewer/screen/print/ViewerPrintPageList.h"

#include <cstdint>
#include <cstring>
#include <new>

#include "viewer/screen/commands/KrCommandState.h"
#include "viewer/host/KrHostMessagePosters.h"

namespace {

// Fifteen digits stay below 10^15, so building the value cannot overflow 64 bits.
constexpr int32_t kMaxDigits = 15;

KrPrintRequest* Request() {
  KrCommandState* state = KrCurrentCommandState();
  return state != nullptr ? &state->print : nullptr;
}

// Appends `page` while the list has room; false when it is full.
bool Append(ViewerPageList* list, int64_t page) {
  if (static_cast<int32_t>(list->pages.size()) >= kViewerPageListMax) return false;
  if (page < 1 || page > INT32_MAX) return true;  // no such page: nothing to print
  list->pages.push_back(static_cast<int32_t>(page));
  return true;
}

}  // namespace

// `digits` must have room for kMaxDigits + 1 bytes, because the whole buffer is cleared whatever
// the count.
int64_t ViewerTakeNumber(char* digits, int32_t* count) {
  int64_t value = 0;
  const int32_t n = count != nullptr ? *count : 0;
  for (int32_t i = 0; i < n && i < kMaxDigits; ++i) value = value * 10 + (digits[i] - '0');
  std::memset(digits, 0, kMaxDigits + 1);
  if (count != nullptr) *count = 0;
  return value;
}

ViewerPageList* ViewerParsePageRange(const char* text) {
  if (text == nullptr || *text == 0) return nullptr;
  ViewerPageList* list = nullptr;
  try {
    list = new ViewerPageList();
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  char digits[kMaxDigits + 1] = {};
  int32_t count = 0;
  bool invalid = false;
  int64_t start = -1;  // the pending range's first page
  bool room = true;
  // A pending number taken as by a comma.
  auto close = [&]() {
    if (count == 0) return;
    const int64_t n = ViewerTakeNumber(digits, &count);
    if (start < 0) {
      room = Append(list, n);
    } else {
      // Both ends are included: "5-7" adds 5, 6 and 7, while "7-5" adds nothing. A full list ends
      // the loop early.
      for (int64_t p = start; p <= n && room; ++p) room = Append(list, p);
      start = -1;
    }
  };
  for (const char* c = text; *c != 0 && room; ++c) {
    if (*c >= '0' && *c <= '9') {
      // Digits past the fifteenth are dropped.
      if (!invalid && count < kMaxDigits) digits[count++] = *c;
    } else if (*c == ' ') {
      // A space does not close a pending number, so "1 2" reads as 12.
      invalid = false;
    } else if (*c == ',') {
      close();
      invalid = false;
    } else if (*c == '-') {
      if (count != 0) {
        const int64_t n = ViewerTakeNumber(digits, &count);
        // The first start is kept, so "1-3-5" becomes 1 to 5.
        if (start < 0) start = n;
      }
      invalid = false;
    } else {
      // Digits are now skipped until a space, comma or hyphen: "2x5,7" gives 2 and 7.
      invalid = true;
    }
  }
  // The last number has no comma after it, so it is taken here.
  if (room) close();
  if (list->pages.empty()) {
    delete list;
    return nullptr;
  }
  return list;
}

int32_t ViewerNextPrintPage(const ViewerPageList* list) {
  KrPrintRequest* r = Request();
  if (r == nullptr) return 0;
  // The cursor counts from 1. With pages 4 and 9, cursor 2 returns 9 and moves to 3, and the next
  // call returns 0.
  const int32_t c = r->nCursor > 0 ? r->nCursor : 1;
  if (c == INT32_MAX) return 0;  // the cursor cannot step past it: the walk ends
  if (list == nullptr) {
    r->nCursor = c + 1;
    return c;
  }
  if (c <= static_cast<int32_t>(list->pages.size())) {
    r->nCursor = c + 1;
    return list->pages[static_cast<size_t>(c - 1)];
  }
  r->nCursor = c;
  return 0;
}

// Without a print request the notice still goes out, with job code and mode 0.
int32_t ViewerPostPageImage(const char* name, int32_t status, int32_t page, int32_t,
                            KrEventProcessFn callback) {
  KrPrintRequest* r = Request();
  KrPrintPageNotice notice{};
  notice.nDone = status;
  notice.nNumber = page;
  notice.pData = name;
  notice.nMode = r != nullptr ? static_cast<int32_t>(r->nFlags & kPrintOutputMask) : 0;
  return PostEngineCall(40, 16, r != nullptr ? r->nJobCode : 0, callback, &notice);
}

int32_t ViewerHookFalse(...) { return 0; }
int32_t ViewerHookTrue(...) { return 1; }
int32_t ViewerIsSet(const void* pointer) { return pointer != nullptr ? 1 : 0; }
