// The message boxes of both windows: the platform's plain one and a failure.
#pragma once

#include <QString>

class QFontMetrics;
class QWidget;

namespace ilvea {

/// The application's title on every message box.
inline constexpr char kAppTitle[] = "Ilvea";

/// Breaks `text` into lines no wider than `width` in `metrics`, between words
/// only: a word, or a quoted text such as a path, is never cut, and one wider
/// than `width` stands alone on its line. The line breaks of `text` stay.
QString breakBetweenWords(const QString& text, const QFontMetrics& metrics, int width);

/// Shows the platform's plain message box (no icon, one OK, the application's
/// title), modal over `parent`, and returns when it is dismissed. The box
/// breaks its text between words only.
void showPlainMessage(QWidget* parent, const QString& text);
/// Shows a failure: what failed and where; returns when it is dismissed.
void showError(QWidget* parent, const QString& text);

}  // namespace ilvea
