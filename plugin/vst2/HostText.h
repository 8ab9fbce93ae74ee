#pragma once
// Copies of texts into buffers the host owns: at most size - 1 characters, always terminated
// inside the buffer; a null buffer or a size of 0 writes nothing.
#include <cstddef>

#include "platform/mfc/CString.h"

void CopyHostText(char* buffer, size_t size, const CString& text);
