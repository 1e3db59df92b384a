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

KeyTarget keyTarget(TypedInto control, const QKeyEvent& event) {
  char32_t typed = 0;
  switch (event.key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      typed = U'\r';
      break;
    case Qt::Key_Backspace:
      typed = U'\b';
      break;
    default: {
      // A key that gives several characters (a dead key's pair) types when
      // the first does and none of them is a control.
      const QList<uint> text = event.text().toUcs4();
      if (!text.isEmpty() &&
          std::all_of(text.begin(), text.end(), [](uint c) { return is_typing(c, Modifiers{}); })) {
        typed = text.front();
      }
      break;
    }
  }
  const Qt::KeyboardModifiers held = event.modifiers();
  return key_target(control, typed,
                    Modifiers{held.testFlag(Qt::ControlModifier), held.testFlag(Qt::AltModifier),
                              held.testFlag(Qt::MetaModifier)});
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

void TranscriptBox::appendTyped(const QString& text, const ChatPresenter& pacing) {
  m_pending += text;
  const std::chrono::milliseconds frame(frameInterval());
  const auto since =
      m_lastShown.isValid() ? std::chrono::milliseconds(m_lastShown.elapsed()) : frame;
  const std::chrono::milliseconds wait = pacing.frame_wait(since, frame);
  if (wait.count() == 0) {
    showPending();
    viewport()->repaint();
  } else if (!m_nextFrame.isActive()) {
    m_nextFrame.start(wait);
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
  if (m_input && keyTarget(TypedInto::kTranscript, *event) == KeyTarget::kInputLine) {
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
