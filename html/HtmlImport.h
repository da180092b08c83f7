// HtmlConverter: the element walk that fills a word-processor document from
// a styled element tree. Blocks become paragraphs (margins collapsed into
// the space before, indents from the margins and paddings of the enclosing
// blocks), list items get their numbers or bullets, runs their character
// properties, links become hyperlink fields, and right-to-left text is
// marked.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "kwp/KwpChar.h"
#include "kwp/KwpCharProps.h"

class HtmlElement;
struct HtmlStyle;
class KwpDoc;

class HtmlConverter {
 public:
  static constexpr int32_t kPieceCells = 1024;
  static constexpr int64_t kMaxDocumentCells = 16 * 1024 * 1024;

  explicit HtmlConverter(KwpDoc* doc);
  // Converts the tree under `root` portion by portion: each call visits up to
  // `budget` nodes and resumes where the last one stopped. False when the
  // document could not take them (no body frame, or memory ran out).
  bool convert(const HtmlElement* root, size_t budget);
  bool done() const { return m_started && m_stack.empty(); }
  // Ends the last paragraph; a document without text gets one empty paragraph.
  void finish();

  // The number label of list item `n` (from 1) in a marker kind.
  static std::u16string ListLabel(uint8_t kind, int32_t n);

 private:
  struct Block {
    int32_t left = 0, right = 0;
  };
  struct List {
    uint8_t kind = 0;
    int32_t next = 1;
  };

  // The walk keeps its own stack (the tree is bounded in depth, but a walk
  // that can stop between any two nodes resumes more simply this way).
  struct Frame {
    const HtmlElement* element;
    size_t next = 0;
    bool block = false;
    bool list = false;
    bool link = false;
    const HtmlStyle* outerBlock = nullptr;
  };
  void enter(const HtmlElement* e);
  void leave(const Frame& f);
  void beginBlock(const HtmlElement* e, const HtmlStyle& s, Frame* f);
  void endBlock(const HtmlElement* e, const HtmlStyle& s, const Frame& f);
  void text(const std::u16string& text, const HtmlStyle& s, bool pre);
  void appendCell(uint16_t code, const HtmlStyle& s);
  void lineBreak(const HtmlStyle& s);
  void beginParagraph(const HtmlStyle& s);
  void endParagraph();
  uint16_t propsOf(const HtmlStyle& s, bool rtl);
  uint16_t fontIndex(const std::string& face);
  void addBookmark(const HtmlElement* e);
  void openLink(const std::u16string& target);
  void closeLink();
  bool appendLine(size_t begin, size_t end, int32_t paraPos);

  KwpDoc* m_doc;  // borrowed
  bool m_failed = false;
  // The paragraph being built.
  bool m_inPara = false;
  bool m_lastSpace = true;
  std::vector<KwpChar> m_cells;
  const HtmlStyle* m_paraStyle = nullptr;  // the block that opened it
  std::u16string m_label;                  // a list label waiting for the paragraph
  const HtmlStyle* m_labelStyle = nullptr;
  int32_t m_pendingSpace = 0;
  bool m_pageBreak = false;
  std::vector<Block> m_blocks;
  std::vector<List> m_lists;
  const HtmlStyle* m_blockStyle = nullptr;  // the innermost block's style
  int32_t m_hang = 0;                        // hanging indent of a list item's first paragraph
  // Property caches.
  const HtmlStyle* m_lastStyle = nullptr;
  bool m_lastRtl = false;
  uint16_t m_lastIndex = 0;
  std::map<std::string, uint16_t> m_fonts;
  // The open hyperlink.
  bool m_linkOpen = false;
  std::u16string m_linkTarget, m_linkText;
  std::vector<Frame> m_stack;
  bool m_started = false;
  int64_t m_cellCount = 0;
  int32_t m_paragraphs = 0;
};
