/*
 * Runs expat over a stream and keeps a stack of per-element records, so that a start or end tag
 * reaches the handler bound in the record one level up. The path is parse, then parseStream, which
 * pulls chunks; expat calls the static callbacks, and these forward to startElement, characterData
 * and endElement on the context. All state lives in that context: depth, records, collected text,
 * pending exception. After a suspension, resume finishes the interrupted buffer and goes back to
 * parseStream. A context can serve several parses in turn, since parse clears it and reuses its
 * parser; release ends that.
 */
#include "xml_parser/XmlReader.h"

#include <expat.h>

#include <cstring>
#include <new>

#include "common/context/KrHeap.h"
#include "common/streams/KrIODevice.h"
#include "common/streams/KrMemStream.h"
#include "common/context/KrSetErrorCode.h"

namespace {

// The largest length that the int32_t textLength given to handlers can carry.
constexpr size_t kMaxText = 0x7FFFFFFF;

// KrMalloc takes an int32_t, so a request of 0x80000000 bytes would turn negative in the cast.
// Such sizes are answered with null, which expat treats as out of memory.
void* HeapMalloc(size_t size) {
  return size <= 0x7FFFFFFF ? KrMalloc(static_cast<int32_t>(size)) : nullptr;
}
void* HeapRealloc(void* p, size_t size) {
  return size <= 0x7FFFFFFF ? KrRealloc(p, static_cast<int32_t>(size)) : nullptr;
}
void HeapFree(void* p) { KrFree(p); }

const XML_Memory_Handling_Suite kHeapSuite = {HeapMalloc, HeapRealloc, HeapFree};

}  // namespace

// ---- context ----------------------------------------------------------------

void XmlReader::reset(XmlReader* context) {
  context->parser = nullptr;
  context->userData = nullptr;
  context->stream = nullptr;
  context->init(nullptr);
}

void XmlReader::freeRecords() {
  if (records != inlineRecords && records != nullptr) KrFree(records);
  records = inlineRecords;
  recordCapacity = kInlineRecords;
}

void XmlReader::discardText() {
  if (overflowText != nullptr) KrFree(overflowText);
  overflowText = nullptr;
  overflowLength = 0;
  overflowCapacity = 0;
  inlineLength = 0;
  inlineText[0] = '\0';
}

// With a binding, the parser, userData and stream survive, so a caller can set them before parse.
// With null they are dropped too, but not freed: whoever passes null must have dealt with the
// parser first.
void XmlReader::init(const XmlHandlerBinding* binding) {
  depth = 0;
  discardText();
  freeRecords();
  std::memset(inlineRecords, 0, sizeof inlineRecords);
  elementInfo = XmlElementInfo{};
  finished = 0;
  delete pending;
  pending = nullptr;
  if (binding != nullptr) {
    // Slot 0 stands in for the root's parent until the root's start tag has been handled.
    records[0].binding = *binding;
  } else {
    parser = nullptr;
    userData = nullptr;
    stream = nullptr;
  }
}

void XmlReader::release(XmlReader* context) {
  // Must come before init(nullptr), which would forget the pointer and leak the parser. The stream
  // is only forgotten here, not deleted.
  if (context->parser != nullptr) XML_ParserFree(context->parser);
  context->parser = nullptr;
  context->init(nullptr);
}

// XML_FALSE makes the stop final: expat returns an error status and parseStream answers -1.
void XmlReader::fail() { XML_StopParser(parser, XML_FALSE); }

void XmlReader::rethrowPending() {
  if (pending == nullptr) return;
  // rethrow_exception does not return, so the holder is copied, deleted and cleared first.
  // Otherwise it would leak and be thrown again after the next expat call.
  std::exception_ptr thrown = *pending;
  delete pending;
  pending = nullptr;
  std::rethrow_exception(thrown);
}

namespace {

// Keeps the first exception a handler threw; expat is stopped at once.
void Keep(XmlReader* reader) {
  // If this small allocation fails, the exception itself is lost, but the parse still stops and
  // ends as a failure.
  if (reader->pending == nullptr) reader->pending = new (std::nothrow) std::exception_ptr(std::current_exception());
  XML_StopParser(reader->parser, XML_FALSE);
}

}  // namespace

// The element stack grows geometrically up to kMaxDepth levels.
bool XmlReader::growRecords(int32_t needed) {
  if (needed <= recordCapacity) return true;
  if (needed > kMaxDepth) return false;
  int64_t capacity = static_cast<int64_t>(recordCapacity) * 2;
  if (capacity < needed) capacity = needed;
  if (capacity > kMaxDepth) capacity = kMaxDepth;
  const size_t bytes = static_cast<size_t>(capacity) * sizeof(XmlElementRecord);
  XmlElementRecord* grown = static_cast<XmlElementRecord*>(KrMalloc(static_cast<int32_t>(bytes)));
  if (grown == nullptr) return false;
  std::memset(grown, 0, bytes);
  std::memcpy(grown, records, static_cast<size_t>(recordCapacity) * sizeof(XmlElementRecord));
  if (records != inlineRecords) KrFree(records);
  records = grown;
  recordCapacity = static_cast<int32_t>(capacity);
  return true;
}

// ---- feeding ----------------------------------------------------------------

bool XmlReader::parse(KrIODevice* stream, const XmlHandlerBinding* binding, XmlReader* context) {
  // A missing binding becomes an empty one, because init(nullptr) would discard the parser that is
  // about to be reused.
  XmlHandlerBinding none = {nullptr, 0, 0};
  context->init(binding != nullptr ? binding : &none);
  if (context->parser != nullptr) {
    XML_ParserReset(context->parser, nullptr);
  } else {
    context->parser = XML_ParserCreate_MM(nullptr, &kHeapSuite, nullptr);
    if (context->parser == nullptr) return false;
  }
  // XML_ParserReset clears the user data and handlers, so they are set again for a reused parser
  // as well as for a new one.
  XML_SetUserData(context->parser, context);
  XML_SetElementHandler(context->parser, onStartElement, onEndElement);
  XML_SetCharacterDataHandler(context->parser, onCharacterData);
  if (stream != nullptr) context->stream = stream;
  // A suspended parse gives 1 and so counts as success; the caller has to keep the context and
  // stream for resume.
  return parseStream(context->parser, context->stream) != -1;
}

int32_t XmlReader::parseStream(XML_ParserStruct* parser, KrIODevice* stream) {
  if (parser == nullptr || stream == nullptr) return -1;
  XmlReader* context = static_cast<XmlReader*>(XML_GetUserData(parser));
  int32_t count;
  do {
    void* buffer = XML_GetBuffer(parser, kChunk);
    if (buffer == nullptr) return -1;
    count = stream->readBlock(buffer, kChunk);
    if (count < 0) return -1;
    // Set before expat runs, because a callback may suspend inside this last buffer. resume then
    // knows that nothing is left to read.
    if (count == 0) context->finished = 1;
    const XML_Status status = XML_ParseBuffer(parser, count, count == 0);
    // Checked before the status: a handler's exception also shows up as XML_STATUS_ERROR, and
    // returning -1 first would swallow it.
    context->rethrowPending();
    if (status == XML_STATUS_ERROR) return -1;
    if (status == XML_STATUS_SUSPENDED) return 1;
  } while (count != 0);
  return 0;
}

int32_t XmlReader::resume(XML_ParserStruct* parser, KrIODevice* stream) {
  if (parser == nullptr) return 0;
  XmlReader* context = static_cast<XmlReader*>(XML_GetUserData(parser));
  const XML_Status status = XML_ResumeParser(parser);
  context->rethrowPending();
  if (status == XML_STATUS_SUSPENDED) return 1;
  // Covers both a parser that was not suspended and an error in the rest of the buffer, so 0 alone
  // does not prove that the document was complete.
  if (status == XML_STATUS_ERROR) return 0;
  // The suspended buffer was the final one: the document is complete.
  if (context->finished) return 0;
  return parseStream(parser, stream);
}

// ---- callbacks ----------------------------------------------------------------

void XmlReader::onStartElement(void* context, const char* name, const char** attributes) {
  XmlReader* reader = static_cast<XmlReader*>(context);
  try {
    reader->startElement(name, attributes);
  } catch (...) {
    Keep(reader);
  }
}

void XmlReader::onEndElement(void* context, const char* name) {
  XmlReader* reader = static_cast<XmlReader*>(context);
  try {
    reader->endElement(name);
  } catch (...) {
    Keep(reader);
  }
}

void XmlReader::onCharacterData(void* context, const char* text, int length) {
  static_cast<XmlReader*>(context)->characterData(text, length);
}

void XmlReader::startElement(const char* name, const char** attributes) {
  // Deeper than the stack may grow: the parse fails, nothing is written past it.
  if (!growRecords(depth + 1)) {
    fail();
    return;
  }
  elementInfo.name = name;
  elementInfo.attributes = attributes;
  const XmlElementRecord& parent = records[depth > 0 ? depth - 1 : 0];
  XmlCallbackFrame frame;
  frame.element = &elementInfo;
  // Only the skip bit is inherited, so a parent with flags 3 gives its child 1. Skipping thus
  // spreads down the whole subtree, while kXmlAlwaysEnd has to be set for each element.
  frame.flags = parent.flags & kXmlSkip;
  frame.userData = userData;
  // A handler that leaves the binding alone passes its own on to the element's children.
  frame.binding = parent.binding;
  if (!(parent.flags & kXmlSkip) && parent.binding.handler != nullptr) {
    parent.binding.handler->CallbackStartElement(&frame);
  }
  XmlElementRecord& record = records[depth];
  record.flags = frame.flags;
  record.binding = frame.binding;
  // Text seen before a child's start tag is dropped. For <a>x<b>y</b>z</a>, b ends with "y" and a
  // ends with "z".
  discardText();
  ++depth;
}

// Expat may deliver one run of text in several pieces, so each call appends. The text stays
// NUL-terminated after every successful append.
void XmlReader::characterData(const char* text, int length) {
  if (length <= 0) return;
  const size_t added = static_cast<size_t>(length);
  if (overflowText == nullptr) {
    const size_t total = static_cast<size_t>(inlineLength) + added;
    // Strictly less, to leave room for the NUL: 8000 held plus 191 gives 8191 and stays inline,
    // while plus 192 gives 8192 and moves to the heap.
    if (total < static_cast<size_t>(kInlineText)) {
      std::memcpy(inlineText + inlineLength, text, added);
      inlineLength = static_cast<int32_t>(total);
      inlineText[inlineLength] = '\0';
      return;
    }
    // Past the inline buffer: an overflow buffer, grown geometrically.
    size_t capacity = total * 2;
    if (capacity < total + kInlineText) capacity = total + kInlineText;
    if (capacity > kMaxText + 1) capacity = kMaxText + 1;
    if (total > kMaxText) {
      fail();
      return;
    }
    overflowText = static_cast<char*>(HeapMalloc(capacity));
    if (overflowText == nullptr) {
      KrSetErrorCode(-1);  // out of memory: the reader's callers report it as such
      fail();
      return;
    }
    overflowCapacity = capacity;
    std::memcpy(overflowText, inlineText, static_cast<size_t>(inlineLength));
    std::memcpy(overflowText + inlineLength, text, added);
    overflowLength = total;
    overflowText[total] = '\0';
    return;
  }
  const size_t total = overflowLength + added;
  if (total > kMaxText) {
    fail();
    return;
  }
  // The extra one is the NUL. With a capacity of 16384, a total of 16384 needs 16385 bytes, so the
  // buffer doubles to 32768.
  if (total + 1 > overflowCapacity) {
    size_t capacity = overflowCapacity * 2;
    if (capacity < total + 1) capacity = total + 1;
    if (capacity > kMaxText + 1) capacity = kMaxText + 1;
    // The result goes to a separate pointer so that on failure overflowText still owns the old
    // block, which discardText frees later.
    char* grown = static_cast<char*>(HeapRealloc(overflowText, capacity));
    if (grown == nullptr) {
      KrSetErrorCode(-1);
      fail();
      return;
    }
    overflowText = grown;
    overflowCapacity = capacity;
  }
  std::memcpy(overflowText + overflowLength, text, added);
  overflowLength = total;
  overflowText[total] = '\0';
}

void XmlReader::endElement(const char* name) {
  if (depth <= 0) return;
  --depth;
  XmlElementRecord& record = records[depth];
  // Whitespace counts as text, so an element holding a single blank still gets its end callback.
  const bool hasText = overflowText != nullptr || inlineLength > 0;
  if (hasText || (record.flags & kXmlAlwaysEnd)) {
    elementInfo.name = name;
    elementInfo.attributes = nullptr;
    if (overflowText != nullptr) {
      elementInfo.text = overflowText;
      elementInfo.textLength = static_cast<int32_t>(overflowLength);
    } else {
      inlineText[inlineLength] = '\0';
      elementInfo.text = inlineText;
      elementInfo.textLength = inlineLength;
    }
    XmlCallbackFrame frame;
    frame.element = &elementInfo;
    frame.flags = record.flags;
    frame.userData = userData;
    frame.binding = record.binding;
    // The end goes to the handler that received the start, even if the element was rebound for its
    // children. At the root, slot 0 already holds the root's own record, so a binding replaced
    // there receives the root's end too.
    const XmlElementRecord& parent = records[depth > 0 ? depth - 1 : 0];
    if (!(record.flags & kXmlSkip) && parent.binding.handler != nullptr) {
      parent.binding.handler->CallbackEndElement(&frame);
    }
    // The text pointer is valid only during the callback; a handler that needs the text later must
    // copy it.
    discardText();
    elementInfo.text = nullptr;
    elementInfo.textLength = 0;
  }
  record.flags = 0;
  record.binding = XmlHandlerBinding{nullptr, 0, 0};
}

// ---- handler helpers --------------------------------------------------------------

bool XmlHandler::stopParsing() {
  if (m_pContext == nullptr || m_pContext->parser == nullptr) return false;
  return XML_StopParser(m_pContext->parser, XML_FALSE) == XML_STATUS_OK;
}

// XML_TRUE keeps the parser resumable. Called from a callback, it makes parseStream return 1 once
// expat has returned.
bool XmlHandler::suspendParsing() {
  if (m_pContext == nullptr || m_pContext->parser == nullptr) return false;
  return XML_StopParser(m_pContext->parser, XML_TRUE) == XML_STATUS_OK;
}

// The outcome of the resumed parse is dropped and the answer is 1 in every case, though an
// exception from a handler still comes out of here.
int32_t XmlHandler::resumeParsing() {
  if (m_pContext != nullptr && m_pContext->parser != nullptr) {
    XmlReader::resume(m_pContext->parser, m_pContext->stream);
  }
  return 1;
}

// Not to be called from a callback of the same parse, since expat would still be running on the
// parser freed here. A second call does nothing, because m_pContext is null by then.
void XmlHandler::endIncrementalParse() {
  XmlReader* context = m_pContext;
  if (context == nullptr) return;
  if (context->stream != nullptr) {
    // The entry bytes the stream was made over; a stream that owns its
    // buffer frees it itself.
    KrMemStream* memory = dynamic_cast<KrMemStream*>(context->stream);
    // Fetched before the stream is deleted, as the pointer can only be asked for while the stream
    // exists.
    uint8_t* bytes = context->stream->data();
    if (bytes != nullptr && (memory == nullptr || !memory->ownsBuffer())) KrFree(bytes);
    delete context->stream;
    context->stream = nullptr;
  }
  XmlReader::release(context);
  // The context's memory goes back through KrFree, which runs no destructor, so it is called by
  // hand.
  context->~XmlReader();
  KrFree(context);
  m_pContext = nullptr;
}
