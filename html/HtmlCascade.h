// HtmlCascade: the style passes over a parsed page. Collects the page's
// style sheets (style elements, linked and imported sheets), then gives every
// element its HtmlStyle from the tag defaults, the presentational attributes
// (align, dir, font, type, ...), the matching rules and its style attribute.
#pragma once

#include <cstdint>
#include <set>
#include <string>

#include "html/HtmlCss.h"
#include "html/HtmlDocumentElement.h"

class HtmlElement;
class HtmlMhtArchive;

// The whole file, at most `limit` bytes; false when it cannot be read or is
// larger.
bool HtmlReadFile(const std::string& path, std::string* out, int64_t limit);
// A link reference as a local path (NormalizeUrl, with its query and
// fragment left out); empty for http:// and ftp:// references.
std::string HtmlResolveLocal(const std::string& folder, const std::string& reference);

// The size of an HTML font size code (1 to 7; codes outside take the
// nearest), twips.
int32_t HtmlFontSizeToTwips(int32_t code);

class HtmlCascade {
 public:
  // Linked sheets that import each other load once each, this deep at most.
  static constexpr int32_t kMaxSheetNesting = 8;
  static constexpr int64_t kMaxSheetBytes = 8 << 20;

  // `archive` (may be null, borrowed): the web archive the page came from;
  // linked and imported sheets are its parts first.
  explicit HtmlCascade(std::string folder, const HtmlMhtArchive* archive = nullptr)
      : m_folder(std::move(folder)), m_archive(archive) {}

  // Both passes over the tree under `root`.
  void run(HtmlElement* root);
  const HtmlStyleSheet& sheet() const { return m_sheet; }
  int32_t sheetsLoaded() const { return m_loaded; }
  // The font size steps after the pass (basefont tags met on the way).
  const HtmlFontSizeSteps& fontSizeSteps() const { return m_fontSteps; }

 private:
  void collectSheets(HtmlElement* root);
  // `base`: the archive location the sheet's own references are resolved
  // against (empty: the page's, or a local file's folder).
  void addSheet(const std::string& text, const std::string& folder, const std::string& base, int32_t depth);
  void loadSheet(const std::string& folder, const std::string& base, const std::string& reference, int32_t depth);
  void computeTree(HtmlElement* root);
  void compute(HtmlElement* element, const HtmlStyle& parent);

  std::string m_folder;
  const HtmlMhtArchive* m_archive = nullptr;
  HtmlStyleSheet m_sheet;
  std::set<std::string> m_seen;  // sheets already loaded, by path
  int32_t m_loaded = 0;
  HtmlFontSizeSteps m_fontSteps;
};
