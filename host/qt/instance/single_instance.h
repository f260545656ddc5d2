// One widget per user and desktop: the first launch listens on a private
// local socket, later launches hand over their command line and end.
#pragma once

#include <QLocalServer>
#include <QString>
#include <memory>
#include <optional>

#include "platform/single_instance.h"

namespace zwc::qt {

class LocalSingleInstance : public SingleInstance {
 public:
  LocalSingleInstance();
  ~LocalSingleInstance() override;

  bool claim(const SecondLaunch& self,
             std::function<void(const SecondLaunch&)> on_second_launch) override;

  // Stops taking launches, for a widget on its way out: a launch from now on
  // starts a widget of its own instead of handing over to one that no
  // longer reads its socket.
  void release();

  // $XDG_RUNTIME_DIR, or this user's private folder in the temporary folder
  // when there is no runtime folder; none when that folder cannot be trusted.
  static std::optional<QString> endpoint_folder();

 private:
  bool hand_over(const SecondLaunch& self) const;
  bool listen();
  void accept_launches();

  QString endpoint_;  // <folder>/<app id>-<uid>-<display>
  std::unique_ptr<QLocalServer> server_;
  std::function<void(const SecondLaunch&)> on_second_launch_;
};

}  // namespace zwc::qt
