#pragma once
// One process-wide lock under which the connector changes its folders and
// the clients' settings files. It is only ever tried, never waited on.
#include <optional>

#include "assistants/connector_messages.h"

namespace qm::assistants {

inline constexpr const char* kConnectorBusy = msg::kChanged;

class ConnectorLock {
 public:
  // Holds the lock until destroyed. A holder destroyed while an exception
  // unwinds through it leaves the lock broken: every later attempt fails.
  class Guard {
   public:
    Guard(Guard&& o) noexcept;
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;
    Guard& operator=(Guard&&) = delete;
    ~Guard();

   private:
    friend class ConnectorLock;
    Guard();
    bool active_;
    int exceptions_at_start_;
  };

  // The lock, or nothing at once when another holder has it or it is broken.
  static std::optional<Guard> try_take();

  // Test support.
  static bool broken();
  static void repair_for_tests();
};

}  // namespace qm::assistants
