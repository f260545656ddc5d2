// The core's Window, implemented on the frameless top-level widget and the
// page's channel.
#pragma once

#include <QPointer>

#include "platform/window.h"
#include "qt/web/host_channel.h"
#include "qt/window/frameless_window.h"

namespace zwc::qt {

// Holds no window state of its own: each answer is worked out at the time of the call, so two
// calls in a row can differ.
class QtWindow : public Window {
 public:
  QtWindow(FramelessWindow* window, HostChannel* channel);

  Result<PhysicalPosition> outer_position() override;
  Result<PhysicalSize> outer_size() override;
  Result<std::optional<Monitor>> current_monitor() override;
  Result<std::vector<Monitor>> available_monitors() override;
  Result<std::optional<Monitor>> primary_monitor() override;

  // Takes device pixels, whereas set_size and set_card_outline below take logical ones.
  Status set_outer_position(PhysicalPosition position) override;
  Status set_size(LogicalSize size) override;
  Status set_card_outline(double margin, LogicalSize card, double radius) override;

  Status show() override;
  Status hide() override;
  Status set_focus() override;
  Result<bool> is_visible() override;
  Result<bool> is_front_most() override;
  Status set_always_on_top(bool on_top) override;
  Status start_dragging() override;
  // An event named "notice" is stored on the channel instead of being sent as an event.
  Status emit(const std::string& event, const std::string& payload_json) override;
  Status set_desktop_look(const std::string& look_json) override;
  Status run_pulse(std::optional<PulseCycle> cycle) override;

 private:
  // Not owned. Both pointers turn null by themselves when their object is destroyed, which the
  // methods rely on.
  QPointer<FramelessWindow> window_;
  QPointer<HostChannel> channel_;
};

}  // namespace zwc::qt
