// DocImporter: the parsed Word 97 document. It holds the "WordDocument",
// table and "Data" streams as bytes, the file information block and the
// table-stream structures: the piece table (which CP range of the text lies
// where in "WordDocument", 8-bit or UTF-16), the two bin tables of
// formatting pages, the font table, the stylesheet, the sections, the
// header, footnote and comment plexes and the lists. It answers the
// properties in force at a text position. Every structure is read only when
// it lies wholly inside its stream; counts come from lengths and are checked
// before anything is allocated.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "word/DocChp.h"
#include "word/DocFib.h"
#include "word/DocList.h"
#include "word/DocPap.h"
#include "word/DocPcd.h"
#include "word/DocSep.h"
#include "word/DocStyle.h"

class KrStorage;
class OfficeArtReader;
class OfficeArtShape;

// An anchor of a drawn object (26 bytes): the shape id, its rectangle in
// twips against its references, and the flags word:
//   bit 0 in a header, bits 1-2 horizontal reference (0 margin, 1 page,
//   2 column), bits 3-4 vertical reference (0 margin, 1 page, 2 paragraph),
//   bits 5-8 wrapping (1 top and bottom, 2 square, 3 none, 4 tight,
//   5 through), bit 14 below the text, bit 15 anchor locked.
struct DocFspa {
  static constexpr uint32_t kSize = 26;
  uint32_t spid = 0;
  int32_t xaLeft = 0, yaTop = 0, xaRight = 0, yaBottom = 0;
  uint16_t flags = 0;
  uint32_t cTxbx = 0;

  void read(const uint8_t* b);
  uint32_t bx() const { return (flags >> 1) & 3; }
  uint32_t by() const { return (flags >> 3) & 3; }
  uint32_t wr() const { return (flags >> 5) & 0xF; }
  bool belowText() const { return (flags & 0x4000) != 0; }
};

// An inline picture's record in the "Data" stream: the 68-byte header
// (total size at 0, header size 68 at 4, the metafile mode at 6, the goal
// size at 28 and 30, the scales in thousandths at 32 and 34, the crops at
// 36 to 42), an optional name (mode 0x66), then a shape container and the
// BLIP store entries of its pictures.
struct DocPic {
  uint32_t lcb = 0;
  uint16_t cbHeader = 0;
  uint16_t mm = 0;
  int16_t dxaGoal = 0, dyaGoal = 0;
  uint16_t mx = 1000, my = 1000;
  int16_t dxaCropLeft = 0, dyaCropTop = 0, dxaCropRight = 0, dyaCropBottom = 0;
  // Where the shape container and the store entries lie in "Data".
  uint32_t shapeAt = 0, shapeLength = 0;
  uint32_t entriesAt = 0, entriesEnd = 0;

  int32_t width() const { return static_cast<int32_t>(static_cast<int64_t>(dxaGoal) * mx / 1000); }
  int32_t height() const { return static_cast<int32_t>(static_cast<int64_t>(dyaGoal) * my / 1000); }
};

class DocImporter {
 public:
  // Load statuses (the word-processor document's load status takes them).
  enum : int32_t {
    kStatusOk = 1,
    kStatusNoMemory = -1,      // or a stream shorter than it says, or a structure unreadable
    kStatusNoTable = -2,       // no "0Table"/"1Table" stream
    kStatusOldVersion = -3,    // a Word 6 or Word 95 file, which this reader does not read
    kStatusBroken = -4,        // not a compound file, no "WordDocument", a missing core structure
    kStatusEncrypted = -5,     // encrypted, and no password held
    kStatusBadPassword = -22,  // the password does not verify
    kStatusUnsupported = -25,  // an encryption this reader does not know
  };

  DocImporter() = default;
  DocImporter(const DocImporter&) = delete;
  DocImporter& operator=(const DocImporter&) = delete;

  // Reads the streams of the compound file (borrowed) and parses them.
  bool readStreams(KrStorage* storage);
  // Parses the two streams given as bytes (taken over), with the optional
  // "Data" stream.
  bool parse(std::vector<uint8_t> wordDocument, std::vector<uint8_t> table,
             std::vector<uint8_t> data = std::vector<uint8_t>());

  int32_t status() const { return m_status; }
  const DocFib& fib() const { return m_fib; }
  // The FIB's flag word as the file gave it (known once the streams' FIB
  // was read, whether or not the file could be read further).
  uint16_t fibFlags() const { return m_fibFlags; }
  // The code page of the 8-bit pieces: the FIB's language's single-byte
  // page, else 1252.
  int32_t codePage() const { return m_codePage; }
  // The single-byte code page of a language id (0: none known).
  static int32_t languageCodePage(uint16_t lid);

  // The CP count of the main text.
  uint32_t mainTextLength() const { return m_fib.ccpText(); }
  // Where a stretch of text read by readText came from: `count` characters
  // from text index `at` on lie in piece `piece`, the first at byte `fc` of
  // "WordDocument", `unit` bytes each.
  struct TextRun {
    uint32_t at;
    uint32_t count;
    uint32_t piece;
    uint32_t fc;
    uint32_t unit;
  };
  // The characters of [cp, cp + count) as UTF-16, appended to `out`. Pieces
  // whose bytes lie outside "WordDocument" give nothing. With `runs`, the
  // source of every stretch appended is added there.
  void readText(uint32_t cp, uint32_t count, std::u16string* out,
                std::vector<TextRun>* runs = nullptr) const;

  uint32_t pieceCount() const { return static_cast<uint32_t>(m_pieces.size()); }
  const DocPcd& piece(uint32_t i) const { return m_pieces[i]; }
  uint32_t pieceCp(uint32_t i) const { return m_pieceCps[i]; }
  uint32_t prcCount() const { return static_cast<uint32_t>(m_prcs.size()); }
  const std::vector<uint8_t>& prc(uint32_t i) const { return m_prcs[i]; }
  // n + 1 FC boundaries, then n page numbers.
  const std::vector<uint32_t>& chpxBins() const { return m_bteChpx; }
  const std::vector<uint32_t>& papxBins() const { return m_btePapx; }
  uint32_t chpxBinCount() const { return m_nBteChpx; }
  uint32_t papxBinCount() const { return m_nBtePapx; }
  uint32_t fontCount() const { return static_cast<uint32_t>(m_fonts.size()); }
  // The raw bytes of one font entry, its length byte first.
  const std::vector<uint8_t>& font(uint32_t i) const { return m_fonts[i]; }

  // Properties by position, through the 512-byte formatting pages (FKP) of
  // "WordDocument" the bin tables name. Each search loads the page holding
  // the run that contains fc and answers the FC where that run ends, or -1
  // when no readable page holds it. A page whose run count cannot fit its
  // 512 bytes is unreadable.
  int64_t findChpxRun(uint32_t fc);
  int64_t findPapxRun(uint32_t fc);
  // The properties at a byte position of the text in a piece: the style's,
  // the formatting page's list, then the piece's modifier. `istdPara` is
  // the paragraph's style, whose character properties runs start from. A
  // position no readable page holds gets the style's properties alone.
  // `runEnd` takes the FC where the character run ends (0 when none).
  void buildChp(uint32_t fc, uint32_t piece, uint16_t istdPara, DocChp* out, uint32_t* runEnd);
  void buildPap(uint32_t fc, uint32_t piece, DocPap* out);
  // The piece's modifier on the two records (either may be null).
  void applyPieceModifier(uint32_t piece, DocChp* chp, DocPap* pap) const;

  // The stylesheet: one slot per istd, null for empty or damaged entries.
  uint32_t styleCount() const { return static_cast<uint32_t>(m_styles.size()); }
  const DocStyle* style(uint32_t istd) const {
    return istd < m_styles.size() ? m_styles[istd].get() : nullptr;
  }
  // The first style with the name, or null.
  const DocStyle* findStyleByName(const std::u16string& name) const;
  // The stylesheet's default fonts for ASCII, East Asian and other text.
  uint16_t defaultFont(int32_t which) const { return m_ftcStandard[which]; }

  // A font entry's face name (the name after the fixed part, commas
  // dropped, at most 31 units); empty for an index without an entry.
  std::u16string fontName(uint32_t ftc) const;

  // Sections: the section table's n + 1 CPs and the n section records.
  uint32_t sectionCount() const { return static_cast<uint32_t>(m_sections.size()); }
  const DocSep& section(uint32_t i) const { return m_sections[i]; }
  uint32_t sectionCp(uint32_t i) const { return m_sectionCps[i]; }
  // Header and footer stories of a section, in file order: even header,
  // odd header, even footer, odd footer, first-page header, first-page
  // footer (kStories). False for an empty or missing story; else its CP and
  // length in the importer's CP space (the header text follows the
  // footnotes).
  static constexpr int32_t kStories = 6;
  bool headerStory(uint32_t section, int32_t story, uint32_t* cp, uint32_t* length) const;

  // The lists, and the list level properties a paragraph in a list takes.
  DocLists& lists() { return m_lists; }
  void applyListLevelPap(DocPap* pap);

  // Footnotes: the number (1-based) of the footnote whose reference stands
  // at the main-text CP, or 0; and the CP range of a footnote's text.
  uint32_t footnoteAt(uint32_t cp) const;
  bool footnoteText(uint32_t number, uint32_t* cp, uint32_t* length) const;
  // Endnotes: the number (1-based) of the endnote whose reference stands at
  // the main-text CP, or 0; and the number of the endnote whose text holds
  // the offset into the endnote story (0 outside every text), with whether
  // the offset is where that text begins.
  uint32_t endnoteAt(uint32_t cp) const;
  uint32_t endnoteTextAt(uint32_t offset, bool* atStart) const;

  // Comments: the number (1-based) of the comment whose reference stands at
  // the main-text CP, or 0; the CP range of its text, its author's name and
  // initials.
  uint32_t commentAt(uint32_t cp) const;
  bool commentText(uint32_t number, uint32_t* cp, uint32_t* length) const;
  std::u16string commentAuthor(uint32_t number) const;
  // The CP where the text a comment remarks on starts (its range ends at
  // the reference); false for a comment without a range.
  bool commentRangeStart(uint32_t number, uint32_t* cp) const;
  uint32_t commentCount() const { return static_cast<uint32_t>(m_atn.size()); }
  std::u16string commentInitials(uint32_t number) const;

  // Bookmarks of the main text: name and CP range [cp, cpEnd). Ranges that
  // leave the main text, end before they start or have no end are dropped.
  struct Bookmark {
    std::u16string name;
    uint32_t cp;
    uint32_t cpEnd;
  };
  const std::vector<Bookmark>& bookmarks() const { return m_bookmarks; }

  // Document settings from the DOP.
  int32_t defaultTabWidth() const { return m_dxaTab; }
  bool facingPages() const { return m_facingPages; }
  // The document properties' read-only bit (byte 6, bit 4).
  bool dopReadOnly() const { return m_dopReadOnly; }
  // The number format of endnote references (0 decimal, 1 and 2 upper and
  // lower Roman, 3 and 4 upper and lower letters).
  uint16_t dopFootnoteFormat() const { return m_nfcFtnRef; }
  uint16_t dopEndnoteFormat() const { return m_nfcEdnRef; }
  // The Word 2000 part's option (byte 12, bit 3; set when the part is
  // missing) that keeps lines in table cells off the document grid.
  bool dopNoGridInCells() const { return m_dopNoGridInCells; }

  // Drawings. The anchor of the drawn object whose character stands at the
  // CP of the main text (header: of the header story); false when none.
  bool fspaAt(uint32_t cp, bool header, DocFspa* out) const;
  // The shape with the id in the drawings, or null.
  const OfficeArtShape* shapeById(uint32_t spid) const;
  // The drawings' reader (null when the document has none) and the main
  // stream, which holds the BLIPs the drawings name.
  OfficeArtReader* drawings() const { return m_art.get(); }
  const std::vector<uint8_t>& wordStream() const { return m_word; }
  // The shape of the page background, or null.
  const OfficeArtShape* backgroundShape() const;
  // The picture file (KrMalloc block, the caller owns it) of a BLIP number
  // of the drawing group's store; null when there is none.
  uint8_t* blipFile(uint32_t number, uint32_t* size) const;
  // Where that entry's bytes start in "WordDocument"; 0xFFFFFFFF for none.
  uint32_t blipOffset(uint32_t number) const;
  // The fields that begin in [cp, cp + length), from the field table of
  // the story that holds the range: per field, the index of its begin
  // character from cp and the field's type (33 PAGE, 26 NUMPAGES...), in
  // order. Empty when the table is absent or does not fit.
  std::vector<std::pair<uint32_t, uint8_t>> fieldTypes(uint32_t cp, uint32_t length) const;
  // The CP range of a text box's story (1-based index of the text-box
  // plex) in the importer's CP space.
  bool textboxText(uint32_t index, bool header, uint32_t* cp, uint32_t* length) const;
  // The picture record at a position of "Data"; false when the header is
  // not a 68-byte one or the record does not lie inside the stream.
  bool readPic(uint32_t fcPic, DocPic* out) const;
  // A form field's data at a position of "Data" (a 68-byte header, then
  // the field data): a check box (1) is checked by its result, or by its
  // default where the result defers to it, and has a size in half-points
  // when it is given exactly (0: as its text); a drop-down list (2) shows
  // its chosen entry. False when the data is neither's.
  struct FormField {
    uint8_t type = 0;
    bool checked = false;
    uint16_t halfPoints = 0;
    std::u16string entry;
  };
  bool readFormField(uint32_t fcPic, FormField* out) const;
  // The shape of an inline picture (null when it has none) and the picture
  // file of the store entry after it (its BLIP number counts in the
  // document's store, not in the record).
  std::unique_ptr<OfficeArtReader> readPicShape(const DocPic& pic) const;
  uint8_t* picFile(const DocPic& pic, uint32_t* size) const;

  // The character property list of the run found last: its bytes (inside
  // the loaded page) and size; null when the run has none.
  const uint8_t* chpxList(uint32_t* size) const;
  // The paragraph property record of the run found last: its style index
  // and the property list after it; null when the run has none.
  const uint8_t* papxList(uint16_t* istd, uint32_t* size) const;

 private:
  void setStatus(int32_t code, bool always = false);
  bool readTableStructures();
  bool readDop();
  bool readBinTable(int32_t pair, std::vector<uint32_t>* out, uint32_t* count);
  bool readFontTable();
  bool readPieceTable();
  bool readStylesheet();
  bool readSections();
  bool readHeaderPlc();
  bool readFootnotePlcs();
  static uint32_t NoteAt(const std::vector<uint32_t>& refs, uint32_t cp);
  void readNotePlcs(int32_t refPair, int32_t txtPair, uint32_t storyLength,
                    std::vector<uint32_t>* ref, std::vector<uint32_t>* txt);
  bool readAnnotations();
  void resolveStyle(uint32_t istd, int32_t depth);
  void applyCharacterStyle(uint16_t istd, DocChp* out) const;
  void readDrawings();
  void readBookmarks();
  void setCodePage(int32_t codePage);
  // Deciphers the three streams in place with the default password or the
  // user's; a status.
  int32_t decrypt(std::vector<uint8_t>* word, std::vector<uint8_t>* table,
                  std::vector<uint8_t>* data);
  // True when [fc, fc + lcb) lies inside the table stream.
  bool inTable(uint32_t fc, uint32_t lcb) const;
  // Shared search of the two bin tables: entry size 1 (CHPX) or 13 (PAPX).
  int64_t findRun(const std::vector<uint32_t>& bins, uint32_t entrySize, uint32_t fc, uint8_t* page,
                  int32_t* run);

  int32_t m_status = kStatusOk;
  bool m_decrypted = false;  // the streams were deciphered
  int32_t m_codePage = 1252;
  char16_t m_high[128] = {};  // bytes 0x80-0xFF of the 8-bit pieces
  DocFib m_fib;
  std::vector<uint8_t> m_word;
  std::vector<uint8_t> m_table;
  std::vector<uint8_t> m_data;  // the "Data" stream, empty when absent
  std::vector<uint32_t> m_bteChpx;
  std::vector<uint32_t> m_btePapx;
  uint32_t m_nBteChpx = 0;
  uint32_t m_nBtePapx = 0;
  std::vector<std::vector<uint8_t>> m_fonts;
  std::vector<std::vector<uint8_t>> m_prcs;
  std::vector<uint32_t> m_pieceCps;
  std::vector<DocPcd> m_pieces;
  uint8_t m_fkpChpx[512] = {};
  uint8_t m_fkpPapx[512] = {};
  int32_t m_iChpxRun = -1;
  int32_t m_iPapxRun = -1;
  std::vector<std::unique_ptr<DocStyle>> m_styles;
  uint16_t m_ftcStandard[3] = {0xFFFF, 0xFFFF, 0xFFFF};
  std::vector<uint32_t> m_sectionCps;
  std::vector<DocSep> m_sections;
  std::vector<uint32_t> m_hdd;
  std::vector<uint32_t> m_ftnRef;  // reference CPs
  std::vector<uint32_t> m_ftnTxt;  // n + 1 text CPs in the footnote story
  std::vector<uint32_t> m_ednRef;  // reference CPs
  std::vector<uint32_t> m_ednTxt;  // n + 1 text CPs in the endnote story
  struct Annotation {
    uint32_t cpRef;
    std::u16string initials;
    uint16_t ibst;
    uint32_t tag;             // names its range bookmark
    uint32_t rangeStart = 0;  // valid with hasRange
    bool hasRange = false;
  };
  void readCommentRanges();
  std::vector<Annotation> m_atn;
  std::vector<uint32_t> m_atnTxt;  // n + 1 text CPs in the comment story
  std::vector<std::u16string> m_authors;
  DocLists m_lists;
  std::vector<Bookmark> m_bookmarks;
  std::shared_ptr<OfficeArtReader> m_art;  // the drawings; null when none
  std::vector<uint32_t> m_spaCps[2];       // main, header: n + 1 CPs
  std::vector<DocFspa> m_spas[2];
  std::vector<uint32_t> m_txbxCps[2];  // text-box stories: n + 1 CPs
  int32_t m_dxaTab = 720;
  bool m_facingPages = false;
  bool m_dopReadOnly = false;
  uint16_t m_nfcFtnRef = 0;
  uint16_t m_nfcEdnRef = 2;
  bool m_dopNoGridInCells = true;
  uint16_t m_fibFlags = 0;
};
