#pragma once
// What the assembler needs of the sound processes, the input connectors and the wave tables.
// The audio side and the engine implement these interfaces; the assembler includes nothing of them.
#include <cstdint>
#include <optional>
#include <vector>

class CAsmMem;
class CVar;
class CString;

// Pull context handed unchanged to the connector's pull operations.
using AsmPass = int;

// The holder of a sound process's data-area base address: the first field of the process's data
// record. It is read at every store, so a moved data area is followed.
using AsmDataArea = uint8_t* const*;

// One wave-memory block as an input supplies it.
struct SAsmMemBlock {
  const void* data = nullptr;
  int32_t sizeBytes = 0;
  int32_t format = 0;  // 2: two interleaved channels (8-byte frames); otherwise 4-byte frames
};

// A mono sound process whose data area holds a code block's data.
class IAsmMonoUser {
 public:
  virtual ~IAsmMonoUser() = default;
  virtual void AttachCodeBlock(CAsmMem* block) = 0;
  virtual void DetachCodeBlock(CAsmMem* block) = 0;
  virtual AsmDataArea GetDataArea() = 0;
};

// A list of poly voices whose data areas hold a code block's data.
class IAsmPolyUser {
 public:
  virtual ~IAsmPolyUser() = default;
  virtual void RemoveCodeUser(CAsmMem* block) = 0;
  // Calls var->StoreValue(pass, area) for the data area of every voice, in list order.
  virtual void StoreVarInVoices(AsmPass pass, CVar* var) = 0;
};

// The input connector a code variable takes its start data from.
class IAsmInputConnector {
 public:
  virtual ~IAsmInputConnector() = default;
  // The connector's data type (23 FloatArray, 24 IntArray, 35 Mem, 36 MemArray, ...), 0 when none.
  virtual int GetDataType() const = 0;
  // Null when the input yields no list. The list stays owned by its holder.
  virtual const std::vector<float>* GetFloatArray(AsmPass pass) = 0;
  virtual const std::vector<int32_t>* GetIntArray(AsmPass pass) = 0;
  // The one memory block of the first link's source; nothing without links or block.
  virtual std::optional<SAsmMemBlock> GetMemBlock(AsmPass pass) = 0;
  // The list of memory blocks of the first link's source (entries may be empty); false when none.
  virtual bool GetMemBlockList(AsmPass pass, std::vector<std::optional<SAsmMemBlock>>* blocks) = 0;
};

// Address of a named wave table, 0 when the name is no wave table. The wave tables install their
// lookup here; until then every name gives 0.
using AsmWaveTableLookup = uint64_t (*)(const CString& name);
AsmWaveTableLookup SetAsmWaveTableLookup(AsmWaveTableLookup lookup);
uint64_t AsmWaveTableAddress(const CString& name);
