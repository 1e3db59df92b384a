/*
 * Builds a fixed-size window from a table of control rows: the constructor makes one page per tab,
 * then one widget per row, on its page or inside an earlier row's frame, and looks up by id those
 * it needs again. The tab bar and the page stack are separate widgets kept in step by index. Later
 * calls change only the radio buttons and the Text4 line, and the widgets themselves hold that
 * state. Hiding therefore keeps it, while closing emits a signal and deletes the window.
 */
#include "gui/options_window.h"

#include <QCloseEvent>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTabBar>
#include <algorithm>
#include <map>

#include "core/messages.h"
#include "core/text.h"
#include "gui/appearance.h"

namespace ilvea {
namespace {

constexpr QSize kClientSize = twips(kOptionsWindowPlace).size();
constexpr QPoint kPlace = twips(kOptionsWindowPlace).topLeft();
constexpr QRect kTabControl = twips(kSSTab1);

// Shape1: an oval outline, not filled.
class OvalShape : public QWidget {
 public:
  using QWidget::QWidget;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(palette().color(QPalette::WindowText), 1));
    // The one-pixel pen is centred on the outline, so half a pixel is taken off each side; a
    // 100-pixel width is drawn from 0.5 to 99.5, and no edge is clipped.
    painter.drawEllipse(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
  }
};

// Makes the control of a row of the window table, at its place (relative to
// `parent`). An option button whose caption the substitute font makes too wide
// grows to fit.
QWidget* make(const Control& row, QWidget* parent) {
  const QString caption = QString::fromUtf8(row.caption);
  QWidget* control = nullptr;
  QRect where = twips(row.place);
  switch (row.kind) {
    case ControlKind::kLabel: {
      auto* label = new QLabel(caption, parent);
      label->setWordWrap(row.wraps);
      control = label;
      break;
    }
    case ControlKind::kFrame:
      control = new QGroupBox(caption, parent);
      break;
    case ControlKind::kBox: {
      auto* box = new QLineEdit(caption, parent);
      box->setReadOnly(row.read_only);
      control = box;
      break;
    }
    case ControlKind::kTextArea: {
      auto* area = new QPlainTextEdit(caption, parent);
      area->setReadOnly(row.read_only);
      control = area;
      break;
    }
    case ControlKind::kOption: {
      auto* option = new QRadioButton(caption, parent);
      where.setWidth(std::max(where.width(), option->sizeHint().width()));
      control = option;
      break;
    }
    case ControlKind::kButton:
      control = new QPushButton(caption, parent);
      break;
    case ControlKind::kShape:
      control = new OvalShape(parent);
      break;
  }
  control->setObjectName(QString::fromLatin1(row.name));
  control->setFont(namedFont(row.font));
  if (!row.enabled) control->setEnabled(false);
  control->setGeometry(where);
  // The first character is read directly, so a row without a name needs an empty string here, not
  // a null pointer.
  if (*row.accessible_name != '\0') {
    describe(control, QString::fromUtf8(row.accessible_name), QString::fromUtf8(row.description));
  }
  return control;
}

}  // namespace

OptionsWindow::OptionsWindow(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint) {
  setObjectName(QStringLiteral("Form2"));
  setWindowTitle(QString::fromUtf8(kOptionsWindowCaption));
  // Closing deletes the object, so it must live on the heap and no pointer to it may be used
  // afterwards.
  setAttribute(Qt::WA_DeleteOnClose);
  setAttribute(Qt::WA_QuitOnClose, false);
  setFont(namedFont(kSansSerif, kWindowPointSize));
  setFixedSize(kClientSize);
  move(kPlace);

  // SSTab1: a tab strip over a panel; each tab's page covers the whole control,
  // so that a control's place is relative to the control's top-left corner.
  auto* panel = new QFrame(this);
  // Siblings stack in creation order, which puts the pages over the panel.
  m_pages = new QStackedWidget(this);
  m_pages->setGeometry(kTabControl);
  m_tabs = new QTabBar(this);
  m_tabs->setObjectName(QStringLiteral("SSTab1"));
  m_tabs->setExpanding(true);
  m_tabs->setDrawBase(false);
  m_tabs->setFocusPolicy(Qt::TabFocus);
  // Screen readers name the tab bar by its selected tab, and describe each
  // tab by its tip.
  for (const Tab& tab : kOptionsTabs) {
    // Page and tab are added in the same pass, so they share an index; row.tab and the signal
    // connection below rely on it.
    m_pages->addWidget(new QWidget(m_pages));
    m_tabs->setTabToolTip(m_tabs->addTab(QString::fromUtf8(tab.caption)),
                          QString::fromUtf8(tab.tip));
  }
  // A frame's row must come before the rows inside it, or at() throws; frame 0 means the control
  // sits directly on its page.
  std::map<int, QWidget*> made;
  for (const Control& row : kOptionsWindowControls) {
    made[row.id] = make(row, row.frame != 0 ? made.at(row.frame) : m_pages->widget(row.tab));
  }
  setUpHelpText(qobject_cast<QPlainTextEdit*>(made.at(kIdText3)));
  m_option1 = qobject_cast<QRadioButton*>(made.at(kIdOption1));
  m_option2 = qobject_cast<QRadioButton*>(made.at(kIdOption2));
  m_text4 = qobject_cast<QLineEdit*>(made.at(kIdText4));
  m_option2->setChecked(true);
  connect(qobject_cast<QPushButton*>(made.at(kIdGoOn)), &QPushButton::clicked, this,
          &QWidget::hide);
  const int strip = m_tabs->sizeHint().height();
  m_tabs->setGeometry(kTabControl.left(), kTabControl.top(), kTabControl.width(), strip);
  panel->setFrameStyle(QFrame::StyledPanel | QFrame::Raised);
  // The panel starts one pixel above the strip's lower edge so the two join: with a strip of 30,
  // its top is 29 below the control's.
  panel->setGeometry(kTabControl.adjusted(0, strip - 1, 0, 0));
  // The page stack also covers the strip's area and would take its clicks if it lay above the
  // tabs.
  m_tabs->raise();
  connect(m_tabs, &QTabBar::currentChanged, m_pages, &QStackedWidget::setCurrentIndex);
  m_tabs->setCurrentIndex(kHelpTab);
  // Set explicitly because the tab bar emits nothing when the requested tab is already current.
  m_pages->setCurrentIndex(kHelpTab);
}

void OptionsWindow::setUpHelpText(QPlainTextEdit* text3) {
  // Read-only, yet the keys scroll and select in it (Ctrl+End goes to its end).
  text3->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  text3->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  QPalette colours = text3->palette();
  colours.setColor(QPalette::Base, QColor(0, 128, 0));
  colours.setColor(QPalette::Text, QColor(255, 255, 128));
  text3->setPalette(colours);
  QString help = QString::fromStdString(cp1252_to_utf8(help_text()));
  help.remove(QLatin1Char('\r'));
  text3->setPlainText(help);
}

bool OptionsWindow::botMode() const { return m_option1->isChecked(); }

// Selects the other button instead of clearing one, since Qt does not let the checked button of an
// exclusive group be unchecked.
void OptionsWindow::show_bot_mode(bool on) { (on ? m_option1 : m_option2)->setChecked(true); }

void OptionsWindow::show_outgoing_text(std::string_view text) {
  m_text4->setText(QString::fromStdString(cp1252_to_utf8(text)));
}

void OptionsWindow::closeEvent(QCloseEvent* event) {
  // Emitted while the window is still whole, before the accepted close leads to its deletion;
  // hide() never comes through here.
  emit discarded();
  event->accept();
}

}  // namespace ilvea
