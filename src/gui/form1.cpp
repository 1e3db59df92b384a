#include "gui/form1.h"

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
#include "core/messages.h"
#include "core/text.h"
#include "gui/appearance.h"
#include "gui/form2.h"
#include "gui/message_box.h"
#include "gui/transcript_box.h"

namespace ilvea {
namespace {

constexpr int kTimerInterval = 2000;  // ms
// How long the farewell stays in view before the program ends: time to read it.
constexpr int kFarewellPause = 2000;  // ms
constexpr QSize kClientSize(8820 / kTwipsPerPixel, 6105 / kTwipsPerPixel);
constexpr QPoint kPlace(2895 / kTwipsPerPixel, 3270 / kTwipsPerPixel);
constexpr QSize kToolButton(27, 27);
constexpr QSize kToolImage(20, 20);
constexpr int kStatusPanelWidth = 1440 / kTwipsPerPixel;

QString fromWindows1252(std::string_view text) {
  return QString::fromStdString(cp1252_to_utf8(text));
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
    if (m_input && event->key() != Qt::Key_Space && isTyping(*event)) {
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

template <typename Command>
auto Form1::command(Command run) {
  return [this, run] {
    run();
    if (!m_engine.busy()) m_text1->showPending();
  };
}

Form1::Form1(Env& env)
    : QMainWindow(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                               Qt::WindowCloseButtonHint),
      m_engine(env, *this) {
  setObjectName(QStringLiteral("Form1"));
  setWindowTitle(QString::fromLatin1(kCaptionPrefix) + QLocale::system().toString(kCaptionVersion));
  buildControls();
  buildMenus();
  setFixedSize(kClientSize.width(), kClientSize.height() + menuBar()->sizeHint().height());
  move(kPlace);

  m_timer1 = new QTimer(this);
  m_timer1->setObjectName(QStringLiteral("Timer1"));
  m_timer1->setInterval(kTimerInterval);
  connect(m_timer1, &QTimer::timeout, this, command([this] { m_engine.tick(); }));
}

bool Form1::startUp(const QStringList& notices, const std::function<bool()>& sequence) {
  for (const QString& notice : notices) showPlainMessage(this, notice);
  if (!sequence()) return false;
  if (!m_engine.ended()) m_timer1->start();
  return true;
}

Form1::~Form1() {
  delete m_options;
  delete m_knowledge;
}

Form2* Form1::options() {
  if (!m_options) {
    m_options = new Form2();
    // Its close box discards it: the next need creates a new one.
    connect(m_options, &Form2::discarded, this, [this] { m_options = nullptr; });
  }
  return m_options;
}

void Form1::buildControls() {
  // Every control stands where the window's table puts it, in one client area
  // under the menu bar: the toolbar and the status bar are controls in it too.
  auto* client = new QWidget(this);
  client->setFixedSize(kClientSize);
  client->setFont(namedFont(kSansSerif, kWindowPointSize));
  setCentralWidget(client);
  const QFont textFont = namedFont(kSansSerif, kTextPointSize);

  auto* line1 = new QFrame(client);
  line1->setObjectName(QStringLiteral("Line1"));
  line1->setFrameShape(QFrame::HLine);
  line1->setFrameShadow(QFrame::Plain);
  line1->setGeometry(0, 0, 9000 / kTwipsPerPixel, 1);

  auto* toolbar1 = new QToolBar(client);
  toolbar1->setObjectName(QStringLiteral("Toolbar1"));
  // The toolbar covers Line1, which runs along the same top edge.
  toolbar1->setAutoFillBackground(true);
  describe(toolbar1, QStringLiteral("Barra degli strumenti"),
           QStringLiteral("Cinque pulsanti: ognuno comincia una nuova chattata"));
  toolbar1->setGeometry(twips(0, 0, 8820, 465));
  toolbar1->setMovable(false);
  toolbar1->setFloatable(false);
  toolbar1->setIconSize(kToolImage);
  toolbar1->setFocusPolicy(Qt::NoFocus);
  // ImageList1's pictures 1 to 5; 6 (no entry) and 7 (portrait) are shown nowhere.
  const char* const images[] = {"eye", "tick", "floppy", "wrench", "smile"};
  const char* const pictures[] = {"occhio", "spunta", "dischetto", "chiave inglese", "faccina"};
  for (int i = 0; i < 5; ++i) {
    if (i == 2) toolbar1->addSeparator();
    QAction* button = toolbar1->addAction(
        QIcon(picture(QStringLiteral(":/images/%1.svg").arg(QLatin1String(images[i])), kToolImage)),
        QString());
    button->setObjectName(QStringLiteral("Button%1").arg(i + 1));
    // The first button's text is its tool tip; the others carry none.
    button->setToolTip(i == 0 ? QStringLiteral("Nuova chattata") : QString());
    connect(button, &QAction::triggered, this, &Form1::newChat);
    QWidget* widget = toolbar1->widgetForAction(button);
    widget->setObjectName(button->objectName());
    widget->setFixedSize(kToolButton);
    widget->setFocusPolicy(Qt::NoFocus);
    describe(widget, QStringLiteral("Nuova chattata (%1)").arg(QString::fromUtf8(pictures[i])),
             QStringLiteral("Svuota la conversazione e la riga di scrittura"));
  }

  auto* image1 = new QLabel(client);
  image1->setObjectName(QStringLiteral("Image1"));
  image1->setGeometry(twips(0, 480, 1455, 3615));
  image1->setPixmap(picture(QStringLiteral(":/images/portrait.svg"), image1->size()));
  describe(image1, QStringLiteral("Ilvea"), QStringLiteral("Il ritratto di Ilvea"));

  m_text1 = new TranscriptBox(client);
  m_text1->setObjectName(QStringLiteral("Text1"));
  m_text1->setGeometry(twips(1440, 480, 7335, 4815));
  m_text1->setFont(textFont);
  m_text1->setReadOnly(true);
  m_text1->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  m_text1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  m_text1->setTabChangesFocus(true);
  m_text1->setFocusPolicy(Qt::StrongFocus);
  describe(m_text1, QStringLiteral("Conversazione"),
           QStringLiteral("Le tue righe e le risposte di Ilvea, in sola lettura; quello che "
                          "scrivi qui va nella riga di scrittura"));

  auto* command2 = new WrappingButton(QStringLiteral("parla"), client);
  m_command2 = command2;
  m_command2->setObjectName(QStringLiteral("Command2"));
  m_command2->setGeometry(twips(120, 4320, 1215, 615));
  describe(m_command2, QStringLiteral("parla"),
           QStringLiteral("Accende o spegne la voce che compita le risposte lettera per lettera"));
  connect(m_command2, &QPushButton::clicked, this, [this] { m_engine.toggle_voice(); });

  auto* command1 = new WrappingButton(QStringLiteral("modalità assimila"), client);
  m_command1 = command1;
  m_command1->setObjectName(QStringLiteral("Command1"));
  m_command1->setGeometry(twips(120, 5040, 1215, 615));
  describe(m_command1, QStringLiteral("modalità assimila"),
           QStringLiteral("Accende o spegne l'apprendimento di ogni riga che scrivi"));
  connect(m_command1, &QPushButton::clicked, this,
          command([this] { m_engine.toggle_assimilation(); }));

  m_text2 = new QLineEdit(client);
  m_text2->setObjectName(QStringLiteral("Text2"));
  m_text2->setGeometry(twips(1440, 5400, 7335, 375));
  m_text2->setFont(textFont);
  // The line takes whatever the engine takes: a long paste is never cut.
  m_text2->setMaxLength(std::numeric_limits<int>::max());
  describe(m_text2, QStringLiteral("Scrivi a Ilvea"),
           QStringLiteral("Scrivi una riga e premi Invio per mandarla a Ilvea"));
  connect(m_text2, &QLineEdit::returnPressed, this, command([this] { onText2Return(); }));
  m_text1->setInputLine(m_text2);
  command1->setInputLine(m_text2);
  command2->setInputLine(m_text2);

  auto* statusBar1 = new QStatusBar(client);
  statusBar1->setObjectName(QStringLiteral("StatusBar1"));
  statusBar1->setGeometry(twips(0, 5805, 8820, 300));
  statusBar1->setSizeGripEnabled(false);
  describe(statusBar1, QStringLiteral("Barra di stato"), QStringLiteral("Mostra il nome ilvea"));
  for (const QString& text : {QStringLiteral("ilvea"), QString()}) {
    auto* panel = new QLabel(text, statusBar1);
    panel->setFixedWidth(kStatusPanelWidth);
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    statusBar1->addWidget(panel);
  }
  statusBar1->setFocusPolicy(Qt::NoFocus);

  setTabOrder(m_text1, m_text2);
  setTabOrder(m_text2, m_command1);
  setTabOrder(m_command1, m_command2);
  m_text1->setFocus();
}

QAction* Form1::addEntry(QMenu* menu, const char* name, const QString& caption) {
  QAction* entry = menu->addAction(caption);
  entry->setObjectName(QString::fromLatin1(name));
  return entry;
}

void Form1::buildMenus() {
  QMenuBar* bar = menuBar();

  QMenu* f1 = bar->addMenu(QStringLiteral("File"));
  f1->setObjectName(QStringLiteral("f1"));
  connect(addEntry(f1, "f2", QStringLiteral("Nuova chattata")), &QAction::triggered, this,
          &Form1::newChat);
  f1->addSeparator();
  connect(addEntry(f1, "f4", QStringLiteral("Salva in nuovo file LOG")), &QAction::triggered, this,
          command([this] { m_engine.save_log(); }));
  f1->addSeparator();
  connect(addEntry(f1, "f5", QStringLiteral("Esci")), &QAction::triggered, this,
          [this] { m_engine.quit(); });

  QMenu* e0 = bar->addMenu(QStringLiteral("Ilvea"));
  e0->setObjectName(QStringLiteral("E0"));
  connect(addEntry(e0, "E1", QStringLiteral("opzioni")), &QAction::triggered, this,
          &Form1::showOptions);
  connect(addEntry(e0, "E2", QStringLiteral("Cosa so...")), &QAction::triggered, this,
          &Form1::showKnowledge);

  m_botMenu = bar->addMenu(QStringLiteral("mIRCBot"));
  m_botMenu->setObjectName(QStringLiteral("m1"));
  m_botMenu->menuAction()->setObjectName(QStringLiteral("m1"));
  m_botMenu->menuAction()->setEnabled(false);
  connect(addEntry(m_botMenu, "m6", QStringLiteral("Attiva mIRC")), &QAction::triggered, this,
          command([this] { m_engine.bot_mirc_notice(); }));
  connect(addEntry(m_botMenu, "m2", QStringLiteral("attiva mIRCBot")), &QAction::triggered, this,
          command([this] { m_engine.bot_on(); }));
  QMenu* m3 = m_botMenu->addMenu(QStringLiteral("comandi Bot"));
  m3->setObjectName(QStringLiteral("m3"));
  connect(addEntry(m3, "mm1", QStringLiteral("saluta")), &QAction::triggered, this,
          command([this] { m_engine.bot_greet(); }));
  connect(addEntry(m3, "mm2", QStringLiteral("offendi")), &QAction::triggered, this,
          command([this] { m_engine.bot_insult(); }));
  addEntry(m3, "mm3", QStringLiteral("/kick"))->setEnabled(false);
  connect(addEntry(m_botMenu, "m4", QStringLiteral("disattiva Bot")), &QAction::triggered, this,
          command([this] { m_engine.bot_off(); }));
  connect(addEntry(m_botMenu, "m5", QStringLiteral("Disconnetti")), &QAction::triggered, this,
          command([this] { m_engine.bot_disconnect(); }));

  QMenu* i1 = bar->addMenu(QStringLiteral("?"));
  i1->setObjectName(QStringLiteral("i1"));
  connect(addEntry(i1, "i2", QStringLiteral("Istruzioni")), &QAction::triggered, this,
          &Form1::showOptions);
  i1->addSeparator();
  connect(addEntry(i1, "i4", QStringLiteral("Versione")), &QAction::triggered, this,
          &Form1::showVersion);
}

void Form1::transcript_appended(std::string_view text) {
  // The transcript's CR LF is one line break in the widget.
  QString shown = fromWindows1252(text);
  shown.remove(QLatin1Char('\r'));
  m_text1->appendTyped(shown);
}

void Form1::transcript_cleared() { m_text1->clearAll(); }

void Form1::yield() {
  // The engine queues whatever reaches it meanwhile, so the window can take
  // every event here: it repaints, and typing and the menus keep working.
  QCoreApplication::processEvents(QEventLoop::AllEvents);
}

bool Form1::bot_mode() { return options()->botMode(); }

void Form1::set_bot_mode(bool on) { options()->setBotMode(on); }

void Form1::show_relayed(std::string_view text) {
  options()->setOutgoingText(fromWindows1252(text));
}

void Form1::enable_bot_menu() { m_botMenu->menuAction()->setEnabled(true); }

void Form1::show_message(std::string_view text) { showPlainMessage(this, fromWindows1252(text)); }

void Form1::report_error(std::string_view text) { showError(this, fromWindows1252(text)); }

void Form1::knowledge_changed() {
  if (m_knowledge) m_knowledge->refresh();
}

void Form1::end_program() {
  if (m_ending) return;
  m_ending = true;
  m_timer1->stop();
  if (m_options) m_options->close();
  if (m_knowledge) m_knowledge->close();
  close();
  emit programEnded();
}

void Form1::end_after_farewell() {
  // The farewell shows whole and stays in view; nothing typed now reaches Ilvea.
  m_timer1->stop();
  m_text1->showPending();
  m_text1->viewport()->repaint();
  m_text2->setReadOnly(true);
  QTimer::singleShot(kFarewellPause, this, [this] { end_program(); });
}

void Form1::onText2Return() {
  // The line leaves the input box at once, so what the user types next while
  // Ilvea is still answering stays there; the engine answers the lines in turn.
  const QString line = m_text2->text();
  m_text2->clear();
  m_engine.submit(utf8_to_cp1252(line.toStdString()));
}

void Form1::newChat() {
  m_engine.new_chat();
  m_text2->clear();
}

void Form1::showOptions() {
  Form2* options = this->options();
  options->show();
  options->raise();
  options->activateWindow();
}

KnowledgeWindow* Form1::knowledgeWindow() {
  if (!m_knowledge) m_knowledge = new KnowledgeWindow(m_engine);
  return m_knowledge;
}

void Form1::showKnowledge() {
  KnowledgeWindow* window = knowledgeWindow();
  // What another program or a second Ilvea changed shows when the window opens.
  (void)m_engine.notice_changes();  // a failure is told by the engine
  window->show();
  window->raise();
  window->activateWindow();
}

void Form1::showVersion() {
  showPlainMessage(this, QString::fromStdString(cp1252_to_utf8(version_message())));
}

void Form1::closeEvent(QCloseEvent* event) {
  // Closing the chat window ends the program, as "Esci" does; after the
  // farewell it ends at once.
  if (m_engine.ended()) {
    end_program();
  } else {
    m_engine.quit();
  }
  event->accept();
}

}  // namespace ilvea
