// Renders the SVG artwork to the PNGs the app ships (app/assets/icon/app_icon.png, images/logo.png).
// Run by hand after changing the artwork:
//   cmake --build build --target veloria_render_assets && build/bin/veloria_render_assets app/assets
#include "core/theme/fonts.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <cstdio>

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    if (argc != 2)
        return 2;
    veloria::Fonts::load(); // the wordmark's fonts
    const QString assets = QString::fromLocal8Bit(argv[1]);
    struct Job
    {
        const char *svg;
        const char *png;
        QSize size;
    };
    for (const Job &job : {Job{"source/app_icon.svg", "icon/app_icon.png", {512, 512}},
                           Job{"source/logo.svg", "images/logo.png", {880, 499}}}) {
        QSvgRenderer renderer(assets + QLatin1Char('/') + QLatin1String(job.svg));
        if (!renderer.isValid())
            return 1;
        QImage image(job.size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing |
                               QPainter::SmoothPixmapTransform);
        renderer.render(&painter);
        painter.end();
        if (!image.save(assets + QLatin1Char('/') + QLatin1String(job.png)))
            return 1;
        std::printf("%s\n", job.png);
    }
    return 0;
}
