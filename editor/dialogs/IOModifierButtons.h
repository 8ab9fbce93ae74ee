#pragma once
// The buttons of the connector-list popup and their icons: a type button shows the connector
// symbol of its data type, the five action buttons (add, delete, rename, move up, move down) show
// small line drawings. A button's three flags are hover, selected and pressed; the flags decide
// how strongly its background is lit and how its icon is drawn.
#include <memory>

#include "catalogue/PrimitiveParts.h"
#include "platform/gdiplus/classes/Gdiplus.h"

// The kinds of popup button, in the order of their drawn-object ids (800 + kind).
enum class EIOModifierButton : int { Type = 0, Add = 1, Remove = 2, Rename = 3, MoveUp = 4, MoveDown = 5 };

// A connector type's symbol, centred in the rectangle, through a bitmap cached at the rectangle's
// size; drawn with an opacity and a fade toward grey. Types without a symbol draw nothing.
class CGOIconConnector : public CGraphicsObj {
 public:
  explicit CGOIconConnector(int dataType) : m_dataType(dataType) {}
  int GetId() const override { return 20; }
  void Draw(Gdiplus::Graphics* g, float scale, Gdiplus::PointF origin) override;
  void SetLook(float opacity, float fade) { m_opacity = opacity, m_fade = fade; }
  float GetOpacity() const { return m_opacity; }
  float GetFade() const { return m_fade; }
  int GetDataType() const { return m_dataType; }

 private:
  int m_dataType;
  std::unique_ptr<Gdiplus::Bitmap> m_cache;
  float m_opacity = 1.0f, m_fade = 0.0f;
};

// The line icons of the action buttons: a plus (add), a cross (remove), the letter N (rename)
// and a triangle pointing up or down (move).
class CGOIconConnectorAction : public CGraphicsObj {
 public:
  explicit CGOIconConnectorAction(EIOModifierButton kind) : m_kind(kind) {}
  int GetId() const override;
  void Draw(Gdiplus::Graphics* g, float scale, Gdiplus::PointF origin) override;
  void SetColours(Gdiplus::ARGB line, Gdiplus::ARGB fill) { m_line = line, m_fill = fill; }
  Gdiplus::ARGB GetLineColour() const { return m_line; }

 private:
  EIOModifierButton m_kind;
  Gdiplus::ARGB m_line = 0xFF000000, m_fill = 0x00FFFFFF;
};

class CGOIOModifierBtn : public CGOButton {
 public:
  // A type button (kind Type) for the data type, or an action button.
  CGOIOModifierBtn(EIOModifierButton kind, const Gdiplus::RectF& rect, int dataType = 0);
  int GetId() const override { return 800 + static_cast<int>(m_kind); }
  EIOModifierButton GetKind() const { return m_kind; }
  int GetDataType() const { return m_dataType; }
  bool IsHover() const { return GetFlag1(); }
  bool IsSelected() const { return GetFlag2(); }
  bool IsPressed() const { return GetFlag3(); }

  // Stores the rectangle and places the icon inside it; true when the icon's rectangle changed.
  bool SetRect(const Gdiplus::RectF& rect) override;
  void Draw(Gdiplus::Graphics* g, float scale, Gdiplus::PointF origin) override;
  virtual void DrawBackground(Gdiplus::Graphics* g, float scale, Gdiplus::PointF origin);
  virtual void DrawIcon(Gdiplus::Graphics* g, float scale, Gdiplus::PointF origin);
  CGraphicsObj* GetIcon() const { return m_icon.get(); }
  // Where the icon sits inside a button rectangle of this kind.
  static Gdiplus::RectF IconRect(EIOModifierButton kind, const Gdiplus::RectF& button);
  // The background's fill and outline alphas for the flags.
  static int FillAlpha(bool hover, bool selected, bool pressed);
  static int OutlineAlpha(bool hover, bool selected, bool pressed);

 private:
  EIOModifierButton m_kind;
  int m_dataType;
  std::unique_ptr<CGraphicsObj> m_icon;
};
