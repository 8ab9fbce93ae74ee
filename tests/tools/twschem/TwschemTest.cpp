/*
 * Builds a small schematic in process with the engine's own classes, saves it through an archive,
 * and runs the twschem program on the result to check dump, dump --geometry, render and resave.
 * The fixture supplies a folder for the test, the sample file and the command runner, and the
 * tests compare the program's output with text, bytes or geometry worked out here. Expected
 * geometry comes from live components rather than fixed numbers, so it has to be computed for the
 * same ids and grid positions that the sample file uses.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>

#include "catalogue/PrimitiveFactory.h"
#include "engine/component/ConnectorIn.h"
#include "engine/component/ConnectorOut.h"
#include "engine/core/EngineServices.h"
#include "engine/modules/InstAllIn.h"
#include "engine/modules/InstAllOut.h"
#include "engine/modules/InstCustom.h"
#include "platform/mfc/CArchive.h"
#include "platform/mfc/CFile.h"
#include "tests/support/TestSupport.h"

// Schematics are built here without an engine.
IEngineServices* GetEngineServices(CSynth*) { return nullptr; }

namespace {

class Twschem : public ::testing::Test {
 protected:
  // The folder takes the running test's name, so files such as top.twm from different tests do not
  // collide.
  void SetUp() override {
    dir = twtest::MakeTempSubdir(::testing::UnitTest::GetInstance()->current_test_info()->name());
  }
  // Takes the arguments by value because the program's path is inserted in front of them. Returns
  // the exit status, which the tests compare with 0 or 1.
  int Run(std::vector<std::string> args, std::string* out = nullptr) {
    args.insert(args.begin(), TW_TWSCHEM);
    return twtest::RunCommand(args, out);
  }
  // A module with an input boundary, a sub-module and a primitive, linked in a row; the primitive
  // carries the label given.
  std::string WriteSchematic(const char* invertLabel = "", const char* name = "top.twm") {
    // The root lives on the stack, while its children are allocated with new and handed over
    // through AddChild; nothing here deletes them. The order of the AddChild calls gives the
    // indices that the dump shows: 0 input, 1 sub-module, 2 primitive.
    CInstCustom top(1, nullptr, nullptr, 5, 6);
    top.SetLabel("Top");
    auto* in = new CInstAllIn(138, nullptr, &top, 1, 2);
    top.GetContents()->AddChild(in);
    auto* sub = new CInstCustom(1, nullptr, &top, 10, 2);
    sub->SetLabel("Sub");
    top.GetContents()->AddChild(sub);
    // This inner boundary gives the sub-module its input pin, so it has to be in place before
    // GetInput(0) is linked below.
    auto* subIn = new CInstAllIn(138, nullptr, sub, 1, 1);
    sub->GetContents()->AddChild(subIn);
    CInst* invert = CreatePrimitive(256, nullptr, &top, 20, 2);
    invert->SetLabel(invertLabel);
    top.GetContents()->AddChild(invert);
    // Output 0 of child 0 to input 0 of child 1, which the dump prints as "link 0.0 -> 1.0".
    top.LinkConnectors(in->GetOutputAt(0), sub->GetInput(0));
    top.SortBoundaryPrimitives();
    sub->SortBoundaryPrimitives();
    const std::string path = dir + "/" + name;
    CMemFile file;
    CArchive ar(&file, CArchive::store);
    top.Save(ar);
    // Closing flushes what the archive still buffers; reading the bytes earlier could give a
    // truncated file.
    ar.Close();
    twtest::WriteFileBytes(path, file.Bytes());
    return path;
  }
  std::string dir;
};

TEST_F(Twschem, DumpsTheTreeModuleByModule) {
  const std::string path = WriteSchematic();
  std::string out;
  ASSERT_EQ(Run({"dump", path}, &out), 0);
  // Nesting shows as indentation: the root has none, its children four spaces and the sub-module's
  // child eight. The number after the bracketed index is the component's id.
  EXPECT_NE(out.find("1 CInstCustom \"Top\" at 5,6 in[Template]"), std::string::npos) << out;
  EXPECT_NE(out.find("    [1] 1 CInstCustom \"Sub\" at 10,2 in[Template]"), std::string::npos) << out;
  EXPECT_NE(out.find("        [0] 138 CInstAllIn \"\" at 1,1 out[Template]"), std::string::npos) << out;
  EXPECT_NE(out.find("    [2] 256 CInstBoolNot"), std::string::npos) << out;
  EXPECT_NE(out.find("    link 0.0 -> 1.0"), std::string::npos) << out;
}

// The geometry of a line: the component's rounded rectangle, then every pin's rectangle in pin
// order, from the component's own answers (the label's area follows them).
std::string ExpectedGeometry(CInst* inst) {
  // Taken at scale 1, in grid units. The rectangle is rounded to whole numbers, while the pins
  // below keep their fractions through %g.
  const Gdiplus::RectF r = inst->GetRect(1.0f);
  char buffer[256];
  std::snprintf(buffer, sizeof buffer, " rect %ld,%ld,%ld,%ld pins", std::lround(r.X), std::lround(r.Y),
                std::lround(r.Width), std::lround(r.Height));
  std::string text = buffer;
  // Inputs come first, then outputs; the text is compared as a whole, so this order has to match
  // the dump's.
  std::vector<CConnectorBase*> pins(inst->GetInputs().begin(), inst->GetInputs().end());
  pins.insert(pins.end(), inst->GetOutputs().begin(), inst->GetOutputs().end());
  for (CConnectorBase* pin : pins) {
    const Gdiplus::RectF p = pin->GetPinRect();
    std::snprintf(buffer, sizeof buffer, " %g,%g,%g,%g", p.X, p.Y, p.Width, p.Height);
    text += buffer;
  }
  return text;
}

// The line of the dump that holds the text.
std::string Line(const std::string& out, const std::string& text) {
  const size_t at = out.find(text);
  // An absent text gives an empty string.
  if (at == std::string::npos) return std::string();
  // On the first line rfind returns npos, and adding 1 wraps it to 0, the start of the output.
  const size_t start = out.rfind('\n', at) + 1;
  return out.substr(start, out.find('\n', at) - start);
}

TEST_F(Twschem, GeometryEndsEachComponentLine) {
  const std::string path = WriteSchematic();
  std::string out;
  ASSERT_EQ(Run({"dump", path, "--geometry"}, &out), 0);
  // A second primitive with the same id and position as the one in the file. It is the only child
  // here, so its index differs, but only the end of the line is compared.
  CInstCustom top(1, nullptr, nullptr, 5, 6);
  CInst* invert = CreatePrimitive(256, nullptr, &top, 20, 2);
  top.GetContents()->AddChild(invert);
  const std::string line = "    [2] 256 CInstBoolNot";
  const size_t at = out.find(line);
  ASSERT_NE(at, std::string::npos) << out;
  const std::string text = out.substr(at, out.find('\n', at) - at);
  // Without a label, its area is zeros.
  const std::string expected = ExpectedGeometry(invert) + " label 0,0,0,0";
  // Keeps the subtraction below from wrapping around when the line is shorter than the expected
  // text.
  ASSERT_GE(text.size(), expected.size());
  EXPECT_EQ(text.substr(text.size() - expected.size()), expected) << text;
  EXPECT_NE(expected.find(" pins "), std::string::npos);  // the primitive has pins
  // Every line of a component carries a rectangle; the plain dump carries none.
  size_t lines = 0, rects = 0;
  // Each component line has one " at ", so equal counts mean that no component went without its
  // rectangle.
  for (size_t p = 0; (p = out.find(" at ", p)) != std::string::npos; ++p) ++lines;
  for (size_t p = 0; (p = out.find(" rect ", p)) != std::string::npos; ++p) ++rects;
  EXPECT_EQ(lines, rects);
  // Labelled components have an area of their own.
  for (const char* labelled : {"1 CInstCustom \"Top\"", "[1] 1 CInstCustom \"Sub\""}) {
    const std::string found = Line(out, labelled);
    float x, y, w, h;
    ASSERT_EQ(std::sscanf(found.c_str() + found.find(" label "), " label %f,%f,%f,%f", &x, &y, &w, &h), 4) << found;
    EXPECT_GT(w, 0.0f) << found;
    EXPECT_GT(h, 0.0f) << found;
  }
  ASSERT_EQ(Run({"dump", path}, &out), 0);
  EXPECT_EQ(out.find(" rect "), std::string::npos);
  EXPECT_EQ(out.find(" label "), std::string::npos);
  // An option that merely resembles --geometry is refused.
  EXPECT_NE(Run({"dump", path, "--geometric"}), 0);
}

// The label's area, read back from pictures: the pixels that the label's text changes in a
// drawing at 8 pixels a grid unit lie inside it. The drawing starts 2 grid units left of and above
// the children's rectangles.
TEST_F(Twschem, TheLabelAreaHoldsTheDrawnLabel) {
  // The two files differ only in the primitive's label, so any pixel that differs between their
  // pictures comes from that label.
  const std::string plain = WriteSchematic("", "plain.twm");
  const std::string labelled = WriteSchematic("Invert the flag", "labelled.twm");
  std::string out;
  ASSERT_EQ(Run({"dump", labelled, "--geometry"}, &out), 0);
  std::istringstream lines(out);
  std::string line, invert;
  // Starts far above the sample's coordinates, so the first child read replaces both values.
  int left = 1 << 20, top = 1 << 20;
  while (std::getline(lines, line)) {
    // A grandchild's line has a space where the bracket is expected, and link lines have a letter
    // there, so both are skipped.
    if (line.rfind("    [", 0) != 0) continue;  // the top module's children only
    int x, y, w, h;
    ASSERT_EQ(std::sscanf(line.c_str() + line.find(" rect "), " rect %d,%d,%d,%d", &x, &y, &w, &h), 4) << line;
    left = std::min(left, x);
    top = std::min(top, y);
    if (line.find("256 CInstBoolNot") != std::string::npos) invert = line;
  }
  float x, y, w, h;
  ASSERT_EQ(std::sscanf(invert.c_str() + invert.find(" label "), " label %f,%f,%f,%f", &x, &y, &w, &h), 4) << out;
  // No --scale is passed, so the factor 8 used below relies on the default scale.
  for (const std::string& file : {plain, labelled}) ASSERT_EQ(Run({"render", file, file + ".png"}), 0);
  // Turns the label's area from grid units into pixels. With left = 1 and a label at x = 20, it
  // starts at pixel (20 - 1 + 2) * 8 = 168; sizes are only multiplied by 8.
  const std::vector<std::string> check = {"python3",
                                          twtest::SourceDir() + "/tests/tools/twschem/view_check.py",
                                          "inside",
                                          plain + ".png",
                                          labelled + ".png",
                                          std::to_string((x - left + 2) * 8),
                                          std::to_string((y - top + 2) * 8),
                                          std::to_string(w * 8),
                                          std::to_string(h * 8)};
  EXPECT_EQ(twtest::RunCommand(check, &out, true), 0) << out;
}

TEST_F(Twschem, ResaveWritesTheSameBytes) {
  const std::string path = WriteSchematic();
  ASSERT_EQ(Run({"resave", path, dir + "/again.twm"}), 0);
  // Compares with the bytes the engine classes saved directly, so loading and saving must neither
  // lose nor reorder anything.
  EXPECT_EQ(twtest::ReadFileBytes(dir + "/again.twm"), twtest::ReadFileBytes(path));
}

TEST_F(Twschem, FilesThatDoNotLoadFailWithAMessage) {
  const std::string path = WriteSchematic();
  std::vector<uint8_t> bytes = twtest::ReadFileBytes(path);
  bytes.resize(bytes.size() / 2);
  twtest::WriteFileBytes(dir + "/cut.twm", bytes);
  twtest::WriteFileBytes(dir + "/unknown.twm", {0xE7, 0x03, 0, 0, 0, 0, 0});
  // The last file is never created, so failing to open a file is covered along with bad contents.
  for (const std::string& bad : {dir + "/cut.twm", dir + "/unknown.twm", dir + "/missing.twm"}) {
    std::string out;
    EXPECT_EQ(Run({"dump", bad}), 1) << bad;
    // The message goes to the error stream.
    EXPECT_EQ(twtest::RunCommand({"sh", "-c", std::string(TW_TWSCHEM) + " dump '" + bad + "' 2>&1"}, &out), 1);
    EXPECT_NE(out.find("does not load"), std::string::npos) << out;
  }
  // Without a file name the command must fail too; the exact status is left open.
  EXPECT_NE(Run({"dump"}), 0);
}

}  // namespace
