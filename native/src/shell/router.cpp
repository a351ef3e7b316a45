/*
 * Splits page calls by prefix and answers refusals at once on the calling thread. A permitted
 * "plugin:" call becomes a worker task, while other commands go to the command handler with a
 * respond callback.
 */
#include "shell/router.h"

#include "config/permissions.h"
#include "shell/task_runtime.h"

namespace qm::shell {

void route_bridge_call(platform::BridgeCall call, const Routes& routes) {
  std::shared_ptr<platform::BridgeReply> reply = call.reply;
  const bool local = config::is_local_page_url(call.page);
  if (call.cmd.rfind("plugin:", 0) == 0) {
    if (auto allowed = config::check_plugin_call(call.cmd, routes.window_label, local); !allowed) {
      reply->answer(to_command_result(allowed));
      return;
    }
    // The task outlives this call, so it owns copies of the factory and the reply instead of
    // referring to routes or call.
    spawn_task([make_env = routes.plugin_env, cmd = call.cmd, args = std::move(call.args), reply] {
      PluginEnv env = make_env();
      reply->answer(run_plugin_command(cmd, args, env));
    });
    return;
  }
  // The program's own commands answer only the embedded page.
  if (!local) {
    reply->answer(CommandResult::failure("Command " + call.cmd + " not allowed by ACL"));
    return;
  }
  CommandCall command;
  command.name = call.cmd;
  command.payload = std::move(call.args);
  command.context = routes.context;
  command.respond = [reply](CommandResult r) { reply->answer(r); };
  // False means the handler took no charge of the command, so the answer must come from here.
  if (!routes.command_handler(std::move(command))) reply->answer(CommandResult::failure(command_not_found(call.cmd)));
}

}  // namespace qm::shell
