#pragma once
// Window areas answered along View chains (R2L_GetWndArea): where a rectangle of a view lies in the
// pixels of the window that shows it, at what scale, and which part of that window hosts the native
// pop-up windows of controls (edit boxes, drop lists) placed over the view.
#include "engine/core/ProtocolTypes.h"

class ISchematicControlParent;  // the schematic window's host of control windows (editor)

class CWndArea {
 public:
  virtual ~CWndArea() = default;
  virtual CInst* GetOwner() const = 0;
  virtual void SetRect(const Gdiplus::RectF& rect) = 0;
  virtual Gdiplus::RectF GetRect() const = 0;  // window pixels
  virtual void SetScale(float scale) = 0;
  virtual float GetScale() const = 0;           // pixels per grid unit
  virtual void SetParent(ISchematicControlParent* parent) = 0;
  virtual ISchematicControlParent* GetParent() const = 0;
};

// The area of a module panel shown in the schematic window.
class CSchematicControlArea : public CWndArea {
 public:
  explicit CSchematicControlArea(CInst* owner) : m_pOwner(owner) {}
  CInst* GetOwner() const override { return m_pOwner; }
  void SetRect(const Gdiplus::RectF& rect) override { m_rect = rect; }
  Gdiplus::RectF GetRect() const override { return m_rect; }
  void SetScale(float scale) override { m_scale = scale; }
  float GetScale() const override { return m_scale; }
  void SetParent(ISchematicControlParent* parent) override { m_pParent = parent; }
  ISchematicControlParent* GetParent() const override { return m_pParent; }

 private:
  CInst* m_pOwner;
  Gdiplus::RectF m_rect;
  float m_scale = 1.0f;
  ISchematicControlParent* m_pParent = nullptr;
};
