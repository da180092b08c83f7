/*
 * Maps placeholder types to frame kinds by table position: a type name becomes its 1-based place
 * in a list, and that number, or a binary type, picks the kind. The two numberings overlap, so
 * fromPptx must tell which one a type came from.
 */
#include "ppt/model/SlidePlaceholder.h"

#include <cstring>

int32_t SlidePptxPlaceholderType(const char* type) {
  if (type == nullptr) return 10;
  // The order is tied to kPptx below: "dt" at index 5 gives type 6, and kPptx[5] gives kind 17.
  static const char* const kNames[] = {"body", "chart", "clipArt", "ctrTitle", "dgm",   "dt",       "ftr", "hdr",
                                       "media", "obj",  "pic",     "sldImg",   "sldNum", "subTitle", "tbl", "title"};
  for (int32_t i = 0; i < 16; ++i) {
    if (std::strcmp(type, kNames[i]) == 0) return i + 1;
  }
  return 0;
}

int32_t SlidePlaceholderCode(int32_t type, bool fromPptx, bool vertical) {
  if (fromPptx) {
    static const int32_t kPptx[16] = {3, 7, 9, 4, 18, 17, 15, 16, 10, 6, 11, 19, 20, 5, 8, 2};
    if (type < 1 || type > 16) return 0;
    // Other types ignore vertical and use the table.
    if (vertical) {
      if (type == 1) return 13;
      if (type == 10) return 14;
      if (type == 16) return 12;
    }
    return kPptx[type - 1];
  }
  static const int32_t kPpt[26] = {2, 3, 4, 5, 19, 3, 17, 20, 15, 16, 19, 3, 2,
                                   3, 4, 5, 12, 13, 6, 7, 8, 9, 1, 10, 14, 11};
  return type >= 1 && type <= 26 ? kPpt[type - 1] : 0;
}

bool SlidePlaceholderIsObject(int32_t type, bool fromPptx) { return fromPptx ? type == 10 : type == 19; }

bool SlidePlaceholderIsPicture(int32_t type, bool fromPptx) { return fromPptx ? type == 11 : type == 26; }
