// The message box, file and folder dialog and button trigger components on a real engine:
// scripted answers from the message-box and file-dialog recorders, the filter rule table, the
// proposed names, the initial folder against the schematic folder, and OK as an undoable change.
#include <future>
#include <optional>

#include "catalogue/PrimitiveParts.h"
#include "engine/core/GuiMouseEvent.h"
#include "engine/modules/InstWirelessIn.h"
#include "engine/panels/PropertyItems.h"
#include "engine/moduletypes/WirelessTypes.h"
#include "engine/runtime/EngineFolders.h"
#include "platform/base/UiThread.h"
#include "platform/mfc/CArchive.h"
#include "platform/mfc/CFile.h"
#include "platform/ui/dialogs/ColorDialog.h"
#include "platform/ui/dialogs/FileDialogs.h"
#include "platform/ui/dialogs/MessageBox.h"
#include "tests/views/DialogTestKit.h"
#include "views/dialogs/InstButtonTrigger.h"
#include "views/dialogs/InstColorDialog.h"
#include "views/dialogs/InstFileDialog.h"
#include "views/dialogs/InstMessageBox.h"

namespace {

class DialogTest : public ViewsTest {
 protected:
  // The base constructor has already made synth, so the window can be set here.
  DialogTest() { synth->SetSchematicWindow(&window); }
  // The window is a member of this class and is destroyed before the base destructor drops the
  // engine, so the engine must let go of it first.
  ~DialogTest() override { synth->SetSchematicWindow(nullptr); }

  TestSchematicWindow window;
  UndoStackHooks undo;
};

// --- Message box -------------------------------------------------------------------------------

TEST_F(DialogTest, MessageBoxAnswersAndStyles) {
  struct Case {
    int32_t buttons, icon;
    int answer;
    unsigned style;
    bool accepted;
  };
  // Button value 1 gives OK/Cancel and 2 gives Yes/No; icons 1 to 4 give information, question,
  // warning and error. The answers IDYES and IDOK count as accepted, IDNO and IDCANCEL do not.
  const Case cases[] = {
      {2, 2, IDNO, MB_YESNO | MB_ICONQUESTION, false},
      {2, 1, IDYES, MB_YESNO | MB_ICONINFORMATION, true},
      {1, 3, IDCANCEL, MB_OKCANCEL | MB_ICONWARNING, false},  // closed with Escape
      {1, 4, IDOK, MB_OKCANCEL | MB_ICONERROR, true},
      {9, 7, IDOK, MB_OK, true},                               // unknown values: a plain OK box
  };
  for (const Case& c : cases) {
    // A new recorder for each case keeps its list at one box, so index 0 is the box of this case.
    MessageBoxRecorder boxes;
    auto* box = Make<CInstMsgBox>(18);
    FeedString(box, MsgBoxPins::In::kText, "Save?");
    FeedInt(box, MsgBoxPins::In::kButtons, c.buttons);
    FeedInt(box, MsgBoxPins::In::kIcon, c.icon);
    OutputRecorder outputs(*this, box);
    // The answer has to be queued before the trigger, because the box is answered inside the
    // L2R_TriggerId call.
    boxes.QueueAnswer(c.answer);
    const TriggerId id = NewId();
    box->L2R_TriggerId(id, MsgBoxPins::In::kShow);
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].type, c.style) << c.buttons << "/" << c.icon;
    EXPECT_EQ(boxes.Boxes()[0].text, "Save?");
    // The output fires with the very id that came in, not with a new one, so what follows belongs
    // to the same trigger.
    EXPECT_EQ(outputs.Ids(), std::vector<TriggerId>{id});
    EXPECT_EQ(box->R2L_GetBoolean(NewId(), MsgBoxPins::Out::kAccepted), c.accepted);
  }
}

TEST_F(DialogTest, MessageBoxCaptionAndWhenNoBoxIsShown) {
  MessageBoxRecorder boxes;
  auto* box = Make<CInstMsgBox>(18);
  EXPECT_TRUE(box->R2L_GetBoolean(NewId(), 0));  // OK before any box
  FeedInt(box, MsgBoxPins::In::kButtons, 2);
  OutputRecorder outputs(*this, box);
  boxes.QueueAnswer(IDNO);
  box->L2R_TriggerId(NewId(), MsgBoxPins::In::kShow);
  box->L2R_TriggerId(NewId(), MsgBoxPins::In::kText);  // other inputs show nothing
  // The caption is linked only after the first box, so one component shows the unlinked, the empty
  // and the filled case in turn.
  ViewProbe* caption = FeedString(box, MsgBoxPins::In::kCaption, "");
  box->L2R_TriggerId(NewId(), MsgBoxPins::In::kShow);
  caption->text = "Title";
  box->L2R_TriggerId(NewId(), MsgBoxPins::In::kShow);
  // Four triggers were sent, but the one on the text input opened nothing, which leaves three
  // boxes.
  ASSERT_EQ(boxes.Boxes().size(), 3u);
  EXPECT_EQ(boxes.Boxes()[0].caption, "Tarnwick");  // unlinked: the product name
  EXPECT_EQ(boxes.Boxes()[1].caption, "");          // linked and empty stays empty
  EXPECT_EQ(boxes.Boxes()[2].caption, "Title");

  // Without a schematic window: no box, the last answer stands, the output still fires.
  boxes.QueueAnswer(IDNO);
  // This fourth box is answered No, which gives the part without a window a known last answer to
  // keep.
  box->L2R_TriggerId(NewId(), MsgBoxPins::In::kShow);
  EXPECT_FALSE(box->R2L_GetBoolean(NewId(), 0));
  synth->SetSchematicWindow(nullptr);
  // Drops the firings recorded so far, so the last check sees only the trigger sent without a
  // window.
  outputs.Take();
  // This Yes is there to stay unused: if a box were shown after all, the accepted value would turn
  // true and the check below would fail.
  boxes.QueueAnswer(IDYES);
  box->L2R_TriggerId(NewId(), MsgBoxPins::In::kShow);
  EXPECT_EQ(boxes.Boxes().size(), 4u);
  EXPECT_FALSE(box->R2L_GetBoolean(NewId(), 0));
  EXPECT_EQ(outputs.Take(), std::vector<int>{0});
}

// A box asked for off the UI thread answers its default at once and is shown later.
TEST_F(DialogTest, MessageBoxOffTheUiThreadAnswersItsDefaultAndIsPosted) {
  // Reports that the caller is never on the UI thread and keeps posted work instead of running it,
  // so the test decides when the box appears.
  struct PostingDispatcher : IUiThreadDispatcher {
    bool IsUiThread() const override { return false; }
    void Post(std::function<void()> work) override { posted.push_back(std::move(work)); }
    std::vector<std::function<void()>> posted;
  } dispatcher;
  IUiThreadDispatcher* previous = SetUiThreadDispatcher(&dispatcher);
  MessageBoxRecorder boxes;
  // The queued No differs from the default Yes, so a true result right after the trigger can only
  // come from the default.
  boxes.QueueAnswer(IDNO);
  auto* box = Make<CInstMsgBox>(18);
  FeedInt(box, MsgBoxPins::In::kButtons, 2);
  OutputRecorder outputs(*this, box);
  box->L2R_TriggerId(NewId(), MsgBoxPins::In::kShow);
  // The old dispatcher goes back before the first ASSERT. A failed ASSERT returns at once and
  // would otherwise leave a pointer to a local object installed.
  SetUiThreadDispatcher(previous);
  EXPECT_EQ(outputs.Take(), std::vector<int>{0});
  EXPECT_TRUE(box->R2L_GetBoolean(NewId(), 0));  // Yes, the default button of a Yes/No box
  EXPECT_TRUE(boxes.Boxes().empty());
  ASSERT_EQ(dispatcher.posted.size(), 1u);
  // Running the stored work by hand plays the UI thread's part, and only now does the recorder get
  // its box.
  dispatcher.posted[0]();
  ASSERT_EQ(boxes.Boxes().size(), 1u);
  EXPECT_TRUE(boxes.Boxes()[0].posted);
}

// --- Filter rule ---------------------------------------------------------------------------------

TEST(DialogFilterRule, Table) {
  struct Case {
    const char* text;
    const char* filter;
    const char* extension;
  };
  // The text is read as name and pattern pairs split at the bars. A bare "txt" or ".png" becomes
  // "*.txt" or "*.png", spaces around a part go, and a last name without a pattern is dropped, as
  // "Sound" is. A lone ".wav" serves as both name and pattern, while a lone word without a dot
  // gives no filter.
  const Case cases[] = {
      {"Text|txt", "Text|*.txt|", "txt"},
      {".wav", "*.wav|*.wav|", "wav"},
      {"Images|png|Sound", "Images|*.png|", "png"},
      {"Wave files|wav|MP3|*.mp3", "Wave files|*.wav|MP3|*.mp3|", "wav"},
      {"All|*.*", "All|*.*|", ""},
      {" Pictures | .png;*.jpg ", "Pictures|*.png;*.jpg|", "png"},
      {"All|*.*|Text|txt", "All|*.*|Text|*.txt|", "txt"},
      {"Nothing", "", ""},
      {"", "", ""},
  };
  for (const Case& c : cases) {
    const CString filter = BuildDialogFilter(c.text);
    EXPECT_EQ(filter, c.filter) << c.text;
    // The extension is taken from the built filter, not from the raw text. It is the first one
    // that names a real type: "All|*.*|Text|*.txt|" skips "*.*" and gives "txt".
    EXPECT_EQ(DialogFilterDefaultExtension(filter), c.extension) << c.text;
  }
}

// --- File dialog ---------------------------------------------------------------------------------

class FixedFolders : public IEngineFolders {
 public:
  // Installs itself for its own lifetime and puts the previous folders back at the end, so such
  // objects must be destroyed in the reverse order of their making. The member folder is declared
  // before m_previous and so is already filled when the object is installed.
  FixedFolders() : m_previous(SetEngineFolders(this)) {}
  ~FixedFolders() override { SetEngineFolders(m_previous); }
  CString GetPluginFolder() override { return folder; }
  CString GetApplicationFolder() override { return folder; }
  // The argument is ignored: every path is said to lie in the same folder.
  CString GetPathFolder(const CString&) override { return folder; }
  CString folder = "/home/user/songs";

 private:
  IEngineFolders* m_previous;
};

TEST_F(DialogTest, FileDialogRequestFromItsInputs) {
  struct Case {
    const char* filter;  // null: input unlinked
    const char* extension;
    const char* expectName;
    const char* expectFilter;
    const char* expectExtension;
  };
  // The proposed name is "filename." plus the extension, so the dot stays when there is none. A
  // filled extension input wins over the filter and loses its leading "." or "*.": ".txt" with an
  // Images filter proposes "filename.txt". An empty one falls back to the filter's extension, here
  // "png".
  const Case cases[] = {
      {"Text|txt", nullptr, "filename.txt", "Text|*.txt|", "txt"},
      {".wav", nullptr, "filename.wav", "*.wav|*.wav|", "wav"},
      {"Images|png|Sound", nullptr, "filename.png", "Images|*.png|", "png"},
      {"Wave files|wav|MP3|*.mp3", nullptr, "filename.wav", "Wave files|*.wav|MP3|*.mp3|", "wav"},
      {"All|*.*", nullptr, "filename.", "All|*.*|", ""},
      {nullptr, nullptr, "filename.", "All files (*.*)|*.*|", ""},
      {"Images|png|Sound", ".txt", "filename.txt", "Images|*.png|", "txt"},
      {"Images|png|Sound", "*.txt", "filename.txt", "Images|*.png|", "txt"},
      {"Images|png|Sound", "", "filename.png", "Images|*.png|", "png"},
  };
  for (const Case& c : cases) {
    FileDialogRecorder dialogs;
    auto* dialog = Make<CInstFileDialog>(103);
    if (c.filter) FeedString(dialog, FileDialogPins::In::kFilter, c.filter);
    // Tests for null and not for an empty text, so that the "" row really links the input.
    if (c.extension) FeedString(dialog, FileDialogPins::In::kExtension, c.extension);
    dialog->L2R_TriggerId(NewId(), FileDialogPins::In::kOpen);
    ASSERT_EQ(dialogs.Requests().size(), 1u);
    const FileDialogRequest r = dialogs.Requests()[0];
    EXPECT_EQ(r.fileName, c.expectName) << (c.filter ? c.filter : "(unlinked)");
    EXPECT_EQ(r.filter, c.expectFilter);
    EXPECT_EQ(r.defaultExtension, c.expectExtension);
    EXPECT_EQ(r.kind, FileDialogKind::Open);
    EXPECT_EQ(r.title, "Choose File");
    EXPECT_EQ(r.flags, 0x800006u);
  }

  // Name, title and mode inputs; a name input that gives nothing proposes nothing.
  FileDialogRecorder dialogs;
  auto* dialog = Make<CInstFileDialog>(103);
  ViewProbe* name = FeedString(dialog, FileDialogPins::In::kFileName, "take1.wav");
  FeedString(dialog, FileDialogPins::In::kTitle, "Export");
  // A linked 0 asks for a Save dialog, while -3 below asks for Open, as the unlinked input did in
  // the table.
  ViewProbe* mode = FeedInt(dialog, FileDialogPins::In::kOpenMode, 0);
  dialog->L2R_TriggerId(NewId(), FileDialogPins::In::kOpen);
  // A linked but empty name is taken as it is and proposes nothing; "filename." appears only when
  // the input has no link.
  name->text = "";
  mode->number = -3;
  dialog->L2R_TriggerId(NewId(), FileDialogPins::In::kOpen);
  ASSERT_EQ(dialogs.Requests().size(), 2u);
  EXPECT_EQ(dialogs.Requests()[0].fileName, "take1.wav");
  EXPECT_EQ(dialogs.Requests()[0].title, "Export");
  EXPECT_EQ(dialogs.Requests()[0].kind, FileDialogKind::Save);
  EXPECT_EQ(dialogs.Requests()[1].fileName, "");
  EXPECT_EQ(dialogs.Requests()[1].kind, FileDialogKind::Open);
}

TEST_F(DialogTest, InitialFolderAgainstTheSchematicFolder) {
  FixedFolders folders;
  struct Case {
    const char* input;  // null: unlinked
    const char* expect;
  };
  // A relative path starts at the schematic folder and ".." takes away one level, so "../other"
  // leaves "/home/user/other". Three steps up from "/home/user/songs" reach the root, so the
  // fourth in the "x" row falls back to the whole schematic folder. An absolute path is kept, and
  // an unlinked input gives no folder at all.
  const Case cases[] = {
      {nullptr, ""},
      {"", "/home/user/songs"},
      {"samples/drums", "/home/user/songs/samples/drums"},
      {"../other", "/home/user/other"},
      {"/data/wav", "/data/wav"},
      {"../../../../x", "/home/user/songs"},  // climbs above the root: the schematic folder
  };
  for (const Case& c : cases) {
    FileDialogRecorder dialogs;
    auto* file = Make<CInstFileDialog>(103);
    auto* folder = Make<CInstFolderDialog>(1193);
    // Both dialogs get the same text, because the file and the folder dialog must follow the same
    // folder rule.
    if (c.input) {
      FeedString(file, FileDialogPins::In::kFolder, c.input);
      FeedString(folder, FolderDialogPins::In::kFolder, c.input);
    }
    file->L2R_TriggerId(NewId(), FileDialogPins::In::kOpen);
    folder->L2R_TriggerId(NewId(), FolderDialogPins::In::kOpen);
    // One recorder serves both dialogs, so the order of the two triggers decides that request 0 is
    // the file dialog's.
    ASSERT_EQ(dialogs.Requests().size(), 2u);
    EXPECT_EQ(dialogs.Requests()[0].initialFolder, c.expect) << (c.input ? c.input : "(unlinked)");
    EXPECT_EQ(dialogs.Requests()[1].initialFolder, c.expect) << (c.input ? c.input : "(unlinked)");
  }

  // Without a schematic folder a relative path is not rooted anywhere.
  folders.folder = "";
  FileDialogRecorder dialogs;
  auto* file = Make<CInstFileDialog>(103);
  FeedString(file, FileDialogPins::In::kFolder, "samples");
  file->L2R_TriggerId(NewId(), FileDialogPins::In::kOpen);
  EXPECT_EQ(dialogs.Requests().at(0).initialFolder, "");
}

TEST_F(DialogTest, OkIsAnUndoableChangeAndCancelKeepsThePath) {
  FileDialogRecorder dialogs;
  auto* dialog = Make<CInstFileDialog>(103);
  OutputRecorder outputs(*this, dialog);
  using Out = std::vector<int>;

  dialogs.QueueAnswer(std::string("/music/a.wav"));
  dialog->L2R_TriggerId(NewId(), FileDialogPins::In::kOpen);
  // The path output fires before the OK output, so what hangs on OK runs when the path has already
  // been announced. Take also empties the record for the next step.
  EXPECT_EQ(outputs.Take(), (Out{FileDialogPins::Out::kPath, FileDialogPins::Out::kOk}));
  EXPECT_EQ(dialog->R2L_GetString(NewId(), 0), "/music/a.wav");

  dialogs.QueueAnswer(std::string("/music/b.wav"));
  dialog->L2R_TriggerId(NewId(), FileDialogPins::In::kOpen);
  // An empty optional stands for Cancel.
  dialogs.QueueAnswer(std::nullopt);
  dialog->L2R_TriggerId(NewId(), FileDialogPins::In::kOpen);
  // No Take came between the two runs, so this list holds both: 0 and 1 from the second OK, then
  // the cancel output alone.
  EXPECT_EQ(outputs.Take(), (Out{0, 1, FileDialogPins::Out::kCancel}));
  EXPECT_EQ(dialog->GetPath(), "/music/b.wav");
  // The two OKs each left one undo step and the cancelled dialog left none.
  EXPECT_EQ(undo.Count(), 2u);

  // Undo puts the previous path back and fires output 0 again.
  ASSERT_TRUE(undo.Undo());
  EXPECT_EQ(dialog->GetPath(), "/music/a.wav");
  // The OK output stays silent, since an undo changes the path but is not a new choice.
  EXPECT_EQ(outputs.Take(), Out{0});

  // The folder dialog ends the same way.
  auto* folder = Make<CInstFolderDialog>(1193);
  OutputRecorder folderOutputs(*this, folder);
  dialogs.QueueAnswer(std::string("/music"));
  folder->L2R_TriggerId(NewId(), FolderDialogPins::In::kOpen);
  EXPECT_EQ(folderOutputs.Take(), (Out{0, 1}));
  EXPECT_EQ(folder->R2L_GetString(NewId(), 2), "/music");
  const FileDialogRequest r = dialogs.Requests().back();
  EXPECT_EQ(r.kind, FileDialogKind::Folder);
  EXPECT_EQ(r.title, "Choose Folder");
  EXPECT_EQ(r.flags, 0x800006u);
}

// The colour dialog opens at input 2's colour, stores OK's colour through the undo machinery and
// answers it with input 1's alpha; Cancel fires output 2 with the opening trigger.
TEST_F(DialogTest, ColourDialogAnswersTheChosenColourWithItsAlpha) {
  ColorDialogRecorder dialogs;
  auto* dialog = Make<CInstColorDialog>(171);
  OutputRecorder outputs(*this, dialog);
  using Out = std::vector<int>;
  EXPECT_EQ(*dialog->R2L_GetColor(NewId(), 0), 0xFF000000u);  // black before any choice

  // The queued answer has red in the high byte, 0x10 here, while the stored value has red in the
  // low byte. So 0x102030 is kept as 0x302010 and turned back when the output is pulled.
  dialogs.QueueAnswer(0x102030u);
  dialog->L2R_TriggerId(NewId(), ColorDialogPins::In::kOpen);
  EXPECT_EQ(dialogs.Requests().back().initialRgb, 0u);  // input 2 unlinked: black
  EXPECT_EQ(outputs.Take(), (Out{ColorDialogPins::Out::kColour, ColorDialogPins::Out::kOk}));
  EXPECT_EQ(dialog->GetColorref(), 0x302010u);  // red in the low byte
  EXPECT_EQ(*dialog->R2L_GetColor(NewId(), 0), 0xFF102030u);
  // Until now the alpha input had no link and the colour came out opaque. Of 0x180 only 0x80 is
  // left, and the new alpha shows at the next pull without opening the dialog again.
  FeedInt(dialog, ColorDialogPins::In::kAlpha, 0x180);  // the low 8 bits
  EXPECT_EQ(*dialog->R2L_GetColor(NewId(), 0), 0x80102030u);

  FeedColour(dialog, ColorDialogPins::In::kInitial, 0x7F405060u);
  dialogs.QueueAnswer(std::nullopt);
  const TriggerId opening = NewId();
  dialog->L2R_TriggerId(opening, ColorDialogPins::In::kOpen);
  EXPECT_EQ(dialogs.Requests().back().initialRgb, 0x405060u);  // alpha dropped
  EXPECT_EQ(outputs.Ids(), std::vector<TriggerId>{opening});
  EXPECT_EQ(outputs.Take(), Out{ColorDialogPins::Out::kCancel});
  EXPECT_EQ(dialog->GetColorref(), 0x302010u);

  // Only the OK left an undo step, so one undo goes back past the cancelled dialog to the starting
  // value 0. As with the file dialog, just the value output fires.
  ASSERT_TRUE(undo.Undo());
  EXPECT_EQ(dialog->GetColorref(), 0u);
  EXPECT_EQ(outputs.Take(), Out{ColorDialogPins::Out::kColour});
}

TEST_F(DialogTest, ColourDialogStoresRedGreenBlue) {
  auto* dialog = Make<CInstColorDialog>(171);
  // Red is the low byte, so this stands for red 0x11, green 0x22 and blue 0x33, three different
  // values that would show a swapped order.
  CColorDialogStateData chosen(0x332211u);
  dialog->SetStateData(&chosen);
  CMemFile file;
  {
    // The inner block ends the archive before the file is looked at, because its destructor writes
    // out what is still buffered.
    CArchive ar(&file, CArchive::store);
    dialog->SaveState(ar);
  }
  // One byte for each colour part; alpha is not stored, as it comes from an input.
  ASSERT_EQ(file.GetLength(), 3u);
  EXPECT_EQ(std::vector<uint8_t>(file.GetData(), file.GetData() + 3), (std::vector<uint8_t>{0x11, 0x22, 0x33}));
  // Saving left the position at the end, so loading has to start from the beginning again.
  file.SeekToBegin();
  auto* loaded = Make<CInstColorDialog>(171);
  CArchive in(&file, CArchive::load);
  loaded->LoadState(in, 161);
  EXPECT_EQ(loaded->GetColorref(), 0x332211u);
}

TEST_F(DialogTest, LinkingOrOtherInputsOpenNoDialog) {
  FileDialogRecorder dialogs;
  auto* file = Make<CInstFileDialog>(103);
  auto* folder = Make<CInstFolderDialog>(1193);
  // A linked trigger source alone must not open a dialog; that takes a trigger arriving at the
  // open input. The two calls below then check that a trigger at another input does not count
  // either.
  Feed(file, FileDialogPins::In::kOpen, CT_Trigger);
  Feed(folder, FolderDialogPins::In::kOpen, CT_Trigger);
  file->L2R_TriggerId(NewId(), FileDialogPins::In::kFilter);
  folder->L2R_TriggerId(NewId(), FolderDialogPins::In::kTitle);
  EXPECT_TRUE(dialogs.Requests().empty());
}

// --- Button trigger ------------------------------------------------------------------------------

TEST_F(DialogTest, ButtonTriggerClicksHitsAndPropertyPresses) {
  auto* button = Make<CInstButtonTrigger>(17);
  OutputRecorder outputs(*this, button);
  // The symbol's button part is (1, 2, 2, 2): left and top edges in, right and bottom out.
  EXPECT_NE(button->HitTestGui(Gdiplus::PointF(1.0f, 2.0f)), 0);
  // The part spans x from 1 to 3 and y from 2 to 4 with the upper limits left out: 2.9 and 3.9
  // still hit, while x = 3 or y = 4 misses.
  EXPECT_NE(button->HitTestGui(Gdiplus::PointF(2.9f, 3.9f)), 0);
  EXPECT_EQ(button->HitTestGui(Gdiplus::PointF(3.0f, 3.0f)), 0);
  EXPECT_EQ(button->HitTestGui(Gdiplus::PointF(2.0f, 4.0f)), 0);
  EXPECT_EQ(button->HitTestGui(Gdiplus::PointF(0.5f, 2.5f)), 0);

  CGuiMouseEvent event;
  // The release is sent first, without a press before it, to show that the button fires on the
  // press alone.
  event.kind = GMEK_LeftUp;
  button->OnMouseEvent(&event);
  EXPECT_TRUE(outputs.Take().empty());
  event.kind = GMEK_LeftDown;
  button->OnMouseEvent(&event);
  EXPECT_EQ(outputs.Take(), std::vector<int>{0});

  // A property press fires only while the component has property items, with the press's id.
  button->SetPropertyValue(NewId(), 0);
  EXPECT_TRUE(outputs.Take().empty());
  // From here on the same SetPropertyValue call that did nothing a moment ago reaches the output.
  button->CreatePropertyItems();
  const TriggerId id = NewId();
  button->SetPropertyValue(id, 0);
  EXPECT_EQ(outputs.Ids(), std::vector<TriggerId>{id});
}

// The properties panel (module 4002): its panel is offered through the "Properties" wireless
// input, and a press anywhere in its view fires the button's output.
TEST_F(DialogTest, ButtonPropertyPanelPressFiresTheButton) {
  auto* button = Make<CInstButtonTrigger>(17);
  OutputRecorder outputs(*this, button);
  button->CreatePropertyItems();
  // The property items come first; the module made here is then found through them with GetModule.
  button->CreatePropertyModule();
  CPropertyItems* items = button->GetPropertyItems();
  ASSERT_NE(items, nullptr);
  CInstCustom* panelModule = items->GetModule();
  ASSERT_NE(panelModule, nullptr);
  // Counts on the panel being the first child of the module; the cast gives null if something else
  // stands there.
  auto* panelInside = dynamic_cast<CInstModuleGui*>(panelModule->GetContents()->GetChildAt(0));
  ASSERT_NE(panelInside, nullptr);
  const Gdiplus::RectF view = panelInside->GetViewRect();
  // An empty view would have no inside to press, and the click in the middle would prove nothing.
  ASSERT_GT(view.Width, 0.0f);

  // The properties panel reaches exactly this panel through the wireless label.
  std::vector<CInstWirelessIn*> receivers;
  for (CInst* child : panelModule->GetContents()->GetChildren())
    if (auto* in = dynamic_cast<CInstWirelessIn*>(child)) receivers.push_back(in);
  ASSERT_EQ(receivers.size(), 1u);
  EXPECT_EQ(receivers[0]->GetLabel(), kWirelessPropertiesLabel);
  ASSERT_EQ(items->GetRecords().size(), 1u);
  // The record holds whole numbers, so the panel's box size is cut to int before the two are
  // compared.
  EXPECT_EQ(items->GetRecords()[0].boxWidth, static_cast<int>(panelInside->GetBoxWidth()));
  EXPECT_EQ(items->GetRecords()[0].boxHeight, static_cast<int>(panelInside->GetBoxHeight()));
  EXPECT_EQ(items->GetOrders().size(), 1u);

  CGuiMouseEvent press;
  press.kind = GMEK_LeftDown;
  press.position = Gdiplus::PointF(view.X + view.Width / 2, view.Y + view.Height / 2);
  panelInside->OnMouseEvent(&press);
  EXPECT_EQ(outputs.Take(), std::vector<int>{ButtonTriggerPins::Out::kTrigger});
  CGuiMouseEvent outside = press;
  // The copy may carry the handled mark of the first press. It is cleared so that only the
  // position can keep the button from firing.
  outside.handled = false;
  // One unit past the right edge while y stays on the top edge, so the press misses by x alone.
  outside.position = Gdiplus::PointF(view.X + view.Width + 1, view.Y);
  panelInside->OnMouseEvent(&outside);
  EXPECT_TRUE(outputs.Take().empty());
}

}  // namespace
