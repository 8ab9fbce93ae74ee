/*
 * Checks how CMidiMessage builds a short message and takes it apart again, how it holds a sysex
 * buffer, and the texts of the MIDI exceptions. Messages made by Init, the constructor or
 * FromShortMsg are read back through the same four getters.
 */
#include <gtest/gtest.h>

#include "engine/midi/MidiDevices.h"
#include "engine/midi/MidiMessage.h"

TEST(MidiMessage, PackingFromStatusBytesAndChannels) {
  struct Case {
    CMidiMessage message;
    uint8_t status;
    int channel;
    uint8_t statusByte;
    uint32_t packed;
  };
  CMidiMessage ch0, ch17, ch16;
  ch0.Init(0x90, 0, 60, 100);
  ch17.Init(0x90, 17, 60, 100);
  ch16.Init(0x90, 16, 60, 100);
  // The low nibble of the status byte is the channel minus 1, modulo 16: 17 gives nibble 0 and
  // reads back as 1, while 0 gives nibble F and reads back as 16. The packed value holds the
  // status, 60 (0x3C) and 100 (0x64) from the low byte up.
  const Case cases[] = {
      {ch0, 0x90, 16, 0x9F, 0x00643C9F},
      {ch17, 0x90, 1, 0x90, 0x00643C90},
      {ch16, 0x90, 16, 0x9F, 0x00643C9F},
      {CMidiMessage(0x93, 60, 100), 0x90, 4, 0x93, 0x00643C93},
      {CMidiMessage::FromShortMsg(0xF8), 0xF0, 9, 0xF8, 0xF8},
      {CMidiMessage::FromShortMsg(0xFF7F45B2), 0xB0, 3, 0xB2, 0x007F45B2},  // high bits dropped
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.message.GetStatus(), c.status);
    EXPECT_EQ(c.message.GetChannel(), c.channel);
    EXPECT_EQ(c.message.GetStatusByte(), c.statusByte);
    EXPECT_EQ(c.message.GetShortMsg(), c.packed);
  }
}

TEST(MidiMessage, SysexIsOwnedAndCopied) {
  const uint8_t bytes[] = {0xF0, 0x7E, 0x01, 0xF7};
  CMidiMessage a(0x90, 60, 1);
  a.SetSysex(bytes, 4);
  // Setting a buffer drops the short message. Channel 0 marks this state, since a short message
  // reads back as 1 to 16.
  EXPECT_EQ(a.GetStatus(), 0);
  EXPECT_EQ(a.GetChannel(), 0);
  EXPECT_EQ(a.GetStatusByte(), 0);
  EXPECT_TRUE(a.IsSysEx());
  // The copy is made before a is emptied, so b passes only with bytes of its own.
  CMidiMessage b;
  b.CopyFrom(a);
  a.SetSysex(nullptr, 0);
  EXPECT_FALSE(a.IsSysEx());
  ASSERT_EQ(b.GetSysexLength(), 4);
  EXPECT_EQ(b.GetSysEx(), std::vector<uint8_t>(bytes, bytes + 4));
}

TEST(MidiMessage, ExceptionTexts) {
  EXPECT_STREQ(CMIDIInMemFailure().what(), "Memory allocation within a CMIDIInDevice object failed.");
  EXPECT_STREQ(CMIDIOutMemFailure().what(), "Memory allocation within a CMIDIOutDevice object failed.");
  EXPECT_STREQ(CMIDIInEventFailure().what(), "Unable to create a signalling event for CMIDIInDevice object.");
  EXPECT_STREQ(CMIDIOutEventFailure().what(), "Unable to create a signalling event for CMIDIOutDevice object.");
  EXPECT_STREQ(CMIDIInException(kMidiErrBadDevice).what(), GetMidiErrorText(kMidiErrBadDevice).c_str());
  EXPECT_LT(std::string(CMIDIOutException(-2).what()).size(), 128u);
  EXPECT_FALSE(std::string(CMIDIOutException(-2).what()).empty());
}
