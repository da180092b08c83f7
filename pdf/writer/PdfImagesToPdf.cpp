// A PDF file made of picture files, one picture a page at its own size:
// JPEG and PNG files go in as they are (JPEG as DCT data, PNG through
// libpng), other pictures through the engine's picture object. The file is
// written under the output path + ".qpk" and takes the output's name only
// when every page was added; the job's progress and status words follow it.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "common/context/KibTry.h"
#include "common/context/KrEngineContext.h"
#include "common/context/KrFile.h"
#include "image/ImageDecoder.h"
#include "image/KrDib.h"
#include "image/KrDibLoad.h"
#include "image/ObjDataAttr.h"
#include "pdf/PdfExportDocument.h"
#include "pdf/base/PdfFoundation.h"
#include "pdf/writer/PdfWriterTarget.h"
#include "platform/BFile.h"
#include "platform/KrExport.h"

namespace {

constexpr int32_t kBusy = 16386, kDone = 16388;
// The bytes of one picture file read whole for the writer.
constexpr int64_t kMaxPictureBytes = int64_t(256) << 20;
// The largest page side taken from a picture (PDF readers keep pages
// within 14,400 units).
constexpr int32_t kMaxSide = 14400;

// The file's bytes when it is a JPEG or PNG file (null otherwise).
uint8_t* ReadEncoded(const char* path, int32_t* length) {
  *length = 0;
  KrFile* f = KrFileOpen(path, "rb", 0, 1, 0);
  if (f == nullptr) return nullptr;
  uint8_t head[8] = {};
  const int32_t got = KrFileRead(f, head, 8);
  const bool jpeg = got >= 3 && head[0] == 0xFF && head[1] == 0xD8 && head[2] == 0xFF;
  const bool png = got >= 8 && head[0] == 0x89 && head[1] == 'P' && head[2] == 'N' && head[3] == 'G';
  uint8_t* data = nullptr;
  if (jpeg || png) {
    KrFileSeek(f, 0, 2);
    const int64_t size = KrFileTell(f);
    if (size > 0 && size <= kMaxPictureBytes) {
      data = static_cast<uint8_t*>(PdfMem::alloc(size));
      KrFileSeek(f, 0, 0);
      if (data != nullptr && KrFileRead(f, data, int32_t(size)) == int32_t(size)) {
        *length = int32_t(size);
      } else {
        PdfMem::free(data);
        data = nullptr;
      }
    }
  }
  KrFileClose(f);
  return data;
}

}  // namespace

int32_t PdfCreateFromImages(const char* path, int32_t count, const char* const* pictures) {
  KrEngineContext* ctx = KrGetContext();
  if (ctx == nullptr || path == nullptr) return 0;
  KrStatusBlock& st = ctx->m_status;
  const int32_t step = count >= 1 ? (st.nProgressTarget - 5 - st.nProgress) / count : 0;
  st.nActivity = kBusy;
  st.nProgress = std::min(st.nProgress + 5, st.nProgressTarget);
  PdfCheckTimeBudget();
  auto done = [&](int32_t result) {
    st.nProgress = st.nProgressTarget;
    st.nActivity = kDone;
    return result;
  };
  // The output must be a PDF file (the extension compared lower-cased).
  const char* dot = std::strrchr(path, '.');
  std::string ext = dot != nullptr ? dot : "";
  for (char& c : ext) c = char(c >= 'A' && c <= 'Z' ? c + 32 : c);
  if (dot == nullptr || ext.find(".pdf") == std::string::npos) return done(0);
  if (count < 1 || pictures == nullptr) return done(0);
  // The page sizes, and the extent that only grows by a larger picture.
  int32_t shortSide = std::min(ctx->m_nCurScreenWidth, ctx->m_nCurScreenHeight);
  int32_t longSide = std::max(ctx->m_nCurScreenWidth, ctx->m_nCurScreenHeight);
  if (shortSide < 1) shortSide = 612;
  if (longSide < 1) longSide = 792;
  int32_t* sizes = static_cast<int32_t*>(PdfMem::allocArray(int64_t(count) * 2, sizeof(int32_t)));
  if (sizes == nullptr) {
    PdfSetError(-1);
    return done(0);
  }
  for (int32_t i = 0; i < count; ++i) {
    KrImageInfo info;
    int32_t w = shortSide, h = longSide;
    // A header that cannot be read, or one that names a size no page can
    // hold, gives the running extent.
    if (pictures[i] != nullptr && KrImageInfoFromFile(pictures[i], &info) != 0 && info.width > 0 &&
        info.height > 0 && info.width <= kMaxSide && info.height <= kMaxSide) {
      w = info.width, h = info.height;
    }
    sizes[2 * i] = w, sizes[2 * i + 1] = h;
    if (h > longSide && w > shortSide) shortSide = w, longSide = h;
  }
  const std::string temp = path + std::string(".qpk");
  PdfWriterTarget* target = new PdfWriterTarget();
  const int32_t rect[4] = {0, 0, shortSide, longSide};
  if (target == nullptr || !target->beginDocument(temp.c_str(), rect, count)) {
    delete target;
    PdfMem::free(sizes);
    PdfSetError(-1);
    return done(0);
  }
  KrDib* picture = KrDibNew();
  ObjDataAttr options;
  int32_t result = 0;
  KIB_TRY(ctx) {
    bool ok = picture != nullptr;
    for (int32_t i = 0; i < count && ok; ++i) {
      const int32_t page[4] = {0, 0, sizes[2 * i], sizes[2 * i + 1]};
      int32_t length = 0;
      uint8_t* encoded = pictures[i] != nullptr ? ReadEncoded(pictures[i], &length) : nullptr;
      int32_t added = encoded != nullptr
                          ? target->addImagePageData(i + 1, page, encoded, length)
                          : 0;
      PdfMem::free(encoded);
      if (!added) {
        // Through the picture object; one that cannot be read is a white
        // page of its size.
        picture->clear();
        if (pictures[i] == nullptr ||
            !picture->loadFile(pictures[i], 0, page[2], page[3], 0, &options, nullptr)) {
          picture->clear();
          if (picture->create(page[2], page[3], 16) ||
              picture->create(std::min(page[2], 2048), std::min(page[3], 2048), 16)) {
            picture->fill(0xFFFFFF, 255);
          }
        }
        added = target->addImagePage(i + 1, page, picture);
      }
      if (!added) {
        PdfSetError(-1);
        ok = false;
        break;
      }
      ++ctx->m_nPageCounter;
      st.nProgress = std::min(st.nProgress + step, st.nProgressTarget);
      PdfCheckTimeBudget();
    }
    if (ok && target->endDocument(1)) {
      // The rename replaces the old output in one step.
      result = BRename(temp.c_str(), path) == 0 ? 1 : 0;
    } else {
      target->endDocument(0);
    }
    if (result == 0) BRemove(temp.c_str());
  }
  KIB_CATCH(failure) {
    target->endDocument(0);
    BRemove(temp.c_str());
    delete target;
    delete picture;
    PdfMem::free(sizes);
    done(0);
    failure.release();
  }
  delete target;
  delete picture;
  PdfMem::free(sizes);
  return done(result);
}

KR_EXPORT int32_t KrRunImagesToPdfJob(const char* path, int32_t count, const char* const* pictures) {
  KrEngineContext* ctx = KrGetContext();
  if (ctx == nullptr) return 0;
  ctx->m_status.nActivity = 16385;
  ctx->m_status.nStatus = 1;
  ctx->m_nPageCounter = 1;
  ctx->m_status.nProgress = 0;
  ctx->m_status.nProgressTarget = 100;
  // A file must be possible in the temporary folder.
  if (ctx->m_szEngineTempFolder[0] != 0) {
    const std::string probe = std::string(ctx->m_szEngineTempFolder) + "imgtopdf.test";
    KrFile* f = KrFileOpen(probe.c_str(), "wb", 0, 1, 0);
    if (f == nullptr) {
      ctx->m_status.nActivity = 16388;
      return 0;
    }
    KrFileClose(f);
    BRemove(probe.c_str());
  }
  int32_t result = 0;
  KIB_TRY(ctx) { result = PdfCreateFromImages(path, count, pictures); }
  KIB_CATCH(failure) {
    (void)failure;
    result = 0;
  }
  return result;
}

int32_t PdfExportDocument(const char* path, int32_t count, const char* list) {
  if (list == nullptr || count < 0) count = 0;
  count = std::min(count, kPdfFileListMax);
  // Each entry is read only within its own bytes, ended there when the
  // host filled it to the end.
  std::vector<std::string> names;
  std::vector<const char*> pictures;
  names.reserve(size_t(count));
  for (int32_t i = 0; i < count; ++i) {
    const char* entry = list + size_t(i) * kPdfFileListEntryBytes;
    names.emplace_back(entry, strnlen(entry, kPdfFileListEntryBytes));
  }
  for (const std::string& name : names) pictures.push_back(name.c_str());
  return PdfCreateFromImages(path, count, count > 0 ? pictures.data() : nullptr);
}
