// Every file operation and every relay of a scripted session fails in turn,
// with each of the three usual causes: the user is told, nothing unstored is
// confirmed, and the session goes on.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "checked_host.h"
#include "core/engine.h"

namespace ilvea {
namespace {

using testing::CheckedHost;

constexpr char kKnowledge[] = "il mare \xE8 blu . \r\n";

// A session that reads, appends to every file and relays, then asks one more
// question whose answer shows that it went on.
const std::vector<std::function<void(Engine&)>> kScript = {
    [](Engine& e) { e.submit("il cielo \xE8 grigio"); },
    [](Engine& e) { e.submit("cielo?"); },
    [](Engine& e) { e.save_log(); },
    [](Engine& e) { e.submit("ciao sono Marco"); },
    [](Engine& e) { e.toggle_assimilation(); },
    [](Engine& e) { e.submit("la neve \xE8 bianca"); },
    [](Engine& e) { e.toggle_assimilation(); },
    [](Engine& e) { e.submit("52907418"); },
    [](Engine& e) { e.bot_on(); },
    [](Engine& e) { e.submit("mare?"); },
    [](Engine& e) { e.bot_greet(); },
    [](Engine& e) { e.save_log(); },
};

struct FaultedSession {
  CheckedHost host;
  Engine engine{host};

  // Starts up, then plays the script with the operation numbered `fail_at`
  // (counted from the end of start-up) failing with `fault`.
  FaultedSession(long fail_at, const Status& fault) {
    host.on_violation = [this](const std::string& what) {
      ADD_FAILURE() << what << " (operation " << host.fail_at << ", " << host.fault.message()
                    << ")";
    };
    host.strict_log_confirmation = true;  // no fragment of this knowledge reads so
    host.attach(engine);
    host.files[AppFile::kKnowledge] = kKnowledge;
    EXPECT_TRUE(engine.start_up("/app").ok());
    host.operations = 0;
    host.fail_at = fail_at;
    host.fault = fault;
    for (const auto& event : kScript) {
      event(engine);
      host.check_idle();
    }
    host.transcript.clear();
    engine.submit("che fai?");
  }
};

TEST(EngineFaultsTest, EachOperationFailsInTurn) {
  const long operations = FaultedSession(-1, Status::Ok()).host.operations;
  ASSERT_GE(operations, 8);  // reads, appends to all three files, relays
  const Status faults[] = {Status::IoError("No space left on device"),
                           Status::IoError("Permission denied"),
                           Status::IoError("Input/output error")};
  long injected = 0;
  for (long at = 0; at < operations; ++at) {
    for (const Status& fault : faults) {
      SCOPED_TRACE("operation " + std::to_string(at) + " fails: " + fault.message());
      FaultedSession run(at, fault);
      ASSERT_EQ(run.host.faults, 1);
      ++injected;
      ASSERT_EQ(run.host.errors.size(), 1u);
      EXPECT_NE(run.host.errors[0].find(fault.message()), std::string::npos) << run.host.errors[0];
      EXPECT_FALSE(run.engine.ended());
      EXPECT_EQ(run.host.transcript, "che fai?\r\n>parlo con te\r\n>");
      EXPECT_EQ(run.host.files[AppFile::kKnowledge].rfind(kKnowledge, 0), 0u);
    }
  }
  RecordProperty("faults_injected", static_cast<int>(injected));
}

}  // namespace
}  // namespace ilvea
