// KwpHtmlHelper: the HTML import helper that the document keeps. The HTML importer
// fills this in.
#pragma once

#include <cstdint>

#include "common/text/KrString.h"

class KwpHtmlHelper {
 public:
  KwpHtmlHelper() : m_charset("ks_c_5601-1987") {}
  ~KwpHtmlHelper() = default;
  KwpHtmlHelper(const KwpHtmlHelper&) = delete;
  KwpHtmlHelper& operator=(const KwpHtmlHelper&) = delete;

  KrString m_charset;
};
