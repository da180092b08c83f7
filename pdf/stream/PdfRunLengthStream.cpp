/*
 * Expands run-length data one run at a time into buf, from which the reads are served until it is
 * empty and fillBuf() fetches the next run.
 */
#include "pdf/stream/PdfRunLengthStream.h"

#include <cstring>

#include "pdf/base/PdfString.h"

void PdfRunLengthStream::reset() {
  str->reset();
  bufPtr = bufEnd = 0;
  eof = false;
}

bool PdfRunLengthStream::fillBuf() {
  if (eof) return false;
  int c = str->getChar();
  if (c == 128 || c == -1) {
    // Latched, so later reads do not touch str again until reset().
    eof = true;
    return false;
  }
  int n;
  if (c < 128) {
    n = c + 1;
    for (int i = 0; i < n; ++i) buf[i] = static_cast<uint8_t>(str->getChar());
  } else {
    // 129 gives 128 copies, the most buf holds, and 255 gives 2.
    n = 257 - c;
    std::memset(buf, static_cast<uint8_t>(str->getChar()), size_t(n));
  }
  bufPtr = 0;
  bufEnd = n;
  return true;
}

int PdfRunLengthStream::getBlock(char* out, int n) {
  int done = 0;
  while (done < n) {
    if (bufPtr >= bufEnd && !fillBuf()) break;
    int take = bufEnd - bufPtr < n - done ? bufEnd - bufPtr : n - done;
    if (out != nullptr) std::memcpy(out + done, buf + bufPtr, size_t(take));
    bufPtr += take;
    done += take;
  }
  return done;
}

PdfString* PdfRunLengthStream::getPSFilter(int psLevel, const char* indent) {
  if (psLevel < 2) return nullptr;
  // The stream below writes its text first, as its data is decoded before this filter runs.
  PdfString* s = str->getPSFilter(psLevel, indent);
  if (s == nullptr) return nullptr;
  s->append(indent)->append("/RunLengthDecode filter\n");
  return s;
}
