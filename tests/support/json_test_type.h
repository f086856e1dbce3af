#pragma once
// The JSON type in Qt Test: a data column type, and a value QCOMPARE takes.
//
// Qt asks whether a type can be written to QDebug, and for the JSON type the
// compiler then tries its conversion to every type QDebug takes. On Windows
// one of those is a Windows message (MSG), which Qt's headers only name, and
// the JSON library's look into an incomplete type does not compile. The JSON
// type is never written to QDebug: saying so up front spares the search.
#include <QMetaType>
#include <QtTest>

#include "support/libs/json_serializable_model.h"

template <> struct QTypeTraits::has_ostream_operator<QDebug, Json, void> : std::false_type {};

Q_DECLARE_METATYPE(Json)
