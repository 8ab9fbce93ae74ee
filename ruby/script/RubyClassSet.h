#pragma once
// Defines the script classes on the Ruby thread at start-up, in a fixed order: the start-up
// script and Kernel functions; RubyEdit, RubyEditConnector, CustomModule; LineFormat, Color,
// Font, StringFormat; CustomLineCap, Pen; the brushes; GraphicsPath; BitmapData, Bitmap; View;
// Midi, Frame; Registry; DropListItems. First it installs the makers of drawing values.
void DefineRubyClasses();
