/*
 * Prefers the image the source offers and converts its bitmap only as a fallback; without a
 * component, an input or any picture, m_mat stays null.
 */
#include "io/vision/OpenCVInputImage.h"

#include "engine/component/ConnectorIn.h"
#include "engine/component/Inst.h"
#include "io/vision/MatBitmap.h"

COpenCVInputImage::COpenCVInputImage(CInst* inst, TriggerId id, int input) {
  CConnectorIn* in = inst ? inst->GetInput(input) : nullptr;
  if (!in) return;
  if (CVisionImage* mat = in->R2L_GetMat(id); mat && !mat->Empty()) {
    m_mat = mat;
    return;
  }
  if (Gdiplus::Bitmap* bitmap = in->GetBitmap(id)) {
    m_owned = MatFromBitmap(bitmap);
    if (!m_owned.Empty()) m_mat = &m_owned;
  }
}
