/*
 * Turns script actions on text into fixed-layout byte records, sends them to the engine and prints
 * what comes back. Most actions fill a Record and hand it to SendFor, which listens for one
 * message code during the send and copies the payload into an Answer; formatting goes through
 * SendFormat, which looks only at whether the change message came. Reading aloud listens for
 * itself because its payload points to text, while viewer properties and memos call engine
 * functions looked up by name. The one state kept between actions is g_lastFind, which must be set
 * before a find-next.
 */
#include "tools/kmvhost/KmvScriptText.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "interface/KrGUIEventRecords.h"
#include "tools/kmvhost/KmvEngine.h"
#include "tools/kmvhost/KmvScriptDocQueries.h"
#include "tools/kmvhost/KmvScriptRun.h"
#include "tools/kmvhost/KmvSession.h"
#include "viewer/host/KrHostScreen.h"

namespace {

// A little-endian event record of up to N bytes.
template <size_t N>
struct Record {
  // Zero-filled at the start, so a field that a caller doesn't write goes out as 0 and text needs
  // no explicit terminator.
  uint8_t bytes[N] = {};
  explicit Record(uint16_t type) { put16(0, type); }
  void put8(size_t at, uint32_t v) {
    // A byte beyond the record is dropped, which lets the wider puts and the callers do without
    // bounds checks of their own.
    if (at < N) bytes[at] = static_cast<uint8_t>(v);
  }
  void put16(size_t at, uint32_t v) {
    put8(at, v);
    put8(at + 1, v >> 8);
  }
  void put32(size_t at, int32_t v) {
    // The shift works on the unsigned value, so negative numbers split cleanly: -1 becomes four
    // bytes of 0xFF.
    const uint32_t u = static_cast<uint32_t>(v);
    put16(at, u);
    put16(at + 2, u >> 16);
  }
  // UTF-8 text cut to capacity - 1 bytes, never inside a character.
  void text(size_t at, size_t capacity, const std::string& s) {
    // The capacity must be at least 1, as one byte is kept for the terminating zero. With 128, at
    // most 127 bytes are copied; if byte 127 of the source continues a character, n steps back to
    // that character's first byte and the whole character is left out.
    size_t n = std::min(s.size(), capacity - 1);
    while (n > 0 && n < s.size() && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80) --n;
    // Text that would run past the record is left out altogether rather than cut a second time.
    if (at + n <= N) std::memcpy(bytes + at, s.data(), n);
  }
};

// Copies the bytes instead of casting the pointer, since the offset need not be aligned. The
// caller makes sure that four bytes exist from `at` on.
int32_t GetI32(const void* p, size_t at) {
  int32_t v;
  std::memcpy(&v, static_cast<const uint8_t*>(p) + at, sizeof v);
  return v;
}

// Sends a record and keeps the payloads of the answers of one message code.
struct Answer {
  // Tells an answer whose value is 0 from no answer at all.
  bool seen = false;
  int32_t value = 0;
  std::vector<uint8_t> payload;
};

// The listener is in place only during run.send, so later messages are not caught. An `event` of 0
// accepts the code from any event. If several messages match, the last one wins. `bytes` must not
// exceed the payload the engine supplies for this code, because that many are read from it.
KmvActionResult SendFor(KmvScriptContext& run, void* record, int32_t event, int32_t code, size_t bytes,
                        Answer* answer) {
  *answer = Answer();
  run.session().setMessageListener([=](const KrHostMessageView& m) {
    if (m.nCode != code || (event != 0 && m.nEvent != event)) return;
    answer->seen = true;
    answer->value = m.nValue;
    // Cleared for each match, so a later message without a payload does not keep the bytes of an
    // earlier one.
    answer->payload.clear();
    if (m.pPayload != nullptr && bytes > 0) {
      const auto* p = static_cast<const uint8_t*>(m.pPayload);
      answer->payload.assign(p, p + bytes);
    }
  });
  KmvActionResult r = run.send(record);
  // The listener holds a pointer to the caller's local Answer, so it has to go before this
  // returns; a later message would otherwise write into a dead stack frame.
  run.session().setMessageListener(nullptr);
  return r;
}

// The last find, for find-next.
struct LastFind {
  // Separates "no find yet" from a remembered find with empty text.
  bool set = false;
  std::string text;
  bool matchCase = false, wholeWord = false, backward = false;
} g_lastFind;

const char* FindAnswerName(int32_t code) {
  switch (code) {
    case 0:
      return "not found";
    case 1:
      return "found";
    case 2:
      return "not found";
    case 16:
      return "search over";
    case 49:
      return "replaced all";
    case 50:
      return "back at start";
    case 51:
      return "replaced";
    default:
      return "answer";
  }
}

// The selected text on one line (a paragraph mark as \n).
std::string Selection(KmvScriptContext& run) {
  using MarkFn = int32_t (*)(char*, int32_t);
  auto mark = reinterpret_cast<MarkFn>(run.engine().symbol("KrGetMarkString_Editor"));
  if (mark == nullptr) return std::string();
  // The buffer's size is passed along as the limit for the engine's copy; the zero fill ends the
  // string for the loop below.
  std::vector<char> text(4096, 0);
  if (mark(text.data(), static_cast<int32_t>(text.size())) != 1) return std::string();
  std::string out;
  for (const char* c = text.data(); *c != 0; ++c) {
    // Of a \r\n pair only the \n is written, so one paragraph end gives one mark: a, \r, \n, b
    // prints as a\nb with a visible backslash and n.
    if (*c == '\r' && c[1] == '\n') continue;
    out += *c == '\n' || *c == '\r' ? std::string("\\n") : std::string(1, *c);
  }
  return out;
}

}  // namespace

void KmvRememberFind(const std::string& text, bool backward, bool matchCase, bool wholeWord) {
  // The values follow the field order of LastFind, where backward comes last, and not the
  // parameter order, where it comes second. Swapping two of these flags would still compile.
  g_lastFind = {true, text, matchCase, wholeWord, backward};
}

int32_t KmvSheetSearch(KmvScriptContext& run, const std::string& text, const std::string& replacement,
                       int32_t options, int32_t* count, KmvActionResult* sent) {
  // ISheetFindReplace: +2 the text, +130 the replacement, the two format
  // blocks "none" (a first word of 0xFFFF, -1 in their value fields), +500
  // the option word.
  Record<sizeof(KrSheetFindEvent)> r(kKrEvSearch);
  // Each text has a 128-byte slot, the first at +2 and the second at +130, so up to 127 bytes of
  // either are sent.
  r.text(offsetof(KrSheetFindEvent, szFind), 128, text);
  r.text(offsetof(KrSheetFindEvent, szReplace), 128, replacement);
  r.put16(offsetof(KrSheetFindEvent, nAll260), 0xFFFF);
  r.put32(offsetof(KrSheetFindEvent, nMinus320), -1);
  r.put32(offsetof(KrSheetFindEvent, nMinus368), -1);
  r.put16(offsetof(KrSheetFindEvent, nAll380), 0xFFFF);
  r.put32(offsetof(KrSheetFindEvent, nMinus440), -1);
  r.put32(offsetof(KrSheetFindEvent, nMinus488), -1);
  r.put32(offsetof(KrSheetFindEvent, nArg3), options);
  // Sixteen payload bytes are requested because the count of a replace-all is the word at bytes 8
  // to 11. It is read only for answer 49; with other answers *count becomes 0.
  Answer answer;
  *sent = SendFor(run, r.bytes, kKrEvSearch, 13, 16, &answer);
  if (sent->status != KmvActionResult::kDone) return -1;
  if (!answer.seen) {
    *sent = KmvActionResult::notDone("no search answer arrived");
    return -1;
  }
  *count = answer.value == 49 && answer.payload.size() >= 12 ? GetI32(answer.payload.data(), 8) : 0;
  return answer.value;
}

// Workbooks and other documents take different records, so the workbook case is handled completely
// first. replaceMode 0 is accepted on the second path as a plain find.
KmvActionResult KmvSearchReplace(KmvScriptContext& run, const std::string& text, int replaceMode,
                                 const std::string& replacement) {
  if (KmvOnWorkbook(run)) {
    // A workbook: the sheet search's record; replace takes the hit `find`
    // showed, replace-all a batch of at most 100 from the active cell.
    KmvActionResult sent;
    int32_t count = 0;
    const int32_t code = KmvSheetSearch(run, text, replacement, replaceMode == 2 ? 16 : 32, &count, &sent);
    // Here *sent already holds the reason, either the failed send or the missing answer.
    if (code < 0) return sent;
    const char* verb = replaceMode == 2 ? "replace-all" : "replace";
    if (code == 49) {
      std::fprintf(run.out(), "%s: %d replaced\n", verb, count);
    } else if (code == 51) {
      std::fprintf(run.out(), "%s: replaced\n", verb);
    } else if (code == 80) {
      std::fprintf(run.out(), "%s: refused\n", verb);
    } else {
      // Other answers, such as 16 for no further match, are reported as zero replacements and
      // still count as a completed action.
      std::fprintf(run.out(), "%s: 0 replaced\n", verb);
    }
    return KmvActionResult::done();
  }
  const bool matchCase = false, wholeWord = false, backward = false;
  Record<sizeof(KrSearchEvent)> r(kKrEvSearch);
  r.text(offsetof(KrSearchEvent, pStrFind), 128, text);
  r.put32(offsetof(KrSearchEvent, nArg2), matchCase ? 1 : 0);
  r.put32(offsetof(KrSearchEvent, nArg3), wholeWord ? 1 : 0);
  r.put32(offsetof(KrSearchEvent, nArg4), backward ? 1 : 0);
  r.put16(offsetof(KrSearchEvent, nArg6), static_cast<uint32_t>(replaceMode));
  if (replaceMode != 0) r.text(offsetof(KrSearchEvent, pStrReplace), 128, replacement);
  Answer answer;
  KmvActionResult sent = SendFor(run, r.bytes, kKrEvSearch, 13, 16, &answer);
  if (sent.status != KmvActionResult::kDone) return sent;
  if (!answer.seen) return KmvActionResult::notDone("no search answer arrived");
  const char* verb = replaceMode == 2 ? "replace-all" : replaceMode == 1 ? "replace" : "find";
  if (replaceMode == 2) {
    // Same payload layout as the sheet search: the count needs 12 bytes to be present, and without
    // answer 49 it is taken as 0.
    const int32_t count = answer.value == 49 && answer.payload.size() >= 12 ? GetI32(answer.payload.data(), 8) : 0;
    std::fprintf(run.out(), "%s: %d replaced\n", verb, count);
  } else if (answer.value == 1 || answer.value == 51) {
    // The selection is read after the send, so the quoted text is what the step left selected.
    std::fprintf(run.out(), "%s: %s \"%s\"\n", verb, FindAnswerName(answer.value), Selection(run).c_str());
  } else {
    std::fprintf(run.out(), "%s: %s (%d)\n", verb, FindAnswerName(answer.value), answer.value);
  }
  return KmvActionResult::done();
}

KmvActionResult KmvFindNext(KmvScriptContext& run) {
  if (!g_lastFind.set) return KmvActionResult::notDone("no find before find-next");
  // Works on a copy, so the text passed by reference does not lie in the global that
  // KmvRememberFind assigns to.
  const LastFind f = g_lastFind;
  return KmvFind(run, f.text, f.backward, f.matchCase, f.wholeWord);
}

// Runs as a conversation steered by the word at +2: 1 starts the search and brings the count, 3
// asks for one hit by its index, 4 ends it. The replies to all three come under code 59.
KmvActionResult KmvFindAll(KmvScriptContext& run, const std::string& text, bool matchCase, bool wholeWord) {
  constexpr uint16_t kFindAll = 594;
  // The answer block holds a state word at +4, 1024 bytes of context from +8, the count at 1032
  // and the hit's place at 1036, which ends it at 1040. Shorter payloads are rejected before these
  // offsets are read.
  constexpr size_t kBlock = 1040;
  Record<1036> start(kFindAll);
  start.put16(2, 1);
  start.put16(6, matchCase ? 1 : 0);
  start.put16(8, wholeWord ? 1 : 0);
  start.text(12, 1024, text);
  Answer answer;
  KmvActionResult sent = SendFor(run, start.bytes, kFindAll, 59, kBlock, &answer);
  if (sent.status != KmvActionResult::kDone) return sent;
  if (!answer.seen || answer.payload.size() < kBlock) return KmvActionResult::notDone("no find-all answer arrived");
  const int32_t count = GetI32(answer.payload.data(), 1032);
  std::fprintf(run.out(), "find-all: %d hits\n", count);
  for (int32_t i = 0; i < count; ++i) {
    Record<1036> ask(kFindAll);
    ask.put16(2, 3);
    ask.put16(4, static_cast<uint32_t>(i));
    Answer hit;
    sent = SendFor(run, ask.bytes, kFindAll, 59, kBlock, &hit);
    if (sent.status != KmvActionResult::kDone) return sent;
    // A negative word at +4 means the hit can't be shown. The listing notes that and goes on, so
    // the numbers of the later hits stay the same.
    if (!hit.seen || hit.payload.size() < kBlock || GetI32(hit.payload.data(), 4) < 0) {
      std::fprintf(run.out(), "  %d: (gone)\n", i);
      continue;
    }
    // The context may fill its 1024 bytes without a terminator, so its length is bounded here.
    std::string context(reinterpret_cast<const char*>(hit.payload.data() + 8),
                        strnlen(reinterpret_cast<const char*>(hit.payload.data() + 8), 1024));
    // The hit's place in characters: marked with brackets.
    const int32_t at = GetI32(hit.payload.data(), 1036);
    // Turns the place in characters into a byte offset by stepping over whole UTF-8 characters.
    // For "éa b" and place 2, é moves byte to 2 and a moves it to 3, so the line splits into "éa"
    // and " b".
    size_t byte = 0;
    for (int32_t c = 0; c < at && byte < context.size(); ++c) {
      ++byte;
      while (byte < context.size() && (static_cast<unsigned char>(context[byte]) & 0xC0) == 0x80) ++byte;
    }
    // Keeps each hit on one output line. One byte replaces one byte, so the offset found above
    // stays valid.
    for (char& ch : context) {
      if (ch == '\n' || ch == '\r' || ch == '\t') ch = ' ';
    }
    std::fprintf(run.out(), "  %d: %s|%s\n", i, context.substr(0, byte).c_str(), context.substr(byte).c_str());
  }
  // Sent after the last hit to end the search. Only the result of the send is returned; whether an
  // answer came is not looked at.
  Record<1036> end(kFindAll);
  end.put16(2, 4);
  Answer done;
  return SendFor(run, end.bytes, kFindAll, 59, kBlock, &done);
}

namespace {

// Sends a formatting record and prints whether the engine changed the
// document (the change message with the code arrived).
KmvActionResult SendFormat(KmvScriptContext& run, void* record, int32_t code, const char* verb) {
  Answer answer;
  // Event 0 and no payload bytes: the arrival of the change message is all that matters.
  KmvActionResult sent = SendFor(run, record, 0, code, 0, &answer);
  if (sent.status != KmvActionResult::kDone) return sent;
  // "unchanged" is printed as a normal outcome, and the action still succeeds.
  std::fprintf(run.out(), "%s: %s\n", verb, answer.seen ? "done" : "unchanged");
  return KmvActionResult::done();
}

}  // namespace

KmvActionResult KmvSetAttribute(KmvScriptContext& run, int which, bool on) {
  // The attribute words and the given-field bits of the host's record.
  static const uint32_t kWord[] = {0x400, 0x200, 0x100};
  // The three tables share the index `which`. The given bit makes a 0 in the attribute word mean
  // "switch off": italic off sends 0 at +40 and 0x40 at +44.
  static const uint32_t kGiven[] = {0x20, 0x40, 0x80};
  static const char* const kVerb[] = {"bold", "italic", "underline"};
  if (which < 0 || which > 2) return KmvActionResult::notDone("no such attribute");
  Record<72> r(307);
  r.put16(36, 1);  // single underline
  r.put32(40, on ? static_cast<int32_t>(kWord[which]) : 0);
  r.put32(44, static_cast<int32_t>(kGiven[which]));
  r.put32(56, -1);  // automatic underline colour
  // The record type and the message code that reports its change differ: 307 is sent and 282 is
  // awaited.
  return SendFormat(run, r.bytes, 282, kVerb[which]);
}

KmvActionResult KmvSetFont(KmvScriptContext& run, const std::string& face, long size) {
  if (size <= 0 || size > 1638) return KmvActionResult::notDone("the size is outside 1-1638 points");
  Record<72> r(307);
  // The face takes the 32 bytes from +2 up to the size at +34, so a name is cut to 31 bytes.
  r.text(2, 32, face);
  r.put16(34, static_cast<uint32_t>(size));
  // 0x4 marks the size as given and 0x1 the face, which together make 0x5. An empty name leaves
  // out the face bit, so only the size is given.
  r.put32(44, face.empty() ? 0x4 : 0x5);
  return SendFormat(run, r.bytes, 282, "font");
}

KmvActionResult KmvAlign(KmvScriptContext& run, int alignment) {
  // left, centre, right, justify: the engine's alignment codes 0, 2, 1, 3.
  static const uint16_t kTypes[] = {265, 267, 266, 268};
  if (alignment < 0 || alignment > 3) return KmvActionResult::notDone("no such alignment");
  // The type is 265 plus the engine's alignment code: script alignment 2, right, has code 1 and
  // gives 266. Whichever type is sent, the change is reported under 264.
  Record<8> r(kTypes[alignment]);
  return SendFormat(run, r.bytes, 264, "align");
}

KmvActionResult KmvIndent(KmvScriptContext& run, int less) {
  Record<8> r(less != 0 ? 530 : 529);
  // Each direction is reported under its own type, so the awaited code has to switch together with
  // the record.
  return SendFormat(run, r.bytes, less != 0 ? 530 : 529, "indent");
}

KmvActionResult KmvLineSpace(KmvScriptContext& run, long percent) {
  if (percent < 10 || percent > 600) return KmvActionResult::notDone("line spacing is 10-600 percent");
  Record<8> r(539);
  // The percentage goes out in both a 16-bit and a 32-bit field; the range check above makes it
  // fit either.
  r.put16(2, static_cast<uint32_t>(percent));
  r.put32(4, static_cast<int32_t>(percent));
  return SendFormat(run, r.bytes, 539, "line-space");
}

KmvActionResult KmvApplyStyle(KmvScriptContext& run, long id) {
  // The upper bound keeps the conversion to a signed 32-bit field from changing the id.
  if (id < 0 || id > 0x7FFFFFFF) return KmvActionResult::notDone("no such style id");
  Record<8> r(313);
  // This field takes only the low 16 bits and +4 takes the whole id: 70000 is sent as 4464 here
  // and as 70000 there.
  r.put16(2, static_cast<uint32_t>(id));
  r.put32(4, static_cast<int32_t>(id));
  return SendFormat(run, r.bytes, 301, "style");
}

KmvActionResult KmvList(KmvScriptContext& run, bool numbered, bool on) {
  // Off: the list kind 0 of its own type; on: the first preset.
  Record<8> r(numbered ? 521 : 520);
  r.put16(2, on ? 1 : 0);
  if (numbered) r.put8(4, 0);
  // Both list types report their change under 521, so bullets sent as 520 wait for that code too.
  return SendFormat(run, r.bytes, 521, numbered ? "numbering" : "bullets");
}

KmvActionResult KmvChangeCase(KmvScriptContext& run, int mode) {
  // upper, lower: the engine's modes 2 and 1.
  static const int32_t kModes[] = {2, 1};
  if (mode < 0 || mode > 1) return KmvActionResult::notDone("no such case");
  Record<8> r(352);
  r.put32(4, kModes[mode]);
  return SendFormat(run, r.bytes, 316, "case");
}

// Asks for one chunk at a time until an empty one arrives or the limit is reached. The local `ask`
// hides the two request records, so the loop is the same for both kinds of document.
KmvActionResult KmvReadAloud(KmvScriptContext& run, bool backward, bool atCaret, bool reset, long limit) {
  constexpr uint16_t kSpeechString = 562;
  // The chunk record of (57, 26): text address, byte length, ended-at-break.
  struct Chunk {
    // The text is read only while the message is being handled: the listener copies it by its
    // length into Heard, and later code uses that copy.
    const char* text;
    int32_t length;
    int32_t endedAtBreak;
  };
  struct Heard {
    bool seen = false;
    std::string text;
    int32_t endedAtBreak = 0;
  };
  // Word-processor documents answer the text-to-speech string; the record
  // pages the reading-text request (event 57: +2 flags, +4 limit, +8
  // direction, then the point or region).
  using DocTypeFn = int32_t (*)();
  auto docType = reinterpret_cast<DocTypeFn>(run.engine().symbol("KrGetDocType"));
  // If the engine doesn't export the query, the format stays 0, which is not in the list below,
  // and the document is treated as record pages.
  const int32_t format = docType != nullptr ? docType() : 0;
  // The word-processor formats (HTML, HWP, DOC, text, RTF, MHT, DOCX and
  // the further markup kinds); the viewer's own files are record pages.
  bool recordPages = !(format == 1 || format == 2 || format == 3 || format == 4 || format == 5 || format == 7 ||
                       format == 14 || format == 15 || format == 17);
  auto ask = [&](uint32_t flags, Heard* heard) {
    *heard = Heard();
    run.session().setMessageListener([heard](const KrHostMessageView& m) {
      // Both request types are answered as event 57 with code 26, so one filter serves for the
      // two.
      if (m.nEvent != 57 || m.nCode != 26 || m.pPayload == nullptr) return;
      const auto* c = static_cast<const Chunk*>(m.pPayload);
      heard->seen = true;
      heard->endedAtBreak = c->endedAtBreak;
      if (c->text != nullptr && c->length > 0) heard->text.assign(c->text, static_cast<size_t>(c->length));
    });
    KmvActionResult sent = KmvActionResult::done();
    if (!recordPages) {
      Record<28> r(kSpeechString);
      r.put16(2, flags);
      sent = run.send(r.bytes);
    }
    if (recordPages) {
      Record<28> r(57);
      r.put16(2, flags == 0xFFFF ? 0xFFFF : 0x2000);
      r.put32(4, flags == 0xFFFF ? 0 : -1);
      // Both bits of 0x3000 must be set for backwards. A first backward request at the caret has
      // flags 0x3100, which still passes the mask and gives direction 2.
      r.put32(8, (flags & 0x3000) == 0x3000 ? 2 : 0);
      sent = run.send(r.bytes);
    }
    // The listener holds the address of the caller's Heard and must not outlive this request.
    run.session().setMessageListener(nullptr);
    return sent;
  };
  Heard heard;
  if (reset) {
    KmvActionResult sent = ask(0xFFFF, &heard);
    if (sent.status != KmvActionResult::kDone) return sent;
    std::fprintf(run.out(), "read-aloud: reset\n");
    return KmvActionResult::done();
  }
  // The caret flag belongs to the first request only; repeating it would ask to begin at the caret
  // again instead of going on.
  const uint32_t first = (backward ? 0x3000u : 0u) | (atCaret ? 0x100u : 0u);
  const uint32_t next = backward ? 0x3000u : 0u;
  long count = 0;
  for (; count < limit; ++count) {
    KmvActionResult sent = ask(count == 0 ? first : next, &heard);
    if (sent.status != KmvActionResult::kDone) return sent;
    if (!heard.seen) return KmvActionResult::notDone("no reading answer arrived");
    // An empty chunk is the normal end of the reading, unlike a missing answer, which fails the
    // action.
    if (heard.text.empty()) break;
    for (char& ch : heard.text) {
      if (ch == '\n' || ch == '\r' || ch == '\t') ch = ' ';
    }
    // The flag: a paragraph end (word processor), a cut at the limit (pages).
    const char* note = recordPages ? (heard.endedAtBreak ? " (cut)" : "") : (heard.endedAtBreak ? "" : " (no break)");
    std::fprintf(run.out(), "  %ld: %s%s\n", count, heard.text.c_str(), note);
  }
  // count is below a positive limit only when an empty chunk ended the loop. With limit 5, three
  // chunks print "3 chunks, end"; a text of exactly five prints no "end", since the next request
  // is never made.
  std::fprintf(run.out(), "read-aloud: %ld chunks%s\n", count, count < limit ? ", end" : "");
  return KmvActionResult::done();
}

namespace {

// The fields of the viewer-properties record the property action knows:
// name, byte offset, width in bytes, signed.
struct PropertyField {
  const char* name;
  // Offset plus width must stay within kPropertiesRecord, because ReadField and WriteField index
  // the record without a check.
  size_t offset;
  size_t width;
  bool isSigned;
};
constexpr PropertyField kPropertyFields[] = {
    {"byPageEdgeWidth", 0, 1, false},    {"byPageEdgePosition", 1, 1, false},
    {"bPageOutline", 2, 1, false},       {"dwBgColor", 4, 4, false},
    {"dwEdgeColor", 8, 4, false},        {"dwOutlineColor", 12, 4, false},
    {"dwPageMapColor", 16, 4, false},    {"dwPageMapViewColor", 20, 4, false},
    {"nUseBookmark", 24, 1, false},      {"nBookmarkType", 25, 1, false},
    {"nScrollType", 26, 2, false},       {"nFrameBufferSwap", 28, 1, false},
    {"bMakeThumbnailImage", 29, 1, false}, {"nMakeThumbnailPages", 32, 4, true},
    {"bVariableScale", 40, 1, false},    {"bFixedWidth", 41, 1, false},
    {"nThumbnailPercent", 44, 4, true},  {"nSearchMarkingMode", 48, 4, true},
    {"bDrawDirtyBitmap", 52, 4, true},   {"bExternalPagemap", 56, 4, true},
    {"bBluringPagemap", 60, 4, true},    {"nPagemapWidth", 64, 4, true},
    {"nPagemapHeight", 68, 4, true},     {"bDualDisplay", 72, 4, true},
    {"nZoomPhase", 76, 4, true},         {"nGrayLevelForImage", 80, 2, true},
    {"nDefLineSpace", 82, 2, true},      {"nDefAlignment", 86, 2, true},
    {"nDefCharSpace", 88, 2, true},      {"nMaxBookclipValue", 104, 2, true},
    {"nPageMargin", 108, 4, true},       {"nSeperateModeAtComics", 112, 1, false},
    {"bUseOriginImageAtComics", 113, 1, false}, {"nDirectionAtComics", 114, 1, false},
};
// The size of the buffer that the engine's get function fills and its set function reads.
constexpr size_t kPropertiesRecord = 120;

long long ReadField(const uint8_t* record, const PropertyField& f) {
  uint64_t u = 0;
  for (size_t i = 0; i < f.width; ++i) u |= uint64_t{record[f.offset + i]} << (8 * i);
  // Extends the sign of a narrow signed field: the bytes FE FF give 0xFFFE, bit 15 is set, and
  // filling the bits from 16 up makes it -2. The width test avoids a shift by 64, which is
  // undefined.
  if (f.isSigned && f.width < 8 && (u >> (8 * f.width - 1)) != 0) u |= ~uint64_t{0} << (8 * f.width);
  return static_cast<long long>(u);
}

void WriteField(uint8_t* record, const PropertyField& f, long long value) {
  const uint64_t u = static_cast<uint64_t>(value);
  // Stores the low bytes first and drops what doesn't fit the width: 300 in a one-byte field is
  // stored as 44.
  for (size_t i = 0; i < f.width; ++i) record[f.offset + i] = static_cast<uint8_t>(u >> (8 * i));
}

}  // namespace

KmvActionResult KmvProperty(KmvScriptContext& run, const std::string& name, bool set, long long value) {
  using GetFn = void (*)(void*);
  using SetFn = void (*)(const void*);
  auto get = reinterpret_cast<GetFn>(run.engine().symbol("KrGetViewerProperties"));
  auto put = reinterpret_cast<SetFn>(run.engine().symbol("KrSetViewerProperties"));
  // Both functions are required, even when the property is only printed.
  if (get == nullptr || put == nullptr) return KmvActionResult::notDone("the engine has no viewer properties");
  const PropertyField* field = nullptr;
  for (const PropertyField& f : kPropertyFields) {
    if (name == f.name) field = &f;
  }
  if (field == nullptr) return KmvActionResult::notDone("no such viewer property");
  uint8_t record[kPropertiesRecord] = {};
  get(record);
  if (set) {
    // The record was filled by the engine just before, so changing one field sends the others back
    // with their present values.
    WriteField(record, *field, value);
    put(record);
    // Wiped and read again, so the value printed is the one the engine reports after the set and
    // not the one written here.
    std::memset(record, 0, sizeof record);
    get(record);
  }
  std::fprintf(run.out(), "property %s %lld\n", field->name, ReadField(record, *field));
  return KmvActionResult::done();
}

KmvActionResult KmvFocus(KmvScriptContext& run, int command, long top, long bottom) {
  // on, play, off, larger, smaller, faster, slower, prev, next, at: the
  // engine's modes 0 to 9.
  Record<28> r(562);
  // Type 562 is also what KmvReadAloud sends to word-processor documents, with its flags in this
  // same word. The command is passed on unchecked, so the caller keeps it within 0 to 9.
  r.put16(2, static_cast<uint32_t>(command));
  r.put32(4, static_cast<int32_t>(top));
  r.put32(8, static_cast<int32_t>(bottom));
  Answer answer;
  KmvActionResult sent = SendFor(run, r.bytes, 562, 562, 0, &answer);
  if (sent.status != KmvActionResult::kDone) return sent;
  // Only a missing answer fails the action; the answered value is printed without being judged.
  if (!answer.seen) return KmvActionResult::notDone("no focus answer arrived (not a viewer file?)");
  std::fprintf(run.out(), "focus: %d\n", answer.value);
  return KmvActionResult::done();
}

namespace {

// The memo command record (KrMemoCmd).
struct MemoRecord {
  // The engine receives this struct by address, so the order and width of the fields are part of
  // the interface. It works in both directions: nMemoId and nLength carry arguments in and results
  // out.
  int32_t nCommand;
  int32_t nFlag;
  int32_t nMemoId;
  char* pText;
  intptr_t nLength;
  int32_t nX;
  int32_t nY;
  int32_t rect[4];
};

}  // namespace

// The operations used are 2 add, 3 set text, 4 delete, 5 text length, 6 read text, 11 next memo
// and 13 first memo. A command other than 0, 2 or 3 falls through to the listing.
KmvActionResult KmvMemo(KmvScriptContext& run, int command, const std::string& argument) {
  using MemoFn = int32_t (*)(MemoRecord*, void*);
  auto memo = reinterpret_cast<MemoFn>(run.engine().symbol("KrMemoCmd"));
  if (memo == nullptr) return KmvActionResult::notDone("the engine has no memo command");
  auto call = [&](int32_t op, int32_t id, char* text, intptr_t length, MemoRecord* out) {
    *out = MemoRecord{};
    // The record has just been cleared, so results of the previous call never go in as arguments.
    out->nCommand = op;
    out->nMemoId = id;
    out->pText = text;
    out->nLength = length;
    return memo(out, nullptr);
  };
  MemoRecord r{};
  if (command == 0) {  // add
    std::string text = argument;
    // The buffer gets a terminator, but the length passed leaves it out: "abc" has size 4 here and
    // is sent as 3.
    text.push_back(0);
    if (call(2, 0, &text[0], static_cast<intptr_t>(text.size() - 1), &r) == 0) {
      return KmvActionResult::notDone("the memo was not added");
    }
    std::fprintf(run.out(), "memo added %d\n", r.nMemoId);
    return KmvActionResult::done();
  }
  if (command == 2) {  // delete
    char* end = nullptr;
    const long id = std::strtol(argument.c_str(), &end, 10);
    // The whole argument must be a number: "12" passes, while "12x" stops at the x and is
    // rejected.
    if (argument.empty() || end == nullptr || *end != 0) return KmvActionResult::notDone("memo delete needs an id");
    const int32_t ok = call(4, static_cast<int32_t>(id), nullptr, 0, &r);
    std::fprintf(run.out(), "memo delete %ld: %s\n", id, ok != 0 ? "done" : "no such memo");
    return KmvActionResult::done();
  }
  if (command == 3) {  // text ID TEXT
    char* end = nullptr;
    const long id = std::strtol(argument.c_str(), &end, 10);
    if (argument.empty() || end == nullptr || (*end != ' ' && *end != 0)) {
      return KmvActionResult::notDone("memo text needs an id and the text");
    }
    // Skips exactly one space; any more belong to the text. "7 Check this" gives id 7 and "Check
    // this", and a plain "7" gives the memo an empty text.
    std::string text = *end == ' ' ? std::string(end + 1) : std::string();
    text.push_back(0);
    const int32_t ok = call(3, static_cast<int32_t>(id), &text[0], static_cast<intptr_t>(text.size() - 1), &r);
    std::fprintf(run.out(), "memo text %ld: %s\n", id, ok != 0 ? "done" : "no such memo");
    return KmvActionResult::done();
  }
  // list: the memos in the text from the first on (the document's memo list
  // also keeps deleted ones for undo), then their number.
  // The walk goes from the first memo from one to the next until there is
  // none; a document holds far fewer memos than the bound.
  constexpr int32_t kMostMemos = 1 << 20;
  int32_t listed = 0;
  // -1 stands for "no memo", and is also used when the engine can't name a first one.
  int32_t id = call(13, 0, nullptr, 0, &r) != 0 ? r.nMemoId : -1;
  for (int32_t n = 0; id != -1 && n < kMostMemos; ++n) {
    ++listed;
    std::string text;
    // The length is asked first and must be positive and below 16 MiB before a buffer is
    // allocated. A memo that fails this is still listed and counted, with empty text.
    if (call(5, id, nullptr, 0, &r) != 0 && r.nLength > 0 && r.nLength < (1 << 24)) {
      std::vector<char> buffer(static_cast<size_t>(r.nLength) + 1, 0);
      std::vector<char> author(256, 0);
      // For this operation nLength carries the address of a second buffer, for the author, instead
      // of a length. That text is fetched but not printed.
      if (call(6, id, buffer.data(), reinterpret_cast<intptr_t>(author.data()), &r) != 0) text = buffer.data();
    }
    for (char& ch : text) {
      if (ch == '\n' || ch == '\r' || ch == '\t') ch = ' ';
    }
    std::fprintf(run.out(), "  %d: %s\n", id, text.c_str());
    call(11, id, nullptr, 0, &r);
    // The call's result is not checked. As the id was passed in the same field, an engine that
    // leaves it untouched reports the same memo again, and the walk stops here instead of
    // repeating it up to the bound.
    if (r.nMemoId == id) break;
    id = r.nMemoId;
  }
  std::fprintf(run.out(), "memos: %d\n", listed);
  return KmvActionResult::done();
}
