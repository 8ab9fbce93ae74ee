#pragma once
// The wave export dialog of a sequencer media: channel check boxes (one per channel, up to four,
// enabled for the channels the media has) and the sample format of the wave writer.
#include <vector>

class CDlgSeqExportWave {
 public:
  static constexpr int kDialogId = 32600;
  static constexpr int kFirstChannelId = 32601;  // 32601 .. 32604
  static constexpr int kFormatGroupId = 32605;
  static constexpr int kMaxChannels = 4;

  // Channels below the count start checked; the format starts at 16-bit.
  CDlgSeqExportWave(int channelCount, void* parent);
  // Runs the dialog through the modal-dialog service; IDOK or IDCANCEL.
  int DoModal();
  // Checked channels that the media has, ascending.
  std::vector<int> GetSelectedChannels() const;
  // The writer's format number (0 .. 4); anything else gives 1 (16-bit).
  int GetFormat() const;

  void SetChannelChecked(int channel, bool checked) { m_checked[channel] = checked; }
  void SetFormatIndex(int index) { m_format = index; }

 private:
  int m_channelCount;
  bool m_checked[kMaxChannels] = {};
  int m_format = 1;
};
