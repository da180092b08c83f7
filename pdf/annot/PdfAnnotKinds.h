// The annotation kinds: the entries each reads beyond the common ones, and
// the creation routines of the kinds the program makes (notes, lines,
// shapes, polygons, ink, text markups, free text, pop-ups).
#pragma once

#include <cstdint>

#include "pdf/annot/PdfAnnot.h"

class PdfLinkAction;
class PdfSound;

class PdfPopupAnnot : public PdfAnnot {
 public:
  PdfPopupAnnot(PdfXRef* xref, PdfDict* dict, PdfCatalog* catalog, const PdfObject* ref);
  // A new pop-up (Subtype /Popup).
  PdfPopupAnnot(PdfXRef* xref, const float rect[4], PdfCatalog* catalog);
  void setParent(const PdfAnnot* parent);
  void setOpen(bool open);
  bool isOpen() const { return m_open != 0; }
  // Takes the number of the Popup dictionary met in the Annots array.
  void setObject(int32_t num, int32_t gen) { m_refNum = num, m_refGen = gen; }

 private:
  PdfObject m_parent;  // a reference or null
  int32_t m_open = 0;
};

class PdfTextAnnot : public PdfMarkupAnnot {
 public:
  PdfTextAnnot(PdfXRef* xref, PdfDict* dict, PdfCatalog* catalog, const PdfObject* ref);
  PdfTextAnnot(PdfXRef* xref, const float rect[4], PdfCatalog* catalog);
  ~PdfTextAnnot() override;
  // A new sticky note with the Comment icon in `argb`; null on failure.
  static PdfTextAnnot* createStickyNote(PdfXRef* xref, const float rect[4], PdfCatalog* catalog,
                                        uint32_t argb);
  PdfNoteIcon getIcon() const;
  void setIcon(const char* name);
  bool isOpen() const { return m_open != 0; }
  PdfMarkupState state() const { return m_state; }
  // The Comment icon in the note's colour as the normal appearance.
  void buildCommentIcon();

 private:
  int32_t m_open = 1;
  PdfString* m_icon = nullptr;
  PdfMarkupState m_state = 0;
};

class PdfLinkAnnot : public PdfAnnot {
 public:
  PdfLinkAnnot(PdfXRef* xref, PdfDict* dict, PdfCatalog* catalog, const PdfObject* ref);
  ~PdfLinkAnnot() override;
  void draw(PdfGfx* gfx, bool printing) override;
  const PdfLinkAction* action() const { return m_action; }
  int32_t highlightMode() const { return m_highlight; }

 private:
  PdfLinkAction* m_action = nullptr;
  int32_t m_highlight = 1;
  PdfQuadList* m_quads = nullptr;
};

class PdfFreeTextAnnot : public PdfMarkupAnnot {
 public:
  PdfFreeTextAnnot(PdfXRef* xref, PdfDict* dict, PdfCatalog* catalog, const PdfObject* ref);
  PdfFreeTextAnnot(PdfXRef* xref, const float rect[4], PdfCatalog* catalog);
  ~PdfFreeTextAnnot() override;
  // A new free text box: Helvetica 12 in `argb`, `text` (UTF-8) as its
  // contents, with an appearance other readers show; null on failure.
  static PdfFreeTextAnnot* create(PdfXRef* xref, const float rect[4], const char* text,
                                  uint32_t argb, PdfCatalog* catalog);
  PdfLineEnding lineEndingEnd() const override { return m_ending; }
  const PdfBorderEffectSpec* borderEffect() const override { return m_effect; }
  const PdfString* defaultAppearance() const { return m_da; }
  // The appearance of the text box (its contents in Helvetica).
  bool buildAppearance();

 private:
  PdfString* m_da = nullptr;
  int32_t m_quadding = 0;
  PdfString* m_ds = nullptr;
  PdfCalloutSpec* m_callout = nullptr;
  int32_t m_intent = 0;
  PdfBorderEffectSpec* m_effect = nullptr;
  float m_inner[4] = {0, 0, 0, 0};
  int32_t m_hasInner = 0;
  PdfLineEnding m_ending = kPdfLineEndNone;
};

class PdfLineAnnot : public PdfMarkupAnnot {
 public:
  PdfLineAnnot(PdfXRef* xref, PdfDict* dict, PdfCatalog* catalog, const PdfObject* ref);
  PdfLineAnnot(PdfXRef* xref, const float rect[4], PdfCatalog* catalog);
  ~PdfLineAnnot() override;
  // points x1 y1 x2 y2; endings: start in bits 8-15, end in 0-7, arrow
  // intent in 16-23.
  static PdfLineAnnot* create(PdfXRef* xref, const float rect[4], const float points[4],
                              int32_t endings, uint32_t argb, PdfCatalog* catalog);
  const PdfColorSpec* interiorColor() const override { return m_interior; }
  void setInteriorColor(uint32_t argb) override;
  PdfLineEnding lineEndingStart() const override { return m_start; }
  PdfLineEnding lineEndingEnd() const override { return m_end; }
  void setLineEndings(int32_t endings);
  const float* points() const { return m_points; }
  void moveBy(float dx, float dy) override;

 private:
  float m_points[4] = {0, 0, 0, 0};
  PdfLineEnding m_start = kPdfLineEndNone, m_end = kPdfLineEndNone;
  PdfColorSpec* m_interior = nullptr;
  float m_leader = 0, m_leaderExtension = 0;
  int32_t m_caption = 0, m_intent = 0;
  float m_leaderOffset = 0;
  int32_t m_captionPosition = 0;
  float m_captionOffset[2] = {0, 0};
};

class PdfShapeAnnot : public PdfMarkupAnnot {
 public:
  PdfShapeAnnot(PdfXRef* xref, PdfDict* dict, PdfCatalog* catalog, const PdfObject* ref);
  PdfShapeAnnot(PdfXRef* xref, const float rect[4], int32_t kind, PdfCatalog* catalog);
  ~PdfShapeAnnot() override;
  // kind 28 Square or 29 Circle.
  static PdfShapeAnnot* create(PdfXRef* xref, const float rect[4], int32_t kind,
                               PdfCatalog* catalog, uint32_t argb);
  const PdfColorSpec* interiorColor() const override { return m_interior; }
  void setInteriorColor(uint32_t argb) override;
  const PdfBorderEffectSpec* borderEffect() const override { return m_effect; }
  void setCloudy(float intensity) override;

 private:
  PdfColorSpec* m_interior = nullptr;
  PdfBorderEffectSpec* m_effect = nullptr;
  float m_inner[4] = {0, 0, 0, 0};
  int32_t m_hasInner = 0;
};

class PdfPolyAnnot : public PdfMarkupAnnot {
 public:
  PdfPolyAnnot(PdfXRef* xref, PdfDict* dict, PdfCatalog* catalog, const PdfObject* ref);
  PdfPolyAnnot(PdfXRef* xref, const float rect[4], int32_t kind, PdfCatalog* catalog);
  ~PdfPolyAnnot() override;
  // kind 7 Polygon or 8 PolyLine; `xy` holds `count` points.
  static PdfPolyAnnot* create(PdfXRef* xref, const float* xy, int32_t count, int32_t kind,
                              int32_t endings, uint32_t argb, const float rect[4],
                              PdfCatalog* catalog);
  const PdfColorSpec* interiorColor() const override { return m_interior; }
  void setInteriorColor(uint32_t argb) override;
  PdfLineEnding lineEndingStart() const override { return m_start; }
  PdfLineEnding lineEndingEnd() const override { return m_end; }
  const PdfBorderEffectSpec* borderEffect() const override { return m_effect; }
  void setCloudy(float intensity) override;
  void setLineEndings(int32_t endings);
  const PdfPointList* vertices() const { return m_vertices; }
  void moveBy(float dx, float dy) override;

 private:
  PdfPointList* m_vertices = nullptr;
  PdfLineEnding m_start = kPdfLineEndNone, m_end = kPdfLineEndNone;
  PdfColorSpec* m_interior = nullptr;
  PdfBorderEffectSpec* m_effect = nullptr;
  int32_t m_intent = 0;
};

class PdfTextMarkupAnnot : public PdfMarkupAnnot {
 public:
  PdfTextMarkupAnnot(PdfXRef* xref, PdfDict* dict, PdfCatalog* catalog, const PdfObject* ref);
  PdfTextMarkupAnnot(PdfXRef* xref, const float rect[4], int32_t kind, PdfCatalog* catalog);
  ~PdfTextMarkupAnnot() override;
  // kind 2 Highlight, 3 Underline or 12 StrikeOut; `quads` holds `count`
  // quadrilaterals of eight numbers. Any other kind gives null.
  static PdfTextMarkupAnnot* create(PdfXRef* xref, const float rect[4], int32_t kind,
                                    const float* quads, int32_t count, PdfCatalog* catalog);
  // Builds the appearance of the kind (and draws it).
  void draw(PdfGfx* gfx, bool printing) override;
  const PdfQuadList* quads() const { return m_quads; }
  // The appearance of the kind as the normal appearance in memory; false
  // when none could be made.
  bool buildAppearance();
  void moveBy(float dx, float dy) override;

 private:
  PdfQuadList* m_quads = nullptr;
};

class PdfStampAnnot : public PdfMarkupAnnot {
 public:
  PdfStampAnnot(PdfXRef* xref, PdfDict* dict, PdfCatalog* catalog, const PdfObject* ref);
  ~PdfStampAnnot() override;

 private:
  PdfString* m_icon = nullptr;
};

class PdfCaretAnnot : public PdfMarkupAnnot {
 public:
  PdfCaretAnnot(PdfXRef* xref, PdfDict* dict, PdfCatalog* catalog, const PdfObject* ref);

 private:
  int32_t m_symbol = 0;
  float m_inner[4] = {0, 0, 0, 0};
  int32_t m_hasInner = 0;
};

class PdfInkAnnot : public PdfMarkupAnnot {
 public:
  PdfInkAnnot(PdfXRef* xref, PdfDict* dict, PdfCatalog* catalog, const PdfObject* ref);
  PdfInkAnnot(PdfXRef* xref, const float rect[4], PdfCatalog* catalog);
  ~PdfInkAnnot() override;
  // `paths` of `counts[i]` points each (x, y pairs).
  static PdfInkAnnot* create(PdfXRef* xref, const float* const* paths, const int32_t* counts,
                             int32_t pathCount, uint32_t argb, const float rect[4],
                             PdfCatalog* catalog);
  int32_t pathCount() const { return m_pathCount; }
  // Path i (null where InkList held no array).
  const PdfPointList* path(int32_t i) const {
    return i >= 0 && i < m_pathCount ? m_paths[i] : nullptr;
  }
  void moveBy(float dx, float dy) override;
  // Paths one annotation may hold, and points in all.
  static constexpr int32_t kMaxPaths = 4096;

 private:
  void readPaths(PdfDict* dict);
  PdfPointList** m_paths = nullptr;
  int32_t m_pathCount = 0;
};

class PdfFileAttachmentAnnot : public PdfMarkupAnnot {
 public:
  PdfFileAttachmentAnnot(PdfXRef* xref, PdfDict* dict, PdfCatalog* catalog, const PdfObject* ref);
  ~PdfFileAttachmentAnnot() override;

 private:
  PdfObject m_fileSpec;
  PdfString* m_icon = nullptr;
};

class PdfSoundAnnot : public PdfMarkupAnnot {
 public:
  PdfSoundAnnot(PdfXRef* xref, PdfDict* dict, PdfCatalog* catalog, const PdfObject* ref);
  ~PdfSoundAnnot() override;

 private:
  PdfSound* m_sound = nullptr;
  PdfString* m_icon = nullptr;
};

class PdfMovieAnnot : public PdfAnnot {
 public:
  PdfMovieAnnot(PdfXRef* xref, PdfDict* dict, PdfCatalog* catalog, const PdfObject* ref);
  ~PdfMovieAnnot() override;
  void getAspect(int32_t* width, int32_t* height) const {
    *width = m_aspect[0], *height = m_aspect[1];
  }
  void getScale(int32_t* num, int32_t* den) const { *num = m_scale[0], *den = m_scale[1]; }
  int32_t rotation() const { return m_rotation; }
  bool fullScreen() const { return m_fullScreen != 0; }
  // The activation's values a player reads (Movie and A dictionaries).
  const PdfString* movieFileName() const { return m_fileName; }
  const PdfObject& poster() const { return m_poster; }  // a stream, or null
  bool hasScale() const { return m_hasScale != 0; }
  void getPosition(float* x, float* y) const { *x = m_position[0], *y = m_position[1]; }
  float rate() const { return m_rate; }
  float volume() const { return m_volume; }
  bool repeats() const { return m_mode == 2; }
  bool showsControls() const { return m_showControls != 0; }
  void getStart(int32_t* time, int32_t* scale) const { *time = m_start[0], *scale = m_start[1]; }
  void getDuration(int32_t* time, int32_t* scale) const { *time = m_duration[0], *scale = m_duration[1]; }

 private:
  PdfString* m_movieTitle = nullptr;
  PdfString* m_fileName = nullptr;
  int32_t m_aspect[2] = {0, 0};
  int32_t m_rotation = 0;
  int32_t m_posterKind = 0;
  PdfObject m_poster;
  int32_t m_start[2] = {0, 0}, m_duration[2] = {0, 0};
  float m_rate = 1.0f, m_volume = 1.0f;
  int32_t m_showControls = 0, m_mode = 0, m_synchronous = 0, m_hasScale = 0;
  int32_t m_scale[2] = {1, 1};
  int32_t m_fullScreen = 0;
  float m_position[2] = {0.5f, 0.5f};
};

// A form field's values the widget's appearance is built from: read from
// the widget's dictionary and its Parent chain (inherited entries), with
// the AcroForm's DA and DR as defaults.
struct PdfWidgetField : public PdfHeapObject {
  ~PdfWidgetField();
  int32_t type = -1;  // 0 button, 1 text, 2 choice, -1 none
  uint32_t flags = 0;  // Ff
  PdfObject value;     // V (a name for buttons, a string for text)
  PdfString* da = nullptr;
  int32_t hasQ = 0, q = 0;
  int32_t maxLen = 0;
  PdfString** options = nullptr;  // Opt display texts
  uint8_t* selected = nullptr;
  int32_t optionCount = 0;
  int32_t topIndex = 0;
  // The form's.
  PdfString* formDA = nullptr;
  int32_t formQ = 0;
  PdfObject formDR;  // a dictionary or null
  int32_t needAppearances = 0;  // the form asks viewers to build appearances
  // Button kinds: 0 check box, 1 push button, 2 radio button.
  int32_t buttonKind() const;
  bool multiline() const { return (flags & (1u << 12)) != 0; }
  bool password() const { return (flags & (1u << 13)) != 0; }
  bool comb() const { return (flags & (1u << 24)) != 0; }
  bool combo() const { return (flags & (1u << 17)) != 0; }
  const PdfString* textValue() const { return value.isString() ? value.string : nullptr; }
  // The first selected option (or V for a choice field), or null.
  const PdfString* selectedText() const;
  // Parents followed at most this deep.
  static constexpr int32_t kMaxDepth = 32;
  static constexpr int32_t kMaxOptions = 4096;
};

class PdfWidgetAnnot : public PdfAnnot {
 public:
  PdfWidgetAnnot(PdfXRef* xref, PdfDict* dict, PdfCatalog* catalog, const PdfObject* ref);
  ~PdfWidgetAnnot() override;
  // Draws the widget's own appearance; builds one from the field when the
  // widget has none or the form asks for new ones (NeedAppearances).
  void draw(PdfGfx* gfx, bool printing) override;
  // The appearance from the field's value, DA and MK into the normal
  // appearance in memory.
  void generateAppearance();
  const PdfWidgetField* field() const { return m_field; }
  const PdfWidgetLook* look() const { return m_look; }
  bool needsZapfDingbats() const { return m_needZaDb != 0; }

  // The variable text of a field written as a literal string: (, ) and the backslash
  // escaped, bytes outside 32..127 as three octal digits.
  static void writeLiteralString(const PdfString* bytes, PdfString* buffer);

 private:
  void drawBorder();
  void drawButton(PdfDict* fonts, const PdfString* da);
  void drawTextField(PdfDict* fonts, const PdfString* da);
  void drawChoiceField(PdfDict* fonts, const PdfString* da);
  void drawListBox(const PdfString* da, PdfDict* fonts, int32_t quadding);
  void drawText(const PdfString* text, const PdfString* da, PdfDict* fonts, bool multiline,
                int32_t comb, int32_t quadding, bool textField, bool forceZapf, bool password);

  PdfLinkAction* m_action = nullptr;
  int32_t m_highlight = 1;
  PdfWidgetLook* m_look = nullptr;
  PdfWidgetField* m_field = nullptr;  // owned here (read with the widget)
  int32_t m_needZaDb = 0;
};

class PdfScreenAnnot : public PdfAnnot {
 public:
  PdfScreenAnnot(PdfXRef* xref, PdfDict* dict, PdfCatalog* catalog, const PdfObject* ref);
  ~PdfScreenAnnot() override;

 private:
  PdfString* m_screenTitle = nullptr;
  PdfWidgetLook* m_look = nullptr;
  PdfObject m_action, m_additional;
};

class Pdf3DAnnot : public PdfAnnot {
 public:
  Pdf3DAnnot(PdfXRef* xref, PdfDict* dict, PdfCatalog* catalog, const PdfObject* ref);
  ~Pdf3DAnnot() override;

 private:
  Pdf3DActivation* m_activation = nullptr;
};
