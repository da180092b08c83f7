// A worksheet function as the parser, the text rebuilder and the calculator
// see it: name, function index, argument counts, the token class expected
// for each argument and for the result, volatility, the library group that
// supplies it and the target formats that lack it.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

#include "sheet/base/xlsObj.h"

struct xlsOperand;
struct xlsToken;
class xlsCalculator;

class xlsFunctionInfo : public xlsObj {
 public:
  static constexpr int32_t kCallByName = 255;  // add-ins, user functions and the "*" entry

  xlsFunctionInfo() = default;
  // Fixed count: registered with minimum = maximum = count.
  xlsFunctionInfo(const char* name, int32_t index, int32_t count);
  // Variable count: registered with a minimum and a maximum.
  xlsFunctionInfo(const char* name, int32_t index, int32_t minArgs, int32_t maxArgs);
  // The library form: a copy of the entry now in the table slot of index
  // (name, counts, flags, argument and return classes), registered in its
  // place; evaluated by its library, not by the built-in evaluators.
  explicit xlsFunctionInfo(int32_t index);

  const char* getClassName() const override { return "xlsFunctionInfo"; }

  // Argument classes are numbered from 1; arguments 8 and later share the pair of argument 8.
  int32_t getArgClass(int32_t i) const;
  int16_t getFlags() const;
  int32_t getIndex() const { return m_index; }
  int32_t getReturnClass() const { return m_returnClass; }
  uint32_t getFormatMask() const { return m_formatMask; }
  uint32_t getFormatExtraMask() const { return m_formatExtraMask; }
  bool isFunctionInfo() const { return true; }
  bool isVariable() const { return m_isVariable != 0; }
  bool isVolatile() const { return (m_flags & 1) != 0; }
  int32_t getMinArgs() const { return m_minArgs; }
  int32_t getMaxArgs() const { return m_maxArgs; }
  // The most arguments a formula may give: workbooks saved since 2007 pass up
  // to 255 to the functions the binary format limits to 30.
  int32_t getParseMaxArgs() const { return (m_isVariable && m_maxArgs == 30) ? 255 : m_maxArgs; }
  const std::string& getName() const { return m_name; }
  int32_t getLibrary() const { return m_library.load(std::memory_order_acquire); }
  // 1 for the registration entries of the table, 0 for library objects.
  bool isBuiltIn() const { return m_isBuiltIn != 0; }
  xlsFunctionInfo* getNext() const { return m_pNext.load(std::memory_order_acquire); }

  void clearArgClasses() { m_argClasses = 0; }
  void setArgClass(int32_t i, int32_t cls);
  void setArgValue(int32_t i) { setArgClass(i, 0x40); }
  void setArgArray(int32_t i) { setArgClass(i, 0x60); }
  void setArgReference(int32_t i) { setArgClass(i, 0x20); }
  void setAllArgsReference() { m_argClasses = 0x5555; }
  void setAllArgsArray() { m_argClasses = 0xFFFF; }
  void setArgClasses(uint16_t pairs) { m_argClasses = pairs; }
  void setReturnArray() { m_returnClass = 0x60; }
  void setReturnReference() { m_returnClass = 0x20; }
  void setReturnClass(int32_t cls) { m_returnClass = static_cast<uint8_t>(cls); }
  void setFormatMask(uint32_t m) { m_formatMask = m; }
  void setFormatExtraMask(uint32_t m) { m_formatExtraMask = m; }
  void setFlags(uint8_t flags) { m_flags = flags; }
  void setLibrary(uint8_t group) { m_library.store(group, std::memory_order_release); }

  // Loads the library group that supplies the function, once per group:
  // its objects replace the table entries of the group. 1 when the table
  // slot of the index now holds another object (the caller uses that one);
  // else the group is forgotten, the result entry stack[base] (when a stack
  // is given) takes "#FORMULA!" and 0 is answered: nothing supplies the
  // function.
  int32_t ensureLoaded(xlsOperand* stack, size_t base);

  // Joins the texts of a call's arguments, held in the entries topIndex + 1 -
  // argc .. topIndex of texts, into the first of them; returns its index.
  int32_t appendCallText(std::string* texts, int32_t argc, int32_t topIndex, char separator) const;

  // The object's own evaluation of a call: the arguments are the entries
  // base, base + 1, ... of stack (the function's fixed count of them, or
  // argc) and the result goes to result. False when the object leaves the
  // call to the built-in evaluators (the base's answer).
  virtual bool evaluateFixed(xlsCalculator& calc, const xlsToken& call, xlsOperand* stack,
                             size_t base, xlsOperand* result) const {
    (void)calc, (void)call, (void)stack, (void)base, (void)result;
    return false;
  }
  virtual bool evaluateVariable(xlsCalculator& calc, const xlsToken& call, xlsOperand* stack,
                                size_t base, int32_t argc, xlsOperand* result) const {
    (void)calc, (void)call, (void)stack, (void)base, (void)argc, (void)result;
    return false;
  }
  // A variable-count call on the calculator's stack: evaluateVariable over
  // the top argc operands, which then give way to the result. False, the
  // stack untouched, when the object leaves the call.
  virtual bool callVariable(xlsCalculator& calc, const xlsToken& call, int32_t argc) const;
  // A call of n arguments given apart from the stack: evaluateFixed for a
  // fixed-count function given its count, evaluateVariable for the others.
  bool evaluate(xlsCalculator& calc, const xlsToken& call, xlsOperand* args, size_t n,
                xlsOperand* result) const {
    if (!isVariable() && n == static_cast<size_t>(getMinArgs()))
      return evaluateFixed(calc, call, args, 0, result);
    return evaluateVariable(calc, call, args, 0, static_cast<int32_t>(n), result);
  }

  // Fills the description and enters the object into the function table.
  void registerEntry(const char* name, bool isVariable, int32_t index, int32_t minArgs,
                     int32_t maxArgs);

 protected:
  // The library form's two steps: copy the description of the entry now in
  // the slot of index (false when the slot is empty), then enter the object
  // into the table. Library objects set their own fields in between, so no
  // reader sees a half-made entry.
  bool copyEntry(int32_t index);
  void publish();

 private:
  friend class xlsFunctionTable;

  int32_t m_index = 0;
  uint8_t m_minArgs = 0;
  std::string m_name;
  // Borrowed: the next entry of its name list. Lists grow while formulas
  // are read on other threads (a library loaded on first use), so the
  // links are published atomically.
  std::atomic<xlsFunctionInfo*> m_pNext{nullptr};
  uint8_t m_isVariable = 0;
  uint8_t m_flags = 0;
  uint8_t m_isBuiltIn = 1;
  uint8_t m_reserved = 0;
  std::atomic<uint8_t> m_library{0};
  uint8_t m_maxArgs = 0;
  uint16_t m_argClasses = 0;
  uint8_t m_returnClass = 0;
  uint32_t m_formatMask = 0;
  uint32_t m_formatExtraMask = 0;
};
