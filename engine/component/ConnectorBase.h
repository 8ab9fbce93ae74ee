#pragma once
// A typed pin of a component: an input (CConnectorIn) or an output (CConnectorOut). A connector
// carries the link protocol between its component and its links: an input passes its component's
// R2L_ requests to the sources of its links and the L2R_ notices arriving from its links to its
// component; an output does the opposite.
#include <cstdint>
#include <vector>

#include "engine/core/ProtocolTypes.h"

// Pins sit at 16-bit offsets from their component: no stored component size goes beyond this.
constexpr float kMaxPinOffset = 32000.0f;
// A size read from a stored record, or `least` when it is no number or lies outside
// least..kMaxPinOffset (only a damaged record gives that).
inline float StoredSizeOr(float size, float least) { return size >= least && size <= kMaxPinOffset ? size : least; }

class CConnectorBase {
 public:
  // A connector of owner at index with pin offsets relative to the owner's position (grid units).
  CConnectorBase(CInst* owner, int index, int16_t pinX, int16_t pinY);
  CConnectorBase(const CConnectorBase&) = delete;
  CConnectorBase& operator=(const CConnectorBase&) = delete;

  virtual ~CConnectorBase();
  virtual bool IsInput() const = 0;
  virtual bool IsOutput() const { return !IsInput(); }
  // Own name when set; else the name of the owner's symbol description at this index.
  virtual CString GetName();
  virtual void SetName(const CString& name);
  // The symbol description's label when set, else GetName.
  virtual CString GetDescription();
  virtual Gdiplus::Point GetPinPos();
  virtual Gdiplus::RectF GetPinRect();
  virtual bool IsOwnedBy(const CInst* inst) const { return m_pOwner == inst; }
  virtual int16_t GetOwnerIndex() const;
  virtual CInst* GetOwner() const { return m_pOwner; }
  virtual void SetIndex(int index) { m_index = index; }
  virtual int GetIndex() const { return m_index; }
  virtual void DrawTypeSymbol(Gdiplus::Graphics* g, float scale, float originX, float originY, bool shadowPass);
  // Remembers the current type as the previous one, then takes the symbol of the new type (none above 51).
  virtual void SetDataType(int type);
  virtual int GetDataType() const;
  virtual int GetPreviousDataType() const { return m_previousType; }
  virtual bool IsDataType(int type) const { return GetDataType() == type; }
  virtual void SetSymbol(CGOConnectorSymbol* symbol) { m_pTypeSymbol = symbol; }
  virtual CGOConnectorSymbol* GetSymbol() const { return m_pTypeSymbol; }
  virtual void RemoveLink(CLink* link) = 0;
  virtual ARGBValue GetTypeColour(float t);
  virtual ARGBValue GetTypeSecondaryColour(float t);
  virtual uint64_t GetEventCount() const { return m_eventCount; }
  // Display text of the connector's value by its own data type.
  virtual CString ValueToText();
  // The last 256 frames (4 lanes each: out[lane * 256 + n]) the stream code wrote at this
  // connector's data offset, oldest first; records A and B of the probe when asked for.
  virtual bool GetStreamHistory(float* out, float* recordA, float* recordB);
  virtual bool GetStreamHistoryDouble(double* out, double* recordA, double* recordB);
  virtual bool IsProcessActive(CMonoSoundProcess* process) = 0;
  virtual void Trigger(TriggerId id);
  virtual int32_t GetInt(TriggerId id) = 0;
  virtual float GetFloat(TriggerId id) = 0;
  virtual bool GetBoolean(TriggerId id) = 0;
  virtual CString GetString(TriggerId id) = 0;
  virtual IntArray* GetIntArray(TriggerId id) = 0;
  virtual FloatArray* GetFloatArray(TriggerId id) = 0;
  virtual StringArray* GetStringArray(TriggerId id) = 0;
  virtual ARGBValue* GetColor(TriggerId id) = 0;
  virtual Gdiplus::Bitmap* GetBitmap(TriggerId id) = 0;
  virtual int32_t GetOffset(TriggerId id) = 0;

  // Link list (in link order; the links are owned by the module's contents).
  const std::vector<CLink*>& GetLinks() const { return m_links; }
  int GetLinkCount() const { return static_cast<int>(m_links.size()); }
  CLink* GetLinkAt(int i) const { return i >= 0 && i < GetLinkCount() ? m_links[i] : nullptr; }
  bool HasLinks() const { return !m_links.empty(); }
  // Reorders the links (editor): -1 means the last link for from and the end for to.
  bool MoveLink(int from, int to);
  int16_t GetPinX() const { return m_pinX; }
  int16_t GetPinY() const { return m_pinY; }
  void SetPinOffset(int16_t x, int16_t y) { m_pinX = x; m_pinY = y; }
  const CString& GetOwnName() const { return m_name; }
  // The trigger id of the owner's engine (0 without an owner).
  TriggerId NewOwnerTriggerId();

 protected:
  // Writes every link's position in this list (0, 1, 2 ...).
  virtual void RenumberLinks() = 0;
  // Appends link; renumbers all, or sorts by stored positions, or gives the new link the last index.
  int AppendLink(CLink* link, bool renumber, bool sort);
  // Puts link back at the position stored in it (undo), then renumbers.
  void InsertAtStoredPosition(CLink* link);
  void SortByStoredPositions();
  virtual uint8_t StoredPosition(const CLink* link) const = 0;
  virtual void SetStoredPosition(CLink* link, int position) = 0;
  // The symbol's description of this connector, or null.
  const CConnectorInfo* GetInfo() const;
  // Frees every link still in the list: each leaves the far end and the module and is freed.
  void DestroyLinks();

  CGOConnectorSymbol* m_pTypeSymbol = nullptr;
  CInst* m_pOwner;
  int m_index;
  std::vector<CLink*> m_links;
  CString m_name;
  int16_t m_pinX;
  int16_t m_pinY;
  int32_t m_previousType = 0;
  uint64_t m_eventCount = 0;
};

// Text forms shared by the connector value rules.
// "%g", or "%.8g" with the setting "Display exact floats".
CString FormatFloatValue(float value);
// Int of a text: its decimal prefix, saturated to the int32 range; 0 for no number.
int32_t ParseIntPrefix(const CString& text);
// Float of a text: its float prefix (after upper-casing); 0.0 for no number.
float ParseFloatPrefix(const CString& text);
// "TRUE", "YES", "T", "Y" or "ON", compared in full after upper-casing.
bool IsTrueWord(const CString& text);
// Float to int at a Float output: 1e-5 toward its sign (in float), truncated, saturated.
int32_t RoundFloatValue(float value);
