// DmlTheme: what a DrawingML theme part gives the readers: the twelve colours
// of its colour scheme (with the document's colour mapping) and the major
// and minor font collections. The theme is also the handler of its part.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "officex/docx/DmlColor.h"
#include "xml_parser/XmlReader.h"

class DocxDrawingCapture;
struct DocxDrawingNode;

class DmlTheme : public XmlHandler {
 public:
  // Scheme slots, in the order of a:clrScheme.
  enum Slot {
    kDk1,
    kLt1,
    kDk2,
    kLt2,
    kAccent1,
    kAccent2,
    kAccent3,
    kAccent4,
    kAccent5,
    kAccent6,
    kHlink,
    kFolHlink,
    kSlots
  };

  struct FontCollection {
    std::string latin, eastAsian, complex, symbol;
    std::string hang, hans, jpan;
    // Every script face the collection names (a:font), in its order.
    std::vector<std::pair<std::string, std::string>> scripts;
    // The face of a script tag ("Arab", "Cyrl", ...); empty when none.
    const std::string& scriptFace(const char* script) const;
  };

  // A colour scheme of the theme's extra list (a:extraClrScheme): its
  // name, colours and colour map (the name each slot is mapped from, such
  // as "bg1" or "tx1"; empty when not mapped).
  struct ExtraScheme {
    std::string name;
    uint32_t colours[kSlots] = {};
    bool set[kSlots] = {};
    std::string mappedFrom[kSlots];
  };
  static constexpr size_t kMaxExtraSchemes = 64;
  const std::vector<ExtraScheme>& extraSchemes() const { return m_extra; }

  // The lists of the format scheme, in its order.
  enum FormatList { kFillStyles, kLineStyles, kEffectStyles, kBackgroundFills, kFormatLists };

  DmlTheme();
  ~DmlTheme() override;
  DmlTheme(const DmlTheme&) = delete;
  DmlTheme& operator=(const DmlTheme&) = delete;

  int32_t CallbackStartElement(XmlCallbackFrame* frame) override;
  int32_t CallbackEndElement(XmlCallbackFrame* frame) override;

  // A scheme name ("dk1", "accent1", "tx1", "bg2"; "phClr" only within a
  // Placeholder's scope) or a
  // WordprocessingML theme colour ("dark1", "text1", "hyperlink", ...),
  // through the colour mapping.
  bool schemeColour(const char* name, uint32_t* out) const;
  // Replaces the mapping of tx1/bg1/tx2/bg2 (the settings' w:clrSchemeMapping).
  void setMapping(int32_t text1, int32_t background1, int32_t text2, int32_t background2);
  // Maps an accent or hyperlink slot (accent1..folHlink) onto another slot;
  // an out-of-range slot or target leaves it as it is.
  void setSlotMapping(int32_t slot, int32_t target);
  static int32_t slotOf(const char* name);

  // A theme font name of w:rFonts ("minorHAnsi", "majorEastAsia", ...) with the
  // settings' theme-font languages; empty when the theme has no face for it.
  std::string fontFor(const char* themeName, const char* latinLanguage,
                      const char* eastAsianLanguage) const;

  const FontCollection& major() const { return m_major; }
  const FontCollection& minor() const { return m_minor; }
  bool hasColour(int32_t slot) const { return slot >= 0 && slot < kSlots && m_set[slot]; }

  // The entry a style reference's index names (1-based) in a list of the
  // format scheme (a fill element, an a:ln, an a:effectStyle); null when
  // the theme has no such entry.
  const DocxDrawingNode* formatStyle(FormatList list, int64_t index) const;
  // The entry a fill reference names: 1 to 999 the fill styles, 1001 and
  // up the background fills; null for 0 and missing entries.
  const DocxDrawingNode* fillStyleFor(int64_t index) const;

  // The colour "phClr" stands for while a style entry is read (a style
  // reference's own colour); cleared by the scope's end.
  class Placeholder {
   public:
    Placeholder(const DmlTheme* theme, uint32_t colour);
    ~Placeholder();
    Placeholder(const Placeholder&) = delete;
    Placeholder& operator=(const Placeholder&) = delete;

   private:
    const DmlTheme* m_theme;
    bool m_had;
    uint32_t m_old;
  };

 private:
  enum State : uintptr_t { kRoot, kScheme, kSchemeSlot, kColour, kFonts, kMajor, kMinor, kIgnore };

  std::unique_ptr<DocxDrawingCapture> m_capture;
  std::unique_ptr<DocxDrawingNode> m_formats;  // a:fmtScheme
  bool m_capturingExtra = false;               // the capture is a:extraClrSchemeLst
  std::vector<ExtraScheme> m_extra;
  void readExtraSchemes(const DocxDrawingNode& list);
  mutable bool m_hasPlaceholder = false;
  mutable uint32_t m_placeholder = 0;

  uint32_t m_colours[kSlots];
  bool m_set[kSlots];
  int32_t m_map[4];  // tx1, bg1, tx2, bg2
  int32_t m_slotMap[kSlots];  // accent and hyperlink slots as the mapping names them
  FontCollection m_major, m_minor;
  DmlColor m_pending;
  int32_t m_pendingSlot = -1;
};
