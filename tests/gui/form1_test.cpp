// The chat window over the real engine: start-up, the conversation, the
// window's commands, the bot menu and input that arrives during an output.
#include <QAccessible>
#include <QClipboard>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QLocale>
#include <QMenuBar>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStatusBar>
#include <QToolBar>
#include <QtMath>
#include <cerrno>
#include <clocale>
#include <cstring>

#include "app/command_line.h"
#include "app/window_table.h"
#include "core/messages.h"
#include "gui/appearance.h"
#include "gui/message_box.h"
#include "gui_fixture.h"

using namespace ilvea;
using namespace ilvea::testing;

namespace {

const std::string kKnowledge =
    cp("il cielo è blu . \r\n"
       "il mare è grande . \r\n"
       "la luna è bianca . \r\n");
const std::string kStartLines = ">caricamento database...\r\n>Ilvea connected\r\n>";

// The menu bar as the user reads it: "caption" or "caption (disabled)", a
// separator as "-", a submenu's entries indented by two blanks.
void describeMenu(const QList<QAction*>& actions, const QString& indent, QStringList* out) {
  for (QAction* action : actions) {
    QVERIFY2(action->shortcut().isEmpty(), qPrintable(action->text()));
    QVERIFY2(!action->isCheckable(), qPrintable(action->text()));
    QVERIFY2(!action->text().contains(QLatin1Char('&')), qPrintable(action->text()));
    if (action->isSeparator()) {
      out->append(indent + QStringLiteral("-"));
      continue;
    }
    out->append(indent + action->text() +
                (action->isEnabled() ? QString() : QStringLiteral(" (disabled)")));
    if (action->menu()) describeMenu(action->menu()->actions(), indent + QStringLiteral("  "), out);
  }
}

QStringList menuBarText(const GuiFixture& gui) {
  QStringList out;
  describeMenu(gui.window->menuBar()->actions(), QString(), &out);
  return out;
}

// Turns the wheel over a widget as the user does: positive steps scroll up.
void turnWheel(QWidget* widget, int steps) {
  const QPointF at = QRectF(widget->rect()).center();
  QWheelEvent wheel(at, widget->mapToGlobal(at), QPoint(), QPoint(0, 120 * steps), Qt::NoButton,
                    Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(widget, &wheel);
}

}  // namespace

class Form1Test : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    installFontSubstitutes();
    QVERIFY(installQtTranslations());
  }

  void startUpTranscriptByHour_data();
  void startUpTranscriptByHour();
  void windowAsTheTablesGiveIt();
  void controlPlaces_data();
  void controlPlaces();
  void menusInOrder();
  void tabOrderAndFirstFocus();
  void enterGivesEchoAndReply();
  void emptyEnter();
  void newChat_data();
  void newChat();
  void saveLog();
  void assimilationSwitch();
  void voiceSwitch();
  void esciAndCloseBoxEndTheProgram_data();
  void esciAndCloseBoxEndTheProgram();
  void farewellStaysInViewThenEnds_data();
  void farewellStaysInViewThenEnds();
  void clickThenTypeAStatement_data();
  void clickThenTypeAStatement();
  void firstStartBoxHoldsTimer1();
  void systemTextsKeepTheirAccents();
  void longPasteIsTakenWhole();
  void versionMessage();
  void botMenuLockedUntilTheCode();
  void botSwitchAndCommands();
  void botNotices_data();
  void botNotices();
  void failedRelayIsReported();
  void inputDuringAnOutputIsAnsweredAfterItInOrder();
  void voiceSwitchMidLine();
  void voiceShowsEachLetterAsItIsSpoken();
  void manyEntersDuringALongOutput();
  void keysTypedIntoTheTranscriptReachTheInputLine_data();
  void keysTypedIntoTheTranscriptReachTheInputLine();
  void commandKeysStayWithTheTranscript();
  void longReplyRepaintsOncePerFrame();
  void viewFollowsTheEndOnlyAtTheBottom_data();
  void viewFollowsTheEndOnlyAtTheBottom();
  void newChatDuringALongReply();
  void toolbarCoversLine1();
  void qtTextsSpeakItalian();
  void messageBoxesBreakBetweenWordsOnly_data();
  void messageBoxesBreakBetweenWordsOnly();
};

void Form1Test::startUpTranscriptByHour_data() {
  QTest::addColumn<int>("hour");
  QTest::addColumn<int>("minute");
  QTest::addColumn<QString>("greeting");
  QTest::addColumn<int>("mood");
  QTest::newRow("01:59 none") << 1 << 59 << "" << 30;
  QTest::newRow("02:00 night") << 2 << 0 << ">che vuoi a quest'ora??? stavo dormendo!\r\n>" << 25;
  QTest::newRow("08:59 night") << 8 << 59 << ">che vuoi a quest'ora??? stavo dormendo!\r\n>" << 25;
  QTest::newRow("09:30 none") << 9 << 30 << "" << 30;
  QTest::newRow("10:30 morning") << 10 << 30 << ">Buongiorno...\r\n>" << 30;
  QTest::newRow("12:00 none") << 12 << 0 << "" << 30;
  QTest::newRow("21:15 evening") << 21 << 15 << ">Buonasera...\r\n>" << 30;
  QTest::newRow("22:10 late")
      << 22 << 10
      << ">Che fai ancora a casa a quest'ora??? io fossi in te andrei in discoteca..\r\n"
         ">invece di stare davanti al computer\r\n>"
      << 30;
}

void Form1Test::startUpTranscriptByHour() {
  QFETCH(int, hour);
  QFETCH(int, minute);
  QFETCH(QString, greeting);
  QFETCH(int, mood);
  GuiFixture gui("", TimeOfDay{hour, minute, 0});
  QVERIFY(gui.start());
  // The start lines end in a prompt; a greeting replaces that final prompt.
  std::string expected = kStartLines;
  if (!greeting.isEmpty()) expected.pop_back(), expected += greeting.toStdString();
  QCOMPARE(gui.transcript(), expected);
  QCOMPARE(gui.shownTranscript(), expected);
  QCOMPARE(gui.engine->state().mood, mood);
}

void Form1Test::windowAsTheTablesGiveIt() {
  GuiFixture gui;
  QVERIFY(gui.start());
  // The version number as the regional settings write numbers ("0,2" in Italian).
  QCOMPARE(gui.window->windowTitle(),
           QStringLiteral("Ilvea - Simulazione AI - mIRCBot - By Ostrevi Versione ") +
               QString::fromLatin1(program_version())
                   .replace(QLatin1Char('.'), QLocale::system().decimalPoint()));
  const Qt::WindowFlags flags = gui.window->windowFlags();
  QVERIFY(flags & Qt::WindowCloseButtonHint);
  QVERIFY(!(flags & Qt::WindowMinimizeButtonHint));
  QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
  QCOMPARE(gui.window->minimumSize(), gui.window->maximumSize());
  QCOMPARE(gui.window->centralWidget()->size(), QSize(588, 407));
  QCOMPARE(gui.window->pos(), QPoint(193, 218));

  auto* timer1 = gui.window->findChild<QTimer*>(QStringLiteral("Timer1"));
  QVERIFY(timer1);
  QVERIFY(timer1->isActive());
  QCOMPARE(timer1->interval(), 2000);

  QVERIFY(gui.text1()->isReadOnly());
  QCOMPARE(gui.text1()->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
  QCOMPARE(QFontInfo(gui.text1()->font()).family().left(11), QStringLiteral("Nimbus Sans"));
  QCOMPARE(gui.text1()->font().pointSizeF(), 9.75);
  QCOMPARE(gui.child<QPushButton>("Command2")->text(), QStringLiteral("parla"));
  QCOMPARE(gui.child<QPushButton>("Command1")->text(), QStringLiteral("modalità assimila"));

  // The toolbar: five image buttons and a separator after the second.
  auto* toolbar = gui.child<QToolBar>("Toolbar1");
  QStringList kinds;
  for (QAction* action : toolbar->actions()) {
    kinds << (action->isSeparator() ? QStringLiteral("-") : action->toolTip());
    if (action->isSeparator()) continue;
    QVERIFY(!action->icon().isNull());
    QVERIFY(action->text().isEmpty());
    QCOMPARE(toolbar->widgetForAction(action)->size(), QSize(27, 27));
  }
  QCOMPARE(kinds, (QStringList{"Nuova chattata", "", "-", "", "", ""}));
  QCOMPARE(toolbar->iconSize(), QSize(20, 20));

  auto* status = gui.child<QStatusBar>("StatusBar1");
  const QList<QLabel*> panels = status->findChildren<QLabel*>();
  QCOMPARE(panels.size(), 2);
  QCOMPARE(panels[0]->text(), QStringLiteral("ilvea"));
  QCOMPARE(panels[1]->text(), QString());
  QCOMPARE(panels[0]->width(), 96);
  QVERIFY(!status->isSizeGripEnabled());
  QVERIFY(!gui.child<QLabel>("Image1")->pixmap().isNull());
}

void Form1Test::controlPlaces_data() {
  QTest::addColumn<QString>("name");
  QTest::addColumn<QRect>("place");  // twips, in the client area
  for (const Control& control : kChatWindowControls) {
    const Twips& at = control.place;
    QTest::newRow(control.name) << QString::fromLatin1(control.name)
                                << QRect(at.left, at.top, at.width, at.height);
  }
}

void Form1Test::controlPlaces() {
  QFETCH(QString, name);
  QFETCH(QRect, place);
  GuiFixture gui;
  QWidget* control = gui.window->findChild<QWidget*>(name);
  QVERIFY(control);
  QCOMPARE(control->geometry(), twips(place.left(), place.top(), place.width(), place.height()));
}

void Form1Test::menusInOrder() {
  GuiFixture gui;
  QCOMPARE(menuBarText(gui), (QStringList{
                                 "File",
                                 "  Nuova chattata",
                                 "  -",
                                 "  Salva in nuovo file LOG",
                                 "  -",
                                 "  Esci",
                                 "Ilvea",
                                 "  opzioni",
                                 "  Cosa so...",
                                 "mIRCBot (disabled)",
                                 "  Attiva mIRC",
                                 "  attiva mIRCBot",
                                 "  comandi Bot",
                                 "    saluta",
                                 "    offendi",
                                 "    /kick (disabled)",
                                 "  disattiva Bot",
                                 "  Disconnetti",
                                 "?",
                                 "  Istruzioni",
                                 "  -",
                                 "  Versione",
                             }));
}

void Form1Test::tabOrderAndFirstFocus() {
  GuiFixture gui;
  QVERIFY(gui.start());
  gui.window->activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(gui.window.get()));
  QCOMPARE(QApplication::focusWidget(), gui.text1());
  const char* const order[] = {"Text2", "Command1", "Command2", "Text1"};
  for (const char* name : order) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget()->objectName(), QString::fromLatin1(name));
  }
}

void Form1Test::enterGivesEchoAndReply() {
  GuiFixture gui(kKnowledge);
  QVERIFY(gui.start());
  gui.typeLine(QStringLiteral("cielo?"));
  QCOMPARE(gui.transcript(), kStartLines + cp("cielo?\r\n>il cielo è blu \r\n>"));
  QCOMPARE(gui.shownTranscript(), gui.transcript());
  QCOMPARE(gui.text2()->text(), QString());
  // A line with an accented letter reaches the engine, and the file, in Windows-1252.
  gui.typeLine(QStringLiteral("il sole è caldo"));
  // (The learned line keeps the blank that the analysis adds to every line.)
  QCOMPARE(gui.file(AppFile::kKnowledge), kKnowledge + cp("il sole è caldo  . \r\n"));
  QVERIFY(gui.shownTranscript().ends_with(cp(">il sole è caldo\r\n>sì...ho capito\r\n>")));
  // The time as the regional settings write it, without a time-zone name.
  gui.typeLine(QStringLiteral("che ore sono?"));
  const std::string& said = gui.transcript();
  const std::size_t start = said.rfind("sono le ore ");
  QVERIFY(start != std::string::npos);
  const std::string time = said.substr(start + 12, said.find('\r', start) - start - 12);
  QVERIFY2(time.find(":04:05") != std::string::npos, time.c_str());
  QVERIFY2(time.find("UTC") == std::string::npos, time.c_str());
}

void Form1Test::emptyEnter() {
  GuiFixture gui(kKnowledge);
  QVERIFY(gui.start());
  gui.engine->mutable_state().idle = 12;
  QTest::keyClick(gui.text2(), Qt::Key_Return);
  QCOMPARE(gui.transcript(), kStartLines + "\r\n>");
  QCOMPARE(gui.engine->state().idle, 0);
}

void Form1Test::newChat_data() {
  QTest::addColumn<QString>("entry");
  for (const char* name : {"Button1", "Button2", "Button3", "Button4", "Button5", "f2"}) {
    QTest::newRow(name) << QString::fromLatin1(name);
  }
}

void Form1Test::newChat() {
  QFETCH(QString, entry);
  GuiFixture gui(kKnowledge);
  QVERIFY(gui.start());
  gui.typeLine(QStringLiteral("ciao sono Marco"));
  gui.engine->mutable_state().idle = 7;
  const ChatState before = gui.engine->state();
  gui.text2()->setText(QStringLiteral("a metà"));
  auto* action = gui.window->findChild<QAction*>(entry);
  QVERIFY(action);
  if (QWidget* button = gui.child<QToolBar>("Toolbar1")->widgetForAction(action)) {
    QTest::mouseClick(button, Qt::LeftButton);  // a toolbar button
  } else {
    action->trigger();  // the menu entry
  }
  QCOMPARE(gui.transcript(), std::string());
  QCOMPARE(gui.text1()->toPlainText(), QString());
  QCOMPARE(gui.text2()->text(), QString());
  QCOMPARE(gui.engine->state().mood, before.mood);
  QCOMPARE(gui.engine->state().idle, before.idle);
  QCOMPARE(gui.engine->state().username, before.username);
  // The next line said starts on the first line, with no prompt before it.
  gui.typeLine(QStringLiteral("mare?"));
  QVERIFY(gui.shownTranscript().starts_with("mare?\r\n>"));
}

void Form1Test::saveLog() {
  GuiFixture gui;
  QVERIFY(gui.start());
  const std::string dashes = std::string(43, '-') + "\r\n";
  gui.entry("f4")->trigger();
  QCOMPARE(gui.file(AppFile::kLog), kStartLines + dashes);
  QCOMPARE(gui.transcript(), kStartLines + "file log salvato\r\n>");
  gui.entry("f4")->trigger();
  QCOMPARE(gui.file(AppFile::kLog),
           kStartLines + dashes + kStartLines + "file log salvato\r\n>" + dashes);
  gui.entry("f2")->trigger();
  gui.entry("f4")->trigger();
  QVERIFY(gui.file(AppFile::kLog).ends_with(">" + dashes + dashes));
}

void Form1Test::assimilationSwitch() {
  GuiFixture gui;
  QVERIFY(gui.start());
  auto* command1 = gui.child<QPushButton>("Command1");
  QTest::mouseClick(command1, Qt::LeftButton);
  QVERIFY(gui.engine->state().assimilating);
  QVERIFY(gui.shownTranscript().ends_with(
      cp(">tutto quello che sarà digitato verrà automaticamente assimilato nel database..."
         "please non scrivere cazzate...\r\n>")));
  gui.typeLine(QStringLiteral("pizza margherita"));
  QCOMPARE(gui.file(AppFile::kKnowledge), "pizza margherita . \r\n");
  QTest::mouseClick(command1, Qt::LeftButton);
  QVERIFY(!gui.engine->state().assimilating);
  QVERIFY(gui.shownTranscript().ends_with(cp(">modalità assimilazione disattivata\r\n>")));
  QCOMPARE(command1->text(), QStringLiteral("modalità assimila"));
}

void Form1Test::voiceSwitch() {
  GuiFixture gui(kKnowledge);
  QVERIFY(gui.start());
  auto* command2 = gui.child<QPushButton>("Command2");
  const std::string before = gui.transcript();
  QTest::mouseClick(command2, Qt::LeftButton);
  QVERIFY(gui.engine->state().voice);
  QCOMPARE(gui.transcript(), before);  // the button says nothing
  gui.typeLine(QStringLiteral("luna?"));
  // Only the answer is spelled (the echo comes before anything has answered);
  // it begins with the blank that the search carries over from the line before.
  QCOMPARE(gui.recorder.spoken, cp(" LA LUNA È BIANCA "));
  QTest::mouseClick(command2, Qt::LeftButton);
  gui.typeLine(QStringLiteral("luna?"));
  QCOMPARE(gui.recorder.spoken, cp(" LA LUNA È BIANCA "));
}

void Form1Test::esciAndCloseBoxEndTheProgram_data() {
  QTest::addColumn<bool>("closeBox");
  QTest::newRow("Esci") << false;
  QTest::newRow("close box") << true;
}

void Form1Test::esciAndCloseBoxEndTheProgram() {
  QFETCH(bool, closeBox);
  GuiFixture gui;
  QVERIFY(gui.start());
  gui.entry("E1")->trigger();
  QPointer<OptionsWindow> options = gui.window->existingOptions();
  QVERIFY(options && options->isVisible());
  QSignalSpy ended(gui.window.get(), &ChatWindow::programEnded);
  if (closeBox) {
    gui.window->close();
  } else {
    gui.entry("f5")->trigger();
  }
  QCOMPARE(ended.count(), 1);
  QVERIFY(gui.engine->ended());
  QVERIFY(!gui.window->isVisible());
  QTRY_VERIFY(!options);  // the options window goes with it
}

void Form1Test::farewellStaysInViewThenEnds_data() {
  QTest::addColumn<QString>("then");
  QTest::newRow("left alone") << "";
  QTest::newRow("close box") << "close";
  QTest::newRow("toolbar, parla and a line") << "use";
}

void Form1Test::farewellStaysInViewThenEnds() {
  QFETCH(QString, then);
  GuiFixture gui;
  QVERIFY(gui.start());
  gui.entry("i2")->trigger();
  QPointer<OptionsWindow> options = gui.window->existingOptions();
  QSignalSpy ended(gui.window.get(), &ChatWindow::programEnded);
  gui.engine->mutable_state().mood = 19;
  gui.engine->mutable_state().idle = 30;
  // Timer1 drives the tick; a short interval lets the test see its next tick.
  gui.window->findChild<QTimer*>(QStringLiteral("Timer1"))->setInterval(1);
  QTRY_VERIFY(gui.engine->ended());
  QElapsedTimer since;
  since.start();
  const std::string farewell = ">mi prendi per il culo? allora tanti saluti\r\n>";
  QVERIFY(gui.transcript().ends_with(farewell));
  QCOMPARE(gui.engine->state().mood, 17);
  // The farewell is on screen, whole, and the window stays to be read.
  QCoreApplication::processEvents();
  QCOMPARE(gui.shownTranscript(), gui.transcript());
  QVERIFY(gui.window->isVisible());
  QCOMPARE(ended.count(), 0);
  if (then == QLatin1String("close")) {
    gui.window->close();
    QCOMPARE(ended.count(), 1);
  } else {
    if (then == QLatin1String("use")) {
      // Nothing the user does now changes what is shown.
      QTest::mouseClick(gui.child("Button1"), Qt::LeftButton);
      QTest::mouseClick(gui.child("Command2"), Qt::LeftButton);
      gui.typeLine(QStringLiteral("ciao"));
      QVERIFY(gui.shownTranscript().ends_with(farewell));
      QVERIFY(!gui.engine->state().voice);
    }
    QVERIFY(ended.wait(5000));
    QVERIFY2(since.elapsed() >= 1500, qPrintable(QString::number(since.elapsed())));
  }
  QVERIFY(!gui.window->isVisible());
  QTRY_VERIFY(!options);
}

void Form1Test::clickThenTypeAStatement_data() {
  // How the user reaches the control, where the focus was before, and what
  // the control switches.
  QTest::addColumn<QString>("control");
  QTest::addColumn<QString>("focusBefore");
  QTest::addColumn<bool>("voice");
  QTest::addColumn<bool>("assimilating");
  QTest::newRow("parla clicked, focus in Text1") << "Command2"
                                                 << "Text1" << true << false;
  QTest::newRow("parla clicked, focus in Text2") << "Command2"
                                                 << "Text2" << true << false;
  QTest::newRow("assimila clicked, focus in Text1") << "Command1"
                                                    << "Text1" << false << true;
  QTest::newRow("assimila clicked, focus in Text2") << "Command1"
                                                    << "Text2" << false << true;
  QTest::newRow("parla by Tab and Space") << "Tab Command2 Space"
                                          << "Text1" << true << false;
  QTest::newRow("parla by Tab and Enter") << "Tab Command2 Enter"
                                          << "Text1" << true << false;
  QTest::newRow("assimila by Tab and Space") << "Tab Command1 Space"
                                             << "Text1" << false << true;
  for (const char* button : {"Button1", "Button2", "Button3", "Button4", "Button5"}) {
    QTest::newRow(button) << button << "Text1" << false << false;
  }
  QTest::newRow("File, Salva in nuovo file LOG") << "f4"
                                                 << "Text2" << false << false;
  QTest::newRow("?, Versione, OK") << "i4"
                                   << "Text2" << false << false;
}

void Form1Test::clickThenTypeAStatement() {
  QFETCH(QString, control);
  QFETCH(QString, focusBefore);
  QFETCH(bool, voice);
  QFETCH(bool, assimilating);
  GuiFixture gui(kKnowledge);
  QVERIFY(gui.start());
  gui.window->activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(gui.window.get()));
  QWidget* typingThere = gui.child(focusBefore.toLatin1().constData());
  if (typingThere != gui.text1()) QTest::mouseClick(typingThere, Qt::LeftButton);
  QCOMPARE(QApplication::focusWidget(), typingThere);

  if (control.startsWith(QLatin1String("Tab "))) {
    // Text1, Text2, Command1, Command2: the keyboard user's way to a button.
    const QStringList keys = control.split(QLatin1Char(' '));
    QWidget* button = gui.child(keys[1].toLatin1().constData());
    while (QApplication::focusWidget() != button) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    QTest::keyClick(button, keys[2] == QLatin1String("Enter") ? Qt::Key_Return : Qt::Key_Space);
  } else if (control == QLatin1String("i4")) {
    BoxAnswerer answerer;
    gui.entry("i4")->trigger();
    QCOMPARE(answerer.seen.size(), std::size_t{1});
  } else if (control == QLatin1String("f4")) {
    auto* f1 = gui.child<QMenu>("f1");
    QMenuBar* bar = gui.window->menuBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(f1->menuAction()).center());
    QTRY_VERIFY(f1->isVisible());
    QTest::mouseClick(f1, Qt::LeftButton, {}, f1->actionGeometry(gui.entry("f4")).center());
    QTRY_VERIFY(!f1->isVisible());
    // The window keeps its focus in the input line; offscreen, no window
    // manager hands the activation back from the closed menu.
    QCOMPARE(gui.window->focusWidget(), typingThere);
    QApplication::setActiveWindow(gui.window.get());
    QVERIFY(gui.transcript().ends_with(">file log salvato\r\n>"));
  } else {
    QTest::mouseClick(gui.child(control.toLatin1().constData()), Qt::LeftButton);
  }
  QCOMPARE(gui.engine->state().voice, voice);
  QCOMPARE(gui.engine->state().assimilating, assimilating);
  // A click leaves the keyboard where the user types.
  if (!control.startsWith(QLatin1String("Tab "))) {
    QTRY_COMPARE(QApplication::focusWidget(), typingThere);
  }

  // The user goes on typing without a click: every key, each blank too,
  // reaches the input line, and the line is learned.
  GuiFixture::typeAtFocus(QStringLiteral("il sole è giallo"));
  QCOMPARE(gui.text2()->text(), QStringLiteral("il sole è giallo"));
  GuiFixture::typeAtFocus(QStringLiteral("\r"));
  QVERIFY(gui.shownTranscript().find(cp("il sole è giallo\r\n>")) != std::string::npos);
  QVERIFY(gui.file(AppFile::kKnowledge).find(cp("il sole è giallo")) != std::string::npos);
  QCOMPARE(gui.engine->state().voice, voice);
  QCOMPARE(gui.engine->state().assimilating, assimilating);
  QVERIFY(!qobject_cast<QPushButton*>(QApplication::focusWidget()));
}

void Form1Test::firstStartBoxHoldsTimer1() {
  GuiFixture gui;
  // A tick every millisecond: a timer that ran behind the box would have
  // prompted many times over before the user closes it.
  auto* timer1 = gui.window->findChild<QTimer*>(QStringLiteral("Timer1"));
  timer1->setInterval(1);
  QString seen;
  QTimer::singleShot(300, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    QVERIFY(box);
    seen = box->text();
    QCOMPARE(gui.engine->state().idle, 0);
    box->button(QMessageBox::Ok)->click();
  });
  QVERIFY(gui.startAsTheProgram({QStringLiteral("Ilvea tiene i suoi dati nella cartella")}));
  QCOMPARE(seen, QStringLiteral("Ilvea tiene i suoi dati nella cartella"));
  QCOMPARE(gui.transcript(), kStartLines);
  QCOMPARE(gui.engine->state().mood, 30);
  QCOMPARE(gui.engine->state().idle, 0);
  // Timer1 runs from the end of the start-up on.
  QVERIFY(timer1->isActive());
  QTRY_VERIFY(gui.engine->state().idle > 0);
}

void Form1Test::systemTextsKeepTheirAccents() {
  // The C library in Italian, in UTF-8: "È una directory".
  const std::string locale = std::setlocale(LC_ALL, nullptr);
  const QByteArray language = qgetenv("LANGUAGE");
  QVERIFY(std::setlocale(LC_ALL, "C.UTF-8"));
  qputenv("LANGUAGE", "it");
  const bool italian = std::string_view(std::strerror(EISDIR)) == "\xC3\x88 una directory";
  GuiFixture gui;
  QVERIFY(gui.start());
  QVERIFY(QDir().mkdir(gui.path(AppFile::kLog)));
  BoxAnswerer answerer;
  gui.entry("f4")->trigger();
  std::setlocale(LC_ALL, locale.c_str());
  qputenv("LANGUAGE", language);
  if (!italian) QSKIP("the C library's Italian texts (libc-l10n) are not installed");
  QCOMPARE(answerer.seen.size(), std::size_t{1});
  const QString text = answerer.seen[0].read();
  QVERIFY2(text.endsWith(QStringLiteral(": È una directory")), qPrintable(text));
  QVERIFY2(!text.contains(QStringLiteral("Ã")), qPrintable(text));
  QVERIFY(!gui.transcript().ends_with("file log salvato\r\n>"));
}

void Form1Test::longPasteIsTakenWhole() {
  GuiFixture gui;
  QVERIFY(gui.start());
  QString line = QStringLiteral("la strada è lunga");
  while (line.size() < 100000) line += QStringLiteral(" e dritta");
  QApplication::clipboard()->setText(line);
  gui.text2()->setFocus();
  QTest::keyClick(gui.text2(), Qt::Key_V, Qt::ControlModifier);
  QCOMPARE(gui.text2()->text().size(), line.size());
  QTest::keyClick(gui.text2(), Qt::Key_Return);
  QTRY_VERIFY_WITH_TIMEOUT(!gui.engine->busy(), 60000);
  QCOMPARE(gui.file(AppFile::kKnowledge), utf8_to_cp1252(line.toStdString()) + "  . \r\n");
}

void Form1Test::versionMessage() {
  GuiFixture gui;
  QVERIFY(gui.start());
  const std::string before = gui.transcript();
  BoxAnswerer answerer;
  gui.entry("i4")->trigger();
  QCOMPARE(answerer.seen.size(), std::size_t{1});
  const SeenBox& box = answerer.seen[0];
  QCOMPARE(box.read(), QString::fromStdString(cp1252_to_utf8(version_message())));
  QVERIFY(
      box.read().startsWith(QStringLiteral("Ilvea mIRCBOT by Ostrevi Versione 0.3 beta E-mail: ")));
  QCOMPARE(box.title, QStringLiteral("Ilvea"));
  QCOMPARE(box.icon, QMessageBox::NoIcon);
  QCOMPARE(box.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
  QVERIFY(box.modal);
  QCOMPARE(gui.transcript(), before);
  QVERIFY(gui.recorder.relayed.empty());
}

void Form1Test::botMenuLockedUntilTheCode() {
  GuiFixture gui;
  QVERIFY(gui.start());
  QAction* m1 = gui.entry("m1");
  QVERIFY(!m1->isEnabled());
  gui.typeLine(QStringLiteral("52907419"));
  QVERIFY(!m1->isEnabled());
  gui.typeLine(QStringLiteral("52907418"));
  QVERIFY(m1->isEnabled());
  QVERIFY(!gui.entry("mm3")->isEnabled());
  // The code never shows in clear.
  QVERIFY(gui.shownTranscript().find("52907418") == std::string::npos);
  QVERIFY(gui.shownTranscript().ends_with(
      ">********\r\n>PASSWORD RICONOSCIUTA MENU' mIRC BOT ABILITATO\r\n>"));
}

void Form1Test::botSwitchAndCommands() {
  GuiFixture gui;
  QVERIFY(gui.start());
  gui.typeLine(QStringLiteral("52907418"));
  using Relayed = Recorder::Relayed;

  gui.entry("mm1")->trigger();  // bot mode off: said, not sent
  QVERIFY(gui.transcript().ends_with(cp(">Modalità mIRC Bot non attivata\r\n>")));
  QVERIFY(gui.recorder.relayed.empty());

  gui.entry("m2")->trigger();
  OptionsWindow* options = gui.window->existingOptions();
  QVERIFY(options->findChild<QRadioButton*>(QStringLiteral("Option1"))->isChecked());
  QVERIFY(!options->findChild<QRadioButton*>(QStringLiteral("Option2"))->isChecked());
  QVERIFY(gui.transcript().ends_with(">Ilvea mIRC Bot Attivato\r\n>"));
  QCOMPARE(gui.recorder.relayed,
           (std::vector<Relayed>{{"Ilvea mIRC Bot Attivato", RelayKind::kSay}}));

  const std::string before = gui.transcript();
  gui.entry("mm1")->trigger();
  gui.entry("mm2")->trigger();
  QCOMPARE(gui.transcript(), before);  // the commands write nothing
  QCOMPARE(gui.recorder.relayed.size(), std::size_t{3});
  QCOMPARE(gui.recorder.relayed[1], (Relayed{"/me ti dice CIAO!!!", RelayKind::kCommand}));
  QCOMPARE(gui.recorder.relayed[2],
           (Relayed{"/me ti dice...sei proprio un couglione!", RelayKind::kCommand}));
  QCOMPARE(options->findChild<QLineEdit*>(QStringLiteral("Text4"))->text(),
           QStringLiteral("/me ti dice...sei proprio un couglione!"));

  // The user's own line is not sent; the answer is.
  gui.typeLine(QStringLiteral("che fai?"));
  QCOMPARE(gui.recorder.relayed.back(), (Relayed{"parlo con te", RelayKind::kSay}));

  gui.entry("m4")->trigger();
  QVERIFY(options->findChild<QRadioButton*>(QStringLiteral("Option2"))->isChecked());
  QVERIFY(gui.transcript().ends_with(">Ilvea mIRC Bot Disattivato\r\n>"));
  QCOMPARE(gui.recorder.relayed.size(), std::size_t{4});
}

void Form1Test::botNotices_data() {
  QTest::addColumn<QString>("entry");
  QTest::addColumn<QString>("text");
  QTest::newRow("Attiva mIRC")
      << "m6"
      << "questo comando è inutile...utilizzate direttamente il comando sotto (attiva IrcBOt) "
         "APRENDO PERO' PRIMA mIRC! altrimenti verrà generato un errore al DDE";
  QTest::newRow("Disconnetti") << "m5"
                               << "ehm...non funge!";
}

void Form1Test::botNotices() {
  QFETCH(QString, entry);
  QFETCH(QString, text);
  GuiFixture gui;
  QVERIFY(gui.start());
  gui.typeLine(QStringLiteral("52907418"));
  gui.entry("m2")->trigger();
  const std::string before = gui.transcript();
  BoxAnswerer answerer;
  gui.window->findChild<QAction*>(entry)->trigger();
  QCOMPARE(answerer.seen.size(), std::size_t{1});
  QCOMPARE(answerer.seen[0].read(), text);
  QCOMPARE(answerer.seen[0].title, QStringLiteral("Ilvea"));
  QCOMPARE(answerer.seen[0].icon, QMessageBox::NoIcon);
  QCOMPARE(answerer.seen[0].buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
  QVERIFY(answerer.seen[0].modal);
  QCOMPARE(gui.transcript(), before);
  QVERIFY(gui.window->bot_mode());  // bot mode stays as it was
}

void Form1Test::failedRelayIsReported() {
  GuiFixture gui;
  QVERIFY(gui.start());
  gui.typeLine(QStringLiteral("52907418"));
  gui.recorder.relayFails = true;
  BoxAnswerer answerer;
  gui.entry("m2")->trigger();
  QCOMPARE(answerer.seen.size(), std::size_t{1});
  QVERIFY(answerer.seen[0].read().contains(QStringLiteral("nessun client IRC in ascolto")));
  QVERIFY(answerer.seen[0].read().contains(QStringLiteral("disattivata")));
  QCOMPARE(answerer.seen[0].icon, QMessageBox::Warning);
  QVERIFY(!gui.window->bot_mode());
  QVERIFY(!gui.engine->ended());  // the program goes on
  QVERIFY(gui.transcript().ends_with(">Ilvea mIRC Bot Attivato\r\n>"));
}

void Form1Test::inputDuringAnOutputIsAnsweredAfterItInOrder() {
  GuiFixture gui(kKnowledge);
  QVERIFY(gui.start());
  gui.window->activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(gui.window.get()));
  gui.text2()->setFocus();
  // Two lines and the assimilation switch arrive while the first line is being
  // answered: the platform holds them until the output yields.
  gui.queueKeys(QStringLiteral("mare?"), true);
  gui.queueKeys(QStringLiteral("luna?"), true);
  gui.queueKeys(QStringLiteral("e poi"), false);
  gui.typeLine(QStringLiteral("cielo?"));
  // (A later reply begins with the blank that the search carries over.)
  QCOMPARE(gui.transcript(), kStartLines + cp("cielo?\r\n>il cielo è blu \r\n"
                                              ">mare?\r\n> il mare è grande \r\n"
                                              ">luna?\r\n> la luna è bianca \r\n>"));
  QCOMPARE(gui.shownTranscript(), gui.transcript());
  // What was typed after the last Enter is still in the input line.
  QCOMPARE(gui.text2()->text(), QStringLiteral("e poi"));
}

void Form1Test::voiceSwitchMidLine() {
  GuiFixture gui(kKnowledge);
  QVERIFY(gui.start());
  gui.window->activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(gui.window.get()));
  auto* command2 = gui.child<QPushButton>("Command2");
  QTest::mouseClick(command2, Qt::LeftButton);
  // After the third spelled letter the user presses "parla" (it has the focus):
  // the voice stops from the next character of the same line.
  gui.recorder.onSpeak = [&] {
    if (gui.recorder.spoken.size() == 3) gui.queueKeys(QStringLiteral(" "), false);
  };
  gui.text2()->setText(QStringLiteral("luna?"));
  command2->setFocus();
  QMetaObject::invokeMethod(gui.text2(), "returnPressed");
  QCOMPARE(gui.recorder.spoken, std::string(" LA"));
  QVERIFY(!gui.engine->state().voice);
  QVERIFY(gui.transcript().ends_with(cp("> la luna è bianca \r\n>")));
}

void Form1Test::voiceShowsEachLetterAsItIsSpoken() {
  GuiFixture gui(kKnowledge);
  QVERIFY(gui.start());
  QTest::mouseClick(gui.child<QPushButton>("Command2"), Qt::LeftButton);
  // However fast the letters come, each is on screen when it is spoken.
  int behind = 0;
  gui.recorder.onSpeak = [&] {
    if (gui.shownTranscript() != gui.transcript()) ++behind;
  };
  gui.typeLine(QStringLiteral("luna?"));
  QCOMPARE(gui.recorder.spoken, cp(" LA LUNA È BIANCA "));
  QCOMPARE(behind, 0);
}

void Form1Test::manyEntersDuringALongOutput() {
  // A learned sentence of some thousand characters, typed out one by one.
  std::string sentence;
  for (int i = 0; i < 300; ++i) sentence += "parola ";
  GuiFixture gui(sentence + "lunga . \r\n");
  QVERIFY(gui.start());
  gui.window->activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(gui.window.get()));
  gui.text2()->setFocus();
  // The user keeps pressing Enter while the long reply is typed: every line is
  // answered after it, in the order typed.
  constexpr int kLines = 150;
  std::string expected = kStartLines + "lunga?\r\n>" + sentence + "lunga \r\n>";
  for (int i = 1; i <= kLines; ++i) {
    const std::string line = "riga " + std::to_string(i) + "?";
    gui.queueKeys(QString::fromStdString(line), true);
    expected += line + "\r\n>non lo so...\r\n>";
  }
  gui.typeLine(QStringLiteral("lunga?"));
  QCOMPARE(gui.transcript(), expected);
  QCOMPARE(gui.shownTranscript(), gui.transcript());
  QCOMPARE(gui.text2()->text(), QString());
}

void Form1Test::keysTypedIntoTheTranscriptReachTheInputLine_data() {
  QTest::addColumn<QString>("keys");       // "\b" Backspace, "\r" Enter
  QTest::addColumn<QString>("said");       // what the transcript gains
  QTest::addColumn<QString>("inputLine");  // what stays in the input line
  QTest::newRow("a question and Enter")
      << "cielo?\r" << QStringLiteral("cielo?\r\n>il cielo è blu \r\n>") << "";
  QTest::newRow("Backspace mends a typo")
      << "cielx\bo?\r" << QStringLiteral("cielo?\r\n>il cielo è blu \r\n>") << "";
  QTest::newRow("accented letters")
      << "città?\r" << QStringLiteral("città?\r\n>non lo so...\r\n>") << "";
  QTest::newRow("no Enter yet") << "ciao"
                                << ""
                                << "ciao";
  QTest::newRow("Backspace on an empty line") << "\b\bmare"
                                              << ""
                                              << "mare";
}

void Form1Test::keysTypedIntoTheTranscriptReachTheInputLine() {
  QFETCH(QString, keys);
  QFETCH(QString, said);
  QFETCH(QString, inputLine);
  GuiFixture gui(kKnowledge);
  QVERIFY(gui.start());
  gui.window->activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(gui.window.get()));
  // The user types at once, with the focus where the window put it.
  QCOMPARE(QApplication::focusWidget(), gui.text1());
  GuiFixture::typeKeys(QApplication::focusWidget(), keys);
  QCOMPARE(gui.transcript(), kStartLines + utf8_to_cp1252(said.toStdString()));
  QCOMPARE(gui.shownTranscript(), gui.transcript());
  QCOMPARE(gui.text2()->text(), inputLine);
  QCOMPARE(QApplication::focusWidget(), gui.text1());
}

void Form1Test::commandKeysStayWithTheTranscript() {
  GuiFixture gui(kKnowledge);
  QVERIFY(gui.start());
  gui.window->activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(gui.window.get()));
  gui.text2()->setText(QStringLiteral("a metà"));
  QTest::keyClick(gui.text1(), Qt::Key_A, Qt::ControlModifier);
  QCOMPARE(gui.text1()->textCursor().selectedText().size(), gui.text1()->toPlainText().size());
  QTest::keyClick(gui.text1(), Qt::Key_Home, Qt::ControlModifier);
  QTest::keyClick(gui.text1(), Qt::Key_Down);
  QCOMPARE(gui.text1()->textCursor().blockNumber(), 1);
  QCOMPARE(gui.text2()->text(), QStringLiteral("a metà"));
  QCOMPARE(gui.transcript(), kStartLines);
  QTest::keyClick(gui.text1(), Qt::Key_Tab);
  QCOMPARE(QApplication::focusWidget(), gui.text2());
}

void Form1Test::longReplyRepaintsOncePerFrame() {
  const std::string sentence = longSentence();
  GuiFixture gui(sentence + " . \r\n");
  QVERIFY(gui.start());
  gui.window->activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(gui.window.get()));
  gui.text2()->setFocus();
  PaintCounter paints(gui.text1()->viewport());
  QElapsedTimer clock;
  clock.start();
  gui.typeLine(QStringLiteral("lunga?"));
  const qint64 took = clock.elapsed();
  QCOMPARE(gui.transcript(), kStartLines + "lunga?\r\n>" + sentence + " \r\n>");
  QCOMPARE(gui.shownTranscript(), gui.transcript());
  // The engine yielded after each of its 4300 characters; the transcript was
  // painted at most once a display frame, and once more for the last ones.
  const double frame = 1000.0 / gui.window->screen()->refreshRate();
  QVERIFY2(paints.count <= static_cast<double>(took) / frame + 2,
           qPrintable(QStringLiteral("%1 paintings in %2 ms").arg(paints.count).arg(took)));
  QVERIFY(paints.count > 0);
}

void Form1Test::viewFollowsTheEndOnlyAtTheBottom_data() {
  QTest::addColumn<bool>("backDown");  // the user scrolls back to the end during the reply
  QTest::newRow("scrolled up: stays") << false;
  QTest::newRow("scrolled back down: follows again") << true;
}

void Form1Test::viewFollowsTheEndOnlyAtTheBottom() {
  QFETCH(bool, backDown);
  GuiFixture gui(longSentence() + " . \r\n");
  QVERIFY(gui.start());
  gui.typeLine(QStringLiteral("lunga?"));  // enough to scroll
  QScrollBar* scroll = gui.text1()->verticalScrollBar();
  QCOMPARE(scroll->value(), scroll->maximum());
  // The next reply is spelled, which lets the test act between its characters
  // as the user's wheel and scroll bar do at a yield. A pause of two frames
  // before each act makes the box show what has come so far first.
  QTest::mouseClick(gui.child<QPushButton>("Command2"), Qt::LeftButton);
  const int frame = qCeil(1000.0 / gui.window->screen()->refreshRate());
  int left = -1;
  gui.recorder.onSpeak = [&] {
    const std::size_t spelled = gui.recorder.spoken.size();
    if (spelled == 1999 || spelled == 3499) QTest::qSleep(2 * frame);
    if (spelled == 2000) {
      turnWheel(gui.text1()->viewport(), 2);
      left = scroll->value();
    }
    if (spelled == 3500 && backDown) scroll->triggerAction(QAbstractSlider::SliderToMaximum);
  };
  gui.typeLine(QStringLiteral("lunga?"));
  QVERIFY(left > 0);
  QVERIFY(left < scroll->maximum());
  QCOMPARE(scroll->value(), backDown ? scroll->maximum() : left);
  QCOMPARE(gui.shownTranscript(), gui.transcript());
}

void Form1Test::newChatDuringALongReply() {
  const std::string sentence = longSentence();
  GuiFixture gui(sentence + " . \r\n");
  QVERIFY(gui.start());
  // The reply is spelled, so that the toolbar's click lands between its
  // characters, as a click does at a yield.
  QTest::mouseClick(gui.child<QPushButton>("Command2"), Qt::LeftButton);
  gui.recorder.onSpeak = [&] {
    if (gui.recorder.spoken.size() == 1000) gui.entry("Button3")->trigger();
  };
  gui.typeLine(QStringLiteral("lunga?"));
  // The rest of the line goes on in the empty transcript; nothing typed
  // before the new chat shows again.
  QVERIFY(gui.transcript().size() < sentence.size());
  QVERIFY(gui.transcript().ends_with("parola lunga \r\n>"));
  QCOMPARE(gui.shownTranscript(), gui.transcript());
}

void Form1Test::toolbarCoversLine1() {
  GuiFixture gui;
  QVERIFY(gui.start());
  auto* line1 = gui.child<QFrame>("Line1");
  QVERIFY(line1);
  QCOMPARE(line1->geometry(), QRect(0, 0, 600, 1));
  // Line1 lies under the toolbar: the window looks the same without it.
  QWidget* client = gui.window->centralWidget();
  const QImage withLine = client->grab().toImage();
  line1->hide();
  QCOMPARE(client->grab().toImage(), withLine);
}

void Form1Test::qtTextsSpeakItalian() {
  GuiFixture gui;
  QStringList entries;
  std::unique_ptr<QMenu> menu(gui.text1()->createStandardContextMenu());
  for (QAction* action : menu->actions()) {
    if (!action->isSeparator())
      entries << action->text().remove(QLatin1Char('&')).section(QLatin1Char('\t'), 0, 0);
  }
  QVERIFY2(entries.contains(QStringLiteral("Copia")), qPrintable(entries.join(", ")));
  QVERIFY2(entries.contains(QStringLiteral("Seleziona tutto")), qPrintable(entries.join(", ")));
}

void Form1Test::messageBoxesBreakBetweenWordsOnly_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<bool>("failure");
  QTest::newRow("version") << QString::fromStdString(cp1252_to_utf8(version_message())) << false;
  QTest::newRow("bot notice")
      << "questo comando è inutile...utilizzate direttamente il comando sotto (attiva IrcBOt) "
         "APRENDO PERO' PRIMA mIRC! altrimenti verrà generato un errore al DDE"
      << false;
  QTest::newRow("a folder path with blanks and hyphens")
      << "Il log non è stato salvato: impossibile scrivere \"IlveaLOG.txt\" nella cartella "
         "\"/home/maria-luisa/Documenti personali/chat-con-ilvea/una-cartella-molto-lunga\": "
         "permesso negato"
      << true;
  QTest::newRow("paths on lines of their own")
      << "Il client IRC non è raggiungibile: nessuna pipe weechat_fifo_<pid> di un WeeChat in "
         "esecuzione nelle cartelle:\n\"/run/user/1000/weechat\"\n\"/home/maria-luisa/.cache/"
         "weechat\"\nAvvia WeeChat e attiva la pipe con /fifo enable, oppure scrivi il percorso "
         "della pipe in irc.fifo di ilvea.ini.\nLa modalità mIRC Bot è stata disattivata."
      << true;
}

void Form1Test::messageBoxesBreakBetweenWordsOnly() {
  QFETCH(QString, text);
  QFETCH(bool, failure);
  GuiFixture gui;
  QVERIFY(gui.start());
  BoxAnswerer answerer;
  (failure ? showError : showPlainMessage)(gui.window.get(), text);
  QCOMPARE(answerer.seen.size(), std::size_t{1});
  const SeenBox& box = answerer.seen[0];
  // Only blanks became line breaks; the given ones stay; "<pid>" is no markup.
  QCOMPARE(box.text.size(), text.size());
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (box.text[i] != text[i]) {
      QCOMPARE(text[i], QLatin1Char(' '));
      QCOMPARE(box.text[i], QLatin1Char('\n'));
    }
  }
  QCOMPARE(box.format, Qt::PlainText);
  QVERIFY(box.text.count(QLatin1Char('\n')) > text.count(QLatin1Char('\n')));  // it was broken
  // No line is wider than the label, so the box itself breaks none.
  QVERIFY(box.linesFit);
  // A quoted text, a path, is never broken.
  for (qsizetype from = text.indexOf(QLatin1Char('"')); from >= 0;) {
    const qsizetype to = text.indexOf(QLatin1Char('"'), from + 1);
    QVERIFY(to > from);
    const QString quoted = text.mid(from, to - from + 1);
    QVERIFY2(box.text.contains(quoted), qPrintable(quoted));
    from = text.indexOf(QLatin1Char('"'), to + 1);
  }
}

QTEST_MAIN(Form1Test)
#include "form1_test.moc"
