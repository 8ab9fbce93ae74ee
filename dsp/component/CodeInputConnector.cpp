/*
 * Forwards the type and array queries to the wrapped connector, which this class does not own,
 * passing the pass on unchanged.
 */
#include "dsp/component/CodeInputConnector.h"

#include "engine/component/ConnectorIn.h"

int CCodeInputConnector::GetDataType() const { return m_connector->GetDataType(); }

const std::vector<float>* CCodeInputConnector::GetFloatArray(AsmPass pass) { return m_connector->GetFloatArray(pass); }

const std::vector<int32_t>* CCodeInputConnector::GetIntArray(AsmPass pass) { return m_connector->GetIntArray(pass); }
