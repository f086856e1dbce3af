#pragma once
#include <QString>
#include <stdexcept>

// Package information is never loaded into the wrapper, so asking for the
// version fails; the one caller reports the attribute as unavailable.
class WrapperPackageInfo {
public:
    QString getVersion() const { throw std::runtime_error("Package information is not loaded"); }
};
