// The tray menu over D-Bus (com.canonical.dbusmenu): panels ask for the
// layout, draw the menu themselves and send the clicks back here.
#pragma once

#include <QDBusContext>
#include <QObject>
#include <functional>
#include <string>
#include <vector>

#include "freedesktop/dbus_menu_model.h"
#include "platform/tray.h"
#include "qt/tray/sni/dbus_types.h"

namespace zwc::qt {

class DbusMenu : public QObject, protected QDBusContext {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "com.canonical.dbusmenu")
  Q_PROPERTY(uint Version READ version)
  Q_PROPERTY(QString TextDirection READ text_direction)
  Q_PROPERTY(QString Status READ status)
  Q_PROPERTY(QStringList IconThemePath READ icon_theme_path)

 public:
  // `on_click` gets the menu entry's id, after the click's call has returned.
  DbusMenu(const std::vector<MenuEntry>& entries,
           std::function<void(const std::string& entry_id)> on_click);

  uint version() const { return 3; }
  QString text_direction() const {
    return right_to_left_ ? QStringLiteral("rtl") : QStringLiteral("ltr");
  }
  QString status() const { return QStringLiteral("normal"); }
  QStringList icon_theme_path() const { return {}; }

  // New labels for the same entries: the layout's next revision, announced.
  void relabel(const std::vector<MenuEntry>& entries, bool right_to_left);

  // QtDBus finds a parameter's type by the name written here and leaves out
  // a member whose type it does not know: lists are spelled out, their
  // aliases are unknown to it.
 public Q_SLOTS:
  uint GetLayout(int parentId, int recursionDepth, const QStringList& propertyNames,
                 zwc::qt::DbusMenuLayoutItem& layout);
  QList<zwc::qt::DbusMenuItemProperties> GetGroupProperties(const QList<int>& ids,
                                                            const QStringList& propertyNames);
  QDBusVariant GetProperty(int id, const QString& name);
  void Event(int id, const QString& eventId, const QDBusVariant& data, uint timestamp);
  QList<int> EventGroup(const QList<zwc::qt::DbusMenuEvent>& events);
  bool AboutToShow(int id);
  QList<int> AboutToShowGroup(const QList<int>& ids, QList<int>& idErrors);

 Q_SIGNALS:
  void LayoutUpdated(uint revision, int parent);
  void ItemsPropertiesUpdated(const QList<zwc::qt::DbusMenuItemProperties>& updatedProps,
                              const QList<zwc::qt::DbusMenuItemPropertyNames>& removedProps);

 private:
  bool known(int id) const;
  void run_later(const std::string& entry_id);
  void refuse_unknown(int id);
  // True, with an error answered, when a list is longer than the limit.
  bool refuse_long(qsizetype count, size_t limit, const char* what);

  std::vector<DbusMenuItem> items_;
  bool right_to_left_ = false;
  std::function<void(const std::string&)> on_click_;
  uint revision_ = 1;
};

}  // namespace zwc::qt
