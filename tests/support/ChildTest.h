#pragma once
// Test bodies that must start in a fresh process, because the code under test keeps state made
// once per process. A child test is registered with GoogleTest only in a copy of the program
// started by RunChildTest, so test discovery neither lists it nor counts it as disabled.
#include <string>

namespace twtest {

using ChildTestBody = void (*)();

// Adds a body to this program's child tests under SUITE.NAME (see TW_CHILD_TEST).
bool AddChildTest(const char* suite, const char* name, ChildTestBody body);

// Runs SUITE.NAME alone in a new process of this program and expects it to pass. PROGRAM, when
// given, names a link to or copy of this program to start instead (a child that must find its own
// files beside the program it runs, not beside the one every other test process shares).
void RunChildTest(const std::string& suite, const std::string& name, const std::string& program = "/proc/self/exe");

// A hard link to this program inside FOLDER (a copy where no link can be made); its path.
std::string ProgramCopyIn(const std::string& folder);

// Called by main after GoogleTest has read its flags: if the command line asks for a child test
// (--tw_child_test=SUITE.NAME), registers that one and limits the run to it. False when the name
// is unknown.
bool RegisterRequestedChildTest(int argc, char** argv);

}  // namespace twtest

// Defines a child test body: TW_CHILD_TEST(Suite, Name) { ...assertions... }
#define TW_CHILD_TEST(suite, name)                                                                     \
  void suite##_##name##_ChildBody();                                                                   \
  [[maybe_unused]] const bool suite##_##name##_ChildAdded =                                            \
      ::twtest::AddChildTest(#suite, #name, &suite##_##name##_ChildBody);                              \
  void suite##_##name##_ChildBody()
