#pragma once
// twschem edit's module-file and toolbox lines: "place FILE X Y" drops a module file, and the
// "toolbox" lines list, search, add to and drop from a toolbox filled from the module libraries
// and the listed types (its files live in the application-data folder, as the editor's do). X, Y
// are the drop point in pixels of the shown module.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

class CActionRunner;
class CSchematicView;
class CToolbox;

class CSchematicEditToolbox {
 public:
  CSchematicEditToolbox(CSchematicView* view, CActionRunner* runner);
  ~CSchematicEditToolbox();
  CSchematicEditToolbox(const CSchematicEditToolbox&) = delete;
  CSchematicEditToolbox& operator=(const CSchematicEditToolbox&) = delete;

  // Whether a script line is one of these (its first word "place" or "toolbox").
  static bool Handles(const std::vector<std::string>& words);
  // Whether a script line needs the toolbox filled.
  static bool NeedsToolbox(const std::vector<std::string>& words);
  // Fills the toolbox's catalogue and reads its recent list back.
  void Fill();
  // Runs one line (split into words; the whole line for texts with blanks). Returns why it cannot
  // run, empty when it ran.
  std::string Run(const std::vector<std::string>& words, const std::string& line, FILE* out);

 private:
  std::string Place(const std::vector<std::string>& words);
  std::string Drop(const std::vector<std::string>& words);
  void List(FILE* out);

  CSchematicView* m_view;
  CActionRunner* m_runner;
  std::unique_ptr<CToolbox> m_toolbox;
};
