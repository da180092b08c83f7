// KwpHtmlControl: the content of an HTML control frame (type 22). All
// strings are 8-bit, zero-terminated and owned (engine heap).
#pragma once

#include <cstdint>

#include "kwp/base/KwpObject.h"

class KwpHtmlControl : public KwpObject {
 public:
  struct Option {
    char* first;   // owned
    char* second;  // owned
  };

  KwpHtmlControl() = default;
  ~KwpHtmlControl() override;
  KwpHtmlControl(const KwpHtmlControl&) = delete;
  KwpHtmlControl& operator=(const KwpHtmlControl&) = delete;

  // Free the previous string, store a heap copy (null stores none).
  void setName(const char* text);
  void setValue(const char* text);
  // A control of its own with the same name, value, options and size;
  // null without memory.
  KwpHtmlControl* copy() const;

  uint16_t kind = 0;
  uint16_t optionCount = 0;  // entries of options
  char* name = nullptr;      // "iframe" and "frame" for embedded documents
  char* value = nullptr;
  Option* options = nullptr;  // owned array (KrMalloc), handed over by the caller
  // A plug-in's size as its page gave it: pixels, negative for percent.
  int32_t width = 0, height = 0;
};
