#pragma once
// Starts the drawing layer of a program: hands the theme the application-data folder, starts GDI+
// once per process with the theme's font rules, binds the connector and wireless symbol colours
// to the schematic theme, and installs the text measurer that lays out primitive symbols with the
// theme fonts (unless a measurer is installed already).
void StartDrawingLayer();
