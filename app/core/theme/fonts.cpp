/*
 * Registers the bundled font files once and maps a requested family, weight and italic flag onto
 * the family name each file registered under. load() walks the :/fonts resources, keeps the files
 * whose names match the pattern, and fills a static table keyed by slot(). font() and available()
 * only read that table, so a font asked for before load() falls back to the plain family name.
 */
#include "core/theme/fonts.h"

#include <QDirIterator>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QHash>
#include <QRegularExpression>

namespace veloria::Fonts {

namespace {

// (family, weight, italic) → the family name the file registered under.
QHash<QString, QString> &registered()
{
    static QHash<QString, QString> map;
    return map;
}

QString slot(const QString &family, int weight, bool italic)
{
    // For example (Cormorant, 600, italic) gives the key "Cormorant/600i".
    return family + QLatin1Char('/') + QString::number(weight) + (italic ? QStringLiteral("i") : QString());
}

} // namespace

void load()
{
    static bool loaded = false;
    if (loaded)
        return;
    loaded = true;
    // Files are named like cormorant-latin-600-normal.woff (copied in by the build).
    static const QRegularExpression name(
        QStringLiteral("^(cormorant|plus-jakarta-sans)-latin-(\\d00)-(normal|italic)"));
    QDirIterator files(QStringLiteral(":/fonts"));
    while (files.hasNext()) {
        const QString path = files.next();
        const auto match = name.match(files.fileName());
        if (!match.hasMatch())
            continue;
        // A file that fails to load yields no families; it is skipped with a warning and its slot
        // stays empty.
        const int id = QFontDatabase::addApplicationFont(path);
        const QStringList families = QFontDatabase::applicationFontFamilies(id);
        if (families.isEmpty()) {
            qWarning("Could not load font %s", qPrintable(path));
            continue;
        }
        const QString family = match.captured(1) == QLatin1String("cormorant") ? cormorant : plusJakarta;
        registered().insert(
            slot(family, match.captured(2).toInt(), match.captured(3) == QLatin1String("italic")),
            families.first());
    }
    // Only a GUI application has an application font; under a plain QCoreApplication this step is
    // skipped.
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        QGuiApplication::setFont(font(plusJakarta, 400, 14));
}

bool available(const QString &family, int weight)
{
    return registered().contains(slot(family, weight, false));
}

QFont font(const QString &family, int weight, qreal pixelSize, bool italic)
{
    // The nearest bundled weight, preferring the heavier on a tie.
    int best = weight;
    int bestDistance = INT_MAX;
    for (int candidate : {400, 500, 600, 700}) {
        const int distance = std::abs(candidate - weight);
        // Candidates run upward and ties are accepted, so for 550 with 500 and 600 both bundled,
        // 600 wins; when none is bundled, best stays the requested weight.
        if (available(family, candidate) && distance <= bestDistance) {
            best = candidate;
            bestDistance = distance;
        }
    }
    // Looks up the italic slot first, then the upright file of the same weight, then falls back to
    // the bare family name.
    const QString registeredFamily =
        registered().value(slot(family, best, italic), registered().value(slot(family, best, false), family));
    QFont result(registeredFamily);
    result.setWeight(QFont::Weight(best));
    result.setItalic(italic);
    // Set explicitly so a style's own button font (all capitals) cannot creep in.
    result.setCapitalization(QFont::MixedCase);
    // Pixel sizes are whole numbers: 13.5 rounds to 14.
    result.setPixelSize(qRound(pixelSize));
    return result;
}

} // namespace veloria::Fonts
