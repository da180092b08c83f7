// The three add-in libraries whose functions formulas call by name: the
// financial functions, the engineering functions and the analysis
// functions. Each function is an entry of the function table's add-in
// list (function index 255) with its number inside its library; the
// calculator computes them by name.
#pragma once

#include <cstdint>

#include "sheet/formula/functions/xlsFunctionInfo.h"

class xlsAddInFunction : public xlsFunctionInfo {
 public:
  // The libraries, by their kind in the engine's object factory.
  static constexpr int32_t kFinancial = 33;
  static constexpr int32_t kEngineering = 34;
  static constexpr int32_t kAnalysis = 35;

  xlsAddInFunction(int32_t library, int32_t localId, const char* name, int32_t minArgs,
                   int32_t maxArgs);
  const char* getClassName() const override { return "xlsAddInFunction"; }
  int32_t getLibraryKind() const { return library_; }
  int32_t getLocalId() const { return localId_; }

 private:
  int32_t library_;
  int32_t localId_;
};

// Registers the functions of one library (kind 33, 34 or 35) into the
// function table being built; false for another kind.
bool xlsRegisterAddInLibrary(int32_t kind);
