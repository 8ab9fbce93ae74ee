#pragma once
// The start-up script (load path and globals) and the Kernel functions scripts call.
void DefineStartupScriptAndKernel();
