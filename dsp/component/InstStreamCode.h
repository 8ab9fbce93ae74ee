#pragma once
// The code component: a stream component whose behaviour is code its user wrote, assembler text
// (type 22) or DSP code (type 154). It turns its code text into assembler text (translating DSP
// code), assembles that into its own code block, and builds its connectors from the block's
// declarations: input i stands for declared input i, output k >= 1 for declared output k - 1,
// and output 0 carries the assembler text (DSP code) or the dump of the block (assembler text).
// Array inputs feed the array variables of the same name. The record it stores is the code
// component record (dsp/component/StreamCodeRecord.h).
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <vector>

#include "audio/stream/InstStreamBase.h"
#include "codeedit/editor/MultiLineEditor.h"
#include "codeedit/text/MultiLineStateData.h"
#include "dsp/component/CodeParser.h"
#include "engine/core/GuiMouseEvent.h"

class CCodeInputConnector;
class CConnectorBase;
struct SAsmDeclaration;

// Pins: the outputs before the declared ones. Inputs are the declared inputs, in order.
namespace StreamCodePins {
namespace Out { enum : int { kText, kFirstDeclared }; }
}

class CInstStreamCode : public CInstStreamBase, public IMultiLineEditorOwner {
 public:
  static constexpr UINT kEditorControlId = 3;

  enum CodeMode : int { kAssemblerText = 0, kDspCode = 1 };
  static constexpr uint16_t kAssemblerTypeId = 22;
  static constexpr uint16_t kDspTypeId = 154;

  CInstStreamCode(uint16_t typeId, CSynth* synth, CInstCustom* parent, uint16_t x, uint16_t y);
  ~CInstStreamCode() override;

  // --- Editor, storage and size -----------------------------------------------------------
  CString GetTypeName() override;
  CString GetTypeHelp() override;
  void LoadState(CArchive& ar, int version) override;
  // More than 255 inputs or outputs cannot be stored: CTextException, and nothing is written.
  void SaveState(CArchive& ar) override;
  void RefreshLinks() override;
  void SetSize(Gdiplus::SizeF size) override;
  bool IsResizable() override { return true; }
  Gdiplus::RectF GetRect(float scale) override;
  Gdiplus::RectF GetLabelRect(Gdiplus::PointF point) override;
  int HitTestGui(Gdiplus::PointF point) override;
  void Draw(Gdiplus::Graphics* g, Gdiplus::PointF origin, float scale, const Gdiplus::RectF* clip) override;
  // The code in the box through the panel editor, with marks where it scrolls on.
  void DrawBody(Gdiplus::Graphics* g, Gdiplus::PointF origin, float scale) override;
  // A left press opens the in-place editor with the caret where it was pressed.
  void OnMouseEvent(CGuiMouseEvent* event) override;
  void UpdateInputType(int i) override;
  void UpdateOutputType(int i) override;
  bool IsOutputStream(int i) override;
  // Takes the code text of a CMultiLineStateData (and its line flags and top line when it is
  // not the component's own record), restores and colours both editors, makes the assembler
  // text, recompiles and fires output 0.
  void SetStateData(CStateData* state) override;

  // --- Link protocol ----------------------------------------------------------------------
  void R2L_AllocateOffsets(TriggerId id, int32_t* nextOffset, int i) override;
  int32_t R2L_GetOffset(TriggerId id, int i) override;
  CString R2L_GetString(TriggerId id, int i) override;
  void L2R_TriggerId(TriggerId id, int i) override;
  void L2R_ReLink2(TriggerId id, int i) override;
  void R2L_SetInOutType(TriggerId id, int type, int i) override;

  // Declared outputs; declared inputs of any stream type.
  bool IsOutputVarName(const CString& name) override;
  bool IsInputVarName(const CString& name) override;

  // --- Own operations ---------------------------------------------------------------------
  // Assembles the assembler text into a new block under the audio lock, rebuilds the connectors
  // and binds the input variables. Nothing without an engine.
  void Recompile();
  // Connectors from the block's declarations. With keep set, surplus connectors stay.
  void RebuildConnectors(bool keep);
  void BindInputVariables(CAsmMem* block);
  // Writes the variable named like value input i into every sound process of the block.
  void StoreInputValue(TriggerId id, int i);
  void AdaptStreamTypes(int type, TriggerId id);

  // The colouring's verdict on an editor's text: sets the error flag, or clears it unless the
  // last translation failed.
  void SetParseError(bool error);

  // --- The editors' owner -------------------------------------------------------------------
  CMultiLineEditorParser* GetParser() override { return &m_parser; }
  float GetFontHeight() override;
  void OnEditorTextChanged() override;
  void OnEditorClosed(CMultiLineStateData* before, CMultiLineStateData* after) override;
  uint32_t GetEditorColour(int index) override;
  // The edit area in pixels for a position (grid units), zoom and view origin (pixels).
  CRect GetEditorRect(Gdiplus::PointF position, float zoom, Gdiplus::PointF origin) const;
  CMultiLineEditor& GetWindowedEditor() { return m_editor; }
  CMultiLineEditor& GetPanelEditor() { return m_painter; }

  int GetCodeMode() const { return m_codeMode; }
  const CMultiLineStateData& GetState() const { return m_state; }
  const CString& GetAssemblerText() const { return m_assemblerText; }
  float GetWidth() const { return m_width; }
  float GetHeight() const { return m_height; }
  bool GetTriggerOnRefresh() const { return m_triggerOnRefresh != 0; }
  size_t GetSpareInputCount() const { return m_spareInputs.size(); }
  size_t GetSpareOutputCount() const { return m_spareOutputs.size(); }

 private:
  // The assembler text made from a code text: a copy (assembler text) or its translation.
  void MakeAssemblerText(const CString& code);
  // Compiles the assembler text for this process; sets or clears the error flag.
  CAsmMem* CompileAssemblerText();
  // A connector of the type goes to the end of the list (a spare one when there is one). With
  // drawNow, a new connector shows its type symbol in the schematic window at once when this
  // component's module is shown.
  void AppendInput(int type, bool drawNow);
  void AppendOutput(int type, bool drawNow);
  // Notes the window rectangle of a new connector's symbol; DrawNewConnectors paints those noted
  // once the change is over, outside the audio lock (painting takes the engine's lock).
  void DrawNewConnector(CConnectorBase* connector);
  void DrawNewConnectors();
  // The declaration of input i (output j), null when the block declares none there.
  const SAsmDeclaration* DeclaredInput(int i) const;
  const SAsmDeclaration* DeclaredOutput(int j) const;
  CCodeInputConnector* InputFace(CConnectorIn* connector);
  bool IsEngineExporting();
  // The record held machine code without its text that does not run here, and the text is still
  // empty: that code is what the component holds.
  bool HoldsStoredCodeOnly() const { return m_storedCode && m_state.text.IsEmpty(); }

  CString m_assemblerText;
  int m_codeMode;
  CMultiLineStateData m_state;
  uint8_t m_triggerOnRefresh = 1;
  // The last translation of the code text failed.
  bool m_translateFailed = false;
  float m_width = 20.0f;
  float m_height = 18.0f;
  // Connectors taken off the end of the lists, reused first when connectors are appended.
  std::deque<CConnectorIn*> m_spareInputs;
  std::deque<CConnectorOut*> m_spareOutputs;
  std::vector<CRect> m_newConnectorRects;
  int m_streamType;
  int32_t m_allocationId = -1;
  int32_t m_relinkId = -1;
  std::vector<int32_t> m_outputOffsets;
  std::map<CConnectorIn*, std::unique_ptr<CCodeInputConnector>> m_inputFaces;
  CCodeParser m_parser{this};
  // The in-place editor (a window while an edit is open) and the one that draws into the box.
  CMultiLineEditor m_editor{this};
  CMultiLineEditor m_painter{this};
  bool m_painterColoured = false;
  // Machine code read from a record without text that may not run in this process (a plug-in's
  // schematic opened for editing): every save and export writes it back while the text is empty.
  std::unique_ptr<CAsmMem> m_storedCode;
};
