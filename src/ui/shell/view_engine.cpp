#include "ui/shell/view_engine.h"

#include <QQmlEngine>
#include <qcoro/qcoroqml.h>

#include "ui/controls/cached_image_provider.h"
#include "ui/controls/tinted_svg_provider.h"
#include "ui/controls/vector_image_provider.h"

void prepareViewEngine(QQmlEngine &engine)
{
    // QCoro's task type, which view-model actions return to buttons; its library registers it only when asked.
    static const bool coroutineTypes = [] {
        QCoro::Qml::registerTypes();
        return true;
    }();
    Q_UNUSED(coroutineTypes)
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    if (!engine.imageProvider(QStringLiteral("tinted")))
        engine.addImageProvider(QStringLiteral("tinted"), new TintedSvgProvider);
    // Network pictures through the shared cache, for the program's engine and any a test builds.
    CachedImageProvider::install(&engine);
    VectorImageProvider::install(&engine);
}
