// Cuts the widget's X window to the card's rounded outline while no
// compositing manager runs. Without one, X draws a window's transparent
// pixels (the card's margin and rounded-off corners) black; with one, the
// window stays whole and transparent. A compositor that starts or stops later
// is followed through the owner of its _NET_WM_CM_S<screen> selection.
// Elsewhere than on X11 nothing happens.
#pragma once

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <cstdint>

namespace zwc::qt {

class CardShape : public QObject, public QAbstractNativeEventFilter {
  Q_OBJECT
 public:
  // `window` is the top-level widget; its native window must exist.
  explicit CardShape(QWidget* window);
  ~CardShape() override;

  // The card inside the window, in logical pixels.
  void set_outline(double margin, double width, double height, double radius);

  bool nativeEventFilter(const QByteArray& type, void* message, qintptr* result) override;

 private:
  void apply();

  QPointer<QWidget> window_;
  void* connection_ = nullptr;  // xcb_connection_t
  uint32_t selection_ = 0;      // the _NET_WM_CM_S<screen> atom
  uint8_t selection_notify_ = 0;
  bool watching_ = false;
  bool composited_ = true;
  bool shaped_ = false;
  bool known_ = false;
  double margin_ = 0, width_ = 0, height_ = 0, radius_ = 0;
};

}  // namespace zwc::qt
