#pragma once
// Which scene graph backend draws the window. Without hardware rendering, Qt Quick's OpenGL path runs on
// Mesa's software rasteriser (llvmpipe), which costs about 120 MB and slower frames than Qt Quick's own
// software renderer; so the app picks that one where no GPU is there (virtual machines, remote desktops).

#include <QByteArray>

namespace veloria {

struct RendererFacts
{
    QByteArray quickBackend;        // QT_QUICK_BACKEND as the user set it
    QByteArray rhiBackend;          // QSG_RHI_BACKEND as the user set it
    QByteArray libglAlwaysSoftware; // LIBGL_ALWAYS_SOFTWARE
    bool renderNode = false;        // a DRM render node (/dev/dri/renderD*) exists
};

// True when the software renderer should draw: the user chose no backend themselves, and there is no
// render node or Mesa is told to rasterise in software anyway.
bool prefersSoftwareRenderer(const RendererFacts &facts);

// Reads the facts of this machine (environment and /dev/dri only; no GL context is made, since this runs
// on the start-up path) and, when prefersSoftwareRenderer says so, selects Qt Quick's software renderer.
// Call before the first window exists.
void chooseRenderer();

} // namespace veloria
