#include "browser/sandbox_failure.h"

#include <unistd.h>

#include <glib.h>
#include <webkit2/webkit2.h>
#include <cstring>
#include <vector>

#include "support/gobject_ref.h"

namespace browser {
namespace {

// Where the message goes across the new start of the program image.
constexpr const char* kHandover = "VELMARO_SANDBOX_FAILURE";
// What the engine says when a helper it launched ended before telling its
// process id (WebKit's ProcessLauncher: "readPIDFromPeer: Unexpected short
// read from PID socket. (This usually means the auxiliary process crashed
// immediately. ...)").
constexpr const char* kLaunchFailure = "readPIDFromPeer";
constexpr const char* kBubblewrap = "/usr/bin/bwrap";

// Every engine of the program sandboxes its web processes (web_engine.cpp)
// unless the user switched WebKit's sandbox off for the run.
bool SandboxInUse() { return !g_getenv("WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS"); }

// Bubblewrap's own words when asked for the namespaces the engine asks
// for; empty when it can make them.
std::string AskBubblewrap() {
  const gchar* argv[] = {kBubblewrap, "--unshare-all", "--die-with-parent", "--ro-bind", "/", "/",
                         "/bin/true", nullptr};
  gchar* err = nullptr;
  gint status = 0;
  support::GErrorPtr error;
  const bool ran =
      g_spawn_sync(nullptr, const_cast<gchar**>(argv), nullptr, G_SPAWN_STDOUT_TO_DEV_NULL, nullptr,
                   nullptr, nullptr, &err, &status, error.out());
  support::GChars said(err);
  if (!ran) return error.message();
  if (g_spawn_check_wait_status(status, nullptr)) return "";
  std::string text = said.get() ? said.get() : "";
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  return text.empty() ? "bwrap 以状态 " + std::to_string(WEXITSTATUS(status)) + " 结束" : text;
}

std::string Message(const std::string& engine_said) {
  const std::string bubblewrap = AskBubblewrap();
  if (!bubblewrap.empty())
    return "网页引擎的安全沙箱无法启动，程序不能显示网页，只好退出。\n\n"
           "沙箱程序 bubblewrap 报告：" +
           bubblewrap +
           "\n\n"
           "常见的原因是这台电脑（或它所在的容器、模拟器）不允许普通程序建立用户命名空间。"
           "请把这段文字告诉管理员。";
  return "网页引擎的辅助进程一启动就结束了，程序不能显示网页，只好退出。\n\n引擎报告：" +
         engine_said;
}

void OnFatalMessage(const gchar* domain, GLogLevelFlags level, const gchar* message, gpointer) {
  if (message && std::strstr(message, kLaunchFailure) && SandboxInUse()) {
    // The environment as it is, plus the message (setenv is no call to
    // make with the engine's threads running).
    const std::string handover = std::string(kHandover) + "=" + Message(message);
    std::vector<char*> env;
    for (char** variable = environ; *variable; ++variable) env.push_back(*variable);
    env.push_back(const_cast<char*>(handover.c_str()));
    env.push_back(nullptr);
    const char* argv[] = {"velmaro", nullptr};
    execve("/proc/self/exe", const_cast<char**>(argv), env.data());
    // Not started anew: the engine's own report follows.
  }
  g_log_default_handler(domain, level, message, nullptr);
}

}  // namespace

void WatchForSandboxFailure() {
  // The engine logs without a domain of its own.
  g_log_set_handler(nullptr,
                    GLogLevelFlags(G_LOG_LEVEL_ERROR | G_LOG_FLAG_FATAL | G_LOG_FLAG_RECURSION),
                    OnFatalMessage, nullptr);
}

std::string TakeSandboxFailure() {
  const char* message = g_getenv(kHandover);
  if (!message) return "";
  std::string text = message;
  g_unsetenv(kHandover);
  return text;
}

}  // namespace browser
