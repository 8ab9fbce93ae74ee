// Bitmap files, arrays, sample-and-hold and saving on a real engine: every format written by the
// save component and read back by an independent reader and through the bitmap-file component;
// records of every file version from fixtures written by python3 struct; sharing through the pool,
// removal and undo; hostile pictures and records.
#include <fstream>

#include "engine/runtime/BitmapPool.h"
#include "platform/mfc/CArchive.h"
#include "platform/mfc/CFile.h"
#include "platform/mfc/Exceptions.h"
#include "platform/ui/transfer/Clipboard.h"
#include "tests/support/TestSupport.h"
#include "tests/views/ViewsTestKit.h"
#include "views/pictures/InstBitmapArrays.h"
#include "views/pictures/InstBitmapFile.h"
#include "views/pictures/InstBitmapSave.h"

namespace {

std::string Fixture(const std::string& name) { return twtest::FixturePath("views/bitmaps/" + name); }

std::vector<uint8_t> FixtureBytes(const std::string& name) { return twtest::ReadFileBytes(Fixture(name)); }

// The record does not carry its version, so the caller names it, and the same component can be fed
// records of version 78, 79 or 160. An exception out of LoadState passes through to the caller,
// which the checks on records with oversized counts and lengths depend on.
void Load(CInst* inst, const std::vector<uint8_t>& bytes, int version) {
  CMemFile file(bytes.data(), bytes.size());
  CArchive ar(&file, CArchive::load);
  inst->LoadState(ar, version);
}

// Stores the component's state in a memory file and hands back the raw bytes, so that tests can
// check single byte positions or pass the record on to Load.
std::vector<uint8_t> Save(CInst* inst) {
  CMemFile file;
  {
    // The archive lives in its own block and is closed before the bytes are read, so that whatever
    // it still buffers has reached the file by then.
    CArchive ar(&file, CArchive::store);
    inst->SaveState(ar);
    ar.Close();
  }
  return file.Bytes();
}

// 32 x 16: left half magenta, right half cyan.
std::unique_ptr<Gdiplus::Bitmap> HalvesBitmap() {
  auto b = std::make_unique<Gdiplus::Bitmap>(32, 16, Gdiplus::PixelFormat32bppARGB);
  Gdiplus::Graphics g(b.get());
  Gdiplus::SolidBrush left{Gdiplus::Color(0xFFFF00FFu)}, right{Gdiplus::Color(0xFF00FFFFu)};
  g.FillRectangle(&left, 0.0f, 0.0f, 16.0f, 16.0f);
  g.FillRectangle(&right, 16.0f, 0.0f, 16.0f, 16.0f);
  return b;
}

// Inputs are added in output order, so input k of the probe stands for output k of the component.
// Triggers sent before this call are not seen, so where a test calls it decides what is counted.
ViewProbe* WatchAll(ViewsTest& t, CInst* inst) {
  ViewProbe* probe = t.NewProbe();
  for (int o = 0; o < inst->GetOutputCount(); ++o) t.Connect(inst->GetOutputAt(static_cast<int16_t>(o)), probe->AddIn(CT_Trigger));
  return probe;
}

// A non-zero exit code is reported as a failure with the tool's output, yet the output is still
// returned. ASSERT_EQ cannot stand here, because it returns without a value and so compiles only
// in void functions.
std::string RunTool(const std::vector<std::string>& argv) {
  std::string out;
  EXPECT_EQ(twtest::RunCommand(argv, &out, true), 0) << out;
  return out;
}

// The length is checked first, so a record that is too short gives false and is not read past its
// end.
bool StartsWith(const std::vector<uint8_t>& bytes, size_t at, std::initializer_list<uint8_t> prefix) {
  if (bytes.size() < at + prefix.size()) return false;
  return std::equal(prefix.begin(), prefix.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at));
}

// The first four of the eight signature bytes, enough to tell a PNG from a JPEG, which begins with
// FF D8.
constexpr std::initializer_list<uint8_t> kPngSignature = {0x89, 'P', 'N', 'G'};

}  // namespace

TEST_F(ViewsTest, SaveWritesEveryFormatAndReadsBack) {
  // Format names are matched with their case: "jpeg" writes a JPEG, while "JPEG" and "none" both
  // come out as PNG. The tolerance is per colour channel and is above zero for GIF with its
  // palette and for JPEG with its lossy coding; the other rows must read back exactly.
  struct Case {
    const char* format;
    const char* written;  // what the header says
    int tolerance;        // reading back through the bitmap-file component
  } cases[] = {{"png", "png", 0}, {"bmp", "bmp", 0},   {"tiff", "tiff", 0}, {"gif", "gif", 8},
               {"jpeg", "jpeg", 40}, {"JPEG", "png", 0}, {"none", "png", 0}};
  const std::string dir = twtest::MakeTempSubdir("bitmap-save");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    namespace In = BitmapSavePins::In;
    // A folder that does not exist yet is made first.
    const std::string path = dir + "/" + c.format + "/sub/out.img";
    // A new component per format, so the trigger count below starts from zero in each round.
    CInst* save = Make(274);
    Feed(save, In::kBitmap, CT_Bitmap)->bitmap = HalvesBitmap();
    Feed(save, In::kPath, CT_String)->text = path.c_str();
    Feed(save, In::kFormat, CT_String)->text = c.format;
    ViewProbe* watch = WatchAll(*this, save);
    save->L2R_TriggerId(NewId(), In::kSave);
    // The save runs inside the trigger call, so the file can be read straight after it.
    EXPECT_EQ(watch->triggers.size(), 1u);

    // The file is called out.img whatever the format, so the tool has to tell the format from the
    // header. The two points lie on either side of the colour border at x = 16: 1 is in the
    // magenta half, 20 in the cyan one.
    const std::string info = RunTool({"/usr/bin/python3", Fixture("image_info.py"), path, "1,1", "20,1"});
    EXPECT_EQ(info.substr(0, info.find('\n')), std::string(c.written) + " 32 16");
    if (std::string(c.written) == "bmp") {
      EXPECT_NE(info.find("1,1:FF00FF"), std::string::npos) << info;
      EXPECT_NE(info.find("20,1:00FFFF"), std::string::npos) << info;
    }
    // This also covers the rows "JPEG" and "none", because the test goes by the written format and
    // not by the requested one.
    if (std::string(c.written) == "png") {
      const std::string pixels = RunTool({"/usr/bin/python3", twtest::FixturePath("images/png_pixels.py"), path, "1,1", "20,1"});
      EXPECT_NE(pixels.find("1,1:FFFF00FF"), std::string::npos) << pixels;
      EXPECT_NE(pixels.find("20,1:FF00FFFF"), std::string::npos) << pixels;
    }

    auto* file = Make<CInstBitmapFile>(105);
    ASSERT_NE(file->LoadImageFile(path.c_str()), nullptr);
    Gdiplus::Bitmap* back = file->R2L_GetBitmap(NewId(), BitmapFilePins::Out::kBitmap);
    ASSERT_NE(back, nullptr);
    EXPECT_PIXEL_NEAR(back, 1, 1, 0xFFFF00FFu, c.tolerance);
    // Row 14 of 16 lies near the bottom, so the lower rows are checked as well as the upper ones.
    EXPECT_PIXEL_NEAR(back, 20, 14, 0xFF00FFFFu, c.tolerance);
  }
}

TEST_F(ViewsTest, SaveWithoutABitmapDoesNothing) {
  namespace In = BitmapSavePins::In;
  const std::string path = twtest::MakeTempSubdir("bitmap-save-none") + "/x/out.png";
  CInst* save = Make(274);
  Feed(save, In::kPath, CT_String)->text = path.c_str();
  ViewProbe* watch = WatchAll(*this, save);
  save->L2R_TriggerId(NewId(), In::kSave);
  EXPECT_TRUE(watch->triggers.empty());
  // Opening the file for reading fails when it was not written, so good() is false here.
  EXPECT_FALSE(std::ifstream(path).good());
}

TEST_F(ViewsTest, BitmapFileRefusesHostilePictures) {
  for (const char* name : {"garbage.bin", "truncated.png", "huge_header.png", "palette_count.bmp", "missing.png"}) {
    SCOPED_TRACE(name);
    auto* file = Make<CInstBitmapFile>(105);
    // A valid picture is loaded first, so the null bitmap and zero sizes below prove that a failed
    // load drops the old picture and not merely that there was none.
    ASSERT_NE(file->LoadImageFile(Fixture("picture.png").c_str()), nullptr);
    // The probe is connected after the valid load, so the triggers of that load are not counted.
    // The failed load has to stay silent even though the outputs change to null and 0.
    ViewProbe* watch = WatchAll(*this, file);
    // Capturing begins after the valid load too, so the text holds what the refused picture
    // caused.
    twtest::DebugCapture debug;
    EXPECT_EQ(file->LoadImageFile(Fixture(name).c_str()), nullptr);
    EXPECT_EQ(file->R2L_GetBitmap(NewId(), BitmapFilePins::Out::kBitmap), nullptr);
    EXPECT_EQ(file->R2L_GetInt(NewId(), BitmapFilePins::Out::kWidth), 0);
    EXPECT_EQ(file->R2L_GetInt(NewId(), BitmapFilePins::Out::kHeight), 0);
    EXPECT_TRUE(watch->triggers.empty());
    // The message is expected for files that exist but cannot be decoded. The missing file is left
    // out of this check.
    if (std::string(name) != "missing.png") {
      EXPECT_NE(debug.Text().find("not an image"), std::string::npos);
    }
  }
}

TEST_F(ViewsTest, BitmapFileRecordsOfEveryVersion) {
  struct Case {
    const char* fixture;
    int version;
    bool picture;
  } cases[] = {{"file_v78.bin", 78, true},          {"file_v79_embedded.bin", 79, true},
               {"file_v79_pooled.bin", 79, true},   {"file_v79_nopicture.bin", 79, false},
               {"file_v160.bin", 160, true}};
  CBitmapPool& pool = synth->GetBitmapPool();
  CMemFile poolFile;
  {  // The pool as the engine reads it ahead of the components: one picture.
    const std::vector<uint8_t> png = FixtureBytes("picture.png");
    CArchive ar(&poolFile, CArchive::store);
    // Pool layout: a 32-bit entry count, then for the one entry a 32-bit length followed by its
    // PNG bytes.
    ar << int32_t{1} << static_cast<int32_t>(png.size());
    ar.Write(png.data(), static_cast<unsigned>(png.size()));
    ar.Close();
  }
  {
    CMemFile in(poolFile.GetData(), poolFile.GetLength());
    CArchive ar(&in, CArchive::load);
    // The pool has to be filled before the components load, because the pooled record names its
    // picture by a position in this pool.
    pool.Load(ar, 160);
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fixture);
    auto* file = Make<CInstBitmapFile>(105);
    Load(file, FixtureBytes(c.fixture), c.version);
    Gdiplus::Bitmap* b = file->R2L_GetBitmap(NewId(), BitmapFilePins::Out::kBitmap);
    // An assertion on equality covers both kinds of row. For the record without a picture b is
    // null, and the next line leaves the round before b is used.
    ASSERT_EQ(b != nullptr, c.picture);
    if (!b) continue;
    // picture.png is 3 x 2 pixels, so (0, 0) and (2, 1) are its opposite corners. Checking both
    // finds a wrong row length or a swapped width and height.
    EXPECT_EQ(file->R2L_GetInt(NewId(), BitmapFilePins::Out::kWidth), 3);
    EXPECT_EQ(file->R2L_GetInt(NewId(), BitmapFilePins::Out::kHeight), 2);
    EXPECT_PIXEL_NEAR(b, 0, 0, 0xFFFF0000u, 0);
    EXPECT_PIXEL_NEAR(b, 2, 1, 0xFFFFFF00u, 0);
    // Embedded pictures equal to the pooled one share its entry.
    EXPECT_EQ(pool.IndexOf(file->GetEntry()), 0);
  }
  // Four of the five records brought a picture, two of them checked above to sit at position 0
  // like the rest, so no load has added a second entry.
  EXPECT_EQ(pool.GetCount(), 1);

  // Lengths beyond the record fail the load before anything is allocated.
  auto* file = Make<CInstBitmapFile>(105);
  // The version has to be 79, the one whose record layout this fixture follows. The exception
  // leaves the component made but without a picture.
  EXPECT_ANY_THROW(Load(file, FixtureBytes("file_huge_length.bin"), 79));
}

TEST_F(ViewsTest, BitmapFileStoresAPositionOnlyInAFileWithThePool) {
  auto* a = Make<CInstBitmapFile>(105);
  auto* b = Make<CInstBitmapFile>(105);
  ASSERT_NE(a->LoadImageFile(Fixture("picture.png").c_str()), nullptr);
  ASSERT_NE(b->LoadImageFile(Fixture("picture.png").c_str()), nullptr);
  CBitmapPool& pool = synth->GetBitmapPool();
  // Loading the same file twice gives one shared entry, with one reference for each of the two
  // components.
  EXPECT_EQ(a->GetEntry(), b->GetEntry());
  EXPECT_EQ(a->GetEntry()->GetRefCount(), 2);

  // Outside a schematic save (a module file, a copy): the picture as PNG.
  std::vector<uint8_t> bytes = Save(a);
  // Seven bytes precede the picture: two for the properties, one flag that says embedded or
  // pooled, and four more. The length is asserted because the lines below index into the vector.
  ASSERT_GE(bytes.size(), 7u);
  EXPECT_EQ(bytes[0], 0);  // property mode off
  EXPECT_EQ(bytes[1], 0);  // no property items
  EXPECT_EQ(bytes[2], 0);  // embedded
  EXPECT_TRUE(StartsWith(bytes, 7, kPngSignature));

  // While the engine writes its pool: both store the same position, the pool one picture.
  pool.BeginSave();
  CMemFile poolFile;
  {
    CArchive ar(&poolFile, CArchive::store);
    pool.Save(ar);
    ar.Close();
  }
  // Two property bytes of 0, the flag 1 for pooled, then the position 0 as a 32-bit number. Both
  // components must give these same bytes, since they share the entry.
  const std::vector<uint8_t> expected = {0, 0, 1, 0, 0, 0, 0};
  EXPECT_EQ(Save(a), expected);
  EXPECT_EQ(Save(b), expected);
  // With references switched off the picture is embedded even though the pool is being saved. The
  // switch is set back right after the one call, since it does not belong to a component and would
  // go on to affect later saves.
  SetBitmapPoolRefsAllowed(false);
  bytes = Save(a);
  SetBitmapPoolRefsAllowed(true);
  pool.EndSave();
  EXPECT_EQ(bytes[2], 0);
  EXPECT_TRUE(StartsWith(bytes, 7, kPngSignature));
  // The count is a little-endian 32-bit number, so its lowest byte comes first.
  EXPECT_EQ(poolFile.Bytes()[0], 1);  // one entry

  // Loaded back from the module-file form it reuses the entry with equal pixels.
  auto* c = Make<CInstBitmapFile>(105);
  // These bytes are the embedded form, which holds no pool position. The entry can therefore be
  // found only by comparing the picture with what the pool holds.
  Load(c, bytes, 160);
  EXPECT_EQ(c->GetEntry(), a->GetEntry());
}

TEST_F(ViewsTest, BitmapFileRemovalAndUndoKeepThePicture) {
  auto* file = Make<CInstBitmapFile>(105);
  // The raw pointer stays usable through the whole test because the pool keeps the entry after its
  // last reference is gone.
  CPooledBitmap* entry = file->LoadImageFile(Fixture("second.png").c_str());
  ASSERT_NE(entry, nullptr);
  file->DetachLinks();
  EXPECT_EQ(file->GetEntry(), nullptr);
  EXPECT_EQ(entry->GetRefCount(), 0);  // kept by the editor's pool until a purge
  // Reattaching takes the reference back on the very same entry: the count goes from 0 to 1 and
  // the file is not read again.
  file->ReattachLinks();
  EXPECT_EQ(file->GetEntry(), entry);
  EXPECT_EQ(entry->GetRefCount(), 1);
  Gdiplus::Bitmap* b = file->R2L_GetBitmap(NewId(), 0);
  ASSERT_NE(b, nullptr);
  EXPECT_PIXEL_NEAR(b, 1, 0, 0xFF00FFFFu, 0);
}

TEST_F(ViewsTest, BitmapFileClearAndPaste) {
  namespace In = BitmapFilePins::In;
  auto* file = Make<CInstBitmapFile>(105);
  ViewProbe* watch = WatchAll(*this, file);
  // The clipboard is shared by all tests in the process, so it is emptied before the first paste
  // and again at the end.
  Clipboard::Clear();
  file->L2R_TriggerId(NewId(), In::kPaste);  // nothing on the clipboard: no change
  EXPECT_TRUE(watch->triggers.empty());
  // The bytes of a PNG file are put under the component's own clipboard format, and the paste has
  // to decode them.
  Clipboard::SetData(CInstBitmapFile::PictureClipboardFormat(), FixtureBytes("picture.png"));
  file->L2R_TriggerId(NewId(), In::kPaste);
  ASSERT_NE(file->R2L_GetBitmap(NewId(), 0), nullptr);
  EXPECT_PIXEL_NEAR(file->R2L_GetBitmap(NewId(), 0), 1, 0, 0xFF00FF00u, 0);
  ASSERT_EQ(watch->triggers.size(), 3u);
  EXPECT_EQ(watch->triggers[0].second, watch->triggers[2].second);  // one id for all three
  file->L2R_TriggerId(NewId(), In::kClear);
  EXPECT_EQ(file->R2L_GetBitmap(NewId(), 0), nullptr);
  // Clearing announces the change on the same three outputs as the paste did: 3 + 3 = 6.
  EXPECT_EQ(watch->triggers.size(), 6u);
  Clipboard::Clear();
}

TEST_F(ViewsTest, ArrayLoadsSlotsAndKeepsPositionsThroughItsRecord) {
  namespace In = BitmapArrayPins::In;
  auto* array = Make<CInstBitmapArray>(269);
  Feed(array, In::kPath, CT_String)->text = Fixture("picture.png").c_str();
  ViewProbe* index = FeedInt(array, In::kIndex, -1);
  ViewProbe* format = FeedString(array, In::kFormat, "png");
  ViewProbe* watch = WatchAll(*this, array);

  array->L2R_TriggerId(NewId(), In::kLoad);  // a negative slot is ignored
  EXPECT_TRUE(array->Slots().empty());
  EXPECT_TRUE(watch->triggers.empty());

  index->number = 3;
  array->L2R_TriggerId(NewId(), In::kLoad);
  // Storing into slot 3 of an empty array grows it to 3 + 1 = 4 slots, and the slots before it
  // become null positions.
  ASSERT_EQ(array->Slots().size(), 4u);
  EXPECT_EQ(array->Slots()[0], nullptr);
  ASSERT_NE(array->Slots()[3], nullptr);
  EXPECT_PIXEL_NEAR(array->Slots()[3], 2, 0, 0xFF0000FFu, 0);
  EXPECT_EQ(watch->triggers.size(), 2u);

  std::vector<uint8_t> record = Save(array);
  ASSERT_GE(record.size(), 12u);
  // The record is a 32-bit slot count, then one marker byte per slot. Bytes 4 to 6 are the absent
  // slots 0 to 2 and byte 7 marks slot 3 as present. Four more bytes follow that marker, so its
  // picture starts at byte 12.
  EXPECT_EQ(record[0], 4);
  EXPECT_EQ(record[4], 0);
  EXPECT_EQ(record[5], 0);
  EXPECT_EQ(record[6], 0);
  EXPECT_EQ(record[7], 1);
  EXPECT_TRUE(StartsWith(record, 12, kPngSignature));

  // Storage formats: "none" writes absent markers only, "jpeg" JPEG, "JPEG" PNG.
  format->text = "none";
  // Four bytes of count and four markers of 0 make eight bytes. The number of slots survives, but
  // the picture in slot 3 is written as absent. The array itself is not changed, as the next saves
  // show.
  EXPECT_EQ(Save(array), (std::vector<uint8_t>{4, 0, 0, 0, 0, 0, 0, 0}));
  format->text = "jpeg";
  // The format input is read at each save, so the same bitmap gives another record without being
  // loaded again.
  EXPECT_TRUE(StartsWith(Save(array), 12, {0xFF, 0xD8}));
  format->text = "JPEG";
  EXPECT_TRUE(StartsWith(Save(array), 12, kPngSignature));

  // A python3-written record: absent slots stay empty positions.
  auto* loaded = Make<CInstBitmapArray2>(280);
  // Here the other array component, 280, reads the record, with its slots 1 and 3 filled and 0 and
  // 2 absent.
  Load(loaded, FixtureBytes("array.bin"), 160);
  ASSERT_EQ(loaded->Slots().size(), 4u);
  EXPECT_EQ(loaded->Slots()[0], nullptr);
  EXPECT_EQ(loaded->Slots()[2], nullptr);
  ASSERT_NE(loaded->Slots()[1], nullptr);
  ASSERT_NE(loaded->Slots()[3], nullptr);
  EXPECT_EQ(loaded->Slots()[3]->GetWidth(), 2u);

  for (const char* hostile : {"array_huge_count.bin", "array_huge_length.bin"}) {
    auto* bad = Make<CInstBitmapArray>(269);
    // Both a slot count and a picture length that the record cannot hold must end in an exception.
    EXPECT_ANY_THROW(Load(bad, FixtureBytes(hostile), 160)) << hostile;
  }

  array->L2R_TriggerId(NewId(), In::kClear);
  EXPECT_TRUE(array->Slots().empty());
}

TEST_F(ViewsTest, GetAtCopiesASlotAndKeepsItsCopyOtherwise) {
  auto* array = Make<CInstBitmapArray2>(280);
  namespace AIn = BitmapArraySetPins::In;
  ViewProbe* source = Feed(array, AIn::kBitmap, CT_Bitmap);
  source->bitmap = HalvesBitmap();
  ViewProbe* slot = FeedInt(array, AIn::kIndex, 1);
  array->L2R_TriggerId(NewId(), AIn::kSet);
  // The source bitmap is destroyed right after the first set. Slot 1 is still read further down,
  // so the array must have taken a copy of its own.
  source->bitmap.reset();
  slot->number = 2;
  array->L2R_TriggerId(NewId(), AIn::kSet);  // no bitmap: an empty slot
  ASSERT_EQ(array->Slots().size(), 3u);
  EXPECT_EQ(array->Slots()[2], nullptr);

  namespace In = BitmapGetAtPins::In;
  CInst* get = Make(270);
  Connect(array->GetOutputAt(BitmapArraySetPins::Out::kArray), get->GetInput(In::kArray));
  ViewProbe* index = FeedInt(get, In::kIndex, 1);
  ViewProbe* watch = WatchAll(*this, get);
  get->L2R_TriggerId(NewId(), In::kTrigger);
  Gdiplus::Bitmap* copy = get->R2L_GetBitmap(NewId(), 0);
  ASSERT_NE(copy, nullptr);
  // A different pointer shows that the component holds a copy and not the array's own bitmap.
  EXPECT_NE(copy, array->Slots()[1]);
  EXPECT_PIXEL_NEAR(copy, 20, 3, 0xFF00FFFFu, 0);
  EXPECT_EQ(get->R2L_GetInt(NewId(), 1), 32);
  EXPECT_EQ(get->R2L_GetInt(NewId(), 2), 16);
  EXPECT_EQ(watch->triggers.size(), 2u);
  // The array has three slots: -1 lies before the first, 2 is an empty slot and 3 is one past the
  // end. In each case the earlier copy stays, down to the same pointer, and the trigger count
  // remains 2.
  for (int bad : {-1, 2, 3}) {
    index->number = bad;
    get->L2R_TriggerId(NewId(), In::kTrigger);
    EXPECT_EQ(get->R2L_GetBitmap(NewId(), 0), copy) << bad;
  }
  EXPECT_EQ(watch->triggers.size(), 2u);
}

TEST_F(ViewsTest, SampleAndHoldKeepsACopyAndStoresIt) {
  namespace In = BitmapHoldPins::In;
  CInst* hold = Make(281);
  ViewProbe* source = Feed(hold, In::kBitmap, CT_Bitmap);
  source->bitmap = HalvesBitmap();
  ViewProbe* format = FeedString(hold, In::kFormat, "png");
  hold->L2R_TriggerId(NewId(), In::kSample);
  // The source goes away before the first read, so what comes out below can only be the
  // component's own copy.
  source->bitmap.reset();
  Gdiplus::Bitmap* held = hold->R2L_GetBitmap(NewId(), 0);
  ASSERT_NE(held, nullptr);
  const std::vector<uint8_t> record = Save(hold);
  // Byte 0 is 1 when a bitmap follows. Four more bytes come after it, which puts the picture at
  // byte 5.
  EXPECT_EQ(record[0], 1);
  EXPECT_TRUE(StartsWith(record, 5, kPngSignature));
  CInst* again = Make(281);
  Load(again, record, 160);
  ASSERT_NE(again->R2L_GetBitmap(NewId(), 0), nullptr);
  EXPECT_PIXEL_NEAR(again->R2L_GetBitmap(NewId(), 0), 3, 3, 0xFFFF00FFu, 0);
  format->text = "none";
  // With "none" the record is a single 0 although a bitmap is still held. The braces make a vector
  // with one byte of value 0, not one of length 0.
  EXPECT_EQ(Save(hold), std::vector<uint8_t>{0});
  hold->L2R_TriggerId(NewId(), In::kSample);  // nothing on the input: nothing held
  EXPECT_EQ(hold->R2L_GetBitmap(NewId(), 0), nullptr);
}
