#pragma once
// A request that the installation's settings make impossible (a service
// address missing or rejected): no network failure, and not worth a retry.
#include "support/libs/traced_error.h"

class ConfigurationError : public TracedError {
public:
    using TracedError::TracedError;
};
