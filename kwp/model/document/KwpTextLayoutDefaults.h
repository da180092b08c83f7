// KwpTextLayoutDefaults: the defaults that a new document takes from the
// engine's text-layout state: the default section list, the default page
// size, two default page formats, the default character and paragraph
// records and the default font name.
//
// The defaults live in the engine context's layout-state slot, which the
// loading session fills (setCurrent writes the slot of the current
// context); without them a document uses built-in defaults.
#pragma once

#include "common/text/KrString.h"
#include "kwp/base/KwpBinding.h"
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

  // The current context's defaults (null without a context or defaults).
  static KwpTextLayoutDefaults* current();
  static void setCurrent(KwpTextLayoutDefaults* defaults);

  KwpRangeList sections;
  KwpPageSize pageSize;
  KwpBinding binding;
  KwpPageProps pageFormats[2];
  KwpCharProps defaultChar;
  KwpParaProps defaultPara;
  KrString defaultFontName;  // null: none
};
