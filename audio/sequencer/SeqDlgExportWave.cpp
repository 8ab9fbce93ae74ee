/*
 * Turns the stored channel checks and format index into a modal dialog request and, on OK, copies
 * the answers back for the getters to read.
 */
#include "audio/sequencer/SeqDlgExportWave.h"

#include "platform/ui/dialogs/ModalDialog.h"

CDlgSeqExportWave::CDlgSeqExportWave(int channelCount, void*) : m_channelCount(channelCount) {
  for (int i = 0; i < kMaxChannels; ++i) m_checked[i] = i < channelCount;
}

int CDlgSeqExportWave::DoModal() {
  ModalDialogRequest request;
  request.resourceId = kDialogId;
  request.title = "Export Wave";
  for (int i = 0; i < kMaxChannels; ++i) {
    DialogCheckBox box;
    // Ids are consecutive, so the loop after the dialog recovers the channel by subtracting the
    // first id.
    box.id = kFirstChannelId + i;
    box.text = "Channel " + std::to_string(i + 1);
    box.enabled = i < m_channelCount;
    box.checked = m_checked[i];
    request.checks.push_back(box);
  }
  DialogRadioGroup group;
  group.id = kFormatGroupId;
  group.options = {"8 bit", "16 bit", "24 bit", "32 bit", "32 bit float"};
  group.index = m_format;
  request.radios.push_back(group);
  const int result = RunModalDialog(request);
  // Any result other than IDOK leaves the members as they were, so a cancelled dialog keeps the
  // earlier choices.
  if (result != IDOK) return result;
  for (const DialogCheckBox& box : request.checks) {
    const int i = box.id - kFirstChannelId;
    if (i >= 0 && i < kMaxChannels) m_checked[i] = box.checked;
  }
  for (const DialogRadioGroup& g : request.radios)
    if (g.id == kFormatGroupId) m_format = g.index;
  return result;
}

std::vector<int> CDlgSeqExportWave::GetSelectedChannels() const {
  std::vector<int> out;
  for (int i = 0; i < kMaxChannels; ++i)
    if (i < m_channelCount && m_checked[i]) out.push_back(i);
  return out;
}

int CDlgSeqExportWave::GetFormat() const {
  // Index 1 goes through the default, sharing its result with out-of-range values such as -1 or 5.
  switch (m_format) {
    case 0: case 2: case 3: case 4: return m_format;
    default: return 1;
  }
}
