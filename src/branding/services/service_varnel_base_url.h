#pragma once
// The localization the design reads. This display has no localizations of its
// own, so it is always the empty one and the build configuration's
// localizations take no part in the design.
#include "branding/models/build_config.h"

class ServiceVarnelBaseUrl {
public:
    Localization getLocalization() const
    {
        Localization l;
        l.serverUrl = QString();
        return l;
    }
};
