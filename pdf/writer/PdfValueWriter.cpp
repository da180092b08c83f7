/*
 * Turns a tree of PdfObject values into PDF syntax on an output stream. writeValue switches on the
 * object's type and recurses through arrays itself and through dictionaries by way of
 * writeDictEntries and writeEntry, while a stream goes to the virtual hook. Success travels back
 * up as a bool, and the first failure ends the walk, so a failed value can leave part of its text
 * in the output.
 */
#include "pdf/writer/PdfValueWriter.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "pdf/base/PdfArray.h"
#include "pdf/base/PdfDict.h"
#include "pdf/base/PdfObject.h"
#include "pdf/base/PdfString.h"
#include "pdf/stream/PdfOutStream.h"

// Picks the number of decimals from the size of the integer part, prints, then trims. 123.456 has
// three integer digits, so seven decimals give 123.4560000, which is cut to 123.456.
int32_t PdfFormatReal(double v, char* out) {
  if (!std::isfinite(v)) v = 0;
  // Beyond this PDF readers have no use for the digits (and a 32-bit
  // integer part is what they keep).
  if (v > 1e15) v = 1e15;
  if (v < -1e15) v = -1e15;
  const double mag = std::fabs(v);
  int decimals = 10;
  if (mag >= 1) {
    const int intDigits = int(std::floor(std::log10(mag))) + 1;
    decimals = 10 - intDigits;
    // Twelve integer digits would ask for -2 decimals; with 0 the value is rounded to a whole
    // number and keeps its integer digits.
    if (decimals < 0) decimals = 0;
  } else {
    decimals = 10;
  }
  int n = std::snprintf(out, 32, "%.*f", decimals, v);
  if (n < 0 || n >= 32) {
    out[0] = '0', out[1] = 0;
    return 1;
  }
  // Trailing zeros and a bare point go.
  if (std::strchr(out, '.') != nullptr) {
    while (n > 0 && out[n - 1] == '0') out[--n] = 0;
    if (n > 0 && out[n - 1] == '.') out[--n] = 0;
  }
  // A tiny negative value such as -0.00000000001 prints as -0.0000000000 and is trimmed to -0,
  // which becomes a plain 0 here.
  if (std::strcmp(out, "-0") == 0 || n == 0) {
    out[0] = '0', out[1] = 0;
    n = 1;
  }
  return n;
}

// Unescaped bytes are counted in `run` and written in one piece when a byte to escape or the end
// is met. For a(b the writes are a, then \( and then b. A null string comes out as an empty one.
bool PdfValueWriter::writeString(const PdfString* s) {
  if (m_out->put('(') != 0) return false;
  const char* bytes = s != nullptr ? s->getCString() : "";
  const int32_t len = s != nullptr ? s->getLength() : 0;
  int32_t run = 0;  // bytes written as they are, gathered
  for (int32_t i = 0; i < len; ++i) {
    const char c = bytes[i];
    if (c != '(' && c != ')' && c != '\\' && c != '\r') {
      ++run;
      continue;
    }
    if (run > 0 && m_out->write(bytes + i - run, run) != run) return false;
    run = 0;
    const char escaped[2] = {'\\', c == '\r' ? 'r' : c};
    if (m_out->write(escaped, 2) != 2) return false;
  }
  if (run > 0 && m_out->write(bytes + len - run, run) != run) return false;
  return m_out->write(") ", 2) == 2;
}

bool PdfValueWriter::writeName(const char* name) {
  // The escaping of PdfString::escapeName, without a heap copy per name.
  static const char kHex[] = "0123456789abcdef";
  if (m_out->put('/') != 0) return false;
  for (const char* p = name != nullptr ? name : ""; *p != 0; ++p) {
    const uint8_t c = static_cast<uint8_t>(*p);
    // Bytes outside the printable range, the space and PDF's delimiters become # and two hex
    // digits: a space, 0x20, is written as #20. The unsigned cast above puts bytes from 128 up on
    // the far side of '~'.
    if (c < '!' || c > '~' || std::strchr("()<>[]{}/%#", c) != nullptr) {
      const char e[3] = {'#', kHex[c >> 4], kHex[c & 15]};
      if (m_out->write(e, 3) != 3) return false;
    } else if (m_out->put(char(c)) != 0) {
      return false;
    }
  }
  return m_out->put(' ') == 0;
}

bool PdfValueWriter::writeEntry(const char* key, const PdfObject* value, int32_t depth) {
  return writeName(key) && writeValue(value, depth + 1);
}

bool PdfValueWriter::writeDictEntries(PdfDict* dict, int32_t depth) {
  for (int32_t i = 0; i < dict->getLength(); ++i) {
    PdfObject v;
    dict->getValNF(i, &v);
    const bool ok = writeEntry(dict->getKey(i), &v, depth);
    // Released before the result is looked at, so a failed entry leaks nothing.
    v.free();
    if (!ok) return false;
  }
  return true;
}

bool PdfValueWriter::writeStreamObject(PdfStream*, int32_t) { return false; }

bool PdfValueWriter::writeValue(const PdfObject* obj, int32_t depth) {
  if (obj == nullptr || depth > kMaxDepth) return false;
  char num[40];
  switch (obj->type) {
    case objBool:
      return m_out->printf("%s ", obj->booln ? "true" : "false");
    case objInt:
      return m_out->printf("%i ", obj->intg);
    case objReal:
      PdfFormatReal(obj->real, num);
      return m_out->printf("%s ", num);
    case objString:
      return writeString(obj->string);
    case objName:
      return writeName(obj->name);
    case objNull:
      return m_out->write("null ", 5) == 5;
    case objArray: {
      if (m_out->put('[') != 0) return false;
      for (int32_t i = 0; i < obj->array->getLength(); ++i) {
        PdfObject e;
        obj->array->getNF(i, &e);
        // Each element brings its own trailing separator, so the integers 1 and 2 give [1 2 ].
        const bool ok = writeValue(&e, depth + 1);
        e.free();
        if (!ok) return false;
      }
      return m_out->put(']') == 0;
    }
    case objDict:
      // The depth goes to the entries unchanged because writeEntry adds the one level, the same
      // cost as for an array.
      return m_out->write("<<", 2) == 2 && writeDictEntries(obj->dict, depth) &&
             m_out->write(">>", 2) == 2;
    case objStream:
      return writeStreamObject(obj->stream, depth);
    case objRef:
      return m_out->printf("%i %i R ", obj->ref.num, obj->ref.gen);
    case objCmd:
      return m_out->printf("cmd\r\n");
    case objError:
      return m_out->printf("error\r\n");
    case objEOF:
      return m_out->printf("eof\r\n");
    case objNone:
      return m_out->printf("none\r\n");
  }
  return false;
}

bool PdfValueWriter::writeIndirect(const PdfObject* obj, int32_t num, int32_t gen, int64_t* start) {
  // Taken before the null check, so the caller gets a position even when nothing is written.
  if (start != nullptr) *start = m_out->getPos();
  if (obj == nullptr) return false;
  if (obj->isStream()) {
    return m_out->printf("%i %i obj\r\n", num, gen) && writeStreamObject(obj->stream, 0);
  }
  return m_out->printf("%i %i obj\n", num, gen) && writeValue(obj, 0) &&
         m_out->printf("\nendobj\r\n");
}
