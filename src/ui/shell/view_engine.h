#pragma once
// What every QML engine of the display needs before it loads a view: the
// module's import path (Qt 6.4 does not look under the resource prefix by
// itself) and the image providers.
class QQmlEngine;

void prepareViewEngine(QQmlEngine &engine);
