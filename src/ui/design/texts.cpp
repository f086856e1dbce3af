/*
 * Resolves the translation keys ahead of time into two maps, so a read from QML is a plain map
 * lookup.
 */
#include "ui/design/texts.h"

#include "branding/services/service_varnel_design.h"
#include "branding/translate/app_translates.h"
#include "support/di/service_registry.h"

Texts::Texts(ServiceVarnelDesign *design, QObject *parent) : QObject(parent)
{
    // With a null design, which create() passes when none is registered, the maps stay as first
    // built.
    if (design)
        connect(design, &ServiceVarnelDesign::designConfigChanged, this, &Texts::rebuild);
    rebuild();
}

Texts *Texts::create(QQmlEngine *, QJSEngine *)
{
    return new Texts(registry().isRegistered<ServiceVarnelDesign>() ? &service<ServiceVarnelDesign>() : nullptr);
}

QString Texts::upper(const QString &text) const { return toUpperCaseIfDefault(text); }

void Texts::rebuild()
{
    _plain.clear();
    _caps.clear();
    for (AppTranslates key : allAppTranslates()) {
        _plain.insert(name(key), toString(key));
        _caps.insert(name(key), toUpperCaseIfDefault(key));
    }
    // Comes after both maps are full, because bindings read them again on this signal.
    emit changed();
}
