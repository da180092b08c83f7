// HtmlDocumentElement: the root of a page's element tree. Besides the tree
// it keeps the page-level settings that the body and meta tags give (the
// charset, margins, colours, background picture), the page's link records
// and its VML shape types. The reader fills it after the tree is built; the
// writer keeps one per written document for its link records and picture
// names.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "html/HtmlCss.h"
#include "html/HtmlElement.h"
#include "html/RcString.h"

class HtmlOutputStream;
class KwpDoc;

// One link of a page: the attributes of its `a` tag that the conversion and
// the writer use (href, name, target, title), in page order.
class HtmlAnchorElement : public HtmlElement {
 public:
  HtmlAnchorElement() : HtmlElement(kHtmlTagA) { name = "a"; }
  // ` name="value"` for each attribute, values with their quotes, ampersands
  // and angle brackets escaped.
  std::string attributeText() const;
};

// The document's link records with a current index (-1 when none is
// current). Owns its records.
class HtmlLinkList {
 public:
  // Pages with more links than this keep the first ones.
  static constexpr int32_t kMaxLinks = 1 << 16;

  HtmlLinkList() = default;
  HtmlLinkList(const HtmlLinkList&) = delete;
  HtmlLinkList& operator=(const HtmlLinkList&) = delete;

  // The new record's index, or -1 (null record, or the list is full: the
  // record is deleted).
  int32_t add(HtmlAnchorElement* link);
  HtmlAnchorElement* getAt(int32_t index) const;
  int32_t lastIndex() const { return static_cast<int32_t>(m_links.size()) - 1; }
  HtmlAnchorElement* current() const { return getAt(m_current); }
  // An index outside the list leaves none current.
  void setCurrent(int32_t index) { m_current = getAt(index) != nullptr ? index : -1; }
  int32_t currentIndex() const { return m_current; }
  void deleteAll();

 private:
  std::vector<std::unique_ptr<HtmlAnchorElement>> m_links;
  int32_t m_current = -1;
};

// The font size steps in force (1 to 7, 3 the browsers' default): a
// basefont sets the base step, and relative font sizes count from it. Two
// values are kept: the text's, and the one of the tables being converted,
// so that a basefont inside a table leaves the text after the table alone.
struct HtmlFontSizeSteps {
  int32_t steps[2] = {3, 3};
  bool second = false;       // the base step in force is the second
  int32_t tableDepth = 0;    // tables being converted
};
// The base font size step in force.
int32_t HtmlBaseFontSize(const HtmlFontSizeSteps& context);
// Adds `step` to the text's value when no table is being converted, else to
// the tables' one; the result stays within 1 to 7.
void HtmlAddFontSizeStep(HtmlFontSizeSteps* context, int32_t step);

class HtmlDocumentElement : public HtmlElement {
 public:
  // Colours are 0x00BBGGRR; kNoColour when the page names none.
  static constexpr uint32_t kNoColour = 0xFFFFFFFFu;
  // Shape types kept per page.
  static constexpr size_t kMaxShapeTypes = 4096;

  explicit HtmlDocumentElement(KwpDoc* doc = nullptr);
  ~HtmlDocumentElement() override;

  KwpDoc* document() const { return m_doc; }
  RcString getPictureBaseName() const { return m_pictureBaseName; }
  void setPictureBaseName(const RcString& name) { m_pictureBaseName = name; }
  // The shape type named `name` (a leading "#" is dropped), by its id
  // (letter case kept), or null.
  const HtmlElement* findShapeType(const char* name) const;
  void addShapeType(const HtmlElement* type);
  const std::vector<const HtmlElement*>& shapeTypes() const { return m_shapeTypes; }

  // Reads the settings from the tree: the body's margins, colours and
  // background, a meta charset, the link records of the `a` tags and the
  // shape types. Iterative (the tree may be deep).
  void readPageSettings();

  // The writer's side: the attribute text of the body start tag (background,
  // bgcolor, text, link, leftmargin and topmargin, each when set), and the
  // whole page around `body` (the body's content, written before): the html
  // element with its namespaces, the head with its meta and style elements,
  // the body. Through the tag emitters.
  std::string bodyAttributes() const;
  void write(HtmlOutputStream* stream, const std::u16string& body) const;

  // Page settings.
  RcString charset = "euc-kr";
  int32_t leftMargin = 0, topMargin = 0;  // pixels; a body without them gives 8
  RcString backgroundImage;
  uint32_t backgroundColour = kNoColour, textColour = kNoColour;
  uint32_t linkColour = 0xFF0000;
  // The paper of the page's @page rule (the style sheets' documentPage).
  HtmlPageBox pageBox;
  // Top-level children the import has converted so far.
  int32_t convertedChildren = 0;
  HtmlLinkList links;

 private:
  KwpDoc* m_doc;  // borrowed
  RcString m_pictureBaseName;
  std::vector<const HtmlElement*> m_shapeTypes;  // in the tree; not owned
};
