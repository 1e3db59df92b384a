// What a screen reader finds in both windows: it walks Qt's accessibility
// tree as an assistive technology does and reads each control's name and
// description.
#include <QAccessible>
#include <QMap>
#include <QStackedWidget>
#include <QTabBar>

#include "app/window_table.h"
#include "gui/appearance.h"
#include "gui_fixture.h"

using namespace ilvea;
using namespace ilvea::testing;

namespace {

struct Spoken {
  QAccessible::Role role = QAccessible::NoRole;
  QString name;
  QString description;
};

// The roles of the controls that a user reaches and works.
bool isControl(QAccessible::Role role) {
  switch (role) {
    case QAccessible::PushButton:
    case QAccessible::ButtonMenu:
    case QAccessible::RadioButton:
    case QAccessible::CheckBox:
    case QAccessible::EditableText:
    case QAccessible::Graphic:
    case QAccessible::PageTab:
    case QAccessible::ToolBar:
    case QAccessible::StatusBar:
      return true;
    default:
      return false;
  }
}

// Walks the tree under `node`; every widget found is recorded as
// "window/control", each tab of a tab bar as "window/bar/caption", and
// `unnamed` collects the controls that have no object name. Hidden widgets are
// skipped, as screen readers skip them.
void walk(QAccessibleInterface* node, QMap<QString, Spoken>* found, QStringList* unnamed) {
  if (!node || !node->isValid() || node->state().invisible) return;
  const Spoken spoken{node->role(), node->text(QAccessible::Name),
                      node->text(QAccessible::Description)};
  auto* widget = qobject_cast<QWidget*>(node->object());
  if (spoken.role == QAccessible::PageTab) {
    auto* bar = qobject_cast<QWidget*>(node->parent()->object());
    found->insert(bar->window()->objectName() + QLatin1Char('/') + bar->objectName() +
                      QLatin1Char('/') + spoken.name,
                  spoken);
  } else if (widget && QAccessible::queryAccessibleInterface(widget) == node) {
    if (!widget->objectName().isEmpty()) {
      found->insert(widget->window()->objectName() + QLatin1Char('/') + widget->objectName(),
                    spoken);
    } else if (isControl(spoken.role)) {
      unnamed->append(QString::fromLatin1(widget->metaObject()->className()));
    }
  }
  for (int i = 0; i < node->childCount(); ++i) walk(node->child(i), found, unnamed);
}

// Both windows as a screen reader finds them, each tab of the options window
// selected in turn.
QMap<QString, Spoken> walkBothWindows(GuiFixture& gui, QStringList* unnamed) {
  QMap<QString, Spoken> found;
  walk(QAccessible::queryAccessibleInterface(gui.window.get()), &found, unnamed);
  OptionsWindow* options = gui.window->options();
  options->show();
  auto* tabs = options->findChild<QTabBar*>(QStringLiteral("SSTab1"));
  for (int tab = 0; tab < tabs->count(); ++tab) {
    tabs->setCurrentIndex(tab);
    walk(QAccessible::queryAccessibleInterface(options), &found, unnamed);
  }
  return found;
}

}  // namespace

class AccessibilityTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { installFontSubstitutes(); }
  void cleanup() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

  void everyControlHasItsName_data();
  void everyControlHasItsName();
  void noControlIsLeftUnnamed();
};

void AccessibilityTest::everyControlHasItsName_data() {
  QTest::addColumn<QString>("name");
  // Every control that the window table names, in both windows; the options
  // window's tab bar takes the name of the selected tab.
  const auto add = [](const char* window, const char* control, const char* name) {
    if (*name == '\0') return;
    QTest::newRow(
        qPrintable(QStringLiteral("%1/%2").arg(QLatin1String(window), QString::fromUtf8(control))))
        << QString::fromUtf8(name);
  };
  for (const Control& control : kChatWindowControls) {
    add("Form1", control.name, control.accessible_name);
  }
  for (const ToolButton& button : kToolButtons) add("Form1", button.name, button.accessible_name);
  for (const Tab& tab : kOptionsTabs) {
    add("Form2", qPrintable(QStringLiteral("SSTab1/") + QString::fromUtf8(tab.caption)),
        tab.caption);
  }
  for (const Control& control : kOptionsWindowControls) {
    add("Form2", control.name, control.accessible_name);
  }
}

void AccessibilityTest::everyControlHasItsName() {
  const QString control = QString::fromLatin1(QTest::currentDataTag());
  QFETCH(QString, name);
  GuiFixture gui;
  QVERIFY(gui.start());
  QStringList unnamed;
  const QMap<QString, Spoken> found = walkBothWindows(gui, &unnamed);
  QVERIFY2(found.contains(control), qPrintable(control));
  const Spoken& spoken = found[control];
  QCOMPARE(spoken.name, name);
  // A description says more than the name: what the control does.
  QVERIFY2(spoken.description.size() > name.size(), qPrintable(spoken.description));
}

void AccessibilityTest::noControlIsLeftUnnamed() {
  GuiFixture gui;
  QVERIFY(gui.start());
  QStringList unnamed;
  const QMap<QString, Spoken> found = walkBothWindows(gui, &unnamed);
  QCOMPARE(unnamed, QStringList());
  for (auto it = found.cbegin(); it != found.cend(); ++it) {
    if (!isControl(it->role)) continue;
    QVERIFY2(!it->name.isEmpty(), qPrintable(it.key()));
    QVERIFY2(!it->description.isEmpty(), qPrintable(it.key()));
  }
}

QTEST_MAIN(AccessibilityTest)
#include "accessibility_test.moc"
