#pragma once
// The comma lists of the routing components (bus element names, modulation-matrix routes): the
// end of the text is trimmed, a "," followed by CR LF and then every remaining CR LF count as one
// ",", and the text is cut at every "," into pieces trimmed of white space, empty ones kept. So
// one name per line works as well as a comma list; an empty text gives no pieces.
#include <vector>

#include "platform/mfc/CString.h"

void SplitRoutingText(const CString& text, std::vector<CString>& pieces);
