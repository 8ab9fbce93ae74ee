#pragma once
// The sound being built by the R2L_InitSound pass: its pass id, the value outputs that feed it and
// the poly section it belongs to (null for a mono section). The audio subsystem builds on it.
#include <cstdint>
#include <vector>

class CAsmMem;
class CConnectorOut;
class CInstVoicesToPoly;
class CVar;

class CSoundContext {
 public:
  virtual ~CSoundContext() = default;
  // Keeps a variable whose value is written into every voice the section starts; block is the
  // code block that owns it (null for a variable of a component's own). A mono pass keeps none.
  virtual void AddVariable(CAsmMem* block, CVar* var) { (void)block, (void)var; }

  int32_t passId = -1;
  CInstVoicesToPoly* polySection = nullptr;
  std::vector<CConnectorOut*> valueOutputs;
  // The first flag lets envelope stages register with the section; a router clears it while it
  // passes the record to sources that are not routed. The second flag marks the pass that only
  // the routed sources take part in.
  uint8_t collecting = 0;
  uint8_t firstPass = 0;
};

// Passes a sound record on to a source that is not routed: the first flag is cleared for the
// lifetime of the guard and restored after.
class CSoundContextUnrouted {
 public:
  explicit CSoundContextUnrouted(CSoundContext* context) : m_context(context), m_saved(context ? context->collecting : 0) {
    if (m_context) m_context->collecting = 0;
  }
  ~CSoundContextUnrouted() {
    if (m_context) m_context->collecting = m_saved;
  }
  CSoundContextUnrouted(const CSoundContextUnrouted&) = delete;
  CSoundContextUnrouted& operator=(const CSoundContextUnrouted&) = delete;

 private:
  CSoundContext* m_context;
  uint8_t m_saved;
};

// True when the record asks that only routed sources receive the pass.
inline bool OnlyRoutedSources(const CSoundContext* context) { return context && context->firstPass != 0; }
