// Sends arbitrary command names and argument text through the command
// dispatcher against the fake platform. Checks the contract the page relies
// on: a rejection has no effect, an answer is JSON, the browser only ever
// opens the companion site, and fit's size follows the card's size.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "core/commands.h"
#include "core/site.h"
#include "fake_platform.h"

namespace {

constexpr const char* kNames[] = {"get_os", "set_os", "fit", "ready", "drag", "hide", "open_site"};

void check_opened(const zwc::testing::FakeUrlOpener& opener) {
  const std::string base = zwc::kSiteBaseUrl;
  for (const auto& url : opener.opened) {
    if (url.compare(0, base.size(), base) != 0) std::abort();
    if (!zwc::site_path_allowed(std::string_view(url).substr(base.size()))) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  // The first byte picks a known name, or (above 7) takes the rest up to the
  // first newline as a free-form name.
  std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  std::string name;
  if (data[0] < 7) {
    name = kNames[data[0]];
  } else {
    const auto newline = rest.find('\n');
    name = std::string(rest.substr(0, newline));
    rest = newline == std::string_view::npos ? std::string_view{} : rest.substr(newline + 1);
  }

  zwc::testing::FakeHost host;
  host.window.monitors = {zwc::testing::make_monitor(1.25, {{0, 0}, {1920, 1032}})};
  host.window.current = 0;
  host.window.position = {1500, 600};
  // Saves fail fast: nothing touches the disk.
  host.give_state("/proc/zwc-fuzz-nonexistent");

  const zwc::CommandAnswer answer = zwc::dispatch_command_text(*host.app, name, rest);
  if (!answer.ok()) {
    if (!host.window.calls.empty() || !host.login_items.calls.empty() ||
        !host.url_opener.opened.empty()) {
      std::abort();  // a rejected call had an effect
    }
    return 0;
  }
  if (nlohmann::json::parse(answer.value(), nullptr, false).is_discarded()) std::abort();
  check_opened(host.url_opener);
  if (name == "fit" && host.window.logical_size) {
    const auto args = nlohmann::json::parse(rest);
    // The window takes the card and the page's margin on each side, or no
    // margin for one no card could have.
    double margin = 0;
    if (args.contains("margin") && args["margin"].is_number()) {
      const double given = args["margin"].get<double>();
      if (std::isfinite(given) && given >= 0 && given <= 64) margin = given;
    }
    const double expected = std::ceil(args["width"].get<double>()) + 2 * margin;
    const double got = host.window.logical_size->width;
    if (!(got == expected || (std::isnan(got) && std::isnan(expected)))) std::abort();
  }
  return 0;
}
