#include "gui/transcript_box.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScreen>
#include <QScrollBar>
#include <QTextCursor>
#include <algorithm>
#include <cmath>

namespace ilvea {

bool isTyping(const QKeyEvent& event) {
  constexpr Qt::KeyboardModifiers kCommand =
      Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
  if (event.modifiers() & kCommand) return false;
  switch (event.key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Backspace:
      return true;
    default:
      break;
  }
  const QString text = event.text();
  return !text.isEmpty() &&
         std::all_of(text.begin(), text.end(), [](QChar c) { return c.isPrint(); });
}

TranscriptBox::TranscriptBox(QWidget* parent) : QPlainTextEdit(parent) {
  m_nextFrame.setSingleShot(true);
  m_nextFrame.setTimerType(Qt::PreciseTimer);
  connect(&m_nextFrame, &QTimer::timeout, this, &TranscriptBox::showPending);
}

int TranscriptBox::frameInterval() const {
  const qreal rate = screen() ? screen()->refreshRate() : 0;
  return static_cast<int>(std::lround(1000.0 / (rate >= 1 ? rate : 60.0)));
}

void TranscriptBox::appendTyped(const QString& text) {
  m_pending += text;
  const int interval = frameInterval();
  const qint64 since = m_lastShown.isValid() ? m_lastShown.elapsed() : interval;
  if (since >= interval) {
    // A slow output (the voice spells each letter) shows every character as
    // it comes, before its sound plays.
    showPending();
    viewport()->repaint();
  } else if (!m_nextFrame.isActive()) {
    m_nextFrame.start(static_cast<int>(interval - since));
  }
}

void TranscriptBox::showPending() {
  m_nextFrame.stop();
  if (m_pending.isEmpty()) return;
  QScrollBar* scroll = verticalScrollBar();
  const bool atEnd = scroll->value() >= scroll->maximum();
  QTextCursor end(document());
  end.movePosition(QTextCursor::End);
  end.insertText(m_pending);
  m_pending.clear();
  // The view follows the end only while the user has left it there.
  if (atEnd) scroll->setValue(scroll->maximum());
  m_lastShown.start();
}

void TranscriptBox::clearAll() {
  m_nextFrame.stop();
  m_pending.clear();
  clear();
}

void TranscriptBox::keyPressEvent(QKeyEvent* event) {
  // The transcript is locked: what the user types here would be lost, so it
  // goes on to the input line, and the focus stays where the user put it.
  if (m_input && isTyping(*event)) {
    QCoreApplication::sendEvent(m_input, event);
    return;
  }
  QPlainTextEdit::keyPressEvent(event);
}

void TranscriptBox::showEvent(QShowEvent* event) {
  showPending();
  QPlainTextEdit::showEvent(event);
}

}  // namespace ilvea
