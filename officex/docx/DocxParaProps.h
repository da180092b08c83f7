// DocxParaProps: a captured w:pPr (of a paragraph, a style or the document
// defaults). Most children are kept as nodes and interpreted when the
// record is applied onto a KwpParaProps, after the style chain its
// w:pStyle names; tabs, borders and the paragraph mark's run properties
// are read into their own records.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "officex/docx/DocxFramePr.h"
#include "officex/docx/DocxRunProps.h"
#include "officex/docx/DocxXml.h"
#include "xml_parser/XmlReader.h"

class KwpParaProps;

// The line-height percentage of a face where the paragraph's face is not
// known (styles): the common value of Latin faces.
constexpr double kDocxLineFactor = 115.0;

struct DocxTab {
  std::string kind;    // w:val
  std::string leader;  // w:leader
  int32_t pos;         // twips
};

// A w:numPr: the list level and the numbering instance, each with whether
// it was given. A numbering id of 0 means "no list".
struct DocxNumRef {
  int32_t ilvl = 0;
  int32_t numId = 0;
  bool hasIlvl = false;
  bool hasNumId = false;

  bool given() const { return hasIlvl || hasNumId; }
  // Takes the level and/or the numbering id of `source` where it has them.
  void merge(const DocxNumRef& source) {
    if (source.hasIlvl) {
      ilvl = source.ilvl;
      hasIlvl = true;
    }
    if (source.hasNumId) {
      numId = source.numId;
      hasNumId = true;
    }
  }
};

struct DocxBorder {
  bool present = false;
  std::string val;
  int32_t size = 0;   // eighths of a point
  int32_t space = 0;  // points
  std::string colour;

  // Whether the border draws a line at all (present, not "nil" or "none").
  bool drawsLine() const { return present && val != "nil" && val != "none"; }

  // The side a border element names: 0 top, 1 left (or start), 2 bottom,
  // 3 right (or end); -1 for any other element.
  static int32_t sideOf(const char* name);
  // Takes the element's attributes (a repeated side replaces the earlier).
  void read(const XmlElementInfo* e);
  // Sets the size and space as the file gives them, held where the twips
  // made of them stay within a page (the file may give any number).
  void setSizeAndSpace(int32_t eighths, int32_t points);
};

class DocxParaProps : public XmlHandler {
 public:
  enum Side { kTop, kLeft, kBottom, kRight, kSides };

  int32_t CallbackStartElement(XmlCallbackFrame* frame) override;

  // The style chain, then the stored elements. `defaultTab` is the
  // settings' default tab stop.
  void apply(KwpParaProps* props, const DocxApplyEnv& env, int32_t defaultTab) const;
  // The same with `level` (a list level's properties): a list the record
  // names itself puts the level after the style chain and before the
  // record's own elements; a list its style names puts it inside the chain
  // (DocxStyles::applyParaStyle).
  void apply(KwpParaProps* props, const DocxApplyEnv& env, int32_t defaultTab,
             const DocxParaProps* level) const;
  // The record's own elements only, without its style chain.
  void applyOwn(KwpParaProps* props, const DocxApplyEnv& env, int32_t defaultTab) const;

  const std::string& styleId() const { return m_styleId; }
  bool hasSectPr() const { return m_sectPr; }
  bool pageBreakBefore() const { return m_pageBreakBefore; }
  // The record's own w:spacing asks for automatic space after.
  bool autoSpaceAfter() const { return m_autoSpaceAfter; }
  bool autoSpaceBefore() const { return m_autoSpaceBefore; }
  // Whether the record holds any element of its own.
  bool hasOwnProps() const { return !m_nodes.empty(); }
  // The record's own w:numPr (nothing given when it has none).
  const DocxNumRef& numRef() const { return m_numRef; }
  // The paragraph mark's run properties (created on demand).
  DocxRunProps* markProps() { return m_mark; }
  const DocxRunProps* markProps() const { return m_mark; }
  // The record's own w:framePr; null without one.
  const DocxFramePr* framePr() const { return m_frame.get(); }

  DocxParaProps() = default;
  ~DocxParaProps() override;
  DocxParaProps(const DocxParaProps&) = delete;
  DocxParaProps& operator=(const DocxParaProps&) = delete;

 private:
  enum State : uintptr_t { kProps = 7, kTabs = 10, kNumPr = 11, kBorders = 57 };

  void applyNode(const DocxNode& node, KwpParaProps* props, const DocxApplyEnv& env) const;
  void applyTabs(KwpParaProps* props) const;
  void applyBorders(KwpParaProps* props, const DocxApplyEnv& env) const;

  std::vector<DocxNode> m_nodes;
  std::string m_styleId;
  std::vector<DocxTab> m_tabs;
  bool m_hasTabs = false;
  DocxBorder m_borders[kSides];
  bool m_hasBorders = false;
  DocxRunProps* m_mark = nullptr;  // owned
  std::unique_ptr<DocxFramePr> m_frame;
  bool m_sectPr = false;
  bool m_pageBreakBefore = false;
  bool m_autoSpaceAfter = false;
  bool m_autoSpaceBefore = false;
  DocxNumRef m_numRef;
};
