#pragma once
// The script class Registry: keys and values in the per-user store.
void DefineRegistryClass();
