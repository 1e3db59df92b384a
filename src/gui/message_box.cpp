#include "gui/message_box.h"

#include <QMessageBox>

namespace ilvea {
namespace {

void showBox(QMessageBox::Icon icon, QWidget* parent, const QString& text) {
  QMessageBox box(icon, QString::fromLatin1(kAppTitle), text, QMessageBox::Ok, parent);
  box.setWindowModality(Qt::ApplicationModal);
  box.exec();
}

}  // namespace

void showPlainMessage(QWidget* parent, const QString& text) {
  showBox(QMessageBox::NoIcon, parent, text);
}

void showError(QWidget* parent, const QString& text) {
  showBox(QMessageBox::Warning, parent, text);
}

}  // namespace ilvea
