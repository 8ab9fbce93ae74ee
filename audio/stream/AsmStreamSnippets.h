#pragma once
// The assembler's stream conversion snippets bound for the connectors: an input that mixes
// several links, or takes a link of another value class (float, double, boolean), loads, merges
// and stores its value through these pieces.

// Binds the snippets once for the process; later calls change nothing.
void BindAsmStreamSnippets();
