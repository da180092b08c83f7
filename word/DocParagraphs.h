// DocParagraphs: the characters of a DOC story split into paragraphs, with
// the format's control characters turned into the model's cells:
//
//   13       paragraph end           7     cell or row end (ends a paragraph)
//   12       page or section break   11    line break (kept as 11)
//   14       column break
//   9        tab (kept)              0x1E  non-breaking hyphen ('-')
//   0x13     field begin: the field code up to 0x14 is hidden, the result
//            up to 0x15 is shown; fields nest at most kMaxFieldDepth deep,
//            deeper begins count as text
//   1 and 8 (pictures and drawn objects) are listed as objects, also the
//            form character in a FORMCHECKBOX field's code
//   Hyperlinks: HYPERLINK results link to their target; pictures in an
//            INCLUDEPICTURE result link to the picture's source; nothing
//            links inside a TOC result
//   0x1F, 0 and other controls give no cell
//   0x28 with a symbol's properties: the converter puts the symbol there
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

struct DocParagraph {
  static constexpr uint32_t kNoMark = 0xFFFFFFFFu;

  std::u16string text;  // without its end mark
  // Per character of `text`, its index in the story text.
  std::vector<uint32_t> source;
  // The index of the character that ends it (the paragraph mark after a
  // page break), kNoMark for a last paragraph without one.
  uint32_t end = kNoMark;
  uint8_t breakFlags = 0;  // 0 plain, 1 a page break ends it, 2 a column break
  // Positions in `text` of page-number (132) and page-count (136) cells.
  std::vector<uint32_t> pageCells;
  // Hyperlinks: the result text [begin, end) of a HYPERLINK field to an
  // outside target (links to bookmarks stay plain text).
  struct Link {
    uint32_t begin;
    uint32_t end;
    std::u16string target;
    // The target is a bookmark of the document (\l), not an address.
    bool bookmark = false;
  };
  std::vector<Link> links;
  // Note reference characters (2): their position in `text` (no cell of
  // their own) and their index in the story text.
  std::vector<std::pair<uint32_t, uint32_t>> noteRefs;
  // Object characters (1 inline picture, 8 drawn object), the same way.
  std::vector<std::pair<uint32_t, uint32_t>> objects;
  // Per object, the form field whose form character it is: 0 none, 1 a
  // check box, 2 a drop-down list (its result stays hidden: the list's
  // chosen entry is shown in its place).
  std::vector<uint8_t> objectForms;
  // Per object, the story index of the separator of the EMBED field whose
  // result holds it (the embedded object's character properties stand
  // there), kNoMark for an object outside one.
  std::vector<uint32_t> objectEmbeds;
  // Per object, true when it stands in the result of a SHAPE field (such a
  // drawn object flows in its line).
  std::vector<bool> objectInShape;
  // Per object, the target of the HYPERLINK field whose result holds it
  // (a picture that links), empty for none.
  std::vector<std::u16string> objectLinks;
  // Per object, true when it stands in an INCLUDEPICTURE field (the target
  // is then that field's source, or the target of the hyperlink holding
  // the field): its link takes the kind its target's prefix gives.
  std::vector<bool> objectLinksSource;
  // Comment reference characters (5), the same way.
  std::vector<std::pair<uint32_t, uint32_t>> commentRefs;
  // Stretches [first, second) of `text` in a table of contents' result.
  std::vector<std::pair<uint32_t, uint32_t>> tocRanges;
  bool inToc(uint32_t at) const {
    for (const auto& r : tocRanges) {
      if (at >= r.first && at < r.second) return true;
    }
    return false;
  }
};

class DocParagraphs {
 public:
  static constexpr int32_t kMaxFieldDepth = 32;

  static constexpr uint16_t kPageNumberCell = 132;
  static constexpr uint16_t kPageCountCell = 136;

  // The types of the fields that begin in a text: per field, the index of
  // its begin character and its type, in index order.
  using FieldTypes = std::vector<std::pair<uint32_t, uint8_t>>;
  // Splits the text; a last paragraph without its end mark is kept. With
  // `pageFields` (headers and footers), PAGE and NUMPAGES fields become
  // page cells in place of their results: by their type in `types` when
  // given (a code in lower case or in the words of another language names
  // them too), else by their code.
  static std::vector<DocParagraph> split(const std::u16string& text, bool pageFields = false,
                                         const FieldTypes* types = nullptr);
  // The page cell of a field code: kPageNumberCell, kPageCountCell or 0.
  static uint16_t pageFieldCell(const std::u16string& code);
  // The page cell of a field type: kPageNumberCell for PAGE (33),
  // kPageCountCell for NUMPAGES (26), else 0.
  static uint16_t pageTypeCell(uint8_t type);
  // True for the code of an EMBED field (an embedded object).
  static bool isEmbedField(const std::u16string& code);
  // The target of a HYPERLINK field code: its first argument, quoted or
  // not. False for other fields and for links to a bookmark (\l).
  static bool hyperlinkTarget(const std::u16string& code, std::u16string* target, bool* bookmark = nullptr);
  // The source of an INCLUDEPICTURE field code: its first argument, quoted
  // or not. False for other fields.
  static bool includePictureSource(const std::u16string& code, std::u16string* source);
  // The link kind of a picture source: 2 web ("http://", "https://"),
  // 3 mail ("mailto:"), 0 "_top", 1 any other.
  static int32_t sourceLinkKind(const std::u16string& source);
  // True for a TOC field's code.
  static bool isTocField(const std::u16string& code);
};
