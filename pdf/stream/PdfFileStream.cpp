#include "pdf/stream/PdfFileStream.h"

#include <cstring>

#include "common/context/KrFile.h"

PdfFileStream::PdfFileStream(KrFile* fileA, int64_t startA, bool limitedA, int64_t lengthA,
                             PdfObject* dictObj)
    : PdfBaseStream(dictObj, lengthA),
      file(fileA),
      start(startA),
      limited(limitedA),
      bufPtr(buf),
      bufEnd(buf),
      bufPos(startA),
      savePos(0),
      saved(false) {
  if (length < 0) length = 0;
}

PdfFileStream::~PdfFileStream() { close(); }

// The file API takes 32-bit positions; a position it cannot reach reads as
// the end of the data.
bool PdfFileStream::seekFile(int64_t pos) {
  if (pos < 0 || pos > 0x7FFFFFFF) return false;
  return KrFileSeek(file, static_cast<int32_t>(pos), 0) == 0;
}

void PdfFileStream::reset() {
  if (file == nullptr) return;
  savePos = KrFileTell(file);
  seekFile(start);
  if (!isCopy) saved = true;
  bufPtr = bufEnd = buf;
  bufPos = start;
}

void PdfFileStream::close() {
  if (isCopy) {
    if (file != nullptr) KrFileClose(file);
    file = nullptr;
    bufPtr = bufEnd = buf;
    return;
  }
  if (saved) {
    if (file != nullptr && savePos >= 0) seekFile(savePos);
    saved = false;
  }
}

bool PdfFileStream::fillBuf() {
  if (file == nullptr) return false;
  bufPos += bufEnd - buf;
  bufPtr = bufEnd = buf;
  int64_t want = sizeof(buf);
  if (limited) {
    if (bufPos >= start + length) return false;
    if (start + length - bufPos < want) want = start + length - bufPos;
  }
  // Re-seek every time: another reader may share the handle.
  if (!seekFile(bufPos)) return false;
  int32_t n = KrFileRead(file, buf, static_cast<int32_t>(want));
  if (n <= 0) return false;
  bufEnd = buf + n;
  return true;
}

void PdfFileStream::setPos(int64_t pos, int dir) {
  if (file == nullptr) return;
  int64_t target;
  if (dir >= 0) {
    target = pos;
  } else {
    KrFileSeek(file, 0, 2);
    int64_t size = KrFileTell(file);
    if (size < 0) size = 0;
    if (pos > size) pos = size;
    target = size - pos;
  }
  if (target < 0) target = 0;
  seekFile(target);
  bufPos = target;
  bufPtr = bufEnd = buf;
}

int PdfFileStream::getBlock(char* out, int n) {
  if (file == nullptr || n <= 0) return 0;
  int got = 0;
  while (got < n) {
    if (bufPtr >= bufEnd && !fillBuf()) break;
    int take = static_cast<int>(bufEnd - bufPtr);
    if (take > n - got) take = n - got;
    if (out != nullptr) std::memcpy(out + got, bufPtr, static_cast<size_t>(take));
    bufPtr += take;
    got += take;
  }
  return got == 0 ? -1 : got;
}

bool PdfFileStream::skipRows(int32_t count, int32_t rowBytes) {
  if (file == nullptr) return false;
  for (int32_t i = 0; i < count; ++i) getBlock(nullptr, rowBytes);
  return true;
}

PdfStream* PdfFileStream::copy() {
  KrFile* dup = file != nullptr ? KrFileDup(file) : nullptr;
  if (dup == nullptr) return nullptr;
  PdfFileStream* s = new PdfFileStream(dup, start, limited, length, nullptr);
  if (s == nullptr) {
    KrFileClose(dup);
    return nullptr;
  }
  s->isCopy = 1;
  s->scaleNum = scaleNum;
  return s;
}

PdfBaseStream* PdfFileStream::makeSubStream(int64_t startA, bool limitedA, int64_t lengthA,
                                            PdfObject* dictObj) {
  PdfFileStream* s = new PdfFileStream(file, startA, limitedA, lengthA, dictObj);
  if (s == nullptr && dictObj != nullptr) dictObj->free();
  return s;
}

void PdfFileStream::moveStart(int64_t delta) {
  start += delta;
  bufPtr = bufEnd = buf;
  bufPos = start;
}
