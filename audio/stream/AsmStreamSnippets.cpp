/*
 * Lets the link code fetch type conversion code without knowing the assembler's own classes. Each
 * request goes to a global snippet function, and the block it returns is wrapped in an object that
 * hands out its bytes stage by stage.
 */
#include "audio/stream/AsmStreamSnippets.h"

#include <memory>

#include "asm/run/SnippetCache.h"
#include "engine/support/StreamSnippets.h"

namespace {

class CAsmStreamCodeBlock : public IStreamCodeBlock {
 public:
  explicit CAsmStreamCodeBlock(CAsmMem* block) : m_block(block) {}
  // Called with a null buffer it returns only the size, so a caller can measure first and copy
  // afterwards. Stages outside 0 to 3 count as empty.
  int32_t CopyStageCode(int stage, uint8_t* buffer) override {
    if (stage < 0 || stage > 3) return 0;
    const auto index = static_cast<uint32_t>(stage);
    return buffer ? m_block->CopyStageCode(buffer, index) : m_block->GetStageSize(index);
  }

 private:
  std::unique_ptr<CAsmMem> m_block;
};

// A piece that cannot be made gives no code rather than an exception through the link passes.
template <typename Make>
IStreamCodeBlock* Wrap(Make make) {
  try {
    CAsmMem* block = make();
    return block ? new CAsmStreamCodeBlock(block) : nullptr;
  } catch (const char*) {
    return nullptr;
  }
}

class CAsmStreamSnippets : public IStreamSnippets {
 public:
  // The leading :: is needed: without it the method would call itself.
  int StreamValueClass(int connectorType) override { return ::StreamValueClass(connectorType); }
  IStreamCodeBlock* GetTypeConversionLoadCode(int sourceType, int targetType, int32_t valueOffset,
                                              int32_t scratchOffset) override {
    return Wrap([&] { return ::GetTypeConversionLoadCode(sourceType, targetType, valueOffset, scratchOffset); });
  }
  IStreamCodeBlock* GetTypeConversionMergeCode(int sourceType, int targetType, int32_t valueOffset,
                                               int32_t scratchOffset) override {
    return Wrap([&] { return ::GetTypeConversionMergeCode(sourceType, targetType, valueOffset, scratchOffset); });
  }
  IStreamCodeBlock* GetTypeConversionStoreCode(int type, int32_t valueOffset) override {
    return Wrap([&] { return ::GetTypeConversionStoreCode(type, valueOffset); });
  }
};

}  // namespace

void BindAsmStreamSnippets() {
  static CAsmStreamSnippets snippets;
  // A set bound earlier stays in place. The static object lives until the process ends, so the
  // registered pointer stays valid.
  if (!GetStreamSnippets()) SetStreamSnippets(&snippets);
}
