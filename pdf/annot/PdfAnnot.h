// The annotations of a page as the page display draws them: one object per
// entry of the page's "Annots" array, with its kind (from "Subtype"), its
// flags, rectangle, colour, border and the normal appearance chosen by its
// appearance state. Drawing an annotation runs that appearance over its
// rectangle through the page's interpreter.
#pragma once

#include <cstdint>

#include "pdf/base/PdfMem.h"
#include "pdf/base/PdfObject.h"
#include "pdf/gfx/PdfGfx.h"

class PdfXRef;
class PdfCatalog;
class PdfDict;

// Annotation kinds (the codes the viewer and the annotation store share).
enum PdfAnnotKind : int32_t {
  kPdfAnnotOther = 0,
  kPdfAnnotHighlight = 2,
  kPdfAnnotUnderline = 3,
  kPdfAnnotPolygon = 7,
  kPdfAnnotPolyLine = 8,
  kPdfAnnotLink = 9,
  kPdfAnnotFreeText = 10,
  kPdfAnnotSquiggly = 11,
  kPdfAnnotStrikeOut = 12,
  kPdfAnnotStamp = 13,
  kPdfAnnotCaret = 14,
  kPdfAnnotInk = 15,
  kPdfAnnotPopup = 16,
  kPdfAnnotFileAttachment = 17,
  kPdfAnnotSound = 18,
  kPdfAnnotMovie = 19,
  kPdfAnnotWidget = 20,
  kPdfAnnotScreen = 21,
  kPdfAnnot3D = 25,
  kPdfAnnotText = 26,
  kPdfAnnotLine = 27,
  kPdfAnnotSquare = 28,
  kPdfAnnotCircle = 29,
};

// Annotation flags ("F").
enum : uint32_t {
  kPdfAnnotFlagInvisible = 1,
  kPdfAnnotFlagHidden = 2,
  kPdfAnnotFlagPrint = 4,
  kPdfAnnotFlagNoRotate = 16,
  kPdfAnnotFlagNoView = 32,
};

// The kind code of a Subtype name (0 for unknown names and none).
int32_t PdfAnnotKindOf(const char* subtype);

class PdfAnnot : public PdfHeapObject {
 public:
  // Reads `dict` (the annotation's dictionary); `ref` is its reference in
  // the Annots array, or null for a direct dictionary.
  PdfAnnot(PdfXRef* xref, PdfDict* dict, const PdfObject* ref);
  virtual ~PdfAnnot();
  PdfAnnot(const PdfAnnot&) = delete;
  PdfAnnot& operator=(const PdfAnnot&) = delete;

  // False when the dictionary has no usable rectangle.
  bool isOk() const { return m_ok != 0; }
  int32_t kind() const { return m_kind; }
  uint32_t flags() const { return m_flags; }
  const float* rect() const { return m_rect; }
  // The border's width (1 when the annotation names no border).
  float borderWidth() const { return m_hasBorder ? m_border.width : 1.0f; }
  int32_t refNum() const { return m_refNum; }
  int32_t refGen() const { return m_refGen; }
  bool hasAppearance() const { return m_appearance.isStream(); }
  // Whether the annotation shows on the screen (printing: on paper).
  bool isShown(bool printing) const;
  // Draws the normal appearance over the rectangle (and the border of a
  // link that asks for one) with `gfx`, set up for the page.
  virtual void draw(PdfGfx* gfx, bool printing);

  void incRef() { ++m_refCount; }
  void decRef();

 private:
  void readBorder(PdfDict* dict);
  void readAppearance(PdfDict* dict);

  int32_t m_refCount = 1;
  int32_t m_kind = kPdfAnnotOther;
  uint32_t m_flags = 0;
  float m_rect[4] = {0, 0, 0, 0};
  float m_color[4] = {0, 0, 0, 0};
  int32_t m_colorCount = 0;
  PdfAnnotBorderStyle m_border;
  float m_dash[8] = {};
  uint8_t m_hasBorder = 0;
  int32_t m_refNum = -1, m_refGen = -1;
  uint8_t m_ok = 0;
  PdfObject m_appearance;  // owned: the chosen normal appearance stream, or null
};

class PdfAnnotList : public PdfHeapObject {
 public:
  // One annotation per dictionary entry of `annots` (an array or a
  // reference to one); at most kMaxAnnots are kept.
  PdfAnnotList(PdfXRef* xref, PdfCatalog* catalog, PdfObject* annots);
  ~PdfAnnotList();
  PdfAnnotList(const PdfAnnotList&) = delete;
  PdfAnnotList& operator=(const PdfAnnotList&) = delete;

  static constexpr int32_t kMaxAnnots = 100000;
  int32_t getCount() const { return m_count; }
  PdfAnnot* get(int32_t i) const { return i >= 0 && i < m_count ? m_annots[i] : nullptr; }
  // Appends a usable annotation and takes a reference on it.
  bool add(PdfAnnot* annot);
  // Drops the first annotation whose own reference is (num, gen).
  void remove(int32_t num, int32_t gen);

 private:
  PdfAnnot** m_annots = nullptr;
  int32_t m_count = 0, m_capacity = 0;
};
