/*
 * Builds whole objects from the lexer's tokens by recursive descent. buf1 holds the current token
 * and buf2 the next one; shift moves the pair on, and getObj leaves buf1 on the first token after
 * the object it returns. The second token is what tells "12 0 R" from a plain 12 and shows a
 * "stream" keyword behind a dictionary. Stream data are never tokenised on purpose: makeStream
 * moves the lexer's stream past them and refills both tokens. The parser owns the lexer, and
 * strings and streams are decrypted when a file key is passed.
 */
#include "pdf/parse/PdfParser.h"

#include "pdf/base/PdfArray.h"
#include "pdf/base/PdfDict.h"
#include "pdf/base/PdfFoundation.h"
#include "pdf/base/PdfString.h"
#include "pdf/crypt/PdfDecryptStream.h"
#include "pdf/parse/PdfLexer.h"
#include "pdf/parse/PdfXRef.h"
#include "pdf/stream/PdfMemStream.h"
#include "pdf/stream/PdfStream.h"

PdfParser::PdfParser(PdfXRef* xrefA, PdfLexer* lexerA, bool allowStreamsA)
    : xref(xrefA), lexer(lexerA), allowStreams(allowStreamsA), inlineImg(0) {
  // A read may unwind (exhausted heap, cancelled slice); no destructor runs
  // for a half-built parser, so the tokens already read are freed here. The
  // lexer is then still the caller's.
  try {
    lexer->getObj(&buf1);
    lexer->getObj(&buf2);
  } catch (...) {
    buf1.free();
    buf2.free();
    throw;
  }
}

PdfParser::~PdfParser() {
  buf1.free();
  buf2.free();
  delete lexer;
}

PdfStream* PdfParser::getStream() { return lexer->getStream(); }

void PdfParser::shift(int32_t objNum) {
  // After "ID" the bytes are image data, so the lexer must not read ahead. inlineImg goes to 1 as
  // "ID" reaches buf1 and to 2 on the next shift, with null in buf2 both times; getObjAt then
  // fetches fresh tokens.
  if (inlineImg > 0) {
    inlineImg = inlineImg < 2 ? inlineImg + 1 : 0;
  } else if (buf2.isCmd("ID")) {
    lexer->getChar();  // the white space that ends "ID"
    inlineImg = 1;
  }
  buf1.free();
  buf1 = buf2;
  // The assignment hands the contents to buf1, so buf2 is emptied without a free.
  buf2.initNone();
  if (inlineImg > 0) {
    buf2.initNull();
  } else {
    lexer->getObj(&buf2, objNum);
  }
}

PdfObject* PdfParser::getObj(PdfObject* obj, const uint8_t* fileKey,
                             PdfCryptAlgorithm encAlgorithm, int32_t keyLength, int32_t objNum,
                             int32_t objGen) {
  return getObjAt(obj, fileKey, encAlgorithm, keyLength, objNum, objGen, 0);
}

// Skips the array or dictionary that starts at buf1, nested ones included.
void PdfParser::skipNested() {
  // Counting replaces recursion, so the depth of the input costs no stack. "[[]]" counts 1, 2, 1,
  // 0 and stops just behind the last bracket; unclosed input stops at the end.
  int64_t open = 0;
  do {
    if (buf1.isCmd("[") || buf1.isCmd("<<")) {
      ++open;
    } else if (buf1.isCmd("]") || buf1.isCmd(">>")) {
      --open;
    }
    shift();
  } while (open > 0 && !buf1.isEOF());
}

PdfObject* PdfParser::getObjAt(PdfObject* obj, const uint8_t* fileKey,
                               PdfCryptAlgorithm encAlgorithm, int32_t keyLength, int32_t objNum,
                               int32_t objGen, int32_t depth) {
  // The caller has read the image data from the stream by now, so both placeholder tokens are
  // replaced by the ones that follow it.
  if (inlineImg == 2) {
    buf1.free();
    buf2.free();
    lexer->getObj(&buf1);
    lexer->getObj(&buf2);
    inlineImg = 0;
  }

  // A container nested too deeply becomes an error object, but its tokens are consumed, so the
  // containers around it still parse.
  if ((buf1.isCmd("[") || buf1.isCmd("<<")) && depth >= kPdfMaxNesting) {
    skipNested();
    return obj->initError();
  }

  if (buf1.isCmd("[")) {
    shift();
    obj->initArray(xref);
    // The end of input also closes the array, and the elements read so far are kept.
    while (!buf1.isCmd("]") && !buf1.isEOF()) {
      PdfObject elem;
      getObjAt(&elem, fileKey, encAlgorithm, keyLength, objNum, objGen, depth + 1);
      if (obj->array != nullptr) {
        obj->array->add(&elem);
      } else {
        elem.free();
      }
    }
    shift();
    return obj;
  }

  if (buf1.isCmd("<<")) {
    shift(objNum);
    obj->initDict(xref);
    while (!buf1.isCmd(">>") && !buf1.isEOF()) {
      // A token that is not a name cannot be a key and is skipped alone: "<< 5 /A 1 >>" still
      // yields A with 1.
      if (!buf1.isName()) {
        shift();
        continue;
      }
      char* key = PdfMem::copyString(buf1.name);
      shift();
      if (buf1.isEOF() || buf1.isError()) {
        PdfMem::free(key);
        break;
      }
      PdfObject val;
      getObjAt(&val, fileKey, encAlgorithm, keyLength, objNum, objGen, depth + 1);
      if (key != nullptr && obj->dict != nullptr) {
        // An unchanged length is the sign that add did not take the entry, so key and value are
        // still owned here and must be freed.
        int32_t before = obj->dict->getLength();
        obj->dict->add(key, &val);
        if (obj->dict->getLength() == before) {
          PdfMem::free(key);
          val.free();
        }
      } else {
        PdfMem::free(key);
        val.free();
      }
    }
    // With ">>" in buf1 and "stream" in buf2 the lexer stands right behind the keyword. A shift at
    // this point would read the stream's data as a token, so makeStream must run first.
    if (allowStreams && buf2.isCmd("stream")) {
      PdfStream* str = makeStream(obj, fileKey, encAlgorithm, keyLength, objNum, objGen);
      if (str != nullptr) {
        obj->initStream(str);
      } else {
        obj->free();
        obj->initError();
      }
    } else {
      shift();
    }
    return obj;
  }

  if (buf1.isInt()) {
    int32_t num = buf1.intg;
    shift();
    // For "12 0 R" buf1 is now 0 and buf2 is "R". For "12 0 obj" the test fails, 12 is returned
    // and 0 stays in buf1 for the next call.
    if (buf1.isInt() && buf2.isCmd("R")) {
      obj->initRef(num, buf1.intg);
      shift();
      shift();
    } else {
      obj->initInt(num);
    }
    return obj;
  }

  if (buf1.isString() && fileKey != nullptr) {
    PdfString* s = buf1.string;
    PdfString* out = nullptr;
    PdfMemStream* mem = new PdfMemStream(s->getCString(), 0, s->getLength(), nullptr);
    PdfStream* dec = mem != nullptr ? PdfDecryptStream::create(mem, fileKey, encAlgorithm,
                                                               keyLength, objNum, objGen)
                                    : nullptr;
    if (dec == nullptr) {
      // When no decrypting stream was made, mem is still owned here; otherwise dec has taken it
      // over and is the only one deleted.
      delete mem;
    } else {
      out = new PdfString();
      dec->reset();
      int c;
      while (out != nullptr && (c = dec->getChar()) != -1) out->appendChar(static_cast<char>(c));
      delete dec;
    }
    if (out != nullptr) {
      obj->initString(out);
    } else {
      PdfSetError(-1);
      obj->initError();
    }
    shift();
    return obj;
  }

  *obj = buf1;
  // The contents now belong to obj. Without this reset the free in shift would release them under
  // the caller.
  buf1.initNull();
  shift();
  return obj;
}

// The position of the first "endstream" keyword in the `length` bytes
// from `pos`, or -1.
int64_t PdfParser::findEarlyEnd(PdfStream* str, int64_t pos, int64_t length) {
  static const char kWord[] = "endstream";
  const int32_t wordLen = 9;
  str->setPos(pos);
  int32_t matched = 0;
  // The extra nine bytes let a keyword that starts right at the stated length be seen in full.
  // With pos 100 and 20 data bytes its last letter is at i = 28, and the result is 100 + 28 + 1 -
  // 9 = 120.
  for (int64_t i = 0; i < length + wordLen; ++i) {
    int c = str->getChar();
    if (c == -1) break;
    if (c == kWord[matched]) {
      if (++matched == wordLen) return pos + i + 1 - wordLen;
    } else {
      matched = c == kWord[0] ? 1 : 0;
    }
  }
  return -1;
}

PdfStream* PdfParser::makeStream(PdfObject* dict, const uint8_t* fileKey,
                                 PdfCryptAlgorithm encAlgorithm, int32_t keyLength,
                                 int32_t objNum, int32_t objGen) {
  lexer->skipToNextLine();
  PdfStream* cur = lexer->getStream();
  int64_t pos = cur != nullptr ? cur->getPos() : -1;

  PdfObject obj;
  dict->dict->lookup("Length", &obj);
  int64_t length = 0;
  if (obj.isInt()) {
    length = obj.intg;
  } else if (!(obj.isNull() && xref != nullptr)) {
    obj.free();
    return nullptr;
  }
  // A Length that cannot be resolved (a missing object, or one that refers
  // back to the stream being read) leaves the end to the recorded
  // "endstream" or to the scan for it below.
  obj.free();
  if (length < 0) length = 0;

  int64_t streamEnd;
  // An end recorded in the table takes precedence over the Length entry.
  if (xref != nullptr && xref->getStreamEnd(pos, &streamEnd)) length = streamEnd - pos;

  if (cur == nullptr) return nullptr;
  PdfBaseStream* base = cur->getBaseStream();

  // After a lone CR the line skip has already peeked the first data byte. The start moves back by
  // one to include it, and the byte is dropped so that it cannot turn up in the next token.
  if (lexer->hasLookahead()) {
    --pos;
    lexer->dropLookahead();
  }
  cur->setPos(pos + length);
  // Both tokens date from before the data, so two shifts are needed to bring the first token
  // behind them into buf1.
  shift();
  shift();

  int64_t early = -1;
  if (!buf1.isCmd("endstream") && xref != nullptr) {
    int64_t here = cur->getPos();
    early = findEarlyEnd(cur, pos, length);
    // The scan moved the stream. Without a find it goes back to where the tokens in buf1 and buf2
    // left it.
    if (early < 0) cur->setPos(here);
  }
  if (buf1.isCmd("endstream")) {
    shift();
  } else if (early >= 0) {
    // A Length past the data: they end before the first "endstream", less
    // the end of line in front of it.
    length = early - pos;
    int c0 = -1, c1 = -1;
    if (length >= 2) {
      cur->setPos(early - 2);
      c0 = cur->getChar();
    }
    if (length >= 1) {
      cur->setPos(early - 1);
      c1 = cur->getChar();
    }
    // With 20 bytes before the keyword, a CR LF in front of it leaves 18 and a single LF or CR
    // leaves 19.
    if (c1 == '\n') {
      length -= c0 == '\r' ? 2 : 1;
    } else if (c1 == '\r') {
      length -= 1;
    }
    // A byte peeked at the old position must go before the stream moves, or it would be read in
    // front of "endstream".
    if (lexer->hasLookahead()) lexer->dropLookahead();
    cur->setPos(early);
    shift();
    shift();
    if (buf1.isCmd("endstream")) shift();
    PdfObject len;
    // Integer objects hold 32 bits, so a longer length is capped for the dictionary while the
    // stream itself keeps the full value.
    len.initInt(static_cast<int32_t>(length > 0x7FFFFFFF ? 0x7FFFFFFF : length));
    dict->dict->set("Length", &len);
  } else if (xref != nullptr) {
    // A wrong Length: the data run to the next "endstream" inside this object.
    while (!buf1.isCmd("endstream") && xref->getObjNumAt(lexer->getPos()) == objNum &&
           !buf1.isEOF()) {
      shift();
    }
    // At the end of the file the data run to it.
    int64_t at = lexer->getPos();
    if (at >= pos) length = at - pos;
    if (buf1.isCmd("endstream")) {
      PdfObject len;
      len.initInt(length > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int32_t>(length));
      dict->dict->set("Length", &len);
    }
  } else {
    // Without a table there is no search for the keyword, and the stream may run 5000 bytes past
    // its Length: 100 becomes 5100.
    length += 5000;
  }

  PdfObject dictCopy = *dict;
  dict->initNone();  // the stream takes over the dictionary
  PdfStream* str = base->makeSubStream(pos, true, length, &dictCopy);
  if (str == nullptr) return nullptr;

  if (fileKey != nullptr) {
    // Encryption covers the stored, still encoded bytes, so the decrypting stream must lie beneath
    // the filters added at the end. If it cannot be made, str is still owned here.
    PdfStream* dec = PdfDecryptStream::create(str, fileKey, encAlgorithm, keyLength, objNum, objGen);
    if (dec == nullptr) {
      PdfSetError(-1);
      delete str;
      return nullptr;
    }
    str = dec;
  }
  PdfObject* dictObj = str->getBaseStream()->getDictObject();
  return PdfStream::addFilters(str, dictObj);
}
