#pragma once
// The block of a module's automatic front-panel or properties set as the module record holds it,
// kept as read (in the current layout) until the panel classes take it over: the panel record,
// for the front-panel set the order of its wireless input, and the state of its wireless output.
// A module that carries one saves it back unchanged.
#include <cstdint>
#include <vector>

class CArchive;

class CStoredPanelSet {
 public:
  // Reads the block of a file of the given version; throws "File corrupted!" for counts beyond the
  // data and a text error for files older than version 101, whose blocks lack the wireless state.
  void Load(CArchive& ar, int version, bool frontPanel);
  void Save(CArchive& ar) const;
  const std::vector<uint8_t>& Bytes() const { return m_bytes; }

 private:
  std::vector<uint8_t> m_bytes;
};
