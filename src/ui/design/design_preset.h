#pragma once
// DALVI_PRESET(basic, classic, modern): the expression of the active preset,
// written against the resolved records as b, c and m, e.g.
// DALVI_PRESET(b.colorPlainFFFFFF(), c.colorBasic080808(), m.colorGeneralFF6060()).
// A macro, so that each branch only names its own record's slots.
#include "branding/services/service_varnel_design.h"

#define DALVI_PRESET(basicExpr, classicExpr, modernExpr)                                                \
    configSwitch([&](const DesignConfigBasic &b) { return basicExpr; },                                  \
                 [&](const DesignConfigClassic &c) { return classicExpr; },                              \
                 [&](const DesignConfigModern &m) { return modernExpr; })
