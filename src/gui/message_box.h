// The message boxes of both windows: the platform's plain one and a failure.
#pragma once

#include <QString>

class QWidget;

namespace ilvea {

/// The application's title on every message box.
inline constexpr char kAppTitle[] = "Ilvea";

/// Shows the platform's plain message box (no icon, one OK, the application's
/// title), modal over `parent`, and returns when it is dismissed.
void showPlainMessage(QWidget* parent, const QString& text);
/// Shows a failure: what failed and where; returns when it is dismissed.
void showError(QWidget* parent, const QString& text);

}  // namespace ilvea
