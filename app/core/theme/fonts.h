#pragma once
// The app's two font families. The bundled files register one family per weight ("Cormorant SemiBold",
// "Plus Jakarta Sans Medium", ...); this is the one place that maps a family and weight onto them.

#include <QFont>
#include <QString>

namespace veloria::Fonts {

inline const QString cormorant = QStringLiteral("Cormorant");
inline const QString plusJakarta = QStringLiteral("PlusJakarta");

// Registers the bundled fonts (once) and makes PlusJakarta 14 the application font.
void load();
// family is "Cormorant" or "PlusJakarta"; weight 100..900 (CSS numbers); size in pixels.
QFont font(const QString &family, int weight, qreal pixelSize, bool italic = false);
// True when the bundled file for this family and weight was registered.
bool available(const QString &family, int weight);

} // namespace veloria::Fonts
