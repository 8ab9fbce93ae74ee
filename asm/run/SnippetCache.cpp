/*
 * Supplies machine code for small assembler texts and keeps the compiled blocks in a process-wide
 * map for reuse. A number selects a standard text, either fixed or built from data-area offsets,
 * and the text then serves as the map key. Lookups hand out the cached block or a clone of it. The
 * type conversion functions turn connector types into such a number and set stream addresses in a
 * clone, so the shared block stays unchanged.
 */
#include "asm/run/SnippetCache.h"

#include <cstdio>
#include <map>
#include <memory>
#include <mutex>

#include "asm/assembler/AsmCompiler.h"
#include "asm/code/CodeDataArea.h"
#include "platform/mfc/CString.h"

namespace {

// Guards the map but not compilation. Entries are not erased or replaced, so a block pointer
// handed out stays valid after the lock is released.
std::mutex g_cacheMutex;

std::map<CString, std::unique_ptr<CAsmMem>>& Cache() {
  static std::map<CString, std::unique_ptr<CAsmMem>> cache;
  return cache;
}

CString Formatted(const char* format, int value) {
  CString text;
  text.Format(format, value);
  return text;
}

// Poly code builder: keeps the frame counter and subtracts the voice's sample position from it.
CString PolyFrameSnippet() {
  // With a frame counter of 1000 and a sample position of 400, ecx ends as 600. rcx is still on
  // the stack when the snippet ends, so the code that follows must pop it.
  return CString("push rcx;") + Formatted("mov eax,[rbp+%d];", SoundDataHeader::kSamplePosition) + "sub ecx,eax;";
}

// Output stage probe: folds the probed value into the running minimum and maximum (unless the
// index is still negative), advances the index modulo 256 and stores the value in the ring.
CString ProbeSnippet() {
  using namespace SoundDataHeader;
  const int minimum = kProbeMinimum;
  const int maximum = kProbeMaximum;
  // Works as a modulo only while the entry count is a power of two: with 256 the mask is 255, and
  // index 255 steps to 256 and wraps to 0.
  const int mask = kProbeRingEntries - 1;
  CString t;
  t += Formatted("cmp [rbp+%d],1;", kProbeIsDouble);
  t += "je doubleprecission;";
  t += Formatted("mov eax,[rbp+%d];", kProbeSource);
  t += "movaps xmm0,[rbp+rax];movaps xmm2,xmm0;movaps xmm4,xmm0;";
  t += Formatted("mov eax,[rbp+%d];", kProbeIndex);
  // The jump leaves the probed value itself in xmm2 and xmm4, so a negative index makes it replace
  // the old minimum and maximum. From -1 the index moves to 0, where this value is stored.
  t += "cmp eax,0;jl bypassfirst1;";
  t += Formatted("minps xmm2,[rbp+%d];", minimum);
  t += Formatted("maxps xmm4,[rbp+%d];", maximum);
  t += "bypassfirst1:";
  t += Formatted("movaps [rbp+%d],xmm2;", minimum);
  t += Formatted("movaps [rbp+%d],xmm4;", maximum);
  t += "inc eax;";
  t += Formatted("and eax,%d;", mask);
  t += Formatted("mov [rbp+%d],eax;", kProbeIndex);
  t += "shl eax,4;";
  t += Formatted("movaps [rbp+rax+%d],xmm0;", kProbeRing);
  t += "jmp done;doubleprecission:";
  t += Formatted("mov eax,[rbp+%d];", kProbeSource);
  t += "movapd xmm0,[rbp+rax];movapd xmm1,[rbp+rax+16];movapd xmm2,xmm0;movapd xmm3,xmm1;movapd xmm4,xmm0;movapd xmm5,xmm1;";
  t += Formatted("mov eax,[rbp+%d];", kProbeIndex);
  t += "cmp eax,0;jl bypassfirst2;";
  t += Formatted("minpd xmm2,[rbp+%d];", minimum);
  t += Formatted("minpd xmm3,[rbp+%d];", minimum + 16);
  t += Formatted("maxpd xmm4,[rbp+%d];", maximum);
  t += Formatted("maxpd xmm5,[rbp+%d];", maximum + 16);
  t += "bypassfirst2:";
  t += Formatted("movapd [rbp+%d],xmm2;", minimum);
  t += Formatted("movapd [rbp+%d],xmm3;", minimum + 16);
  t += Formatted("movapd [rbp+%d],xmm4;", maximum);
  t += Formatted("movapd [rbp+%d],xmm5;", maximum + 16);
  t += "inc eax;";
  t += Formatted("and eax,%d;", mask);
  t += Formatted("mov [rbp+%d],eax;", kProbeIndex);
  t += "shl eax,5;";
  t += Formatted("movapd [rbp+rax+%d],xmm0;", kProbeRing);
  t += Formatted("movapd [rbp+rax+%d],xmm1;", kProbeRing + 16);
  t += "done:";
  return t;
}

const char* LiteralSnippet(int32_t number) {
  switch (number) {
    case 0: return "push rbp;mov rbp,rdx;";
    case 1: return "pop rbp;ret;";
    // Load: 10 + 3 x source class + target class (float 0, double 1, boolean 2).
    case 10: return "movaps xmm0,io;";
    case 11: return "fld io[0];dfstp tmp[0];fld io[1];dfstp tmp[2];fld io[2];dfstp tmp[4];fld io[3];dfstp tmp[6];movapd xmm0,tmp[0];movapd xmm1,tmp[4];";
    // Predicate 4 means "not equal": each lane becomes all ones if its value differs from zero,
    // otherwise all zeros.
    case 12: return "xorps xmm0,xmm0; cmpps xmm0,io,4;";
    case 13: return "dfld io[0];fstp tmp[0];dfld io[2];fstp tmp[1];dfld io[4];fstp tmp[2];dfld io[6];fstp tmp[3];movaps xmm0,tmp[0];";
    case 14: return "movapd xmm0,io[0];movapd xmm1,io[4];";
    // The selector 136 picks lanes 0 and 2 of both registers, which narrows four 64-bit masks to
    // four 32-bit ones.
    case 15: return "xorpd xmm0,xmm0; xorpd xmm1,xmm1;cmppd xmm0,io[0],4; cmppd xmm1,io[4],4;shufps xmm0,xmm1,136;";
    // An all-ones lane reads as NaN, which still compares unequal to zero; and-ing the mask with
    // 1.0 then gives 1.0 for true and 0.0 for false.
    case 16: return "fld1;fst tmp[0];fst tmp[1];fst tmp[2];fstp tmp[3];xorps xmm0,xmm0;cmpps xmm0,io,4;andps xmm0,tmp;";
    // A boolean value is four 32-bit lane masks: each is widened to a 64-bit mask for its double.
    case 17: return "fld1;dfst tmp[0];dfstp tmp[2];xorps xmm0,xmm0;cmpps xmm0,io,4;movaps xmm1,xmm0;unpcklps xmm0,xmm0;unpckhps xmm1,xmm1;andpd xmm0,tmp;andpd xmm1,tmp;";
    case 18: return "movaps xmm0,io;";
    // Merge into the accumulated value: sums for numbers, or for booleans.
    case 20: return "addps xmm0,io;";
    case 21: return "fld io[0];dfstp tmp[0];fld io[1];dfstp tmp[2];fld io[2];dfstp tmp[4];fld io[3];dfstp tmp[6];addpd xmm0,tmp[0];addpd xmm1,tmp[4];";
    case 22: return "xorps xmm1,xmm1; cmpps xmm1,io,4;orps xmm0,xmm1;";
    case 23: return "dfld io[0];fstp tmp[0];dfld io[2];fstp tmp[1];dfld io[4];fstp tmp[2];dfld io[6];fstp tmp[3];addps xmm0,tmp[0];";
    case 24: return "addpd xmm0,io[0];addpd xmm1,io[4];";
    case 25: return "xorpd xmm1,xmm1; xorpd xmm2,xmm2;cmppd xmm1,io[0],4; cmppd xmm2,io[4],4;shufps xmm1,xmm2,136;orps xmm0,xmm1;";
    case 26: return "fld1;fst tmp[0];fst tmp[1];fst tmp[2];fstp tmp[3];xorps xmm1,xmm1;cmpps xmm1,io,4;andps xmm1,tmp;addps xmm0,xmm1;";
    // xmm0 and xmm1 hold the running double sum, so the masks are built in xmm2 and xmm3.
    case 27: return "fld1;dfst tmp[0];dfstp tmp[2];xorps xmm2,xmm2;cmpps xmm2,io,4;movaps xmm3,xmm2;unpcklps xmm2,xmm2;unpckhps xmm3,xmm3;andpd xmm2,tmp;andpd xmm3,tmp;addpd xmm0,xmm2;addpd xmm1,xmm3;";
    case 28: return "orps xmm0,io;";
    // Store the accumulated value.
    case 30: return "movaps io,xmm0;";
    case 31: return "movapd io[0],xmm0;movapd io[4],xmm1;";
    case 32: return "movaps io,xmm0;";
    default: return nullptr;
  }
}

// Thrown as a plain character string, as the conversion users expect.
[[noreturn]] void ThrowMissing(const char* format, int32_t number) {
  // The thrown pointer must outlive this function, hence thread_local; the next such throw on the
  // same thread overwrites the text.
  thread_local char message[64];
  std::snprintf(message, sizeof message, "%s", FormatCLocale(format, number).c_str());
  throw static_cast<const char*>(message);
}

// Returns a clone that the caller owns. A scratch address is demanded whenever the classes differ,
// even for numbers such as 12 whose text does not use tmp.
CAsmMem* ConversionCode(int32_t number, int32_t io, int32_t tmp, bool classesDiffer, const char* missing) {
  CAsmMem* block = GetStandardCodeSnippet(number, true);
  if (!block) ThrowMissing(missing, number);
  block->SetVarAddress("io", io);
  if (!classesDiffer) return block;
  if (tmp < 0) {
    delete block;
    throw "Unexpected stream type difference";
  }
  block->SetVarAddress("tmp", tmp);
  return block;
}

}  // namespace

// With clone the caller gets its own copy, made while the lock is held; without it the block still
// belongs to the cache and must not be deleted.
CAsmMem* FindCachedCode(const CString& key, bool clone) {
  std::lock_guard<std::mutex> lock(g_cacheMutex);
  auto it = Cache().find(key);
  if (it == Cache().end()) return nullptr;
  return clone ? it->second->Clone() : it->second.get();
}

CAsmMem* AssembleAndCache(const CString& key, const CString& text) {
  // Compiling happens before the lock is taken, so two threads may compile the same text at once;
  // the first to store wins and the other block is freed.
  std::unique_ptr<CAsmMem> block(CAsmCompiler::Compile(text, CAsmMem::ARCH_X86_64));
  std::lock_guard<std::mutex> lock(g_cacheMutex);
  std::unique_ptr<CAsmMem>& slot = Cache()[key];
  if (!slot) slot = std::move(block);
  return slot.get();
}

int32_t CopyCachedCode(const CString& text, void* destination, int32_t stage) {
  CAsmMem* block = FindCachedCode(text, false);
  if (!block) block = AssembleAndCache(text, text);
  return block->CopyStageCode(destination, static_cast<uint32_t>(stage));
}

CString GetStandardCodeSnippetText(int32_t number) {
  if (number == 2) return PolyFrameSnippet();
  if (number == 3) return ProbeSnippet();
  const char* literal = LiteralSnippet(number);
  return literal ? CString(literal) : CString();
}

CAsmMem* GetStandardCodeSnippet(int32_t number, bool clone) {
  const CString text = GetStandardCodeSnippetText(number);
  if (text.IsEmpty()) return nullptr;
  if (CAsmMem* block = FindCachedCode(text, clone)) return block;
  CAsmMem* cached = AssembleAndCache(text, text);
  return clone ? cached->Clone() : cached;
}

int32_t CopyStandardSnippetCode(int32_t number, void* destination, int32_t stage) {
  CAsmMem* block = GetStandardCodeSnippet(number, false);
  return block ? block->CopyStageCode(destination, static_cast<uint32_t>(stage)) : 0;
}

int32_t StreamValueClass(int32_t connectorDataType) {
  switch (connectorDataType) {
    case 45:  // StreamDouble
    case 46:  // PolyDouble
    case 47:  // MonoDouble
    case 48:  // Mono4Double
      return 1;
    case 25:  // PolyBoolean
    case 31:  // MonoBoolean
    case 44:  // StreamBoolean
      return 2;
    default:
      return 0;
  }
}

CAsmMem* GetTypeConversionLoadCode(int32_t sourceType, int32_t targetType, int32_t io, int32_t tmp) {
  const int32_t s = StreamValueClass(sourceType);
  const int32_t t = StreamValueClass(targetType);
  // Source type 25 (class 2) and target type 45 (class 1) give 10 + 6 + 1 = 17, boolean to double.
  // Classes 0 to 2 keep the number within 10 to 18.
  return ConversionCode(10 + 3 * s + t, io, tmp, s != t, "Missing type conversion load code %d");
}

CAsmMem* GetTypeConversionMergeCode(int32_t sourceType, int32_t targetType, int32_t io, int32_t tmp) {
  const int32_t s = StreamValueClass(sourceType);
  const int32_t t = StreamValueClass(targetType);
  return ConversionCode(20 + 3 * s + t, io, tmp, s != t, "Missing type conversion merge code %d");
}

CAsmMem* GetTypeConversionStoreCode(int32_t type, int32_t io) {
  // Storing keeps the class of the accumulated value, so no scratch address is needed and the -1
  // is not looked at.
  return ConversionCode(30 + StreamValueClass(type), io, -1, false, "Missing type conversion store code %d");
}
