// The engine's bookclip record: a clip name and a file path, UTF-8 and
// zero-terminated within their fields. The host's bookclip object carries two
// String fields of the same names.
#pragma once

#include <cstddef>

struct keloBookClip {
  char szClipName[256];
  char szFilePath[1024];
};
static_assert(sizeof(keloBookClip) == 1280, "keloBookClip is 1,280 bytes");
static_assert(offsetof(keloBookClip, szFilePath) == 256, "the path follows the 256-byte name");
