// TranscriptBox: the locked transcript Text1.
//
// Ilvea types her lines one character at a time and the engine yields to the
// event loop after each; the box gathers what arrives and shows it when the
// presenter's frame pacing says, so a long reply costs a few repaints instead
// of one per character. It follows the end only while the view is at the bottom, and
// what the user types into it goes on to the input line.
#pragma once

#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QString>
#include <QTimer>

#include "app/chat_presenter.h"

class QKeyEvent;
class QLineEdit;

namespace ilvea {

/// Where a key pressed in `control` goes, by the presenter's typing rule.
KeyTarget keyTarget(TypedInto control, const QKeyEvent& event);

class TranscriptBox : public QPlainTextEdit {
 public:
  explicit TranscriptBox(QWidget* parent = nullptr);

  /// The input line that takes the keys typed here (keyTarget); the focus stays.
  void setInputLine(QLineEdit* input) { m_input = input; }

  /// Adds typed text (CR LF already turned into LF), to show when `pacing`
  /// says: at once, or with the next frame.
  void appendTyped(const QString& text, const ChatPresenter& pacing);
  /// Shows at once whatever is still waiting for its frame.
  void showPending();
  /// Empties the box, and whatever is waiting for its frame.
  void clearAll();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  int frameInterval() const;

  QLineEdit* m_input = nullptr;
  QString m_pending;
  QElapsedTimer m_lastShown;
  QTimer m_nextFrame;
};

}  // namespace ilvea
