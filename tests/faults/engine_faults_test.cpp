// Every file operation and every relay of a scripted session fails in turn,
// with each of the three usual causes: the user is told, nothing unstored is
// confirmed, and the session goes on.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "checked_world.h"
#include "core/engine.h"

namespace ilvea {
namespace {

using testing::CheckedWorld;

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
  CheckedWorld world;
  Engine engine{world, world};

  // Starts up, then plays the script with the operation numbered `fail_at`
  // (counted from the end of start-up) failing with `fault`.
  FaultedSession(long fail_at, const Status& fault) {
    world.on_violation = [this](const std::string& what) {
      ADD_FAILURE() << what << " (operation " << world.faults.fail_at << ", "
                    << world.faults.fault.message() << ")";
    };
    world.strict_log_confirmation = true;  // no fragment of this knowledge reads so
    world.attach(engine);
    world.env.files[AppFile::kKnowledge] = kKnowledge;
    EXPECT_TRUE(engine.start_up("/app").ok());
    world.faults.operations = 0;
    world.faults.fail_at = fail_at;
    world.faults.fault = fault;
    for (const auto& event : kScript) {
      event(engine);
      world.check_idle();
    }
    world.ui.transcript.clear();
    engine.submit("che fai?");
  }
};

TEST(EngineFaultsTest, EachOperationFailsInTurn) {
  const long operations = FaultedSession(-1, Status::Ok()).world.faults.operations;
  ASSERT_GE(operations, 8);  // reads, appends to all three files, relays
  const Status faults[] = {Status::IoError("No space left on device"),
                           Status::IoError("Permission denied"),
                           Status::IoError("Input/output error")};
  long injected = 0;
  for (long at = 0; at < operations; ++at) {
    for (const Status& fault : faults) {
      SCOPED_TRACE("operation " + std::to_string(at) + " fails: " + fault.message());
      FaultedSession run(at, fault);
      ASSERT_EQ(run.world.failures, 1);
      ++injected;
      ASSERT_EQ(run.world.ui.errors.size(), 1u);
      EXPECT_NE(run.world.ui.errors[0].find(fault.message()), std::string::npos)
          << run.world.ui.errors[0];
      EXPECT_FALSE(run.engine.ended());
      EXPECT_EQ(run.world.ui.transcript, "che fai?\r\n>parlo con te\r\n>");
      EXPECT_EQ(run.world.env.files[AppFile::kKnowledge].rfind(kKnowledge, 0), 0u);
    }
  }
  RecordProperty("faults_injected", static_cast<int>(injected));
}

}  // namespace
}  // namespace ilvea
