/*
 * Lets the user pick a colour through a replaceable backend and turns the answer text into a
 * 0x00RRGGBB number. ShowColorDialog asks the installed backend, or the built-in zenity one while
 * none is installed, and passes its answer on. The zenity backend runs the program and hands its
 * output to ParseColorDialogText, so unreadable output ends up the same as a cancelled dialog. The
 * recorder installs itself on construction and puts the previous backend back on destruction, so
 * nested recorders must be destroyed in reverse order.
 */
#include "platform/ui/dialogs/ColorDialog.h"

#include <atomic>
#include <cctype>
#include <cstdio>

#include "platform/mfc/CString.h"
#include "platform/ui/dialogs/ZenityRunner.h"

namespace {

class ZenityColorBackend : public IColorDialogBackend {
 public:
  std::optional<uint32_t> Show(const ColorDialogRequest& request) override {
    if (!ZenityAvailable()) return std::nullopt;
    char initial[32];
    // The mask keeps the number to six hex digits, so the text always fits the buffer.
    std::snprintf(initial, sizeof initial, "--color=#%06x", static_cast<unsigned>(request.initialRgb & 0xFFFFFFu));
    std::optional<std::string> answer = RunZenity({"--color-selection", initial});
    if (!answer) return std::nullopt;
    return ParseColorDialogText(*answer);
  }
};

ZenityColorBackend g_zenityColorBackend;
std::atomic<IColorDialogBackend*> g_colorDialogBackend{nullptr};

IColorDialogBackend* CurrentColorBackend() {
  // Loaded once, so a swap on another thread cannot make the pointer null between the test and the
  // return.
  IColorDialogBackend* b = g_colorDialogBackend.load();
  return b ? b : &g_zenityColorBackend;
}

// Reads a decimal number (with an optional fraction) at p; false when there is none.
bool ReadColorNumber(const char*& p, double* value) {
  while (*p == ' ') ++p;
  char* end = nullptr;
  const double v = ParseDoubleCLocale(p, &end);
  // Nothing was consumed, so there is no number here.
  if (end == p) return false;
  p = end;
  *value = v;
  while (*p == ' ') ++p;
  return true;
}

uint32_t ColorChannel(double v) {
  // Written as a negation so that NaN gives 0 too, along with zero and negatives.
  if (!(v > 0)) return 0;
  // Clamping comes before the cast, because converting an out-of-range double to an integer is
  // undefined.
  if (v >= 255) return 255;
  return static_cast<uint32_t>(v + 0.5);
}

}  // namespace

// Only the pointer is stored: the caller keeps ownership and must keep the backend alive while it
// is installed.
IColorDialogBackend* SetColorDialogBackend(IColorDialogBackend* backend) { return g_colorDialogBackend.exchange(backend); }

bool ShowColorDialog(uint32_t initialRgb, uint32_t* chosenRgb) {
  std::optional<uint32_t> answer = CurrentColorBackend()->Show(ColorDialogRequest{initialRgb & 0xFFFFFFu});
  if (!answer) return false;
  if (chosenRgb) *chosenRgb = *answer & 0xFFFFFFu;
  return true;
}

std::optional<uint32_t> ParseColorDialogText(const std::string& raw) {
  std::string text = raw;
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.pop_back();
  if (text.size() == 7 && text[0] == '#') {
    uint32_t rgb = 0;
    for (size_t i = 1; i < 7; ++i) {
      const int c = std::tolower(static_cast<unsigned char>(text[i]));
      if (!std::isxdigit(c)) return std::nullopt;
      // Each digit shifts the earlier ones up four bits, so "#ff8000" gives 0xFF8000.
      rgb = rgb << 4 | static_cast<uint32_t>(std::isdigit(c) ? c - '0' : c - 'a' + 10);
    }
    return rgb;
  }
  const bool alpha = text.rfind("rgba(", 0) == 0;
  if (!alpha && text.rfind("rgb(", 0) != 0) return std::nullopt;
  const char* p = text.c_str() + (alpha ? 5 : 4);
  double channels[4] = {0, 0, 0, 0};
  const int count = alpha ? 4 : 3;
  for (int i = 0; i < count; ++i) {
    if (!ReadColorNumber(p, &channels[i])) return std::nullopt;
    // A comma must follow each channel but the last, which needs the closing bracket.
    if (*p != (i + 1 < count ? ',' : ')')) return std::nullopt;
    ++p;
  }
  if (*p) return std::nullopt;
  // Alpha has to parse but is dropped. "rgb(255,127.5,0)" rounds its green to 128 and gives
  // 0xFF8000.
  return ColorChannel(channels[0]) << 16 | ColorChannel(channels[1]) << 8 | ColorChannel(channels[2]);
}

ColorDialogRecorder::ColorDialogRecorder() : m_previous(SetColorDialogBackend(this)) {}

ColorDialogRecorder::~ColorDialogRecorder() { SetColorDialogBackend(m_previous); }

std::optional<uint32_t> ColorDialogRecorder::Show(const ColorDialogRequest& request) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_requests.push_back(request);
  // With the script used up the dialog counts as cancelled, though the request is already
  // recorded.
  if (m_answers.empty()) return std::nullopt;
  std::optional<uint32_t> a = m_answers.front();
  m_answers.pop_front();
  return a;
}

void ColorDialogRecorder::QueueAnswer(std::optional<uint32_t> rgb) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_answers.push_back(rgb);
}

std::vector<ColorDialogRequest> ColorDialogRecorder::Requests() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_requests;
}
