/*
 * Writes a compiled code block to an archive and rebuilds it from records of many versions. The
 * record runs in a fixed order: architecture, input and output declarations, variables with their
 * references, four stage buffers, then fixups. Saving and loading must keep the same order, since
 * nothing in the stream marks a field. Saving writes the newest layout only, while loading passes
 * the version down and branches on it. Code offsets are checked once all the buffers are read, and
 * wave table fixups are bound last.
 */
#include "asm/run/CodeBlockRecord.h"

#include <climits>
#include <cstdint>
#include <memory>
#include <stdexcept>

#include "asm/run/WaveTables.h"
#include "platform/mfc/Exceptions.h"

namespace {

constexpr int kConnectorPoly = 5;
constexpr int kConnectorPolyOld = 26;  // stored by older versions for Poly

// Only the low eight bits are kept, so a count of 256 would be written as 0. CheckSavable limits
// the declaration counts before they get here.
void WriteByte(CArchive& ar, int value) { ar << static_cast<uint8_t>(value); }

uint8_t ReadByte(CArchive& ar) {
  uint8_t value = 0;
  ar >> value;
  return value;
}

template <typename T>
T Read(CArchive& ar) {
  T value{};
  ar >> value;
  return value;
}

// Four lane values at version 142 and later; one value copied into all four before.
template <typename T>
void ReadLanes(CArchive& ar, int version, T (&lanes)[4]) {
  if (version >= 142) {
    for (T& lane : lanes) ar >> lane;
  } else {
    const T value = Read<T>(ar);
    for (T& lane : lanes) lane = value;
  }
}

template <typename T, CodeVarType Type>
void SaveLanes(CArchive& ar, const CVarLanes<T, Type>& var) {
  for (int lane = 0; lane < 4; ++lane) ar << var.GetLane(lane);
  ar << var.GetAddress();
  SaveCodeVarRefs(ar, var);
}

template <typename T, CodeVarType Type>
CVar* LoadLanes(CArchive& ar, CAsmMem* owner, const CString& name, int version) {
  // Held by unique_ptr because a read below may throw; release hands the finished variable to the
  // caller.
  auto var = std::make_unique<CVarLanes<T, Type>>(owner, name);
  T lanes[4];
  ReadLanes(ar, version, lanes);
  for (int lane = 0; lane < 4; ++lane) var->SetLane(lane, lanes[lane]);
  var->SetAddress(Read<int32_t>(ar));
  LoadCodeVarRefs(ar, *var, version);
  return var.release();
}

template <typename T, CodeVarType Type>
void SaveArray(CArchive& ar, const CVarArray<T, Type>& var) {
  ar << var.GetCount() << var.GetAddress();
  SaveCodeVarRefs(ar, var);
  WriteByte(ar, var.GetInitKind());
  // The kind byte decides what follows, and other kinds write nothing more, so LoadArray has to
  // switch on the same three kinds.
  switch (var.GetInitKind()) {
    case AIK_CONSTANT:
      for (int lane = 0; lane < 4; ++lane) ar << var.GetLaneConstant(lane);
      break;
    case AIK_RANDOM:
      ar << var.GetRandomMin() << var.GetRandomMax();
      break;
    case AIK_INPUT:
      ar << var.GetInputIndex();
      break;
    default:
      break;
  }
}

template <typename T, CodeVarType Type>
CVar* LoadArray(CArchive& ar, CAsmMem* owner, const CString& name, int version) {
  // The array's data size (count elements of four lanes) must be a valid data-area size.
  const int32_t count = Read<int32_t>(ar);
  // For float the limit is 2147483647 / 16 = 134217727 elements, whose 2147483632 bytes still fit
  // an int32_t; for double it is 67108863. Dividing the maximum avoids multiplying a count that
  // could overflow.
  if (count < 0 || count > INT32_MAX / (4 * static_cast<int32_t>(sizeof(T)))) ThrowFileCorrupted();
  auto var = std::make_unique<CVarArray<T, Type>>(owner, name, count);
  var->SetAddress(Read<int32_t>(ar));
  LoadCodeVarRefs(ar, *var, version);
  // Float arrays before version 38 end here, with kind 0.
  if (Type == CVT_FLOAT_ARRAY && version < 38) return var.release();
  const auto kind = static_cast<ArrayInitKind>(ReadByte(ar));
  var->SetInitKind(kind);
  switch (kind) {
    case AIK_CONSTANT: {
      T lanes[4];
      ReadLanes(ar, version, lanes);
      for (int lane = 0; lane < 4; ++lane) var->SetLaneConstant(lane, lanes[lane]);
      break;
    }
    case AIK_RANDOM: {
      // Read in two statements because the order of evaluating function arguments is unspecified,
      // and the minimum comes first in the record.
      const T minimum = Read<T>(ar);
      const T maximum = Read<T>(ar);
      var->SetRandomRange(minimum, maximum);
      break;
    }
    case AIK_INPUT:
      // Float arrays store their input index from version 138 on; the others always.
      if (Type != CVT_FLOAT_ARRAY || version >= 138) var->SetInputIndex(Read<int32_t>(ar));
      break;
    default:
      break;
  }
  return var.release();
}

template <typename V>
CVar* LoadMemRef(CArchive& ar, CAsmMem* owner, const CString& name, int version) {
  auto var = std::make_unique<V>(owner, name);
  var->SetAddress(Read<int32_t>(ar));
  LoadCodeVarRefs(ar, *var, version);
  var->SetInputIndex(Read<int32_t>(ar));
  return var.release();
}

void SaveDeclarations(CArchive& ar, const std::vector<SAsmDeclaration>& declarations) {
  WriteByte(ar, static_cast<int>(declarations.size()));
  for (const SAsmDeclaration& d : declarations) {
    WriteByte(ar, d.dataType);
    ar << d.name;
  }
}

void LoadDeclarations(CArchive& ar, std::vector<SAsmDeclaration>& declarations) {
  const int count = ReadByte(ar);
  for (int i = 0; i < count; ++i) {
    SAsmDeclaration d;
    d.dataType = ReadByte(ar);
    // Both numbers for the same type become one here, so later comparisons need only
    // kConnectorPoly.
    if (d.dataType == kConnectorPolyOld) d.dataType = kConnectorPoly;
    ar >> d.name;
    declarations.push_back(d);
  }
}

// A field of width bytes at offset must lie wholly inside stage buffer stage.
bool FieldInside(const CAsmMem& block, int stage, int64_t offset, int64_t width) {
  // The stage is tested before the cast, since -1 would turn into a huge index. The sum is done in
  // 64 bits, so an offset near INT32_MAX cannot wrap. With a stage of 100 bytes, a 4-byte field
  // fits at 96 and not at 97.
  if (stage < 0 || stage > 3 || offset < 0) return false;
  return offset + width <= block.GetStageSize(static_cast<uint32_t>(stage));
}

// Only the stage can be checked while references are read, because the variables come before the
// stage buffers in the record; offsets wait for CheckFields.
void CheckStage(int stage) {
  if (stage < 0 || stage > 3) ThrowFileCorrupted();
}

void LoadFixups(CArchive& ar, CAsmMem& block, int version) {
  std::vector<SCodeFixup>& fixups = block.Fixups();
  if (version >= 141) {
    const int32_t count = Read<int32_t>(ar);
    if (count <= 0) return;
    // The least size of one fixup: kind, stage, offset and addend take 1 + 1 + 4 + 4 = 10 bytes.
    // From version 143 the is64 flag and at least one byte of name replace the kind, making 11.
    ar.CheckAvailable(static_cast<uint64_t>(count), version >= 143 ? 11 : 10);
    for (int32_t i = 0; i < count; ++i) {
      SCodeFixup fixup;
      if (version >= 143) {
        ar >> fixup.name;
        fixup.is64 = ReadByte(ar) != 0;
      } else {
        fixup.name = WaveTableName(ReadByte(ar));
        fixup.is64 = false;
      }
      fixup.stage = ReadByte(ar);
      CheckStage(fixup.stage);
      fixup.offset = Read<int32_t>(ar);
      fixup.addend = Read<int32_t>(ar);
      fixups.push_back(fixup);
    }
    return;
  }
  // Older records: table references by kind number, the stage folded into the code.
  const int first = ReadByte(ar);
  for (int i = 0; i < first; ++i) {
    // Fifty codes per stage: code 103 is table kind 3 in stage 103 / 50 + 1 = 3. Stage 0 cannot be
    // expressed this way; its fixups come from the second list.
    const int code = ReadByte(ar);
    // The 16 bits are taken as signed: 0xFFFC becomes -4, which CheckFields later rejects.
    const int16_t offset = static_cast<int16_t>(Read<uint16_t>(ar));
    SCodeFixup fixup;
    fixup.name = WaveTableName(code % 50);
    fixup.stage = code / 50 + 1;
    CheckStage(fixup.stage);  // codes of 150 and more name no stage buffer
    fixup.offset = offset;
    fixups.push_back(fixup);
  }
  if (version < 92) return;
  const int second = ReadByte(ar);
  for (int i = 0; i < second; ++i) {
    const int code = ReadByte(ar);
    const int16_t offset = static_cast<int16_t>(Read<uint16_t>(ar));
    SCodeFixup fixup;
    fixup.name = WaveTableName(code);
    fixup.stage = 0;
    fixup.offset = offset;
    fixups.push_back(fixup);
  }
}

// Every code reference and fixup must name a field inside its stage buffer.
void CheckFields(const CAsmMem& block) {
  for (const CVar* var : block.Vars()) {
    for (const SVarRef& ref : var->Refs()) {
      if (!FieldInside(block, ref.stage, ref.offset, 4)) ThrowFileCorrupted();
    }
  }
  for (const SCodeFixup& fixup : block.Fixups()) {
    if (!FieldInside(block, fixup.stage, fixup.offset, fixup.is64 ? 8 : 4)) ThrowFileCorrupted();
  }
}

// Runs before the first byte is written, so a block that is too large leaves no partial record in
// the archive.
void CheckSavable(const CAsmMem& block) {
  if (block.Inputs().size() > kCodeRecordMaxDeclarations || block.Outputs().size() > kCodeRecordMaxDeclarations ||
      block.Vars().size() > kCodeRecordMaxVariables) {
    throw CTextException("Code block too large to save");
  }
  for (const CVar* var : block.Vars()) {
    if (var->Refs().size() > kCodeRecordMaxRefs) throw CTextException("Code block too large to save");
  }
}

}  // namespace

void SaveCodeVarRefs(CArchive& ar, const CVar& var) {
  const std::vector<SVarRef>& refs = var.Refs();
  if (refs.size() > kCodeRecordMaxRefs) throw CTextException("Code block too large to save");
  ar << static_cast<uint16_t>(refs.size());
  for (const SVarRef& ref : refs) {
    ar << ref.offset;
    WriteByte(ar, ref.stage);
    ar << ref.addend;
  }
}

void LoadCodeVarRefs(CArchive& ar, CVar& var, int version) {
  std::vector<SVarRef>& refs = var.Refs();
  refs.clear();
  // Read as signed, so a stored 0x8000 or more counts as no references; kCodeRecordMaxRefs has to
  // stay within 32767 for a saved list to load again.
  const int16_t count = Read<int16_t>(ar);
  if (count <= 0) return;
  // Bytes per reference by version: 4 + 1 + 4 = 9, then 4 + 1 + 1 = 6, and 2 + 1 + 1 = 4 before
  // version 39, where the offset has 16 bits.
  ar.CheckAvailable(static_cast<uint64_t>(count), version >= 140 ? 9 : version >= 39 ? 6 : 4);
  for (int i = 0; i < count; ++i) {
    SVarRef ref;
    if (version >= 140) {
      ref.offset = Read<int32_t>(ar);
      ref.stage = ReadByte(ar);
      ref.addend = Read<int32_t>(ar);
    } else {
      ref.offset = version >= 39 ? Read<int32_t>(ar) : Read<int16_t>(ar);
      ref.stage = ReadByte(ar);
      // These records hold the addend in units of four bytes: a stored 3 becomes 12.
      ref.addend = 4 * ReadByte(ar);
    }
    CheckStage(ref.stage);
    refs.push_back(ref);
  }
}

void SaveCodeVar(CArchive& ar, const CVar& var) {
  // The type byte is read back by LoadCodeBlock, not LoadCodeVar, because it picks the loader. The
  // casts below rely on GetType naming the object's real class.
  WriteByte(ar, var.GetType());
  ar << var.GetName();
  switch (var.GetType()) {
    case CVT_FLOAT: SaveLanes(ar, static_cast<const CVarFloat&>(var)); break;
    case CVT_INT: SaveLanes(ar, static_cast<const CVarInt&>(var)); break;
    case CVT_DOUBLE: SaveLanes(ar, static_cast<const CVarDouble&>(var)); break;
    case CVT_FLOAT_ARRAY: SaveArray(ar, static_cast<const CVarFloatArray&>(var)); break;
    case CVT_INT_ARRAY: SaveArray(ar, static_cast<const CVarIntArray&>(var)); break;
    case CVT_DOUBLE_ARRAY: SaveArray(ar, static_cast<const CVarDoubleArray&>(var)); break;
    case CVT_MEM_REF: {
      const auto& mem = static_cast<const CVarMemRef&>(var);
      ar << mem.GetAddress();
      SaveCodeVarRefs(ar, mem);
      ar << mem.GetInputIndex();
      break;
    }
    case CVT_MEM_ARRAY_REF: {
      const auto& mem = static_cast<const CVarMemArrayRef&>(var);
      ar << mem.GetAddress();
      SaveCodeVarRefs(ar, mem);
      ar << mem.GetInputIndex();
      break;
    }
  }
}

CVar* LoadCodeVar(CArchive& ar, CAsmMem* owner, int type, int version) {
  // Besides rejecting unknown types before an object exists, this lets default stand for
  // CVT_MEM_ARRAY_REF; a type added inside the range needs its own case.
  if (type < CVT_FLOAT || type > CVT_MEM_ARRAY_REF) throw std::runtime_error("Missing Loader for VarType");
  CString name;
  ar >> name;
  switch (type) {
    case CVT_FLOAT: return LoadLanes<float, CVT_FLOAT>(ar, owner, name, version);
    case CVT_INT: return LoadLanes<int32_t, CVT_INT>(ar, owner, name, version);
    case CVT_DOUBLE: return LoadLanes<double, CVT_DOUBLE>(ar, owner, name, version);
    case CVT_FLOAT_ARRAY: return LoadArray<float, CVT_FLOAT_ARRAY>(ar, owner, name, version);
    case CVT_INT_ARRAY: return LoadArray<int32_t, CVT_INT_ARRAY>(ar, owner, name, version);
    case CVT_DOUBLE_ARRAY: return LoadArray<double, CVT_DOUBLE_ARRAY>(ar, owner, name, version);
    case CVT_MEM_REF: return LoadMemRef<CVarMemRef>(ar, owner, name, version);
    default: return LoadMemRef<CVarMemArrayRef>(ar, owner, name, version);
  }
}

void SaveCodeBlock(CArchive& ar, const CAsmMem& block) {
  CheckSavable(block);
  WriteByte(ar, block.GetArchitecture());
  SaveDeclarations(ar, block.Inputs());
  SaveDeclarations(ar, block.Outputs());
  ar << static_cast<uint16_t>(block.Vars().size());
  for (const CVar* var : block.Vars()) SaveCodeVar(ar, *var);
  for (uint32_t stage = 0; stage < 4; ++stage) {
    const int32_t size = block.GetStageSize(stage);
    ar << size;
    if (size > 0) ar.Write(block.GetStageCode(stage), static_cast<unsigned>(size));
  }
  ar << static_cast<int32_t>(block.Fixups().size());
  for (const SCodeFixup& fixup : block.Fixups()) {
    ar << fixup.name;
    WriteByte(ar, fixup.is64 ? 1 : 0);
    WriteByte(ar, fixup.stage);
    ar << fixup.offset << fixup.addend;
  }
}

void LoadCodeBlock(CArchive& ar, CAsmMem& block, int version) {
  block.Reset();
  // Older records carry no architecture, so the block keeps what it has after Reset.
  if (version >= 154) block.SetArchitecture(static_cast<CAsmMem::Architecture>(ReadByte(ar)));
  LoadDeclarations(ar, block.Inputs());
  LoadDeclarations(ar, block.Outputs());
  const int16_t varCount = Read<int16_t>(ar);
  for (int i = 0; i < varCount; ++i) {
    const int type = ReadByte(ar);
    block.AddVar(LoadCodeVar(ar, &block, type, version));
  }
  // Records before version 37 have no buffer 0: their first size belongs to buffer 1.
  for (int32_t stage = version >= 37 ? 0 : 1; stage < 4; ++stage) {
    const int32_t size = Read<int32_t>(ar);
    if (size < 0) ThrowFileCorrupted();
    // Comes before the allocation, because the size is still just a number from the record and may
    // be close to 2 GB.
    ar.CheckAvailable(static_cast<uint64_t>(size));
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    if (size > 0) ar.ReadExact(bytes.data(), bytes.size());
    block.SetStage(stage);
    for (uint8_t b : bytes) block.EmitByte(b);
  }
  block.SetStage(1);
  LoadFixups(ar, block, version);
  CheckFields(block);
  // Stored code refers to this process's wave tables; other symbols wait for their owner.
  for (size_t i = 0; i < block.Fixups().size(); ++i) {
    const CString name = block.Fixups()[i].name;
    if (void* table = GetWaveTable(name)) block.BindSymbol(name, static_cast<int64_t>(reinterpret_cast<intptr_t>(table)));
  }
}

// Tests with a mask instead of for equality, so an architecture value that carries further flags
// also passes.
bool CodeBlockRunsInThisProcess(const CAsmMem& block) {
  return (static_cast<int32_t>(block.GetArchitecture()) & CAsmMem::ARCH_X86_64) != 0;
}
