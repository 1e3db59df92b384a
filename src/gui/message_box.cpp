#include "gui/message_box.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QScreen>
#include <algorithm>

namespace ilvea {
QString breakBetweenWords(const QString& text, const QFontMetrics& metrics, int width) {
  // Greedy: a blank outside quotes becomes a line break when the line would
  // otherwise grow past `width` with the next word.
  QString out = text;
  qsizetype lineStart = 0;
  qsizetype lastBlank = -1;  // the last place to break the line, if any
  bool quoted = false;
  for (qsizetype i = 0; i <= out.size(); ++i) {
    const bool end = i == out.size();
    if (!end && out[i] == QLatin1Char('\n')) {
      lineStart = i + 1;
      lastBlank = -1;
      quoted = false;
      continue;
    }
    if (!end && out[i] == QLatin1Char('"')) quoted = !quoted;
    if (!end && (out[i] != QLatin1Char(' ') || quoted)) continue;
    if (lastBlank >= 0 && metrics.horizontalAdvance(out.mid(lineStart, i - lineStart)) > width) {
      out[lastBlank] = QLatin1Char('\n');
      lineStart = lastBlank + 1;
    }
    if (!end) lastBlank = i;
  }
  return out;
}

namespace {

void showBox(QMessageBox::Icon icon, QWidget* parent, const QString& text) {
  QMessageBox box(icon, QString::fromLatin1(kAppTitle), QString(), QMessageBox::Ok, parent);
  box.setWindowModality(Qt::ApplicationModal);
  // The text is never markup: a "<pid>" in it is shown as written.
  box.setTextFormat(Qt::PlainText);
  // The box would wrap a long line wherever its toolkit may, inside a word
  // after a hyphen or a path after a slash. The text is broken here between
  // words, to lines that fit in half the screen, and the label is made as
  // wide as its widest line, so that the box never breaks one itself.
  auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
  const QFontMetrics metrics(label ? label->font() : box.font());
  const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
  const int half = screen ? screen->availableGeometry().width() / 2 : 500;
  const QString shown = breakBetweenWords(text, metrics, std::min(half, 500) - 120);
  box.setText(shown);
  if (label) {
    int widest = 0;
    for (const QString& line : shown.split(QLatin1Char('\n'))) {
      widest = std::max(widest, metrics.horizontalAdvance(line));
    }
    label->setMinimumWidth(widest + 2);
  }
  box.exec();
  // The keys go back to the window the box stood over, where the user was
  // typing, whatever the window manager does on its own.
  if (parent && parent->isVisible()) parent->activateWindow();
}

}  // namespace

void showPlainMessage(QWidget* parent, const QString& text) {
  showBox(QMessageBox::NoIcon, parent, text);
}

void showError(QWidget* parent, const QString& text) {
  showBox(QMessageBox::Warning, parent, text);
}

}  // namespace ilvea
