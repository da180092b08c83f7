/*
 * Turns JPEG data into packed 8-bit grey or 16-bit DIBs, and DIBs back into JPEG data, with
 * libjpeg doing the coding. A decode runs from Decode through SetUpDecode, which settles the scale
 * and allocates the bitmaps, to DecodeRows, which pulls scanlines and feeds the row converters.
 * Given a second stream over the same data, two decompressors may share the rows and write into
 * one bitmap. libjpeg reports errors by a long jump, so ReadInfoCore, SetUpDecode, DecodeRows and
 * EncodeCore each arm a setjmp of their own, and buffers that must outlive a jump are held by
 * their callers.
 */
#include "image/JpegCodec.h"

// clang-format off
#include <csetjmp>
#include <cstdio>
#include <jpeglib.h>
#include <jerror.h>
// clang-format on

#include <algorithm>
#include <atomic>
#include <cstring>

#include "common/context/KrFile.h"
#include "common/context/KrHeap.h"
#include "common/geometry/KrMath.h"
#include "common/context/KrSetErrorCode.h"
#include "common/context/KrThreadUse.h"
#include "common/context/WorkerThread.h"
#include "image/DibAlloc.h"
#include "image/ImageStream.h"
#include "image/KrDib.h"
#include "platform/BFile.h"
#include "platform/BTime.h"
#include "storage/KrContainerTimeCheck.h"

namespace {

constexpr long kMaxJpegMemory = 256L * 1024 * 1024;
// Sizes both the read and the write buffer. The buffers are embedded in their structs, so a
// JpegDecodeState is larger than this and Decode takes it from the heap.
constexpr int32_t kIoBuffer = 16384;

struct JpegError {
  // Must stay the first member: libjpeg only knows this part, and ErrorExit casts its address back
  // to the whole JpegError.
  jpeg_error_mgr pub;
  jmp_buf jump;
};

// libjpeg requires that error_exit does not return. The jump lands in the setjmp last armed on
// this JpegError, whose frame must still be running, and it runs no destructors on the way.
void ErrorExit(j_common_ptr cinfo) {
  auto* err = reinterpret_cast<JpegError*>(cinfo->err);
  longjmp(err->jump, 1);
}

// Replaces libjpeg's default, which prints to stderr.
void OutputMessage(j_common_ptr) {}

struct JpegSource {
  // First member for the same reason as in JpegError: the callbacks cast cinfo->src back to
  // JpegSource.
  jpeg_source_mgr pub;
  ImageStream* stream;
  JOCTET buffer[kIoBuffer];
};

// Nothing to prepare: InstallSource leaves the buffer empty, so the first byte libjpeg wants
// already leads to FillInput.
void InitSource(j_decompress_ptr) {}

// Answers TRUE even at the end of the data, so libjpeg never suspends and a scanline call does not
// come back empty-handed for lack of input.
boolean FillInput(j_decompress_ptr cinfo) {
  auto* src = reinterpret_cast<JpegSource*>(cinfo->src);
  int32_t n = src->stream->read(src->buffer, kIoBuffer);
  if (n <= 0) {
    // Data that ends early: an end-of-image marker lets libjpeg finish with
    // what it has (the rest of the picture stays as decoded so far).
    WARNMS(cinfo, JWRN_JPEG_EOF);
    src->buffer[0] = 0xFF;
    src->buffer[1] = JPEG_EOI;
    n = 2;
  }
  src->pub.next_input_byte = src->buffer;
  src->pub.bytes_in_buffer = static_cast<size_t>(n);
  return TRUE;
}

// Skips by reading on rather than seeking. To skip 20,000 bytes with 500 buffered, it drops 500,
// then a full refill of 16,384, then 3,116 of the next one. Past the end of the data each refill
// still brings two marker bytes, so the loop ends.
void SkipInput(j_decompress_ptr cinfo, long count) {
  auto* src = reinterpret_cast<JpegSource*>(cinfo->src);
  while (count > 0) {
    if (src->pub.bytes_in_buffer == 0) FillInput(cinfo);
    const long take = std::min<long>(count, static_cast<long>(src->pub.bytes_in_buffer));
    src->pub.next_input_byte += take;
    src->pub.bytes_in_buffer -= static_cast<size_t>(take);
    count -= take;
  }
}

void TermSource(j_decompress_ptr) {}

// Call after jpeg_CreateDecompress, which clears the struct and would wipe cinfo->src. The source
// must live as long as the decompressor, which keeps a pointer into it.
void InstallSource(j_decompress_ptr cinfo, JpegSource* src, ImageStream* s) {
  src->stream = s;
  src->pub.init_source = InitSource;
  src->pub.fill_input_buffer = FillInput;
  src->pub.skip_input_data = SkipInput;
  src->pub.resync_to_restart = jpeg_resync_to_restart;
  src->pub.term_source = TermSource;
  src->pub.bytes_in_buffer = 0;
  src->pub.next_input_byte = nullptr;
  cinfo->src = &src->pub;
}

// Comes before the create call, since creation itself can raise an error and keeps the err pointer
// it finds. The two overrides follow jpeg_std_error because that call fills in every handler.
void SetUpErrors(JpegError* err, j_common_ptr cinfo) {
  cinfo->err = jpeg_std_error(&err->pub);
  err->pub.error_exit = ErrorExit;
  err->pub.output_message = OutputMessage;
}

// Parses only the header. The resolution fields of info stay as the caller left them when the
// picture has no JFIF marker.
int ReadInfoCore(ImageStream* s, KrImageInfo* info) {
  jpeg_decompress_struct cinfo;
  JpegError err;
  JpegSource src;
  SetUpErrors(&err, reinterpret_cast<j_common_ptr>(&cinfo));
  // Destroying is valid even if creation itself failed, because libjpeg clears its memory manager
  // pointer before its first check.
  if (setjmp(err.jump)) {
    jpeg_destroy_decompress(&cinfo);
    return 0;
  }
  jpeg_CreateDecompress(&cinfo, JPEG_LIB_VERSION, sizeof cinfo);
  InstallSource(&cinfo, &src, s);
  jpeg_read_header(&cinfo, TRUE);
  info->kind = 1;
  info->width = static_cast<int32_t>(cinfo.image_width);
  info->height = static_cast<int32_t>(cinfo.image_height);
  if (cinfo.saw_JFIF_marker) {
    if (cinfo.density_unit == 1) {
      info->dpiX = cinfo.X_density;
      info->dpiY = cinfo.Y_density;
    } else if (cinfo.density_unit == 2) {
      info->dpiX = cinfo.X_density * 100 / 254;
      info->dpiY = cinfo.Y_density * 100 / 254;
    } else if (cinfo.density_unit == 0) {
      // Unit 0 gives a pixel aspect ratio and no resolution, so a screen-like 96 is reported.
      info->dpiX = info->dpiY = 96;
    }
  }
  // Describes the source picture: four-component files also count as 24, and a decode may still
  // produce 16-bit rows.
  info->bitCount = cinfo.num_components == 1 ? 8 : 24;
  jpeg_destroy_decompress(&cinfo);
  return 1;
}

// One decompressor with what its rows need. Plain data only: it lives in
// frames that libjpeg long-jumps into.
struct JpegDecodeState {
  jpeg_decompress_struct cinfo;
  JpegError err;
  JpegSource src;
  // Tells DestroyState whether there is a decompressor to release.
  bool created;
  ImageStream* stream;
  int32_t outW0, outH0;  // after DCT scaling
  int32_t outW, outH;    // after the further whole-factor reduction
  // Scanline pixels and rows merged into one output pixel: both 1, or both at least 2.
  int32_t fx, fy;
  int32_t bits;
  bool direct;  // one-component rows straight into the packed DIB
  // Bytes of one scanline as libjpeg delivers it, before the reduction by fx.
  int64_t rowBytes;
};

// The shared output of a decode; freed by the caller when it fails.
struct JpegOutput {
  KrBitmapInfoHeader* dib;
  // Stays null unless the parameters carry a colour key.
  KrBitmapInfoHeader* mask;
};

// May be called repeatedly: clearing the flag makes the second call do nothing. The error paths
// rely on this, since a function that fails destroys the state and its caller then does so again.
void DestroyState(JpegDecodeState* st) {
  if (st->created) jpeg_destroy_decompress(&st->cinfo);
  st->created = false;
}

// Reads the header, chooses the scale and starts the decompressor; with
// `out` set, allocates the packed DIB and the mask there. 1, or 0 with the
// state destroyed.
int SetUpDecode(JpegDecodeState* st, ImageStream* s, int32_t wantW, int32_t wantH,
                const ImageDecodeParams* params, int32_t percent, JpegOutput* out) {
  st->stream = s;
  st->created = false;
  SetUpErrors(&st->err, reinterpret_cast<j_common_ptr>(&st->cinfo));
  // Covers this function only. Once it returns, the jump target is dead, so DecodeRows arms a new
  // one before it touches libjpeg.
  if (setjmp(st->err.jump)) {
    DestroyState(st);
    return 0;
  }
  jpeg_CreateDecompress(&st->cinfo, JPEG_LIB_VERSION, sizeof st->cinfo);
  st->created = true;
  jpeg_decompress_struct& cinfo = st->cinfo;
  // Pictures whose decode would need more memory fail instead of swapping.
  cinfo.mem->max_memory_to_use = kMaxJpegMemory;
  InstallSource(&cinfo, &st->src, s);
  jpeg_read_header(&cinfo, TRUE);
  // Three trades of quality for speed. Both halves of a split decode come through here, so they
  // get the same settings and their rows match where they meet.
  cinfo.dct_method = JDCT_IFAST;
  cinfo.do_fancy_upsampling = FALSE;
  cinfo.do_block_smoothing = FALSE;
  // Only 1 to 99 shrinks the wanted size: 800 at 50 percent becomes 400, while 0 or 100 leaves it
  // at 800.
  const bool scaled = percent >= 1 && percent <= 99;
  const int32_t fitW = scaled ? KrMulDiv(wantW, percent, 100) : wantW;
  const int32_t fitH = scaled ? KrMulDiv(wantH, percent, 100) : wantH;
  const int32_t imageW = static_cast<int32_t>(cinfo.image_width);
  const int32_t imageH = static_cast<int32_t>(cinfo.image_height);
  KrSize32 target{};
  if (!ImageComputeReduction(&target, s, imageW, imageH, fitW, fitH, 16, percent, params)) {
    DestroyState(st);
    return 0;
  }
  // The reduction was computed for the full-size picture, but the converters see rows already
  // scaled by libjpeg. The horizontal remainder is set anew at the end from the scaled width.
  s->m_nRemainderX = s->m_nRemainderY = 0;
  // The larger ratio decides, so that neither side is scaled below its target. For 4000x3000 into
  // 500x400 the ratios are 0.125 and 0.133; the latter gives 2/8, so libjpeg delivers 1000x750.
  const float r = std::max(static_cast<float>(target.width) / static_cast<float>(imageW),
                           static_cast<float>(target.height) / static_cast<float>(imageH));
  cinfo.scale_num = static_cast<unsigned>(JpegScaleNumFor(r));
  cinfo.scale_denom = 8;
  // libjpeg turns YCCK into CMYK but not into RGB, so four-component pictures stay CMYK and
  // ImageRowCmyk converts them. One-component pictures keep the grey output chosen by
  // jpeg_read_header.
  if (cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK) {
    cinfo.out_color_space = JCS_CMYK;
  } else if (cinfo.num_components != 1) {
    cinfo.out_color_space = JCS_RGB;
  }
  // Yields the scaled size without starting the decoder, so an unusable size can be turned down
  // first.
  jpeg_calc_output_dimensions(&cinfo);
  st->outW0 = static_cast<int32_t>(cinfo.output_width);
  st->outH0 = static_cast<int32_t>(cinfo.output_height);
  // DCT scaling stops at 1/8: a picture still well above the fitted size is
  // reduced further by whole factors while its rows are converted.
  st->fx = st->fy = 1;
  if (target.width >= 1 && target.height >= 1) {
    // An 8000x6000 picture for 200x150 arrives at 1/8 as 1000x750, and both factors become 5.
    st->fx = std::max(1, st->outW0 / std::max(target.width, 1));
    st->fy = std::max(1, st->outH0 / std::max(target.height, 1));
    // Reduction is applied in both directions or not at all. With 1000x750 for 500x400 the factors
    // are 2 and 1, so both fall back to 1 and the output stays larger than the target.
    if (st->fx < 2 || st->fy < 2) st->fx = st->fy = 1;
  }
  st->outW = st->outW0 / st->fx;
  st->outH = st->outH0 / st->fy;
  const bool grey = cinfo.out_color_space == JCS_GRAYSCALE;
  // Testing fx is enough, because fy is 1 exactly when fx is. Grey that needs further reduction
  // goes through a row converter, which writes 16-bit pixels.
  st->bits = grey && st->fx == 1 ? 8 : 16;
  if (KrDibSizeFor(nullptr, st->outW, st->outH, st->bits) == 0) {
    DestroyState(st);
    return 0;
  }
  // For a progressive picture libjpeg reads all scans here, so this call can take much of the
  // decoding time.
  jpeg_start_decompress(&cinfo);
  const int32_t comps = cinfo.output_components;
  st->direct = st->bits == 8 && comps == 1;
  st->rowBytes = int64_t{st->outW0} * comps;
  // The second decompressor of a split passes null here: it writes into the bitmaps the first one
  // allocated.
  if (out) {
    out->dib = DibAlloc(st->outW, st->outH, st->bits);
    if (!out->dib) {
      DestroyState(st);
      return 0;
    }
    if (st->bits == 8) {
      // The colour table follows the 40-byte header. Entry i is the grey i, so the decoded samples
      // serve directly as indexes.
      uint8_t* palette = reinterpret_cast<uint8_t*>(out->dib) + 40;
      for (int32_t i = 0; i < 256; ++i) {
        palette[4 * i] = palette[4 * i + 1] = palette[4 * i + 2] = static_cast<uint8_t>(i);
        palette[4 * i + 3] = 0;
      }
    }
    const uint32_t colorKey = params ? params->colorKey : ImageDecodeParams::kNone;
    if (colorKey != ImageDecodeParams::kNone) {
      out->mask = DibAllocLevelPlane(st->outW, st->outH, 1);
      if (!out->mask) {
        DestroyState(st);
        return 0;
      }
    }
  }
  // Grey samples that pass through ImageRowIndex8 are treated as palette indexes, so this table
  // maps each value to the same grey.
  uint8_t greyTable[768];
  for (int32_t i = 0; i < 256; ++i) {
    greyTable[3 * i] = greyTable[3 * i + 1] = greyTable[3 * i + 2] = static_cast<uint8_t>(i);
  }
  if (grey) s->setPalette(greyTable, 256, 1);  // a copy the stream owns
  s->setTransparency(ImageStream::kNoIndex, params ? params->colorKey : ImageDecodeParams::kNone,
                     ImageDecodeParams::kNone);
  if (params && params->noDither) s->m_bDither = 0;
  s->m_nFactorX = st->fx;
  s->m_nFactorY = st->fy;
  // Scanline columns left over after the whole groups: a width of 1003 with factor 5 gives 200
  // output pixels and a remainder of 3.
  s->m_nRemainderX = st->outW0 - st->outW * st->fx;
  return 1;
}

// Output rows [first, end) into the packed DIB; rowBuffer holds fy scanlines
// (unused for direct rows). A worker's half first skips the rows before
// `first` and stops early when its cancel bit is set. 1, or 0 on a libjpeg
// error (the state is then destroyed).
// With `budget` the engine's time budget is tested every tenth of the
// decompressor's output rows; the test may unwind a cancelled job out of
// here (the caller frees the state and the buffers).
int DecodeRows(JpegDecodeState* st, const JpegOutput* out, int32_t first, int32_t end,
               uint8_t* rowBuffer, bool worker, bool budget) {
  jpeg_decompress_struct& cinfo = st->cinfo;
  // At least 1, so the modulus below is valid for pictures under ten rows. A height of 750 is
  // tested every 75 rows.
  const int64_t every = std::max<int64_t>(int64_t{cinfo.output_height} / 10, 1);
  // Kept in memory across libjpeg's long jump back to the setjmp below.
  volatile int64_t read = 0;
  // Scanlines come strictly top to bottom, one per call, so the callers below must ask for them in
  // output order.
  auto readLine = [&](JSAMPROW line) {
    jpeg_read_scanlines(&cinfo, &line, 1);
    read = read + 1;
    if (budget && read % every == 0) KrContainerTimeCheck();
  };
  // Needed although SetUpDecode armed the same buffer, since that frame has returned.
  if (setjmp(st->err.jump)) {
    DestroyState(st);
    return 0;
  }
  ImageStream* s = st->stream;
  // Counts in scanlines, not output rows: starting at output row 75 with fy 5 skips 375. The
  // 64-bit product keeps the multiplication from overflowing.
  if (worker && first > 0) {
    jpeg_skip_scanlines(&cinfo, static_cast<JDIMENSION>(int64_t{first} * st->fy));
  }
  // Rows are packed to whole bytes without padding to four: 101 pixels at 16 bits take 202 bytes.
  // Row 0 is the top of the picture.
  const int32_t stride = (st->bits * st->outW + 7) / 8;
  uint8_t* pixels = reinterpret_cast<uint8_t*>(out->dib) + KrDibPixelOffset(out->dib);
  uint8_t* maskPixels =
      out->mask ? reinterpret_cast<uint8_t*>(out->mask) + KrDibPixelOffset(out->mask) : nullptr;
  const int32_t comps = cinfo.output_components;
  for (int32_t oy = first; oy < end; ++oy) {
    // Leaves the decompressor alive, unlike a libjpeg error; RunHalf releases it.
    if (worker && KrIsWorkerCancelled()) return 0;
    uint8_t* row = pixels + int64_t{stride} * oy;
    // Writes libjpeg's scanline in place. This fits because direct implies a factor of 1, so the
    // scanline is exactly outW bytes.
    if (st->direct) {
      readLine(row);
      continue;
    }
    // Collects the fy scanlines that one output row is made from, each rowBytes after the last, as
    // the converters expect.
    for (int32_t k = 0; k < st->fy; ++k) readLine(rowBuffer + st->rowBytes * k);
    uint8_t* maskRow = maskPixels ? maskPixels + int64_t{st->outW} * oy : nullptr;
    auto* out16 = reinterpret_cast<uint16_t*>(row);
    const auto rb = static_cast<int32_t>(st->rowBytes);
    if (cinfo.out_color_space == JCS_CMYK) {
      ImageRowCmyk(s, maskRow, out16, rowBuffer, rb, st->outW, st->fx, st->fy);
    } else if (comps == 1) {
      ImageRowIndex8(s, maskRow, out16, rowBuffer, rb, st->outW, st->fx, st->fy);
    } else {
      ImageRowRgb(s, maskRow, out16, rowBuffer, rb, st->outW, st->fx, st->fy, 3);
    }
  }
  return 1;
}

// ---- The two-part decode ---------------------------------------------------------

constexpr int32_t kJpegTaskKind = 14;

// Lives on Decode's stack, so both halves must have finished before startJob returns there. They
// write disjoint rows of the same bitmaps and therefore need no lock.
struct JpegSplitShared {
  JpegDecodeState* main;      // set up on the first stream
  JpegDecodeState* second;    // set up by the worker on the second stream
  ImageStream* secondStream;
  const ImageDecodeParams* params;
  int32_t wantW, wantH, percent;
  // A copy of the pointers only; the bitmaps remain Decode's to free.
  JpegOutput out;
  uint8_t* rows[2];  // row buffers: the caller's half, the worker's half
  // Atomic because either half may set it; Decode reads it after the job.
  std::atomic<int32_t> failed;
};

struct JpegHalf {
  // Must stay first: the job function receives the address of this range and casts it back to
  // JpegHalf.
  KrWorkerRange range;
  JpegSplitShared* shared;
};

int32_t RunHalf(void* job) {
  auto* half = static_cast<JpegHalf*>(job);
  JpegSplitShared* sh = half->shared;
  if (IsWorkerThread()) {
    // Neither half of a split decode hands the engine over: the other half
    // writes into the same picture meanwhile.
    if (!DecodeRows(sh->main, &sh->out, half->range.first, half->range.end, sh->rows[0], false,
                    false)) {
      sh->failed = 1;
      // With one half lost the picture is useless, so the other half is told to stop at its next
      // row.
      KrSetWorkerCancel(true);
    }
    return 1;
  }
  // The worker's half: its own decompressor over the second stream, the same
  // scale and settings; its dither rows continue from the middle.
  JpegDecodeState* st = sh->second;
  sh->secondStream->m_nDitherRow = half->range.first;
  // The sizes must agree, since this decompressor computes row addresses in the shared bitmap from
  // its own outW. A different width would put its rows in the wrong places.
  if (!SetUpDecode(st, sh->secondStream, sh->wantW, sh->wantH, sh->params, sh->percent, nullptr) ||
      st->outW != sh->main->outW || st->outH != sh->main->outH) {
    sh->failed = 1;
    DestroyState(st);
    return 0;
  }
  // Set again after the setup, which works on the same stream, so that the dither pattern starts
  // at this half's first row whatever the setup did.
  sh->secondStream->m_nDitherRow = half->range.first;
  if (!DecodeRows(st, &sh->out, half->range.first, half->range.end, sh->rows[1], true, false)) {
    sh->failed = 1;
  }
  DestroyState(st);
  return 1;
}

}  // namespace

namespace {

// The caller owns the returned DIB and, if it asked for one, the mask. On failure both are freed
// here and *mask stays null.
KrBitmapInfoHeader* Decode(ImageStream* s, ImageStream* second, int32_t width, int32_t height,
                           const ImageDecodeParams* params, int32_t percent,
                           KrBitmapInfoHeader** mask) {
  if (mask) *mask = nullptr;
  if (!s) return nullptr;
  // The inflating streams answer false to matchBytes by design, so the signature test would reject
  // good pictures there; libjpeg checks their header instead. For the rest the test leaves the
  // position unchanged.
  if (s->kind() != ImageStream::kMemoryInflate && s->kind() != ImageStream::kFileInflate &&
      s->kind() != ImageStream::kOleInflate && !s->matchBytes("\xFF\xD8\xFF", 3)) {
    KrSetErrorCode(-4);
    return nullptr;
  }
  auto* main = static_cast<JpegDecodeState*>(KrMalloc(static_cast<int32_t>(sizeof(JpegDecodeState))));
  if (!main) {
    KrSetErrorCode(-1);
    return nullptr;
  }
  JpegOutput out{nullptr, nullptr};
  int ok = SetUpDecode(main, s, width, height, params, percent, &out);
  uint8_t* rows[2] = {nullptr, nullptr};
  JpegDecodeState* other = nullptr;
  if (ok && !main->direct) {
    // Room for the scanlines of one output row: 1000 RGB pixels with fy 5 need 15,000 bytes.
    // Direct rows go straight to the bitmap and need none.
    rows[0] = static_cast<uint8_t*>(KrMalloc(static_cast<int32_t>(main->rowBytes * main->fy)));
    ok = rows[0] != nullptr;
    if (!ok) KrSetErrorCode(-1);
  }
  bool split = false;
  // A split needs a second stream of its own, because each decompressor moves its stream's
  // position, and at least two rows to divide.
  if (ok && second && s->readableInParallel() && second->readableInParallel() &&
      KrUseThreadsFor(kJpegTaskKind, main->outW, main->outH, 0) &&
      main->outH >= 2) {
    WorkerThread* worker = WorkerThread::instance(true);
    other = static_cast<JpegDecodeState*>(KrMalloc(static_cast<int32_t>(sizeof(JpegDecodeState))));
    if (!main->direct) rows[1] = static_cast<uint8_t*>(KrMalloc(static_cast<int32_t>(main->rowBytes * main->fy)));
    // A missing worker or buffer is no failure: split stays false and the single decode below does
    // the work. The same holds when startJob does not answer 1.
    if (worker && other && (main->direct || rows[1])) {
      other->created = false;
      JpegSplitShared shared{main, other, second, params, width, height, percent, out, {rows[0], rows[1]}, {0}};
      JpegHalf own{{kJpegTaskKind, 0, 0, 0, main->outH}, &shared};
      JpegHalf theirs{{kJpegTaskKind, 0, 0, 0, main->outH}, &shared};
      KrWorkerRange range{kJpegTaskKind, 0, 0, 0, main->outH};
      split = worker->startJob(&range, RunHalf, &theirs.range, &own.range) == 1;
      if (split) {
        // A failed half may have raised the cancel flag; left set, it would stop a later job.
        KrSetWorkerCancel(false);
        if (shared.failed) {
          ok = 0;
          KrSetErrorCode(-4);
        }
      }
    }
  }
  // Only the unsplit decode tests the time budget, as no other thread is writing into the bitmaps
  // when the test unwinds.
  if (ok && !split) {
    try {
      ok = DecodeRows(main, &out, 0, main->outH, rows[0], false, true);
    } catch (...) {
      // A job cancelled while the engine was handed over: nothing stays.
      DestroyState(main);
      KrFree(main);
      KrFree(other);
      KrFree(rows[0]);
      KrFree(rows[1]);
      KrFree(out.dib);
      KrFree(out.mask);
      throw;
    }
    if (!ok) KrSetErrorCode(-4);
  }
  // The rows past the last band and the trailer are not needed.
  DestroyState(main);
  KrFree(main);
  KrFree(other);
  KrFree(rows[0]);
  KrFree(rows[1]);
  if (!ok) {
    KrFree(out.dib);
    KrFree(out.mask);
    return nullptr;
  }
  if (mask) {
    *mask = out.mask;
  } else {
    KrFree(out.mask);
  }
  return out.dib;
}

// ---- Encoding -------------------------------------------------------------------

struct JpegDestination {
  // First member, so that the callbacks can cast cinfo->dest back to JpegDestination.
  jpeg_destination_mgr pub;
  ImageOutStream* out;
  JOCTET buffer[kIoBuffer];
};

// Called by jpeg_start_compress before the first byte is produced.
void InitDestination(j_compress_ptr cinfo) {
  auto* d = reinterpret_cast<JpegDestination*>(cinfo->dest);
  d->pub.next_output_byte = d->buffer;
  d->pub.free_in_buffer = kIoBuffer;
}

// libjpeg calls this when the buffer is full, so the whole of it is written whatever
// free_in_buffer says. A short write leaves through the long jump and ends the encode.
boolean EmptyOutput(j_compress_ptr cinfo) {
  auto* d = reinterpret_cast<JpegDestination*>(cinfo->dest);
  if (d->out->write(d->buffer, kIoBuffer) != kIoBuffer) ERREXIT(cinfo, JERR_FILE_WRITE);
  d->pub.next_output_byte = d->buffer;
  d->pub.free_in_buffer = kIoBuffer;
  return TRUE;
}

// Called by jpeg_finish_compress to write the partly filled buffer: with 384 bytes free, 16,000
// are written. An encode that is destroyed early does not get here.
void TermDestination(j_compress_ptr cinfo) {
  auto* d = reinterpret_cast<JpegDestination*>(cinfo->dest);
  const int32_t n = kIoBuffer - static_cast<int32_t>(d->pub.free_in_buffer);
  if (n > 0 && d->out->write(d->buffer, n) != n) ERREXIT(cinfo, JERR_FILE_WRITE);
}

// The least time between two tests of the engine's time budget while rows
// are written (ms).
constexpr uint32_t kBudgetTestMs = 100;

// The row buffer is returned through row, so that JpegEncodeDib can free it after a long jump or
// an exception; a local pointer changed after setjmp could not be relied on.
int EncodeCore(ImageOutStream* out, const KrBitmapInfoHeader* h, const uint8_t* bits,
               int32_t quality, uint8_t** row) {
  jpeg_compress_struct cinfo;
  JpegError err;
  JpegDestination dest;
  SetUpErrors(&err, reinterpret_cast<j_common_ptr>(&cinfo));
  if (setjmp(err.jump)) {
    jpeg_destroy_compress(&cinfo);
    KrSetErrorCode(-1);
    return 0;
  }
  jpeg_CreateCompress(&cinfo, JPEG_LIB_VERSION, sizeof cinfo);
  dest.out = out;
  dest.pub.init_destination = InitDestination;
  dest.pub.empty_output_buffer = EmptyOutput;
  dest.pub.term_destination = TermDestination;
  cinfo.dest = &dest.pub;
  const int32_t width = h->biWidth, height = h->biHeight, bitCount = h->biBitCount;
  cinfo.image_width = static_cast<JDIMENSION>(width);
  cinfo.image_height = static_cast<JDIMENSION>(height);
  // The input format has to be set before jpeg_set_defaults, which derives its choices from it,
  // and quality and density after it, since it resets them.
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_RGB;
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, quality, TRUE);
  if (h->biXPelsPerMeter > 0 && h->biYPelsPerMeter > 0) {
    cinfo.density_unit = 1;
    // Pixels per metre to dots per inch: 3780 * 254 / 10000 gives 96.
    cinfo.X_density = static_cast<UINT16>(KrMulDiv(h->biXPelsPerMeter, 254, 10000));
    cinfo.Y_density = static_cast<UINT16>(KrMulDiv(h->biYPelsPerMeter, 254, 10000));
  }
  // From here on the parameters are fixed, so all settings come earlier.
  jpeg_start_compress(&cinfo, TRUE);
  *row = static_cast<uint8_t*>(KrMalloc(3 * width));
  if (!*row) {
    jpeg_destroy_compress(&cinfo);
    return 0;
  }
  // Source rows are byte-packed and read top row first: 101 pixels at 24 bits take 303 bytes.
  const int64_t stride = (int64_t{bitCount} * width + 7) / 8;
  uint32_t lastTest = BGetTickCount();
  for (int32_t y = 0; y < height; ++y) {
    // The engine's time budget, tested at most every 100 ms; a job
    // cancelled meanwhile unwinds out of the encode.
    if (BGetElapsedTime(lastTest) > kBudgetTestMs) {
      lastTest = BGetTickCount();
      // Unwinding does not free libjpeg's memory, so the compressor is destroyed before the
      // exception goes on.
      try {
        KrContainerTimeCheck();
      } catch (...) {
        jpeg_destroy_compress(&cinfo);
        throw;
      }
    }
    const uint8_t* src = bits + stride * y;
    uint8_t* buf = *row;
    if (bitCount == 24) {
      std::memcpy(buf, src, static_cast<size_t>(3 * width));
    } else if (bitCount == 32) {
      // 32-bit pixels are stored blue first; the order is reversed for libjpeg and the fourth byte
      // dropped.
      for (int32_t x = 0; x < width; ++x) {
        buf[3 * x] = src[4 * x + 2];
        buf[3 * x + 1] = src[4 * x + 1];
        buf[3 * x + 2] = src[4 * x];
      }
    } else if (bitCount == 16) {
      for (int32_t x = 0; x < width; ++x) {
        const uint32_t v = src[2 * x] | uint32_t{src[2 * x + 1]} << 8;
        // Widens 5-6-5 pixels by shifting. The top values 248 and 252 are raised to 255 so that
        // white stays white; a red of 16 simply becomes 128.
        const uint32_t r = (v >> 11) << 3, g = ((v >> 5) & 63) << 2, b = (v & 31) << 3;
        buf[3 * x] = static_cast<uint8_t>(r == 248 ? 255 : r);
        buf[3 * x + 1] = static_cast<uint8_t>(g == 252 ? 255 : g);
        buf[3 * x + 2] = static_cast<uint8_t>(b == 248 ? 255 : b);
      }
    }
    JSAMPROW line = buf;
    if (jpeg_write_scanlines(&cinfo, &line, 1) != 1) {
      jpeg_destroy_compress(&cinfo);
      return 0;
    }
  }
  // Flushes through TermDestination, so a write error can still jump back to the setjmp above.
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  return 1;
}

}  // namespace

// Picks n for libjpeg's n/8 scale, rounding up so the result is not smaller than asked: 0.3 gives
// 3 (0.375), 0.5 gives 5, and 1.5 gives 13. The range is 1 to 16, and a ratio of 0 means unscaled.
int32_t JpegScaleNumFor(float r) {
  if (r == 0.0f) return 8;
  if (r > 1.0f) {
    if (r < 1.125f) return 9;
    if (r >= 1.875f) return 16;
    return 9 + static_cast<int32_t>((r - 1.0f) / 0.125f);
  }
  if (r < 0.125f) return 1;
  // Keeps a ratio of exactly 1 at 8/8; the formula below would answer 9.
  if (r >= 0.875f) return 8;
  return 1 + static_cast<int32_t>(r / 0.125f);
}

// Input is taken in blocks of up to 16,384 bytes, so the stream ends up beyond the header. Rewind
// it before decoding from the same stream.
int32_t JpegReadInfo(ImageStream* s, KrImageInfo* info) {
  if (!s || !info) return 0;
  return ReadInfoCore(s, info);
}

int32_t JpegReadInfoFromMemory(const uint8_t* data, int32_t length, KrImageInfo* info) {
  if (!data || length < 1) return 0;
  ImageMemStream s;
  return s.Open(data, 0, length) && JpegReadInfo(&s, info) ? 1 : 0;
}

int32_t JpegReadInfoFromFile(KrFile* file, int32_t length, KrImageInfo* info) {
  if (!file || length < 1) return 0;
  ImageFileStream s;
  return s.Open(file, 0, length) && JpegReadInfo(&s, info) ? 1 : 0;
}

// Takes the length before the position, the reverse of Open's order.
int32_t JpegReadInfoFromStream(KrStream* stream, int32_t length, int32_t position,
                               KrImageInfo* info) {
  ImageOleStream s;
  return s.Open(stream, position, length) && JpegReadInfo(&s, info) ? 1 : 0;
}

// Without a second stream the decode is not split, so this suits sources with a single read
// position.
KrBitmapInfoHeader* JpegDecodeOneStream(ImageStream* s, int32_t width, int32_t height,
                                        const ImageDecodeParams* params, int32_t percent,
                                        KrBitmapInfoHeader** mask) {
  return Decode(s, nullptr, width, height, params, percent, mask);
}

// second may be null; otherwise it must be a separate stream over the same picture, positioned at
// its start.
KrBitmapInfoHeader* JpegDecodeToDib(ImageStream* s, ImageStream* second, int32_t width,
                                    int32_t height, const ImageDecodeParams* params,
                                    int32_t percent, KrBitmapInfoHeader** mask) {
  return Decode(s, second, width, height, params, percent, mask);
}

// 65,500 is libjpeg's own limit for a side, and it also keeps 3 * width well within 32 bits. The
// row buffer is freed here on every way out of EncodeCore.
int32_t JpegEncodeDib(ImageOutStream* out, const KrBitmapInfoHeader* header, const void* bits,
                      int32_t quality) {
  if (!out || !header || !bits || header->biWidth < 1 || header->biHeight < 1 ||
      header->biWidth > 65500 || header->biHeight > 65500) {
    return 0;
  }
  uint8_t* row = nullptr;
  int ok = 0;
  try {
    ok = EncodeCore(out, header, static_cast<const uint8_t*>(bits), quality, &row);
  } catch (...) {
    KrFree(row);
    throw;
  }
  KrFree(row);
  return ok;
}

int32_t JpegEncodePackedDib(ImageOutStream* out, const KrBitmapInfoHeader* dib, int32_t quality) {
  if (!dib) return 0;
  return JpegEncodeDib(out, dib, reinterpret_cast<const uint8_t*>(dib) + KrDibPixelOffset(dib),
                       quality);
}

// An existing file of that name is overwritten. If encoding fails, the partial file is closed
// first and then removed.
int32_t JpegSaveDibToFile(const char* path, const KrBitmapInfoHeader* dib) {
  if (!dib || !path) return 0;
  KrFile* file = KrFileOpen(path, "wb+", 0, 0, 0);
  if (!file) return 0;
  ImageFileOutStream out;
  out.Open(file, 0);
  const int32_t ok = JpegEncodePackedDib(&out, dib, 80);
  KrFileClose(file);
  if (!ok) BRemove(path);
  return ok;
}

// Answers the byte count and passes the buffer to the caller through *out, which is left untouched
// when encoding fails.
int32_t JpegEncodeDibToMemory(const KrBitmapInfoHeader* dib, uint8_t** out) {
  if (!dib || !out) return 0;
  ImageMemOutStream mem;
  if (!mem.Open(32768, 0)) return 0;
  if (!JpegEncodePackedDib(&mem, dib, 80)) return 0;
  int32_t size = 0;
  *out = mem.detach(&size);
  return *out ? size : 0;
}

int32_t JpegEncodeBitsToMemory(int32_t width, int32_t height, int32_t bitCount, const void* bits,
                               uint8_t** out) {
  // Rows of 8 bits or fewer are refused: EncodeCore has no palette lookup and converts only 16, 24
  // and 32 bits. The size is checked later, in JpegEncodeDib.
  if (!bits || bitCount <= 8 || !out) return 0;
  const KrBitmapInfoHeader h = DibHeaderForRows(width, height, bitCount);
  ImageMemOutStream mem;
  if (!mem.Open(32768, 0)) return 0;
  if (!JpegEncodeDib(&mem, &h, bits, 80)) return 0;
  int32_t size = 0;
  *out = mem.detach(&size);
  return *out ? size : 0;
}
