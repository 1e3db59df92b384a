#include "gui/gui_host.h"

#include <QApplication>
#include <QLocale>
#include <QMessageBox>
#include <QRegularExpression>
#include <QTime>

#include "core/text.h"

namespace ilvea {
namespace {

QString fromWindows1252(std::string_view text) {
  return QString::fromStdString(cp1252_to_utf8(text));
}

void showBox(QMessageBox::Icon icon, QWidget* parent, const QString& text) {
  QMessageBox box(icon, QString::fromLatin1(kAppTitle), text, QMessageBox::Ok, parent);
  box.setWindowModality(Qt::ApplicationModal);
  box.exec();
}

}  // namespace

void showPlainMessage(QWidget* parent, const QString& text) {
  showBox(QMessageBox::NoIcon, parent, text);
}

void showError(QWidget* parent, const QString& text) {
  showBox(QMessageBox::Warning, parent, text);
}

GuiHost::GuiHost(AppFolder folder, AccessCode accessCode, std::unique_ptr<Voice> voice,
                 std::unique_ptr<IrcLink> link, std::optional<TimeOfDay> fixedClock)
    : AppHost(std::move(folder), std::move(accessCode), std::move(voice), std::move(link),
              fixedClock) {}

GuiHost::~GuiHost() { delete m_options; }

Form2* GuiHost::options() {
  if (!m_options) {
    m_options = new Form2();
    // Its close box discards it: the next need creates a new one.
    connect(m_options, &Form2::discarded, this, [this] { m_options = nullptr; });
  }
  return m_options;
}

void GuiHost::transcript_appended(std::string_view text) {
  if (m_window) m_window->appendTranscript(fromWindows1252(text));
}

void GuiHost::transcript_cleared() {
  if (m_window) m_window->clearTranscript();
}

void GuiHost::yield() {
  // The engine queues whatever reaches it meanwhile, so the window can take
  // every event here: it repaints, and typing and the menus keep working.
  QCoreApplication::processEvents(QEventLoop::AllEvents);
}

bool GuiHost::bot_mode() { return options()->botMode(); }

void GuiHost::set_bot_mode(bool on) { options()->setBotMode(on); }

Status GuiHost::relay(std::string_view text, RelayKind kind) {
  options()->setOutgoingText(fromWindows1252(text));
  return AppHost::relay(text, kind);
}

void GuiHost::enable_bot_menu() {
  if (m_window) m_window->enableBotMenu();
}

std::string GuiHost::format_time(const TimeOfDay& time) {
  // The regional long format, without the time-zone name that Qt adds to it.
  QString format = QLocale::system().timeFormat(QLocale::LongFormat);
  format.remove(QRegularExpression(QStringLiteral("\\s*t+")));
  const QString text =
      QLocale::system().toString(QTime(time.hour, time.minute, time.second), format.trimmed());
  return utf8_to_cp1252(text.toStdString());
}

void GuiHost::show_message(std::string_view text) {
  showPlainMessage(m_window, fromWindows1252(text));
}

void GuiHost::report_error(std::string_view text) { showError(m_window, fromWindows1252(text)); }

void GuiHost::end_program() {
  if (m_options) m_options->close();
  if (m_window) m_window->close();
  emit programEnded();
}

}  // namespace ilvea
