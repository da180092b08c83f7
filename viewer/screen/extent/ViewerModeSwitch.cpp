// Leaving the continuous word-processor view, native documents, image
// information and the fitting of page images before they are cached.
#include "viewer/screen/extent/ViewerModeSwitch.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "common/context/KrEngineContext.h"
#include "common/context/KrHeap.h"
#include "common/geometry/KrMath.h"
#include "common/streams/KrRecordFile.h"
#include "common/text/KrString.h"
#include "image/ImageInfoSeam.h"
#include "image/KrDib.h"
#include "kwp/records/KrObjectList.h"
#include "kwp/records/KrRecordView.h"
#include "kwp/model/document/KwpDoc.h"
#include "viewer/screen/commands/KrCommandSeams.h"
#include "viewer/state/KrContextAccess.h"
#include "viewer/state/KrDocView.h"
#include "viewer/screen/session/PaintKwp.h"
#include "viewer/screen/extent/RecordNeeds.h"
#include "viewer/screen/extent/ViewerExtent.h"
#include "viewer/screen/cache/ViewerPageFrame.h"
#include "viewer/screen/cache/ViewerProperties.h"

// Page 0 stands for the pages now visible. Nothing happens without a document or the keep-zoom
// flag, nor in modes 1 and 4; since the switch itself ends in mode 1, a second call changes
// nothing.
void ViewerSwitchToSinglePage(KrDocView* view, int32_t page) {
  KwpDoc* doc = KwpDoc::current();
  if (!view || !doc || !ViewerGetKeepZoomFlag()) return;
  const int32_t mode = ViewerKwpScreenMode();
  if (mode == 1 || mode == 4) return;
  KwpView& layout = doc->m_view;
  const int32_t fit = GetFitZoom_KWP(view, 1);
  // A zoom above the fit is kept and copied to the view, any other is replaced by the fit. The
  // view's zoom has to be settled here because the scroll test and the scaling below both read it.
  if (fit < layout.zoom) {
    view->m_nZoom = layout.zoom;
  } else {
    layout.setZoom(fit, false);
    view->m_nZoom = fit;
  }
  int32_t first = page, last = page;
  if (page == 0) {
    first = layout.firstVisiblePage;
    last = layout.lastVisiblePage;
  }
  // True just when the fit zoom was taken above; a larger zoom keeps its sideways scroll.
  if (fit >= view->m_nZoom) {
    layout.scrollX = 0;
    view->m_nScrollX = 0;
  }
  // Only one page gives an origin to measure from. With page 0 and several pages visible, `top`
  // stays null and both vertical offsets are reset to zero.
  const KwpCanvasPoint* top = first == last ? layout.pagePos(first) : nullptr;
  if (top && top->y < layout.scrollY) {
    // Keep the offset inside the page.
    const int64_t offset = layout.scrollY - top->y;
    layout.scrollY = offset;
    // Scales the layout's offset to the view's by resolution and zoom: 1440 at resolution 96 and
    // zoom 10000 gives 1440 * 960000 / 14400000 = 96. The 64-bit offset is capped first so that
    // the narrowing cast cannot wrap.
    view->m_nScrollY = KrMulDiv(static_cast<int32_t>(std::min<int64_t>(offset, 0x7FFFFFFF)),
                                int32_t{view->m_nResY} * view->m_nZoom, 14400000);
  } else {
    layout.scrollY = 0;
    view->m_nScrollY = 0;
  }
  const int32_t current = page != 0 ? page : first;
  view->m_nCurPage = current;
  view->m_nStepWord = 0;
  // The visible range shrinks to the one page and the mode is set before the extent is updated, so
  // the update finds the new state.
  layout.firstVisiblePage = layout.lastVisiblePage = layout.currentPage = current;
  ViewerKwpSetScreenMode(1);
  layout.updateDocExtent();
}

// Needs a document model already attached to the view; it fills that model and does not create
// one.
int32_t ViewerLoadNativeDocument(KrDocView* view) {
  KrEngineContext* ctx = KrGetContext();
  if (!view || !ctx || !view->m_pDocModel) return 0;
  const char* path = ctx->m_docOptions.szPath;
  if (!path[0]) return 0;
  KrRecordFile file(KrString(path), 0);
  if (!file.device()) return 0;
  int32_t length = 0;
  uint8_t* data = file.documentBlock(&length);
  if (!data) return 0;
  auto* model = static_cast<KrRecordView*>(view->m_pDocModel);
  const int32_t built = ViewerBuildRecordView(model, data, length);
  // The block is this function's to free, and it goes before the result is tested so that a failed
  // build releases it too.
  KrFree(data);
  if (!built) return 0;
  model->pageCount = view->m_nPageCount;
  model->name = KrString(path);
  model->sourcePath = KrString(path);
  return 1;
}

int32_t ViewerLoadObjectLists(KrDocView* view) {
  if (!view) return 0;
  // The view kind is tested first: kinds 1 and 3 answer 0 whatever the document kind. Other views
  // of a non-zero document kind answer 1 without collecting lists.
  if (view->m_nViewKind == 1 || view->m_nViewKind == 3) return 0;
  if (view->m_wDocKind != 0) return 1;
  KrObjectList* lists[256] = {};
  // The reported count is capped at the array's size, so the loop stays inside `lists`.
  const int32_t count = std::min(ViewerModelObjectLists(view, lists, 256), 256);
  if (count <= 0) return 0;
  for (int32_t i = 0; i < count; ++i) {
    if (lists[i]) ViewerAddObjectList(view, lists[i]);
  }
  return 1;
}

int32_t ViewerGetImageInfo(KrDocView* view, int32_t* kind, int32_t* width, int32_t* height,
                           int32_t* dpiX, int32_t* dpiY) {
  KrEngineContext* ctx = KrGetContext();
  if (!view || !ctx || view->m_wDocKind != 16) return 0;
  ImageFileInfo info;
  if (!ImageGetInfoFromFile(ctx->m_docOptions.szPath, "rb", &info)) return 0;
  // Outputs are written only after the file was read, and a null pointer skips that value.
  if (kind) *kind = info.kind;
  if (width) *width = info.width;
  if (height) *height = info.height;
  if (dpiX) *dpiX = info.dpiX;
  if (dpiY) *dpiY = info.dpiY;
  return 1;
}

// The export hands out the picture's kind, width and height; a document that
// is no picture leaves them as they were.
KR_EXPORT void KrGetImageInfo(int32_t* kind, int32_t* width, int32_t* height) {
  int32_t k = 0, w = 0, h = 0, dpiX = 0, dpiY = 0;
  if (ViewerGetImageInfo(KrGetDocument(), &k, &w, &h, &dpiX, &dpiY) == 0) return;
  if (kind != nullptr) *kind = k;
  if (width != nullptr) *width = w;
  if (height != nullptr) *height = h;
}

namespace {

// A nearest-neighbour copy of a 16, 24 or 32-bit image at w x h, or null.
KrDib* ScaledCopy(const KrDib* image, int32_t w, int32_t h) {
  const int32_t bits = image->bitCount();
  if (bits != 16 && bits != 24 && bits != 32) return nullptr;
  int32_t sw = 0, sh = 0;
  image->size(&sw, &sh);
  const uint8_t* src = image->bits();
  if (!src || sw < 1 || sh < 1) return nullptr;
  KrDib* copy = nullptr;
  try {
    copy = new KrDib();
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  if (!copy->create(w, h, bits) || !copy->bits()) {
    delete copy;
    return nullptr;
  }
  const int32_t bpp = bits / 8;
  uint8_t* dst = copy->bits();
  for (int32_t y = 0; y < h; ++y) {
    // Rounding down keeps the source row below `sh`: from 100 rows to 40, row 39 reads 39 * 100 /
    // 40 = 97. Columns work alike.
    const int64_t sy = int64_t{y} * sh / h;
    const uint8_t* row = src + sy * sw * bpp;
    uint8_t* out = dst + int64_t{y} * w * bpp;
    for (int32_t x = 0; x < w; ++x) {
      std::memcpy(out + int64_t{x} * bpp, row + (int64_t{x} * sw / w) * bpp, bpp);
    }
  }
  return copy;
}

// Moves the copy's pixels into `image` (a block of its own).
int32_t Adopt(KrDib* image, const KrDib* copy) {
  const int32_t bytes = copy->dibSize();
  if (bytes <= 0) return 0;
  // A separate block is needed because the caller deletes the copy straight afterwards.
  auto* block = static_cast<KrBitmapInfoHeader*>(KrMalloc(bytes));
  if (!block) return 0;
  std::memcpy(block, copy->dib(), static_cast<size_t>(bytes));
  return image->setDib(block);
}

}  // namespace

int32_t ViewerFitPageImage(KrDocView* view, KrDib* image) {
  if (!view || !image || !image->dib()) return 0;
  const int32_t zoom = ViewerGetFitZoom(view, 0);
  const int32_t pw = ViewerGetPageWidth(view, zoom, 0);
  const int32_t ph = ViewerGetPageHeight(view, zoom, 0);
  int32_t iw = 0, ih = 0;
  image->size(&iw, &ih);
  int32_t w = std::max(iw, 10), h = std::max(ih, 10);
  // A page whose size is not known yet does not shrink the image to nothing.
  if (pw > 0 && pw < w) w = pw;
  if (ph > 0 && ph < h) h = ph;
  // The longer side becomes 3000 and the other follows in proportion, but never below 1: 4000 x
  // 2000 becomes 3000 x 1500.
  if (w > 3000 || h > 3000) {
    if (w >= h) {
      h = std::max(KrMulDiv(h, 3000, w), 1);
      w = 3000;
    } else {
      w = std::max(KrMulDiv(w, 3000, h), 1);
      h = 3000;
    }
  }
  const ViewerProperties* props = ViewerGetProperties();
  const bool recompress = props->bCompressImages[0] != 0 && props->bCompressImages[1] != 0;
  // Each failed round halves both sides and scales again from `image`, not from the previous copy.
  // The loop ends with 0 once a side reaches zero, which is also how an unsupported bit depth
  // ends.
  while (w > 0 && h > 0) {
    KrDib* copy = (w == iw && h == ih) ? nullptr : ScaledCopy(image, w, h);
    KrDib* candidate = copy ? copy : ((w == iw && h == ih) ? image : nullptr);
    bool ok = candidate != nullptr;
    if (ok && recompress) {
      // With a known page width, `w` is at most `pw`, so quality runs from 70 at full width down
      // to the floor of 60: 900 of 1000 gives 63, 500 gives 60.
      const int32_t quality = std::max(pw > 0 ? 70 * w / pw : 70, 60);
      ok = KrDibRecompress(candidate, quality) == 1;
    }
    if (ok) {
      // No copy means the image itself was the candidate, so nothing has to be moved.
      if (!copy) return 1;
      const int32_t adopted = Adopt(image, copy);
      delete copy;
      return adopted;
    }
    delete copy;
    w /= 2;
    h /= 2;
  }
  return 0;
}
