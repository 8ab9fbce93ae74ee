#pragma once
// The data-acquisition test rig: the I/O rig with one source probe per input, whose value each
// Set replaces (a second link on an input would not be read).
#include <map>
#include <utility>

#include "tests/io/IoTestKit.h"

class DaqTest : public IoTest {
 public:
  Probe* Source(CInst* inst, int i, int type) {
    Probe*& probe = m_sources[{inst, i}];
    if (!probe) probe = Feed(inst, i, type);
    return probe;
  }
  void SetText(CInst* inst, int i, const char* text) { Source(inst, i, CT_String)->text = text; }
  // Sets the value and triggers the input once: a new source's link does that, else a trigger.
  template <typename Setter>
  void Drive(CInst* inst, int i, int type, Setter set) {
    const bool known = m_sources.count({inst, i}) != 0;
    if (known) {
      set(*m_sources[{inst, i}]);
      Fire(inst, i);
      return;
    }
    m_sources[{inst, i}] = Feed(inst, i, type, set);
  }
  void DriveInt(CInst* inst, int i, int32_t v) { Drive(inst, i, CT_Int, [v](Probe& p) { p.number = v; }); }
  void DriveBool(CInst* inst, int i, bool v) { Drive(inst, i, CT_Boolean, [v](Probe& p) { p.flag = v; }); }
  void SetInt(CInst* inst, int i, int32_t v) { Source(inst, i, CT_Int)->number = v; }
  void SetFloat(CInst* inst, int i, float v) { Source(inst, i, CT_Float)->value = v; }
  void SetBool(CInst* inst, int i, bool v) { Source(inst, i, CT_Boolean)->flag = v; }

 private:
  std::map<std::pair<CInst*, int>, Probe*> m_sources;
};
