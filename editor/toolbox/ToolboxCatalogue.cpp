// Filling the toolbox's catalogue.
#include "editor/toolbox/ToolboxCatalogue.h"

struct CToolboxCatalogueLoader::State {};

CToolboxCatalogueLoader::CToolboxCatalogueLoader(CToolbox* owner) : m_owner(owner) {}
CToolboxCatalogueLoader::~CToolboxCatalogueLoader() = default;
