// PptxXmlNode: one element of a parsed PresentationML part, kept as a small
// tree (local name, attributes, children, text) so that the slide reader can
// look a placeholder up in its layout and master while it converts a slide.
// A part is parsed whole and freed when its page is built; the node count
// and the nesting the tree keeps are bounded.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class OoxmlPackage;

class PptxXmlNode {
 public:
  std::string name;  // local name (prefix dropped)
  std::string prefix;
  std::vector<std::pair<std::string, std::string>> attributes;  // qualified names
  std::vector<std::unique_ptr<PptxXmlNode>> children;
  std::string text;

  // The attribute by local name (any prefix), or null.
  const char* attr(const char* localName) const;
  // The attribute with its prefix as written ("r:embed"), or null.
  const char* attrQualified(const char* qualified) const;
  // The integer attribute, `fallback` when absent or not a number.
  int64_t attrInt(const char* localName, int64_t fallback) const;
  bool attrBool(const char* localName, bool fallback) const;
  // The first child of that local name, or null.
  const PptxXmlNode* child(const char* localName) const;
  // The first element on a path of local names ("spPr/xfrm/off"), or null.
  const PptxXmlNode* path(const char* slashPath) const;

  // Limits of a parsed part.
  static constexpr int32_t kMaxNodes = 400000;
  static constexpr int32_t kMaxDepth = 256;

  // Parses a part of the package into a tree; null when it is missing,
  // refused or malformed, or passes the limits.
  static std::unique_ptr<PptxXmlNode> parsePart(OoxmlPackage* package, const char* partName);
  // Parses bytes (tests and in-memory parts).
  static std::unique_ptr<PptxXmlNode> parseBytes(const char* bytes, size_t size);
};
