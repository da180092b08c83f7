// One leaf of the page tree: its inherited attributes (boxes, rotation,
// resources) and its "Annots", "Contents" and "Thumb" entries.
#pragma once

#include <cstdint>

#include "pdf/base/PdfMem.h"
#include "pdf/base/PdfObject.h"

class PdfAnnot;
class PdfCatalog;
class PdfDict;
class PdfPageAnnots;
class PdfGfx;
class PdfOutputDevice;
class PdfXRef;

using PdfAbortCheckFn = bool (*)(void* data);
// Asked for each annotation before it is drawn; false skips it.
using PdfAnnotFilter = bool (*)(void* annot, void* data);

// x1 <= x2 and y1 <= y2, default user space.
struct PdfBox {
  float x1, y1, x2, y2;
};

class PdfPageAttrs : public PdfHeapObject {
 public:
  // Inherits boxes, rotation and resources from `parent` (may be null).
  PdfPageAttrs(const PdfPageAttrs* parent, PdfDict* dict);
  ~PdfPageAttrs();
  PdfPageAttrs(const PdfPageAttrs&) = delete;
  PdfPageAttrs& operator=(const PdfPageAttrs&) = delete;

  // An array of four numbers, not all zero, stored ordered; false (box
  // unchanged) otherwise.
  static bool readBox(PdfDict* dict, const char* key, PdfBox* box);
  // Clamps every coordinate of `box` into `mediaBox`.
  static void clipBoxes(PdfBox* box, const PdfBox* mediaBox);

  const PdfBox* getMediaBox() const { return &m_mediaBox; }
  const PdfBox* getCropBox() const { return &m_cropBox; }
  bool isCropped() const { return m_haveCropBox != 0; }
  const PdfBox* getBleedBox() const { return &m_bleedBox; }
  const PdfBox* getTrimBox() const { return &m_trimBox; }
  const PdfBox* getArtBox() const { return &m_artBox; }
  int32_t getRotate() const { return m_rotate; }
  PdfObject* getLastModified() { return &m_lastModified; }
  PdfObject* getBoxColorInfo() { return &m_boxColorInfo; }
  PdfObject* getGroup() { return &m_group; }
  PdfObject* getMetadata() { return &m_metadata; }
  PdfObject* getPieceInfo() { return &m_pieceInfo; }
  PdfObject* getSeparationInfo() { return &m_separationInfo; }
  // Null when no "Resources" dictionary is in effect.
  PdfDict* getResourceDict() { return m_resources.isDict() ? m_resources.dict : nullptr; }

 private:
  PdfBox m_mediaBox;
  PdfBox m_cropBox;
  int32_t m_haveCropBox;
  PdfBox m_bleedBox;
  PdfBox m_trimBox;
  PdfBox m_artBox;
  int32_t m_rotate;
  PdfObject m_lastModified;
  PdfObject m_boxColorInfo;
  PdfObject m_group;
  PdfObject m_metadata;
  PdfObject m_pieceInfo;
  PdfObject m_separationInfo;
  PdfObject m_resources;
};

// The link annotations of a page, each held by one reference.
class PdfLinks : public PdfHeapObject {
 public:
  PdfLinks() = default;
  ~PdfLinks();
  PdfLinks(const PdfLinks&) = delete;
  PdfLinks& operator=(const PdfLinks&) = delete;
  // Takes a reference on `link`; false (error word -1) when the list
  // cannot grow.
  bool add(PdfAnnot* link);
  int32_t count() const { return m_count; }
  PdfAnnot* at(int32_t i) const { return i >= 0 && i < m_count ? m_links[i] : nullptr; }

 private:
  PdfAnnot** m_links = nullptr;
  int32_t m_count = 0, m_capacity = 0;
};

class PdfPage : public PdfHeapObject {
 public:
  // Holds one reference of `pageDict`; takes over `attrs`.
  PdfPage(PdfXRef* xref, int32_t num, PdfDict* pageDict, int32_t refNum, int32_t refGen,
          PdfPageAttrs* attrs);
  ~PdfPage();
  PdfPage(const PdfPage&) = delete;
  PdfPage& operator=(const PdfPage&) = delete;

  bool isOk() const { return m_ok != 0; }
  int32_t getNum() const { return m_num; }
  int32_t getRefNum() const { return m_refNum; }
  int32_t getRefGen() const { return m_refGen; }
  PdfPageAttrs* getAttrs() { return m_attrs; }
  const PdfBox* getMediaBox() const { return m_attrs->getMediaBox(); }
  const PdfBox* getCropBox() const { return m_attrs->getCropBox(); }
  int32_t getRotate() const { return m_attrs->getRotate(); }
  PdfDict* getPageDict() { return m_pageDict.dict; }
  // Not resolved: a reference, an array or null.
  PdfObject* getAnnotsNF() { return &m_annots; }
  PdfObject* getContentsNF() { return &m_contents; }
  PdfObject* getThumbNF() { return &m_thumb; }
  // Resolved copies for the caller (who frees them).
  PdfObject* getAnnotsObject(PdfObject* dst);
  PdfObject* getContents(PdfObject* dst);
  // The page's annotations, read on first use and kept (lent); null
  // without memory.
  PdfPageAnnots* getAnnots(PdfCatalog* catalog);
  // Adds an annotation the viewer made (its object is in the table) to
  // Annots and to the list, and tells it its page.
  bool addAnnot(PdfAnnot* annot, PdfCatalog* catalog);
  // Takes annotation (num, gen) out of Annots and the list and frees its
  // entry of the table.
  void removeAnnot(int32_t num, int32_t gen);
  // The page's link annotations in list order (a new list the caller
  // deletes); null without memory.
  PdfLinks* getLinks(PdfCatalog* catalog);

  // Draws the page: 1 when its contents ran, 0 otherwise.
  int32_t display(PdfOutputDevice* out, float hDPI, float vDPI, int32_t rotate, bool useMediaBox,
                  bool crop, bool printing, bool skipAnnots, bool annotsOnly, bool markupFirst,
                  PdfCatalog* catalog, PdfAbortCheckFn abortCheck, void* abortData,
                  PdfAnnotFilter annotFilter, void* filterData);
  // The same for a slice (device pixels; width or height below 0: the whole page).
  int32_t displaySlice(PdfOutputDevice* out, float hDPI, float vDPI, int32_t rotate,
                       bool useMediaBox, bool crop, int32_t sliceX, int32_t sliceY, int32_t sliceW,
                       int32_t sliceH, bool printing, bool skipAnnots, bool annotsOnly,
                       bool markupFirst, PdfCatalog* catalog, PdfAbortCheckFn abortCheck,
                       void* abortData, PdfAnnotFilter annotFilter, void* filterData);
  // The page box of a slice at rotation r (already combined with the
  // page's); *crop is cleared when nothing is left to clip. Also sets
  // m_visibleRect.
  void makeBox(float hDPI, float vDPI, int32_t r, bool useMediaBox, bool upsideDown, int32_t sliceX,
               int32_t sliceY, int32_t sliceW, int32_t sliceH, PdfBox* box, bool* crop);
  // A new interpreter set up for the page, or null.
  PdfGfx* makeGfx(PdfOutputDevice* out, float hDPI, float vDPI, int32_t r, const PdfBox* box,
                  bool crop, PdfCatalog* catalog, PdfAbortCheckFn abortCheck, void* abortData);

  float m_visibleRect[4];

 private:
  PdfXRef* m_xref;
  PdfObject m_pageDict;
  int32_t m_refNum;
  int32_t m_refGen;
  int32_t m_num;
  PdfPageAttrs* m_attrs;
  PdfObject m_annots;
  PdfObject m_contents;
  PdfObject m_thumb;
  int32_t m_ok;
  PdfPageAnnots* m_annotList = nullptr;  // owned
};
