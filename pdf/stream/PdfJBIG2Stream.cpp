#include "pdf/stream/PdfJBIG2Stream.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

// After the standard headers: it defines names they use.
#include <jbig2.h>

#include "pdf/base/PdfFoundation.h"
#include "pdf/stream/PdfJBIG2Regions.h"

namespace {

constexpr int kChunk = 1 << 16;

// jbig2dec allocates through the engine heap, each block below the cap.
struct Allocator {
  Jbig2Allocator pub;
  uint64_t cap;
};

void* Alloc(Jbig2Allocator* a, size_t n) {
  if (uint64_t(n) > reinterpret_cast<Allocator*>(a)->cap) return nullptr;
  return PdfMem::alloc(n > 0 ? int64_t(n) : 1);
}
void Free(Jbig2Allocator*, void* p) { PdfMem::free(p); }
void* Realloc(Jbig2Allocator* a, void* p, size_t n) {
  if (uint64_t(n) > reinterpret_cast<Allocator*>(a)->cap) return nullptr;
  return PdfMem::realloc(p, n > 0 ? int64_t(n) : 1);
}

void Quiet(void*, const char*, Jbig2Severity, uint32_t) {}

// The whole of a stream; false when it is larger than a JBIG2 image may
// be or memory runs out.
bool ReadAll(PdfStream* s, std::vector<uint8_t>* out, unsigned char* buf) {
  s->reset();
  int n;
  bool ok = true;
  try {
    while ((n = s->getBlock(reinterpret_cast<char*>(buf), kChunk)) > 0) {
      if (out->size() + size_t(n) > PdfStream::imageByteCap()) {
        ok = false;
        break;
      }
      out->insert(out->end(), buf, buf + n);
    }
  } catch (const std::bad_alloc&) {
    PdfSetError(-1);
    ok = false;
  }
  s->close();
  return ok;
}

// Feeds bytes to a context in chunks; false when the library refuses.
bool Feed(Jbig2Ctx* ctx, const std::vector<uint8_t>& bytes) {
  for (size_t at = 0; at < bytes.size(); at += kChunk) {
    const size_t n = std::min<size_t>(kChunk, bytes.size() - at);
    if (jbig2_data_in(ctx, bytes.data() + at, n) < 0) return false;
    PdfCheckTimeBudget();
  }
  return true;
}

}  // namespace

PdfJBIG2Stream::PdfJBIG2Stream(PdfStream* strA, PdfObject* globalsA) : PdfFilterStream(strA) {
  if (globalsA != nullptr && globalsA->isStream()) {
    globalsA->copy(&globals);
  } else {
    globals.initNull();
  }
}

PdfJBIG2Stream::~PdfJBIG2Stream() {
  PdfMem::free(data);
  globals.free();
}

void PdfJBIG2Stream::reset() {
  pos = 0;
  if (!tried) decode();
}

int PdfJBIG2Stream::getBlock(char* buf, int n) {
  if (data == nullptr || n <= 0) return 0;
  int64_t left = size - pos;
  int take = left < n ? int(left) : n;
  if (take <= 0) return 0;
  if (buf != nullptr) std::memcpy(buf, data + pos, size_t(take));
  pos += take;
  return take;
}

void PdfJBIG2Stream::decode() {
  tried = true;
  Allocator alloc{{Alloc, Free, Realloc}, PdfStream::imageByteCap()};
  unsigned char* buf = static_cast<unsigned char*>(PdfMem::alloc(kChunk));
  if (buf == nullptr) {
    PdfSetError(-1);
    return;
  }
  // Everything the library holds goes on every way out (the time budget
  // raises between chunks).
  struct Hold {
    unsigned char* buf;
    Jbig2Ctx* globalsCtx = nullptr;
    Jbig2GlobalCtx* global = nullptr;
    Jbig2Ctx* ctx = nullptr;
    Jbig2Image* page = nullptr;
    ~Hold() {
      if (page != nullptr) jbig2_release_page(ctx, page);
      if (ctx != nullptr) jbig2_ctx_free(ctx);
      if (global != nullptr) {
        jbig2_global_ctx_free(global);
      } else if (globalsCtx != nullptr) {
        jbig2_ctx_free(globalsCtx);
      }
      PdfMem::free(buf);
    }
  } hold{buf};
  std::vector<uint8_t> globalBytes, pageBytes, newGlobals, newPage;
  if (globals.isStream() && !ReadAll(globals.stream, &globalBytes, buf)) return;
  if (!ReadAll(str, &pageBytes, buf)) return;
  // The segments the library does not decode are decoded here and reach it
  // in a form it does.
  if (PdfJBIG2RewriteUnreadRegions(globalBytes, pageBytes, &newGlobals, &newPage)) {
    globalBytes.swap(newGlobals);
    pageBytes.swap(newPage);
  }
  if (globals.isStream()) {
    hold.globalsCtx = jbig2_ctx_new(&alloc.pub, JBIG2_OPTIONS_EMBEDDED, nullptr, Quiet, nullptr);
    if (hold.globalsCtx == nullptr) return;
    if (!Feed(hold.globalsCtx, globalBytes)) return;
    hold.global = jbig2_make_global_ctx(hold.globalsCtx);
  }
  hold.ctx = jbig2_ctx_new(&alloc.pub, JBIG2_OPTIONS_EMBEDDED, hold.global, Quiet, nullptr);
  if (hold.ctx == nullptr) return;
  Feed(hold.ctx, pageBytes);
  // A stream without an end-of-page segment (the usual case in PDF files)
  // still gives its page.
  jbig2_complete_page(hold.ctx);
  hold.page = jbig2_page_out(hold.ctx);
  Jbig2Image* p = hold.page;
  if (p == nullptr || p->width == 0 || p->height == 0 || p->data == nullptr) return;
  int64_t rowBytes = (int64_t(p->width) + 7) / 8;
  if (rowBytes > p->stride) return;
  int64_t total = rowBytes * p->height;
  if (uint64_t(total) > PdfStream::imageByteCap()) return;
  uint8_t* out = static_cast<uint8_t*>(PdfMem::alloc(total));
  if (out == nullptr) {
    PdfSetError(-1);
    return;
  }
  // The library's 1 is black; PDF images read 0 as black.
  for (uint32_t y = 0; y < p->height; ++y) {
    const uint8_t* src = p->data + int64_t(y) * p->stride;
    uint8_t* dst = out + int64_t(y) * rowBytes;
    for (int64_t x = 0; x < rowBytes; ++x) dst[x] = uint8_t(~src[x]);
  }
  PdfMem::free(data);
  data = out;
  size = total;
  w = int32_t(p->width);
  h = int32_t(p->height);
}
