// "Cosa so...": the window over a real engine and real files, offscreen. A
// sentence taught wrong is found, forgotten (by the button, Delete or a whole
// selection), no longer said, and brought back (Ripristina, Ctrl+Z).
#include "gui/knowledge_window.h"

#include <QListView>

#include "core/messages.h"
#include "gui_fixture.h"

namespace ilvea::testing {
namespace {

QStringList shownRows(const QListView* list) {
  QStringList rows;
  const QAbstractItemModel* model = list->model();
  for (int row = 0; row < model->rowCount(); ++row) {
    rows.append(model->index(row, 0).data().toString());
  }
  return rows;
}

// The window opened through its menu entry, as the user opens it.
struct OpenWindow {
  explicit OpenWindow(GuiFixture& gui) {
    gui.entry("E2")->trigger();
    window = gui.window->knowledgeWindow();
    search = window->findChild<QLineEdit*>(QStringLiteral("Cerca"));
    sentences = window->findChild<QListView*>(QStringLiteral("Frasi"));
    forgotten = window->findChild<QListView*>(QStringLiteral("Dimenticate"));
    preview = window->findChild<QLabel*>(QStringLiteral("Anteprima"));
    forget = window->findChild<QPushButton*>(QStringLiteral("Dimentica"));
    restore = window->findChild<QPushButton*>(QStringLiteral("Ripristina"));
  }
  void choose(QListView* list, std::initializer_list<int> rows) const {
    list->clearSelection();
    for (const int row : rows) {
      list->selectionModel()->select(list->model()->index(row, 0), QItemSelectionModel::Select);
    }
  }

  KnowledgeWindow* window = nullptr;
  QLineEdit* search = nullptr;
  QListView* sentences = nullptr;
  QListView* forgotten = nullptr;
  QLabel* preview = nullptr;
  QPushButton* forget = nullptr;
  QPushButton* restore = nullptr;
};

const std::string kKnowledge =
    cp("il gatto \xC3\xA8 nero . \r\n"
       "il cane dorme . \r\n"
       "il gatto mangia . \r\n");

}  // namespace

class KnowledgeWindowTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    // The window's own texts, not a user's locale.
    QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));
  }
  void opensFromTheMenuWithEverySentenceNewestFirst();
  void searchShowsTheSentencesAndThePreview_data();
  void searchShowsTheSentencesAndThePreview();
  void forgottenSentencesAreNoLongerSaidAndComeBack();
  void deleteAndCtrlZFromTheKeyboard();
  void learnedLinesShowWhileTheWindowIsOpen();
  void aSentenceChangedOutsideIsToldAndShownAnew();
  void accessibleNames();
  void controlsShowAsBlanks();
};

void KnowledgeWindowTest::opensFromTheMenuWithEverySentenceNewestFirst() {
  GuiFixture gui(kKnowledge);
  QVERIFY(gui.start());
  OpenWindow open(gui);
  QVERIFY(QTest::qWaitForWindowExposed(open.window));
  QCOMPARE(open.window->windowTitle(), QStringLiteral("Cosa so"));
  QCOMPARE(shownRows(open.sentences),
           (QStringList{"il gatto mangia . ", "il cane dorme . ", "il gatto \u00e8 nero . "}));
  QVERIFY(!open.preview->isVisible());
  QCOMPARE(shownRows(open.forgotten), QStringList());
}

void KnowledgeWindowTest::searchShowsTheSentencesAndThePreview_data() {
  QTest::addColumn<QString>("typed");
  QTest::addColumn<QStringList>("rows");
  QTest::addColumn<QString>("preview");
  QTest::newRow("a word") << "gatto" << QStringList{"il gatto mangia . ", "il gatto \u00e8 nero . "}
                          << "Ilvea direbbe: \u00abil gatto \u00e8 nero \u00bb";
  QTest::newRow("any case") << "CANE" << QStringList{"il cane dorme . "}
                            << "Ilvea direbbe: \u00ab il cane dorme \u00bb";
  QTest::newRow("accented") << "\u00c8" << QStringList{"il gatto \u00e8 nero . "}
                            << "Ilvea direbbe: \u00abil gatto \u00e8 nero \u00bb";
  QTest::newRow("part of a word") << "gat" << QStringList{} << "Ilvea non saprebbe cosa dire.";
  QTest::newRow("blanks around") << "  dorme " << QStringList{"il cane dorme . "}
                                 << "Ilvea direbbe: \u00ab il cane dorme \u00bb";
  QTest::newRow("cleared") << ""
                           << QStringList{"il gatto mangia . ", "il cane dorme . ",
                                          "il gatto \u00e8 nero . "}
                           << "";
}

void KnowledgeWindowTest::searchShowsTheSentencesAndThePreview() {
  QFETCH(QString, typed);
  QFETCH(QStringList, rows);
  QFETCH(QString, preview);
  GuiFixture gui(kKnowledge);
  QVERIFY(gui.start());
  OpenWindow open(gui);
  open.search->setText(QStringLiteral("x"));
  open.search->clear();
  GuiFixture::typeKeys(open.search, typed);
  QCOMPARE(shownRows(open.sentences), rows);
  QCOMPARE(open.preview->text(), preview);
  // The preview leaves the chat as it was: the carried token, and what she says next.
  QCOMPARE(gui.engine->knowledge().carried(), std::string());
  gui.typeLine(QStringLiteral("dorme?"));
  QVERIFY(gui.transcript().ends_with(">dorme?\r\n> il cane dorme \r\n>"));
}

void KnowledgeWindowTest::forgottenSentencesAreNoLongerSaidAndComeBack() {
  GuiFixture gui(kKnowledge);
  QVERIFY(gui.start());
  OpenWindow open(gui);
  GuiFixture::typeKeys(open.search, QStringLiteral("gatto"));
  // Both sentences of the word, chosen together and forgotten at one click.
  open.choose(open.sentences, {0, 1});
  QTest::mouseClick(open.forget, Qt::LeftButton);
  QCOMPARE(shownRows(open.sentences), QStringList());
  QCOMPARE(open.preview->text(), QStringLiteral("Ilvea non saprebbe cosa dire."));
  QCOMPARE(shownRows(open.forgotten),
           (QStringList{"il gatto \u00e8 nero . ", "il gatto mangia . "}));
  gui.typeLine(QStringLiteral("gatto?"));
  QVERIFY(gui.transcript().ends_with(">gatto?\r\n>non lo so...\r\n>"));
  // The knowledge file keeps every line; the forgotten file names them, with no text.
  QCOMPARE(gui.file(AppFile::kKnowledge), kKnowledge);
  QVERIFY(gui.file(AppFile::kForgotten).find("gatto") == std::string::npos);

  open.choose(open.forgotten, {1});
  QTest::mouseClick(open.restore, Qt::LeftButton);
  QCOMPARE(shownRows(open.forgotten), QStringList{"il gatto \u00e8 nero . "});
  QCOMPARE(shownRows(open.sentences), QStringList{"il gatto mangia . "});
  QCOMPARE(open.preview->text(), QStringLiteral("Ilvea direbbe: \u00ab il gatto mangia \u00bb"));
  gui.typeLine(QStringLiteral("gatto?"));
  QVERIFY(gui.transcript().ends_with(">gatto?\r\n> il gatto mangia \r\n>"));

  // A new run over the same folder holds the same: forgetting lasts.
  const std::string forgotten = gui.file(AppFile::kForgotten);
  GuiFixture again(kKnowledge);
  std::ofstream(again.path(AppFile::kForgotten).toStdString(), std::ios::binary) << forgotten;
  QVERIFY(again.start());
  again.typeLine(QStringLiteral("nero?"));
  QVERIFY(again.transcript().ends_with(">nero?\r\n>non lo so...\r\n>"));
}

void KnowledgeWindowTest::deleteAndCtrlZFromTheKeyboard() {
  GuiFixture gui(kKnowledge);
  QVERIFY(gui.start());
  OpenWindow open(gui);
  QVERIFY(QTest::qWaitForWindowExposed(open.window));
  // Into the list by Tab from the search field: the first row has the focus
  // frame but is not selected, and Delete forgets it.
  open.window->activateWindow();
  open.search->setFocus();
  QTest::keyClick(open.search, Qt::Key_Tab);
  QCOMPARE(QApplication::focusWidget(), open.sentences);
  QVERIFY(open.sentences->selectionModel()->selectedRows().isEmpty());
  QTest::keyClick(open.sentences, Qt::Key_Delete);
  // The next sentence is chosen: Delete goes on down the list.
  QCOMPARE(shownRows(open.sentences), (QStringList{"il cane dorme . ", "il gatto \u00e8 nero . "}));
  QCOMPARE(open.sentences->currentIndex().row(), 0);
  QTest::keyClick(open.sentences, Qt::Key_Delete);
  QCOMPARE(shownRows(open.sentences), QStringList{"il gatto \u00e8 nero . "});
  QCOMPARE(shownRows(open.forgotten), (QStringList{"il cane dorme . ", "il gatto mangia . "}));
  // Ctrl+Z brings back the latest forget first, then the one before.
  QTest::keyClick(open.sentences, Qt::Key_Z, Qt::ControlModifier);
  QCOMPARE(shownRows(open.sentences), (QStringList{"il cane dorme . ", "il gatto \u00e8 nero . "}));
  QTest::keyClick(open.sentences, Qt::Key_Z, Qt::ControlModifier);
  QCOMPARE(shownRows(open.sentences),
           (QStringList{"il gatto mangia . ", "il cane dorme . ", "il gatto \u00e8 nero . "}));
  QTest::keyClick(open.sentences, Qt::Key_Z, Qt::ControlModifier);  // nothing left: no box
  QCOMPARE(shownRows(open.forgotten), QStringList());
}

void KnowledgeWindowTest::learnedLinesShowWhileTheWindowIsOpen() {
  GuiFixture gui(kKnowledge);
  QVERIFY(gui.start());
  OpenWindow open(gui);
  GuiFixture::typeKeys(open.search, QStringLiteral("gatto"));
  gui.typeLine(QStringLiteral("il gatto \u00e8 bianco"));
  QCOMPARE(shownRows(open.sentences).first(), QStringLiteral("il gatto \u00e8 bianco  . "));
  QCOMPARE(shownRows(open.sentences).size(), 3);
}

// Another program runs text on into the last sentence while the window shows
// it: Dimentica forgets nothing, a box says why, and the list shows the
// sentence as the file holds it now.
void KnowledgeWindowTest::aSentenceChangedOutsideIsToldAndShownAnew() {
  GuiFixture gui(cp("il cane dorme . \r\nil gatto mangia"));
  QVERIFY(gui.start());
  OpenWindow open(gui);
  QCOMPARE(shownRows(open.sentences).first(), QStringLiteral("il gatto mangia"));
  std::ofstream(gui.path(AppFile::kKnowledge).toStdString(), std::ios::binary | std::ios::app)
      << "xyz";
  open.choose(open.sentences, {0});
  BoxAnswerer answerer;
  QTest::mouseClick(open.forget, Qt::LeftButton);
  QCOMPARE(answerer.seen.size(), std::size_t{1});
  QCOMPARE(answerer.seen[0].icon, QMessageBox::Warning);
  QCOMPARE(answerer.seen[0].read(), QString::fromStdString(cp1252_to_utf8(kForgetChoiceGone)));
  QCOMPARE(shownRows(open.sentences), (QStringList{"il gatto mangiaxyz", "il cane dorme . "}));
  QCOMPARE(shownRows(open.forgotten), QStringList());
  QVERIFY(gui.file(AppFile::kForgotten).empty());
}

void KnowledgeWindowTest::accessibleNames() {
  GuiFixture gui(kKnowledge);
  QVERIFY(gui.start());
  OpenWindow open(gui);
  const struct {
    QWidget* control;
    const char* name;
  } controls[] = {{open.search, "Cerca una parola"},     {open.sentences, "Frasi che so"},
                  {open.preview, "Anteprima"},           {open.forget, "Dimentica"},
                  {open.forgotten, "Frasi dimenticate"}, {open.restore, "Ripristina"}};
  for (const auto& c : controls) {
    QCOMPARE(c.control->accessibleName(), QString::fromUtf8(c.name));
    QVERIFY2(!c.control->accessibleDescription().isEmpty(), c.name);
  }
}

// A knowledge line written by hand may hold any byte: its controls show as
// blanks, in the list and in the preview.
void KnowledgeWindowTest::controlsShowAsBlanks() {
  GuiFixture gui("il\x1B[2J gatto\x07 dorme . \r\n");
  QVERIFY(gui.start());
  OpenWindow open(gui);
  QCOMPARE(shownRows(open.sentences), QStringList{"il [2J gatto  dorme . "});
  GuiFixture::typeKeys(open.search, QStringLiteral("dorme"));
  QCOMPARE(open.preview->text(), QStringLiteral("Ilvea direbbe: \u00abil [2J gatto  dorme \u00bb"));
}

}  // namespace ilvea::testing

QTEST_MAIN(ilvea::testing::KnowledgeWindowTest)
#include "knowledge_window_test.moc"
