#pragma once
// Registers the text components of the views: the panel edit box (193) and the multi-line edit
// (236, also built for the retired 25).
void RegisterViewTextPrimitives();
