/*
 * Unpacks the objects held in one object stream and serves copies of them. The constructor reads
 * the header of number and offset pairs, then parses the objects in one forward pass over the
 * decoded data. The header and each object are read through a window on the same bounded stream,
 * so a window must be used up before the next one starts. ok stays false when set-up or the header
 * fails, so callers must ask isOk after construction.
 */
#include "pdf/parse/PdfObjectStream.h"

#include <new>

#include "pdf/base/PdfDict.h"
#include "pdf/base/PdfFoundation.h"
#include "pdf/parse/PdfLexer.h"
#include "pdf/parse/PdfParser.h"
#include "pdf/parse/PdfXRef.h"
#include "pdf/stream/PdfEmbeddedStream.h"
#include "pdf/stream/PdfStream.h"

namespace {

constexpr int32_t kMaxObjects = 100000;
// At most this many decoded bytes are read from one object stream, so a
// small compressed stream cannot make the reader inflate without end.
constexpr int64_t kMaxDecodedBytes = 64 << 20;

}  // namespace

PdfObjectStream::PdfObjectStream(PdfXRef* xref, int32_t objStrNumA)
    : objStrNum(objStrNumA), nObjects(0), objs(nullptr), objNums(nullptr), ok(false) {
  // Object streams are never stored inside object streams.
  const PdfXRefEntry* self = xref->getEntry(objStrNum);
  if (self == nullptr || self->type != xrefEntryUncompressed) return;

  PdfObject objStr;
  if (!xref->fetch(objStrNum, self->gen, &objStr)->isStream()) {
    objStr.free();
    return;
  }
  PdfDict* dict = objStr.stream->getDict();
  PdfObject obj1, obj2;
  // Without a dictionary both objects keep their initial state, fail the isInt tests below and end
  // the set-up.
  if (dict != nullptr) {
    dict->lookup("N", &obj1);
    dict->lookup("First", &obj2);
  }
  bool good = obj1.isInt() && obj1.intg > 0 && obj2.isInt() && obj2.intg >= 0 &&
              obj1.intg <= kMaxObjects;
  int32_t n = good ? obj1.intg : 0;
  int32_t first = good ? obj2.intg : 0;
  obj1.free();
  obj2.free();
  if (!good) {
    objStr.free();
    return;
  }

  int64_t* offsets = static_cast<int64_t*>(PdfMem::allocArray(n, sizeof(int64_t)));
  objs = static_cast<PdfObject*>(PdfMem::allocArray(n, sizeof(PdfObject)));
  objNums = static_cast<int32_t*>(PdfMem::allocArray(n, sizeof(int32_t)));
  if (offsets == nullptr || objs == nullptr || objNums == nullptr) {
    PdfSetError(-1);
    PdfMem::free(offsets);
    PdfMem::free(objs);
    PdfMem::free(objNums);
    // Cleared so that the destructor, which frees both arrays, does not free them twice.
    objs = nullptr;
    objNums = nullptr;
    objStr.free();
    return;
  }
  // The array is raw memory. Each slot is constructed before nObjects is set, because the
  // destructor calls free on that many slots, parsed or not.
  for (int32_t i = 0; i < n; ++i) new (&objs[i]) PdfObject();
  nObjects = n;

  PdfStream* data = objStr.stream;
  data->reset();
  PdfEmbeddedStream* bounded = new PdfEmbeddedStream(data, nullptr, true, kMaxDecodedBytes);
  bool headerOk = bounded != nullptr;
  if (headerOk) {
    // The lexer takes over the window and the parser takes over the lexer. Until the next owner
    // exists each must be deleted by hand; afterwards deleting the parser is enough.
    PdfEmbeddedStream* header = new PdfEmbeddedStream(bounded, nullptr, true, first);
    PdfLexer* lexer = header != nullptr ? new PdfLexer(nullptr, header) : nullptr;
    if (header != nullptr && lexer == nullptr) delete header;
    PdfParser* parser = lexer != nullptr ? new PdfParser(nullptr, lexer, false) : nullptr;
    if (lexer != nullptr && parser == nullptr) delete lexer;
    headerOk = parser != nullptr;
    for (int32_t i = 0; headerOk && i < n; ++i) {
      PdfObject num, off;
      parser->getObj(&num);
      parser->getObj(&off);
      // Offsets may not go down, as the data is read forward only and lengths are differences: 0,
      // 15, 40 give 15 and 25, and the last object may run up to the cap.
      if (!num.isInt() || !off.isInt() || num.intg < 0 || off.intg < 0 ||
          (i > 0 && off.intg < offsets[i - 1])) {
        headerOk = false;
      } else {
        objNums[i] = num.intg;
        offsets[i] = off.intg;
      }
      num.free();
      off.free();
    }
    // The rest of the header, and any gap before the first object.
    if (headerOk) {
      PdfStream* h = parser->getStream();
      if (h != nullptr) {
        while (h->getBlock(nullptr, 4096) > 0) {
        }
      }
      // Offsets count from the end of the header. A first offset of 10000 is skipped in steps of
      // 4096, 4096 and 1808; a stream that ends early stops the loop.
      for (int64_t skip = offsets[0]; skip > 0;) {
        int got = bounded->getBlock(nullptr, skip > 4096 ? 4096 : static_cast<int>(skip));
        if (got <= 0) break;
        skip -= got;
      }
    }
    delete parser;
  }

  for (int32_t i = 0; headerOk && i < n; ++i) {
    bool last = i == n - 1;
    int64_t len = last ? kMaxDecodedBytes : offsets[i + 1] - offsets[i];
    PdfEmbeddedStream* window = new PdfEmbeddedStream(bounded, nullptr, true, len);
    if (window == nullptr) break;
    PdfLexer* lexer = new PdfLexer(nullptr, window);
    if (lexer == nullptr) {
      delete window;
      break;
    }
    PdfParser* parser = new PdfParser(xref, lexer, false);
    if (parser == nullptr) {
      delete lexer;
      break;
    }
    parser->getObj(&objs[i]);
    // The parser may stop before its window ends. Reading the rest away puts the shared stream at
    // the next object's offset; the last object has no successor to line up for.
    if (!last) {
      PdfStream* w = parser->getStream();
      if (w != nullptr) {
        while (w->getBlock(nullptr, 4096) > 0) {
        }
      }
    }
    delete parser;
  }
  // The windows only borrow the data, which belongs to objStr: it is closed after they are gone
  // and before objStr is freed.
  delete bounded;
  data->close();
  objStr.free();
  PdfMem::free(offsets);
  ok = headerOk;
}

PdfObjectStream::~PdfObjectStream() {
  for (int32_t i = 0; i < nObjects; ++i) objs[i].free();
  PdfMem::free(objs);
  PdfMem::free(objNums);
}

PdfObject* PdfObjectStream::getObject(int32_t index, int32_t num, PdfObject* obj) const {
  // Both the index and the recorded number must agree, so a table entry that points at the wrong
  // slot yields null instead of another object.
  if (index < 0 || index >= nObjects || num != objNums[index]) return obj->initNull();
  return objs[index].copy(obj);
}
