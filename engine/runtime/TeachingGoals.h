#pragma once
// What the engine reads of its teaching goals. The goal component belongs to a component
// subsystem above the engine; that subsystem installs a reader, and without one every goal reads
// as unnamed and not reached.
#include <cstdint>

#include "platform/mfc/CString.h"

class CInstAllTeachingGoal;

class ITeachingGoalReader {
 public:
  virtual ~ITeachingGoalReader() = default;
  virtual CString GetGoalLabel(CInstAllTeachingGoal* goal) = 0;
  virtual bool IsGoalReached(CInstAllTeachingGoal* goal) = 0;
  virtual int32_t GetGoalSeconds(CInstAllTeachingGoal* goal) = 0;  // completion time in whole seconds
  virtual void ClearGoal(CInstAllTeachingGoal* goal) = 0;           // forgets the completed mark
};

// Installs the reader (null: none) and returns the previous one.
ITeachingGoalReader* SetTeachingGoalReader(ITeachingGoalReader* reader);
ITeachingGoalReader* GetTeachingGoalReader();

// ", Completed in HH:MM:SS" for a completion time in whole seconds.
CString FormatGoalCompletion(int32_t seconds);
