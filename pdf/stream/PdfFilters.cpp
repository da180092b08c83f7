// The decode chain of a stream dictionary: one filter per Filter entry,
// stacked bottom to top; each filter owns the stream below it.
#include <cstring>

#include "pdf/base/PdfArray.h"
#include "pdf/base/PdfDict.h"
#include "pdf/base/PdfFoundation.h"
#include "pdf/stream/PdfASCII85Stream.h"
#include "pdf/stream/PdfASCIIHexStream.h"
#include "pdf/stream/PdfCCITTFaxStream.h"
#include "pdf/stream/PdfDCTStream.h"
#include "pdf/stream/PdfEmbeddedStream.h"
#include "pdf/stream/PdfFlateStream.h"
#include "pdf/stream/PdfJBIG2Stream.h"
#include "pdf/stream/PdfJPXStream.h"
#include "pdf/stream/PdfLZWStream.h"
#include "pdf/stream/PdfRunLengthStream.h"
#include "pdf/stream/PdfStream.h"

namespace {

// Longer Filter arrays are hostile (and would nest the decoders' calls
// without bound): their remaining entries read as an empty stream.
constexpr int32_t kMaxFilters = 32;

// An integer parameter of `params`; `def` when absent or of another type.
int32_t IntParam(PdfObject* params, const char* key, int32_t def) {
  if (params == nullptr || !params->isDict()) return def;
  PdfObject obj;
  params->dict->lookup(key, &obj);
  int32_t v = obj.isInt() ? obj.intg : def;
  obj.free();
  return v;
}

bool BoolParam(PdfObject* params, const char* key, bool def) {
  if (params == nullptr || !params->isDict()) return def;
  PdfObject obj;
  params->dict->lookup(key, &obj);
  bool v = obj.isBool() ? obj.booln != 0 : def;
  obj.free();
  return v;
}

PdfStream* EmptyOver(PdfStream* str) {
  PdfStream* s = new PdfEmptyStream(str);
  if (s == nullptr) delete str;
  return s;
}

}  // namespace

PdfStream* PdfStream::makeFilter(const char* name, PdfStream* str, PdfObject* params) {
  PdfStream* s;
  if (!std::strcmp(name, "FlateDecode") || !std::strcmp(name, "Fl")) {
    s = new PdfFlateStream(str, IntParam(params, "Predictor", 1), IntParam(params, "Columns", 1),
                           IntParam(params, "Colors", 1), IntParam(params, "BitsPerComponent", 8));
  } else if (!std::strcmp(name, "LZWDecode") || !std::strcmp(name, "LZW")) {
    s = new PdfLZWStream(str, IntParam(params, "Predictor", 1), IntParam(params, "Columns", 1),
                         IntParam(params, "Colors", 1), IntParam(params, "BitsPerComponent", 8),
                         IntParam(params, "EarlyChange", 1));
  } else if (!std::strcmp(name, "ASCIIHexDecode") || !std::strcmp(name, "AHx")) {
    s = new PdfASCIIHexStream(str);
  } else if (!std::strcmp(name, "ASCII85Decode") || !std::strcmp(name, "A85")) {
    s = new PdfASCII85Stream(str);
  } else if (!std::strcmp(name, "RunLengthDecode") || !std::strcmp(name, "RL")) {
    s = new PdfRunLengthStream(str);
  } else if (!std::strcmp(name, "DCTDecode") || !std::strcmp(name, "DCT")) {
    s = new PdfDCTStream(str, IntParam(params, "ColorTransform", -1));
  } else if (!std::strcmp(name, "CCITTFaxDecode") || !std::strcmp(name, "CCF")) {
    s = new PdfCCITTFaxStream(str, IntParam(params, "K", 0), BoolParam(params, "EndOfLine", false),
                              BoolParam(params, "EncodedByteAlign", false),
                              IntParam(params, "Columns", 1728), IntParam(params, "Rows", 0),
                              BoolParam(params, "EndOfBlock", true),
                              BoolParam(params, "BlackIs1", false));
  } else if (!std::strcmp(name, "JPXDecode")) {
    s = new PdfJPXStream(str);
  } else if (!std::strcmp(name, "JBIG2Decode")) {
    PdfObject globals;
    globals.initNull();
    if (params != nullptr && params->isDict()) params->dict->lookup("JBIG2Globals", &globals);
    s = new PdfJBIG2Stream(str, &globals);
    globals.free();
  } else {
    // Unknown filters read as an empty stream.
    s = new PdfEmptyStream(str);
  }
  if (s == nullptr) PdfSetError(-1);
  return s;
}

PdfStream* PdfStream::addFilters(PdfStream* str, PdfObject* dictObj) {
  if (dictObj == nullptr || !dictObj->isDict()) return str;
  PdfDict* dict = dictObj->dict;
  PdfObject filter, params;
  dict->lookup("Filter", &filter);
  if (filter.isNull()) {
    filter.free();
    dict->lookup("F", &filter);
  }
  dict->lookup("DecodeParms", &params);
  if (params.isNull()) {
    params.free();
    dict->lookup("DP", &params);
  }
  if (filter.isName()) {
    PdfStream* s = makeFilter(filter.name, str, &params);
    str = s != nullptr ? s : EmptyOver(str);
  } else if (filter.isArray()) {
    for (int32_t i = 0; i < filter.array->getLength() && str != nullptr; ++i) {
      PdfObject f, p;
      filter.array->get(i, &f);
      if (params.isArray()) {
        params.array->get(i, &p);
      } else {
        p.initNull();
      }
      PdfStream* s = f.isName() && i < kMaxFilters ? makeFilter(f.name, str, &p) : nullptr;
      if (i >= kMaxFilters) i = filter.array->getLength();
      str = s != nullptr ? s : EmptyOver(str);
      f.free();
      p.free();
    }
  }
  filter.free();
  params.free();
  return str;
}
