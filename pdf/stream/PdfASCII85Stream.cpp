/*
 * Decodes ASCII85 one group at a time: lookChar() fills `b` with up to four bytes and getChar()
 * steps `index` through them, so the source is read again only when the group is used up.
 */
#include "pdf/stream/PdfASCII85Stream.h"

#include "pdf/base/PdfString.h"

namespace {

// The lexer's white space (vertical tab is not among it).
int NextNonSpace(PdfStream* s) {
  int c;
  do {
    c = s->getChar();
  } while (c == 0 || c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' ');
  return c;
}

}  // namespace

void PdfASCII85Stream::reset() {
  str->reset();
  index = count = 0;
  eof = false;
}

int PdfASCII85Stream::lookChar() {
  if (index < count) return b[index];
  if (eof) return -1;
  index = 0;
  c[0] = NextNonSpace(str);
  if (c[0] == '~' || c[0] == -1) {
    count = 0;
    eof = true;
    return -1;
  }
  if (c[0] == 'z') {
    b[0] = b[1] = b[2] = b[3] = 0;
    count = 4;
    return b[0];
  }
  count = 4;
  for (int k = 1; k < 5; ++k) {
    c[k] = NextNonSpace(str);
    if (c[k] == '~' || c[k] == -1) {
      count = k - 1;
      // Filling up with the highest digit keeps the leading bytes right once the low ones are cut
      // off. Three characters give count 2; a single one gives none, and the call answers -1.
      for (; k < 5; ++k) c[k] = 'u';
      eof = true;
      break;
    }
  }
  uint32_t t = 0;
  for (int k = 0; k < 5; ++k) t = t * 85u + static_cast<uint32_t>(c[k] - 33);
  for (int k = 3; k >= 0; --k) {
    b[k] = static_cast<int32_t>(t & 0xFF);
    t >>= 8;
  }
  return index < count ? b[index] : -1;
}

PdfString* PdfASCII85Stream::getPSFilter(int psLevel, const char* indent) {
  if (psLevel < 2) return nullptr;
  PdfString* s = str->getPSFilter(psLevel, indent);
  if (s == nullptr) return nullptr;
  s->append(indent)->append("/ASCII85Decode filter\n");
  return s;
}
