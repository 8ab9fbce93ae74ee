/*
 * Runs a function from a user-supplied shared library as a component of a schematic. Values pulled
 * from the row inputs are stored in an array of slots, the bound function gets that array plus a
 * second one for its results, and the row outputs copy results out when a receiver asks. Bind
 * finds the function, either in an image held in memory or through the run-time context, so a
 * change of path, function or embedding goes through it before a call can work. m_mutex covers
 * slots, module and function pointer; outputs are fired only after it is released.
 */
#include "io/userlib/InstExternalDll.h"

#include <elf.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>

#include "asm/run/CodeRunner.h"
#include "catalogue/ConnectorDataType.h"
#include "catalogue/PrimitiveSymbol.h"
#include "engine/component/ConnectorIn.h"
#include "engine/component/ConnectorOut.h"
#include "engine/component/RuntimeContext.h"
#include "engine/core/EngineHooks.h"
#include "engine/core/EngineServices.h"
#include "engine/core/RunMode.h"
#include "engine/core/UserLibrary.h"
#include "io/base/IoPins.h"
#include "platform/base/DebugOutput.h"
#include "platform/base/LibraryRange.h"
#include "platform/base/MemoryDll.h"
#include "platform/gdiplus/classes/Image.h"
#include "platform/mfc/CArchive.h"
#include "platform/mfc/Exceptions.h"

namespace XP = ExternalDllPins;

namespace {

// Library files of this size or more are refused unread.
constexpr size_t kMaxLibraryBytes = size_t{1} << 30;
// Files before this version hold no embed section.
constexpr int kEmbedSectionVersion = 135;

// Every live component, so that an unload by path reaches those of the same path and engine.
std::mutex g_liveMutex;
// The set is built on first use, so it exists before the first component registers. Callers hold
// g_liveMutex for as long as they use the reference.
std::set<CInstExternalDll*>& Live() {
  static std::set<CInstExternalDll*> live;
  return live;
}

const char* SignalName(int sig) {
  switch (sig) {
    case SIGSEGV: return "SIGSEGV";
    case SIGBUS: return "SIGBUS";
    case SIGILL: return "SIGILL";
    case SIGFPE: return "SIGFPE";
    case SIGTRAP: return "SIGTRAP";
    default: return "a signal";
  }
}

// Why an image may not be loaded, in the words of the refusal line; empty when it may.
std::string ImageRefusal(const std::vector<uint8_t>& bytes) {
  // The order of the tests picks the wording: a file starting with MZ is named as a Windows DLL
  // before the magic test can turn it into the general refusal.
  if (bytes.empty()) return "damaged";
  if (bytes.size() >= 2 && bytes[0] == 'M' && bytes[1] == 'Z') return "a Windows DLL";
  if (bytes.size() < SELFMAG || std::memcmp(bytes.data(), ELFMAG, SELFMAG) != 0)
    return "not an x86_64 ELF shared object";
  // A 20-byte file with the ELF magic and the 64-bit class byte is called damaged, while the same
  // file with the 32-bit class byte is called foreign.
  if (bytes.size() < sizeof(Elf64_Ehdr)) {
    // Too short for the header: a 64-bit class byte says it was cut, anything else is foreign.
    return bytes.size() > EI_CLASS && bytes[EI_CLASS] == ELFCLASS64 ? "damaged" : "not an x86_64 ELF shared object";
  }
  // The header is copied into a local, so its fields are not read through a pointer cast from the
  // byte buffer. The size test above guarantees that a whole header is there.
  Elf64_Ehdr eh;
  std::memcpy(&eh, bytes.data(), sizeof eh);
  if (eh.e_ident[EI_CLASS] != ELFCLASS64 || eh.e_ident[EI_DATA] != ELFDATA2LSB || eh.e_type != ET_DYN ||
      eh.e_machine != EM_X86_64)
    return "not an x86_64 ELF shared object";
  // Only a 64-bit little-endian x86_64 shared object gets this far, so a failure here is worded as
  // damage and not as a foreign format.
  if (!CMemoryDll::ValidateImage(bytes.data(), bytes.size()).empty()) return "damaged";
  return std::string();
}

// Reads the file in one piece after measuring it by a seek to its end. An empty file counts as
// read, which leaves it to ImageRefusal to call it damaged. After a false return the buffer may
// already be resized, so its content means nothing then.
bool ReadWholeFile(const std::string& path, std::vector<uint8_t>* bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  in.seekg(0, std::ios::end);
  const std::streamoff size = in.tellg();
  // The size is tested before the buffer grows, so an oversized file costs no memory. A failed
  // tellg gives -1 and is caught by the same line.
  if (size < 0 || static_cast<uint64_t>(size) >= kMaxLibraryBytes) return false;
  in.seekg(0, std::ios::beg);
  bytes->resize(static_cast<size_t>(size));
  if (size > 0 && !in.read(reinterpret_cast<char*>(bytes->data()), size)) return false;
  return true;
}

// A copy of a text as the library sees it: zero-terminated, null for an empty text.
char* CopyText(const CString& text) {
  // The copy comes from malloc because rows and string arrays release their texts with free. "abc"
  // takes 4 bytes, the closing zero included. A failed allocation also gives null, so the library
  // sees it as an empty text.
  if (text.IsEmpty()) return nullptr;
  const std::string& s = text.str();
  char* copy = static_cast<char*>(std::malloc(s.size() + 1));
  if (copy) std::memcpy(copy, s.c_str(), s.size() + 1);
  return copy;
}

// Packs the count and the values into one allocation, so a single free releases both. Three floats
// take the size of the block header plus 12 bytes. Value must be the element type of the block's
// own values array, since the bytes are copied unconverted. Null means that the allocation failed.
template <typename Block, typename Value>
Block* NewArrayBlock(const std::vector<Value>& values) {
  auto* block = static_cast<Block*>(std::calloc(1, sizeof(Block) + values.size() * sizeof(Value)));
  if (!block) return nullptr;
  block->count = static_cast<int32_t>(values.size());
  std::memcpy(block->values, values.data(), values.size() * sizeof(Value));
  return block;
}

// The texts are separate allocations and must go before the block that holds their addresses.
// Entries that are null, from empty texts, pass through free without effect.
void FreeStringArrayBlock(tw_string_array* block) {
  if (!block) return;
  for (int32_t k = 0; k < block->count; ++k) std::free(block->values[k]);
  std::free(block);
}

// Whole bytes only: 24 bits give 3, 16 bits give 2, and formats of 1 or 4 bits give 0, which
// StoreRowValue takes as a picture it cannot pass on.
int BytesPerPixelOf(Gdiplus::PixelFormat format) { return static_cast<int>(Gdiplus::GetPixelFormatSize(format)) / 8; }

// Bundles the library function with its arguments, because the guarded call passes on a single
// context pointer. It borrows the slot arrays, so they must not be resized while the call runs;
// CallFunction holds m_mutex for that.
struct CallArguments {
  tw_userlib_function function;
  int32_t count;
  tw_slot* ins;
  tw_slot* outs;
};

// Unpacks the bundle on the guarded side, so that the library's code runs entirely inside
// CallGuardedFunction.
void RunCall(void* context) {
  auto* a = static_cast<CallArguments*>(context);
  a->function(a->count, a->ins, a->outs);
}

}  // namespace

// m_self is a shared cell holding this object's address. Whoever keeps a copy of the cell can see
// from a null in it that the component is gone. Joining the live set comes last, when the slot
// arrays exist and an unload notice can be handled.
CInstExternalDll::CInstExternalDll(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInst(static_cast<uint16_t>(typeId), synth, parent, static_cast<uint16_t>(x), static_cast<uint16_t>(y)),
      m_self(std::make_shared<CInstExternalDll*>(this)) {
  AllocateValueArrays();
  QueueForRelink();
  std::lock_guard<std::mutex> hold(g_liveMutex);
  Live().insert(this);
}

// Leaves the live set first, so a new unload notice no longer finds this component, then clears
// the shared cell and cancels posted events. Only after that are holders, slots and module freed,
// under the lock. Retired frames are disposed of once the lock is released, as elsewhere in this
// code.
CInstExternalDll::~CInstExternalDll() {
  {
    std::lock_guard<std::mutex> hold(g_liveMutex);
    Live().erase(this);
  }
  *m_self = nullptr;
  CancelPostedEvents();
  {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    m_holders.clear();
    FreeValueArrays();
    CMemoryDll::Free(m_module);
    m_module = nullptr;
  }
  DisposeRetiredFrames();
}

// --- Checks -------------------------------------------------------------------------------------

std::string CInstExternalDll::CheckLibraryFile(const std::string& path, std::vector<uint8_t>* bytes) {
  // The caller may pass null when only the verdict matters, as Bind does; the bytes then go into a
  // local buffer. An empty result means the image may be loaded. A file that cannot be read and
  // one over the size limit get the same answer.
  std::vector<uint8_t> local;
  std::vector<uint8_t>& image = bytes ? *bytes : local;
  image.clear();
  if (path.empty() || !ReadWholeFile(path, &image)) return "no such file";
  return ImageRefusal(image);
}

void CInstExternalDll::ReportRefused(const CString& path, const std::string& reason) {
  DebugOutput("User library \"" + path.str() + "\" refused: " + reason + "\n");
}

// --- Rows and slots ------------------------------------------------------------------------------

int CInstExternalDll::RowType(int row) {
  // A row's type is that of its input connector, for the output side too. The result is 0 when the
  // connector does not exist, which matches none of the types that own memory.
  CConnectorIn* in = GetInput(XP::In::kFirstRow + row);
  return in ? in->GetDataType() : 0;
}

int CInstExternalDll::GetSlotCount() {
  std::lock_guard<std::recursive_mutex> lock(m_mutex);
  return static_cast<int>(m_ins.size());
}

// Returns the slot by value, but a pointer inside it still belongs to the component and can be
// freed by the next store or row change. A row out of range gives a zeroed slot.
tw_slot CInstExternalDll::GetInSlot(int row) {
  std::lock_guard<std::recursive_mutex> lock(m_mutex);
  return row >= 0 && row < static_cast<int>(m_ins.size()) ? m_ins[row] : tw_slot{};
}

tw_slot CInstExternalDll::GetOutSlot(int row) {
  std::lock_guard<std::recursive_mutex> lock(m_mutex);
  return row >= 0 && row < static_cast<int>(m_outs.size()) ? m_outs[row] : tw_slot{};
}

// Empties one row and releases what its input slot owns. The row's type decides how to free the
// block, so this must run while the connector still exists and still has the type the value was
// stored under. The lock is recursive because FreeValueArrays and DeleteInput call this while
// holding it.
void CInstExternalDll::FreeRowValue(int row) {
  std::lock_guard<std::recursive_mutex> lock(m_mutex);
  if (row < 0 || row >= static_cast<int>(m_ins.size())) return;
  // The generation moves on with every change to the rows made here, so a number noted earlier
  // tells by comparison that the slots have changed since.
  ++m_rowsGeneration;
  void* block = m_ins[row].p;
  // A frame block is known by its address, whatever the row's type says by now.
  if (FrameRowOf(row)) {
    ReleaseFrameRow(row);
    block = nullptr;
  }
  // Numeric rows fall to the default: their slots hold plain values and own nothing. A string
  // array needs its own release, since a bare free would leak its texts.
  switch (RowType(row)) {
    case CT_String:
    case CT_Bitmap:
    case CT_FloatArray:
    case CT_IntArray:
      std::free(block);
      break;
    case CT_StringArray:
      FreeStringArrayBlock(static_cast<tw_string_array*>(block));
      break;
    default:
      break;
  }
  m_ins[row] = tw_slot{};
  // The output slot is only zeroed. What it points to came from the library and is not freed here.
  m_outs[row] = tw_slot{};
}

// Leaves both arrays empty, not merely zeroed. Rows have no slots again until AllocateValueArrays
// or another resizing method runs.
void CInstExternalDll::FreeValueArrays() {
  std::lock_guard<std::recursive_mutex> lock(m_mutex);
  for (int row = 0; row < static_cast<int>(m_ins.size()); ++row) FreeRowValue(row);
  ++m_rowsGeneration;
  m_ins.clear();
  m_outs.clear();
}

// Sizes both arrays to the current rows with zeroed slots. Old slots are overwritten without being
// released, so any values must first go through FreeValueArrays, as LoadState does. A negative row
// count is taken as zero.
void CInstExternalDll::AllocateValueArrays() {
  std::lock_guard<std::recursive_mutex> lock(m_mutex);
  const int rows = std::max(0, GetRowCount());
  ++m_rowsGeneration;
  m_ins.assign(static_cast<size_t>(rows), tw_slot{});
  m_outs.assign(static_cast<size_t>(rows), tw_slot{});
}

// Opens a zeroed slot and moves the later ones up by one. A row equal to the current size is
// allowed and appends; with 3 rows, 0 to 3 are accepted and 4 is ignored.
void CInstExternalDll::InsertRow(int row) {
  std::lock_guard<std::recursive_mutex> lock(m_mutex);
  if (row < 0 || row > static_cast<int>(m_ins.size())) return;
  ++m_rowsGeneration;
  m_ins.insert(m_ins.begin() + row, tw_slot{});
  m_outs.insert(m_outs.begin() + row, tw_slot{});
}

void CInstExternalDll::SyncValueArrays() {
  std::lock_guard<std::recursive_mutex> lock(m_mutex);
  const size_t rows = static_cast<size_t>(std::max(0, GetRowCount()));
  // Slots past the rows were emptied when their inputs were deleted.
  if (m_ins.size() != rows) {
    ++m_rowsGeneration;
    m_ins.resize(rows, tw_slot{});
    m_outs.resize(rows, tw_slot{});
  }
}

// Adds an input, an output and a slot pair together, keeping the numbering of all three in step.
// The output takes the input's index, which SetInputDataType relies on when it changes both ends
// of a row.
void CInstExternalDll::AppendRow(int type, const CString& name) {
  const int i = GetInputCount();
  // Pins stand two units apart: index 6 gives 15 and index 7 gives 17.
  const auto pinY = static_cast<int16_t>(2 * i + 3);
  auto* in = new CConnectorIn(this, i, 0, pinY);
  in->SetDataType(type);
  in->SetName(name);
  Inputs().push_back(in);
  // Row outputs stand where the fixed outputs do, on the symbol's right edge.
  CPrimitiveSymbol* symbol = GetSymbol();
  // A symbol 20 wide puts the pin at 18. Without a symbol, or with one no wider than 2, the pin
  // goes to 7, so the position is never negative.
  const auto pinX = static_cast<int16_t>(symbol && symbol->m_bounds.Width > 2.0f ? symbol->m_bounds.Width - 2.0f : 7.0f);
  auto* out = new CConnectorOut(this, i, pinX, pinY);
  out->SetDataType(type);
  out->SetName(name);
  Outputs().push_back(out);
  std::lock_guard<std::recursive_mutex> lock(m_mutex);
  ++m_rowsGeneration;
  m_ins.push_back(tw_slot{});
  m_outs.push_back(tw_slot{});
}

void CInstExternalDll::SetInputDataType(int i, int type) {
  if (i < XP::In::kFirstRow || i >= GetInputCount()) return;
  // Setting the type a row already has must not lose its value, so it ends here.
  if (GetInputs()[i]->GetDataType() == type) return;
  // The old value has to go before the type changes. Freed under the new type, a string array
  // turned into a float array would lose its texts, and a number could be taken for an address.
  FreeRowValue(i - XP::In::kFirstRow);
  GetInputs()[i]->SetDataType(type);
  if (i < GetOutputCount()) GetOutputs()[i]->SetDataType(type);
  if (type == CT_Template) UpdateInputType(i);
  DisposeRetiredFrames();
}

bool CInstExternalDll::CanChangeInputType(int i) { return i >= XP::In::kFirstRow && i < GetInputCount(); }

ConnectorTypeList CInstExternalDll::GetAllowedInputTypes(int) {
  return {CT_Float, CT_Int, CT_String, CT_FloatArray, CT_IntArray, CT_StringArray, CT_Boolean, CT_Bitmap, CT_Value};
}

// A deleted row's slots go and the later rows' slots move down with their connectors.
void CInstExternalDll::DeleteInput(int i) {
  const int row = i - XP::In::kFirstRow;
  {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (row < 0 || row >= static_cast<int>(m_ins.size())) return;
    // The block is released before the slots are erased, and while the connector is still in place
    // to tell the type. Erasing alone would leak it.
    FreeRowValue(row);
    m_ins.erase(m_ins.begin() + row);
    m_outs.erase(m_outs.begin() + row);
  }
  DisposeRetiredFrames();
}

void CInstExternalDll::InsertInput(int i) { InsertRow(i - XP::In::kFirstRow); }

// A row inserted at the very top, next to the fixed connectors, starts as CT_Float. Further down
// it takes the type handed in.
int CInstExternalDll::GetInsertedConnectorType(bool input, int i, int inherited) const {
  const int firstRow = input ? static_cast<int>(XP::In::kFirstRow) : static_cast<int>(XP::Out::kFirstRow);
  return i == firstRow ? CT_Float : inherited;
}

void CInstExternalDll::StoreRowValue(int row, TriggerId id) {
  CConnectorIn* in = GetInput(XP::In::kFirstRow + row);
  if (!in) return;
  const int type = in->GetDataType();
  // The new value is read before the lock: pulling it may run other components.
  switch (type) {
    case CT_String: {
      // The pattern for rows that own memory: build the new copy unlocked, then lock, check that
      // the row still exists, free the old block and store the new one. Rows may have been deleted
      // during the pull, in which case the copy is discarded. The library never sees a
      // half-replaced slot, since calls run under the same lock.
      char* text = CopyText(in->GetString(id));
      std::lock_guard<std::recursive_mutex> lock(m_mutex);
      if (row >= static_cast<int>(m_ins.size())) {
        std::free(text);
        return;
      }
      std::free(m_ins[row].p);
      m_ins[row].p = text;
      return;
    }
    case CT_Float: {
      const float v = in->GetFloat(id);
      std::lock_guard<std::recursive_mutex> lock(m_mutex);
      if (row < static_cast<int>(m_ins.size())) m_ins[row].f = v;
      return;
    }
    case CT_Int: {
      const int32_t v = in->GetInt(id);
      std::lock_guard<std::recursive_mutex> lock(m_mutex);
      if (row < static_cast<int>(m_ins.size())) m_ins[row].i = v;
      return;
    }
    case CT_Boolean: {
      const bool v = in->GetBoolean(id);
      std::lock_guard<std::recursive_mutex> lock(m_mutex);
      if (row < static_cast<int>(m_ins.size())) m_ins[row].b = v ? 1 : 0;
      return;
    }
    case CT_Bitmap: {
      // Stays null for a missing or empty picture, an unsupported pixel format, a failed lock or a
      // failed allocation. Null is still stored, so the row does not keep showing an older
      // picture.
      tw_bitmap* block = nullptr;
      Gdiplus::Bitmap* bitmap = in->GetBitmap(id);
      const int width = bitmap ? static_cast<int>(bitmap->GetWidth()) : 0;
      const int height = bitmap ? static_cast<int>(bitmap->GetHeight()) : 0;
      if (width > 0 && height > 0) {
        Gdiplus::PixelFormat format = bitmap->GetPixelFormat();
        // Locking as plain ARGB makes GDI+ undo the premultiplied alpha, so the library gets one
        // 32-bit layout for both kinds of picture.
        if (format == Gdiplus::PixelFormat32bppPARGB) format = Gdiplus::PixelFormat32bppARGB;
        const int bpp = BytesPerPixelOf(format);
        const Gdiplus::PixelFormat lockFormat = format;
        const int lockBpp = BytesPerPixelOf(lockFormat);
        const Gdiplus::Rect rect(0, 0, width, height);
        Gdiplus::BitmapData data{};
        if (bpp > 0 && bitmap->LockBits(&rect, Gdiplus::ImageLockModeRead, lockFormat, &data) == Gdiplus::Ok) {
          // Rows in the block carry no padding. A picture 10 wide at 3 bytes per pixel has rows of
          // 30 bytes, while the locked data pads them to a multiple of 4, so 32. One copy of the
          // whole picture would therefore shift every row after the first.
          const size_t rowBytes = static_cast<size_t>(width) * static_cast<size_t>(bpp);
          block = static_cast<tw_bitmap*>(std::calloc(1, sizeof(tw_bitmap) + rowBytes * static_cast<size_t>(height)));
          if (block) {
            block->width = width;
            block->height = height;
            block->bytesPerPixel = bpp;
            // Row by row at the locked stride: the block's rows are back to back.
            const auto* source = static_cast<const uint8_t*>(data.Scan0);
            for (int y = 0; y < height; ++y) {
              const uint8_t* from = source + static_cast<ptrdiff_t>(y) * data.Stride;
              uint8_t* to = block->pixels + rowBytes * static_cast<size_t>(y);
              if (lockBpp == bpp) {
                std::memcpy(to, from, rowBytes);
              } else {
                for (int x = 0; x < width; ++x, from += lockBpp, to += bpp) std::memcpy(to, from, static_cast<size_t>(bpp));
              }
            }
          }
          bitmap->UnlockBits(&data);
        }
      }
      std::lock_guard<std::recursive_mutex> lock(m_mutex);
      if (row >= static_cast<int>(m_ins.size())) {
        std::free(block);
        return;
      }
      std::free(m_ins[row].p);
      m_ins[row].p = block;
      return;
    }
    case CT_FloatArray:
    case CT_IntArray: {
      // An empty or missing array is passed as a null pointer, not as a block with a count of 0,
      // so the library has to test the pointer before it reads the count.
      void* block = nullptr;
      if (type == CT_FloatArray) {
        const FloatArray* values = in->GetFloatArray(id);
        if (values && !values->empty()) block = NewArrayBlock<tw_float_array>(*values);
      } else {
        const IntArray* values = in->GetIntArray(id);
        if (values && !values->empty()) block = NewArrayBlock<tw_int_array>(*values);
      }
      std::lock_guard<std::recursive_mutex> lock(m_mutex);
      if (row >= static_cast<int>(m_ins.size())) {
        std::free(block);
        return;
      }
      std::free(m_ins[row].p);
      m_ins[row].p = block;
      return;
    }
    case CT_StringArray: {
      tw_string_array* block = nullptr;
      const StringArray* values = in->GetStringArray(id);
      if (values && !values->empty()) {
        // The block holds one pointer per text and is zeroed, and each text is a separate copy.
        // Empty texts stay in the list as null entries, so the indexes match those of the source
        // array.
        block = static_cast<tw_string_array*>(std::calloc(1, sizeof(tw_string_array) + values->size() * sizeof(char*)));
        if (block) {
          block->count = static_cast<int32_t>(values->size());
          for (size_t k = 0; k < values->size(); ++k) block->values[k] = CopyText((*values)[k]);
        }
      }
      std::lock_guard<std::recursive_mutex> lock(m_mutex);
      if (row >= static_cast<int>(m_ins.size())) {
        FreeStringArrayBlock(block);
        return;
      }
      FreeStringArrayBlock(static_cast<tw_string_array*>(m_ins[row].p));
      m_ins[row].p = block;
      return;
    }
    default:
      return;
  }
}

// --- The library ---------------------------------------------------------------------------------

void CInstExternalDll::ReloadEmbeddedDll() {
  {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    // The function pointer goes before the module it points into, under the lock that calls hold,
    // so no call can enter unmapped code. With embedding off, dropping the old image is all this
    // method does.
    m_call = nullptr;
    CMemoryDll::Free(m_module);
    m_module = nullptr;
    m_image.clear();
  }
  if (!m_embed) return;
  IEngineServices* engine = GetEngine();
  const std::string file = ResolveUserLibraryPath(m_path, engine ? engine->GetSchematicFolder() : CString());
  // Reading and loading happen without the lock. It is taken again only to store the result.
  std::vector<uint8_t> bytes;
  std::string reason = CheckLibraryFile(file, &bytes);
  CMemoryDll* module = nullptr;
  if (reason.empty()) {
    module = CMemoryDll::Load(bytes.data(), bytes.size());
    if (!module) reason = CMemoryDll::GetLastErrorText();
  }
  if (!module) {
    if (!m_path.IsEmpty()) ReportRefused(m_path, reason);
    // Written in the form Bind uses for its cause. Embedding is switched off next, so the Bind
    // that follows tries the path itself; if it is refused for the same reason, the texts match
    // and no second line appears.
    m_reported = m_path.str() + "\n" + reason;
    m_embed = false;
    FireOut(this, XP::Out::kEmbedded, NewTriggerId());
    return;
  }
  std::lock_guard<std::recursive_mutex> lock(m_mutex);
  m_module = module;
  // The raw bytes are kept beside the loaded module because SaveState writes them into the
  // schematic.
  m_image.swap(bytes);
}

// Looks the function up again from the current path, name and embed setting, and replaces the
// pointer, its memory range and both state outputs. It can be repeated at will. An empty function
// name is no refusal: the library may count as loaded with nothing to call.
void CInstExternalDll::Bind() {
  tw_userlib_function call = nullptr;
  bool loaded = false;
  std::string refusal;
  if (m_embed) {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    loaded = m_module != nullptr;
    if (m_module && !m_function.IsEmpty()) {
      call = reinterpret_cast<tw_userlib_function>(CMemoryDll::GetProcAddress(m_module, m_function.GetString()));
      if (!call) refusal = "no function \"" + m_function.str() + "\"";
    }
  } else if (IEngineServices* engine = GetEngine(); engine && !m_path.IsEmpty()) {
    CRuntimeContext* runtime = engine->GetRuntimeContext();
    // A library the context holds already (loaded before, or from the plug-in's payload) needs no
    // file; any other is checked before the dynamic loader sees it.
    if (runtime && !runtime->IsDllLoaded(m_path)) {
      const std::string file = ResolveUserLibraryPath(m_path, engine->GetSchematicFolder());
      refusal = CheckLibraryFile(file);
    }
    if (runtime && refusal.empty()) {
      const char* name = m_function.IsEmpty() ? nullptr : m_function.GetString();
      // A null name still asks the context for the library, so the loaded state is right before a
      // function has been chosen.
      void* address = runtime->GetDllFunction(m_path, name, &loaded, &refusal);
      call = reinterpret_cast<tw_userlib_function>(address);
      if (loaded && name && !call) refusal = "no function \"" + m_function.str() + "\"";
    }
  }
  // One line per refusal: binding again for the same cause says nothing more.
  const std::string cause = refusal.empty() ? std::string() : m_path.str() + "\n" + refusal;
  if (!cause.empty() && cause != m_reported && !m_path.IsEmpty()) ReportRefused(m_path, refusal);
  // Stored even when empty: after a successful bind the same failure counts as new and is reported
  // again.
  m_reported = cause;
  uintptr_t base = 0, size = 0;
  // A call needs the library's address range for its guard. A function whose range cannot be found
  // is dropped and shown as not found.
  if (call && !GetLibraryRange(reinterpret_cast<const void*>(call), &base, &size)) call = nullptr;
  {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    m_call = call;
    m_rangeBase = base;
    // The range size is held in 32 bits, so a larger one is capped instead of wrapping round to a
    // small number.
    m_rangeSize = static_cast<uint32_t>(std::min<uintptr_t>(size, UINT32_MAX));
    // A new binding gives a faulted library another chance; until then CallFunction skips it.
    m_faulted = false;
  }
  SetStates(loaded, call != nullptr, NewTriggerId());
}

// Fires an output only when its state changes. Bind and every call come through here, so receivers
// are not triggered again by repeated identical results.
void CInstExternalDll::SetStates(bool loaded, bool found, TriggerId id) {
  if (UpdateIfChanged(loaded, m_loaded)) FireOut(this, XP::Out::kLoaded, id);
  if (UpdateIfChanged(found, m_found)) FireOut(this, XP::Out::kFunctionFound, id);
}

void CInstExternalDll::ZeroOutputs() {
  std::lock_guard<std::recursive_mutex> lock(m_mutex);
  // Values handed out before stay with their holders; the library's blocks are never read again.
  ClearOutSlots();
}

void CInstExternalDll::ReleaseDll() {
  {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    // Cleared before either kind of unload, for the same reason as in ReloadEmbeddedDll. An
    // embedded module is freed directly, while a library from the path belongs to the run-time
    // context and is unloaded by it.
    m_call = nullptr;
    if (m_module) {
      CMemoryDll::Free(m_module);
      m_module = nullptr;
      m_image.clear();
    } else if (IEngineServices* engine = GetEngine()) {
      if (CRuntimeContext* runtime = engine->GetRuntimeContext()) runtime->UnloadDll(m_path, engine);
    }
    ClearOutSlots();
  }
  // The outputs fire after the lock is released, since receivers may run other components in
  // response. They then read the cleared slots.
  const TriggerId id = NewTriggerId();
  for (int o = 0; o < GetOutputCount(); ++o)
    if (GetOutputs()[o]->GetDataType() != CT_Value) FireOut(this, o, id);
}

void CInstExternalDll::OnDllUnloaded() {
  // An embedded image is this component's own module, so an unload of the same path in the context
  // does not concern it.
  if (m_embed) return;
  {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    // In the editor the run-time context unloaded the library; nothing of it may be called.
    if (IsEditorRunMode()) m_call = nullptr;
    ClearOutSlots();
  }
  const TriggerId id = NewTriggerId();
  FireOut(this, XP::Out::kLoaded, id);
  FireOut(this, XP::Out::kFunctionFound, id);
}

// Runs the library function once under m_mutex, so slots and module stay put until it returns, and
// other threads that want a slot wait meanwhile. States and results go out after the lock is
// released. frameMode only decides whether results leave through PostFrames or straight from the
// row outputs.
void CInstExternalDll::CallFunction(bool frameMode) {
  bool called = false;
  bool loaded = m_loaded;
  int faultSignal = 0;
  {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    // An embedded library counts as loaded while its module exists; for the other kind, the state
    // from the last Bind stands.
    loaded = m_embed ? m_module != nullptr : m_loaded;
    if (m_call && !m_faulted) {
      CallArguments args{m_call, static_cast<int32_t>(m_ins.size()), m_ins.empty() ? nullptr : m_ins.data(),
                         m_outs.empty() ? nullptr : m_outs.data()};
      called = CallGuardedFunction(&RunCall, &args, reinterpret_cast<const void*>(m_rangeBase), m_rangeSize,
                                   &faultSignal);
      if (!called) {
        // The library's state is unknown now: its results are dropped and it is not called again.
        m_faulted = true;
        ClearOutSlots();
      }
    }
  }
  if (faultSignal != 0)
    DebugOutput("User library \"" + m_path.str() + "\" function \"" + m_function.str() + "\" faulted: " +
                SignalName(faultSignal) + "\n");
  // The second state is whether the call completed, not whether a function was found. After a
  // fault it therefore turns false, even though m_call is still set.
  if (GetEngine()) SetStates(loaded, called, NewTriggerId());
  // Only results are sent on: without a call the rows' receivers keep the values they have.
  if (called && GetOutputCount() > XP::Out::kFirstRow) {
    if (frameMode)
      PostFrames();
    else
      FireRowOutputs(NewTriggerId());
  }
}

void CInstExternalDll::FireRowOutputs(TriggerId id) {
  for (int o = XP::Out::kFirstRow; o < GetOutputCount(); ++o)
    if (GetOutputs()[o]->GetDataType() != CT_Value) FireOut(this, o, id);
}

// --- Inputs -------------------------------------------------------------------------------------

void CInstExternalDll::L2R_TriggerId(TriggerId id, int i) {
  switch (i) {
    case XP::In::kPath:
      m_path = InString(this, XP::In::kPath, id);
      // The image in memory came from the old path, so it must be replaced before Bind looks for
      // the function in it.
      if (m_embed) ReloadEmbeddedDll();
      Bind();
      return;
    case XP::In::kFunction:
      m_function = InString(this, XP::In::kFunction, id);
      Bind();
      return;
    case XP::In::kEmbed:
      m_embed = InBool(this, XP::In::kEmbed, id);
      // Release comes before reload, so whatever was bound under the previous setting is gone
      // first. The embedded output fires last because ReloadEmbeddedDll may have switched
      // embedding off again.
      ReleaseDll();
      ReloadEmbeddedDll();
      Bind();
      FireOut(this, XP::Out::kEmbedded, id);
      return;
    case XP::In::kRelease: {
      // Release does not bind again, so the library stays out until a later path, function or
      // embed event. Both states are set and fired directly, which tells receivers even if they
      // were false already.
      ReleaseDll();
      const TriggerId fresh = NewTriggerId();
      m_loaded = false;
      m_found = false;
      FireOut(this, XP::Out::kLoaded, fresh);
      FireOut(this, XP::Out::kFunctionFound, fresh);
      return;
    }
    case XP::In::kCall:
      CallFunction(false);
      return;
    case XP::In::kFrameClock:
      return;  // its events arrive through T_Event
    default:
      if (i >= XP::In::kFirstRow) StoreRowValue(i - XP::In::kFirstRow, id);
      return;
  }
}

// Pulls the current inputs as if each had been triggered. Release, call and frame clock are left
// out because they are actions: replaying them would unload the library or run it.
void CInstExternalDll::RefreshLinks() {
  const TriggerId id = NewTriggerId();
  for (int i = 0; i < GetInputCount(); ++i) {
    if (i == XP::In::kRelease || i == XP::In::kCall || i == XP::In::kFrameClock) continue;
    // With embedding on, replaying kEmbed would free the image that came with the schematic and
    // read the path again, so the inputs up to that one are skipped.
    if (m_embed && i <= XP::In::kEmbed) continue;
    if (GetInputs()[i]->GetDataType() == CT_Value) continue;
    L2R_TriggerId(id, i);
  }
}

// --- Outputs ------------------------------------------------------------------------------------

CConnectorValue& CInstExternalDll::Holder(int output) {
  // Entries are made on demand: asking for output 8 in an empty list makes 9 places but only one
  // holder. Holders sit behind pointers, so a reference stays good when the list grows. The
  // callers hold m_mutex.
  if (static_cast<int>(m_holders.size()) <= output) m_holders.resize(static_cast<size_t>(output) + 1);
  if (!m_holders[output]) m_holders[output] = std::make_unique<CConnectorValue>();
  return *m_holders[output];
}

bool CInstExternalDll::R2L_GetBoolean(TriggerId, int i) {
  if (i == XP::Out::kLoaded) return m_loaded;
  if (i == XP::Out::kFunctionFound) return m_found;
  if (i == XP::Out::kEmbedded) return m_embed;
  // Below the first row the index means a fixed output. The negative row is caught before RowType
  // could read a fixed connector's type.
  const int row = i - XP::Out::kFirstRow;
  if (row < 0 || RowType(row) != CT_Boolean) return false;
  std::lock_guard<std::recursive_mutex> lock(m_mutex);
  return row < static_cast<int>(m_outs.size()) && m_outs[row].b != 0;
}

int32_t CInstExternalDll::R2L_GetInt(TriggerId, int i) {
  const int row = i - XP::Out::kFirstRow;
  const int type = row >= 0 ? RowType(row) : 0;
  std::lock_guard<std::recursive_mutex> lock(m_mutex);
  if (row < 0 || row >= static_cast<int>(m_outs.size())) return 0;
  if (type == CT_Int) return m_outs[row].i;
  // The conversion drops the fraction: 2.9 gives 2 and -2.9 gives -2. Rows that are neither
  // integer nor float read as 0.
  if (type == CT_Float) return static_cast<int32_t>(m_outs[row].f);
  return 0;
}

float CInstExternalDll::R2L_GetFloat(TriggerId, int i) {
  const int row = i - XP::Out::kFirstRow;
  const int type = row >= 0 ? RowType(row) : 0;
  std::lock_guard<std::recursive_mutex> lock(m_mutex);
  if (row < 0 || row >= static_cast<int>(m_outs.size())) return 0.0f;
  if (type == CT_Float) return m_outs[row].f;
  if (type == CT_Int) return static_cast<float>(m_outs[row].i);
  return 0.0f;
}

CString CInstExternalDll::R2L_GetString(TriggerId, int i) {
  const int row = i - XP::Out::kFirstRow;
  if (row < 0 || RowType(row) != CT_String) return CString();
  std::lock_guard<std::recursive_mutex> lock(m_mutex);
  // A null text from the library reads as an empty string. Any other is copied under the lock, so
  // the result does not depend on the library's memory.
  if (row >= static_cast<int>(m_outs.size()) || !m_outs[row].s) return CString();
  return CString(m_outs[row].s);
}

// The library's block behind a row output of this type; null when there is none. The caller
// holds m_mutex.
const void* CInstExternalDll::OutBlock(int i, int type) {
  const int row = i - XP::Out::kFirstRow;
  if (row < 0 || RowType(row) != type || row >= static_cast<int>(m_outs.size())) return nullptr;
  return m_outs[row].p;
}

FloatArray* CInstExternalDll::R2L_GetFloatArray(TriggerId, int i) {
  std::lock_guard<std::recursive_mutex> lock(m_mutex);
  const auto* block = static_cast<const tw_float_array*>(OutBlock(i, CT_FloatArray));
  if (!block) return nullptr;
  // Copies the block and files the copy with the output's holder, so a later call or unload cannot
  // change what the receiver reads. A count of 0 or less gives an empty array, whereas a missing
  // block gives null.
  auto* values = new FloatArray(block->values, block->values + std::max(0, block->count));
  Holder(i).Set(values, CT_FloatArray);
  return values;
}

IntArray* CInstExternalDll::R2L_GetIntArray(TriggerId, int i) {
  std::lock_guard<std::recursive_mutex> lock(m_mutex);
  const auto* block = static_cast<const tw_int_array*>(OutBlock(i, CT_IntArray));
  if (!block) return nullptr;
  auto* values = new IntArray(block->values, block->values + std::max(0, block->count));
  Holder(i).Set(values, CT_IntArray);
  return values;
}

StringArray* CInstExternalDll::R2L_GetStringArray(TriggerId, int i) {
  std::lock_guard<std::recursive_mutex> lock(m_mutex);
  const auto* block = static_cast<const tw_string_array*>(OutBlock(i, CT_StringArray));
  if (!block) return nullptr;
  auto* values = new StringArray;
  // Null entries become empty strings, the reverse of what CopyText does on the way in, so
  // positions are preserved. A negative count yields an empty list.
  for (int32_t k = 0; k < block->count; ++k) values->push_back(block->values[k] ? CString(block->values[k]) : CString());
  Holder(i).Set(values, CT_StringArray);
  return values;
}

// The picture is copied out of the library's block (the library may free or reuse its memory)
// into a 32-bit ARGB bitmap: 3 bytes per pixel are blue, green, red; 2 are RGB 555; 1 is a grey
// level (an indexed picture's palette does not travel in the block); 4 are blue, green, red, alpha.
Gdiplus::Bitmap* CInstExternalDll::R2L_GetBitmap(TriggerId, int i) {
  std::lock_guard<std::recursive_mutex> lock(m_mutex);
  const auto* block = static_cast<const tw_bitmap*>(OutBlock(i, CT_Bitmap));
  // The dimensions come from the library, so they are tested before a bitmap is created from them.
  // Only 1 to 4 bytes per pixel have a conversion below.
  if (!block || block->width <= 0 || block->height <= 0 || block->bytesPerPixel <= 0 || block->bytesPerPixel > 4)
    return nullptr;
  auto* bitmap = new Gdiplus::Bitmap(block->width, block->height, Gdiplus::PixelFormat32bppARGB);
  const Gdiplus::Rect rect(0, 0, block->width, block->height);
  Gdiplus::BitmapData data{};
  if (bitmap->LockBits(&rect, Gdiplus::ImageLockModeWrite, Gdiplus::PixelFormat32bppARGB, &data) != Gdiplus::Ok) {
    delete bitmap;
    return nullptr;
  }
  const int bpp = block->bytesPerPixel;
  // Source rows are back to back, as in the blocks StoreRowValue builds, while the target advances
  // by the locked stride.
  const size_t rowBytes = static_cast<size_t>(block->width) * static_cast<size_t>(bpp);
  for (int y = 0; y < block->height; ++y) {
    const uint8_t* s = block->pixels + rowBytes * static_cast<size_t>(y);
    auto* d = static_cast<uint8_t*>(data.Scan0) + static_cast<ptrdiff_t>(y) * data.Stride;
    for (int x = 0; x < block->width; ++x, s += bpp, d += 4) {
      switch (bpp) {
        case 4: std::memcpy(d, s, 4); break;
        case 3: d[0] = s[0], d[1] = s[1], d[2] = s[2], d[3] = 255; break;
        case 2: {
          // The low byte comes first. Each 5-bit level is stretched to 8 bits: 31 gives 255 and 16
          // gives 131. The value 0x7C00 has only the top field set and becomes pure red.
          const unsigned v = s[0] | (s[1] << 8);
          d[0] = static_cast<uint8_t>(((v & 31) * 255) / 31);
          d[1] = static_cast<uint8_t>((((v >> 5) & 31) * 255) / 31);
          d[2] = static_cast<uint8_t>((((v >> 10) & 31) * 255) / 31);
          d[3] = 255;
          break;
        }
        default: d[0] = d[1] = d[2] = s[0], d[3] = 255; break;
      }
    }
  }
  bitmap->UnlockBits(&data);
  Holder(i).Set(bitmap, CT_Bitmap);
  return bitmap;
}

// --- Saved state --------------------------------------------------------------------------------

void CInstExternalDll::LoadState(CArchive& ar, int version) {
  CInst::LoadState(ar, version);
  ar >> m_path >> m_function;
  int32_t rows = 0;
  ar >> rows;
  // Each row takes at least its type and an empty name.
  if (rows < 0 || static_cast<uint64_t>(rows) * 3 > ar.GetBytesLeft()) throw CTextException("File corrupted!");
  for (int32_t r = 0; r < rows; ++r) {
    uint16_t type = 0;
    CString name;
    ar >> type >> name;
    AppendRow(type, name);
  }
  // Older files end before this section, so nothing may be read for them.
  if (version >= kEmbedSectionVersion) {
    uint8_t flag = 0;
    ar >> flag;
    m_embed = flag == 1;
    if (m_embed) {
      int32_t size = 0;
      ar >> size;
      // Checked against what is left in the archive before the buffer is allocated, so a corrupt
      // size cannot ask for gigabytes.
      if (size < 0 || static_cast<uint64_t>(size) > ar.GetBytesLeft()) throw CTextException("File corrupted!");
      std::vector<uint8_t> image(static_cast<size_t>(size));
      if (size > 0 && ar.Read(image.data(), static_cast<unsigned>(size)) != static_cast<unsigned>(size))
        throw CTextException("File corrupted!");
      std::lock_guard<std::recursive_mutex> lock(m_mutex);
      CMemoryDll::Free(m_module);
      m_module = nullptr;
      m_image.clear();
      // An image of size 0 is valid and loads nothing. A stored image goes through the same checks
      // as a file on disk before it is loaded, and its bytes are kept only if loading succeeds.
      if (!image.empty()) {
        const std::string reason = ImageRefusal(image);
        if (reason.empty()) m_module = CMemoryDll::Load(image.data(), image.size());
        if (!m_module) ReportRefused(m_path, reason.empty() ? CMemoryDll::GetLastErrorText() : reason);
        if (m_module) m_image.swap(image);
      }
    }
  }
  // AppendRow has already added slots one by one; both arrays are now rebuilt to match the row
  // count, all zeroed. Row values are not part of the file and come from the inputs again.
  FreeValueArrays();
  AllocateValueArrays();
  DisposeRetiredFrames();
  // The library is bound now, on the thread that loads the schematic, never later in a call.
  Bind();
}

void CInstExternalDll::SaveState(CArchive& ar) {
  CInst::SaveState(ar);
  // The order and widths written here must match LoadState: path, function, a 32-bit row count,
  // then a 16-bit type and a name per row, the embed byte and, if it is 1, a 32-bit size with the
  // image.
  ar << m_path << m_function << static_cast<int32_t>(std::max(0, GetRowCount()));
  for (int i = XP::In::kFirstRow; i < GetInputCount(); ++i)
    ar << static_cast<uint16_t>(GetInputs()[i]->GetDataType()) << GetInputs()[i]->GetName();
  ar << static_cast<uint8_t>(m_embed ? 1 : 0);
  if (m_embed) {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    ar << static_cast<int32_t>(m_image.size());
    if (!m_image.empty()) ar.Write(m_image.data(), static_cast<unsigned>(m_image.size()));
  }
}

// --- Hooks --------------------------------------------------------------------------------------

void RegisterExternalDllHooks() {
  SEngineHooks::SDllComponents slots;
  slots.notifyUnloaded = [](CSynth* synth, const CString& name) {
    // Matches are collected under the lock and notified after it is released. OnDllUnloaded fires
    // outputs, and g_liveMutex is not recursive, so a component created or destroyed on this
    // thread in response would otherwise deadlock.
    std::vector<CInstExternalDll*> same;
    {
      std::lock_guard<std::mutex> hold(g_liveMutex);
      for (CInstExternalDll* c : Live())
        if (c->GetSynth() == synth && c->GetDllPath() == name) same.push_back(c);
    }
    for (CInstExternalDll* c : same) c->OnDllUnloaded();
  };
  FillEngineHooks(slots);
}
