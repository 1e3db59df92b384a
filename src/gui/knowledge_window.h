// "Cosa so...": the window where the user sees what Ilvea knows, looks for a
// word, forgets sentences and brings them back. Its controls keep names that
// tests and screen readers see: Cerca (the search field), Frasi (the
// sentences), Anteprima (what she would say to the word), Dimentica,
// Dimenticate (the forgotten sentences), Ripristina and Chiudi.
//
// Delete in the list of sentences forgets the chosen ones; Ctrl+Z brings back
// the latest forget. The list is a view over the rows of a KnowledgeBrowser,
// so it opens at once however much Ilvea knows; the rows of a word grow while
// the window stays responsive. "Chiudi" and the close box hide the window.
#pragma once

#include <QWidget>

#include "core/knowledge_browser.h"

class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class QTimer;

namespace ilvea {

class SentenceModel;

class KnowledgeWindow : public QWidget {
  Q_OBJECT

 public:
  explicit KnowledgeWindow(Engine& engine, QWidget* parent = nullptr);
  ~KnowledgeWindow() override;

  KnowledgeBrowser& browser() { return m_browser; }
  /// The held knowledge has changed: the rows are looked for anew.
  void refresh();

 private slots:
  void onSearchEdited(const QString& text);
  void forgetChosen();
  void restoreChosen();
  void undoForget();

 private:
  void lookFurther();
  void showRows();

  KnowledgeBrowser m_browser;
  SentenceModel* m_sentences = nullptr;
  SentenceModel* m_forgotten = nullptr;
  QLineEdit* m_search = nullptr;
  QListView* m_list = nullptr;
  QLabel* m_preview = nullptr;
  QPushButton* m_forget = nullptr;
  QListView* m_forgottenList = nullptr;
  QPushButton* m_restore = nullptr;
  QTimer* m_further = nullptr;  // looks at the next slice while the event loop is idle
};

}  // namespace ilvea
