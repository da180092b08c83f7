// KwpTextLayoutDefaults: the defaults that a new document takes from the
// engine's text-layout state: the default section list, the default page
// size, two default page formats, the default character and paragraph
// records and the default font name.
//
// The engine context has no slot for the text-layout state yet: the loading
// session registers the defaults here for its context (setCurrent); without
// one a document uses built-in defaults.
#pragma once

#include "common/text/KrString.h"
#include "kwp/base/KwpCharProps.h"
#include "kwp/base/KwpHeapNew.h"
#include "kwp/model/document/KwpPageProps.h"
#include "kwp/base/KwpPageSize.h"
#include "kwp/model/text/KwpParaProps.h"
#include "kwp/model/document/KwpRangeList.h"

class TextLayoutState;

class KwpTextLayoutDefaults {
 public:
  KWP_ENGINE_HEAP_NEW

  KwpTextLayoutDefaults() { pageSize.init(); }
  virtual ~KwpTextLayoutDefaults() = default;
  // The full text-layout state when these defaults are part of one.
  virtual TextLayoutState* layoutState() { return nullptr; }
  KwpTextLayoutDefaults(const KwpTextLayoutDefaults&) = delete;
  KwpTextLayoutDefaults& operator=(const KwpTextLayoutDefaults&) = delete;

  static KwpTextLayoutDefaults* current();
  static void setCurrent(KwpTextLayoutDefaults* defaults);

  KwpRangeList sections;
  KwpPageSize pageSize;
  KwpPageProps pageFormats[2];
  KwpCharProps defaultChar;
  KwpParaProps defaultPara;
  KrString defaultFontName;  // null: none
};
