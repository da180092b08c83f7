// Fields of the view record used by the format previews: the two sample
// images, owned, made by each request and released once the host has them.
#pragma once

class KrDib;

struct KrDocViewPreviewFields {
  KrDib* m_pTextPreview = nullptr;    // character and cell samples
  KrDib* m_pBorderPreview = nullptr;  // border samples
};
