#include "io/media/VlcApi.h"

namespace {

VlcApi g_vlcTable;

COnDemandLibrary& VlcLibrary() {
  static COnDemandLibrary library = [] {
    VlcApi& t = g_vlcTable;
    return COnDemandLibrary("libvlc.so.5", {TW_VLC_CALLS(TW_LIBRARY_CALL)});
  }();
  return library;
}

}  // namespace

bool OpenVlcLibrary() { return VlcLibrary().Open(); }
const VlcApi& Vlc() { return g_vlcTable; }
