/*
 * Renders SVG pictures into pixmaps and builds the windows' fonts by family name and point size,
 * leaving Qt's substitution table to supply replacements for families that are not installed.
 */
#include "gui/appearance.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QPainter>
#include <QSvgRenderer>
#include <QTranslator>
#include <QWidget>

namespace ilvea {

QPixmap picture(const QString& path, QSize size) {
  QPixmap pixmap(size);
  // A new QPixmap has undefined contents, so without this fill the areas the SVG leaves unpainted
  // could show garbage.
  pixmap.fill(Qt::transparent);
  QSvgRenderer renderer(path);
  renderer.setAspectRatioMode(Qt::IgnoreAspectRatio);
  QPainter painter(&pixmap);
  renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(size)));
  return pixmap;
}

// Qt tries each list in order, and only when the named family itself is missing.
void installFontSubstitutes() {
  // Nimbus Sans (fonts-urw-base35) has the metrics of the sans serif of the
  // time; URW Gothic stands for the display face, Dancing Script for the script.
  QFont::insertSubstitutions(QStringLiteral("MS Sans Serif"),
                             {QStringLiteral("Nimbus Sans"), QStringLiteral("DejaVu Sans")});
  QFont::insertSubstitutions(QStringLiteral("Serpentine"),
                             {QStringLiteral("URW Gothic"), QStringLiteral("DejaVu Sans")});
  QFont::insertSubstitutions(QStringLiteral("Mural Script"),
                             {QStringLiteral("Dancing Script"), QStringLiteral("Z003")});
}

bool installQtTranslations() {
  // installTranslator() takes no ownership, so the application as parent keeps the translator
  // alive.
  auto* translator = new QTranslator(QCoreApplication::instance());
  // The locale is fixed, whatever the system's: the search tries qtbase_it_IT, then shorter names
  // such as qtbase_it.
  if (!translator->load(QLocale(QLocale::Italian, QLocale::Italy), QStringLiteral("qtbase"),
                        QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    delete translator;
    return false;
  }
  return QCoreApplication::installTranslator(translator);
}

void describe(QWidget* control, const QString& name, const QString& description) {
  control->setAccessibleName(name);
  control->setAccessibleDescription(description);
}

QFont namedFont(const char* family, double pointSize) {
  QFont font(QString::fromLatin1(family));
  // The floating-point setter keeps fractional sizes such as 8.25.
  font.setPointSizeF(pointSize);
  return font;
}

}  // namespace ilvea

namespace ilvea {

QFont namedFont(FontKind kind) {
  switch (kind) {
    case FontKind::kWindow:
      // Shares the final return, which also catches values outside the enumerators.
      break;
    case FontKind::kText:
      return namedFont(kSansSerif, kTextPointSize);
    case FontKind::kScript: {
      QFont script = namedFont("Mural Script", 20.25);
      script.setBold(true);
      script.setItalic(true);
      return script;
    }
    case FontKind::kHelp:
      return namedFont("Serpentine", 12);
  }
  return namedFont(kSansSerif, kWindowPointSize);
}

}  // namespace ilvea
