/*
 * Receives, learns and transmits infra-red codes through a Phidgets device. The library's reports
 * are turned into text on its own thread and posted as events whose code is the number of the
 * output they belong to; OnSyncEvent stores the value and fires that output, and the R2L methods
 * return what was stored. Transmission goes the other way: a trigger reads the learned text,
 * parses it and hands the bytes to the library.
 */
#include "io/phidgets/InstPhidgetsIR.h"

#include <vector>

#include "io/base/DllChecks.h"
#include "io/base/IoPins.h"
#include "io/phidgets/IrCodeText.h"

namespace IrPin = PhidgetsIrPins;

namespace {
constexpr int kMaxCodeBytes = 16;
}  // namespace

CInstPhidgetsIR::CInstPhidgetsIR(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInstPhidgets(typeId, synth, parent, x, y) {}
CInstPhidgetsIR::~CInstPhidgetsIR() { ReleaseDevice(); }

void CInstPhidgetsIR::CreateHandle() {
  // Without the sensor functions m_device stays null, and CreateDevice then skips SetHandlers,
  // which relies on them.
  if (const PhidgetsSensorApi* s = PhidgetsSensors()) s->irCreate(&m_device);
}
void CInstPhidgetsIR::SetHandlers() {
  const PhidgetsSensorApi* s = PhidgetsSensors();
  s->irSetOnCode(m_device, &CodeHandler, HandlerContext());
  s->irSetOnLearn(m_device, &LearnHandler, HandlerContext());
  CInstPhidgets::SetHandlers();
}
void CInstPhidgetsIR::UnsetHandlers() {
  const PhidgetsSensorApi* s = PhidgetsSensors();
  s->irSetOnCode(m_device, nullptr, nullptr);
  s->irSetOnLearn(m_device, nullptr, nullptr);
  CInstPhidgets::UnsetHandlers();
}

int CInstPhidgetsIR::CodeHandler(PhidgetHandle, void* user, unsigned char* data, int length, int, int repeat) {
  return CPhidgetsGuard::Run(user, [=](CInstPhidgets* inst) {
    // The bytes are copied into a string here, so the event does not depend on the library's
    // buffer after the handler returns.
    inst->PostSyncEvent(new SyncEventString(IrCodeHex(data, length), IrPin::Out::kCode));
    inst->PostSyncEvent(new SyncEventInt(repeat, IrPin::Out::kRepeat));
  });
}

int CInstPhidgetsIR::LearnHandler(PhidgetHandle, void* user, unsigned char* data, int length,
                                  PhidgetIrCodeInfo* info) {
  return CPhidgetsGuard::Run(user, [=](CInstPhidgets* inst) {
    const CString code = IrCodeHex(data, length);
    inst->PostSyncEvent(new SyncEventString(code, IrPin::Out::kCode));
    // The learned line is the code, a comma and the description of its timing. Without a
    // description only the code output is updated.
    if (info) inst->PostSyncEvent(new SyncEventString(code + "," + IrCodeInfoText(*info), IrPin::Out::kLearned));
  });
}

void CInstPhidgetsIR::OnSyncEvent(SyncEvent* event) {
  switch (event->GetCode()) {
    case IrPin::Out::kCode:
      if (event->AsString()) m_code = *event->AsString();
      break;
    case IrPin::Out::kLearned:
      if (event->AsString()) m_learned = *event->AsString();
      break;
    case IrPin::Out::kRepeat: {
      const int32_t repeat = event->AsInt() ? *event->AsInt() : 0;
      // Reports are added up until one of zero or less starts again: 0, 1, 1 gives 0, 1, 2.
      m_repeat = repeat <= 0 ? 0 : m_repeat + repeat;
      break;
    }
    // Attach and detach return here because the base fires its own output for them.
    default: CInstPhidgets::OnSyncEvent(event); return;
  }
  FireOut(this, event->GetCode(), NewTriggerId());
}

CString CInstPhidgetsIR::R2L_GetString(TriggerId, int o) {
  if (o == IrPin::Out::kCode) return m_code;
  if (o == IrPin::Out::kLearned) return m_learned;
  return CString();
}

int32_t CInstPhidgetsIR::R2L_GetInt(TriggerId, int o) { return o == IrPin::Out::kRepeat ? m_repeat : 0; }

void CInstPhidgetsIR::L2R_TriggerId(TriggerId id, int i) {
  if (i != IrPin::In::kTransmit) {
    // A change of the learned text does nothing by itself; the text is read when a transmission is
    // triggered.
    if (i != IrPin::In::kLearnedText) CInstPhidgets::L2R_TriggerId(id, i);
    return;
  }
  const PhidgetsSensorApi* s = PhidgetsSensors();
  if (!GetSynth() || !m_attached || !CheckPhidgetsDll(true, true) || !s) return;
  std::vector<unsigned char> code;
  PhidgetIrCodeInfo info{};
  if (!ParseIrCodeText(InString(this, IrPin::In::kLearnedText, id), code, info)) return;
  // The library reads as many code bytes as the bit count asks for: a count outside its codes'
  // 1..128 bits is refused, and the bytes are handed in a buffer of the largest code.
  const int bits = info.timing[0];
  if (bits < 1 || bits > 8 * kMaxCodeBytes) return;
  // Brings the code to exactly 16 bytes: one of 4 bytes gets 12 zero bytes after it.
  code.resize(static_cast<size_t>(kMaxCodeBytes), 0);
  s->irTransmit(m_device, code.data(), &info);
}
