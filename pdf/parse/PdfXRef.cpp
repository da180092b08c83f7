/*
 * Maps object numbers to places in the file and fetches objects through that map. The constructor
 * follows the chain of sections from startxref, newest first, and falls back to a scan of the
 * whole file when the chain or its trailer is unusable. Low numbers live in a dense array and high
 * ones in a hash table; entryFor may move either, so an entry pointer must not be kept across a
 * call to it. fetch parses at an entry's offset or goes through an object stream, with the key
 * stored by setEncryption. The writer methods fill and print the same entries.
 */
#include "pdf/parse/PdfXRef.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "pdf/base/PdfArray.h"
#include "pdf/base/PdfDict.h"
#include "pdf/base/PdfFoundation.h"
#include "pdf/parse/PdfLexer.h"
#include "pdf/parse/PdfObjectStream.h"
#include "pdf/stream/PdfOutStream.h"
#include "pdf/stream/PdfStream.h"

namespace {

constexpr int32_t kMaxSections = 65536;
// Nested fetches beyond this depth answer null, which bounds the recursion through references that
// lead to further references.
constexpr int32_t kMaxFetchDepth = 32;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsBlank(char c) { return PdfLexer::isSpace(static_cast<uint8_t>(c)); }

// The memory comes raw from an allocator, so the object is constructed in place. Offset -1 marks a
// number that no section has set yet; the type alone cannot tell, since a real free entry has the
// same one.
void InitEntry(PdfXRefEntry* e) {
  e->offset = -1;
  e->gen = 0;
  e->type = xrefEntryFree;
  e->modified = 0;
  new (&e->obj) PdfObject();
}

}  // namespace

PdfXRef::PdfXRef(PdfBaseStream* strA, Fields)
    : str(strA),
      start(strA != nullptr ? strA->getStart() : 0),
      fileLength(strA != nullptr ? strA->getLength() : 0),
      size(0),
      entries(nullptr),
      denseCap(0),
      denseLimit(0),
      sparseNums(nullptr),
      sparseEntries(nullptr),
      sparseCap(0),
      sparseLen(0),
      maxSparse(0),
      rootNum(-1),
      rootGen(-1),
      ok(true),
      errCode(0),
      rebuilt(false),
      lastXRefPos(0),
      streamEnds(nullptr),
      streamEndsLen(0),
      streamEndsCap(0),
      objStr(nullptr),
      sections(nullptr),
      sectionsLen(0),
      sectionsCap(0),
      fetchDepth(0),
      offsetIndex(nullptr),
      offsetIndexLen(0),
      offsetIndexDirty(true),
      encrypted(false),
      plainObjects(false),
      encRevision(0),
      encVersion(0),
      encAlgorithm(cryptRC4),
      keyLength(0),
      permFlags(0xFFFC),
      ownerPasswordOk(false) {
  std::memset(fileKey, 0, sizeof(fileKey));
  trailerDict.initNone();
}

PdfXRef::PdfXRef() : PdfXRef(nullptr, Fields{}) {
  // The writer's entries come from the caller, not from a file: dense up
  // to the table's limit.
  denseLimit = kPdfMaxXRefSize;
  maxSparse = 0;
}

PdfXRef::PdfXRef(PdfBaseStream* strA) : PdfXRef(strA, Fields{}) {
  if (fileLength <= 0) {
    // An unlimited stream: measure it.
    str->setPos(0, -1);
    fileLength = str->getPos() - start;
    if (fileLength < 0) fileLength = 0;
  }
  // No file can hold more objects than its bytes allow, so the dense array is bounded by the
  // length. A file of 10,000 bytes gives 5,000 + 1,024 = 6,024: numbers below that go to the
  // array, higher ones to the hash table, which takes at most as many entries.
  int64_t limit = fileLength / 2 + 1024;
  denseLimit = static_cast<int32_t>(limit > kPdfMaxXRefSize ? kPdfMaxXRefSize : limit);
  maxSparse = denseLimit;

  lastXRefPos = findStartXRef();
  bool readOk = false;
  if (lastXRefPos > 0) {
    // readXRef moves pos to the next older section. It answers false both at the regular end of
    // the chain and on an error, so ok is what tells the two apart afterwards.
    int64_t pos = lastXRefPos;
    while (readXRef(&pos)) {
    }
    readOk = ok && sectionsLen > 0;
  }
  if (!readOk || !trailerDict.isDict()) {
    ok = constructXRef();
    if (!ok) {
      errCode = 3;
      return;
    }
  }
  // A trailer without a reference as Root is as good as none, so the file is scanned then. The
  // rebuilt flag keeps a second scan from running after one that has already been made.
  PdfObject root;
  trailerDict.dict->lookupNF("Root", &root);
  if (root.isRef()) {
    rootNum = root.ref.num;
    rootGen = root.ref.gen;
  } else if (!rebuilt) {
    ok = constructXRef();
    if (!ok) errCode = 3;
  } else {
    ok = false;
    errCode = 3;
  }
  root.free();
  // The trailer was parsed without a table, as the table was still being read. It is attached now
  // so that lookups such as the one in getDocInfo can resolve references.
  if (ok && trailerDict.isDict()) trailerDict.dict->xref = this;
}

PdfXRef::~PdfXRef() {
  delete fontCache;
  if (size == 0 && PdfGetError() == 1) PdfSetError(16);
  clearEntries();
  trailerDict.free();
  PdfMem::free(streamEnds);
  PdfMem::free(sections);
  PdfMem::free(offsetIndex);
  delete objStr;
}

// The dense loop runs to denseCap and not to size, because entryFor constructs an object in each
// slot it adds. Sparse slots with a negative number were never constructed and must be left alone.
void PdfXRef::clearEntries() {
  for (int32_t i = 0; i < denseCap; ++i) entries[i].obj.free();
  for (int32_t i = 0; i < sparseCap; ++i) {
    if (sparseNums[i] >= 0) sparseEntries[i].obj.free();
  }
  PdfMem::free(entries);
  PdfMem::free(sparseNums);
  PdfMem::free(sparseEntries);
  entries = nullptr;
  sparseNums = nullptr;
  sparseEntries = nullptr;
  denseCap = sparseCap = sparseLen = 0;
  size = 0;
  offsetIndexDirty = true;
}

// size only grows here and may run ahead of the entries that exist, so findEntry can answer null
// for a number below size.
void PdfXRef::growSize(int64_t n) {
  if (n > kPdfMaxXRefSize) n = kPdfMaxXRefSize;
  if (n > size) size = static_cast<int32_t>(n);
}

// The hash table uses linear probing, and a capacity that is a power of two so that the mask
// works. With 64 slots, 5000 and 5064 both hash to slot 8, and the later one goes to slot 9. The
// search ends because entryFor keeps at least half of the slots empty.
PdfXRefEntry* PdfXRef::findEntry(int32_t num) const {
  if (num < 0) return nullptr;
  if (num < denseCap) return &entries[num];
  if (sparseCap == 0) return nullptr;
  uint32_t mask = static_cast<uint32_t>(sparseCap - 1);
  for (uint32_t i = (static_cast<uint32_t>(num) * 2654435761u) & mask;; i = (i + 1) & mask) {
    if (sparseNums[i] == num) return &sparseEntries[i];
    if (sparseNums[i] < 0) return nullptr;
  }
}

// The dense array has slots for numbers that no section mentioned, so a pointer alone does not
// prove an entry; the offset does.
const PdfXRefEntry* PdfXRef::getEntry(int32_t num) const {
  PdfXRefEntry* e = findEntry(num);
  return e != nullptr && e->offset != -1 ? e : nullptr;
}

// The entry of num, made when missing; null beyond the limits (the entry
// then stays unset) or when memory runs out.
PdfXRefEntry* PdfXRef::entryFor(int32_t num) {
  if (num < 0 || num >= kPdfMaxXRefSize) return nullptr;
  // Set even when the entry already exists, since callers ask for it in order to change it.
  offsetIndexDirty = true;
  if (num < denseLimit) {
    if (num >= denseCap) {
      // The capacity doubles but jumps straight to a larger number: with 1024 slots, number 3000
      // needs 3001, which is more than 2048.
      int64_t cap = denseCap == 0 ? 1024 : 2 * static_cast<int64_t>(denseCap);
      if (cap < num + 1) cap = num + 1;
      if (cap > denseLimit) cap = denseLimit;
      PdfXRefEntry* grown =
          static_cast<PdfXRefEntry*>(PdfMem::reallocArray(entries, cap, sizeof(PdfXRefEntry)));
      if (grown == nullptr) {
        PdfSetError(-1);
        return nullptr;
      }
      for (int64_t i = denseCap; i < cap; ++i) InitEntry(&grown[i]);
      entries = grown;
      denseCap = static_cast<int32_t>(cap);
    }
    return &entries[num];
  }
  PdfXRefEntry* e = findEntry(num);
  if (e != nullptr) return e;
  if (sparseLen >= maxSparse) return nullptr;
  // Grown before it is more than half full: 64 slots take 32 entries, and the 33rd makes 66 > 64
  // and doubles the table to 128. Slots depend on the mask, so all entries are placed anew.
  if (2 * (sparseLen + 1) > sparseCap) {
    int32_t cap = sparseCap == 0 ? 64 : 2 * sparseCap;
    int32_t* nums = static_cast<int32_t*>(PdfMem::allocArray(cap, sizeof(int32_t)));
    PdfXRefEntry* es = static_cast<PdfXRefEntry*>(PdfMem::allocArray(cap, sizeof(PdfXRefEntry)));
    if (nums == nullptr || es == nullptr) {
      PdfSetError(-1);
      PdfMem::free(nums);
      PdfMem::free(es);
      return nullptr;
    }
    for (int32_t i = 0; i < cap; ++i) nums[i] = -1;
    uint32_t mask = static_cast<uint32_t>(cap - 1);
    for (int32_t j = 0; j < sparseCap; ++j) {
      if (sparseNums[j] < 0) continue;
      uint32_t i = (static_cast<uint32_t>(sparseNums[j]) * 2654435761u) & mask;
      while (nums[i] >= 0) i = (i + 1) & mask;
      nums[i] = sparseNums[j];
      es[i] = sparseEntries[j];
    }
    // The arrays go without a free of their objects, which live on in the new slots.
    PdfMem::free(sparseNums);
    PdfMem::free(sparseEntries);
    sparseNums = nums;
    sparseEntries = es;
    sparseCap = cap;
  }
  // The number is known to be absent, so the first empty slot on its probe path is the right one.
  uint32_t mask = static_cast<uint32_t>(sparseCap - 1);
  uint32_t i = (static_cast<uint32_t>(num) * 2654435761u) & mask;
  while (sparseNums[i] >= 0) i = (i + 1) & mask;
  sparseNums[i] = num;
  InitEntry(&sparseEntries[i]);
  ++sparseLen;
  return &sparseEntries[i];
}

// pos counts from the start of the PDF data, not of the underlying stream. Ownership passes up the
// chain: the lexer holds sub and the parser holds the lexer, so a failure deletes just the last
// object made. Without the table the parser cannot resolve references, which is what reading and
// rebuilding the table need.
PdfParser* PdfXRef::makeParser(int64_t pos, bool withXRef, bool allowStreams) {
  PdfObject none;
  PdfBaseStream* sub = str->makeSubStream(start + pos, false, 0, &none);
  if (sub == nullptr) return nullptr;
  PdfLexer* lexer = new PdfLexer(withXRef ? this : nullptr, sub);
  if (lexer == nullptr) {
    delete sub;
    return nullptr;
  }
  PdfParser* parser = new PdfParser(withXRef ? this : nullptr, lexer, allowStreams);
  if (parser == nullptr) delete lexer;
  return parser;
}

// ---- reading ------------------------------------------------------------------------------

int64_t PdfXRef::findStartXRef() {
  // Reads the last 1024 bytes and searches them backwards, so the last startxref wins in a file
  // with appended updates. An answer of 0 means none was found and sends the constructor to the
  // scan.
  char buf[1025];
  str->setPos(1024, -1);
  int n = str->getBlock(buf, 1024);
  if (n <= 0) return 0;
  buf[n] = 0;
  for (int i = n - 9; i >= 0; --i) {
    if (std::strncmp(&buf[i], "startxref", 9) == 0) {
      // The offset follows after any of the bytes 9 to 13 and blanks (a
      // vertical tab included, which the lexer does not count as white).
      const char* p = &buf[i + 9];
      while ((*p >= 9 && *p <= 13) || *p == ' ') ++p;
      if (!IsDigit(*p)) return 0;
      int64_t v = 0;
      // Ten digits at most, so the value stays below 10,000,000,000 and cannot overflow 64 bits.
      for (int d = 0; d < 10 && IsDigit(*p); ++d, ++p) v = v * 10 + (*p - '0');
      return v;
    }
  }
  return 0;
}

// Records a section offset; false when it was read before.
bool PdfXRef::markSection(int64_t pos) {
  // The offsets are kept sorted for this binary search. With 100 and 900 recorded, 500 gives lo =
  // 1, and 900 is moved up to make room. A full list or a failed allocation also answers false,
  // which ends the chain without clearing ok.
  int32_t lo = 0, hi = sectionsLen;
  while (lo < hi) {
    int32_t mid = (lo + hi) / 2;
    if (sections[mid] < pos)
      lo = mid + 1;
    else
      hi = mid;
  }
  if (lo < sectionsLen && sections[lo] == pos) return false;
  if (sectionsLen >= kMaxSections) return false;
  if (sectionsLen == sectionsCap) {
    int32_t cap = sectionsCap == 0 ? 16 : 2 * sectionsCap;
    int64_t* grown = static_cast<int64_t*>(PdfMem::reallocArray(sections, cap, sizeof(int64_t)));
    if (grown == nullptr) {
      PdfSetError(-1);
      return false;
    }
    sections = grown;
    sectionsCap = cap;
  }
  std::memmove(&sections[lo + 1], &sections[lo],
               sizeof(int64_t) * static_cast<size_t>(sectionsLen - lo));
  sections[lo] = pos;
  ++sectionsLen;
  return true;
}

// Reads the section at pos, a classic table after the keyword xref or a stream object such as "12
// 0 obj". True means that pos now holds the offset of an older section to read next. Damage clears
// ok, which makes the constructor rebuild the table.
bool PdfXRef::readXRef(int64_t* pos) {
  if (*pos < 0 || *pos >= fileLength) {
    ok = false;
    return false;
  }
  // A chain that returns to a section already read ends there.
  if (!markSection(*pos)) return false;
  PdfParser* parser = makeParser(*pos, false, true);
  if (parser == nullptr) {
    ok = false;
    return false;
  }
  bool more = false;
  PdfObject obj;
  parser->getObj(&obj);
  if (obj.isCmd("xref")) {
    obj.free();
    more = readXRefTable(parser, pos);
  } else if (obj.isInt()) {
    obj.free();
    PdfObject gen, cmd;
    parser->getObj(&gen);
    parser->getObj(&cmd);
    if (gen.isInt() && cmd.isCmd("obj")) {
      parser->getObj(&obj);
      if (obj.isStream()) {
        more = readXRefStreamSection(&obj, pos);
      } else {
        ok = false;
      }
      obj.free();
    } else {
      ok = false;
    }
    gen.free();
    cmd.free();
  } else {
    obj.free();
    ok = false;
  }
  delete parser;
  return more && ok;
}

bool PdfXRef::readXRefTable(PdfParser* parser, int64_t* pos) {
  PdfObject obj;
  for (;;) {
    parser->getObj(&obj);
    if (obj.isCmd("trailer")) {
      obj.free();
      break;
    }
    if (!obj.isInt()) {
      obj.free();
      ok = false;
      return false;
    }
    int64_t first = obj.intg;
    obj.free();
    parser->getObj(&obj);
    if (!obj.isInt() || first < 0 || obj.intg < 0) {
      obj.free();
      ok = false;
      return false;
    }
    int64_t n = obj.intg;
    obj.free();
    // The sum is formed in 64 bits, so two large counts cannot wrap round and pass the limit.
    if (first + n > kPdfMaxXRefSize) {
      ok = false;
      return false;
    }
    // Entries are made as they are read, so a large count costs nothing
    // until its lines are really there.
    growSize(first + n);
    for (int64_t i = first; i < first + n; ++i) {
      PdfObject off, gen, kind;
      parser->getObj(&off);
      parser->getObj(&gen);
      parser->getObj(&kind);
      bool good = off.isInt() && gen.isInt() && (kind.isCmd("n") || kind.isCmd("f"));
      int32_t offset = off.isInt() ? off.intg : 0;
      int32_t g = gen.isInt() ? gen.intg : 0;
      bool inUse = kind.isCmd("n");
      off.free();
      gen.free();
      kind.free();
      if (!good) {
        ok = false;
        return false;
      }
      // Newer sections are read first, so an entry that is already set stays. This holds for free
      // entries too: an object deleted by an update is not brought back by an older section.
      PdfXRefEntry* e = findEntry(static_cast<int32_t>(i));
      if (e == nullptr || e->offset == -1) {
        e = entryFor(static_cast<int32_t>(i));
        if (e != nullptr) {
          e->offset = inUse ? offset : offset;
          e->gen = g;
          e->type = inUse ? xrefEntryUncompressed : xrefEntryFree;
          // Subsections that start at 1 with the free head of the list
          // really start at 0.
          if (i == 1 && first == 1 && offset == 0 && g == 65535 && !inUse) {
            // The line just read is moved to number 0 and entry 1 is unset again, so that the next
            // line can fill it. With a header "1 5", first and i go back to 0, the loop continues
            // at 1 and ends after 4: still five lines, now numbered 0 to 4.
            PdfXRefEntry* zero = entryFor(0);
            if (zero != nullptr && zero->offset == -1) {
              zero->offset = 0;
              zero->gen = 65535;
              zero->type = xrefEntryFree;
              e->offset = -1;
              e->gen = 0;
              first = 0;
              i = 0;
            }
          }
        }
      }
      if (i % 2501 == 2500) {
        PdfProgressStep();
        PdfCheckTimeBudget();
      }
    }
  }
  parser->getObj(&obj);
  if (!obj.isDict()) {
    obj.free();
    ok = false;
    return false;
  }
  bool more = false;
  // Prev should be a number, but a reference is accepted as well: "1234 0 R" is read as offset
  // 1234.
  PdfObject prev;
  obj.dict->lookupNF("Prev", &prev);
  if (prev.isInt()) {
    *pos = prev.intg;
    more = true;
  } else if (prev.isRef()) {
    *pos = prev.ref.num;
    more = true;
  }
  prev.free();
  // The first trailer read is the newest one and stays; older trailers serve for their Prev and
  // XRefStm.
  if (!trailerDict.isDict()) obj.copy(&trailerDict);
  PdfObject stm;
  obj.dict->lookupNF("XRefStm", &stm);
  if (stm.isInt()) {
    // The extra stream is read before the sections behind Prev, so it fills gaps of this table and
    // wins over older ones. It gets its own position variable, so that its Prev does not replace
    // the one found above.
    int64_t p = stm.intg;
    readXRef(&p);
  }
  stm.free();
  obj.free();
  return more;
}

bool PdfXRef::readXRefStreamSection(PdfObject* xrefStr, int64_t* pos) {
  PdfDict* dict = xrefStr->stream->getDict();
  if (dict == nullptr) {
    ok = false;
    return false;
  }
  PdfObject obj;
  dict->lookupNF("Size", &obj);
  if (!obj.isInt() || obj.intg < 0) {
    obj.free();
    ok = false;
    return false;
  }
  int32_t newSize = obj.intg;
  obj.free();
  if (newSize > kPdfMaxXRefSize) return false;  // ends the reading quietly
  growSize(newSize);

  // A width of at most 4 bytes lets each field fit 32 bits.
  int32_t w[3];
  dict->lookupNF("W", &obj);
  bool good = obj.isArray() && obj.array->getLength() >= 3;
  for (int i = 0; good && i < 3; ++i) {
    PdfObject wi;
    obj.array->get(i, &wi);
    good = wi.isInt() && wi.intg >= 0 && wi.intg <= 4;
    if (good) w[i] = wi.intg;
    wi.free();
  }
  obj.free();
  if (!good) {
    ok = false;
    return false;
  }

  PdfStream* data = xrefStr->stream;
  data->reset();
  PdfObject index;
  dict->lookupNF("Index", &index);
  // Index holds pairs of first number and count: [0 3 10 2] covers 0 to 2 and then 10 and 11, read
  // one after the other from the same data. Without it the entries run from 0 to Size - 1.
  if (index.isArray() && index.array->getLength() >= 2) {
    for (int32_t i = 0; good && i + 1 < index.array->getLength(); i += 2) {
      PdfObject a, b;
      index.array->get(i, &a);
      index.array->get(i + 1, &b);
      good = a.isInt() && b.isInt() && a.intg >= 0 && b.intg >= 0;
      if (good) good = readXRefStreamSection(data, a.intg, b.intg, w);
      a.free();
      b.free();
    }
  } else {
    good = readXRefStreamSection(data, 0, newSize, w);
  }
  index.free();
  data->close();
  if (!good) {
    ok = false;
    return false;
  }

  bool more = false;
  dict->lookupNF("Prev", &obj);
  if (obj.isInt()) {
    *pos = obj.intg;
    more = true;
  }
  obj.free();
  if (!trailerDict.isDict()) trailerDict.initDictRef(dict);
  return more;
}

bool PdfXRef::readXRefStreamSection(PdfStream* data, int32_t first, int32_t n, const int32_t* w) {
  if (static_cast<int64_t>(first) + n > kPdfMaxXRefSize) return false;
  growSize(static_cast<int64_t>(first) + n);
  // Fields are big-endian. With widths 1, 2 and 1 the bytes 01 04 D2 00 give type 1, offset 1234
  // and generation 0. Data that ends too soon fails the whole section.
  for (int64_t i = first; i < static_cast<int64_t>(first) + n; ++i) {
    uint32_t field[3];
    for (int f = 0; f < 3; ++f) {
      uint32_t v = 0;
      for (int k = 0; k < w[f]; ++k) {
        int c = data->getChar();
        if (c == -1) return false;
        v = (v << 8) | static_cast<uint32_t>(c);
      }
      field[f] = v;
    }
    // A type of width 0 is left out of the data and means 1, an object at a file offset. For type
    // 2 the same two fields hold the number of an object stream and an index in it, and fetch
    // reads them that way.
    uint32_t type = w[0] == 0 ? 1 : field[0];
    if (type > 2) return false;
    PdfXRefEntry* e = findEntry(static_cast<int32_t>(i));
    if (e == nullptr || e->offset == -1) {
      // Entries beyond the file's plausible extent are dropped (left unset).
      e = entryFor(static_cast<int32_t>(i));
      if (e != nullptr) {
        e->offset = field[1];
        e->gen = static_cast<int32_t>(field[2]);
        e->type = static_cast<PdfXRefEntryType>(type);
      }
    }
    if (i % 2501 == 2500) {
      PdfProgressStep();
      PdfCheckTimeBudget();
    }
  }
  return true;
}

// ---- rebuilding ---------------------------------------------------------------------------

bool PdfXRef::constructXRef() {
  // Drops whatever the sections gave and scans the file line by line for object headers, trailers
  // and endstream keywords. What the sections left behind must go first, since stale offsets would
  // mix with the ones found here.
  rebuilt = true;
  clearEntries();
  delete objStr;
  objStr = nullptr;
  streamEndsLen = 0;
  trailerDict.free();
  rootNum = rootGen = -1;
  bool gotRoot = false;

  str->reset();
  char line[256];
  int64_t linePos = str->getPos();
  while (str->getLine(line, sizeof(line)) != nullptr) {
    int64_t nextPos = str->getPos();
    char* p = line;
    while (*p != 0 && IsBlank(*p)) ++p;
    // One line can hold several parts: after each endobj the search starts again, so "endobj 6 0
    // obj" still yields object 6.
    for (;;) {
      int64_t partPos = linePos + (p - line);
      if (!std::strncmp(p, "trailer", 7)) {
        PdfParser* parser = makeParser(partPos - start + 7, false, false);
        if (parser != nullptr) {
          PdfObject obj;
          parser->getObj(&obj);
          if (obj.isDict()) {
            PdfObject root;
            obj.dict->lookupNF("Root", &root);
            // A trailer counts when its Root is a reference. Later ones replace earlier ones,
            // because updates are appended to the file.
            if (root.isRef()) {
              rootNum = root.ref.num;
              rootGen = root.ref.gen;
              trailerDict.free();
              obj.copy(&trailerDict);
              gotRoot = true;
            }
            root.free();
          }
          obj.free();
          delete parser;
        }
      } else if (IsDigit(*p)) {
        char* q = p;
        int64_t num = 0;
        while (IsDigit(*q)) {
          // Digits stop adding up once the limit is passed, so a long run of them cannot overflow,
          // yet the value stays too large and is rejected below.
          if (num <= kPdfMaxXRefSize) num = num * 10 + (*q - '0');
          ++q;
        }
        if (*q != 0 && IsBlank(*q)) {
          while (*q != 0 && IsBlank(*q)) ++q;
          if (IsDigit(*q)) {
            int64_t gen = 0;
            while (IsDigit(*q)) {
              if (gen <= 0x7FFFFFFF) gen = gen * 10 + (*q - '0');
              ++q;
            }
            if (*q != 0 && IsBlank(*q)) {
              while (*q != 0 && IsBlank(*q)) ++q;
              if (!std::strncmp(q, "obj", 3) && num > 0 && num < kPdfMaxXRefSize &&
                  gen <= 0x7FFFFFFF) {
                // The size is rounded up to a multiple of 256: object 300 makes it 512. Numbers in
                // that range that are not found stay unset and fetch as null.
                growSize((num / 256 + 1) * 256);
                PdfXRefEntry* e = entryFor(static_cast<int32_t>(num));
                // Of two copies with the same generation the later one in the file wins; a lower
                // generation does not replace a higher one.
                if (e != nullptr && (e->type == xrefEntryFree || e->gen <= gen)) {
                  e->offset = partPos - start;
                  e->gen = static_cast<int32_t>(gen);
                  e->type = xrefEntryUncompressed;
                }
              }
            }
          }
        }
      } else if (!std::strncmp(p, "endstream", 9)) {
        if (streamEndsLen == streamEndsCap) {
          int32_t cap = streamEndsCap + 64;
          int64_t* grown =
              static_cast<int64_t*>(PdfMem::reallocArray(streamEnds, cap, sizeof(int64_t)));
          if (grown == nullptr) {
            PdfSetError(-1);
            return false;
          }
          streamEnds = grown;
          streamEndsCap = cap;
        }
        // Added in file order, so the list is sorted, which the binary search in getStreamEnd
        // needs.
        streamEnds[streamEndsLen++] = partPos - start;
      }
      char* e = std::strstr(p, "endobj");
      if (e == nullptr) break;
      p = e + 6;
      while (*p != 0 && IsBlank(*p)) ++p;
    }
    linePos = nextPos;
  }
  str->close();

  // Damaged files of PDF 1.5 and later often have no classic trailer: take
  // the newest cross-reference stream's dictionary, else the last catalog.
  int64_t xrefPos = -1, catalogPos = -1;
  int32_t xrefNum = -1, catalogNum = -1, catalogGen = 0;
  for (int32_t num = 0; num < size; ++num) {
    PdfXRefEntry* e = findEntry(num);
    if (e == nullptr || e->type != xrefEntryUncompressed || e->offset < 0) continue;
    scanObject(num, e->offset, &xrefPos, &xrefNum, &catalogPos, &catalogNum, &catalogGen);
  }
  if (!gotRoot && xrefNum >= 0) {
    // Streams are not allowed for this parser, so the fourth object arrives as a plain dictionary
    // and the stream data is not touched.
    PdfParser* parser = makeParser(xrefPos, false, false);
    if (parser != nullptr) {
      PdfObject n1, n2, cmd, dict;
      parser->getObj(&n1);
      parser->getObj(&n2);
      parser->getObj(&cmd);
      parser->getObj(&dict);
      if (dict.isDict()) {
        PdfObject root;
        dict.dict->lookupNF("Root", &root);
        if (root.isRef()) {
          rootNum = root.ref.num;
          rootGen = root.ref.gen;
          trailerDict.free();
          dict.copy(&trailerDict);
          gotRoot = true;
        }
        root.free();
      }
      n1.free();
      n2.free();
      cmd.free();
      dict.free();
      delete parser;
    }
  }
  // As a last resort a trailer is made up with nothing but a Root that points to the catalog.
  // Other entries, such as Info, are then absent.
  if (!gotRoot && catalogNum >= 0) {
    trailerDict.free();
    trailerDict.initDict(nullptr);
    if (trailerDict.dict != nullptr) {
      PdfObject root;
      root.initRef(catalogNum, catalogGen);
      trailerDict.dict->set("Root", &root);
      rootNum = catalogNum;
      rootGen = catalogGen;
      gotRoot = true;
    }
  }
  // This comes last because opening an object stream fetches it through the table, which must hold
  // the scanned offsets by then.
  indexObjectStreams();
  return gotRoot;
}

// Looks at the dictionary of object num at offset: the newest
// cross-reference stream with a Root, the last catalog, and the object
// streams (collected by indexObjectStreams through their entries' marks).
void PdfXRef::scanObject(int32_t num, int64_t offset, int64_t* xrefPos, int32_t* xrefNum,
                         int64_t* catalogPos, int32_t* catalogNum, int32_t* catalogGen) {
  // Works on bare tokens with a limit of 65536 bytes and 4096 tokens, so a damaged object costs
  // little and no nested objects are built.
  PdfObject none;
  PdfBaseStream* sub = str->makeSubStream(start + offset, true, 65536, &none);
  if (sub == nullptr) return;
  PdfLexer* lexer = new PdfLexer(nullptr, sub);
  if (lexer == nullptr) {
    delete sub;
    return;
  }
  PdfObject tok;
  lexer->getObj(&tok);
  tok.free();
  PdfObject gen;
  lexer->getObj(&gen);
  lexer->getObj(&tok);
  bool header = gen.isInt() && tok.isCmd("obj");
  int32_t g = gen.isInt() ? gen.intg : 0;
  gen.free();
  tok.free();
  if (header) {
    // Keys count at depth 1 only: in "<< /A << /Type /X >> /Type /Catalog >>" the inner Type sits
    // at depth 2 and is passed over. An object that does not open with a bracket leaves depth at 0
    // and ends the loop after one token.
    int32_t depth = 0;
    bool hasRoot = false;
    bool expectType = false;
    const char* type = nullptr;
    char typeBuf[16] = {0};
    for (int32_t count = 0; count < 4096; ++count) {
      lexer->getObj(&tok);
      if (tok.isEOF() || tok.isError()) {
        tok.free();
        break;
      }
      if (tok.isCmd("<<") || tok.isCmd("[")) {
        ++depth;
      } else if (tok.isCmd(">>") || tok.isCmd("]")) {
        if (--depth <= 0) {
          tok.free();
          break;
        }
      } else if (depth == 1 && expectType) {
        // The name is copied because the token is freed before type is used. Names of 16
        // characters or more do not fit the buffer and match none of the types looked for.
        if (tok.isName() && std::strlen(tok.name) < sizeof(typeBuf)) {
          std::strcpy(typeBuf, tok.name);
          type = typeBuf;
        }
        expectType = false;
      } else if (depth == 1 && tok.isName("Type")) {
        expectType = true;
      } else if (depth == 1 && tok.isName("Root")) {
        hasRoot = true;
      }
      if (depth == 0) {
        tok.free();
        break;
      }
      tok.free();
    }
    if (type != nullptr) {
      if (!std::strcmp(type, "XRef") && hasRoot && offset > *xrefPos) {
        *xrefPos = offset;
        *xrefNum = num;
      } else if (!std::strcmp(type, "Catalog") && offset > *catalogPos) {
        *catalogPos = offset;
        *catalogNum = num;
        *catalogGen = g;
      } else if (!std::strcmp(type, "ObjStm")) {
        PdfXRefEntry* e = findEntry(num);
        if (e != nullptr) e->modified = 2;  // an object stream, indexed below
      }
    }
  }
  delete lexer;
}

// Objects stored in the object streams found by the scan get entries where
// the scan left them unset.
void PdfXRef::indexObjectStreams() {
  // The bound is fixed before the loop, since growSize below can raise size while the loop runs.
  int32_t n = size;
  for (int32_t num = 0; num < n; ++num) {
    PdfXRefEntry* e = findEntry(num);
    if (e == nullptr || e->modified != 2) continue;
    e->modified = 0;
    PdfObjectStream* os = new PdfObjectStream(this, num);
    if (os == nullptr) continue;
    if (os->isOk()) {
      for (int32_t i = 0; i < os->getNumObjects(); ++i) {
        int32_t objNum = os->getObjNum(i);
        if (objNum <= 0 || objNum >= kPdfMaxXRefSize || objNum == num) continue;
        PdfXRefEntry* t = findEntry(objNum);
        // An object found directly in the file keeps its entry; the copy in the stream fills a gap
        // only.
        if (t != nullptr && t->offset != -1) continue;
        growSize(static_cast<int64_t>(objNum) + 1);
        // This call may move the arrays, so the pointer e of the outer loop must not be used after
        // it.
        t = entryFor(objNum);
        if (t != nullptr) {
          t->offset = num;
          t->gen = i;
          t->type = xrefEntryCompressed;
        }
      }
    }
    delete os;
  }
}

// ---- fetching -----------------------------------------------------------------------------

PdfObject* PdfXRef::fetch(int32_t num, int32_t gen, PdfObject* obj) {
  // An object that is missing, damaged or numbered out of range comes back as null, so callers
  // need not check for failure. gen has to match the entry's generation unless the object is held
  // in memory.
  if (num < 0 || num >= size) return obj->initNull();
  PdfXRefEntry* e = findEntry(num);
  // An object set or added in memory is answered even without an offset.
  if (e != nullptr && !e->obj.isNone() && !e->obj.isNull()) return e->obj.copy(obj);
  if (e == nullptr || e->offset == -1) return obj->initNull();
  // A fetch nested in the fetch of the same object (a stream whose Length
  // refers to itself, an object stream holding itself) answers null.
  if (fetchDepth >= kMaxFetchDepth) return obj->initNull();
  for (int32_t i = 0; i < fetchDepth; ++i) {
    if (fetching[i] == num) return obj->initNull();
  }
  // The number is pushed here and popped at the end. A return in between would leave it on the
  // list, and later fetches of the object would answer null.
  fetching[fetchDepth++] = num;
  obj->initNull();

  if (e->type == xrefEntryUncompressed && e->gen == gen && e->offset >= 0 &&
      e->offset < fileLength) {
    PdfParser* parser = makeParser(e->offset, true, true);
    if (parser != nullptr) {
      PdfObject n1, n2, cmd;
      parser->getObj(&n1);
      parser->getObj(&n2);
      parser->getObj(&cmd);
      // The header at the offset must name the object asked for. A wrong offset thus gives null
      // and not some other object.
      if (n1.isInt() && n1.intg == num && n2.isInt() && n2.intg == gen) {
        if (cmd.isCmd("obj")) {
          parser->getObj(obj, encrypted && !plainObjects ? fileKey : nullptr, encAlgorithm,
                         keyLength, num, gen);
        } else if (cmd.isCmd() && std::strlen(cmd.cmd) > 3 && !std::strncmp(cmd.cmd, "obj", 3)) {
          // "5 0 obj12": the object is the number run into the keyword.
          char* end = nullptr;
          long v = std::strtol(cmd.cmd + 3, &end, 0);
          if (end != nullptr && *end == 0 && v >= INT32_MIN && v <= INT32_MAX) {
            obj->initInt(static_cast<int32_t>(v));
          }
        }
      }
      n1.free();
      n2.free();
      cmd.free();
      delete parser;
    }
  } else if (e->type == xrefEntryCompressed && gen == 0) {
    // For a compressed entry offset is the number of the object stream and gen the index in it. No
    // key is passed along, since PDF encrypts the object stream as a whole and not the strings
    // within it.
    int64_t streamNum = e->offset;
    int32_t index = e->gen;
    if (streamNum >= 0 && streamNum < kPdfMaxXRefSize) {
      PdfObjectStream* os = nullptr;
      if (fetchObjectStream(static_cast<int32_t>(streamNum), &os) && os != nullptr) {
        os->getObject(index, num, obj);
      }
    }
  }
  --fetchDepth;
  return obj;
}

bool PdfXRef::fetchObjectStream(int32_t objStrNum, PdfObjectStream** out) {
  // One object stream is kept, which suits runs of objects stored together. The pointer handed out
  // stays owned by the table and is good until another stream takes its place.
  if (objStr != nullptr && objStr->getObjStrNum() == objStrNum) {
    *out = objStr;
    return true;
  }
  // A stream that needs itself while it is read (its Length in itself) is
  // stopped by the fetch guard when it fetches its own object.
  PdfObjectStream* os = new PdfObjectStream(this, objStrNum);
  if (os == nullptr) return false;
  if (!os->isOk()) {
    delete os;
    return false;
  }
  // The old stream is deleted only once the new one is ready, so a failure leaves the cached one
  // in place.
  delete objStr;
  objStr = os;
  *out = os;
  return true;
}

bool PdfXRef::getStreamEnd(int64_t streamStart, int64_t* streamEnd) const {
  // Finds the first endstream at or after streamStart: with 500 and 1200 recorded, 600 gives 1200.
  // The list is filled by the scan alone, so the answer is false for a table that was read
  // normally.
  if (streamEndsLen == 0 || streamStart > streamEnds[streamEndsLen - 1]) return false;
  int32_t lo = 0, hi = streamEndsLen - 1;
  while (lo < hi) {
    int32_t mid = (lo + hi) / 2;
    if (streamStart <= streamEnds[mid])
      hi = mid;
    else
      lo = mid + 1;
  }
  *streamEnd = streamEnds[lo];
  return true;
}

void PdfXRef::buildOffsetIndex() {
  PdfMem::free(offsetIndex);
  offsetIndex = nullptr;
  offsetIndexLen = 0;
  // Cleared before the allocation: if that fails, the index stays empty and is not tried again
  // until the table changes.
  offsetIndexDirty = false;
  int64_t count = static_cast<int64_t>(denseCap) + sparseLen;
  if (count == 0) return;
  offsetIndex = static_cast<OffsetNum*>(PdfMem::allocArray(count, sizeof(OffsetNum)));
  if (offsetIndex == nullptr) {
    PdfSetError(-1);
    return;
  }
  for (int32_t i = 0; i < denseCap && i < size; ++i) {
    int64_t off = entries[i].offset;
    // Number 0 is placed at the start of the file when unset. For the others -1 becomes the
    // largest unsigned value and sorts behind all real offsets.
    if (i == 0 && off == -1) off = 0;
    offsetIndex[offsetIndexLen++] = {static_cast<uint64_t>(off), i};
  }
  for (int32_t i = 0; i < sparseCap; ++i) {
    if (sparseNums[i] < 0 || sparseNums[i] >= size) continue;
    offsetIndex[offsetIndexLen++] = {static_cast<uint64_t>(sparseEntries[i].offset), sparseNums[i]};
  }
  std::qsort(offsetIndex, static_cast<size_t>(offsetIndexLen), sizeof(OffsetNum),
             [](const void* a, const void* b) {
               const OffsetNum* x = static_cast<const OffsetNum*>(a);
               const OffsetNum* y = static_cast<const OffsetNum*>(b);
               // Offsets are compared and not subtracted, as a 64-bit difference does not fit the
               // int that qsort expects.
               if (x->offset != y->offset) return x->offset < y->offset ? -1 : 1;
               return x->num < y->num ? -1 : (x->num > y->num ? 1 : 0);
             });
}

int32_t PdfXRef::getObjNumAt(int64_t pos) {
  if (size == 0) return -1;
  if (size == 1) return 0;
  if (offsetIndexDirty) buildOffsetIndex();
  // The greatest offset below pos; among equal offsets the highest number.
  int32_t lo = 0, hi = offsetIndexLen;
  uint64_t p = static_cast<uint64_t>(pos);
  // With object 1 at 15 and object 2 at 200, position 150 gives 1. Position 200 gives 1 as well,
  // because the offset must be strictly smaller.
  while (lo < hi) {
    int32_t mid = (lo + hi) / 2;
    if (offsetIndex[mid].offset < p)
      lo = mid + 1;
    else
      hi = mid;
  }
  return lo > 0 ? offsetIndex[lo - 1].num : 0;
}

// ---- encryption and permissions -----------------------------------------------------------

void PdfXRef::setEncryption(int32_t permFlagsA, bool ownerPasswordOkA, const uint8_t* fileKeyA,
                            int32_t keyLengthA, int32_t encVersionA, int32_t encRevisionA,
                            PdfCryptAlgorithm encAlgorithmA) {
  // From here on fetch hands the key to the parser; objects fetched earlier were parsed without
  // one. The length is held between 0 and 32 before the copy, so memcpy gets neither a negative
  // nor an oversized count.
  encrypted = true;
  permFlags = static_cast<uint32_t>(permFlagsA);
  ownerPasswordOk = ownerPasswordOkA;
  if (keyLengthA > 32) keyLengthA = 32;
  if (keyLengthA < 0) keyLengthA = 0;
  keyLength = keyLengthA;
  std::memcpy(fileKey, fileKeyA, static_cast<size_t>(keyLength));
  encVersion = encVersionA;
  encRevision = encRevisionA;
  encAlgorithm = encAlgorithmA;
}

// The owner password lifts the restrictions unless the caller asks for the bare permission bits.
bool PdfXRef::check(uint32_t bit, bool ignoreOwnerPw) const {
  if (ownerPasswordOk && !ignoreOwnerPw) return true;
  return (permFlags & bit) != 0;
}

bool PdfXRef::okToPrintHighRes(bool ignoreOwnerPw) const {
  if (!encrypted) return true;
  // Revision 2 has no separate bit for high quality, so the plain print right decides. Later
  // revisions need that right and the bit 2048 together.
  if (encRevision == 2) return okToPrint(ignoreOwnerPw);
  if (encRevision < 2) return false;
  return okToPrint(ignoreOwnerPw) && (permFlags & 2048) != 0;
}

PdfObject* PdfXRef::getDocInfo(PdfObject* obj) {
  if (!trailerDict.isDict()) return obj->initNull();
  return trailerDict.dict->lookup("Info", obj);
}

// Leaves a reference as it is, where getDocInfo resolves it.
PdfObject* PdfXRef::getDocInfoNF(PdfObject* obj) {
  if (!trailerDict.isDict()) return obj->initNull();
  return trailerDict.dict->lookupNF("Info", obj);
}

// ---- writer ------------------------------------------------------------------

void PdfXRef::setEntry(int32_t num, int32_t gen, int64_t offset, bool inUse) {
  // Any object held in memory for this number is dropped, as fetch would otherwise prefer it to
  // the new offset. A free entry gets offset 0 until writeXRef links it, since -1 would mean
  // unset.
  PdfXRefEntry* e = entryFor(num);
  if (e == nullptr) return;
  growSize(static_cast<int64_t>(num) + 1);
  e->offset = inUse ? offset : 0;
  e->gen = gen;
  e->type = inUse ? xrefEntryUncompressed : xrefEntryFree;
  e->modified = 0;
  e->obj.free();
  e->obj.initNone();
}

void PdfXRef::setObject(PdfObject* obj, int32_t num, int32_t gen) {
  // Replaces objects below size only; new numbers come from addObject. The entry holds a copy, so
  // the caller keeps obj and still has to free it.
  if (num < 0 || num >= size) return;
  PdfXRefEntry* e = entryFor(num);
  if (e == nullptr) return;
  e->obj.free();
  obj->copy(&e->obj);
  e->modified = 1;
}

bool PdfXRef::addObject(PdfObject* obj, int32_t* num, int32_t* gen) {
  // A free number is reused with the generation its entry already has. The search starts at 1
  // because number 0 is reserved for the head of the free list.
  for (int32_t i = 1; i < size; ++i) {
    PdfXRefEntry* e = findEntry(i);
    if (e == nullptr || e->type != xrefEntryFree) continue;
    e->type = xrefEntryUncompressed;
    e->obj.free();
    obj->copy(&e->obj);
    e->modified = 1;
    *num = i;
    *gen = e->gen;
    return true;
  }
  int32_t n = size < 1 ? 1 : size;
  PdfXRefEntry* e = entryFor(n);
  if (e == nullptr) return false;
  growSize(static_cast<int64_t>(n) + 1);
  // Held in memory: offset 0, never -1 (the mark of a number no section
  // set, which would hide the new object from getEntry).
  e->offset = 0;
  e->gen = 0;
  e->type = xrefEntryUncompressed;
  e->modified = 1;
  e->obj.free();
  obj->copy(&e->obj);
  *num = n;
  *gen = 0;
  return true;
}

void PdfXRef::writeXRef(PdfOutStream* out, bool full) {
  // Free entries are linked in ascending order; the last keeps its value.
  PdfXRefEntry* lastFree = nullptr;
  // With 0, 3 and 7 free, entry 0 gets offset 3 and entry 3 gets offset 7. This changes the
  // entries themselves, not just the output.
  for (int32_t i = 0; i < size; ++i) {
    PdfXRefEntry* e = findEntry(i);
    if (e == nullptr || e->type != xrefEntryFree) continue;
    if (lastFree != nullptr) lastFree->offset = i;
    lastFree = e;
  }
  // Each line is exactly 20 bytes, 10 + 1 + 5 + 1 + 1 and the line end, as the PDF format
  // requires. The generation is cut to 65535 to keep to its five digits.
  auto line = [&](int32_t i) {
    PdfXRefEntry* e = findEntry(i);
    if (e == nullptr) {
      out->printf("%010i %05i %c\r\n", 0, 0, 'f');
      return;
    }
    if (e->gen > 65535) e->gen = 65535;
    out->printf("%010i %05i %c\r\n", static_cast<int32_t>(e->offset), e->gen,
                e->type != xrefEntryFree ? 'n' : 'f');
  };
  out->printf("xref\r\n");
  if (full) {
    out->printf("%i %i\r\n", 0, size);
    for (int32_t i = 0; i < size; ++i) line(i);
    return;
  }
  // A free entry of generation 0 is taken as one that was not touched and is left out of a partial
  // table.
  auto written = [&](int32_t i) {
    PdfXRefEntry* e = findEntry(i);
    return e != nullptr && (e->type != xrefEntryFree || e->gen != 0);
  };
  for (int32_t i = 0; i < size;) {
    if (!written(i)) {
      ++i;
      continue;
    }
    // Neighbouring numbers share one subsection: 0, 1, 2 and 5 are written as "0 3" and "5 1".
    int32_t j = i;
    while (j < size && written(j)) ++j;
    out->printf("%i %i\r\n", i, j - i);
    for (int32_t k = i; k < j; ++k) line(k);
    i = j;
  }
}
