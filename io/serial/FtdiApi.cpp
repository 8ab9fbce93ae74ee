/*
 * Instantiates the libftdi1 table and the functions that open and answer it.
 */
#include "io/serial/FtdiApi.h"

TW_ON_DEMAND_TABLE(FtdiApi, TW_FTDI_CALLS, "libftdi1.so.2", OpenFtdiLibrary, Ftdi)
