#include "html/HtmlClipImage.h"

#include <sys/stat.h>

#include <atomic>
#include <new>

#include "image/KrDib.h"
#include "kwp/model/frames/KwpFrame.h"
#include "kwp/model/frames/KwpFrameImage.h"

namespace {

std::atomic<int32_t> g_clipImageCounter{1000};

}  // namespace

std::string HtmlClipImageName() { return "clipimg" + std::to_string(++g_clipImageCounter) + ".png"; }

bool HtmlRenderFramePng(KwpFrame* frame, const char* path) {
  if (frame == nullptr || path == nullptr) return false;
  const int32_t w = frame->m_rect.right - frame->m_rect.left, h = frame->m_rect.bottom - frame->m_rect.top;
  // A picture of a page's size at most.
  if (w <= 0 || h <= 0 || w > 31680 || h > 31680) return false;
  KrDib image;
  try {
    if (KwpRenderFrameToImage(frame, &image, 96) == 0) return false;
  } catch (const std::bad_alloc&) {
    return false;
  }
  int32_t width = 0, height = 0;
  if (image.saveToFile(path, &width, &height, 3) == 0) return false;
  // The save answers for the encoder; the file must also be there.
  struct stat st;
  return ::stat(path, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0;
}
