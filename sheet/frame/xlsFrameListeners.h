// The listener interfaces of the workbook, the sheet view and the grid
// controller, and the two listeners that implement all three: the document
// window's and the frame's. Callers fix what the arguments mean; every
// callback takes the same eight words. The listeners' callbacks C1-C24 do
// nothing unless said otherwise.
#pragma once

#include <cstdint>

#include "sheet/base/xlsObj.h"

class xlsFrame;

// Eight argument words; unused ones are 0.
struct xlsListenerArgs {
  int32_t a = 0, b = 0, c = 0, d = 0;
  int16_t e = 0;
  int32_t f = 0, g = 0, h = 0;
};

// Told by the workbook: 13 callbacks. Its own bodies do nothing, the fifth
// and sixth answer 0 and the twelfth -1.
class xlsBookListener {
 public:
  virtual int32_t bookEvent1(const xlsListenerArgs&) { return 0; }
  virtual int32_t bookEvent2(const xlsListenerArgs&) { return 0; }
  virtual int32_t bookEvent3(const xlsListenerArgs&) { return 0; }
  virtual int32_t bookEvent4(const xlsListenerArgs&) { return 0; }
  virtual int32_t bookEvent5(const xlsListenerArgs&) { return 0; }
  virtual int32_t bookEvent6(const xlsListenerArgs&) { return 0; }
  virtual int32_t bookEvent7(const xlsListenerArgs&) { return 0; }
  virtual int32_t bookEvent8(const xlsListenerArgs&) { return 0; }
  virtual int32_t bookEvent9(const xlsListenerArgs&) { return 0; }
  virtual int32_t bookEvent10(const xlsListenerArgs&) { return 0; }
  virtual int32_t bookEvent11(const xlsListenerArgs&) { return 0; }
  virtual int32_t bookEvent12(const xlsListenerArgs&) { return -1; }
  virtual int32_t bookEvent13(const xlsListenerArgs&) { return 0; }

 protected:
  ~xlsBookListener() = default;  // not deleted through this interface
};

// Told by the sheet view: six callbacks.
class xlsViewListener {
 public:
  virtual ~xlsViewListener() = default;
  virtual int32_t viewEvent1(const xlsListenerArgs&) = 0;
  virtual int32_t viewEvent2(const xlsListenerArgs&) = 0;
  virtual int32_t viewEvent3(const xlsListenerArgs&) = 0;
  virtual int32_t viewEvent4(const xlsListenerArgs&) = 0;
  virtual int32_t viewEvent5(const xlsListenerArgs&) = 0;
  virtual int32_t viewEvent6(const xlsListenerArgs&) = 0;
};

// Told by the grid controller: five callbacks.
class xlsControllerListener {
 public:
  virtual ~xlsControllerListener() = default;
  virtual int32_t controllerEvent1(const xlsListenerArgs&) = 0;
  virtual int32_t controllerEvent2(const xlsListenerArgs&) = 0;
  virtual int32_t controllerEvent3(const xlsListenerArgs&) = 0;
  virtual int32_t controllerEvent4(const xlsListenerArgs&) = 0;
  virtual int32_t controllerEvent5(const xlsListenerArgs&) = 0;
};

// The document window's listener. The interfaces' callbacks map onto C1-C24:
// workbook C1, C6, C7, C8, C3, C4, C11, C10, C16, C18, C20, C21, C24; view C9,
// C14, C15, C17, C22, C23; controller C2, C5, C12, C13, C19.
class xlsDocWindowListener : public xlsObj,
                             public xlsBookListener,
                             public xlsViewListener,
                             public xlsControllerListener {
 public:
  // The grid the range callbacks name: 65,536 x 256, or 1,048,576 x 16,384.
  explicit xlsDocWindowListener(bool largeGrid = false) : largeGrid_(largeGrid) {}
  const char* getClassName() const override { return "xlsDocWindowListener"; }

  // C3 and C4 answer 0; C5 and C19 their second word; C21 its fifth; C10
  // calls C11 with its two words, 32768, the grid's rows and columns and
  // -2 three times.
  virtual int32_t callback(int32_t n, const xlsListenerArgs& args);

  int32_t bookEvent1(const xlsListenerArgs& x) override { return callback(1, x); }
  int32_t bookEvent2(const xlsListenerArgs& x) override { return callback(6, x); }
  int32_t bookEvent3(const xlsListenerArgs& x) override { return callback(7, x); }
  int32_t bookEvent4(const xlsListenerArgs& x) override { return callback(8, x); }
  int32_t bookEvent5(const xlsListenerArgs& x) override { return callback(3, x); }
  int32_t bookEvent6(const xlsListenerArgs& x) override { return callback(4, x); }
  int32_t bookEvent7(const xlsListenerArgs& x) override { return callback(11, x); }
  int32_t bookEvent8(const xlsListenerArgs& x) override { return callback(10, x); }
  int32_t bookEvent9(const xlsListenerArgs& x) override { return callback(16, x); }
  int32_t bookEvent10(const xlsListenerArgs& x) override { return callback(18, x); }
  int32_t bookEvent11(const xlsListenerArgs& x) override { return callback(20, x); }
  int32_t bookEvent12(const xlsListenerArgs& x) override { return callback(21, x); }
  int32_t bookEvent13(const xlsListenerArgs& x) override { return callback(24, x); }
  int32_t viewEvent1(const xlsListenerArgs& x) override { return callback(9, x); }
  int32_t viewEvent2(const xlsListenerArgs& x) override { return callback(14, x); }
  int32_t viewEvent3(const xlsListenerArgs& x) override { return callback(15, x); }
  int32_t viewEvent4(const xlsListenerArgs& x) override { return callback(17, x); }
  int32_t viewEvent5(const xlsListenerArgs& x) override { return callback(22, x); }
  int32_t viewEvent6(const xlsListenerArgs& x) override { return callback(23, x); }
  int32_t controllerEvent1(const xlsListenerArgs& x) override { return callback(2, x); }
  int32_t controllerEvent2(const xlsListenerArgs& x) override { return callback(5, x); }
  int32_t controllerEvent3(const xlsListenerArgs& x) override { return callback(12, x); }
  int32_t controllerEvent4(const xlsListenerArgs& x) override { return callback(13, x); }
  int32_t controllerEvent5(const xlsListenerArgs& x) override { return callback(19, x); }

  // The arguments C11 was called with last (for the range notices).
  const xlsListenerArgs& lastRangeNotice() const { return lastRange_; }

 private:
  bool largeGrid_;
  xlsListenerArgs lastRange_;
};

// The frame's listener: as the document window's, except that C9 marks the
// frame's document changed.
class xlsFrameListener : public xlsDocWindowListener {
 public:
  explicit xlsFrameListener(xlsFrame* frame, bool largeGrid = false)
      : xlsDocWindowListener(largeGrid), frame_(frame) {}
  const char* getClassName() const override { return "xlsFrameListener"; }
  int32_t callback(int32_t n, const xlsListenerArgs& args) override;

 private:
  xlsFrame* frame_;  // borrowed
};

// A callback object that does nothing, for code that must hand one over.
class xlsNullCallback : public xlsObj {
 public:
  const char* getClassName() const override { return "xlsNullCallback"; }
  virtual void op1() {}
  virtual void op2() {}
  virtual void op3() {}
  virtual void op4() {}
  virtual void op5() {}
  virtual void op6() {}
  virtual void op7() {}
  virtual void op8() {}
};
