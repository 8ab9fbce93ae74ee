// The external library component with user libraries built from C beside the tests: every row
// type through an echo, refusals of foreign and damaged files (made by python3), faulting
// functions caught by the fault guard, rows deleted in the middle, the saved state and its
// damage checks, embedding.
#include <dlfcn.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>

#include "catalogue/ConnectorDataType.h"
#include "engine/component/RuntimeContext.h"
#include "engine/core/RunMode.h"
#include "io/userlib/InstExternalDll.h"
#include "platform/gdiplus/classes/Image.h"
#include "plugin/classes/SystemStart.h"
#include "tests/io/IoTestKit.h"

namespace {

namespace XP = ExternalDllPins;
constexpr int kExternalDllId = 1070;

// Lib("scale") gives TW_USERLIB_DIR/libuserlib_scale.so. The tests also compare this text with the
// refusal and fault lines, so it must be exactly the path the component is given.
std::string Lib(const char* name) { return std::string(TW_USERLIB_DIR) + "/libuserlib_" + name + ".so"; }

// A source of a bitmap (the probes of the kit answer no pictures).
class BitmapProbe : public Probe {
 public:
  using Probe::Probe;
  // Hands out the plain pointer for whatever output is asked. The probe does not own the picture,
  // which must live as long as the component may still pull it.
  Gdiplus::Bitmap* R2L_GetBitmap(TriggerId, int) override { return bitmap; }
  Gdiplus::Bitmap* bitmap = nullptr;
};

// A sink that pulls a bitmap from its input.
Gdiplus::Bitmap* PullBitmap(CInst* source, int output) {
  return source->R2L_GetBitmap(0, output);
}

// Drives the component through its pins as a graph would: a probe holds a value, and firing the
// input makes the component take it. Changing a probe's text alone therefore does nothing until
// that input is fired again.
class UserlibComponent : public IoTest {
 public:
  static void SetUpTestSuite() { StartSystem(kSystemTool); }

  // A component with the library and function given through linked texts.
  CInstExternalDll* MakeWith(const std::string& path, const char* function) {
    // Both texts are linked before either input fires, so the component can already read the
    // function name when the path arrives. The two probe members point to the texts of the
    // component made last; a second call replaces them, and the first component's texts can then
    // no longer be changed through the fixture.
    auto* c = Make<CInstExternalDll>(kExternalDllId);
    pathProbe = FeedString(c, XP::In::kPath, "");
    pathProbe->text = path.c_str();
    functionProbe = FeedString(c, XP::In::kFunction, "");
    functionProbe->text = function;
    Fire(c, XP::In::kPath);
    Fire(c, XP::In::kFunction);
    return c;
  }
  // Rows are added as a load adds them.
  static void Rows(CInstExternalDll* c, std::initializer_list<int> types) {
    // The names are alike because the tests find a row by position: row r is input kFirstRow + r,
    // output kFirstRow + r and slot r.
    for (int t : types) c->AppendRow(t, "r");
  }
  // The library function has run by the time this returns, so the outputs can be pulled right
  // after it.
  void Call(CInstExternalDll* c) { Fire(c, XP::In::kCall); }

  Probe* pathProbe = nullptr;
  Probe* functionProbe = nullptr;
};

TEST_F(UserlibComponent, AFloatRowIsHandedToTheFunctionAndItsResultPulled) {
  CInstExternalDll* c = MakeWith(Lib("scale"), "process");
  Rows(c, {CT_Float});
  FeedFloat(c, XP::In::kFirstRow, 0.5f);
  Fire(c, XP::In::kFirstRow);
  // The bits are compared rather than the value, so a slot that went through another type or was
  // only nearly equal would fail.
  float half = 0.5f;
  const tw_slot in = c->GetInSlot(0);
  EXPECT_EQ(std::memcmp(&in.f, &half, 4), 0);
  Probe* sink = Watch(c);
  Call(c);
  EXPECT_TRUE(c->GetLoadedState());
  EXPECT_TRUE(c->GetFunctionState());
  EXPECT_FLOAT_EQ(c->R2L_GetFloat(0, XP::Out::kFirstRow), 1.0f);
  // The row's output fires after the call.
  EXPECT_NE(std::find(sink->FiredInputs().begin(), sink->FiredInputs().end(), XP::Out::kFirstRow),
            sink->FiredInputs().end());
}

TEST_F(UserlibComponent, EveryRowTypeComesBackThroughTheEcho) {
  // The loader keeps one copy of a library file per process, so the types set here reach the copy
  // the component calls. The handle stays open to the end of the test, which keeps that copy and
  // its setting in place.
  void* echo = dlopen(Lib("echo").c_str(), RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(echo, nullptr);
  auto setTypes = reinterpret_cast<void (*)(const char*)>(dlsym(echo, "set_types"));
  ASSERT_NE(setTypes, nullptr);
  setTypes("fibsFISB");
  CInstExternalDll* c = MakeWith(Lib("echo"), "echo");
  Rows(c, {CT_Float, CT_Int, CT_Boolean, CT_String, CT_FloatArray, CT_IntArray, CT_StringArray, CT_Bitmap});
  const int r0 = XP::In::kFirstRow;
  FeedFloat(c, r0 + 0, -2.5f);
  FeedInt(c, r0 + 1, -7);
  FeedBool(c, r0 + 2, true);
  // The last byte is above 127 and is not valid UTF-8 on its own, so the text only comes back
  // equal if its bytes pass through unconverted.
  FeedString(c, r0 + 3, "caf\xe9");
  FeedArray(c, r0 + 4, {1.5f, -2.0f});
  FeedInts(c, r0 + 5, {3, 4, 5});
  // The empty text in the middle must keep its place: dropping it would give two elements and move
  // "ccc" down.
  FeedStrings(c, r0 + 6, {"a", "", "ccc"});
  // A 32-bit picture 5 pixels wide. (The drawing library keeps 24-bit pictures in 4 bytes per
  // pixel and mixes up their rows when the width is not a multiple of 4, so a 24-bit picture 5
  // wide cannot be made to feed in; the library's 24-bit picture comes back below.)
  Gdiplus::Bitmap picture(5, 2, Gdiplus::PixelFormat32bppARGB);
  // Red changes with x, green with y and blue against x, so swapped rows, columns or colour
  // channels show up as wrong values.
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 5; ++x) picture.SetPixel(x, y, Gdiplus::Color(255, 10 * x, 100 + y, 200 - x));
  auto* source = Adopt(new BitmapProbe(root));
  source->bitmap = &picture;
  Connect(source->AddOut(CT_Bitmap), c->GetInput(r0 + 7));
  // Linking alone leaves the slots as they are; each row's value is taken over when its input
  // fires.
  for (int r = 0; r < 8; ++r) Fire(c, r0 + r);
  const auto* block = static_cast<const tw_bitmap*>(c->GetInSlot(7).p);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(block->width, 5);
  // Five pixels of 4 bytes make a row of 20 bytes without padding. The bytes from 16 on are thus
  // pixel (4, 0), with blue 200 - 4 = 196, green 100 and red 10 * 4 = 40, and pixel (0, 1) follows
  // at 20.
  EXPECT_EQ(block->bytesPerPixel, 4);
  // Row 1 starts right after row 0's 20 bytes: blue, green, red, alpha of pixel (0, 1).
  EXPECT_EQ(std::vector<int>(block->pixels + 16, block->pixels + 24), (std::vector<int>{196, 100, 40, 255, 200, 101, 0, 255}));
  Call(c);
  const int o0 = XP::Out::kFirstRow;
  EXPECT_FLOAT_EQ(c->R2L_GetFloat(0, o0 + 0), -2.5f);
  EXPECT_EQ(c->R2L_GetInt(0, o0 + 1), -7);
  EXPECT_TRUE(c->R2L_GetBoolean(0, o0 + 2));
  EXPECT_STREQ(c->R2L_GetString(0, o0 + 3).GetString(), "caf\xe9");
  ASSERT_NE(c->R2L_GetFloatArray(0, o0 + 4), nullptr);
  EXPECT_EQ(*c->R2L_GetFloatArray(0, o0 + 4), (FloatArray{1.5f, -2.0f}));
  ASSERT_NE(c->R2L_GetIntArray(0, o0 + 5), nullptr);
  EXPECT_EQ(*c->R2L_GetIntArray(0, o0 + 5), (IntArray{3, 4, 5}));
  ASSERT_NE(c->R2L_GetStringArray(0, o0 + 6), nullptr);
  EXPECT_EQ(*c->R2L_GetStringArray(0, o0 + 6), (StringArray{"a", "", "ccc"}));
  Gdiplus::Bitmap* back = PullBitmap(c, o0 + 7);
  ASSERT_NE(back, nullptr);
  ASSERT_EQ(back->GetWidth(), 5u);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 5; ++x) {
      Gdiplus::Color got;
      back->GetPixel(x, y, &got);
      EXPECT_EQ(got.GetValue(), Gdiplus::Color(255, 10 * x, 100 + y, 200 - x).GetValue()) << x << "," << y;
    }
  // The pulled picture is a copy: the library's block is not referred to.
  const auto* libraryBlock = static_cast<const tw_bitmap*>(c->GetOutSlot(7).p);
  Gdiplus::Rect all(0, 0, 5, 2);
  Gdiplus::BitmapData data{};
  ASSERT_EQ(back->LockBits(&all, Gdiplus::ImageLockModeRead, Gdiplus::PixelFormat32bppARGB, &data), Gdiplus::Ok);
  EXPECT_NE(data.Scan0, static_cast<const void*>(libraryBlock->pixels));
  back->UnlockBits(&data);
  dlclose(echo);
}

TEST_F(UserlibComponent, ATwentyFourBitPictureFiveWideFromTheLibraryKeepsItsRows) {
  // This function makes its picture itself, so the row needs no input. Five pixels of 3 bytes take
  // 15 bytes, not a multiple of 4, so a wrong step from row to row would spoil the pixels at y =
  // 1. Alpha is expected as 255 although 24-bit pixels carry none.
  CInstExternalDll* c = MakeWith(Lib("echo"), "make_bitmap");
  Rows(c, {CT_Bitmap});
  Call(c);
  Gdiplus::Bitmap* back = PullBitmap(c, XP::Out::kFirstRow);
  ASSERT_NE(back, nullptr);
  ASSERT_EQ(back->GetWidth(), 5u);
  ASSERT_EQ(back->GetHeight(), 2u);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 5; ++x) {
      Gdiplus::Color got;
      back->GetPixel(x, y, &got);
      EXPECT_EQ(got.GetValue(), Gdiplus::Color(255, 10 * x, 100 + y, 200 - x).GetValue()) << x << "," << y;
    }
  // A row of another type, or none, gives no picture.
  c->SetInputDataType(XP::In::kFirstRow, CT_Float);
  EXPECT_EQ(PullBitmap(c, XP::Out::kFirstRow), nullptr);
}

// The edge cases of the component, one row each.
TEST_F(UserlibComponent, EdgeCases) {
  // The cases share one fixture with no SetUp or TearDown between them, so each must put back any
  // global state it changes. A failed ASSERT leaves only its own lambda, and the next case still
  // runs.
  struct Case {
    const char* name;
    std::function<void(UserlibComponent&)> run;
  };
  const std::vector<Case> cases = {
      {"an empty text gives a null slot",
       [](UserlibComponent& t) {
         CInstExternalDll* c = t.MakeWith(Lib("echo"), "echo");
         Rows(c, {CT_String});
         t.FeedString(c, XP::In::kFirstRow, "");
         t.Fire(c, XP::In::kFirstRow);
         EXPECT_EQ(c->GetInSlot(0).p, nullptr);
       }},
      {"a type change frees the row's value",
       [](UserlibComponent& t) {
         CInstExternalDll* c = t.MakeWith(Lib("echo"), "echo");
         Rows(c, {CT_FloatArray});
         t.FeedArray(c, XP::In::kFirstRow, {1.0f});
         t.Fire(c, XP::In::kFirstRow);
         // Without this check the null slot after the type change would prove nothing, since the
         // slot might never have been filled.
         ASSERT_NE(c->GetInSlot(0).p, nullptr);
         c->SetInputDataType(XP::In::kFirstRow, CT_Float);
         EXPECT_EQ(c->GetInSlot(0).p, nullptr);
         EXPECT_EQ(c->GetOutSlot(0).p, nullptr);
         // Only the input's type was set; the row's output has to follow it.
         EXPECT_EQ(c->GetOutputs()[XP::Out::kFirstRow]->GetDataType(), CT_Float);
       }},
      {"a released embedded library is saved without its image",
       [](UserlibComponent& t) {
         CInstExternalDll* c = t.MakeWith(Lib("scale"), "process");
         t.FeedBool(c, XP::In::kEmbed, true);
         t.Fire(c, XP::In::kEmbed);
         ASSERT_TRUE(c->IsEmbedded());
         EXPECT_GT(c->GetImageSize(), 0u);
         EXPECT_TRUE(c->GetFunctionState());
         // The release outlasts the call after it: the call does not load the library again. The
         // embed flag stays set although the image is gone, and the saved record must carry
         // exactly that state.
         t.Fire(c, XP::In::kRelease);
         t.Fire(c, XP::In::kCall);
         EXPECT_FALSE(c->GetLoadedState());
         EXPECT_TRUE(c->IsEmbedded());
         const std::vector<uint8_t> bytes = StateBytes(c);
         auto* copy = t.Make<CInstExternalDll>(kExternalDllId);
         EXPECT_EQ(LoadStateBytes(copy, bytes), 0u);
         EXPECT_TRUE(copy->IsEmbedded());
         EXPECT_EQ(copy->GetImageSize(), 0u);
         EXPECT_FALSE(copy->GetLoadedState());
       }},
      {"a record of version 134 has no embed section",
       [](UserlibComponent& t) {
         CInstExternalDll* c = t.MakeWith(Lib("scale"), "process");
         Rows(c, {CT_Float});
         // The record as an older version wrote it: without the trailing embed flag.
         std::vector<uint8_t> bytes = StateBytes(c);
         // The embed flag is the record's last byte only because nothing is embedded. With the
         // flag at 1 the image's size and bytes would follow, and removing one byte would cut the
         // image instead.
         ASSERT_EQ(bytes.back(), 0);
         bytes.pop_back();
         auto* copy = t.Make<CInstExternalDll>(kExternalDllId);
         EXPECT_EQ(LoadStateBytes(copy, bytes, 134), 0u);
         EXPECT_FALSE(copy->IsEmbedded());
         EXPECT_EQ(copy->GetRowCount(), 1);
         EXPECT_EQ(copy->GetSlotCount(), 1);
       }},
      {"in the editor a release through one component empties the other's outputs",
       [](UserlibComponent& t) {
         // The run mode is global. The checks up to the line that restores it are EXPECTs, since
         // an ASSERT would return early and leave the cases after this one in editor mode.
         const ERunMode saved = RunMode;
         SetRunMode(ERunMode::Editor);
         CInstExternalDll* a = t.MakeWith(Lib("scale"), "process");
         CInstExternalDll* b = t.MakeWith(Lib("scale"), "process");
         Rows(a, {CT_Float});
         Rows(b, {CT_Float});
         t.FeedFloat(b, XP::In::kFirstRow, 1.0f);
         t.Fire(b, XP::In::kFirstRow);
         t.Fire(b, XP::In::kCall);
         EXPECT_FLOAT_EQ(b->R2L_GetFloat(0, XP::Out::kFirstRow), 2.0f);
         // Both components name the same file, so releasing it through a takes it from b too. The
         // result b had pulled, 1.0 * 2 = 2.0, must then read as 0.
         t.Fire(a, XP::In::kRelease);
         EXPECT_FLOAT_EQ(b->R2L_GetFloat(0, XP::Out::kFirstRow), 0.0f);
         EXPECT_FALSE(t.synth->GetRuntimeContext()->IsDllLoaded(CString(Lib("scale").c_str())));
         SetRunMode(saved);
       }},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    k.run(*this);
  }
}

TEST_F(UserlibComponent, AMiddleRowDeletedMovesTheLaterSlotsDown) {
  CInstExternalDll* c = MakeWith(Lib("scale"), "process");
  Rows(c, {CT_Float, CT_String, CT_Float});
  FeedFloat(c, XP::In::kFirstRow, 1.0f);
  FeedString(c, XP::In::kFirstRow + 1, "middle");
  FeedFloat(c, XP::In::kFirstRow + 2, 3.0f);
  for (int r = 0; r < 3; ++r) Fire(c, XP::In::kFirstRow + r);
  // As the editor removes an input: the component is told first, then the connectors go.
  const int i = XP::In::kFirstRow + 1;
  // The links are cut while the input still exists, and the component is told while the index
  // still names the row. The list holds plain pointers, so the input is deleted by hand before its
  // entry is erased; the output goes the same way afterwards.
  c->GetInputs()[i]->DetachLinks();
  c->DeleteInput(i);
  delete c->EditInputs()[i];
  c->EditInputs().erase(c->EditInputs().begin() + i);
  c->GetOutputs()[i]->DetachLinks();
  c->DeleteOutput(i - c->GetInputCount());
  delete c->EditOutputs()[i];
  c->EditOutputs().erase(c->EditOutputs().begin() + i);
  c->SyncValueArrays();
  ASSERT_EQ(c->GetSlotCount(), 2);
  EXPECT_FLOAT_EQ(c->GetInSlot(0).f, 1.0f);
  EXPECT_FLOAT_EQ(c->GetInSlot(1).f, 3.0f);
}

TEST_F(UserlibComponent, ForeignAndDamagedFilesAreRefusedWithOneLine) {
  const std::string folder = twtest::MakeTempSubdir("userlib-bad");
  ASSERT_EQ(twtest::RunCommand({"python3", TW_USERLIB_BAD_MAKER, folder, Lib("scale")}), 0);
  std::filesystem::copy_file(Lib("needs_dep"), folder + "/needs_dep.so");
  // The loaded field is what GetLoadedState must answer after the call. It is true only in the
  // last row, where the file is sound and just the function is missing.
  struct Row {
    std::string file;
    const char* function;
    std::string reason;
    bool loaded;
  };
  const std::vector<Row> rows = {
      {folder + "/pe_stub.dll", "process", "a Windows DLL", false},
      {folder + "/elf32.so", "process", "not an x86_64 ELF shared object", false},
      {folder + "/machine3.so", "process", "not an x86_64 ELF shared object", false},
      {folder + "/truncated.so", "process", "damaged", false},
      {folder + "/empty.so", "process", "damaged", false},
      {folder + "/missing.so", "process", "no such file", false},
      {folder + "/needs_dep.so", "process", "libuserlib_dep.so", false},
      {Lib("scale"), "nothing_here", "no function \"nothing_here\"", true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.file);
    for (bool embed : {false, true}) {
      // Made anew for each pass and before the component, because a refusal may be written as soon
      // as the path and function inputs fire.
      twtest::DebugCapture debug;
      CInstExternalDll* c = MakeWith(row.file, row.function);
      if (embed) {
        FeedBool(c, XP::In::kEmbed, true);
        Fire(c, XP::In::kEmbed);
        // A refused file must not count as embedded. For the row whose library does load, this
        // accepts either answer.
        EXPECT_FALSE(c->IsEmbedded() && !row.loaded);
      }
      Call(c);
      const std::string text = debug.Text();
      const std::string line = "User library \"" + row.file + "\" refused: ";
      EXPECT_NE(text.find(line), std::string::npos) << text;
      EXPECT_NE(text.find(row.reason), std::string::npos) << text;
      EXPECT_EQ(c->GetLoadedState(), row.loaded);
      EXPECT_FALSE(c->GetFunctionState());
      if (!embed) {
        // One line for the refusal, however often the component is called.
        Call(c);
        size_t count = 0;
        // Searching on from at + 1 finds each occurrence once. The line includes the file name, so
        // only refusals of this file are counted.
        for (size_t at = debug.Text().find(line); at != std::string::npos; at = debug.Text().find(line, at + 1)) ++count;
        EXPECT_EQ(count, 1u) << debug.Text();
      }
    }
  }
}

TEST_F(UserlibComponent, AFaultingFunctionIsCaughtAndNotCalledAgainUntilItsNameChanges) {
#if defined(__SANITIZE_THREAD__)
  // The thread checker delivers synchronous faults through its own handler, not the fault guard
  // under test; the plain and address-checked passes run this case.
  GTEST_SKIP() << "the fault guard is not observable under the thread checker";
#endif
  twtest::DebugCapture debug;
  CInstExternalDll* c = MakeWith(Lib("fault"), "crash");
  Rows(c, {CT_Float});
  ASSERT_TRUE(c->GetFunctionState());
  Call(c);
  EXPECT_FALSE(c->GetFunctionState());
  const std::string line = "User library \"" + Lib("fault") + "\" function \"crash\" faulted: SIGSEGV";
  EXPECT_NE(debug.Text().find(line), std::string::npos) << debug.Text();
  // Emptied so that the next check sees only the second call, which must stay silent because the
  // function is not entered again.
  debug.Clear();
  Call(c);
  EXPECT_EQ(debug.Text(), "");
  functionProbe->text = "illegal";
  Fire(c, XP::In::kFunction);
  EXPECT_TRUE(c->GetFunctionState());
  Call(c);
  EXPECT_NE(debug.Text().find("function \"illegal\" faulted: SIGILL"), std::string::npos) << debug.Text();
  // The process goes on, and so do other libraries.
  CInstExternalDll* other = MakeWith(Lib("scale"), "process");
  Rows(other, {CT_Float});
  FeedFloat(other, XP::In::kFirstRow, 4.0f);
  Fire(other, XP::In::kFirstRow);
  Call(other);
  EXPECT_FLOAT_EQ(other->R2L_GetFloat(0, XP::Out::kFirstRow), 8.0f);
}

TEST_F(UserlibComponent, AnEmbeddedLibraryTravelsInTheRecordAndRunsWithoutItsFile) {
  const std::string folder = twtest::MakeTempSubdir("userlib-embed");
  // A copy of its own, so that it can be removed later without taking the built library from the
  // other tests.
  const std::string file = folder + "/scale.so";
  std::filesystem::copy_file(Lib("scale"), file);
  CInstExternalDll* c = MakeWith(file, "process");
  Rows(c, {CT_Float});
  c->EditInputs()[XP::In::kFirstRow]->SetName("x");
  FeedBool(c, XP::In::kEmbed, true);
  Fire(c, XP::In::kEmbed);
  ASSERT_TRUE(c->IsEmbedded());
  const std::vector<uint8_t> bytes = StateBytes(c);
  // Removed after the record is taken and before it is loaded, so the new component can get the
  // library only from the image in the record. It also has no linked path or function; both come
  // from the record.
  std::filesystem::remove(file);
  auto* copy = Make<CInstExternalDll>(kExternalDllId);
  EXPECT_EQ(LoadStateBytes(copy, bytes), 0u);
  EXPECT_TRUE(copy->IsEmbedded());
  EXPECT_TRUE(copy->GetLoadedState());
  EXPECT_TRUE(copy->GetFunctionState());
  ASSERT_EQ(copy->GetRowCount(), 1);
  EXPECT_STREQ(copy->GetInputs()[XP::In::kFirstRow]->GetName().GetString(), "x");
  FeedFloat(copy, XP::In::kFirstRow, 0.25f);
  Fire(copy, XP::In::kFirstRow);
  Call(copy);
  EXPECT_FLOAT_EQ(copy->R2L_GetFloat(0, XP::Out::kFirstRow), 0.5f);
}

TEST_F(UserlibComponent, CountsAndSizesBeyondTheRecordAreRefused) {
  CInstExternalDll* c = MakeWith(Lib("scale"), "process");
  Rows(c, {CT_Float});
  std::vector<uint8_t> bytes = StateBytes(c);
  // The row count follows the two texts: the path (length byte, text) and the name.
  const size_t countAt = 1 + Lib("scale").size() + 1 + std::strlen("process");
  // A negative count, and one of 268435456 rows, far more than the few bytes left could describe.
  for (int32_t bad : {-1, 1 << 28}) {
    std::vector<uint8_t> damaged = bytes;
    std::memcpy(damaged.data() + countAt, &bad, 4);
    auto* copy = Make<CInstExternalDll>(kExternalDllId);
    EXPECT_THROW(LoadStateBytes(copy, damaged), CTextException) << bad;
  }
  // An embed section whose image is longer than what is left.
  std::vector<uint8_t> embedded = bytes;
  // Turns the closing flag from 0 to 1, so the loader expects an image. The size that follows
  // claims 1048576 bytes, but only one byte comes after it.
  embedded.back() = 1;
  for (uint8_t b : I32Bytes({1 << 20})) embedded.push_back(b);
  embedded.push_back(0x7f);
  auto* copy = Make<CInstExternalDll>(kExternalDllId);
  EXPECT_THROW(LoadStateBytes(copy, embedded), CTextException);
}

}  // namespace
