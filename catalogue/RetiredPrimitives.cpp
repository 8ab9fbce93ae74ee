/*
 * Maps the type ids of retired primitives to replacement module resources, and moves an archive
 * past, or into, the state such a primitive stored. One table serves both the lookup by retired id
 * and the label lookup by resource id. The loader either skips blocks whose size it can work out
 * or passes a component type to the caller's callback. In each case the archive has to end up at
 * the next record, since a wrong position would garble what is read afterwards. Nothing is
 * remembered between calls.
 */
#include "catalogue/RetiredPrimitives.h"

#include <cstdint>

#include "platform/mfc/CArchive.h"
#include "platform/mfc/Exceptions.h"

namespace {

// Up to three retired ids can share a row. Slots left out of an initialiser become 0, so {50} is
// stored as 50, 0, 0, while {120, 121, 124} fills the row and has no end mark.
struct ReplacementModule {
  int resourceId;
  // Not a key: "ADSR" stands under 4501, 4515 and 4516, so a row is told apart by its resourceId.
  const char* label;
  int retiredIds[3];  // 0 ends the list
};

// Which built-in module replaces which retired ids. 31 and 201 load the default module "Dummy".
const ReplacementModule kReplacementModules[] = {
    {4500, "Dummy", {31, 201}},
    {4501, "ADSR", {50}},
    {4502, "Slider - Horizontal", {71}},
    {4503, "Server", {581}},
    {4504, "Client", {582}},
    {4505, "Int Add", {640}},
    {4506, "To PolyInt", {644}},
    {4507, "Float Array to Poly", {184}},
    {4508, "Int to Float", {186}},
    {4509, "Float to Int", {185}},
    {4510, "Read Int", {491}},
    {4511, "Read Nibbles", {482}},
    {4512, "Write Byte", {377}},
    {4513, "Is Playing", {471}},
    {4514, "MonoToGraph", {159}},
    {4515, "ADSR", {28, 217}},
    {4516, "ADSR", {461}},
    {4517, "MIDI to Poly", {13}},
    {4518, "RampLFO", {45}},
    {4519, "SineLFO", {46}},
    {4520, "TimeInfo", {179}},
    {4521, "Down", {368}},
    {4522, "DCounter", {519}},
    {4523, "Biquad", {47, 79}},
    {4524, "Clock", {284}},
    {4525, "PSection", {192}},
    {4526, "TextFile", {191}},
    {4527, "WFile", {156}},
    {4528, "GtoF", {183}},
    {4529, "Envelope", {49}},
    {4530, "MsgLog", {68}},
    {4531, "ARGBtoBitmap", {175}},
    {4532, "BmpToARGB", {176}},
    {4533, "Dbg", {260}},
    {4534, "Debug", {279}},
    {4535, "Graph", {177}},
    {4536, "1st Channel", {540}},
    {4537, "Dead Primitive", {120, 121, 124}},
    {4538, "Table", {527, 621}},
    {4539, "Mem2FA", {560}},
    {4540, "MemAddress (32Bit ONLY)", {341}},
    {4541, "Read", {342}},
    {4542, "Read", {349}},
    {4543, "ReadByte", {379}},
    {4544, "Wave Array Read", {452}},
    {4545, "Wave Array Read", {363}},
    {4546, "Table Read", {528, 608}},
    {4547, "vlcBitmap", {660}},
    {4548, "VLC", {657}},
    {4549, "", {7}},
    {4550, "Crash", {204}},
    {4551, "Block (depcrated)", {442}},
    {4552, "Chord", {34}},
    {4553, "FFT Display", {26, 48}},
    {4554, "XBox360", {591}},
    {4555, "XBox360", {1190}},
    {4556, "GUI (deprecated)", {146}},
    {4557, "FFT", {479}},
    {4558, "iFFT", {480}},
    {4559, "RealImg", {504}},
    {4560, "MagPhase", {503}},
    {4561, "GraphFFT", {178}},
    {4562, "GraphLines", {163}},
    {4563, "LynxMotion PS2", {601}},
    {4564, "Wave Display", {51}},
    {4565, "Log", {52}},
    {4566, "Load", {276}},
    {4567, "CanDo", {141}},
    {4568, "VST", {427}},
    {4569, "draw", {370}},
    {4570, "Sync", {126}},
    {4571, "Sleep", {261}},
    {4572, "Float to Poly", {19}},
    {4573, "Float to Trigger", {37}},
    {4574, "FLStudio", {526}},
    {4575, "Fruity Controller", {538}},
    {4576, "GetPort", {516}},
    {4577, "SetPort", {518}},
    {4578, "FiltPort", {517}},
    {4579, "V to P", {366}},
    {4580, "FltArray", {87}},
    {4581, "Array", {182}},
    {4582, "Fonts", {443}},
};

// Skips count elements of elementSize bytes; a block past the end of the archive is corrupt.
void Skip(CArchive& ar, int64_t count, int64_t elementSize) {
  // This test has to come before the cast to unsigned, where a count of -1 would turn into
  // 18446744073709551615.
  if (count < 0) ThrowFileCorrupted();
  ar.CheckAvailable(static_cast<uint64_t>(count), static_cast<uint64_t>(elementSize));
  // The product is formed in 64 bits: the largest int32 count, 2147483647, times 8 gives
  // 17179869176, which 32 bits cannot hold. The space check runs first, so a count that is too
  // large throws before the position moves.
  ar.Seek(count * elementSize, CFile::current);
}

// Reads a stored int32 count and skips that many elements.
void SkipCounted(CArchive& ar, int64_t elementSize) {
  int32_t count = 0;
  ar >> count;
  // The seek starts after the count itself, so a count of 5 with an elementSize of 4 moves the
  // archive by 24 bytes in all, 4 for the count and 20 for the elements.
  Skip(ar, count, elementSize);
}

}  // namespace

int GetRetiredModuleResourceId(int retiredId) {
  // The inner loop visits all three slots of a row, so a full row needs no end mark. The test
  // against 0 keeps an unused slot from matching a retiredId of 0, which therefore gets the
  // default resource. The first matching row wins, so an id listed twice would use the earlier
  // one.
  for (const ReplacementModule& module : kReplacementModules)
    for (int id : module.retiredIds)
      if (id != 0 && id == retiredId) return module.resourceId;
  return kDefaultRetiredModuleResource;
}

// Takes a resource id, not a retired id: 4523, which GetRetiredModuleResourceId returns for both
// 47 and 79, gives "Biquad". The result points to a string literal, so the caller must not free
// it.
const char* GetRetiredModuleLabel(int resourceId) {
  for (const ReplacementModule& module : kReplacementModules)
    if (module.resourceId == resourceId) return module.label;
  return nullptr;
}

// Retired ids with the same stored layout can share a reader, as 87 and 182 do. An id added here
// takes effect in LoadRetiredPrimitiveState only if the switch there does not return for it first.
int GetRetiredStateReaderType(int retiredId) {
  switch (retiredId) {
    case 87:
    case 182:
      return 350;  // float array
    case 146:
      return 1191;  // front panel
    case 479:
      return 1195;  // FFT
    case 480:
      return 1196;  // inverse FFT
    case 503:
      return 1197;  // to magnitude and phase
    case 504:
      return 1198;  // from magnitude and phase
    default:
      return 0;
  }
}

// Ids with a case in the switch are skipped here and return at once; the others go on to the
// reader lookup. The two sets of ids do not overlap, so a state is either skipped or read, not
// both.
void LoadRetiredPrimitiveState(CArchive& ar, int retiredId, int version,
                               const std::function<bool(int componentType)>& readState) {
  switch (retiredId) {
    case 26:
    case 48:
    case 51:
      // These ids store no count, so the size is fixed here and a wrong number would shift the
      // records that follow.
      Skip(ar, 8, 1);
      return;
    case 50:
      Skip(ar, 24, 1);
      return;
    case 71:
      Skip(ar, 12, 1);
      return;
    case 120:
      // The second count can be found only once the first block has been passed: counts of 3 and 2
      // take 4 + 12 + 4 + 8 = 28 bytes. Ids 121 and 124 share the module of 120 but have no case
      // here and read nothing.
      SkipCounted(ar, 4);
      SkipCounted(ar, 4);
      return;
    // Reads the count itself instead of calling SkipCounted, because Skip throws on a negative
    // count and here such a count only means an empty list. A count of 2 moves past 4 + 16 bytes.
    case 156: {
      int32_t count = 0;
      ar >> count;
      // Nothing follows a count below 1.
      if (count >= 1) Skip(ar, count, 8);
      return;
    }
    case 526:
      // The byte exists only from version 115 on: a file of version 114 moves nothing here, and
      // skipping anyway would eat the first byte of the next record.
      if (version >= 115) Skip(ar, 1, 1);
      return;
    case 538:
      Skip(ar, 4, 1);
      return;
    default:
      break;
  }
  // A type of 0 leaves the archive where it is. An empty readState is tested before the call,
  // because calling an empty std::function would throw std::bad_function_call instead of the file
  // error.
  if (int type = GetRetiredStateReaderType(retiredId)) {
    // Without the component that understands the state, its bytes cannot be told from the
    // records that follow.
    if (!readState || !readState(type)) ThrowFileCorrupted();
  }
}

// Separate from the choice of a state reader: 146 has a reader and needs the refresh, while 178
// reads no state and still needs it.
bool RetiredPrimitiveNeedsRelink(int retiredId) { return retiredId == 146 || retiredId == 178; }
