#pragma once
// A schematic file as twschem reads it. The kind is told from the bytes: an exported plug-in (the
// template library with a payload appended), a payload on its own, a plug-in schematic stream
// (plug-in header, bitmap pool, root module, index paths; in its zip container or plain) or a bare
// component record. A load keeps what a resave needs to write the same kind of file again.
#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "plugin/vst2/PluginHeader.h"

class CArchive;
class CInst;
class CInstCustom;
class CModule;
class CSynth;
class CSynthVst2Engine;

enum class SchematicFileKind { BareRecord, PlainStream, ContainerStream, Payload, Plugin, ModuleFile };

// True when the path names a module file: its extension, in any letter case, is ".dav" or ".rmo".
bool IsModuleFilePath(const std::string& path);

// Why a file does not load or cannot be written, in a few words.
class CSchematicFileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Writes the bytes as the file at path. Throws CSchematicFileError.
void WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes);

class CSchematicFile {
 public:
  // Throws CSchematicFileError naming the reason when the file does not load.
  static std::unique_ptr<CSchematicFile> Load(const std::string& path);
  // As Load, but a bare record is read into an engine of its own (as the child of its root module,
  // where the plug-in keeps its root) whose schematic path is the file's, and must be a module.
  static std::unique_ptr<CSchematicFile> LoadForEditing(const std::string& path);
  // As Load (or LoadForEditing, asOpened), for a file that is only shown (dump, render, module
  // files made from it): an exported plug-in's template library, the bulk of its bytes, is not
  // read, only its size is kept, and Save refuses the file.
  static std::unique_ptr<CSchematicFile> LoadToShow(const std::string& path, bool asOpened = false);
  // A new empty module at the "Default Zoom" in an engine of its own; it saves as a bare record.
  static std::unique_ptr<CSchematicFile> MakeEmpty();
  CSchematicFile(const CSchematicFile&) = delete;
  CSchematicFile& operator=(const CSchematicFile&) = delete;
  ~CSchematicFile();

  // Writes the loaded schematic as a file of the kind that was read: a plug-in keeps its template
  // bytes and every other payload item as stored. Throws CSchematicFileError.
  void Save(const std::string& path) const;
  // Save into a new file beside path that is then renamed over it, so that path holds either what
  // it held or the whole new file. The file keeps path's permissions (a new one gets the plug-in's,
  // or those the process gives new files). Throws CSchematicFileError; path is then unchanged.
  void SaveByRename(const std::string& path) const;
  // The file's kind, the plug-in header and its index paths, then the component tree.
  std::string Dump(bool geometry = false) const;

  SchematicFileKind GetKind() const { return m_kind; }
  // The loaded component: the root module of a plug-in stream, or the bare record.
  CInst* GetTopComponent() const { return GetTop(); }
  // The module edits go to (the root module of a stream, the record's module opened for editing)
  // and its engine; null for a record read without an engine.
  CInstCustom* GetEditedModule() const;
  CSynth* GetEngine() const;
  // The library module of a module file as read (its name, tags and header); null for other kinds.
  CModule* GetModuleFile() const { return m_moduleFile.get(); }

 private:
  // One item of the payload as stored (stream items still scrambled).
  struct StoredItem {
    std::string name;
    std::vector<uint8_t> bytes;
  };

  CSchematicFile();
  static std::unique_ptr<CSchematicFile> LoadFile(const std::string& path, bool forEditing, bool keepTemplate);
  // Copies the items out of `bytes` (the whole file) and takes its template part, leaving `bytes`
  // empty; without bytes, each item is read from the file at path and the template is not read.
  void LoadPayload(const std::string& path, std::vector<uint8_t>* bytes, SchematicFileKind kind);
  void LoadPlain(const std::vector<uint8_t>& bytes);
  void LoadStream(const std::vector<uint8_t>& bytes);
  void ReadStream(CArchive& ar);
  void LoadBareRecord(const std::vector<uint8_t>& bytes);
  void LoadModuleFile(const std::vector<uint8_t>& bytes);
  void SaveModuleFile(const std::string& path) const;
  std::vector<uint8_t> SaveStream() const;
  void WriteStream(CArchive& ar) const;
  void SavePayload(const std::string& path) const;
  CInst* GetTop() const;

  SchematicFileKind m_kind = SchematicFileKind::BareRecord;
  std::string m_path;
  mode_t m_mode = 0644;  // permissions of the file read, given to a rewritten plug-in or payload

  // A bare component record: on its own, or (opened for editing) a module in an engine of its own.
  std::unique_ptr<CInst> m_record;
  bool m_recordInEngine = false;
  std::unique_ptr<CSynth> m_recordEngine;
  CInstCustom* m_recordModule = nullptr;

  // A module file: the library module read, and the version its file names (-1 when unknown).
  std::unique_ptr<CModule> m_moduleFile;
  int m_moduleFileVersion = -1;

  // A plug-in stream: its header and paths as read, the schematic in the engine that the plug-in
  // itself uses to load it.
  bool m_streamInContainer = false;
  // Bytes of the plug-in stream behind the schematic: the plug-in never reads them, and neither
  // does this reader (the dump tells their count).
  uint64_t m_bytesAfterSchematic = 0;
  CPluginHeader m_header;
  std::vector<int32_t> m_presetManagerPath;
  std::vector<int32_t> m_delayCompensationPath;
  std::unique_ptr<CSynthVst2Engine> m_engine;
  CInstCustom* m_root = nullptr;

  // A plug-in or payload: the bytes in front of the first item (the template library) and every
  // item in directory order; the schematic is the item at m_schematicItem.
  std::vector<uint8_t> m_template;
  uint64_t m_templateSize = 0;
  bool m_templateHeld = false;
  std::vector<StoredItem> m_items;
  size_t m_schematicItem = 0;
};
