#pragma once
// The variable pins of a router (bus create and extract, modulation matrix, multiplexer, selector).
// A router shows a list of connectors on one side that grows and shrinks with its links; connectors
// taken off the end wait as spares, so that an undo that links them again gets the same connectors
// back. CRouterPins owns the spares and holds the rules the routers share: parking and restoring
// spares, growing past a linked last pin, trimming an unlinked tail and checking a stored count.
// Each router keeps its own connector lists; a Side shows one of them to the rules.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/component/ConnectorIn.h"
#include "engine/component/ConnectorOut.h"
#include "engine/component/Inst.h"

class CRouterPins {
 public:
  // One side's visible connectors as the component keeps them, and how a new one is made there.
  class Side {
   public:
    virtual ~Side() = default;
    virtual int Count() const = 0;
    virtual CConnectorBase* At(int k) const = 0;
    virtual void Append(CConnectorBase* pin) = 0;
    virtual void Pop() = 0;
    // A new connector at the end of the list: index = count, pin y 2 index + 3, the given type.
    virtual CConnectorBase* AppendNew(int type) = 0;
    CConnectorBase* Last() const { return Count() > 0 ? At(Count() - 1) : nullptr; }
  };

  // A side over a component's input or output list. The pin x of new connectors is x, or the
  // whole part of *liveX when given (a width that the user may change).
  template <typename Pin>
  class List : public Side {
   public:
    List(std::vector<Pin*>& pins, CInst* owner, int16_t x, const float* liveX = nullptr)
        : m_pins(pins), m_owner(owner), m_x(x), m_liveX(liveX) {}
    int Count() const override { return static_cast<int>(m_pins.size()); }
    CConnectorBase* At(int k) const override { return m_pins[static_cast<size_t>(k)]; }
    void Append(CConnectorBase* pin) override { m_pins.push_back(static_cast<Pin*>(pin)); }
    void Pop() override { m_pins.pop_back(); }
    CConnectorBase* AppendNew(int type) override {
      const int index = Count();
      const auto x = m_liveX ? static_cast<int16_t>(std::trunc(*m_liveX)) : m_x;
      auto* pin = new Pin(m_owner, index, x, static_cast<int16_t>(2 * index + 3));
      pin->SetDataType(type);
      m_pins.push_back(pin);
      return pin;
    }

   private:
    std::vector<Pin*>& m_pins;
    CInst* m_owner;
    int16_t m_x;
    const float* m_liveX;
  };

  CRouterPins() = default;
  ~CRouterPins();
  CRouterPins(const CRouterPins&) = delete;
  CRouterPins& operator=(const CRouterPins&) = delete;

  size_t SpareCount() const { return m_spares.size(); }
  bool HasSpares() const { return !m_spares.empty(); }
  // Spare k, the most recently parked first.
  CConnectorBase* Spare(size_t k) const { return m_spares[m_spares.size() - 1 - k]; }

  // Moves the last visible connector to the spares.
  void Park(Side& side);
  // Moves the most recently parked spare back to the end of the side, with its new index (and the
  // type, when given, set before it is listed).
  CConnectorBase* Restore(Side& side);
  CConnectorBase* Restore(Side& side, int type);
  // Restores count spares (fewer when there are fewer), each with the type.
  void Restore(Side& side, size_t count, int type);

  // How many spares from the most recent reach the earliest parked one that has links again
  // (0 when none has): restoring that many brings every relinked spare back.
  size_t ReachOfLinkedSpares() const;
  // How many of the earliest parked spares in a row have links.
  size_t LinkedEarliestSpares() const;

  // When forced or the last pin has links, and the side is below max pins: the last pin takes the
  // type and a new Template pin is appended. Answers whether a pin was appended.
  static bool GrowPastLast(Side& side, int type, bool forced, int max);
  // Grows the side until pin i lies below the last (free) pin: all spares come back with the type,
  // else the last pin takes the type and a new Template pin is appended.
  void GrowThrough(Side& side, int i, int type);
  // Parks the last pin while neither it nor the one before has links and the side holds at least
  // keep pins; the last pin is then Template.
  void TrimUnlinkedTail(Side& side, int keep);

  // A stored pin count: negative counts read as none; a count beyond room throws the archive's
  // "File corrupted!" exception before any connector is made.
  static int32_t CheckedCount(int32_t count, int room);

 private:
  std::vector<CConnectorBase*> m_spares;  // the most recently parked last
};
