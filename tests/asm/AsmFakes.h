/*
 * Lets tests run code blocks against plain memory and recorded calls. The mono process offers one
 * data area and the poly list stores a variable into the area of each of its voices; both note the
 * blocks they are handed without owning them. The input connector answers with whatever the test
 * has put into its public fields.
 */
#pragma once
// Stand-ins for the sound processes and input connectors that code blocks work with.
#include <cstring>
#include <optional>
#include <vector>

#include "asm/code/AsmServices.h"
#include "asm/code/AsmVar.h"

namespace asmtest {

// A data area of fixed size, 16-byte aligned, with the holder of its base address.
struct FakeDataArea {
  alignas(16) uint8_t bytes[4096];
  // Points into this object's own bytes, so an area is used where it was built: a copy would still
  // hold the address of its source.
  uint8_t* base = bytes;
  FakeDataArea() { std::memset(bytes, 0xAB, sizeof bytes); }
  AsmDataArea Area() { return &base; }
  template <typename T>
  T At(int offset) const {
    T v;
    std::memcpy(&v, bytes + offset, sizeof v);
    return v;
  }
};

class FakeMonoProcess : public IAsmMonoUser {
 public:
  void AttachCodeBlock(CAsmMem* block) override { attached.push_back(block); }
  void DetachCodeBlock(CAsmMem* block) override { detached.push_back(block); }
  AsmDataArea GetDataArea() override { return data.Area(); }
  std::vector<CAsmMem*> attached, detached;
  FakeDataArea data;
};

class FakePolyList : public IAsmPolyUser {
 public:
  void RemoveCodeUser(CAsmMem* block) override { removed.push_back(block); }
  void StoreVarInVoices(AsmPass pass, CVar* var) override {
    for (FakeDataArea& voice : voices) var->StoreValue(pass, voice.Area());
  }
  std::vector<CAsmMem*> removed;
  std::vector<FakeDataArea> voices = std::vector<FakeDataArea>(2);
};

class FakeInput : public IAsmInputConnector {
 public:
  int GetDataType() const override { return dataType; }
  // An unset field answers with nullptr, a set but empty vector with a valid pointer, so tests can
  // tell the two cases apart.
  const std::vector<float>* GetFloatArray(AsmPass) override { return floats ? &*floats : nullptr; }
  const std::vector<int32_t>* GetIntArray(AsmPass) override { return ints ? &*ints : nullptr; }
  std::optional<SAsmMemBlock> GetMemBlock(AsmPass) override { return block; }
  bool GetMemBlockList(AsmPass, std::vector<std::optional<SAsmMemBlock>>* list) override {
    if (!blocks) return false;
    *list = *blocks;
    return true;
  }
  int dataType = 0;
  std::optional<std::vector<float>> floats;
  std::optional<std::vector<int32_t>> ints;
  std::optional<SAsmMemBlock> block;
  std::optional<std::vector<std::optional<SAsmMemBlock>>> blocks;
};

}  // namespace asmtest
