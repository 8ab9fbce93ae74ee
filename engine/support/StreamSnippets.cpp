/*
 * Holds the one bound snippet object and classifies connector types, asking that object first and
 * the type groups when none is bound. The pointer is not owned here.
 */
#include "engine/support/StreamSnippets.h"

#include "catalogue/ConnectorDataType.h"

namespace {
IStreamSnippets* s_snippets = nullptr;
}

IStreamSnippets* GetStreamSnippets() { return s_snippets; }

IStreamSnippets* SetStreamSnippets(IStreamSnippets* snippets) {
  IStreamSnippets* previous = s_snippets;
  s_snippets = snippets;
  return previous;
}

int StreamValueClassOf(int connectorType) {
  if (s_snippets) return s_snippets->StreamValueClass(connectorType);
  // Negative types leave before the cast, which would turn -1 into a huge unsigned type number.
  if (connectorType < 0) return 0;
  if (ConnectorTypeInGroup(static_cast<unsigned>(connectorType), CTG_DoubleStreams)) return 1;
  if (ConnectorTypeInGroup(static_cast<unsigned>(connectorType), CTG_BooleanStreams)) return 2;
  return 0;
}
