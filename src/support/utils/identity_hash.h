#pragma once
// A stable number per live object, printed in log lines to tell instances apart.
#include <QHash>
#include <QtGlobal>

inline int identityHash(const void *object)
{
    if (!object)
        return 0;
    return int(qHash(quintptr(object)) & 0x3FFFFFFFu);
}
