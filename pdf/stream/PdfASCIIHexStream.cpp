/*
 * Decodes hex digit pairs: lookChar() holds the byte in `pending` until getChar() clears it, so
 * repeated looks read nothing more from the source.
 */
#include "pdf/stream/PdfASCIIHexStream.h"

#include "pdf/base/PdfString.h"

namespace {

int HexValue(int c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return 0;
}

int NextNonSpace(PdfStream* s) {
  int c;
  do {
    c = s->getChar();
  } while (c == ' ' || (c >= 9 && c <= 13));
  return c;
}

}  // namespace

void PdfASCIIHexStream::reset() {
  str->reset();
  pending = -1;
  eof = false;
}

int PdfASCIIHexStream::lookChar() {
  if (pending != -1) return pending;
  if (eof) return -1;
  int c1 = NextNonSpace(str);
  if (c1 == '>') {
    eof = true;
    return -1;
  }
  if (c1 == -1) {
    eof = true;
    return -1;
  }
  int c2 = NextNonSpace(str);
  int v;
  if (c2 == -1) {
    eof = true;
    v = 0;
  } else {
    // The end mark is consumed here, so the end is noted now. "7>" still delivers 0x70, because
    // `pending` is tested before `eof` on the next call.
    if (c2 == '>') eof = true;
    v = (HexValue(c1) << 4) | (c2 == '>' ? 0 : HexValue(c2));
  }
  pending = v;
  return pending;
}

PdfString* PdfASCIIHexStream::getPSFilter(int psLevel, const char* indent) {
  if (psLevel < 2) return nullptr;
  PdfString* s = str->getPSFilter(psLevel, indent);
  if (s == nullptr) return nullptr;
  s->append(indent)->append("/ASCIIHexDecode filter\n");
  return s;
}
