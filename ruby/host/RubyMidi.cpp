/*
 * Gives scripts a Ruby class for one MIDI message and converts it to and from the engine's
 * CMidiMessage, hex text and Marshal data. Each Ruby object owns one SMidiRecord in one of two
 * forms: status 0 with bytes in sysex is system exclusive, anything else is a short message.
 * Constructor and load arguments pass through MidiSetShortRecord or MidiSetSysexRecord, which fill
 * the whole record; the setters for single bytes write their field and clear sysex.
 * DefineMidiClass has to run before NewMidiValue can return anything but nil.
 */
#include "ruby/host/RubyMidi.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "ruby/host/RubyInterpreter.h"
#include "ruby/host/RubyValues.h"

// ---- record ----

CMidiMessage SMidiRecord::ToMessage() const {
  if (status == 0 && !sysex.empty()) return CMidiMessage(sysex);
  // The engine's message keeps 7-bit data; the channel goes in as stored.
  return CMidiMessage(status, channel, data1, data2);
}

void SMidiRecord::FromMessage(const CMidiMessage& message) {
  status = message.GetStatus();
  channel = static_cast<uint8_t>(message.GetChannel());
  data1 = message.GetData1();
  data2 = message.GetData2();
  sysex = message.GetSysEx();
}

// For system messages the channel field holds the low four bits of the status plus 1: status 0xF0
// with channel 9 reads back as 0xF8. Channel 0 counts as plain 0xF0.
int SMidiRecord::StatusByte() const {
  if (status != 0xF0) return status;
  return channel == 0 ? 0xF0 : 0xF0 + ((channel - 1) & 15);
}

// ---- sysex text ----

CString SysexToHexText(const std::vector<uint8_t>& bytes) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string text;
  text.reserve(bytes.size() * 2);
  for (uint8_t b : bytes) {
    text += kDigits[b >> 4];
    text += kDigits[b & 15];
  }
  return CString(std::move(text));
}

namespace {

// Text shorter than two characters comes back as it is, so it never equals a marker. The cast to
// unsigned char is needed because toupper is undefined for negative values.
std::string SysexUpperPair(const std::string& s) {
  std::string pair = s.substr(0, 2);
  for (char& c : pair) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return pair;
}

}  // namespace

// "F0" goes in front unless the text starts with it, "F7" at the end unless the text ends with it
// (both compared upper-cased); each pair of characters is then scanned as "%X" would scan it, a
// pair that does not scan repeating the byte before; the first and last bytes are forced to F0
// and F7.
std::vector<uint8_t> SysexFromHexText(const CString& text) {
  const std::string& original = text.str();
  std::string t = original;
  if (SysexUpperPair(t) != "F0") t = "F0" + t;
  const std::string tail = original.size() >= 2 ? original.substr(original.size() - 2) : original;
  if (SysexUpperPair(tail) != "F7") t += "F7";
  // "4312" has become "F04312F7" here and gives F0 43 12 F7; empty text gives F0 F7. With an odd
  // number of characters the last one is dropped.
  const size_t count = t.size() / 2;
  std::vector<uint8_t> bytes(count, 0);
  unsigned value = 0;
  for (size_t i = 0; i < count; ++i) {
    const char pair[3] = {t[2 * i], t[2 * i + 1], 0};
    std::sscanf(pair, "%X", &value);
    bytes[i] = static_cast<uint8_t>(value);
  }
  if (!bytes.empty()) {
    bytes.front() = 0xF0;
    bytes.back() = 0xF7;
  }
  return bytes;
}

// ---- the class ----

namespace {

void FreeMidi(void* data) { delete static_cast<SMidiRecord*>(data); }

size_t MidiSize(const void* data) {
  const auto* record = static_cast<const SMidiRecord*>(data);
  return sizeof(SMidiRecord) + record->sysex.capacity();
}

// There is no mark function because the record holds no Ruby values; a VALUE field would need one.
// The immediate-free flag requires that FreeMidi never calls into the interpreter.
const rb_data_type_t kMidiType = {
    "Midi",
    {nullptr, FreeMidi, MidiSize, nullptr, {nullptr}},
    nullptr,
    nullptr,
    RUBY_TYPED_FREE_IMMEDIATELY,
};

// The receiver's record; TypeError for an object of another class.
SMidiRecord* MidiRec(VALUE self) { return static_cast<SMidiRecord*>(rb_check_typeddata(self, &kMidiType)); }

// The record exists from allocation on, so the methods find one even when initialize has not run.
VALUE AllocMidi(VALUE klass) { return TypedData_Wrap_Struct(klass, &kMidiType, new SMidiRecord()); }

// Integer arguments of the constructor: nil and non-numbers raise TypeError, values outside 32
// bits RangeError.
int MidiStrictArg(VALUE v) { return NUM2INT(v); }

// The setters' conversion: an Integer keeps its value, a Float is truncated, others give 0.
int MidiLooseArg(VALUE v) { return NumberToInt(v); }

struct SStatusWord {
  const char* word;
  int status;
};
// Words must be lower case here, since the lookup lower-cases only the script's text.
const SStatusWord kStatusWords[] = {
    {"noteon", 0x90},  {"on", 0x90},         {"noteoff", 0x80},         {"off", 0x80},    {"cc", 0xB0},
    {"control", 0xB0}, {"controlchange", 0xB0}, {"pb", 0xE0},           {"bend", 0xE0},   {"pitch", 0xE0},
    {"pitchbend", 0xE0}, {"at", 0xD0},       {"cp", 0xD0},              {"after", 0xD0},  {"touch", 0xD0},
    {"aftertouch", 0xD0}, {"channelpressure", 0xD0}, {"pat", 0xA0},     {"pp", 0xA0},     {"pafter", 0xA0},
    {"ptouch", 0xA0},  {"paftertouch", 0xA0}, {"polypressure", 0xA0},   {"pc", 0xC0},     {"program", 0xC0},
    {"programchange", 0xC0},
};

// A status word (lower-cased) to its status; 0 for an unknown word. A non-String raises TypeError.
int MidiStatusFromWord(VALUE v) {
  // Check_Type leaves by a long jump when it raises, so it comes before the std::string whose
  // destructor would be skipped.
  Check_Type(v, T_STRING);
  std::string word(RSTRING_PTR(v), static_cast<size_t>(RSTRING_LEN(v)));
  for (char& c : word) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (const SStatusWord& row : kStatusWords)
    if (word == row.word) return row.status;
  return 0;
}

// The status argument: an Integer's value or a status word; anything else raises TypeError.
int MidiStatusArg(VALUE v) {
  if (RB_INTEGER_TYPE_P(v)) return MidiStrictArg(v);
  if (RB_TYPE_P(v, T_STRING)) return MidiStatusFromWord(v);
  rb_raise(rb_eTypeError, "status must be an Integer or a String");
  return 0;
}

// Wraps the channel into 1 to 16 (0 becomes 16, 17 becomes 1) and cuts data to 7 bits (200 becomes
// 72). The low four bits of status are dropped.
void MidiSetShortRecord(SMidiRecord* r, int status, int channel, int data1, int data2) {
  r->status = static_cast<uint8_t>(status & 0xF0);
  // In unsigned arithmetic: a stored channel may be any int, INT_MIN among them.
  r->channel = static_cast<uint8_t>(((static_cast<unsigned>(channel) - 1u) & 15u) + 1u);
  r->data1 = static_cast<uint8_t>(data1 & 0x7F);
  r->data2 = static_cast<uint8_t>(data2 & 0x7F);
  r->sysex.clear();
}

void MidiSetSysexRecord(SMidiRecord* r, const CString& text) {
  // Status 0 is what marks the system exclusive form for ToMessage and MidiToArray; the converted
  // text has at least two bytes, so sysex is never empty afterwards.
  r->status = r->channel = r->data1 = r->data2 = 0;
  r->sysex = SysexFromHexText(text);
}

CString MidiStringArg(VALUE v) {
  StringValue(v);
  return CString(RSTRING_PTR(v), static_cast<int>(RSTRING_LEN(v)));
}

// A single String is always sysex text, so a status word needs at least one more argument. No
// arguments leave the record as allocated, which MidiLoad relies on. Every argument is converted
// before the record is written, so a raised error leaves it unchanged.
VALUE MidiInitialize(int argc, VALUE* argv, VALUE self) {
  SMidiRecord* r = MidiRec(self);
  if (argc == 1 && RB_TYPE_P(argv[0], T_STRING)) {
    MidiSetSysexRecord(r, MidiStringArg(argv[0]));
  } else if (argc == 4) {
    const int status = MidiStatusArg(argv[0]) & 0xFF;
    const int channel = MidiStrictArg(argv[1]) & 0xFF;
    const int data1 = MidiStrictArg(argv[2]) & 0xFF;
    const int data2 = MidiStrictArg(argv[3]);
    MidiSetShortRecord(r, status, channel, data1, data2);
  } else if (argc >= 1 && argc <= 3) {
    const int status = MidiStatusArg(argv[0]);
    const int data1 = argc >= 2 ? (MidiStrictArg(argv[1]) & 0xFF) : 0;
    // An omitted data2 is full velocity for exactly 0x90, else 0: ("noteon", 60) gives 0x90,
    // channel 1, 60, 127.
    const int data2 = argc >= 3 ? MidiStrictArg(argv[2]) : (status == 0x90 ? 127 : 0);
    // 248 is stored as status 0xF0 with channel 9, the form StatusByte turns back into 248.
    if (status > 239) MidiSetShortRecord(r, 0xF0, (status & 15) + 1, data1, data2);
    else MidiSetShortRecord(r, status, 1, data1, data2);
  }
  return self;
}

VALUE MidiInitializeCopy(VALUE self, VALUE other) {
  SMidiRecord* r = MidiRec(self);
  const SMidiRecord* o = MidiRec(other);
  if (r != o) *r = *o;
  return self;
}

VALUE MidiStatus(VALUE self) { return INT2FIX(MidiRec(self)->StatusByte()); }
VALUE MidiChannel(VALUE self) {
  const SMidiRecord* r = MidiRec(self);
  // With status 0xF0 the field holds status bits, not a channel, so scripts see 0.
  return INT2FIX(r->status == 0xF0 ? 0 : r->channel);
}
VALUE MidiData1(VALUE self) { return INT2FIX(MidiRec(self)->data1); }
VALUE MidiData2(VALUE self) { return INT2FIX(MidiRec(self)->data2); }
VALUE MidiSysex(VALUE self) {
  const CString text = SysexToHexText(MidiRec(self)->sysex);
  return RubyStringFromBytes(text.GetString(), text.GetLength());
}
VALUE MidiBytes(VALUE self) { return LONG2NUM(static_cast<long>(MidiRec(self)->sysex.size())); }

VALUE MidiSetStatus(VALUE self, VALUE v) {
  SMidiRecord* r = MidiRec(self);
  const int value = MidiLooseArg(v);
  // 240 and 247 change nothing, and sysex bytes stay. Other values below 240 keep the stored
  // channel: 0x95 sets status 0x90 only.
  if (value == 240 || value == 247) return self;
  r->status = static_cast<uint8_t>(value & 0xF0);
  if (value > 240) r->channel = static_cast<uint8_t>((value & 15) + 1);
  r->sysex.clear();
  return self;
}

// Stores the low 8 bits without the wrapping and masking of MidiSetShortRecord: 200 stays 200, 300
// becomes 44. The field is a template argument so that each setter is a separate function Ruby can
// register.
template <uint8_t SMidiRecord::*Field>
VALUE MidiSetByte(VALUE self, VALUE v) {
  SMidiRecord* r = MidiRec(self);
  r->*Field = static_cast<uint8_t>(MidiLooseArg(v));
  r->sysex.clear();
  return self;
}

VALUE MidiSetSysex(VALUE self, VALUE text) {
  MidiSetSysexRecord(MidiRec(self), MidiStringArg(text));
  return self;
}

VALUE MidiToArray(VALUE self) {
  const SMidiRecord* r = MidiRec(self);
  if (r->status == 0 && !r->sysex.empty())
    return rb_ary_new_from_args(2, MidiSysex(self), MidiBytes(self));
  return rb_ary_new_from_args(4, MidiStatus(self), MidiChannel(self), INT2FIX(r->data1), INT2FIX(r->data2));
}

// Writes the raw fields, not StatusByte, so the channel field of a system message survives:
// "240:9:0:0:" for 248. A sysex record gives "0:0:0:0:F04312F7". The ignored argument is Marshal's
// depth limit.
VALUE MidiDump(VALUE self, VALUE) {
  const SMidiRecord* r = MidiRec(self);
  CString text;
  text.Format("%d:%d:%d:%d:%s", r->status, r->channel, r->data1, r->data2, SysexToHexText(r->sysex).GetString());
  return RubyStringFromBytes(text.GetString(), text.GetLength());
}

// Four numbers, each taken from before the next ':'; what is left after the fourth is sysex text.
VALUE MidiLoad(VALUE klass, VALUE textValue) {
  std::string text = MidiStringArg(textValue).str();
  int numbers[4] = {0, 0, 0, 0};
  for (int& n : numbers) {
    const size_t colon = text.find(':');
    // Without a colon the number stays 0 and the text is kept, so bare hex text loads as sysex.
    if (colon == std::string::npos) continue;
    n = ParseInt32Saturated(text.substr(0, colon).c_str());
    text.erase(0, colon + 1);
  }
  VALUE result = rb_class_new_instance(0, nullptr, klass);
  SMidiRecord* r = MidiRec(result);
  if (!text.empty()) MidiSetSysexRecord(r, CString(text));
  else MidiSetShortRecord(r, numbers[0], numbers[1], numbers[2], numbers[3]);
  return result;
}

}  // namespace

void DefineMidiClass() {
  VALUE klass = rb_define_class("Midi", rb_cObject);
  // Without this allocator objects would carry no record and MidiRec would raise TypeError on
  // them.
  rb_define_alloc_func(klass, AllocMidi);
  rb_define_method(klass, "initialize", RUBY_METHOD_FUNC(MidiInitialize), -1);
  rb_define_method(klass, "initialize_copy", RUBY_METHOD_FUNC(MidiInitializeCopy), 1);
  rb_define_method(klass, "status", RUBY_METHOD_FUNC(MidiStatus), 0);
  rb_define_method(klass, "channel", RUBY_METHOD_FUNC(MidiChannel), 0);
  rb_define_method(klass, "data1", RUBY_METHOD_FUNC(MidiData1), 0);
  rb_define_method(klass, "data2", RUBY_METHOD_FUNC(MidiData2), 0);
  rb_define_method(klass, "sysex", RUBY_METHOD_FUNC(MidiSysex), 0);
  rb_define_method(klass, "bytes", RUBY_METHOD_FUNC(MidiBytes), 0);
  rb_define_method(klass, "status=", RUBY_METHOD_FUNC(MidiSetStatus), 1);
  rb_define_method(klass, "channel=", RUBY_METHOD_FUNC(MidiSetByte<&SMidiRecord::channel>), 1);
  rb_define_method(klass, "data1=", RUBY_METHOD_FUNC(MidiSetByte<&SMidiRecord::data1>), 1);
  rb_define_method(klass, "data2=", RUBY_METHOD_FUNC(MidiSetByte<&SMidiRecord::data2>), 1);
  rb_define_method(klass, "sysex=", RUBY_METHOD_FUNC(MidiSetSysex), 1);
  rb_define_method(klass, "to_array", RUBY_METHOD_FUNC(MidiToArray), 0);
  rb_define_method(klass, "_dump", RUBY_METHOD_FUNC(MidiDump), 1);
  rb_define_singleton_method(klass, "_load", RUBY_METHOD_FUNC(MidiLoad), 1);
  CRubyInterpreter::GetInstance()->SetClass(ERubyClass::Midi, klass);
}

VALUE NewMidiValue(const CMidiMessage& message) {
  VALUE klass = CRubyInterpreter::GetInstance()->GetClass(ERubyClass::Midi);
  if (NIL_P(klass) || klass == 0) return Qnil;
  // Allocation alone skips initialize, so the message's values are stored without its masking and
  // defaults.
  VALUE object = rb_obj_alloc(klass);
  MidiRec(object)->FromMessage(message);
  return object;
}

// Unlike MidiRec it returns null instead of raising. The order of the tests matters: only a T_DATA
// object may be asked whether it is typed, and only a typed one has a type to compare. The Ruby
// object keeps ownership, so the pointer is valid only while that object is alive.
SMidiRecord* GetMidiRecord(VALUE value) {
  if (!RB_TYPE_P(value, T_DATA) || !RTYPEDDATA_P(value) || !rb_typeddata_inherited_p(RTYPEDDATA_TYPE(value), &kMidiType))
    return nullptr;
  return static_cast<SMidiRecord*>(RTYPEDDATA_DATA(value));
}

bool MidiMessageFromValue(VALUE value, CMidiMessage* out) {
  const SMidiRecord* r = GetMidiRecord(value);
  if (!r || !out) return false;
  *out = r->ToMessage();
  return true;
}
