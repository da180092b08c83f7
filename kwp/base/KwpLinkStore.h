// KwpLinkStore: the view's two drawing records and a string, with the
// document's hyperlink list embedded. The view fills the drawing records.
#pragma once

#include "common/text/KrString.h"
#include "kwp/base/KwpHyperlinkList.h"

class KwpLinkStore {
 public:
  KwpLinkStore() = default;
  ~KwpLinkStore() = default;
  KwpLinkStore(const KwpLinkStore&) = delete;
  KwpLinkStore& operator=(const KwpLinkStore&) = delete;

  void clear() {
    m_text = KrString();
    m_hyperlinks.clear();
  }

  KrString m_text;
  KwpHyperlinkList m_hyperlinks;
};
