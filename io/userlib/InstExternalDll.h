#pragma once
// The external library component: calls a C function of a user library with one value slot per
// row (a row is an input and an output of the same type and name, from input 6 on), in the slot
// encodings of tarnwick_userlib.h. The library is reached by its path through the engine's
// run-time context (which also holds the libraries of an exported plug-in's payload), or it is
// embedded: its bytes are read when the embed input turns on, stored in the schematic and mapped
// from memory. Libraries are checked, loaded and their function looked up only when the path, the
// function name or the embed input is delivered and when the component loads; a call (input 4, or
// an event at input 5, possibly on the audio thread) only calls the function found then, under
// the fault guard. A refused library leaves both states false with one debug line; a function
// that faults is not called again until the path or the name changes.
//
// Value rows carry audio frames: a Frame arriving on a row is copied into the row's frame block,
// which ins and outs of the row both point at; an event on the frame clock calls the function in
// frame mode and sends each row's Frame on from its output with the block's samples. A row's
// Frame and a block for a new length are made where waiting for the script thread is allowed
// (the UI thread, or the script thread itself); a frame arriving elsewhere (the audio thread)
// asks the UI thread for them and leaves the slot as it is until then.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/component/ConnectorValue.h"
#include "engine/component/Inst.h"
#include "engine/core/GuiMouseEvent.h"
#include "io/userlib/tarnwick_userlib.h"

class CFrameFeed;
class CMemoryDll;

namespace ExternalDllPins {
namespace In {
enum : int { kPath, kFunction, kEmbed, kRelease, kCall, kFrameClock, kFirstRow };
}
namespace Out {
enum : int { kLoaded, kFunctionFound, kEmbedded, kSpare0, kSpare1, kSpare2, kFirstRow };
}
}  // namespace ExternalDllPins

class CInstExternalDll : public CInst {
 public:
  CInstExternalDll(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
  ~CInstExternalDll() override;

  void LoadState(CArchive& ar, int version) override;
  void SaveState(CArchive& ar) override;
  void RefreshLinks() override;
  bool HasVariableConnectors() override { return true; }
  void SetInputDataType(int i, int type) override;
  bool CanChangeInputType(int i) override;
  ConnectorTypeList GetAllowedInputTypes(int i) override;
  void DeleteInput(int i) override;
  void InsertInput(int i) override;
  // A first row is a Float; later rows take their neighbour's type.
  int GetInsertedConnectorType(bool input, int i, int inherited) const override;

  void L2R_TriggerId(TriggerId id, int i) override;
  void T_Event(CTimedEventBase* event, int i) override;
  bool R2L_GetBoolean(TriggerId id, int i) override;
  int32_t R2L_GetInt(TriggerId id, int i) override;
  float R2L_GetFloat(TriggerId id, int i) override;
  CString R2L_GetString(TriggerId id, int i) override;
  FloatArray* R2L_GetFloatArray(TriggerId id, int i) override;
  IntArray* R2L_GetIntArray(TriggerId id, int i) override;
  StringArray* R2L_GetStringArray(TriggerId id, int i) override;
  Gdiplus::Bitmap* R2L_GetBitmap(TriggerId id, int i) override;

  // Calls the function once with the rows' slots and forwards the results (frame mode: the frame
  // clock's call, which triggers no row output).
  void CallFunction(bool frameMode);
  // Drops the library (the embedded image, or in the editor the run-time context's load) and the
  // slots the library filled.
  void ReleaseDll();
  // The run-time context unloaded the library of this path: its function and slots are gone.
  void OnDllUnloaded();
  // Brings the slot arrays to the row count.
  void SyncValueArrays();

  const CString& GetDllPath() const { return m_path; }
  const CString& GetFunctionName() const { return m_function; }
  bool IsEmbedded() const { return m_embed; }
  bool GetLoadedState() const { return m_loaded; }
  bool GetFunctionState() const { return m_found; }
  int GetRowCount() const { return GetInputCount() - ExternalDllPins::In::kFirstRow; }
  int GetSlotCount();
  // A copy of a row's input and output slots (tests and tools).
  tw_slot GetInSlot(int row);
  tw_slot GetOutSlot(int row);
  size_t GetImageSize() const { return m_image.size(); }

  // Appends a row at the end (an input and an output of the type and name) with its empty slot,
  // as a load does.
  void AppendRow(int type, const CString& name);
  // The face (ExternalDllFace.cpp): the body sized to the rows, the rows' name tags and, below the
  // last input, a handle whose drag adds Float rows at the end or removes the last row through
  // the schematic window's connector commands.
  Gdiplus::RectF GetRect(float scale) override;
  void Draw(Gdiplus::Graphics* g, Gdiplus::PointF origin, float scale, const Gdiplus::RectF* clip) override;
  void DrawBody(Gdiplus::Graphics* g, Gdiplus::PointF origin, float scale) override;
  void DrawConnectors(Gdiplus::Graphics* g, Gdiplus::PointF origin, float scale, bool shadowPass) override;
  void OnMouseEvent(CGuiMouseEvent* event) override;
  // 7 (the arrow cursor's kind, also in the hit record) on the handle; point relative to the
  // component, in grid units. 0 elsewhere.
  int HitTestGui(Gdiplus::PointF point) override;
  const GuiHitInfo& GetHitRecord() const { return m_hit; }
  bool IsDraggingHandle() const { return m_dragging; }
  // The handle's rectangle in grid units relative to the component.
  Gdiplus::RectF GetHandleRect();

  // A Value row's Frame: its collector root and the feed its samples follow (opaque here).
  struct SFrameHolder;
  // The script value (a VALUE) of a Value row's Frame; 0 while the row has no frame block.
  uintptr_t GetRowFrame(int row);
  void OnRemove() override;

  // Checks that a library file could be embedded or exported: readable and a loadable x86_64
  // shared object. The library is never loaded or run. Empty when it is fine, else the reason.
  static std::string CheckLibraryFile(const std::string& path, std::vector<uint8_t>* bytes = nullptr);
  // The debug line of a refused library.
  static void ReportRefused(const CString& path, const std::string& reason);

 private:
  int RowType(int row);
  void FreeRowValue(int row);
  void FreeValueArrays();
  void AllocateValueArrays();
  void InsertRow(int row);
  void StoreRowValue(int row, TriggerId id);
  // Maps the embedded image again from the file at the path (embed flag on), or drops it.
  void ReloadEmbeddedDll();
  // Finds the library and its function for the current path, name and embed flag, and updates
  // the two states (firing outputs 0 and 1 where they change).
  void Bind();
  void SetStates(bool loaded, bool found, TriggerId id);
  void ZeroOutputs();
  void FireRowOutputs(TriggerId id);
  CConnectorValue& Holder(int output);
  const void* OutBlock(int i, int type);

  // Frames (ExternalDllFrames.cpp).
  struct SFrameRow {
    tw_frame* block;
    SFrameHolder* holder;
  };
  // The frame row whose block a row's slot holds; null for none. The caller holds m_mutex.
  SFrameRow* FrameRowOf(int row);
  // Copies a Frame's samples into a row's block of the same length, else has a block made.
  void TakeFrame(int row, const float* samples, int32_t count);
  // Off the audio thread: makes the row's block for count samples (and its Frame for the first),
  // unless the rows changed since generation.
  void MakeFrameBlock(int row, uint32_t generation, const float* samples, int32_t count);
  // Frees a row's frame block; its Frame is freed by DisposeRetiredFrames. Holds m_mutex.
  void ReleaseFrameRow(int row);
  // Frees the Frames of released rows through the script thread; called without m_mutex held.
  void DisposeRetiredFrames();
  // Empties outs except the frame blocks, which ins and outs share. Holds m_mutex.
  void ClearOutSlots();
  // After a frame-mode call: each Value row's Frame goes on from its output with the samples.
  void PostFrames();
  void CancelPostedEvents();

  // The face's handle.
  void DragHandle(float pointerY);
  void EndHandleDrag();
  void RepaintFace(bool wholeView);
  bool m_dragging = false;
  float m_grabOffset = 0.0f;  // the press's distance below the top, less 2 per input
  GuiHitInfo m_hit;

  std::vector<SFrameRow> m_frames;
  std::vector<SFrameHolder*> m_retired;
  uint32_t m_rowsGeneration = 0;  // changes whenever rows or their slots move, go or change type
  std::atomic<bool> m_framePosted{false};  // a block request waits for the UI thread
  std::shared_ptr<CInstExternalDll*> m_self;  // null once destroyed: the posted request checks it

  std::recursive_mutex m_mutex;  // the slots, the function and every call into the library
  std::vector<tw_slot> m_ins;
  std::vector<tw_slot> m_outs;
  std::vector<std::unique_ptr<CConnectorValue>> m_holders;  // by output index
  CString m_path;
  CString m_function;
  bool m_embed = false;
  std::vector<uint8_t> m_image;
  CMemoryDll* m_module = nullptr;
  tw_userlib_function m_call = nullptr;
  uintptr_t m_rangeBase = 0;  // the library's loaded segments, which the fault guard watches
  uint32_t m_rangeSize = 0;
  std::string m_reported;  // the last refusal reported (path and reason), empty after a success
  bool m_faulted = false;  // the function faulted: not called until the path or the name changes
  bool m_loaded = false;
  bool m_found = false;
};

// Fills the engine's slot that tells the components of a path that the library was unloaded.
void RegisterExternalDllHooks();
