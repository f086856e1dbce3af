#pragma once
// Resolving the relative picture links a design configuration may carry.
#include <QString>

// A non-empty path that does not begin with "http" (any case) gets the base in front, with one slash
// between them when the base ends and the path starts with one; every "///" then becomes "//".
QString useGlobalLinkIfNeed(const QString &path, const QString &base);

// The debug configuration's picture base, "https://" + the host of its address; empty unless a
// configuration the debug screen loaded is in force and its address names a host.
QString debugPictureBase();
