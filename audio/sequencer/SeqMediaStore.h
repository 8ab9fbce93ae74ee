#pragma once
// Audio media that sequencer clips share. A media lives in its sequencer's store while at least
// one clip uses it; clips refer to it in the archive by its index in the store's media list.
#include <cstdint>
#include <vector>

#include "audio/sequencer/SeqLength.h"
#include "platform/mfc/CString.h"

class CArchive;
class CSequencer;
class CSeqMediaStore;

// A user of a shared media (a clip).
class ISeqSharedMediaOwner {
 public:
  virtual ~ISeqSharedMediaOwner() = default;
};

class CSeqSharedMedia {
 public:
  explicit CSeqSharedMedia(CSeqMediaStore* store) : m_store(store) {}
  CSeqSharedMedia(const CSeqSharedMedia&) = delete;
  CSeqSharedMedia& operator=(const CSeqSharedMedia&) = delete;
  // Leaves both lists of the store.
  virtual ~CSeqSharedMedia();

  virtual int GetKind() = 0;
  virtual void Save(CArchive& ar);
  virtual void Load(CArchive& ar, int version);
  virtual bool LoadFile(const CString& path) = 0;
  // Asks for channels and format through the export dialog, then writes a wave file.
  virtual bool ExportWave(const CString& path, double startBeat, double lengthBeats) = 0;
  virtual SeqLength GetLength() = 0;

  void AddUser(ISeqSharedMediaOwner* user);
  void RemoveUser(ISeqSharedMediaOwner* user);
  const std::vector<ISeqSharedMediaOwner*>& GetUsers() const { return m_users; }
  CSequencer* GetSequencer() const;
  CSeqMediaStore* GetStore() const { return m_store; }

  const CString& GetName() const { return m_name; }
  void SetName(const CString& name) { m_name = name; }
  bool GetFlag() const { return m_flag != 0; }
  void SetFlag(bool flag) { m_flag = flag ? 1 : 0; }

 private:
  CSeqMediaStore* m_store;
  std::vector<ISeqSharedMediaOwner*> m_users;
  CString m_name;
  uint8_t m_flag = 1;
};

class CSeqMediaStore {
 public:
  explicit CSeqMediaStore(CSequencer* owner) : m_owner(owner) {}
  CSeqMediaStore(const CSeqMediaStore&) = delete;
  CSeqMediaStore& operator=(const CSeqMediaStore&) = delete;
  // Deletes every media still listed.
  ~CSeqMediaStore();

  CSequencer* GetOwner() const { return m_owner; }
  // Null outside the list.
  CSeqSharedMedia* GetMedia(int index) const;
  // Position in the media list; -1 for null or absent.
  int IndexOf(const CSeqSharedMedia* media) const;
  // A new wave media for kind 0 (in no list until its first user), else null.
  CSeqSharedMedia* CreateMedia(int kind);
  int GetMediaCount() const { return static_cast<int>(m_media.size()); }

  // List upkeep for CSeqSharedMedia.
  void AddToList(CSeqSharedMedia* media);
  void RemoveFromList(CSeqSharedMedia* media);
  void Forget(CSeqSharedMedia* media);

 private:
  CSequencer* m_owner;
  std::vector<CSeqSharedMedia*> m_otherMedia;  // a media leaves it when destroyed; nothing adds to it
  std::vector<CSeqSharedMedia*> m_media;
};
