// OmmlEquation: one equation paragraph (m:oMathPara, or a bare m:oMath) read
// from Office Math markup into a MathTree, and the object a host document
// holds for it: it answers width, height, baseline and descent offsets and
// draws.
//
// The host reader hands the m:oMathPara or m:oMath start tag to
// startElement, which binds the element's subtree to the equation's
// readers; endElement takes the matching end tag (ownsEnd tells it apart).
// Math objects nest at most kMaxDepth deep: deeper ones are skipped with
// their content and failed() answers true.
#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "equation/KrTextBoxSeam.h"
#include "equation/MathTree.h"
#include "xml_parser/XmlReader.h"

class OmmlReaderBase;

// One property element as read: its name and attributes.
struct OmmlRecord {
  std::string name;
  std::vector<std::pair<std::string, std::string>> attributes;
  // The value of the attribute named `key`, or null.
  const char* attribute(const char* key) const;
  // The m:val (or w:val) value, or null.
  const char* value() const;
};

// The document-level math settings (m:mathPr of the DOCX settings part):
// every element inside it as a property record, in document order. The
// settings reader binds it to m:mathPr; the records are kept, not applied.
class OmmlMathPrReader : public XmlHandler {
 public:
  static constexpr int32_t kState = 70;
  // More records than a settings part holds are dropped (and counted).
  static constexpr size_t kMaxRecords = 4096;

  // For m:mathPr itself: binds the element to this reader.
  void bind(XmlCallbackFrame* frame);
  int32_t CallbackStartElement(XmlCallbackFrame* frame) override;

  std::vector<OmmlRecord> records;
  int32_t dropped = 0;
};

// A DrawingML run style (a:rPr, a:defRPr): b and i (1 on, 0 off, -1 not
// given) and sz in hundredths of a point (-1 not given).
struct OmmlRunStyle {
  int32_t bold = -1, italic = -1, size = -1;
};

// Reads b, i and sz of an a:rPr (or a:defRPr) attribute list (name/value
// pairs ending in a null name).
void OmmlReadRunStyle(const char** attributes, OmmlRunStyle* out);

class OmmlEquation : public KrTextBox {
 public:
  static constexpr int32_t kMaxDepth = 100;

  explicit OmmlEquation(int32_t hostKind);
  ~OmmlEquation() override;
  OmmlEquation(const OmmlEquation&) = delete;
  OmmlEquation& operator=(const OmmlEquation&) = delete;

  // A finished equation of its own with the same tree, justification and
  // host (the readers are not copied); null when the heap refuses.
  OmmlEquation* clone() const;

  // For m:oMathPara and m:oMath: 1, or 0 when the tree cannot be made.
  int32_t startElement(XmlCallbackFrame* frame);
  int32_t endElement(XmlCallbackFrame* frame);
  // Whether an end frame closes the element startElement bound.
  bool ownsEnd(const XmlCallbackFrame* frame) const;

  MathTree* tree() const { return m_pTree.get(); }
  // The size in points of runs that give none (the text size around the
  // equation); 0 keeps the host's. Set before the first element is read.
  void setDefaultSize(int32_t points) { m_nDefaultSize = points; }
  // The text width of the word-processor document around the equation
  // (twips): an equation array that asks for the full width spans it. Set
  // before the first element is read.
  void setHostTextWidth(int32_t twips) { m_nHostTextWidth = twips > 0 ? twips : 0; }
  int32_t hostTextWidth() const { return m_nHostKind == 15 ? m_nHostTextWidth : 0; }
  // A presentation's default run style (host kind 20): its runs' a:rPr
  // apply it before their own. Set before the first element is read.
  void setPresentationRunStyle(const OmmlRunStyle& style) {
    m_presentationStyle = style;
    m_bPresentationStyle = true;
  }
  const OmmlRunStyle* presentationRunStyle() const {
    return m_bPresentationStyle && m_nHostKind == 20 ? &m_presentationStyle : nullptr;
  }
  MathNode* root() const { return m_pTree != nullptr ? m_pTree->root() : nullptr; }
  int32_t hostKind() const { return m_nHostKind; }
  bool failed() const { return m_bFailed; }
  // 0 none, 1 centre, 2 left, 3 right (m:oMathParaPr m:jc).
  int32_t justification() const { return m_nJustification; }
  bool hasParagraph() const { return m_bParagraph; }
  // How far the equation's runs are raised (positive) or lowered, in
  // half-points: the first run that gives a position says it (0: none).
  int32_t position() const { return m_nPosition; }
  void notePosition(int32_t halfPoints) {
    if (!m_bPositionSeen) m_nPosition = halfPoints;
    m_bPositionSeen = true;
  }

  // ---- host queries (twips) ----
  void draw(KrPainter* painter, const MathDevice& device, const KrRect& rect);
  int32_t baselineOffset() const;
  int32_t descentOffset() const;
  void setFontSize(int32_t points);
  int32_t height();
  int32_t width();
  // 1 centre (or none), 5 left, 6 right; nothing written without a paragraph.
  void alignmentForText(int32_t* out) const;
  // 0 left, 1 right, 2 otherwise.
  int32_t alignmentForShape() const;

  // ---- host objects ----
  // The reader of a presentation installs how a slide object for an
  // equation is made (the equation sits below the readers).
  using SlideObjectMaker = void* (*)(void* store, int32_t slide, const KrRect& rect,
                                     const OmmlEquation& equation);
  static void setSlideObjectMaker(SlideObjectMaker maker);
  // The presentation's object store and the slide the equation goes on.
  void setHostStore(void* store, int32_t slide) {
    m_pHostStore = store;
    m_nHostSlide = slide;
  }
  // The object the equation stands in, measured first: for a presentation
  // (host kind 20) a type-29 slide object of the store; null for other hosts
  // (the word-processor reader places its equation frames itself), without a
  // store, without a maker, or for an empty equation.
  void* createHostObject();

  // ---- KrTextBox ----
  int32_t fontAscent() const override;
  int32_t fontMetric() const override;
  int32_t extent() const override;
  void paint(KrPainter* painter, int32_t x, int32_t y,
             const KrTextBoxDrawContext& context) override;

  // ---- for the readers ----
  template <class T, class... A>
  T* makeReader(A&&... args);
  void dropReader(OmmlReaderBase* reader);
  void setFailed() { m_bFailed = true; }
  int32_t m_depth = 0;
  int32_t m_nJustification = 0;

 private:
  // The root font's metrics at its size, in twips.
  int32_t rootMetric(bool ascent) const;

  std::unique_ptr<MathTree> m_pTree;
  std::list<std::unique_ptr<OmmlReaderBase>> m_readers;
  OmmlReaderBase* m_pBound = nullptr;
  int32_t m_nHostKind;
  int32_t m_nDefaultSize = 0;
  int32_t m_nHostTextWidth = 0;
  void* m_pHostStore = nullptr;
  int32_t m_nHostSlide = 0;
  bool m_bFailed = false;
  bool m_bParagraph = false;
  int32_t m_nPosition = 0;
  bool m_bPositionSeen = false;
  OmmlRunStyle m_presentationStyle;
  bool m_bPresentationStyle = false;
};

// Base of the equation's element readers (they live in the equation's list).
class OmmlReaderBase : public XmlHandler {
 public:
  explicit OmmlReaderBase(OmmlEquation* equation) : m_pEquation(equation) {}
  ~OmmlReaderBase() override = default;
  // Called when the reader's element ends, before it is dropped.
  virtual void finish() {}

  OmmlEquation* m_pEquation;
  std::list<std::unique_ptr<OmmlReaderBase>>::iterator m_self;
};

template <class T, class... A>
T* OmmlEquation::makeReader(A&&... args) {
  std::unique_ptr<T> r(new T(this, std::forward<A>(args)...));
  T* raw = r.get();
  m_readers.push_back(std::move(r));
  raw->m_self = std::prev(m_readers.end());
  return raw;
}

// One line per node in document order (kind code, text, script level),
// scripts, limits and brackets after the node they belong to; depth as
// indentation. For tests and traces.
std::string MathOutline(const MathTree* tree);
