// The stored page records of a viewer file's pages: the page table (the page
// cache, one entry a page) keeps each page's serialised page list, read from
// the file once, and the page's thumbnail made from it.
#pragma once

#include <cstdint>

struct KrDocView;
class KrObjectList;
class KrRecordView;

// Page `page`'s page list read anew (the caller owns it): from the page's
// stored record when it has one, else from the file's page block; null for
// a document without page lists or a page it lacks.
KrObjectList* ViewerReadPageList(KrDocView* document, int32_t page);
// The viewer document of a viewer file's view (null for other documents)
// and its page count.
KrRecordView* ViewerRecordModel(KrDocView* document);
int32_t ViewerRecordPageCount(KrDocView* document, const KrRecordView* model);
// The page list of a stored block (its first two words: the offset and the
// length of its data), or null when the words do not describe its data.
KrObjectList* ViewerParseStoredRecord(KrRecordView* model, const uint8_t* block);
