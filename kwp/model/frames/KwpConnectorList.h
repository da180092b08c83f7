// KwpConnectorList: the connectors of a frame. Items are freed to the engine
// heap only while the list's auto-delete flag is set.
#pragma once

#include "common/context/KrList.h"
#include "kwp/base/KwpHeapNew.h"

class KwpConnectorList : public KrList {
 public:
  KWP_ENGINE_HEAP_NEW

  KwpConnectorList() = default;
  // The list's own deleteItem must run for the items still held.
  ~KwpConnectorList() override { clear(); }
  KwpConnectorList(const KwpConnectorList&) = delete;
  KwpConnectorList& operator=(const KwpConnectorList&) = delete;
};
