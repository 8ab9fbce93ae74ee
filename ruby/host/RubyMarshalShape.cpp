#include "ruby/host/RubyMarshalShape.h"

#include <vector>

namespace {

const char* const kEndsInside = "the data ends inside a value";

// What follows a container's values in the data.
enum class EThen : uint8_t {
  Nothing,
  Pairs,  // a count, then that many name and value pairs (instance variables, fields)
  Bytes,  // a length, then that many bytes (the text of a user-defined dump)
};

struct SFrame {
  uint64_t values;  // values of the container still to read
  EThen then;
};

class CMarshalReader {
 public:
  CMarshalReader(const uint8_t* data, size_t size) : m_p(data), m_left(size) {}

  size_t Left() const { return m_left; }

  bool Byte(uint8_t* b) {
    if (m_left < 1) return false;
    *b = *m_p++;
    --m_left;
    return true;
  }

  bool Skip(uint64_t n) {
    if (n > m_left) return false;
    m_p += n;
    m_left -= static_cast<size_t>(n);
    return true;
  }

  // The loader's packed integer: one signed byte that is the value offset by 5, or the count of
  // little-endian bytes that follow (negative for a negative value).
  bool Long(int64_t* value) {
    uint8_t b = 0;
    if (!Byte(&b)) return false;
    const int c = static_cast<int8_t>(b);
    if (c == 0) {
      *value = 0;
      return true;
    }
    if (c > 4) {
      *value = c - 5;
      return true;
    }
    if (c < -4) {
      *value = c + 5;
      return true;
    }
    const int n = c > 0 ? c : -c;
    int64_t x = c > 0 ? 0 : -1;
    for (int i = 0; i < n; ++i) {
      if (!Byte(&b)) return false;
      x &= ~(static_cast<int64_t>(0xFF) << (8 * i));
      x |= static_cast<int64_t>(b) << (8 * i);
    }
    *value = x;
    return true;
  }

  // A length or count: not negative and at most what the bytes left can hold, each element taking
  // at least minBytes.
  bool Count(uint64_t minBytes, uint64_t* count, std::string* why) {
    int64_t n = 0;
    if (!Long(&n)) {
      *why = kEndsInside;
      return false;
    }
    if (n < 0) {
      *why = "a negative length or count";
      return false;
    }
    if (static_cast<uint64_t>(n) * minBytes > m_left) {
      *why = "a length or count of " + std::to_string(n) + " where only " + std::to_string(m_left) +
             " byte(s) are left";
      return false;
    }
    *count = static_cast<uint64_t>(n);
    return true;
  }

 private:
  const uint8_t* m_p;
  size_t m_left;
};

}  // namespace

std::string CheckMarshalShape(const uint8_t* data, size_t size, int maxNesting) {
  // Too short, or another format version: the loader refuses it with its own message.
  if (size < 2 || data[0] != 4) return std::string();
  CMarshalReader r(data + 2, size - 2);
  std::string why;
  std::vector<SFrame> stack;
  stack.push_back({1, EThen::Nothing});  // the one value the data holds
  while (!stack.empty()) {
    SFrame& top = stack.back();
    if (top.values == 0) {
      const EThen then = top.then;
      stack.pop_back();
      uint64_t n = 0;
      if (then == EThen::Pairs) {
        if (!r.Count(2, &n, &why)) return why;
        stack.push_back({2 * n, EThen::Nothing});
      } else if (then == EThen::Bytes) {
        if (!r.Count(1, &n, &why) || !r.Skip(n)) return why.empty() ? kEndsInside : why;
      }
      continue;
    }
    --top.values;
    uint8_t type = 0;
    if (!r.Byte(&type)) return kEndsInside;
    uint64_t n = 0;
    int64_t v = 0;
    switch (type) {
      case '0': case 'T': case 'F':
        break;
      case 'i': case ';': case '@':
        if (!r.Long(&v)) return kEndsInside;
        break;
      case ':': case '"': case 'f': case 'c': case 'm': case 'M':
        if (!r.Count(1, &n, &why)) return why;
        r.Skip(n);
        break;
      case '/':  // text, then one byte of options
        if (!r.Count(1, &n, &why)) return why;
        r.Skip(n);
        if (!r.Skip(1)) return kEndsInside;
        break;
      case 'l': {  // sign, then a count of 16-bit words
        uint8_t sign = 0;
        if (!r.Byte(&sign)) return kEndsInside;
        if (!r.Count(2, &n, &why)) return why;
        r.Skip(2 * n);
        break;
      }
      case '[':
        if (!r.Count(1, &n, &why)) return why;
        stack.push_back({n, EThen::Nothing});
        break;
      case '{':
        if (!r.Count(2, &n, &why)) return why;
        stack.push_back({2 * n, EThen::Nothing});
        break;
      case '}':  // pairs, then the default value
        if (!r.Count(2, &n, &why)) return why;
        if (2 * n + 1 > r.Left()) return kEndsInside;
        stack.push_back({2 * n + 1, EThen::Nothing});
        break;
      case 'I':  // a value, then its instance variables
      case 'o':  // a class name, then its instance variables
      case 'S':  // a class name, then its fields
        stack.push_back({1, EThen::Pairs});
        break;
      case 'u':  // a class name, then the text its _load reads
        stack.push_back({1, EThen::Bytes});
        break;
      case 'U': case 'e': case 'C': case 'd':  // a class or module name, then a value
        stack.push_back({2, EThen::Nothing});
        break;
      default:
        return "an unknown value type " + std::to_string(type);
    }
    // Every container below the outermost slot is one level the loader recurses into.
    if (static_cast<int64_t>(stack.size()) - 1 > maxNesting)
      return "values nested deeper than " + std::to_string(maxNesting) + " levels";
  }
  return std::string();
}
