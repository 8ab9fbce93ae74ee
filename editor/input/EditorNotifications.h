#pragma once
// Input of the schematic window: the notices other parts send it (a finished single-line edit, a
// finished code edit, a tooltip about to show). A notice names a component by pointer: the window
// acts only on notices from itself or its own child windows and for components of its engine.
class CInst;
class CSynth;
class Window;

// True when the component is one of the engine's, found by walking its module tree from the root
// (the pointer is compared, never followed, until it is found there).
bool IsComponentOfEngine(CSynth* engine, const CInst* component);
// True when sender is the window itself or a live window below it.
bool IsOwnNoticeSender(Window* window, Window* sender);
