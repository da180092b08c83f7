// The three add-in libraries whose functions formulas call by name: the
// financial functions, the engineering functions and the analysis
// functions. Each function is an entry of the function table's add-in
// list (function index 255) with its number inside its library, and
// computes the calls that name it with its library's routines.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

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

 protected:
  // The analysis routines, which serve all three libraries: false for a
  // name they do not compute.
  static bool evaluateShared(xlsCalculator& calc, const std::string& name, xlsOperand* args,
                             size_t n, xlsOperand* result);

 private:
  int32_t library_;
  int32_t localId_;
};

// Each library's functions compute a call by name (the call's text) with
// the shared routines, then their own.
class xlsFinancialFunction : public xlsAddInFunction {
 public:
  xlsFinancialFunction(int32_t localId, const char* name, int32_t minArgs, int32_t maxArgs)
      : xlsAddInFunction(kFinancial, localId, name, minArgs, maxArgs) {}
  const char* getClassName() const override { return "xlsFinancialFunction"; }
  bool evaluateVariable(xlsCalculator& calc, const xlsToken& call, xlsOperand* stack, size_t base,
                        int32_t argc, xlsOperand* result) const override;
};

class xlsEngineeringFunctionLibrary : public xlsAddInFunction {
 public:
  xlsEngineeringFunctionLibrary(int32_t localId, const char* name, int32_t minArgs,
                                int32_t maxArgs)
      : xlsAddInFunction(kEngineering, localId, name, minArgs, maxArgs) {}
  const char* getClassName() const override { return "xlsEngineeringFunctionLibrary"; }
  bool evaluateVariable(xlsCalculator& calc, const xlsToken& call, xlsOperand* stack, size_t base,
                        int32_t argc, xlsOperand* result) const override;
};

class xlsAnalysisFunction : public xlsAddInFunction {
 public:
  xlsAnalysisFunction(int32_t localId, const char* name, int32_t minArgs, int32_t maxArgs)
      : xlsAddInFunction(kAnalysis, localId, name, minArgs, maxArgs) {}
  const char* getClassName() const override { return "xlsAnalysisFunction"; }
  bool evaluateVariable(xlsCalculator& calc, const xlsToken& call, xlsOperand* stack, size_t base,
                        int32_t argc, xlsOperand* result) const override;
};

// Registers the functions of one library (kind 33, 34 or 35) into the
// function table being built; false for another kind.
bool xlsRegisterAddInLibrary(int32_t kind);
