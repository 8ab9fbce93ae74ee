#pragma once
// Registers the edit box class (types 11, 29, 88, 117 to 119 and 406) with the factory.
void RegisterAllEditClasses();
