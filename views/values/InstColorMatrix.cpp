/*
 * Supplies GDI+ colour matrices to drawing components. CInstColorMatrix parses its text on a
 * trigger or a relink, keeps the result and hands out a working copy; CInstColorMatrixSet pulls
 * such a matrix, changes one element in place and passes the same pointer on.
 */
#include "views/values/InstColorMatrix.h"

#include "engine/component/ConnectorIn.h"
#include "engine/component/ConnectorOut.h"
#include "platform/base/StringTable.h"
#include "views/values/ColorMatrixGrammar.h"

CInstColorMatrix::CInstColorMatrix(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInst(static_cast<uint16_t>(typeId), synth, parent, static_cast<uint16_t>(x), static_cast<uint16_t>(y)) {
  // The member starts zeroed, so ones on the diagonal make the identity, which leaves colours
  // unchanged.
  for (int k = 0; k < 5; ++k) m_matrix.m[k][k] = 1.0f;
  m_output = m_matrix;
  // The matrix is rebuilt from the text after loading.
  QueueForRelink();
}

void CInstColorMatrix::Parse(TriggerId id) {
  CConnectorIn* in = GetInput(ColorMatrixPins::In::kText);
  const CString text = in ? in->GetString(id) : CString();
  m_valid = ParseColorMatrixText(text) ? 1 : 0;
  // The validity fires before the matrix takes the new numbers.
  if (CConnectorOut* out = GetOutputAt(ColorMatrixPins::Out::kValid)) out->Trigger(NewTriggerId());
  float table[kColorMatrixElements];
  CopyColorMatrixTable(table);
  // Rows come one after another in the table: element 7 goes to row 1, column 2.
  for (int k = 0; k < kColorMatrixElements; ++k) m_matrix.m[k / 5][k % 5] = table[k];
  m_output = m_matrix;
}

void CInstColorMatrix::RefreshLinks() { Parse(NewTriggerId()); }

// A trigger on the text input alone does not parse; the new text is read at the next kParse
// trigger.
void CInstColorMatrix::L2R_TriggerId(TriggerId id, int i) {
  if (i == ColorMatrixPins::In::kParse) Parse(id);
}

bool CInstColorMatrix::R2L_GetBoolean(TriggerId, int i) { return i == ColorMatrixPins::Out::kValid && m_valid; }

Gdiplus::ColorMatrix* CInstColorMatrix::R2L_GetColorMatrix(TriggerId, int) {
  // Copied afresh for each request because a consumer such as CInstColorMatrixSet writes into the
  // matrix it gets; without the copy its change would still be there at the next request.
  m_output = m_matrix;
  return &m_output;
}

CInstColorMatrixSet::CInstColorMatrixSet(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInst(static_cast<uint16_t>(typeId), synth, parent, static_cast<uint16_t>(x), static_cast<uint16_t>(y)) {}

Gdiplus::ColorMatrix* CInstColorMatrixSet::R2L_GetColorMatrix(TriggerId id, int) {
  using namespace ColorMatrixSetPins::In;
  CConnectorIn* matrixIn = GetInput(kMatrix);
  Gdiplus::ColorMatrix* matrix = matrixIn ? matrixIn->R2L_GetColorMatrix(id) : nullptr;
  if (!matrix) return nullptr;
  CConnectorIn* rowIn = GetInput(kRow);
  CConnectorIn* columnIn = GetInput(kColumn);
  CConnectorIn* valueIn = GetInput(kValue);
  const int32_t row = rowIn ? rowIn->GetInt(id) : 0;
  const int32_t column = columnIn ? columnIn->GetInt(id) : 0;
  const float value = valueIn ? valueIn->GetFloat(id) : 0.0f;
  // An index outside 0 to 4 passes the matrix on unchanged. Unconnected inputs count as 0, which
  // would set element [0][0] to 0.
  if (row >= 0 && row <= 4 && column >= 0 && column <= 4) matrix->m[row][column] = value;
  return matrix;
}
