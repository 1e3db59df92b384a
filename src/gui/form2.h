// Form2: the options window. It holds bot mode (Option1 selected: on) and the
// outgoing-text box Text4 that shows the last text sent to the IRC client.
// "GO ON!" hides it with all its state; its close box discards it.
#pragma once

#include <QWidget>

class QLineEdit;
class QRadioButton;
class QStackedWidget;
class QTabBar;

namespace ilvea {

class Form2 : public QWidget {
  Q_OBJECT

 public:
  /// Builds the window hidden, on the "Istruzioni" tab, bot mode off.
  explicit Form2(QWidget* parent = nullptr);

  bool botMode() const;
  void setBotMode(bool on);
  /// Shows the text last sent to the IRC client in Text4.
  void setOutgoingText(const QString& text);

 signals:
  /// The close box was used: the window is being discarded with its state.
  void discarded();

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  QWidget* addTab(const QString& caption, const QString& tip);
  void buildGeneralTab(QWidget* tab);
  void buildBotTab(QWidget* tab);
  void buildHelpTab(QWidget* tab);
  void buildVoiceTab(QWidget* tab);

  QTabBar* m_tabs = nullptr;
  QStackedWidget* m_pages = nullptr;
  QRadioButton* m_option1 = nullptr;
  QRadioButton* m_option2 = nullptr;
  QLineEdit* m_text4 = nullptr;
};

}  // namespace ilvea
