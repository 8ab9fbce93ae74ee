/*
 * Writes the start values of code variables into a sound process's data area. StoreValue is the
 * entry: by default it calls StoreLane for lanes 0 to 3, while the plain four-value kinds copy all
 * lanes at once. Arrays take their elements from constants, random numbers or an input connector
 * and otherwise become zero; the two memory kinds write a fixed-layout descriptor that points to
 * data held elsewhere. The concrete kinds also clone themselves for a new owner, with address and
 * references, and print themselves for a dump.
 */
#include "asm/code/AsmVar.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <type_traits>

#include "asm/code/AsmRandom.h"
#include "platform/base/StringTable.h"
#include "platform/ui/dialogs/MessageBox.h"

TW_SHOWN_TEXT(kLargeArrayMessageId);

namespace {

// Float to int truncates toward zero; what the processor gives for a value out of range.
int32_t FloatToInt(double v) {
  // NaN fails both comparisons and lands here too. The bounds are exclusive and one beyond the int
  // range because truncation comes after: 2147483647.5 is accepted and gives 2147483647.
  if (!(v > -2147483649.0 && v < 2147483648.0)) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(v);
}

template <typename T>
T ConvertTo(double v) {
  // Only the int kind needs the checked path, since a plain cast of an out-of-range value to int
  // is undefined behaviour.
  if constexpr (std::is_same_v<T, int32_t>) {
    return FloatToInt(v);
  } else {
    return static_cast<T>(v);
  }
}

template <typename T>
T ConvertIntTo(int32_t v) {
  return static_cast<T>(v);  // int to float rounds to nearest; to double and int exact
}

// This only informs: the array keeps its full count either way. The flag is shared by all array
// types, so one message serves them all.
void ShowLargeArrayMessageOnce(int32_t count) {
  if (count <= kLargeArrayCount || LargeArrayMessageShown()) return;
  AfxMessageBox(CString(LoadResString(kLargeArrayMessageId)), MB_OK);
  LargeArrayMessageShown() = true;
}

// Descriptor fields are 8 bytes wide whatever the pointer size, and memcpy puts no alignment
// demand on p.
void StoreInt64(uint8_t* p, int64_t v) { std::memcpy(p, &v, 8); }

}  // namespace

bool& LargeArrayMessageShown() {
  // A function-local static is initialised on first use, so the flag is ready even for a variable
  // built during static initialisation.
  static bool shown = false;
  return shown;
}

float MemBlockLastFrameIndex(const SAsmMemBlock& block) {
  // A block of 4096 bytes has 512 frames in format 2, giving 511, and 1024 frames otherwise,
  // giving 1023. An empty block gives -1.
  int64_t frames = block.format == 2 ? (static_cast<int64_t>(block.sizeBytes) >> 3)
                                     : (static_cast<int64_t>(block.sizeBytes) >> 2);
  // A float holds whole numbers exactly up to 16777216; larger indexes are rounded.
  return static_cast<float>(frames - 1);
}

// ---- CVar ----

CVar::CVar(CAsmMem* owner, const CString& name, CodeVarType type) : m_owner(owner), m_name(name), m_type(type) {}

CVar::~CVar() = default;

void CVar::StoreLane(AsmPass, AsmDataArea, int) {}

void CVar::StoreValue(AsmPass pass, AsmDataArea area) {
  for (int lane = 0; lane < 4; ++lane) StoreLane(pass, area, lane);
}

// Null tells CAsmMem::Clone to leave this variable out.
CVar* CVar::Clone(CAsmMem*) const { return nullptr; }

void CVar::AddRef(int32_t offset, int32_t addend, int stage) {
  m_refs.push_back(SVarRef{offset, static_cast<uint8_t>(stage), addend});
}

// The pointer can go stale when AddRef grows the list.
SVarRef* CVar::GetRef(int index) {
  if (index < 0 || index >= GetRefCount()) return nullptr;
  return &m_refs[static_cast<size_t>(index)];
}

CString CVar::Dump() const { return CString("CVar\r\n") + DumpRefs(); }

// Replaces the other variable's references rather than adding to them.
void CVar::CopyRefsTo(CVar* other) const { other->m_refs = m_refs; }

CString CVar::DumpRefs() const {
  CString text;
  if (m_refs.empty()) return text;
  text = "  ";
  // Prints stage and offset, without the addend: a reference at offset 16 of stage 1 reads
  // "1.16,".
  for (const SVarRef& ref : m_refs) text.AppendFormat("%d.%d,", ref.stage, ref.offset);
  text += "\r\n";
  return text;
}

// ---- four-lane kinds ----

template <typename T, CodeVarType Type>
void CVarLanes<T, Type>::StoreLane(AsmPass, AsmDataArea area, int lane) {
  // Lanes lie side by side, one element apart: lane 2 starts at byte 8 for float and int and at
  // byte 16 for double.
  std::memcpy(DataAt(area) + sizeof(T) * static_cast<size_t>(lane & 3), &m_values[lane & 3], sizeof(T));
}

template <typename T, CodeVarType Type>
void CVarLanes<T, Type>::StoreValue(AsmPass, AsmDataArea area) {
  std::memcpy(DataAt(area), m_values, sizeof(m_values));
}

template <typename T, CodeVarType Type>
CVar* CVarLanes<T, Type>::Clone(CAsmMem* newOwner) const {
  // The constructor takes only the four values, so address and references have to be carried over
  // separately.
  auto* copy = new CVarLanes(newOwner, GetName(), m_values[0], m_values[1], m_values[2], m_values[3]);
  copy->SetAddress(GetAddress());
  CopyRefsTo(copy);
  return copy;
}

template <typename T, CodeVarType Type>
CString CVarLanes<T, Type>::Dump() const {
  CString text;
  if constexpr (std::is_same_v<T, int32_t>) {
    text.Format("%s={%d,%d,%d,%d}\r\n", GetName().GetString(), m_values[0], m_values[1], m_values[2], m_values[3]);
  } else {
    text.Format("%s={%f,%f,%f,%f}\r\n", GetName().GetString(), static_cast<double>(m_values[0]),
                static_cast<double>(m_values[1]), static_cast<double>(m_values[2]), static_cast<double>(m_values[3]));
  }
  return text + DumpRefs();
}

// The member bodies are visible only here, so another element type needs its own instantiation
// line or it will not link.
template class CVarLanes<float, CVT_FLOAT>;
template class CVarLanes<int32_t, CVT_INT>;
template class CVarLanes<double, CVT_DOUBLE>;

// ---- arrays ----

template <typename T, CodeVarType Type>
CVarArray<T, Type>::CVarArray(CAsmMem* owner, const CString& name, int32_t count)
    : CVar(owner, name, Type), m_count(count) {
  // Default limits for random start values: the full range for int, 0 to 1 for the floating kinds.
  if constexpr (std::is_same_v<T, int32_t>) {
    m_randomMin = std::numeric_limits<int32_t>::min();
    m_randomMax = std::numeric_limits<int32_t>::max();
  } else {
    m_randomMin = 0;
    m_randomMax = 1;
  }
  ShowLargeArrayMessageOnce(count);
}

template <typename T, CodeVarType Type>
T CVarArray<T, Type>::RandomValue() const {
  // Drawn before the empty-range test, so each call advances the shared sequence one step whatever
  // the limits are.
  int r = AsmRand();
  if constexpr (std::is_same_v<T, int32_t>) {
    // The range is computed in 64 bits so that wide ranges do not wrap; an empty range gives min.
    int64_t span = static_cast<int64_t>(m_randomMax) - static_cast<int64_t>(m_randomMin) + 1;
    if (span <= 0) return m_randomMin;
    // Both limits are inclusive: with 10 and 19 the span is 10, and r = 41 gives 1 + 10 = 11.
    return static_cast<int32_t>(r % span + m_randomMin);
  } else {
    // Dividing by the largest possible r makes both ends reachable: with limits 0 and 1, r = 0
    // gives 0 and r = 32767 gives 1.
    return m_randomMin + (static_cast<T>(r) / static_cast<T>(kAsmRandMax)) * (m_randomMax - m_randomMin);
  }
}

// True means the input supplied the data, which makes StoreLane skip its zero fill; elements
// beyond the end of a shorter input are not written. False leaves the whole lane to the zero fill.
template <typename T, CodeVarType Type>
bool CVarArray<T, Type>::StoreFromInput(AsmPass pass, AsmDataArea area, int lane) {
  IAsmInputConnector* connector = GetConnector();
  if (!connector) return false;
  switch (connector->GetDataType()) {
    case 35: {  // Mem: the block's float values
      std::optional<SAsmMemBlock> block = connector->GetMemBlock(pass);
      if (!block) return false;
      // A trailing partial value is dropped: 10 bytes give 2 values.
      int64_t values = block->sizeBytes / 4;
      const float* data = static_cast<const float*>(block->data);
      // The loop ends at the shorter of array and block; a block with null data writes nothing yet
      // still counts as supplied.
      for (int32_t i = 0; i < m_count && i < values && data; ++i) {
        float v;
        std::memcpy(&v, data + i, sizeof v);
        Element(area, i, lane) = ConvertTo<T>(v);
      }
      return true;
    }
    case 23: {  // FloatArray
      const std::vector<float>* list = connector->GetFloatArray(pass);
      if (!list) return false;
      for (int32_t i = 0; i < m_count && static_cast<size_t>(i) < list->size(); ++i)
        Element(area, i, lane) = ConvertTo<T>((*list)[static_cast<size_t>(i)]);
      return true;
    }
    case 24: {  // IntArray
      const std::vector<int32_t>* list = connector->GetIntArray(pass);
      if (!list) return false;
      // Integers are converted directly, without passing through float: 16777217 stays exact in
      // int and double arrays and becomes 16777216 in a float array.
      for (int32_t i = 0; i < m_count && static_cast<size_t>(i) < list->size(); ++i)
        Element(area, i, lane) = ConvertIntTo<T>((*list)[static_cast<size_t>(i)]);
      return true;
    }
    default:
      return false;
  }
}

template <typename T, CodeVarType Type>
void CVarArray<T, Type>::StoreLane(AsmPass pass, AsmDataArea area, int lane) {
  lane &= 3;
  switch (m_initKind) {
    case AIK_CONSTANT:
      for (int32_t i = 0; i < m_count; ++i) Element(area, i, lane) = m_constants[lane];
      return;
    case AIK_RANDOM:
      // Every element of every lane gets its own draw, so the lanes differ from each other.
      for (int32_t i = 0; i < m_count; ++i) Element(area, i, lane) = RandomValue();
      return;
    case AIK_INPUT:
      if (StoreFromInput(pass, area, lane)) return;
      // A missing or unsuitable input goes on to the zero fill below.
      break;
    default:
      break;
  }
  // Reached by the zero kind and by an input that yielded nothing.
  for (int32_t i = 0; i < m_count; ++i) Element(area, i, lane) = T();
}

template <typename T, CodeVarType Type>
CVar* CVarArray<T, Type>::Clone(CAsmMem* newOwner) const {
  // The constructor sets default limits, so the start-value fields must be copied after it.
  auto* copy = new CVarArray(newOwner, GetName(), m_count);
  copy->SetAddress(GetAddress());
  CopyRefsTo(copy);
  // The start-value description travels with the clone, so a cached block's arrays keep it.
  copy->m_initKind = m_initKind;
  for (int lane = 0; lane < 4; ++lane) copy->m_constants[lane] = m_constants[lane];
  copy->m_randomMin = m_randomMin;
  copy->m_randomMax = m_randomMax;
  copy->m_inputIndex = m_inputIndex;
  return copy;
}

template <typename T, CodeVarType Type>
CString CVarArray<T, Type>::Dump() const {
  CString text;
  text.Format("%s[%d]", GetName().GetString(), m_count);
  switch (m_initKind) {
    case AIK_ZERO:
      text += "=Zero\r\n";
      break;
    case AIK_CONSTANT:
      if constexpr (std::is_same_v<T, int32_t>) {
        text.AppendFormat("={%d,%d,%d,%d}\r\n", m_constants[0], m_constants[1], m_constants[2], m_constants[3]);
      } else {
        text.AppendFormat("={%f,%f,%f,%f}\r\n", static_cast<double>(m_constants[0]), static_cast<double>(m_constants[1]),
                          static_cast<double>(m_constants[2]), static_cast<double>(m_constants[3]));
      }
      break;
    case AIK_RANDOM:
      if constexpr (std::is_same_v<T, int32_t>) {
        text.AppendFormat("=rand(%d,%d)\r\n", m_randomMin, m_randomMax);
      } else {
        text.AppendFormat("=rand(%f,%f)\r\n", static_cast<double>(m_randomMin), static_cast<double>(m_randomMax));
      }
      break;
    default:
      break;
  }
  return text + DumpRefs();
}

template class CVarArray<float, CVT_FLOAT_ARRAY>;
template class CVarArray<int32_t, CVT_INT_ARRAY>;
template class CVarArray<double, CVT_DOUBLE_ARRAY>;

// ---- memory-block descriptors ----

void CVarMemRef::StoreLane(AsmPass pass, AsmDataArea area, int lane) {
  // One descriptor serves all four lanes, so it is written with lane 0 and the other calls do
  // nothing.
  if (lane != 0) return;
  uint8_t* p = DataAt(area);
  // Cleared first, so that without a connector or block the code finds zeros and not the address
  // of an earlier block.
  std::memset(p, 0, 48);
  std::optional<SAsmMemBlock> block;
  if (GetConnector()) block = GetConnector()->GetMemBlock(pass);
  if (!block) return;
  // Layout: address at 0, size in bytes at 8, number of 4-byte values at 16, format at 24, then
  // the last frame index as four floats from 32. A 4096-byte block of format 2 stores 4096, 1024,
  // 2 and four times 511. The data is not copied, so the address is good only while the block
  // exists.
  StoreInt64(p, static_cast<int64_t>(reinterpret_cast<uintptr_t>(block->data)));
  StoreInt64(p + 8, block->sizeBytes);
  StoreInt64(p + 16, block->sizeBytes / 4);
  StoreInt64(p + 24, block->format);
  float last = MemBlockLastFrameIndex(*block);
  for (int i = 0; i < 4; ++i) std::memcpy(p + 32 + 4 * i, &last, 4);
}

CVar* CVarMemRef::Clone(CAsmMem* newOwner) const {
  auto* copy = new CVarMemRef(newOwner, GetName());
  copy->SetAddress(GetAddress());
  CopyRefsTo(copy);
  copy->m_inputIndex = m_inputIndex;
  return copy;
}

CString CVarMemRef::Dump() const { return GetName() + "\r\n" + DumpRefs(); }

void CVarMemArrayRef::StoreLane(AsmPass pass, AsmDataArea area, int lane) {
  if (lane != 0) return;
  uint8_t* p = DataAt(area);
  std::memset(p, 0, 64);
  std::vector<std::optional<SAsmMemBlock>> blocks;
  if (!GetConnector() || !GetConnector()->GetMemBlockList(pass, &blocks)) return;
  // The tables are made at the first successful store and then reused, because the descriptor
  // holds their addresses. They belong to this variable, so all data areas it fills point to the
  // same tables, and each store refreshes them for all.
  if (!m_addresses) m_addresses = std::make_unique<AddressTable>(AddressTable{});
  if (!m_formats) m_formats = std::make_unique<IntTable>(IntTable{});
  if (!m_sizes) m_sizes = std::make_unique<IntTable>(IntTable{});
  if (!m_lastFrames) m_lastFrames = std::make_unique<FloatTable>(FloatTable{});
  // Blocks beyond kMaxBlocks are ignored.
  int32_t n = static_cast<int32_t>(std::min<size_t>(blocks.size(), kMaxBlocks));
  for (int32_t i = 0; i < n; ++i) {
    const std::optional<SAsmMemBlock>& block = blocks[static_cast<size_t>(i)];
    // An empty entry keeps its place with zeros, so table indexes match the positions in the
    // input's list.
    m_addresses->v[i] = block ? static_cast<int64_t>(reinterpret_cast<uintptr_t>(block->data)) : 0;
    m_formats->v[i] = block ? block->format : 0;
    m_sizes->v[i] = block ? block->sizeBytes : 0;
    m_lastFrames->v[i] = block ? MemBlockLastFrameIndex(*block) : 0.0f;
  }
  // Count and highest index are repeated for the four lanes: 3 blocks store the integer 3 four
  // times from byte 0 and 2.0 four times from byte 16. An empty list stores 0 and -1.
  float countMinusOne = static_cast<float>(n - 1);
  for (int i = 0; i < 4; ++i) {
    std::memcpy(p + 4 * i, &n, 4);
    std::memcpy(p + 16 + 4 * i, &countMinusOne, 4);
  }
  // The four table addresses follow in the order formats, blocks, sizes, last frame indexes, which
  // the 64 cleared bytes just hold.
  StoreInt64(p + 32, static_cast<int64_t>(reinterpret_cast<uintptr_t>(m_formats->v)));
  StoreInt64(p + 40, static_cast<int64_t>(reinterpret_cast<uintptr_t>(m_addresses->v)));
  StoreInt64(p + 48, static_cast<int64_t>(reinterpret_cast<uintptr_t>(m_sizes->v)));
  StoreInt64(p + 56, static_cast<int64_t>(reinterpret_cast<uintptr_t>(m_lastFrames->v)));
}

CVar* CVarMemArrayRef::Clone(CAsmMem* newOwner) const {
  // The tables are not copied: the clone makes its own at its first store, so the two variables
  // never overwrite each other's entries.
  auto* copy = new CVarMemArrayRef(newOwner, GetName());
  copy->SetAddress(GetAddress());
  CopyRefsTo(copy);
  copy->m_inputIndex = m_inputIndex;
  return copy;
}

CString CVarMemArrayRef::Dump() const { return GetName() + "\r\n" + DumpRefs(); }
