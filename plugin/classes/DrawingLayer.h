#pragma once
// Starts the drawing layer of a program: GDI+ once per process, and the text measurer that lays
// out primitive symbols with the theme fonts, installed unless a measurer is installed already.
void StartDrawingLayer();
