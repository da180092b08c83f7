/*
 * Builds a new PDF as a table of numbered objects and writes it to a temporary file that takes the
 * target's name once the document has ended whole. beginDocument must come first: it lays out the
 * fixed objects, reserves a number for each page and opens the file; newPage and finishPage then
 * work page by page. Streams placed early pass through an ordered queue, whose jobs deflate them
 * while the caller's thread writes them and records their offsets. endDocument drains that queue,
 * writes the remaining objects by number, then the cross-reference table and the trailer.
 * m_objects, m_isStream, m_written and m_xref run in parallel, indexed by object number, and an
 * object written early leaves m_objects but keeps its mark in m_written.
 */
#include "pdf/writer/PdfWriter.h"

#include <cstring>
#include <memory>
#include <new>
#include <utility>

#include <libdeflate.h>

#include "common/context/KrFile.h"
#include "common/context/KrOrderedJobs.h"
#include "pdf/base/PdfArray.h"
#include "pdf/base/PdfDict.h"
#include "pdf/base/PdfFoundation.h"
#include "pdf/base/PdfString.h"
#include "pdf/stream/PdfOutStream.h"
#include "pdf/writer/PdfValueWriter.h"
#include "platform/BFile.h"

namespace {

// Objects of the table start as this many per page and grow by this many.
constexpr int32_t kObjectsPerPage = 10;
constexpr int32_t kTableGrowth = 50;
constexpr int32_t kMinBuffer = 300000;

// The memory comes from PdfMem and the object is constructed in place, so it must go back through
// FreeValue and not through delete.
PdfObject* NewValue() {
  void* p = PdfMem::alloc(sizeof(PdfObject));
  return p != nullptr ? new (p) PdfObject() : nullptr;
}

void FreeValue(PdfObject* v) {
  if (v == nullptr) return;
  v->free();
  PdfMem::free(v);
}

char* Name(const char* text) { return PdfMem::copyString(text); }

// At most this many streams, and about this many bytes to deflate, wait
// for their deflate at once; the oldest is written before one more waits.
constexpr size_t kQueuedStreams = 4096;
// 64 shifted by 20 bits is 67,108,864 bytes.
constexpr size_t kQueuedBytes = size_t{64} << 20;

// The compression level of every Flate stream: libdeflate's 7 makes the
// files of documents and workbooks smaller than zlib's default level did,
// in less time (its 6 makes workbooks larger).
constexpr int kFlateLevel = 7;

// The room a zlib stream of `inLength` bytes may need, from any compressor.
size_t DeflateBound(size_t inLength) { return libdeflate_zlib_compress_bound(nullptr, inLength); }

// Deflates `in` whole into `out` (room *outLength) as a zlib stream with the
// compressor `*c`, made on first use: 0 with the length in *outLength, -2
// when no compressor could be made, -5 when it did not fit.
int32_t DeflateWhole(libdeflate_compressor** c, uint8_t* out, int32_t* outLength,
                     const uint8_t* in, int32_t inLength) {
  if (*c == nullptr) {
    *c = libdeflate_alloc_compressor(kFlateLevel);
    if (*c == nullptr) return -2;
  }
  const size_t produced =
      libdeflate_zlib_compress(*c, in, size_t(inLength), out, size_t(*outLength));
  // libdeflate answers 0 when the result does not fit the room it was given.
  if (produced == 0) return -5;
  *outLength = int32_t(produced);
  return 0;
}

// The compressor of one deflate thread, freed with the thread.
struct ThreadDeflate {
  libdeflate_compressor* compressor = nullptr;
  // Freeing a null compressor does nothing, so a thread that never got one ends without a special
  // case.
  ~ThreadDeflate() { libdeflate_free_compressor(compressor); }
};

// A placed stream in the write queue: its bytes deflated on a queue thread
// (or given as they are), written in the order placed. Only the bytes it
// holds are touched off the caller's thread; the stream object itself is
// written and freed on it.
class QueuedStream : public KrOrderedJobs::Job {
 public:
  // `owned`: the job frees the stream (a placed one); else the writer's
  // table keeps it (a stream written as the document ends).
  QueuedStream(int32_t num, PdfWriterStream* stream, bool owned = true)
      : num(num), stream(stream), owned(owned) {}
  ~QueuedStream() override {
    if (owned) delete stream;
  }
  // Each early return leaves outputLength at -1, which is how the caller's thread learns that
  // there is no result; it is set only after the deflate has succeeded.
  void run() override {
    thread_local ThreadDeflate held;
    const size_t bound = DeflateBound(input.size());
    // The room is passed on as an int32_t, so a larger bound could not be expressed.
    if (bound > size_t(INT32_MAX)) return;
    output.reset(new (std::nothrow) uint8_t[bound]);
    if (output == nullptr) return;
    int32_t length = int32_t(bound);
    if (DeflateWhole(&held.compressor, output.get(), &length, input.data(),
                     int32_t(input.size())) != 0) {
      return;
    }
    outputLength = length;
    // Swapping with an empty vector gives the memory back, where clear() would keep the capacity;
    // a finished job may still wait behind older ones.
    std::vector<uint8_t>().swap(input);
  }
  const int32_t num;
  PdfWriterStream* const stream;
  const bool owned;
  std::vector<uint8_t> input;
  std::unique_ptr<uint8_t[]> output;
  int32_t outputLength = -1;  // -1: not deflated (no memory)
};

}  // namespace

// ---- Deflate

PdfFlateEncoder::~PdfFlateEncoder() { libdeflate_free_compressor(m_compressor); }

// `*outLength` carries the room in and the produced length out. Bad arguments share the code -2
// with a compressor that could not be made.
int32_t PdfFlateEncoder::compress(uint8_t* out, int32_t* outLength, const uint8_t* in,
                                  int32_t inLength) {
  if (out == nullptr || outLength == nullptr || *outLength <= 0 || inLength < 0) return -2;
  return DeflateWhole(&m_compressor, out, outLength, in, inLength);
}

// ---- stream objects

PdfWriterStream::PdfWriterStream(int32_t filterKind)
    : m_filterKind(filterKind == 2 ? 2 : 1) {
  // Set to null first because dict() decides by the type whether a dictionary still has to be
  // made.
  m_dict.initNull();
  if (PdfDict* d = dict()) {
    PdfObject name;
    name.initName(Name(m_filterKind == 2 ? "DCTDecode" : "FlateDecode"));
    if (name.name != nullptr) d->add(Name("Filter"), &name);
  }
}

PdfWriterStream::~PdfWriterStream() {
  m_dict.free();
  PdfMem::free(m_content);
}

// Makes the dictionary on demand. When that fails the value is put back to null, so a later call
// tries again; callers must expect a null result.
PdfDict* PdfWriterStream::dict() {
  if (!m_dict.isDict()) {
    m_dict.initDict(nullptr);
    if (!m_dict.isDict()) {
      m_dict.initNull();
      PdfSetError(-1);
      return nullptr;
    }
  }
  return m_dict.dict;
}

// Only borrows `data`: the bytes must stay in place until writeStream has written them. Length is
// renewed in the same step so that the dictionary agrees with the data.
void PdfWriterStream::setData(const uint8_t* data, int32_t length) {
  m_data = data;
  m_dataLength = length;
  if (PdfDict* d = dict()) {
    PdfObject n;
    n.initInt(length);
    d->set("Length", &n);
  }
}

// Copies the bytes, so the source may change or go afterwards. The flag is set only after the copy
// succeeded, and it, not the size of the input, says that a deflate is due: empty content is
// deflated too.
bool PdfWriterStream::keepForDeflate(const uint8_t* bytes, int32_t length) {
  try {
    m_deflateInput.assign(bytes, bytes + (length > 0 ? length : 0));
  } catch (const std::bad_alloc&) {
    PdfSetError(-1);
    return false;
  }
  m_deflatePending = true;
  return true;
}

// Gives the bytes away and clears the flag, so the caller has to deflate what it takes.
std::vector<uint8_t> PdfWriterStream::takeDeflateInput() {
  m_deflatePending = false;
  return std::move(m_deflateInput);
}

int32_t PdfWriterStream::append(const char* bytes, int32_t length) {
  if (length <= 0) return kPdfWriteOk;
  if (int64_t(m_contentLength) + length > int64_t(INT32_MAX) - 1) return kPdfWriteMemory;
  if (m_contentLength + length > m_contentCapacity) {
    // The first piece takes at least 200 bytes; later ones double the
    // room, so a long page appends in amortised constant time.
    int64_t want = m_content == nullptr ? (length > 200 ? length : 200)
                                        : int64_t(m_contentCapacity) * 2;
    // Doubling may not be enough: with room for 200, 150 used and 500 to add, 400 is raised to
    // 650.
    if (want < int64_t(m_contentLength) + length) want = int64_t(m_contentLength) + length;
    // The check at the top ensures that the sum itself stays within this cap, so the cut can only
    // shorten the doubling.
    if (want > INT32_MAX - 1) want = INT32_MAX - 1;
    char* grown = static_cast<char*>(PdfMem::realloc(m_content, want));
    if (grown == nullptr) {
      PdfSetError(-1);
      return kPdfWriteMemory;
    }
    m_content = grown;
    m_contentCapacity = int32_t(want);
  }
  std::memcpy(m_content + m_contentLength, bytes, size_t(length));
  m_contentLength += length;
  return kPdfWriteOk;
}

// Only the length moves back; the room stays for the next append.
int32_t PdfWriterStream::dropLast(int32_t n) {
  if (n < 0 || n > m_contentLength) return kPdfWriteArgument;
  m_contentLength -= n;
  return kPdfWriteOk;
}

// Takes over `text` and deletes it whether or not the append succeeds. A null text is reported as
// lack of memory.
int32_t PdfWriterStream::appendString(PdfString* text) {
  if (text == nullptr) {
    PdfSetError(-1);
    return kPdfWriteMemory;
  }
  const int32_t r = append(text->getCString(), text->getLength());
  delete text;
  return r;
}

// ---- the writer

PdfWriter::PdfWriter() = default;

PdfWriter::~PdfWriter() {
  delete m_jobs;  // its threads joined, the streams it holds freed
  for (int32_t i = 0; i < m_capacity; ++i) {
    if (m_objects == nullptr || m_objects[i] == nullptr) continue;
    if (m_isStream[i]) {
      delete static_cast<PdfWriterStream*>(m_objects[i]);
    } else {
      FreeValue(static_cast<PdfObject*>(m_objects[i]));
    }
  }
  delete m_out;
  if (m_file != nullptr) KrFileClose(m_file);
  // endDocument clears m_partPath, so a path still set here belongs to a document that was never
  // ended, and its partial file is removed after being closed.
  if (m_partPath != nullptr) BRemove(m_partPath);
  PdfMem::free(m_path);
  PdfMem::free(m_partPath);
  PdfMem::free(m_pageNumbers);
  PdfMem::free(m_xref);
  PdfMem::free(m_objects);
  PdfMem::free(m_isStream);
  PdfMem::free(m_written);
  PdfMem::free(m_buffer);
  PdfMem::free(m_metrics);
  PdfMem::free(m_metricsAt);
  PdfMem::free(m_alphaStates);
  delete m_encoder;
}

// Makes `needed` a valid index, which takes a capacity of at least needed + 1. From an empty
// table, needed = 30 gives 50 slots and needed = 200 gives 250.
bool PdfWriter::growTable(int32_t needed) {
  if (needed < m_capacity) return true;
  int64_t cap = int64_t(m_capacity) + kTableGrowth;
  if (cap <= needed) cap = int64_t(needed) + kTableGrowth;
  if (cap > INT32_MAX / 16) return false;
  auto* x = static_cast<XrefEntry*>(PdfMem::reallocArray(m_xref, cap, sizeof(XrefEntry)));
  // Each pointer is stored as soon as its own block has grown, since the old block is then gone.
  // m_capacity changes only when all four have grown, so a partial failure leaves a table that
  // still works at its old size.
  if (x != nullptr) m_xref = x;
  auto* o = static_cast<void**>(PdfMem::reallocArray(m_objects, cap, sizeof(void*)));
  if (o != nullptr) m_objects = o;
  auto* s = static_cast<uint8_t*>(PdfMem::realloc(m_isStream, cap));
  if (s != nullptr) m_isStream = s;
  auto* w = static_cast<uint8_t*>(PdfMem::realloc(m_written, cap));
  if (w != nullptr) m_written = w;
  if (x == nullptr || o == nullptr || s == nullptr || w == nullptr) {
    PdfSetError(-1);
    return false;
  }
  for (int64_t i = m_capacity; i < cap; ++i) {
    m_xref[i] = XrefEntry{0, 0, 0};
    m_objects[i] = nullptr;
    m_isStream[i] = 0;
    m_written[i] = 0;
  }
  m_capacity = int32_t(cap);
  return true;
}

// Takes over a non-null `object` in every outcome and frees it when the table cannot grow. The
// number given is m_lastObject after a successful call.
int32_t PdfWriter::addObject(void* object, bool isStream) {
  if (object == nullptr) return kPdfWriteArgument;
  const int32_t num = m_lastObject + 1;
  if (!growTable(num)) {
    if (isStream) {
      delete static_cast<PdfWriterStream*>(object);
    } else {
      FreeValue(static_cast<PdfObject*>(object));
    }
    return kPdfWriteMemory;
  }
  m_lastObject = num;
  m_xref[num] = XrefEntry{0, 0, 1};
  m_objects[num] = object;
  m_isStream[num] = isStream ? 1 : 0;
  m_written[num] = 0;
  return kPdfWriteOk;
}

int32_t PdfWriter::addValue(PdfObject* value) {
  PdfObject* held = NewValue();
  if (held == nullptr) {
    value->free();
    PdfSetError(-1);
    return kPdfWriteMemory;
  }
  *held = *value;  // the payload moves over
  // Emptied so that the caller and the table do not both free the payload. On failure the payload
  // is released too, so callers need not free a value they passed in.
  value->initNone();
  return addObject(held, false);
}

// Answers null for a number out of range, for a stream, for an object already written and for a
// page number that is reserved but not yet made.
PdfObject* PdfWriter::objectValue(int32_t num) const {
  if (num < 1 || num > m_lastObject || m_isStream[num] || m_written[num]) return nullptr;
  return static_cast<PdfObject*>(m_objects[num]);
}

PdfWriterStream* PdfWriter::objectStream(int32_t num) const {
  if (num < 1 || num > m_lastObject || !m_isStream[num] || m_written[num]) return nullptr;
  return static_cast<PdfWriterStream*>(m_objects[num]);
}

int32_t PdfWriter::pageObjectNumber(int32_t index) const {
  return index >= 0 && index < m_pageCount && m_pageNumbers != nullptr ? m_pageNumbers[index] : 0;
}

// A bad index gives object number 0, which objectValue turns into null, so no check of its own is
// needed here.
PdfDict* PdfWriter::pageDict(int32_t index) const {
  const PdfObject* v = objectValue(pageObjectNumber(index));
  return v != nullptr && v->isDict() ? v->dict : nullptr;
}

int32_t PdfWriter::failWrite() {
  PdfSetError(-18);
  return kPdfWriteFailed;
}

// The order of the addValue calls fixes the numbers: catalog 1, page tree 2, Kids array 3, then
// one number per page, then Info. With two pages these are 4 and 5, and Info is 6. Other code
// relies on 3 being the Kids array, so nothing may be added in between. A second call is refused.
int32_t PdfWriter::beginDocument(int32_t pageCount, const float mediaBox[4],
                                 const PdfString* fileName) {
  if (pageCount < 1 || mediaBox == nullptr || fileName == nullptr || fileName->getLength() == 0 ||
      m_out != nullptr || m_pageNumbers != nullptr) {
    return kPdfWriteArgument;
  }
  // Three pages ask for index 30 and get the first 50 slots. The product is formed in 64 bits and
  // capped, so a huge page count cannot overflow.
  if (!growTable(int32_t(int64_t(pageCount) * kObjectsPerPage < INT32_MAX / 32
                             ? int64_t(pageCount) * kObjectsPerPage
                             : INT32_MAX / 32))) {
    return kPdfWriteMemory;
  }
  m_pageNumbers = static_cast<int32_t*>(PdfMem::allocArray(pageCount, sizeof(int32_t)));
  if (m_pageNumbers == nullptr) {
    PdfSetError(-1);
    return kPdfWriteMemory;
  }
  m_pageCount = pageCount;
  m_catalogObject = 1, m_catalogGen = 0;

  PdfObject catalog, pages, kids, v;
  catalog.initDict(nullptr);
  pages.initDict(nullptr);
  kids.initArray(nullptr);
  if (!catalog.isDict() || !pages.isDict() || !kids.isArray()) {
    catalog.free(), pages.free(), kids.free();
    PdfSetError(-1);
    return kPdfWriteMemory;
  }
  // Handing the value to addValue moves the ownership but not the dictionary, so `cat`, and `tree`
  // and `kidList` below, can still be filled once the table holds them.
  PdfDict* cat = catalog.dict;
  cat->add(Name("Type"), v.initName(Name("Catalog")));
  cat->add(Name("PageLayout"), v.initName(Name("OneColumn")));
  int32_t r = addValue(&catalog);
  if (r != kPdfWriteOk) {
    pages.free(), kids.free();
    return r;
  }
  PdfDict* tree = pages.dict;
  tree->add(Name("Type"), v.initName(Name("Pages")));
  tree->add(Name("Count"), v.initInt(pageCount));
  PdfObject box;
  box.initArray(nullptr);
  for (int i = 0; i < 4 && box.isArray(); ++i) box.array->add(v.initReal(mediaBox[i]));
  tree->add(Name("MediaBox"), &box);
  r = addValue(&pages);
  if (r != kPdfWriteOk) {
    kids.free();
    return r;
  }
  cat->add(Name("Pages"), v.initRef(m_pageTreeObject, 0));
  // The array stays in the table (object 3) until the document ends.
  PdfArray* kidList = kids.array;
  r = addValue(&kids);
  if (r != kPdfWriteOk) return r;
  for (int32_t i = 0; i < pageCount; ++i) {
    const int32_t num = m_lastObject + 1;
    if (!growTable(num)) return kPdfWriteMemory;
    m_lastObject = num;  // reserved, out of use until the page is made
    m_pageNumbers[i] = num;
    kidList->add(v.initRef(num, 0));
  }
  tree->add(Name("Kids"), v.initRef(3, 0));
  PdfObject mark;
  mark.initDict(nullptr);
  if (mark.isDict()) mark.dict->add(Name("Marked"), v.initBool(true));
  cat->add(Name("MarkInfo"), &mark);

  // The file: written beside its name until the document is ended whole.
  m_path = PdfMem::copyString(fileName->getCString());
  PdfString* part = new PdfString(fileName->getCString());
  if (part != nullptr) part->append(".part");
  m_partPath = part != nullptr ? PdfMem::copyString(part->getCString()) : nullptr;
  delete part;
  if (m_path == nullptr || m_partPath == nullptr) {
    PdfSetError(-1);
    return kPdfWriteMemory;
  }
  m_file = KrFileOpen(m_partPath, "wb", 0, 1, 0);
  if (m_file == nullptr) {
    // Cleared so that the destructor does not try to remove a file that was not opened.
    PdfMem::free(m_partPath);
    m_partPath = nullptr;
    return kPdfWriteFile;
  }
  m_out = new PdfFileOutStream(m_file, 0);
  if (m_out == nullptr) return kPdfWriteMemory;
  if (!m_out->printf("%%PDF-%.1f\r\n", double(m_version))) return failWrite();

  PdfObject info;
  info.initDict(nullptr);
  if (!info.isDict()) {
    PdfSetError(-1);
    return kPdfWriteMemory;
  }
  info.dict->add(Name("Producer"), v.initString(new PdfString("Tavelo PDFViewer")));
  r = addValue(&info);
  if (r != kPdfWriteOk) return r;
  m_infoObject = m_lastObject;
  return kPdfWriteOk;
}

int32_t PdfWriter::newPage(int32_t index) {
  if (index < 0 || index >= m_pageCount) return kPdfWritePageIndex;
  const int32_t num = m_pageNumbers[index];
  // A page already made keeps its dictionary, so calling this again for the same index only makes
  // it current and resets the state below.
  if (m_objects[num] == nullptr && !m_written[num]) {
    PdfObject* page = NewValue();
    if (page == nullptr || page->initDict(nullptr) == nullptr || !page->isDict()) {
      PdfMem::free(page);
      PdfSetError(-1);
      return kPdfWriteMemory;
    }
    PdfObject v;
    page->dict->add(Name("Type"), v.initName(Name("Page")));
    page->dict->add(Name("Parent"), v.initRef(m_pageTreeObject, 0));
    m_objects[num] = page;
    m_xref[num] = XrefEntry{0, 0, 1};
    m_isStream[num] = 0;
  }
  // Open text and clipping are ended while m_currentPage still names the page being left;
  // switching the index first would attribute them to the new page.
  closeText();
  endClip();
  forgetPageLookups();
  m_currentPage = index;
  m_fontResources = 0;
  m_lastScale = 100;
  return kPdfWriteOk;
}

int32_t PdfWriter::setPageBoxes(int32_t index, const float box[4]) {
  if (index < 0 || index >= m_pageCount) return kPdfWritePageIndex;
  // The cached media box would otherwise outlive the change made below.
  forgetPageLookups();
  PdfDict* page = pageDict(index);
  if (page == nullptr) return kPdfWriteNoPage;
  PdfObject media, crop, v;
  media.initArray(nullptr);
  crop.initArray(nullptr);
  if (!media.isArray() || !crop.isArray()) {
    media.free(), crop.free();
    PdfSetError(-1);
    return kPdfWriteMemory;
  }
  for (int i = 0; i < 4; ++i) {
    media.array->add(v.initReal(box[i]));
    // The crop box is cut to whole numbers towards zero while the media box keeps its fraction:
    // 595.92 gives 595.
    crop.array->add(v.initInt(int32_t(box[i])));
  }
  page->set("MediaBox", &media);
  page->set("CropBox", &crop);
  return kPdfWriteOk;
}

// The lookups carry the page they belong to and are emptied when the current page is another one,
// so a reader cannot get the values of a page left behind.
PdfWriter::PageLookups& PdfWriter::pageLookups() const {
  if (m_lookups.page != m_currentPage) {
    forgetPageLookups();
    m_lookups.page = m_currentPage;
  }
  return m_lookups;
}

int32_t PdfWriter::getMediaBox(int32_t index, float out[4]) const {
  if (index < 0 || index >= m_pageCount || out == nullptr) return kPdfWriteArgument;
  if (index != m_currentPage) return readMediaBox(index, out);
  // Every run of the current page asks: looked up once a page.
  PageLookups& known = pageLookups();
  if (!known.boxKnown) {
    // Read into a local first: a failed lookup returns without marking the box as known, and the
    // next call tries again.
    float box[4];
    const int32_t status = readMediaBox(index, box);
    if (status != kPdfWriteOk) return status;
    std::memcpy(known.box, box, sizeof box);
    known.boxKnown = true;
  }
  std::memcpy(out, known.box, sizeof known.box);
  return kPdfWriteOk;
}

int32_t PdfWriter::readMediaBox(int32_t index, float out[4]) const {
  PdfDict* page = pageDict(index);
  if (page == nullptr) return kPdfWriteNoPage;
  PdfObjectHolder box;
  page->lookupNF("MediaBox", box.get());
  // A page without a box of its own inherits the one of the page tree, which beginDocument set.
  if (!box->isArray()) {
    const PdfObject* tree = objectValue(m_pageTreeObject);
    box->free();
    box->initNull();
    if (tree != nullptr && tree->isDict()) tree->dict->lookupNF("MediaBox", box.get());
  }
  if (!box->isArray() || box->array->getLength() < 4) return kPdfWriteMissing;
  for (int i = 0; i < 4; ++i) {
    PdfObjectHolder e;
    box->array->getNF(i, e.get());
    // An entry that is not a number counts as 0 and does not fail the call.
    out[i] = e->isNum() ? float(e->getNum()) : 0.0f;
  }
  return kPdfWriteOk;
}

// Makes room for the worst case of deflating `size` bytes. One million bytes give 1,000,000 + 12 +
// 1,000 = 1,001,012, raised to libdeflate's own bound if that is larger, and small sizes get
// kMinBuffer.
bool PdfWriter::reserveBuffer(int32_t size) {
  if (size < 0) size = 0;
  int64_t want = int64_t(size) + 12 + int64_t(double(size) * 0.001);
  const int64_t bound = int64_t(DeflateBound(size_t(size)));
  if (want < bound) want = bound;
  if (want < kMinBuffer) want = kMinBuffer;
  if (want > INT32_MAX - 1) return false;
  if (m_buffer == nullptr || m_bufferSize < want) {
    // The old contents are not carried over, so a stream whose data points into m_buffer has to be
    // written before the buffer is reserved again.
    PdfMem::free(m_buffer);
    m_buffer = static_cast<uint8_t*>(PdfMem::alloc(want));
    m_bufferSize = m_buffer != nullptr ? int32_t(want) : 0;
    if (m_buffer == nullptr) {
      PdfSetError(-1);
      return false;
    }
  }
  return true;
}

PdfEncoder* PdfWriter::getEncoder() {
  if (m_encoder == nullptr) {
    m_encoder = new PdfFlateEncoder();
    if (m_encoder == nullptr) PdfSetError(-1);
  }
  return m_encoder;
}

int32_t PdfWriter::compressStream(PdfWriterStream* stream) {
  PdfEncoder* encoder = getEncoder();
  if (encoder == nullptr) return kPdfWriteMemory;
  if (!reserveBuffer(stream->contentLength())) return kPdfWriteCompression;
  int32_t length = m_bufferSize;
  if (encoder->compress(m_buffer, &length, reinterpret_cast<const uint8_t*>(stream->content()),
                        stream->contentLength()) != 0) {
    return kPdfWriteCompression;
  }
  // The stream now points into the shared buffer, so it must be written before the next stream is
  // compressed there.
  stream->setData(m_buffer, length);
  return kPdfWriteOk;
}

// Expects setData to have been called, since both the bytes and the Length entry come from it. The
// position is stored before anything is written, because the cross-reference entry needs the
// object's first byte.
int32_t PdfWriter::writeStream(PdfWriterStream* stream, int32_t num, int64_t* start) {
  if (start != nullptr) *start = m_out != nullptr ? m_out->getPos() : 0;
  if (stream == nullptr || num < 1 || m_out == nullptr) return kPdfWriteMissing;
  PdfValueWriter w(m_out);
  PdfObject* dict = stream->dictObject();
  if (!m_out->printf("%i %i obj\r\n", num, 0) || !w.writeValue(dict) ||
      !m_out->printf("stream\r\n") ||
      (stream->dataLength() > 0 && m_out->write(stream->data(), stream->dataLength()) !=
                                       stream->dataLength()) ||
      !m_out->printf("\r\nendstream\r\n") || !m_out->printf("endobj\r\n")) {
    return failWrite();
  }
  return kPdfWriteOk;
}

// Frees the object but leaves m_written and the cross-reference entry alone; those are the
// caller's to set.
void PdfWriter::dropObject(int32_t num) {
  if (m_objects[num] == nullptr) return;
  if (m_isStream[num]) {
    delete static_cast<PdfWriterStream*>(m_objects[num]);
  } else {
    FreeValue(static_cast<PdfObject*>(m_objects[num]));
  }
  m_objects[num] = nullptr;
}

int32_t PdfWriter::placeNow(int32_t num) {
  PdfWriterStream* s = objectStream(num);
  if (s == nullptr) return kPdfWriteMissing;
  // Even a stream that needs no deflate joins the queue while others wait in it, which keeps the
  // streams in the file in the order they were placed.
  if (s->deflatePending() || (m_jobs != nullptr && !m_jobs->empty())) return queueStream(num, s);
  int64_t start = 0;
  const int32_t r = writeStream(s, num, &start);
  m_xref[num].offset = start;
  // Marked as written even when the write failed, and then freed: a pointer to the stream must not
  // be used after this call.
  m_written[num] = 1;
  dropObject(num);
  return r;
}

int32_t PdfWriter::placeDeflated(int32_t num) {
  PdfWriterStream* s = objectStream(num);
  if (s == nullptr) return kPdfWriteMissing;
  if (!s->keepForDeflate(reinterpret_cast<const uint8_t*>(s->content()), s->contentLength())) {
    return kPdfWriteMemory;
  }
  return placeNow(num);
}

KrOrderedJobs* PdfWriter::jobs() {
  if (m_jobs == nullptr) {
    // A negative setting stands for the default number of threads; 0 is a setting of its own.
    const int32_t threads =
        m_compressionThreads >= 0 ? m_compressionThreads : KrOrderedJobs::defaultThreads();
    m_jobs = new (std::nothrow) KrOrderedJobs(threads, kQueuedStreams, kQueuedBytes);
    if (m_jobs == nullptr) PdfSetError(-1);
  }
  return m_jobs;
}

int32_t PdfWriter::queueStream(int32_t num, PdfWriterStream* stream) {
  if (jobs() == nullptr) return kPdfWriteMemory;
  // The job owns the stream from here, so a return before the push frees both. If the job itself
  // cannot be made, the stream stays in the table.
  std::unique_ptr<QueuedStream> job(new (std::nothrow) QueuedStream(num, stream));
  if (job == nullptr) {
    PdfSetError(-1);
    return kPdfWriteMemory;
  }
  // From here the queue owns the stream; the number counts as written.
  m_objects[num] = nullptr;
  m_written[num] = 1;
  // Read now because takeDeflateInput clears the flag, while the push further down still needs the
  // answer.
  const bool deflate = stream->deflatePending();
  size_t bytes = 0;
  if (deflate) {
    job->input = stream->takeDeflateInput();
    bytes = job->input.size();
  } else {
    // Data borrowed from the caller or the writer's buffer, which go on
    // being used: a copy waits.
    const int32_t n = stream->dataLength() > 0 ? stream->dataLength() : 0;
    job->output.reset(new (std::nothrow) uint8_t[n > 0 ? n : 1]);
    if (job->output == nullptr) {
      PdfSetError(-1);
      // The number already counts as written but has no bytes behind it, so its entry becomes a
      // free one.
      m_xref[num].inUse = 0;
      return kPdfWriteMemory;
    }
    if (n > 0) std::memcpy(job->output.get(), stream->data(), size_t(n));
    job->outputLength = n;
    bytes = size_t(n);
  }
  while (m_jobs->full()) writeQueued(false);
  m_jobs->push(std::move(job), bytes, !deflate);
  // Writes what has finished meanwhile. The status returned may therefore come from an earlier
  // stream and not from the one just queued.
  return writeQueued(false);
}

// Writes from the front of the queue, on the caller's thread: everything with `all`, otherwise
// only while the queue is full or its oldest job is done. A finished job behind an unfinished one
// has to wait, or the order would be lost.
int32_t PdfWriter::writeQueued(bool all) {
  while (m_jobs != nullptr && !m_jobs->empty() &&
         (all || m_jobs->full() || m_jobs->frontDone())) {
    std::unique_ptr<KrOrderedJobs::Job> job = m_jobs->pop();
    auto* queued = static_cast<QueuedStream*>(job.get());
    int32_t r = kPdfWriteCompression;
    if (queued->outputLength >= 0) {
      // The data is borrowed from the job, which lives until the end of this pass and so outlasts
      // the write.
      queued->stream->setData(queued->output.get(), queued->outputLength);
      int64_t start = 0;
      r = writeStream(queued->stream, queued->num, &start);
      m_xref[queued->num].offset = start;
    } else {
      m_xref[queued->num].inUse = 0;  // never written: a free entry
    }
    // The first failure is kept and returned by every later call, so one that happened while a
    // page was being made still stops writeAll.
    if (r != kPdfWriteOk && m_queuedStatus == kPdfWriteOk) m_queuedStatus = r;
  }
  return m_queuedStatus;
}

int32_t PdfWriter::finishPage(int32_t index) {
  if (index < 0 || index >= m_pageCount) return kPdfWritePageIndex;
  PdfDict* page = pageDict(index);
  if (page == nullptr) return kPdfWriteNoPage;
  if (index == m_currentPage) {
    closeText();
    endClip();
  }
  forgetPageLookups();
  PdfObjectHolder contents;
  page->lookupNF("Contents", contents.get());
  // A page without contents is complete as it is and gets no Group entry.
  if (contents->isNull()) return kPdfWriteOk;
  if (!contents->isRef()) return kPdfWriteMissing;
  const int32_t num = contents->ref.num;
  PdfWriterStream* s = objectStream(num);
  if (s == nullptr) return kPdfWriteMissing;
  // The content stream leaves the table here, so finishing the same page again ends in
  // kPdfWriteMissing. The page dictionary stays until the document ends and can still take the
  // Group entry.
  int32_t r = placeDeflated(num);
  if (r != kPdfWriteOk) return r;
  PdfObject group, v;
  group.initDict(nullptr);
  if (!group.isDict()) {
    PdfSetError(-1);
    return kPdfWriteMemory;
  }
  group.dict->add(Name("Type"), v.initName(Name("Group")));
  group.dict->add(Name("S"), v.initName(Name("Transparency")));
  group.dict->add(Name("CS"), v.initName(Name("DeviceRGB")));
  page->set("Group", &group);
  return kPdfWriteOk;
}

// Brings a stream's data into its final form if needed, writes the object and frees it. The offset
// and the written mark are stored even on failure; the caller stops on the status.
int32_t PdfWriter::writeObjectAt(int32_t num) {
  int64_t start = m_out->getPos();
  int32_t r = kPdfWriteOk;
  if (m_objects[num] != nullptr) {
    if (m_isStream[num]) {
      PdfWriterStream* s = static_cast<PdfWriterStream*>(m_objects[num]);
      if (s->deflatePending()) {
        // Made and never placed: deflated here.
        const std::vector<uint8_t> input = s->takeDeflateInput();
        PdfEncoder* encoder = getEncoder();
        int32_t out = 0;
        if (encoder == nullptr || !reserveBuffer(int32_t(input.size())) ||
            (out = m_bufferSize, encoder->compress(m_buffer, &out, input.data(),
                                                   int32_t(input.size())) != 0)) {
          r = kPdfWriteCompression;
        } else {
          s->setData(m_buffer, out);
        }
      } else if (s->data() == nullptr && s->contentLength() > 0) {
        // Content was appended but no data set, so it is deflated now. A stream that already has
        // data skips this and is written as it stands.
        r = compressStream(s);
      }
      if (r == kPdfWriteOk) r = writeStream(s, num, &start);
    } else {
      PdfValueWriter w(m_out);
      if (!w.writeIndirect(static_cast<PdfObject*>(m_objects[num]), num, 0, &start)) {
        r = failWrite();
      }
    }
    dropObject(num);
  } else {
    m_xref[num].inUse = 0;  // never made: a free entry
  }
  m_xref[num].offset = start;
  m_written[num] = 1;
  return r;
}

int32_t PdfWriter::writeAll() {
  // Emptied first because the queue is used again below, and there each job popped must belong to
  // the object the loop has reached.
  if (writeQueued(true) != kPdfWriteOk) return m_queuedStatus;
  // The streams still to be deflated (a document's character maps, filled
  // as it ends) go to the queue's threads ahead of the loop that writes
  // every object in its order; the loop takes each back as it comes to it.
  // Without threads the loop deflates each stream itself.
  KrOrderedJobs* queue = jobs();
  // With no threads there is nothing to gain from queueing, and a null queue switches off the work
  // ahead.
  if (queue != nullptr && queue->threads() == 0) queue = nullptr;
  int32_t ahead = 1;  // the next object to look at for the queue
  auto deflateAhead = [&] {
    for (; queue != nullptr && ahead < m_capacity && !queue->full(); ++ahead) {
      if (m_written[ahead] || m_objects[ahead] == nullptr || !m_isStream[ahead]) continue;
      auto* s = static_cast<PdfWriterStream*>(m_objects[ahead]);
      // The loop below repeats these conditions to tell which objects have a job. The two tests
      // must stay in step, or a job would be popped for the wrong object.
      if (s->deflatePending() || s->data() != nullptr || s->contentLength() <= 0) continue;
      std::unique_ptr<QueuedStream> job(new (std::nothrow) QueuedStream(ahead, s, false));
      if (job == nullptr) return;  // the loop deflates it itself
      try {
        job->input.assign(reinterpret_cast<const uint8_t*>(s->content()),
                          reinterpret_cast<const uint8_t*>(s->content()) + s->contentLength());
      } catch (const std::bad_alloc&) {
        // `ahead` is not advanced, so the same stream is tried again on the next pass unless the
        // loop has written it by then. The job does not own the stream, which stays in the table.
        return;
      }
      const size_t bytes = job->input.size();
      queue->push(std::move(job), bytes);
    }
  };
  for (int32_t num = 1; num < m_capacity; ++num) {
    deflateAhead();
    if (m_written[num]) continue;
    // Declared outside the condition because the stream borrows the job's output, which must live
    // until writeObjectAt has written it.
    std::unique_ptr<KrOrderedJobs::Job> job;
    if (num < ahead && m_objects[num] != nullptr && m_isStream[num] && queue != nullptr &&
        !queue->empty()) {
      auto* s = static_cast<PdfWriterStream*>(m_objects[num]);
      if (!s->deflatePending() && s->data() == nullptr && s->contentLength() > 0) {
        job = queue->pop();
        auto* deflated = static_cast<QueuedStream*>(job.get());
        // Jobs come back in the order pushed, by rising object number; a different number would
        // put another stream's bytes into this object.
        if (deflated->num != num) return kPdfWriteCompression;
        // A thread that ran out of memory leaves it to the loop's own deflate.
        if (deflated->outputLength >= 0) s->setData(deflated->output.get(), deflated->outputLength);
      }
    }
    const int32_t r = writeObjectAt(num);
    if (r != kPdfWriteOk) return r;
  }
  return kPdfWriteOk;
}

int32_t PdfWriter::writeXref(int64_t* xrefOffset) {
  *xrefOffset = m_out->getPos();
  // Free entries form the usual chain from object 0, the last naming 0.
  // Each names the next free one after it, found walking on as the entries
  // are written: a table of many free entries was looked through again
  // from each one.
  int32_t nextFree = 0;  // the first free entry after `num` (0: none)
  // With 4 and 7 as the only free entries, object 0 names 4, entry 4 names 7 and entry 7 names 0.
  auto findNext = [&](int32_t after) {
    int32_t i = after + 1;
    while (i < m_capacity && m_xref[i].inUse) ++i;
    return i < m_capacity ? i : 0;
  };
  nextFree = findNext(0);
  if (!m_out->printf("xref\r\n%i %i\r\n", 0, m_capacity) ||
      !m_out->printf("%010i %05i %c\r\n", nextFree, 65535, 'f')) {
    return failWrite();
  }
  for (int32_t num = 1; num < m_capacity; ++num) {
    const XrefEntry& e = m_xref[num];
    // The field has five digits and 65535 is the highest generation number PDF allows.
    const int32_t gen = e.gen > 65535 ? 65535 : e.gen;
    if (!e.inUse) nextFree = findNext(num);
    const int64_t offset = e.inUse ? e.offset : nextFree;
    // Each entry must be exactly 20 bytes, as readers seek to it by number: 10 + 1 + 5 + 1 + 1 and
    // the two-byte line end.
    if (!m_out->printf("%010lld %05i %c\r\n", static_cast<long long>(offset), gen,
                       e.inUse ? 'n' : 'f')) {
      return failWrite();
    }
  }
  return kPdfWriteOk;
}

int32_t PdfWriter::writeTrailer(int64_t xrefOffset) {
  PdfObject trailer, v;
  trailer.initDict(nullptr);
  if (!trailer.isDict()) {
    PdfSetError(-1);
    return kPdfWriteMemory;
  }
  // The size counts entry 0, so it is one more than the highest object number.
  trailer.dict->add(Name("Size"), v.initInt(m_capacity));
  trailer.dict->add(Name("Root"), v.initRef(m_catalogObject, m_catalogGen));
  trailer.dict->add(Name("Info"), v.initRef(m_infoObject, 0));
  PdfValueWriter w(m_out);
  const bool ok = m_out->printf("trailer\r\n") && w.writeValue(&trailer) &&
                  m_out->printf("\r\nstartxref\r\n%lld\r\n", static_cast<long long>(xrefOffset)) &&
                  m_out->printf("%%%%EOF\r\n");
  trailer.free();
  return ok ? kPdfWriteOk : failWrite();
}

// Runs once; a second call is refused. With `write` at 0 the document is thrown away: the queue,
// the output and the partial file go, and nothing appears under the target name.
int32_t PdfWriter::endDocument(int32_t write) {
  if (m_finished) return kPdfWriteArgument;
  m_finished = 1;
  int32_t r = kPdfWriteOk;
  if (m_out == nullptr) {
    r = kPdfWriteFile;
  } else if (write) {
    // These run before the table is cut to its used part and written, so what they add to it still
    // reaches the file.
    writeObservedWidths();
    writeGrownMaps();
    // Pages announced but never made leave the tree: Kids would name free
    // objects and Count would be wrong.
    const PdfObject* kids = objectValue(3);
    const PdfObject* tree = objectValue(m_pageTreeObject);
    if (kids != nullptr && kids->isArray() && tree != nullptr && tree->isDict()) {
      PdfObject made, v;
      made.initArray(nullptr);
      int32_t n = 0;
      for (int32_t i = 0; i < m_pageCount && made.isArray(); ++i) {
        const int32_t num = m_pageNumbers[i];
        // Neither held nor written means that newPage was not called for this number.
        if (m_objects[num] == nullptr && !m_written[num]) continue;
        made.array->add(v.initRef(num, 0));
        ++n;
      }
      // With five pages announced and three made, Kids is replaced by an array of three references
      // and Count becomes 3. The new array's payload then belongs to the table; in the other case
      // it is freed.
      if (made.isArray() && n < m_pageCount) {
        PdfObject* slot = static_cast<PdfObject*>(m_objects[3]);
        slot->free();
        *slot = made;
        tree->dict->set("Count", v.initInt(n));
      } else {
        made.free();
      }
    }
    // The object count becomes the table's size (the trailer's Size).
    const int32_t count = m_lastObject + 1;
    // Spare slots past the last object are cut off: with object 6 as the last, entries 0 to 6
    // remain and the size is 7.
    if (count < m_capacity) m_capacity = count;
    r = writeAll();
    int64_t xrefOffset = 0;
    if (r == kPdfWriteOk) r = writeXref(&xrefOffset);
    if (r == kPdfWriteOk) r = writeTrailer(xrefOffset);
    // Flushed while the stream still exists, so that a failure to get the last bytes out is
    // reported and stops the rename.
    if (r == kPdfWriteOk && !m_out->flush()) r = failWrite();
  }
  delete m_jobs;  // what waits is not written when the document is not
  m_jobs = nullptr;
  // The output stream works on m_file and has to go before the file is closed.
  delete m_out;
  m_out = nullptr;
  // A failed close can mean lost data, so it counts as a failed write, unless an earlier error is
  // already reported or nothing was to be written.
  if (m_file != nullptr && KrFileClose(m_file) != 0 && r == kPdfWriteOk && write) r = failWrite();
  m_file = nullptr;
  if (m_partPath != nullptr) {
    if (write && r == kPdfWriteOk) {
      // Reached only when every step succeeded, so a failed write leaves a file already at m_path
      // as it was. If the rename itself fails, the partial file is removed just below.
      if (BRename(m_partPath, m_path) != 0) r = failWrite();
    }
    if (!(write && r == kPdfWriteOk)) BRemove(m_partPath);
    PdfMem::free(m_partPath);
    // Cleared so that the destructor has nothing left to remove.
    m_partPath = nullptr;
  }
  return r;
}
