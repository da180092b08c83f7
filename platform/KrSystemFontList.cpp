#include "platform/KrSystemFontList.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Latin, Greek and Cyrillic first: the first face is the engine's default
// face. Then Chinese, Japanese and Korean, Thai and Arabic, then the STIX
// faces equations are set in.
const char kDefaultList[] =
    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf:"
    "/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf:"
    "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf:"
    "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc:"
    "/usr/share/fonts/opentype/tlwg/Loma.otf:"
    "/usr/share/fonts/opentype/fonts-hosny-amiri/Amiri-Regular.ttf:"
    "/usr/share/fonts/opentype/stix/STIXGeneral-Regular.otf:"
    "/usr/share/fonts/opentype/stix/STIXGeneral-Italic.otf:"
    "/usr/share/fonts/opentype/stix/STIXGeneral-Bold.otf:"
    "/usr/share/fonts/opentype/stix/STIXGeneral-BoldItalic.otf";

std::string& Override() {
  static std::string value;
  return value;
}
bool gHasOverride = false;

}  // namespace

void KrSystemFontListSet(const char* list) {
  gHasOverride = list != nullptr;
  Override() = list != nullptr ? list : "";
}

int32_t KrSystemFontListGet(char* slots, int32_t maxCount, int32_t slotBytes) {
  if (slots == nullptr || maxCount <= 0 || slotBytes <= 1) return 0;
  std::string list;
  if (gHasOverride) {
    list = Override();
  } else if (const char* env = std::getenv("KR_SYSTEM_FONTS")) {
    list = env;
  }
  if (list.empty()) list = kDefaultList;
  int32_t n = 0;
  size_t start = 0;
  while (start <= list.size() && n < maxCount) {
    size_t end = list.find(':', start);
    if (end == std::string::npos) end = list.size();
    const std::string path = list.substr(start, end - start);
    start = end + 1;
    if (path.empty() || path.size() >= static_cast<size_t>(slotBytes)) continue;
    if (access(path.c_str(), R_OK) != 0) continue;
    char* slot = slots + static_cast<size_t>(n) * static_cast<size_t>(slotBytes);
    std::memcpy(slot, path.c_str(), path.size() + 1);
    ++n;
  }
  return n;
}
