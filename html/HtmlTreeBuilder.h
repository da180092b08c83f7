// HtmlTreeBuilder: turns tokens into an element tree. It keeps the stack of
// open elements, closes elements that a new tag ends implicitly (p, li, dt,
// dd, table rows and cells) and caps the depth of the tree.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "html/HtmlElement.h"

class HtmlTreeBuilder {
 public:
  // Elements deeper than this are not opened: their content joins the
  // element at the cap, so a page nests as deep as it likes without
  // exhausting the stack of any walk.
  static constexpr size_t kMaxDepth = 256;

  explicit HtmlTreeBuilder(HtmlElement* root);

  void text(const char16_t* units, size_t count);
  void startTag(int16_t tag, std::string name,
                std::vector<std::pair<std::string, std::u16string>> attributes, bool selfClosing);
  void endTag(int16_t tag, const std::string& name);
  // The raw content of a script, style or similar element.
  void rawText(int16_t tag, std::string name,
               std::vector<std::pair<std::string, std::u16string>> attributes, std::u16string content);
  void closeAll();

  HtmlElement* current() const { return m_open.back(); }
  size_t depth() const { return m_open.size(); }

 private:
  void pop();
  // Closes the nearest open element of `tag` when no element of the stop
  // list lies between it and the top; true when one was closed.
  bool closeOpen(int16_t tag, const int16_t* stops, size_t stopCount);

  std::vector<HtmlElement*> m_open;  // borrowed: the root and its open descendants
  // Elements not opened at the cap, still waiting for their end tags.
  size_t m_overflow = 0;
};
