// Drop target, key state and show-cursor components: extension filtering with the normalised
// pieces, folders, the most-files limit, the over flag through drag-over, leave and drop as the
// panel delivers them; key texts against the window system's key state; the shared shown flag.
#include <filesystem>
#include <tuple>

#include "platform/ui/window/Cursor.h"
#include "platform/ui/window/Pointer.h"
#include "platform/ui/window/Window.h"
#include "platform/ui/window/WindowMessages.h"
#include "tests/views/MouseInputTestKit.h"
#include "views/input/InstCursor.h"
#include "views/input/InstDroppedFiles.h"
#include "views/input/InstKeyState.h"

namespace {

namespace Drop = MouseDropFilesPins;

// Puts one drop component under the panel and keeps the probes that feed its area, extension list,
// folder flag and file limit. The tests change a probe's field without triggering it, so they rely
// on the component reading these inputs afresh when it filters files or gets an event.
class DroppedFilesTest : public MouseInputTest {
 public:
  DroppedFilesTest() {
    // The process id in the name keeps test processes running at the same time out of each other's
    // folder.
    folder = std::filesystem::temp_directory_path() / ("tw-drop-" + std::to_string(::getpid()));
    // The filter needs a real directory on disk to recognise a folder. This one's name ends like a
    // file with the extension ".d", so the name alone does not give it away.
    std::filesystem::create_directories(folder / "sounds.d");
    drop = Below<CInstMouseDropFiles>(662);
    areaFeed = FeedArea(drop, Drop::In::kArea, Gdiplus::RectF(0, 0, 10, 10));
    extensions = FeedString(drop, Drop::In::kExtensions, "");
    folders = FeedBool(drop, Drop::In::kAcceptFolders, false);
    most = FeedInt(drop, Drop::In::kMostFiles, 0);
  }
  ~DroppedFilesTest() override {
    std::error_code error;
    // The error_code overload reports a file system failure without throwing; an exception leaving
    // a destructor would end the whole test process.
    std::filesystem::remove_all(folder, error);
  }
  // Calls the filter directly, past the panel and the area check, with a new trigger id each time.
  // The order of the result is kept, so the cases can compare whole lists.
  std::vector<std::string> Filter(std::vector<CString> files) {
    CGuiMouseEvent event;
    event.droppedFiles = std::move(files);
    std::vector<std::string> result;
    for (const CString& f : drop->FilterFiles(NewId(), event)) result.push_back(f.GetString());
    return result;
  }
  CString FolderPath() const { return CString((folder / "sounds.d").string().c_str()); }

  std::filesystem::path folder;
  CInstMouseDropFiles* drop = nullptr;
  ViewProbe* areaFeed = nullptr;
  ViewProbe* extensions = nullptr;
  ViewProbe* folders = nullptr;
  ViewProbe* most = nullptr;
};

TEST_F(DroppedFilesTest, ExtensionPiecesNormaliseToTheSameEntry) {
  const std::pair<const char*, const char*> pieces[] = {
      {"*.wav", ".wav"}, {".wav", ".wav"}, {"wav", ".wav"}, {"*.*", "."}, {" <a>|\\/b.*?\";,:c", ".abc"},
  };
  // The last piece shows the stripping: blanks, brackets, slashes, wildcards, dots, quotes and
  // separators go, "abc" remains and gets one dot in front. "*.*" loses everything and leaves the
  // bare dot.
  for (auto [piece, expected] : pieces)
    EXPECT_STREQ(CInstMouseDropFiles::NormalizeExtension(piece).GetString(), expected) << piece;
}

TEST_F(DroppedFilesTest, FilterKeepsMatchingFilesFoldersAndTheMostFilesLimit) {
  const CString dir = FolderPath();
  // The test creates just the folder; the other paths are plain names, so the filter has to take a
  // path that is no folder as a file without asking that it exist.
  const std::vector<CString> files = {"/a/Kick.WAV", "/a/snare.mp3", "/a/notes.txt", dir, "/a/noext", "/a.b/readme"};
  const std::string dirText = dir.GetString();
  // (extension list, accept folders, most files, result)
  const std::tuple<const char*, bool, int, std::vector<std::string>> cases[] = {
      {"wav, MP3", false, 9, {"/a/Kick.WAV", "/a/snare.mp3"}},
      {"wav, MP3", true, 9, {"/a/Kick.WAV", "/a/snare.mp3", dirText}},
      {"  ", false, 9, {"/a/Kick.WAV", "/a/snare.mp3", "/a/notes.txt", "/a/noext", "/a.b/readme"}},
      {"", true, 3, {"/a/Kick.WAV", "/a/snare.mp3", "/a/notes.txt"}},
      {"*.*", false, 9, {}},
      {"b", false, 9, {}},  // the only dot of "/a.b/readme" lies in a folder name: ".b/readme" is no ".b"
      {"txt\r\nwav", false, 9, {"/a/Kick.WAV", "/a/notes.txt"}},
      {"wav, mp3", false, 1, {"/a/Kick.WAV"}},
      {"wav, mp3", false, 0, {"/a/Kick.WAV"}},
      {"wav, mp3", false, -4, {"/a/Kick.WAV"}},
  };
  // Results follow the order of the dropped files, not of the list: "txt\r\nwav" still gives
  // Kick.WAV before notes.txt. An accepted folder passes whatever the extensions say, and limits
  // of 0 and -4 act as 1. With a limit of 3 the first three files use it up before the folder's
  // turn comes.
  for (const auto& [list, acceptFolders, limit, expected] : cases) {
    extensions->text = list;
    folders->flag = acceptFolders;
    most->number = limit;
    EXPECT_EQ(Filter(files), expected) << "'" << list << "' folders " << acceptFolders << " most " << limit;
  }
  // Only a path ending with a dot matches a lone dot.
  extensions->text = "*.*";
  EXPECT_EQ(Filter({"/a/b.", "/a/b.c"}), std::vector<std::string>({"/a/b."}));
}

TEST_F(DroppedFilesTest, DragOverThenDropFiresInOrderAndLeavingClearsTheFlag) {
  extensions->text = "wav";
  ViewProbe* fired = Watch(drop, {Drop::Out::kFiles, Drop::Out::kX, Drop::Out::kY, Drop::Out::kOver, Drop::Out::kDropped});
  const std::vector<CString> files = {"/x/a.txt", "/x/b.wav"};
  // One matching file among those dragged is enough for the event to count as handled.
  EXPECT_TRUE(Send(GMEK_FilesDragOver, 2, 3, 0, files).handled);
  EXPECT_EQ(Fired(fired), std::vector<int>({Drop::Out::kFiles, Drop::Out::kX, Drop::Out::kY, Drop::Out::kOver}));
  EXPECT_TRUE(drop->R2L_GetBoolean(NewId(), Drop::Out::kOver));
  fired->triggers.clear();
  Send(GMEK_FilesDragOver, 4, 5, 0, files);  // already over: position only
  EXPECT_EQ(Fired(fired), std::vector<int>({Drop::Out::kX, Drop::Out::kY}));
  fired->triggers.clear();
  // The drop filters the files again and moves the position first, then fires the drop output, and
  // clears the over flag last. A chain started by the drop output can therefore read the new list
  // and position.
  Send(GMEK_FilesDropped, 4, 6, 0, files);
  EXPECT_EQ(Fired(fired), std::vector<int>({Drop::Out::kFiles, Drop::Out::kX, Drop::Out::kY, Drop::Out::kDropped, Drop::Out::kOver}));
  EXPECT_FALSE(drop->R2L_GetBoolean(NewId(), Drop::Out::kOver));
  const StringArray* list = drop->R2L_GetStringArray(NewId(), Drop::Out::kFiles);
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->size(), 1u);
  EXPECT_STREQ((*list)[0].GetString(), "/x/b.wav");
  EXPECT_FLOAT_EQ(drop->R2L_GetFloat(NewId(), Drop::Out::kY), 6.0f);
  // All outputs of one event share one id.
  EXPECT_EQ(fired->triggers.front().second, fired->triggers.back().second);

  fired->triggers.clear();
  Send(GMEK_FilesDragOver, 1, 1, 0, files);
  fired->triggers.clear();
  // Leaving fires the over output alone: the position outputs stay quiet although the event
  // carries one.
  EXPECT_TRUE(Send(GMEK_FilesLeft, 1, 1).handled);
  EXPECT_EQ(Fired(fired), std::vector<int>({Drop::Out::kOver}));
  // Files the filter refuses count as outside; without an Area nothing is accepted.
  fired->triggers.clear();
  // The flag is already clear after the leave, so a refused drop has nothing to change and must
  // fire no output.
  EXPECT_FALSE(Send(GMEK_FilesDropped, 1, 1, 0, {"/x/a.txt"}).handled);
  areaFeed->hasArea = false;
  EXPECT_FALSE(Send(GMEK_FilesDropped, 1, 1, 0, files).handled);
  EXPECT_TRUE(fired->triggers.empty());
}

TEST(KeyStateTest, KeyTextsNameVirtualKeys) {
  // (text, virtual key; 0 or below: none)
  const std::pair<const char*, int> cases[] = {
      {"65", 65}, {"a", 65}, {"A", 65}, {"ctrl+shift", 17}, {"Control", 17}, {"shift", 16}, {"alt", 18},
      {"0", 0},   {"-5", -1}, {"", 0},   {"1", 1},          {"!", '1'},       {"?", 0xBF},   {";", -1},
      {"\x80", -257},
  };
  // Numeric text is the key code itself, so "1" means code 1, while "!" names the key of the digit
  // '1', code 49. In "ctrl+shift" the result is the control key alone.
  for (auto [text, key] : cases) {
    const int got = CInstIsKeyPressed::VirtualKeyOf(text);
    // For texts that name no key just the sign is checked; the negative numbers in the table are
    // not compared.
    if (key > 0) {
      EXPECT_EQ(got, key) << text;
    } else {
      EXPECT_LE(got, 0) << text;
    }
  }
}

TEST_F(MouseInputTest, KeyStateReadsTheKeyWhenPulledAndPollFiresWithTheSameId) {
  auto* key = Make<CInstIsKeyPressed>(253);
  ViewProbe* text = FeedString(key, IsKeyPressedPins::In::kKey, "a");
  ViewProbe* fired = Watch(key, {IsKeyPressedPins::Out::kPressed});
  const TriggerId id = NewId();
  key->L2R_TriggerId(id, IsKeyPressedPins::In::kPoll);
  ASSERT_EQ(fired->triggers.size(), 1u);
  EXPECT_EQ(fired->triggers[0].second, id);
  // The poll above is over, yet the next read sees the key down: the output looks up the key state
  // at each pull and does not keep the polled result.
  WindowSystem::Instance().DispatchKey(WM_KEYDOWN, 'A');
  EXPECT_TRUE(key->R2L_GetBoolean(NewId(), 0));
  // The key A is still down here, so false comes from the text naming no key. Text "65" then finds
  // the same held key again.
  text->text = "-5";
  EXPECT_FALSE(key->R2L_GetBoolean(NewId(), 0));
  text->text = "65";
  EXPECT_TRUE(key->R2L_GetBoolean(NewId(), 0));
  // Besides being checked, the release leaves the shared window system without a held key for
  // later tests.
  WindowSystem::Instance().DispatchKey(WM_KEYUP, 'A');
  EXPECT_FALSE(key->R2L_GetBoolean(NewId(), 0));
}

TEST_F(MouseInputTest, ShowCursorComponentsShareOneShownFlag) {
  SetCursorPos(30, 40);
  // The system keeps a counter, not a flag, so the test compares with the starting count instead
  // of assuming a fixed number.
  const int start = GetCursorShowCount();
  auto* hider = Make<CInstShowCursor>(329);
  auto* shower = Make<CInstShowCursor>(329);
  ViewProbe* hide = FeedBool(hider, ShowCursorPins::In::kShow, false);
  FeedBool(hider, ShowCursorPins::In::kRestorePosition, true);
  ViewProbe* show = FeedBool(shower, ShowCursorPins::In::kShow, true);
  hide->GetOutputAt(0)->Trigger(NewId());
  EXPECT_EQ(GetCursorShowCount(), start - 1);
  hide->GetOutputAt(0)->Trigger(NewId());  // already hidden: balanced
  EXPECT_EQ(GetCursorShowCount(), start - 1);
  EXPECT_FALSE(CInstShowCursor::IsCursorShown());
  SetCursorPos(90, 90);
  // A different component undoes the hiding. One show is enough after two hide triggers, because
  // the second hide left the counter alone.
  show->GetOutputAt(0)->Trigger(NewId());
  EXPECT_EQ(GetCursorShowCount(), start);
  // Hide again; a new component marks the cursor shown whatever its real state.
  hide->GetOutputAt(0)->Trigger(NewId());
  EXPECT_EQ(GetCursorShowCount(), start - 1);
  Make<CInstShowCursor>(329);
  EXPECT_TRUE(CInstShowCursor::IsCursorShown());
  // The flag already says shown, so this trigger does nothing and the counter stays one too low.
  show->GetOutputAt(0)->Trigger(NewId());
  EXPECT_EQ(GetCursorShowCount(), start - 1);
  // Raises the process-wide counter directly to its starting value, as the components no longer
  // would, so later tests find it balanced.
  ShowCursor(true);
}

}  // namespace
