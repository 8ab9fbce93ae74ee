// 64 KiB messages from a loopback TCP peer into the network client's received-message output:
// the receive thread's read, the worker event and its delivery on the UI thread, and the firing of
// the output to a linked input that reads the text. Target: at least 100 MiB/s. The machine's load
// (/proc/loadavg) is reported beside the figure: on a loaded machine the figure is lower.
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "catalogue/ConnectorDataType.h"
#include "catalogue/PrimitiveFactory.h"
#include "engine/component/ConnectorIn.h"
#include "engine/component/ConnectorOut.h"
#include "engine/modules/InstCustom.h"
#include "engine/modules/SchematicContents.h"
#include "engine/runtime/SyncInst.h"
#include "engine/synth/Synth.h"
#include "io/net/InstNetworkClient.h"
#include "platform/ui/window/UiLoop.h"
#include "plugin/classes/SystemStart.h"

namespace {

constexpr size_t kMessage = 64 * 1024;

// A value source of one output.
class Source : public CInst {
 public:
  Source(CInstCustom* parent, int type) : CInst(0, parent->GetSynth(), parent, 0, 0) {
    auto* out = new CConnectorOut(this, 0, 4, 1);
    out->SetDataType(type);
    Outputs().push_back(out);
  }
  bool TriggerOnLinkChange(int) override { return false; }
  int32_t R2L_GetInt(TriggerId, int) override { return number; }
  CString R2L_GetString(TriggerId, int) override { return text; }
  int32_t number = 0;
  CString text;
};

// Reads the received text at each firing and counts its bytes.
class Reader : public CInst {
 public:
  explicit Reader(CInstCustom* parent) : CInst(0, parent->GetSynth(), parent, 0, 0) {
    auto* in = new CConnectorIn(this, 0, 0, 1);
    in->SetDataType(CT_String);
    Inputs().push_back(in);
  }
  bool TriggerOnLinkChange(int) override { return false; }
  void L2R_TriggerId(TriggerId id, int i) override { bytes += GetInput(i)->GetString(id).GetLength(); }
  size_t bytes = 0;
};

void Link(CInstCustom* root, CConnectorOut* out, CConnectorIn* in) {
  root->LinkConnectors(out, in);
  out->OnLinksChanged();
  in->OnLinksChanged();
}

void Pump() {
  UiLoop::Instance().AdvanceBy(10);
  UiLoop::Instance().RunPending();
}

// Pumps the UI loop until the condition holds or `ms` of the real clock have passed.
bool PumpUntil(const std::function<bool()>& done, int ms) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (!done()) {
    if (std::chrono::steady_clock::now() >= end) return false;
    Pump();
    std::this_thread::yield();
  }
  return true;
}

std::string LoadAverage() {
  std::ifstream file("/proc/loadavg");
  std::string text;
  std::getline(file, text);
  return text;
}

void BM_ClientReceives64KiBMessages(benchmark::State& state) {
  StartSystem(kSystemClasses);
  UiLoop& loop = UiLoop::Instance();
  loop.StartManual(0);
  CSyncEventQueue::Instance().Shutdown();
  CSyncEventQueue::Instance().Start();

  const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
  ::listen(listener, 1);
  ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);

  auto engine = std::make_unique<CSynth>();
  CInstCustom* root = engine->GetRootModule();
  CInst* client = CreatePrimitive(1116, engine.get(), root, 0, 0);
  root->GetContents()->AddChild(client);
  auto* host = new Source(root, CT_String);
  host->text = "127.0.0.1";
  root->GetContents()->AddChild(host);
  Link(root, host->GetOutputAt(0), client->GetInput(NetworkClientPins::In::kAddress));
  auto* port = new Source(root, CT_Int);
  port->number = ntohs(address.sin_port);
  root->GetContents()->AddChild(port);
  Link(root, port->GetOutputAt(0), client->GetInput(NetworkClientPins::In::kPort));
  auto* reader = new Reader(root);
  root->GetContents()->AddChild(reader);
  Link(root, client->GetOutputAt(NetworkClientPins::Out::kReceived), reader->GetInput(0));

  client->L2R_TriggerId(engine->NextTriggerId(), NetworkClientPins::In::kConnect);
  const int peer = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
  const bool connected =
      peer >= 0 && PumpUntil([&] { return client->R2L_GetBoolean(0, NetworkClientPins::Out::kConnected); }, 30000);
  if (!connected) {
    state.SkipWithError("no connection");
    for (auto _ : state) {
    }
    return;
  }

  const std::vector<char> message(kMessage, 'x');
  size_t expected = 0;
  for (auto _ : state) {
    size_t sent = 0;
    while (sent < kMessage) {
      const ssize_t n = ::send(peer, message.data() + sent, kMessage - sent, MSG_NOSIGNAL);
      if (n <= 0) break;
      sent += static_cast<size_t>(n);
    }
    expected += kMessage;
    if (!PumpUntil([&] { return reader->bytes >= expected; }, 30000)) {
      state.SkipWithError("a message did not arrive within 30 s");
      break;
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(reader->bytes));
  // The one-minute load average of the machine as the run ends, beside the figure.
  state.counters["load1"] = std::stod(LoadAverage());

  ::close(peer);
  engine.reset();
  ::close(listener);
  CSyncEventQueue::Instance().Shutdown();
  loop.Stop();
}
BENCHMARK(BM_ClientReceives64KiBMessages)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::AddCustomContext("loadavg at start", LoadAverage());
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
