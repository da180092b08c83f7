// RtfReader: the RTF file held in memory, its tokenizer and the import of
// its text into the word-processor document.
//
// The tokenizer hands out one token at a time into a buffer sized from the
// file (no token can be longer than the bytes it came from plus one):
// "\{" and "\}" for braces (the group depth follows them), control words
// with their parameter ("\li-720"), control symbols ("\~"), and text runs.
// Hex escapes become their bytes inside text runs; pairs of escaped bytes
// (double-byte characters) join the text around them, a single escaped byte
// after plain text starts a run of its own. Line breaks never reach the text.
#pragma once

#include <cstdint>

class KwpDoc;
class KwpLine;
class KwpFrame;

class RtfReader {
 public:
  RtfReader();
  ~RtfReader();
  RtfReader(const RtfReader&) = delete;
  RtfReader& operator=(const RtfReader&) = delete;

  // Reads the whole file. False (with the engine error recorded: -1 when
  // memory runs out, -3 when the header is not "{\rtf1") on failure.
  bool loadFile(const char* path);
  // The same for bytes in memory (copied).
  bool loadData(const uint8_t* data, int32_t length);
  // loadFile, then the opening brace, "\rtf" and the character-set word.
  bool openDocument(const char* path);

  // One token into the token buffer: 1, or 0 at the end of the data (a NUL
  // byte ends it too).
  int32_t nextToken();
  const char* token() const { return m_pToken; }
  int32_t tokenLength() const { return m_nTokenLength; }
  bool isControl() const { return m_bControl; }
  int32_t depth() const { return m_nDepth; }
  // The keyword id of the current control token, or -1; the parameter (0
  // when absent) and whether the token had one.
  int32_t lookupKeyword(int32_t* outParam, bool* outHasParam) const;
  // Skips raw bytes until the group open now is closed.
  void skipGroup();
  // Skips raw bytes until the depth is back at `target`.
  void skipGroupTo(int32_t target);

  // Imports the text into the document's body (the frame of its last page).
  // False when nothing could be written (no document page).
  bool importStep(KwpDoc* doc, int32_t pageLimit);
  bool isFinished() const { return m_bFinished; }

  // The code page that text in a font of this \fcharset converts with
  // (the file's \ansicpg when the set names none).
  static int32_t codePageOfCharset(int32_t charset, int32_t ansiCodePage);

 private:
  struct GroupState {
    int32_t fontCodePage;  // 0: the file's \ansicpg
    int16_t unicodeSkip;   // \ucN: fallback characters after \u
  };
  struct FontEntry {
    int32_t number;
    int32_t charset;
  };

  int32_t readChar();
  void unreadChar();
  int32_t peekChar() const;
  bool appendTokenByte(int32_t b);

  void dispatch(int32_t id, int32_t param, bool hasParam);
  void controlSymbol();
  bool readFontTable();
  bool addFont(int32_t number);
  int32_t fontCodePage(int32_t number) const;
  GroupState& group();
  void openGroup();

  int32_t currentCodePage() const;
  void appendText(const char* text, int32_t length);
  void flushText();
  void writeUnits(const uint16_t* units, int32_t count);
  void writeUnit(uint16_t unit) { writeUnits(&unit, 1); }
  void paragraphEnd(uint16_t mark);
  KwpLine* openLine();
  void finish();

  // Input; the data is owned.
  uint8_t* m_pData = nullptr;
  int32_t m_nLength = 0;
  int32_t m_nPos = 0;
  char* m_pToken = nullptr;  // owned, m_nLength + 3 bytes
  int32_t m_nTokenLength = 0;
  bool m_bControl = false;
  int32_t m_nDepth = 0;
  int32_t m_nMode = 0;  // 1 while the font table is read

  // Import state.
  bool m_bFinished = false;
  int32_t m_nAnsiCodePage = 0;
  int32_t m_nSkipFallback = 0;  // fallback characters of the last \u still to skip
  KwpDoc* m_pDoc = nullptr;     // borrowed for the step
  KwpFrame* m_pFrame = nullptr; // borrowed: the body frame written into
  KwpLine* m_pLine = nullptr;   // borrowed: the open paragraph's line, owned by the frame

  // One state per open group up to the cap; deeper groups share the top one.
  static constexpr int32_t kMaxGroups = 1024;
  GroupState* m_pGroups = nullptr;  // owned, kMaxGroups entries

  FontEntry* m_pFonts = nullptr;  // owned
  int32_t m_nFonts = 0;
  int32_t m_nFontCapacity = 0;

  // Text read but not yet converted, all in the current code page.
  static constexpr int32_t kPendingCapacity = 2044;
  char m_pending[kPendingCapacity + 4];
  int32_t m_nPending = 0;
  int32_t m_nPendingCodePage = 0;
};
