/*
 * Pulls bytes through a callback, skips blanks and % comments, and cuts the rest into
 * parenthesised strings, angle-bracket runs, single square brackets and plain words. One pushback
 * slot carries the byte that ended a word over to the next call.
 */
#include "pdf/parse/PdfTokenizer.h"

#include "pdf/parse/PdfLexer.h"

PdfTokenizer::PdfTokenizer(GetcFn getcA, void* posA, bool advanceA, int32_t lengthA)
    : getc(getcA), pos(posA), pushback(-1), advance(advanceA), start(posA), length(lengthA) {}

int PdfTokenizer::getChar() {
  if (pushback != -1) {
    int c = pushback;
    pushback = -1;
    return c;
  }
  if (length > 0 && static_cast<char*>(pos) - static_cast<char*>(start) >= length) return 255;
  int c = getc(pos) & 0xff;
  if (advance) pos = static_cast<char*>(pos) + 1;
  return c;
}

bool PdfTokenizer::getToken(char* buf, int size, int* len) {
  int c;
  bool comment = false;
  for (;;) {
    c = getChar();
    if (c == 255) {
      buf[0] = 0;
      *len = 0;
      return false;
    }
    if (comment) {
      if (c == '\r' || c == '\n') comment = false;
    } else if (c == '%') {
      comment = true;
    } else if (kPdfCharClass[c] != 1) {
      break;
    }
  }
  int n = 0;
  // Bytes past size - 1 are read but dropped, so a long token is cut and not split: with size 4,
  // "abcdef" gives "abc".
  auto put = [&](int ch) {
    if (n < size - 1) buf[n++] = static_cast<char>(ch);
  };
  put(c);
  if (c == '(') {
    bool backslash = false;
    for (;;) {
      c = getChar();
      if (c == 255) break;
      put(c);
      if (c == ')' && !backslash) break;
      backslash = c == '\\';
    }
  } else if (c == '<') {
    for (;;) {
      c = getChar();
      if (c == 255) break;
      if (kPdfCharClass[c] != 1) put(c);
      if (c == '>') break;
    }
  } else if (c != '[' && c != ']') {
    for (;;) {
      c = getChar();
      if (c == 255) break;
      if (kPdfCharClass[c] != 0) {
        // The delimiter may open the next token, as the bracket does in "abc[", so it is kept.
        pushback = c;
        break;
      }
      put(c);
    }
  }
  buf[n] = 0;
  *len = n;
  return true;
}
