// The page list of a print or export run, taken from the host's page-range
// text, and the print run's small services: the next page to print and the
// page notification to the host's print callback.
#pragma once

#include <cstdint>
#include <vector>

#include "viewer/host/KrHostMessage.h"

// Pages in the order the text names them (duplicates kept).
struct ViewerPageList {
  std::vector<int32_t> pages;
};

// Longest list a page-range text makes: a range reaching further is cut
// here (a text such as "1-999999999" would otherwise ask for gigabytes).
constexpr int32_t kViewerPageListMax = 65536;

// The list of `text` ("1,3,5-7"); null for a null or empty text, and when
// the text names no page (the caller owns the list).
ViewerPageList* ViewerParsePageRange(const char* text);
// The value of up to 15 digits in `digits` (count in *count); the buffer is
// cleared and the count set to 0.
int64_t ViewerTakeNumber(char* digits, int32_t* count);
// The next page of the run: the print request's cursor advances by one;
// without a list every page in turn, with one its next element, 0 past its
// end (the cursor then stays).
int32_t ViewerNextPrintPage(const ViewerPageList* list);
// Tells the print callback about one page: `name` the file written (or
// null), `status` 1 written or 0 failed.
int32_t ViewerPostPageImage(const char* name, int32_t status, int32_t page, int32_t one,
                            KrEventProcessFn callback);
// Painter hooks without work, and the pointer test.
int32_t ViewerHookFalse(...);
int32_t ViewerHookTrue(...);
int32_t ViewerIsSet(const void* pointer);
