/*
 * Splits PDF bytes into numbers, strings, names, commands and keywords, one for each getObj call.
 * Bytes come through getChar, which steps from a spent stream to the next one in the array, and
 * lookChar, which keeps one peeked byte for the next getChar. Numbers, names and keywords find
 * their end by peeking, so the byte that ends them is left for the following token. getPos and
 * setPos act on the stream itself and ignore the peeked byte, so code that moves the stream must
 * also drop the lookahead.
 */
#include "pdf/parse/PdfLexer.h"

#include <climits>
#include <cstring>

#include "pdf/base/PdfArray.h"
#include "pdf/base/PdfFoundation.h"
#include "pdf/base/PdfString.h"
#include "pdf/parse/PdfXRef.h"
#include "pdf/stream/PdfStream.h"

// clang-format off
const uint8_t kPdfCharClass[256] = {
  1,0,0,0,0,0,0,0, 0,1,1,0,1,1,0,0, 0,0,0,0,0,0,0,0, 0,0,0,0,0,0,0,0,
  1,0,0,0,0,2,0,0, 2,2,0,0,0,0,0,2, 0,0,0,0,0,0,0,0, 0,0,0,0,2,0,2,0,
  0,0,0,0,0,0,0,0, 0,0,0,0,0,0,0,0, 0,0,0,0,0,0,0,0, 0,0,0,2,0,2,0,0,
  0,0,0,0,0,0,0,0, 0,0,0,0,0,0,0,0, 0,0,0,0,0,0,0,0, 0,0,0,2,0,2,0,0,
  0,0,0,0,0,0,0,0, 0,0,0,0,0,0,0,0, 0,0,0,0,0,0,0,0, 0,0,0,0,0,0,0,0,
  0,0,0,0,0,0,0,0, 0,0,0,0,0,0,0,0, 0,0,0,0,0,0,0,0, 0,0,0,0,0,0,0,0,
  0,0,0,0,0,0,0,0, 0,0,0,0,0,0,0,0, 0,0,0,0,0,0,0,0, 0,0,0,0,0,0,0,0,
  0,0,0,0,0,0,0,0, 0,0,0,0,0,0,0,0, 0,0,0,0,0,0,0,0, 0,0,0,0,0,0,0,0,
};
// clang-format on

namespace {

// Gives -1 for anything that is not a hex digit, the end-of-input value -1 included.
int HexValue(int c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

PdfLexer::PdfLexer(PdfXRef* xrefA, PdfStream* str)
    : lookahead(-3), streams(nullptr), strPtr(0), freeArray(true), xref(xrefA) {
  curStr.initStream(str);
  // A single stream is wrapped in an array of one, so getChar can use the same length test for
  // both kinds of input.
  streams = new PdfArray(xref);
  if (streams != nullptr) {
    PdfObject copy;
    curStr.copy(&copy);
    streams->add(&copy);
  }
  str->reset();
}

PdfLexer::PdfLexer(PdfXRef* xrefA, PdfObject* obj)
    : lookahead(-3), streams(nullptr), strPtr(0), freeArray(false), xref(xrefA) {
  if (obj->isStream()) {
    streams = new PdfArray(xref);
    freeArray = true;
    if (streams != nullptr) {
      PdfObject copy;
      obj->copy(&copy);
      streams->add(&copy);
    }
  } else if (obj->isArray()) {
    // The caller's array is used in place: it must outlive the lexer, and freeArray stays false so
    // the destructor leaves it alone.
    streams = obj->array;
  }
  if (streams != nullptr && streams->getLength() > 0) {
    streams->get(0, &curStr);
    // When the first entry is not a stream, curStr is left empty and the lexer reports the end of
    // input from the start.
    if (curStr.isStream()) {
      curStr.stream->reset();
    } else {
      curStr.free();
    }
  }
}

PdfLexer::~PdfLexer() {
  if (curStr.isStream()) curStr.stream->close();
  curStr.free();
  if (freeArray) delete streams;
}

int64_t PdfLexer::getPos() { return curStr.isStream() ? curStr.stream->getPos() : -1; }

void PdfLexer::setPos(int64_t pos, int dir) {
  if (curStr.isStream()) curStr.stream->setPos(pos, dir);
}

int PdfLexer::getChar(bool noAdvance) {
  // The value -3 marks an empty lookahead; -1 could not serve, as it already means the end of
  // input.
  if (lookahead != -3) {
    int c = lookahead;
    lookahead = -3;
    return c;
  }
  while (curStr.isStream()) {
    int c = curStr.stream->getChar();
    if (c != -1) return c;
    // A peek stops at the end of the current stream without leaving it, so a number or name ends
    // there instead of running into the next stream. The next plain getChar makes the step.
    if (noAdvance) return -1;
    curStr.stream->close();
    curStr.free();
    ++strPtr;
    if (streams == nullptr || strPtr >= streams->getLength()) return -1;
    streams->get(strPtr, &curStr);
    // An entry that is not a stream ends the whole sequence, even if streams follow it in the
    // array.
    if (!curStr.isStream()) {
      curStr.free();
      return -1;
    }
    curStr.stream->reset();
  }
  return -1;
}

int PdfLexer::lookChar() {
  if (lookahead != -3) return lookahead;
  int c = getChar(true);
  // The end is not stored, so a later getChar asks the stream again and can move on to the next
  // one. A stored byte leaves the stream one position ahead of the lexer.
  if (c != -1) lookahead = c;
  return c;
}

void PdfLexer::skipToNextLine() {
  for (;;) {
    int c = getChar();
    if (c == -1 || c == '\n') return;
    if (c == '\r') {
      // CR LF counts as one line end. After a lone CR the peeked byte belongs to the next line and
      // stays in the lookahead.
      if (lookChar() == '\n') getChar();
      return;
    }
  }
}

PdfObject* PdfLexer::getObj(PdfObject* obj, int32_t objNum) {
  int c;
  // White space and comments.
  bool comment = false;
  // A comment runs from '%' to the next CR or LF, and the end of input inside one still gives the
  // EOF object.
  for (;;) {
    c = getChar();
    if (c == -1) return obj->initEOF();
    if (comment) {
      if (c == '\r' || c == '\n') comment = false;
    } else if (c == '%') {
      comment = true;
    } else if (!isSpace(c)) {
      break;
    }
  }

  switch (c) {
    case '0': case '1': case '2': case '3': case '4':
    case '5': case '6': case '7': case '8': case '9':
    case '-': case '.': {
      bool neg = false;
      // The value -2 is neither a digit nor a point, so the loop below starts with the byte after
      // the sign. For "-12.5" xi becomes 1, then 12, the fraction adds 0.1 * 5, and the result is
      // negated to -12.5.
      if (c == '-') {
        neg = true;
        c = -2;
      }
      // The integer part is summed in 32 bits and wraps (no overflow
      // check); a real takes that unsigned sum as its integer part.
      uint32_t xi = 0;
      if (c >= '0' && c <= '9') xi = static_cast<uint32_t>(c - '0');
      bool real = c == '.';
      if (!real) {
        for (;;) {
          c = lookChar();
          if (c >= '0' && c <= '9') {
            getChar();
            // In 32 bits the digits 4294967297 leave 1.
            xi = xi * 10u + static_cast<uint32_t>(c - '0');
          } else if (c == '.') {
            getChar();
            real = true;
            break;
          } else {
            break;
          }
        }
      }
      if (!real) {
        // The negation is done unsigned, where wrapping is well defined: 5 becomes 4294967291,
        // which reads as -5 in the signed result.
        if (neg) xi = 0u - xi;
        return obj->initInt(static_cast<int32_t>(xi));
      }
      double xf = xi;
      double scale = 0.1;
      for (;;) {
        c = lookChar();
        // Minus signs inside the fraction are skipped, so "0.5-3" reads as 0.53.
        if (c == '-') {
          getChar();
          continue;
        }
        if (c < '0' || c > '9') break;
        getChar();
        xf += scale * (c - '0');
        scale *= 0.1;
      }
      return obj->initReal(neg ? -xf : xf);
    }

    case '(': {
      PdfString* s = nullptr;
      // The opening parenthesis is already counted. Balanced inner ones are kept as text, so
      // "(a(b)c)" gives a(b)c.
      int n = 0, numParen = 1;
      bool done = false;
      while (!done) {
        // While c2 stays -2 the round stores nothing, as for the final parenthesis or an escaped
        // line end.
        int c2 = -2;
        c = getChar();
        switch (c) {
          case -1:
            done = true;
            break;
          case '(':
            ++numParen;
            c2 = c;
            break;
          case ')':
            if (--numParen == 0) done = true;
            else c2 = c;
            break;
          case '\\':
            c = getChar();
            switch (c) {
              case 'n': c2 = '\n'; break;
              case 'r': c2 = '\r'; break;
              case 't': c2 = '\t'; break;
              case 'b': c2 = '\b'; break;
              case 'f': c2 = '\f'; break;
              case '\\': case '(': case ')': c2 = c; break;
              case '0': case '1': case '2': case '3':
              case '4': case '5': case '6': case '7':
                c2 = c - '0';
                // An octal escape takes one to three digits and peeks so that a following
                // non-octal byte is kept. "\053" goes 0, 5, 43, which is '+'; "\400" reaches 256
                // and the mask makes it 0.
                c = lookChar();
                if (c >= '0' && c <= '7') {
                  getChar();
                  c2 = (c2 << 3) + (c - '0');
                  c = lookChar();
                  if (c >= '0' && c <= '7') {
                    getChar();
                    c2 = (c2 << 3) + (c - '0');
                  }
                }
                c2 &= 0xff;
                break;
              // A backslash before a line end joins the two lines: neither the backslash nor the
              // line end reaches the string.
              case '\r':
                if (lookChar() == '\n') getChar();
                break;
              case '\n':
                break;
              case -1:
                done = true;
                break;
              default:
                // For an unknown escape only the backslash is dropped, so "\q" gives q.
                c2 = c;
                break;
            }
            break;
          default:
            c2 = c;
            break;
        }
        if (c2 != -2) {
          // The full buffer is emptied before the next byte is stored, so n stays within tokBuf
          // and short strings need no second copy.
          if (n == 128) {
            if (s == nullptr) {
              s = new PdfString(tokBuf, 128);
              if (s == nullptr || s->getLength() != 128) {
                delete s;
                return obj;
              }
            } else {
              int32_t before = s->getLength();
              s->append(tokBuf, 128);
              if (s->getLength() == before) {
                delete s;
                return obj;
              }
            }
            n = 0;
            // A string that runs into the next object was not terminated.
            if (objNum > 0 && xref != nullptr && xref->getObjNumAt(getPos()) != objNum) {
              delete s;
              return obj->initEOF();
            }
          }
          tokBuf[n++] = static_cast<char>(c2);
        }
      }
      if (s == nullptr) {
        s = new PdfString(tokBuf, n);
        if (s == nullptr) return obj;
      } else {
        s->append(tokBuf, n);
      }
      return obj->initString(s);
    }

    case '/': {
      PdfString* s = nullptr;
      int n = 0;
      for (;;) {
        c = lookChar();
        // The end must be tested before the table lookup, as -1 is no valid index. The ending byte
        // is only peeked and starts the next token.
        if (c == -1 || kPdfCharClass[c] != 0) break;
        getChar();
        if (c == '#') {
          // "A#42" becomes "AB", since 4 and 2 make 0x42. The class test above saw the raw '#', so
          // an escaped blank or delimiter is part of the name. A '#' with no hex digit after it
          // stays as it is.
          int h = HexValue(lookChar());
          if (h >= 0) {
            getChar();
            int c3 = getChar();
            int l = HexValue(c3);
            c = (h << 4) | (l >= 0 ? l : 0);
          }
        }
        if (n == 128) {
          if (s == nullptr) s = new PdfString(tokBuf, 128);
          else s->append(tokBuf, 128);
          if (s == nullptr) return obj;
          n = 0;
        }
        tokBuf[n++] = static_cast<char>(c);
      }
      char* text;
      if (s == nullptr) {
        text = PdfMem::copyBytes(tokBuf, n);
      } else {
        s->append(tokBuf, n);
        text = PdfMem::copyBytes(s->getCString(), s->getLength());
        delete s;
      }
      if (text == nullptr) return obj;
      return obj->initName(text);
    }

    case '[':
    case ']': {
      char* text = PdfMem::copyBytes(c == '[' ? "[" : "]", 1);
      return text != nullptr ? obj->initCmd(text) : obj;
    }

    case '<': {
      // One peek separates the dictionary opener from a hex string, whose first digit then stays
      // in the lookahead.
      if (lookChar() == '<') {
        getChar();
        char* text = PdfMem::copyString("<<");
        return text != nullptr ? obj->initCmd(text) : obj;
      }
      PdfString* s = nullptr;
      int n = 0, m = 0;
      int high = 0;
      for (;;) {
        c = getChar();
        if (c == -1 || c == '>') break;
        if (isSpace(c)) continue;
        int v = HexValue(c);
        // A byte that is no hex digit counts as 0 and still fills half a byte.
        if (v < 0) v = 0;
        if (m == 0) {
          high = v;
          m = 1;
          continue;
        }
        m = 0;
        if (n == 128) {
          if (s == nullptr) s = new PdfString(tokBuf, 128);
          else s->append(tokBuf, 128);
          if (s == nullptr) return obj;
          n = 0;
        }
        tokBuf[n++] = static_cast<char>((high << 4) | v);
      }
      // With an odd number of digits the last one is the high half of a byte: "<48656>" gives
      // 0x48, 0x65, 0x60.
      if (m == 1) {
        if (n == 128) {
          if (s == nullptr) s = new PdfString(tokBuf, 128);
          else s->append(tokBuf, 128);
          if (s == nullptr) return obj;
          n = 0;
        }
        tokBuf[n++] = static_cast<char>(high << 4);
      }
      if (s == nullptr) {
        s = new PdfString(tokBuf, n);
        if (s == nullptr) return obj;
      } else {
        s->append(tokBuf, n);
      }
      return obj->initString(s);
    }

    case '>': {
      if (lookChar() == '>') {
        getChar();
        char* text = PdfMem::copyString(">>");
        return text != nullptr ? obj->initCmd(text) : obj;
      }
      // The stray byte has been consumed, so the next call goes on behind it and a caller that
      // loops makes progress.
      return obj->initError();
    }

    case ')':
    case '{':
    case '}':
      return obj->initError();

    default: {
      int n = 0;
      tokBuf[n++] = static_cast<char>(c);
      for (;;) {
        c = lookChar();
        if (c == -1 || kPdfCharClass[c] != 0) break;
        getChar();
        if (n == 127) break;  // the 128th byte is dropped and the token ends
        tokBuf[n++] = static_cast<char>(c);
      }
      // The loop stops at 127 bytes, which leaves room for this zero.
      tokBuf[n] = 0;
      // Keywords must match in length and case; other words, such as "obj" or "R", go out as
      // commands for the parser to judge.
      if (n == 4 && !std::memcmp(tokBuf, "true", 4)) return obj->initBool(true);
      if (n == 5 && !std::memcmp(tokBuf, "false", 5)) return obj->initBool(false);
      if (n == 4 && !std::memcmp(tokBuf, "null", 4)) return obj->initNull();
      char* text = PdfMem::copyBytes(tokBuf, n);
      return text != nullptr ? obj->initCmd(text) : obj;
    }
  }
}
