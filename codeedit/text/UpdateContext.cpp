/*
 * Maps view positions across an insertion or a removal, with y as the line and x as the character.
 */
#include "codeedit/text/UpdateContext.h"

void CInsertContext::AdjustPoint(CPoint& point) {
  if (point.y < ptStart.y) return;
  if (point.y > ptStart.y) {
    point.y += ptEnd.y - ptStart.y;
    return;
  }
  if (point.x <= ptStart.x) return;
  // Text from (3,2) to (1,4) moves (5,2) to (3,4).
  point = CPoint(ptEnd.x + point.x - ptStart.x, ptEnd.y);
}

void CDeleteContext::AdjustPoint(CPoint& point) {
  if (point.y < ptStart.y) return;
  if (point.y > ptEnd.y) {
    point.y -= ptEnd.y - ptStart.y;
    return;
  }
  if (point.y == ptEnd.y && point.x >= ptEnd.x) {
    // Removing (3,2) to (1,4) moves (4,4) to (6,2).
    point = CPoint(ptStart.x + point.x - ptEnd.x, ptStart.y);
    return;
  }
  // Inside the removed range.
  if (point.y != ptStart.y) {
    point = ptStart;
  } else if (point.x > ptStart.x) {
    point.x = ptStart.x;
  }
}
