#pragma once
// The argument and result types of the link protocol. Types owned by other subsystems are only
// declared here: the protocol passes them through unchanged and the components that answer an
// operation know them.
#include <cstdint>
#include <set>
#include <vector>

#include "engine/core/TriggerId.h"
#include "platform/base/Geometry.h"
#include "platform/mfc/CString.h"

namespace Gdiplus {
class Graphics;
class GraphicsPath;
class Bitmap;
class Pen;
class Font;
class StringFormat;
class ColorMatrix;
}  // namespace Gdiplus

class CArchive;
class CInst;
class CInstCustom;
class CSynth;
class CLink;
class CConnectorBase;
class CConnectorIn;
class CConnectorOut;
class CMidiMessage;
class CMonoSoundProcess;      // data area of a mono stream section (audio)
class CInstVoicesToPoly;      // head of a poly section (audio)
class CSoundContext;          // the sound being built by the R2L_InitSound pass (audio)
class CTimedEventBase;        // a timed event (engine timed events)
class CGuiMouseEvent;         // mouse record of the schematic editor and the view chains
class CGuiItemList;           // GUI items collected along view chains
class CMousePositionInfo;     // answer of L2R_GetMousePositionInfo; starts with a CursorKind
class CWndArea;               // window that shows a view (R2L_GetWndArea)
class CInstModuleGui;         // panel that owns a view (R2L_GetView)
class CStateData;             // editor state snapshot (undo)
class CPropertyItems;         // property items of a module
class CMemBlock;              // block of wave memory (audio)
class CParserRule;            // run-time parser rule (values)
class CColorValue;            // colour value of the Colour type (views)
class CInstWirelessOut;
class IPolyStreamEndPoint;
class IVoices;                // voice allocator behind L2R_VoiceNew (audio)
class CPrimitiveSymbol;       // catalogue
class CConnectorInfo;         // catalogue
class CGOConnectorSymbol;     // catalogue
class CVisionImage;           // image of the vision components (io)

// Value kinds pulled through the protocol.
using ARGBValue = uint32_t;                          // colour value: alpha << 24 | red << 16 | green << 8 | blue
using AreaValue = Gdiplus::RectF;                    // x, y, width, height in grid units
using PointArray = std::vector<Gdiplus::PointF>;
using IntArray = std::vector<int32_t>;
using FloatArray = std::vector<float>;
using StringArray = std::vector<CString>;
using BitmapArray = std::vector<Gdiplus::Bitmap*>;
using MemArray = std::vector<CMemBlock*>;
using InstList = std::vector<CInst*>;
using WirelessOutList = std::vector<CInstWirelessOut*>;
using PolyEndPointSet = std::set<IPolyStreamEndPoint*>;
using BusNameList = std::vector<CString>;
using ConnectorTypeList = std::vector<int>;

// Bit set of optional device-library families a component needs (0: none).
using DllFamily = uint32_t;

// CursorKind answered through L2R_GetMousePositionInfo.
using CursorKind = int32_t;
// The group-cursor resource (5000-5023) of a cursor kind; 0 stands for the system arrow.
int GetCursorResourceId(CursorKind kind);

// A component that keeps a memory block it was given and must forget it when the block goes.
class IMemBlockUser {
 public:
  virtual void DropMemBlock(CMemBlock* block) = 0;

 protected:
  ~IMemBlockUser() = default;
};

// Block of sample memory passed over Mem links: data pointer, size in bytes, the components that
// use the block, and its kind (the array converters set 1). It neither copies nor owns the data:
// its creator allocates the data and frees it after the block. Destroying the block tells every
// user that is an IMemBlockUser to drop it.
class CMemBlock {
 public:
  CMemBlock(void* data, size_t bytes, int32_t kind);
  ~CMemBlock();
  CMemBlock(const CMemBlock&) = delete;
  CMemBlock& operator=(const CMemBlock&) = delete;

  void* GetData() const { return m_data; }
  size_t GetSize() const { return m_bytes; }
  int32_t GetKind() const { return m_kind; }
  void SetKind(int32_t kind) { m_kind = kind; }
  // Users are kept once each, in the order they were added.
  void AddUser(CInst* user);
  void RemoveUser(CInst* user);
  const InstList& GetUsers() const { return m_users; }

 private:
  void* m_data;
  size_t m_bytes;
  InstList m_users;
  int32_t m_kind;
};
