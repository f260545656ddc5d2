/*
 * A timer polls a commands file, runs each new line as script in the page and appends the outcomes
 * to a results file. Sending and collecting are separate steps: the script leaves its outcome in
 * an array on the page's window, and a collection in the same or a later poll empties it.
 * outstanding_ counts the lines sent and not yet written back, so an idle page is not queried.
 */
#include "qt/hooks/test_hooks.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QWebEnginePage>

#include "qt/hooks/page_hooks.h"

namespace zwc::qt {

namespace {

constexpr int kPollMs = 10;

// Runs one expression and parks its outcome until the next collection.
QString wrap(const QString& id, const QString& expression) {
  // Going through a JSON array turns the id into a properly escaped script literal, whatever
  // quotes or backslashes it holds.
  const QString quoted_id =
      QString::fromUtf8(QJsonDocument(QJsonArray{id}).toJson(QJsonDocument::Compact));
  // The expression runs inside then(), so a synchronous throw ends up in the error branch just
  // like a rejected promise. Both values go into one arg() call, which leaves a "%1" inside the
  // expression alone.
  return QStringLiteral(
             "(() => { const box = (window.__zwcTestResults = window.__zwcTestResults || []);"
             " const id = %1[0];"
             " Promise.resolve().then(() => (%2)).then("
             "  (value) => box.push([id, { ok: true, value: value === undefined ? null : value }]),"
             "  (err) => box.push([id, { ok: false, error: String(err && err.message || err) }]));"
             " })();")
      .arg(quoted_id, expression);
}

}  // namespace

TestHooks* TestHooks::start_if_requested(QWebEnginePage* page, QObject* parent) {
  const QString folder = qEnvironmentVariable("ZWC_TEST_HOOKS");
  if (folder.isEmpty() || !QDir(folder).exists()) return nullptr;
  return new TestHooks(page, folder, parent);
}

TestHooks::TestHooks(QWebEnginePage* page, const QString& folder, QObject* parent)
    : QObject(parent),
      page_(page),
      commands_path_(QDir(folder).filePath(QStringLiteral("commands"))),
      results_path_(QDir(folder).filePath(QStringLiteral("results"))) {
  // A commands file that does not exist yet has size 0, so it is later read from its start.
  read_offset_ = QFileInfo(commands_path_).size();
  timer_.setInterval(kPollMs);
  connect(&timer_, &QTimer::timeout, this, &TestHooks::poll);
  timer_.start();
}

void TestHooks::poll() {
  if (!page_) return;
  read_commands();
  if (outstanding_ > 0) collect_results();
}

void TestHooks::read_commands() {
  QFile file(commands_path_);
  if (!file.open(QIODevice::ReadOnly) || file.size() <= read_offset_) return;
  file.seek(read_offset_);
  const QByteArray fresh = file.readAll();
  read_offset_ += fresh.size();
  // The bytes stay undecoded until their newline arrives, so a line or a UTF-8 character split
  // between two polls is joined first.
  partial_ += fresh;
  qsizetype end = 0;
  while ((end = partial_.indexOf('\n')) >= 0) {
    const QString line = QString::fromUtf8(partial_.left(end));
    partial_.remove(0, end + 1);
    const qsizetype tab = line.indexOf(QLatin1Char('\t'));
    if (tab <= 0) continue;
    ++outstanding_;
    page_->runJavaScript(wrap(line.left(tab), line.mid(tab + 1)));
  }
}

void TestHooks::collect_results() {
  // splice(0) returns the outcomes and empties the array in one step, so none is collected twice.
  const QString take = QStringLiteral("JSON.stringify((window.__zwcTestResults || []).splice(0))");
  page_->runJavaScript(take, [this](const QVariant& value) {
    const QJsonArray done = QJsonDocument::fromJson(value.toString().toUtf8()).array();
    if (done.isEmpty()) return;
    QFile out(results_path_);
    if (!out.open(QIODevice::Append)) return;
    for (const QJsonValue& entry : done) {
      const QJsonArray pair = entry.toArray();
      const QByteArray outcome =
          QJsonDocument(pair.at(1).toObject()).toJson(QJsonDocument::Compact);
      out.write(pair.at(0).toString().toUtf8() + '\t' + outcome + '\n');
      --outstanding_;
    }
  });
}

void choose_devtools_endpoint() {
  bool ok = false;
  const int port = qEnvironmentVariableIntValue("ZWC_TEST_DEVTOOLS", &ok);
  if (ok && port >= 1024 && port <= 65535) {
    qputenv("QTWEBENGINE_REMOTE_DEBUGGING", QByteArray("127.0.0.1:") + QByteArray::number(port));
  } else {
    qunsetenv("QTWEBENGINE_REMOTE_DEBUGGING");
  }
}

void attach_page_hooks(QWebEnginePage* page, QObject* owner) {
  TestHooks::start_if_requested(page, owner);
}

}  // namespace zwc::qt
