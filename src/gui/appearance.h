// What both windows share in their look: places given in twips, the pictures
// drawn from the SVG resources and the fonts that the windows name.
#pragma once

#include <QFont>
#include <QPixmap>
#include <QRect>
#include <QString>

#include "app/window_table.h"

class QWidget;

namespace ilvea {

/// Twips (1/1440 inch) per pixel at the windows' 96 dots per inch.
inline constexpr int kTwipsPerPixel = 15;

/// A place given in twips, in pixels.
constexpr QRect twips(int left, int top, int width, int height) {
  return QRect(left / kTwipsPerPixel, top / kTwipsPerPixel, width / kTwipsPerPixel,
               height / kTwipsPerPixel);
}
constexpr QRect twips(const Twips& place) {
  return twips(place.left, place.top, place.width, place.height);
}

/// The font of `kind`, as the window table names it.
QFont namedFont(FontKind kind);

/// The sans serif that both windows name, in its two sizes: the windows' own
/// font, and the one that the tables set on the text boxes, labels and frames.
inline constexpr char kSansSerif[] = "MS Sans Serif";
inline constexpr double kWindowPointSize = 8.25;
inline constexpr double kTextPointSize = 9.75;

/// Renders the SVG resource `path` (":/images/...") stretched to `size`.
QPixmap picture(const QString& path, QSize size);

/// Maps the font families that the windows name ("MS Sans Serif", "Serpentine",
/// "Mural Script") to fonts that Debian installs; call once after QApplication.
void installFontSubstitutes();

/// Loads Qt's own Italian texts (context menus, standard buttons), so that
/// they speak the windows' language; call once after QApplication. Returns
/// false, leaving Qt's English, when the translations are not installed.
bool installQtTranslations();

/// Gives a control the name and the description that screen readers say.
void describe(QWidget* control, const QString& name, const QString& description);

/// A font of the family and point size given, as the windows name them.
QFont namedFont(const char* family, double pointSize);

}  // namespace ilvea
