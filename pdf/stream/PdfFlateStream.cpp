/*
 * Inflates the compressed data of the stream below into a 16 KiB buffer and hands it out byte by
 * byte or in blocks. The raw reads drain the buffer and call refill when it is empty; with a
 * predictor set, the public reads go to the predictor, which was built over this same object. A
 * reset has to come before the first read, since it sets up the zlib state and restarts source,
 * predictor and buffer together.
 */
#include "pdf/stream/PdfFlateStream.h"

#include <cstring>

#include "pdf/base/PdfFoundation.h"
#include "pdf/base/PdfString.h"
#include "pdf/stream/PdfEmbeddedStream.h"
#include "pdf/stream/PdfPredictor.h"

PdfFlateStream::PdfFlateStream(PdfStream* strA, int32_t predictor, int32_t columns,
                               int32_t colors, int32_t bits)
    : PdfFilterStream(strA),
      zsInit(false),
      pred(nullptr),
      status(Z_OK),
      inputEnded(false),
      byteWise(false),
      outPos(0),
      outEnd(0) {
  std::memset(&zs, 0, sizeof(zs));
  auto* window = dynamic_cast<PdfEmbeddedStream*>(strA);
  // Only an unlimited embedded stream directly below is read byte by byte; otherwise up to 16 KiB
  // are requested at once.
  byteWise = window != nullptr && !window->isLimited();
  if (predictor != 1) {
    pred = new PdfPredictor(this, predictor, columns, colors, bits);
    // Without a usable predictor the stream still works and delivers the inflated bytes as they
    // are.
    if (pred != nullptr && !pred->isOk()) {
      delete pred;
      pred = nullptr;
    }
  }
}

PdfFlateStream::~PdfFlateStream() {
  if (zsInit) inflateEnd(&zs);
  delete pred;
}

void PdfFlateStream::reset() {
  // A repeated reset must free the old zlib state first, because the memset below wipes the
  // pointer to it.
  if (zsInit) inflateEnd(&zs);
  std::memset(&zs, 0, sizeof(zs));
  zsInit = inflateInit(&zs) == Z_OK;
  str->reset();
  if (pred != nullptr) pred->reset();
  status = zsInit ? Z_OK : Z_STREAM_ERROR;
  inputEnded = false;
  outPos = outEnd = 0;
}

bool PdfFlateStream::refill() {
  outPos = outEnd = 0;
  if (status != Z_OK) return false;  // the zlib end, an error, or no progress
  zs.next_out = outBuf;
  zs.avail_out = sizeof(outBuf);
  while (zs.avail_out > 0) {
    if (zs.avail_in == 0 && !inputEnded) {
      int n = str->getBlock(reinterpret_cast<char*>(inBuf), byteWise ? 1 : int{sizeof(inBuf)});
      if (n <= 0) {
        inputEnded = true;
      } else {
        zs.next_in = inBuf;
        zs.avail_in = static_cast<uInt>(n);
      }
    }
    uInt before = zs.avail_out;
    int st = inflate(&zs, Z_SYNC_FLUSH);
    // Input used up before the zlib end: what was decoded is delivered.
    if (st == Z_BUF_ERROR && inputEnded && zs.avail_in == 0) break;
    status = st;
    if (status != Z_OK) break;
    if (inputEnded && zs.avail_in == 0 && zs.avail_out == before) break;
  }
  int produced = static_cast<int>(sizeof(outBuf) - zs.avail_out);
  if ((status != Z_OK && status != Z_STREAM_END) || produced == 0) {
    // Leaves a lasting end state, so later calls return at the first test instead of asking the
    // source again.
    status = status == Z_OK ? Z_BUF_ERROR : status;
    return false;
  }
  outEnd = produced;
  return true;
}

int PdfFlateStream::getRawChar() {
  if (outPos >= outEnd && !refill()) return -1;
  return outBuf[outPos++];
}

int PdfFlateStream::getChar() {
  if (pred != nullptr) return pred->getChar();
  return getRawChar();
}

int PdfFlateStream::lookChar() {
  if (pred != nullptr) return pred->lookChar();
  if (outPos >= outEnd && !refill()) return -1;
  return outBuf[outPos];
}

int PdfFlateStream::getRawBlock(char* buf, int n) {
  int got = 0;
  while (got < n) {
    if (outPos >= outEnd && !refill()) break;
    int take = outEnd - outPos;
    if (take > n - got) take = n - got;
    if (buf != nullptr) std::memcpy(buf + got, outBuf + outPos, static_cast<size_t>(take));
    outPos += take;
    got += take;
  }
  return got;
}

int PdfFlateStream::getBlock(char* buf, int n) {
  if (pred != nullptr) return pred->getBlock(buf, n);
  return getRawBlock(buf, n);
}

PdfString* PdfFlateStream::getPSFilter(int psLevel, const char* indent) {
  // The empty dictionary written below carries no predictor parameters, so a stream with a
  // predictor gets no filter text.
  if (psLevel < 3 || pred != nullptr) return nullptr;
  PdfString* s = str->getPSFilter(psLevel, indent);
  if (s == nullptr) return nullptr;
  s->append(indent)->append("<< >> /FlateDecode filter\n");
  return s;
}
