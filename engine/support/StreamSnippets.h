#pragma once
// The assembler's stream type-conversion snippets as the connectors use them while they compile
// a mixing input: load, merge and store code blocks whose stage code is appended to the code
// being built. The assembler binds its implementation with SetStreamSnippets; without a binding
// no code is emitted.
#include <cstdint>

// One assembled snippet; the caller owns it.
class IStreamCodeBlock {
 public:
  virtual ~IStreamCodeBlock() = default;
  // Copies the machine code of stage 0..3 into buffer; returns the number of bytes (0 above 3).
  // A null buffer (a pass that only adds up sizes) gets nothing written.
  virtual int32_t CopyStageCode(int stage, uint8_t* buffer) = 0;
};

class IStreamSnippets {
 public:
  virtual ~IStreamSnippets() = default;
  // 1 for double stream types, 2 for boolean stream types, else 0 (float).
  virtual int StreamValueClass(int connectorType) = 0;
  // Loads a value at valueOffset converted from sourceType to targetType into scratchOffset (-1: none).
  virtual IStreamCodeBlock* GetTypeConversionLoadCode(int sourceType, int targetType, int32_t valueOffset,
                                                      int32_t scratchOffset) = 0;
  // As the load code, adding the converted value to what was loaded before.
  virtual IStreamCodeBlock* GetTypeConversionMergeCode(int sourceType, int targetType, int32_t valueOffset,
                                                       int32_t scratchOffset) = 0;
  // Stores the loaded (merged) value of that type at valueOffset.
  virtual IStreamCodeBlock* GetTypeConversionStoreCode(int type, int32_t valueOffset) = 0;
};

// The bound snippets or null.
IStreamSnippets* GetStreamSnippets();
IStreamSnippets* SetStreamSnippets(IStreamSnippets* snippets);
// StreamValueClass by the bound snippets, or by the type groups when none is bound.
int StreamValueClassOf(int connectorType);
