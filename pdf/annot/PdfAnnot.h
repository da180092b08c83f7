// The annotations of a PDF page: one object per entry of the page's Annots
// array, of a class chosen by its Subtype, holding a reference to its
// dictionary and a decoded copy of the entries it understands. The
// program's changes go through one setter (setKey) that writes the entry,
// stamps a new modification date and marks the annotation's object changed
// in the table, so that a save writes it. Drawing an annotation draws its
// normal appearance over its rectangle; the markup kinds and form widgets
// build theirs (PdfAnnotAppearance.cpp, PdfWidgetAnnot.cpp).
//
// Objects are reference counted: the page's list holds one reference, the
// viewer may hold more; the last release deletes the object (its
// dictionary lives on in the table).
#pragma once

#include <cstdint>

#include "pdf/annot/PdfAnnotValues.h"
#include "pdf/base/PdfMem.h"
#include "pdf/base/PdfObject.h"

class PdfCatalog;
class PdfDict;
class PdfGfx;
class PdfPageAnnots;
class PdfPopupAnnot;
class PdfString;
class PdfXRef;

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

// Annotation flags (F).
enum : uint32_t {
  kPdfAnnotFlagInvisible = 1,
  kPdfAnnotFlagHidden = 2,
  kPdfAnnotFlagPrint = 4,
  kPdfAnnotFlagNoZoom = 8,
  kPdfAnnotFlagNoRotate = 16,
  kPdfAnnotFlagNoView = 32,
};

// The kind code of a Subtype name (0 for unknown names and none).
int32_t PdfAnnotKindOf(const char* subtype);

class PdfAnnot : public PdfHeapObject {
 public:
  // Reads an annotation dictionary (`ref`: the Annots element, a reference
  // for an indirect annotation, else null or a direct value).
  PdfAnnot(PdfXRef* xref, PdfDict* dict, PdfCatalog* catalog, const PdfObject* ref);
  // A new annotation over `rect` (x1 y1 x2 y2): a dictionary with
  // CreationDate, Type and Rect stored as a new object of the table. The
  // kind's constructor writes Subtype.
  PdfAnnot(PdfXRef* xref, const float rect[4], PdfCatalog* catalog);
  virtual ~PdfAnnot();
  PdfAnnot(const PdfAnnot&) = delete;
  PdfAnnot& operator=(const PdfAnnot&) = delete;

  // The object of one dictionary of a page's Annots array (chosen by
  // Subtype), or null: no Subtype name, a Popup (its parent note in `list`
  // takes its object number), or no memory.
  static PdfAnnot* createFromDict(PdfPageAnnots* list, PdfXRef* xref, PdfDict* dict,
                                  PdfCatalog* catalog, const PdfObject* ref);

  // Draws the normal appearance over the rectangle with `gfx`, set up for
  // the page.
  virtual void draw(PdfGfx* gfx, bool printing);
  // The kinds with an interior colour, line endings, a border effect or
  // clouds answer these; the others have none.
  virtual const PdfColorSpec* interiorColor() const { return nullptr; }
  virtual void setInteriorColor(uint32_t argb) { (void)argb; }
  virtual PdfLineEnding lineEndingStart() const { return kPdfLineEndNone; }
  virtual PdfLineEnding lineEndingEnd() const { return kPdfLineEndNone; }
  virtual const PdfBorderEffectSpec* borderEffect() const { return nullptr; }
  virtual void setCloudy(float intensity) { (void)intensity; }

  void addRef() { ++m_refCount; }
  void release();

  // False when the dictionary lacks what the kind needs (no Rect, ...).
  bool isValid() const { return m_valid != 0; }
  int32_t kind() const { return m_kind; }
  uint32_t flags() const { return m_flags; }
  const float* rect() const { return m_rect; }
  void getRect(float* x1, float* y1, float* x2, float* y2) const;
  // The border's width (1 when the annotation names no border).
  float borderWidth() const { return m_border != nullptr ? m_border->width() : 1.0f; }
  const PdfBorderSpec* border() const { return m_border; }
  const PdfColorSpec* color() const { return m_color; }
  // 0xAARRGGBB; without a colour the kind's default (0 for most kinds).
  uint32_t getDisplayColor() const;
  const PdfString* contents() const { return m_contents; }
  const PdfString* subject() const { return m_subject; }
  const PdfString* title() const { return m_title; }
  const PdfString* modified() const { return m_modDate; }
  const PdfString* uniqueName() const { return m_name; }
  float opacity() const { return m_opacity; }
  int32_t pageIndex() const { return m_pageIndex; }
  // The annotation's own object (0, 0 for a direct dictionary).
  int32_t refNum() const { return m_refNum; }
  int32_t refGen() const { return m_refGen; }
  PdfDict* dict() const;
  PdfXRef* xref() const { return m_xref; }
  // The chosen normal appearance: a reference, a stream built by the
  // program, or null.
  const PdfObject* appearance() const { return &m_appearance; }
  bool hasAppearance() const { return !m_appearance.isNull() && !m_appearance.isNone(); }
  // Hidden, and printing / NoView tests.
  bool isVisible(bool printing) const;

  // The common write path: a new modification date (M), the entry, and
  // the dictionary stored again under the object's number.
  void setKey(const char* key, PdfObject* value);
  void setOpacity(float a);
  void setColor(uint32_t argb);
  // Takes `spec` over; null only forgets the colour in memory.
  void setColorSpec(PdfColorSpec* spec);
  void setBorderWidth(float w);
  void setBorderDash(float w, int32_t count, const float* dashes);
  void setPage(const PdfObject* pageRef, int32_t index);
  // UTF-8 text, or null for an empty entry.
  void setSubject(const char* utf8);
  void setTitle(const char* utf8);
  void setContents(const char* utf8);
  // Moves the annotation by (dx, dy) in PDF space: Rect and the kind's own
  // points (QuadPoints, Vertices, L, InkList, CL) through setKey.
  virtual void moveBy(float dx, float dy);
  // Stores the normal appearance `form` (a stream with nested forms
  // direct) as objects of the table and sets AP /N to it directly in the
  // dictionary (no date, no change mark): other readers see it.
  bool storeAppearance(PdfObject* form);
  // Replaces the normal appearance kept in memory (takes `form` over).
  void setAppearance(PdfObject* form);

  // The content buffer while an appearance is being built.
  PdfString* content() { return m_content; }
  bool startContent();
  void dropContent();
  // Appearance helpers (operators appended to the content buffer).
  void appendColorOp(const PdfColorSpec* color, bool fill);
  void appendCircle(float cx, float cy, float r, bool fill);
  void appendUpperArc(float cx, float cy, float r);
  void appendLowerArc(float cx, float cy, float r);
  // The content buffer as a form XObject (Length, Subtype, BBox, Group
  // with `group`, Resources when given; `matrix` when given) into *out.
  bool createForm(const float bbox[4], bool group, PdfObject* resources, PdfObject* out,
                  const float* matrix = nullptr);
  // Resources: ExtGState `state` (CA and ca unless 1, BM when given) and
  // XObject `formName` (takes `form` over).
  bool createResources(const char* formName, PdfObject* form, const char* state, float alpha,
                       const char* blend, PdfObject* out);

  // A new "D:YYYYMMDDHHmmSS" of now (UTC), or null.
  static PdfString* dateNow();
  // A PDF text string of UTF-8: UTF-16BE with its mark (a new string).
  static PdfString* textString(const char* utf8);

 protected:
  // Draws `appearance` (resolved when a reference) with the border and the
  // colour through the interpreter's form drawing.
  void drawAppearance(PdfGfx* gfx, const PdfObject* appearance, bool withBorder);
  // For kinds the program creates: Subtype set directly, the dictionary
  // stored again.
  void writeSubtype(const char* name);
  void storeDict();

  int32_t m_refCount = 1;
  PdfObject m_dict;  // one reference
  int32_t m_kind = kPdfAnnotOther;
  float m_rect[4] = {0, 0, 1, 1};
  PdfString* m_contents = nullptr;
  int32_t m_pageIndex = 0;
  PdfString* m_subject = nullptr;
  PdfString* m_title = nullptr;
  float m_opacity = 1.0f;
  PdfString* m_name = nullptr;
  PdfString* m_modDate = nullptr;
  uint32_t m_flags = 0;
  int32_t m_unused = 65535;
  PdfObject m_appearance;  // owned
  PdfString* m_appearanceState = nullptr;
  int32_t m_structParent = 0;
  PdfObject m_optionalContent;  // unresolved OC
  PdfXRef* m_xref = nullptr;       // borrowed
  PdfCatalog* m_catalog = nullptr;  // borrowed
  int32_t m_refNum = 0, m_refGen = 0;
  PdfString* m_content = nullptr;  // while an appearance is built
  PdfBorderSpec* m_border = nullptr;
  PdfColorSpec* m_color = nullptr;
  int32_t m_valid = 1;

 private:
  void readCommon(PdfDict* dict);
};

// The markup kinds' common part (T, Popup, CA, CreationDate, IRT, Subj,
// RT, ExData).
class PdfMarkupAnnot : public PdfAnnot {
 public:
  PdfMarkupAnnot(PdfXRef* xref, PdfDict* dict, PdfCatalog* catalog, const PdfObject* ref);
  PdfMarkupAnnot(PdfXRef* xref, const float rect[4], PdfCatalog* catalog);
  ~PdfMarkupAnnot() override;

  float markupOpacity() const { return m_markupOpacity; }
  const PdfString* creationDate() const { return m_creationDate; }
  PdfPopupAnnot* popup() const { return m_popup; }
  int32_t inReplyToNum() const { return m_irtNum; }
  // Links `popup` (taken over) both ways; null only forgets the popup.
  void setPopup(PdfPopupAnnot* popup);

 protected:
  PdfString* m_markupTitle = nullptr;
  PdfPopupAnnot* m_popup = nullptr;  // owned (a reference)
  float m_markupOpacity = 1.0f;
  PdfString* m_creationDate = nullptr;
  int32_t m_irtNum = 0, m_irtGen = 0;
  PdfString* m_markupSubject = nullptr;
  int32_t m_replyType = 0;
  int32_t m_exData = 0;

 private:
  void readMarkup(PdfDict* dict, const PdfObject* ref);
};

// The annotations of one page, each held with one reference.
class PdfPageAnnots : public PdfHeapObject {
 public:
  // One object per usable dictionary of `annots` (an array, or a reference
  // to one); at most kMaxAnnots.
  PdfPageAnnots(PdfXRef* xref, PdfCatalog* catalog, PdfObject* annots);
  PdfPageAnnots() = default;
  ~PdfPageAnnots();
  PdfPageAnnots(const PdfPageAnnots&) = delete;
  PdfPageAnnots& operator=(const PdfPageAnnots&) = delete;

  static constexpr int32_t kMaxAnnots = 100000;
  int32_t getCount() const { return m_count; }
  PdfAnnot* get(int32_t i) const { return i >= 0 && i < m_count ? m_annots[i] : nullptr; }
  bool allLinks() const { return m_allLinks != 0; }
  // Appends a valid annotation and takes a reference on it.
  bool append(PdfAnnot* annot);
  // Drops the first annotation whose own reference is (num, gen).
  void removeByRef(int32_t num, int32_t gen);
  PdfAnnot* findByRef(int32_t num, int32_t gen) const;

 private:
  PdfAnnot** m_annots = nullptr;
  int32_t m_count = 0, m_capacity = 0;
  uint8_t m_allLinks = 1;
};
