#pragma once
// Registers the int arrays, queues and stacks, biquad curves, array reshaping and statistics,
// array-to-memory converters, parser rules, the custom parser and the state machine with the
// factory table. Called by RegisterValuePrimitives.
void RegisterDataValueClasses();
