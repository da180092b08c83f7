// The viewer's annotation entries: flat records in page units (300-dpi
// pixels from the page's top-left corner) that the controller walks,
// hit-tests and hands to the host. The store builds a page's entries from
// its PDF annotations on first use and keeps them per page.
#pragma once

#include <cstdint>

#include "pdf/base/PdfMem.h"

class PdfDict;
class PdfDocBackend;
class PdfHashTable;
class PdfXRef;

// A small list of values: its kind says what the elements are and how they
// are released.
enum : uint32_t {
  kPdfValueView = 0,     // elements owned elsewhere
  kPdfValueBlock = 3,    // one block of plain elements
  kPdfValueEntries = 4,  // pointers to owned PdfAnnotEntry records
  kPdfValueObjects = 5,  // pointers to owned PdfValueArray lists
};

struct PdfValueArray {
  uint32_t kind;
  void* data;
  int32_t count;
  int32_t elementSize;

  // Kind 6 and above are stored as 0.
  static void init(PdfValueArray* array, uint32_t kind);
  // Frees the elements as the kind says, then empties the array.
  static void clear(PdfValueArray* array);
  static void destroy(PdfValueArray* array);
  // Appends one element of `size` bytes (every element of an array has the
  // size of the first); false without memory (error word -1).
  static bool append(PdfValueArray* array, const void* element, int32_t size);
};

// A rectangle of an entry: left, top, right, bottom in page units.
struct PdfAnnotRect {
  float left, top, right, bottom;
};
struct PdfAnnotPoint {
  float x, y;
};

// Geometry kinds: how an entry's rectangles are read.
enum : int32_t {
  kPdfAnnotGeometryText = 1,  // text markups: the rectangles of the marked text
  kPdfAnnotGeometryRects = 3, // the stored rectangles themselves
};

class PdfAnnotEntry : public PdfHeapObject {
 public:
  PdfAnnotEntry(int32_t page, int32_t geometryKind, int32_t kind, uint32_t color);
  ~PdfAnnotEntry();
  PdfAnnotEntry(const PdfAnnotEntry&) = delete;
  PdfAnnotEntry& operator=(const PdfAnnotEntry&) = delete;

  // A Text note at `rect`.
  static PdfAnnotEntry* makeNote(int32_t page, const PdfAnnotRect& rect, uint32_t color,
                                 float opacity, const char* name, int32_t creationTime);
  // An entry of one rectangle (x, y, width and height truncated); a link's
  // entry takes over its action (may be null).
  static PdfAnnotEntry* makeRect(int32_t page, const PdfAnnotRect& rect, int32_t geometryKind,
                                 int32_t kind, uint32_t color, int32_t word,
                                 class PdfLinkAction* action = nullptr);
  // Ink or a shape: takes over `paths` (kind 5 of point lists; emptied) and
  // stores their bounding rectangle.
  static PdfAnnotEntry* makePaths(int32_t page, PdfValueArray* paths, int32_t kind,
                                  uint32_t color, int32_t borderWidth, float opacity,
                                  const char* name, int32_t creationTime, int32_t word);
  // A deep copy (rectangles, paths, name and texts); null without memory.
  static PdfAnnotEntry* clone(const PdfAnnotEntry& source);
  // Whether `other` stands for the same annotation as this one.
  bool sameAnnotation(const PdfAnnotEntry* other) const;

  // Texts: a UTF-16BE text (FE FF first) is stored as UTF-8, other bytes as
  // they are. Nothing happens for no bytes.
  void setContents(const char* bytes, int32_t length) { setText(&m_contents, bytes, length); }
  void setTitle(const char* bytes, int32_t length) { setText(&m_title, bytes, length); }
  void setSubject(const char* bytes, int32_t length) { setText(&m_subject, bytes, length); }
  const char* getContents() const { return m_contents; }
  const char* getTitle() const { return m_title; }
  const char* getSubject() const { return m_subject; }
  // Takes over a copy of `name` (the entry's unique name).
  void setName(const char* name);
  const char* name() const { return m_name; }

  int32_t page() const { return m_page; }
  int32_t kind() const { return m_kind; }
  int32_t geometryKind() const { return m_geometryKind; }
  uint32_t color() const { return m_color; }
  float opacity() const { return m_opacity; }
  int32_t borderWidth() const { return m_borderWidth; }
  int32_t creationTime() const { return m_creationTime; }
  int32_t objectNumber() const { return m_objNum; }
  int32_t objectGeneration() const { return m_objGen; }
  void setObject(int32_t num, int32_t gen) { m_objNum = num, m_objGen = gen; }
  int32_t attribute(int i) const { return i >= 0 && i < 3 ? m_attributes[i] : 0; }
  void setAttribute(int i, int32_t value) {
    if (i >= 0 && i < 3) m_attributes[i] = value;
  }

  // Whether the PDF annotation brings its own appearance (the page then
  // draws it; the viewer draws only those without).
  bool hasAppearance() const { return m_hasAppearance != 0; }
  void setHasAppearance(bool on) { m_hasAppearance = on ? 1 : 0; }

  // The entry's own drawing (a display item the overlay code made), taken
  // over with its word; the previous one is released. Released with the
  // entry; a clone has none.
  void setDrawing(class PdfDisplayItem* item, int32_t word);
  const class PdfDisplayItem* drawing() const { return m_drawing; }
  int32_t drawingWord() const { return m_drawingWord; }

  // A link's action (owned; a clone has none).
  const class PdfLinkAction* linkAction() const { return m_linkAction; }
  // Whether the marked text runs down the page (its rectangles then give
  // their corners column-wise); copied with the rectangles.
  bool isVerticalText() const { return m_verticalText != 0; }
  void setVerticalText(bool on) { m_verticalText = on ? 1 : 0; }

  int32_t rectCount() const { return m_rects.count; }
  const PdfAnnotRect* rectAt(int32_t i) const {
    return i >= 0 && i < m_rects.count ? static_cast<const PdfAnnotRect*>(m_rects.data) + i
                                       : nullptr;
  }
  bool addRect(const PdfAnnotRect& rect) {
    return PdfValueArray::append(&m_rects, &rect, sizeof rect);
  }
  int32_t pathCount() const { return m_paths.count; }
  // Every rectangle and point moved by (dx, dy) page units.
  void moveBy(float dx, float dy);
  // The points of path i and their count in *count.
  const PdfAnnotPoint* pathAt(int32_t i, int32_t* count) const;

 private:
  void setText(char** field, const char* bytes, int32_t length);

  int32_t m_page;
  PdfValueArray m_rects;  // kind 3 of PdfAnnotRect
  PdfValueArray m_paths;  // kind 5 of point lists
  int32_t m_borderWidth = 1;
  int32_t m_creationTime = 0;
  int32_t m_geometryKind;
  int32_t m_kind;
  uint32_t m_color;
  char* m_name = nullptr;
  int32_t m_objGen = 0, m_objNum = 0;
  float m_opacity = 1.0f;
  char* m_contents = nullptr;
  char* m_title = nullptr;
  char* m_subject = nullptr;
  int32_t m_attributes[3] = {0, 0, 0};
  uint8_t m_hasAppearance = 0;
  class PdfDisplayItem* m_drawing = nullptr;  // owned
  int32_t m_drawingWord = 0;
  class PdfLinkAction* m_linkAction = nullptr;  // owned
  uint8_t m_verticalText = 0;
};

// What the controller tells of one annotation: where it is (page, index on
// the page), its geometry kind and first rectangle (page units), the entry
// itself, and the words the host's annotation record carries.
struct PdfAnnotInfo {
  int32_t page;
  int32_t index;
  int32_t geometryKind;
  PdfAnnotRect rect;
  const PdfAnnotEntry* entry;
  int32_t valid;  // 1 when filled
  int32_t icon;
  int32_t state;
  uint32_t color;
  uint32_t interiorColor;
  int32_t kind;
  float opacity;
  int32_t words[4];  // border style, border width, creation time, line endings
};

class PdfAnnotStore : public PdfHeapObject {
 public:
  explicit PdfAnnotStore(PdfDocBackend* backend);
  ~PdfAnnotStore();
  PdfAnnotStore(const PdfAnnotStore&) = delete;
  PdfAnnotStore& operator=(const PdfAnnotStore&) = delete;

  // Destroys every entry; unless `final`, an empty table is made again.
  void clear(bool final);
  // Always on: the engine's annotation switch that would turn it off is set
  // by nothing the host can reach, so annotations always load and show.
  bool isEnabled() const { return true; }
  bool hasPage(int32_t page) const;
  bool isModified() const { return m_modified != 0; }
  void clearModified() { m_modified = 0; }

  // The entries of `page` (loaded on first ask) as pointers in `out`:
  // all of them as a view on the store's list (kind 0), or with `filtered`
  // the kinds the viewer shows (links only with `withLinks`) as a block of
  // their own (kind 3). The entries stay the store's; the caller clears
  // `out`. False when the page has no entries.
  bool getPageAnnots(int32_t page, bool filtered, bool withLinks, PdfValueArray* out);
  // Builds the entries of `page` from its PDF annotations when it has none
  // yet: 1 when a list was stored.
  int32_t loadPage(int32_t page);
  // The list of `page` without loading it, or null.
  const PdfValueArray* pageList(int32_t page) const;
  // Appends `entry` to its page (taken over) and marks the store modified;
  // the document's store also writes the matching PDF annotation into the
  // document (its object number goes into the entry).
  bool addEntry(PdfAnnotEntry* entry);
  // Takes `entry` out of its page's list (and its PDF annotation, with a
  // note's pop-up, out of the document) and destroys it.
  bool removeEntry(PdfAnnotEntry* entry);
  // Moves `entry` and its PDF annotation by (dx, dy) page units.
  bool moveEntry(PdfAnnotEntry* entry, float dx, float dy);
  // The text of `entry` and of its PDF annotation: 0 contents, 1 title, 2
  // subject (UTF-8).
  bool setEntryText(PdfAnnotEntry* entry, int32_t which, const char* utf8);
  // The PDF annotation of a written entry (lent), or null.
  class PdfAnnot* findAnnot(const PdfAnnotEntry* entry) const;

  // "Annotation_" + the kind's prefix + page + "page(" + object number + ")".
  static char* uniqueName(int32_t page, int32_t kind, int32_t objectNumber);
  // The entry of the annotation dictionary `dict` on `page`, or null.
  PdfAnnotEntry* buildEntry(int32_t page, PdfXRef* xref, PdfDict* dict, int32_t objectNumber);

  // PDF user space <-> page units of `page`; rectangles come back ordered.
  bool pdfRectToPage(int32_t page, const PdfAnnotRect& in, PdfAnnotRect* out) const;
  bool pdfPointToPage(int32_t page, PdfAnnotPoint in, PdfAnnotPoint* out) const;
  bool pageRectToPdf(int32_t page, const PdfAnnotRect& in, PdfAnnotRect* out) const;
  bool pagePointToPdf(int32_t page, PdfAnnotPoint in, PdfAnnotPoint* out) const;

  // At most this many entries are kept a page.
  static constexpr int32_t kMaxEntriesPerPage = 10000;

 private:
  PdfValueArray* listOf(int32_t page, bool create);
  // The PDF annotation of a new entry, added to its page; false when none
  // was made (kinds the document does not take).
  bool writeAnnotation(PdfAnnotEntry* entry);
  void writeTextMarkup(PdfAnnotEntry* entry, class PdfPage* page, class PdfCatalog* catalog);
  // The page's drawing made afresh (its annotations changed).
  void pageChanged(int32_t page);

  PdfDocBackend* m_backend;
  PdfHashTable* m_pages = nullptr;
  uint8_t m_modified = 0;
};
