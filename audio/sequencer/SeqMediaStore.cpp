/*
 * Tracks which media are in use by their users. The first AddUser lists a media in its store, and
 * removing the last user takes it off the list without deleting it. The store's destructor deletes
 * the media still listed, and each media's destructor calls back into Forget, so the two sides
 * must not be left pointing at each other.
 */
#include "audio/sequencer/SeqMediaStore.h"

#include <algorithm>

#include "audio/sequencer/SeqSharedWave.h"
#include "platform/mfc/CArchive.h"

namespace {

template <typename T>
bool Contains(const std::vector<T*>& list, const T* item) {
  return std::find(list.begin(), list.end(), item) != list.end();
}

template <typename T>
void Erase(std::vector<T*>& list, const T* item) {
  list.erase(std::remove(list.begin(), list.end(), item), list.end());
}

}  // namespace

// ---- media ----

CSeqSharedMedia::~CSeqSharedMedia() {
  if (m_store) m_store->Forget(this);
}

void CSeqSharedMedia::Save(CArchive& ar) {
  ar << m_name;
  ar << m_flag;
}

void CSeqSharedMedia::Load(CArchive& ar, int) {
  // Reads in the order Save writes: the name, then one byte of flag.
  ar >> m_name;
  uint8_t flag = 0;
  ar >> flag;
  m_flag = flag ? 1 : 0;
}

void CSeqSharedMedia::AddUser(ISeqSharedMediaOwner* user) {
  if (!user) return;
  // A user added twice is held once, so a single RemoveUser releases it.
  if (!Contains(m_users, user)) m_users.push_back(user);
  if (m_store) m_store->AddToList(this);
}

void CSeqSharedMedia::RemoveUser(ISeqSharedMediaOwner* user) {
  Erase(m_users, user);
  if (m_users.empty() && m_store) m_store->RemoveFromList(this);
}

CSequencer* CSeqSharedMedia::GetSequencer() const { return m_store ? m_store->GetOwner() : nullptr; }

// ---- store ----

CSeqMediaStore::~CSeqMediaStore() {
  // Each media leaves the lists as it goes.
  const std::vector<CSeqSharedMedia*> media = m_media;
  // Walks the copy because each delete erases from m_media through Forget.
  for (CSeqSharedMedia* m : media) delete m;
  m_media.clear();
  m_otherMedia.clear();
}

CSeqSharedMedia* CSeqMediaStore::GetMedia(int index) const {
  if (index < 0 || index >= static_cast<int>(m_media.size())) return nullptr;
  return m_media[static_cast<size_t>(index)];
}

int CSeqMediaStore::IndexOf(const CSeqSharedMedia* media) const {
  if (!media) return -1;
  auto it = std::find(m_media.begin(), m_media.end(), media);
  return it == m_media.end() ? -1 : static_cast<int>(it - m_media.begin());
}

CSeqSharedMedia* CSeqMediaStore::CreateMedia(int kind) {
  if (kind != 0) return nullptr;
  return new CSeqSharedWave(this);
}

void CSeqMediaStore::AddToList(CSeqSharedMedia* media) {
  if (media && !Contains(m_media, media)) m_media.push_back(media);
}

// Later media move down one place: removing index 0 turns index 2 into 1.
void CSeqMediaStore::RemoveFromList(CSeqSharedMedia* media) { Erase(m_media, media); }

void CSeqMediaStore::Forget(CSeqSharedMedia* media) {
  Erase(m_media, media);
  Erase(m_otherMedia, media);
}
