#pragma once
// twschem edit: a schematic edited line by line as the schematic editor would edit it. The
// schematic sits in an engine with a view on its root that has no window; every edit is an
// action performed through the editor's action runner, so synchronised copies follow it and undo
// and redo step by user steps. The result is written as resave writes it.
#include <cstdio>
#include <string>

// Runs `twschem edit`: IN (or an empty root module when IN is empty), the script's lines (path
// or "-" for standard input), then OUT through a temporary file renamed into place. Messages go to
// err, the answers of `modified` to out. Returns the exit status: 0 done, 1 when IN does not
// load, a line cannot run or OUT cannot be written (OUT is then left as it was).
int RunSchematicEdit(const std::string& in, const std::string& out, const std::string& script, FILE* outStream,
                     FILE* errStream);
