// A chat window over a real engine and real files in a temporary folder, with
// a voice and an IRC link that record what they are given, and helpers that
// type into the window, queue input as the platform would, and answer message
// boxes.
#pragma once

#include <qpa/qwindowsysteminterface.h>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/engine.h"
#include "core/text.h"
#include "gui/chat_window.h"
#include "gui/options_window.h"
#include "platform/app_env.h"

namespace QTest {
// Failures print the engine's texts with their control characters escaped.
template <>
inline char* toString(const std::string& text) {
  return toPrettyCString(text.data(), static_cast<qsizetype>(text.size()));
}
}  // namespace QTest

namespace ilvea::testing {

/// What the voice and the link were given, shared with the fixture.
struct Recorder {
  std::string spoken;  // the characters spelled, in order
  std::function<void()> onSpeak;
  struct Relayed {
    std::string text;
    RelayKind kind;
    bool operator==(const Relayed&) const = default;
  };
  std::vector<Relayed> relayed;
  bool relayFails = false;
};

class RecordingVoice : public Voice {
 public:
  explicit RecordingVoice(Recorder& recorder) : m_recorder(recorder) {}
  Status speak(std::string_view sib) override {
    m_recorder.spoken += sib;
    if (m_recorder.onSpeak) m_recorder.onSpeak();
    return Status::Ok();
  }

 private:
  Recorder& m_recorder;
};

class RecordingLink : public IrcLink {
 public:
  explicit RecordingLink(Recorder& recorder) : m_recorder(recorder) {}
  Status relay(std::string_view text, RelayKind kind) override {
    if (m_recorder.relayFails) return Status::Unavailable("nessun client IRC in ascolto");
    m_recorder.relayed.push_back({std::string(text), kind});
    return Status::Ok();
  }

 private:
  Recorder& m_recorder;
};

/// A message box as the user saw it.
struct SeenBox {
  QString title;
  QString text;  // as shown, with the line breaks the box was given
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  QMessageBox::StandardButtons buttons;
  bool modal = false;
  Qt::TextFormat format = Qt::AutoText;
  bool linesFit = false;  // every line fits in the label: the box breaks none itself

  /// The text as one reads it, the box's line breaks turned back into blanks.
  QString read() const { return QString(text).replace(QLatin1Char('\n'), QLatin1Char(' ')); }
};

/// Answers every modal message box that opens while it lives with OK, and
/// records how each looked.
class BoxAnswerer {
 public:
  BoxAnswerer() {
    m_timer.setInterval(5);
    QObject::connect(&m_timer, &QTimer::timeout, [this] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (!box || !box->isVisible()) return;
      SeenBox look{box->windowTitle(),     box->text(),    box->icon(),
                   box->standardButtons(), box->isModal(), box->textFormat()};
      if (auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))) {
        const QFontMetrics metrics(label->font());
        look.linesFit = true;
        for (const QString& line : label->text().split(QLatin1Char('\n'))) {
          look.linesFit &= metrics.horizontalAdvance(line) <= label->contentsRect().width();
        }
      }
      seen.push_back(look);
      box->button(QMessageBox::Ok)->click();
    });
    m_timer.start();
  }
  std::vector<SeenBox> seen;

 private:
  QTimer m_timer;
};

inline std::string readAll(const QString& path) {
  std::ifstream in(path.toStdString(), std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

class GuiFixture {
 public:
  /// Writes `knowledge` (Windows-1252) as the knowledge file and builds the window.
  explicit GuiFixture(const std::string& knowledge = "", TimeOfDay clock = {15, 4, 5}) {
    std::ofstream(path(AppFile::kKnowledge).toStdString(), std::ios::binary) << knowledge;
    const std::filesystem::path folder = m_dir.path().toStdString();
    env = std::make_unique<AppEnv>(AppFolder(folder), AccessCode(),
                                   std::make_unique<RecordingVoice>(recorder),
                                   std::make_unique<RecordingLink>(recorder), clock);
    window = std::make_unique<ChatWindow>(*env);
    engine = &window->engine();
  }
  ~GuiFixture() {
    window.reset();
    env.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  /// Runs the start-up sequence and shows the window.
  bool start() {
    if (!window->startUp({}, sequence())) return false;
    window->show();
    return QTest::qWaitForWindowExposed(window.get());
  }
  /// Shows the window, then runs the start-up with `notices` in boxes over
  /// it, as the program does.
  bool startAsTheProgram(const QStringList& notices) {
    window->show();
    return QTest::qWaitForWindowExposed(window.get()) && window->startUp(notices, sequence());
  }

  QString path(AppFile file) const {
    return m_dir.filePath(QString::fromLatin1(AppFolder::file_name(file)));
  }
  std::string file(AppFile file) const { return readAll(path(file)); }

  template <typename T = QWidget>
  T* child(const char* name) const {
    return window->findChild<T*>(QString::fromLatin1(name));
  }
  QPlainTextEdit* text1() const { return child<QPlainTextEdit>("Text1"); }
  QLineEdit* text2() const { return child<QLineEdit>("Text2"); }
  QAction* entry(const char* name) const { return child<QAction>(name); }

  /// The transcript as the engine holds it (Windows-1252, CR LF).
  std::string transcript() const { return engine->transcript(); }
  /// The transcript as Text1 shows it, back in the engine's form.
  std::string shownTranscript() const {
    QString shown = text1()->toPlainText();
    shown.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return utf8_to_cp1252(shown.toStdString());
  }

  /// Types `line` into Text2 key by key and presses Enter.
  void typeLine(const QString& line) const { typeKeys(text2(), line + QLatin1Char('\r')); }

  /// Types `keys` into `widget` key by key: "\b" is Backspace, "\r" Enter.
  static void typeKeys(QWidget* widget, const QString& keys) {
    for (const QChar c : keys) typeKey(widget, c);
  }
  /// Types `keys` as the keyboard does: each key goes to the widget that has
  /// the focus when it is pressed.
  static void typeAtFocus(const QString& keys) {
    for (const QChar c : keys) {
      QWidget* focus = QApplication::focusWidget();
      QVERIFY2(focus, "no widget has the focus");
      typeKey(focus, c);
    }
  }
  static void typeKey(QWidget* widget, QChar c) {
    if (c == QLatin1Char('\r')) {
      QTest::keyClick(widget, Qt::Key_Return);
    } else if (c == QLatin1Char('\b')) {
      QTest::keyClick(widget, Qt::Key_Backspace);
    } else if (c == QLatin1Char(' ')) {
      QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_Space, QString(c), Qt::NoModifier);
    } else {
      QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
  }

  /// Queues key presses for the window as the platform delivers them: they
  /// reach the widget with the focus the next time events are processed.
  void queueKeys(const QString& text, bool enter) const {
    QWindow* handle = window->windowHandle();
    auto press = [handle](int key, const QString& chars) {
      QWindowSystemInterface::handleKeyEvent<QWindowSystemInterface::AsynchronousDelivery>(
          handle, QEvent::KeyPress, key, Qt::NoModifier, chars);
      QWindowSystemInterface::handleKeyEvent<QWindowSystemInterface::AsynchronousDelivery>(
          handle, QEvent::KeyRelease, key, Qt::NoModifier, chars);
    };
    for (const QChar c : text) press(c.toUpper().unicode(), QString(c));
    if (enter) press(Qt::Key_Return, QStringLiteral("\r"));
  }

  Recorder recorder;
  std::unique_ptr<AppEnv> env;
  std::unique_ptr<ChatWindow> window;
  Engine* engine = nullptr;

 private:
  std::function<bool()> sequence() {
    return [this] { return engine->start_up(m_dir.path().toStdString()).ok(); };
  }

  QTemporaryDir m_dir;
};

/// Counts the paintings of a widget.
class PaintCounter : public QObject {
 public:
  explicit PaintCounter(QWidget* widget) { widget->installEventFilter(this); }
  int count = 0;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++count;
    return false;
  }
};

/// A learned sentence of about 4300 characters, said whole for "lunga?".
inline std::string longSentence() {
  std::string sentence;
  for (int i = 0; i < 600; ++i) sentence += "parola ";
  return sentence + "lunga";
}

/// Windows-1252 text for comparisons with the engine's.
inline std::string cp(const char* utf8) { return utf8_to_cp1252(utf8); }

}  // namespace ilvea::testing
