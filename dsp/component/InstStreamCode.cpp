#include "dsp/component/InstStreamCode.h"

#include <algorithm>
#include <cmath>

#include "asm/assembler/AsmCompiler.h"
#include "asm/code/AsmMem.h"
#include "asm/code/AsmVar.h"
#include "asm/run/CodeBlockRecord.h"
#include "catalogue/ConnectorDataType.h"
#include "dsp/component/CodeInputConnector.h"
#include "dsp/translator/DspTranslator.h"
#include "dsp/component/StreamCodeRecord.h"
#include "catalogue/PrimitiveParts.h"
#include "catalogue/PrimitiveSymbol.h"
#include "codeedit/editor/CodeEditNotify.h"
#include "engine/core/EngineEditor.h"
#include "engine/core/EngineSettings.h"
#include "engine/core/RunMode.h"
#include "engine/modules/InstCustom.h"
#include "engine/moduletypes/SchematicControlParent.h"
#include "engine/moduletypes/SchematicWindow.h"
#include "theme/themes/Theme.h"
#include "engine/component/ConnectorIn.h"
#include "engine/component/ConnectorOut.h"
#include "engine/core/EngineServices.h"
#include "platform/base/StringTable.h"
#include "platform/mfc/CArchive.h"
#include "platform/mfc/Locks.h"

namespace {

constexpr unsigned kAssemblerNameId = 20883;
constexpr unsigned kDspNameId = 20884;
constexpr unsigned kAssemblerHelpId = 20881;
constexpr unsigned kDspHelpId = 20882;

// Rounded to the nearest integer, halves away from zero.
int Nearest(float v) { return static_cast<int>(std::lround(v)); }

// Schematic theme entries of the editor colour indices 0 to 24 from the mode's first entry: the
// first sixteen in order, then the rest interleaved.
constexpr int kEditorColourSteps[25] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 20, 16, 21, 17, 22, 18, 23, 19, 24};
constexpr int kDspEditorColourBase = 374;
constexpr int kAssemblerEditorColourBase = 399;
// Scroll marks: up and down, assembler text and DSP code.
constexpr int kAssemblerScrollUpColourId = 205, kAssemblerScrollDownColourId = 206;
constexpr int kDspScrollUpColourId = 200, kDspScrollDownColourId = 201;

int16_t OutputPinX(float width) { return static_cast<int16_t>(static_cast<int32_t>(std::trunc(width)) + 2); }

// Value inputs feed variables; stream and not yet typed inputs do not.
bool IsValueInputType(int type) { return !ConnectorTypeInGroup(type, CTG_AllStreams) && type != CT_Template; }

}  // namespace

CInstStreamCode::CInstStreamCode(uint16_t typeId, CSynth* synth, CInstCustom* parent, uint16_t x, uint16_t y)
    : CInstStreamBase(typeId, synth, parent, x, y),
      m_codeMode(typeId == kDspTypeId ? kDspCode : kAssemblerText),
      m_streamType(CT_Stream) {
  // Output 0 comes from the type description; without a catalogue the component makes it.
  if (GetOutputCount() == 0) {
    Outputs().push_back(new CConnectorOut(this, StreamCodePins::Out::kText, OutputPinX(m_width), 1));
    Outputs().back()->SetDataType(CT_String);
  }
  QueueForRelink();
}

CInstStreamCode::~CInstStreamCode() {
  for (CConnectorIn* in : m_spareInputs) delete in;
  for (CConnectorOut* out : m_spareOutputs) delete out;
}

CString CInstStreamCode::GetTypeName() {
  if (m_codeMode == kAssemblerText) return LoadResString(kAssemblerNameId).c_str();
  if (m_codeMode == kDspCode) return LoadResString(kDspNameId).c_str();
  return CString();
}

CString CInstStreamCode::GetTypeHelp() {
  if (m_codeMode == kAssemblerText) return LoadResString(kAssemblerHelpId).c_str();
  if (m_codeMode == kDspCode) return LoadResString(kDspHelpId).c_str();
  return CString();
}

bool CInstStreamCode::IsEngineExporting() {
  IEngineServices* engine = GetEngine();
  return engine && engine->IsExportedStream();
}

// --- Code ------------------------------------------------------------------------------------

void CInstStreamCode::MakeAssemblerText(const CString& code) {
  m_translateFailed = false;
  if (m_codeMode == kAssemblerText) {
    m_assemblerText = code;
  } else if (m_codeMode == kDspCode) {
    // The translator ends every failure itself, internal errors included: the text is then its
    // header lines alone, which assemble to an empty block.
    CDspTranslator::Translate(m_assemblerText, code);
    m_translateFailed = CDspTranslator::LastTranslateFailed();
  }
}

CAsmMem* CInstStreamCode::CompileAssemblerText() {
  if (HoldsStoredCodeOnly()) {
    // Held code runs nowhere but in its plug-in: here its declarations alone stand for it.
    if (CodeBlockRunsInThisProcess(*m_storedCode))
      ClearCodeError();
    else
      SetCodeError();
    return CodeDeclarationsOf(*m_storedCode).release();
  }
  bool assembled = false;
  CAsmMem* block = CAsmCompiler::Compile(m_assemblerText, CAsmMem::ARCH_X86_64, &assembled);
  if (assembled && !m_translateFailed)
    ClearCodeError();
  else
    SetCodeError();
  return block;
}

void CInstStreamCode::Recompile() {
  if (!GetSynth()) return;
  {
    CSingleLock lock(&AudioLock(), true);
    ReplaceCode(nullptr);
    ReplaceCode(CompileAssemblerText());
    RebuildConnectors(false);
    BindInputVariables(GetCode());
  }
  DrawNewConnectors();
}

void CInstStreamCode::SetStateData(CStateData* state) {
  auto* data = dynamic_cast<CMultiLineStateData*>(state);
  if (!data) return;
  m_state.text = data->text;
  if (data != &m_state) {
    m_state.lineFlags = data->lineFlags;
    m_state.topLine = data->topLine;
  }
  // The windowed editor holds the text only while it is open (it is restored as it opens): a
  // large text is not kept twice.
  if (m_editor.GetWindow()) {
    m_editor.RestoreState(m_state);
    m_editor.Recolour();
  } else {
    m_editor.SetText(CString());
    m_editor.ClearColours();
  }
  m_painter.RestoreState(m_state);
  m_painter.Recolour();
  m_painterColoured = true;
  MakeAssemblerText(m_state.text);
  Recompile();
  if (GetSynth()) Outputs()[StreamCodePins::Out::kText]->Trigger(NewTriggerId());
}

const SAsmDeclaration* CInstStreamCode::DeclaredInput(int i) const {
  CAsmMem* block = GetCode();
  if (!block || i < 0 || i >= static_cast<int>(block->Inputs().size())) return nullptr;
  return &block->Inputs()[i];
}

const SAsmDeclaration* CInstStreamCode::DeclaredOutput(int j) const {
  CAsmMem* block = GetCode();
  if (!block || j < 0 || j >= static_cast<int>(block->Outputs().size())) return nullptr;
  return &block->Outputs()[j];
}

// --- Connectors ------------------------------------------------------------------------------

void CInstStreamCode::AppendInput(int type, bool drawNow) {
  const int n = GetInputCount();
  if (m_spareInputs.empty()) {
    auto* in = new CConnectorIn(this, n, 0, static_cast<int16_t>(2 * n + 3));
    in->SetDataType(type);
    Inputs().push_back(in);
    if (drawNow) DrawNewConnector(in);
    return;
  }
  // A reused connector keeps its pin position and is drawn with the component's next paint.
  CConnectorIn* in = m_spareInputs.front();
  m_spareInputs.pop_front();
  in->SetIndex(n);
  in->SetDataType(type);
  Inputs().push_back(in);
}

void CInstStreamCode::AppendOutput(int type, bool drawNow) {
  const int n = GetOutputCount();
  if (m_spareOutputs.empty()) {
    auto* out = new CConnectorOut(this, n, OutputPinX(m_width), static_cast<int16_t>(2 * n + 1));
    out->SetDataType(type);
    Outputs().push_back(out);
    if (drawNow) DrawNewConnector(out);
    return;
  }
  CConnectorOut* out = m_spareOutputs.front();
  m_spareOutputs.pop_front();
  out->SetIndex(n);
  out->SetPinOffset(OutputPinX(m_width), out->GetPinY());
  out->SetDataType(type);
  Outputs().push_back(out);
}

void CInstStreamCode::DrawNewConnector(CConnectorBase* connector) {
  IEngineEditor* engineEditor = GetEngineEditor(GetEngine());
  ISchematicWindow* window = engineEditor ? engineEditor->GetSchematicWindow() : nullptr;
  CInstCustom* module = GetParent();
  if (!window || !module || engineEditor->GetCurrentModule() != module) return;
  // The symbol's square around the pin (grid units) in the window's pixels, repainted at once.
  const float scale = module->GetZoom();
  const Gdiplus::PointF view = module->GetViewOrigin();
  const float x = static_cast<float>(GetX() + connector->GetPinX()) - 1.0f;
  const float y = static_cast<float>(GetY() + connector->GetPinY()) - 1.0f;
  m_newConnectorRects.emplace_back(static_cast<int>(std::floor(x * scale - view.X)),
                                   static_cast<int>(std::floor(y * scale - view.Y)),
                                   static_cast<int>(std::ceil((x + 2.0f) * scale - view.X)),
                                   static_cast<int>(std::ceil((y + 2.0f) * scale - view.Y)));
}

void CInstStreamCode::DrawNewConnectors() {
  std::vector<CRect> rects;
  rects.swap(m_newConnectorRects);
  IEngineEditor* engineEditor = GetEngineEditor(GetEngine());
  ISchematicWindow* window = engineEditor ? engineEditor->GetSchematicWindow() : nullptr;
  if (!window) return;
  for (const CRect& rect : rects) window->RedrawRect(rect);
}

void CInstStreamCode::RebuildConnectors(bool keep) {
  CAsmMem* block = GetCode();
  if (!block) return;
  bool changed = false;

  // Outputs: connector k >= 1 stands for declared output k - 1; output 0 stays as it is.
  const std::vector<SAsmDeclaration>& outputs = block->Outputs();
  const int declaredOutputs = static_cast<int>(outputs.size());
  const int n = GetOutputCount() - 1;
  if (n < declaredOutputs) {
    for (int j = n; j < declaredOutputs; ++j) AppendOutput(outputs[j].dataType, true);
    changed = true;
  } else if (n > declaredOutputs && !keep) {
    changed = true;
    // Unlinked connectors leave the end of the list; a linked one stops the removal.
    for (int k = 0; k < n - declaredOutputs && GetOutputCount() > 1; ++k) {
      CConnectorOut* last = Outputs().back();
      if (last->HasLinks()) break;
      Outputs().pop_back();
      m_spareOutputs.push_front(last);
    }
  }
  for (int j = 0; j < declaredOutputs && j + 1 < GetOutputCount(); ++j) {
    CConnectorOut* out = Outputs()[j + 1];
    out->SetDataType(outputs[j].dataType);
    out->SetIndex(j + 1);
    out->SetName(outputs[j].name);
  }

  // Inputs: connector j stands for declared input j.
  const std::vector<SAsmDeclaration>& inputs = block->Inputs();
  const int declaredInputs = static_cast<int>(inputs.size());
  const int m = GetInputCount();
  if (m < declaredInputs) {
    for (int j = m; j < declaredInputs; ++j) AppendInput(inputs[j].dataType, true);
    changed = true;
  } else if (m > declaredInputs && !keep) {
    changed = true;
    for (int k = 0; k < m - declaredInputs && GetInputCount() > 0; ++k) {
      CConnectorIn* last = Inputs().back();
      if (last->HasLinks()) break;
      Inputs().pop_back();
      m_spareInputs.push_front(last);
    }
  }
  for (int j = 0; j < declaredInputs && j < GetInputCount(); ++j) {
    CConnectorIn* in = Inputs()[j];
    in->SetDataType(inputs[j].dataType);
    in->SetIndex(j);
    in->SetName(inputs[j].name);
    in->R2L_SetInOutType(NewTriggerId(), inputs[j].dataType);
  }

  AdaptStreamTypes(m_streamType, NewTriggerId());
  if (changed) {
    const int rows = std::max(GetOutputCount(), GetInputCount() + 1);
    m_height = std::max(m_height, 2.0f * static_cast<float>(rows));
  }
}

CCodeInputConnector* CInstStreamCode::InputFace(CConnectorIn* connector) {
  std::unique_ptr<CCodeInputConnector>& face = m_inputFaces[connector];
  if (!face) face = std::make_unique<CCodeInputConnector>(connector);
  return face.get();
}

void CInstStreamCode::BindInputVariables(CAsmMem* block) {
  if (!block) return;
  for (CConnectorIn* in : GetInputs()) {
    if (!IsValueInputType(in->GetDataType())) continue;
    const CString name = in->GetName();
    for (CVar* var : block->Vars())
      if (var->GetName() == name) var->BindConnector(InputFace(in));
  }
}

void CInstStreamCode::StoreInputValue(TriggerId id, int i) {
  CAsmMem* block = GetCode();
  if (!block || i < 0 || i >= GetInputCount()) return;
  CConnectorIn* in = GetInputs()[i];
  const int type = in->GetDataType();
  if (!IsValueInputType(type)) return;
  // A memory reference spans several elements: running code sees the old one or the new one
  // whole, never a mix.
  CSingleLock lock(&AudioLock(), type == CT_Mem || type == CT_MemArray);
  block->StoreVarInProcesses(in->GetName(), id);
}

void CInstStreamCode::AdaptStreamTypes(int type, TriggerId id) {
  m_streamType = type;
  CAsmMem* block = GetCode();
  if (!block) return;
  for (size_t j = 0; j < block->Outputs().size(); ++j)
    AdaptOutputType(static_cast<int>(j) + 1, type, block->Outputs()[j].dataType);
  for (size_t j = 0; j < block->Inputs().size(); ++j)
    AdaptInputType(static_cast<int>(j), type, id, block->Inputs()[j].dataType);
}

bool CInstStreamCode::IsOutputVarName(const CString& name) {
  CAsmMem* block = GetCode();
  if (!block) return false;
  for (const SAsmDeclaration& d : block->Outputs())
    if (d.name == name) return true;
  return false;
}

bool CInstStreamCode::IsInputVarName(const CString& name) {
  CAsmMem* block = GetCode();
  if (!block) return false;
  for (const SAsmDeclaration& d : block->Inputs())
    if (d.name == name && ConnectorTypeInGroup(d.dataType, CTG_AllStreams)) return true;
  return false;
}

bool CInstStreamCode::IsOutputStream(int i) {
  const SAsmDeclaration* d = i > 0 ? DeclaredOutput(i - 1) : nullptr;
  return d && ConnectorTypeInGroup(d->dataType, CTG_StreamFamily);
}

// --- Links -----------------------------------------------------------------------------------

void CInstStreamCode::L2R_TriggerId(TriggerId id, int i) { StoreInputValue(id, i); }

void CInstStreamCode::L2R_ReLink2(TriggerId id, int i) {
  const SAsmDeclaration* d = DeclaredInput(i);
  if (d && ConnectorTypeInGroup(d->dataType, CTG_MonoOrPolyFamily)) {
    if (id == m_relinkId) return;
    m_relinkId = id;
    if (i < GetInputCount()) GetInputs()[i]->R2L_SetInOutType(NewTriggerId(), GetInputs()[i]->GetDataType());
    return;
  }
  StoreInputValue(id, i);
  CInst::L2R_ReLink2(id, i);
}

void CInstStreamCode::R2L_SetInOutType(TriggerId id, int type, int i) {
  if (id == m_relinkId) return;
  m_relinkId = id;
  if (IsOutputStream(i)) AdaptStreamTypes(type, id);
}

void CInstStreamCode::RefreshLinks() {
  // Each declared mono or poly input is relinked with an id of its own: one id shared by all
  // of them would stop at the first, since a repeated relink id is ignored.
  for (int i = 0; i < GetInputCount(); ++i) {
    const SAsmDeclaration* d = DeclaredInput(i);
    if (d && ConnectorTypeInGroup(d->dataType, CTG_MonoOrPolyFamily)) L2R_ReLink2(NewTriggerId(), i);
  }
  if (m_triggerOnRefresh) Outputs()[StreamCodePins::Out::kText]->Trigger(NewTriggerId());
}

void CInstStreamCode::UpdateOutputType(int i) {
  if (i <= 0) return;
  if (IsOutputStream(i)) {
    const TriggerId id = NewTriggerId();
    AdaptStreamTypes(CT_Stream, id);
    for (int k = 0; k < GetOutputCount(); ++k)
      if (IsOutputStream(k)) Outputs()[k]->L2R_ReLink2(id);
  }
  RebuildConnectors(false);
  DrawNewConnectors();
}

void CInstStreamCode::UpdateInputType(int i) {
  const int m = GetInputCount();
  const int spare = i - m;
  // A spare input that got a link comes back, together with the spares before it.
  if (spare >= 0 && spare < static_cast<int>(m_spareInputs.size()) && m_spareInputs[spare]->HasLinks()) {
    for (int k = 0; k <= spare; ++k) AppendInput(CT_Template, true);
  }
  RebuildConnectors(false);
  DrawNewConnectors();
}

CString CInstStreamCode::R2L_GetString(TriggerId, int i) {
  CAsmMem* block = GetCode();
  if (i != StreamCodePins::Out::kText || !block) return CString();
  if (m_codeMode == kAssemblerText) return block->Dump();
  return m_assemblerText;
}

// --- Data layout -----------------------------------------------------------------------------

void CInstStreamCode::R2L_AllocateOffsets(TriggerId id, int32_t* nextOffset, int) {
  if (id == m_allocationId) return;
  m_allocationId = id;
  m_outputOffsets.clear();
  CAsmMem* block = GetCode();
  if (!block) {
    for (CConnectorIn* in : GetInputs()) in->R2L_AllocateOffsets(id, nextOffset);
    return;
  }
  // The declared outputs first, then the sources, then the block's own data.
  for (const SAsmDeclaration& d : block->Outputs()) {
    block->SetVarAddress(d.name, *nextOffset);
    m_outputOffsets.push_back(*nextOffset);
    *nextOffset += GetStreamValueSize(d.dataType);
  }
  for (CConnectorIn* in : GetInputs()) in->R2L_AllocateOffsets(id, nextOffset);
  for (CVar* var : block->Vars()) {
    const CString name = var->GetName();
    if (IsInputVarName(name) || IsOutputVarName(name)) continue;
    block->SetVarAddress(name, *nextOffset);
    *nextOffset += var->GetDataSize();
  }
  // A stream input reads where its connector keeps its value.
  const int bound = std::min(GetInputCount(), static_cast<int>(block->Inputs().size()));
  for (int i = 0; i < bound; ++i) {
    const CString& name = block->Inputs()[i].name;
    if (IsInputVarName(name)) block->SetVarAddress(name, GetInputs()[i]->GetOffset(id));
  }
}

int32_t CInstStreamCode::R2L_GetOffset(TriggerId, int i) {
  if (i < 1 || i > static_cast<int>(m_outputOffsets.size())) return 0;
  return m_outputOffsets[i - 1];
}

// --- Size ------------------------------------------------------------------------------------

void CInstStreamCode::SetSize(Gdiplus::SizeF size) {
  CStreamCodeRecord rule;
  rule.SetSize(size.Width, size.Height, GetOutputCount(), GetInputCount());
  m_width = rule.width;
  m_height = rule.height;
  for (int i = 0; i < GetOutputCount(); ++i) {
    CConnectorOut* out = Outputs()[i];
    out->SetIndex(i);
    out->SetPinOffset(OutputPinX(m_width), out->GetPinY());
  }
}

Gdiplus::RectF CInstStreamCode::GetRect(float scale) {
  return Gdiplus::RectF((static_cast<float>(GetX()) - 1.0f) * scale, (static_cast<float>(GetY()) - 1.0f) * scale,
                        (m_width + 4.0f) * scale, (m_height + 2.0f) * scale);
}

// --- Record ----------------------------------------------------------------------------------

void CInstStreamCode::SaveState(CArchive& ar) {
  CStreamCodeRecord record;
  record.width = m_width;
  record.height = m_height;
  record.inputCount = GetInputCount();
  record.outputCount = GetOutputCount() - 1;
  record.lineFlags = m_state.lineFlags;
  if (HoldsStoredCodeOnly()) {
    // The machine code is all there is of this component's code: every save keeps it.
    record.block.reset(m_storedCode->Clone());
  } else if (IsEngineExporting()) {
    // An exported schematic carries machine code for the plug-in's process and no code text.
    CSingleLock lock(&AudioLock(), true);
    record.PrepareExportSave(m_assemblerText);
  } else {
    record.text = m_state.text;
    if (GetCode()) record.block.reset(GetCode()->Clone());
  }
  record.Save(ar);
}

void CInstStreamCode::LoadState(CArchive& ar, int version) {
  const bool hasEngine = GetSynth() != nullptr;
  ReplaceCode(nullptr);

  // Stored machine code may run only when the record comes from the plug-in's own payload: the
  // plug-in run time loads no other schematic (host chunks carry preset values only), and an
  // engine in exported-stream mode reads what an export wrote.
  const bool exporting = IsEngineExporting();
  SStreamCodeLoadOptions options;
  options.codeMode = m_codeMode;
  options.exportMode = exporting;
  options.fromOwnPayload = exporting || IsPluginRunTime();
  options.outputConnectors = GetOutputCount();
  options.inputConnectors = GetInputCount();
  CStreamCodeRecord record;
  record.width = m_width;
  record.height = m_height;
  record.text = m_state.text;
  record.lineFlags = m_state.lineFlags;
  record.Load(ar, version, options);

  m_width = record.width;
  m_height = record.height;
  for (int k = 0; k < record.inputCount; ++k) AppendInput(CT_Template, false);
  for (int k = 0; k < record.outputCount; ++k) AppendOutput(CT_Template, false);
  // The outputs made before the stored size was known stand at the right edge, as SetSize puts them.
  for (CConnectorOut* out : Outputs()) out->SetPinOffset(OutputPinX(m_width), out->GetPinY());
  m_state.text = record.text;
  m_state.lineFlags = record.lineFlags;
  m_storedCode = std::move(record.heldBlock);

  if (exporting || (m_codeMode == kDspCode && !hasEngine)) {
    m_assemblerText.Empty();
    m_translateFailed = false;
  } else {
    MakeAssemblerText(m_state.text);
  }

  if (record.block) {
    ReplaceCode(record.block.release());
    m_triggerOnRefresh = 0;
    if (record.codeError)
      SetCodeError();  // stored code that cannot run here, and no text to compile instead
    else
      ClearCodeError();
  } else if (hasEngine) {
    ReplaceCode(CompileAssemblerText());
    m_triggerOnRefresh = 1;
  } else {
    m_triggerOnRefresh = 0;
  }
  RebuildConnectors(true);
  BindInputVariables(GetCode());
  DrawNewConnectors();
  // The panel editor shows the loaded code, coloured again at the next draw.
  m_painter.RestoreState(m_state);
  m_painterColoured = false;
}

// --- Geometry, drawing and editing in place ----------------------------------------------------

Gdiplus::RectF CInstStreamCode::GetLabelRect(Gdiplus::PointF point) {
  return Gdiplus::RectF(point.X, point.Y - 1.5f, std::trunc(m_width + 4.0f), 2.0f);
}

int CInstStreamCode::HitTestGui(Gdiplus::PointF point) {
  return (point.X >= 1.0f && point.X < m_width + 1.0f && point.Y >= 0.0f && point.Y < m_height) ? 1 : 0;
}

CRect CInstStreamCode::GetEditorRect(Gdiplus::PointF p, float z, Gdiplus::PointF origin) const {
  const int left = Nearest((p.X + 1.0f) * z - origin.X);
  const int top = Nearest(p.Y * z - origin.Y);
  return CRect(left, top, left + Nearest(m_width * z), top + Nearest(m_height * z));
}

void CInstStreamCode::Draw(Gdiplus::Graphics* g, Gdiplus::PointF origin, float scale, const Gdiplus::RectF* clip) {
  if (!m_painterColoured) {
    m_painter.Recolour();
    m_painterColoured = true;
  }
  if (CPrimitiveSymbol* symbol = GetSymbol()) {
    if (CGraphicsObj* back = symbol->FindGraphicsObj(GOID_EditPrimitiveBackground))
      back->SetRect(Gdiplus::RectF(0.0f, -0.4f, m_width + 2.0f, m_height + 0.8f));
    if (CGraphicsObj* area = symbol->FindGraphicsObj(GOID_EditPrimitiveEditArea))
      area->SetRect(Gdiplus::RectF(1.0f, 0.0f, m_width, m_height));
  }
  CInstStreamBase::Draw(g, origin, scale, clip);
}

void CInstStreamCode::DrawBody(Gdiplus::Graphics* g, Gdiplus::PointF p, float z) {
  if (!g) return;
  // In the graphics' own coordinates: a view offset is already in its transform.
  m_painter.DrawWithoutWindow(*g, GetEditorRect(p, z, Gdiplus::PointF()), z);
  CPrimitiveSymbol* symbol = GetSymbol();
  CGraphicsObj* area = symbol ? symbol->FindGraphicsObj(GOID_EditPrimitiveEditArea) : nullptr;
  if (!GetSynth() || !area) return;
  const Gdiplus::RectF r = area->GetRect();
  const float s = 0.8f * z;
  const float x = (p.X + r.X + 0.5f + (r.Width - 1.0f) - 0.8f) * z;
  const bool assembler = m_codeMode == kAssemblerText;
  if (m_painter.GetTopRow() > 0) {
    const float top = (p.Y + r.Y + 0.5f) * z;
    const Gdiplus::PointF up[3] = {{x, top + s}, {x + s, top + s}, {x + s / 2, top}};
    const Gdiplus::SolidBrush brush(
        Gdiplus::Color(GetSchematicThemeColour(assembler ? kAssemblerScrollUpColourId : kDspScrollUpColourId)));
    g->FillPolygon(&brush, up, 3);
  }
  if (m_painter.HasLinesBelow()) {
    const float bottom = (p.Y + r.Y + 0.5f + (r.Height - 1.0f) - 0.8f) * z;
    const Gdiplus::PointF down[3] = {{x, bottom}, {x + s, bottom}, {x + s / 2, bottom + s}};
    const Gdiplus::SolidBrush brush(
        Gdiplus::Color(GetSchematicThemeColour(assembler ? kAssemblerScrollDownColourId : kDspScrollDownColourId)));
    g->FillPolygon(&brush, down, 3);
  }
}

void CInstStreamCode::OnMouseEvent(CGuiMouseEvent* event) {
  if (!event || event->kind != GMEK_LeftDown || m_editor.GetWindow()) return;
  IEngineEditor* engineEditor = GetEngineEditor(GetEngine());
  ISchematicWindow* window = engineEditor ? engineEditor->GetSchematicWindow() : nullptr;
  ISchematicControlParent* host = window ? window->GetControlParent() : nullptr;
  Window* parent = host ? host->GetWnd() : nullptr;
  if (!parent) return;  // the editor opens only inside a schematic window
  CInstCustom* module = GetParent();
  const float z = module ? module->GetZoom() : 8.0f;
  const Gdiplus::PointF origin = module ? module->GetViewOrigin() : Gdiplus::PointF();
  const CRect rect = GetEditorRect(Gdiplus::PointF(GetX(), GetY()), z, origin);
  if (!m_editor.Create(parent, rect, kEditorControlId)) return;
  m_editor.RestoreState(m_state);
  m_editor.Recolour();
  Window* editor = m_editor.GetWindow();
  editor->Show(true);
  WindowSystem::Instance().SetFocus(editor);
  const Gdiplus::PointF p = event->position;
  if (p.X > 0.0f && p.Y > 0.0f) {
    const int cx = Nearest((p.X - GetX() - 1.0f) * z), cy = Nearest((p.Y - GetY()) * z);
    editor->SendMessage(WM_LBUTTONDOWN, 1, MAKELPARAM(cx, cy));
    editor->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(cx, cy));
  }
}

void CInstStreamCode::SetParseError(bool error) {
  if (error)
    SetCodeError();
  else if (!m_translateFailed)
    ClearCodeError();
}

float CInstStreamCode::GetFontHeight() {
  CInstCustom* module = GetParent();
  return 2.0f * (module ? module->GetZoom() : 8.0f);
}

uint32_t CInstStreamCode::GetEditorColour(int index) {
  if (index < 0 || index > 24) return 0xFFFF0000u;
  const int base = m_codeMode == kDspCode ? kDspEditorColourBase : kAssemblerEditorColourBase;
  return GetSchematicThemeColour(base + kEditorColourSteps[index]);
}

void CInstStreamCode::OnEditorTextChanged() {
  const bool compileAsYouType = EngineSettings().GetCompileAsYouType();
  m_editor.SaveState(m_state);
  MakeAssemblerText(m_state.text);
  // A translation that fails while typing marks the component; the edit goes on.
  if (m_translateFailed) SetCodeError();
  if (compileAsYouType) Recompile();
  m_editor.Recolour();
  if (!GetSynth()) return;
  Outputs()[StreamCodePins::Out::kText]->Trigger(NewTriggerId());
  if (compileAsYouType)
    if (IEngineServices* engine = GetEngine()) engine->RefreshSchematicView(nullptr, false, 0, 0, 0, 0, false, false);
}

void CInstStreamCode::OnEditorClosed(CMultiLineStateData* before, CMultiLineStateData* after) {
  // Copies: the editor's records go when its window does.
  const CMultiLineStateData first = *before, last = *after;
  if (EngineSettings().GetCompileAsYouType()) {
    // The component holds the code from before the edit until the change is applied.
    MakeAssemblerText(first.text);
    Recompile();
  }
  m_painter.RestoreState(last);
  m_painter.Recolour();
  m_painterColoured = true;
  Window* editorWindow = m_editor.GetWindow();
  if (editorWindow) editorWindow->Show(false);
  IEngineEditor* engineEditor = GetEngineEditor(GetEngine());
  ISchematicWindow* window = engineEditor ? engineEditor->GetSchematicWindow() : nullptr;
  ISchematicControlParent* host = window ? window->GetControlParent() : nullptr;
  if (Window* wnd = host ? host->GetWnd() : nullptr)
    SendCodeEditNotify(wnd, editorWindow, static_cast<unsigned>(wnd->GetDlgCtrlID()), this, 1, first, last);
  m_editor.DestroyWindow();
  // Closed, the windowed editor gives its copy of the text back (it is restored as it opens).
  m_editor.SetText(CString());
  m_editor.ClearColours();
}
