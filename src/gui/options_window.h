// OptionsWindow: the options window, object name Form2. It shows bot mode
// (Option1 selected: on) and, in Text4, the last text sent to the IRC client,
// both held by the chat window's presenter. "GO ON!" hides it with all its
// state; its close box discards it.
#pragma once

#include <QWidget>

#include "app/chat_presenter.h"

class QLineEdit;
class QPlainTextEdit;
class QRadioButton;
class QStackedWidget;
class QTabBar;

namespace ilvea {

class OptionsWindow : public QWidget, public OptionsView {
  Q_OBJECT

 public:
  /// Builds the window hidden, on the "Istruzioni" tab, bot mode off.
  explicit OptionsWindow(QWidget* parent = nullptr);

  /// The bot mode shown: Option1 selected.
  bool botMode() const;

  // OptionsView
  void show_bot_mode(bool on) override;
  void show_outgoing_text(std::string_view text) override;

 signals:
  /// The close box was used: the window is being discarded with its state.
  void discarded();

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void setUpHelpText(QPlainTextEdit* text3);

  QTabBar* m_tabs = nullptr;
  QStackedWidget* m_pages = nullptr;
  QRadioButton* m_option1 = nullptr;
  QRadioButton* m_option2 = nullptr;
  QLineEdit* m_text4 = nullptr;
};

}  // namespace ilvea
