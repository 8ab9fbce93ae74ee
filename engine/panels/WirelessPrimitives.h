#pragma once
// Registers the wireless output (401, 419 and the legacy 187, 202) and the wireless input (402 and
// the legacy 188, 203) with the factory table. Safe to call more than once.
void RegisterWirelessPrimitives();
