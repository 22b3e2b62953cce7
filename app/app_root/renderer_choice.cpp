/*
 * Picks Qt Quick's software renderer on Linux from environment variables and whether a DRM render
 * node exists. The decision takes its facts as a struct, so it depends on nothing but its
 * argument; chooseRenderer gathers them.
 */
#include "app_root/renderer_choice.h"

#include <QDir>
#include <QQuickWindow>
#include <QSGRendererInterface>

namespace veloria {

bool prefersSoftwareRenderer(const RendererFacts &facts)
{
    // Any backend the user names, even a software one, is left to Qt untouched.
    if (!facts.quickBackend.isEmpty() || !facts.rhiBackend.isEmpty())
        return false;
    // Mesa's own reading of its boolean variables.
    const QByteArray software = facts.libglAlwaysSoftware.trimmed().toLower();
    if (software == "1" || software == "true" || software == "yes" || software == "y")
        return true;
    // With LIBGL_ALWAYS_SOFTWARE unset and a renderD* node present, this gives false and the
    // default GPU path stays.
    return !facts.renderNode;
}

void chooseRenderer()
{
#ifdef Q_OS_LINUX
    RendererFacts facts;
    facts.quickBackend = qgetenv("QT_QUICK_BACKEND");
    facts.rhiBackend = qgetenv("QSG_RHI_BACKEND");
    facts.libglAlwaysSoftware = qgetenv("LIBGL_ALWAYS_SOFTWARE");
    facts.renderNode =
        !QDir(QStringLiteral("/dev/dri")).entryList({QStringLiteral("renderD*")}, QDir::System).isEmpty();
    if (prefersSoftwareRenderer(facts))
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
#endif
}

} // namespace veloria
