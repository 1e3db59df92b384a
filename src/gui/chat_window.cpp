#include "gui/chat_window.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <limits>

#include "core/engine.h"
#include "core/text.h"
#include "gui/appearance.h"
#include "gui/message_box.h"
#include "gui/options_window.h"
#include "gui/transcript_box.h"

namespace ilvea {
namespace {

constexpr QSize kClientSize = twips(kChatWindowPlace).size();
constexpr QPoint kPlace = twips(kChatWindowPlace).topLeft();
constexpr QSize kToolButton(kToolButtonPixels, kToolButtonPixels);
constexpr QSize kToolImage(kToolImagePixels, kToolImagePixels);

QString fromWindows1252(std::string_view text) {
  return QString::fromStdString(cp1252_to_utf8(text));
}

// Names a control of the window table, places it and gives it what screen
// readers say.
void setUp(QWidget* widget, const Control& control) {
  widget->setObjectName(QString::fromLatin1(control.name));
  widget->setGeometry(twips(control.place));
  if (*control.accessible_name != '\0') {
    describe(widget, QString::fromUtf8(control.accessible_name),
             QString::fromUtf8(control.description));
  }
}

// A button whose caption wraps onto more lines when it is wider than the
// button. A click leaves the focus where the user types; the button takes it
// by Tab only, and then Space or Enter presses it: other typing goes on to the
// input line, which takes the focus, so that the blanks of the line that
// follows press nothing.
class WrappingButton : public QPushButton {
 public:
  WrappingButton(const QString& caption, QWidget* parent) : QPushButton(caption, parent) {
    setFocusPolicy(Qt::TabFocus);
  }
  void setInputLine(QLineEdit* input) { m_input = input; }

 protected:
  void keyPressEvent(QKeyEvent* event) override {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
      click();
      return;
    }
    if (m_input && keyTarget(TypedInto::kButton, *event) == KeyTarget::kInputLineAndFocus) {
      m_input->setFocus(Qt::OtherFocusReason);
      QCoreApplication::sendEvent(m_input, event);
      return;
    }
    QPushButton::keyPressEvent(event);
  }

  void paintEvent(QPaintEvent*) override {
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    option.text.clear();
    painter.drawControl(QStyle::CE_PushButton, option);
    const QRect area = style()->subElementRect(QStyle::SE_PushButtonContents, &option, this);
    painter.drawItemText(area, Qt::AlignCenter | Qt::TextWordWrap, palette(), isEnabled(), text(),
                         QPalette::ButtonText);
  }

 private:
  QLineEdit* m_input = nullptr;
};

}  // namespace

ChatWindow::ChatWindow(Env& env)
    : QMainWindow(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                               Qt::WindowCloseButtonHint),
      m_engine(env, *this) {
  setObjectName(QStringLiteral("Form1"));
  setWindowTitle(
      QString::fromStdString(chat_window_caption(QLocale::system().decimalPoint().toStdString())));
  buildControls();
  buildMenus();
  setFixedSize(kClientSize.width(), kClientSize.height() + menuBar()->sizeHint().height());
  move(kPlace);

  m_timer1 = new QTimer(this);
  m_timer1->setObjectName(QStringLiteral("Timer1"));
  m_timer1->setInterval(kTimer1Interval);
  connect(m_timer1, &QTimer::timeout, this, [this] { m_presenter.tick(); });
}

bool ChatWindow::startUp(const QStringList& notices, const std::function<bool()>& sequence) {
  for (const QString& notice : notices) showPlainMessage(this, notice);
  if (!sequence()) return false;
  if (!m_engine.ended()) m_timer1->start();
  return true;
}

ChatWindow::~ChatWindow() {
  delete m_options;
  delete m_knowledge;
}

OptionsWindow* ChatWindow::options() {
  if (!m_options) {
    m_options = new OptionsWindow();
    // Its close box discards it with what it shows: the next need creates a new one.
    connect(m_options, &OptionsWindow::discarded, this, [this] {
      m_options = nullptr;
      m_presenter.options_discarded();
    });
  }
  return m_options;
}

void ChatWindow::buildControls() {
  // Every control stands where the window's table puts it, in one client area
  // under the menu bar: the toolbar and the status bar are controls in it too.
  auto* client = new QWidget(this);
  client->setFixedSize(kClientSize);
  client->setFont(namedFont(kSansSerif, kWindowPointSize));
  setCentralWidget(client);
  const QFont textFont = namedFont(kSansSerif, kTextPointSize);

  auto* line1 = new QFrame(client);
  setUp(line1, kLine1);
  line1->setFrameShape(QFrame::HLine);
  line1->setFrameShadow(QFrame::Plain);

  auto* toolbar1 = new QToolBar(client);
  setUp(toolbar1, kToolbar1);
  // The toolbar covers Line1, which runs along the same top edge.
  toolbar1->setAutoFillBackground(true);
  toolbar1->setMovable(false);
  toolbar1->setFloatable(false);
  toolbar1->setIconSize(kToolImage);
  toolbar1->setFocusPolicy(Qt::NoFocus);
  int index = 0;
  for (const ToolButton& tool : kToolButtons) {
    if (index == kToolSeparatorBefore) toolbar1->addSeparator();
    QAction* button = toolbar1->addAction(
        QIcon(
            picture(QStringLiteral(":/images/%1.svg").arg(QLatin1String(tool.image)), kToolImage)),
        QString());
    button->setObjectName(QString::fromLatin1(tool.name));
    // The first button's text is its tool tip; the others carry none.
    button->setToolTip(index == 0 ? QString::fromUtf8(kToolButton1Tip) : QString());
    connect(button, &QAction::triggered, this, [this] { m_presenter.run(Command::kNewChat); });
    QWidget* widget = toolbar1->widgetForAction(button);
    widget->setObjectName(button->objectName());
    widget->setFixedSize(kToolButton);
    widget->setFocusPolicy(Qt::NoFocus);
    describe(widget, QString::fromUtf8(tool.accessible_name),
             QString::fromUtf8(kToolButtonDescription));
    ++index;
  }

  auto* image1 = new QLabel(client);
  setUp(image1, kImage1);
  image1->setPixmap(picture(QStringLiteral(":/images/portrait.svg"), image1->size()));

  m_text1 = new TranscriptBox(client);
  setUp(m_text1, kText1);
  m_text1->setFont(textFont);
  m_text1->setReadOnly(true);
  m_text1->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  m_text1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  m_text1->setTabChangesFocus(true);
  m_text1->setFocusPolicy(Qt::StrongFocus);

  auto makeButton = [&](const Control& control) {
    auto* button = new WrappingButton(QString::fromUtf8(control.caption), client);
    setUp(button, control);
    connect(button, &QPushButton::clicked, this,
            [this, &control] { m_presenter.run(control.command); });
    return button;
  };
  auto* command2 = makeButton(kCommand2);
  m_command2 = command2;
  auto* command1 = makeButton(kCommand1);
  m_command1 = command1;

  m_text2 = new QLineEdit(client);
  setUp(m_text2, kText2);
  m_text2->setFont(textFont);
  // The line takes whatever the engine takes: a long paste is never cut.
  m_text2->setMaxLength(std::numeric_limits<int>::max());
  connect(m_text2, &QLineEdit::returnPressed, this, [this] { m_presenter.submit(); });
  m_text1->setInputLine(m_text2);
  command1->setInputLine(m_text2);
  command2->setInputLine(m_text2);

  auto* statusBar1 = new QStatusBar(client);
  setUp(statusBar1, kStatusBar1);
  statusBar1->setSizeGripEnabled(false);
  for (const char* text : kStatusPanels) {
    auto* panel = new QLabel(QString::fromUtf8(text), statusBar1);
    panel->setFixedWidth(kStatusPanelTwips / kTwipsPerPixel);
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    statusBar1->addWidget(panel);
  }
  statusBar1->setFocusPolicy(Qt::NoFocus);

  setTabOrder(m_text1, m_text2);
  setTabOrder(m_text2, m_command1);
  setTabOrder(m_command1, m_command2);
  m_text1->setFocus();
}

void ChatWindow::addEntries(QMenu* menu, std::span<const MenuEntry> entries) {
  for (const MenuEntry& entry : entries) {
    if (entry.separator()) {
      menu->addSeparator();
      continue;
    }
    QAction* action = nullptr;
    if (entry.entries.empty()) {
      action = menu->addAction(QString::fromUtf8(entry.caption));
      const Command command = entry.command;
      connect(action, &QAction::triggered, this, [this, command] { m_presenter.run(command); });
    } else {
      QMenu* submenu = menu->addMenu(QString::fromUtf8(entry.caption));
      submenu->setObjectName(QString::fromLatin1(entry.name));
      addEntries(submenu, entry.entries);
      action = submenu->menuAction();
    }
    action->setObjectName(QString::fromLatin1(entry.name));
    action->setEnabled(entry.enabled);
  }
}

void ChatWindow::buildMenus() {
  QMenuBar* bar = menuBar();
  for (const MenuEntry& entry : kMenuBar) {
    QMenu* menu = bar->addMenu(QString::fromUtf8(entry.caption));
    menu->setObjectName(QString::fromLatin1(entry.name));
    menu->menuAction()->setObjectName(menu->objectName());
    menu->menuAction()->setEnabled(entry.enabled);
    addEntries(menu, entry.entries);
  }
  m_botMenu = bar->actions().at(kBotMenuPosition)->menu();
}

void ChatWindow::transcript_appended(std::string_view text) {
  // The transcript's CR LF is one line break in the widget.
  QString shown = fromWindows1252(text);
  shown.remove(QLatin1Char('\r'));
  m_text1->appendTyped(shown, m_presenter);
}

void ChatWindow::transcript_cleared() { m_text1->clearAll(); }

void ChatWindow::yield() {
  // The engine queues whatever reaches it meanwhile, so the window can take
  // every event here: it repaints, and typing and the menus keep working.
  QCoreApplication::processEvents(QEventLoop::AllEvents);
}

bool ChatWindow::bot_mode() { return m_presenter.bot_mode(); }

void ChatWindow::set_bot_mode(bool on) { m_presenter.set_bot_mode(on); }

void ChatWindow::show_relayed(std::string_view text) { m_presenter.show_relayed(text); }

void ChatWindow::enable_bot_menu() { m_botMenu->menuAction()->setEnabled(true); }

void ChatWindow::show_message(std::string_view text) {
  showPlainMessage(this, fromWindows1252(text));
}

void ChatWindow::report_error(std::string_view text) { showError(this, fromWindows1252(text)); }

void ChatWindow::knowledge_changed() {
  if (m_knowledge) m_knowledge->refresh();
}

void ChatWindow::end_program() {
  if (m_ending) return;
  m_ending = true;
  m_timer1->stop();
  if (m_options) m_options->close();
  if (m_knowledge) m_knowledge->close();
  close();
  emit programEnded();
}

void ChatWindow::end_after_farewell() {
  // The farewell shows whole and stays in view; nothing typed now reaches Ilvea.
  m_timer1->stop();
  m_text1->showPending();
  m_text1->viewport()->repaint();
  m_text2->setReadOnly(true);
  QTimer::singleShot(kFarewellPause, this, [this] { end_program(); });
}

std::string ChatWindow::take_input_line() {
  const QString line = m_text2->text();
  m_text2->clear();
  return utf8_to_cp1252(line.toStdString());
}

void ChatWindow::clear_input_line() { m_text2->clear(); }

void ChatWindow::show_pending() { m_text1->showPending(); }

void ChatWindow::show_options() {
  OptionsWindow* options = this->options();
  options->show();
  options->raise();
  options->activateWindow();
}

KnowledgeWindow* ChatWindow::knowledgeWindow() {
  if (!m_knowledge) m_knowledge = new KnowledgeWindow(m_engine);
  return m_knowledge;
}

void ChatWindow::show_knowledge() {
  KnowledgeWindow* window = knowledgeWindow();
  window->show();
  window->raise();
  window->activateWindow();
}

void ChatWindow::closeEvent(QCloseEvent* event) {
  m_presenter.close();
  event->accept();
}

}  // namespace ilvea
