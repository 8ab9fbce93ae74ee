// SVG drawings: the model the parser builds (sizes and units, colours, paints, inheritance,
// visibility, transforms and stroke widths, path commands), the fixtures rendered by the component
// and by rsvg-convert compared pixel by pixel, the component's size and fit rules, loading, the
// stored text, and hostile inputs.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cmath>
#include <fstream>
#include <string>

#include "platform/mfc/CArchive.h"
#include "platform/mfc/CFile.h"
#include "tests/support/TestSupport.h"
#include "tests/views/ViewsTestKit.h"
#include "views/pictures/InstSvg.h"
#include "views/pictures/SvgParser.h"

namespace {

// The length is passed along with the text, so the parser gets the size of the whole string and
// not one derived from a terminator.
std::unique_ptr<SvgImage> Parse(const std::string& text) { return ParseSvgText(text.c_str(), text.size()); }

// Wraps a body in a root element with the SVG namespace. The closing tag is added right after the
// body, which matters to tests that go on appending text to the result.
std::string Svg(const std::string& attributes, const std::string& body) {
  return "<svg xmlns=\"http://www.w3.org/2000/svg\" " + attributes + ">" + body + "</svg>";
}

std::string WriteTemp(const std::string& name, const std::string& text) {
  const std::string path = twtest::TempDir() + "/" + name;
  // The stream is a temporary, destroyed at the end of the statement. The file is therefore
  // flushed and closed before its path is returned. Binary mode keeps the bytes exactly as given.
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

// Straight colour of a pixel composited over white.
uint32_t OnWhite(Gdiplus::Bitmap* b, int x, int y) {
  Gdiplus::Color c;
  b->GetPixel(x, y, &c);
  const uint32_t argb = c.GetValue();
  const uint32_t a = argb >> 24;
  uint32_t out = 0xFF000000u;
  // The shifts 0, 8 and 16 take in blue, green and red. Each becomes (v * a + 255 * (255 - a)) /
  // 255, with 127 added to round. For 0x80FF0000 red stays 255 and green is (0 + 32385 + 127) /
  // 255 = 127, which gives 0xFFFF7F7F.
  for (int shift = 0; shift <= 16; shift += 8) {
    const uint32_t v = (argb >> shift) & 0xFF;
    out |= ((v * a + 255 * (255 - a) + 127) / 255) << shift;
  }
  return out;
}

}  // namespace

TEST(SvgModel, SizesAndUnits) {
  // Lengths come out in pixels at 96 to the inch, so 72pt, 2.54cm and 25.4mm are all 96. With a
  // width of 80 and a view box of 40 x 20 the height follows as 80 * 20 / 40 = 40. Percentages
  // take the view box's size.
  struct Case {
    std::string attributes;
    float width, height;  // 0: no drawing
  } cases[] = {
      {"width=\"200\" height=\"100\"", 200, 100},
      {"width=\"1in\" height=\"72pt\"", 96, 96},
      {"width=\"2.54cm\" height=\"25.4mm\"", 96, 96},
      {"width=\"1pc\" height=\"10px\"", 16, 10},
      {"viewBox=\"0 0 40 20\"", 40, 20},
      {"width=\"80\" viewBox=\"0 0 40 20\"", 80, 40},
      {"width=\"100%\" height=\"100%\" viewBox=\"0 0 30 10\"", 30, 10},
      {"width=\"0\" height=\"10\"", 0, 0},
      {"width=\"-5\" height=\"10\"", 0, 0},
      {"", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.attributes);
    auto image = Parse(Svg(c.attributes, ""));
    // Zero, negative and absent sizes must give no drawing at all, not one with an empty size.
    if (c.width == 0) {
      EXPECT_EQ(image, nullptr);
      continue;
    }
    ASSERT_NE(image, nullptr);
    EXPECT_NEAR(image->width, c.width, 1e-3);
    EXPECT_NEAR(image->height, c.height, 1e-3);
  }
  // Well-formed XML with another root element is refused just like text that is no XML.
  EXPECT_EQ(Parse("<html/>"), nullptr);
  EXPECT_EQ(Parse("not xml at all"), nullptr);
}

TEST(SvgModel, PaintsAndColours) {
  // Colours are stored with red in the lowest byte, so #f80 is 0xFF0088FF. Opacities multiply into
  // alpha: 0.5 gives 0x80, and 0.5 on the group times 0.5 on the fill gives 0x40. The style
  // attribute wins over the plain one. For the gradient the expected colour is that of its first
  // stop.
  struct Case {
    std::string element;
    SvgPaint::Kind fillKind;
    uint32_t fill;  // 0xAABBGGRR
    SvgPaint::Kind strokeKind;
  } cases[] = {
      {"<rect width='1' height='1'/>", SvgPaint::kColour, 0xFF000000u, SvgPaint::kNone},  // black by default
      {"<rect width='1' height='1' fill='#f80'/>", SvgPaint::kColour, 0xFF0088FFu, SvgPaint::kNone},
      {"<rect width='1' height='1' fill='#102030' stroke='red'/>", SvgPaint::kColour, 0xFF302010u, SvgPaint::kColour},
      {"<rect width='1' height='1' fill='rgb(255, 0, 128)'/>", SvgPaint::kColour, 0xFF8000FFu, SvgPaint::kNone},
      {"<rect width='1' height='1' fill='rgb(100%,50%,0%)'/>", SvgPaint::kColour, 0xFF0080FFu, SvgPaint::kNone},
      {"<rect width='1' height='1' fill='CornflowerBlue'/>", SvgPaint::kColour, 0xFFED9564u, SvgPaint::kNone},
      {"<rect width='1' height='1' fill='none' stroke='#00f'/>", SvgPaint::kNone, 0, SvgPaint::kColour},
      {"<rect width='1' height='1' fill='red' fill-opacity='0.5'/>", SvgPaint::kColour, 0x800000FFu, SvgPaint::kNone},
      {"<rect width='1' height='1' style='fill:#00ff00;opacity:0.5' fill='red'/>", SvgPaint::kColour, 0x8000FF00u, SvgPaint::kNone},
      {"<g fill='blue' opacity='0.5'><rect width='1' height='1' fill-opacity='0.5'/></g>", SvgPaint::kColour, 0x40FF0000u, SvgPaint::kNone},
      {"<defs><linearGradient id='g'><stop offset='0' stop-color='#0f0' stop-opacity='0.5'/>"
       "<stop offset='1' stop-color='red'/></linearGradient></defs><rect width='1' height='1' fill='url(#g)'/>",
       SvgPaint::kGradient, 0x8000FF00u, SvgPaint::kNone},
      {"<rect width='1' height='1' fill='url(#nowhere)'/>", SvgPaint::kNone, 0, SvgPaint::kNone},
      {"<g color='#123456'><rect width='1' height='1' fill='currentColor'/></g>", SvgPaint::kColour, 0xFF563412u, SvgPaint::kNone},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.element);
    auto image = Parse(Svg("width='10' height='10'", c.element));
    ASSERT_NE(image, nullptr);
    // One shape per case: the groups, the definitions and the gradient add none of their own.
    ASSERT_EQ(image->shapes.size(), 1u);
    EXPECT_EQ(image->shapes[0].fill.kind, c.fillKind);
    // The colour is compared only where there is a paint. The zeros in the rows without one are
    // placeholders.
    if (c.fillKind != SvgPaint::kNone) {
      EXPECT_EQ(image->shapes[0].fill.colour, c.fill);
    }
    EXPECT_EQ(image->shapes[0].stroke.kind, c.strokeKind);
  }
}

TEST(SvgModel, VisibilityTransformsAndStrokeWidths) {
  auto image = Parse(Svg("width='100' height='100'",
                         "<rect width='1' height='1' visibility='hidden'/>"
                         "<g visibility='hidden'><rect width='1' height='1' visibility='visible'/></g>"
                         "<g style='display:none'><rect width='1' height='1'/></g>"
                         "<g transform='translate(10,20) scale(3)' stroke='red' stroke-width='2'>"
                         "<line x1='1' y1='1' x2='2' y2='1'/></g>"
                         "<text>ignored</text><use href='#x'/><script>no</script>"));
  ASSERT_NE(image, nullptr);
  ASSERT_EQ(image->shapes.size(), 3u);  // display:none and the unsupported elements leave nothing
  // A hidden element stays in the model with its flag off, whereas display:none removes it. The
  // second shape shows that a child can turn visibility on again inside a hidden group.
  EXPECT_FALSE(image->shapes[0].visible);
  EXPECT_TRUE(image->shapes[1].visible);
  const SvgShape& line = image->shapes[2];
  // Transforms are applied while parsing, so the width of 2 is stored as 2 * 3 = 6.
  EXPECT_FLOAT_EQ(line.strokeWidth, 6.0f);
  ASSERT_EQ(line.paths.size(), 1u);
  ASSERT_EQ(line.paths[0].PointCount(), 4);  // start and one cubic
  // The scale acts before the translation: the start (1, 1) becomes (1 * 3 + 10, 1 * 3 + 20) =
  // (13, 23) and the end (2, 1) becomes (16, 23). Coordinates lie in one flat list as x, y pairs,
  // so the fourth point sits at indices 6 and 7.
  EXPECT_FLOAT_EQ(line.paths[0].points[0], 13.0f);
  EXPECT_FLOAT_EQ(line.paths[0].points[1], 23.0f);
  EXPECT_FLOAT_EQ(line.paths[0].points[6], 16.0f);
  EXPECT_FLOAT_EQ(line.paths[0].points[7], 23.0f);
}

TEST(SvgModel, PathCommandsEndWhereTheyShould) {
  // Closing a path adds the way back to its start, so in the row with two paths the second ends at
  // (20, 0) and not at (30, 0). The m before it counts from the first path's start, where z had
  // returned to. In "1040" the arc flags 1 and 0 are single digits, followed by the x value 40.
  struct Case {
    const char* d;
    int paths;
    float endX, endY;  // last point of the last path
  } cases[] = {
      {"M10 10 L20 10 H30 V40", 1, 30, 40},
      {"m10 10 l10 0 h10 v30", 1, 30, 40},
      {"M0 0 C 1 1 2 2 3 3 S 5 5 6 6", 1, 6, 6},
      {"M0 0 q 5 5 10 0 t 10 0", 1, 20, 0},
      {"M0 0 10 0 10 10", 1, 10, 10},  // implicit line-tos
      {"M10 50 A 20 20 0 0 1 50 50", 1, 50, 50},
      {"M10 50 a20,20 0 1,0 40,0", 1, 50, 50},
      {"M10 50a20 20 0 1040 0", 1, 50, 50},  // flags without separators
      {"M0 0 h10 z m 20 0 h10 z", 2, 20, 0},
      {"M0 0 L 1e30 5", 1, kSvgMaxCoordinate, 5},
      {"M0 0 L 5 5 X 7 7", 1, 5, 5},  // stops at an unknown command
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.d);
    auto image = Parse(Svg("width='100' height='100'", std::string("<path d='") + c.d + "'/>"));
    ASSERT_NE(image, nullptr);
    ASSERT_EQ(image->shapes.size(), 1u);
    const auto& paths = image->shapes[0].paths;
    ASSERT_EQ(static_cast<int>(paths.size()), c.paths);
    const SvgPath& last = paths.back();
    // Lines, curves and arcs are all stored as cubics, so a path has one start point plus three
    // points per segment.
    EXPECT_EQ((last.PointCount() - 1) % 3, 0);
    EXPECT_NEAR(last.points[last.points.size() - 2], c.endX, 1e-3);
    EXPECT_NEAR(last.points.back(), c.endY, 1e-3);
  }
  // A half-circle arc passes through its apex.
  auto image = Parse(Svg("width='100' height='100'", "<path d='M10 50 A 20 20 0 0 1 50 50'/>"));
  ASSERT_NE(image, nullptr);
  const SvgPath& arc = image->shapes[0].paths[0];
  // Two quarter turns make 1 + 2 * 3 = 7 points, and the fourth one joins them. The circle has its
  // centre at (30, 50) and radius 20, so with y pointing down that joint is the top at (30, 30).
  ASSERT_EQ(arc.PointCount(), 7);  // two quarter turns
  EXPECT_NEAR(arc.points[6], 30.0f, 1e-3);
  EXPECT_NEAR(arc.points[7], 30.0f, 1e-3);
}

TEST(SvgModel, HostileTextsGiveNoDrawingAndNoCrash) {
  std::string bomb = "<?xml version='1.0'?><!DOCTYPE svg [<!ENTITY a 'aaaaaaaaaa'>";
  // Entity a is ten characters long, and each further one names its predecessor ten times. From b
  // to j that is nine steps, so expanding j would give 10,000,000,000 characters.
  for (int k = 1; k < 10; ++k) {
    bomb += "<!ENTITY " + std::string(1, static_cast<char>('a' + k)) + " '";
    for (int r = 0; r < 10; ++r) bomb += "&" + std::string(1, static_cast<char>('a' + k - 1)) + ";";
    bomb += "'>";
  }
  bomb += "]><svg xmlns='http://www.w3.org/2000/svg' width='10' height='10'><rect width='5' height='5' fill='&j;'/>"
          "<text>&j;</text></svg>";
  auto fromBomb = Parse(bomb);
  // Refusing the text and reading it without expansion both pass. In the second case the rectangle
  // must keep the default black, as the entity gives no usable colour.
  if (fromBomb) {  // parsed without expanding: nothing drawn from the entity
    for (const SvgShape& s : fromBomb->shapes) EXPECT_EQ(s.fill.colour, 0xFF000000u);
  }

  std::string deep = "<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10'>";
  // Ten thousand levels, enough to exhaust the stack of a parser that recurses without a bound.
  for (int k = 0; k < 10000; ++k) deep += "<g>";
  deep += "<rect width='5' height='5'/>";
  for (int k = 0; k < 10000; ++k) deep += "</g>";
  deep += "</svg>";
  EXPECT_EQ(Parse(deep), nullptr);
  // At the nesting bound the picture is read whole; one level more and it is refused with a word.
  for (int levels : {kSvgMaxDepth, kSvgMaxDepth + 1}) {
    std::string nested = "<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10'>";
    for (int k = 0; k < levels; ++k) nested += "<g>";
    nested += "<rect width='5' height='5'/>";
    for (int k = 0; k < levels; ++k) nested += "</g>";
    // A second rectangle follows the nested groups, so a count of 2 proves that reading went on
    // after the deepest level was left again.
    nested += "<rect width='1' height='1'/></svg>";
    // A new capture in each round, so the first text is expected empty and the second holds one
    // message.
    twtest::DebugCapture capture;
    auto fromNested = Parse(nested);
    if (levels == kSvgMaxDepth) {
      ASSERT_NE(fromNested, nullptr);
      EXPECT_EQ(fromNested->shapes.size(), 2u);
      EXPECT_EQ(capture.Text(), "");
    } else {
      EXPECT_EQ(fromNested, nullptr);
      EXPECT_EQ(capture.Text(), "SVG picture refused: elements nested deeper than 64 levels\r\n");
    }
  }
  // Gradients nested too deep inside definitions count as well.
  std::string defs = "<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10'><defs>";
  // The gradient would draw nothing by itself, but the definitions are walked as well, so their
  // depth must be bounded in the same way.
  for (int k = 0; k < kSvgMaxDepth + 1; ++k) defs += "<g>";
  defs += "<linearGradient id='a'/>";
  for (int k = 0; k < kSvgMaxDepth + 1; ++k) defs += "</g>";
  EXPECT_EQ(Parse(defs + "</defs><rect width='1' height='1'/></svg>"), nullptr);


  auto huge = Parse(Svg("width='1e30' height='1e30'", "<rect width='1e30' height='1e30'/>"));
  ASSERT_NE(huge, nullptr);
  // The model accepts the huge size, and the refusal comes when the bitmap is to be made. Callers
  // must therefore check the result of RasteriseSvg even after a successful parse.
  EXPECT_EQ(RasteriseSvg(*huge, PlaceSvg(huge->width, huge->height, huge->width, huge->height, "", "")), nullptr);

  std::string big = Svg("width='10' height='10'", "<path d='M0 0");
  while (big.size() < (2u << 20)) big += " L1 1 A 5 5 0 0 1 2 2";
  big += "'/></svg>";
  EXPECT_EQ(Parse(big), nullptr);  // longer than any file the component reads
}

// A loopback TCP peer that counts the connections made to it.
class CountingPeer {
 public:
  // Binds to port 0, so the system picks a free port, and getsockname reads back which one. If a
  // step fails the constructor returns early and Port() stays 0, which the test checks before it
  // goes on.
  CountingPeer() {
    // Non-blocking, so that accept4 returns an error and does not hang when a connection is gone
    // again between poll and the accept.
    m_socket = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (m_socket < 0 || bind(m_socket, reinterpret_cast<sockaddr*>(&address), size) != 0 || listen(m_socket, 16) != 0 ||
        getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &size) != 0)
      return;
    m_port = ntohs(address.sin_port);
  }
  ~CountingPeer() {
    if (m_socket >= 0) close(m_socket);
  }
  int Port() const { return m_port; }
  // Accepts what is waiting, and what arrives within the wait, and answers the count so far.
  int Connections(int waitMs) {
    pollfd fd{m_socket, POLLIN, 0};
    // Only the first poll waits the full time. After an accepted connection the wait drops to 0,
    // so the loop drains what is already queued and ends. The count is kept across calls.
    while (poll(&fd, 1, waitMs) > 0) {
      const int client = accept4(m_socket, nullptr, nullptr, SOCK_CLOEXEC);
      if (client < 0) break;
      close(client);
      ++m_count;
      waitMs = 0;
    }
    return m_count;
  }

 private:
  int m_socket = -1;
  int m_port = 0;
  int m_count = 0;
};

// External references of every kind point at a loopback peer: the parser reaches none of them.
TEST(SvgModel, ExternalReferencesAreNeverFetched) {
  CountingPeer peer;
  ASSERT_GT(peer.Port(), 0);
  const std::string url = "http://127.0.0.1:" + std::to_string(peer.Port());
  // The peer itself answers: a connection made on purpose is counted.
  {
    // Without this probe a peer that cannot count would look the same as a parser that makes no
    // connection.
    const int probe = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(peer.Port()));
    // The connect succeeds once the connection is in the listen queue, so no second thread is
    // needed to accept it. Connections() collects it afterwards.
    ASSERT_EQ(connect(probe, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    close(probe);
    ASSERT_EQ(peer.Connections(2000), 1);
  }
  // One text for each way out: an external DTD, a parameter entity, a general entity, linked image
  // and use elements, an XInclude element and a style sheet import.
  const std::string texts[] = {
      "<?xml version='1.0'?><!DOCTYPE svg SYSTEM '" + url + "/x.dtd'>"
      "<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10'/>",
      "<?xml version='1.0'?><!DOCTYPE svg [<!ENTITY % p SYSTEM '" + url + "/p.ent'> %p;]>"
      "<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10'/>",
      "<?xml version='1.0'?><!DOCTYPE svg [<!ENTITY e SYSTEM '" + url + "/e.txt'>]>"
      "<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10'><text>&e;</text></svg>",
      Svg("width='10' height='10' xmlns:xlink='http://www.w3.org/1999/xlink'",
          "<image width='5' height='5' xlink:href='" + url + "/i.png'/><use xlink:href='" + url + "/u.svg#a'/>"),
      Svg("width='10' height='10' xmlns:xi='http://www.w3.org/2001/XInclude'", "<xi:include href='" + url + "/x.svg'/>"),
      Svg("width='10' height='10'", "<style>@import url(" + url + "/s.css);</style><rect width='5' height='5'/>"),
  };
  for (const std::string& text : texts) {
    SCOPED_TRACE(text);
    // The result is left aside, because some of these texts may give a drawing and others none.
    // What counts is that no connection is made.
    Parse(text);
  }
  // The count runs on from the probe, so 1 means that nothing was added. The half second leaves
  // time for a connection made in the background to arrive.
  EXPECT_EQ(peer.Connections(500), 1);  // the probe's only
}

TEST(SvgRendering, FixturesMatchAnIndependentRenderer) {
  // The renderer is installed by scripts/setup.sh (librsvg2-bin): a missing one is a failure.
  ASSERT_EQ(access("/usr/bin/rsvg-convert", X_OK), 0) << "rsvg-convert is missing (package librsvg2-bin)";
  twtest::UseTestFonts();
  for (const char* name : {"shapes", "paths", "transforms", "viewbox", "opacity", "strokes", "evenodd"}) {
    SCOPED_TRACE(name);
    const std::string svg = twtest::FixturePath(std::string("svg/") + name + ".svg");
    const std::string png = twtest::TempDir() + "/" + name + ".rsvg.png";
    std::string out;
    ASSERT_EQ(twtest::RunCommand({"/usr/bin/rsvg-convert", svg, "-o", png}, &out, true), 0) << out;
    std::unique_ptr<Gdiplus::Bitmap> expected = Gdiplus::Bitmap::FromFile(png);
    ASSERT_TRUE(expected && expected->IsValid());

    const std::vector<uint8_t> bytes = twtest::ReadFileBytes(svg);
    auto image = ParseSvgText(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    ASSERT_NE(image, nullptr);
    // Empty fit modes and the drawing's own size give a scale of 1, so our bitmap should match the
    // size rsvg-convert picks by itself.
    auto ours = RasteriseSvg(*image, PlaceSvg(image->width, image->height, image->width, image->height, "", ""));
    ASSERT_NE(ours, nullptr);
    ASSERT_EQ(ours->GetWidth(), expected->GetWidth());
    ASSERT_EQ(ours->GetHeight(), expected->GetHeight());
    // The two renderers place anti-aliased edges half a pixel apart, so edges are left out: every
    // pixel whose neighbourhood in the reference is one colour must match, bar a few corners
    // (open outlines have no join where they start).
    const int w = static_cast<int>(ours->GetWidth()), h = static_cast<int>(ours->GetHeight());
    // Both pictures are flattened onto white first, a for ours and b for the reference, so
    // different alpha values that look the same do not count as differences.
    std::vector<uint32_t> a(static_cast<size_t>(w * h)), b(a.size());
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        a[static_cast<size_t>(y * w + x)] = OnWhite(ours.get(), x, y);
        b[static_cast<size_t>(y * w + x)] = OnWhite(expected.get(), x, y);
      }
    // The distance between two colours is the largest difference in a single channel. Alpha is
    // left out, being 0xFF in both after flattening.
    auto diff = [](uint32_t p, uint32_t q) {
      int worst = 0;
      for (int shift = 0; shift <= 16; shift += 8)
        worst = std::max(worst, std::abs(static_cast<int>((p >> shift) & 0xFF) - static_cast<int>((q >> shift) & 0xFF)));
      return worst;
    };
    int inner = 0, far = 0;
    // The outermost pixels are skipped, because the 3 x 3 neighbourhood would reach outside the
    // picture there.
    for (int y = 1; y < h - 1; ++y) {
      for (int x = 1; x < w - 1; ++x) {
        const uint32_t c = b[static_cast<size_t>(y * w + x)];
        bool uniform = true;
        // Both loop conditions include the flag, so the search stops at the first neighbour that
        // differs by more than 4.
        for (int dy = -1; dy <= 1 && uniform; ++dy)
          for (int dx = -1; dx <= 1 && uniform; ++dx) uniform = diff(b[static_cast<size_t>((y + dy) * w + x + dx)], c) <= 4;
        if (!uniform) continue;
        ++inner;
        if (diff(a[static_cast<size_t>(y * w + x)], c) > 16) ++far;
      }
    }
    // At least 60 percent of the pixels must have been compared. Otherwise a reference full of
    // edges could pass with hardly anything checked.
    EXPECT_GT(inner, w * h * 6 / 10);
    // One in 500 may differ by more than 16: of 10,000 inner pixels that is 20.
    EXPECT_LE(far, inner / 500) << far << " of " << inner << " inner pixels differ";
  }
}

TEST(SvgRendering, SizeAndFit) {
  // The drawing is 200 x 100. With fit and aspect in 400 x 100, sx is 400 / 200 = 2, sy follows
  // it, and the 200 high result is centred at (100 - 200) / 2 = -50. With both on aspect the scale
  // stays 1. A width of 0.5 is raised to one pixel, which gives the offset (1 - 200) / 2 = -99.5.
  struct Case {
    float w, h;
    const char *horizontal, *vertical;
    SvgPlacement expected;
  } cases[] = {
      {200, 100, "", "", {200, 100, 1, 1, 0, 0}},
      {400, 100, "fit", "aspect", {400, 100, 2, 2, 0, -50}},
      {400, 300, "aspect", "aspect", {400, 300, 1, 1, 100, 100}},
      {400, 300, "aspect", "fit", {400, 300, 3, 3, -100, 0}},
      {400, 50, "fit", "fit", {400, 50, 2, 0.5f, 0, 0}},
      {0.5f, 100, "", "", {1, 100, 1, 1, -99.5f, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << " x " << c.h << " " << c.horizontal << "/" << c.vertical);
    const SvgPlacement p = PlaceSvg(200, 100, c.w, c.h, c.horizontal, c.vertical);
    EXPECT_FLOAT_EQ(p.bitmapWidth, c.expected.bitmapWidth);
    EXPECT_FLOAT_EQ(p.bitmapHeight, c.expected.bitmapHeight);
    EXPECT_FLOAT_EQ(p.sx, c.expected.sx);
    EXPECT_FLOAT_EQ(p.sy, c.expected.sy);
    EXPECT_FLOAT_EQ(p.tx, c.expected.tx);
    EXPECT_FLOAT_EQ(p.ty, c.expected.ty);
  }
}

TEST(SvgRendering, FarPointsDrawWhatFallsInside) {
  // A square far larger than the bitmap under a band whose ends lie far outside it, placed at twice
  // the drawing's size: the square covers every pixel and the band its rows exactly, however far
  // the points lie (beyond the rasteriser's own range too).
  for (const char* far : {"1e6", "1e7", "1e9", "1e30", "3.4e38"}) {
    SCOPED_TRACE(far);
    const std::string f = far;
    // The values go into the path as text, so the parser has to cope with them too. 3.4e38 is just
    // below the largest float.
    auto image = Parse(Svg("width='40' height='30'",
                           "<path d='M-" + f + " -" + f + " L" + f + " -" + f + " L" + f + " " + f + " L-" + f + " " + f +
                               " Z' fill='#ff0000'/><path d='M-" + f + " 10 L" + f + " 10 L" + f + " 20 L-" + f +
                               " 20 Z' fill='#0000ff'/>"));
    ASSERT_NE(image, nullptr);
    auto bitmap = RasteriseSvg(*image, PlaceSvg(image->width, image->height, 80, 60, "fit", "aspect"));
    ASSERT_NE(bitmap, nullptr);
    for (int x : {0, 40, 79}) {
      // At twice the size the band from 10 to 20 fills rows 20 to 39. The rows tested on both
      // sides of its upper edge, 18 and 21, keep clear of anti-aliasing, and so does 38 at the
      // lower one.
      for (int y : {0, 10, 18, 59}) EXPECT_EQ(OnWhite(bitmap.get(), x, y), 0xFFFF0000u) << x << "," << y;
      for (int y : {21, 30, 38}) EXPECT_EQ(OnWhite(bitmap.get(), x, y), 0xFF0000FFu) << x << "," << y;
    }
    // A triangle with all three corners far out: inside the bitmap it is all that lies above the
    // line from its far left corner (height 0) to its far right one (height 30), height 15 here.
    auto slanted = Parse(Svg("width='40' height='30'",
                             "<path d='M-" + f + " 0 L" + f + " 30 L20 -" + f + " Z' fill='#00ff00'/>"));
    ASSERT_NE(slanted, nullptr);
    auto drawn = RasteriseSvg(*slanted, PlaceSvg(slanted->width, slanted->height, 64, 48, "fit", "aspect"));
    ASSERT_NE(drawn, nullptr);
    for (int x : {0, 32, 63}) {
      // The scale is 64 / 40 = 1.6, so the height of 15 lies at row 24. The slope across the
      // bitmap is too small to matter, hence the same rows hold at all three x positions. Below
      // the line nothing is drawn, which reads as white.
      for (int y : {0, 10, 20}) EXPECT_EQ(OnWhite(drawn.get(), x, y), 0xFF00FF00u) << x << "," << y;
      for (int y : {28, 40, 47}) EXPECT_EQ(OnWhite(drawn.get(), x, y), 0xFFFFFFFFu) << x << "," << y;
    }
  }
}

TEST_F(ViewsTest, SvgComponentLoadsRendersAndKeepsItsText) {
  namespace In = SvgPins::In;
  namespace Out = SvgPins::Out;
  const std::string text = Svg("width='200' height='100'",
                               "<rect width='100' height='100' fill='#ffff00'/><rect x='100' width='100' height='100' fill='blue'/>");
  auto* svg = Make<CInstSvg>(1185);
  ViewProbe* path = FeedString(svg, In::kPath, "");
  ViewProbe* watch = NewProbe();
  // The probe's inputs follow this list: 0 is the bitmap, 1 loaded and 2 missing. The numbers
  // compared with first below are these places.
  for (int o : {Out::kBitmap, Out::kLoaded, Out::kMissing}) Connect(svg->GetOutputAt(static_cast<int16_t>(o)), watch->AddIn(CT_Trigger));

  const std::string missing = twtest::TempDir() + "/no-such.svg";
  path->text = missing.c_str();
  svg->L2R_TriggerId(NewId(), In::kLoad);
  ASSERT_EQ(watch->triggers.size(), 1u);
  EXPECT_EQ(watch->triggers[0].first, 2);

  path->text = WriteTemp("empty.svg", "").c_str();
  svg->L2R_TriggerId(NewId(), In::kLoad);
  path->text = WriteTemp("broken.svg", "<svg").c_str();
  svg->L2R_TriggerId(NewId(), In::kLoad);
  // A file that exists but is empty or cannot be parsed fires nothing, not even the missing
  // output, so the count stays at the one trigger from before.
  EXPECT_EQ(watch->triggers.size(), 1u);
  EXPECT_EQ(svg->R2L_GetBitmap(NewId(), 0), nullptr);

  path->text = WriteTemp("halves.svg", text).c_str();
  svg->L2R_TriggerId(NewId(), In::kLoad);
  // A good load adds two triggers, first the bitmap and then loaded.
  ASSERT_EQ(watch->triggers.size(), 3u);
  EXPECT_EQ(watch->triggers[1].first, 0);
  EXPECT_EQ(watch->triggers[2].first, 1);
  Gdiplus::Bitmap* b = svg->R2L_GetBitmap(NewId(), 0);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->GetWidth(), 200u);
  EXPECT_PIXEL_NEAR(b, 50, 50, 0xFFFFFF00u, 0);  // red and blue come out in their places
  EXPECT_PIXEL_NEAR(b, 150, 50, 0xFF0000FFu, 0);
  // The text is kept with a zero byte at its end, which counts towards the size here and in the
  // record.
  EXPECT_EQ(svg->GetText().size(), text.size() + 1);
  EXPECT_EQ(svg->GetText().back(), '\0');

  // A new size drops the bitmap; the next request renders it again.
  ViewProbe* width = FeedFloat(svg, In::kWidth, 400);
  FeedString(svg, In::kHorizontalMode, "Fit");
  FeedString(svg, In::kVerticalMode, "aspect");
  // Feeding a value does not announce it. The component learns of the new size through this
  // trigger on the width input.
  svg->L2R_TriggerId(NewId(), In::kWidth);
  EXPECT_EQ(watch->triggers.back().first, 0);
  b = svg->R2L_GetBitmap(NewId(), 0);
  ASSERT_NE(b, nullptr);
  // "Fit" with a capital letter is accepted, so mode names are compared without regard to case.
  // The height input is not connected and stays at the drawing's 100.
  EXPECT_EQ(b->GetWidth(), 400u);
  EXPECT_EQ(b->GetHeight(), 100u);
  width->value = 0.0f;
  svg->L2R_TriggerId(NewId(), In::kWidth);
  // A width of 0 still renders, raised to one pixel.
  EXPECT_EQ(svg->R2L_GetBitmap(NewId(), 0)->GetWidth(), 1u);

  // The record keeps the text byte for byte with its zero byte; parsing waits for a request.
  CMemFile file;
  {
    CArchive ar(&file, CArchive::store);
    svg->SaveState(ar);
    ar.Close();
  }
  const std::vector<uint8_t> record = file.Bytes();
  // Four bytes of length, the text and its zero byte. The next line compares the lowest byte of
  // the length, hence the cast.
  ASSERT_EQ(record.size(), 4 + text.size() + 1);
  EXPECT_EQ(record[0], static_cast<uint8_t>(text.size() + 1));
  EXPECT_EQ(std::string(record.begin() + 4, record.end() - 1), text);
  EXPECT_EQ(record.back(), 0);
  auto* loaded = Make<CInstSvg>(1185);
  {
    CMemFile in(record.data(), record.size());
    CArchive ar(&in, CArchive::load);
    loaded->LoadState(ar, 160);
  }
  EXPECT_EQ(std::vector<char>(record.begin() + 4, record.end()), loaded->GetText());
  ASSERT_NE(loaded->R2L_GetBitmap(NewId(), 0), nullptr);
  // The size inputs are not part of the record. The loaded component has none connected, so it
  // renders at the drawing's own width of 200 and not at the size set above.
  EXPECT_EQ(loaded->R2L_GetBitmap(NewId(), 0)->GetWidth(), 200u);

  // A size beyond the record fails the load.
  const std::vector<uint8_t> bad = {0xF0, 0xFF, 0xFF, 0x7F, '<', 's'};
  CMemFile in(bad.data(), bad.size());
  CArchive ar(&in, CArchive::load);
  EXPECT_ANY_THROW(loaded->LoadState(ar, 160));
}

TEST_F(ViewsTest, SvgComponentReadsAtMostOneMebibyte) {
  // A valid drawing followed by padding past 1 MiB: the cut text still ends inside the comment,
  // so it no longer parses, and nothing changes.
  std::string text = Svg("width='10' height='10'", "<rect width='5' height='5'/><!--");
  // The padding ends 100 bytes past 1 MiB, before the comment is closed, so a text cut at 1 MiB
  // has neither the comment's end nor the root's.
  text += std::string((1u << 20) + 100 - text.size(), 'x');
  text += "--></svg>";
  auto* svg = Make<CInstSvg>(1185);
  FeedString(svg, SvgPins::In::kPath, WriteTemp("long.svg", text).c_str());
  svg->L2R_TriggerId(NewId(), SvgPins::In::kLoad);
  EXPECT_TRUE(svg->GetText().empty());
  EXPECT_EQ(svg->R2L_GetBitmap(NewId(), 0), nullptr);
  // Exactly 1 MiB loads.
  std::string exact = Svg("width='10' height='10'", "<rect width='5' height='5'/><!--");
  // The 9 leaves room for the closing "--></svg>": three characters for the comment and six for
  // the tag.
  exact += std::string((1u << 20) - exact.size() - 9, 'x');
  exact += "--></svg>";
  ASSERT_EQ(exact.size(), 1u << 20);
  auto* other = Make<CInstSvg>(1185);
  FeedString(other, SvgPins::In::kPath, WriteTemp("exact.svg", exact).c_str());
  other->L2R_TriggerId(NewId(), SvgPins::In::kLoad);
  // One more than the file's size, for the zero byte added at the end. The limit applies to the
  // bytes read and not to the stored text.
  EXPECT_EQ(other->GetText().size(), (1u << 20) + 1);
  EXPECT_NE(other->R2L_GetBitmap(NewId(), 0), nullptr);
}
