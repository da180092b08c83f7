// DocxReader: reads the parts of a DOCX package that the body conversion
// consults, in a fixed order: font table, theme, settings (whose colour
// mapping then goes over the theme's), a prescan of the main part that
// collects the sections and the page background, and the styles. It keeps
// what it read for the whole load; the converter (DocxConv) asks it for
// styles, sections and header and footer parts.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "officex/docx/DmlTheme.h"
#include "officex/docx/DocxComments.h"
#include "officex/docx/DocxFontEntry.h"
#include "officex/docx/DocxNumbering.h"
#include "officex/docx/DocxPenDrawings.h"
#include "officex/docx/DocxRunProps.h"
#include "officex/docx/DocxSection.h"
#include "officex/docx/DocxSettings.h"
#include "officex/docx/DocxStyles.h"
#include "officex/vml/DocxShape.h"
#include "xml_parser/XmlReader.h"

class KwpDoc;
class OoxmlPackage;

class DocxReader : public XmlHandler {
 public:
  DocxReader(OoxmlPackage* package, KwpDoc* doc);
  ~DocxReader() override;
  DocxReader(const DocxReader&) = delete;
  DocxReader& operator=(const DocxReader&) = delete;

  // Reads the auxiliary parts and prescans the main part. False (the
  // document's status set) when the main part cannot be parsed or holds no
  // body.
  bool load();

  int32_t CallbackStartElement(XmlCallbackFrame* frame) override;
  int32_t CallbackEndElement(XmlCallbackFrame* frame) override;

  // Parses a header (footer) part of the main part by relationship id with
  // the handler; false when the id is unknown or the part fails.
  bool parseHeaderFooter(const char* id, bool footer, XmlHandler* handler);

  DocxApplyEnv env() const;
  const DmlTheme* theme() const { return m_theme.get(); }
  const DocxSettings* settings() const { return m_settings.get(); }
  const DocxStyles* styles() const { return m_styles.get(); }
  // The numbering part (its counters advance as paragraphs convert), or
  // null when the package has none.
  DocxNumbering* numbering() const { return m_numbering.get(); }
  // The comments part (placed comments remember their memos), or null.
  DocxComments* comments() const { return m_comments.get(); }
  const std::vector<std::unique_ptr<DocxSection>>& sections() const { return m_sections; }
  // The strokes of the package's pen-drawing part (empty without one).
  const DocxPenDrawings& penDrawings() const { return m_penDrawings; }
  const std::vector<std::unique_ptr<DocxFontEntry>>& fonts() const { return m_fonts; }
  OoxmlPackage* package() const { return m_package; }
  // The texts that follow endnote references with w:customMarkFollows in
  // the main document (read by collectCustomNoteMarks): in an endnote's
  // text they are the note's number mark.
  const std::vector<std::string>& customNoteMarks() const { return m_customNoteMarks; }
  void collectCustomNoteMarks();
  KwpDoc* doc() const { return m_doc; }
  bool hasBackground() const { return m_hasBackground; }
  uint32_t backgroundColour() const { return m_background; }
  // The page background's VML fill (v:background), when the settings show
  // background shapes; null otherwise.
  const DocxShape* vmlBackground() const {
    return m_settings != nullptr && m_settings->displayBackgroundShape ? m_vmlBackground.get() : nullptr;
  }

 private:
  enum State : uintptr_t {
    kRoot = 0,
    kFonts = 1,
    kPrescan = 55,
    kPrescanBody = 56,
    kBackground = 52,
    kVmlBackground = 54,
    kSkip = 99,
  };

  OoxmlPackage* m_package;  // borrowed
  KwpDoc* m_doc;            // borrowed
  std::unique_ptr<DmlTheme> m_theme;
  std::unique_ptr<DocxSettings> m_settings;
  std::unique_ptr<DocxStyles> m_styles;
  std::unique_ptr<DocxNumbering> m_numbering;
  std::unique_ptr<DocxComments> m_comments;
  std::vector<std::unique_ptr<DocxSection>> m_sections;
  std::vector<std::unique_ptr<DocxFontEntry>> m_fonts;
  bool m_sawBody = false;
  bool m_hasBackground = false;
  uint32_t m_background = 0xFFFFFF;
  std::unique_ptr<DocxShape> m_vmlBackground;
  std::vector<std::string> m_customNoteMarks;
  DocxPenDrawings m_penDrawings;
};
