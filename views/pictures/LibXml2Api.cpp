/*
 * Generates the on-demand loader and function table for libxml2.
 */
#include "views/pictures/LibXml2Api.h"

TW_ON_DEMAND_TABLE(LibXml2Api, TW_LIBXML2_CALLS, "libxml2.so.2", OpenLibXml2Library, LibXml2)
