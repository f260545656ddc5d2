#include "qt/web/face_view.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QStandardPaths>
#include <QWebChannel>
#include <QWebEngineDownloadRequest>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>
#include <QWebEngineView>

#include "qt/web/app_scheme.h"
#include "qt/web/guarded_page.h"
#include "qt/web/host_channel.h"

namespace zwc::qt {

namespace {

constexpr char kStorageName[] = "face";

QString data_folder(QStandardPaths::StandardLocation location) {
  return QDir(QStandardPaths::writableLocation(location))
      .filePath(QStringLiteral(ZWC_APP_ID "/web"));
}

// A named profile keeps web storage on disk, so the face's settings survive
// a restart; the packaged origin is the same on every run. A profile without
// a name keeps everything in memory: the face runs on one while another
// process still holds the storage on disk.
QWebEngineProfile* create_profile(QObject* owner, FaceStorage storage) {
  QWebEngineProfile* profile = nullptr;
  if (storage == FaceStorage::kOnDisk) {
    profile = new QWebEngineProfile(QString::fromLatin1(kStorageName), owner);
    profile->setPersistentStoragePath(data_folder(QStandardPaths::GenericDataLocation));
    profile->setCachePath(data_folder(QStandardPaths::GenericCacheLocation));
  } else {
    profile = new QWebEngineProfile(owner);
  }
  profile->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
  profile->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
  profile->setSpellCheckEnabled(false);
  profile->installUrlSchemeHandler(kAppScheme, new AppSchemeHandler(profile));
  return profile;
}

QString read_resource(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return QString::fromUtf8(file.readAll());
}

QWebEngineScript host_script(const QString& name, const QString& source) {
  QWebEngineScript script;
  script.setName(name);
  script.setSourceCode(source);
  script.setInjectionPoint(QWebEngineScript::DocumentCreation);
  script.setWorldId(QWebEngineScript::MainWorld);
  script.setRunsOnSubFrames(false);
  return script;
}

void configure(QWebEngineSettings* settings) {
  settings->setAttribute(QWebEngineSettings::ShowScrollBars, false);
  settings->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
  settings->setAttribute(QWebEngineSettings::JavascriptCanAccessClipboard, true);
  settings->setAttribute(QWebEngineSettings::JavascriptCanPaste, false);
  settings->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
  settings->setAttribute(QWebEngineSettings::PluginsEnabled, false);
  settings->setAttribute(QWebEngineSettings::PdfViewerEnabled, false);
  settings->setAttribute(QWebEngineSettings::FocusOnNavigationEnabled, false);
  settings->setAttribute(QWebEngineSettings::NavigateOnDropEnabled, false);
}

// The engine rasterises the page in software (--disable-gpu), and the view
// hands each frame to a Qt Quick scene. Composing those frames with Qt Quick's
// software renderer needs no OpenGL context: without a GPU that spares a
// software GL driver in memory, and while the face animates it costs several
// times less CPU per frame. A backend the user chose through QT_QUICK_BACKEND
// is kept.
void prefer_software_scene() {
  if (qEnvironmentVariableIsSet("QT_QUICK_BACKEND") ||
      qEnvironmentVariableIsSet("QMLSCENE_DEVICE")) {
    return;
  }
  QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
}

// The page saves one kind of file, its team file ("Share the team…"), as a
// download of a blob it made. Nothing else is downloaded; the file goes
// where the user picks in the desktop's save dialog (the portal's, where Qt
// uses one), and nowhere without that choice.
void save_team_files(QWebEngineProfile* profile, QWebEnginePage* page, QWidget* window) {
  QObject::connect(profile, &QWebEngineProfile::downloadRequested, page,
                   [page, window](QWebEngineDownloadRequest* download) {
                     const QUrl url = download->url();
                     const bool ours =
                         download->page() == page && url.scheme() == QLatin1String("blob") &&
                         url.path().startsWith(QLatin1String(kAppScheme) + QLatin1String("://"));
                     if (!ours) {
                       download->cancel();
                       return;
                     }
                     const QString start =
                         QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation))
                             .filePath(QFileInfo(download->suggestedFileName()).fileName());
                     const QString chosen = QFileDialog::getSaveFileName(window, QString(), start);
                     if (chosen.isEmpty()) {
                       download->cancel();
                       return;
                     }
                     const QFileInfo target(chosen);
                     download->setDownloadDirectory(target.absolutePath());
                     download->setDownloadFileName(target.fileName());
                     download->accept();
                   });
}

}  // namespace

FaceView create_face_view(QWidget* window, QObject* profile_owner, FaceStorage storage) {
  const QString channel_client = read_resource(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
  const QString bridge = read_resource(QStringLiteral(":/zephalo/host-bridge.js"));
  if (channel_client.isEmpty() || bridge.isEmpty()) return {};

  prefer_software_scene();
  FaceView face;
  QWebEngineProfile* profile = create_profile(profile_owner, storage);
  face.page = new GuardedPage(profile, window);
  face.channel = new HostChannel(face.page, face.page);
  auto* web_channel = new QWebChannel(face.page);
  web_channel->registerObject(QStringLiteral("zephaloHost"), face.channel);
  face.page->setWebChannel(web_channel, QWebEngineScript::MainWorld);
  face.page->scripts().insert(host_script(QStringLiteral("qwebchannel"), channel_client));
  face.page->scripts().insert(host_script(QStringLiteral("zephalo-host"), bridge));
  configure(face.page->settings());
  save_team_files(profile, face.page, window);

  face.view = new QWebEngineView(window);
  face.view->setPage(face.page);
  face.view->setContextMenuPolicy(Qt::NoContextMenu);
  face.view->setAttribute(Qt::WA_TranslucentBackground);
  face.page->load(app_page_url());
  return face;
}

}  // namespace zwc::qt
