#include "gui/knowledge_window.h"

#include <QAbstractListModel>
#include <QBoxLayout>
#include <QCloseEvent>
#include <QItemSelectionModel>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QShortcut>
#include <QTimer>
#include <algorithm>
#include <functional>

#include "core/text.h"
#include "gui/appearance.h"

namespace ilvea {
namespace {

QString fromWindows1252(std::string_view text) {
  return QString::fromStdString(cp1252_to_utf8(text));
}

// The rows chosen in `list`; with none, the row that has the focus frame (the
// list took the focus from the keyboard).
std::vector<std::size_t> chosenRows(const QListView* list) {
  std::vector<std::size_t> rows;
  for (const QModelIndex& index : list->selectionModel()->selectedRows()) {
    rows.push_back(static_cast<std::size_t>(index.row()));
  }
  if (rows.empty() && list->currentIndex().isValid()) {
    rows.push_back(static_cast<std::size_t>(list->currentIndex().row()));
  }
  std::sort(rows.begin(), rows.end());
  return rows;
}

// A list of sentences, one line a row, any number of them chosen.
QListView* sentenceList(QWidget* parent, const QString& objectName, QAbstractItemModel* model,
                        const QString& name, const QString& description) {
  auto* list = new QListView(parent);
  list->setObjectName(objectName);
  list->setModel(model);
  // Every row is one line high: the view never measures the rows it does not show.
  list->setUniformItemSizes(true);
  list->setSelectionMode(QAbstractItemView::ExtendedSelection);
  list->setEditTriggers(QAbstractItemView::NoEditTriggers);
  describe(list, name, description);
  return list;
}

QPushButton* button(QWidget* parent, const QString& caption, const QString& description) {
  auto* button = new QPushButton(caption, parent);
  button->setObjectName(caption);
  describe(button, caption, description);
  return button;
}

}  // namespace

// Rows that another object holds, drawn only when they are in view.
class SentenceModel : public QAbstractListModel {
 public:
  SentenceModel(std::function<std::size_t()> count, std::function<std::string(std::size_t)> text,
                QObject* parent)
      : QAbstractListModel(parent), m_count(std::move(count)), m_text(std::move(text)) {
    m_rows = static_cast<int>(m_count());
  }

  int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : m_rows; }

  QVariant data(const QModelIndex& index, int role) const override {
    if (!index.isValid() || index.row() >= m_rows) return {};
    if (role != Qt::DisplayRole && role != Qt::AccessibleTextRole) return {};
    return fromWindows1252(m_text(static_cast<std::size_t>(index.row())));
  }

  /// Takes the rows as they are now: all of them anew, or only those added at the end.
  void sync(bool anew) {
    const int rows = static_cast<int>(m_count());
    if (anew) {
      beginResetModel();
      m_rows = rows;
      endResetModel();
    } else if (rows > m_rows) {
      beginInsertRows(QModelIndex(), m_rows, rows - 1);
      m_rows = rows;
      endInsertRows();
    }
  }

 private:
  std::function<std::size_t()> m_count;
  std::function<std::string(std::size_t)> m_text;
  int m_rows = 0;
};

KnowledgeWindow::KnowledgeWindow(Engine& engine, QWidget* parent)
    : QWidget(parent, Qt::Window), m_browser(engine) {
  setObjectName(QStringLiteral("Sapere"));
  setWindowTitle(QStringLiteral("Cosa so"));
  describe(this, QStringLiteral("Cosa so"),
           QStringLiteral("Le frasi che Ilvea ha imparato: cercale, dimenticale, ripristinale"));
  resize(640, 520);

  auto* searchLabel = new QLabel(QStringLiteral("Cerca una parola:"), this);
  m_search = new QLineEdit(this);
  m_search->setObjectName(QStringLiteral("Cerca"));
  searchLabel->setBuddy(m_search);
  describe(m_search, QStringLiteral("Cerca una parola"),
           QStringLiteral("Mostra solo le frasi che contengono la parola; vuoto, tutte"));
  connect(m_search, &QLineEdit::textChanged, this, &KnowledgeWindow::onSearchEdited);

  m_sentences =
      new SentenceModel([this] { return m_browser.rows(); },
                        [this](std::size_t row) { return m_browser.sentence(row); }, this);
  m_list =
      sentenceList(this, QStringLiteral("Frasi"), m_sentences, QStringLiteral("Frasi che so"),
                   QStringLiteral("La pi\u00f9 recente per prima; Canc dimentica quelle scelte"));

  m_preview = new QLabel(this);
  m_preview->setObjectName(QStringLiteral("Anteprima"));
  m_preview->setWordWrap(true);
  m_preview->setTextFormat(Qt::PlainText);
  describe(m_preview, QStringLiteral("Anteprima"),
           QStringLiteral("Che cosa direbbe Ilvea alla parola cercata"));

  m_forget = button(this, QStringLiteral("Dimentica"),
                    QStringLiteral("Ilvea dimentica le frasi scelte; Ctrl+Z le riporta"));
  connect(m_forget, &QPushButton::clicked, this, &KnowledgeWindow::forgetChosen);

  auto* forgottenLabel = new QLabel(QStringLiteral("Frasi dimenticate:"), this);
  m_forgotten = new SentenceModel(
      [this] { return m_browser.forgotten_rows(); },
      [this](std::size_t row) { return m_browser.forgotten_sentence(row); }, this);
  m_forgottenList = sentenceList(
      this, QStringLiteral("Dimenticate"), m_forgotten, QStringLiteral("Frasi dimenticate"),
      QStringLiteral("Le frasi che Ilvea ha dimenticato, nell'ordine del file"));
  forgottenLabel->setBuddy(m_forgottenList);

  m_restore = button(this, QStringLiteral("Ripristina"),
                     QStringLiteral("Ilvea torna a sapere le frasi dimenticate scelte"));
  connect(m_restore, &QPushButton::clicked, this, &KnowledgeWindow::restoreChosen);

  auto* close = button(this, QStringLiteral("Chiudi"), QStringLiteral("Nasconde questa finestra"));
  connect(close, &QPushButton::clicked, this, &QWidget::hide);

  auto* layout = new QVBoxLayout(this);
  auto* searchRow = new QHBoxLayout();
  searchRow->addWidget(searchLabel);
  searchRow->addWidget(m_search, 1);
  layout->addLayout(searchRow);
  layout->addWidget(m_list, 3);
  layout->addWidget(m_preview);
  auto* forgetRow = new QHBoxLayout();
  forgetRow->addStretch(1);
  forgetRow->addWidget(m_forget);
  layout->addLayout(forgetRow);
  layout->addWidget(forgottenLabel);
  layout->addWidget(m_forgottenList, 1);
  auto* restoreRow = new QHBoxLayout();
  restoreRow->addStretch(1);
  restoreRow->addWidget(m_restore);
  restoreRow->addWidget(close);
  layout->addLayout(restoreRow);

  auto* forgetKey =
      new QShortcut(QKeySequence::Delete, m_list, nullptr, nullptr, Qt::WidgetShortcut);
  connect(forgetKey, &QShortcut::activated, this, &KnowledgeWindow::forgetChosen);
  auto* undoKey = new QShortcut(QKeySequence::Undo, this, nullptr, nullptr, Qt::WindowShortcut);
  connect(undoKey, &QShortcut::activated, this, &KnowledgeWindow::undoForget);

  m_further = new QTimer(this);
  m_further->setSingleShot(true);
  m_further->setInterval(0);
  connect(m_further, &QTimer::timeout, this, &KnowledgeWindow::lookFurther);

  setTabOrder(m_search, m_list);
  setTabOrder(m_list, m_forget);
  setTabOrder(m_forget, m_forgottenList);
  setTabOrder(m_forgottenList, m_restore);
  setTabOrder(m_restore, close);
  showRows();
}

KnowledgeWindow::~KnowledgeWindow() = default;

void KnowledgeWindow::refresh() {
  m_browser.refresh();
  showRows();
}

void KnowledgeWindow::onSearchEdited(const QString& text) {
  m_browser.search(utf8_to_cp1252(text.trimmed().toStdString()));
  showRows();
}

void KnowledgeWindow::showRows() {
  m_sentences->sync(true);
  m_forgotten->sync(true);
  m_preview->setText(fromWindows1252(m_browser.preview()));
  m_preview->setVisible(!m_browser.word().empty());
  if (m_browser.has_more()) m_further->start();
}

void KnowledgeWindow::lookFurther() {
  const std::uint64_t generation = m_browser.generation();
  m_browser.more();
  if (m_browser.generation() != generation) return;
  m_sentences->sync(false);
  if (m_browser.has_more()) m_further->start();
}

void KnowledgeWindow::forgetChosen() {
  const std::vector<std::size_t> rows = chosenRows(m_list);
  if (rows.empty()) return;
  const int first = static_cast<int>(rows.front());
  // A failure of the files is told by the engine; a choice gone stale changes nothing.
  (void)m_browser.forget(rows);
  // The row after the forgotten ones is chosen next, so Delete can go on.
  const int row = std::min(first, m_sentences->rowCount(QModelIndex()) - 1);
  if (row >= 0) m_list->setCurrentIndex(m_sentences->index(row));
}

void KnowledgeWindow::restoreChosen() { (void)m_browser.restore(chosenRows(m_forgottenList)); }

void KnowledgeWindow::undoForget() { (void)m_browser.undo(); }

}  // namespace ilvea
