// XmlReader: the SAX-style reader through which every XML part is read. It
// feeds expat 10,240-byte chunks from a KrIODevice and turns expat's element
// and character callbacks into calls on XmlHandler objects. Each open element
// has a record (flags and a handler binding); a handler may hand an element's
// subtree to another handler by replacing the binding at its start tag.
// Character data is collected per element and delivered once, at the end tag.
// A parse can be stopped, or suspended from a callback and resumed later.
//
// expat runs on the engine heap, with no external-entity or DTD handler and
// its amplification (billion laughs) protection left on. No C++ exception
// crosses expat: one thrown by a handler stops the parser and is thrown
// again once expat has returned.
#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>

class KrIODevice;
class XmlHandler;
class XmlReader;
struct XML_ParserStruct;

// Element record flags.
enum : uint8_t {
  kXmlSkip = 1,       // no callback for the element's end nor anything inside it
  kXmlAlwaysEnd = 2,  // the end callback is made even without text
};

struct XmlHandlerBinding {
  XmlHandler* handler;  // may be null
  uintptr_t user1;      // the handler's own words; the reader only copies them
  uintptr_t user2;
};

struct XmlElementInfo {
  const char* name;          // qualified name as written (prefix included), UTF-8
  const char** attributes;   // start tag: name/value pairs ending in a null name; end tag: null
  const char* text;          // end tag: the collected text, NUL-terminated
  int32_t textLength;
};

struct XmlCallbackFrame {
  XmlElementInfo* element;
  uint8_t flags;               // start tag: the new element's flags (the handler may set them)
  void* userData;              // the context's userData
  XmlHandlerBinding binding;   // start: the parent's (replaceable); end: the element's own
};

class XmlHandler {
 public:
  virtual ~XmlHandler() = default;
  // The results of both callbacks are ignored.
  virtual int32_t CallbackStartElement(XmlCallbackFrame* frame) = 0;
  virtual int32_t CallbackEndElement(XmlCallbackFrame* frame) { return 1; }

  // For a handler whose context word is set (incremental parses). The first
  // two answer whether expat accepted; without a parser they do nothing.
  bool stopParsing();
  bool suspendParsing();
  int32_t resumeParsing();
  // Frees the kept parse: the stream's buffer, the stream, the parser and the
  // context (all engine-heap objects made by the package layer).
  void endIncrementalParse();

  XmlReader* m_pContext = nullptr;  // owned only by an incremental parse
};

struct XmlElementRecord {
  uint8_t flags;
  XmlHandlerBinding binding;
};

class XmlReader {
 public:
  static constexpr int32_t kChunk = 10240;
  static constexpr int32_t kInlineText = 8192;
  static constexpr int32_t kInlineRecords = 64;
  static constexpr int32_t kMaxDepth = 10000;

  // Clears the whole context (no parser). For a freshly allocated context.
  static void reset(XmlReader* context);
  // Reads `stream` (null: the stored one) to its end: true when the input
  // ended or the parse is suspended, false when the parser cannot be made or
  // the parse fails.
  static bool parse(KrIODevice* stream, const XmlHandlerBinding* binding, XmlReader* context);
  // 0 input ended, 1 suspended, -1 failure.
  static int32_t parseStream(XML_ParserStruct* parser, KrIODevice* stream);
  // 1 suspended again at once, 0 expat refuses, else parseStream of the rest.
  static int32_t resume(XML_ParserStruct* parser, KrIODevice* stream);
  // Frees the parser and clears the context; the caller then frees it.
  static void release(XmlReader* context);

  void init(const XmlHandlerBinding* binding);

  XML_ParserStruct* parser = nullptr;
  void* userData = nullptr;
  int32_t depth = 0;
  KrIODevice* stream = nullptr;  // borrowed
  XmlElementInfo elementInfo = {};
  char inlineText[kInlineText];
  int32_t inlineLength = 0;
  char* overflowText = nullptr;  // engine heap
  size_t overflowLength = 0;
  size_t overflowCapacity = 0;
  XmlElementRecord inlineRecords[kInlineRecords];
  XmlElementRecord* records = inlineRecords;  // inlineRecords or an engine-heap block
  int32_t recordCapacity = kInlineRecords;
  uint8_t finished = 0;  // the final buffer was handed to expat
  // Thrown by a handler, rethrown once expat has returned (rare: off the heap).
  std::exception_ptr* pending = nullptr;

 private:
  static void onStartElement(void* context, const char* name, const char** attributes);
  static void onEndElement(void* context, const char* name);
  static void onCharacterData(void* context, const char* text, int length);
  void startElement(const char* name, const char** attributes);
  void endElement(const char* name);
  void characterData(const char* text, int length);
  bool growRecords(int32_t needed);
  void discardText();
  void freeRecords();
  void fail();
  void rethrowPending();
};
