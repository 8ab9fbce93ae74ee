#include "io/serial/FtdiApi.h"

namespace {

FtdiApi g_ftdiTable;

COnDemandLibrary& FtdiLibrary() {
  static COnDemandLibrary library = [] {
    FtdiApi& t = g_ftdiTable;
    return COnDemandLibrary("libftdi1.so.2", {TW_FTDI_CALLS(TW_LIBRARY_CALL)});
  }();
  return library;
}

}  // namespace

bool OpenFtdiLibrary() { return FtdiLibrary().Open(); }
const FtdiApi& Ftdi() { return g_ftdiTable; }
