#pragma once
// The leak checker's view of the script interpreter: the interpreter keeps its objects in pages it
// maps itself, which the checker does not read, so all that live script objects hold would look
// lost. A program that checks leaks through script calls hands those pages to the checker as
// roots, so that only memory no script object holds is reported (RubyHostLeakRule.cpp is the other
// way: leaving the interpreter's library out of the check).

// Registers the interpreter's object pages not registered before as roots of the leak check, on
// the Ruby thread, and waits until that is done (behind the work the thread has). Does nothing when
// the interpreter does not run or the program is built without the leak checker.
void HandRubyHeapToLeakCheck();
