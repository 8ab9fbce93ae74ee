#include <algorithm>

#include "engine/component/Inst.h"
#include "engine/core/ProtocolTypes.h"

CMemBlock::CMemBlock(void* data, size_t bytes, int32_t kind) : m_data(data), m_bytes(bytes), m_kind(kind) {}

CMemBlock::~CMemBlock() {
  // A user may remove itself while it drops the block: work on a copy of the list.
  const InstList users = m_users;
  for (CInst* user : users) {
    if (auto* holder = dynamic_cast<IMemBlockUser*>(user)) holder->DropMemBlock(this);
  }
}

void CMemBlock::AddUser(CInst* user) {
  if (user && std::find(m_users.begin(), m_users.end(), user) == m_users.end()) m_users.push_back(user);
}

void CMemBlock::RemoveUser(CInst* user) { m_users.erase(std::remove(m_users.begin(), m_users.end(), user), m_users.end()); }
