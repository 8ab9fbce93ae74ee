#pragma once
// Statements for every instruction form of the table: each form with a spread of operands (every
// register in every position, memory forms, edge immediates), with the GNU as twin of each.
#include <cstdint>
#include <string>
#include <vector>

namespace asmtest {

struct FormInstance {
  std::string ours;  // our statement, which may use the float variable "v" placed at offset 0
  std::string gnu;   // the GNU as twin (Intel syntax)
  bool exact = false;  // GNU picks the same encoding, so the bytes must agree too
  std::vector<uint8_t> bytes;
  int form = 0;  // index into the table's forms
};

// The statements of the forms of 32-bit code, or of 64-bit code (wide); forms whose text GNU as
// cannot read the same way (labels, raw call and jump displacements) are left out.
std::vector<FormInstance> GenerateFormInstances(bool wide);

}  // namespace asmtest
