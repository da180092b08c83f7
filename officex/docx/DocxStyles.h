// DocxStyles: the styles part (word/styles.xml): the document defaults and
// the style definitions with their captured paragraph and run properties.
// Styles apply by chain: the root of w:basedOn first, the named style last.
// A chain that comes back to a style already on it (a cycle in a damaged
// file) ends there, and no chain is followed deeper than kMaxChain.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "officex/docx/DocxParaProps.h"
#include "officex/docx/DocxRunProps.h"
#include "xml_parser/XmlReader.h"

class KwpCharProps;
class KwpParaProps;

struct DocxStyle {
  std::string id;
  std::string name;
  std::string type;  // "paragraph", "character", "table", "numbering"
  std::string basedOn;
  std::string link;
  bool isDefault = false;
  DocxParaProps paraProps;
  DocxRunProps runProps;
};

class DocxStyles : public XmlHandler {
 public:
  static constexpr int32_t kMaxChain = 64;

  int32_t CallbackStartElement(XmlCallbackFrame* frame) override;

  const DocxStyle* find(const char* id) const;
  // The default style of the type ("paragraph", "character"), or null.
  const DocxStyle* defaultStyle(const char* type) const;

  // The run properties of the style's chain.
  void applyRunStyle(const char* id, KwpCharProps* props, const DocxApplyEnv& env) const;
  // The paragraph properties of the style's chain.
  void applyParaStyle(const char* id, KwpParaProps* props, const DocxApplyEnv& env,
                      int32_t defaultTab) const;
  // The run properties of a paragraph style's chain (what its text starts from).
  void applyParaStyleRuns(const char* id, KwpCharProps* props, const DocxApplyEnv& env) const;

  const DocxRunProps& defaultRunProps() const { return m_defaultRun; }
  const DocxParaProps& defaultParaProps() const { return m_defaultPara; }
  int32_t count() const { return static_cast<int32_t>(m_styles.size()); }

 private:
  enum State : uintptr_t { kRoot = 3, kStyle = 4, kDefaults = 20, kRunDefault, kParaDefault };

  // The chain from the root to the style, cycles and depth cut.
  std::vector<const DocxStyle*> chain(const char* id) const;

  std::vector<std::unique_ptr<DocxStyle>> m_styles;
  DocxRunProps m_defaultRun;
  DocxParaProps m_defaultPara;
};
