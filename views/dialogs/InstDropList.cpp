/*
 * Turns an item text into a popup menu, tracks it at a point of a view and keeps the index of the
 * chosen item. RefreshItems rebuilds the item list that the outputs, the select trigger and the
 * menu all look numbers up in. Showing the menu rereads the items, works out the column length,
 * builds nested menus from the item levels and passes the returned command to SelectItem, which
 * stores the choice and fires the outputs. Command ids and item indexes differ by the constant
 * kDropListFirstCommand.
 */
#include "views/dialogs/InstDropList.h"

#include <cctype>
#include <cstdlib>

#include "engine/core/EngineEditor.h"
#include "engine/core/EngineServices.h"
#include "engine/core/RunMode.h"
#include "engine/component/ConnectorIn.h"
#include "engine/component/ConnectorOut.h"
#include "engine/moduletypes/SchematicControlArea.h"
#include "engine/moduletypes/SchematicControlParent.h"
#include "engine/moduletypes/SchematicWindow.h"
#include "platform/base/StringTable.h"
#include "platform/mfc/CArchive.h"
#include "platform/ui/menus/Menu.h"
#include "platform/ui/window/Window.h"

namespace {

// The leading decimal number of a text (white space and a sign allowed before the digits); 0
// when there is none.
long LeadingNumber(const CString& text) {
  const char* p = text.GetString();
  while (std::isspace(static_cast<unsigned char>(*p))) ++p;
  const char* digits = p;
  if (*digits == '+' || *digits == '-') ++digits;
  if (!std::isdigit(static_cast<unsigned char>(*digits))) return 0;
  long value = 0;
  for (; std::isdigit(static_cast<unsigned char>(*digits)); ++digits) {
    if (value < 1000000000L) value = value * 10 + (*digits - '0');
  }
  return *p == '-' ? -value : value;
}

}  // namespace

int DropListItemsPerColumn(const CString& option, int itemCount, int screenHeight) {
  const bool byDefault = screenHeight < kDropListRowHeight * (itemCount + 1);
  // One row is held back from the screen height. On 1080 pixels, 60 items need 19 * 61 = 1159, so
  // columns get 1080 / 19 - 1 = 55 items; 50 items need 969 and stay in one column.
  const int defaultPerColumn = byDefault ? screenHeight / kDropListRowHeight - 1 : 0;
  if (option == "Scroll") return 0;
  if (option == "AutoCol" || option.IsEmpty()) return defaultPerColumn;
  const long number = LeadingNumber(option);
  // "12 rows" gives 12; zero, a negative number or a text without a number falls back to the
  // default.
  return number > 0 ? static_cast<int>(number) : defaultPerColumn;
}

void BuildDropListMenu(const std::vector<DropListItem>& items, int itemsPerColumn, Menu& root) {
  struct Level {
    Menu* menu;
    int count;
  };
  std::vector<Level> stack{{&root, 0}};
  unsigned command = kDropListFirstCommand;
  for (size_t k = 0; k < items.size(); ++k) {
    const DropListItem& item = items[k];
    UINT flags = MF_STRING;
    const int placed = stack.back().count;
    if (itemsPerColumn > 0 && placed > 0 && placed % itemsPerColumn == 0) flags = MF_MENUBARBREAK;
    if (item.text == CDropListItems::kSeparator) flags |= MF_SEPARATOR;
    if (k > 0 && item.level < items[k - 1].level) {
      // One sub-menu is closed per level dropped. Levels 0, 2, 0 open a single sub-menu yet ask
      // for two pops, so the size test is what keeps the root on the stack.
      for (int pops = items[k - 1].level - item.level; pops > 0 && stack.size() > 1; --pops) stack.pop_back();
    }
    ++stack.back().count;
    Menu* target = stack.back().menu;
    // An item is known as a header by looking ahead to a deeper next item, so the last item is
    // never one.
    const bool header = k + 1 < items.size() && items[k + 1].level > item.level;
    if (header) {
      // A header carries neither a column break nor a separator flag.
      Menu& popup = target->AppendPopup(item.text.GetString(), 0);
      stack.push_back({&popup, 0});
    } else {
      // Headers use up no id but separators do, so an id minus the first command is the item's
      // place among the non-headers.
      target->AppendItem(flags, command++, item.text.GetString());
    }
  }
}

CInstGuiDropList::CInstGuiDropList(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInst(static_cast<uint16_t>(typeId), synth, parent, static_cast<uint16_t>(x), static_cast<uint16_t>(y)) {
  QueueForRelink();
}
CInstGuiDropList::~CInstGuiDropList() = default;

void CInstGuiDropList::LoadState(CArchive& ar, int) {
  int32_t selected = 0;
  ar >> selected;
  m_selected = selected;
}

void CInstGuiDropList::SaveState(CArchive& ar) { ar << static_cast<int32_t>(m_selected); }

void CInstGuiDropList::RefreshLinks() { RefreshItems(true); }

void CInstGuiDropList::RefreshItems(bool readIndex) {
  m_items = std::make_unique<CDropListItems>(GetInput(DropListPins::In::kItems)->GetString(NewTriggerId()));
  if (!readIndex) return;
  const int32_t wanted = GetInput(DropListPins::In::kSelect)->GetInt(NewTriggerId());
  // An index that names no item becomes 0, even when the list is empty.
  m_selected = m_items->FindItem(wanted, true) ? wanted : 0;
}

int32_t CInstGuiDropList::R2L_GetInt(TriggerId, int i) {
  // An output may be pulled before the items were read; leaving the index input alone here keeps
  // the loaded selection.
  if (!m_items) RefreshItems(false);
  if (i == DropListPins::Out::kIndex) return m_selected;
  if (i == DropListPins::Out::kCount) return m_items->GetCount();
  return 0;
}

CString CInstGuiDropList::R2L_GetString(TriggerId, int i) {
  if (i != DropListPins::Out::kText) return CString();
  if (!m_items) RefreshItems(false);
  const DropListItem* item = m_items->FindItem(m_selected, true);
  return item ? item->text : CString();
}

void CInstGuiDropList::L2R_TriggerId(TriggerId id, int i) {
  namespace In = DropListPins::In;
  switch (i) {
    case In::kItems: RefreshItems(true); break;
    case In::kShow: ShowMenu(); break;
    case In::kSelect: {
      CConnectorIn* in = GetInput(In::kSelect);
      if (!in->HasLinks() || !m_items) break;
      const int32_t wanted = in->GetInt(id);
      // Unlike a reread of the items, an unknown index leaves the old selection in place. No
      // output fires.
      if (m_items->FindItem(wanted, true)) m_selected = wanted;
      break;
    }
    default: break;
  }
}

void CInstGuiDropList::ShowMenu() {
  namespace In = DropListPins::In;
  if (!GetEngine()) return;
  const float x = GetInput(In::kX)->GetFloat(NewTriggerId());
  const float y = GetInput(In::kY)->GetFloat(NewTriggerId());
  Gdiplus::RectF where(x, y, 1.0f, 1.0f);
  CWndArea* area = GetInput(In::kView)->R2L_GetWndArea(NewTriggerId(), &where, 1.0f);
  if (!area) return;

  CConnectorIn* select = GetInput(In::kSelect);
  const bool hasCheck = select->HasLinks();
  const int32_t check = hasCheck ? select->GetInt(NewTriggerId()) : 0;
  // This also sets the selection from the select input, so a menu closed without a choice leaves
  // that value and not the earlier one.
  RefreshItems(true);
  const std::vector<DropListItem> items = m_items->Items();
  const CString option = GetInput(In::kLayout)->GetString(NewTriggerId());
  const int screenHeight = WindowSystem::Instance().GetScreenSize().cy;
  const int perColumn = DropListItemsPerColumn(option, static_cast<int>(items.size()), screenHeight);

  // The root goes under "Dummy" into a temporary bar and is tracked as the bar's first sub-menu.
  Menu bar;
  Menu& root = bar.AppendPopup("Dummy");
  BuildDropListMenu(items, perColumn, root);
  if (hasCheck && m_items->FindItem(check, true)) root.CheckItem(kDropListFirstCommand + static_cast<unsigned>(check), true);

  const Gdiplus::RectF rect = area->GetRect();
  const CPoint point(static_cast<int>(rect.X + 0.5f), static_cast<int>(rect.Y + 0.5f));
  const Menu& tracked = *bar.Items().front().popup;
  UINT chosen = 0;
  if (ISchematicControlParent* parent = area->GetParent()) {
    chosen = parent->TrackPopupMenu(point, tracked);
  } else {
    // No window hosts the controls: the menu opens at the point as given.
    chosen = ::TrackPopupMenu(tracked, TPM_RETURNCMD | TPM_RIGHTBUTTON, point, nullptr);
  }
  // Command 64003 selects item 3. A menu closed without a choice returns 0, which becomes -64000,
  // matches no item and so fires the cancel output.
  SelectItem(static_cast<int>(chosen) - static_cast<int>(kDropListFirstCommand));
}

void CInstGuiDropList::SelectItem(int index) {
  if (!m_items) return;
  if (m_items->FindItem(index, true)) {
    // Stored before the triggers, so that whatever they cause to pull text or index gets the new
    // choice.
    m_selected = index;
    GetOutputAt(DropListPins::Out::kText)->Trigger(NewTriggerId());
    GetOutputAt(DropListPins::Out::kIndex)->Trigger(NewTriggerId());
  } else {
    GetOutputAt(DropListPins::Out::kCancelled)->Trigger(NewTriggerId());
  }
  IEngineServices* engine = GetEngine();
  if (!engine) return;
  if (RunMode == ERunMode::Vst2Plugin || RunMode == ERunMode::RunTime3) {
    engine->RefreshSchematicView(nullptr, false, 0, 0, 0, 0, true, false);
  } else if (IEngineEditor* editor = engine->GetEditor()) {
    if (ISchematicWindow* window = editor->GetSchematicWindow()) window->RepaintView();
  }
}
