// DocxRunProps: a captured w:rPr (of a run, a paragraph mark, a style or the
// document defaults). Its children are kept as nodes while the part is read
// and applied later, in capture order, onto a KwpCharProps record, after the
// character style the w:rStyle names.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "officex/docx/DocxXml.h"
#include "xml_parser/XmlReader.h"

class DmlTheme;
class DocxFontEntry;
class DocxStyles;
class KwpCharProps;
class KwpDoc;

// What applying properties needs: the document (its font table), the
// theme, the styles and the settings' theme-font languages. Any may be null.
struct DocxApplyEnv {
  KwpDoc* doc = nullptr;
  const DmlTheme* theme = nullptr;
  const DocxStyles* styles = nullptr;
  const char* latinLanguage = nullptr;
  const char* eastAsianLanguage = nullptr;
  // The single-line height of the paragraph's face in percent of its size
  // (0: the common value of Latin faces).
  double lineFactor = 0;
  // The package's font table (null: none), for the faces its fonts draw with.
  const std::vector<std::unique_ptr<DocxFontEntry>>* fonts = nullptr;
  // Applies the complex-script forms: w:szCs, w:bCs, w:iCs and the w:cs face
  // stand for w:sz, w:b, w:i and the Latin face, which change nothing.
  bool complexScript = false;
  // Before-autospacing gives no space: the paragraph opens its story, cell
  // or text box.
  bool storyStart = false;
};

class DocxRunProps : public XmlHandler {
 public:
  int32_t CallbackStartElement(XmlCallbackFrame* frame) override;

  // The character style chain of w:rStyle, then the nodes.
  void apply(KwpCharProps* props, const DocxApplyEnv& env) const;
  // One node.
  static void applyNode(const DocxNode& node, KwpCharProps* props, const DocxApplyEnv& env);
  // The face (UTF-8) as the properties' Latin face, as w:rFonts w:ascii sets it.
  static void setAsciiFont(KwpCharProps* props, const DocxApplyEnv& env, const char* face);
  // A colour attribute set (w:val with w:themeColor, w:themeTint, w:themeShade).
  static bool resolveColour(const char* value, const char* themeColour, const char* tint,
                            const char* shade, const DmlTheme* theme, uint32_t* out);
  // w:shd of run properties as one colour.
  static uint32_t shadingColour(const char* pattern, const char* colour, const char* fill);
  // A highlight name as 0x00BBGGRR; false for "none" and unknown names.
  static bool highlightColour(const char* name, uint32_t* out);
  static uint16_t underlineKind(const char* value, bool* known);

  bool empty() const { return m_nodes.empty() && m_styleId.empty(); }
  // The run's own w:vanish is on: its text is hidden.
  bool hidden() const;
  // The run's own w:cs is on: all its text takes the complex-script forms.
  bool complexScriptText() const;
  const std::string& styleId() const { return m_styleId; }
  int32_t halfPoints() const { return m_size; }
  void addNode(const DocxNode& node) { m_nodes.push_back(node); }
  // The attribute of the last captured element with the name, or null.
  const char* nodeAttr(const char* element, const char* attribute) const;

 private:
  std::vector<DocxNode> m_nodes;
  std::string m_styleId;
  int32_t m_size = 0;  // the last w:sz, in half-points
};
