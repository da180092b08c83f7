// DocxParaProps: a captured w:pPr (of a paragraph, a style or the document
// defaults). Most children are kept as nodes and interpreted when the
// record is applied onto a KwpParaProps, after the style chain its
// w:pStyle names; tabs, borders and the paragraph mark's run properties
// are read into their own records.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "officex/docx/DocxRunProps.h"
#include "officex/docx/DocxXml.h"
#include "xml_parser/XmlReader.h"

class KwpParaProps;

struct DocxTab {
  std::string kind;    // w:val
  std::string leader;  // w:leader
  int32_t pos;         // twips
};

struct DocxBorder {
  bool present = false;
  std::string val;
  int32_t size = 0;   // eighths of a point
  int32_t space = 0;  // points
  std::string colour;
  std::string themeColour;
};

class DocxParaProps : public XmlHandler {
 public:
  enum Side { kTop, kLeft, kBottom, kRight, kSides };

  int32_t CallbackStartElement(XmlCallbackFrame* frame) override;

  // The style chain, then the stored elements. `defaultTab` is the
  // settings' default tab stop.
  void apply(KwpParaProps* props, const DocxApplyEnv& env, int32_t defaultTab) const;

  const std::string& styleId() const { return m_styleId; }
  bool hasSectPr() const { return m_sectPr; }
  bool pageBreakBefore() const { return m_pageBreakBefore; }
  // The paragraph mark's run properties (created on demand).
  DocxRunProps* markProps() { return m_mark; }
  const DocxRunProps* markProps() const { return m_mark; }

  DocxParaProps() = default;
  ~DocxParaProps() override;
  DocxParaProps(const DocxParaProps&) = delete;
  DocxParaProps& operator=(const DocxParaProps&) = delete;

 private:
  enum State : uintptr_t { kProps = 7, kTabs = 10, kBorders = 57 };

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
  bool m_sectPr = false;
  bool m_pageBreakBefore = false;
};
