#pragma once
// Code variables: the named per-process data that a compiled code block's machine code reads and
// writes, with the places in the code that refer to them and their start values.
#include <cstdint>
#include <climits>
#include <memory>
#include <vector>

#include "asm/code/AsmServices.h"
#include "platform/mfc/CString.h"

enum CodeVarType : int32_t {
  CVT_FLOAT = 1,
  CVT_FLOAT_ARRAY = 2,
  CVT_INT = 3,
  CVT_DOUBLE = 4,
  CVT_DOUBLE_ARRAY = 5,
  CVT_INT_ARRAY = 6,
  CVT_MEM_REF = 7,
  CVT_MEM_ARRAY_REF = 8,
};

enum ArrayInitKind : int32_t {
  AIK_ZERO = 0,      // zeros
  AIK_CONSTANT = 1,  // the four lane constants in every element
  AIK_RANDOM = 2,    // random values between the random minimum and maximum
  AIK_INPUT = 3,     // the data of the bound input connector
};

// A place in the code that receives a variable's data-area offset: address + addend.
struct SVarRef {
  int32_t offset = 0;  // byte offset of the 4-byte field in the stage buffer
  uint8_t stage = 0;   // stage buffer index
  int32_t addend = 0;
};

// Arrays above this element count show the large-array message once per process.
constexpr int32_t kLargeArrayCount = 6000000;
constexpr unsigned kLargeArrayMessageId = 19229;

class CVar {
 public:
  CVar(CAsmMem* owner, const CString& name, CodeVarType type);
  virtual ~CVar();
  CVar(const CVar&) = delete;
  CVar& operator=(const CVar&) = delete;

  virtual void BindConnector(IAsmInputConnector* connector) { m_connector = connector; }
  // Writes one lane of the start value into the data area.
  virtual void StoreLane(AsmPass pass, AsmDataArea area, int lane);
  virtual void StoreValue(AsmPass pass, AsmDataArea area);
  // A copy for a cloned block: same kind, name and address, copied references, no connector.
  virtual CVar* Clone(CAsmMem* newOwner) const;
  virtual void AddRef(int32_t offset, int32_t addend, int stage);
  virtual SVarRef* GetRef(int index);
  virtual int GetRefCount() const { return static_cast<int>(m_refs.size()); }
  // Unit of an index written after the variable's name in assembler text.
  virtual int GetElementSize() const { return 0; }
  // Bytes the owner reserves in the data area.
  virtual int GetDataSize() const { return 4 * GetElementSize(); }
  virtual CString Dump() const;
  void CopyRefsTo(CVar* other) const;
  CString DumpRefs() const;

  CAsmMem* GetOwner() const { return m_owner; }
  const CString& GetName() const { return m_name; }
  CodeVarType GetType() const { return m_type; }
  int32_t GetAddress() const { return m_address; }
  void SetAddress(int32_t address) { m_address = address; }
  IAsmInputConnector* GetConnector() const { return m_connector; }
  std::vector<SVarRef>& Refs() { return m_refs; }
  const std::vector<SVarRef>& Refs() const { return m_refs; }

 protected:
  // Start of this variable's data in the data area.
  uint8_t* DataAt(AsmDataArea area) const { return *area + m_address; }

 private:
  CAsmMem* m_owner;
  int32_t m_address = 0;
  CString m_name;
  CodeVarType m_type;
  std::vector<SVarRef> m_refs;
  IAsmInputConnector* m_connector = nullptr;
};

// Four lanes of one value type.
template <typename T, CodeVarType Type>
class CVarLanes : public CVar {
 public:
  CVarLanes(CAsmMem* owner, const CString& name, T v0 = T(), T v1 = T(), T v2 = T(), T v3 = T())
      : CVar(owner, name, Type), m_values{v0, v1, v2, v3} {}
  void StoreLane(AsmPass pass, AsmDataArea area, int lane) override;
  void StoreValue(AsmPass pass, AsmDataArea area) override;
  CVar* Clone(CAsmMem* newOwner) const override;
  int GetElementSize() const override { return static_cast<int>(sizeof(T)); }
  CString Dump() const override;
  T GetLane(int lane) const { return m_values[lane & 3]; }
  void SetLane(int lane, T value) { m_values[lane & 3] = value; }

 private:
  T m_values[4];
};

using CVarFloat = CVarLanes<float, CVT_FLOAT>;
using CVarInt = CVarLanes<int32_t, CVT_INT>;
using CVarDouble = CVarLanes<double, CVT_DOUBLE>;

// Count elements of four lanes.
template <typename T, CodeVarType Type>
class CVarArray : public CVar {
 public:
  CVarArray(CAsmMem* owner, const CString& name, int32_t count);
  void StoreLane(AsmPass pass, AsmDataArea area, int lane) override;
  CVar* Clone(CAsmMem* newOwner) const override;
  int GetElementSize() const override { return static_cast<int>(sizeof(T)); }
  // Saturates where 32 bits cannot hold the size (no data area of that size can exist).
  int GetDataSize() const override {
    int64_t size = 4 * static_cast<int64_t>(GetElementSize()) * m_count;
    return size > INT32_MAX ? INT32_MAX : static_cast<int>(size);
  }
  CString Dump() const override;

  int32_t GetCount() const { return m_count; }
  ArrayInitKind GetInitKind() const { return m_initKind; }
  void SetInitKind(ArrayInitKind kind) { m_initKind = kind; }
  T GetLaneConstant(int lane) const { return m_constants[lane & 3]; }
  void SetLaneConstant(int lane, T value) { m_constants[lane & 3] = value; }
  T GetRandomMin() const { return m_randomMin; }
  T GetRandomMax() const { return m_randomMax; }
  void SetRandomRange(T min, T max) { m_randomMin = min; m_randomMax = max; }
  int32_t GetInputIndex() const { return m_inputIndex; }
  void SetInputIndex(int32_t index) { m_inputIndex = index; }

 private:
  T RandomValue() const;
  T& Element(AsmDataArea area, int32_t element, int lane) const {
    return *reinterpret_cast<T*>(DataAt(area) + (4 * static_cast<int64_t>(element) + lane) * static_cast<int64_t>(sizeof(T)));
  }
  // Copies the bound input's data into one lane; false when the input yields nothing.
  bool StoreFromInput(AsmPass pass, AsmDataArea area, int lane);

  int32_t m_count;
  ArrayInitKind m_initKind = AIK_ZERO;
  T m_constants[4] = {};
  T m_randomMin;
  T m_randomMax;
  int32_t m_inputIndex = -1;
};

using CVarFloatArray = CVarArray<float, CVT_FLOAT_ARRAY>;
using CVarIntArray = CVarArray<int32_t, CVT_INT_ARRAY>;
using CVarDoubleArray = CVarArray<double, CVT_DOUBLE_ARRAY>;

// Descriptor of one memory block: address, byte size, number of 32-bit values, format, and four
// copies of the last frame index.
class CVarMemRef : public CVar {
 public:
  CVarMemRef(CAsmMem* owner, const CString& name) : CVar(owner, name, CVT_MEM_REF) {}
  void StoreLane(AsmPass pass, AsmDataArea area, int lane) override;
  void StoreValue(AsmPass pass, AsmDataArea area) override { StoreLane(pass, area, 0); }
  CVar* Clone(CAsmMem* newOwner) const override;
  int GetElementSize() const override { return 8; }
  int GetDataSize() const override { return 6 * GetElementSize(); }
  CString Dump() const override;
  int32_t GetInputIndex() const { return m_inputIndex; }
  void SetInputIndex(int32_t index) { m_inputIndex = index; }

 private:
  int32_t m_inputIndex = -1;
};

// Descriptor of a list of up to 256 memory blocks with its four side tables.
class CVarMemArrayRef : public CVar {
 public:
  static constexpr int kMaxBlocks = 256;
  struct alignas(16) AddressTable { int64_t v[kMaxBlocks]; };
  struct alignas(16) IntTable { int32_t v[kMaxBlocks]; };
  struct alignas(16) FloatTable { float v[kMaxBlocks]; };

  CVarMemArrayRef(CAsmMem* owner, const CString& name) : CVar(owner, name, CVT_MEM_ARRAY_REF) {}
  void StoreLane(AsmPass pass, AsmDataArea area, int lane) override;
  void StoreValue(AsmPass pass, AsmDataArea area) override { StoreLane(pass, area, 0); }
  CVar* Clone(CAsmMem* newOwner) const override;
  int GetElementSize() const override { return 8; }
  int GetDataSize() const override { return 8 * GetElementSize(); }
  CString Dump() const override;
  int32_t GetInputIndex() const { return m_inputIndex; }
  void SetInputIndex(int32_t index) { m_inputIndex = index; }
  const AddressTable* Addresses() const { return m_addresses.get(); }
  const IntTable* Formats() const { return m_formats.get(); }
  const IntTable* Sizes() const { return m_sizes.get(); }
  const FloatTable* LastFrames() const { return m_lastFrames.get(); }

 private:
  int32_t m_inputIndex = -1;
  std::unique_ptr<AddressTable> m_addresses;
  std::unique_ptr<IntTable> m_formats;
  std::unique_ptr<IntTable> m_sizes;
  std::unique_ptr<FloatTable> m_lastFrames;
};

// Frames of a memory block minus one: 8-byte frames for format 2, else 4-byte frames.
float MemBlockLastFrameIndex(const SAsmMemBlock& block);
// Whether the large-array message has been shown in this process (tests reset it).
bool& LargeArrayMessageShown();
