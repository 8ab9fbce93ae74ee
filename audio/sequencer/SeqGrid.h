#pragma once
// The sequencer window's beat grid: grid steps by id, the step that keeps lines a minimum number of
// pixels apart, snapping a beat to a grid, and walking the grid lines between two beats.
#include <cstdint>

// Grid ids. 0-11 are beat fractions and multiples (1/8 beat to 256 beats); 12-23 the same counted in
// bars of the time signature (12 is 1/8 of n/d beats, 17 one bar of 4·n/d beats). Other ids give 1.
enum SeqGridId : int32_t {
  SGI_EighthBeat = 0,
  SGI_FourBeats = 5,
  SGI_MaxBeats = 11,
  SGI_FirstBar = 12,
  SGI_SignatureBeat = 15,
  SGI_Beat = 16,
  SGI_Bar = 17,
  SGI_MaxBars = 23,
  SGI_NoSnap = 24,        // snapping leaves the beat as it is
  SGI_WindowSetting = 25, // snapping follows the window's snap switch and grid
};

// How SnapBeat rounds to the grid.
enum SeqSnapMode : int32_t {
  SSM_Nearest = 0,
  SSM_Floor = 1,
  SSM_Ceiling = 2,
};

// What the grid routines read of the window and its sequencer.
struct SeqGridSettings {
  float pixelsPerBeat = 20.0f;
  int32_t numerator = 4;    // time signature n / d
  int32_t denominator = 4;
  int32_t timeMode = 0;     // 1 shows bars
  int32_t snapGrid = 3;     // grid id used for SGI_WindowSetting
  bool snapOn = false;
};

// Beats of one grid step.
double SeqGridStep(const SeqGridSettings& s, int32_t id);
// The first id of 0-10 (bar mode 12-22) whose step is at least minPixels wide; 11 (23) when none is.
int32_t SeqFindGridStep(const SeqGridSettings& s, bool barMode, float minPixels);
// The beat snapped to the grid of id by the mode (SeqSnapMode; other modes leave beat / step as is).
double SeqSnapBeat(const SeqGridSettings& s, double beat, int32_t mode, int32_t id);

// Walks the grid lines after `from` up to `to`: main lines every 4 beats (a bar in time mode 1) or
// the minor step when that is wider, minor lines at the finest step at least 16 pixels apart.
class SeqGridIterator {
 public:
  SeqGridIterator(const SeqGridSettings& settings, double fromBeat, double toBeat);
  // Moves to the next line (with minorLines also the minor ones); false once past the end.
  bool Next(bool minorLines);
  double Beat() const { return m_current; }
  // True for a line that is not on the main grid.
  bool IsMinor() const;
  // The bar (or 4-beat group) the line starts, counted from 1.
  int32_t BarNumber() const;
  int32_t MainId() const { return m_main; }
  int32_t MinorId() const { return m_minor; }

 private:
  SeqGridSettings m_settings;
  int32_t m_minor;
  int32_t m_major;
  int32_t m_main;
  double m_current;
  double m_end;
};
