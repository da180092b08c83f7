// The page cache of a view and the viewer's page rendering. For every page
// the cache keeps a serialised copy of its page record (so that turning back
// does not load it again) and a small zlib-compressed thumbnail. Only the
// pages within the cache window around the current page keep their records,
// so memory stays bounded however many pages are viewed.
//
// The table lives in the view (m_pPageTable, m_nPageTableCount): one entry a
// page, 1-based page numbers everywhere.
#pragma once

#include <cstdint>

struct KrDocView;
class KrDib;

// One entry of the page table.
struct PageCacheEntry {
  // Record buffer: null nothing cached; kPageNotCached a page that is loaded
  // each time it is shown (not cacheable, or caching failed).
  uint8_t* pRecord;
  uint8_t* pThumbnail;  // thumbnail buffer or null
  int32_t nPageW;       // page size in device units, 0 until known
  int32_t nPageH;
  // The page's own size in twips (its page record's), 0 until it was read:
  // the strip of pages places a page by it before loading the page again.
  int32_t nPageTwipsW;
  int32_t nPageTwipsH;
  int32_t nWords[4];       // where the two-page preview drew the page
  uint8_t nThumbFailures;  // at 2 no further thumbnail is tried
};

// The all-ones record pointer.
inline uint8_t* PageCacheNotCached() { return reinterpret_cast<uint8_t*>(~uintptr_t{0}); }

// Buffer layouts (one heap block each; four little-endian 32-bit words, then data).
// Record:    [0] 16 (data offset) [1] data length [2] load status [3] attached object
// Thumbnail: [0] 16 [1] compressed length [2] uncompressed length [3] width | height << 16
constexpr int32_t kPageCacheHeader = 16;

// Writes a page record into `out` (capacity bytes): the bytes written, 0 on
// failure. Installed by the record documents' page code; none for pages that
// are not record documents.
typedef int32_t (*PageRecordWriter)(const void* record, uint8_t* out, int32_t capacity);
typedef int32_t (*PageRecordLength)(const void* record);

class PageCache {
 public:
  // Sizes the table for exactly `pages` entries (entries beyond it freed);
  // the view's own growth goes through ViewerResizePageCache. 1, or 0 when
  // the table cannot be made (the old one kept).
  static int32_t resize(KrDocView* view, int32_t pages);
  // Frees every entry and the table.
  static void destroy(KrDocView* view);
  static PageCacheEntry* entry(KrDocView* view, int32_t page);

  // Frees the thumbnail (clearing the failure count) and, unless keepRecord,
  // the record buffer. Pages outside 1 .. count are ignored.
  static void freePage(KrDocView* view, int32_t page, int32_t keepRecord);
  // Stores a serialised copy of `record`: 1 stored, 0 not (the entry then
  // holds kPageNotCached when the copy failed).
  static int32_t storeRecord(KrDocView* view, const void* record, int32_t page, void* attached);
  // The data of a valid cached record, its length and load status; null when none.
  static const uint8_t* recordData(KrDocView* view, int32_t page, int32_t* length,
                                   int32_t* loadStatus);
  // Frees the records (and thumbnails) of pages outside the cache window.
  static void evictFar(KrDocView* view, int32_t currentPage);
  static int32_t storeThumbnail(KrDocView* view, int32_t page, const KrDib* image);
  static int32_t loadThumbnail(KrDocView* view, KrDib* image, int32_t page);
  // A new image (caller owns) or null.
  static KrDib* getThumbnail(KrDocView* view, int32_t page);
  // Hands `image` in as the page's cached image: kept compressed at its own
  // size (which becomes the entry's page size), whatever the thumbnail
  // switch; getThumbnail gives it back. 1 stored.
  static int32_t storePage(KrDocView* view, int32_t page, const KrDib* image);

  static void setRecordSerializer(PageRecordLength length, PageRecordWriter writer);
};

// Renders page *page of the view's document into the view (the page number
// may be lowered to the last page): the view's page record (the word
// processor's page for word documents), or null when nothing was loaded.
void* ViewerRenderPage(KrDocView* view, int32_t* page, int32_t option, int32_t flags);
// Renders the view's current page when the view has none bound: the view,
// or null when the page could not be loaded.
KrDocView* ViewerRenderCurrentPage(KrDocView* view);
// Stores a scaled copy of `image` as the page's thumbnail; without one,
// paints the view's page record into a thumbnail (ViewerMakeThumbnail).
int32_t ViewerThumbnailFromImage(KrDocView* view, int32_t page, const KrDib* image);
// Paints the page list `record` of page `page` into a thumbnail and stores
// it: with the thumbnail switch on, no thumbnail yet and fewer than two
// failed tries; a failed paint counts one try, a sheet page (painted by its
// frame) two. 1 stored.
int32_t ViewerMakeThumbnail(KrDocView* view, void* record, int32_t page);
// Makes the thumbnail of page `page` from its cached record buffer (the
// page list read back from it); a sheet's page counts two failed tries.
// 1 stored.
int32_t ViewerThumbnailFromRecord(KrDocView* view, const uint8_t* record, int32_t page);
// Makes sure page `page` has a cached record and a thumbnail: from its
// cached record, else (the viewer's own pages) by reading the page; 0 for a
// view without a document or a word-processor document still loading.
int32_t ViewerPreparePageThumbnail(KrDocView* view, int32_t page, int32_t nearFlag);
