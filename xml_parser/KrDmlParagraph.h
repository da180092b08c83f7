// The handler of one DrawingML text paragraph while the XML reader parses
// it: runs ("r", "m"), line breaks ("br"), the paragraph's text field
// ("fld"), its paragraph properties ("pPr") and the end-of-paragraph run
// properties ("endParaRPr"). Every other child element is skipped. The
// properties objects are made by the DrawingML readers through a maker
// they install; without one those elements are skipped too.
#pragma once

#include <cstdint>
#include <vector>

#include "common/text/KrString.h"
#include "xml_parser/XmlReader.h"

class KrDmlParagraph;

// A run of the paragraph: its text (of its "t" child) and whether it is a
// line break.
class KrDmlRun : public XmlHandler {
 public:
  explicit KrDmlRun(KrDmlParagraph* owner, bool lineBreak) : m_pOwner(owner), m_bBreak(lineBreak) {}
  int32_t CallbackStartElement(XmlCallbackFrame* frame) override;
  int32_t CallbackEndElement(XmlCallbackFrame* frame) override;

  KrDmlParagraph* m_pOwner;  // borrowed
  KrString m_text;
  bool m_bBreak;
  int32_t m_nWord1 = 0;
  int32_t m_nWord2 = 0;
};

// The paragraph's text field: where it stands among the runs, its id and
// type.
class KrDmlField : public XmlHandler {
 public:
  explicit KrDmlField(void* importer) : m_pImporter(importer) {}
  int32_t CallbackStartElement(XmlCallbackFrame* frame) override;
  int32_t CallbackEndElement(XmlCallbackFrame* frame) override;

  void* m_pImporter;       // borrowed
  int32_t m_nRunIndex = -1;  // the last run before the field; -1 none
  KrString m_id;
  KrString m_type;
  KrString m_text;
};

// The text a slide-number field keeps: its own when it ends in a decimal
// digit, otherwise "*".
KrString KrDmlSlideNumberText(const KrString& text);

// What the properties makers answer: a handler the reader feeds the
// element's children to, owned by the paragraph.
class KrDmlProps : public XmlHandler {
 public:
  int32_t CallbackStartElement(XmlCallbackFrame*) override { return 1; }
};
using KrDmlPropsMaker = KrDmlProps* (*)(void* importer, const XmlElementInfo* element);

class KrDmlParagraph : public XmlHandler {
 public:
  // Runs beyond this many are skipped (a paragraph of the page's size holds
  // far fewer).
  static constexpr int32_t kMaxRuns = 1 << 20;

  explicit KrDmlParagraph(void* importer) : m_pImporter(importer) {}
  ~KrDmlParagraph() override;
  KrDmlParagraph(const KrDmlParagraph&) = delete;
  KrDmlParagraph& operator=(const KrDmlParagraph&) = delete;

  // The makers of the paragraph and run properties objects (null: none).
  static void installPropsMakers(KrDmlPropsMaker paragraph, KrDmlPropsMaker run);

  int32_t CallbackStartElement(XmlCallbackFrame* frame) override;

  void* m_pImporter;                  // borrowed
  KrDmlProps* m_pEndParaProps = nullptr;  // owned, made once
  KrDmlProps* m_pParaProps = nullptr;     // owned
  KrDmlField* m_pField = nullptr;         // owned, made once
  std::vector<KrDmlRun*> m_runs;          // owned
};
