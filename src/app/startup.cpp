/*
 * Carries out the start-up in three steps, to be called in order: read_command_line fills the
 * options, open uses them to fill the application, and start_chat needs that application's folder.
 * Each returns nullopt to go on or the status to end with, after telling the reason through the
 * output.
 */
#include "app/startup.h"

#include "core/engine.h"
#include "core/text.h"

namespace ilvea {

std::optional<int> read_command_line(const Program& program, int argc, char** argv,
                                     StartupOutput& output, CommandLine* options) {
  Parsed parsed = parse_command_line(program, program_arguments(argc, argv));
  if (!parsed.out.empty()) output.print(parsed.out);
  if (!parsed.error.empty()) output.usage_error(parsed.error);
  // Leaves before the options are written, so the caller's stay untouched when the program ends
  // here.
  if (parsed.exit) return parsed.exit;
  *options = parsed.options;
  return std::nullopt;
}

std::optional<int> open(const CommandLine& options, StartupOutput& output,
                        Application* application) {
  const Status opened =
      open_application(places_of_this_run(options.dir), options.clock, application);
  if (!opened.ok()) {
    output.fail(cp1252_to_utf8(cannot_start_message(opened)));
    return kExitCannotStart;
  }
  // Reached only once the application is open; after a failure the notices are not shown.
  for (const std::string& notice : application->notices) output.notice(cp1252_to_utf8(notice));
  return std::nullopt;
}

std::optional<int> start_chat(Engine& engine, const Application& application,
                              StartupOutput& output) {
  const Status started = engine.start_up(path_utf8(application.folder));
  if (started.ok()) return std::nullopt;
  output.fail(cp1252_to_utf8(cannot_start_message(started)));
  return kExitCannotStart;
}

}  // namespace ilvea
