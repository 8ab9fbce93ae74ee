// The shape check of stored Marshal data: every kind of value the system ruby dumps passes, any
// cut of it fails, and nesting and counts beyond what the loader survives are refused.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/base/Process.h"
#include "ruby/host/RubyMarshalShape.h"
#include "tests/ruby/RubyTestKit.h"

namespace {

// Feeds byte strings to CheckMarshalShape, which answers an empty text for data it accepts and the
// reason for data it refuses. The first test takes real dumps from the system ruby and cuts them
// at each length, the second uses hand-written bytes for the limits, and the last goes through
// Marshal in the embedded interpreter. Only that last one needs the interpreter started; the
// others call the check directly.
std::vector<uint8_t> Bytes(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

std::string Check(const std::vector<uint8_t>& data, int maxNesting = kMarshalMaxNesting) {
  return CheckMarshalShape(data.data(), data.size(), maxNesting);
}

// Arrays nested depth deep around nil.
std::vector<uint8_t> Nested(int depth) {
  // 04 08 is the Marshal format version. In the loop, "[" opens an array and 06 is its count:
  // small positive numbers are stored plus 5, so 06 means 1. Nested(1) is thus the five bytes 04
  // 08 [ 06 0.
  std::string s = "\x04\x08";
  for (int i = 0; i < depth; ++i) s += "[\x06";
  return Bytes(s + "0");
}

// Dumps of the system ruby, one per kind of value its loader reads.
TEST(RubyMarshalShape, EveryKindTheSystemRubyDumpsPassesAndEveryCutFails) {
  const std::string path = std::string(std::getenv("TW_TEST_TMP")) + "/kinds.bin";
  // The small classes exist to reach the special type codes: user text, marshal_dump, a subclassed
  // Array and an extended object. Repeated objects and symbols produce back references. Each dump
  // is written after its length as four big-endian bytes.
  const char* script = R"RUBY(
    S = Struct.new(:a, :b)
    class Holder; def initialize; @x = [1, 'two']; @y = nil; end; end
    class Own; def initialize(t); @t = t; end; def _dump(_) = @t; def self._load(t) = new(t); end
    class Pair; def marshal_dump = [1, {a: 2}]; def marshal_load(v); end; end
    class List < Array; end
    module Mark; end
    shared = 'shared'
    h = Hash.new(5); h['k'] = [:sym, :sym]
    values = [nil, true, false, 0, 1, -1, 122, -123, 255, 65536, -65537, 2**31 - 1, -2**31, 2**70, -2**70,
              1.5, -0.0, Float::INFINITY, 'text', "caf\xE9".b, 'utf8 é', :symbol, [shared, shared], /re+/i,
              {1 => 2, 'a' => [3]}, h, S.new(1, 'b'), Holder.new, Own.new('own text'), Pair.new,
              List.new([1, 2]), 'e'.dup.extend(Mark), String, Mark, 1..3, Time.at(0).utc, Float::NAN,
              [[[[['deep']]]]], 'x' * 300, (1..300).to_a]
    File.binwrite(ARGV[0], values.map { |v| m = Marshal.dump(v); [m.bytesize].pack('N') + m }.join)
  )RUBY";
  const ProcessResult made = RunProcess("/usr/bin/ruby", {"-e", script, path});
  ASSERT_EQ(made.exitStatus, 0) << made.output;
  std::ifstream in(path, std::ios::binary);
  const std::vector<uint8_t> all((std::istreambuf_iterator<char>(in)), {});
  size_t at = 0;
  int dumps = 0;
  while (at + 4 <= all.size()) {
    // Joins the length prefix: 00 00 01 2C gives 300.
    const size_t n = (size_t{all[at]} << 24) | (size_t{all[at + 1]} << 16) | (size_t{all[at + 2]} << 8) | all[at + 3];
    const std::vector<uint8_t> dump(all.begin() + static_cast<long>(at + 4), all.begin() + static_cast<long>(at + 4 + n));
    at += 4 + n;
    ++dumps;
    SCOPED_TRACE("dump " + std::to_string(dumps));
    EXPECT_EQ(Check(dump), "");
    // Cuts keep the two version bytes and stop one short of the full dump, so a five-byte dump is
    // tried at 2, 3 and 4 bytes.
    for (size_t cut = 2; cut < dump.size(); ++cut)
      EXPECT_NE(Check(std::vector<uint8_t>(dump.begin(), dump.begin() + static_cast<long>(cut))), "") << cut;
  }
  // The script lists 40 values. Without this count an empty file would pass, since the loop would
  // check nothing; a value added to the script needs the number raised.
  EXPECT_EQ(dumps, 40);
}

TEST(RubyMarshalShape, NestingAndCountsBeyondTheDataAreRefused) {
  struct SCase {
    const char* what;
    std::vector<uint8_t> data;
    const char* refusal;  // empty: passes
  };
  // Counts use Marshal's number format: a first byte of 04 announces four little-endian bytes, so
  // 00 00 00 40 is 2^30, while 7F is 127 - 5 = 122 and FA is -6 + 5 = -1. Data with zero bytes
  // passes its length to std::string, which would otherwise stop at the first zero. Literals are
  // split after an escape such as \x0a because a following hex digit would be read as part of it.
  const SCase cases[] = {
      {"nesting at the bound", Nested(kMarshalMaxNesting), ""},
      {"one level more", Nested(kMarshalMaxNesting + 1), "values nested deeper than 1000 levels"},
      {"50,000 levels", Nested(50000), "values nested deeper than 1000 levels"},
      {"hash values nest too", Bytes("\x04\x08{\x06i\x06{\x06i\x06{\x06i\x06" "0"), ""},
      {"array of 2^30 elements in 8 bytes", Bytes(std::string("\x04\x08[\x04\x00\x00\x00\x40", 8)),
       "a length or count of 1073741824 where only 0 byte(s) are left"},
      {"hash of 3 pairs in 4 bytes", Bytes("\x04\x08{\x08i\x06i\x06"), "a length or count of 3 where only 4"},
      {"string longer than the data", Bytes("\x04\x08\"\x0a" "abc"), "a length or count of 5 where only 3"},
      {"negative count", Bytes("\x04\x08[\xfa"), "a negative length or count"},
      {"object with 2^24 fields", Bytes(std::string("\x04\x08o:\x06" "A\x04\x00\x00\x00\x01", 11)), "a length or count of 16777216"},
      {"unknown type", Bytes("\x04\x08[\x06" "Z"), "an unknown value type 90"},
      {"another format version: left to the loader", Bytes(std::string("\x03\x00[\x04\x00\x00\x00\x40", 8)), ""},
      {"user text longer than the data", Bytes("\x04\x08u:\x0a" "Frame\x7f" "1"), "a length or count of 122"},
  };
  for (const SCase& c : cases) {
    const std::string got = Check(c.data);
    // Refusals are compared as prefixes, so a row may leave out the end of the text. An empty
    // prefix matches anything, so rows that must pass need an exact comparison.
    if (*c.refusal == 0)
      EXPECT_EQ(got, "") << c.what;
    else
      EXPECT_EQ(got.rfind(c.refusal, 0), 0u) << c.what << ": " << got;
  }
  // The bound is inclusive and counts the arrays but not the nil inside them: with a limit of 10,
  // eleven arrays fail and ten pass.
  EXPECT_NE(Check(Nested(11), 10), "");
  EXPECT_EQ(Check(Nested(10), 10), "");
}

class RubyMarshalLoad : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { rubytest::StartRuby(); }
};

// Scripts' own loads of texts are checked too; other sources and the options pass through.
TEST_F(RubyMarshalLoad, ScriptLoadsOfTextsAreCheckedFirst) {
  // A leading "!" marks an expected exception with its class and message; other rows give the
  // result's inspect text. The first and third rows sit on either side of the bound, at 1001 and
  // 1000 arrays. In the proc row the array itself also reaches the proc, which returns it
  // unchanged.
  rubytest::ExpectCases({
      {R"(Marshal.load("\x04\x08" + "[\x06" * 1001 + "0"))",
       "!ArgumentError: marshal data refused: values nested deeper than 1000 levels"},
      {R"(Marshal.restore("\x04\x08[\x04\x00\x00\x00\x40"))",
       "!ArgumentError: marshal data refused: a length or count of 1073741824 where only 0 byte(s) are left"},
      {R"(Marshal.load("\x04\x08" + "[\x06" * 1000 + "0").flatten)", "[nil]"},
      {"a = Marshal.load(Marshal.dump([[1], 'x']), freeze: true); [a, a.frozen?, a[1].frozen?]",
       "[[[1], \"x\"], true, true]"},
      {"Marshal.load(Marshal.dump([1, 2]), ->(v) { v.is_a?(Integer) ? v * 10 : v })", "[10, 20]"},
      {"require 'stringio'; Marshal.load(StringIO.new(Marshal.dump(:io)))", ":io"},
  });
}

}  // namespace
