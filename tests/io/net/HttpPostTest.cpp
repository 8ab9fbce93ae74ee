/*
 * Posts forms to a local peer process and checks both sides: the request line the peer prints and
 * the success and reply outputs of the component. Probes feed server, path, names and values, and
 * a test changes them between posts. A post is complete when its trigger returns, so nothing is
 * pumped here. The peer's lines queue up in request order, and a test has to read the line of each
 * post that got through before it can judge a later one.
 */
#include <cstdlib>

#include "io/net/InstHttpPost.h"
#include "tests/io/IoTestKit.h"

namespace {

namespace HP = HttpPostPins;

// What python's form parser makes of a body, printed as sorted "name=value" lines.
std::string ParsedForm(const std::string& hexBody) {
  // The body travels as hex in an argument, so no byte of it is altered on the way. Blank values
  // are kept, and print ends the text with a line break.
  std::string out;
  twtest::RunCommand({"/usr/bin/python3", "-c",
                      "import sys,urllib.parse\n"
                      "q=urllib.parse.parse_qs(bytes.fromhex(sys.argv[1]).decode(),keep_blank_values=True)\n"
                      "print('\\n'.join(k+'='+v for k in sorted(q) for v in q[k]))",
                      hexBody},
                     &out);
  return out;
}

class HttpPost : public IoTest {
 public:
  void SetUp() override {
    DropProxies();
    peer = std::make_unique<PeerProcess>(HttpPeer());
    const std::string line = peer->ReadLine(30000);
    ASSERT_EQ(line.rfind("port ", 0), 0u);
    port = std::atoi(line.c_str() + 5);
    // Read although TLS is not used here, since otherwise this line would be taken for the first
    // request.
    ASSERT_EQ(peer->ReadLine(30000).rfind("tls ", 0), 0u);
    post = Make<CInstHttpPost>(605);
    ASSERT_NE(post, nullptr);
    server = FeedString(post, HP::In::kServer, ("http://127.0.0.1:" + std::to_string(port)).c_str());
    // Given without a leading slash; the first test expects it to arrive as "/echo".
    path = FeedString(post, HP::In::kPath, "echo");
    names = FeedStrings(post, HP::In::kNames, {});
    values = FeedStrings(post, HP::In::kValues, {});
    sink = Watch(post);
  }
  // The two lists may differ in length, which is how a name without a value is tested.
  void Fields(std::initializer_list<const char*> n, std::initializer_list<const char*> v) {
    names->strings.clear();
    values->strings.clear();
    for (const char* s : n) names->strings.push_back(s);
    for (const char* s : v) values->strings.push_back(s);
  }
  bool Post() {
    sink->fired.clear();
    Fire(post, HP::In::kPost);
    // Both outputs must fire once, in this order, on failure as well as on success.
    EXPECT_EQ(sink->FiredInputs(), (std::vector<int>{HP::Out::kSuccess, HP::Out::kReply}));
    return post->R2L_GetBoolean(0, HP::Out::kSuccess);
  }
  std::string Reply() { return post->R2L_GetString(0, HP::Out::kReply).str(); }
  // The request line the peer printed: its fields by name.
  std::string Field(const std::string& line, const std::string& name) {
    // The leading space keeps a name from matching the tail of a longer one. It and the equals
    // sign make the 2 added below. A value ends at the next space, except the body, which runs to
    // the end of the line.
    const size_t at = line.find(" " + name + "=");
    if (at == std::string::npos) return "<none>";
    const size_t start = at + name.size() + 2;
    const size_t end = name == "body" ? line.size() : line.find(' ', start);
    return line.substr(start, end == std::string::npos ? std::string::npos : end - start);
  }

  std::unique_ptr<PeerProcess> peer;
  int port = 0;
  CInstHttpPost* post = nullptr;
  Probe *server = nullptr, *path = nullptr, *names = nullptr, *values = nullptr, *sink = nullptr;
};

}  // namespace

TEST_F(HttpPost, PostsAnEncodedForm) {
  Fields({"a", "b c", "x&y", "unpaired"}, {"1&2", "=", "v w"});
  ASSERT_TRUE(Post());
  const std::string line = peer->ReadLine();
  EXPECT_EQ(line.rfind("POST /echo ", 0), 0u) << line;
  EXPECT_EQ(Field(line, "host"), "127.0.0.1:" + std::to_string(port));
  EXPECT_EQ(Field(line, "expect"), "None");
  EXPECT_EQ(Field(line, "type"), "application/x-www-form-urlencoded");
  EXPECT_EQ(Field(line, "ua"), "Posting");
  // Three values for four names: "unpaired" is missing from the parsed form. The line "b c==" is
  // the name, the separator and the value "=".
  EXPECT_EQ(ParsedForm(Field(line, "body")), "a=1&2\nb c==\nx&y=v w\n");
  // The echo handler answers the body: letters and digits are sent as they are.
  EXPECT_EQ(Reply().rfind("a=1%262&b%20c=%3D&", 0), 0u) << Reply();
}

TEST_F(HttpPost, RepliesAndFailures) {
  Fields({"k"}, {"v"});
  // A reply with an error status is still a success, and its text is kept.
  path->text = "/fail";
  EXPECT_TRUE(Post());
  EXPECT_EQ(Reply(), "server trouble");
  EXPECT_EQ(peer->ReadLine().rfind("POST /fail ", 0), 0u);

  // Zero bytes: each 255-byte piece of the reply counts up to its first zero.
  std::string bytes(600, 'a');
  bytes[5] = 0;
  bytes[300] = 0;
  bytes[520] = 0;
  std::string expected;
  twtest::RunCommand({"/usr/bin/python3", "-c",
                      "import sys\nb=bytes.fromhex(sys.argv[1])\n"
                      "sys.stdout.write(b''.join(b[k:k+255].split(b'\\0')[0] for k in range(0,len(b),255)).decode())",
                      HexOf(bytes)},
                     &expected);
  path->text = ("/zeros?" + HexOf(bytes)).c_str();
  EXPECT_TRUE(Post());
  EXPECT_EQ(Reply(), expected);
  // The pieces start at 0, 255 and 510, with zeros at 5, 300 and 520, so they keep 5, 300 - 255 =
  // 45 and 520 - 510 = 10 bytes.
  EXPECT_EQ(Reply().size(), 5u + 45u + 10u);
  // Takes the line of the zeros request out of the queue, so that the last check reads the line of
  // its own post.
  peer->ReadLine();

  struct Case {
    std::string server, path;
    const char* what;
  };
  // Several rows carry the peer's real port, so a request that went out in spite of the bad server
  // text could show up in its lines.
  const Case refused[] = {
      {"127.0.0.1:" + std::to_string(FreePort()), "/echo", "nobody listens"},
      {"", "/echo", "no server"},
      {"127.0.0.1:" + std::to_string(port), "", "no path"},
      {"127.0.0.1/evil:" + std::to_string(port), "/echo", "a slash in the server"},
      {"user@127.0.0.1:" + std::to_string(port), "/echo", "a user part"},
      {"127.0.0.1 x:" + std::to_string(port), "/echo", "a blank"},
      {"127.0.0.1\r\nX:" + std::to_string(port), "/echo", "a line break"},
      {"127.0.0.1:70000", "/echo", "a port above 65535"},
  };
  for (const Case& c : refused) {
    server->text = c.server.c_str();
    path->text = c.path.c_str();
    EXPECT_FALSE(Post()) << c.what;
    // The reply must be emptied, not left over from the successful post before.
    EXPECT_EQ(Reply(), "") << c.what;
  }
  // None of them reached the peer: the next request it sees is this one.
  server->text = ("127.0.0.1:" + std::to_string(port)).c_str();
  path->text = "/echo";
  EXPECT_TRUE(Post());
  EXPECT_EQ(peer->ReadLine().rfind("POST /echo ", 0), 0u);
}
