#pragma once
// CGOToolboxItem: one entry of the toolbox, standing for a module (a module item, owning a
// CModule) or a primitive type (a primitive item, owning a detached component of that type), with
// the drawn parts of its row: picture, favourite star, name, shortcut letter, tags with an add-tag
// button, insert counter and the hatched marker of experimental types.
#include <cstdint>
#include <memory>
#include <vector>

#include "catalogue/PrimitiveParts.h"
#include "platform/mfc/CString.h"

namespace Gdiplus {
class Font;
class Graphics;
}  // namespace Gdiplus
class CInst;
class CModule;
class CToolbox;
class CGOToolboxItem;

// Kinds of the toolbox's drawn objects, answered by GetId.
enum ToolboxGraphicsObjId : int {
  GOID_IconFavorite = 12,
  GOID_IconTag = 25,
  GOID_ToolboxItem = 504,
  GOID_ToolboxItemImage = 505,
  GOID_ToolboxItemFavoriteBtn = 506,
  GOID_ToolboxItemTags = 507,
  GOID_ToolboxItemAddTagBtn = 508,
  GOID_ToolboxItemLabel = 510,
  GOID_ToolboxItemShortcut = 511,
  GOID_ToolboxItemInsertCounter = 512,
  GOID_ToolboxItemFlag = 513,
};

// A clickable part of the toolbox: the button's three flags read as hover, active and pressed.
class CGOToolboxButton : public CGOButton {
 public:
  CGOToolboxButton() : CGOButton(Gdiplus::RectF(), true) {}
  bool SetHover(bool on) { return SetFlag1(on); }
  bool IsHover() const { return GetFlag1(); }
  bool SetActive(bool on) { return SetFlag2(on); }
  bool IsActive() const { return GetFlag2(); }
  bool SetPressed(bool on) { return SetFlag3(on); }
  bool IsPressed() const { return GetFlag3(); }
};

// Icons drawn with a line and a fill colour (ARGB; an alpha of 0 draws nothing of that kind).
class CGOToolboxIcon : public CGraphicsObj {
 public:
  uint32_t m_lineColour = 0xFF000000u;
  uint32_t m_fillColour = 0x00FFFFFFu;
};

// Five-pointed star.
class CGOIconFavorite : public CGOToolboxIcon {
 public:
  int GetId() const override { return GOID_IconFavorite; }
  void Draw(Gdiplus::Graphics* g, float scale, Gdiplus::PointF offset) override;
  // The closed ten-point outline for rectangle r (outer and inner points alternating, from the top).
  static std::vector<Gdiplus::PointF> StarPoints(const Gdiplus::RectF& r);
};

// Tag label with a hole.
class CGOIconTag : public CGOToolboxIcon {
 public:
  int GetId() const override { return GOID_IconTag; }
  void Draw(Gdiplus::Graphics* g, float scale, Gdiplus::PointF offset) override;
};

// Base of the item's parts: each knows its item.
class CGOToolboxItemPart : public CGraphicsObj {
 public:
  explicit CGOToolboxItemPart(CGOToolboxItem* item) : m_item(item) {}

 protected:
  CGOToolboxItem* m_item;
};

class CGOToolboxItemImage : public CGOToolboxItemPart {
 public:
  using CGOToolboxItemPart::CGOToolboxItemPart;
  int GetId() const override { return GOID_ToolboxItemImage; }
  void Draw(Gdiplus::Graphics* g, float scale, Gdiplus::PointF offset) override;
};

class CGOToolboxItemFavoriteBtn : public CGOToolboxButton {
 public:
  explicit CGOToolboxItemFavoriteBtn(CGOToolboxItem* item) : m_item(item) {}
  int GetId() const override { return GOID_ToolboxItemFavoriteBtn; }
  bool SetRect(const Gdiplus::RectF& rect) override;
  void Draw(Gdiplus::Graphics* g, float scale, Gdiplus::PointF offset) override;
  CGOIconFavorite& Icon() { return m_icon; }

 private:
  CGOToolboxItem* m_item;
  CGOIconFavorite m_icon;
};

class CGOToolboxItemAddTagBtn : public CGOToolboxButton {
 public:
  explicit CGOToolboxItemAddTagBtn(CGOToolboxItem* item) : m_item(item) {}
  int GetId() const override { return GOID_ToolboxItemAddTagBtn; }
  bool SetRect(const Gdiplus::RectF& rect) override;
  void Draw(Gdiplus::Graphics* g, float scale, Gdiplus::PointF offset) override;
  CGOIconTag& Icon() { return m_icon; }

 private:
  CGOToolboxItem* m_item;
  CGOIconTag m_icon;
};

class CGOToolboxItemTags : public CGOToolboxItemPart {
 public:
  explicit CGOToolboxItemTags(CGOToolboxItem* item) : CGOToolboxItemPart(item), m_addButton(item) {}
  int GetId() const override { return GOID_ToolboxItemTags; }
  bool SetRect(const Gdiplus::RectF& rect) override;
  void Draw(Gdiplus::Graphics* g, float scale, Gdiplus::PointF offset) override;
  CGraphicsObj* HitTest(Gdiplus::PointF p) override;
  CGOToolboxItemAddTagBtn& AddButton() { return m_addButton; }
  // The tag boxes the last Draw placed (moved by its offset), from the right: what fitted.
  const std::vector<Gdiplus::RectF>& GetDrawnBoxes() const { return m_drawnBoxes; }

 private:
  CGOToolboxItemAddTagBtn m_addButton;
  std::vector<Gdiplus::RectF> m_drawnBoxes;
};

class CGOToolboxItemLabel : public CGOToolboxItemPart {
 public:
  explicit CGOToolboxItemLabel(CGOToolboxItem* item);
  ~CGOToolboxItemLabel() override;
  int GetId() const override { return GOID_ToolboxItemLabel; }
  // Chooses the longest form of the name (whole, else its first n characters and "...") that fits
  // within the sizes given (0: no bound); keeps the last fit when none does.
  Gdiplus::SizeF GetSize(Gdiplus::Graphics* g, int minimum = 0, int maximum = 0) override;
  // The same with a maximum width and height.
  Gdiplus::SizeF Fit(Gdiplus::Graphics* g, float maxWidth, float maxHeight);
  void Draw(Gdiplus::Graphics* g, float scale, Gdiplus::PointF offset) override;
  // The text shown: the whole name while the shown length is -1 or the name's length.
  CString GetShownText() const;
  int GetShownLength() const { return m_shownLength; }

 private:
  Gdiplus::Font* GetFont();
  std::unique_ptr<Gdiplus::Font> m_font;
  int m_shownLength = -1;
  float m_width = 0;
  float m_height = 0;
  // The name and bounds of the last fit.
  bool m_fitValid = false;
  CString m_fitName;
  float m_fitMaxWidth = 0;
  float m_fitMaxHeight = 0;
};

class CGOToolboxItemShortcut : public CGOToolboxItemPart {
 public:
  explicit CGOToolboxItemShortcut(CGOToolboxItem* item);
  ~CGOToolboxItemShortcut() override;
  int GetId() const override { return GOID_ToolboxItemShortcut; }
  // Visible when the flag is set and the item's type has a shortcut letter.
  bool IsVisible() const override;
  Gdiplus::SizeF GetSize(Gdiplus::Graphics* g, int minimum = 0, int maximum = 0) override;
  void Draw(Gdiplus::Graphics* g, float scale, Gdiplus::PointF offset) override;
  // The badge size for a measured letter: width + 4 and height - 3, never narrower than high.
  static Gdiplus::SizeF BadgeSize(Gdiplus::SizeF measured);

 private:
  Gdiplus::Font* GetFont();
  std::unique_ptr<Gdiplus::Font> m_font;
  float m_width = 0;
  float m_height = 0;
};

class CGOToolboxItemInsertCounter : public CGOToolboxItemPart {
 public:
  using CGOToolboxItemPart::CGOToolboxItemPart;
  int GetId() const override { return GOID_ToolboxItemInsertCounter; }
  void Draw(Gdiplus::Graphics* g, float scale, Gdiplus::PointF offset) override;
  // "+N" from an insert count of 2, else empty.
  CString GetText() const;
};

class CGOToolboxItemFlag : public CGOToolboxItemPart {
 public:
  using CGOToolboxItemPart::CGOToolboxItemPart;
  int GetId() const override { return GOID_ToolboxItemFlag; }
  void Draw(Gdiplus::Graphics* g, float scale, Gdiplus::PointF offset) override;
  int32_t m_value = 0;
};

class CGOToolboxItem : public CGOToolboxButton {
 public:
  // A primitive item around a detached component (owned), or a module item owning the module.
  CGOToolboxItem(CToolbox* owner, CInst* instance);
  CGOToolboxItem(CToolbox* owner, CModule* module);
  ~CGOToolboxItem() override;

  int GetId() const override { return GOID_ToolboxItem; }
  // The item is active while it is the toolbox's armed insert item with insertions pending; that
  // state follows the insert selection and cannot be set (SetActive throws the integer 42).
  bool SetFlag2(bool on) override;
  bool GetFlag2() const override { return IsSelected(); }
  bool SetRect(const Gdiplus::RectF& rect) override;
  void Draw(Gdiplus::Graphics* g, float scale, Gdiplus::PointF offset) override;
  CGraphicsObj* HitTest(Gdiplus::PointF p) override;

  // Height and placement of the row at position for a list row width and picture scale.
  bool Layout(Gdiplus::Graphics* g, Gdiplus::PointF position, float width, float scale);

  bool IsModuleItem() const { return m_module != nullptr; }
  bool IsPrimitiveItem() const { return m_instance != nullptr; }
  CModule* GetModule() const { return m_module; }
  CInst* GetInstance() const { return m_instance; }
  CToolbox* GetOwner() const { return m_owner; }

  CString GetName() const;
  CString GetSecondName() const;
  CString GetHelpText() const;
  std::vector<CString> GetTags() const;
  bool HasTag(const CString& tag) const;
  // The primitive type id (16 bits); 0 for a module item or an item with neither.
  int GetTypeId() const;
  bool IsExperimental() const;
  bool HasFrontPanel() const;
  bool IsSystemModuleItem() const;
  // The toolbox's insert count while this is the armed insert item, else 0.
  int GetInsertCount() const;
  // Armed for insertion with a count above 0.
  bool IsSelected() const;
  // Width and height at scale 1, computed once (0, 0 with neither module nor instance).
  Gdiplus::SizeF GetPictureSize();
  // A module item redraws its module's cached preview for the image part's present size.
  void UpdatePreview();
  // Replaces the module's tags (or, for a primitive item, the tags of its type's symbol).
  void SetTags(const std::vector<CString>& tags);

  bool IsFavourite() const { return m_favouriteButton.IsActive(); }
  void SetFavourite(bool on) { m_favouriteButton.SetActive(on); }
  bool IsCompact() const { return m_compact; }
  int32_t GetScore() const { return m_score; }
  void SetScore(int32_t score) { m_score = score; }

  CGOToolboxItemImage& Image() { return m_image; }
  CGOToolboxItemFavoriteBtn& FavouriteButton() { return m_favouriteButton; }
  CGOToolboxItemTags& TagsPart() { return m_tags; }
  CGOToolboxItemLabel& Label() { return m_label; }
  CGOToolboxItemShortcut& Shortcut() { return m_shortcut; }
  CGOToolboxItemInsertCounter& Counter() { return m_counter; }
  CGOToolboxItemFlag* Flag() const { return m_flag.get(); }

 private:
  CToolbox* m_owner;
  CModule* m_module = nullptr;
  CInst* m_instance = nullptr;
  CGOToolboxItemImage m_image;
  CGOToolboxItemFavoriteBtn m_favouriteButton;
  CGOToolboxItemTags m_tags;
  CGOToolboxItemLabel m_label;
  CGOToolboxItemShortcut m_shortcut;
  CGOToolboxItemInsertCounter m_counter;
  std::unique_ptr<CGOToolboxItemFlag> m_flag;
  bool m_compact = false;
  int32_t m_score = 0;
  float m_pictureWidth = -999.0f;
  float m_pictureHeight = -999.0f;
};

// Tags drawn struck through: a process-wide list and sorted set, empty until tag editing fills it.
struct ToolboxRemovedTags {
  std::vector<CString> m_list;
  std::vector<CString> m_sorted;
  bool Contains(const CString& tag) const;
};
ToolboxRemovedTags& GetToolboxRemovedTags();
