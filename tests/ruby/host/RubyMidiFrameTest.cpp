// The script classes Midi and Frame, run in the embedded interpreter: their methods as tables of
// scripts and inspect texts, the rules that protect other threads from a Frame's changes, and
// agreement with the system ruby on Marshal texts and on fill_sine (float32 through pack('f')).
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "ruby/host/FrameFeed.h"
#include "ruby/host/RubyFrame.h"
#include "ruby/host/RubyMidi.h"
#include "tests/ruby/RubyTestKit.h"
#include "tests/support/TestSupport.h"

namespace rubymidiframe {

using rubytest::EvalInspect;
using rubytest::RunOnRuby;

using rubytest::Case;
using rubytest::ExpectCases;

// A file in this test process's own temporary folder (suites run in parallel processes).
std::string TempPath(const char* name) { return twtest::TempDir() + "/" + name; }

// Runs a ruby script with the system interpreter and returns its standard output.
using rubytest::SystemRuby;

class RubyMidi : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { rubytest::StartRuby(); }
};

TEST_F(RubyMidi, ConstructorForms) {
  ExpectCases({
      {"Midi.new.to_array", "[0, 16, 0, 0]"},
      {"m = Midi.new(144); [m.status, m.channel, m.data1, m.data2]", "[144, 1, 0, 127]"},
      {"Midi.new('on', 60).to_array", "[144, 1, 60, 127]"},
      {"Midi.new('noteoff', 60).to_array", "[128, 1, 60, 0]"},
      {"Midi.new('NoteOn', 60, 90).to_array", "[144, 1, 60, 90]"},
      {"Midi.new('PitchBend', 1, 2).to_array", "[224, 1, 1, 2]"},
      {"Midi.new('nonsense', 5).to_array", "[0, 1, 5, 0]"},
      {"Midi.new(0x91, 60).to_array", "[144, 1, 60, 0]"},
      {"Midi.new(144, 0, 60, 100).to_array", "[144, 16, 60, 100]"},
      {"Midi.new(144, 17, 60, 200).to_array", "[144, 1, 60, 72]"},
      {"Midi.new('cc', 3, 7, 64).to_array", "[176, 3, 7, 64]"},
      {"m = Midi.new(248); [m.status, m.channel, m.to_array, m._dump(0)]", "[248, 0, [248, 0, 0, 0], \"240:9:0:0:\"]"},
      {"Midi.new(1, 2, 3, 4, 5).to_array", "[0, 16, 0, 0]"},
      // One String always makes a sysex message, even a status word.
      {"m = Midi.new('7E7F'); [m.sysex, m.bytes, m.to_array]", "[\"F07E7FF7\", 4, [\"F07E7FF7\", 4]]"},
      {"Midi.new('on').sysex", "\"F0F0F7\""},
      {"Midi.new('').sysex", "\"F0F7\""},
      {"Midi.new(144, 1, 60, 100).sysex", "\"\""},
  });
}

TEST_F(RubyMidi, SettersKeepEightBitsAndDropSysex) {
  ExpectCases({
      {"m = Midi.new(144, 3, 60, 100); m.status = 240; m.status = 247; m.to_array", "[144, 3, 60, 100]"},
      {"m = Midi.new(144, 3, 60, 100); m.status = 0x93; m.to_array", "[144, 3, 60, 100]"},
      {"m = Midi.new(144, 3, 60, 100); m.status = 0xA5; m.to_array", "[160, 3, 60, 100]"},
      {"m = Midi.new(144, 3, 60, 100); m.status = 0xF8; [m.status, m.channel]", "[248, 0]"},
      {"m = Midi.new(144, 1, 60, 100); m.channel = 0; m.data1 = 200; m.data2 = 2.9; m.to_array", "[144, 0, 200, 2]"},
      {"m = Midi.new(144, 1, 60, 100); m.data2 = nil; m.data1 = 'x'; m.to_array", "[144, 1, 0, 0]"},
      {"m = Midi.new(144, 1, 60, 100); m.send(:channel=, 5).equal?(m)", "true"},
      {"m = Midi.new('7E'); m.data1 = 5; [m.bytes, m.to_array]", "[0, [0, 0, 5, 0]]"},
      {"m = Midi.new(144, 1, 60, 100); m.sysex = 'F0 01F7'; m.to_array", "[\"F000F7\", 3]"},
      {"a = Midi.new('7E'); b = a.dup; b.data1 = 3; [a.sysex, b.bytes, b.data1]", "[\"F07EF7\", 0, 3]"},
  });
}

TEST_F(RubyMidi, DumpAndLoad) {
  ExpectCases({
      {"Midi.new(144, 1, 60, 100)._dump(0)", "\"144:1:60:100:\""},
      {"Midi.new('7E7F')._dump(0)", "\"0:0:0:0:F07E7FF7\""},
      {"Midi._load('144:1:60:100:').to_array", "[144, 1, 60, 100]"},
      {"Midi._load('240:9:0:0:').status", "248"},
      // Values stored through the setters outside 1..16 and 0..127 are masked on loading.
      {"Midi._load('144:0:200:300:').to_array", "[144, 16, 72, 44]"},
      // Fields at the ends of the 32-bit range (and past them, saturated) wrap as their low bits do.
      {"Midi._load('-2147483648:-2147483648:-2147483648:2147483647:').to_array", "[0, 16, 0, 127]"},
      {"Midi._load('144:2147483647:-1:-1:').to_array", "[144, 15, 127, 127]"},
      {"Midi._load('144:-99999999999:5:5:').channel", "16"},
      // Fewer than four colons: the last fields load as sysex text.
      {"Midi._load('1:2:3').to_array", "[\"F0F7\", 2]"},
      {"Midi._load(' +176: 2x:7:64:').to_array", "[176, 2, 7, 64]"},
      {"Marshal.load(Marshal.dump(Midi.new(144, 2, 60, 100))).to_array", "[144, 2, 60, 100]"},
  });
}

TEST_F(RubyMidi, WrongKindsRaise) {
  ExpectCases({
      {"Midi.new(nil)", "!TypeError: status must be an Integer or a String"},
      {"Midi.new(144, nil)", "!TypeError: no implicit conversion from nil to integer"},
      {"Midi.new(144, 1, 2, 2**40)", "!RangeError: integer 1099511627776 too big to convert to `int'"},
      {"Midi.new.send(:initialize_copy, Frame.new)", "!TypeError: wrong argument type Frame (expected Midi)"},
      {"Midi.new.sysex = 5", "!TypeError: no implicit conversion of Integer into String"},
      {"Midi._load(nil)", "!TypeError: no implicit conversion of nil into String"},
      {"Midi.new.status(1)", "!ArgumentError: wrong number of arguments (given 1, expected 0)"},
  });
}

TEST_F(RubyMidi, EngineMessagesCrossAsCopies) {
  RunOnRuby([] {
    CMidiMessage note(0x90, 3, 60, 100);
    VALUE m = NewMidiValue(note);
    CMidiMessage back;
    ASSERT_TRUE(MidiMessageFromValue(m, &back));
    EXPECT_EQ(back, note);
    // A change on the script side leaves the engine's copy alone, and the other way round.
    rb_funcall(m, rb_intern("data1="), 1, INT2FIX(61));
    EXPECT_EQ(back.GetData1(), 60);
    ASSERT_TRUE(MidiMessageFromValue(m, &back));
    EXPECT_EQ(back.GetData1(), 61);
    // Sysex bytes travel too; anything that is not a Midi gives nothing.
    CMidiMessage sysex(std::vector<uint8_t>{0xF0, 0x7E, 0xF7});
    ASSERT_TRUE(MidiMessageFromValue(NewMidiValue(sysex), &back));
    EXPECT_EQ(back, sysex);
    EXPECT_FALSE(MidiMessageFromValue(NewEmptyFrameValue(), &back));
    EXPECT_FALSE(MidiMessageFromValue(INT2FIX(3), &back));
    EXPECT_EQ(GetMidiRecord(Qnil), nullptr);
  });
}

TEST_F(RubyMidi, MarshalTextsAgreeWithTheSystemRuby) {
  // Our dumps load in the system ruby (a Midi class there keeps the text), and its dumps load here.
  const std::string path = TempPath("midi.marshal");
  EXPECT_EQ(EvalInspect("File.binwrite('" + path + "', Marshal.dump([Midi.new(144, 1, 60, 100), Midi.new('7E')])); 0"), "0");
  const std::string out = SystemRuby(
      "class Midi; def self._load(s); s; end; end\n"
      "a = Marshal.load(File.binread('" + path + "'))\n"
      "puts a.map { |s| s + '|' + s.encoding.name }.join(' ')\n"
      "class Midi; def _dump(l); '176:2:7:64:'; end; end\n"
      "File.binwrite('" + path + "', Marshal.dump(Midi.allocate))\n");
  EXPECT_EQ(out, "144:1:60:100:|Windows-1252 0:0:0:0:F07EF7|Windows-1252\n");
  EXPECT_EQ(EvalInspect("Marshal.load(File.binread('" + path + "')).to_array"), "[176, 2, 7, 64]");
}

class RubyFrame : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { rubytest::StartRuby(); }
};

TEST_F(RubyFrame, Methods) {
  ExpectCases({
      {"Frame.new(4).to_array", "[0.0, 0.0, 0.0, 0.0]"},
      {"Frame.new([1, 'x', 2.5]).to_array", "[1.0, 0.0, 2.5]"},
      {"Frame.new(-1).size", "0"},
      {"f = Frame.new([1, 2]); f.send(:initialize, -1); f.to_array", "[1.0, 2.0]"},
      {"[Frame.new.size, Frame.new('3').size, Frame.new(nil).size]", "[0, 0, 0]"},
      {"f = Frame.new([1, 2, 3]); f.resize(2); a = f.to_array; f.resize(5); [a, f.to_array]",
       "[[1.0, 2.0], [1.0, 2.0, 0.0, 0.0, 0.0]]"},
      {"f = Frame.new([1, 2, 3]); f.resize(2.7).size", "2"},
      // A size below 1 leaves no samples and a count of 0, never a negative count.
      {"f = Frame.new([1, 2]); f.resize(-3); [f.size, f.data, f.to_array, f[0]]", "[0, 0, [], nil]"},
      {"f = Frame.new(2); [f[0], f[2], f[-1], (f[1] = 0.5), f[1], f.send(:[]=, 5, 1.0), f.to_array]",
       "[0.0, nil, nil, 0.5, 0.5, nil, [0.0, 0.5]]"},
      {"f = Frame.new(1); f[0] = 'x'; f[0]", "0.0"},
      {"a = Frame.new([1, 2]); b = a.dup; b[0] = 9; [a.to_array, b.to_array]", "[[1.0, 2.0], [9.0, 2.0]]"},
      {"Frame.new([0.1]).to_array", "[0.10000000149011612]"},
      {"[Frame.new.data, Frame.new(3).data > 0, Frame.new(3).data.is_a?(Integer)]", "[0, true, true]"},
      {"Frame.new(4).fill_sine.to_array.map { |x| x.round(6) }", "[0.0, 1.0, -0.0, -1.0]"},
      {"Frame.new.fill_sine.size", "0"},
  });
}

TEST_F(RubyFrame, DumpAndLoad) {
  ExpectCases({
      {"Frame.new([0, 1])._dump(0)", "\"2:0.000000:1.000000\""},
      {"Frame.new._dump(0)", "\"0\""},
      // A count beyond the fields present is refused, however large.
      {"Frame._load('3:1').to_array", "[1.0, 0.0, 0.0]"},
      {"Frame._load('3').to_array", "[0.0, 0.0, 0.0]"},
      {"Frame._load('4096:1').size", "4096"},
      {"Frame._load('4097:1')", "!ArgumentError: frame text holds 1 sample(s), not 4097"},
      {"Frame._load('2147483647:1')", "!ArgumentError: frame text holds 1 sample(s), not 2147483647"},
      {"Frame._load('3:1::').to_array", "[1.0, 0.0, 0.0]"},
      {"Frame._load('-2:1').size", "0"},
      {"Frame._load('2:abc:2.5e1x').to_array", "[0.0, 25.0]"},
      {"Frame._load('1:0.5:7').to_array", "[0.5]"},
      {"Marshal.load(Marshal.dump(Frame.new([0.5, -1]))).to_array", "[0.5, -1.0]"},
  });
}

TEST_F(RubyFrame, WrongKindsRaise) {
  ExpectCases({
      {"Frame.new(1)[nil]", "!TypeError: no implicit conversion from nil to integer"},
      {"Frame.new(1).resize('a')", "!TypeError: no implicit conversion of String into Integer"},
      {"Frame.new(2**40)", "!RangeError: frame size 1099511627776 too big"},
      {"Frame.new(1, 2)", "!ArgumentError: wrong number of arguments (given 2, expected 0..1)"},
      {"Frame._load(5)", "!TypeError: no implicit conversion of Integer into String"},
      {"Frame.new.send(:initialize_copy, Midi.new)", "!TypeError: wrong argument type Midi (expected Frame)"},
      {"Frame.new(1).size(2)", "!ArgumentError: wrong number of arguments (given 1, expected 0)"},
  });
}

TEST_F(RubyFrame, FillSineAndDumpAgreeWithTheSystemRuby) {
  const std::vector<int> sizes = {1, 3, 4, 7, 64, 1000};
  std::string ours;
  std::string script =
      "f = ->(x) { [x].pack('f').unpack1('f') }\n"
      "[";
  for (int n : sizes) {
    ours += EvalInspect("Frame.new(" + std::to_string(n) + ").fill_sine._dump(0)") + "\n";
    script += std::to_string(n) + ",";
  }
  script +=
      "].each do |n|\n"
      "  step = f.(f.(6.2831855) / n)\n"
      "  phase = 0.0\n"
      "  out = [n.to_s]\n"
      "  n.times { out << format('%f', f.(Math.sin(phase))); phase = f.(phase + step) }\n"
      "  puts out.join(':').inspect\n"
      "end\n";
  EXPECT_EQ(ours, SystemRuby(script));
}

TEST_F(RubyFrame, EngineSamplesCrossAsCopies) {
  RunOnRuby([] {
    const float samples[3] = {0.25f, -1.0f, 3.5f};
    VALUE frame = NewFrameValue(samples, 3);
    ASSERT_TRUE(IsFrameValue(frame));
    FrameSamples* record = GetFrameSamples(frame);
    ASSERT_NE(record, nullptr);
    ASSERT_EQ(record->count, 3);
    EXPECT_NE(record->samples, samples);
    EXPECT_EQ(record->samples[2], 3.5f);
    // data answers the 64-bit address of the record's samples.
    VALUE address = rb_funcall(frame, rb_intern("data"), 0);
    EXPECT_EQ(NUM2ULL(address), reinterpret_cast<uintptr_t>(record->samples));
    VALUE empty = NewEmptyFrameValue();
    EXPECT_EQ(GetFrameSamples(empty)->count, 0);
    EXPECT_EQ(GetFrameSamples(empty)->samples, nullptr);
    EXPECT_FALSE(IsFrameValue(NewMidiValue(CMidiMessage())));
    EXPECT_FALSE(IsFrameValue(Qnil));
    EXPECT_EQ(GetFrameSamples(INT2FIX(1)), nullptr);
  });
}

TEST_F(RubyFrame, FeedSamplesBecomeTheFramesOwnWhenTheRubyThreadTouchesIt) {
  // A bridge publishes blocks into the feed from its own thread; the Frame takes the newest one
  // over at the next method call, and a script's change stays until the next publish.
  auto feed = std::make_shared<CFrameFeed>();
  VALUE frame = Qnil;
  RunOnRuby([&] {
    frame = NewFrameValue(nullptr, 2);
    rb_gv_set("$fed_frame", frame);
    ASSERT_TRUE(AttachFrameFeed(frame, feed));
  });
  EXPECT_FALSE(AttachFrameFeed(Qnil, feed));
  auto publish = [&](int n, float first) {
    // The slot holds kCapacity samples; a larger count is the publisher's claim, cut by the feed.
    for (int k = 0; k < std::min(n, CFrameFeed::kCapacity); ++k) feed->WriteBuffer()[k] = first + static_cast<float>(k);
    feed->Publish(n);
  };
  publish(5, 1.0f);
  publish(3, 10.0f);  // only the newest block counts
  EXPECT_EQ(EvalInspect("$fed_frame.to_array"), "[10.0, 11.0, 12.0]");
  RunOnRuby([&] {
    rb_funcall(frame, rb_intern("[]="), 2, INT2FIX(0), DBL2NUM(9.0));
    EXPECT_EQ(GetFrameSamples(frame)->samples[0], 9.0f);
  });
  publish(CFrameFeed::kCapacity + 10, 0.0f);  // cut to the feed's capacity
  RunOnRuby([&] {
    EXPECT_EQ(GetFrameSamples(frame)->count, CFrameFeed::kCapacity);
    EXPECT_EQ(GetFrameSamples(frame)->samples[CFrameFeed::kCapacity - 1], CFrameFeed::kCapacity - 1.0f);
    rb_gv_set("$fed_frame", Qnil);
  });
}

}  // namespace rubymidiframe
