// The options window's life beside the chat window: created hidden on first
// need, shown by "opzioni" and "Istruzioni", hidden by "GO ON!", discarded by
// its close box.
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTabBar>

#include "core/messages.h"
#include "gui/appearance.h"
#include "gui_fixture.h"

using namespace ilvea;
using namespace ilvea::testing;

namespace {

// Drives the options window through the chat window's menu entries, with real clicks and key
// presses, and checks what survives hiding, closing and reopening. Each test builds its own
// GuiFixture, so engine, files and both windows start fresh and no state passes between tests.
// Tests get the window from existingOptions(), which is null until something has needed it, then
// reach its controls by object name through part(). Tests that click inside it first open it from
// the menu, since it is created hidden.
template <typename T = QWidget>
T* part(OptionsWindow* options, const char* name) {
  // Yields null when no child has both that name and type T, so a renamed control crashes the
  // callers that dereference the result at once.
  return options->findChild<T*>(QString::fromLatin1(name));
}

// Hidden windows count too, since topLevelWidgets() lists every parentless window, shown or not.
int optionsWindows() {
  int count = 0;
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (qobject_cast<OptionsWindow*>(widget)) ++count;
  }
  return count;
}

// Selects a tab as a click on it does.
void selectTab(OptionsWindow* options, int index) {
  auto* tabs = part<QTabBar>(options, "SSTab1");
  QTest::mouseClick(tabs, Qt::LeftButton, Qt::NoModifier, tabs->tabRect(index).center());
  // A failure here marks the running test as failed but by default returns only from this helper,
  // so the caller's next steps still run.
  QCOMPARE(tabs->currentIndex(), index);
}

// Clicks an option button on its round indicator (its only part that takes clicks).
void clickOption(QRadioButton* option) {
  // Seven pixels from the left edge, at mid height: an option 20 pixels high is clicked at (7,
  // 10).
  QTest::mouseClick(option, Qt::LeftButton, Qt::NoModifier, QPoint(7, option->height() / 2));
}

}  // namespace

// Qt Test runs each private slot as a test, except initTestCase(), run once before them,
// cleanup(), run after each, and a slot ending in _data, which supplies rows to its namesake.
class Form2Test : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { installFontSubstitutes(); }
  // Deferred deletions otherwise wait for an event loop. Flushing them here keeps a discarded
  // window from lingering into the next test, where optionsWindows() would count it.
  void cleanup() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

  void createdHiddenByTheFirstLine();
  void firstOpeningShowsTheHelpText();
  void layoutAndFonts();
  void goOnHidesAndKeepsState();
  void closeBoxDiscardsTheState();
  void oneWindowOnly();
  void disabledFrameIgnoresClicks();
  void chatGoesOnWhileItIsOpen();
  void helpTextScrollsByKeys_data();
  void helpTextScrollsByKeys();
};

void Form2Test::createdHiddenByTheFirstLine() {
  GuiFixture gui;
  QVERIFY(!gui.window->existingOptions());
  QVERIFY(gui.start());
  OptionsWindow* options = gui.window->existingOptions();
  QVERIFY(options);
  QVERIFY(!options->isVisible());
  // Qt leaves windows without this attribute out when it decides whether the last window has
  // closed, so an options window cannot keep the program running by itself.
  QVERIFY(!options->testAttribute(Qt::WA_QuitOnClose));
}

void Form2Test::firstOpeningShowsTheHelpText() {
  GuiFixture gui;
  QVERIFY(gui.start());
  gui.entry("i2")->trigger();
  OptionsWindow* options = gui.window->existingOptions();
  QVERIFY(options->isVisible());
  QCOMPARE(options->windowTitle(), QStringLiteral("Opzioni"));
  QCOMPARE(part<QTabBar>(options, "SSTab1")->currentIndex(), kHelpTab);
  auto* text3 = part<QPlainTextEdit>(options, "Text3");
  QVERIFY(text3->isVisible());
  QVERIFY(text3->isReadOnly());
  QCOMPARE(text3->verticalScrollBar()->value(), 0);
  // The help text, with its CR LF line ends, is 1876 characters of Windows-1252.
  QString shown = text3->toPlainText();
  // QPlainTextEdit hands back LF alone. The text has two line breaks, so this turns 1874
  // characters into the 1876 compared below.
  shown.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
  const std::string help = utf8_to_cp1252(shown.toStdString());
  QCOMPARE(help, help_text());
  QCOMPARE(help.size(), std::size_t{1876});
  QVERIFY(help.starts_with("\r\n     Ilvea mIRC Bot Simulazione demenza artificiale     \r\n"));
  QVERIFY(help.ends_with("iNSEGNATELE PIU' COSE POSSIBILE!"));
}

void Form2Test::layoutAndFonts() {
  GuiFixture gui;
  QVERIFY(gui.start());
  OptionsWindow* options = gui.window->options();
  // Equal minimum and maximum sizes are what keep the user from resizing the window.
  QCOMPARE(options->minimumSize(), QSize(536, 397));
  QCOMPARE(options->maximumSize(), QSize(536, 397));
  QCOMPARE(options->pos(), QPoint(209, 146));
  QVERIFY(!(options->windowFlags() & Qt::WindowMinimizeButtonHint));
  QVERIFY(!(options->windowFlags() & Qt::WindowMaximizeButtonHint));

  auto* tabs = part<QTabBar>(options, "SSTab1");
  QStringList captions;
  for (int i = 0; i < tabs->count(); ++i) captions << tabs->tabText(i);
  QCOMPARE(captions, (QStringList{"Ilvea", "mIRC Bot", "Istruzioni", "Voce"}));

  // Each control is on its own tab, at its place (twips from its frame, or
  // from the tab control), as the window table gives it.
  for (const Control& row : kOptionsWindowControls) {
    QWidget* control = part(options, row.name);
    QVERIFY2(control, row.name);
    QCOMPARE(control->geometry().topLeft(), twips(row.place).topLeft());
    // Option buttons are checked for position only; their size is not compared with the table.
    if (row.kind != ControlKind::kOption) QCOMPARE(control->size(), twips(row.place).size());
    QWidget* page = control->parentWidget();
    // A control in a frame has the group box as parent and the tab page one level further up; with
    // frame 0 its parent is the page itself.
    if (row.frame != 0) {
      QCOMPARE(page->objectName(), QString::fromLatin1(options_control(row.frame)->name));
      page = page->parentWidget();
    }
    auto* pages = qobject_cast<QStackedWidget*>(page->parentWidget());
    QVERIFY2(pages, row.name);
    // indexOf() gives -1 for a widget that is not a page of the stack, so a wrongly nested control
    // fails here too.
    QCOMPARE(pages->indexOf(page), row.tab);
  }
  QCOMPARE(part<QLineEdit>(options, "Text2")->text(), QStringLiteral("100"));
  QVERIFY(part<QLineEdit>(options, "Text6")->isReadOnly());
  QCOMPARE(part<QLineEdit>(options, "Text6")->text(), QStringLiteral("BIANCO"));
  QCOMPARE(part<QLineEdit>(options, "Text1")->text(), QStringLiteral("mIRC"));
  QVERIFY(!part<QRadioButton>(options, "Option3")->isChecked());
  QVERIFY(!part<QRadioButton>(options, "Option4")->isChecked());

  auto* text3 = part<QPlainTextEdit>(options, "Text3");
  QCOMPARE(text3->palette().color(QPalette::Base), QColor(0, 128, 0));
  QCOMPARE(text3->palette().color(QPalette::Text), QColor(255, 255, 128));
  // QFontInfo reports the font really in use, not the one asked for, so this fails where the
  // family cannot be resolved on the machine.
  QVERIFY(QFontInfo(text3->font()).family().startsWith(QStringLiteral("URW Gothic")));
  QCOMPARE(text3->font().pointSizeF(), 12.0);
  const QFont script = part<QLabel>(options, "Label1")->font();
  QVERIFY(QFontInfo(script).family().startsWith(QStringLiteral("Dancing Script")));
  QVERIFY(script.bold() && script.italic());
}

void Form2Test::goOnHidesAndKeepsState() {
  GuiFixture gui;
  QVERIFY(gui.start());
  gui.typeLine(QStringLiteral("52907418"));
  gui.entry("m2")->trigger();
  gui.entry("E1")->trigger();
  OptionsWindow* options = gui.window->existingOptions();
  // Clicks are aimed by geometry, so the window must be on screen before the tabs are used.
  QVERIFY(QTest::qWaitForWindowExposed(options));
  selectTab(options, kIlveaTab);
  part<QLineEdit>(options, "Text2")->setText(QStringLiteral("250"));
  selectTab(options, kVoiceTab);
  clickOption(part<QRadioButton>(options, "Option3"));
  QVERIFY(part<QRadioButton>(options, "Option3")->isChecked());
  QTest::mouseClick(part<QPushButton>(options, "Command1"), Qt::LeftButton);
  QVERIFY(!options->isVisible());

  gui.entry("i2")->trigger();  // neither entry chooses a tab
  // The same pointer shows that "GO ON!" only hid the window; a rebuilt one would open on the help
  // tab with "100" in Text2.
  QCOMPARE(gui.window->existingOptions(), options);
  QVERIFY(options->isVisible());
  QCOMPARE(part<QTabBar>(options, "SSTab1")->currentIndex(), kVoiceTab);
  QCOMPARE(part<QLineEdit>(options, "Text2")->text(), QStringLiteral("250"));
  QVERIFY(part<QRadioButton>(options, "Option3")->isChecked());
  QVERIFY(options->botMode());
  QCOMPARE(part<QLineEdit>(options, "Text4")->text(), QStringLiteral("Ilvea mIRC Bot Attivato"));
}

void Form2Test::closeBoxDiscardsTheState() {
  GuiFixture gui;
  QVERIFY(gui.start());
  gui.typeLine(QStringLiteral("52907418"));
  gui.entry("m2")->trigger();
  gui.entry("E1")->trigger();
  // QPointer turns null when the window is destroyed, which a plain pointer could not show.
  QPointer<OptionsWindow> first = gui.window->existingOptions();
  selectTab(first, kBotTab);
  first->close();
  // Deletion may come after close() returns, so this keeps processing events until it happens or
  // the wait times out.
  QTRY_VERIFY(!first);
  QVERIFY(gui.window->isVisible());  // the chat goes on

  // The next line said needs bot mode: a new window, hidden, as at first.
  gui.typeLine(QStringLiteral("che fai?"));
  OptionsWindow* second = gui.window->existingOptions();
  QVERIFY(second);
  QVERIFY(!second->isVisible());
  QVERIFY(!second->botMode());
  QCOMPARE(part<QTabBar>(second, "SSTab1")->currentIndex(), kHelpTab);
  QCOMPARE(part<QLineEdit>(second, "Text4")->text(), QString());
  // The recorder belongs to the fixture and outlives both options windows, so this counts
  // everything relayed in the whole test.
  QCOMPARE(gui.recorder.relayed.size(), std::size_t{1});  // "parlo con te" was not sent
}

void Form2Test::oneWindowOnly() {
  GuiFixture gui;
  QVERIFY(gui.start());
  gui.entry("E1")->trigger();
  OptionsWindow* options = gui.window->existingOptions();
  gui.entry("E1")->trigger();
  gui.entry("i2")->trigger();
  QCOMPARE(gui.window->existingOptions(), options);
  // Catches a stray extra window that existingOptions() would not return.
  QCOMPARE(optionsWindows(), 1);
}

void Form2Test::disabledFrameIgnoresClicks() {
  GuiFixture gui;
  QVERIFY(gui.start());
  gui.entry("E1")->trigger();
  OptionsWindow* options = gui.window->existingOptions();
  QVERIFY(QTest::qWaitForWindowExposed(options));
  selectTab(options, kBotTab);
  QVERIFY(!part<QGroupBox>(options, "Frame2")->isEnabled());
  clickOption(part<QRadioButton>(options, "Option1"));
  QVERIFY(!options->botMode());
  // The refused click must also leave the other button of the pair chosen.
  QVERIFY(part<QRadioButton>(options, "Option2")->isChecked());
  // Typing into the boxes that nothing reads changes nothing else.
  part<QLineEdit>(options, "Text1")->setText(QStringLiteral("altro"));
  selectTab(options, kVoiceTab);
  clickOption(part<QRadioButton>(options, "Option4"));
  QVERIFY(part<QRadioButton>(options, "Option4")->isChecked());  // the same click works here
  QVERIFY(!gui.engine->state().voice);
  QVERIFY(!options->botMode());
}

void Form2Test::chatGoesOnWhileItIsOpen() {
  GuiFixture gui("il cielo \xE8 blu . \r\n");
  QVERIFY(gui.start());
  gui.entry("E1")->trigger();
  QVERIFY(gui.window->existingOptions()->isVisible());
  gui.typeLine(QStringLiteral("cielo?"));
  // cp() turns the UTF-8 literal into the engine's Windows-1252, where è is the single byte E8
  // written in the knowledge above. The last ">" is the prompt for the next line.
  QVERIFY(gui.transcript().ends_with(cp(">cielo?\r\n>il cielo è blu \r\n>")));
}

void Form2Test::helpTextScrollsByKeys_data() {
  QTest::addColumn<int>("key");
  QTest::addColumn<bool>("toEnd");  // else one page down, short of the end
  QTest::newRow("Ctrl+End") << int(Qt::Key_End) << true;
  QTest::newRow("Page Down") << int(Qt::Key_PageDown) << false;
}

void Form2Test::helpTextScrollsByKeys() {
  QFETCH(int, key);
  QFETCH(bool, toEnd);
  GuiFixture gui;
  QVERIFY(gui.start());
  gui.entry("i2")->trigger();
  OptionsWindow* options = gui.window->existingOptions();
  QVERIFY(QTest::qWaitForWindowExposed(options));
  auto* text3 = part<QPlainTextEdit>(options, "Text3");
  QScrollBar* scroll = text3->verticalScrollBar();
  // The text must overflow the view, or the scroll checks below would prove nothing.
  QVERIFY(scroll->maximum() > 0);
  // Gives the text the focus and puts the cursor near the top, so both rows start from the same
  // place.
  QTest::mouseClick(text3->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
  QTest::keyClick(text3, static_cast<Qt::Key>(key), toEnd ? Qt::ControlModifier : Qt::NoModifier);
  if (toEnd) {
    // The end is in view, with the cursor on it.
    QVERIFY(text3->textCursor().atEnd());
    QVERIFY(text3->viewport()->rect().contains(text3->cursorRect()));
    QVERIFY(scroll->value() > 0);
  } else {
    QVERIFY(scroll->value() > 0);
    // One page must stop short of the end, which tells Page Down from Ctrl+End.
    QVERIFY(scroll->value() < scroll->maximum());
  }
  QTest::keyClick(text3, Qt::Key_Home, Qt::ControlModifier);
  QCOMPARE(scroll->value(), 0);
  QCOMPARE(text3->toPlainText().size(), 1876 - 2);  // unchanged (its two CR LF shown as LF)
}

// Supplies main() with a QApplication, which widgets need. The .moc include follows because the
// Q_OBJECT class is defined in this source file.
QTEST_MAIN(Form2Test)
#include "form2_test.moc"
