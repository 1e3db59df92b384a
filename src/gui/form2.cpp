#include "gui/form2.h"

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
#include <type_traits>

#include "core/messages.h"
#include "core/text.h"
#include "gui/appearance.h"

namespace ilvea {
namespace {

constexpr QSize kClientSize(8040 / kTwipsPerPixel, 5955 / kTwipsPerPixel);
constexpr QPoint kPlace(3135 / kTwipsPerPixel, 2190 / kTwipsPerPixel);
constexpr QRect kTabControl = twips(120, 120, 7815, 5775);
constexpr int kHelpTab = 2;  // "Istruzioni"

// Shape1: an oval outline, not filled.
class OvalShape : public QWidget {
 public:
  using QWidget::QWidget;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(palette().color(QPalette::WindowText), 1));
    painter.drawEllipse(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
  }
};

// Puts a new control at its place (twips, relative to `parent`) and names it.
// It takes the window's font, not its frame's, unless it names one itself. An
// option button whose caption the substitute font makes too wide grows to fit.
template <typename Control, typename... Args>
Control* place(QWidget* parent, const char* name, QRect where, Args&&... args) {
  auto* control = new Control(std::forward<Args>(args)..., parent);
  control->setObjectName(QString::fromLatin1(name));
  control->setFont(namedFont(kSansSerif, kWindowPointSize));
  if constexpr (std::is_same_v<Control, QRadioButton>) {
    where.setWidth(std::max(where.width(), control->sizeHint().width()));
  }
  control->setGeometry(where);
  return control;
}

QGroupBox* frame(QWidget* parent, const char* name, QRect where, const QString& caption) {
  auto* box = place<QGroupBox>(parent, name, where, caption);
  box->setFont(namedFont(kSansSerif, kTextPointSize));
  return box;
}

QLabel* label(QWidget* parent, const char* name, QRect where, const QString& caption) {
  auto* text = place<QLabel>(parent, name, where, caption);
  text->setFont(namedFont(kSansSerif, kTextPointSize));
  return text;
}

}  // namespace

Form2::Form2(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint) {
  setObjectName(QStringLiteral("Form2"));
  setWindowTitle(QStringLiteral("Opzioni"));
  setAttribute(Qt::WA_DeleteOnClose);
  setAttribute(Qt::WA_QuitOnClose, false);
  setFont(namedFont(kSansSerif, kWindowPointSize));
  setFixedSize(kClientSize);
  move(kPlace);

  // SSTab1: a tab strip over a panel; each tab's page covers the whole control,
  // so that a control's place is relative to the control's top-left corner.
  auto* panel = new QFrame(this);
  m_pages = new QStackedWidget(this);
  m_pages->setGeometry(kTabControl);
  m_tabs = new QTabBar(this);
  m_tabs->setObjectName(QStringLiteral("SSTab1"));
  m_tabs->setExpanding(true);
  m_tabs->setDrawBase(false);
  m_tabs->setFocusPolicy(Qt::TabFocus);
  // Screen readers name the tab bar by its selected tab, and describe each
  // tab by its tip.
  buildGeneralTab(addTab(QStringLiteral("Ilvea"), QStringLiteral("Lentezza risposta e colori")));
  buildBotTab(addTab(QStringLiteral("mIRC Bot"),
                     QStringLiteral("La modalità mIRC Bot e il testo mandato al client IRC")));
  buildHelpTab(addTab(QStringLiteral("Istruzioni"), QStringLiteral("Il testo di aiuto")));
  buildVoiceTab(addTab(QStringLiteral("Voce"), QStringLiteral("La voce di Ilvea")));
  const int strip = m_tabs->sizeHint().height();
  m_tabs->setGeometry(kTabControl.left(), kTabControl.top(), kTabControl.width(), strip);
  panel->setFrameStyle(QFrame::StyledPanel | QFrame::Raised);
  panel->setGeometry(kTabControl.adjusted(0, strip - 1, 0, 0));
  m_tabs->raise();
  connect(m_tabs, &QTabBar::currentChanged, m_pages, &QStackedWidget::setCurrentIndex);
  m_tabs->setCurrentIndex(kHelpTab);
  m_pages->setCurrentIndex(kHelpTab);
}

QWidget* Form2::addTab(const QString& caption, const QString& tip) {
  auto* page = new QWidget(m_pages);
  m_pages->addWidget(page);
  m_tabs->setTabToolTip(m_tabs->addTab(caption), tip);
  return page;
}

void Form2::buildGeneralTab(QWidget* tab) {
  auto* label1 = place<QLabel>(tab, "Label1", twips(120, 840, 2055, 615), QStringLiteral("Ilvea"));
  QFont script = namedFont("Mural Script", 20.25);
  script.setBold(true);
  script.setItalic(true);
  label1->setFont(script);
  label(tab, "Label3", twips(120, 1320, 1815, 375), QStringLiteral("Lentezza risposta"));
  describe(place<QLineEdit>(tab, "Text2", twips(2160, 1320, 2175, 375), QStringLiteral("100")),
           QStringLiteral("Lentezza risposta"),
           QStringLiteral("Un valore mostrato soltanto: non cambia la velocità delle risposte"));
  QGroupBox* frame3 = frame(tab, "Frame3", twips(120, 1920, 5055, 975), QStringLiteral("Colori"));
  label(frame3, "Label4", twips(120, 360, 1935, 375), QStringLiteral("Background"));
  auto* text6 =
      place<QLineEdit>(frame3, "Text6", twips(2160, 360, 2535, 375), QStringLiteral("BIANCO"));
  text6->setReadOnly(true);
  describe(text6, QStringLiteral("Background"),
           QStringLiteral("Il colore di sfondo, in sola lettura"));
}

void Form2::buildBotTab(QWidget* tab) {
  // "Generale" is disabled: only the bot menu changes bot mode; this shows it.
  QGroupBox* frame2 = frame(tab, "Frame2", twips(120, 840, 2175, 1335), QStringLiteral("Generale"));
  frame2->setEnabled(false);
  describe(frame2, QStringLiteral("Generale"),
           QStringLiteral("Mostra la modalità mIRC Bot; la cambia soltanto il menu mIRCBot"));
  m_option1 = place<QRadioButton>(frame2, "Option1", twips(120, 360, 1695, 375),
                                  QStringLiteral("mIRC Bot Attivato"));
  m_option2 = place<QRadioButton>(frame2, "Option2", twips(120, 720, 1935, 375),
                                  QStringLiteral("mIRC Bot Disattivato"));
  m_option2->setChecked(true);
  describe(m_option1, QStringLiteral("mIRC Bot Attivato"),
           QStringLiteral("Selezionato quando Ilvea parla anche nel client IRC"));
  describe(m_option2, QStringLiteral("mIRC Bot Disattivato"),
           QStringLiteral("Selezionato quando Ilvea parla soltanto in questa chat"));

  QGroupBox* frame1 =
      frame(tab, "Frame1", twips(2520, 1080, 4935, 855), QStringLiteral("DDE Server"));
  label(frame1, "Label2", twips(120, 360, 2175, 375), QStringLiteral("Nome del Server DDE"));
  auto* text1 =
      place<QLineEdit>(frame1, "Text1", twips(2280, 240, 2535, 375), QStringLiteral("mIRC"));
  text1->setFont(namedFont(kSansSerif, kTextPointSize));
  describe(text1, QStringLiteral("Nome del Server DDE"),
           QStringLiteral("Un nome mostrato soltanto: il collegamento usa sempre il suo"));

  QGroupBox* frame5 =
      frame(tab, "Frame5", twips(120, 2280, 7335, 2175), QStringLiteral("Gestione Link DDE"));
  label(frame5, "Label5", twips(120, 360, 2295, 375), QStringLiteral("Testo in uscita"));
  m_text4 = place<QLineEdit>(frame5, "Text4", twips(120, 720, 7095, 375));
  describe(m_text4, QStringLiteral("Testo in uscita"),
           QStringLiteral("L'ultimo testo mandato al client IRC"));
  label(frame5, "Label6", twips(120, 1200, 2055, 255), QStringLiteral("Testo in entrata"));
  describe(place<QLineEdit>(frame5, "Text5", twips(120, 1560, 7095, 375)),
           QStringLiteral("Testo in entrata"),
           QStringLiteral("Una casella in cui scrivere liberamente: nessuno la legge"));
}

void Form2::buildHelpTab(QWidget* tab) {
  auto* text3 = place<QPlainTextEdit>(tab, "Text3", twips(120, 840, 7455, 4815));
  text3->setReadOnly(true);
  // Read-only, yet the keys scroll and select in it (Ctrl+End goes to its end).
  text3->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  describe(text3, QStringLiteral("Istruzioni"),
           QStringLiteral("Il testo di aiuto su Ilvea, in sola lettura"));
  text3->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  text3->setFont(namedFont("Serpentine", 12));
  QPalette colours = text3->palette();
  colours.setColor(QPalette::Base, QColor(0, 128, 0));
  colours.setColor(QPalette::Text, QColor(255, 255, 128));
  text3->setPalette(colours);
  QString help = QString::fromStdString(cp1252_to_utf8(help_text()));
  help.remove(QLatin1Char('\r'));
  text3->setPlainText(help);
}

void Form2::buildVoiceTab(QWidget* tab) {
  auto* frame4 =
      place<QGroupBox>(tab, "Frame4", twips(120, 840, 7335, 3735), QStringLiteral("Voce di Ilvea"));
  // The voice is switched by "parla" in the chat window; these only show a choice.
  describe(
      place<QRadioButton>(frame4, "Option3", twips(240, 360, 2055, 375), QStringLiteral("Attiva")),
      QStringLiteral("Attiva"),
      QStringLiteral("Una scelta mostrata soltanto: la voce si accende con parla"));
  describe(place<QRadioButton>(frame4, "Option4", twips(240, 720, 1935, 375),
                               QStringLiteral("Disattiva")),
           QStringLiteral("Disattiva"),
           QStringLiteral("Una scelta mostrata soltanto: la voce si spegne con parla"));
  describe(place<OvalShape>(frame4, "Shape1", twips(2160, 960, 2535, 1335)),
           QStringLiteral("Ovale"), QStringLiteral("Un ovale intorno alla scritta sulla voce"));
  auto* label7 = place<QLabel>(
      frame4, "Label7", twips(2280, 1440, 2175, 495),
      QStringLiteral("Ilvea parla solo a lettere...vi assicuro che è uno strazio..."));
  label7->setWordWrap(true);
  auto* command1 =
      place<QPushButton>(tab, "Command1", twips(6240, 5040, 1335, 615), QStringLiteral("GO ON!"));
  describe(command1, QStringLiteral("GO ON!"),
           QStringLiteral("Nasconde la finestra delle opzioni, che tiene tutto com'è"));
  connect(command1, &QPushButton::clicked, this, &QWidget::hide);
}

bool Form2::botMode() const { return m_option1->isChecked(); }

void Form2::setBotMode(bool on) { (on ? m_option1 : m_option2)->setChecked(true); }

void Form2::setOutgoingText(const QString& text) { m_text4->setText(text); }

void Form2::closeEvent(QCloseEvent* event) {
  emit discarded();
  event->accept();
}

}  // namespace ilvea
