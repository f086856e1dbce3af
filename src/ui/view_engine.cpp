#include "ui/view_engine.h"

#include <QQmlEngine>
#include <qcoro/qcoroqml.h>

#include "ui/tinted_svg_provider.h"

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
}
