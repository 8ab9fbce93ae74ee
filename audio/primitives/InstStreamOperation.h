#pragma once
// Stream components whose type id picks one operation out of a table: each row names the
// current id, the older ids created as it, the cache-key suffix, the string ids and the text.
// The component compiles its row's text once per process under "<class>:<suffix>".
#include <cstdint>
#include <span>

#include "audio/stream/InstStreamBase.h"

struct SStreamOperation {
  int typeId;
  int retiredIds[4];  // ids created as typeId (0 ends the list)
  const char* suffix;
  int nameId;
  int helpId;
  const char* text;
};

class CInstStreamOperation : public CInstStreamBase {
 public:
  CString GetTypeName() override;
  CString GetTypeHelp() override;
  const SStreamOperation& GetOperation() const { return *m_pOperation; }

  // The row of a type id (its own or a retired one); null when the table has none.
  static const SStreamOperation* FindOperation(std::span<const SStreamOperation> table, int typeId);

 protected:
  // Builds the component under the row's current id and takes the row's code.
  CInstStreamOperation(const char* className, std::span<const SStreamOperation> table, int typeId, CSynth* synth,
                       CInstCustom* parent, uint16_t x, uint16_t y);

 private:
  static int CurrentId(std::span<const SStreamOperation> table, int typeId);
  const SStreamOperation* m_pOperation;
};
