#include "pdf/stream/PdfDCTStream.h"

// clang-format off
#include <csetjmp>
#include <cstdio>
#include <jpeglib.h>
// clang-format on

#include <cstring>

#include "pdf/base/PdfFoundation.h"
#include "pdf/base/PdfString.h"
#include "pdf/stream/PdfEmbeddedStream.h"

namespace {

constexpr int kFileBlock = 1024;

}  // namespace

// libjpeg's records. The error exit jumps back to `jump`; every function
// that calls into libjpeg sets it first and holds nothing that needs a
// destructor across the call.
struct PdfDCTState : PdfHeapObject {
  jpeg_decompress_struct cinfo;
  jpeg_error_mgr jerr;
  struct Source {
    jpeg_source_mgr pub;
    PdfDCTState* owner;
  } src;
  jmp_buf jump;
  PdfStream* in = nullptr;  // borrowed: the filter's input
  uint8_t* srcBuf = nullptr;
  int32_t srcBufSize = 0;
  int32_t srcState = 0;  // 0, 1: the two bytes of the start marker still to hand out
  bool created = false;
  bool started = false;  // jpeg_start_decompress succeeded
  bool failed = false;
  JSAMPARRAY rows = nullptr;
};

namespace {

void ErrorExit(j_common_ptr cinfo) {
  PdfDCTState* s = reinterpret_cast<PdfDCTState*>(cinfo->client_data);
  s->failed = true;
  PdfSetError(16);
  longjmp(s->jump, 1);
}

void OutputMessage(j_common_ptr) {}

void InitSource(j_decompress_ptr) {}
void TermSource(j_decompress_ptr) {}

boolean FillInput(j_decompress_ptr cinfo) {
  PdfDCTState* s = reinterpret_cast<PdfDCTState*>(cinfo->client_data);
  if (s->failed) return FALSE;
  if (s->srcState < 2) {
    s->srcBuf[0] = s->srcState == 0 ? 0xFF : 0xD8;
    s->src.pub.next_input_byte = s->srcBuf;
    s->src.pub.bytes_in_buffer = 1;
    ++s->srcState;
    return TRUE;
  }
  int n;
  if (s->srcBufSize > 1) {
    n = s->in->getBlock(reinterpret_cast<char*>(s->srcBuf), s->srcBufSize);
  } else {
    int c = s->in->getChar();
    n = c == -1 ? 0 : 1;
    if (n != 0) s->srcBuf[0] = static_cast<uint8_t>(c);
  }
  if (n <= 0) return FALSE;
  s->src.pub.next_input_byte = s->srcBuf;
  s->src.pub.bytes_in_buffer = size_t(n);
  return TRUE;
}

void SkipInput(j_decompress_ptr cinfo, long count) {
  PdfDCTState* s = reinterpret_cast<PdfDCTState*>(cinfo->client_data);
  while (count > 0) {
    if (s->src.pub.bytes_in_buffer == 0 && !FillInput(cinfo)) return;
    long take = count < long(s->src.pub.bytes_in_buffer) ? count : long(s->src.pub.bytes_in_buffer);
    s->src.pub.next_input_byte += take;
    s->src.pub.bytes_in_buffer -= size_t(take);
    count -= take;
  }
}

// Creates the decompress object; false (state failed) when libjpeg refuses.
bool CreateDecoder(PdfDCTState* s) {
  s->cinfo.err = jpeg_std_error(&s->jerr);
  s->jerr.error_exit = ErrorExit;
  s->jerr.output_message = OutputMessage;
  s->cinfo.client_data = s;
  if (setjmp(s->jump)) {
    s->created = false;
    return false;
  }
  jpeg_create_decompress(&s->cinfo);
  s->created = true;
  s->src.owner = s;
  s->src.pub.init_source = InitSource;
  s->src.pub.fill_input_buffer = FillInput;
  s->src.pub.skip_input_data = SkipInput;
  s->src.pub.resync_to_restart = jpeg_resync_to_restart;
  s->src.pub.term_source = TermSource;
  s->src.pub.bytes_in_buffer = 0;
  s->src.pub.next_input_byte = nullptr;
  s->cinfo.src = &s->src.pub;
  // libjpeg's own working memory (coefficient buffers of progressive
  // images) stays within the bitmap cap.
  s->cinfo.mem->max_memory_to_use = long(PdfStream::imageByteCap());
  return true;
}

}  // namespace

PdfDCTStream::PdfDCTStream(PdfStream* strA, int32_t colorTransformA)
    : PdfFilterStream(strA), st(new PdfDCTState), colorTransform(colorTransformA) {
  if (st == nullptr) return;  // error word set by new
  st->in = str;
  // Read in blocks, except straight from the content of a page (an inline
  // image), where reading ahead would take the content after the image.
  st->srcBufSize = dynamic_cast<PdfEmbeddedStream*>(str) == nullptr ? kFileBlock : 4;
  st->srcBuf = static_cast<uint8_t*>(PdfMem::alloc(st->srcBufSize));
  if (st->srcBuf == nullptr) {
    PdfSetError(-1);
    st->failed = true;
    return;
  }
  std::memset(st->srcBuf, 0, size_t(st->srcBufSize));
  if (st->srcBufSize == 4) st->srcBufSize = 1;  // other sources are read byte by byte
  if (!CreateDecoder(st)) st->failed = true;
}

PdfDCTStream::~PdfDCTStream() {
  if (st != nullptr) {
    destroyDecoder();
    PdfMem::free(st->srcBuf);
    delete st;
  }
}

void PdfDCTStream::destroyDecoder() {
  if (st->created) jpeg_destroy_decompress(&st->cinfo);
  st->created = false;
  st->started = false;
  st->rows = nullptr;
}

void PdfDCTStream::reset() {
  str->reset();
  rowPtr = rowEnd = nullptr;
  targetRow = 0;
  if (st == nullptr || st->srcBuf == nullptr) return;
  destroyDecoder();
  st->failed = false;
  st->srcState = 0;
  if (!CreateDecoder(st)) {
    st->failed = true;
    return;
  }
  // Anything in front of the start-of-image marker is skipped.
  for (;;) {
    int c = str->getChar();
    if (c == -1) {
      st->failed = true;
      return;
    }
    if (c != 0xFF) continue;
    c = str->lookChar();
    if (c == 0xD8) {
      str->getChar();
      break;
    }
  }
  if (setjmp(st->jump)) {
    destroyDecoder();
    st->failed = true;
    return;
  }
  if (jpeg_read_header(&st->cinfo, TRUE) != JPEG_HEADER_OK) {
    destroyDecoder();
    st->failed = true;
    return;
  }
  if (colorTransform == 0 && st->cinfo.num_components == 3) {
    st->cinfo.jpeg_color_space = JCS_RGB;
    st->cinfo.out_color_space = JCS_RGB;
  } else if (colorTransform == 1 && st->cinfo.num_components == 3) {
    st->cinfo.jpeg_color_space = JCS_YCbCr;
    st->cinfo.out_color_space = JCS_RGB;
  } else if (colorTransform == 0 && st->cinfo.num_components == 4) {
    st->cinfo.jpeg_color_space = JCS_CMYK;
    st->cinfo.out_color_space = JCS_CMYK;
  } else if (colorTransform == 1 && st->cinfo.num_components == 4) {
    st->cinfo.jpeg_color_space = JCS_YCCK;
    st->cinfo.out_color_space = JCS_CMYK;
  }
  st->cinfo.scale_num = unsigned(scaleNum > 0 && scaleNum <= 8 ? scaleNum : 8);
  st->cinfo.scale_denom = 8;
  st->cinfo.dct_method = JDCT_IFAST;
  st->cinfo.do_fancy_upsampling = FALSE;
  st->cinfo.do_block_smoothing = FALSE;
  st->cinfo.two_pass_quantize = FALSE;
  jpeg_calc_output_dimensions(&st->cinfo);
  uint64_t bytes = uint64_t(st->cinfo.output_width) * st->cinfo.output_height *
                   uint64_t(st->cinfo.output_components);
  if (bytes == 0 || bytes > PdfStream::imageByteCap()) {
    destroyDecoder();
    st->failed = true;
    PdfSetError(16);
    return;
  }
  if (!jpeg_start_decompress(&st->cinfo) || st->failed) {
    destroyDecoder();
    st->failed = true;
    PdfSetError(16);
    return;
  }
  st->started = true;
  st->rows = (*st->cinfo.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&st->cinfo), JPOOL_IMAGE,
                                            st->cinfo.output_width *
                                                JDIMENSION(st->cinfo.output_components),
                                            1);
}

bool PdfDCTStream::nextRow() {
  if (st == nullptr || st->failed || !st->started) return false;
  if (setjmp(st->jump)) {
    destroyDecoder();
    st->failed = true;
    rowPtr = rowEnd = nullptr;
    return false;
  }
  while (int64_t(targetRow) > int64_t(st->cinfo.output_scanline) &&
         st->cinfo.output_scanline < st->cinfo.output_height) {
    if (jpeg_read_scanlines(&st->cinfo, st->rows, 1) != 1) return false;
  }
  if (st->cinfo.output_scanline >= st->cinfo.output_height) return false;
  if (jpeg_read_scanlines(&st->cinfo, st->rows, 1) != 1) return false;
  size_t n = size_t(st->cinfo.output_width) * size_t(st->cinfo.output_components);
  uint8_t* row = st->rows[0];
  rowPtr = row;
  rowEnd = row + n;
  return true;
}

int PdfDCTStream::getChar() {
  if (rowPtr >= rowEnd && !nextRow()) return -1;
  return *rowPtr++;
}

int PdfDCTStream::lookChar() {
  if (rowPtr >= rowEnd && !nextRow()) return -1;
  return *rowPtr;
}

int PdfDCTStream::getBlock(char* buf, int n) {
  int done = 0;
  while (done < n) {
    if (rowPtr >= rowEnd && !nextRow()) break;
    int take = int(rowEnd - rowPtr) < n - done ? int(rowEnd - rowPtr) : n - done;
    if (buf != nullptr) std::memcpy(buf + done, rowPtr, size_t(take));
    rowPtr += take;
    done += take;
  }
  return done;
}

bool PdfDCTStream::seekRow(int32_t row) {
  if (st == nullptr || st->failed || !st->started || !ok) return false;
  if (row < 0 || JDIMENSION(row) >= st->cinfo.output_height ||
      JDIMENSION(row) < st->cinfo.output_scanline) {
    return false;
  }
  targetRow = row;
  rowPtr = rowEnd = nullptr;
  return true;
}

PdfStream* PdfDCTStream::copy() {
  PdfStream* s = str->copy();
  if (s == nullptr) return nullptr;
  PdfDCTStream* d = new PdfDCTStream(s, colorTransform);
  if (d == nullptr) {
    delete s;
    return nullptr;
  }
  d->scaleNum = scaleNum;
  return d;
}

int32_t PdfDCTStream::outputWidth() const {
  return st != nullptr && st->started ? int32_t(st->cinfo.output_width) : 0;
}
int32_t PdfDCTStream::outputHeight() const {
  return st != nullptr && st->started ? int32_t(st->cinfo.output_height) : 0;
}
int32_t PdfDCTStream::outputComponents() const {
  return st != nullptr && st->started ? int32_t(st->cinfo.output_components) : 0;
}
bool PdfDCTStream::failed() const { return st == nullptr || st->failed; }

PdfString* PdfDCTStream::getPSFilter(int psLevel, const char* indent) {
  if (psLevel < 2) return nullptr;
  PdfString* s = str->getPSFilter(psLevel, indent);
  if (s == nullptr) return nullptr;
  s->append(indent)->append("<< >> /DCTDecode filter\n");
  return s;
}
