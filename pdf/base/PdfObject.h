// The tagged value of every PDF datum. Objects are filled in place and freed
// by hand: arrays, dictionaries and streams are shared by reference count,
// strings, names and commands are owned by the one object holding them.
// Every object starts as none and is none again after free().
#pragma once

#include <cstdint>

class PdfArray;
class PdfDict;
class PdfStream;
class PdfString;
class PdfXRef;

enum PdfObjType : int32_t {
  objBool = 0,
  objInt = 1,
  objReal = 2,
  objString = 3,
  objName = 4,
  objNull = 5,
  objArray = 6,
  objDict = 7,
  objStream = 8,
  objRef = 9,
  objCmd = 10,
  objError = 11,
  objEOF = 12,
  objNone = 13,
};

struct PdfRef {
  int32_t num;
  int32_t gen;
};

struct PdfObject {
  PdfObjType type = objNone;
  union {
    int32_t booln;
    int32_t intg;
    double real;
    PdfString* string;  // owned
    char* name;         // owned, heap text
    PdfArray* array;    // one reference
    PdfDict* dict;      // one reference
    PdfStream* stream;  // one reference
    PdfRef ref;
    char* cmd;  // owned, heap text
  };

  PdfObject() : real(0) { ref.num = ref.gen = 0; }

  // Scalars and owned payloads.
  PdfObject* initBool(bool b) { return setTag(objBool)->setInt(b ? 1 : 0); }
  PdfObject* initInt(int32_t i) { return setTag(objInt)->setInt(i); }
  PdfObject* initReal(double r) {
    type = objReal;
    real = r;
    return this;
  }
  PdfObject* initString(PdfString* s) {
    type = objString;
    string = s;
    return this;
  }
  PdfObject* initName(char* heapText) {
    type = objName;
    name = heapText;
    return this;
  }
  PdfObject* initCmd(char* heapText) {
    type = objCmd;
    cmd = heapText;
    return this;
  }
  PdfObject* initRef(int32_t num, int32_t gen) {
    type = objRef;
    ref.num = num;
    ref.gen = gen;
    return this;
  }
  PdfObject* initNull() { return setTag(objNull)->setInt(0); }
  PdfObject* initError() { return setTag(objError)->setInt(0); }
  PdfObject* initEOF() { return setTag(objEOF)->setInt(0); }
  PdfObject* initNone() { return setTag(objNone)->setInt(0); }
  PdfObject* initArray(PdfXRef* xref);
  PdfObject* initDict(PdfXRef* xref);
  // Holds `dict`, raising its reference count.
  PdfObject* initDictRef(PdfDict* d);
  // Takes over the caller's reference to `s`.
  PdfObject* initStream(PdfStream* s);

  // dst receives a copy (strings, names and commands duplicated, shared
  // records referenced once more); answers dst.
  PdfObject* copy(PdfObject* dst) const;
  // A reference resolved one level through xref (when given), else a copy.
  PdfObject* fetch(PdfXRef* xref, PdfObject* dst) const;
  void free();

  bool isBool() const { return type == objBool; }
  bool isInt() const { return type == objInt; }
  bool isReal() const { return type == objReal; }
  bool isNum() const { return type == objInt || type == objReal; }
  bool isString() const { return type == objString; }
  bool isName() const { return type == objName; }
  bool isNull() const { return type == objNull; }
  bool isArray() const { return type == objArray; }
  bool isDict() const { return type == objDict; }
  bool isStream() const { return type == objStream; }
  bool isRef() const { return type == objRef; }
  bool isCmd() const { return type == objCmd; }
  bool isError() const { return type == objError; }
  bool isEOF() const { return type == objEOF; }
  bool isNone() const { return type == objNone; }
  bool isName(const char* text) const;
  bool isCmd(const char* text) const;
  bool isDict(const char* dictType) const;

  double getNum() const { return type == objInt ? intg : real; }

 private:
  PdfObject* setTag(PdfObjType t) {
    type = t;
    real = 0;
    return this;
  }
  PdfObject* setInt(int32_t i) {
    intg = i;
    return this;
  }
};

// A PdfObject that frees what it holds when it goes out of scope.
struct PdfObjectHolder {
  PdfObject o;
  PdfObjectHolder() { o.initNull(); }
  ~PdfObjectHolder() { o.free(); }
  PdfObjectHolder(const PdfObjectHolder&) = delete;
  PdfObjectHolder& operator=(const PdfObjectHolder&) = delete;
  PdfObject* operator->() { return &o; }
  PdfObject* get() { return &o; }
};
