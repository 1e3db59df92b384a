// Form1: the chat window. Its controls keep their names as object names
// (Text1, Text2, Command1, Command2, Toolbar1, Image1, StatusBar1, Timer1, and
// the menu entries f2, f4, f5, E1, m1 to m6, mm1 to mm3, i2, i4).
#pragma once

#include <QMainWindow>
#include <QString>

class QAction;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QTimer;

namespace ilvea {

class Engine;
class GuiHost;

class Form1 : public QMainWindow {
  Q_OBJECT

 public:
  /// Builds the window and starts Timer1; `engine` and `host` must outlive it.
  Form1(Engine& engine, GuiHost& host);

  /// Appends typed text (UTF-8 already) to the transcript shown in Text1.
  void appendTranscript(const QString& text);
  /// Empties Text1.
  void clearTranscript();
  /// Makes the bot menu usable; "/kick" stays disabled.
  void enableBotMenu();

 protected:
  void closeEvent(QCloseEvent* event) override;

 private slots:
  void onText2Return();
  void newChat();
  void showOptions();
  void showVersion();

 private:
  void buildControls();
  void buildMenus();
  QAction* addEntry(QMenu* menu, const char* name, const QString& caption);

  Engine& m_engine;
  GuiHost& m_host;
  QPlainTextEdit* m_text1 = nullptr;
  QLineEdit* m_text2 = nullptr;
  QPushButton* m_command1 = nullptr;
  QPushButton* m_command2 = nullptr;
  QMenu* m_botMenu = nullptr;
  QTimer* m_timer1 = nullptr;
};

}  // namespace ilvea
