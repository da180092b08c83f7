// CONVERT of the engineering add-in, called by name: measurement units of
// ten categories, metric prefixes on the units that take them, temperatures
// by factor and offset. Units the table lacks answer #N/A.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "sheet/formula/xlsCalculator.h"

namespace {

enum Category : int8_t {
  kTemperature,
  kMass,
  kDistance,
  kTime,
  kPressure,
  kForce,
  kEnergy,
  kPower,
  kMagnetism,
  kVolume
};

struct Unit {
  const char* name;
  Category category;
  bool prefixable;
  double size;  // in the category's base unit (temperatures: unused)
};

// In table order; sizes in grams, metres, seconds, pascals, newtons,
// joules, watts, teslas and teaspoons.
const Unit kUnits[] = {
    {"C", kTemperature, false, 0},
    {"F", kTemperature, false, 0},
    {"K", kTemperature, true, 0},
    {"g", kMass, true, 1},
    {"sg", kMass, false, 14593.9},
    {"lbm", kMass, false, 453.59237},
    {"u", kMass, true, 1.6605402e-24},
    {"ozm", kMass, false, 28.349523125},
    {"m", kDistance, true, 1},
    {"mi", kDistance, false, 1609.344},
    {"Nmi", kDistance, false, 1852},
    {"in", kDistance, false, 0.0254},
    {"ft", kDistance, false, 0.3048},
    {"yd", kDistance, false, 0.9144},
    {"ang", kDistance, true, 1e-10},
    {"Pica", kDistance, false, 0.000352777777777778},
    {"yr", kTime, false, 31557600},
    {"day", kTime, false, 86400},
    {"hr", kTime, false, 3600},
    {"mn", kTime, false, 60},
    {"sec", kTime, true, 1},
    {"Pa", kPressure, true, 1},
    {"atm", kPressure, true, 101325},
    {"mmHg", kPressure, true, 133.322368421053},
    {"N", kForce, true, 1},
    {"dyn", kForce, true, 1e-05},
    {"lbf", kForce, false, 4.4482216152605},
    {"J", kEnergy, true, 1},
    {"e", kEnergy, true, 1e-07},
    {"c", kEnergy, true, 4.184},
    {"cal", kEnergy, true, 4.1868},
    {"eV", kEnergy, true, 1.60217733e-19},
    {"HPh", kEnergy, false, 2684519.64},
    {"Wh", kEnergy, true, 3600},
    {"flb", kEnergy, false, 0.04214011},
    {"BTU", kEnergy, false, 1055.056},
    {"HP", kPower, false, 745.6999},
    {"W", kPower, true, 1},
    {"T", kMagnetism, true, 1},
    {"ga", kMagnetism, true, 0.0001},
    {"tsp", kVolume, false, 1},
    {"tbs", kVolume, false, 3},
    {"oz", kVolume, false, 6},
    {"cup", kVolume, false, 48},
    {"pt", kVolume, false, 96},
    {"qt", kVolume, false, 192},
    {"gal", kVolume, false, 768},
    {"l", kVolume, true, 202.884133209664},
};

const char kPrefixes[] = "EPTGMkhedcmunpfa";
const double kPrefixValues[] = {1e18, 1e15, 1e12, 1e9,  1e6,  1e3,   1e2,   1e1,
                                1e-1, 1e-2, 1e-3, 1e-6, 1e-9, 1e-12, 1e-15, 1e-18};

const Unit* findUnit(const std::string& text) {
  for (const Unit& u : kUnits) {
    if (text == u.name) return &u;
  }
  return nullptr;
}

// The unit of a text, with the multiplier of its prefix (1 without one);
// null when unknown or when the prefixed unit takes no prefix.
const Unit* unitOf(const std::string& text, double* multiplier) {
  *multiplier = 1;
  if (const Unit* u = findUnit(text)) return u;
  if (text.size() < 2) return nullptr;
  const char* p = std::strchr(kPrefixes, text[0]);
  if (p == nullptr || *p == '\0') return nullptr;
  const Unit* u = findUnit(text.substr(1));
  if (u == nullptr || !u->prefixable) return nullptr;
  *multiplier = kPrefixValues[p - kPrefixes];
  return u;
}

// The factor table keeps 15 significant digits.
double fifteenDigits(double v) {
  char buffer[40];
  std::snprintf(buffer, sizeof buffer, "%.14e", v);
  return std::strtod(buffer, nullptr);
}

// Number of target units in one source unit.
double factorOf(const Unit& from, const Unit& to) {
  const std::string a = from.name, b = to.name;
  // The pint, quart and gallon go to and from the litre by their own entries.
  static const struct {
    const char* from;
    const char* to;
    double factor;
  } kVolumePairs[] = {
      {"pt", "l", 0.4731765},        {"qt", "l", 0.9463529},        {"gal", "l", 3.785412},
      {"l", "pt", 2.11337629827348}, {"l", "qt", 1.05668826079573}, {"l", "gal", 0.264172037284185},
  };
  for (const auto& p : kVolumePairs) {
    if (a == p.from && b == p.to) return p.factor;
  }
  return fifteenDigits(from.size / to.size);
}

// Temperatures: result = value x factor + offset.
void temperaturePair(const Unit& from, const Unit& to, double* factor, double* offset) {
  static const double kFactor[3][3] = {
      {1, 1.8, 1}, {0.555555555555556, 1, 0.555555555555556}, {1, 1.8, 1}};
  static const double kOffset[3][3] = {
      {0, 32, 273.15}, {-17.7777777777778, 0, 255.372222222222}, {-273.15, -459.67, 0}};
  const int32_t i = static_cast<int32_t>(&from - kUnits), j = static_cast<int32_t>(&to - kUnits);
  *factor = kFactor[i][j];
  *offset = kOffset[i][j];
}

bool isConvert(const std::string& name) {
  std::string n;
  for (char c : name) n += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
  if (n.compare(0, 5, "_XLL.") == 0) n.erase(0, 5);
  return n == "CONVERT";
}

}  // namespace

bool xlsCalculator::isConvertFunction(const std::string& name) { return isConvert(name); }

bool xlsCalculator::evalConvertFunction(const std::string& name, xlsOperand* args, size_t n,
                                        xlsOperand* result) {
  if (!isConvert(name)) return false;
  if (n < 3) {
    result->setError(7);
    return true;
  }
  xlsOperand value = args[0], from = args[1], to = args[2];
  resolve(value);
  if (value.type == xlsOperand::kBoolean) {
    result->setError(3);
    return true;
  }
  if (!toNumber(value)) {
    *result = std::move(value);
    return true;
  }
  if (!toText(from)) {
    *result = std::move(from);
    return true;
  }
  if (!toText(to)) {
    *result = std::move(to);
    return true;
  }
  double m1 = 1, m2 = 1;
  const Unit* u1 = from.text.empty() ? nullptr : unitOf(from.text, &m1);
  const Unit* u2 = to.text.empty() ? nullptr : unitOf(to.text, &m2);
  if (u1 == nullptr || u2 == nullptr || u1->category != u2->category) {
    result->setError(7);
    return true;
  }
  double r;
  if (u1->category == kTemperature) {
    double factor = 1, offset = 0;
    temperaturePair(*u1, *u2, &factor, &offset);
    r = value.number * factor * m1 / m2 + offset;
  } else {
    r = value.number * factorOf(*u1, *u2) * m1 / m2;
  }
  if (std::isfinite(r))
    result->setNumber(r);
  else
    result->setError(6);
  return true;
}
