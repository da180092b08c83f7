// DocxStyles: the styles part (word/styles.xml): the document defaults and
// the style definitions with their captured paragraph and run properties.
// Styles apply by chain: the root of w:basedOn first, the named style last.
// A chain that comes back to a style already on it (a cycle in a damaged
// file) ends there, and no chain is followed deeper than kMaxChain.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "officex/docx/DocxParaProps.h"
#include "officex/docx/DocxRunProps.h"
#include "xml_parser/XmlReader.h"

// w:tblLook bits.
enum : int32_t {
  kLookFirstRow = 0x0020,
  kLookLastRow = 0x0040,
  kLookFirstColumn = 0x0080,
  kLookLastColumn = 0x0100,
  kLookNoRowBands = 0x0200,
  kLookNoColumnBands = 0x0400,
  kLookDefault = kLookFirstRow | kLookFirstColumn | kLookNoColumnBands,
};

class KwpCharProps;
class KwpParaProps;

// One w:tblStylePr of a table style: the properties a part of the table
// (first row, banded rows, a corner cell, ...) takes over the style's own.
// Table, row and cell properties are kept as nodes for the table reader.
struct DocxCondFormat {
  std::string type;
  DocxRunProps runProps;
  DocxParaProps paraProps;
  std::vector<DocxNode> tableNodes, rowNodes, cellNodes;
};

struct DocxStyle {
  // Conditional-format slots, in the order of their names.
  enum CondSlot {
    kFirstRow,
    kLastRow,
    kFirstCol,
    kLastCol,
    kBand1Vert,
    kBand2Vert,
    kBand1Horz,
    kBand2Horz,
    kNeCell,
    kNwCell,
    kSeCell,
    kSwCell,
    kCondSlots
  };
  static int32_t condSlotOf(const char* type);

  // The row (column) band size of the style's table properties; a size
  // below 1 counts as 1.
  int32_t rowBandSize() const;
  int32_t colBandSize() const;
  // The formats a cell at (row, col) takes, in the order they apply (a later
  // one over an earlier): a row band, then the first column, then the first
  // row, so that the header row's cell in the first column is a header cell
  // first; as far as the table's look (w:tblLook bits) shows them. Answers
  // the count.
  int32_t formatsForCell(int32_t row, int32_t col, const DocxCondFormat** out, int32_t capacity,
                         int32_t look = kLookDefault) const;
  // The row band whose cell properties a header row takes when its own
  // first-row format brings none (the header is then shaded as the band it
  // starts), or null.
  const DocxCondFormat* headerCellBand(int32_t row, int32_t look = kLookDefault) const;

  std::string id;
  std::string name;
  std::string type;  // "paragraph", "character", "table", "numbering"
  std::string basedOn;
  std::string link;
  bool isDefault = false;
  DocxParaProps paraProps;
  DocxRunProps runProps;
  std::vector<DocxNode> tableNodes, rowNodes, cellNodes;
  bool hasConditionalFormats = false;
  std::unique_ptr<DocxCondFormat> conditional[kCondSlots];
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
  // The paragraph properties of the style's chain. A list level the chain
  // numbers with (`level`) goes in where the style that names the list
  // does: that style's and its descendants' own indents and spacing win
  // over the level's.
  void applyParaStyle(const char* id, KwpParaProps* props, const DocxApplyEnv& env,
                      int32_t defaultTab, const DocxParaProps* level = nullptr) const;
  // The run properties of a paragraph style's chain (what its text starts from).
  void applyParaStyleRuns(const char* id, KwpCharProps* props, const DocxApplyEnv& env) const;

  // The numbering reference of a paragraph style's chain: each style's
  // w:numPr over its base's.
  DocxNumRef numRef(const char* id) const;

  // The chain from the root to the style, cycles and depth cut.
  std::vector<const DocxStyle*> chain(const char* id) const;

  const DocxRunProps& defaultRunProps() const { return m_defaultRun; }
  const DocxParaProps& defaultParaProps() const { return m_defaultPara; }
  int32_t count() const { return static_cast<int32_t>(m_styles.size()); }
  const DocxStyle* at(int32_t i) const {
    return i >= 0 && i < count() ? m_styles[static_cast<size_t>(i)].get() : nullptr;
  }

 private:
  enum State : uintptr_t {
    kRoot = 3,
    kStyle = 4,
    kCondFormat = 51,
    kTableNodes = 37,
    kRowNodes = 36,
    kCellNodes = 33,
    kDefaults = 20,
    kRunDefault,
    kParaDefault,
  };

  // The node list a table, row or cell property element of the style (or
  // of one of its conditional formats) collects into.
  std::vector<DocxNode>* nodeList(uintptr_t state, uintptr_t styleIndex, uintptr_t slot);

  std::vector<std::unique_ptr<DocxStyle>> m_styles;
  // The first style of each id: a document of a thousand styles looked
  // each chain's links up through all of them.
  std::unordered_map<std::string, const DocxStyle*> m_byId;
  DocxRunProps m_defaultRun;
  DocxParaProps m_defaultPara;
};
