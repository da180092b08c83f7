// The HTML road of the word-processor open switch. HtmlSource parses a page
// (an .htm/.html file, or the page of an .mht web archive) into an
// HtmlParseDriver that keeps the styled element tree; HtmlImport fills the
// document from that tree.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "html/HtmlMht.h"
#include "kwp/base/KwpObject.h"

class HtmlElement;
class HtmlConverter;
class HtmlDocumentElement;
class KwpDoc;

// The parse driver: reads the page, decodes it, builds the tree and runs the
// style passes. Owns the tree until the import has consumed it.
class HtmlParseDriver : public KwpObject {
 public:
  // Pages larger than this are refused (engine status -1).
  static constexpr int64_t kMaxPageBytes = 64 << 20;

  HtmlParseDriver();
  ~HtmlParseDriver() override;

  // The document element of the file's page, or null (status set) when the
  // file cannot be read, is empty, or is a broken web archive. `doc` (may
  // be null) keeps the charset the page names.
  HtmlElement* parseFile(KwpDoc* doc, const char* path);
  // The document element of a page held as bytes (`codePage` 0: found from
  // the page).
  HtmlElement* parseBytes(const std::string& bytes, int32_t codePage);
  // The document element of UTF-16 text, with the style passes run.
  HtmlElement* parseText(const std::u16string& text);

  HtmlDocumentElement* root() const { return m_root.get(); }
  // Frees the tree and the import's state once the import is through.
  void releaseTree();
  const std::string& folder() const { return m_folder; }
  const std::string& path() const { return m_path; }
  const HtmlMhtArchive& archive() const { return m_archive; }
  // Import state, kept between the portions.
  std::unique_ptr<HtmlConverter> m_converter;

 private:
  std::unique_ptr<HtmlDocumentElement> m_root;
  KwpDoc* m_doc = nullptr;  // borrowed: the document the page is read for
  std::string m_folder;  // of the page, with its "/"; empty for the current folder
  std::string m_path;
  HtmlMhtArchive m_archive;
};

class HtmlSource : public KwpObject {
 public:
  HtmlSource() = default;
  ~HtmlSource() override;

  // Parses the file into a new loader (owned by this source), or null.
  KwpObject* parse(KwpDoc* doc, const char* path);

 private:
  HtmlParseDriver* m_driver = nullptr;  // owned
};

class KwpParaProps;

class HtmlImport {
 public:
  // Nodes of the tree converted per call: the first call brings the first
  // pages, each later call (the progressive loader's) the next portion.
  static constexpr size_t kPortionNodes = 20000;

  // Imports the next portion of the loader's elements into the document and
  // lays it out; false when nothing went in.
  static bool import(KwpObject* loader, KwpDoc* doc);

  // With the view environment's insert flag set and a caret in the text of
  // an open document: the whole page goes in at the caret (one undo step;
  // the inserted text selected) instead. False when nothing went in.
  static bool insertAtCaret(KwpObject* loader, KwpDoc* doc);

  // The page's default style: the document's base face, the view's default
  // text size (10 pt when none is set), the body's text colour and 120 %
  // line spacing. Added to the style sheet unless a style of its name is
  // there; the style's id (0 when it could not be added).
  static constexpr const char* kDefaultStyleName = "HTML_DEFAULT_STYLE";
  // Inserting (`caretPara` the caret paragraph's record): the style takes
  // that paragraph's line spacing and its space before and after.
  static int32_t offerDefaultStyle(KwpDoc* doc, const HtmlDocumentElement* root,
                                   const KwpParaProps* caretPara = nullptr);
};

// Fills the HTML part of the word-processor open switch (kwp/base/KwpReaderHooks.h).
void HtmlInstallReader();
