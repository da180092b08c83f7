// Spells PDF values as the writers of this folder put them in files: every
// token followed by one space, arrays and dictionaries without spaces after
// their closing brackets, indirect objects framed by "n g obj" and
// "endobj". The new-file writer and the rewrite of an opened document share
// it; the rewrite adjusts dictionaries and copies streams through the two
// hooks.
//
// Reals are plain decimals of at most ten significant digits (PDF has no
// exponent notation); NaN and infinities, which degenerate matrices give,
// are written as 0. Literal strings escape '(', ')' and '\' and spell a
// carriage return as \r, since a reader turns a bare one into a line feed.
#pragma once

#include <cstdint>

class PdfArray;
class PdfDict;
class PdfOutStream;
class PdfStream;
class PdfString;
struct PdfObject;

// `v` as PDF real text into `out` (at least 32 bytes); the length.
int32_t PdfFormatReal(double v, char* out);

class PdfValueWriter {
 public:
  explicit PdfValueWriter(PdfOutStream* out) : m_out(out) {}
  virtual ~PdfValueWriter() = default;
  PdfValueWriter(const PdfValueWriter&) = delete;
  PdfValueWriter& operator=(const PdfValueWriter&) = delete;

  PdfOutStream* out() const { return m_out; }
  // One value (references written as references). False when a write
  // failed, the value cannot be written (a stream without the hook) or the
  // nesting is deeper than kMaxDepth.
  bool writeValue(const PdfObject* obj, int32_t depth = 0);
  // "num gen obj\n", the value, "\nendobj\r\n" (a stream through the
  // stream hook, which ends it itself); `start` gets the offset of the
  // object's first byte.
  bool writeIndirect(const PdfObject* obj, int32_t num, int32_t gen, int64_t* start);
  bool writeString(const PdfString* s);
  bool writeName(const char* name);

  static constexpr int32_t kMaxDepth = 200;

 protected:
  // The dictionary's entries between "<<" and ">>" (default: every entry
  // in order, "/Key value").
  virtual bool writeDictEntries(PdfDict* dict, int32_t depth);
  // A stream object's dictionary and data ending with "endobj\r\n"; the
  // default refuses.
  virtual bool writeStreamObject(PdfStream* stream, int32_t depth);
  bool writeEntry(const char* key, const PdfObject* value, int32_t depth);

  PdfOutStream* m_out;  // borrowed
};
