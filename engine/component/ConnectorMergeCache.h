#pragma once
// Per-input stores created on first use: the merge cache (stream mix slot and the arrays merged
// from several links) and the bus map of a bus input fed by several links.
#include <cstdint>
#include <map>
#include <memory>

#include "engine/core/ProtocolTypes.h"

// The arrays an input (or a wireless input) merges the answers of several links (sources) into,
// created on first use. An array handed out stays valid until the next merge of its kind.
struct MergedArrays {
  std::unique_ptr<FloatArray> floats;
  std::unique_ptr<IntArray> ints;
  std::unique_ptr<StringArray> strings;

  std::unique_ptr<FloatArray>& Of(const FloatArray*) { return floats; }
  std::unique_ptr<IntArray>& Of(const IntArray*) { return ints; }
  std::unique_ptr<StringArray>& Of(const StringArray*) { return strings; }
};

class CConnectorMergeCache : public MergedArrays {
 public:
  int32_t lastStreamPassId = -1;
  int32_t mixSlotOffset = 0;
};

class CConnectorBusMap {
 public:
  int32_t baseOffset = 0;
  std::map<CString, int32_t> slots;  // element name -> data offset
  CString lastInitName;
  int32_t lastInitId = -1;
  bool hasLastInit = false;
};
