#pragma once
// The energy monitor's bridge object as the component calls it: a hosted runtime, the bridge object
// created inside it from an assembly and a type name, and its parameterless members called by
// name. No Linux build of the bridge exists, so nothing is installed by default and the check
// fails; tests install a bridge of their own. Results are the runtime's 32-bit result codes
// (0 success, negative failures).
#include <cstdint>
#include <memory>
#include <string>

enum : int32_t {
  kBridgeOk = 0,
  kBridgeFail = static_cast<int32_t>(0x80004005u),  // the generic failure
};

// A member's result: an int or a text, as the caller asked.
struct EnergyAnswer {
  int32_t number = 0;
  std::string text;
};

class IEnergyBridge {
 public:
  virtual ~IEnergyBridge() = default;
  // Hosts and starts the runtime.
  virtual int32_t StartRuntime() = 0;
  // Stops and releases the hosted runtime.
  virtual void StopRuntime() = 0;
  // Creates the bridge object; kBridgeFail when what was made is not a callable object.
  virtual int32_t CreateObject(const char* assembly, const char* typeName) = 0;
  virtual void ReleaseObject() = 0;
  // The id of a member of the object.
  virtual int32_t FindMember(const char* name, int32_t* id) = 0;
  // Calls the member without arguments; wantText chooses the answer's form.
  virtual int32_t Invoke(int32_t id, bool wantText, EnergyAnswer* answer) = 0;
};

using EnergyBridgeMaker = std::unique_ptr<IEnergyBridge> (*)();
// Sets the maker of bridges and answers the previous one (null: none, the check fails).
EnergyBridgeMaker SetEnergyBridgeMaker(EnergyBridgeMaker maker);
// A new bridge, null without a maker.
std::unique_ptr<IEnergyBridge> MakeEnergyBridge();
// Makes the energy-monitor check answer whether a bridge can be made (registration).
void RegisterEnergyFamily();
