// Videos on slides (see PaintKwpSlideVideo.h). Outputs are written only
// when the answer is a frame index; the error answers leave the host's
// records as they were.
#include "viewer/slides/PaintKwpSlideVideo.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

#include "common/context/KrHeap.h"
#include "common/text/KrString.h"
#include "common/text/KrUtf8.h"
#include "image/KrOleObject.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/model/frames/KwpFrame.h"
#include "kwp/model/frames/KwpFrameList.h"
#include "kwp/model/document/KwpPage.h"
#include "kwp/layout/OleObject.h"
#include "kwp/layout/OleObjectRecord.h"
#include "kwp/model/caret/KwpView.h"
#include "ppt/PresentationLoader.h"
#include "ppt/pptx/PptxLoader.h"
#include "viewer/state/KrEngineTempFolder.h"
#include "xml_parser/OoxmlPackage.h"

namespace {

// The media record of a frame: the package-part record the presentation
// readers give media (first word 2), its second word the media kind.
constexpr int32_t kMediaRecord = 2;
constexpr int32_t kMediaVideo = 3;

const OleObjectRecord* mediaRecordOf(const KwpFrame* frame) {
  if (frame == nullptr || frame->m_nType != kKwpFrameEmbedded) return nullptr;
  const OleObject* object = static_cast<const OleObject*>(frame->content());
  if (object == nullptr || object->recordClass() != 1) return nullptr;
  return static_cast<const OleObjectRecord*>(object);
}

KwpPage* currentSlide(KwpDoc* doc) {
  return doc != nullptr ? doc->getPageAt(doc->m_view.currentPage) : nullptr;
}

// The frame the queries answer for: the given one, else the only selected
// object. *error gets the answer when there is none.
KwpFrame* chosen(KwpDoc* doc, KwpFrame* frame, int32_t noneAnswer, int32_t* error) {
  if (frame != nullptr) return frame;
  const int32_t count = doc->m_selFrames.getCount();
  if (count > 1) {
    *error = -3;
    return nullptr;
  }
  frame = count == 1 ? doc->m_selFrames.firstItem() : nullptr;
  if (frame == nullptr) *error = noneAnswer;
  return frame;
}

// The package of the presentation the document was opened from, or null
// (a binary presentation's videos are files outside it).
OoxmlPackage* presentationPackage(KwpDoc* doc) {
  auto* loader = dynamic_cast<PresentationLoader*>(doc->m_pPresentationLoader);
  PptxLoader* pptx = loader != nullptr ? loader->pptx() : nullptr;
  return pptx != nullptr ? pptx->package() : nullptr;
}

// The file name's extension of a part name when it is 1 to 8 letters and
// digits, else "bin": nothing of the part's name but that reaches the file.
std::string safeExtension(const std::string& part) {
  const size_t slash = part.find_last_of('/');
  const size_t dot = part.find_last_of('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "bin";
  std::string ext = part.substr(dot + 1);
  if (ext.empty() || ext.size() > 8) return "bin";
  for (char c : ext) {
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return "bin";
  }
  return ext;
}

// Writes the bytes into a new file of the engine's temporary folder, named
// by the frame; the path, or empty with *error set.
std::string writeVideoFile(const uint8_t* bytes, uint32_t size, int32_t frameId, const std::string& ext,
                           int32_t* error) {
  const char* folder = KrEngineTempFolder();
  if (folder == nullptr) {
    *error = 1;
    return std::string();
  }
  for (int32_t attempt = 0; attempt < 16; ++attempt) {
    std::string path = std::string(folder) + "video-" + std::to_string(frameId) +
                       (attempt > 0 ? "-" + std::to_string(attempt) : std::string()) + "." + ext;
    if (path.size() >= static_cast<size_t>(kKrVideoPathBytes)) break;
    // Made new and for the owner only; an existing name (or a link planted
    // under it) is never written through.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      break;
    }
    uint32_t done = 0;
    while (done < size) {
      const ssize_t n = ::write(fd, bytes + done, size - done);
      if (n <= 0) {
        if (n < 0 && errno == EINTR) continue;
        break;
      }
      done += static_cast<uint32_t>(n);
    }
    const bool closed = ::close(fd) == 0;
    if (done == size && closed) return path;
    ::unlink(path.c_str());
    *error = 2;
    return std::string();
  }
  *error = 1;
  return std::string();
}

// The UTF-8 file the host plays for a video record. A name that is no part
// of the presentation's package (a file or address outside it) answers as
// it stands; a part is written once into the engine's temporary folder and
// that file answers from then on. False when taking the part out failed
// (the record keeps why, and later asks answer the same).
bool videoFile(KwpDoc* doc, const KwpFrame* frame, OleObjectRecord* r, std::string* out) {
  const KrString* name = r->name();
  if (r->m_extractedPath.length() > 0) name = &r->m_extractedPath;
  out->clear();
  KrAppendUtf16AsUtf8(out, reinterpret_cast<const uint16_t*>(name->unicode()), static_cast<size_t>(name->length()));
  if (name == &r->m_extractedPath) return true;
  if (r->m_nExtractError != 0) return false;
  OoxmlPackage* package = presentationPackage(doc);
  std::string part = *out;
  if (!part.empty() && part[0] == '/') part.erase(0, 1);
  if (package == nullptr || part.empty() || package->findEntry(part.c_str()) < 0) return true;
  OoxmlPartSource* source = package->findPartSource(*name);
  uint32_t size = 0;
  uint8_t* bytes = source != nullptr ? source->rawData(&size) : nullptr;
  if (bytes == nullptr) {
    r->m_nExtractError = 5;
    return false;
  }
  if (size > kKrVideoExtractMaxBytes) {
    KrFree(bytes);
    r->m_nExtractError = 4;
    return false;
  }
  int32_t error = 0;
  const std::string path = writeVideoFile(bytes, size, frame->m_nId, safeExtension(part), &error);
  KrFree(bytes);
  if (path.empty()) {
    r->m_nExtractError = error;
    return false;
  }
  r->m_extractedPath = KrString(path.c_str());
  *out = path;
  return true;
}

}  // namespace

bool ViewerFrameIsVideo(const KwpFrame* frame) {
  const OleObjectRecord* r = mediaRecordOf(frame);
  return r != nullptr && r->m_nWordA == kMediaRecord && r->m_nWordB == kMediaVideo;
}

KwpFrame* VideoFindFrameAt(KwpDoc* doc, int32_t x, int32_t y) {
  KwpPage* page = currentSlide(doc);
  if (page == nullptr) return nullptr;
  KrPoint p(x, y);
  doc->m_view.screenToDocPoint(page, &p);
  for (KwpFrame* f = doc->m_floatFrames.first(); f != nullptr; f = doc->m_floatFrames.next(f)) {
    if (f->storedPage() != page || !ViewerFrameIsVideo(f)) continue;
    KrRect r = f->m_rect;
    r.normalize();
    if (p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom) return f;
  }
  return nullptr;
}

int32_t ViewerGetSelectedVideoPath(KwpDoc* doc, char* buffer, KwpFrame* frame) {
  if (currentSlide(doc) == nullptr) return -1;
  int32_t error = 0;
  frame = chosen(doc, frame, -1, &error);
  if (frame == nullptr) return error;
  if (frame->m_nType != kKwpFrameEmbedded) return frame->m_nId;
  auto* r = const_cast<OleObjectRecord*>(mediaRecordOf(frame));
  const KrString* name = r != nullptr ? r->name() : nullptr;
  // A record that names no file has nothing the host could play.
  if (!ViewerFrameIsVideo(frame) || name == nullptr || name->length() == 0) return 0;
  std::string utf8;
  if (!videoFile(doc, frame, r, &utf8)) return 0;
  if (buffer != nullptr) {
    // The host's buffer ends the path, never inside a character.
    size_t n = std::min(utf8.size(), static_cast<size_t>(kKrVideoPathBytes - 1));
    if (n < utf8.size()) {
      while (n > 0 && (static_cast<unsigned char>(utf8[n]) & 0xC0) == 0x80) --n;
    }
    std::memcpy(buffer, utf8.data(), n);
    buffer[n] = 0;
  }
  return frame->m_nId;
}

int32_t ViewerGetSelectedVideoRect(KwpDoc* doc, int32_t* left, int32_t* top, int32_t* right,
                                   int32_t* bottom, KwpFrame* frame) {
  if (doc == nullptr || currentSlide(doc) == nullptr) return -3;
  int32_t error = 0;
  frame = chosen(doc, frame, -2, &error);
  if (frame == nullptr) return error;
  if (!ViewerFrameIsVideo(frame)) return -2;
  KrRect r = frame->m_rect;
  doc->m_view.docToScreenRect(frame->getPage(), &r);
  if (left != nullptr) *left = r.left;
  if (top != nullptr) *top = r.top;
  if (right != nullptr) *right = r.right;
  if (bottom != nullptr) *bottom = r.bottom;
  return frame->m_nId;
}

int32_t ViewerGetSlideShowVideoInfo(KwpDoc* doc, int32_t x, int32_t y, int32_t* left,
                                    int32_t* top, int32_t* right, int32_t* bottom, char* buffer) {
  if (doc == nullptr) return 0;
  KwpFrame* frame = doc->m_view.frameAtScreenPoint(KrPoint(x, y), false, 0);
  if (frame == nullptr) return 0;
  // A frame laid over a video stands for the video beneath it; with none
  // there the selection answers.
  if (!ViewerFrameIsVideo(frame)) {
    if (frame->m_nVideoCover == 0) return 0;
    frame = VideoFindFrameAt(doc, x, y);
  }
  ViewerGetSelectedVideoRect(doc, left, top, right, bottom, frame);
  return ViewerGetSelectedVideoPath(doc, buffer, frame);
}
