// The terminal's commands for what Ilvea knows: "/sai PAROLA" lists the
// sentences that hold a word, numbered, newest first, with what she would say
// to it ("/sai" alone lists every sentence, "/sai +" shows more of the last
// list); "/dimentica N..." forgets sentences of that list, "/annulla" the
// newest one; "/dimenticati" lists the forgotten sentences and
// "/ripristina N..." brings sentences of that list back.
//
// The lists go to the terminal only: they are no part of the transcript, so
// no log save keeps them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/engine.h"
#include "core/knowledge_view.h"

namespace ilvea {

class CommandOutput;

class KnowledgeCommands {
 public:
  /// Runs the command `name` with `argument` when it is one of these; returns
  /// false for any other name.
  bool run(Engine& engine, CommandOutput& output, std::string_view name, std::string_view argument);

 private:
  void list(Engine& engine, CommandOutput& output, std::string_view word);
  void list_forgotten(Engine& engine, CommandOutput& output);
  void mend(Engine& engine, CommandOutput& output, std::string_view argument, bool forget);

  // The last list of each kind, as shown: its numbers name these lines.
  std::string word_;
  WordSearch search_{""};
  std::uint64_t version_ = 0;  // the knowledge that search_ looks through
  std::vector<Engine::ChosenLine> listed_;
  std::vector<Engine::ChosenLine> forgotten_;
};

}  // namespace ilvea
