#pragma once
// libxml2, the XML reader under the SVG pictures: opened the first time an SVG drawing is read
// (see platform/base/OnDemandLibrary.h), through this table of the functions the reader calls, so
// that a schematic without SVG pictures never maps it (nor the libraries it needs). LibXml2() is
// the bound table, used only after OpenLibXml2Library answered true.
#include <libxml/parser.h>
#include <libxml/tree.h>

#include "platform/base/OnDemandLibrary.h"

#define TW_LIBXML2_CALLS(X) \
  X(xmlDocGetRootElement) \
  X(xmlFreeDoc) \
  X(xmlInitParser) \
  X(xmlReadMemory)

struct LibXml2Api {
  TW_LIBXML2_CALLS(TW_LIBRARY_MEMBER)
};

// Opens the library and binds the table on the first call (serialised); false when the library
// cannot be opened or lacks a function (reported once in the debug output).
bool OpenLibXml2Library();
// The bound table.
const LibXml2Api& LibXml2();
